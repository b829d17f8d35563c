// What the page makes of the table of every game there is: the hints'
// figures, and the end of a fallen run (how far it could have gone, and the
// run to share).  None of it is wanted before the table is here, which the
// page asks for once the first screen stands; so it comes with the table,
// not in page.js, whose every byte a phone on a slow link waits for before
// the second turn.
export { analyse, hints, positions } from './analysis.js';
export { AnalysisView } from './analysis-view.js';
export { Hints } from './hints.js';
export { Share } from './share.js';

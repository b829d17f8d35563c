// What the page makes of the table of every game there is: the hints'
// figures, and the end of a fallen run (how far it could have gone, and the
// run to share); and the worker that keeps the site, which is let in once
// the table is here.  None of it is wanted before the table, which the
// page asks for once the first screen stands; so it comes with the table,
// not in page.js, whose every byte a phone on a slow link waits for before
// the second turn.
export { analyse, hints, positions } from './analysis.js';
export { AnalysisView } from './analysis-view.js';
export { Hints } from './hints.js';
export { Share } from './share.js';
export { Updates } from './updates.js';

// The page's clocks, each named once: for the page's scripts, and for the
// early script of index.html, which stamp.mjs writes them into.
// No byte of the page's files for this long while one is awaited: the host
// has stalled.
export const stallMs = 6000;
// Two taps on one place within this long are one double tap (a second tap
// meant as a confirmation waits at least this long).
export const doubleTapMs = 500;
// The page's way of fetching starts once the first screen is drawn (the
// frame after it), or after this long where no frame is drawn (a tab out
// of sight).
export const firstFrameMs = 300;

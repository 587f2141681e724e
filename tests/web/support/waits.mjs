// How long a browser test waits for what must happen: long enough for a
// machine crowded with other work (there a module's opening alone, decoding
// its clips, can take a minute), so that a wait only names what never came
// and never rules on the machine's speed. Every page the harness opens takes
// it as the limit of its navigations and waits, and a console line is awaited
// as long; the test file's own time limit (ctest) bounds the whole.
export const LONG_MS = 120000;

// How much a page blocks its own script thread while it loads: a 10 ms timer
// placed in the page before its own scripts notes every tick; a gap of more
// than 50 ms between two ticks is a task that held the thread, and its
// excess over 50 ms counts as blocked time (as in total blocking time). The
// longest gap stands for the longest task (at most a tick longer than it).
//
// `BLOCKING_WATCH` is the script to place in the page; `report(result)` is
// called with { blockedMs, longestMs, ticks } once `spanMs` have passed since
// the navigation began (the page's time origin).

export const TICK_MS = 10;
export const GAP_MS = 50;

export function blockingWatch(spanMs, report) {
  return `(() => {
  if (window !== window.top) return;
  let last = performance.now();
  let blockedMs = 0;
  let longestMs = 0;
  let ticks = 0;
  const tick = setInterval(() => {
    const now = performance.now();
    const gap = now - last;
    last = now;
    ticks += 1;
    if (gap > longestMs) longestMs = gap;
    if (gap > ${GAP_MS}) blockedMs += gap - ${GAP_MS};
    if (now >= ${spanMs}) {
      clearInterval(tick);
      (${report})({ blockedMs: Math.round(blockedMs), longestMs: Math.round(longestMs), ticks });
    }
  }, ${TICK_MS});
})();`;
}

// The long tasks of one page's load in Debian's Chromium, and whose script
// code ran in them: a trace of the developer tools (tasks of the page's
// thread, with the V8 sampling profiler's samples) over the first seconds
// after the page's navigation, optionally with the CPU throttled.
//
// Each task of a page's thread longer than the threshold is printed with its
// start after the navigation, its length and the script files on the stack of
// its samples (the time each was on the stack, and its functions that ran
// themselves the longest), so that one can tell which script held the page.
// Then each gap over the threshold between two ticks of blocking.mjs's 10 ms
// timer, which page-load.mjs counts, with every task that ran in it: a gap
// is often several tasks back to back, none of them long on its own.
//
// usage (inside tests/host/virtual-desktop):
//   node page-tasks.mjs BIN-FOLDER PAGE [SECONDS] [THROTTLING] [THRESHOLD-MS]
// PAGE as served, e.g. /development/module1.html; THROTTLING 1 is none.
import { spawn } from 'node:child_process';
import readline from 'node:readline';
import { blockingWatch, TICK_MS } from './blocking.mjs';
import { startBareChromium } from './devtools-pipe.mjs';
import { sleep } from './processes.mjs';

const [bin, page] = process.argv.slice(2, 4);
const SPAN_MS = Number(process.argv[4] || 10) * 1000;
const THROTTLING = Number(process.argv[5] || 1);
const THRESHOLD_MS = Number(process.argv[6] || 30);
const LANDING = '/development/index.html';
const CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8.execute', 'blink.user_timing',
  'disabled-by-default-v8.cpu_profiler'];

// Every trace event of the browser's processes from the page's navigation on.
async function traceOfNavigation(siteAddress) {
  const browser = await startBareChromium(new URL(LANDING, siteAddress).href, LANDING);
  try {
    await browser.loaded();
    if (THROTTLING > 1) await browser.send('Emulation.setCPUThrottlingRate', { rate: THROTTLING });
    await browser.send('Page.enable');
    await browser.send('Page.addScriptToEvaluateOnNewDocument', { source: blockingWatch(SPAN_MS, '() => {}') });
    const events = [];
    const complete = new Promise((resolve) => browser.browser.on('Tracing.tracingComplete', resolve));
    browser.browser.on('Tracing.dataCollected', ({ value }) => events.push(...value));
    await browser.browser.send('Tracing.start', { traceConfig: { includedCategories: CATEGORIES }, transferMode: 'ReportEvents' });
    await browser.navigate(new URL(page, siteAddress).href);
    await sleep(SPAN_MS);
    await browser.browser.send('Tracing.end');
    await complete;
    return events;
  } finally {
    await browser.stop();
  }
}

// The sampling profiler's samples of each thread: `${pid}:${tid}` to a list
// of { at (µs, the trace's clock), stack (call frames, leaf first) }.
function samplesByThread(events) {
  const profiles = new Map();
  for (const event of events) {
    const key = `${event.pid}:${event.tid}`;
    if (event.name === 'Profile') {
      profiles.set(event.id, { key, at: event.args.data.startTime, nodes: new Map(), samples: [] });
    } else if (event.name === 'ProfileChunk' && profiles.has(event.id)) {
      const profile = profiles.get(event.id);
      const { cpuProfile = {}, timeDeltas = [] } = event.args.data;
      for (const node of cpuProfile.nodes || []) profile.nodes.set(node.id, node);
      (cpuProfile.samples || []).forEach((id, i) => {
        profile.at += timeDeltas[i] || 0;
        profile.samples.push({ at: profile.at, id });
      });
    }
  }
  const threads = new Map();
  for (const profile of profiles.values()) {
    const list = threads.get(profile.key) || [];
    for (const { at, id } of profile.samples) {
      const stack = [];
      for (let node = profile.nodes.get(id); node; node = profile.nodes.get(node.parent)) stack.push(node.callFrame);
      list.push({ at, stack });
    }
    threads.set(profile.key, list.sort((a, b) => a.at - b.at));
  }
  return threads;
}

const fileOf = (url) => (url ? url.split('?')[0].split('/').pop() : '');

// What the samples within [start, end) spent: per script file the time it was
// on the stack, with its functions' own time.
function spending(samples, start, end) {
  const inside = samples.filter((sample) => sample.at >= start && sample.at < end);
  const files = new Map();
  inside.forEach((sample, i) => {
    const span = ((inside[i + 1]?.at ?? end) - sample.at) / 1000;
    const seen = new Set();
    for (const frame of sample.stack) {
      const file = fileOf(frame.url);
      if (!file || seen.has(file)) continue;
      seen.add(file);
      const entry = files.get(file) || { ms: 0, own: new Map() };
      entry.ms += span;
      files.set(file, entry);
    }
    const leaf = sample.stack.find((frame) => frame.url) || sample.stack[0];
    if (!leaf) return;
    const entry = files.get(fileOf(leaf.url));
    if (entry && sample.stack[0] === leaf) {
      const name = leaf.functionName || '(anonymous)';
      entry.own.set(name, (entry.own.get(name) || 0) + span);
    }
  });
  return [...files.entries()].sort((a, b) => b[1].ms - a[1].ms);
}

// The trace events nested in `task`, per name, largest first: "name ms".
function nestedIn(events, task, count) {
  const totals = new Map();
  for (const event of events) {
    if (event.ph !== 'X' || event === task || event.pid !== task.pid || event.tid !== task.tid) continue;
    if (event.ts < task.ts || event.ts + event.dur > task.ts + task.dur) continue;
    totals.set(event.name, (totals.get(event.name) || 0) + event.dur / 1000);
  }
  return [...totals.entries()].sort((a, b) => b[1] - a[1]).slice(0, count)
    .map(([name, ms]) => `${name} ${ms.toFixed(1)}`).join(', ');
}

// The gaps between ticks of the watch's timer (the page's first 10 ms
// interval) and the tasks that filled each one; tasks shorter than this are
// only counted.
const LISTED_TASK_US = 2000;

function printTimerGaps(events, navigation, tasks) {
  const install = events.find((event) => event.name === 'TimerInstall' && event.ts >= navigation.ts
    && event.pid === navigation.pid && event.args?.data?.timeout === TICK_MS && event.args.data.singleShot === false);
  if (!install) {
    console.log('  the watch\'s timer is not in the trace');
    return;
  }
  const id = install.args.data.timerId;
  const fires = events.filter((event) => event.name === 'TimerFire' && event.pid === install.pid
    && event.args?.data?.timerId === id).sort((a, b) => a.ts - b.ts);
  const ticks = [install, ...fires];
  const gaps = [];
  for (let i = 1; i < ticks.length; i++) {
    const gap = (ticks[i].ts - ticks[i - 1].ts) / 1000;
    if (gap > THRESHOLD_MS) gaps.push({ from: ticks[i - 1].ts, to: ticks[i].ts, gap });
  }
  console.log(`  gaps over ${THRESHOLD_MS} ms between ticks of the ${TICK_MS} ms timer: ${gaps.length}`);
  for (const { from, to, gap } of gaps) {
    const inside = tasks.filter((task) => task.ts + task.dur > from && task.ts < to);
    const busy = inside.reduce((sum, task) => sum + (Math.min(task.ts + task.dur, to) - Math.max(task.ts, from)), 0);
    console.log(`  at ${((from - navigation.ts) / 1000).toFixed(0)} ms: ${gap.toFixed(1)} ms, ` +
      `${inside.length} tasks, ${(busy / 1000).toFixed(1)} ms of it in tasks`);
    for (const task of inside.filter((t) => t.dur >= LISTED_TASK_US)) {
      console.log(`    +${((task.ts - from) / 1000).toFixed(0)} ms ${(task.dur / 1000).toFixed(1)} ms ` +
        `(${nestedIn(events, task, 4)})`);
    }
  }
}

const server = spawn(`${bin}/veltanor-serve`, ['--port', '0'], { stdio: ['ignore', 'pipe', 'ignore'] });
try {
  const siteAddress = (await readline.createInterface({ input: server.stdout })[Symbol.asyncIterator]().next()).value.trim();
  const events = await traceOfNavigation(siteAddress);
  const navigation = events.find((event) => event.name === 'navigationStart'
    && String(event.args?.data?.documentLoaderURL || '').endsWith(page));
  if (!navigation) throw new Error(`no navigation to ${page} in the trace`);
  const origin = navigation.ts;
  const samples = samplesByThread(events);
  // The page's thread: where its navigation began.
  const allTasks = events.filter((event) => event.name === 'RunTask' && event.ph === 'X' && event.ts >= origin
    && event.pid === navigation.pid && event.tid === navigation.tid);
  const tasks = allTasks.filter((event) => event.dur / 1000 > THRESHOLD_MS);
  console.log(`${page}, ${SPAN_MS / 1000} s after its navigation, CPU throttling ${THROTTLING}x: ` +
    `${tasks.length} tasks over ${THRESHOLD_MS} ms on the page's thread`);
  // Per script file, its longest task (a task is the file's that was on the
  // stack of its samples the longest), and the most CPU time a task of it
  // took: on a busy machine a task's length is partly time the thread waited
  // for a core.
  const owned = new Map();
  for (const task of allTasks) {
    const [owner] = spending(samples.get(`${task.pid}:${task.tid}`) || [], task.ts, task.ts + task.dur)[0] || [];
    if (!owner) continue;
    const entry = owned.get(owner) || { wall: 0, cpu: 0 };
    entry.wall = Math.max(entry.wall, task.dur / 1000);
    entry.cpu = Math.max(entry.cpu, (task.tdur ?? task.dur) / 1000);
    owned.set(owner, entry);
  }
  console.log(`  each script's longest task / most CPU time in one task: ${[...owned.entries()]
    .sort((a, b) => b[1].wall - a[1].wall).map(([file, { wall, cpu }]) => `${file} ${wall.toFixed(1)} / ${cpu.toFixed(1)} ms`)
    .join(', ')}`);
  const nested = (task) => nestedIn(events, task, 6);
  for (const task of tasks) {
    const onCpu = task.tdur === undefined ? '' : `, ${(task.tdur / 1000).toFixed(1)} ms of it on the CPU`;
    console.log(`  at ${((task.ts - origin) / 1000).toFixed(0)} ms: ${(task.dur / 1000).toFixed(1)} ms${onCpu} (${nested(task)})`);
    const threadSamples = samples.get(`${task.pid}:${task.tid}`) || [];
    for (const [file, { ms, own }] of spending(threadSamples, task.ts, task.ts + task.dur).slice(0, 4)) {
      const functions = [...own.entries()].sort((a, b) => b[1] - a[1]).slice(0, 4)
        .map(([name, spent]) => `${name} ${spent.toFixed(1)}`).join(', ');
      console.log(`    ${file}: ${ms.toFixed(1)} ms on the stack${functions ? `; own: ${functions}` : ''}`);
    }
  }
  printTimerGaps(events, navigation, allTasks);
} finally {
  server.kill();
}

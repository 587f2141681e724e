// Whether the pages hold their script thread while they load, in the desktop
// host and in Debian's Chromium in app mode, at normal speed and slowed:
// Chromium's CPU throttled 4x (the developer tools' CPU throttling), the host's
// processes held to one core's worth of CPU (a cgroup CPU quota).
//
// Blocked time and longest task: over the first 20 s after each page's
// navigation, untouched, with the 10 ms timer of blocking.mjs placed in the
// page before its own scripts (host: the probe's page script; Chromium: an
// init script of the developer tools). Chromium is a user's: the desktop's
// microphone and speakers (the virtual desktop's PulseAudio), the microphone
// granted to the site as the landing page's gate leaves it, and no client
// but the bare developer tools' pipe. Its first row is the engine's floor: a
// page without scripts of its own. The engine "chromium-fake-media" is that
// Chromium with the fake media devices of the browser tests (Playwright's
// launch): there the first audio context holds the page's thread while the
// fake output comes up, which the real output's device list has already done.
//
// Start to the first sound, on every module page: the page is opened and its
// Start button pressed (XTest) either the moment the button first shows on
// the screen (seen by polling a small square inside it every millisecond) or
// once the page has loaded and rested 3 s; the figure is the time from that
// press to the first sample of sound on the recorded speaker
// (tests/host/speaker.mjs). The press holds the button 60 ms before its
// release, where a click begins, as a quick tap does; that is in every figure.
//
// usage (inside tests/host/virtual-desktop, as root for the CPU quota):
//   node page-load.mjs BIN-FOLDER [RUNS] [SPAN-SECONDS] [ENGINES] [PARTS]
// ENGINES: "veltanor", "chromium" (both by default) and "chromium-fake-media",
// comma-separated; PARTS: "blocking", "press" (both by default). Pinned to two
// cores: taskset -c 0,1 tests/host/virtual-desktop -- node page-load.mjs ...
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { promisify } from 'node:util';
import { blockingWatch } from './blocking.mjs';
import { freshFolder } from './chromium.mjs';
import { startBareChromium } from './devtools-pipe.mjs';
import { median, probeOutput, probeWait, sleep } from './processes.mjs';
import { hostContentOrigin } from './screen.mjs';
import { recordSpeaker } from './speaker.mjs';

const bin = process.argv[2];
const runs = Number(process.argv[3] || 3);
const SPAN_MS = Number(process.argv[4] || 20) * 1000;
const ENGINES = (process.argv[5] || 'veltanor,chromium').split(',');
const PARTS = (process.argv[6] || 'blocking,press').split(',');
const PAGES = ['/development/index.html', '/development/module1.html', '/development/module2.html',
  '/development/module3.html'];
const MODULE1 = '/development/module1.html';
const FLOOR = 'data:text/html,<!doctype html><title>floor</title><p>floor';
const FAKE_MEDIA = (silence) => ['--use-fake-device-for-media-stream', `--use-file-for-fake-audio-capture=${silence}%noloop`];
const HOST_ORIGIN = 'veltanor://veltanor.localhost';
const THROTTLING = 4;
const QUOTA_CORES = 1;
const SOUND_THRESHOLD = 0.01; // about -40 dBFS: the null sink is silent until a clip plays
const HEARD_WITHIN_MS = 8000; // how long after the press the speaker is recorded
const GOALS = { longestMs: 100, blockedMs: 200, pressMs: 1000, readyShare: 0.7, readyMs: 300 };

const scratch = freshFolder();
const run = promisify(execFile);

// What the fake microphone plays: a second of silence.
function silentRecording() {
  const file = path.join(scratch, 'silence.wav');
  const samples = 16000;
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + samples * 2, 4);
  header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(16000, 24);
  header.writeUInt32LE(32000, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36);
  header.writeUInt32LE(samples * 2, 40);
  fs.writeFileSync(file, Buffer.concat([header, Buffer.alloc(samples * 2)]));
  return file;
}

// ---- the host, optionally inside a CPU quota ----

// A cgroup (v1, cpu controller) that lets its processes use `cores` cores'
// worth of CPU time; `wrap(command, args)` starts a command inside it.
function cpuQuota(cores) {
  const folder = `/sys/fs/cgroup/cpu/veltanor-bench-${process.pid}`;
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(`${folder}/cpu.cfs_period_us`, '100000');
  fs.writeFileSync(`${folder}/cpu.cfs_quota_us`, String(Math.round(100000 * cores)));
  return {
    wrap: (command, args) => ['sh', ['-c', `echo $$ > ${folder}/cgroup.procs && exec "$@"`, 'sh', command, ...args]],
    remove: () => {
      for (let tries = 0; tries < 50; tries++) {
        try {
          fs.rmdirSync(folder);
          return;
        } catch {
          Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 100); // its last processes are ending
        }
      }
    },
  };
}

function freshHostEnvironment() {
  const home = fs.mkdtempSync(path.join(scratch, 'host-'));
  return { ...process.env, XDG_DATA_HOME: `${home}/data`, XDG_CACHE_HOME: `${home}/cache` };
}

function startHostProbe(args, quota) {
  const [command, argv] = quota ? quota.wrap(`${bin}/veltanor-host-probe`, args) : [`${bin}/veltanor-host-probe`, args];
  const child = spawn(command, argv, { env: freshHostEnvironment(), stdio: ['ignore', 'pipe', 'ignore'] });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  return { child, exited, probe: probeOutput(child) };
}

const HOST_REPORT = `(result) => window.webkit.messageHandlers.probe.postMessage(
  'blocking ' + location.pathname + ' ' + JSON.stringify(result))`;

// Every page in turn in one host: the landing page as the program opens it,
// the others loaded one after another.
async function hostBlocking(quota) {
  const args = ['--page-script', blockingWatch(SPAN_MS, HOST_REPORT)];
  for (const page of PAGES) {
    if (page !== PAGES[0]) args.push('--load', HOST_ORIGIN + page);
    args.push('--expect', page, '--after-message', `blocking ${page} `, '--js', 'return {};');
  }
  const { exited, probe } = startHostProbe(args, quota);
  const figures = {};
  for (const page of PAGES) figures[page] = JSON.parse((await probe.message(`blocking ${page} `)).split(' ').pop());
  await exited;
  return figures;
}

// ---- Chromium, optionally throttled ----

// The kinds of media device the page sees; asked again while the landing
// page moves on (with the microphone granted, its gate passes by itself).
async function deviceKinds(browser) {
  for (let tries = 1; ; tries++) {
    try {
      return await browser.evaluate('navigator.mediaDevices.enumerateDevices().then((all) => all.map((d) => d.kind))');
    } catch (error) {
      if (tries === 20) throw error;
      await sleep(250);
    }
  }
}

// Chromium on the landing page with the developer tools' pipe attached to it
// and nothing reported back (see devtools-pipe.mjs), the microphone granted
// to the site, throttled if asked. It must see a microphone and speakers.
async function chromiumPage(siteAddress, throttled, extraArguments = []) {
  const browser = await startBareChromium(new URL(PAGES[0], siteAddress).href, PAGES[0], extraArguments);
  await browser.browser.send('Browser.grantPermissions', { origin: new URL(siteAddress).origin, permissions: ['audioCapture'] });
  await browser.loaded();
  const kinds = await deviceKinds(browser);
  if (!kinds.includes('audioinput') || !kinds.includes('audiooutput')) {
    await browser.stop();
    throw new Error(`Chromium sees no microphone or no speakers (${kinds.join(', ')}): run inside tests/host/virtual-desktop`);
  }
  if (throttled) await browser.send('Emulation.setCPUThrottlingRate', { rate: THROTTLING });
  return browser;
}

async function chromiumBlocking(siteAddress, throttled, extraArguments = []) {
  const browser = await chromiumPage(siteAddress, throttled, extraArguments);
  // Init scripts are placed only while the page domain is on; it reports a
  // few events per navigation (frames and lifecycle), none per request.
  await browser.send('Page.enable');
  await browser.send('Page.addScriptToEvaluateOnNewDocument',
    { source: blockingWatch(SPAN_MS, '(result) => { window.__veltanorBlocking = result; }') });
  const figures = {};
  try {
    for (const address of [FLOOR, ...PAGES]) {
      await browser.navigate(new URL(address, siteAddress).href);
      await sleep(SPAN_MS);
      let result = null;
      while (!result) {
        await sleep(250);
        result = await browser.evaluate('window.__veltanorBlocking || null');
      }
      figures[address] = result;
    }
  } finally {
    await browser.stop();
  }
  return figures;
}

// ---- Start to the first sound ----

// Where a module page's Start lies, and a small square inside it, off its
// label, that shows only the button's own colour. Start pulses (it grows
// about its centre), so the square is placed from its resting size.
const START_BUTTON_IDS = { [MODULE1]: 'module1-start-button' };
const startBox = (page) => `(() => {
  const button = document.getElementById(${JSON.stringify(START_BUTTON_IDS[page] || 'start-button')});
  const box = button.getBoundingClientRect();
  const x = box.left + box.width / 2;
  const y = box.top + box.height / 2;
  return { x, y, square: { x: x - button.offsetWidth / 2 + 8, y: y - 3 } };
})()`;
const SQUARE = 6;

// Each engine's square of each page's Start as drawn, from one untimed opening.
const startPictures = {};
async function keepStartPicture(side, page, origin, start) {
  const region = { x: Math.round(origin.x + start.square.x), y: Math.round(origin.y + start.square.y) };
  const file = path.join(scratch, `${side}-${path.basename(page)}-start.picture`);
  await run(`${bin}/veltanor-bench-screen`, ['grab', String(region.x), String(region.y), String(SQUARE), String(SQUARE), file]);
  startPictures[`${side} ${page}`] = { region, file, press: { x: Math.round(origin.x + start.x), y: Math.round(origin.y + start.y) } };
}

// Presses Start the moment its square shows; resolves to the press's time.
async function pressWhenDrawn(side, page) {
  const { region, file, press } = startPictures[`${side} ${page}`];
  const watcher = spawn(`${bin}/veltanor-bench-screen`, ['press-when', String(region.x), String(region.y),
    String(SQUARE), String(SQUARE), file, String(press.x), String(press.y), '60'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: watcher.stdout })[Symbol.asyncIterator]();
  if ((await lines.next()).value !== 'watching') throw new Error('the screen watch did not start');
  return {
    pressed: lines.next().then(({ value, done }) => {
      if (done) throw new Error(`Start never showed in the ${side}`);
      return Number(value.split(' ')[1]);
    }),
  };
}

// A plain press on Start, drawn long ago; resolves to the press's time.
async function pressNow(side, page) {
  const { press } = startPictures[`${side} ${page}`];
  const { stdout } = await run(`${bin}/veltanor-bench-screen`, ['press', String(press.x), String(press.y)]);
  return Number(stdout.trim());
}

// The moments Start is pressed: the moment it first shows, and once the
// page has loaded and rested (its own loading done, as a child meets it who
// waits a moment before tapping).
const PRESS_MOMENTS = ['at first paint', 'when ready'];
const READY_AFTER_LOAD_MS = 3000;

// In the host's page: "tapped" at the press on Start, "ready" a while after
// the load event.
const hostStartWatch = (page) => `if (location.pathname.endsWith(${JSON.stringify(page)})) {
  const post = (text) => window.webkit.messageHandlers.probe.postMessage(text);
  document.addEventListener('DOMContentLoaded', () => {
    document.getElementById(${JSON.stringify(START_BUTTON_IDS[page] || 'start-button')})
      .addEventListener('pointerdown', () => post('tapped'), { capture: true });
  });
  window.addEventListener('load', () => setTimeout(() => post('ready'), ${READY_AFTER_LOAD_MS}));
}`;

async function hostPressToSound(page, moment, quota) {
  if (!startPictures[`host ${page}`]) {
    const { exited, probe } = startHostProbe(['--expect', PAGES[0], '--js', 'return {};',
      '--load', HOST_ORIGIN + page, '--expect', page, '--js', `${probeWait(1500)}`,
      '--expect', page, '--js', `return ${startBox(page)};`, '--expect', page, '--js', probeWait(1000)]);
    await probe.result();
    await probe.result();
    const start = await probe.result();
    await keepStartPicture('host', page, await hostContentOrigin(bin), start);
    await probe.result();
    await exited;
  }
  const recording = await recordSpeaker(scratch);
  const drawn = moment === PRESS_MOMENTS[0] ? await pressWhenDrawn('host', page) : null;
  const { exited, probe } = startHostProbe(['--page-script', hostStartWatch(page), '--expect', PAGES[0], '--js', 'return {};',
    '--load', HOST_ORIGIN + page, '--expect', page, '--after-message', 'tapped', '--js', probeWait(HEARD_WITHIN_MS)], quota);
  await probe.result();
  let pressed;
  if (drawn) {
    pressed = await drawn.pressed;
  } else {
    await probe.message('ready');
    pressed = await pressNow('host', page);
  }
  await probe.result();
  await exited;
  return (await recording.firstOver(pressed, SOUND_THRESHOLD)) - pressed;
}

async function chromiumPressToSound(siteAddress, throttled, page, moment) {
  const browser = await chromiumPage(siteAddress, throttled);
  try {
    if (!startPictures[`chromium ${page}`]) {
      await browser.navigate(new URL(page, siteAddress).href);
      await browser.loaded();
      await sleep(1500);
      await keepStartPicture('chromium', page, await browser.contentOrigin(), await browser.evaluate(startBox(page)));
      await browser.navigate(new URL(PAGES[0], siteAddress).href);
      await browser.loaded();
    }
    const recording = await recordSpeaker(scratch);
    const drawn = moment === PRESS_MOMENTS[0] ? await pressWhenDrawn('chromium', page) : null;
    await browser.navigate(new URL(page, siteAddress).href);
    let pressed;
    if (drawn) {
      pressed = await drawn.pressed;
    } else {
      await browser.loaded();
      await sleep(READY_AFTER_LOAD_MS);
      pressed = await pressNow('chromium', page);
    }
    await sleep(HEARD_WITHIN_MS);
    return (await recording.firstOver(pressed, SOUND_THRESHOLD)) - pressed;
  } finally {
    await browser.stop();
  }
}

// ---- the runs ----

const SIDES = [
  { name: 'veltanor', speed: 'normal', blocking: () => hostBlocking(null),
    press: (site, page, moment) => hostPressToSound(page, moment, null) },
  { name: 'veltanor', speed: `${QUOTA_CORES} core quota`, quota: true },
  { name: 'chromium', speed: 'normal', blocking: (site) => chromiumBlocking(site, false),
    press: (site, page, moment) => chromiumPressToSound(site, false, page, moment) },
  { name: 'chromium', speed: `${THROTTLING}x throttled`, blocking: (site) => chromiumBlocking(site, true),
    press: (site, page, moment) => chromiumPressToSound(site, true, page, moment) },
  { name: 'chromium-fake-media', speed: 'normal', blocking: (site) => chromiumBlocking(site, false, FAKE_MEDIA(silentRecording())),
    press: null },
].filter((side) => ENGINES.includes(side.name));
const PRESSES = PAGES.slice(1).flatMap((page) => PRESS_MOMENTS.map((moment) => ({ page, moment })));
const pressKey = ({ page, moment }) => `${page.split('/').pop()}, ${moment}`;

const server = spawn(`${bin}/veltanor-serve`, ['--port', '0'], { stdio: ['ignore', 'pipe', 'ignore'] });
const siteAddress = (await readline.createInterface({ input: server.stdout })[Symbol.asyncIterator]().next()).value.trim();
const samples = SIDES.map(() => ({ blocking: [], press: new Map(PRESSES.map((press) => [pressKey(press), []])) }));
try {
  for (let i = 0; i < runs; i++) {
    for (const [index, side] of SIDES.entries()) {
      let quota = null;
      try {
        if (side.quota) quota = cpuQuota(QUOTA_CORES);
        if (PARTS.includes('blocking')) {
          samples[index].blocking.push(side.quota ? await hostBlocking(quota) : await side.blocking(siteAddress));
        }
        if (PARTS.includes('press') && (side.quota || side.press)) {
          for (const press of PRESSES) {
            samples[index].press.get(pressKey(press)).push(side.quota
              ? await hostPressToSound(press.page, press.moment, quota)
              : await side.press(siteAddress, press.page, press.moment));
          }
        }
      } finally {
        quota?.remove();
      }
      console.error(`run ${i + 1}, ${side.name} ${side.speed}: done`);
    }
  }
} finally {
  server.kill();
  fs.rmSync(scratch, { recursive: true, force: true });
}

const load = os.loadavg().map((value) => value.toFixed(1)).join(' ');
console.log(`runs: ${runs}, medians; ${SPAN_MS / 1000} s after each navigation; cores: ${os.cpus().length}, ` +
  `of which this process may use ${os.availableParallelism()}; load average: ${load}`);
console.log(`goals: no task over ${GOALS.longestMs} ms and at most ${GOALS.blockedMs} ms blocked at normal speed; ` +
  `Start heard within ${GOALS.pressMs} ms at either speed; pressed when the page is ready, the host's at most ` +
  `${GOALS.readyShare} x Chromium's and at most ${GOALS.readyMs} ms`);
const medianOf = (values) => {
  const measured = values.filter(Number.isFinite);
  return measured.length ? median(measured) : NaN;
};
const shown = (values) => {
  const missed = values.filter((value) => !Number.isFinite(value)).length;
  const value = medianOf(values);
  return `${Number.isFinite(value) ? Math.round(value) : '-'} ms${missed ? ` (${missed} missed)` : ''}`;
};
const printTable = (header, rows) => {
  const widths = header.map((title, column) => Math.max(title.length, ...rows.map((row) => row[column].length)));
  const line = (cells) => cells.map((cell, column) => cell.padEnd(widths[column])).join('  ');
  console.log(line(header));
  rows.forEach((row) => console.log(line(row)));
};
const rows = [];
for (const [index, side] of SIDES.entries()) {
  for (const page of [FLOOR, ...PAGES]) {
    const figures = samples[index].blocking.map((run) => run[page]).filter(Boolean);
    if (!figures.length) continue;
    rows.push([page === FLOOR ? '(no scripts)' : page.split('/').pop(), side.name, side.speed, shown(figures.map((f) => f.blockedMs)),
      shown(figures.map((f) => f.longestMs))]);
  }
}
if (rows.length) printTable(['page', 'engine', 'speed', 'blocked', 'longest task'], rows);

// Start to the first sound, each engine at each speed side by side, and the
// host's share of Chromium's at normal speed.
const pressSides = SIDES.map((side, index) => ({ side, index })).filter(({ side }) => side.quota || side.press);
const sideSamples = (name, speed, key) => {
  const found = pressSides.find(({ side }) => side.name === name && side.speed === speed);
  return found ? samples[found.index].press.get(key) : [];
};
const pressRows = PRESSES.map((press) => {
  const key = pressKey(press);
  const ratio = medianOf(sideSamples('veltanor', 'normal', key)) / medianOf(sideSamples('chromium', 'normal', key));
  const host = medianOf(sideSamples('veltanor', 'normal', key));
  const goal = press.moment !== PRESS_MOMENTS[1] || !Number.isFinite(ratio) ? ''
    : (ratio <= GOALS.readyShare && host <= GOALS.readyMs ? 'met' : 'NOT met');
  return [key, ...pressSides.map(({ index }) => shown(samples[index].press.get(key))),
    Number.isFinite(ratio) ? ratio.toFixed(2) : '-', goal];
});
if (pressSides.length && PARTS.includes('press')) {
  console.log('Start pressed to the first sound:');
  printTable(['page, press', ...pressSides.map(({ side }) => `${side.name}, ${side.speed}`), 'host / chromium', 'goal'],
    pressRows);
}

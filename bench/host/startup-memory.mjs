// Cold start of the desktop host and of Debian's Chromium in app mode opening
// the same site from the development server, measured alternately in one
// run, both the same way:
// - start-up: from spawning the program to the landing page's own
//   DOMContentLoaded time;
// - the teacher's picture: from spawning the program to the landing page's
//   portrait being drawn on the screen, seen by polling a small square of the
//   screen inside it every millisecond until it shows what it shows settled
//   (the square and that picture come from the untimed first start of each
//   side);
// - memory a settling time after the landing page's load, then with Module 1
//   ready (its recordings decoded, waiting at Start), summed over every
//   process of the program: USS (private memory) and PSS.
//
// Each start uses a fresh profile of its own. The per-user caches that every
// desktop program shares (GStreamer's plugin registry, Mesa's shader cache)
// persist across runs as on a desktop; one untimed start of each side
// first builds them. Chromium is attached to only once its page is there, so
// the debugging connection does not slow its start, and detached before its
// memory is read.
//
// PSS divides pages shared with other programs among them, and USS leaves
// out every page another program maps too: both drop while other WebKit or
// Chromium processes run on the machine. The goals are by USS.
//
// usage (inside tests/host/virtual-desktop): node startup-memory.mjs BIN-FOLDER [RUNS]
// The host is started through veltanor-host-probe: the program's own parts
// with a page observer that reads the page's navigation timing.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { alternately, freshFolder, printComparison, startChromium } from './chromium.mjs';
import { HOST_WATCH, MODULE1, openModule1InChromium } from './module1.mjs';
import { memoryMegabytes, now, probeOutput, probeWait, sleep } from './processes.mjs';
import { grabPicture, hostContentOrigin, regionInside, watchPicture } from './screen.mjs';

const bin = process.argv[2];
const runs = Number(process.argv[3] || 5);
const SETTLE_MS = 2000; // after the load event or Module 1 ready, before memory is read
const ATTACH_DELAY_MS = 1000; // after Chromium shows the landing page, before attaching
const SHARED_CACHES = new Set(['gstreamer-1.0', 'mesa_shader_cache', 'fontconfig']);
const LANDING = '/development/index.html';
const READ_TIMING = `const entry = performance.getEntriesByType("navigation")[0];
  const box = document.getElementById("microphoneGatePortrait").getBoundingClientRect();
  return { domContentLoaded: performance.timeOrigin + entry.domContentLoadedEventStart,
    portrait: { left: box.left, top: box.top, width: box.width, height: box.height } };`;

// The host's data and cache folders for all its runs: emptied before each
// run but for the shared per-user caches.
const hostHome = freshFolder();
function freshHostProfile() {
  for (const folder of ['data', 'cache']) {
    const full = path.join(hostHome, folder);
    fs.mkdirSync(full, { recursive: true });
    for (const entry of fs.readdirSync(full))
      if (!SHARED_CACHES.has(entry)) fs.rmSync(path.join(full, entry), { recursive: true, force: true });
  }
  return { ...process.env, XDG_DATA_HOME: `${hostHome}/data`, XDG_CACHE_HOME: `${hostHome}/cache` };
}

// Each side's square of the teacher's picture and what it shows settled,
// kept by its untimed first start.
const pictures = {};
async function keepPicture(side, origin, portrait) {
  const region = regionInside(origin, portrait);
  const file = path.join(hostHome, `${side}.picture`);
  await grabPicture(bin, region, file);
  pictures[side] = { region, file };
}
const watchForPicture = (side) =>
  (pictures[side] ? watchPicture(bin, pictures[side].region, pictures[side].file) : { seen: Promise.resolve(NaN) });

async function measureHost() {
  const env = freshHostProfile();
  const picture = await watchForPicture('host');
  const started = now();
  const child = spawn(`${bin}/veltanor-host-probe`, ['--page-script', HOST_WATCH,
    '--expect', LANDING, '--js', READ_TIMING,
    '--expect', LANDING, '--js', probeWait(SETTLE_MS + 1000),
    '--expect', LANDING, '--js', `location.assign(${JSON.stringify(MODULE1.split('/').pop())}); return {};`,
    '--expect-reload', MODULE1, '--after-message', 'module1-ready', '--js', probeWait(SETTLE_MS + 1000)],
  { env, stdio: ['ignore', 'pipe', 'ignore'] });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const probe = probeOutput(child);
  const timing = await probe.result();
  await sleep(SETTLE_MS);
  const landing = memoryMegabytes(child.pid);
  if (!pictures.host) await keepPicture('host', await hostContentOrigin(bin), timing.portrait);
  await probe.message('module1-ready');
  await sleep(SETTLE_MS);
  const module1 = memoryMegabytes(child.pid);
  await exited;
  return { startup: timing.domContentLoaded - started, picture: (await picture.seen) - started, landing, module1 };
}

async function measureChromium(siteAddress) {
  const picture = await watchForPicture('chromium');
  const started = now();
  const browser = await startChromium(siteAddress, LANDING, ATTACH_DELAY_MS);
  const timing = await browser.page.evaluate(`(async () => { ${READ_TIMING} })()`);
  const origin = await browser.contentOrigin();
  await browser.detach();
  await sleep(SETTLE_MS);
  const landing = memoryMegabytes(browser.child.pid);
  if (!pictures.chromium) await keepPicture('chromium', origin, timing.portrait);
  await openModule1InChromium(await browser.attach(LANDING));
  await browser.detach();
  await sleep(SETTLE_MS);
  const module1 = memoryMegabytes(browser.child.pid);
  await browser.stop();
  return { startup: timing.domContentLoaded - started, picture: (await picture.seen) - started, landing, module1 };
}

const { host, browser } = await alternately(bin, runs, measureHost, measureChromium);
fs.rmSync(hostHome, { recursive: true, force: true });

const figure = (name, unit, value, goal) => ({ name, unit, goal, host: host.map(value), chromium: browser.map(value) });
printComparison(`runs: ${runs} each after one untimed, medians`, [
  figure('start to DOMContentLoaded', 'ms', (s) => s.startup, 0.5),
  figure("start to the teacher's picture", 'ms', (s) => s.picture, 0.5),
  figure('USS after the landing page', 'MB', (s) => s.landing.uss, 0.6),
  figure('USS with Module 1 ready', 'MB', (s) => s.module1.uss, 0.8),
  figure('PSS after the landing page', 'MB', (s) => s.landing.pss),
  figure('PSS with Module 1 ready', 'MB', (s) => s.module1.pss),
]);

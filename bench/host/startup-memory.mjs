// Cold start to the landing page's DOMContentLoaded, and memory after load
// (PSS summed over every process of the program), of the desktop host and of
// Debian's Chromium in app mode opening the same site from the development
// server, measured alternately in one run. Both sides are measured the same
// way: from spawning the program to the page's own DOMContentLoaded time, and
// memory a settling time after the page's load event.
//
// Each start uses a fresh profile of its own. The per-user caches that every
// desktop program shares (GStreamer's plugin registry, Mesa's shader cache)
// persist across runs as on a desktop; one untimed start of each side
// first builds them. Chromium is attached to only once its page is there, so
// the debugging connection does not slow its start, and detached before its
// memory is read.
//
// PSS divides pages shared with other programs among them, so it drops while
// other WebKit or Chromium processes run on the machine; USS (private
// memory) does not depend on them and is shown too.
//
// usage (inside tests/host/virtual-desktop): node startup-memory.mjs BIN-FOLDER [RUNS]
// The host is started through veltanor-host-probe: the program's own parts
// with a page observer that reads the page's navigation timing.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { alternately, freshFolder, startChromium } from './chromium.mjs';
import { median, memoryMegabytes, now, sleep } from './processes.mjs';

const bin = process.argv[2];
const runs = Number(process.argv[3] || 5);
const SETTLE_MS = 2000; // after the load event, before memory is read
const ATTACH_DELAY_MS = 1000; // after Chromium shows the landing page, before attaching
const SHARED_CACHES = new Set(['gstreamer-1.0', 'mesa_shader_cache', 'fontconfig']);
const LANDING = '/development/index.html';
const READ_TIMING = `const entry = performance.getEntriesByType("navigation")[0];
  return { domContentLoaded: performance.timeOrigin + entry.domContentLoadedEventStart };`;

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

async function measureHost() {
  const env = freshHostProfile();
  const started = now();
  const child = spawn(`${bin}/veltanor-host-probe`,
    ['--expect', LANDING, '--js', READ_TIMING,
      '--expect', LANDING, '--js', `await new Promise((r) => setTimeout(r, ${SETTLE_MS + 1000})); return {};`],
    { env, stdio: ['ignore', 'pipe', 'ignore'] });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const lines = readline.createInterface({ input: child.stdout });
  let startup;
  for await (const line of lines) {
    if (!line.startsWith('probe-result: ')) continue;
    startup = JSON.parse(line.slice('probe-result: '.length)).domContentLoaded - started;
    break;
  }
  await sleep(SETTLE_MS);
  const memory = memoryMegabytes(child.pid);
  await exited;
  return { startup, ...memory };
}

async function measureChromium(siteAddress) {
  const started = now();
  const browser = await startChromium(siteAddress, LANDING, ATTACH_DELAY_MS);
  const timing = await browser.page.evaluate(`(async () => { ${READ_TIMING} })()`);
  await browser.detach();
  await sleep(SETTLE_MS);
  const memory = memoryMegabytes(browser.child.pid);
  await browser.stop();
  return { startup: timing.domContentLoaded - started, ...memory };
}

const { host, browser } = await alternately(bin, runs, measureHost, measureChromium);
fs.rmSync(hostHome, { recursive: true, force: true });

const summary = (samples) => ({
  startup: median(samples.map((s) => s.startup)),
  memory: median(samples.map((s) => s.pss)),
  uss: median(samples.map((s) => s.uss)),
});
const ours = summary(host);
const theirs = summary(browser);
const ratio = (a, b) => (a / b * 100).toFixed(0) + ' %';
const load = os.loadavg().map((value) => value.toFixed(1)).join(' ');
console.log(`runs: ${runs} each after one untimed, medians; cores: ${os.cpus().length}; load average: ${load}`);
console.log('                     start-up to DOMContentLoaded   PSS after load   (USS)');
const row = (name, side) =>
  `${name} ${side.startup.toFixed(0).padStart(8)} ms  ${side.memory.toFixed(0).padStart(20)} MB  ${side.uss.toFixed(0).padStart(4)} MB`;
console.log(row('veltanor (WebKitGTK)', ours));
console.log(row('chromium --app      ', theirs));
console.log(`ratio                 ${ratio(ours.startup, theirs.startup).padStart(8)}     ${ratio(ours.memory, theirs.memory).padStart(20)}  ${ratio(ours.uss, theirs.uss).padStart(5)}`);
console.log(`goals: start-up under 50 %: ${ours.startup < theirs.startup / 2 ? 'met' : 'NOT met'}; ` +
  `memory under 60 %: ${ours.memory < theirs.memory * 0.6 ? 'met' : 'NOT met'}`);

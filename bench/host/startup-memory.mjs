// Cold start to the landing page's DOMContentLoaded, and memory after load
// (PSS summed over every process of the program), of the desktop host and of
// Debian's Chromium in app mode opening the same site from the development
// server, measured alternately in one run. Each start uses a fresh profile.
//
// usage (inside tests/host/virtual-desktop): node startup-memory.mjs BIN-FOLDER [RUNS]
// The host is started through veltanor-host-probe: the program's own parts
// with a page observer that reads the page's navigation timing.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { chromium } from 'playwright-core';

const bin = process.argv[2];
const runs = Number(process.argv[3] || 5);
const SETTLE_MS = 2000; // after DOMContentLoaded, before memory is read
const LANDING = '/development/index.html';
const READ_TIMING = `const entry = performance.getEntriesByType("navigation")[0];
  return { domContentLoaded: performance.timeOrigin + entry.domContentLoadedEventStart };`;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const now = () => performance.timeOrigin + performance.now();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function processTree(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch { /* the process ended meanwhile */ }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) tree.push(...(children.get(tree[i]) || []));
  return tree;
}

function pssMegabytes(root) {
  let kilobytes = 0;
  for (const pid of processTree(root)) {
    try {
      const match = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (match) kilobytes += Number(match[1]);
    } catch { /* the process ended meanwhile */ }
  }
  return kilobytes / 1024;
}

function freshFolder() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'veltanor-bench-'));
}

async function measureHost() {
  const home = freshFolder();
  const env = { ...process.env, XDG_DATA_HOME: `${home}/data`, XDG_CACHE_HOME: `${home}/cache` };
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
  const memory = pssMegabytes(child.pid);
  await exited;
  fs.rmSync(home, { recursive: true, force: true });
  return { startup, memory };
}

async function measureChromium(siteAddress) {
  const profile = freshFolder();
  const started = now();
  const child = spawn('/usr/bin/chromium', [
    `--app=${siteAddress}`, `--user-data-dir=${profile}`, '--remote-debugging-port=0',
    '--window-size=396,704', '--autoplay-policy=no-user-gesture-required', '--disable-gpu',
    '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', ...(process.getuid() === 0 ? ['--no-sandbox'] : []),
  ], { stdio: 'ignore' });
  const portFile = path.join(profile, 'DevToolsActivePort');
  while (!fs.existsSync(portFile) || !fs.readFileSync(portFile, 'utf8').includes('\n')) await sleep(20);
  const port = fs.readFileSync(portFile, 'utf8').split('\n')[0];
  const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
  let page;
  while (!page) {
    page = browser.contexts().flatMap((context) => context.pages()).find((p) => p.url().endsWith(LANDING));
    if (!page) await sleep(20);
  }
  await page.waitForLoadState('domcontentloaded');
  const timing = await page.evaluate(`(async () => { ${READ_TIMING} })()`);
  await sleep(SETTLE_MS);
  const memory = pssMegabytes(child.pid);
  const tree = processTree(child.pid);
  await browser.close().catch(() => {});
  const exited = new Promise((resolve) => child.on('exit', resolve));
  for (const pid of tree) try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
  await exited;
  fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  return { startup: timing.domContentLoaded - started, memory };
}

const server = spawn(`${bin}/veltanor-serve`, ['--port', '0'], { stdio: ['ignore', 'pipe', 'ignore'] });
const [siteAddress] = await readline.createInterface({ input: server.stdout })[Symbol.asyncIterator]().next()
  .then((first) => [first.value.trim()]);

const host = [];
const browser = [];
for (let i = 0; i < runs; i++) {
  host.push(await measureHost());
  browser.push(await measureChromium(siteAddress));
}
server.kill();

const summary = (samples) => ({
  startup: median(samples.map((s) => s.startup)),
  memory: median(samples.map((s) => s.memory)),
});
const ours = summary(host);
const theirs = summary(browser);
const ratio = (a, b) => (a / b * 100).toFixed(0) + ' %';
console.log(`runs: ${runs} each, medians; cores: ${os.cpus().length}`);
console.log('                     start-up to DOMContentLoaded   PSS after load');
console.log(`veltanor (WebKitGTK)  ${ours.startup.toFixed(0).padStart(8)} ms  ${ours.memory.toFixed(0).padStart(20)} MB`);
console.log(`chromium --app        ${theirs.startup.toFixed(0).padStart(8)} ms  ${theirs.memory.toFixed(0).padStart(20)} MB`);
console.log(`ratio                 ${ratio(ours.startup, theirs.startup).padStart(8)}     ${ratio(ours.memory, theirs.memory).padStart(20)}`);
console.log(`goals: start-up under 50 %: ${ours.startup < theirs.startup / 2 ? 'met' : 'NOT met'}; ` +
  `memory under 60 %: ${ours.memory < theirs.memory * 0.6 ? 'met' : 'NOT met'}`);

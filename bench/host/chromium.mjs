// Debian's Chromium in app mode, as the host benchmarks compare against (a
// fresh profile per start, attached to through its debugging port only once
// its page is listed, so the debugging connection does not slow its start),
// and the alternating runs of both.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { chromium } from 'playwright-core';
import { median, processTree, sleep } from './processes.mjs';

export function freshFolder() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'veltanor-bench-'));
}

// Chromium in app mode on `address`, in the host's window size, with the
// fresh profile `profile`, software rendering and sound allowed at once.
export function chromiumArguments(address, profile) {
  return [
    `--app=${address}`, `--user-data-dir=${profile}`,
    '--window-size=396,704', '--window-position=0,0', '--autoplay-policy=no-user-gesture-required', '--disable-gpu',
    '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', ...(process.getuid() === 0 ? ['--no-sandbox'] : []),
  ];
}

// The DevTools list of pages, read without attaching to any of them.
async function pageList(port) {
  try {
    return await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
  } catch {
    return [];
  }
}

// Starts Chromium on `address` and attaches `attachDelayMs` after a page
// whose address ends in `pageSuffix` is listed. Returns the process, the
// Playwright page (loaded), and `attach`, `detach` and `stop`.
export async function startChromium(address, pageSuffix, attachDelayMs) {
  const profile = freshFolder();
  const child = spawn('/usr/bin/chromium', [...chromiumArguments(address, profile), '--remote-debugging-port=0'],
    { stdio: 'ignore' });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const portFile = path.join(profile, 'DevToolsActivePort');
  while (!fs.existsSync(portFile) || !fs.readFileSync(portFile, 'utf8').includes('\n')) await sleep(20);
  const port = fs.readFileSync(portFile, 'utf8').split('\n')[0];
  while (!(await pageList(port)).some((entry) => entry.url.endsWith(pageSuffix))) await sleep(50);
  await sleep(attachDelayMs);
  const session = {
    child,
    // Connects (again) to the page whose address ends in `suffix`, loaded.
    async attach(suffix) {
      session.browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
      let page;
      while (!page) {
        page = session.browser.contexts().flatMap((context) => context.pages()).find((p) => p.url().endsWith(suffix));
        if (!page) await sleep(20);
      }
      await page.waitForLoadState('load');
      session.page = page;
      return page;
    },
    // Where the page's top left corner lies on the screen: Chromium draws
    // its own title bar above the page and no border beside it.
    contentOrigin: () => session.page.evaluate(
      '({ x: screenX + outerWidth - innerWidth, y: screenY + outerHeight - innerHeight })'),
    // Only disconnects: Chromium goes on, without the debugging session.
    detach: () => session.browser.close().catch(() => {}),
    async stop() {
      for (const pid of processTree(child.pid)) try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
      await exited;
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    },
  };
  await session.attach(pageSuffix);
  return session;
}

// Runs the development server from `bin`, measures one untimed pair first and
// then `runs` pairs alternately: the host, then Chromium on the server's site.
export async function alternately(bin, runs, measureHost, measureChromium) {
  const server = spawn(`${bin}/veltanor-serve`, ['--port', '0'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const first = await readline.createInterface({ input: server.stdout })[Symbol.asyncIterator]().next();
  const siteAddress = first.value.trim();
  const host = [];
  const browser = [];
  // The server goes with the run even when a measurement fails: left
  // behind, it would hold the caller's output open.
  try {
    await measureHost();
    await measureChromium(siteAddress);
    for (let i = 0; i < runs; i++) {
      host.push(await measureHost());
      browser.push(await measureChromium(siteAddress));
    }
  } finally {
    server.kill();
  }
  return { host, browser };
}

// Prints each figure's medians (of the runs that gave one) side by side, the
// host's as a share of Chromium's, and whether the host meets the figure's
// goal: at most `goal` times Chromium's (no goal: shown only).
// figures: [{ name, unit, host: [samples], chromium: [samples], goal }]
export function printComparison(heading, figures) {
  const load = os.loadavg().map((value) => value.toFixed(1)).join(' ');
  // The cores this run may use (taskset narrows them), of the machine's.
  console.log(`${heading}; cores: ${os.availableParallelism()} of ${os.cpus().length}; load average: ${load}`);
  const width = Math.max(...figures.map((figure) => figure.name.length));
  console.log(`${''.padEnd(width)}  ${'veltanor'.padStart(14)}  ${'chromium'.padStart(14)}  ratio  goal`);
  for (const figure of figures) {
    const shown = (samples) => {
      const measured = samples.filter((value) => Number.isFinite(value));
      const digits = figure.unit === '%' ? 1 : 0;
      const missed = samples.length - measured.length;
      return { value: median(measured), text: `${median(measured)?.toFixed(digits) ?? '-'} ${figure.unit}` +
        (missed ? ` (${missed} missed)` : '') };
    };
    const ours = shown(figure.host);
    const theirs = shown(figure.chromium);
    const ratio = ours.value / theirs.value;
    const goal = figure.goal === undefined ? '' : `at most ${figure.goal === 1 ? "Chromium's" : `${figure.goal} x`}: ` +
      (ratio <= figure.goal ? 'met' : 'NOT met');
    console.log(`${figure.name.padEnd(width)}  ${ours.text.padStart(14)}  ${theirs.text.padStart(14)}  ` +
      `${Number.isFinite(ratio) ? ratio.toFixed(2) : '-'.padStart(4)}   ${goal}`);
  }
}

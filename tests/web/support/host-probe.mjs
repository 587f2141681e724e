// The real desktop host on a virtual desktop, as the host tests drive it:
// the host probe runs its steps (a page address to wait for, a script to run
// there) and prints each step's result as JSON.
import { execFile } from 'node:child_process';
import path from 'node:path';
import { repoRoot } from './paths.mjs';

export const hostProbe = process.env.VELTANOR_HOST_PROBE || path.join(repoRoot, 'build/bin/veltanor-host-probe');
export const virtualDesktop = path.join(repoRoot, 'tests/host/virtual-desktop');

// For the steps' scripts: `until(check, ms, what)` polls every 50 ms until
// `check()` holds, and throws once `ms` have passed.
export const PAGE_UNTIL = `
  const until = async (check, ms, what) => {
    const end = Date.now() + ms;
    while (!check()) {
      if (Date.now() > end) throw new Error('timed out waiting for ' + what);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  };`;

// Runs the probe with `steps` under the virtual desktop (`desktopOptions`
// such as --home go before its "--"); resolves to the steps' results in
// order, and the whole output for messages. `launcher` runs the probe through
// a command of its own (the probe's path and steps as its arguments).
export function runHostProbe(steps, { desktopOptions = [], timeout = 150000, launcher = [] } = {}) {
  return new Promise((resolve, reject) => {
    execFile(virtualDesktop, [...desktopOptions, '--', ...launcher, hostProbe, ...steps], { timeout }, (error, stdout, stderr) => {
      if (error) {
        reject(new Error(`${error.message}\n${stdout}\n${stderr}`));
        return;
      }
      const prefix = 'probe-result: ';
      const results = stdout.split('\n').filter((line) => line.startsWith(prefix))
        .map((line) => JSON.parse(line.slice(prefix.length)));
      resolve({ results, output: stdout });
    });
  });
}

// Starts the development server on a free loopback port, so every page test
// goes through the host's own serving rules and the compiled store.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import readline from 'node:readline';
import { serverProgram } from './paths.mjs';

const START_TIMEOUT_MS = 15000;

/**
 * Returns { url, close } where url is the site root ("http://127.0.0.1:N/").
 */
export async function startSite() {
  const program = serverProgram();
  if (!fs.existsSync(program)) {
    throw new Error(`no development server at ${program}: build it (cmake --build build --target veltanor-serve) or set VELTANOR_SERVE`);
  }
  const child = spawn(program, ['--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${program} printed no URL within ${START_TIMEOUT_MS} ms\n${stderr}`)), START_TIMEOUT_MS);
    const lines = readline.createInterface({ input: child.stdout });
    lines.once('line', (line) => { clearTimeout(timer); resolve(line.trim()); });
    child.once('exit', (code) => { clearTimeout(timer); reject(new Error(`${program} exited (${code}) before printing its URL\n${stderr}`)); });
    child.once('error', (error) => { clearTimeout(timer); reject(error); });
  });
  child.stdout.resume();
  const root = url.endsWith('/') ? url : `${url}/`;
  return {
    url: root,
    close: () => new Promise((resolve) => {
      if (child.exitCode !== null) { resolve(); return; }
      child.once('exit', () => resolve());
      child.kill('SIGTERM');
    }),
  };
}

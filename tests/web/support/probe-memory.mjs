// Runs the host probe (its path and steps as arguments) and, as each step's
// result comes, notes the private memory (USS, kB) of WebKit's web process
// after it: "web-process-uss: STEP KB". The probe's own output passes through.
// usage (inside tests/host/virtual-desktop): node probe-memory.mjs PROBE STEP...
import { spawn } from 'node:child_process';
import readline from 'node:readline';
import { webProcessUssKilobytes } from './process-tree.mjs';

const [probe, ...steps] = process.argv.slice(2);

const child = spawn(probe, steps, { stdio: ['ignore', 'pipe', 'inherit'] });
let step = 0;
for await (const line of readline.createInterface({ input: child.stdout })) {
  console.log(line);
  if (line.startsWith('probe-result: ')) console.log(`web-process-uss: ${step++} ${webProcessUssKilobytes(child.pid)}`);
}
const status = await new Promise((resolve) => {
  if (child.exitCode !== null) resolve(child.exitCode);
  else child.on('exit', (code) => resolve(code));
});
process.exit(status ?? 1);

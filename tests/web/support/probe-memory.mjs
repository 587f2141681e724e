// Runs the host probe (its path and steps as arguments) and, as each step's
// result comes, notes the private memory (USS, kB) of WebKit's web process
// after it: "web-process-uss: STEP KB". The probe's own output passes through.
// usage (inside tests/host/virtual-desktop): node probe-memory.mjs PROBE STEP...
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import readline from 'node:readline';

const [probe, ...steps] = process.argv.slice(2);

function descendants(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(parent, [...(children.get(parent) || []), Number(entry)]);
    } catch { /* the process ended meanwhile */ }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) tree.push(...(children.get(tree[i]) || []));
  return tree;
}

function webProcessUss(root) {
  for (const pid of descendants(root)) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('WebKitWebProcess')) continue;
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const field = (name) => Number((rollup.match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm')) || [0, 0])[1]);
      return field('Private_Clean') + field('Private_Dirty');
    } catch { /* the process ended meanwhile */ }
  }
  return null;
}

const child = spawn(probe, steps, { stdio: ['ignore', 'pipe', 'inherit'] });
let step = 0;
for await (const line of readline.createInterface({ input: child.stdout })) {
  console.log(line);
  if (line.startsWith('probe-result: ')) console.log(`web-process-uss: ${step++} ${webProcessUss(child.pid)}`);
}
const status = await new Promise((resolve) => {
  if (child.exitCode !== null) resolve(child.exitCode);
  else child.on('exit', (code) => resolve(code));
});
process.exit(status ?? 1);

// What the host benchmarks read of a running program: its process tree from
// /proc, the memory and CPU time of that tree, what the host probe prints,
// and small timing helpers.
import fs from 'node:fs';
import readline from 'node:readline';
import { processTree } from '../../tests/web/support/process-tree.mjs';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const now = () => performance.timeOrigin + performance.now();
export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

export { processTree };

// PSS and USS in megabytes, summed over the process tree.
export function memoryMegabytes(root) {
  const kilobytes = { pss: 0, uss: 0 };
  for (const pid of processTree(root)) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const field = (name) => Number((rollup.match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm')) || [0, 0])[1]);
      kilobytes.pss += field('Pss');
      kilobytes.uss += field('Private_Clean') + field('Private_Dirty');
    } catch { /* the process ended meanwhile */ }
  }
  return { pss: kilobytes.pss / 1024, uss: kilobytes.uss / 1024 };
}

// utime + stime in clock ticks (1/100 s on Linux) of each process of the tree.
function cpuTicks(root) {
  const ticks = new Map();
  for (const pid of processTree(root)) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks.set(pid, Number(fields[11]) + Number(fields[12]));
    } catch { /* the process ended meanwhile */ }
  }
  return ticks;
}

// Share of one core the process tree used over `seconds`, in per cent.
// Processes that start during the span count from zero.
export async function cpuPercent(root, seconds) {
  const before = cpuTicks(root);
  await sleep(seconds * 1000);
  let used = 0;
  for (const [pid, ticks] of cpuTicks(root)) used += ticks - (before.get(pid) || 0);
  return used / seconds;
}

// A host probe step's script that only waits `ms`.
export const probeWait = (ms) => `await new Promise((resolve) => setTimeout(resolve, ${ms})); return {};`;

// What a veltanor-host-probe prints, read in order: `result()` resolves to
// its next step's result, `message(text)` to the first page message
// containing `text` not taken yet.
export function probeOutput(child) {
  const lines = readline.createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const kept = { 'probe-result: ': [], 'probe-message: ': [] };
  async function take(prefix, matches) {
    for (;;) {
      const index = kept[prefix].findIndex(matches);
      if (index >= 0) return kept[prefix].splice(index, 1)[0];
      const { value, done } = await lines.next();
      if (done) throw new Error('the host probe ended early');
      for (const [start, list] of Object.entries(kept))
        if (value.startsWith(start)) list.push(value.slice(start.length));
    }
  }
  return {
    result: async () => JSON.parse(await take('probe-result: ', () => true)),
    message: (text) => take('probe-message: ', (message) => message.includes(text)),
  };
}

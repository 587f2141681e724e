// What Module 1's captures cost the desktop host over a session: the
// capture's audio graph on one microphone stream, made and taken down CYCLES
// times (listening 0.3-0.7 s each), in two forms, each in a fresh host:
//
//   context per capture  a new audio context and microphone source each
//                        time, the context closed afterwards;
//   one per page         one context and one source kept, and only the
//                        capture's own nodes made and disconnected (what
//                        Module 1 does).
//
// For each form: the page thread's longest gap between ticks of a 10 ms
// timer and the gaps over 200 ms (at which capture), the web process's most
// threads, and the program's CPU over the run (100 = one core).
//
// usage (inside tests/host/virtual-desktop): node capture-contexts.mjs BIN-FOLDER [CYCLES]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { cpuPercent, probeOutput, processTree, sleep } from './processes.mjs';

const [bin, cyclesArgument] = process.argv.slice(2, 4);
const CYCLES = Number(cyclesArgument || 60);

const cycles = (perPage) => `
  const perPage = ${perPage};
  const stream = await navigator.mediaDevices.getUserMedia({
    audio: { echoCancellation: true, noiseSuppression: true, autoGainControl: true }, video: false });
  const gaps = [];
  let last = performance.now(), worst = 0, cycle = 0;
  const timer = setInterval(() => {
    const now = performance.now();
    if (now - last > 200) gaps.push({ cycle, ms: Math.round(now - last) });
    worst = Math.max(worst, now - last);
    last = now;
  }, 10);
  let kept = null, keptSource = null;
  for (cycle = 0; cycle < ${CYCLES}; cycle++) {
    const context = perPage ? (kept = kept || new AudioContext()) : new AudioContext();
    if (context.state !== 'running') await context.resume();
    const source = perPage ? (keptSource = keptSource || context.createMediaStreamSource(stream))
      : context.createMediaStreamSource(stream);
    const analyser = context.createAnalyser();
    const processor = context.createScriptProcessor(2048, 1, 1);
    const gain = context.createGain();
    gain.gain.value = 0;
    source.connect(analyser);
    source.connect(processor);
    processor.connect(gain);
    gain.connect(context.destination);
    processor.onaudioprocess = () => {};
    await new Promise((resolve) => setTimeout(resolve, 300 + (cycle % 5) * 100));
    source.disconnect(analyser);
    source.disconnect(processor);
    [analyser, processor, gain].forEach((node) => node.disconnect());
    if (!perPage) await context.close();
  }
  clearInterval(timer);
  return { worst: Math.round(worst), gaps };`;

function webProcessThreads(root) {
  let most = 0;
  for (const pid of processTree(root)) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('WebKitWebProcess')) continue;
      most = Math.max(most, fs.readdirSync(`/proc/${pid}/task`).length);
    } catch { /* the process ended meanwhile */ }
  }
  return most;
}

async function measure(perPage) {
  const child = spawn(`${bin}/veltanor-host-probe`, ['--expect', '/index.html', '--js', cycles(perPage)],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const probe = probeOutput(child);
  let threads = 0, cpuSum = 0, cpuSpans = 0, running = true;
  const sampling = (async () => {
    while (running) {
      threads = Math.max(threads, webProcessThreads(child.pid));
      cpuSum += await cpuPercent(child.pid, 1);
      cpuSpans += 1;
    }
  })();
  const result = await probe.result();
  running = false;
  await sampling;
  await new Promise((resolve) => { if (child.exitCode !== null) resolve(); else child.on('exit', resolve); });
  return { ...result, threads, cpu: Math.round(cpuSum / Math.max(1, cpuSpans)) };
}

console.log(`${CYCLES} captures on one microphone stream`);
for (const [name, perPage] of [['context per capture', false], ['one per page', true]]) {
  const { worst, gaps, threads, cpu } = await measure(perPage);
  const over = gaps.map((gap) => `${gap.ms} ms at ${gap.cycle + 1}`).join(', ') || 'none';
  console.log(`${name.padEnd(20)} longest gap ${String(worst).padStart(5)} ms · web process up to ${threads} threads · ` +
    `CPU ${cpu} % · gaps over 200 ms: ${over}`);
  await sleep(1000);
}

// Sound delay and idle cost of the desktop host against Debian's Chromium in
// app mode, measured alternately in one run on the virtual desktop.
//
// Sound: from a Web Audio buffer source's start() to its tone reaching the
// speaker, found in a recording of the null sink's monitor (parec) as the
// first sample over a threshold after the start time. The clock of the
// recording is tied to the wall clock by the earliest-arriving block of
// samples, so the figure carries the capture path's own small delay, the same
// for both sides. The context has been running a second before the first
// tone, as the page's audio engine is after its first sound; the part of a
// tap before the engine starts a clip is the same in both programs.
//
// Idle: the share of one core that every process of the program uses
// (utime + stime from /proc) over a span with the landing page, then
// Module 1 waiting at its Start button, open and nothing touched.
//
// usage (inside tests/host/virtual-desktop): node sound-idle.mjs BIN-FOLDER [RUNS] [IDLE-SECONDS]
import { spawn } from 'node:child_process';
import os from 'node:os';
import readline from 'node:readline';
import { alternately, startChromium } from './chromium.mjs';
import { cpuPercent, median, now, sleep } from './processes.mjs';

const bin = process.argv[2];
const runs = Number(process.argv[3] || 5);
const IDLE_SECONDS = Number(process.argv[4] || 10);
const SETTLE_MS = 2000; // after a page's load, before its idle span
const TONES = 5;
const RATE = 48000;
const THRESHOLD = 0.1; // the tone's amplitude is 0.5
const LANDING = '/development/index.html';
const MODULE1 = '/development/module1.html';

const PLAY_TONES = `const context = new AudioContext({ latencyHint: 'interactive' });
  await context.resume();
  const rate = context.sampleRate;
  const buffer = context.createBuffer(1, Math.round(rate * 0.15), rate);
  const samples = buffer.getChannelData(0);
  for (let i = 0; i < samples.length; i++) samples[i] = 0.5 * Math.sin(2 * Math.PI * 1000 * i / rate);
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  await pause(1000);
  const starts = [];
  for (let n = 0; n < ${TONES}; n++) {
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    starts.push(performance.timeOrigin + performance.now());
    source.start();
    await pause(700);
  }
  await context.close();
  return { starts };`;
const WAIT = (ms) => `await new Promise((resolve) => setTimeout(resolve, ${ms})); return {};`;

// Records the speaker until stopped; `delays(starts)` gives, per start time,
// the milliseconds until the recording first passes the threshold.
function recordSpeaker() {
  const recorder = spawn('parec', ['-d', 'speaker.monitor', '--format=float32le', `--rate=${RATE}`,
    '--channels=1', '--latency-msec=5'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const blocks = [];
  let received = 0;
  let origin = Infinity; // wall-clock time of sample 0
  recorder.stdout.on('data', (block) => {
    blocks.push(block);
    received += block.length;
    origin = Math.min(origin, now() - (received / 4 / RATE) * 1000);
  });
  return {
    async delays(starts) {
      const exited = new Promise((resolve) => recorder.on('exit', resolve));
      recorder.kill();
      await exited;
      const all = Buffer.concat(blocks);
      const samples = new Float32Array(all.buffer, all.byteOffset, Math.floor(all.length / 4));
      return starts.map((start) => {
        for (let i = Math.max(0, Math.floor(((start - origin) / 1000) * RATE)); i < samples.length; i++)
          if (Math.abs(samples[i]) > THRESHOLD) return origin + (i / RATE) * 1000 - start;
        return NaN;
      });
    },
  };
}

async function measureHost() {
  const child = spawn(`${bin}/veltanor-host-probe`, [
    '--expect', LANDING, '--js', WAIT(SETTLE_MS),
    '--expect', LANDING, '--js', WAIT(IDLE_SECONDS * 1000 + 500),
    '--expect', LANDING, '--js', PLAY_TONES,
    '--expect', LANDING, '--js', `location.assign(${JSON.stringify(MODULE1.split('/').pop())}); return {};`,
    '--expect-reload', MODULE1, '--js', WAIT(SETTLE_MS),
    '--expect', MODULE1, '--js', WAIT(IDLE_SECONDS * 1000 + 500),
  ], { stdio: ['ignore', 'pipe', 'ignore'] });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const results = readline.createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const nextResult = async () => {
    for (;;) {
      const { value, done } = await results.next();
      if (done) throw new Error('the host probe ended early');
      if (value.startsWith('probe-result: ')) return JSON.parse(value.slice('probe-result: '.length));
    }
  };
  await nextResult();
  const landingIdle = await cpuPercent(child.pid, IDLE_SECONDS);
  await nextResult();
  const recording = recordSpeaker();
  const { starts } = await nextResult();
  const delays = await recording.delays(starts);
  await nextResult();
  await nextResult();
  const module1Idle = await cpuPercent(child.pid, IDLE_SECONDS);
  await nextResult();
  await exited;
  return { delays, landingIdle, module1Idle };
}

async function measureChromium(siteAddress) {
  const browser = await startChromium(siteAddress, LANDING, 0);
  await browser.detach();
  await sleep(SETTLE_MS);
  const landingIdle = await cpuPercent(browser.child.pid, IDLE_SECONDS);
  const page = await browser.attach(LANDING);
  const recording = recordSpeaker();
  const { starts } = await page.evaluate(`(async () => { ${PLAY_TONES} })()`);
  const delays = await recording.delays(starts);
  await page.goto(siteAddress.replace(LANDING, MODULE1));
  await browser.detach();
  await sleep(SETTLE_MS);
  const module1Idle = await cpuPercent(browser.child.pid, IDLE_SECONDS);
  await browser.stop();
  return { delays, landingIdle, module1Idle };
}

const { host, browser } = await alternately(bin, runs, measureHost, measureChromium);

const summary = (samples) => ({
  sound: median(samples.flatMap((s) => s.delays).filter((delay) => !Number.isNaN(delay))),
  missed: samples.flatMap((s) => s.delays).filter((delay) => Number.isNaN(delay)).length,
  landing: median(samples.map((s) => s.landingIdle)),
  module1: median(samples.map((s) => s.module1Idle)),
});
const ours = summary(host);
const theirs = summary(browser);
const ratio = (a, b) => (a / b * 100).toFixed(0) + ' %';
const load = os.loadavg().map((value) => value.toFixed(1)).join(' ');
console.log(`runs: ${runs} each after one untimed, medians (sound over ${TONES} tones a run); ` +
  `idle spans: ${IDLE_SECONDS} s; cores: ${os.cpus().length}; load average: ${load}`);
console.log('                     start() to speaker   idle CPU: landing page   Module 1 at Start');
const row = (name, side) => `${name} ${side.sound.toFixed(0).padStart(11)} ms ` +
  `${side.landing.toFixed(1).padStart(20)} % ${side.module1.toFixed(1).padStart(17)} %` +
  (side.missed ? `   (${side.missed} tones not heard)` : '');
console.log(row('veltanor (WebKitGTK)', ours));
console.log(row('chromium --app      ', theirs));
console.log(`ratio                ${ratio(ours.sound, theirs.sound).padStart(14)} ` +
  `${ratio(ours.landing, theirs.landing).padStart(22)} ${ratio(ours.module1, theirs.module1).padStart(19)}`);
console.log(`goals: sound at most Chromium's: ${ours.sound <= theirs.sound ? 'met' : 'NOT met'}; ` +
  `idle at most half of Chromium's: landing ${ours.landing <= theirs.landing / 2 ? 'met' : 'NOT met'}, ` +
  `Module 1 ${ours.module1 <= theirs.module1 / 2 ? 'met' : 'NOT met'}`);

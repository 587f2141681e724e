// What reached the virtual desktop's speaker (the null sink "speaker"), and
// where a recording of ours lies in it.
//
// usage: node speaker.mjs record OUT
//          records the speaker's monitor into OUT (float 32-bit, 48 kHz, mono)
//          until it is sent SIGTERM and holds everything played up to that
//          moment (on a busy machine the capture arrives late), then writes
//          OUT.json: { start } (the
//          wall-clock time of the first sample, in ms since the epoch) and
//          { spread } (how far the capture's delivery wandered from that, in
//          ms: a large spread means the recording lost samples)
//        node speaker.mjs find RECORDING CLIP [HEAD-MS]
//          prints { heardAt, match, head, headLevel, spread } as JSON: when
//          the clip's start was played (wall-clock ms, from RECORDING.json),
//          found by its loudness envelope after its first HEAD-MS (default
//          300); how well that rest matches (correlation); how well the
//          recording's first HEAD-MS from there match the clip's
//          (correlation), and their loudness as a share of the clip's
//          (energy ratio; 0 when nothing was heard); the capture's spread
import fs from 'node:fs';
import { spawn, execFileSync } from 'node:child_process';

const RATE = 48000;
const FRAME = RATE / 100; // 10 ms of samples per envelope value

function record(out) {
  const file = fs.openSync(out, 'w');
  const capture = spawn('parec', ['-d', 'speaker.monitor', '--format=float32le', `--rate=${RATE}`, '--channels=1',
    '--latency-msec=10'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let bytes = 0;
  // Each chunk arrives some time after its last sample was played: the least
  // delayed chunk gives the best estimate of when the first sample was.
  let start = Infinity;
  let latest = -Infinity;
  let stopAt = null;
  const recordedUntil = () => start + (bytes / 4 / RATE) * 1000;
  capture.stdout.on('data', (chunk) => {
    const now = Date.now();
    fs.writeSync(file, chunk);
    bytes += chunk.length;
    const estimate = now - (bytes / 4 / RATE) * 1000;
    start = Math.min(start, estimate);
    latest = Math.max(latest, estimate);
    if (stopAt !== null && recordedUntil() >= stopAt) capture.kill();
  });
  process.on('SIGTERM', () => {
    stopAt = Date.now();
    if (recordedUntil() >= stopAt) capture.kill();
  });
  capture.on('exit', () => {
    fs.closeSync(file);
    fs.writeFileSync(`${out}.json`, JSON.stringify({ start, spread: latest - start }));
    process.exit(0);
  });
}

function floats(buffer) {
  return new Float32Array(buffer.buffer, buffer.byteOffset, Math.floor(buffer.length / 4));
}

function envelope(samples) {
  const values = new Float64Array(Math.floor(samples.length / FRAME));
  for (let i = 0; i < values.length; i += 1) {
    let sum = 0;
    for (let j = i * FRAME; j < (i + 1) * FRAME; j += 1) sum += samples[j] * samples[j];
    values[i] = Math.sqrt(sum / FRAME);
  }
  return values;
}

// Pearson correlation of a[aFrom ..] and b[bFrom ..] over `length` values.
function correlation(a, aFrom, b, bFrom, length) {
  let meanA = 0;
  let meanB = 0;
  for (let i = 0; i < length; i += 1) {
    meanA += a[aFrom + i];
    meanB += b[bFrom + i];
  }
  meanA /= length;
  meanB /= length;
  let ab = 0;
  let aa = 0;
  let bb = 0;
  for (let i = 0; i < length; i += 1) {
    const x = a[aFrom + i] - meanA;
    const y = b[bFrom + i] - meanB;
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / Math.sqrt(aa * bb) : 0;
}

function energy(values, from, length) {
  let sum = 0;
  for (let i = from; i < from + length; i += 1) sum += values[i] * values[i];
  return sum;
}

function find(recordingFile, clipFile, headMs = 300) {
  const heard = envelope(floats(fs.readFileSync(recordingFile)));
  const clip = envelope(floats(execFileSync('ffmpeg', ['-v', 'error', '-i', clipFile, '-f', 'f32le', '-ac', '1',
    '-ar', String(RATE), '-'], { maxBuffer: 1 << 28 })));
  const head = Math.round(headMs / 10);
  const rest = clip.length - head;
  if (rest < head) throw new Error(`${clipFile} is too short to be found by what follows its first ${headMs} ms`);
  let best = { at: 0, match: -Infinity };
  for (let at = 0; at + clip.length <= heard.length; at += 1) {
    const match = correlation(heard, at + head, clip, head, rest);
    if (match > best.match) best = { at, match };
  }
  const { start, spread } = JSON.parse(fs.readFileSync(`${recordingFile}.json`, 'utf8'));
  return {
    heardAt: Math.round(start + best.at * 10),
    match: best.match,
    head: correlation(heard, best.at, clip, 0, head),
    headLevel: energy(heard, best.at, head) / energy(clip, 0, head),
    spread: Math.round(spread),
  };
}

const [command, ...args] = process.argv.slice(2);
if (command === 'record' && args.length === 1) record(args[0]);
else if (command === 'find' && (args.length === 2 || args.length === 3)) {
  console.log(JSON.stringify(find(args[0], args[1], args[2] === undefined ? undefined : Number(args[2]))));
} else {
  console.error('usage: speaker.mjs record OUT | find RECORDING CLIP [HEAD-MS]');
  process.exit(2);
}

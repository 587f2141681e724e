// The desktop's speaker recorded for a benchmark, through the tests' recorder
// (tests/host/speaker.mjs): 48 kHz mono float samples and the wall-clock time
// of the first one.
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { sleep } from './processes.mjs';

const RECORDER = fileURLToPath(new URL('../../tests/host/speaker.mjs', import.meta.url));
const RATE = 48000;

// Starts recording into FOLDER/speaker.raw once the recorder has its first
// samples. Each reading stops the recording first: `firstOver(after,
// threshold)` is the wall-clock time of the first sample over the threshold
// from `after` on (NaN when none); `heardAt(clip)` is when the clip began to
// be heard (NaN when it was not found).
export async function recordSpeaker(folder) {
  const file = path.join(folder, 'speaker.raw');
  fs.rmSync(file, { force: true });
  const recorder = spawn('node', [RECORDER, 'record', file], { stdio: 'inherit' });
  const exited = new Promise((resolve) => recorder.on('exit', resolve));
  while (!fs.existsSync(file) || fs.statSync(file).size === 0) await sleep(20);
  const stop = async () => {
    recorder.kill('SIGTERM');
    await exited;
  };
  return {
    async firstOver(after, threshold) {
      await stop();
      const origin = JSON.parse(fs.readFileSync(`${file}.json`, 'utf8')).start; // wall-clock time of sample 0
      const all = fs.readFileSync(file);
      const samples = new Float32Array(all.buffer, all.byteOffset, Math.floor(all.length / 4));
      for (let i = Math.max(0, Math.floor(((after - origin) / 1000) * RATE)); i < samples.length; i++)
        if (Math.abs(samples[i]) > threshold) return origin + (i / RATE) * 1000;
      return NaN;
    },
    async heardAt(clip) {
      await stop();
      const { stdout } = await promisify(execFile)('node', [RECORDER, 'find', file, clip, '300']);
      // Found when the clip's first 300 ms sound as the clip's at the place
      // its rest matches best (under load the capture may lose a few samples).
      const found = JSON.parse(stdout);
      if (found.match > 0.5 && found.head > 0.8 && found.headLevel > 0.5) return found.heardAt;
      console.error(`the clip was not found on the speaker: ${stdout.trim()}`);
      return NaN;
    },
  };
}

// Small real recordings for tests: tones made with sox and encoded with lame.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

/** A fresh temporary folder; remove it with fs.rmSync(dir, { recursive: true }). */
export function makeTempDir(prefix = 'veltanor-web-') {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

/** Writes a mono 44.1 kHz WAV tone (or silence with frequency 0) and returns its path. */
export function makeToneWav(file, { seconds = 0.5, frequency = 440, volume = 0.5, rate = 44100 } = {}) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const synth = frequency > 0
    ? ['synth', String(seconds), 'sine', String(frequency), 'vol', String(volume)]
    : ['trim', '0', String(seconds)];
  execFileSync('sox', ['-n', '-r', String(rate), '-c', '1', '-b', '16', file, ...synth]);
  return file;
}

/** Writes an MP3 tone of the given length and returns its path. */
export function makeToneMp3(file, options = {}) {
  const wav = `${file}.tmp.wav`;
  makeToneWav(wav, options);
  execFileSync('lame', ['--quiet', '-m', 'm', '-b', '64', wav, file]);
  fs.rmSync(wav);
  return file;
}

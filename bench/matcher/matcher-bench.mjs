// Word matcher timings in Chromium, on the development server's site:
//  - compare: a 1.5 s capture at 48 kHz against a 1 s reference whose
//    features are already prepared (what a spoken answer costs);
//  - prepare: all 26 references of the lesson fetched, decoded and turned
//    into features on a fresh page (what Module 1 starts at load).
// Goals: compare under 20 ms, the 26 references under 1.5 s. The figures are
// printed for people to read; nothing is asserted.
//
// usage: node bench/matcher/matcher-bench.mjs [--quick]
// (VELTANOR_SERVE names the development server, as for the browser tests)
import fs from 'node:fs';
import path from 'node:path';
import { startSite, launchBrowser, openPage, makeTempDir, repoRoot, routePage, routeFile } from '../../tests/web/support/index.mjs';
import { execFileSync } from 'node:child_process';

const quick = process.argv.includes('--quick');
const COMPARE_RUNS = quick ? 10 : 200;
const PREPARE_PAGES = quick ? 1 : 7;

const lesson = JSON.parse(fs.readFileSync(path.join(repoRoot, 'www/development/data/lesson-001.json'), 'utf8'));
const references = lesson.words.map((word) => `audio/learner/word-only/${word.slug}.mp3`);

const BENCH_PAGE = `<!DOCTYPE html><html><head><meta charset="utf-8"><title>matcher bench</title>
<script src="js/word-matcher.js"></script></head><body></body></html>`;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// A voiced test signal (harmonics under a slow envelope), so that the trim
// keeps nearly all of it.
function voicedSignalSource() {
  return (seconds, rate) => {
    const out = new Float32Array(Math.round(seconds * rate));
    for (let i = 0; i < out.length; i += 1) {
      const t = i / rate;
      const envelope = 0.6 + 0.4 * Math.sin(2 * Math.PI * 1.3 * t);
      let v = 0;
      for (let h = 1; h <= 6; h += 1) v += Math.sin(2 * Math.PI * (210 + 30 * Math.sin(3 * t)) * h * t) / h;
      out[i] = 0.3 * envelope * v;
    }
    return out;
  };
}

async function main() {
  const scratch = makeTempDir('matcher-bench-');
  const site = await startSite();
  const browser = await launchBrowser();
  try {
    const benchUrl = new URL('development/matcher-bench.html', site.url).href;
    const referenceUrl = new URL('development/bench/one-second-reference.mp3', site.url).href;
    // The 1 s reference: a steady tone chord, encoded like the course's clips.
    const wav = path.join(scratch, 'reference.wav');
    execFileSync('sox', ['-n', '-r', '44100', '-c', '1', '-b', '16', wav, 'synth', '1', 'sine', '220', 'sine', '440', 'remix', '-', 'vol', '0.4']);
    const mp3 = path.join(scratch, 'reference.mp3');
    execFileSync('lame', ['--quiet', '-m', 'm', '-b', '64', wav, mp3]);

    // compare
    const { context, page } = await openPage(browser);
    await routePage(page, benchUrl, BENCH_PAGE);
    await routeFile(page, referenceUrl, { file: mp3 });
    await page.goto(benchUrl);
    const compare = await page.evaluate(async ({ runs, makeSignal }) => {
      const signal = new Function(`return (${makeSignal})`)();
      const capture = signal(1.5, 48000);
      const reference = 'bench/one-second-reference.mp3';
      const frames = (await VelWordMatcher.prepare(reference)).length;
      const log = console.log;
      console.log = () => {};
      const times = [];
      try {
        for (let i = 0; i < 5; i += 1) await VelWordMatcher.compare(capture, 48000, reference);
        for (let i = 0; i < runs; i += 1) {
          const start = performance.now();
          await VelWordMatcher.compare(capture, 48000, reference);
          times.push(performance.now() - start);
        }
      } finally {
        console.log = log;
      }
      return { times, referenceFrames: frames, captureFrames: VelWordMatcher.signal.features(capture, 48000).length };
    }, { runs: COMPARE_RUNS, makeSignal: voicedSignalSource().toString() });
    await context.close();

    // prepare of the 26 references, each time on a fresh page
    const prepareTimes = [];
    for (let i = 0; i < PREPARE_PAGES; i += 1) {
      const fresh = await openPage(browser);
      await routePage(fresh.page, benchUrl, BENCH_PAGE);
      await fresh.page.goto(benchUrl);
      prepareTimes.push(await fresh.page.evaluate(async (urls) => {
        const start = performance.now();
        await Promise.all(urls.map((url) => VelWordMatcher.prepare(url)));
        return performance.now() - start;
      }, references));
      await fresh.context.close();
    }

    const compareMedian = median(compare.times);
    const prepareMedian = median(prepareTimes);
    console.log(`compare, 1.5 s at 48 kHz (${compare.captureFrames} frames) against 1 s (${compare.referenceFrames} frames): `
      + `median ${compareMedian.toFixed(2)} ms, max ${Math.max(...compare.times).toFixed(2)} ms over ${compare.times.length} runs (goal < 20 ms)`);
    console.log(`prepare of all 26 references: median ${prepareMedian.toFixed(0)} ms over ${prepareTimes.length} fresh pages (goal < 1500 ms)`);
  } finally {
    await browser.close();
    await site.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

// The harness itself: the site server answers, console lines arrive, and the
// fake microphone delivers its WAV only to a context that was granted it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  startSite, startStaticServer, launchBrowser, openPage, makeTempDir, makeToneWav,
} from './support/index.mjs';

let dir;
let fixtures;
let browser;

before(async () => {
  dir = makeTempDir();
  makeToneWav(path.join(dir, 'tone.wav'), { seconds: 2, frequency: 440, volume: 0.6 });
  fs.writeFileSync(path.join(dir, 'index.html'), '<!doctype html><title>mic</title><script>console.log("page says hello")</script>');
  fixtures = await startStaticServer(dir);
  browser = await launchBrowser({ microphoneWav: path.join(dir, 'tone.wav') });
});

after(async () => {
  await browser?.close();
  await fixtures?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

test('the site server prints its URL and answers on loopback', async () => {
  const site = await startSite();
  try {
    assert.match(site.url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
    const response = await fetch(site.url);
    assert.equal(response.status, 200);
    assert.match(response.headers.get('content-type'), /^text\/html/);
  } finally {
    await site.close();
  }
});

test('console lines are collected and can be awaited', async () => {
  const { context, page, log } = await openPage(browser);
  try {
    await page.goto(fixtures.url);
    const line = await log.waitFor('page says hello', { timeout: 3000 });
    assert.equal(line.type, 'log');
    const from = log.mark();
    await page.evaluate(() => setTimeout(() => console.warn('later', 'second'), 50));
    assert.equal((await log.waitFor(/^later/, { from })).type, 'warning');
    await assert.rejects(log.waitFor('never printed', { timeout: 100 }));
  } finally {
    await context.close();
  }
});

test('a console line that must come is awaited longer than a quiet machine needs', async () => {
  const { context, page, log } = await openPage(browser);
  try {
    await page.goto(fixtures.url);
    const from = log.mark();
    await page.evaluate(() => setTimeout(() => console.log('at last'), 10500));
    assert.equal((await log.waitFor('at last', { from })).type, 'log');
  } finally {
    await context.close();
  }
});

async function captureLevel(page) {
  return page.evaluate(async () => {
    let stream;
    try {
      stream = await navigator.mediaDevices.getUserMedia({ audio: true });
    } catch (error) {
      return error.name;
    }
    const audio = new AudioContext();
    const analyser = audio.createAnalyser();
    audio.createMediaStreamSource(stream).connect(analyser);
    const samples = new Float32Array(analyser.fftSize);
    let peak = 0;
    for (let i = 0; i < 20; i += 1) {
      await new Promise((resolve) => setTimeout(resolve, 25));
      analyser.getFloatTimeDomainData(samples);
      for (const s of samples) peak = Math.max(peak, Math.abs(s));
    }
    stream.getTracks().forEach((track) => track.stop());
    await audio.close();
    return peak;
  });
}

test('the fake microphone plays the WAV to a granted context only', async () => {
  const granted = await openPage(browser, { microphone: true });
  const refused = await openPage(browser);
  try {
    await granted.page.goto(fixtures.url);
    await refused.page.goto(fixtures.url);
    const peak = await captureLevel(granted.page);
    assert.equal(typeof peak, 'number');
    assert.ok(peak > 0.1, `peak ${peak}`);
    assert.equal(await captureLevel(refused.page), 'NotAllowedError');
  } finally {
    await granted.context.close();
    await refused.context.close();
  }
});

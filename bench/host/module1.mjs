// Module 1 ready, as the host benchmarks wait for it: its board drawn and
// every recording it plays decoded (the audio engine's "READY" line), waiting
// at its Start button, nothing touched. The host is watched through a page
// script of its probe, Chromium through its console before it is detached.
import path from 'node:path';
import { mediaRoot } from '../../tests/web/support/paths.mjs';

export const MODULE1 = '/development/module1.html';
// The recording Start plays first.
export const OPENING = path.join(mediaRoot, 'development/audio/teacher/announcements/let-us-play-words-ready.mp3');
export const OPENING_MS = 2000;

const READY_LINE = 'READY; cached buffers=';
// Where Start's centre lies in the page, once the board and the engine are ready.
const START_WHEN_READY = `(() => {
  const start = document.getElementById('module1-start-button');
  if (!start || document.querySelectorAll('#letters > button').length !== 26) return null;
  const box = start.getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
})()`;

// For the host probe's --page-script: on Module 1 it posts
// "module1-ready X Y" (Start's centre in the page) once ready, and "tapped"
// when Start is pressed. It only listens; the page runs as it would alone.
export const HOST_WATCH = `if (location.pathname.endsWith(${JSON.stringify(MODULE1)})) {
  const post = (text) => window.webkit.messageHandlers.probe.postMessage(text);
  let engineReady = false;
  const log = console.log;
  console.log = (...args) => {
    if (String(args[0]).includes(${JSON.stringify(READY_LINE)})) engineReady = true;
    log(...args);
  };
  const watch = () => {
    const start = engineReady && ${START_WHEN_READY};
    if (!start) return setTimeout(watch, 50);
    document.getElementById('module1-start-button').addEventListener('pointerdown', () => post('tapped'), { capture: true });
    post('module1-ready ' + start.x + ' ' + start.y);
  };
  document.addEventListener('DOMContentLoaded', watch);
}`;

// Start's centre in a host probe's message "module1-ready X Y".
export function startFromMessage(message) {
  const [x, y] = message.split(' ').slice(-2).map(Number);
  return { x, y };
}

// Opens Module 1 in an attached Chromium page and resolves to Start's centre
// once it is ready.
export async function openModule1InChromium(page) {
  let engineReady = false;
  const listen = (message) => { if (message.text().includes(READY_LINE)) engineReady = true; };
  page.on('console', listen);
  await page.goto(new URL(MODULE1, page.url()).href);
  let start = null;
  while (!start) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    start = engineReady && await page.evaluate(START_WHEN_READY);
  }
  page.off('console', listen);
  return start;
}

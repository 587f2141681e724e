// Module 1's web process while the child stays, in the host on the virtual
// desktop's microphone (which says "ant." again and again, in real time):
// Start, ten answers, then SECONDS untouched, then SECONDS answering (a card
// every fifteenth of it; each answer finishes its card). The web process's private
// memory (USS) is sampled every 10 s; the figures are its growth over each
// span (goal: at most 5 MB over 5 minutes, idle and answering).
//
// usage: node capture-memory.mjs BIN-FOLDER [SECONDS]
// (it makes the microphone's recording and runs itself on a virtual desktop)
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { makeMicrophoneWav } from '../../tests/web/fixtures/module1/module1-page.mjs';
import { virtualDesktop } from '../../tests/web/support/host-probe.mjs';
import { webProcessUssKilobytes } from '../../tests/web/support/process-tree.mjs';
import { probeOutput, sleep } from './processes.mjs';

const inside = process.argv[2] === '--inside';
const [bin, secondsArgument] = process.argv.slice(inside ? 3 : 2);
const SECONDS = Number(secondsArgument || 300);
if (!inside) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'capture-memory-'));
  const microphone = await makeMicrophoneWav(folder, { speaker: 'child', text: 'ant.', repeats: 1, gapSeconds: 0.7 });
  const run = spawnSync(virtualDesktop, ['--microphone', microphone, '--', process.execPath,
    fileURLToPath(import.meta.url), '--inside', bin, String(SECONDS)], { stdio: 'inherit' });
  fs.rmSync(folder, { recursive: true, force: true });
  process.exit(run.status ?? 1);
}
const MODULE1 = 'veltanor://veltanor.localhost/development/module1.html';
const SETTLE_MS = 20000;

const answering = `
  const until = async (check, ms) => {
    const end = Date.now() + ms;
    while (!check() && Date.now() < end) await new Promise((resolve) => setTimeout(resolve, 50));
    return check();
  };
  const cards = () => Array.from(document.querySelectorAll('#letters > button:not(.module1-complete)'));
  async function answer(turn) {
    const open = cards();
    const card = open[turn % open.length];
    card.click();
    const heard = await until(() => card.classList.contains('practice-listening'), 20000);
    await until(() => !card.classList.contains('practice-listening') &&
      !document.querySelector('.module1-operation-active, .module1-demo-active'), 30000);
    return heard;
  }`;

const start = `${answering}
  await until(() => document.querySelectorAll('#letters > button').length === 26, 30000);
  await new Promise((resolve) => setTimeout(resolve, 2000));
  document.getElementById('module1-start-button').click();
  await new Promise((resolve) => setTimeout(resolve, 3000));
  let answers = 0;
  for (let turn = 0; answers < 10 && turn < 40; turn++) if (await answer(turn)) answers++;
  return { answers };`;

const idle = `await new Promise((resolve) => setTimeout(resolve, ${SECONDS * 1000})); return {};`;

const keepAnswering = `${answering}
  // A card every ${SECONDS / 15} s, each answer finishing it: the last card
  // is left, since finishing it would end the board.
  const end = Date.now() + ${SECONDS * 1000};
  let answers = 0;
  for (let turn = 0; Date.now() < end; turn++) {
    const next = Date.now() + ${SECONDS * 1000 / 15};
    if (cards().length > 1 && await answer(turn)) answers++;
    await new Promise((resolve) => setTimeout(resolve, Math.max(0, Math.min(next, end) - Date.now())));
  }
  return { answers, finished: 26 - cards().length };`;

function webProcessUss(root) {
  const kilobytes = webProcessUssKilobytes(root);
  return kilobytes === null ? NaN : kilobytes / 1024;
}

const child = spawn(`${bin}/veltanor-host-probe`, ['--within', String(2 * SECONDS + 300),
  '--expect', '/development/index.html', '--js', 'return {};',
  '--load', MODULE1, '--expect', '/development/module1.html', '--js', start,
  '--expect', '/development/module1.html', '--js', idle,
  '--expect', '/development/module1.html', '--js', keepAnswering,
  '--expect', '/development/module1.html', '--js', `await new Promise((resolve) => setTimeout(resolve, ${SETTLE_MS + 5000})); return {};`],
{ stdio: ['ignore', 'pipe', 'inherit'] });
const probe = probeOutput(child);
let sampling = true;
const samples = [];
const sampler = (async () => {
  while (sampling) {
    samples.push(webProcessUss(child.pid));
    await sleep(10000);
  }
})();
await probe.result();
const { answers: first } = await probe.result();
const afterTen = webProcessUss(child.pid);
const from = samples.length;
await probe.result();
const afterIdle = webProcessUss(child.pid);
const idleSamples = samples.slice(from);
const { answers, finished } = await probe.result();
// The web process stands some 45 MB higher for a moment as an answer ends
// (its comparison, the card's reward): the figure is the level after it.
await sleep(SETTLE_MS);
const afterAnswering = webProcessUss(child.pid);
sampling = false;
await sampler;
const mb = (value) => `${value.toFixed(1)} MB`;
console.log(`Module 1's web process, USS: after ${first} answers ${mb(afterTen)}; ` +
  `${SECONDS} s untouched ${mb(afterIdle)} (grew ${mb(afterIdle - afterTen)}, most ${mb(Math.max(...idleSamples))}); ` +
  `${SECONDS} s answering (${answers} answers, ${finished} cards finished) ${mb(afterAnswering)} (grew ${mb(afterAnswering - afterIdle)})`);
console.log(`samples every 10 s: ${samples.filter(Number.isFinite).map((value) => value.toFixed(0)).join(' ')}`);
await probe.result();
await new Promise((resolve) => { if (child.exitCode !== null) resolve(); else child.on('exit', resolve); });

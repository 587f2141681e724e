// In the real desktop web view (WebKitGTK under a virtual desktop): a media
// element cannot play straight from the program's URL scheme, so the rewards'
// fallback bell plays a blob URL of the fetched bytes, to its end. Also the
// engine's packaged-runtime test sees the host's marker.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { repoRoot } from './support/index.mjs';

const probe = process.env.VELTANOR_HOST_PROBE || path.join(repoRoot, 'build/bin/veltanor-host-probe');
const virtualDesktop = path.join(repoRoot, 'tests/host/virtual-desktop');
const missing = [probe, virtualDesktop].filter((file) => !fs.existsSync(file));

// Runs on the landing page (light to load), which has audio.js; rewards.js
// is added as the module pages load it.
const BELL_CHECK = `
await new Promise((resolve, reject) => {
  const script = document.createElement('script');
  script.src = 'js/rewards.js';
  script.onload = resolve;
  script.onerror = () => reject(new Error('rewards.js did not load'));
  document.head.appendChild(script);
});
const played = [];
const originalPlay = HTMLMediaElement.prototype.play;
HTMLMediaElement.prototype.play = function (...args) {
  const record = { blob: String(this.src).startsWith('blob:'), ended: false };
  played.push(record);
  this.addEventListener('ended', () => { record.ended = true; });
  return originalPlay.apply(this, args);
};
const packaged = AudioManager.isPackagedRuntime();
const engine = window.AudioManager;
delete window.AudioManager;
await rewardShake({ duration: 100 });
window.AudioManager = engine;
await new Promise((resolve) => setTimeout(resolve, 50));
return { packaged, played };`;

test('the fallback bell plays in the desktop web view', { skip: missing.length ? `not built: ${missing.join(', ')}` : false }, async () => {
  const output = await new Promise((resolve, reject) => {
    execFile(virtualDesktop, ['--', probe, '--expect', '/development/index.html', '--js', BELL_CHECK], { timeout: 180000 }, (error, stdout, stderr) => (error ? reject(new Error(`${error.message}\n${stderr}`)) : resolve(stdout)));
  });
  const results = output.split('\n').filter((line) => line.startsWith('probe-result: ')).map((line) => JSON.parse(line.slice(14)));
  assert.equal(results.length, 1, output);
  const { packaged, played } = results[0];
  assert.equal(packaged, true, 'isPackagedRuntime sees the host marker');
  assert.deepEqual(played, [{ blob: true, ended: true }]);
});

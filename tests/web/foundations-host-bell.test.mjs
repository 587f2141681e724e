// In the real desktop web view (WebKitGTK under a virtual desktop): a media
// element cannot play straight from the program's URL scheme, so the rewards'
// fallback bell plays a blob URL of the fetched bytes, to its end. Also the
// engine's packaged-runtime test sees the host's marker.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { hostProbe, runHostProbe, virtualDesktop } from './support/host-probe.mjs';

const missing = [hostProbe, virtualDesktop].filter((file) => !fs.existsSync(file));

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
  const { results, output } = await runHostProbe(['--expect', '/development/index.html', '--js', BELL_CHECK], { timeout: 180000 });
  assert.equal(results.length, 1, output);
  const { packaged, played } = results[0];
  assert.equal(packaged, true, 'isPackagedRuntime sees the host marker');
  assert.deepEqual(played, [{ blob: true, ended: true }]);
});

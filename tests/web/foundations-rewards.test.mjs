// The rewards (js/rewards.js, css/rewards.css) and the look of the progress
// strips, with the real bells from the development server.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useSiteAndBrowser, openPage, routePage, promiseProbe } from './support/index.mjs';

const session = useSiteAndBrowser();

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function strip(id, track, light) {
  const lights = Array.from({ length: 26 }, (_, i) => `<span class="${light}" data-step="${i + 1}"></span>`).join('');
  return `<div id="${id}" role="img" aria-label="0 of 26 completed"><div class="${track}">${lights}</div></div>`;
}

const FIXTURE_HTML = `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>rewards</title>
<link rel="stylesheet" href="css/common.css"><link rel="stylesheet" href="css/rewards.css">
<script src="js/audio.js" defer></script><script src="js/rewards.js" defer></script>
<style>#word-builder { position: absolute; inset: 0; } #typing-monitor { transform: scale(0.5); height: 10px; }</style>
</head><body class="canvas-layout module2-section1">
<div id="app-canvas-frame" class="app-canvas-frame"><div id="app-canvas" class="app-canvas">
<div id="board">board</div><div id="typing-monitor">monitor</div>
${strip('module1-progress', 'module1-progress-track', 'module1-progress-led')}
<div id="word-builder">${strip('module2-reading-progress', 'module2-progress-track', 'module2-progress-led')}</div>
${strip('module3-progress', 'module3-progress-track', 'module3-progress-led')}
</div></div></body></html>`;

async function openRewards({ initScripts = [], clock = false } = {}) {
  const { context, page, log } = await openPage(session.browser);
  await page.addInitScript(promiseProbe);
  for (const script of initScripts) await page.addInitScript(script);
  if (clock) await page.clock.install();
  const fixture = new URL('development/foundations-rewards.html', session.site.url).href;
  await routePage(page, fixture, FIXTURE_HTML);
  await page.goto(fixture);
  await page.waitForFunction(() => window.VelRewards);
  // From here on the page's time moves only when the test moves it.
  if (clock) await page.clock.pauseAt(Date.now() + 60000);
  return { context, page, log };
}

// Records media-element playback: { src, endedAt } per play().
function mediaProbe() {
  window.__media = [];
  const originalPlay = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function (...args) {
    const record = { src: this.currentSrc || this.src, endedAt: null };
    window.__media.push(record);
    this.addEventListener('ended', () => { record.endedAt = performance.now(); });
    return originalPlay.apply(this, args);
  };
}

test('the published interface', async () => {
  const { context, page } = await openRewards();
  try {
    const shape = await page.evaluate(() => ({
      members: Object.keys(VelRewards),
      sources: VelRewards.preloadSources,
      globals: window.rewardShake === VelRewards.rewardShake && window.rewardRainbow === VelRewards.rewardRainbow,
    }));
    assert.deepEqual(shape, {
      members: ['rewardShake', 'rewardRainbow', 'preloadSources'],
      sources: ['audio/sounds/score-bell.mp3', 'audio/sounds/mastery-bell.mp3'],
      globals: true,
    });
  } finally {
    await context.close();
  }
});

test('durations: 0, no number or none mean 3000 ms; the text 1500 means 1500 ms', async () => {
  const { context, page } = await openRewards({ clock: true });
  try {
    for (const [duration, expected] of [[0, 3000], ['soon', 3000], [undefined, 3000], ['1500', 1500]]) {
      for (const kind of ['shake', 'rainbow']) {
        const property = await page.evaluate(([d, k]) => {
          const options = { sound: null };
          if (d !== undefined) options.duration = d;
          if (k === 'shake') {
            window.running = track(rewardShake(options));
            return document.getElementById('board').style.getPropertyValue('--vel-reward-duration');
          }
          window.running = track(rewardRainbow(options));
          return document.querySelector('.vel-reward-rainbow').style.getPropertyValue('--vel-reward-duration');
        }, [duration, kind]);
        assert.equal(property, `${expected}ms`, `${kind} with ${duration}`);
        await page.clock.runFor(expected - 1);
        assert.equal((await page.evaluate(() => window.running)).state, 'pending', `${kind} ${duration} still running`);
        await page.clock.runFor(1);
        assert.equal(await page.evaluate(() => window.running.state), 'resolved');
        const left = await page.evaluate(() => ({
          shaking: document.getElementById('board').classList.contains('vel-reward-shake'),
          property: document.getElementById('board').style.getPropertyValue('--vel-reward-duration'),
          layers: document.querySelectorAll('.vel-reward-rainbow').length,
        }));
        assert.deepEqual(left, { shaking: false, property: '', layers: 0 });
      }
    }
  } finally {
    await context.close();
  }
});

test('each reward rings its bell and lasts until both time and bell are over', async () => {
  const { context, page, log } = await openRewards();
  try {
    for (const [kind, bell, seconds] of [['shake', 'score-bell', 1.6], ['rainbow', 'mastery-bell', 2.0]]) {
      const from = log.mark();
      const elapsed = await page.evaluate(async (k) => {
        const start = performance.now();
        await (k === 'shake' ? rewardShake({ duration: 200 }) : rewardRainbow({ duration: 200 }));
        return performance.now() - start;
      }, kind);
      await log.waitFor(`Playback started (wait): audio/sounds/${bell}.mp3.`, { from, timeout: 1000 });
      assert.ok(elapsed > seconds * 1000 * 0.5, `${kind} took ${elapsed} ms for a ${seconds} s bell`);
    }
    // An explicit sound replaces the default bell; null is silence.
    const from = log.mark();
    await page.evaluate(() => rewardShake({ duration: 100, sound: 'audio/sounds/mastery-bell.mp3' }));
    await log.waitFor('Playback started (wait): audio/sounds/mastery-bell.mp3.', { from, timeout: 1000 });
    const silentFrom = log.mark();
    await page.evaluate(() => Promise.all([rewardShake({ duration: 100, sound: null }), rewardRainbow({ duration: 100, sound: '' })]));
    assert.equal(log.find('Playback started', { from: silentFrom }).length, 0);
  } finally {
    await context.close();
  }
});

test('the shake target: an element, a selector, or the page default', async () => {
  const { context, page, log } = await openRewards();
  try {
    const targets = await page.evaluate(() => {
      const seen = [];
      const shaking = () => document.querySelector('.vel-reward-shake');
      const label = (el) => (el === document.body ? 'body' : el.id);
      rewardShake({ duration: 50, sound: null, target: document.getElementById('typing-monitor') });
      seen.push(label(shaking()));
      document.getElementById('typing-monitor').classList.remove('vel-reward-shake');
      rewardShake({ duration: 50, sound: null, target: '#word-builder' });
      seen.push(label(shaking()));
      document.getElementById('word-builder').classList.remove('vel-reward-shake');
      for (const remove of ['none', 'board', 'word-builder']) {
        if (remove !== 'none') document.getElementById(remove).remove();
        rewardShake({ duration: 50, sound: null, target: 42 });
        seen.push(label(shaking()));
        shaking().classList.remove('vel-reward-shake');
      }
      return seen;
    });
    assert.deepEqual(targets, ['typing-monitor', 'word-builder', 'board', 'word-builder', 'body']);

    // A selector that matches nothing: at once, silent, nothing changed.
    const from = log.mark();
    const quiet = await page.evaluate(async () => {
      const start = performance.now();
      await rewardShake({ target: '#no-such-element' });
      return { elapsed: performance.now() - start, shaking: document.querySelectorAll('.vel-reward-shake').length };
    });
    assert.ok(quiet.elapsed < 100, `took ${quiet.elapsed} ms`);
    await sleep(200);
    assert.equal(log.find('Playback started', { from }).length, 0);
    // A text that is no selector at all fails at once.
    await assert.rejects(page.evaluate(() => rewardShake({ target: '##', sound: null })));
  } finally {
    await context.close();
  }
});

test('the shake moves translate and rotate only, keeping the target\'s transform', async () => {
  const { context, page } = await openRewards();
  try {
    const look = await page.evaluate(async () => {
      const monitor = document.getElementById('typing-monitor');
      const done = rewardShake({ target: monitor, duration: 1000, sound: null });
      await new Promise((resolve) => setTimeout(resolve, 60));
      const style = getComputedStyle(monitor);
      const result = {
        name: style.animationName,
        duration: style.animationDuration,
        timing: style.animationTimingFunction,
        fill: style.animationFillMode,
        transform: style.transform,
        translate: style.translate,
        willChange: style.willChange,
      };
      await done;
      return result;
    });
    assert.equal(look.name, 'vel-reward-screen-shake');
    assert.equal(look.duration, '1s');
    assert.equal(look.timing, 'ease-out');
    assert.equal(look.fill, 'both');
    assert.equal(look.transform, 'matrix(0.5, 0, 0, 0.5, 0, 0)');
    assert.notEqual(look.translate, 'none');
    assert.match(look.willChange, /translate/);
  } finally {
    await context.close();
  }
});

test('overlapping rewards: a second shake restarts, rainbows stack', async () => {
  const { context, page } = await openRewards();
  try {
    const shake = await page.evaluate(async () => {
      const board = document.getElementById('board');
      const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
      const first = rewardShake({ duration: 600, sound: null });
      // Well into the first shake by its own clock: a busy machine starts it frames late.
      while (board.getAnimations()[0].currentTime < 250) await wait(10);
      const before = board.getAnimations()[0].currentTime;
      const second = track(rewardShake({ duration: 2000, sound: null }));
      const restarted = board.getAnimations()[0].currentTime;
      const property = board.style.getPropertyValue('--vel-reward-duration');
      await first;
      return { before, restarted, property, classAfterFirst: board.classList.contains('vel-reward-shake'), second: second.state };
    });
    assert.ok(shake.before > 200 && shake.restarted < 50, JSON.stringify(shake));
    assert.equal(shake.property, '2000ms');
    assert.equal(shake.classAfterFirst, false, 'whichever ends first removes the class');
    assert.equal(shake.second, 'pending');

    const layers = await page.evaluate(async () => {
      const count = () => document.querySelectorAll('.vel-reward-rainbow').length;
      const first = rewardRainbow({ duration: 300, sound: null });
      const second = rewardRainbow({ duration: 700, sound: null });
      const both = count();
      await first;
      const one = count();
      await second;
      return [both, one, count()];
    });
    assert.deepEqual(layers, [2, 1, 0]);
  } finally {
    await context.close();
  }
});

test('the rainbow layer covers the window above everything and lets taps through', async () => {
  const { context, page } = await openRewards();
  try {
    const look = await page.evaluate(async () => {
      const done = rewardRainbow({ duration: 400, sound: null });
      const layer = document.querySelector('.vel-reward-rainbow');
      const style = getComputedStyle(layer);
      const box = layer.getBoundingClientRect();
      const result = {
        parent: layer.parentElement === document.body,
        ariaHidden: layer.getAttribute('aria-hidden'),
        position: style.position,
        box: [box.left, box.top, box.width, box.height],
        zIndex: style.zIndex,
        pointerEvents: style.pointerEvents,
        blend: style.mixBlendMode,
        size: style.backgroundSize,
        name: style.animationName,
        timing: style.animationTimingFunction,
        tapReaches: document.elementFromPoint(20, 20) !== layer,
      };
      await done;
      return result;
    });
    assert.deepEqual(look, {
      parent: true, ariaHidden: 'true', position: 'fixed', box: [0, 0, 396, 704], zIndex: '100000',
      pointerEvents: 'none', blend: 'color', size: '300% 300%', name: 'vel-reward-rainbow-cycle', timing: 'linear', tapReaches: true,
    });
  } finally {
    await context.close();
  }
});

test('the media-element bell: when the engine rejects or is missing', async () => {
  const cases = [
    { name: 'engine rejects', init: 'window.addEventListener("DOMContentLoaded", () => { AudioManager.playAndWait = () => Promise.reject(new Error("no context")); });', warns: true },
    { name: 'no engine', init: 'window.addEventListener("DOMContentLoaded", () => { window.__engine = window.AudioManager; delete window.AudioManager; });', warns: false },
  ];
  for (const { name, init, warns } of cases) {
    const { context, page, log } = await openRewards({ initScripts: [mediaProbe, init] });
    try {
      const elapsed = await page.evaluate(async () => {
        const start = performance.now();
        await rewardShake({ duration: 100 });
        return performance.now() - start;
      });
      const media = await page.evaluate(() => window.__media);
      assert.equal(media.length, 1, name);
      assert.match(media[0].src, /^blob:/, 'played from a blob URL of the fetched bytes');
      assert.notEqual(media[0].endedAt, null, 'played to its end');
      assert.ok(elapsed > 1600 * 0.5, `${name}: resolved after the bell (${elapsed} ms)`);
      const warning = log.find('Reward sound could not be played by AudioManager:', { type: 'warning' });
      assert.equal(warning.length, warns ? 1 : 0, name);
    } finally {
      await context.close();
    }
  }
});

test('a bell that nothing can play: the reward still lasts its duration', async () => {
  const { context, page } = await openRewards({ initScripts: [mediaProbe] });
  try {
    const elapsed = await page.evaluate(async () => {
      const start = performance.now();
      await rewardRainbow({ duration: 400, sound: 'audio/sounds/no-such-bell.mp3' });
      return performance.now() - start;
    });
    assert.ok(elapsed >= 390 && elapsed < 2500, `took ${elapsed} ms`);
  } finally {
    await context.close();
  }
});

test('the strips: colour by position, unlit white, placement and direction', async () => {
  const { context, page } = await openRewards();
  try {
    const result = await page.evaluate(() => {
      const unit = document.getElementById('app-canvas').getBoundingClientRect().width / 100;
      const lights = (id) => [...document.querySelectorAll(`#${id} [data-step]`)];
      const colours = (id) => lights(id).map((el) => getComputedStyle(el).backgroundColor);
      const out = { unit, unlit: {}, lit: {}, boxes: {}, firstEnd: {} };
      for (const id of ['module1-progress', 'module2-reading-progress', 'module3-progress']) {
        out.unlit[id] = [...new Set(colours(id))];
        lights(id).forEach((el) => el.classList.add('is-active'));
        out.lit[id] = colours(id);
        const box = document.getElementById(id).getBoundingClientRect();
        out.boxes[id] = [box.left, box.top, box.width, box.height].map((v) => Math.round(v * 10) / 10);
        const first = lights(id)[0].getBoundingClientRect();
        const last = lights(id)[25].getBoundingClientRect();
        out.firstEnd[id] = first.top > last.top ? 'bottom' : first.left < last.left ? 'left' : 'other';
      }
      out.opacity = ['module1-progress-led', 'module3-progress-led'].map((c) => getComputedStyle(document.querySelector('.' + c)).opacity);
      out.pointer = getComputedStyle(document.getElementById('module1-progress')).pointerEvents;
      return out;
    });
    const blue = 'rgb(80, 200, 255)';
    const orange = 'rgb(255, 159, 47)';
    const red = 'rgb(255, 74, 61)';
    const expected = Array.from({ length: 26 }, (_, i) => (i < 5 ? blue : i < 15 ? orange : red));
    for (const id of Object.keys(result.lit)) {
      assert.deepEqual(result.unlit[id], ['rgba(255, 255, 255, 0.96)'], id);
      assert.deepEqual(result.lit[id], expected, id);
    }
    const u = result.unit;
    const near = (actual, wanted, label) => wanted.forEach((v, k) => assert.ok(Math.abs(actual[k] - v) < 0.3, `${label}: ${actual} against ${wanted}`));
    near(result.boxes['module1-progress'], [3 * u, 17 * u, 4.2 * u, 67 * u], 'module 1 strip');
    near(result.boxes['module3-progress'], [0.09 * 396, 0.542 * 704, 0.82 * 396, 3 * u], 'module 3 strip');
    assert.deepEqual(result.firstEnd, { 'module1-progress': 'bottom', 'module2-reading-progress': 'left', 'module3-progress': 'left' });
    assert.deepEqual(result.opacity, ['0.96', '1']);
    assert.equal(result.pointer, 'none');
  } finally {
    await context.close();
  }
});

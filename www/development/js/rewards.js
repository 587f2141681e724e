/*
 * The two rewards of the module pages: a shake of part of the page with the
 * score bell, and a rainbow wash over the whole window with the mastery bell.
 * Lesson code only calls rewardShake / rewardRainbow and awaits them; the look
 * lives in rewards.css. Each reward resolves once both its duration and its
 * bell are over. The milestone rule, which reward a module gives after which
 * item, is here too: it is one rule for Modules 1 to 3. Under Node the file
 * only exports that rule, for the tests.
 */
(function () {
  'use strict';

  /**
   * The milestone rule: after the count-th item of a section of total items,
   * a shake at 5, otherwise a rainbow at 15, otherwise at the last item a
   * shake and then a rainbow. rewards: { shake, rainbow }, each giving a promise.
   */
  async function milestoneRewards(count, total, rewards) {
    if (count === 5) {
      await rewards.shake();
    } else if (count === 15) {
      await rewards.rainbow();
    } else if (count === total) {
      await rewards.shake();
      await rewards.rainbow();
    }
  }

  if (typeof module === 'object' && module.exports) {
    module.exports = { milestoneRewards };
    return;
  }

  const DEFAULT_DURATION_MS = 3000;
  const SCORE_BELL = 'audio/sounds/score-bell.mp3';
  const MASTERY_BELL = 'audio/sounds/mastery-bell.mp3';
  const SHAKE_CLASS = 'vel-reward-shake';
  const RAINBOW_CLASS = 'vel-reward-rainbow';
  const DURATION_PROPERTY = '--vel-reward-duration';

  function rewardDuration(options) {
    const duration = Number(options.duration);
    return duration ? duration : DEFAULT_DURATION_MS;
  }

  // Absent means the reward's own bell; null or an empty text means silence.
  function rewardSound(options, defaultBell) {
    return options.sound === undefined ? defaultBell : options.sound;
  }

  function wait(ms) {
    return new Promise((resolve) => {
      window.setTimeout(resolve, ms);
    });
  }

  // The desktop web view cannot play a media element straight from the
  // program's URL scheme, but it plays a blob URL of the fetched bytes.
  function playWithMediaElement(path) {
    return fetch(path, { cache: 'no-store' }).then((response) => {
      if (!response.ok) throw new Error('HTTP ' + response.status + ' while loading ' + path);
      return response.blob();
    }).then((blob) => {
      return new Promise((resolve) => {
        const url = URL.createObjectURL(blob);
        const element = new Audio();
        function finish() {
          element.onended = null;
          element.onerror = null;
          URL.revokeObjectURL(url);
          resolve();
        }
        element.onended = finish;
        element.onerror = finish;
        element.src = url;
        const started = element.play();
        if (started && typeof started.catch === 'function') started.catch(finish);
      });
    }).catch(() => {
      // The reward still runs its full duration without a bell.
    });
  }

  function playBell(path) {
    if (!path) return Promise.resolve();
    const engine = window.AudioManager;
    if (!engine || typeof engine.playAndWait !== 'function') {
      return playWithMediaElement(path);
    }
    let playback;
    try {
      playback = Promise.resolve(engine.playAndWait(path));
    } catch (error) {
      playback = Promise.reject(error);
    }
    // A false result (superseded before its start) ends the bell at once.
    return playback.then(() => {}, (error) => {
      console.warn('Reward sound could not be played by AudioManager:', error);
      return playWithMediaElement(path);
    });
  }

  // Null when a selector text matches nothing: that reward does nothing.
  function resolveShakeTarget(target) {
    if (target && target.nodeType === 1) return target;
    if (typeof target === 'string') return document.querySelector(target);
    return document.getElementById('board') || document.getElementById('word-builder') || document.body;
  }

  function rewardShake(options) {
    const settings = options || {};
    let target;
    try {
      target = resolveShakeTarget(settings.target);
    } catch (error) {
      return Promise.reject(error);
    }
    if (!target) return Promise.resolve();
    const duration = rewardDuration(settings);
    // Restart a shake that is already running from its first frame.
    target.classList.remove(SHAKE_CLASS);
    void target.offsetWidth;
    target.style.setProperty(DURATION_PROPERTY, duration + 'ms');
    target.classList.add(SHAKE_CLASS);
    return Promise.all([wait(duration), playBell(rewardSound(settings, SCORE_BELL))]).then(() => {
      target.classList.remove(SHAKE_CLASS);
      target.style.removeProperty(DURATION_PROPERTY);
    });
  }

  function rewardRainbow(options) {
    const settings = options || {};
    const duration = rewardDuration(settings);
    const layer = document.createElement('div');
    layer.className = RAINBOW_CLASS;
    layer.setAttribute('aria-hidden', 'true');
    layer.style.setProperty(DURATION_PROPERTY, duration + 'ms');
    document.body.appendChild(layer);
    return Promise.all([wait(duration), playBell(rewardSound(settings, MASTERY_BELL))]).then(() => {
      layer.remove();
    });
  }

  // A reward that the page has taken away (the globals are the modules' way in) is skipped.
  function callReward(name, options) {
    const give = window[name];
    return typeof give === 'function' ? give(options) : Promise.resolve();
  }

  // A module's milestone function: the rule, its shake on shakeTarget (a selector).
  function milestone(count, total, shakeTarget) {
    return milestoneRewards(count, total, {
      shake: () => callReward('rewardShake', { target: shakeTarget }),
      rainbow: () => callReward('rewardRainbow')
    });
  }

  window.VelRewards = {
    rewardShake: rewardShake,
    rewardRainbow: rewardRainbow,
    preloadSources: [SCORE_BELL, MASTERY_BELL],
  };
  window.rewardShake = rewardShake;
  window.rewardRainbow = rewardRainbow;
  window.rewardMilestone = milestone;
})();

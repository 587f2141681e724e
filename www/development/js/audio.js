/*
 * AudioManager: every sound of a page goes through this one engine. It plays
 * one recording at a time over one shared Web Audio context, from a cache of
 * decoded buffers that lives as long as the page. Each playback request draws
 * a request number; a newer request or a stop supersedes all older ones, which
 * is how a tap cuts off a running spoken dialogue.
 */
(function () {
  'use strict';

  // A new token at every page load keeps recordings out of the HTTP cache.
  const DEV_CACHE_BUSTER = Date.now().toString(36);

  const AudioContextClass = window.AudioContext || window.webkitAudioContext || null;

  const hasHighResolutionClock = typeof performance !== 'undefined' && typeof performance.now === 'function';
  function clockMs() {
    return hasHighResolutionClock ? performance.now() : Date.now();
  }
  const diagnosticOrigin = clockMs();

  let context = null;
  let masterGain = null;
  let currentSource = null;
  let currentGain = null;
  let requestNumber = 0;
  let bufferCache = new Map();
  let loadsInFlight = new Map();
  let initializationPromise = null;
  let initialized = false;

  function linePrefix() {
    return '[AudioManager/WebAudio +' + Math.round(clockMs() - diagnosticOrigin) + ' ms] ';
  }

  function log(message) {
    console.log(linePrefix() + message);
  }

  function warn(message, error) {
    console.warn(linePrefix() + message, error === undefined || error === null ? '' : error);
  }

  // In Chromium the first audio context of a page holds the page's thread
  // while the browser brings up its sound output (half a second, seconds on
  // a busy machine). Asking for the list of devices brings the output up
  // without holding the thread, after which a context is made in
  // milliseconds; so work that is not a tap's makes the context only once
  // that answer has come (or OUTPUT_WARM_UP_LIMIT_MS have passed). The
  // desktop host's web view opens its output at once.
  const OUTPUT_WARM_UP_LIMIT_MS = 10000;
  let outputWarm = false;
  const outputWarmUp = (function warmUpOutput() {
    const devices = typeof navigator !== 'undefined' ? navigator.mediaDevices : null;
    if (isPackagedRuntime() || !AudioContextClass || !devices || typeof devices.enumerateDevices !== 'function') {
      outputWarm = true;
      return Promise.resolve();
    }
    return Promise.race([
      Promise.resolve().then(() => devices.enumerateDevices()).catch(() => {}),
      new Promise((resolve) => { setTimeout(resolve, OUTPUT_WARM_UP_LIMIT_MS); }),
    ]).then(() => {
      outputWarm = true;
    });
  })();

  // A tap may make the context at once: its user activation must reach the
  // platform, and a tap waits for its sound anyway.
  function contextMayBeMadeNow() {
    if (outputWarm || (context && context.state !== 'closed')) return true;
    const activation = typeof navigator !== 'undefined' ? navigator.userActivation : null;
    return !activation || activation.isActive;
  }

  function whenContextMayBeMade() {
    return contextMayBeMadeNow() ? Promise.resolve() : outputWarmUp;
  }

  function ensureContext() {
    if (!AudioContextClass) {
      throw new Error('Web Audio API is not supported in this environment.');
    }
    if (!context || context.state === 'closed') {
      context = new AudioContextClass({ latencyHint: 'interactive' });
      masterGain = context.createGain();
      masterGain.gain.value = 1;
      masterGain.connect(context.destination);
      log('AudioContext created; state=' + context.state + '.');
    }
    return context;
  }

  // The resume request is made before anything is awaited, so a call made
  // from a tap reaches the platform while the tap's user activation lasts.
  function resumeContext() {
    let audioContext;
    try {
      audioContext = ensureContext();
    } catch (error) {
      return Promise.reject(error);
    }
    if (audioContext.state === 'running') {
      return Promise.resolve(true);
    }
    let resumed;
    try {
      resumed = Promise.resolve(audioContext.resume());
    } catch (error) {
      return Promise.reject(error);
    }
    return resumed.then(() => {
      log('AudioContext resumed; state=' + audioContext.state + '.');
      return audioContext.state === 'running';
    });
  }

  function freshAudioUrl(source) {
    return source + (source.indexOf('?') === -1 ? '?' : '&') + 'vtdev=' + DEV_CACHE_BUSTER;
  }

  function fetchArrayBuffer(source) {
    return fetch(freshAudioUrl(source), { cache: 'no-store' }).then((response) => {
      if (response.status < 200 || response.status > 299) {
        throw new Error('HTTP ' + response.status + ' while loading ' + source);
      }
      return response.arrayBuffer();
    });
  }

  function decodeArrayBuffer(bytes) {
    return whenContextMayBeMade().then(() => decodeWithContext(bytes));
  }

  // Serves both the callback and the promise style of decodeAudioData; the
  // copy protects the fetched bytes from platforms that detach what they decode.
  function decodeWithContext(bytes) {
    return new Promise((resolve, reject) => {
      let settled = false;
      function succeed(buffer) {
        if (settled) return;
        settled = true;
        resolve(buffer);
      }
      function fail(error) {
        if (settled) return;
        settled = true;
        reject(error || new Error('Audio decoding failed.'));
      }
      try {
        const audioContext = ensureContext();
        const result = audioContext.decodeAudioData(bytes.slice(0), succeed, fail);
        if (result && typeof result.then === 'function') {
          result.then(succeed, fail);
        }
      } catch (error) {
        fail(error);
      }
    });
  }

  function prepare(source) {
    if (!source) {
      return Promise.reject(new Error('AudioManager.prepare requires an audio source.'));
    }
    if (bufferCache.has(source)) {
      return Promise.resolve(bufferCache.get(source));
    }
    if (loadsInFlight.has(source)) {
      return loadsInFlight.get(source);
    }
    log('Loading and decoding ' + source + '.');
    const load = fetchArrayBuffer(source).then(decodeArrayBuffer).then((buffer) => {
      // After a release the maps are new ones: the buffer lands in the new cache.
      bufferCache.set(source, buffer);
      if (loadsInFlight.get(source) === load) loadsInFlight.delete(source);
      log('Decoded ' + source + ' (' + buffer.duration.toFixed(2) + ' s).');
      return buffer;
    }, (error) => {
      if (loadsInFlight.get(source) === load) loadsInFlight.delete(source);
      warn('Could not prepare ' + source + '.', error);
      throw error;
    });
    loadsInFlight.set(source, load);
    return load;
  }

  function uniqueSources(sources) {
    const seen = new Set();
    const result = [];
    if (!sources) return result;
    for (let i = 0; i < sources.length; i += 1) {
      const source = sources[i];
      if (source && !seen.has(source)) {
        seen.add(source);
        result.push(source);
      }
    }
    return result;
  }

  // Preloads run a few at a time, in list order: started all at once, a
  // page's list of 190 recordings makes one long task of the page's thread
  // and leaves the first clips to be played queued behind the others. They
  // give way to playback: a playback request prepares its clip at once, and
  // while one waits for its recording no further preload starts, so the line
  // to be heard next is fetched and decoded ahead of the rest. The first
  // preloads of a list start in a task of their own, after the requests the
  // caller makes in the same task (the first line of a section, asked for
  // right after its list was handed over).
  const PRELOADS_IN_FLIGHT = 6;
  const preloadQueue = [];
  let preloadsRunning = 0;
  let playbackLoadsWaiting = 0;
  let preloadStartPending = false;

  function startQueuedPreloads() {
    while (playbackLoadsWaiting === 0 && preloadsRunning < PRELOADS_IN_FLIGHT && preloadQueue.length > 0) {
      const next = preloadQueue.shift();
      preloadsRunning += 1;
      // A broken recording only warns (inside prepare) and stays uncached.
      prepare(next.source).catch(() => {}).then(() => {
        preloadsRunning -= 1;
        next.done();
        startQueuedPreloads();
      });
    }
  }

  function preload(source) {
    return new Promise((resolve) => {
      preloadQueue.push({ source: source, done: resolve });
      if (preloadStartPending) return;
      preloadStartPending = true;
      setTimeout(() => {
        preloadStartPending = false;
        startQueuedPreloads();
      }, 0);
    });
  }

  // Holds further preloads back until a playback's recording has loaded.
  function loadForPlayback(source) {
    if (bufferCache.has(source)) return prepare(source);
    const load = prepare(source);
    playbackLoadsWaiting += 1;
    load.catch(() => {}).then(() => {
      playbackLoadsWaiting -= 1;
      startQueuedPreloads();
    });
    return load;
  }

  function initialize(sources) {
    // Inside a tap the resume is asked for at once, within the tap's call.
    const resumeAttempt = (contextMayBeMadeNow() ? resumeContext() : outputWarmUp.then(resumeContext)).catch((error) => {
      warn('AudioContext could not resume during initialization.', error);
    });
    const preparations = uniqueSources(sources).map(preload);
    const thisCall = Promise.all([resumeAttempt].concat(preparations));
    if (!initializationPromise) {
      log('Initialization started (Web Audio' + (isPackagedRuntime() ? ', packaged runtime' : ', browser') + ').');
      const first = thisCall.then(() => {
        // A release meanwhile has forgotten this initialisation.
        if (initializationPromise === first) {
          initialized = true;
          log('READY; cached buffers=' + bufferCache.size + '.');
        }
        return true;
      });
      initializationPromise = first;
      return first;
    }
    return Promise.all([initializationPromise, thisCall]).then(() => {
      return true;
    });
  }

  function ready() {
    return initializationPromise || Promise.resolve(initialized);
  }

  function disconnectQuietly(node) {
    if (!node) return;
    try {
      node.disconnect();
    } catch (ignored) {
      // Already disconnected.
    }
  }

  function stopCurrentSourceOnly() {
    if (!currentSource) return;
    const source = currentSource;
    const gain = currentGain;
    // Detached first: a stopped recording's waiting promise never settles.
    source.onended = null;
    try {
      source.stop(0);
    } catch (ignored) {
      // Already stopped.
    }
    disconnectQuietly(source);
    disconnectQuietly(gain);
    currentSource = null;
    currentGain = null;
  }

  function clampVolume(volume) {
    let level = Number(volume);
    if (!isFinite(level)) level = 1;
    return Math.min(1, Math.max(0, level));
  }

  const PLAYBACK_KINDS = {
    play: { name: 'play', waits: false, requiresRunning: true, warns: true, started: 'Playback started: ' },
    wait: { name: 'playAndWait', waits: true, requiresRunning: true, warns: true, started: 'Playback started (wait): ' },
    volume: { name: 'playAndWaitAtVolume', waits: true, requiresRunning: false, warns: false, started: null },
  };

  function startBufferPlayback(kind, source, buffer, level) {
    return new Promise((resolve) => {
      stopCurrentSourceOnly();
      const node = context.createBufferSource();
      node.buffer = buffer;
      let gain = null;
      if (level === null) {
        node.connect(masterGain);
      } else {
        gain = context.createGain();
        gain.gain.value = level;
        node.connect(gain);
        gain.connect(masterGain);
      }
      currentSource = node;
      currentGain = gain;
      node.onended = () => {
        if (currentSource === node) {
          currentSource = null;
          currentGain = null;
        }
        disconnectQuietly(node);
        disconnectQuietly(gain);
        resolve(true);
      };
      node.start(0);
      log(kind.started === null
        ? 'Playback started (volume ' + String(level) + '): ' + source + '.'
        : kind.started + source + '.');
      if (!kind.waits) resolve(true);
    });
  }

  function requestPlayback(kind, source, volume) {
    if (!source) {
      return Promise.reject(new Error('AudioManager.' + kind.name + ' requires an audio source.'));
    }
    const level = kind === PLAYBACK_KINDS.volume ? clampVolume(volume) : null;
    requestNumber += 1;
    const thisRequest = requestNumber;
    const playback = Promise.all([resumeContext(), loadForPlayback(source)]).then((results) => {
      if (requestNumber !== thisRequest) return false;
      if (kind.requiresRunning && context.state !== 'running') {
        throw new Error('AudioContext is ' + context.state + '; a user click or tap may be required.');
      }
      return startBufferPlayback(kind, source, results[1], level);
    });
    if (!kind.warns) return playback;
    return playback.catch((error) => {
      warn('Playback failed for ' + source + '.', error);
      throw error;
    });
  }

  function stop() {
    requestNumber += 1;
    stopCurrentSourceOnly();
  }

  function release() {
    stop();
    bufferCache = new Map();
    loadsInFlight = new Map();
    initializationPromise = null;
    initialized = false;
    if (context && context.state !== 'closed') {
      const closing = context;
      try {
        Promise.resolve(closing.close()).catch((error) => {
          warn('AudioContext could not close cleanly.', error);
        });
      } catch (error) {
        warn('AudioContext could not close cleanly.', error);
      }
    }
    context = null;
    masterGain = null;
    log('Released.');
  }

  function releaseSource(source) {
    if (!source) return;
    bufferCache.delete(source);
    loadsInFlight.delete(source);
    log('Released buffer: ' + source + '.');
  }

  function releaseSources(sources) {
    if (!sources) return;
    for (let i = 0; i < sources.length; i += 1) {
      releaseSource(sources[i]);
    }
  }

  // The desktop host's bridge script defines one of these markers.
  function isPackagedRuntime() {
    return Boolean(window.__VELTANOR_HOST__ || window.__VELTANOR_INTERNALS__ || window.__VELTANOR_IPC__);
  }

  window.AudioManager = {
    initialize: initialize,
    ready: ready,
    prepare: prepare,
    play: function (source) {
      return requestPlayback(PLAYBACK_KINDS.play, source);
    },
    playAndWait: function (source) {
      return requestPlayback(PLAYBACK_KINDS.wait, source);
    },
    playAndWaitAtVolume: function (source, volume) {
      return requestPlayback(PLAYBACK_KINDS.volume, source, volume);
    },
    stop: stop,
    release: release,
    releaseSource: releaseSource,
    releaseSources: releaseSources,
    unlock: resumeContext,
    isReady: function () {
      return initialized;
    },
    isPackagedRuntime: isPackagedRuntime,
    backend: 'web-audio',
    cachedCount: function () {
      return bufferCache.size;
    },
    contextState: function () {
      return context ? context.state : 'not-created';
    },
  };
})();

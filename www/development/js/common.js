/*
 * The classroom sheet: a 9:16 element (#app-canvas inside #app-canvas-frame)
 * on which every module page draws, sized in canvas units. The style sheet
 * fits it by itself; this script sizes it to the window's width on desktops
 * without touch (to its height in a window wider than 9:16, so the whole
 * sheet stays in view), and lets a two-finger pinch size it on touch screens
 * held in landscape. It reads and writes no browser storage.
 *
 * It also holds the small helpers that the module pages share, published as
 * VelCommon: the uniform shuffle and pick, the pause, the busy flag of a
 * page's spoken chains, the audio engine and its play-and-wait, the reward
 * bells for a preload list, and the paths of the per-word and per-letter
 * recordings and pictures. Under Node the file only exports these helpers,
 * for the tests of the module pages' plain logic.
 */
(function () {
  'use strict';

  // ---- shared helpers ----

  /** Uniform Fisher-Yates shuffle of a copy. */
  function shuffled(list, random) {
    const copy = list.slice();
    for (let i = copy.length - 1; i > 0; i -= 1) {
      const j = Math.floor(random() * (i + 1));
      const kept = copy[i];
      copy[i] = copy[j];
      copy[j] = kept;
    }
    return copy;
  }

  /** A uniformly chosen element. */
  function pick(list, random) {
    return list[Math.floor(random() * list.length)];
  }

  function delay(ms) {
    return new Promise((resolve) => { setTimeout(resolve, ms); });
  }

  /**
   * The busy flag of a page's spoken chains (`on` while one runs).
   * hold(chain, onError) runs the chain with the flag on and turns it off
   * when the chain ends, unless stayBusy() was called (the page is being
   * left); a failure of the chain goes to onError. run(chain, onError) does
   * the same, but drops a call made while the flag is on.
   */
  function busyFlag() {
    let kept = false;
    const flag = {
      on: false,
      stayBusy() {
        kept = true;
      },
      async hold(chain, onError) {
        flag.on = true;
        try {
          await chain();
        } catch (error) {
          onError(error);
        } finally {
          flag.on = kept;
        }
      },
      run(chain, onError) {
        return flag.on ? Promise.resolve() : flag.hold(chain, onError);
      }
    };
    return flag;
  }

  // The page's audio engine (js/audio.js); a page cannot go on without it.
  function audio() {
    if (!window.AudioManager) throw new Error('AudioManager is not available.');
    return window.AudioManager;
  }

  /** Plays one recording and waits for its end. */
  function play(source) {
    return audio().playAndWait(source);
  }

  // The reward bells (js/rewards.js), for a page's preload list; none without the rewards.
  function rewardBells() {
    return window.VelRewards && Array.isArray(window.VelRewards.preloadSources) ? window.VelRewards.preloadSources : [];
  }

  // Where the recordings and pictures of one word or one letter are.
  const paths = {
    teacherWord: (word) => 'audio/teacher/words_only/' + word + '.mp3',
    learnerWord: (word) => 'audio/learner/word-only/' + word + '.mp3',
    teacherLetter: (letter) => 'audio/teacher/characters/' + letter + '.mp3',
    learnerLetter: (letter) => 'audio/learner/characters/' + letter + '.mp3',
    objectImage: (word) => 'images/words-plain/' + word + '.webp',
    characterImage: (letter) => 'images/characters/' + letter + '.webp'
  };

  /**
   * The sheet's width in a desktop window of the given client size: the
   * window's width, unless the window is wider than the sheet's 9:16, where
   * the sheet fits the window's height (and the surround shows beside it).
   * Cut to hundredths, never rounded up, so the fitted sheet never makes the
   * window scroll.
   */
  function desktopSheetWidth(width, height) {
    const byWidth = Math.max(1, width);
    if (!(height > 0)) return byWidth;
    const byHeight = Math.floor(height * 9 / 16 * 100) / 100;
    return Math.max(1, Math.min(byWidth, byHeight));
  }

  // Runs `work` in a task of its own once the page's next frame is drawn, so
  // a page's loading work does not hold back the frame that shows it; at
  // most a second later for a page that draws no frames (hidden).
  const NEXT_FRAME_LIMIT_MS = 1000;

  function afterNextFrame(work) {
    let done = false;
    const runOnce = () => {
      if (done) return;
      done = true;
      work();
    };
    setTimeout(runOnce, NEXT_FRAME_LIMIT_MS);
    // The second frame's callbacks run once the first has been drawn.
    if (typeof requestAnimationFrame === 'function') {
      requestAnimationFrame(() => { requestAnimationFrame(() => { setTimeout(runOnce, 0); }); });
    }
  }

  /**
   * Keeps each picture unseen (`pendingClass`) until it is decoded, so no
   * frame decodes it as it paints it. Each shows as soon as its own decoding
   * ends: waiting on the ones before it would hold every later picture behind
   * one that arrives late, one turn of a busy page's thread after another. A
   * picture whose source changed meanwhile stays with its newer turn. A
   * picture that cannot be decoded shows as the engine shows a broken one.
   * A few are decoded at a time, the next asked for as one ends: the engine
   * sets up each picture's pixels on the page's thread (WebKitGTK: 2 MB of a
   * card picture cleared there), so a board's 26 asked for at once held the
   * thread for all of them in one stretch.
   */
  const DECODES_AT_ONCE = 4;

  function showOnceDecoded(pictures, pendingClass) {
    const list = Array.from(pictures);
    list.forEach((picture) => { picture.classList.add(pendingClass); });
    let next = 0;
    async function decodeInTurn() {
      while (next < list.length) {
        const picture = list[next];
        next += 1;
        const source = picture.src;
        try {
          await picture.decode();
        } catch (ignored) {
          // Shown as it is.
        }
        if (picture.src === source) picture.classList.remove(pendingClass);
      }
    }
    return Promise.all(Array.from({ length: Math.min(DECODES_AT_ONCE, list.length) }, decodeInTurn));
  }

  const shared = {
    shuffled, pick, delay, busyFlag, audio, play, rewardBells, paths, desktopSheetWidth, afterNextFrame, showOnceDecoded,
  };

  if (typeof module === 'object' && module.exports) {
    module.exports = shared;
    return;
  }
  window.VelCommon = shared;

  // ---- the classroom sheet ----

  const VEL_PINCH_MAX = 4.0;
  const TOUCH_LANDSCAPE_BASE_FACTOR = 0.75;
  const FULL_HEIGHT_FIT_FACTOR = 9 / 16;
  const CLICK_SWALLOW_MS = 350;
  const RESIZE_DEBOUNCE_MS = 80;
  const ROTATION_RESET_DELAY_MS = 150;
  const SET_SCALE_AFTER_LOAD_MS = 300;
  const SET_SCALE_AFTER_RESIZE_MS = 100;
  const MODULE1_SCALE_PROFILE = 'module1-css-900x1600';

  const PLATFORM = (function () {
    const userAgent = navigator.userAgent || '';
    const hasTouch = 'ontouchstart' in window;
    const mobile = /Android|iPhone|iPad|iPod/i.test(userAgent);
    const ubuntuTouch = /Ubuntu/i.test(userAgent) && hasTouch;
    return Object.freeze({ isDesktop: !mobile && !ubuntuTouch, hasTouch: hasTouch });
  })();

  let pinchScale = 1.0;
  let pinchStartScale = 1.0;
  let pinchStartDistance = 0;
  let pinchActive = false;
  let lastPinchEndedAt = 0;
  let resizeTimer = null;

  function sheetElement() {
    return document.getElementById('app-canvas');
  }

  function frameElement() {
    return document.getElementById('app-canvas-frame');
  }

  function setSheetWidth(sheet, widthPx) {
    const text = widthPx.toFixed(2) + 'px';
    if (sheet.style.getPropertyValue('--canvas-width') === text) return; // a new layout for nothing
    sheet.style.setProperty('--canvas-width', text);
    const frame = frameElement();
    if (frame) frame.style.width = text;
  }

  // Hands the width back to the style-sheet rule.
  function clearSheetWidth(sheet) {
    sheet.style.removeProperty('--canvas-width');
    const frame = frameElement();
    if (frame) frame.style.removeProperty('width');
  }

  function isVelDesktopCanvasResizeMode() {
    return PLATFORM.isDesktop && !PLATFORM.hasTouch;
  }

  function isVelLandscapePinchMode() {
    return PLATFORM.hasTouch && window.innerWidth > window.innerHeight;
  }

  function viewportSize() {
    const visual = window.visualViewport;
    if (visual) return { width: visual.width, height: visual.height };
    return { width: window.innerWidth, height: window.innerHeight };
  }

  function applyVelDesktopCanvasSize() {
    const sheet = sheetElement();
    if (!sheet) return;
    // The window's size is tried first: the sheet sized to it leaves no
    // scroll bar, so the layout that reading the client size below forces is
    // the one the next frame shows, not a layout of the old width redone.
    setSheetWidth(sheet, desktopSheetWidth(window.innerWidth, window.innerHeight));
    const root = document.documentElement;
    const width = root.clientWidth || window.innerWidth;
    const height = root.clientHeight || window.innerHeight;
    const sheetWidth = desktopSheetWidth(width, height);
    setSheetWidth(sheet, sheetWidth);
    // Says which of the window's sides decided the width.
    sheet.setAttribute('data-desktop-window-scale', sheetWidth < Math.max(1, width) ? 'height-driven' : 'width-driven');
  }

  function getVelLandscapeBaseWidth() {
    const viewport = viewportSize();
    return Math.min(viewport.width, TOUCH_LANDSCAPE_BASE_FACTOR * viewport.height);
  }

  function getVelLandscapePinchMin() {
    const base = getVelLandscapeBaseWidth();
    if (base === 0) return 1.0;
    const viewport = viewportSize();
    const fullHeightFit = Math.min(viewport.width, FULL_HEIGHT_FIT_FACTOR * viewport.height);
    return Math.min(1.0, fullHeightFit / base);
  }

  function applyVelPinchScale(sheet, scale, midpoint) {
    const base = getVelLandscapeBaseWidth();
    const clamped = Math.min(VEL_PINCH_MAX, Math.max(getVelLandscapePinchMin(), scale));
    let fractionX = 0.5;
    let fractionY = 0.5;
    if (midpoint) {
      const before = sheet.getBoundingClientRect();
      if (before.width > 0) fractionX = (midpoint.x - before.left) / before.width;
      if (before.height > 0) fractionY = (midpoint.y - before.top) / before.height;
    }
    pinchScale = clamped;
    setSheetWidth(sheet, base * clamped);
    sheet.setAttribute('data-pinch-scale', clamped.toFixed(3));
    if (midpoint) {
      // Keep the point of the sheet under the fingers under them.
      const after = sheet.getBoundingClientRect();
      const documentX = after.left + window.scrollX + fractionX * after.width;
      const documentY = after.top + window.scrollY + fractionY * after.height;
      window.scrollTo(documentX - midpoint.x, documentY - midpoint.y);
    }
  }

  function resetVelPinchSizing() {
    pinchScale = 1.0;
    pinchStartScale = 1.0;
    pinchActive = false;
    const sheet = sheetElement();
    if (!sheet) return;
    clearSheetWidth(sheet);
    sheet.setAttribute('data-pinch-scale', pinchScale.toFixed(3));
  }

  function touchDistance(touches) {
    const dx = touches[0].clientX - touches[1].clientX;
    const dy = touches[0].clientY - touches[1].clientY;
    return Math.sqrt(dx * dx + dy * dy);
  }

  function bindVelLandscapePinch(sheet) {
    if (sheet.getAttribute('data-pinch-bound') === '1') return;
    sheet.setAttribute('data-pinch-bound', '1');
    sheet.setAttribute('data-pinch-scale', pinchScale.toFixed(3));

    // One finger is left to the browser, so scrolling stays native.
    sheet.addEventListener('touchstart', (event) => {
      if (event.touches.length !== 2 || !isVelLandscapePinchMode()) return;
      pinchActive = true;
      pinchStartDistance = touchDistance(event.touches);
      pinchStartScale = pinchScale;
      event.preventDefault();
    }, { passive: false });

    sheet.addEventListener('touchmove', (event) => {
      if (!pinchActive || !isVelLandscapePinchMode() || event.touches.length !== 2) return;
      const distance = touchDistance(event.touches);
      if (pinchStartDistance === 0 || distance === 0) return;
      const midpoint = {
        x: (event.touches[0].clientX + event.touches[1].clientX) / 2,
        y: (event.touches[0].clientY + event.touches[1].clientY) / 2,
      };
      applyVelPinchScale(sheet, pinchStartScale * distance / pinchStartDistance, midpoint);
      event.preventDefault();
    }, { passive: false });

    sheet.addEventListener('touchend', (event) => {
      if (pinchActive && event.touches.length < 2) {
        pinchActive = false;
        lastPinchEndedAt = Date.now();
      }
    }, { passive: true });

    sheet.addEventListener('touchcancel', () => {
      if (pinchActive) {
        pinchActive = false;
        lastPinchEndedAt = Date.now();
      }
    }, { passive: true });

    // A pinch that ends over a card or button must not become a tap.
    sheet.addEventListener('click', (event) => {
      if (Date.now() - lastPinchEndedAt <= CLICK_SWALLOW_MS) {
        event.preventDefault();
        event.stopImmediatePropagation();
      }
    }, true);
  }

  function handleDebouncedResize() {
    const sheet = sheetElement();
    if (!sheet) return;
    if (isVelDesktopCanvasResizeMode()) {
      applyVelDesktopCanvasSize();
    } else if (!isVelLandscapePinchMode()) {
      clearSheetWidth(sheet);
    } else {
      // The user's multiplier stays relative to the new window size.
      applyVelPinchScale(sheet, pinchScale);
    }
  }

  function setScale() {
    const sheet = sheetElement();
    if (sheet && document.getElementById('board')) {
      sheet.setAttribute('data-scale-profile', MODULE1_SCALE_PROFILE);
    }
  }

  function scheduleSetScale(delayMs) {
    window.setTimeout(setScale, delayMs);
  }

  // The sheet's classroom picture (its style sheet's background) is drawn
  // only once it is decoded, and the sheet's colour shows until then: an
  // engine that decodes a background as it first paints it (WebKitGTK
  // without compositing) would hold the page's thread for the whole picture
  // in the page's first frame.
  function drawSheetPictureOnceDecoded() {
    const sheet = sheetElement();
    if (!sheet) return;
    const source = /^url\("?([^")]+)"?\)$/.exec(getComputedStyle(sheet).backgroundImage);
    if (!source) return;
    sheet.style.backgroundImage = 'none';
    const picture = new Image();
    picture.src = source[1];
    picture.decode().catch(() => {}).then(() => { sheet.style.removeProperty('background-image'); });
  }

  window.PLATFORM = PLATFORM;
  window.setScale = setScale;

  // Deferred, so the sheet is parsed and styled: decoding starts before the first frame.
  drawSheetPictureOnceDecoded();

  window.addEventListener('DOMContentLoaded', () => {
    const sheet = sheetElement();
    if (!sheet) return;
    bindVelLandscapePinch(sheet);
    if (isVelDesktopCanvasResizeMode()) applyVelDesktopCanvasSize();
  });

  window.addEventListener('load', () => {
    scheduleSetScale(SET_SCALE_AFTER_LOAD_MS);
  });

  window.addEventListener('resize', () => {
    window.clearTimeout(resizeTimer);
    resizeTimer = window.setTimeout(handleDebouncedResize, RESIZE_DEBOUNCE_MS);
    scheduleSetScale(SET_SCALE_AFTER_RESIZE_MS);
  });

  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', () => {
      scheduleSetScale(SET_SCALE_AFTER_RESIZE_MS);
    });
  }

  window.addEventListener('orientationchange', () => {
    window.setTimeout(resetVelPinchSizing, ROTATION_RESET_DELAY_MS);
  });
})();

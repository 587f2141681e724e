/* Landing page: the microphone gate, then the three-scene introduction that
   leads into the course where the child left it. A refused or missing
   microphone and missing sounds never stop the story: texts, pictures and
   pauses still follow one another. */
(function () {
  'use strict';

  const FILES = {
    iGoToSchoolAudio: 'audio/learner/entrance/i-go-to-school.mp3',
    learnerLetsGoAudio: 'audio/learner/entrance/lets-go.mp3',
    readyAudio: 'audio/teacher/entrance/are-you-ready.mp3',
    takeYourTimeAudio: 'audio/teacher/entrance/take-your-time.mp3',
    welcomeAudio: 'audio/teacher/entrance/sawasdee-welcome.mp3',
    learnerNoAudio: 'audio/learner/entrance/no-not-yet.mp3',
    learnerYesAudio: 'audio/learner/entrance/yes-ready.mp3',
    scene1: 'images/index/scene-01-outside.webp',
    scene2: 'images/index/scene-02-doorway.webp',
    scene3: 'images/index/scene-03-vel-tanor-wai.webp'
  };

  // "i go to school" is left out: it loads when it is first played.
  const PREPARED_AUDIO = [
    FILES.learnerLetsGoAudio,
    FILES.readyAudio,
    FILES.takeYourTimeAudio,
    FILES.welcomeAudio,
    FILES.learnerNoAudio,
    FILES.learnerYesAudio
  ];

  const TIMING = {
    crossFade: 1000,
    takeYourTimeHold: 1200,
    answerPause: 900,
    welcomeHold: 400,
    finalFade: 1000
  };

  // Added to a recording's length so its last syllable is never cut by the next step.
  const PLAYBACK_TAIL_MS = 120;

  const PERMISSION_KEY = 'veltanor.microphonePermission';
  const DEMO_MARKER_KEY = 'veltanor.course.demoEntranceInitialized';

  // The page's interface texts in each language: the microphone gate, and
  // the flag, which always offers the other language.
  const TEXTS = {
    en: {
      message: 'vel tanor responds to spoken answers. make sure to allow microphone access before you continue.',
      button: 'Allow microphone and continue',
      flag: { image: 'images/flags/th.svg', alt: 'Thai flag', label: 'เปลี่ยนเป็นภาษาไทย', other: 'th' }
    },
    th: {
      message: 'เวลทานอร์จะตอบสนองต่อคำตอบที่พูดออกมา โปรดอนุญาตให้ใช้ไมโครโฟนก่อนดำเนินการต่อ',
      button: 'อนุญาตให้ใช้ไมโครโฟนและดำเนินการต่อ',
      flag: { image: 'images/flags/en.svg', alt: 'British flag', label: 'Switch to English', other: 'en' }
    }
  };

  const HEADINGS = {
    start: 'i go to school',
    letsGo: "let's go!",
    question: 'are you ready?',
    no: 'no, not yet.',
    takeYourTime: 'take your time',
    yes: 'yes, ready!',
    welcome: 'sawasdee khâ! welcome!'
  };

  const state = {
    started: false,
    busy: false,
    activeLayer: null,
    hiddenLayer: null,
    preparation: null
  };

  const elements = {};

  function ignore() {}

  function wait(ms) {
    return new Promise((resolve) => { window.setTimeout(resolve, ms); });
  }

  // Only a missing or unusable language object means English; the course
  // script plays no part in it.
  function currentLanguage() {
    const language = window.VelInterfaceLanguage;
    try {
      return language && typeof language.get === 'function' && language.get() === 'th' ? 'th' : 'en';
    } catch (error) {
      return 'en';
    }
  }

  function languageOf(event) {
    return event && event.detail && event.detail.language === 'th' ? 'th' : 'en';
  }

  // ---- gate texts and flag ----

  function labelGate(language) {
    const texts = TEXTS[language];
    if (elements.gateMessage) elements.gateMessage.textContent = texts.message;
    if (elements.gateButton) elements.gateButton.setAttribute('aria-label', texts.button);
  }

  function labelFlag(language) {
    const flag = TEXTS[language].flag;
    if (elements.flagImage) {
      elements.flagImage.src = flag.image;
      elements.flagImage.alt = flag.alt;
    }
    if (elements.flag) elements.flag.setAttribute('aria-label', flag.label);
  }

  function switchLanguage() {
    const other = TEXTS[currentLanguage()].flag.other;
    const language = window.VelInterfaceLanguage;
    if (language && typeof language.set === 'function') {
      try {
        language.set(other);
      } catch (error) {
        // the reload still happens
      }
    }
    window.location.reload();
  }

  // ---- sound ----

  function unlockAudio() {
    try {
      return Promise.resolve(window.AudioManager.unlock());
    } catch (error) {
      return Promise.reject(error);
    }
  }

  // The page's own play-and-wait: start and decode together, then wait for
  // the recording's length from its start. A failure never holds the story.
  function playAndHold(path) {
    return (async () => {
      unlockAudio().catch(ignore);
      const started = Promise.all([window.AudioManager.prepare(path), window.AudioManager.play(path)]);
      const outcome = await started;
      const buffer = outcome[0];
      const seconds = buffer && Number(buffer.duration);
      if (Number.isFinite(seconds) && seconds > 0) {
        await wait(Math.ceil(seconds * 1000) + PLAYBACK_TAIL_MS);
      }
    })().catch((error) => {
      console.error('Answer sound could not be played:', path, error);
    });
  }

  function waitForPreparation() {
    return state.preparation || Promise.resolve();
  }

  // ---- scenes ----

  function showOnly(buttons) {
    [elements.startButton, elements.noButton, elements.yesButton].forEach((button) => {
      button.hidden = buttons.indexOf(button) < 0;
    });
  }

  function setHeading(text) {
    elements.message.textContent = text;
  }

  function setPicture(layer, path) {
    layer.style.backgroundImage = 'url("' + path + '")';
  }

  async function crossFadeTo(path) {
    const incoming = state.hiddenLayer;
    const outgoing = state.activeLayer;
    setPicture(incoming, path);
    incoming.style.transition = 'none';
    outgoing.style.transition = 'none';
    incoming.style.opacity = '0';
    incoming.style.zIndex = '2';
    outgoing.style.zIndex = '1';
    void incoming.offsetWidth; // apply the start state before the transition
    const fade = 'opacity ' + TIMING.crossFade + 'ms ease-in-out';
    incoming.style.transition = fade;
    outgoing.style.transition = fade;
    incoming.style.opacity = '1';
    outgoing.style.opacity = '0';
    await wait(TIMING.crossFade);
    state.activeLayer = incoming;
    state.hiddenLayer = outgoing;
    outgoing.style.transition = 'none';
    outgoing.style.opacity = '0';
    outgoing.style.zIndex = '1';
    incoming.style.zIndex = '2';
  }

  async function finalFade() {
    const layer = state.activeLayer;
    layer.style.transition = 'opacity ' + TIMING.finalFade + 'ms ease-in-out';
    layer.style.opacity = '0';
    await wait(TIMING.finalFade);
  }

  function preloadPicture(path) {
    const picture = new Image();
    picture.onerror = () => {
      console.error('Could not preload image:', path);
    };
    picture.src = path;
  }

  // The portrait is drawn once it is decoded. Drawn before, WebKit decodes
  // it on the page's thread in the frame that first paints it, whatever its
  // decoding attribute says (its zeroed pixels and libwebp: about 60 ms on
  // a quiet machine); decode() does it on a thread of the engine's own.
  const PORTRAIT_PENDING = 'portrait-pending';

  function showPortraitWhenDecoded() {
    const portrait = elements.portrait;
    if (!portrait) return;
    const decoded = typeof portrait.decode === 'function' ? Promise.resolve().then(() => portrait.decode()) : Promise.resolve();
    // A portrait that cannot be decoded shows as a broken picture shows.
    decoded.catch(ignore).then(() => {
      portrait.classList.remove(PORTRAIT_PENDING);
    });
  }

  // The gate is drawn first; the preparation starts in a task of its own
  // after that frame. Made in the page's load task, its audio context and
  // its requests held the first frame back (in the desktop host, opening
  // the sound output alone can take longer than a frame's budget). It waits
  // a second timer turn, so that timers that came due while the frame was
  // drawn run before that call, not after it. The limit covers a page that
  // draws no frames (hidden or in the background).
  const FIRST_FRAME_LIMIT_MS = 1000;

  function afterFirstFrame() {
    return new Promise((resolve) => {
      const limit = window.setTimeout(resolve, FIRST_FRAME_LIMIT_MS);
      if (typeof window.requestAnimationFrame !== 'function') return;
      window.requestAnimationFrame(() => {
        window.setTimeout(() => {
          window.setTimeout(() => {
            window.clearTimeout(limit);
            resolve();
          }, 0);
        }, 0);
      });
    });
  }

  function startPreparation() {
    let recordings;
    try {
      recordings = Promise.resolve(window.AudioManager.initialize(PREPARED_AUDIO));
    } catch (error) {
      recordings = Promise.resolve();
    }
    preloadPicture(FILES.scene2);
    preloadPicture(FILES.scene3);
    return recordings;
  }

  // ---- story ----

  // Busy is cleared once the question has started (or failed), so an answer
  // tapped while the teacher still asks cuts the question off.
  async function askQuestion() {
    setHeading(HEADINGS.question);
    showOnly([elements.noButton, elements.yesButton]);
    await waitForPreparation();
    try {
      await window.AudioManager.play(FILES.readyAudio);
    } catch (error) {
      console.error('Welcome sound could not be played:', FILES.readyAudio, error);
    }
    state.busy = false;
  }

  async function onStart() {
    if (state.started || state.busy) return;
    state.started = true;
    state.busy = true;
    showOnly([]);
    unlockAudio().catch(ignore);
    setHeading(HEADINGS.letsGo);
    await playAndHold(FILES.learnerLetsGoAudio);
    await waitForPreparation();
    await crossFadeTo(FILES.scene2);
    await askQuestion();
  }

  async function onNotYet() {
    if (state.busy) return;
    state.busy = true;
    showOnly([]);
    setHeading(HEADINGS.no);
    await playAndHold(FILES.learnerNoAudio);
    await wait(TIMING.answerPause);
    setHeading(HEADINGS.takeYourTime);
    await playAndHold(FILES.takeYourTimeAudio);
    await wait(TIMING.takeYourTimeHold);
    await askQuestion();
  }

  async function onReady() {
    if (state.busy) return;
    state.busy = true; // stays set: the page is left at the end
    showOnly([]);
    setHeading(HEADINGS.yes);
    await playAndHold(FILES.learnerYesAudio);
    await wait(TIMING.answerPause);
    await crossFadeTo(FILES.scene3);
    setHeading(HEADINGS.welcome);
    await playAndHold(FILES.welcomeAudio);
    await wait(TIMING.welcomeHold);
    await finalFade();
    window.location.href = continueAddress();
  }

  // A restart continues in the module the child has reached (Module 1 then
  // resumes from its own summary); without the course script, Module 1.
  function continueAddress() {
    const course = window.VelCourse;
    return course && typeof course.resumeAddress === 'function' ? course.resumeAddress() : 'module1.html';
  }

  // ---- microphone gate ----

  async function askForMicrophone() {
    const devices = navigator.mediaDevices;
    if (!devices || typeof devices.getUserMedia !== 'function') return 'unavailable';
    try {
      const stream = await devices.getUserMedia({ audio: true, video: false });
      stream.getTracks().forEach((track) => { track.stop(); });
      return 'granted';
    } catch (error) {
      console.warn('Microphone permission was not granted:', error);
      return 'denied';
    }
  }

  async function onGateTap() {
    const button = elements.gateButton;
    if (button.disabled) return;
    button.disabled = true;
    unlockAudio().catch((error) => {
      console.warn('Web Audio could not be unlocked yet:', error);
    });
    const decision = await askForMicrophone();
    try {
      window.sessionStorage.setItem(PERMISSION_KEY, decision);
    } catch (error) {
      // Module 1 then asks for the microphone itself
    }
    await waitForPreparation();
    elements.introduction.hidden = false;
    elements.gate.hidden = true;
    await playAndHold(FILES.iGoToSchoolAudio);
    elements.startButton.disabled = false;
    elements.startButton.focus();
  }

  // ---- page start ----

  function resetDemoOncePerSession() {
    const course = window.VelCourse;
    if (!course || typeof course.setDemoMode !== 'function') return;
    try {
      if (window.sessionStorage.getItem(DEMO_MARKER_KEY) === '1') return;
      course.setDemoMode(false);
      window.sessionStorage.setItem(DEMO_MARKER_KEY, '1');
    } catch (error) {
      // session storage refused: neither happens
    }
  }

  function findElements() {
    [
      ['flag', 'languageFlag'],
      ['flagImage', 'languageFlagImage'],
      ['gate', 'microphoneGate'],
      ['gateMessage', 'microphoneGateMessage'],
      ['gateButton', 'microphoneGateButton'],
      ['portrait', 'microphoneGatePortrait'],
      ['introduction', 'introduction'],
      ['sceneA', 'sceneA'],
      ['sceneB', 'sceneB'],
      ['message', 'message'],
      ['startButton', 'startButton'],
      ['noButton', 'noButton'],
      ['yesButton', 'yesButton']
    ].forEach((pair) => {
      elements[pair[0]] = document.getElementById(pair[1]);
    });
  }

  function storyElementsPresent() {
    return ['sceneA', 'sceneB', 'message', 'startButton', 'noButton', 'yesButton'].every((name) => {
      return !!elements[name];
    });
  }

  function start() {
    findElements();
    showPortraitWhenDecoded();
    resetDemoOncePerSession();
    if (window.VelCourse && typeof window.VelCourse.addMenu === 'function') window.VelCourse.addMenu(null);

    const language = currentLanguage();
    labelGate(language);
    labelFlag(language);
    window.addEventListener('veltanor-language-change', (event) => {
      labelGate(languageOf(event));
      labelFlag(languageOf(event));
    });
    if (elements.flag) elements.flag.addEventListener('click', switchLanguage);

    if (!storyElementsPresent()) {
      console.error('Introduction cannot start: page elements are missing.');
      return;
    }
    if (!window.AudioManager) {
      console.error('AudioManager is missing. Make sure js/audio.js is loaded.');
      return;
    }

    state.activeLayer = elements.sceneA;
    state.hiddenLayer = elements.sceneB;
    setPicture(elements.sceneA, FILES.scene1);
    elements.sceneA.style.opacity = '1';
    elements.sceneA.style.zIndex = '2';
    elements.sceneB.style.opacity = '0';
    elements.sceneB.style.zIndex = '1';
    setHeading(HEADINGS.start);
    showOnly([elements.startButton]);
    elements.startButton.disabled = true;

    // The story waits for this promise and ignores its value.
    state.preparation = afterFirstFrame().then(startPreparation).then(ignore, ignore);

    if (elements.gateButton) elements.gateButton.addEventListener('click', onGateTap);
    elements.startButton.addEventListener('click', onStart);
    elements.noButton.addEventListener('click', onNotYet);
    elements.yesButton.addEventListener('click', onReady);
  }

  // Deferred scripts run before DOMContentLoaded, so by then the language
  // object and the course menu, loaded after this script, exist.
  if (document.readyState === 'complete') {
    start();
  } else {
    document.addEventListener('DOMContentLoaded', start);
  }
})();

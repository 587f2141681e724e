/*
 * Module 1: listen and repeat with picture cards (section 1) and letter cards
 * (section 2), a short letter checkpoint, then "show me" with the picture
 * cards (section 3), ending with the hand-over to Module 2.
 *
 * Every spoken chain of sections 1 and 2 and of the checkpoint copies the
 * interaction number when it begins and stops after any awaited step once a
 * tap has started a newer interaction; section 3 takes one answer at a time
 * under its busy flag. The page's state is private: nothing is published.
 */
(function () {
  'use strict';

  // ---- storage keys ----
  var STORAGE_KEY = 'veltanor.module1.progress.v1';
  var SECTION_LIST_PREFIX = 'veltanor.module1.progress.v1.section.';
  var COMPLETED_FLAG_KEY = 'veltanor.module1.completed';
  var MODULE2_UNLOCKED_KEY = 'veltanor.module2.unlocked';
  var SECTION3_MISSES_KEY = 'veltanor.module1.section3.misses';
  var MICROPHONE_DECISION_KEY = 'veltanor.microphonePermission';

  var LESSON_URL = 'data/lesson-001.json';
  var LESSON_WORD_COUNT = 26;
  var ACCELERATED_WORD_LIMIT = 5;
  var CHECKPOINT_RIGHT_ANSWERS = 5;

  // ---- capture ----
  var CAPTURE_WARM_UP_MS = 250;
  var LISTEN_MS = 3200;
  var SILENCE_GRACE_MS = 350;
  var VOICE_THRESHOLD = 0.07;
  var CAPTURE_AFTER_VOICE_MS = 1500;
  var POLL_MS = 50;
  var ANALYSER_SIZE = 1024;
  var PROCESSOR_BLOCK = 2048;

  // ---- dialogue pauses ----
  var PRE_LEARNER_FLICKER_MS = 1000;
  var BEFORE_PRAISE_MS = 1000;
  var HINT_VOLUME = 0.32;
  var AFTER_LEARNER_MODEL_MS = 350;
  var AFTER_TURN_PROMPT_MS = 450;
  var AFTER_DEMO_WORD_MS = 500;
  var BEFORE_SECOND_ATTEMPT_MS = 1000;
  var BEFORE_SECTION_END_MS = 1000;
  var AFTER_SECTION_REWARD_MS = 350;
  var BEFORE_NEXT_STAGE_MS = 250;
  var CARD_EDGE_ON_MS = 300;
  var HAND_OVER_MS = 1200;

  // ---- clip catalogue ----
  var SECTION1_ANNOUNCEMENT = 'audio/teacher/announcements/let-us-play-words-ready.mp3';
  var SECTION2_ANNOUNCEMENT = 'audio/teacher/announcements/now-lets-play-letters.mp3';
  var SECTION3_ANNOUNCEMENT = 'audio/teacher/announcements/now-it-is-time-for-show-me.mp3';
  var LISTEN_REPEAT_ANNOUNCEMENT = 'audio/teacher/prompts/attention-children-now-listen-and-repeat.mp3';
  var SECTION_BELL = 'audio/sounds/score-bell.mp3';
  var LEARNER_TURN_PROMPTS = [
    'audio/learner/prompts/you-try-it-now.mp3',
    'audio/learner/prompts/your-turn.mp3',
    'audio/learner/prompts/now-you-do-it.mp3',
    'audio/learner/prompts/now-its-your-turn.mp3'
  ];
  var SIMPLE_PRAISE = [
    'audio/teacher/praises/simple-praise/good.mp3',
    'audio/teacher/praises/simple-praise/oh-very-good.mp3',
    'audio/teacher/praises/simple-praise/very-good.mp3',
    'audio/teacher/praises/simple-praise/well-done.mp3',
    'audio/teacher/praises/simple-praise/yes.mp3'
  ];
  var SECOND_FAILURE_PROMPTS = [
    'audio/teacher/prompts/i-can-not-hear-you.mp3',
    'audio/teacher/prompts/can-you-speak-louder.mp3'
  ];
  var CHECKPOINT_ANNOUNCEMENT = 'audio/teacher/announcements/now-lets-try-some-letters.mp3';
  var SHOW_ME = 'audio/teacher/prompts/show-me.mp3';
  var YES_THIS_IS = 'audio/teacher/response-particles/yes-this-is.mp3';
  var THIS_IS = 'audio/teacher/response-particles/this-is.mp3';
  var THIS_IS_NOT = 'audio/teacher/response-particles/this-is-not.mp3';
  var NO = 'audio/teacher/response-particles/no.mp3';
  var THE_VOWEL = 'audio/teacher/snippets/the-vowel.mp3';
  var THE_CONSONANT = 'audio/teacher/snippets/the-consonant.mp3';
  var CHECKPOINT_PRAISE = [
    'audio/teacher/praises/correct/that-is-correct.mp3',
    'audio/teacher/praises/correct/thats-right.mp3',
    'audio/teacher/praises/simple-praise/good.mp3',
    'audio/teacher/praises/simple-praise/oh-very-good.mp3',
    'audio/teacher/praises/simple-praise/very-good.mp3',
    'audio/teacher/praises/simple-praise/well-done.mp3'
  ];
  var CHECKPOINT_FINISH_PRAISE = 'audio/teacher/praises/strong-praise/hahaha-well-done.mp3';
  var THAT_IS_CORRECT = 'audio/teacher/praises/correct/that-is-correct.mp3';
  var NOW = 'audio/teacher/snippets/now.mp3';
  var SECTION3_SUCCESS = [
    'audio/teacher/praises/strong-praise/congratulations-you-have-made-it.mp3',
    'audio/teacher/praises/strong-praise/wow-you-made-it.mp3'
  ];
  var SECTION3_FIRST_RETRY = 'audio/teacher/critiques/i-am-sure-you-can-do-better.mp3';
  var SECTION3_LATER_RETRY = 'audio/teacher/critiques/sorry-but-you-need-to-try-harder.mp3';
  var SECTION3_REPEAT_PROMPTS = [
    'audio/teacher/repeat/ok-lets-do-it-again.mp3',
    'audio/teacher/repeat/ok-one-more-time.mp3',
    'audio/teacher/repeat/well-lets-repeat-this.mp3'
  ];
  var SECTION3_RETRY_SUCCESS = 'audio/teacher/announcements/ok-lets-continue.mp3';

  var TEACHER_WORDS_FOLDER = 'audio/teacher/words/';
  var LEARNER_SOUND_WORD_FOLDER = 'audio/learner/sound-word/';
  var LEARNER_WORD_ONLY_FOLDER = 'audio/learner/word-only/';
  var VOWELS_WITH_THE_VOWEL_CLIP = ['a', 'e', 'i', 'o'];

  // Steps of the section openings: a clip path or a pause in milliseconds.
  var OPENINGS = {
    1: [SECTION1_ANNOUNCEMENT, 350, SECTION_BELL, 350, LISTEN_REPEAT_ANNOUNCEMENT, 700],
    2: [SECTION2_ANNOUNCEMENT, 350, SECTION_BELL, 350, LISTEN_REPEAT_ANNOUNCEMENT, 700],
    3: [SECTION3_ANNOUNCEMENT, 350, SECTION_BELL, 350]
  };

  var course = window.VelCourse;
  var requested = course && typeof course.requestedModule === 'function' ? course.requestedModule() : null;
  if (requested !== null && requested !== undefined && requested !== 1) {
    course.go(requested);
    return;
  }

  var pageParameters = new URLSearchParams(window.location.search);

  // ---- page state ----
  var lessonWords = [];
  var currentSection = 1;
  var completed = new Set();
  var moduleReady = false;
  var moduleStarted = false;
  var interactionId = 0;
  var wordLimit = LESSON_WORD_COUNT;

  var microphoneStream = null;
  var microphoneRequest = null;

  var checkpointChoices = [];
  var checkpointTarget = null;
  var checkpointCorrect = 0;
  var checkpointAsked = new Set();

  var section3Target = null;
  var section3Busy = false;
  var section3Misses = 0;
  var section3MissesByWord = new Map();
  var section3Reinforcement = false;
  var section3ReinforcementPrompted = false;
  var section3RunMisses = 0;
  var section3RunMissesByWord = new Map();
  var section3RunTargets = [];
  var section3RunIndex = 0;

  var elements = {};

  // ---- small helpers ----

  function delay(ms) {
    return new Promise(function (resolve) { setTimeout(resolve, ms); });
  }

  function randomItem(list) {
    return list[Math.floor(Math.random() * list.length)];
  }

  function shuffleCopy(list) {
    var copy = list.slice();
    for (var i = copy.length - 1; i > 0; i -= 1) {
      var j = Math.floor(Math.random() * (i + 1));
      var held = copy[i];
      copy[i] = copy[j];
      copy[j] = held;
    }
    return copy;
  }

  function errorText(error) {
    return error && error.message ? error.message : String(error);
  }

  function status(text) {
    elements.status.textContent = text || '';
  }

  function showError(message) {
    elements.error.textContent = message;
    elements.error.hidden = false;
  }

  function play(source) {
    return window.AudioManager.playAndWait(source);
  }

  function speechPromptBlinks() {
    var config = window.VelSpeechPromptConfig;
    return Boolean(config && config.blinkDuringLearnerSpeech === true);
  }

  // Storage that refuses or holds unreadable values falls back to defaults,
  // silently: progress then lasts only as long as the page.
  function readLocal(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (ignored) {
      return null;
    }
  }

  function readJson(key) {
    var raw = readLocal(key);
    if (raw === null) return undefined;
    try {
      return JSON.parse(raw);
    } catch (ignored) {
      return undefined;
    }
  }

  function guardedStorage(steps) {
    try {
      steps(window.localStorage);
    } catch (ignored) {
      // Dropped: the page goes on as if the write had succeeded.
    }
  }

  function sectionListKey(section) {
    return SECTION_LIST_PREFIX + section;
  }

  function learnerSource(item) {
    return item.audio.teaching.replace(TEACHER_WORDS_FOLDER, LEARNER_SOUND_WORD_FOLDER);
  }

  function wordOnlySource(item) {
    return LEARNER_WORD_ONLY_FOLDER + item.slug + '.mp3';
  }

  function sectionImage(item) {
    return currentSection === 2 ? item.character_image : item.image;
  }

  // The words a section works on this visit: all 26, or fewer when the
  // address asks for a shortened run.
  function sectionWords() {
    return lessonWords.slice(0, wordLimit);
  }

  function chooseWordLimit() {
    var limit = LESSON_WORD_COUNT;
    if (pageParameters.get('test') === 'accelerated') limit = ACCELERATED_WORD_LIMIT;
    var depth = course && typeof course.effectiveDepth === 'function' ? course.effectiveDepth() : null;
    if (typeof depth === 'number' && depth >= 1) limit = Math.min(limit, Math.floor(depth));
    return limit;
  }

  function requestedSection() {
    var value = parseInt(pageParameters.get('devSection'), 10);
    return value === 1 || value === 2 || value === 3 ? value : null;
  }

  // ---- saved progress ----

  function readSectionCompletion(section) {
    var finished = new Set();
    var stored = readJson(sectionListKey(section));
    if (!Array.isArray(stored)) return finished;
    var slugs = new Set(lessonWords.map(function (item) { return item.slug; }));
    stored.forEach(function (slug) {
      if (typeof slug === 'string' && slugs.has(slug)) finished.add(slug);
    });
    return finished;
  }

  function loadProgress() {
    var summary;
    try {
      var raw = window.localStorage.getItem(STORAGE_KEY);
      if (raw === null) return false;
      summary = JSON.parse(raw);
      var number = Number(summary.section);
      var section = number === 1 || number === 2 || number === 3 ? number : 1;
      if (Array.isArray(summary.completed) && window.localStorage.getItem(sectionListKey(section)) === null) {
        guardedStorage(function (storage) {
          storage.setItem(sectionListKey(section), JSON.stringify(summary.completed));
        });
      }
      currentSection = section;
    } catch (ignored) {
      return false;
    }
    completed = readSectionCompletion(currentSection);
    return true;
  }

  function saveProgress() {
    var list = Array.from(completed);
    guardedStorage(function (storage) {
      storage.setItem(sectionListKey(currentSection), JSON.stringify(list));
      storage.setItem(STORAGE_KEY, JSON.stringify({ section: currentSection, completed: list }));
    });
  }

  function switchSection(section) {
    saveProgress();
    currentSection = section;
    completed = readSectionCompletion(section);
    saveProgress();
  }

  function markCompleted(slug) {
    if (completed.has(slug)) return false;
    completed.add(slug);
    saveProgress();
    return true;
  }

  function completedCount() {
    return sectionWords().filter(function (item) { return completed.has(item.slug); }).length;
  }

  function updateProgressCake() {
    var total = Math.min(wordLimit, LESSON_WORD_COUNT);
    var done = Math.max(0, Math.min(completedCount(), total));
    var lights = elements.progress.querySelectorAll('.module1-progress-led');
    lights.forEach(function (light, index) {
      light.classList.toggle('is-active', index < done);
    });
    elements.progress.setAttribute('aria-label', done + ' of ' + total + ' completed');
  }

  // ---- board ----

  function findCard(slug) {
    return elements.letters.querySelector('[data-slug="' + slug + '"]');
  }

  function addFinishedMark(button, item, section) {
    var picture = button.querySelector('img');
    if (picture) picture.classList.add('module1-hidden');
    var mark;
    if (section === 2) {
      mark = document.createElement('img');
      mark.src = item.image;
      mark.alt = item.word;
      mark.className = 'module1-object-reward';
    } else {
      mark = document.createElement('span');
      mark.className = 'module1-reward';
      mark.textContent = '\u2605';
    }
    button.appendChild(mark);
  }

  function restoreCompletedCard(button, item) {
    button.disabled = true;
    button.classList.add('module1-complete');
    addFinishedMark(button, item, currentSection);
  }

  function createPracticeButton(item, index) {
    var button = document.createElement('button');
    button.type = 'button';
    button.id = 'b' + String(index + 1).padStart(2, '0');
    button.dataset.slug = item.slug;
    button.setAttribute('aria-label', currentSection === 2 ? 'letter ' + item.letter : item.word);
    var picture = document.createElement('img');
    picture.src = sectionImage(item);
    picture.alt = currentSection === 2 ? item.letter : item.word;
    button.appendChild(picture);
    button.addEventListener('click', function () {
      // Keyboard activation reaches a card even while the board ignores pointers.
      if (button.disabled || !moduleStarted) return;
      if (currentSection === 3) handleSection3Choice(button, item);
      else practiceItem(button, item);
    });
    if (currentSection !== 3 && completed.has(item.slug)) restoreCompletedCard(button, item);
    return button;
  }

  function renderPractice(shuffled) {
    document.body.classList.remove('module1-checkpoint');
    var words = shuffled ? shuffleCopy(sectionWords()) : sectionWords();
    var cards = document.createDocumentFragment();
    words.forEach(function (item, index) {
      cards.appendChild(createPracticeButton(item, index));
    });
    elements.letters.replaceChildren(cards);
    updateProgressCake();
    status('section ' + currentSection);
  }

  // ---- loading ----

  function prepareRecordings() {
    var list = [
      SECTION1_ANNOUNCEMENT, SECTION2_ANNOUNCEMENT, CHECKPOINT_ANNOUNCEMENT, SECTION3_ANNOUNCEMENT,
      CHECKPOINT_FINISH_PRAISE, SECTION3_FIRST_RETRY, SECTION3_LATER_RETRY, SECTION3_RETRY_SUCCESS,
      LISTEN_REPEAT_ANNOUNCEMENT, SECTION_BELL, SHOW_ME, YES_THIS_IS, THIS_IS, THIS_IS_NOT, NO,
      THAT_IS_CORRECT, NOW, THE_CONSONANT, THE_VOWEL
    ].concat(LEARNER_TURN_PROMPTS);
    lessonWords.forEach(function (item) {
      list.push(item.audio.teaching, item.audio.character, item.audio.show_me, item.audio.this_is, learnerSource(item));
      window.VelWordMatcher.prepare(wordOnlySource(item)).catch(function (error) {
        console.warn('Could not prepare reference:', item.slug, error);
      });
    });
    list = list.concat(SIMPLE_PRAISE, CHECKPOINT_PRAISE, SECOND_FAILURE_PROMPTS);
    var rewards = window.VelRewards;
    if (rewards && Array.isArray(rewards.preloadSources)) list = list.concat(rewards.preloadSources);
    window.AudioManager.initialize(list).catch(function (error) {
      console.warn('Module 1 audio preload incomplete:', error);
    });
  }

  function chooseResumePoint() {
    var section = requestedSection();
    if (section !== null) {
      loadProgress();
      currentSection = section;
      completed = readSectionCompletion(section);
    } else if (!loadProgress()) {
      currentSection = 1;
      completed = new Set();
    }
  }

  async function start() {
    try {
      var response = await fetch(LESSON_URL, { cache: 'no-cache' });
      if (!response.ok) throw new Error('HTTP ' + response.status);
      var lesson = await response.json();
      if (!lesson || !Array.isArray(lesson.words) || lesson.words.length !== LESSON_WORD_COUNT) {
        throw new Error('Module 1 requires 26 records.');
      }
      lessonWords = lesson.words.slice();
      wordLimit = chooseWordLimit();
      chooseResumePoint();
      renderPractice(currentSection === 3);
      prepareRecordings();
      if (typeof window.setScale === 'function') window.setScale();
      moduleReady = true;
      status('');
    } catch (error) {
      var message = 'Module 1 could not be opened. ' + errorText(error);
      console.error(message);
      showError(message);
    }
  }

  // ---- microphone and capture ----

  function closeQuietly(context) {
    try {
      var closing = context.close();
      if (closing && typeof closing.catch === 'function') closing.catch(function () {});
    } catch (ignored) {
      // Already closed.
    }
  }

  function streamIsActive(stream) {
    return Boolean(stream) && stream.getTracks().some(function (track) { return track.readyState === 'live'; });
  }

  async function ensureMicrophone() {
    var decision = null;
    try {
      decision = window.sessionStorage.getItem(MICROPHONE_DECISION_KEY);
    } catch (ignored) {
      decision = null;
    }
    if (decision === 'denied' || decision === 'unavailable') {
      throw new Error('Microphone was disabled at startup.');
    }
    if (streamIsActive(microphoneStream)) return microphoneStream;
    var devices = navigator.mediaDevices;
    if (!devices || typeof devices.getUserMedia !== 'function') {
      throw new Error('Microphone access is not available.');
    }
    // One request at a time: a capture cancelled while the platform is still
    // asking must not leave a second stream behind.
    if (!microphoneRequest) {
      microphoneStream = null;
      microphoneRequest = devices.getUserMedia({
        audio: { echoCancellation: true, noiseSuppression: true, autoGainControl: true },
        video: false
      }).then(function (stream) {
        microphoneStream = stream;
        return stream;
      }).finally(function () {
        microphoneRequest = null;
      });
    }
    return microphoneRequest;
  }

  function releaseMicrophone() {
    if (!microphoneStream) return;
    microphoneStream.getTracks().forEach(function (track) { track.stop(); });
  }

  function rootMeanSquare(samples) {
    var sum = 0;
    for (var i = 0; i < samples.length; i += 1) sum += samples[i] * samples[i];
    return Math.sqrt(sum / samples.length);
  }

  function joinPieces(pieces) {
    var length = pieces.reduce(function (total, piece) { return total + piece.length; }, 0);
    var joined = new Float32Array(length);
    var offset = 0;
    pieces.forEach(function (piece) {
      joined.set(piece, offset);
      offset += piece.length;
    });
    return joined;
  }

  async function captureSpokenResponse(button, token) {
    var stream;
    try {
      stream = await ensureMicrophone();
    } catch (error) {
      console.warn('Voice practice unavailable:', error);
      return null;
    }
    if (token !== interactionId) return null;

    var ContextClass = window.AudioContext || window.webkitAudioContext;
    var context = new ContextClass();
    if (context.state !== 'running') {
      try {
        await context.resume();
      } catch (error) {
        console.warn('Voice practice: audio context startup failed:', error);
        closeQuietly(context);
        return null;
      }
      if (context.state !== 'running') {
        console.warn('Voice practice: audio context did not start.');
        closeQuietly(context);
        return null;
      }
    }
    if (token !== interactionId) {
      closeQuietly(context);
      return null;
    }

    var source;
    var analyser;
    var processor;
    var silentGain;
    try {
      source = context.createMediaStreamSource(stream);
      analyser = context.createAnalyser();
      analyser.fftSize = ANALYSER_SIZE;
      source.connect(analyser);
      processor = context.createScriptProcessor(PROCESSOR_BLOCK, 1, 1);
      source.connect(processor);
      silentGain = context.createGain();
      silentGain.gain.value = 0;
      processor.connect(silentGain);
      silentGain.connect(context.destination);
    } catch (error) {
      closeQuietly(context);
      throw error;
    }

    var pieces = [];
    var analyserWindow = new Float32Array(ANALYSER_SIZE);
    var onsetAt = null;
    processor.onaudioprocess = function (event) {
      if (onsetAt === null || token !== interactionId) return;
      pieces.push(new Float32Array(event.inputBuffer.getChannelData(0)));
    };

    button.classList.add('practice-listening');
    try {
      await delay(CAPTURE_WARM_UP_MS);
      var clockStart = performance.now();
      while (token === interactionId) {
        analyser.getFloatTimeDomainData(analyserWindow);
        var rms = rootMeanSquare(analyserWindow);
        var now = performance.now();
        var elapsed = now - clockStart;
        if (onsetAt === null && elapsed > SILENCE_GRACE_MS && rms >= VOICE_THRESHOLD) {
          onsetAt = now;
          pieces.push(Float32Array.from(analyserWindow));
        }
        if (onsetAt === null && elapsed >= LISTEN_MS) break;
        if (onsetAt !== null && now - onsetAt >= CAPTURE_AFTER_VOICE_MS) break;
        await delay(POLL_MS);
      }
    } finally {
      button.classList.remove('practice-listening');
      processor.onaudioprocess = null;
      [source, analyser, processor, silentGain].forEach(function (node) {
        try {
          node.disconnect();
        } catch (ignored) {
          // Not connected any more.
        }
      });
    }

    if (onsetAt === null || token !== interactionId) {
      closeQuietly(context);
      return null;
    }
    var samples = joinPieces(pieces);
    var sampleRate = context.sampleRate;
    closeQuietly(context);
    return { samples: samples, sampleRate: sampleRate };
  }

  async function responseMatches(item, response) {
    if (!response) return false;
    try {
      var result = await window.VelWordMatcher.compare(response.samples, response.sampleRate, wordOnlySource(item));
      // Plausible and uncertain alike count: every score below 1.55.
      return Boolean(result.plausible || result.uncertain);
    } catch (error) {
      console.warn('Word comparison failed:', error);
      return false;
    }
  }

  // ---- rewards ----

  function shakeBoard() {
    return typeof window.rewardShake === 'function' ? window.rewardShake({ target: '#board' }) : Promise.resolve();
  }

  function rainbow() {
    return typeof window.rewardRainbow === 'function' ? window.rewardRainbow() : Promise.resolve();
  }

  async function playProgressMilestone(count) {
    var total = Math.min(wordLimit, LESSON_WORD_COUNT);
    if (count === 5) {
      await shakeBoard();
    } else if (count === 15) {
      await rainbow();
    } else if (count === total) {
      await shakeBoard();
      await rainbow();
    }
  }

  // ---- listen and repeat ----

  function cancelCurrentInteraction() {
    interactionId += 1;
    window.AudioManager.stop();
    elements.letters.querySelectorAll('.practice-listening, .module1-operation-active, .module1-demo-active')
      .forEach(function (card) {
        card.classList.remove('practice-listening', 'module1-operation-active', 'module1-demo-active', 'module1-demo-pulse');
      });
  }

  function lock() {
    document.body.classList.add('module1-locked');
    document.body.classList.remove('module1-started');
  }

  async function kickStartModule() {
    if (!moduleReady || moduleStarted) return;
    interactionId += 1;
    moduleStarted = true;
    document.body.classList.remove('module1-locked');
    document.body.classList.add('module1-started');
    elements.error.hidden = true;
    try {
      await window.AudioManager.unlock();
      if (completedCount() >= wordLimit) {
        await completeCurrentLevel();
        return;
      }
      if (!(await playSectionOpening(currentSection))) return;
      if (currentSection === 3) {
        resetSection3State(false);
        await askFirstSection3Question();
      } else {
        await runOpeningDemo();
      }
    } catch (error) {
      moduleStarted = false;
      lock();
      showError('Module 1 could not start. ' + errorText(error));
    }
  }

  // Plays clips and pauses (numbers, in ms) in order; gives false as soon as
  // a newer interaction has begun.
  async function playSteps(steps, token) {
    for (var i = 0; i < steps.length; i += 1) {
      if (typeof steps[i] === 'number') await delay(steps[i]);
      else await play(steps[i]);
      if (token !== interactionId) return false;
    }
    return true;
  }

  function playSectionOpening(section) {
    return playSteps(OPENINGS[section], interactionId);
  }

  async function runOpeningDemo() {
    var token = interactionId;
    function current() { return token === interactionId; }
    var unfinished = sectionWords().filter(function (item) { return !completed.has(item.slug); });
    if (unfinished.length === 0) {
      await advanceSection();
      return;
    }
    var demonstration = shuffleCopy(unfinished).slice(0, Math.min(5, unfinished.length));
    for (var i = 0; i < demonstration.length; i += 1) {
      if (!current()) return;
      var item = demonstration[i];
      var card = findCard(item.slug);
      if (!card) continue;
      if (!(await demonstrateWord(card, item, current))) return;
    }
    if (!current()) return;
    await play(randomItem(LEARNER_TURN_PROMPTS));
    if (!current()) return;
    await delay(AFTER_TURN_PROMPT_MS);
    if (!current()) return;
    status('section ' + currentSection);
  }

  // One demonstration word; gives false when a newer interaction began.
  async function demonstrateWord(card, item, current) {
    function endPulse(event) {
      if (event.animationName === 'module1-demo-select-pulse') card.classList.remove('module1-demo-pulse');
    }
    card.addEventListener('animationend', endPulse);
    card.classList.add('module1-demo-active', 'module1-demo-pulse');
    try {
      await play(item.audio.teaching);
      if (!current()) return false;
      if (speechPromptBlinks()) card.classList.add('practice-listening');
      await delay(PRE_LEARNER_FLICKER_MS);
      if (!current()) return false;
      await play(learnerSource(item));
      if (!current()) return false;
      card.classList.remove('practice-listening');
      await delay(AFTER_DEMO_WORD_MS);
      return current();
    } finally {
      card.removeEventListener('animationend', endPulse);
      card.classList.remove('module1-demo-active', 'module1-demo-pulse', 'practice-listening');
    }
  }

  // The child's turn: a prompt, a pause, the capture and its comparison.
  // Gives whether the answer matched, or null once a newer interaction began.
  async function childsTurn(button, item, token) {
    await play(randomItem(LEARNER_TURN_PROMPTS));
    if (token !== interactionId) return null;
    await delay(AFTER_TURN_PROMPT_MS);
    if (token !== interactionId) return null;
    var answer = await captureSpokenResponse(button, token);
    if (token !== interactionId) return null;
    var matched = await responseMatches(item, answer);
    return token === interactionId ? matched : null;
  }

  async function practiceItem(button, item) {
    cancelCurrentInteraction();
    var token = interactionId;
    function current() { return token === interactionId; }
    try {
      var teacher = play(item.audio.teaching);
      button.classList.add('module1-operation-active');
      await teacher;
      if (!current()) return;
      if (speechPromptBlinks()) button.classList.add('practice-listening');
      await delay(PRE_LEARNER_FLICKER_MS);
      if (!current()) return;
      await play(learnerSource(item));
      if (!current()) return;
      button.classList.remove('practice-listening');
      await delay(AFTER_LEARNER_MODEL_MS);
      if (!current()) return;

      var matched = await childsTurn(button, item, token);
      if (matched === null) return;
      if (!matched) {
        if (speechPromptBlinks()) button.classList.add('practice-listening');
        await delay(BEFORE_SECOND_ATTEMPT_MS);
        if (!current()) return;
        await window.AudioManager.playAndWaitAtVolume(learnerSource(item), HINT_VOLUME);
        if (!current()) return;
        button.classList.remove('practice-listening');
        await delay(AFTER_LEARNER_MODEL_MS);
        if (!current()) return;
        matched = await childsTurn(button, item, token);
        if (matched === null) return;
        if (!matched) {
          await play(randomItem(SECOND_FAILURE_PROMPTS));
          return;
        }
      }

      var result = finishCard(button, item);
      await delay(BEFORE_PRAISE_MS);
      if (!current()) return;
      await play(randomItem(SIMPLE_PRAISE));
      if (!current()) return;
      if (result.milestone === 5 || result.milestone === 15) {
        await playProgressMilestone(result.milestone);
        if (!current()) return;
      }
      if (result.sectionComplete) {
        await delay(BEFORE_SECTION_END_MS);
        if (!current()) return;
        await completeCurrentLevel();
      }
    } catch (error) {
      button.classList.remove('practice-listening');
      console.warn('Module 1 practice stopped:', item.slug, error);
    } finally {
      if (current()) button.classList.remove('module1-operation-active');
    }
  }

  function finishCard(button, item) {
    if (!markCompleted(item.slug)) {
      return { changed: false, sectionComplete: completedCount() >= wordLimit };
    }
    var section = currentSection;
    button.disabled = true;
    button.classList.add('module1-flip');
    setTimeout(function () {
      addFinishedMark(button, item, section);
      button.classList.add('module1-complete');
    }, CARD_EDGE_ON_MS);
    var count = completedCount();
    updateProgressCake();
    // The last card of a section gets the section's own reward instead.
    var milestone = (count === 5 || count === 15) && count < wordLimit ? count : 0;
    return { changed: true, completed: count, milestone: milestone, sectionComplete: count >= wordLimit };
  }

  async function completeCurrentLevel() {
    cancelCurrentInteraction();
    if (currentSection === 1) await shakeBoard();
    else if (currentSection === 2) await rainbow();
    await delay(AFTER_SECTION_REWARD_MS);
    await advanceSection();
  }

  async function advanceSection() {
    cancelCurrentInteraction();
    var token = interactionId;
    if (currentSection === 1) {
      switchSection(2);
      renderPractice(false);
      await delay(BEFORE_NEXT_STAGE_MS);
      if (token !== interactionId) return;
      if (await playSectionOpening(2)) await runOpeningDemo();
    } else if (currentSection === 2) {
      await delay(BEFORE_NEXT_STAGE_MS);
      if (token !== interactionId) return;
      await startCheckpoint();
    } else {
      finishModule();
    }
  }

  // ---- letter checkpoint ----

  function checkpointLettersConflict(a, b) {
    var pair = [a, b].sort().join('/');
    return pair === 'c/k' || pair === 'a/e';
  }

  function checkpointArticle(letter) {
    return VOWELS_WITH_THE_VOWEL_CLIP.indexOf(letter) !== -1 ? THE_VOWEL : THE_CONSONANT;
  }

  function checkpointGoal() {
    return Math.min(CHECKPOINT_RIGHT_ANSWERS, wordLimit);
  }

  function chooseCheckpointThree() {
    var available = lessonWords.filter(function (item) { return !checkpointAsked.has(item.letter); });
    if (available.length < 3) {
      checkpointAsked.clear();
      available = lessonWords.slice();
    }
    var shuffled = shuffleCopy(available);
    var taken = [];
    for (var i = 0; i < shuffled.length && taken.length < 3; i += 1) {
      var candidate = shuffled[i];
      var fits = taken.every(function (item) { return !checkpointLettersConflict(item.letter, candidate.letter); });
      if (fits) taken.push(candidate);
    }
    return taken.length === 3 ? taken : shuffled.slice(0, 3);
  }

  // Plays prefix, "the" and the letter's sound back to back; gives false
  // when a newer tap took over.
  function sayCharacterPhrase(prefix, item, token) {
    return playSteps([prefix, checkpointArticle(item.letter), item.audio.character], token);
  }

  function sayShowMeCharacter(item, token) {
    return sayCharacterPhrase(SHOW_ME, item, token);
  }

  function createCheckpointCard(item) {
    var card = document.createElement('button');
    card.type = 'button';
    card.dataset.letter = item.letter;
    var picture = document.createElement('img');
    picture.src = item.character_image;
    picture.alt = item.letter;
    card.appendChild(picture);
    card.addEventListener('click', function () { handleCheckpointChoice(item); });
    return card;
  }

  function showCheckpointCards(choices) {
    var cards = document.createDocumentFragment();
    choices.forEach(function (item) { cards.appendChild(createCheckpointCard(item)); });
    elements.letters.replaceChildren(cards);
  }

  async function startCheckpoint() {
    cancelCurrentInteraction();
    var token = interactionId;
    checkpointCorrect = 0;
    checkpointAsked = new Set();
    checkpointTarget = null;
    // The first question's three cards come with the checkpoint's layout, so
    // the section's 26 cards are never drawn in it; no target is pending
    // until the question, so taps during the announcement do nothing.
    var firstChoices = chooseCheckpointThree();
    showCheckpointCards(firstChoices);
    document.body.classList.add('module1-checkpoint');
    status('little character exercise');
    if (!(await playSteps([CHECKPOINT_ANNOUNCEMENT, 350, SECTION_BELL, 350], token))) return;
    await nextCheckpointQuestion(token, firstChoices);
  }

  // choices: the cards already on the board, for the first question.
  async function nextCheckpointQuestion(token, choices) {
    if (checkpointCorrect >= checkpointGoal()) {
      await play(CHECKPOINT_FINISH_PRAISE);
      if (token !== interactionId) return;
      await startSection3Comprehension();
      return;
    }
    checkpointChoices = choices || chooseCheckpointThree();
    checkpointTarget = randomItem(checkpointChoices);
    checkpointAsked.add(checkpointTarget.letter);
    if (!choices) showCheckpointCards(checkpointChoices);
    await sayShowMeCharacter(checkpointTarget, token);
  }

  async function praiseCorrectCharacter(item, token) {
    var praise = randomItem(CHECKPOINT_PRAISE);
    if (Math.random() < 0.5) {
      await play(praise);
      if (token !== interactionId) return false;
      if (!(await sayCharacterPhrase(YES_THIS_IS, item, token))) return false;
    } else {
      if (!(await sayCharacterPhrase(YES_THIS_IS, item, token))) return false;
      await play(praise);
      if (token !== interactionId) return false;
    }
    await delay(1000);
    return token === interactionId;
  }

  async function correctWrongCharacter(chosen, target, token) {
    if (Math.random() < 0.5) {
      if (!(await sayCharacterPhrase(THIS_IS_NOT, target, token))) return;
      await delay(350);
      if (token !== interactionId) return;
    } else {
      await play(NO);
      if (token !== interactionId) return;
      await delay(200);
      if (token !== interactionId) return;
    }
    if (!(await sayCharacterPhrase(THIS_IS, chosen, token))) return;
    await delay(650);
    if (token !== interactionId) return;
    await sayShowMeCharacter(target, token);
  }

  // A clip that cannot be played ends its chain after the engine's warning.
  function endChainQuietly() {}

  function handleCheckpointChoice(item) {
    if (!checkpointTarget) return;
    cancelCurrentInteraction();
    var token = interactionId;
    var target = checkpointTarget;
    if (item.letter === target.letter) {
      checkpointTarget = null;
      checkpointCorrect += 1;
      praiseCorrectCharacter(target, token).then(function (finished) {
        if (finished) return nextCheckpointQuestion(token);
        return undefined;
      }).catch(endChainQuietly);
    } else {
      correctWrongCharacter(item, target, token).catch(endChainQuietly);
    }
  }

  // ---- section 3: show me ----

  function resetSection3State(resetPromptFlag) {
    section3Target = null;
    section3Busy = false;
    section3Misses = 0;
    section3MissesByWord = new Map();
    section3Reinforcement = false;
    if (resetPromptFlag) section3ReinforcementPrompted = false;
    section3RunMisses = 0;
    section3RunMissesByWord = new Map();
    section3RunTargets = [];
    section3RunIndex = 0;
  }

  async function startSection3Comprehension() {
    switchSection(3);
    // Every picture was found in an earlier visit (the module has ended
    // before): show me begins a fresh round, or no question would follow.
    if (completedCount() >= wordLimit) {
      completed = new Set();
      saveProgress();
    }
    resetSection3State(true);
    renderPractice(true);
    if (!(await playSectionOpening(3))) return;
    await askFirstSection3Question();
  }

  async function askFirstSection3Question() {
    section3Target = chooseSection3Target();
    await delay(350);
    if (section3Busy) return;
    await askSection3Question();
  }

  function chooseSection3Target() {
    if (section3Reinforcement) return section3RunTargets[section3RunIndex] || null;
    var open = sectionWords().filter(function (item) { return !completed.has(item.slug); });
    return open.length ? randomItem(open) : null;
  }

  function sayShowMeWord(item) {
    return play(item.audio.show_me);
  }

  async function askSection3Question() {
    if (section3Target) await sayShowMeWord(section3Target);
  }

  async function askNextSection3Question() {
    section3Target = chooseSection3Target();
    await delay(350);
    await askSection3Question();
  }

  async function confirmSection3Correct(item) {
    await play(THAT_IS_CORRECT);
    await delay(180);
    await play(item.audio.this_is);
  }

  async function correctSection3Miss(chosen, target) {
    await play(NO);
    await delay(180);
    await play(chosen.audio.this_is);
    await delay(260);
    await play(NOW);
    await delay(160);
    await sayShowMeWord(target);
  }

  function countMiss(byWord, slug) {
    byWord.set(slug, (byWord.get(slug) || 0) + 1);
  }

  function writeSection3Misses() {
    var byWord = {};
    section3MissesByWord.forEach(function (count, slug) { byWord[slug] = count; });
    guardedStorage(function (storage) {
      storage.setItem(SECTION3_MISSES_KEY, JSON.stringify({ total: section3Misses, byWord: byWord }));
    });
  }

  async function handleSection3Choice(card, item) {
    if (section3Busy || !section3Target) return;
    section3Busy = true;
    try {
      var target = section3Target;
      if (item.slug !== target.slug) {
        if (section3Reinforcement) {
          section3RunMisses += 1;
          countMiss(section3RunMissesByWord, target.slug);
        } else {
          section3Misses += 1;
          countMiss(section3MissesByWord, target.slug);
        }
        await correctSection3Miss(item, target);
        return;
      }
      section3Target = null;
      await confirmSection3Correct(target);
      if (section3Reinforcement) {
        section3RunIndex += 1;
        if (section3RunIndex >= section3RunTargets.length) await finishSection3ReinforcementRun();
        else await askNextSection3Question();
        return;
      }
      markCompleted(target.slug);
      updateProgressCake();
      var count = completedCount();
      if (count === 5 || count === 15 || count === wordLimit) await playProgressMilestone(count);
      if (count >= wordLimit) {
        writeSection3Misses();
        await delay(500);
        await beginSection3Reinforcement(section3MissesByWord);
      } else {
        await askNextSection3Question();
      }
    } catch (error) {
      console.warn('Section 3 comprehension stopped:', error);
    } finally {
      section3Busy = false;
    }
  }

  function buildSection3ReplayPool(missesByWord) {
    var pool = [];
    missesByWord.forEach(function (count, slug) {
      var item = lessonWords.find(function (word) { return word.slug === slug; });
      for (var i = 0; item && i < count; i += 1) pool.push(item);
    });
    return shuffleCopy(pool);
  }

  async function section3RetryPrompt(first) {
    await play(first ? SECTION3_FIRST_RETRY : SECTION3_LATER_RETRY);
    section3ReinforcementPrompted = true;
    await play(randomItem(SECTION3_REPEAT_PROMPTS));
  }

  async function beginSection3Reinforcement(missesByWord) {
    var pool = buildSection3ReplayPool(missesByWord);
    if (pool.length === 0) {
      await play(randomItem(SECTION3_SUCCESS));
      await delay(1500);
      await play(SECTION3_RETRY_SUCCESS);
      await advanceSection();
      return;
    }
    section3Reinforcement = true;
    section3RunMisses = 0;
    section3RunMissesByWord = new Map();
    section3RunTargets = pool;
    section3RunIndex = 0;
    section3Target = null;
    await section3RetryPrompt(!section3ReinforcementPrompted);
    renderPractice(true);
    section3Target = section3RunTargets[0];
    await delay(500);
    await askSection3Question();
  }

  async function finishSection3ReinforcementRun() {
    await delay(500);
    if (section3RunMisses === 0) {
      await play(SECTION3_RETRY_SUCCESS);
      await advanceSection();
      return;
    }
    await beginSection3Reinforcement(section3RunMissesByWord);
  }

  // ---- the module's end ----

  function finishModule() {
    guardedStorage(function (storage) {
      storage.setItem(COMPLETED_FLAG_KEY, '1');
      storage.setItem(MODULE2_UNLOCKED_KEY, '1');
      storage.removeItem(STORAGE_KEY);
    });
    status('module 1 complete');
    elements.letters.replaceChildren();
    document.dispatchEvent(new CustomEvent('veltanor:module1-complete'));
    setTimeout(function () {
      if (course && typeof course.go === 'function') course.go(2);
      else window.location.href = 'module2.html';
    }, HAND_OVER_MS);
  }

  // ---- page set-up ----

  document.addEventListener('DOMContentLoaded', function () {
    elements = {
      progress: document.getElementById('module1-progress'),
      status: document.getElementById('module1-status'),
      start: document.getElementById('module1-start-button'),
      letters: document.getElementById('letters'),
      error: document.getElementById('page-error')
    };
    if (course && typeof course.addMenu === 'function') course.addMenu(1);
    document.body.classList.add('module1-locked');
    elements.start.addEventListener('click', kickStartModule);
    start();
  });

  window.addEventListener('beforeunload', releaseMicrophone);
})();

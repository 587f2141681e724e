/*
 * Module 1: listen and repeat with picture cards (section 1) and letter cards
 * (section 2), a short letter checkpoint, then "show me" with the picture
 * cards (section 3), ending with the hand-over to Module 2.
 *
 * Every spoken chain of sections 1 and 2 and of the checkpoint copies the
 * interaction number when it begins and stops after any awaited step once a
 * tap has started a newer interaction; section 3 takes one answer at a time
 * under its busy flag. The page's state is private: nothing is published.
 *
 * The rules (word limit, resume point, saved lists, milestones, the
 * checkpoint's cards, show me's targets and replay pool) are plain functions
 * that take their inputs as arguments (top half), kept apart from the page
 * glue (bottom half); under Node the file only exports them, for the tests.
 */
(function () {
  'use strict';

  // The helpers shared by the module pages (js/common.js).
  const common = typeof module === 'object' && module.exports ? require('./common.js') : window.VelCommon;
  const { shuffled, pick } = common;

  // ---- storage keys ----
  const STORAGE_KEY = 'veltanor.module1.progress.v1';
  const SECTION_LIST_PREFIX = 'veltanor.module1.progress.v1.section.';
  const COMPLETED_FLAG_KEY = 'veltanor.module1.completed';
  const MODULE2_UNLOCKED_KEY = 'veltanor.module2.unlocked';
  const SECTION3_MISSES_KEY = 'veltanor.module1.section3.misses';
  const MICROPHONE_DECISION_KEY = 'veltanor.microphonePermission';

  const LESSON_URL = 'data/lesson-001.json';
  const LESSON_WORD_COUNT = 26;
  const ACCELERATED_WORD_LIMIT = 5;
  const CHECKPOINT_RIGHT_ANSWERS = 5;

  // ---- capture ----
  const CAPTURE_WARM_UP_MS = 250;
  const LISTEN_MS = 3200;
  const SILENCE_GRACE_MS = 350;
  const VOICE_THRESHOLD = 0.07;
  const CAPTURE_AFTER_VOICE_MS = 1500;
  const POLL_MS = 50;
  const ANALYSER_SIZE = 1024;
  const PROCESSOR_BLOCK = 2048;

  // ---- dialogue pauses ----
  const PRE_LEARNER_FLICKER_MS = 1000;
  const BEFORE_PRAISE_MS = 1000;
  const HINT_VOLUME = 0.32;
  const AFTER_LEARNER_MODEL_MS = 350;
  const AFTER_TURN_PROMPT_MS = 450;
  const AFTER_DEMO_WORD_MS = 500;
  const BEFORE_SECOND_ATTEMPT_MS = 1000;
  const BEFORE_SECTION_END_MS = 1000;
  const AFTER_SECTION_REWARD_MS = 350;
  const BEFORE_NEXT_STAGE_MS = 250;
  const CARD_EDGE_ON_MS = 300;
  const HAND_OVER_MS = 1200;

  // ---- clip catalogue ----
  const SECTION1_ANNOUNCEMENT = 'audio/teacher/announcements/let-us-play-words-ready.mp3';
  const SECTION2_ANNOUNCEMENT = 'audio/teacher/announcements/now-lets-play-letters.mp3';
  const SECTION3_ANNOUNCEMENT = 'audio/teacher/announcements/now-it-is-time-for-show-me.mp3';
  const LISTEN_REPEAT_ANNOUNCEMENT = 'audio/teacher/prompts/attention-children-now-listen-and-repeat.mp3';
  const SECTION_BELL = 'audio/sounds/score-bell.mp3';
  const LEARNER_TURN_PROMPTS = [
    'audio/learner/prompts/you-try-it-now.mp3',
    'audio/learner/prompts/your-turn.mp3',
    'audio/learner/prompts/now-you-do-it.mp3',
    'audio/learner/prompts/now-its-your-turn.mp3'
  ];
  const SIMPLE_PRAISE = [
    'audio/teacher/praises/simple-praise/good.mp3',
    'audio/teacher/praises/simple-praise/oh-very-good.mp3',
    'audio/teacher/praises/simple-praise/very-good.mp3',
    'audio/teacher/praises/simple-praise/well-done.mp3',
    'audio/teacher/praises/simple-praise/yes.mp3'
  ];
  const SECOND_FAILURE_PROMPTS = [
    'audio/teacher/prompts/i-can-not-hear-you.mp3',
    'audio/teacher/prompts/can-you-speak-louder.mp3'
  ];
  const CHECKPOINT_ANNOUNCEMENT = 'audio/teacher/announcements/now-lets-try-some-letters.mp3';
  const SHOW_ME = 'audio/teacher/prompts/show-me.mp3';
  const YES_THIS_IS = 'audio/teacher/response-particles/yes-this-is.mp3';
  const THIS_IS = 'audio/teacher/response-particles/this-is.mp3';
  const THIS_IS_NOT = 'audio/teacher/response-particles/this-is-not.mp3';
  const NO = 'audio/teacher/response-particles/no.mp3';
  const THE_VOWEL = 'audio/teacher/snippets/the-vowel.mp3';
  const THE_CONSONANT = 'audio/teacher/snippets/the-consonant.mp3';
  const CHECKPOINT_PRAISE = [
    'audio/teacher/praises/correct/that-is-correct.mp3',
    'audio/teacher/praises/correct/thats-right.mp3',
    'audio/teacher/praises/simple-praise/good.mp3',
    'audio/teacher/praises/simple-praise/oh-very-good.mp3',
    'audio/teacher/praises/simple-praise/very-good.mp3',
    'audio/teacher/praises/simple-praise/well-done.mp3'
  ];
  const CHECKPOINT_FINISH_PRAISE = 'audio/teacher/praises/strong-praise/hahaha-well-done.mp3';
  const THAT_IS_CORRECT = 'audio/teacher/praises/correct/that-is-correct.mp3';
  const NOW = 'audio/teacher/snippets/now.mp3';
  const SECTION3_SUCCESS = [
    'audio/teacher/praises/strong-praise/congratulations-you-have-made-it.mp3',
    'audio/teacher/praises/strong-praise/wow-you-made-it.mp3'
  ];
  const SECTION3_FIRST_RETRY = 'audio/teacher/critiques/i-am-sure-you-can-do-better.mp3';
  const SECTION3_LATER_RETRY = 'audio/teacher/critiques/sorry-but-you-need-to-try-harder.mp3';
  const SECTION3_REPEAT_PROMPTS = [
    'audio/teacher/repeat/ok-lets-do-it-again.mp3',
    'audio/teacher/repeat/ok-one-more-time.mp3',
    'audio/teacher/repeat/well-lets-repeat-this.mp3'
  ];
  const SECTION3_RETRY_SUCCESS = 'audio/teacher/announcements/ok-lets-continue.mp3';

  const TEACHER_WORDS_FOLDER = 'audio/teacher/words/';
  const LEARNER_SOUND_WORD_FOLDER = 'audio/learner/sound-word/';
  const VOWELS_WITH_THE_VOWEL_CLIP = ['a', 'e', 'i', 'o'];

  // Steps of the section openings: a clip path or a pause in milliseconds.
  const OPENINGS = {
    1: [SECTION1_ANNOUNCEMENT, 350, SECTION_BELL, 350, LISTEN_REPEAT_ANNOUNCEMENT, 700],
    2: [SECTION2_ANNOUNCEMENT, 350, SECTION_BELL, 350, LISTEN_REPEAT_ANNOUNCEMENT, 700],
    3: [SECTION3_ANNOUNCEMENT, 350, SECTION_BELL, 350]
  };

  const DEMONSTRATION_WORDS = 5;
  const CHECKPOINT_CHOICES = 3;
  // Letters too alike to stand side by side in one checkpoint question.
  const CONFLICTING_LETTER_PAIRS = ['c/k', 'a/e'];

  // ---- plain logic ----

  /** devSection, read from its leading digits: 1, 2 or 3, else null. */
  function requestedSection(search) {
    const value = parseInt(new URLSearchParams(search).get('devSection'), 10);
    return value === 1 || value === 2 || value === 3 ? value : null;
  }

  /** How many lesson words a section works on: 26, 5 for test=accelerated, at most the course depth. */
  function sectionWordLimit(search, depth) {
    let limit = LESSON_WORD_COUNT;
    if (new URLSearchParams(search).get('test') === 'accelerated') limit = ACCELERATED_WORD_LIMIT;
    if (typeof depth === 'number' && depth >= 1) limit = Math.min(limit, Math.floor(depth));
    return limit;
  }

  /** A section is over once its finished words reach the word limit. */
  function sectionComplete(count, limit) {
    return count >= limit;
  }

  /**
   * The stored summary: its section (1, 2 or 3; any other value 1) and its
   * list of finished words when it holds an array; null when nothing is
   * stored or the text is unreadable.
   */
  function parseSummary(raw) {
    if (raw === null) return null;
    try {
      const summary = JSON.parse(raw);
      const number = Number(summary.section);
      return {
        section: number === 1 || number === 2 || number === 3 ? number : 1,
        completed: Array.isArray(summary.completed) ? summary.completed : null
      };
    } catch (ignored) {
      return null;
    }
  }

  /** The summary's list, unchanged, to be written where its section has no list of its own; else null. */
  function summaryListToCopy(summary, storedSectionList) {
    return summary !== null && summary.completed !== null && storedSectionList === null ? summary.completed : null;
  }

  /** A stored section list: the lesson slugs in it, in its order; anything unreadable finishes nothing. */
  function finishedWords(raw, lessonWords) {
    const finished = new Set();
    let stored;
    try {
      stored = raw === null ? undefined : JSON.parse(raw);
    } catch (ignored) {
      stored = undefined;
    }
    if (!Array.isArray(stored)) return finished;
    const slugs = new Set(lessonWords.map((item) => item.slug));
    stored.forEach((slug) => {
      if (typeof slug === 'string' && slugs.has(slug)) finished.add(slug);
    });
    return finished;
  }

  /**
   * Where the page opens: the requested section, else the summary's, else
   * section 1. readsList: whether that section's stored list counts; with
   * neither a request nor a summary nothing is finished.
   */
  function resumePoint(requested, summary) {
    if (requested !== null) return { section: requested, readsList: true };
    if (summary !== null) return { section: summary.section, readsList: true };
    return { section: 1, readsList: false };
  }

  /** The milestone of a card finished by speaking: 5 or 15, unless it is the section's last card; else 0. */
  function cardMilestone(count, limit) {
    return (count === 5 || count === 15) && count < limit ? count : 0;
  }

  /** The opening demonstration: up to five of the unfinished words, shuffled. */
  function demonstrationWords(words, completed, random) {
    const unfinished = words.filter((item) => !completed.has(item.slug));
    return shuffled(unfinished, random).slice(0, Math.min(DEMONSTRATION_WORDS, unfinished.length));
  }

  function checkpointLettersConflict(a, b) {
    return CONFLICTING_LETTER_PAIRS.indexOf([a, b].sort().join('/')) !== -1;
  }

  function checkpointArticle(letter) {
    return VOWELS_WITH_THE_VOWEL_CLIP.indexOf(letter) !== -1 ? THE_VOWEL : THE_CONSONANT;
  }

  function checkpointGoal(limit) {
    return Math.min(CHECKPOINT_RIGHT_ANSWERS, limit);
  }

  /**
   * The three cards of a checkpoint question: from the words whose letter
   * was not asked yet (all words again, startedOver, when fewer than three
   * remain), shuffled, the first that conflict with none taken before; when
   * no such three exist, the first three.
   */
  function chooseCheckpointThree(words, asked, random) {
    const available = words.filter((item) => !asked.has(item.letter));
    const startedOver = available.length < CHECKPOINT_CHOICES;
    const order = shuffled(startedOver ? words : available, random);
    const taken = [];
    for (let i = 0; i < order.length && taken.length < CHECKPOINT_CHOICES; i += 1) {
      const candidate = order[i];
      if (taken.every((item) => !checkpointLettersConflict(item.letter, candidate.letter))) taken.push(candidate);
    }
    return { choices: taken.length === CHECKPOINT_CHOICES ? taken : order.slice(0, CHECKPOINT_CHOICES), startedOver };
  }

  /**
   * Show me's next target: in a reinforcement run (run = { targets, index })
   * the run's next one, otherwise a random word not found yet; null when
   * there is none.
   */
  function chooseSection3Target(run, words, completed, random) {
    if (run) return run.targets[run.index] || null;
    const open = words.filter((item) => !completed.has(item.slug));
    return open.length ? pick(open, random) : null;
  }

  /** A reinforcement run: every missed word once for each of its misses, shuffled. */
  function buildSection3ReplayPool(missesByWord, lessonWords, random) {
    const pool = [];
    missesByWord.forEach((count, slug) => {
      const item = lessonWords.find((word) => word.slug === slug);
      for (let i = 0; item && i < count; i += 1) pool.push(item);
    });
    return shuffled(pool, random);
  }

  /** The stored record of show me's misses. */
  function missesRecord(total, missesByWord) {
    const byWord = {};
    missesByWord.forEach((count, slug) => { byWord[slug] = count; });
    return { total, byWord };
  }

  if (typeof module === 'object' && module.exports) {
    module.exports = {
      LESSON_WORD_COUNT,
      requestedSection,
      sectionWordLimit,
      sectionComplete,
      parseSummary,
      summaryListToCopy,
      finishedWords,
      resumePoint,
      cardMilestone,
      demonstrationWords,
      checkpointLettersConflict,
      checkpointArticle,
      checkpointGoal,
      chooseCheckpointThree,
      chooseSection3Target,
      buildSection3ReplayPool,
      missesRecord
    };
    return;
  }

  // ---- page ----

  const course = window.VelCourse;
  const requested = course && typeof course.requestedModule === 'function' ? course.requestedModule() : null;
  if (requested !== null && requested !== undefined && requested !== 1) {
    course.go(requested);
    return;
  }

  const pageSearch = window.location.search;

  // ---- page state ----
  let lessonWords = [];
  let currentSection = 1;
  let completed = new Set();
  let moduleReady = false;
  let moduleStarted = false;
  let interactionId = 0;
  let wordLimit = LESSON_WORD_COUNT;

  let microphoneStream = null;
  let microphoneRequest = null;

  // The captures' own audio context and its source on the microphone, kept
  // for the page and never shared with the audio engine. WebKit frees a
  // media-stream source only when it collects the page's garbage, not when
  // its context closes: with a context per capture every capture left a
  // pipeline running on the microphone, and collecting dozens of them at
  // once held the page's thread for seconds, so taps went unanswered.
  let captureContext = null;
  let captureSource = null;

  let checkpointChoices = [];
  let checkpointTarget = null;
  let checkpointCorrect = 0;
  let checkpointAsked = new Set();

  let section3Target = null;
  const section3Busy = common.busyFlag();
  let section3Misses = 0;
  let section3MissesByWord = new Map();
  let section3Reinforcement = false;
  let section3ReinforcementPrompted = false;
  let section3RunMisses = 0;
  let section3RunMissesByWord = new Map();
  let section3RunTargets = [];
  let section3RunIndex = 0;

  let elements = {};

  // ---- small helpers ----

  const delay = common.delay;

  function randomItem(list) {
    return pick(list, Math.random);
  }

  function shuffleCopy(list) {
    return shuffled(list, Math.random);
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
    const config = window.VelSpeechPromptConfig;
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
    return common.paths.learnerWord(item.slug);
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
    const depth = course && typeof course.effectiveDepth === 'function' ? course.effectiveDepth() : null;
    return sectionWordLimit(pageSearch, depth);
  }

  // ---- saved progress ----

  function readSectionCompletion(section) {
    return finishedWords(readLocal(sectionListKey(section)), lessonWords);
  }

  // The stored summary, or null; first copies its list where its section
  // has none. A storage failure counts as no summary.
  function loadProgress() {
    try {
      const summary = parseSummary(window.localStorage.getItem(STORAGE_KEY));
      if (summary === null) return null;
      const key = sectionListKey(summary.section);
      const copy = summaryListToCopy(summary, window.localStorage.getItem(key));
      if (copy !== null) guardedStorage((storage) => { storage.setItem(key, JSON.stringify(copy)); });
      return summary;
    } catch (ignored) {
      return null;
    }
  }

  function saveProgress() {
    const list = Array.from(completed);
    guardedStorage((storage) => {
      storage.setItem(sectionListKey(currentSection), JSON.stringify(list));
      storage.setItem(STORAGE_KEY, JSON.stringify({ section: currentSection, completed: list }));
    });
  }

  function switchSection(section) {
    saveProgress();
    currentSection = section;
    completed = readSectionCompletion(section);
    saveProgress();
    notePlace(1, section);
  }

  // Where a restart of the program continues (the course script keeps it).
  function notePlace(module, section) {
    if (course && typeof course.notePlace === 'function') course.notePlace(module, section);
  }

  function markCompleted(slug) {
    if (completed.has(slug)) return false;
    completed.add(slug);
    saveProgress();
    return true;
  }

  function completedCount() {
    return sectionWords().filter((item) => completed.has(item.slug)).length;
  }

  function currentSectionComplete() {
    return sectionComplete(completedCount(), wordLimit);
  }

  function updateProgressCake() {
    const total = Math.min(wordLimit, LESSON_WORD_COUNT);
    const done = Math.max(0, Math.min(completedCount(), total));
    const lights = elements.progress.querySelectorAll('.module1-progress-led');
    lights.forEach((light, index) => {
      light.classList.toggle('is-active', index < done);
    });
    elements.progress.setAttribute('aria-label', done + ' of ' + total + ' completed');
  }

  // ---- board ----

  function findCard(slug) {
    return elements.letters.querySelector('[data-slug="' + slug + '"]');
  }

  function addFinishedMark(button, item, section) {
    const picture = button.querySelector('img');
    if (picture) picture.classList.add('module1-hidden');
    let mark;
    if (section === 2) {
      mark = document.createElement('img');
      mark.src = item.image;
      mark.alt = item.word;
      mark.className = 'module1-object-reward';
    } else {
      mark = document.createElement('span');
      mark.className = 'module1-reward';
      mark.textContent = '★';
    }
    button.appendChild(mark);
  }

  function restoreCompletedCard(button, item) {
    button.disabled = true;
    button.classList.add('module1-complete');
    addFinishedMark(button, item, currentSection);
  }

  function createPracticeButton(item, index) {
    const button = document.createElement('button');
    button.type = 'button';
    button.id = 'b' + String(index + 1).padStart(2, '0');
    button.dataset.slug = item.slug;
    button.setAttribute('aria-label', currentSection === 2 ? 'letter ' + item.letter : item.word);
    const picture = document.createElement('img');
    picture.decoding = 'async';
    picture.className = PICTURE_PENDING;
    picture.src = sectionImage(item);
    picture.alt = currentSection === 2 ? item.letter : item.word;
    button.appendChild(picture);
    button.addEventListener('click', () => {
      // Keyboard activation reaches a card even while the board ignores pointers.
      if (button.disabled || !moduleStarted) return;
      if (currentSection === 3) handleSection3Choice(button, item);
      else practiceItem(button, item);
    });
    if (currentSection !== 3 && completed.has(item.slug)) restoreCompletedCard(button, item);
    return button;
  }

  // A card picture shows once it is decoded (VelCommon.showOnceDecoded): 26
  // pictures decoded as the board is first painted would hold the page's
  // thread for long. Their boxes stand from the start (module1.css).
  const PICTURE_PENDING = 'module1-picture-pending';

  function renderPractice(inShuffledOrder) {
    document.body.classList.remove('module1-checkpoint');
    const words = inShuffledOrder ? shuffleCopy(sectionWords()) : sectionWords();
    const cards = document.createDocumentFragment();
    words.forEach((item, index) => {
      cards.appendChild(createPracticeButton(item, index));
    });
    elements.letters.replaceChildren(cards);
    common.showOnceDecoded(elements.letters.querySelectorAll('.' + PICTURE_PENDING), PICTURE_PENDING);
    updateProgressCake();
    status('section ' + currentSection);
  }

  // ---- loading ----

  function prepareRecordings() {
    let list = [
      SECTION1_ANNOUNCEMENT, SECTION2_ANNOUNCEMENT, CHECKPOINT_ANNOUNCEMENT, SECTION3_ANNOUNCEMENT,
      CHECKPOINT_FINISH_PRAISE, SECTION3_FIRST_RETRY, SECTION3_LATER_RETRY, SECTION3_RETRY_SUCCESS,
      LISTEN_REPEAT_ANNOUNCEMENT, SECTION_BELL, SHOW_ME, YES_THIS_IS, THIS_IS, THIS_IS_NOT, NO,
      THAT_IS_CORRECT, NOW, THE_CONSONANT, THE_VOWEL
    ].concat(LEARNER_TURN_PROMPTS);
    lessonWords.forEach((item) => {
      list.push(item.audio.teaching, item.audio.character, item.audio.show_me, item.audio.this_is, learnerSource(item));
      window.VelWordMatcher.prepare(wordOnlySource(item)).catch((error) => {
        console.warn('Could not prepare reference:', item.slug, error);
      });
    });
    list = list.concat(SIMPLE_PRAISE, CHECKPOINT_PRAISE, SECOND_FAILURE_PROMPTS, common.rewardBells());
    window.AudioManager.initialize(list).catch((error) => {
      console.warn('Module 1 audio preload incomplete:', error);
    });
  }

  function chooseResumePoint() {
    const place = resumePoint(requestedSection(pageSearch), loadProgress());
    currentSection = place.section;
    completed = place.readsList ? readSectionCompletion(place.section) : new Set();
  }

  async function start() {
    try {
      const response = await fetch(LESSON_URL, { cache: 'no-cache' });
      if (!response.ok) throw new Error('HTTP ' + response.status);
      const lesson = await response.json();
      if (!lesson || !Array.isArray(lesson.words) || lesson.words.length !== LESSON_WORD_COUNT) {
        throw new Error('Module 1 requires 26 records.');
      }
      lessonWords = lesson.words.slice();
      wordLimit = chooseWordLimit();
      chooseResumePoint();
      renderPractice(currentSection === 3);
      common.afterNextFrame(prepareRecordings);
      if (typeof window.setScale === 'function') window.setScale();
      moduleReady = true;
      status('');
      if (startTapHeld) kickStartModule();
    } catch (error) {
      const message = 'Module 1 could not be opened. ' + errorText(error);
      console.error(message);
      showError(message);
    }
  }

  // ---- microphone and capture ----

  function closeQuietly(context) {
    try {
      const closing = context.close();
      if (closing && typeof closing.catch === 'function') closing.catch(() => {});
    } catch (ignored) {
      // Already closed.
    }
  }

  function streamIsActive(stream) {
    return Boolean(stream) && stream.getTracks().some((track) => track.readyState === 'live');
  }

  async function ensureMicrophone() {
    let decision = null;
    try {
      decision = window.sessionStorage.getItem(MICROPHONE_DECISION_KEY);
    } catch (ignored) {
      decision = null;
    }
    if (decision === 'denied' || decision === 'unavailable') {
      throw new Error('Microphone was disabled at startup.');
    }
    if (streamIsActive(microphoneStream)) return microphoneStream;
    const devices = navigator.mediaDevices;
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
      }).then((stream) => {
        microphoneStream = stream;
        return stream;
      }).finally(() => {
        microphoneRequest = null;
      });
    }
    return microphoneRequest;
  }

  function releaseMicrophone() {
    forgetCaptureContext();
    if (!microphoneStream) return;
    microphoneStream.getTracks().forEach((track) => { track.stop(); });
  }

  function forgetCaptureContext() {
    if (captureContext) closeQuietly(captureContext);
    captureContext = null;
    captureSource = null;
  }

  // The page's capture context, running, or null once the warning is given;
  // a context that will not run is closed and the next capture makes anew.
  async function runningCaptureContext() {
    if (!captureContext || captureContext.state === 'closed') {
      const ContextClass = window.AudioContext || window.webkitAudioContext;
      captureContext = new ContextClass();
      captureSource = null;
    }
    const context = captureContext;
    if (context.state === 'running') return context;
    try {
      await context.resume();
    } catch (error) {
      console.warn('Voice practice: audio context startup failed:', error);
      if (context === captureContext) forgetCaptureContext();
      return null;
    }
    if (context.state === 'running') return context;
    console.warn('Voice practice: audio context did not start.');
    if (context === captureContext) forgetCaptureContext();
    return null;
  }

  // The page's microphone in the capture context: one source per stream (a
  // stream that ended and was asked for anew gets its own) with the nodes
  // every capture links to it, made once. The source is read for as long as
  // it is kept, into a silent output: WebKit holds every block of the
  // microphone that its graph has not read, so a source left unread between
  // captures would grow the page by the whole stream (suspending the context
  // does not stop that, and a disabled track comes back late, losing the
  // answer's onset). The capture nodes are kept for the same reason as the
  // source: WebKit frees an audio node only when it collects garbage, and
  // fresh ones for each capture grew the page by a third of a megabyte a
  // capture.
  function capturingMicrophone(context, stream) {
    if (!captureSource || captureSource.stream !== stream) {
      const source = context.createMediaStreamSource(stream);
      const reader = context.createGain();
      reader.gain.value = 0;
      source.connect(reader);
      reader.connect(context.destination);
      const analyser = context.createAnalyser();
      analyser.fftSize = ANALYSER_SIZE;
      const processor = context.createScriptProcessor(PROCESSOR_BLOCK, 1, 1);
      if (captureSource) [captureSource.source, captureSource.reader].forEach((old) => old.disconnect());
      captureSource = { stream, source, reader, analyser, processor, capture: null };
    }
    return captureSource;
  }

  function rootMeanSquare(samples) {
    let sum = 0;
    for (let i = 0; i < samples.length; i += 1) sum += samples[i] * samples[i];
    return Math.sqrt(sum / samples.length);
  }

  function joinPieces(pieces) {
    const length = pieces.reduce((total, piece) => total + piece.length, 0);
    const joined = new Float32Array(length);
    let offset = 0;
    pieces.forEach((piece) => {
      joined.set(piece, offset);
      offset += piece.length;
    });
    return joined;
  }

  async function captureSpokenResponse(button, token) {
    let stream;
    try {
      stream = await ensureMicrophone();
    } catch (error) {
      console.warn('Voice practice unavailable:', error);
      return null;
    }
    if (token !== interactionId) return null;

    const context = await runningCaptureContext();
    if (!context || token !== interactionId) return null;

    let microphone;
    try {
      microphone = capturingMicrophone(context, stream);
      // A capture still ending leaves these links to this one.
      microphone.capture = token;
      microphone.source.connect(microphone.analyser);
      microphone.source.connect(microphone.processor);
      microphone.processor.connect(microphone.reader);
    } catch (error) {
      if (context === captureContext) forgetCaptureContext();
      throw error;
    }
    const { analyser, processor } = microphone;

    const pieces = [];
    const analyserWindow = new Float32Array(ANALYSER_SIZE);
    let onsetAt = null;
    processor.onaudioprocess = (event) => {
      if (onsetAt === null || token !== interactionId) return;
      pieces.push(new Float32Array(event.inputBuffer.getChannelData(0)));
    };

    button.classList.add('practice-listening');
    try {
      await delay(CAPTURE_WARM_UP_MS);
      const clockStart = performance.now();
      while (token === interactionId) {
        analyser.getFloatTimeDomainData(analyserWindow);
        const rms = rootMeanSquare(analyserWindow);
        const now = performance.now();
        const elapsed = now - clockStart;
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
      // The source and nodes stay for the next capture: only the links this
      // capture made are taken down, unless a newer capture has them now.
      if (microphone.capture === token) {
        microphone.capture = null;
        processor.onaudioprocess = null;
        [() => microphone.source.disconnect(analyser), () => microphone.source.disconnect(processor),
          () => processor.disconnect()].forEach((disconnect) => {
          try {
            disconnect();
          } catch (ignored) {
            // Not connected any more.
          }
        });
      }
    }

    if (onsetAt === null || token !== interactionId) return null;
    return { samples: joinPieces(pieces), sampleRate: context.sampleRate };
  }

  async function responseMatches(item, response) {
    if (!response) return false;
    try {
      const result = await window.VelWordMatcher.compare(response.samples, response.sampleRate, wordOnlySource(item));
      // Plausible and uncertain alike count: every score below 1.55.
      return Boolean(result.plausible || result.uncertain);
    } catch (error) {
      console.warn('Word comparison failed:', error);
      return false;
    }
  }

  // ---- rewards ----

  const SHAKE_TARGET = '#board';

  function shakeBoard() {
    return typeof window.rewardShake === 'function' ? window.rewardShake({ target: SHAKE_TARGET }) : Promise.resolve();
  }

  function rainbow() {
    return typeof window.rewardRainbow === 'function' ? window.rewardRainbow() : Promise.resolve();
  }

  function playProgressMilestone(count) {
    const give = window.rewardMilestone;
    const total = Math.min(wordLimit, LESSON_WORD_COUNT);
    return typeof give === 'function' ? give(count, total, SHAKE_TARGET) : Promise.resolve();
  }

  // ---- listen and repeat ----

  function cancelCurrentInteraction() {
    interactionId += 1;
    window.AudioManager.stop();
    elements.letters.querySelectorAll('.practice-listening, .module1-operation-active, .module1-demo-active')
      .forEach((card) => {
        card.classList.remove('practice-listening', 'module1-operation-active', 'module1-demo-active', 'module1-demo-pulse');
      });
  }

  // A Start tap that comes while the page is still loading (the button is
  // drawn before the lesson has arrived) is kept and carried out once the
  // board stands; it unlocks audio at once, while the tap lasts.
  let startTapHeld = false;

  function holdStartTap() {
    if (startTapHeld) return;
    startTapHeld = true;
    window.AudioManager.unlock().catch(() => {});
  }

  function lock() {
    document.body.classList.add('module1-locked');
    document.body.classList.remove('module1-started');
  }

  async function kickStartModule() {
    if (moduleStarted) return;
    if (!moduleReady) {
      holdStartTap();
      return;
    }
    interactionId += 1;
    // Copied before the first await: a card tapped while audio unlocks
    // begins a newer interaction, and the opening must then not play over it.
    const token = interactionId;
    moduleStarted = true;
    notePlace(1, currentSection);
    document.body.classList.remove('module1-locked');
    document.body.classList.add('module1-started');
    elements.error.hidden = true;
    try {
      await window.AudioManager.unlock();
      if (token !== interactionId) return;
      if (currentSectionComplete()) {
        await completeCurrentLevel();
        return;
      }
      if (!(await playSectionOpening(currentSection, token))) return;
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
    for (let i = 0; i < steps.length; i += 1) {
      if (typeof steps[i] === 'number') await delay(steps[i]);
      else await play(steps[i]);
      if (token !== interactionId) return false;
    }
    return true;
  }

  function playSectionOpening(section, token = interactionId) {
    return playSteps(OPENINGS[section], token);
  }

  async function runOpeningDemo() {
    const token = interactionId;
    function current() { return token === interactionId; }
    const demonstration = demonstrationWords(sectionWords(), completed, Math.random);
    if (demonstration.length === 0) {
      await advanceSection();
      return;
    }
    for (let i = 0; i < demonstration.length; i += 1) {
      if (!current()) return;
      const item = demonstration[i];
      const card = findCard(item.slug);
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
    const answer = await captureSpokenResponse(button, token);
    if (token !== interactionId) return null;
    const matched = await responseMatches(item, answer);
    return token === interactionId ? matched : null;
  }

  async function practiceItem(button, item) {
    cancelCurrentInteraction();
    const token = interactionId;
    function current() { return token === interactionId; }
    try {
      const teacher = play(item.audio.teaching);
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

      let matched = await childsTurn(button, item, token);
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

      const result = finishCard(button, item);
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

  // The flip plays once; then the finished card bounces under the pointer
  // like one restored from storage.
  function endFlipWithItsAnimation(button) {
    const ended = (event) => {
      if (event.target !== button || event.animationName !== 'module1-card-flip') return;
      button.classList.remove('module1-flip');
      button.removeEventListener('animationend', ended);
      button.removeEventListener('animationcancel', ended);
    };
    button.addEventListener('animationend', ended);
    button.addEventListener('animationcancel', ended);
  }

  function finishCard(button, item) {
    if (!markCompleted(item.slug)) {
      return { changed: false, sectionComplete: currentSectionComplete() };
    }
    const section = currentSection;
    button.disabled = true;
    button.classList.add('module1-flip');
    endFlipWithItsAnimation(button);
    setTimeout(() => {
      addFinishedMark(button, item, section);
      button.classList.add('module1-complete');
    }, CARD_EDGE_ON_MS);
    const count = completedCount();
    updateProgressCake();
    // The last card of a section gets the section's own reward instead.
    return {
      changed: true, completed: count, milestone: cardMilestone(count, wordLimit), sectionComplete: sectionComplete(count, wordLimit)
    };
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
    const token = interactionId;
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

  // A question's three cards; once fewer than three letters are left unasked, every letter counts again.
  function nextCheckpointThree() {
    const { choices, startedOver } = chooseCheckpointThree(lessonWords, checkpointAsked, Math.random);
    if (startedOver) checkpointAsked.clear();
    return choices;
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
    const card = document.createElement('button');
    card.type = 'button';
    card.dataset.letter = item.letter;
    const picture = document.createElement('img');
    picture.src = item.character_image;
    picture.alt = item.letter;
    card.appendChild(picture);
    card.addEventListener('click', () => { handleCheckpointChoice(item); });
    return card;
  }

  function showCheckpointCards(choices) {
    const cards = document.createDocumentFragment();
    choices.forEach((item) => { cards.appendChild(createCheckpointCard(item)); });
    elements.letters.replaceChildren(cards);
  }

  async function startCheckpoint() {
    cancelCurrentInteraction();
    const token = interactionId;
    checkpointCorrect = 0;
    checkpointAsked = new Set();
    checkpointTarget = null;
    // The first question's three cards come with the checkpoint's layout, so
    // the section's 26 cards are never drawn in it; no target is pending
    // until the question, so taps during the announcement do nothing.
    const firstChoices = nextCheckpointThree();
    showCheckpointCards(firstChoices);
    document.body.classList.add('module1-checkpoint');
    status('little character exercise');
    if (!(await playSteps([CHECKPOINT_ANNOUNCEMENT, 350, SECTION_BELL, 350], token))) return;
    await nextCheckpointQuestion(token, firstChoices);
  }

  // choices: the cards already on the board, for the first question.
  async function nextCheckpointQuestion(token, choices) {
    if (checkpointCorrect >= checkpointGoal(wordLimit)) {
      await play(CHECKPOINT_FINISH_PRAISE);
      if (token !== interactionId) return;
      await startSection3Comprehension();
      return;
    }
    checkpointChoices = choices || nextCheckpointThree();
    checkpointTarget = randomItem(checkpointChoices);
    checkpointAsked.add(checkpointTarget.letter);
    if (!choices) showCheckpointCards(checkpointChoices);
    await sayShowMeCharacter(checkpointTarget, token);
  }

  async function praiseCorrectCharacter(item, token) {
    const praise = randomItem(CHECKPOINT_PRAISE);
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
    const token = interactionId;
    const target = checkpointTarget;
    if (item.letter === target.letter) {
      checkpointTarget = null;
      checkpointCorrect += 1;
      praiseCorrectCharacter(target, token).then((finished) => {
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
    section3Busy.on = false;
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
    if (currentSectionComplete()) {
      completed = new Set();
      saveProgress();
    }
    resetSection3State(true);
    renderPractice(true);
    if (!(await playSectionOpening(3))) return;
    await askFirstSection3Question();
  }

  async function askFirstSection3Question() {
    section3Target = nextSection3Target();
    await delay(350);
    if (section3Busy.on) return;
    await askSection3Question();
  }

  function nextSection3Target() {
    const run = section3Reinforcement ? { targets: section3RunTargets, index: section3RunIndex } : null;
    return chooseSection3Target(run, sectionWords(), completed, Math.random);
  }

  function sayShowMeWord(item) {
    return play(item.audio.show_me);
  }

  async function askSection3Question() {
    if (section3Target) await sayShowMeWord(section3Target);
  }

  async function askNextSection3Question() {
    section3Target = nextSection3Target();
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
    const record = missesRecord(section3Misses, section3MissesByWord);
    guardedStorage((storage) => {
      storage.setItem(SECTION3_MISSES_KEY, JSON.stringify(record));
    });
  }

  async function handleSection3Choice(card, item) {
    if (!section3Target) return;
    await section3Busy.run(async () => {
      const target = section3Target;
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
      const count = completedCount();
      if (count === 5 || count === 15 || count === wordLimit) await playProgressMilestone(count);
      if (sectionComplete(count, wordLimit)) {
        writeSection3Misses();
        await delay(500);
        await beginSection3Reinforcement(section3MissesByWord);
      } else {
        await askNextSection3Question();
      }
    }, (error) => {
      console.warn('Section 3 comprehension stopped:', error);
    });
  }

  async function section3RetryPrompt(first) {
    await play(first ? SECTION3_FIRST_RETRY : SECTION3_LATER_RETRY);
    section3ReinforcementPrompted = true;
    await play(randomItem(SECTION3_REPEAT_PROMPTS));
  }

  async function beginSection3Reinforcement(missesByWord) {
    const pool = buildSection3ReplayPool(missesByWord, lessonWords, Math.random);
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
    guardedStorage((storage) => {
      storage.setItem(COMPLETED_FLAG_KEY, '1');
      storage.setItem(MODULE2_UNLOCKED_KEY, '1');
      storage.removeItem(STORAGE_KEY);
    });
    notePlace(2, 1);
    status('module 1 complete');
    elements.letters.replaceChildren();
    document.dispatchEvent(new CustomEvent('veltanor:module1-complete'));
    setTimeout(() => {
      if (course && typeof course.go === 'function') course.go(2);
      else window.location.href = 'module2.html';
    }, HAND_OVER_MS);
  }

  // ---- page set-up ----

  document.addEventListener('DOMContentLoaded', () => {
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

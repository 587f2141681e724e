/* Module 2: after the teacher's demonstration the child builds words from
   loose letter tiles, then reads words by picking each spoken word among four,
   and the page hands over to Module 3. Nothing is scored: a wrong tap is
   answered and the child simply tries again. Only the end of each section is
   stored, for the landing page to continue there after a restart. Every line
   is a recording, played one at a time through AudioManager; a busy flag
   keeps the spoken chains from overlapping.

   The word orders, tiles and choices are plain functions (top half), kept
   apart from the page glue (bottom half); under Node the file only exports
   them, for the tests. The milestone rule is the rewards' (js/rewards.js). */
(function () {
  'use strict';

  // The helpers shared by the module pages (js/common.js).
  const common = typeof module === 'object' && module.exports ? require('./common.js') : window.VelCommon;
  const { shuffled, pick } = common;

  // ---- words ----

  const WORD_POOL = ['ant', 'boy', 'cat', 'dog', 'egg', 'frog', 'girl', 'hand', 'ink', 'jug', 'king',
    'monkey', 'nose', 'pig', 'rabbit', 'snake', 'umbrella', 'van'];
  const READ_WORD_POOL = ['ant', 'boy', 'cat', 'dog', 'egg', 'frog', 'girl', 'hand', 'ink', 'jug', 'king',
    'lion', 'monkey', 'nose', 'orange', 'pig', 'queen', 'rabbit', 'snake', 'tiger', 'umbrella', 'van',
    'water', 'xylophone', 'yo-yo', 'zebra'];
  const DEMO_WORD = 'cat';
  const ALPHABET = 'abcdefghijklmnopqrstuvwxyz'.split('');
  // Tile positions as [x %, y %] of the tile area: three rows of four.
  const ANCHORS = [[4, 0], [25, 2], [47, 0], [70, 3], [12, 37], [36, 34], [60, 39], [78, 40],
    [2, 77], [27, 80], [50, 76], [73, 79]];
  const FIRST_WORDS_OF_THREE_LETTERS = 5;
  const MIN_DISTRACTORS = 3;
  const EXTRA_DISTRACTOR_CHOICES = 4; // 0 to 3 more, each equally likely
  const TILE_JITTER_PERCENT = 2;
  const TILE_TILT_DEGREES = 6;
  const READING_DISTRACTORS = 3;
  const LONGEST_READING_PHASE = 5;
  const HYPHEN = '-';

  // ---- paths ----

  const {
    teacherWord: TEACHER_WORD, learnerWord: LEARNER_WORD, teacherLetter: TEACHER_LETTER, learnerLetter: LEARNER_LETTER,
    objectImage: OBJECT_IMAGE, characterImage: CHARACTER_IMAGE
  } = common.paths;

  const OPENING_ANNOUNCEMENTS = [
    'audio/teacher/announcements/lets-have-some-fun-with-words-shall-we.mp3',
    'audio/teacher/announcements/this-time-we-will-build-some-words.mp3'
  ];
  const DEMO_ANNOUNCEMENT = 'audio/teacher/announcements/pay-attention-this-is-what-you-must-do.mp3';
  const SECTION_BELL = 'audio/sounds/score-bell.mp3';
  const NOW_YOU_DO_IT = 'audio/teacher/prompts/now-you-do-it.mp3';
  // By position in the order: the first word, the second, every later one.
  const SPELL_PROMPTS = [
    'audio/teacher/spell/can-you-spell.mp3',
    'audio/teacher/spell/now-can-you-spell.mp3',
    'audio/teacher/spell/then-spell.mp3'
  ];
  const PRAISE = [
    'audio/teacher/praises/simple-praise/good.mp3',
    'audio/teacher/praises/simple-praise/oh-very-good.mp3',
    'audio/teacher/praises/simple-praise/very-good.mp3',
    'audio/teacher/praises/simple-praise/well-done.mp3',
    'audio/teacher/praises/correct/that-is-correct.mp3',
    'audio/teacher/praises/correct/thats-right.mp3'
  ];
  const READ_ANNOUNCEMENT = 'audio/teacher/announcements/let-us-read-words.mp3';
  const READ_PROMPTS = [
    'audio/teacher/prompts/read/can-you-read-the-word.mp3',
    'audio/teacher/prompts/read/lets-read-the-word.mp3',
    'audio/teacher/prompts/read/now-read-the-word.mp3',
    'audio/teacher/prompts/read/please-read-the-word.mp3',
    'audio/teacher/prompts/read/read-the-word.mp3',
    'audio/teacher/prompts/read/then-read-the-word.mp3'
  ];
  const FOR_ME = 'audio/teacher/snippets/for-me.mp3';
  const FOR_ME_PROBABILITY = 0.38;
  const READ_WRONG = 'audio/teacher/response-particles/read/no-this-is-not-the-word.mp3';
  const LEARNER_THIS_IS_WORD = 'audio/learner/read/this-is-the-word.mp3';
  const TEACHER_THIS_IS_WORD = 'audio/teacher/prompts/read/this-is-the-word.mp3';

  const NEXT_MODULE_PAGE = 'module3.html';
  // Read by the landing page, so that a restart continues where the child got to.
  const PROGRESS_KEY = 'veltanor.module2.progress.v1';
  const WORDS_BUILT_RECORD = JSON.stringify({ section: 2 });
  const COMPLETED_KEY = 'veltanor.module2.completed';
  const SHAKE_TARGET = '#word-builder';
  const DEFAULT_STRIP_TOTAL = 26;

  // ---- pauses (ms) ----

  const OPENING_PAUSE_MS = 350;
  const AFTER_RENDER_MS = 500;
  const WHITEBOARD_WORD_MS = 500;
  const LETTER_GAP_MS = 120;
  const AFTER_WHITEBOARD_SPELLING_MS = 350;
  const DEMO_AFTER_TILE_MS = 250;
  const DEMO_BEFORE_WORD_MS = 500;
  const DEMO_AFTER_WORD_MS = 650;
  const DEMO_AFTER_NOW_YOU_MS = 850;
  const PROMPT_TO_WORD_MS = 180;
  const PRESENTATION_WORD_MS = 600;
  const PRESENTATION_AFTER_LETTERS_MS = 420;
  const PRESENTATION_END_MS = 700;
  const SELECTION_BOUNCE_MS = 700;
  const FLIGHT_MS = 600;
  const FINISH_START_MS = 550;
  const FINISH_CHILD_WORD_MS = 650;
  const FINISH_TEACHER_WORD_MS = 700;
  const BEFORE_NEXT_WORD_MS = 1100;
  const BEFORE_READING_MS = 1000;
  const READING_ROUND_MS = 450;
  const READING_PROMPT_WORD_MS = 100;
  const READING_SHORT_MS = 90;
  const READING_PROMPT_END_MS = 450;
  const READING_CORRECT_BOUNCE_MS = 700;
  const READING_BEFORE_FLIGHT_MS = 280;
  const READING_AFTER_CONFIRMATION_MS = 300;
  const READING_AFTER_PRAISE_MS = 220;
  const READING_AFTER_MILESTONE_MS = 1200;
  const READING_NEXT_ROUND_MS = 420;
  const READING_BEFORE_HAND_OVER_MS = 900;

  // ---- plain logic ----

  /** The words grouped by length (the hyphen counts), shortest group first. */
  function lengthGroups(words) {
    const groups = new Map();
    words.forEach((word) => {
      if (!groups.has(word.length)) groups.set(word.length, []);
      groups.get(word.length).push(word);
    });
    return Array.from(groups.keys()).sort((a, b) => { return a - b; }).map((length) => {
      return groups.get(length);
    });
  }

  /** Five shuffled 3-letter words first, then the rest by length, each group shuffled. */
  function buildProgressiveWordOrder(pool, random) {
    const first = shuffled(pool.filter((word) => { return word.length === 3; }), random)
      .slice(0, FIRST_WORDS_OF_THREE_LETTERS);
    const rest = pool.filter((word) => { return first.indexOf(word) < 0; });
    return lengthGroups(rest).reduce((order, group) => {
      return order.concat(shuffled(group, random));
    }, first);
  }

  function buildReadingOrder(pool, random) {
    return lengthGroups(pool).reduce((order, group) => {
      return order.concat(shuffled(group, random));
    }, []);
  }

  /**
   * The loose tiles of a word: its letters (repeats included) and 3 to 6
   * distractors that never occur in it, at most one tile per anchor; each with
   * its place in % of the tile area and its tilt in degrees.
   */
  function tileLayout(word, random) {
    const letters = word.split('');
    let distractorCount = MIN_DISTRACTORS + Math.floor(random() * EXTRA_DISTRACTOR_CHOICES);
    distractorCount = Math.min(distractorCount, Math.max(0, ANCHORS.length - letters.length));
    const distractors = shuffled(ALPHABET.filter((letter) => { return letters.indexOf(letter) < 0; }), random)
      .slice(0, distractorCount);
    const tiles = shuffled(letters.concat(distractors), random).slice(0, ANCHORS.length);
    const anchors = shuffled(ANCHORS, random);
    return tiles.map((letter, i) => {
      return {
        letter: letter,
        left: anchors[i][0] + (random() * 2 - 1) * TILE_JITTER_PERCENT,
        top: anchors[i][1] + (random() * 2 - 1) * TILE_JITTER_PERCENT,
        tilt: (random() * 2 - 1) * TILE_TILT_DEGREES
      };
    });
  }

  function spellPromptFor(position) {
    return SPELL_PROMPTS[Math.min(position, SPELL_PROMPTS.length - 1)];
  }

  /** 3 for 3 characters, 4 for 4, 5 for every longer word. */
  function readingPhase(word) {
    return Math.min(Math.max(word.length, 3), LONGEST_READING_PHASE);
  }

  /** The target and three other words of its phase, avoiding the previous target, shuffled. */
  function readingChoices(target, previousTarget, pool, random) {
    const samePhase = pool.filter((word) => {
      return word !== target && readingPhase(word) === readingPhase(target);
    });
    let preferred = shuffled(samePhase.filter((word) => { return word !== previousTarget; }), random);
    if (preferred.length < READING_DISTRACTORS) preferred = shuffled(samePhase, random);
    return shuffled([target].concat(preferred.slice(0, READING_DISTRACTORS)), random);
  }

  /** Distinct non-empty entries in order of first appearance. */
  function uniqueSources(list) {
    return list.filter((source, i) => { return source && list.indexOf(source) === i; });
  }

  function buildWordsPreloadList(rewardBells) {
    const list = [DEMO_ANNOUNCEMENT, SECTION_BELL, NOW_YOU_DO_IT].concat(OPENING_ANNOUNCEMENTS, SPELL_PROMPTS);
    WORD_POOL.forEach((word) => {
      list.push(TEACHER_WORD(word), LEARNER_WORD(word));
      word.split('').forEach((letter) => { list.push(TEACHER_LETTER(letter), LEARNER_LETTER(letter)); });
    });
    return uniqueSources(list.concat(PRAISE, rewardBells || []));
  }

  function readingPreloadList() {
    const list = [READ_ANNOUNCEMENT, SECTION_BELL, LEARNER_THIS_IS_WORD, TEACHER_THIS_IS_WORD, READ_WRONG, FOR_ME]
      .concat(READ_PROMPTS, PRAISE);
    READ_WORD_POOL.forEach((word) => { list.push(TEACHER_WORD(word), LEARNER_WORD(word)); });
    return uniqueSources(list);
  }

  /** The whole number of a URL parameter, or NaN. */
  function wholeNumberParameter(search, name) {
    const text = new URLSearchParams(search).get(name);
    return text === null ? NaN : parseInt(text, 10);
  }

  /** devStart: missing, negative or not a number gives 0; at most the last position. */
  function startPosition(devStart, wordCount) {
    const position = Number.isFinite(devStart) && devStart > 0 ? devStart : 0;
    return Math.min(position, Math.max(0, wordCount - 1));
  }

  if (typeof module === 'object' && module.exports) {
    module.exports = {
      WORD_POOL: WORD_POOL,
      READ_WORD_POOL: READ_WORD_POOL,
      ANCHORS: ANCHORS,
      buildProgressiveWordOrder: buildProgressiveWordOrder,
      buildReadingOrder: buildReadingOrder,
      tileLayout: tileLayout,
      spellPromptFor: spellPromptFor,
      readingPhase: readingPhase,
      readingChoices: readingChoices,
      buildWordsPreloadList: buildWordsPreloadList,
      readingPreloadList: readingPreloadList,
      startPosition: startPosition
    };
    return;
  }

  // ---- page ----

  let section = 1;
  const busy = common.busyFlag();
  let WORDS = [];
  let wordIndex = 0;
  let WORD = DEMO_WORD;
  let nextIndex = 0;
  let READ_WORDS = [];
  let readIndex = 0;
  let readTarget = '';
  let previousReadTarget = '';

  let elements = null;

  const wait = common.delay;

  function nextFrames() {
    return new Promise((resolve) => {
      window.requestAnimationFrame(() => { window.requestAnimationFrame(resolve); });
    });
  }

  const { audio, play, rewardBells } = common;

  function store(key, value) {
    try {
      window.localStorage.setItem(key, value);
    } catch (error) {
      // Storage that cannot be written is ignored.
    }
  }

  /** Restarts a CSS animation class from its first frame. */
  function restartClass(element, className) {
    element.classList.remove(className);
    void element.offsetWidth;
    element.classList.add(className);
  }

  function isRunning() {
    return document.body.classList.contains('running');
  }

  function readingVisit() {
    const requested = wholeNumberParameter(window.location.search, 'devSection');
    return requested === 2 || requested === 3;
  }

  function course() {
    return window.VelCourse || null;
  }

  // Where a restart of the program continues (the course script keeps it).
  function notePlace(module, section) {
    const shell = course();
    if (shell && typeof shell.notePlace === 'function') shell.notePlace(module, section);
  }

  function courseDepth() {
    const shell = course();
    const depth = shell && typeof shell.effectiveDepth === 'function' ? shell.effectiveDepth() : null;
    return typeof depth === 'number' && Number.isFinite(depth) && depth > 0 ? Math.floor(depth) : null;
  }

  function courseTestEnding() {
    const shell = course();
    return Boolean(shell && typeof shell.testEnding === 'function' && shell.testEnding() === true);
  }

  function cutToDepth(order) {
    const depth = courseDepth();
    return depth === null ? order : order.slice(0, depth);
  }

  function playModule2Milestone(count, total) {
    const give = window.rewardMilestone;
    return typeof give === 'function' ? give(count, total, SHAKE_TARGET) : Promise.resolve();
  }

  function updateModule2Progress(done, total) {
    const count = total > 0 ? total : DEFAULT_STRIP_TOTAL;
    const lit = Math.max(0, Math.min(done, count));
    elements.lights.forEach((light, i) => { light.classList.toggle('is-active', i < lit); });
    elements.progress.setAttribute('aria-label', lit + ' of ' + count + ' completed');
  }

  function showError(error) {
    elements.error.textContent = error && error.message ? error.message : String(error);
    elements.error.hidden = false;
    console.warn('Module 2 could not go on:', error);
  }

  function letterPicture(letter) {
    const picture = document.createElement('img');
    picture.src = CHARACTER_IMAGE(letter);
    picture.alt = letter;
    picture.draggable = false;
    return picture;
  }

  function letterSpan(className, letter) {
    const span = document.createElement('span');
    span.className = className;
    if (letter === HYPHEN) {
      span.classList.add('hyphen-mark');
      span.textContent = HYPHEN;
    } else {
      span.appendChild(letterPicture(letter));
    }
    return span;
  }

  // ---- building words ----

  function makeTile(tile) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'choice';
    button.dataset.char = tile.letter;
    button.style.left = tile.left.toFixed(2) + '%';
    button.style.top = tile.top.toFixed(2) + '%';
    button.style.transform = 'rotate(' + tile.tilt.toFixed(1) + 'deg)';
    button.appendChild(letterPicture(tile.letter));
    button.addEventListener('click', () => { chooseCharacter(button); });
    return button;
  }

  // A word's pictures show once decoded, each in the box it already has:
  // decoded as they are first painted (the object's 1000 x 1000 pixels and
  // the letters), they would hold the page's thread for that frame.
  const PICTURE_PENDING = 'picture-pending';

  function renderWord(word) {
    nextIndex = 0;
    const letters = word.split('');
    elements.objectImage.src = OBJECT_IMAGE(word);
    elements.objectImage.alt = word;
    elements.presentationWord.style.setProperty('--count', String(letters.length));
    elements.presentationWord.replaceChildren.apply(elements.presentationWord, letters.map((letter) => {
      return letterSpan('presentation-letter', letter);
    }));
    elements.targetSlots.style.setProperty('--count', String(letters.length));
    elements.targetSlots.replaceChildren.apply(elements.targetSlots, letters.map(() => {
      const slot = document.createElement('div');
      slot.className = 'target-slot';
      return slot;
    }));
    elements.choiceArea.replaceChildren.apply(elements.choiceArea, tileLayout(word, Math.random).map(makeTile));
    common.showOnceDecoded([elements.objectImage, ...elements.presentationWord.querySelectorAll('img'),
      ...elements.choiceArea.querySelectorAll('img')], PICTURE_PENDING);
  }

  async function spellLetters(word) {
    const letters = elements.presentationWord.querySelectorAll('.presentation-letter');
    for (let i = 0; i < word.length; i += 1) {
      if (letters[i]) restartClass(letters[i], 'bounce');
      await play(TEACHER_LETTER(word[i]));
      await wait(LETTER_GAP_MS);
    }
  }

  async function spellOnWhiteboard(word) {
    await play(TEACHER_WORD(word));
    await wait(WHITEBOARD_WORD_MS);
    await spellLetters(word);
    await wait(AFTER_WHITEBOARD_SPELLING_MS);
  }

  async function bounceLoose(tile) {
    restartClass(tile, 'selected-bounce');
    await wait(SELECTION_BOUNCE_MS);
    tile.classList.remove('selected-bounce');
  }

  async function flyIntoTarget(tile) {
    const slot = elements.targetSlots.children[nextIndex];
    const letter = tile.dataset.char;
    const from = tile.getBoundingClientRect();
    const to = slot.getBoundingClientRect();
    const flying = letterPicture(letter);
    flying.className = 'flying-character';
    flying.alt = '';
    flying.style.left = from.left + 'px';
    flying.style.top = from.top + 'px';
    flying.style.width = from.width + 'px';
    flying.style.height = from.height + 'px';
    flying.style.transition = 'transform 600ms ease-in-out, opacity 600ms ease-in-out';
    document.body.appendChild(flying);
    tile.classList.add('used');
    void flying.offsetWidth;
    await nextFrames();
    const scale = from.width > 0 && from.height > 0 ? Math.min(to.width / from.width, to.height / from.height) : 1;
    flying.style.transform = 'translate(' + (to.left - from.left) + 'px, ' + (to.top - from.top) + 'px) scale(' + scale + ')';
    flying.style.opacity = '.92';
    await wait(FLIGHT_MS);
    flying.remove();
    slot.replaceChildren(letterPicture(letter));
  }

  function firstFreeTile(letter) {
    return Array.prototype.find.call(elements.choiceArea.querySelectorAll('.choice'), (tile) => {
      return tile.dataset.char === letter && !tile.classList.contains('used');
    });
  }

  async function demo() {
    WORD = DEMO_WORD;
    renderWord(WORD);
    await wait(AFTER_RENDER_MS);
    await spellOnWhiteboard(WORD);
    for (const letter of WORD) {
      const tile = firstFreeTile(letter);
      await play(TEACHER_LETTER(letter));
      await bounceLoose(tile);
      await flyIntoTarget(tile);
      nextIndex += 1;
      await wait(DEMO_AFTER_TILE_MS);
    }
    await wait(DEMO_BEFORE_WORD_MS);
    await play(TEACHER_WORD(WORD));
    await wait(DEMO_AFTER_WORD_MS);
    await play(NOW_YOU_DO_IT);
    await wait(DEMO_AFTER_NOW_YOU_MS);
  }

  async function spellPresentation() {
    await play(spellPromptFor(wordIndex));
    await wait(PROMPT_TO_WORD_MS);
    await play(TEACHER_WORD(WORD));
    await wait(PRESENTATION_WORD_MS);
    await spellLetters(WORD);
    await wait(PRESENTATION_AFTER_LETTERS_MS);
    await play(TEACHER_WORD(WORD));
    await wait(PRESENTATION_END_MS);
  }

  async function finishWord() {
    await wait(FINISH_START_MS);
    await play(LEARNER_WORD(WORD));
    await wait(FINISH_CHILD_WORD_MS);
    await play(TEACHER_WORD(WORD));
    await wait(FINISH_TEACHER_WORD_MS);
    await play(pick(PRAISE, Math.random));
    await playModule2Milestone(wordIndex + 1, WORDS.length);
    if (wordIndex + 1 < WORDS.length) {
      await wait(BEFORE_NEXT_WORD_MS);
      wordIndex += 1;
      WORD = WORDS[wordIndex];
      renderWord(WORD);
      await wait(AFTER_RENDER_MS);
      await spellPresentation();
    } else {
      store(PROGRESS_KEY, WORDS_BUILT_RECORD);
      await wait(BEFORE_READING_MS);
      await startReadingSection();
    }
  }

  async function chooseCharacter(tile) {
    if (!isRunning() || busy.on || section !== 1 || nextIndex >= WORD.length) return;
    if (tile.classList.contains('used')) return;
    const letter = tile.dataset.char;
    if (letter !== WORD[nextIndex]) {
      restartClass(tile, 'wrong');
      return;
    }
    await busy.hold(async () => {
      if (nextIndex === WORD.length - 1) updateModule2Progress(wordIndex + 1, WORDS.length);
      await play(LEARNER_LETTER(letter));
      await bounceLoose(tile);
      await flyIntoTarget(tile);
      nextIndex += 1;
      if (nextIndex === WORD.length) await finishWord();
    }, (error) => {
      console.warn('Module 2: the tile sequence stopped.', error);
    });
  }

  async function startBuildingWords() {
    section = 1;
    notePlace(2, 1);
    document.body.classList.add('module2-section1');
    updateModule2Progress(0, WORD_POOL.length);
    await busy.hold(async () => {
      WORDS = cutToDepth(buildProgressiveWordOrder(WORD_POOL, Math.random));
      let start = startPosition(wholeNumberParameter(window.location.search, 'devStart'), WORDS.length);
      if (courseTestEnding()) start = WORDS.length - 1;
      updateModule2Progress(start, WORDS.length);
      // Called inside the Start tap before any other wait: it also resumes
      // audio. The first line waits for its own recording only; the child's
      // turn, for every recording of the list.
      const preloaded = audio().initialize(buildWordsPreloadList(rewardBells()));
      await play(pick(OPENING_ANNOUNCEMENTS, Math.random));
      await wait(OPENING_PAUSE_MS);
      await play(SECTION_BELL);
      await wait(OPENING_PAUSE_MS);
      await play(DEMO_ANNOUNCEMENT);
      await wait(OPENING_PAUSE_MS);
      await play(SECTION_BELL);
      await wait(OPENING_PAUSE_MS);
      await demo();
      wordIndex = start;
      WORD = WORDS[wordIndex];
      renderWord(WORD);
      await wait(AFTER_RENDER_MS);
      await spellPresentation();
      await preloaded;
    }, showError);
  }

  function startLesson() {
    if (isRunning()) return;
    document.body.classList.add('running');
    if (readingVisit()) {
      startReadingSection();
    } else {
      startBuildingWords();
    }
  }

  // ---- reading ----

  function clearReadingConfirmation() {
    elements.readingTargetBox.textContent = '';
    elements.readingTargetBox.classList.remove('filled');
    elements.readingPresentation.classList.remove('visible');
    elements.readingObjectImage.removeAttribute('src');
    elements.readingPresentationWord.replaceChildren();
  }

  function renderReadingConfirmation(word) {
    elements.readingObjectImage.src = OBJECT_IMAGE(word);
    elements.readingObjectImage.alt = word;
    elements.readingPresentationWord.style.setProperty('--count', String(word.length));
    elements.readingPresentationWord.replaceChildren.apply(elements.readingPresentationWord,
      word.split('').map((letter) => { return letterSpan('reading-presentation-letter', letter); }));
    common.showOnceDecoded([elements.readingObjectImage, ...elements.readingPresentationWord.querySelectorAll('img')],
      PICTURE_PENDING);
    elements.readingPresentation.classList.add('visible');
  }

  function renderReadingRound() {
    clearReadingConfirmation();
    readTarget = READ_WORDS[readIndex];
    const buttons = readingChoices(readTarget, previousReadTarget, READ_WORD_POOL, Math.random).map((word) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'read-choice';
      button.dataset.word = word;
      button.textContent = word;
      button.addEventListener('click', () => { chooseReadingWord(button, word); });
      return button;
    });
    elements.readingChoices.replaceChildren.apply(elements.readingChoices, buttons);
  }

  async function playReadingPrompt() {
    await play(pick(READ_PROMPTS, Math.random));
    await wait(READING_PROMPT_WORD_MS);
    await play(TEACHER_WORD(readTarget));
    if (Math.random() < FOR_ME_PROBABILITY) {
      await wait(READING_SHORT_MS);
      await play(FOR_ME);
    }
    await wait(READING_PROMPT_END_MS);
  }

  async function flyWordToReadingTarget(button, word) {
    const from = button.getBoundingClientRect();
    const to = elements.readingTargetBox.getBoundingClientRect();
    const flying = document.createElement('div');
    flying.className = 'flying-word';
    flying.textContent = word;
    flying.style.left = from.left + 'px';
    flying.style.top = from.top + 'px';
    flying.style.width = from.width + 'px';
    flying.style.height = from.height + 'px';
    // The copy lives outside the sheet: hand it the sheet's canvas unit.
    const unit = window.getComputedStyle(elements.canvas).getPropertyValue('--canvas-unit').trim();
    if (unit) flying.style.setProperty('--canvas-unit', unit);
    document.body.appendChild(flying);
    button.classList.add('read-used');
    void flying.offsetWidth;
    await nextFrames();
    const scaleX = from.width > 0 ? to.width / from.width : 1;
    const scaleY = from.height > 0 ? to.height / from.height : 1;
    flying.style.transform = 'translate(' + (to.left - from.left) + 'px, ' + (to.top - from.top) + 'px) scale(' +
      scaleX + ', ' + scaleY + ')';
    flying.style.opacity = '.94';
    await wait(FLIGHT_MS);
    flying.remove();
    elements.readingTargetBox.textContent = word;
    elements.readingTargetBox.classList.add('filled');
  }

  async function startReadingSection() {
    section = 2;
    notePlace(2, 2);
    document.body.classList.add('module2-section2');
    await busy.hold(async () => {
      READ_WORDS = cutToDepth(buildReadingOrder(READ_WORD_POOL, Math.random));
      readIndex = courseTestEnding() ? READ_WORDS.length - 1 : 0;
      previousReadTarget = '';
      updateModule2Progress(readIndex, READ_WORDS.length);
      const preloaded = audio().initialize(readingPreloadList());
      clearReadingConfirmation();
      elements.readingChoices.replaceChildren();
      await play(READ_ANNOUNCEMENT);
      await wait(OPENING_PAUSE_MS);
      await play(SECTION_BELL);
      await wait(OPENING_PAUSE_MS);
      renderReadingRound();
      await wait(READING_ROUND_MS);
      await playReadingPrompt();
      await preloaded;
    }, showError);
  }

  async function chooseReadingWord(button, word) {
    if (section !== 2) return;
    await busy.run(async () => {
      if (word !== readTarget) {
        restartClass(button, 'read-wrong');
        await play(READ_WRONG);
        await wait(READING_SHORT_MS);
        await play(TEACHER_WORD(readTarget));
        return;
      }
      updateModule2Progress(readIndex + 1, READ_WORDS.length);
      restartClass(button, 'read-correct-bounce');
      await wait(READING_CORRECT_BOUNCE_MS);
      button.classList.remove('read-correct-bounce');
      await play(LEARNER_THIS_IS_WORD);
      await wait(READING_SHORT_MS);
      await play(LEARNER_WORD(word));
      await wait(READING_BEFORE_FLIGHT_MS);
      await flyWordToReadingTarget(button, word);
      renderReadingConfirmation(word);
      await wait(READING_AFTER_CONFIRMATION_MS);
      await play(pick(PRAISE, Math.random));
      await wait(READING_AFTER_PRAISE_MS);
      await play(TEACHER_THIS_IS_WORD);
      await wait(READING_SHORT_MS);
      await play(TEACHER_WORD(word));
      await playModule2Milestone(readIndex + 1, READ_WORDS.length);
      await wait(READING_AFTER_MILESTONE_MS);
      previousReadTarget = readTarget;
      if (readIndex + 1 < READ_WORDS.length) {
        readIndex += 1;
        renderReadingRound();
        await wait(READING_NEXT_ROUND_MS);
        await playReadingPrompt();
      } else {
        store(COMPLETED_KEY, '1');
        notePlace(3, 1);
        await wait(READING_BEFORE_HAND_OVER_MS);
        // Stay busy while the next page loads.
        busy.stayBusy();
        window.location.href = NEXT_MODULE_PAGE;
      }
    }, (error) => {
      console.warn('Module 2: the reading sequence stopped.', error);
    });
  }

  // ---- page load ----

  // A whiteboard's picture has no source until a word is shown on it, and
  // markup allows no picture without one: each is made here, ahead of its
  // letter row.
  function addWhiteboardPicture(sectionId, pictureId) {
    const picture = document.createElement('img');
    picture.id = pictureId;
    picture.alt = '';
    const section = document.getElementById(sectionId);
    section.insertBefore(picture, section.firstChild);
    return picture;
  }

  function findElements() {
    const byId = (id) => document.getElementById(id);
    addWhiteboardPicture('presentation', 'object-image');
    addWhiteboardPicture('reading-presentation', 'reading-object-image');
    return {
      canvas: byId('app-canvas'),
      objectImage: byId('object-image'),
      presentationWord: byId('presentation-word'),
      targetSlots: byId('target-slots'),
      choiceArea: byId('choice-area'),
      readingPresentation: byId('reading-presentation'),
      readingObjectImage: byId('reading-object-image'),
      readingPresentationWord: byId('reading-presentation-word'),
      readingTargetBox: byId('reading-target-box'),
      readingChoices: byId('reading-choices'),
      progress: byId('module2-reading-progress'),
      lights: Array.prototype.slice.call(document.querySelectorAll('#module2-reading-progress .module2-progress-led')),
      startButton: byId('start-button'),
      error: byId('error')
    };
  }

  function onPageLoaded() {
    const shell = course();
    if (shell && typeof shell.addMenu === 'function') shell.addMenu(2);
    elements = findElements();
    if (readingVisit()) {
      document.body.classList.add('module2-section2');
    } else {
      WORD = DEMO_WORD;
      renderWord(WORD);
    }
    elements.startButton.addEventListener('click', startLesson);
    // Start shows from here on (common.css): a press on it is now handled.
    document.body.classList.add('start-ready');
  }

  // Deferred: the scripts after this one (the course menu among them) run
  // before DOMContentLoaded.
  document.addEventListener('DOMContentLoaded', onPageLoaded);
})();

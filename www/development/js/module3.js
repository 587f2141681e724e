/* Module 3: the typewriter. The child types every course word on the
   on-screen or the physical keyboard, first copying it from the chalkboard,
   then from memory (the word disappears at its first right letter); the course
   ends on the farewell. Every line is a recording played one at a time through
   AudioManager; a busy flag keeps the spoken chains from overlapping and closes
   key input while one runs.

   The word order, the key rules, the clip list and the farewell texts are
   plain functions (top half), kept apart from the page glue (bottom half);
   under Node the file only exports them, for the tests. The milestone rule is
   the rewards' (js/rewards.js). */
(function () {
  'use strict';

  // The helpers shared by the module pages (js/common.js).
  const common = typeof module === 'object' && module.exports ? require('./common.js') : window.VelCommon;
  const { shuffled, pick } = common;

  const WORD_POOL = ['ant', 'boy', 'cat', 'dog', 'egg', 'frog', 'girl', 'hand', 'ink', 'jug', 'king', 'lion',
    'monkey', 'nose', 'orange', 'pig', 'queen', 'rabbit', 'snake', 'tiger', 'umbrella', 'van', 'water',
    'xylophone', 'yo-yo', 'zebra'];
  const KEY_ROWS = ['qwertyuiop', 'asdfghjkl', 'zxcvbnm'];
  const HYPHEN = '-';
  const COPY_SECTION = 1;
  const MEMORY_SECTION = 2;

  // ---- clips ----

  const { teacherWord: TEACHER_WORD, learnerWord: LEARNER_WORD, learnerLetter: LEARNER_LETTER } = common.paths;

  const COPY_OPENINGS = [
    'audio/teacher/announcements/let-us-type-words.mp3',
    'audio/teacher/announcements/now-let-us-type-words.mp3'
  ];
  const SECTION_BELL = 'audio/sounds/score-bell.mp3';
  const MEMORY_INTRODUCTION = 'audio/teacher/announcements/look-at-the-words-and-remember.mp3';
  const HERE_WE_GO = 'audio/teacher/typing/here-we-go.mp3';
  const TYPING_PROMPTS = [
    'audio/teacher/typing/can-you-type-the-word.mp3',
    'audio/teacher/typing/please-type-the word.mp3',
    'audio/teacher/typing/then-type-the-word.mp3',
    'audio/teacher/typing/type-the-word.mp3'
  ];
  const PRAISE = [
    'audio/teacher/praises/simple-praise/good.mp3',
    'audio/teacher/praises/simple-praise/oh-very-good.mp3',
    'audio/teacher/praises/simple-praise/very-good.mp3',
    'audio/teacher/praises/simple-praise/well-done.mp3',
    'audio/teacher/praises/correct/that-is-correct.mp3',
    'audio/teacher/praises/correct/thats-right.mp3'
  ];
  const WRONG_KEY_REACTIONS = [
    'audio/teacher/snippets/ahem-5.mp3',
    'audio/teacher/snippets/no-smiling.mp3',
    'audio/teacher/snippets/cough-slight.mp3',
    'audio/teacher/snippets/giggle.mp3',
    'audio/teacher/snippets/giggle-no.mp3',
    'audio/teacher/snippets/laugh-mildly.mp3'
  ];
  const MEMORY_FIRST_WRONG = 'audio/teacher/snippets/ahem.mp3';
  const RESTART_LAUGHS = [
    'audio/teacher/snippets/giggle.mp3',
    'audio/teacher/snippets/giggle-no.mp3',
    'audio/teacher/snippets/laugh-mildly.mp3'
  ];
  const RESTART_LAUGH_PROBABILITY = 0.38;
  const ENCOURAGEMENTS = [
    'audio/teacher/typing/take-your-time.mp3',
    'audio/teacher/typing/try-to-remember.mp3',
    'audio/teacher/typing/you-can-do-it.mp3',
    'audio/teacher/typing/look-again.mp3'
  ];
  const FAREWELL_SPEECH = 'audio/teacher/announcements/farewell-praise.mp3';

  const SECTION1_COMPLETED_KEY = 'veltanor.module3.section1.completed';
  const MODULE_COMPLETED_KEY = 'veltanor.module3.completed';
  const SHAKE_TARGET = '#typing-monitor';
  const HOME_PAGE = 'index.html';

  const FAREWELL_TEXTS = {
    en: {
      paragraphs: [
        'thank you for learning with vel tanor!',
        'we are constantly working to improve vel tanor and introduce new words, activities, and learning opportunities.',
        'we hope you enjoyed learning with us.',
        'see you again soon!'
      ],
      home: 'home'
    },
    th: {
      paragraphs: [
        'ขอบคุณที่เรียนรู้ไปกับเวลทานอร์!',
        'เรากำลังพัฒนาเวลทานอร์อย่างต่อเนื่อง เพื่อเพิ่มคำศัพท์ กิจกรรม และโอกาสในการเรียนรู้ใหม่ ๆ',
        'หวังว่าคุณจะสนุกกับการเรียนรู้ไปกับเรา',
        'แล้วพบกันใหม่นะ!'
      ],
      home: 'หน้าหลัก'
    }
  };

  // ---- pauses (ms) ----

  const OPENING_PAUSE_MS = 350;
  const PROMPT_START_MS = 1000;
  const PROMPT_TO_WORD_MS = 100;
  const RIGHT_KEY_HOP_MS = 700;
  const BEFORE_REACTION_MS = 180;
  const BEFORE_RESTART_LINES_MS = 250;
  const COMPLETION_START_MS = 80;
  const CHILD_TO_TEACHER_WORD_MS = 350;
  const TEACHER_WORD_TO_PRAISE_MS = 420;
  const BEFORE_MEMORY_SECTION_MS = 500;
  const FAREWELL_DELAY_MS = 3000;
  const FAREWELL_BLACK_MS = [1100, 2000];
  const FAREWELL_PRAISE_FADE_MS = 1100;
  const FAREWELL_WAVING_AFTER_SPEECH_START_MS = 22500;

  // ---- plain logic ----

  /** The pool grouped by length (the hyphen counts), shortest first, each group shuffled. */
  function buildOrder(pool, random) {
    const lengths = Array.from(new Set(pool.map((word) => { return word.length; })))
      .sort((a, b) => { return a - b; });
    return lengths.reduce((order, length) => {
      return order.concat(shuffled(pool.filter((word) => { return word.length === length; }), random));
    }, []);
  }

  /**
   * What a physical key press means: 'ignore' (left to the browser), 'space'
   * (swallowed) or a letter a to z (typed). Closed input and held Ctrl, Alt or
   * Meta ignore everything.
   */
  function classifyKeyDown(event, inputOpen) {
    if (!inputOpen || event.ctrlKey || event.altKey || event.metaKey) return 'ignore';
    const key = String(event.key || '').toLowerCase();
    if (key === ' ') return 'space';
    return /^[a-z]$/.test(key) ? key : 'ignore';
  }

  /** Every clip the page can play, distinct, in order of first appearance. */
  function preloadList(rewardBells) {
    const list = COPY_OPENINGS.concat([SECTION_BELL, MEMORY_INTRODUCTION, HERE_WE_GO], TYPING_PROMPTS, PRAISE,
      WRONG_KEY_REACTIONS, [MEMORY_FIRST_WRONG], RESTART_LAUGHS, ENCOURAGEMENTS, [FAREWELL_SPEECH]);
    WORD_POOL.forEach((word) => {
      list.push(TEACHER_WORD(word), LEARNER_WORD(word));
      word.split('').forEach((letter) => {
        if (letter !== HYPHEN) list.push(LEARNER_LETTER(letter));
      });
    });
    const all = list.concat(rewardBells || []);
    return all.filter((source, i) => { return source && all.indexOf(source) === i; });
  }

  function farewellTexts(language) {
    return language === 'th' ? FAREWELL_TEXTS.th : FAREWELL_TEXTS.en;
  }

  if (typeof module === 'object' && module.exports) {
    module.exports = {
      WORD_POOL: WORD_POOL,
      buildOrder: buildOrder,
      classifyKeyDown: classifyKeyDown,
      preloadList: preloadList,
      farewellTexts: farewellTexts
    };
    return;
  }

  // ---- page state ----

  let words = [];
  let index = 0;
  let target = '';
  let position = 0;
  let wrongCount = 0;
  const busy = common.busyFlag();
  let section = COPY_SECTION;
  let finished = false;
  let elements = null;
  const keys = new Map();

  const wait = common.delay;

  const { audio, play, rewardBells } = common;

  function isRunning() {
    return Boolean(document.body && document.body.classList.contains('running'));
  }

  function inputOpen() {
    return isRunning() && !busy.on && !finished && elements !== null;
  }

  function course() {
    return window.VelCourse || null;
  }

  function courseAnswer(name) {
    const shell = course();
    return shell && typeof shell[name] === 'function' ? shell[name]() : null;
  }

  function sectionLength() {
    const depth = courseAnswer('effectiveDepth');
    const limited = typeof depth === 'number' && Number.isFinite(depth) && depth > 0 ? Math.floor(depth) : WORD_POOL.length;
    return Math.min(limited, WORD_POOL.length);
  }

  function milestone(done, total) {
    const give = window.rewardMilestone;
    return typeof give === 'function' ? give(done, total, SHAKE_TARGET) : Promise.resolve();
  }

  // Where a restart of the program continues (the course script keeps it).
  function notePlace(module, number) {
    const shell = course();
    if (shell && typeof shell.notePlace === 'function') shell.notePlace(module, number);
  }

  function writeFlag(key) {
    if (courseAnswer('testJump') === true) return;
    try {
      window.localStorage.setItem(key, '1');
    } catch (error) {
      // Storage that cannot be written is ignored.
    }
  }

  function showError(error) {
    elements.error.textContent = error && error.message ? error.message : String(error);
    elements.error.hidden = false;
    console.warn('Module 3 could not start:', error);
  }

  // ---- board, monitor, lights ----

  function updateProgress(done, total) {
    elements.lights.forEach((light, i) => {
      light.classList.toggle('is-active', i < done);
      light.style.display = i < total ? '' : 'none';
    });
    elements.progress.setAttribute('aria-label', done + ' of ' + total + ' completed');
  }

  function emptyMonitor() {
    elements.output.replaceChildren(elements.caret);
  }

  function showTyped(character, className) {
    const span = document.createElement('span');
    span.className = className;
    span.textContent = character;
    elements.output.insertBefore(span, elements.caret);
    return span;
  }

  function setUpWord() {
    target = words[index];
    position = 0;
    wrongCount = 0;
    elements.board.textContent = target;
    emptyMonitor();
  }

  /** A fresh order for the section; at its last word when asked to, with the earlier lights lit. */
  function drawSection(atLastWord) {
    words = buildOrder(WORD_POOL, Math.random).slice(0, sectionLength());
    index = atLastWord ? words.length - 1 : 0;
    updateProgress(index, words.length);
    setUpWord();
  }

  function restartKeyAnimation(key, className) {
    if (!key) return;
    key.classList.remove('wrong-key', 'correct-key');
    void key.offsetWidth;
    key.classList.add(className);
  }

  // ---- spoken chains ----

  async function prompt() {
    await wait(PROMPT_START_MS);
    await play(pick(TYPING_PROMPTS, Math.random));
    await wait(PROMPT_TO_WORD_MS);
    await play(TEACHER_WORD(target));
  }

  async function memoryIntroduction() {
    await play(MEMORY_INTRODUCTION);
    await wait(OPENING_PAUSE_MS);
    await play(SECTION_BELL);
    await wait(OPENING_PAUSE_MS);
    await play(HERE_WE_GO);
    await prompt();
  }

  async function beginMemorySectionAfterCopy() {
    section = MEMORY_SECTION;
    notePlace(3, MEMORY_SECTION);
    document.body.classList.add('module3-section2');
    drawSection(false);
    await wait(BEFORE_MEMORY_SECTION_MS);
    await memoryIntroduction();
  }

  function buildFarewellLayer() {
    const language = window.VelInterfaceLanguage && typeof window.VelInterfaceLanguage.get === 'function'
      ? window.VelInterfaceLanguage.get() : 'en';
    const texts = farewellTexts(language);
    const layer = document.createElement('div');
    layer.id = 'farewell-layer';
    layer.className = 'farewell-layer';
    const praise = document.createElement('div');
    praise.className = 'farewell-image farewell-praise';
    const waving = document.createElement('div');
    waving.className = 'farewell-image farewell-waving';
    const message = document.createElement('div');
    message.className = 'farewell-message';
    texts.paragraphs.forEach((text) => {
      const paragraph = document.createElement('p');
      paragraph.textContent = text;
      message.appendChild(paragraph);
    });
    const home = document.createElement('button');
    home.type = 'button';
    home.id = 'farewell-home';
    home.className = 'farewell-home';
    home.textContent = texts.home;
    home.addEventListener('click', () => { window.location.href = HOME_PAGE; });
    message.appendChild(home);
    waving.appendChild(message);
    layer.appendChild(praise);
    layer.appendChild(waving);
    return layer;
  }

  async function farewell() {
    await wait(FAREWELL_DELAY_MS);
    const layer = buildFarewellLayer();
    document.body.appendChild(layer);
    for (const pause of FAREWELL_BLACK_MS) await wait(pause);
    layer.classList.add('show-praise');
    await wait(FAREWELL_PRAISE_FADE_MS);
    // The speech and the switch to the waving picture run side by side.
    const speech = play(FAREWELL_SPEECH).catch((error) => {
      console.warn('Module 3: the farewell speech could not be played.', error);
    });
    await wait(FAREWELL_WAVING_AFTER_SPEECH_START_MS);
    layer.classList.add('show-waving');
    await speech;
  }

  async function completeWord() {
    const done = index + 1;
    const total = words.length;
    updateProgress(done, total);
    await wait(COMPLETION_START_MS);
    await play(LEARNER_WORD(target));
    await wait(CHILD_TO_TEACHER_WORD_MS);
    await play(TEACHER_WORD(target));
    await wait(TEACHER_WORD_TO_PRAISE_MS);
    await play(pick(PRAISE, Math.random));
    await milestone(done, total);
    if (done < total) {
      index += 1;
      setUpWord();
      await prompt();
    } else if (section === COPY_SECTION) {
      writeFlag(SECTION1_COMPLETED_KEY);
      await beginMemorySectionAfterCopy();
    } else {
      writeFlag(MODULE_COMPLETED_KEY);
      // The course is finished: the next pass begins at Module 1.
      notePlace(1, 1);
      document.body.classList.add('module3-completed');
      finished = true;
      await farewell();
    }
  }

  async function rightKey(letter) {
    wrongCount = 0;
    if (section === MEMORY_SECTION && position === 0) elements.board.textContent = '';
    await busy.hold(async () => {
      const typed = showTyped(letter, 'typing-letter just-typed');
      const key = keys.get(letter);
      restartKeyAnimation(key, 'correct-key');
      await wait(RIGHT_KEY_HOP_MS);
      typed.classList.remove('just-typed');
      if (key) key.classList.remove('correct-key');
      position += 1;
      // "yo-yo": the hyphen types itself.
      while (target[position] === HYPHEN) {
        showTyped(HYPHEN, 'typing-letter');
        position += 1;
      }
      await play(LEARNER_LETTER(letter));
      if (position >= target.length) await completeWord();
    }, (error) => {
      console.warn('Module 3: the key sequence stopped.', error);
    });
  }

  function restartWord() {
    emptyMonitor();
    position = 0;
    wrongCount = 0;
    elements.board.textContent = target;
  }

  async function wrongKey(letter) {
    wrongCount += 1;
    restartKeyAnimation(keys.get(letter), 'wrong-key');
    if (section === COPY_SECTION && wrongCount < 2) return;
    await busy.hold(async () => {
      await wait(BEFORE_REACTION_MS);
      if (section === COPY_SECTION) {
        await play(pick(WRONG_KEY_REACTIONS, Math.random));
      } else if (wrongCount === 1) {
        await play(MEMORY_FIRST_WRONG);
      } else {
        restartWord();
        await wait(BEFORE_RESTART_LINES_MS);
        if (Math.random() < RESTART_LAUGH_PROBABILITY) await play(pick(RESTART_LAUGHS, Math.random));
        await play(pick(ENCOURAGEMENTS, Math.random));
      }
    }, (error) => {
      console.warn('Module 3: the wrong-key reaction stopped.', error);
    });
  }

  function typeLetter(letter) {
    if (!inputOpen()) return;
    if (letter === target[position]) {
      rightKey(letter);
    } else {
      wrongKey(letter);
    }
  }

  async function copyOpening() {
    await play(pick(COPY_OPENINGS, Math.random));
    await wait(OPENING_PAUSE_MS);
    await play(SECTION_BELL);
    await wait(OPENING_PAUSE_MS);
    await prompt();
  }

  async function start() {
    if (isRunning()) return;
    document.body.classList.add('running');
    notePlace(3, section);
    await busy.hold(async () => {
      // Inside the tap, before anything is awaited, so that audio may start.
      const unlocking = audio().unlock();
      drawSection(courseAnswer('testEnding') === true);
      const preloaded = audio().initialize(preloadList(rewardBells()));
      // The first line is asked for in the same step, so that its recording
      // loads ahead of the others and it waits for nothing else; keys open
      // only once every recording of the list is ready.
      const opening = section === MEMORY_SECTION ? memoryIntroduction() : copyOpening();
      await Promise.all([unlocking, opening]);
      await preloaded;
    }, showError);
  }

  // ---- page ----

  function buildKeyboard(container) {
    KEY_ROWS.forEach((letters) => {
      const row = document.createElement('div');
      row.className = 'typing-key-row';
      letters.split('').forEach((letter) => {
        const key = document.createElement('button');
        key.type = 'button';
        key.className = 'typing-key';
        key.dataset.char = letter;
        key.textContent = letter;
        key.addEventListener('click', () => {
          // A tapped key keeps no focus, so a later physical Enter cannot tap it again.
          key.blur();
          typeLetter(letter);
        });
        keys.set(letter, key);
        row.appendChild(key);
      });
      container.appendChild(row);
    });
    const spaceRow = document.createElement('div');
    spaceRow.className = 'typing-key-row';
    const space = document.createElement('button');
    space.type = 'button';
    space.className = 'typing-key typing-space';
    space.setAttribute('aria-label', 'space');
    space.tabIndex = -1;
    spaceRow.appendChild(space);
    container.appendChild(spaceRow);
  }

  function onKeyDown(event) {
    const meaning = classifyKeyDown(event, inputOpen());
    if (meaning === 'ignore') return;
    event.preventDefault();
    if (meaning !== 'space') typeLetter(meaning);
  }

  function onPageLoaded() {
    const shell = course();
    if (shell && typeof shell.addMenu === 'function') shell.addMenu(3);
    const byId = (id) => document.getElementById(id);
    const output = byId('typing-output');
    elements = {
      board: byId('typing-target-word'),
      output: output,
      caret: output.querySelector('.typing-caret'),
      progress: byId('module3-progress'),
      lights: Array.prototype.slice.call(document.querySelectorAll('#module3-progress .module3-progress-led')),
      error: byId('error')
    };
    const requested = parseInt(new URLSearchParams(window.location.search).get('devSection') || '1', 10);
    if (requested === MEMORY_SECTION) {
      section = MEMORY_SECTION;
      document.body.classList.add('module3-section2');
    }
    buildKeyboard(byId('typing-keyboard'));
    drawSection(courseAnswer('testEnding') === true);
    byId('start-button').addEventListener('click', start);
    // Start shows from here on (common.css): a press on it is now handled.
    document.body.classList.add('start-ready');
  }

  document.addEventListener('keydown', onKeyDown);
  // Deferred: the scripts after this one (the course menu among them) run
  // before DOMContentLoaded.
  document.addEventListener('DOMContentLoaded', onPageLoaded);
})();

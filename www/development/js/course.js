/* Course shell: the course menu and the navigation between the module pages.
   Publishes VelCourse. Every storage step is guarded; a failing step skips the
   steps after it and the navigation still happens. */
(function () {
  'use strict';

  // The product's public web site. The about page links to the same address;
  // tests/web/about-page.test.mjs keeps the two in step.
  const PUBLIC_SITE_URL = 'https://www.veltanor.com/';
  const HOST_HOSTNAME = 'veltanor.localhost';

  const MODULE_PAGES = { 1: 'module1.html', 2: 'module2.html', 3: 'module3.html' };

  const SECTION_ITEMS = [
    { number: 1, module: 1, section: 1, key: 'm11' },
    { number: 2, module: 1, section: 2, key: 'm12' },
    { number: 3, module: 1, section: 3, key: 'm13' },
    { number: 4, module: 2, section: 1, key: 'm21' },
    { number: 5, module: 2, section: 2, key: 'm22' },
    { number: 6, module: 3, section: 1, key: 'm31' },
    { number: 7, module: 3, section: 2, key: 'm32' }
  ];

  const TEXTS = {
    en: {
      menu: 'menu',
      m11: 'play words',
      m12: 'characters + sounds',
      m13: 'show me',
      m21: 'build words',
      m22: 'reading — choose word',
      m31: 'typewriter — copy',
      m32: 'typewriter — remember',
      about: 'about',
      home: 'home',
      previous: 'previous module',
      resetExercise: 'reset this exercise',
      reset: 'reset this module',
      resetAll: 'reset all',
      confirmResetExercise: 'reset this exercise?',
      confirmReset: 'reset this module?',
      confirmResetAll: 'reset all module progress?'
    },
    th: {
      menu: 'เมนู',
      m11: 'เล่นคำศัพท์',
      m12: 'ตัวอักษรและเสียง',
      m13: 'แสดงให้ดู',
      m21: 'สร้างคำ',
      m22: 'อ่าน — เลือกคำ',
      m31: 'พิมพ์ — คัดลอก',
      m32: 'พิมพ์ — จดจำ',
      about: 'เกี่ยวกับ',
      home: 'หน้าหลัก',
      previous: 'โมดูลก่อนหน้า',
      resetExercise: 'รีเซ็ตแบบฝึกหัดนี้',
      reset: 'รีเซ็ตโมดูลนี้',
      resetAll: 'รีเซ็ตทั้งหมด',
      confirmResetExercise: 'ต้องการรีเซ็ตแบบฝึกหัดนี้หรือไม่?',
      confirmReset: 'ต้องการรีเซ็ตโมดูลนี้หรือไม่?',
      confirmResetAll: 'ต้องการรีเซ็ตความคืบหน้าของทุกโมดูลหรือไม่?'
    }
  };

  const HOME_SIGN = '⌂';

  const KEY_SUMMARY = 'veltanor.module1.progress.v1';
  const KEY_SECTION_LIST_PREFIX = 'veltanor.module1.progress.v1.section.';
  const KEY_MODULE1_COMPLETED = 'veltanor.module1.completed';
  const KEY_MODULE2_UNLOCKED = 'veltanor.module2.unlocked';
  const KEY_MODULE2_PROGRESS = 'veltanor.module2.progress.v1';
  const KEY_MODULE2_COMPLETED = 'veltanor.module2.completed';
  const KEY_MODULE3_SECTION1_COMPLETED = 'veltanor.module3.section1.completed';
  const KEY_MODULE3_COMPLETED = 'veltanor.module3.completed';
  // Where the child last worked: { "module": 1-3, "section": 1-3 }. The
  // other records cannot tell a second pass from the first, so each module
  // page notes its section here when the child starts work in it, and the
  // section a module's end hands over to.
  const KEY_PLACE = 'veltanor.module.current.v1';
  const KEY_ABOUT_RETURN = 'veltanor.about.return';
  const LEARNER_RECORDS_PREFIX = 'veltanor.module';

  // ---- page address ----

  function queryValue(name) {
    try {
      return new URLSearchParams(window.location.search).get(name);
    } catch (error) {
      return null;
    }
  }

  // Decimal whole number from the leading digits, as the module pages read it.
  function wholeNumber(text) {
    if (text === null || text === undefined) return null;
    const value = parseInt(String(text), 10);
    return Number.isFinite(value) ? value : null;
  }

  function isModule(value) {
    return value === 1 || value === 2 || value === 3;
  }

  function requestedModule() {
    const value = wholeNumber(queryValue('module'));
    return isModule(value) ? value : null;
  }

  function explicitDepth() {
    const value = wholeNumber(queryValue('depth'));
    return value !== null && value > 0 ? value : null;
  }

  function depthSuffix(separator) {
    const depth = explicitDepth();
    return depth === null ? '' : separator + 'depth=' + depth;
  }

  function navigateTo(address) {
    window.location.href = address;
  }

  function go(module) {
    if (!isModule(module)) return;
    navigateTo(MODULE_PAGES[module] + depthSuffix('?'));
  }

  function launchSection(module, section, ending) {
    void ending; // only developer mode would honour it
    if (!isModule(module)) return;
    navigateTo(MODULE_PAGES[module] + '?devSection=' + encodeURIComponent(String(section)) + depthSuffix('&'));
  }

  // ---- developer mode ----

  function insideDesktopHost() {
    if (window.__VELTANOR_HOST__) return true;
    try {
      return window.location.hostname === HOST_HOSTNAME;
    } catch (error) {
      return false;
    }
  }

  function isDesktopBrowser() {
    const agent = (navigator && navigator.userAgent) || '';
    return !/android|iphone|ipad|ipod/i.test(agent);
  }

  function cameFromPublicSite() {
    try {
      if (!document.referrer) return false;
      return new URL(document.referrer).hostname === new URL(PUBLIC_SITE_URL).hostname;
    } catch (error) {
      return false;
    }
  }

  function isDevelopment() {
    if (insideDesktopHost()) return false;
    return isDesktopBrowser() && cameFromPublicSite();
  }

  function isNativeRuntime() {
    try {
      const capacitor = window.Capacitor;
      return !!(capacitor && typeof capacitor.isNativePlatform === 'function' && capacitor.isNativePlatform());
    } catch (error) {
      return false;
    }
  }

  // ---- texts ----

  // The interface language, "en" or "th"; an unusable language object means
  // English.
  function currentLanguage() {
    const language = window.VelInterfaceLanguage;
    try {
      if (language && typeof language.get === 'function' && language.get() === 'th') return 'th';
    } catch (error) {
      // an unusable language object means English
    }
    return 'en';
  }

  function text(key, language) {
    const table = TEXTS[language || currentLanguage()] || TEXTS.en;
    if (Object.prototype.hasOwnProperty.call(table, key)) return table[key];
    if (Object.prototype.hasOwnProperty.call(TEXTS.en, key)) return TEXTS.en[key];
    return key;
  }

  // ---- storage steps ----

  // Runs the steps in order; the first failure skips the rest, silently.
  function guardedSteps(steps) {
    try {
      for (let i = 0; i < steps.length; i += 1) steps[i]();
    } catch (error) {
      // storage refused: the caller navigates anyway
    }
  }

  function removeLocal(key) {
    return () => { window.localStorage.removeItem(key); };
  }

  function readModule1SummarySection() {
    const raw = window.localStorage.getItem(KEY_SUMMARY);
    if (raw === null) return null;
    const summary = JSON.parse(raw);
    return summary && typeof summary === 'object' ? summary.section : null;
  }

  function activeSection(module) {
    const fromAddress = wholeNumber(queryValue('devSection'));
    if (fromAddress === 1 || fromAddress === 2 || fromAddress === 3) return fromAddress;
    if (module === 1) {
      try {
        const fromSummary = readModule1SummarySection();
        if (fromSummary === 1 || fromSummary === 2 || fromSummary === 3) return fromSummary;
      } catch (error) {
        // unreadable summary: the first section
      }
    }
    return 1;
  }

  function exerciseResetSteps(module, section) {
    if (module === 1) {
      const steps = [
        removeLocal(KEY_SECTION_LIST_PREFIX + section),
        () => {
          window.localStorage.setItem(KEY_SUMMARY, JSON.stringify({ section: section, completed: [] }));
        }
      ];
      if (section === 3) steps.push(removeLocal(KEY_MODULE1_COMPLETED));
      return steps;
    }
    if (module === 2) {
      if (section === 1) return [removeLocal(KEY_MODULE2_PROGRESS)];
      if (section === 2) return [removeLocal(KEY_MODULE2_COMPLETED)];
      return [];
    }
    if (section === 1) return [removeLocal(KEY_MODULE3_SECTION1_COMPLETED)];
    if (section === 2) return [removeLocal(KEY_MODULE3_COMPLETED)];
    return [];
  }

  function moduleResetKeys(module) {
    if (module === 2) return [KEY_MODULE2_PROGRESS, KEY_MODULE2_COMPLETED];
    if (module === 3) return [KEY_MODULE3_SECTION1_COMPLETED, KEY_MODULE3_COMPLETED];
    return [
      KEY_SECTION_LIST_PREFIX + '1',
      KEY_SECTION_LIST_PREFIX + '2',
      KEY_SECTION_LIST_PREFIX + '3',
      KEY_SUMMARY,
      KEY_MODULE1_COMPLETED,
      KEY_MODULE2_UNLOCKED
    ];
  }

  // ---- where a restart resumes ----

  const RESUME_KEYS = [KEY_PLACE, KEY_MODULE1_COMPLETED, KEY_MODULE2_PROGRESS, KEY_MODULE2_COMPLETED,
    KEY_MODULE3_SECTION1_COMPLETED, KEY_MODULE3_COMPLETED];

  const SECTIONS_OF_MODULE = { 1: 3, 2: 2, 3: 2 };

  function isSectionOf(module, section) {
    return isModule(module) && Number.isInteger(section) && section >= 1 && section <= SECTIONS_OF_MODULE[module];
  }

  // The noted place, or null when none is stored or it is unreadable.
  function parsePlace(raw) {
    try {
      const place = JSON.parse(raw);
      return place && isSectionOf(place.module, place.section) ? { module: place.module, section: place.section } : null;
    } catch (error) {
      return null;
    }
  }

  // The storage step that notes a place, for a sequence of guarded steps.
  function placeStep(module, section) {
    return () => {
      window.localStorage.setItem(KEY_PLACE, JSON.stringify({ module: module, section: section }));
    };
  }

  // The section a module page shows for an address's devSection of 1 to 3:
  // Module 2 reads for 2 and 3, Module 3 types from memory for 2 alone.
  function sectionShown(module, section) {
    if (module === 2) return section >= 2 ? 2 : 1;
    if (module === 3) return section === 2 ? 2 : 1;
    return section;
  }

  function notePlace(module, section) {
    if (!isSectionOf(module, section)) return;
    guardedSteps([placeStep(module, section)]);
  }

  // Module 2 records { "section": 2 } once its words are built.
  function module2WordsBuilt(raw) {
    try {
      const record = JSON.parse(raw);
      return Boolean(record) && record.section === 2;
    } catch (error) {
      return false;
    }
  }

  // The module and section that the landing page leads into: the noted
  // place, in any pass of the course. Without one (records kept from before
  // places were noted), from the stored records by key: the furthest module
  // the child has reached, never one before a module it has finished; once
  // the whole course is finished the road begins again at Module 1, every
  // record kept. A reset that removes a module's flags moves the restart
  // back. Module 1's own summary picks its section (section null); a later
  // module reopens its second section when that is where the child was.
  function resumePlace(records) {
    function set(key) { return records[key] === '1'; }
    const noted = parsePlace(records[KEY_PLACE]);
    if (noted !== null) return { module: noted.module, section: noted.module === 1 ? null : noted.section };
    if (set(KEY_MODULE3_SECTION1_COMPLETED) && set(KEY_MODULE3_COMPLETED)) return { module: 1, section: null };
    if (set(KEY_MODULE2_COMPLETED) || set(KEY_MODULE3_SECTION1_COMPLETED)) {
      return { module: 3, section: set(KEY_MODULE3_SECTION1_COMPLETED) ? 2 : 1 };
    }
    const wordsBuilt = module2WordsBuilt(records[KEY_MODULE2_PROGRESS]);
    if (wordsBuilt || set(KEY_MODULE1_COMPLETED)) return { module: 2, section: wordsBuilt ? 2 : 1 };
    return { module: 1, section: null };
  }

  // Storage that refuses leaves the records it could not read absent.
  function resumeAddress() {
    const records = {};
    guardedSteps(RESUME_KEYS.map((key) => {
      return () => { records[key] = window.localStorage.getItem(key); };
    }));
    const place = resumePlace(records);
    return MODULE_PAGES[place.module] + (place.section === 2 ? '?devSection=2' : '');
  }

  // The module's records, then its first section as the place: the section
  // the reset opens.
  function clearModule(module) {
    guardedSteps(moduleResetKeys(module).map(removeLocal).concat([placeStep(module, 1)]));
  }

  function clearAllProgress() {
    guardedSteps([
      () => {
        const storage = window.localStorage;
        const doomed = [];
        for (let i = 0; i < storage.length; i += 1) {
          const key = storage.key(i);
          if (key !== null && key.indexOf(LEARNER_RECORDS_PREFIX) === 0) doomed.push(key);
        }
        doomed.forEach((key) => { storage.removeItem(key); });
      },
      () => { window.sessionStorage.removeItem(KEY_ABOUT_RETURN); }
    ]);
  }

  function confirmed(key) {
    try {
      return window.confirm(text(key)) === true;
    } catch (error) {
      return false;
    }
  }

  // ---- menu ----

  let menuModule = null;

  function actionModule() {
    return isModule(menuModule) ? menuModule : 1;
  }

  function openAbout() {
    try {
      const address = new URL(window.location.href);
      if (menuModule === 1) {
        const fromAddress = wholeNumber(address.searchParams.get('devSection'));
        let section = fromAddress !== null && fromAddress !== 0 ? fromAddress : null;
        if (section === null) {
          const fromSummary = readModule1SummarySection();
          section = Number.isInteger(fromSummary) ? fromSummary : 1;
        }
        address.searchParams.set('devSection', String(section));
      }
      window.sessionStorage.setItem(KEY_ABOUT_RETURN, address.href);
    } catch (error) {
      // nothing stored: the about page then returns to the landing page
    }
    navigateTo('about.html');
  }

  function goHome() {
    guardedSteps([() => { window.sessionStorage.removeItem(KEY_ABOUT_RETURN); }]);
    navigateTo('index.html');
  }

  function resetExercise() {
    if (!confirmed('confirmResetExercise')) return;
    const module = actionModule();
    const section = activeSection(module);
    // The section the reset opens is where a restart goes on, whichever
    // module the child was in before.
    guardedSteps(exerciseResetSteps(module, section).concat([placeStep(module, sectionShown(module, section))]));
    launchSection(module, section);
  }

  function resetCurrent() {
    if (!confirmed('confirmReset')) return;
    const module = actionModule();
    clearModule(module);
    launchSection(module, 1);
  }

  function resetAll() {
    if (!confirmed('confirmResetAll')) return;
    clearAllProgress();
    navigateTo('index.html');
  }

  function makeItem(key, onClick, className) {
    const item = document.createElement('button');
    item.type = 'button';
    item.className = className || 'course-menu-item';
    item.setAttribute('data-course-text', key);
    item.addEventListener('click', onClick);
    return item;
  }

  function sectionLabel(item, language) {
    return item.number + '. ' + text(item.key, language);
  }

  function homeLabel(language) {
    return HOME_SIGN + '  ' + text('home', language);
  }

  function labelMenu(wrapper, language) {
    const button = wrapper.querySelector('.course-menu-button');
    if (button) button.setAttribute('aria-label', text('menu', language));
    const elements = wrapper.querySelectorAll('.course-menu-panel [data-course-text]');
    Array.prototype.forEach.call(elements, (element) => {
      const key = element.getAttribute('data-course-text');
      const number = element.dataset.courseNumber;
      if (number) {
        element.textContent = number + '. ' + text(key, language);
      } else if (element.classList.contains('course-home-button')) {
        element.textContent = homeLabel(language);
        element.setAttribute('aria-label', text('home', language));
      } else {
        element.textContent = text(key, language);
      }
    });
  }

  function addMenu(current) {
    menuModule = isModule(current) ? current : null;
    const language = currentLanguage();

    const wrapper = document.createElement('div');
    wrapper.className = 'course-menu';

    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'course-menu-button';
    for (let bar = 0; bar < 3; bar += 1) {
      const line = document.createElement('span');
      line.className = 'course-menu-bar';
      button.appendChild(line);
    }

    const panel = document.createElement('div');
    panel.className = 'course-menu-panel';
    panel.hidden = true;

    const grid = document.createElement('div');
    grid.className = 'course-menu-grid';
    SECTION_ITEMS.forEach((item) => {
      const element = makeItem(item.key, () => { launchSection(item.module, item.section); });
      element.dataset.courseNumber = String(item.number);
      element.textContent = sectionLabel(item, language);
      grid.appendChild(element);
    });
    grid.appendChild(makeItem('about', openAbout));
    grid.appendChild(makeItem('home', goHome, 'course-menu-item course-home-button'));

    const actions = document.createElement('div');
    actions.className = 'course-menu-actions';
    if (menuModule === 2 || menuModule === 3) {
      actions.appendChild(makeItem('previous', () => { go(menuModule - 1); }));
    }
    actions.appendChild(makeItem('resetExercise', resetExercise));
    actions.appendChild(makeItem('reset', resetCurrent));
    actions.appendChild(makeItem('resetAll', resetAll));

    panel.appendChild(grid);
    panel.appendChild(actions);
    wrapper.appendChild(button);
    wrapper.appendChild(panel);
    labelMenu(wrapper, language);

    button.addEventListener('click', () => {
      panel.hidden = !panel.hidden;
    });

    const host = document.getElementById('app-canvas') || document.body;
    host.appendChild(wrapper);

    window.addEventListener('veltanor-language-change', (event) => {
      const announced = event && event.detail && event.detail.language === 'th' ? 'th' : 'en';
      labelMenu(wrapper, announced);
    });
  }

  if (isNativeRuntime()) document.documentElement.classList.add('veltanor-native');

  window.VelCourse = {
    requestedModule: requestedModule,
    explicitDepth: explicitDepth,
    effectiveDepth: explicitDepth,
    demoMode: () => false,
    setDemoMode: (on) => { void on; },
    go: go,
    resumeAddress: resumeAddress,
    notePlace: notePlace,
    addMenu: addMenu,
    isDevelopment: isDevelopment,
    testEnding: () => false,
    testJump: () => false,
    launchSection: launchSection
  };
})();

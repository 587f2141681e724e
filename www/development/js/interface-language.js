/*
 * VelInterfaceLanguage: whether the interface texts are English ("en") or Thai
 * ("th"). Decided once per page load: a stored manual choice first, then the
 * browser's first language, then a country lookup. Every decision sets the
 * html lang attribute and is announced as "veltanor-language-change".
 */
(function () {
  'use strict';

  const MANUAL_CHOICE_KEY = 'vel-tanor-language-manual';
  const CHANGE_EVENT = 'veltanor-language-change';
  const COUNTRY_LOOKUP_PATH = '/geo-country';

  let currentLanguage = 'en';
  let ready = false;

  function normalise(language) {
    return language === 'th' ? 'th' : 'en';
  }

  // Storage that refuses access counts as no stored choice.
  function readManualChoice() {
    try {
      const stored = window.localStorage.getItem(MANUAL_CHOICE_KEY);
      return stored === 'en' || stored === 'th' ? stored : null;
    } catch (ignored) {
      return null;
    }
  }

  function storeManualChoice(language) {
    try {
      window.localStorage.setItem(MANUAL_CHOICE_KEY, language);
    } catch (ignored) {
      // Not remembered; the page still switches.
    }
  }

  function announce(language) {
    currentLanguage = normalise(language);
    ready = true;
    document.documentElement.setAttribute('lang', currentLanguage);
    window.dispatchEvent(new CustomEvent(CHANGE_EVENT, { detail: { language: currentLanguage } }));
  }

  function browserLanguage() {
    const list = navigator.languages;
    if (list && list.length > 0 && list[0]) return String(list[0]);
    return navigator.language ? String(navigator.language) : '';
  }

  function askCountry() {
    fetch(COUNTRY_LOOKUP_PATH, { cache: 'no-store' }).then((response) => {
      return response.ok ? response.text() : '';
    }).catch(() => {
      return '';
    }).then((country) => {
      // A choice made with set() while the lookup ran is not overridden.
      if (ready) return;
      announce(country.trim().toUpperCase() === 'TH' ? 'th' : 'en');
    });
  }

  function detect() {
    const manual = readManualChoice();
    if (manual) {
      announce(manual);
      return;
    }
    const preferred = browserLanguage();
    if (preferred) {
      announce(preferred.toLowerCase().indexOf('th') === 0 ? 'th' : 'en');
      return;
    }
    askCountry();
  }

  window.VelInterfaceLanguage = {
    get() {
      return currentLanguage;
    },
    isReady() {
      return ready;
    },
    set(language) {
      const chosen = normalise(language);
      storeManualChoice(chosen);
      announce(chosen);
    },
    choose(englishText, thaiText) {
      return currentLanguage === 'th' ? thaiText : englishText;
    },
  };

  detect();
})();

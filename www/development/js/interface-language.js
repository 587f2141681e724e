/*
 * VelInterfaceLanguage: whether the interface texts are English ("en") or Thai
 * ("th"). Decided once per page load: a stored manual choice first, then the
 * browser's first language, then a country lookup. Every decision sets the
 * html lang attribute and is announced as "veltanor-language-change".
 */
(function () {
  'use strict';

  var MANUAL_CHOICE_KEY = 'vel-tanor-language-manual';
  var CHANGE_EVENT = 'veltanor-language-change';
  var COUNTRY_LOOKUP_PATH = '/geo-country';

  var currentLanguage = 'en';
  var ready = false;

  function normalise(language) {
    return language === 'th' ? 'th' : 'en';
  }

  // Storage that refuses access counts as no stored choice.
  function readManualChoice() {
    try {
      var stored = window.localStorage.getItem(MANUAL_CHOICE_KEY);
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
    var list = navigator.languages;
    if (list && list.length > 0 && list[0]) return String(list[0]);
    return navigator.language ? String(navigator.language) : '';
  }

  function askCountry() {
    fetch(COUNTRY_LOOKUP_PATH, { cache: 'no-store' }).then(function (response) {
      return response.ok ? response.text() : '';
    }).catch(function () {
      return '';
    }).then(function (country) {
      // A choice made with set() while the lookup ran is not overridden.
      if (ready) return;
      announce(country.trim().toUpperCase() === 'TH' ? 'th' : 'en');
    });
  }

  function detect() {
    var manual = readManualChoice();
    if (manual) {
      announce(manual);
      return;
    }
    var preferred = browserLanguage();
    if (preferred) {
      announce(preferred.toLowerCase().indexOf('th') === 0 ? 'th' : 'en');
      return;
    }
    askCountry();
  }

  window.VelInterfaceLanguage = {
    get: function () {
      return currentLanguage;
    },
    isReady: function () {
      return ready;
    },
    set: function (language) {
      var chosen = normalise(language);
      storeManualChoice(chosen);
      announce(chosen);
    },
    choose: function (englishText, thaiText) {
      return currentLanguage === 'th' ? thaiText : englishText;
    },
  };

  detect();
})();

// ESLint over the web application (www/) and the tests (tests/): the
// recommended rules and one dialect, const and let in place of var. Run by
// the ctest test web.lint (tests/web/CMakeLists.txt).
const js = require('@eslint/js');
const globals = require('globals');

// The global objects that the page scripts publish, as the tests read them
// inside a page.
const PAGE_GLOBALS = Object.fromEntries([
  'AudioManager', 'VelCourse', 'VelInterfaceLanguage', 'VelRewards', 'VelWordMatcher', 'VelCommon',
  'rewardShake', 'rewardRainbow', 'rewardMilestone', 'setScale', 'PLATFORM',
  // A test probe's (tests/web/support/page-probes.mjs).
  'track',
].map((name) => [name, 'readonly']));

module.exports = [
  {
    // The host tests' page steps are bodies of async functions (top-level
    // await and return), not whole scripts.
    ignores: ['tests/host/*.js'],
  },
  js.configs.recommended,
  {
    rules: {
      'no-var': 'error',
      'prefer-const': 'error',
      // A caught error that is not used is how "ignore this failure" reads here.
      'no-unused-vars': ['error', { caughtErrors: 'none' }],
    },
  },
  {
    // The page scripts: classic scripts of the browser. Under Node a module
    // page script only exports its plain logic (module, require).
    files: ['www/**/*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: { ...globals.browser, module: 'readonly', require: 'readonly' },
    },
  },
  {
    // Node test files; the functions they hand to a page run in the browser.
    files: ['tests/**/*.mjs'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.node, ...globals.browser, ...PAGE_GLOBALS },
    },
  },
  {
    files: ['eslint.config.js'],
    languageOptions: { sourceType: 'commonjs', globals: globals.node },
  },
];

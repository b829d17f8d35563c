// ESLint for the page's scripts, the build's, their tests and the benchmark: `npm run lint`.
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['build*/**', 'node_modules/**'] },
  js.configs.recommended,
  {
    // The page: modules in a browser.
    files: ['web/*.js'],
    languageOptions: { globals: { ...globals.browser } },
  },
  {
    files: ['web/sw.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.serviceworker } },
  },
  {
    // What runs under Node: the build's scripts, the tests, the benchmark.
    files: ['web/*.mjs', 'tests/*.mjs', 'tests/web/*.mjs', 'bench/*.mjs', 'eslint.config.js'],
    languageOptions: { globals: { ...globals.node } },
  },
  {
    // The tests' and the benchmark's functions that run in the page.
    files: ['tests/web/*.mjs', 'bench/*.mjs'],
    languageOptions: { globals: { ...globals.browser, oprychy: 'readonly', noteStatus: 'readonly' } },
  },
];

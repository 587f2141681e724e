// The milestone rule that Modules 1 to 3 share, taken from js/rewards.js
// itself (under Node it only exports the rule).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const rewards = require('../../www/development/js/rewards.js');

test('milestones: shake at 5, rainbow at 15, shake then rainbow at the last', async () => {
  const cases = [
    // Module 2's build words (18), the sections of 26, and shortened sections.
    [[5, 18], ['shake']], [[15, 18], ['rainbow']], [[18, 18], ['shake', 'rainbow']],
    [[1, 18], []], [[6, 18], []], [[17, 18], []],
    [[5, 26], ['shake']], [[15, 26], ['rainbow']], [[26, 26], ['shake', 'rainbow']], [[4, 26], []],
    [[5, 5], ['shake']], [[15, 15], ['rainbow']], [[1, 1], ['shake', 'rainbow']], [[2, 2], ['shake', 'rainbow']],
  ];
  for (const [[count, total], expected] of cases) {
    const given = [];
    // Each reward takes a moment: the shake is over before the rainbow starts.
    const reward = (name) => () => new Promise((resolve) => setTimeout(() => { given.push(name); resolve(); }, 1));
    await rewards.milestoneRewards(count, total, { shake: reward('shake'), rainbow: reward('rainbow') });
    assert.deepEqual(given, expected, `${count} of ${total}`);
  }
});

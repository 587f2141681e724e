// The helpers that the module pages share, taken from js/common.js itself
// (under Node it only exports them): the busy flag of the spoken chains and
// the desktop sheet's width.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const common = require('../../www/development/js/common.js');

test('busy flag: on while a chain runs, a run meanwhile dropped, off after it unless the page stays busy', async () => {
  const flag = common.busyFlag();
  const ran = [];
  const errors = [];
  let finish;
  const first = flag.run(() => new Promise((resolve) => { ran.push('first'); finish = resolve; }), (error) => errors.push(error));
  assert.equal(flag.on, true);
  await flag.run(async () => { ran.push('dropped'); }, (error) => errors.push(error));
  finish();
  await first;
  assert.equal(flag.on, false);

  // hold runs even while the flag is on (a chain that goes on into the next one).
  await flag.hold(async () => {
    await flag.hold(async () => { ran.push('nested'); }, (error) => errors.push(error));
    ran.push('outer');
  }, (error) => errors.push(error));
  await flag.run(async () => { throw new Error('no clip'); }, (error) => errors.push(error.message));
  assert.equal(flag.on, false, 'a failed chain turns the flag off');

  await flag.run(async () => { flag.stayBusy(); }, (error) => errors.push(error));
  assert.equal(flag.on, true, 'the page is being left');
  await flag.run(async () => { ran.push('after leaving'); }, (error) => errors.push(error));
  assert.deepEqual(ran, ['first', 'nested', 'outer']);
  assert.deepEqual(errors, ['no clip']);
});

test('desktop sheet width: the window\'s width up to 9:16, its height\'s 9/16 beyond, never rounded up', () => {
  for (const [width, height, expected] of [
    [396, 704, 396], // the program's window: exactly 9:16
    [300, 704, 300], // narrower: the surround below the sheet
    [397, 704, 396], // a pixel wider: the height decides
    [1280, 720, 405],
    [1920, 1001, 563.06], // 563.0625
    [1000, 0, 1000], // no height known: the width alone
    [0, 0, 1],
  ]) {
    assert.equal(common.desktopSheetWidth(width, height), expected, `${width} x ${height}`);
  }
});

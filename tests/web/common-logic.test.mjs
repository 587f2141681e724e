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

// A picture whose decoding the test ends: `finish(ok)`.
function fakePicture(name) {
  const classes = new Set();
  const picture = {
    src: name, decoding: 0, finish: null, finished: false,
    classList: { add: (c) => classes.add(c), remove: (c) => classes.delete(c) },
    pending: () => classes.has('pending'),
    decode() {
      picture.decoding += 1;
      return new Promise((resolve, reject) => {
        picture.finish = (ok) => {
          picture.finished = true;
          if (ok) resolve(); else reject(new Error('broken'));
        };
      });
    },
  };
  return picture;
}

test('pictures shown once decoded: a few decoded at a time, each shown as its own decoding ends', async () => {
  const pictures = Array.from({ length: 26 }, (_, i) => fakePicture(`card-${i}.webp`));
  const all = common.showOnceDecoded(pictures, 'pending');
  const turn = () => new Promise((resolve) => setImmediate(resolve));
  const decoding = () => pictures.filter((picture) => picture.decoding && !picture.finished);
  await turn();
  assert.ok(pictures.every((picture) => picture.pending()), 'every picture unseen until its decoding ends');
  assert.ok(decoding().length >= 1 && decoding().length <= 4, `${decoding().length} decoded at once`);
  // Ended out of order, one broken, one given a new source meanwhile.
  pictures[2].src = 'other.webp';
  let ended = 0;
  while (decoding().length) {
    const [first, ...rest] = decoding();
    const picture = rest.length ? rest.at(-1) : first;
    picture.finish(picture !== pictures[1]);
    await turn();
    ended += 1;
    assert.ok(decoding().length <= 4);
    if (picture !== pictures[2]) assert.equal(picture.pending(), false, `${picture.src} shown once its decoding ended`);
  }
  await all;
  assert.equal(ended, 26);
  assert.ok(pictures.every((picture) => picture.decoding === 1), 'each decoded once');
  assert.equal(pictures[2].pending(), true, 'a picture whose source changed waits for its newer turn');
  assert.equal(pictures[1].pending(), false, 'a broken picture shows as the engine shows it');
});

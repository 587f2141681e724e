// Unit tests of the word matcher's signal processing and reference cache.
// The page script is loaded unchanged into a Node vm realm whose global holds
// fakes of fetch and of the audio context's decoder.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import vm from "node:vm";

const SCRIPT_PATH = fileURLToPath(new URL("../../www/development/js/word-matcher.js", import.meta.url));
const SCRIPT = readFileSync(SCRIPT_PATH, "utf8");

// A realm with the matcher loaded. `recordings` maps a reference URL to
// {samples, sampleRate} (decoded), to an HTTP status number (refused), to
// "never" (no answer at all), or to a list of those, one for each fetch in
// turn. With `longWaitsAtOnce` a timer of 10 s or more fires at once.
// `contexts` lists every audio context the matcher made: { kind, options,
// decodes } ("standard" or "offline"); `fetches` every fetch, and `inFlight`
// how many reference loads ran at once at most. `clockStepMs` makes the
// realm's clock advance that much at every reading.
function loadMatcher({ recordings = {}, withAudioContext = true, clockStepMs = 0, longWaitsAtOnce = false } = {}) {
  const fetches = [];
  const logLines = [];
  const contexts = [];
  const loads = { running: 0, inFlight: 0 };
  function decoderFor(kind) {
    return class {
      constructor(...options) {
        this.record = { kind, options, decodes: 0 };
        contexts.push(this.record);
      }
      decodeAudioData(bytes) {
        this.record.decodes += 1;
        const decoded = JSON.parse(Buffer.from(bytes).toString("utf8"));
        return new Promise((resolve) => setTimeout(resolve, 1)).then(() => {
          loads.running -= 1;
          return { sampleRate: decoded.sampleRate, getChannelData: () => Float32Array.from(decoded.samples) };
        });
      }
      close() {
        return Promise.resolve();
      }
    };
  }
  let clock = 0;
  const sandbox = {
    console: { log: (...items) => logLines.push(items.join(" ")), warn() {}, error() {} },
    setTimeout: (callback, ms, ...rest) => setTimeout(callback, longWaitsAtOnce && ms >= 10000 ? 0 : ms, ...rest),
    clearTimeout,
    AbortController,
    performance: { now: () => (clock += clockStepMs) },
    fetch: async (url, options) => {
      const key = url.replace(/[?&]vtdev=[0-9a-z]+$/, "");
      const answers = recordings[key];
      const entry = Array.isArray(answers) ? answers[fetches.filter((f) => f.key === key).length] : answers;
      fetches.push({ url, options, key });
      if (entry === "never") return new Promise(() => {});
      if (entry === undefined || typeof entry === "number") {
        return { ok: false, status: entry ?? 404, arrayBuffer: async () => new ArrayBuffer(0) };
      }
      loads.running += 1;
      loads.inFlight = Math.max(loads.inFlight, loads.running);
      const bytes = Buffer.from(JSON.stringify({ sampleRate: entry.sampleRate, samples: Array.from(entry.samples) }));
      return { ok: true, status: 200, arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length) };
    },
  };
  const FakeOfflineAudioContext = decoderFor("offline");
  if (withAudioContext) {
    sandbox.AudioContext = decoderFor("standard");
    sandbox.OfflineAudioContext = FakeOfflineAudioContext;
  }
  const realm = vm.createContext(sandbox);
  vm.runInContext(SCRIPT, realm, { filename: SCRIPT_PATH });
  return { matcher: realm.VelWordMatcher, realm, fetches, logLines, contexts, loads, FakeOfflineAudioContext };
}

const { signal } = loadMatcher().matcher;

// A voiced test signal: a few harmonics under a smooth envelope.
function vowel(seconds, rate, pitch = 220, start = 0) {
  const out = new Float32Array(Math.round(seconds * rate));
  for (let i = 0; i < out.length; i += 1) {
    const t = i / rate;
    const envelope = Math.sin(Math.PI * i / out.length);
    let v = 0;
    for (let h = 1; h <= 5; h += 1) v += Math.sin(2 * Math.PI * pitch * h * t + start * h) / h;
    out[i] = 0.4 * envelope * v;
  }
  return out;
}

function closeTo(actual, expected, tolerance, message) {
  assert.ok(Math.abs(actual - expected) <= tolerance, `${message}: ${actual} is not within ${tolerance} of ${expected}`);
}

test("the mel filter bank has the 20 listed edge bins", () => {
  assert.deepEqual(Array.from(signal.MEL_EDGE_BINS),
    [2, 4, 7, 10, 13, 17, 21, 25, 29, 34, 40, 46, 53, 60, 68, 77, 87, 97, 109, 122]);
});

test("resampling to 8 kHz", async (t) => {
  await t.test("equal rates give an unchanged copy", () => {
    const input = Float32Array.from([0.1, -0.2, 0.3, 0.25]);
    const out = signal.resample(input, 8000);
    assert.notEqual(out, input);
    assert.deepEqual(Array.from(out), Array.from(input));
  });
  await t.test("48 kHz keeps every sixth sample, unfiltered", () => {
    const input = Float32Array.from({ length: 61 }, (_, i) => Math.fround(Math.sin(i)));
    const out = signal.resample(input, 48000);
    assert.equal(out.length, 10);
    out.forEach((v, i) => assert.equal(v, input[6 * i]));
  });
  const cases = [
    // rate, input, expected output (linear interpolation at p = i * rate / 8000)
    { rate: 12000, input: [0, 1, 2, 3, 4, 5], expected: [0, 1.5, 3, 4.5] },
    { rate: 4000, input: [0, 2, 4], expected: [0, 1, 2, 3, 4, 4] }, // past the end reads the last sample
    { rate: 48000, input: [0.5, 0.25], expected: [0.5] }, // never fewer than one sample
  ];
  for (const { rate, input, expected } of cases) {
    await t.test(`unequal rate ${rate} Hz`, () => {
      const out = Array.from(signal.resample(Float64Array.from(input), rate));
      assert.equal(out.length, expected.length);
      out.forEach((v, i) => closeTo(v, expected[i], 1e-12, `sample ${i}`));
    });
  }
});

// A signal of 80-sample blocks, each filled with a constant of the given level.
function blocks(levels, tail = 0) {
  const out = new Float64Array(levels.length * 80 + tail);
  levels.forEach((level, b) => out.fill(level, b * 80, (b + 1) * 80));
  return out;
}

test("silence trim", async (t) => {
  const cases = [
    {
      name: "a quiet signal keeps its last two whole blocks and the tail",
      input: blocks([0.001, 0.002, 0.003, 0.004, 0.005], 30), start: 3 * 80, end: 5 * 80 + 30,
    },
    { name: "a quiet signal of one whole block is kept whole", input: blocks([0.005], 40), start: 0, end: 120 },
    { name: "a loud first block starts at the first sample", input: blocks([0.5, 0, 0, 0, 0, 0, 0]), start: 0, end: 3 * 80 },
    { name: "a loud second block starts at the first sample", input: blocks([0, 0.5, 0, 0, 0, 0, 0]), start: 0, end: 4 * 80 },
    {
      name: "two blocks of margin around the loud part",
      input: blocks([0, 0, 0, 0, 0, 0.3, 0.5, 0.3, 0, 0, 0, 0, 0, 0]), start: 3 * 80, end: 10 * 80,
    },
    {
      // threshold 0.16 * 0.5 = 0.08: 0.07 is below it, 0.08 reaches it
      name: "the threshold is 0.16 of the loudest block",
      input: blocks([0, 0, 0, 0.07, 0.08, 0.5, 0.08, 0.07, 0, 0, 0, 0]), start: 2 * 80, end: 9 * 80,
    },
    { name: "an empty signal stays empty", input: new Float64Array(0), start: 0, end: 0 },
  ];
  for (const { name, input, start, end } of cases) {
    await t.test(name, () => {
      const out = signal.trim(input);
      assert.deepEqual(Array.from(out), Array.from(input.slice(start, end)));
    });
  }
});

test("normalisation removes the mean and scales the peak to 1", () => {
  const out = signal.normalize(Float64Array.from([1, 2, 3, 6]));
  // mean 3: -2, -1, 0, 3; peak 3
  [-2 / 3, -1 / 3, 0, 1].forEach((v, i) => closeTo(out[i], v, 1e-12, `sample ${i}`));
  const faint = signal.normalize(Float64Array.from([0.00005, -0.00005, 0.00005, -0.00005]));
  assert.deepEqual(Array.from(faint), [0.00005, -0.00005, 0.00005, -0.00005]);
  const atFloor = signal.normalize(Float64Array.from([0.0001, -0.0001]));
  assert.deepEqual(Array.from(atFloor), [0.0001, -0.0001], "a peak of exactly 0.0001 is not scaled");
});

// The frame's features written out term by term from their definition.
function referenceFeatureFrame(frame) {
  const windowed = frame.map((x, n) => x * (0.54 - 0.46 * Math.cos(2 * Math.PI * n / 199)));
  const power = [];
  for (let k = 0; k <= 128; k += 1) {
    let re = 0;
    let im = 0;
    for (let n = 0; n < 200; n += 1) {
      re += windowed[n] * Math.cos(-2 * Math.PI * k * n / 256);
      im += windowed[n] * Math.sin(-2 * Math.PI * k * n / 256);
    }
    power.push((re * re + im * im) / 256);
  }
  const edges = signal.MEL_EDGE_BINS;
  const logs = [];
  for (let m = 1; m <= 18; m += 1) {
    const [a, b, c] = [edges[m - 1], edges[m], edges[m + 1]];
    let energy = 0;
    for (let k = a; k < b; k += 1) energy += power[k] * (k - a) / Math.max(1, b - a);
    for (let k = b; k < c; k += 1) energy += power[k] * (c - k) / Math.max(1, c - b);
    logs.push(Math.log(energy + 1e-8));
  }
  const coefficients = [];
  for (let q = 1; q <= 10; q += 1) {
    coefficients.push(logs.reduce((sum, l, m) => sum + l * Math.cos(Math.PI * q * (m + 0.5) / 18), 0) / 18);
  }
  return { power, coefficients };
}

test("power spectrum and cepstral frame follow their definitions", () => {
  const frame = Array.from(signal.normalize(Float64Array.from(vowel(0.025, 8000, 310))));
  const expected = referenceFeatureFrame(frame);
  const windowed = Float64Array.from(frame, (x, n) => x * (0.54 - 0.46 * Math.cos(2 * Math.PI * n / 199)));
  const power = signal.powerSpectrum(windowed);
  assert.equal(power.length, 129);
  power.forEach((p, k) => closeTo(p, expected.power[k], 1e-9, `bin ${k}`));
  const coefficients = signal.featureFrame(Float64Array.from([0, 0, 0, ...frame]), 3);
  assert.equal(coefficients.length, 10);
  coefficients.forEach((c, q) => closeTo(c, expected.coefficients[q], 1e-9, `coefficient ${q + 1}`));
  // A silent frame: every log energy is ln(1e-8), and the cosines of q >= 1 sum to 0.
  signal.featureFrame(new Float64Array(200), 0).forEach((c) => closeTo(c, 0, 1e-12, "silent frame"));
});

// The script runs while Module 1 loads, on the page's thread: its tables
// must not cost a cosine and a sine for each of the transform's 13,000
// (bin, sample) pairs, whose angles are only the 256 turns k / 256.
test("loading the script takes each of the transform's cosines and sines once per turn, not per pair", () => {
  let calls = 0;
  const counted = (f) => (x) => { calls += 1; return f(x); };
  const math = Object.create(Math, { cos: { value: counted(Math.cos) }, sin: { value: counted(Math.sin) } });
  vm.runInContext(SCRIPT, vm.createContext({ Math: math, setTimeout, console }), { filename: SCRIPT_PATH });
  const PAIRS = 65 * 200;
  assert.ok(calls > 0 && calls < PAIRS, `${calls} cosines and sines while loading`);
});

test("frames are taken every 80 samples while a whole 200-sample frame fits", () => {
  const loud = Float32Array.from({ length: 1000 }, (_, i) => Math.sin(i / 3) * 0.5);
  assert.equal(signal.features(loud, 8000).length, Math.floor((1000 - 200) / 80) + 1);
  assert.equal(signal.features(loud.slice(0, 199), 8000).length, 0);
  assert.equal(signal.features(new Float32Array(0), 44100).length, 0);
});

test("alignment distance", async (t) => {
  const frame = (v) => new Float64Array(10).fill(v);
  await t.test("frame distance is the root mean square difference", () => {
    const a = Float64Array.from([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
    const b = Float64Array.from([1, 2, 3, 4, 5, 6, 7, 8, 9, 0]);
    closeTo(signal.distance(a, b), Math.sqrt(100 / 10), 1e-12, "distance");
  });
  await t.test("an empty side scores Infinity", () => {
    assert.equal(signal.dtw([], [frame(0)]), Infinity);
    assert.equal(signal.dtw([frame(0)], []), Infinity);
  });
  await t.test("each step costs its local distance once; the sum is divided by the longer length", () => {
    // capture 0, 0, 2; reference 0, 2: best path (1,1) (2,1) (3,2) costs 0 + 0 + 0
    assert.equal(signal.dtw([frame(0), frame(0), frame(2)], [frame(0), frame(2)]), 0);
    // capture 0, 1; reference 3: path (1,1) (2,1) costs 3 + 2, divided by 2
    closeTo(signal.dtw([frame(0), frame(1)], [frame(3)]), 2.5, 1e-12, "score");
    // capture 1, 1; reference 0, 0, 0: three steps of cost 1, divided by 3
    closeTo(signal.dtw([frame(1), frame(1)], [frame(0), frame(0), frame(0)]), 1, 1e-12, "score");
  });
});

test("verdict limits: 1.15 is uncertain and 1.55 is different", () => {
  const table = [
    [0, "plausible"], [1.1499, "plausible"], [1.15, "uncertain"], [1.5499, "uncertain"],
    [1.55, "different"], [7, "different"], [Infinity, "different"],
  ];
  for (const [score, verdict] of table) assert.equal(signal.verdict(score), verdict, `score ${score}`);
  // A one-frame alignment scores exactly the frame distance: check the boundaries end to end.
  const zero = new Float64Array(10);
  assert.equal(signal.verdict(signal.dtw([zero], [new Float64Array(10).fill(1.15)])), "uncertain");
  assert.equal(signal.verdict(signal.dtw([zero], [new Float64Array(10).fill(1.55)])), "different");
});

test("compare", async (t) => {
  const REF = "audio/learner/word-only/cat.mp3";
  const word = vowel(0.6, 44100, 240);

  await t.test("the same recording as capture and reference scores 0", async () => {
    const { matcher, logLines } = loadMatcher({ recordings: { [REF]: { samples: word, sampleRate: 44100 } } });
    const result = await matcher.compare(word, 44100, REF);
    assert.equal(result.score, 0);
    assert.equal(result.plausible, true);
    assert.equal(result.uncertain, false);
    assert.deepEqual(logLines, [`[WordMatcher] ${REF} distance= 0.000 plausible`]);
  });

  await t.test("a different voiced signal gets the alignment's score and verdict", async () => {
    const { matcher, logLines } = loadMatcher({ recordings: { [REF]: { samples: word, sampleRate: 44100 } } });
    const answer = vowel(0.9, 48000, 150, 1);
    const result = await matcher.compare(answer, 48000, REF);
    const expected = signal.dtw(signal.features(answer, 48000), signal.features(word, 44100));
    assert.equal(result.score, expected);
    assert.ok(result.score > 0);
    assert.equal(result.plausible, expected < 1.15);
    assert.equal(result.uncertain, expected >= 1.15 && expected < 1.55);
    assert.equal(logLines[0], `[WordMatcher] ${REF} distance= ${expected.toFixed(3)} ${signal.verdict(expected)}`);
  });

  const shortCases = [
    { name: "an empty capture", samples: new Float32Array(0), rate: 44100 },
    { name: "a capture of fewer than 200 samples at 8 kHz", samples: vowel(0.01, 48000), rate: 48000 },
  ];
  for (const { name, samples, rate } of shortCases) {
    await t.test(`${name} scores Infinity, verdict different, and resolves`, async () => {
      const { matcher, logLines } = loadMatcher({ recordings: { [REF]: { samples: word, sampleRate: 44100 } } });
      const result = await matcher.compare(samples, rate, REF);
      assert.deepEqual({ ...result }, { score: Infinity, plausible: false, uncertain: false });
      assert.deepEqual(logLines, [`[WordMatcher] ${REF} distance= Infinity different`]);
    });
  }

  await t.test("a reference too short for one frame scores Infinity", async () => {
    const { matcher } = loadMatcher({ recordings: { [REF]: { samples: vowel(0.02, 8000), sampleRate: 8000 } } });
    assert.equal((await matcher.compare(word, 44100, REF)).score, Infinity);
  });

  await t.test("a rate that is not a positive number rejects", async () => {
    const { matcher } = loadMatcher({ recordings: { [REF]: { samples: word, sampleRate: 44100 } } });
    await assert.rejects(matcher.compare(word, 0, REF), { name: "RangeError" });
  });
});

test("reference cache", async (t) => {
  const REF = "audio/learner/word-only/dog.mp3";
  const word = vowel(0.5, 48000);

  await t.test("two prepare calls share one load; the fetch bypasses the cache with the token", async () => {
    const { matcher, fetches } = loadMatcher({ recordings: { [REF]: { samples: word, sampleRate: 48000 } } });
    const first = matcher.prepare(REF);
    const second = matcher.prepare(REF);
    assert.equal(first, second);
    const frames = await first;
    assert.ok(frames.length > 10);
    await matcher.compare(word, 48000, REF);
    assert.equal(fetches.length, 1);
    assert.match(fetches[0].url, /^audio\/learner\/word-only\/dog\.mp3\?vtdev=[0-9a-z]+$/);
    assert.equal(fetches[0].options.cache, "no-store");
  });

  await t.test("the references are decoded one at a time by one decode-only context at 44.1 kHz", async () => {
    const urls = ["ant", "boy", "cat", "dog"].map((slug) => `audio/learner/word-only/${slug}.mp3`);
    const recordings = Object.fromEntries(urls.map((url, i) => [url, { samples: vowel(0.4, 44100, 180 + 20 * i), sampleRate: 44100 }]));
    const { matcher, contexts, loads } = loadMatcher({ recordings });
    await Promise.all(urls.map((url) => matcher.prepare(url)));
    // A standard context opens a sound output when it is made; an offline one never does.
    assert.deepEqual(contexts.map(({ kind, options }) => ({ kind, options })), [{ kind: "offline", options: [1, 1, 44100] }]);
    assert.equal(contexts[0].decodes, urls.length);
    assert.equal(loads.inFlight, 1);
  });

  await t.test("a comparison moves the reference it needs ahead of the waiting ones", async () => {
    const urls = ["ant", "boy", "cat", "dog", "egg"].map((slug) => `audio/learner/word-only/${slug}.mp3`);
    const recordings = Object.fromEntries(urls.map((url) => [url, { samples: word, sampleRate: 48000 }]));
    const { matcher, fetches } = loadMatcher({ recordings });
    urls.forEach((url) => matcher.prepare(url));
    await matcher.compare(word, 48000, urls[4]);
    assert.deepEqual(fetches.map(({ url }) => url.split("?")[0]).slice(0, 2), [urls[0], urls[4]]);
  });
  await t.test("a URL that already holds a query gets the token after &", async () => {
    const url = `${REF}?take=2`;
    const { matcher, fetches } = loadMatcher({ recordings: { [url]: { samples: word, sampleRate: 48000 } } });
    await matcher.prepare(url);
    assert.match(fetches[0].url, /^audio\/learner\/word-only\/dog\.mp3\?take=2&vtdev=[0-9a-z]+$/);
  });

  await t.test("a failed reference fails again with the same error and no new fetch", async () => {
    const { matcher, fetches } = loadMatcher({ recordings: { [REF]: 404 } });
    const firstError = await matcher.prepare(REF).then(() => null, (error) => error);
    assert.equal(firstError.message, `HTTP 404 loading ${REF}`);
    const again = await matcher.prepare(REF).then(() => null, (error) => error);
    const viaCompare = await matcher.compare(word, 48000, REF).then(() => null, (error) => error);
    assert.equal(again, firstError);
    assert.equal(viaCompare, firstError);
    assert.equal(fetches.length, 1);
  });

  await t.test("a reference that did not arrive in time is asked for again by the next comparison", async () => {
    const { matcher, fetches } = loadMatcher({ recordings: { [REF]: ["never", { samples: word, sampleRate: 48000 }] }, longWaitsAtOnce: true });
    const first = await matcher.compare(word, 48000, REF).then(() => null, (error) => error);
    assert.match(first.message, /^No answer within \d+ ms loading audio\/learner\/word-only\/dog\.mp3$/);
    assert.equal(fetches[0].options.signal.aborted, true, "the request is given up");
    const second = await matcher.compare(word, 48000, REF);
    assert.equal(second.score, 0);
    assert.equal(fetches.length, 2);
    await matcher.compare(word, 48000, REF);
    assert.equal(fetches.length, 2, "once it has arrived it is kept");
  });

  await t.test("a reference that timed out twice is asked for a third time", async () => {
    const { matcher, fetches } = loadMatcher({ recordings: { [REF]: ["never", "never", 404] }, longWaitsAtOnce: true });
    const outcomes = [];
    for (let i = 0; i < 4; i += 1) outcomes.push(await matcher.compare(word, 48000, REF).then(() => "matched", (error) => error.message));
    assert.deepEqual(outcomes.map((message) => message.replace(/ \d+ ms/, "")), [
      `No answer within loading ${REF}`, `No answer within loading ${REF}`, `HTTP 404 loading ${REF}`, `HTTP 404 loading ${REF}`]);
    assert.equal(fetches.length, 3, "the refusal is kept");
  });

  await t.test("a failed reference does not hold up the ones after it", async () => {
    const other = "audio/learner/word-only/egg.mp3";
    const { matcher } = loadMatcher({ recordings: { [REF]: 500, [other]: { samples: word, sampleRate: 48000 } } });
    const failed = matcher.prepare(REF).then(() => null, (error) => error.message);
    assert.ok((await matcher.prepare(other)).length > 0);
    assert.equal(await failed, `HTTP 500 loading ${REF}`);
  });

  await t.test("without an audio-context class every call rejects and nothing is cached", async () => {
    const { matcher, realm, fetches, FakeOfflineAudioContext } = loadMatcher({
      recordings: { [REF]: { samples: word, sampleRate: 48000 } }, withAudioContext: false,
    });
    await assert.rejects(matcher.prepare(REF), { name: "TypeError" });
    await assert.rejects(matcher.compare(word, 48000, REF), { name: "TypeError" });
    assert.equal(fetches.length, 0);
    realm.webkitOfflineAudioContext = FakeOfflineAudioContext;
    assert.ok((await matcher.prepare(REF)).length > 0, "the prefixed class serves once it exists");
  });
});

// The whole score written out from its definition, independently of the
// matcher's code: resampling, trim, normalisation, frames, alignment.
function referenceScore(answer, answerRate, reference, referenceRate) {
  const resampled = (x, rate) => {
    if (rate === 8000) return Array.from(x);
    const ratio = rate / 8000;
    const at = (j) => x[Math.min(j, x.length - 1)];
    return Array.from({ length: Math.max(1, Math.floor(x.length / ratio)) }, (_, i) => {
      const p = i * ratio;
      const j = Math.floor(p);
      return at(j) + (at(j + 1) - at(j)) * (p - j);
    });
  };
  const trimmed = (x) => {
    const rms = Array.from({ length: Math.floor(x.length / 80) }, (_, b) =>
      Math.sqrt(x.slice(b * 80, b * 80 + 80).reduce((sum, v) => sum + v * v, 0) / 80));
    const threshold = Math.max(0.008, 0.16 * Math.max(0, ...rms));
    let first = rms.findIndex((r) => r >= threshold);
    if (first === -1) first = rms.length;
    let last = rms.length - 1;
    while (last > first && rms[last] < threshold) last -= 1;
    return x.slice(Math.max(0, (first - 2) * 80), Math.min(x.length, (last + 3) * 80));
  };
  const normalised = (x) => {
    const mean = x.reduce((sum, v) => sum + v, 0) / x.length;
    const centred = x.map((v) => v - mean);
    const peak = Math.max(...centred.map(Math.abs));
    return peak > 0.0001 ? centred.map((v) => v / peak) : centred;
  };
  const frames = (x, rate) => {
    const y = normalised(trimmed(resampled(x, rate)));
    const out = [];
    for (let offset = 0; offset + 200 <= y.length; offset += 80) out.push(referenceFeatureFrame(y.slice(offset, offset + 200)).coefficients);
    return out;
  };
  const a = frames(answer, answerRate);
  const b = frames(reference, referenceRate);
  if (a.length === 0 || b.length === 0) return Infinity;
  const table = Array.from({ length: a.length + 1 }, () => new Array(b.length + 1).fill(1e30));
  table[0][0] = 0;
  for (let i = 1; i <= a.length; i += 1) {
    for (let j = 1; j <= b.length; j += 1) {
      const local = Math.sqrt(a[i - 1].reduce((sum, v, q) => sum + (v - b[j - 1][q]) ** 2, 0) / 10);
      table[i][j] = local + Math.min(table[i - 1][j], table[i][j - 1], table[i - 1][j - 1]);
    }
  }
  return table[a.length][b.length] / Math.max(a.length, b.length);
}

// Resampling a reference, then trimming and normalising it, and its frames
// are tasks of their own even where no slice's time passes (the realm's clock
// stands still here): together they held a loading page for 30-40 ms.
test("a reference's signal is made in steps, with the page's turns between them", async () => {
  const { realm } = loadMatcher();
  let turns = 0;
  realm.setTimeout = (work, ms) => { turns += 1; return setTimeout(work, ms); };
  const frames = await realm.VelWordMatcher.signal.featuresInSlices(vowel(1.5, 44100, 230), 44100);
  assert.ok(frames.length > 100);
  assert.ok(turns >= 2, `${turns} turns of the page while the signal was made`);
});

test("scores of prepared references are those of the definition, to 1e-9", async (t) => {
  const REF = "audio/learner/word-only/egg.mp3";
  const withPause = (samples, rate, seconds) => Float32Array.from([...new Float32Array(Math.round(rate * seconds)), ...samples]);
  const cases = [
    { name: "the same word at the recordings' rate", reference: vowel(0.7, 44100, 230), referenceRate: 44100, answer: vowel(0.7, 44100, 230), answerRate: 44100 },
    { name: "a longer answer at 48 kHz after a pause", reference: vowel(0.6, 44100, 230), referenceRate: 44100, answer: withPause(vowel(1.2, 48000, 190, 1), 48000, 0.3), answerRate: 48000 },
    { name: "a reference of 1.5 s against a short answer", reference: vowel(1.5, 44100, 260, 2), referenceRate: 44100, answer: vowel(0.3, 48000, 150), answerRate: 48000 },
    { name: "an 8 kHz reference", reference: vowel(0.8, 8000, 200), referenceRate: 8000, answer: vowel(0.9, 44100, 210, 1), answerRate: 44100 },
  ];
  for (const { name, reference, referenceRate, answer, answerRate } of cases) {
    await t.test(name, async () => {
      // Every reading of the clock passes a slice's time: each frame is a slice of its own.
      const { matcher } = loadMatcher({ recordings: { [REF]: { samples: reference, sampleRate: referenceRate } }, clockStepMs: 8 });
      const prepared = await matcher.prepare(REF);
      const direct = signal.features(reference, referenceRate);
      assert.equal(prepared.length, direct.length);
      prepared.forEach((frame, f) => frame.forEach((c, q) => closeTo(c, direct[f][q], 1e-9, `frame ${f} coefficient ${q + 1}`)));
      const { score } = await matcher.compare(answer, answerRate, REF);
      closeTo(score, referenceScore(answer, answerRate, reference, referenceRate), 1e-9, "score");
    });
  }
});

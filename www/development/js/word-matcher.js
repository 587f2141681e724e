/*
 * VelWordMatcher: a forgiving check that a recorded answer is plausibly the
 * word of a reference recording. Both recordings become sequences of mel
 * cepstra (8 kHz, 25 ms frames every 10 ms) that dynamic time warping aligns;
 * the mean cost along the best path is the score, lower is closer.
 *
 * The signal processing below touches no browser interface, so it runs (and
 * is tested) in any JavaScript realm; only `prepare` needs fetch and an audio
 * decoder, to decode the reference recordings.
 *
 * The page loads its references while it is still coming up, so loading them
 * must never hold the page's script thread: they are decoded by one
 * decode-only context (an offline context, which never opens a sound output;
 * a standard one blocks the thread while the platform opens its output), one
 * reference after another, and their frames are computed in slices of a few
 * milliseconds between the page's other work.
 */
(function (global) {
  "use strict";

  const SAMPLE_RATE = 8000;
  const FRAME = 200;
  const HOP = 80;
  const FILTERS = 18;
  const COEFFS = 10;
  const TRIM_BLOCK = 80;
  const TRIM_FLOOR = 0.008;
  const TRIM_RATIO = 0.16;
  const TRIM_MARGIN_BLOCKS = 2;
  const NORMALISE_FLOOR = 0.0001;
  const FFT_SIZE = 256;
  const BINS = FFT_SIZE / 2 + 1;
  const MEL_LOW_HZ = 80;
  const MEL_HIGH_HZ = 3800;
  const LOG_OFFSET = 1e-8;
  const ALIGNMENT_BORDER = 1e30;
  const PLAUSIBLE_BELOW = 1.15;
  const UNCERTAIN_BELOW = 1.55;

  const MATCHER_CACHE_BUSTER = Date.now().toString(36);

  function mel(hz) {
    return 2595 * Math.log10(1 + hz / 700);
  }

  function melToHz(m) {
    return 700 * (Math.pow(10, m / 2595) - 1);
  }

  // The 20 edge bins of the 18 triangular filters, spaced evenly in mel.
  const MEL_EDGE_BINS = (function () {
    const low = mel(MEL_LOW_HZ);
    const high = mel(MEL_HIGH_HZ);
    const edges = [];
    for (let i = 0; i < FILTERS + 2; i += 1) {
      const hz = melToHz(low + (high - low) * i / (FILTERS + 1));
      const bin = Math.floor(257 * hz / SAMPLE_RATE);
      edges.push(Math.min(BINS - 1, Math.max(0, bin)));
    }
    return edges;
  })();

  // Tables shared by every frame: the Hamming window, the transform's
  // cosines and sines for each (bin, sample) pair of bins 0..64 (the upper
  // bins follow from them), and the cepstral cosines. The pairs' angles are
  // only the 256 turns k / 256, so each cosine and sine is computed once per
  // turn: the script runs while the page loads, and 26,000 calls of
  // Math.cos and Math.sin there held the page's thread.
  const HAMMING = new Float64Array(FRAME);
  for (let n = 0; n < FRAME; n += 1) {
    HAMMING[n] = 0.54 - 0.46 * Math.cos(2 * Math.PI * n / (FRAME - 1));
  }
  const TURN_COS = new Float64Array(FFT_SIZE);
  const TURN_SIN = new Float64Array(FFT_SIZE);
  for (let k = 0; k < FFT_SIZE; k += 1) {
    const turn = k / FFT_SIZE;
    TURN_COS[k] = Math.cos(2 * Math.PI * turn);
    TURN_SIN[k] = Math.sin(2 * Math.PI * turn);
  }
  const DFT_COS = new Float64Array(((BINS + 1) / 2) * FRAME);
  const DFT_SIN = new Float64Array(((BINS + 1) / 2) * FRAME);
  for (let bin = 0; bin <= (BINS - 1) / 2; bin += 1) {
    for (let sample = 0; sample < FRAME; sample += 1) {
      const k = (bin * sample) % FFT_SIZE;
      DFT_COS[bin * FRAME + sample] = TURN_COS[k];
      DFT_SIN[bin * FRAME + sample] = TURN_SIN[k];
    }
  }
  const CEPSTRAL_COS = new Float64Array(COEFFS * FILTERS);
  for (let q = 1; q <= COEFFS; q += 1) {
    for (let m = 0; m < FILTERS; m += 1) {
      CEPSTRAL_COS[(q - 1) * FILTERS + m] = Math.cos(Math.PI * q * (m + 0.5) / FILTERS);
    }
  }

  // Linear interpolation to 8 kHz, without an anti-alias filter.
  function resample(samples, rate) {
    const length = samples.length;
    if (rate === SAMPLE_RATE) {
      return Float64Array.from(samples);
    }
    const ratio = rate / SAMPLE_RATE;
    const outLength = Math.max(1, Math.floor(length / ratio));
    const out = new Float64Array(outLength);
    const last = length - 1;
    for (let i = 0; i < outLength; i += 1) {
      const p = i * ratio;
      const j = Math.floor(p);
      const f = p - j;
      const a = samples[Math.min(j, last)];
      const b = samples[Math.min(j + 1, last)];
      out[i] = a + (b - a) * f;
    }
    return out;
  }

  function blockRms(signal, start, length) {
    let sum = 0;
    for (let i = start; i < start + length; i += 1) {
      sum += signal[i] * signal[i];
    }
    return Math.sqrt(sum / length);
  }

  // Cuts leading and trailing silence, keeping two 10 ms blocks of margin.
  function trim(signal) {
    const blocks = Math.floor(signal.length / TRIM_BLOCK);
    const rms = new Float64Array(blocks);
    let loudest = 0;
    for (let b = 0; b < blocks; b += 1) {
      rms[b] = blockRms(signal, b * TRIM_BLOCK, TRIM_BLOCK);
      if (rms[b] > loudest) loudest = rms[b];
    }
    const threshold = Math.max(TRIM_FLOOR, TRIM_RATIO * loudest);
    let first = 0;
    while (first < blocks && rms[first] < threshold) first += 1;
    let last = blocks - 1;
    while (last > first && rms[last] < threshold) last -= 1;
    const start = Math.max(0, (first - TRIM_MARGIN_BLOCKS) * TRIM_BLOCK);
    const end = Math.min(signal.length, (last + TRIM_MARGIN_BLOCKS + 1) * TRIM_BLOCK);
    return signal.slice(start, Math.max(start, end));
  }

  // Removes the mean, then scales the peak to 1 unless the signal is silent.
  function normalize(signal) {
    const out = Float64Array.from(signal);
    if (out.length === 0) return out;
    let mean = 0;
    for (let i = 0; i < out.length; i += 1) mean += out[i];
    mean /= out.length;
    let peak = 0;
    for (let k = 0; k < out.length; k += 1) {
      out[k] -= mean;
      const magnitude = Math.abs(out[k]);
      if (magnitude > peak) peak = magnitude;
    }
    if (peak > NORMALISE_FLOOR) {
      for (let s = 0; s < out.length; s += 1) out[s] /= peak;
    }
    return out;
  }

  // Power at bins 0..128 of the 256-point transform of a frame, zero-padded
  // from its 200 samples, computed directly. Bins k and 128 − k share their
  // products: cos(2π(128−k)n/256) = (−1)^n·cos(2πkn/256) and
  // sin(2π(128−k)n/256) = −(−1)^n·sin(2πkn/256), so the sums over even and
  // odd samples of one pass give both bins.
  function powerSpectrum(windowed) {
    const power = new Float64Array(BINS);
    const length = Math.min(windowed.length, FRAME);
    const half = (BINS - 1) / 2;
    for (let k = 0; k <= half; k += 1) {
      const row = k * FRAME;
      let evenRe = 0;
      let oddRe = 0;
      let evenIm = 0;
      let oddIm = 0;
      let i = 0;
      for (; i + 1 < length; i += 2) {
        evenRe += windowed[i] * DFT_COS[row + i];
        evenIm += windowed[i] * DFT_SIN[row + i];
        oddRe += windowed[i + 1] * DFT_COS[row + i + 1];
        oddIm += windowed[i + 1] * DFT_SIN[row + i + 1];
      }
      if (i < length) {
        evenRe += windowed[i] * DFT_COS[row + i];
        evenIm += windowed[i] * DFT_SIN[row + i];
      }
      const re = evenRe + oddRe;
      const im = evenIm + oddIm;
      power[k] = (re * re + im * im) / FFT_SIZE;
      const mirrorRe = evenRe - oddRe;
      const mirrorIm = oddIm - evenIm;
      power[BINS - 1 - k] = (mirrorRe * mirrorRe + mirrorIm * mirrorIm) / FFT_SIZE;
    }
    return power;
  }

  function filterEnergies(power) {
    const energies = new Float64Array(FILTERS);
    for (let f = 1; f <= FILTERS; f += 1) {
      const a = MEL_EDGE_BINS[f - 1];
      const b = MEL_EDGE_BINS[f];
      const c = MEL_EDGE_BINS[f + 1];
      const rise = Math.max(1, b - a);
      const fall = Math.max(1, c - b);
      let sum = 0;
      for (let k = a; k < b; k += 1) sum += power[k] * (k - a) / rise;
      for (let j = b; j < c; j += 1) sum += power[j] * (c - j) / fall;
      energies[f - 1] = sum;
    }
    return energies;
  }

  // Cepstral coefficients 1 to 10 of the 200-sample frame at `offset`.
  function featureFrame(signal, offset) {
    const start = offset || 0;
    const windowed = new Float64Array(FRAME);
    for (let n = 0; n < FRAME; n += 1) windowed[n] = signal[start + n] * HAMMING[n];
    const energies = filterEnergies(powerSpectrum(windowed));
    const logs = new Float64Array(FILTERS);
    for (let m = 0; m < FILTERS; m += 1) logs[m] = Math.log(energies[m] + LOG_OFFSET);
    const coefficients = new Float64Array(COEFFS);
    for (let q = 0; q < COEFFS; q += 1) {
      let sum = 0;
      for (let i = 0; i < FILTERS; i += 1) sum += logs[i] * CEPSTRAL_COS[q * FILTERS + i];
      coefficients[q] = sum / FILTERS;
    }
    return coefficients;
  }

  function checkRate(rate) {
    if (typeof rate !== "number" || !isFinite(rate) || rate <= 0) {
      throw new RangeError("Sample rate must be a positive number of hertz, got " + rate + ".");
    }
  }

  // A recording at 8 kHz (nothing for no samples).
  function resampledSignal(samples, rate) {
    checkRate(rate);
    if (!samples || samples.length === 0) return new Float64Array(0);
    return resample(samples, rate);
  }

  // The signal the frames are taken from: at 8 kHz, trimmed and normalised.
  function analysedSignal(samples, rate) {
    return normalize(trim(resampledSignal(samples, rate)));
  }

  // The feature sequence of a recording: a list of 10-number frames, possibly empty.
  function features(samples, rate) {
    const signal = analysedSignal(samples, rate);
    const frames = [];
    for (let offset = 0; offset + FRAME <= signal.length; offset += HOP) {
      frames.push(featureFrame(signal, offset));
    }
    return frames;
  }

  const SLICE_MS = 8;

  function clockMs() {
    return global.performance && typeof global.performance.now === "function" ? global.performance.now() : Date.now();
  }

  // Lets the page's other tasks run before the next slice.
  function yieldToPage() {
    return new Promise((resolve) => {
      if (typeof global.setTimeout === "function") global.setTimeout(resolve, 0);
      else resolve();
    });
  }

  // The same frames as `features`, computed frame by frame in slices of at
  // most about SLICE_MS, yielding to the page between slices. The signal is
  // made in two steps of their own before them: a reference's resampling,
  // trim and normalisation with its first frames were one task of 30-40 ms
  // while the page loaded.
  async function featuresInSlices(samples, rate) {
    const resampled = resampledSignal(samples, rate);
    await yieldToPage();
    const signal = normalize(trim(resampled));
    await yieldToPage();
    const frames = [];
    let sliceStart = clockMs();
    for (let offset = 0; offset + FRAME <= signal.length; offset += HOP) {
      frames.push(featureFrame(signal, offset));
      if (clockMs() - sliceStart >= SLICE_MS) {
        await yieldToPage();
        sliceStart = clockMs();
      }
    }
    return frames;
  }

  function distance(a, b) {
    let sum = 0;
    for (let i = 0; i < COEFFS; i += 1) {
      const d = a[i] - b[i];
      sum += d * d;
    }
    return Math.sqrt(sum / COEFFS);
  }

  function flatten(frames) {
    const flat = new Float64Array(frames.length * COEFFS);
    for (let f = 0; f < frames.length; f += 1) {
      for (let c = 0; c < COEFFS; c += 1) flat[f * COEFFS + c] = frames[f][c];
    }
    return flat;
  }

  // Dynamic time warping without band or slope limit, two rows of memory;
  // the cost is divided by the longer sequence's length. The frame distance
  // of `distance` is written out inline: it runs n x m times.
  function dtw(capture, reference) {
    const n = capture.length;
    const m = reference.length;
    if (n === 0 || m === 0) return Infinity;
    const a = flatten(capture);
    const b = flatten(reference);
    let previous = new Float64Array(m + 1);
    let current = new Float64Array(m + 1);
    previous[0] = 0;
    for (let j = 1; j <= m; j += 1) previous[j] = ALIGNMENT_BORDER;
    for (let i = 1; i <= n; i += 1) {
      current[0] = ALIGNMENT_BORDER;
      const aOffset = (i - 1) * COEFFS;
      for (let k = 1; k <= m; k += 1) {
        const bOffset = (k - 1) * COEFFS;
        let sum = 0;
        for (let c = 0; c < COEFFS; c += 1) {
          const d = a[aOffset + c] - b[bOffset + c];
          sum += d * d;
        }
        let best = previous[k];
        if (current[k - 1] < best) best = current[k - 1];
        if (previous[k - 1] < best) best = previous[k - 1];
        current[k] = Math.sqrt(sum / COEFFS) + best;
      }
      const swap = previous;
      previous = current;
      current = swap;
    }
    return previous[m] / Math.max(n, m);
  }

  function verdict(score) {
    if (score < PLAUSIBLE_BELOW) return "plausible";
    if (score < UNCERTAIN_BELOW) return "uncertain";
    return "different";
  }

  // Every recording of the course is 44.1 kHz: decoding at that rate leaves
  // the samples as recorded, and resampling is the features' own first step.
  const DECODE_RATE = 44100;

  function offlineContextClass() {
    return global.OfflineAudioContext || global.webkitOfflineAudioContext;
  }

  function freshUrl(url) {
    return url + (url.indexOf("?") === -1 ? "?" : "&") + "vtdev=" + MATCHER_CACHE_BUSTER;
  }

  // One decode-only context serves every reference: it is never started, so
  // it renders nothing and holds no sound output.
  let decoder = null;

  function decodingContext() {
    if (decoder) return decoder;
    const ContextClass = offlineContextClass();
    if (!ContextClass) throw new TypeError("Web Audio API is not supported in this environment.");
    decoder = new ContextClass(1, 1, DECODE_RATE);
    return decoder;
  }

  function decode(context, bytes) {
    return new Promise((resolve, reject) => {
      const returned = context.decodeAudioData(bytes, resolve, reject);
      if (returned && typeof returned.then === "function") returned.then(resolve, reject);
    });
  }

  // A reference that has not arrived this long after its request counts as
  // failed, like one the server refused: the card that needs it then goes on
  // as after a failed comparison, instead of waiting for it without end. The
  // recordings are local files, so a healthy one arrives far sooner, also
  // on a busy machine.
  const REFERENCE_LIMIT_MS = 15000;
  // The name of that failure: unlike a refusal, it may pass, so it is not kept.
  const TIMEOUT_ERROR = "TimeoutError";

  // The reference's bytes, or a failure once REFERENCE_LIMIT_MS have passed
  // (the request is then given up, so it holds no connection).
  function fetchWithinLimit(url) {
    const controller = typeof global.AbortController === "function" ? new global.AbortController() : null;
    let timer = null;
    const limit = new Promise((resolve, reject) => {
      if (typeof global.setTimeout !== "function") return;
      timer = global.setTimeout(() => {
        if (controller) controller.abort();
        const error = new Error("No answer within " + REFERENCE_LIMIT_MS + " ms loading " + url);
        error.name = TIMEOUT_ERROR;
        reject(error);
      }, REFERENCE_LIMIT_MS);
    });
    const options = { cache: "no-store" };
    if (controller) options.signal = controller.signal;
    const bytes = global.fetch(freshUrl(url), options).then((response) => {
      if (!response.ok) throw new Error("HTTP " + response.status + " loading " + url);
      return response.arrayBuffer();
    });
    return Promise.race([bytes, limit]).finally(() => {
      if (timer !== null && typeof global.clearTimeout === "function") global.clearTimeout(timer);
    });
  }

  async function loadReference(url, context) {
    const buffer = await decode(context, await fetchWithinLimit(url));
    return featuresInSlices(buffer.getChannelData(0), buffer.sampleRate);
  }

  // URL (exactly as passed) -> promise of its feature sequence. Failures stay
  // too: a reference that the server refused or that would not decode fails
  // again without a new fetch. One that did not arrive in time leaves the
  // cache, so that the next comparison of its word asks for it again.
  const referenceCache = new Map();
  // References wait here for their turn, one load at a time, so that they
  // never crowd out the recordings the page is about to play; a comparison
  // starts the reference it needs at once, beside the one loading, so that
  // no card waits for another card's reference.
  const waiting = [];
  let loading = false;

  function loadNext() {
    if (loading || waiting.length === 0) return;
    loading = true;
    const next = waiting.shift();
    loadReference(next.url, next.context).then(next.resolve, next.reject).then(() => {
      loading = false;
      loadNext();
    });
  }

  function prepare(url) {
    if (referenceCache.has(url)) return referenceCache.get(url);
    let context;
    try {
      context = decodingContext();
    } catch (error) {
      return Promise.reject(error);
    }
    const entry = { url: url, context: context };
    const promise = new Promise((resolve, reject) => {
      entry.resolve = resolve;
      entry.reject = reject;
    });
    referenceCache.set(url, promise);
    promise.catch((error) => {
      if (error && error.name === TIMEOUT_ERROR && referenceCache.get(url) === promise) referenceCache.delete(url);
    });
    waiting.push(entry);
    loadNext();
    return promise;
  }

  function loadNow(url) {
    const index = waiting.findIndex((entry) => entry.url === url);
    if (index === -1) return;
    const entry = waiting.splice(index, 1)[0];
    loadReference(entry.url, entry.context).then(entry.resolve, entry.reject);
  }

  async function compare(samples, rate, referenceUrl) {
    const answer = features(samples, rate);
    const pending = prepare(referenceUrl);
    loadNow(referenceUrl);
    const reference = await pending;
    const score = dtw(answer, reference);
    const result = verdict(score);
    console.log("[WordMatcher]", referenceUrl, "distance=", isFinite(score) ? score.toFixed(3) : "Infinity", result);
    return {
      score: score,
      plausible: result === "plausible",
      uncertain: result === "uncertain"
    };
  }

  global.VelWordMatcher = {
    prepare: prepare,
    compare: compare,
    // The pure pieces, for tests and measurements.
    signal: Object.freeze({
      MEL_EDGE_BINS: MEL_EDGE_BINS.slice(),
      resample: resample,
      trim: trim,
      normalize: normalize,
      powerSpectrum: powerSpectrum,
      featureFrame: featureFrame,
      features: features,
      featuresInSlices: featuresInSlices,
      distance: distance,
      dtw: dtw,
      verdict: verdict
    })
  };
})(typeof window !== "undefined" ? window : globalThis);

"""Phonetic measurements of decoded clips with numpy: formants, voicing after a burst, hiss, clicks.

Formants: Burg linear prediction over 25 ms frames of the steady part (pre-emphasised), the median of
each frame's lowest resonances that are narrow enough to be formants, as a phonetician's analysis
program reports them.
"""
import numpy as np

from sound_measures import FRAME, RATE, envelope_db, frames, lowpass


def burg(x, order):
    """[1, a1, ..., ap] of the Burg linear prediction of x."""
    forward, backward, a = x.copy(), x.copy(), np.array([1.0])
    for m in range(order):
        f, b = forward[m + 1:], backward[m:-1]
        k = -2 * np.dot(f, b) / (np.dot(f, f) + np.dot(b, b) + 1e-12)
        a = np.concatenate([a, [0.0]])
        a = a + k * a[::-1]
        forward[m + 1:], backward[m + 1:] = f + k * b, b + k * f
    return a


def formants(x, rate, order, within_db=10.0):
    """Median (F1, F2) in Hz over the 25 ms frames within `within_db` of the loudest.

    `rate` should be about twice the highest formant wanted (11 kHz for a woman); `order` about
    rate / 1000 + 2."""
    x = np.append(x[0], x[1:] - 0.97 * x[:-1])
    size, hop = int(0.025 * rate), int(0.01 * rate)
    starts = range(0, len(x) - size, hop)
    level = np.array([np.sqrt(np.mean(x[s:s + size] ** 2)) for s in starts])
    found = []
    for start, rms in zip(starts, level):
        if rms < level.max() * 10 ** (-within_db / 20):
            continue
        roots = [z for z in np.roots(burg(x[start:start + size] * np.hamming(size), order)) if z.imag > 0]
        candidates = sorted(np.angle(z) * rate / (2 * np.pi) for z in roots
                            if np.angle(z) * rate / (2 * np.pi) > 200 and -np.log(abs(z)) * rate / np.pi < 500)
        if len(candidates) >= 2:
            found.append(candidates[:2])
    return tuple(float(v) for v in np.median(np.array(found), axis=0))


def band_levels_db(x, bands, rate=RATE):
    """Energy in each (low, high) band in Hz over the frames within 15 dB of the loudest, in dB."""
    spectra = np.abs(np.fft.rfft(frames(x, rate) * np.hanning(int(FRAME * rate)), axis=1)) ** 2
    spectra = spectra[envelope_db(x, rate) > -15]
    freqs = np.fft.rfftfreq(int(FRAME * rate), 1 / rate)
    return [10 * np.log10(spectra[:, (freqs >= lo) & (freqs < hi)].sum() + 1e-18) for lo, hi in bands]


def voicing(x, rate=RATE, fmin=70.0, fmax=600.0, threshold=0.25, floor_db=-30.0):
    """Whether each 10 ms frame within `floor_db` of the loudest is periodic (YIN below 1.2 kHz)."""
    window, lag_max, lag_min = int(0.03 * rate), int(rate / fmin), int(rate / fmax)
    hop = int(FRAME * rate)
    level = envelope_db(x)
    y = lowpass(x, 1200.0, rate)
    voiced = np.zeros(len(level), dtype=bool)
    for k in range(len(level)):
        start = k * hop
        if level[k] < floor_db or start + window + lag_max > len(y):
            continue
        segment = y[start:start + window + lag_max]
        base = segment[:window]
        diff = np.array([np.sum((base - segment[lag:lag + window]) ** 2) for lag in range(1, lag_max + 1)])
        normalised = diff * np.arange(1, lag_max + 1) / np.maximum(np.cumsum(diff), 1e-12)
        voiced[k] = normalised[lag_min - 1:].min() < threshold
    return voiced


def burst_frame(x, rate=RATE, above=2000.0):
    """The 10 ms frame with the most energy above `above` Hz: a stop's release, the strongest
    high-frequency event of a stop (a voiced closure before it is weaker up there)."""
    spectra = np.abs(np.fft.rfft(frames(x, rate), axis=1)) ** 2
    freqs = np.fft.rfftfreq(int(FRAME * rate), 1 / rate)
    return int(np.argmax(spectra[:, freqs >= above].sum(axis=1)))


def voicing_after_burst(x, floor_db=-20.0):
    """Seconds from a stop's release to the end of the last voiced frame after it within `floor_db`
    of the loudest (a vowel after the stop, an "uh", is as loud as that)."""
    burst = burst_frame(x)
    voiced = np.nonzero(voicing(x, floor_db=floor_db)[burst:])[0]
    return 0.0 if len(voiced) == 0 else (voiced[-1] + 1) * FRAME


def worst_click_db(x, rate, block=0.0005, reach=10, floor_db=-30.0):
    """How far the peak of the worst 0.5 ms block stands above the louder of its two sides (5 ms of
    RMS level each, the block's immediate neighbours left out), in dB, over blocks within
    `floor_db` of the clip's peak. Speech stays well below 20 dB; a click stands out of both sides."""
    size = int(block * rate)
    count = len(x) // size
    blocks = x[:count * size].reshape(count, size)
    peak = np.abs(blocks).max(axis=1)
    energy = np.concatenate([[0.0], np.cumsum((blocks ** 2).sum(axis=1))])
    k = np.arange(count)

    def side(first, last):
        first, last = np.clip(first, 0, count), np.clip(last, 0, count)
        return np.sqrt((energy[last] - energy[first]) / np.maximum((last - first) * size, 1))

    reference = np.maximum(side(k - reach - 1, k - 1), side(k + 2, k + reach + 2))
    ratio = 20 * np.log10(peak / (reference + 1e-7) + 1e-12)
    ratio[peak < peak.max() * 10 ** (floor_db / 20)] = -np.inf
    return float(ratio.max()), float(np.argmax(ratio) * block)

"""Phonetic measurements of decoded clips with numpy: formants, voicing after a burst, hiss, clicks.

Formants: the median over the frames of the steady part of each frame's lowest resonances that are
narrow enough to be formants, by linear prediction of the frame (a woman's voice) or of its harmonic
envelope (a child's, whose harmonics lie too far apart: prediction of the raw frame is drawn to
single harmonics); phonetics_test.py measures synthetic vowels of known formants with both. A third
analysis reads formants as Praat's Burg method does with its standard settings (`praat_formants`),
and vowels lie apart by their distance in Bark (`bark_distance`).
Release: the sudden rise of high-frequency energy of a stop's burst after its closure; lead-in: how
loud a word is before its first stop's closure.
Creak: pitch periods far longer than the voice's own (halved pitch, the long irregular periods of
creaky voice) in the last part of a voiced sound.
"""
import numpy as np

from sound_measures import FRAME, RATE, YIN_REACH, envelope_db, frames, lowpass, pitch_track, yin_difference


def levinson(r, order):
    """[1, a1, ..., ap] of the linear prediction whose autocorrelation is r (Levinson-Durbin)."""
    a, error = np.array([1.0]), r[0]
    for i in range(1, order + 1):
        k = -(r[i] + np.dot(a[1:], r[i - 1:0:-1])) / error
        a = np.concatenate([a, [0.0]])
        a = a + k * a[::-1]
        error *= 1 - k * k
    return a


def harmonic_envelope(frame, rate, nfft=8192, fmin=150.0, fmax=600.0):
    """The power spectrum of a voiced frame with its harmonic lines taken out: the level of each
    harmonic, joined linearly in dB. Linear prediction of the raw spectrum of a high voice (a child's,
    about 280 Hz) is drawn to single harmonics; of this envelope it finds the resonances between them."""
    power = np.abs(np.fft.rfft(frame * np.hanning(len(frame)), nfft)) ** 2 + 1e-12
    freqs = np.fft.rfftfreq(nfft, 1 / rate)
    correlation = np.fft.irfft(power)[:len(frame)]
    shortest, longest = int(rate / fmax), int(rate / fmin)
    f0 = rate / (shortest + np.argmax(correlation[shortest:longest]))
    peaks_f, peaks_db = [], []
    for k in range(1, int(rate / 2 / f0)):
        near = (freqs > (k - 0.3) * f0) & (freqs < (k + 0.3) * f0)
        j = np.argmax(np.where(near, power, 0.0))
        peaks_f.append(freqs[j])
        peaks_db.append(10 * np.log10(power[j]))
    return 10 ** (np.interp(freqs, [0.0, *peaks_f, rate / 2], [peaks_db[0], *peaks_db, peaks_db[-1]]) / 10)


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


def resonances(a, rate, widest):
    """The frequencies of the poles of 1/A(z) above 150 Hz narrower than `widest` Hz, in order."""
    roots = [z for z in np.roots(a) if z.imag > 0]
    return sorted(np.angle(z) * rate / (2 * np.pi) for z in roots
                  if np.angle(z) * rate / (2 * np.pi) > 150 and -np.log(abs(z)) * rate / np.pi < widest)


def median_formants(x, rate, seconds, within_db, frame_formants):
    """Median (F1, F2) over the frames of `seconds` within `within_db` of the loudest."""
    size, hop = int(seconds * rate), int(0.01 * rate)
    starts = range(0, len(x) - size, hop)
    level = np.array([np.sqrt(np.mean(x[s:s + size] ** 2)) for s in starts])
    found = []
    for start, rms in zip(starts, level):
        if rms >= level.max() * 10 ** (-within_db / 20):
            candidates = frame_formants(x[start:start + size])
            if len(candidates) >= 2:
                found.append(candidates[:2])
    return tuple(float(v) for v in np.median(np.array(found), axis=0))


def formants(x, rate, order, within_db=10.0):
    """Median (F1, F2) in Hz by Burg linear prediction of 25 ms frames (pre-emphasised), as a
    phonetician's analysis program reports them: for a woman's voice. `rate` should be about twice
    the highest formant wanted (11 kHz for a woman); `order` about rate / 1000 + 2."""
    x = np.append(x[0], x[1:] - 0.97 * x[:-1])
    window = np.hamming(int(0.025 * rate))
    return median_formants(x, rate, 0.025, within_db,
                           lambda frame: resonances(burg(frame * window, order), rate, 500))


def envelope_formants(x, rate, order, within_db=10.0):
    """Median (F1, F2) in Hz by linear prediction of the harmonic envelope (`harmonic_envelope`) of
    40 ms frames: for a child's voice, whose harmonics lie too far apart for the method above.
    `rate` about twice the highest formant wanted (13 kHz for a child); `order` about rate / 1000."""
    def frame_formants(frame):
        r = np.fft.irfft(harmonic_envelope(frame, rate))[:order + 1]
        return resonances(levinson(r, order), rate, 600)
    return median_formants(x, rate, 0.04, within_db, frame_formants)


def gaussian_window(size):
    """Praat's Gaussian analysis window: exp(-12 (t - 1/2)^2) over the frame, its ends at zero."""
    t = (np.arange(size) + 0.5) / size
    edge = np.exp(-12.0)
    return (np.exp(-12.0 * (t - 0.5) ** 2) - edge) / (1.0 - edge)


def praat_formants(x, ceiling, within_db=10.0, max_formants=5, window_seconds=0.025):
    """Median (F1, F2) in Hz as Praat's "To Formant (burg)" reports them with its standard settings
    and a formant ceiling of `ceiling` Hz (5500 for a woman, about 8000 for a child): `x` sampled
    at twice the ceiling, pre-emphasised from 50 Hz, Gaussian windows twice the window length
    long, Burg's linear prediction of order twice the number of formants, and every root between
    50 Hz and 50 Hz under the ceiling a formant, whatever its bandwidth."""
    rate = 2 * ceiling
    alpha = np.exp(-2 * np.pi * 50.0 / rate)
    x = np.append(x[0], x[1:] - alpha * x[:-1])
    size = int(2 * window_seconds * rate)
    window = gaussian_window(size)
    hop = int(window_seconds / 4 * rate)
    starts = range(0, len(x) - size, hop)
    level = np.array([np.sqrt(np.mean((x[s:s + size] * window) ** 2)) for s in starts])
    found = []
    for start, rms in zip(starts, level):
        if rms < level.max() * 10 ** (-within_db / 20):
            continue
        a = burg(x[start:start + size] * window, 2 * max_formants)
        roots = [z for z in np.roots(a) if z.imag > 0]
        freqs = sorted(np.angle(z) * rate / (2 * np.pi) for z in roots)
        freqs = [f for f in freqs if 50.0 < f < ceiling - 50.0]
        if len(freqs) >= 2:
            found.append(freqs[:2])
    return tuple(float(v) for v in np.median(np.array(found), axis=0))


def bark(frequency):
    """Traunmüller's (1990) critical-band rate of a frequency in Hz, with his corrections at the ends."""
    z = 26.81 * frequency / (1960.0 + frequency) - 0.53
    if z < 2.0:
        return z + 0.15 * (2.0 - z)
    if z > 20.1:
        return z + 0.22 * (z - 20.1)
    return z


def bark_distance(a, b):
    """How far apart two vowels (F1, F2) lie, in Bark."""
    return float(np.hypot(bark(a[0]) - bark(b[0]), bark(a[1]) - bark(b[1])))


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
        diff = yin_difference(y[start:start + window + lag_max], window, lag_max)
        normalised = diff * np.arange(1, lag_max + 1) / np.maximum(np.cumsum(diff), 1e-12)
        voiced[k] = normalised[lag_min - 1:].min() < threshold
    return voiced


def burst_frame(x, rate=RATE, above=2000.0, relative=False):
    """The 10 ms frame with the most energy above `above` Hz: a stop's release, the strongest
    high-frequency event of a stop (a voiced closure before it is weaker up there). `relative`: the
    most against the frame's energy below 1 kHz, for a stop whose voice bar, limited to the clip's
    level, spreads some energy up too (a burst's energy lies high, a voice's low)."""
    spectra = np.abs(np.fft.rfft(frames(x, rate), axis=1)) ** 2
    freqs = np.fft.rfftfreq(int(FRAME * rate), 1 / rate)
    high = spectra[:, freqs >= above].sum(axis=1)
    if relative:
        audible = envelope_db(x, rate) > -30
        high = np.where(audible, high / (spectra[:, freqs < 1000].sum(axis=1) + 1e-12), 0.0)
    return int(np.argmax(high))


def later_bursts(x, rate=44100, frame=0.002, settle=0.02, before=0.01, rise_db=10.0, floor_db=-30.0):
    """The times (s) of noise bursts after a stop's first one: 2 ms frames whose high-frequency
    energy (of the sample-to-sample differences) rises `rise_db` above the mean level (dB) of the
    `before` seconds before them, from `settle` seconds after the first burst on (the burst itself
    and its first frication), among frames within `floor_db` of the loudest. Aspiration is noise
    of a slowly changing level; a burst repeated every 20 ms, a stretcher's copies of the first,
    is heard as a rattle."""
    steps = np.diff(x)
    size = int(frame * rate)
    count = len(steps) // size
    energy = np.sum(steps[:count * size].reshape(count, size) ** 2, axis=1) + 1e-15
    level = 10 * np.log10(energy / energy.max())
    first = int(np.nonzero(level > -10.0)[0][0])
    reach = int(before / frame)
    return [round(k * frame, 3) for k in range(max(first + int(settle / frame), reach), count)
            if level[k] > floor_db and level[k] - level[k - reach:k].mean() > rise_db]


def voicing_after_burst(x, floor_db=-20.0):
    """Seconds from a stop's release to the end of the last voiced frame after it within `floor_db`
    of the loudest (a vowel after the stop, an "uh", is as loud as that)."""
    burst = burst_frame(x, relative=True)
    voiced = np.nonzero(voicing(x, floor_db=floor_db)[burst:])[0]
    return 0.0 if len(voiced) == 0 else (voiced[-1] + 1) * FRAME


def closure_pitch(x):
    """The median pitch (Hz) of a voiced stop's closure: of the voiced frames before its burst, 0
    for none."""
    track = pitch_track(x)[:burst_frame(x, relative=True)]
    voiced = track[track > 0]
    return float(np.median(voiced)) if len(voiced) else 0.0


def leading_voicing_seconds(x, floor_db=-30.0):
    """Seconds from a sound's first audible 10 ms frame to its first unvoiced one: a voiced stop is
    voiced through its closure up to its burst (a b whose closure is silent or breathed is heard as
    a p)."""
    level, voiced = envelope_db(x), voicing(x, floor_db=floor_db)
    first = int(np.nonzero(level > floor_db)[0][0])
    unvoiced = np.nonzero(~voiced[first:])[0]
    return float((unvoiced[0] if len(unvoiced) else len(voiced) - first) * FRAME)


# Quieter than this many dB below a clip's loudest is silence.
SILENCE_DB = 60.0


def release_rise_db(x, rate=RATE, above=2000.0, before=0.02, step=0.005, floor_db=-40.0):
    """How sharply a word's first voiced stop is released: the largest rise, in dB, of the energy
    above `above` Hz in a `step`-second frame over the quietest of the `before` seconds before it,
    those seconds within the sound (the closure after its voicing), the frame before the vowel (the
    voiced stretch that holds the loudest frame). A burst after a closure rises by tens of dB at
    once; a stop breathed or left out, the word beginning in its vowel, by a few."""
    voiced, level = voicing(x, rate), envelope_db(x, rate)
    vowel = int(np.argmax(level))
    while vowel > 0 and voiced[vowel - 1]:
        vowel -= 1
    spectra = np.abs(np.fft.rfft(frames(x, rate, step) * np.hanning(int(step * rate)), axis=1)) ** 2
    freqs = np.fft.rfftfreq(int(step * rate), 1 / rate)
    high = 10 * np.log10(spectra[:, freqs >= above].sum(axis=1) + 1e-18)
    high = np.maximum(high, high.max() - SILENCE_DB)  # a silent closure is as quiet as silence gets
    first = np.nonzero(envelope_db(x, rate, step) > floor_db)[0][0]
    reach, per_frame = int(round(before / step)), int(round(FRAME / step))
    rises = [high[k] - high[k - reach:k].min() for k in range(first + reach, vowel * per_frame)]
    return float(max(rises, default=0.0))


def lead_in_db(x, rate=RATE, floor_db=-40.0):
    """How loud a word that begins with a stop is before that stop's closure: the loudest 10 ms
    frame from the first sound to the quietest frame before the burst, in dB below the clip's
    loudest. Closure voicing, heard through the closed mouth, lies some 20 dB or more under the
    vowel; a sound as loud as a vowel before the closure is another vowel (an "uh" before the word)."""
    level = envelope_db(x, rate)
    burst = burst_frame(x, rate)
    first = int(np.nonzero(level > floor_db)[0][0])
    if burst <= first:
        return -SILENCE_DB
    closure = first + int(np.argmin(level[first:burst]))
    return float(level[first:closure + 1].max())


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


def creaky_seconds(x, modal_hz, tail=0.15, within_db=15.0, rate=RATE):
    """Seconds, in the last `tail` seconds of the audible part of a voiced sound and within
    `within_db` of its loudest, without a pitch or with one below 60 % of the voice's modal pitch
    `modal_hz`: a creaky end (its periods long and irregular, or every other one missing), which YIN
    reads as no pitch or as one an octave or more below the voice's. A modal voice fading out keeps
    its pitch until it is fainter than that."""
    level = envelope_db(x, rate)
    audible = np.nonzero(level > -30)[0]
    # YIN needs its window and its longest period after a step: the last steps of a clip have no pitch.
    last = min(audible[-1] + 1, int((len(x) - YIN_REACH * rate) // (FRAME * rate)))
    first = max(audible[0], last - int(round(tail / FRAME)))
    track, loud = pitch_track(x, rate)[first:last], level[first:last] > -within_db
    return float(np.count_nonzero(loud & (track < 0.6 * modal_hz)) * FRAME)


def last_closure(x, rate=RATE, closed_db=-20.0):
    """How quiet the closure of a word's last stop gets, in dB under the loudest 10 ms frame: from
    the first frame `closed_db` under the loudest after it to the release (the last frame within 30
    dB of the loudest). Voicing that dies away stays some tens of dB under the vowel; a closure that
    falls silent before its release is a voiceless stop's."""
    level = envelope_db(x, rate)
    peak = int(np.argmax(level))
    release = int(np.nonzero(level > -30.0)[0][-1])
    start = peak + int(np.nonzero(level[peak:release] < closed_db)[0][0])
    return float(level[start:release].min())

"""Measurements of decoded recordings with numpy: level envelope, silences and pitch (YIN)."""
import os
import subprocess
import tempfile

import numpy as np

RATE = 16000
FRAME = 0.01


def decode(path, rate=RATE):
    """The clip as the real decoder gives it, as floats in [-1, 1]."""
    pcm = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar", str(rate), "-"],
                         capture_output=True, check=True).stdout
    return np.frombuffer(pcm, dtype="<i2").astype(np.float64) / 32768.0


def decode_many(paths, rate=RATE):
    """Each clip as decode() gives it, from one run of the decoder for them all: starting ffmpeg
    costs far more than decoding a short clip."""
    with tempfile.TemporaryDirectory() as scratch:
        command = ["ffmpeg", "-v", "error", "-nostdin"]
        for path in paths:
            command += ["-i", path]
        outputs = [os.path.join(scratch, f"{index}.raw") for index in range(len(paths))]
        for index, output in enumerate(outputs):
            command += ["-map", f"{index}:a", "-f", "s16le", "-ac", "1", "-ar", str(rate), output]
        subprocess.run(command, capture_output=True, check=True)
        return [np.fromfile(output, dtype="<i2").astype(np.float64) / 32768.0 for output in outputs]


def frames(x, rate=RATE, step=FRAME):
    n = int(step * rate)
    count = len(x) // n
    return x[:count * n].reshape(count, n)


def envelope_db(x, rate=RATE, step=FRAME):
    """Level of each `step`-second frame in dB relative to the loudest frame."""
    rms = np.sqrt(np.mean(frames(x, rate, step) ** 2, axis=1)) + 1e-9
    return 20 * np.log10(rms / rms.max())


def longest_run(mask):
    best = run = 0
    for value in mask:
        run = run + 1 if value else 0
        best = max(best, run)
    return best


def audible_seconds(x, floor_db=-30.0):
    """From the first to the last frame within `floor_db` of the loudest."""
    loud = np.nonzero(envelope_db(x) > floor_db)[0]
    return (loud[-1] - loud[0] + 1) * FRAME


def steady_seconds(x, within_db=6.0):
    """The longest stretch of frames within `within_db` of the loudest."""
    return longest_run(envelope_db(x) > -within_db) * FRAME


def silent_gaps(x, floor_db=-40.0):
    """Lengths in seconds of the silences between the sounds of a clip."""
    loud = envelope_db(x) > floor_db
    first, last = np.nonzero(loud)[0][[0, -1]]
    gaps, run = [], 0
    for value in loud[first:last + 1]:
        if value:
            if run:
                gaps.append(run * FRAME)
            run = 0
        else:
            run += 1
    return gaps


def lowpass(x, cutoff, rate=RATE):
    spectrum = np.fft.rfft(x)
    spectrum[int(cutoff * len(x) / rate):] = 0
    return np.fft.irfft(spectrum, len(x))


def yin_difference(segment, window, lag_max):
    """YIN's difference of the first `window` samples of `segment` with the segment shifted by each
    lag from 1 to `lag_max`, all lags at once."""
    base = segment[:window]
    shifted = np.lib.stride_tricks.sliding_window_view(segment[1:window + lag_max], window)
    return np.sum((base - shifted) ** 2, axis=1)


# How far past its step pitch_track looks: its window and its longest period.
YIN_REACH = 0.04 + 1 / 70.0


def pitch_track(x, rate=RATE, fmin=70.0, fmax=600.0, threshold=0.25):
    """YIN fundamental frequency of each 10 ms step (40 ms windows), 0 where the step is unvoiced or
    quieter than -30 dB.

    The synthetic voice mixes noise into its upper bands, so YIN listens below 1.2 kHz only."""
    window, lag_max, lag_min = int(0.04 * rate), int(rate / fmin), int(rate / fmax)
    hop = int(FRAME * rate)
    level = envelope_db(x)
    track = np.zeros(len(level))
    x = lowpass(x, 1200.0, rate)
    for start in range(0, len(x) - window - lag_max, hop):
        if level[min(start // hop, len(level) - 1)] < -30:
            continue
        diff = yin_difference(x[start:start + window + lag_max], window, lag_max)
        normalised = diff * np.arange(1, lag_max + 1) / np.maximum(np.cumsum(diff), 1e-12)
        candidates = np.nonzero(normalised[lag_min - 1:] < threshold)[0]
        if len(candidates) == 0:
            continue
        lag = candidates[0] + lag_min - 1
        while lag + 1 < lag_max and normalised[lag + 1] < normalised[lag]:
            lag += 1
        # A dip at either end of the search is filtered noise, not a period.
        if lag_min * 1.05 < lag + 1 < lag_max * 0.95:
            track[min(start // hop, len(track) - 1)] = rate / (lag + 1)
    return track


def pitches(x, rate=RATE):
    """The pitch of every voiced 10 ms step louder than -30 dB."""
    return [float(f) for f in pitch_track(x, rate) if f > 0]


def voiced_share(x):
    """The share of the audible 10 ms steps that have a pitch."""
    audible = np.count_nonzero(envelope_db(x) > -30)
    return len(pitches(x)) / max(audible, 1)


def noise_share(x, rate=RATE, cutoff=3000.0, within_db=15.0):
    """The largest share of energy above `cutoff` Hz in any 10 ms frame within `within_db` of the
    loudest: a voiced sound keeps its energy low, a hiss spreads it up."""
    spectra = np.abs(np.fft.rfft(frames(x, rate) * np.hanning(int(FRAME * rate)), axis=1)) ** 2 + 1e-18
    high = spectra[:, int(cutoff / rate * spectra.shape[1] * 2):].sum(axis=1) / spectra.sum(axis=1)
    return float(high[envelope_db(x, rate) > -within_db].max())


def dbfs(x):
    """RMS level of the samples in dB under full scale."""
    return float(20 * np.log10(np.sqrt(np.mean(np.square(x))) + 1e-9))


def padding_dbfs(x, rate, head=0.03, tail=0.06):
    """The loudest 10 ms frame of the clip's first `head` and of its last `tail` seconds, in dBFS:
    the padding around the sound, which should be as quiet as silence."""
    def loudest(part):
        return max(dbfs(frame) for frame in frames(part, rate))
    return loudest(x[:int(head * rate)]), loudest(x[len(x) - int(tail * rate):])


def edge_steps(x, rate, floor_dbfs=-50.0, within=0.00025):
    """How far the clip jumps where its sound begins and where it ends: the largest sample, as a
    share of full scale, in the `within` seconds after the first (and before the last) sample above
    `floor_dbfs`. A sound faded in rises from silence by a few thousandths there; a sound cut off
    at a level steps from silence to it at once, a click."""
    floor, reach = 10 ** (floor_dbfs / 20), max(1, int(within * rate))

    def step(y):
        above = np.nonzero(np.abs(y) > floor)[0]
        return 0.0 if len(above) == 0 else float(np.abs(y[above[0]:above[0] + reach]).max())
    return step(x), step(x[::-1])


def end_fall_db(x, rate, window=0.005, floor_dbfs=-50.0, step=0.001):
    """How far the sound falls in its last `window` seconds (dB): the RMS level of the window before
    them against theirs, where the sound ends with its last `step` above `floor_dbfs` (RMS: a stray
    sample of the encoder's noise is not the sound). A sound that fades out falls by a few dB
    there; one cut off at speech level falls to silence at once."""
    loud = np.nonzero(np.sqrt(np.mean(frames(x, rate, step) ** 2, axis=1)) > 10 ** (floor_dbfs / 20))[0]
    end, size = (loud[-1] + 1) * int(step * rate), int(window * rate)
    return dbfs(x[max(0, end - 2 * size):end - size]) - dbfs(x[end - size:end])

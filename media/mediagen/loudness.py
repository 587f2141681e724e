"""Every clip at one loudness: EBU R128 integrated loudness, true peak checked after MP3 encoding.

Peak normalisation lets one click set the level of a whole clip; loudness is what a listener hears.
A gentle look-ahead limiter takes the few peaks that would otherwise pass the ceiling (the burst of a
stop, a laugh), and the encoded file is measured again, since the encoder can push a peak over.
ffmpeg does the measuring and the levelling, many clips in one process: starting it costs more than
the work on a short clip.
"""
import array
import math
import re
import wave

from .measure import LOUDNESS_FILTER
from .tools import ToolError, run

TARGET_LUFS = -18.0
CEILING_DBTP = -1.1
# Where the limiter holds sample peaks: below the true-peak ceiling by what the space between
# samples and the MP3 encoder add back.
LIMIT_DBFS = -2.5
# How far a clip may end from the target before its gain is corrected once more; a clip whose
# peaks the limiter holds may stay a little quieter rather than be squeezed harder.
TOLERANCE_LU = 0.5
LIMITED_TOLERANCE_LU = 0.8
ATTEMPTS = 16
# The least rise in loudness per dB of gain assumed of a clip the limiter holds.
MIN_RESPONSE = 0.1
# ... and the most the gain changes in one try.
LARGEST_STEP_DB = 6.0
# Clips per ffmpeg process.
CHUNK = 48
# A first limiter lets go this many ms after a peak: it takes the burst of a stop (a few ms) down and
# little of the aspiration after it, which the second's release of 60 ms, gentle on a voice, took
# down too, leaving a short clip of one burst quiet whatever the gain. Faster (8 ms, two periods of
# the child's voice) it would distort a voice within its periods.
BURST_RELEASE_MS = 25
# The levelling raises the faint end of a short sound by tens of dB, and the limiter holds it at the
# level of the rest: the fade it was cut with is gone, and the sound stops from speech level within
# a few ms (the teacher's g from -11 to -32 dBFS). A letter's sound is therefore faded out once
# more after its levelling, at its natural end (where its silent padding begins): over its last
# END_FADE_SECONDS it may be no louder than a ceiling that falls evenly in dB, by END_FADE_DB.
END_FADE_SECONDS = 0.03
END_FADE_DB = -40.0
# The level the ceiling holds is measured over this window (s), a few periods of the voice.
END_FADE_WINDOW = 0.01
# What a levelled clip depends on, for the cache key.
RECIPE = (TARGET_LUFS, CEILING_DBTP, LIMIT_DBFS, TOLERANCE_LU, LIMITED_TOLERANCE_LU, "per-clip limit", ATTEMPTS,
          "secant", MIN_RESPONSE, LARGEST_STEP_DB, BURST_RELEASE_MS)
# ... and a letter's sound, faded at its end.
END_FADE_RECIPE = ("ceiling", END_FADE_SECONDS, END_FADE_DB, END_FADE_WINDOW)
BITEXACT = ["-fflags", "+bitexact", "-flags:a", "+bitexact", "-map_metadata", "-1"]

SUMMARY = re.compile(r"\[Parsed_ebur128_(\d+) @ [^\]]*\] Summary:\s+Integrated loudness:\s+I:\s+(\S+) LUFS"
                     r".*?True peak:\s+Peak:\s+(\S+) dBFS", re.S)


def chunks(items):
    return [items[i:i + CHUNK] for i in range(0, len(items), CHUNK)]


def measure_all(paths):
    """[(integrated loudness in LUFS, true peak in dBTP)] of the clips, as ffmpeg's EBU R128 meter reads them.

    The silence that LOUDNESS_FILTER adds lets a clip shorter than one 400 ms gating block be measured.
    """
    results = []
    for part in chunks(paths):
        inputs = [arg for path in part for arg in ("-i", path)]
        graph = ";".join(f"[{i}:a]{LOUDNESS_FILTER}[m{i}]" for i in range(len(part)))
        outputs = [arg for i in range(len(part)) for arg in ("-map", f"[m{i}]", "-f", "null", "-")]
        log = run(["ffmpeg", "-nostats", "-hide_banner", *inputs, "-filter_complex", graph, *outputs]).stderr
        # Each chain's meter is filter 2i+1; ffmpeg may print an empty summary first, so the last counts.
        found = {int(n): (float(i), float(p)) for n, i, p in SUMMARY.findall(log.decode("utf-8", "replace"))}
        for i, path in enumerate(part):
            if 2 * i + 1 not in found:
                raise ToolError(f"ffmpeg gave no loudness summary for {path}")
            results.append(found[2 * i + 1])
    return results


def level_all(jobs):
    """Writes each (source, output, gain in dB, limit in dBFS): the gain, then the limiter, whose
    look-ahead delay is compensated so that the length stays exact."""
    for part in chunks(jobs):
        inputs = [arg for src, _, _, _ in part for arg in ("-i", src)]
        graph = ";".join(f"[{i}:a]volume={gain:.3f}dB:precision=double,"
                         f"alimiter=limit={10 ** (limit / 20):.5f}:attack=1:release={BURST_RELEASE_MS}:level=false:latency=true,"
                         f"alimiter=limit={10 ** (limit / 20):.5f}:attack=3:release=60:level=false:latency=true[l{i}]"
                         for i, (_, _, gain, limit) in enumerate(part))
        outputs = [arg for i, (_, out, _, _) in enumerate(part)
                   for arg in ("-map", f"[l{i}]", "-c:a", "pcm_s16le", *BITEXACT, out)]
        run(["ffmpeg", "-v", "error", "-y", *inputs, "-filter_complex", graph, *outputs])


def fade_end(path):
    """Rewrites a levelled 16-bit mono WAV file with the sound's last END_FADE_SECONDS before its
    silent padding held under a ceiling that falls evenly in dB, by END_FADE_DB, from the level the
    sound had before them: a sound that stops at speech level fades out, and one that already fades
    out faster is left as it is."""
    with wave.open(path, "rb") as handle:
        params = handle.getparams()
        samples = array.array("h", handle.readframes(params.nframes))
    rate = params.framerate
    end = next((i + 1 for i in range(len(samples) - 1, -1, -1) if samples[i]), 0)
    size, half = int(END_FADE_SECONDS * rate), max(1, int(END_FADE_WINDOW * rate / 2))
    first = max(0, end - size)
    before = samples[max(0, first - 2 * half):first] or samples[first:first + 1]
    reference = math.sqrt(math.fsum(v * v for v in before) / len(before))
    squares = [0.0]
    for v in samples[max(0, first - half):min(len(samples), end + half)]:
        squares.append(squares[-1] + v * v)
    offset = max(0, first - half)
    for k in range(first, end):
        lo, hi = max(offset, k - half) - offset, min(len(samples), k + half) - offset
        level = math.sqrt((squares[hi] - squares[lo]) / max(hi - lo, 1))
        ceiling = reference * 10 ** (END_FADE_DB * (k - first) / size / 20)
        if level > ceiling:
            samples[k] = int(round(samples[k] * ceiling / level))
    with wave.open(path, "wb") as handle:
        handle.setparams(params)
        handle.writeframes(samples.tobytes())


def response(tried):
    """How many LU the clip's loudness rose per dB of gain over its last two (gain, loudness) tries:
    1 for a clip the limiter leaves alone, far less for a clip of one loud burst (a stop), whose
    peaks the limiter takes back. The gain is corrected by the shortfall over it (the secant)."""
    if len(tried) < 2 or abs(tried[-1][0] - tried[-2][0]) < 0.05:
        return 1.0
    (g0, l0), (g1, l1) = tried[-2:]
    return min(1.0, max(MIN_RESPONSE, (l1 - l0) / (g1 - g0)))


def normalise_and_encode(pairs, encode, faded=None):
    """Brings every (wav, mp3) pair's WAV to the target loudness and encodes it with `encode(wav, mp3)`
    within the ceiling; each pair that `faded` (a list of flags) marks has its end faded out after the
    levelling (`fade_end`). Returns the levelled WAV of each pair (what the MP3 was encoded from)."""
    faded = faded or [False] * len(pairs)

    def level_and_fade(jobs):
        level_all(jobs)
        for _, out, _, _ in jobs:
            if faded[levelled.index(out)]:
                fade_end(out)

    levelled = [wav[:-4] + ".level.wav" for wav, _ in pairs]
    gains = []
    for (wav, _), (level, _) in zip(pairs, measure_all([wav for wav, _ in pairs])):
        if level < -69:
            raise ToolError(f"{wav}: silent")
        gains.append(TARGET_LUFS - level)
    limits = [LIMIT_DBFS] * len(pairs)
    tried = [[] for _ in pairs]
    pending = list(range(len(pairs)))
    for _ in range(ATTEMPTS):
        level_and_fade([(pairs[i][0], levelled[i], gains[i], limits[i]) for i in pending])
        for i in pending:
            encode(levelled[i], pairs[i][1])
        still = []
        for i, (level, peak) in zip(pending, measure_all([pairs[i][1] for i in pending])):
            limited = peak > limits[i] - 0.5
            tried[i].append((gains[i], level))
            if peak > CEILING_DBTP:
                # The encoder lifts a held peak over the ceiling (the burst of a short stop): the
                # limiter holds this clip lower, and its gain is corrected on the next round.
                limits[i] -= peak - CEILING_DBTP + 0.5
            elif limited and -LIMITED_TOLERANCE_LU <= level - TARGET_LUFS <= TOLERANCE_LU:
                continue
            elif abs(level - TARGET_LUFS) > TOLERANCE_LU:
                step = (TARGET_LUFS - level) / response(tried[i])
                gains[i] += max(-LARGEST_STEP_DB, min(LARGEST_STEP_DB, step))
            else:
                continue
            still.append((i, peak))
        pending = [i for i, _ in still]
        if not pending:
            return levelled
    # A clip still over the ceiling gives up loudness for its peak: the gain comes down by the excess.
    over = [(i, peak) for i, peak in still if peak > CEILING_DBTP]
    if over:
        level_and_fade([(pairs[i][0], levelled[i], gains[i] - (peak - CEILING_DBTP + 0.3), limits[i]) for i, peak in over])
        for i, _ in over:
            encode(levelled[i], pairs[i][1])
        measured = measure_all([pairs[i][1] for i, _ in over])
        over = [(i, peak) for (i, _), (_, peak) in zip(over, measured) if peak > CEILING_DBTP]
    over = [f"{pairs[i][0]} ({peak} dBTP)" for i, peak in over]
    if over:
        raise ToolError(f"true peak over {CEILING_DBTP} dBTP after {ATTEMPTS} attempts: {', '.join(over)}")
    return levelled

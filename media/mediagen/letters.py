"""Letter sounds cut from the speaker's own synthesis of the letter's course word.

A phoneme synthesised alone comes out as the engine pleases (an e heard as the a of ant, a stop as a
click); inside a word it is the very sound the child hears in the word. The synthesiser reports
where each segment of the word ends, and the sound is cut from there:
- held sounds (vowels and f l m n r s v z) are taken from a very slow synthesis, whose steady middle
  is stretched to a long, even sound with soft edges;
- stops and other short sounds keep their burst and release, with the first few hundredths of a
  second of the vowel that follows (which carry the difference between b and p, d and t) faded out;
  the silent closure before the burst is dropped.
The word is said after an article ("a lion", "an egg"): the voice breathes the first sound of an
utterance, and a word's first sound is the letter's sound for every letter but x (as in box). The
voice says the z of zebra nearly voiceless, like an s; z comes from "is a zebra", whose first z
is a clearly voiced /z/.
The cut is made in the engine's output, before a voice's transform, so teacher and child say the
same sound; times are the engine's, and the child's transform makes them a fifth shorter.
"""
import array
import math
import os
import wave

from .phonemes import VOWELS
from .tools import ToolError, run

HELD = VOWELS | {"f", "l", "m", "n", "r", "s", "v", "z", "sh", "zh", "th", "dh", "ng"}
# The engine's "-r" for the source words: held sounds from a very slow synthesis (steady, long
# segments), short ones from a slow one (a long, clear release).
HELD_RATE = 0.35
SHORT_RATE = 0.5
# The share of a held segment at each end left out as transition to its neighbours.
EDGE = 0.3
HOLD_SECONDS = 0.9
HOLD_FADES = ("0.04", "0.14")
# Stretching carries the level changes of the steady middle over the whole hold; a gain that follows
# the level in steps of this many seconds (each measured over twice as long) evens them out.
EVEN_STEP = 0.02
# How much of the following vowel a short sound keeps, by its last phone: enough for a voiced
# release of about 0.15 s once the child's transform has shortened it, faded over its last part.
VOWEL_ONSET = {"b": 0.14, "d": 0.14, "g": 0.14, "jh": 0.08, "w": 0.14, "y": 0.14, "p": 0.06, "t": 0.06, "k": 0.06}
ONSET_FADE = 0.08
# A short sound lasts at least this long (0.16 s once the child's transform has shortened it); one
# whose release is shorter has its release, after the first hundredths of the burst, stretched.
MIN_RELEASE = 0.19
BURST = 0.015
# A glide (the w of water, the y of yo-yo) keeps at most its last part, so it stays short.
LONGEST_SEGMENTS = 0.26
# sox's tempo stretches at most ten times at once.
MAX_STRETCH = 10.0
# A stop's burst begins where its segment first reaches this share of the segment's own peak; the
# closure before it is silence (or a faint voice bar) and is left out.
BURST_SHARE = 0.25


ARTICLES = {"a", "an"}
# Held sounds of noise alone: they have no pitch to raise, and a pitch shifter makes noise ring.
VOICELESS_HELD = {"f", "s", "sh", "th"}


def pitchless(phones):
    return len(phones) == 1 and phones[0] in VOICELESS_HELD


def source_text(words):
    """What the engine says to give the sounds: a single word after its article, a phrase as it is."""
    if " " in words:
        return words + "."
    return ("an " if words[0] in "aeiou" else "a ") + words + "."


def rate_for(phones):
    return HELD_RATE if len(phones) == 1 and phones[0] in HELD else SHORT_RATE


def read_segments(path):
    """[(phone, start, end, word)] in seconds, from festival's Segment relation (name, end time and
    the word the segment belongs to)."""
    segments, start = [], 0.0
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            name, end, word = line.split()
            segments.append((name, start, float(end), word))
            start = float(end)
    return segments


def find(segments, phones, words):
    """Where `phones` first begin in the words (an article does not count)."""
    wanted = set(words.lower().split()) - ARTICLES
    names = [name for name, _, _, _ in segments]
    for i in range(len(names) - len(phones) + 1):
        if names[i:i + len(phones)] == phones and segments[i][3] in wanted:
            return i
    raise ToolError(f"the synthesis of '{word}' has no /{' '.join(phones)}/: it says {' '.join(names)}")


def burst_time(source, start, end):
    """When the sound of the segment [start, end] of a 16-bit mono WAV file first gets loud."""
    with wave.open(source, "rb") as handle:
        rate = handle.getframerate()
        handle.setpos(int(start * rate))
        samples = array.array("h", handle.readframes(int((end - start) * rate)))
    loud = BURST_SHARE * max(abs(s) for s in samples)
    first = next(i for i, s in enumerate(samples) if abs(s) >= loud)
    return start + first / rate


def even_level(path):
    """Rewrites a 16-bit mono WAV file at one level: each sample is scaled by the ratio of the median
    level to the level around it, the ratios joined linearly between steps."""
    with wave.open(path, "rb") as handle:
        params = handle.getparams()
        samples = array.array("h", handle.readframes(params.nframes))
    step = int(EVEN_STEP * params.framerate)
    centres = list(range(0, len(samples), step))
    levels = []
    for centre in centres:
        window = samples[max(0, centre - step):centre + step]
        levels.append(math.sqrt(sum(s * s for s in window) / len(window)) or 1.0)
    target = sorted(levels)[len(levels) // 2]
    gains = [target / level for level in levels] + [target / levels[-1]]
    peak = 1.0
    scaled = []
    for i, sample in enumerate(samples):
        k, offset = divmod(i, step)
        gain = gains[k] + (gains[k + 1] - gains[k]) * offset / step
        scaled.append(sample * gain)
        peak = max(peak, abs(scaled[-1]))
    norm = min(1.0, 32000 / peak)
    with wave.open(path, "wb") as handle:
        handle.setparams(params)
        handle.writeframes(array.array("h", (int(round(v * norm)) for v in scaled)).tobytes())


def cut(source, segments_path, phones, word, out):
    """Writes the sound of `phones` as said in the synthesis `source` of `word` to `out`."""
    segments = read_segments(segments_path)
    first = find(segments, phones, word)
    start = segments[first][1]
    end = segments[first + len(phones) - 1][2]
    if rate_for(phones) == HELD_RATE:
        length = end - start
        steady = (start + EDGE * length, end - EDGE * length)
        stretch = HOLD_SECONDS / (steady[1] - steady[0])
        steps = 1 if stretch <= MAX_STRETCH else 2
        tempo = [arg for _ in range(steps) for arg in ("tempo", "-s", f"{stretch ** (-1 / steps):.4f}")]
        stretched = out + ".stretched.wav"
        run(["sox", "-R", source, stretched, "trim", f"{steady[0]:.4f}", f"={steady[1]:.4f}", *tempo])
        even_level(stretched)
        run(["sox", "-R", stretched, out, "fade", "h", HOLD_FADES[0], "-0", HOLD_FADES[1]])
        os.unlink(stretched)
        return
    onset = VOWEL_ONSET.get(phones[-1], 0.0)
    if first + len(phones) < len(segments) and segments[first + len(phones)][0] not in VOWELS:
        onset = 0.0
    begin = max(burst_time(source, start, segments[first][2]) - 0.003, end - LONGEST_SEGMENTS)
    finish = end + onset
    fades = ["fade", "h", "0.003", "-0", f"{min(onset, ONSET_FADE) + 0.02:.3f}"]
    if finish - begin >= MIN_RELEASE:
        run(["sox", "-R", source, out, "trim", f"{begin:.4f}", f"={finish:.4f}", *fades])
        return
    burst, release = out + ".burst.wav", out + ".release.wav"
    split = begin + BURST
    factor = (finish - split) / (MIN_RELEASE - BURST)
    run(["sox", "-R", source, burst, "trim", f"{begin:.4f}", f"={split:.4f}"])
    run(["sox", "-R", source, release, "trim", f"{split:.4f}", f"={finish:.4f}", "tempo", "-s", f"{factor:.4f}"])
    run(["sox", "-R", burst, release, out, *fades])
    os.unlink(burst)
    os.unlink(release)

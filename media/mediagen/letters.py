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
utterance, and a word's first sound is the letter's sound for every letter but x.
The cut is made in the engine's output, before a voice's transform, so teacher and child say the
same sound; times are the engine's, and the child's transform makes them a fifth shorter.
"""
import array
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
HOLD_SECONDS = 0.78
HOLD_FADES = ("0.04", "0.14")
# How much of the following vowel a short sound keeps, by its last phone: enough for a voiced
# release of about 0.15 s once the child's transform has shortened it, faded over its last part.
VOWEL_ONSET = {"b": 0.14, "d": 0.14, "g": 0.14, "jh": 0.08, "w": 0.14, "y": 0.14, "p": 0.06, "t": 0.06, "k": 0.06}
ONSET_FADE = 0.08
# A short sound lasts at least this long (0.16 s once the child's transform has shortened it); one
# whose release is shorter has its release, after the first hundredths of the burst, stretched.
MIN_RELEASE = 0.19
BURST = 0.015
# sox's tempo stretches at most ten times at once.
MAX_STRETCH = 10.0
# A stop's burst begins where its segment first reaches this share of the segment's own peak; the
# closure before it is silence (or a faint voice bar) and is left out.
BURST_SHARE = 0.25


def source_text(word):
    """What the engine says to give the word's sounds: the word after its article."""
    return ("an " if word[0] in "aeiou" else "a ") + word + "."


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


def find(segments, phones, word):
    """Where the word's first `phones` begin."""
    first_word = word.split()[0].lower()
    names = [name for name, _, _, _ in segments]
    for i in range(len(names) - len(phones) + 1):
        if names[i:i + len(phones)] == phones and segments[i][3] == first_word:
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
        run(["sox", "-R", source, out, "trim", f"{steady[0]:.4f}", f"={steady[1]:.4f}", *tempo,
             "fade", "h", HOLD_FADES[0], "-0", HOLD_FADES[1]])
        return
    onset = VOWEL_ONSET.get(phones[-1], 0.0)
    if first + len(phones) < len(segments) and segments[first + len(phones)][0] not in VOWELS:
        onset = 0.0
    begin = burst_time(source, start, segments[first][2]) - 0.003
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

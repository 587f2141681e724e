"""A word said slowly enough for a child to copy it: all of it slowed, its proportions kept.

The voice says its words at a reader's pace, its short vowels far shorter than a woman says them
when she says the word alone: "egg" with 0.1 s of e, where women saying "head" alone give the e a
quarter of a second (Hillenbrand et al. 1995). A teacher modelling a word slows all of it, so the
word is synthesised again from the same labels with every one of its segments lengthened by one
factor: the least that lets the word be heard for as long as women say its stressed vowel alone,
found by saying it and measuring it, each word as much as it needs (a word of two syllables needs
less than "egg"; a word slowed further than it needs is heard by a recogniser as a longer word,
"orange" at twice its pace as "umbrella"). The engine's own speed setting
cannot do this: it spreads the extra time over the utterance by each state's variance, so the
short vowels that most need it grow least. The HTS engine is run itself, on the labels festival
gives it, with the segments' durations imposed (phoneme alignment).
"""
import math
import os

from . import transients, wavfile
from .citation import cut, stressed_vowel, word_segments
from .tools import run
from .voices import engine_options, engine_rate

# How long women say each vowel in a word said alone (ms; Hillenbrand, Getty, Clark & Wheeler 1995,
# Table I: /hVd/ words read from a list), festival's phone names. The diphthongs were not measured
# there: they have the mean of all those vowels, 272 ms (Hillenbrand, Clark & Houde 2000).
CITATION_MS = {"iy": 306, "ih": 237, "ey": 320, "eh": 254, "ae": 332, "aa": 323, "ao": 353,
               "ow": 326, "uh": 249, "uw": 303, "ah": 226, "er": 321, "ay": 272, "aw": 272, "oy": 272}
# Clear speech, the slowest a speaker talks to be understood, is about half the rate of
# conversational speech (Picheny, Durlach & Braida 1986): no word is slowed further.
MOST_SLOWING = 2.0
# The engine's frame (5 ms), in the labels' unit of 100 ns: imposed durations are whole frames.
FRAME = 50000
# A word is heard from its first to its last HEARD_FRAME that stands within HEARD_DB of its loudest:
# a little stricter than a listener's 30 dB, so that a faint last release that the clip's encoding
# and levelling may lose (the aspiration of ant's t) does not make up a word's length.
HEARD_FRAME = 0.01
HEARD_DB = -25.0
# How many times the word is said to find its slowing: the release of its last sound is not slowed
# with it, so the slowing a first saying asks for may fall a little short.
TRIES = 4
# Each further try slows the word at least this much more.
LEAST_STEP = 0.05
RECIPE = (sorted(CITATION_MS.items()), MOST_SLOWING, FRAME, "heard", HEARD_FRAME, HEARD_DB, TRIES, LEAST_STEP)


def heard_seconds(path):
    """How long the word in a 16-bit mono WAV file is heard: from its first to its last HEARD_FRAME
    within HEARD_DB of its loudest."""
    samples, rate = wavfile.read(path)
    size = int(HEARD_FRAME * rate)
    levels = [math.sqrt(sum(v * v for v in samples[k:k + size]) / size) for k in range(0, len(samples) - size + 1, size)]
    floor = max(levels, default=0.0) * 10 ** (HEARD_DB / 20)
    loud = [k for k, level in enumerate(levels) if level > floor]
    return (loud[-1] - loud[0] + 1) * HEARD_FRAME if loud else 0.0


def slowing(options, labels, segments, word, scratch):
    """How many times longer the teacher must say `word` (the last word of festival's `labels` and
    `segments`, at the teacher's pace) to be heard for as long as women say its stressed vowel alone:
    1 for a word long enough or a vowel never stressed (a schwa), at most MOST_SLOWING. The word is
    said, cut as it will be (`citation.cut`) into `scratch`, and measured."""
    first, last = word_segments(segments, word)
    phone = segments[stressed_vowel(segments, first, last)][0]
    if phone not in CITATION_MS:
        return 1.0
    least = CITATION_MS[phone] / 1000
    factor = 1.0
    for _ in range(TRIES):
        timed = lengthened(labels, first, last, factor)
        synthesise(options, timed, scratch + ".said.wav")
        transients.tame(scratch + ".said.wav")
        cut(scratch + ".said.wav", retimed(segments, timed), word, scratch + ".cut.wav")
        heard = heard_seconds(scratch + ".cut.wav")
        if heard >= least or factor >= MOST_SLOWING:
            break
        factor = min(MOST_SLOWING, max(factor * least / max(heard, HEARD_FRAME), factor + LEAST_STEP))
    for path in (scratch + ".said.wav", scratch + ".cut.wav"):
        os.unlink(path)
    return factor


def slower_than_teacher(speaker):
    """How many times longer the engine's speech for `speaker` is than the teacher's: a word is timed
    at the teacher's pace, and the child says it as much slower as the voices' rates make the child."""
    return engine_rate("teacher") / engine_rate(speaker)


def teachers_rate(speaker, rate):
    """The engine's rate for the teacher where `speaker` is said at `rate`."""
    return round(rate * slower_than_teacher(speaker), 4)


def read_labels(path):
    """[(start, end, label)] of festival's full-context labels, times in 100 ns."""
    labels = []
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            fields = line.split()
            if fields:
                labels.append((int(fields[0]), int(fields[1]), fields[2]))
    return labels


def lengthened(labels, first, last, factor):
    """The labels with segments first..last `factor` times as long (in whole frames), later ones
    moved along."""
    out, at = [], 0
    for i, (start, end, label) in enumerate(labels):
        length = end - start
        if first <= i <= last:
            length = max(FRAME, round(length * factor / FRAME) * FRAME)
        out.append((at, at + length, label))
        at += length
    return out


def synthesise(engine_options, labels, wav):
    """The HTS engine's speech for the labels, each segment as long as its label says."""
    path = wav + ".lab"
    with open(path, "w", encoding="utf-8") as handle:
        handle.writelines(f"{start} {end} {label}\n" for start, end, label in labels)
    run(["hts_engine", *engine_options, "-vp", "-ow", wav, path])
    os.unlink(path)


def retimed(segments, labels):
    """The segments [(phone, start, end, word, stress)] at the labels' times."""
    return [(phone, start / 1e7, end / 1e7, word, stress)
            for (phone, _, _, word, stress), (start, end, _) in zip(segments, labels)]


def read_options(path):
    """The voice's options for the HTS engine as festival sets them ("-m" its model file, volume,
    postfilter, voicing threshold), as command-line arguments."""
    with open(path, encoding="utf-8") as handle:
        return [field for line in handle for field in line.split()]


def say_slowly(options, labels_path, segments, word, speaker, wav):
    """Writes to `wav` the engine's speech for festival's labels, said at the teacher's pace, with
    `word`, the last word said, slowed until it is heard as long as its stressed vowel said alone
    and, for the child, slower by the voices' rates and at the child's pitch; returns the segments at their new times."""
    first, last = word_segments(segments, word)
    labels = read_labels(labels_path)
    factor = slowing(options, labels, segments, word, wav + ".trial") * slower_than_teacher(speaker)
    labels = lengthened(labels, first, last, factor)
    synthesise(options + engine_options(speaker), labels, wav)
    return retimed(segments, labels)

"""A word said alone the way a teacher models it for a child to copy.

Said alone, the synthetic voice breathes the first sound of the utterance (the b of "boy" and the p
of "pig" are barely there, the g of "Good!" not at all) and says its short vowels centralised (the i
of "pig" nearly the e of "Ed"). The word is therefore taken from the voice's synthesis of it after
its article ("a pig."): its first sound comes in full, and it ends the utterance, its last consonant
released, as a citation form does. A stressed short vowel that the voice says far from its textbook
formants has them restored (`formants.retune`), so the word carries the same vowel as its letter's
sound; its transitions to its neighbours stay the voice's own.

The word is said slowly, as a teacher models it (`pace`). A slowly said vowel glides more audibly
than a short one: it is retuned piece by piece, each piece on its own prediction, and no more than
its first and last 40 ms are kept as the voice's transitions.
"""
import math

from . import formants, letters, periods, wavfile
from .phonemes import VOWELS

# The share of the vowel at each end that is its transition to a neighbour, kept as the voice says it,
EDGE = 0.3
# ... at most this long: a stop's formant transitions last about 40 ms, longer ones are heard as a
# glide (Liberman, Delattre, Gerstman & Cooper 1956); the rest of a slowly said vowel is steady.
TRANSITION = 0.04
# The steady part is retuned in pieces this long, each on its own prediction.
PIECE_SECONDS = 0.05
# The retuned middle overlaps the transitions by this much on each side, faded across.
CROSSFADE = 0.015
# The first hundredths fade in: the end of the article before the word goes.
ONSET_FADE = 0.012
# The silence of a stop's closure kept before its burst, and the window the closure is found with.
STOP_CLOSURE = 0.03
CLOSURE_WINDOW = 0.01
# Closure voicing lies this far (dB) under the word's vowel: what is louder before a voiced stop's
# burst is still the article; at least this much closure is kept before the burst.
VOICE_BAR_DB = -20.0
LEAST_VOICED_CLOSURE = 0.04
# The stop each affricate begins with.
AFFRICATE_STOPS = {"jh": "d", "ch": "t"}
# What the pause after the word keeps: the release of its last consonant.
RELEASE_SECONDS = 0.15
# A word's last voiced stop: in speech the voicing of its closure dies away (the air pressure behind
# the closed mouth rises until no air flows through the glottis) over some tens of ms, and the stop
# is heard by its release and by that voicing. The voice either keeps a murmur as loud as the vowel
# up to the burst, heard as a nasal (the g of "pig" as the "n d" of "hand"), or falls silent at once
# (a closure silent from its start is a voiceless stop's, "pick"). Its own sound therefore fades out
# over CLOSURE_FADE seconds, and a voice bar takes its place: the lowest harmonics of the pitch the
# vowel ends on (letters.VOICE_BAR_HARMONICS), CLOSURE_VOICE_DB under the vowel's loudest, dying
# away by CLOSURE_FALL_DB over CLOSURE_DIE_AWAY seconds and faded out over the closure's last
# CLOSURE_SILENT seconds (the closure's voicing ends before the release). Its release the voice
# says some 35 dB under the vowel, barely there: it is raised to stand RELEASE_DB under the vowel
# (the loudest RELEASE_WINDOW of each, the release's within BURST_SEARCH after the closure).
CLOSURE_FADE = 0.04
OWN_FLOOR = 10 ** (-15 / 20)
CLOSURE_VOICE_DB = -15.0
CLOSURE_DIE_AWAY = 0.07
CLOSURE_FALL_DB = 30.0
CLOSURE_SILENT = 0.01
VOWEL_END_SECONDS = 0.04
RELEASE_DB = -20.0
RELEASE_WINDOW = 0.005
BURST_SEARCH = 0.04
RECIPE = (EDGE, TRANSITION, PIECE_SECONDS, sorted(AFFRICATE_STOPS.items()), CROSSFADE, ONSET_FADE, STOP_CLOSURE, CLOSURE_WINDOW, VOICE_BAR_DB, LEAST_VOICED_CLOSURE, RELEASE_SECONDS, CLOSURE_FADE, CLOSURE_VOICE_DB, CLOSURE_DIE_AWAY, CLOSURE_FALL_DB, CLOSURE_SILENT, VOWEL_END_SECONDS, letters.VOICE_BAR_HARMONICS, RELEASE_DB, RELEASE_WINDOW, BURST_SEARCH, letters.BURST_SHARE, letters.PREVOICING, formants.RECIPE)


def single_word(text):
    """Whether a text is one word and its full stop or exclamation mark ("egg.", "Good!")."""
    return text.strip().rstrip(".!").isalpha()


def carrier(word):
    """What the engine says to give the word: the word after its article."""
    bare = word.rstrip(".!")
    return ("an " if bare[0].lower() in "aeiou" else "a ") + bare.lower() + word[len(bare):]


def word_segments(segments, word):
    """The first and last index of the segments of `word`, the last word said."""
    wanted = word.lower().rstrip(".!")
    found = [i for i, segment in enumerate(segments) if segment[3].lower() == wanted]
    first = last = found[-1]
    while first - 1 in found:
        first -= 1
    return first, last


def stressed_vowel(segments, first, last):
    vowels = [i for i in range(first, last + 1) if segments[i][0] in VOWELS]
    return next((i for i in vowels if segments[i][4] == "1"), vowels[0])


def quietest(samples, rate, start, end):
    """The middle of the quietest CLOSURE_WINDOW seconds of [start, end]: a stop's closure."""
    size = int(CLOSURE_WINDOW * rate)
    first, last = int(start * rate), max(int(start * rate) + 1, int(end * rate) - size)
    energies = [(sum(v * v for v in samples[i:i + size]), i) for i in range(first, last, size // 2)]
    return (min(energies)[1] + size / 2) / rate


def window_energy(samples, rate, at):
    size = int(CLOSURE_WINDOW * rate)
    first = int(at * rate)
    return sum(v * v for v in samples[first:first + size]) / size


def after_article(samples, rate, begin, burst):
    """`begin`, or later where the sound before a voiced stop's burst has fallen to closure voicing:
    the voice may carry its article's vowel into the stop's segment ("uh-dog")."""
    vowel = max(window_energy(samples, rate, burst + k * CLOSURE_WINDOW) for k in range(20))
    quiet = vowel * 10 ** (VOICE_BAR_DB / 10)
    while begin + LEAST_VOICED_CLOSURE < burst and window_energy(samples, rate, begin) > quiet:
        begin += CLOSURE_WINDOW / 2
    return begin


def onset(source, samples, rate, segments, first):
    """Where the word begins: a voiceless stop shortly before its burst, the first sharp sound after
    its closure's silence (the end of the article before the closure goes); a voiced one with its
    closure voicing before the burst, as the letter's sound has it (and as Thai's own b and d are
    voiced, Lisker & Abramson 1964: said without, this voice's b is barely heard); any other sound
    where its segment begins. An affricate (the j of "jug") begins with a stop's closure, and is cut
    as that stop."""
    phone, start, end = segments[first][:3]
    if phone not in letters.STOPS and phone not in AFFRICATE_STOPS:
        return start
    closure = quietest(samples, rate, start, end)
    burst = letters.burst_time(source, closure, end, sharp=True)
    if AFFRICATE_STOPS.get(phone, phone) in letters.VOICED_RELEASE:
        return after_article(samples, rate, max(start, burst - letters.PREVOICING), burst)
    return max(closure, burst - STOP_CLOSURE)


def rms(samples):
    return (sum(s * s for s in samples) / max(len(samples), 1)) ** 0.5 or 1e-9


def cross(a, b, n):
    """a then b, the last n samples of a faded into the first n of b."""
    n = min(n, len(a), len(b))
    mixed = [a[len(a) - n + k] * (1 - (k + 0.5) / n) + b[k] * (k + 0.5) / n for k in range(n)]
    return a[:len(a) - n] + mixed + b[n:]


def retuned(middle, rate, phone, fade):
    """The steady middle of a vowel with each PIECE_SECONDS of it that the voice says far from the
    textbook `phone` moved there (`formants.retune`), at its own level; neighbouring pieces share
    2 * `fade` samples, faded across. The voice's vowels glide (its i of "pig" from an ee towards
    an a): one filter for all of a long vowel keeps the glide."""
    overlap = 2 * fade
    count = max(1, round((len(middle) - overlap) / max(int(PIECE_SECONDS * rate) - overlap, 1)))
    bounds = [round(k * (len(middle) - overlap) / count) for k in range(count + 1)]
    out = []
    for a, b in zip(bounds, bounds[1:]):
        piece = middle[a:b + overlap]
        moved = formants.retune(piece, rate, phone)
        moved = [v * rms(piece) / rms(moved) for v in moved]
        out = cross(out, moved, overlap) if out else moved
    return out


def level(samples, first, last, rate):
    """The loudest RELEASE_WINDOW of samples[first:last] (RMS)."""
    size = int(RELEASE_WINDOW * rate)
    return max((rms(samples[k:k + size]) for k in range(first, max(first + 1, last - size), size // 2)), default=1e-9)


def closure_voicing(said, rate, first, last, loudest):
    """The voice bar of a closure from sample `first` to `last` of `said`, after a vowel whose
    loudest RELEASE_WINDOW has the RMS `loudest`."""
    end = said[max(0, first - int(VOWEL_END_SECONDS * rate)):first]
    step = 2 * math.pi / periods.pitch_period(end, rate)
    wave = [sum(a * math.sin(k * step * n) for k, a in enumerate(letters.VOICE_BAR_HARMONICS, 1))
            for n in range(last - first)]
    scale = loudest * 10 ** (CLOSURE_VOICE_DB / 20) / rms(wave[:int(RELEASE_WINDOW * rate)])
    fall, silent, fade = int(CLOSURE_DIE_AWAY * rate), int(CLOSURE_SILENT * rate), int(CLOSURE_FADE * rate)
    return [v * scale * 10 ** (-CLOSURE_FALL_DB * min(1.0, n / fall) / 20) * min(1.0, (len(wave) - n) / silent)
            * min(1.0, n / fade) for n, v in enumerate(wave)]


def released(said, rate, vowel, closure):
    """`said` with its last stop's closure (`closure`, sample indices into it) as speech has it: the
    voice's own sound faded out, a voice bar dying away, then a release at least as loud as
    RELEASE_DB under the `vowel`'s loudest."""
    first, last = closure
    last = min(last, len(said))
    loudest = level(said, *vowel, rate)
    fade = int(CLOSURE_FADE * rate)
    bar = closure_voicing(said, rate, first, last, loudest)
    out = list(said)
    for k in range(first, last):
        out[k] = out[k] * OWN_FLOOR ** min(1.0, (k - first) / fade) + bar[k - first]
    wanted = loudest * 10 ** (RELEASE_DB / 20)
    gain = max(1.0, wanted / level(out, last, min(len(out), last + int(BURST_SEARCH * rate)), rate))
    return out[:last] + [v * gain for v in out[last:]]


def cut(source, segments, word, out):
    """Writes `word` from the synthesis `source` of its carrier, whose segments are
    [(phone, start, end, word, stress)]."""
    samples, rate = wavfile.read(source)
    first, last = word_segments(segments, word)
    begin = int(onset(source, samples, rate, segments, first) * rate)
    finish = min(len(samples), int((segments[last][2] + RELEASE_SECONDS) * rate))
    said = samples[begin:finish]
    phone, start, end = segments[stressed_vowel(segments, first, last)][:3]
    if phone in formants.VOWEL_FORMANTS:
        fade = int(CROSSFADE * rate)
        edge = min(EDGE * (end - start), TRANSITION)
        m0, m1 = int((start + edge) * rate), int((end - edge) * rate)
        steady = retuned(samples[m0 - fade:m1 + fade], rate, phone, fade)
        said = cross(cross(samples[begin:m0 + fade], steady, 2 * fade), samples[m1 - fade:finish], 2 * fade)
    if segments[last][0] in letters.VOICED_RELEASE:
        said = released(said, rate, (int((start - begin / rate) * rate), int((end - begin / rate) * rate)),
                        (int((segments[last][1] - begin / rate) * rate), int((segments[last][2] - begin / rate) * rate)))
    n = int(ONSET_FADE * rate)
    wavfile.write(out, [s * min(1.0, k / n) for k, s in enumerate(said)], rate)

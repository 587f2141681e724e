"""Short vowels and the breath of h made from their formants, with the speaker's own voice as source.

The synthetic voice says its short vowels centralised (its i of "it" is nearly the e of "Ed", its
e nearly the a of "at"), and says h with a hum. A vowel is a voice source filtered by the vocal
tract's resonances, so the vowel is rebuilt: the speaker's held vowel is inverse-filtered by its own
linear prediction (what is left is the voice's pitch, pulses and breathiness), then filtered by the
resonances of the textbook vowel. The breath of h is noise through the resonances of the vowel
that follows it, broadened as an open glottis broadens them.

Resonances: a woman's average formants, Peterson & Barney (1952), with F4 and F5 at typical values;
the child's voice transform raises them as a child's shorter vocal tract does.
"""
import math
import random

from . import wavfile

# F1, F2, F3 in Hz of the short vowels (festival's phone names): æ, ɛ, ɪ, ɑ, ʌ.
VOWEL_FORMANTS = {
    "ae": (860, 2050, 2850),
    "eh": (610, 2330, 2990),
    "ih": (430, 2480, 3070),
    "aa": (850, 1220, 2810),
    "ah": (760, 1400, 2780),
}
# A child's (Peterson & Barney's children, about ten years old): a woman's formants raised by the
# child's transform are not a child's vowel, so the child's vowel is rebuilt once more after it, on
# these.
CHILD_VOWEL_FORMANTS = {
    "ae": (1010, 2320, 3320),
    "eh": (690, 2610, 3570),
    "ih": (530, 2730, 3600),
    "aa": (1030, 1370, 3170),
    "ah": (850, 1590, 3360),
}
# The letters' own vowels, heard alone with nothing around them to tell them apart: Peterson &
# Barney's averages, but with the pairs that lie closest (a woman's o and u, 1.1 Bark apart; a child's
# e and i, and o and u) moved apart by a few per cent, well within the spread of one vowel between
# speakers (their standard deviations are about a tenth), to at least 1.5 Bark. Words keep the
# averages (`retune`): a word's other sounds tell its vowel.
LETTER_VOWEL_FORMANTS = dict(VOWEL_FORMANTS, aa=(860, 1130, 2810), ah=(720, 1440, 2780))
CHILD_LETTER_VOWEL_FORMANTS = dict(CHILD_VOWEL_FORMANTS, eh=(660, 2450, 3570), ih=(470, 2900, 3600),
                                   aa=(1030, 1370, 3170), ah=(800, 1640, 3360))
UPPER_FORMANTS = (4300, 5000)
CHILD_UPPER_FORMANTS = (5200, 6000)
BANDWIDTHS = (80, 120, 160, 250, 300)
# An open glottis damps the resonances of a breath.
BREATH_BANDWIDTH_FACTOR = 2.5
PRE_EMPHASIS = 0.97
# The rebuilt source falls off gently towards high frequencies, as a voice does; a full
# de-emphasis would let the lowest harmonics outweigh a low first formant (the i of "it"), and a
# steeper one than this leaves a broad hump between F1 and F2 that a formant analysis reads as F2
# (Burg's analysis to 5500 Hz read the i's F2 as 1960 Hz at 0.8).
SOURCE_TILT = 0.3
# A child's harmonics lie far apart: a brighter source lifts the upper ones around F2 and moves
# where an analysis finds it (the child's o read 1570 Hz for 1370 at 0.3); the child keeps a
# voice's usual tilt.
CHILD_SOURCE_TILT = 0.8
# ... and falls off more steeply above a few kHz (a second one-pole low-pass, about 3.5 kHz at the
# engine's rate), or the upper formants ring like a hiss.
HIGH_ROLL_OFF = 0.5
# Linear prediction order per kHz of sample rate, plus two.
ORDER_PER_KHZ = 1
BREATH_SEED = 26
# The poles of a linear prediction that are formants: within this range (Hz) and narrower than this.
FORMANT_RANGE = (150, 4000)
FORMANT_BANDWIDTH = 500
# How far a voice's vowel may be from its textbook formants before it is retuned: the spread of one
# vowel between speakers of a group (Peterson & Barney's standard deviations are about a tenth).
RETUNE_TOLERANCE = 0.15
RECIPE = (sorted(VOWEL_FORMANTS.items()), sorted(LETTER_VOWEL_FORMANTS.items()), sorted(CHILD_LETTER_VOWEL_FORMANTS.items()), UPPER_FORMANTS, sorted(CHILD_VOWEL_FORMANTS.items()), CHILD_UPPER_FORMANTS, BANDWIDTHS, BREATH_BANDWIDTH_FACTOR, PRE_EMPHASIS,
          SOURCE_TILT, CHILD_SOURCE_TILT, HIGH_ROLL_OFF,
          ORDER_PER_KHZ, BREATH_SEED, FORMANT_RANGE, FORMANT_BANDWIDTH, RETUNE_TOLERANCE)


def autocorrelation(x, order):
    return [math.fsum(a * b for a, b in zip(x, x[lag:])) for lag in range(order + 1)]


def prediction_coefficients(x, order):
    """[1, a1, ..., ap] of the linear prediction of x (autocorrelation method, Levinson-Durbin)."""
    r = autocorrelation(x, order)
    r[0] *= 1.0001  # a touch of white noise keeps the filter stable on a very clean signal
    a, error = [1.0], r[0]
    for i in range(1, order + 1):
        k = -(r[i] + sum(a[j] * r[i - j] for j in range(1, i))) / error
        a = [1.0] + [a[j] + k * a[i - j] for j in range(1, i)] + [k]
        error *= 1.0 - k * k
    return a


def inverse_filter(x, a):
    """The prediction residual: x filtered by A(z)."""
    out = list(x)
    for lag, coefficient in enumerate(a[1:], 1):
        out[lag:] = [o + coefficient * v for o, v in zip(out[lag:], x)]
    return out


def resonate(x, rate, frequencies, bandwidths):
    """x through a cascade of two-pole resonators, each of unit gain at 0 Hz."""
    for frequency, bandwidth in zip(frequencies, bandwidths):
        if frequency >= rate / 2:
            continue
        radius = math.exp(-math.pi * bandwidth / rate)
        a1, a2 = -2 * radius * math.cos(2 * math.pi * frequency / rate), radius * radius
        gain = 1 + a1 + a2
        y1 = y2 = 0.0
        out = []
        for v in x:
            y = gain * v - a1 * y1 - a2 * y2
            out.append(y)
            y2, y1 = y1, y
        x = out
    return x


def tilt(x, source_tilt=SOURCE_TILT):
    for pole in (source_tilt, HIGH_ROLL_OFF):
        out, previous = [], 0.0
        for v in x:
            previous = v + pole * previous
            out.append(previous)
        x = out
    return x


def vowel(path, phone, child=False, average=False):
    """Rewrites the held vowel in the 16-bit mono WAV file `path` as the letter's `phone`, a woman's
    or a `child`'s; with `average`, as a woman's average `phone` with a voice's usual tilt (what
    the child's transform starts from: its vowel is rebuilt again after it)."""
    x, rate = wavfile.read(path)
    emphasised = [x[0]] + [b - PRE_EMPHASIS * a for a, b in zip(x, x[1:])]
    a = prediction_coefficients(emphasised, 2 + ORDER_PER_KHZ * rate // 1000)
    source = inverse_filter(emphasised, a)
    if child:
        resonances = CHILD_LETTER_VOWEL_FORMANTS[phone] + CHILD_UPPER_FORMANTS
    else:
        resonances = (VOWEL_FORMANTS if average else LETTER_VOWEL_FORMANTS)[phone] + UPPER_FORMANTS
    shaped = resonate(source, rate, resonances, BANDWIDTHS)
    wavfile.write(path, tilt(shaped, CHILD_SOURCE_TILT if child or average else SOURCE_TILT), rate, peak=0.9)


def all_pole(x, a):
    """x through 1/A(z): the spectrum of a linear prediction `a` given to x."""
    out = []
    for n, v in enumerate(x):
        out.append(v - sum(a[k] * out[n - k] for k in range(1, min(len(a), n + 1))))
    return out


def continued_noise(x, rate, seconds, seed):
    """`seconds` of noise with the spectrum and level of the noise `x` (its linear prediction)."""
    a = prediction_coefficients(x, int(rate / 1000 * ORDER_PER_KHZ) + 2)
    noise = random.Random(seed)
    y = all_pole([noise.gauss(0.0, 1.0) for _ in range(int(seconds * rate))], a)
    scale = math.sqrt(math.fsum(v * v for v in x) / max(len(x), 1) / max(math.fsum(v * v for v in y) / max(len(y), 1), 1e-18))
    return [v * scale for v in y]


def breath(path, rate, seconds, phone):
    """Writes `seconds` of the voiceless breath before the vowel `phone` (the h of "hand")."""
    noise = random.Random(BREATH_SEED)
    source = [noise.gauss(0.0, 1.0) for _ in range(int(seconds * rate))]
    widened = [b * BREATH_BANDWIDTH_FACTOR for b in BANDWIDTHS]
    wavfile.write(path, resonate(source, rate, VOWEL_FORMANTS[phone] + UPPER_FORMANTS, widened), rate, peak=0.9)


def polynomial_roots(a, iterations=500):
    """The roots of a[0] z^n + a[1] z^(n-1) + ... + a[n] (Durand-Kerner, from a fixed start)."""
    n = len(a) - 1
    monic = [c / a[0] for c in a]
    roots = [complex(0.4, 0.9) ** k for k in range(n)]
    for _ in range(iterations):
        moved = 0.0
        for i in range(n):
            z = roots[i]
            value = 0j
            for c in monic:
                value = value * z + c
            denominator = 1 + 0j
            for j in range(n):
                if j != i:
                    denominator *= z - roots[j]
            step = value / denominator
            roots[i] = z - step
            moved = max(moved, abs(step))
        if moved < 1e-12:
            break
    return roots


def polynomial(roots):
    """The real coefficients [1, c1, ..., cn] of the monic polynomial with these roots."""
    coefficients = [1 + 0j]
    for root in roots:
        coefficients = [c - root * p for c, p in zip(coefficients + [0j], [0j] + coefficients)]
    return [c.real for c in coefficients]


def retune(x, rate, phone):
    """x, a voice saying a vowel, with its three lowest formants moved to those of the textbook
    `phone`: the vocal tract's resonances (the poles of x's linear prediction) are moved and nothing
    else, so the voice's source, its tilt and its upper formants stay its own. A vowel whose F1 and
    F2 are both within RETUNE_TOLERANCE of the textbook's is the voice's own and stays as it is."""
    emphasised = [x[0]] + [b - PRE_EMPHASIS * a for a, b in zip(x, x[1:])]
    a = prediction_coefficients(emphasised, 2 + ORDER_PER_KHZ * rate // 1000)
    roots = polynomial_roots(a)
    frequency = [math.atan2(z.imag, z.real) * rate / (2 * math.pi) for z in roots]
    bandwidth = [-math.log(max(abs(z), 1e-9)) * rate / math.pi for z in roots]
    resonances = sorted((f, i) for i, (f, b) in enumerate(zip(frequency, bandwidth))
                        if FORMANT_RANGE[0] < f < FORMANT_RANGE[1] and b < FORMANT_BANDWIDTH)
    if all(abs(f - target) <= RETUNE_TOLERANCE * target for (f, _), target in zip(resonances[:2], VOWEL_FORMANTS[phone])):
        return x
    moved = list(roots)
    for (_, i), target in zip(resonances[:3], VOWEL_FORMANTS[phone]):
        angle = 2 * math.pi * target / rate
        moved[i] = abs(roots[i]) * complex(math.cos(angle), math.sin(angle))
        conjugate = min(range(len(roots)), key=lambda j: abs(roots[j] - roots[i].conjugate()))
        moved[conjugate] = moved[i].conjugate()
    b = polynomial(moved)
    residual = inverse_filter(emphasised, a)
    out, history = [], [0.0] * (len(b) - 1)
    for e in residual:
        y = e - sum(c * h for c, h in zip(b[1:], history))
        history = [y] + history[:-1]
        out.append(y)
    previous, restored = 0.0, []
    for v in out:
        previous = v + PRE_EMPHASIS * previous
        restored.append(previous)
    return restored

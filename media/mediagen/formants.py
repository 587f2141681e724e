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
UPPER_FORMANTS = (4300, 5000)
BANDWIDTHS = (80, 120, 160, 250, 300)
# An open glottis damps the resonances of a breath.
BREATH_BANDWIDTH_FACTOR = 2.5
PRE_EMPHASIS = 0.97
# The rebuilt source falls off gently towards high frequencies, as a voice does; a full
# de-emphasis would let the lowest harmonics outweigh a low first formant (the i of "it").
SOURCE_TILT = 0.8
# ... and falls off more steeply above a few kHz (a second one-pole low-pass, about 3.5 kHz at the
# engine's rate), or the upper formants ring like a hiss.
HIGH_ROLL_OFF = 0.5
# Linear prediction order per kHz of sample rate, plus two.
ORDER_PER_KHZ = 1
BREATH_SEED = 26
RECIPE = (sorted(VOWEL_FORMANTS.items()), UPPER_FORMANTS, BANDWIDTHS, BREATH_BANDWIDTH_FACTOR, PRE_EMPHASIS,
          SOURCE_TILT, HIGH_ROLL_OFF,
          ORDER_PER_KHZ, BREATH_SEED)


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


def tilt(x):
    for pole in (SOURCE_TILT, HIGH_ROLL_OFF):
        out, previous = [], 0.0
        for v in x:
            previous = v + pole * previous
            out.append(previous)
        x = out
    return x


def vowel(path, phone):
    """Rewrites the held vowel in the 16-bit mono WAV file `path` as the textbook `phone`."""
    x, rate = wavfile.read(path)
    emphasised = [x[0]] + [b - PRE_EMPHASIS * a for a, b in zip(x, x[1:])]
    a = prediction_coefficients(emphasised, 2 + ORDER_PER_KHZ * rate // 1000)
    source = inverse_filter(emphasised, a)
    shaped = resonate(source, rate, VOWEL_FORMANTS[phone] + UPPER_FORMANTS, BANDWIDTHS)
    wavfile.write(path, tilt(shaped), rate, peak=0.9)


def breath(path, rate, seconds, phone):
    """Writes `seconds` of the voiceless breath before the vowel `phone` (the h of "hand")."""
    noise = random.Random(BREATH_SEED)
    source = [noise.gauss(0.0, 1.0) for _ in range(int(seconds * rate))]
    widened = [b * BREATH_BANDWIDTH_FACTOR for b in BANDWIDTHS]
    wavfile.write(path, resonate(source, rate, VOWEL_FORMANTS[phone] + UPPER_FORMANTS, widened), rate, peak=0.9)

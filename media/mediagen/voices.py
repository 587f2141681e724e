"""The two voices. Festival's HTS module ignores pitch settings, so the child is said by the HTS
engine itself, from festival's labels, at a child's pitch.

A young child's voice differs from a woman's in two ways: a much higher pitch (about 270-300 Hz
against 175) and formants raised by a shorter vocal tract (by about a fifth). The child is therefore
the same synthetic speaker said by the engine with its pitch raised (its "-fm", half-tones: the
vocoder makes the voice's own spectrum at the new pitch, so nothing in the spectrum is smeared or
lost), then resampled a fifth faster (sox's speed, which raises pitch and formants together, as a
shorter vocal tract does). The engine speaks correspondingly slower first, so that the child ends
up clearly slower than the teacher, as young children speak.

A pitch shifter after the synthesis (rubberband with its formants "preserved") blurred the child's
words until a recogniser heard 2 of the 26 words it heard without it; a standard transform of the
same words (PSOLA, Praat's "Change gender") kept more of them.

`rate` is the speaking rate heard in the end (below 1 is slower than the engine's own); the HTS
engine's "-r" lengthens the speech sounds themselves. A recording's rate= option multiplies it.
"""
from .tools import run

FESTIVAL_VOICE = "voice_cmu_us_slt_arctic_hts"
SAMPLE_RATE = 44100

# halftones: the pitch the engine adds; with the speed change the child's median pitch is about
# 175 Hz x 1.2 x 2^(5/12) = 280 Hz.
VOICES = {
    "teacher": {"festival_voice": FESTIVAL_VOICE, "rate": 0.95, "speed": 1.0, "halftones": 0.0,
                "shape": ["highpass", "70"]},
    "child": {"festival_voice": FESTIVAL_VOICE, "rate": 0.76, "speed": 1.2, "halftones": 5.0,
              "shape": ["highpass", "110"]},
}


def engine_rate(speaker, factor=1.0):
    """The "-r" to synthesise with, so that after the speed change the speech has the voice's rate."""
    voice = VOICES[speaker]
    return round(voice["rate"] * factor / voice["speed"], 4)


def speed(speaker):
    """How many times shorter the voice's transform makes the engine's output."""
    return VOICES[speaker]["speed"]


def engine_options(speaker):
    """The HTS engine's options that make the speaker's pitch."""
    halftones = VOICES[speaker]["halftones"]
    return ["-fm", f"{halftones:g}"] if halftones else []


def said_by_engine(speaker):
    """Whether the speaker's speech must come from the HTS engine itself rather than from festival's
    own HTS module, which takes no pitch setting."""
    return bool(engine_options(speaker))


def transform_all(jobs):
    """Turns each (speaker, engine output, out) into the speaker: 44.1 kHz mono 16-bit, resampled
    and shaped. sox with -R is byte-reproducible."""
    for speaker, raw, out in jobs:
        voice = VOICES[speaker]
        resample = ["speed", str(voice["speed"])] if voice["speed"] != 1.0 else []
        run(["sox", "-R", raw, "-r", str(SAMPLE_RATE), "-c", "1", "-b", "16", out, *resample, *voice["shape"]])


def recipe(speaker):
    """What the transform depends on, for the cache key."""
    return VOICES[speaker]

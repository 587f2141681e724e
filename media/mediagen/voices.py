"""The two voices. Festival's HTS voice ignores pitch settings, so the child is shaped afterwards.

A young child's voice differs from a woman's in two ways: a much higher pitch (about 270-300 Hz
against 175) and formants raised by a shorter vocal tract (by about a fifth). The child is
therefore the same synthetic speaker resampled a fifth faster (sox's speed, which raises pitch and
formants together), with the pitch then raised further on its own by rubberband with its formants
kept (ffmpeg's rubberband filter). The engine speaks correspondingly slower first, so that the child
ends up clearly slower than the teacher, as young children speak.

`rate` is the speaking rate heard in the end (below 1 is slower than the engine's own); the HTS
engine's "-r" lengthens the speech sounds themselves. A recording's rate= option multiplies it.
"""
import os

from .loudness import BITEXACT, CHUNK
from .tools import run

FESTIVAL_VOICE = "voice_cmu_us_slt_arctic_hts"
SAMPLE_RATE = 44100

VOICES = {
    "teacher": {"festival_voice": FESTIVAL_VOICE, "rate": 0.95, "speed": 1.0, "pitch": 1.0,
                "shape": ["highpass", "70"]},
    "child": {"festival_voice": FESTIVAL_VOICE, "rate": 0.76, "speed": 1.2, "pitch": 1.33,
              "shape": ["highpass", "110"]},
}


# Rubberband's settings, part of the cache key. Its formant preservation is partial: a held vowel's
# formants rise with its pitch (see `formants.CHILD_VOWEL_FORMANTS`). Its time-domain smoothing
# would keep a few creaky ends steadier, but adds a click at the start of a clip and a burst of
# noise after its end.
PITCH_SHIFT_OPTIONS = "formant=preserved:pitchq=quality"


def engine_rate(speaker, factor=1.0):
    """The "-r" to synthesise with, so that after the speed change the speech has the voice's rate."""
    voice = VOICES[speaker]
    return round(voice["rate"] * factor / voice["speed"], 4)


def speed(speaker):
    """How many times shorter the voice's transform makes the engine's output."""
    return VOICES[speaker]["speed"]


def transform_all(jobs):
    """Turns each (speaker, engine output, out, pitched) into the speaker: 44.1 kHz mono 16-bit, pitch
    (unless not `pitched`) and formants shaped.

    Rubberband keeps the length exactly and ffmpeg writes no varying metadata with bitexact, so the
    result is byte-reproducible like sox's with -R. One ffmpeg process shifts all the clips: its
    start costs more than the work on a short clip.
    """
    pitched = [(speaker, raw, out + ".pitch.wav") for speaker, raw, out, shift in jobs
               if shift and VOICES[speaker]["pitch"] != 1.0]
    shift_pitch_all(pitched)
    for speaker, raw, out, shift in jobs:
        voice = VOICES[speaker]
        source = out + ".pitch.wav" if shift and voice["pitch"] != 1.0 else raw
        resample = ["speed", str(voice["speed"])] if voice["speed"] != 1.0 else []
        run(["sox", "-R", source, "-r", str(SAMPLE_RATE), "-c", "1", "-b", "16", out, *resample, *voice["shape"]])
        if source != raw:
            os.unlink(source)


def shift_pitch_all(jobs):
    """Raises the pitch of each (speaker, WAV in, WAV out) by the speaker's pitch factor, formants
    kept, the length unchanged."""
    jobs = [(raw, shifted, VOICES[speaker]["pitch"]) for speaker, raw, shifted in jobs]
    for start in range(0, len(jobs), CHUNK):
        part = jobs[start:start + CHUNK]
        inputs = [arg for raw, _, _ in part for arg in ("-i", raw)]
        graph = ";".join(f"[{i}:a]rubberband=pitch={pitch}:{PITCH_SHIFT_OPTIONS}[p{i}]"
                         for i, (_, _, pitch) in enumerate(part))
        outputs = [arg for i, (_, shifted, _) in enumerate(part)
                   for arg in ("-map", f"[p{i}]", "-c:a", "pcm_s16le", *BITEXACT, shifted)]
        run(["ffmpeg", "-v", "error", "-y", *inputs, "-filter_complex", graph, *outputs])


def recipe(speaker):
    """What the transform depends on, for the cache key."""
    return VOICES[speaker], PITCH_SHIFT_OPTIONS

"""The two voices. Festival's HTS voice ignores pitch settings, so the child is shaped afterwards.

The child is the same synthetic speaker played a third faster (sox's speed: pure resampling, no
time-stretching artefacts), which raises the pitch and the formants together, as a child's shorter
vocal tract does; the engine speaks correspondingly slower first, so that the child ends up slower
than the teacher, as children speak, and does not sound like the teacher sped up.

`rate` is the speaking rate heard in the end (below 1 is slower than the engine's own); the HTS
engine's "-r" lengthens the speech sounds themselves. A recording's rate= option multiplies it.
"""

FESTIVAL_VOICE = "voice_cmu_us_slt_arctic_hts"

VOICES = {
    "teacher": {"festival_voice": FESTIVAL_VOICE, "rate": 0.95, "speed": 1.0, "shape": ["highpass", "70"]},
    "child": {"festival_voice": FESTIVAL_VOICE, "rate": 0.88, "speed": 1.33, "shape": ["highpass", "90"]},
}


def engine_rate(speaker, factor=1.0):
    """The "-r" to synthesise with, so that after the speed change the speech has the voice's rate."""
    voice = VOICES[speaker]
    return round(voice["rate"] * factor / voice["speed"], 4)


def effects(speaker):
    """The sox effects that turn the engine's output into the speaker."""
    voice = VOICES[speaker]
    speed = ["speed", str(voice["speed"])] if voice["speed"] != 1.0 else []
    return speed + voice["shape"]

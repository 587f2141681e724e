"""The two voices. Festival's HTS voice ignores pitch settings, so the child is shaped afterwards.

The child is the same synthetic speaker raised by a third of an octave (sox's pitch shift moves the
formants with it, as a smaller vocal tract does) and slowed a little: children speak more slowly
than adults, so the result does not sound like the teacher sped up.
"""

FESTIVAL_VOICE = "voice_cmu_us_slt_arctic_hts"

VOICES = {
    "teacher": {"festival_voice": FESTIVAL_VOICE, "shape": ["highpass", "70"]},
    "child": {"festival_voice": FESTIVAL_VOICE, "shape": ["pitch", "450", "tempo", "-s", "0.92", "highpass", "90"]},
}

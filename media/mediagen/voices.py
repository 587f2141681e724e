"""The two voices. Festival's HTS voice ignores pitch settings, so the child is shaped afterwards.

The child is the same synthetic speaker raised by a third of an octave (sox's pitch shift moves the
formants with it, as a smaller vocal tract does) and slower: children speak more slowly than
adults, so the result does not sound like the teacher sped up. The speaking rate is the HTS
engine's own ("-r"), which lengthens the speech sounds themselves instead of stretching the wave.
Rates below 1 are slower; a recording's rate= option multiplies its voice's rate.
"""

FESTIVAL_VOICE = "voice_cmu_us_slt_arctic_hts"

VOICES = {
    "teacher": {"festival_voice": FESTIVAL_VOICE, "rate": 0.95, "shape": ["highpass", "70"]},
    "child": {"festival_voice": FESTIVAL_VOICE, "rate": 0.88, "shape": ["pitch", "450", "highpass", "90"]},
}

"""A standard child's voice made from an adult's recording, to measure the course's child against.

Praat (Debian's praat, the phoneticians' program) with its "Change gender" command: pitch-synchronous
overlap-add (PSOLA) for the pitch, resampling for the formants. The settings are a young child's:
formants raised by a fifth (a shorter vocal tract), a median pitch of 280 Hz, the pitch range and
the length kept.
"""
import os
import subprocess
from concurrent.futures import ThreadPoolExecutor

# Pitch floor and ceiling of the analysis (Hz), formant shift ratio, new median pitch (Hz), pitch
# range factor, duration factor.
CHANGE_GENDER = (75, 600, 1.2, 280, 1.0, 1.0)
SCRIPT = """form Child
  sentence In
  sentence Out
endform
Read from file: in$
Convert to mono
Change gender: {}
Save as WAV file: out$
""".format(", ".join(str(v) for v in CHANGE_GENDER))


def transform_all(paths, folder):
    """Writes a child's version of each clip (any format ffmpeg reads) into `folder` as WAV; returns
    their paths, in order."""
    script = os.path.join(folder, "child.praat")
    with open(script, "w", encoding="utf-8") as handle:
        handle.write(SCRIPT)

    def one(job):
        n, path = job
        wav, out = os.path.join(folder, f"{n}.in.wav"), os.path.join(folder, f"{n}.child.wav")
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, wav], check=True)
        subprocess.run(["praat", "--run", script, wav, out], check=True, capture_output=True)
        os.unlink(wav)
        return out
    with ThreadPoolExecutor(4) as pool:
        return list(pool.map(one, enumerate(paths)))


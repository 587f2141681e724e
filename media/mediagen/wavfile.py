"""Reading and writing 16-bit mono WAV files as lists of floats in [-1, 1]."""
import array
import wave


def read(path):
    """(samples, frame rate) of a 16-bit mono WAV file."""
    with wave.open(path, "rb") as handle:
        if handle.getsampwidth() != 2 or handle.getnchannels() != 1:
            raise ValueError(f"{path}: expected 16-bit mono")
        rate = handle.getframerate()
        samples = array.array("h", handle.readframes(handle.getnframes()))
    return [s / 32768.0 for s in samples], rate


def write(path, samples, rate, peak=None):
    """Writes the samples as 16-bit mono; with `peak`, scaled so that the loudest is at that share of
    full scale first."""
    if peak is not None:
        loudest = max((abs(s) for s in samples), default=0.0) or 1.0
        samples = [s * peak / loudest for s in samples]
    pcm = array.array("h", (max(-32768, min(32767, int(round(s * 32768.0)))) for s in samples))
    with wave.open(path, "wb") as handle:
        handle.setnchannels(1)
        handle.setsampwidth(2)
        handle.setframerate(rate)
        handle.writeframes(pcm.tobytes())

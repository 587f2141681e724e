"""Post-processing shared by every recording: trim, pad, fit a length, level and encode as MP3."""
import os
import wave

from . import loudness
from .tools import ToolError, run

SAMPLE_RATE = 44100
# VBR speech quality; lame's output is byte-identical across runs.
LAME_ARGS = ["lame", "--quiet", "-m", "m", "-V", "3", "-q", "2", "--noreplaygain"]
# Silence below this share of full scale (after normalising) is trimmed from both ends.
TRIM_THRESHOLD = "0.2%"


# A trimmed sound starts and ends at the trim's threshold, a step that the levelling's gain (tens
# of dB for a short stop) turns into a click: its first and last milliseconds are faded (sox knows
# no length after a reverse, so the end is faded while reversed). The end's fade is short: a word's
# last release lies there (faded over 10 ms, the k of "ink" was heard as "king").
EDGE_FADES = ("0.005", "0.003")


def trim(threshold):
    return ["silence", "1", "0.01", threshold, "reverse", "silence", "1", "0.01", threshold,
            "fade", "h", EDGE_FADES[1], "reverse", "fade", "h", EDGE_FADES[0]]


TRIM = trim(TRIM_THRESHOLD)
PAD = ["pad", "0.05", "0.12"]


def wav_seconds(path):
    with wave.open(path, "rb") as handle:
        return handle.getnframes() / handle.getframerate()


def shape(src, out, threshold=TRIM_THRESHOLD):
    """Resamples to 44.1 kHz mono 16-bit, trims silences and pads; the level is set at encoding.

    -R everywhere: sox otherwise dithers with a random seed and no two runs would match. -D here:
    no dither at all, so that the padding is digital silence; dither in it (a bit's worth of noise)
    would come out of the levelling as a hiss as loud as the gain is large (-25 dBFS for a stop).
    """
    run(["sox", "-R", "-D", src, "-r", str(SAMPLE_RATE), "-c", "1", "-b", "16", out,
         "norm", "-3", *trim(threshold), *PAD])


def fit_length(src, out, target):
    """Brings a clip to `target` seconds: a gentle tempo change, then silence at the end."""
    seconds = wav_seconds(src)
    factor = seconds / (target - 0.02)
    effects = []
    if factor > 1.0 or factor < 0.9:
        factor = min(max(factor, 0.88), 1.15)
        effects += ["tempo", "-s", f"{factor:.4f}"]
    stretched = out + ".stretch.wav"
    run(["sox", "-R", src, stretched, *effects])
    seconds = wav_seconds(stretched)
    if seconds > target * 1.02:
        raise ToolError(f"{out}: {seconds:.2f} s of speech do not fit in {target} s; shorten the text")
    run(["sox", "-R", stretched, out, "pad", "0", f"{max(target - seconds, 0):.4f}", "trim", "0", f"{target}"])
    os.unlink(stretched)


def encode_mp3(wav, mp3):
    run([*LAME_ARGS, wav, mp3])


def encode_all(pairs, faded=None):
    """Each (wav, mp3): the clip at the course's loudness, as MP3, those that `faded` marks with their
    end faded out after the levelling. Returns the levelled WAVs."""
    return loudness.normalise_and_encode(pairs, encode_mp3, faded)

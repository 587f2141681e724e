"""Non-speech recordings: bells (additive synthesis of glockenspiel partials) and small effects."""
import math
import os
import shutil
import struct
import wave
from concurrent.futures import ThreadPoolExecutor

from . import audio, loudness
from .cache import content_key, file_digest, move_into_cache
from .tools import run

RECIPE = "sounds-4"
# A bell begins after this much silence, struck with a rise of ATTACK_SECONDS: a clip that starts at
# its first sample at the level of the strike clicks.
LEAD_SECONDS = 0.01
ATTACK_SECONDS = 0.002
# Modes of a free metal bar: the glockenspiel's slightly inharmonic, bright ring.
PARTIALS = [(1.0, 0.5, 1.0), (2.0, 0.18, 1.6), (2.756, 0.25, 2.2), (5.404, 0.1, 3.6), (8.933, 0.06, 5.0)]


class BellItem:
    """A bell of `length` seconds: notes (start s, frequency Hz, level) each struck once."""
    ext = ".mp3"

    def __init__(self, out, length, ring, notes, tools):
        self.out = out
        self.length = length
        self.ring = ring
        self.notes = notes
        self.key = content_key(RECIPE, tools, "bell", PARTIALS, LEAD_SECONDS, ATTACK_SECONDS, length, ring, notes, audio.LAME_ARGS,
                               loudness.RECIPE)

    def render(self, path):
        rate = audio.SAMPLE_RATE
        count = int(round(self.length * rate))
        samples = [0.0] * count
        for start, freq, level in self.notes:
            first = int(round((start + LEAD_SECONDS) * rate))
            for ratio, amp, damping in PARTIALS:
                f = freq * ratio
                if f > 16000:
                    continue
                step = 2 * math.pi * f / rate
                decay = math.exp(-damping / (self.ring * rate))
                gain = amp * level
                for n in range(first, count):
                    attack = min(1.0, (n - first) / (ATTACK_SECONDS * rate))
                    samples[n] += gain * attack * math.sin(step * (n - first))
                    gain *= decay
        tail = int(0.06 * rate)
        for i in range(tail):
            samples[count - tail + i] *= 1.0 - i / tail
        peak = max(abs(s) for s in samples) or 1.0
        scale = 0.7 * 32767 / peak
        frames = struct.pack(f"<{count}h", *(int(round(s * scale)) for s in samples))
        with wave.open(path, "wb") as handle:
            handle.setnchannels(1)
            handle.setsampwidth(2)
            handle.setframerate(rate)
            handle.writeframes(frames)


class CoughItem:
    """A slight, polite cough: two short bursts of shaped noise."""
    ext = ".mp3"

    def __init__(self, out, tools):
        self.out = out
        self.key = content_key(RECIPE, tools, "cough", audio.LAME_ARGS, loudness.RECIPE)

    def render(self, path):
        base = path[:-4]
        bursts = [(0.16, "750", 1.0), (0.11, "950", 0.55)]
        parts = []
        for i, (seconds, centre, level) in enumerate(bursts):
            part = f"{base}.{i}.wav"
            run(["sox", "-R", "-n", "-r", str(audio.SAMPLE_RATE), "-c", "1", "-b", "16", part,
                 "synth", f"{seconds}", "pinknoise", "band", "-n", centre, "500",
                 "fade", "p", "0.006", f"{seconds}", f"{seconds * 0.8:.3f}", "vol", f"{level}",
                 "pad", "0", "0.07"])
            parts.append(part)
        run(["sox", "-R", *parts, path, "pad", "0.05", "0.1", "norm", "-2"])


class RecordedItem:
    """A real recording from media/recorded/ in place of the synthetic voice: trimmed, padded,
    normalised and encoded like every other clip, whatever format sox reads it from."""
    ext = ".mp3"

    def __init__(self, out, source, tools):
        self.out = out
        self.source = source
        self.key = content_key(RECIPE, tools, "recorded", file_digest(source), audio.TRIM, audio.PAD,
                               audio.LAME_ARGS, loudness.RECIPE)

    def render(self, path):
        audio.shape(self.source, path)


def produce(items, cache, jobs):
    """Renders the sounds side by side, then levels and encodes them together."""
    scratch = cache.scratch()
    try:
        wavs = [os.path.join(scratch, f"{n}.wav") for n in range(len(items))]
        with ThreadPoolExecutor(max(1, jobs)) as pool:
            for future in [pool.submit(item.render, wav) for item, wav in zip(items, wavs)]:
                future.result()
        mp3s = [wav[:-4] + ".mp3" for wav in wavs]
        audio.encode_all(list(zip(wavs, mp3s)))
        for item, mp3 in zip(items, mp3s):
            move_into_cache(mp3, cache.path(item.key, item.ext))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

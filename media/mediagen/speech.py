"""Speech recordings: festival's HTS voice, one festival process per batch of texts."""
import os
import shutil
import wave
from concurrent.futures import ThreadPoolExecutor

from . import audio, phonemes
from .cache import content_key, move_into_cache
from .tools import run
from .voices import VOICES, effects, engine_rate

RECIPE = "speech-6"
# " | " in a text splits it into utterances spoken apart, with this much more silence between them
# than the voice's own pauses (a letter's sound, then its word).
PART_SEPARATOR = " | "
PART_GAP = 0.15


def scheme_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


class SpeechItem:
    ext = ".mp3"

    def __init__(self, out, speaker, text, length, rate, threshold, stretch, tools):
        if speaker not in VOICES:
            raise ValueError(f"{out}: unknown speaker '{speaker}'")
        self.out = out
        self.speaker = speaker
        self.text = text
        self.length = length
        self.rate = engine_rate(speaker, rate)
        self.threshold = threshold
        # Time-stretching suits held sounds (a vowel, "mmm", "sss"), which the engine keeps short
        # when they stand alone whatever its rate.
        self.effects = effects(speaker) + (["tempo", "-s", f"{1 / stretch:.4f}"] if stretch != 1.0 else [])
        self.spoken, self.lexicon = phonemes.expand(text)
        self.key = content_key(RECIPE, tools, VOICES[speaker], self.rate, self.spoken, self.lexicon, length,
                               PART_GAP, self.effects, audio.LAME_ARGS, audio.trim(threshold), audio.PAD)


class Utterance:
    """One text to synthesise into one raw WAV file."""

    def __init__(self, spoken, rate, lexicon, raw):
        self.spoken = spoken
        self.rate = rate
        self.lexicon = lexicon
        self.raw = raw


def festival_script(parts, lexicon):
    """A festival program that saves each (text, speaking rate, wav path) part; lexicon entries first."""
    lines = [f"({VOICES['teacher']['festival_voice']})", "(define voice_engine_params hts_engine_params)"]
    lines += sorted(set(lexicon))
    for text, rate, wav in parts:
        lines.append(f"(set! hts_engine_params (append voice_engine_params (list (list \"-r\" {rate}))))")
        lines.append(f"(utt.save.wave (SynthText {scheme_string(text)}) {scheme_string(wav)} 'riff)")
    return "\n".join(lines) + "\n"


def synthesise(utterances, scratch):
    """Runs one festival process for all the utterances; each raw file holds its parts joined."""
    parts, lexicon, joins = [], [], []
    for n, utterance in enumerate(utterances):
        lexicon += utterance.lexicon
        files = []
        for i, text in enumerate(utterance.spoken.split(PART_SEPARATOR)):
            files.append(os.path.join(scratch, f"u{n}.part{i}.wav"))
            parts.append((text, utterance.rate, files[-1]))
        joins.append((files, utterance.raw))
    script = os.path.join(scratch, "batch.scm")
    with open(script, "w", encoding="utf-8") as handle:
        handle.write(festival_script(parts, lexicon))
    run(["festival", "--batch", script])
    for files, raw in joins:
        if len(files) == 1:
            os.replace(files[0], raw)
            continue
        gap = raw + ".gap.wav"
        run(["sox", "-R", "-n", "-r", str(wav_rate(files[0])), "-c", "1", "-b", "16", gap, "trim", "0", str(PART_GAP)])
        joined = [f for pair in zip(files, [gap] * len(files)) for f in pair][:-1]
        run(["sox", "-R", *joined, raw])


def wav_rate(path):
    with wave.open(path, "rb") as handle:
        return handle.getframerate()


def finish(item, raw, base):
    """Shapes, fits and encodes one raw synthesis; returns the MP3's path."""
    audio.shape(raw, base + ".shaped.wav", item.effects, item.threshold)
    final = base + ".shaped.wav"
    if item.length:
        audio.fit_length(final, base + ".fit.wav", item.length)
        final = base + ".fit.wav"
    audio.encode_mp3(final, base + ".mp3")
    return base + ".mp3"


def produce_batch(items, cache):
    scratch = cache.scratch()
    try:
        raws = [os.path.join(scratch, item.key + ".raw.wav") for item in items]
        synthesise([Utterance(item.spoken, item.rate, item.lexicon, raw) for item, raw in zip(items, raws)],
                   scratch)
        for item, raw in zip(items, raws):
            mp3 = finish(item, raw, os.path.join(scratch, item.key))
            move_into_cache(mp3, cache.path(item.key, item.ext))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def produce(items, cache, jobs):
    """Synthesises the items in `jobs` festival processes of about equal work."""
    batches = [[] for _ in range(max(1, min(jobs, len(items))))]
    loads = [0] * len(batches)
    for item in sorted(items, key=lambda it: (-len(it.spoken), it.out)):
        lightest = loads.index(min(loads))
        batches[lightest].append(item)
        loads[lightest] += len(item.spoken) + 20
    with ThreadPoolExecutor(len(batches)) as pool:
        for future in [pool.submit(produce_batch, batch, cache) for batch in batches]:
            future.result()

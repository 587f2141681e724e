"""Speech recordings: festival's HTS voice, one festival process per batch of texts."""
import os
import shutil
from concurrent.futures import ThreadPoolExecutor

from . import audio, phonemes
from .cache import content_key, move_into_cache
from .tools import run
from .voices import VOICES

RECIPE = "speech-4"


def scheme_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


class SpeechItem:
    ext = ".mp3"

    def __init__(self, out, speaker, text, length, rate, tools):
        if speaker not in VOICES:
            raise ValueError(f"{out}: unknown speaker '{speaker}'")
        self.out = out
        self.speaker = speaker
        self.text = text
        self.length = length
        self.rate = round(VOICES[speaker]["rate"] * rate, 4)
        self.spoken, self.lexicon = phonemes.expand(text)
        self.key = content_key(RECIPE, tools, VOICES[speaker], self.rate, self.spoken, self.lexicon, length,
                               audio.LAME_ARGS, audio.TRIM, audio.PAD)


def festival_script_lines(lexicon, utterances):
    """A festival program that saves each (text, speaking rate, wav path) utterance; lexicon entries first."""
    lines = [f"({VOICES['teacher']['festival_voice']})", "(define voice_engine_params hts_engine_params)"]
    lines += sorted(set(lexicon))
    for text, rate, wav in utterances:
        lines.append(f"(set! hts_engine_params (append voice_engine_params (list (list \"-r\" {rate}))))")
        lines.append(f"(utt.save.wave (SynthText {scheme_string(text)}) {scheme_string(wav)} 'riff)")
    return lines


def festival_script(items, scratch):
    lexicon = [entry for item in items for entry in item.lexicon]
    utterances = [(item.spoken, item.rate, os.path.join(scratch, item.key + ".raw.wav")) for item in items]
    return "\n".join(festival_script_lines(lexicon, utterances)) + "\n"


def produce_batch(items, cache):
    scratch = cache.scratch()
    try:
        script = os.path.join(scratch, "batch.scm")
        with open(script, "w", encoding="utf-8") as handle:
            handle.write(festival_script(items, scratch))
        run(["festival", "--batch", script])
        for item in items:
            base = os.path.join(scratch, item.key)
            audio.shape(base + ".raw.wav", base + ".shaped.wav", VOICES[item.speaker]["shape"])
            final = base + ".shaped.wav"
            if item.length:
                audio.fit_length(final, base + ".fit.wav", item.length)
                final = base + ".fit.wav"
            audio.encode_mp3(final, base + ".mp3")
            move_into_cache(base + ".mp3", cache.path(item.key, item.ext))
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

"""Speech recordings: festival's HTS voice, one festival process per batch of texts."""
import os
import shutil
import wave
from concurrent.futures import ThreadPoolExecutor

from . import audio, citation, formants, letters, loudness, pace, periods, phonemes, transients
from .cache import content_key, move_into_cache
from .tools import run
from .voices import FESTIVAL_VOICE, VOICES, engine_options, engine_rate, recipe, said_by_engine, transform_all

RECIPE = "speech-10"
# " | " in a text splits it into parts spoken apart: each is trimmed, and `gap` seconds of silence
# stand between them (a letter's sound, then its word; the sentences of a long speech).
PART_SEPARATOR = " | "
DEFAULT_GAP = 0.45
# What the letter sounds depend on, for the cache key.
LETTER_RECIPE = (letters.HELD_RATE, letters.SHORT_RATE, letters.EDGE, letters.HOLD_SECONDS, letters.HOLD_TAIL, letters.HOLD_FADES,
                 sorted(letters.VOWEL_ONSET.items()), letters.ONSET_FADE, sorted(letters.VOICED_RELEASE.items()),
                 letters.VOICELESS_TAIL, letters.PREVOICING, sorted(letters.CLOSURE_FIRST), letters.MIN_RELEASE,
                 sorted(letters.STRETCHED_RELEASES), letters.BURST, letters.BURST_SHARE, "aspiration continued", letters.ASPIRATION_CROSSFADE, letters.ASPIRATION_SEED, letters.EVEN_STEP,
                 letters.EVEN_MAX_GAIN, letters.LONGEST_SEGMENTS, letters.GLIDE_SECONDS, sorted(letters.VOICELESS_STOPS), sorted(letters.GLIDES), sorted(letters.STOPS), letters.FIRST_PHONE_DB, letters.BREATH_SECONDS,
                 letters.BREATH_FADES, letters.Z_HISS_DB, sorted(letters.AFFRICATES), letters.CLOSURE_FRAME, letters.AFFRICATE_RELEASE, "voice bar at the release's pitch", letters.VOICE_BAR_SOURCE, letters.VOICE_BAR_SECONDS, "child vowel first rebuilt on the averages", letters.VOICE_BAR_HARMONICS, letters.VOICE_BAR_DB, letters.AFTER_BURST, formants.RECIPE, letters.SHORTEST_STRETCHED, periods.RECIPE)


def scheme_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def lone_spelling(part):
    """The phones of a part that is a single phoneme spelling ("/k w/"), else None."""
    match = phonemes.SPELLING.fullmatch(part.strip())
    return match.group(1).split() if match else None


class SpeechItem:
    """A recording: the text's parts synthesised, joined, turned into the speaker, fitted and levelled.

    With `source` (a word), a part that is one phoneme spelling is cut from the speaker's synthesis
    of that word instead of being synthesised alone (letter sounds). With `alone`, a part that is a
    single word is said in its citation form (`citation`), as a teacher models a word.
    """
    ext = ".mp3"

    def __init__(self, out, speaker, text, length, rate, gap, source, tools, alone=False):
        if speaker not in VOICES:
            raise ValueError(f"{out}: unknown speaker '{speaker}'")
        self.out = out
        self.speaker = speaker
        self.length = length
        self.rate = engine_rate(speaker, rate)
        self.gap = gap
        self.parts = []
        # About how long the synthesis takes, to share the work out.
        self.load = len(text) + 20
        for part in text.split(PART_SEPARATOR):
            phones = lone_spelling(part) if source else None
            if phones:
                phonemes.syllables(" ".join(phones))  # names every phone it knows, or fails
                self.parts.append(("cut", phones, source, letters.source_text(source)))
            elif alone and citation.single_word(part):
                self.parts.append(("word", part.strip(), citation.carrier(part.strip())))
            else:
                spoken, lexicon = phonemes.expand(part)
                self.parts.append(("say", spoken, lexicon))
        # A letter's sound alone is faded out at its end once more after its levelling.
        self.letter = len(self.parts) == 1 and self.parts[0][0] == "cut"
        # A child's lone short vowel is rebuilt on a child's formants once its pitch is raised.
        self.child_vowel = (speaker == "child" and len(self.parts) == 1 and self.parts[0][0] == "cut"
                            and len(self.parts[0][1]) == 1 and self.parts[0][1][0] in formants.CHILD_VOWEL_FORMANTS)
        self.key = content_key(RECIPE, tools, recipe(speaker), self.child_vowel, self.rate, self.parts, length, gap,
                               LETTER_RECIPE if source else None, (citation.RECIPE, pace.RECIPE) if alone else None,
                               transients.RECIPE, loudness.RECIPE, loudness.END_FADE_RECIPE if self.letter else None,
                               audio.LAME_ARGS, audio.TRIM, audio.PAD)


def festival_script(jobs, lexicon, engine_options=None):
    """A festival program that saves each (text, speaking rate, wav path or None, segments path or
    None, labels path or None); lexicon entries first. The segments file lists each segment's name,
    end time, word and stress; the labels file the engine's full-context labels with their times;
    `engine_options` the voice's options for the HTS engine, one a line."""
    lines = [f"({FESTIVAL_VOICE})", "(define voice_engine_params hts_engine_params)",
             "(define (save-segments utt path) (let ((fd (fopen path \"w\")))"
             " (mapcar (lambda (s) (format fd \"%s %f %s %s\\n\" (item.name s) (item.feat s \"end\")"
             " (item.feat s \"R:SylStructure.parent.parent.name\") (item.feat s \"R:SylStructure.parent.stress\")))"
             " (utt.relation.items utt 'Segment)) (fclose fd)))",
             "(define (save-labels utt path) (let ((fd (fopen path \"w\")))"
             " (mapcar (lambda (l) (format fd \"%s\\n\" l)) (hts_dump_feats_string_list utt hts_feats_list))"
             " (fclose fd)))"]
    if engine_options:
        lines.append(f"(let ((fd (fopen {scheme_string(engine_options)} \"w\")))"
                     " (mapcar (lambda (p) (format fd \"%s %s\\n\" (car p) (cadr p))) voice_engine_params) (fclose fd))")
    lines += sorted(set(lexicon))
    for text, rate, wav, segments, labels in jobs:
        lines.append(f"(set! hts_engine_params (append voice_engine_params (list (list \"-r\" {rate}))))")
        lines.append(f"(set! utt (SynthText {scheme_string(text)}))")
        if wav:
            lines.append(f"(utt.save.wave utt {scheme_string(wav)} 'riff)")
        if segments:
            lines.append(f"(save-segments utt {scheme_string(segments)})")
        if labels:
            lines.append(f"(save-labels utt {scheme_string(labels)})")
    return "\n".join(lines) + "\n"


def synthesise(items, scratch):
    """Runs one festival process for all the items; returns each item's raw engine output, its
    parts joined."""
    jobs, lexicon, plans, relabelled = [], [], [], []
    for n, item in enumerate(items):
        files = []
        for i, part in enumerate(item.parts):
            base = os.path.join(scratch, f"u{n}.part{i}")
            # Festival's own module cannot raise the pitch: it gives the labels, the engine the speech.
            by_engine = said_by_engine(item.speaker)
            if part[0] == "cut":
                _, phones, word, said = part
                jobs.append((said, letters.rate_for(phones), None if by_engine else base + ".source.wav",
                             base + ".seg", base + ".lab" if by_engine else None))
                files.append(("cut", base, phones, word))
                if by_engine:
                    relabelled.append((item.speaker, base + ".lab", base + ".source.wav"))
            elif part[0] == "word":
                # Festival gives the labels and their durations; the engine says the word from them.
                _, word, said = part
                jobs.append((said, pace.teachers_rate(item.speaker, item.rate), None, base + ".seg", base + ".lab"))
                files.append(("word", base, word))
            else:
                _, spoken, entries = part
                lexicon += entries
                jobs.append((spoken, item.rate, None if by_engine else base + ".wav", None,
                             base + ".lab" if by_engine else None))
                files.append(("say", base))
                if by_engine:
                    relabelled.append((item.speaker, base + ".lab", base + ".wav"))
        plans.append(files)
    script = os.path.join(scratch, "batch.scm")
    options_path = os.path.join(scratch, "engine-options")
    with open(script, "w", encoding="utf-8") as handle:
        handle.write(festival_script(jobs, lexicon, options_path))
    run(["festival", "--batch", script])
    options = pace.read_options(options_path)
    for speaker, labels, wav in relabelled:
        pace.synthesise(options + engine_options(speaker), pace.read_labels(labels), wav)
    segments = {}
    for item, files in zip(items, plans):
        for entry in files:
            if entry[0] == "word":
                _, base, word = entry
                segments[base] = pace.say_slowly(options, base + ".lab", letters.read_segments(base + ".seg"),
                                                 word, item.speaker, base + ".source.wav")
    saved = [job[2] for job in jobs if job[2]] + [wav for _, _, wav in relabelled]
    for wav in saved + [base + ".source.wav" for base in segments]:
        transients.tame(wav)
    raws = []
    for n, (item, files) in enumerate(zip(items, plans)):
        wavs = []
        for entry in files:
            if entry[0] == "cut":
                _, base, phones, word = entry
                letters.cut(base + ".source.wav", base + ".seg", phones, word, base + ".wav", item.child_vowel)
            elif entry[0] == "word":
                _, base, word = entry
                citation.cut(base + ".source.wav", segments[base], word, base + ".wav")
            wavs.append(entry[1] + ".wav")
        raws.append(join(wavs, item.gap, os.path.join(scratch, f"u{n}.raw.wav")))
    return raws


def join(wavs, gap, raw):
    """One part as it is; several trimmed of their silences, with `gap` seconds between them."""
    if len(wavs) == 1:
        return wavs[0]
    rate = wav_rate(wavs[0])
    silence = raw + ".gap.wav"
    run(["sox", "-R", "-n", "-r", str(rate), "-c", "1", "-b", "16", silence, "trim", "0", str(gap)])
    trimmed = []
    for wav in wavs:
        trimmed.append(wav + ".trim.wav")
        run(["sox", "-R", wav, trimmed[-1], "norm", "-3", *audio.TRIM])
    run(["sox", "-R", *[f for pair in zip(trimmed, [silence] * len(trimmed)) for f in pair][:-1], raw])
    return raw


def wav_rate(path):
    with wave.open(path, "rb") as handle:
        return handle.getframerate()


def render(items, scratch):
    """Synthesises, shapes and fits the items; returns each one's WAV before levelling."""
    raws = synthesise(items, scratch)
    bases = [os.path.join(scratch, f"u{n}") for n in range(len(items))]
    transform_all([(item.speaker, raw, base + ".voiced.wav") for item, raw, base in zip(items, raws, bases)])
    finals = []
    for item, base in zip(items, bases):
        if item.child_vowel:
            formants.vowel(base + ".voiced.wav", item.parts[0][1][0], child=True)
        audio.shape(base + ".voiced.wav", base + ".shaped.wav")
        final = base + ".shaped.wav"
        # Trimming can leave a blip of the engine's after a sound's faded end.
        transients.tame(final)
        if item.length:
            audio.fit_length(final, base + ".fit.wav", item.length)
            final = base + ".fit.wav"
        finals.append(final)
    return finals


def produce_batch(items, cache):
    scratch = cache.scratch()
    try:
        wavs = render(items, scratch)
        mp3s = [os.path.join(scratch, item.key + ".mp3") for item in items]
        audio.encode_all(list(zip(wavs, mp3s)), [item.letter for item in items])
        for item, mp3 in zip(items, mp3s):
            move_into_cache(mp3, cache.path(item.key, item.ext))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def produce(items, cache, jobs):
    """Synthesises the items in `jobs` festival processes of about equal work."""
    items = list({item.key: item for item in items}.values())  # a recording under two names is made once
    batches = [[] for _ in range(max(1, min(jobs, len(items))))]
    loads = [0] * len(batches)
    for item in sorted(items, key=lambda it: (-it.load, it.out)):
        lightest = loads.index(min(loads))
        batches[lightest].append(item)
        loads[lightest] += item.load
    with ThreadPoolExecutor(len(batches)) as pool:
        for future in [pool.submit(produce_batch, batch, cache) for batch in batches]:
            future.result()

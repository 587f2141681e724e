"""Letter sounds cut from the speaker's own synthesis of a carrier word.

A phoneme synthesised alone comes out as the engine pleases (an e heard as the a of ant, a stop as a
click); inside a word it is the sound the child hears in the word. The synthesiser reports where
each segment of the word ends, and the sound is cut from there:
- held sounds (f l m n r s v z) are taken from a very slow synthesis, whose steady middle is
  stretched to a long, even sound with soft edges;
- short vowels are held the same way from a carrier where nothing nasal or r-coloured follows
  them (at, Ted, it, odd, up), then rebuilt on their textbook formants (`formants`);
- stops and other short sounds keep their burst and release, with only the first hundredths of a
  second of the vowel that follows, faded out, so that no "uh" follows them; the silent closure
  before the burst is dropped; a voiceless stop's aspiration is continued to a clear length by
  noise of its own spectrum;
- a sound of two phones (q is k then w, x is k then s) is cut phone by phone and joined, the first
  raised to a level close to the second's, so its k is heard;
- an affricate (j) is its release alone, from the end of its closure, raised towards the vowel
  onset that follows it: one continuous sound;
- h is a breath: noise through the resonances of the vowel that follows it (the voice hums its h);
- z is the voice's z with the hiss of an s laid over it (the voice says z with hardly any hiss).
The carrier is said after an article ("a lion", "an it"): the voice breathes the first sound of an
utterance. z comes from "is a zebra", whose first z is clearly voiced.
The cut is made in the engine's output, before a voice's transform, so teacher and child say the
same sound; times are the engine's, and the child's transform makes them a fifth shorter.
"""
import array
import math
import os
import wave

from . import audio, formants, periods, wavfile
from .phonemes import VOWELS
from .tools import ToolError, run

HELD = VOWELS | {"f", "l", "m", "n", "r", "s", "v", "z", "sh", "zh", "th", "dh", "ng"}
# The engine's "-r" for the source words: held sounds from a very slow synthesis (steady, long
# segments), short ones from a slow one (a long, clear release).
HELD_RATE = 0.35
SHORT_RATE = 0.5
# The share of a held segment at each end left out as transition to its neighbours.
EDGE = 0.3
HOLD_SECONDS = 0.9
HOLD_TAIL = 0.45
HOLD_FADES = ("0.04", "0.14")
# Stretching carries the level changes of the steady middle over the whole hold; a gain that follows
# the level in steps of this many seconds (each measured over twice as long) evens them out.
EVEN_STEP = 0.02
# Evening out lifts a quieter stretch at most this many times: the faint ends of a stretch (breath,
# the stretcher's last frames) stay faint instead of being raised to a hiss as loud as the sound.
EVEN_MAX_GAIN = 2.0
# How much of the following vowel a short sound keeps, by its last phone, faded out over its end:
# the start of the voicing that tells b from p, and no more, so that no "uh" follows.
VOWEL_ONSET = {"jh": 0.03, "w": 0.04, "y": 0.04}
ONSET_FADE = 0.03
# A voiced stop ends this long after its burst, wherever its segment ends, and begins with this much
# of its voiced closure: the voicing that tells b from p, and no vowel after it.
VOICED_RELEASE = {"b": 0.04, "d": 0.04, "g": 0.04}
PREVOICING = 0.07
# The voice's closure voicing dies out some 50 ms before the burst (a silent gap: a b heard as a p),
# and what there is of it is breathy. The closure is voiced by a voice bar instead: VOICE_BAR_SECONDS
# of the lowest harmonics of the voice's own pitch (measured over VOICE_BAR_SOURCE seconds of the
# voicing after the burst, from AFTER_BURST on), all the closed mouth lets through, their
# amplitudes falling as VOICE_BAR_HARMONICS, at an RMS level VOICE_BAR_DB under the voicing of the
# release (from AFTER_BURST seconds after its start), joined to the burst.
VOICE_BAR_SOURCE = 0.04
VOICE_BAR_SECONDS = 0.09
VOICE_BAR_HARMONICS = (1.0, 0.35, 0.12)
VOICE_BAR_DB = -6.0
AFTER_BURST = 0.01
# A voiceless stop's segment ends where the vowel's voicing has begun: its last hundredths are left out.
VOICELESS_TAIL = 0.045
# A voiceless stop's release (burst and aspiration) lasts at least this long (0.16 s once the
# child's transform has shortened it): a shorter one has its aspiration continued. The release of a
# voiced stop is voiced and is not lengthened.
MIN_RELEASE = 0.19
STRETCHED_RELEASES = {"p", "t", "k"}
BURST = 0.015
# A stretcher (sox's tempo) repeats its input in overlapping segments of some 20 ms: the release of a
# voiceless stop, some 30 ms of which the voice says, came out with its burst once in each (three
# more bursts 20 ms apart, a rattle). The release is kept as said, and its aspiration (after the
# burst) continued by noise of the same spectrum and level, crossfaded over ASPIRATION_CROSSFADE.
ASPIRATION_CROSSFADE = 0.01
ASPIRATION_SEED = 11
# In a sound of two phones, the first one's peak stands this far below the second's.
FIRST_PHONE_DB = -4.0
# An affricate (the j of jug) is its release alone: from the end of its closure, its burst and
# frication, raised to stand FIRST_PHONE_DB under the vowel onset after it. The voice says j as a
# voiced onset, a silent closure and then a faint frication, heard as "d ... sh".
AFFRICATES = {"jh", "ch"}
# The closure is the quietest stretch of this many seconds in the affricate's segment. A shorter
# release (the voice's frication lasts some 60 ms) has its frication, after the burst, stretched to
# this length, so that the j is heard as long as the other short sounds.
CLOSURE_FRAME = 0.01
AFFRICATE_RELEASE = 0.14
# The breath of h, and the seconds it takes to come and go.
BREATH_SECONDS = 0.32
BREATH_FADES = ("0.06", "0.16")
# The hiss laid over z: the s of the same synthesis, its RMS level this many dB below the z's.
Z_HISS_DB = -10.0
# A short sound keeps at most the last part of its segment, so it stays short; a glide (the w of
# water, the y of yo-yo) is a movement into the vowel after it, and keeps at most GLIDE_SECONDS: held
# longer, it is heard as the vowel it starts from (the child's y of "yo-yo", 0.22 s of it, was heard
# as "why").
LONGEST_SEGMENTS = 0.26
GLIDE_SECONDS = 0.12
GLIDES = {"w", "y"}
STOPS = {"b", "d", "g", "p", "t", "k"}
# sox's tempo stretches at most ten times at once, and needs an input longer than its segments (a
# shorter steady middle is lengthened by whole periods first).
MAX_STRETCH = 10.0
SHORTEST_STRETCHED = 0.15
# A stop's burst begins where its segment first reaches this share of the segment's own peak; the
# closure before it is silence (or a faint voice bar) and is left out.
BURST_SHARE = 0.25


ARTICLES = {"a", "an"}
# Words whose first sound is a voiceless stop are said without an article, so that the closure is
# silent (after "a" the voice hums through it). A voiced stop keeps the article and the end of that
# hum (its closure voicing) before its burst: said alone, the voice does not voice b, d or g at all.
CLOSURE_FIRST = set("cjkpqt")
VOICELESS_STOPS = {"p", "t", "k"}


def source_text(words):
    """What the engine says to give the sounds: a single word after its article (but a word that
    begins with a closure alone), a phrase as it is."""
    if " " in words or words[0] in CLOSURE_FIRST:
        return words + "."
    return ("an " if words[0] in "aeiou" else "a ") + words + "."


def rate_for(phones):
    return HELD_RATE if len(phones) == 1 and phones[0] in HELD else SHORT_RATE


def read_segments(path):
    """[(phone, start, end, word, stress)] in seconds, from festival's Segment relation (name, end
    time, the word the segment belongs to and its syllable's stress, "1" for the stressed one)."""
    segments, start = [], 0.0
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            name, end, word, stress = line.split()
            segments.append((name, start, float(end), word, stress))
            start = float(end)
    return segments


def find(segments, phones, words):
    """Where `phones` first begin in the words (an article does not count)."""
    wanted = set(words.lower().split()) - ARTICLES
    names = [segment[0] for segment in segments]
    for i in range(len(names) - len(phones) + 1):
        if names[i:i + len(phones)] == phones and segments[i][3].lower() in wanted:
            return i
    raise ToolError(f"the synthesis of '{words}' has no /{' '.join(phones)}/: it says {' '.join(names)}")


def burst_time(source, start, end, sharp):
    """When the sound of the segment [start, end] of a 16-bit mono WAV file first gets loud: the
    first millisecond whose energy reaches BURST_SHARE of the segment's largest. A stop's burst is
    found as the first `sharp` millisecond, by the energy of the sample-to-sample differences (high
    frequencies): a voiced closure before it is loud but smooth."""
    with wave.open(source, "rb") as handle:
        rate = handle.getframerate()
        handle.setpos(int(start * rate))
        samples = array.array("h", handle.readframes(int((end - start) * rate)))
    steps = [b - a for a, b in zip(samples, samples[1:])] if sharp else list(samples)
    size = max(1, rate // 1000)
    energies = [sum(v * v for v in steps[i:i + size]) for i in range(0, len(steps), size)]
    loud = BURST_SHARE * max(energies)
    first = next(i for i, e in enumerate(energies) if e >= loud)
    return start + first * size / rate


def even_level(path):
    """Rewrites a 16-bit mono WAV file at one level: each sample is scaled by the ratio of the median
    level to the level around it, the ratios joined linearly between steps."""
    with wave.open(path, "rb") as handle:
        params = handle.getparams()
        samples = array.array("h", handle.readframes(params.nframes))
    step = int(EVEN_STEP * params.framerate)
    centres = list(range(0, len(samples), step))
    levels = []
    for centre in centres:
        window = samples[max(0, centre - step):centre + step]
        levels.append(math.sqrt(sum(s * s for s in window) / len(window)) or 1.0)
    target = sorted(levels)[len(levels) // 2]
    gains = [min(EVEN_MAX_GAIN, target / level) for level in levels]
    gains.append(gains[-1])
    peak = 1.0
    scaled = []
    for i, sample in enumerate(samples):
        k, offset = divmod(i, step)
        gain = gains[k] + (gains[k + 1] - gains[k]) * offset / step
        scaled.append(sample * gain)
        peak = max(peak, abs(scaled[-1]))
    norm = min(1.0, 32000 / peak)
    with wave.open(path, "wb") as handle:
        handle.setparams(params)
        handle.writeframes(array.array("h", (int(round(v * norm)) for v in scaled)).tobytes())


def hold(source, start, end, out):
    """The steady middle of the segment [start, end], stretched to HOLD_SECONDS at one level. It is
    stretched HOLD_TAIL seconds longer and that much cut off its end: the stretcher's last frames
    (what it flushes when its input ends) come out with irregular periods, a creak. A middle too
    short for the stretcher (`periods`) is first lengthened by whole periods."""
    length = end - start
    steady = (start + EDGE * length, end - EDGE * length)
    piece = out + ".steady.wav"
    run(["sox", "-R", source, piece, "trim", f"{steady[0]:.4f}", f"={steady[1]:.4f}"])
    if steady[1] - steady[0] < SHORTEST_STRETCHED:
        samples, rate = wavfile.read(piece)
        wavfile.write(piece, periods.lengthen(samples, rate, SHORTEST_STRETCHED), rate)
    stretch = (HOLD_SECONDS + HOLD_TAIL) / audio.wav_seconds(piece)
    steps = 1 if stretch <= MAX_STRETCH else 2
    tempo = [arg for _ in range(steps) for arg in ("tempo", "-s", f"{stretch ** (-1 / steps):.4f}")]
    run(["sox", "-R", piece, out, *tempo, "trim", "0", f"{HOLD_SECONDS}"])
    os.unlink(piece)
    even_level(out)


def overlay_hiss(segments, source, voiced, out):
    """The held z `voiced` with the held s of the same synthesis mixed in below it."""
    s = next((i for i, segment in enumerate(segments) if segment[0] == "s"), None)
    if s is None:
        raise ToolError("the synthesis for z has no s to take its hiss from")
    hiss = out + ".hiss.wav"
    hold(source, segments[s][1], segments[s][2], hiss)
    gain = rms(voiced) / rms(hiss) * 10 ** (Z_HISS_DB / 20)
    run(["sox", "-R", "-m", "-v", "0.5", voiced, "-v", f"{0.5 * gain:.4f}", hiss, out, "norm", "-1"])
    os.unlink(hiss)


def cut_held(source, segments, first, out, rebuilt_again=False):
    phone, start, end = segments[first][:3]
    held = out + ".held.wav"
    hold(source, start, end, held)
    if phone in formants.VOWEL_FORMANTS:
        formants.vowel(held, phone, average=rebuilt_again)
    if phone == "z":
        mixed = out + ".mixed.wav"
        overlay_hiss(segments, source, held, mixed)
        os.replace(mixed, held)
    run(["sox", "-R", held, out, "fade", "h", HOLD_FADES[0], "-0", HOLD_FADES[1]])
    os.unlink(held)


def cut_breath(source, segments, first, out):
    following = segments[first + 1][0] if first + 1 < len(segments) else ""
    vowel = following if following in formants.VOWEL_FORMANTS else "ah"
    breath = out + ".breath.wav"
    formants.breath(breath, wav_rate(source), BREATH_SECONDS, vowel)
    run(["sox", "-R", breath, out, "fade", "h", BREATH_FADES[0], "-0", BREATH_FADES[1]])
    os.unlink(breath)


def cut_short(source, segments, index, out, last, joined=False):
    """One short phone: from its burst to its end, with the vowel onset if it is the `last` phone
    and a vowel follows it; one `joined` to the phone before it from the start of its segment."""
    phone, start, end = segments[index][:3]
    onset = VOWEL_ONSET.get(phone, 0.0)
    if not last or index + 1 >= len(segments) or segments[index + 1][0] not in VOWELS:
        onset = 0.0
    # A glide joined to a stop starts where the stop's release ends (at most LONGEST_SEGMENTS).
    if joined and phone in GLIDES:
        burst = start
    else:
        burst = burst_time(source, start, end, sharp=phone in STOPS)
    begin = max(burst - 0.003, end - (GLIDE_SECONDS if phone in GLIDES else LONGEST_SEGMENTS), start)
    finish = end + onset
    fade_out = min(onset, ONSET_FADE) + 0.02
    if phone in VOICED_RELEASE and last and not joined:
        cut_voiced_stop(source, segments, index, out)
        return
    if phone in VOICED_RELEASE:
        begin = max(start, burst - PREVOICING)
        finish, fade_out = burst + VOICED_RELEASE[phone], 0.02
    elif phone in STRETCHED_RELEASES and last:
        finish = max(end - VOICELESS_TAIL, burst + BURST * 2)
    if not last:
        fade_out = 0.003  # it runs on into the next phone
    fades = ["fade", "h", "0.01" if phone in VOICED_RELEASE else "0.003", "-0", f"{fade_out:.3f}"]
    # Inside a sound of two phones the release leads straight into the next phone, as it is.
    if phone not in STRETCHED_RELEASES or not last or finish - begin >= MIN_RELEASE:
        run(["sox", "-R", source, out, "trim", f"{begin:.4f}", f"={finish:.4f}", *fades])
        return
    # The aspiration is lengthened by noise of its own spectrum and level (its linear prediction),
    # faded in over the last ASPIRATION_CROSSFADE of what the voice said.
    said = out + ".said.wav"
    run(["sox", "-R", source, said, "trim", f"{begin:.4f}", f"={finish:.4f}"])
    samples, rate = wavfile.read(said)
    tail = samples[int((BURST + 0.003) * rate):] or samples
    fade = min(int(ASPIRATION_CROSSFADE * rate), len(tail))
    more = formants.continued_noise(tail, rate, MIN_RELEASE - (finish - begin) + fade / rate, ASPIRATION_SEED)
    joined = samples[:len(samples) - fade] + [a * (1 - (k + 0.5) / fade) + b * (k + 0.5) / fade
                                              for k, (a, b) in enumerate(zip(samples[len(samples) - fade:], more))] + more[fade:]
    wavfile.write(said, joined, rate)
    run(["sox", "-R", said, out, *fades])
    os.unlink(said)


def quietest_time(source, start, end):
    """The middle of the quietest CLOSURE_FRAME of the segment [start, end] of a 16-bit mono WAV file."""
    with wave.open(source, "rb") as handle:
        rate = handle.getframerate()
        handle.setpos(int(start * rate))
        samples = array.array("h", handle.readframes(int((end - start) * rate)))
    size = max(1, int(CLOSURE_FRAME * rate))
    energies = [sum(v * v for v in samples[i:i + size]) for i in range(0, len(samples) - size + 1, size)]
    return start + (energies.index(min(energies)) + 0.5) * size / rate


def voice_bar(source, segments, index, burst, out):
    """Writes VOICE_BAR_SECONDS of the voice bar of the stop `segments[index]`, whose burst is at
    `burst`, to `out`: at the pitch of the voicing after the burst, so that the closure and the
    release are one voice (the article's vowel before the stop lies at another pitch, and the
    voice's own closure voicing is too faint to measure)."""
    piece = out + ".vowel.wav"
    start = burst + AFTER_BURST
    run(["sox", "-R", source, piece, "trim", f"{start:.4f}", f"={start + VOICE_BAR_SOURCE:.4f}"])
    samples, rate = wavfile.read(piece)
    os.unlink(piece)
    step = 2 * math.pi / periods.pitch_period(samples, rate)
    wavfile.write(out, [sum(a * math.sin(k * step * n) for k, a in enumerate(VOICE_BAR_HARMONICS, 1))
                        for n in range(int(VOICE_BAR_SECONDS * rate))], rate)


def cut_voiced_stop(source, segments, index, out):
    """A voiced stop voiced through its closure: a voice bar of VOICE_BAR_SECONDS, then the burst
    (the first sharp millisecond after the quietest part of the closure) and VOICED_RELEASE seconds
    of its release."""
    phone, start, end = segments[index][:3]
    burst = burst_time(source, quietest_time(source, start, end), end, sharp=True)
    bar, levelled, release = out + ".bar.wav", out + ".levelled.wav", out + ".release.wav"
    voice_bar(source, segments, index, burst, bar)
    run(["sox", "-R", source, release, "trim", f"{burst - 0.003:.4f}", f"={burst + VOICED_RELEASE[phone]:.4f}"])
    # Levelled against the voicing after the burst: a burst of a millisecond holds most of the energy.
    voicing = out + ".voicing.wav"
    run(["sox", "-R", release, voicing, "trim", f"{AFTER_BURST:.4f}"])
    run(["sox", "-R", bar, levelled, "vol", f"{rms(voicing) * 10 ** (VOICE_BAR_DB / 20) / rms(bar):.4f}"])
    run(["sox", "-R", levelled, release, out, "fade", "h", "0.01", "-0", "0.02"])
    for path in (bar, levelled, release, voicing):
        os.unlink(path)


def cut_affricate(source, segments, index, out):
    """An affricate as one continuous sound: its release from the end of its closure (burst and
    frication), raised to a level close to the vowel onset after it, and that onset faded out."""
    phone, start, end = segments[index][:3]
    burst = burst_time(source, quietest_time(source, start, end), end, sharp=True)
    release, burst_part, frication = out + ".release.wav", out + ".burst.wav", out + ".frication.wav"
    begin, split = burst - 0.003, burst - 0.003 + BURST
    stretch = max(1.0, (AFFRICATE_RELEASE - BURST) / (end - split))
    run(["sox", "-R", source, burst_part, "trim", f"{begin:.4f}", f"={split:.4f}"])
    run(["sox", "-R", source, frication, "trim", f"{split:.4f}", f"={end:.4f}", "tempo", "-s", f"{1 / stretch:.4f}"])
    run(["sox", "-R", burst_part, frication, release, "fade", "h", "0.003"])
    os.unlink(burst_part)
    os.unlink(frication)
    following = segments[index + 1][0] if index + 1 < len(segments) else ""
    onset = VOWEL_ONSET.get(phone, 0.0) if following in VOWELS else 0.0
    if not onset:
        run(["sox", "-R", release, out, "fade", "h", "0", "-0", "0.02"])
        os.unlink(release)
        return
    vowel, raised = out + ".onset.wav", out + ".raised.wav"
    run(["sox", "-R", source, vowel, "trim", f"{end:.4f}", f"={end + onset:.4f}",
         "fade", "h", "0", "-0", f"{min(onset, ONSET_FADE) + 0.02:.3f}"])
    gain = peak(vowel) * 10 ** (FIRST_PHONE_DB / 20) / peak(release)
    run(["sox", "-R", release, raised, "vol", f"{gain:.4f}"])
    run(["sox", "-R", raised, vowel, out])
    for path in (release, vowel, raised):
        os.unlink(path)


def wav_rate(path):
    with wave.open(path, "rb") as handle:
        return handle.getframerate()


def rms(path):
    samples, _ = wavfile.read(path)
    return math.sqrt(sum(v * v for v in samples) / max(len(samples), 1)) or 1.0


def peak(path):
    samples, _ = wavfile.read(path)
    return max(abs(s) for s in samples) or 1.0


def cut(source, segments_path, phones, words, out, rebuilt_again=False):
    """Writes the sound of `phones` as said in the synthesis `source` of `words` to `out`; a vowel
    `rebuilt_again` after a voice's transform (the child's) is first rebuilt on the averages."""
    segments = read_segments(segments_path)
    first = find(segments, phones, words)
    if phones == ["hh"]:
        cut_breath(source, segments, first, out)
        return
    if len(phones) == 1 and phones[0] in AFFRICATES:
        cut_affricate(source, segments, first, out)
        return
    if len(phones) == 1 and rate_for(phones) == HELD_RATE:
        cut_held(source, segments, first, out, rebuilt_again)
        return
    pieces = [f"{out}.{i}.wav" for i in range(len(phones))]
    for i, piece in enumerate(pieces):
        cut_short(source, segments, first + i, piece, last=i == len(phones) - 1, joined=i > 0)
    if len(pieces) == 1:
        os.replace(pieces[0], out)
        return
    # Each earlier phone is brought up (or down) to stand FIRST_PHONE_DB below the last one.
    target = peak(pieces[-1]) * 10 ** (FIRST_PHONE_DB / 20)
    levelled = []
    for piece in pieces[:-1]:
        levelled.append(piece + ".level.wav")
        run(["sox", "-R", piece, levelled[-1], "vol", f"{target / peak(piece):.4f}"])
    run(["sox", "-R", *levelled, pieces[-1], out])
    for path in pieces + levelled:
        os.unlink(path)

"""Lengthening a steady voiced sound by whole pitch periods.

sox's tempo (WSOLA) needs an input longer than its segments: its last output, about 80 ms of it,
comes out silent or aperiodic, and a second pass stretches that into a creak. The steady middle of
a short nasal (the m of monkey, about 40 ms at the engine's slowest) is shorter than that. Repeated
whole periods keep the sound's pitch and spectrum as they are: the piece is looped from its start
to the point, one loop later, where the waveform best matches its start again, and each seam is
crossfaded over one period.
"""
# The voice's pitch lies within this range (Hz).
PITCH_RANGE = (70.0, 500.0)
# Around a whole number of periods, the loop's end is searched this share of a period either way.
SEAM_SEARCH = 0.25
RECIPE = (PITCH_RANGE, SEAM_SEARCH)


def correlation(samples, lag, length):
    """The normalised correlation of the first `length` samples with those `lag` later."""
    a, b = samples[:length], samples[lag:lag + length]
    dot = sum(x * y for x, y in zip(a, b))
    power = (sum(x * x for x in a) * sum(y * y for y in b)) ** 0.5
    return dot / power if power else 0.0


def period(samples, rate):
    """The pitch period in samples: the lag of the strongest correlation within PITCH_RANGE."""
    shortest, longest = int(rate / PITCH_RANGE[1]), int(rate / PITCH_RANGE[0])
    longest = min(longest, len(samples) // 2)
    length = len(samples) - longest
    return max(range(shortest, longest + 1), key=lambda lag: correlation(samples, lag, length))


def pitch_period(samples, rate, share=0.9):
    """The pitch period in samples, guarded against the period's multiples: the shortest lag within
    PITCH_RANGE whose correlation reaches `share` of the strongest (two periods of a high voice
    correlate as well as one, and a child's 280 Hz was read as 134 Hz)."""
    shortest, longest = int(rate / PITCH_RANGE[1]), int(rate / PITCH_RANGE[0])
    longest = min(longest, len(samples) // 2)
    length = len(samples) - longest
    scores = {lag: correlation(samples, lag, length) for lag in range(shortest, longest + 1)}
    best = max(scores.values())
    candidates = [lag for lag, score in scores.items() if score >= share * best]
    # The first lag that clears the bar, moved to the top of its peak.
    lag = candidates[0]
    while lag + 1 in scores and scores[lag + 1] > scores[lag]:
        lag += 1
    return lag


def lengthen(samples, rate, seconds):
    """`samples` followed by as many repetitions of its loop as make it at least `seconds` long."""
    size = period(samples, rate)
    periods = (len(samples) - size) // size
    if periods < 1:
        raise ValueError("a sound of less than two periods cannot be looped")
    reach = max(1, int(SEAM_SEARCH * size))
    ends = range(periods * size - reach, min(periods * size + reach, len(samples) - size) + 1)
    loop = max(ends, key=lambda end: correlation(samples, end, size))
    out = list(samples[:loop + size])
    fade = [(k + 0.5) / size for k in range(size)]
    while len(out) < seconds * rate:
        tail = out[len(out) - size:]
        out[len(out) - size:] = [t * (1 - w) + s * w for t, s, w in zip(tail, samples[:size], fade)]
        out += samples[size:loop + size]
    return out

"""Takes the clicks out of the engine's output.

The HTS vocoder renders some stop releases (the b of umbrella, the p of please, the g of girl) as a
burst of a millisecond or less at up to full scale, far louder than the sound on either side of it:
heard as a click. A burst is held to at most LIMIT_DB above the louder of its two sides, which a
real release (noise lasting a few milliseconds, close in level to the aspiration after it) never
reaches; voiced speech stays well below it.
"""
import math

from . import wavfile

BLOCK_SECONDS = 0.0005
# Each side of a block: this many blocks, leaving out the block's immediate neighbours.
SIDE_BLOCKS = 10
NEIGHBOURS = 1
LIMIT_DB = 16.0
# Quieter than this share of the clip's peak, a block is left alone: it cannot be heard as a click.
FLOOR = 0.01
PASSES = 10
RECIPE = (PASSES, BLOCK_SECONDS, SIDE_BLOCKS, NEIGHBOURS, LIMIT_DB, FLOOR)


def block_gains(samples, size):
    """The gain of each block: 1, or what brings its peak down to the limit."""
    count = len(samples) // size + (1 if len(samples) % size else 0)
    peaks, energies = [], []
    for k in range(count):
        block = samples[k * size:(k + 1) * size]
        peaks.append(max(abs(s) for s in block))
        energies.append(sum(s * s for s in block))
    loudest = max(peaks, default=0.0)
    prefix = [0.0]
    for energy in energies:
        prefix.append(prefix[-1] + energy)

    def side_rms(first, last):
        first, last = max(first, 0), min(last, count)
        if last <= first:
            return 0.0
        return math.sqrt(max(prefix[last] - prefix[first], 0.0) / ((last - first) * size))

    limit = 10 ** (LIMIT_DB / 20)
    gains = []
    for k in range(count):
        if peaks[k] < FLOOR * loudest:
            gains.append(1.0)
            continue
        reference = max(side_rms(k - NEIGHBOURS - SIDE_BLOCKS, k - NEIGHBOURS),
                        side_rms(k + NEIGHBOURS + 1, k + NEIGHBOURS + 1 + SIDE_BLOCKS))
        bound = limit * reference
        gains.append(1.0 if peaks[k] <= bound else bound / peaks[k])
    return gains


def held_envelope(gains, size, length):
    """A gain per sample: each held block's gain over the whole block, reached by a raised-cosine
    ramp over the block on either side, so that holding a burst adds no step of its own."""
    envelope = [1.0] * length
    for k, gain in enumerate(gains):
        if gain >= 1.0:
            continue
        first, last = k * size, min(length, (k + 1) * size)
        for n in range(max(0, first - size), min(length, last + size)):
            outside = max(first - n, n - last + 1, 0) / size
            shape = 0.5 + 0.5 * math.cos(math.pi * outside)
            envelope[n] = min(envelope[n], 1.0 - (1.0 - gain) * shape)
    return envelope


def tame(path):
    """Rewrites a 16-bit mono WAV file with its clicks held down; returns whether it had any (a file
    without is left as it is). Holding one block can leave its neighbour standing out, so the
    search runs again a few times."""
    samples, rate = wavfile.read(path)
    size = max(1, int(BLOCK_SECONDS * rate))
    changed = False
    for _ in range(PASSES):
        gains = block_gains(samples, size)
        if min(gains, default=1.0) >= 1.0:
            break
        samples = [s * g for s, g in zip(samples, held_envelope(gains, size, len(samples)))]
        changed = True
    if changed:
        wavfile.write(path, samples, rate)
    return changed

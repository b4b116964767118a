"""Weather and water made from noise: rain, distant thunder, surf, lapping
water, wind, warm noise beds and far-off insects. All stereo, all gentle at
the top end (nothing much above 7 kHz, wind and rain shelved down above
5 kHz) so hours of listening stay easy. Left and right are made from
independent noise and then brought to a correlation of about 0.5, so a bed
keeps its level folded to mono."""

CORRELATION = 0.5
SHELF_HZ, SHELF_DB = 5000.0, -6.0
TOP_HZ = 6500.0


def _top(x):
    """Nothing much above 7 kHz."""
    return dsp.lowpass(x, TOP_HZ, 4)

import numpy as np

from . import dsp


def rain(rng, n, density=1.0, muffle=None, drops=0.5, brightness=5000.0):
    """Steady rain: a hissing bed, a dense patter of tiny impacts and a few
    nearer drops. muffle (Hz) darkens it as if heard from indoors."""
    sway = dsp.smooth_random(rng, n, 0.04, 0.7, 1.0)
    out = np.zeros((n, 2))
    for c in range(2):
        bed = dsp.shaped_noise(rng, n, lambda t, f: dsp.band_gain(f, 350, brightness)
                               * (np.maximum(f, 50) / 1000.0) ** -0.35)
        impulses = np.zeros(n)
        count = int(n / dsp.RATE * 900 * density)
        pos = rng.integers(0, n, count)
        impulses[pos] += rng.uniform(0.3, 1.0, count) ** 2 * rng.choice([-1, 1], count)
        patter = dsp.bandpass(impulses, 900, brightness * 1.1, 2)
        bed = dsp.normalise_rms(bed, 0)
        patter = dsp.normalise_rms(patter, -4)
        out[:, c] = (bed + patter) * sway
    if drops > 0:
        out += near_drops(rng, n, rate=4.0 * drops)
    out = dsp.narrow(out, CORRELATION)
    out = _top(dsp.shelf(dsp.lowpass(out, brightness * 1.3, 2), SHELF_HZ, SHELF_DB))
    if muffle:
        out = dsp.lowpass(out, muffle, 2)
    return out


def near_drops(rng, n, rate=3.0):
    """Individual drops falling close by: short, slightly rising plinks."""
    out = np.zeros((n, 2))
    count = int(n / dsp.RATE * rate)
    length = dsp.samples(0.05)
    t = dsp.time_axis(length)
    for _ in range(count):
        start = int(rng.integers(0, n - length))
        f0 = rng.uniform(900, 2600)
        chirp = f0 * (1 + 1.5 * t / t[-1])
        tone = np.sin(2 * np.pi * np.cumsum(chirp) / dsp.RATE)
        env = np.exp(-t / rng.uniform(0.006, 0.018))
        amp = rng.uniform(0.2, 1.0) ** 2
        side = rng.uniform(-0.9, 0.9)
        out[start:start + length] += dsp.pan(tone * env * amp, side)
    return out / (np.max(np.abs(out)) + 1e-9) * 0.25


def thunder(rng, n, count=4, distance=1.0):
    """Distant rolls: low rumbling noise that swells and fades over seconds;
    the further away (distance > 1), the darker and slower."""
    out = np.zeros((n, 2))
    margin = dsp.samples(6)
    for i in range(count):
        length = dsp.samples(rng.uniform(7, 12) * distance ** 0.5)
        slot = (n - 2 * margin - length) / count
        start = int(margin + slot * i + rng.uniform(0, max(1, slot - 1)))
        t = dsp.time_axis(length)
        env = np.zeros(length)
        for _ in range(rng.integers(2, 5)):
            centre = rng.uniform(0.1, 0.6) * t[-1]
            width = rng.uniform(0.6, 1.8) * distance
            env += rng.uniform(0.4, 1.0) * np.exp(-0.5 * ((t - centre) / width) ** 2)
        env *= np.minimum(1.0, (t[-1] - t) / 2.0)
        noise = dsp.stereo_noise(rng, length, -6.0, 0.6)
        noise = dsp.lowpass(noise, 220 / distance, 3)
        noise = dsp.highpass(noise, 28, 2)
        out[start:start + length] += noise * env[:, None] * rng.uniform(0.6, 1.0)
    return out


def waves(rng, n, period=10.0, brightness=2200.0, foam=0.5, floor=0.15, swing=0.45):
    """Surf: each wave rises, breaks (brighter) and drains away; waves are
    placed left or right a little so the shore feels wide. floor is the
    level between waves, swing how much one wave's size differs from the
    next: together they keep an even shore even."""
    hop = 1024
    frames = n // hop + 3
    ft = np.arange(frames) * hop / dsp.RATE
    env = np.zeros((2, frames))
    t = rng.uniform(-period, 0)
    while t < ft[-1]:
        p = period * rng.uniform(0.8, 1.25)
        rise = p * rng.uniform(0.3, 0.45)
        x = ft - t
        shape = np.where(x < rise, (1 - np.cos(np.pi * np.clip(x / rise, 0, 1))) / 2,
                         np.exp(-np.maximum(x - rise, 0) / (p * 0.35)))
        shape[x < 0] = 0
        amp = rng.uniform(1.0 - swing, 1.0)
        side = rng.uniform(-0.6, 0.6)
        env[0] += shape * amp * np.sqrt((1 - side) / 2) * 1.41
        env[1] += shape * amp * np.sqrt((1 + side) / 2) * 1.41
        t += p
    env = np.minimum(env, 1.6)
    out = np.zeros((n, 2))
    for c in range(2):
        a = np.interp(np.arange(frames) * hop / dsp.RATE, ft, env[c])

        def gain(tt, f, a=a):
            level = np.interp(tt, ft, a)
            top = 250 + brightness * level ** 1.5
            body = dsp.band_gain(f, 45, top, 2) * (np.maximum(f, 40) / 300.0) ** -0.4
            spray = foam * level ** 3 * dsp.band_gain(f, 1200, brightness * 1.6, 2)
            return (floor + level) * body + spray * 0.3
        out[:, c] = dsp.shaped_noise(rng, n, gain, nperseg=2048)
    return _top(dsp.narrow(out, CORRELATION))


def wind(rng, n, low=250.0, high=900.0, gustiness=0.6, rate=0.08, air=0.3):
    """Wind: a soft resonance that drifts in pitch, gusting in strength, over
    a broad airy floor."""
    hop = 1024
    frames = n // hop + 3
    centre = dsp.smooth_random(rng, frames * hop, rate, np.log(low), np.log(high))[::hop]
    gust = dsp.smooth_random(rng, frames * hop, rate * 1.3, 1 - gustiness, 1.0)[::hop]
    ft = np.arange(len(centre)) * hop / dsp.RATE
    out = np.zeros((n, 2))
    for c in range(2):
        shift = 0.1 * (1 if c else -1)

        def gain(tt, f):
            cen = np.exp(np.interp(tt, ft, centre) + shift)
            g = np.interp(tt, ft, gust)
            octs = np.log2(np.maximum(f, 20) / cen)
            res = np.exp(-0.5 * (octs / 0.75) ** 2)
            floor = air * dsp.band_gain(f, 120, 3500, 2)
            return g * (res + floor) * g
        out[:, c] = dsp.shaped_noise(rng, n, gain)
    return _top(dsp.shelf(dsp.narrow(out, CORRELATION), SHELF_HZ, SHELF_DB))


def noise_bed(rng, n, slope=-6.0, low=35.0, high=2500.0, breathing=0.12):
    """Warm steady noise (brown at slope -6, pink at -3) that breathes very
    slightly so it never feels frozen."""
    x = dsp.stereo_noise(rng, n, slope, 0.55)
    x = _top(dsp.lowpass(dsp.highpass(x, low, 2), high, 2))
    swell = 1 + breathing * dsp.smooth_random(rng, n, 0.05, -1, 1)
    return x * swell[:, None]


def insects(rng, n, count=3, pitch=4300.0):
    """Far-off crickets: pulsed high tones in phrases, rolled off and quiet."""
    t = dsp.time_axis(n)
    out = np.zeros((n, 2))
    for _ in range(count):
        f = pitch * rng.uniform(0.9, 1.1)
        pulse = (0.5 + 0.5 * np.sin(2 * np.pi * rng.uniform(25, 40) * t)) ** 6
        rate = rng.uniform(1.2, 2.2)
        phase = (t * rate + rng.uniform(0, 1)) % 1.0
        chirp = np.clip(1 - np.abs(phase - 0.12) / 0.12, 0, 1)
        phrase = np.clip(dsp.smooth_random(rng, n, 0.12, -0.6, 1.4), 0, 1)
        tone = np.sin(2 * np.pi * f * t + rng.uniform(0, 6))
        out += dsp.pan(tone * pulse * chirp * phrase * rng.uniform(0.3, 1.0),
                       rng.uniform(-0.8, 0.8))
    return dsp.lowpass(out, 5500, 2)

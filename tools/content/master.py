"""Final stage for every track: tone safety filters, a mono low end, a slow
leveller, loudness to the shared target, a transparent true-peak limiter,
AAC encoding with tags, and a measurement of the encoded file so a track
that drifted is corrected."""

import os
import re
import subprocess

import numpy as np
from scipy import ndimage, signal
from scipy.io import wavfile

from . import dsp

TARGET_LUFS = -18.0
LIMIT_DBTP = -2.0  # leaves room for the AAC encoder's overshoot
MONO_BELOW_HZ = 150.0
# Folded to mono a track may lose at most this much (the checker allows 2 LU).
MAX_MONO_LOSS_LU = 1.5
# The leveller halves slow swings of short-term loudness around the track's
# own level, at most LEVELLER_DB either way, so layers entering and leaving
# change the texture more than the level.
LEVELLER_DB = 4.0


def encoders(kbps):
    """Encoder settings tried in turn. The default coder now and then turns a
    transient into a spike well above the input (it goes with temporal noise
    shaping); the later variants avoid it."""
    rate = ["-b:a", f"{kbps}k"]
    return [rate, rate + ["-aac_tns", "0"], rate + ["-aac_coder", "fast"]]


def _biquad_shelf(rate):
    a = 10 ** (4.0 / 40)
    w0 = 2 * np.pi * 1500.0 / rate
    alpha = np.sin(w0) / (2 * (1 / np.sqrt(2)))
    c = np.cos(w0)
    sa = 2 * np.sqrt(a) * alpha
    b = [a * ((a + 1) + (a - 1) * c + sa), -2 * a * ((a - 1) + (a + 1) * c),
         a * ((a + 1) + (a - 1) * c - sa)]
    den = [(a + 1) - (a - 1) * c + sa, 2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - sa]
    return np.array(b) / den[0], np.array(den) / den[0]


def _biquad_highpass(rate):
    w0 = 2 * np.pi * 38.0 / rate
    alpha = np.sin(w0) / (2 * 0.5)
    c = np.cos(w0)
    b = [(1 + c) / 2, -(1 + c), (1 + c) / 2]
    den = [1 + alpha, -2 * c, 1 - alpha]
    return np.array(b) / den[0], np.array(den) / den[0]


def loudness(x):
    """Integrated loudness (BS.1770 K-weighting, 400 ms blocks, absolute and
    relative gates) of a stereo array, in LUFS."""
    b1, a1 = _biquad_shelf(dsp.RATE)
    b2, a2 = _biquad_highpass(dsp.RATE)
    k = signal.lfilter(b2, a2, signal.lfilter(b1, a1, x, axis=0), axis=0)
    power = np.sum(k ** 2, axis=1)
    block = dsp.samples(0.4)
    hop = block // 4
    csum = np.concatenate([[0.0], np.cumsum(power)])
    starts = np.arange(0, len(power) - block, hop)
    z = (csum[starts + block] - csum[starts]) / block
    lk = -0.691 + 10 * np.log10(z + 1e-20)
    z = z[lk > -70]
    if not len(z):
        return -np.inf
    rel = -0.691 + 10 * np.log10(np.mean(z)) - 10
    z = z[-0.691 + 10 * np.log10(z + 1e-20) > rel]
    return -0.691 + 10 * np.log10(np.mean(z))


def loudness_ungated(x):
    """Loudness of a short stretch (momentary or short-term): K-weighted
    mean power without gating, in LUFS."""
    b1, a1 = _biquad_shelf(dsp.RATE)
    b2, a2 = _biquad_highpass(dsp.RATE)
    k = signal.lfilter(b2, a2, signal.lfilter(b1, a1, x, axis=0), axis=0)
    return -0.691 + 10 * np.log10(np.mean(np.sum(k ** 2, axis=1)) + 1e-20)


def true_peak_envelope(x):
    up = signal.resample_poly(x, 4, 1, axis=0)
    peak = np.max(np.abs(up), axis=1)
    n = len(x)
    return np.max(peak[: n * 4].reshape(n, 4), axis=1)


def limit(x, ceiling_db):
    """Look-ahead limiter without a sample loop: the gain curve is the
    needed reduction, spread by a minimum filter and then smoothed so it is
    always at or below what each peak needs."""
    ceiling = dsp.db(ceiling_db)
    peak = true_peak_envelope(x)
    need = np.minimum(1.0, ceiling / np.maximum(peak, 1e-9))
    if need.min() >= 1.0:
        return x, 0.0
    width = dsp.samples(0.012)
    g = ndimage.minimum_filter1d(need, 2 * width + 1)
    g = ndimage.uniform_filter1d(g, width)
    release = ndimage.minimum_filter1d(g, dsp.samples(0.08))
    g = np.minimum(g, ndimage.uniform_filter1d(release, dsp.samples(0.08)))
    return x * g[:, None], float(-20 * np.log10(g.min()))


def safety_tone(x, low_cut=30.0, high_cut=14000.0):
    """Every track loses rumble under low_cut and fizz above high_cut."""
    x = dsp.highpass(x, low_cut, 2)
    return dsp.lowpass(x, high_cut, 2)


def mono_bass(x, below=MONO_BELOW_HZ):
    """Left and right identical below `below` Hz: the side signal loses its
    low band (zero-phase, so nothing above it moves)."""
    mid = (x[:, 0] + x[:, 1]) / 2
    side = (x[:, 0] - x[:, 1]) / 2
    sos = signal.butter(2, below, btype="lowpass", fs=dsp.RATE, output="sos")
    side = side - signal.sosfiltfilt(sos, side)
    return np.stack([mid + side, mid - side], axis=1)


def mono_loss(x):
    """How much quieter (LU) the track is when left and right are summed."""
    mono = (x[:, 0] + x[:, 1]) / 2
    return loudness(x) - loudness(np.stack([mono, mono], axis=1))


def limit_width(x, max_loss=MAX_MONO_LOSS_LU):
    """Narrow the side signal just enough that the mono fold loses at most
    max_loss; a guard behind recipes that already keep their layers
    correlated."""
    for _ in range(4):
        loss = mono_loss(x)
        if loss <= max_loss:
            break
        mid = (x[:, 0] + x[:, 1]) / 2
        side = (x[:, 0] - x[:, 1]) / 2
        # loss = 10 log10(1 + S/M) in power: solve for the side gain
        ratio = 10 ** (loss / 10) - 1
        want = 10 ** ((max_loss - 0.1) / 10) - 1
        side = side * np.sqrt(want / ratio)
        x = np.stack([mid + side, mid - side], axis=1)
    return x


def short_term(x, window=3.0, hop=0.5):
    """Short-term loudness (K-weighted, window seconds) every hop seconds."""
    b1, a1 = _biquad_shelf(dsp.RATE)
    b2, a2 = _biquad_highpass(dsp.RATE)
    k = signal.lfilter(b2, a2, signal.lfilter(b1, a1, x, axis=0), axis=0)
    power = np.sum(k ** 2, axis=1)
    csum = np.concatenate([[0.0], np.cumsum(power)])
    w, h = dsp.samples(window), dsp.samples(hop)
    starts = np.arange(0, max(1, len(power) - w), h)
    z = (csum[np.minimum(starts + w, len(power))] - csum[starts]) / w
    return starts + w // 2, -0.691 + 10 * np.log10(z + 1e-20)


def level(x, amount=0.5, limit_db=LEVELLER_DB, smooth=8.0):
    """Slow leveller: gain that follows the short-term loudness' deviation
    from the integrated level, scaled by -amount and smoothed over `smooth`
    seconds, so sections differ in texture more than in level."""
    centres, st = short_term(x)
    target = loudness(x)
    dev = np.clip(st - target, -12, 12)
    gain = np.clip(-amount * dev, -limit_db, limit_db)
    gain = ndimage.uniform_filter1d(gain, max(1, int(smooth / 0.5)), mode="nearest")
    curve = np.interp(np.arange(len(x)), centres, gain)
    return x * dsp.db(curve)[:, None]


def prepare(x):
    """Loudness and peak handling; returns the mastered array and notes."""
    x = safety_tone(x)
    x = mono_bass(x)
    x = limit_width(x)
    x = level(x)
    gain = TARGET_LUFS - loudness(x)
    x = x * dsp.db(gain)
    x, reduction = limit(x, LIMIT_DBTP)
    x = x * dsp.db(TARGET_LUFS - loudness(x))
    x, more = limit(x, LIMIT_DBTP)
    return x, max(reduction, more)


def encode(x, wav_path, out_path, tags, settings):
    wavfile.write(wav_path, dsp.RATE, x.astype(np.float32))
    cmd = ["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav_path, "-c:a", "aac",
           *settings, "-ar", str(dsp.RATE), "-ac", "2", "-movflags", "+faststart",
           "-map_metadata", "-1"]
    for key, value in tags.items():
        cmd += ["-metadata", f"{key}={value}"]
    subprocess.run(cmd + [out_path], check=True)


def measure(path):
    """Integrated loudness and true peak of a file, as ffmpeg reports them."""
    out = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-i", path, "-af",
                          "ebur128=peak=true", "-f", "null", "-"],
                         capture_output=True, text=True).stderr
    summary = out[out.rfind("Summary:"):]
    lufs = float(re.search(r"I:\s+(-?[\d.]+) LUFS", summary).group(1))
    peak = float(re.search(r"Peak:\s+(-?[\d.inf]+) dBFS", summary).group(1))
    return lufs, peak


def master(x, out_path, tags, workdir, kbps=96):
    """Encode, measure, and correct gain and limiter ceiling until the file
    itself meets the loudness and true-peak targets. Now and then the AAC
    encoder adds a spike no limiter setting removes; then another
    encoder setting is tried."""
    before = dsp.rms(x)
    x, reduction = prepare(x)
    settings = encoders(kbps)
    wav_path = os.path.join(workdir, os.path.basename(out_path) + ".wav")
    gain, ceiling, rate = 0.0, LIMIT_DBTP, 0
    y = x
    for _ in range(8):
        encode(y, wav_path, out_path, tags, settings[rate])
        lufs, peak = measure(out_path)
        if peak <= -1.3 and abs(lufs - TARGET_LUFS) <= 0.25:
            break
        if peak > -1.3:
            if LIMIT_DBTP - ceiling < 1.0:
                ceiling -= min(1.0, peak + 1.3 + 0.2)
            elif rate + 1 < len(settings):
                rate += 1
                ceiling = LIMIT_DBTP
        gain += TARGET_LUFS - lufs
        y, more = limit(x * dsp.db(gain), ceiling)
        reduction = max(reduction, more)
    os.remove(wav_path)
    return {"lufs": lufs, "peak": peak, "limited_db": reduction,
            "encoder": " ".join(settings[rate][1:]),
            "gain_db": 20 * np.log10(dsp.rms(y) / (before + 1e-20))}

"""Signal helpers shared by every recipe: noise colours, filters, envelopes,
reverb, tape colouring. Everything works on float64 numpy arrays at RATE;
stereo signals have shape (n, 2). Randomness always comes from the caller's
numpy Generator so a track's seed fixes its audio."""

import numpy as np
from scipy import signal

RATE = 44100


def seconds(n):
    return n / RATE


def samples(sec):
    return int(round(sec * RATE))


def time_axis(n):
    return np.arange(n) / RATE


# ---- noise ---------------------------------------------------------------

def coloured_noise(rng, n, slope_db_per_oct):
    """Gaussian noise whose spectrum falls by slope dB per octave (0 white,
    -3 pink, -6 brown). Made in the frequency domain so it is exact and fast."""
    spectrum = rng.standard_normal(n // 2 + 1) + 1j * rng.standard_normal(n // 2 + 1)
    f = np.fft.rfftfreq(n, 1.0 / RATE)
    f[0] = f[1]
    spectrum *= (f / 1000.0) ** (slope_db_per_oct / 20.0 / np.log10(2.0))
    spectrum[0] = 0.0
    x = np.fft.irfft(spectrum, n)
    return x / (np.std(x) + 1e-12)


def stereo_noise(rng, n, slope, width=1.0):
    """Two noise channels; width 0 is mono, 1 fully decorrelated."""
    a = coloured_noise(rng, n, slope)
    b = coloured_noise(rng, n, slope)
    mid = a
    side = b * width
    left = (mid + side) / np.sqrt(1 + width * width)
    right = (mid - side) / np.sqrt(1 + width * width)
    return np.stack([left, right], axis=1)


def narrow(x, correlation=0.5):
    """Bring two independent channels to the given correlation (the side
    signal is scaled down), so a layer keeps its level when the track is
    heard in mono."""
    mid = (x[:, 0] + x[:, 1]) / 2
    side = (x[:, 0] - x[:, 1]) / 2
    ratio = np.sum(side ** 2) / (np.sum(mid ** 2) + 1e-20)
    want = (1 - correlation) / (1 + correlation)
    if ratio > want:
        side = side * np.sqrt(want / ratio)
    return np.stack([mid + side, mid - side], axis=1)


def shaped_noise(rng, n, gain_fn, nperseg=2048):
    """Noise with a time-varying spectrum: gain_fn(times, freqs) gives the
    amplitude for each frame (rows) and bin (columns); a gain that does not
    depend on time is spread over every frame.

    Frames of independent noise are overlap-added with a square-root Hann
    window at half overlap, whose squares sum to one at every sample, so the
    noise power is the same at every sample and there is no level ripple at
    the frame rate (dividing by the window sum, as an inverse STFT does,
    leaves one)."""
    hop = nperseg // 2
    frames = n // hop + 2
    freqs = np.fft.rfftfreq(nperseg, 1.0 / RATE)
    times = np.arange(frames) * hop / RATE  # frame k is centred on sample k * hop
    g = np.broadcast_to(gain_fn(times[:, None], freqs[None, :]), (frames, len(freqs)))
    spectrum = (rng.standard_normal(g.shape) + 1j * rng.standard_normal(g.shape)) * g
    window = np.sqrt(np.hanning(nperseg + 1)[:nperseg])
    blocks = np.fft.irfft(spectrum, nperseg, axis=1) * window * np.sqrt(nperseg)
    out = np.zeros((frames + 1) * hop)
    out[: frames * hop] += blocks[:, :hop].reshape(-1)
    out[hop: (frames + 1) * hop] += blocks[:, hop:].reshape(-1)
    return out[hop: hop + n]


def band_gain(freqs, low, high, order=2):
    """Smooth band-pass magnitude usable inside shaped_noise gain functions."""
    f = np.maximum(freqs, 1.0)
    hp = 1.0 / np.sqrt(1.0 + (low / f) ** (2 * order))
    lp = 1.0 / np.sqrt(1.0 + (f / high) ** (2 * order))
    return hp * lp


# ---- filters -------------------------------------------------------------

def _sos(kind, freq, order):
    return signal.butter(order, freq, btype=kind, fs=RATE, output="sos")


def lowpass(x, freq, order=2):
    return signal.sosfilt(_sos("lowpass", freq, order), x, axis=0)


def highpass(x, freq, order=2):
    return signal.sosfilt(_sos("highpass", freq, order), x, axis=0)


def bandpass(x, low, high, order=2):
    return signal.sosfilt(_sos("bandpass", [low, high], order), x, axis=0)


def shelf(x, freq, gain_db, high=True):
    """RBJ shelving biquad, used to tame or lift a whole region gently."""
    a = 10 ** (gain_db / 40.0)
    w0 = 2 * np.pi * freq / RATE
    alpha = np.sin(w0) / 2 * np.sqrt(2)
    c = np.cos(w0)
    sa = 2 * np.sqrt(a) * alpha
    if high:
        b = [a * ((a + 1) + (a - 1) * c + sa), -2 * a * ((a - 1) + (a + 1) * c),
             a * ((a + 1) + (a - 1) * c - sa)]
        den = [(a + 1) - (a - 1) * c + sa, 2 * ((a - 1) - (a + 1) * c),
               (a + 1) - (a - 1) * c - sa]
    else:
        b = [a * ((a + 1) - (a - 1) * c + sa), 2 * a * ((a - 1) - (a + 1) * c),
             a * ((a + 1) - (a - 1) * c - sa)]
        den = [(a + 1) + (a - 1) * c + sa, -2 * ((a - 1) + (a + 1) * c),
               (a + 1) + (a - 1) * c - sa]
    return signal.lfilter(np.array(b) / den[0], np.array(den) / den[0], x, axis=0)


# ---- envelopes and modulation -------------------------------------------

def smooth_random(rng, n, rate_hz, lo=0.0, hi=1.0):
    """Slowly wandering control curve between lo and hi (cosine-interpolated
    random points, rate_hz of them per second)."""
    points = max(4, int(seconds(n) * rate_hz) + 3)
    values = rng.uniform(lo, hi, points)
    pos = np.arange(n) / RATE * rate_hz
    i = np.floor(pos).astype(int)
    frac = pos - i
    w = (1 - np.cos(np.pi * frac)) / 2
    return values[i] * (1 - w) + values[np.minimum(i + 1, points - 1)] * w


def fade(x, fade_in, fade_out):
    """Equal-power fade in and out (seconds)."""
    n = len(x)
    env = np.ones(n)
    a = samples(fade_in)
    b = samples(fade_out)
    if a:
        env[:a] = np.sin(np.linspace(0, np.pi / 2, a)) ** 2
    if b:
        env[n - b:] = np.cos(np.linspace(0, np.pi / 2, b)) ** 2
    return x * (env[:, None] if x.ndim == 2 else env)


def pan(mono, position):
    """Constant-power pan; position -1 left .. 1 right (scalar or array)."""
    theta = (np.asarray(position) + 1) * np.pi / 4
    return np.stack([mono * np.cos(theta), mono * np.sin(theta)], axis=1) * np.sqrt(2)


def to_stereo(x):
    return x if x.ndim == 2 else np.stack([x, x], axis=1)


def fit(x, n):
    """Pad with silence or cut so the signal has exactly n samples."""
    if len(x) >= n:
        return x[:n]
    pad = [(0, n - len(x))] + [(0, 0)] * (x.ndim - 1)
    return np.pad(x, pad)


def rms(x):
    return float(np.sqrt(np.mean(np.square(x)) + 1e-20))


def normalise_rms(x, target_db):
    return x * (10 ** (target_db / 20.0) / rms(x))


# ---- space ---------------------------------------------------------------

def reverb(rng, x, seconds_rt60, wet, predelay=0.02, damp=5000.0, width=1.0):
    """Convolution with a decaying stereo noise tail: a soft, plate-like room
    whose highs die faster than its lows."""
    x = to_stereo(x)
    length = samples(min(seconds_rt60 * 1.2, 8.0))
    t = time_axis(length)
    decay = np.exp(-6.91 * t / seconds_rt60)
    tails = []
    for _ in range(2):
        noise = rng.standard_normal(length)
        bright = lowpass(noise, damp, 1) * decay
        dark = lowpass(noise, damp / 4, 1) * np.exp(-6.91 * t / (seconds_rt60 * 1.3))
        tails.append(0.5 * bright + 0.5 * dark)
    ir = np.stack(tails, axis=1)
    ir[:, 1] = width * ir[:, 1] + (1 - width) * ir[:, 0]
    ir[: samples(0.003)] *= np.linspace(0, 1, samples(0.003))[:, None]
    ir = np.pad(ir, ((samples(predelay), 0), (0, 0)))
    ir /= np.sqrt(np.sum(ir ** 2, axis=0, keepdims=True))
    out = np.stack([signal.fftconvolve(x[:, c], ir[:, c])[: len(x)] for c in range(2)], axis=1)
    return (1 - wet) * x + wet * out


def echo(x, delay_sec, feedback, wet, damp=3000.0):
    """Ping-pong style echo made with a few explicit taps (no feedback loop
    needed at these levels)."""
    x = to_stereo(x)
    out = x.copy()
    d = samples(delay_sec)
    tap = x
    for k in range(1, 7):
        tap = lowpass(tap, damp, 1) * feedback
        shifted = np.zeros_like(x)
        shifted[d * k:] = tap[: len(x) - d * k]
        if k % 2:
            shifted = shifted[:, ::-1]
        out += wet * shifted
    return out


def tape(rng, x, wow_ms=0.6, flutter_ms=0.05, hiss_db=-38.0, drive=1.2):
    """Tape haze: slow pitch wobble, a little flutter, soft saturation and a
    quiet, dark hiss. hiss_db is relative to the input's RMS."""
    x = to_stereo(x)
    n = len(x)
    t = time_axis(n)
    wobble = (wow_ms / 1000.0) * (0.6 * np.sin(2 * np.pi * 0.45 * t + rng.uniform(0, 6))
                                  + 0.4 * (smooth_random(rng, n, 0.8, -1, 1)))
    wobble += (flutter_ms / 1000.0) * np.sin(2 * np.pi * 6.3 * t)
    idx = np.arange(n) - (wobble + wow_ms / 1000.0) * RATE
    idx = np.clip(idx, 0, n - 1)
    y = np.stack([np.interp(idx, np.arange(n), x[:, c]) for c in range(2)], axis=1)
    level = rms(y) + 1e-9
    y = np.tanh(drive * y / (level * 6)) * level * 6 / drive
    hiss = stereo_noise(rng, n, -1.5, 0.9)
    hiss = lowpass(highpass(hiss, 1500, 1), 7000, 2)
    hiss = normalise_rms(hiss, 20 * np.log10(level) + hiss_db)
    return lowpass(y, 9000, 1) + hiss


# ---- synthesis -----------------------------------------------------------

def drone(rng, n, freq, partials=10, brightness=0.5, detune_cents=4.0, vibrato=0.002):
    """Additive drone: harmonics that fall off with brightness, each with its
    own slow detune so the tone breathes without moving. Both channels get
    the same partials in the same phase: detuned independently, they beat
    against each other when the track is heard in mono. Width comes from
    the reverb."""
    out = np.zeros(n)
    for k in range(1, partials + 1):
        amp = (1.0 / k) * np.exp(-(k - 1) * (1.0 - brightness))
        cents = rng.uniform(-detune_cents, detune_cents)
        drift = 1.0 + vibrato * smooth_random(rng, n, 0.1, -1, 1)
        f = freq * k * 2 ** (cents / 1200.0) * drift
        phase = 2 * np.pi * np.cumsum(f) / RATE + rng.uniform(0, 2 * np.pi)
        if np.max(f) > 8000:
            continue
        out += amp * np.sin(phase)
    out = np.stack([out, out], axis=1)
    return out / (rms(out) + 1e-12) * 0.1


def db(value):
    return 10 ** (value / 20.0)

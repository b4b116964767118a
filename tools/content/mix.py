"""A track being built: its seed, length and the stereo bus the recipe adds
layers to. Layer levels are given in LU relative to each other (gated
loudness of the layer), so a recipe's balance does not depend on how loud
FluidSynth or a noise generator happens to come out.

The bus runs from PREROLL seconds before the track's first sample to
POSTROLL seconds after its last: tracks play back to back, so each starts
already sounding (pads past their attack, reverbs filled) and is cut, not
faded, at its end. Recipe times are track times (0 is the first sample)."""

import zlib

import numpy as np

from . import dsp, instruments, master

PREROLL = 6.0
POSTROLL = 2.0
SILENT_DBFS = -60.0


class SilentLayer(RuntimeError):
    pass


class Mix:
    def __init__(self, name, duration, workdir):
        self.name = name
        self.seed = zlib.crc32(name.encode())
        self.rng = np.random.default_rng(self.seed)
        self.duration = duration
        self.pre = dsp.samples(PREROLL)
        self.n = self.pre + dsp.samples(duration) + dsp.samples(POSTROLL)
        self.workdir = workdir
        self.bus = np.zeros((self.n, 2))
        self.layers = []  # (name, level LU)
        self.rms = []     # (name, RMS dBFS on the bus)
        self.fades = (0.02, 0.25)

    def child_rng(self):
        return np.random.default_rng(self.rng.integers(1 << 62))

    def time_axis(self):
        """Track time of every bus sample (negative in the pre-roll)."""
        return (np.arange(self.n) - self.pre) / dsp.RATE

    def render(self, part, gain=0.6):
        return instruments.render(part, self.n, self.workdir, gain, preroll=PREROLL)

    def add(self, x, level, name="layer", width=1.0):
        """Add a layer at level LU (0 = reference). A layer that comes out
        silent is an error: a recipe asked for something it does not get."""
        x = dsp.fit(dsp.to_stereo(x), self.n)
        if width != 1.0:
            mid = (x[:, 0] + x[:, 1]) / 2
            side = (x[:, 0] - x[:, 1]) / 2 * width
            x = np.stack([mid + side, mid - side], axis=1)
        loud = master.loudness(x[self.pre:self.n - dsp.samples(POSTROLL)])
        if not np.isfinite(loud):
            raise SilentLayer(f"{self.name}: layer {name} is silent")
        x = x * dsp.db(level - 23.0 - loud)
        self.bus += x
        self.layers.append((name, level))
        tail = self.n - dsp.samples(POSTROLL)
        self.rms.append((name, 20 * np.log10(dsp.rms(x[self.pre:tail]) + 1e-20)))

    def add_part(self, part, level, name, reverb=None, low=None, high=None, tape=None,
                 echo=None, gain=0.6, width=1.0, lift=None):
        """Render a part and add it with its own filtering and space.
        reverb is (rt60, wet); echo is (delay, feedback, wet); lift is a
        high shelf (Hz, dB) for sample sets that come out dull."""
        x = self.render(part, gain)
        if lift:
            x = dsp.shelf(x, lift[0], lift[1])
        if low:
            x = dsp.highpass(x, low, 2)
        if high:
            x = dsp.lowpass(x, high, 2)
        if echo:
            x = dsp.echo(x, *echo)
        if tape:
            x = dsp.tape(self.child_rng(), x, **tape)
        if reverb:
            x = dsp.reverb(self.child_rng(), x, reverb[0], reverb[1])
        self.add(x, level, name, width)
        return x

    def finished(self):
        """The track: the bus cut to its length with click-safe fades of a
        few hundredths of a second (self.fades, in and out)."""
        start, end = self.pre, self.n - dsp.samples(POSTROLL)
        return dsp.fade(self.bus[start:end], *self.fades)

    def layer_levels(self, gain_db):
        """RMS in dBFS of each layer over the track once the master has
        applied gain_db; every layer must stay above SILENT_DBFS."""
        return [(name, level + gain_db) for name, level in self.rms]

"""A track being built: its seed, length and the stereo bus the recipe adds
layers to. Layer levels are given in LU relative to each other (gated
loudness of the layer), so a recipe's balance does not depend on how loud
FluidSynth or a noise generator happens to come out."""

import zlib

import numpy as np

from . import dsp, instruments, master


class Mix:
    def __init__(self, name, duration, workdir):
        self.name = name
        self.seed = zlib.crc32(name.encode())
        self.rng = np.random.default_rng(self.seed)
        self.duration = duration
        self.n = dsp.samples(duration)
        self.workdir = workdir
        self.bus = np.zeros((self.n, 2))
        self.layers = []

    def child_rng(self):
        return np.random.default_rng(self.rng.integers(1 << 62))

    def render(self, part, gain=0.6):
        return instruments.render(part, self.n, self.workdir, gain)

    def add(self, x, level, name="layer", width=1.0):
        """Add a layer at level LU (0 = reference)."""
        x = dsp.fit(dsp.to_stereo(x), self.n)
        if width != 1.0:
            mid = (x[:, 0] + x[:, 1]) / 2
            side = (x[:, 0] - x[:, 1]) / 2 * width
            x = np.stack([mid + side, mid - side], axis=1)
        loud = master.loudness(x)
        if not np.isfinite(loud):
            return
        x = x * dsp.db(level - 23.0 - loud)
        self.bus += x
        self.layers.append((name, level))

    def add_part(self, part, level, name, reverb=None, low=None, high=None, tape=None,
                 echo=None, gain=0.6, width=1.0):
        """Render a part and add it with its own filtering and space.
        reverb is (rt60, wet); echo is (delay, feedback, wet)."""
        x = self.render(part, gain)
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

    def finished(self, fade_in=1.2, fade_out=2.5):
        return dsp.fade(self.bus, fade_in, fade_out)

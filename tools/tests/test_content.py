"""Tests of the content generator on short renders: each checks one fault
the shipped music once had at its cause (see docs/music.md)."""

import os
import shutil
import sys
import tempfile
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from content import compose, dsp, harmony, instruments, master, mix, nature, recipes  # noqa: E402
from content import tempo  # noqa: E402

HAVE_SYNTH = shutil.which("fluidsynth") and os.path.exists(instruments.SOUNDFONT_SOURCE)


def sounding(part, times):
    """Pitches that sound at each time when the part's file is played the
    way FluidSynth plays it: a note-off ends every voice of its key."""
    data = part.midi_bytes(1e4)
    i, tick, on, events = 14 + 8, 0, {}, []
    while i < len(data) - 4:
        delta = 0
        while True:
            b = data[i]
            i += 1
            delta = (delta << 7) | (b & 0x7F)
            if b < 0x80:
                break
        tick += delta
        status = data[i]
        if status == 0xFF:
            i += 3 + data[i + 2]
            continue
        size = 2 if status & 0xF0 == 0xC0 else 3
        events.append((tick / instruments.TICKS_PER_SECOND, status & 0xF0, data[i + 1]))
        i += size
    out = []
    for t in times:
        on = set()
        for when, kind, key in events:
            if when > t:
                break
            if kind == 0x90:
                on.add(key)
            elif kind == 0x80:
                on.discard(key)
        out.append(on)
    return out


class HeldNotes(unittest.TestCase):
    def test_chord_tones_shared_by_consecutive_chords_keep_sounding(self):
        # I - vi - IV - ii in C: every change keeps one or two tones.
        plan = compose.Plan(60, "major", [0, 5, 3, 1], 4.0, 16.0)
        part = compose.pad(plan, instruments.WARM_PAD, overlap=2.0)
        # After each crossfade (the overlap) only the new chord is written.
        times = [s + d for s, _ in plan.slots() if 0 <= s < 16 for d in (2.2, 3.0, 3.9)]
        for t, on in zip(times, sounding(part, times)):
            written = {p % 12 for p in plan.chord_at(t)}
            self.assertEqual(written, {p % 12 for p in on}, f"at {t:.1f} s")

    def test_struck_notes_of_one_pitch_do_not_cut_each_other(self):
        for legato, expect in ((False, {60}), (True, {60})):
            part = instruments.Part(0, legato=legato)
            part.note(0.0, 3.0, 60, 80)
            part.note(1.0, 4.0, 60, 80)  # struck again while the first still sounds
            self.assertEqual(sounding(part, [4.5])[0], expect, f"legato={legato}")
            self.assertEqual(sounding(part, [5.5])[0], set())

    @unittest.skipUnless(HAVE_SYNTH, "FluidSynth and its General MIDI soundfont are needed")
    def test_a_tied_tone_holds_in_fluidsynth(self):
        # An organ has no release to hide a cut: C is in both chords.
        plan = compose.Plan(60, "major", [0, 5], 2.0, 4.0)
        part = compose.pad(plan, 19, overlap=1.0, swell=0.0)
        with tempfile.TemporaryDirectory() as work:
            x = instruments.render(part, dsp.samples(4.0), work).mean(axis=1)

        def level(a, b, hz):
            seg = x[dsp.samples(a):dsp.samples(b)]
            f = np.fft.rfftfreq(len(seg), 1 / dsp.RATE)
            spectrum = np.abs(np.fft.rfft(seg * np.hanning(len(seg))))
            return 20 * np.log10(spectrum[np.abs(f - hz) < 4].max())
        c4 = 261.63
        self.assertGreater(level(3.2, 3.9, c4), level(2.2, 2.9, c4) - 3.0)


class ShapedNoise(unittest.TestCase):
    def blocks_db(self, x, seconds=0.5):
        k = dsp.samples(seconds)
        return np.array([20 * np.log10(dsp.rms(x[i:i + k])) for i in range(0, len(x) - k + 1, k)])

    def test_a_gain_that_does_not_change_with_time_fills_the_whole_signal(self):
        x = dsp.shaped_noise(np.random.default_rng(1), dsp.samples(8.0),
                             lambda t, f: dsp.band_gain(f, 350, 5000))
        levels = self.blocks_db(x)
        self.assertLess(levels.max() - levels.min(), 1.5)

    def test_a_gain_that_changes_with_time_is_followed(self):
        x = dsp.shaped_noise(np.random.default_rng(2), dsp.samples(8.0),
                             lambda t, f: np.where(t < 4.0, 1.0, 0.1) + 0 * f)
        levels = self.blocks_db(x, 1.0)
        self.assertAlmostEqual(levels[:3].mean() - levels[-3:].mean(), 20.0, delta=1.5)

    def test_no_level_ripple_at_the_frame_rate(self):
        hop = 1024
        x = dsp.shaped_noise(np.random.default_rng(3), dsp.samples(20.0),
                             lambda t, f: dsp.band_gain(f, 200, 4000), nperseg=2 * hop)
        p = x[: len(x) // hop * hop] ** 2
        fold = p.reshape(-1, hop).mean(axis=0).reshape(16, -1).mean(axis=1)
        self.assertLess(10 * np.log10(fold.max() / fold.min()), 0.4)

    def test_rain_keeps_its_hissing_bed_without_the_patter(self):
        rain = nature.rain(np.random.default_rng(4), dsp.samples(6.0), density=0.0, drops=0.0)
        levels = self.blocks_db(rain.mean(axis=1))
        self.assertGreater(levels.min(), -20.0)
        self.assertLess(levels.max() - levels.min(), 3.0)


class MonoAndWidth(unittest.TestCase):
    def test_a_drone_is_the_same_in_both_channels(self):
        x = dsp.drone(np.random.default_rng(5), dsp.samples(4.0), 110.0)
        np.testing.assert_allclose(x[:, 0], x[:, 1])

    def test_the_master_is_mono_in_the_bass_and_keeps_its_width_above(self):
        rng = np.random.default_rng(6)
        x = np.stack([dsp.coloured_noise(rng, dsp.samples(6.0), -3) for _ in range(2)], axis=1)
        y = master.mono_bass(x)
        side, mid = (y[:, 0] - y[:, 1]) / 2, (y[:, 0] + y[:, 1]) / 2
        low = lambda s: dsp.rms(dsp.lowpass(s, 60, 4))  # noqa: E731
        high = lambda s: dsp.rms(dsp.highpass(s, 1000, 4))  # noqa: E731
        self.assertLess(20 * np.log10(low(side) / low(mid)), -25)
        self.assertGreater(20 * np.log10(high(side) / high(mid)), -1)

    def test_nature_and_the_width_guard_keep_the_mono_fold_within_limits(self):
        rng = np.random.default_rng(7)
        n = dsp.samples(6.0)
        for name, x in (("rain", nature.rain(rng, n)), ("wind", nature.wind(rng, n)),
                        ("surf", nature.waves(rng, n)), ("bed", nature.noise_bed(rng, n))):
            self.assertLess(master.mono_loss(x), 2.0, name)
        wide = np.stack([dsp.coloured_noise(rng, n, -3) for _ in range(2)], axis=1)
        self.assertGreater(master.mono_loss(wide), 2.5)
        self.assertLessEqual(master.mono_loss(master.limit_width(wide)), master.MAX_MONO_LOSS_LU)


class Joins(unittest.TestCase):
    def make(self, name, seconds):
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        return mix.Mix(name, seconds, work)

    def test_a_bed_runs_to_both_edges(self):
        m = self.make("relaxation-99", 10.0)
        m.add(nature.noise_bed(m.child_rng(), m.n), 0, "bed")
        x = m.finished()
        whole = master.loudness(x)
        edge = dsp.samples(0.4)
        self.assertGreater(master.loudness_ungated(x[:edge]) - whole, -1.5)
        self.assertGreater(master.loudness_ungated(x[-edge:]) - whole, -2.0)

    def test_a_silent_layer_is_an_error(self):
        m = self.make("focus-99", 4.0)
        with self.assertRaises(mix.SilentLayer):
            m.add(np.zeros((m.n, 2)), 0, "nothing")

    @unittest.skipUnless(HAVE_SYNTH, "FluidSynth and its General MIDI soundfont are needed")
    def test_a_pad_is_already_sounding_at_the_first_sample(self):
        m = self.make("focus-98", 8.0)
        plan = compose.Plan(57, "minor", [0, 5], 4.0, m.duration)
        m.add_part(compose.pad(plan, instruments.WARM_PAD, overlap=2.0), 0, "pad")
        x = m.finished()
        start = 20 * np.log10(dsp.rms(x[dsp.samples(0.05):dsp.samples(0.5)]))
        middle = 20 * np.log10(dsp.rms(x[dsp.samples(3.5):dsp.samples(4.5)]))
        self.assertGreater(start, middle - 4.0)


class RecordingMix(mix.Mix):
    """A mix that keeps the parts it is asked to render instead of running
    FluidSynth, for checks of what the recipes write."""

    def __init__(self, name, duration):
        super().__init__(name, duration, None)
        self.written = []

    def render(self, part, gain=0.6):
        self.written.append(part)
        return 0.01 * np.random.default_rng(len(self.written)).standard_normal((self.n, 2))


class Forms(unittest.TestCase):
    def test_sections_cover_the_track_with_a_progression_each(self):
        rng = np.random.default_rng(8)
        plan = compose.Plan.sectioned(rng, 48, "dorian", 4.0, 100.0, "ABAC")
        letters = [s[0] for s in plan.sections]
        self.assertEqual(letters, list("ABAC"))
        self.assertLess(plan.sections[0][1], -plan.slot)
        self.assertGreater(plan.sections[-1][2], 100.0)
        cycles = {}
        for start, degree in plan.slots():
            if 0 <= start < 100:
                cycles.setdefault(plan.section_at(start), []).append(degree)
        self.assertNotEqual(cycles["A"][:4], cycles["B"][:4])
        self.assertNotEqual(cycles["B"][:4], cycles["C"][:4])
        # A mode with two stored progressions still gives four different cycles.
        four = harmony.progressions_for(rng, "mixolydian", 4)
        self.assertEqual(len({tuple(c) for c in four}), 4)

    def test_tempo_tracks_open_with_kick_and_bass_and_end_on_a_bar(self):
        specs = tempo.TRACKS_SPEC.values()
        self.assertEqual(len({s[0] for s in specs}), 16, "tempi repeat")
        self.assertEqual(len({s[1] for s in specs}), 16, "kits repeat")
        self.assertEqual(len({s[3] for s in specs}), 16, "forms repeat")
        for number in (1, 6, 15):
            name = f"tempo-{number}"
            bar = tempo.bar_seconds(number)
            duration = recipes.duration_for(name)
            self.assertAlmostEqual(duration / bar, round(duration / bar), places=6)
            m = RecordingMix(name, 8 * bar)
            tempo.TRACKS[number - 1](m)
            kicks = [n[0] for p in m.written if p.drums for n in p.notes
                     if n[2] == instruments.KICK]
            self.assertEqual(min(kicks), 0.0, name)
            self.assertTrue(all(n[0] < 8 * bar for n in m.written[0].notes if n[0] < 8 * bar))
            bass = next(p for p in m.written if p.program in (33, 35, 38, 39))
            self.assertLess(min(n[0] for n in bass.notes), bar, name)


if __name__ == "__main__":
    unittest.main()

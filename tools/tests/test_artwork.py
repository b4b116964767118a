"""Tests of the cover generator: the motif must survive the 64 px of a
media widget and gradients must not band."""

import os
import sys
import unittest

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from content import artwork  # noqa: E402


def luminance(im):
    return np.asarray(im.convert("L"), dtype=float)


class Covers(unittest.TestCase):
    def test_the_motif_keeps_its_contrast_at_64_px(self):
        for mood, number in (("focus", 1), ("focus", 6), ("focus", 10), ("tempo", 2)):
            small = luminance(artwork.cover(mood, number).convert("RGB").resize((64, 64),
                                                                                 Image.LANCZOS))
            # The brightest few percent are the motif (rings and dot, bars).
            contrast = np.percentile(small, 97) - np.median(small)
            self.assertGreater(contrast, 60, f"{mood}-{number}")

    def test_gradients_do_not_band(self):
        # A band edge is a change of colour between two long flat runs; a
        # dithered gradient changes in short noisy runs instead.
        for mood, number in (("creative", 1), ("creative", 4), ("creative", 9)):
            rgb = np.asarray(artwork.cover(mood, number).convert("RGB")).astype(int)
            steps = 0
            for row in range(40, artwork.SIZE, 48):
                line = rgb[row]
                edges = np.flatnonzero(np.any(line[1:] != line[:-1], axis=1))
                runs = np.diff(np.concatenate([[-1], edges, [artwork.SIZE - 1]]))
                steps += int(np.sum((runs[:-1] >= 12) & (runs[1:] >= 12)))
            self.assertLess(steps, 8, f"{mood}-{number}")


if __name__ == "__main__":
    unittest.main()

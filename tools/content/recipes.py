"""Dispatch from a catalogue entry to its mode's recipe, and the length of
every track (92 to 97 s, fixed per name)."""

import zlib

from . import create, focus, relax, tempo

MODULES = {"relaxation": relax, "focus": focus, "creative": create, "tempo": tempo}


def duration_for(name):
    return 92.0 + (zlib.crc32(("length:" + name).encode()) % 500) / 100.0


def build(m, mood, number):
    MODULES[mood].TRACKS[number - 1](m)

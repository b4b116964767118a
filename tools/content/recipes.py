"""Dispatch from a catalogue entry to its mode's recipe, the length of every
track (fixed per name, in its mode's range) and each mode's AAC bitrate."""

import zlib

from . import create, focus, relax, tempo

MODULES = {"relaxation": relax, "focus": focus, "creative": create, "tempo": tempo}

# Seconds, per mode. Lengths sit at the short end of what a mode wants so the
# shipped folder stays small; Tempo lengths are rounded to whole bars.
LENGTHS = {"relaxation": (180, 200), "focus": (180, 200), "creative": (120, 136),
           "tempo": (120, 136)}
# kb/s, per mode: broadband noise needs the most, slow drones and pads the least.
BITRATES = {"relaxation": 78, "focus": 70, "creative": 74, "tempo": 72}


def duration_for(name):
    mood = name.rsplit("-", 1)[0]
    low, high = LENGTHS[mood]
    seconds = low + (zlib.crc32(("length:" + name).encode()) % ((high - low) * 100)) / 100.0
    if mood == "tempo":
        bar = tempo.bar_seconds(int(name.rsplit("-", 1)[1]))
        seconds = round(seconds / bar) * bar
    return seconds


def bitrate_for(name):
    return BITRATES[name.rsplit("-", 1)[0]]


def build(m, mood, number):
    MODULES[mood].TRACKS[number - 1](m)

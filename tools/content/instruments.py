"""Sampled instruments: notes become a small Standard MIDI File which
FluidSynth renders dry (no built-in reverb or chorus) with Debian's General
MIDI soundfont. Each part is rendered on its own so the recipes can filter,
pan and place it in space separately."""

import os
import shutil
import struct
import subprocess
import tempfile
import warnings

import numpy as np
from scipy.io import wavfile

from . import dsp

SOUNDFONT_SOURCE = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
SOUNDFONT = SOUNDFONT_SOURCE
TICKS_PER_SECOND = 960  # 480 ticks per beat at a fixed 120 BPM file tempo

# General MIDI program numbers used by the recipes.
PIANO, BRIGHT_PIANO, RHODES, CELESTA, VIBES, MARIMBA = 0, 1, 4, 8, 11, 12
HARP, STRINGS, SLOW_STRINGS, SYNTH_STRINGS, CHOIR = 46, 48, 49, 50, 52
CELLO, FINGER_BASS, FRETLESS, SYNTH_BASS1, SYNTH_BASS2 = 42, 33, 35, 38, 39
WARM_PAD, POLYSYNTH, SPACE_VOICE, BOWED_GLASS, HALO, SWEEP = 89, 90, 91, 92, 94, 95
ATMOSPHERE, KALIMBA, NYLON = 99, 108, 24

# Drum kits (program numbers on the percussion channel) and GM drum keys.
KIT_STANDARD, KIT_ROOM, KIT_ELECTRONIC, KIT_808, KIT_JAZZ, KIT_BRUSH = 0, 8, 24, 25, 32, 40
KICK, RIM, SNARE, CLAP, HAT, PEDAL_HAT, OPEN_HAT = 36, 37, 38, 39, 42, 44, 46
RIDE, TAMBOURINE, SHAKER, CABASA, MARACAS, CLAVES, LOW_TOM, MID_TOM = 51, 54, 82, 69, 70, 75, 45, 47


def stage_soundfont(scratch):
    """Use a copy of the soundfont in the scratch folder (made once)."""
    global SOUNDFONT
    copy = os.path.join(scratch, "FluidR3_GM.sf2")
    if not os.path.exists(copy) or os.path.getsize(copy) != os.path.getsize(SOUNDFONT_SOURCE):
        tmp = copy + ".%d" % os.getpid()
        shutil.copyfile(SOUNDFONT_SOURCE, tmp)
        os.replace(tmp, copy)
    SOUNDFONT = copy


class Part:
    """One rendered part: a program on one channel with its notes and
    controller curves. Times are seconds from the track's start; a part may
    begin before zero (the pre-roll), so a held sound is already there at
    the first sample.

    Notes of one pitch never overlap in the written file: FluidSynth ends
    every voice of a key at that key's first note-off, so a shared chord
    tone struck again under a still-held one would be cut short. In a legato
    part (pads, strings) the held note is extended instead; otherwise the
    earlier note ends where the new one is struck."""

    def __init__(self, program, drums=False, volume=100, legato=False):
        self.program = program
        self.drums = drums
        self.legato = legato
        self.notes = []   # [start, end, pitch, velocity]
        self.events = []  # (time, order, bytes) for controllers
        self.channel = 9 if drums else 0
        self.windows = None
        self.cc(-1e9, 7, volume)
        self.cc(-1e9, 11, 127)

    def note(self, start, length, pitch, velocity):
        if self.windows is not None and not any(a <= start < b for a, b in self.windows):
            return
        pitch = int(min(127, max(0, pitch)))
        velocity = int(min(127, max(1, velocity)))
        self.notes.append([start, start + length, pitch, velocity])

    def cc(self, time, number, value):
        value = int(min(127, max(0, value)))
        self.events.append((time, 0, bytes([0xB0 | self.channel, number, value])))

    def pedal(self, time, down):
        self.cc(time, 64, 127 if down else 0)

    def expression_curve(self, times, values):
        """Sample a curve (0..1) into CC11 steps every 0.1 s; the first value
        holds from the start of the render."""
        self.cc(-1e9, 11, 127 * values[0])
        grid = np.arange(times[0], times[-1], 0.1)
        for t, v in zip(grid, np.interp(grid, times, values)):
            self.cc(float(t), 11, 127 * v)

    def resolved_notes(self):
        """The notes as written to the file: per pitch, sorted and without
        overlaps (see the class comment)."""
        out = []
        by_pitch = {}
        for n in sorted(self.notes, key=lambda n: (n[2], n[0])):
            by_pitch.setdefault(n[2], []).append(list(n))
        for notes in by_pitch.values():
            current = notes[0]
            for n in notes[1:]:
                if n[0] < current[1]:
                    if self.legato:
                        current[1] = max(current[1], n[1])
                        current[3] = max(current[3], n[3])
                        continue
                    current[1] = n[0]
                if current[1] > current[0]:
                    out.append(current)
                current = n
            if current[1] > current[0]:
                out.append(current)
        return sorted(out)

    def midi_bytes(self, end_time, shift=0.0):
        """The part as a Standard MIDI File; shift moves every event later
        (the pre-roll) and end_time is the end of the render in file time."""
        ch = self.channel
        events = [(0.0, -1, bytes([0xC0 | ch, self.program]))]
        events += [(max(0.0, t + shift), o, d) for t, o, d in self.events]
        for start, end, pitch, velocity in self.resolved_notes():
            start, end = start + shift, end + shift
            # Held notes begun before the render are clamped to its start;
            # struck ones are dropped (a bunch of them would sound at once),
            # as are notes that would start at the render's end.
            if end <= 0.0 or start >= end_time - 0.05 or (start < 0.0 and not self.legato):
                continue
            events.append((max(0.0, start), 2, bytes([0x90 | ch, pitch, velocity])))
            events.append((min(end, end_time), 1, bytes([0x80 | ch, pitch, 0])))
        events = [(min(t, end_time), o, d) for t, o, d in events]
        events = sorted(events, key=lambda e: (e[0], e[1]))
        # The closing all-sound-off matters because FluidSynth's file
        # renderer keeps going while any voice still sounds.
        events.append((end_time, 3, bytes([0xB0 | ch, 123, 0])))
        events.append((end_time, 3, bytes([0xB0 | ch, 120, 0])))
        track = bytearray(b"\x00\xFF\x51\x03\x07\xA1\x20")  # 500000 us per beat
        last = 0
        for time, _, data in events:
            tick = int(round(time * TICKS_PER_SECOND))
            track += _varlen(tick - last) + data
            last = tick
        track += b"\x00\xFF\x2F\x00"
        header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480)
        return header + b"MTrk" + struct.pack(">I", len(track)) + bytes(track)


def _varlen(value):
    assert value >= 0
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    return bytes(reversed(out))


def render(part, n, workdir, gain=0.5, preroll=0.0):
    """Render a part to a stereo float array of n samples; the first sample
    is at -preroll seconds of the part's own time."""
    end = n / dsp.RATE + 0.5
    fd, mid_path = tempfile.mkstemp(suffix=".mid", dir=workdir)
    os.close(fd)
    wav_path = mid_path[:-4] + ".wav"
    with open(mid_path, "wb") as f:
        f.write(part.midi_bytes(end, preroll))
    subprocess.run(["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", str(gain),
                    "-r", str(dsp.RATE), "-o", "audio.file.format=float",
                    "-o", "synth.polyphony=512", "-F", wav_path, SOUNDFONT, mid_path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # FluidSynth adds a LIST chunk
        _, data = wavfile.read(wav_path)
    os.remove(mid_path)
    os.remove(wav_path)
    return dsp.fit(data.astype(np.float64), n)

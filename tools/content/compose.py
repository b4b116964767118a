"""Note writers shared by the tonal recipes: held pad chords, sparse felt
piano, arpeggios, short melodic phrases and sustained strings. Each returns
an instruments.Part; the recipe decides the sound and the level."""

import numpy as np

from . import harmony
from .instruments import Part


class Plan:
    """A track's harmonic plan: key, mode and a chord (degree) per slot."""

    def __init__(self, root, mode, degrees, slot, total):
        self.root = root
        self.mode = mode
        self.degrees = degrees
        self.slot = slot
        self.total = total

    def slots(self):
        """(start, degree) for every chord slot up to the end of the track."""
        out = []
        t = 0.0
        i = 0
        while t < self.total + self.slot:
            out.append((t, self.degrees[i % len(self.degrees)]))
            t += self.slot
            i += 1
        return out

    def degree_at(self, time):
        return self.degrees[int(time // self.slot) % len(self.degrees)]

    def chord_at(self, time, seventh=False):
        return harmony.chord(self.root, self.mode, self.degree_at(time), seventh=seventh)


def pad(plan, program, centre=60, velocity=48, overlap=2.0, seventh=False, add9=False,
        swell=0.35, volume=100, bass=False, octave_double=False):
    """Held chords crossfading into each other, each breathing with a slow
    expression swell."""
    p = Part(program, volume=volume)
    prev = None
    times, values = [0.0], [1 - swell]
    for start, degree in plan.slots():
        tones = harmony.chord(plan.root, plan.mode, degree, seventh=seventh, add9=add9)
        voiced = harmony.voice(tones, centre, prev)
        prev = voiced
        for pitch in voiced:
            p.note(start, plan.slot + overlap, pitch, velocity)
            if octave_double:
                p.note(start, plan.slot + overlap, pitch + 12, velocity * 0.6)
        if bass:
            p.note(start, plan.slot + overlap, harmony.bass_note(plan.root, plan.mode, degree, -1),
                   velocity * 0.8)
        times += [start + plan.slot * 0.45, start + plan.slot]
        values += [1.0, 1 - swell]
    p.expression_curve(times, values)
    return p


def drone_notes(plan, program, pitches, velocity=50, length=None):
    """One sustained set of pitches re-struck only every long while."""
    p = Part(program)
    length = length or plan.total / 2
    t = 0.0
    while t < plan.total:
        for pitch in pitches:
            p.note(t, length + 3.0, pitch, velocity)
        t += length
    return p


def felt_piano(rng, plan, density=0.5, low=55, high=79, velocity=(26, 42), dyads=0.25,
               program=0, pause=(0.0, 0.0)):
    """Sparse piano: a note every 1/density seconds on average, drawn from
    the current chord (mostly) or scale, soft and pedalled. pause is a
    (start, end) window in which the piano rests."""
    p = Part(program)
    t = rng.uniform(0.5, 2.0)
    last = (low + high) // 2
    for start, _ in plan.slots():
        p.pedal(start + 0.02, False)
        p.pedal(start + 0.08, True)
    while t < plan.total - 3:
        if pause[0] <= t < pause[1]:
            t += 1.0
            continue
        chord = plan.chord_at(t)
        if rng.random() < 0.7:
            pool = [c + 12 * o for c in chord for o in range(-3, 4)]
        else:
            pool = [harmony.scale_pitch(plan.root, plan.mode, d) for d in range(-14, 21)]
        pool = [q for q in pool if low <= q <= high]
        weights = np.exp(-np.abs(np.array(pool) - last) / 5.0)
        pitch = int(rng.choice(pool, p=weights / weights.sum()))
        vel = rng.uniform(*velocity)
        p.note(t, rng.uniform(1.5, 4.0), pitch, vel)
        if rng.random() < dyads:
            below = [q for q in pool if pitch - 9 <= q < pitch - 2]
            if below:
                p.note(t + rng.uniform(0.0, 0.06), 3.0, int(rng.choice(below)), vel * 0.85)
        last = pitch
        t += rng.exponential(1.0 / density) * 0.7 + 0.3 / density
    return p


def arpeggio(rng, plan, beat, pattern, centre=64, velocity=(40, 55), program=0,
             span=(0.0, None), accent=1.15, pedal=True, length_beats=None):
    """Chord tones played in a repeating order on a beat grid; pattern holds
    indexes into the voiced chord (negative means rest)."""
    p = Part(program)
    end = span[1] if span[1] is not None else plan.total
    prev = None
    for start, degree in plan.slots():
        if pedal:
            p.pedal(start + 0.01, False)
            p.pedal(start + 0.05, True)
        tones = harmony.chord(plan.root, plan.mode, degree, seventh=True)
        voiced = harmony.voice(tones, centre, prev)
        prev = voiced
        steps = int(round(plan.slot / beat))
        for s in range(steps):
            t = start + s * beat
            if t < span[0] or t >= end:
                continue
            idx = pattern[s % len(pattern)]
            if idx < 0:
                continue
            pitch = voiced[idx % len(voiced)] + 12 * (idx // len(voiced))
            vel = rng.uniform(*velocity) * (accent if s % len(pattern) == 0 else 1.0)
            p.note(t + rng.normal(0, 0.006), beat * (length_beats or 1.8), pitch, vel)
    return p


def melody(rng, plan, beat, low=67, high=84, velocity=(36, 50), program=0, rest=0.45,
           span=(0.0, None), phrase_beats=8):
    """Short stepwise phrases that start and end on chord tones, with room
    between them; enough line to follow, never a lead that demands attention."""
    p = Part(program)
    end = span[1] if span[1] is not None else plan.total - 4
    t = span[0]
    degree = 7
    while t < end:
        if rng.random() < rest:
            t += beat * phrase_beats / 2
            continue
        beats_left = phrase_beats
        while beats_left > 0 and t < end:
            length = float(rng.choice([1, 1, 2, 2, 3, 4]))
            chord = plan.chord_at(t)
            step = int(rng.choice([-2, -1, -1, 1, 1, 2, 0]))
            degree += step
            pitch = harmony.scale_pitch(plan.root, plan.mode, degree)
            while pitch < low:
                degree += 7
                pitch = harmony.scale_pitch(plan.root, plan.mode, degree)
            while pitch > high:
                degree -= 7
                pitch = harmony.scale_pitch(plan.root, plan.mode, degree)
            if beats_left <= length and not any((pitch - c) % 12 == 0 for c in chord):
                pitch = min((c + 12 * o for c in chord for o in range(-2, 6)),
                            key=lambda q: abs(q - pitch))
            p.note(t, beat * length * 0.95, pitch, rng.uniform(*velocity))
            t += beat * length
            beats_left -= length
        t += beat * phrase_beats / 2
    return p


def strings(plan, program=49, centre=62, velocity=60, arc=None, bass=True, low_octave=False):
    """Sustained string chords; arc is a list of (time, level) points for the
    expression curve (a slow swell across the track)."""
    p = Part(program)
    prev = None
    for start, degree in plan.slots():
        tones = harmony.chord(plan.root, plan.mode, degree)
        voiced = harmony.voice(tones, centre, prev)
        prev = voiced
        for pitch in voiced:
            p.note(start, plan.slot + 0.4, pitch, velocity)
        if bass:
            p.note(start, plan.slot + 0.4, harmony.bass_note(plan.root, plan.mode, degree, -1),
                   velocity * 0.9)
        if low_octave:
            p.note(start, plan.slot + 0.4, harmony.bass_note(plan.root, plan.mode, degree, -2),
                   velocity * 0.7)
    if arc:
        p.expression_curve([a[0] for a in arc], [a[1] for a in arc])
    return p

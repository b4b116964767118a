"""Note writers shared by the tonal recipes: held pad chords, sparse felt
piano, arpeggios, short melodic phrases and sustained strings. Each returns
an instruments.Part; the recipe decides the sound and the level."""

import numpy as np

from . import harmony
from .instruments import Part


class Plan:
    """A track's harmonic plan: key, mode and a chord (degree) per slot.
    Either one cycle of degrees repeats through the track, or the track is
    split into sections, each with its own cycle (see sectioned). Slot -1
    sounds before the track starts, so held chords are in place at time 0."""

    def __init__(self, root, mode, degrees, slot, total):
        self.root = root
        self.mode = mode
        self.degrees = degrees
        self.slot = slot
        self.total = total
        self.sections = [("A", -1e9, 1e9)]
        count = int(np.ceil(total / slot)) + 2
        self.sequence = [degrees[i % len(degrees)] for i in range(-1, count)]

    @classmethod
    def sectioned(cls, rng, root, mode, slot, total, form):
        """form is a string of section letters ("AABA"); the track's slots
        are shared out among them in whole chord cycles where they fit, and
        each letter gets its own progression."""
        plan = cls(root, mode, [0], slot, total)
        cycles = harmony.progressions_for(rng, mode, len(set(form)))
        labels = {}
        for letter in form:
            if letter not in labels:
                labels[letter] = cycles[len(labels)]
        count = int(np.ceil(total / slot))
        lengths = _share(count, len(form), 4)
        seq, sections, t = [], [], 0
        for letter, length in zip(form, lengths):
            cycle = labels[letter]
            seq += [cycle[i % len(cycle)] for i in range(length)]
            sections.append((letter, t * slot, (t + length) * slot))
            t += length
        first = labels[form[0]]
        plan.sequence = [first[-1]] + seq + seq[-2:] + [labels[form[-1]][0]]
        plan.degrees = first
        # The first section reaches back into the pre-roll, the last past the end.
        sections[0] = (sections[0][0], -1e9, sections[0][2])
        sections[-1] = (sections[-1][0], sections[-1][1], 1e9)
        plan.sections = sections
        return plan

    def slots(self):
        """(start, degree) for every chord slot from the one before the track
        to the end of the track."""
        return [((i - 1) * self.slot, d) for i, d in enumerate(self.sequence)
                if (i - 1) * self.slot < self.total + self.slot]

    def degree_at(self, time):
        i = int(np.floor(time / self.slot)) + 1
        return self.sequence[min(max(i, 0), len(self.sequence) - 1)]

    def chord_at(self, time, seventh=False):
        return harmony.chord(self.root, self.mode, self.degree_at(time), seventh=seventh)

    def spans(self, letters):
        """Time windows of the sections whose letter is in letters."""
        return [(a, b) for letter, a, b in self.sections if letter in letters]

    def section_at(self, time):
        return next(letter for letter, a, b in self.sections if a <= time < b)


def _share(total, parts, unit):
    """Split total slots into parts, in multiples of unit where there is room."""
    if total >= parts * unit:
        units = total // unit
        base = [units // parts + (1 if i < units % parts else 0) for i in range(parts)]
        lengths = [b * unit for b in base]
        lengths[-1] += total - sum(lengths)
        return lengths
    base = [total // parts + (1 if i < total % parts else 0) for i in range(parts)]
    return [max(1, b) for b in base]


def pad(plan, program, centre=60, velocity=48, overlap=2.0, seventh=False, add9=False,
        swell=0.35, volume=100, bass=False, octave_double=False, windows=None):
    """Held chords crossfading into each other, each breathing with a slow
    expression swell."""
    p = Part(program, volume=volume, legato=True)
    p.windows = windows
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
    p = Part(program, legato=True)
    length = length or plan.total / 2
    t = 0.0
    while t < plan.total:
        for pitch in pitches:
            p.note(t, length + 3.0, pitch, velocity)
        t += length
    return p


def felt_piano(rng, plan, density=0.5, low=55, high=79, velocity=(26, 42), dyads=0.25,
               program=0, pause=(0.0, 0.0), windows=None):
    """Sparse piano: a note every 1/density seconds on average, drawn from
    the current chord (mostly) or scale, soft and pedalled. pause is a
    (start, end) window in which the piano rests."""
    p = Part(program)
    p.windows = windows
    t = rng.uniform(0.0, 1.0)
    last = (low + high) // 2
    for start, _ in plan.slots():
        p.pedal(start + 0.02, False)
        p.pedal(start + 0.08, True)
    while t < plan.total + 1:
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
             span=(0.0, None), accent=1.15, pedal=True, length_beats=None, windows=None,
             variations=None):
    """Chord tones played in a repeating order on a beat grid; pattern holds
    indexes into the voiced chord (negative means rest). variations maps a
    section letter to another pattern for that section."""
    p = Part(program)
    p.windows = windows
    end = span[1] if span[1] is not None else plan.total + 2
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
            pat = (variations or {}).get(plan.section_at(t), pattern)
            idx = pat[s % len(pat)]
            if idx < 0:
                continue
            pitch = voiced[idx % len(voiced)] + 12 * (idx // len(voiced))
            vel = rng.uniform(*velocity) * (accent if s % len(pat) == 0 else 1.0)
            p.note(t + rng.normal(0, 0.006), beat * (length_beats or 1.8), pitch, vel)
    return p


def melody(rng, plan, beat, low=67, high=84, velocity=(36, 50), program=0, rest=0.45,
           span=(0.0, None), phrase_beats=8, windows=None):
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


def strings(plan, program=49, centre=62, velocity=60, arc=None, bass=True, low_octave=False,
            windows=None):
    """Sustained string chords; arc is a list of (time, level) points for the
    expression curve (a slow swell across the track)."""
    p = Part(program, legato=True)
    p.windows = windows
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

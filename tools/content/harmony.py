"""Keys, scales, chord progressions and voice-led voicings. Chords are lists
of MIDI pitches; progressions are scale degrees (0-based) in a mode."""

MODES = {
    "major": [0, 2, 4, 5, 7, 9, 11],
    "lydian": [0, 2, 4, 6, 7, 9, 11],
    "mixolydian": [0, 2, 4, 5, 7, 9, 10],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
    "minor": [0, 2, 3, 5, 7, 8, 10],
}

# Gentle progressions: each is a cycle of scale degrees.
PROGRESSIONS = {
    "major": [[0, 4, 5, 3], [0, 5, 3, 4], [3, 0, 4, 5], [0, 3, 5, 4], [5, 3, 0, 4],
              [0, 2, 3, 4], [3, 4, 2, 5]],
    "lydian": [[0, 1, 0, 4], [0, 1, 5, 4], [0, 2, 1, 0]],
    "mixolydian": [[0, 6, 3, 0], [0, 3, 6, 3]],
    "dorian": [[0, 3, 0, 6], [0, 2, 3, 6], [0, 3, 4, 2]],
    "minor": [[0, 5, 2, 6], [0, 3, 5, 4], [0, 5, 3, 4], [5, 3, 0, 6], [0, 6, 5, 6]],
}


def scale_pitch(root, mode, degree, octave=0):
    steps = MODES[mode]
    o, d = divmod(degree, len(steps))
    return root + steps[d] + 12 * (o + octave)


def chord(root, mode, degree, size=3, seventh=False, add9=False):
    """Stacked thirds on a scale degree, as pitches above the root octave."""
    tones = [0, 2, 4] + ([6] if seventh else []) + ([8] if add9 else [])
    return [scale_pitch(root, mode, degree + t) for t in tones[: max(size, len(tones))]]


def voice(pitches, centre, previous=None, low=None, high=None):
    """Place chord tones near centre, choosing the octave of each tone to move
    as little as possible from the previous voicing (smooth voice leading)."""
    classes = sorted({p % 12 for p in pitches})
    if previous:
        anchor = sorted(previous)
    else:
        anchor = [centre + 4 * i - 4 * (len(classes) // 2) for i in range(len(classes))]
    out = []
    for target in anchor[: len(classes)]:
        best = None
        for pc in classes:
            if any(o % 12 == pc for o in out):
                continue
            cand = pc + 12 * round((target - pc) / 12)
            if best is None or abs(cand - target) < abs(best - target):
                best = cand
        if best is not None:
            out.append(best)
    for pc in classes:
        if not any(o % 12 == pc for o in out):
            out.append(pc + 12 * round((centre - pc) / 12))
    out = sorted(out)
    if low is not None:
        out = [p + 12 if p < low else p for p in out]
    if high is not None:
        out = [p - 12 if p > high else p for p in out]
    return sorted(set(out))


def bass_note(root, mode, degree, octave=-2):
    return scale_pitch(root, mode, degree, octave)


def choose_progression(rng, mode):
    options = PROGRESSIONS[mode]
    return list(options[rng.integers(len(options))])


def progressions_for(rng, mode, count):
    """count different chord cycles in a mode: the stored ones in a shuffled
    order, then rotations of them (the same chords from another start)."""
    options = [list(p) for p in PROGRESSIONS[mode]]
    order = [options[i] for i in rng.permutation(len(options))]
    out = list(order)
    shift = 1
    while len(out) < count:
        for p in order:
            rotated = p[shift:] + p[:shift]
            if rotated not in out:
                out.append(rotated)
        shift += 1
    return out[:count]

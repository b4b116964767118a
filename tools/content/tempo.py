"""Tempo recipes: a steady 108-130 BPM beat from the General MIDI kits, a
bass line locked to it and a quiet harmonic layer. Patterns are 16-step
strings per bar: 'X' accent, 'x' normal, 'o' soft, '.' ghost, '-' rest.

Every track has its own tempo, its own kit and its own form: sections of
whole chord cycles (A the main groove, B a variation with other hats, a
second bass line and a lead, C the lead over another progression, D a
thinned passage whose first half drops the kick), a fill in the last bar
of every section, and a progression per section letter. A track starts on
the downbeat with kick and bass and ends on a full bar, so tracks follow
each other at one level and the groove does not restart."""

from . import compose, dsp, harmony, instruments as ins

VELOCITY = {"X": 104, "x": 92, "o": 70, ".": 42}

# Per track (1-16): tempo, main kit, kit for hats and percussion, form.
TRACKS_SPEC = {
    1: (118, 3, 24, "ABAC"), 2: (112, 1, 1, "AABDB"), 3: (122, 5, 24, "ABCAB"),
    4: (126, 2, 2, "ACADCA"), 5: (120, 25, 25, "ABDBA"), 6: (128, 24, 24, "AABDAC"),
    7: (124, 16, 24, "ACBA"), 8: (116, 8, 8, "ABACDA"), 9: (130, 4, 0, "ABCB"),
    10: (110, 9, 9, "AABCA"), 11: (127, 10, 24, "ABADB"), 12: (125, 17, 25, "ACBDA"),
    13: (121, 6, 6, "ABBA"), 14: (108, 40, 41, "ABCDA"), 15: (114, 32, 33, "ACBCA"),
    16: (123, 11, 24, "ABDCA"),
}
# What plays in each section letter.
ARRANGEMENT = {
    "A": {"kick", "back", "hats", "bass", "chords"},
    "B": {"kick", "back", "alt", "perc", "bass2", "chords", "lead"},
    "C": {"kick", "back", "alt", "bass", "lead"},
    "D": {"kick-late", "hats", "bass-soft", "chords"},
}
FILLS = ["----------x-x.xX", "------------oxxX", "--------x---x-xx", "-----------.x.xX"]


def bpm_of(number):
    return TRACKS_SPEC[number][0]


def bar_seconds(number):
    return 240.0 / bpm_of(number)


def _number(m):
    return int(m.name.rsplit("-", 1)[1])


class Groove:
    """The track's tempo, kits, form and harmonic plan."""

    def __init__(self, m, mode, bars_per_chord=2, roots=(45, 46, 48, 50, 52, 53)):
        number = _number(m)
        self.bpm, self.kit, self.top, form = TRACKS_SPEC[number]
        m.fades = (0.005, 0.06)  # the downbeat opens the track; the last bar is whole
        self.step = 60.0 / self.bpm / 4
        self.bar = self.step * 16
        self.bars = int(round(m.duration / self.bar))
        self.fill = FILLS[number % len(FILLS)]
        root = int(m.rng.choice(roots))
        self.plan = compose.Plan.sectioned(m.rng, root, mode, self.bar * bars_per_chord,
                                           m.duration, form)

    def bar_info(self, b):
        """(section letter, arrangement, first bar of its section, last bar of it)."""
        t = b * self.bar
        letter = self.plan.section_at(t)
        _, start, end = next(s for s in self.plan.sections if s[0] == letter and s[1] <= t < s[2])
        first = max(0, int(round(start / self.bar)))
        last = min(self.bars, int(round(end / self.bar))) - 1
        return letter, ARRANGEMENT[letter], first, last


def _drums(m, g, main, alt, perc, level, swing=0.0, high=7500, back_key=ins.CLAP):
    """main: the A groove's keys and steps (kick and backbeat in the main kit,
    the rest in the top kit); alt replaces the hats in B and C sections; perc
    is added in B sections."""
    kit_parts = {g.kit: ins.Part(g.kit, drums=True)}
    if g.top != g.kit:
        kit_parts[g.top] = ins.Part(g.top, drums=True)
    low_keys = {ins.KICK, ins.SNARE, ins.CLAP, ins.RIM, ins.LOW_TOM, ins.MID_TOM}
    for b in range(g.bars + 1):
        letter, arr, first, last = g.bar_info(min(b, g.bars - 1))
        pattern = {}
        for key, steps in main.items():
            if key == ins.KICK:
                if "kick" in arr or ("kick-late" in arr and b >= (first + last + 1) // 2):
                    pattern[key] = steps
            elif key == back_key:
                if "back" in arr or b == last:
                    pattern[key] = steps
            elif "alt" not in arr:
                pattern[key] = steps
        if "alt" in arr:
            pattern.update(alt)
        if "perc" in arr:
            pattern.update(perc)
        if b == last and b < g.bars - 1:
            # The section's last bar ends in a fill on the snare.
            back = pattern.get(back_key, "-" * 16)
            pattern[ins.SNARE] = (pattern.get(ins.SNARE, back)[:8] + g.fill[8:])
        for key, steps in pattern.items():
            part = kit_parts[g.kit if key in low_keys else g.top]
            for s, ch in enumerate(steps):
                if ch == "-":
                    continue
                t = b * g.bar + s * g.step + (swing * g.step if s % 2 else 0.0)
                t = max(0.0, t + m.rng.normal(0, 0.003)) if t > 0 else 0.0
                vel = VELOCITY[ch] * m.rng.uniform(0.9, 1.05)
                part.note(t, g.step * 0.9, key, vel)
    x = sum(m.render(p, 0.8) for p in kit_parts.values())
    # The kick's sub weight is cut back: it should push, not boom, at low volume.
    x = dsp.shelf(dsp.highpass(x, 48, 2), 110, -5.0, high=False)
    x = dsp.reverb(m.child_rng(), dsp.lowpass(x, high, 4), 1.2, 0.12)
    m.add(x, level, "drums")


def _bass(m, g, steps, level, program=ins.SYNTH_BASS2, high=1200, octave=-1, steps_b=None):
    part = ins.Part(program)
    for b in range(g.bars + 1):
        letter, arr, first, last = g.bar_info(min(b, g.bars - 1))
        line = steps_b if ("bass2" in arr and steps_b) else steps
        soft = "bass-soft" in arr
        if soft:
            line = line[0] + "-" * 7 + line[8] + "-" * 7
        for s, ch in enumerate(line):
            if ch == "-":
                continue
            t = b * g.bar + s * g.step
            degree = g.plan.degree_at(t)
            offset = {"R": 0, "O": 7, "F": 4, "T": 2}[ch.upper()]
            pitch = harmony.scale_pitch(g.plan.root, g.plan.mode, degree, octave)
            pitch += 12 if offset == 7 else 0
            if offset in (4, 2):
                pitch = harmony.scale_pitch(g.plan.root, g.plan.mode, degree + offset, octave)
            vel = (92 if ch.isupper() else 70) * (0.75 if soft else 1.0)
            # Never overlap the next note: a retriggered bass voice clicks.
            gap = next(k for k in range(1, 17) if line[(s + k) % 16] != "-")
            part.note(t, g.step * min(1.6, gap * 0.9), pitch, vel * m.rng.uniform(0.95, 1.03))
    m.add_part(part, level, "bass", high=high, low=40, gain=0.8)


def _windows(g, flag):
    return [(a, b) for letter, a, b in g.plan.sections if flag in ARRANGEMENT[letter]]


def _chords(m, g, level, program=ins.WARM_PAD, centre=62, high=3500):
    part = compose.pad(g.plan, program, centre=centre, velocity=44, overlap=0.5, seventh=True,
                       swell=0.15, windows=_windows(g, "chords"))
    m.add_part(part, level, "chords", reverb=(3.0, 0.35), high=high, low=150)


def _stabs(m, g, steps, level, program=ins.RHODES, centre=64, high=4000):
    """Short chords on the given steps in the lead's sections."""
    part = ins.Part(program)
    part.windows = _windows(g, "lead")
    prev = None
    for start, degree in g.plan.slots():
        voiced = harmony.voice(harmony.chord(g.plan.root, g.plan.mode, degree, seventh=True),
                               centre, prev)
        prev = voiced
        for k in range(int(round(g.plan.slot / g.bar)) * 16):
            if steps[k % 16] == "-":
                continue
            t = start + k * g.step
            for i, pitch in enumerate(voiced):
                part.note(t + 0.004 * i, g.step * 1.5, pitch, m.rng.uniform(32, 42))
    m.add_part(part, level, "stabs", reverb=(2.0, 0.3), echo=(60.0 / g.bpm * 0.75, 0.35, 0.35),
               high=high, low=200, gain=1.0)


def _arp(m, g, pattern, level, program=ins.POLYSYNTH, centre=64, high=4000, every=1):
    part = compose.arpeggio(m.rng, g.plan, g.step * every, pattern, centre=centre,
                            velocity=(30, 40), program=program, pedal=False, length_beats=0.8,
                            windows=_windows(g, "lead"))
    m.add_part(part, level, "arp", reverb=(2.0, 0.3), high=high, low=250, gain=1.0)


def clean_run(m):
    g = Groove(m, "major")
    _drums(m, g, {ins.KICK: "x---x---x---x---", ins.CLAP: "----x-------x---",
                  ins.OPEN_HAT: "--o---o---o---o-", ins.HAT: "o-.-o-.-o-.-o-.-"},
           {ins.HAT: "o.o.o.o.o.o.o.o.", ins.OPEN_HAT: "--o---o---o---o-"},
           {ins.SHAKER: ".-.-.-.-.-.-.-.-"}, 0)
    _bass(m, g, "R--R--R-R--R--O-", -4, steps_b="R-R---R-R-O---R-")
    _chords(m, g, -9)
    _stabs(m, g, "---x-------x----", -11)


def task_current(m):
    g = Groove(m, "dorian")
    _drums(m, g, {ins.KICK: "x-----x-x-------", ins.RIM: "----o-------o---",
                  ins.HAT: "o.o.o.o.o.o.o.o.", ins.SHAKER: "-.-.-.-.-.-.-.-."},
           {ins.RIDE: "o-o-o-o-o-o-o-o-", ins.SHAKER: "-.-.-.-.-.-.-.-."},
           {ins.TAMBOURINE: "----.-------.---"}, 0, back_key=ins.RIM)
    _bass(m, g, "r-r-r-r-r-r-r-r-", -4, program=ins.FINGER_BASS, steps_b="R---r-r-R---r-O-")
    _chords(m, g, -11, program=ins.SLOW_STRINGS, centre=60)
    _stabs(m, g, "------x-------x-", -10)


def inbox_motion(m):
    g = Groove(m, "minor")
    _drums(m, g, {ins.KICK: "x---x---x---x---", ins.CLAP: "----x-------x---",
                  ins.SHAKER: "oooooooooooooooo", ins.OPEN_HAT: "--.---.---.---.-"},
           {ins.HAT: "o.o.o.o.o.o.o.o.", ins.OPEN_HAT: "--o---o---o---o-"},
           {ins.CABASA: "-.-.-.-.-.-.-.-."}, 0)
    _bass(m, g, "-RrR-RrR-RrR-RrO", -4, program=ins.SYNTH_BASS1, steps_b="R-rR-rR-R-rR-rO-")
    _chords(m, g, -9, program=ins.POLYSYNTH, centre=60)
    _arp(m, g, [0, 1, 2, 1], -12, program=ins.VIBES, centre=72, every=2)


def clear_sprint(m):
    g = Groove(m, "major", bars_per_chord=1)
    _drums(m, g, {ins.KICK: "x-----x---x-----", ins.SNARE: "----x-------x---",
                  ins.HAT: "o.o.o.o.o.o.o.o."},
           {ins.HAT: "oooooooooooooooo"}, {ins.CLAVES: "---.------.-----"}, 0, high=6500,
           back_key=ins.SNARE)
    _bass(m, g, "R-r-R-r-R-r-R-rO", -5, program=ins.FINGER_BASS, steps_b="R-R-r-R-R-R-r-O-")
    _chords(m, g, -10, centre=64)
    _arp(m, g, [0, 2, 1, 2], -12, program=ins.MARIMBA, centre=67, every=2)


def forward_desk(m):
    g = Groove(m, "dorian", roots=(45, 46, 48))
    _drums(m, g, {ins.KICK: "x---x---x---x---", ins.CLAP: "----x-------x---",
                  ins.OPEN_HAT: "--x---x---x---x-", ins.HAT: "-o-.-o-.-o-.-o-."},
           {ins.OPEN_HAT: "--x---x---x---x-", ins.SHAKER: "o.o.o.o.o.o.o.o."},
           {ins.HAT: "-.-.-.-.-.-.-.-."}, 0, swing=0.12)
    _bass(m, g, "--R--Rr---R--rO-", -4, program=ins.SYNTH_BASS2, high=900,
          steps_b="R--R--r---R-r-O-")
    _stabs(m, g, "---x------x-----", -7, program=ins.RHODES)
    _chords(m, g, -12)


def light_conveyor(m):
    g = Groove(m, "minor", bars_per_chord=4)
    _drums(m, g, {ins.KICK: "X---x---X---x---", ins.HAT: "o.o.o.o.o.o.o.o.",
                  ins.RIM: "--o---o---o---.o", ins.OPEN_HAT: "--.---.---.---.-"},
           {ins.HAT: "oooooooooooooooo", ins.OPEN_HAT: "--o---o---o---o-"},
           {ins.CLAP: "----.-------.---"}, 0, high=6500, back_key=ins.RIM)
    _bass(m, g, "--r---r---r---r-", -7, program=ins.SYNTH_BASS1, high=800,
          steps_b="-rr--rr--rr--rr-")
    _chords(m, g, -10, program=ins.SWEEP, centre=58)
    _arp(m, g, [0, -1, 1, -1, 2, -1, 1, -1], -10, program=ins.POLYSYNTH, centre=62)


def pulse_stack(m):
    g = Groove(m, "minor")
    _drums(m, g, {ins.KICK: "x---x---x---x---", ins.CLAP: "----o-------o---",
                  ins.HAT: "-.o.-.o.-.o.-.o."},
           {ins.HAT: "o.o.o.o.o.o.o.o.", ins.SHAKER: "-.-.-.-.-.-.-.-."},
           {ins.TAMBOURINE: "--.---.---.---.-"}, 0)
    _bass(m, g, "R-rrR-rrR-rrR-rr", -7, program=ins.SYNTH_BASS2, high=900,
          steps_b="R-r-R-rrR-r-R-rO")
    _arp(m, g, [0, 1, 2, 1, 3, 1, 2, 1], -9, program=ins.POLYSYNTH, centre=64)
    _chords(m, g, -11, program=ins.HALO, centre=60)


def step_line(m):
    g = Groove(m, "mixolydian")
    _drums(m, g, {ins.KICK: "x--x--x---x--x--", ins.SNARE: "----x-------x---",
                  ins.HAT: "-o-o-o-o-o-o-o-o", ins.CLAVES: "-----------.----"},
           {ins.RIDE: "o-o-o-o-o-o-o-o-"}, {ins.MARACAS: ".-.-.-.-.-.-.-.-"}, 0,
           back_key=ins.SNARE)
    _bass(m, g, "R-T-F-O-R-T-F-T-", -5, program=ins.FINGER_BASS, steps_b="R---F-O-R---T-O-")
    _chords(m, g, -11, centre=64)
    _stabs(m, g, "--x-----x-x-----", -11, program=ins.PIANO, centre=62)


def fast_ledger(m):
    g = Groove(m, "major")
    _drums(m, g, {ins.KICK: "x---x---x---x---", ins.RIM: "----o-------o---",
                  ins.HAT: "o.o.o.o.o.o.o.o.", ins.SHAKER: ".-.-.-.-.-.-.-.-"},
           {ins.HAT: "o-o-o-o-o-o-o-o-", ins.OPEN_HAT: "--.---.---.---.-"},
           {ins.CABASA: "-.-.-.-.-.-.-.-."}, 0, high=6500, back_key=ins.RIM)
    _bass(m, g, "R-rR-rR-R-rR-rO-", -6, program=ins.SYNTH_BASS1, high=1000,
          steps_b="R-R-R-R-R-R-R-O-")
    _chords(m, g, -11, program=ins.WARM_PAD)
    _arp(m, g, [0, 1, 2, 3], -13, program=ins.CELESTA, centre=76, every=2)


def workstream(m):
    g = Groove(m, "major", bars_per_chord=1)
    _drums(m, g, {ins.KICK: "x-------x-------", ins.SNARE: "----x-------x---",
                  ins.HAT: "o-o-o-o-o-o-o-o-", ins.TAMBOURINE: "----.-------.---"},
           {ins.RIDE: "o-.-o-.-o-.-o-.-"}, {ins.SHAKER: "-.-.-.-.-.-.-.-."}, 0,
           back_key=ins.SNARE)
    _bass(m, g, "R-------R---O---", -4, program=ins.FINGER_BASS, steps_b="R-----R-R---O---")
    _stabs(m, g, "x-------x-------", -8, program=ins.PIANO, centre=62)
    _chords(m, g, -13, program=ins.STRINGS, centre=60)


def quick_relay(m):
    g = Groove(m, "dorian", bars_per_chord=4)
    _drums(m, g, {ins.KICK: "x---x---x---x---", ins.HAT: "--o---o---o---o-",
                  ins.SHAKER: "-.-.-.-.-.-.-.-.", ins.CLAP: "----.-------.---"},
           {ins.HAT: "o.o.o.o.o.o.o.o."}, {ins.CLAVES: "--.-----.-----.-"}, 0)
    _bass(m, g, "R---R---R---R---", -8, program=ins.SYNTH_BASS2, high=800,
          steps_b="R---R-r-R---R-r-")
    _chords(m, g, -8, program=ins.HALO, centre=64)
    _arp(m, g, [0, 2, 1, 3], -11, program=ins.KALIMBA, centre=70, every=2)


def drive_column(m):
    g = Groove(m, "minor")
    _drums(m, g, {ins.KICK: "X---x---X---x---", ins.CLAP: "----x-------x---",
                  ins.HAT: "o.o.o.o.o.o.o.o.", ins.OPEN_HAT: "--o---o---o---o-"},
           {ins.HAT: "oooooooooooooooo", ins.OPEN_HAT: "--.---.---.---.-"},
           {ins.SHAKER: "-.-.-.-.-.-.-.-."}, 0)
    _bass(m, g, "rrrrrrrrrrrrrrrr", -6, program=ins.SYNTH_BASS1, high=800,
          steps_b="r-rrr-rrr-rrr-rO")
    _chords(m, g, -11, program=ins.POLYSYNTH, centre=60)
    _stabs(m, g, "x-----x---------", -12, program=ins.SYNTH_STRINGS, centre=64)


def motion_grid(m):
    g = Groove(m, "major", bars_per_chord=4)
    _drums(m, g, {ins.KICK: "x-----x-x-------", ins.SNARE: "----x-------x---",
                  ins.HAT: "o-o-o-o-o-o-o-o-"},
           {ins.HAT: "o.o.o.o.o.o.o.o."}, {ins.TAMBOURINE: "-.-.-.-.-.-.-.-."}, 0,
           back_key=ins.SNARE)
    _bass(m, g, "r-r-r-r-r-r-r-r-", -5, program=ins.FINGER_BASS, high=1000,
          steps_b="r-r-r-r-r-r-O-r-")
    _chords(m, g, -11, program=ins.WARM_PAD, centre=60)
    _arp(m, g, [0, -1, 2, -1], -13, program=ins.RHODES, centre=67, every=2)


def light_motor(m):
    g = Groove(m, "major")
    _drums(m, g, {ins.KICK: "o---o---o---o---", ins.SNARE: "----o-------o---",
                  ins.HAT: "..o...o...o...o.", ins.SHAKER: "o.o.o.o.o.o.o.o."},
           {ins.RIDE: "o--.o--.o--.o--."}, {ins.CABASA: "--.---.---.---.-"}, 0,
           back_key=ins.SNARE)
    _bass(m, g, "R---r-R-----r-O-", -5, program=ins.FRETLESS, steps_b="R---F---O---r-T-")
    _stabs(m, g, "--x-----------x-", -9, program=ins.VIBES, centre=67)
    _chords(m, g, -13, program=ins.WARM_PAD, centre=60)


def sharp_cycle(m):
    g = Groove(m, "minor")
    _drums(m, g, {ins.KICK: "x-x-------x--x--", ins.SNARE: "----x--.-.--x--.",
                  ins.HAT: "o.o.o.o.o.o.o.o.", ins.OPEN_HAT: "-------------o--"},
           {ins.RIDE: "o-o-o-o-o-o-o-o-", ins.OPEN_HAT: "-------o--------"},
           {ins.MID_TOM: "-------.-------."}, 0, high=6500, back_key=ins.SNARE)
    _bass(m, g, "R-R-------R--O--", -6, program=ins.SYNTH_BASS2, high=900,
          steps_b="R-R---R---R--O-R")
    _chords(m, g, -10, program=ins.WARM_PAD)
    _stabs(m, g, "-------x-------x", -12, program=ins.RHODES, centre=62)


def task_runner(m):
    g = Groove(m, "mixolydian")
    _drums(m, g, {ins.KICK: "x---x---x---x---", ins.CLAP: "----x-------x---",
                  ins.HAT: "o-o-o-o-o-o-o-o-", ins.CABASA: "-.-.-.-.-.-.-.-."},
           {ins.HAT: "o.o.o.o.o.o.o.o.", ins.OPEN_HAT: "--.---.---.---.-"},
           {ins.SHAKER: "o-o-o-o-o-o-o-o-"}, 0)
    _bass(m, g, "R-R-R-R-R-R-R-O-", -5, program=ins.SYNTH_BASS1, high=900,
          steps_b="R---R-R-R---R-O-")
    _chords(m, g, -10)
    _arp(m, g, [0, 1, 2, 1], -12, program=ins.HARP, centre=67, every=2)


TRACKS = [clean_run, task_current, inbox_motion, clear_sprint, forward_desk, light_conveyor,
          pulse_stack, step_line, fast_ledger, workstream, quick_relay, drive_column,
          motion_grid, light_motor, sharp_cycle, task_runner]

"""Tempo recipes: a steady 100-130 BPM beat from the General MIDI kits,
a bass line locked to it and a quiet harmonic layer. Patterns are 16-step
strings per bar: 'X' accent, 'x' normal, 'o' soft, '.' ghost, '-' rest.
Each track has a four-bar intro, a four-bar breakdown without kick after
the middle, and the groove throughout otherwise."""

from . import compose, dsp, harmony, instruments as ins

VELOCITY = {"X": 104, "x": 92, "o": 70, ".": 42}


def _sections(m, bar):
    bars = int(m.duration / bar) + 2
    brk = int(bars * 0.58)
    return bars, (4, brk, brk + 4)


def _drums(m, bpm, kit, pattern, level, swing=0.0, high=7500):
    step = 60.0 / bpm / 4
    bar = step * 16
    bars, (intro, brk, back) = _sections(m, bar)
    part = ins.Part(kit, drums=True)
    for b in range(bars):
        for key, steps in pattern.items():
            if key == ins.KICK and (b < intro or brk <= b < back):
                continue
            if key in (ins.SNARE, ins.CLAP) and b < intro - 2:
                continue
            for s, ch in enumerate(steps):
                if ch == "-":
                    continue
                t = b * bar + s * step + (swing * step if s % 2 else 0.0)
                t += m.rng.normal(0, 0.003)
                vel = VELOCITY[ch] * m.rng.uniform(0.9, 1.05)
                part.note(t, step * 0.9, key, vel)
    # The kick's sub weight is cut back: it should push, not boom, at low volume.
    x = m.render(part, 0.8)
    x = dsp.shelf(dsp.highpass(x, 48, 2), 110, -5.0, high=False)
    x = dsp.reverb(m.child_rng(), dsp.lowpass(x, high, 4), 1.2, 0.12)
    m.add(x, level, "drums")


def _bass(m, bpm, plan, steps, level, program=ins.SYNTH_BASS2, high=1200, octave=-1):
    step = 60.0 / bpm / 4
    bar = step * 16
    bars, (intro, brk, back) = _sections(m, bar)
    part = ins.Part(program)
    for b in range(bars):
        if b < intro - 2:
            continue
        for s, ch in enumerate(steps):
            if ch == "-":
                continue
            t = b * bar + s * step
            degree = plan.degree_at(t)
            offset = {"R": 0, "O": 7, "F": 4, "T": 2}[ch.upper()]
            pitch = harmony.scale_pitch(plan.root, plan.mode, degree, octave)
            pitch += 12 if offset == 7 else 0
            if offset in (4, 2):
                pitch = harmony.scale_pitch(plan.root, plan.mode, degree + offset, octave)
            vel = 92 if ch.isupper() else 70
            if brk <= b < back:
                vel *= 0.7
            # Never overlap the next note: a retriggered bass voice clicks.
            gap = next(k for k in range(1, 17) if steps[(s + k) % 16] != "-")
            part.note(t, step * min(1.6, gap * 0.9), pitch, vel * m.rng.uniform(0.95, 1.03))
    m.add_part(part, level, "bass", high=high, low=40, gain=0.8)


def _chords(m, plan, level, program=ins.WARM_PAD, centre=62, high=3000):
    part = compose.pad(plan, program, centre=centre, velocity=44, overlap=0.5, seventh=True,
                       swell=0.2)
    m.add_part(part, level, "chords", reverb=(3.0, 0.35), high=high, low=150)


def _stabs(m, plan, bpm, steps, level, program=ins.RHODES, centre=64, high=3500):
    beat = 60.0 / bpm / 4
    pattern = [0 if ch != "-" else -1 for ch in steps]
    part = compose.arpeggio(m.rng, plan, beat, pattern, centre=centre, velocity=(34, 44),
                            program=program, pedal=False, length_beats=1.5, accent=1.0)
    # one stab is a chord: layer the other chord tones on the same grid
    for idx in (1, 2):
        extra = compose.arpeggio(m.rng, plan, beat, [idx if p == 0 else -1 for p in pattern],
                                 centre=centre, velocity=(30, 40), program=program, pedal=False,
                                 length_beats=1.5, accent=1.0)
        part.events += extra.events
    m.add_part(part, level, "stabs", reverb=(2.0, 0.3), echo=(60.0 / bpm * 0.75, 0.35, 0.35),
               high=high, low=200, gain=1.0)


def _plan(m, mode, bpm, bars_per_chord=2, roots=(45, 46, 48, 50, 52, 53)):
    root = int(m.rng.choice(roots))
    slot = 60.0 / bpm * 4 * bars_per_chord
    return compose.Plan(root, mode, harmony.choose_progression(m.rng, mode), slot, m.duration)


HOUSE = {ins.KICK: "x---x---x---x---", ins.CLAP: "----x-------x---",
         ins.OPEN_HAT: "--o---o---o---o-", ins.HAT: "o-.-o-.-o-.-o-.-"}


def clean_run(m):
    bpm = 118
    plan = _plan(m, "major", bpm)
    _drums(m, bpm, ins.KIT_ELECTRONIC, HOUSE, 0)
    _bass(m, bpm, plan, "R--R--R-R--R--O-", -4)
    _chords(m, plan, -8)


def task_current(m):
    bpm = 112
    plan = _plan(m, "dorian", bpm)
    _drums(m, bpm, ins.KIT_STANDARD, {ins.KICK: "x-----x-x-------", ins.RIM: "----o-------o---",
                                       ins.HAT: "o.o.o.o.o.o.o.o.", ins.SHAKER: "-.-.-.-.-.-.-.-."}, 0)
    _bass(m, bpm, plan, "r-r-r-r-r-r-r-r-", -4, program=ins.FINGER_BASS)
    _stabs(m, plan, bpm, "------x-------x-", -9)


def inbox_motion(m):
    bpm = 122
    plan = _plan(m, "minor", bpm)
    _drums(m, bpm, ins.KIT_ELECTRONIC, {ins.KICK: "x---x---x---x---", ins.CLAP: "----x-------x---",
                                         ins.SHAKER: "oooooooooooooooo", ins.OPEN_HAT: "--.---.---.---.-"}, 0)
    _bass(m, bpm, plan, "-RrR-RrR-RrR-RrO", -4, program=ins.SYNTH_BASS1)
    _chords(m, plan, -9, program=ins.POLYSYNTH, centre=60)


def clear_sprint(m):
    bpm = 126
    plan = _plan(m, "major", bpm)
    _drums(m, bpm, ins.KIT_STANDARD, {ins.KICK: "x-----x---x-----", ins.SNARE: "----x-------x---",
                                       ins.HAT: "o.o.o.o.o.o.o.o."}, 0, high=6500)
    _bass(m, bpm, plan, "R-r-R-r-R-r-R-rO", -5, program=ins.FINGER_BASS)
    _chords(m, plan, -10, centre=64)


def forward_desk(m):
    bpm = 120
    plan = _plan(m, "dorian", bpm, roots=(45, 46, 48))
    _drums(m, bpm, ins.KIT_808, {ins.KICK: "x---x---x---x---", ins.CLAP: "----x-------x---",
                                  ins.OPEN_HAT: "--x---x---x---x-", ins.HAT: "-o-.-o-.-o-.-o-."},
           0, swing=0.12)
    _bass(m, bpm, plan, "--R--Rr---R--rO-", -4, program=ins.SYNTH_BASS2, high=900)
    _stabs(m, plan, bpm, "---x------x-----", -7, program=ins.RHODES)
    _chords(m, plan, -12)


def light_conveyor(m):
    bpm = 128
    plan = _plan(m, "minor", bpm, bars_per_chord=4)
    _drums(m, bpm, ins.KIT_808, {ins.KICK: "X---x---X---x---", ins.HAT: "o.o.o.o.o.o.o.o.",
                                  ins.RIM: "--o---o---o---.o", ins.OPEN_HAT: "--.---.---.---.-"},
           0, high=6500)
    _bass(m, bpm, plan, "--r---r---r---r-", -5, program=ins.SYNTH_BASS1, high=800)
    _chords(m, plan, -12, program=ins.SWEEP, centre=58)


def pulse_stack(m):
    bpm = 124
    plan = _plan(m, "minor", bpm)
    _drums(m, bpm, ins.KIT_ELECTRONIC, {ins.KICK: "x---x---x---x---", ins.CLAP: "----o-------o---",
                                         ins.HAT: "-.o.-.o.-.o.-.o."}, 0)
    _bass(m, bpm, plan, "R-rrR-rrR-rrR-rr", -5, program=ins.SYNTH_BASS2, high=900)
    part = compose.arpeggio(m.rng, plan, 60.0 / bpm / 4, [0, 1, 2, 1, 3, 1, 2, 1], centre=64,
                            velocity=(30, 40), program=ins.POLYSYNTH, pedal=False,
                            length_beats=0.8)
    m.add_part(part, -10, "pulse arp", reverb=(2.0, 0.3), high=3000, low=250, gain=1.0)


def step_line(m):
    bpm = 116
    plan = _plan(m, "mixolydian", bpm)
    _drums(m, bpm, ins.KIT_ROOM, {ins.KICK: "x--x--x---x--x--", ins.SNARE: "----x-------x---",
                                   ins.HAT: "-o-o-o-o-o-o-o-o", ins.CLAVES: "-----------.----"}, 0)
    _bass(m, bpm, plan, "R-T-F-O-R-T-F-T-", -5, program=ins.FINGER_BASS)
    _chords(m, plan, -11, centre=64)


def fast_ledger(m):
    bpm = 130
    plan = _plan(m, "major", bpm)
    _drums(m, bpm, ins.KIT_STANDARD, {ins.KICK: "x---x---x---x---", ins.RIM: "----o-------o---",
                                       ins.HAT: "o.o.o.o.o.o.o.o.", ins.SHAKER: ".-.-.-.-.-.-.-.-"},
           0, high=6500)
    _bass(m, bpm, plan, "R-rR-rR-R-rR-rO-", -5, program=ins.SYNTH_BASS1, high=1000)
    _chords(m, plan, -11, program=ins.WARM_PAD)


def workstream(m):
    bpm = 110
    plan = _plan(m, "major", bpm, bars_per_chord=1)
    _drums(m, bpm, ins.KIT_ROOM, {ins.KICK: "x-------x-------", ins.SNARE: "----x-------x---",
                                   ins.HAT: "o-o-o-o-o-o-o-o-", ins.TAMBOURINE: "----.-------.---"}, 0)
    _bass(m, bpm, plan, "R-------R---O---", -4, program=ins.FINGER_BASS)
    _stabs(m, plan, bpm, "x-------x-------", -8, program=ins.PIANO, centre=62)


def quick_relay(m):
    bpm = 126
    plan = _plan(m, "dorian", bpm, bars_per_chord=4)
    _drums(m, bpm, ins.KIT_ELECTRONIC, {ins.KICK: "x---x---x---x---", ins.HAT: "--o---o---o---o-",
                                         ins.SHAKER: "-.-.-.-.-.-.-.-."}, 0)
    _bass(m, bpm, plan, "R---R---R---R---", -6, program=ins.SYNTH_BASS2, high=800)
    _chords(m, plan, -10, program=ins.HALO, centre=64)


def drive_column(m):
    bpm = 125
    plan = _plan(m, "minor", bpm)
    _drums(m, bpm, ins.KIT_808, {ins.KICK: "X---x---X---x---", ins.CLAP: "----x-------x---",
                                  ins.HAT: "o.o.o.o.o.o.o.o.", ins.OPEN_HAT: "--o---o---o---o-"}, 0)
    _bass(m, bpm, plan, "rrrrrrrrrrrrrrrr", -6, program=ins.SYNTH_BASS1, high=800)
    _chords(m, plan, -11, program=ins.POLYSYNTH, centre=60)


def motion_grid(m):
    bpm = 120
    plan = _plan(m, "major", bpm, bars_per_chord=4)
    _drums(m, bpm, ins.KIT_STANDARD, {ins.KICK: "x-----x-x-------", ins.SNARE: "----x-------x---",
                                       ins.HAT: "o-o-o-o-o-o-o-o-"}, 0)
    _bass(m, bpm, plan, "r-r-r-r-r-r-r-r-", -5, program=ins.FINGER_BASS, high=1000)
    _chords(m, plan, -11, program=ins.WARM_PAD, centre=60)


def light_motor(m):
    bpm = 108
    plan = _plan(m, "major", bpm)
    _drums(m, bpm, ins.KIT_BRUSH, {ins.KICK: "o---o---o---o---", ins.SNARE: "----o-------o---",
                                    ins.HAT: "..o...o...o...o.", ins.SHAKER: "o.o.o.o.o.o.o.o."}, 0)
    _bass(m, bpm, plan, "R---r-R-----r-O-", -5, program=ins.FRETLESS)
    _stabs(m, plan, bpm, "--x-----------x-", -9, program=ins.VIBES, centre=67)


def sharp_cycle(m):
    bpm = 112
    plan = _plan(m, "minor", bpm)
    _drums(m, bpm, ins.KIT_STANDARD, {ins.KICK: "x-x-------x--x--", ins.SNARE: "----x--.-.--x--.",
                                       ins.HAT: "o.o.o.o.o.o.o.o.", ins.OPEN_HAT: "-------------o--"},
           0, high=6500)
    _bass(m, bpm, plan, "R-R-------R--O--", -5, program=ins.SYNTH_BASS2, high=900)
    _chords(m, plan, -11, program=ins.WARM_PAD)


def task_runner(m):
    bpm = 122
    plan = _plan(m, "mixolydian", bpm)
    _drums(m, bpm, ins.KIT_ELECTRONIC, {ins.KICK: "x---x---x---x---", ins.CLAP: "----x-------x---",
                                         ins.HAT: "o-o-o-o-o-o-o-o-", ins.CABASA: "-.-.-.-.-.-.-.-."}, 0)
    _bass(m, bpm, plan, "R-R-R-R-R-R-R-O-", -5, program=ins.SYNTH_BASS1, high=900)
    _chords(m, plan, -10)


TRACKS = [clean_run, task_current, inbox_motion, clear_sprint, forward_desk, light_conveyor,
          pulse_stack, step_line, fast_ledger, workstream, quick_relay, drive_column,
          motion_grid, light_motor, sharp_cycle, task_runner]


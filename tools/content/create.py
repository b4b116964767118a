"""Creative recipes: piano, strings and synth pads over a chord cycle that
moves every one or two bars, in sections with their own progressions (the
form differs from track to track): the arpeggio changes its figure, a tune
or a second instrument comes in for a section and leaves again, and the
strings follow a restrained arc, so the music moves without asking for
attention and without a short loop played over and over."""

from . import compose, instruments as ins

# The General MIDI strings and pads are dark; a shelf brings their upper
# harmonics forward for the clarity the descriptions ask for.
LIFT = (2500.0, 5.0)


def _plan(m, mode, bpm, form, bars_per_chord=2, roots=(48, 50, 51, 53, 55, 56, 57)):
    beat = 60.0 / bpm
    root = int(m.rng.choice(roots))
    plan = compose.Plan.sectioned(m.rng, root, mode, beat * 4 * bars_per_chord, m.duration, form)
    return plan, beat


def _arc(m, low=0.7, peak=1.0, at=0.6):
    d = m.duration
    return [(0, low), (d * at, peak), (d * 0.85, (low + peak) / 2), (d, low)]


def _strings(m, plan, level, program=ins.SLOW_STRINGS, centre=62, arc=None, high=6000,
             sections=None):
    part = compose.strings(plan, program, centre=centre, velocity=58, arc=arc or _arc(m),
                           windows=plan.spans(sections) if sections else None)
    m.add_part(part, level, "strings", reverb=(3.5, 0.4), high=high, low=90, lift=LIFT)


def _pad(m, plan, program, level, centre=60, high=5000, seventh=True, sections=None, name="pad"):
    part = compose.pad(plan, program, centre=centre, velocity=46, overlap=1.5, seventh=seventh,
                       swell=0.2, windows=plan.spans(sections) if sections else None)
    m.add_part(part, level, name, reverb=(4.5, 0.45), high=high, low=100, lift=LIFT)


def _piano_arp(m, plan, beat, level, pattern, centre=64, high=7000, program=ins.PIANO,
               velocity=(40, 52), echo=None, sections=None, variations=None, name="arpeggio"):
    part = compose.arpeggio(m.rng, plan, beat, pattern, centre=centre, velocity=velocity,
                            program=program, variations=variations,
                            windows=plan.spans(sections) if sections else None)
    m.add_part(part, level, name, reverb=(2.8, 0.3), high=high, low=90, echo=echo, gain=1.0,
               lift=LIFT)


def _tune(m, plan, beat, level, program=ins.PIANO, low=67, high=84, cut=7000, sections=None):
    part = compose.melody(m.rng, plan, beat, low=low, high=high, program=program,
                          windows=plan.spans(sections) if sections else None)
    m.add_part(part, level, "melody", reverb=(3.0, 0.35), high=cut, low=150, gain=1.0)


def afterglow_draft(m):
    plan, beat = _plan(m, "major", 72, "ABAC")
    _piano_arp(m, plan, beat / 2, 0, [0, 1, 2, 3, 2, 1, 2, 1], centre=60,
               variations={"B": [0, 2, 1, 3, 0, 2, 1, 2], "C": [0, -1, 2, 1, 3, -1, 2, 1]})
    _strings(m, plan, -3, arc=_arc(m, 0.65, 1.0, 0.65))


def glass_margins(m):
    plan, beat = _plan(m, "lydian", 66, "AABA")
    _strings(m, plan, 0, program=ins.STRINGS, arc=_arc(m, 0.6, 1.0, 0.55))
    _piano_arp(m, plan, beat, -3, [0, 2, 1, 3], centre=67, variations={"B": [0, 1, 2, 1]})
    _tune(m, plan, beat, -9, program=ins.CELESTA, low=79, high=91, cut=8000, sections="B")


def paper_horizon(m):
    plan, beat = _plan(m, "major", 76, "ABCB")
    _tune(m, plan, beat, 0, low=64, high=81, sections="ABC")
    _pad(m, plan, ins.WARM_PAD, -4, centre=57)
    _piano_arp(m, plan, beat * 2, -8, [0, 2, 1, 2], centre=52, velocity=(34, 44),
               variations={"C": [0, 1, 2, 3]})


def slow_bloom(m):
    plan, beat = _plan(m, "major", 64, "ABBC")
    d = m.duration
    _pad(m, plan, ins.HALO, -2, centre=60)
    _piano_arp(m, plan, beat, -2, [0, 1, 2, 1], centre=64, variations={"C": [0, 2, 3, 1]})
    _strings(m, plan, -4, arc=[(0, 0.6), (d * 0.35, 0.7), (d * 0.6, 1.0), (d, 0.7)])
    _tune(m, plan, beat, -8, program=ins.STRINGS, low=72, high=86, sections="C")


def luminous_draft(m):
    plan, beat = _plan(m, "dorian", 80, "AABCA")
    _piano_arp(m, plan, beat / 2, 0, [0, 2, 1, 3, 0, 2, 1, 2], centre=64, program=ins.POLYSYNTH,
               velocity=(34, 44), high=6000, variations={"B": [0, 1, 2, 3, 4, 3, 2, 1]})
    _pad(m, plan, ins.WARM_PAD, -3, centre=55)
    _strings(m, plan, -7, program=ins.SYNTH_STRINGS, arc=_arc(m, 0.6, 1.0, 0.7), high=6000,
             sections="BC")


def velvet_margin(m):
    plan, beat = _plan(m, "minor", 68, "ABA")
    _piano_arp(m, plan, beat, 0, [0, 2, 1, 2], centre=58, velocity=(30, 42), high=3200,
               variations={"B": [0, 1, 2, 3]})
    _strings(m, plan, -2, centre=57, arc=_arc(m, 0.7, 0.95, 0.6), high=4500)
    _strings(m, plan, -9, program=ins.CELLO, centre=48, sections="B", high=3000)


def soft_prism(m):
    plan, beat = _plan(m, "lydian", 70, "ABCA")
    _pad(m, plan, ins.BOWED_GLASS, 0, centre=62)
    _strings(m, plan, -3, arc=_arc(m, 0.65, 1.0, 0.6))
    _piano_arp(m, plan, beat / 2, -6, [0, 1, 2, 3, 4, 3, 2, 1], centre=67, program=ins.HARP,
               velocity=(40, 54), sections="BC", variations={"C": [0, 2, 4, 2, 1, 3, 1, 2]})


def idea_river(m):
    plan, beat = _plan(m, "major", 84, "ABABC", bars_per_chord=1)
    _piano_arp(m, plan, beat / 2, 0, [0, 1, 2, 3, 4, 3, 2, 1], centre=62,
               variations={"B": [0, 2, 1, 3, 2, 4, 3, 1], "C": [0, -1, 1, 2, -1, 3, 2, 1]})
    _pad(m, plan, ins.WARM_PAD, -5, centre=55)
    _tune(m, plan, beat, -10, program=ins.NYLON, low=62, high=76, sections="C")


def wide_canvas(m):
    plan, beat = _plan(m, "major", 60, "ABA")
    _pad(m, plan, ins.HALO, 0, centre=60, high=6000)
    _strings(m, plan, -2, centre=64, arc=_arc(m, 0.7, 1.0, 0.5))
    _tune(m, plan, beat * 2, -9, program=ins.CHOIR, low=67, high=79, cut=5000, sections="B")


def light_chamber(m):
    plan, beat = _plan(m, "major", 74, "AABCB", bars_per_chord=1)
    _strings(m, plan, 0, program=ins.STRINGS, arc=_arc(m, 0.65, 1.0, 0.7))
    _piano_arp(m, plan, beat, -2, [0, 1, 2, 1], centre=64, variations={"C": [0, 2, 1, 3]})
    _tune(m, plan, beat, -6, program=ins.PIANO, low=72, high=86, sections="BC")


def color_study(m):
    plan, beat = _plan(m, "lydian", 78, "ABCAB", bars_per_chord=1)
    _piano_arp(m, plan, beat / 2, 0, [0, -1, 2, 1, -1, 3, 1, -1], centre=67, program=ins.MARIMBA,
               velocity=(40, 56), variations={"C": [0, 1, -1, 2, 3, -1, 2, 1]})
    _strings(m, plan, -3, program=ins.STRINGS, arc=_arc(m, 0.7, 0.95, 0.6))
    _piano_arp(m, plan, beat * 2, -9, [0, 2], centre=76, program=ins.VIBES, velocity=(30, 40),
               sections="BC", name="vibes")


def sketch_field(m):
    plan, beat = _plan(m, "mixolydian", 70, "AB")
    _piano_arp(m, plan, beat, 0, [0, 1, 2, 3], centre=67, program=ins.RHODES, velocity=(36, 46),
               high=6000, variations={"B": [0, 2, 1, 3]})
    _pad(m, plan, ins.HALO, -3, centre=64)
    _tune(m, plan, beat, -7, program=ins.VIBES, low=69, high=84, sections="B")


def mild_echo(m):
    plan, beat = _plan(m, "minor", 72, "ABAB")
    _tune(m, plan, beat, 0, low=65, high=80)
    _piano_arp(m, plan, beat * 2, -6, [0, 1, 2, 1], centre=55, velocity=(32, 42),
               echo=(beat * 0.75, 0.45, 0.5), variations={"B": [0, 2, 1, 3]})
    _strings(m, plan, -4, centre=57, arc=_arc(m, 0.6, 0.9, 0.6))


def warm_contour(m):
    plan, beat = _plan(m, "major", 66, "AACA", roots=(45, 46, 48, 50))
    _pad(m, plan, ins.WARM_PAD, 0, centre=57)
    _strings(m, plan, -3, program=ins.CELLO, centre=50, arc=_arc(m, 0.7, 0.95, 0.6), high=4000)
    _piano_arp(m, plan, beat, -5, [0, 2, 1, 3], centre=64, program=ins.RHODES,
               velocity=(34, 44), high=5000, variations={"C": [0, 1, 2, 1]})


def dream_board(m):
    plan, beat = _plan(m, "lydian", 62, "ABCB")
    _pad(m, plan, ins.HALO, 0, centre=62)
    _piano_arp(m, plan, beat, -5, [0, 2, 1, 3], centre=72, program=ins.VIBES,
               velocity=(30, 42), echo=(beat * 1.5, 0.5, 0.5), high=6000,
               variations={"B": [0, -1, 2, -1], "C": [0, 1, 2, 3]})
    _pad(m, plan, ins.SPACE_VOICE, -8, centre=55, sections="BC", name="voices")


def golden_outline(m):
    plan, beat = _plan(m, "major", 70, "ABCA")
    _piano_arp(m, plan, beat / 2, 0, [0, 1, 2, 1, 3, 1, 2, 1], centre=62,
               variations={"B": [0, 2, 1, 3, 2, 1, 3, 2]})
    _strings(m, plan, -3, arc=_arc(m, 0.6, 1.0, 0.6))
    _piano_arp(m, plan, beat, -9, [0, 2, 1, 3], centre=72, program=ins.HARP, velocity=(38, 50),
               sections="BC", name="harp")


TRACKS = [afterglow_draft, glass_margins, paper_horizon, slow_bloom, luminous_draft,
          velvet_margin, soft_prism, idea_river, wide_canvas, light_chamber, color_study,
          sketch_field, mild_echo, warm_contour, dream_board, golden_outline]

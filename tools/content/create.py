"""Creative recipes: piano, strings and synth pads over a chord cycle that
moves every one or two bars, with a gentle arc (layers enter, swell and
thin out again) so the music moves without asking for attention."""

from . import compose, harmony, instruments as ins


def _plan(m, mode, bpm, bars_per_chord=2, roots=(48, 50, 51, 53, 55, 56, 57)):
    beat = 60.0 / bpm
    root = int(m.rng.choice(roots))
    plan = compose.Plan(root, mode, harmony.choose_progression(m.rng, mode),
                        beat * 4 * bars_per_chord, m.duration)
    return plan, beat


def _arc(m, low=0.55, peak=1.0, at=0.6):
    d = m.duration
    return [(0, low), (d * at, peak), (d * 0.85, (low + peak) / 2), (d, low)]


def _strings(m, plan, level, program=ins.SLOW_STRINGS, centre=62, arc=None, high=4000):
    part = compose.strings(plan, program, centre=centre, velocity=58, arc=arc or _arc(m))
    m.add_part(part, level, "strings", reverb=(3.5, 0.4), high=high, low=70)


def _pad(m, plan, program, level, centre=60, high=3000, seventh=True):
    part = compose.pad(plan, program, centre=centre, velocity=46, overlap=1.5, seventh=seventh)
    m.add_part(part, level, "pad", reverb=(4.5, 0.45), high=high, low=90)


def _piano_arp(m, plan, beat, level, pattern, centre=64, high=4500, span=(0.0, None),
               program=ins.PIANO, velocity=(40, 52), echo=None):
    part = compose.arpeggio(m.rng, plan, beat, pattern, centre=centre, velocity=velocity,
                            program=program, span=span)
    m.add_part(part, level, "arpeggio", reverb=(2.8, 0.3), high=high, low=80, echo=echo,
               gain=1.0)


def _tune(m, plan, beat, level, program=ins.PIANO, low=67, high=84, span=(0.0, None), cut=4500):
    part = compose.melody(m.rng, plan, beat, low=low, high=high, program=program, span=span)
    m.add_part(part, level, "melody", reverb=(3.0, 0.35), high=cut, low=150, gain=1.0)


def afterglow_draft(m):
    plan, beat = _plan(m, "major", 72)
    _piano_arp(m, plan, beat / 2, 0, [0, 1, 2, 3, 2, 1, 2, 1], centre=60)
    _strings(m, plan, -3, arc=_arc(m, 0.45, 1.0, 0.65))


def glass_margins(m):
    plan, beat = _plan(m, "lydian", 66)
    _strings(m, plan, 0, program=ins.STRINGS, arc=_arc(m, 0.4, 1.0, 0.55))
    _piano_arp(m, plan, beat, -3, [0, 2, 1, 3], centre=67)
    _tune(m, plan, beat, -9, program=ins.CELESTA, low=79, high=91, cut=6000)


def paper_horizon(m):
    plan, beat = _plan(m, "major", 76)
    _tune(m, plan, beat, 0, low=64, high=81)
    _pad(m, plan, ins.WARM_PAD, -4, centre=57)
    _piano_arp(m, plan, beat * 2, -8, [0, 2, 1, 2], centre=52, velocity=(34, 44))


def slow_bloom(m):
    plan, beat = _plan(m, "major", 64)
    d = m.duration
    _pad(m, plan, ins.HALO, -2, centre=60)
    _piano_arp(m, plan, beat, -2, [0, 1, 2, 1], centre=64, span=(d * 0.15, d - 6))
    _strings(m, plan, -4, arc=[(0, 0.0), (d * 0.35, 0.2), (d * 0.6, 1.0), (d, 0.5)])
    _tune(m, plan, beat, -8, program=ins.STRINGS, low=72, high=86, span=(d * 0.5, d - 8))


def luminous_draft(m):
    plan, beat = _plan(m, "dorian", 80)
    _piano_arp(m, plan, beat / 2, 0, [0, 2, 1, 3, 0, 2, 1, 2], centre=64, program=ins.POLYSYNTH,
               velocity=(34, 44), high=3500)
    _pad(m, plan, ins.WARM_PAD, -3, centre=55)
    _strings(m, plan, -7, program=ins.SYNTH_STRINGS, arc=_arc(m, 0.3, 1.0, 0.7), high=3500)


def velvet_margin(m):
    plan, beat = _plan(m, "minor", 68)
    _piano_arp(m, plan, beat, 0, [0, 2, 1, 2], centre=58, velocity=(30, 42), high=1800)
    _strings(m, plan, -2, centre=57, arc=_arc(m, 0.5, 0.9, 0.6), high=2800)


def soft_prism(m):
    plan, beat = _plan(m, "lydian", 70)
    _pad(m, plan, ins.BOWED_GLASS, 0, centre=62)
    _strings(m, plan, -3, arc=_arc(m, 0.4, 1.0, 0.6))
    _piano_arp(m, plan, beat / 2, -6, [0, 1, 2, 3, 4, 3, 2, 1], centre=67, program=ins.HARP,
               velocity=(40, 54))


def idea_river(m):
    plan, beat = _plan(m, "major", 84, bars_per_chord=1)
    _piano_arp(m, plan, beat / 2, 0, [0, 1, 2, 3, 4, 3, 2, 1], centre=62)
    _pad(m, plan, ins.WARM_PAD, -5, centre=55)


def wide_canvas(m):
    plan, beat = _plan(m, "major", 60)
    _pad(m, plan, ins.HALO, 0, centre=60, high=3500)
    _strings(m, plan, -2, centre=64, arc=_arc(m, 0.5, 1.0, 0.5))
    _tune(m, plan, beat * 2, -9, program=ins.CHOIR, low=67, high=79, cut=3000)


def light_chamber(m):
    plan, beat = _plan(m, "major", 74, bars_per_chord=1)
    _strings(m, plan, 0, program=ins.STRINGS, arc=_arc(m, 0.5, 1.0, 0.7))
    _piano_arp(m, plan, beat, -2, [0, 1, 2, 1], centre=64)
    _tune(m, plan, beat, -6, program=ins.PIANO, low=72, high=86, span=(m.duration * 0.4, None))


def color_study(m):
    plan, beat = _plan(m, "lydian", 78, bars_per_chord=1)
    _piano_arp(m, plan, beat / 2, 0, [0, -1, 2, 1, -1, 3, 1, -1], centre=67, program=ins.MARIMBA,
               velocity=(40, 56))
    _strings(m, plan, -3, program=ins.STRINGS, arc=_arc(m, 0.5, 0.9, 0.6))
    _piano_arp(m, plan, beat * 2, -9, [0, 2], centre=76, program=ins.VIBES, velocity=(30, 40))


def sketch_field(m):
    plan, beat = _plan(m, "mixolydian", 70)
    _piano_arp(m, plan, beat, 0, [0, 1, 2, 3], centre=62, program=ins.RHODES, velocity=(36, 46),
               high=3000)
    _pad(m, plan, ins.WARM_PAD, -3, centre=57)


def mild_echo(m):
    plan, beat = _plan(m, "minor", 72)
    _tune(m, plan, beat, 0, low=65, high=80)
    _piano_arp(m, plan, beat * 2, -6, [0, 1, 2, 1], centre=55, velocity=(32, 42),
               echo=(beat * 0.75, 0.45, 0.5))
    _strings(m, plan, -4, centre=57, arc=_arc(m, 0.3, 0.8, 0.6))


def warm_contour(m):
    plan, beat = _plan(m, "major", 66, roots=(45, 46, 48, 50))
    _pad(m, plan, ins.WARM_PAD, 0, centre=57)
    _strings(m, plan, -3, program=ins.CELLO, centre=50, arc=_arc(m, 0.5, 0.9, 0.6), high=2500)
    _piano_arp(m, plan, beat, -5, [0, 2, 1, 3], centre=64, program=ins.RHODES,
               velocity=(34, 44), high=3000)


def dream_board(m):
    plan, beat = _plan(m, "lydian", 62)
    _pad(m, plan, ins.HALO, 0, centre=62)
    _piano_arp(m, plan, beat, -5, [0, 2, 1, 3], centre=72, program=ins.VIBES,
               velocity=(30, 42), echo=(beat * 1.5, 0.5, 0.5), high=4000)
    _pad(m, plan, ins.SPACE_VOICE, -8, centre=55)


def golden_outline(m):
    plan, beat = _plan(m, "major", 70)
    _piano_arp(m, plan, beat / 2, 0, [0, 1, 2, 1, 3, 1, 2, 1], centre=62)
    _strings(m, plan, -3, arc=_arc(m, 0.4, 1.0, 0.6))
    _piano_arp(m, plan, beat, -9, [0, 2, 1, 3], centre=72, program=ins.HARP, velocity=(38, 50))


TRACKS = [afterglow_draft, glass_margins, paper_horizon, slow_bloom, luminous_draft,
          velvet_margin, soft_prism, idea_river, wide_canvas, light_chamber, color_study,
          sketch_field, mild_echo, warm_contour, dream_board, golden_outline]

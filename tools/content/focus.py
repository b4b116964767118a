"""Focus recipes: drones and held pads that change chord rarely (every 16
to 48 s), sparse felt piano where the title asks for it, and very little
else moving. Each track is two or three long sections with their own
progression; a second layer enters or rests between them, so the texture
turns over without drawing attention. The low end is kept restrained and
every layer reaches well above 200 Hz, so a track stays present on small
speakers; the top end stays soft but not dull."""

from . import compose, dsp, instruments as ins, nature

# The General MIDI pads and pianos are dark; a shelf brings their upper
# harmonics forward so the tracks read as clear rather than muffled.
LIFT = (2500.0, 6.0)


def _plan(m, mode, slot, form, roots=(45, 47, 48, 50, 52, 53)):
    root = int(m.rng.choice(roots))
    return compose.Plan.sectioned(m.rng, root, mode, slot, m.duration, form)


def _drone(m, plan, level, octave=0, brightness=0.5, fifth=True, high=3200, name="drone"):
    """Drone on the key's root, with its octave above for presence."""
    f = 440.0 * 2 ** ((plan.root + 12 * octave - 69) / 12)
    x = dsp.drone(m.child_rng(), m.n, f, partials=20, brightness=brightness)
    if fifth:
        x += 0.6 * dsp.drone(m.child_rng(), m.n, f * 1.5, brightness=brightness * 0.8)
    x += 0.5 * dsp.drone(m.child_rng(), m.n, f * 2, partials=6, brightness=brightness * 0.8)
    x = dsp.shelf(dsp.lowpass(dsp.highpass(x, 70, 2), high, 2), *LIFT)
    m.add(dsp.reverb(m.child_rng(), x, 4.0, 0.35), level, name)


def _pad(m, plan, program, level, centre=60, high=4500, low=100, seventh=False, velocity=46,
         swell=0.15, sections=None, name="pad"):
    windows = plan.spans(sections) if sections else None
    part = compose.pad(plan, program, centre=centre, velocity=velocity, overlap=4.0,
                       seventh=seventh, swell=swell, windows=windows)
    m.add_part(part, level, name, reverb=(5.0, 0.4), high=high, low=low, lift=LIFT)


def _felt(m, plan, level, density=0.35, low=55, high=79, hiss=-34.0, sections=None):
    windows = plan.spans(sections) if sections else None
    part = compose.felt_piano(m.rng, plan, density=density, low=low, high=high, windows=windows)
    m.add_part(part, level, "felt piano", high=4200, low=110, reverb=(3.5, 0.35),
               tape={"wow_ms": 0.5, "hiss_db": hiss}, gain=1.0, lift=LIFT)


def single_thread(m):
    plan = _plan(m, "minor", 32.0, "AB", roots=(45, 47, 48))
    _drone(m, plan, 0, brightness=0.6, high=3000)
    _pad(m, plan, ins.SPACE_VOICE, -4, centre=60, high=3500, sections="A")
    _pad(m, plan, ins.WARM_PAD, -5, centre=62, high=3500, sections="B", name="second pad")


def clear_frame(m):
    plan = _plan(m, "major", 24.0, "ABA")
    _pad(m, plan, ins.WARM_PAD, 0, centre=60, high=4500)
    _pad(m, plan, ins.SLOW_STRINGS, -8, centre=67, high=5000, low=200, sections="B",
         velocity=38, name="high strings")
    m.add(nature.noise_bed(m.child_rng(), m.n, -3.5, 200, 4000, 0.05), -16, "air")


def quiet_scope(m):
    plan = _plan(m, "dorian", 24.0, "AAB")
    _drone(m, plan, -3, brightness=0.5, high=3000)
    _pad(m, plan, ins.HALO, -2, centre=62, high=4500)
    m.add(nature.noise_bed(m.child_rng(), m.n, -4.5, 80, 3000, 0.05), -15, "bed")


def north_window(m):
    plan = _plan(m, "lydian", 20.0, "ABB", roots=(52, 53, 55))
    _pad(m, plan, ins.HALO, 0, centre=70, high=7000, low=180)
    _pad(m, plan, ins.SLOW_STRINGS, -6, centre=60, high=5000, low=150, velocity=40)


def still_array(m):
    plan = _plan(m, "major", 20.0, "ABAB")
    _pad(m, plan, ins.BOWED_GLASS, 0, centre=67, high=6000, low=140)
    _pad(m, plan, ins.HALO, -8, centre=60, high=4500, low=140, seventh=True)
    m.add(nature.noise_bed(m.child_rng(), m.n, -3.0, 300, 5000, 0.05), -17, "air")


def felt_signal(m):
    plan = _plan(m, "major", 16.0, "ABA", roots=(48, 50, 53, 55))
    _felt(m, plan, 0, density=0.5, hiss=-30.0)
    _pad(m, plan, ins.WARM_PAD, -5, centre=57, high=3500)
    _pad(m, plan, ins.SLOW_STRINGS, -12, centre=64, high=3500, sections="B", velocity=36,
         name="strings")


def soft_grid(m):
    plan = _plan(m, "dorian", 24.0, "AB")
    beat = 60.0 / float(m.rng.choice([66, 70, 72]))
    part = compose.arpeggio(m.rng, plan, beat * 2, [0, -1, 2, -1, 1, -1, -1, -1], centre=66,
                            velocity=(28, 38), program=ins.RHODES, pedal=False,
                            length_beats=1.2, variations={"B": [0, -1, 1, -1, -1, 2, -1, -1]})
    m.add_part(part, 0, "soft grid", high=5000, low=150, reverb=(4.0, 0.45), gain=1.0,
               lift=LIFT)
    _drone(m, plan, -2, brightness=0.8, high=4500)
    m.add(nature.noise_bed(m.child_rng(), m.n, -3.0, 300, 5000, 0.05), -15, "air")


def slow_circuit(m):
    plan = _plan(m, "minor", 24.0, "ABA")
    _felt(m, plan, 0, density=0.35, low=52, high=76, hiss=-38.0)
    _drone(m, plan, -3, brightness=0.55, high=3200)


def grey_study(m):
    plan = _plan(m, "minor", 48.0, "AB")
    _drone(m, plan, 0, brightness=0.5, fifth=True, high=3000)
    m.add(nature.noise_bed(m.child_rng(), m.n, -4.0, 120, 3000, 0.04), -9, "grey noise")
    _pad(m, plan, ins.CHOIR, -9, centre=57, high=3200, velocity=36)


def calm_syntax(m):
    plan = _plan(m, "major", 16.0, "AABB")
    _pad(m, plan, ins.HALO, 0, centre=62, high=5000, seventh=True, swell=0.1)
    part = compose.felt_piano(m.rng, plan, density=0.2, low=60, high=79, program=ins.RHODES,
                              velocity=(30, 40), dyads=0.1)
    m.add_part(part, -6, "rhodes", high=4500, low=150, reverb=(4.0, 0.4), gain=1.0, lift=LIFT)


def long_form(m):
    plan = _plan(m, "major", 28.0, "ABA")
    _pad(m, plan, ins.SLOW_STRINGS, 0, centre=58, high=4500, velocity=50)
    _pad(m, plan, ins.WARM_PAD, -6, centre=52, high=3000)


def signal_glass(m):
    plan = _plan(m, "lydian", 20.0, "AB", roots=(53, 55, 57))
    _pad(m, plan, ins.BOWED_GLASS, 0, centre=72, high=7000, low=250)
    _pad(m, plan, ins.WARM_PAD, -8, centre=60, high=3500, low=150, swell=0.1, name="under pad")
    part = compose.felt_piano(m.rng, plan, density=0.15, low=79, high=91, program=ins.CELESTA,
                              velocity=(24, 34), dyads=0.0, windows=plan.spans("B"))
    m.add_part(part, -10, "glass bells", high=6000, low=400, reverb=(5.0, 0.55), gain=1.0,
               lift=LIFT)
    m.add(nature.noise_bed(m.child_rng(), m.n, -2.0, 2500, 7000, 0.05), -20, "upper air")


def night_draft(m):
    plan = _plan(m, "minor", 32.0, "ABA", roots=(43, 45, 46))
    _drone(m, plan, 0, brightness=0.55, high=2800)
    part = compose.felt_piano(m.rng, plan, density=0.15, low=50, high=69, velocity=(24, 34))
    m.add_part(part, -4, "low piano", high=3500, low=90, reverb=(5.0, 0.45), gain=1.0, lift=LIFT)


def open_margin(m):
    plan = _plan(m, "major", 20.0, "AAB", roots=(50, 52, 53, 55))
    _pad(m, plan, ins.STRINGS, 0, centre=62, high=6000, low=120, velocity=46)
    _pad(m, plan, ins.WARM_PAD, -5, centre=64, high=5000, low=100, name="warm pad")


def static_bloom(m):
    plan = _plan(m, "lydian", 30.0, "AB")
    _pad(m, plan, ins.HALO, 0, centre=62, high=5000, swell=0.2)
    _pad(m, plan, ins.SWEEP, -8, centre=55, high=3500, swell=0.15)


def deep_channel(m):
    plan = _plan(m, "dorian", 24.0, "ABB", roots=(45, 47, 48))
    _drone(m, plan, -3, brightness=0.6, high=3500)
    _pad(m, plan, ins.WARM_PAD, 0, centre=60, high=6000, low=120)
    _pad(m, plan, ins.HALO, -8, centre=72, high=7000, low=300)


TRACKS = [single_thread, clear_frame, quiet_scope, north_window, still_array, felt_signal,
          soft_grid, slow_circuit, grey_study, calm_syntax, long_form, signal_glass,
          night_draft, open_margin, static_bloom, deep_channel]

"""Focus recipes: drones and held pads that change chord rarely (every 16
to 32 s), sparse felt piano where the title asks for it, and very little
else moving. Low end is kept restrained, the top end soft."""

from . import compose, dsp, harmony, instruments as ins, nature


def _plan(m, mode, slot, roots=(45, 47, 48, 50, 52, 53)):
    root = int(m.rng.choice(roots))
    return compose.Plan(root, mode, harmony.choose_progression(m.rng, mode), slot, m.duration)


def _drone(m, plan, level, octave=-1, brightness=0.35, fifth=True, high=1800):
    f = 440.0 * 2 ** ((plan.root + 12 * octave - 69) / 12)
    x = dsp.drone(m.child_rng(), m.n, f, brightness=brightness)
    if fifth:
        x += 0.6 * dsp.drone(m.child_rng(), m.n, f * 1.5, brightness=brightness * 0.8)
    x = dsp.lowpass(x, high, 2)
    m.add(dsp.reverb(m.child_rng(), x, 4.0, 0.35), level, "drone")


def _pad(m, plan, program, level, centre=60, high=3000, low=80, seventh=False, velocity=46,
         swell=0.25):
    part = compose.pad(plan, program, centre=centre, velocity=velocity, overlap=4.0,
                       seventh=seventh, swell=swell)
    m.add_part(part, level, "pad", reverb=(5.0, 0.4), high=high, low=low)


def _felt(m, plan, level, density=0.35, low=55, high=79, hiss=-34.0):
    part = compose.felt_piano(m.rng, plan, density=density, low=low, high=high)
    m.add_part(part, level, "felt piano", high=2400, low=90, reverb=(3.5, 0.35),
               tape={"wow_ms": 0.5, "hiss_db": hiss}, gain=1.0)


def single_thread(m):
    plan = _plan(m, "minor", 32.0, roots=(45, 47, 48))
    _drone(m, plan, 0, octave=-1, brightness=0.25, high=1200)
    _pad(m, plan, ins.SPACE_VOICE, -8, centre=52, high=1500)


def clear_frame(m):
    plan = _plan(m, "major", 24.0)
    _pad(m, plan, ins.WARM_PAD, 0, centre=60, high=2800)
    m.add(nature.noise_bed(m.child_rng(), m.n, -3.5, 200, 3500, 0.05), -14, "air")


def quiet_scope(m):
    plan = _plan(m, "dorian", 24.0)
    _drone(m, plan, -3, brightness=0.3, high=1400)
    _pad(m, plan, ins.HALO, -2, centre=62, high=3000)
    m.add(nature.noise_bed(m.child_rng(), m.n, -4.5, 60, 2000, 0.05), -14, "bed")


def north_window(m):
    plan = _plan(m, "lydian", 20.0, roots=(52, 53, 55))
    _pad(m, plan, ins.HALO, 0, centre=70, high=6000, low=180)
    _pad(m, plan, ins.SLOW_STRINGS, -6, centre=60, high=3500, low=150, velocity=40)


def still_array(m):
    plan = _plan(m, "major", 20.0)
    _pad(m, plan, ins.BOWED_GLASS, 0, centre=62, high=3200, low=140)
    _pad(m, plan, ins.WARM_PAD, -5, centre=55, high=2000, low=120, seventh=True)


def felt_signal(m):
    plan = _plan(m, "major", 16.0, roots=(48, 50, 53, 55))
    _felt(m, plan, 0, density=0.45, hiss=-30.0)
    _pad(m, plan, ins.WARM_PAD, -9, centre=57, high=1800)


def soft_grid(m):
    plan = _plan(m, "dorian", 24.0)
    beat = 60.0 / float(m.rng.choice([66, 70, 72]))
    part = compose.arpeggio(m.rng, plan, beat * 2, [0, -1, 2, -1, 1, -1, -1, -1], centre=66,
                            velocity=(28, 38), program=ins.RHODES, pedal=False,
                            length_beats=1.2)
    m.add_part(part, -4, "soft grid", high=3000, low=150, reverb=(4.0, 0.45), gain=1.0)
    _drone(m, plan, 0, brightness=0.3, high=1500)


def slow_circuit(m):
    plan = _plan(m, "minor", 24.0)
    _felt(m, plan, 0, density=0.3, low=50, high=74, hiss=-38.0)
    _drone(m, plan, -5, brightness=0.3, high=1300)


def grey_study(m):
    plan = _plan(m, "minor", 48.0)
    _drone(m, plan, 0, brightness=0.4, fifth=True, high=1600)
    m.add(nature.noise_bed(m.child_rng(), m.n, -4.0, 80, 2200, 0.04), -8, "grey noise")
    _pad(m, plan, ins.CHOIR, -10, centre=57, high=2000, velocity=36)


def calm_syntax(m):
    plan = _plan(m, "major", 16.0)
    _pad(m, plan, ins.WARM_PAD, 0, centre=60, high=2800, seventh=True)
    part = compose.felt_piano(m.rng, plan, density=0.2, low=60, high=79, program=ins.RHODES,
                              velocity=(30, 40), dyads=0.1)
    m.add_part(part, -6, "rhodes", high=3000, low=150, reverb=(4.0, 0.4), gain=1.0)


def long_form(m):
    plan = _plan(m, "major", 28.0)
    _pad(m, plan, ins.SLOW_STRINGS, 0, centre=58, high=3000, velocity=50)
    _pad(m, plan, ins.WARM_PAD, -6, centre=52, high=1800)


def signal_glass(m):
    plan = _plan(m, "lydian", 20.0, roots=(53, 55, 57))
    _pad(m, plan, ins.BOWED_GLASS, 0, centre=72, high=6500, low=250)
    part = compose.felt_piano(m.rng, plan, density=0.15, low=79, high=91, program=ins.CELESTA,
                              velocity=(24, 34), dyads=0.0)
    m.add_part(part, -9, "glass bells", high=5500, low=400, reverb=(5.0, 0.55), gain=1.0)
    m.add(nature.noise_bed(m.child_rng(), m.n, -2.0, 2500, 7000, 0.1), -20, "upper air")


def night_draft(m):
    plan = _plan(m, "minor", 32.0, roots=(43, 45, 46))
    _drone(m, plan, 0, octave=-1, brightness=0.2, high=900)
    part = compose.felt_piano(m.rng, plan, density=0.12, low=45, high=64, velocity=(24, 34))
    m.add_part(part, -5, "low piano", high=1500, low=60, reverb=(5.0, 0.45), gain=1.0)


def open_margin(m):
    plan = _plan(m, "major", 20.0, roots=(50, 52, 53, 55))
    _pad(m, plan, ins.WARM_PAD, 0, centre=64, high=3500, low=100, seventh=False)
    _pad(m, plan, ins.STRINGS, -5, centre=57, high=3000, low=120, velocity=44)


def static_bloom(m):
    plan = _plan(m, "lydian", 30.0)
    _pad(m, plan, ins.HALO, 0, centre=62, high=3500, swell=0.6)
    _pad(m, plan, ins.SWEEP, -8, centre=55, high=2500, swell=0.5)


def deep_channel(m):
    plan = _plan(m, "dorian", 24.0, roots=(45, 47, 48))
    _drone(m, plan, -2, octave=-1, brightness=0.3, high=1000)
    _pad(m, plan, ins.WARM_PAD, 0, centre=60, high=4500, low=120)
    _pad(m, plan, ins.HALO, -8, centre=72, high=6000, low=300)


TRACKS = [single_thread, clear_frame, quiet_scope, north_window, still_array, felt_signal,
          soft_grid, slow_circuit, grey_study, calm_syntax, long_form, signal_glass,
          night_draft, open_margin, static_bloom, deep_channel]

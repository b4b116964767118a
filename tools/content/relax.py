"""Relaxation recipes: weather, water and warm noise first; where a title
asks for drift or a horizon, a very soft pad sits underneath, its chords
changing by section (each track its own form) and resting for a section
where the form says so. Levels are in LU relative to the track's main
bed."""

from . import compose, instruments as ins, nature


def _pad(m, program, mode="major", slot=16.0, level=-9.0, centre=60, root=None,
         high=3000, seventh=False, velocity=44, form="AB", sections=None):
    root = root if root is not None else int(m.rng.choice([48, 50, 51, 53, 55, 56]))
    plan = compose.Plan.sectioned(m.rng, root, mode, slot, m.duration, form)
    part = compose.pad(plan, program, centre=centre, velocity=velocity, overlap=4.0,
                       seventh=seventh, swell=0.25,
                       windows=plan.spans(sections) if sections else None)
    m.add_part(part, level, "pad", reverb=(5.0, 0.45), high=high, low=90)


def rain_veil(m):
    m.add(nature.rain(m.child_rng(), m.n, density=1.0, drops=0.4, brightness=4800), 0, "rain")
    m.add(nature.noise_bed(m.child_rng(), m.n, -6, 40, 1200), -6, "warm bed")


def quiet_thunder(m):
    m.add(nature.rain(m.child_rng(), m.n, density=0.6, drops=0.2, brightness=3800,
                      muffle=3200), 0, "rain")
    m.add(nature.thunder(m.child_rng(), m.n, count=5, distance=1.6), -2, "thunder")
    m.add(nature.wind(m.child_rng(), m.n, 150, 450, 0.5, 0.05, 0.2), -9, "low wind")


def coastline_loop(m):
    m.add(nature.waves(m.child_rng(), m.n, period=9.5, brightness=2400, foam=0.35, floor=1.6,
                       swing=0.15), 0, "surf")
    m.add(nature.wind(m.child_rng(), m.n, 300, 800, 0.5, 0.07, 0.3), -12, "sea air")


def misted_window(m):
    m.add(nature.rain(m.child_rng(), m.n, density=0.45, drops=1.2, brightness=5200), 0,
          "rain on glass")
    _pad(m, ins.HALO, "lydian", slot=18.0, level=-7.0, centre=67, high=4500, form="ABA")


def soft_shelter(m):
    m.add(nature.noise_bed(m.child_rng(), m.n, -5, 50, 2200, 0.08), 0, "brown noise")
    m.add(nature.rain(m.child_rng(), m.n, density=0.5, drops=0.0, brightness=3000,
                      muffle=1600), -8, "rain on the roof")


def rain_ledger(m):
    m.add(nature.rain(m.child_rng(), m.n, density=0.8, drops=0.5, brightness=4300), 0, "rain")
    m.add(nature.thunder(m.child_rng(), m.n, count=2, distance=2.2), -6, "far thunder")
    m.add(nature.noise_bed(m.child_rng(), m.n, -6, 35, 600), -8, "pressure")


def still_shelter(m):
    m.add(nature.rain(m.child_rng(), m.n, density=0.9, drops=0.3, brightness=4000,
                      muffle=2200), 0, "rain outside")
    m.add(nature.noise_bed(m.child_rng(), m.n, -4.5, 60, 2500, 0.05), -9, "room tone")


def cloud_drift(m):
    m.add(nature.wind(m.child_rng(), m.n, 500, 1500, 0.45, 0.06, 0.5), 0, "high air")
    _pad(m, ins.WARM_PAD, "major", slot=20.0, level=-3.0, centre=60, high=3000, form="AAB")


def warm_tide(m):
    m.add(nature.waves(m.child_rng(), m.n, period=13.0, brightness=1500, foam=0.25,
                       floor=0.5, swing=0.3), 0, "slow surf")
    m.add(nature.noise_bed(m.child_rng(), m.n, -6, 35, 700), -8, "warm depth")


def quiet_harbor(m):
    m.add(nature.waves(m.child_rng(), m.n, period=3.6, brightness=900, foam=0.1,
                       floor=0.55, swing=0.3), 0, "lapping water")
    m.add(nature.wind(m.child_rng(), m.n, 200, 600, 0.4, 0.05, 0.2), -7, "harbour wind")
    _pad(m, ins.SLOW_STRINGS, "major", slot=20.0, level=-12.0, centre=55, high=2500,
         velocity=40, form="ABC", sections="AC")


def soft_meadow(m):
    m.add(nature.wind(m.child_rng(), m.n, 600, 1600, 0.55, 0.09, 0.6), 0, "grass wind")
    m.add(nature.insects(m.child_rng(), m.n, count=2, pitch=3800), -17, "far insects")
    _pad(m, ins.WARM_PAD, "mixolydian", slot=18.0, level=-8.0, centre=62, high=3000,
         form="ABB")


def night_hush(m):
    m.add(nature.noise_bed(m.child_rng(), m.n, -4.5, 50, 2000, 0.06), 0, "night air")
    m.add(nature.insects(m.child_rng(), m.n, count=4, pitch=4400), -12, "crickets")
    _pad(m, ins.SPACE_VOICE, "minor", slot=22.0, level=-9.0, centre=55, high=2400,
         velocity=40, form="AB")


def pale_current(m):
    m.add(nature.waves(m.child_rng(), m.n, period=17.0, brightness=1200, foam=0.15,
                       floor=0.5, swing=0.3), 0, "long swell")
    _pad(m, ins.BOWED_GLASS, "dorian", slot=16.0, level=-4.0, centre=62, high=3500,
         form="ABAC")


def resting_air(m):
    m.add(nature.noise_bed(m.child_rng(), m.n, -3.5, 150, 4200, 0.1), 0, "air")
    m.add(nature.wind(m.child_rng(), m.n, 350, 900, 0.3, 0.04, 0.2), -6, "soft draught")


def low_horizon(m):
    m.add(nature.wind(m.child_rng(), m.n, 180, 520, 0.5, 0.05, 0.25), 0, "distant wind")
    m.add(nature.insects(m.child_rng(), m.n, count=3, pitch=3600), -15, "field insects")
    m.add(nature.rain(m.child_rng(), m.n, density=0.15, drops=0.0, brightness=2500,
                      muffle=1500), -12, "far shower")
    _pad(m, ins.WARM_PAD, "major", slot=24.0, level=-5.0, centre=55, high=2400, velocity=40,
         form="AB")


def calm_field(m):
    m.add(nature.noise_bed(m.child_rng(), m.n, -4.5, 45, 2200, 0.08), 0, "steady bed")
    m.add(nature.rain(m.child_rng(), m.n, density=0.3, drops=0.1, brightness=3500,
                      muffle=2500), -7, "light rain")
    _pad(m, ins.HALO, "major", slot=20.0, level=-7.0, centre=60, high=3000, form="ABCA",
         sections="ABA")


TRACKS = [rain_veil, quiet_thunder, coastline_loop, misted_window, soft_shelter, rain_ledger,
          still_shelter, cloud_drift, warm_tide, quiet_harbor, soft_meadow, night_hush,
          pale_current, resting_air, low_horizon, calm_field]

#!/usr/bin/env python3
"""Fits the measured flight model's free coefficients to tour averages and prints them.

    python3 scripts/fit-measured-model.py [--fit pga-2019,lpga-2023] [--iterations 25] [--jobs N]

Reads data/tour-averages-*.csv (launch, carry, apex) and data/tour-averages-descent.csv (the
landing angles), flies every row with the model of src/flight/measured_model.cpp (the same
equations, in plain Python: no packages needed), fits the free coefficients on the sets named by
--fit (carry in per cent over 4, apex in yards over 3 and landing angle in degrees over 3, each
to the fourth power, summed) with each coefficient held inside the range its sources give, and
prints the initialiser of kMeasuredCoefficients and a table of every set's rows, each marked
fitted or checked. The C++ test MeasuredValidation flies the same rows with the library itself.

Besides the rows the fit holds three published rules as soft targets: a tour drive (171 mph,
10.4 deg, 2545 rpm) carries 4.6 to 7.4 % farther at 5000 ft and 5 to 11 yd farther at 90 F
than at 50 F (the rules say 5.8 % and 8 yd),
and the longest carry at 150 and 170 mph lies at a launch and spin of the optimisers' charts
(a carry-weighted mean launch at most 17.5 and 16.5 deg, spin at least 2000 rpm, over a coarse
grid). The fit flies the landing between its two records (a carry and angle smooth in the
coefficients); the table printed flies it as the library does, to the first record below.
"""
import argparse
import csv
import math
import multiprocessing
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.path.join(ROOT, "data")
SETS = ["pga-2019", "pga-2023", "lpga-2023"]

# The coefficients in the order of struct MeasuredCoefficients, the fixed ones' values and the
# free ones' ranges (see the sources in src/flight/measured_model.cpp).
FIXED = {}
FREE = {
    "DragFloor": (0.17, 0.25),
    "DragReynoldsExponent": (0.0, 0.5),
    "DragSpinLinear": (0.1, 0.45),
    "DragSpinSquare": (-0.6, 0.8),
    "DragSpinCap": (0.3, 0.8),
    "DragSubcritical": (0.4, 0.55),
    "CrisisReynolds": (6e4, 9e4),
    "CrisisWidth": (5000.0, 15000.0),
    "CrisisSpinScale": (0.02, 1.0),
    "LiftMax": (0.25, 0.7),
    "LiftHalfSpin": (0.05, 0.5),
    "LiftRampSpin": (0.04, 0.06),
    "LiftReynoldsExponent": (0.0, 0.35),
    "LiftReynoldsPeak": (8.6e4, 1e5),
    "LiftReynoldsDip": (0.0, 0.368),
    "SpinDecay": (2.0e-5, 2.5e-5),
}
ORDER = ["DragFloor", "DragReynoldsExponent", "DragSpinLinear", "DragSpinSquare", "DragSpinCap",
         "DragSubcritical", "CrisisReynolds", "CrisisWidth", "CrisisSpinScale", "LiftMax", "LiftHalfSpin",
         "LiftRampSpin", "LiftReynoldsExponent", "LiftReynoldsPeak", "LiftReynoldsDip", "SpinDecay"]

MASS, DIAMETER = 0.04593, 0.04267
RADIUS = DIAMETER / 2
AREA = math.pi * RADIUS * RADIUS
G = 9.80665
YARDS_PER_METRE = 1.09361


def rows(name):
    path = os.path.join(DATA, f"tour-averages-{name}.csv")
    with open(path, encoding="utf-8") as f:
        lines = [line for line in f if not line.startswith("#")]
    descent = {}
    with open(os.path.join(DATA, "tour-averages-descent.csv"), encoding="utf-8") as f:
        for r in csv.DictReader(line for line in f if not line.startswith("#")):
            descent[(r["set"], r["label"])] = float(r["descent_deg"])
    out = []
    for r in csv.DictReader(lines):
        out.append({"label": r["label"], "speed": float(r["ball_speed_mph"]), "vla": float(r["vla_deg"]),
                    "spin": float(r["spin_rpm"]), "altitude": float(r["altitude_ft"]),
                    "temperature": float(r["temperature_f"]), "carry": float(r["carry_yd"]),
                    "apex": float(r["apex_yd"]), "descent": descent[(name, r["label"])]})
    return out


def pressure_pa(altitude_ft):
    psi = 2.7182811828459 ** ((altitude_ft * -0.3048) * 0.0001185583148) * 1013.25 * 0.0145037738
    return psi * 6894.76


def air(temperature_f, humidity_pct, pressure):
    kelvin = (temperature_f + 459.67) * 5.0 / 9.0
    celsius = (temperature_f - 32.0) * 5.0 / 9.0
    vapour = 10.0 ** ((celsius * 7.5) / (celsius + 237.3)) * 6.1078 * 100.0 * humidity_pct / 100.0
    density = ((pressure - vapour) * 0.0289647 + vapour * 0.01801528) / (8.314462618 * kelvin)
    viscosity = 1.458e-6 * kelvin * math.sqrt(kelvin) / (kelvin + 110.4)
    return density, viscosity


def drag(c, re, s):
    s = abs(s)
    top = c["DragSpinCap"]
    if c["DragSpinSquare"] < 0:
        top = min(top, -c["DragSpinLinear"] / (2 * c["DragSpinSquare"]))
    t = min(s, top)
    floor = c["DragFloor"] * (re / 1.5e5) ** -c["DragReynoldsExponent"]
    crisis = (c["DragSubcritical"] - c["DragFloor"]) / (1 + math.exp(min(700, (re - c["CrisisReynolds"]) / c["CrisisWidth"])))
    return floor + c["DragSpinLinear"] * t + c["DragSpinSquare"] * t * t + crisis / (1 + (s / c["CrisisSpinScale"]) ** 2)


def lift(c, re, s):
    s0, h, top = c["LiftRampSpin"], c["LiftHalfSpin"], c["LiftMax"]
    if s >= s0:
        shape = top * s / (s + h)
    else:
        v, m, t = top * s0 / (s0 + h), top * h / ((s0 + h) * (s0 + h)), s / s0
        shape = (3 * v - m * s0) * t * t + (m * s0 - 2 * v) * t * t * t
    peak = c["LiftReynoldsPeak"]
    if re >= peak:
        return shape * (re / 1e5) ** -c["LiftReynoldsExponent"]
    return shape * (peak / 1e5) ** -c["LiftReynoldsExponent"] * (re / peak) ** c["LiftReynoldsDip"]


def fly(c, speed_mph, vla_deg, spin_rpm, altitude_ft=0.0, temperature_f=75.0, humidity_pct=40.0, smooth=False):
    """Carry (yd), apex (yd) and landing angle (deg) at the first 0.01 s record on the ground
    (smooth: where the line between the last two records meets it)."""
    density, viscosity = air(temperature_f, humidity_pct, pressure_pa(altitude_ft))
    k = 0.5 * density * AREA / MASS
    v = speed_mph * 0.44704
    a = math.radians(vla_deg)
    state = [0.0, 0.0, v * math.cos(a), v * math.sin(a), spin_rpm * 2 * math.pi / 60]

    def derivative(s):
        vx, vy, w = s[2], s[3], s[4]
        speed = math.hypot(vx, vy)
        re = density * speed * DIAMETER / viscosity
        sf = RADIUS * w / speed
        d, l = drag(c, re, sf) * k * speed, lift(c, re, sf) * k * speed
        return [vx, vy, -d * vx - l * vy, -G - d * vy + l * vx, -c["SpinDecay"] * speed / RADIUS * w]

    h = 0.01
    apex = 0.0
    last = state
    for _ in range(1999):
        last = state
        k1 = derivative(state)
        k2 = derivative([x + d * h / 2 for x, d in zip(state, k1)])
        k3 = derivative([x + d * h / 2 for x, d in zip(state, k2)])
        k4 = derivative([x + d * h for x, d in zip(state, k3)])
        state = [x + (p + 2 * q + 2 * r + t) * (h / 6) for x, p, q, r, t in zip(state, k1, k2, k3, k4)]
        apex = max(apex, state[1])
        if state[1] <= 0 and state[3] < 0:
            break
    if smooth and last[1] > state[1]:
        f = last[1] / (last[1] - state[1])
        state = [a + f * (b - a) for a, b in zip(last, state)]
    return (state[0] * YARDS_PER_METRE, apex * YARDS_PER_METRE,
            math.degrees(math.atan2(-state[3], state[2])))


DRIVE = (171.0, 10.4, 2545.0)
OPTIMA = ((150.0, 17.5), (170.0, 16.5))  # ball speed, the highest mean launch of its optimum


def residuals(c, data):
    out = []
    for r in data:
        carry, apex, descent = fly(c, r["speed"], r["vla"], r["spin"], r["altitude"], r["temperature"], smooth=True)
        # Each miss over its tolerance, squared with its sign: the fit sums their fourth powers,
        # so it spends its freedom on the rows furthest out rather than on rows already inside.
        misses = ((carry / r["carry"] - 1) * 100 / 4, (apex - r["apex"]) / 3,
                  (descent - r["descent"]) / 3)
        out += [x * abs(x) for x in misses]
    # The published rules (+1.16 % per 1000 ft, about 2 yd per 10 F), held inside bands a little
    # narrower than the checks' 4 to 8 % and 4 to 12 yd.
    sea, mile = fly(c, *DRIVE, smooth=True)[0], fly(c, *DRIVE, 5000.0, smooth=True)[0]
    cold, warm = fly(c, *DRIVE, 0.0, 50.0, smooth=True)[0], fly(c, *DRIVE, 0.0, 90.0, smooth=True)[0]
    gain, yards = (mile / sea - 1) * 100, warm - cold
    out += [max(0.0, 4.6 - gain, gain - 7.4) / 0.3, max(0.0, 5.0 - yards, yards - 11.0) / 0.5]
    # The optimum: launch and spin weighted by how close each grid launch comes to the longest.
    for speed, highest in OPTIMA:
        grid = [(v, w, fly(c, speed, v, w, smooth=True)[0]) for v in range(8, 27, 2) for w in range(1200, 3700, 300)]
        best = max(g[2] for g in grid)
        weights = [math.exp((g[2] - best) / 1.5) for g in grid]
        total = sum(weights)
        vla = sum(x * g[0] for x, g in zip(weights, grid)) / total
        spin = sum(x * g[1] for x, g in zip(weights, grid)) / total
        out += [max(0.0, vla - highest) / 0.5, max(0.0, 2000.0 - spin) / 100.0]
    return out


def coefficients(u):
    c = dict(FIXED)
    for x, (name, (lo, hi)) in zip(u, FREE.items()):
        c[name] = lo + (hi - lo) / (1 + math.exp(-max(-40.0, min(40.0, x))))
    return c


def solve(a, b):
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for i in range(n):
        p = max(range(i, n), key=lambda r: abs(m[r][i]))
        m[i], m[p] = m[p], m[i]
        for r in range(n):
            if r != i:
                f = m[r][i] / m[i][i]
                for col in range(i, n + 1):
                    m[r][col] -= f * m[i][col]
    return [m[i][n] / m[i][i] for i in range(n)]


# Where the fit starts: a previous run's result (its digits as printed), inside every range.
START = {"DragFloor": 0.244028, "DragReynoldsExponent": 0.123255, "DragSpinLinear": 0.100007,
         "DragSpinSquare": 0.324107, "DragSpinCap": 0.400718, "DragSubcritical": 0.549997,
         "CrisisReynolds": 63617.4, "CrisisWidth": 5000.2, "CrisisSpinScale": 0.99998,
         "LiftMax": 0.426257, "LiftHalfSpin": 0.101891, "LiftRampSpin": 0.0400004,
         "LiftReynoldsExponent": 0.349993, "LiftReynoldsPeak": 86000.3,
         "LiftReynoldsDip": 0.263689, "SpinDecay": 2.49999e-05}


def start():
    u = []
    for name, (lo, hi) in FREE.items():
        f = (START[name] - lo) / (hi - lo)
        u.append(math.log(f / (1 - f)))
    return u


def _column(job):
    u, i, data = job
    du = u[:]
    du[i] += 1e-3
    return residuals(coefficients(du), data)


def fit(data, iterations, jobs):
    """Levenberg-Marquardt over the free coefficients, each mapped into its range."""
    u = start()
    r = residuals(coefficients(u), data)
    cost = sum(x * x for x in r)
    damping = 1e-2
    with multiprocessing.Pool(jobs) as pool:
        for _ in range(iterations):
            columns = pool.map(_column, [(u, i, data) for i in range(len(u))])
            jacobian = [[(a - b) / 1e-3 for a, b in zip(col, r)] for col in columns]
            jtj = [[sum(p * q for p, q in zip(ji, jj)) for jj in jacobian] for ji in jacobian]
            jtr = [sum(p * q for p, q in zip(ji, r)) for ji in jacobian]
            while damping < 1e6:
                a = [[jtj[i][j] + (damping * (jtj[i][i] + 1e-9) if i == j else 0.0) for j in range(len(u))]
                     for i in range(len(u))]
                trial = [x + d for x, d in zip(u, solve(a, [-x for x in jtr]))]
                tr = residuals(coefficients(trial), data)
                tc = sum(x * x for x in tr)
                if tc < cost:
                    u, r, cost, damping = trial, tr, tc, max(damping / 3, 1e-6)
                    break
                damping *= 4
            else:
                break
    return coefficients(u), cost


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fit", default="pga-2019,lpga-2023", help="sets to fit, comma-separated")
    parser.add_argument("--iterations", type=int, default=25)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()
    fitted_on = args.fit.split(",")
    data = [r for name in fitted_on for r in rows(name)]
    c, cost = fit(data, args.iterations, args.jobs)
    print(f"// Fitted on {', '.join(fitted_on)} ({len(data)} rows; cost {cost:.3f}).")
    print("const MeasuredCoefficients kMeasuredCoefficients = {")
    for name in ORDER:
        print(f"    /*{name}=*/{c[name]:.6g},")
    print("};")
    print()
    print(f"{'set':10s} {'club':8s} {'carry':>14s} {'apex':>12s} {'landing':>12s}")
    for name in SETS:
        for r in rows(name):
            carry, apex, descent = fly(c, r["speed"], r["vla"], r["spin"], r["altitude"], r["temperature"])
            tag = "fitted" if name in fitted_on else "checked"
            print(f"{name:10s} {r['label']:8s} {carry:6.1f} {(carry / r['carry'] - 1) * 100:+5.1f}% "
                  f"{apex:5.1f} {apex - r['apex']:+5.1f} {descent:5.1f} {descent - r['descent']:+5.1f}  {tag}")


if __name__ == "__main__":
    main()

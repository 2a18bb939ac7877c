"""veldra session: per-club statistics of a range session, its outliers, dispersion ellipses,
gapping, carries normalised to standard conditions, and two sessions or clubs side by side."""
import csv
import io
import json
import math
import os
import statistics
import sys
import unittest
import xml.etree.ElementTree as ET

from cli_testing import InTempDir, ROOT, SVG, run

YD = 1e-9    # the JSON's numbers are the doubles computed: only rounding between sums
RATIO = 1e-9

HEADER = "label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,landing_lateral_yd,altitude_ft,temperature_f\n"
# Two clubs at 620 m (2034 ft) and 18 C (64.4 F); one driver topped well short of the rest.
ROWS = [
    ("Driver", 167, 10.9, 0, 2600, 0, 281, 3),
    ("Driver", 165, 11.2, 0, 2700, 2, 276, -8),
    ("Driver", 168, 10.5, 1, 2500, -1, 285, 10),
    ("Driver", 166, 11.0, 0, 2650, 0, 279, 1),
    ("Driver", 166, 10.8, 0, 2620, 0, 283, -3),
    ("Driver", 150, 6.0, 0, 3500, 0, 205, -2),
    ("7-iron", 120, 16.0, 0, 7000, 0, 160, 2),
    ("7-iron", 121, 16.3, 0, 7100, 1, 163, -4),
    ("7-iron", 119, 16.1, 0, 6900, 0, 158, 5),
    ("7-iron", 120, 16.2, 0, 7050, 0, 161, 0),
]
ALTITUDE, TEMPERATURE = 2034, 64.4


def fixture(rows=ROWS):
    return HEADER + "".join(",".join(str(v) for v in r) + f",{ALTITUDE},{TEMPERATURE}\n" for r in rows)


def robust_outliers(carries):
    median = statistics.median(carries)
    mad = 1.4826 * statistics.median(abs(c - median) for c in carries)
    return [mad > 0 and abs(c - median) > 3 * mad for c in carries]


class Session(InTempDir):
    def session_json(self, *args, text=None):
        path = self.csv(text or fixture())
        return json.loads(run("session", path, "--format", "json", *args).stdout)

    def test_counts_medians_and_spread_are_the_files(self):
        doc = self.session_json()
        clubs = {c["club"]: c for c in doc["clubs"]}
        self.assertEqual(list(clubs), ["Driver", "7-iron"])
        for name, club in clubs.items():
            rows = [r for r in ROWS if r[0] == name]
            flags = robust_outliers([r[6] for r in rows])
            kept = [r for r, out in zip(rows, flags) if not out]
            self.assertEqual(club["count"], len(rows), name)
            self.assertEqual(club["outliers"], sum(flags), name)
            for key, column in (("carry_yd", 6), ("landing_lateral_yd", 7), ("ball_speed_mph", 1),
                                ("vla_deg", 2), ("spin_rpm", 4)):
                values = [r[column] for r in kept]
                stats = club[key]
                self.assertEqual(stats["count"], len(values), (name, key))
                self.assertAlmostEqual(stats["median"], statistics.median(values), delta=YD, msg=(name, key, stats))
                self.assertAlmostEqual(stats["mean"], statistics.mean(values), delta=YD, msg=(name, key, stats))
                self.assertAlmostEqual(stats["sd"], statistics.stdev(values), delta=YD, msg=(name, key, stats))
            self.assertEqual(club["sources"]["carry_yd"], "measured")
            # The file has no apex: the model's stands in, and says so.
            self.assertEqual(club["sources"]["apex_yd"], "model")
            self.assertEqual(club["apex_yd"]["count"], len(kept))
        self.assertEqual(clubs["Driver"]["outliers"], 1, "the topped drive is the robust rule's outlier")
        self.assertEqual([s["line"] for s in clubs["Driver"]["outlier_shots"]], [7])
        # Gapping between the median carries, longest first.
        gap = doc["gapping"][0]
        self.assertEqual((gap["from"], gap["to"]), ("Driver", "7-iron"))
        self.assertAlmostEqual(gap["gap_yd"], clubs["Driver"]["carry_yd"]["median"] - clubs["7-iron"]["carry_yd"]["median"], delta=YD)

    def test_keep_outliers_keeps_them_in_the_statistics(self):
        doc = self.session_json("--keep-outliers")
        driver = doc["clubs"][0]
        carries = [r[6] for r in ROWS if r[0] == "Driver"]
        self.assertEqual(driver["outliers"], 1)
        self.assertEqual(driver["carry_yd"]["count"], len(carries))
        self.assertAlmostEqual(driver["carry_yd"]["median"], statistics.median(carries), delta=YD)
        self.assertTrue(doc["rule"]["outliers_kept"])

    def test_ellipse_is_the_covariance_of_carry_and_lateral(self):
        doc = self.session_json()
        for club in doc["clubs"]:
            rows = [r for r in ROWS if r[0] == club["club"]]
            kept = [r for r, out in zip(rows, robust_outliers([r[6] for r in rows])) if not out]
            x = [r[6] for r in kept]
            y = [r[7] for r in kept]
            mx, my = statistics.mean(x), statistics.mean(y)
            n = len(x) - 1
            sxx = sum((a - mx) ** 2 for a in x) / n
            syy = sum((b - my) ** 2 for b in y) / n
            sxy = sum((a - mx) * (b - my) for a, b in zip(x, y)) / n
            e = club["ellipse"]
            # Its axes reproduce the covariance: trace, determinant, and the major axis's direction.
            self.assertAlmostEqual(e["major_sd_yd"] ** 2 + e["minor_sd_yd"] ** 2, sxx + syy, delta=1e-9, msg=e)
            self.assertAlmostEqual(e["major_sd_yd"] ** 2 * e["minor_sd_yd"] ** 2, sxx * syy - sxy ** 2,
                                   delta=1e-6 * sxx * syy, msg=e)
            a = math.radians(e["angle_deg"])
            along = sxx * math.cos(a) ** 2 + 2 * sxy * math.sin(a) * math.cos(a) + syy * math.sin(a) ** 2
            self.assertAlmostEqual(along, e["major_sd_yd"] ** 2, delta=1e-9, msg=e)
            self.assertAlmostEqual(e["center_carry_yd"], mx, delta=YD)
            self.assertEqual([s["semi_major_yd"] for s in e["sigmas"]],
                             [e["major_sd_yd"], 2 * e["major_sd_yd"]])

    def test_normalize_moves_a_driver_at_altitude_shorter(self):
        doc = self.session_json("--normalize")
        driver = doc["clubs"][0]
        ratio = driver["normalized_carry_yd"]["median"] / driver["carry_yd"]["median"]
        self.assertTrue(0.95 <= ratio <= 0.995, f"normalised / measured median carry {ratio}")
        self.assertIn("standard conditions", doc["rule"]["normalized"])
        # Already at the standard: nothing moves.
        at_standard = self.session_json("--normalize", "--to-altitude", str(ALTITUDE), "--to-temp", str(TEMPERATURE))
        for club in at_standard["clubs"]:
            self.assertAlmostEqual(club["normalized_carry_yd"]["median"], club["carry_yd"]["median"],
                                   delta=RATIO * club["carry_yd"]["median"], msg=club["club"])

    def test_two_clubs_and_two_sessions_side_by_side(self):
        doc = self.session_json("--clubs", "Driver,7-iron")
        pair = doc["side_by_side"][0]["carry_yd"]
        self.assertAlmostEqual(pair["difference"], pair["first_median"] - pair["second_median"], delta=YD)
        self.assertLessEqual(pair["ci_low"], pair["difference"], pair)
        self.assertGreaterEqual(pair["ci_high"], pair["difference"], pair)
        self.assertIn("bootstrap", doc["rule"]["interval"])
        # A second session 5 yd longer with every club: the difference is -5 and its interval holds it.
        longer = [r[:6] + (r[6] + 5,) + r[7:] for r in ROWS]
        other = self.csv(fixture(longer), name="later.csv")
        doc = self.session_json("--compare-with", other)
        for entry in doc["side_by_side"]:
            carry = entry["carry_yd"]
            self.assertAlmostEqual(carry["difference"], -5, delta=YD, msg=entry)
            self.assertLessEqual(carry["ci_low"], -5 + YD, entry)
            self.assertGreaterEqual(carry["ci_high"], -5 - YD, entry)

    def test_bad_input_is_named(self):
        path = self.csv(fixture() + "Driver,167,ten,0,2600,0,281,3,0,75\n")
        result = run("session", path, check=False)
        self.assertEqual(result.returncode, 2)
        self.assertIn(":12: column 3 (vla_deg): not a decimal number 'ten'", result.stderr)
        self.assertIn("Driver: 6 shots", result.stdout)
        for args, message in ((["--clubs", "Driver"], "expected two clubs A,B"),
                              (["--clubs", "Driver,Wedge"], "has no club 'Wedge'"),
                              (["--to-temp", "60"], "set the standard of --normalize"),
                              (["--gapping-plot", "gaps.png"], "plots are SVG")):
            result = run("session", self.csv(fixture()), *args, check=False)
            self.assertEqual(result.returncode, 1, args)
            self.assertIn(message, result.stderr, args)
            self.assertEqual(result.stdout, "", args)

    def test_csv_reads_as_the_json(self):
        path = self.csv(fixture())
        doc = json.loads(run("session", path, "--format", "json").stdout)
        text = run("session", path, "--format", "csv").stdout
        rows = list(csv.DictReader(io.StringIO("".join(l + "\n" for l in text.splitlines() if not l.startswith("#")))))
        by = {(r["club"], r["quantity"]): r for r in rows}
        for club in doc["clubs"]:
            row = by[(club["club"], "carry_yd")]
            self.assertEqual(float(row["median"]), club["carry_yd"]["median"])
            self.assertEqual(int(row["count"]), club["carry_yd"]["count"])

    def test_plot_draws_each_clubs_ellipses_at_one_scale(self):
        svg = self.path("dispersion.svg")
        doc = self.session_json("--plot", svg)
        root = ET.parse(svg).getroot()
        g = next(e for e in root.iter(SVG + "g") if e.get("id") == "dispersion")
        self.assertAlmostEqual(float(g.get("data-x-scale")), -float(g.get("data-y-scale")), delta=1e-9,
                               msg="downrange and lateral at one scale")
        ellipses = [e for e in root.iter(SVG + "path") if e.get("class") == "ellipse"]
        self.assertEqual(len(ellipses), 2 * len(doc["clubs"]))
        for e in ellipses:
            club = doc["clubs"][int(e.get("id").split("-")[1])]
            sigma = int(e.get("data-sigma"))
            self.assertAlmostEqual(float(e.get("data-semi-major-yd")), sigma * club["ellipse"]["major_sd_yd"], delta=1e-6)
        outliers = [e for e in root.iter(SVG + "path") if e.get("class") == "outlier"]
        self.assertEqual(len(outliers), 1)

    def test_gapping_plot_bars_are_the_median_carries_longest_first(self):
        svg = self.path("gapping.svg")
        doc = self.session_json("--gapping-plot", svg)
        root = ET.parse(svg).getroot()
        bars = [e for e in root.iter(SVG + "rect") if (e.get("id") or "").startswith("carry-")]
        medians = sorted((c["carry_yd"]["median"] for c in doc["clubs"]), reverse=True)
        bars.sort(key=lambda e: float(e.get("x")))
        self.assertEqual([float(b.get("data-yd")) for b in bars], medians)
        gaps = [float(t.get("data-gap")) for t in root.iter(SVG + "text") if t.get("class") == "gap"]
        self.assertEqual(gaps, [g["gap_yd"] for g in doc["gapping"]])

    def test_the_tuners_guide_shows_what_the_worked_session_prints(self):
        with open(os.path.join(ROOT, "docs", "tuners.md"), encoding="utf-8") as f:
            readme = f.read()
        command = "$ veldra session examples/range-session.csv --normalize\n"
        shown = readme[readme.index(command) + len(command):].split("```")[0]
        self.assertEqual(shown, run("session", os.path.join(ROOT, "examples", "range-session.csv"),
                                    "--normalize").stdout.replace(os.path.join(ROOT, "examples", "range-session.csv"),
                                                                   "examples/range-session.csv"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])

"""veldra optimize: the best launch and spin of a grid against the shots flown one by one, the
limits and fixed inputs it keeps, the band, its refusals, and its contour plot
(python3 test_optimize.py VELDRA)."""
import csv
import io
import json
import os
import re
import shutil
import subprocess
import unittest
import xml.etree.ElementTree as ET

from cli_testing import VELDRA, run, InTempDir, SVG, TOUR_FILES, panel

YD = 1e-3      # yards: a value as JSON and CSV print it against the same float printed again
PIXEL = 0.01   # coordinates are written with 6 significant digits
DEG = 1e-9     # launch angles and spins are grid values rounded to 1e-9


def measured_model_computed():
    """Whether the library computes the measured model: a probe shot's status."""
    return run("shot", "--speed", "150", "--vla", "12", "--spin", "2500", "--model", "measured",
               check=False).returncode == 0


MEASURED = measured_model_computed()
NOT_YET = "the library refuses the measured model (VELDRA_ERROR_OUT_OF_RANGE) until it is built in"


def optimize(*args):
    return json.loads(run("optimize", *args, "--format", "json").stdout)


def grid_rows(*args):
    out = run("optimize", *args, "--format", "csv").stdout
    return list(csv.DictReader(line for line in out.splitlines() if not line.startswith("#")))


def number(text):
    return float(text) if text != "" else None


class BestOfTheGrid(InTempDir):
    def batch_carries(self, rows, speed):
        """Each launch flown by veldra batch, by (vla, spin)."""
        shots = self.write("grid.csv", "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg\n" + "".join(
            f"{speed},{r['vla_deg']},0,{r['spin_rpm']},0\n" for r in rows))
        flown = csv.DictReader(io.StringIO(run("batch", shots, "--jobs", "2").stdout))
        return {(float(r["vla_deg"]), float(r["spin_rpm"])): float(r["carry_yd"]) for r in flown}

    def test_the_best_is_the_best_launch_flown_one_by_one(self):
        for speed in ("150", "110"):
            with self.subTest(speed=speed):
                best = optimize("--speed", speed)["best"]
                rows = grid_rows("--speed", speed)
                flown = self.batch_carries(rows, speed)
                self.assertEqual(len(flown), len({(r["vla_deg"], r["spin_rpm"]) for r in rows}))
                # Every launch's carry is the carry batch flies it to, and none beats the best.
                for r in rows:
                    key = (float(r["vla_deg"]), float(r["spin_rpm"]))
                    self.assertAlmostEqual(float(r["carry_yd"]), flown[key], delta=YD, msg=r)
                top = max(flown.values())
                self.assertGreaterEqual(best["carry_yd"], top - YD, f"best {best}, a launch carries {top}")
                # The reported carry is the carry of the reported launch.
                shot = json.loads(run("shot", "--speed", speed, "--vla", repr(best["vla_deg"]), "--spin",
                                      repr(best["spin_rpm"]), "--format", "json").stdout)
                self.assertAlmostEqual(shot["result"]["carry_yd"], best["carry_yd"], delta=YD)
                self.assertAlmostEqual(shot["result"]["apex_yd"], best["apex_yd"], delta=YD)
                self.assertAlmostEqual(shot["result"]["descent_deg"], best["descent_deg"], delta=YD)
                self.assertEqual(sum(r["best"] == "1" for r in rows), 1)

    def test_a_club_speed_and_smash_are_their_ball_speed(self):
        self.assertEqual(optimize("--club-speed", "100", "--smash", "1.5")["best"], optimize("--speed", "150")["best"])

    def test_the_threads_do_not_show(self):
        args = ("optimize", "--speed", "140", "--format", "csv")
        self.assertEqual(run(*args, "--jobs", "1").stdout, run(*args, "--jobs", "5").stdout)

    def test_json_names_the_optimum_and_the_band(self):
        doc = optimize("--speed", "150")
        self.assertEqual(doc["objective"], "carry")
        self.assertEqual(doc["model"], "classic")
        self.assertEqual(set(doc["best"]), {"vla_deg", "spin_rpm", "carry_yd", "total_yd", "apex_yd", "descent_deg"})
        self.assertIsNone(doc["best"]["total_yd"])  # no surface, no roll
        self.assertEqual(doc["band"]["within_pct"], 1)
        for key in ("vla_deg", "spin_rpm"):
            low, high = doc["band"][key]
            self.assertLessEqual(low, doc["best"][key] + 0.5 * (1 if key == "vla_deg" else 250))
            self.assertLessEqual(low, high)


class Band(unittest.TestCase):
    def test_the_band_is_every_launch_within_the_share_of_the_best(self):
        for within in ("1", "3"):
            with self.subTest(within=within):
                args = ("--speed", "150", "--within", within)
                doc = optimize(*args)
                floor = doc["best"]["carry_yd"] * (1 - float(within) / 100)
                coarse = [r for r in grid_rows(*args) if r["grid"] == "coarse"]
                inside = [r for r in coarse if r["meets_limits"] == "1" and float(r["carry_yd"]) >= floor]
                self.assertEqual([r["in_band"] == "1" for r in coarse], [r in inside for r in coarse])
                self.assertEqual(doc["band"]["launches"], len(inside))
                for key in ("vla_deg", "spin_rpm"):
                    values = [float(r[key]) for r in inside]
                    self.assertEqual(doc["band"][key], [min(values), max(values)], key)
        self.assertGreater(len(inside), optimize("--speed", "150")["band"]["launches"])


class Limits(unittest.TestCase):
    def test_fixed_inputs_are_kept(self):
        for option, key, value, free in (("--vla", "vla_deg", 12.5, "spin_rpm"), ("--spin", "spin_rpm", 2750, "vla_deg")):
            with self.subTest(option):
                doc = optimize("--speed", "150", option, str(value))
                self.assertEqual(doc["best"][key], value)
                self.assertEqual(doc["band"][key], [value, value])
                rows = grid_rows("--speed", "150", option, str(value))
                self.assertTrue(all(float(r[key]) == value for r in rows))
                self.assertGreater(len({r[free] for r in rows}), 10)
                # The best of the fixed input's line, which the free optimum is not.
                self.assertEqual(doc["best"]["carry_yd"], max(float(r["carry_yd"]) for r in rows))

    def test_the_limits_are_met_and_bind(self):
        free = optimize("--speed", "150")["best"]
        for option, key, limit, met in (("--max-apex", "apex_yd", 30, lambda v, l: v <= l),
                                        ("--min-descent", "descent_deg", 50, lambda v, l: v >= l)):
            with self.subTest(option):
                self.assertFalse(met(free[key], limit), f"{option} {limit} does not bind: {free}")
                args = ("--speed", "150", option, str(limit))
                best = optimize(*args)["best"]
                self.assertTrue(met(best[key], limit), best)
                rows = grid_rows(*args)
                meeting = [r for r in rows if r["meets_limits"] == "1"]
                self.assertTrue(all(met(float(r[key]), limit) for r in meeting))
                self.assertTrue(any(not met(float(r[key]), limit) for r in rows if r["finite"] == "1"))
                self.assertAlmostEqual(best["carry_yd"], max(float(r["carry_yd"]) for r in meeting), delta=YD)

    def test_limits_no_launch_meets_are_refused_without_an_optimum(self):
        for args, named in ((("--vla-min", "10", "--max-apex", "1"), "--max-apex 1 yd (the lowest apex is"),
                            (("--min-descent", "89"), "--min-descent 89 deg (the steepest descent is")):
            with self.subTest(args):
                result = run("optimize", "--speed", "150", *args, check=False)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(named, result.stderr)
                self.assertIn("no optimum reported", result.stderr)
                self.assertEqual(result.stdout, "")

    def test_total_on_a_surface_runs_past_the_carry(self):
        for surface in ("fairway", "green"):
            with self.subTest(surface):
                doc = optimize("--speed", "150", "--objective", "total", "--surface", surface)
                best = doc["best"]
                self.assertGreaterEqual(best["total_yd"], best["carry_yd"])
                self.assertEqual(doc["objective"], "total")
                self.assertEqual(doc["surface"], "green-firm" if surface == "green" else "fairway-medium")
                rows = grid_rows("--speed", "150", "--objective", "total", "--surface", surface)
                self.assertAlmostEqual(best["total_yd"], max(number(r["total_yd"]) or 0 for r in rows), delta=YD)


class Refusals(InTempDir):
    def test_bad_options_are_named_and_nothing_printed(self):
        plot = self.path("p.png")
        cases = [((), "give the ball speed (--speed MPH)"),
                 (("--club-speed", "100"), "--club-speed needs --smash"),
                 (("--club-speed", "100", "--smash", "3"), "--smash 3 is outside"),
                 (("--club-speed", "160", "--smash", "1.6"), "--club-speed x --smash gives a ball speed 256"),
                 (("--speed", "300"), "--speed 300 is outside"),
                 (("--speed", "150", "--smash", "1.4"), "excludes --smash"),
                 (("--speed", "150", "--objective", "height"), "'height' is not one of carry, total"),
                 (("--speed", "150", "--objective", "total"), "--objective total needs a ground to roll on"),
                 (("--speed", "150", "--vla", "12", "--spin", "2500"), "excludes"),
                 (("--speed", "150", "--vla-step", "0"), "--vla-step 0 must be above 0"),
                 (("--speed", "150", "--spin-min", "5000", "--spin-max", "3000"), "--spin-max 3000 must lie above --spin-min 5000"),
                 (("--speed", "150", "--vla-max", "95"), "--vla-max 95 is outside"),
                 (("--speed", "150", "--spin-step", "0.01"), "at most 200000"),
                 (("--speed", "150", "--within", "0"), "--within 0 is outside"),
                 (("--speed", "150", "--max-apex", "-5"), "--max-apex -5 is outside"),
                 (("--speed", "150", "--model", "fast"), "--model: 'fast' is not one of classic, measured"),
                 (("--speed", "150", "--plot", plot), "plots are SVG"),
                 (("--speed", "150", "--vla", "12", "--plot", self.path("p.svg")), "--plot draws the objective over launch and spin"),
                 (("--speed", "150", "--shots", self.path("missing.csv")), "--shots")]
        for args, message in cases:
            with self.subTest(args):
                result = run("optimize", *args, check=False)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, "")
        self.assertFalse(os.path.exists(self.path("p.svg")))

    def test_a_plot_over_the_shot_file_is_refused(self):
        shots = self.write("s.svg", "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg\n150,12,0,2500,0\n")
        result = run("optimize", "--speed", "150", "--shots", shots, "--plot", shots, check=False)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("is the input", result.stderr)
        with open(shots) as f:
            self.assertTrue(f.read().startswith("ball_speed_mph"))


class Plot(InTempDir):
    def test_the_plot_marks_the_best_the_band_and_the_shots(self):
        svg = self.path("o.svg")
        shots = TOUR_FILES[1]
        doc = json.loads(run("optimize", "--speed", "150", "--max-apex", "35", "--shots", shots, "--plot", svg,
                             "--format", "json").stdout)
        root = ET.parse(svg).getroot()
        p = panel(root, "objective")
        star = next(e for e in root.iter(SVG + "polygon") if e.get("id") == "best")
        self.assertEqual((float(star.get("data-vla")), float(star.get("data-spin"))),
                         (doc["best"]["vla_deg"], doc["best"]["spin_rpm"]))
        xs = [float(point.split(",")[0]) for point in star.get("points").split()]
        self.assertAlmostEqual((min(xs) + max(xs)) / 2, p["x0"] + p["x-scale"] * doc["best"]["vla_deg"], delta=1.0)
        # One cell a launch of the grid, its value the launch's carry; those over the apex hatched.
        rows = [r for r in grid_rows("--speed", "150", "--max-apex", "35") if r["grid"] == "coarse"]
        cells = [e for e in root.iter(SVG + "rect") if e.get("data-vla") is not None]
        self.assertEqual(len(cells), len(rows))
        for cell, row in zip(cells, rows):
            self.assertAlmostEqual(float(cell.get("data-yd")), float(row["carry_yd"]), delta=YD)
        hatched = [e for e in root.iter(SVG + "rect") if e.get("class") == "outside-limits"]
        self.assertEqual(len(hatched), sum(r["meets_limits"] == "0" for r in rows))
        band = next(e for e in root.iter(SVG + "path") if e.get("id") == "band")
        self.assertIn("M", band.get("d"))
        # Every shot of the file at its launch.
        with open(shots) as f:
            launches = [(float(r["vla_deg"]), float(r["spin_rpm"]))
                        for r in csv.DictReader(line for line in f if not line.startswith("#"))]
        marks = [(float(c.get("data-vla")), float(c.get("data-spin"))) for c in root.iter(SVG + "circle")
                 if c.get("class") == "shot"]
        self.assertEqual(marks, launches)
        self.assertEqual(len(doc["shots"]["launches"]), len(launches))
        contours = [e for e in root.iter(SVG + "path") if e.get("class") == "contour"]
        self.assertGreater(len(contours), 3)

    def test_around_the_best_the_fine_grid_says_which_launches_are_outside(self):
        args = ("--speed", "167", "--max-apex", "32")
        svg = self.path("o.svg")
        run("optimize", *args, "--plot", svg)
        rows = grid_rows(*args)
        root = ET.parse(svg).getroot()
        p = panel(root, "objective")

        def pixel(row):
            return p["x0"] + p["x-scale"] * float(row["vla_deg"]), p["y0"] - p["y-scale"] * float(row["spin_rpm"])

        def inside(point, rect):
            (x, y), (left, top, right, bottom) = point, rect
            return left < x < right and top < y < bottom

        best = next(r for r in rows if r["best"] == "1")
        coarse = [r for r in rows if r["grid"] == "coarse"]
        fine = [r for r in rows if r["grid"] == "refined"]
        nearest = min(coarse, key=lambda r: (abs(float(r["vla_deg"]) - float(best["vla_deg"])),
                                             abs(float(r["spin_rpm"]) - float(best["spin_rpm"]))))
        self.assertEqual(nearest["meets_limits"], "0", "the case: the best lies in a coarse cell outside the limits")
        # The coarse hatching leaves out the fine grid's area...
        clip = next(e for e in root.iter(SVG + "clipPath") if e.get("id") == "coarse-judged")
        hole = [float(v) for v in re.findall(r"M([-\d.e]+),([-\d.e]+)H([-\d.e]+)V([-\d.e]+)",
                                             clip.find(SVG + "path").get("d"))[1]]
        self.assertTrue(all(inside(pixel(r), hole) for r in fine), hole)
        coarse_hatching = next(g for g in root.iter(SVG + "g") if g.get("clip-path") == "url(#coarse-judged)")
        self.assertEqual(len(coarse_hatching.findall(SVG + "rect")), sum(r["meets_limits"] == "0" for r in coarse))
        # ...where the fine grid's own launches outside the limits are hatched, and only they.
        path = next(e for e in root.iter(SVG + "path") if e.get("id") == "outside-limits-fine")
        runs = [(x, y, x + w, y + h) for x, y, w, h, _ in
                ([float(v) for v in m] for m in re.findall(r"M([-\d.e]+),([-\d.e]+)h([-\d.e]+)v([-\d.e]+)h([-\d.e]+)Z",
                                                        path.get("d")))]
        for r in fine:
            outside = r["meets_limits"] == "0" and r["carry_yd"] != ""
            self.assertEqual(any(inside(pixel(r), rect) for rect in runs), outside,
                             f"{r['vla_deg']} deg, {r['spin_rpm']} rpm: meets {r['meets_limits']}")
        self.assertFalse(any(inside(pixel(best), rect) for rect in runs), "the best on hatching")

    @unittest.skipUnless(shutil.which("rsvg-convert"), "rsvg-convert not installed")
    def test_the_plot_renders(self):
        svg, png = self.path("o.svg"), self.path("o.png")
        run("optimize", "--speed", "167", "--objective", "total", "--surface", "fairway", "--plot", svg)
        subprocess.run(["rsvg-convert", svg, "-o", png], check=True)
        self.assertGreater(os.path.getsize(png), 10000)


class MeasuredModel(unittest.TestCase):
    @unittest.skipUnless(MEASURED, NOT_YET)
    def test_the_measured_optimum_is_a_tour_launch(self):
        # Launch monitors' optimum charts for drivers: 11-20 deg with 1500-3000 rpm at 150 mph
        # ball speed, a degree lower at 170 mph.
        for speed, vla in ((150, (11, 20)), (170, (10, 19))):
            with self.subTest(speed=speed):
                doc = optimize("--speed", str(speed), "--model", "measured")
                best = doc["best"]
                self.assertEqual(doc["model"], "measured")
                self.assertTrue(vla[0] <= best["vla_deg"] <= vla[1], best)
                self.assertTrue(1500 <= best["spin_rpm"] <= 3000, best)

    @unittest.skipUnless(MEASURED, NOT_YET)
    def test_the_measured_best_is_the_measured_shot_of_that_launch(self):
        best = optimize("--speed", "150", "--model", "measured")["best"]
        shot = json.loads(run("shot", "--speed", "150", "--vla", repr(best["vla_deg"]), "--spin", repr(best["spin_rpm"]),
                              "--model", "measured", "--format", "json").stdout)
        self.assertAlmostEqual(shot["result"]["carry_yd"], best["carry_yd"], delta=YD)


if __name__ == "__main__":
    unittest.main()

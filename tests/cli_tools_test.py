"""The tuning tools of the command line: plots, compare and batch (python3 cli_tools_test.py VELDRA)."""
import csv
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

VELDRA = sys.argv.pop(1) if len(sys.argv) > 1 else "build/cli/veldra"
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
SVG = "{http://www.w3.org/2000/svg}"
PIXEL = 0.01        # coordinates are written with 6 significant digits
YARDS = 1e-3        # the SVG's data attributes against the JSON numbers


def run(*args, check=True):
    result = subprocess.run([VELDRA, *args], capture_output=True, text=True)
    if check and result.returncode != 0:
        raise AssertionError(f"veldra {' '.join(args)} exited {result.returncode}: {result.stderr}")
    return result


def panel(root, name):
    for g in root.iter(SVG + "g"):
        if g.get("id") == name:
            return {k: float(g.get("data-" + k)) for k in ("x0", "x-scale", "y0", "y-scale")}
    raise AssertionError(f"no panel {name}")


class Plots(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_shot_plot_marks_sit_where_the_numbers_say(self):
        path = os.path.join(self.dir, "drive.svg")
        out = run("shot", "--speed", "160", "--vla", "12", "--spin", "3000", "--axis", "10",
                  "--hla", "-2", "--format", "json", "--plot", path)
        summary = json.loads(out.stdout)["summary"]
        root = ET.parse(path).getroot()  # well formed, or this raises
        side, top = panel(root, "side"), panel(root, "top")
        marks = {e.get("id"): e for e in root.iter() if e.get("id")}

        downrange = math.sqrt(summary["carry_yd"] ** 2 - summary["landing_lateral_yd"] ** 2)
        landing = marks["landing-side-0"]
        self.assertAlmostEqual(float(landing.get("data-downrange-yd")), downrange, delta=YARDS)
        self.assertAlmostEqual(float(landing.get("cx")), side["x0"] + downrange * side["x-scale"], delta=PIXEL)
        self.assertAlmostEqual(float(landing.get("cy")), side["y0"], delta=PIXEL)

        from_above = marks["landing-top-0"]
        lateral = summary["landing_lateral_yd"]
        self.assertGreater(lateral, 1.0, "a 10 degree axis curves the ball right past its -2 degree start")
        self.assertAlmostEqual(float(from_above.get("cy")), top["y0"] - lateral * top["y-scale"], delta=PIXEL)

        apex = marks["apex-0"]
        centre = float(apex.get("y")) + float(apex.get("height")) / 2
        self.assertAlmostEqual(float(apex.get("data-height-yd")), summary["apex_yd"], delta=YARDS)
        self.assertAlmostEqual(centre, side["y0"] - summary["apex_yd"] * side["y-scale"], delta=PIXEL)

        captions = " ".join(t.text for t in root.iter(SVG + "text") if t.get("class") == "caption")
        self.assertIn(f"carry {summary['carry_yd']:.2f} yd", captions)
        self.assertIn("descent", captions)

    @unittest.skipUnless(shutil.which("rsvg-convert"), "rsvg-convert not installed")
    def test_plots_render(self):
        for args in (("shot", "--speed", "167", "--vla", "10.9", "--spin", "2600"), ("clubs",)):
            svg = os.path.join(self.dir, "p.svg")
            run(*args, "--plot", svg)
            png = os.path.join(self.dir, "p.png")
            subprocess.run(["rsvg-convert", svg, "-o", png], check=True)
            self.assertGreater(os.path.getsize(png), 1000)

    def test_gapping_chart_bars_match_the_club_table(self):
        path = os.path.join(self.dir, "clubs.svg")
        run("clubs", "--plot", path)
        clubs = json.loads(run("clubs", "--format", "json").stdout)["clubs"]
        root = ET.parse(path).getroot()
        carry = panel(root, "carry")
        bars = {e.get("id"): e for e in root.iter(SVG + "rect") if e.get("class") == "bar"}
        self.assertEqual(len(bars), 2 * 27)
        for club in clubs:
            bar = bars[f"carry-{club['index']}"]
            self.assertAlmostEqual(float(bar.get("data-yd")), club["carry_yd"], delta=YARDS)
            self.assertAlmostEqual(float(bar.get("height")), club["carry_yd"] * carry["y-scale"], delta=PIXEL)
            self.assertAlmostEqual(float(bar.get("y")), carry["y0"] - club["carry_yd"] * carry["y-scale"], delta=PIXEL)

    def test_compare_plot_holds_every_shot(self):
        path = os.path.join(self.dir, "tour.svg")
        run("compare", os.path.join(DATA, "tour-averages-pga-2023.csv"), "--plot", path)
        root = ET.parse(path).getroot()
        landings = [e for e in root.iter(SVG + "circle") if (e.get("id") or "").startswith("landing-side-")]
        self.assertEqual(len(landings), 12)


def compare_text(text):
    """Runs veldra compare on a CSV file holding text."""
    with tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False) as f:
        f.write(text)
    try:
        return run("compare", f.name, check=False)
    finally:
        os.unlink(f.name)


class Compare(unittest.TestCase):
    def test_tour_table_and_errors(self):
        for name, shots in (("pga-2019", 12), ("pga-2023", 12), ("lpga-2023", 11)):
            out = run("compare", os.path.join(DATA, f"tour-averages-{name}.csv")).stdout
            rows = [line for line in out.splitlines() if "|" in line][1:]
            self.assertEqual(len(rows), shots, name)
            # Recompute the carry RMSE from the table's own differences (printed to 0.01 yd).
            diffs = [float(r.split("|")[1].split()[2]) for r in rows]
            rmse = math.sqrt(sum(d * d for d in diffs) / len(diffs))
            carry_line = next(l for l in out.splitlines() if l.startswith("carry:"))
            printed = float(carry_line.split("RMSE ")[1].split()[0])
            self.assertAlmostEqual(printed, rmse, delta=0.01, msg=carry_line)
            self.assertIn(f"over {shots} shots", carry_line)

    def test_malformed_rows_are_named_and_skipped(self):
        result = compare_text(
            "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,apex_yd,label\n"
            "167,10.9,0,2600,0,281,35,good\n"
            "167,ten,0,2600,0,281,35,bad\n"
            "150,12,0,4000,0,,30,no carry\n"
            "140,12,0,4000,0,200,31,\"a, b\"\n")
        self.assertEqual(result.returncode, 2)
        self.assertIn(":3: column 2 (vla_deg): not a number 'ten'", result.stderr)
        self.assertIn(":4: column 6 (carry_yd): missing value", result.stderr)
        self.assertIn("a, b", result.stdout)
        self.assertIn("over 2 shots", result.stdout)

    def test_missing_columns_stop_with_a_message(self):
        result = compare_text("ball_speed_mph,vla_deg\n167,10.9\n")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("header lacks the column(s) hla_deg spin_rpm spin_axis_deg carry_yd", result.stderr)


MEASURE = """
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
"""


class Batch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        cls.files = {}
        for n in (1000, 10000):
            path = os.path.join(cls.dir, f"shots-{n}.csv")
            with open(path, "w", newline="") as f:
                w = csv.writer(f)
                w.writerow(["ball_speed_mph", "vla_deg", "hla_deg", "spin_rpm", "spin_axis_deg",
                            "wind_speed_ft_s", "wind_direction_deg", "label"])
                for i in range(n):
                    w.writerow([60 + i % 120, 5 + i % 30, (i % 9) - 4, 1500 + (i * 7) % 9000,
                                (i % 21) - 10, i % 25, (i * 13) % 360, f"shot {i}"])
            cls.files[n] = path

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    @unittest.skipIf(os.environ.get("VELDRA_SANITIZED"), "the sanitizers' allocator keeps freed memory")
    def test_ten_thousand_shots_without_growing_memory(self):
        peaks = {}
        for n, path in self.files.items():
            out = os.path.join(self.dir, f"out-{n}.csv")
            measured = subprocess.run(
                [sys.executable, "-c", MEASURE, VELDRA, "batch", path, "--output", out],
                capture_output=True, text=True, check=True)
            peaks[n] = int(measured.stdout.strip())  # KiB
            with open(out) as f:
                rows = list(csv.DictReader(f))
            self.assertEqual(len(rows), n)
            self.assertEqual(rows[-1]["label"], f"shot {n - 1}")
            self.assertTrue(all(r["hang_time_s"] for r in rows))
        growth_kib = peaks[10000] - peaks[1000]
        self.assertLess(growth_kib, 2048, f"peak RSS {peaks[1000]} KiB for 1000 shots, {peaks[10000]} KiB for 10000")

    def test_json_lines_and_progress(self):
        result = run("batch", self.files[1000], "--format", "jsonl", "--progress", "always")
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 1000)
        first = json.loads(lines[0])
        self.assertEqual(first["label"], "shot 0")
        self.assertGreater(first["summary"]["carry_yd"], 0)
        self.assertIn("descent_angle_deg", first["metrics"])
        self.assertIn("100% 1000/1000 shots", result.stderr)
        quiet = run("batch", self.files[1000], "--progress", "never")
        self.assertEqual(quiet.stderr, "")

    def test_parallel_batch_is_byte_for_byte_the_serial_one(self):
        # Malformed rows between good ones: messages and rows keep the input's order.
        path = os.path.join(self.dir, "mixed.csv")
        with open(self.files[1000]) as src, open(path, "w") as dst:
            for n, line in enumerate(src):
                dst.write(line)
                if n % 150 == 149:
                    dst.write("1x0,10,0,3000,0,0,0,bad\n")
        outputs = {}
        for jobs in ("1", "3", "8"):
            for fmt in ("csv", "jsonl"):
                result = run("batch", path, "--jobs", jobs, "--format", fmt, "--progress", "never",
                             check=False)
                self.assertEqual(result.returncode, 2, result.stderr)
                outputs.setdefault(fmt, {})[jobs] = (result.stdout, result.stderr)
        for fmt, by_jobs in outputs.items():
            self.assertEqual(by_jobs["3"], by_jobs["1"], f"{fmt}: 3 jobs differ from 1")
            self.assertEqual(by_jobs["8"], by_jobs["1"], f"{fmt}: 8 jobs differ from 1")
        stdout, stderr = outputs["csv"]["1"]
        self.assertEqual(len(stdout.splitlines()), 1001)
        self.assertEqual(stderr.count("not a number '1x0'"), 6, stderr)
        self.assertLess(stderr.index("csv:151:"), stderr.index("csv:906:"))
        self.assertIn("6 malformed rows skipped", stderr)

    def test_jobs_must_be_positive(self):
        result = run("batch", self.files[1000], "--jobs", "0", check=False)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("--jobs", result.stderr)

    def test_batch_matches_single_shots(self):
        result = run("batch", self.files[1000], "--format", "jsonl", "--progress", "never")
        row = json.loads(result.stdout.splitlines()[7])
        i = 7
        single = json.loads(run("shot", "--speed", str(60 + i % 120), "--vla", str(5 + i % 30),
                                "--hla", str(i % 9 - 4), "--spin", str(1500 + (i * 7) % 9000),
                                "--axis", str(i % 21 - 10), "--wind-speed", str(i % 25),
                                "--wind-dir", str((i * 13) % 360), "--format", "json").stdout)
        self.assertEqual(row["summary"]["carry_yd"], single["summary"]["carry_yd"])
        self.assertEqual(row["metrics"], single["metrics"])


if __name__ == "__main__":
    unittest.main()

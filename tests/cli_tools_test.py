"""The tuning tools of the command line: plots, compare and batch (python3 cli_tools_test.py VELDRA)."""
import csv
import json
from decimal import Decimal
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

from cli_testing import VELDRA, InTempDir, run  # the program under test: the first argument
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
SVG = "{http://www.w3.org/2000/svg}"
PIXEL = 0.01        # coordinates are written with 6 significant digits
YARDS = 1e-3        # the SVG's data attributes against the JSON numbers



def panel(root, name):
    for g in root.iter(SVG + "g"):
        if g.get("id") == name:
            return {k: float(g.get("data-" + k)) for k in ("x0", "x-scale", "y0", "y-scale")}
    raise AssertionError(f"no panel {name}")



class Plots(InTempDir):
    def test_shot_plot_marks_sit_where_the_numbers_say(self):
        path = os.path.join(self.dir, "drive.svg")
        out = run("shot", "--speed", "160", "--vla", "12", "--spin", "3000", "--axis", "10",
                  "--hla", "-2", "--format", "json", "--plot", path)
        summary = json.loads(out.stdout)["result"]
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
            club_carry = club["result"]["carry_yd"]
            self.assertAlmostEqual(float(bar.get("data-yd")), club_carry, delta=YARDS)
            self.assertAlmostEqual(float(bar.get("height")), club_carry * carry["y-scale"], delta=PIXEL)
            self.assertAlmostEqual(float(bar.get("y")), carry["y0"] - club_carry * carry["y-scale"], delta=PIXEL)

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

    def test_the_readme_shows_what_compare_prints(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        command = "`veldra compare data/tour-averages-pga-2019.csv` prints:"
        shown = readme[readme.index(command):].split("```")[1].split("\n", 1)[1]
        self.assertEqual(shown, run("compare", os.path.join(DATA, "tour-averages-pga-2019.csv")).stdout)

    def test_malformed_rows_are_named_and_skipped(self):
        result = compare_text(
            "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,apex_yd,label\n"
            "167,10.9,0,2600,0,281,35,good\n"
            "167,ten,0,2600,0,281,35,bad\n"
            "150,12,0,4000,0,,30,no carry\n"
            "140,12,0,4000,0,200,31,\"a, b\"\n")
        self.assertEqual(result.returncode, 2)
        self.assertIn(":3: column 2 (vla_deg): not a decimal number 'ten'", result.stderr)
        self.assertIn(":4: column 6 (carry_yd): missing value", result.stderr)
        self.assertIn("a, b", result.stdout)
        self.assertIn("over 2 shots", result.stdout)

    def test_shots_computed_together_report_as_computed_alone(self):
        # Past one window of shots computed together, with malformed and non-finite rows among
        # them: every row as --debug reports it (one shot at a time), messages in line order.
        lines = ["ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,temperature_f,carry_yd"]
        for i in range(150):
            temperature = -500 if i in (3, 70, 149) else 40 + i % 60
            lines.append(f"{60 + i % 120},{5 + i % 30},{i % 9 - 4},{1500 + (i * 7) % 9000},"
                         f"{i % 21 - 10},{temperature},{100 + i}")
        lines[10] = "167,ten,0,2600,0,75,280"
        lines[130] = "167,10.9,0,2600"
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "shots.csv")
            with open(path, "w") as f:
                f.write("\n".join(lines) + "\n")
            for fmt in ("csv", "json", "table"):
                together = run("compare", path, "--allow-extreme", "--format", fmt, check=False)
                alone = run("compare", path, "--allow-extreme", "--format", fmt, "--debug", check=False)
                self.assertEqual(together.returncode, 2)
                self.assertEqual(together.stdout, alone.stdout, fmt)
                messages = [l for l in alone.stderr.splitlines() if not l.startswith("veldra: launch")]
                self.assertEqual(together.stderr.splitlines(), messages, fmt)
            numbered = [int(l.split(":")[2]) for l in together.stderr.splitlines() if path in l]
            self.assertEqual(numbered, [5, 11, 72, 131, 151])

    def test_table_labels_stay_utf8_and_aligned(self):
        # Labels are cut to their column at a character, never inside one, in compare's table
        # and fit's alike; every row's first bar then stands in the same column.
        labels = ["Driver Stock Caf\u00e9s", "\u65e5\u672c\u8a9e\u306e\u30c9\u30e9\u30a4\u30d0\u30fc\u3067\u3059",
                  "\u00e9" * 20, "PW"]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "labels.csv")
            with open(path, "w", encoding="utf-8") as f:
                f.write("ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,label\n")
                for i, label in enumerate(labels):
                    f.write(f"{167 - 15 * i},{10.9 + 4 * i},0,{2600 + 1500 * i},0,{280 - 30 * i},{label}\n")
            for args in (("compare", path), ("fit", path, "-o", os.path.join(folder, "fitted.csv"))):
                out = subprocess.run([VELDRA, *args], capture_output=True, check=True).stdout
                text = out.decode("utf-8")  # strict: a cut character fails here
                rows = [line for line in text.splitlines() if "|" in line]
                self.assertEqual(len(rows), len(labels) + 1, args[0])
                self.assertEqual({row.index("|") for row in rows}, {rows[0].index("|")}, rows)
                for label, row in zip(labels, rows[1:]):
                    self.assertEqual(row[:16].rstrip(), label[:16], args[0])

    def test_a_value_the_model_has_not_is_compared_with_nothing(self):
        # 500 mph at 60 deg with 50 000 rpm (--allow-extreme) is still up at the last record:
        # it has no total to compare, and the errors are those of the shots that have one.
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "up.csv")
            with open(path, "w") as f:
                f.write("ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,total_yd\n"
                        "500,60,0,50000,0,100,100\n167,10.9,0,2600,0,280,300\n")
            args = ("compare", path, "--surface", "fairway", "--allow-extreme")
            doc = json.loads(run(*args, "--format", "json").stdout)
            self.assertEqual([s["result"]["ground_computed"] for s in doc["shots"]], [False, True])
            diffs = [s["total_diff_yd"] for s in doc["shots"]]
            self.assertEqual(diffs[0], None)
            self.assertEqual(doc["total_compared"], 1)
            self.assertEqual(doc["total_mean_error_yd"], diffs[1])
            rows = list(csv.DictReader(l for l in run(*args, "--format", "csv").stdout.splitlines() if not l.startswith("#")))
            self.assertEqual([r["total_diff_yd"] for r in rows][0], "")
            table = run(*args).stdout
            self.assertNotIn("nan", table.lower())
            self.assertIn(f"total: mean error {diffs[1]:+.2f} yd, RMSE {abs(diffs[1]):.2f} yd over 1 shot\n", table)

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
        self.assertGreater(first["result"]["carry_yd"], 0)
        self.assertIn("descent_deg", first["result"])
        self.assertIn("100% 1000 shots", result.stderr)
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
        self.assertEqual(stderr.count("not a decimal number '1x0'"), 6, stderr)
        self.assertLess(stderr.index("csv:151:"), stderr.index("csv:906:"))
        self.assertIn("6 malformed rows skipped", stderr)

    def test_notes_and_a_fatal_error_come_out_alike_for_any_jobs(self):
        # The reader's notes (a Windows-1252 line, the rows a column map skips) stand with
        # their rows, and a file that cannot be read on gives every row before it, whatever
        # the window of 64 shots per job.
        rows = [f"{i},7i,{100 + i % 50},16,1.5 L,7000,{i % 7 * 50 - 150},165,31" for i in range(300)]
        rows[5] = "5,7i,abc,16,0,7000,0,165,31"
        rows[70] = "Average,7i,120,16,0,7000,0,165,31"
        rows[200] = "200,Caf\xe9,120,16,0,7000,100,165,31"
        rows[230] = "230,7i,120,16,0,7000,,165,31"
        header = "Shot,Club,Ball Speed (mph),Launch Angle,Azimuth,Back Spin,Side Spin,Carry (yds),Peak Height (yds)\n"
        mapped = os.path.join(self.dir, "camera.json")
        with open(mapped, "w") as f:
            json.dump({"columns": {"Club": "label", "Ball Speed (mph)": "ball_speed_mph", "Launch Angle": "vla_deg",
                                   "Azimuth": "hla_deg", "Back Spin": "backspin_rpm", "Side Spin": "sidespin_rpm",
                                   "Carry (yds)": "carry_yd"}, "skip_when": {"Shot": ["Average"]}}, f)
        for name, tail, code in (("whole", "", 2), ("cut", '301,7i,"unclosed\n', 1)):
            path = os.path.join(self.dir, f"{name}.csv")
            with open(path, "wb") as f:
                f.write((header + "\n".join(rows) + "\n" + tail).encode("latin-1"))
            results = {jobs: run("batch", path, "--columns", mapped, "--jobs", jobs, "--progress", "never", check=False)
                       for jobs in ("1", "5")}
            for result in results.values():
                self.assertEqual(result.returncode, code, result.stderr)
            self.assertEqual(results["5"].stdout, results["1"].stdout, name)
            self.assertEqual(results["5"].stderr, results["1"].stderr, name)
            self.assertEqual(len(results["1"].stdout.splitlines()), 1 + 300 - 3, name)
            lines = [int(n) for n in re.findall(rf"{name}\.csv:(\d+):", results["1"].stderr)]
            self.assertEqual(len(lines), 3 if code == 2 else 4, results["1"].stderr)
            self.assertEqual(lines, sorted(lines), results["1"].stderr)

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
        self.assertEqual(row["summary"], single["summary"])
        self.assertEqual(row["result"], single["result"])


def read(path):
    with open(path) as f:
        return f.read()


def read_table(text):
    rows = [line.split(",") for line in text.splitlines() if line and not line.startswith("#")]
    return rows[0], [[float(x) for x in row[1:]] for row in rows[1:]]


def write_table(path, header, factors):
    with open(path, "w") as f:
        f.write(",".join(header) + "\n")
        for r, row in enumerate(factors):
            f.write(",".join([str(r * 10)] + [repr(x) for x in row]) + "\n")


TOUR_FILES = [os.path.join(DATA, name) for name in
              ("tour-averages-pga-2019.csv", "tour-averages-pga-2023.csv", "tour-averages-lpga-2023.csv")]


def merged(paths, out):
    """The shots of several measured-shot files in one, under the first file's header."""
    lines = []
    for n, path in enumerate(paths):
        rows = [l for l in read(path).splitlines(keepends=True) if l.strip() and not l.startswith("#")]
        lines += rows if n == 0 else rows[1:]
    with open(out, "w") as f:
        f.writelines(lines)
    return out


class Tables(InTempDir):
    def setUp(self):
        super().setUp()
        self.builtin = run("table").stdout
        self.header, self.factors = read_table(self.builtin)

    def test_printed_table_is_the_built_in_one_bit_for_bit(self):
        with open(self.path("t.csv"), "w") as f:
            f.write(self.builtin)
        args = ("shot", "--speed", "150", "--vla", "12", "--spin", "4200", "--axis", "3", "--format", "json")
        plain = json.loads(run(*args).stdout)
        tabled = json.loads(run(*args, "--table", self.path("t.csv")).stdout)
        self.assertEqual(plain["result"], tabled["result"])
        self.assertEqual(plain["points"], tabled["points"])
        self.assertEqual(plain["correction_table"]["hash"], tabled["correction_table"]["hash"])
        self.assertEqual(tabled["correction_table"]["source"], self.path("t.csv"))
        self.assertIn(plain["correction_table"]["hash"], run("--version").stdout)
        self.assertEqual(run("table", "--table", self.path("t.csv")).stdout, self.builtin)

    def test_a_table_named_in_windows_1252_is_named_in_utf8_by_every_json(self):
        # A file name from a Windows share, "t\xe9.csv" in bytes: every JSON names it as its
        # Windows-1252 reading (JSON holds UTF-8 alone; the library refused to write it).
        table = os.fsdecode(os.fsencode(self.dir) + b"/t\xe9.csv")
        with open(table, "w") as f:
            f.write(run("table").stdout)
        shots = os.path.join(self.dir, "s.csv")
        with open(shots, "w") as f:
            f.write("ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd\n"
                    "167,10.9,0,2600,0,280\n120,16.3,0,7097,0,165\n150,12,0,4500,0,230\n")
        named = os.path.join(self.dir, "t\u00e9.csv")
        cases = [(("shot", *DRIVER, "--format", "json"), lambda d: d["correction_table"]["source"]),
                 (("clubs", "--format", "json"), lambda d: d["correction_table"]["source"]),
                 (("compare", shots, "--format", "json"), lambda d: d["correction_table"]["source"]),
                 (("sweep", "--param", "spin", "--from", "2000", "--to", "3000", "--step", "500", "--format", "json"),
                  lambda d: d["correction_table"]["source"]),
                 (("fit", shots, "-o", os.path.join(self.dir, "f.csv"), "--format", "json"),
                  lambda d: d["start_table"]["source"])]
        for args, source in cases:
            result = run(*args, "--table", table)
            self.assertEqual(source(json.loads(result.stdout)), named, args[0])
        self.assertIn(f"Correction  table {named} (", run("shot", *DRIVER, "--table", table).stdout)

    def test_a_table_scaled_by_one_percent_scales_the_carry(self):
        write_table(self.path("scaled.csv"), self.header, [[x * 1.01 for x in row] for row in self.factors])
        args = ("shot", "--speed", "167", "--vla", "10.9", "--spin", "2600", "--format", "json")
        plain = json.loads(run(*args).stdout)["result"]["carry_yd"]
        scaled = json.loads(run(*args, "--table", self.path("scaled.csv")).stdout)["result"]["carry_yd"]
        # The factor is blended in single precision: the ratio holds to float precision.
        self.assertAlmostEqual(scaled / plain, 1.01, delta=1e-6, msg=f"{scaled} against {plain}")
        for command in (("clubs", "--format", "json"), ("compare", TOUR_FILES[0], "--format", "json")):
            doc = json.loads(run(*command, "--table", self.path("scaled.csv")).stdout)
            self.assertEqual(doc["correction_table"]["source"], self.path("scaled.csv"))

    def test_malformed_tables_are_refused_by_the_command_and_the_build_alike(self):
        lines = self.builtin.splitlines()
        def with_line(n, text):
            return "\n".join(lines[:n] + [text] + lines[n + 1:]) + "\n"
        row9 = lines[10].split(",")
        def with_cell(text):
            return with_line(10, ",".join(row9[:4] + [text] + row9[5:]))
        cases = [
            ("empty", "", "the table is empty"),
            ("header", with_line(0, lines[0].replace("12000", "13000")), ":1: column 14: the header must be speed_mph,0,1000"),
            ("missing row", "\n".join(lines[:-1]) + "\n", "22 rows, expected 23 (0 to 220 mph); the row for 220 mph is missing"),
            ("extra row", self.builtin + "230," + ",".join(["1"] * 13) + "\n", ":25: a row after the 23 rows"),
            ("missing cell", with_line(10, ",".join(row9[:-1])), ":11: column 14: 13 cells, expected 14"),
            ("extra cell", with_line(10, lines[10] + ",1.0"), ":11: column 15: 15 cells, expected 14"),
            ("wrong speed", with_line(10, "95," + ",".join(row9[1:])), ":11: column 1: speed_mph '95', expected 90"),
            ("not a number", with_cell("abc"), ":11: column 5: 'abc' is not a decimal number (the factor for 3000 rpm)"),
            ("nan", with_cell("nan"), ":11: column 5: 'nan' is not a decimal number"),
            ("hex", with_cell("0x1"), "'0x1' is not a decimal number"),
            ("exponent", with_cell("1e-321"), "'1e-321' is not a decimal number"),
            ("trailing backslash", with_cell("1.0\\"), "'1.0\\' is not a decimal number"),
            ("zero", with_cell("0.000"), ":11: column 5: 0.000 is outside 0.001 to 2 (the factor for 3000 rpm)"),
            ("negative", with_cell("-1"), "-1 is outside 0.001 to 2"),
            ("above two", with_cell("2.0000001"), "2.0000001 is outside 0.001 to 2"),
            # Far below the range, though rounding to a double and back would pass a naive check.
            ("70 zeros", with_cell("0." + "0" * 70 + "1"), ":11: column 5: 0.0000000000000000000000... is outside 0.001 to 2"),
            ("400 zeros", with_cell("0." + "0" * 400 + "1"), "is outside 0.001 to 2"),
            ("implausible", with_cell("0.3"), "0.3 is outside the plausible 0.5 to 2"),
            ("form feed", with_cell("\f1.0"), ":11: column 5: a control character (byte 0x0C)"),
            ("inner carriage return", with_cell("1.\r0"), ":11: column 5: a control character (byte 0x0D)"),
            ("semicolons", self.builtin.replace(",", ";"), ":1: column 1: a ';' is not part of the table format"),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                path = self.path(name.replace(" ", "-") + ".csv")
                with open(path, "w") as f:
                    f.write(text)
                result = run("table", "--table", path, check=False)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, "")
                build = subprocess.run(["cmake", f"-DTABLE={path}", "-P", os.path.join(ROOT, "cmake", "CorrectionTable.cmake")],
                                       capture_output=True, text=True)
                self.assertNotEqual(build.returncode, 0, name)
                self.assertIn(message, " ".join(build.stderr.split()), "the build reads tables by the same rules")
        # Accepted alike: a byte-order mark, trailing zeros, "2" at the upper bound, CRLF line
        # ends, comments holding brackets, quotes, ';' and a trailing backslash; the hash sees
        # through the spelling.
        spelled = "\ufeff" + "\r\n".join(["# [a] \"b\" ; c \\"] + with_cell("2.000").splitlines()[:5] +
                                       ["  # ]\\"] + with_cell("2.000").splitlines()[5:]) + "\r\n"
        plain = with_cell("2")
        hashes = []
        for name, text in (("spelled", spelled), ("plain", plain)):
            path = self.path(name + ".csv")
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(text)
            doc = json.loads(run("shot", "--speed", "90", "--vla", "20", "--spin", "3000", "--format", "json",
                                 "--table", path).stdout)
            hashes.append(doc["correction_table"]["hash"])
            build = subprocess.run(["cmake", f"-DTABLE={path}", "-P", os.path.join(ROOT, "cmake", "CorrectionTable.cmake")],
                                   capture_output=True, text=True)
            self.assertIn(doc["correction_table"]["hash"], build.stdout + build.stderr)
        self.assertEqual(hashes[0], hashes[1])


class CommandLine(InTempDir):
    def test_help_names_the_same_help_as_the_flag(self):
        self.assertEqual(run("help").stdout, run("--help").stdout)
        self.assertEqual(run("help", "fit").stdout, run("fit", "--help").stdout)
        for args, message in ((("help", "nope"), "unknown command 'nope'"),
                              (("help", "fit", "shot"), "at most one command")):
            with self.subTest(args):
                result = run(*args, check=False)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)

    def test_fit_refuses_standard_output_for_its_table(self):
        shots = merged(TOUR_FILES, self.path("all.csv"))
        result = subprocess.run([os.path.abspath(VELDRA), "fit", shots, "-o", "-"], cwd=self.dir,
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("standard output carries the report", result.stderr)
        self.assertEqual(result.stdout, "")
        self.assertFalse(os.path.exists(self.path("-")))

    def test_comment_pairs_read_back_as_csv_with_commas_in_a_path(self):
        folder = self.path("a,b")
        os.mkdir(folder)
        table = os.path.join(folder, 't="1".csv')
        with open(table, "w") as f:
            f.write(run("table").stdout)
        out = run("shot", *DRIVER, "--format", "csv", "--table", table, "--surface", "fairway").stdout
        pairs = {}
        for line in out.splitlines():
            if line.startswith("# ") and not line.startswith("# {"):
                for field in next(csv.reader([line[2:]])):
                    key, value = field.split("=", 1)
                    pairs[key] = value
        self.assertEqual(pairs["source"], table)
        self.assertEqual(pairs["surface"], "fairway-medium")
        self.assertEqual(pairs["landed"], "1")

    def test_sweep_table_states_the_shot_it_varies(self):
        table = run("sweep", "--param", "speed", "--from", "100", "--to", "110", "--step", "10", "--vla", "12",
                    "--spin", "3000", "--wind-speed", "5", "--units", "metric").stdout
        for part in ("VLA 12.00 deg", "spin 3000.00 rpm", "wind 1.52 m/s", "its own ball speed km/h"):
            self.assertIn(part, table)

    def test_csv_summary_line_names_each_key_once(self):
        for surface in ((), ("--surface", "fairway"), ("--surface", "green")):
            with self.subTest(surface=surface):
                lines = run("shot", *DRIVER, "--format", "csv", *surface).stdout.splitlines()
                pairs = [pair.split("=", 1) for pair in next(csv.reader([lines[0][2:]]))]
                keys = [key for key, _ in pairs]
                self.assertEqual(len(keys), len(set(keys)), lines[0])
                doc = json.loads(run("shot", *DRIVER, "--format", "json", *surface).stdout)
                self.assertEqual(set(keys), set(doc["summary"]) | set(doc["result"]), "the JSON's names")
                self.assertEqual(dict(pairs)["ground_computed"], "1" if surface else "0")
                context = [line for line in lines if line.startswith("# surface=")]
                self.assertEqual(len(context), 1 if surface else 0, lines[:6])


class Fit(InTempDir):
    def test_fit_on_the_tour_sets_halves_the_cross_validated_error(self):
        shots = merged(TOUR_FILES, self.path("all.csv"))
        result = run("fit", shots, "-o", self.path("fitted.csv"), "--plot", self.path("fit.svg"), "--format", "json")
        report = json.loads(result.stdout)
        self.assertEqual(len(report["shots"]), 35)
        self.assertAlmostEqual(report["carry_rmse_before_yd"], 5.20, delta=0.005)
        self.assertLessEqual(report["carry_rmse_cv_yd"], report["carry_rmse_before_yd"] / 2, report)
        self.assertLess(report["carry_rmse_after_yd"], report["carry_rmse_cv_yd"])
        for key in ("apex_rmse_before_yd", "apex_rmse_after_yd", "apex_rmse_cv_yd"):
            self.assertIsInstance(report[key], float, key)
        self.assertEqual(report["smoothness_from"], "cross-validation")
        # The fitted file is a table the command line reads, with the hash the report names.
        fitted = json.loads(run("shot", "--speed", "167", "--vla", "10.9", "--spin", "2686", "--format", "json",
                                "--table", self.path("fitted.csv")).stdout)
        self.assertEqual(fitted["correction_table"]["hash"], report["fitted_table"]["hash"])
        # compare with the fitted table gives the fit's own after figures.
        check = json.loads(run("compare", shots, "--table", self.path("fitted.csv"), "--format", "json").stdout)
        self.assertAlmostEqual(check["carry_rmse_yd"], report["carry_rmse_after_yd"], delta=1e-9)
        for row, fit_row in zip(check["shots"], report["shots"]):
            self.assertEqual(row["carry_yd"], fit_row["carry_after_yd"])
        # The heat map: one cell per factor, carrying its change, and one mark per shot.
        root = ET.parse(self.path("fit.svg")).getroot()
        cells = [r for r in root.iter(SVG + "rect") if r.get("data-change") is not None]
        self.assertEqual(len(cells), 299)
        before = read_table(run("table").stdout)[1]
        after = read_table(read(self.path("fitted.csv")))[1]
        for cell in cells:
            r, c = int(cell.get("data-speed")) // 10, int(cell.get("data-spin")) // 1000
            self.assertAlmostEqual(float(cell.get("data-change")), after[r][c] - before[r][c], delta=1e-6)
        marks = [m for m in root.iter(SVG + "circle") if m.get("data-speed") is not None]
        self.assertEqual(len(marks), 35)

    def test_fit_flies_the_shots_as_compare_does(self):
        """Humidity included: the fit starts from the very carries compare computes."""
        shots = self.path("humid.csv")
        with open(shots, "w") as f:
            f.write("label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,humidity_pct,carry_yd\n"
                    "dry,167,10.9,0,2600,0,0,275\nhumid,167,10.9,0,2600,0,100,276\niron,120,16.3,0,7097,0,80,160\n")
        fit = json.loads(run("fit", shots, "-o", self.path("fitted.csv"), "--format", "json").stdout)
        compare = json.loads(run("compare", shots, "--format", "json").stdout)
        for fitted, compared in zip(fit["shots"], compare["shots"]):
            self.assertEqual(fitted["carry_before_yd"], compared["carry_yd"], fitted["label"])
        # And both fly what shot flies at that humidity, not the exports' fixed 40 %.
        def carry(humidity):
            return json.loads(run("shot", *DRIVER, "--humidity", humidity, "--format", "json").stdout)["result"]["carry_yd"]
        self.assertEqual(fit["shots"][1]["carry_before_yd"], carry("100"))
        self.assertNotEqual(fit["shots"][1]["carry_before_yd"], carry("40"))
        after = json.loads(run("compare", shots, "--table", self.path("fitted.csv"), "--format", "json").stdout)
        for fitted, compared in zip(fit["shots"], after["shots"]):
            self.assertEqual(fitted["carry_after_yd"], compared["carry_yd"], fitted["label"])

    def test_bad_input_writes_nothing(self):
        good = read(TOUR_FILES[0]).splitlines()
        header = [l for l in good if not l.startswith("#")][0]
        two = "\n".join([header] + [l for l in good if not l.startswith("#")][1:3]) + "\n"
        cases = [
            ("malformed row", header + "\nDriver,167,10.9,0,2686,0,0,75,abc,32\n", (), 1, "column 9 (carry_yd): not a decimal number 'abc'"),
            ("no shots", header + "\n", (), 1, "no shots"),
            # 0 would be a checkerboard of cells at the bounds; the library takes 0 as "choose".
            ("zero smoothness", two, ("--smoothness", "0"), 1, "--smoothness: must be above 0"),
            ("negative smoothness", two, ("--smoothness", "-1"), 1, "--smoothness: must be above 0"),
        ]
        for name, text, args, status, message in cases:
            with self.subTest(name):
                shots, out = self.path("shots.csv"), self.path("never.csv")
                with open(shots, "w") as f:
                    f.write(text)
                result = run("fit", shots, "-o", out, *args, check=False)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message, result.stderr)
                if not args:
                    self.assertIn("nothing written", result.stderr)
                self.assertFalse(os.path.exists(out))
                self.assertEqual([f for f in os.listdir(self.dir) if f != "shots.csv"], [])

    def test_a_table_or_plot_that_cannot_be_written_leaves_neither(self):
        missing = self.path("no-such-folder")
        for table, plot in ((os.path.join(missing, "t.csv"), self.path("p.svg")),
                            (self.path("t.csv"), os.path.join(missing, "p.svg"))):
            with self.subTest(table=table, plot=plot):
                result = run("fit", TOUR_FILES[0], "-o", table, "--plot", plot, check=False)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("No such file or directory", result.stderr)
                self.assertEqual(os.listdir(self.dir), [], "neither file, nor a temporary one")

    def test_shots_off_the_grid_read_its_edge_with_a_warning(self):
        good = read(TOUR_FILES[0]).splitlines()
        rows = [l for l in good if not l.startswith("#")]
        text = "\n".join(rows + ["Fast,240,10,0,2500,0,0,75,300,30", "Spinny,100,30,0,13000,0,0,75,100,30"]) + "\n"
        with open(self.path("off.csv"), "w") as f:
            f.write(text)
        result = run("fit", self.path("off.csv"), "-o", self.path("fitted.csv"), "--format", "json")
        report = json.loads(result.stdout)
        self.assertEqual(len(report["shots"]), len(rows) + 1)
        self.assertIn("2 shots outside the table's grid", result.stderr)
        self.assertLessEqual(report["carry_rmse_after_yd"], report["carry_rmse_before_yd"])

    def test_too_few_shots_still_give_a_table_with_a_warning(self):
        lines = [l for l in read(TOUR_FILES[0]).splitlines(keepends=True) if not l.startswith("#")]
        with open(self.path("two.csv"), "w") as f:
            f.writelines(lines[:3])
        result = run("fit", self.path("two.csv"), "-o", self.path("fitted.csv"), "--format", "json")
        report = json.loads(result.stdout)
        self.assertIn("the data alone do not determine the cells", result.stderr)
        self.assertTrue(report["warnings"])
        self.assertEqual(run("table", "--table", self.path("fitted.csv")).returncode, 0)
        with open(self.path("one.csv"), "w") as f:
            f.writelines(lines[:2])
        result = run("fit", self.path("one.csv"), "-o", self.path("one-fitted.csv"), "--format", "json")
        self.assertIsNone(json.loads(result.stdout)["carry_rmse_cv_yd"])
        self.assertIn("no cross-validation", result.stderr)


DRIVER = ("--speed", "167", "--vla", "10.9", "--spin", "2600")


class Strictness(InTempDir):
    """Malformed and extreme input: exit codes and messages."""

    def csv(self, text, name="shots.csv", bom=False):
        path = os.path.join(self.dir, name)
        with open(path, "w", encoding="utf-8-sig" if bom else "utf-8") as f:
            f.write(text)
        return path

    def test_arguments(self):
        svg = os.path.join(self.dir, "out.png")
        cases = [
            (("shot", "--speed", "nan", "--vla", "10", "--spin", "2000"), 1, "--speed: 'nan' is not a decimal number"),
            (("shot", "--speed", "inf", "--vla", "10", "--spin", "2000"), 1, "'inf' is not a decimal number"),
            (("shot", "--speed", "0x10", "--vla", "10", "--spin", "2000"), 1, "'0x10' is not a decimal number"),
            (("shot", "--speed", "400", "--vla", "10", "--spin", "2000"), 1, "--speed 400 is outside the plausible range 0 to 250 mph (--allow-extreme"),
            (("shot", *DRIVER, "--temp", "-500"), 1, "--temp -500 is outside the plausible range -40 to 130 F"),
            (("shot", *DRIVER, "--altitude", "20000"), 1, "--altitude 20000 is outside the plausible range -1500 to 15000 ft"),
            (("shot", *DRIVER, "--humidity", "120"), 1, "--humidity 120 is outside the plausible range 0 to 100 %"),
            (("shot", *DRIVER, "--wind-speed", "5", "--wind-mph", "5"), 1, "--wind-speed excludes --wind-mph"),
            (("shot", *DRIVER, "--plot", svg), 1, "plots are SVG; name the file *.svg"),
            (("shot", *DRIVER, "--format", "xml"), 1, "--format: 'xml' is not one of csv, json, table"),
            (("shot", *DRIVER, "--format", "1"), 1, "--format: '1' is not one of csv, json, table"),
            (("shot", *DRIVER, "--units", "si"), 1, "--units: 'si' is not one of imperial, metric"),
            (("shot", *DRIVER, "--points", "2"), 1, "--points: '2' is not one of all, flight"),
            (("shot", *DRIVER, "--format", "JSON", "--units", "Metric", "--points", "ALL"), 0, ""),
            (("fit", os.path.join(DATA, "tour-averages-pga-2019.csv"), "-o", os.path.join(self.dir, "t.csv"),
              "--format", "csv"), 1, "--format: 'csv' is not one of json, table"),
            (("mouse", "--power", "3"), 1, "--power 3 is outside the plausible range 0 to 1.5"),
            (("mouse", "--power", "1.6", "--allow-extreme", "--time", "0"), 0, ""),
            (("shoot", *DRIVER), 1, "unknown command 'shoot'; the commands are shot, mouse, clubs, sweep"),
            (("sweep", "--param", "spin", "--from", "1", "--to", "2", "--step", "0"), 1, "--step 0 must be greater than 0"),
            (("sweep", "--param", "spin", "--from", "3", "--to", "2", "--step", "1"), 1, "--to 2 lies below --from 3"),
            (("sweep", "--param", "altitude", "--from", "0", "--to", "20000", "--step", "10000"), 1, "20000 is outside the plausible range"),
            (("sweep", "--param", "loft", "--from", "0", "--to", "1", "--step", "1"), 1, "loft"),
        ]
        for args, code, message in cases:
            with self.subTest(" ".join(args)):
                result = run(*args, check=False)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(message, result.stderr)
        self.assertFalse(os.path.exists(svg), "a refused plot name is not written")
        help_text = run("--help").stdout + run("shot", "--help").stdout
        self.assertIn("Exit status: 0 all computed; 1 a file or argument error", help_text)
        self.assertIn("table|csv|json", help_text)
        self.assertIn("(0 to 250 mph)", help_text)

    def test_every_command_listed_answers_its_own_help(self):
        # A run builds only the command it names: each must still be found under its name.
        top = run("--help").stdout
        listed = [line.split()[0] for line in top.split("Subcommands:\n")[1].split("\n\n")[0].splitlines()]
        self.assertEqual(listed, ["shot", "mouse", "clubs", "sweep", "compare", "batch", "table", "fit", "bounce"])
        for name in listed:
            with self.subTest(name):
                text = run(name, "--help").stdout
                self.assertIn(f" {name} [OPTIONS]", text)
                self.assertIn("Exit status: 0 all computed", text)

    def test_a_flight_that_is_not_finite_is_flagged_not_printed(self):
        table = run("shot", *DRIVER, "--temp", "-500", "--allow-extreme", check=False)
        self.assertEqual(table.returncode, 2)
        self.assertIn("not finite", table.stdout)
        for word in ("nan", "inf"):
            self.assertNotIn(word, table.stdout.lower().replace("not finite", "").replace("information", ""))
        doc = json.loads(run("shot", *DRIVER, "--temp", "-500", "--allow-extreme", "--format", "json", check=False).stdout)
        self.assertIs(doc["summary"]["finite"], False)
        self.assertIsNone(doc["result"]["carry_yd"])
        shots = self.csv("ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,temperature_f,carry_yd\n"
                         "167,10.9,0,2600,0,75,280\n167,10.9,0,2600,0,-500,280\n")
        batch = run("batch", shots, "--allow-extreme", "--progress", "never", check=False)
        self.assertEqual(batch.returncode, 2)
        rows = list(csv.DictReader(batch.stdout.splitlines()))
        self.assertEqual([r["finite"] for r in rows], ["1", "0"])
        self.assertEqual(rows[1]["carry_yd"], "")
        self.assertIn(":3: the flight gives numbers that are not finite", batch.stderr)
        compare = run("compare", shots, "--allow-extreme", "--format", "json", check=False)
        self.assertEqual(compare.returncode, 2)
        self.assertEqual(json.loads(compare.stdout)["carry_compared"], 1)

    def test_a_plot_over_a_file_the_command_reads_is_refused(self):
        # A plot named like the table or surface file being read, of every plotting command:
        # refused before anything is read or printed, the file as it was.
        read = {"t.svg": run("table").stdout, "s.svg": '{"base": "green-firm"}'}
        for name, content in read.items():
            with open(os.path.join(self.dir, name), "w") as f:
                f.write(content)
        shots = self.csv("ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd\n167,10.9,0,2600,0,280\n")
        sweep = ("sweep", "--param", "spin", "--from", "2000", "--to", "3000", "--step", "500")
        for command in (("shot", *DRIVER), ("mouse", "--club", "I7", "--time", "0"), ("clubs",), sweep,
                        ("compare", shots)):
            for option, name in (("--table", "t.svg"), ("--surface-file", "s.svg")):
                path = os.path.join(self.dir, name)
                with self.subTest(command=command[0], option=option):
                    result = run(*command, option, path, "--plot", path, check=False)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn("is the input", result.stderr)
                    self.assertEqual(result.stdout, "")
                    with open(path) as f:
                        self.assertEqual(f.read(), read[name])

    def test_an_input_beyond_its_metric_unit_is_not_printed_as_inf(self):
        # 1.7e308 mph, ft and F pass --allow-extreme, and are beyond a double in km/h, m and C.
        shots = self.csv("ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,altitude_ft,temperature_f\n"
                         "1.7e308,10,0,3000,0,200,1.7e308,1.7e308\n")
        for args in (("compare", shots), ("compare", shots, "--format", "csv"), ("batch", shots),
                     ("sweep", "--param", "speed", "--from", "1.7e308", "--to", "1.7e308", "--step", "1e308"),
                     ("sweep", "--param", "speed", "--from", "1.7e308", "--to", "1.7e308", "--step", "1e308",
                      "--format", "csv")):
            with self.subTest(" ".join(args[:1] + args[2:])):
                out = run(*args, "--allow-extreme", "--units", "metric", check=False)
                self.assertEqual(out.returncode, 2, out.stderr)
                words = re.findall(r"[a-z]+", out.stdout.lower().replace("not finite", ""))
                self.assertFalse({"inf", "nan"} & set(words), out.stdout)

    def test_csv_headers_and_numbers(self):
        header = "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg"
        cases = [
            (header + ",altitude\n150,12,0,4000,0,5000\n", "column 6: unknown column 'altitude'; the known columns are ball_speed_mph, vla_deg"),
            (header + ",wind_speed_mph,wind_speed_ft_s\n150,12,0,4000,0,5,5\n", "wind_speed_ft_s and wind_speed_mph both give the wind speed"),
            (header + ",vla_deg\n150,12,0,4000,0,12\n", "column 6: column 'vla_deg' repeats column 2"),
            ("", "the file is empty"),
            ("# only a comment\n", "the file is empty"),
        ]
        for text, message in cases:
            with self.subTest(message):
                result = run("batch", self.csv(text), check=False)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
        rows = [("0x10,12,0,4000,0", "column 1 (ball_speed_mph): not a decimal number '0x10'"),
                ("nan,12,0,4000,0", "not a decimal number 'nan'"),
                ("150,12,0,40000,0", "column 4 (spin_rpm): 40000 is outside the plausible range 0 to 15000 rpm")]
        for row, message in rows:
            with self.subTest(row):
                result = run("batch", self.csv(header + "\n" + row + "\n"), "--progress", "never", check=False)
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)
        extreme = run("batch", self.csv(header + "\n150,12,0,40000,0\n"), "--allow-extreme", "--progress", "never")
        self.assertEqual(len(extreme.stdout.splitlines()), 2)
        # A spreadsheet's byte-order mark, wind in mph and humidity.
        bom = self.csv(header + ",wind_speed_mph,humidity_pct\n150,12,0,4000,0,10,80\n", bom=True)
        row = json.loads(run("batch", bom, "--format", "jsonl").stdout)
        self.assertAlmostEqual(row["input"]["wind_speed_ft_s"], 10 * 88 / 60, delta=1e-12)
        self.assertEqual(row["input"]["humidity_pct"], 80)


class Output(InTempDir):
    def test_numbers_read_as_they_are(self):
        clubs = run("clubs", "--format", "csv").stdout
        self.assertIn(",9.7,", clubs)
        self.assertNotIn("9.6999", clubs)
        shot_csv = run("shot", *DRIVER, "--format", "csv").stdout
        times = [line.split(",")[1] for line in shot_csv.splitlines() if line[:1].isdigit()]
        self.assertEqual(times[:4], ["0", "0.1", "0.2", "0.3"])
        self.assertEqual(times[-1], "19.99")
        points = json.loads(run("shot", *DRIVER, "--format", "json").stdout)["points"]
        self.assertEqual(points[3]["time_s"], 0.3)
        # Mirrored shots put small negative numbers where zeros round: never "-0.00" or "-0,".
        for args in (("shot", "--speed", "120", "--vla", "15", "--spin", "6000", "--axis", "-0.0001"),
                     ("shot", "--speed", "120", "--vla", "15", "--spin", "6000", "--wind-speed", "5", "--wind-dir", "90.0001"),
                     ("clubs", "--wind-speed", "10", "--wind-dir", "270")):
            for fmt in ("table", "csv"):
                out = run(*args, "--format", fmt).stdout
                self.assertNotIn("-0.00 ", out + " ")
                self.assertNotRegex(out, r"(^|,)-0(,|$)")

    def test_mouse_output_says_how_it_was_made(self):
        doc = json.loads(run("mouse", "--club", "I7", "--power", "0.9", "--launch-factor", "1.1",
                             "--time", "1767225600", "--format", "json").stdout)
        mouse = doc["mouse"]
        self.assertEqual((mouse["club"], mouse["club_index"], mouse["power"], mouse["launch_factor"]), ("I7", 13, 0.9, 1.1))
        self.assertEqual(mouse["second"], 1767225600)
        self.assertTrue(0 <= mouse["spin_draw"] <= 32767 and 0 <= mouse["speed_draw"] <= 32767)
        again = json.loads(run("mouse", "--club", "I7", "--power", "0.9", "--launch-factor", "1.1",
                               "--time", "1767225600", "--format", "json").stdout)
        self.assertEqual(doc["result"], again["result"], "the same second gives the same shot")
        self.assertIn('"spin_draw":%d' % mouse["spin_draw"], run("mouse", "--club", "I7", "--power", "0.9",
                      "--launch-factor", "1.1", "--time", "1767225600", "--format", "csv").stdout)

    def test_clubs_state_their_conditions(self):
        args = ("clubs", "--altitude", "5280", "--temp", "60", "--humidity", "20")
        self.assertIn("altitude 5280.00 ft, temperature 60.00 F, humidity 20.00 %", run(*args).stdout)
        self.assertIn('"altitude_ft":5280.0', run(*args, "--format", "csv").stdout)
        conditions = json.loads(run(*args, "--format", "json").stdout)["conditions"]
        self.assertEqual((conditions["altitude_ft"], conditions["temperature_f"], conditions["humidity_pct"]), (5280, 60, 20))
        # The conditions alone, in both formats: every club's launch is in its own row, and
        # no launch of zeros stands beside them.
        comment = next(l for l in run(*args, "--format", "csv").stdout.splitlines() if l.startswith("# conditions "))
        for stated in (conditions, json.loads(comment[len("# conditions "):])):
            self.assertEqual(sorted(stated), ["altitude_ft", "humidity_pct", "temperature_f", "wind_direction_deg",
                                              "wind_speed_ft_s"])

    def test_humidity_wind_in_mph_and_metric_units(self):
        def summary(*extra):
            return json.loads(run("shot", *DRIVER, "--format", "json", *extra).stdout)["result"]
        self.assertEqual(summary(), summary("--humidity", "40"), "40 % is the exports' humidity")
        self.assertNotEqual(summary()["carry_yd"], summary("--humidity", "90")["carry_yd"])
        self.assertEqual(summary("--wind-mph", "15"), summary("--wind-speed", repr(15 * 88 / 60)))
        metric = json.loads(run("shot", *DRIVER, "--format", "json", "--units", "metric").stdout)
        self.assertAlmostEqual(metric["result"]["carry_m"], summary()["carry_yd"] * 0.9144, delta=1e-4)
        self.assertAlmostEqual(metric["input"]["ball_speed_kmh"], 167 * 1.609344, delta=1e-9)
        imperial = json.loads(run("shot", *DRIVER, "--format", "json").stdout)
        self.assertAlmostEqual(metric["points"][10]["speed_kmh"], imperial["points"][10]["speed_mph"] * 1.609344, delta=1e-4)
        self.assertAlmostEqual(metric["input"]["temperature_c"], (75 - 32) * 5 / 9, delta=1e-12)
        self.assertIn(f"Carry            {summary()['carry_yd'] * 0.9144:10.2f} m", run("shot", *DRIVER, "--units", "metric").stdout)

    def test_sweep(self):
        doc = json.loads(run("sweep", "--param", "spin", "--from", "2000", "--to", "3000", "--step", "100",
                             "--format", "json", "--plot", os.path.join(self.dir, "sweep.svg")).stdout)
        values = [v["value"] for v in doc["values"]]
        self.assertEqual(values, [2000 + 100 * i for i in range(11)])
        at2600 = next(v for v in doc["values"] if v["value"] == 2600)
        shot = json.loads(run("shot", *DRIVER, "--format", "json").stdout)
        self.assertEqual(at2600["result"], shot["result"])
        tenths = json.loads(run("sweep", "--param", "vla", "--from", "10", "--to", "11", "--step", "0.1",
                                "--format", "json").stdout)["values"]
        self.assertEqual([v["value"] for v in tenths][:4], [10, 10.1, 10.2, 10.3])
        self.assertEqual(len(tenths), 11)
        root = ET.parse(os.path.join(self.dir, "sweep.svg")).getroot()
        self.assertEqual(len([c for c in root.iter(SVG + "circle") if c.get("class") == "carry"]), 11)
        csv_rows = list(csv.DictReader(l for l in run("sweep", "--param", "wind-dir", "--from", "0", "--to", "180",
                                                      "--step", "90", "--wind-speed", "20", "--format", "csv").stdout.splitlines()
                                       if not l.startswith("#")))
        carries = [float(r["carry_yd"]) for r in csv_rows]
        self.assertLess(carries[0], carries[2], "a headwind shortens and a tailwind lengthens")

    def test_swept_values_beyond_a_billion_billions_stay_the_values_given(self):
        # With --allow-extreme any double may be swept: 1e300 ft is 1e300, never inf.
        for param, value in (("altitude", "1e300"), ("temperature", "-1.5e305"), ("spin", "3e299")):
            args = ("sweep", "--param", param, "--from", value, "--to", value, "--step", value.lstrip("-"),
                    "--allow-extreme")
            result = run(*args, "--format", "csv", check=False)
            rows = list(csv.DictReader(l for l in result.stdout.splitlines() if not l.startswith("#")))
            self.assertEqual([float(r[param]) for r in rows], [float(value)], result.stderr)
            doc = json.loads(run(*args, "--format", "json", check=False).stdout)
            self.assertEqual([v["value"] for v in doc["values"]], [float(value)])
            self.assertNotIn("inf", run(*args, check=False).stdout)

    def test_compare_compares_every_measured_quantity(self):
        path = os.path.join(self.dir, "measured.csv")
        with open(path, "w") as f:
            f.write("label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,apex_yd,landing_lateral_yd,descent_deg,hang_time_s\n"
                    "fade,160,12,0,3000,10,260,36,12,41,7.1\nstraight,150,13,0,4000,0,240,,,,\n")
        doc = json.loads(run("compare", path, "--format", "json", "--plot", os.path.join(self.dir, "c.svg")).stdout)
        fade = doc["shots"][0]
        self.assertAlmostEqual(fade["carry_diff_yd"], fade["carry_yd"] - 260, delta=1e-4)
        self.assertAlmostEqual(fade["carry_diff_pct"], 100 * fade["carry_diff_yd"] / 260, delta=1e-9)
        self.assertAlmostEqual(fade["landing_lateral_diff_yd"], fade["landing_lateral_yd"] - 12, delta=1e-4)
        self.assertAlmostEqual(fade["descent_diff_deg"], fade["descent_deg"] - 41, delta=1e-9)
        self.assertAlmostEqual(fade["hang_time_diff_s"], fade["hang_time_s"] - 7.1, delta=1e-9)
        self.assertIsNone(doc["shots"][1]["landing_lateral_diff_yd"])
        self.assertEqual((doc["carry_compared"], doc["landing_lateral_compared"], doc["hang_time_compared"]), (2, 1, 1))
        self.assertAlmostEqual(doc["landing_lateral_rmse_yd"], abs(fade["landing_lateral_diff_yd"]), delta=1e-9)
        rows = list(csv.DictReader(l for l in run("compare", path, "--format", "csv").stdout.splitlines() if not l.startswith("#")))
        self.assertEqual(rows[0]["measured_descent_deg"], "41")
        self.assertEqual(rows[1]["descent_diff_deg"], "")
        root = ET.parse(os.path.join(self.dir, "c.svg")).getroot()
        self.assertEqual(len([e for e in root.iter() if e.get("class") == "measured-landing" and (e.get("id") or "").startswith("measured-landing-")]), 2)
        self.assertEqual(len([e for e in root.iter() if e.get("class") == "measured-apex"]), 1)


class PlotsAsPeopleSeeThem(InTempDir):
    def test_top_view_is_seen_from_above(self):
        path = os.path.join(self.dir, "fade.svg")
        run("shot", "--speed", "160", "--vla", "12", "--spin", "3000", "--axis", "15", "--plot", path)
        root = ET.parse(path).getroot()
        top = panel(root, "top")
        mark = next(e for e in root.iter() if e.get("id") == "landing-top-0")
        self.assertGreater(float(mark.get("data-lateral-yd")), 5)
        self.assertGreater(float(mark.get("cy")), top["y0"], "a ball right of the line lies below it, seen from above")

    def test_single_shot_labels_do_not_overlap(self):
        for args in (("--speed", "8", "--vla", "0", "--spin", "0"), ("--speed", "30", "--vla", "2", "--spin", "1000"), DRIVER):
            path = os.path.join(self.dir, "p.svg")
            run("shot", *args, "--plot", path)
            labels = [t for t in ET.parse(path).getroot().iter(SVG + "text") if t.get("class") == "label"]
            self.assertEqual(len(labels), 2)
            (a, b) = [(float(t.get("x")), float(t.get("y"))) for t in labels]
            # Two 11 px labels about 70 px wide: apart by a line or by their width.
            self.assertTrue(abs(a[1] - b[1]) >= 12 or abs(a[0] - b[0]) >= 75, f"{args}: labels at {a} and {b}")

    def test_captions_stay_inside_the_picture_and_apart(self):
        # A caption's width estimated at half its font size per character (the renderer's sans
        # serif is narrower on average: 0.53 em on these captions), so this estimate can only
        # miss an overflow by a few pixels.
        em_per_character = 0.5
        plots = [("shot", *DRIVER, "--surface", "fairway-medium"),
                 ("shot", *DRIVER, "--surface", "fairway-medium", "--units", "metric"),
                 ("shot", "--speed", "90", "--vla", "30", "--spin", "11000", "--surface", "green-firm", "--stimp", "8"),
                 ("compare", TOUR_FILES[0], "--surface", "fairway-soft", "--units", "metric"),
                 ("compare", TOUR_FILES[0])]
        for args in plots:
            path = os.path.join(self.dir, "p.svg")
            run(*args, "--plot", path)
            root = ET.parse(path).getroot()
            width = float(root.get("width"))
            captions = [t for t in root.iter(SVG + "text") if t.get("class") in ("caption", "context")]
            for t in captions:
                right = float(t.get("x")) + em_per_character * float(t.get("font-size")) * len(t.text)
                self.assertLessEqual(right, width, f"{args}: {t.text}")
            lines = [float(t.get("y")) for t in captions]
            self.assertEqual(len(lines), len(set(lines)), f"{args}: two captions on one line")
            self.assertLessEqual(max(lines), float(root.get("height")), args)

    def test_caption_numbers_are_written_as_the_tables_write_them(self):
        # Every digit of a value --allow-extreme lets through, and no "-0.00".
        cases = [(("--temp", "1e300", "--allow-extreme"), "%.2f F" % 1e300),
                 (("--hla", "-0.001"), "HLA 0.00 deg")]
        for args, shown in cases:
            path = os.path.join(self.dir, "p.svg")
            run("shot", *DRIVER, *args, "--plot", path)
            captions = [t.text for t in ET.parse(path).getroot().iter(SVG + "text") if t.get("class") == "caption"]
            launch = next(c for c in captions if c.startswith("launch "))
            self.assertIn(shown, launch, args)
            self.assertNotIn("-0.00", " ".join(captions), args)

    def test_tick_labels_are_the_steps_multiples_as_written(self):
        # Three steps of 0.1 are 0.30000000000000004 in doubles; the axis says 0.3.
        plots = [("sweep", "--param", "humidity", "--from", "0", "--to", "0.7", "--step", "0.1"),
                 ("sweep", "--param", "vla", "--from", "10", "--to", "10.3", "--step", "0.05"),
                 ("shot", *DRIVER)]
        for args in plots:
            path = os.path.join(self.dir, "p.svg")
            run(*args, "--plot", path)
            ticks = [t.text for t in ET.parse(path).getroot().iter(SVG + "text")
                     if t.get("font-size") == "11" and t.get("text-anchor") in ("middle", "end")
                     and t.text and t.text.lstrip("-").replace(".", "", 1).isdigit()]
            self.assertGreater(len(ticks), 10, args)
            for tick in ticks:
                self.assertLessEqual(len(tick.partition(".")[2]), 3, f"{args}: tick {tick}")

    def test_twenty_shots_have_twenty_styles_and_a_legend(self):
        path = os.path.join(self.dir, "twenty.csv")
        with open(path, "w") as f:
            f.write("ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd\n")
            for i in range(20):
                f.write(f"{100 + 4 * i},14,0,5000,0,200\n")
        svg = os.path.join(self.dir, "twenty.svg")
        run("compare", path, "--plot", svg)
        root = ET.parse(svg).getroot()
        styles = {(l.get("stroke"), l.get("stroke-dasharray")) for l in root.iter(SVG + "polyline") if l.get("class") == "flight"}
        self.assertEqual(len(styles), 20)
        legend = " ".join(t.text or "" for t in root.iter(SVG + "text"))
        self.assertIn("the model after the landing", legend)

    def test_gapping_chart_is_sorted_by_carry_with_its_gaps(self):
        path = os.path.join(self.dir, "gap.svg")
        run("clubs", "--plot", path)
        root = ET.parse(path).getroot()
        bars = sorted((float(b.get("x")), float(b.get("data-yd"))) for b in root.iter(SVG + "rect")
                      if (b.get("id") or "").startswith("carry-"))
        carries = [c for _, c in bars]
        self.assertEqual(carries, sorted(carries, reverse=True))
        gaps = [float(t.get("data-gap")) for t in root.iter(SVG + "text") if t.get("class") == "gap"]
        self.assertEqual(len(gaps), 26)
        for gap, (a, b) in zip(gaps, zip(carries, carries[1:])):
            self.assertAlmostEqual(gap, a - b, delta=1e-3)  # both written to 6 digits

    @unittest.skipUnless(shutil.which("rsvg-convert"), "rsvg-convert not installed")
    def test_every_plot_renders(self):
        plots = [("shot", *DRIVER), ("clubs",), ("compare", TOUR_FILES[0]),
                 ("sweep", "--param", "speed", "--from", "100", "--to", "180", "--step", "20")]
        for args in plots:
            svg = os.path.join(self.dir, "p.svg")
            run(*args, "--plot", svg)
            png = os.path.join(self.dir, "p.png")
            subprocess.run(["rsvg-convert", svg, "-o", png], check=True)
            self.assertGreater(os.path.getsize(png), 1000, args)


def csv_text(value):
    """A JSON value as the same output's CSV writes it."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "1" if value else "0"
    return str(value)


class ResultNames(InTempDir):
    """A result quantity goes by the library's name for it in every output, and old files that
    used other names still read."""

    SHOTS = ("label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg\n"
             "fade,160,12,-2,3000,10\niron,120,16.3,1,7097,-4\nwedge,90,30,0,9500,0\n")

    def test_every_output_names_the_same_quantities(self):
        names = list(json.loads(run("shot", *DRIVER, "--format", "json").stdout)["result"])
        for name in ("late_spin_rpm", "descent_deg", "landing_spin_rpm", "landing_downrange_yd", "correction_factor"):
            self.assertIn(name, names)
        for old in ("final_spin_rpm", "descent_angle_deg"):
            self.assertNotIn(old, names)
        shots = self.write("s.csv", self.SHOTS)

        def header(*args):
            return next(csv.reader(l for l in run(*args).stdout.splitlines() if not l.startswith("#")))
        headers = {"batch": header("batch", shots),
                   "sweep": header("sweep", "--param", "spin", "--from", "2600", "--to", "2600", "--step", "1", "--format", "csv"),
                   "clubs": header("clubs", "--format", "csv")}
        ordered = [h for h in headers["batch"] if h in names]
        self.assertEqual(sorted(ordered), sorted(names), "batch has every quantity once")
        for command, columns in headers.items():
            self.assertEqual([h for h in columns if h in names], ordered, command)
        docs = {"batch": json.loads(run("batch", shots, "--format", "jsonl").stdout.splitlines()[0]),
                "sweep": json.loads(run("sweep", "--param", "spin", "--from", "2600", "--to", "2600", "--step", "1",
                                        "--format", "json").stdout)["values"][0],
                "clubs": json.loads(run("clubs", "--format", "json").stdout)["clubs"][0],
                "compare": json.loads(run("compare", self.write("m.csv", "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd\n"
                                                                "167,10.9,0,2600,0,280\n"), "--format", "json").stdout)["shots"][0]}
        for command, doc in docs.items():
            self.assertEqual(sorted(doc["result"]), sorted(names), command)
        metric = json.loads(run("shot", *DRIVER, "--format", "json", "--units", "metric").stdout)["result"]
        self.assertEqual(sorted(metric), sorted(re.sub("_mph$", "_kmh", re.sub("_yd$", "_m", n)) for n in names))

    def test_csv_and_json_lines_give_each_quantity_the_same_value(self):
        shots = self.write("s.csv", self.SHOTS)
        for surface in ((), ("--surface", "green")):
            with self.subTest(surface=surface):
                rows = list(csv.DictReader(run("batch", shots, *surface).stdout.splitlines()))
                lines = [json.loads(l) for l in run("batch", shots, "--format", "jsonl", *surface).stdout.splitlines()]
                for row, line in zip(rows, lines):
                    for name, value in line["result"].items():
                        if isinstance(value, float):
                            self.assertEqual(float(row[name]), value, name)
                        else:
                            self.assertEqual(row[name], csv_text(value), name)
                if not surface:
                    self.assertEqual({rows[0][n] for n in ("roll_yd", "total_yd", "bounces", "spun_back")}, {""},
                                     "no ground phase: no ground values")

    def test_a_batch_output_reads_back_as_measured_shots(self):
        # Its carries and the rest are the model's: compare finds no difference beyond the digits
        # the CSV gives a float, and fit finds nothing to move.
        out = self.path("out.csv")
        run("batch", self.write("s.csv", self.SHOTS), "--surface", "fairway", "-o", out)
        digits = 1e-4  # a float's shortest decimal against the float widened
        with open(out) as f:
            text = f.read()
        old = self.write("old.csv", text.replace("late_spin_rpm", "final_spin_rpm", 1)
                         .replace("descent_deg", "descent_angle_deg", 1).replace("landing_lateral_yd", "lateral_yd", 1))
        for path in (out, old):
            doc = json.loads(run("compare", path, "--surface", "fairway", "--format", "json").stdout)
            for name in ("carry", "apex", "landing_lateral", "descent", "hang_time", "total"):
                unit = {"descent": "deg", "hang_time": "s"}.get(name, "yd")
                self.assertEqual(doc[f"{name}_compared"], 3, (path, name))
                self.assertLess(doc[f"{name}_rmse_{unit}"], digits, (path, name))
        fit = json.loads(run("fit", out, "-o", self.path("fitted.csv"), "--format", "json").stdout)
        self.assertLess(fit["carry_rmse_before_yd"], digits)

    def test_old_names_are_named_as_the_file_spells_them(self):
        header = "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,"
        bad = compare_text(header + "lateral_yd\n167,10.9,0,2600,0,280,far\n")
        self.assertIn("column 7 (lateral_yd): not a decimal number 'far'", bad.stderr)
        twice = compare_text(header + "lateral_yd,landing_lateral_yd\n167,10.9,0,2600,0,280,1,1\n")
        self.assertEqual(twice.returncode, 1)
        self.assertIn("column 8: column 'landing_lateral_yd' repeats column 7", twice.stderr)
        result = compare_text(header + "descent_angle_deg,final_spin_rpm\n167,10.9,0,2600,0,280,41,1300\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("descent angle: mean error", result.stdout)


class Ground(InTempDir):
    def test_shot_on_a_surface_reports_roll_and_total(self):
        svg = os.path.join(self.dir, "roll.svg")
        doc = json.loads(run("shot", *DRIVER, "--surface", "fairway", "--format", "json", "--plot", svg).stdout)
        ground = doc["result"]
        self.assertEqual(doc["surface"], "fairway-medium")
        self.assertIs(ground["ground_computed"], True)
        self.assertGreater(ground["roll_yd"], 5)
        self.assertGreater(ground["time_to_rest_s"], ground["hang_time_s"])
        # Without a surface the ground's quantities are there, with no value.
        flight = json.loads(run("shot", *DRIVER, "--format", "json").stdout)["result"]
        self.assertIs(flight["ground_computed"], False)
        for key in ("roll_yd", "total_yd", "rest_downrange_yd", "rest_lateral_yd", "time_to_rest_s", "bounces", "spun_back"):
            self.assertIsNone(flight[key], key)
        root = ET.parse(svg).getroot()
        self.assertEqual(len([e for e in root.iter(SVG + "polyline") if e.get("class") == "ground-path"]), 2)
        rest = next(e for e in root.iter() if e.get("id") == "rest-side-0")
        self.assertAlmostEqual(float(rest.get("data-downrange-yd")), ground["rest_downrange_yd"], delta=1e-3)
        # Greens by their Stimp reading: a faster green lets the ball run further.
        slow = json.loads(run("shot", "--speed", "100", "--vla", "25", "--spin", "6000", "--surface", "green",
                              "--stimp", "8", "--format", "json").stdout)["result"]["roll_yd"]
        fast = json.loads(run("shot", "--speed", "100", "--vla", "25", "--spin", "6000", "--surface", "green",
                              "--stimp", "14", "--format", "json").stdout)["result"]["roll_yd"]
        self.assertGreater(fast, slow)

    def test_carry_and_roll_add_up_to_the_total_as_printed(self):
        """Digit for digit in every format and unit: the roll is measured from the carry."""
        def adds_up(carry, roll, total, where):
            self.assertEqual(Decimal(carry) + Decimal(roll), Decimal(total),
                             f"{where}: carry {carry} + roll {roll} != total {total}")
        iron = ("--speed", "120", "--vla", "16.3", "--spin", "7097")
        for shot, surface in ((iron, "fairway"), (iron, "green"), (("--speed", "80", "--vla", "40", "--spin", "9500"), "green-firm")):
            for units, unit in (("imperial", "yd"), ("metric", "m")):
                args = ("shot", *shot, "--surface", surface, "--units", units)
                where = " ".join(args)
                table = {}
                for line in run(*args).stdout.splitlines():
                    fields = line.split()
                    if len(fields) >= 2 and fields[0] in ("Carry", "Roll", "Total"):
                        table[fields[0]] = fields[1]
                adds_up(table["Carry"], table["Roll"], table["Total"], where + " (table)")
                comment = run(*args, "--format", "csv").stdout.splitlines()[0].lstrip("# ")
                pairs = dict(item.split("=", 1) for item in comment.split(","))
                adds_up(pairs[f"carry_{unit}"], pairs[f"roll_{unit}"], pairs[f"total_{unit}"], where + " (csv)")
                doc = json.loads(run(*args, "--format", "json").stdout, parse_float=Decimal)
                adds_up(doc["result"][f"carry_{unit}"], doc["result"][f"roll_{unit}"],
                        doc["result"][f"total_{unit}"], where + " (json)")
        shots = self.path("shots.csv")
        with open(shots, "w") as f:
            f.write("ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg\n"
                    "167,10.9,0,2600,0\n120,16.3,0,7097,0\n60,45,0,9000,5\n")
        for row in csv.DictReader(run("batch", shots, "--surface", "fairway", "--progress", "never").stdout.splitlines()):
            adds_up(row["carry_yd"], row["roll_yd"], row["total_yd"], "batch csv")
        for line in run("batch", shots, "--surface", "green", "--format", "jsonl", "--progress", "never").stdout.splitlines():
            doc = json.loads(line, parse_float=Decimal)
            adds_up(doc["result"]["carry_yd"], doc["result"]["roll_yd"], doc["result"]["total_yd"], "batch jsonl")
        sweep = run("sweep", "--param", "vla", "--from", "10", "--to", "20", "--step", "5", "--surface", "fairway",
                    "--format", "csv").stdout.splitlines()
        for row in csv.DictReader(l for l in sweep if not l.startswith("#")):
            adds_up(row["carry_yd"], row["roll_yd"], row["total_yd"], "sweep csv")

    def test_tools_carry_the_ground_phase(self):
        shots = os.path.join(self.dir, "shots.csv")
        with open(shots, "w") as f:
            f.write("label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,total_yd\n"
                    "driver,167,10.9,0,2600,0,281,300\niron,120,16,0,7000,0,165,170\n")
        rows = list(csv.DictReader(run("batch", shots, "--surface", "fairway", "--progress", "never").stdout.splitlines()))
        self.assertEqual(rows[0]["surface"], "fairway-medium")
        self.assertGreater(float(rows[0]["total_yd"]), float(rows[0]["carry_yd"]))
        compare = json.loads(run("compare", shots, "--surface", "fairway", "--format", "json").stdout)
        self.assertEqual(compare["total_compared"], 2)
        self.assertAlmostEqual(compare["shots"][0]["total_diff_yd"], compare["shots"][0]["total_yd"] - 300, delta=1e-9)
        self.assertEqual(json.loads(run("compare", shots, "--format", "json").stdout)["total_compared"], 0,
                         "without a surface there is no total to compare")
        clubs = json.loads(run("clubs", "--surface", "fairway", "--format", "json").stdout)["clubs"]
        self.assertGreater(clubs[0]["result"]["total_yd"], clubs[0]["result"]["carry_yd"])
        sweep = json.loads(run("sweep", "--param", "spin", "--from", "2000", "--to", "3000", "--step", "500",
                               "--surface", "fairway-firm", "--format", "json").stdout)
        self.assertEqual(sweep["surface"], "fairway-firm")
        self.assertGreater(sweep["values"][0]["result"]["total_yd"], sweep["values"][0]["result"]["carry_yd"])
        gap = os.path.join(self.dir, "gap.svg")
        run("clubs", "--surface", "fairway", "--plot", gap)
        self.assertEqual(len([e for e in ET.parse(gap).getroot().iter(SVG + "rect") if e.get("class") == "total"]), 27)
        # A surface file overrides a named surface's values, strictly.
        def roll(*args):
            return json.loads(run("shot", *DRIVER, "--format", "json", *args).stdout)["result"]["roll_yd"]
        files = {}
        for name, text in (("slower", '{"base": "fairway-medium", "rolling_resistance": 0.3}'),
                           ("same", '{"base": "fairway-medium"}'),
                           ("bad", '{"friction": -1}'), ("typo", '{"rolling": 0.2}'), ("notjson", "{")):
            files[name] = os.path.join(self.dir, name + ".json")
            with open(files[name], "w") as f:
                f.write(text)
        self.assertEqual(roll("--surface-file", files["same"]), roll("--surface", "fairway"))
        self.assertLess(roll("--surface-file", files["slower"]), roll("--surface", "fairway"))
        for name, message in (("bad", '"friction" must be a number from 0 to 2'), ("typo", 'unknown key "rolling"'),
                              ("notjson", "not JSON")):
            result = run("shot", *DRIVER, "--surface-file", files[name], check=False)
            self.assertEqual(result.returncode, 1, name)
            self.assertIn(message, result.stderr)
        for args, message in ((("--surface", "sand"), "sand"), (("--surface", "green", "--stimp", "30"), "--stimp 30 is outside")):
            result = run("shot", *DRIVER, *args, check=False)
            self.assertEqual(result.returncode, 1)
            self.assertIn(message, result.stderr)


class PathFrames(InTempDir):
    """shot --path-fps: the ball's whole path from the core at a fixed frame rate."""

    FLOAT_YD = 1e-4   # the block's points are floats
    EXACT = 1e-9

    def path(self, *args):
        return json.loads(run("shot", *DRIVER, "--format", "json", *args).stdout)

    def test_launch_to_rest_on_a_surface(self):
        doc = self.path("--surface", "fairway", "--path-fps", "30")
        result, frames = doc["result"], doc["path"]
        self.assertNotIn("points", doc, "the path is listed in place of the points")
        self.assertEqual((doc["path_fps"], doc["path_end_s"]), (30, result["time_to_rest_s"]))
        self.assertEqual(len(frames), math.ceil(result["time_to_rest_s"] * 30) + 1)
        for i, frame in enumerate(frames):
            self.assertAlmostEqual(frame["time_s"], i / 30, delta=self.EXACT)
        order = ["flight", "bounce", "roll", "rest"]
        phases = [order.index(f["phase"]) for f in frames]
        self.assertEqual(phases, sorted(phases), "flight, bounce, roll, rest in that order")
        self.assertEqual(sorted(set(phases)), [0, 1, 2, 3], [f["phase"] for f in frames])
        first, last = frames[0], frames[-1]
        self.assertEqual((first["downrange_yd"], first["height_yd"]), (0, 0))
        self.assertAlmostEqual(first["speed_mph"], 167, delta=self.FLOAT_YD)
        self.assertEqual(last["phase"], "rest")
        self.assertAlmostEqual(last["downrange_yd"], result["rest_downrange_yd"], delta=self.EXACT)
        self.assertEqual((last["speed_mph"], last["height_yd"]), (0, 0))
        self.assertTrue(all(f["height_yd"] >= 0 for f in frames), "cut at the touchdown")

    def test_in_flight_the_frames_are_the_blocks_points(self):
        points = self.path()["points"]
        doc = self.path("--path-fps", "10")
        landing = doc["summary"]["landing_index"]
        for point, frame in zip(points[:landing], doc["path"]):
            self.assertEqual(frame["phase"], "flight")
            for key in ("downrange_yd", "height_yd", "lateral_yd", "speed_mph", "spin_rpm"):
                self.assertAlmostEqual(frame[key], point[key], delta=self.FLOAT_YD * max(1, abs(point[key])), msg=key)
        # Without a surface the ball rests where it touched down, between the last two records.
        last = doc["path"][-1]
        self.assertEqual((last["phase"], last["height_yd"]), ("rest", 0))
        self.assertLess(points[landing - 1]["downrange_yd"], last["downrange_yd"])
        self.assertLessEqual(last["downrange_yd"], points[landing]["downrange_yd"])

    def test_formats_and_units_agree(self):
        args = ("--speed", "120", "--vla", "16", "--spin", "7000", "--axis", "-6", "--surface", "green", "--path-fps", "20")
        doc = json.loads(run("shot", *args, "--format", "json").stdout)
        metric = json.loads(run("shot", *args, "--format", "json", "--units", "metric").stdout)
        lines = run("shot", *args, "--format", "csv").stdout.splitlines()
        pairs = dict(pair.split("=", 1) for pair in next(l for l in lines if l.startswith("# path_fps="))[2:].split(","))
        self.assertEqual(float(pairs["path_end_s"]), doc["path_end_s"])
        rows = list(csv.DictReader(l for l in lines if not l.startswith("#")))
        self.assertEqual(len(rows), len(doc["path"]))
        for row, frame, m in zip(rows, doc["path"], metric["path"]):
            self.assertEqual(row["phase"], frame["phase"])
            for key, value in frame.items():
                if key != "phase":
                    self.assertEqual(float(row[key]), value, key)
            for yd, metres, per in (("downrange_yd", "downrange_m", 0.9144), ("lateral_velocity_yd_s", "lateral_velocity_m_s", 0.9144),
                                    ("speed_mph", "speed_kmh", 1.609344), ("spin_rpm", "spin_rpm", 1)):
                self.assertAlmostEqual(m[metres], frame[yd] * per, delta=self.EXACT * max(1, abs(m[metres])), msg=metres)
        self.assertTrue(any(f["lateral_velocity_yd_s"] < 0 for f in doc["path"]), "a draw moves left")
        table = run("shot", *args).stdout
        self.assertIn("Path at 20 frames a second to rest at", table)
        self.assertEqual(len([l for l in table.splitlines() if re.match(r" +\d+ +\d+\.\d{3}  (flight|bounce|roll|rest) ", l)]),
                         len(doc["path"]))
        mouse = json.loads(run("mouse", "--club", "PW", "--time", "0", "--path-fps", "5", "--format", "json").stdout)
        self.assertEqual(mouse["path"][-1]["phase"], "rest")

    def test_refused_rates_write_nothing(self):
        for fps, message in (("0", "must be above 0"), ("-5", "must be above 0"), ("nan", "not a decimal number"),
                             ("100000", "--path-fps 100000 gives 1338")):
            result = run("shot", *DRIVER, "--surface", "fairway", "--format", "json", "--path-fps", fps, check=False)
            self.assertEqual(result.returncode, 1, fps)
            self.assertIn(message, result.stderr)
            self.assertEqual(result.stdout, "", fps)
        both = run("shot", *DRIVER, "--path-fps", "60", "--points", "all", check=False)
        self.assertEqual(both.returncode, 1)
        self.assertIn("excludes", both.stderr)
        broken = run("shot", *DRIVER, "--temp", "-500", "--allow-extreme", "--path-fps", "10", "--format", "json", check=False)
        self.assertEqual(broken.returncode, 2)
        doc = json.loads(broken.stdout)
        self.assertEqual((doc["path"], doc["path_end_s"]), ([], None), "no numbers from a flight that is not finite")


class Bounce(InTempDir):
    """veldra bounce: the ground phase from a landing given directly."""

    LANDING = ("--landing-speed", "60", "--landing-angle", "40", "--landing-spin", "3000")

    def test_formats_agree_and_the_ground_quantities_are_the_shots(self):
        doc = json.loads(run("bounce", *self.LANDING, "--format", "json").stdout)
        shot = json.loads(run("shot", *DRIVER, "--surface", "fairway", "--format", "json").stdout)
        ground = doc["result"]
        self.assertLess(set(ground), set(shot["result"]), "the shot's names for the ground phase's quantities")
        self.assertIn("spun_back", ground)
        self.assertNotIn("carry_yd", ground, "no flight")
        self.assertEqual(doc["surface"], "fairway-medium", "fairway without --surface")
        self.assertEqual(ground["roll_yd"], ground["total_yd"], "from the pitch mark")
        self.assertGreater(ground["roll_yd"], 5)
        csv_text = run("bounce", *self.LANDING, "--format", "csv").stdout.splitlines()
        pairs = dict(item.split("=", 1) for item in csv_text[1].lstrip("# ").split(","))
        self.assertEqual(set(pairs), set(ground))
        self.assertEqual(float(pairs["roll_yd"]), ground["roll_yd"])
        path_rows = [line for line in csv_text if not line.startswith("#")]
        self.assertEqual(len(list(csv.DictReader(path_rows))), len(doc["path"]))
        table = run("bounce", *self.LANDING).stdout
        self.assertIn(f'{ground["roll_yd"]:.2f} yd', table)
        metric = json.loads(run("bounce", *self.LANDING, "--units", "metric", "--format", "json").stdout)
        self.assertAlmostEqual(metric["result"]["roll_m"], ground["roll_yd"] * 0.9144, delta=2e-3)

    def test_a_shots_landing_runs_as_the_shot_does(self):
        # The same code follows a shot's touchdown and a landing given directly. The shot's
        # result gives its landing speed, angle and spin at the landing record, a little off
        # the touchdown between two records the ground phase starts from: within 1 % of the roll.
        for surface in ("fairway", "green", "rough"):
            shot = json.loads(run("shot", *DRIVER, "--surface", surface, "--format", "json").stdout)["result"]
            landing = ("--landing-speed", str(shot["landing_speed_mph"]), "--landing-angle", str(shot["descent_deg"]),
                       "--landing-spin", str(shot["landing_spin_rpm"]))
            doc = json.loads(run("bounce", *landing, "--surface", surface, "--format", "json").stdout)
            self.assertAlmostEqual(doc["result"]["roll_yd"], shot["roll_yd"], delta=0.01 * shot["roll_yd"], msg=surface)

    def test_table_rows_hold_numbers_of_any_length(self):
        # Air at -500 F (--allow-extreme) throws the ball hundreds of digits of yards in its
        # first hop before the ground phase gives up as not finite: every row of the path is
        # still one line of its own, as long as its numbers are, and the table ends as JSON does.
        args = ("bounce", *self.LANDING, "--temp", "-500", "--allow-extreme")
        table = run(*args, check=False)
        doc = json.loads(run(*args, "--format", "json", check=False).stdout)
        self.assertEqual(table.returncode, 2)
        lines = table.stdout.splitlines()
        rows = lines[lines.index(next(l for l in lines if l.strip().startswith("#   time s"))) + 1:]
        self.assertEqual(len(rows), len(doc["path"]))
        for k, (row, point) in enumerate(zip(rows, doc["path"])):
            fields = row.split()
            self.assertEqual(len(fields), 5 if point["downrange_yd"] is not None else 8, row[:80])
            self.assertEqual(int(fields[0]), k)
            if point["downrange_yd"] is not None:
                expected = point["downrange_yd"]
                self.assertAlmostEqual(float(fields[2]), expected, delta=0.005 + 1e-12 * abs(expected), msg=row[:80])

    def test_refused_landings_and_surfaces(self):
        for args, message in ((("--landing-angle", "95"), "--landing-angle 95 is outside"),
                              (("--landing-angle", "-1", "--allow-extreme"), "--landing-angle -1 is outside"),
                              (("--landing-speed", "0", "--allow-extreme"), "the landing is refused"),
                              (("--surface", "rough", "--stimp", "12"), "--stimp is a green's reading"),
                              (("--surface", "sand"), "sand"),
                              (("--landing-spin", "nan"), "--landing-spin")):
            options = dict(zip(self.LANDING[::2], self.LANDING[1::2]))
            flags = [a for a in args if a == "--allow-extreme"]
            options.update(zip([a for a in args if a != "--allow-extreme"][::2], [a for a in args if a != "--allow-extreme"][1::2]))
            flat = [x for kv in options.items() for x in kv] + flags
            result = run("bounce", *flat, check=False)
            self.assertEqual(result.returncode, 1, args)
            self.assertIn(message, result.stderr, args)
            self.assertEqual(result.stdout, "", args)
        missing = run("bounce", "--landing-speed", "60", check=False)
        self.assertEqual(missing.returncode, 1)


if __name__ == "__main__":
    unittest.main()

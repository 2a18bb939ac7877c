"""veldra batch: many shots in bounded memory and on any number of jobs, its CSV and JSON
Lines, and its output read back (python3 test_batch.py VELDRA)."""
import csv
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

# The program under test is the first argument, which cli_testing takes from sys.argv.
from cli_testing import (VELDRA, run, run_bytes, InTempDir, InTempDirBytes, shots, THREE_SHOTS,
                         HPA_PER_INHG)


MEASURE = """
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
"""


def csv_text(value):
    """A JSON value as the same output's CSV writes it."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "1" if value else "0"
    return str(value)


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


class ResultNames(InTempDir):
    """A result quantity goes by the library's name for it in every output, and old files that
    used other names still read."""

    SHOTS = THREE_SHOTS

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


class Pressure(InTempDir):
    def test_batch_csv_gives_the_pressure_after_every_other_column(self):
        head = "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg"
        plain = self.write("plain.csv", f"{head}\n167,10.9,0,2600,0\n150,12,0,3000,0\n")
        inhg = self.write("inhg.csv", f"{head},pressure_inhg\n167,10.9,0,2600,0,24.72\n150,12,0,3000,0,\n")
        without = list(csv.reader(run("batch", plain).stdout.splitlines()))
        rows = list(csv.reader(run("batch", inhg).stdout.splitlines()))
        lines = [json.loads(l) for l in run("batch", inhg, "--format", "jsonl").stdout.splitlines()]
        self.assertEqual(rows[0], without[0] + ["pressure_hpa"])
        self.assertEqual(float(rows[1][-1]), lines[0]["input"]["pressure_hpa"])
        self.assertAlmostEqual(float(rows[1][-1]), 24.72 * HPA_PER_INHG, delta=1e-9)
        self.assertEqual(rows[2][-1], "")                      # the row gave none: sea level
        self.assertNotIn("pressure_hpa", lines[1]["input"])
        self.assertEqual(rows[2][:-1], without[2])


class NothingLost(InTempDirBytes):
    def test_a_failed_batch_leaves_the_old_output(self):
        # 300 good rows, then a line over the bound: the run stops and the output stays as it was.
        path = self.write("shots.csv", shots(300) + "1" * (1 << 20) + "\n")
        out = self.write("out.csv", "old output\n")
        result = run_bytes("batch", path, "-o", out, check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn(f"shots.csv:302: line 302 is longer than".encode(), result.stderr)
        with open(out) as f:
            self.assertEqual(f.read(), "old output\n")
        self.assertEqual(sorted(os.listdir(self.dir)), ["out.csv", "shots.csv"])



class MetricColumnsWithAModel(InTempDir):
    def test_a_model_column_beside_metric_columns_is_refused_by_name(self):
        """The metric columns are read through a column map, which carries no model: the file is
        refused naming the column rather than read without it."""
        path = self.path("metric.csv")
        with open(path, "w") as f:
            f.write("ball_speed_kmh,vla_deg,hla_deg,spin_rpm,model,carry_m\n250,12,0,2600,measured,240\n")
        result = run("batch", path, check=False)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn('column 5 (model): "model" cannot be read through a column map', result.stderr)
        self.assertEqual(result.stdout, "")

if __name__ == "__main__":
    unittest.main()

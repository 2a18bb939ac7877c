"""A club fitter's files and readings through the command line: launch-monitor exports through
column maps, pressure in place of altitude, outputs that read right
(python3 cli_tuner_test.py VELDRA)."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

VELDRA = sys.argv.pop(1) if len(sys.argv) > 1 else "build/cli/veldra"
DRIVE = ["--speed", "167", "--vla", "10.9", "--spin", "2600"]
HPA_PER_INHG = 33.86389
CARRY_YD = 1e-4     # carries of the same air, printed as floats
FEET = 0.01         # altitudes found from pressures, against the model's own relation


def run(*args, check=True):
    result = subprocess.run([VELDRA, *args], capture_output=True, text=True)
    if check and result.returncode != 0:
        raise AssertionError(f"veldra {' '.join(args)} exited {result.returncode}: {result.stderr}")
    return result


class InTempDir(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text, mode="w"):
        with open(self.path(name), mode) as f:
            f.write(text)
        return self.path(name)


class Pressure(InTempDir):
    def test_a_pressure_flies_as_the_altitude_it_stands_for(self):
        # Each reading against the altitude the model's pressure relation gives for it: the
        # carry must be the altitude's carry, and every spelling of one reading the same.
        cases = [("1013.25hPa", 1013.25, 0.0),
                 ("29.92inHg", 29.92 * HPA_PER_INHG, 1.158),
                 ("24.72 inHg", 24.72 * HPA_PER_INHG, 5284.30),
                 ("837mbar", 837.0, 5288.11),
                 ("837HPA", 837.0, 5288.11)]
        for text, hpa, altitude in cases:
            with self.subTest(text):
                doc = json.loads(run("shot", *DRIVE, "--pressure", text, "--format", "json").stdout)
                self.assertAlmostEqual(doc["input"]["pressure_hpa"], hpa, delta=1e-9)
                self.assertAlmostEqual(doc["input"]["altitude_ft"], altitude, delta=FEET,
                                       msg=f"{text} gave {doc['input']['altitude_ft']} ft")
                same = json.loads(run("shot", *DRIVE, "--altitude", repr(doc["input"]["altitude_ft"]),
                                      "--format", "json").stdout)
                self.assertEqual(doc["summary"]["carry_yd"], same["summary"]["carry_yd"])
        thin = json.loads(run("shot", *DRIVE, "--pressure", "837hPa", "--format", "json").stdout)
        sea = json.loads(run("shot", *DRIVE, "--format", "json").stdout)
        self.assertGreater(thin["summary"]["carry_yd"], sea["summary"]["carry_yd"] + 5.0,
                           "thin air carries farther")
        table = run("shot", *DRIVE, "--pressure", "29.92inHg").stdout
        self.assertIn("(pressure 1013.21 hPa)", table)

    def test_refused_pressures(self):
        cases = [(["--pressure", "29.92"], "29.92inHg or 1013.25hPa"),     # no unit
                 (["--pressure", "1013psi"], "not a pressure"),
                 (["--pressure", "nanhPa"], "not a pressure"),
                 (["--pressure", "0hPa"], "not above 0"),
                 (["--pressure", "400hPa"], "outside the plausible altitudes"),
                 (["--pressure", "29.92inHg", "--altitude", "100"], "excludes")]
        for args, message in cases:
            with self.subTest(args):
                result = run("shot", *DRIVE, *args, check=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, "")
        lifted = run("shot", *DRIVE, "--pressure", "400hPa", "--allow-extreme", "--format", "json")
        self.assertGreater(json.loads(lifted.stdout)["input"]["altitude_ft"], 15000)

    def test_pressure_columns_in_shot_files(self):
        header = "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,{},carry_yd\n"
        rows = "167,10.9,0,2600,0,{},280\n"
        inhg = self.write("inhg.csv", header.format("pressure_inhg") + rows.format("24.72"))
        hpa = self.write("hpa.csv", header.format("pressure_hpa") + rows.format(24.72 * HPA_PER_INHG))
        alt = self.write("alt.csv", header.format("altitude_ft") + rows.format("5284.298"))
        carries = [json.loads(run("batch", f, "--format", "jsonl").stdout)["summary"]["carry_yd"]
                   for f in (inhg, hpa, alt)]
        self.assertAlmostEqual(carries[0], carries[1], delta=CARRY_YD)
        self.assertAlmostEqual(carries[0], carries[2], delta=0.01, msg=carries)
        for columns, message in [("altitude_ft,pressure_hpa", "keep one"),
                                 ("pressure_inhg,pressure_hpa", "keep one")]:
            with self.subTest(columns):
                bad = self.write("bad.csv", header.format(columns) + "167,10.9,0,2600,0,0,1000,280\n")
                result = run("batch", bad, check=False)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
        far = self.write("far.csv", header.format("pressure_inhg") + rows.format("12"))
        result = run("compare", far, check=False)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("column 6 (pressure_inhg)", result.stderr)


class Outputs(InTempDir):
    def test_points_mark_the_landing_and_stop_there_in_the_table(self):
        # A drive, a wedge, a topped shot that lands at once and a sky-high one in a gale: the
        # landing row is the first at or below the ground while falling.
        cases = [["--speed", "167", "--vla", "10.9", "--spin", "2600"],
                 ["--speed", "60", "--vla", "45", "--spin", "9000"],
                 ["--speed", "20", "--vla", "-10", "--spin", "1000"],
                 ["--speed", "250", "--vla", "80", "--spin", "15000", "--wind-speed", "100",
                  "--wind-dir", "180", "--altitude", "15000"]]
        for args in cases:
            with self.subTest(args):
                doc = json.loads(run("shot", *args, "--format", "json").stdout)
                points, index = doc["points"], doc["summary"]["landing_index"]
                self.assertEqual(len(points), doc["summary"]["point_count"], "json lists all by default")
                heights = [p["height_yd"] for p in points]
                falling = [k for k in range(1, len(points)) if heights[k] <= 0 and heights[k] < heights[k - 1]]
                self.assertEqual(index, falling[0] if falling else None)
                self.assertEqual([p["landing"] for p in points], [k == index for k in range(len(points))])
                self.assertEqual([p["in_air"] for p in points],
                                 [index is None or k < index for k in range(len(points))])
                csv_rows = run("shot", *args, "--format", "csv", "--points", "flight").stdout
                rows = [r for r in csv_rows.splitlines() if not r.startswith("#")][1:]
                self.assertEqual(len(rows), len(points) if index is None else index + 1)
                self.assertTrue(rows[-1].endswith(",0,1") if index is not None else rows[-1].endswith(",1,0"))
                table = run("shot", *args).stdout
                listed = [line for line in table.splitlines() if line[:3].strip().isdigit()
                          and line.rstrip().endswith(("yes", "no", "landing"))]
                self.assertEqual(len(listed), len(rows), table[-400:])
                if index is not None:
                    self.assertTrue(listed[-1].endswith("landing"))
                    self.assertIn("--points all", table)
                everything = run("shot", *args, "--points", "all").stdout
                self.assertIn(" 19.99 ", everything)

    def test_a_spin_below_the_floor_is_echoed_with_the_spin_computed(self):
        for spin, computed in [("0", 900.0), ("899.5", 900.0), ("900", None), ("2600", None)]:
            with self.subTest(spin):
                args = ["shot", "--speed", "120", "--vla", "20", "--spin", spin]
                doc = json.loads(run(*args, "--format", "json").stdout)
                self.assertEqual(doc["input"].get("spin_computed_rpm"), computed)
                table = run(*args).stdout
                self.assertEqual("(computed as 900.00 rpm)" in table, computed is not None)
        rows = self.write("low.csv", "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg\n120,20,0,500,0\n")
        line = json.loads(run("batch", rows, "--format", "jsonl").stdout)
        self.assertEqual(line["input"]["spin_computed_rpm"], 900.0)

    def test_csv_and_json_give_the_same_digits(self):
        args = ["shot", "--speed", "150", "--vla", "12", "--spin", "3000", "--surface", "green",
                "--stimp", "12"]
        doc = json.loads(run(*args, "--format", "json").stdout)
        comment = run(*args, "--format", "csv").stdout.splitlines()[0][2:]
        csv_values = dict(pair.split("=", 1) for pair in comment.split(","))
        for key, value in doc["ground"].items():
            if isinstance(value, float):
                with self.subTest(key):
                    self.assertEqual(csv_values[key], repr(value).rstrip("0").rstrip(".")
                                     if value != int(value) else str(int(value)))
        shots = self.write("one.csv", "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg\n150,12,0,3000,0\n")
        batch_csv = run("batch", shots, "--surface", "green", "--stimp", "12").stdout.splitlines()
        header, row = batch_csv[0].split(","), batch_csv[1].split(",")
        line = json.loads(run("batch", shots, "--surface", "green", "--stimp", "12", "--format", "jsonl").stdout)
        self.assertEqual(float(row[header.index("time_to_rest_s")]), line["ground"]["time_to_rest_s"])
        self.assertEqual(row[header.index("time_to_rest_s")], csv_values["time_to_rest_s"])


if __name__ == "__main__":
    unittest.main()

"""The conditions of a whole file on the command line (--altitude, --temp, --humidity,
--wind-speed, --wind-direction) for batch, compare, fit and session: they fill the conditions a
file has no column for, and a column the file has wins."""
import json
import subprocess
import sys
import unittest

from cli_testing import VELDRA, InTempDir, run

LAUNCH = "label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd"
SHOTS = ["Driver,167,10.9,0,2600,0,281", "Driver,165,11.2,0,2700,2,276", "7-iron,120,16.3,0,7097,0,160"]
OPTIONS = ["--altitude", "5000", "--temp", "50", "--humidity", "80", "--wind-speed", "10", "--wind-direction", "90"]
COLUMNS = {"altitude_ft": "5000", "temperature_f": "50", "humidity_pct": "80", "wind_speed_ft_s": "10",
           "wind_direction_deg": "90"}


def with_columns(columns):
    names = list(columns)
    return "\n".join([LAUNCH + "".join("," + n for n in names)] +
                     [s + "".join("," + columns[n] for n in names) for s in SHOTS]) + "\n"


class FileConditions(InTempDir):
    def carries(self, command, path, *args):
        if command == "batch":
            return [json.loads(l)["result"]["carry_yd"] for l in run("batch", path, "--format", "jsonl", *args).stdout.splitlines()]
        if command == "compare":
            return [s["carry_yd"] for s in json.loads(run("compare", path, "--format", "json", *args).stdout)["shots"]]
        if command == "fit":
            report = run("fit", path, "-o", self.path("t.csv"), "--format", "json", "--smoothness", "1", *args).stdout
            return [s["carry_before_yd"] for s in json.loads(report)["shots"]]
        doc = json.loads(run("session", path, "--format", "json", "--normalize", *args).stdout)
        return [c["normalized_carry_yd"]["median"] for c in doc["clubs"]]

    def test_options_fill_what_the_file_lacks_and_its_columns_win(self):
        bare = self.write("bare.csv", with_columns({}))
        full = self.write("full.csv", with_columns(COLUMNS))
        sea = self.write("sea.csv", with_columns({"altitude_ft": "0"}))
        for command in ("batch", "compare", "fit", "session"):
            with self.subTest(command):
                given = self.carries(command, bare, *OPTIONS)
                self.assertEqual(given, self.carries(command, full))
                self.assertNotEqual(given, self.carries(command, bare))
                # The file's altitude column wins over --altitude; the others still apply.
                self.assertEqual(self.carries(command, sea, *OPTIONS),
                                 self.carries(command, self.write("mixed.csv", with_columns({**COLUMNS, "altitude_ft": "0"}))))

    def test_an_exports_map_without_conditions_takes_them(self):
        export = self.write("export.csv", "Club,Speed,Launch,Dir,Spin,Axis,Carry\n" + "\n".join(SHOTS) + "\n")
        columns = self.write("map.json", json.dumps({"columns": {
            "Club": "label", "Speed": {"column": "ball_speed_mph", "unit": "mph"}, "Launch": "vla_deg",
            "Dir": "hla_deg", "Spin": "spin_rpm", "Axis": "spin_axis_deg",
            "Carry": {"column": "carry_yd", "unit": "yd"}}}))
        self.assertEqual(self.carries("batch", export, "--columns", columns, *OPTIONS),
                         self.carries("batch", self.write("full.csv", with_columns(COLUMNS))))
        stated = json.loads(run("compare", export, "--columns", columns, "--format", "json", "--altitude", "5000").stdout)
        self.assertIn("altitude 5000 ft", stated["file_conditions"])

    def test_refused_values_and_standard_input(self):
        bare = self.write("bare.csv", with_columns({}))
        for command in ("batch", "compare", "session"):
            with self.subTest(command):
                result = run(command, bare, "--altitude", "40000", check=False)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("--altitude: 40000 is outside the plausible range", result.stderr)
                self.assertEqual(result.stdout, "")
                result = subprocess_run(command, bare)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("need a file, not standard input", result.stderr)


def subprocess_run(command, path):
    """The command on the file as its standard input, with a file-wide condition."""
    with open(path) as f:
        return subprocess.run([VELDRA, command, "-", "--temp", "50"], stdin=f, capture_output=True, text=True)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])

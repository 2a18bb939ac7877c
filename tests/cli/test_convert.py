"""veldra convert: shots of a launch monitor's export (through its column map) or of our own
columns written in our own columns, which read back as the same shots."""
import json
import os
import sys
import unittest

from cli_testing import InTempDir, TOUR_FILES, run, tour_shots
from test_batch_compare_fit import CAMERA_MAP, RADAR_MAP, camera_export, radar_export


def batch_rows(*args):
    """Each row as batch reads it: its inputs and the model's results."""
    return [json.loads(l) for l in run("batch", *args, "--format", "jsonl", "--jobs", "1").stdout.splitlines()]


def data_lines(path):
    with open(path) as f:
        return [l for l in f.read().splitlines() if not l.startswith("#")]


class Convert(InTempDir):
    def assert_same_shots(self, original, converted):
        self.assertEqual(len(original), len(converted))
        for a, b in zip(original, converted):
            self.assertEqual(a["input"], b["input"], (a["label"], b["line"]))
            self.assertEqual(a["label"], b["label"])
            self.assertEqual(a["result"], b["result"], a["label"])

    def test_exports_read_back_as_the_same_shots(self):
        for name, mapping, export in (("radar", RADAR_MAP, radar_export), ("camera", CAMERA_MAP, camera_export)):
            with self.subTest(name):
                shots = tour_shots(TOUR_FILES[1])
                source = self.write(f"{name}.csv", export(shots))
                columns = self.write(f"{name}.json", json.dumps(mapping))
                native = self.path(f"{name}-native.csv")
                result = run("convert", source, "--columns", columns, "-o", native)
                self.assertIn(f"{len(shots)} shots written", result.stderr)
                original = batch_rows(source, "--columns", columns)
                converted = batch_rows(native)
                self.assert_same_shots(original, converted)
                # The measured values too, as compare reads them, and each row's source line.
                a = json.loads(run("compare", source, "--columns", columns, "--format", "json").stdout)
                b = json.loads(run("compare", native, "--format", "json").stdout)
                for x, y in zip(a["shots"], b["shots"]):
                    self.assertEqual(x["measured_carry_yd"], y["measured_carry_yd"])
                    self.assertEqual(x["measured_apex_yd"], y["measured_apex_yd"])
                lines = data_lines(native)
                self.assertEqual([int(l.split(",")[0]) for l in lines[1:]], [r["line"] for r in original])
                with open(native) as f:
                    self.assertTrue(f.readline().startswith(f"# source={source},column_map={columns}"))

    def test_conditions_pressure_models_and_measurements_survive(self):
        source = self.write("own.csv",
                            "label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,wind_speed_mph,"
                            "wind_direction_deg,pressure_inhg,temperature_f,humidity_pct,model,carry_yd,"
                            "descent_deg,total_yd\n"
                            "\"7-iron, soft\",120,16.3,-1.5,7097,3,12,270,29.1,58,81,measured,160.5,45,171\n"
                            "=formula,167,10.9,0,2686,-2,0,0,24.72,90,10,,281,,\n")
        native = self.path("native.csv")
        run("convert", source, "-o", native)
        self.assert_same_shots(batch_rows(source), batch_rows(native))
        a = json.loads(run("compare", source, "--format", "json").stdout)["shots"]
        b = json.loads(run("compare", native, "--format", "json").stdout)["shots"]
        for x, y in zip(a, b):
            for key in ("measured_carry_yd", "measured_descent_deg", "model"):
                self.assertEqual(x.get(key), y.get(key), (key, x["label"]))
        # Converting the converted file changes nothing but its comment.
        again = self.path("again.csv")
        run("convert", native, "-o", again)
        self.assertEqual([l.split(",", 1)[1] for l in data_lines(again)][1:],
                         [l.split(",", 1)[1] for l in data_lines(native)][1:])

    def test_malformed_rows_are_named_and_the_rest_written(self):
        source = self.write("bad.csv", "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg\n"
                                       "167,10.9,0,2686,0\n167,ten,0,2686,0\n120,16,0,7000,0\n")
        native = self.path("native.csv")
        result = run("convert", source, "-o", native, check=False)
        self.assertEqual(result.returncode, 2)
        self.assertIn("bad.csv:3: column 2 (vla_deg): not a decimal number 'ten'", result.stderr)
        self.assertEqual([l.split(",")[0] for l in data_lines(native)[1:]], ["2", "4"])
        # An output that is the input is refused, and leaves it as it was.
        result = run("convert", source, "-o", source, check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn("is the input", result.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])

"""The flight model of every command that flies shots: --model classic is the default byte for
byte, the measured model is stated in every output (or refused, naming --model, while the
library does not compute it), and a shot file's model column names a row's own
(python3 test_model.py VELDRA)."""
import csv
import io
import json
import math
import os
import unittest

from cli_testing import VELDRA, run, InTempDir, DRIVE, TOUR_FILES

# A fitted table records when it was fitted; a fixed clock keeps two runs a second apart equal.
os.environ["SOURCE_DATE_EPOCH"] = "1798761600"

YD = 1e-3


def measured_model_computed():
    """Whether the library computes the measured model: a probe shot's status."""
    return run("shot", "--speed", "150", "--vla", "12", "--spin", "2500", "--model", "measured",
               check=False).returncode == 0


MEASURED = measured_model_computed()
NOT_YET = "the library refuses the measured model (VELDRA_ERROR_OUT_OF_RANGE) until it is built in"
SMALL_GRID = ["--vla-min", "8", "--vla-max", "20", "--vla-step", "2", "--spin-min", "1500", "--spin-max", "4000",
              "--spin-step", "500"]


class EveryCommand(InTempDir):
    def commands(self):
        """Each command that flies shots, its arguments, its formats, and the files it writes."""
        tour = TOUR_FILES[1]
        plot = self.path("p.svg")
        return [("shot", ["shot", *DRIVE, "--plot", plot], ["table", "csv", "json"], [plot]),
                ("mouse", ["mouse", "--club", "I7", "--time", "0", "--plot", plot], ["table", "csv", "json"], [plot]),
                ("clubs", ["clubs", "--plot", plot], ["table", "csv", "json"], [plot]),
                ("sweep", ["sweep", "--param", "spin", "--from", "2000", "--to", "3000", "--step", "500", "--plot", plot],
                 ["table", "csv", "json"], [plot]),
                ("compare", ["compare", tour, "--plot", plot], ["table", "csv", "json"], [plot]),
                ("batch", ["batch", tour, "-o", self.path("out.csv"), "--jobs", "2"], ["csv", "jsonl"], [self.path("out.csv")]),
                ("fit", ["fit", tour, "-o", self.path("t.csv")], ["table", "json"], [self.path("t.csv")]),
                ("optimize", ["optimize", "--speed", "150", *SMALL_GRID, "--plot", plot, "--shots", tour],
                 ["table", "csv", "json"], [plot])]

    def outputs(self, args, fmt, files, model):
        result = run(*args, "--format", fmt, *model, check=False)
        written = []
        for path in files:
            with open(path, "rb") as f:
                written.append(f.read())
            os.remove(path)
        return result, written

    def test_classic_is_the_default_byte_for_byte(self):
        for name, args, formats, files in self.commands():
            for fmt in formats:
                with self.subTest(command=name, format=fmt):
                    default, default_files = self.outputs(args, fmt, files, [])
                    classic, classic_files = self.outputs(args, fmt, files, ["--model", "classic"])
                    self.assertEqual(default.returncode, 0, default.stderr)
                    self.assertEqual(classic.stdout, default.stdout)
                    self.assertEqual(classic.stderr, default.stderr)
                    self.assertEqual(classic_files, default_files)
                    self.assertNotRegex(default.stdout, r'(?m)^Model |model=|"model": ?"measured"')

    @unittest.skipIf(MEASURED, "the library computes the measured model")
    def test_measured_is_refused_naming_the_option_while_the_library_refuses_it(self):
        for name, args, formats, files in self.commands():
            with self.subTest(command=name):
                result = run(*args, "--model", "measured", check=False)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("--model measured", result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertFalse(any(os.path.exists(path) for path in files))

    @unittest.skipUnless(MEASURED, NOT_YET)
    def test_measured_is_stated_in_every_output(self):
        for name, args, formats, files in self.commands():
            if name == "fit":
                continue  # the fit tunes the classic model's table (FitRefusesMeasured)
            for fmt in formats:
                with self.subTest(command=name, format=fmt):
                    result, written = self.outputs(args, fmt, files, ["--model", "measured"])
                    self.assertIn(result.returncode, (0, 2), result.stderr)
                    text = (written[0].decode() if name == "batch" else result.stdout)
                    if fmt == "table":
                        self.assertIn("Model       measured\n", text)
                    elif fmt == "json":
                        self.assertEqual(json.loads(text)["model"], "measured")
                    elif fmt == "jsonl":
                        self.assertTrue(all(json.loads(l)["model"] == "measured" for l in text.splitlines()))
                    elif name == "batch":
                        rows = list(csv.DictReader(io.StringIO(text)))
                        self.assertTrue(rows and all(r["model"] == "measured" for r in rows))
                    else:
                        self.assertTrue(any(l.startswith("# model=measured") for l in text.splitlines()), text[:300])
                    if files[0].endswith(".svg"):
                        self.assertIn(b"model measured", written[0])  # the plot's caption

    @unittest.skipUnless(MEASURED, NOT_YET)
    def test_the_measured_model_flies_otherwise(self):
        classic = json.loads(run("shot", *DRIVE, "--format", "json").stdout)["result"]["carry_yd"]
        measured = json.loads(run("shot", *DRIVE, "--model", "measured", "--format", "json").stdout)["result"]["carry_yd"]
        self.assertGreater(abs(measured - classic), YD, "the measured model carries the drive as the classic one")

    @unittest.skipUnless(MEASURED, NOT_YET)
    def test_a_report_names_the_table_the_model_flew(self):
        """Given no table, a measured shot flies factors of 1, not the classic built-in table."""
        correction = lambda *model: next(l for l in run("shot", *DRIVE, *model).stdout.splitlines()
                                         if l.startswith("Correction  table"))
        self.assertNotEqual(correction("--model", "measured"), correction())
        self.assertIn("factors of 1", correction("--model", "measured"))
        printed = run("table", "--model", "measured").stdout.splitlines()
        self.assertEqual(printed[0], "# model=measured")
        self.assertTrue(all(set(l.split(",")[1:]) == {"1"} for l in printed[2:]), printed[2])


class FitForEitherModel(InTempDir):
    def test_a_fit_for_the_measured_model_writes_a_measured_table(self):
        table = self.path("t.csv")
        run("fit", TOUR_FILES[1], "-o", table, "--model", "measured")
        with open(table) as f:
            self.assertIn("# model=measured", f.read())
        # The table flies measured shots, and a classic shot refuses it.
        measured = json.loads(run("shot", *DRIVE, "--model", "measured", "--table", table, "--format", "json").stdout)
        self.assertTrue(math.isfinite(measured["result"]["carry_yd"]))
        refused = run("shot", *DRIVE, "--table", table, check=False)
        self.assertEqual(refused.returncode, 1, refused.stderr)

    def test_a_fit_flies_every_shot_with_one_model(self):
        table = self.path("t.csv")
        shots = self.write("s.csv", "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,model\n"
                                    "150,12,0,2500,0,240,classic\n160,11,0,2600,0,260,measured\n")
        result = run("fit", shots, "-o", table, check=False)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("s.csv:3: model measured against --model classic", result.stderr)
        self.assertIn("nothing written", result.stderr)
        self.assertFalse(os.path.exists(table))


class ModelColumn(InTempDir):
    HEADER = "label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd"

    def test_a_classic_row_flies_as_a_row_without_a_model(self):
        plain = self.write("plain.csv", self.HEADER + "\na,150,12,0,2500,0,240\nb,120,20,0,6000,0,150\n")
        named = self.write("named.csv", self.HEADER + ",model\na,150,12,0,2500,0,240,Classic\nb,120,20,0,6000,0,150,\n")
        without = list(csv.DictReader(io.StringIO(run("batch", plain).stdout)))
        rows = list(csv.DictReader(io.StringIO(run("batch", named).stdout)))
        self.assertEqual([r.pop("model") for r in rows], ["classic", "classic"])
        self.assertEqual(rows, without)
        # The model column reads back: batch's output is a shot file.
        again = self.write("again.csv", run("batch", named).stdout)
        self.assertEqual([r["model"] for r in csv.DictReader(io.StringIO(run("batch", again).stdout))],
                         ["classic", "classic"])
        compared = json.loads(run("compare", named, "--format", "json").stdout)
        self.assertEqual([s["model"] for s in compared["shots"]], ["classic", "classic"])
        self.assertIn("Model       each row's model column; classic where it is empty", run("compare", named).stdout)

    def test_a_row_naming_no_model_the_library_computes_is_skipped_naming_it(self):
        rows = [("a,150,12,0,2500,0,240,fast", "column 8 (model): 'fast' is not a flight model (classic, measured)")]
        if not MEASURED:
            rows.append(("b,150,12,0,2500,0,240,measured",
                         "column 8 (model): this build of the library does not compute the measured model"))
        for row, message in rows:
            path = self.write("bad.csv", self.HEADER + ",model\nok,160,11,0,2600,0,260,classic\n" + row + "\n")
            for command in ("batch", "compare"):
                with self.subTest(command=command, row=row):
                    result = run(command, path, check=False)
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertIn("bad.csv:3: " + message, result.stderr)
                    self.assertIn("ok", result.stdout)

    @unittest.skipUnless(MEASURED, NOT_YET)
    def test_a_measured_row_flies_as_the_measured_model_does(self):
        named = self.write("named.csv", self.HEADER + ",model\na,150,12,0,2500,0,240,measured\nb,150,12,0,2500,0,240,\n")
        rows = list(csv.DictReader(io.StringIO(run("batch", named).stdout)))
        shot = json.loads(run("shot", "--speed", "150", "--vla", "12", "--spin", "2500", "--model", "measured",
                              "--format", "json").stdout)["result"]
        self.assertEqual([r["model"] for r in rows], ["measured", "classic"])
        self.assertAlmostEqual(float(rows[0]["carry_yd"]), shot["carry_yd"], delta=YD)
        # --model measured gives the rows that name none.
        rows = list(csv.DictReader(io.StringIO(run("batch", named, "--model", "measured").stdout)))
        self.assertEqual([r["model"] for r in rows], ["measured", "measured"])


if __name__ == "__main__":
    unittest.main()

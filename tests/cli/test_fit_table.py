"""veldra fit and veldra table: the correction table printed, read and refused, and fitted to
measured shots (python3 test_fit_table.py VELDRA)."""
import json
import os
import subprocess
import unittest
import xml.etree.ElementTree as ET

# The program under test is the first argument, which cli_testing takes from sys.argv.
from cli_testing import (VELDRA, run, InTempDir, ROOT, TOUR_FILES, TOUR, SVG, DRIVER, CV_YD,
                         tour_shots, WithPlainShots)

HELD_OUT_YD = 0.05  # a held-out set's carry RMSE with the table fitted twice over, beyond once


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
    def test_fit_refuses_standard_output_for_its_table(self):
        shots = merged(TOUR_FILES, self.path("all.csv"))
        result = subprocess.run([os.path.abspath(VELDRA), "fit", shots, "-o", "-"], cwd=self.dir,
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("standard output carries the report", result.stderr)
        self.assertEqual(result.stdout, "")
        self.assertFalse(os.path.exists(self.path("-")))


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

    def test_unreadable_rows_are_skipped_unless_strict(self):
        rows = [l for l in read(TOUR_FILES[0]).splitlines() if not l.startswith("#")]
        bad_line = len(read(TOUR_FILES[0]).splitlines()) + 1
        shots = self.path("shots.csv")
        with open(shots, "w") as f:
            f.write(read(TOUR_FILES[0]) + "Driver,167,ten,0,2686,0,0,75,280,32\n")
        clean = self.path("clean.csv")
        with open(clean, "w") as f:
            f.write("\n".join(rows) + "\n")
        fitted, expected = self.path("fitted.csv"), self.path("expected.csv")
        result = run("fit", shots, "-o", fitted, "--format", "json", check=False)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn(f"shots.csv:{bad_line}: column 3 (vla_deg): not a decimal number 'ten'", result.stderr)
        self.assertIn("1 unreadable row skipped", result.stderr)
        report = json.loads(result.stdout)
        self.assertEqual(len(report["shots"]), len(rows) - 1)
        # The table is the one the good rows alone give.
        run("fit", clean, "-o", expected)
        self.assertEqual(read_table(read(fitted)), read_table(read(expected)))
        # It says what it was fitted on, in comments every table reader passes over.
        comment = next(l for l in read(fitted).splitlines() if l.startswith("# fitted_on="))
        pairs = dict(p.split("=", 1) for p in comment[2:].split(","))
        self.assertEqual(pairs["fitted_on"], shots)
        self.assertEqual((pairs["rows"], pairs["rows_skipped"]), (str(len(rows) - 1), "1"))
        self.assertEqual(pairs["flight_model"], "classic")
        self.assertAlmostEqual(float(pairs["carry_rmse_cv_yd"]), report["carry_rmse_cv_yd"], delta=1e-12)
        self.assertRegex(pairs["fitted_at"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertEqual(json.loads(run("shot", *DRIVER, "--table", fitted, "--format", "json").stdout)
                         ["correction_table"]["hash"], report["fitted_table"]["hash"])
        os.remove(fitted)
        result = run("fit", shots, "-o", fitted, "--strict", check=False)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("nothing written", result.stderr)
        self.assertFalse(os.path.exists(fitted))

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


class Exports(WithPlainShots):
    """Both common export layouts give batch, compare and fit the shots a plain file gives."""

    def test_every_shot_twice_cross_validates_as_every_shot_once(self):
        # Two sessions concatenated: the copies of a shot must stay on one side of every split,
        # or the cross-validation sees the shot it predicts and reports almost no error.
        shots = [s for path in TOUR for s in tour_shots(path)]
        once = self.plain("once.csv", shots)
        twice = self.plain("twice.csv", shots + shots)
        single = json.loads(run("fit", once, "-o", self.path("once-table.csv"), "--format", "json").stdout)
        double = json.loads(run("fit", twice, "-o", self.path("twice-table.csv"), "--format", "json").stdout)
        self.assertGreater(double["carry_rmse_cv_yd"], 0.5 * single["carry_rmse_cv_yd"],
                           f"twice {double['carry_rmse_cv_yd']} against once {single['carry_rmse_cv_yd']}")
        self.assertAlmostEqual(double["carry_rmse_cv_yd"], single["carry_rmse_cv_yd"], delta=CV_YD)

    def test_a_table_fitted_to_every_shot_twice_predicts_a_held_out_set_as_well(self):
        # Fitted on the two PGA sets, once and twice over, both tables meet the LPGA set they
        # never saw: the copies must not pull the table toward the fitted shots.
        fitted_on = [s for path in TOUR[:2] for s in tour_shots(path)]
        held_out = TOUR[2]
        rmse = {}
        for name, shots in (("once", fitted_on), ("twice", fitted_on + fitted_on)):
            table = self.path(name + "-table.csv")
            run("fit", self.plain(name + ".csv", shots), "-o", table)
            rmse[name] = json.loads(run("compare", held_out, "--table", table, "--format", "json").stdout)["carry_rmse_yd"]
        self.assertLessEqual(rmse["twice"], rmse["once"] + HELD_OUT_YD,
                             f"held-out carry RMSE twice {rmse['twice']} against once {rmse['once']}")


class FitReport(InTempDir):
    def test_counts_and_numbers_read_as_written(self):
        header = "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd\n"
        cases = [("230,10,0,2500,0,300\n", ["to 1 shot from", "1 shot for 2 cells",
                                             "smoothness 0.5", "1 shot outside the table's grid",
                                             "read its edge"]),
                 ("230,10,0,2500,0,300\n240,10,0,2500,0,300\n",
                  ["to 2 shots from", "2 shots outside the table's grid", "read their edge"])]
        for rows, phrases in cases:
            with self.subTest(rows):
                shots = self.write("s.csv", header + rows)
                result = run("fit", shots, "-o", self.path("t.csv"), "--smoothness", "0.5")
                text = result.stdout + result.stderr
                for phrase in phrases:
                    self.assertIn(phrase, text)
                for wrong in ("shot(s)", "1 shots", "cell(s)", "0.500000", "230.000000"):
                    self.assertNotIn(wrong, text)

    def test_a_weight_of_many_digits_or_zeros_reads_plainly(self):
        shots = TOUR_FILES[1]
        table = self.path("t.csv")
        for given, shown in (("100000", "smoothness 100000 (given)"), (None, None)):
            with self.subTest(given):
                result = run("fit", shots, "-o", table, *(("--smoothness", given) if given else ()))
                comment = read(table).splitlines()[0]
                if given:
                    self.assertIn(shown, result.stdout)
                    self.assertIn(f"smoothness={given}", comment)
                else:
                    # The cross-validation's weight (these shots take 1e5) shows six digits and
                    # keeps them all in the table's comment.
                    smoothness = json.loads(run("fit", shots, "-o", table, "--format", "json").stdout)["smoothness"]
                    line = next(l for l in result.stdout.splitlines() if l.startswith("smoothness "))
                    RELATIVE = 5e-6  # six significant digits
                    self.assertLessEqual(abs(float(line.split()[1]) - smoothness), RELATIVE * smoothness, line)
                    self.assertEqual(float(comment.split("smoothness=")[1]), smoothness, comment)
                for text in (result.stdout, comment):
                    self.assertNotRegex(text, r"smoothness[ =][0-9.]+e", text)

    def test_metric_units_convert_the_report_and_leave_the_table(self):
        shots = TOUR_FILES[1]
        outputs = {}
        for units in ("imperial", "metric"):
            table = self.path(f"{units}.csv")
            result = run("fit", shots, "-o", table, "--format", "json", "--units", units)
            outputs[units] = (json.loads(result.stdout),
                              [l for l in read(table).splitlines() if not l.startswith("#")])
        (yards, yard_table), (metres, metre_table) = outputs["imperial"], outputs["metric"]
        self.assertEqual(yard_table, metre_table)
        METRES_PER_YARD, KMH_PER_MPH, TOLERANCE = 0.9144, 1.609344, 1e-6
        for key in ("carry_rmse_before", "carry_rmse_after", "carry_rmse_cv", "apex_rmse_before"):
            self.assertAlmostEqual(metres[key + "_m"], yards[key + "_yd"] * METRES_PER_YARD,
                                   delta=TOLERANCE, msg=key)
            self.assertNotIn(key + "_yd", metres)
        for y, m in zip(yards["shots"], metres["shots"]):
            for key in ("measured_carry", "carry_before", "carry_after", "apex_after"):
                self.assertAlmostEqual(m[key + "_m"], y[key + "_yd"] * METRES_PER_YARD, delta=1e-3, msg=(key, m))
            self.assertAlmostEqual(m["ball_speed_kmh"], y["ball_speed_mph"] * KMH_PER_MPH, delta=TOLERANCE)
        self.assertEqual(metres["moved_cells"], yards["moved_cells"])  # the table's own grid
        text = run("fit", shots, "-o", self.path("t.csv"), "--units", "metric").stdout
        self.assertIn("km/h", text.splitlines()[1] + text.splitlines()[2])
        rmse = next(l for l in text.splitlines() if l.startswith("carry RMSE"))
        self.assertRegex(rmse, r"before [0-9.]+ m, after [0-9.]+ m, cross-validated [0-9.]+ m$")


if __name__ == "__main__":
    unittest.main()

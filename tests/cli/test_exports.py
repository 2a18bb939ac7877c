"""Launch-monitor exports as fitters have them, in tests/cli/data: a radar session (a units row,
metric values, L/R sides, per-club Average and Std. Dev. rows), a camera export (back and side
spin, units in its headers), a German spreadsheet (a title line, semicolons, decimal commas), the
three saved as UTF-16 "Unicode Text" (tabs; one copy without its byte-order mark) and a
70-column export; and the refusals, each naming where and what (python3 test_exports.py
VELDRA)."""
import csv
import io
import json
import os
import unittest

from cli_testing import VELDRA, run, run_bytes, InTempDirBytes

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")

# export, its map, its copies as UTF-16 text
EXPORTS = {"radar": ("radar-session.csv", "radar.json", ["radar-session.utf16.txt"]),
           "camera": ("camera-export.csv", "camera.json",
                      ["camera-export.utf16.txt", "camera-export.utf16-nobom.txt"]),
           "german": ("german-sheet.csv", "german.json", ["german-sheet.utf16.txt"]),
           "wide": ("wide-70.csv", "wide.json", [])}

# The eight shots every export holds: ball speed mph, vla, hla, spin rpm, spin axis, carry yd.
SHOTS = [(165.2, 11.4, 1.2, 2650, 3.1, 268.4), (162.8, 12.1, -0.8, 2810, -2.4, 262.9),
         (166.0, 10.9, 0.3, 2540, 1.0, 270.3), (120.4, 16.2, -1.5, 6950, -4.2, 171.6),
         (121.9, 15.8, 0.6, 7120, 2.2, 174.0), (119.0, 16.9, 2.1, 7280, 5.0, 168.2),
         (97.3, 24.6, 0.9, 9350, 1.8, 121.5), (98.8, 23.9, -0.4, 9110, -1.1, 124.0)]
CLUBS = ["Driver"] * 3 + ["7 Iron"] * 3 + ["PW"] * 2
# What the exports' rounding leaves: 0.1 km/h, 0.1 m, back and side spin to 1 rpm.
MPH = 0.04          # 0.05 km/h
DEG = 0.01          # written to 0.1 deg; the camera's axis from back and side spin to 0.01
CAMERA_AXIS_DEG = 0.02
RPM = 1.0
YD = 0.06           # 0.05 m
TEMPERATURE_F = 1e-9


def data(name):
    return os.path.join(HERE, name)


def batch(export, column_map, *options, check=True):
    return run("batch", data(export), "--columns", data(column_map), "--format", "jsonl", *options, check=check)


def shots_of(result):
    return [json.loads(line) for line in result.stdout.splitlines()]


class Exports(unittest.TestCase):
    def test_every_export_reads_the_same_eight_shots_and_no_summary_row(self):
        for name, (export, column_map, _) in EXPORTS.items():
            with self.subTest(name):
                result = batch(export, column_map)
                shots = shots_of(result)
                labels = [s["label"] for s in shots]
                self.assertEqual(labels, [c.replace("Iron", "Eisen") if name == "german" else c for c in CLUBS])
                for got, (mph, vla, hla, spin, axis, _) in zip(shots, SHOTS):
                    i = got["input"]
                    self.assertAlmostEqual(i["ball_speed_mph"], mph, delta=MPH, msg=f"line {got['line']}")
                    self.assertAlmostEqual(i["vla_deg"], vla, delta=DEG, msg=f"line {got['line']}")
                    self.assertAlmostEqual(i["hla_deg"], hla, delta=DEG, msg=f"line {got['line']}")
                    self.assertAlmostEqual(i["spin_rpm"], spin, delta=RPM, msg=f"line {got['line']}")
                    self.assertAlmostEqual(i["spin_axis_deg"], axis,
                                           delta=CAMERA_AXIS_DEG if name == "camera" else DEG, msg=f"line {got['line']}")
                    if name != "camera":  # 18 C in the metric exports, 64.4 F in the wide one
                        self.assertAlmostEqual(i["temperature_f"], 64.4, delta=TEMPERATURE_F, msg=f"line {got['line']}")
                # The summary rows are skipped with a note that names their lines.
                if name in ("radar", "german"):
                    self.assertIn("6 summary rows skipped (lines 6 ", result.stderr)
                if name == "camera":
                    self.assertIn("3 rows skipped as the column map's skip_when asks", result.stderr)

    def test_measured_carries_reach_compare_in_yards(self):
        for name, (export, column_map, _) in EXPORTS.items():
            with self.subTest(name):
                rows = list(csv.DictReader(line for line in run("compare", data(export), "--columns", data(column_map),
                                                                "--format", "csv").stdout.splitlines()
                                           if not line.startswith("#")))
                self.assertEqual(len(rows), len(SHOTS))
                for row, shot in zip(rows, SHOTS):
                    self.assertAlmostEqual(float(row["measured_carry_yd"]), shot[5], delta=YD, msg=row["line"])

    def test_unicode_text_copies_read_to_the_same_shots(self):
        for name, (export, column_map, copies) in EXPORTS.items():
            expected = run("batch", data(export), "--columns", data(column_map)).stdout
            for copy in copies:
                with self.subTest(copy):
                    result = run("batch", data(copy), "--columns", data(column_map))
                    self.assertEqual(result.stdout, expected)
                    encoding = "UTF-16LE without a byte-order mark," if "nobom" in copy else "UTF-16LE,"
                    self.assertIn("note: read as " + encoding, result.stderr)
                    self.assertIn("fields separated by tabs", result.stderr)

    def test_the_european_sheet_states_how_it_was_read_and_takes_the_same_given(self):
        export, column_map, _ = EXPORTS["german"]
        found = run("batch", data(export), "--columns", data(column_map))
        self.assertIn("note: read as fields separated by semicolons, decimal commas, the header on line 2 "
                      "(the lines above it skipped)", found.stderr)
        given = run("batch", data(export), "--columns", data(column_map), "--delimiter", "semicolon", "--decimal", "comma")
        self.assertEqual(given.stdout, found.stdout)
        # fit reads it as batch and compare do
        fitted = json.loads(run("fit", data(export), "--columns", data(column_map), "-o", os.devnull,
                                "--format", "json", "--smoothness", "1").stdout)
        self.assertEqual(len(fitted["shots"]), len(SHOTS))


class Encodings(InTempDirBytes):
    def test_utf16_big_endian_without_a_mark_reads_as_the_file(self):
        export, column_map, _ = EXPORTS["camera"]
        with open(data(export), "rb") as f:
            text = f.read().decode()
        path = self.write("be.txt", text.encode("utf-16-be"))
        result = run_bytes("batch", path, "--columns", data(column_map))
        self.assertEqual(result.stdout, run_bytes("batch", data(export), "--columns", data(column_map)).stdout)
        self.assertIn(b"UTF-16BE without a byte-order mark", result.stderr)


class Headers(InTempDirBytes):
    def test_case_and_blanks_of_the_header_do_not_matter(self):
        export, column_map, _ = EXPORTS["radar"]
        with open(data(export)) as f:
            lines = f.read().split("\n")
        lines[0] = ",".join("  " + h.upper().replace(" ", "   ") + " " for h in lines[0].split(","))
        path = self.write("shouting.csv", "\n".join(lines))
        self.assertEqual(run("batch", path, "--columns", data(column_map)).stdout,
                         run("batch", data(export), "--columns", data(column_map)).stdout)

    def test_plain_shot_files_skip_summary_rows_too(self):
        header = "label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg\n"
        path = self.write("plain.csv", header + "Driver,165,11,0,2600,0\nAVERAGE,165,11,0,2600,0\n"
                                                "std. dev.,2.1,0.4,0.3,80,1\n")
        result = run("batch", path)
        self.assertEqual(len(result.stdout.splitlines()), 2)
        self.assertIn("2 summary rows skipped (lines 3 'AVERAGE', 4 'std. dev.')", result.stderr)
        only = self.write("only.csv", header + "Mean,165,11,0,2600,0\n")
        refused = run("batch", only, check=False)
        self.assertEqual(refused.returncode, 1, refused.stderr)
        self.assertIn("no shots: 1 summary row, skipped (line 2 'Mean')", refused.stderr)


class Refusals(InTempDirBytes):
    """Each refusal names the file, the line and the column or field, and what was expected;
    nothing is written."""

    def map_with(self, base, change, name):
        with open(data(base)) as f:
            column_map = json.load(f)
        change(column_map)
        return self.write(name, json.dumps(column_map))

    def test_refusals_name_where_and_what(self):
        radar = data("radar-session.csv")
        no_units = self.map_with("radar.json", lambda m: m.update(units_row=False), "no-units.json")
        mph = self.map_with("radar.json", lambda m: m["columns"].update(
            {"BALL SPEED": {"column": "ball_speed_mph", "unit": "mph"}}), "mph.json")
        typo = self.map_with("radar.json", lambda m: m["columns"].update({"Ball speeed": m["columns"].pop("BALL SPEED")}),
                            "typo.json")
        low_header = self.map_with("german.json", lambda m: m.update(header_row=40), "low.json")
        mixed = self.write("mixed.csv", "label;ball_speed_mph;vla_deg;hla_deg;spin_rpm;spin_axis_deg\n"
                                        "a;150,5;12;0;3000;0\nb;150.5;12;0;3000;0\n")
        wide = self.write("wide.csv", ",".join(f"c{i}" for i in range(5000)) + "\n" + ",".join("1" * 5000) + "\n")
        cases = [
            # A metric export whose map states no units would read km/h as mph.
            (["batch", radar, "--columns", no_units],
             [f"{radar}:1: column 6 (Ball Speed as ball_speed_mph): no unit is given for a speed",
              '"unit": "mph"', '"units_row": true']),
            (["batch", radar, "--columns", mph],
             [f"{radar}:2: column 6 (Ball Speed as ball_speed_mph): the map gives \"mph\" and the units row \"[km/h]\""]),
            (["batch", radar, "--columns", typo],
             [f"{radar}:1: ", 'column "Ball speeed" is not in the file\'s header; did you mean "Ball Speed"']),
            # Unicode Text read as commas: the header is one field, its tabs shown as \t.
            (["batch", data("radar-session.utf16.txt"), "--columns", data("radar.json"), "--delimiter", "comma"],
             ['did you mean "Date\\tPlayer\\tClub Type', "--delimiter"]),
            (["batch", data("german-sheet.csv"), "--columns", low_header],
             ["german-sheet.csv: the column map's header_row is line 40"]),
            (["compare", mixed],
             ["mixed.csv: numbers with a decimal point (line 3, field 2: '150.5') and with a decimal comma "
              "(line 2, field 2: '150,5')", "--decimal"]),
            (["batch", wide], ["wide.csv:1: 5000 columns; at most 4096 are read"]),
        ]
        for args, expected in cases:
            with self.subTest(args[1:]):
                out = self.path("out.csv")
                command = args + (["-o", out] if args[0] == "batch" else [])
                result = run(*command, check=False)
                self.assertEqual(result.returncode, 1, result.stderr)
                for text in expected:
                    self.assertIn(text, result.stderr)
                # One line a refusal, its control characters escaped.
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                self.assertFalse(any(c in result.stderr for c in "\t\r\x1b"), result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertFalse(os.path.exists(out), "nothing is written")

    def test_rows_in_the_wrong_decimal_mark_are_named(self):
        export, column_map, _ = EXPORTS["german"]
        result = run("batch", data(export), "--columns", data(column_map), "--decimal", "point", check=False)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn('german-sheet.csv:3: column 4 (Ballgeschwindigkeit [km/h] as ball_speed_mph): expected a '
                      'number, found "265,9" (a decimal comma: --decimal comma reads it)', result.stderr)
        with open(data(export), encoding="utf-8-sig") as f:
            text = f.read().replace("265,9", "265.9")
        path = self.write("point.csv", text)
        result = run("batch", path, "--columns", data(column_map), "--decimal", "comma", check=False)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("point.csv:3: column 4 (Ballgeschwindigkeit [km/h]): '265.9' is not a number with a decimal "
                      "comma", result.stderr)
        self.assertEqual(len(result.stdout.splitlines()), len(SHOTS))  # the header and the seven others


if __name__ == "__main__":
    unittest.main()

"""What batch, compare and fit read: shot files from pipes, FIFOs and standard input, inputs
that are their own output, huge lines and endless files, foreign encodings, labels full of
separators and control bytes, malformed headers and numbers, pressure columns and
launch-monitor exports through column maps (python3 test_batch_compare_fit.py VELDRA)."""
import csv
import io
import json
import math
import os
import subprocess
import sys
import threading
import unittest
import xml.etree.ElementTree as ET

# The program under test is the first argument, which cli_testing takes from sys.argv.
from cli_testing import (VELDRA, run, run_bytes, SLOW, InTempDir, InTempDirBytes, TOUR, DRIVER_160,
                         HEADER, shots, HPA_PER_INHG, M_PER_YD, CV_YD, tour_shots, WithPlainShots)

CARRY_YD = 1e-4     # carries of the same air, printed as floats
KMH_PER_MPH = 1.609344
RMSE_YD = 0.02      # the same shots read through unit conversions of 4 to 5 digits


RADAR_MAP = {"units_row": True,
             "columns": {"Club Type": "label", "Ball Speed": "ball_speed_mph",
                         "Launch Angle": "vla_deg", "Launch Direction": "hla_deg",
                         "Spin Rate": "spin_rpm", "Spin Axis": "spin_axis_deg",
                         "Carry": "carry_yd", "Height": "apex_yd"}}
CAMERA_MAP = {"columns": {"Club": "label", "Ball Speed (mph)": "ball_speed_mph",
                          "Launch Angle": "vla_deg", "Azimuth": "hla_deg",
                          "Back Spin": "backspin_rpm", "Side Spin": "sidespin_rpm",
                          "Carry (yds)": "carry_yd", "Peak Height (yds)": "apex_yd"},
              "skip_when": {"Shot": ["Average"]}}


def radar_export(shots):
    """A session export with a units row under the header, metric values and sided directions;
    columns the map does not name (Date, Total) beside them."""
    lines = ["Date,Club Type,Ball Speed,Launch Angle,Launch Direction,Spin Rate,Spin Axis,Carry,Height,Total",
             ",,[km/h],[deg],[deg],[rpm],[deg],[m],[m],[m]"]
    for k, s in enumerate(shots):
        side = ["1.2 R", "0.0 R", "2.5 L"][k % 3]
        hla = {"1.2 R": 1.2, "0.0 R": 0.0, "2.5 L": -2.5}[side]
        s["hla_deg"] = str(hla)
        lines.append(",".join(["2026-12-01", s["label"], f"{float(s['ball_speed_mph']) * KMH_PER_MPH:.2f}",
                               s["vla_deg"], side, s["spin_rpm"], "0",
                               f"{float(s['carry_yd']) * M_PER_YD:.2f}",
                               f"{float(s['apex_yd']) * M_PER_YD:.2f}", "999"]))
    return "\n".join(lines) + "\n"


def camera_export(shots):
    """An export with back and side spin in place of spin and axis, and a summary row."""
    lines = ["Club,Shot,Ball Speed (mph),Launch Angle,Azimuth,Back Spin,Side Spin,Carry (yds),Peak Height (yds)"]
    for k, s in enumerate(shots):
        axis = [0.0, 4.0, -6.0][k % 3]
        spin = float(s["spin_rpm"])
        s["spin_axis_deg"] = repr(axis)
        back, side = spin * math.cos(math.radians(axis)), spin * math.sin(math.radians(axis))
        lines.append(",".join([s["label"], str(k + 1), s["ball_speed_mph"], s["vla_deg"], "0",
                               f"{back:.1f}", f"{side:.1f}", s["carry_yd"], s["apex_yd"]]))
    lines.append("All,Average,140,14,0,5000,0,200,30")
    return "\n".join(lines) + "\n"


class ReadOnce(InTempDirBytes):
    """Every way of handing over the same 500 shots gives the same 500 rows."""

    def test_pipes_fifos_and_standard_input(self):
        text = shots(500).encode()
        path = self.write("shots.csv", text)
        expected = run_bytes("batch", path).stdout
        self.assertEqual(expected.count(b"\n"), 501)
        fifo = os.path.join(self.dir, "fifo")
        os.mkfifo(fifo)

        def feed_fifo():
            with open(fifo, "wb") as f:
                f.write(text)  # and closes: the writer is gone before the reader finishes

        for name, args, stdin in (("-", ("-",), text), ("/dev/stdin", ("/dev/stdin",), text),
                                  ("fifo", (fifo,), None)):
            with self.subTest(name):
                writer = threading.Thread(target=feed_fifo) if stdin is None else None
                if writer:
                    writer.start()
                result = run_bytes("batch", *args, stdin=stdin, check=False)
                if writer:
                    writer.join()
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, expected)
        # compare and fit read standard input too
        self.assertIn(b"carry: mean error", run_bytes("compare", "-", stdin=text).stdout)
        out = os.path.join(self.dir, "fitted.csv")
        run_bytes("fit", "-", "-o", out, "--smoothness", "1", stdin=text)
        self.assertTrue(os.path.getsize(out) > 0)

    def test_progress_counts_bytes_of_a_pipe(self):
        result = run_bytes("batch", "-", "--progress", "always", stdin=shots(300).encode())
        self.assertIn(b"300 shots", result.stderr)


class NothingLost(InTempDirBytes):
    def test_output_that_is_an_input_is_refused(self):
        text = shots(50)
        original = self.write("same.csv", text)
        os.symlink(original, os.path.join(self.dir, "link.csv"))
        os.link(original, os.path.join(self.dir, "hard.csv"))
        table = os.path.join(self.dir, "table.csv")
        with open(table, "w") as f:
            f.write(run_bytes("table").stdout.decode())
        for args in (("batch", "same.csv", "-o", "same.csv"), ("batch", "link.csv", "-o", "same.csv"),
                     ("batch", "same.csv", "-o", "hard.csv"), ("batch", "same.csv", "-o", "./link.csv"),
                     ("fit", "same.csv", "-o", "same.csv"), ("fit", "same.csv", "--table", "table.csv", "-o", "table.csv"),
                     ("batch", "same.csv", "--table", "table.csv", "-o", "table.csv")):
            with self.subTest(args):
                result = run_bytes(*args, check=False, cwd=self.dir)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(b"is the input", result.stderr)
                with open(original) as f:
                    self.assertEqual(f.read(), text)

    def test_long_lines_and_endless_files_are_bounded(self):
        for name, data, line in (("commas", HEADER + "," * 10_000_000 + "\n", 2),
                                 ("open quote", HEADER + '1,2,3,4,5,6,7,"' + "x\n" * 600_000, 2),
                                 ("long header", "x" * (2 << 20), 1)):
            with self.subTest(name):
                result = run_bytes("batch", self.write("long.csv", data), check=False)
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"line {line} is longer than 1048576 bytes".encode(), result.stderr)
        result = run_bytes("batch", "/dev/zero", check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"/dev/zero:1: line 1 is longer", result.stderr)

    @unittest.skipIf(os.environ.get("VELDRA_SANITIZED"), "the sanitizers' shadow memory")
    def test_hostile_files_take_little_memory(self):
        measure = ("import resource, subprocess, sys\n"
                   "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)\n"
                   "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")
        commas = self.write("commas.csv", HEADER + "," * 10_000_000 + "\n")
        surface = self.write("big.json", '{"base": "' + "x" * 20_000_000 + '"}')
        for name, args in (("a 10 MB line of commas", ("batch", commas)), ("/dev/zero", ("batch", "/dev/zero")),
                           ("a 20 MB surface file", ("shot", *DRIVER_160, "--surface-file", surface)),
                           ("/dev/zero as a surface file", ("shot", *DRIVER_160, "--surface-file", "/dev/zero"))):
            with self.subTest(name):
                peak_kib = int(subprocess.run([sys.executable, "-c", measure, VELDRA, *args], capture_output=True,
                                              text=True, timeout=SLOW).stdout)
                self.assertLess(peak_kib, 64 * 1024, f"peak RSS {peak_kib} KiB")

    def test_a_file_without_shots_is_an_error(self):
        for text in (HEADER, HEADER + "# only a comment\n\n", "\ufeff" + HEADER):
            path = self.write("empty.csv", text)
            for command in ("batch", "compare", "fit"):
                with self.subTest(command=command, text=text):
                    extra = ("-o", os.path.join(self.dir, "t.csv")) if command == "fit" else ()
                    result = run_bytes(command, path, *extra, check=False)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(b"no shots", result.stderr)
                    self.assertEqual(result.stdout, b"")


class Encodings(InTempDirBytes):
    """Labels from any common encoding reach JSON, CSV and SVG as the same UTF-8 text."""

    LABEL = "Café 7\u2019 ‘soft’"  # é and the quotes exist in Windows-1252

    def test_encodings_are_read_as_their_text(self):
        text = HEADER + f"160,11,0,2600,0,250,30,{self.LABEL}\n"
        for name, data, noted in (("utf-8", text.encode(), False),
                                  ("utf-8 with BOM", b"\xef\xbb\xbf" + text.encode(), False),
                                  ("utf-16-le", b"\xff\xfe" + text.encode("utf-16-le"), False),
                                  ("utf-16-be", b"\xfe\xff" + text.encode("utf-16-be"), False),
                                  ("windows-1252", text.encode("cp1252"), True),
                                  ("windows-1252 with CRLF", text.replace("\n", "\r\n").encode("cp1252"), True)):
            with self.subTest(name):
                path = self.write("shots.csv", data)
                jsonl = run_bytes("batch", path, "--format", "jsonl")
                self.assertEqual(json.loads(jsonl.stdout)["label"], self.LABEL)
                self.assertEqual(b"Windows-1252" in jsonl.stderr, noted, jsonl.stderr)
                rows = list(csv.DictReader(io.StringIO(run_bytes("batch", path).stdout.decode("utf-8"))))
                self.assertEqual(rows[0]["label"], self.LABEL)
                doc = json.loads(run_bytes("compare", path, "--format", "json").stdout.decode("utf-8"))
                self.assertEqual(doc["shots"][0]["label"], self.LABEL)
                plot = os.path.join(self.dir, "plot.svg")
                run_bytes("compare", path, "--plot", plot)
                captions = [t.text for t in ET.parse(plot).getroot().iter("{http://www.w3.org/2000/svg}text")]
                self.assertTrue(any(c and c.startswith(self.LABEL + ":") for c in captions), captions)

    def test_stray_bytes_never_crash_an_output(self):
        # Undefined Windows-1252 bytes, a lone surrogate in UTF-16, a truncated sequence.
        for name, data in (("cp1252 holes", HEADER.encode() + b"160,11,0,2600,0,250,30,a\x81\x8d\x90b\xff\n"),
                           ("lone surrogate", b"\xff\xfe" + HEADER.encode("utf-16-le") +
                            "160,11,0,2600,0,250,30,a".encode("utf-16-le") + b"\x00\xd8" + "b\n".encode("utf-16-le"))):
            with self.subTest(name):
                path = self.write("shots.csv", data)
                line = json.loads(run_bytes("batch", path, "--format", "jsonl").stdout.splitlines()[0])
                self.assertTrue(line["label"].startswith("a"))
                self.assertIn("\ufffd", line["label"])
                run_bytes("compare", path, "--format", "json")
                plot = os.path.join(self.dir, "p.svg")
                run_bytes("compare", path, "--plot", plot)
                ET.parse(plot)
        # An odd byte at the end of a UTF-16 file is a character that cannot be read, not a crash.
        path = self.write("odd.csv", b"\xff\xfe" + (HEADER + "160,11,0,2600,0,250,30,a\n").encode("utf-16-le") + b"x")
        result = run_bytes("batch", path, "--format", "jsonl", check=False)
        self.assertEqual(result.returncode, 2)
        self.assertIn("odd.csv:3: column 1 (ball_speed_mph): not a decimal number '\ufffd'".encode(), result.stderr)
        self.assertEqual(json.loads(result.stdout)["label"], "a")


class Formats(InTempDirBytes):
    NASTY = ["comma, inside", 'a "quoted" word', "carriage\rreturn", "two\nlines", "  padded  ",
             "nul\x00byte", "bell\x07 & <tag> 'x'"]

    def csv_with_labels(self):
        def quote(label):
            return '"' + label.replace('"', '""') + '"'
        return self.write("labels.csv", HEADER + "".join(f"160,11,0,2600,0,250,30,{quote(l)}\n" for l in self.NASTY))

    def test_csv_round_trips_every_label(self):
        path = self.csv_with_labels()
        for command in (("batch", path), ("compare", path, "--format", "csv")):
            with self.subTest(command[0]):
                text = run_bytes(*command).stdout.decode()
                body = "\n".join(l for l in text.split("\n") if not l.startswith("#"))
                rows = list(csv.DictReader(io.StringIO(body, newline="")))
                self.assertEqual([r["label"] for r in rows], self.NASTY)
        # and the batch output reads back as the file it came from
        jsonl = [json.loads(l) for l in run_bytes("batch", path, "--format", "jsonl").stdout.splitlines()]
        self.assertEqual([l["label"] for l in jsonl], self.NASTY)
        self.assertEqual([l["line"] for l in jsonl], [2, 3, 4, 5, 7, 8, 9])  # a quoted newline spans two lines

    FORMULAS = ['=HYPERLINK("x")', "@SUM(1+1)", "+1", "-x", "'=a", "''@b", "\tTab", "-1.5", "'plain", "'"]

    @staticmethod
    def as_text(label):
        """The label as a spreadsheet must see it: a quote before quotes and a formula's start."""
        return "'" + label if label.lstrip("'")[:1] in ("=", "+", "-", "@", "\t", "\r") else label

    def test_no_csv_cell_starts_a_formula_and_labels_read_back(self):
        path = self.write("formulas.csv", HEADER + "".join(
            '160,11,-1.5,2600,-2,250,30,"%s"\n' % self.as_text(label).replace('"', '""') for label in self.FORMULAS))
        batch = self.path("batch.csv")
        run_bytes("batch", path, "-o", batch)
        with open(batch, encoding="utf-8") as f:
            written = f.read()
        compared = run_bytes("compare", path, "--format", "csv").stdout.decode()
        for name, text in (("batch", written), ("compare", compared)):
            with self.subTest(name):
                rows = [r for r in csv.reader(io.StringIO(text, newline="")) if r and not r[0].startswith("#")]
                # A cell a spreadsheet would run starts with one of these; only numbers may.
                for row in rows:
                    for cell in row:
                        if cell[:1] in ("=", "+", "-", "@", "\t", "\r"):
                            float(cell)
                self.assertEqual([r[1] for r in rows[1:]], [self.as_text(l) for l in self.FORMULAS])
                self.assertIn("-2", rows[-1])  # the spin axis, a number, stays one
        # Read back by batch and compare as the labels they were.
        again = [json.loads(l)["label"] for l in run_bytes("batch", batch, "--format", "jsonl").stdout.splitlines()]
        self.assertEqual(again, self.FORMULAS)
        doc = json.loads(run_bytes("compare", batch, "--format", "json").stdout)
        self.assertEqual([s["label"] for s in doc["shots"]], self.FORMULAS)

    def test_plots_stay_well_formed_xml(self):
        path = self.csv_with_labels()
        plot = os.path.join(self.dir, "labels.svg")
        run_bytes("compare", path, "--plot", plot)
        root = ET.parse(plot).getroot()
        text = " ".join(t.text or "" for t in root.iter("{http://www.w3.org/2000/svg}text"))
        self.assertIn("bell\ufffd & <tag> 'x'", text)
        self.assertIn('a "quoted" word', text)


class Strictness(InTempDir):
    """Malformed and extreme input: exit codes and messages."""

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


class Pressure(InTempDir):
    def test_pressure_columns_in_shot_files(self):
        header = "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,{},carry_yd\n"
        rows = "167,10.9,0,2600,0,{},280\n"
        inhg = self.write("inhg.csv", header.format("pressure_inhg") + rows.format("24.72"))
        hpa = self.write("hpa.csv", header.format("pressure_hpa") + rows.format(24.72 * HPA_PER_INHG))
        alt = self.write("alt.csv", header.format("altitude_ft") + rows.format("5284.298"))
        carries = [json.loads(run("batch", f, "--format", "jsonl").stdout)["result"]["carry_yd"]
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


class Exports(WithPlainShots):
    """Both common export layouts give batch, compare and fit the shots a plain file gives."""

    def test_both_layouts_through_batch_compare_and_fit(self):
        for layout, make, column_map in [("radar", radar_export, RADAR_MAP), ("camera", camera_export, CAMERA_MAP)]:
            with self.subTest(layout):
                shots = tour_shots(TOUR[0])
                export = self.write(layout + ".csv", make(shots))
                plain = self.plain(layout + "-plain.csv", shots)
                mapping = self.write(layout + ".json", json.dumps(column_map))

                mapped = run("batch", export, "--columns", mapping, "--format", "jsonl")
                direct = run("batch", plain, "--format", "jsonl")
                a = [json.loads(line) for line in mapped.stdout.splitlines()]
                b = [json.loads(line) for line in direct.stdout.splitlines()]
                self.assertEqual([x["label"] for x in a], [s["label"] for s in shots])
                for x, y in zip(a, b):
                    for key in ("carry_yd", "landing_lateral_yd", "apex_yd"):
                        self.assertAlmostEqual(x["result"][key], y["result"][key], delta=RMSE_YD,
                                               msg=f"{x['label']} {key}")
                if layout == "camera":
                    self.assertIn("1 row skipped", mapped.stderr)

                got = json.loads(run("compare", export, "--columns", mapping, "--format", "json").stdout)
                want = json.loads(run("compare", plain, "--format", "json").stdout)
                self.assertAlmostEqual(got["carry_rmse_yd"], want["carry_rmse_yd"], delta=RMSE_YD)
                self.assertEqual(len(got["shots"]), len(shots))

                fitted = json.loads(run("fit", export, "--columns", mapping, "-o", self.path("t.csv"),
                                        "--format", "json").stdout)
                reference = json.loads(run("fit", plain, "-o", self.path("u.csv"), "--format", "json").stdout)
                self.assertEqual(len(fitted["shots"]), len(shots))
                self.assertAlmostEqual(fitted["carry_rmse_after_yd"], reference["carry_rmse_after_yd"],
                                       delta=CV_YD)


if __name__ == "__main__":
    unittest.main()

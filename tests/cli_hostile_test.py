"""Hostile input and broken outputs for the command line (python3 cli_hostile_test.py VELDRA).

Pipes, FIFOs and standard input, files that are their own output, full disks, huge lines,
foreign encodings, labels full of separators and control bytes, malformed surface files."""
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest
import xml.etree.ElementTree as ET

VELDRA = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/cli/veldra")
HEADER = "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,apex_yd,label\n"
DRIVER = ("--speed", "160", "--vla", "11", "--spin", "2600")
SLOW = 60  # seconds: a hang is a failure, not a stuck test


def run(*args, stdin=None, check=True, **kwargs):
    result = subprocess.run([VELDRA, *args], input=stdin, capture_output=True, timeout=SLOW, **kwargs)
    if check and result.returncode != 0:
        raise AssertionError(f"veldra {' '.join(args)} exited {result.returncode}: {result.stderr!r}")
    return result


def shots(n):
    return HEADER + "".join(f"{150 + i % 20},{10 + i % 5},0,{2400 + 10 * (i % 30)},0,250,30,shot {i}\n"
                            for i in range(n))


class InTempDir(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)
        return path


class ReadOnce(InTempDir):
    """Every way of handing over the same 500 shots gives the same 500 rows."""

    def test_pipes_fifos_and_standard_input(self):
        text = shots(500).encode()
        path = self.write("shots.csv", text)
        expected = run("batch", path).stdout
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
                result = run("batch", *args, stdin=stdin, check=False)
                if writer:
                    writer.join()
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, expected)
        # compare and fit read standard input too
        self.assertIn(b"carry: mean error", run("compare", "-", stdin=text).stdout)
        out = os.path.join(self.dir, "fitted.csv")
        run("fit", "-", "-o", out, "--smoothness", "1", stdin=text)
        self.assertTrue(os.path.getsize(out) > 0)

    def test_progress_counts_bytes_of_a_pipe(self):
        result = run("batch", "-", "--progress", "always", stdin=shots(300).encode())
        self.assertIn(b"300 shots", result.stderr)


class NothingLost(InTempDir):
    def test_output_that_is_an_input_is_refused(self):
        text = shots(50)
        original = self.write("same.csv", text)
        os.symlink(original, os.path.join(self.dir, "link.csv"))
        os.link(original, os.path.join(self.dir, "hard.csv"))
        table = os.path.join(self.dir, "table.csv")
        with open(table, "w") as f:
            f.write(run("table").stdout.decode())
        for args in (("batch", "same.csv", "-o", "same.csv"), ("batch", "link.csv", "-o", "same.csv"),
                     ("batch", "same.csv", "-o", "hard.csv"), ("batch", "same.csv", "-o", "./link.csv"),
                     ("fit", "same.csv", "-o", "same.csv"), ("fit", "same.csv", "--table", "table.csv", "-o", "table.csv"),
                     ("batch", "same.csv", "--table", "table.csv", "-o", "table.csv")):
            with self.subTest(args):
                result = run(*args, check=False, cwd=self.dir)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(b"is the input", result.stderr)
                with open(original) as f:
                    self.assertEqual(f.read(), text)

    def test_write_errors_fail_with_the_reason(self):
        path = self.write("shots.csv", shots(5))
        many = self.write("many.csv", shots(400))  # more than a buffer: fails while running
        for args in (("table",), ("shot", *DRIVER), ("shot", *DRIVER, "--format", "json"), ("clubs",),
                     ("sweep", "--param", "speed", "--from", "100", "--to", "150", "--step", "10"),
                     ("compare", path), ("batch", path), ("batch", many)):
            with self.subTest(args), open("/dev/full", "wb") as full:
                result = subprocess.run([VELDRA, *args], stdout=full, stderr=subprocess.PIPE, timeout=SLOW)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(b"No space left on device", result.stderr)

    def test_file_write_errors_name_the_reason(self):
        path = self.write("shots.csv", shots(5))
        # Through a link: a tool that renamed its output over the device would replace the link,
        # not the machine's /dev/full.
        full = os.path.join(self.dir, "full.csv")
        os.symlink("/dev/full", full)
        missing = os.path.join(self.dir, "no-such-folder")
        for args, message in ((("batch", path, "-o", full), "full.csv failed: No space left on device"),
                              (("fit", path, "-o", full, "--smoothness", "1"), "No space left on device"),
                              (("batch", path, "-o", os.path.join(missing, "out.csv")), "No such file or directory"),
                              (("fit", path, "-o", os.path.join(missing, "t.csv")), "No such file or directory"),
                              (("shot", *DRIVER, "--plot", os.path.join(missing, "p.svg")), "No such file or directory"),
                              (("compare", path, "--plot", os.path.join(missing, "p.svg")), "No such file or directory")):
            with self.subTest(args):
                result = run(*args, check=False)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message.encode(), result.stderr)
                if "--plot" in args:  # refused before a report is printed
                    self.assertEqual(result.stdout, b"")
        self.assertEqual(sorted(os.listdir(self.dir)), ["full.csv", "shots.csv"])
        self.assertTrue(os.path.islink(full))

    def test_a_failed_batch_leaves_the_old_output(self):
        # 300 good rows, then a line over the bound: the run stops and the output stays as it was.
        path = self.write("shots.csv", shots(300) + "1" * (1 << 20) + "\n")
        out = self.write("out.csv", "old output\n")
        result = run("batch", path, "-o", out, check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn(f"shots.csv:302: line 302 is longer than".encode(), result.stderr)
        with open(out) as f:
            self.assertEqual(f.read(), "old output\n")
        self.assertEqual(sorted(os.listdir(self.dir)), ["out.csv", "shots.csv"])

    def test_long_lines_and_endless_files_are_bounded(self):
        for name, data, line in (("commas", HEADER + "," * 10_000_000 + "\n", 2),
                                 ("open quote", HEADER + '1,2,3,4,5,6,7,"' + "x\n" * 600_000, 2),
                                 ("long header", "x" * (2 << 20), 1)):
            with self.subTest(name):
                result = run("batch", self.write("long.csv", data), check=False)
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"line {line} is longer than 1048576 bytes".encode(), result.stderr)
        result = run("batch", "/dev/zero", check=False)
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
                           ("a 20 MB surface file", ("shot", *DRIVER, "--surface-file", surface)),
                           ("/dev/zero as a surface file", ("shot", *DRIVER, "--surface-file", "/dev/zero"))):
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
                    result = run(command, path, *extra, check=False)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(b"no shots", result.stderr)
                    self.assertEqual(result.stdout, b"")


class Encodings(InTempDir):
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
                jsonl = run("batch", path, "--format", "jsonl")
                self.assertEqual(json.loads(jsonl.stdout)["label"], self.LABEL)
                self.assertEqual(b"Windows-1252" in jsonl.stderr, noted, jsonl.stderr)
                rows = list(csv.DictReader(io.StringIO(run("batch", path).stdout.decode("utf-8"))))
                self.assertEqual(rows[0]["label"], self.LABEL)
                doc = json.loads(run("compare", path, "--format", "json").stdout.decode("utf-8"))
                self.assertEqual(doc["shots"][0]["label"], self.LABEL)
                plot = os.path.join(self.dir, "plot.svg")
                run("compare", path, "--plot", plot)
                captions = [t.text for t in ET.parse(plot).getroot().iter("{http://www.w3.org/2000/svg}text")]
                self.assertTrue(any(c and c.startswith(self.LABEL + ":") for c in captions), captions)

    def test_stray_bytes_never_crash_an_output(self):
        # Undefined Windows-1252 bytes, a lone surrogate in UTF-16, a truncated sequence.
        for name, data in (("cp1252 holes", HEADER.encode() + b"160,11,0,2600,0,250,30,a\x81\x8d\x90b\xff\n"),
                           ("lone surrogate", b"\xff\xfe" + HEADER.encode("utf-16-le") +
                            "160,11,0,2600,0,250,30,a".encode("utf-16-le") + b"\x00\xd8" + "b\n".encode("utf-16-le"))):
            with self.subTest(name):
                path = self.write("shots.csv", data)
                line = json.loads(run("batch", path, "--format", "jsonl").stdout.splitlines()[0])
                self.assertTrue(line["label"].startswith("a"))
                self.assertIn("\ufffd", line["label"])
                run("compare", path, "--format", "json")
                plot = os.path.join(self.dir, "p.svg")
                run("compare", path, "--plot", plot)
                ET.parse(plot)
        # An odd byte at the end of a UTF-16 file is a character that cannot be read, not a crash.
        path = self.write("odd.csv", b"\xff\xfe" + (HEADER + "160,11,0,2600,0,250,30,a\n").encode("utf-16-le") + b"x")
        result = run("batch", path, "--format", "jsonl", check=False)
        self.assertEqual(result.returncode, 2)
        self.assertIn("odd.csv:3: column 1 (ball_speed_mph): not a decimal number '\ufffd'".encode(), result.stderr)
        self.assertEqual(json.loads(result.stdout)["label"], "a")


class Formats(InTempDir):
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
                text = run(*command).stdout.decode()
                body = "\n".join(l for l in text.split("\n") if not l.startswith("#"))
                rows = list(csv.DictReader(io.StringIO(body, newline="")))
                self.assertEqual([r["label"] for r in rows], self.NASTY)
        # and the batch output reads back as the file it came from
        jsonl = [json.loads(l) for l in run("batch", path, "--format", "jsonl").stdout.splitlines()]
        self.assertEqual([l["label"] for l in jsonl], self.NASTY)
        self.assertEqual([l["line"] for l in jsonl], [2, 3, 4, 5, 7, 8, 9])  # a quoted newline spans two lines

    def test_plots_stay_well_formed_xml(self):
        path = self.csv_with_labels()
        plot = os.path.join(self.dir, "labels.svg")
        run("compare", path, "--plot", plot)
        root = ET.parse(plot).getroot()
        text = " ".join(t.text or "" for t in root.iter("{http://www.w3.org/2000/svg}text"))
        self.assertIn("bell\ufffd & <tag> 'x'", text)
        self.assertIn('a "quoted" word', text)


class MeasuredRanges(InTempDir):
    def test_implausible_measurements_are_row_errors(self):
        for carry, apex, message in (("2750", "30", "2750 is outside the plausible range 0 to 450 yd"),
                                     ("-5", "30", "-5 is outside"), ("1e308", "30", "carry_yd"),
                                     ("250", "121", "121 is outside the plausible range 0 to 120 yd")):
            with self.subTest(carry=carry, apex=apex):
                path = self.write("m.csv", HEADER + "160,11,0,2600,0,250,30,good\n" +
                                  f"160,11,0,2600,0,{carry},{apex},bad\n")
                result = run("compare", path, "--format", "json", check=False)
                self.assertEqual(result.returncode, 2)
                self.assertIn(f"m.csv:3: column".encode(), result.stderr)
                self.assertIn(message.encode(), result.stderr)
                doc = json.loads(result.stdout)
                self.assertEqual(len(doc["shots"]), 1)
                self.assertIsNotNone(doc["carry_rmse_yd"])
                fitted = os.path.join(self.dir, "t.csv")
                self.assertEqual(run("fit", path, "-o", fitted, check=False).returncode, 1)
                self.assertFalse(os.path.exists(fitted))
                extreme = json.loads(run("compare", path, "--format", "json", "--allow-extreme").stdout)
                self.assertEqual(len(extreme["shots"]), 2)


class OptionChecks(InTempDir):
    """Each option is checked the same way by every command that takes it."""

    def test_every_command_checks_its_options(self):
        path = self.write("shots.csv", shots(3))
        commands = {"shot": ("shot", *DRIVER), "mouse": ("mouse", "--time", "1"), "clubs": ("clubs",),
                    "sweep": ("sweep", "--param", "speed", "--from", "100", "--to", "110", "--step", "10"),
                    "compare": ("compare", path), "batch": ("batch", path)}
        for name, command in commands.items():
            for args, message in (
                    (("--surface", "green", "--stimp", "0"), "--stimp 0 is outside"),
                    (("--surface", "green", "--stimp", "-10"), "--stimp -10 is outside"),
                    (("--surface", "green", "--stimp", "1e300"), "--stimp 1e+300 is outside"),
                    (("--surface", "green", "--stimp", "1e400"), "beyond the numbers a double holds"),
                    (("--surface", "green", "--stimp", "30", "--allow-extreme"), "--stimp 30 is outside"),
                    (("--surface", "fairway", "--stimp", "11"), "--stimp is a green's reading"),
                    (("--stimp", "11"), "--stimp is a green's reading")):
                with self.subTest(command=name, args=args):
                    result = run(*command, *args, check=False)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn(message.encode(), result.stderr)
                    self.assertEqual(result.stdout, b"")
            with self.subTest(command=name, args="green 12"):
                self.assertEqual(run(*command, "--surface", "green", "--stimp", "12").returncode, 0)

    def test_sweep_bounds_and_mouse_time(self):
        sweep = ("sweep", "--param", "altitude")
        for args, message in (
                (("--from", "1e400", "--to", "1e400", "--step", "1"), "beyond the numbers a double holds"),
                (("--from", "0", "--to", "100", "--step", "1e400"), "beyond the numbers a double holds"),
                (("--from", "0", "--to", "100", "--step", "0"), "must be greater than 0"),
                (("--from", "0", "--to", "100000", "--step", "1"), "at most 10000"),
                (("--from", "100", "--to", "0", "--step", "1"), "lies below --from"),
                (("--from", "1e17", "--to", "1.00000000000000032e17", "--step", "16", "--allow-extreme",
                  "--plot", os.path.join(self.dir, "x.svg")), "is below 1e+08"),
                (("--from", "0", "--to", "1e-10", "--step", "1e-11"), "is below 1e-09")):
            with self.subTest(args):
                result = run(*sweep, *args, check=False)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message.encode(), result.stderr)
        # one value is a sweep too, and its plot is drawn
        plot = os.path.join(self.dir, "one.svg")
        run(*sweep, "--from", "100", "--to", "100", "--step", "1", "--plot", plot)
        ET.parse(plot)
        for second, accepted in (("0", True), ("253402300799", True), ("253402300800", False),
                                 ("99999999999999999999", False), ("-5", False), ("1.5", False)):
            with self.subTest(time=second):
                result = run("mouse", "--time", second, "--format", "json", check=False)
                self.assertEqual(result.returncode == 0, accepted, result.stderr)
                if accepted:
                    self.assertEqual(json.loads(result.stdout)["mouse"]["second"], int(second))
                else:
                    self.assertIn(b"is not a calendar second", result.stderr)


class SurfaceFiles(InTempDir):
    def test_bad_surface_files_are_refused_briefly(self):
        big = "x" * 300_000
        for name, text, message in (
                ("deep arrays", "[" * 100_000 + "]" * 100_000, "not an array"),
                ("deep objects", '{"friction":' * 50_000 + "1" + "}" * 50_000, '"friction" is an object'),
                ("duplicate", '{"friction": 0.5, "friction": 0.6}', '"friction" appears twice'),
                ("nul", '{"base": "fairway\\u0000junk"}', "NUL character"),
                ("stimp on fairway", '{"base": "fairway", "stimp_ft": 11}', "not a green"),
                ("long string", '{"base": "' + big + '"}', "... (300000 bytes)"),
                ("long token", '{"friction": ' + "1" * 300_000 + "x}", "not JSON"),
                ("huge", '{"base": "' + "x" * (2 << 20) + '"}', "larger than 1 MiB"),
                ("not an object", "[1, 2]", "not an array"), ("number", "3", "expected a JSON object")):
            with self.subTest(name):
                path = self.write("s.json", text)
                result = run("shot", *DRIVER, "--surface", "fairway", "--surface-file", path, check=False)
                self.assertEqual(result.returncode, 1, result.stderr[:300])
                self.assertIn(message.encode(), result.stderr)
                self.assertLess(len(result.stderr), 400, result.stderr[:400])
        result = run("shot", *DRIVER, "--surface-file", "/dev/zero", check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"larger than 1 MiB", result.stderr)
        green = self.write("g.json", '{"base": "green", "stimp_ft": 13}')
        self.assertEqual(run("shot", *DRIVER, "--surface-file", green).returncode, 0)


if __name__ == "__main__":
    unittest.main()

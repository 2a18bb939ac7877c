"""veldra help and the options: every command's help, and each option checked the same way by
every command that takes it (python3 test_help_options.py VELDRA)."""
import json
import os
import unittest
import xml.etree.ElementTree as ET

# The program under test is the first argument, which cli_testing takes from sys.argv.
from cli_testing import run, run_bytes, InTempDir, InTempDirBytes, DATA, DRIVER, DRIVER_160, shots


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


class Strictness(InTempDir):
    """Malformed and extreme input: exit codes and messages."""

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
        self.assertEqual(listed, ["shot", "mouse", "clubs", "sweep", "compare", "batch", "table", "fit", "optimize", "bounce", "session", "convert"])
        self.assertIn("man veldra-COMMAND", top)
        for name in listed:
            with self.subTest(name):
                text = run(name, "--help").stdout
                self.assertTrue(text.startswith(f"SYNOPSIS\n  veldra {name} "), text[:80])
                self.assertIn("\nOPTIONS\n", text)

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


class OptionChecks(InTempDirBytes):
    """Each option is checked the same way by every command that takes it."""

    def test_every_command_checks_its_options(self):
        path = self.write("shots.csv", shots(3))
        commands = {"shot": ("shot", *DRIVER_160), "mouse": ("mouse", "--time", "1"), "clubs": ("clubs",),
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
                    result = run_bytes(*command, *args, check=False)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn(message.encode(), result.stderr)
                    self.assertEqual(result.stdout, b"")
            with self.subTest(command=name, args="green 12"):
                self.assertEqual(run_bytes(*command, "--surface", "green", "--stimp", "12").returncode, 0)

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
                result = run_bytes(*sweep, *args, check=False)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message.encode(), result.stderr)
        # one value is a sweep too, and its plot is drawn
        plot = os.path.join(self.dir, "one.svg")
        run_bytes(*sweep, "--from", "100", "--to", "100", "--step", "1", "--plot", plot)
        ET.parse(plot)
        for second, accepted in (("0", True), ("253402300799", True), ("253402300800", False),
                                 ("99999999999999999999", False), ("-5", False), ("1.5", False)):
            with self.subTest(time=second):
                result = run_bytes("mouse", "--time", second, "--format", "json", check=False)
                self.assertEqual(result.returncode == 0, accepted, result.stderr)
                if accepted:
                    self.assertEqual(json.loads(result.stdout)["mouse"]["second"], int(second))
                else:
                    self.assertIn(b"is not a calendar second", result.stderr)


if __name__ == "__main__":
    unittest.main()

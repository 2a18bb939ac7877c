"""What the outputs of every command share: one name for each result quantity, the surface,
Stimp reading, column map and pressure they were computed with, the ground phase, numbers
beyond a metric unit, write errors, plots that render, and messages that quote what people gave
escaped and keep their digits under any locale (python3 test_every_command.py VELDRA)."""
import csv
import io
import json
import os
import re
import shutil
import subprocess
import unittest
import xml.etree.ElementTree as ET

# The program under test is the first argument, which cli_testing takes from sys.argv.
from cli_testing import (VELDRA, run, run_bytes, SLOW, InTempDir, InTempDirBytes, TOUR_FILES, SVG,
                         DRIVER, DRIVE, DRIVER_160, HEADER, shots, THREE_SHOTS)


class Plots(InTempDir):
    @unittest.skipUnless(shutil.which("rsvg-convert"), "rsvg-convert not installed")
    def test_plots_render(self):
        for args in (("shot", "--speed", "167", "--vla", "10.9", "--spin", "2600"), ("clubs",)):
            svg = os.path.join(self.dir, "p.svg")
            run(*args, "--plot", svg)
            png = os.path.join(self.dir, "p.png")
            subprocess.run(["rsvg-convert", svg, "-o", png], check=True)
            self.assertGreater(os.path.getsize(png), 1000)


class PlotsAsPeopleSeeThem(InTempDir):
    def test_captions_stay_inside_the_picture_and_apart(self):
        # A caption's width estimated at half its font size per character (the renderer's sans
        # serif is narrower on average: 0.53 em on these captions), so this estimate can only
        # miss an overflow by a few pixels.
        em_per_character = 0.5
        plots = [("shot", *DRIVER, "--surface", "fairway-medium"),
                 ("shot", *DRIVER, "--surface", "fairway-medium", "--units", "metric"),
                 ("shot", "--speed", "90", "--vla", "30", "--spin", "11000", "--surface", "green-firm", "--stimp", "8"),
                 ("compare", TOUR_FILES[0], "--surface", "fairway-soft", "--units", "metric"),
                 ("compare", TOUR_FILES[0])]
        for args in plots:
            path = os.path.join(self.dir, "p.svg")
            run(*args, "--plot", path)
            root = ET.parse(path).getroot()
            width = float(root.get("width"))
            captions = [t for t in root.iter(SVG + "text") if t.get("class") in ("caption", "context")]
            for t in captions:
                right = float(t.get("x")) + em_per_character * float(t.get("font-size")) * len(t.text)
                self.assertLessEqual(right, width, f"{args}: {t.text}")
            lines = [float(t.get("y")) for t in captions]
            self.assertEqual(len(lines), len(set(lines)), f"{args}: two captions on one line")
            self.assertLessEqual(max(lines), float(root.get("height")), args)

    @unittest.skipUnless(shutil.which("rsvg-convert"), "rsvg-convert not installed")
    def test_every_plot_renders(self):
        plots = [("shot", *DRIVER), ("clubs",), ("compare", TOUR_FILES[0]),
                 ("sweep", "--param", "speed", "--from", "100", "--to", "180", "--step", "20")]
        for args in plots:
            svg = os.path.join(self.dir, "p.svg")
            run(*args, "--plot", svg)
            png = os.path.join(self.dir, "p.png")
            subprocess.run(["rsvg-convert", svg, "-o", png], check=True)
            self.assertGreater(os.path.getsize(png), 1000, args)


class Strictness(InTempDir):
    """Malformed and extreme input: exit codes and messages."""

    def test_an_input_beyond_its_metric_unit_is_not_printed_as_inf(self):
        # 1.7e308 mph, ft and F pass --allow-extreme, and are beyond a double in km/h, m and C.
        shots = self.csv("ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,altitude_ft,temperature_f\n"
                         "1.7e308,10,0,3000,0,200,1.7e308,1.7e308\n")
        for args in (("compare", shots), ("compare", shots, "--format", "csv"), ("batch", shots),
                     ("sweep", "--param", "speed", "--from", "1.7e308", "--to", "1.7e308", "--step", "1e308"),
                     ("sweep", "--param", "speed", "--from", "1.7e308", "--to", "1.7e308", "--step", "1e308",
                      "--format", "csv")):
            with self.subTest(" ".join(args[:1] + args[2:])):
                out = run(*args, "--allow-extreme", "--units", "metric", check=False)
                self.assertEqual(out.returncode, 2, out.stderr)
                words = re.findall(r"[a-z]+", out.stdout.lower().replace("not finite", ""))
                self.assertFalse({"inf", "nan"} & set(words), out.stdout)


class ResultNames(InTempDir):
    """A result quantity goes by the library's name for it in every output, and old files that
    used other names still read."""

    SHOTS = THREE_SHOTS

    def test_every_output_names_the_same_quantities(self):
        names = list(json.loads(run("shot", *DRIVER, "--format", "json").stdout)["result"])
        for name in ("late_spin_rpm", "descent_deg", "landing_spin_rpm", "landing_downrange_yd", "correction_factor"):
            self.assertIn(name, names)
        for old in ("final_spin_rpm", "descent_angle_deg"):
            self.assertNotIn(old, names)
        shots = self.write("s.csv", self.SHOTS)

        def header(*args):
            return next(csv.reader(l for l in run(*args).stdout.splitlines() if not l.startswith("#")))
        headers = {"batch": header("batch", shots),
                   "sweep": header("sweep", "--param", "spin", "--from", "2600", "--to", "2600", "--step", "1", "--format", "csv"),
                   "clubs": header("clubs", "--format", "csv")}
        ordered = [h for h in headers["batch"] if h in names]
        self.assertEqual(sorted(ordered), sorted(names), "batch has every quantity once")
        for command, columns in headers.items():
            self.assertEqual([h for h in columns if h in names], ordered, command)
        docs = {"batch": json.loads(run("batch", shots, "--format", "jsonl").stdout.splitlines()[0]),
                "sweep": json.loads(run("sweep", "--param", "spin", "--from", "2600", "--to", "2600", "--step", "1",
                                        "--format", "json").stdout)["values"][0],
                "clubs": json.loads(run("clubs", "--format", "json").stdout)["clubs"][0],
                "compare": json.loads(run("compare", self.write("m.csv", "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd\n"
                                                                "167,10.9,0,2600,0,280\n"), "--format", "json").stdout)["shots"][0]}
        for command, doc in docs.items():
            self.assertEqual(sorted(doc["result"]), sorted(names), command)
        metric = json.loads(run("shot", *DRIVER, "--format", "json", "--units", "metric").stdout)["result"]
        self.assertEqual(sorted(metric), sorted(re.sub("_mph$", "_kmh", re.sub("_yd$", "_m", n)) for n in names))


class Ground(InTempDir):
    def test_tools_carry_the_ground_phase(self):
        shots = os.path.join(self.dir, "shots.csv")
        with open(shots, "w") as f:
            f.write("label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,total_yd\n"
                    "driver,167,10.9,0,2600,0,281,300\niron,120,16,0,7000,0,165,170\n")
        rows = list(csv.DictReader(run("batch", shots, "--surface", "fairway", "--progress", "never").stdout.splitlines()))
        self.assertEqual(rows[0]["surface"], "fairway-medium")
        self.assertGreater(float(rows[0]["total_yd"]), float(rows[0]["carry_yd"]))
        compare = json.loads(run("compare", shots, "--surface", "fairway", "--format", "json").stdout)
        self.assertEqual(compare["total_compared"], 2)
        self.assertAlmostEqual(compare["shots"][0]["total_diff_yd"], compare["shots"][0]["total_yd"] - 300, delta=1e-9)
        self.assertEqual(json.loads(run("compare", shots, "--format", "json").stdout)["total_compared"], 0,
                         "without a surface there is no total to compare")
        clubs = json.loads(run("clubs", "--surface", "fairway", "--format", "json").stdout)["clubs"]
        self.assertGreater(clubs[0]["result"]["total_yd"], clubs[0]["result"]["carry_yd"])
        sweep = json.loads(run("sweep", "--param", "spin", "--from", "2000", "--to", "3000", "--step", "500",
                               "--surface", "fairway-firm", "--format", "json").stdout)
        self.assertEqual(sweep["surface"], "fairway-firm")
        self.assertGreater(sweep["values"][0]["result"]["total_yd"], sweep["values"][0]["result"]["carry_yd"])
        gap = os.path.join(self.dir, "gap.svg")
        run("clubs", "--surface", "fairway", "--plot", gap)
        self.assertEqual(len([e for e in ET.parse(gap).getroot().iter(SVG + "rect") if e.get("class") == "total"]), 27)
        # A surface file overrides a named surface's values, strictly.
        def roll(*args):
            return json.loads(run("shot", *DRIVER, "--format", "json", *args).stdout)["result"]["roll_yd"]
        files = {}
        for name, text in (("slower", '{"base": "fairway-medium", "rolling_resistance": 0.3}'),
                           ("same", '{"base": "fairway-medium"}'),
                           ("bad", '{"friction": -1}'), ("typo", '{"rolling": 0.2}'), ("notjson", "{")):
            files[name] = os.path.join(self.dir, name + ".json")
            with open(files[name], "w") as f:
                f.write(text)
        self.assertEqual(roll("--surface-file", files["same"]), roll("--surface", "fairway"))
        self.assertLess(roll("--surface-file", files["slower"]), roll("--surface", "fairway"))
        for name, message in (("bad", '"friction" must be a number from 0 to 2'), ("typo", 'unknown key "rolling"'),
                              ("notjson", "not JSON")):
            result = run("shot", *DRIVER, "--surface-file", files[name], check=False)
            self.assertEqual(result.returncode, 1, name)
            self.assertIn(message, result.stderr)
        for args, message in ((("--surface", "sand"), "sand"), (("--surface", "green", "--stimp", "30"), "--stimp 30 is outside")):
            result = run("shot", *DRIVER, *args, check=False)
            self.assertEqual(result.returncode, 1)
            self.assertIn(message, result.stderr)


class SurfaceCaution(InTempDir):
    """A surface outside what its sources validated is warned of on standard error, once, by
    every command that rolls on it; its report and exit code stay as they were."""

    def test_every_command_warns_once_and_leaves_its_report_alone(self):
        measured = self.write("shots.csv", shots(3))
        outside = self.write("outside.json", json.dumps({"base": "fairway-medium", "friction": 1.9}))
        commands = {"shot": DRIVE, "mouse": ["--club", "I7", "--time", "0"],
                    "sweep": ["--param", "spin", "--from", "2000", "--to", "3000", "--step", "1000"],
                    "clubs": [], "bounce": ["--landing-speed", "60", "--landing-angle", "40", "--landing-spin", "2500"],
                    "compare": [measured], "batch": [measured, "--progress", "never"]}
        surfaces = [(["--surface", "rough"], "the rough's values have no published source"),
                    (["--surface", "green", "--stimp", "14"], "Stimp 14 ft is outside the 10-12 ft"),
                    (["--surface", "green-soft", "--stimp", "9.5"], "Stimp 9.5 ft is outside the 10-12 ft"),
                    (["--surface-file", outside], "friction 1.9 is outside the 0.25-0.6"),
                    (["--surface", "fairway"], None),
                    (["--surface", "green", "--stimp", "12"], None)]
        for command, args in commands.items():
            for surface, says in surfaces:
                with self.subTest(command=command, surface=surface):
                    result = run(command, *args, *surface)  # exit 0: a caution is no failure
                    warnings = [l for l in result.stderr.splitlines() if "warning:" in l]
                    if says is None:
                        self.assertEqual(warnings, [])
                    else:
                        self.assertEqual(len(warnings), 1, result.stderr)
                        self.assertTrue(warnings[0].startswith(f"veldra {command}: warning: "), warnings[0])
                        self.assertIn(says, warnings[0])
                        self.assertNotIn(says, result.stdout)
                    self.assertNotIn("warning", result.stdout)

    def test_a_surface_file_is_judged_by_its_base(self):
        # The file's surface is renamed "from-file"; the rough and a green's reading show through.
        cases = [({"base": "rough"}, "the rough's values have no published source"),
                 ({"base": "green-firm", "stimp_ft": 14}, "Stimp 14 ft is outside the 10-12 ft"),
                 ({"base": "green-firm", "stimp_ft": 11}, None),
                 ({"base": "fairway-firm", "grass_drag_per_m": 0.05}, None),
                 ({"base": "fairway-firm", "restitution_scale": 0.8}, "restitution_scale 0.8 differs from the 1 every named surface")]
        for doc, says in cases:
            with self.subTest(doc=doc):
                result = run("shot", *DRIVE, "--surface-file", self.write("s.json", json.dumps(doc)))
                warnings = [l for l in result.stderr.splitlines() if "warning:" in l]
                self.assertEqual(len(warnings), 0 if says is None else 1, result.stderr)
                if says:
                    self.assertIn(says, warnings[0])


class Pressure(InTempDir):
    def test_every_command_taking_a_pressure_states_it_in_every_format(self):
        # The reading beside the altitude in the table, pressure_hpa in JSON and in CSV's
        # comments, for each command that takes --pressure and states its conditions.
        landing = ["--landing-speed", "64", "--landing-angle", "36", "--landing-spin", "2250"]
        mouse = ["--club", "DR", "--time", "1767225600"]
        cases = [("shot", DRIVE, lambda d: d["input"]),
                 ("mouse", mouse, lambda d: d["input"]),
                 ("clubs", [], lambda d: d["conditions"]),
                 ("bounce", landing, lambda d: d["landing"])]
        for command, args, conditions in cases:
            for units in ("imperial", "metric"):
                with self.subTest(command=command, units=units):
                    given = [command, *args, "--pressure", "837hPa", "--units", units]
                    stated = [l for l in run(*given).stdout.splitlines() if l.startswith("Conditions  ")]
                    self.assertEqual(len(stated), 1)
                    self.assertIn("(pressure 837.00 hPa)", stated[0])
                    doc = json.loads(run(*given, "--format", "json").stdout)
                    self.assertEqual(conditions(doc)["pressure_hpa"], 837.0)
                    comments = [l for l in run(*given, "--format", "csv").stdout.splitlines() if l.startswith("#")]
                    self.assertTrue(any('"pressure_hpa":837.0' in l or "pressure_hpa=837," in l for l in comments),
                                    comments)


class Context(InTempDir):
    """Every output of every command names the surface, the green's Stimp reading and the column
    map it was computed with, and nothing it was not."""

    def setUp(self):
        super().setUp()
        self.map = self.write("map, 1.json", json.dumps({"columns": {
            "Speed": {"column": "ball_speed_mph", "unit": "mph"}, "VLA": "vla_deg", "HLA": "hla_deg",
            "Spin": "spin_rpm", "Axis": "spin_axis_deg", "Carry": {"column": "carry_yd", "unit": "yd"}}}))
        self.export = self.write("export.csv", "Speed,VLA,HLA,Spin,Axis,Carry\n150,12,0,3000,0,170\n"
                                               "120,20,0,5000,0,120\n")

    # command, its arguments, whether it reads a shot file and whether it has a ground phase.
    def commands(self):
        bounce = ["bounce", "--landing-speed", "60", "--landing-angle", "40", "--landing-spin", "2500"]
        mapped = ["--columns", self.map]
        return [("shot", ["shot", *DRIVE], ["table", "csv", "json"], False, True),
                ("mouse", ["mouse", "--club", "I7", "--time", "0"], ["table", "csv", "json"], False, True),
                ("sweep", ["sweep", "--param", "spin", "--from", "2000", "--to", "3000", "--step", "1000"],
                 ["table", "csv", "json"], False, True),
                ("clubs", ["clubs"], ["table", "csv", "json"], False, True),
                ("bounce", bounce, ["table", "csv", "json"], False, True),
                ("compare", ["compare", self.export, *mapped], ["table", "csv", "json"], True, True),
                ("batch", ["batch", self.export, *mapped], ["csv", "jsonl"], True, True),
                ("fit", ["fit", self.export, *mapped, "-o", self.path("t.csv")], ["table", "json"], True, False)]

    def stated(self, fmt, stdout):
        """The surface, Stimp reading and column map an output states, None where it states none."""
        if fmt == "table":
            lines = stdout.splitlines()
            surface = next((l[12:] for l in lines if l.startswith("Surface     ")), None)
            columns = next((l[12:] for l in lines if l.startswith("Columns     ")), None)
            stimp = None
            if surface and ", Stimp " in surface:
                surface, reading = surface.split(", Stimp ")
                self.assertTrue(reading.endswith(" ft"), reading)
                stimp = float(reading[:-3])
            return surface, stimp, columns
        if fmt == "jsonl":
            docs = [json.loads(line) for line in stdout.splitlines()]
            self.assertEqual(len(docs), 2)
            self.assertTrue(all(d.keys() == docs[0].keys() for d in docs))
            doc = docs[0]
            return doc.get("surface"), doc.get("stimp_ft"), doc.get("column_map")
        if fmt == "json":
            doc = json.loads(stdout)
            return doc.get("surface"), doc.get("stimp_ft"), doc.get("column_map")
        # csv: a comment line of key=value pairs, or batch's columns after all the others
        lines = stdout.splitlines()
        if not lines[0].startswith("#"):
            rows = list(csv.DictReader(lines))
            stimp = rows[0].get("stimp_ft")
            return rows[0].get("surface"), float(stimp) if stimp else None, rows[0].get("column_map")
        pairs = {}
        for line in lines:
            if line.startswith("# ") and "=" in line and not line.startswith("# {"):
                for pair in next(csv.reader([line[2:]])):  # each pair a CSV field
                    key, _, value = pair.partition("=")
                    pairs.setdefault(key, value)
        stimp = pairs.get("stimp_ft")
        return pairs.get("surface"), float(stimp) if stimp else None, pairs.get("column_map")

    def test_every_output_names_surface_stimp_and_column_map(self):
        surfaces = [(["--surface", "green-firm", "--stimp", "12"], "green-firm", 12.0),
                    (["--surface", "green"], "green-firm", 10.0),     # a green rolls at 10 ft unless told
                    (["--surface", "rough"], "rough", None),
                    ([], None, None)]
        for name, args, formats, reads_file, ground in self.commands():
            for surface_args, surface, stimp in surfaces if ground else [([], None, None)]:
                if name == "bounce" and not surface_args:
                    surface = "fairway-medium"  # bounce always rolls, on fairway unless told
                for fmt in formats:
                    with self.subTest(command=name, surface=surface_args, format=fmt):
                        result = run(*args, *surface_args, "--format", fmt, check=False)
                        self.assertIn(result.returncode, (0, 2), result.stderr)
                        want = (surface, stimp, self.map if reads_file else None)
                        self.assertEqual(self.stated(fmt, result.stdout), want)

    def test_plots_caption_their_context(self):
        plot = self.path("p.svg")
        cases = [(["shot", *DRIVE, "--surface", "green-soft", "--stimp", "9"], "surface green-soft, Stimp 9 ft"),
                 (["sweep", "--param", "vla", "--from", "10", "--to", "12", "--step", "1", "--surface", "rough"],
                  "surface rough"),
                 (["clubs", "--surface", "green", "--stimp", "11"], "surface green-firm, Stimp 11 ft"),
                 (["compare", self.export, "--columns", self.map, "--surface", "fairway"],
                  f"surface fairway-medium; column map {self.map}"),
                 (["fit", self.export, "--columns", self.map, "-o", self.path("t.csv")], f"column map {self.map}"),
                 (["shot", *DRIVE], None)]
        for args, caption in cases:
            with self.subTest(args[0], caption=caption):
                run(*args, "--plot", plot)
                with open(plot) as f:
                    svg = f.read()
                found = [t.split(">", 1)[1].split("<", 1)[0] for t in svg.split('<text class="context"')[1:]]
                self.assertEqual(found, [caption] if caption else [])

    def test_a_line_break_in_a_path_starts_no_line_of_its_own(self):
        # Paths in tables, CSV comments and captions show control characters as '?'; JSON
        # escapes them and keeps the path.
        mapped = self.write("map\nx.json", json.dumps(json.loads(open(self.map).read())))
        surface = self.write("s\ny.json", json.dumps({"base": "green-firm"}))
        table = self.write("t\nz.csv", run("table").stdout)
        for name, args, formats, reads_file, ground in self.commands():
            given = [a if a != self.map else mapped for a in args]
            given += ["--surface-file", surface] if ground else []
            given += ["--table", table] if name != "bounce" else []
            for fmt in formats:
                with self.subTest(command=name, format=fmt):
                    out = run(*given, "--format", fmt, check=False)
                    self.assertIn(out.returncode, (0, 2), out.stderr)
                    if fmt in ("json", "jsonl"):
                        doc = json.loads(out.stdout.splitlines()[0] if fmt == "jsonl" else out.stdout)
                        self.assertEqual(doc.get("surface_file"), surface if ground else None)
                        continue
                    if name == "batch":  # a quoted field of its own: it reads back as written
                        rows = list(csv.DictReader(io.StringIO(out.stdout)))
                        self.assertEqual({(r["surface_file"], r["column_map"]) for r in rows}, {(surface, mapped)})
                        continue
                    lines = out.stdout.splitlines()
                    self.assertFalse([l for l in lines if l.startswith(("x.json", "y.json", "z.csv"))], name)
                    for path in (mapped, surface, table):
                        if path.replace("\n", "?") in out.stdout:
                            self.assertNotIn(path, out.stdout)

    def test_a_surface_file_states_the_reading_it_gave_and_its_path(self):
        surface = self.write("s.json", json.dumps({"base": "green-soft", "stimp_ft": 11}))
        doc = json.loads(run("shot", *DRIVE, "--surface-file", surface, "--stimp", "8", "--format", "json").stdout)
        self.assertEqual((doc["surface"], doc["stimp_ft"], doc["surface_file"]), ("from-file", 11.0, surface))
        table = run("shot", *DRIVE, "--surface-file", surface).stdout
        self.assertIn(f"Surface     from-file, Stimp 11 ft, file {surface}\n", table)
        fairway = self.write("f.json", json.dumps({"base": "fairway-firm"}))
        doc = json.loads(run("shot", *DRIVE, "--surface-file", fairway, "--format", "json").stdout)
        self.assertNotIn("stimp_ft", doc)
        self.assertEqual(doc["surface_file"], fairway)
        rows = list(csv.DictReader(run("batch", self.export, "--columns", self.map, "--surface-file", fairway)
                                   .stdout.splitlines()))
        self.assertEqual([(r["surface"], r["surface_file"]) for r in rows], [("from-file", fairway)] * 2)

    def test_batch_columns_before_the_context_stay_where_they_were(self):
        plain = self.write("plain.csv", "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg\n"
                                         "150,12,0,3000,0\n120,20,0,5000,0\n")
        plain_rows = lambda *args: [next(csv.reader([l])) for l in run("batch", *args).stdout.splitlines()]
        rough = plain_rows(plain, "--surface", "rough")   # neither a reading nor a map
        green = plain_rows(plain, "--surface", "green")   # a reading
        mapped = plain_rows(self.export, "--columns", self.map, "--surface", "green")
        self.assertEqual(mapped[0][:-2], rough[0])
        self.assertEqual(mapped[0][-2:], ["stimp_ft", "column_map"])
        self.assertEqual(green[0], mapped[0][:-1])
        for plain_row, mapped_row in zip(green[1:], mapped[1:]):
            self.assertEqual(mapped_row[:-1], plain_row)
            self.assertEqual(mapped_row[-2:], ["10", self.map])


class NothingLost(InTempDirBytes):
    def test_write_errors_fail_with_the_reason(self):
        path = self.write("shots.csv", shots(5))
        many = self.write("many.csv", shots(400))  # more than a buffer: fails while running
        for args in (("table",), ("shot", *DRIVER_160), ("shot", *DRIVER_160, "--format", "json"), ("clubs",),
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
                              (("shot", *DRIVER_160, "--plot", os.path.join(missing, "p.svg")), "No such file or directory"),
                              (("compare", path, "--plot", os.path.join(missing, "p.svg")), "No such file or directory")):
            with self.subTest(args):
                result = run_bytes(*args, check=False)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message.encode(), result.stderr)
                if "--plot" in args:  # refused before a report is printed
                    self.assertEqual(result.stdout, b"")
        self.assertEqual(sorted(os.listdir(self.dir)), ["full.csv", "shots.csv"])
        self.assertTrue(os.path.islink(full))


class Messages(InTempDirBytes):
    """Text people gave, quoted in a message: one line whatever it holds, no escape code, and
    the numbers in the C locale's digits whatever the host's locale."""

    NAME = "bad\nline\x1b[31m"
    SHOWN = b"bad\\nline\\x1B[31m"

    def assert_escaped(self, result, shown=SHOWN):
        self.assertNotIn(b"\x1b", result.stderr)
        self.assertIn(shown, result.stderr)
        # The name's second line would start a line of its own.
        self.assertFalse([l for l in result.stderr.splitlines() if l.startswith(b"line")], result.stderr)

    def test_control_characters_in_what_people_gave_are_escaped(self):
        bad_row = self.write(self.NAME + ".csv", HEADER + "160,11,0,2600,0,fifty,30,x\n")
        no_shots = self.write(self.NAME + "-empty.csv", HEADER)
        table = self.write(self.NAME + ".table.csv", run("table").stdout.replace("\n90,0.94,", "\n90,0.3,", 1))
        bad_map = self.write(self.NAME + ".json", "{")
        bad_surface = self.write(self.NAME + ".surface.json", '{"base": 1}')
        column = self.write("column.csv", HEADER.replace("label", "lab\x1b[2Jel") + "160,11,0,2600,0,250,30,x\n")
        missing = os.path.join(self.dir, self.NAME + "-missing.csv")
        cases = [
            (("batch", bad_row), 2),
            (("compare", bad_row), 2),
            (("fit", bad_row, "-o", self.path("t.csv")), 1),
            (("batch", no_shots), 1),
            (("batch", missing), 1),                      # the argument parser's message
            (("table", "--table", table), 1),             # the library's message, with the file's name
            (("batch", bad_row, "--columns", bad_map), 1),
            (("shot", *DRIVER_160, "--surface-file", bad_surface), 1),
            (("batch", bad_row, "-o", os.path.join(missing, "out.csv")), 1),  # an output's folder
        ]
        for args, status in cases:
            with self.subTest(args[0], file=args[-1]):
                result = run_bytes(*args, check=False)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assert_escaped(result)
        for args, shown in ((("batch", column), b"lab\\x1B[2Jel"), ((self.NAME,), self.SHOWN),
                            (("sweep", "--param", self.NAME, "--from", "1", "--to", "2", "--step", "1"), self.SHOWN)):
            with self.subTest(args[0]):
                result = run_bytes(*args, check=False)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assert_escaped(result, shown)

    def test_a_comma_decimal_host_changes_no_digit(self):
        german = dict(os.environ, LC_ALL="de_DE.UTF-8", LANG="de_DE.UTF-8")
        if "de_de.utf8" not in subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower():
            self.skipTest("no de_DE.UTF-8 locale here (scripts/install-deps.sh test makes it)")
        table = self.write("low.csv", run("table").stdout.replace("\n90,0.94,", "\n90,0.3,", 1))
        for args, message in ((("table", "--table", table), b"0.3 is outside the plausible 0.5 to 2"),
                              (("mouse", "--club", "DR", "--power", "2"), b"2 is outside the plausible range 0 to 1.5")):
            with self.subTest(args[0]):
                result = run_bytes(*args, check=False, env=german)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
        shots_file = self.write("shots.csv", shots(3))
        for args in (("shot", *DRIVER_160), ("compare", shots_file), ("batch", shots_file),
                     ("fit", shots_file, "-o", self.path("fitted.csv"), "--smoothness", "1")):
            with self.subTest(args[0]):
                self.assertEqual(run_bytes(*args, env=german).stdout, run_bytes(*args).stdout)


if __name__ == "__main__":
    unittest.main()

"""veldra shot and veldra mouse: one shot's table, CSV and JSON, its plot, its ground phase
and path, its air, and the surface files it reads (python3 test_shot.py VELDRA)."""
import csv
from decimal import Decimal
import json
import math
import os
import re
import unittest
import xml.etree.ElementTree as ET

# The program under test is the first argument, which cli_testing takes from sys.argv.
from cli_testing import (run, run_bytes, InTempDir, InTempDirBytes, SVG, panel, DRIVER, DRIVE,
                         DRIVER_160, PIXEL, YARDS, HPA_PER_INHG)

FEET = 0.01         # altitudes found from pressures, against the model's own relation


class Plots(InTempDir):
    def test_shot_plot_marks_sit_where_the_numbers_say(self):
        path = os.path.join(self.dir, "drive.svg")
        out = run("shot", "--speed", "160", "--vla", "12", "--spin", "3000", "--axis", "10",
                  "--hla", "-2", "--format", "json", "--plot", path)
        summary = json.loads(out.stdout)["result"]
        root = ET.parse(path).getroot()  # well formed, or this raises
        side, top = panel(root, "side"), panel(root, "top")
        marks = {e.get("id"): e for e in root.iter() if e.get("id")}

        downrange = math.sqrt(summary["carry_yd"] ** 2 - summary["landing_lateral_yd"] ** 2)
        landing = marks["landing-side-0"]
        self.assertAlmostEqual(float(landing.get("data-downrange-yd")), downrange, delta=YARDS)
        self.assertAlmostEqual(float(landing.get("cx")), side["x0"] + downrange * side["x-scale"], delta=PIXEL)
        self.assertAlmostEqual(float(landing.get("cy")), side["y0"], delta=PIXEL)

        from_above = marks["landing-top-0"]
        lateral = summary["landing_lateral_yd"]
        self.assertGreater(lateral, 1.0, "a 10 degree axis curves the ball right past its -2 degree start")
        self.assertAlmostEqual(float(from_above.get("cy")), top["y0"] - lateral * top["y-scale"], delta=PIXEL)

        apex = marks["apex-0"]
        centre = float(apex.get("y")) + float(apex.get("height")) / 2
        self.assertAlmostEqual(float(apex.get("data-height-yd")), summary["apex_yd"], delta=YARDS)
        self.assertAlmostEqual(centre, side["y0"] - summary["apex_yd"] * side["y-scale"], delta=PIXEL)

        captions = " ".join(t.text for t in root.iter(SVG + "text") if t.get("class") == "caption")
        self.assertIn(f"carry {summary['carry_yd']:.2f} yd", captions)
        self.assertIn("descent", captions)


class CommandLine(InTempDir):
    def test_comment_pairs_read_back_as_csv_with_commas_in_a_path(self):
        folder = self.path("a,b")
        os.mkdir(folder)
        table = os.path.join(folder, 't="1".csv')
        with open(table, "w") as f:
            f.write(run("table").stdout)
        out = run("shot", *DRIVER, "--format", "csv", "--table", table, "--surface", "fairway").stdout
        pairs = {}
        for line in out.splitlines():
            if line.startswith("# ") and not line.startswith("# {"):
                for field in next(csv.reader([line[2:]])):
                    key, value = field.split("=", 1)
                    pairs[key] = value
        self.assertEqual(pairs["source"], table)
        self.assertEqual(pairs["surface"], "fairway-medium")
        self.assertEqual(pairs["landed"], "1")

    def test_csv_summary_line_names_each_key_once(self):
        for surface in ((), ("--surface", "fairway"), ("--surface", "green")):
            with self.subTest(surface=surface):
                lines = run("shot", *DRIVER, "--format", "csv", *surface).stdout.splitlines()
                pairs = [pair.split("=", 1) for pair in next(csv.reader([lines[0][2:]]))]
                keys = [key for key, _ in pairs]
                self.assertEqual(len(keys), len(set(keys)), lines[0])
                doc = json.loads(run("shot", *DRIVER, "--format", "json", *surface).stdout)
                self.assertEqual(set(keys), set(doc["summary"]) | set(doc["result"]), "the JSON's names")
                self.assertEqual(dict(pairs)["ground_computed"], "1" if surface else "0")
                context = [line for line in lines if line.startswith("# surface=")]
                self.assertEqual(len(context), 1 if surface else 0, lines[:6])


class Strictness(InTempDir):
    """Malformed and extreme input: exit codes and messages."""

    def test_a_flight_that_is_not_finite_is_flagged_not_printed(self):
        table = run("shot", *DRIVER, "--temp", "-500", "--allow-extreme", check=False)
        self.assertEqual(table.returncode, 2)
        self.assertIn("not finite", table.stdout)
        for word in ("nan", "inf"):
            self.assertNotIn(word, table.stdout.lower().replace("not finite", "").replace("information", ""))
        doc = json.loads(run("shot", *DRIVER, "--temp", "-500", "--allow-extreme", "--format", "json", check=False).stdout)
        self.assertIs(doc["summary"]["finite"], False)
        self.assertIsNone(doc["result"]["carry_yd"])
        shots = self.csv("ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,temperature_f,carry_yd\n"
                         "167,10.9,0,2600,0,75,280\n167,10.9,0,2600,0,-500,280\n")
        batch = run("batch", shots, "--allow-extreme", "--progress", "never", check=False)
        self.assertEqual(batch.returncode, 2)
        rows = list(csv.DictReader(batch.stdout.splitlines()))
        self.assertEqual([r["finite"] for r in rows], ["1", "0"])
        self.assertEqual(rows[1]["carry_yd"], "")
        self.assertIn(":3: the flight gives numbers that are not finite", batch.stderr)
        compare = run("compare", shots, "--allow-extreme", "--format", "json", check=False)
        self.assertEqual(compare.returncode, 2)
        self.assertEqual(json.loads(compare.stdout)["carry_compared"], 1)


class Output(InTempDir):
    def test_numbers_read_as_they_are(self):
        clubs = run("clubs", "--format", "csv").stdout
        self.assertIn(",9.7,", clubs)
        self.assertNotIn("9.6999", clubs)
        shot_csv = run("shot", *DRIVER, "--format", "csv").stdout
        times = [line.split(",")[1] for line in shot_csv.splitlines() if line[:1].isdigit()]
        self.assertEqual(times[:4], ["0", "0.1", "0.2", "0.3"])
        self.assertEqual(times[-1], "19.99")
        points = json.loads(run("shot", *DRIVER, "--format", "json").stdout)["points"]
        self.assertEqual(points[3]["time_s"], 0.3)
        # Mirrored shots put small negative numbers where zeros round: never "-0.00" or "-0,".
        for args in (("shot", "--speed", "120", "--vla", "15", "--spin", "6000", "--axis", "-0.0001"),
                     ("shot", "--speed", "120", "--vla", "15", "--spin", "6000", "--wind-speed", "5", "--wind-dir", "90.0001"),
                     ("clubs", "--wind-speed", "10", "--wind-dir", "270")):
            for fmt in ("table", "csv"):
                out = run(*args, "--format", fmt).stdout
                self.assertNotIn("-0.00 ", out + " ")
                self.assertNotRegex(out, r"(^|,)-0(,|$)")

    def test_mouse_output_says_how_it_was_made(self):
        doc = json.loads(run("mouse", "--club", "I7", "--power", "0.9", "--launch-factor", "1.1",
                             "--time", "1767225600", "--format", "json").stdout)
        mouse = doc["mouse"]
        self.assertEqual((mouse["club"], mouse["club_index"], mouse["power"], mouse["launch_factor"]), ("I7", 13, 0.9, 1.1))
        self.assertEqual(mouse["second"], 1767225600)
        self.assertTrue(0 <= mouse["spin_draw"] <= 32767 and 0 <= mouse["speed_draw"] <= 32767)
        again = json.loads(run("mouse", "--club", "I7", "--power", "0.9", "--launch-factor", "1.1",
                               "--time", "1767225600", "--format", "json").stdout)
        self.assertEqual(doc["result"], again["result"], "the same second gives the same shot")
        self.assertIn('"spin_draw":%d' % mouse["spin_draw"], run("mouse", "--club", "I7", "--power", "0.9",
                      "--launch-factor", "1.1", "--time", "1767225600", "--format", "csv").stdout)

    def test_humidity_wind_in_mph_and_metric_units(self):
        def summary(*extra):
            return json.loads(run("shot", *DRIVER, "--format", "json", *extra).stdout)["result"]
        self.assertEqual(summary(), summary("--humidity", "40"), "40 % is the exports' humidity")
        self.assertNotEqual(summary()["carry_yd"], summary("--humidity", "90")["carry_yd"])
        self.assertEqual(summary("--wind-mph", "15"), summary("--wind-speed", repr(15 * 88 / 60)))
        metric = json.loads(run("shot", *DRIVER, "--format", "json", "--units", "metric").stdout)
        self.assertAlmostEqual(metric["result"]["carry_m"], summary()["carry_yd"] * 0.9144, delta=1e-4)
        self.assertAlmostEqual(metric["input"]["ball_speed_kmh"], 167 * 1.609344, delta=1e-9)
        imperial = json.loads(run("shot", *DRIVER, "--format", "json").stdout)
        self.assertAlmostEqual(metric["points"][10]["speed_kmh"], imperial["points"][10]["speed_mph"] * 1.609344, delta=1e-4)
        self.assertAlmostEqual(metric["input"]["temperature_c"], (75 - 32) * 5 / 9, delta=1e-12)
        self.assertIn(f"Carry            {summary()['carry_yd'] * 0.9144:10.2f} m", run("shot", *DRIVER, "--units", "metric").stdout)


class PlotsAsPeopleSeeThem(InTempDir):
    def test_top_view_is_seen_from_above(self):
        path = os.path.join(self.dir, "fade.svg")
        run("shot", "--speed", "160", "--vla", "12", "--spin", "3000", "--axis", "15", "--plot", path)
        root = ET.parse(path).getroot()
        top = panel(root, "top")
        mark = next(e for e in root.iter() if e.get("id") == "landing-top-0")
        self.assertGreater(float(mark.get("data-lateral-yd")), 5)
        self.assertGreater(float(mark.get("cy")), top["y0"], "a ball right of the line lies below it, seen from above")

    def test_single_shot_labels_do_not_overlap(self):
        for args in (("--speed", "8", "--vla", "0", "--spin", "0"), ("--speed", "30", "--vla", "2", "--spin", "1000"), DRIVER):
            path = os.path.join(self.dir, "p.svg")
            run("shot", *args, "--plot", path)
            labels = [t for t in ET.parse(path).getroot().iter(SVG + "text") if t.get("class") == "label"]
            self.assertEqual(len(labels), 2)
            (a, b) = [(float(t.get("x")), float(t.get("y"))) for t in labels]
            # Two 11 px labels about 70 px wide: apart by a line or by their width.
            self.assertTrue(abs(a[1] - b[1]) >= 12 or abs(a[0] - b[0]) >= 75, f"{args}: labels at {a} and {b}")

    def test_caption_numbers_are_written_as_the_tables_write_them(self):
        # Every digit of a value --allow-extreme lets through, and no "-0.00".
        cases = [(("--temp", "1e300", "--allow-extreme"), "%.2f F" % 1e300),
                 (("--hla", "-0.001"), "HLA 0.00 deg")]
        for args, shown in cases:
            path = os.path.join(self.dir, "p.svg")
            run("shot", *DRIVER, *args, "--plot", path)
            captions = [t.text for t in ET.parse(path).getroot().iter(SVG + "text") if t.get("class") == "caption"]
            launch = next(c for c in captions if c.startswith("launch "))
            self.assertIn(shown, launch, args)
            self.assertNotIn("-0.00", " ".join(captions), args)


class Ground(InTempDir):
    def test_shot_on_a_surface_reports_roll_and_total(self):
        svg = os.path.join(self.dir, "roll.svg")
        doc = json.loads(run("shot", *DRIVER, "--surface", "fairway", "--format", "json", "--plot", svg).stdout)
        ground = doc["result"]
        self.assertEqual(doc["surface"], "fairway-medium")
        self.assertIs(ground["ground_computed"], True)
        self.assertGreater(ground["roll_yd"], 5)
        self.assertGreater(ground["time_to_rest_s"], ground["hang_time_s"])
        # Without a surface the ground's quantities are there, with no value.
        flight = json.loads(run("shot", *DRIVER, "--format", "json").stdout)["result"]
        self.assertIs(flight["ground_computed"], False)
        for key in ("roll_yd", "total_yd", "rest_downrange_yd", "rest_lateral_yd", "time_to_rest_s", "bounces", "spun_back"):
            self.assertIsNone(flight[key], key)
        root = ET.parse(svg).getroot()
        self.assertEqual(len([e for e in root.iter(SVG + "polyline") if e.get("class") == "ground-path"]), 2)
        rest = next(e for e in root.iter() if e.get("id") == "rest-side-0")
        self.assertAlmostEqual(float(rest.get("data-downrange-yd")), ground["rest_downrange_yd"], delta=1e-3)
        # Greens by their Stimp reading: a faster green lets the ball run further.
        slow = json.loads(run("shot", "--speed", "100", "--vla", "25", "--spin", "6000", "--surface", "green",
                              "--stimp", "8", "--format", "json").stdout)["result"]["roll_yd"]
        fast = json.loads(run("shot", "--speed", "100", "--vla", "25", "--spin", "6000", "--surface", "green",
                              "--stimp", "14", "--format", "json").stdout)["result"]["roll_yd"]
        self.assertGreater(fast, slow)

    def test_carry_and_roll_add_up_to_the_total_as_printed(self):
        """Digit for digit in every format and unit: the roll is measured from the carry."""
        def adds_up(carry, roll, total, where):
            self.assertEqual(Decimal(carry) + Decimal(roll), Decimal(total),
                             f"{where}: carry {carry} + roll {roll} != total {total}")
        iron = ("--speed", "120", "--vla", "16.3", "--spin", "7097")
        for shot, surface in ((iron, "fairway"), (iron, "green"), (("--speed", "80", "--vla", "40", "--spin", "9500"), "green-firm")):
            for units, unit in (("imperial", "yd"), ("metric", "m")):
                args = ("shot", *shot, "--surface", surface, "--units", units)
                where = " ".join(args)
                table = {}
                for line in run(*args).stdout.splitlines():
                    fields = line.split()
                    if len(fields) >= 2 and fields[0] in ("Carry", "Roll", "Total"):
                        table[fields[0]] = fields[1]
                adds_up(table["Carry"], table["Roll"], table["Total"], where + " (table)")
                comment = run(*args, "--format", "csv").stdout.splitlines()[0].lstrip("# ")
                pairs = dict(item.split("=", 1) for item in comment.split(","))
                adds_up(pairs[f"carry_{unit}"], pairs[f"roll_{unit}"], pairs[f"total_{unit}"], where + " (csv)")
                doc = json.loads(run(*args, "--format", "json").stdout, parse_float=Decimal)
                adds_up(doc["result"][f"carry_{unit}"], doc["result"][f"roll_{unit}"],
                        doc["result"][f"total_{unit}"], where + " (json)")
        shots = self.path("shots.csv")
        with open(shots, "w") as f:
            f.write("ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg\n"
                    "167,10.9,0,2600,0\n120,16.3,0,7097,0\n60,45,0,9000,5\n")
        for row in csv.DictReader(run("batch", shots, "--surface", "fairway", "--progress", "never").stdout.splitlines()):
            adds_up(row["carry_yd"], row["roll_yd"], row["total_yd"], "batch csv")
        for line in run("batch", shots, "--surface", "green", "--format", "jsonl", "--progress", "never").stdout.splitlines():
            doc = json.loads(line, parse_float=Decimal)
            adds_up(doc["result"]["carry_yd"], doc["result"]["roll_yd"], doc["result"]["total_yd"], "batch jsonl")
        sweep = run("sweep", "--param", "vla", "--from", "10", "--to", "20", "--step", "5", "--surface", "fairway",
                    "--format", "csv").stdout.splitlines()
        for row in csv.DictReader(l for l in sweep if not l.startswith("#")):
            adds_up(row["carry_yd"], row["roll_yd"], row["total_yd"], "sweep csv")


class PathFrames(InTempDir):
    """shot --path-fps: the ball's whole path from the core at a fixed frame rate."""

    FLOAT_YD = 1e-4   # the block's points are floats
    EXACT = 1e-9

    def path(self, *args):
        return json.loads(run("shot", *DRIVER, "--format", "json", *args).stdout)

    def test_launch_to_rest_on_a_surface(self):
        doc = self.path("--surface", "fairway", "--path-fps", "30")
        result, frames = doc["result"], doc["path"]
        self.assertNotIn("points", doc, "the path is listed in place of the points")
        self.assertEqual((doc["path_fps"], doc["path_end_s"]), (30, result["time_to_rest_s"]))
        self.assertEqual(len(frames), math.ceil(result["time_to_rest_s"] * 30) + 1)
        for i, frame in enumerate(frames):
            self.assertAlmostEqual(frame["time_s"], i / 30, delta=self.EXACT)
        order = ["flight", "bounce", "roll", "rest"]
        phases = [order.index(f["phase"]) for f in frames]
        self.assertEqual(phases, sorted(phases), "flight, bounce, roll, rest in that order")
        self.assertEqual(sorted(set(phases)), [0, 1, 2, 3], [f["phase"] for f in frames])
        first, last = frames[0], frames[-1]
        self.assertEqual((first["downrange_yd"], first["height_yd"]), (0, 0))
        self.assertAlmostEqual(first["speed_mph"], 167, delta=self.FLOAT_YD)
        self.assertEqual(last["phase"], "rest")
        self.assertAlmostEqual(last["downrange_yd"], result["rest_downrange_yd"], delta=self.EXACT)
        self.assertEqual((last["speed_mph"], last["height_yd"]), (0, 0))
        self.assertTrue(all(f["height_yd"] >= 0 for f in frames), "cut at the touchdown")

    def test_in_flight_the_frames_are_the_blocks_points(self):
        points = self.path()["points"]
        doc = self.path("--path-fps", "10")
        landing = doc["summary"]["landing_index"]
        for point, frame in zip(points[:landing], doc["path"]):
            self.assertEqual(frame["phase"], "flight")
            for key in ("downrange_yd", "height_yd", "lateral_yd", "speed_mph", "spin_rpm"):
                self.assertAlmostEqual(frame[key], point[key], delta=self.FLOAT_YD * max(1, abs(point[key])), msg=key)
        # Without a surface the ball rests where it touched down, between the last two records.
        last = doc["path"][-1]
        self.assertEqual((last["phase"], last["height_yd"]), ("rest", 0))
        self.assertLess(points[landing - 1]["downrange_yd"], last["downrange_yd"])
        self.assertLessEqual(last["downrange_yd"], points[landing]["downrange_yd"])

    def test_formats_and_units_agree(self):
        args = ("--speed", "120", "--vla", "16", "--spin", "7000", "--axis", "-6", "--surface", "green", "--path-fps", "20")
        doc = json.loads(run("shot", *args, "--format", "json").stdout)
        metric = json.loads(run("shot", *args, "--format", "json", "--units", "metric").stdout)
        lines = run("shot", *args, "--format", "csv").stdout.splitlines()
        pairs = dict(pair.split("=", 1) for pair in next(l for l in lines if l.startswith("# path_fps="))[2:].split(","))
        self.assertEqual(float(pairs["path_end_s"]), doc["path_end_s"])
        rows = list(csv.DictReader(l for l in lines if not l.startswith("#")))
        self.assertEqual(len(rows), len(doc["path"]))
        for row, frame, m in zip(rows, doc["path"], metric["path"]):
            self.assertEqual(row["phase"], frame["phase"])
            for key, value in frame.items():
                if key != "phase":
                    self.assertEqual(float(row[key]), value, key)
            for yd, metres, per in (("downrange_yd", "downrange_m", 0.9144), ("lateral_velocity_yd_s", "lateral_velocity_m_s", 0.9144),
                                    ("speed_mph", "speed_kmh", 1.609344), ("spin_rpm", "spin_rpm", 1)):
                self.assertAlmostEqual(m[metres], frame[yd] * per, delta=self.EXACT * max(1, abs(m[metres])), msg=metres)
        self.assertTrue(any(f["lateral_velocity_yd_s"] < 0 for f in doc["path"]), "a draw moves left")
        table = run("shot", *args).stdout
        self.assertIn("Path at 20 frames a second to rest at", table)
        self.assertEqual(len([l for l in table.splitlines() if re.match(r" +\d+ +\d+\.\d{3}  (flight|bounce|roll|rest) ", l)]),
                         len(doc["path"]))
        mouse = json.loads(run("mouse", "--club", "PW", "--time", "0", "--path-fps", "5", "--format", "json").stdout)
        self.assertEqual(mouse["path"][-1]["phase"], "rest")

    def test_refused_rates_write_nothing(self):
        for fps, message in (("0", "must be above 0"), ("-5", "must be above 0"), ("nan", "not a decimal number"),
                             ("100000", "--path-fps 100000 gives 1436")):
            result = run("shot", *DRIVER, "--surface", "fairway", "--format", "json", "--path-fps", fps, check=False)
            self.assertEqual(result.returncode, 1, fps)
            self.assertIn(message, result.stderr)
            self.assertEqual(result.stdout, "", fps)
        both = run("shot", *DRIVER, "--path-fps", "60", "--points", "all", check=False)
        self.assertEqual(both.returncode, 1)
        self.assertIn("excludes", both.stderr)
        broken = run("shot", *DRIVER, "--temp", "-500", "--allow-extreme", "--path-fps", "10", "--format", "json", check=False)
        self.assertEqual(broken.returncode, 2)
        doc = json.loads(broken.stdout)
        self.assertEqual((doc["path"], doc["path_end_s"]), ([], None), "no numbers from a flight that is not finite")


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
                self.assertEqual(doc["result"]["carry_yd"], same["result"]["carry_yd"])
        thin = json.loads(run("shot", *DRIVE, "--pressure", "837hPa", "--format", "json").stdout)
        sea = json.loads(run("shot", *DRIVE, "--format", "json").stdout)
        self.assertGreater(thin["result"]["carry_yd"], sea["result"]["carry_yd"] + 5.0,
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


class MetricPlots(InTempDir):
    def test_flight_plots_follow_the_units(self):
        import xml.etree.ElementTree as ET
        for command in (["shot", *DRIVE, "--axis", "8"], ["mouse", "--club", "I7", "--time", "0"]):
            for units, key, length, speed in [("imperial", "yd", "yd", "mph"), ("metric", "m", "m", "km/h")]:
                with self.subTest(command=command[0], units=units):
                    svg = self.path(f"{command[0]}-{units}.svg")
                    doc = json.loads(run(*command, "--units", units, "--format", "json", "--plot", svg).stdout)
                    root = ET.parse(svg).getroot()
                    marks = {e.get("id"): e for e in root.iter() if e.get("id")}
                    apex = float(marks["apex-0"].get(f"data-height-{key}"))
                    self.assertAlmostEqual(apex, doc["result"][f"apex_{key}"], delta=1e-3)
                    text = " ".join(t.text or "" for t in root.iter() if t.tag.endswith("text"))
                    self.assertIn(f"height ({length})", text)
                    self.assertIn(f" {speed},", text)
                    if units == "metric":
                        self.assertNotIn(" yd", text)
                        self.assertNotIn(" mph", text)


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
        for key, value in doc["result"].items():
            if isinstance(value, float):
                with self.subTest(key):
                    self.assertEqual(csv_values[key], repr(value).rstrip("0").rstrip(".")
                                     if value != int(value) else str(int(value)))
        shots = self.write("one.csv", "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg\n150,12,0,3000,0\n")
        batch_csv = run("batch", shots, "--surface", "green", "--stimp", "12").stdout.splitlines()
        header, row = batch_csv[0].split(","), batch_csv[1].split(",")
        line = json.loads(run("batch", shots, "--surface", "green", "--stimp", "12", "--format", "jsonl").stdout)
        self.assertEqual(float(row[header.index("time_to_rest_s")]), line["result"]["time_to_rest_s"])
        self.assertEqual(row[header.index("time_to_rest_s")], csv_values["time_to_rest_s"])


class SurfaceFiles(InTempDirBytes):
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
                result = run_bytes("shot", *DRIVER_160, "--surface", "fairway", "--surface-file", path, check=False)
                self.assertEqual(result.returncode, 1, result.stderr[:300])
                self.assertIn(message.encode(), result.stderr)
                self.assertLess(len(result.stderr), 400, result.stderr[:400])
        result = run_bytes("shot", *DRIVER_160, "--surface-file", "/dev/zero", check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"larger than 1 MiB", result.stderr)
        green = self.write("g.json", '{"base": "green", "stimp_ft": 13}')
        self.assertEqual(run_bytes("shot", *DRIVER_160, "--surface-file", green).returncode, 0)


if __name__ == "__main__":
    unittest.main()

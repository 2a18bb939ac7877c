"""A club fitter's files and readings through the command line: launch-monitor exports through
column maps, pressure in place of altitude, outputs that read right
(python3 cli_tuner_test.py VELDRA)."""
import csv
import io
import json
import math
import os
import unittest

from cli_testing import VELDRA, InTempDir, run  # the program under test: the first argument
DRIVE = ["--speed", "167", "--vla", "10.9", "--spin", "2600"]
HPA_PER_INHG = 33.86389
CARRY_YD = 1e-4     # carries of the same air, printed as floats
M_PER_YD = 0.9144
KM_PER_MILE = 1.609344
FLOAT_M = 1e-4      # a float length converted, against the converted float
TOTAL_M = 1e-3      # totals, printed to 0.001 of their unit
FEET = 0.01         # altitudes found from pressures, against the model's own relation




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

    def test_batch_csv_gives_the_pressure_after_every_other_column(self):
        head = "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg"
        plain = self.write("plain.csv", f"{head}\n167,10.9,0,2600,0\n150,12,0,3000,0\n")
        inhg = self.write("inhg.csv", f"{head},pressure_inhg\n167,10.9,0,2600,0,24.72\n150,12,0,3000,0,\n")
        without = list(csv.reader(run("batch", plain).stdout.splitlines()))
        rows = list(csv.reader(run("batch", inhg).stdout.splitlines()))
        lines = [json.loads(l) for l in run("batch", inhg, "--format", "jsonl").stdout.splitlines()]
        self.assertEqual(rows[0], without[0] + ["pressure_hpa"])
        self.assertEqual(float(rows[1][-1]), lines[0]["input"]["pressure_hpa"])
        self.assertAlmostEqual(float(rows[1][-1]), 24.72 * HPA_PER_INHG, delta=1e-9)
        self.assertEqual(rows[2][-1], "")                      # the row gave none: sea level
        self.assertNotIn("pressure_hpa", lines[1]["input"])
        self.assertEqual(rows[2][:-1], without[2])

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


ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
TOUR = [os.path.join(ROOT, "data", name) for name in
        ("tour-averages-pga-2019.csv", "tour-averages-pga-2023.csv", "tour-averages-lpga-2023.csv")]
KMH_PER_MPH = 1.609344
M_PER_YD = 0.9144
RMSE_YD = 0.02      # the same shots read through unit conversions of 4 to 5 digits
CV_YD = 0.5         # cross-validated errors of one set of shots, once and twice over
HELD_OUT_YD = 0.05  # a held-out set's carry RMSE with the table fitted twice over, beyond once


def tour_shots(path):
    with open(path) as f:
        return list(csv.DictReader(line for line in f if not line.startswith("#")))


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


class Exports(InTempDir):
    """Both common export layouts give batch, compare and fit the shots a plain file gives."""

    def plain(self, name, shots):
        columns = ["label", "ball_speed_mph", "vla_deg", "hla_deg", "spin_rpm", "spin_axis_deg",
                   "carry_yd", "apex_yd"]
        text = ",".join(columns) + "\n" + "".join(",".join(s[c] for c in columns) + "\n" for s in shots)
        return self.write(name, text)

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

    def test_compare_in_metres(self):
        """compare --units metric: every length and speed of every format and its plot in metres
        and km/h, the differences and errors those of the metric numbers shown."""
        import xml.etree.ElementTree as ET
        shots = self.write("m.csv", "label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,apex_yd,total_yd\n"
                                    "drive,167,10.9,0,2600,3,270.5,31.2,290\niron,120,18,0,6500,-2,160,29.5,168\n")
        args = ["compare", shots, "--surface", "fairway"]
        yd = json.loads(run(*args, "--format", "json").stdout)
        m = json.loads(run(*args, "--format", "json", "--units", "metric").stdout)
        self.assertEqual((yd["units"], m["units"]), ("imperial", "metric"))
        # The total is printed to 0.001 of either unit: the metric one is not the imperial one converted.
        for name, delta in (("carry", FLOAT_M), ("apex", FLOAT_M), ("total", TOTAL_M)):
            with self.subTest(name):
                self.assertAlmostEqual(m[f"{name}_rmse_m"], yd[f"{name}_rmse_yd"] * M_PER_YD, delta=delta)
                self.assertAlmostEqual(m[f"{name}_mean_error_m"], yd[f"{name}_mean_error_yd"] * M_PER_YD, delta=delta)
                for a, b in zip(yd["shots"], m["shots"]):
                    self.assertAlmostEqual(b[f"{name}_m"], a[f"{name}_yd"] * M_PER_YD, delta=delta)
                    self.assertAlmostEqual(b[f"measured_{name}_m"], a[f"measured_{name}_yd"] * M_PER_YD, delta=1e-9)
                    # Taken in metres: the model's (float) value less the measured one, both metric.
                    self.assertAlmostEqual(b[f"{name}_diff_m"], b[f"{name}_m"] - b[f"measured_{name}_m"], delta=FLOAT_M)
                    self.assertAlmostEqual(b[f"{name}_diff_pct"], a[f"{name}_diff_pct"],
                                           delta=100 * delta / b[f"measured_{name}_m"])
        for a, b in zip(yd["shots"], m["shots"]):
            self.assertEqual(b["descent_deg"], a["descent_deg"])
            self.assertEqual(b["hang_time_s"], a["hang_time_s"])
            self.assertAlmostEqual(b["input"]["ball_speed_kmh"], a["input"]["ball_speed_mph"] * KM_PER_MILE, delta=1e-9)
            self.assertAlmostEqual(b["result"]["total_m"], a["result"]["total_yd"] * M_PER_YD, delta=1e-3)
        rows = list(csv.DictReader(line for line in run(*args, "--format", "csv", "--units", "metric").stdout.splitlines()
                                   if not line.startswith("#")))
        for row, shot in zip(rows, m["shots"]):
            self.assertEqual(float(row["carry_m"]), shot["carry_m"])
            self.assertEqual(float(row["total_diff_m"]), shot["total_diff_m"])
            self.assertEqual(float(row["ball_speed_kmh"]), shot["input"]["ball_speed_kmh"])
        self.assertFalse([k for k in rows[0] if k.endswith("_yd") or k.endswith("_mph")])
        table = run(*args, "--units", "metric").stdout
        self.assertIn(f"carry: mean error {m['carry_mean_error_m']:+.2f} m, RMSE {m['carry_rmse_m']:.2f} m", table)
        self.assertIn(" km/h ", table.splitlines()[3])
        svg = self.path("compare.svg")
        run(*args, "--units", "metric", "--plot", svg)
        marks = {e.get("id"): e for e in ET.parse(svg).getroot().iter() if e.get("id")}
        for k, shot in enumerate(m["shots"]):
            self.assertAlmostEqual(float(marks[f"measured-landing-{k}"].get("data-downrange-m")),
                                   shot["measured_carry_m"], delta=1e-3)
            self.assertAlmostEqual(float(marks[f"apex-{k}"].get("data-height-m")), shot["apex_m"], delta=1e-3)

    def test_swept_values_follow_the_units(self):
        # Given in their options' units, the swept values are shown in the output's: a metric
        # sweep of speed lists km/h beside its other km/h, not the mph typed.
        cases = [("speed", "100", "150", "25", lambda v: v * KM_PER_MILE, "ball speed km/h"),
                 ("wind", "0", "20", "10", lambda v: v * 0.3048, "wind m/s"),
                 ("altitude", "0", "6000", "3000", lambda v: v * 0.3048, "altitude m"),
                 ("temperature", "32", "104", "36", lambda v: (v - 32) * 5 / 9, "temperature C"),
                 ("spin", "2000", "3000", "500", lambda v: v, "spin rpm")]
        for param, start, stop, step, convert, label in cases:
            with self.subTest(param):
                args = ["sweep", "--param", param, "--from", start, "--to", stop, "--step", step]
                yd = json.loads(run(*args, "--format", "json").stdout)
                m = json.loads(run(*args, "--format", "json", "--units", "metric").stdout)
                for key in ("from", "to"):
                    self.assertAlmostEqual(m[key], convert(yd[key]), delta=1e-9, msg=key)
                self.assertAlmostEqual(m["step"], convert(yd["step"]) - convert(0.0), delta=1e-9)
                for a, b in zip(yd["values"], m["values"]):
                    self.assertAlmostEqual(b["value"], convert(a["value"]), delta=1e-9)
                    self.assertAlmostEqual(b["result"]["carry_m"], a["result"]["carry_yd"] * M_PER_YD, delta=FLOAT_M)
                rows = list(csv.DictReader(l for l in run(*args, "--format", "csv", "--units", "metric").stdout.splitlines()
                                           if not l.startswith("#")))
                self.assertEqual([float(r[param]) for r in rows], [b["value"] for b in m["values"]])
                table = run(*args, "--units", "metric").stdout.splitlines()
                self.assertTrue(table[0].startswith(f"Sweep of {label} from "), table[0])
                header = table[table.index("") + 1]  # the column names follow the stated shot
                self.assertEqual(header.split()[:len(label.split())], label.split())
                svg = self.path("sweep.svg")
                run(*args, "--units", "metric", "--plot", svg)
                with open(svg) as f:
                    self.assertIn(f">{label}<", f.read())

    def test_sweep_plot_shows_total_and_lateral_on_fitted_axes(self):
        import xml.etree.ElementTree as ET
        for units, key in [("imperial", "yd"), ("metric", "m")]:
            with self.subTest(units):
                svg = self.path(f"sweep-{units}.svg")
                doc = json.loads(run("sweep", "--param", "spin", "--from", "2000", "--to", "4000", "--step", "500",
                                     "--axis", "5", "--surface", "fairway", "--units", units,
                                     "--format", "json", "--plot", svg).stdout)
                root = ET.parse(svg).getroot()
                for series, field in [("carry", f"carry_{key}"), ("apex", f"apex_{key}"),
                                      ("lateral", f"landing_lateral_{key}")]:
                    drawn = [float(c.get(f"data-{key}")) for c in root.iter() if c.get("class") == series]
                    want = [row["result"][field] for row in doc["values"]]
                    self.assertEqual(len(drawn), len(want), series)
                    for d, w in zip(drawn, want):
                        self.assertAlmostEqual(d, w, delta=1e-3, msg=series)
                totals = [float(c.get(f"data-{key}")) for c in root.iter() if c.get("class") == "total"]
                self.assertEqual(totals, [row["result"][f"total_{key}"] for row in doc["values"]])
                # The axis is fitted: the carries and totals span most of the 260 px panel, not
                # the sixth of it an axis from 0 leaves them.
                panel = next(g for g in root.iter() if g.get("id") == "carry")
                scale = float(panel.get("data-y-scale"))
                carries = [row["result"][f"carry_{key}"] for row in doc["values"]]
                span = (max(totals) - min(carries)) * scale
                self.assertGreater(span, 150, f"carries span {span} px")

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


class Context(InTempDir):
    """Every output of every command names the surface, the green's Stimp reading and the column
    map it was computed with, and nothing it was not."""

    def setUp(self):
        super().setUp()
        self.map = self.write("map, 1.json", json.dumps({"columns": {
            "Speed": "ball_speed_mph", "VLA": "vla_deg", "HLA": "hla_deg", "Spin": "spin_rpm",
            "Axis": "spin_axis_deg", "Carry": "carry_yd"}}))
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

if __name__ == "__main__":
    unittest.main()

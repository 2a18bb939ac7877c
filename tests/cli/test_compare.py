"""veldra compare: measured shots against the model, the errors of every measured quantity,
its table, formats and plot, in either units (python3 test_compare.py VELDRA)."""
import csv
import json
import math
import os
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

# The program under test is the first argument, which cli_testing takes from sys.argv.
from cli_testing import (VELDRA, run, run_bytes, InTempDir, InTempDirBytes, ROOT, DATA, SVG, HEADER,
                         M_PER_YD, KM_PER_MILE, FLOAT_M)

TOTAL_M = 1e-3      # totals, printed to 0.001 of their unit


def compare_text(text):
    """Runs veldra compare on a CSV file holding text."""
    with tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False) as f:
        f.write(text)
    try:
        return run("compare", f.name, check=False)
    finally:
        os.unlink(f.name)


class Plots(InTempDir):
    def test_compare_plot_holds_every_shot(self):
        path = os.path.join(self.dir, "tour.svg")
        run("compare", os.path.join(DATA, "tour-averages-pga-2023.csv"), "--plot", path)
        root = ET.parse(path).getroot()
        landings = [e for e in root.iter(SVG + "circle") if (e.get("id") or "").startswith("landing-side-")]
        self.assertEqual(len(landings), 12)


class Compare(unittest.TestCase):
    def test_tour_table_and_errors(self):
        for name, shots in (("pga-2019", 12), ("pga-2023", 12), ("lpga-2023", 11)):
            out = run("compare", os.path.join(DATA, f"tour-averages-{name}.csv")).stdout
            rows = [line for line in out.splitlines() if "|" in line][1:]
            self.assertEqual(len(rows), shots, name)
            # Recompute the carry RMSE from the table's own differences (printed to 0.01 yd).
            diffs = [float(r.split("|")[1].split()[2]) for r in rows]
            rmse = math.sqrt(sum(d * d for d in diffs) / len(diffs))
            carry_line = next(l for l in out.splitlines() if l.startswith("carry:"))
            printed = float(carry_line.split("RMSE ")[1].split()[0])
            self.assertAlmostEqual(printed, rmse, delta=0.01, msg=carry_line)
            self.assertIn(f"over {shots} shots", carry_line)

    def test_the_flight_models_guide_shows_what_compare_prints(self):
        with open(os.path.join(ROOT, "docs", "flight-models.md"), encoding="utf-8") as f:
            readme = f.read()
        command = "$ veldra compare data/tour-averages-pga-2019.csv\n"
        shown = readme[readme.index(command) + len(command):].split("```")[0]
        self.assertEqual(shown, run("compare", os.path.join(DATA, "tour-averages-pga-2019.csv")).stdout)

    def test_malformed_rows_are_named_and_skipped(self):
        result = compare_text(
            "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,apex_yd,label\n"
            "167,10.9,0,2600,0,281,35,good\n"
            "167,ten,0,2600,0,281,35,bad\n"
            "150,12,0,4000,0,,30,no carry\n"
            "140,12,0,4000,0,200,31,\"a, b\"\n")
        self.assertEqual(result.returncode, 2)
        self.assertIn(":3: column 2 (vla_deg): not a decimal number 'ten'", result.stderr)
        self.assertIn(":4: column 6 (carry_yd): missing value", result.stderr)
        self.assertIn("a, b", result.stdout)
        self.assertIn("over 2 shots", result.stdout)

    def test_shots_computed_together_report_as_computed_alone(self):
        # Past one window of shots computed together, with malformed and non-finite rows among
        # them: every row as --debug reports it (one shot at a time), messages in line order.
        lines = ["ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,temperature_f,carry_yd"]
        for i in range(150):
            temperature = -500 if i in (3, 70, 149) else 40 + i % 60
            lines.append(f"{60 + i % 120},{5 + i % 30},{i % 9 - 4},{1500 + (i * 7) % 9000},"
                         f"{i % 21 - 10},{temperature},{100 + i}")
        lines[10] = "167,ten,0,2600,0,75,280"
        lines[130] = "167,10.9,0,2600"
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "shots.csv")
            with open(path, "w") as f:
                f.write("\n".join(lines) + "\n")
            for fmt in ("csv", "json", "table"):
                together = run("compare", path, "--allow-extreme", "--format", fmt, check=False)
                alone = run("compare", path, "--allow-extreme", "--format", fmt, "--debug", check=False)
                self.assertEqual(together.returncode, 2)
                self.assertEqual(together.stdout, alone.stdout, fmt)
                messages = [l for l in alone.stderr.splitlines() if not l.startswith("veldra: launch")]
                self.assertEqual(together.stderr.splitlines(), messages, fmt)
            numbered = [int(l.split(":")[2]) for l in together.stderr.splitlines() if path in l]
            self.assertEqual(numbered, [5, 11, 72, 131, 151])

    def test_table_labels_stay_utf8_and_aligned(self):
        # Labels are cut to their column at a character, never inside one, in compare's table
        # and fit's alike; every row's first bar then stands in the same column.
        labels = ["Driver Stock Caf\u00e9s", "\u65e5\u672c\u8a9e\u306e\u30c9\u30e9\u30a4\u30d0\u30fc\u3067\u3059",
                  "\u00e9" * 20, "PW"]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "labels.csv")
            with open(path, "w", encoding="utf-8") as f:
                f.write("ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,label\n")
                for i, label in enumerate(labels):
                    f.write(f"{167 - 15 * i},{10.9 + 4 * i},0,{2600 + 1500 * i},0,{280 - 30 * i},{label}\n")
            for args in (("compare", path), ("fit", path, "-o", os.path.join(folder, "fitted.csv"))):
                out = subprocess.run([VELDRA, *args], capture_output=True, check=True).stdout
                text = out.decode("utf-8")  # strict: a cut character fails here
                rows = [line for line in text.splitlines() if "|" in line]
                self.assertEqual(len(rows), len(labels) + 1, args[0])
                self.assertEqual({row.index("|") for row in rows}, {rows[0].index("|")}, rows)
                for label, row in zip(labels, rows[1:]):
                    self.assertEqual(row[:16].rstrip(), label[:16], args[0])

    def test_a_value_the_model_has_not_is_compared_with_nothing(self):
        # 500 mph at 60 deg with 50 000 rpm (--allow-extreme) is still up at the last record:
        # it has no total to compare, and the errors are those of the shots that have one.
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "up.csv")
            with open(path, "w") as f:
                f.write("ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,total_yd\n"
                        "500,60,0,50000,0,100,100\n167,10.9,0,2600,0,280,300\n")
            args = ("compare", path, "--surface", "fairway", "--allow-extreme")
            doc = json.loads(run(*args, "--format", "json").stdout)
            self.assertEqual([s["result"]["ground_computed"] for s in doc["shots"]], [False, True])
            diffs = [s["total_diff_yd"] for s in doc["shots"]]
            self.assertEqual(diffs[0], None)
            self.assertEqual(doc["total_compared"], 1)
            self.assertEqual(doc["total_mean_error_yd"], diffs[1])
            rows = list(csv.DictReader(l for l in run(*args, "--format", "csv").stdout.splitlines() if not l.startswith("#")))
            self.assertEqual([r["total_diff_yd"] for r in rows][0], "")
            table = run(*args).stdout
            self.assertNotIn("nan", table.lower())
            self.assertIn(f"total: mean error {diffs[1]:+.2f} yd, RMSE {abs(diffs[1]):.2f} yd over 1 shot\n", table)

    def test_missing_columns_stop_with_a_message(self):
        result = compare_text("ball_speed_mph,vla_deg\n167,10.9\n")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("header lacks the column(s) hla_deg spin_rpm spin_axis_deg carry_yd", result.stderr)


class Output(InTempDir):
    def test_compare_compares_every_measured_quantity(self):
        path = os.path.join(self.dir, "measured.csv")
        with open(path, "w") as f:
            f.write("label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,apex_yd,landing_lateral_yd,descent_deg,hang_time_s\n"
                    "fade,160,12,0,3000,10,260,36,12,41,7.1\nstraight,150,13,0,4000,0,240,,,,\n")
        doc = json.loads(run("compare", path, "--format", "json", "--plot", os.path.join(self.dir, "c.svg")).stdout)
        fade = doc["shots"][0]
        self.assertAlmostEqual(fade["carry_diff_yd"], fade["carry_yd"] - 260, delta=1e-4)
        self.assertAlmostEqual(fade["carry_diff_pct"], 100 * fade["carry_diff_yd"] / 260, delta=1e-9)
        self.assertAlmostEqual(fade["landing_lateral_diff_yd"], fade["landing_lateral_yd"] - 12, delta=1e-4)
        self.assertAlmostEqual(fade["descent_diff_deg"], fade["descent_deg"] - 41, delta=1e-9)
        self.assertAlmostEqual(fade["hang_time_diff_s"], fade["hang_time_s"] - 7.1, delta=1e-9)
        self.assertIsNone(doc["shots"][1]["landing_lateral_diff_yd"])
        self.assertEqual((doc["carry_compared"], doc["landing_lateral_compared"], doc["hang_time_compared"]), (2, 1, 1))
        self.assertAlmostEqual(doc["landing_lateral_rmse_yd"], abs(fade["landing_lateral_diff_yd"]), delta=1e-9)
        rows = list(csv.DictReader(l for l in run("compare", path, "--format", "csv").stdout.splitlines() if not l.startswith("#")))
        self.assertEqual(rows[0]["measured_descent_deg"], "41")
        self.assertEqual(rows[1]["descent_diff_deg"], "")
        root = ET.parse(os.path.join(self.dir, "c.svg")).getroot()
        self.assertEqual(len([e for e in root.iter() if e.get("class") == "measured-landing" and (e.get("id") or "").startswith("measured-landing-")]), 2)
        self.assertEqual(len([e for e in root.iter() if e.get("class") == "measured-apex"]), 1)


class CompareCsvInputs(InTempDir):
    def test_every_input_column_is_kept_as_batch_writes_it(self):
        path = self.csv("label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,wind_speed_mph,"
                        "wind_direction_deg,pressure_inhg,temperature_f,humidity_pct,carry_yd\n"
                        "fade,160,12,-2.5,3000,10,12,270,29.1,58,81,250\n"
                        "iron,120,16.3,1,7097,-4,0,0,30.2,90,10,160\n")
        def rows(*args):
            text = run(*args, path, "--format", "csv").stdout
            return list(csv.DictReader(l for l in text.splitlines() if not l.startswith("#")))
        inputs = ["line", "label", "ball_speed_mph", "vla_deg", "hla_deg", "spin_rpm", "spin_axis_deg",
                  "wind_speed_ft_s", "wind_direction_deg", "altitude_ft", "temperature_f", "humidity_pct",
                  "pressure_hpa"]
        for compared, batched in zip(rows("compare"), rows("batch")):
            self.assertEqual({k: compared[k] for k in inputs}, {k: batched[k] for k in inputs})

    def test_its_csv_reads_back_through_the_shipped_map(self):
        # Wind and conditions on every row, a measured lateral and descent on some.
        path = self.csv("label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,wind_speed_mph,"
                        "wind_direction_deg,altitude_ft,temperature_f,humidity_pct,carry_yd,apex_yd,"
                        "landing_lateral_yd,descent_deg\n"
                        "fade,160,12,-2.5,3000,10,12,270,2000,58,81,250,30,12,41\n"
                        "iron,120,16.3,1,7097,-4,0,0,0,90,10,160,31,,\n")
        exported = self.write("compared.csv", run("compare", path, "--format", "csv").stdout)
        mapping = os.path.join(ROOT, "examples", "compare-csv-map.json")
        first = json.loads(run("compare", path, "--format", "json").stdout)["shots"]
        again = json.loads(run("compare", exported, "--columns", mapping, "--format", "json").stdout)["shots"]
        self.assertEqual(len(first), len(again))
        for a, b in zip(first, again):
            self.assertEqual(a["input"], b["input"], a["label"])
            for key in ("carry_yd", "measured_carry_yd", "measured_apex_yd", "measured_landing_lateral_yd",
                        "measured_descent_deg"):
                self.assertEqual(a[key], b[key], (a["label"], key))


    def test_its_csv_reads_back_as_it_is_written(self):
        # Every measured quantity on some row, none on another, a model column and a surface:
        # compare's own CSV, read with no map, compares the same shots to the same numbers.
        path = self.csv("label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,wind_speed_mph,"
                        "wind_direction_deg,altitude_ft,temperature_f,humidity_pct,model,carry_yd,apex_yd,"
                        "landing_lateral_yd,descent_deg,hang_time_s,total_yd\n"
                        "fade,160,12,-2.5,3000,10,12,270,2000,58,81,classic,250,30,12,41,6.9,262\n"
                        ",120,16.3,1,7097,-4,0,0,0,90,10,,160,,,,,\n")
        args = ("--surface", "fairway")
        first_csv = run("compare", path, "--format", "csv", *args).stdout
        exported = self.write("compared.csv", first_csv)
        again_csv = run("compare", exported, "--format", "csv", *args).stdout

        def rows(text):
            return list(csv.DictReader(l for l in text.splitlines() if not l.startswith("#")))
        first, again = rows(first_csv), rows(again_csv)
        self.assertEqual(len(first), 2)
        self.assertEqual(list(first[0]), list(again[0]))
        for a, b in zip(first, again):
            a.pop("line"), b.pop("line")  # lines of another file
            self.assertEqual(a, b)
        self.assertEqual(first[0]["measured_total_yd"], "262")
        self.assertEqual(first[1]["measured_apex_yd"], "")

    def test_its_metric_csv_reads_back_to_the_shots_within_the_conversions(self):
        # Metres, km/h, m/s and C read as the same shots, but for the last bits the conversions
        # from metric and back round away.
        path = self.csv("label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,wind_speed_mph,"
                        "wind_direction_deg,altitude_ft,temperature_f,humidity_pct,carry_yd,apex_yd,"
                        "landing_lateral_yd\n"
                        "fade,160,12,-2.5,3000,10,12,270,2000,58,81,250,30,12\n"
                        "iron,120,16.3,1,7097,-4,0,0,0,90,10,160,,\n")
        exported = self.write("metric.csv", run("compare", path, "--format", "csv", "--units", "metric").stdout)
        first = json.loads(run("compare", path, "--format", "json").stdout)["shots"]
        again = json.loads(run("compare", exported, "--format", "json").stdout)["shots"]
        RELATIVE = 1e-12
        self.assertEqual([s["label"] for s in first], [s["label"] for s in again])
        for a, b in zip(first, again):
            for key, value in a["input"].items():
                self.assertAlmostEqual(b["input"][key], value, delta=RELATIVE * max(1.0, abs(value)), msg=(a["label"], key))
            for key in ("measured_carry_yd", "measured_apex_yd", "measured_landing_lateral_yd", "carry_yd"):
                if a[key] is None:
                    self.assertIsNone(b[key], key)
                else:
                    self.assertAlmostEqual(b[key], a[key], delta=1e-4 if key == "carry_yd" else RELATIVE * abs(a[key]),
                                           msg=(a["label"], key))

    def test_a_measured_column_beside_its_plain_one_is_the_measurement(self):
        header = "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,measured_carry_yd"
        cases = [("the model's carry read past", header + "\n160,12,0,3000,0,999,250\n", 0, 250),
                 ("a measured_ column alone", header.replace(",carry_yd", "") + "\n160,12,0,3000,0,250\n", 0, 250),
                 ("the measurement twice", header + ",measured_carry_yd\n160,12,0,3000,0,1,2,3\n", 1, None)]
        for name, text, code, carry in cases:
            with self.subTest(name):
                result = run("compare", self.csv(text), "--format", "json", check=False)
                self.assertEqual(result.returncode, code, result.stderr)
                if carry is not None:
                    self.assertEqual(json.loads(result.stdout)["shots"][0]["measured_carry_yd"], carry)
                else:
                    self.assertIn("repeats column", result.stderr)

class PlotsAsPeopleSeeThem(InTempDir):
    def plotted(self, name, count, step_mph):
        """The compare plot of count unlabelled shots, step_mph apart, as a parsed SVG."""
        path = os.path.join(self.dir, name + ".csv")
        with open(path, "w") as f:
            f.write("ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd\n")
            for i in range(count):
                f.write(f"{100 + step_mph * i},14,0,5000,0,200\n")
        svg = os.path.join(self.dir, name + ".svg")
        run("compare", path, "--plot", svg)
        return ET.parse(svg).getroot()

    def test_twenty_shots_have_twenty_styles_and_a_legend(self):
        root = self.plotted("twenty", 20, 4)
        styles = {(l.get("stroke"), l.get("stroke-dasharray")) for l in root.iter(SVG + "polyline") if l.get("class") == "flight"}
        self.assertEqual(len(styles), 20)
        legend = " ".join(t.text or "" for t in root.iter(SVG + "text"))
        self.assertIn("the model after the landing", legend)

    def test_many_shots_of_their_own_get_a_line_each_and_thirty_styles(self):
        root = self.plotted("many", 32, 3)
        flights = [l for l in root.iter(SVG + "polyline") if l.get("class") == "flight"][::2]
        styles = [(l.get("stroke"), l.get("stroke-dasharray")) for l in flights]
        self.assertEqual(len(set(styles[:30])), 30)
        clubs = next(g for g in root.iter(SVG + "g") if g.get("id") == "clubs")
        lines = [t.text for t in clubs.iter(SVG + "text")]
        self.assertEqual(len(lines), 32)
        self.assertTrue(lines[0].startswith("line 2 (1 shot): carry "), lines[0])
        self.assertNotIn("median", lines[0])
        MOST_HEIGHT_PX = 1400  # a line a shot, not a caption block a shot
        self.assertLessEqual(float(root.get("height")), MOST_HEIGHT_PX)

    def test_a_sessions_clubs_share_a_style_each_and_a_legend_line(self):
        session = os.path.join(ROOT, "examples", "range-session.csv")
        with open(session, encoding="utf-8") as f:
            labels = [row["label"] for row in csv.DictReader(l for l in f if not l.startswith("#"))]
        svg = os.path.join(self.dir, "session.svg")
        run("compare", session, "--plot", svg)
        root = ET.parse(svg).getroot()
        flights = [l for l in root.iter(SVG + "polyline") if l.get("class") == "flight"]
        # Two views of each shot, in the file's order.
        styles = [(l.get("stroke"), l.get("stroke-dasharray")) for l in flights[::2]]
        self.assertEqual(len(styles), len(labels))
        by_club = {}
        for label, style in zip(labels, styles):
            by_club.setdefault(label, set()).add(style)
        self.assertTrue(all(len(s) == 1 for s in by_club.values()), by_club)
        self.assertEqual(len({next(iter(s)) for s in by_club.values()}), len(by_club), by_club)
        clubs = next(g for g in root.iter(SVG + "g") if g.get("id") == "clubs")
        lines = [t.text for t in clubs.iter(SVG + "text")]
        self.assertEqual([l.split(" (")[0] for l in lines], list(dict.fromkeys(labels)))
        for line in lines:
            club = line.split(" (")[0]
            self.assertIn(f"({labels.count(club)} shots): carry median ", line)
        # One line a club, not a caption a shot: the picture stays a page.
        MOST_HEIGHT_PX = 1000
        self.assertLessEqual(float(root.get("height")), MOST_HEIGHT_PX)


class ResultNames(InTempDir):
    """A result quantity goes by the library's name for it in every output, and old files that
    used other names still read."""

    def test_old_names_are_named_as_the_file_spells_them(self):
        header = "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,"
        bad = compare_text(header + "lateral_yd\n167,10.9,0,2600,0,280,far\n")
        self.assertIn("column 7 (lateral_yd): not a decimal number 'far'", bad.stderr)
        twice = compare_text(header + "lateral_yd,landing_lateral_yd\n167,10.9,0,2600,0,280,1,1\n")
        self.assertEqual(twice.returncode, 1)
        self.assertIn("column 8: column 'landing_lateral_yd' repeats column 7", twice.stderr)
        result = compare_text(header + "descent_angle_deg,final_spin_rpm\n167,10.9,0,2600,0,280,41,1300\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("descent angle: mean error", result.stdout)


class MetricPlots(InTempDir):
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


class MeasuredRanges(InTempDirBytes):
    def test_implausible_measurements_are_row_errors(self):
        for carry, apex, message in (("2750", "30", "2750 is outside the plausible range 0 to 450 yd"),
                                     ("-5", "30", "-5 is outside"), ("1e308", "30", "carry_yd"),
                                     ("250", "121", "121 is outside the plausible range 0 to 120 yd")):
            with self.subTest(carry=carry, apex=apex):
                path = self.write("m.csv", HEADER + "160,11,0,2600,0,250,30,good\n" +
                                  f"160,11,0,2600,0,{carry},{apex},bad\n")
                result = run_bytes("compare", path, "--format", "json", check=False)
                self.assertEqual(result.returncode, 2)
                self.assertIn(f"m.csv:3: column".encode(), result.stderr)
                self.assertIn(message.encode(), result.stderr)
                doc = json.loads(result.stdout)
                self.assertEqual(len(doc["shots"]), 1)
                self.assertIsNotNone(doc["carry_rmse_yd"])
                # fit leaves the row out as compare does, unless --strict, which writes nothing.
                fitted = os.path.join(self.dir, "t.csv")
                self.assertEqual(run_bytes("fit", path, "-o", fitted, "--strict", check=False).returncode, 1)
                self.assertFalse(os.path.exists(fitted))
                result = run_bytes("fit", path, "-o", fitted, check=False)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(b"m.csv:3: column", result.stderr)
                self.assertTrue(os.path.exists(fitted))
                os.remove(fitted)
                extreme = json.loads(run_bytes("compare", path, "--format", "json", "--allow-extreme").stdout)
                self.assertEqual(len(extreme["shots"]), 2)


if __name__ == "__main__":
    unittest.main()

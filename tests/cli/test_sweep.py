"""veldra sweep: the values swept and the shot they vary, in either units, and their plot
(python3 test_sweep.py VELDRA)."""
import csv
import json
import os
import unittest
import xml.etree.ElementTree as ET

# The program under test is the first argument, which cli_testing takes from sys.argv.
from cli_testing import run, InTempDir, SVG, DRIVER, M_PER_YD, KM_PER_MILE, FLOAT_M


class CommandLine(InTempDir):
    def test_sweep_table_states_the_shot_it_varies(self):
        table = run("sweep", "--param", "speed", "--from", "100", "--to", "110", "--step", "10", "--vla", "12",
                    "--spin", "3000", "--wind-speed", "5", "--units", "metric").stdout
        for part in ("VLA 12.00 deg", "spin 3000.00 rpm", "wind 1.52 m/s", "its own ball speed km/h"):
            self.assertIn(part, table)


class Output(InTempDir):
    def test_sweep(self):
        doc = json.loads(run("sweep", "--param", "spin", "--from", "2000", "--to", "3000", "--step", "100",
                             "--format", "json", "--plot", os.path.join(self.dir, "sweep.svg")).stdout)
        values = [v["value"] for v in doc["values"]]
        self.assertEqual(values, [2000 + 100 * i for i in range(11)])
        at2600 = next(v for v in doc["values"] if v["value"] == 2600)
        shot = json.loads(run("shot", *DRIVER, "--format", "json").stdout)
        self.assertEqual(at2600["result"], shot["result"])
        tenths = json.loads(run("sweep", "--param", "vla", "--from", "10", "--to", "11", "--step", "0.1",
                                "--format", "json").stdout)["values"]
        self.assertEqual([v["value"] for v in tenths][:4], [10, 10.1, 10.2, 10.3])
        self.assertEqual(len(tenths), 11)
        root = ET.parse(os.path.join(self.dir, "sweep.svg")).getroot()
        self.assertEqual(len([c for c in root.iter(SVG + "circle") if c.get("class") == "carry"]), 11)
        csv_rows = list(csv.DictReader(l for l in run("sweep", "--param", "wind-dir", "--from", "0", "--to", "180",
                                                      "--step", "90", "--wind-speed", "20", "--format", "csv").stdout.splitlines()
                                       if not l.startswith("#")))
        carries = [float(r["carry_yd"]) for r in csv_rows]
        self.assertLess(carries[0], carries[2], "a headwind shortens and a tailwind lengthens")

    def test_swept_values_beyond_a_billion_billions_stay_the_values_given(self):
        # With --allow-extreme any double may be swept: 1e300 ft is 1e300, never inf.
        for param, value in (("altitude", "1e300"), ("temperature", "-1.5e305"), ("spin", "3e299")):
            args = ("sweep", "--param", param, "--from", value, "--to", value, "--step", value.lstrip("-"),
                    "--allow-extreme")
            result = run(*args, "--format", "csv", check=False)
            rows = list(csv.DictReader(l for l in result.stdout.splitlines() if not l.startswith("#")))
            self.assertEqual([float(r[param]) for r in rows], [float(value)], result.stderr)
            doc = json.loads(run(*args, "--format", "json", check=False).stdout)
            self.assertEqual([v["value"] for v in doc["values"]], [float(value)])
            self.assertNotIn("inf", run(*args, check=False).stdout)


class PlotsAsPeopleSeeThem(InTempDir):
    def test_tick_labels_are_the_steps_multiples_as_written(self):
        # Three steps of 0.1 are 0.30000000000000004 in doubles; the axis says 0.3.
        plots = [("sweep", "--param", "humidity", "--from", "0", "--to", "0.7", "--step", "0.1"),
                 ("sweep", "--param", "vla", "--from", "10", "--to", "10.3", "--step", "0.05"),
                 ("shot", *DRIVER)]
        for args in plots:
            path = os.path.join(self.dir, "p.svg")
            run(*args, "--plot", path)
            ticks = [t.text for t in ET.parse(path).getroot().iter(SVG + "text")
                     if t.get("font-size") == "11" and t.get("text-anchor") in ("middle", "end")
                     and t.text and t.text.lstrip("-").replace(".", "", 1).isdigit()]
            self.assertGreater(len(ticks), 10, args)
            for tick in ticks:
                self.assertLessEqual(len(tick.partition(".")[2]), 3, f"{args}: tick {tick}")


class MetricPlots(InTempDir):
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
                # It names the shot each value flies, in the output's units: the axis given, the
                # swept spin left to the points.
                shot = " ".join(t.text for t in root.iter() if t.get("class") == "swept-shot")
                self.assertIn("spin axis 5.00 deg", shot)
                self.assertIn("km/h" if units == "metric" else "mph", shot)
                self.assertIn("each point with its own spin rpm", shot)


if __name__ == "__main__":
    unittest.main()

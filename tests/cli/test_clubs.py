"""veldra clubs: the club table's shots, the conditions they state and the gapping chart
(python3 test_clubs.py VELDRA)."""
import json
import os
import unittest
import xml.etree.ElementTree as ET

# The program under test is the first argument, which cli_testing takes from sys.argv.
from cli_testing import run, InTempDir, SVG, panel, PIXEL, YARDS


class Plots(InTempDir):
    def test_gapping_chart_bars_match_the_club_table(self):
        path = os.path.join(self.dir, "clubs.svg")
        run("clubs", "--plot", path)
        clubs = json.loads(run("clubs", "--format", "json").stdout)["clubs"]
        root = ET.parse(path).getroot()
        carry = panel(root, "carry")
        bars = {e.get("id"): e for e in root.iter(SVG + "rect") if e.get("class") == "bar"}
        self.assertEqual(len(bars), 2 * 27)
        for club in clubs:
            bar = bars[f"carry-{club['index']}"]
            club_carry = club["result"]["carry_yd"]
            self.assertAlmostEqual(float(bar.get("data-yd")), club_carry, delta=YARDS)
            self.assertAlmostEqual(float(bar.get("height")), club_carry * carry["y-scale"], delta=PIXEL)
            self.assertAlmostEqual(float(bar.get("y")), carry["y0"] - club_carry * carry["y-scale"], delta=PIXEL)


class Output(InTempDir):
    def test_clubs_state_their_conditions(self):
        args = ("clubs", "--altitude", "5280", "--temp", "60", "--humidity", "20")
        self.assertIn("altitude 5280.00 ft, temperature 60.00 F, humidity 20.00 %", run(*args).stdout)
        self.assertIn('"altitude_ft":5280.0', run(*args, "--format", "csv").stdout)
        conditions = json.loads(run(*args, "--format", "json").stdout)["conditions"]
        self.assertEqual((conditions["altitude_ft"], conditions["temperature_f"], conditions["humidity_pct"]), (5280, 60, 20))
        # The conditions alone, in both formats: every club's launch is in its own row, and
        # no launch of zeros stands beside them.
        comment = next(l for l in run(*args, "--format", "csv").stdout.splitlines() if l.startswith("# conditions "))
        for stated in (conditions, json.loads(comment[len("# conditions "):])):
            self.assertEqual(sorted(stated), ["altitude_ft", "humidity_pct", "temperature_f", "wind_direction_deg",
                                              "wind_speed_ft_s"])


class PlotsAsPeopleSeeThem(InTempDir):
    def test_gapping_chart_is_sorted_by_carry_with_its_gaps(self):
        path = os.path.join(self.dir, "gap.svg")
        run("clubs", "--plot", path)
        root = ET.parse(path).getroot()
        bars = sorted((float(b.get("x")), float(b.get("data-yd"))) for b in root.iter(SVG + "rect")
                      if (b.get("id") or "").startswith("carry-"))
        carries = [c for _, c in bars]
        self.assertEqual(carries, sorted(carries, reverse=True))
        gaps = [float(t.get("data-gap")) for t in root.iter(SVG + "text") if t.get("class") == "gap"]
        self.assertEqual(len(gaps), 26)
        for gap, (a, b) in zip(gaps, zip(carries, carries[1:])):
            self.assertAlmostEqual(gap, a - b, delta=1e-3)  # both written to 6 digits


if __name__ == "__main__":
    unittest.main()

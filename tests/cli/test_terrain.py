"""Where the ball lands: shot and bounce on a landing plane or a terrain file
(python3 test_terrain.py VELDRA)."""
import json
import os
import unittest
import xml.etree.ElementTree as ET

# The program under test is the first argument, which cli_testing takes from sys.argv.
from cli_testing import run, InTempDir, DATA, SVG, panel, PIXEL

FIVE_IRON = ("--speed", "140", "--vla", "12", "--spin", "5000")
SEVEN_IRON = ("--speed", "120", "--vla", "16.3", "--spin", "7097")
LANDING = ("--landing-speed", "40", "--landing-angle", "45", "--landing-spin", "4000")
HOLE_JSON = os.path.join(DATA, "terrain", "hole.json")
HOLE_CSV = os.path.join(DATA, "terrain", "hole.csv")
YD = 1e-9         # the same computation read back through JSON
LATERAL_YD = 0.05  # a run that stays on the line: no more sideways than this
FT_PER_YD = 3.0
ROLL_YD = 0.05     # one roll on two descriptions of the same level ground
GROUND_PX = 0.5    # the ground line's straight pieces against the ground under the touchdown


def shot(*args):
    return json.loads(run("shot", *args, "--format", "json").stdout)


def bounce(*args):
    return json.loads(run("bounce", *args, "--format", "json").stdout)


class LandingPlane(unittest.TestCase):
    """The plane options reach the core and move the landing the way the ground does."""

    def test_a_raised_or_sunken_green_shortens_or_lengthens_the_carry(self):
        flat = shot(*FIVE_IRON)["result"]
        for height, low, high in (("30", -16, -5), ("-30", 4, 14)):
            r = shot(*FIVE_IRON, "--landing-height", height)["result"]
            change = r["carry_yd"] - flat["carry_yd"]
            self.assertTrue(low <= change <= high, f"{height} ft: carry changes {change:.2f} yd, expected {low} to {high}")
            self.assertAlmostEqual(r["landing_height_yd"], float(height) / FT_PER_YD, delta=YD)
            self.assertTrue(r["landed"])

    def test_a_landing_above_the_apex_never_happens(self):
        result = run("shot", *SEVEN_IRON, "--landing-height", "120", "--surface", "green", "--format", "json")
        self.assertEqual(result.returncode, 0, result.stderr)
        doc = json.loads(result.stdout)
        r = doc["result"]
        self.assertLess(r["apex_yd"] * FT_PER_YD, 120, "the case needs an apex below the landing")
        self.assertIs(r["landed"], False)
        landing = [k for k in ("carry_yd", "landing_downrange_yd", "landing_lateral_yd", "landing_height_yd",
                               "hang_time_s", "descent_deg", "landing_speed_mph", "landing_spin_rpm", "total_yd")
                   if r[k] is not None]
        self.assertEqual(landing, [], "no landing quantity as a number")
        self.assertIsNone(doc["summary"]["landing_index"])
        self.assertTrue(doc["summary"]["finite"])
        table = run("shot", *SEVEN_IRON, "--landing-height", "120")
        self.assertEqual(table.returncode, 0)
        self.assertIn("NOT LANDED", table.stdout)
        self.assertRegex(table.stdout, r"Carry\s+none")
        csv_pairs = dict(item.split("=", 1) for item in
                         run("shot", *SEVEN_IRON, "--landing-height", "120", "--format", "csv").stdout.splitlines()[0][2:].split(","))
        self.assertEqual((csv_pairs["landed"], csv_pairs["carry_yd"]), ("0", ""))

    def test_slope_zero_bounces_exactly_as_flat(self):
        flat = bounce(*LANDING, "--surface", "green")
        level = bounce(*LANDING, "--surface", "green", "--slope", "0")
        self.assertEqual(level["result"], flat["result"])
        self.assertEqual(level["path"], flat["path"])

    def test_slopes_run_the_ball_the_way_they_fall(self):
        flat = bounce(*LANDING)["result"]
        up = bounce(*LANDING, "--slope", "8", "--slope-direction", "180")["result"]
        down = bounce(*LANDING, "--slope", "8", "--slope-direction", "0")["result"]
        self.assertLess(up["roll_yd"], flat["roll_yd"], f"upslope {up['roll_yd']} vs flat {flat['roll_yd']}")
        self.assertGreater(down["roll_yd"], flat["roll_yd"], f"downslope {down['roll_yd']} vs flat {flat['roll_yd']}")
        self.assertLess(down["rest_height_yd"], 0, "downhill from the pitch mark")
        self.assertGreater(up["rest_height_yd"], 0, "uphill from the pitch mark")
        for direction, sign in (("90", 1), ("270", -1), ("-90", -1)):
            r = bounce(*LANDING, "--surface", "green", "--slope", "2", "--slope-direction", direction)["result"]
            self.assertGreater(sign * r["rest_lateral_yd"], LATERAL_YD, f"falling {direction}: rest lateral {r['rest_lateral_yd']}")
            self.assertIs(r["at_rest"], True)

    def test_the_landing_height_sets_the_bounces_heights_only(self):
        level = bounce(*LANDING, "--slope", "8")
        raised = bounce(*LANDING, "--slope", "8", "--landing-height", "30")
        self.assertEqual(raised["result"]["roll_yd"], level["result"]["roll_yd"])
        self.assertAlmostEqual(raised["result"]["rest_height_yd"] - level["result"]["rest_height_yd"], 10, delta=1e-9)
        self.assertAlmostEqual(raised["path"][0]["height_yd"], 10, delta=1e-9)

    def test_a_slope_steeper_than_the_green_holds_warns_still_rolling(self):
        result = run("bounce", *LANDING, "--surface", "green", "--slope", "40", "--format", "json")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIs(json.loads(result.stdout)["result"]["at_rest"], False)
        self.assertRegex(result.stderr, r"^veldra bounce: warning: the ball was still rolling .*60 s")
        calm = run("bounce", *LANDING, "--surface", "green", "--slope", "2")
        self.assertEqual(calm.stderr, "")


class StatedTerrain(InTempDir):
    """Every format states the ground a run landed on, and only when one was given."""

    PLANE = ("--landing-height", "30", "--slope", "2", "--slope-direction", "90")

    def test_each_format_states_the_plane_or_the_file(self):
        for command, inputs in (("shot", FIVE_IRON), ("bounce", LANDING)):
            table = run(command, *inputs, *self.PLANE).stdout
            self.assertIn("Terrain     landing 30 ft up, slope 2 % falling right (90 deg)", table, command)
            csv_text = run(command, *inputs, *self.PLANE, "--format", "csv").stdout
            self.assertIn("# landing_height_ft=30,slope_pct=2,slope_direction_deg=90\n", csv_text, command)
            doc = json.loads(run(command, *inputs, *self.PLANE, "--format", "json").stdout)
            self.assertEqual((doc["landing_height_ft"], doc["slope_pct"], doc["slope_direction_deg"]), (30, 2, 90))
            plain = run(command, *inputs).stdout
            self.assertNotIn("Terrain", plain, command)
            self.assertNotIn("landing_height_ft", run(command, *inputs, "--format", "json").stdout, command)
        self.assertIn("Terrain     file " + HOLE_CSV, run("shot", *FIVE_IRON, "--terrain", HOLE_CSV).stdout)
        self.assertIn("# terrain_file=" + HOLE_CSV + "\n", run("shot", *FIVE_IRON, "--terrain", HOLE_CSV, "--format", "csv").stdout)
        self.assertEqual(shot(*FIVE_IRON, "--terrain", HOLE_CSV)["terrain_file"], HOLE_CSV)

    def test_bad_options_are_named_and_nothing_is_written(self):
        hole = self.write("hole.json", '{"spacing_yd": 5, "heights_ft": [[0, 0], [0]]}')
        plot = self.path("flight.svg")
        for args, message in ((("--landing-height", "600"), "--landing-height 600 is outside"),
                              (("--slope", "-1"), "--slope -1 is outside"),
                              (("--slope-direction", "400"), "--slope-direction 400 is outside"),
                              (("--slope", "nan"), "--slope"),
                              (("--terrain", HOLE_JSON, "--slope", "2"), "excludes"),
                              (("--terrain", HOLE_JSON, "--surface", "rough"), "--surface: the terrain file"),
                              (("--terrain", hole), "heights_ft row 1: expected 2 heights")):
            result = run("shot", *FIVE_IRON, *args, "--plot", plot, check=False)
            self.assertEqual(result.returncode, 1, args)
            self.assertIn(message, result.stderr, args)
            self.assertEqual(result.stdout, "", args)
            self.assertFalse(os.path.exists(plot), args)
        result = run("bounce", *LANDING, "--pitch-downrange", "200", check=False)
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertIn("--terrain", result.stderr)


class TerrainFile(InTempDir):
    """A hole as a heightfield: the flight lands on it and rolls on its surfaces."""

    def test_json_and_csv_of_one_hole_give_one_shot(self):
        a, b = shot(*FIVE_IRON, "--terrain", HOLE_JSON)["result"], shot(*FIVE_IRON, "--terrain", HOLE_CSV)["result"]
        self.assertEqual(a, b)
        # The sample hole's green is 15 ft up and falls right: the ball lands up on it and ends right.
        self.assertAlmostEqual(a["landing_height_yd"], 5, delta=0.01)
        self.assertGreater(a["rest_lateral_yd"], LATERAL_YD)
        self.assertIs(a["at_rest"], True)
        flat = shot(*FIVE_IRON)["result"]
        self.assertLess(a["carry_yd"], flat["carry_yd"], "a raised green stops the flight sooner")

    LEVEL = "downrange_yd,lateral_yd,height_ft\n0,-50,0\n0,50,0\n400,-50,0\n400,50,0\n"

    def test_a_level_file_lands_the_flight_as_flat_ground(self):
        on_file = shot(*FIVE_IRON, "--terrain", self.write("level.csv", self.LEVEL))["result"]
        flat = shot(*FIVE_IRON)["result"]
        for key in ("carry_yd", "landing_downrange_yd", "landing_height_yd", "hang_time_s", "landing_speed_mph"):
            self.assertAlmostEqual(on_file[key], flat[key], delta=YD, msg=key)

    # A level file is followed step by step where level ground is worked in closed form: the
    # same rest within the roll tolerance, and at rest.
    def test_a_level_file_rolls_as_flat_ground(self):
        on_file = shot(*FIVE_IRON, "--surface", "fairway", "--terrain", self.write("level.csv", self.LEVEL))["result"]
        flat = shot(*FIVE_IRON, "--surface", "fairway")["result"]
        self.assertIs(on_file["at_rest"], True)
        self.assertAlmostEqual(on_file["total_yd"], flat["total_yd"], delta=ROLL_YD)

    def test_a_tee_off_height_zero_is_warned_about(self):
        raised = self.write("raised.csv", "downrange_yd,lateral_yd,height_ft\n0,-50,3\n0,50,3\n400,-50,3\n400,50,3\n")
        result = run("shot", *FIVE_IRON, "--terrain", raised)
        self.assertIn("warning: " + raised + ": the ground at the tee (0, 0) is 3.00 ft, not 0", result.stderr)

    def test_each_surface_the_file_names_is_cautioned_once(self):
        # Two points of rough and two greens read at 14 ft: two warnings, not one a point; the
        # fairway and a green at 11 ft need none.
        rows = ("0,-50,0,fairway,\n0,50,0,rough,\n200,-50,0,green,11\n200,50,0,rough,\n"
                "400,-50,0,green-firm,14\n400,50,0,green-soft,14\n")
        path = self.write("mixed.csv", "downrange_yd,lateral_yd,height_ft,surface,stimp_ft\n" + rows)
        for command, args in (("shot", FIVE_IRON), ("bounce", LANDING)):
            with self.subTest(command):
                result = run(command, *args, "--terrain", path)
                warnings = sorted(l for l in result.stderr.splitlines() if "warning:" in l)
                self.assertEqual(warnings, [f"veldra {command}: warning: Stimp 14 ft is outside the 10-12 ft the bounce measurements cover",
                                            f"veldra {command}: warning: the rough's values have no published source"])
                self.assertNotIn("warning", result.stdout)

    def test_bad_files_name_where_and_what(self):
        header = "downrange_yd,lateral_yd,height_ft,surface\n"
        cases = (
            ("gaps.csv", header + "0,0,0,fairway\n0,10,0,fairway\n10,0,0,fairway\n", "the point (downrange 10, lateral 10) is missing"),
            ("uneven.csv", header + "0,0,0,rough\n0,10,0,rough\n10,0,0,rough\n10,10,0,rough\n25,0,0,rough\n25,10,0,rough\n",
             "not a regular grid: downrange_yd 25"),
            ("twice.csv", header + "0,0,0,rough\n0,10,0,rough\n10,0,0,rough\n10,10,0,rough\n0,0,1,rough\n",
             "line 6: the point (0, 0) appears twice (first on line 2)"),
            ("nan.csv", header + "0,0,nan,rough\n", "line 2: height_ft must be a decimal number"),
            ("empty.csv", header + "0,0,,rough\n", "line 2: missing height_ft"),
            ("sand.csv", header + "0,0,0,sand\n0,10,0,rough\n10,0,0,rough\n10,10,0,rough\n", "line 2: unknown surface \"sand\""),
            ("high.csv", header + "0,0,900,rough\n", "line 2: height_ft must be a number from -500 to 500 ft"),
            ("short.csv", header + "0,0,0\n", "line 2: expected 4 fields"),
            ("stimp.json", '{"spacing_yd": 5, "heights_ft": [[0, 0], [0, 0]], "surface": "rough", "stimp_ft": 11}',
             "stimp_ft is a green's reading"),
            ("text.json", '{"spacing_yd": 5, "heights_ft": [[0, 0], [0, "x"]]}',
             "heights_ft row 1, column 1 (downrange 5 yd, lateral 5 yd): expected a height in feet"),
            ("broken.json", '{"spacing_yd": 5,\n "heights_ft": [[0, 0], [0, 0]\n', "line 3: not JSON"),
            ("big.json", '{"spacing_yd": 1, "heights_ft": [' + ",".join(["[" + ",".join(["0"] * 1001) + "]"] * 2) + "]}",
             "more than the 1000 x 1000"),
            ("hole.txt", "x", "named *.json or *.csv"),
        )
        for name, text, message in cases:
            path = self.write(name, text)
            result = run("shot", *FIVE_IRON, "--terrain", path, check=False)
            self.assertEqual(result.returncode, 1, name)
            self.assertIn(path + ": ", result.stderr, name)
            self.assertIn(message, result.stderr, name)
            self.assertEqual(result.stdout, "", name)

    def test_bounce_on_the_hole_from_a_pitch_mark(self):
        doc = bounce(*LANDING, "--terrain", HOLE_JSON, "--pitch-downrange", "200")
        self.assertAlmostEqual(doc["path"][0]["height_yd"], 5, delta=0.01, msg="the green's height at the pitch mark")
        self.assertGreater(doc["result"]["rest_lateral_yd"], LATERAL_YD, "the green falls right")
        self.assertIn("Ground           green-firm, Stimp 11 ft (at rest)",
                      run("bounce", *LANDING, "--terrain", HOLE_JSON, "--pitch-downrange", "200").stdout)


class GroundInThePlot(InTempDir):
    """The side view draws the ground as it is and lands the ball on it."""

    def landing_and_ground(self, *args):
        plot = self.path("flight.svg")
        surface = () if "--terrain" in args else ("--surface", "green")  # the hole names its own
        doc = shot(*FIVE_IRON, *surface, *args, "--plot", plot, "--force")
        root = ET.parse(plot).getroot()
        side = panel(root, "side")
        marks = {e.get("id"): e for e in root.iter() if e.get("id")}
        ground = [tuple(map(float, p.split(","))) for p in marks["ground-0"].get("points").split()]
        return doc["result"], side, marks["landing-side-0"], ground

    def test_the_landing_sits_on_the_drawn_ground(self):
        for args in (("--landing-height", "30", "--slope", "8"), ("--landing-height", "-30"), ("--terrain", HOLE_JSON)):
            r, side, landing, ground = self.landing_and_ground(*args)
            x, y = float(landing.get("cx")), float(landing.get("cy"))
            self.assertAlmostEqual(x, side["x0"] + r["landing_downrange_yd"] * side["x-scale"], delta=PIXEL, msg=args)
            self.assertAlmostEqual(y, side["y0"] - r["landing_height_yd"] * side["y-scale"], delta=PIXEL, msg=args)
            # The ground line, read between its vertices at the touchdown, passes through it.
            (x0, y0), (x1, y1) = next((a, b) for a, b in zip(ground, ground[1:]) if a[0] <= x <= b[0])
            drawn = y0 + (x - x0) / (x1 - x0) * (y1 - y0)
            self.assertAlmostEqual(drawn, y, delta=GROUND_PX, msg=f"{args}: ground at {drawn:.2f} px, landing at {y:.2f} px")

    def test_the_slope_is_drawn_falling_downrange(self):
        _, _, _, ground = self.landing_and_ground("--landing-height", "30", "--slope", "8")
        self.assertGreater(ground[-1][1], ground[0][1], "pixels grow downwards: the far end lies lower")


if __name__ == "__main__":
    unittest.main()

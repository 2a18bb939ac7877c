"""veldra bounce: the ground phase from a landing given directly (python3 test_bounce.py VELDRA)."""
import csv
import json
import unittest

# The program under test is the first argument, which cli_testing takes from sys.argv.
from cli_testing import run, InTempDir, DRIVER


class Bounce(InTempDir):
    """veldra bounce: the ground phase from a landing given directly."""

    LANDING = ("--landing-speed", "60", "--landing-angle", "40", "--landing-spin", "3000")

    def test_formats_agree_and_the_ground_quantities_are_the_shots(self):
        doc = json.loads(run("bounce", *self.LANDING, "--format", "json").stdout)
        shot = json.loads(run("shot", *DRIVER, "--surface", "fairway", "--format", "json").stdout)
        ground = doc["result"]
        self.assertLess(set(ground), set(shot["result"]), "the shot's names for the ground phase's quantities")
        self.assertIn("spun_back", ground)
        self.assertNotIn("carry_yd", ground, "no flight")
        self.assertEqual(doc["surface"], "fairway-medium", "fairway without --surface")
        self.assertEqual(ground["roll_yd"], ground["total_yd"], "from the pitch mark")
        self.assertGreater(ground["roll_yd"], 5)
        csv_text = run("bounce", *self.LANDING, "--format", "csv").stdout.splitlines()
        pairs = dict(item.split("=", 1) for item in csv_text[1].lstrip("# ").split(","))
        self.assertEqual(set(pairs), set(ground))
        self.assertEqual(float(pairs["roll_yd"]), ground["roll_yd"])
        path_rows = [line for line in csv_text if not line.startswith("#")]
        self.assertEqual(len(list(csv.DictReader(path_rows))), len(doc["path"]))
        table = run("bounce", *self.LANDING).stdout
        self.assertIn(f'{ground["roll_yd"]:.2f} yd', table)
        metric = json.loads(run("bounce", *self.LANDING, "--units", "metric", "--format", "json").stdout)
        self.assertAlmostEqual(metric["result"]["roll_m"], ground["roll_yd"] * 0.9144, delta=2e-3)

    def test_a_shots_landing_runs_as_the_shot_does(self):
        # The same code follows a shot's touchdown and a landing given directly. The shot's
        # result gives its landing speed, angle and spin at the landing record, a little off
        # the touchdown between two records the ground phase starts from: within 1 % of the roll.
        for surface in ("fairway", "green", "rough"):
            shot = json.loads(run("shot", *DRIVER, "--surface", surface, "--format", "json").stdout)["result"]
            landing = ("--landing-speed", str(shot["landing_speed_mph"]), "--landing-angle", str(shot["descent_deg"]),
                       "--landing-spin", str(shot["landing_spin_rpm"]))
            doc = json.loads(run("bounce", *landing, "--surface", surface, "--format", "json").stdout)
            self.assertAlmostEqual(doc["result"]["roll_yd"], shot["roll_yd"], delta=0.01 * shot["roll_yd"], msg=surface)

    def test_table_rows_hold_numbers_of_any_length(self):
        # Air at -500 F (--allow-extreme) throws the ball hundreds of digits of yards in its
        # first hop before the ground phase gives up as not finite: every row of the path is
        # still one line of its own, as long as its numbers are, and the table ends as JSON does.
        args = ("bounce", *self.LANDING, "--temp", "-500", "--allow-extreme")
        table = run(*args, check=False)
        doc = json.loads(run(*args, "--format", "json", check=False).stdout)
        self.assertEqual(table.returncode, 2)
        lines = table.stdout.splitlines()
        rows = lines[lines.index(next(l for l in lines if l.strip().startswith("#   time s"))) + 1:]
        self.assertEqual(len(rows), len(doc["path"]))
        for k, (row, point) in enumerate(zip(rows, doc["path"])):
            fields = row.split()
            self.assertEqual(len(fields), 5 if point["downrange_yd"] is not None else 8, row[:80])
            self.assertEqual(int(fields[0]), k)
            if point["downrange_yd"] is not None:
                expected = point["downrange_yd"]
                self.assertAlmostEqual(float(fields[2]), expected, delta=0.005 + 1e-12 * abs(expected), msg=row[:80])

    def test_refused_landings_and_surfaces(self):
        for args, message in ((("--landing-angle", "95"), "--landing-angle 95 is outside"),
                              (("--landing-angle", "-1", "--allow-extreme"), "--landing-angle -1 is outside"),
                              (("--landing-speed", "0", "--allow-extreme"), "the landing is refused"),
                              (("--surface", "rough", "--stimp", "12"), "--stimp is a green's reading"),
                              (("--surface", "sand"), "sand"),
                              (("--landing-spin", "nan"), "--landing-spin")):
            options = dict(zip(self.LANDING[::2], self.LANDING[1::2]))
            flags = [a for a in args if a == "--allow-extreme"]
            options.update(zip([a for a in args if a != "--allow-extreme"][::2], [a for a in args if a != "--allow-extreme"][1::2]))
            flat = [x for kv in options.items() for x in kv] + flags
            result = run("bounce", *flat, check=False)
            self.assertEqual(result.returncode, 1, args)
            self.assertIn(message, result.stderr, args)
            self.assertEqual(result.stdout, "", args)
        missing = run("bounce", "--landing-speed", "60", check=False)
        self.assertEqual(missing.returncode, 1)


if __name__ == "__main__":
    unittest.main()

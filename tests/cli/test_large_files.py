"""Large shot files: compare on several jobs with the output in file order, streamed, with
progress; plots that refuse more shots than they can show; fit's phases (python3
test_large_files.py VELDRA). The 50 000-row timing and memory run is opt-in:
VELDRA_LARGE_RUN=1."""
import json
import math
import os
import re
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

from cli_testing import VELDRA, run, InTempDir, ROOT, SVG, HEADER, shots

MOST_PLOTTED = 2000  # the most shots compare --plot draws one by one
RMSE_YD = 1e-9       # the summary against the RMSE of the shots' own differences
MIN_CONTRAST = 4.5   # a heat map's value against its cell, as small text needs


def contrast(a, b):
    """The contrast ratio of two "#rrggbb" or named black/white colours."""
    def luminance(colour):
        colour = {"black": "#000000", "white": "#ffffff"}.get(colour, colour)
        def linear(c):
            c = int(c, 16) / 255
            return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
        r, g, b = (linear(colour[i:i + 2]) for i in (1, 3, 5))
        return 0.2126 * r + 0.7152 * g + 0.0722 * b
    hi, lo = sorted((luminance(a), luminance(b)), reverse=True)
    return (hi + 0.05) / (lo + 0.05)


class CompareJobs(InTempDir):
    def setUp(self):
        super().setUp()
        # Several windows of every job count below, with a malformed row among them.
        text = shots(700)
        lines = text.splitlines(keepends=True)
        lines.insert(400, "fast,10,0,2500,0,250,30,broken\n")
        self.file = self.write("many.csv", "".join(lines))

    def test_output_is_the_same_for_any_number_of_jobs(self):
        for form in ("table", "csv", "json"):
            one = run("compare", self.file, "--format", form, "-j", "1", check=False)
            self.assertEqual(one.returncode, 2, one.stderr)
            self.assertIn("malformed", one.stderr)
            for jobs in ("3", "8"):
                many = run("compare", self.file, "--format", form, "-j", jobs, check=False)
                self.assertEqual(many.stdout, one.stdout, f"{form} -j {jobs}")
                self.assertEqual(many.stderr, one.stderr, f"{form} -j {jobs}")

    def test_streamed_json_is_one_document_whose_summary_matches_its_shots(self):
        doc = json.loads(run("compare", self.file, "--format", "json", "-j", "4", check=False).stdout)
        self.assertEqual(len(doc["shots"]), 700)
        self.assertEqual(doc["malformed_rows"], 1)
        self.assertEqual([s["label"] for s in doc["shots"][:2]], ["shot 0", "shot 1"])
        diffs = [s["carry_diff_yd"] for s in doc["shots"]]
        rmse = math.sqrt(sum(d * d for d in diffs) / len(diffs))
        self.assertAlmostEqual(doc["carry_rmse_yd"], rmse, delta=RMSE_YD,
                               msg=f"{doc['carry_rmse_yd']} against {rmse}")
        self.assertEqual(doc["carry_compared"], 700)

    def test_json_stopped_by_the_file_is_still_one_document(self):
        # 200 rows, then a quote that never closes: reading cannot go on.
        path = self.write("stops.csv", shots(200) + '150,10,0,2500,0,250,30,"open\n')
        result = run("compare", path, "--format", "json", "-j", "3", check=False)
        self.assertEqual(result.returncode, 1)
        doc = json.loads(result.stdout)
        self.assertEqual(len(doc["shots"]), 200)
        self.assertEqual(doc["carry_compared"], 200)
        self.assertIn(":202: a quote", doc["stopped_by"])
        self.assertIn(":202: a quote", result.stderr)

    def test_json_of_no_shots_is_a_document(self):
        path = self.write("none.csv", HEADER + "x,10,0,2500,0,250,30,broken\n")
        result = run("compare", path, "--format", "json", check=False)
        doc = json.loads(result.stdout)
        self.assertEqual(doc["shots"], [])
        self.assertIsNone(doc["carry_rmse_yd"])
        self.assertEqual(doc["malformed_rows"], 1)

    def test_progress_on_standard_error_leaves_the_output_alone(self):
        plain = run("compare", self.file, "--format", "csv", "--progress", "never", check=False)
        self.assertNotIn("shots", plain.stderr.replace("malformed", ""))
        shown = run("compare", self.file, "--format", "csv", "--progress", "always", check=False)
        self.assertEqual(shown.stdout, plain.stdout)
        self.assertRegex(shown.stderr, r"100% 701 shots\n")
        # The row's message stands on a line of its own, not after the bar.
        self.assertRegex(shown.stderr, r"\nveldra compare: [^\n]*:401:")
        # Not a terminal: no bar unless asked for.
        self.assertEqual(run("compare", self.file, "--format", "csv", check=False).stderr, plain.stderr)


class ComparePlotBound(InTempDir):
    def test_a_plot_of_the_most_shots_is_drawn_and_one_more_is_refused(self):
        for count, drawn in ((MOST_PLOTTED, True), (MOST_PLOTTED + 1, False)):
            path = self.write(f"{count}.csv", shots(count))
            svg = self.path(f"{count}.svg")
            result = run("compare", path, "--format", "csv", "--plot", svg, check=False)
            # Every shot is still compared and printed.
            rows = [line for line in result.stdout.splitlines() if not line.startswith("#")]
            self.assertEqual(len(rows), count + 1)
            if drawn:
                self.assertEqual(result.returncode, 0, result.stderr)
                root = ET.parse(svg).getroot()
                landings = [e for e in root.iter(SVG + "circle")
                            if (e.get("id") or "").startswith("landing-side-")]
                self.assertEqual(len(landings), count)
            else:
                self.assertEqual(result.returncode, 2)
                self.assertFalse(os.path.exists(svg))
                self.assertIn(f"at most {MOST_PLOTTED} shots and the file has {count}", result.stderr)
                self.assertIn(f"head -n {MOST_PLOTTED + 1}", result.stderr)


class FitPhases(InTempDir):
    def test_phases_on_standard_error_leave_the_table_and_report_alone(self):
        path = self.write("shots.csv", shots(300))
        outputs = {}
        for progress in ("never", "always"):
            table = self.path(f"{progress}.csv")
            result = run("fit", path, "-o", table, "--format", "json", "--progress", progress)
            with open(table, encoding="utf-8") as f:
                outputs[progress] = (json.loads(result.stdout)["carry_rmse_after_yd"],
                                     [l for l in f if not l.startswith("#")], result.stderr)
        self.assertEqual(outputs["never"][:2], outputs["always"][:2])
        self.assertEqual(outputs["never"][2], "")
        # A phase's line, the bar of its share done when it has one, and its end.
        phases = re.findall(r"veldra fit: (\w+)[^\n]*\.\.\.\n((?:[\r\n]*\[[#.]{40}\] +\d+%)*\n?)"
                            r"veldra fit: (\w+) done in \d+\.\d s\n", outputs["always"][2])
        self.assertEqual([(begun, ended) for begun, _, ended in phases],
                         [("reading", "reading"), ("fitting", "fitting"), ("flying", "flying")],
                         outputs["always"][2])
        bar = re.findall(r"\] +(\d+)%", phases[1][1])
        self.assertGreaterEqual(len(bar), 2, phases[1][1])
        self.assertEqual(bar, sorted(bar, key=int), phases[1][1])
        self.assertEqual(bar[-1], "100", phases[1][1])
        self.assertIn("cross-validated over 5 folds", outputs["always"][2])
        # The threads fly the shots; the table and report are the same for any number.
        for jobs in ("1", "3"):
            table = self.path(f"jobs{jobs}.csv")
            result = run("fit", path, "-o", table, "--format", "json", "--jobs", jobs)
            with open(table, encoding="utf-8") as f:
                report = json.loads(result.stdout)
                report.pop("fitted_table")  # names the file
                outputs[jobs] = (report, [l for l in f if not l.startswith("#")])
        self.assertEqual(outputs["1"], outputs["3"])
        self.assertEqual(outputs["1"][1], outputs["never"][1])
        # Not a terminal: no phases unless asked for.
        self.assertEqual(run("fit", path, "-o", self.path("auto.csv")).stderr, "")

    def test_a_fit_that_fails_ends_its_phase_line(self):
        path = self.write("bad.csv", HEADER + "x,10,0,2500,0,250,30,broken\n")
        result = run("fit", path, "-o", self.path("t.csv"), "--progress", "always", check=False)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, r"^veldra fit: reading [^\n]*\.\.\.\nveldra fit: [^\n]*:2: ")
        self.assertIn("nothing written", result.stderr)


def club_shots(n):
    """n shots of two clubs, each launch a little apart from the last."""
    return HEADER + "".join(
        f"{150 + i % 20 if i % 2 else 110 + i % 20},{10 + i % 5},{(i % 7) - 3},{2400 + 10 * (i % 30)},0,250,30,"
        f"{'driver' if i % 2 else 'iron'}\n" for i in range(n))


class PlotsOfManyShots(InTempDir):
    """Past the most shots a plot draws one by one, the spread is drawn as a density."""

    def plot(self, command, count, *args):
        path = self.write(f"{command}-{count}.csv", club_shots(count))
        svg = self.path(f"{command}-{count}.svg")
        run(command, path, "--plot", svg, *args, check=False)
        return ET.parse(svg).getroot()

    def test_session_draws_each_shot_up_to_the_bound_and_a_density_past_it(self):
        for count in (MOST_PLOTTED, MOST_PLOTTED + 1):
            root = self.plot("session", count)
            marks = [e for e in root.iter() if e.get("class") in ("shot", "outlier")]
            density = [int(e.get("data-shots")) for e in root.iter(SVG + "rect") if e.get("class") == "density"]
            ellipses = [e for e in root.iter(SVG + "path") if e.get("class") == "ellipse"]
            self.assertEqual(len(ellipses), 4, count)
            if count == MOST_PLOTTED:
                self.assertEqual((len(marks), density), (count, []))
            else:
                self.assertEqual(marks, [])
                self.assertEqual(sum(density), count)
                self.assertGreater(len(density), 1)
                caption = "".join(root.itertext())
                self.assertIn(f"density of all {count} shots", caption)

    def test_fit_marks_each_shot_up_to_the_bound_and_groups_past_it(self):
        for count in (MOST_PLOTTED, MOST_PLOTTED + 1):
            root = self.plot("fit", count, "-o", self.path(f"fitted-{count}.csv"))
            shots_group = next(e for e in root.iter(SVG + "g") if e.get("id") == "shots")
            circles = list(shots_group.iter(SVG + "circle"))
            if count == MOST_PLOTTED:
                self.assertEqual(len(circles), count)
                self.assertTrue(all(c.get("data-shots") is None for c in circles))
            else:
                groups = [int(c.get("data-shots")) for c in circles]
                self.assertEqual(sum(groups), count)
                self.assertLess(len(groups), count // 4)
            # Every cell's value, drawn over the marks, stands out from its cell.
            changed = [r for r in root.iter(SVG + "rect")
                       if r.get("data-change") is not None and abs(float(r.get("data-change"))) >= 0.0005]
            values = list(next(e for e in root.iter(SVG + "g") if e.get("id") == "values"))
            self.assertEqual(len(values), len(changed))
            self.assertGreater(len(values), 0)
            for cell, value in zip(changed, values):
                self.assertEqual(value.get("stroke"), cell.get("fill"))
                ratio = contrast(value.get("fill"), cell.get("fill"))
                self.assertGreaterEqual(ratio, MIN_CONTRAST, f"{value.text} on {cell.get('fill')}: {ratio}")


@unittest.skipUnless(os.environ.get("VELDRA_LARGE_RUN") == "1",
                     "the 50 000-row timing and memory run takes about a minute: VELDRA_LARGE_RUN=1 runs it")
class FiftyThousandRows(InTempDir):
    LIMIT_KB = 300 * 1024
    FIT_SECONDS = 20.0

    def test_compare_fit_and_session_stay_under_the_memory_bound(self):
        path = self.path("large.csv")
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "large-shots.py"), "50000", path],
                       check=True)
        runs = [["compare", path, "--format", "csv"], ["compare", path, "--format", "json"],
                ["fit", path, "-o", self.path("fitted.csv"), "--format", "json"],
                ["session", path, "--plot", self.path("session.svg")]]
        for args in runs:
            timed = subprocess.run(["/usr/bin/time", "-f", "%e %M", VELDRA, *args],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            seconds, kilobytes = timed.stderr.strip().splitlines()[-1].split()
            print(f"veldra {' '.join(args[:1] + args[2:])}: {seconds} s, {int(kilobytes) // 1024} MB",
                  file=sys.stderr)
            self.assertLess(int(kilobytes), self.LIMIT_KB, f"{args}: {kilobytes} KB")
            if args[0] == "fit":
                self.assertLess(float(seconds), self.FIT_SECONDS, f"{args}: {seconds} s")


if __name__ == "__main__":
    unittest.main()

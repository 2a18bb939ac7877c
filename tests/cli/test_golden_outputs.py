"""Every number the many-shot commands print, held byte for byte against outputs kept in
tests/cli/golden: batch, sweep, compare, fit, clubs and shot over random and edge shots, with and
without a ground phase and a landing plane. A change that leaves the flights' arithmetic alone
leaves these files alone (python3 test_golden_outputs.py VELDRA; with VELDRA_WRITE_GOLDEN=1 it
writes them instead, for a change that means to move the numbers)."""
import difflib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from cli_testing import VELDRA

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden")
# The inputs, copied into the folder each command runs in and named there, as reports print them.
SHOTS = "shots.csv"
MEASURED = "measured.csv"
WRITE = os.environ.get("VELDRA_WRITE_GOLDEN") == "1"

# name: the command's arguments; each name's output is golden/NAME.
CASES = {
    "batch.csv": ["batch", "--jobs", "1", "--progress", "never", "--allow-extreme", SHOTS],
    "batch-jobs.csv": ["batch", "--jobs", "3", "--progress", "never", "--allow-extreme", SHOTS],
    "batch-fairway.jsonl": ["batch", "--jobs", "1", "--progress", "never", "--allow-extreme",
                            "--format", "jsonl", "--surface", "fairway", SHOTS],
    "batch-green-metric.csv": ["batch", "--jobs", "2", "--progress", "never", "--allow-extreme",
                               "--units", "metric", "--surface", "green", SHOTS],
    "sweep-spin.txt": ["sweep", "--param", "spin", "--from", "0", "--to", "12000", "--step", "250"],
    "sweep-vla.csv": ["sweep", "--param", "vla", "--from", "-20", "--to", "80", "--step", "2.5",
                      "--format", "csv", "--surface", "fairway"],
    "sweep-wind.json": ["sweep", "--param", "wind-dir", "--from", "-180", "--to", "180", "--step",
                        "15", "--wind-mph", "25", "--format", "json"],
    "sweep-speed.csv": ["sweep", "--param", "speed", "--from", "5", "--to", "250", "--step", "5",
                        "--vla", "14", "--spin", "3400", "--axis", "-12", "--format", "csv",
                        "--surface", "rough"],
    "compare.txt": ["compare", MEASURED],
    "compare.csv": ["compare", "--format", "csv", MEASURED],
    "compare.json": ["compare", "--format", "json", MEASURED],
    "fit.txt": ["fit", MEASURED, "-o", "OUT"],
    "fit-carry-apex.json": ["fit", MEASURED, "-o", "OUT", "--format", "json"],
    "optimize.txt": ["optimize", "--speed", "150", "--vla-step", "2", "--spin-step", "500"],
    "optimize-total.json": ["optimize", "--speed", "120", "--objective", "total", "--surface",
                            "fairway", "--vla-step", "3", "--spin-step", "750", "--format", "json"],
    "clubs.txt": ["clubs"],
    "shot-drive.json": ["shot", "--speed", "167", "--vla", "10.9", "--spin", "2600", "--format",
                        "json", "--surface", "fairway"],
    "shot-above.csv": ["shot", "--speed", "120", "--vla", "24", "--spin", "7000", "--format",
                       "csv", "--landing-height", "30", "--surface", "green"],
    "shot-below.json": ["shot", "--speed", "150", "--vla", "16", "--spin", "4500", "--axis", "8",
                        "--format", "json", "--landing-height", "-40", "--slope", "6",
                        "--slope-direction", "45", "--surface", "fairway"],
    "shot-out-of-reach.json": ["shot", "--speed", "60", "--vla", "12", "--spin", "3000",
                               "--format", "json", "--landing-height", "60"],
    "shot-path.csv": ["shot", "--speed", "140", "--vla", "18", "--spin", "5200", "--format", "csv",
                      "--path-fps", "30", "--surface", "fairway-firm", "--landing-height", "-12"],
}


def output(args):
    # Run in a folder of its own; OUT names a file the command writes there, held after its
    # standard output.
    with tempfile.TemporaryDirectory() as folder:
        for name in (SHOTS, MEASURED):
            shutil.copy(os.path.join(HERE, name), folder)
        out = os.path.join(folder, "out")
        # A fitted table records its date: fixed, as reproducible builds fix theirs.
        env = dict(os.environ, SOURCE_DATE_EPOCH="1798761600")
        result = subprocess.run([VELDRA, *["out" if a == "OUT" else a for a in args]],
                                capture_output=True, cwd=folder, timeout=300, env=env)
        written = b""
        if "OUT" in args and os.path.exists(out):
            with open(out, "rb") as f:
                written = b"written\n" + f.read()
    # Exit status 2 flags rows of NaNs or skipped ones: part of what is held.
    return b"exit %d\n" % result.returncode + result.stdout + written


class GoldenOutputs(unittest.TestCase):
    def test_every_output_is_byte_for_byte_the_golden_one(self):
        for name, args in CASES.items():
            with self.subTest(name=name):
                actual = output(args)
                path = os.path.join(HERE, name)
                if WRITE:
                    with open(path, "wb") as f:
                        f.write(actual)
                    continue
                with open(path, "rb") as f:
                    expected = f.read()
                if actual != expected:
                    diff = difflib.unified_diff(expected.decode(errors="replace").splitlines(),
                                                actual.decode(errors="replace").splitlines(),
                                                "golden/" + name, "now", lineterm="", n=0)
                    self.fail("\n".join(list(diff)[:20]))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])

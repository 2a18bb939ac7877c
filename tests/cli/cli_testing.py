"""What the command-line test scripts share: the program under test (their first argument,
taken from sys.argv on import), the ways to run it, test cases with a temporary folder of their
own, and the data, shots and tolerances more than one script uses."""
import csv
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

VELDRA = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/cli/veldra")
SLOW = 60  # seconds: a hang is a failure, not a stuck test


def run(*args, check=True):
    result = subprocess.run([VELDRA, *args], capture_output=True, text=True)
    if check and result.returncode != 0:
        raise AssertionError(f"veldra {' '.join(args)} exited {result.returncode}: {result.stderr}")
    return result


def run_bytes(*args, stdin=None, check=True, **kwargs):
    """As run, with standard input given and the output as bytes, within SLOW seconds."""
    result = subprocess.run([VELDRA, *args], input=stdin, capture_output=True, timeout=SLOW, **kwargs)
    if check and result.returncode != 0:
        raise AssertionError(f"veldra {' '.join(args)} exited {result.returncode}: {result.stderr!r}")
    return result


class InTempDir(unittest.TestCase):
    """A test with a temporary folder of its own, self.dir."""

    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text, mode="w"):
        with open(self.path(name), mode) as f:
            f.write(text)
        return self.path(name)

    def csv(self, text, name="shots.csv", bom=False):
        path = os.path.join(self.dir, name)
        with open(path, "w", encoding="utf-8-sig" if bom else "utf-8") as f:
            f.write(text)
        return path


class InTempDirBytes(InTempDir):
    """InTempDir whose files are written as given: bytes, or text as UTF-8."""

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)
        return path


ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
DATA = os.path.join(ROOT, "data")
TOUR_FILES = [os.path.join(DATA, name) for name in
              ("tour-averages-pga-2019.csv", "tour-averages-pga-2023.csv", "tour-averages-lpga-2023.csv")]
TOUR = TOUR_FILES
SVG = "{http://www.w3.org/2000/svg}"


def panel(root, name):
    for g in root.iter(SVG + "g"):
        if g.get("id") == name:
            return {k: float(g.get("data-" + k)) for k in ("x0", "x-scale", "y0", "y-scale")}
    raise AssertionError(f"no panel {name}")


# The driver shot, as options; DRIVER_160 is a slower one for the hostile inputs around it.
DRIVER = ("--speed", "167", "--vla", "10.9", "--spin", "2600")
DRIVE = ["--speed", "167", "--vla", "10.9", "--spin", "2600"]
DRIVER_160 = ("--speed", "160", "--vla", "11", "--spin", "2600")

# n measured shots under HEADER's columns, labelled "shot 0" on.
HEADER = "ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,carry_yd,apex_yd,label\n"


def shots(n):
    return HEADER + "".join(f"{150 + i % 20},{10 + i % 5},0,{2400 + 10 * (i % 30)},0,250,30,shot {i}\n"
                            for i in range(n))


# Three shots without measurements, as a file the result-name tests read.
THREE_SHOTS = ("label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg\n"
               "fade,160,12,-2,3000,10\niron,120,16.3,1,7097,-4\nwedge,90,30,0,9500,0\n")

PIXEL = 0.01        # coordinates are written with 6 significant digits
YARDS = 1e-3        # the SVG's data attributes against the JSON numbers
HPA_PER_INHG = 33.86389
M_PER_YD = 0.9144
KM_PER_MILE = 1.609344
FLOAT_M = 1e-4      # a float length converted, against the converted float
CV_YD = 0.5         # cross-validated errors of one set of shots, once and twice over


def tour_shots(path):
    with open(path) as f:
        return list(csv.DictReader(line for line in f if not line.startswith("#")))


class WithPlainShots(InTempDir):
    """Writes shots read from a measured-shot file back as a plain file of our columns."""

    def plain(self, name, shots):
        columns = ["label", "ball_speed_mph", "vla_deg", "hla_deg", "spin_rpm", "spin_axis_deg",
                   "carry_yd", "apex_yd"]
        text = ",".join(columns) + "\n" + "".join(",".join(s[c] for c in columns) + "\n" for s in shots)
        return self.write(name, text)

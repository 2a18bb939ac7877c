"""Tests of the Python binding against the real library (python3 -m unittest)."""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest
from pathlib import Path

import veldra

QUOTED = 0.005  # summary figures are quoted to 2 decimals


class CapturedStderr:
    """Captures what the library writes to file descriptor 2 while the block runs."""

    def __enter__(self):
        self._file = tempfile.TemporaryFile()
        self._saved = os.dup(2)
        os.dup2(self._file.fileno(), 2)
        return self

    def __exit__(self, *exc):
        os.dup2(self._saved, 2)
        os.close(self._saved)
        self._file.seek(0)
        self.bytes = self._file.read()
        self._file.close()


class VeldraBinding(unittest.TestCase):
    def test_driver_shot(self):
        shot = veldra.calculate_trajectory(ball_speed_mph=167, vla_deg=10.9, spin_rpm=2600)
        self.assertAlmostEqual(shot.carry_yd, 281.06, delta=QUOTED)
        self.assertAlmostEqual(shot.apex_yd, 35.09, delta=QUOTED)
        self.assertAlmostEqual(shot.final_spin_rpm, 1320.17, delta=QUOTED)
        self.assertEqual(shot.point_count, 201)
        self.assertEqual(shot.points[0].spin_rpm, 2600.0)
        self.assertAlmostEqual(shot.points[1].spin_rpm, 2591.16, delta=QUOTED)
        self.assertEqual(shot.landing_lateral_yd, 0.0)

    def test_results_are_copies(self):
        first = veldra.calculate_trajectory(ball_speed_mph=167, vla_deg=10.9, spin_rpm=2600)
        veldra.calculate_trajectory(ball_speed_mph=90, vla_deg=30, spin_rpm=8000, hla_deg=5)
        self.assertAlmostEqual(first.carry_yd, 281.06, delta=QUOTED)
        self.assertEqual(first.points[50].lateral_yd, 0.0)

    def test_mouse_shot_by_code_and_index(self):
        by_code = veldra.calculate_trajectory_mouse(club="DR")
        self.assertEqual(by_code.point_count, 201)
        self.assertTrue(250 < by_code.carry_yd < 300, by_code.carry_yd)
        wedge = veldra.calculate_trajectory_mouse(club=22, power=0.8)
        self.assertLess(wedge.carry_yd, by_code.carry_yd)

    def test_rejected_club_gives_no_points(self):
        for club in (-1, 27, -2**31, 2**31 - 1):
            shot = veldra.calculate_trajectory_mouse(club=club)
            self.assertEqual((shot.point_count, shot.carry_yd, shot.apex_yd), (0, 0.0, 0.0), club)

    def test_club_codes_and_their_errors(self):
        self.assertEqual([veldra.club_index(c) for c in ("DR", " i7 ", "pw", "PT", 5)], [0, 13, 22, 26, 5])
        for club, error, words in (("XX", ValueError, "unknown club code 'XX'"),
                                   ("", ValueError, "expected one of DR, W2"),
                                   (7.0, TypeError, "not float"), (True, TypeError, "not bool")):
            with self.assertRaises(error) as caught:
                veldra.calculate_trajectory_mouse(club=club)
            self.assertIn(words, str(caught.exception))

    def test_version(self):
        self.assertRegex(veldra.__version__, r"^\d+\.\d+\.\d+$")

    def test_test_block(self):
        self.assertEqual(veldra.test_block(), tuple(float(k) for k in range(1, 17)))

    def test_folder_bytes_reach_debug_output_unchanged(self):
        folder = b"C:\\Sim\xe9/\xff\\"
        with CapturedStderr() as captured:
            veldra.set_debug(True, folder)
            veldra.set_folder("D:/utf8/\u00e9")
            veldra.set_debug(False, b"E:/must not appear")
            veldra.set_folder(b"E:/must not appear either")
        self.assertEqual(captured.bytes,
                         b"VeldraDLL - : Set base folder = " + folder + b"\n"
                         b"VeldraDLL - : Set base folder = D:/utf8/\xc3\xa9\n")

    def test_null_folder_is_empty(self):
        with CapturedStderr() as captured:
            veldra.set_debug(True, None)
            veldra.set_debug(False, None)
        self.assertEqual(captured.bytes, b"VeldraDLL - : Set base folder = \n")


class Threads(unittest.TestCase):
    """The exports share one block: each thread must still get its own shot's copy."""

    def test_eight_threads_get_the_shots_computed_alone(self):
        shots = [dict(ball_speed_mph=100 + i % 70, vla_deg=5 + i % 30, spin_rpm=2000 + 37 * i,
                      hla_deg=i % 9 - 4, spin_axis_deg=i % 11 - 5) for i in range(300)]
        alone = [veldra.calculate_trajectory(**shot) for shot in shots]
        wrong = []

        def work(thread):
            for n in range(len(shots)):
                i = (n * 7 + thread * 37) % len(shots)  # each thread its own order
                if veldra.calculate_trajectory(**shots[i]) != alone[i]:
                    wrong.append(i)

        threads = [threading.Thread(target=work, args=(t,)) for t in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(len(wrong), 0, f"{len(wrong)} of {8 * len(shots)} results differ from the shot alone")


class FolderThreads(unittest.TestCase):
    """Two threads storing folders at once, with debug output on: through the module, which lets
    one call in at a time, and straight through the exports, which must be safe by themselves."""

    FOLDERS = (b"", b"C:/Sim/", b"D:/" + b"f" * 300)
    CALLS = 20000

    def _two_threads(self, store):
        def work(thread):
            for i in range(self.CALLS):
                store(self.FOLDERS[(i + thread) % len(self.FOLDERS)])

        with CapturedStderr() as captured:
            veldra.set_debug(True, b"")
            threads = [threading.Thread(target=work, args=(t,)) for t in range(2)]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
            veldra.set_debug(False, b"")
        lines = captured.bytes.split(b"\n")
        self.assertEqual(lines.pop(), b"", "the text ends with a newline")
        expected = {b"VeldraDLL - : Set base folder = " + folder for folder in self.FOLDERS}
        strange = [line for line in lines if line not in expected]
        self.assertEqual(strange[:3], [], f"{len(strange)} of {len(lines)} lines name no stored folder")
        self.assertEqual(len(lines), 1 + 2 * self.CALLS)

    def test_set_folder_on_two_threads(self):
        self._two_threads(veldra.set_folder)

    def test_the_export_itself_on_two_threads(self):
        self._two_threads(veldra.load().SetFolder)


class LibrarySearch(unittest.TestCase):
    """Where the module looks for the library: beside itself, VELDRA_LIBRARY, the system.

    Each case imports a copy of the module in a fresh interpreter from a folder one level
    below the file system's root, as an installed wheel or a copied module would sit."""

    @classmethod
    def setUpClass(cls):
        cls.library = Path(veldra.load()._name).resolve()

    def run_copy(self, beside, environment):
        top = Path(tempfile.mkdtemp(dir="/tmp"))
        self.addCleanup(shutil.rmtree, top)
        package = top / "veldra"
        shutil.copytree(Path(veldra.__file__).parent, package,
                        ignore=shutil.ignore_patterns("*.so*", "*.dll", "__pycache__"))
        if beside:
            shutil.copy(self.library, package / veldra._LIBRARY_NAME)
        env = {k: v for k, v in os.environ.items() if k not in ("VELDRA_LIBRARY", "LD_LIBRARY_PATH")}
        env.update(environment)
        script = ("import veldra; s = veldra.calculate_trajectory(ball_speed_mph=167, vla_deg=10.9,"
                  " spin_rpm=2600); print(veldra.load()._name, round(s.carry_yd, 2))")
        return subprocess.run([sys.executable, "-c", script], cwd=top, env=env,
                              capture_output=True, text=True)

    def test_search_order(self):
        cases = (  # (library beside the module, environment, where it must load from)
            (True, {"VELDRA_LIBRARY": "/nonexistent/libVeldraDLL.so.1"}, "beside"),
            (False, {"VELDRA_LIBRARY": None}, "environment"),
        )
        for beside, environment, expected in cases:
            env = {k: str(self.library) if v is None else v for k, v in environment.items()}
            result = self.run_copy(beside, env)
            self.assertEqual(result.returncode, 0, result.stderr)
            name, carry = result.stdout.split()
            self.assertAlmostEqual(float(carry), 281.06, delta=QUOTED)
            if expected == "beside":
                self.assertTrue(name.endswith("/veldra/" + veldra._LIBRARY_NAME), name)
            else:
                self.assertEqual(Path(name).resolve(), self.library)

    def test_not_found_names_what_was_tried(self):
        if os.path.exists("/usr/lib/x86_64-linux-gnu/" + veldra._LIBRARY_NAME):
            self.skipTest("a system-wide library is installed")
        result = self.run_copy(False, {"VELDRA_LIBRARY": "/nonexistent/lib.so"})
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("cannot load the Veldra library", result.stderr)
        self.assertIn("/nonexistent/lib.so", result.stderr)
        self.assertIn(veldra._LIBRARY_NAME, result.stderr)


if __name__ == "__main__":
    unittest.main()

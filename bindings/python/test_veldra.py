"""Tests of the Python binding against the real library (python3 -m unittest)."""
import os
import tempfile
import unittest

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


if __name__ == "__main__":
    unittest.main()

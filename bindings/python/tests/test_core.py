"""Tests of the core's binding (veldra.core) against the real libraries."""
import math
import struct
import threading
import unittest

import veldra
from veldra import core

QUOTED = 0.005  # summary figures are quoted to 2 decimals
SHOTS = ((167, 10.9, 2600, 0, 0), (120, 16.3, 7097, 0, 0), (90, 30, 8000, 5, -10),
         (150, 12, 3500, -2, 8), (60, 45, 9000, 0, 0), (175, 9, 2200, 1, 3))


def bits(values):
    return struct.pack(f"<{len(values)}f", *values)


def launch(values):
    speed, vla, spin, hla, axis = values
    return dict(ball_speed_mph=speed, vla_deg=vla, spin_rpm=spin, hla_deg=hla, spin_axis_deg=axis)


class CoreBinding(unittest.TestCase):
    def test_block_is_the_exports_bit_for_bit(self):
        lib = veldra.load()
        for values in SHOTS:
            speed, vla, spin, hla, axis = values
            export = lib.CalculateTrajectory(speed, vla, hla, spin, 0, 0, 0, 0, 0, 0, 75, 0, 0, axis)
            result = core.shot(**launch(values))
            self.assertEqual(bits(list(result.block)), bits(export[:1280]), values)
            self.assertEqual(result.carry_yd, export[1276])

    def test_driver_metrics_and_ground(self):
        flight = core.shot(ball_speed_mph=167, vla_deg=10.9, spin_rpm=2600)
        self.assertAlmostEqual(flight.carry_yd, 281.06, delta=QUOTED)
        self.assertTrue(flight.finite and flight.landed and not flight.ground)
        self.assertEqual((flight.point_count, flight.total_yd), (201, flight.carry_yd))
        self.assertTrue(30 < flight.descent_deg < 50, flight.descent_deg)
        rolled = core.shot(ball_speed_mph=167, vla_deg=10.9, spin_rpm=2600, surface="fairway")
        self.assertTrue(rolled.ground and rolled.total_yd > rolled.carry_yd, rolled.total_yd)
        self.assertAlmostEqual(rolled.carry_yd + rolled.roll_yd, rolled.total_yd, delta=1e-9)

    def test_arrays_with_numpy_tuples_without(self):
        saved = core._numpy
        try:
            core._numpy = None
            plain = core.shot(**launch(SHOTS[0]))
            self.assertIsInstance(plain.block, tuple)
            self.assertEqual((len(plain.points), len(plain.points[0])), (201, 5))
        finally:
            core._numpy = saved
        if saved is None:
            self.skipTest("numpy is not installed: tuples only")
        array = core.shot(**launch(SHOTS[0]))
        self.assertEqual((array.block.dtype.name, array.block.shape, array.points.shape),
                         ("float32", (1280,), (201, 5)))
        self.assertEqual(bits(list(array.block)), bits(plain.block))

    def test_threads_with_their_own_workspaces(self):
        serial = [core.shot(**launch(values)).block for values in SHOTS]
        wrong = []

        def work(offset):
            for n in range(40):
                i = (n + offset) % len(SHOTS)
                if bits(list(core.shot(**launch(SHOTS[i])).block)) != bits(list(serial[i])):
                    wrong.append(i)

        threads = [threading.Thread(target=work, args=(t,)) for t in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(wrong, [], "blocks different from the serial ones")

    def test_errors_and_non_finite_input(self):
        with self.assertRaises(ValueError) as caught:
            core.shot(ball_speed_mph=167, vla_deg=10.9, spin_rpm=2600, surface="sand-trap")
        self.assertIn("sand-trap", str(caught.exception))
        with self.assertRaises(ValueError):
            core.named_surface("rough", stimp_ft=11)  # a Stimp reading is for greens only
        self.assertFalse(core.shot(ball_speed_mph=math.nan, vla_deg=10.9, spin_rpm=2600).finite)

    def test_version_is_the_bindings(self):
        self.assertEqual(core.version(), veldra.__version__)


if __name__ == "__main__":
    unittest.main()

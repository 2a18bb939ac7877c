#!/usr/bin/env python3
"""Writes a shot file of many measured rows (the tour averages, each club varied a little)
for timing and memory runs: large-shots.py ROWS OUT.csv."""
import random
import sys

CLUBS = [("Driver", 171, 10.4, 2545, 282, 35), ("3-wood", 162, 9.3, 3663, 249, 32),
         ("5-wood", 156, 9.7, 4322, 236, 33), ("4-iron", 140, 11.0, 4700, 203, 31),
         ("6-iron", 127, 14.1, 6231, 183, 32), ("8-iron", 115, 16.3, 7998, 160, 31),
         ("PW", 102, 24.2, 9316, 136, 30)]


def main():
    rows, path = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(20270102)
    with open(path, "w", encoding="utf-8") as f:
        f.write("label,ball_speed_mph,vla_deg,hla_deg,spin_rpm,spin_axis_deg,altitude_ft,"
                "temperature_f,carry_yd,apex_yd\n")
        for i in range(rows):
            label, speed, vla, spin, carry, apex = CLUBS[i % len(CLUBS)]
            ds = rng.gauss(0, 2.0)
            f.write(f"{label},{speed + ds:.1f},{vla + rng.gauss(0, 0.6):.1f},{rng.gauss(0, 1.5):.1f},"
                    f"{spin * (1 + rng.gauss(0, 0.05)):.0f},{rng.gauss(0, 2.0):.1f},0,75,"
                    f"{carry + 1.6 * ds + rng.gauss(0, 2.0):.1f},{apex + rng.gauss(0, 1.0):.1f}\n")


if __name__ == "__main__":
    main()

// A Unity-style host in a minute: compute a drive, read the copied result.
using System;
using Veldra;

static class Example
{
    static void Main()
    {
        TrajectoryResult drive = VeldraLibrary.CalculateTrajectory(
            ballSpeedMph: 167, vlaDeg: 10.9, hlaDeg: 0, spinRpm: 2600, spinAxisDeg: 0);
        Console.WriteLine("carry {0:F2} yd, apex {1:F2} yd", drive.Carry, drive.Apex);
        foreach (TrajectoryPoint p in drive.Points)
            if (p.Height >= 0) { /* move the ball to (p.Downrange, p.Height, p.Lateral) */ }

        TrajectoryResult wedge = VeldraLibrary.CalculateTrajectoryMouse(clubIndex: 22, power: 0.8);
        Console.WriteLine("mouse PW carry {0:F2} yd", wedge.Carry);
    }
}

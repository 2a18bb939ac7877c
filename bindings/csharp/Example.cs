// A Unity-style host in a minute: a drive through the five exports (a copied result), then
// through the core (one instance per thread, nothing allocated per shot, the path per frame).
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

        // Made once: the core, the surface the ball lands on, the input and the result.
        using (var core = new VeldraCore())
        using (SurfaceHandle fairway = SurfaceHandle.Named("fairway"))
        {
            ShotInput input = ShotInput.Create(Launch.Create(167, 10.9, 0, 2600, 0));
            input.SetSurface(fairway);
            ShotResult result = ShotResult.Default;
            if (core.Shot(ref input, ref result) == VeldraCore.ErrorNotFinite) return;  // nothing to show
            Console.WriteLine("core: carry {0:F2} yd, total {1:F2} yd at rest after {2:F2} s",
                              result.CarryYd, result.Ground.TotalYd, result.Ground.TimeToRestS);
            // Each frame: the ball at the frame's time, from the launch to rest.
            PathPoint ball = PathPoint.Default;
            for (double t = 0; t < core.PathEnd(); t += 1.0 / 60)
                core.PathAt(t, ref ball);  // ball.DownrangeYd, ball.HeightYd, ball.LateralYd
        }
    }
}

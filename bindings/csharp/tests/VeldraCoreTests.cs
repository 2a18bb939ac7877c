// SPDX-License-Identifier: MIT
// Tests of the reentrant core's binding and of the no-allocation paths: the core against the
// export bit for bit, threads with their own instances against the serial results, no managed
// allocation per shot, the ground phase, and errors that name what was wrong.
using System;
using System.Threading;
using Veldra;

static class VeldraCoreTests
{
    public static int Failures = 0;

    static void Check(bool ok, string what)
    {
        if (!ok) { Console.WriteLine("FAIL: " + what); ++Failures; }
    }

    // Summary figures are quoted to 2 decimals.
    const double Quoted = 0.005;

    static readonly Launch[] Shots = {
        new Launch(167, 10.9, 2600), new Launch(120, 16.3, 7097), new Launch(90, 30, 8000, 5, -10),
        new Launch(150, 12, 3500, -2, 8), new Launch(60, 45, 9000), new Launch(175, 9, 2200, 1, 3) };

    public static void Run()
    {
        Check(VeldraCore.Version == VeldraLibraryVersion(), "core version " + VeldraCore.Version);
        using (var core = new VeldraCore())
        {
            var conditions = Conditions.Default;
            var exportBlock = new float[VeldraLibrary.BlockFloats];
            foreach (Launch shot in Shots)
            {
                Launch launch = shot;
                ShotResult result;
                int status = core.Shot(ref launch, ref conditions, null, out result);
                VeldraLibrary.CalculateTrajectory(exportBlock, launch.BallSpeedMph, launch.VlaDeg,
                    launch.HlaDeg, launch.SpinRpm, launch.SpinAxisDeg);
                int differing = 0;
                for (int k = 0; k < exportBlock.Length; ++k)
                    if (BitConverter.ToInt32(BitConverter.GetBytes(core.Block[k]), 0) !=
                        BitConverter.ToInt32(BitConverter.GetBytes(exportBlock[k]), 0)) ++differing;
                Check(status == VeldraCore.Ok && differing == 0,
                      "core block of " + launch.BallSpeedMph + " mph: status " + status + ", " + differing + " floats differ");
                Check(result.CarryYd == core.Block[VeldraLibrary.SummaryCarry], "result carry " + result.CarryYd);
            }

            Launch drive = Shots[0];
            ShotResult driveResult;
            core.Shot(ref drive, ref conditions, null, out driveResult);
            Check(Math.Abs(driveResult.CarryYd - 281.06) < Quoted && driveResult.Landed == 1, "drive carry " + driveResult.CarryYd);
            Check(driveResult.DescentDeg > 30 && driveResult.DescentDeg < 50, "drive descent " + driveResult.DescentDeg);
            Check(driveResult.Ground.Computed == 0, "no ground phase without a surface");

            using (Surface fairway = Surface.Named("fairway"))
            {
                core.Shot(ref drive, ref conditions, fairway, out driveResult);
                Check(driveResult.Ground.Computed == 1 && driveResult.Ground.TotalYd > driveResult.CarryYd,
                      "fairway total " + driveResult.Ground.TotalYd);
                Check(Math.Abs(driveResult.CarryYd + driveResult.Ground.RollYd - driveResult.Ground.TotalYd) < 1e-9,
                      "carry + roll = total: " + driveResult.CarryYd + " + " + driveResult.Ground.RollYd);

                // No managed allocation per shot, with or without a surface, nor through the
                // export's caller-buffer overload.
                long before = GC.GetAllocatedBytesForCurrentThread();
                for (int k = 0; k < 200; ++k)
                {
                    core.Shot(ref drive, ref conditions, (k & 1) == 0 ? fairway : null, out driveResult);
                    VeldraLibrary.CalculateTrajectory(exportBlock, 167, 10.9, 0, 2600, 0);
                }
                long allocated = GC.GetAllocatedBytesForCurrentThread() - before;
                Check(allocated == 0, "bytes allocated by 400 shots: " + allocated);
            }

            bool threw = false;
            try { Surface.Named("sand-trap"); }
            catch (ArgumentException error) { threw = error.Message.Contains("sand-trap"); }
            Check(threw, "an unknown surface names itself in the error");
        }

        // Threads, each with its own instance, against the serial carries.
        var serial = new double[Shots.Length];
        using (var core = new VeldraCore())
        {
            var conditions = Conditions.Default;
            for (int i = 0; i < Shots.Length; ++i)
            {
                Launch launch = Shots[i];
                ShotResult result;
                core.Shot(ref launch, ref conditions, null, out result);
                serial[i] = result.CarryYd;
            }
        }
        int wrong = 0;
        var threads = new Thread[8];
        for (int t = 0; t < threads.Length; ++t)
        {
            int offset = t;
            threads[t] = new Thread(() =>
            {
                using (var core = new VeldraCore())
                {
                    var conditions = Conditions.Default;
                    for (int n = 0; n < 60; ++n)
                    {
                        int i = (n + offset) % Shots.Length;
                        Launch launch = Shots[i];
                        ShotResult result;
                        core.Shot(ref launch, ref conditions, null, out result);
                        if (result.CarryYd != serial[i]) Interlocked.Increment(ref wrong);
                    }
                }
            });
            threads[t].Start();
        }
        foreach (Thread thread in threads) thread.Join();
        Check(wrong == 0, "threaded shots different from the serial ones: " + wrong + " of 480");
    }

    static string VeldraLibraryVersion()
    {
        var version = typeof(VeldraCore).Assembly.GetName().Version;
        return version.Major + "." + version.Minor + "." + version.Build;
    }
}

// Binding tests, run by mono against the Linux libraries: VeldraTests.exe CORE_HEADER (the
// path of include/veldra/core.h). Debug text goes to standard error; the runner script
// compares what reaches it byte for byte.
using System;
using System.Text;
using System.Threading;
using Veldra;

static class VeldraTests
{
    static void Check(bool ok, string what) { Expect.True(ok, what); }

    // Summary figures are quoted to 2 decimals.
    const double Quoted = 0.005;

    static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.WriteLine("usage: VeldraTests.exe CORE_HEADER");
            return 2;
        }
        TrajectoryResult drive = VeldraLibrary.CalculateTrajectory(167, 10.9, 0, 2600, 0);
        Check(Math.Abs(drive.Carry - 281.06) < Quoted, "driver carry " + drive.Carry);
        Check(Math.Abs(drive.Apex - 35.09) < Quoted, "driver apex " + drive.Apex);
        Check(Math.Abs(drive.FinalSpin - 1320.17) < Quoted, "final spin " + drive.FinalSpin);
        Check(drive.PointCount == 201 && drive.Points.Length == 201, "point count " + drive.PointCount);
        Check(drive.Points[0].Spin == 2600f && Math.Abs(drive.Points[1].Spin - 2591.16) < Quoted,
              "point spins " + drive.Points[1].Spin);
        Check(Math.Abs(drive.Points[0].Speed - 167) < 1e-3, "launch speed " + drive.Points[0].Speed);

        // The result is a copy: the next shot does not change it.
        float carry = drive.Carry;
        VeldraLibrary.CalculateTrajectory(90, 30, 0, 8000, 0);
        Check(drive.Carry == carry, "result changed under a later shot");

        TrajectoryResult mouse = VeldraLibrary.CalculateTrajectoryMouse(0);
        Check(mouse.PointCount == 201 && mouse.Carry > 250 && mouse.Carry < 300, "mouse driver " + mouse.Carry);
        foreach (int club in new[] { -1, 27, int.MinValue, int.MaxValue })
        {
            TrajectoryResult rejected = VeldraLibrary.CalculateTrajectoryMouse(club);
            Check(rejected.PointCount == 0 && rejected.Carry == 0 && rejected.Points.Length == 0,
                  "rejected club " + club);
        }

        float[] test = VeldraLibrary.TestBlock();
        for (int k = 0; k < 16; ++k) Check(test[k] == k + 1, "test block " + k);

        // Bytes above 0x7F and both separators, unchanged; then a wrong code writes nothing.
        byte[] folder = { (byte)'C', (byte)':', (byte)'\\', (byte)'S', (byte)'i', (byte)'m', 0xE9,
                          (byte)'/', 0xFF, (byte)'\\' };
        VeldraLibrary.SetFolderD(folder, true);
        VeldraLibrary.SetFolder("D:/utf8/\u00e9");
        VeldraLibrary.SetFolderD("E:/must not appear", false);
        VeldraLibrary.SetFolder("E:/must not appear either");

        Threads();

        HeaderTests.Run(args[0]);
        VeldraCoreTests.Run();

        Console.WriteLine(Expect.Failures == 0 ? "csharp binding: all checks passed" : "csharp binding: FAILED");
        return Expect.Failures == 0 ? 0 : 1;
    }

    // The methods may be called from any thread: each shot's result is its own, computed alone
    // or among others, and two threads storing folders at once corrupt nothing.
    static void Threads()
    {
        const int Shots = 200;
        var alone = new TrajectoryResult[Shots];
        for (int i = 0; i < Shots; ++i) alone[i] = VeldraLibrary.CalculateTrajectory(100 + i % 70, 5 + i % 30, i % 9 - 4, 2000 + 37 * i, i % 11 - 5);
        int wrong = 0;
        var threads = new Thread[6];
        for (int t = 0; t < 4; ++t)
        {
            int thread = t;
            threads[t] = new Thread(() =>
            {
                for (int n = 0; n < Shots; ++n)
                {
                    int i = (n * 7 + thread * 37) % Shots;
                    TrajectoryResult shot = VeldraLibrary.CalculateTrajectory(100 + i % 70, 5 + i % 30, i % 9 - 4, 2000 + 37 * i, i % 11 - 5);
                    if (shot.Carry != alone[i].Carry || shot.Points[150].Lateral != alone[i].Points[150].Lateral)
                        Interlocked.Increment(ref wrong);
                }
            });
        }
        threads[4] = new Thread(() => { for (int i = 0; i < 20000; ++i) VeldraLibrary.SetFolder(i % 2 == 0 ? "C:/Sim/" : new string('f', 300)); });
        threads[5] = new Thread(() => { for (int i = 0; i < 20000; ++i) VeldraLibrary.SetFolderD(i % 2 == 0 ? "" : "D:/Golf/", false); });
        foreach (Thread thread in threads) thread.Start();
        foreach (Thread thread in threads) thread.Join();
        Check(wrong == 0, wrong + " of " + 4 * Shots + " shots on 4 threads differ from the shot alone");
    }
}

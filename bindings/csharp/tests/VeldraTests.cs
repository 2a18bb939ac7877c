// Binding tests, run by mono against the Linux libraries: VeldraTests.exe CORE_HEADER (the
// path of include/veldra/core.h). Debug text goes to standard error; the runner script
// compares what reaches it byte for byte.
using System;
using System.Text;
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

        HeaderTests.Run(args[0]);
        VeldraCoreTests.Run();

        Console.WriteLine(Expect.Failures == 0 ? "csharp binding: all checks passed" : "csharp binding: FAILED");
        return Expect.Failures == 0 ? 0 : 1;
    }
}

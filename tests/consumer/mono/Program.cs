// A .NET Framework program built with the Veldra NuGet package as a packages.config project
// takes it: the package's build targets must have put both native libraries beside the
// program, for nothing else tells Mono or Windows where they are.
using System;
using System.Runtime.InteropServices;
using Veldra;

static class Program
{
    // The core by the name the binding loads it by; only the package's copy can answer.
    [DllImport("veldra", CallingConvention = CallingConvention.Cdecl)]
    static extern IntPtr veldra_version();

    static int Main()
    {
        // The driver shot's figures are quoted to 2 decimals.
        const double Quoted = 0.005;
        TrajectoryResult drive = VeldraLibrary.CalculateTrajectory(
            ballSpeedMph: 167, vlaDeg: 10.9, hlaDeg: 0, spinRpm: 2600, spinAxisDeg: 0);
        string core = Marshal.PtrToStringAnsi(veldra_version());
        Console.WriteLine("carry {0:F2} yd, apex {1:F2} yd; core {2}", drive.Carry, drive.Apex, core);
        if (Math.Abs(drive.Carry - 281.06) > Quoted || Math.Abs(drive.Apex - 35.09) > Quoted)
        {
            Console.WriteLine("FAILED: expected carry 281.06 yd, apex 35.09 yd");
            return 1;
        }
        return 0;
    }
}

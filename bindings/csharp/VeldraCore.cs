// SPDX-License-Identifier: MIT
// C# binding of the reentrant Veldra core (veldra.dll on Windows, libveldra.so on Linux).
//
// A VeldraCore owns one workspace of the library and one block buffer: each thread takes its
// own instance, and instances compute at the same time without locks. A shot allocates nothing
// on the managed heap: the launch, the conditions and the result are blittable structures
// passed by reference, the block is a float[] pinned for the call. The core uses the C calling
// convention on every platform (also on 32-bit Windows, unlike VeldraDLL's exports).
using System;
using System.Runtime.InteropServices;

namespace Veldra
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Launch
    {
        public double BallSpeedMph;  // launch speed (a drive: 167)
        public double VlaDeg;        // vertical launch angle (10.9)
        public double HlaDeg;        // horizontal launch angle, positive right (0)
        public double SpinRpm;       // spin rate; below 900 computed as 900 (2600)
        public double SpinAxisDeg;   // axis tilt, positive curves right (0)

        public Launch(double ballSpeedMph, double vlaDeg, double spinRpm, double hlaDeg = 0, double spinAxisDeg = 0)
        {
            BallSpeedMph = ballSpeedMph; VlaDeg = vlaDeg; HlaDeg = hlaDeg; SpinRpm = spinRpm; SpinAxisDeg = spinAxisDeg;
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Conditions
    {
        public double WindSpeedFtPerS;   // feet per second, not mph (0)
        public double WindDirectionDeg;  // 0 headwind, 180 tailwind, 90 toward positive lateral (0)
        public double AltitudeFt;        // above sea level (0)
        public double TemperatureF;      // degrees Fahrenheit (75)
        public double HumidityPct;       // relative humidity (40, as VeldraDLL's exports)

        // Still air at sea level, 75 F, 40 %.
        public static readonly Conditions Default = new Conditions
        { WindSpeedFtPerS = 0, WindDirectionDeg = 0, AltitudeFt = 0, TemperatureF = 75, HumidityPct = 40 };
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GroundResult
    {
        public int Computed;           // 1 when a ground phase ran
        public double RollYd;          // TotalYd - CarryYd
        public double TotalYd;         // tee to rest
        public double RestDownrangeYd;
        public double RestLateralYd;
        public double TimeToRestS;
        public int Bounces;
        public int SpunBack;           // 1 when the ball stopped behind its touchdown
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct ShotResult
    {
        public int Landed;             // 1 when the flight came down within 19.99 s
        public double CarryYd;         // the block's carry (a drive: 281.06)
        public double LandingLateralYd;
        public double ApexYd;
        public double LateSpinRpm;
        public double ApexTimeS;
        public double GreatestHeightYd;
        public double LateralCurveYd;
        public double HangTimeS;
        public double DescentDeg;      // below the horizontal at the landing (a drive: about 40)
        public double LandingSpeedMph;
        public double LandingSpinRpm;
        public double CorrectionFactor;
        public GroundResult Ground;    // Computed 0 without a surface
    }

    // A ground surface in unmanaged memory, made once and passed to any number of shots.
    public sealed class Surface : IDisposable
    {
        internal IntPtr Handle;
        const int Size = 160;  // sizeof(veldra_surface)

        Surface() { Handle = Marshal.AllocHGlobal(Size); }

        // "fairway", "fairway-firm", "fairway-soft", "rough", "green", "green-firm", "green-soft";
        // stimpFt is a green's Stimpmeter reading (0: the default).
        public static Surface Named(string name, double stimpFt = 0)
        {
            var surface = new Surface();
            int status = VeldraCore.Native.veldra_surface_named(name, stimpFt, surface.Handle);
            if (status != VeldraCore.Ok)
            {
                surface.Dispose();
                throw new ArgumentException("surface '" + name + "': " + VeldraCore.StatusText(status), "name");
            }
            return surface;
        }

        public void Dispose()
        {
            if (Handle != IntPtr.Zero) { Marshal.FreeHGlobal(Handle); Handle = IntPtr.Zero; }
            GC.SuppressFinalize(this);
        }

        ~Surface() { Dispose(); }
    }

    public sealed class VeldraCore : IDisposable
    {
        const string Library = "veldra";
        public const int Ok = 0;
        public const int ErrorNotFinite = 3;

        IntPtr workspace;

        // The block of the last shot: 1280 floats laid out as VeldraLibrary's constants say.
        public readonly float[] Block = new float[VeldraLibrary.BlockFloats];

        public static class Native
        {
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
            public static extern UIntPtr veldra_workspace_size();

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
            public static extern int veldra_shot(IntPtr workspace, ref Launch launch, ref Conditions conditions,
                IntPtr table, IntPtr surface, [Out] float[] block, out ShotResult result);

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
            public static extern int veldra_surface_named([MarshalAs(UnmanagedType.LPStr)] string name,
                double stimpFt, IntPtr surface);

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
            public static extern IntPtr veldra_status_text(int status);

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
            public static extern IntPtr veldra_version();
        }

        public VeldraCore()
        {
            workspace = Marshal.AllocHGlobal((IntPtr)(long)Native.veldra_workspace_size().ToUInt64());
        }

        // The library's version ("1.1.0").
        public static string Version { get { return Marshal.PtrToStringAnsi(Native.veldra_version()); } }

        public static string StatusText(int status) { return Marshal.PtrToStringAnsi(Native.veldra_status_text(status)); }

        // Computes a shot into Block and result; surface null: flight only. Returns the status
        // (Ok; ErrorNotFinite: written, but not to be shown as numbers).
        public int Shot(ref Launch launch, ref Conditions conditions, Surface surface, out ShotResult result)
        {
            if (workspace == IntPtr.Zero) throw new ObjectDisposedException("VeldraCore");
            return Native.veldra_shot(workspace, ref launch, ref conditions, IntPtr.Zero,
                surface == null ? IntPtr.Zero : surface.Handle, Block, out result);
        }

        public void Dispose()
        {
            if (workspace != IntPtr.Zero) { Marshal.FreeHGlobal(workspace); workspace = IntPtr.Zero; }
            GC.SuppressFinalize(this);
        }

        ~VeldraCore() { Dispose(); }
    }
}

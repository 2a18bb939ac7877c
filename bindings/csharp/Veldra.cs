// SPDX-License-Identifier: MIT
// C# binding of the Veldra ball-flight library (VeldraDLL.dll on Windows, libVeldraDLL.so on
// Linux), for Unity and other .NET hosts.
//
// Calling convention: CallingConvention.Winapi, the platform's standard convention, which is
// what the library exports: stdcall on 32-bit Windows, the one native convention on 64-bit
// Windows and on Linux.
//
// Strings: the library keeps the folder as 8-bit bytes, exactly as given. The native
// declarations take a NUL-terminated byte[], so no UTF-16 conversion and no code page touches
// the bytes. SetFolder(byte[]) passes bytes unchanged; SetFolder(string) encodes as UTF-8
// (pass Encoding.Default.GetBytes(path) to the byte[] overload for an ANSI path).
//
// Results: the library returns a pointer into its own block, overwritten by the next shot.
// The methods here copy the 1280 floats into a TrajectoryResult at once, so a host never keeps
// a view into the library's memory.
//
// Threads: the exports share that one block and are meant to be called one at a time. The
// methods here let one export call in at a time and copy the block out before the next may
// start, so threads may call them freely, one after the other. Native's functions take no
// such lock; a host calling them must keep its calls from overlapping itself.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Veldra
{
    /// <summary>One trajectory point, every 0.1 s of flight.</summary>
    public struct TrajectoryPoint
    {
        public float Downrange; // yards along the target line (a drive lands near 280)
        public float Height;    // yards above the launch point; negative after the landing
        public float Lateral;   // yards off the line, positive to the side a positive HLA turns to
        public float Speed;     // ball speed, mph
        public float Spin;      // spin rate, rpm
    }

    /// <summary>A copy of one result block.</summary>
    public sealed class TrajectoryResult
    {
        public TrajectoryPoint[] Points;  // the valid points (201 after a flight, none after a rejected club)
        public int PointCount;            // number of valid points
        public float Carry;               // yards, ground distance to the landing
        public float LandingLateral;      // yards, lateral offset at landing
        public float FinalSpin;           // rpm, spin of the last regular point
        public float Apex;                // yards, greatest height
    }

    /// <summary>The library's exports and a safe, copying API over them.</summary>
    public static class VeldraLibrary
    {
        const string Library = "VeldraDLL";

        // Every export call, and the copy of the block it returns, happens under this lock.
        static readonly object ExportLock = new object();

        /// <summary>The code that switches debug output on in SetFolderD.</summary>
        public const int DebugCode = 1447382084; // 0x56454C44

        // The C header's constants (VELDRA_POINT_SLOTS is PointSlots...);
        // bindings/check_layout.py holds them to the header.
        public const int PointSlots = 255;
        public const int PointFields = 5;
        public const int FieldDownrange = 0;
        public const int FieldHeight = 1;
        public const int FieldLateral = 2;
        public const int FieldSpeed = 3;
        public const int FieldSpin = 4;
        public const int SummaryFields = 5;
        public const int SummaryPointCount = 1275;
        public const int SummaryCarry = 1276;
        public const int SummaryLandingLateral = 1277;
        public const int SummaryFinalSpin = 1278;
        public const int SummaryApex = 1279;
        public const int BlockFloats = 1280;
        public const int BlockBytes = 5120;
        public const int ClubCount = 27;
        public const int TestBlockFloats = 16;

        /// <summary>Club codes by index, for CalculateTrajectoryMouse.</summary>
        public static readonly string[] ClubCodes = {
            "DR", "W2", "W3", "W4", "W5", "W6", "W7", "I1", "I2", "I3", "I4", "I5", "I6", "I7",
            "I8", "I9", "H2", "H3", "H4", "H5", "H6", "H7", "PW", "GW", "SW", "LW", "PT" };

        public static class Native
        {
            [DllImport(Library, CallingConvention = CallingConvention.Winapi, EntryPoint = "CalculateTrajectory")]
            public static extern IntPtr CalculateTrajectory(
                double ballSpeed, double vla, double hla, double spin, double ignored5,
                double windSpeed, double windDirection, double ignored8, double ignored9,
                double altitude, double temperature, double ignored12, double ignored13,
                double spinAxis);

            [DllImport(Library, CallingConvention = CallingConvention.Winapi, EntryPoint = "CalculateTrajectoryMouse")]
            public static extern IntPtr CalculateTrajectoryMouse(
                int clubIndex, double power, double launchFactor, double launchOffset, double hla,
                double windSpeed, double windDirection, double altitude, double temperature,
                double spinAxis);

            [DllImport(Library, CallingConvention = CallingConvention.Winapi, EntryPoint = "SetFolder")]
            public static extern void SetFolder(byte[] folderNulTerminated);

            [DllImport(Library, CallingConvention = CallingConvention.Winapi, EntryPoint = "SetFolderD")]
            public static extern void SetFolderD(byte[] folderNulTerminated, int code);

            [DllImport(Library, CallingConvention = CallingConvention.Winapi, EntryPoint = "testinga")]
            public static extern IntPtr testinga();
        }

        /// <summary>A measured shot: mph, degrees, rpm; wind ft/s and degrees (0 headwind); feet; Fahrenheit.</summary>
        public static TrajectoryResult CalculateTrajectory(
            double ballSpeedMph, double vlaDeg, double hlaDeg, double spinRpm, double spinAxisDeg,
            double windSpeedFtPerS = 0, double windDirectionDeg = 0, double altitudeFt = 0,
            double temperatureF = 75)
        {
            lock (ExportLock)
            {
                return ReadBlock(Native.CalculateTrajectory(ballSpeedMph, vlaDeg, hlaDeg, spinRpm, 0,
                    windSpeedFtPerS, windDirectionDeg, 0, 0, altitudeFt, temperatureF, 0, 0, spinAxisDeg));
            }
        }

        /// <summary>The same shot copied into the caller's block (BlockFloats floats), with no
        /// allocation: a host that computes many shots keeps one array.</summary>
        public static void CalculateTrajectory(float[] block,
            double ballSpeedMph, double vlaDeg, double hlaDeg, double spinRpm, double spinAxisDeg,
            double windSpeedFtPerS = 0, double windDirectionDeg = 0, double altitudeFt = 0,
            double temperatureF = 75)
        {
            if (block == null || block.Length < BlockFloats)
                throw new ArgumentException("block must hold " + BlockFloats + " floats", "block");
            lock (ExportLock)
            {
                Marshal.Copy(Native.CalculateTrajectory(ballSpeedMph, vlaDeg, hlaDeg, spinRpm, 0,
                    windSpeedFtPerS, windDirectionDeg, 0, 0, altitudeFt, temperatureF, 0, 0, spinAxisDeg),
                    block, 0, BlockFloats);
            }
        }

        /// <summary>A mouse-played shot of club 0..26 (see ClubCodes); an index outside gives no points.</summary>
        public static TrajectoryResult CalculateTrajectoryMouse(
            int clubIndex, double power = 1, double launchFactor = 1, double launchOffsetDeg = 0,
            double hlaDeg = 0, double windSpeedFtPerS = 0, double windDirectionDeg = 0,
            double altitudeFt = 0, double temperatureF = 75, double spinAxisDeg = 0)
        {
            lock (ExportLock)
            {
                return ReadBlock(Native.CalculateTrajectoryMouse(clubIndex, power, launchFactor,
                    launchOffsetDeg, hlaDeg, windSpeedFtPerS, windDirectionDeg, altitudeFt,
                    temperatureF, spinAxisDeg));
            }
        }

        /// <summary>Stores the folder bytes unchanged (up to the first NUL).</summary>
        public static void SetFolder(byte[] folder)
        {
            byte[] terminated = NulTerminated(folder);
            lock (ExportLock) Native.SetFolder(terminated);
        }

        /// <summary>Stores the folder as UTF-8 bytes.</summary>
        public static void SetFolder(string folder) { SetFolder(Encoding.UTF8.GetBytes(folder)); }

        /// <summary>Stores the folder and switches debug output on (true) or off.</summary>
        public static void SetFolderD(byte[] folder, bool debug)
        {
            byte[] terminated = NulTerminated(folder);
            lock (ExportLock) Native.SetFolderD(terminated, debug ? DebugCode : 0);
        }

        public static void SetFolderD(string folder, bool debug) { SetFolderD(Encoding.UTF8.GetBytes(folder), debug); }

        /// <summary>The 16 floats of the test block, 1.0 to 16.0.</summary>
        public static float[] TestBlock()
        {
            var values = new float[TestBlockFloats];
            Marshal.Copy(Native.testinga(), values, 0, values.Length);
            return values;
        }

        /// <summary>Copies a block the library returned into a result the host owns.</summary>
        public static TrajectoryResult ReadBlock(IntPtr block)
        {
            var floats = new float[BlockFloats];
            Marshal.Copy(block, floats, 0, BlockFloats);
            int count = (int)floats[SummaryPointCount];
            if (count < 0 || count > PointSlots) count = 0;
            var result = new TrajectoryResult
            {
                PointCount = count,
                Carry = floats[SummaryCarry],
                LandingLateral = floats[SummaryLandingLateral],
                FinalSpin = floats[SummaryFinalSpin],
                Apex = floats[SummaryApex],
                Points = new TrajectoryPoint[count],
            };
            for (int k = 0; k < count; ++k)
            {
                int at = k * PointFields;
                result.Points[k] = new TrajectoryPoint
                {
                    Downrange = floats[at + FieldDownrange], Height = floats[at + FieldHeight],
                    Lateral = floats[at + FieldLateral], Speed = floats[at + FieldSpeed],
                    Spin = floats[at + FieldSpin],
                };
            }
            return result;
        }

        static byte[] NulTerminated(byte[] bytes)
        {
            if (bytes == null) return null; // the library takes a null folder as ""
            var copy = new byte[bytes.Length + 1];
            Array.Copy(bytes, copy, bytes.Length);
            return copy;
        }
    }
}

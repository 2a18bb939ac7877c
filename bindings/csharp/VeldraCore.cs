// SPDX-License-Identifier: MIT
// C# binding of the reentrant Veldra core (veldra.dll on Windows, libveldra.so on Linux).
//
// Two layers. VeldraCore.Native declares every function of include/veldra/core.h as it is,
// with the C calling convention on every platform (also on 32-bit Windows, unlike VeldraDLL's
// exports) and pointer arguments as pointers. Over it, the types and methods a host uses:
//
//   * The structs are blittable mirrors of the header's, member for member. Each begins with
//     StructSize: make one with its Default and set what differs. Default asks the library
//     (veldra_defaults) to fill the managed struct's own size, so a later library whose
//     struct has grown fills only the members this mirror has, StructSize its size.
//   * A VeldraCore owns one Workspace (unmanaged memory, prepared, freed with it) and one
//     block: each thread takes its own instance, and instances compute at the same time
//     without locks. Shot(ref input, block, ref result) allocates nothing on the managed heap.
//   * Tables (Table) and the surfaces a shot input points at (SurfaceHandle) own unmanaged
//     memory; a Surface itself is a plain value, copied freely.
//   * A status that means "not done" becomes a VeldraException carrying the status and the
//     library's text. A shot whose numbers are not finite is not an error: the shot methods
//     return ErrorNotFinite (everything written, not to be shown as numbers).
using System;
using System.Runtime.ExceptionServices;
using System.Runtime.InteropServices;
using System.Text;

namespace Veldra
{
    /// <summary>A status of the core that means the call did not do its work.</summary>
    public class VeldraException : Exception
    {
        /// <summary>The VeldraCore.Error* status.</summary>
        public readonly int Status;
        /// <summary>For a refused text or fit shot: its line (from 1) and column; 0 otherwise.</summary>
        public readonly int Line, Column;

        public VeldraException(int status, string what)
            : base(what + ": " + VeldraCore.StatusText(status)) { Status = status; }

        public VeldraException(int status, string what, int line, int column, string detail)
            : base(what + ": " + VeldraCore.StatusText(status) + Where(line, column) +
                   (string.IsNullOrEmpty(detail) ? "" : ": " + detail))
        {
            Status = status; Line = line; Column = column;
        }

        static string Where(int line, int column)
        {
            if (line == 0) return "";
            return " at line " + line + (column != 0 ? ", column " + column : "");
        }
    }

    /// <summary>veldra_error: where and why a text was refused.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public unsafe struct VeldraError
    {
        public uint StructSize;
        public int Line;    // from 1; 0: not applicable
        public int Column;  // from 1; 0: not applicable
        public fixed byte Message[256];  // NUL-terminated

        public static readonly uint Size = (uint)Marshal.SizeOf(typeof(VeldraError));

        public static VeldraError Default
        {
            get { var v = new VeldraError(); VeldraCore.FillDefaults(VeldraCore.StructError, &v, Size, "VeldraError"); return v; }
        }

        public string MessageText()
        {
            fixed (byte* text = Message) return VeldraCore.Utf8(text, 256);
        }
    }

    /// <summary>veldra_launch: the launch of one shot. Set every field (Create does).</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct Launch
    {
        public uint StructSize;
        public double BallSpeedMph;  // launch speed (a drive: 167)
        public double VlaDeg;        // vertical launch angle (10.9)
        public double HlaDeg;        // horizontal launch angle, positive right (0)
        public double SpinRpm;       // below VeldraCore.LaunchSpinFloorRpm computed as that (2600)
        public double SpinAxisDeg;   // axis tilt, positive curves right (0)

        public static readonly uint Size = (uint)Marshal.SizeOf(typeof(Launch));

        public static unsafe Launch Default
        {
            get { var v = new Launch(); VeldraCore.FillDefaults(VeldraCore.StructLaunch, &v, Size, "Launch"); return v; }
        }

        // In the header's order: speed, vertical angle, horizontal angle, spin, spin axis.
        public static Launch Create(double ballSpeedMph, double vlaDeg, double hlaDeg, double spinRpm,
                                    double spinAxisDeg)
        {
            Launch v = Default;
            v.BallSpeedMph = ballSpeedMph; v.VlaDeg = vlaDeg; v.HlaDeg = hlaDeg;
            v.SpinRpm = spinRpm; v.SpinAxisDeg = spinAxisDeg;
            return v;
        }
    }

    /// <summary>veldra_conditions: the air. Default: still air at sea level, 75 F, 40 %.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct Conditions
    {
        public uint StructSize;
        public double WindSpeedFtS;      // feet per second, not mph (0)
        public double WindDirectionDeg;  // relative to the launch: 0 headwind, 180 tailwind (0)
        public double AltitudeFt;        // above sea level (0)
        public double TemperatureF;      // degrees Fahrenheit (75)
        public double HumidityPct;       // relative humidity (40, as VeldraDLL's exports)

        public static readonly uint Size = (uint)Marshal.SizeOf(typeof(Conditions));

        public static unsafe Conditions Default
        {
            get { var v = new Conditions(); VeldraCore.FillDefaults(VeldraCore.StructConditions, &v, Size, "Conditions"); return v; }
        }
    }

    /// <summary>veldra_range as the library keeps it (static storage); see RangeInfo.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct Range
    {
        public IntPtr Name;   // const char *
        public IntPtr Label;
        public IntPtr Unit;
        public double Low, High;
    }

    /// <summary>The plausible range of an input, a result or a surface parameter.</summary>
    public sealed class RangeInfo
    {
        public readonly string Name;   // "ball_speed_mph", "carry_yd"
        public readonly string Label;  // "ball speed"
        public readonly string Unit;   // "mph"; "" for factors, counts and flags
        public readonly double Low, High;  // inclusive; infinite where unbounded

        internal unsafe RangeInfo(Range* range)
        {
            Name = Marshal.PtrToStringAnsi(range->Name);
            Label = Marshal.PtrToStringAnsi(range->Label);
            Unit = Marshal.PtrToStringAnsi(range->Unit);
            Low = range->Low;
            High = range->High;
        }

        public bool Contains(double value) { return value >= Low && value <= High; }

        public override string ToString() { return Name + " (" + Label + ", " + Low + " to " + High + " " + Unit + ")"; }
    }

    /// <summary>veldra_surface: a ground surface by value. Fill with Named or Default.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public unsafe struct Surface
    {
        public uint StructSize;
        public fixed byte Name[32];          // NUL-terminated
        public fixed double Parameters[16];  // the library's; read and change them by name

        public static readonly uint Size = (uint)Marshal.SizeOf(typeof(Surface));

        /// <summary>"fairway" (medium).</summary>
        public static Surface Default
        {
            get { var v = new Surface(); VeldraCore.FillDefaults(VeldraCore.StructSurface, &v, Size, "Surface"); return v; }
        }

        /// <summary>"fairway", "fairway-firm", "fairway-soft", "rough", "green", "green-firm",
        /// "green-soft"; stimpFt a green's Stimpmeter reading (0: the default).</summary>
        public static Surface Named(string name, double stimpFt = 0)
        {
            if (name == null) throw new ArgumentNullException("name");
            Surface v = Default;
            VeldraCore.Check(VeldraCore.Native.veldra_surface_named(name, stimpFt, &v), "surface '" + name + "'");
            return v;
        }

        public string NameText()
        {
            fixed (byte* text = Name) return VeldraCore.Utf8(text, 32);
        }

        /// <summary>A parameter by its name (VeldraCore.SurfaceParameters).</summary>
        public double Get(string parameter)
        {
            if (parameter == null) throw new ArgumentNullException("parameter");
            double value;
            fixed (Surface* self = &this)
                VeldraCore.Check(VeldraCore.Native.veldra_surface_get(self, parameter, &value),
                                 "surface parameter '" + parameter + "'");
            return value;
        }

        /// <summary>Overrides one parameter; out of its range: VeldraException, unchanged.</summary>
        public void Set(string parameter, double value)
        {
            if (parameter == null) throw new ArgumentNullException("parameter");
            fixed (Surface* self = &this)
                VeldraCore.Check(VeldraCore.Native.veldra_surface_set(self, parameter, value),
                                 "surface parameter '" + parameter + "' = " + value);
        }

        /// <summary>What the library says of a surface outside what its sources validated (a
        /// green read outside 10-12 ft, a value beyond the fitted surfaces', the rough), or null
        /// when it lies inside. stimpFt: the reading the green was named with (0: the default);
        /// the value does not hold it.</summary>
        public string Caution(double stimpFt = 0)
        {
            byte* text = stackalloc byte[CautionChars];
            UIntPtr length;
            int status;
            fixed (Surface* self = &this)
                status = VeldraCore.Native.veldra_surface_caution(self, stimpFt, text, new UIntPtr((uint)CautionChars), &length);
            VeldraCore.Check(status, "surface caution");
            return length.ToUInt64() > 0 ? VeldraCore.Utf8(text, CautionChars) : null;
        }

        const int CautionChars = 256;  // room for any of the library's cautions, which are a line
    }

    /// <summary>veldra_terrain_sample: the ground at one point, as a terrain callback reports
    /// it. Before each call the library sets the defaults: height 0, normal straight up, no
    /// surface of its own.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public unsafe struct TerrainSample
    {
        public uint StructSize;
        public double HeightYd;          // above the tee, negative below (0)
        public fixed double Normal[3];   // upward normal (downrange, up, lateral), any length ({0, 1, 0})
        public IntPtr Surface;           // const veldra_surface * read during the call; zero: the shot's own

        public static readonly uint Size = (uint)Marshal.SizeOf(typeof(TerrainSample));

        public static TerrainSample Default
        {
            get { var v = new TerrainSample(); VeldraCore.FillDefaults(VeldraCore.StructTerrainSample, &v, Size, "TerrainSample"); return v; }
        }

        /// <summary>Sets the normal (downrange, up, lateral).</summary>
        public void SetNormal(double downrange, double up, double lateral)
        {
            fixed (double* n = Normal) { n[0] = downrange; n[1] = up; n[2] = lateral; }
        }

        /// <summary>Points the sample at a surface (null: the shot's own), alive through the shot.</summary>
        public void SetSurface(SurfaceHandle surface) { Surface = surface == null ? IntPtr.Zero : surface.Pointer; }
    }

    /// <summary>veldra_terrain_callback: the C function the library calls for the ground at
    /// (downrangeYd, lateralYd); 0 when it wrote the sample, anything else for ground it cannot
    /// report. TerrainHandle makes one of a managed TerrainFunction, which is what a host
    /// writes.</summary>
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public unsafe delegate int TerrainCallback(IntPtr user, double downrangeYd, double lateralYd, TerrainSample* sample);

    /// <summary>A host's own ground: fill sample (its defaults set) for the point and return
    /// true, or return false where there is no ground to report (the shot then fails with
    /// ErrorTerrain). An exception it throws fails the shot too and is thrown again, as it
    /// was, by the call that computed it.</summary>
    public delegate bool TerrainFunction(double downrangeYd, double lateralYd, ref TerrainSample sample);

    /// <summary>veldra_terrain: the ground a shot lands on. Default: the level ground at the
    /// tee's height; Plane a landing plane; TerrainHandle a host's own ground.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct Terrain
    {
        public uint StructSize;
        public int Kind;                   // VeldraCore.TerrainPlane or VeldraCore.TerrainCallback
        public double LandingHeightFt;     // plane: the landing's height above the tee (a green 30 ft up: 30)
        public double SlopePct;            // plane: its grade, 0 to 40
        public double SlopeDirectionDeg;   // plane: where it falls, from the target line (0 away from the tee, 90 right)
        public IntPtr Callback;            // veldra_terrain_callback; zero by default
        public IntPtr User;                // passed to the callback unchanged

        public static readonly uint Size = (uint)Marshal.SizeOf(typeof(Terrain));

        public static unsafe Terrain Default
        {
            get { var v = new Terrain(); VeldraCore.FillDefaults(VeldraCore.StructTerrain, &v, Size, "Terrain"); return v; }
        }

        /// <summary>A landing plane landingHeightFt above the tee falling slopePct per cent
        /// toward slopeDirectionDeg (0 away from the tee, 90 right, 180 toward the tee).</summary>
        public static Terrain Plane(double landingHeightFt, double slopePct = 0, double slopeDirectionDeg = 0)
        {
            Terrain v = Default;
            v.Kind = VeldraCore.TerrainPlane;
            v.LandingHeightFt = landingHeightFt; v.SlopePct = slopePct; v.SlopeDirectionDeg = slopeDirectionDeg;
            return v;
        }
    }

    /// <summary>A Terrain in unmanaged memory for a ShotInput or a Landing to point at: a plane
    /// by value, or a host's TerrainFunction behind a C callback. The handle keeps the callback's
    /// delegate referenced, so the function pointer the library calls stays valid while the
    /// handle lives: keep it alive, undisposed, while shots read it (the VeldraCore overloads
    /// that take a TerrainHandle do so for their call).</summary>
    public sealed unsafe class TerrainHandle : SafeHandle
    {
        // An exception a TerrainFunction threw on this thread, thrown again once the library has
        // returned: none may unwind through its frames.
        [ThreadStatic] static ExceptionDispatchInfo pending;

        readonly TerrainFunction function;
        readonly TerrainCallback callback;  // the delegate behind Terrain.Callback: referenced here

        public TerrainHandle(Terrain value) : base(IntPtr.Zero, true)
        {
            SetHandle(Marshal.AllocHGlobal((int)Terrain.Size));
            value.StructSize = Terrain.Size;
            *(Terrain*)handle = value;
        }

        public TerrainHandle(TerrainFunction function) : base(IntPtr.Zero, true)
        {
            if (function == null) throw new ArgumentNullException("function");
            this.function = function;
            callback = Call;
            Terrain value = Terrain.Default;
            value.Kind = VeldraCore.TerrainCallback;
            value.Callback = Marshal.GetFunctionPointerForDelegate(callback);
            SetHandle(Marshal.AllocHGlobal((int)Terrain.Size));
            *(Terrain*)handle = value;
        }

        /// <summary>A landing plane (Terrain.Plane) in its handle.</summary>
        public static TerrainHandle Plane(double landingHeightFt, double slopePct = 0, double slopeDirectionDeg = 0)
        {
            return new TerrainHandle(Terrain.Plane(landingHeightFt, slopePct, slopeDirectionDeg));
        }

        public IntPtr Pointer
        {
            get
            {
                if (IsClosed) throw new ObjectDisposedException("TerrainHandle");
                return handle;
            }
        }

        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }

        protected override bool ReleaseHandle()
        {
            Marshal.FreeHGlobal(handle);
            return true;
        }

        // The C callback: the managed function on a copy of the library's sample, the copy
        // written back only as far as the library's struct_size reaches.
        int Call(IntPtr user, double downrangeYd, double lateralYd, TerrainSample* sample)
        {
            if (pending != null) return 1;  // one failure ends the shot: no more managed calls for it
            try
            {
                TerrainSample value = TerrainSample.Default;
                uint size = Math.Min(sample->StructSize, TerrainSample.Size);
                Buffer.MemoryCopy(sample, &value, TerrainSample.Size, size);
                if (!function(downrangeYd, lateralYd, ref value)) return 1;
                value.StructSize = sample->StructSize;
                Buffer.MemoryCopy(&value, sample, size, size);
                return 0;
            }
            catch (Exception error)
            {
                pending = ExceptionDispatchInfo.Capture(error);
                return 1;
            }
        }

        internal static void Clear() { pending = null; }

        // Throws, with its own stack trace, what a TerrainFunction threw during the last call.
        internal static void ThrowPending()
        {
            ExceptionDispatchInfo raised = pending;
            pending = null;
            if (raised != null) raised.Throw();
        }
    }

    /// <summary>veldra_shot_input: one shot to compute.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct ShotInput
    {
        public uint StructSize;
        public Launch Launch;          // set every field
        public Conditions Conditions;  // Conditions.Default
        public IntPtr Table;           // const veldra_table *; zero: the built-in table
        public IntPtr Surface;         // const veldra_surface *; zero: the flight only
        public IntPtr Terrain;         // const veldra_terrain *; zero: level ground at the tee's height
        public int Model;              // VeldraCore.ModelClassic (the default) or VeldraCore.ModelMeasured

        public static readonly uint Size = (uint)Marshal.SizeOf(typeof(ShotInput));

        public static unsafe ShotInput Default
        {
            get { var v = new ShotInput(); VeldraCore.FillDefaults(VeldraCore.StructShotInput, &v, Size, "ShotInput"); return v; }
        }

        public static ShotInput Create(Launch launch) { ShotInput v = Default; v.Launch = launch; return v; }

        public static ShotInput Create(Launch launch, Conditions conditions)
        {
            ShotInput v = Default; v.Launch = launch; v.Conditions = conditions; return v;
        }

        /// <summary>A shot of launch in conditions flown with model (VeldraCore.ModelClassic or
        /// VeldraCore.ModelMeasured; a library that does not compute the model refuses the shot
        /// with ErrorOutOfRange).</summary>
        public static ShotInput Create(Launch launch, Conditions conditions, int model)
        {
            ShotInput v = Create(launch, conditions); v.Model = model; return v;
        }

        /// <summary>Points the input at a table (null: the built-in one). The table must stay
        /// alive, undisposed, while shots read this input.</summary>
        public void SetTable(Veldra.Table table) { Table = table == null ? IntPtr.Zero : table.Pointer; }

        /// <summary>Points the input at a surface (null: the flight only), which must stay
        /// alive, undisposed, while shots read this input.</summary>
        public void SetSurface(SurfaceHandle surface) { Surface = surface == null ? IntPtr.Zero : surface.Pointer; }

        /// <summary>Points the input at a terrain (null: level ground), which must stay alive,
        /// undisposed, while shots read this input.</summary>
        public void SetTerrain(TerrainHandle terrain) { Terrain = terrain == null ? IntPtr.Zero : terrain.Pointer; }
    }

    /// <summary>veldra_ground: what the ground phase did after a landing.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct Ground
    {
        public uint StructSize;
        public int Computed;            // 1 when a ground phase ran
        public double RollYd;           // TotalYd - carry
        public double TotalYd;          // tee (or the given landing's pitch mark) to rest
        public double RestDownrangeYd;
        public double RestLateralYd;
        public double TimeToRestS;      // since the launch (or the given landing)
        public int Bounces;
        public int SpunBack;            // 1 when the ball stopped behind its touchdown

        public static readonly uint Size = (uint)Marshal.SizeOf(typeof(Ground));

        public static unsafe Ground Default
        {
            get { var v = new Ground(); VeldraCore.FillDefaults(VeldraCore.StructGround, &v, Size, "Ground"); return v; }
        }
    }

    /// <summary>veldra_shot_result: what a shot did. Every quantity is also read by name
    /// through VeldraCore.ResultFields and ResultValue.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct ShotResult
    {
        public uint StructSize;
        public int Landed;               // 1 when the flight came down within 19.99 s
        public double CarryYd;           // the block's carry (a drive: 281.06)
        public double LandingLateralYd;
        public double ApexYd;
        public double LateSpinRpm;
        public double ApexTimeS;
        public double GreatestHeightYd;
        public double LateralCurveYd;
        public double HangTimeS;
        public double DescentDeg;        // below the horizontal at the landing (a drive: about 40)
        public double LandingSpeedMph;
        public double LandingSpinRpm;
        public double CorrectionFactor;
        public Ground Ground;            // Computed 0 without a surface
        public double LandingDownrangeYd;
        public double LandingHeightYd;   // the ground's height above the tee at the touchdown
        public double RestHeightYd;      // the ground's height where the ball stopped
        public int AtRest;               // 1 when the ground phase ended with the ball at rest

        public static readonly uint Size = (uint)Marshal.SizeOf(typeof(ShotResult));

        public static unsafe ShotResult Default
        {
            get { var v = new ShotResult(); VeldraCore.FillDefaults(VeldraCore.StructShotResult, &v, Size, "ShotResult"); return v; }
        }
    }

    /// <summary>veldra_path_point: the ball at one time.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct PathPoint
    {
        public uint StructSize;
        public int Phase;                     // VeldraCore.Phase*
        public double TimeS;                  // since the launch (the landing after Bounce)
        public double DownrangeYd;
        public double HeightYd;               // above the tee; 0 on the ground
        public double LateralYd;
        public double DownrangeVelocityYdS;
        public double HeightVelocityYdS;
        public double LateralVelocityYdS;
        public double SpeedMph;
        public double SpinRpm;

        public static readonly uint Size = (uint)Marshal.SizeOf(typeof(PathPoint));

        public static unsafe PathPoint Default
        {
            get { var v = new PathPoint(); VeldraCore.FillDefaults(VeldraCore.StructPathPoint, &v, Size, "PathPoint"); return v; }
        }
    }

    /// <summary>veldra_landing: a landing for the ground phase alone. Default: a drive's,
    /// 60 mph at 40 deg with 2500 rpm.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct Landing
    {
        public uint StructSize;
        public double SpeedMph;
        public double AngleDeg;   // below the horizontal
        public double SpinRpm;    // backspin positive
        public IntPtr Terrain;    // const veldra_terrain *: the ground at the pitch mark; zero: level

        public static readonly uint Size = (uint)Marshal.SizeOf(typeof(Landing));

        public static unsafe Landing Default
        {
            get { var v = new Landing(); VeldraCore.FillDefaults(VeldraCore.StructLanding, &v, Size, "Landing"); return v; }
        }

        /// <summary>Points the landing at a terrain (null: level), alive while it is bounced.</summary>
        public void SetTerrain(TerrainHandle terrain) { Terrain = terrain == null ? IntPtr.Zero : terrain.Pointer; }
    }

    /// <summary>veldra_swing: a mouse-played swing. Default: a full swing of the driver.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct Swing
    {
        public uint StructSize;
        public int ClubIndex;          // 0..26 (VeldraCore.ClubCode)
        public double Power;           // multiplies ball speed and spin (1)
        public double LaunchFactor;    // multiplies the club's launch angle (1)
        public double LaunchOffsetDeg; // added to the scaled launch angle (0)
        public double HlaDeg;
        public double SpinAxisDeg;     // adds 10 rpm per degree and tilts the axis

        public static readonly uint Size = (uint)Marshal.SizeOf(typeof(Swing));

        public static unsafe Swing Default
        {
            get { var v = new Swing(); VeldraCore.FillDefaults(VeldraCore.StructSwing, &v, Size, "Swing"); return v; }
        }
    }

    /// <summary>veldra_draws: a mouse shot's two scatter draws, 0..32767 each.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct Draws
    {
        public uint StructSize;
        public int Spin;
        public int BallSpeed;

        public static readonly uint Size = (uint)Marshal.SizeOf(typeof(Draws));

        public static unsafe Draws Default
        {
            get { var v = new Draws(); VeldraCore.FillDefaults(VeldraCore.StructDraws, &v, Size, "Draws"); return v; }
        }
    }

    /// <summary>veldra_fit_shot: one measured shot for Table.Fit.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct FitShot
    {
        public uint StructSize;
        public Launch Launch;
        public Conditions Conditions;
        public double MeasuredCarryYd;
        public double MeasuredApexYd;  // NaN: not measured (the default)
        public int Group;              // 0: a group of its own

        public static readonly uint Size = (uint)Marshal.SizeOf(typeof(FitShot));

        public static unsafe FitShot Default
        {
            get { var v = new FitShot(); VeldraCore.FillDefaults(VeldraCore.StructFitShot, &v, Size, "FitShot"); return v; }
        }
    }

    /// <summary>veldra_task_callback: one of a fit's tasks, which a RunTasksCallback calls once
    /// for each index.</summary>
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate void TaskCallback(IntPtr taskContext, UIntPtr index);

    /// <summary>veldra_run_tasks_callback: runs count tasks on the host's threads and returns 0
    /// once all have returned (anything else: the library runs those that did not run).</summary>
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate int RunTasksCallback(IntPtr user, UIntPtr count, TaskCallback task, IntPtr taskContext);

    /// <summary>veldra_progress_callback: how far a fit has come, 0 to 1, on the calling
    /// thread.</summary>
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate void ProgressCallback(IntPtr user, double doneFraction);

    /// <summary>veldra_fit_options.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct FitOptions
    {
        public uint StructSize;
        public double ApexWeight;  // weight of apex errors against carry errors (0)
        public double Smoothness;  // 0: chosen by cross-validation
        public int Folds;          // 2..100 (5)
        public int Model;          // VeldraCore.ModelClassic (the default) or VeldraCore.ModelMeasured
        public IntPtr RunTasks;    // veldra_run_tasks_callback: the host's runner of the flights (IntPtr.Zero: the calling thread)
        public IntPtr Progress;    // veldra_progress_callback (IntPtr.Zero: none)
        public IntPtr User;        // passed to both unchanged

        public static readonly uint Size = (uint)Marshal.SizeOf(typeof(FitOptions));

        public static unsafe FitOptions Default
        {
            get { var v = new FitOptions(); VeldraCore.FillDefaults(VeldraCore.StructFitOptions, &v, Size, "FitOptions"); return v; }
        }
    }

    /// <summary>veldra_fit_report.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct FitReport
    {
        public uint StructSize;
        public double Smoothness;
        public double CarryRmseBeforeYd;
        public double CarryRmseAfterYd;
        public double CarryRmseCvYd;     // NaN when not cross-validated
        public double ApexRmseBeforeYd;  // NaN without apexes
        public double ApexRmseAfterYd;
        public double ApexRmseCvYd;
        public int Shots;
        public int TouchedCells;
        public int PinnedCells;
        public int ClampedShots;

        public static readonly uint Size = (uint)Marshal.SizeOf(typeof(FitReport));

        public static unsafe FitReport Default
        {
            get { var v = new FitReport(); VeldraCore.FillDefaults(VeldraCore.StructFitReport, &v, Size, "FitReport"); return v; }
        }
    }

    /// <summary>The memory of one workspace (about 600 KB, unmanaged), prepared when made and
    /// freed when disposed or collected. One computation at a time: a second thread gets
    /// ErrorBusy. VeldraCore owns one; Native calls take its DangerousGetHandle().</summary>
    public sealed class Workspace : SafeHandle
    {
        public readonly long Bytes;

        public Workspace() : base(IntPtr.Zero, true)
        {
            ulong size = VeldraCore.Native.veldra_workspace_size().ToUInt64();
            Bytes = (long)size;
            SetHandle(Marshal.AllocHGlobal(new IntPtr(Bytes)));
            VeldraCore.Check(VeldraCore.Native.veldra_workspace_prepare(handle, new UIntPtr(size)), "workspace");
        }

        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }

        protected override bool ReleaseHandle()
        {
            Marshal.FreeHGlobal(handle);
            return true;
        }
    }

    /// <summary>A correction table in unmanaged memory: a copy of the built-in one, parsed,
    /// or fitted. Table.Builtin is the library's own and cannot be changed.</summary>
    public sealed unsafe class Table : SafeHandle
    {
        static Table builtin;

        /// <summary>True for Builtin, whose factors the library keeps.</summary>
        public readonly bool IsReadOnly;

        Table(IntPtr memory, bool owned) : base(IntPtr.Zero, owned)
        {
            SetHandle(memory);
            IsReadOnly = !owned;
        }

        /// <summary>A copy of the built-in table.</summary>
        public Table() : this(Marshal.AllocHGlobal(new IntPtr((long)Bytes)), true)
        {
            VeldraCore.Check(VeldraCore.Native.veldra_table_copy(handle, IntPtr.Zero), "table copy");
        }

        /// <summary>veldra_table_size().</summary>
        public static ulong Bytes { get { return VeldraCore.Native.veldra_table_size().ToUInt64(); } }

        /// <summary>The table built into the library.</summary>
        public static Table Builtin
        {
            get
            {
                if (builtin == null) builtin = new Table(VeldraCore.Native.veldra_table_builtin(), false);
                return builtin;
            }
        }

        /// <summary>The table a shot of the model flies when given none: Builtin for
        /// ModelClassic, factors of 1 for ModelMeasured (read-only).</summary>
        public static Table BuiltinFor(int model)
        {
            if (model == VeldraCore.ModelClassic) return Builtin;
            IntPtr table = VeldraCore.Native.veldra_table_builtin_for_model(model);
            if (table == IntPtr.Zero) throw new ArgumentOutOfRangeException("model", model, "the library has no table for this model");
            return new Table(table, false);
        }

        /// <summary>The address a ShotInput or a Native call takes; valid while this table is.</summary>
        public IntPtr Pointer
        {
            get
            {
                if (IsClosed) throw new ObjectDisposedException("Table");
                return handle;
            }
        }

        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }

        protected override bool ReleaseHandle()
        {
            Marshal.FreeHGlobal(handle);
            return true;
        }

        // The built-in table is everyone's: a using block around Builtin must not close it.
        protected override void Dispose(bool disposing)
        {
            if (!IsReadOnly) base.Dispose(disposing);
        }

        /// <summary>A copy of source (null: the built-in table).</summary>
        public static Table CopyOf(Table source)
        {
            var table = new Table();
            table.CopyFrom(source);
            return table;
        }

        /// <summary>Overwrites this table with source (null: the built-in table).</summary>
        public void CopyFrom(Table source)
        {
            RefuseReadOnly();
            VeldraCore.Check(VeldraCore.Native.veldra_table_copy(Pointer, PointerOf(source)), "table copy");
            GC.KeepAlive(source);
        }

        /// <summary>A table from CSV text (header row, rows 0 to 220 mph of 13 factors).
        /// Refused: VeldraException with the line and column.</summary>
        public static Table Parse(string text, bool allowExtreme = false)
        {
            if (text == null) throw new ArgumentNullException("text");
            return Parse(Encoding.UTF8.GetBytes(text), allowExtreme);
        }

        public static Table Parse(byte[] text, bool allowExtreme = false)
        {
            if (text == null) throw new ArgumentNullException("text");
            var table = new Table();
            VeldraError error = VeldraError.Default;
            int status;
            fixed (byte* bytes = text)
                status = VeldraCore.Native.veldra_table_parse(bytes, new UIntPtr((uint)text.Length),
                    allowExtreme ? VeldraCore.ParseAllowExtreme : 0u, table.handle, &error);
            if (status != VeldraCore.Ok)
            {
                table.Dispose();
                throw new VeldraException(status, "table text", error.Line, error.Column, error.MessageText());
            }
            return table;
        }

        /// <summary>The table as CSV text, the parse's format.</summary>
        public string Format()
        {
            IntPtr self = Pointer;
            UIntPtr length;
            int status = VeldraCore.Native.veldra_table_format(self, null, UIntPtr.Zero, &length);
            if (status != VeldraCore.ErrorBufferTooSmall) VeldraCore.Check(status, "table format");
            var text = new byte[length.ToUInt64() + 1];
            fixed (byte* buffer = text)
                VeldraCore.Check(VeldraCore.Native.veldra_table_format(self, buffer, new UIntPtr((uint)text.Length), &length),
                                 "table format");
            GC.KeepAlive(this);
            return Encoding.UTF8.GetString(text, 0, (int)length.ToUInt64());
        }

        /// <summary>"sha256:" and 16 hex digits of the formatted text.</summary>
        public string Hash()
        {
            byte* hash = stackalloc byte[VeldraCore.TableHashChars];
            VeldraCore.Check(VeldraCore.Native.veldra_table_hash(Pointer, hash), "table hash");
            GC.KeepAlive(this);
            return VeldraCore.Utf8(hash, VeldraCore.TableHashChars);
        }

        /// <summary>The factor of row 0..22 (0 to 220 mph) and column 0..12 (0 to 12000 rpm).</summary>
        public double Factor(int row, int column)
        {
            double factor;
            VeldraCore.Check(VeldraCore.Native.veldra_table_factor(Pointer, row, column, &factor),
                             "table factor [" + row + ", " + column + "]");
            GC.KeepAlive(this);
            return factor;
        }

        public void SetFactor(int row, int column, double factor)
        {
            RefuseReadOnly();
            VeldraCore.Check(VeldraCore.Native.veldra_table_set_factor(Pointer, row, column, factor),
                             "table factor [" + row + ", " + column + "] = " + factor);
            GC.KeepAlive(this);
        }

        /// <summary>The factor a shot of this speed and spin reads.</summary>
        public double Lookup(double ballSpeedMph, double spinRpm)
        {
            double factor;
            VeldraCore.Check(VeldraCore.Native.veldra_table_lookup(Pointer, ballSpeedMph, spinRpm, &factor),
                             "table lookup");
            GC.KeepAlive(this);
            return factor;
        }

        /// <summary>Fits a table to measured shots from start (null: the built-in table).
        /// A refused shot: VeldraException whose Line is its index + 1.</summary>
        public static Table Fit(FitShot[] shots, Table start, FitOptions options, out FitReport report)
        {
            if (shots == null) throw new ArgumentNullException("shots");
            if (shots.Length > 0 && shots[0].StructSize != FitShot.Size)
                throw new VeldraException(VeldraCore.ErrorStructSize, "fit shots[0].StructSize " + shots[0].StructSize +
                                          " in an array of FitShot (" + FitShot.Size + ")");
            var fitted = new Table();
            report = FitReport.Default;
            VeldraError error = VeldraError.Default;
            int status;
            fixed (FitShot* s = shots)
            fixed (FitReport* r = &report)
                status = VeldraCore.Native.veldra_fit(s, new UIntPtr((uint)shots.Length), PointerOf(start), &options,
                                                      fitted.handle, r, &error);
            GC.KeepAlive(start);
            if (status != VeldraCore.Ok)
            {
                fitted.Dispose();
                throw new VeldraException(status, "fit", error.Line, error.Column, error.MessageText());
            }
            return fitted;
        }

        static IntPtr PointerOf(Table table) { return table == null ? IntPtr.Zero : table.Pointer; }

        void RefuseReadOnly()
        {
            if (IsReadOnly) throw new InvalidOperationException("the built-in table cannot be changed: copy it (new Table())");
        }
    }

    /// <summary>A Surface in unmanaged memory, for a ShotInput to point at (SetSurface).</summary>
    public sealed unsafe class SurfaceHandle : SafeHandle
    {
        public SurfaceHandle(Surface value) : base(IntPtr.Zero, true)
        {
            SetHandle(Marshal.AllocHGlobal((int)Surface.Size));
            Value = value;
        }

        public static SurfaceHandle Named(string name, double stimpFt = 0)
        {
            return new SurfaceHandle(Surface.Named(name, stimpFt));
        }

        /// <summary>A copy of the surface held; setting it copies the value in.</summary>
        public Surface Value
        {
            get { return *(Surface*)Pointer; }
            set { value.StructSize = Surface.Size; *(Surface*)Pointer = value; }
        }

        public IntPtr Pointer
        {
            get
            {
                if (IsClosed) throw new ObjectDisposedException("SurfaceHandle");
                return handle;
            }
        }

        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }

        protected override bool ReleaseHandle()
        {
            Marshal.FreeHGlobal(handle);
            return true;
        }
    }

    /// <summary>One workspace of the core and the block of its last shot; everything else of
    /// the core as static members.</summary>
    public sealed unsafe class VeldraCore : IDisposable
    {
        const string Library = "veldra";

        // include/veldra/core.h's constants under their camel-case names (VELDRA_ERROR_NOT_FINITE
        // is ErrorNotFinite); the binding's tests hold them to the header.
        public const int Ok = 0;
        public const int ErrorNullArgument = 1;
        public const int ErrorOutOfRange = 2;
        public const int ErrorNotFinite = 3;
        public const int ErrorParse = 4;
        public const int ErrorBufferTooSmall = 5;
        public const int ErrorUnknownName = 6;
        public const int ErrorNoMemory = 7;
        public const int ErrorNoData = 8;
        public const int ErrorInternal = 9;
        public const int ErrorStructSize = 10;
        public const int ErrorNotPrepared = 11;
        public const int ErrorBusy = 12;
        public const int ErrorTerrain = 13;
        public const int ErrorWrongModel = 14;
        public const double LaunchSpinFloorRpm = 900.0;
        public const int InputBallSpeed = 0;
        public const int InputVla = 1;
        public const int InputHla = 2;
        public const int InputSpin = 3;
        public const int InputSpinAxis = 4;
        public const int InputWindSpeed = 5;
        public const int InputWindDirection = 6;
        public const int InputAltitude = 7;
        public const int InputTemperature = 8;
        public const int InputHumidity = 9;
        public const int InputPower = 10;
        public const int InputLaunchFactor = 11;
        public const int InputLaunchOffset = 12;
        public const int InputStimp = 13;
        public const int InputLandingHeight = 14;
        public const int InputSlope = 15;
        public const int InputSlopeDirection = 16;
        public const int InputCount = 17;
        public const int ModelClassic = 0;
        public const int ModelMeasured = 1;
        public const int TerrainPlane = 0;
        public const int TerrainCallback = 1;
        public const int WorkspaceAlign = 8;
        public const int TableRows = 23;
        public const int TableColumns = 13;
        public const int TableHashChars = 24;
        public const double FactorMin = 0.001;
        public const double FactorMax = 2.0;
        public const double FactorPlausibleMin = 0.5;
        public const uint ParseAllowExtreme = 1;
        public const int TableTextMaxBytes = 1048576;
        public const int CoreBlockFloats = VeldraLibrary.BlockFloats;
        public const int PhaseFlight = 0;
        public const int PhaseBounce = 1;
        public const int PhaseRoll = 2;
        public const int PhaseRest = 3;
        public const int PathFramesMax = 1000000;
        public const int CoreClubCount = 27;
        // The structs veldra_defaults fills, by kind.
        public const int StructError = 1;
        public const int StructLaunch = 2;
        public const int StructConditions = 3;
        public const int StructSurface = 4;
        public const int StructShotInput = 5;
        public const int StructGround = 6;
        public const int StructShotResult = 7;
        public const int StructPathPoint = 8;
        public const int StructLanding = 9;
        public const int StructSwing = 10;
        public const int StructDraws = 11;
        public const int StructFitShot = 12;
        public const int StructFitOptions = 13;
        public const int StructFitReport = 14;
        public const int StructTerrain = 15;
        public const int StructTerrainSample = 16;

        // The ground path's most points (veldra_ground_path).
        public const int GroundPathMax = 512;

        /// <summary>Every function of core.h, as declared there.</summary>
        public static unsafe class Native
        {
            // status and version
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern IntPtr veldra_status_text(int status);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_defaults(int kind, IntPtr value, UIntPtr structSize);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern IntPtr veldra_version();
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_version_number();

            // inputs
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern Range* veldra_input_range(int input);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_check_launch(Launch* launch, Conditions* conditions, int* failedInput);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_altitude_from_pressure(double pressureHpa, double* altitudeFt);

            // workspace
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern UIntPtr veldra_workspace_size();
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_workspace_prepare(IntPtr workspace, UIntPtr bytes);

            // tables (veldra_table * as IntPtr: the type is opaque)
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern UIntPtr veldra_table_size();
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern IntPtr veldra_table_builtin();
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern IntPtr veldra_table_builtin_for_model(int model);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_table_copy(IntPtr destination, IntPtr source);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_table_parse(byte* text, UIntPtr length, uint flags, IntPtr table, VeldraError* error);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_table_format(IntPtr table, byte* buffer, UIntPtr capacity, UIntPtr* length);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_table_hash(IntPtr table, byte* hash);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_table_factor(IntPtr table, int row, int column, double* factor);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_table_set_factor(IntPtr table, int row, int column, double factor);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_table_lookup(IntPtr table, double ballSpeedMph, double spinRpm, double* factor);

            // surfaces (names are ASCII)
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_surface_named([MarshalAs(UnmanagedType.LPStr)] string name, double stimpFt, Surface* surface);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern IntPtr veldra_surface_name(int index);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern Range* veldra_surface_parameter(int index);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_surface_get(Surface* surface, [MarshalAs(UnmanagedType.LPStr)] string parameter, double* value);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_surface_set(Surface* surface, [MarshalAs(UnmanagedType.LPStr)] string parameter, double value);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_surface_caution(Surface* surface, double stimpFt, byte* text, UIntPtr capacity, UIntPtr* length);

            // shots
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_shot(IntPtr workspace, ShotInput* input, float* block, ShotResult* result);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_shots(IntPtr workspace, UIntPtr count, ShotInput* inputs, float* blocks,
                                                  ShotResult* results, int* statuses);

            // results
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern Range* veldra_result_field(int index);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_result_value(ShotResult* result, int index, double* value);

            // the path
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_path_at(IntPtr workspace, double timeS, PathPoint* point);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_path_end(IntPtr workspace, double* endTimeS);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_path_frames(IntPtr workspace, double framesPerSecond, PathPoint* points,
                                                        UIntPtr capacity, UIntPtr* count);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_ground_path(IntPtr workspace, PathPoint* points, UIntPtr capacity, UIntPtr* count);

            // landings
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_bounce(IntPtr workspace, Landing* landing, Conditions* conditions,
                                                   Surface* surface, Ground* ground);

            // mouse shots
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern IntPtr veldra_club_code(int clubIndex);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern IntPtr veldra_model_name(int model);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_club_index([MarshalAs(UnmanagedType.LPStr)] string code);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_scatter_draws(long calendarSecond, Draws* draws);
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_mouse_launch(Swing* swing, Draws* draws, Launch* launch);

            // calibration
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int veldra_fit(FitShot* shots, UIntPtr count, IntPtr start, FitOptions* options,
                                                IntPtr fitted, FitReport* report, VeldraError* error);
        }

        readonly Workspace workspace;

        /// <summary>The block of the last Shot(ref input, ref result): VeldraLibrary.BlockFloats
        /// floats laid out as VeldraLibrary's constants say.</summary>
        public readonly float[] Block = new float[VeldraLibrary.BlockFloats];

        public VeldraCore() { workspace = new Workspace(); }

        /// <summary>The workspace this instance computes in.</summary>
        public Workspace Workspace { get { return workspace; } }

        public void Dispose() { workspace.Dispose(); }

        // ------------------------------------------------------------ shots

        /// <summary>Computes a shot into block (null: none; else at least BlockFloats floats) and
        /// result (written as far as its StructSize reaches). Allocates nothing. Returns Ok or
        /// ErrorNotFinite (written, but some numbers are not finite: do not show them); any
        /// other status is a VeldraException.</summary>
        public int Shot(ref ShotInput input, float[] block, ref ShotResult result)
        {
            if (block != null && block.Length < VeldraLibrary.BlockFloats) throw BlockTooShort("block", 1);
            bool held = false;
            try
            {
                workspace.DangerousAddRef(ref held);
                int status;
                TerrainHandle.Clear();
                fixed (ShotInput* i = &input)
                fixed (float* b = block)
                fixed (ShotResult* r = &result)
                    status = Native.veldra_shot(workspace.DangerousGetHandle(), i, b, r);
                TerrainHandle.ThrowPending();
                return ShotStatus(status, "shot");
            }
            finally
            {
                if (held) workspace.DangerousRelease();
            }
        }

        /// <summary>The shot into this instance's Block.</summary>
        public int Shot(ref ShotInput input, ref ShotResult result) { return Shot(ref input, Block, ref result); }

        /// <summary>The shot on terrain (null: the input's own), which is kept alive through
        /// the call; the input is not changed. What the terrain's TerrainFunction throws is
        /// thrown from here.</summary>
        public int Shot(ref ShotInput input, TerrainHandle terrain, float[] block, ref ShotResult result)
        {
            ShotInput on = input;
            bool held = false;
            try
            {
                if (terrain != null)
                {
                    terrain.DangerousAddRef(ref held);
                    on.Terrain = terrain.DangerousGetHandle();
                }
                return Shot(ref on, block, ref result);
            }
            finally
            {
                if (held) terrain.DangerousRelease();
                GC.KeepAlive(terrain);
            }
        }

        /// <summary>Many shots at once, each as Shot computes it alone: inputs[0..count), blocks
        /// (null, or count * BlockFloats floats), results (null, or count; each computed shot's
        /// written whole, StructSize included; a refused shot's untouched), statuses (count)
        /// each shot's status. Returns Ok when every shot is, else the first failing shot's
        /// status (the others computed); a call refused as a whole (a workspace in use,
        /// inputs[0] of another size than ShotInput's) is a VeldraException.</summary>
        public int Shots(int count, ShotInput[] inputs, float[] blocks, ShotResult[] results, int[] statuses)
        {
            if (inputs == null) throw new ArgumentNullException("inputs");
            if (statuses == null) throw new ArgumentNullException("statuses");
            if (count < 0 || count > inputs.Length || count > statuses.Length ||
                (results != null && count > results.Length))
                throw new ArgumentOutOfRangeException("count", count, "more shots than the arrays hold");
            if (blocks != null && blocks.Length / VeldraLibrary.BlockFloats < count) throw BlockTooShort("blocks", count);
            if (count == 0) return Ok;
            // A managed array's elements lie Size bytes apart: the stride the library takes from
            // the first element must be that.
            if (inputs[0].StructSize != ShotInput.Size)
                throw new VeldraException(ErrorStructSize, "shots: inputs[0].StructSize " + inputs[0].StructSize +
                                          " in an array of ShotInput (" + ShotInput.Size + ")");
            // The library strides the results by the first one's size and gives that size to
            // every result it writes: the others' StructSize needs no setting.
            if (results != null) results[0].StructSize = ShotResult.Size;
            const int NotReported = -1;
            for (int i = 0; i < count; ++i) statuses[i] = NotReported;
            bool held = false;
            try
            {
                workspace.DangerousAddRef(ref held);
                int status;
                fixed (ShotInput* i = inputs)
                fixed (float* b = blocks)
                fixed (ShotResult* r = results)
                fixed (int* s = statuses)
                {
                    TerrainHandle.Clear();
                    status = Native.veldra_shots(workspace.DangerousGetHandle(), new UIntPtr((uint)count), i, b, r, s);
                    TerrainHandle.ThrowPending();
                }
                if (status != Ok && statuses[0] == NotReported) throw new VeldraException(status, "shots");
                return status;
            }
            finally
            {
                if (held) workspace.DangerousRelease();
            }
        }

        // ------------------------------------------------------------ the path

        /// <summary>The ball at timeS on the last shot's (or landing's) path, written as far as
        /// point's StructSize reaches. Allocates nothing.</summary>
        public void PathAt(double timeS, ref PathPoint point)
        {
            bool held = false;
            try
            {
                workspace.DangerousAddRef(ref held);
                int status;
                fixed (PathPoint* p = &point) status = Native.veldra_path_at(workspace.DangerousGetHandle(), timeS, p);
                if (status != Ok) throw new VeldraException(status, "path at " + timeS + " s");
            }
            finally
            {
                if (held) workspace.DangerousRelease();
            }
        }

        public PathPoint PathAt(double timeS)
        {
            PathPoint point = PathPoint.Default;
            PathAt(timeS, ref point);
            return point;
        }

        /// <summary>When the path ends (at rest; 19.99 s for a flight that never landed).</summary>
        public double PathEnd()
        {
            bool held = false;
            try
            {
                workspace.DangerousAddRef(ref held);
                double end;
                int status = Native.veldra_path_end(workspace.DangerousGetHandle(), &end);
                if (status != Ok) throw new VeldraException(status, "path end");
                return end;
            }
            finally
            {
                if (held) workspace.DangerousRelease();
            }
        }

        /// <summary>The number of frames PathFrames writes at this rate.</summary>
        public int PathFrameCount(double framesPerSecond) { return PathFrames(framesPerSecond, null); }

        /// <summary>The path at a fixed frame rate, frame i at i / framesPerSecond up to the end
        /// state, into points (null: only counted); returns the number of frames. An array too
        /// short is a VeldraException (ErrorBufferTooSmall) that names the number needed.</summary>
        public int PathFrames(double framesPerSecond, PathPoint[] points)
        {
            if (points != null && points.Length > 0) points[0].StructSize = PathPoint.Size;
            bool held = false;
            try
            {
                workspace.DangerousAddRef(ref held);
                UIntPtr count;
                int status;
                fixed (PathPoint* p = points)
                    status = Native.veldra_path_frames(workspace.DangerousGetHandle(), framesPerSecond, p,
                                                       new UIntPtr(points == null ? 0u : (uint)points.Length), &count);
                if (status == ErrorBufferTooSmall && points == null) return (int)count.ToUInt64();
                if (status != Ok)
                    throw new VeldraException(status, "path frames at " + framesPerSecond + " per second" +
                                              (status == ErrorBufferTooSmall ? " (" + count + " needed)" : ""));
                return (int)count.ToUInt64();
            }
            finally
            {
                if (held) workspace.DangerousRelease();
            }
        }

        public PathPoint[] PathFrames(double framesPerSecond)
        {
            var points = new PathPoint[PathFrameCount(framesPerSecond)];
            PathFrames(framesPerSecond, points);
            return points;
        }

        /// <summary>The ground phase's own points, touchdown to rest, into points (up to
        /// GroundPathMax; null: only counted); returns their number (0 without a ground phase).</summary>
        public int GroundPath(PathPoint[] points)
        {
            if (points != null && points.Length > 0) points[0].StructSize = PathPoint.Size;
            bool held = false;
            try
            {
                workspace.DangerousAddRef(ref held);
                UIntPtr count;
                int status;
                fixed (PathPoint* p = points)
                    status = Native.veldra_ground_path(workspace.DangerousGetHandle(), p,
                                                       new UIntPtr(points == null ? 0u : (uint)points.Length), &count);
                if (status == ErrorBufferTooSmall && points == null) return (int)count.ToUInt64();
                if (status != Ok)
                    throw new VeldraException(status, "ground path" +
                                              (status == ErrorBufferTooSmall ? " (" + count + " needed)" : ""));
                return (int)count.ToUInt64();
            }
            finally
            {
                if (held) workspace.DangerousRelease();
            }
        }

        public PathPoint[] GroundPath()
        {
            var points = new PathPoint[GroundPath(null)];
            GroundPath(points);
            return points;
        }

        // ------------------------------------------------------------ landings

        /// <summary>The ground phase alone from a landing at the origin, in conditions' wind, on
        /// surface; the workspace keeps its path. Returns Ok or ErrorNotFinite.</summary>
        public int Bounce(ref Landing landing, ref Conditions conditions, ref Surface surface, ref Ground ground)
        {
            fixed (Conditions* c = &conditions) return Bounce(ref landing, c, ref surface, ref ground);
        }

        /// <summary>The same in still air.</summary>
        public int Bounce(ref Landing landing, ref Surface surface, ref Ground ground)
        {
            return Bounce(ref landing, (Conditions*)null, ref surface, ref ground);
        }

        /// <summary>The same on terrain (null: the landing's own), kept alive through the call;
        /// the landing is not changed.</summary>
        public int Bounce(ref Landing landing, TerrainHandle terrain, ref Surface surface, ref Ground ground)
        {
            Landing on = landing;
            bool held = false;
            try
            {
                if (terrain != null)
                {
                    terrain.DangerousAddRef(ref held);
                    on.Terrain = terrain.DangerousGetHandle();
                }
                return Bounce(ref on, (Conditions*)null, ref surface, ref ground);
            }
            finally
            {
                if (held) terrain.DangerousRelease();
                GC.KeepAlive(terrain);
            }
        }

        int Bounce(ref Landing landing, Conditions* conditions, ref Surface surface, ref Ground ground)
        {
            bool held = false;
            try
            {
                workspace.DangerousAddRef(ref held);
                int status;
                fixed (Landing* l = &landing)
                fixed (Surface* s = &surface)
                fixed (Ground* g = &ground)
                {
                    TerrainHandle.Clear();
                    status = Native.veldra_bounce(workspace.DangerousGetHandle(), l, conditions, s, g);
                    TerrainHandle.ThrowPending();
                }
                return ShotStatus(status, "bounce");
            }
            finally
            {
                if (held) workspace.DangerousRelease();
            }
        }

        // ------------------------------------------------------------ results by name

        static RangeInfo[] resultFields, inputRanges, surfaceParameters;
        static string[] surfaceNames;

        /// <summary>The result quantities, in the library's order: a name (the ShotResult
        /// member's, the ground's flat: "total_yd"), a label, a unit and a range.</summary>
        public static RangeInfo[] ResultFields
        {
            get
            {
                if (resultFields == null) resultFields = Ranges(Native.veldra_result_field);
                return resultFields;
            }
        }

        /// <summary>The index of a result field's name, or -1. Allocates nothing.</summary>
        public static int ResultFieldIndex(string name)
        {
            RangeInfo[] fields = ResultFields;
            for (int i = 0; i < fields.Length; ++i)
                if (string.Equals(fields[i].Name, name, StringComparison.Ordinal)) return i;
            return -1;
        }

        /// <summary>Result field index of result as a double (flags and counts as whole numbers).</summary>
        public static double ResultValue(ref ShotResult result, int index)
        {
            double value;
            int status;
            fixed (ShotResult* r = &result) status = Native.veldra_result_value(r, index, &value);
            if (status != Ok) throw new VeldraException(status, "result field " + index);
            return value;
        }

        public static double ResultValue(ref ShotResult result, string name)
        {
            int index = ResultFieldIndex(name);
            if (index < 0) throw new VeldraException(ErrorUnknownName, "result field '" + name + "'");
            return ResultValue(ref result, index);
        }

        // ------------------------------------------------------------ inputs

        /// <summary>The ranges of the inputs, by Input* index.</summary>
        public static RangeInfo[] InputRanges
        {
            get
            {
                if (inputRanges == null) inputRanges = Ranges(Native.veldra_input_range);
                return inputRanges;
            }
        }

        /// <summary>True when the launch and its conditions lie in the inputs' ranges; else
        /// false with failedInput the first Input* index outside.</summary>
        public static bool CheckLaunch(ref Launch launch, ref Conditions conditions, out int failedInput)
        {
            fixed (Conditions* c = &conditions) return CheckLaunch(ref launch, c, out failedInput);
        }

        /// <summary>The same in the default conditions.</summary>
        public static bool CheckLaunch(ref Launch launch, out int failedInput)
        {
            return CheckLaunch(ref launch, null, out failedInput);
        }

        static bool CheckLaunch(ref Launch launch, Conditions* conditions, out int failedInput)
        {
            int failed = -1;
            int status;
            fixed (Launch* l = &launch) status = Native.veldra_check_launch(l, conditions, &failed);
            failedInput = failed;
            if (status == ErrorOutOfRange) return false;
            Check(status, "check launch");
            return true;
        }

        /// <summary>The altitude whose air pressure the flight takes for a barometer's reading.</summary>
        public static double AltitudeFromPressure(double pressureHpa)
        {
            double altitude;
            Check(Native.veldra_altitude_from_pressure(pressureHpa, &altitude), "pressure " + pressureHpa + " hPa");
            return altitude;
        }

        // ------------------------------------------------------------ surfaces

        /// <summary>The names Surface.Named knows.</summary>
        public static string[] SurfaceNames
        {
            get
            {
                if (surfaceNames == null)
                {
                    int count = 0;
                    while (Native.veldra_surface_name(count) != IntPtr.Zero) ++count;
                    var names = new string[count];
                    for (int i = 0; i < count; ++i) names[i] = Marshal.PtrToStringAnsi(Native.veldra_surface_name(i));
                    surfaceNames = names;
                }
                return surfaceNames;
            }
        }

        /// <summary>The parameters a surface has (their names, units and ranges).</summary>
        public static RangeInfo[] SurfaceParameters
        {
            get
            {
                if (surfaceParameters == null) surfaceParameters = Ranges(Native.veldra_surface_parameter);
                return surfaceParameters;
            }
        }

        // ------------------------------------------------------------ mouse shots

        /// <summary>"DR", "W2".."W7", "I1".."I9", "H2".."H7", "PW", "GW", "SW", "LW", "PT"; null outside 0..26.</summary>
        public static string ClubCode(int clubIndex)
        {
            IntPtr code = Native.veldra_club_code(clubIndex);
            return code == IntPtr.Zero ? null : Marshal.PtrToStringAnsi(code);
        }

        /// <summary>The name of flight model ModelClassic, ModelMeasured... ("classic",
        /// "measured"), as the command line and shot files spell it; null past the last.</summary>
        public static string ModelName(int model)
        {
            IntPtr name = Native.veldra_model_name(model);
            return name == IntPtr.Zero ? null : Marshal.PtrToStringAnsi(name);
        }

        /// <summary>The index of a club code in either case, or -1.</summary>
        public static int ClubIndex(string code) { return code == null ? -1 : Native.veldra_club_index(code); }

        /// <summary>The draws the mouse export takes in a calendar second (since 1970).</summary>
        public static Draws ScatterDraws(long calendarSecond)
        {
            Draws draws = Draws.Default;
            Check(Native.veldra_scatter_draws(calendarSecond, &draws), "scatter draws");
            return draws;
        }

        /// <summary>The launch of a mouse-played shot with the draws' scatter, as the mouse
        /// export synthesises it. Returns Ok or ErrorNotFinite (a swing of NaN or infinite
        /// values: the launch written).</summary>
        public static int MouseLaunch(ref Swing swing, ref Draws draws, out Launch launch)
        {
            fixed (Draws* d = &draws) return MouseLaunch(ref swing, d, out launch);
        }

        /// <summary>The same without scatter: the club's typical launch.</summary>
        public static int MouseLaunch(ref Swing swing, out Launch launch) { return MouseLaunch(ref swing, null, out launch); }

        static int MouseLaunch(ref Swing swing, Draws* draws, out Launch launch)
        {
            Launch made = Launch.Default;
            int status;
            fixed (Swing* s = &swing) status = Native.veldra_mouse_launch(s, draws, &made);
            launch = made;
            return ShotStatus(status, "mouse launch");
        }

        // ------------------------------------------------------------ version and status

        /// <summary>The library's version ("2.0.0").</summary>
        public static string Version { get { return Marshal.PtrToStringAnsi(Native.veldra_version()); } }

        /// <summary>major * 10000 + minor * 100 + patch.</summary>
        public static int VersionNumber { get { return Native.veldra_version_number(); } }

        /// <summary>The library's short text for a status.</summary>
        public static string StatusText(int status) { return Marshal.PtrToStringAnsi(Native.veldra_status_text(status)); }

        // ------------------------------------------------------------ helpers

        // The defaults of the struct of this kind into size bytes at value. A library older than
        // the binding, whose struct is shorter than the mirror, cannot fill it: VeldraException.
        internal static void FillDefaults(int kind, void* value, uint size, string what)
        {
            int status = Native.veldra_defaults(kind, (IntPtr)value, new UIntPtr(size));
            if (status != Ok) throw new VeldraException(status, "defaults of " + what + " (" + size + " bytes)");
        }

        internal static void Check(int status, string what)
        {
            if (status != Ok) throw new VeldraException(status, what);
        }

        // Ok and ErrorNotFinite are results; anything else is an error.
        static int ShotStatus(int status, string what)
        {
            if (status != Ok && status != ErrorNotFinite) throw new VeldraException(status, what);
            return status;
        }

        static ArgumentException BlockTooShort(string name, int blocks)
        {
            return new ArgumentException(name + " must hold " + blocks + " x " + VeldraLibrary.BlockFloats + " floats", name);
        }

        delegate Range* RangeAt(int index);

        static RangeInfo[] Ranges(RangeAt at)
        {
            int count = 0;
            while (at(count) != null) ++count;
            var ranges = new RangeInfo[count];
            for (int i = 0; i < count; ++i) ranges[i] = new RangeInfo(at(i));
            return ranges;
        }

        // A NUL-terminated UTF-8 text of at most capacity bytes.
        internal static string Utf8(byte* text, int capacity)
        {
            int length = 0;
            while (length < capacity && text[length] != 0) ++length;
            var bytes = new byte[length];
            Marshal.Copy((IntPtr)text, bytes, 0, length);
            return Encoding.UTF8.GetString(bytes);
        }
    }
}

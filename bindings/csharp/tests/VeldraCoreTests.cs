// The core's binding in use: shots against the export bit for bit, results by name against the
// struct's members, the path against the block, structs written only as far as their size,
// tables, the fit, surfaces, mouse launches, ranges, the workspace's refusals, threads, and no
// managed allocation per shot.
using System;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Threading;
using Veldra;

static unsafe class VeldraCoreTests
{
    // Summary figures are quoted to 2 decimals.
    const double QuotedYd = 0.005;
    // A result's carry is the block's float, widened: nothing may be lost on the way.
    const double WidenedFloat = 0.0;
    // A sentinel no computation writes.
    const double Untouched = -12345.5;

    static readonly Launch Driver = Launch.Create(167, 10.9, 0, 2600, 0);

    static readonly Launch[] Launches = {
        Driver, Launch.Create(120, 16.3, 0, 7097, 0), Launch.Create(90, 30, 5, 8000, -10),
        Launch.Create(150, 12, -2, 3500, 8), Launch.Create(60, 45, 0, 9000, 0), Launch.Create(175, 9, 1, 2200, 3) };

    public static void Run()
    {
        Defaults();
        ShotsAgainstTheExport();
        ResultsByName();
        SizesAndRefusals();
        ManyShots();
        Models();
        ThePath();
        Bounce();
        Terrains();
        Tables();
        Fit();
        Surfaces();
        MouseLaunches();
        InputsAndPressure();
        VersionAndStatus();
        Workspaces();
        Threads();
        NoAllocationPerShot();
    }

    static float[] ExportBlock(Launch l)
    {
        var block = new float[VeldraLibrary.BlockFloats];
        VeldraLibrary.CalculateTrajectory(block, l.BallSpeedMph, l.VlaDeg, l.HlaDeg, l.SpinRpm, l.SpinAxisDeg);
        return block;
    }

    // A mirror of an older header's veldra_landing, which ended before spin_rpm.
    [StructLayout(LayoutKind.Sequential)]
    struct OlderLanding
    {
        public uint StructSize;
        public double SpeedMph;
        public double AngleDeg;
    }

    const byte Sentinel = 0x5A;

    // veldra_defaults into memory filled with Sentinel.
    static int DefaultsInto(byte[] memory, int kind, uint size)
    {
        for (int i = 0; i < memory.Length; ++i) memory[i] = Sentinel;
        fixed (byte* m = memory) return VeldraCore.Native.veldra_defaults(kind, (IntPtr)m, new UIntPtr(size));
    }

    // The first byte from `from` on that is no longer Sentinel, or -1.
    static int FirstWritten(byte[] memory, int from)
    {
        for (int i = from; i < memory.Length; ++i)
            if (memory[i] != Sentinel) return i;
        return -1;
    }

    // Defaults fill only the size asked for: a short mirror gets its members and its size, and
    // what lies past it is not written; a size or kind the library cannot place writes nothing.
    // (That every Default is the library's fill at its mirror's size the header tests hold.)
    static void Defaults()
    {
        const double Exact = 0.0;
        uint older = (uint)Marshal.SizeOf(typeof(OlderLanding));
        var memory = new byte[Landing.Size + 16];
        int status = DefaultsInto(memory, VeldraCore.StructLanding, older);
        Expect.Equal(status, VeldraCore.Ok, "defaults of an older landing");
        fixed (byte* m = memory)
        {
            var olderLanding = (OlderLanding*)m;
            Expect.Equal(olderLanding->StructSize, older, "older landing's struct_size");
            Expect.Near(olderLanding->SpeedMph, 60, Exact, "older landing's speed");
            Expect.Near(olderLanding->AngleDeg, 40, Exact, "older landing's angle");
        }
        Expect.Equal(FirstWritten(memory, (int)older), -1, "first byte written past the older landing's " + older);

        var refused = new[] {
            new { What = "a size inside a member", Kind = VeldraCore.StructLanding, Size = older - 4, Status = VeldraCore.ErrorStructSize },
            new { What = "a size past the library's", Kind = VeldraCore.StructLanding, Size = Landing.Size + 8, Status = VeldraCore.ErrorStructSize },
            new { What = "an unknown kind", Kind = VeldraCore.StructTerrainSample + 1, Size = older, Status = VeldraCore.ErrorOutOfRange },
        };
        foreach (var c in refused)
        {
            status = DefaultsInto(memory, c.Kind, c.Size);
            int written = FirstWritten(memory, 0);
            Expect.True(status == c.Status && written < 0, "defaults of " + c.What + ": status " + status + ", expected " + c.Status +
                        (written >= 0 ? ", byte " + written + " written" : ""));
        }
        Expect.Equal(VeldraCore.Native.veldra_defaults(VeldraCore.StructLanding, IntPtr.Zero, new UIntPtr(Landing.Size)),
                     VeldraCore.ErrorNullArgument, "defaults into NULL");

        // Values that show each default arrives member for member.
        Conditions air = Conditions.Default;
        Expect.True(air.WindSpeedFtS == 0 && air.AltitudeFt == 0 && air.TemperatureF == 75 && air.HumidityPct == 40,
                    "default conditions " + air.TemperatureF + " F " + air.HumidityPct + " %");
        Landing landing = Landing.Default;
        Expect.True(landing.SpeedMph == 60 && landing.AngleDeg == 40 && landing.SpinRpm == 2500, "default landing " + landing.SpeedMph);
        Swing swing = Swing.Default;
        Expect.True(swing.ClubIndex == 0 && swing.Power == 1 && swing.LaunchFactor == 1 && swing.LaunchOffsetDeg == 0,
                    "default swing " + swing.Power);
        Draws draws = Draws.Default;
        Expect.True(draws.Spin == 16384 && draws.BallSpeed == 16384, "default draws " + draws.Spin + " " + draws.BallSpeed);
        FitShot fitShot = FitShot.Default;
        Expect.True(double.IsNaN(fitShot.MeasuredApexYd) && fitShot.Conditions.TemperatureF == 75 &&
                    fitShot.Launch.StructSize == Launch.Size && fitShot.Conditions.StructSize == Conditions.Size,
                    "default fit shot apex " + fitShot.MeasuredApexYd);
        Expect.Equal(FitOptions.Default.Folds, 5, "default folds");
        ShotInput input = ShotInput.Default;
        Expect.True(input.Conditions.HumidityPct == 40 && input.Table == IntPtr.Zero && input.Surface == IntPtr.Zero &&
                    input.Launch.StructSize == Launch.Size, "default shot input");
        Expect.True(Surface.Default.NameText().StartsWith("fairway"), "default surface: " + Surface.Default.NameText());
        Expect.Equal(VeldraError.Default.MessageText(), "", "default error message");
    }

    static void ShotsAgainstTheExport()
    {
        using (var core = new VeldraCore())
        {
            foreach (Launch launch in Launches)
            {
                ShotInput input = ShotInput.Create(launch);
                ShotResult result = ShotResult.Default;
                int status = core.Shot(ref input, ref result);
                float[] export = ExportBlock(launch);
                int differing = Expect.DifferingFloats(core.Block, 0, export, 0, export.Length);
                Expect.True(status == VeldraCore.Ok && differing == 0,
                            "core block of " + launch.BallSpeedMph + " mph: status " + status + ", " + differing + " floats differ");
                Expect.Near(result.CarryYd, export[VeldraLibrary.SummaryCarry], WidenedFloat, "carry against the export's block");
                Expect.Near(result.ApexYd, export[VeldraLibrary.SummaryApex], WidenedFloat, "apex against the export's block");
            }

            ShotInput drive = ShotInput.Create(Driver);
            ShotResult r = ShotResult.Default;
            Expect.Equal(core.Shot(ref drive, null, ref r), VeldraCore.Ok, "drive without a block");
            Expect.Near(r.CarryYd, 281.06, QuotedYd, "drive carry");
            Expect.True(r.Landed == 1 && r.Ground.Computed == 0 && r.DescentDeg > 30 && r.DescentDeg < 50,
                        "drive landed " + r.Landed + ", descent " + r.DescentDeg);

            // Not finite is a status, not an exception.
            ShotInput nan = ShotInput.Create(Launch.Create(double.NaN, 10.9, 0, 2600, 0));
            Expect.Equal(core.Shot(ref nan, ref r), VeldraCore.ErrorNotFinite, "NaN ball speed");
        }
    }

    // Every result field by name equals the struct's member of that name: the library reads
    // the members at the C offsets, the struct at the managed ones.
    static void ResultsByName()
    {
        using (var core = new VeldraCore())
        using (SurfaceHandle fairway = SurfaceHandle.Named("fairway"))
        {
            ShotInput input = ShotInput.Create(Driver);
            input.SetSurface(fairway);
            ShotResult result = ShotResult.Default;
            core.Shot(ref input, null, ref result);
            Expect.True(result.Ground.Computed == 1 && result.Ground.TotalYd > result.CarryYd, "fairway total " + result.Ground.TotalYd);
            Expect.Near(result.CarryYd + result.Ground.RollYd, result.Ground.TotalYd, 1e-9, "carry + roll = total");

            RangeInfo[] fields = VeldraCore.ResultFields;
            Expect.True(fields.Length > 0 && fields[0].Name == "landed", "result fields start with landed");
            object boxed = result;
            foreach (RangeInfo field in fields)
            {
                object member = Member(boxed, field.Name);
                if (member == null) { Expect.True(false, "result field " + field.Name + ": no ShotResult member"); continue; }
                double byName = VeldraCore.ResultValue(ref result, field.Name);
                Expect.Near(byName, Convert.ToDouble(member), 0.0, "result " + field.Name + " by name");
                Expect.True(field.Contains(byName), field + " holds " + byName);
            }
            Expect.Status(VeldraCore.ErrorUnknownName, () => VeldraCore.ResultValue(ref result, "carry"), "unknown result name");
            Expect.Status(VeldraCore.ErrorOutOfRange, () => VeldraCore.ResultValue(ref result, fields.Length), "index past the fields");
            Expect.Equal(VeldraCore.ResultFieldIndex("nope"), -1, "index of an unknown field");
        }
    }

    // "carry_yd" is CarryYd; "total_yd" is Ground.TotalYd; "ground_computed" Ground.Computed.
    static object Member(object result, string name)
    {
        string pascal = "";
        foreach (string part in name.Split('_')) pascal += char.ToUpperInvariant(part[0]) + part.Substring(1);
        FieldInfo field = typeof(ShotResult).GetField(pascal);
        if (field != null) return field.GetValue(result);
        object ground = typeof(ShotResult).GetField("Ground").GetValue(result);
        field = typeof(Ground).GetField(pascal.StartsWith("Ground") ? pascal.Substring("Ground".Length) : pascal);
        return field == null ? null : field.GetValue(ground);
    }

    static ShotResult Sentinels(uint size)
    {
        ShotResult r = ShotResult.Default;
        r.StructSize = size;
        r.CarryYd = r.CorrectionFactor = r.LandingDownrangeYd = r.Ground.TotalYd = Untouched;
        return r;
    }

    static void SizesAndRefusals()
    {
        using (var core = new VeldraCore())
        using (SurfaceHandle fairway = SurfaceHandle.Named("fairway"))
        {
            ShotInput input = ShotInput.Create(Driver);
            input.SetSurface(fairway);

            // A result of an older header's size, ending before the ground: written up to the
            // correction factor, not a byte further, and not readable by name beyond.
            uint shortSize = (uint)Marshal.OffsetOf(typeof(ShotResult), "Ground").ToInt32();
            ShotResult r = Sentinels(shortSize);
            Expect.Equal(core.Shot(ref input, null, ref r), VeldraCore.Ok, "short result");
            Expect.True(r.CarryYd != Untouched && r.CorrectionFactor != Untouched, "short result written within its size");
            Expect.True(r.Ground.TotalYd == Untouched && r.LandingDownrangeYd == Untouched && r.StructSize == shortSize,
                        "short result written beyond its size: total " + r.Ground.TotalYd + ", landing downrange " + r.LandingDownrangeYd);
            Expect.Status(VeldraCore.ErrorStructSize, () => VeldraCore.ResultValue(ref r, "total_yd"), "a field beyond the result's size");
            Expect.Near(VeldraCore.ResultValue(ref r, "carry_yd"), r.CarryYd, 0.0, "a field within the result's size");

            // Sizes the library cannot place: refused, nothing written.
            var cases = new[] {
                new { What = "input size 0", Input = 0u, Launch = Launch.Size, Result = ShotResult.Size },
                new { What = "input size inside a member", Input = 6u, Launch = Launch.Size, Result = ShotResult.Size },
                new { What = "input larger than the library's", Input = ShotInput.Size + 8, Launch = Launch.Size, Result = ShotResult.Size },
                new { What = "nested launch not whole", Input = ShotInput.Size, Launch = Launch.Size - 8, Result = ShotResult.Size },
                new { What = "result size 0", Input = ShotInput.Size, Launch = Launch.Size, Result = 0u },
            };
            foreach (var c in cases)
            {
                ShotInput bad = input;
                bad.StructSize = c.Input;
                bad.Launch.StructSize = c.Launch;
                ShotResult untouched = Sentinels(c.Result);
                float[] block = new float[VeldraLibrary.BlockFloats];
                Expect.Status(VeldraCore.ErrorStructSize, () => core.Shot(ref bad, block, ref untouched), c.What);
                Expect.True(untouched.CarryYd == Untouched && block[VeldraLibrary.SummaryPointCount] == 0, c.What + ": written");
            }

            Expect.Throws<ArgumentException>(() => { ShotResult x = ShotResult.Default; core.Shot(ref input, new float[100], ref x); },
                                             "a block of 100 floats");
            // An input whose pointers are NULL is refused by the raw function, without a crash.
            Expect.Equal(VeldraCore.Native.veldra_shot(core.Workspace.DangerousGetHandle(), null, null, null),
                         VeldraCore.ErrorNullArgument, "veldra_shot without input");
        }
    }

    // The classic model is the default; the measured one is refused by a library that does not
    // compute it yet (a probe shot's status says which), else each shot alone is the many-shot one.
    static void Models()
    {
        using (var core = new VeldraCore())
        {
            ShotInput plain = ShotInput.Create(Driver);
            ShotInput classic = ShotInput.Create(Driver, Conditions.Default, VeldraCore.ModelClassic);
            ShotResult a = ShotResult.Default, b = ShotResult.Default;
            core.Shot(ref plain, ref a);
            float[] first = (float[])core.Block.Clone();
            core.Shot(ref classic, ref b);
            Expect.Equal(Expect.DifferingFloats(core.Block, 0, first, 0, first.Length), 0, "classic model's block against the default's");
            Expect.Equal(plain.Model, VeldraCore.ModelClassic, "the default model");

            var measured = new ShotInput[Launches.Length];
            for (int i = 0; i < measured.Length; ++i) measured[i] = ShotInput.Create(Launches[i], Conditions.Default, VeldraCore.ModelMeasured);
            ShotResult probe = ShotResult.Default;
            VeldraException refused = Expect.Catch(() => core.Shot(ref measured[0], ref probe));
            if (refused != null)
            {
                Expect.Equal(refused.Status, VeldraCore.ErrorOutOfRange, "the measured model refused");
                Console.WriteLine("SKIPPED: the measured model's shots (the library refuses the model until it is built in)");
                return;
            }
            var results = new ShotResult[measured.Length];
            var statuses = new int[measured.Length];
            Expect.Equal(core.Shots(measured.Length, measured, null, results, statuses), VeldraCore.Ok, "measured shots");
            for (int i = 0; i < measured.Length; ++i)
            {
                ShotResult alone = ShotResult.Default;
                core.Shot(ref measured[i], ref alone);
                Expect.Equal(results[i].CarryYd, alone.CarryYd, "measured shot " + i + " alone and among many");
            }
            Expect.True(results[0].CarryYd != a.CarryYd, "the measured drive carries " + results[0].CarryYd + " as the classic one");
            WrongModelTables(core, measured);
        }
    }

    // A table corrects the model it was made for: one of the other model is refused with its own
    // status, by a shot, by many and by a fit that starts from it.
    static void WrongModelTables(VeldraCore core, ShotInput[] measured)
    {
        var fitShots = new FitShot[measured.Length];
        for (int i = 0; i < fitShots.Length; ++i)
        {
            ShotResult r = ShotResult.Default;
            core.Shot(ref measured[i], ref r);
            fitShots[i] = FitShot.Default;
            fitShots[i].Launch = measured[i].Launch;
            fitShots[i].MeasuredCarryYd = r.CarryYd * 1.02;
        }
        FitOptions measuredFit = FitOptions.Default;
        measuredFit.Model = VeldraCore.ModelMeasured;
        FitReport report;
        using (Table measuredTable = Table.Fit(fitShots, null, measuredFit, out report))
        using (Table classicTable = new Table())
        {
            ShotInput classicShot = ShotInput.Create(Driver);
            classicShot.SetTable(measuredTable);
            ShotInput measuredShot = measured[0];
            measuredShot.SetTable(classicTable);
            ShotResult result = ShotResult.Default;
            Expect.Status(VeldraCore.ErrorWrongModel, () => core.Shot(ref classicShot, ref result), "a classic shot with a measured table");
            Expect.Status(VeldraCore.ErrorWrongModel, () => core.Shot(ref measuredShot, ref result), "a measured shot with a classic table");
            var pair = new[] { classicShot, measuredShot };
            var statuses = new int[pair.Length];
            Expect.Equal(core.Shots(pair.Length, pair, null, new ShotResult[pair.Length], statuses), VeldraCore.ErrorWrongModel,
                         "shots with tables of the other model");
            Expect.True(statuses[0] == VeldraCore.ErrorWrongModel && statuses[1] == VeldraCore.ErrorWrongModel,
                        "each shot's status: " + statuses[0] + ", " + statuses[1]);
            Expect.Status(VeldraCore.ErrorWrongModel, () => Table.Fit(fitShots, measuredTable, FitOptions.Default, out report),
                          "a classic fit from a measured table");
            measuredShot.SetTable(measuredTable);
            Expect.Equal(core.Shot(ref measuredShot, ref result), VeldraCore.Ok, "a measured shot with its own table");
        }
    }

    static void ManyShots()
    {
        using (var core = new VeldraCore())
        using (SurfaceHandle green = SurfaceHandle.Named("green", 12))
        {
            // More shots than the workspace has lanes, one with a surface, one refused.
            int count = Launches.Length + 4;
            var inputs = new ShotInput[count];
            for (int i = 0; i < count; ++i) inputs[i] = ShotInput.Create(Launches[i % Launches.Length]);
            inputs[2].SetSurface(green);
            const int Refused = 7;
            inputs[Refused].Launch.StructSize = 8;
            var blocks = new float[count * VeldraLibrary.BlockFloats];
            var results = new ShotResult[count];  // StructSize 0: the first sized by Shots, the others by the library
            var statuses = new int[count];
            int status = core.Shots(count, inputs, blocks, results, statuses);
            Expect.Equal(status, VeldraCore.ErrorStructSize, "many shots: the first failure");
            for (int i = 0; i < count; ++i)
            {
                if (i == Refused)
                {
                    Expect.True(statuses[i] == VeldraCore.ErrorStructSize && results[i].CarryYd == 0 && results[i].StructSize == 0 &&
                                blocks[i * VeldraLibrary.BlockFloats + VeldraLibrary.SummaryPointCount] == 0,
                                "the refused shot: status " + statuses[i] + ", carry " + results[i].CarryYd);
                    continue;
                }
                ShotInput alone = inputs[i];
                ShotResult single = ShotResult.Default;
                core.Shot(ref alone, ref single);
                int differing = Expect.DifferingFloats(blocks, i * VeldraLibrary.BlockFloats, core.Block, 0, VeldraLibrary.BlockFloats);
                Expect.True(statuses[i] == VeldraCore.Ok && differing == 0 && results[i].CarryYd == single.CarryYd &&
                            results[i].Ground.TotalYd == single.Ground.TotalYd && results[i].StructSize == ShotResult.Size,
                            "shot " + i + " of many: status " + statuses[i] + ", " + differing + " floats differ, carry " +
                            results[i].CarryYd + " alone " + single.CarryYd + ", struct size " + results[i].StructSize);
            }
            Expect.True(results[2].Ground.Computed == 1, "the shot on the green rolled");

            Expect.Equal(core.Shots(0, inputs, null, null, statuses), VeldraCore.Ok, "no shots");
            inputs[0].StructSize = 0;
            Expect.Status(VeldraCore.ErrorStructSize, () => core.Shots(2, inputs, null, null, statuses), "inputs[0] size 0");
            Expect.Throws<ArgumentOutOfRangeException>(() => core.Shots(count + 1, inputs, null, null, statuses), "more shots than inputs");
            Expect.Throws<ArgumentException>(() => core.Shots(2, inputs, new float[VeldraLibrary.BlockFloats], null, statuses),
                                             "one block for two shots");
        }
    }

    static void ThePath()
    {
        using (var core = new VeldraCore())
        using (SurfaceHandle fairway = SurfaceHandle.Named("fairway"))
        {
            Expect.Status(VeldraCore.ErrorNoData, () => core.PathAt(0), "a path before any shot");

            ShotInput input = ShotInput.Create(Launch.Create(150, 12, 3, 3200, 20));
            input.SetSurface(fairway);
            ShotResult result = ShotResult.Default;
            core.Shot(ref input, ref result);

            // The block's points every 0.1 s while in flight, float for float.
            int wrong = 0, points = 0;
            PathPoint p = PathPoint.Default;
            for (int k = 0; k < 200 && k / 10.0 < result.HangTimeS - 0.01; ++k, ++points)
            {
                core.PathAt(k / 10.0, ref p);
                int at = k * VeldraLibrary.PointFields;
                if (p.Phase != VeldraCore.PhaseFlight ||
                    (float)p.DownrangeYd != core.Block[at + VeldraLibrary.FieldDownrange] ||
                    (float)p.HeightYd != core.Block[at + VeldraLibrary.FieldHeight] ||
                    (float)p.LateralYd != core.Block[at + VeldraLibrary.FieldLateral] ||
                    (float)p.SpeedMph != core.Block[at + VeldraLibrary.FieldSpeed] ||
                    (float)p.SpinRpm != core.Block[at + VeldraLibrary.FieldSpin])
                {
                    if (wrong++ == 0)
                        Expect.True(false, "path at " + k / 10.0 + " s: " + p.DownrangeYd + ", " + p.HeightYd + ", " + p.LateralYd +
                                    "; block " + core.Block[at] + ", " + core.Block[at + 1] + ", " + core.Block[at + 2]);
                }
            }
            Expect.True(wrong == 0 && points > 30, "path points unlike the block's: " + wrong + " of " + points);
            Expect.Near(core.PathAt(0.1).DownrangeYd, core.Block[VeldraLibrary.PointFields], 1e-4, "PathAt by value");

            double end = core.PathEnd();
            Expect.Near(end, result.Ground.TimeToRestS, 0.0, "path end is the time to rest");
            PathPoint rest = core.PathAt(end + 5);
            Expect.True(rest.Phase == VeldraCore.PhaseRest, "past the end: phase " + rest.Phase);
            Expect.Near(rest.DownrangeYd, result.Ground.RestDownrangeYd, 1e-9, "at rest downrange");
            Expect.Near(rest.LateralYd, result.Ground.RestLateralYd, 1e-9, "at rest lateral");
            Expect.Status(VeldraCore.ErrorOutOfRange, () => core.PathAt(-0.1), "a negative time");
            Expect.Status(VeldraCore.ErrorOutOfRange, () => core.PathAt(double.NaN), "a NaN time");

            // A point of an older header's size, ending before the velocities.
            PathPoint shortPoint = PathPoint.Default;
            shortPoint.StructSize = (uint)Marshal.OffsetOf(typeof(PathPoint), "DownrangeVelocityYdS").ToInt32();
            shortPoint.SpinRpm = shortPoint.DownrangeVelocityYdS = Untouched;
            core.PathAt(1.0, ref shortPoint);
            Expect.True(shortPoint.LateralYd != 0 && shortPoint.DownrangeVelocityYdS == Untouched && shortPoint.SpinRpm == Untouched,
                        "short point written beyond its size: " + shortPoint.DownrangeVelocityYdS);
            PathPoint zero = PathPoint.Default;
            zero.StructSize = 0;
            Expect.Status(VeldraCore.ErrorStructSize, () => core.PathAt(1.0, ref zero), "a point of size 0");

            // Frames at 60 per second: frame i at i / 60, the last the end state.
            const double Fps = 60;
            PathPoint[] frames = core.PathFrames(Fps);
            Expect.Equal(frames.Length, (int)Math.Ceiling(end * Fps - 1e-9) + 1, "frames to the end");
            Expect.Near(frames[30].TimeS, 30 / Fps, 1e-12, "frame 30's time");
            Expect.Near(frames[30].HeightYd, core.PathAt(30 / Fps).HeightYd, 0.0, "frame 30 is the path there");
            Expect.True(frames[frames.Length - 1].Phase == VeldraCore.PhaseRest && frames[frames.Length - 1].StructSize == PathPoint.Size,
                        "the last frame at rest");
            Expect.Status(VeldraCore.ErrorBufferTooSmall, () => core.PathFrames(Fps, new PathPoint[frames.Length - 1]), "frames too few");
            Expect.Status(VeldraCore.ErrorOutOfRange, () => core.PathFrameCount(0), "0 frames per second");
            Expect.Status(VeldraCore.ErrorOutOfRange, () => core.PathFrameCount(1e9), "more frames than the most");

            // The ground's own points: touchdown to rest.
            PathPoint[] ground = core.GroundPath();
            Expect.True(ground.Length > 2 && ground.Length <= VeldraCore.GroundPathMax, "ground points: " + ground.Length);
            Expect.True(ground[0].TimeS >= result.HangTimeS - 0.1 && ground[0].TimeS <= result.HangTimeS + 1e-9,
                        "the ground path starts at the touchdown: " + ground[0].TimeS + ", hang time " + result.HangTimeS);
            Expect.True(ground[ground.Length - 1].TimeS <= end, "the ground path ends by the rest: " + ground[ground.Length - 1].TimeS);
            if (ground.Length > 1)
                Expect.Status(VeldraCore.ErrorBufferTooSmall, () => core.GroundPath(new PathPoint[1]), "ground points too few");

            // Without a surface there is no ground path, and the ball rests where it came down.
            input.SetSurface(null);
            core.Shot(ref input, ref result);
            Expect.Equal(core.GroundPath(null), 0, "ground points of a flight only");
            Expect.Near(core.PathEnd(), result.HangTimeS, 0.1, "a flight's path ends at its touchdown");
        }
    }

    static void Bounce()
    {
        using (var core = new VeldraCore())
        {
            Landing landing = Landing.Default;
            Surface fairway = Surface.Named("fairway");
            Ground ground = Ground.Default;
            Expect.Equal(core.Bounce(ref landing, ref fairway, ref ground), VeldraCore.Ok, "a drive's landing");
            Expect.True(ground.Computed == 1 && ground.TotalYd > 0 && ground.TotalYd == ground.RollYd && ground.Bounces > 0,
                        "bounce total " + ground.TotalYd + ", roll " + ground.RollYd + ", bounces " + ground.Bounces);
            Expect.Near(core.PathEnd(), ground.TimeToRestS, 0.0, "the landing's path ends at rest");
            Expect.Near(core.PathAt(0).DownrangeYd, 0, 1e-12, "the landing's path starts at the pitch mark");

            // A tailwind carries the run on (the conditions are read).
            Conditions tail = Conditions.Default;
            tail.WindSpeedFtS = 30;
            tail.WindDirectionDeg = 180;
            Ground windy = Ground.Default;
            core.Bounce(ref landing, ref tail, ref fairway, ref windy);
            Expect.True(windy.TotalYd != ground.TotalYd, "a 30 ft/s tailwind changes nothing: " + windy.TotalYd);

            Landing still = landing;
            still.SpeedMph = 0;
            Expect.Status(VeldraCore.ErrorOutOfRange, () => core.Bounce(ref still, ref fairway, ref ground), "a landing at 0 mph");
        }
    }

    // A host's failure inside its terrain function.
    sealed class NoGroundHere : Exception
    {
        public NoGroundHere(string message) : base(message) { }
    }

    const double GreenUpFt = 30, FeetPerYard = 3;
    // A callback's landing is read at the first flight record at or below its ground (0.01 s
    // apart), a plane's where the flight crosses it: at most one record's travel apart.
    const double RecordS = 0.01, YdSPerMph = 1760.0 / 3600.0;
    // A height the library passes on from the terrain as it was given.
    const double HeightYd = 1e-9;

    static void Terrains()
    {
        Launch fiveIron = Launch.Create(140, 12, 0, 5000, 0);
        using (var core = new VeldraCore())
        using (var green = SurfaceHandle.Named("green"))
        using (var plane = TerrainHandle.Plane(GreenUpFt))
        {
            ShotInput input = ShotInput.Create(fiveIron);
            input.SetSurface(green);
            ShotResult level = ShotResult.Default, up = ShotResult.Default, hosted = ShotResult.Default;
            core.Shot(ref input, null, ref level);
            Expect.Equal(core.Shot(ref input, plane, null, ref up), VeldraCore.Ok, "a green 30 ft up");
            Expect.True(input.Terrain == IntPtr.Zero, "the overload changed the caller's input");
            Expect.True(up.Landed == 1 && up.CarryYd < level.CarryYd - 5,
                        "carry 30 ft up " + up.CarryYd + " yd against " + level.CarryYd + " yd level");
            Expect.Near(up.LandingHeightYd, GreenUpFt / FeetPerYard, HeightYd, "landing height 30 ft up");
            Expect.Near(up.RestHeightYd, GreenUpFt / FeetPerYard, HeightYd, "rest height on the level green 30 ft up");

            // The same level green as the host's ground, its handle made inline and the
            // collector run inside the callback: the delegate must outlive the collection.
            int calls = 0;
            Expect.Equal(core.Shot(ref input, new TerrainHandle((double x, double z, ref TerrainSample sample) =>
            {
                if (++calls == 1) { GC.Collect(); GC.WaitForPendingFinalizers(); }
                sample.HeightYd = GreenUpFt / FeetPerYard;
                return true;
            }), null, ref hosted), VeldraCore.Ok, "a callback green 30 ft up");
            double stepYd = up.LandingSpeedMph * YdSPerMph * RecordS;
            Expect.True(calls > 0, "the callback was never called");
            Expect.Near(hosted.CarryYd, up.CarryYd, stepYd, "callback carry against the plane's");
            Expect.Near(hosted.Ground.TotalYd, up.Ground.TotalYd, stepYd, "callback total against the plane's");
            Expect.Near(hosted.LandingHeightYd, up.LandingHeightYd, HeightYd, "callback landing height");

            // What the function throws comes back as it was; false is the library's refusal;
            // the workspace computes on after either.
            var thrower = new TerrainHandle((double x, double z, ref TerrainSample sample) => { throw new NoGroundHere("at " + x); });
            var refuser = new TerrainHandle((double x, double z, ref TerrainSample sample) => false);
            Expect.Throws<NoGroundHere>(() => core.Shot(ref input, thrower, null, ref hosted), "a throwing terrain function");
            ShotInput[] many = { input, input };
            many[1].SetTerrain(thrower);
            Expect.Throws<NoGroundHere>(() => core.Shots(2, many, null, new ShotResult[2], new int[2]), "shots with a throwing terrain");
            Landing landing = Landing.Default;
            Surface fairway = Surface.Named("fairway");
            Ground ground = Ground.Default;
            Expect.Throws<NoGroundHere>(() => core.Bounce(ref landing, thrower, ref fairway, ref ground), "a bounce on a throwing terrain");
            Expect.Status(VeldraCore.ErrorTerrain, () => core.Shot(ref input, refuser, null, ref hosted), "a terrain function that returns false");
            ShotResult after = ShotResult.Default;
            core.Shot(ref input, null, ref after);
            Expect.Near(after.CarryYd, level.CarryYd, 0, "the carry after the failures");
            GC.KeepAlive(thrower);
            GC.KeepAlive(refuser);

            // A landing on a slope: uphill (falling toward the tee) stops sooner than level.
            Ground flat = Ground.Default, uphill = Ground.Default;
            Surface greenValue = green.Value;
            core.Bounce(ref landing, ref greenValue, ref flat);
            using (var slope = TerrainHandle.Plane(0, 10, 180))
                core.Bounce(ref landing, slope, ref greenValue, ref uphill);
            Expect.True(uphill.TotalYd < flat.TotalYd, "uphill run " + uphill.TotalYd + " yd against " + flat.TotalYd + " yd level");
        }
    }

    static void Tables()
    {
        Expect.Equal(Table.Bytes, VeldraCore.Native.veldra_table_size().ToUInt64(), "table bytes");
        using (var copy = new Table())
        {
            string hash = Table.Builtin.Hash();
            Expect.True(hash.StartsWith("sha256:") && hash.Length == VeldraCore.TableHashChars - 1, "hash " + hash);
            Expect.Equal(copy.Hash(), hash, "a copy of the built-in table hashes alike");
            string text = copy.Format();
            Expect.True(text.StartsWith("speed_mph,0,1000,"), "formatted table: " + text.Substring(0, Math.Min(40, text.Length)));
            using (Table parsed = Table.Parse(text))
                Expect.Equal(parsed.Hash(), hash, "the formatted text parses back");

            // A factor at a grid point is what a shot of that speed and spin reads.
            double factor = copy.Factor(16, 2);
            Expect.Near(copy.Lookup(160, 2000), (float)factor, 0.0, "lookup at 160 mph, 2000 rpm");
            copy.SetFactor(16, 2, 1.25);
            Expect.Equal(copy.Factor(16, 2), 1.25, "factor set");
            Expect.True(copy.Hash() != hash, "a changed factor changes the hash");
            Expect.Status(VeldraCore.ErrorOutOfRange, () => copy.SetFactor(16, 2, 3.0), "a factor above the most");
            Expect.Status(VeldraCore.ErrorOutOfRange, () => copy.Factor(VeldraCore.TableRows, 0), "a row past the grid");
            Expect.Status(VeldraCore.ErrorOutOfRange, () => copy.Lookup(double.NaN, 2000), "a NaN lookup");
            Expect.Throws<InvalidOperationException>(() => Table.Builtin.SetFactor(0, 0, 1.0), "changing the built-in table");
            Table.Builtin.Dispose();
            Expect.Equal(Table.Builtin.Hash(), hash, "the built-in table after a Dispose");
            Table measured = Table.BuiltinFor(VeldraCore.ModelMeasured);
            Expect.True(measured.Format().StartsWith("# model=measured\n"), "the measured model's own table names it");
            Expect.True(measured.Hash() != hash, "the measured model's own table hashes apart");
            Expect.Throws<ArgumentOutOfRangeException>(() => Table.BuiltinFor(7), "a model the library does not know");
            using (Table again = Table.CopyOf(copy))
                Expect.Equal(again.Hash(), copy.Hash(), "CopyOf");
            copy.CopyFrom(null);
            Expect.Equal(copy.Hash(), hash, "CopyFrom the built-in table");

            // A shot reads the table its input points at.
            using (var core = new VeldraCore())
            using (var scaled = new Table())
            {
                for (int row = 0; row < VeldraCore.TableRows; ++row)
                    for (int column = 0; column < VeldraCore.TableColumns; ++column) scaled.SetFactor(row, column, 1.1);
                ShotInput input = ShotInput.Create(Driver);
                ShotResult plain = ShotResult.Default, tabled = ShotResult.Default;
                core.Shot(ref input, ref plain);
                input.SetTable(scaled);
                core.Shot(ref input, ref tabled);
                Expect.Near(tabled.CorrectionFactor, 1.1, 1e-6, "correction factor of a table of 1.1");
                Expect.Near(tabled.CarryYd / tabled.CorrectionFactor, plain.CarryYd / plain.CorrectionFactor, 1e-3,
                            "carry over factor alike with either table");
            }

            var error = Expect.Catch(() => Table.Parse("speed_mph,0,1000\n0,1,1\n"));
            Expect.True(error != null && error.Status == VeldraCore.ErrorParse && error.Line > 0,
                        "a short table refused with its line: " + (error == null ? "no error" : error.Message));
            Expect.Status(VeldraCore.ErrorParse, () => Table.Parse(text.Replace("1000", "1000;")), "a semicolon");
        }

        // Memory no table call filled is refused wherever a table is taken.
        IntPtr raw = Marshal.AllocHGlobal(new IntPtr((long)Table.Bytes));
        try
        {
            for (long i = 0; i < (long)Table.Bytes; ++i) Marshal.WriteByte(raw, (int)i, 0);
            double factor;
            Expect.Equal(VeldraCore.Native.veldra_table_factor(raw, 0, 0, &factor), VeldraCore.ErrorNotPrepared, "a zeroed table");
        }
        finally { Marshal.FreeHGlobal(raw); }
    }

    static void Fit()
    {
        // Shots measured 3 % longer than the built-in table flies them: the fit moves toward them.
        var shots = new FitShot[24];
        using (var core = new VeldraCore())
            for (int i = 0; i < shots.Length; ++i)
            {
                shots[i] = FitShot.Default;
                shots[i].Launch = Launch.Create(120 + 2 * i, 12 + 0.2 * i, 0, 3000 + 100 * i, 0);
                ShotInput input = ShotInput.Create(shots[i].Launch);
                ShotResult r = ShotResult.Default;
                core.Shot(ref input, null, ref r);
                shots[i].MeasuredCarryYd = r.CarryYd * 1.03;
            }
        FitReport report;
        using (Table fitted = Table.Fit(shots, null, FitOptions.Default, out report))
        {
            Expect.Equal(report.Shots, shots.Length, "fit report shots");
            Expect.True(report.CarryRmseAfterYd < 0.5 * report.CarryRmseBeforeYd && report.TouchedCells > 0,
                        "fit rmse " + report.CarryRmseBeforeYd + " -> " + report.CarryRmseAfterYd);
            Expect.True(fitted.Hash() != Table.Builtin.Hash(), "a fitted table differs");
        }
        Expect.Status(VeldraCore.ErrorNoData, () => Table.Fit(new FitShot[0], null, FitOptions.Default, out report), "a fit without shots");
        shots[5].MeasuredCarryYd = double.NaN;
        var error = Expect.Catch(() => Table.Fit(shots, null, FitOptions.Default, out report));
        Expect.True(error != null && error.Status == VeldraCore.ErrorOutOfRange && error.Line == 6,
                    "a NaN measurement named by its line: " + (error == null ? "no error" : error.Message));
        FitOptions options = FitOptions.Default;
        options.Folds = 1;
        shots[5].MeasuredCarryYd = 200;
        Expect.Status(VeldraCore.ErrorOutOfRange, () => Table.Fit(shots, null, options, out report), "one fold");
    }

    static void Surfaces()
    {
        string[] names = VeldraCore.SurfaceNames;
        Expect.True(Array.IndexOf(names, "fairway") >= 0 && Array.IndexOf(names, "green") >= 0 && Array.IndexOf(names, "rough") >= 0,
                    "surface names: " + string.Join(", ", names));
        foreach (string name in names)
            Expect.True(Surface.Named(name).NameText().Length > 0, "surface " + name + " has a name");
        RangeInfo[] parameters = VeldraCore.SurfaceParameters;
        Expect.True(parameters.Length > 0, "surface parameters");
        Surface rough = Surface.Named("rough");
        foreach (RangeInfo parameter in parameters)
        {
            double value = rough.Get(parameter.Name);
            Expect.True(parameter.Contains(value), "rough " + parameter + " = " + value);
            double middle = parameter.Low + (parameter.High - parameter.Low) / 2;
            if (double.IsInfinity(middle) || double.IsNaN(middle)) continue;
            rough.Set(parameter.Name, middle);
            Expect.Near(rough.Get(parameter.Name), middle, 0.0, "rough " + parameter.Name + " set");
        }
        string first = parameters[0].Name;
        double before = rough.Get(first);
        Expect.Status(VeldraCore.ErrorOutOfRange, () => rough.Set(first, parameters[0].High + 1e6), "a parameter above its range");
        Expect.Near(rough.Get(first), before, 0.0, "a refused parameter leaves the surface");
        Expect.Status(VeldraCore.ErrorUnknownName, () => rough.Get("bounciness"), "an unknown parameter");
        var error = Expect.Catch(() => Surface.Named("sand-trap"));
        Expect.True(error != null && error.Status == VeldraCore.ErrorUnknownName && error.Message.Contains("sand-trap"),
                    "an unknown surface names itself: " + (error == null ? "no error" : error.Message));
        Expect.Status(VeldraCore.ErrorOutOfRange, () => Surface.Named("fairway", 12), "a Stimpmeter reading for a fairway");
        Expect.Status(VeldraCore.ErrorOutOfRange, () => Surface.Named("green", 30), "a Stimpmeter reading past its range");

        // Outside what the sources validated, the library says so; inside, nothing.
        Surface stiff = Surface.Named("fairway");
        stiff.Set("friction", 1.9);
        var cautions = new[]
        {
            Tuple.Create(Surface.Named("rough"), 0.0, "the rough's values have no published source"),
            Tuple.Create(Surface.Named("green", 14), 14.0, "Stimp 14 ft is outside the 10-12 ft"),
            Tuple.Create(Surface.Named("green-soft", 9), 9.0, "Stimp 9 ft is outside the 10-12 ft"),
            Tuple.Create(stiff, 0.0, "friction 1.9 is outside"),
            Tuple.Create(Surface.Named("green", 11), 11.0, (string)null),
            Tuple.Create(Surface.Named("fairway"), 0.0, (string)null),
            Tuple.Create(Surface.Default, 0.0, (string)null),
        };
        foreach (var c in cautions)
        {
            string found = c.Item1.Caution(c.Item2);
            string what = "caution of " + c.Item1.NameText() + " at " + c.Item2 + " ft: " + (found ?? "none");
            Expect.True(c.Item3 == null ? found == null : found != null && found.Contains(c.Item3), what);
        }
        Surface shrunk = Surface.Named("rough");
        shrunk.StructSize = 1;
        Expect.Status(VeldraCore.ErrorStructSize, () => shrunk.Caution(), "a caution of a struct too small");

        // A faster green rolls further; the handle holds the value it was given.
        using (var core = new VeldraCore())
        using (SurfaceHandle slow = SurfaceHandle.Named("green", 8))
        using (SurfaceHandle fast = SurfaceHandle.Named("green", 13))
        {
            Expect.Equal(fast.Value.NameText(), Surface.Named("green", 13).NameText(), "handle value");
            Landing landing = Landing.Default;
            landing.SpeedMph = 30;
            landing.AngleDeg = 45;
            landing.SpinRpm = 2000;
            Surface s = slow.Value, f = fast.Value;
            Ground onSlow = Ground.Default, onFast = Ground.Default;
            core.Bounce(ref landing, ref s, ref onSlow);
            core.Bounce(ref landing, ref f, ref onFast);
            Expect.True(onFast.TotalYd > onSlow.TotalYd, "stimp 13 rolls " + onFast.TotalYd + ", stimp 8 " + onSlow.TotalYd);
        }
    }

    static void MouseLaunches()
    {
        for (int club = 0; club < VeldraCore.CoreClubCount; ++club)
        {
            string code = VeldraCore.ClubCode(club);
            Expect.True(code == VeldraLibrary.ClubCodes[club] && VeldraCore.ClubIndex(code.ToLowerInvariant()) == club,
                        "club " + club + ": " + code);
        }
        Expect.True(VeldraCore.ClubCode(VeldraCore.CoreClubCount) == null && VeldraCore.ClubCode(-1) == null, "club codes outside");
        Expect.True(VeldraCore.ModelName(VeldraCore.ModelClassic) == "classic" &&
                    VeldraCore.ModelName(VeldraCore.ModelMeasured) == "measured" && VeldraCore.ModelName(2) == null,
                    "the library names its models");
        Expect.Equal(VeldraCore.ClubIndex("XX"), -1, "an unknown club code");
        Expect.Equal(VeldraCore.ClubIndex(null), -1, "no club code");

        // The mouse export's shot is the core's shot of the launch from this second's draws.
        using (var core = new VeldraCore())
        {
            Swing swing = Swing.Default;
            swing.ClubIndex = 22;
            swing.Power = 0.8;
            int differing = -1;
            for (int attempt = 0; attempt < 3 && differing != 0; ++attempt)
            {
                long second = DateTimeOffset.UtcNow.ToUnixTimeSeconds();
                Draws draws = VeldraCore.ScatterDraws(second);
                var export = new float[VeldraLibrary.BlockFloats];
                Marshal.Copy(VeldraLibrary.Native.CalculateTrajectoryMouse(22, 0.8, 1, 0, 0, 0, 0, 0, 75, 0), export, 0, export.Length);
                if (DateTimeOffset.UtcNow.ToUnixTimeSeconds() != second) continue;  // the second turned
                Launch launch;
                Expect.Equal(VeldraCore.MouseLaunch(ref swing, ref draws, out launch), VeldraCore.Ok, "mouse launch");
                ShotInput input = ShotInput.Create(launch);
                ShotResult result = ShotResult.Default;
                core.Shot(ref input, ref result);
                differing = Expect.DifferingFloats(core.Block, 0, export, 0, export.Length);
            }
            Expect.Equal(differing, 0, "floats of the mouse export's block unlike the core's");

            Launch typical;
            VeldraCore.MouseLaunch(ref swing, out typical);
            Expect.True(typical.BallSpeedMph > 50 && typical.SpinRpm >= 1800 && typical.SpinRpm <= 12000 && typical.StructSize == Launch.Size,
                        "PW without scatter: " + typical.BallSpeedMph + " mph, " + typical.SpinRpm + " rpm");
            Swing nan = swing;
            nan.Power = double.NaN;
            Expect.Equal(VeldraCore.MouseLaunch(ref nan, out typical), VeldraCore.ErrorNotFinite, "a NaN power");
            Swing outside = swing;
            outside.ClubIndex = VeldraCore.CoreClubCount;
            Expect.Status(VeldraCore.ErrorOutOfRange, () => { Launch l; VeldraCore.MouseLaunch(ref outside, out l); }, "club 27");
            Draws wild = Draws.Default;
            wild.Spin = 40000;
            Expect.Status(VeldraCore.ErrorOutOfRange, () => { Launch l; VeldraCore.MouseLaunch(ref swing, ref wild, out l); }, "a draw past 32767");
        }
        Draws a = VeldraCore.ScatterDraws(1700000000), b = VeldraCore.ScatterDraws(1700000000);
        Expect.True(a.Spin == b.Spin && a.BallSpeed == b.BallSpeed && a.Spin >= 0 && a.Spin <= 32767, "draws of one second alike");
    }

    static void InputsAndPressure()
    {
        RangeInfo[] ranges = VeldraCore.InputRanges;
        Expect.Equal(ranges.Length, VeldraCore.InputCount, "input ranges");
        Expect.True(ranges[VeldraCore.InputBallSpeed].Name == "ball_speed_mph" && ranges[VeldraCore.InputBallSpeed].High == 250 &&
                    ranges[VeldraCore.InputStimp].Name == "stimp_ft" && ranges[VeldraCore.InputHumidity].Unit == "%",
                    "input ranges: " + ranges[0] + "; " + ranges[VeldraCore.InputStimp]);

        var cases = new[] {
            new { What = "a drive", Speed = 167.0, Humidity = 40.0, Ok = true, Failed = -1 },
            new { What = "300 mph", Speed = 300.0, Humidity = 40.0, Ok = false, Failed = VeldraCore.InputBallSpeed },
            new { What = "NaN humidity", Speed = 167.0, Humidity = double.NaN, Ok = false, Failed = VeldraCore.InputHumidity },
        };
        foreach (var c in cases)
        {
            Launch launch = Driver;
            launch.BallSpeedMph = c.Speed;
            Conditions air = Conditions.Default;
            air.HumidityPct = c.Humidity;
            int failed;
            bool ok = VeldraCore.CheckLaunch(ref launch, ref air, out failed);
            Expect.True(ok == c.Ok && (ok || failed == c.Failed), "check " + c.What + ": " + ok + ", failed input " + failed);
        }
        Launch plain = Driver;
        int none;
        Expect.True(VeldraCore.CheckLaunch(ref plain, out none), "a drive in the default conditions");
        Launch unsized = Driver;
        unsized.StructSize = 0;
        Expect.Status(VeldraCore.ErrorStructSize, () => { int f; VeldraCore.CheckLaunch(ref unsized, out f); }, "check a launch of size 0");

        // The pressure at sea level is 1013.25 hPa; higher up it is lower.
        const double AltitudeFt = 0.5;
        Expect.Near(VeldraCore.AltitudeFromPressure(1013.25), 0, AltitudeFt, "altitude at 1013.25 hPa");
        double mile = VeldraCore.AltitudeFromPressure(843);
        Expect.True(mile > 4500 && mile < 5500, "altitude at 843 hPa: " + mile);
        Expect.Status(VeldraCore.ErrorOutOfRange, () => VeldraCore.AltitudeFromPressure(0), "0 hPa");
        Expect.Status(VeldraCore.ErrorOutOfRange, () => VeldraCore.AltitudeFromPressure(double.NaN), "NaN hPa");
    }

    static void VersionAndStatus()
    {
        var version = typeof(VeldraCore).Assembly.GetName().Version;
        Expect.Equal(VeldraCore.Version, version.Major + "." + version.Minor + "." + version.Build, "library against assembly version");
        Expect.Equal(VeldraCore.VersionNumber, version.Major * 10000 + version.Minor * 100 + version.Build, "version number");
        Expect.Equal(VeldraCore.StatusText(VeldraCore.Ok), "ok", "status text of Ok");
        Expect.True(VeldraCore.StatusText(VeldraCore.ErrorBusy) != VeldraCore.StatusText(VeldraCore.ErrorNotPrepared),
                    "status texts differ");
        var error = new VeldraException(VeldraCore.ErrorNotPrepared, "workspace");
        Expect.True(error.Message.Contains(VeldraCore.StatusText(VeldraCore.ErrorNotPrepared)), "exception text: " + error.Message);
    }

    static void Workspaces()
    {
        // Memory veldra_workspace_prepare did not make a workspace is refused, read nowhere.
        long bytes = (long)VeldraCore.Native.veldra_workspace_size().ToUInt64();
        IntPtr raw = Marshal.AllocHGlobal(new IntPtr(bytes + 16));
        try
        {
            for (long i = 0; i < bytes + 16; ++i) Marshal.WriteByte(raw, (int)i, 0);
            ShotInput input = ShotInput.Create(Driver);
            Expect.Equal(VeldraCore.Native.veldra_shot(raw, &input, null, null), VeldraCore.ErrorNotPrepared, "an unprepared workspace");
            Expect.Equal(VeldraCore.Native.veldra_workspace_prepare(raw, new UIntPtr((ulong)bytes - 1)),
                         VeldraCore.ErrorNotPrepared, "a workspace a byte short");
            Expect.Equal(VeldraCore.Native.veldra_workspace_prepare(raw + 4, new UIntPtr((ulong)bytes)),
                         VeldraCore.ErrorNotPrepared, "a misaligned workspace");
            Expect.Equal(VeldraCore.Native.veldra_workspace_prepare(raw, new UIntPtr((ulong)bytes)), VeldraCore.Ok, "prepared");
            Expect.Equal(VeldraCore.Native.veldra_shot(raw, &input, null, null), VeldraCore.Ok, "a prepared workspace");
        }
        finally { Marshal.FreeHGlobal(raw); }

        var core = new VeldraCore();
        Expect.True(core.Workspace.Bytes == bytes && !core.Workspace.IsInvalid, "workspace of " + core.Workspace.Bytes + " bytes");
        core.Dispose();
        Expect.True(core.Workspace.IsClosed, "a disposed workspace is closed");
        Expect.Throws<ObjectDisposedException>(() => { ShotInput i = ShotInput.Create(Driver); ShotResult r = ShotResult.Default; core.Shot(ref i, ref r); },
                                               "a shot in a disposed workspace");
    }

    // Threads, each with its own instance, against the serial carries.
    static void Threads()
    {
        var serial = new double[Launches.Length];
        using (var core = new VeldraCore())
            for (int i = 0; i < Launches.Length; ++i)
            {
                ShotInput input = ShotInput.Create(Launches[i]);
                ShotResult result = ShotResult.Default;
                core.Shot(ref input, null, ref result);
                serial[i] = result.CarryYd;
            }
        int wrong = 0;
        var threads = new Thread[8];
        for (int t = 0; t < threads.Length; ++t)
        {
            int offset = t;
            threads[t] = new Thread(() =>
            {
                using (var core = new VeldraCore())
                    for (int n = 0; n < 60; ++n)
                    {
                        int i = (n + offset) % Launches.Length;
                        ShotInput input = ShotInput.Create(Launches[i]);
                        ShotResult result = ShotResult.Default;
                        core.Shot(ref input, null, ref result);
                        if (result.CarryYd != serial[i]) Interlocked.Increment(ref wrong);
                    }
            });
            threads[t].Start();
        }
        foreach (Thread thread in threads) thread.Join();
        Expect.Equal(wrong, 0, "threaded shots unlike the serial ones (of 480)");
    }

    // The hot path of a frame loop: a shot with and without a surface, the path at a time, a
    // result by name, and the export's caller-buffer overload.
    static void HotPath(VeldraCore core, SurfaceHandle fairway, float[] block, int shots)
    {
        ShotInput input = ShotInput.Create(Driver);
        ShotResult result = ShotResult.Default;
        PathPoint point = PathPoint.Default;
        for (int k = 0; k < shots; ++k)
        {
            input.Surface = (k & 1) == 0 ? fairway.Pointer : IntPtr.Zero;
            core.Shot(ref input, block, ref result);
            core.PathAt(k * 0.01, ref point);
            VeldraCore.ResultValue(ref result, "carry_yd");
            if ((k & 7) == 0) VeldraLibrary.CalculateTrajectory(block, 167, 10.9, 0, 2600, 0);
        }
    }

    static void NoAllocationPerShot()
    {
        using (var core = new VeldraCore())
        using (SurfaceHandle fairway = SurfaceHandle.Named("fairway"))
        {
            var block = new float[VeldraLibrary.BlockFloats];
            HotPath(core, fairway, block, 4);  // compiled and every native stub made

            Func<long> allocated = AllocatedBytesCounter();
            if (allocated != null)
            {
                const int Shots = 200;
                long before = allocated();
                HotPath(core, fairway, block, Shots);
                long bytes = allocated() - before;
                Expect.Equal(bytes, 0L, "bytes allocated by " + Shots + " shots");
                return;
            }
            // Without a byte counter: collections over many shots, if this runtime shows the
            // collections an allocation of a kilobyte per shot would cause.
            const int Many = 20000;
            int calibration = GC.CollectionCount(0);
            object keep = null;
            for (int k = 0; k < Many; ++k) keep = new byte[1024];
            GC.KeepAlive(keep);
            if (GC.CollectionCount(0) == calibration)
            {
                Console.WriteLine("SKIPPED: no allocation check: this runtime has no byte counter and " + Many +
                                  " KB allocated caused no collection");
                return;
            }
            int collections = GC.CollectionCount(0);
            HotPath(core, fairway, block, Many);
            Expect.Equal(GC.CollectionCount(0) - collections, 0, "collections during " + Many + " shots");
        }
    }

    // GC.GetAllocatedBytesForCurrentThread where the runtime has it and it sees an allocation.
    static Func<long> AllocatedBytesCounter()
    {
        MethodInfo method = typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread", BindingFlags.Public | BindingFlags.Static,
                                                 null, Type.EmptyTypes, null);
        if (method == null) return null;
        var counter = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>), method);
        long before = counter();
        var probe = new byte[4096];
        long after = counter();
        GC.KeepAlive(probe);
        return after - before >= probe.Length ? counter : null;
    }
}

// The checks every test file shares: each failure prints what was expected and what came.
using System;
using Veldra;

static class Expect
{
    public static int Failures = 0;

    public static void True(bool ok, string what)
    {
        if (!ok) { Console.WriteLine("FAIL: " + what); ++Failures; }
    }

    public static void Near(double actual, double expected, double tolerance, string what)
    {
        if (!(Math.Abs(actual - expected) <= tolerance))
            True(false, what + ": " + actual.ToString("R") + ", expected " + expected.ToString("R") + " +- " + tolerance);
    }

    public static void Equal<T>(T actual, T expected, string what)
    {
        if (!Equals(actual, expected)) True(false, what + ": " + actual + ", expected " + expected);
    }

    // The action fails with a VeldraException of this status.
    public static void Status(int expected, Action action, string what)
    {
        try
        {
            action();
            True(false, what + ": no exception, expected status " + expected);
        }
        catch (VeldraException error)
        {
            if (error.Status != expected) True(false, what + ": status " + error.Status + " (" + error.Message + "), expected " + expected);
        }
    }

    // The VeldraException the action throws, or null.
    public static VeldraException Catch(Action action)
    {
        try { action(); }
        catch (VeldraException error) { return error; }
        return null;
    }

    // The action fails with an exception of type E.
    public static void Throws<E>(Action action, string what) where E : Exception
    {
        try
        {
            action();
            True(false, what + ": no exception, expected " + typeof(E).Name);
        }
        catch (E)
        {
        }
        catch (Exception other)
        {
            True(false, what + ": " + other.GetType().Name + " (" + other.Message + "), expected " + typeof(E).Name);
        }
    }

    public static bool SameBits(float a, float b)
    {
        return BitConverter.ToInt32(BitConverter.GetBytes(a), 0) == BitConverter.ToInt32(BitConverter.GetBytes(b), 0);
    }

    // How many floats of two blocks differ in their bits.
    public static int DifferingFloats(float[] a, int aOffset, float[] b, int bOffset, int count)
    {
        int differing = 0;
        for (int k = 0; k < count; ++k)
            if (!SameBits(a[aOffset + k], b[bOffset + k])) ++differing;
        return differing;
    }
}

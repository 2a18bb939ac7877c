/* SPDX-License-Identifier: MIT */
/**
 * @file
 * Veldra ball-flight library: the C interface a golf simulator loads.
 *
 * Valid C89, C99 and C++98 or later. Every export is a plain function with
 * the platform's standard calling convention (stdcall on 32-bit Windows),
 * exported under its undecorated name.
 *
 * Threading: the library keeps all its state in process-wide storage. Calls
 * must not overlap: call the exports from one thread at a time. A host that
 * breaks this rule gets mixed numbers in the block but no corrupted memory:
 * the folder and the debug switch may be set from any thread at any time.
 *
 * Result lifetime: both trajectory exports return the address of the same
 * 5120-byte block. The address never changes while the library is loaded; the
 * contents belong to the most recent trajectory call of either export. Read or
 * copy the block before the next trajectory call.
 *
 * Errors: nothing is reported and no exception leaves the library, also when
 * memory runs out. Any double is accepted in any argument (NaN, infinities,
 * +-1e308, subnormals, -0.0): nothing crashes and no table is read outside its
 * bounds. Every trajectory call rewrites all 1280 numbers of the block, so no
 * value of an earlier call survives: a NaN input gives NaN numbers wherever it
 * flows, huge inputs may give infinities, the apex is never negative, and a
 * flight that has not come down by 19.99 s reports its carry and lateral at
 * that last moment. Any club index is accepted by the mouse export (outside
 * 0..26: an all-zero block), any NUL-terminated folder of any bytes and length
 * by the folder exports.
 */
#ifndef VELDRA_VELDRA_H
#define VELDRA_VELDRA_H

#include <stdint.h>

#include "veldra/block.h"
#include "veldra/version.h"

/** Calling convention of every export: stdcall on 32-bit Windows, the default elsewhere. */
#if defined(_WIN32) && !defined(_WIN64)
#define VELDRA_CALL __stdcall
#else
#define VELDRA_CALL
#endif

/** Export/import marker. The build defines VELDRA_BUILDING; a static link defines VELDRA_STATIC. */
#if defined(VELDRA_STATIC)
#define VELDRA_API
#elif defined(_WIN32)
#if defined(VELDRA_BUILDING)
#define VELDRA_API __declspec(dllexport)
#else
#define VELDRA_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define VELDRA_API __attribute__((visibility("default")))
#else
#define VELDRA_API
#endif

/** Number of entries of the built-in club table; valid club indexes are 0 to VELDRA_CLUB_COUNT - 1. */
#define VELDRA_CLUB_COUNT 27

/** The code that SetFolderD takes to switch debug output on; any other value switches it off. */
#define VELDRA_DEBUG_CODE 1447382084 /* 0x56454C44 */

/** Number of floats in the block that testinga returns (1.0 to 16.0). */
#define VELDRA_TEST_BLOCK_FLOATS 16

/** C++11 and later callers see that no export throws. Visual C++ reports 199711L in
 * __cplusplus unless /Zc:__cplusplus is given, so its version is asked too (2015 has noexcept). */
#if defined(__cplusplus) && (__cplusplus >= 201103L || (defined(_MSC_VER) && _MSC_VER >= 1900))
#define VELDRA_NOEXCEPT noexcept
#else
#define VELDRA_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/**
 * Computes the flight of a measured shot and returns the result block.
 *
 * @param BallSpeed      mph, launch speed (a drive: 167)
 * @param VLA            degrees, vertical launch angle (10.9)
 * @param HLA            degrees, horizontal launch angle; positive turns the flight to positive
 *   lateral (0)
 * @param Spin           rpm, spin rate; a value below 900 is computed as 900, NaN stays NaN (2600)
 * @param Ignored5       not read; holds its place in the argument list
 * @param WindSpeed      feet per second (not mph), combined with the ball's velocity unconverted
 *   (0)
 * @param WindDirection  degrees relative to the launch direction: 0 headwind, 180 tailwind,
 *                       90 blows the ball to positive lateral (0)
 * @param Ignored8       not read
 * @param Ignored9       not read
 * @param Altitude       feet above sea level (0)
 * @param Temperature    degrees Fahrenheit (75)
 * @param Ignored12      not read
 * @param Ignored13      not read
 * @param SpinAxis       degrees, tilt of the spin axis; positive curves the ball to positive
 *   lateral (0)
 *
 * @return the address of the VELDRA_BLOCK_FLOATS-float result block, never
 * NULL. Every call rewrites the whole block and sets its point count to 201.
 * Speeds and spins outside the built-in correction table take the factor of
 * the table's nearest edge; NaN inputs give NaN numbers. Nothing is reported
 * as a failure.
 */
VELDRA_API const float* VELDRA_CALL CalculateTrajectory(
    double BallSpeed, double VLA, double HLA, double Spin, double Ignored5,
    double WindSpeed, double WindDirection, double Ignored8, double Ignored9,
    double Altitude, double Temperature, double Ignored12, double Ignored13,
    double SpinAxis) VELDRA_NOEXCEPT;

/**
 * Computes the flight of a mouse-played shot and returns the result block.
 *
 * The launch comes from the built-in club table, scaled by the swing factors,
 * with spin and ball speed scattered within +-5 % and +-3.3 % by a generator
 * seeded from the calendar second of the call (two calls in the same second
 * give the same shot). The spin rate is bounded to 1800..12000 rpm.
 *
 * @param ClubIndex      0..26: 0 driver "DR", 1-6 woods W2-W7, 7-15 irons I1-I9,
 *                       16-21 hybrids H2-H7, 22 PW, 23 GW, 24 SW, 25 LW, 26 putter PT
 * @param Power          multiplies the club's ball speed and the spin rate (1.0 for a full swing)
 * @param LaunchFactor   multiplies the club's vertical launch angle (1.0)
 * @param LaunchOffset   degrees added to the scaled launch angle (0)
 * @param HLA            degrees, horizontal launch angle, as for CalculateTrajectory (0)
 * @param WindSpeed      feet per second, as for CalculateTrajectory (0)
 * @param WindDirection  degrees, as for CalculateTrajectory (0)
 * @param Altitude       feet above sea level (0)
 * @param Temperature    degrees Fahrenheit (75)
 * @param SpinAxis       degrees; adds 10 rpm of spin per degree and tilts the axis (0)
 *
 * @return the address of the result block, never NULL. With debug output on,
 * the synthesised launch is written to the debug output as five lines.
 * A ClubIndex outside 0..26 computes no flight: all 1280 numbers of the block
 * are set to 0 (point count 0) and, with debug output on, one line naming the
 * rejected index is written.
 */
VELDRA_API const float* VELDRA_CALL CalculateTrajectoryMouse(
    int32_t ClubIndex, double Power, double LaunchFactor, double LaunchOffset,
    double HLA, double WindSpeed, double WindDirection, double Altitude,
    double Temperature, double SpinAxis) VELDRA_NOEXCEPT;

/**
 * Stores the host's base folder, a NUL-terminated 8-bit string kept byte for
 * byte (NULL is taken as ""). The library copies it; the host's buffer is not
 * used after the call. With debug output on, writes the line
 * "VeldraDLL - : Set base folder = <folder>\n", control characters of the
 * folder escaped in it (LF as "\n", TAB as "\t", CR as "\r", other bytes below 0x20
 * and DEL as "\xHH", UTF-8's U+0080 to U+009F as "\u00HH"; all else as it is).
 * Never changes the debug switch. If the copy cannot be allocated the previous
 * folder stays.
 *
 * @param Folder the folder, NUL-terminated; NULL is taken as ""
 */
VELDRA_API void VELDRA_CALL SetFolder(const char* Folder) VELDRA_NOEXCEPT;

/**
 * Sets the debug switch, then does what SetFolder does. Debug output is on
 * after this call if Code equals VELDRA_DEBUG_CODE and off otherwise, so the
 * call's own folder line is written only when the code matched. Debug text goes
 * to OutputDebugStringA on Windows and to standard error elsewhere, where the
 * host never waits for it: text standard error does not take at once is
 * dropped, and the next text that gets through starts with the line
 * "VeldraDLL - <N> debug lines dropped\n" ("1 debug line" for one).
 *
 * @param Folder the folder, as for SetFolder
 * @param Code   VELDRA_DEBUG_CODE switches debug output on, any other value off
 */
VELDRA_API void VELDRA_CALL SetFolderD(const char* Folder, int32_t Code) VELDRA_NOEXCEPT;

/**
 * @return the address of a constant block of VELDRA_TEST_BLOCK_FLOATS floats
 * holding 1.0, 2.0, ... 16.0: a host can check that it reads the library's
 * memory correctly. Same address on every call; never changes.
 */
VELDRA_API const float* VELDRA_CALL testinga(void) VELDRA_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* VELDRA_VELDRA_H */

/* SPDX-License-Identifier: MIT */
/**
 * @file
 * Veldra core: the reentrant C interface of the ball-flight library.
 *
 * Library: libveldra.so.2 (Linux), veldra.dll (Windows x86 and x64); CMake
 * target Veldra::Core (find_package(Veldra COMPONENTS Core)). The five
 * stateful exports of VeldraDLL (veldra.h) are one client of this interface
 * and compute through veldra_shot; take VeldraDLL when a host already speaks
 * those exports, this library for everything else.
 *
 * Plain C (C89 and later) that also compiles as C++98 and later.
 *
 * Structs that grow: every struct a host fills or receives begins with
 * uint32_t struct_size, the sizeof of the struct as the host's header declares
 * it. Fill one with its veldra_default_<name>() (its defaults and its size),
 * then set what differs. The library reads and writes only the members that
 * lie wholly within struct_size: a member a host's older header lacks takes
 * its default on input and is not written on output, so a host built against
 * 2.0 runs unchanged against every later 2.x. A struct_size of 0, one smaller
 * than struct_size plus the first member, one that ends inside a member, or
 * one larger than the library's own struct (a newer header than the library)
 * gives VELDRA_ERROR_STRUCT_SIZE and nothing is computed or written. A struct
 * nested in another (the launch and conditions of a veldra_shot_input, the
 * ground of a veldra_shot_result) never grows: its struct_size must be its
 * full size, and what a later version adds goes at the end of the outer
 * struct. An array of structs is strided by its first element's struct_size,
 * which every element then shares.
 *
 * Ownership and threads: the caller owns all storage. The library keeps no
 * mutable process-wide state and starts no threads. Four constant tables (the
 * built-in correction table, the spin decay, the greens, the spans of the
 * validated surfaces) are filled once, on first use, under the C++ runtime's
 * one-time initialisation guard, which may make a first concurrent call wait
 * briefly; after that no call takes a lock.
 * Any number of threads may call it at once as long as each uses its own
 * workspace (tables and surfaces are only read by the computations and may be
 * shared). See veldra_workspace_prepare for one workspace on two threads.
 *
 * Failure values: every function that can fail returns an int status,
 * VELDRA_OK (0) on success. No function throws, and none crashes on NULL
 * pointers or non-finite numbers: a NULL where a value is required gives
 * VELDRA_ERROR_NULL_ARGUMENT and writes nothing.
 *
 * Units are in the names: mph, deg, rpm, ft (feet), ft_s (feet per second),
 * yd (yards), yd_s (yards per second), s (seconds), f (degrees Fahrenheit),
 * pct (per cent), hpa (hectopascals).
 *
 * Frame: downrange along the target line (the launch direction at HLA 0; a
 * non-zero horizontal launch angle turns the whole flight off it), lateral
 * positive to the right, height up from the tee. A positive HLA and a positive
 * spin axis move the ball right. The wind direction is relative to the launch
 * direction: 0 is a headwind, 180 a tailwind, 90 blows toward positive lateral.
 */
#ifndef VELDRA_CORE_H
#define VELDRA_CORE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "veldra/block.h"
#include "veldra/version.h"

/** Every function of this interface uses the C calling convention, also on
 * 32-bit Windows (where the VeldraDLL exports are stdcall). */
#if defined(_WIN32)
#define VELDRA_CORE_CALL __cdecl
#else
#define VELDRA_CORE_CALL
#endif

/** Export/import marker. The library's build defines VELDRA_CORE_BUILDING; a
 * host linking the static library defines VELDRA_CORE_STATIC. */
#if defined(VELDRA_CORE_STATIC)
#define VELDRA_CORE_API
#elif defined(_WIN32)
#if defined(VELDRA_CORE_BUILDING)
#define VELDRA_CORE_API __declspec(dllexport)
#else
#define VELDRA_CORE_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define VELDRA_CORE_API __attribute__((visibility("default")))
#else
#define VELDRA_CORE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- status */

/** Success. */
#define VELDRA_OK 0
/** A required pointer was NULL; nothing was written. */
#define VELDRA_ERROR_NULL_ARGUMENT 1
/** An input lies outside the range the function accepts, or is not a number;
 * nothing was computed. */
#define VELDRA_ERROR_OUT_OF_RANGE 2
/** Computed and written, but some results are not finite (NaN or infinite
 * inputs, or extreme ones such as -500 F): do not show them as numbers. */
#define VELDRA_ERROR_NOT_FINITE 3
/** Text that is not of the expected format; the veldra_error says where. */
#define VELDRA_ERROR_PARSE 4
/** The caller's buffer is too small; the size needed is reported. */
#define VELDRA_ERROR_BUFFER_TOO_SMALL 5
/** A surface, club or parameter name the library does not know. */
#define VELDRA_ERROR_UNKNOWN_NAME 6
/** Memory ran out (only the fit allocates). */
#define VELDRA_ERROR_NO_MEMORY 7
/** Nothing to work on: a fit without shots, a path before any shot. */
#define VELDRA_ERROR_NO_DATA 8
/** A failure inside the library that no input should cause; nothing usable was written. */
#define VELDRA_ERROR_INTERNAL 9
/** A struct_size the library cannot place (see "Structs that grow" above);
 * nothing was computed or written. */
#define VELDRA_ERROR_STRUCT_SIZE 10
/** Memory the library did not prepare: a workspace not given to
 * veldra_workspace_prepare (or too small, or misaligned), a table that no
 * veldra_table_* call filled. Nothing was read from it or written. */
#define VELDRA_ERROR_NOT_PREPARED 11
/** The workspace is in use by a computation on another thread; nothing was
 * computed or read. */
#define VELDRA_ERROR_BUSY 12
/** A terrain callback failed, or reported ground the library cannot use (a
 * height or normal not finite, a normal that does not point up, a surface
 * outside its ranges). The block is written; the result is not, and the
 * workspace holds no path. */
#define VELDRA_ERROR_TERRAIN 13
/** A correction table of another flight model than the shot's or the fit's
 * (veldra_shot_input.model, veldra_fit_options.model): a table corrects the
 * model it was made for, and says which (VELDRA_MODEL_*). Nothing was
 * computed or written. */
#define VELDRA_ERROR_WRONG_MODEL 14

/** A short English text for a status ("out of range"); never NULL, static storage.
 *
 * @param status a status of any function here (VELDRA_OK or VELDRA_ERROR_*; any other int gives a
 *   text too)
 * @return the text, in static storage; never NULL.
 */
VELDRA_CORE_API const char *VELDRA_CORE_CALL veldra_status_text(int status);

/* ---------------------------------------------------------------- defaults */

/** @name Kinds of struct
 * The structs veldra_defaults fills, by kind.
 * @{ */
/** The kind of a struct: VELDRA_STRUCT_LAUNCH names a veldra_launch, and so on. */
#define VELDRA_STRUCT_ERROR 1
#define VELDRA_STRUCT_LAUNCH 2
#define VELDRA_STRUCT_CONDITIONS 3
#define VELDRA_STRUCT_SURFACE 4
#define VELDRA_STRUCT_SHOT_INPUT 5
#define VELDRA_STRUCT_GROUND 6
#define VELDRA_STRUCT_SHOT_RESULT 7
#define VELDRA_STRUCT_PATH_POINT 8
#define VELDRA_STRUCT_LANDING 9
#define VELDRA_STRUCT_SWING 10
#define VELDRA_STRUCT_DRAWS 11
#define VELDRA_STRUCT_FIT_SHOT 12
#define VELDRA_STRUCT_FIT_OPTIONS 13
#define VELDRA_STRUCT_FIT_REPORT 14
#define VELDRA_STRUCT_TERRAIN 15
#define VELDRA_STRUCT_TERRAIN_SAMPLE 16
/** @} */

/**
 * Fills struct_size bytes at value with the defaults of the struct of that
 * kind as far as struct_size reaches (the members "Structs that grow" says
 * the library reads), and sets its struct_size to struct_size. Hosts take the
 * veldra_default_<name>() functions below, which pass their own sizeof, so a
 * host is never handed more bytes than its header declares; bindings call it
 * with the size of their own mirror of the struct. A size the library cannot
 * place: VELDRA_ERROR_STRUCT_SIZE, nothing written; an unknown kind:
 * VELDRA_ERROR_OUT_OF_RANGE; value NULL: VELDRA_ERROR_NULL_ARGUMENT.
 *
 * @param kind which struct, VELDRA_STRUCT_*
 * @param value the struct to fill
 * @param struct_size bytes of the caller's struct (its sizeof)
 * @return VELDRA_OK; VELDRA_ERROR_STRUCT_SIZE, VELDRA_ERROR_OUT_OF_RANGE or
 *   VELDRA_ERROR_NULL_ARGUMENT as above, nothing written.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_defaults(int kind, void *value, size_t struct_size);

#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define VELDRA_INLINE inline
#elif defined(__GNUC__)
#define VELDRA_INLINE __inline__
#elif defined(_MSC_VER)
#define VELDRA_INLINE __inline
#else
#define VELDRA_INLINE
#endif

/** veldra_default_<name>(): the struct filled with its defaults and this
 * header's size, compiled into the host, so that a later library, whose
 * struct is larger, fills only what this header declares. Against a library
 * older than the header the size cannot be placed and the struct comes back
 * zero, which every call refuses with VELDRA_ERROR_STRUCT_SIZE. */
#define VELDRA_DEFAULT_FUNCTION(name, kind)                                    \
  static VELDRA_INLINE veldra_##name veldra_default_##name(void) {             \
    veldra_##name value;                                                       \
    if (veldra_defaults(kind, &value, sizeof value) != VELDRA_OK) {            \
      memset(&value, 0, sizeof value);                                         \
    }                                                                          \
    return value;                                                              \
  }

/** Where and why a text was refused. line and column count from 1 (0: not
 * applicable); message is NUL-terminated, at most 255 bytes, and does not
 * repeat the line and column. */
typedef struct veldra_error {
  uint32_t struct_size; /**< sizeof the struct as the host's header declares it */
  int line;          /**< the line of the text, from 1; 0: not applicable */
  int column;        /**< the column of the line, from 1; 0: not applicable */
  char message[256]; /**< why, NUL-terminated */
} veldra_error;

/** An empty error: line and column 0, message "".
 * @return a veldra_error holding its defaults, its struct_size this header's sizeof.
 */
VELDRA_DEFAULT_FUNCTION(error, VELDRA_STRUCT_ERROR)

/* ---------------------------------------------------------------- version */

/** "2.0.0": the library's version (VELDRA_VERSION_STRING of the build); static storage.
 *
 * @return the version text, in static storage.
 */
VELDRA_CORE_API const char *VELDRA_CORE_CALL veldra_version(void);
/** VELDRA_VERSION_NUMBER of the build: major * 10000 + minor * 100 + patch.
 *
 * @return the version as one number (20000 for 2.0.0).
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_version_number(void);

/* ---------------------------------------------------------------- inputs */

/** A launch-monitor spin below this is computed as this (a NaN spin stays NaN):
 * hosts that echo the spin a shot flew with take the bound from here. */
#define VELDRA_LAUNCH_SPIN_FLOOR_RPM 900.0

/** The launch of one shot. A launch has no meaningful default: its default is
 * all zero but the size, and a host sets every field. */
typedef struct veldra_launch {
  uint32_t struct_size; /**< sizeof the struct as the host's header declares it */
  double ball_speed_mph; /**< launch speed (a drive: 167) */
  double vla_deg;        /**< vertical launch angle (10.9) */
  double hla_deg;        /**< horizontal launch angle, positive right (0) */
  double spin_rpm;       /**< spin rate; below VELDRA_LAUNCH_SPIN_FLOOR_RPM (900) computed as 900 (2600) */
  double spin_axis_deg;  /**< tilt of the spin axis, positive curves right (0) */
} veldra_launch;

/** The defaults of veldra_launch.
 * @return a veldra_launch holding its defaults, its struct_size this header's sizeof.
 */
VELDRA_DEFAULT_FUNCTION(launch, VELDRA_STRUCT_LAUNCH)

/** The air a shot flies through. Defaults: still air at sea level, 75 F, 40 %
 * (the air of VeldraDLL's exports without wind). */
typedef struct veldra_conditions {
  uint32_t struct_size; /**< sizeof the struct as the host's header declares it */
  double wind_speed_ft_s;    /**< feet per second, not mph (0) */
  double wind_direction_deg; /**< relative to the launch direction: 0 headwind, 180 tailwind (0) */
  double altitude_ft;        /**< above sea level (0) */
  double temperature_f;      /**< degrees Fahrenheit (75) */
  double humidity_pct;       /**< relative humidity (40; VeldraDLL's exports always use 40) */
} veldra_conditions;

/** The defaults of veldra_conditions.
 * @return a veldra_conditions holding its defaults, its struct_size this header's sizeof.
 */
VELDRA_DEFAULT_FUNCTION(conditions, VELDRA_STRUCT_CONDITIONS)

/** The plausible range of one input or result, as tools check and name it.
 * Static storage owned by the library. The library's own computations accept
 * any double; the tools refuse inputs outside these unless their user asks
 * for extremes. */
typedef struct veldra_range {
  const char *name;  /**< the column name and JSON key: "ball_speed_mph", "carry_yd" */
  const char *label; /**< for people: "ball speed" */
  const char *unit;  /**< "mph", "deg", "" for factors, counts and flags */
  double low, high;  /**< inclusive bounds (a result's: -HUGE_VAL, HUGE_VAL where unbounded) */
} veldra_range;
/** @var veldra_range::low
 * The lower bound, inclusive (a result's: -HUGE_VAL where unbounded). */

#define VELDRA_INPUT_BALL_SPEED 0     /**< 0 to 250 mph */
#define VELDRA_INPUT_VLA 1            /**< -20 to 80 deg */
#define VELDRA_INPUT_HLA 2            /**< -45 to 45 deg */
#define VELDRA_INPUT_SPIN 3           /**< 0 to 15000 rpm */
#define VELDRA_INPUT_SPIN_AXIS 4      /**< -90 to 90 deg */
#define VELDRA_INPUT_WIND_SPEED 5     /**< 0 to 100 ft/s */
#define VELDRA_INPUT_WIND_DIRECTION 6 /**< -360 to 360 deg */
#define VELDRA_INPUT_ALTITUDE 7       /**< -1500 to 15000 ft */
#define VELDRA_INPUT_TEMPERATURE 8    /**< -40 to 130 F */
#define VELDRA_INPUT_HUMIDITY 9       /**< 0 to 100 % */
#define VELDRA_INPUT_POWER 10         /**< mouse swing: 0 to 1.5 */
#define VELDRA_INPUT_LAUNCH_FACTOR 11 /**< mouse swing: 0 to 2 */
#define VELDRA_INPUT_LAUNCH_OFFSET 12 /**< mouse swing: -30 to 30 deg */
#define VELDRA_INPUT_STIMP 13         /**< green speed: 4 to 16 ft */
#define VELDRA_INPUT_LANDING_HEIGHT 14 /**< terrain: -500 to 500 ft */
#define VELDRA_INPUT_SLOPE 15          /**< terrain: 0 to 40 % */
#define VELDRA_INPUT_SLOPE_DIRECTION 16 /**< terrain: -360 to 360 deg */
#define VELDRA_INPUT_COUNT 17 /**< the number of inputs */

/** The range of input VELDRA_INPUT_*; NULL for an index outside 0..VELDRA_INPUT_COUNT - 1.
 * Static storage.
 *
 * @param input the input, VELDRA_INPUT_*
 * @return the range (name, label, unit, inclusive bounds), or NULL for an unknown input.
 */
VELDRA_CORE_API const veldra_range *VELDRA_CORE_CALL veldra_input_range(int input);

/** Checks a launch and its conditions (NULL: the defaults) against the ranges.
 * Returns VELDRA_OK, or VELDRA_ERROR_OUT_OF_RANGE with *failed_input (may be
 * NULL) set to the first input outside its range or not finite;
 * VELDRA_ERROR_STRUCT_SIZE for a struct_size it cannot place.
 *
 * @param launch the launch to check
 * @param conditions its conditions; NULL: the defaults
 * @param failed_input receives the first VELDRA_INPUT_* outside its range; may be NULL
 * @return VELDRA_OK when every input lies in its range; VELDRA_ERROR_OUT_OF_RANGE;
 *   VELDRA_ERROR_STRUCT_SIZE; VELDRA_ERROR_NULL_ARGUMENT for a NULL launch.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_check_launch(const veldra_launch *launch,
                                                         const veldra_conditions *conditions,
                                                         int *failed_input);

/** The altitude whose air pressure the flight takes for a barometer's reading:
 * the inverse of the library's altitude-to-pressure relation (1013.25 hPa at
 * sea level), for hosts that know the pressure where the ball flies rather
 * than the altitude. Check the altitude against VELDRA_INPUT_ALTITUDE's range
 * as any other. A pressure not above 0, or not finite:
 * VELDRA_ERROR_OUT_OF_RANGE and *altitude_ft untouched.
 *
 * @param pressure_hpa the air pressure, hectopascals (1013.25 at sea level)
 * @param altitude_ft receives the altitude, feet above sea level
 * @return VELDRA_OK; VELDRA_ERROR_OUT_OF_RANGE; VELDRA_ERROR_NULL_ARGUMENT for a NULL altitude_ft.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_altitude_from_pressure(double pressure_hpa,
                                                                   double *altitude_ft);

/* ---------------------------------------------------------------- workspace */

/** The alignment a workspace needs, in bytes: what malloc returns on every
 * platform. */
#define VELDRA_WORKSPACE_ALIGN 8

/** Bytes of one workspace (about 600 KB).
 *
 * @return the bytes a workspace needs.
 */
VELDRA_CORE_API size_t VELDRA_CORE_CALL veldra_workspace_size(void);

/**
 * Makes bytes of memory at workspace (aligned to VELDRA_WORKSPACE_ALIGN, its
 * contents anything) a workspace: call it once before the workspace's first
 * use and after moving or copying its memory; then reuse the workspace from
 * shot to shot. Fewer than veldra_workspace_size() bytes or a misaligned
 * address: VELDRA_ERROR_NOT_PREPARED, nothing written. Every call that takes a
 * workspace refuses memory this call did not prepare (never prepared, or
 * prepared by another version of the library) with VELDRA_ERROR_NOT_PREPARED
 * and reads nothing else of it. Nothing to release: free the memory when done.
 *
 * One workspace serves one computation at a time. After a shot it holds that
 * shot's whole path (veldra_path_at) until the next call that computes into
 * it. Two threads must not share one workspace: a call that finds another
 * computation running in it returns VELDRA_ERROR_BUSY and touches nothing,
 * but this is a guard against mistakes, not a lock (a path read while another
 * thread starts a shot may mix the two shots). Whatever the threads do, no call
 * reads or writes outside the workspace and the caller's own buffers.
 *
 * @param workspace the memory, aligned to VELDRA_WORKSPACE_ALIGN
 * @param bytes its size in bytes, at least veldra_workspace_size()
 * @return VELDRA_OK; VELDRA_ERROR_NOT_PREPARED (too small or misaligned);
 *   VELDRA_ERROR_NULL_ARGUMENT.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_workspace_prepare(void *workspace, size_t bytes);

/* ---------------------------------------------------------------- tables */

/** A correction table: 23 x 13 factors by ball speed (rows 0 to 220 mph in
 * steps of 10) and spin (columns 0 to 12000 rpm in steps of 1000), for one
 * flight model (VELDRA_MODEL_*: the built-in table and every table whose text
 * names none is the classic model's; a copy keeps its source's). Opaque:
 * the caller allocates veldra_table_size() bytes (malloc alignment) and fills
 * them with veldra_table_copy or veldra_table_parse; a table no such call
 * filled (zeroed memory, say) is refused with VELDRA_ERROR_NOT_PREPARED
 * wherever it is taken. Wherever a table is taken, NULL means the built-in one. */
typedef struct veldra_table veldra_table;

#define VELDRA_TABLE_ROWS 23    /**< ball-speed rows of a table: 0 to 220 mph */
#define VELDRA_TABLE_COLUMNS 13 /**< spin columns of a table: 0 to 12000 rpm */
/** Bytes of a table's hash text with its NUL: "sha256:" and 16 hex digits. */
#define VELDRA_TABLE_HASH_CHARS 24

/** Bytes of one table.
 *
 * @return the bytes a table needs.
 */
VELDRA_CORE_API size_t VELDRA_CORE_CALL veldra_table_size(void);

/** The table built into the library (static storage, never NULL): the classic
 * model's, the one a classic shot given no table flies.
 *
 * @return the built-in table of the classic model.
 */
VELDRA_CORE_API const veldra_table *VELDRA_CORE_CALL veldra_table_builtin(void);

/** The table a shot of the flight model flies when it is given none (static
 * storage): veldra_table_builtin() for VELDRA_MODEL_CLASSIC, factors of 1
 * tagged with the model for VELDRA_MODEL_MEASURED (whose carries need no
 * correction).
 *
 * @param model a VELDRA_MODEL_* value
 * @return the model's built-in table; NULL for a model this library does not know.
 */
VELDRA_CORE_API const veldra_table *VELDRA_CORE_CALL veldra_table_builtin_for_model(int model);

/** Copies a table (source NULL: the built-in one) into veldra_table_size() bytes at destination.
 *
 * @param destination veldra_table_size() bytes to fill
 * @param source the table to copy; NULL: the built-in one
 * @return VELDRA_OK; VELDRA_ERROR_NOT_PREPARED for a source no veldra_table_* call filled;
 *   VELDRA_ERROR_NULL_ARGUMENT for a NULL destination.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_table_copy(veldra_table *destination,
                                                       const veldra_table *source);

/** Factors a table may hold: 0.001 to 2 (the bounds the fit keeps). A parse
 * without VELDRA_PARSE_ALLOW_EXTREME also refuses plausible-looking files
 * whose factors lie outside 0.5 to 2. */
#define VELDRA_FACTOR_MIN 0.001
#define VELDRA_FACTOR_MAX 2.0           /**< the largest factor a table holds */
#define VELDRA_FACTOR_PLAUSIBLE_MIN 0.5 /**< the least a parse takes unless allowed extremes */
#define VELDRA_PARSE_ALLOW_EXTREME 1u   /**< a parse flag: factors from VELDRA_FACTOR_MIN */

/** The longest text veldra_table_parse reads (a table is a few KB). */
#define VELDRA_TABLE_TEXT_MAX_BYTES 1048576

/** Parses a table from CSV text of length bytes (not NUL-terminated): a header
 * row "speed_mph,0,1000,...,12000", then the 23 rows 0 to 220, each with 13
 * factors written as plain decimals ([+]digits[.digits]) in range. Lines end in
 * "\n" or "\r\n"; spaces and tabs around a field are ignored; blank lines and
 * lines whose first non-blank character is '#' are skipped whatever they hold,
 * but for "# model=measured" or "# model=classic" (blanks allowed around its
 * parts), which names the table's flight model (none: classic; another name,
 * or two lines naming different models: VELDRA_ERROR_PARSE);
 * a UTF-8 byte-order mark may open the text; any other control character, a
 * ';' or a text longer than VELDRA_TABLE_TEXT_MAX_BYTES is refused. flags: 0
 * or VELDRA_PARSE_ALLOW_EXTREME (other bits: VELDRA_ERROR_OUT_OF_RANGE).
 * Returns VELDRA_OK, or VELDRA_ERROR_PARSE with error (may be NULL) naming the
 * line and the CSV column (1: the speed; 0 where neither applies); table is
 * written only on success. Linear in the length.
 *
 * @param text the CSV text
 * @param length its length in bytes
 * @param flags 0 or VELDRA_PARSE_ALLOW_EXTREME
 * @param table veldra_table_size() bytes that receive the table
 * @param error receives where and why the text was refused; may be NULL
 * @return VELDRA_OK; VELDRA_ERROR_PARSE; VELDRA_ERROR_OUT_OF_RANGE for unknown flags;
 *   VELDRA_ERROR_NULL_ARGUMENT.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_table_parse(const char *text, size_t length,
                                                        unsigned flags, veldra_table *table,
                                                        veldra_error *error);

/** Writes the table as CSV text (the parse format; every factor its shortest
 * decimal that reads back to the same double; a measured model's table opens
 * with its "# model=measured" line, a classic one names no model) and a NUL
 * into buffer. *length
 * (may not be NULL) receives the text's length without the NUL. A buffer of
 * fewer than *length + 1 bytes (buffer NULL with capacity 0 asks for the size)
 * gives VELDRA_ERROR_BUFFER_TOO_SMALL and writes nothing. A table holding a
 * factor outside VELDRA_FACTOR_MIN..VELDRA_FACTOR_MAX (its memory written by
 * other means than the veldra_table_* calls): VELDRA_ERROR_OUT_OF_RANGE, nothing
 * written.
 *
 * @param table the table; NULL: the built-in one
 * @param buffer receives the text and a NUL; may be NULL with capacity 0
 * @param capacity bytes of buffer
 * @param length receives the text's length without the NUL
 * @return VELDRA_OK; VELDRA_ERROR_BUFFER_TOO_SMALL; VELDRA_ERROR_OUT_OF_RANGE;
 *   VELDRA_ERROR_NOT_PREPARED; VELDRA_ERROR_NULL_ARGUMENT for a NULL length.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_table_format(const veldra_table *table, char *buffer,
                                                         size_t capacity, size_t *length);

/** The table's identity into hash[VELDRA_TABLE_HASH_CHARS]: "sha256:" and the
 * first 16 hex digits of the SHA-256 of its formatted text (veldra_table_format's
 * text), so every spelling of the same factors hashes alike. A table
 * veldra_table_format refuses: VELDRA_ERROR_OUT_OF_RANGE, hash untouched.
 *
 * @param table the table; NULL: the built-in one
 * @param hash receives the NUL-terminated hash text
 * @return VELDRA_OK; VELDRA_ERROR_OUT_OF_RANGE; VELDRA_ERROR_NOT_PREPARED;
 *   VELDRA_ERROR_NULL_ARGUMENT for a NULL hash.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_table_hash(const veldra_table *table,
                                                       char hash[VELDRA_TABLE_HASH_CHARS]);

/** Reads or sets the factor of row (0..22) and column (0..12). A row or column
 * outside those, or a factor to set outside VELDRA_FACTOR_MIN..VELDRA_FACTOR_MAX,
 * gives VELDRA_ERROR_OUT_OF_RANGE and changes nothing.
 *
 * @param table the table; NULL: the built-in one
 * @param row the ball-speed row, 0 (0 mph) to 22 (220 mph)
 * @param column the spin column, 0 (0 rpm) to 12 (12000 rpm)
 * @param factor receives the factor
 * @return VELDRA_OK; VELDRA_ERROR_OUT_OF_RANGE; VELDRA_ERROR_NOT_PREPARED;
 *   VELDRA_ERROR_NULL_ARGUMENT for a NULL factor.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_table_factor(const veldra_table *table, int row,
                                                         int column, double *factor);
/** Sets the factor of row and column, as veldra_table_factor reads it.
 *
 * @param table the table to change
 * @param row the ball-speed row, 0 (0 mph) to 22 (220 mph)
 * @param column the spin column, 0 (0 rpm) to 12 (12000 rpm)
 * @param factor the new factor, VELDRA_FACTOR_MIN to VELDRA_FACTOR_MAX
 * @return VELDRA_OK; VELDRA_ERROR_OUT_OF_RANGE; VELDRA_ERROR_NOT_PREPARED;
 *   VELDRA_ERROR_NULL_ARGUMENT for a NULL table.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_table_set_factor(veldra_table *table, int row,
                                                             int column, double factor);

/** The bilinear factor a shot of this speed and spin reads (single precision
 * as the flight uses it, widened); inputs outside the grid (infinities
 * included) take its edge; a NaN input gives VELDRA_ERROR_OUT_OF_RANGE.
 *
 * @param table the table; NULL: the built-in one
 * @param ball_speed_mph the shot's ball speed, mph
 * @param spin_rpm its spin rate, rpm
 * @param factor receives the factor
 * @return VELDRA_OK; VELDRA_ERROR_OUT_OF_RANGE for a NaN input; VELDRA_ERROR_NOT_PREPARED;
 *   VELDRA_ERROR_NULL_ARGUMENT for a NULL factor.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_table_lookup(const veldra_table *table,
                                                         double ball_speed_mph, double spin_rpm,
                                                         double *factor);

/* ---------------------------------------------------------------- surfaces */

/** A named surface for the ground phase, or one given by value. Its fields are
 * the library's: fill it with veldra_surface_named (or veldra_default_surface)
 * and change it with veldra_surface_set. A plain value: copy it freely. */
typedef struct veldra_surface {
  uint32_t struct_size; /**< sizeof the struct as the host's header declares it */
  char name[32];         /**< its name, NUL-terminated ("from-file" and the like once changed) */
  double parameters[16]; /**< the library's values; read and set them by name */
} veldra_surface;

/** The default surface: "fairway" (medium).
 * @return a veldra_surface holding its defaults, its struct_size this header's sizeof.
 */
VELDRA_DEFAULT_FUNCTION(surface, VELDRA_STRUCT_SURFACE)

/** The surface of a name: "fairway" (= "fairway-medium"), "fairway-firm",
 * "fairway-soft", "rough", "green" (= "green-firm"), "green-firm",
 * "green-soft". stimp_ft is the green's Stimpmeter reading on level ground
 * (tour greens about 12; 0: the default 10; a reading taken up and down a
 * slope is their harmonic mean, 2 up down / (up + down)); a non-zero reading for a surface that is not
 * a green gives VELDRA_ERROR_OUT_OF_RANGE, as does one outside
 * VELDRA_INPUT_STIMP's range. Unknown names: VELDRA_ERROR_UNKNOWN_NAME.
 * surface->struct_size is set by the caller as for every struct; surface is
 * written only on success.
 *
 * @param name the surface's name
 * @param stimp_ft a green's Stimpmeter reading, feet (4 to 16); 0: the default 10 ft, and 0 for
 *   every other surface
 * @param surface receives the surface; its struct_size set by the caller
 * @return VELDRA_OK; VELDRA_ERROR_UNKNOWN_NAME; VELDRA_ERROR_OUT_OF_RANGE;
 *   VELDRA_ERROR_STRUCT_SIZE; VELDRA_ERROR_NULL_ARGUMENT.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_surface_named(const char *name, double stimp_ft,
                                                          veldra_surface *surface);

/** The names veldra_surface_named knows, index 0 up; NULL past the last. Static storage.
 *
 * @param index 0 up
 * @return the name, in static storage, or NULL past the last.
 */
VELDRA_CORE_API const char *VELDRA_CORE_CALL veldra_surface_name(int index);

/** The parameters a surface has, index 0 up (name, unit and accepted range);
 * NULL past the last. Static storage.
 *
 * @param index 0 up
 * @return the parameter's name, unit and accepted range, or NULL past the last.
 */
VELDRA_CORE_API const veldra_range *VELDRA_CORE_CALL veldra_surface_parameter(int index);

/** Reads or overrides one parameter by its name (veldra_surface_parameter's
 * names; a surface file's keys). Unknown name: VELDRA_ERROR_UNKNOWN_NAME; a
 * value outside the parameter's range (or not a number):
 * VELDRA_ERROR_OUT_OF_RANGE, the surface unchanged.
 *
 * @param surface the surface
 * @param parameter the parameter's name
 * @param value receives its value, in the parameter's unit
 * @return VELDRA_OK; VELDRA_ERROR_UNKNOWN_NAME; VELDRA_ERROR_STRUCT_SIZE;
 *   VELDRA_ERROR_NULL_ARGUMENT.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_surface_get(const veldra_surface *surface,
                                                        const char *parameter, double *value);
/** Overrides one parameter by its name, as veldra_surface_get reads it.
 *
 * @param surface the surface to change
 * @param parameter the parameter's name
 * @param value its new value, in the parameter's unit and range
 * @return VELDRA_OK; VELDRA_ERROR_UNKNOWN_NAME; VELDRA_ERROR_OUT_OF_RANGE (the surface unchanged);
 *   VELDRA_ERROR_STRUCT_SIZE; VELDRA_ERROR_NULL_ARGUMENT.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_surface_set(veldra_surface *surface,
                                                        const char *parameter, double value);

/** Whether a surface lies outside what its sources validated: a green's
 * reading outside 10-12 ft (stimp_ft: the reading it was named with; 0: the
 * default), a parameter outside the span of the named surfaces fitted to
 * published figures, or the rough, whose values have no published source.
 * Writes the finding to text as a NUL-terminated message, truncated to
 * capacity (text may be NULL with capacity 0), and its whole length to
 * *length (may be NULL): 0, an empty text, when the surface lies inside.
 * Returns VELDRA_OK; NULL surface (or NULL text with a capacity):
 * VELDRA_ERROR_NULL_ARGUMENT; VELDRA_ERROR_STRUCT_SIZE. The numbers are
 * written with a point whatever the host's locale.
 *
 * @param surface the surface
 * @param stimp_ft the Stimpmeter reading it was named with, feet; 0: the default
 * @param text receives the NUL-terminated finding; may be NULL with capacity 0
 * @param capacity bytes of text
 * @param length receives the finding's whole length (0: inside); may be NULL
 * @return VELDRA_OK; VELDRA_ERROR_NULL_ARGUMENT; VELDRA_ERROR_STRUCT_SIZE.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_surface_caution(const veldra_surface *surface,
                                                            double stimp_ft, char *text,
                                                            size_t capacity, size_t *length);

/* ---------------------------------------------------------------- terrain */

/**
 * The ground a shot lands on. Two kinds:
 *
 * VELDRA_TERRAIN_PLANE: a landing plane. The flight lands where it comes down
 * through landing_height_ft above the tee (negative: below it), on the way
 * down: a flight that never rises to that height does not land. The ground
 * there is a plane through the touchdown that falls slope_pct per cent (rise
 * over run times 100) toward slope_direction_deg, measured from the target
 * line: 0 falls away from the tee, 90 to the right, 180 rises away from the
 * tee (falls toward it), 270 to the left. The defaults (all 0) are the level
 * ground at the tee's height that every 2.0 shot had. A landing given directly
 * (veldra_bounce) is the pitch mark, on the plane.
 *
 * VELDRA_TERRAIN_CALLBACK: the host's own ground (a course mesh, a
 * heightfield). callback(user, downrange_yd, lateral_yd, sample) reports the
 * ground at a point of the shot's frame; the tee is at (0, 0) and the heights
 * are relative to it. The flight lands at the first record (0.01 s apart) at
 * or below the ground while falling, once it has been at or above it; on the
 * ground the ball bounces and rolls on the reported heights, normals and
 * surfaces. The library calls it on the computing thread, during veldra_shot,
 * veldra_shots and veldra_bounce only: for the records of the descent, then a
 * few times per step on the ground (a few thousand calls a shot). Before each
 * call sample holds the defaults (height 0, normal straight up, surface NULL)
 * and the library's struct_size: write the members your header declares. It
 * returns 0, or anything else for ground it cannot report (the shot then fails
 * with VELDRA_ERROR_TERRAIN). It must not throw or longjmp through the
 * library, nor call into the same workspace.
 */
#define VELDRA_TERRAIN_PLANE 0
#define VELDRA_TERRAIN_CALLBACK 1 /**< veldra_terrain.kind: the host's ground through a callback */

/** The ground at one point, as a terrain callback reports it. */
typedef struct veldra_terrain_sample {
  uint32_t struct_size; /**< sizeof the struct as the host's header declares it */
  double height_yd;              /**< above the tee, negative below (0) */
  double normal[3];              /**< upward normal (downrange, up, lateral), any length, up
                                    above 0 ({0, 1, 0}) */
  const veldra_surface *surface; /**< the surface there (read during the call); NULL: the
                                    shot's own (NULL) */
} veldra_terrain_sample;

/** The defaults of veldra_terrain_sample.
 * @return a veldra_terrain_sample holding its defaults, its struct_size this header's sizeof.
 */
VELDRA_DEFAULT_FUNCTION(terrain_sample, VELDRA_STRUCT_TERRAIN_SAMPLE)

/** The host's ground at a point (see VELDRA_TERRAIN_CALLBACK above): user as given in
 * veldra_terrain, the point in yards of the shot's frame, sample to fill; 0 for ground reported. */
typedef int(VELDRA_CORE_CALL *veldra_terrain_callback)(void *user, double downrange_yd,
                                                 double lateral_yd,
                                                 veldra_terrain_sample *sample);

/** Where a shot lands: a plane or the host's own ground (see VELDRA_TERRAIN_PLANE and
 * VELDRA_TERRAIN_CALLBACK above). Defaults: level ground at the tee's height. */
typedef struct veldra_terrain {
  uint32_t struct_size; /**< sizeof the struct as the host's header declares it */
  int kind;                   /**< VELDRA_TERRAIN_PLANE or VELDRA_TERRAIN_CALLBACK (PLANE) */
  double landing_height_ft;   /**< plane: the landing's height above the tee (0; a green 30 ft
                                 up: 30) */
  double slope_pct;           /**< plane: its grade, 0 to 40 (0; a green: 1 to 3, a fairway
                                 up to 10) */
  double slope_direction_deg; /**< plane: where it falls, from the target line (0 away from the
                                 tee, 90 right) */
  veldra_terrain_callback callback; /**< callback: the host's ground (NULL) */
  void *user;                 /**< callback: passed to it unchanged (NULL) */
} veldra_terrain;

/** The defaults of veldra_terrain.
 * @return a veldra_terrain holding its defaults, its struct_size this header's sizeof.
 */
VELDRA_DEFAULT_FUNCTION(terrain, VELDRA_STRUCT_TERRAIN)

/* ---------------------------------------------------------------- shots */

/** The block: 1280 floats, laid out as block.h's VELDRA_* offsets say (the same
 * block VeldraDLL's exports return). */
#define VELDRA_CORE_BLOCK_FLOATS VELDRA_BLOCK_FLOATS

/** The flight models. CLASSIC is the exports' model, bit for bit their block.
 * MEASURED takes its drag, lift and spin decay from wind-tunnel and radar
 * measurements, fitted to tour averages on carry, apex and landing angle
 * together; its spin in the block's points is the flight's own (it decays with
 * the distance flown), and it needs no correction: its built-in table (a NULL
 * table) has every factor 1. A table belongs to one model (veldra_table_parse
 * reads a "# model=measured" line; none: classic) and a shot with another
 * model's table is refused with VELDRA_ERROR_WRONG_MODEL. A model outside
 * these: VELDRA_ERROR_OUT_OF_RANGE. */
#define VELDRA_MODEL_CLASSIC 0
#define VELDRA_MODEL_MEASURED 1 /**< the flight model of measured drag, lift and spin decay */

/** A model's name as the tools and shot files spell it ("classic", "measured"),
 * model 0 up; NULL past the last. Static storage.
 *
 * @param model VELDRA_MODEL_*
 * @return the model's name, in static storage, or NULL past the last.
 */
VELDRA_CORE_API const char *VELDRA_CORE_CALL veldra_model_name(int model);

/** One shot to compute. Later versions add members at the end (a landing
 * height, a flight model); a host built against this header gets their
 * defaults. */
typedef struct veldra_shot_input {
  uint32_t struct_size; /**< sizeof the struct as the host's header declares it */
  veldra_launch launch;           /**< set every field */
  veldra_conditions conditions;   /**< veldra_default_conditions() */
  const veldra_table *table;      /**< the correction table, of the shot's model; NULL: the
                                     model's built-in one */
  const veldra_surface *surface;  /**< the ground after the landing; NULL: the flight only */
  const veldra_terrain *terrain;  /**< where the ball lands; NULL: level ground at the tee's
                                     height */
  int model;                      /**< the flight model, VELDRA_MODEL_* (VELDRA_MODEL_CLASSIC) */
} veldra_shot_input;

/** The defaults of veldra_shot_input.
 * @return a veldra_shot_input holding its defaults, its struct_size this header's sizeof.
 */
VELDRA_DEFAULT_FUNCTION(shot_input, VELDRA_STRUCT_SHOT_INPUT)

/** What the ground phase did after a landing. */
typedef struct veldra_ground {
  uint32_t struct_size; /**< sizeof the struct as the host's header declares it */
  int computed;              /**< 1 when a ground phase ran (a surface given, the ball landed) */
  double roll_yd;            /**< total_yd - carry_yd, as computed: carry + roll gives total */
  double total_yd;           /**< from the tee (or the given landing's pitch mark) to rest */
  double rest_downrange_yd;  /**< where the ball stopped */
  double rest_lateral_yd;   /**< lateral where the ball stopped, positive right */
  double time_to_rest_s;     /**< since the launch (or since the given landing) */
  int bounces;              /**< bounces before the roll */
  int spun_back;             /**< 1 when the ball came to rest behind its touchdown */
} veldra_ground;

/** The defaults of veldra_ground.
 * @return a veldra_ground holding its defaults, its struct_size this header's sizeof.
 */
VELDRA_DEFAULT_FUNCTION(ground, VELDRA_STRUCT_GROUND)

/** What a shot did: the block's summary and the metrics of its flight. Every
 * quantity is also listed by veldra_result_field, under its member's name.
 * With a terrain the landing is where the flight meets it: landed, carry_yd,
 * landing_lateral_yd, hang_time_s, descent_deg, landing_speed_mph,
 * landing_spin_rpm and landing_downrange_yd are read at that landing record
 * the way the block reads them at the tee's height, while the block itself
 * stays the flight the exports compute (its summary at the tee's height). */
typedef struct veldra_shot_result {
  uint32_t struct_size; /**< sizeof the struct as the host's header declares it */
  int landed;                  /**< 1 when the flight came down within its 19.99 s */
  double carry_yd;             /**< the block's carry: ground distance to the landing (a drive: 281.06) */
  double landing_lateral_yd;   /**< the block's lateral at landing */
  double apex_yd;              /**< the block's apex */
  double late_spin_rpm;        /**< the block's late spin value: spin of point 199 */
  double apex_time_s;          /**< time of the apex since the launch */
  double greatest_height_yd;   /**< greatest height of any record, corrected */
  double lateral_curve_yd;     /**< landing lateral beyond the launch line */
  double hang_time_s;          /**< time of the landing record (19.99 if it never landed) */
  double descent_deg;          /**< below the horizontal at the landing (a drive: about 40) */
  double landing_speed_mph;    /**< ball speed at the landing */
  double landing_spin_rpm;     /**< backspin at the landing */
  double correction_factor;    /**< the table's factor for this shot */
  veldra_ground ground;        /**< computed 0 without a surface */
  double landing_downrange_yd; /**< downrange coordinate at the landing record, where carry is read
                                  (carry is the distance from the tee: a 30-yd fade carries
                                  223.52 and lands at 221.34 downrange) */
  double landing_height_yd;    /**< the ground's height above the tee at the touchdown (0 on
                                  level ground) */
  double rest_height_yd;       /**< the ground's height where the ball stopped (ground computed) */
  int at_rest;                 /**< 1 when the ground phase ended with the ball at rest; 0 when
                                  its 60 s ran out with the ball still rolling (down a slope
                                  steeper than the surface holds) or no ground phase ran */
} veldra_shot_result;

/** The defaults of veldra_shot_result.
 * @return a veldra_shot_result holding its defaults, its struct_size this header's sizeof.
 */
VELDRA_DEFAULT_FUNCTION(shot_result, VELDRA_STRUCT_SHOT_RESULT)

/**
 * Computes one shot: the flight of input->launch (a spin below 900 rpm
 * computed as 900) in input->conditions, corrected by input->table and, with
 * input->surface, the ground phase after the landing to rest. block (may be
 * NULL) receives all 1280 floats: bit for bit the block CalculateTrajectory
 * returns for the same launch and conditions when the table is NULL and the
 * humidity 40 (the exports compute through this call). result (may be NULL)
 * receives the result, as far as its struct_size reaches. The workspace is
 * left holding the shot's whole path for veldra_path_at. With block NULL the
 * flight is followed only to its landing (about a third of its steps on
 * average): the result and the path are the same bits.
 *
 * Returns VELDRA_OK; VELDRA_ERROR_NOT_FINITE (everything written, some
 * numbers not finite: do not show them as numbers); VELDRA_ERROR_NULL_ARGUMENT
 * (workspace or input NULL); VELDRA_ERROR_STRUCT_SIZE; VELDRA_ERROR_NOT_PREPARED
 * (the workspace or the table); VELDRA_ERROR_BUSY; VELDRA_ERROR_OUT_OF_RANGE (a
 * surface holding a parameter outside its range, an unknown model);
 * VELDRA_ERROR_WRONG_MODEL (a table of another model). On any status but the first
 * two nothing is computed or written and the workspace keeps its path.
 *
 * @param workspace a prepared workspace (veldra_workspace_prepare)
 * @param input the shot
 * @param block receives the VELDRA_CORE_BLOCK_FLOATS floats of the block; may be NULL
 * @param result receives the result; may be NULL
 * @return the statuses listed above.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_shot(void *workspace, const veldra_shot_input *input,
                                                 float *block, veldra_shot_result *result);

/**
 * Many shots: inputs[i] (strided by inputs[0].struct_size), each computed
 * exactly as veldra_shot computes it alone, several flights advanced together
 * for speed. blocks (may be NULL) receives count * 1280 floats, results (may
 * be NULL; strided by results[0].struct_size) count results, statuses (may be
 * NULL) each shot's status. Returns VELDRA_OK when every shot is, else the
 * first failing shot's status (blocks NULL: each flight followed only to its
 * landing, as veldra_shot without a block); a shot that fails as veldra_shot would refuse
 * it is skipped (its block and result untouched) and the others computed. A
 * workspace, stride or result size veldra_shot would refuse fails the call
 * with nothing computed. The workspace is left holding the last computed
 * shot's path. count 0: VELDRA_OK, nothing read. A block float that is NaN may
 * carry another sign or payload than the same shot computed alone (which NaN
 * an operation passes on is the compiler's choice); the status is
 * VELDRA_ERROR_NOT_FINITE either way, and every finite float is the same bit
 * for bit.
 *
 * @param workspace a prepared workspace (veldra_workspace_prepare)
 * @param count the number of shots
 * @param inputs the shots, strided by inputs[0].struct_size
 * @param blocks receives count blocks of VELDRA_CORE_BLOCK_FLOATS floats; may be NULL
 * @param results receives count results, strided by results[0].struct_size; may be NULL
 * @param statuses receives count statuses; may be NULL
 * @return VELDRA_OK when every shot is VELDRA_OK, else the first failing shot's status, or the
 *   failure of the whole call as above.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_shots(void *workspace, size_t count,
                                                  const veldra_shot_input *inputs, float *blocks,
                                                  veldra_shot_result *results, int *statuses);

/* ---------------------------------------------------------------- results */

/** The result quantities, index 0 up: the name (the veldra_shot_result
 * member's; the ground's members by their own names, "total_yd", and its
 * computed flag as "ground_computed"), a label, a unit and the range a finite
 * value lies in. Every tool names a result by this list; NULL past the last.
 * Static storage. Flags and counts (landed, bounces) read as 0 and 1 or whole
 * numbers.
 *
 * @param index 0 up
 * @return the field's name, label, unit and range, or NULL past the last.
 */
VELDRA_CORE_API const veldra_range *VELDRA_CORE_CALL veldra_result_field(int index);

/** The value of result field index in result, as a double. An index past the
 * list: VELDRA_ERROR_OUT_OF_RANGE; a field beyond the result's struct_size:
 * VELDRA_ERROR_STRUCT_SIZE; *value untouched on failure.
 *
 * @param result a result veldra_shot wrote
 * @param index the field, as veldra_result_field numbers it
 * @param value receives the value, in the field's unit
 * @return VELDRA_OK; VELDRA_ERROR_OUT_OF_RANGE; VELDRA_ERROR_STRUCT_SIZE;
 *   VELDRA_ERROR_NULL_ARGUMENT.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_result_value(const veldra_shot_result *result,
                                                         int index, double *value);

/* ---------------------------------------------------------------- the path */

#define VELDRA_PHASE_FLIGHT 0 /**< in the air from the launch to the first touchdown */
#define VELDRA_PHASE_BOUNCE 1 /**< bouncing: from the first touchdown to the last hop's end */
#define VELDRA_PHASE_ROLL 2   /**< on the ground, sliding or rolling */
#define VELDRA_PHASE_REST 3   /**< at rest */

/** The ball at one time. */
typedef struct veldra_path_point {
  uint32_t struct_size; /**< sizeof the struct as the host's header declares it */
  int phase;                      /**< VELDRA_PHASE_* */
  double time_s;                  /**< since the launch (since the landing after veldra_bounce) */
  double downrange_yd;            /**< position, as the block's points (corrected in the flight) */
  double height_yd;               /**< above the tee; on the ground the ground's height (0 on
                                     level ground at the tee's height) */
  double lateral_yd;              /**< positive right */
  double downrange_velocity_yd_s; /**< the rate of change of the position above */
  double height_velocity_yd_s;    /**< upward */
  double lateral_velocity_yd_s;   /**< to the right */
  double speed_mph;               /**< the ball's speed through the air, as the block's points */
  double spin_rpm;                /**< in the flight the block's spin; on the ground backspin about
                                     the axis across the run, topspin negative */
} veldra_path_point;

/** The defaults of veldra_path_point.
 * @return a veldra_path_point holding its defaults, its struct_size this header's sizeof.
 */
VELDRA_DEFAULT_FUNCTION(path_point, VELDRA_STRUCT_PATH_POINT)

/**
 * The ball at time_s on the path of the last shot (or landing) the workspace
 * computed, from the launch to rest: continuous in position and velocity,
 * equal to the block's points at their times (0.1 s apart) while in flight,
 * cut at the touchdown (the flight is not continued under the ground), then
 * the bounces and roll of the ground phase, then at rest where the ground phase
 * stopped (without a surface: at the touchdown). Its position, speed and spin at
 * a point's time, rounded to single precision, are that point's floats. A
 * flight that never came down
 * ends at 19.99 s in flight. A time past the end gives the end. time_s
 * negative or not finite: VELDRA_ERROR_OUT_OF_RANGE; a workspace that computed
 * no path yet: VELDRA_ERROR_NO_DATA; *point written (to its struct_size) only
 * on VELDRA_OK.
 *
 * @param workspace the workspace of the last shot or landing
 * @param time_s the time, seconds since the launch (since the landing after veldra_bounce)
 * @param point receives the ball's state
 * @return VELDRA_OK; VELDRA_ERROR_OUT_OF_RANGE; VELDRA_ERROR_NO_DATA; VELDRA_ERROR_NOT_PREPARED;
 *   VELDRA_ERROR_STRUCT_SIZE; VELDRA_ERROR_NULL_ARGUMENT.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_path_at(const void *workspace, double time_s,
                                                    veldra_path_point *point);

/** The time the path ends (at rest; 19.99 s for a flight that never landed)
 * into *end_time_s. Failures as veldra_path_at.
 *
 * @param workspace the workspace of the last shot or landing
 * @param end_time_s receives the end time, seconds
 * @return VELDRA_OK; the failures of veldra_path_at.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_path_end(const void *workspace, double *end_time_s);

/** The most frames veldra_path_frames writes for one path. */
#define VELDRA_PATH_FRAMES_MAX 1000000

/**
 * The path at a fixed frame rate: frame i at time i / frames_per_second, from
 * 0 up to the first frame at or after the end (which is the end state), into
 * points (capacity entries, strided by points[0].struct_size). *count (may not
 * be NULL) receives the number of frames; points NULL with capacity 0 asks for
 * it. Fewer than needed: VELDRA_ERROR_BUFFER_TOO_SMALL, nothing written.
 * frames_per_second not above 0, not finite, or giving more than
 * VELDRA_PATH_FRAMES_MAX frames: VELDRA_ERROR_OUT_OF_RANGE. Otherwise failures
 * as veldra_path_at.
 *
 * @param workspace the workspace of the last shot or landing
 * @param frames_per_second the frame rate, frames per second
 * @param points receives the frames; may be NULL with capacity 0
 * @param capacity entries of points
 * @param count receives the number of frames
 * @return VELDRA_OK; VELDRA_ERROR_BUFFER_TOO_SMALL; VELDRA_ERROR_OUT_OF_RANGE; the failures of
 *   veldra_path_at.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_path_frames(const void *workspace,
                                                        double frames_per_second,
                                                        veldra_path_point *points,
                                                        size_t capacity, size_t *count);

/**
 * The ground phase's own points (the knots veldra_path_at passes through),
 * touchdown to rest, into points (capacity entries, strided by
 * points[0].struct_size). *count (may not be NULL) receives the number (at
 * most 512; 0 when the last shot had no ground phase). points NULL with
 * capacity 0 asks for it; fewer than needed: VELDRA_ERROR_BUFFER_TOO_SMALL,
 * nothing written. Otherwise failures as veldra_path_at.
 *
 * @param workspace the workspace of the last shot or landing
 * @param points receives the points; may be NULL with capacity 0
 * @param capacity entries of points
 * @param count receives the number of points
 * @return VELDRA_OK; VELDRA_ERROR_BUFFER_TOO_SMALL; the failures of veldra_path_at.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_ground_path(const void *workspace,
                                                        veldra_path_point *points,
                                                        size_t capacity, size_t *count);

/* ---------------------------------------------------------------- landings */

/** A landing given directly, for the ground phase alone. */
typedef struct veldra_landing {
  uint32_t struct_size; /**< sizeof the struct as the host's header declares it */
  double speed_mph;  /**< ball speed at the touchdown (a drive: about 60) */
  double angle_deg;  /**< below the horizontal (a drive: about 40; a wedge 50) */
  double spin_rpm;   /**< backspin positive, topspin negative (a drive: 2500) */
  const veldra_terrain *terrain; /**< the ground at the pitch mark; NULL: level */
} veldra_landing;

/** Defaults: a drive's landing, 60 mph at 40 deg with 2500 rpm.
 * @return a veldra_landing holding its defaults, its struct_size this header's sizeof.
 */
VELDRA_DEFAULT_FUNCTION(landing, VELDRA_STRUCT_LANDING)

/** The ground phase from a landing at the origin, moving downrange, in the
 * conditions' wind (NULL: still air). Positions are from the pitch mark, and
 * roll_yd = total_yd is the net run along the landing direction (negative when
 * the ball came to rest behind the pitch mark). The same code follows every
 * shot's landing; the workspace keeps the path from the landing (time 0) to
 * rest for veldra_path_at. Out-of-range landings (not finite, speed not above
 * 0, angle outside 0..90), conditions with a field not finite, or a surface
 * veldra_shot refuses: VELDRA_ERROR_OUT_OF_RANGE, nothing computed or written
 * (the workspace keeps the path it held). Extreme finite inputs whose run is
 * not finite: VELDRA_ERROR_NOT_FINITE, ground written but not to be shown as
 * numbers. Workspace failures as veldra_shot.
 *
 * @param workspace a prepared workspace (veldra_workspace_prepare)
 * @param landing the landing
 * @param conditions the air; NULL: still air
 * @param surface the ground; NULL: the default fairway
 * @param ground receives the ground phase
 * @return VELDRA_OK; VELDRA_ERROR_OUT_OF_RANGE; VELDRA_ERROR_NOT_FINITE; the workspace failures of
 *   veldra_shot.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_bounce(void *workspace, const veldra_landing *landing,
                                                   const veldra_conditions *conditions,
                                                   const veldra_surface *surface,
                                                   veldra_ground *ground);

/* ---------------------------------------------------------------- mouse shots */

/** The number of clubs in the club table, indexes 0 to 26. */
#define VELDRA_CORE_CLUB_COUNT 27

/** Club index (0..26) to its code: "DR", "W2".."W7", "I1".."I9", "H2".."H7",
 * "PW", "GW", "SW", "LW", "PT"; NULL outside. Static storage.
 *
 * @param club_index 0 to 26
 * @return the club's code, in static storage, or NULL.
 */
VELDRA_CORE_API const char *VELDRA_CORE_CALL veldra_club_code(int club_index);
/** The index of a club code, its letters in either case ("dr" is "DR"), or -1
 * (NULL or unknown).
 *
 * @param code the club's code, in either case
 * @return the index, 0 to 26, or -1.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_club_index(const char *code);

/** The swing of a mouse-played shot. Defaults: a full swing of the driver. */
typedef struct veldra_swing {
  uint32_t struct_size; /**< sizeof the struct as the host's header declares it */
  int32_t club_index;       /**< 0..26 (0) */
  double power;             /**< multiplies ball speed and spin (1.0 for a full swing) */
  double launch_factor;     /**< multiplies the club's launch angle (1.0) */
  double launch_offset_deg; /**< added to the scaled launch angle (0) */
  double hla_deg;           /**< horizontal launch angle (0) */
  double spin_axis_deg;     /**< adds 10 rpm per degree and tilts the axis (0) */
} veldra_swing;

/** The defaults of veldra_swing.
 * @return a veldra_swing holding its defaults, its struct_size this header's sizeof.
 */
VELDRA_DEFAULT_FUNCTION(swing, VELDRA_STRUCT_SWING)

/** The two scatter draws of a mouse shot, each 0..32767. Defaults: the
 * middle of the range, 16384 each (no scatter in effect is draws NULL). */
typedef struct veldra_draws {
  uint32_t struct_size; /**< sizeof the struct as the host's header declares it */
  int spin;       /**< the spin's draw, 0 to 32767 (16384) */
  int ball_speed; /**< the ball speed's draw, 0 to 32767 (16384) */
} veldra_draws;

/** The defaults of veldra_draws.
 * @return a veldra_draws holding its defaults, its struct_size this header's sizeof.
 */
VELDRA_DEFAULT_FUNCTION(draws, VELDRA_STRUCT_DRAWS)

/** The draws CalculateTrajectoryMouse takes in the calendar second
 * calendar_second (seconds since 1970): the C runtime's generator seeded with
 * it. Pure: the same second gives the same draws on every thread.
 *
 * @param calendar_second the calendar second, seconds since 1970
 * @param draws receives the draws
 * @return VELDRA_OK; VELDRA_ERROR_STRUCT_SIZE; VELDRA_ERROR_NULL_ARGUMENT.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_scatter_draws(int64_t calendar_second,
                                                          veldra_draws *draws);

/** The launch of a mouse-played shot from the swing and the draws, as
 * CalculateTrajectoryMouse synthesises it (spin bounded to 1800..12000 rpm, so
 * veldra_shot of it gives the mouse export's block). draws NULL: no scatter,
 * the club's typical launch. A club index outside 0..26 or a draw outside
 * 0..32767: VELDRA_ERROR_OUT_OF_RANGE, nothing written; a swing of NaN or
 * infinite values: VELDRA_ERROR_NOT_FINITE, the launch written.
 *
 * @param swing the swing
 * @param draws the scatter draws; NULL: no scatter
 * @param launch receives the launch
 * @return VELDRA_OK; VELDRA_ERROR_OUT_OF_RANGE; VELDRA_ERROR_NOT_FINITE; VELDRA_ERROR_STRUCT_SIZE;
 *   VELDRA_ERROR_NULL_ARGUMENT.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_mouse_launch(const veldra_swing *swing,
                                                         const veldra_draws *draws,
                                                         veldra_launch *launch);

/* ---------------------------------------------------------------- calibration */

/** One measured shot for the fit. */
typedef struct veldra_fit_shot {
  uint32_t struct_size; /**< sizeof the struct as the host's header declares it */
  veldra_launch launch;         /**< the shot's launch */
  veldra_conditions conditions; /**< the air it flew in */
  double measured_carry_yd;     /**< the carry measured */
  double measured_apex_yd; /**< NaN: not measured (the default) */
  int group;               /**< shots of one non-zero group stay on one side of every
                              cross-validation split (0: a group of its own); shots with
                              the same launch and conditions always do */
} veldra_fit_shot;

/** The defaults of veldra_fit_shot.
 * @return a veldra_fit_shot holding its defaults, its struct_size this header's sizeof.
 */
VELDRA_DEFAULT_FUNCTION(fit_shot, VELDRA_STRUCT_FIT_SHOT)

/** How veldra_fit weighs and validates. */
typedef struct veldra_fit_options {
  uint32_t struct_size; /**< sizeof the struct as the host's header declares it */
  double apex_weight; /**< weight of squared apex errors against carry errors (0; at most 1e6) */
  double smoothness;  /**< yd^2 per squared second difference, at most 1e12; 0: chosen by
                         cross-validation over 1e-4 to 1e6 */
  int folds;          /**< folds of the cross-validation, 2 to 100 (5; 0: 5); at most the
                         number of groups */
  int model;          /**< the flight model the shots are flown with and the fitted table is
                         for, VELDRA_MODEL_* (VELDRA_MODEL_CLASSIC) */
} veldra_fit_options;

/** The defaults of veldra_fit_options.
 * @return a veldra_fit_options holding its defaults, its struct_size this header's sizeof.
 */
VELDRA_DEFAULT_FUNCTION(fit_options, VELDRA_STRUCT_FIT_OPTIONS)

/** What veldra_fit did. */
typedef struct veldra_fit_report {
  uint32_t struct_size; /**< sizeof the struct as the host's header declares it */
  double smoothness;           /**< the weight used */
  double carry_rmse_before_yd; /**< on the shots, with the starting table */
  double carry_rmse_after_yd;  /**< on the shots, with the fitted table */
  double carry_rmse_cv_yd;     /**< cross-validated; NaN when not cross-validated */
  double apex_rmse_before_yd;  /**< over the shots with an apex; NaN without */
  double apex_rmse_after_yd;  /**< over the shots with an apex, fitted table; NaN without */
  double apex_rmse_cv_yd;     /**< cross-validated; NaN without an apex or cross-validation */
  int shots;                  /**< shots fitted */
  int touched_cells;           /**< cells some shot reads */
  int pinned_cells;            /**< held at a bound of the factor range */
  int clamped_shots;           /**< shots outside the grid, read at its edge */
} veldra_fit_report;

/** The defaults of veldra_fit_report.
 * @return a veldra_fit_report holding its defaults, its struct_size this header's sizeof.
 */
VELDRA_DEFAULT_FUNCTION(fit_report, VELDRA_STRUCT_FIT_REPORT)

/** Fits a correction table to measured shots (strided by shots[0].struct_size),
 * starting from start (NULL: the built-in table of options->model), into fitted
 * (veldra_table_size() bytes; may be start), which is then options->model's
 * table. Each shot is flown as veldra_shot flies it (spin floor, humidity) with
 * that model; a start of another model: VELDRA_ERROR_WRONG_MODEL. The factors of the cells the shots read
 * solve a least-squares problem (carry errors, apex errors times apex_weight,
 * smoothness of the change, a weak pull toward the start) within
 * VELDRA_FACTOR_MIN..VELDRA_FACTOR_MAX, solved exactly; cells no shot reads keep
 * their factors bit for bit. The fit never ends worse than its start on its
 * own shots (carry plus weighted apex squares): a given smoothness that would
 * is refused with VELDRA_ERROR_OUT_OF_RANGE. Shots outside the grid read its
 * edge (clamped_shots). Allocates while it runs (and frees it all);
 * VELDRA_ERROR_NO_MEMORY if that fails. No shots: VELDRA_ERROR_NO_DATA; a shot
 * with non-finite inputs, a non-finite measurement or one beyond +-1e6 yd:
 * VELDRA_ERROR_OUT_OF_RANGE with error (may be NULL) naming it (line = its
 * index + 1); options out of range (NULL: the defaults) or a start holding a
 * factor outside the range: VELDRA_ERROR_OUT_OF_RANGE (line 0). fitted is written only on success; report may be NULL.
 *
 * @param shots the measured shots, strided by shots[0].struct_size
 * @param count their number
 * @param start the starting table; NULL: the built-in table of options->model
 * @param options the fit's weights and folds; NULL: the defaults
 * @param fitted veldra_table_size() bytes that receive the fitted table; may be start
 * @param report receives the fit's figures; may be NULL
 * @param error receives the shot or option refused; may be NULL
 * @return VELDRA_OK; VELDRA_ERROR_NO_DATA; VELDRA_ERROR_OUT_OF_RANGE; VELDRA_ERROR_WRONG_MODEL;
 *   VELDRA_ERROR_NO_MEMORY; VELDRA_ERROR_NOT_PREPARED; VELDRA_ERROR_STRUCT_SIZE;
 *   VELDRA_ERROR_NULL_ARGUMENT.
 */
VELDRA_CORE_API int VELDRA_CORE_CALL veldra_fit(const veldra_fit_shot *shots, size_t count,
                                                const veldra_table *start,
                                                const veldra_fit_options *options,
                                                veldra_table *fitted, veldra_fit_report *report,
                                                veldra_error *error);

/* ---------------------------------------------------------------- run-time loading */

/** @name Pointer types for run-time loading
 * Pointer types for hosts that load the library at run time (dlsym,
 * GetProcAddress), one per function, named after it with _fn: each carries the
 * calling convention, so a host cannot drop it.
 * @{ */
/** The type of a function of this interface, named after it with _fn. */
typedef const char *(VELDRA_CORE_CALL *veldra_status_text_fn)(int);
typedef int(VELDRA_CORE_CALL *veldra_defaults_fn)(int, void *, size_t);
typedef const char *(VELDRA_CORE_CALL *veldra_version_fn)(void);
typedef int(VELDRA_CORE_CALL *veldra_version_number_fn)(void);
typedef const veldra_range *(VELDRA_CORE_CALL *veldra_input_range_fn)(int);
typedef int(VELDRA_CORE_CALL *veldra_check_launch_fn)(const veldra_launch *,
                                                      const veldra_conditions *, int *);
typedef int(VELDRA_CORE_CALL *veldra_altitude_from_pressure_fn)(double, double *);
typedef size_t(VELDRA_CORE_CALL *veldra_workspace_size_fn)(void);
typedef int(VELDRA_CORE_CALL *veldra_workspace_prepare_fn)(void *, size_t);
typedef size_t(VELDRA_CORE_CALL *veldra_table_size_fn)(void);
typedef const veldra_table *(VELDRA_CORE_CALL *veldra_table_builtin_fn)(void);
typedef const veldra_table *(VELDRA_CORE_CALL *veldra_table_builtin_for_model_fn)(int);
typedef int(VELDRA_CORE_CALL *veldra_table_copy_fn)(veldra_table *, const veldra_table *);
typedef int(VELDRA_CORE_CALL *veldra_table_parse_fn)(const char *, size_t, unsigned,
                                                     veldra_table *, veldra_error *);
typedef int(VELDRA_CORE_CALL *veldra_table_format_fn)(const veldra_table *, char *, size_t,
                                                      size_t *);
typedef int(VELDRA_CORE_CALL *veldra_table_hash_fn)(const veldra_table *, char *);
typedef int(VELDRA_CORE_CALL *veldra_table_factor_fn)(const veldra_table *, int, int, double *);
typedef int(VELDRA_CORE_CALL *veldra_table_set_factor_fn)(veldra_table *, int, int, double);
typedef int(VELDRA_CORE_CALL *veldra_table_lookup_fn)(const veldra_table *, double, double,
                                                      double *);
typedef int(VELDRA_CORE_CALL *veldra_surface_named_fn)(const char *, double, veldra_surface *);
typedef const char *(VELDRA_CORE_CALL *veldra_surface_name_fn)(int);
typedef const veldra_range *(VELDRA_CORE_CALL *veldra_surface_parameter_fn)(int);
typedef int(VELDRA_CORE_CALL *veldra_surface_get_fn)(const veldra_surface *, const char *,
                                                     double *);
typedef int(VELDRA_CORE_CALL *veldra_surface_set_fn)(veldra_surface *, const char *, double);
typedef int(VELDRA_CORE_CALL *veldra_surface_caution_fn)(const veldra_surface *, double, char *,
                                                         size_t, size_t *);
typedef int(VELDRA_CORE_CALL *veldra_shot_fn)(void *, const veldra_shot_input *, float *,
                                              veldra_shot_result *);
typedef int(VELDRA_CORE_CALL *veldra_shots_fn)(void *, size_t, const veldra_shot_input *, float *,
                                               veldra_shot_result *, int *);
typedef const veldra_range *(VELDRA_CORE_CALL *veldra_result_field_fn)(int);
typedef int(VELDRA_CORE_CALL *veldra_result_value_fn)(const veldra_shot_result *, int, double *);
typedef int(VELDRA_CORE_CALL *veldra_path_at_fn)(const void *, double, veldra_path_point *);
typedef int(VELDRA_CORE_CALL *veldra_path_end_fn)(const void *, double *);
typedef int(VELDRA_CORE_CALL *veldra_path_frames_fn)(const void *, double, veldra_path_point *,
                                                     size_t, size_t *);
typedef int(VELDRA_CORE_CALL *veldra_ground_path_fn)(const void *, veldra_path_point *, size_t,
                                                     size_t *);
typedef int(VELDRA_CORE_CALL *veldra_bounce_fn)(void *, const veldra_landing *,
                                                const veldra_conditions *,
                                                const veldra_surface *, veldra_ground *);
typedef const char *(VELDRA_CORE_CALL *veldra_club_code_fn)(int);
typedef const char *(VELDRA_CORE_CALL *veldra_model_name_fn)(int);
typedef int(VELDRA_CORE_CALL *veldra_club_index_fn)(const char *);
typedef int(VELDRA_CORE_CALL *veldra_scatter_draws_fn)(int64_t, veldra_draws *);
typedef int(VELDRA_CORE_CALL *veldra_mouse_launch_fn)(const veldra_swing *, const veldra_draws *,
                                                      veldra_launch *);
typedef int(VELDRA_CORE_CALL *veldra_fit_fn)(const veldra_fit_shot *, size_t, const veldra_table *,
                                             const veldra_fit_options *, veldra_table *,
                                             veldra_fit_report *, veldra_error *);
/** @} */

#ifdef __cplusplus
}
#endif

#endif /* VELDRA_CORE_H */

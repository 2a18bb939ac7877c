"""The reentrant core (libveldra.so.2, veldra.dll) through ctypes.

    from veldra import core
    shot = core.shot(core.Launch(ball_speed_mph=167, vla_deg=10.9, spin_rpm=2600), surface="fairway")
    print(shot.carry_yd, shot.total_yd, shot.descent_deg)
    frames = core.path_frames(60)            # that shot's path from the launch to rest, 60 a second
    many = core.shots({"ball_speed_mph": [150, 160, 170], "vla_deg": 11, "spin_rpm": 2700})
    print(many["carry_yd"])                   # one value per shot

A shot's result quantities are the library's own list (veldra_result_field): each is an
attribute of a :class:`Result` and a key of a :class:`Shots`. Blocks, batches and paths are
numpy arrays when numpy is installed, tuples and lists otherwise.

Threads: the module-level functions compute in a workspace of the calling thread (made on its
first call), so :func:`path_at` and its kin read the last shot or landing of that thread. ctypes
releases the interpreter lock during a call, so threads compute at the same time. A
:class:`Workspace` of your own may be shared by threads: its calls take turns.

Failures raise a :class:`VeldraError` of the status (its text is the library's
veldra_status_text). Results that are not finite (NaN or infinite inputs, extreme air) are no
error: the result's ``finite`` is False, and its numbers are not to be shown.

The library is found beside this module first, then as VELDRA_CORE_LIBRARY (a file path), then
beside the file VELDRA_LIBRARY names, then by its versioned name on the system.
"""
from __future__ import annotations

import contextlib
import ctypes
import numbers
import os
import sys
import threading
import time
import warnings
from collections.abc import Mapping
from dataclasses import dataclass
from pathlib import Path
from typing import Any, Dict, List, Optional, Sequence, Tuple, Union

from ._loading import first_loadable

try:  # arrays when numpy is there
    import numpy as _numpy
except ImportError:  # pragma: no cover - depends on the installation
    _numpy = None

# The constants of include/veldra/core.h (VELDRA_ stripped); bindings/check_layout.py holds
# them to the header.
OK = 0
ERROR_NULL_ARGUMENT = 1
ERROR_OUT_OF_RANGE = 2
ERROR_NOT_FINITE = 3
ERROR_PARSE = 4
ERROR_BUFFER_TOO_SMALL = 5
ERROR_UNKNOWN_NAME = 6
ERROR_NO_MEMORY = 7
ERROR_NO_DATA = 8
ERROR_INTERNAL = 9
ERROR_STRUCT_SIZE = 10
ERROR_NOT_PREPARED = 11
ERROR_BUSY = 12
ERROR_TERRAIN = 13
ERROR_WRONG_MODEL = 14
STRUCT_ERROR = 1
STRUCT_LAUNCH = 2
STRUCT_CONDITIONS = 3
STRUCT_SURFACE = 4
STRUCT_SHOT_INPUT = 5
STRUCT_GROUND = 6
STRUCT_SHOT_RESULT = 7
STRUCT_PATH_POINT = 8
STRUCT_LANDING = 9
STRUCT_SWING = 10
STRUCT_DRAWS = 11
STRUCT_FIT_SHOT = 12
STRUCT_FIT_OPTIONS = 13
STRUCT_FIT_REPORT = 14
STRUCT_TERRAIN = 15
STRUCT_TERRAIN_SAMPLE = 16
LAUNCH_SPIN_FLOOR_RPM = 900.0
INPUT_BALL_SPEED = 0
INPUT_VLA = 1
INPUT_HLA = 2
INPUT_SPIN = 3
INPUT_SPIN_AXIS = 4
INPUT_WIND_SPEED = 5
INPUT_WIND_DIRECTION = 6
INPUT_ALTITUDE = 7
INPUT_TEMPERATURE = 8
INPUT_HUMIDITY = 9
INPUT_POWER = 10
INPUT_LAUNCH_FACTOR = 11
INPUT_LAUNCH_OFFSET = 12
INPUT_STIMP = 13
INPUT_LANDING_HEIGHT = 14
INPUT_SLOPE = 15
INPUT_SLOPE_DIRECTION = 16
INPUT_COUNT = 17
MODEL_CLASSIC = 0
MODEL_MEASURED = 1
TERRAIN_PLANE = 0
TERRAIN_CALLBACK = 1
WORKSPACE_ALIGN = 8
TABLE_ROWS = 23
TABLE_COLUMNS = 13
TABLE_HASH_CHARS = 24
_CAUTION_CHARS = 256  # room for any of the library's cautions, which are a line
FACTOR_MIN = 0.001
FACTOR_MAX = 2.0
FACTOR_PLAUSIBLE_MIN = 0.5
PARSE_ALLOW_EXTREME = 1
TABLE_TEXT_MAX_BYTES = 1048576
CORE_BLOCK_FLOATS = 1280
PHASE_FLIGHT = 0
PHASE_BOUNCE = 1
PHASE_ROLL = 2
PHASE_REST = 3
PATH_FRAMES_MAX = 1000000
CORE_CLUB_COUNT = 27

# The block's layout (include/veldra/block.h) as far as this module reads it.
BLOCK_FLOATS = 1280
POINT_SLOTS = 255
POINT_FIELDS = 5
SUMMARY_POINT_COUNT = 1275

_MAJOR = 2
if sys.platform == "win32":
    _LIBRARY_NAME = "veldra.dll"
elif sys.platform == "darwin":
    _LIBRARY_NAME = f"libveldra.{_MAJOR}.dylib"
else:
    _LIBRARY_NAME = f"libveldra.so.{_MAJOR}"


# ---------------------------------------------------------------- errors

class VeldraError(Exception):
    """A status other than VELDRA_OK: ``status`` is its number, the text the library's."""

    def __init__(self, status: int, what: str, detail: str = ""):
        self.status = status
        self.what = what
        text = status_text(status)
        super().__init__(f"{what}: {text}" + (f" ({detail})" if detail else ""))


class NullArgumentError(VeldraError):
    pass


class OutOfRangeError(VeldraError, ValueError):
    pass


class ParseError(VeldraError, ValueError):
    """A text refused: ``line`` and ``column`` count from 1 (0: not applicable)."""
    line = 0
    column = 0
    message = ""


class BufferTooSmallError(VeldraError):
    pass


class UnknownNameError(VeldraError, ValueError):
    pass


class NoMemoryError(VeldraError, MemoryError):
    pass


class NoDataError(VeldraError):
    pass


class InternalError(VeldraError):
    pass


class StructSizeError(VeldraError):
    pass


class NotPreparedError(VeldraError):
    pass


class BusyError(VeldraError):
    pass


class TerrainError(VeldraError):
    """A terrain callback failed or reported ground the library cannot use. A Python callback
    that raised gives its own exception instead."""


class WrongModelError(VeldraError, ValueError):
    """A correction table made for another flight model than the shot's or the fit's."""


class NotFiniteWarning(RuntimeWarning):
    """Computed, but some numbers are NaN or infinite: not to be shown as numbers."""


_ERRORS = {
    ERROR_NULL_ARGUMENT: NullArgumentError, ERROR_OUT_OF_RANGE: OutOfRangeError,
    ERROR_PARSE: ParseError, ERROR_BUFFER_TOO_SMALL: BufferTooSmallError,
    ERROR_UNKNOWN_NAME: UnknownNameError, ERROR_NO_MEMORY: NoMemoryError,
    ERROR_NO_DATA: NoDataError, ERROR_INTERNAL: InternalError,
    ERROR_STRUCT_SIZE: StructSizeError, ERROR_NOT_PREPARED: NotPreparedError, ERROR_BUSY: BusyError,
    ERROR_TERRAIN: TerrainError, ERROR_WRONG_MODEL: WrongModelError,
}


def _error(status: int, what: str, detail: str = "") -> VeldraError:
    return _ERRORS.get(status, VeldraError)(status, what, detail)


def _check(status: int, what: str, not_finite_ok: bool = False) -> int:
    """Raises the status's error unless it is OK (or, when allowed, NOT_FINITE)."""
    if status == OK or (not_finite_ok and status == ERROR_NOT_FINITE):
        return status
    raise _error(status, what)


# ---------------------------------------------------------------- structs

class _Struct(ctypes.Structure):
    """A struct that begins with its size: made with the library's defaults as far as this
    mirror's size reaches (veldra_defaults), and that size."""
    _kind_ = 0  # its STRUCT_* kind

    def __init__(self, **values: Any):
        super().__init__()
        _check(load().veldra_defaults(self._kind_, ctypes.byref(self), ctypes.sizeof(self)),
               f"the defaults of {type(self).__name__}")
        for name, value in values.items():
            if name not in self.field_names():
                raise TypeError(f"{type(self).__name__} has no field {name!r}")
            setattr(self, name, value)

    @classmethod
    def field_names(cls) -> Tuple[str, ...]:
        """The members after struct_size."""
        return tuple(field[0] for field in cls._fields_ if field[0] != "struct_size")

    def to_dict(self) -> Dict[str, Any]:
        out = {}
        for name in self.field_names():
            value = getattr(self, name)
            if isinstance(value, _Struct):
                value = value.to_dict()
            elif isinstance(value, ctypes.Array):
                value = list(value)
            elif isinstance(value, bytes):
                value = value.decode("utf-8", "replace")
            out[name] = value
        return out

    def __repr__(self) -> str:
        return f"{type(self).__name__}({', '.join(f'{k}={v!r}' for k, v in self.to_dict().items())})"


def _doubles(*names: str):
    return [(name, ctypes.c_double) for name in names]


class ErrorStruct(_Struct):
    """veldra_error: where and why a text or a fit's shot was refused."""
    _kind_ = STRUCT_ERROR
    _fields_ = [("struct_size", ctypes.c_uint32), ("line", ctypes.c_int), ("column", ctypes.c_int),
                ("message", ctypes.c_char * 256)]


class Launch(_Struct):
    """veldra_launch: set every field (its default is all zero)."""
    _kind_ = STRUCT_LAUNCH
    _fields_ = [("struct_size", ctypes.c_uint32)] + \
        _doubles("ball_speed_mph", "vla_deg", "hla_deg", "spin_rpm", "spin_axis_deg")


class Conditions(_Struct):
    """veldra_conditions: still air at sea level, 75 F, 40 % by default."""
    _kind_ = STRUCT_CONDITIONS
    _fields_ = [("struct_size", ctypes.c_uint32)] + \
        _doubles("wind_speed_ft_s", "wind_direction_deg", "altitude_ft", "temperature_f", "humidity_pct")


class RangeStruct(ctypes.Structure):
    """veldra_range (static storage of the library; read through :class:`Range`)."""
    _fields_ = [("name", ctypes.c_char_p), ("label", ctypes.c_char_p), ("unit", ctypes.c_char_p),
                ("low", ctypes.c_double), ("high", ctypes.c_double)]


class Surface(_Struct):
    """veldra_surface: the fairway by default; see :func:`named_surface`, get and set."""
    _kind_ = STRUCT_SURFACE
    _fields_ = [("struct_size", ctypes.c_uint32), ("name", ctypes.c_char * 32),
                ("parameters", ctypes.c_double * 16)]

    def get(self, parameter: str) -> float:
        value = ctypes.c_double()
        _check(load().veldra_surface_get(ctypes.byref(self), parameter.encode("utf-8"), ctypes.byref(value)),
               f"surface parameter {parameter!r}")
        return value.value

    def set(self, parameter: str, value: float) -> None:
        _check(load().veldra_surface_set(ctypes.byref(self), parameter.encode("utf-8"), float(value)),
               f"surface parameter {parameter!r} = {value!r}")

    def values(self) -> Dict[str, float]:
        """Every parameter the library names, by name."""
        return {parameter.name: self.get(parameter.name) for parameter in surface_parameters()}

    def caution(self, stimp_ft: Optional[float] = None) -> Optional[str]:
        """What the library says of a surface outside what its sources validated (a green read
        outside 10-12 ft, a value beyond the fitted surfaces', the rough), or None. stimp_ft:
        the green's reading; None takes the one :func:`named_surface` gave it (0: the default)."""
        if stimp_ft is None:
            stimp_ft = getattr(self, "_stimp_ft", 0.0)
        text = ctypes.create_string_buffer(_CAUTION_CHARS)
        length = ctypes.c_size_t(0)
        _check(load().veldra_surface_caution(ctypes.byref(self), float(stimp_ft), text, len(text),
                                             ctypes.byref(length)), "surface caution")
        return text.value.decode("utf-8") if length.value > 0 else None


class TerrainSample(_Struct):
    """veldra_terrain_sample: the ground at one point, as a terrain callback reports it (height
    above the tee, an upward normal (downrange, up, lateral) of any length, a surface or NULL
    for the shot's own)."""
    _kind_ = STRUCT_TERRAIN_SAMPLE
    _fields_ = [("struct_size", ctypes.c_uint32), ("height_yd", ctypes.c_double),
                ("normal", ctypes.c_double * 3), ("surface", ctypes.POINTER(Surface))]


# veldra_terrain_callback: the C calling convention everywhere (CFUNCTYPE), as every function
# of the core.
TerrainCallback = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_double, ctypes.c_double,
                                   ctypes.POINTER(TerrainSample))


class Terrain(_Struct):
    """veldra_terrain: the ground a shot lands on. By default the level ground at the tee's
    height; Terrain(landing_height_ft=30, slope_pct=2, slope_direction_deg=180) a landing plane
    30 ft up that rises away from the tee. A host's own ground is a Python callable given as a
    shot's terrain (see :func:`shot`)."""
    _kind_ = STRUCT_TERRAIN
    _fields_ = [("struct_size", ctypes.c_uint32), ("kind", ctypes.c_int)] + \
        _doubles("landing_height_ft", "slope_pct", "slope_direction_deg") + \
        [("callback", TerrainCallback), ("user", ctypes.c_void_p)]


class ShotInput(_Struct):
    """veldra_shot_input; :func:`shot` and :func:`shots` make it from their arguments."""
    _kind_ = STRUCT_SHOT_INPUT
    _fields_ = [("struct_size", ctypes.c_uint32), ("launch", Launch), ("conditions", Conditions),
                ("table", ctypes.c_void_p), ("surface", ctypes.POINTER(Surface)),
                ("terrain", ctypes.POINTER(Terrain)), ("model", ctypes.c_int)]


class Ground(_Struct):
    """veldra_ground."""
    _kind_ = STRUCT_GROUND
    _fields_ = [("struct_size", ctypes.c_uint32), ("computed", ctypes.c_int)] + \
        _doubles("roll_yd", "total_yd", "rest_downrange_yd", "rest_lateral_yd", "time_to_rest_s") + \
        [("bounces", ctypes.c_int), ("spun_back", ctypes.c_int)]


class ShotResult(_Struct):
    """veldra_shot_result; :class:`Result` reads it through the library's field list."""
    _kind_ = STRUCT_SHOT_RESULT
    _fields_ = [("struct_size", ctypes.c_uint32), ("landed", ctypes.c_int)] + \
        _doubles("carry_yd", "landing_lateral_yd", "apex_yd", "late_spin_rpm", "apex_time_s",
                 "greatest_height_yd", "lateral_curve_yd", "hang_time_s", "descent_deg",
                 "landing_speed_mph", "landing_spin_rpm", "correction_factor") + \
        [("ground", Ground)] + _doubles("landing_downrange_yd", "landing_height_yd", "rest_height_yd") + \
        [("at_rest", ctypes.c_int)]


class PathPoint(_Struct):
    """veldra_path_point: the ball at one time (phase: PHASE_*)."""
    _kind_ = STRUCT_PATH_POINT
    _fields_ = [("struct_size", ctypes.c_uint32), ("phase", ctypes.c_int)] + \
        _doubles("time_s", "downrange_yd", "height_yd", "lateral_yd", "downrange_velocity_yd_s",
                 "height_velocity_yd_s", "lateral_velocity_yd_s", "speed_mph", "spin_rpm")


class Landing(_Struct):
    """veldra_landing: a drive's landing by default (60 mph, 40 deg, 2500 rpm)."""
    _kind_ = STRUCT_LANDING
    _fields_ = [("struct_size", ctypes.c_uint32)] + _doubles("speed_mph", "angle_deg", "spin_rpm") + \
        [("terrain", ctypes.POINTER(Terrain))]


class Swing(_Struct):
    """veldra_swing: a full swing of the driver by default."""
    _kind_ = STRUCT_SWING
    _fields_ = [("struct_size", ctypes.c_uint32), ("club_index", ctypes.c_int32)] + \
        _doubles("power", "launch_factor", "launch_offset_deg", "hla_deg", "spin_axis_deg")


class Draws(_Struct):
    """veldra_draws: a mouse shot's two scatter draws, 0..32767 each."""
    _kind_ = STRUCT_DRAWS
    _fields_ = [("struct_size", ctypes.c_uint32), ("spin", ctypes.c_int), ("ball_speed", ctypes.c_int)]


class FitShot(_Struct):
    """veldra_fit_shot: one measured shot (measured_apex_yd NaN: not measured)."""
    _kind_ = STRUCT_FIT_SHOT
    _fields_ = [("struct_size", ctypes.c_uint32), ("launch", Launch), ("conditions", Conditions),
                ("measured_carry_yd", ctypes.c_double), ("measured_apex_yd", ctypes.c_double),
                ("group", ctypes.c_int)]


# The fit's callbacks: a host's runner of its tasks and its progress (see veldra_fit_options).
TaskCallback = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_size_t)
RunTasksCallback = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_size_t, TaskCallback,
                                    ctypes.c_void_p)
ProgressCallback = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_double)


class FitOptions(_Struct):
    """veldra_fit_options. The callbacks stay NULL here: Python's threads would take turns on
    the interpreter's lock, so the flights run on the calling thread."""
    _kind_ = STRUCT_FIT_OPTIONS
    _fields_ = [("struct_size", ctypes.c_uint32), ("apex_weight", ctypes.c_double),
                ("smoothness", ctypes.c_double), ("folds", ctypes.c_int), ("model", ctypes.c_int),
                ("run_tasks", RunTasksCallback), ("progress", ProgressCallback),
                ("user", ctypes.c_void_p)]


class FitReport(_Struct):
    """veldra_fit_report."""
    _kind_ = STRUCT_FIT_REPORT
    _fields_ = [("struct_size", ctypes.c_uint32)] + \
        _doubles("smoothness", "carry_rmse_before_yd", "carry_rmse_after_yd", "carry_rmse_cv_yd",
                 "apex_rmse_before_yd", "apex_rmse_after_yd", "apex_rmse_cv_yd") + \
        [(name, ctypes.c_int) for name in ("shots", "touched_cells", "pinned_cells", "clamped_shots")]


# Each struct of the header and its mirror here.
STRUCTS = {
    "veldra_error": ErrorStruct, "veldra_launch": Launch, "veldra_conditions": Conditions,
    "veldra_range": RangeStruct, "veldra_surface": Surface, "veldra_shot_input": ShotInput,
    "veldra_ground": Ground, "veldra_shot_result": ShotResult, "veldra_path_point": PathPoint,
    "veldra_landing": Landing, "veldra_swing": Swing, "veldra_draws": Draws,
    "veldra_fit_shot": FitShot, "veldra_fit_options": FitOptions, "veldra_fit_report": FitReport,
    "veldra_terrain_sample": TerrainSample, "veldra_terrain": Terrain,
}

# Each callback type of the header and its ctypes prototype.
CALLBACKS = {"veldra_terrain_callback": TerrainCallback, "veldra_task_callback": TaskCallback,
             "veldra_run_tasks_callback": RunTasksCallback, "veldra_progress_callback": ProgressCallback}

# ---------------------------------------------------------------- the library

_P = ctypes.POINTER
_int, _double, _size, _void = ctypes.c_int, ctypes.c_double, ctypes.c_size_t, ctypes.c_void_p
_text, _chars = ctypes.c_char_p, _P(ctypes.c_char)  # NUL-terminated input; a buffer written

# Every function of core.h: its result and argument types, in the header's order.
_SIGNATURES = {
    "veldra_status_text": (_text, [_int]),
    "veldra_defaults": (_int, [_int, _void, _size]),
    "veldra_version": (_text, []),
    "veldra_version_number": (_int, []),
    "veldra_input_range": (_P(RangeStruct), [_int]),
    "veldra_check_launch": (_int, [_P(Launch), _P(Conditions), _P(_int)]),
    "veldra_altitude_from_pressure": (_int, [_double, _P(_double)]),
    "veldra_workspace_size": (_size, []),
    "veldra_workspace_prepare": (_int, [_void, _size]),
    "veldra_table_size": (_size, []),
    "veldra_table_builtin": (_void, []),
    "veldra_table_builtin_for_model": (_void, [_int]),
    "veldra_table_copy": (_int, [_void, _void]),
    "veldra_table_parse": (_int, [_text, _size, ctypes.c_uint, _void, _P(ErrorStruct)]),
    "veldra_table_format": (_int, [_void, _chars, _size, _P(_size)]),
    "veldra_table_hash": (_int, [_void, _chars]),
    "veldra_table_factor": (_int, [_void, _int, _int, _P(_double)]),
    "veldra_table_set_factor": (_int, [_void, _int, _int, _double]),
    "veldra_table_lookup": (_int, [_void, _double, _double, _P(_double)]),
    "veldra_surface_named": (_int, [_text, _double, _P(Surface)]),
    "veldra_surface_name": (_text, [_int]),
    "veldra_surface_parameter": (_P(RangeStruct), [_int]),
    "veldra_surface_get": (_int, [_P(Surface), _text, _P(_double)]),
    "veldra_surface_set": (_int, [_P(Surface), _text, _double]),
    "veldra_surface_caution": (_int, [_P(Surface), _double, _chars, _size, _P(ctypes.c_size_t)]),
    "veldra_shot": (_int, [_void, _P(ShotInput), _P(ctypes.c_float), _P(ShotResult)]),
    "veldra_shots": (_int, [_void, _size, _P(ShotInput), _P(ctypes.c_float), _P(ShotResult), _P(_int)]),
    "veldra_result_field": (_P(RangeStruct), [_int]),
    "veldra_result_value": (_int, [_P(ShotResult), _int, _P(_double)]),
    "veldra_path_at": (_int, [_void, _double, _P(PathPoint)]),
    "veldra_path_end": (_int, [_void, _P(_double)]),
    "veldra_path_frames": (_int, [_void, _double, _P(PathPoint), _size, _P(_size)]),
    "veldra_ground_path": (_int, [_void, _P(PathPoint), _size, _P(_size)]),
    "veldra_bounce": (_int, [_void, _P(Landing), _P(Conditions), _P(Surface), _P(Ground)]),
    "veldra_club_code": (_text, [_int]),
    "veldra_model_name": (_text, [_int]),
    "veldra_club_index": (_int, [_text]),
    "veldra_scatter_draws": (_int, [ctypes.c_int64, _P(Draws)]),
    "veldra_mouse_launch": (_int, [_P(Swing), _P(Draws), _P(Launch)]),
    "veldra_fit": (_int, [_P(FitShot), _size, _void, _P(FitOptions), _void, _P(FitReport), _P(ErrorStruct)]),
}

_lock = threading.Lock()
_library: Optional[ctypes.CDLL] = None
_local = threading.local()


def _candidates():
    beside = Path(__file__).resolve().parent / _LIBRARY_NAME
    if beside.exists():
        yield str(beside)
    if os.environ.get("VELDRA_CORE_LIBRARY"):
        yield os.environ["VELDRA_CORE_LIBRARY"]
    if os.environ.get("VELDRA_LIBRARY"):
        yield str(Path(os.environ["VELDRA_LIBRARY"]).resolve().parent / _LIBRARY_NAME)
    yield _LIBRARY_NAME


def load() -> ctypes.CDLL:
    """Loads the core library once (any thread) and declares its functions' C types."""
    global _library
    if _library is not None:
        return _library
    with _lock:
        if _library is not None:
            return _library
        # The core's functions are cdecl everywhere, 32-bit Windows included.
        lib = first_loadable(ctypes.CDLL, _candidates(), "the Veldra core library",
                             "VELDRA_CORE_LIBRARY", _LIBRARY_NAME)
        for name, (restype, argtypes) in _SIGNATURES.items():
            function = getattr(lib, name)
            function.restype = restype
            function.argtypes = argtypes
        _library = lib
        return lib


def status_text(status: int) -> str:
    """The library's short English text of a status ("out of range")."""
    return load().veldra_status_text(int(status)).decode("utf-8", "replace")


def version() -> str:
    """The core library's version ("2.0.0")."""
    return load().veldra_version().decode("ascii")


def version_number() -> int:
    """major * 10000 + minor * 100 + patch (20000)."""
    return load().veldra_version_number()


def _aligned(size: int):
    """Memory of size bytes at a WORKSPACE_ALIGN boundary: (owner to keep, address)."""
    raw = (ctypes.c_char * (size + WORKSPACE_ALIGN))()
    address = ctypes.addressof(raw)
    return raw, address + (-address) % WORKSPACE_ALIGN


def _as_struct(value: Any, cls, what: str):
    """A struct of cls from a struct (taken as it is), a mapping of its fields, or None."""
    if value is None:
        return cls()
    if isinstance(value, cls):
        return value
    if isinstance(value, Mapping):
        return cls(**value)
    raise TypeError(f"{what} must be a {cls.__name__} or a mapping of its fields, not {type(value).__name__}")


# ---------------------------------------------------------------- ranges and inputs

@dataclass(frozen=True)
class Range:
    """The plausible range of an input, a result or a surface parameter."""
    name: str   # the column name and JSON key: "ball_speed_mph", "carry_yd"
    label: str  # for people: "ball speed"
    unit: str   # "mph", "deg"; "" for factors, counts and flags
    low: float  # inclusive bounds; -inf, inf where unbounded
    high: float


def _range(pointer) -> Optional[Range]:
    if not pointer:
        return None
    r = pointer.contents
    return Range(r.name.decode("utf-8"), r.label.decode("utf-8"), r.unit.decode("utf-8"), r.low, r.high)


def _listed(function) -> Tuple[Range, ...]:
    out = []
    while True:
        item = _range(function(len(out)))
        if item is None:
            return tuple(out)
        out.append(item)


def input_range(index: int) -> Range:
    """The range of input INPUT_* (IndexError outside 0..INPUT_COUNT - 1)."""
    found = _range(load().veldra_input_range(int(index)))
    if found is None:
        raise IndexError(f"no input {index}: inputs are 0..{INPUT_COUNT - 1}")
    return found


def input_ranges() -> Tuple[Range, ...]:
    """Every input's range, index INPUT_* each."""
    return _listed(load().veldra_input_range)


_fields_cache: Optional[Tuple[Range, ...]] = None


def result_fields() -> Tuple[Range, ...]:
    """The result quantities, in the library's order: every result is read by this list."""
    global _fields_cache
    if _fields_cache is None:
        _fields_cache = _listed(load().veldra_result_field)
    return _fields_cache


def check_launch(launch: Union[Launch, Mapping], conditions: Union[Conditions, Mapping, None] = None) -> None:
    """Checks a launch and its air against the inputs' ranges.

    Raises OutOfRangeError naming the first input outside its range (its ``input`` is the
    INPUT_* index, ``range`` its :class:`Range`)."""
    lib = load()
    launch = _as_struct(launch, Launch, "launch")
    conditions = _as_struct(conditions, Conditions, "conditions")
    failed = ctypes.c_int(-1)
    status = lib.veldra_check_launch(ctypes.byref(launch), ctypes.byref(conditions), ctypes.byref(failed))
    if status == OK:
        return
    detail = ""
    if status == ERROR_OUT_OF_RANGE:
        bad = input_range(failed.value)
        detail = f"{bad.name} outside {bad.low:g} to {bad.high:g} {bad.unit}".rstrip()
    error = _error(status, "launch check", detail)
    error.input = failed.value if status == ERROR_OUT_OF_RANGE else None
    error.range = input_range(failed.value) if status == ERROR_OUT_OF_RANGE else None
    raise error


def altitude_from_pressure(pressure_hpa: float) -> float:
    """The altitude, ft, whose air pressure the flight takes for a barometer's reading."""
    altitude = ctypes.c_double()
    _check(load().veldra_altitude_from_pressure(float(pressure_hpa), ctypes.byref(altitude)),
           f"pressure {pressure_hpa!r} hPa")
    return altitude.value


# ---------------------------------------------------------------- tables

class Table:
    """A correction table: TABLE_ROWS x TABLE_COLUMNS factors by ball speed (0 to 220 mph) and
    spin (0 to 12000 rpm). ``Table()`` copies the built-in one, ``Table(other)`` another;
    :meth:`builtin` is the library's own, read-only."""

    def __init__(self, source: Optional["Table"] = None):
        lib = load()
        self._memory, self._address = _aligned(lib.veldra_table_size())
        self._readonly = False
        _check(lib.veldra_table_copy(self._address, _table_address(source)), "table copy")

    @property
    def _as_parameter_(self):
        return ctypes.c_void_p(self._address)

    @classmethod
    def builtin(cls, model: Union[int, str] = MODEL_CLASSIC) -> "Table":
        """The table a shot of the model flies when given none (read-only: copy it to change
        it): the one built into the library for the classic model, factors of 1 for the
        measured one."""
        lib = load()
        address = lib.veldra_table_builtin() if model == MODEL_CLASSIC else \
            lib.veldra_table_builtin_for_model(_as_model(model))
        if not address:
            raise ValueError(f"the library has no table for model {model!r}")
        table = cls.__new__(cls)
        table._memory, table._address, table._readonly = None, address, True
        return table

    @classmethod
    def parse(cls, text: Union[str, bytes], allow_extreme: bool = False) -> "Table":
        """A table from its CSV text (str as UTF-8). ParseError names the line and column."""
        data = text.encode("utf-8") if isinstance(text, str) else bytes(text)
        table = cls.__new__(cls)
        table._memory, table._address = _aligned(load().veldra_table_size())
        table._readonly = False
        error = ErrorStruct()
        status = load().veldra_table_parse(data, len(data), PARSE_ALLOW_EXTREME if allow_extreme else 0,
                                           table._address, ctypes.byref(error))
        if status != OK:
            message = error.message.decode("utf-8", "replace")
            where = f"line {error.line}, column {error.column}: " if error.line else ""
            raised = _error(status, "table", where + message if message else "")
            raised.line, raised.column, raised.message = error.line, error.column, message
            raise raised
        return table

    def copy(self) -> "Table":
        return Table(self)

    def format(self) -> str:
        """The CSV text (the parse format, each factor its shortest round-trip decimal)."""
        lib = load()
        length = ctypes.c_size_t()
        status = lib.veldra_table_format(self, None, 0, ctypes.byref(length))
        if status != ERROR_BUFFER_TOO_SMALL:
            _check(status, "table format")
        buffer = ctypes.create_string_buffer(length.value + 1)
        _check(lib.veldra_table_format(self, buffer, len(buffer), ctypes.byref(length)), "table format")
        return buffer.raw[:length.value].decode("utf-8")

    def hash(self) -> str:
        """"sha256:" and 16 hex digits of the formatted text: alike for alike factors."""
        buffer = ctypes.create_string_buffer(TABLE_HASH_CHARS)
        _check(load().veldra_table_hash(self, buffer), "table hash")
        return buffer.value.decode("ascii")

    def factor(self, row: int, column: int) -> float:
        value = ctypes.c_double()
        _check(load().veldra_table_factor(self, int(row), int(column), ctypes.byref(value)),
               f"table factor ({row}, {column})")
        return value.value

    def set_factor(self, row: int, column: int, factor: float) -> None:
        """Sets a factor (FACTOR_MIN..FACTOR_MAX); the built-in table refuses (TypeError)."""
        if self._readonly:
            raise TypeError("the built-in table is read-only: change a copy (Table())")
        _check(load().veldra_table_set_factor(self, int(row), int(column), float(factor)),
               f"table factor ({row}, {column}) = {factor!r}")

    def lookup(self, ball_speed_mph: float, spin_rpm: float) -> float:
        """The bilinear factor a shot of this speed and spin reads."""
        value = ctypes.c_double()
        _check(load().veldra_table_lookup(self, float(ball_speed_mph), float(spin_rpm), ctypes.byref(value)),
               f"table lookup ({ball_speed_mph!r} mph, {spin_rpm!r} rpm)")
        return value.value

    def __repr__(self) -> str:
        return f"Table({self.hash()}{', built-in' if self._readonly else ''})"


def _table_address(table: Optional[Table]) -> Optional[int]:
    if table is None:
        return None
    if not isinstance(table, Table):
        raise TypeError(f"table must be a Table or None, not {type(table).__name__}")
    return table._address


# ---------------------------------------------------------------- surfaces

def surface_names() -> Tuple[str, ...]:
    """The names :func:`named_surface` knows."""
    lib, names = load(), []
    while True:
        name = lib.veldra_surface_name(len(names))
        if name is None:
            return tuple(names)
        names.append(name.decode("utf-8"))


def surface_parameters() -> Tuple[Range, ...]:
    """The parameters a surface has (name, unit, accepted range)."""
    return _listed(load().veldra_surface_parameter)


def named_surface(name: str, stimp_ft: float = 0.0) -> Surface:
    """The surface of a name ("fairway", "rough", "green", "green-soft"...); stimp_ft for greens."""
    surface = Surface()
    _check(load().veldra_surface_named(name.encode("utf-8"), float(stimp_ft), ctypes.byref(surface)),
           f"surface {name!r} (stimp {stimp_ft})")
    surface._stimp_ft = float(stimp_ft)  # the reading Surface.caution judges
    return surface


def _as_surface(surface: Union[str, Surface, None]) -> Optional[Surface]:
    if surface is None or isinstance(surface, Surface):
        return surface
    if isinstance(surface, str):
        return named_surface(surface)
    raise TypeError(f"surface must be a name, a Surface or None, not {type(surface).__name__}")


def model_name(model: int) -> str:
    """The name of flight model MODEL_* ("classic", "measured"), as the command line and shot
    files spell it."""
    name = load().veldra_model_name(int(model))
    if name is None:
        raise ValueError(f"no flight model {model}")
    return name.decode("ascii")


def _model_names() -> dict:
    names, model = {}, 0
    while (name := load().veldra_model_name(model)) is not None:
        names[name.decode("ascii")] = model
        model += 1
    return names


def _as_model(model: Union[int, str]) -> int:
    """A model as the library takes it: its number (the library refuses one it does not
    compute), or its name in either case."""
    if isinstance(model, str):
        names = _model_names()
        found = names.get(model.lower())
        if found is None:
            raise ValueError(f"model {model!r} is not one of {', '.join(names)}")
        return found
    if isinstance(model, bool) or not isinstance(model, int):
        raise TypeError(f"model must be MODEL_CLASSIC, MODEL_MEASURED or a name, not {type(model).__name__}")
    return model


# ---------------------------------------------------------------- results

class Result:
    """One shot's (or landing's) results: one attribute per quantity the library lists.

    ``finite`` is False when some numbers are NaN or infinite (not to be shown), ``status``
    the library's status (OK or ERROR_NOT_FINITE), ``fields`` the quantities as a dict,
    ``raw`` the C struct. A shot computed with ``block=True`` carries ``block`` (1280 floats:
    a numpy float32 array, or a tuple) and ``points`` (the valid points, 5 floats each)."""

    def __init__(self, fields: Dict[str, float], status: int, raw: Any, block: Any = None):
        self.__dict__["fields"] = fields
        self.__dict__["status"] = status
        self.__dict__["raw"] = raw
        self.__dict__["block"] = block

    @property
    def finite(self) -> bool:
        return self.status == OK

    @property
    def points(self) -> Any:
        block = self.block
        if block is None:
            return None
        count = int(block[SUMMARY_POINT_COUNT]) if 0 <= block[SUMMARY_POINT_COUNT] <= POINT_SLOTS else 0
        if _numpy is not None and isinstance(block, _numpy.ndarray):
            return block[:count * POINT_FIELDS].reshape(count, POINT_FIELDS)
        return tuple(tuple(block[k:k + POINT_FIELDS]) for k in range(0, count * POINT_FIELDS, POINT_FIELDS))

    def __getattr__(self, name: str) -> float:
        try:
            return self.__dict__["fields"][name]
        except KeyError:
            raise AttributeError(f"no result quantity {name!r}") from None

    def __setattr__(self, name: str, value: Any) -> None:
        raise AttributeError("a result is read-only")

    def __dir__(self):
        return sorted(set(super().__dir__()) | set(self.fields))

    def __repr__(self) -> str:
        shown = ", ".join(f"{k}={v:.6g}" for k, v in self.fields.items())
        return f"Result({shown}{'' if self.finite else ', not finite'})"


def _fields_of(result: ShotResult) -> Dict[str, float]:
    """The result's quantities by the library's list; one beyond this struct is left out."""
    lib, value, out = load(), ctypes.c_double(), {}
    for index, field in enumerate(result_fields()):
        status = lib.veldra_result_value(ctypes.byref(result), index, ctypes.byref(value))
        if status == OK:
            out[field.name] = value.value
        elif status != ERROR_STRUCT_SIZE:
            raise _error(status, f"result field {field.name!r}")
    return out


_layout_cache = None


def _result_layout() -> List[Tuple[str, int, Any]]:
    """Where each listed quantity lies in a ShotResult: (name, offset, C type), found by reading
    through veldra_result_value a result whose every member holds a marker of its own."""
    global _layout_cache
    if _layout_cache is not None:
        return _layout_cache
    probe = ShotResult()
    base, markers = ctypes.addressof(probe), {}

    def mark(cls, offset):
        for name, ctype in cls._fields_:
            at = offset + getattr(cls, name).offset
            if isinstance(ctype, type) and issubclass(ctype, ctypes.Structure):
                mark(ctype, at)
            elif name != "struct_size":
                marker = 1000 + len(markers)
                ctype.from_address(base + at).value = marker
                markers[float(marker)] = (at, ctype)

    mark(ShotResult, 0)
    lib, value, layout = load(), ctypes.c_double(), []
    for index, field in enumerate(result_fields()):
        if lib.veldra_result_value(ctypes.byref(probe), index, ctypes.byref(value)) == OK:
            layout.append((field.name,) + markers[value.value])
    _layout_cache = layout
    return layout


class Shots(dict):
    """Many shots' results: a key per result quantity, each an array (a list without numpy)
    of one value per shot. ``status`` holds each shot's status, ``finite`` whether it is OK,
    ``blocks`` the (count, 1280) float32 blocks when asked for, ``count`` the shots."""
    count: int = 0
    status: Any = None
    finite: Any = None
    blocks: Any = None


def _block_out(block) -> Any:
    if _numpy is not None:
        return _numpy.frombuffer(block, dtype=_numpy.float32).copy()
    return tuple(block)


# ---------------------------------------------------------------- batch inputs

def _record(value: Any, cls, what: str):
    """One record of a batch as a struct: a struct, a mapping, or numbers in field order."""
    if isinstance(value, (cls, Mapping)) or value is None:
        return _as_struct(value, cls, what)
    values = [float(v) for v in value]
    names = cls.field_names()
    if len(values) != len(names):
        raise ValueError(f"{what}: {len(values)} numbers, expected {len(names)} ({', '.join(names)})")
    return cls(**dict(zip(names, values)))


def _columns(value: Any, cls, what: str, count: Optional[int]):
    """A batch's inputs of one struct: (count, {field: a value or one per shot}) or, given as
    records, (count, [struct per shot]). count None: the batch's size is not known yet."""
    if value is None or isinstance(value, cls):
        struct = _as_struct(value, cls, what)
        return count, {name: getattr(struct, name) for name in cls.field_names()}
    if _numpy is not None and isinstance(value, _numpy.ndarray) and value.dtype.names:
        value = {name: value[name] for name in value.dtype.names}
    if isinstance(value, Mapping):
        unknown = set(value) - set(cls.field_names())
        if unknown:
            raise TypeError(f"{what}: no field {', '.join(sorted(map(repr, unknown)))} in {cls.__name__}")
        for name, column in value.items():
            if isinstance(column, (str, bytes)):
                raise TypeError(f"{what}[{name!r}] must be numbers, not {type(column).__name__}")
            if hasattr(column, "__len__") and not (_numpy is not None and _numpy.ndim(column) == 0):
                if count is None:
                    count = len(column)
                elif len(column) != count:
                    raise ValueError(f"{what}[{name!r}] has {len(column)} values, expected {count}")
        return count, dict(value)
    records = [_record(item, cls, f"{what}[{i}]") for i, item in enumerate(value)]
    if count is not None and len(records) != count:
        raise ValueError(f"{what}: {len(records)} records, expected {count}")
    return len(records), records


def _fill(inputs, count: int, member: str, cls, given) -> None:
    """Writes one struct member (launch or conditions) of every input from _columns' output."""
    if isinstance(given, list):  # records
        for i, struct in enumerate(given):
            setattr(inputs[i], member, struct)
        return
    outer = getattr(ShotInput, member).offset
    stride = ctypes.sizeof(ShotInput)
    if _numpy is not None:
        raw = _numpy.frombuffer((ctypes.c_uint8 * (stride * count)).from_buffer(inputs), dtype=_numpy.uint8)
        for name, column in given.items():
            view = _numpy.ndarray((count,), dtype=_numpy.float64, buffer=raw,
                                  offset=outer + getattr(cls, name).offset, strides=(stride,))
            view[:] = _numpy.asarray(column, dtype=_numpy.float64)
        return
    for name, column in given.items():
        many = hasattr(column, "__len__")
        for i in range(count):
            setattr(getattr(inputs[i], member), name, float(column[i] if many else column))


# ---------------------------------------------------------------- terrain

def _writable(cls, name: str, size: int) -> bool:
    """Whether member name of cls lies wholly within size bytes (a struct_size)."""
    member = getattr(cls, name)
    return member.offset + member.size <= size


class _Ground:
    """The terrain of one call: None, a :class:`Terrain`, a mapping of its fields (a landing
    plane), or a Python callable ``ground(downrange_yd, lateral_yd)`` for the host's own
    ground, which returns the height above the tee in yards, or a :class:`TerrainSample`, or a
    mapping of its fields (``{"height_yd": 2.0, "normal": (0.0, 1.0, 0.02), "surface":
    "green"}``; the surface a name or a :class:`Surface`).

    The callable is called on the computing thread during the call. What it raises is kept
    here, never let through the C library: the shot then fails (the trampoline returns
    non-zero) and :meth:`check` raises it once the library has returned."""

    def __init__(self, terrain: Any):
        self.struct: Optional[Terrain] = None
        self.raised: Optional[BaseException] = None
        self._function = None
        self._callback = None
        self._surfaces: Dict[Any, Surface] = {}  # alive until the call has returned
        if terrain is None:
            return
        if isinstance(terrain, Terrain):
            self.struct = terrain
        elif isinstance(terrain, Mapping):
            self.struct = Terrain(**terrain)
        elif callable(terrain):
            self._function = terrain
            self._callback = TerrainCallback(self._call)
            self.struct = Terrain(kind=TERRAIN_CALLBACK, callback=self._callback)
        else:
            raise TypeError("terrain must be a Terrain, a mapping of its fields, a callable or None, "
                            f"not {type(terrain).__name__}")

    def pointer(self):
        return None if self.struct is None else ctypes.pointer(self.struct)

    def _call(self, user, downrange_yd, lateral_yd, sample):
        if self.raised is not None:  # one failure ends the call: no more Python for it
            return 1
        try:
            self._write(sample.contents, self._function(downrange_yd, lateral_yd))
            return 0
        except BaseException as error:  # nothing may unwind through the C library
            self.raised = error
            return 1

    def _surface(self, value: Any) -> Surface:
        key = value if isinstance(value, str) else id(value)
        if key not in self._surfaces:
            self._surfaces[key] = named_surface(value) if isinstance(value, str) else value
        return self._surfaces[key]

    def _write(self, sample: TerrainSample, value: Any) -> None:
        """value into the library's sample, only as far as the library's struct_size reaches."""
        size = sample.struct_size
        if isinstance(value, numbers.Real) and not isinstance(value, bool):
            value = {"height_yd": value}
        elif isinstance(value, TerrainSample):
            value = {"height_yd": value.height_yd, "normal": tuple(value.normal),
                     **({"surface": value.surface.contents} if value.surface else {})}
        elif not isinstance(value, Mapping):
            raise TypeError("a terrain callback returns a height (yd), a TerrainSample or a mapping of its "
                            f"fields, not {type(value).__name__}")
        unknown = set(value) - set(TerrainSample.field_names())
        if unknown:
            raise TypeError(f"a terrain sample has no field {', '.join(sorted(map(repr, unknown)))}")
        if "height_yd" in value and _writable(TerrainSample, "height_yd", size):
            sample.height_yd = float(value["height_yd"])
        if "normal" in value and _writable(TerrainSample, "normal", size):
            normal = [float(x) for x in value["normal"]]
            if len(normal) != 3:
                raise ValueError(f"a terrain normal has 3 components (downrange, up, lateral), not {len(normal)}")
            sample.normal[:] = normal
        if value.get("surface") is not None and _writable(TerrainSample, "surface", size):
            surface = value["surface"]
            if not isinstance(surface, (str, Surface)):
                raise TypeError(f"a terrain sample's surface is a name or a Surface, not {type(surface).__name__}")
            sample.surface = ctypes.pointer(self._surface(surface))

    def check(self) -> None:
        """Raises what the callable raised during the call, if it did."""
        raised, self.raised = self.raised, None
        if raised is not None:
            raise raised


# ---------------------------------------------------------------- workspaces

class Workspace:
    """The memory one computation runs in, holding the path of its last shot or landing.

    Threads may share one: its calls take turns. The module-level functions use one workspace
    per thread."""

    def __init__(self):
        lib = load()
        size = lib.veldra_workspace_size()
        self._memory, self._address = _aligned(size)
        _check(lib.veldra_workspace_prepare(self._address, size), "workspace")
        self._turn = threading.Lock()
        self._owner: Optional[int] = None  # the thread computing in it

    @contextlib.contextmanager
    def _computing(self):
        """The workspace's turn. Its own thread asking again (a terrain callback that calls
        into the workspace computing it) is refused at once instead of waiting forever."""
        me = threading.get_ident()
        if self._owner == me:
            raise BusyError(ERROR_BUSY, "workspace", "called from its own terrain callback")
        with self._turn:
            self._owner = me
            try:
                yield
            finally:
                self._owner = None

    @property
    def _as_parameter_(self):
        return ctypes.c_void_p(self._address)

    def shot(self, launch: Union[Launch, Mapping], conditions: Union[Conditions, Mapping, None] = None,
             table: Optional[Table] = None, surface: Union[str, Surface, None] = None, *,
             terrain: Any = None, block: bool = False, model: Union[int, str] = MODEL_CLASSIC) -> Result:
        """One shot: the flight of launch in conditions (None: the defaults), corrected by
        table (None: the built-in one) and, on a surface (a name or a :class:`Surface`), the
        ground phase to rest. terrain is where it lands (None: level ground at the tee's
        height): a :class:`Terrain`, a mapping of its fields ({"landing_height_ft": 30}), or a
        callable ``ground(downrange_yd, lateral_yd)`` giving the height in yards (or a
        :class:`TerrainSample`, or a mapping of its fields); what the callable raises is
        raised from here. block=True adds its 1280 floats (bit for bit VeldraDLL's at 40 %
        humidity and the built-in table). model is the flight model: MODEL_CLASSIC (the
        default), MODEL_MEASURED, or its name ("classic", "measured")."""
        lib = load()
        model = _as_model(model)
        surface = _as_surface(surface)
        ground = _Ground(terrain)
        shot_input = ShotInput(table=_table_address(table),
                               surface=None if surface is None else ctypes.pointer(surface),
                               terrain=ground.pointer(), model=model)
        # The caller's structs go in as they are, sizes and all.
        shot_input.launch = _as_struct(launch, Launch, "launch")
        shot_input.conditions = _as_struct(conditions, Conditions, "conditions")
        floats = (ctypes.c_float * BLOCK_FLOATS)() if block else None
        result = ShotResult()
        with self._computing():
            status = lib.veldra_shot(self, ctypes.byref(shot_input), floats, ctypes.byref(result))
        ground.check()
        _check(status, "shot", not_finite_ok=True)
        return Result(_fields_of(result), status, result, None if floats is None else _block_out(floats))

    def shots(self, launches: Any, conditions: Any = None, table: Optional[Table] = None,
              surface: Union[str, Surface, None] = None, *, terrain: Any = None,
              blocks: bool = False, model: Union[int, str] = MODEL_CLASSIC) -> Shots:
        """Many shots in one call, each exactly as :meth:`shot` computes it alone.

        launches (and conditions) are a mapping of field names to a value or a sequence (one
        per shot; a numpy structured array too), a sequence of records (Launch, mapping, or the
        numbers in field order), or for conditions None (the defaults) or one Conditions for
        all. table, surface, terrain and model (as :meth:`shot` takes them) apply to every shot. A shot
        the library refuses raises its error (``index`` the shot's); an exception of a terrain
        callable is raised as it was."""
        lib = load()
        if launches is None:
            raise TypeError("shots needs launches")
        count, launch_columns = _columns(launches, Launch, "launches", None)
        count, condition_columns = _columns(conditions, Conditions, "conditions", count)
        count = 1 if count is None else count  # one launch, or columns of single values
        model = _as_model(model)
        surface = _as_surface(surface)
        ground = _Ground(terrain)
        template = ShotInput(table=_table_address(table),
                             surface=None if surface is None else ctypes.pointer(surface),
                             terrain=ground.pointer(), model=model)
        inputs = (ShotInput * count)()
        results = (ShotResult * count)()
        if count:
            ctypes.memmove(inputs, bytes(template) * count, ctypes.sizeof(inputs))
            ctypes.memmove(results, bytes(ShotResult()) * count, ctypes.sizeof(results))
            _fill(inputs, count, "launch", Launch, launch_columns)
            _fill(inputs, count, "conditions", Conditions, condition_columns)
        if _numpy is not None:
            statuses = _numpy.full(count, -1, dtype=_numpy.intc)
            status_pointer = statuses.ctypes.data_as(_P(_int))
            floats = _numpy.zeros((count, BLOCK_FLOATS), dtype=_numpy.float32) if blocks else None
            block_pointer = None if floats is None else floats.ctypes.data_as(_P(ctypes.c_float))
        else:
            statuses = (_int * count)(*([-1] * count))
            status_pointer = statuses
            floats = (ctypes.c_float * (count * BLOCK_FLOATS))() if blocks else None
            block_pointer = floats
        with self._computing():
            status = lib.veldra_shots(self, count, inputs, block_pointer, results, status_pointer)
        ground.check()
        if count and statuses[0] == -1:  # the call itself was refused
            raise _error(status, "shots")
        for i in range(count):
            if statuses[i] not in (OK, ERROR_NOT_FINITE):
                error = _error(int(statuses[i]), f"shot {i}")
                error.index = i
                raise error
        out = Shots()
        stride, base = ctypes.sizeof(ShotResult), ctypes.addressof(results)
        if _numpy is not None:
            raw = _numpy.frombuffer((ctypes.c_uint8 * (stride * count)).from_buffer(results), dtype=_numpy.uint8)
            for name, offset, ctype in _result_layout():
                out[name] = _numpy.ndarray((count,), dtype=_numpy.dtype(ctype), buffer=raw, offset=offset,
                                           strides=(stride,)).astype(_numpy.float64) if count else \
                    _numpy.zeros(0)
            out.status = statuses.astype(int)
            out.finite = statuses == OK
            out.blocks = floats
        else:
            for name, offset, ctype in _result_layout():
                out[name] = [float(ctype.from_address(base + i * stride + offset).value) for i in range(count)]
            out.status = [int(s) for s in statuses]
            out.finite = [s == OK for s in statuses]
            out.blocks = None if floats is None else [tuple(floats[i * BLOCK_FLOATS:(i + 1) * BLOCK_FLOATS])
                                                      for i in range(count)]
        out.count = count
        return out

    def bounce(self, landing: Union[Landing, Mapping, None] = None,
               conditions: Union[Conditions, Mapping, None] = None,
               surface: Union[str, Surface, None] = None, *, terrain: Any = None) -> Result:
        """The ground phase alone from a landing at the origin (None: a drive's) on a surface
        (None: the fairway), on terrain as :meth:`shot` takes it (None: the landing's own, level
        unless it points at one); its path, from the landing (time 0) to rest, for
        :meth:`path_at`."""
        lib = load()
        landing = _as_struct(landing, Landing, "landing")
        ground_of = _Ground(terrain)
        if ground_of.struct is not None:
            landing = Landing.from_buffer_copy(landing)
            landing.terrain = ground_of.pointer()
        conditions = _as_struct(conditions, Conditions, "conditions")
        surface = _as_surface(surface) or Surface()
        ground = Ground()
        with self._computing():
            status = lib.veldra_bounce(self, ctypes.byref(landing), ctypes.byref(conditions),
                                       ctypes.byref(surface), ctypes.byref(ground))
        ground_of.check()
        _check(status, "bounce", not_finite_ok=True)
        fields = {name: float(getattr(ground, name)) for name in Ground.field_names()}
        return Result(fields, status, ground)

    def path_at(self, time_s: float) -> PathPoint:
        """The ball at time_s on the last path (past the end: the end)."""
        point = PathPoint()
        with self._computing():
            status = load().veldra_path_at(self, float(time_s), ctypes.byref(point))
        _check(status, f"path at {time_s!r} s")
        return point

    def path_end(self) -> float:
        """When the last path ends (at rest; 19.99 s for a flight that never landed)."""
        end = ctypes.c_double()
        with self._computing():
            status = load().veldra_path_end(self, ctypes.byref(end))
        _check(status, "path end")
        return end.value

    def _points(self, what: str, call) -> Any:
        count = ctypes.c_size_t()
        with self._computing():
            status = call(None, 0, ctypes.byref(count))
            if status not in (OK, ERROR_BUFFER_TOO_SMALL):
                raise _error(status, what)
            points = (PathPoint * count.value)()
            if count.value:
                ctypes.memmove(points, bytes(PathPoint()) * count.value, ctypes.sizeof(points))
                _check(call(points, count.value, ctypes.byref(count)), what)
        if _numpy is None:
            return list(points)
        names = PathPoint.field_names()
        dtype = _numpy.dtype({"names": list(names),
                              "formats": [_numpy.dtype(dict(PathPoint._fields_)[n]) for n in names],
                              "offsets": [getattr(PathPoint, n).offset for n in names],
                              "itemsize": ctypes.sizeof(PathPoint)})
        return _numpy.frombuffer((ctypes.c_uint8 * ctypes.sizeof(points)).from_buffer(points), dtype=dtype)

    def path_frames(self, frames_per_second: float) -> Any:
        """The last path at a frame rate, from 0 to the first frame at or after the end: a numpy
        structured array with PathPoint's fields, or a list of PathPoint without numpy."""
        lib = load()
        return self._points(f"path frames at {frames_per_second!r} a second",
                            lambda points, capacity, count: lib.veldra_path_frames(
                                self, float(frames_per_second), points, capacity, count))

    def ground_path(self) -> Any:
        """The ground phase's own points, touchdown to rest (none without a ground phase)."""
        lib = load()
        return self._points("ground path", lambda points, capacity, count: lib.veldra_ground_path(
            self, points, capacity, count))


def _workspace() -> Workspace:
    workspace = getattr(_local, "workspace", None)
    if workspace is None:
        workspace = _local.workspace = Workspace()
    return workspace


def shot(launch: Union[Launch, Mapping], conditions: Union[Conditions, Mapping, None] = None,
         table: Optional[Table] = None, surface: Union[str, Surface, None] = None, *,
         terrain: Any = None, block: bool = False, model: Union[int, str] = MODEL_CLASSIC) -> Result:
    """One shot in the calling thread's workspace (see :meth:`Workspace.shot`)."""
    return _workspace().shot(launch, conditions, table, surface, terrain=terrain, block=block, model=model)


def shots(launches: Any, conditions: Any = None, table: Optional[Table] = None,
          surface: Union[str, Surface, None] = None, *, terrain: Any = None, blocks: bool = False,
          model: Union[int, str] = MODEL_CLASSIC) -> Shots:
    """Many shots in one call in the calling thread's workspace (see :meth:`Workspace.shots`)."""
    return _workspace().shots(launches, conditions, table, surface, terrain=terrain, blocks=blocks, model=model)


def bounce(landing: Union[Landing, Mapping, None] = None, conditions: Union[Conditions, Mapping, None] = None,
           surface: Union[str, Surface, None] = None, *, terrain: Any = None) -> Result:
    """A landing's ground phase in the calling thread's workspace (see :meth:`Workspace.bounce`)."""
    return _workspace().bounce(landing, conditions, surface, terrain=terrain)


def path_at(time_s: float) -> PathPoint:
    """The ball at time_s on the calling thread's last shot or landing."""
    return _workspace().path_at(time_s)


def path_end() -> float:
    """When the calling thread's last path ends."""
    return _workspace().path_end()


def path_frames(frames_per_second: float) -> Any:
    """The calling thread's last path at a frame rate (see :meth:`Workspace.path_frames`)."""
    return _workspace().path_frames(frames_per_second)


def ground_path() -> Any:
    """The ground points of the calling thread's last path (see :meth:`Workspace.ground_path`)."""
    return _workspace().ground_path()


# ---------------------------------------------------------------- mouse shots

def club_code(index: int) -> str:
    """The code of club index 0..26 ("DR", "I7", "PW"...)."""
    code = load().veldra_club_code(int(index))
    if code is None:
        raise ValueError(f"no club {index}: clubs are 0..{CORE_CLUB_COUNT - 1}")
    return code.decode("ascii")


def club_index(code: str) -> int:
    """The index of a club code, its letters in either case."""
    index = load().veldra_club_index(code.encode("utf-8"))
    if index < 0:
        raise ValueError(f"unknown club code {code!r}")
    return index


def scatter_draws(calendar_second: Optional[int] = None) -> Draws:
    """The draws a mouse shot takes in a calendar second (None: now)."""
    draws = Draws()
    second = int(time.time()) if calendar_second is None else int(calendar_second)
    _check(load().veldra_scatter_draws(second, ctypes.byref(draws)), f"scatter draws of second {second}")
    return draws


def mouse_launch(swing: Union[Swing, Mapping, None] = None, draws: Union[Draws, Mapping, None] = None) -> Launch:
    """The launch of a mouse-played swing (None: a full driver swing) with the scatter of
    draws (None: none, the club's typical launch). A club may be given by code
    ({"club_index": "I7"}). A swing of NaN or infinite values warns NotFiniteWarning."""
    if isinstance(swing, Mapping) and isinstance(swing.get("club_index"), str):
        swing = dict(swing, club_index=club_index(swing["club_index"]))
    swing = _as_struct(swing, Swing, "swing")
    drawn = None if draws is None else _as_struct(draws, Draws, "draws")
    launch = Launch()
    status = load().veldra_mouse_launch(ctypes.byref(swing), None if drawn is None else ctypes.byref(drawn),
                                        ctypes.byref(launch))
    if _check(status, "mouse launch", not_finite_ok=True) == ERROR_NOT_FINITE:
        warnings.warn(f"mouse launch: {status_text(status)}", NotFiniteWarning, stacklevel=2)
    return launch


# ---------------------------------------------------------------- the fit

def _fit_shot(value: Any, i: int) -> FitShot:
    if isinstance(value, FitShot):
        return value
    if not isinstance(value, Mapping):
        raise TypeError(f"shots[{i}] must be a FitShot or a mapping, not {type(value).__name__}")
    launch = {k: v for k, v in value.items() if k in Launch.field_names()}
    conditions = {k: v for k, v in value.items() if k in Conditions.field_names()}
    rest = {k: v for k, v in value.items() if k not in launch and k not in conditions}
    shot_ = FitShot(**rest)
    if launch:
        shot_.launch = _as_struct(launch, Launch, f"shots[{i}]")
    if conditions:
        shot_.conditions = _as_struct(conditions, Conditions, f"shots[{i}]")
    return shot_


def fit(shots: Sequence[Any], start: Optional[Table] = None,
        options: Union[FitOptions, Mapping, None] = None) -> Tuple[Table, FitReport]:
    """Fits a correction table to measured shots, starting from start (None: the built-in).

    Each shot is a FitShot or a mapping of FitShot's fields, its launch and conditions given
    as structs or by their own field names ({"ball_speed_mph": 150, ..., "measured_carry_yd":
    240}). Returns the fitted table and the report; a refused shot raises its error, ``line``
    the shot's index + 1."""
    records = [_fit_shot(value, i) for i, value in enumerate(shots)]
    array = (FitShot * len(records))(*records)
    options = _as_struct(options, FitOptions, "options")
    fitted = Table()
    report, error = FitReport(), ErrorStruct()
    status = load().veldra_fit(array, len(records), _table_address(start), ctypes.byref(options),
                               fitted, ctypes.byref(report), ctypes.byref(error))
    if status != OK:
        message = error.message.decode("utf-8", "replace")
        raised = _error(status, "fit", (f"shot {error.line - 1}: " if error.line else "") + message)
        raised.line, raised.column, raised.message = error.line, error.column, message
        raise raised
    return fitted, report

"""The reentrant core (libveldra.so.1, veldra.dll) through ctypes: thread-safe shots.

    from veldra import core
    result = core.shot(ball_speed_mph=167, vla_deg=10.9, spin_rpm=2600, surface="fairway")
    print(result.carry_yd, result.total_yd, result.block[1276])

Every thread computes in a workspace of its own (made on its first shot), and ctypes releases
the interpreter lock during the call, so threads compute at the same time. Blocks and points
are numpy arrays when numpy is installed, plain tuples otherwise.

The library is found beside this module first, then as VELDRA_CORE_LIBRARY (a file path),
then beside the file VELDRA_LIBRARY names, then by its versioned name on the system.
"""
from __future__ import annotations

import ctypes
import math
import os
import sys
import threading
from dataclasses import dataclass
from pathlib import Path
from typing import Any, Optional

from ._loading import first_loadable

try:  # results as arrays when numpy is there
    import numpy as _numpy
except ImportError:  # pragma: no cover - depends on the installation
    _numpy = None

BLOCK_FLOATS = 1280
POINT_FIELDS = 5
OK, ERROR_NOT_FINITE = 0, 3

if sys.platform == "win32":
    _LIBRARY_NAME = "veldra.dll"
elif sys.platform == "darwin":
    _LIBRARY_NAME = "libveldra.1.dylib"
else:
    _LIBRARY_NAME = "libveldra.so.1"


class _Launch(ctypes.Structure):
    _fields_ = [(name, ctypes.c_double) for name in
                ("ball_speed_mph", "vla_deg", "hla_deg", "spin_rpm", "spin_axis_deg")]


class _Conditions(ctypes.Structure):
    _fields_ = [(name, ctypes.c_double) for name in
                ("wind_speed_ft_s", "wind_direction_deg", "altitude_ft", "temperature_f", "humidity_pct")]


class _Ground(ctypes.Structure):
    _fields_ = [("computed", ctypes.c_int)] + \
        [(name, ctypes.c_double) for name in
         ("roll_yd", "total_yd", "rest_downrange_yd", "rest_lateral_yd", "time_to_rest_s")] + \
        [("bounces", ctypes.c_int), ("spun_back", ctypes.c_int)]


_METRICS = ("carry_yd", "landing_lateral_yd", "apex_yd", "late_spin_rpm", "apex_time_s",
            "greatest_height_yd", "lateral_curve_yd", "hang_time_s", "descent_deg",
            "landing_speed_mph", "landing_spin_rpm", "correction_factor")


class _ShotResult(ctypes.Structure):
    _fields_ = [("landed", ctypes.c_int)] + [(name, ctypes.c_double) for name in _METRICS] + \
        [("ground", _Ground)]


class _Surface(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char * 32), ("parameters", ctypes.c_double * 16)]


@dataclass(frozen=True)
class ShotResult:
    """One shot: the block's summary, the flight's metrics and the ground phase."""
    finite: bool               # False: some numbers are NaN or infinite; do not show them
    landed: bool
    carry_yd: float
    landing_lateral_yd: float
    apex_yd: float
    late_spin_rpm: float
    apex_time_s: float
    greatest_height_yd: float
    lateral_curve_yd: float
    hang_time_s: float
    descent_deg: float
    landing_speed_mph: float
    landing_spin_rpm: float
    correction_factor: float
    ground: bool               # a ground phase ran (a surface was given and the ball landed)
    roll_yd: float             # total_yd - carry_yd
    total_yd: float
    bounces: int
    block: Any                 # the 1280 floats: numpy float32 array, or a tuple
    points: Any                # the 201 points, (downrange, height, lateral, speed, spin) each

    @property
    def point_count(self) -> int:
        return len(self.points)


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
    with _lock:
        if _library is not None:
            return _library
        lib = first_loadable(ctypes.CDLL, _candidates(), "the Veldra core library",
                             "VELDRA_CORE_LIBRARY", _LIBRARY_NAME)
        lib.veldra_workspace_size.restype = ctypes.c_size_t
        lib.veldra_workspace_size.argtypes = []
        lib.veldra_shot.restype = ctypes.c_int
        lib.veldra_shot.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Launch), ctypes.POINTER(_Conditions),
                                    ctypes.c_void_p, ctypes.POINTER(_Surface),
                                    ctypes.POINTER(ctypes.c_float), ctypes.POINTER(_ShotResult)]
        lib.veldra_surface_named.restype = ctypes.c_int
        lib.veldra_surface_named.argtypes = [ctypes.c_char_p, ctypes.c_double, ctypes.POINTER(_Surface)]
        lib.veldra_status_text.restype = ctypes.c_char_p
        lib.veldra_status_text.argtypes = [ctypes.c_int]
        lib.veldra_version.restype = ctypes.c_char_p
        lib.veldra_version.argtypes = []
        _library = lib
        return lib


def version() -> str:
    """The core library's version ("1.1.0")."""
    return load().veldra_version().decode("ascii")


def _thread_state(lib):
    state = getattr(_local, "state", None)
    if state is None:
        workspace = ctypes.create_string_buffer(lib.veldra_workspace_size())
        state = (workspace, (ctypes.c_float * BLOCK_FLOATS)(), _ShotResult())
        _local.state = state
    return state


def named_surface(name: str, stimp_ft: float = 0.0) -> _Surface:
    """A named surface ("fairway", "rough", "green", "green-soft"...); stimp_ft for greens."""
    lib = load()
    value = _Surface()
    status = lib.veldra_surface_named(name.encode("utf-8"), float(stimp_ft), ctypes.byref(value))
    if status != OK:
        raise ValueError(f"surface {name!r} (stimp {stimp_ft}): {lib.veldra_status_text(status).decode()}")
    return value


def shot(*, ball_speed_mph: float, vla_deg: float, spin_rpm: float, hla_deg: float = 0.0,
         spin_axis_deg: float = 0.0, wind_speed_ft_s: float = 0.0, wind_direction_deg: float = 0.0,
         altitude_ft: float = 0.0, temperature_f: float = 75.0, humidity_pct: float = 40.0,
         surface: Optional[Any] = None, stimp_ft: float = 0.0) -> ShotResult:
    """A launch-monitor shot with its metrics and, on a surface, the ground phase.

    Units are in the names (mph, degrees, rpm, feet per second, feet, Fahrenheit, per cent).
    surface: a name or a value from :func:`named_surface`; None computes the flight alone. The block
    is bit for bit VeldraDLL's for the same shot at 40 % humidity. A NaN or infinite input
    gives ``finite=False`` (the numbers are not to be shown); a refused surface ValueError.
    """
    lib = load()
    if isinstance(surface, str):
        surface = named_surface(surface, stimp_ft)
    workspace, block, result = _thread_state(lib)
    launch = _Launch(ball_speed_mph, vla_deg, hla_deg, spin_rpm, spin_axis_deg)
    conditions = _Conditions(wind_speed_ft_s, wind_direction_deg, altitude_ft, temperature_f, humidity_pct)
    status = lib.veldra_shot(workspace, ctypes.byref(launch), ctypes.byref(conditions), None,
                             None if surface is None else ctypes.byref(surface), block, ctypes.byref(result))
    if status not in (OK, ERROR_NOT_FINITE):
        raise ValueError(f"shot refused: {lib.veldra_status_text(status).decode()}")
    if _numpy is not None:
        values = _numpy.frombuffer(block, dtype=_numpy.float32).copy()
        count = int(values[1275]) if 0 <= values[1275] <= 255 else 0
        points = values[:count * POINT_FIELDS].reshape(count, POINT_FIELDS)
    else:
        values = tuple(block)
        count = int(values[1275]) if 0 <= values[1275] <= 255 else 0
        points = tuple(values[k:k + POINT_FIELDS] for k in range(0, count * POINT_FIELDS, POINT_FIELDS))
    ground = result.ground
    return ShotResult(status == OK and math.isfinite(result.carry_yd), bool(result.landed),
                      *(getattr(result, name) for name in _METRICS),
                      bool(ground.computed), ground.roll_yd, ground.total_yd if ground.computed else result.carry_yd,
                      ground.bounces, values, points)

"""Python binding of the Veldra ball-flight library (standard library only, ctypes).

    import veldra
    shot = veldra.calculate_trajectory(ball_speed_mph=167, vla_deg=10.9, spin_rpm=2600)
    print(shot.carry_yd, shot.apex_yd, len(shot.points))

The library is found, in this order, from the ``library`` argument of :func:`load`, beside
this module (the wheel carries it there), the environment variable ``VELDRA_LIBRARY`` (a file
path), then the system's library search path by its versioned name (``libVeldraDLL.so.1``, as
a runtime package installs it). Results are copies: the library's own block is overwritten by
its next shot, a :class:`Trajectory` is not. The exports share that one block, so this module
lets one call in at a time and copies the block out before the next may start: threads may
call it freely, one after the other. The reentrant core (:mod:`veldra.core`) computes on many
threads at once.
"""
from __future__ import annotations

import ctypes
import os
import sys
import threading
from dataclasses import dataclass
from pathlib import Path
from typing import Optional, Tuple, Union

from ._loading import first_loadable

# The C header's constants (VELDRA_ stripped); bindings/check_layout.py holds them to the header.
DEBUG_CODE = 1447382084  # 0x56454C44: SetFolderD's code that switches debug output on
POINT_SLOTS = 255
POINT_FIELDS = 5
FIELD_DOWNRANGE = 0
FIELD_HEIGHT = 1
FIELD_LATERAL = 2
FIELD_SPEED = 3
FIELD_SPIN = 4
SUMMARY_FIELDS = 5
SUMMARY_POINT_COUNT = 1275
SUMMARY_CARRY = 1276
SUMMARY_LANDING_LATERAL = 1277
SUMMARY_FINAL_SPIN = 1278
SUMMARY_APEX = 1279
BLOCK_FLOATS = 1280
BLOCK_BYTES = 5120
CLUB_COUNT = 27
TEST_BLOCK_FLOATS = 16
CLUB_CODES = ("DR", "W2", "W3", "W4", "W5", "W6", "W7", "I1", "I2", "I3", "I4", "I5", "I6", "I7",
              "I8", "I9", "H2", "H3", "H4", "H5", "H6", "H7", "PW", "GW", "SW", "LW", "PT")

__version__ = "2.0.0"  # bindings/check_layout.py holds it to include/veldra/version.h

# The versioned name: a runtime-only install has no development symlink libVeldraDLL.so.
if sys.platform == "win32":
    _LIBRARY_NAME = "VeldraDLL.dll"
elif sys.platform == "darwin":
    _LIBRARY_NAME = "libVeldraDLL.1.dylib"
else:
    _LIBRARY_NAME = "libVeldraDLL.so.1"


@dataclass(frozen=True)
class Point:
    """One trajectory point, every 0.1 s of flight."""
    downrange_yd: float  # along the target line
    height_yd: float     # above the launch point; negative after the landing
    lateral_yd: float    # off the line, positive to the side a positive HLA turns to
    speed_mph: float
    spin_rpm: float


@dataclass(frozen=True)
class Trajectory:
    """A copy of one result block."""
    points: Tuple[Point, ...]  # the valid points: 201 after a flight, none after a rejected club
    carry_yd: float
    landing_lateral_yd: float
    final_spin_rpm: float
    apex_yd: float

    @property
    def point_count(self) -> int:
        return len(self.points)


_library: Optional[ctypes.CDLL] = None
# The exports keep one workspace and one block for the whole process: every call, and the
# copy of the block it returns, happens under this lock.
_export_lock = threading.Lock()
_load_lock = threading.Lock()


def _candidates(library: Optional[Union[str, os.PathLike]]):
    if library is not None:
        yield str(library)
        return
    beside = Path(__file__).resolve().parent / _LIBRARY_NAME
    if beside.exists():
        yield str(beside)
    if os.environ.get("VELDRA_LIBRARY"):
        yield os.environ["VELDRA_LIBRARY"]
    yield _LIBRARY_NAME


def load(library: Optional[Union[str, os.PathLike]] = None) -> ctypes.CDLL:
    """Loads the library (once) and declares the exports' exact C types."""
    global _library
    with _load_lock:
        if _library is not None and library is None:
            return _library
        _library = _declared(library)
        return _library


def _declared(library: Optional[Union[str, os.PathLike]]) -> ctypes.CDLL:
    # stdcall on 32-bit Windows, the platform's one convention elsewhere.
    loader = getattr(ctypes, "WinDLL", ctypes.CDLL) if sys.platform == "win32" else ctypes.CDLL
    lib = first_loadable(loader, _candidates(library), "the Veldra library", "VELDRA_LIBRARY",
                         _LIBRARY_NAME)

    block = ctypes.POINTER(ctypes.c_float)
    lib.CalculateTrajectory.restype = block
    lib.CalculateTrajectory.argtypes = [ctypes.c_double] * 14
    lib.CalculateTrajectoryMouse.restype = block
    lib.CalculateTrajectoryMouse.argtypes = [ctypes.c_int32] + [ctypes.c_double] * 9
    lib.SetFolder.restype = None
    lib.SetFolder.argtypes = [ctypes.c_char_p]
    lib.SetFolderD.restype = None
    lib.SetFolderD.argtypes = [ctypes.c_char_p, ctypes.c_int32]
    lib.testinga.restype = block
    lib.testinga.argtypes = []
    return lib


def _call(export, *arguments) -> Trajectory:
    """Calls an export and copies its block out before another call may overwrite it."""
    with _export_lock:
        values = export(*arguments)[:BLOCK_FLOATS]
    return _read(values)


def _read(values) -> Trajectory:
    count = int(values[SUMMARY_POINT_COUNT]) if 0 <= values[SUMMARY_POINT_COUNT] <= POINT_SLOTS else 0
    points = []
    for k in range(count):
        at = k * POINT_FIELDS
        points.append(Point(values[at + FIELD_DOWNRANGE], values[at + FIELD_HEIGHT],
                            values[at + FIELD_LATERAL], values[at + FIELD_SPEED],
                            values[at + FIELD_SPIN]))
    return Trajectory(tuple(points), values[SUMMARY_CARRY], values[SUMMARY_LANDING_LATERAL],
                      values[SUMMARY_FINAL_SPIN], values[SUMMARY_APEX])


def calculate_trajectory(*, ball_speed_mph: float, vla_deg: float, spin_rpm: float,
                         hla_deg: float = 0.0, spin_axis_deg: float = 0.0,
                         wind_speed_ft_s: float = 0.0, wind_direction_deg: float = 0.0,
                         altitude_ft: float = 0.0, temperature_f: float = 75.0) -> Trajectory:
    """A measured shot.

    ball_speed_mph: launch speed, mph (a drive: 167). vla_deg / hla_deg: vertical and
    horizontal launch angle, degrees (positive HLA to positive lateral). spin_rpm: spin rate,
    rpm; below 900 counts as 900. spin_axis_deg: axis tilt, degrees (positive curves to positive
    lateral). wind_speed_ft_s: feet per second (not mph). wind_direction_deg: 0 headwind,
    180 tailwind, 90 pushes to positive lateral. altitude_ft: feet above sea level.
    temperature_f: degrees Fahrenheit.
    """
    lib = load()
    return _call(lib.CalculateTrajectory, ball_speed_mph, vla_deg, hla_deg, spin_rpm, 0.0,
                 wind_speed_ft_s, wind_direction_deg, 0.0, 0.0, altitude_ft, temperature_f, 0.0,
                 0.0, spin_axis_deg)


def calculate_trajectory_mouse(*, club: Union[int, str], power: float = 1.0,
                               launch_factor: float = 1.0, launch_offset_deg: float = 0.0,
                               hla_deg: float = 0.0, wind_speed_ft_s: float = 0.0,
                               wind_direction_deg: float = 0.0, altitude_ft: float = 0.0,
                               temperature_f: float = 75.0,
                               spin_axis_deg: float = 0.0) -> Trajectory:
    """A mouse-played shot of a club given by index 0..26 or code ("DR", "I7", "PW"...).

    power scales ball speed and spin (1.0 full swing); launch_factor scales the club's launch
    angle; launch_offset_deg is added to it. An index outside 0..26 gives no points. The
    scatter is seeded from the calendar second: two calls in one second give the same shot.
    """
    index = club_index(club)
    lib = load()
    return _call(lib.CalculateTrajectoryMouse, index, power, launch_factor, launch_offset_deg,
                 hla_deg, wind_speed_ft_s, wind_direction_deg, altitude_ft, temperature_f,
                 spin_axis_deg)


def club_index(club: Union[int, str]) -> int:
    """The club table index of a code ("DR", "i7", "PW"...) or of an index, unchanged.

    Raises ValueError for an unknown code and TypeError for anything but a str or an int; an
    int outside 0..26 is passed on (the library answers it with an empty block).
    """
    if isinstance(club, str):
        code = club.strip().upper()
        if code not in CLUB_CODES:
            raise ValueError(f"unknown club code {club!r}: expected one of {', '.join(CLUB_CODES)}")
        return CLUB_CODES.index(code)
    if isinstance(club, bool) or not isinstance(club, int):
        raise TypeError(f"club must be a club code (str) or an index (int), not {type(club).__name__}")
    return club


def _folder_bytes(folder: Optional[Union[bytes, str]]) -> Optional[bytes]:
    # bytes go through unchanged; str is encoded as UTF-8. None is the empty folder.
    if folder is None or isinstance(folder, bytes):
        return folder
    return folder.encode("utf-8")


def set_folder(folder: Optional[Union[bytes, str]]) -> None:
    """Stores the base folder (bytes unchanged, str as UTF-8); never changes the debug switch."""
    lib, folder = load(), _folder_bytes(folder)
    with _export_lock:
        lib.SetFolder(folder)


def set_debug(enabled: bool, folder: Optional[Union[bytes, str]] = b"") -> None:
    """Switches debug output on or off (through SetFolderD) and stores the folder."""
    lib, folder = load(), _folder_bytes(folder)
    with _export_lock:
        lib.SetFolderD(folder, DEBUG_CODE if enabled else 0)


def test_block() -> Tuple[float, ...]:
    """The library's constant test block: 1.0 to 16.0."""
    return tuple(load().testinga()[:TEST_BLOCK_FLOATS])

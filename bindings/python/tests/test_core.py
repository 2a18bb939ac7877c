"""Tests of the core's binding (veldra.core) against the real libraries."""
import contextlib
import ctypes
import math
import re
import struct
import threading
import time
import unittest
import warnings
from pathlib import Path

import veldra
from veldra import core

QUOTED = 0.005                 # summary figures are quoted to 2 decimals
FLOAT_RELATIVE = 2.0 ** -23    # a double and the block's float of it: within one float step
SUMS = 1e-9                    # sums of doubles the library adds itself
DRIVER = dict(ball_speed_mph=167, vla_deg=10.9, spin_rpm=2600)
DRIVER_CARRY_YD = 281.06
SHOTS = ((167, 10.9, 0, 2600, 0), (120, 16.3, 0, 7097, 0), (90, 30, 5, 8000, -10),
         (150, 12, -2, 3500, 8), (60, 45, 0, 9000, 0), (175, 9, 1, 2200, 3))  # launch field order
HEADER = Path(__file__).resolve().parents[3] / "include" / "veldra" / "core.h"


def bits(values):
    return struct.pack(f"<{len(values)}f", *values)


def launch(values):
    return core.Launch(**dict(zip(core.Launch.field_names(), values)))


def same(a, b):
    return a == b or (math.isnan(a) and math.isnan(b))


def close(a, b, relative=FLOAT_RELATIVE):
    return abs(a - b) <= relative * max(1.0, abs(b))


class WithoutNumpy:
    """Runs its block with the module's numpy hidden: the tuple and list paths."""

    def __enter__(self):
        self.saved, core._numpy = core._numpy, None

    def __exit__(self, *exc):
        core._numpy = self.saved


def header_text():
    if not HEADER.exists():
        raise unittest.SkipTest(f"{HEADER} not found (the tests run outside the repository)")
    text = HEADER.read_text(encoding="utf-8")
    return re.sub(r"/\*.*?\*/", " ", text, flags=re.S)


class HeaderMirror(unittest.TestCase):
    """The binding against core.h itself: every function bound with its types, every struct
    member in order, so that a function or member the header gains cannot be forgotten."""

    SCALARS = {"int": ctypes.c_int, "double": ctypes.c_double, "size_t": ctypes.c_size_t,
               "unsigned": ctypes.c_uint, "int64_t": ctypes.c_int64, "int32_t": ctypes.c_int32,
               "uint32_t": ctypes.c_uint32, "char": ctypes.c_char}

    def expected_type(self, declaration, by_value=False):
        """The ctypes type of a C parameter, result or member declaration (name stripped)."""
        text = re.sub(r"\bconst\b", "", declaration).strip()
        pointer = text.endswith("*") or text.endswith("]")
        base = re.sub(r"[*\s]|\[.*\]", "", text)
        if base == "void" and not pointer:
            return None  # a callback's result: ctypes' prototypes hold None for void
        if not pointer:
            return self.SCALARS.get(base) or core.CALLBACKS.get(base) or core.STRUCTS[base]
        if base == "char":
            return ctypes.c_char_p if "const" in declaration else ctypes.POINTER(ctypes.c_char)
        if base in ("void", "veldra_table"):
            return ctypes.c_void_p
        if base == "float":
            return ctypes.POINTER(ctypes.c_float)
        return ctypes.POINTER(self.SCALARS.get(base) or core.STRUCTS[base])

    def test_every_function_is_bound_with_the_headers_types_and_called(self):
        text = header_text()
        functions = re.findall(r"VELDRA_CORE_API\s+([^;#{}()]+?)\s*VELDRA_CORE_CALL\s+(veldra_\w+)\s*\(([^)]*)\)\s*;",
                               text)
        self.assertIn("veldra_shot", [name for _, name, _ in functions], "the header's functions were not found")
        lib, source = core.load(), Path(core.__file__).read_text(encoding="utf-8")
        self.assertEqual(sorted(core._SIGNATURES), sorted(name for _, name, _ in functions))
        for result, name, parameters in functions:
            with self.subTest(name):
                arguments = [] if parameters.strip() == "void" else [
                    self.expected_type(re.sub(r"\b\w+(\s*\[\w+\])?\s*$", r"\1", p.strip()))
                    for p in parameters.split(",")]
                self.assertEqual(core._SIGNATURES[name], (self.expected_type(result), arguments))
                function = getattr(lib, name)
                self.assertEqual((function.restype, list(function.argtypes)), core._SIGNATURES[name])
                self.assertTrue(re.search(r"\." + name + r"\b", source), "no Python function calls it")

    def test_every_callback_type_is_a_cdecl_prototype_of_the_headers_types(self):
        """A callback the library calls (not the _fn pointers of run-time loading) must have the
        header's argument types and the C calling convention, or the host's stack breaks."""
        typedefs = {name: (result, parameters) for result, name, parameters in re.findall(
            r"typedef\s+([^;()]+?)\s*\(\s*VELDRA_CORE_CALL\s*\*\s*(veldra_\w+)\)\s*\(([^)]*)\)\s*;", header_text())
            if not name.endswith("_fn")}
        self.assertIn("veldra_terrain_callback", typedefs)
        self.assertEqual(sorted(core.CALLBACKS), sorted(typedefs))
        for name, (result, parameters) in typedefs.items():
            prototype = core.CALLBACKS[name]
            arguments = [self.expected_type(re.sub(r"\b\w+\s*$", "", p.strip())) for p in parameters.split(",")]
            self.assertEqual((prototype._restype_, list(prototype._argtypes_)), (self.expected_type(result), arguments), name)
            # CFUNCTYPE's flag; WINFUNCTYPE's (stdcall) lacks it.
            self.assertTrue(prototype._flags_ & ctypes._FUNCFLAG_CDECL, f"{name} is not cdecl")

    def test_every_struct_with_defaults_is_made_by_its_kind(self):
        """The header's veldra_default_<name>() inlines: each struct's kind is its mirror's."""
        kinds = dict(re.findall(r"^VELDRA_DEFAULT_FUNCTION\((\w+), (VELDRA_STRUCT_\w+)\)", header_text(), re.M))
        sized = sorted(name for name, cls in core.STRUCTS.items() if cls._fields_[0][0] == "struct_size")
        self.assertEqual(sorted("veldra_" + name for name in kinds), sized)
        for name, kind in kinds.items():
            self.assertEqual(core.STRUCTS["veldra_" + name]._kind_, getattr(core, kind[len("VELDRA_"):]), name)

    def test_structs_mirror_the_header_and_the_library_size(self):
        text = header_text()
        structs = dict((name, body) for name, body in
                       re.findall(r"typedef struct (veldra_\w+) \{(.*?)\} \1;", text, re.S))
        self.assertEqual(sorted(structs), sorted(core.STRUCTS))
        lib = core.load()
        for name, body in structs.items():
            with self.subTest(name):
                members = []
                for declaration in re.split(r";", body):
                    for part in filter(None, (p.strip() for p in declaration.split(","))):
                        if not members or not re.fullmatch(r"\w+", part):
                            kind = re.match(r"(.*?)(\w+)\s*(\[\d+\])?$", part)
                            members.append((kind.group(2), kind.group(1).strip(), kind.group(3)))
                        else:  # "double low, high": the same type again
                            members.append((part, members[-1][1], None))
                cls = core.STRUCTS[name]
                self.assertEqual([m[0] for m in members], [f[0] for f in cls._fields_])
                for (member, ctype_name, array), (_, ctype) in zip(members, cls._fields_):
                    expected = self.expected_type(ctype_name)
                    if array:
                        expected = expected * int(array.strip("[]"))
                    self.assertEqual((member, ctype), (member, expected))
                if cls._fields_[0][0] == "struct_size":  # the mirror's size is the library's
                    memory = ctypes.create_string_buffer(ctypes.sizeof(cls) + 8)
                    self.assertEqual([lib.veldra_defaults(cls._kind_, memory, ctypes.sizeof(cls) + extra)
                                      for extra in (0, 8)], [core.OK, core.ERROR_STRUCT_SIZE])


class Structs(unittest.TestCase):
    def test_made_with_the_librarys_defaults_and_their_size(self):
        cases = ((core.Conditions, "temperature_f", 75.0), (core.Conditions, "humidity_pct", 40.0),
                 (core.Landing, "speed_mph", 60.0), (core.Landing, "angle_deg", 40.0),
                 (core.Landing, "spin_rpm", 2500.0), (core.Swing, "power", 1.0),
                 (core.Draws, "spin", 16384), (core.FitOptions, "folds", 5),
                 (core.Launch, "ball_speed_mph", 0.0))
        for cls, field, expected in cases:
            value = cls()
            self.assertEqual((value.struct_size, getattr(value, field)), (ctypes.sizeof(cls), expected),
                             f"{cls.__name__}.{field}")
        self.assertTrue(math.isnan(core.FitShot().measured_apex_yd))
        self.assertEqual(core.Surface().name, b"fairway-medium")
        self.assertEqual(core.Launch(spin_rpm=3000, vla_deg=12).to_dict(),
                         dict(ball_speed_mph=0.0, vla_deg=12.0, hla_deg=0.0, spin_rpm=3000.0, spin_axis_deg=0.0))
        with self.assertRaisesRegex(TypeError, "no field 'spin'"):
            core.Launch(spin=3000)


class Shot(unittest.TestCase):
    def test_driver_carry_and_the_block_are_the_exports(self):
        lib = veldra.load()
        for values in SHOTS:
            speed, vla, hla, spin, axis = values
            export = lib.CalculateTrajectory(speed, vla, hla, spin, 0, 0, 0, 0, 0, 0, 75, 0, 0, axis)[:1280]
            result = core.shot(launch(values), block=True)
            self.assertEqual(bits(list(result.block)), bits(export), values)
            self.assertTrue(close(result.carry_yd, export[1276]), f"{result.carry_yd} vs the block's {export[1276]}")
        driver = core.shot(DRIVER)
        self.assertAlmostEqual(driver.carry_yd, DRIVER_CARRY_YD, delta=QUOTED, msg=driver.carry_yd)
        self.assertIsNone(driver.block)

    def test_attributes_are_the_librarys_result_fields(self):
        fields = core.result_fields()
        self.assertIn("carry_yd", [f.name for f in fields])
        flight = core.shot(DRIVER)
        rolled = core.shot(DRIVER, surface="fairway")
        for result in (flight, rolled):
            # Every quantity the library lists is within the binding's struct, and in range.
            self.assertEqual(list(result.fields), [f.name for f in fields])
            for field in fields:
                value = getattr(result, field.name)
                self.assertTrue(field.low <= value <= field.high, f"{field.name} = {value}")
        self.assertEqual((flight.landed, flight.ground_computed, rolled.ground_computed), (1, 0, 1))
        self.assertTrue(30 < flight.descent_deg < 50, flight.descent_deg)
        self.assertEqual(rolled.carry_yd, flight.carry_yd)
        self.assertGreater(rolled.total_yd, rolled.carry_yd)
        self.assertAlmostEqual(rolled.carry_yd + rolled.roll_yd, rolled.total_yd, delta=SUMS)
        self.assertGreaterEqual(rolled.bounces, 1)
        with self.assertRaises(AttributeError):
            flight.carry_yd = 0
        with self.assertRaises(AttributeError):
            flight.no_such_quantity

    def test_conditions_and_table_reach_the_flight(self):
        base = core.shot(DRIVER)
        thin = core.shot(DRIVER, {"altitude_ft": 5000})
        self.assertGreater(thin.carry_yd, base.carry_yd + 10)
        table = core.Table()
        for row in range(core.TABLE_ROWS):
            for column in range(core.TABLE_COLUMNS):
                table.set_factor(row, column, 1.0)
        plain = core.shot(DRIVER, table=table)
        self.assertEqual(plain.correction_factor, 1.0)
        self.assertAlmostEqual(base.correction_factor, table.builtin().lookup(167, 2600), delta=SUMS)
        self.assertGreater(plain.carry_yd, base.carry_yd)  # the built-in factor here is below 1

    def test_arrays_with_numpy_tuples_without(self):
        with WithoutNumpy():
            plain = core.shot(DRIVER, block=True)
            self.assertIsInstance(plain.block, tuple)
            self.assertEqual((len(plain.block), len(plain.points), len(plain.points[0])), (1280, 201, 5))
        if core._numpy is None:
            self.skipTest("numpy is not installed: tuples only")
        array = core.shot(DRIVER, block=True)
        self.assertEqual((array.block.dtype.name, array.block.shape, array.points.shape),
                         ("float32", (1280,), (201, 5)))
        self.assertEqual(bits(list(array.block)), bits(plain.block))

    def test_threads_with_their_own_workspaces(self):
        serial = [bits(list(core.shot(launch(values), block=True).block)) for values in SHOTS]
        wrong = []

        def work(offset):
            for n in range(40):
                i = (n + offset) % len(SHOTS)
                if bits(list(core.shot(launch(SHOTS[i]), block=True).block)) != serial[i]:
                    wrong.append(i)

        threads = [threading.Thread(target=work, args=(t,)) for t in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(wrong, [], "blocks different from the serial ones")

    def test_a_shared_workspace_takes_turns(self):
        workspace = core.Workspace()
        serial = [workspace.shot(launch(values)).carry_yd for values in SHOTS]
        results, errors = [], []

        def work():
            try:
                for values, carry in zip(SHOTS * 5, serial * 5):
                    results.append(workspace.shot(launch(values)).carry_yd == carry)
            except core.VeldraError as error:  # BUSY if the calls overlapped
                errors.append(error)

        threads = [threading.Thread(target=work) for _ in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual((errors, results.count(False), len(results)), ([], 0, 4 * 5 * len(SHOTS)))

    def test_not_finite_is_a_flag_and_refusals_raise(self):
        nan = core.shot(dict(DRIVER, ball_speed_mph=math.nan))
        self.assertEqual((nan.finite, nan.status), (False, core.ERROR_NOT_FINITE))
        self.assertTrue(core.shot(DRIVER).finite)
        cases = ((lambda: core.shot(DRIVER, surface="sand-trap"), core.UnknownNameError, "sand-trap"),
                 (lambda: core.named_surface("rough", stimp_ft=11), core.OutOfRangeError, "rough"),
                 (lambda: core.shot(DRIVER, table="built-in"), TypeError, "Table"),
                 (lambda: core.shot([167, 10.9]), TypeError, "Launch"))
        for call, error, words in cases:
            with self.assertRaises(error) as caught:
                call()
            self.assertIn(words, str(caught.exception))
            if isinstance(caught.exception, core.VeldraError):
                self.assertIn(core.status_text(caught.exception.status), str(caught.exception))
                self.assertIsInstance(caught.exception, ValueError)
        self.assertEqual(core.status_text(core.ERROR_OUT_OF_RANGE), "out of range")


def measured_model_computed():
    """Whether the library computes the measured model: a probe shot's status."""
    try:
        core.shot(DRIVER, model=core.MODEL_MEASURED)
    except core.OutOfRangeError:
        return False
    return True


NOT_YET = "the library refuses the measured model (ERROR_OUT_OF_RANGE) until it is built in"


class Models(unittest.TestCase):
    def test_the_library_names_its_models(self):
        self.assertEqual((core.model_name(core.MODEL_CLASSIC), core.model_name(core.MODEL_MEASURED)),
                         ("classic", "measured"))
        with self.assertRaises(ValueError):
            core.model_name(2)

    def test_classic_is_the_default_by_number_and_name(self):
        default = core.shot(DRIVER, block=True)
        for model in (core.MODEL_CLASSIC, "classic", "Classic"):
            with self.subTest(model=model):
                self.assertEqual(bits(list(core.shot(DRIVER, model=model, block=True).block)), bits(list(default.block)))
                many = core.shots([SHOTS[0], SHOTS[1]], model=model)
                self.assertEqual(float(many["carry_yd"][0]), default.carry_yd)

    def test_a_model_neither_name_nor_number_is_refused(self):
        for model, error in (("fast", ValueError), (1.0, TypeError), (True, TypeError), (None, TypeError)):
            with self.subTest(model=model), self.assertRaises(error) as caught:
                core.shot(DRIVER, model=model)
            self.assertIn("model", str(caught.exception))
        with self.assertRaises(core.OutOfRangeError):
            core.shot(DRIVER, model=7)  # a number the library does not know

    @unittest.skipIf(measured_model_computed(), "the library computes the measured model")
    def test_measured_is_refused_while_the_library_refuses_it(self):
        for call in (lambda: core.shot(DRIVER, model="measured"), lambda: core.shots([SHOTS[0]], model="measured")):
            with self.assertRaises(core.OutOfRangeError):
                call()

    @unittest.skipUnless(measured_model_computed(), NOT_YET)
    def test_measured_flies_each_shot_alone_as_shots_do(self):
        alone = [core.shot(launch(v), model="measured") for v in SHOTS]
        many = core.shots([launch(v) for v in SHOTS], model=core.MODEL_MEASURED)
        for i, single in enumerate(alone):
            self.assertTrue(same(float(many["carry_yd"][i]), single.carry_yd), i)
        classic = core.shot(DRIVER)
        self.assertNotEqual(core.shot(DRIVER, model="measured").carry_yd, classic.carry_yd)

    @unittest.skipUnless(measured_model_computed(), NOT_YET)
    def test_a_table_of_the_other_model_is_refused_with_its_own_error(self):
        launches = [dict(ball_speed_mph=speed, vla_deg=12, spin_rpm=spin)
                    for speed, spin in ((150, 2500), (152, 2600), (155, 2800), (158, 2400), (160, 2700), (148, 3000))]
        measured_shots = [dict(v, measured_carry_yd=core.shot(v, model="measured").carry_yd * 1.02) for v in launches]
        measured, _ = core.fit(measured_shots, options={"smoothness": 1.0, "model": core.MODEL_MEASURED})
        classic = core.Table()
        cases = (("a classic shot, measured table", lambda: core.shot(DRIVER, table=measured)),
                 ("classic shots, measured table", lambda: core.shots([SHOTS[0], SHOTS[1]], table=measured)),
                 ("a measured shot, classic table", lambda: core.shot(DRIVER, table=classic, model="measured")),
                 ("a classic fit from a measured table", lambda: core.fit(measured_shots, start=measured)))
        for what, call in cases:
            with self.subTest(what), self.assertRaises(core.WrongModelError) as caught:
                call()
            self.assertEqual(caught.exception.status, core.ERROR_WRONG_MODEL, what)
            self.assertIsInstance(caught.exception, ValueError, what)
            self.assertIn(core.status_text(core.ERROR_WRONG_MODEL), str(caught.exception), what)
        # Each table still corrects its own model.
        self.assertTrue(math.isfinite(core.shot(DRIVER, table=measured, model="measured").carry_yd))


class StructSizes(unittest.TestCase):
    """Sizes the library cannot place are refused, whole and nested; zero-filled memory too."""

    def test_sizes_refused_through_the_binding(self):
        zeroed = core.Launch.from_buffer_copy(bytes(ctypes.sizeof(core.Launch)))
        short = core.Launch(**DRIVER)
        short.struct_size -= 8  # a nested struct carries its full size
        wide = core.Conditions()
        wide.struct_size += 8
        for what, call in (("zero-filled launch", lambda: core.shot(zeroed)),
                           ("short nested launch", lambda: core.shot(short)),
                           ("conditions beyond the library's", lambda: core.shot(DRIVER, wide)),
                           ("zero-filled landing", lambda: core.bounce(core.Landing.from_buffer_copy(
                               bytes(ctypes.sizeof(core.Landing))))),
                           ("zero-filled swing", lambda: core.mouse_launch(core.Swing.from_buffer_copy(
                               bytes(ctypes.sizeof(core.Swing)))))):
            with self.assertRaises(core.StructSizeError, msg=what):
                call()

    def test_sizes_at_the_c_interface(self):
        lib, workspace = core.load(), core.Workspace()
        shot_input = core.ShotInput(launch=core.Launch(**DRIVER))
        result = core.ShotResult()
        sizes = ((0, core.ERROR_STRUCT_SIZE), (ctypes.sizeof(core.ShotResult) + 8, core.ERROR_STRUCT_SIZE),
                 (core.ShotResult.carry_yd.offset + 4, core.ERROR_STRUCT_SIZE),  # inside carry_yd
                 (core.ShotResult.apex_yd.offset, core.OK))  # an older host's struct
        for size, expected in sizes:
            result.struct_size = size
            status = lib.veldra_shot(workspace, ctypes.byref(shot_input), None, ctypes.byref(result))
            self.assertEqual(status, expected, f"result struct_size {size}")
        # The older result: what it covers is written and read, what it does not is refused.
        value = ctypes.c_double()
        names = [f.name for f in core.result_fields()]
        self.assertEqual(lib.veldra_result_value(ctypes.byref(result), names.index("carry_yd"), ctypes.byref(value)),
                         core.OK)
        self.assertAlmostEqual(value.value, DRIVER_CARRY_YD, delta=QUOTED)
        self.assertEqual(lib.veldra_result_value(ctypes.byref(result), names.index("apex_yd"), ctypes.byref(value)),
                         core.ERROR_STRUCT_SIZE)
        self.assertEqual(lib.veldra_result_value(ctypes.byref(result), len(names), ctypes.byref(value)),
                         core.ERROR_OUT_OF_RANGE)
        shot_input.struct_size = ctypes.sizeof(core.ShotInput) + 8
        self.assertEqual(lib.veldra_shot(workspace, ctypes.byref(shot_input), None, None), core.ERROR_STRUCT_SIZE)

    def test_memory_the_library_did_not_prepare(self):
        lib = core.load()
        size = lib.veldra_workspace_size()
        raw, address = core._aligned(size)
        shot_input = core.ShotInput(launch=core.Launch(**DRIVER))
        self.assertEqual(lib.veldra_shot(address, ctypes.byref(shot_input), None, None), core.ERROR_NOT_PREPARED)
        self.assertEqual(lib.veldra_workspace_prepare(address, size - 1), core.ERROR_NOT_PREPARED)
        self.assertEqual(lib.veldra_workspace_prepare(address + 4, size), core.ERROR_NOT_PREPARED)
        self.assertEqual(lib.veldra_workspace_prepare(address, size), core.OK)
        self.assertEqual(lib.veldra_shot(address, ctypes.byref(shot_input), None, None), core.OK)
        table_memory, table = core._aligned(lib.veldra_table_size())
        shot_input.table = table
        factor = ctypes.c_double()
        self.assertEqual(lib.veldra_shot(address, ctypes.byref(shot_input), None, None), core.ERROR_NOT_PREPARED)
        self.assertEqual(lib.veldra_table_factor(table, 0, 0, ctypes.byref(factor)), core.ERROR_NOT_PREPARED)


class Batch(unittest.TestCase):
    def test_shots_are_each_shot_alone(self):
        launches = {name: [v[k] for v in SHOTS] for k, name in enumerate(core.Launch.field_names())}
        conditions = {"altitude_ft": [0, 1000, 2000, 3000, 4000, 5000], "wind_speed_ft_s": 10}
        alone = [core.shot(launch(v), core.Conditions(altitude_ft=1000 * i, wind_speed_ft_s=10),
                           surface="fairway", block=True) for i, v in enumerate(SHOTS)]
        for numpy in (True, False):
            if numpy and core._numpy is None:
                continue
            with (WithoutNumpy() if not numpy else contextlib.nullcontext()):
                many = core.shots(launches, conditions, surface="fairway", blocks=True)
                self.assertEqual((many.count, list(many)), (len(SHOTS), [f.name for f in core.result_fields()]))
                for i, single in enumerate(alone):
                    for name, value in single.fields.items():
                        self.assertTrue(same(float(many[name][i]), value), f"shot {i} {name}: {many[name][i]} vs {value}")
                    self.assertEqual(bits(list(many.blocks[i])), bits(list(single.block)), f"shot {i}")
                self.assertEqual(list(many.status), [core.OK] * len(SHOTS))
                self.assertTrue(all(many.finite))

    def test_the_forms_of_the_launches(self):
        carry = [core.shot(launch(v)).carry_yd for v in SHOTS]
        forms = {"records": [launch(v) for v in SHOTS], "numbers": SHOTS,
                 "mappings": [dict(zip(core.Launch.field_names(), v)) for v in SHOTS]}
        if core._numpy is not None:
            np = core._numpy
            forms["structured array"] = np.array([tuple(v) for v in SHOTS],
                                                 dtype=[(n, "f8") for n in core.Launch.field_names()])
            forms["2-d array"] = np.array(SHOTS, dtype=float)
        for form, launches in forms.items():
            self.assertEqual([float(c) for c in core.shots(launches)["carry_yd"]], carry, form)
        self.assertEqual([float(c) for c in core.shots(core.Launch(**DRIVER))["carry_yd"]], carry[:1])
        empty = core.shots([])
        self.assertEqual((empty.count, len(empty["carry_yd"])), (0, 0))

    def test_refusals(self):
        nan = core.shots([DRIVER, dict(DRIVER, spin_rpm=math.nan)])
        self.assertEqual(list(nan.status), [core.OK, core.ERROR_NOT_FINITE])
        self.assertEqual(list(nan.finite), [True, False])
        short = core.Launch(**DRIVER)
        short.struct_size = 8
        with self.assertRaises(core.StructSizeError) as caught:
            core.shots([DRIVER, DRIVER, short])
        self.assertEqual(caught.exception.index, 2)
        cases = (({"ball_speed_mph": [1, 2], "vla_deg": [1, 2, 3]}, None, ValueError, "3 values, expected 2"),
                 ({"ball_speed_mph": [1, 2]}, {"altitude_ft": [1, 2, 3]}, ValueError, "expected 2"),
                 ({"speed": [1]}, None, TypeError, "'speed'"),
                 ([(167, 10.9)], None, ValueError, "2 numbers, expected 5"),
                 (None, None, TypeError, "launches"))
        for launches, conditions, error, words in cases:
            with self.assertRaises(error) as caught:
                core.shots(launches, conditions)
            self.assertIn(words, str(caught.exception))


class Paths(unittest.TestCase):
    def test_path_at_tenth_seconds_is_the_blocks_points(self):
        shot = core.shot(dict(DRIVER, hla_deg=3, spin_axis_deg=6), block=True)
        names = ("downrange_yd", "height_yd", "lateral_yd", "speed_mph", "spin_rpm")
        compared = 0
        for k, point in enumerate(shot.points):
            if k / 10 >= shot.hang_time_s:
                break
            at = core.path_at(k / 10)
            for name, value in zip(names, point):
                self.assertTrue(close(getattr(at, name), float(value)),
                                f"{name} at {k / 10} s: {getattr(at, name)} vs the block's {value}")
            self.assertEqual(at.phase, core.PHASE_FLIGHT)
            compared += 1
        self.assertGreater(compared, 70)  # a 7-s flight
        for numpy in (False, True):
            if numpy and core._numpy is None:
                continue
            with (WithoutNumpy() if not numpy else contextlib.nullcontext()):
                frames = core.path_frames(10)
                self.assertEqual(len(frames), math.ceil(core.path_end() * 10) + 1)
                for k in (0, 1, 50, 72):
                    self.assertEqual(float(frames[k]["downrange_yd"] if numpy else frames[k].downrange_yd),
                                     core.path_at(k / 10).downrange_yd)

    def test_to_rest_on_a_surface(self):
        shot = core.shot(DRIVER, surface="fairway")
        end = core.path_end()
        self.assertAlmostEqual(end, shot.time_to_rest_s, delta=SUMS)
        rest = core.path_at(end + 5)
        self.assertEqual((rest.phase, rest.height_yd), (core.PHASE_REST, 0.0))
        self.assertAlmostEqual(rest.downrange_yd, shot.rest_downrange_yd, delta=SUMS * 1000)
        frames = core.path_frames(60)
        last = frames[-1]
        self.assertEqual(int(last["phase"] if core._numpy else last.phase), core.PHASE_REST)
        ground = core.ground_path()
        times = [float(p["time_s"] if core._numpy else p.time_s) for p in ground]
        self.assertEqual(times, sorted(times))
        self.assertAlmostEqual(times[0], shot.hang_time_s, delta=0.01)
        self.assertAlmostEqual(times[-1], end, delta=SUMS)
        core.shot(DRIVER)
        self.assertEqual(len(core.ground_path()), 0)
        self.assertAlmostEqual(core.path_end(), shot.hang_time_s, delta=0.01)

    def test_refusals(self):
        fresh = core.Workspace()
        for call in (fresh.path_end, lambda: fresh.path_at(0), lambda: fresh.path_frames(30), fresh.ground_path):
            with self.assertRaises(core.NoDataError):
                call()
        fresh.shot(DRIVER)
        for call in (lambda: fresh.path_at(-0.1), lambda: fresh.path_at(math.nan),
                     lambda: fresh.path_frames(0), lambda: fresh.path_frames(math.inf),
                     lambda: fresh.path_frames(core.PATH_FRAMES_MAX)):
            with self.assertRaises(core.OutOfRangeError):
                call()


class Bounce(unittest.TestCase):
    def test_a_landing_alone(self):
        ground = core.bounce()
        self.assertEqual((ground.computed, ground.finite), (1, True))
        self.assertEqual(ground.total_yd, ground.roll_yd)
        self.assertGreaterEqual(ground.bounces, 1)
        self.assertAlmostEqual(core.path_end(), ground.time_to_rest_s, delta=SUMS)
        start = core.path_at(0)
        self.assertEqual((start.downrange_yd, start.height_yd, start.lateral_yd), (0.0, 0.0, 0.0))
        rough = core.bounce(surface="rough")
        fast = core.bounce(surface=core.named_surface("green", 13))
        slow = core.bounce(surface=core.named_surface("green", 7))
        self.assertLess(rough.total_yd, ground.total_yd)
        self.assertGreater(fast.total_yd, slow.total_yd)

    def test_refusals(self):
        for landing, conditions in ((dict(angle_deg=95), None), (dict(speed_mph=0), None),
                                    (dict(spin_rpm=math.inf), None), (None, dict(wind_speed_ft_s=math.nan))):
            with self.assertRaises(core.OutOfRangeError, msg=f"{landing} {conditions}"):
                core.bounce(landing, conditions)


FIVE_IRON = dict(ball_speed_mph=140, vla_deg=12, spin_rpm=5000)
FEET_PER_YARD = 3.0
GREEN_UP_FT = 30.0
RECORD_S = 0.01            # a callback's landing is read at the first flight record (0.01 s apart)
YD_S_PER_MPH = 1760 / 3600
HEIGHT_YD = 1e-9           # a height the library passes on from the terrain as it was given


class Stop(Exception):
    """A host's own failure inside its terrain callback."""


class Terrain(unittest.TestCase):
    def test_a_green_30_ft_up_shortens_the_carry(self):
        level = core.shot(FIVE_IRON)
        up = core.shot(FIVE_IRON, terrain=core.Terrain(landing_height_ft=GREEN_UP_FT))
        self.assertEqual(up.landed, 1)
        self.assertAlmostEqual(up.landing_height_yd, GREEN_UP_FT / FEET_PER_YARD, delta=HEIGHT_YD, msg=up.landing_height_yd)
        self.assertLess(up.carry_yd, level.carry_yd - 5, f"{up.carry_yd} up, {level.carry_yd} level")
        self.assertLess(up.hang_time_s, level.hang_time_s)
        self.assertEqual(level.landing_height_yd, 0.0)
        # The same plane as a mapping; below the tee it carries farther.
        self.assertEqual(core.shot(FIVE_IRON, terrain={"landing_height_ft": GREEN_UP_FT}).carry_yd, up.carry_yd)
        down = core.shot(FIVE_IRON, terrain={"landing_height_ft": -GREEN_UP_FT})
        self.assertGreater(down.carry_yd, level.carry_yd + 5, f"{down.carry_yd} down, {level.carry_yd} level")
        # A ball that never rises to the plane does not land on it: no carry.
        high = core.shot(FIVE_IRON, terrain={"landing_height_ft": 400})
        self.assertEqual(high.landed, 0, high)

    def test_a_callback_plane_lands_where_the_plane_does(self):
        plane = core.shot(FIVE_IRON, surface="green", terrain={"landing_height_ft": GREEN_UP_FT})
        calls = []

        def ground(downrange_yd, lateral_yd):
            calls.append((downrange_yd, lateral_yd))
            return GREEN_UP_FT / FEET_PER_YARD

        hosted = core.shot(FIVE_IRON, surface="green", terrain=ground)
        self.assertGreater(len(calls), 0)
        # The callback's landing is a flight record at or below the ground, the plane's where
        # the flight crosses it: at most one record's travel apart.
        step_yd = plane.landing_speed_mph * YD_S_PER_MPH * RECORD_S
        for name in ("carry_yd", "landing_downrange_yd", "total_yd", "rest_downrange_yd"):
            self.assertAlmostEqual(getattr(hosted, name), getattr(plane, name), delta=step_yd,
                                   msg=f"{name}: callback {getattr(hosted, name)}, plane {getattr(plane, name)}")
        self.assertAlmostEqual(hosted.hang_time_s, plane.hang_time_s, delta=RECORD_S + SUMS)
        self.assertAlmostEqual(hosted.landing_height_yd, plane.landing_height_yd, delta=HEIGHT_YD)
        self.assertAlmostEqual(hosted.rest_height_yd, GREEN_UP_FT / FEET_PER_YARD, delta=HEIGHT_YD)

    def test_a_callbacks_answer_in_each_form(self):
        height = GREEN_UP_FT / FEET_PER_YARD
        forms = {"height": lambda x, z: height,
                 "mapping": lambda x, z: {"height_yd": height, "normal": (0.0, 2.0, 0.0)},
                 "sample": lambda x, z: core.TerrainSample(height_yd=height),
                 "named surface": lambda x, z: {"height_yd": height, "surface": "fairway-medium"},
                 "Surface": lambda x, z: {"height_yd": height, "surface": core.named_surface("fairway-medium")}}
        expected = core.shot(FIVE_IRON, surface="fairway-medium", terrain=forms["height"])
        for form, ground in forms.items():
            got = core.shot(FIVE_IRON, surface="fairway-medium", terrain=ground)
            self.assertEqual(got.fields, expected.fields, form)
        # A rough at the landing holds the ball where a fairway lets it run.
        rough = core.shot(FIVE_IRON, surface="fairway-medium", terrain=lambda x, z: {"height_yd": height, "surface": "rough"})
        self.assertLess(rough.roll_yd, expected.roll_yd, f"rough {rough.roll_yd}, fairway {expected.roll_yd}")

    def test_the_callbacks_exceptions_come_back_as_they_were(self):
        def stop(x, z):
            raise Stop(f"no ground at {x:.1f}")

        workspace = core.Workspace()
        cases = (("shot", lambda ground: workspace.shot(FIVE_IRON, terrain=ground), stop, Stop),
                 ("shots", lambda ground: workspace.shots([FIVE_IRON, DRIVER], terrain=ground), stop, Stop),
                 ("bounce", lambda ground: workspace.bounce(terrain=ground), stop, Stop),
                 ("wrong answer", lambda ground: workspace.shot(FIVE_IRON, terrain=ground), lambda x, z: "flat", TypeError),
                 ("three normals", lambda ground: workspace.shot(FIVE_IRON, terrain=ground),
                  lambda x, z: {"normal": (0, 1)}, ValueError),
                 ("its own workspace", lambda ground: workspace.shot(FIVE_IRON, terrain=ground),
                  lambda x, z: workspace.shot(DRIVER).carry_yd and 0.0, core.BusyError))
        for what, call, ground, error in cases:
            with self.assertRaises(error, msg=what):
                call(ground)
            self.assertAlmostEqual(workspace.shot(DRIVER).carry_yd, DRIVER_CARRY_YD, delta=QUOTED, msg=f"after {what}")
        # Ground the library cannot use is its own refusal.
        with self.assertRaises(core.TerrainError):
            workspace.shot(FIVE_IRON, terrain=lambda x, z: {"normal": (0.0, -1.0, 0.0)})

    def test_shots_on_a_terrain_are_each_shot_alone(self):
        terrains = {"plane": core.Terrain(landing_height_ft=GREEN_UP_FT, slope_pct=3, slope_direction_deg=90),
                    "callback": lambda x, z: GREEN_UP_FT / FEET_PER_YARD + 0.01 * x}
        for what, terrain in terrains.items():
            many = core.shots([FIVE_IRON, DRIVER], surface="green", terrain=terrain)
            for i, launch_ in enumerate((FIVE_IRON, DRIVER)):
                alone = core.shot(launch_, surface="green", terrain=terrain)
                for name, value in alone.fields.items():
                    self.assertTrue(same(float(many[name][i]), value), f"{what} shot {i} {name}: {many[name][i]} vs {value}")

    def test_a_landing_on_a_slope(self):
        level = core.bounce(surface="green")
        uphill = core.bounce(surface="green", terrain={"slope_pct": 10, "slope_direction_deg": 180})
        downhill = core.bounce(surface="green", terrain={"slope_pct": 10, "slope_direction_deg": 0})
        self.assertLess(uphill.total_yd, level.total_yd, f"uphill {uphill.total_yd}, level {level.total_yd}")
        self.assertGreater(downhill.total_yd, level.total_yd, f"downhill {downhill.total_yd}, level {level.total_yd}")


class Tables(unittest.TestCase):
    def test_each_models_builtin_table_is_what_its_shots_fly_given_none(self):
        measured = core.Table.builtin("measured")
        self.assertTrue(measured.format().startswith("# model=measured\n"), measured.format()[:40])
        self.assertNotEqual(measured.hash(), core.Table.builtin().hash())
        self.assertEqual(core.Table.builtin(core.MODEL_CLASSIC).hash(), core.Table.builtin().hash())
        launch = core.Launch(ball_speed_mph=150, vla_deg=12, spin_rpm=2800)
        given_none = core.shot(launch, model="measured")
        given_own = core.shot(launch, model="measured", table=measured)
        self.assertEqual(given_own.carry_yd, given_none.carry_yd)
        with self.assertRaises(ValueError):
            core.Table.builtin(7)

    def test_builtin_copy_format_parse_and_hash(self):
        builtin = core.Table.builtin()
        copy = core.Table()
        self.assertRegex(builtin.hash(), r"^sha256:[0-9a-f]{16}$")
        self.assertEqual(copy.hash(), builtin.hash())
        text = builtin.format()
        self.assertTrue(text.startswith("speed_mph,0,1000,"), text[:40])
        self.assertEqual(core.Table.parse(text).hash(), builtin.hash())
        self.assertEqual(core.Table.parse(text.encode().replace(b"\n", b"\r\n")).hash(), builtin.hash())
        copy.set_factor(16, 2, 1.25)
        self.assertEqual((copy.factor(16, 2), copy.copy().factor(16, 2)), (1.25, 1.25))
        self.assertNotEqual(copy.hash(), builtin.hash())
        self.assertNotEqual(builtin.factor(16, 2), 1.25)  # copies are their own
        self.assertEqual(core.Table.parse(copy.format()).hash(), copy.hash())
        self.assertAlmostEqual(copy.lookup(160, 2000), 1.25, delta=1e-6)  # at the cell, float precision
        self.assertEqual(copy.lookup(500, -5), copy.lookup(220, 0))  # outside the grid: its edge
        with self.assertRaises(TypeError):
            builtin.set_factor(0, 0, 1.0)

    def test_refusals(self):
        table = core.Table()
        lines = table.format().splitlines()
        row = lines[5].split(",")  # the header, then 0, 10, 20, 30 and 40 mph
        lines[5] = ",".join([row[0], "0.3"] + row[2:])
        low = "\n".join(lines) + "\n"
        self.assertEqual(core.Table.parse(low, allow_extreme=True).factor(4, 0), 0.3)
        cases = ((lambda: table.factor(core.TABLE_ROWS, 0), core.OutOfRangeError),
                 (lambda: table.factor(0, -1), core.OutOfRangeError),
                 (lambda: table.set_factor(0, 0, core.FACTOR_MAX * 1.5), core.OutOfRangeError),
                 (lambda: table.set_factor(0, 0, math.nan), core.OutOfRangeError),
                 (lambda: table.lookup(math.nan, 2000), core.OutOfRangeError),
                 (lambda: core.Table.parse(low), core.ParseError))
        for call, error in cases:
            with self.assertRaises(error):
                call()
        self.assertEqual(table.factor(0, 0), core.Table.builtin().factor(0, 0))  # unchanged
        lines[2] = ";" + lines[2]
        with self.assertRaises(core.ParseError) as caught:
            core.Table.parse("\n".join(lines))
        self.assertEqual(caught.exception.line, 3)
        self.assertIn("line 3", str(caught.exception))


class Surfaces(unittest.TestCase):
    def test_names_parameters_get_and_set(self):
        names = core.surface_names()
        for name in ("fairway", "rough", "green", "green-soft"):
            self.assertIn(name, names)
        parameters = core.surface_parameters()
        surface = core.named_surface("rough")
        self.assertEqual(list(surface.values()), [p.name for p in parameters])
        first = parameters[0]
        value = (first.low + first.high) / 2
        surface.set(first.name, value)
        self.assertEqual(surface.get(first.name), value)
        for parameter, setting, error in ((first.name, first.high + 1, core.OutOfRangeError),
                                          (first.name, math.nan, core.OutOfRangeError),
                                          ("no_such_parameter", 1.0, core.UnknownNameError)):
            with self.assertRaises(error):
                surface.set(parameter, setting)
        self.assertEqual(surface.get(first.name), value)  # unchanged
        with self.assertRaises(core.UnknownNameError):
            surface.get("no_such_parameter")


    def test_caution_outside_what_the_sources_validated(self):
        cases = [(core.named_surface("rough"), None, "the rough's values have no published source"),
                 (core.named_surface("green", 14), None, "Stimp 14 ft is outside the 10-12 ft"),  # the reading kept
                 (core.named_surface("green"), 9, "Stimp 9 ft is outside the 10-12 ft"),          # or given
                 (core.named_surface("green-soft", 11), None, None),
                 (core.named_surface("fairway"), None, None),
                 (core.Surface(), None, None)]
        stiff = core.named_surface("fairway")
        stiff.set("friction", 1.9)
        cases.append((stiff, None, "friction 1.9 is outside"))
        for surface, stimp, says in cases:
            with self.subTest(surface=surface.name, stimp=stimp):
                found = surface.caution(stimp)
                if says is None:
                    self.assertIsNone(found)
                else:
                    self.assertIn(says, found)
        with self.assertRaises(core.StructSizeError):
            bad = core.named_surface("rough")
            bad.struct_size = 1
            bad.caution()


class Inputs(unittest.TestCase):
    def test_ranges_and_the_launch_check(self):
        ranges = core.input_ranges()
        self.assertEqual(len(ranges), core.INPUT_COUNT)
        speed = core.input_range(core.INPUT_BALL_SPEED)
        self.assertEqual((speed.name, speed.unit, speed.low, speed.high), ("ball_speed_mph", "mph", 0.0, 250.0))
        self.assertEqual(ranges[core.INPUT_STIMP], core.input_range(core.INPUT_STIMP))
        with self.assertRaises(IndexError):
            core.input_range(core.INPUT_COUNT)
        core.check_launch(DRIVER)
        core.check_launch(core.Launch(**DRIVER), core.Conditions(altitude_ft=5000))
        for launch_, conditions, failed in ((dict(DRIVER, ball_speed_mph=300), None, core.INPUT_BALL_SPEED),
                                            (dict(DRIVER, spin_rpm=math.nan), None, core.INPUT_SPIN),
                                            (DRIVER, dict(humidity_pct=150), core.INPUT_HUMIDITY)):
            with self.assertRaises(core.OutOfRangeError) as caught:
                core.check_launch(launch_, conditions)
            self.assertEqual(caught.exception.input, failed)
            self.assertIn(ranges[failed].name, str(caught.exception))

    def test_altitude_from_pressure(self):
        self.assertAlmostEqual(core.altitude_from_pressure(1013.25), 0.0, delta=1e-6)
        self.assertGreater(core.altitude_from_pressure(850), 4000)
        for pressure in (0, -5, math.nan, math.inf):
            with self.assertRaises(core.OutOfRangeError):
                core.altitude_from_pressure(pressure)


class Mouse(unittest.TestCase):
    def test_clubs(self):
        self.assertEqual(tuple(core.club_code(i) for i in range(core.CORE_CLUB_COUNT)), veldra.CLUB_CODES)
        self.assertEqual((core.club_index("dr"), core.club_index("PW")), (0, 22))
        for call in (lambda: core.club_code(core.CORE_CLUB_COUNT), lambda: core.club_code(-1),
                     lambda: core.club_index("XX")):
            with self.assertRaises(ValueError):
                call()

    def test_launch_and_draws_are_the_mouse_exports(self):
        self.assertEqual(core.scatter_draws(1234567).to_dict(), core.scatter_draws(1234567).to_dict())
        swing = dict(club_index="I7", power=0.9, launch_offset_deg=1.5)
        lib = veldra.load()
        for _ in range(5):  # the export draws from the calendar second: retried across a tick
            second = int(time.time())
            with veldra._export_lock:
                export = lib.CalculateTrajectoryMouse(13, 0.9, 1.0, 1.5, 0, 0, 0, 0, 75, 0)[:1280]
            if int(time.time()) == second:
                break
        # The C library's clock may still read the second before Python's (a coarse clock lags
        # by up to a tick): the export's block is that of one of the two.
        blocks = {}
        for candidate in (second, second - 1):
            launch = core.mouse_launch(swing, core.scatter_draws(candidate))
            blocks[candidate] = bits(list(core.shot(launch, block=True).block))
        self.assertIn(bits(export), blocks.values())
        mouse = core.mouse_launch(swing, core.scatter_draws(second if blocks[second] == bits(export) else second - 1))
        typical = core.mouse_launch({"club_index": 13, "power": 0.9, "launch_offset_deg": 1.5})
        self.assertNotEqual(typical.to_dict(), mouse.to_dict())  # no scatter
        self.assertEqual(core.mouse_launch().to_dict(), core.mouse_launch(core.Swing()).to_dict())
        for swing_, draws_ in (({"club_index": 27}, None), (None, {"spin": 32768})):
            with self.assertRaises(core.OutOfRangeError):
                core.mouse_launch(swing_, draws_)
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            core.mouse_launch({"power": math.nan})
        self.assertEqual([w.category for w in caught], [core.NotFiniteWarning])


class Fit(unittest.TestCase):
    def measured(self, scale):
        shots = []
        for speed, spin in ((150, 2500), (152, 2600), (155, 2800), (158, 2400), (160, 2700), (148, 3000)):
            carry = core.shot(dict(ball_speed_mph=speed, vla_deg=12, spin_rpm=spin)).carry_yd
            shots.append(dict(ball_speed_mph=speed, vla_deg=12, spin_rpm=spin, measured_carry_yd=carry * scale))
        return shots

    def test_fit_moves_the_table_toward_the_measurements(self):
        shots = self.measured(1.03)
        fitted, report = core.fit(shots, options={"smoothness": 1.0})
        self.assertEqual(report.shots, len(shots))
        self.assertLess(report.carry_rmse_after_yd, report.carry_rmse_before_yd / 2,
                        f"{report.carry_rmse_before_yd} -> {report.carry_rmse_after_yd}")
        self.assertGreater(report.touched_cells, 0)
        self.assertGreater(fitted.lookup(155, 2600), core.Table.builtin().lookup(155, 2600))
        self.assertEqual(fitted.factor(0, 12), core.Table.builtin().factor(0, 12))  # no shot reads it
        again, _ = core.fit([core.FitShot(launch=core.Launch(ball_speed_mph=s["ball_speed_mph"], vla_deg=12,
                                                             spin_rpm=s["spin_rpm"]),
                                          measured_carry_yd=s["measured_carry_yd"]) for s in shots],
                            options=core.FitOptions(smoothness=1.0))
        self.assertEqual(again.hash(), fitted.hash())

    def test_refusals(self):
        with self.assertRaises(core.NoDataError):
            core.fit([])
        shots = self.measured(1.0)
        shots[3]["measured_carry_yd"] = math.nan
        with self.assertRaises(core.OutOfRangeError) as caught:
            core.fit(shots)
        self.assertEqual(caught.exception.line, 4)
        with self.assertRaises(core.OutOfRangeError):
            core.fit(self.measured(1.0), options={"folds": 1})


class Version(unittest.TestCase):
    def test_version_is_the_bindings(self):
        self.assertEqual(core.version(), veldra.__version__)
        major, minor, patch = map(int, core.version().split("."))
        self.assertEqual(core.version_number(), major * 10000 + minor * 100 + patch)


if __name__ == "__main__":
    unittest.main()

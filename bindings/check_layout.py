"""Holds the bindings' copies of the C header's constants to the header.

    python3 check_layout.py HEADER PYTHON_BINDING CSHARP_BINDING

Every numeric VELDRA_ constant of the header (the block layout, the club count, the debug
code...) must appear in both bindings with the same value: in Python as the name without the
prefix (SUMMARY_CARRY), in C# as its camel-case form (SummaryCarry). The headers the header
includes from its own folder (the block layout) count as part of it. The header's values are
evaluated from its own definitions, so a derived offset is checked as the header computes it.
The Python core module beside the binding (core.py) keeps every numeric constant of core.h
beside the header (its floats too), and the few of the block layout it reads; each must equal
the header's.
"""
import os
import re
import sys

SKIPPED = {"VELDRA_VELDRA_H", "VELDRA_BLOCK_H", "VELDRA_CALL", "VELDRA_API", "VELDRA_NOEXCEPT",
           "VELDRA_CORE_H", "VELDRA_CORE_CALL", "VELDRA_CORE_API", "VELDRA_INLINE"}


def header_text(path):
    """The header with the headers it includes as "veldra/NAME.h" (the version apart)."""
    text = open(path, encoding="utf-8").read()
    for included in re.findall(r'^#include "veldra/(\w+\.h)"', text, re.M):
        if included != "version.h":
            text += "\n" + header_text(os.path.join(os.path.dirname(path), included))
    return text


def defined_names(text):
    return {name: value for name, value in
            re.findall(r"^#define (VELDRA_\w+)[ \t]+([^\n]*?)\s*(?:/\*.*?\*/)?$", text, re.M)
            if name not in SKIPPED and not name.startswith("VELDRA_VERSION")}


def header_constants(path):
    """The numeric constants of the header and the headers it includes, evaluated."""
    defines = defined_names(header_text(path))
    values = {}

    def evaluate(name):
        if name not in values:
            expression = re.sub(r"VELDRA_\w+", lambda m: repr(evaluate(m.group(0))), defines[name])
            expression = re.sub(r"\b(\d+)[uU]\b", r"\1", expression)  # 1u
            if not re.fullmatch(r"[0-9 ().+*-]+", expression):
                raise SystemExit(f"{path}: {name} is not a number: {defines[name]}")
            values[name] = eval(expression)  # numbers, parentheses and + - * only
        return values[name]

    for name in defines:
        evaluate(name)
    return values


def camel(name):
    return "".join(part.capitalize() for part in name[len("VELDRA_"):].split("_"))


def main(header, python_path, csharp_path):
    constants = header_constants(header)
    python = dict(re.findall(r"^([A-Z_]+) = (-?\d+)\b", open(python_path).read(), re.M))
    csharp = dict(re.findall(r"public const int (\w+) = (-?\d+);", open(csharp_path).read()))
    problems = []
    for name, value in sorted(constants.items()):
        for binding, table, key in (("python", python, name[len("VELDRA_"):]),
                                    ("c#", csharp, camel(name))):
            if key not in table:
                problems.append(f"{binding}: {key} missing (header {name} = {value})")
            elif int(table[key]) != value:
                problems.append(f"{binding}: {key} = {table[key]}, header {name} = {value}")
    # The core module: every constant of core.h, and the block layout's it keeps.
    core_path = os.path.join(os.path.dirname(python_path), "core.py")
    core_header = os.path.join(os.path.dirname(header), "core.h")
    if os.path.exists(core_path) and os.path.exists(core_header):
        core = header_constants(core_header)
        kept = dict(re.findall(r"^([A-Z_]+) = (-?\d+(?:\.\d+)?(?:e-?\d+)?)$", open(core_path).read(), re.M))
        own = defined_names(open(core_header, encoding="utf-8").read())
        for name, value in sorted(core.items()):
            key = name[len("VELDRA_"):]
            if key not in kept:
                if name in own:
                    problems.append(f"python core: {key} missing (header {name} = {value})")
            elif float(kept[key]) != value:
                problems.append(f"python core: {key} = {kept[key]}, header {name} = {value}")
    else:
        core = {}
    # The bindings' versions are the library's (include/veldra/version.h beside the header).
    version_h = open(os.path.join(os.path.dirname(header), "version.h"), encoding="utf-8").read()
    version = re.search(r'#define VELDRA_VERSION_STRING "([^"]+)"', version_h).group(1)
    python_version = re.search(r'^__version__ = "([^"]+)"', open(python_path).read(), re.M)
    if not python_version or python_version.group(1) != version:
        problems.append(f"python: __version__ {python_version and python_version.group(1)!r}, library {version}")
    assembly = os.path.join(os.path.dirname(csharp_path), "AssemblyInfo.cs")
    informational = re.search(r'AssemblyInformationalVersion\("([^"]+)"\)', open(assembly).read())
    if not informational or informational.group(1) != version:
        problems.append(f"c#: AssemblyInformationalVersion {informational and informational.group(1)!r}, library {version}")
    for attribute in ("AssemblyVersion", "AssemblyFileVersion"):
        found = re.search(attribute + r'\("([^"]+)"\)', open(assembly).read())
        if not found or found.group(1) != version + ".0":
            problems.append(f"c#: {attribute} {found and found.group(1)!r}, library {version}.0")
    if problems:
        print("binding constants differ from the header:\n  " + "\n  ".join(problems))
        return 1
    print(f"check_layout: {len(constants)} header constants match both bindings"
          + (f", {len(core)} of core.h the Python core" if core else ""))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    sys.exit(main(*sys.argv[1:]))

"""Holds the bindings' copies of the C header's constants to the header.

    python3 check_layout.py HEADER PYTHON_BINDING CSHARP_BINDING

Every numeric VELDRA_ constant of the header (the block layout, the club count, the debug
code...) must appear in both bindings with the same value: in Python as the name without the
prefix (SUMMARY_CARRY), in C# as its camel-case form (SummaryCarry). The headers the header
includes from its own folder (the block layout) count as part of it. The header's values are
evaluated from its own definitions, so a derived offset is checked as the header computes it.
The Python core module beside the binding (core.py) keeps a few of the layout's numbers too;
each it keeps must equal the header's.
"""
import os
import re
import sys

SKIPPED = {"VELDRA_VELDRA_H", "VELDRA_BLOCK_H", "VELDRA_CALL", "VELDRA_API", "VELDRA_NOEXCEPT"}


def header_text(path):
    """The header with the headers it includes as "veldra/NAME.h" (the version apart)."""
    text = open(path, encoding="utf-8").read()
    for included in re.findall(r'^#include "veldra/(\w+\.h)"', text, re.M):
        if included != "version.h":
            text += "\n" + header_text(os.path.join(os.path.dirname(path), included))
    return text


def header_constants(path):
    text = header_text(path)
    defines = {}
    for name, value in re.findall(r"^#define (VELDRA_\w+)[ \t]+([^\n]*?)\s*(?:/\*.*?\*/)?$", text, re.M):
        if name in SKIPPED or name.startswith("VELDRA_VERSION"):
            continue
        defines[name] = value
    values = {}

    def evaluate(name):
        if name not in values:
            expression = re.sub(r"VELDRA_\w+", lambda m: str(evaluate(m.group(0))), defines[name])
            if not re.fullmatch(r"[0-9 ()+*-]+", expression):
                raise SystemExit(f"{path}: {name} is not a number: {defines[name]}")
            values[name] = eval(expression)  # digits, parentheses and + - * only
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
    # The core module's own copies of the block layout (its other constants are core.h's).
    core_path = os.path.join(os.path.dirname(python_path), "core.py")
    if os.path.exists(core_path):
        for key, value in re.findall(r"^([A-Z_]+) = (-?\d+)$", open(core_path).read(), re.M):
            header_value = constants.get("VELDRA_" + key)
            if header_value is not None and int(value) != header_value:
                problems.append(f"python core: {key} = {value}, header VELDRA_{key} = {header_value}")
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
    print(f"check_layout: {len(constants)} header constants match both bindings")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    sys.exit(main(*sys.argv[1:]))

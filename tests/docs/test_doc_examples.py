"""Every code block of README.md and docs/*.md, run and held to what the text says it prints.

A reader copies a block and expects it to work; this keeps the text and the program together.
The kinds of block:
  ```console   lines "$ command" (a trailing backslash continues one) and after each the output
               expected from it, standard error included. A line "..." stands for any number of
               lines, and "..." inside a line for any text. The commands of one document run in
               order in one temporary folder, where examples/, data/ and tests/ of the sources
               are at hand and docs/ is an empty folder for outputs; "veldra" is the built
               program. A command ends with status 0 unless it says "# exits N".
  ```c, ```cpp compiled against the headers and both libraries and run; a block without main()
               is a fragment, run as main's body. "It prints `TEXT`" right after the block
               holds the program's output to TEXT.
  ```python    run with the built libraries through bindings/python; "It prints" as above.
  ```csharp    compiled with mcs against the binding and run under mono, where they are there;
               a block without Main is Main's body. "It prints" as above.
Any other block, or one of these that cannot run here, has a line "<!-- not run: REASON -->"
right above it.

  test_doc_examples.py --veldra PROGRAM --libdir DIR --cc CC --cxx CXX [--cflags FLAGS]
                       [--sanitized]
"""
import argparse
import difflib
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SLOW = 120  # seconds for one command or program: a hang is a failure

parser = argparse.ArgumentParser()
parser.add_argument("--veldra", required=True)
parser.add_argument("--libdir", required=True)
parser.add_argument("--cc", default="cc")
parser.add_argument("--cxx", default="c++")
parser.add_argument("--cflags", default="")
parser.add_argument("--sanitized", action="store_true",
                    help="the libraries are built with the sanitizers: interpreters cannot load them")
ARGS, _rest = parser.parse_known_args()
sys.argv[1:] = _rest

RUNNABLE = {"console", "c", "cpp", "python", "csharp"}
NOT_RUN = re.compile(r"^<!-- not run: (\S.*\S) -->$")
PRINTS = re.compile(r"^It prints `([^`]+)`")
EXIT = re.compile(r"#\s*exits (\d+)\s*$")


def documents():
    return [os.path.join(ROOT, "README.md")] + sorted(glob.glob(os.path.join(ROOT, "docs", "*.md")))


class Block:
    def __init__(self, path, line, lang, text, reason, prints):
        self.path, self.line, self.lang, self.text = path, line, lang, text
        self.reason, self.prints = reason, prints

    def where(self):
        return f"{os.path.relpath(self.path, ROOT)}:{self.line}"


def blocks_of(path):
    """The fenced blocks of a Markdown file, each with the not-run reason above it and the text
    'It prints' names after it."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    found, k = [], 0
    while k < len(lines):
        opening = re.match(r"^```(\S*)\s*$", lines[k])
        if not opening:
            k += 1
            continue
        start, lang = k, opening.group(1)
        k += 1
        body = []
        while k < len(lines) and lines[k] != "```":
            body.append(lines[k])
            k += 1
        if k == len(lines):
            raise AssertionError(f"{os.path.relpath(path, ROOT)}:{start + 1}: a block that never closes")
        above = start - 1
        while above >= 0 and not lines[above].strip():
            above -= 1
        marker = NOT_RUN.match(lines[above].strip()) if above >= 0 else None
        below = k + 1
        while below < len(lines) and not lines[below].strip():
            below += 1
        prints = PRINTS.match(lines[below]) if below < len(lines) else None
        found.append(Block(path, start + 1, lang, "\n".join(body) + "\n", marker.group(1) if marker else None,
                           prints.group(1) if prints else None))
        k += 1
    return found


def expected_pattern(expected):
    """A regular expression of the expected output: '...' as a line is any lines, in a line any text."""
    parts = []
    for line in expected:
        if line.strip() == "...":
            parts.append(r"(?:[^\n]*\n)*?")
        else:
            parts.append(".*?".join(re.escape(piece) for piece in line.rstrip().split("...")) + r"[ \t]*\n")
    return re.compile("".join(parts))


def console_commands(block):
    """(command, expected output lines, line number) for each '$' line of a console block."""
    commands, lines, k = [], block.text.rstrip("\n").split("\n"), 0
    if not lines or not lines[0].startswith("$ "):
        raise AssertionError(f"{block.where()}: a console block starts with a '$ ' command line")
    while k < len(lines):
        at = block.line + 1 + k
        command = lines[k][2:]
        while command.endswith("\\"):  # the backslash stays: the shell joins the lines
            k += 1
            command += "\n" + lines[k]
        k += 1
        expected = []
        while k < len(lines) and not lines[k].startswith("$ "):
            expected.append(lines[k])
            k += 1
        commands.append((command, expected, at))
    return commands


class Sandbox:
    """The temporary folder a document's commands and programs run in."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="veldra-docs-")
        for name in ("examples", "data", "tests"):
            os.symlink(os.path.join(ROOT, name), os.path.join(self.dir, name))
        os.mkdir(os.path.join(self.dir, "docs"))
        bindir = os.path.join(self.dir, "bin")
        os.mkdir(bindir)
        os.symlink(os.path.abspath(ARGS.veldra), os.path.join(bindir, "veldra"))
        self.env = dict(os.environ, PATH=bindir + os.pathsep + os.environ.get("PATH", ""), LC_ALL="C.UTF-8",
                        LD_LIBRARY_PATH=os.path.abspath(ARGS.libdir),
                        PYTHONPATH=os.path.join(ROOT, "bindings", "python"),
                        VELDRA_LIBRARY=os.path.join(os.path.abspath(ARGS.libdir), "libVeldraDLL.so.1"))

    def run(self, argv, **kwargs):
        return subprocess.run(argv, cwd=self.dir, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, timeout=SLOW, **kwargs)

    def close(self):
        shutil.rmtree(self.dir)


def tool(name):
    return shutil.which(name) is not None


class DocExamples(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.sandboxes = {}
        cls.csharp_dir = None

    @classmethod
    def tearDownClass(cls):
        for sandbox in cls.sandboxes.values():
            sandbox.close()
        if cls.csharp_dir:
            shutil.rmtree(cls.csharp_dir)

    def sandbox(self, path):
        if path not in self.sandboxes:
            self.sandboxes[path] = Sandbox()
        return self.sandboxes[path]

    def check_prints(self, block, result):
        self.assertEqual(result.returncode, 0, f"{block.where()}: the {block.lang} example exited "
                                               f"{result.returncode}:\n{result.stdout}")
        if block.prints is not None:
            self.assertIn(block.prints, result.stdout,
                          f"{block.where()}: the text says the example prints '{block.prints}'; it printed:\n"
                          f"{result.stdout}")

    def run_console(self, block):
        sandbox = self.sandbox(block.path)
        for command, expected, at in console_commands(block):
            wanted = EXIT.search(command)
            result = sandbox.run(["bash", "-c", "set -o pipefail\n" + command])
            self.assertEqual(result.returncode, int(wanted.group(1)) if wanted else 0,
                             f"{block.where()}: '$ {command}' (line {at}) exited {result.returncode}:\n{result.stdout}")
            output = result.stdout if result.stdout.endswith("\n") or not result.stdout else result.stdout + "\n"
            if not expected_pattern(expected).fullmatch(output):
                diff = "\n".join(difflib.unified_diff(expected, result.stdout.rstrip("\n").split("\n"),
                                                      "the document", "the output", lineterm=""))
                self.fail(f"{os.path.relpath(block.path, ROOT)}:{at}: '$ {command}' prints other than the "
                          f"document shows ('...' stands for any text):\n{diff}")

    def run_native(self, block):
        sandbox = self.sandbox(block.path)
        source = block.text
        if not re.search(r"\bmain\s*\(", source):
            includes = "".join(l + "\n" for l in source.split("\n") if l.startswith("#include"))
            body = "".join(l + "\n" for l in source.split("\n") if not l.startswith("#include"))
            source = includes + "int main(void) {\n" + body + "return 0;\n}\n"
        stem = f"block_{os.path.basename(block.path).replace('.', '_')}_{block.line}"
        suffix, compiler, std = (".c", ARGS.cc, "-std=c99") if block.lang == "c" else (".cpp", ARGS.cxx, "-std=c++17")
        threads = ["-pthread"] if block.lang == "cpp" else []
        with open(os.path.join(sandbox.dir, stem + suffix), "w", encoding="utf-8") as f:
            f.write(source)
        libdir = os.path.abspath(ARGS.libdir)
        build = sandbox.run([compiler, std, *threads, *ARGS.cflags.split(), "-I", os.path.join(ROOT, "include"), stem + suffix,
                             "-o", stem, "-L", libdir, "-lveldra", "-lVeldraDLL", "-lm", "-ldl"])
        self.assertEqual(build.returncode, 0, f"{block.where()}: the {block.lang} block does not build:\n{build.stdout}")
        self.check_prints(block, sandbox.run([os.path.join(sandbox.dir, stem)]))

    def run_python(self, block):
        if ARGS.sanitized:
            self.skipTest(f"{block.where()}: Python not run: the sanitized libraries load only into sanitized programs")
        self.check_prints(block, self.sandbox(block.path).run([sys.executable, "-c", block.text]))

    def run_csharp(self, block):
        if not (tool("mcs") and tool("mono")) or not os.path.exists("/usr/lib/mono/4.7.2-api/mscorlib.dll"):
            print(f"{block.where()}: SKIPPED: C# block not compiled: Mono is missing (mono-mcs, mono-runtime, "
                  "mono-devel)")
            self.skipTest("Mono is missing (mono-mcs, mono-runtime, mono-devel)")
        if ARGS.sanitized:
            self.skipTest(f"{block.where()}: C# not run: the sanitized libraries load only into sanitized programs")
        sandbox = self.sandbox(block.path)
        cls = type(self)
        if cls.csharp_dir is None:
            cls.csharp_dir = tempfile.mkdtemp(prefix="veldra-docs-cs-")
            built = subprocess.run([os.path.join(ROOT, "bindings", "csharp", "build.sh"), cls.csharp_dir],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=SLOW)
            self.assertEqual(built.returncode, 0, f"the C# binding does not build:\n{built.stdout}")
        source = block.text
        if not re.search(r"\bstatic\s+void\s+Main\s*\(", source):
            lines = source.split("\n")
            directives = [l for l in lines if re.match(r"^using\s+[\w.]+\s*;", l)]
            body = [l for l in lines if l not in directives]
            source = ("using System;\n" + "\n".join(directives) + "\nstatic class DocExample\n{\n"
                      "    static void Main()\n    {\n" + "\n".join(body) + "\n    }\n}\n")
        stem = f"block_{os.path.basename(block.path).replace('.', '_')}_{block.line}"
        with open(os.path.join(sandbox.dir, stem + ".cs"), "w", encoding="utf-8") as f:
            f.write(source)
        dll = os.path.join(cls.csharp_dir, "Veldra.dll")
        build = sandbox.run(["mcs", "-nologo", "-r:" + dll, "-out:" + stem + ".exe", stem + ".cs"])
        self.assertEqual(build.returncode, 0, f"{block.where()}: the C# block does not build:\n{build.stdout}")
        shutil.copy(dll, sandbox.dir)
        self.check_prints(block, sandbox.run(["mono", stem + ".exe"]))

    def test_every_block_runs_or_says_why_not(self):
        for path in documents():
            for block in blocks_of(path):
                with self.subTest(block=block.where()):
                    self.assertTrue(block.lang in RUNNABLE or block.reason,
                                    f"{block.where()}: a ```{block.lang} block neither runs (```console with '$ ' "
                                    "lines, c, cpp, python, csharp) nor says why not (<!-- not run: REASON -->)")


def anchor(heading):
    """The fragment a Markdown viewer gives a heading: lower case, punctuation dropped, spaces as hyphens."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


def headings_of(path):
    found, in_block = set(), False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("```"):
                in_block = not in_block
            heading = re.match(r"^#+ (.*)$", line)
            if heading and not in_block:
                found.add(anchor(heading.group(1)))
    return found


class Links(unittest.TestCase):
    def test_every_relative_link_reaches_its_file_and_heading(self):
        # Text moved between the guides leaves links behind; each must still lead somewhere.
        for path in documents():
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for link in re.finditer(r"\]\(([^)\s]+)\)", text):
                target = link.group(1)
                if re.match(r"[a-z]+:", target):
                    continue
                file, _, fragment = target.partition("#")
                resolved = os.path.normpath(os.path.join(os.path.dirname(path), file)) if file else path
                where = f"{os.path.relpath(path, ROOT)}: link '{target}'"
                with self.subTest(link=where):
                    self.assertTrue(os.path.exists(resolved), f"{where}: no file {os.path.relpath(resolved, ROOT)}")
                    if fragment and resolved.endswith(".md"):
                        self.assertIn(fragment, headings_of(resolved), f"{where}: no such heading")


    def test_every_source_path_named_exists(self):
        # A guide that names a file the sources no longer have sends its reader nowhere.
        # Patterns and placeholders (<version>, *, NAME, ...) are not paths.
        for path in documents():
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for named in re.finditer(r"`((?:src|cli|include|tests|bindings|scripts|cmake|data|examples|web|bench|docs)"
                                     r"/[^`\s]+)`", text):
                source = named.group(1).rstrip(".,;:)")
                if re.search(r"[<>*{}]|\.\.\.|NAME|COMMAND", source):
                    continue
                with self.subTest(path=f"{os.path.relpath(path, ROOT)}: {source}"):
                    self.assertTrue(os.path.exists(os.path.join(ROOT, source)),
                                    f"{os.path.relpath(path, ROOT)} names {source}, which the sources do not have")


def add_block_tests():
    """A test per runnable block, named after its document and line."""
    for path in documents():
        for block in blocks_of(path):
            if block.reason or block.lang not in RUNNABLE:
                continue
            runner = {"console": "run_console", "c": "run_native", "cpp": "run_native", "python": "run_python",
                      "csharp": "run_csharp"}[block.lang]
            name = f"test_{os.path.basename(path).replace('.md', '').replace('-', '_')}_line_{block.line:04d}"
            setattr(DocExamples, name, lambda self, b=block, r=runner: getattr(self, r)(b))


class Harness(unittest.TestCase):
    """The rules above on small documents of their own: what they accept and what they refuse."""

    def test_expected_output_with_elisions(self):
        cases = [
            (["a", "b"], "a\nb\n", True),
            (["a", "...", "d"], "a\nb\nc\nd\n", True),
            (["a", "...", "d"], "a\nd\n", True),
            (["carry ... yd"], "carry 281.06 yd\n", True),
            (["a", "b"], "a\nc\n", False),
            (["a"], "a\nb\n", False),
            (["a", "...", "d"], "a\nb\n", False),
            (["carry ... yd"], "apex 35 m\n", False),
            ([], "", True),
            ([], "text\n", False),
        ]
        for expected, output, matches in cases:
            with self.subTest(expected=expected, output=output):
                self.assertEqual(bool(expected_pattern(expected).fullmatch(output)), matches)

    def test_blocks_markers_and_commands(self):
        text = ("Intro\n\n<!-- not run: a synopsis -->\n```sh\nveldra shot [--x]\n```\n\n"
                "```console\n$ veldra table | \\\n  head -n 1\nspeed_mph,...\n$ false  # exits 1\n```\n\n"
                "```c\nint main(void) { return 0; }\n```\n\nIt prints `nothing` at all.\n\n```json\n{}\n```\n")
        with tempfile.NamedTemporaryFile("w", suffix=".md", delete=False) as f:
            f.write(text)
        try:
            found = blocks_of(f.name)
        finally:
            os.unlink(f.name)
        self.assertEqual([(b.lang, b.line, b.reason, b.prints) for b in found],
                         [("sh", 4, "a synopsis", None), ("console", 8, None, None), ("c", 15, None, "nothing"),
                          ("json", 21, None, None)])
        commands = console_commands(found[1])
        self.assertEqual([(c, e) for c, e, _ in commands],
                         [("veldra table | \\\n  head -n 1", ["speed_mph,..."]), ("false  # exits 1", [])])
        self.assertEqual(EXIT.search(commands[1][0]).group(1), "1")


add_block_tests()

if __name__ == "__main__":
    unittest.main(verbosity=2)

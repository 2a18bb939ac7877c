"""What the command-line test scripts share: the program under test (their first argument,
taken from sys.argv on import) and a test case with a temporary folder of its own."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

VELDRA = sys.argv.pop(1) if len(sys.argv) > 1 else "build/cli/veldra"


def run(*args, check=True):
    result = subprocess.run([VELDRA, *args], capture_output=True, text=True)
    if check and result.returncode != 0:
        raise AssertionError(f"veldra {' '.join(args)} exited {result.returncode}: {result.stderr}")
    return result


class InTempDir(unittest.TestCase):
    """A test with a temporary folder of its own, self.dir."""

    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text, mode="w"):
        with open(self.path(name), mode) as f:
            f.write(text)
        return self.path(name)

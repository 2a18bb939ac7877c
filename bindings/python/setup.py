"""The wheel carries native libraries: it is tagged for its platform (py3-none-<platform>),
not as pure Python. The libraries are called through ctypes, so any Python 3 ABI takes it.
VELDRA_WHEEL_PLATFORM, when set, is the platform tag: scripts/package.sh computes the
manylinux one from the libraries it puts beside the module."""
import os

from setuptools import setup
from setuptools.dist import Distribution


class NativeLibraries(Distribution):
    """Installs into the platform's library folder, as a package with compiled parts does."""

    def has_ext_modules(self):
        return True


commands = {}
try:
    from wheel.bdist_wheel import bdist_wheel

    class PlatformWheel(bdist_wheel):
        def get_tag(self):
            return ("py3", "none", os.environ.get("VELDRA_WHEEL_PLATFORM") or super().get_tag()[2])

    commands["bdist_wheel"] = PlatformWheel
except ImportError:  # an sdist or an editable install needs no wheel tag
    pass

setup(distclass=NativeLibraries, cmdclass=commands)

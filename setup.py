"""Builds the Python module tickplan through the project's CMake tree: the
compiled tickplan._core comes from CMake's target tickplan_python, the pure
Python files from python/tickplan. pyproject.toml holds the metadata; this
file adds what setuptools cannot say there (the version from CMakeLists.txt
and the CMake build)."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def project_version() -> str:
    """The version that CMakeLists.txt's project() gives."""
    text = (ROOT / "CMakeLists.txt").read_text()
    match = re.search(r"project\(tickplan VERSION ([0-9.]+)", text)
    if not match:
        raise RuntimeError("CMakeLists.txt names no project version")
    return match.group(1)


class cmake_build_ext(build_ext):
    """Configures a Release tree of the module alone (no programs' tests,
    benchmarks or test libraries) for this interpreter, builds the module's
    target and copies the extension where setuptools packs it."""

    def build_extension(self, ext: Extension) -> None:
        cmake = shutil.which("cmake")
        if cmake is None:
            raise RuntimeError("building tickplan needs cmake (Debian: apt-get install cmake ninja-build)")
        tree = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = [cmake, "-S", str(ROOT), "-B", str(tree), "-DCMAKE_BUILD_TYPE=Release",
                     "-DBUILD_TESTING=OFF", "-DTICKPLAN_BENCHMARKS=OFF", f"-DPython_EXECUTABLE={sys.executable}"]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run([cmake, "--build", str(tree), "--target", "tickplan_python", "--parallel", jobs], check=True)
        built = sorted((tree / "python" / "tickplan").glob("_core*.so"))
        if len(built) != 1:
            raise RuntimeError(f"the CMake build made no single extension in {tree / 'python' / 'tickplan'}: {built}")
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(
    version=project_version(),
    packages=["tickplan"],
    package_dir={"tickplan": "python/tickplan"},
    package_data={"tickplan": ["*.pyi", "py.typed"]},
    ext_modules=[Extension("tickplan._core", sources=[])],
    cmdclass={"build_ext": cmake_build_ext},
    # The presets' trees live in build/; setuptools keeps to its own folder there.
    options={"build": {"build_base": "build/setuptools"}},
    zip_safe=False,
)

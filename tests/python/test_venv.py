"""pip install . into a venv and python3 -m build, offline: the venv made
with --system-site-packages, so that Debian's setuptools, pandas and the
C++ pybind11 headers serve; then the README's Python block runs on the
installed module."""

import os
import pathlib
import re
import subprocess
import sys
import tarfile
import zipfile

import pytest

from conftest import ROOT


def missing_tool():
    """What this machine lacks for the venv build, or None."""
    for module, package in (("venv", "python3-venv"), ("ensurepip", "python3-venv"), ("setuptools", "python3-setuptools"),
                            ("wheel", "python3-wheel"), ("build", "python3-build")):
        try:
            __import__(module)
        except ImportError:
            return f"{module} is not installed ({package})"
    if any(s in os.environ.get("LD_PRELOAD", "") for s in ("asan", "tsan")):
        return "under a sanitizer's preloaded runtime the compilers that pip runs would carry it too"
    return None


@pytest.fixture(scope="module")
def source(tmp_path_factory):
    """A copy of the source tree without its builds, as a fresh clone has it."""
    why = missing_tool()
    if why:
        if os.environ.get("TICKPLAN_REQUIRE_PYTHON") == "1" and "sanitizer" not in why:
            pytest.fail(why + ", and TICKPLAN_REQUIRE_PYTHON=1 requires the venv install")
        pytest.skip(why)
    copy = tmp_path_factory.mktemp("src")
    pack = subprocess.Popen(["tar", "-C", str(ROOT), "--exclude=./build", "--exclude=./.git",
                             "--exclude=node_modules", "--exclude=__pycache__", "-cf", "-", "."], stdout=subprocess.PIPE)
    subprocess.run(["tar", "-C", str(copy), "-xf", "-"], stdin=pack.stdout, check=True)
    assert pack.wait() == 0
    return copy


def environment():
    """This environment, with no path to the build's module and a bounded build."""
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME")}
    env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "4")
    return env


def run(args, **kwargs):
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True, env=environment(), **kwargs)
    assert done.returncode == 0, f"{args} exits with {done.returncode}:\n{done.stdout[-3000:]}\n{done.stderr[-3000:]}"
    return done.stdout


def readme_python_block():
    text = (ROOT / "README.md").read_text()
    section = text[text.index("## From Python"):]
    return re.search(r"```python\n(.*?)```", section, re.S).group(1)


def test_pip_installs_the_module_into_a_venv(source, tmp_path):
    venv = tmp_path / "venv"
    run([sys.executable, "-m", "venv", "--system-site-packages", venv])
    python = venv / "bin" / "python"
    run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index", source], timeout=1500)
    where = run([python, "-c", "import tickplan; print(tickplan.__file__)"], cwd=tmp_path).strip()
    assert where.startswith(str(venv)), where
    # The README's example, from the source folder where its paths lie.
    run([python, "-c", readme_python_block()], cwd=source, timeout=600)
    listed = run([python, "-m", "pip", "show", "-f", "tickplan"])
    assert "tickplan/_core" in listed and "tickplan/py.typed" in listed, listed


def test_build_makes_an_sdist_and_a_wheel(source, tmp_path):
    dist = tmp_path / "dist"
    run([sys.executable, "-m", "build", "--no-isolation", "--outdir", dist, source], timeout=1500)
    wheels, sdists = sorted(dist.glob("*.whl")), sorted(dist.glob("*.tar.gz"))
    assert len(wheels) == 1 and len(sdists) == 1, list(dist.iterdir())
    names = zipfile.ZipFile(wheels[0]).namelist()
    for wanted in ("tickplan/__init__.py", "tickplan/__init__.pyi", "tickplan/_core.pyi", "tickplan/py.typed"):
        assert wanted in names, (wanted, names)
    assert any(re.fullmatch(r"tickplan/_core\..*\.so", n) for n in names), names
    with tarfile.open(sdists[0]) as sdist:
        members = {m.split("/", 1)[1] for m in sdist.getnames() if "/" in m}
    assert {"CMakeLists.txt", "setup.py", "pyproject.toml", "python/tickplan/__init__.py"} <= members
    assert not any(m.startswith(("build/", "tests/")) for m in members)

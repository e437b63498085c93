"""The module installed as a user installs it: by cmake --install where the
interpreter looks under the prefix, and by pip into a venv."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

import pytest

from conftest import ROOT, program

INSTALL_DIR = ROOT / "python" / "install_dir.py"


def cache_value(name):
    """A value of the build's CMake cache."""
    text = (program("CMakeCache.txt")).read_text()
    match = re.search(rf"^{name}:[A-Z]+=(.*)$", text, re.M)
    assert match, f"the build's cache has no {name}"
    return match.group(1)


def site_dirs(env=None):
    """Where the interpreter looks for modules, as it starts with env."""
    done = subprocess.run([sys.executable, "-c", "import sys; print('\\n'.join(sys.path))"],
                          capture_output=True, text=True, check=True, env=env)
    return {os.path.normpath(p) for p in done.stdout.splitlines() if p}


def install_dir(prefix, env=None):
    done = subprocess.run([sys.executable, str(INSTALL_DIR), str(prefix)], capture_output=True, text=True,
                          check=True, env=env)
    kind, _, relative = done.stdout.strip().partition(" ")
    return kind, relative


@pytest.mark.parametrize("prefix", ["/usr", "/usr/local", "HOME/.local"])
def test_the_module_goes_where_the_interpreter_looks(prefix, tmp_path):
    home = tmp_path / "home"
    env = dict(os.environ, HOME=str(home))
    env.pop("PYTHONPATH", None)
    env.pop("PYTHONNOUSERSITE", None)
    prefix = prefix.replace("HOME", str(home))
    kind, relative = install_dir(prefix, env)
    assert kind == "searched", (prefix, kind, relative)
    # The user's folder is searched once it exists, as after an install.
    target = pathlib.Path(prefix) / relative
    if prefix.startswith(str(home)):
        target.mkdir(parents=True)
    assert os.path.normpath(target) in site_dirs(env), (prefix, target)


def test_a_prefix_that_no_one_searches_gets_the_standard_folder(tmp_path):
    kind, relative = install_dir(tmp_path / "opt")
    version = f"{sys.version_info.major}.{sys.version_info.minor}"
    assert (kind, relative) == ("unsearched", f"lib/python{version}/site-packages")


def test_cmake_install_puts_the_module_where_it_imports(tmp_path):
    cmake = shutil.which("cmake")
    if cmake is None:
        pytest.skip("cmake is not on PATH")
    prefix, relative = cache_value("CMAKE_INSTALL_PREFIX"), cache_value("TICKPLAN_PYTHON_DIR")
    if cache_value("Python_EXECUTABLE") == sys.executable:
        assert os.path.normpath(os.path.join(prefix, relative)) in site_dirs(), (prefix, relative)
    root = tmp_path / "root"
    subprocess.run([cmake, "--install", str(program(""))], check=True,
                   capture_output=True, env=dict(os.environ, DESTDIR=str(root)))
    installed = root / prefix.lstrip("/") / relative
    assert list((installed / "tickplan").glob("_core*.so")), f"no extension in {installed}/tickplan"
    env = dict(os.environ, PYTHONPATH=str(installed))
    done = subprocess.run([sys.executable, "-c", "import tickplan; print(tickplan.__file__)"],
                          capture_output=True, text=True, check=True, env=env, cwd=tmp_path)
    assert done.stdout.startswith(str(installed)), done.stdout

"""The example notebook runs from top to bottom on the build's module."""

import os
import pathlib
import shutil
import subprocess

import pytest

import tickplan

from conftest import ROOT

NOTEBOOK = ROOT / "examples" / "notebooks" / "compare-policies.ipynb"


def jupyter_missing():
    """Why the notebook cannot be run here, or None."""
    if shutil.which("jupyter-nbconvert") is None:
        return "jupyter-nbconvert is not installed (apt-get install jupyter-nbconvert python3-ipykernel python3-matplotlib)"
    for module in ("ipykernel", "matplotlib", "pandas"):
        try:
            __import__(module)
        except ImportError:
            return f"the notebook needs {module} (apt-get install python3-{module})"
    return None


def test_the_notebook_executes(tmp_path):
    missing = jupyter_missing()
    if missing:
        if os.environ.get("TICKPLAN_REQUIRE_PYTHON") == "1":
            pytest.fail(missing + ", and TICKPLAN_REQUIRE_PYTHON=1 requires the notebook to run")
        pytest.skip(missing)
    # The kernel imports the module under test, wherever the notebook runs.
    module_dir = str(pathlib.Path(tickplan.__file__).resolve().parents[1])
    path = os.pathsep.join(p for p in (module_dir, os.environ.get("PYTHONPATH")) if p)
    env = dict(os.environ, PYTHONPATH=path, JUPYTER_PLATFORM_DIRS="1", HOME=str(tmp_path))
    # A copy alone in a folder of its own, as a user who downloads it has it:
    # it needs no file of the repository.
    alone = tmp_path / "alone"
    alone.mkdir()
    shutil.copy(NOTEBOOK, alone)
    done = subprocess.run(["jupyter-nbconvert", "--to", "notebook", "--execute", "--output-dir", str(tmp_path),
                           "--ExecutePreprocessor.timeout=300", "--ExecutePreprocessor.kernel_name=python3",
                           str(alone / NOTEBOOK.name)], capture_output=True, text=True, env=env, cwd=alone)
    assert done.returncode == 0, done.stderr
    executed = (tmp_path / NOTEBOOK.name).read_text()
    assert "image/svg+xml" in executed and "image/png" in executed
    assert '"output_type": "error"' not in executed
    # The set it compares the policies on gives each its own schedule.
    assert "distinct schedules: 4" in executed

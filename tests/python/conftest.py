"""Where the tests find the build's programs and the repository's files."""

import os
import pathlib
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = sorted((ROOT / "examples").glob("*.tp"))
POLICIES = ["r", "e", "l", "m"]


def program(name):
    """The path of a program of the build under test."""
    return pathlib.Path(os.environ.get("TICKPLAN_BIN_DIR", ROOT / "build" / "dev")) / name


def run_program(name, *args, stdin=b""):
    """What a program of the build writes, as bytes, and its status."""
    done = subprocess.run([str(program(name)), *map(str, args)], input=stdin, capture_output=True, check=False)
    return done.returncode, done.stdout, done.stderr


@pytest.fixture(params=EXAMPLES, ids=lambda p: p.stem)
def example(request):
    return request.param


@pytest.fixture(params=POLICIES)
def policy(request):
    return request.param

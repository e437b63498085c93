#!/usr/bin/env python3
"""Starts the system's Chromium headless for a test, with the flags of
chromium.flags beside this file, a profile folder of its own (removed
afterwards) and the window size asked for, and returns what it writes on
standard output (the document, with --dump-dom).

Chromium is TICKPLAN_CHROMIUM when set, else chromium or chromium-browser
on PATH. Without it a test is skipped (status 77), or fails when the
environment sets TICKPLAN_REQUIRE_BROWSER (as .ci/run does).

As a command, for tests written in shell:
  headless_chromium.py --check UNCHECKED
      exits 0 with a browser, else says that UNCHECKED was not checked
      and exits 77 (skipped), or 1 when a browser is required;
  headless_chromium.py [--window-size=W,H] URL [FLAG...]
      runs it on URL with the flags, and writes its standard output."""

import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
FLAGS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "chromium.flags")


def find_chromium():
    """The browser's path, or None."""
    setting = os.environ.get("TICKPLAN_CHROMIUM")
    if setting:
        return shutil.which(setting)
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    return None


def chromium_or_exit(unchecked):
    """The browser's path; without one, says that `unchecked` was not
    checked and exits with the skip status, or with 1 when a browser is
    required."""
    chromium = find_chromium()
    if chromium:
        return chromium
    if os.environ.get("TICKPLAN_REQUIRE_BROWSER"):
        print("no chromium on PATH (or in TICKPLAN_CHROMIUM), and TICKPLAN_REQUIRE_BROWSER is set")
        sys.exit(1)
    print(f"SKIPPED: no chromium on PATH (or in TICKPLAN_CHROMIUM); {unchecked}")
    sys.exit(SKIPPED)


def shared_flags():
    """The flags every test's Chromium starts with."""
    with open(FLAGS_FILE, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def run(chromium, url, *flags, width=1600, height=900, timeout=180):
    """Chromium's standard output for `url`, opened in a window of the size
    with the shared flags and `flags` after them; raises when it fails."""
    profile = tempfile.mkdtemp(prefix="tickplan-chromium-")
    try:
        command = [chromium, *shared_flags(), f"--user-data-dir={profile}", f"--window-size={width},{height}"]
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        return subprocess.run([*command, *flags, url], check=True, capture_output=True, text=True,
                              timeout=timeout).stdout
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def main(args):
    if len(args) == 2 and args[0] == "--check":
        chromium_or_exit(args[1])
        return 0
    width, height = 1600, 900
    if args and args[0].startswith("--window-size="):
        width, height = (int(v) for v in args.pop(0).split("=", 1)[1].split(","))
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    chromium = chromium_or_exit("nothing was checked in a browser")
    sys.stdout.write(run(chromium, args[0], *args[1:], width=width, height=height))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

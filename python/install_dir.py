"""Prints where this interpreter looks for modules under PREFIX, relative
to it: "searched DIR" for the first of site's directories (the system's,
then the user's) that lies in PREFIX's lib folder, else "unsearched DIR"
with the standard scheme's directory, which no one searches by itself.

Debian's python3 gives lib/python3/dist-packages under /usr,
lib/python3.X/dist-packages under /usr/local and lib/python3.X/site-packages
under ~/.local; the interpreter of a venv, the venv's own.

Usage: python3 install_dir.py PREFIX
"""

import os
import site
import sys
import sysconfig


def main(prefix: str) -> None:
    prefix = os.path.normpath(os.path.abspath(prefix))
    searched = list(site.getsitepackages())
    if site.ENABLE_USER_SITE is not False:
        searched.append(site.getusersitepackages())
    for path in searched:
        relative = os.path.relpath(os.path.normpath(path), prefix)
        # Only the prefix's own lib folders: /usr/local/lib/... lies under
        # /usr too, but belongs to the prefix /usr/local.
        if relative.split(os.sep)[0] in ("lib", "lib64"):
            print("searched", relative)
            return
    values = {"base": prefix, "platbase": prefix}
    path = sysconfig.get_path("platlib", "posix_prefix", vars=values)
    print("unsearched", os.path.relpath(os.path.normpath(path), prefix))


if __name__ == "__main__":
    main(sys.argv[1])

#!/usr/bin/python3
"""Fails when a unit of src/ includes a header from above its layer.

Usage: check_layers.py SRC_FOLDER WINDOW_FILE...

The window files are those the build puts in fidelos_windows; every other file of src/ is a service (the
files of app/ start the program and may include anything). Two rules:
  - a service never includes a window header;
  - a service includes only folders of its own layer or below (LAYERS); a window may include every folder
    below the shell.
"""
import pathlib
import re
import sys

# From the bottom up. Folders on one line use each other freely. A new folder of src/ gets its line here.
LAYERS = [
    ["platform"],
    ["core", "support", "db"],
    ["forms", "audio"],
    ["reports", "clips", "updates", "verify", "constancia"],
    ["shell", "cli"],
    ["app"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
WINDOW_LIMIT = RANK["shell"]  # windows below the shell never include the shell or app

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/([^"]+)"', re.MULTILINE)


def main() -> int:
    src = pathlib.Path(sys.argv[1]).resolve()
    windows = {pathlib.Path(p).resolve() for p in sys.argv[2:]}
    window_headers = {p.relative_to(src).as_posix() for p in windows if p.suffix == ".h"}
    if not window_headers:
        print("check_layers: no window headers given")
        return 2
    problems = []
    unplaced = set()
    for path in sorted(src.glob("*/*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.parent.name
        if folder not in RANK:
            unplaced.add(folder)
            continue
        own = RANK[folder]
        is_window = path.resolve() in windows or folder == "app"
        limit = max(own, WINDOW_LIMIT - 1) if is_window else own
        for included_folder, name in INCLUDE.findall(path.read_text(encoding="utf-8")):
            header = f"{included_folder}/{name}"
            where = path.relative_to(src).as_posix()
            if not is_window and header in window_headers:
                problems.append(f"{where}: a service includes the window {header}")
            elif included_folder in RANK and RANK[included_folder] > limit:
                problems.append(f"{where}: includes {header} from a layer above")
    problems += [f"{folder}/: a folder without a layer (add it to LAYERS in {sys.argv[0]})" for folder in sorted(unplaced)]
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

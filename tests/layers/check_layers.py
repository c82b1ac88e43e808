#!/usr/bin/python3
"""Fails when a unit of src/ includes a header from a folder above its own.

Usage: check_layers.py SRC_FOLDER WINDOW_FILE...

The folders of src/ are ordered from the bottom of the house up (LAYERS, one folder each): a unit includes
headers of its own folder and of the folders below it only, so no two folders ever include each other,
directly or round a loop. The window files are those the build puts in fidelos_windows; a service (every
other unit but the mains of app/) never includes a window header, even from a folder below it.
"""
import pathlib
import re
import sys

# From the bottom up, one folder a line. A new folder of src/ gets its place here.
LAYERS = [
    "platform",
    "core",
    "db",
    "recordings",
    "forms",
    "audio",
    "verify",
    "support",
    "updates",
    "clips",
    "pauta",
    "constancia",
    "reports",
    "shell",
    "cli",
    "app",
]
RANK = {folder: rank for rank, folder in enumerate(LAYERS)}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/([^"]+)"', re.MULTILINE)


def problems_of(src: pathlib.Path, windows: set) -> list:
    window_headers = {p.relative_to(src).as_posix() for p in windows if p.suffix == ".h"}
    problems = []
    unplaced = set()
    for path in sorted(src.glob("*/*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.parent.name
        if folder not in RANK:
            unplaced.add(folder)
            continue
        may_show_windows = path.resolve() in windows or folder == "app"
        where = path.relative_to(src).as_posix()
        for included_folder, name in INCLUDE.findall(path.read_text(encoding="utf-8")):
            header = f"{included_folder}/{name}"
            if included_folder not in RANK:
                unplaced.add(included_folder)
            elif RANK[included_folder] > RANK[folder]:
                problems.append(f"{where}: includes {header} from a folder above ({included_folder} is above {folder})")
            elif not may_show_windows and header in window_headers:
                problems.append(f"{where}: a service includes the window {header}")
    problems += [f"{folder}/: a folder without a layer (add it to LAYERS in {sys.argv[0]})" for folder in sorted(unplaced)]
    return problems


def main() -> int:
    src = pathlib.Path(sys.argv[1]).resolve()
    windows = {pathlib.Path(p).resolve() for p in sys.argv[2:]}
    if not any(p.suffix == ".h" for p in windows):
        print("check_layers: no window headers given")
        return 2
    problems = problems_of(src, windows)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The layer check fails on each kind of include it must refuse, planted into a copy of the real tree, and
passes on the copy before the plant.

Usage: test_check_layers.py CHECK_SCRIPT SRC_FOLDER WINDOW_FILE...
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile

# (unit to plant into, line planted, text the check must print)
PLANTS = [
    ("core/nvkUtils.cpp", '#include "db/NvkDBUtils.h"', "core/nvkUtils.cpp: includes db/NvkDBUtils.h from a folder above"),
    ("db/NvkDBUtils.cpp", '#include "support/DebugFrm.h"', "from a folder above (support is above db)"),
    ("verify/VerificaAire.cpp", '#include "clips/GeneracionFidelos.h"', "from a folder above (clips is above verify)"),
    ("constancia/Csv.cpp", '#include "reports/ConsultaReporte.h"', "from a folder above (reports is above constancia)"),
    ("reports/ConsultaReporte.cpp", '#include "forms/BaseFrm.h"', "a service includes the window forms/BaseFrm.h"),
    ("shell/FidelosMainFrm.cpp", '  #  include "cli/Comandos.h"', "from a folder above (cli is above shell)"),
    ("core/Settings.cpp", '#include "nuevo/Algo.h"', "nuevo/: a folder without a layer"),
]


def run(check, src, windows):
    return subprocess.run([sys.executable, check, str(src), *windows], capture_output=True, text=True)


def main() -> int:
    check, real_src = sys.argv[1], pathlib.Path(sys.argv[2]).resolve()
    # The build's list of window sources also holds generated files outside src/: only those of src/ count.
    windows = [w for w in (pathlib.Path(p).resolve() for p in sys.argv[3:]) if w.is_relative_to(real_src)]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for unit, line, expected in PLANTS:
            copy = pathlib.Path(scratch) / unit.replace("/", "_")
            shutil.copytree(real_src, copy)
            copied_windows = [str(copy / w.relative_to(real_src)) for w in windows]
            clean = run(check, copy, copied_windows)
            if clean.returncode != 0:
                failures.append(f"the unplanted copy fails already:\n{clean.stdout}")
                break
            target = copy / unit
            target.write_text(line + "\n" + target.read_text(encoding="utf-8"), encoding="utf-8")
            planted = run(check, copy, copied_windows)
            if planted.returncode != 1 or expected not in planted.stdout:
                failures.append(f"{unit} with {line!r}: exit {planted.returncode}, said:\n{planted.stdout}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Builds the Debian package with CPack and checks it as a user would meet it.

Usage: check_package.py BUILD_DIR

- the package's fields: the dependencies found by dpkg-shlibdeps and the ones the program loads by name;
- its files, owners and modes, icons of the size their folder says;
- lintian: no error and no warning;
- the menu entry passes desktop-file-validate and starts an installed program;
- the manual pages render without warnings, and fidelos-cli's page names every command and option that
  its --help lists;
- the package unpacked into a throwaway root: fidelos-cli and the program started from the menu entry's
  Exec line keep Config.db in the user's configuration folder, made from the delivered one, and write
  nothing below the installation.

Nothing needs root: the package is built, unpacked and run as the current user.
"""
import os
import re
import signal
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

problems = []


def check(condition, message):
    if not condition:
        problems.append(message)
    return condition


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def build_package(build, out):
    result = run(["cpack", "-G", "DEB", "-B", str(out)], cwd=build)
    if result.returncode != 0:
        sys.exit(f"cpack failed:\n{result.stdout}\n{result.stderr}")
    packages = sorted(out.glob("fidelos_*.deb"))
    if len(packages) != 1:
        sys.exit(f"cpack made {packages}, not one fidelos_*.deb")
    return packages[0]


def check_fields(deb):
    fields = {}
    for name in ("Package", "Architecture", "Section", "Depends", "Maintainer", "Description"):
        fields[name] = run(["dpkg-deb", "-f", str(deb), name]).stdout.strip()
    check(fields["Package"] == "fidelos", f"Package is {fields['Package']!r}")
    check(fields["Section"] == "sound", f"Section is {fields['Section']!r}")
    depends = {re.split(r"[ (]", item.strip())[0] for item in fields["Depends"].split(",")}
    # Linked libraries, found by dpkg-shlibdeps, and what is loaded by name.
    for package in ("libqt6widgets6", "libqt6sql6", "libqt6multimedia6", "libarchive13", "libc6",
                    "libqt6sql6-sqlite", "libqt6sql6-mysql", "libssl3", "qt6-translations-l10n"):
        check(package in depends, f"Depends lacks {package}: {fields['Depends']}")
    check(any(p.startswith("libavformat") for p in depends), f"Depends lacks libavformat: {fields['Depends']}")


EXPECTED_FILES = [
    "usr/bin/fidelos", "usr/bin/fidelos-cli", "usr/lib/fidelos/mp4box", "usr/share/fidelos/Config.db",
    "usr/share/applications/fidelos.desktop", "usr/share/icons/hicolor/scalable/apps/fidelos.svg",
    "usr/share/man/man1/fidelos.1.gz", "usr/share/man/man1/fidelos-cli.1.gz",
    "usr/share/doc/fidelos/copyright", "usr/share/doc/fidelos/changelog.gz",
]
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
EXECUTABLES = {"usr/bin/fidelos", "usr/bin/fidelos-cli", "usr/lib/fidelos/mp4box"}


def check_contents(deb):
    listing = run(["dpkg-deb", "-c", str(deb)]).stdout.splitlines()
    entries = {}
    for line in listing:
        mode, owner, _size, _date, _time, name = line.split(None, 5)
        entries[name.removeprefix("./").rstrip("/")] = (mode, owner)
    expected = EXPECTED_FILES + [f"usr/share/icons/hicolor/{s}x{s}/apps/fidelos.png" for s in ICON_SIZES]
    for name in expected:
        check(name in entries, f"the package lacks {name}")
    for name, (mode, owner) in entries.items():
        check(owner == "root/root", f"{name} belongs to {owner}")
        wanted = "d" if mode.startswith("d") else "-"
        wanted += "rwxr-xr-x" if mode.startswith("d") or name in EXECUTABLES else "rw-r--r--"
        check(mode == wanted, f"{name} has mode {mode}, not {wanted}")


def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", data[16:24])


def check_icons(root):
    for size in ICON_SIZES:
        icon = root / f"usr/share/icons/hicolor/{size}x{size}/apps/fidelos.png"
        if icon.exists():
            check(png_size(icon) == (size, size), f"{icon.name} of {size}x{size} is {png_size(icon)}")


def check_lintian(deb):
    result = run(["lintian", "--tag-display-limit", "0", "--fail-on", "none", str(deb)])
    print("lintian:", result.stdout.strip() or "no tag")
    for line in result.stdout.splitlines():
        check(not line.startswith(("E:", "W:")), f"lintian: {line}")
    check(result.returncode == 0, f"lintian did not run: {result.stderr.strip()}")


def desktop_entry(root):
    entry = root / "usr/share/applications/fidelos.desktop"
    result = run(["desktop-file-validate", str(entry)])
    check(result.returncode == 0 and not result.stdout.strip(), f"desktop-file-validate: {result.stdout}{result.stderr}")
    values = dict(line.split("=", 1) for line in entry.read_text(encoding="utf-8").splitlines() if "=" in line)
    check(values.get("Name") == "Fidelos de transmisión", f"Name is {values.get('Name')!r}")
    check(values.get("Categories") == "AudioVideo;Audio;", f"Categories is {values.get('Categories')!r}")
    check(values.get("Icon") == "fidelos", f"Icon is {values.get('Icon')!r}")
    return values.get("Exec", "")


def render_manual(page):
    result = run(["man", "--warnings", "-E", "UTF-8", "-l", str(page)],
                 env={**os.environ, "MANWIDTH": "100", "LC_ALL": "C.UTF-8"})
    check(result.returncode == 0 and not result.stderr.strip(), f"man -l {page.name}: {result.stderr.strip()}")
    return result.stdout


# The names a --help text lists: commands (two blanks, a word) and options (--word).
def listed_names(help_text):
    commands = re.findall(r"^  ([a-z]+)\s", help_text, re.MULTILINE)
    options = re.findall(r"(--[a-z]+)", help_text)
    return commands, options


def check_manuals(root, environment):
    cli = root / "usr/bin/fidelos-cli"
    page = render_manual(root / "usr/share/man/man1/fidelos-cli.1.gz")
    check("fidelos-cli" in page and "ESTADO DE SALIDA" in page, "fidelos-cli(1) does not render its sections")
    render_manual(root / "usr/share/man/man1/fidelos.1.gz")
    general = run([str(cli), "--help"], env=environment).stdout
    commands, options = listed_names(general)
    check(len(commands) >= 3, f"fidelos-cli --help lists no commands:\n{general}")
    for command in commands:
        check(re.search(rf"^\s+{command}\b", page, re.MULTILINE), f"fidelos-cli(1) does not describe {command}")
        options += listed_names(run([str(cli), command, "--help"], env=environment).stdout)[1]
    for option in sorted(set(options)):
        check(option in page, f"fidelos-cli(1) does not mention {option}")


def snapshot(root):
    return {str(p): p.stat().st_mtime_ns for p in root.rglob("*")}


def check_untouched(root, before, who):
    changed = sorted(set(snapshot(root).items()) - set(before.items()))
    check(not changed, f"{who} wrote below the installation: {changed}")


def user_environment(home):
    environment = {**os.environ, "HOME": str(home), "XDG_CONFIG_HOME": str(home / "config"),
                   "XDG_STATE_HOME": str(home / "state")}
    environment.pop("DISPLAY", None)
    return environment


def check_first_start_of_cli(root, home):
    environment = user_environment(home)
    before = snapshot(root)
    result = run([str(root / "usr/bin/fidelos-cli"), "report", "--estacion", "Radio Uno", "--desde", "2024-03-01",
                  "--hasta", "2024-03-01"], env=environment)
    config_db = home / "config/fidelos/Config.db"
    check(result.returncode == 2, f"fidelos-cli report exited {result.returncode}: {result.stderr}")
    check(f'No existe la Estación "Radio Uno" en {config_db}. Estaciones: ninguna.' in result.stderr,
          f"fidelos-cli report said: {result.stderr}")
    check(config_db.exists() and config_db.read_bytes() == (root / "usr/share/fidelos/Config.db").read_bytes(),
          f"{config_db} is not the delivered Config.db")
    check_untouched(root, before, "fidelos-cli")


def check_program_from_menu_entry(root, home, exec_line):
    """Starts the Exec line's program as the menu would (found on the PATH), without a display."""
    environment = user_environment(home)
    environment.update(PATH=f"{root / 'usr/bin'}:{os.environ['PATH']}", QT_QPA_PLATFORM="offscreen")
    command = [part for part in exec_line.split() if not part.startswith("%")]
    before = snapshot(root)
    output = home / "output.txt"
    home.mkdir(parents=True)
    with output.open("w") as written:
        program = subprocess.Popen(command, env=environment, stdout=written, stderr=subprocess.STDOUT)
    config_db = home / "config/fidelos/Config.db"
    try:
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and program.poll() is None and not config_db.exists():
            time.sleep(0.2)
        if check(program.poll() is None, f"{exec_line} ended with {program.returncode}"):
            check(config_db.exists(), f"{exec_line} made no {config_db}")
    finally:
        program.send_signal(signal.SIGTERM)
        try:
            program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
    check_untouched(root, before, exec_line)
    print(f"{exec_line}:", output.read_text(errors="replace").strip() or "no output")


def main():
    build = Path(sys.argv[1]).resolve()
    with tempfile.TemporaryDirectory(prefix="fidelos-package-") as work:
        work = Path(work)
        deb = build_package(build, work / "out")
        print("package:", deb.name)
        check_fields(deb)
        check_contents(deb)
        root = work / "root"
        subprocess.run(["dpkg-deb", "-x", str(deb), str(root)], check=True)
        check_icons(root)
        exec_line = desktop_entry(root)
        check_manuals(root, user_environment(work / "help-user"))
        check_first_start_of_cli(root, work / "cli-user")
        check_program_from_menu_entry(root, work / "menu-user", exec_line)
        check_lintian(deb)
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

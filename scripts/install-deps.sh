#!/usr/bin/env bash
# Installs every Debian package needed to build, test, run and package the program.
# Idempotent: packages already present are left alone; the package lists are refreshed once.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build ccache clang-format
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-l10n-tools
  libqt6sql6-mysql libmariadb-dev libqt6sql6-sqlite libqt6opengl6-dev libqt6svg6
  qt6-qpa-plugins qt6-translations-l10n libgl1-mesa-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libarchive-dev libssl-dev openssl libpodofo-dev chromium
  mariadb-server mariadb-client
  sqlite3 ffmpeg 7zip python3 python3-xlrd poppler-utils
  espeak-ng sox bc libchromaprint-dev
  xvfb xauth x11-utils imagemagick fonts-dejavu-core
  pulseaudio pulseaudio-utils
  munge slurmctld slurmd slurm-client
  dpkg-dev lintian desktop-file-utils librsvg2-bin man-db
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
# The packaged MariaDB service is not used: tests and the demo start private servers.

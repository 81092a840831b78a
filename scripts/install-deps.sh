#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need, and nothing else.
# Idempotent: when all packages are present it only runs dpkg-query and returns.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libqt6widgets6 libxcb1-dev libcurl4-openssl-dev libssl-dev libpcre2-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libsqlite3-dev libgif-dev libwebp-dev libavif-dev liblcms2-dev
  xvfb xauth xdotool x11-utils fonts-wqy-zenhei qt6-qpa-plugins desktop-file-utils dbus-daemon
  weston libweston-10-dev qt6-wayland lintian appstream
  at-spi2-core python3-pyatspi
  clang libclang-rt-14-dev
  python3 ca-certificates locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# The fetchers' header rules are tested under a Turkish locale, where "I" lowers to a dotless i.
turkish_locale() {
  if ! locale -a 2>/dev/null | grep -qix 'tr_TR.utf8'; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "The tr_TR.UTF-8 locale is missing: run this script as root to make it." >&2
      return 0
    fi
    localedef -i tr_TR -f UTF-8 tr_TR.UTF-8
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  turkish_locale
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages need root: run this script as root (apt-get install)." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
turkish_locale

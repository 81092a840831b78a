# Shared by the benchmark scripts: installing what they need, and waiting for a condition.
# Source it; `die` must exist.
# shellcheck shell=bash

# Installs the Debian packages in "$@" that are missing, without starting their services.
install_debian_packages() {
  local missing=() package policy=/usr/sbin/policy-rc.d
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  [ "$(id -u)" -eq 0 ] || die "needs root to install ${missing[*]}"
  echo "Installing ${missing[*]}" >&2
  # Without it, installing nginx starts the system's nginx on port 80 of every address.
  local added=
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' >"$policy" && chmod +x "$policy" && added=1
  fi
  local status=0
  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
      --no-install-recommends "${missing[@]}" >/dev/null; } || status=$?
  [ -z "$added" ] || rm -f "$policy"
  [ "$status" -eq 0 ] || die "could not install ${missing[*]}"
}

# Waits up to $2 seconds for command $1 to succeed.
wait_for() {
  local deadline=$((${EPOCHREALTIME//[!0-9]/} + $2 * 1000000))
  until eval "$1"; do
    [ "${EPOCHREALTIME//[!0-9]/}" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

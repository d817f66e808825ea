#!/usr/bin/env bash
# Installs the Debian packages named that are missing, with sudo when not
# root. STAMP remembers the packages found installed: while dpkg's database
# has not changed since, nothing is looked at again; otherwise one query looks
# at all of them. Usage: tools/packages.sh STAMP PACKAGE...
set -euo pipefail

stamp=$1
shift
packages=("$@")
checked=
[ -f "$stamp" ] && [ "$stamp" -nt /var/lib/dpkg/status ] && read -r checked <"$stamp" || true
[ "$checked" != "${packages[*]}" ] || exit 0
declare -A installed=()
while read -r name status; do
  [ "${status:0:2}" = ii ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
fi
mkdir -p "$(dirname "$stamp")"
echo "${packages[*]}" >"$stamp"

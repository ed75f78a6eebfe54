#!/usr/bin/env bash
# Builds the Debian package quorvane_<version>_amd64.deb into build/ and checks
# it with lintian (installed when missing).
set -euo pipefail
cd "$(dirname "$0")/.."

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
missing=()
for p in lintian dpkg-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Instalando pacotes: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

QUORVANE_QUIET=1 bash scripts/setup.sh quorvane quorvane-db quorvane-arquivos-pacote
(cd build && cpack -G DEB >/dev/null)
deb=$(ls -t build/quorvane_*_amd64.deb | head -1)
echo "Pacote: $deb"
# Errors fail the build; warnings and notes are shown.
lintian --fail-on error "$deb"

#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need (only those
# missing), then configures and builds into build/ (or QUORVANE_BUILD_DIR).
# Arguments go to the build; with QUORVANE_QUIET=1 they are target names and
# the build prints nothing unless it fails.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config qt6-base-dev libgl-dev libfbclient2 firebird-dev
          firebird3.0-server-core firebird3.0-utils libsodium-dev fonts-liberation2
          qt6-translations-l10n)
if [ "${QUORVANE_WITH_SERVER:-0}" = 1 ]; then
  packages+=(firebird3.0-server poppler-utils python3 time xvfb libreoffice-calc-nogui)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Instalando pacotes: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

# QUORVANE_BUILD_DIR and QUORVANE_CMAKE_ARGS choose another build (the
# sanitizer build of scripts/test.sh --sanitize).
build_dir="${QUORVANE_BUILD_DIR:-build}"
read -r -a extra_args <<<"${QUORVANE_CMAKE_ARGS:-}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra_args[@]}" >/dev/null
if [ "${QUORVANE_QUIET:-0}" = 1 ]; then
  # Only what went wrong is shown; the whole output stays in the log.
  log="$build_dir/compilacao.log"
  if ! cmake --build "$build_dir" -j"$(nproc)" --target "$@" >"$log" 2>&1; then
    grep -E "error|Error" "$log" | head -40 >&2 || tail -40 "$log" >&2
    echo "A compilação falhou; veja $log." >&2
    exit 1
  fi
else
  cmake --build "$build_dir" -j"$(nproc)" "$@"
fi

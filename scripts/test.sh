#!/usr/bin/env bash
# Installs what is missing, builds, starts a Firebird server on 127.0.0.1 for
# the several-station tests, runs every test and stops the server it started.
#
#   bash scripts/test.sh              the suite
#   bash scripts/test.sh --sanitize   the same suite built with AddressSanitizer
#                                     and UndefinedBehaviorSanitizer, in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build_dir=build-sanitize
  # Any undefined behaviour ends the test that met it.
  QUORVANE_WITH_SERVER=1 QUORVANE_BUILD_DIR="$build_dir" QUORVANE_CMAKE_ARGS="-DQUORVANE_SANITIZE=ON" \
    bash scripts/setup.sh
  # The engine's dynamic thread-local blocks are not tracked: LeakSanitizer
  # (GCC 12, glibc 2.36) records a wrong range for the engine plugin's and its
  # tracer crashes reading it at exit ("Tracer caught signal 11"). Static
  # thread-local storage, the program's and its libraries', is still scanned.
  export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=0:strict_string_checks=0:intercept_tls_get_addr=0"
  # The Firebird client and its engine keep their pools until the process
  # ends: their leak reports are suppressed, nothing else.
  export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitize.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
  QUORVANE_WITH_SERVER=1 bash scripts/setup.sh
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

started_server=0
stop_server() {
  if [ "$started_server" = 1 ]; then
    "${sudo_cmd[@]}" /etc/init.d/firebird3.0 stop >/dev/null 2>&1 || true
  fi
}
trap stop_server EXIT

if ! pidof fbguard >/dev/null 2>&1 && ! pidof firebird >/dev/null 2>&1; then
  "${sudo_cmd[@]}" /etc/init.d/firebird3.0 start >/dev/null
  started_server=1
fi
for _ in $(seq 1 50); do
  (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null && break
  sleep 0.2
done

# The server's SYSDBA password is the one the Debian package generated.
if [ -z "${QUORVANE_TEST_FB_PASSWORD:-}" ]; then
  QUORVANE_TEST_FB_PASSWORD=$("${sudo_cmd[@]}" sh -c '. /etc/firebird/3.0/SYSDBA.password; printf %s "$ISC_PASSWORD"')
fi
export QUORVANE_TEST_FB_HOST=127.0.0.1
export QUORVANE_TEST_FB_PASSWORD
# The embedded engine of the tests keeps its lock files apart from the server's.
export FIREBIRD_LOCK="${TMPDIR:-/tmp}/quorvane-fb-lock-$(id -u)"
mkdir -p "$FIREBIRD_LOCK"
export QT_QPA_PLATFORM=offscreen

cd "$build_dir"
ctest --output-on-failure -j2 "$@"

#!/usr/bin/env bash
# Crash safety: kills the program's saves with SIGKILL at random moments and
# checks the database after each kill.
#
#   bash scripts/soak.sh [--quedas N] [--modo embutido|servidor|ambos] [--build PASTA]
#
# For each mode a fresh database is made; then N times: quorvane-gravador
# saves in a loop (suppliers, products with pictures, entry headers, entry
# lines new, changed and deleted, whole NF-e documents) and is killed with
# SIGKILL after a random delay; `gfix -v -full` validates the database and
# `quorvane-gravador confere` checks that every save it confirmed is kept,
# that each entry's total is the sum of its lines and that no document was
# half saved. Not part of CI (it takes minutes); the test suite runs a short
# version (test_queda).
#
# Server mode uses the Firebird server at QUORVANE_TEST_FB_HOST (else
# 127.0.0.1) as SYSDBA with the password in ISC_PASSWORD or
# QUORVANE_TEST_FB_PASSWORD; without a password it is skipped.
set -u

repo="$(cd "$(dirname "$0")/.." && pwd)"
quedas=50
modo=ambos
build="$repo/build"
while [ $# -gt 0 ]; do
  case "$1" in
    --quedas) quedas="$2"; shift 2 ;;
    --modo) modo="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "uso: bash scripts/soak.sh [--quedas N] [--modo embutido|servidor|ambos] [--build PASTA]" >&2; exit 2 ;;
  esac
done
case "$quedas" in ''|*[!0-9]*) echo "--quedas: informe um número" >&2; exit 2 ;; esac

gravador="$build/quorvane-gravador"
ferramenta="$build/quorvane-db"
if [ ! -x "$gravador" ] || [ ! -x "$ferramenta" ]; then
  echo "Compilando quorvane-gravador e quorvane-db em $build..."
  cmake --build "$build" --target quorvane-gravador quorvane-db >/dev/null || exit 2
fi
command -v gfix >/dev/null || { echo "gfix não encontrado (pacote firebird3.0-utils)" >&2; exit 2; }

host="${QUORVANE_TEST_FB_HOST:-127.0.0.1}"
senha_servidor="${ISC_PASSWORD:-${QUORVANE_TEST_FB_PASSWORD:-}}"

falhas=0

# The error lines of a validation summary.
errosDe() { grep -v -e '^Summary of validation errors$' -e '^[[:space:]]*Number of .* warnings[[:space:]]*: [0-9]*$' "$1"; }

# gfix -v -full into a file: 0 clean, 1 warnings only, 2 errors.
valida() {
  if ! FIREBIRD_LOCK="$(travas)" gfix -v -full "$banco" >"$1" 2>&1; then return 2; fi
  if [ -n "$(errosDe "$1")" ]; then return 2; fi
  if grep -q . "$1"; then return 1; fi
  return 0
}

# One mode: embutido or servidor.
roda() {
  local modo="$1" pasta banco i pid registro inicio ms
  pasta="$(mktemp -d "${TMPDIR:-/tmp}/quorvane-soak-$modo.XXXXXX")"
  registro="$pasta/registro.txt"
  : >"$registro"
  # Each process gets a lock folder of its own: a killed engine leaves its
  # entries in its own table, never in one another process uses.
  travas() { mktemp -d "$pasta/travas.XXXXXX"; }

  if [ "$modo" = servidor ]; then
    # The server runs as its own user: the folder must be open to it.
    chmod 0777 "$pasta"
    banco="$host:$pasta/QUORVANE.FDB"
    export ISC_USER=SYSDBA ISC_PASSWORD="$senha_servidor"
  else
    banco="$pasta/QUORVANE.FDB"
    export ISC_USER=SYSDBA
    unset ISC_PASSWORD
  fi
  if ! FIREBIRD_LOCK="$(travas)" "$ferramenta" create "$banco" >"$pasta/criacao.txt" 2>&1; then
    echo "$modo: não foi possível criar o banco:"; cat "$pasta/criacao.txt"
    falhas=$((falhas + 1)); return
  fi

  local danificados=0 orfas=0 indices=0 reprovados=0 resumo=""
  for ((i = 1; i <= quedas; i++)); do
    FIREBIRD_LOCK="$(travas)" "$gravador" grava "$banco" >>"$registro" 2>>"$pasta/erros.txt" &
    pid=$!
    # Killed while saving, not while starting: wait for its first line.
    inicio=$SECONDS
    while [ "$(grep -c '^INICIO' "$registro")" -lt "$i" ]; do
      if ! kill -0 "$pid" 2>/dev/null || [ $((SECONDS - inicio)) -gt 60 ]; then
        echo "$modo: o gravador não começou (queda $i):"; tail -5 "$pasta/erros.txt"
        kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
        falhas=$((falhas + 1)); echo "Arquivos mantidos em $pasta"; return
      fi
      sleep 0.02
    done
    ms=$((RANDOM % 600 + 20))
    sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if grep -q . "$pasta/erros.txt" 2>/dev/null; then
      echo "$modo: o gravador falhou antes da queda $i:"; cat "$pasta/erros.txt"
      falhas=$((falhas + 1)); echo "Arquivos mantidos em $pasta"; return
    fi

    # The engine's own validation of every page and record. Warnings are
    # what a killed engine leaves and the validation itself puts right (pages
    # allocated but not yet linked, "orphans"; pointer page bits). Errors are
    # damage, with one exception: Firebird 3.0.11 reports "Index N is corrupt
    # {missing entries for record R}" for a deleted row whose garbage was
    # half collected when the engine died (the index entry already gone, the
    # dead versions not yet), a known false alarm of that version's
    # validation. Such a report must vanish once a sweep collects that
    # garbage; one that stays is damage.
    valida "$pasta/gfix-$i.txt"
    case "$?" in
      0) ;;
      1) orfas=$((orfas + 1)) ;;
      *)
        if [ "$modo" = embutido ]; then cp "$banco" "$pasta/acusado-$i.fdb"; fi
        FIREBIRD_LOCK="$(travas)" gfix -sweep "$banco" >"$pasta/sweep-$i.txt" 2>&1
        valida "$pasta/gfix-$i-depois-do-sweep.txt"
        if [ "$?" -le 1 ] && grep -q -e 'Number of index page errors' "$pasta/gfix-$i.txt" \
             && [ -z "$(errosDe "$pasta/gfix-$i.txt" | grep -v 'Number of index page errors')" ]; then
          indices=$((indices + 1))
        else
          echo "$modo: queda $i: gfix -v -full acusou:"; cat "$pasta/gfix-$i.txt"
          echo "e depois de gfix -sweep:"; cat "$pasta/gfix-$i-depois-do-sweep.txt"
          danificados=$((danificados + 1))
        fi ;;
    esac
    if ! FIREBIRD_LOCK="$(travas)" "$gravador" confere "$banco" "$registro" >"$pasta/confere-$i.txt" 2>&1; then
      echo "$modo: queda $i: a conferência acusou:"; cat "$pasta/confere-$i.txt"
      reprovados=$((reprovados + 1))
    fi
    resumo="$(head -1 "$pasta/confere-$i.txt")"
  done

  # confirmadas=N mantidas=M documentos=D em_curso=C problemas=P, of all the runs.
  local confirmadas mantidas documentos em_curso
  confirmadas="$(sed -n 's/.*confirmadas=\([0-9]*\).*/\1/p' <<<"$resumo")"
  mantidas="$(sed -n 's/.*mantidas=\([0-9]*\).*/\1/p' <<<"$resumo")"
  documentos="$(sed -n 's/.*documentos=\([0-9]*\).*/\1/p' <<<"$resumo")"
  em_curso="$(sed -n 's/.*em_curso=\([0-9]*\).*/\1/p' <<<"$resumo")"
  echo "$modo: $quedas quedas (kill -9), ${em_curso:-?} delas no meio de uma gravação;" \
       "$danificados bancos danificados (gfix -v -full)," \
       "$orfas com avisos (páginas órfãs, bits de página; sem dano)," \
       "$indices com índice acusado que a limpeza resolveu," \
       "$reprovados conferências reprovadas," \
       "${mantidas:-?}/${confirmadas:-?} gravações confirmadas mantidas, ${documentos:-?} NF-e inteiras"
  if [ "$danificados" -gt 0 ] || [ "$reprovados" -gt 0 ] || [ -z "$confirmadas" ] || [ "$mantidas" != "$confirmadas" ]; then
    falhas=$((falhas + 1)); echo "Arquivos mantidos em $pasta"; return
  fi
  if [ "$modo" = servidor ]; then
    printf 'DROP DATABASE;\n' | FIREBIRD_LOCK="$(travas)" isql-fb -q "$banco" >/dev/null 2>&1
  fi
  rm -rf "$pasta"
}

case "$modo" in
  embutido) roda embutido ;;
  servidor)
    [ -n "$senha_servidor" ] || { echo "servidor: informe a senha do SYSDBA em ISC_PASSWORD" >&2; exit 2; }
    roda servidor ;;
  ambos)
    roda embutido
    if [ -n "$senha_servidor" ]; then roda servidor
    else echo "servidor: não testado (sem senha do SYSDBA em ISC_PASSWORD ou QUORVANE_TEST_FB_PASSWORD)"; fi ;;
  *) echo "--modo: embutido, servidor ou ambos" >&2; exit 2 ;;
esac
[ "$falhas" -eq 0 ]

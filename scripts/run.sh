#!/usr/bin/env bash
# Installs what is missing, builds (quietly, and only when a source changed),
# and starts Quorvane in its working folder (QUORVANE_DIR, by default
# ~/Quorvane). Where that folder has no database yet, the program itself
# offers to create one and asks for the first administrator in a window.
#   --sem-janela  asks for the first administrator on this terminal instead
#                 (a server with no display); the program is not started.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

sem_janela=0
if [ "${1:-}" = "--sem-janela" ]; then
  sem_janela=1
  shift
fi

# Nothing newer than the program: no setup, no build, start at once.
programa="$repo/build/quorvane"
if [ ! -x "$programa" ] || [ ! -x "$repo/build/quorvane-db" ] \
   || [ -n "$(find "$repo/src" "$repo/CMakeLists.txt" "$repo/scripts/setup.sh" -newer "$programa" -print -quit)" ]; then
  if [ -x "$programa" ]; then
    QUORVANE_QUIET=1 bash "$repo/scripts/setup.sh" quorvane quorvane-db
  else
    echo "Primeira compilação do Quorvane; isto leva alguns minutos."
    bash "$repo/scripts/setup.sh" --target quorvane quorvane-db
  fi
fi

workdir="${QUORVANE_DIR:-$HOME/Quorvane}"
mkdir -p "$workdir"
cd "$workdir"

if [ "$sem_janela" = 1 ]; then
  if [ -f QUORVANE.FDB ]; then
    echo "Já existe um banco de dados em $workdir."
    exit 0
  fi
  echo "Cadastre o primeiro administrador do novo banco de dados em $workdir."
  while true; do
    read -r -p "Código (até 4 dígitos): " code
    read -r -p "Nome: " name
    read -r -p "CPF: " cpf
    read -r -s -p "Senha: " password; echo
    if [ -z "$password" ]; then
      echo "A senha não pode ser vazia; tente de novo."
      continue
    fi
    read -r -s -p "Confirme a senha: " confirm; echo
    if [ "$password" != "$confirm" ]; then
      echo "As senhas não conferem; tente de novo."
      continue
    fi
    demo=()
    [ "${QUORVANE_DEMO:-0}" = 1 ] && demo=(--demo)
    # The database appears only once it is complete, administrator included.
    if printf '%s\n' "$password" | "$repo/build/quorvane-db" init QUORVANE.FDB --code "$code" \
         --name "$name" --cpf "$cpf" "${demo[@]}"; then
      break
    fi
    echo "Tente de novo."
  done
  exit 0
fi

exec "$programa" "$@"

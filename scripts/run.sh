#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quorvane in its working folder
# (QUORVANE_DIR, by default ~/Quorvane). On the first run there it creates the
# database and asks for the first administrator.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
bash "$repo/scripts/setup.sh"

workdir="${QUORVANE_DIR:-$HOME/Quorvane}"
mkdir -p "$workdir"
cd "$workdir"
# The embedded engine keeps its lock files per user.
export FIREBIRD_LOCK="${FIREBIRD_LOCK:-${XDG_RUNTIME_DIR:-/tmp}/quorvane-fb-lock-$(id -u)}"
mkdir -p "$FIREBIRD_LOCK"

db_tool="$repo/build/quorvane-db"
if [ ! -f QUORVANE.FDB ] && ! grep -qsi '^ *Modo\(Rede\|Online\) *= *true' quorvane.ini; then
  echo "Nenhum banco de dados em $workdir: criando QUORVANE.FDB."
  "$db_tool" create QUORVANE.FDB
  echo "Cadastre o primeiro administrador."
  while true; do
    read -r -p "Código (até 4 dígitos): " code
    read -r -p "Nome: " name
    read -r -p "CPF: " cpf
    read -r -s -p "Senha: " password; echo
    read -r -s -p "Confirme a senha: " confirm; echo
    if [ "$password" != "$confirm" ]; then
      echo "As senhas não conferem; tente de novo."
      continue
    fi
    if printf '%s\n' "$password" | "$db_tool" add-user QUORVANE.FDB --code "$code" --name "$name" \
         --cpf "$cpf" --level ADMINISTRADOR; then
      break
    fi
    echo "Tente de novo."
  done
  if [ "${QUORVANE_DEMO:-0}" = 1 ]; then
    "$db_tool" demo QUORVANE.FDB
  fi
fi

exec "$repo/build/quorvane" "$@"

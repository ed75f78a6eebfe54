#pragma once

#include "platform/fb/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>

// The clerks' own accounts on a Firebird server (network and remote mode):
// each user of USUARIOS logs in with an account of the server, and what the
// account may do in the database comes from a role, not from the program.
namespace contas {

// The operators' role: the program's work, nothing of the users' passwords
// or levels, the change history only to read.
inline const QString PapelOperador = QStringLiteral("QUORVANE");
// The administrators' role: Firebird's own, all rights in this database;
// with the security database's admin role it also manages accounts.
inline const QString PapelAdministrador = QStringLiteral("RDB$ADMIN");
// The procedure through which an operator reads their own row of USUARIOS.
inline const QString ProcedimentoUsuario = QStringLiteral("USUARIO_ATUAL");

// The server account of a user code: "QUORVANE_0007". Throws fb::Error for
// anything but four digits.
QString nomeDaConta(const QString &codigo);
// The user code of an account, empty when it is not one of these.
QString codigoDaConta(const QString &conta);

// A user or role name that may be written into DDL: letters, digits, "_"
// and "$", a letter first, at most 31 characters.
bool identificadorValido(const QString &nome);
// A password as the string literal of a DDL statement (which takes no
// parameters): refused when empty or holding control characters, its
// quotes doubled.
QString literalDeSenha(const QString &senha);

// The statements that give the operators' role its rights on the tables
// there are now (run again after the structure changes) and make the
// procedure above. Each may run on its own; each is safe to run again.
QStringList instrucoes(fb::Connection &c, const QString &papel = PapelOperador);
void instala(fb::Connection &c, const QString &papel = PapelOperador);

// A station account (`quorvane-db grant`) holds the operators' role only:
// what an older version gave it itself on USUARIOS, while every clerk
// logged in through it, is taken back.
void retiraUsuariosDaEstacao(fb::Connection &c, const QString &conta);
// The same for every station account that holds the role (the upgrade's).
QStringList instrucoesDasEstacoes(fb::Connection &c, const QString &papel = PapelOperador);

// Creates or updates `conta` with that password (CREATE/ALTER USER) and
// grants it the operators' role, or the administrators' (plus the right to
// manage accounts) when `administrador`. Run by SYSDBA or an administrator
// connected with the role RDB$ADMIN.
// A temporary password (`provisoria`) must be changed at the next login.
void defineConta(fb::Connection &c, const QString &conta, const QString &senha, bool administrador,
                 bool provisoria = false);
// The same for a user code; an empty password leaves the password as it is
// (the account must exist then).
void defineContaDoUsuario(fb::Connection &c, const QString &codigo, const QString &senha, bool administrador,
                          bool provisoria = false);
// Removes the account of a user code and its roles; nothing when it has none.
void removeContaDoUsuario(fb::Connection &c, const QString &codigo);
// The logged-in account changes its own password (a temporary one stops
// being temporary).
void trocaPropriaSenha(fb::Connection &c, const QString &senha);
// Whether the server has that account.
bool existeConta(fb::Connection &c, const QString &conta);

// The login through a server: the account of the code, with the password
// typed, asking first for the administrators' role and, when the server does
// not give it, for the operators'. Throws fb::Error as the attach does (a
// wrong password or an account that does not exist: senhaRecusada()).
struct Entrada
{
    fb::ConnectParams params;  // what the connection was opened with
    bool administrador = false;
    bool senhaProvisoria = false;
    // The user's own row of USUARIOS (empty code: the account has none).
    QString codigo, usuario, cpf, nivel;
};
Entrada entra(fb::Connection &c, fb::ConnectParams base, const QString &codigo, const QString &senha);
// The server refused the user name or the password.
bool senhaRecusada(const std::exception &e);
// The connection works under the administrators' role (or as SYSDBA).
bool administrador(fb::Connection &c);
// The password of the logged-in account was given by an administrator and
// must be changed before going on.
bool senhaProvisoria(fb::Connection &c);

// Every user of USUARIOS that has no account yet gets one (an
// administrator's run, connected with the role RDB$ADMIN): a temporary
// password each, returned here to be shown once, changed at their first login.
struct ContaNova
{
    QString codigo, usuario, senha;
    bool administrador = false;
};
QList<ContaNova> criaContasQueFaltam(fb::Connection &c);
// A temporary password: ten letters and digits that cannot be mistaken for
// one another.
QString geraSenhaProvisoria();
} // namespace contas

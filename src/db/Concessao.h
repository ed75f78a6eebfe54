#pragma once

#include <QString>

namespace fb {
class Connection;
}

// A database user for the stations, with rights on the program's tables only
// (through a role), instead of SYSDBA.
namespace concessao {

// The role the stations name when they connect (quorvane.ini, Papel=).
inline QString papelPadrao()
{
    return QStringLiteral("QUORVANE");
}

// Creates the user (or sets its password again) and the role, grants the
// role reading and writing on every table of the program's structure (the
// change history only reading) and grants the role to the user. Runs as an
// administrator of the server (the connection's user). Throws fb::Error for a name that is not a plain
// identifier, an empty password or one with control characters.
void concede(fb::Connection &c, const QString &usuario, const QString &senha,
             const QString &papel = papelPadrao());

// A plain SQL identifier (letter, then letters, digits, "_" or "$", at most
// 31 characters), as user and role names must be: they cannot be parameters
// of a DDL statement.
bool identificadorValido(const QString &nome);

} // namespace concessao

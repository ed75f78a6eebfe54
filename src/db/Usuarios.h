#pragma once

#include <QString>
#include <QStringList>

namespace fb {
class Connection;
}

namespace usuarios {

// The levels offered for a user, in this order.
QStringList niveis();

// "12345678909" or "123.456.789-09" -> "123.456.789-09".
QString formataCpf(const QString &cpf);
QString formataCnpj(const QString &cnpj);

// Refuses (fb::Error) a password no user may have: an empty one.
void exigeSenha(const QString &senha);

// Adds a user as the login expects it: Argon2id password hash, scrambled
// level. Throws fb::Error with a clear message on a refused value.
void adiciona(fb::Connection &c, const QString &codigo, const QString &nome, const QString &cpf,
              const QString &senha, const QString &nivel);

} // namespace usuarios

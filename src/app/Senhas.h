#pragma once

#include <QString>

// Passwords are stored as Argon2id hash strings. Databases written by the
// older program hold them scrambled instead; those are still recognised.
namespace senhas {

QString gera(const QString &senha);          // Argon2id hash string; throws on failure
bool ehHash(const QString &armazenada);

enum class Resultado { Invalida, Valida, ValidaLegada };
// Checks a typed password against the stored value (hash or legacy scrambled).
Resultado verifica(const QString &armazenada, const QString &digitada, qint32 deslocamento);
// The stored value is an empty password in either form (or none at all).
bool vazia(const QString &armazenada, qint32 deslocamento);

} // namespace senhas

/*
 * Hashes passwords into libsodium's Argon2id string form and checks typed passwords against stored
 * values. A stored value is treated as a hash only when it starts with the argon2id prefix;
 * anything else, including an empty value, goes through the older scrambled form instead.
 */
#include "app/Senhas.h"

#include "app/uTotal.h"

#include <sodium.h>

#include <stdexcept>

namespace senhas {
namespace {

void iniciaSodium()
{
    // The static is set on the first call only, so a failed sodium_init() is not retried and every
    // later call throws again; the result 1 (already initialised) also counts as success.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium não pôde ser iniciada");
}

} // namespace

QString gera(const QString &senha)
{
    iniciaSodium();
    const QByteArray utf8 = senha.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("memória insuficiente para gerar o resumo da senha");
    // The hash string libsodium writes is ASCII and null-terminated, so the Latin-1 conversion
    // keeps it byte for byte.
    return QString::fromLatin1(out);
}

bool ehHash(const QString &armazenada)
{
    return armazenada.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

Resultado verifica(const QString &armazenada, const QString &digitada, qint32 deslocamento)
{
    if (ehHash(armazenada)) {
        iniciaSodium();
        const QByteArray hash = armazenada.toLatin1();
        const QByteArray utf8 = digitada.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0
                   ? Resultado::Valida
                   : Resultado::Invalida;
    }
    // A match here is reported as ValidaLegada rather than Valida, so the caller knows the stored
    // value can be replaced by a hash.
    return uTotal::Desembaralha(armazenada, deslocamento) == digitada ? Resultado::ValidaLegada
                                                                      : Resultado::Invalida;
}

bool vazia(const QString &armazenada, qint32 deslocamento)
{
    // Compares the stored value with an empty typed password, in whichever of the two forms it is
    // stored.
    return verifica(armazenada, QString(), deslocamento) != Resultado::Invalida;
}

} // namespace senhas

/*
 * Validates and stores users. adiciona checks the code, name, CPF, level and password in that
 * order and refuses a code that already exists, stopping at the first failure with an fb::Error.
 * It then inserts one USUARIOS row with the value from senhas::gera and the level passed through
 * uTotal::Embaralha. formataCpf shapes both the stored CPF and the DIGITADO label; niveis is the
 * one list of accepted levels.
 */
#include "db/Usuarios.h"

#include "app/Senhas.h"
#include "app/uTotal.h"
#include "platform/fb/Connection.h"

namespace usuarios {

QStringList niveis()
{
    return {QStringLiteral("INICIANTE"),    QStringLiteral("MÉDIO"),         QStringLiteral("EXPERIENTE"),
            QStringLiteral("AVANÇADO"),     QStringLiteral("ADMINISTRADOR"), QStringLiteral("REQUISITANTE")};
}

QString formataCpf(const QString &cpf)
{
    // Only the digits count, so any other length is returned unchanged rather than refused.
    const QString d = uTotal::SomenteDigitos(cpf);
    if (d.size() != 11)
        return cpf;
    return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
}

QString formataCnpj(const QString &cnpj)
{
    // Letters too: the alphanumeric CNPJ.
    const QString d = uTotal::LetrasEDigitos(cnpj);
    // Letters are kept as well, so 14 characters are needed: "11222333000181" gives
    // "11.222.333/0001-81".
    if (d.size() != 14)
        return cnpj;
    return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
}

void exigeSenha(const QString &senha)
{
    if (senha.isEmpty())
        throw fb::Error(QStringLiteral("A senha não pode ser vazia."));
}

void adiciona(fb::Connection &c, const QString &codigoInformado, const QString &nome, const QString &cpf,
              const QString &senha, const QString &nivel)
{
    QString codigo = codigoInformado.trimmed();
    // Comparing with SomenteDigitos rejects any non-digit, so " 12 " passes after trimming but
    // "1a" does not.
    if (codigo.isEmpty() || codigo.size() > 4 || uTotal::SomenteDigitos(codigo) != codigo)
        throw fb::Error(QStringLiteral("Código de usuário inválido: use de 1 a 4 dígitos."));
    // "7" becomes "0007"; the existence check and the insert both use this padded key.
    codigo = codigo.rightJustified(4, QLatin1Char('0'));
    if (nome.trimmed().isEmpty())
        throw fb::Error(QStringLiteral("Informe o nome do usuário."));
    if (!uTotal::ValidaCPF(cpf))
        throw fb::Error(QStringLiteral("CPF incorreto!"));
    // The match is exact and case-sensitive, so "administrador" is refused.
    if (!niveis().contains(nivel))
        throw fb::Error(QStringLiteral("Nível inválido: use um de %1.").arg(niveis().join(QStringLiteral(", "))));
    exigeSenha(senha);
    if (!c.select(QStringLiteral("SELECT IDUSUARIO FROM USUARIOS WHERE IDUSUARIO=?"), {codigo}).isEmpty())
        throw fb::Error(QStringLiteral("O usuário %1 já existe.").arg(codigo));

    const QString hash = senhas::gera(senha);
    const QString cpfFormatado = formataCpf(cpf);
    const QString nomeMaiusculo = nome.trimmed().toUpper();
    // SENHA and CONFIRMA get the same value, and DIGITADO reads "<formatted CPF> - <upper-cased
    // name>".
    c.execute(QStringLiteral("INSERT INTO USUARIOS (IDUSUARIO, USUARIO, CPF, SENHA, CONFIRMA, NIVEL, DIGITADO) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {codigo, nomeMaiusculo, cpfFormatado, hash, hash, uTotal::Embaralha(nivel, uTotal::DeslocamentoSenha),
               cpfFormatado + QStringLiteral(" - ") + nomeMaiusculo});
}

} // namespace usuarios

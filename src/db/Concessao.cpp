#include "db/Concessao.h"

#include "db/Contas.h"
#include "db/Schema.h"
#include "platform/fb/Connection.h"

#include <QRegularExpression>

namespace concessao {

bool identificadorValido(const QString &nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return re.match(nome).hasMatch();
}

namespace {

// A DDL statement takes no parameters: the password goes as a string
// literal, its quotes doubled, after refusing anything but printable text.
QString literal(const QString &texto)
{
    QString out = texto;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

} // namespace

void concede(fb::Connection &c, const QString &usuario, const QString &senha, const QString &papel)
{
    if (!identificadorValido(usuario))
        throw fb::Error(QStringLiteral("nome de usuário inválido: \"%1\" (letras, dígitos e _, até 31).").arg(usuario));
    if (!identificadorValido(papel))
        throw fb::Error(QStringLiteral("nome de papel inválido: \"%1\".").arg(papel));
    if (usuario.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0)
        throw fb::Error(QStringLiteral("o usuário das estações não pode ser o SYSDBA."));
    if (senha.isEmpty())
        throw fb::Error(QStringLiteral("a senha não pode ser vazia."));
    for (QChar ch : senha)
        if (ch.category() == QChar::Other_Control)
            throw fb::Error(QStringLiteral("a senha tem caracteres de controle."));

    const QString u = usuario.toUpper();
    const QString p = papel.toUpper();
    const bool existe = contas::existeConta(c, u);
    c.execute(QStringLiteral("%1 USER %2 PASSWORD %3")
                  .arg(existe ? QStringLiteral("ALTER") : QStringLiteral("CREATE"), u, literal(senha)));
    // The role's rights: the program's tables, not the users' passwords and
    // levels, the change history only to read.
    contas::instala(c, p);
    c.execute(QStringLiteral("GRANT %1 TO USER %2").arg(p, u));
    contas::retiraUsuariosDaEstacao(c, u);
}

} // namespace concessao

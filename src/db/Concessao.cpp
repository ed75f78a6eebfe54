#include "db/Concessao.h"

#include "db/Historico.h"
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
    const bool existe = c.select(QStringLiteral("SELECT 1 FROM SEC$USERS WHERE SEC$USER_NAME = ?"), {fb::Value(u)})
                            .size() > 0;
    c.execute(QStringLiteral("%1 USER %2 PASSWORD %3")
                  .arg(existe ? QStringLiteral("ALTER") : QStringLiteral("CREATE"), u, literal(senha)));
    if (c.select(QStringLiteral("SELECT 1 FROM RDB$ROLES WHERE RDB$ROLE_NAME = ?"), {fb::Value(p)}).isEmpty())
        c.execute(QStringLiteral("CREATE ROLE %1").arg(p));
    for (const QString &tabela : schema::currentTables())
        c.execute(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO ROLE %2").arg(tabela, p));
    // The change history is read only: its own triggers write it, with
    // rights granted to them, whoever makes the change.
    if (!c.select(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), {historico::Tabela})
             .isEmpty())
        c.execute(QStringLiteral("GRANT SELECT ON %1 TO ROLE %2").arg(historico::Tabela, p));
    c.execute(QStringLiteral("GRANT %1 TO USER %2").arg(p, u));
}

} // namespace concessao

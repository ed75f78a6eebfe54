/*
 * Builds the pieces that register declarations are made of: a raw statement split into lines, a
 * search list over alias A, the two typing stamps appended to the fields, and one reference count
 * per table.
 */
#include "maintenance/Declaracoes.h"

namespace manutencao {

QStringList sql(QStringView texto)
{
    // Only one leading line break is dropped, and empty parts are kept: "\nSELECT\nX\n" gives
    // {"SELECT", "X", ""}.
    if (texto.startsWith(u'\n'))
        texto = texto.mid(1);
    QStringList linhas;
    for (QStringView linha : texto.split(u'\n'))
        linhas << linha.toString();
    return linhas;
}

QStringList pesquisa(const QString &tabela, const QStringList &colunas)
{
    QStringList linhas{u"SELECT"_s};
    // Every column but the last gets a trailing comma, so {"A.X", "A.Y"} gives " A.X," and " A.Y".
    for (qsizetype i = 0; i < colunas.size(); ++i)
        linhas << u' ' + colunas[i] + (i + 1 < colunas.size() ? u","_s : QString());
    // With no columns, value(0) is empty and the ORDER BY line is a lone space.
    return linhas << u"FROM"_s << u' ' + tabela + u" A"_s << u"ORDER BY"_s << u' ' + colunas.value(0);
}

QVector<dados::Campo> comCarimbos(QVector<dados::Campo> campos)
{
    campos << dados::Campo::texto(u"DIGITADO"_s, 100, u"Digitado por :"_s)
           << dados::Campo::texto(u"ALTERADO"_s, 100, u"Última alteração realizada por :"_s);
    return campos;
}

QStringList referencias(const QString &campo, const QStringList &tabelas)
{
    QStringList contagens;
    for (const QString &t : tabelas)
        contagens << u"SELECT COALESCE(COUNT(X.%1),0) FROM %2 X WHERE X.%1 = "_s.arg(campo, t);
    return contagens;
}

} // namespace manutencao

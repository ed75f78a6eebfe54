/*
 * Builds, as SQL text, the served, pending, balance and situation figures of requisitions, and
 * runs the few reads and updates that use them. The expression builders nest into each other: the
 * served quantity feeds the pending one, sqlLinhas wraps the served quantity per line, and
 * juntaTotais groups sqlLinhas per requisition for expressaoSituacao. Callers splice these
 * fragments into their own statements, so the aliases they name (RI, R, T, L) must exist where the
 * text lands. The readers and updaters below bind their parameters in the order the placeholders
 * appear in the finished text. Quantities come back in hundredths.
 */
#include "movements/Requisicoes.h"

#include "movements/Estoque.h"
#include "platform/fb/Connection.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace requisicoes {

QString expressaoAtendida(const QString &linha)
{
    // Every issue line of the same product in any issue linked to the requisition counts, so a
    // requisition with nothing served yields 0 through COALESCE, never NULL.
    return u"COALESCE((SELECT SUM(SI.N_QUANT) FROM SAIDAS S JOIN SAIDAS_ITENS SI ON SI.I_REGISTRO = S.I_REGISTRO "
           "WHERE S.I_REQUISICAO = %1.I_REGISTRO AND SI.I_PRODUTO = %1.I_PRODUTO), 0)"_s.arg(linha);
}

QString expressaoPendente(const QString &linha)
{
    // Example: asked 10, served 4, cancelled 3 gives 3; with 12 served, 10 − 12 − 3 is negative
    // and the result is 0.
    return u"MAXVALUE(%1.N_QUANT - %2 - %1.N_CANCELADA, CAST(0 AS NUMERIC(18,2)))"_s.arg(linha, expressaoAtendida(linha));
}

QString expressaoSaldo(const QString &produto)
{
    // Documents with a NULL date fail both `<= CURRENT_DATE` tests, so they count on neither side.
    return u"(COALESCE((SELECT SUM(EI.N_QUANT) FROM ENTRADAS_ITENS EI JOIN ENTRADAS E ON E.I_REGISTRO = EI.I_REGISTRO "
           "WHERE EI.I_PRODUTO = %1 AND E.D_DATA <= CURRENT_DATE), 0) - "
           "COALESCE((SELECT SUM(SX.N_QUANT) FROM SAIDAS_ITENS SX JOIN SAIDAS SY ON SY.I_REGISTRO = SX.I_REGISTRO "
           "WHERE SX.I_PRODUTO = %1 AND SY.D_DATA <= CURRENT_DATE), 0))"_s.arg(produto);
}

// Example: a line asks 10 with 2 cancelled, and two issues serve 5 and 3, so 10 − 8 − 2 = 0 and
// the HAVING drops the group. Two lines of one product in one requisition merge into one row
// carrying the higher item number.
QString tabelaPendentes()
{
    // A line and what served it meet in the same group; a product served but
    // never asked for makes a group without an item and is left out.
    return u"(SELECT X.I_REGISTRO, X.I_PRODUTO, MAX(X.I_ITEM) AS I_ITEM, SUM(X.N_QUANT) AS N_QUANT, "
           "SUM(X.N_CANCELADA) AS N_CANCELADA, SUM(X.N_ATENDIDA) AS N_ATENDIDA FROM ("
           "SELECT L.I_REGISTRO, L.I_PRODUTO, L.I_ITEM, L.N_QUANT, L.N_CANCELADA, CAST(0 AS NUMERIC(15,2)) AS N_ATENDIDA "
           "FROM REQUISICOES_ITENS L UNION ALL "
           // The issues read in turn, their lines through the key (not each
           // line's issue looked up by its number): a fraction of the lookups.
           "SELECT SA.I_REQUISICAO, SI.I_PRODUTO, NULL, 0, 0, SI.N_QUANT FROM SAIDAS SA "
           "JOIN SAIDAS_ITENS SI ON SI.I_REGISTRO = SA.I_REGISTRO + 0 WHERE SA.I_REQUISICAO IS NOT NULL) X "
           "GROUP BY X.I_REGISTRO, X.I_PRODUTO HAVING MAX(X.I_ITEM) IS NOT NULL "
           "AND SUM(X.N_QUANT) - SUM(X.N_ATENDIDA) - SUM(X.N_CANCELADA) > 0)"_s;
}

// Example: an entry of 10 dated tomorrow adds +10 in the first branch and −10 in the third,
// netting 0 as expressaoSaldo would.
QString sqlSaldos()
{
    // Every line counted without its document, less the few of documents
    // dated after today (or undated), found through the date indexes: the
    // same balance as lines joined to their documents' dates, without a
    // lookup for each line. "+ 0" keeps the engine from walking the product
    // index instead of reading the table once and sorting.
    return u"SELECT M.I_PRODUTO, SUM(M.N_QUANT) AS N_SALDO FROM ("
           "SELECT EI.I_PRODUTO + 0 AS I_PRODUTO, EI.N_QUANT FROM ENTRADAS_ITENS EI UNION ALL "
           "SELECT SX.I_PRODUTO + 0, -SX.N_QUANT FROM SAIDAS_ITENS SX UNION ALL "
           "SELECT EF.I_PRODUTO + 0, -EF.N_QUANT FROM ENTRADAS E JOIN ENTRADAS_ITENS EF ON EF.I_REGISTRO = E.I_REGISTRO + 0 "
           "WHERE E.D_DATA > CURRENT_DATE OR E.D_DATA IS NULL UNION ALL "
           "SELECT SF.I_PRODUTO + 0, SF.N_QUANT FROM SAIDAS SY JOIN SAIDAS_ITENS SF ON SF.I_REGISTRO = SY.I_REGISTRO + 0 "
           "WHERE SY.D_DATA > CURRENT_DATE OR SY.D_DATA IS NULL) M GROUP BY M.I_PRODUTO"_s;
}

// %1 is the served expression over RI, %2 the optional WHERE on the inner select (RI and R), and
// %3 the extras, which sit in the outer select and so must name columns through L.
QString sqlLinhas(const QString &condicao, const QString &extras)
{
    // Served once per line: pending is computed from it in the outer select.
    return u"SELECT L.*, MAXVALUE(L.N_QUANT - L.N_ATENDIDA - L.N_CANCELADA, CAST(0 AS NUMERIC(18,2))) AS N_PENDENTE%3 FROM (\n"
           "SELECT RI.I_REGISTRO, RI.I_ITEM, RI.I_PRODUTO, RI.N_QUANT, RI.N_CANCELADA, RI.DIGITADO, RI.ALTERADO, R.D_DATA,\n"
           " %1 AS N_ATENDIDA\n"
           "FROM REQUISICOES_ITENS RI JOIN REQUISICOES R ON R.I_REGISTRO = RI.I_REGISTRO%2) L"_s.arg(
               expressaoAtendida(u"RI"_s), condicao.isEmpty() ? QString() : u"\nWHERE "_s + condicao,
               extras.isEmpty() ? QString() : u", "_s + extras);
}

QString juntaTotais(const QString &condicao, const QString &requisicao)
{
    // The condition goes into sqlLinhas, so any placeholders it holds come before those of the
    // enclosing statement. The LEFT JOIN leaves T.LINHAS NULL for a requisition without lines,
    // which expressaoSituacao tests first.
    return u"LEFT JOIN (SELECT T0.I_REGISTRO, COUNT(*) AS LINHAS, SUM(T0.N_ATENDIDA) AS ATENDIDA, "
           "SUM(T0.N_CANCELADA) AS CANCELADA, SUM(T0.N_PENDENTE) AS PENDENTE FROM (\n%1\n) T0 GROUP BY T0.I_REGISTRO) T "
           "ON T.I_REGISTRO = %2.I_REGISTRO"_s.arg(sqlLinhas(condicao), requisicao);
}

// Cases are tried in order. Example: asked 10, served 4, nothing cancelled gives PENDENTE 6 with
// ATENDIDA 4, so 'Parcial'. With 6 cancelled instead, nothing is pending and CANCELADA > 0 gives
// 'Encerrada'. TRIM removes any padding on the CASE result.
QString expressaoSituacao(const QString &requisicao)
{
    // A requisition without lines (typed as free text only) is served when
    // its date of service was typed.
    return u"TRIM(CASE WHEN T.LINHAS IS NULL THEN IIF(%1.D_ATENDIMENTO IS NULL, 'Pendente', 'Atendida') "
           "WHEN T.PENDENTE > 0 THEN IIF(T.ATENDIDA > 0, 'Parcial', 'Pendente') "
           "WHEN T.CANCELADA > 0 THEN 'Encerrada' ELSE 'Atendida' END)"_s.arg(requisicao);
}

QString situacao(fb::Connection &c, qint64 registro)
{
    // Both parameters carry the same number: the first fills the `RI.I_REGISTRO = ?` inside the
    // joined totals, which comes earlier in the text than the outer WHERE.
    const fb::ResultSet rs = c.select(u"SELECT %1 FROM REQUISICOES R %2 WHERE R.I_REGISTRO = ?"_s.arg(
                                          expressaoSituacao(), juntaTotais(u"RI.I_REGISTRO = ?"_s)),
                                      {fb::Value::integer(registro), fb::Value::integer(registro)});
    // An unknown requisition yields an empty string.
    return rs.isEmpty() ? QString() : rs.at(0, 0).toString();
}

QVector<Linha> linhas(fb::Connection &c, qint64 registro)
{
    // The balance is added as an extra over L.I_PRODUTO, so it is worked out once per line after
    // the served quantity. The LEFT JOIN keeps lines whose product is missing from PRODUTOS, with
    // a NULL name.
    const fb::ResultSet rs = c.select(
        u"SELECT Q.I_ITEM, Q.I_PRODUTO, P.PRODUTO, Q.N_QUANT, Q.N_CANCELADA, Q.N_ATENDIDA, Q.N_PENDENTE, Q.N_SALDO "
        "FROM (%1) Q LEFT JOIN PRODUTOS P ON P.I_PRODUTO = Q.I_PRODUTO ORDER BY Q.I_ITEM"_s.arg(
            sqlLinhas(u"RI.I_REGISTRO = ?"_s, expressaoSaldo(u"L.I_PRODUTO"_s) + u" AS N_SALDO"_s)),
        {fb::Value::integer(registro)});
    QVector<Linha> r;
    for (int i = 0; i < rs.size(); ++i) {
        Linha l;
        l.item = int(rs.at(i, 0).toInt());
        l.produto = int(rs.at(i, 1).toInt());
        l.nomeProduto = rs.at(i, 2).isNull() ? QString() : rs.at(i, 2).toString();
        l.quant = rs.at(i, 3).toCents();
        l.cancelada = rs.at(i, 4).toCents();
        l.atendida = rs.at(i, 5).toCents();
        l.pendente = rs.at(i, 6).toCents();
        l.saldo = rs.at(i, 7).toCents();
        r << l;
    }
    return r;
}

std::optional<Cabecalho> cabecalho(fb::Connection &c, qint64 registro)
{
    const fb::ResultSet rs = c.select(
        u"SELECT R.IDREQUISITANTE, B.REQUISITANTE, R.IDSETOR, S.SETOR, R.D_DATA, R.D_ATENDIMENTO FROM REQUISICOES R "
        "LEFT JOIN REQUISITANTES B ON B.IDREQUISITANTE = R.IDREQUISITANTE LEFT JOIN SETORES S ON S.IDSETOR = R.IDSETOR "
        "WHERE R.I_REGISTRO = ?"_s,
        {fb::Value::integer(registro)});
    // No row means the requisition does not exist; the joined requester and sector may still be
    // NULL and become empty strings.
    if (rs.isEmpty())
        return std::nullopt;
    auto t = [&](int col) { return rs.at(0, col).isNull() ? QString() : rs.at(0, col).toString(); };
    Cabecalho h;
    h.registro = registro;
    h.requisitante = t(0);
    h.nomeRequisitante = t(1);
    h.setor = t(2);
    h.nomeSetor = t(3);
    h.data = rs.at(0, 4).isNull() ? QDate() : rs.at(0, 4).toDate();
    h.atendimento = rs.at(0, 5).isNull() ? QDate() : rs.at(0, 5).toDate();
    return h;
}

int encerra(fb::Connection &c, qint64 registro)
{
    fb::Transaction t = c.begin();
    // Each line's pending quantity is added to what it already cancelled, which brings pending to
    // 0. Example: asked 10, served 4, cancelled 0 becomes cancelled 6. Lines with nothing pending
    // are left untouched and not counted.
    const qint64 n = t.execute(
        u"UPDATE REQUISICOES_ITENS RI SET RI.N_CANCELADA = RI.N_CANCELADA + %1 WHERE RI.I_REGISTRO = ? AND %1 > 0"_s
            .arg(expressaoPendente(u"RI"_s)),
        {fb::Value::integer(registro)});
    t.commit();
    return int(n);
}

bool registraAtendimento(fb::Connection &c, qint64 registro, const QDate &dataSaida)
{
    // An invalid date returns false without opening a transaction.
    if (!dataSaida.isValid())
        return false;
    fb::Transaction t = c.begin();
    // The date is written only once, only for a requisition that has lines, and only when no line
    // is pending. A requisition already dated, or one that is free text only, returns false.
    const qint64 n = t.execute(
        u"UPDATE REQUISICOES R SET R.D_ATENDIMENTO = ? WHERE R.I_REGISTRO = ? AND R.D_ATENDIMENTO IS NULL "
        "AND EXISTS (SELECT 1 FROM REQUISICOES_ITENS RI WHERE RI.I_REGISTRO = R.I_REGISTRO) "
        "AND NOT EXISTS (SELECT 1 FROM REQUISICOES_ITENS RI WHERE RI.I_REGISTRO = R.I_REGISTRO AND %1 > 0)"_s.arg(expressaoPendente(u"RI"_s)),
        {fb::Value::date(dataSaida), fb::Value::integer(registro)});
    t.commit();
    return n > 0;
}

std::optional<qint64> pendenteParaSaida(fb::Connection &c, qint64 saida, qint64 produto, qint64 item)
{
    // Placeholders in text order: the item to leave out, the product, then the issue.
    const fb::ResultSet rs = c.select(
        u"SELECT S.I_REQUISICAO, (SELECT COUNT(*) FROM REQUISICOES_ITENS X WHERE X.I_REGISTRO = S.I_REQUISICAO), "
        "RI.N_QUANT - RI.N_CANCELADA - COALESCE((SELECT SUM(SI.N_QUANT) FROM SAIDAS Y JOIN SAIDAS_ITENS SI "
        "ON SI.I_REGISTRO = Y.I_REGISTRO WHERE Y.I_REQUISICAO = S.I_REQUISICAO AND SI.I_PRODUTO = RI.I_PRODUTO "
        "AND NOT (SI.I_REGISTRO = S.I_REGISTRO AND SI.I_ITEM = ?)), 0) "
        "FROM SAIDAS S LEFT JOIN REQUISICOES_ITENS RI ON RI.I_REGISTRO = S.I_REQUISICAO AND RI.I_PRODUTO = ? "
        "WHERE S.I_REGISTRO = ?"_s,
        {fb::Value::integer(item), fb::Value::integer(produto), fb::Value::integer(saida)});
    // Nothing when the issue is not found, answers no requisition, or that requisition has no
    // lines.
    if (rs.isEmpty() || rs.at(0, 0).isNull() || rs.at(0, 1).toInt() == 0)
        return std::nullopt;
    // A product the requisition did not ask for leaves RI NULL and so column 2 NULL, giving 0.
    // Example: asked 10, none cancelled, other issue lines served 7 gives 3; served 12 gives 0.
    return std::max<qint64>(0, rs.at(0, 2).isNull() ? 0 : rs.at(0, 2).toCents());
}

QString perguntaAcimaDoPendente(qint64 pendente)
{
    return u"Atenção, quantidade acima do pendente (pendente: %1). Confirma?"_s.arg(estoque::texto(pendente));
}

} // namespace requisicoes

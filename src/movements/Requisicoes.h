#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace fb {
class Connection;
}

// What each requisition asked for, what the issues linked to it served and
// what is still pending. Nothing of it is stored: served, pending and the
// situation are worked out from the lines and the issues whenever read, by
// the statements made here and nowhere else.
namespace requisicoes {

// The served quantity of the requisition line aliased `linha`: the issue lines
// of its product in the issues linked to its requisition.
QString expressaoAtendida(const QString &linha = QStringLiteral("RI"));
// Asked − served − cancelled, never below zero.
QString expressaoPendente(const QString &linha = QStringLiteral("RI"));
// The current balance (quantity) of a product: dated entries less dated
// issues, documents up to today, as the stock reports count it.
QString expressaoSaldo(const QString &produto);

// A derived table of the requisition lines with something pending, in one
// grouped pass over the lines and the issue lines linked to requisitions (no
// per-line lookups): I_REGISTRO, I_PRODUTO, I_ITEM, N_QUANT, N_CANCELADA,
// N_ATENDIDA. For reading many requisitions at a time.
QString tabelaPendentes();
// The current balance (quantity) of every product that moved, as
// expressaoSaldo() counts it, in one grouped statement: I_PRODUTO, N_SALDO.
QString sqlSaldos();

// Lines of the requisitions whose condition holds (over R, the requisition,
// and RI, the line; may be empty): I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT,
// N_CANCELADA, DIGITADO, ALTERADO, D_DATA (the requisition's), N_ATENDIDA,
// N_PENDENTE, then `extras`.
QString sqlLinhas(const QString &condicao, const QString &extras = {});

// The situation of the requisition aliased R, as a column expression over
// the per-requisition totals aliased T that juntaTotais() joins.
QString expressaoSituacao(const QString &requisicao = QStringLiteral("R"));
QString juntaTotais(const QString &condicao = {}, const QString &requisicao = QStringLiteral("R"));

// "Pendente", "Parcial", "Atendida", "Encerrada".
QString situacao(fb::Connection &c, qint64 registro);

struct Linha
{
    int item = 0;
    int produto = 0;
    QString nomeProduto;
    qint64 quant = 0, cancelada = 0, atendida = 0, pendente = 0, saldo = 0;  // hundredths
};
QVector<Linha> linhas(fb::Connection &c, qint64 registro);

struct Cabecalho
{
    qint64 registro = 0;
    QString requisitante, nomeRequisitante, setor, nomeSetor;
    QDate data, atendimento;
};
std::optional<Cabecalho> cabecalho(fb::Connection &c, qint64 registro);

// Cancels what is still pending on every line; the number of lines changed.
int encerra(fb::Connection &c, qint64 registro);

// Once nothing is pending, the requisition's date of service is the date of
// the issue that left nothing pending (when it has none yet). True when set.
bool registraAtendimento(fb::Connection &c, qint64 registro, const QDate &dataSaida);

// What is pending of `produto` in the requisition the issue `saida` answers,
// leaving out the issue's line `item` as stored (0: a new line), so that
// editing a line does not count it as served. Nothing when the issue answers
// no requisition or the requisition has no lines; 0 for a product it did not
// ask for.
std::optional<qint64> pendenteParaSaida(fb::Connection &c, qint64 saida, qint64 produto, qint64 item);

// "Atenção, quantidade acima do pendente (pendente: N). Confirma?"
QString perguntaAcimaDoPendente(qint64 pendente);

} // namespace requisicoes

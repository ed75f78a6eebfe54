#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

#include <optional>
#include <vector>

namespace fb {
class Connection;
}

// Balances, weighted average cost and the stock card, computed from the entry
// and issue lines. Quantities are hundredths and values cents (both as the
// NUMERIC(15,2) columns hold them), never doubles.
namespace estoque {

// A line of an entry or an issue.
struct Movimento
{
    bool entrada = true;
    int produto = 0;
    bool temProduto = true;
    QDate data;             // the document's D_DATA; invalid when it has none
    int registro = 0;
    int item = 0;
    qint64 quant = 0;       // hundredths
    qint64 total = 0;       // entries: N_TOTAL, cents
    qint64 unitario = 0;    // entries: N_UNITARIO, cents
    std::optional<int> tipo;  // I_TIPO
    QString pessoa;         // supplier or requester code
    QString documento;      // invoice or requisition number
    QString setor;          // issues: IDSETOR
};

// Entries before issues within a day, then by register and item.
bool antes(const Movimento &a, const Movimento &b);

// A product's balance while its movements are applied in order.
struct Saldo
{
    qint64 quant = 0;   // hundredths
    qint64 valor = 0;   // cents
    // The average cost in cents per unit, rounded: of the balance while it is
    // positive, else the last one it had (issues beyond the balance use it).
    qint64 media = 0;

    qint64 custoMedio() const { return media; }
};

// What applying one line did.
struct Lancamento
{
    qint64 valor = 0;          // value of the line (entry: N_TOTAL; issue: at the average)
    bool descoberto = false;   // the balance is negative after it
    bool baixaResiduo = false; // the balance reached zero and the rounding residue went with this line
};

// Applies a line to a balance. Throws fb::Error when a quantity or value
// goes beyond 15 digits.
Lancamento aplica(Saldo &saldo, const Movimento &m);

// a * b / c rounded half away from zero (c != 0).
qint64 divideArredondando(__int128 numerador, __int128 denominador);

// Refuses a sum beyond 15 digits with a message naming what it is.
qint64 confereLimite(__int128 valor, const QString &oQue);

// Every line that counts for balances, sorted (antes), and those left out.
struct Historico
{
    QVector<Movimento> movimentos;
    QVector<Movimento> semData;
    QVector<Movimento> semProduto;
};

struct Filtro
{
    std::optional<int> produto;
    std::optional<QDate> ate;      // documents dated up to this day
    // What is read besides quantities and values: balances of every product
    // read many rows, so only what the report shows.
    enum class Colunas { Saldos, Operacoes, Detalhes };
    Colunas colunas = Colunas::Saldos;  // Operacoes: unit value, type, sector; Detalhes: also supplier/requester and numbers
};

Historico le(fb::Connection &conexao, const Filtro &filtro);

// Balance of every product at the end of the history read (by product).
QHash<int, Saldo> saldos(const QVector<Movimento> &movimentos);

// A dated line with a product, only what the balances need: the balances of
// every product read a million of them.
struct Linha
{
    int produto = 0;
    qint32 dia = 0;  // the document's date as QDate::toJulianDay
    int registro = 0;
    int item = 0;
    qint64 quant = 0;  // hundredths
    qint64 total = 0;  // entries: N_TOTAL, cents
    bool entrada = true;
};

Lancamento aplica(Saldo &saldo, const Linha &l);

struct Linhas
{
    std::vector<Linha> datadas;     // by product, then as antes
    QVector<Movimento> semData;     // as in Historico
    QVector<Movimento> semProduto;
};

// The lines of every product dated up to `ate` (and those le() leaves out),
// the same as le() with only `ate` and Colunas::Saldos.
Linhas leSaldos(fb::Connection &conexao, const QDate &ate);

QHash<int, Saldo> saldos(const std::vector<Linha> &linhas);

// Balance of every product with the documents dated up to `ate`.
QHash<int, Saldo> saldosAte(fb::Connection &conexao, const QDate &ate);

// The current balance of one product (all dated documents up to today).
Saldo saldoAtual(fb::Connection &conexao, int produto, const QDate &ate = QDate::currentDate());

// Quantity or value with two places, Brazilian separators ("1.234,50").
QString texto(qint64 centesimos);

} // namespace estoque

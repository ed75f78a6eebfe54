#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <utility>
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
//
// The average is never rounded: it is kept as the quotient it is, a value
// over a quantity (cents over hundredths). While the balance is positive that
// is the balance itself; otherwise the last average the product had, or the
// unit cost of the entry that settled a shortfall; 0/0 (worth nothing) when
// the product was never entered.
struct Saldo
{
    qint64 quant = 0;       // hundredths
    qint64 valor = 0;       // cents
    qint64 mediaValor = 0;  // the average's dividend, cents
    qint64 mediaQuant = 0;  // its divisor, hundredths; 0: never entered

    // A quantity at the average, rounded to the cent (half away from zero),
    // before any check of its size.
    __int128 valorDe(qint64 quantidade) const;
    // The average per unit with four places (ten-thousandths of a real), as shown.
    __int128 custoMedio() const;
    // The average per unit rounded to the cent, for a price that is stored.
    qint64 custoMedioCentavos() const;
};

// What applying one line did.
struct Lancamento
{
    qint64 valor = 0;          // value of the line (entry: N_TOTAL; issue: at the average)
    // Entries that settle a shortfall: the balance's value afterwards less
    // (its value before + the entry's value). Zero otherwise.
    qint64 ajuste = 0;
    bool descoberto = false;   // the balance is negative after it
};

// Applies a line to a balance. Throws fb::Error when a quantity or value
// goes beyond 15 digits.
Lancamento aplica(Saldo &saldo, const Movimento &m);

// numerador / denominador rounded half away from zero (denominador != 0).
__int128 divideArredondando(__int128 numerador, __int128 denominador);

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
    qint64 unitario = 0;  // entries: N_UNITARIO, when asked (Extras::unitario)
    // When asked (Extras::documento): entries: the document's I_TIPO; issues:
    // the index of its IDSETOR in Linhas::setores; -1 when null.
    qint32 atributo = -1;
    bool entrada = true;
};

Lancamento aplica(Saldo &saldo, const Linha &l);

struct Linhas
{
    std::vector<Linha> datadas;     // by product, then as antes
    QVector<Movimento> semData;     // as in Historico
    QVector<Movimento> semProduto;
    QStringList setores;            // Extras::documento: the issues' sectors
};

// What leSaldos reads besides quantities and values.
struct Extras
{
    bool unitario = false;   // N_UNITARIO of entry lines
    bool documento = false;  // operation type of entries, sector of issues
};

// The lines of every product dated up to `ate` (and those le() leaves out),
// the same as le() with only `ate` and Colunas::Saldos.
Linhas leSaldos(fb::Connection &conexao, const QDate &ate, Extras extras = {});

QHash<int, Saldo> saldos(const std::vector<Linha> &linhas);

// Balance of every product with the documents dated up to `ate`.
QHash<int, Saldo> saldosAte(fb::Connection &conexao, const QDate &ate);

// The current balance of one product (all dated documents up to today).
Saldo saldoAtual(fb::Connection &conexao, int produto, const QDate &ate = QDate::currentDate());

// The lowest balance of a product from a day onward (the balance at the end
// of that day and after every later line, documents dated in the future
// included), leaving out one issue line (the one being edited).
qint64 menorSaldoDesde(fb::Connection &conexao, int produto, const QDate &desde,
                       std::optional<std::pair<int, int>> semSaida = std::nullopt);

// Quantity or value with two places, Brazilian separators ("1.234,50").
QString texto(qint64 centesimos);
// An average with four places ("0,0350"), from ten-thousandths.
QString textoMedia(__int128 decimilesimos);

} // namespace estoque

#pragma once

#include "movements/NotaFiscal.h"
#include "platform/fb/Connection.h"

#include <optional>

// Turning a supplier's NF-e into a stock entry: who the supplier is, which
// product each line is, what the values become at two decimals, and the
// one-transaction save of the entry with its lines.
namespace nfe {

// The GTIN of a line when it holds one (not empty, not "SEM GTIN", not all
// zeros); empty otherwise.
QString gtin(const QString &cEAN);
// "12.345.678/0001-95" or "123.456.789-09": the number as the registers keep it.
QString documentoDoEmitente(const Emitente &e);
// The emitter's number passes the check the suppliers window applies, and
// is written in full (14 places of a CNPJ, 11 digits of a CPF): a number
// with a stray sign is not taken for the number without it.
bool documentoValido(const Emitente &e);
// "CNPJ incorreto! O fornecedor … não foi incluído; importação cancelada."
QString mensagemDocumentoIncorreto(const Emitente &e);
// NOTANUMERO of the entry: nNF, followed by "/serie" when the series is not 1.
QString numeroDaEntrada(const Nota &nota);

// The supplier holding the emitter's CNPJ (or CPF); empty when none.
QString fornecedor(fb::Transaction &t, const Emitente &e);
QString fornecedor(fb::Connection &c, const Emitente &e);

struct EntradaExistente
{
    qint64 registro = 0;
    QDate data;
};
// The entry that already holds this NF-e (same emitter, number and series).
std::optional<EntradaExistente> entradaDaNota(fb::Transaction &t, const Nota &nota);
std::optional<EntradaExistente> entradaDaNota(fb::Connection &c, const Nota &nota);
QString mensagemDuplicada(const Nota &nota, const EntradaExistente &e);

enum class Origem { Nenhuma, Gtin, CodigoFornecedor, Escolhido };

// One line of the invoice on its way to ENTRADAS_ITENS.
struct Linha
{
    Item item;
    qint64 produto = 0;  // I_PRODUTO; 0 while unmatched
    Origem origem = Origem::Nenhuma;
    qint64 quantidade = 0;  // cents, as the entry keeps them
    qint64 unitario = 0;

    // Quantity times unit value at two decimals (what the database stores).
    qint64 total() const;
    // Why the clerk must look at this line; empty when nothing.
    QStringList avisos() const;
    bool marcada() const { return !avisos().isEmpty(); }
};

// Each line matched by its GTIN, then by the supplier's code remembered from
// an earlier import; the values rounded to cents.
QVector<Linha> casaProdutos(fb::Connection &c, const Nota &nota, const QString &idFornecedor);
qint64 somaDasLinhas(const QVector<Linha> &linhas);
// The text shown when the entry's total differs from vNF; empty when equal.
QString mensagemDiferencaTotal(const Nota &nota, const QVector<Linha> &linhas);

struct Cabecalho
{
    QString idFornecedor;
    fb::Value tipo;  // I_TIPO (may be null)
    QDate data;      // D_DATA
    QString carimbo; // DIGITADO
};

// Writes the entry and all its lines, and remembers the supplier's codes of
// the lines the clerk matched, in one transaction; returns I_REGISTRO.
// Refuses (ErroNota) an NF-e already entered or a line without product.
qint64 gravaEntrada(fb::Connection &c, const Nota &nota, const Cabecalho &cabecalho, const QVector<Linha> &linhas);

// New records filled from the invoice (the command line includes them at
// once; the windows open the register filled the same way).
QString incluiFornecedor(fb::Connection &c, const Emitente &e, const QString &carimbo);
qint64 incluiProduto(fb::Connection &c, const Item &item, const QString &carimbo);

QString formataCentavos(qint64 centavos);  // "1.234,56"

// The product a typed or scanned text names: its code, else its bar code
// (CBARRAS); 0 when none.
qint64 produtoDigitado(fb::Connection &c, const QString &texto);

} // namespace nfe

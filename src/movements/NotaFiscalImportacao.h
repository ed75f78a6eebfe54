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
// The spellings a register may hold of one GTIN: a GTIN is a number, so
// "07891234567895" (GTIN-14) is "7891234567895" (GTIN-13) with a leading
// zero. A code that is not all digits is only itself.
QStringList formasDoGtin(const QString &g);
// The text is shaped like a bar code: 8, 12, 13 or 14 digits ending in their
// GTIN check digit.
bool pareceGtin(const QString &texto);
// The products holding that GTIN in any of its spellings, by code.
QVector<qint64> produtosDoGtin(fb::Connection &c, const QString &g);
// "NOME DA EMPRESA": a text of the invoice as the registers keep it, in
// capitals and with single blanks.
QString comoCadastro(const QString &texto);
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
// The entry that already holds this NF-e: the same access key, or the same
// emitter, number and series.
std::optional<EntradaExistente> entradaDaNota(fb::Transaction &t, const Nota &nota);
std::optional<EntradaExistente> entradaDaNota(fb::Connection &c, const Nota &nota);
QString mensagemDuplicada(const Nota &nota, const EntradaExistente &e);
// What a cancellation event says: which note it cancels and whether an
// entry holds that note.
QString mensagemCancelamento(fb::Connection &c, const Nota &cancelamento);

enum class Origem { Nenhuma, Gtin, CodigoFornecedor, Escolhido };

// UN, UND and UNID (and any case) are one unit.
bool mesmaUnidade(const QString &a, const QString &b);

// One line of the invoice on its way to ENTRADAS_ITENS.
struct Linha
{
    Item item;
    qint64 produto = 0;  // I_PRODUTO; 0 while unmatched
    Origem origem = Origem::Nenhuma;
    bool pelaTributavel = false;  // the GTIN found was cEANTrib's
    QString unidadeProduto;       // PRODUTOS.UNIDADE of the product
    bool tributavel = false;      // qTrib/vUnTrib taken instead of qCom/vUnCom
    qint64 fator = 0;             // product units in one NF-e unit, in ten-thousandths; 0: none
    bool fatorNovo = false;       // typed for this invoice: remembered at the save
    qint64 custo = 0;             // what the line cost: vProd and its share of the rest of vNF
    qint64 quantidade = 0;  // cents, as the entry keeps them
    qint64 unitario = 0;
    qint64 valor = 0;  // the line total, what N_TOTAL keeps
    // The line's GTIN is held by more than one product: the clerk chooses.
    QString gtinAmbiguo;
    QVector<qint64> candidatos;

    qint64 total() const { return valor; }
    QString unidadeNota() const;
    const Decimal &quantidadeNota() const;
    const Decimal &unitarioNota() const;
    // The product's unit is known and differs from the invoice's, with no factor.
    bool unidadeDiferente() const;
    // Quantity from the invoice (times the factor), total from the cost,
    // unit value the total over the quantity.
    void recalcula();
    // The clerk's changes: a quantity keeps what the line cost; a unit
    // value makes the total quantity times it; a factor converts the
    // invoice's quantity again.
    void defineQuantidade(qint64 centavos);
    void defineUnitario(qint64 centavos);
    void defineFator(qint64 decimosDeMilesimo);
    // Why the clerk must look at this line; empty when nothing.
    QStringList avisos() const;
    bool marcada() const { return !avisos().isEmpty(); }
};

// Which of the invoice's units and values the line takes for this product,
// and the factor remembered for the supplier's code (when the units differ).
void ajustaAoProduto(Linha &l, const QString &unidadeProduto, qint64 fatorLembrado);
void ajustaAoProduto(fb::Connection &c, Linha &l, const QString &idFornecedor);
// Discounts, freight, insurance, other costs and taxes of each line, and
// whatever else makes vNF, become part of the lines' cost; the rounding
// residue goes to the largest line, so that the lines sum to vNF.
void rateiaCusto(QVector<Linha> &linhas, const Nota &nota);

// Each line matched by its GTIN, then by the supplier's code remembered from
// an earlier import; the values rounded to cents.
QVector<Linha> casaProdutos(fb::Connection &c, const Nota &nota, const QString &idFornecedor);
QString formataFator(qint64 decimosDeMilesimo);  // "5" or "2,5"
bool leFator(const QString &texto, qint64 &decimosDeMilesimo);
qint64 somaDasLinhas(const QVector<Linha> &linhas);
// The text shown when the entry's total differs from vNF; empty when equal.
QString mensagemDiferencaTotal(const Nota &nota, const QVector<Linha> &linhas);

struct Cabecalho
{
    QString idFornecedor;
    fb::Value tipo;  // I_TIPO (may be null)
    QDate data;      // D_DATA
    QString carimbo; // DIGITADO
    // The invoice's number and date as the clerk left them in the header;
    // empty: the note's own.
    QString notaNumero;
    QDate dataNota;
};

// Why a line cannot enter the entry as it is (no product, no value, a
// quantity that is zero at two decimals…); empty when it can.
QString recusaDaLinha(const Linha &l);
// "o código de barras … está em mais de um produto (000010, 000012)"; empty
// when the line's GTIN named one product or none.
QString ambiguidade(const Linha &l);

// Writes the entry and all its lines, and remembers the supplier's codes of
// the lines the clerk matched, in one transaction; returns I_REGISTRO.
// Refuses (ErroNota) an NF-e already entered or a line that cannot enter.
qint64 gravaEntrada(fb::Connection &c, const Nota &nota, const Cabecalho &cabecalho, const QVector<Linha> &linhas);
// The same inside the caller's transaction, which commits or drops it all.
qint64 gravaEntrada(fb::Transaction &t, const Nota &nota, const Cabecalho &cabecalho, const QVector<Linha> &linhas);

// New records filled from the invoice (the command line includes them in
// the transaction of the entry; the windows open the register filled the
// same way).
QString incluiFornecedor(fb::Transaction &t, const Emitente &e, const QString &carimbo);
qint64 incluiProduto(fb::Transaction &t, const Item &item, const QString &carimbo, const fb::Value &grupo = {});

QString formataCentavos(qint64 centavos);  // "1.234,56"

// What a failure of the database during the import means, in Portuguese;
// the import wrote nothing.
QString mensagemDoBanco(const fb::Error &e);
// Another station wrote the same key or holds the same rows: worth trying again.
bool conflito(const fb::Error &e);

// The product a typed or scanned text names: its code, else its bar code
// (CBARRAS); 0 when none. A text shaped like a GTIN is only a bar code,
// never a product's code. A bar code of several products names none: they
// are given in candidatos.
qint64 produtoDigitado(fb::Connection &c, const QString &texto, QVector<qint64> *candidatos = nullptr);

} // namespace nfe

/*
 * Matches each line of a supplier's invoice to a registered product, splits the invoice total over
 * the lines as cost, and writes the result as a stock entry in the Firebird database. casaProdutos
 * builds the Linha list: it looks up each line by its GTIN, then by the supplier's code, then
 * calls rateiaCusto and ajustaAoProduto. The clerk's edits then go through the Linha setters,
 * which keep quantity, unit value and line value consistent. recusaDaLinha decides whether a line
 * can be saved, and gravaEntrada writes the entry and its items in one transaction, retrying when
 * another station conflicts. Money and quantities are held in cents, and conversion factors in
 * ten-thousandths.
 */
#include "movements/NotaFiscalImportacao.h"

#include "app/uTotal.h"
#include "movements/Movimentos.h"
#include "platform/data/Progresso.h"
#include "platform/fb/Win1252.h"

#include <QLocale>
#include <QThread>

#include <ibase.h>

using namespace Qt::StringLiterals;

namespace nfe {

using fb::Value;

namespace {

// Each '#' takes the next character of digitos and any other character is copied as it is. The
// input comes back unchanged when it has fewer or more characters than the model has '#'. A
// 14-character CNPJ fills all 14 '#' of the CNPJ model; 13 characters run out at the last '#' and
// are returned as given.
QString mascara(const QString &digitos, const QString &modelo)
{
    QString s;
    qsizetype i = 0;
    for (QChar c : modelo) {
        if (c == u'#') {
            if (i >= digitos.size())
                return digitos;
            s += digitos.at(i++);
        } else {
            s += c;
        }
    }
    return i == digitos.size() ? s : digitos;
}

// At least one character is kept, so "000" gives "0" and "0012" gives "12". A blank string comes
// back empty.
QString semZerosAEsquerda(QString s)
{
    s = s.trimmed();
    while (s.size() > 1 && s.startsWith(u'0'))
        s.remove(0, 1);
    return s;
}

// "000123/001" and "123/1" name the same invoice; no series is series 1.
QPair<QString, QString> numeroESerie(const QString &notaNumero)
{
    // Only the first '/' splits, so "123/" gives series "" and then "1". "000123/001" gives
    // ("123", "1"), the same pair as "123".
    const qsizetype barra = notaNumero.indexOf(u'/');
    const QString numero = semZerosAEsquerda(barra < 0 ? notaNumero : notaNumero.left(barra));
    const QString serie = barra < 0 ? u"1"_s : semZerosAEsquerda(notaNumero.mid(barra + 1));
    return {numero, serie.isEmpty() ? u"1"_s : serie};
}

// Column and the two spellings the registers may hold of the emitter's number.
struct Documento
{
    // The column name is spliced into the SQL text and is only ever "CNPJ" or "CPF".
    QString coluna;
    QString comMascara;
    QString digitos;
};

// A non-empty CNPJ wins; otherwise the CPF is used even when it is empty too.
Documento documento(const Emitente &e)
{
    if (!e.cnpj.isEmpty())
        return {u"CNPJ"_s, mascara(e.cnpj, u"##.###.###/####-##"_s), e.cnpj};
    return {u"CPF"_s, mascara(e.cpf, u"###.###.###-##"_s), e.cpf};
}

// Banco is fb::Transaction or fb::Connection; only select is needed, so a lookup can run inside
// the writing transaction.
template<typename Banco>
QString fornecedorEm(Banco &b, const Emitente &e)
{
    const Documento d = documento(e);
    // The masked and the bare spelling are both tried. When several suppliers share the number,
    // the lowest IDFORNECEDOR is taken.
    const fb::ResultSet r = b.select(
        u"SELECT IDFORNECEDOR FROM FORNECEDORES WHERE %1 = ? OR %1 = ? ORDER BY IDFORNECEDOR"_s.arg(d.coluna),
        {d.comMascara, d.digitos});
    return r.isEmpty() ? QString() : r.at(0, 0).toString();
}

template<typename Banco>
std::optional<EntradaExistente> entradaEm(Banco &b, const Nota &nota)
{
    // The key stays with the entry whatever the clerk corrected in its header.
    if (nota.chave.size() == 44) {
        const fb::ResultSet k = b.select(u"SELECT I_REGISTRO, D_DATA FROM ENTRADAS WHERE CHAVENFE = ? ORDER BY I_REGISTRO"_s,
                                         {nota.chave});
        if (!k.isEmpty())
            return EntradaExistente{k.at(0, 0).toInt(), k.at(0, 1).toDate()};
    }
    const Documento d = documento(nota.emitente);
    // Every entry of this supplier is loaded, and the number and series are compared after
    // numeroESerie. Stored NOTANUMERO values may differ in leading zeros or an omitted series 1,
    // which plain SQL equality would miss.
    const fb::ResultSet r = b.select(u"SELECT E.I_REGISTRO, E.D_DATA, E.NOTANUMERO FROM ENTRADAS E "
                                     "JOIN FORNECEDORES F ON F.IDFORNECEDOR = E.IDFORNECEDOR "
                                     "WHERE F.%1 = ? OR F.%1 = ? ORDER BY E.I_REGISTRO"_s.arg(d.coluna),
                                     {d.comMascara, d.digitos});
    const auto procurada = numeroESerie(numeroDaEntrada(nota));
    for (const auto &linha : r.rows)
        if (numeroESerie(linha.at(2).toString()) == procurada)
            return EntradaExistente{linha.at(0).toInt(), linha.at(1).toDate()};
    return std::nullopt;
}

// With COALESCE in the caller's SQL a row always comes back, so an empty table gives 0 + 1 = 1.
// Two stations can get the same value, which gravaEntrada handles by retrying.
qint64 proximo(fb::Transaction &t, const QString &sql)
{
    const fb::ResultSet r = t.select(sql);
    return r.isEmpty() ? 1 : r.at(0, 0).toInt() + 1;
}

// One '?' is added per spelling from formasDoGtin. DISTINCT makes a product stored under two
// spellings count once, and the ordering keeps the candidate list stable.
template<typename Banco>
QVector<qint64> produtosDoGtinEm(Banco &b, const QString &g)
{
    const QStringList formas = formasDoGtin(g);
    if (formas.isEmpty())
        return {};
    QStringList marcas;
    QVector<Value> valores;
    for (const QString &f : formas) {
        marcas << u"?"_s;
        valores << Value(f);
    }
    QVector<qint64> ps;
    for (const auto &r : b.select(u"SELECT DISTINCT I_PRODUTO FROM PRODUTOS WHERE CBARRAS IN (%1) ORDER BY 1"_s
                                      .arg(marcas.join(u", "_s)),
                                  valores)
                             .rows)
        ps << r.at(0).toInt();
    return ps;
}

// Six digits, zero-padded: 42 gives "000042".
QString codigoDoProduto(qint64 p)
{
    return u"%1"_s.arg(qlonglong(p), 6, 10, QLatin1Char('0'));
}

// The commercial GTIN is preferred and the taxable one is the fallback.
QString gtinDaLinha(const Item &i)
{
    const QString g = gtin(i.ean);
    return g.isEmpty() ? gtin(i.eanTributavel) : g;
}

} // namespace

// Returns empty for a blank value, for "SEM GTIN" in any letter case, and for a value made only of
// zeros. Otherwise the value comes back trimmed.
QString gtin(const QString &cEAN)
{
    const QString g = cEAN.trimmed();
    if (g.isEmpty() || g.compare(u"SEM GTIN"_s, Qt::CaseInsensitive) == 0)
        return {};
    bool soZeros = true;
    for (QChar c : g)
        if (c != u'0')
            soZeros = false;
    return soZeros ? QString() : g;
}

// A value with any non-digit is returned as typed. Digits lose their leading zeros and are padded
// to 8, 12, 13 and 14 places, and the value as typed is added if missing. For "00000123" the list
// is "123", "00000123", "000000000123", "0000000000123" and "00000000000123". All zeros, or more
// than 14 significant digits, give only the value as typed.
QStringList formasDoGtin(const QString &g)
{
    const QString t = g.trimmed();
    if (t.isEmpty())
        return {};
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return {t};
    QString n = t;
    while (n.startsWith(u'0'))
        n.remove(0, 1);
    if (n.isEmpty() || n.size() > 14)
        return {t};
    QStringList f{n};
    for (int tamanho : {8, 12, 13, 14})
        if (tamanho > n.size())
            f << QString(tamanho - n.size(), u'0') + n;
    if (!f.contains(t))
        f << t;
    return f;
}

// Accepts 8, 12, 13 or 14 digits whose last digit matches the mod-10 check. For "96385074", the
// weighted sum of the others from the right is 7·3+0+5·3+8+3·3+6+9·3 = 86, and (10 − 6) % 10 = 4
// matches the last digit.
bool pareceGtin(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.size() != 8 && t.size() != 12 && t.size() != 13 && t.size() != 14)
        return false;
    int soma = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(t.size() - 1 - i);
        if (c < u'0' || c > u'9')
            return false;
        // From the right, the check digit excluded: weights 3, 1, 3, 1…
        if (i > 0)
            soma += (c.unicode() - u'0') * (i % 2 == 1 ? 3 : 1);
    }
    return (10 - soma % 10) % 10 == t.back().unicode() - u'0';
}

QVector<qint64> produtosDoGtin(fb::Connection &c, const QString &g)
{
    return produtosDoGtinEm(c, g);
}

// Registers are stored with inner runs of blanks collapsed and the text upper-cased by the Win1252
// rules of fb.
QString comoCadastro(const QString &texto)
{
    return fb::toUpperWin1252(texto.simplified());
}

QString documentoDoEmitente(const Emitente &e)
{
    return documento(e).comMascara;
}

// A CNPJ must have 14 characters: the first 12 are digits or A–Z and the last 2 are digits, and
// then uTotal::ValidaCNPJ must accept it. When the CNPJ is empty, the CPF must be 11 digits and
// pass uTotal::ValidaCPF.
bool documentoValido(const Emitente &e)
{
    if (!e.cnpj.isEmpty()) {
        if (e.cnpj.size() != 14)
            return false;
        for (qsizetype i = 0; i < 14; ++i) {
            const QChar c = e.cnpj.at(i);
            const bool digito = c >= u'0' && c <= u'9';
            if (!(digito || (i < 12 && c >= u'A' && c <= u'Z')))
                return false;
        }
        return uTotal::ValidaCNPJ(e.cnpj);
    }
    if (e.cpf.size() != 11)
        return false;
    for (QChar c : e.cpf)
        if (c < u'0' || c > u'9')
            return false;
    return uTotal::ValidaCPF(e.cpf);
}

QString mensagemDocumentoIncorreto(const Emitente &e)
{
    return u"%1 incorreto! O fornecedor %2 (%3) não foi incluído; importação cancelada."_s.arg(
        e.cnpj.isEmpty() ? u"CPF"_s : u"CNPJ"_s, documentoDoEmitente(e), e.nome);
}

// Series 1 or a blank series leaves the number alone. Any other series is appended as written, so
// "123" with "002" gives "123/002", which numeroESerie later treats as equal to "123/2".
QString numeroDaEntrada(const Nota &nota)
{
    const QString serie = semZerosAEsquerda(nota.serie);
    if (serie.isEmpty() || serie == u"1"_s)
        return nota.numero;
    return nota.numero + u'/' + nota.serie;
}

QString fornecedor(fb::Transaction &t, const Emitente &e) { return fornecedorEm(t, e); }
QString fornecedor(fb::Connection &c, const Emitente &e) { return fornecedorEm(c, e); }
std::optional<EntradaExistente> entradaDaNota(fb::Transaction &t, const Nota &nota) { return entradaEm(t, nota); }
std::optional<EntradaExistente> entradaDaNota(fb::Connection &c, const Nota &nota) { return entradaEm(c, nota); }

// The note built from a cancellation event only carries the key and what notaDaChave read from it.
// entradaDaNota still finds an entry by key, or by number, series and emitter.
QString mensagemCancelamento(fb::Connection &c, const Nota &n)
{
    QString m = u"Atenção, o arquivo é o cancelamento (evento 110111) da NF-e nº %1, série %2, emitida por %3 (chave %4); "
                "não é uma nota para dar entrada."_s.arg(n.numero, n.serie, documentoDoEmitente(n.emitente), n.chave);
    if (const auto e = entradaDaNota(c, n))
        return m + u" A entrada %1 de %2 guarda essa NF-e: ela foi cancelada pelo emitente; exclua a entrada ou "
                   "registre a devolução."_s.arg(u"%1"_s.arg(qlonglong(e->registro), 6, 10, QLatin1Char('0')),
                                                    e->data.toString(u"dd/MM/yyyy"_s));
    return m + u" Nenhuma entrada guarda essa NF-e."_s;
}

QString mensagemDuplicada(const Nota &nota, const EntradaExistente &e)
{
    return u"Atenção, esta NF-e (nº %1, série %2) já foi lançada na entrada %3 de %4! Importação cancelada."_s
        .arg(nota.numero, nota.serie, u"%1"_s.arg(qlonglong(e.registro), 6, 10, QLatin1Char('0')), e.data.toString(u"dd/MM/yyyy"_s));
}

namespace {

// a / b rounded half away from zero, b > 0.
qint64 divideArredondando(__int128 a, __int128 b)
{
    // The result is (2|a| + b) / 2b, with the sign of a restored. For a=5, b=2 this is 12/4 = 3
    // (2.5 rounds to 3), a=−5 gives −3, and a=4, b=3 gives 11/6 = 1. __int128 holds products of
    // values with up to 14 decimal places.
    const __int128 q = (2 * (a < 0 ? -a : a) + b) / (2 * b);
    return qint64(a < 0 ? -q : q);
}

// "UN", "UND", "UNID" and "UNIDADE" count as one unit. Other units are compared trimmed and
// upper-cased.
QString normalizaUnidade(const QString &u)
{
    const QString t = u.trimmed().toUpper();
    if (t == u"UN"_s || t == u"UND"_s || t == u"UNID"_s || t == u"UNIDADE"_s)
        return u"UN"_s;
    return t;
}

// The invoice's quantity in cents, times the factor when there is one.
qint64 quantidadeConvertida(const Linha &l, bool *exata)
{
    // Without a factor, the invoice quantity is simply rounded to 2 places.
    if (l.fator <= 0)
        return emCasas(l.quantidadeNota().texto, 2, exata);
    // The quantity at 4 places times the factor at 4 places gives 8 places, and dividing by 10^6
    // gives cents. With qCom "2.5" (25000) and factor 12 (120000) the product is 3·10^9, so the
    // quantity is 3000 cents (30,00) and is exact.
    const __int128 q = emCasas(l.quantidadeNota().texto, 4);  // qCom and qTrib have at most 4 places
    const __int128 produto = q * l.fator;                        // 8 places
    if (exata)
        *exata = produto % 1'000'000 == 0;
    return divideArredondando(produto, 1'000'000);
}

} // namespace

bool mesmaUnidade(const QString &a, const QString &b)
{
    return normalizaUnidade(a) == normalizaUnidade(b);
}

// tributavel, set by ajustaAoProduto, switches all three invoice values to the uTrib/qTrib/vUnTrib
// set.
QString Linha::unidadeNota() const
{
    return tributavel ? item.unidadeTributavel : item.unidade;
}

const Decimal &Linha::quantidadeNota() const
{
    return tributavel ? item.quantidadeTributavel : item.quantidade;
}

const Decimal &Linha::unitarioNota() const
{
    return tributavel ? item.unitarioTributavel : item.unitario;
}

// Raised only when a product is chosen, no factor converts the quantity, both units are non-blank,
// and they differ after normalizaUnidade.
bool Linha::unidadeDiferente() const
{
    return produto != 0 && fator <= 0 && !unidadeProduto.trimmed().isEmpty() && !unidadeNota().trimmed().isEmpty()
           && !mesmaUnidade(unidadeNota(), unidadeProduto);
}

// The line value is the cost from rateiaCusto, and the unit value is derived from it, not taken
// from the invoice. With 10,00 over 3,00 the unit value is 1000·100/300, which rounds to 333
// (3,33), while the value stays 10,00.
void Linha::recalcula()
{
    quantidade = quantidadeConvertida(*this, nullptr);
    valor = custo;
    unitario = quantidade > 0 ? divideArredondando(__int128(valor) * 100, quantidade) : 0;
}

// The value is kept, and only the unit value follows the new quantity.
void Linha::defineQuantidade(qint64 centavos)
{
    quantidade = centavos;
    unitario = quantidade > 0 ? divideArredondando(__int128(valor) * 100, quantidade) : 0;
}

// The value is rebuilt from quantity × unit value. −1 marks an overflow in
// movimentos::multiplicaCentavos, which avisos reports and recusaDaLinha refuses.
void Linha::defineUnitario(qint64 centavos)
{
    unitario = centavos;
    qint64 t = 0;
    valor = movimentos::multiplicaCentavos(quantidade, unitario, t) ? t : -1;
}

// fatorNovo makes gravaEntrada store the factor for this supplier code. The quantity is converted
// again while the value stays the same.
void Linha::defineFator(qint64 decimosDeMilesimo)
{
    fator = decimosDeMilesimo;
    fatorNovo = true;
    quantidade = quantidadeConvertida(*this, nullptr);
    unitario = quantidade > 0 ? divideArredondando(__int128(valor) * 100, quantidade) : 0;
}

// Warnings do not stop saving; recusaDaLinha decides that.
QStringList Linha::avisos() const
{
    QStringList a;
    if (unidadeDiferente())
        a << u"unidade diferente (%1 × %2)"_s.arg(unidadeNota().trimmed().toUpper(), unidadeProduto.trimmed().toUpper());
    bool exata = true;
    const qint64 convertida = quantidadeConvertida(*this, &exata);
    // The rounding warning only shows while the quantity is still the converted one, not after the
    // clerk typed another.
    if (!exata && quantidade == convertida)
        a << u"quantidade %1 arredondada para %2"_s.arg(
            fator > 0 ? u"%1 × %2"_s.arg(brasileiro(quantidadeNota().texto), formataFator(fator))
                      : brasileiro(quantidadeNota().texto),
            formataCentavos(quantidade));
    // The invoice's own product of quantity and unit value against vProd.
    const Decimal &q = quantidadeNota();
    const Decimal &u = unitarioNota();
    // The cross-check is skipped when either value is missing or the unit value reaches 10^11
    // cents.
    if (!q.texto.isEmpty() && !u.texto.isEmpty() && u.centavos < 100'000'000'000LL) {
        const __int128 p = __int128(emCasas(q.texto, 4)) * emCasas(u.texto, 10);  // 14 places
        // 4 + 10 places make 14, so dividing by 10^12 leaves cents. A difference of one cent from
        // vProd is tolerated.
        const qint64 produtoNota = divideArredondando(p, 1'000'000'000'000LL);
        if (qAbs(produtoNota - item.total.centavos) > 1)
            a << u"total %1 difere de quantidade × unitário da NF-e (%2)"_s.arg(formataCentavos(item.total.centavos),
                                                                               formataCentavos(produtoNota));
    }
    if (valor < 0)
        a << u"total excessivo"_s;
    if (valor == 0 && item.total.centavos == 0)
        a << u"sem valor (bonificação): remova o item ou informe o unitário"_s;
    return a;
}

// The taxable set is used when the line was found by its taxable GTIN (and the product is that
// match or one of its candidates), or when uTrib names the product's unit. The factor is reset and
// the remembered one applies only while the units still differ, then the quantity and unit value
// are recomputed.
void ajustaAoProduto(Linha &l, const QString &unidadeProduto, qint64 fatorLembrado)
{
    l.unidadeProduto = unidadeProduto;
    const bool temTributavel = !l.item.quantidadeTributavel.texto.isEmpty() && !l.item.unitarioTributavel.texto.isEmpty();
    // The taxable unit is the GTIN's when the line was found by cEANTrib, and
    // the product's when it is named the same.
    l.tributavel = temTributavel && l.produto != 0
                   && ((l.pelaTributavel && (l.origem == Origem::Gtin || l.candidatos.contains(l.produto)))
                       || (!unidadeProduto.trimmed().isEmpty() && mesmaUnidade(l.item.unidadeTributavel, unidadeProduto)));
    l.fator = 0;
    l.fatorNovo = false;
    if (!unidadeProduto.trimmed().isEmpty() && !mesmaUnidade(l.unidadeNota(), unidadeProduto))
        l.fator = fatorLembrado;
    l.recalcula();
}

// The factor comes back as N_FATOR × 10000 in integer ten-thousandths. It is only read for this
// supplier, code and product together, so a code remapped to another product loses it.
void ajustaAoProduto(fb::Connection &c, Linha &l, const QString &idFornecedor)
{
    QString unidade;
    qint64 fator = 0;
    if (l.produto != 0) {
        const fb::ResultSet p = c.select(u"SELECT UNIDADE FROM PRODUTOS WHERE I_PRODUTO = ?"_s, {Value::integer(l.produto)});
        if (!p.isEmpty())
            unidade = p.at(0, 0).toString();
        if (!idFornecedor.isEmpty()) {
            // A factor belongs to the supplier's code and the product it was typed for.
            const fb::ResultSet f = c.select(u"SELECT CAST(N_FATOR * 10000 AS BIGINT) FROM FORNECEDORES_PRODUTOS "
                                             "WHERE IDFORNECEDOR = ? AND CPROD = ? AND I_PRODUTO = ? AND N_FATOR > 0"_s,
                                             {idFornecedor, l.item.codigo, Value::integer(l.produto)});
            if (!f.isEmpty())
                fator = f.at(0, 0).toInt();
        }
    }
    ajustaAoProduto(l, unidade, fator);
}

// Line cost is vProd − vDesc + vFrete + vSeg + vOutro + vIPI + vICMSST + vFCPST.
void rateiaCusto(QVector<Linha> &linhas, const Nota &nota)
{
    __int128 soma = 0;
    int maior = -1;
    for (int i = 0; i < linhas.size(); ++i) {
        Linha &l = linhas[i];
        const Item &it = l.item;
        l.custo = it.total.centavos - it.desconto.centavos + it.frete.centavos + it.seguro.centavos + it.outros.centavos
                  + it.ipi.centavos + it.icmsSt.centavos + it.fcpSt.centavos;
        soma += l.custo;
        if (maior < 0 || l.custo > linhas[maior].custo)
            maior = i;
    }
    // What vNF holds beyond the lines (freight given only in the total, import
    // tax…) is shared in proportion to each line's cost.
    const __int128 resto = __int128(nota.totalNota.centavos) - soma;
    if (resto != 0 && maior >= 0) {
        __int128 repartido = 0;
        if (soma > 0)
            for (Linha &l : linhas) {
                // With costs 300 and 100 and vNF 410, the residue 10 gives parts 7 and 2. The
                // missing 1 goes to the largest line, so the costs become 308 and 102 and add up
                // to 410.
                const qint64 parte = qint64(resto * l.custo / soma);  // toward zero; the residue goes below
                l.custo += parte;
                repartido += parte;
            }
        // When the costs add up to zero or less, the whole residue goes to the first line of
        // highest cost. An empty list is left alone.
        linhas[maior].custo += qint64(resto - repartido);
    }
    for (Linha &l : linhas)
        l.recalcula();
}

// 25000 gives "2,5", 120000 gives "12" and 12345 gives "1,2345". Trailing zeros of the fraction
// are dropped.
QString formataFator(qint64 f)
{
    QString s = QString::number(f / 10000);
    if (f % 10000) {
        QString d = u"%1"_s.arg(f % 10000, 4, 10, QLatin1Char('0'));
        while (d.endsWith(u'0'))
            d.chop(1);
        s += u',' + d;
    }
    return s;
}

// Accepts up to 9 integer digits and at most 4 after a comma, so "2,5" gives 25000. "2,", ",5",
// "2.5" and zero are refused.
bool leFator(const QString &texto, qint64 &f)
{
    const QString t = texto.trimmed();
    const qsizetype virgula = t.indexOf(u',');
    const QString inteira = virgula < 0 ? t : t.left(virgula);
    const QString fracao = virgula < 0 ? QString() : t.mid(virgula + 1);
    if (inteira.isEmpty() || inteira.size() > 9 || fracao.size() > 4 || (virgula >= 0 && fracao.isEmpty()))
        return false;
    for (QChar c : inteira + fracao)
        if (c < u'0' || c > u'9')
            return false;
    f = inteira.toLongLong() * 10000 + (fracao + QString(4 - fracao.size(), u'0')).toLongLong();
    return f > 0;
}

QVector<Linha> casaProdutos(fb::Connection &c, const Nota &nota, const QString &idFornecedor)
{
    QVector<Linha> linhas;
    for (const Item &item : nota.itens) {
        progresso::passo(linhas.size(), nota.itens.size());
        Linha l;
        l.item = item;
        const QString ean = gtin(item.ean);
        const QString trib = gtin(item.eanTributavel);
        // The commercial GTIN first, then the taxable one; a GTIN of two
        // products is a question, never the first of them.
        for (const QString &g : {ean, trib}) {
            // Once one GTIN found a product, or several, the other GTIN is not tried.
            if (g.isEmpty() || l.produto != 0 || !l.candidatos.isEmpty())
                continue;
            const QVector<qint64> ps = produtosDoGtin(c, g);
            if (ps.size() == 1) {
                l.produto = ps.first();
                l.origem = Origem::Gtin;
            } else if (ps.size() > 1) {
                l.gtinAmbiguo = g;
                l.candidatos = ps;
            }
            // The taxable GTIN counts as the source only when it found something and differs from
            // the commercial one.
            l.pelaTributavel = !ps.isEmpty() && g != ean;
        }
        // The product the clerk chose for this supplier's code, also the
        // answer to a GTIN of two products when it is one of them.
        if (l.produto == 0 && !idFornecedor.isEmpty()) {
            const fb::ResultSet r = c.select(u"SELECT A.I_PRODUTO FROM FORNECEDORES_PRODUTOS A "
                                             "JOIN PRODUTOS B ON B.I_PRODUTO = A.I_PRODUTO "
                                             "WHERE A.IDFORNECEDOR = ? AND A.CPROD = ?"_s,
                                             {idFornecedor, item.codigo});
            // The remembered product for the supplier's code settles an ambiguous GTIN only when
            // it is one of the candidates. Otherwise the line stays unresolved.
            if (!r.isEmpty() && (l.candidatos.isEmpty() || l.candidatos.contains(r.at(0, 0).toInt()))) {
                l.produto = r.at(0, 0).toInt();
                l.origem = Origem::CodigoFornecedor;
            }
        }
        linhas.append(l);
    }
    // Costs must exist before ajustaAoProduto, whose recalcula derives the value and unit value
    // from them.
    rateiaCusto(linhas, nota);
    for (Linha &l : linhas)
        ajustaAoProduto(c, l, idFornecedor);
    return linhas;
}

// Negative line totals count as zero.
qint64 somaDasLinhas(const QVector<Linha> &linhas)
{
    qint64 s = 0;
    for (const Linha &l : linhas)
        s += qMax<qint64>(0, l.total());
    return s;
}

QString mensagemDiferencaTotal(const Nota &nota, const QVector<Linha> &linhas)
{
    const qint64 soma = somaDasLinhas(linhas);
    if (soma == nota.totalNota.centavos)
        return {};
    return u"Atenção, o total da entrada (%1) difere do total da NF-e (%2) em %3."_s.arg(
        formataCentavos(soma), formataCentavos(nota.totalNota.centavos), formataCentavos(soma - nota.totalNota.centavos));
}

// Empty once a product is chosen or when fewer than two candidates exist.
QString ambiguidade(const Linha &l)
{
    if (l.produto != 0 || l.candidatos.size() < 2)
        return {};
    QStringList codigos;
    for (qint64 p : l.candidatos)
        codigos << codigoDoProduto(p);
    return u"o código de barras %1 está em mais de um produto (%2)"_s.arg(l.gtinAmbiguo, codigos.join(u", "_s));
}

// The checks run in order and the first reason found is returned, so an ambiguous GTIN is reported
// before a missing product.
QString recusaDaLinha(const Linha &l)
{
    const QString item = u"Atenção, o item %1 da NF-e (%2)"_s.arg(l.item.numero).arg(l.item.descricao);
    if (const QString a = ambiguidade(l); !a.isEmpty())
        return item + u": "_s + a + u"; escolha o produto."_s;
    if (l.produto <= 0)
        return item + u" está sem produto."_s;
    if (l.valor == 0 && l.item.total.centavos == 0)
        return item + u" não tem valor (bonificação): remova o item ou informe o valor unitário."_s;
    bool exata = true;
    emCasas(l.quantidadeNota().texto, 2, &exata);
    // A quantity with more than two places that rounds to zero without a factor gets its own
    // message before the generic zero-quantity refusal.
    if (l.quantidade == 0 && !exata && l.quantidadeNota().texto.size() > 0 && l.fator <= 0)
        return item + u" tem quantidade %1, com mais de duas casas decimais: a entrada guarda duas, e ela ficaria "
                      "zero. Informe a quantidade na unidade do produto."_s.arg(brasileiro(l.quantidadeNota().texto));
    if (l.quantidade <= 0)
        return u"Atenção, procedimento cancelado! Quantidade inferior ou igual a zero (item %1 da NF-e)."_s.arg(l.item.numero);
    if (l.unitario <= 0)
        return u"Atenção, procedimento cancelado! Valor Unitário inferior ou igual a zero (item %1 da NF-e)."_s.arg(l.item.numero);
    if (l.quantidade > movimentos::LimiteCentavos || l.unitario > movimentos::LimiteCentavos)
        return u"Atenção, procedimento cancelado! %1 do item %2 da NF-e passa do maior valor permitido (15 dígitos)."_s
            .arg(l.quantidade > movimentos::LimiteCentavos ? u"A quantidade"_s : u"O valor unitário"_s)
            .arg(l.item.numero);
    if (l.valor <= 0 || l.valor > 999'999'999'999'999LL)
        return u"Atenção, procedimento cancelado! Valor Total inferior ou igual a zero ou excessivo (item %1 da NF-e)."_s
            .arg(l.item.numero);
    return {};
}

// The lines are checked before any transaction is opened. Each attempt begins a new transaction,
// and conflicts are retried up to 5 times with waits of 50, 100, 150 and 200 ms. A retry after the
// other station committed finds the note through entradaDaNota and ends in the duplicate message.
qint64 gravaEntrada(fb::Connection &c, const Nota &nota, const Cabecalho &cab, const QVector<Linha> &linhas)
{
    for (const Linha &l : linhas)
        if (const QString r = recusaDaLinha(l); !r.isEmpty())
            throw ErroNota(r);
    // Another station saving at the same moment takes the same next number:
    // the second to write tries again, and then finds the note entered (or
    // takes the number after).
    for (int vez = 1;; ++vez) {
        try {
            fb::Transaction t = c.begin();
            const qint64 registro = gravaEntrada(t, nota, cab, linhas);
            t.commit();
            return registro;
        } catch (const fb::Error &e) {
            if (vez >= 5 || !conflito(e))
                throw;
            QThread::msleep(50 * vez);
        }
    }
}

// The line checks are repeated for callers that pass their own transaction.
qint64 gravaEntrada(fb::Transaction &t, const Nota &nota, const Cabecalho &cab, const QVector<Linha> &linhas)
{
    for (const Linha &l : linhas)
        if (const QString r = recusaDaLinha(l); !r.isEmpty())
            throw ErroNota(r);
    // The same limit as typing: the invoice total keeps 15 digits.
    qint64 soma = 0;
    for (const Linha &l : linhas)
        soma += l.total();  // each at most the limit: no overflow for any real count of lines
    if (soma > movimentos::LimiteCentavos)
        throw ErroNota(u"Atenção, procedimento cancelado! Com estes itens o total da nota fiscal (%1) passaria do maior "
                       "valor permitido (15 dígitos); nada foi gravado."_s.arg(formataCentavos(soma)));
    // Checked again inside the transaction that writes it.
    if (const auto existente = entradaDaNota(t, nota))
        throw ErroNota(mensagemDuplicada(nota, *existente));
    const qint64 registro = proximo(t, u"SELECT COALESCE(MAX(I_REGISTRO),'0') FROM ENTRADAS"_s);
    // The clerk's header number and date are used when given, and the invoice's otherwise.
    // N_TOTALNOTA is written as 0. The key is stored only at its full 44 characters, otherwise
    // NULL.
    t.execute(u"INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, NOTANUMERO, D_NOTA, N_TOTALNOTA, "
              "DIGITADO, CHAVENFE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
              {Value::integer(registro), cab.tipo, Value::date(cab.data), cab.idFornecedor,
               cab.notaNumero.isEmpty() ? numeroDaEntrada(nota) : cab.notaNumero,
               Value::date(cab.dataNota.isValid() ? cab.dataNota : nota.emissao), Value::decimal(0), cab.carimbo,
               nota.chave.size() == 44 ? Value(nota.chave) : Value()});
    qint64 item = 0;
    for (const Linha &l : linhas) {
        // Cancelled here, the caller's transaction goes back whole.
        progresso::passo(item, linhas.size());
        t.execute(u"INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO, N_TOTAL, DIGITADO) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                  {Value::integer(registro), Value::integer(++item), Value::integer(l.produto), Value::decimal(l.quantidade),
                   Value::decimal(l.unitario), Value::decimal(l.total()), cab.carimbo});
        // The supplier code is remembered when the clerk chose the product or typed a new factor.
        // MATCHING on supplier and code keeps one product per code, and the factor is NULL when
        // there is none.
        if (l.origem == Origem::Escolhido || l.fatorNovo)
            t.execute(u"UPDATE OR INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO, N_FATOR) "
                      "VALUES (?, ?, ?, CAST(? AS BIGINT) * 0.0001) MATCHING (IDFORNECEDOR, CPROD)"_s,
                      {cab.idFornecedor, l.item.codigo, Value::integer(l.produto),
                       l.fator > 0 ? Value::integer(l.fator) : Value()});
    }
    return registro;
}

// A phone of 10 or more characters is split, its first two going to the area code, so "1133334444"
// gives "11" and "33334444". An 8-character CEP becomes "12345-678" style. Texts are cut to their
// column widths.
QString incluiFornecedor(fb::Transaction &t, const Emitente &e, const QString &carimbo)
{
    const qint64 n = proximo(t, u"SELECT COALESCE(MAX(IDFORNECEDOR),'0') FROM FORNECEDORES"_s);
    const QString codigo = u"%1"_s.arg(qlonglong(n), 6, 10, QLatin1Char('0'));
    const bool juridica = !e.cnpj.isEmpty();
    QString ddd, fone = e.fone;
    if (fone.size() >= 10) {
        ddd = fone.left(2);
        fone = fone.mid(2);
    }
    const QString cep = e.cep.size() == 8 ? e.cep.left(5) + u'-' + e.cep.mid(5) : e.cep.left(9);
    t.execute(u"INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CPF, CNPJ, ENDERECO, NUMERO, COMPLEMENTO, "
              "BAIRRO, CEP, CIDADE, UF, DDDTELEFONE, TELEFONE, DIGITADO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
              {codigo, comoCadastro(e.nome).left(100), juridica ? u"J"_s : u"F"_s,
               juridica ? Value() : Value(documentoDoEmitente(e)), juridica ? Value(documentoDoEmitente(e)) : Value(),
               comoCadastro(e.logradouro).left(100), comoCadastro(e.numero).left(10),
               comoCadastro(e.complemento).left(50), comoCadastro(e.bairro).left(50), cep,
               comoCadastro(e.cidade).left(50), comoCadastro(e.uf).left(2), ddd.left(3), fone.left(10), carimbo});
    return codigo;
}

// The unit is the commercial uCom, and the bar code is the commercial GTIN or else the taxable
// one, or NULL.
qint64 incluiProduto(fb::Transaction &t, const Item &item, const QString &carimbo, const Value &grupo)
{
    const qint64 n = proximo(t, u"SELECT COALESCE(MAX(I_PRODUTO),'0') FROM PRODUTOS"_s);
    const QString g = gtinDaLinha(item);
    t.execute(u"INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, UNIDADE, N_ESTOQUEMINIMO, N_ESTOQUEMAXIMO, CBARRAS, "
              "DIGITADO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
              {Value::integer(n), comoCadastro(item.descricao).left(100), grupo, comoCadastro(item.unidade).left(20),
               Value::decimal(0), Value::decimal(0), g.isEmpty() ? Value() : Value(g.left(50)), carimbo});
    return n;
}

// A number names a product code only when it is not shaped like a GTIN, fits in 32 bits and
// exists. Anything else up to 50 characters is searched as a bar code, and the candidates are
// filled only when several products share it.
qint64 produtoDigitado(fb::Connection &c, const QString &texto, QVector<qint64> *candidatos)
{
    if (candidatos)
        candidatos->clear();
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    bool numero = false;
    const qint64 codigo = t.toLongLong(&numero);
    // A scanned GTIN-8 may equal a product's code: a bar code is read as one.
    if (!pareceGtin(t) && numero && codigo > 0 && codigo <= 2147483647LL
        && !c.select(u"SELECT I_PRODUTO FROM PRODUTOS WHERE I_PRODUTO = ?"_s, {Value::integer(codigo)}).isEmpty())
        return codigo;
    if (t.size() > 50)  // no bar code is that long
        return 0;
    const QVector<qint64> ps = produtosDoGtin(c, t);
    if (ps.size() == 1)
        return ps.first();
    if (candidatos && ps.size() > 1)
        *candidatos = ps;
    return 0;
}

bool conflito(const fb::Error &e)
{
    // Another station holds the row or wrote the key first: the work can be tried again.
    return e.isDuplicateKey() || e.hasCode(isc_deadlock) || e.hasCode(isc_lock_conflict) || e.hasCode(isc_update_conflict);
}

// Causes are tested in order: a lost connection, a conflict, text truncation, then numeric limits.
// Any other error shows its first status code, or the SQL code when there is none.
QString mensagemDoBanco(const fb::Error &e)
{
    const QString nada = u" A importação foi cancelada e nada foi gravado."_s;
    if (e.isConnectionLost())
        return u"Atenção, a ligação com o banco de dados caiu."_s + nada;
    if (conflito(e))
        return u"Atenção, outra estação gravava os mesmos registros ao mesmo tempo."_s + nada
               + u" Importe a NF-e de novo."_s;
    if (e.hasCode(isc_string_truncation))
        return u"Atenção, um texto da NF-e é maior do que o campo do cadastro que o guarda."_s + nada;
    if (e.hasCode(isc_numeric_out_of_range) || e.hasCode(isc_arith_except) || e.hasCode(isc_check_constraint))
        return u"Atenção, um valor da NF-e passa do limite dos campos da entrada (15 algarismos, até "
               "9.999.999.999.999,99)."_s + nada;
    return u"Atenção, o banco de dados recusou a gravação (erro %1 do Firebird)."_s.arg(
               e.codes().isEmpty() ? qlonglong(e.sqlCode()) : qlonglong(e.codes().first()))
           + nada;
}

// −123456 gives "-1.234,56" and 5 gives "0,05". The sign is written apart so the cents are always
// two positive digits.
QString formataCentavos(qint64 centavos)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return (centavos < 0 ? u"-"_s : QString()) + br.toString(qAbs(centavos) / 100) + u',' +
           u"%1"_s.arg(qlonglong(qAbs(centavos) % 100), 2, 10, QLatin1Char('0'));
}

} // namespace nfe

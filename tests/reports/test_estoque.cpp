// Stock balances at weighted average cost: hand-worked cases of each rule,
// and an independent recomputation over a generated history compared to the
// cent with what quorvane-db report writes (position, stock cards and the
// monthly report over 24 months, with its cost adjustments).

#include "support/platform/TesteMain.h"
#include "Apoio.h"

#include "movements/Estoque.h"
#include "platform/data/Formatos.h"
#include "platform/report/Documento.h"
#include "reports/RelatoriosEstoque.h"

#include <QRandomGenerator>

#include <array>
#include <map>
#include <tuple>

namespace {

// The decimal format the reports print with, so fmt's text matches the CSV cells exactly.
const QString Dec = relatorio::FormatoDecimal;

// Cents to the reports' text, for example 35000 to "350,00", so comparisons are made between
// strings as the files hold them.
QString fmt(qint64 c)
{
    return formatos::centavos(Dec, c);
}

// The reverse of fmt, in hundredths; an empty cell (such as a blank adjustment) reads as 0, and
// text that does not parse is reported with a warning.
qint64 cents(const QString &t)
{
    qint64 c = 0;
    if (!t.isEmpty() && !fb::parseCents(t, c))
        qWarning() << "não é valor:" << t;
    return c;
}

// ---- The model: the rules as the users read them, nothing of the program's code ----

// n / d rounded to the nearest whole, halves away from zero (d > 0).
qint64 arredonda(__int128 n, __int128 d)
{
    // C++ division truncates toward zero and the remainder keeps n's sign, so a remainder of at
    // least half of d moves q one step away from zero. Example: 199900 x 7000 over 200000 gives q
    // 6996 and r 100000; 2r equals d, so the result is 6997 (69,97). And -3500000 over 1000000
    // gives -3, r -500000, so -4. __int128 holds quantity x value products beyond 64 bits.
    __int128 q = n / d;
    const __int128 r = n % d;
    if (2 * (r < 0 ? -r : r) >= d)
        q += n < 0 ? -1 : 1;
    return qint64(q);
}

// The average per unit, never rounded: a value over a quantity (cents over
// hundredths, so value / quantity is reais per unit). Nothing over nothing
// for a product never entered: worth 0.
struct Media
{
    // valor in cents and quant in hundredths; both stay unreduced so repeated use never compounds
    // a rounding.
    qint64 valor = 0, quant = 0;
    // "q at the average", to the cent.
    qint64 de(qint64 q) const { return quant == 0 ? 0 : arredonda(__int128(q) * valor, quant); }
    // Shown with four places: "0,0350".
    QString texto() const
    {
        // Four places come from valor x 10000 / quant: 35000 over 1000000 gives 350, shown as
        // "0,0350"; 6667 over 200 gives 333350, shown as "33,3350".
        const qint64 m = quant == 0 ? 0 : arredonda(__int128(valor) * 10000, quant);
        // The sign is printed apart and the digits come from the absolute value, so -350 shows as
        // "-0,0350" instead of putting a minus into the fraction.
        const qint64 a = m < 0 ? -m : m;
        return QStringLiteral("%1%2,%3")
            .arg(m < 0 ? QStringLiteral("-") : QString(), formatos::inteiro(QStringLiteral("###,###,##0"), a / 10000))
            .arg(a % 10000, 4, 10, QLatin1Char('0'));
    }
};

struct Linha
{
    QDate data;
    // Sorting on chave() puts an entry before an issue of the same day, whatever order they were
    // typed in.
    int tipo = 0;  // 0 entry, 1 issue: entries come first within a day
    int registro = 0, item = 0;
    // quant in hundredths of a unit; total in cents, set for entries and 0 for issues.
    qint64 quant = 0, total = 0;
    QString setor;  // an issue's sector (empty: none)
    // After it:
    qint64 valorLinha = 0, ajuste = 0, saldo = 0, valor = 0;
    Media media;
    // Date, then type, then document and item, the order in which the rules apply the lines.
    auto chave() const { return std::make_tuple(data, tipo, registro, item); }
};

// The rules applied to one product's lines, in order.
//  1. An issue within a positive balance costs quantity x balance value /
//     balance quantity, rounded once to the cent.
//  2. An issue beyond the balance (or from a balance at or below zero) is at
//     the last average (0 if never entered): the balance becomes its quantity
//     at that average, and the line costs what the value lost.
//     An entry onto a balance at or below zero settles it at the entry's own
//     unit cost: the balance becomes its quantity at that cost; the
//     difference from (value before + entry value) is the line's cost
//     adjustment. Quantity 0 is worth 0,00.
void aplicaRegras(QVector<Linha> &linhas)
{
    // q and v are the running balance in hundredths and cents; media holds the last average and is
    // replaced only as the branches below allow.
    qint64 q = 0, v = 0;
    Media media;
    for (Linha &l : linhas) {
        if (l.tipo == 0) {
            l.valorLinha = l.total;
            // An entry onto a positive balance just adds quantity and value; the average follows
            // from the sums at the end of the loop.
            if (q > 0 && q + l.quant > 0) {
                q += l.quant;
                v += l.total;
            } else {
                if (l.quant > 0)
                    media = Media{l.total, l.quant};
                q += l.quant;
                const qint64 depois = media.de(q);
                l.ajuste = depois - (v + l.total);
                v = depois;
            }
        } else if (q > 0 && l.quant <= q) {
            l.valorLinha = arredonda(__int128(l.quant) * v, q);
            q -= l.quant;
            v -= l.valorLinha;
        } else {
            q -= l.quant;
            const qint64 depois = media.de(q);
            l.valorLinha = v - depois;
            v = depois;
        }
        // At zero or below, the previous average is kept; that is the "last average" the
        // negative-balance rules use.
        if (q > 0)
            media = Media{v, q};
        l.saldo = q;
        l.valor = v;
        l.media = media;
    }
}

struct Modelo
{
    std::map<int, QVector<Linha>> porProduto;  // dated lines of registered products, in order
    // Lines of registered products whose document has no date; they are counted, never applied.
    int semData = 0;
    QVector<QDate> semProduto;  // lines without a registered product (invalid: no date)
    // Each registered product's group, nullopt when it has none; its keys are also the test for
    // "registered".
    QHash<int, std::optional<int>> grupo;

    // State of a product after every line dated up to a day.
    Linha ate(int produto, const QDate &dia) const
    {
        // The lines are sorted by date, so the last one on or before dia is the state that day;
        // with none, or an unknown product, the zero Linha stands for an empty balance worth 0.
        Linha ultimo;
        const auto it = porProduto.find(produto);
        if (it == porProduto.end())
            return ultimo;
        for (const Linha &l : it->second)
            if (l.data <= dia)
                ultimo = l;
        return ultimo;
    }
};

// Reads entries and issues through the same column layout, then sorts and applies the rules per
// product. The product test comes before the date test, so a line with no registered product goes
// to semProduto even if it is undated.
Modelo calculaModelo(fb::Connection &c)
{
    Modelo m;
    const fb::ResultSet pr = c.select(QStringLiteral("SELECT I_PRODUTO, I_GRUPO FROM PRODUTOS"));
    for (int i = 0; i < pr.size(); ++i)
        m.grupo.insert(int(pr.at(i, 0).toInt()),
                       pr.at(i, 1).isNull() ? std::nullopt : std::optional<int>(int(pr.at(i, 1).toInt())));
    for (int tipo = 0; tipo < 2; ++tipo) {
        const QString t = tipo == 0 ? QStringLiteral("ENTRADAS") : QStringLiteral("SAIDAS");
        // Columns: date, document, item, product, quantity, value, sector. Entries take I.N_TOTAL
        // and a NULL sector cast to VARCHAR(6); issues take 0 and the document's IDSETOR.
        const fb::ResultSet rs = c.select(
            QStringLiteral("SELECT D.D_DATA, D.I_REGISTRO, I.I_ITEM, I.I_PRODUTO, I.N_QUANT, %1, %3 FROM %2 D "
                           "JOIN %2_ITENS I ON I.I_REGISTRO = D.I_REGISTRO")
                .arg(tipo == 0 ? QStringLiteral("I.N_TOTAL") : QStringLiteral("0"), t,
                     tipo == 0 ? QStringLiteral("CAST(NULL AS VARCHAR(6))") : QStringLiteral("D.IDSETOR")));
        for (int i = 0; i < rs.size(); ++i) {
            // An undated document yields an invalid QDate, which semProduto keeps as is.
            const QDate data = rs.at(i, 0).isNull() ? QDate() : rs.at(i, 0).toDate();
            if (rs.at(i, 3).isNull() || !m.grupo.contains(int(rs.at(i, 3).toInt()))) {
                m.semProduto << data;
                continue;
            }
            if (!data.isValid()) {
                ++m.semData;
                continue;
            }
            Linha l;
            l.data = data;
            l.tipo = tipo;
            l.registro = int(rs.at(i, 1).toInt());
            l.item = int(rs.at(i, 2).toInt());
            // Quantities become hundredths and totals cents, the units aplicaRegras works in.
            l.quant = rs.at(i, 4).toCents();
            l.total = rs.at(i, 5).toCents();
            l.setor = rs.at(i, 6).isNull() ? QString() : rs.at(i, 6).toString();
            m.porProduto[int(rs.at(i, 3).toInt())] << l;
        }
    }
    for (auto &[produto, linhas] : m.porProduto) {
        // The query order is not relied upon: sorting here is what puts a same-day entry before an
        // issue.
        std::sort(linhas.begin(), linhas.end(), [](const Linha &a, const Linha &b) { return a.chave() < b.chave(); });
        aplicaRegras(linhas);
    }
    return m;
}

// ---- The generated history ----

struct Gerador
{
    // Both inserts run in t, and nothing is visible until the caller commits it.
    fb::Transaction t;
    // The last document number used on each side; it is incremented before each insert, so
    // numbering runs from 1 upward unless the caller sets a starting point.
    int entradas = 0, saidas = 0;

    void entrada(const QVariant &data, const QVector<std::tuple<QVariant, qint64, qint64>> &itens)
    {
        ++entradas;
        // I_TIPO alternates with the document number (document 1 gets 2, document 2 gets 1), and
        // NOTANUMERO is "NF<n>", so a stock card shows " - NF NF<n>".
        t.execute(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, NOTANUMERO) "
                                 "VALUES (?, ?, ?, '000001', ?)"),
                  {entradas, 1 + entradas % 2, data.isNull() ? fb::Value() : fb::Value(data.toDate()),
                   QStringLiteral("NF%1").arg(entradas)});
        int item = 0;
        // Quantity and unit price are passed as hundredths and cents; a null product is stored as
        // NULL I_PRODUTO.
        for (const auto &[produto, quant, unitario] : itens)
            t.execute(QStringLiteral("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, "
                                     "N_UNITARIO) VALUES (?, ?, ?, ?, ?)"),
                      {entradas, ++item, produto.isNull() ? fb::Value() : fb::Value(produto.toInt()),
                       fb::Value::decimal(quant), fb::Value::decimal(unitario)});
    }
    void saida(const QVariant &data, const QVector<std::tuple<QVariant, qint64>> &itens)
    {
        ++saidas;
        // Every third issue has no sector; the others alternate, so issue 1 gets 000002 and issue
        // 2 gets 000001. These are the two sectors cadastros creates.
        t.execute(QStringLiteral("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA, IDREQUISITANTE, IDSETOR) "
                                 "VALUES (?, 3, ?, '000001', ?)"),
                  {saidas, data.isNull() ? fb::Value() : fb::Value(data.toDate()),
                   saidas % 3 == 0 ? fb::Value() : fb::Value(QStringLiteral("00000%1").arg(1 + saidas % 2))});
        int item = 0;
        for (const auto &[produto, quant] : itens)
            t.execute(QStringLiteral("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) "
                                     "VALUES (?, ?, ?, ?)"),
                      {saidas, ++item, produto.isNull() ? fb::Value() : fb::Value(produto.toInt()),
                       fb::Value::decimal(quant)});
    }
};

// The first day of the generated history; leituraDosSaldos and the monthly loop count from it.
const QDate Inicio(2024, 1, 1);
constexpr int Produtos = 8;

void cadastros(fb::Connection &c)
{
    for (int g = 1; g <= 3; ++g)
        c.execute(QStringLiteral("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (?, ?)"),
                  {g, QStringLiteral("GRUPO %1").arg(g)});
    // Products 1 to 7 fall in group 1 + p % 3 (product 1 in group 2, 2 in 3, 3 in 1); the last
    // product has none, which makes the fourth, groupless row of the monthly report.
    for (int p = 1; p <= Produtos; ++p)
        c.execute(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, UNIDADE, N_ESTOQUEMINIMO, "
                                 "N_ESTOQUEMAXIMO) VALUES (?, ?, ?, 'UNID.', ?, ?)"),
                  {p, QStringLiteral("PRODUTO %1").arg(p), p == Produtos ? fb::Value() : fb::Value(1 + p % 3),
                   fb::Value::decimal(1000), fb::Value::decimal(50000)});
    for (int t = 1; t <= 3; ++t)
        c.execute(QStringLiteral("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (?, ?)"),
                  {t, QStringLiteral("TIPO %1").arg(t)});
    // The supplier, requester and sectors carry the fixed ids Gerador writes.
    c.execute(QStringLiteral("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR) VALUES ('000001', 'FORNECEDOR UM')"));
    c.execute(QStringLiteral(
        "INSERT INTO REQUISITANTES (IDREQUISITANTE, REQUISITANTE) VALUES ('000001', 'REQUISITANTE UM')"));
    c.execute(QStringLiteral("INSERT INTO SETORES (IDSETOR, SETOR) VALUES ('000001', 'SETOR UM')"));
    c.execute(QStringLiteral("INSERT INTO SETORES (IDSETOR, SETOR) VALUES ('000002', 'SETOR DOIS')"));
}

// Two years of movements: several documents a day, issues of the exact
// balance (empty stock), beyond it, fractional quantities; dateless
// documents and lines without a product.
void geraHistorico(fb::Connection &c)
{
    cadastros(c);
    // A fixed seed gives the same history on every run; the counts asserted later on undated and
    // productless lines come from the fixed documents at the end, not from the random part.
    QRandomGenerator r(20240101);
    Gerador g{c.begin()};
    // The generator's own running quantity per product, used only to choose issues that empty the
    // stock or pass it.
    QHash<int, qint64> saldo;
    // Days advance by 1 to 3 over 24 months, with 1 to 3 documents of 1 to 3 items each.
    for (QDate dia = Inicio; dia < Inicio.addMonths(24); dia = dia.addDays(1 + int(r.bounded(3)))) {
        const int documentos = 1 + int(r.bounded(3));
        for (int d = 0; d < documentos; ++d) {
            const int itens = 1 + int(r.bounded(3));
            // About 45 in 100 documents are issues.
            if (r.bounded(100) < 45) {
                QVector<std::tuple<QVariant, qint64>> linhas;
                for (int i = 0; i < itens; ++i) {
                    const int p = 1 + int(r.bounded(Produtos));
                    const int sorte = int(r.bounded(100));
                    qint64 q = saldo.value(p);
                    // With a positive balance, 15 in 100 items take it whole, leaving exactly
                    // zero; with none, the roll falls to the next branch.
                    if (sorte < 15 && q > 0) {
                        // the whole balance
                    } else if (sorte < 25) {
                        // The positive part of the balance plus 1 to 500 hundredths, which always
                        // ends below zero.
                        q = std::max<qint64>(q, 0) + 1 + r.bounded(500);  // beyond it
                    } else {
                        // 1 up to max(half the balance, 300) hundredths, so small or negative
                        // balances still get issues of up to 3 units.
                        q = 1 + r.bounded(std::max<qint64>(q / 2, 300));
                    }
                    saldo[p] -= q;
                    linhas.append({p, q});
                }
                g.saida(dia, linhas);
            } else {
                QVector<std::tuple<QVariant, qint64, qint64>> linhas;
                for (int i = 0; i < itens; ++i) {
                    const int p = 1 + int(r.bounded(Produtos));
                    // A third of entries are fractional (1 to 999 hundredths) and the rest are
                    // whole (1 to 40 units); unit prices run from 1 to 9999 cents.
                    const qint64 q = r.bounded(3) == 0 ? 1 + r.bounded(999) : 100 * (1 + r.bounded(40));
                    linhas.append({p, q, 1 + r.bounded(9999)});
                    saldo[p] += q;
                }
                g.entrada(dia, linhas);
            }
        }
    }
    // Two undated entry lines and one undated issue line of registered products: the three lines
    // Modelo::semData counts.
    g.entrada(QVariant(), {{3, 500, 1234}, {4, 100, 1}});
    g.saida(QVariant(), {{3, 200}});
    g.entrada(QDate(2024, 6, 1), {{QVariant(), 700, 100}});
    g.saida(QDate(2024, 8, 1), {{QVariant(), 300}});  // both before the first position asked
    // A product that is not registered: its lines are listed apart, never summed.
    g.entrada(QDate(2025, 2, 10), {{99, 300, 250}});
    g.saida(QDate(2025, 2, 12), {{99, 100}});
    g.t.commit();
}

// Runs "report <database> <args>" and returns the exit code; stderr goes to erro when one is asked
// for, and is otherwise warned about on failure.
int rodaRelatorio(const QString &banco, const QStringList &args, QString *erro = nullptr)
{
    QByteArray out, err;
    const int rc = testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                       QStringList{QStringLiteral("report"), banco} + args, {}, &out, &err);
    if (erro)
        *erro = QString::fromUtf8(err);
    if (rc != 0 && !erro)
        qWarning() << err;
    return rc;
}

QList<QStringList> csv(const QString &arquivo)
{
    return apoio::leCsv(QString::fromUtf8(apoio::leArquivo(arquivo)));
}

} // namespace

class TestEstoque : public QObject
{
    Q_OBJECT

    // One database for the scenarios (a product each) and the refused commands.
    std::unique_ptr<testing::TestDatabase> m_db;
    // Each regras row takes the next product number, so rows share m_db without sharing balances.
    int m_produto = 0;
    std::unique_ptr<testing::TestDatabase> m_historico;  // the generated history, for the readings

private slots:
    void initTestCase() { m_db = std::make_unique<testing::TestDatabase>(testing::TestDatabase::Options::CurrentNoDm); }
    void cleanupTestCase()
    {
        m_db.reset();
        m_historico.reset();
    }
    void init() { testing::resetSharedState(); }

    // One line per document, in the order registered: "E day quantity unit",
    // "S day quantity", "-" for a document without a date. The expected
    // figures are worked by hand from the rules; the stock card the command
    // line writes must show them, and the model must agree.
    void regras_data()
    {
        QTest::addColumn<QString>("historico");
        QTest::addColumn<QString>("ultimaSaida");
        QTest::addColumn<QString>("ajustes");
        QTest::addColumn<QString>("saldo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("media");
        // 150,00 + 200,00 over 10.000 clips: 1.000 x 350,00 / 10.000 = 35,00 (not 1.000 x 0,04).
        QTest::newRow("clipes") << "E 1 5.000,00 0,03|E 2 5.000,00 0,04|S 3 1.000,00" << "35,00" << "0,00"
                                << "9.000,00" << "315,00" << "0,0350";
        // 1.999 x 70,00 / 2.000 = 69,965: half a cent, away from zero; the
        // unit left is worth the 0,03 that remains of the 70,00 paid.
        QTest::newRow("1.999 de 2.000") << "E 1 1.000,00 0,03|E 2 1.000,00 0,04|S 3 1.999,00" << "69,97" << "0,00"
                                        << "1,00" << "0,03" << "0,0300";
        // 100,00 over 3 units: 33,33; the two left are worth 66,67.
        QTest::newRow("100,00 / 3") << "E 1 1,00 33,34|E 1 2,00 33,33|S 2 1,00" << "33,33" << "0,00" << "2,00"
                                    << "66,67" << "33,3350";
        // Then 66,67 / 2 = 33,335 -> 33,34, and the last unit goes at exactly what is left.
        QTest::newRow("100,00 / 3 até zerar") << "E 1 1,00 33,34|E 1 2,00 33,33|S 2 1,00|S 3 1,00|S 4 1,00"
                                              << "33,33" << "0,00" << "0,00" << "0,00" << "33,3300";
        // 19,99 over 5 units: one at 3,998 -> 4,00; 15,99 for 4 (3,9975).
        QTest::newRow("média ponderada") << "E 1 3,00 3,33|E 2 2,00 5,00|S 3 1,00" << "4,00" << "0,00" << "4,00"
                                         << "15,99" << "3,9975";
        // Half a unit at 0,01 is 0,005: rounded away from zero.
        QTest::newRow("meio centavo") << "E 1 4,00 0,01|S 2 0,50" << "0,01" << "0,00" << "3,50" << "0,03"
                                      << "0,0086";
        // 1 @ 10,00, 2 out (the second at the last average: -1 worth -10,00),
        // then 1,01 @ 20,00 (20,20): 0,01 left at 20,00 = 0,20, so the entry
        // adjusts -10,00 (0,20 - (-10,00 + 20,20)); the 0,01 goes at 0,20.
        QTest::newRow("descoberto e entrada mais cara") << "E 1 1,00 10,00|S 2 2,00|E 3 1,01 20,00|S 4 0,01"
                                                        << "0,20" << "-10,00" << "0,00" << "0,00" << "20,0000";
        // -1 worth -10,00, then 2 @ 4,00 (8,00): 1 left at 4,00, adjustment
        // 4,00 - (-10,00 + 8,00) = 6,00.
        QTest::newRow("descoberto e entrada mais barata") << "E 1 1,00 10,00|S 2 2,00|E 3 2,00 4,00|S 4 1,00"
                                                          << "4,00" << "6,00" << "0,00" << "0,00" << "4,0000";
        // -1 worth -5,00 (the issue of 3 cost 15,00), then 1 @ 7,00: exactly
        // zero, worth 0,00; adjustment 0,00 - (-5,00 + 7,00) = -2,00.
        QTest::newRow("de volta a zero") << "E 1 2,00 5,00|S 2 3,00|E 3 1,00 7,00" << "15,00" << "-2,00" << "0,00"
                                         << "0,00" << "7,0000";
        // Never entered: 2 out at 0,00; then 3 @ 4,00: 1 left at 4,00,
        // adjustment 4,00 - (0,00 + 12,00) = -8,00.
        QTest::newRow("nunca entrou, sai e depois entra") << "S 1 2,00|E 2 3,00 4,00" << "0,00" << "-8,00"
                                                          << "1,00" << "4,00" << "4,0000";
        // Below zero at 0,035: -1 is -0,04 (half away), -2 is -0,07, -3 is
        // -0,105 -> -0,11; the lines 0,04, 0,03, 0,04 never drift from it.
        QTest::newRow("descoberto sem deriva")
            << "E 1 5.000,00 0,03|E 1 5.000,00 0,04|S 2 10.000,00|S 3 1,00|S 3 1,00|S 3 1,00" << "0,04" << "0,00"
            << "-3,00" << "-0,11" << "0,0350";
        // 2 at 5,00; 3 out leaves -1 worth -5,00, a cost of 15,00; 1 more from below zero at the
        // last 5,00 leaves -2 worth -10,00, a cost of -5,00 - (-10,00) = 5,00.
        QTest::newRow("saída além do saldo, depois a descoberto")
            << "E 1 2,00 5,00|S 2 3,00|S 3 1,00" << "5,00" << "0,00" << "-2,00" << "-10,00" << "5,0000";
        // The issue was typed first, on the same day: the entry still comes first.
        QTest::newRow("entrada antes da saída no mesmo dia")
            << "S 1 1,00|E 1 2,00 7,00" << "7,00" << "0,00" << "1,00" << "7,00" << "7,0000";
        // The undated entry takes no part in the balance: 2 at 5,00, then 1 out, leaves 1 worth
        // 5,00.
        QTest::newRow("documento sem data fica fora") << "E 1 2,00 5,00|E - 1,00 100,00|S 3 1,00" << "5,00"
                                                      << "0,00" << "1,00" << "5,00" << "5,0000";
    }

    void regras()
    {
        QFETCH(QString, historico);
        // Product without a group; m_produto advances even if the row fails.
        const int produto = ++m_produto;
        // The command line opens the database itself: this connection is closed before it runs.
        auto c = std::make_unique<fb::Connection>();
        c->open(m_db->params());
        c->execute(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE) VALUES (?, ?, 'UNID.')"),
                  {produto, QStringLiteral("PRODUTO %1").arg(produto)});
        QVector<Linha> datadas;
        {
            // Continues document numbers after what earlier rows inserted; here the counts equal
            // the highest numbers, since every document is numbered upward from 1.
            Gerador g{c->begin()};
            const fb::ResultSet n = c->select(QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM ENTRADAS), (SELECT COUNT(*) FROM SAIDAS) FROM RDB$DATABASE"));
            g.entradas = int(n.at(0, 0).toInt());
            g.saidas = int(n.at(0, 1).toInt());
            for (const QString &doc : historico.split(QLatin1Char('|'))) {
                const QStringList f = doc.split(QLatin1Char(' '));
                // The day number falls in the first month of the year, "-" gives a null QVariant,
                // and Gerador writes NULL for it.
                const QVariant dia = f.at(1) == QLatin1String("-") ? QVariant() : QVariant(QDate(2024, 1, f.at(1).toInt()));
                Linha l;
                l.data = dia.toDate();
                l.tipo = f.at(0) == QLatin1String("E") ? 0 : 1;
                // "5.000,00" becomes 500000 hundredths.
                l.quant = cents(f.at(2));
                if (l.tipo == 0) {
                    g.entrada(dia, {{produto, l.quant, cents(f.at(3))}});
                    l.registro = g.entradas;
                    // The model's entry value is quantity x unit rounded to the cent: 500000 x 3 /
                    // 100 = 15000, that is 150,00.
                    l.total = arredonda(__int128(l.quant) * cents(f.at(3)), 100);
                } else {
                    g.saida(dia, {{produto, l.quant}});
                    l.registro = g.saidas;
                }
                l.item = 1;
                // Undated documents are written to the database but left out of the model, as the
                // rules leave them out.
                if (!dia.isNull())
                    datadas << l;
            }
            g.t.commit();
        }
        c.reset();
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("ficha.csv"));
        // A card over the whole year that holds every dated document.
        QCOMPARE(rodaRelatorio(m_db->path(), {"ficha-estoque", "--product", QString::number(produto), "--from",
                                              "2024-01-01", "--to", "2024-12-31", "--format", "csv", "--output",
                                              arquivo}),
                 0);
        const QList<QStringList> linhas = csv(arquivo);
        QString ultimaSaida;
        qint64 ajustes = 0;
        int movimentos = 0;
        qsizetype final = -1;
        // Row 0 is the heading and the last row the total. The columns are date, document,
        // description, entry quantity, issue quantity, value, adjustment, balance, average and
        // balance value.
        for (qsizetype i = 1; i < linhas.size() - 1; ++i) {
            const QStringList &l = linhas.at(i);
            // Rows after SALDO FINAL no longer update ultimaSaida.
            if (l.at(2) == QLatin1String("SALDO FINAL"))
                final = i;
            if (l.at(1).startsWith(QLatin1String("Entrada")) || l.at(1).startsWith(QStringLiteral("Saída")))
                ++movimentos;
            // A non-empty issue-quantity cell marks an issue, and its value column is that issue's
            // cost.
            if (final < 0 && !l.at(4).isEmpty())
                ultimaSaida = l.at(5);
            // Blank adjustment cells read as 0, so all rows can be summed.
            ajustes += cents(l.at(6));
        }
        QVERIFY(final > 0);
        QTEST(ultimaSaida, "ultimaSaida");
        QTEST(fmt(ajustes), "ajustes");
        QTEST(linhas.at(final).at(7), "saldo");
        QTEST(linhas.at(final).at(8), "media");
        QTEST(linhas.at(final).at(9), "valor");
        // The total row carries the sum of the adjustments in the same column.
        QCOMPARE(linhas.last().at(6), fmt(ajustes));
        // Padded to three digits, for example "Total de Registros : 005".
        QCOMPARE(linhas.last().at(0), QStringLiteral("Total de Registros : %1").arg(movimentos, 3, 10, QLatin1Char('0')));
        // Every document, the undated one included, appears as one Entrada or Saída row.
        QCOMPARE(movimentos, historico.count(QLatin1Char('|')) + 1);

        // The model worked the same case.
        std::sort(datadas.begin(), datadas.end(), [](const Linha &a, const Linha &b) { return a.chave() < b.chave(); });
        aplicaRegras(datadas);
        QTEST(fmt(datadas.last().saldo), "saldo");
        QTEST(fmt(datadas.last().valor), "valor");
        QTEST(datadas.last().media.texto(), "media");
        // saldoAtual must also agree on quantity and value, read through a connection of its own.
        fb::Connection outra;
        outra.open(m_db->params());
        QCOMPARE(estoque::saldoAtual(outra, produto).quant, datadas.last().saldo);
        QCOMPARE(estoque::saldoAtual(outra, produto).valor, datadas.last().valor);
    }

    // Beyond 15 digits every report is refused with a message, never wrapped:
    // a sum of quantities, and an issue whose value (quantity x average)
    // passes 64 bits.
    void alemDeQuinzeDigitos_data()
    {
        QTest::addColumn<QString>("relatorio");
        QTest::addColumn<bool>("saidaEnorme");
        for (const char *r : {"posicao-estoque", "ficha-estoque", "movimentacao-mensal"}) {
            // 999.999.999.999.999 hundredths plus 100 more gives 1.000.000.000.000.099, sixteen
            // digits.
            QTest::addRow("soma de quantidades, %s", r) << QString::fromLatin1(r) << false;
            // 2^40 units of an item of 167.772,16 (2^24 cents): 2^64 cents.
            QTest::addRow("2^40 unidades, %s", r) << QString::fromLatin1(r) << true;
        }
    }

    void alemDeQuinzeDigitos()
    {
        QFETCH(QString, relatorio);
        QFETCH(bool, saidaEnorme);
        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        {
            fb::Connection c;
            c.open(db.params());
            cadastros(c);
            Gerador g{c.begin()};
            if (saidaEnorme) {
                // 1 unit at 16.777.216 cents; the issue of 2^40 units beyond it is valued at that
                // average, 2^40 x 2^24 = 2^64 cents.
                g.entrada(QDate(2024, 1, 1), {{1, 100, 16'777'216}});
                g.saida(QDate(2024, 1, 2), {{1, (qint64(1) << 40) * 100}});
            } else {
                g.entrada(QDate(2024, 1, 1), {{1, 999'999'999'999'999LL, 100}});
                g.entrada(QDate(2024, 1, 2), {{1, 100, 100}});
            }
            g.t.commit();
        }
        QTemporaryDir pasta;
        QStringList args{relatorio, "--format", "csv", "--output", pasta.filePath("r.csv")};
        if (relatorio == QLatin1String("ficha-estoque"))
            args << "--product" << "1" << "--from" << "2024-01-01" << "--to" << "2024-12-31";
        else if (relatorio == QLatin1String("movimentacao-mensal"))
            args << "--month" << "2024-01";
        QString erro;
        // A refusal means a non-zero exit, the message naming the product, and no output file at
        // all.
        QVERIFY(rodaRelatorio(db.path(), args, &erro) != 0);
        QVERIFY2(erro.contains(QStringLiteral("O saldo do produto 1 passa de 15 dígitos")), qPrintable(erro));
        QVERIFY(!QFileInfo::exists(pasta.filePath("r.csv")));
    }

    // Every stock report over a small history worked by hand: a maximum of 0
    // is no maximum, a minimum of 0 asks for no replenishment, and the line
    // of a product that is not registered is listed apart in each report.
    void outrosRelatorios()
    {
        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        fb::Connection c;
        c.open(db.params());
        c.execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'EXPEDIENTE')");
        c.execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (2, 'LIMPEZA')");
        int codigo = 0;
        for (const char *tipo : {"COMPRA", "DOAÇÃO", "CONSUMO"})
            c.execute("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (?, ?)", {++codigo, QString::fromUtf8(tipo)});
        c.execute("INSERT INTO SETORES (IDSETOR, SETOR) VALUES ('000001', 'SAÚDE')");
        c.execute("INSERT INTO SETORES (IDSETOR, SETOR) VALUES ('000002', 'EDUCAÇÃO')");
        // Minimum and maximum in whole units: paper 10/50, soap 10/none, clips none, pen 10/0,
        // pencil 0/0, eraser 0/none.
        c.execute("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, N_ESTOQUEMINIMO, N_ESTOQUEMAXIMO) "
                  "VALUES (1, 'PAPEL', 1, 10, 50)");
        c.execute("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, N_ESTOQUEMINIMO) VALUES (2, 'SABÃO', 2, 10)");
        c.execute("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO) VALUES (3, 'CLIPE', 1)");
        c.execute("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, N_ESTOQUEMINIMO, N_ESTOQUEMAXIMO) "
                  "VALUES (4, 'CANETA', 1, 10, 0)");
        c.execute("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, N_ESTOQUEMINIMO, N_ESTOQUEMAXIMO) "
                  "VALUES (5, 'LÁPIS', 2, 0, 0)");
        c.execute("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, N_ESTOQUEMINIMO) VALUES (6, 'BORRACHA', 2, 0)");
        {
            Gerador g{c.begin()};
            // Quantities and prices are in hundredths and cents: 1 clip at 0,50, dated before the
            // month, so it is the month's opening 0,50.
            g.entrada(QDate(2024, 12, 20), {{3, 100, 50}});  // December: the month's opening balance
            g.entrada(QDate(2025, 1, 10), {{1, 2000, 200}, {2, 500, 300}});  // type 1 (types alternate)
            g.entrada(QDate(2025, 1, 20), {{1, 1000, 500}});                 // type 2
            g.saida(QDate(2025, 1, 25), {{1, 2500}, {2, 100}});              // sector 000002: 75,00 + 3,00
            g.saida(QDate(2025, 1, 26), {{2, 100}});                         // sector 000001: 3,00
            g.saida(QDate(2025, 1, 27), {{2, 100}});                         // no sector: 3,00
            g.entrada(QDate(2025, 1, 21), {{4, 200, 100}, {5, 300, 100}});  // type 1
            g.entrada(QDate(2025, 1, 22), {{9, 200, 100}});                 // product 9 is not registered
            g.t.commit();
        }
        // Builds the report in process, on this connection, and joins each row's cells with '|'.
        auto linhas = [&c](reports::TipoEstoque tipo, const reports::ParametrosEstoque &p) {
            relatorio::Relatorio r(reports::definicaoEstoque(tipo, p, nullptr));
            r.abreConsulta(c);
            QStringList l;
            for (int i = 0; i < r.linhas(); ++i) {
                QStringList campos;
                for (int j = 0; j < r.definicao().colunas.size(); ++j)
                    campos << r.texto(i, j);
                l << campos.join(QLatin1Char('|'));
            }
            return l;
        };
        // The unregistered product's entry: 2 units at 1,00.
        const QString semProduto = QStringLiteral(
            "SEM PRODUTO: Entrada 000005/1 de 22/01/2025 (produto 000009 não cadastrado), quantidade 2,00, valor 2,00");
        reports::ParametrosEstoque p;
        // Any day of the month chooses the month. The entries are 40,00 + 15,00 + 5,00 = 60,00 of
        // type 1 and 50,00 of type 2; the issues cost 25 x 90,00 / 30 = 75,00 of paper plus 3,00
        // of soap each.
        p.mes = QDate(2025, 1, 15);
        QCOMPARE(linhas(reports::TipoEstoque::MensalSetores, p),
                 (QStringList{"Entradas|001|COMPRA|60,00", "Entradas|002|DOAÇÃO|50,00",
                              "Entradas||TOTAL DAS ENTRADAS|110,00", "Saídas||SEM SETOR|3,00",
                              "Saídas|000001|SAÚDE|3,00", "Saídas|000002|EDUCAÇÃO|78,00",
                              "Saídas||TOTAL DAS SAÍDAS|84,00", "Entradas||" + semProduto + "|"}));
        // Group 001: 0,50 + 92,00 - 75,00 = 17,50; group 002: 18,00 - 9,00 = 9,00.
        QCOMPARE(linhas(reports::TipoEstoque::Mensal, p),
                 (QStringList{"001|EXPEDIENTE|0,50|92,00|75,00|0,00|17,50", "002|LIMPEZA|0,00|18,00|9,00|0,00|9,00",
                              "|" + semProduto + "|||||"}));
        p.data = QDate(2025, 1, 31);
        // Paper: 30 for 90,00, 25 out at 75,00; the pen's maximum of 0 and
        // the pencil's are none (no "ACIMA DO MÁXIMO").
        QCOMPARE(linhas(reports::TipoEstoque::Posicao, p),
                 (QStringList{"000001|PAPEL|001||5,00|3,0000|15,00|10,00|50,00|ABAIXO DO MÍNIMO",
                              "000003|CLIPE|001||1,00|0,5000|0,50|||",
                              "000004|CANETA|001||2,00|1,0000|2,00|10,00|0,00|ABAIXO DO MÍNIMO",
                              "|TOTAL DO GRUPO EXPEDIENTE|001||||17,50|||",
                              "000002|SABÃO|002||2,00|3,0000|6,00|10,00||ABAIXO DO MÍNIMO",
                              "000005|LÁPIS|002||3,00|1,0000|3,00|0,00|0,00|",
                              "000006|BORRACHA|002||0,00|0,0000|0,00|0,00||",
                              "|TOTAL DO GRUPO LIMPEZA|002||||9,00|||",
                              "|" + semProduto + "|||2,00|||||SEM PRODUTO"}));
        // Paper: 5 left, 45 to the maximum at the last 5,00; soap: 2 left, no
        // maximum, 8 to the minimum at 3,00; the pen's maximum of 0 is none:
        // 8 to the minimum. Clips have no minimum; pencil and eraser a
        // minimum of 0 and no negative balance.
        QCOMPARE(linhas(reports::TipoEstoque::Reposicao, p),
                 (QStringList{"000001|PAPEL|001||5,00|10,00|50,00|45,00|5,00|225,00",
                              "000004|CANETA|001||2,00|10,00|0,00|8,00|1,00|8,00",
                              "000002|SABÃO|002||2,00|10,00||8,00|3,00|24,00", "|" + semProduto + "||||||||"}));
        // The count sheet also ends with the productless line.
        QCOMPARE(linhas(reports::TipoEstoque::Contagem, p).last(), "|" + semProduto + "|||");
        {
            // The count sheet: a page per group, rows tall enough to write in.
            relatorio::Relatorio r(reports::definicaoEstoque(reports::TipoEstoque::Contagem, p, nullptr));
            r.abreConsulta(c);
            relatorio::Documento doc(r);
            // Two groups give two pages; the first holds the group 1 heading and its three
            // products.
            QCOMPARE(doc.paginas(), 2);
            QCOMPARE(doc.linhasNaPagina(0), 4);  // heading and three products of group 1
            QCOMPARE(r.texto(doc.primeiraLinha(1), 1), QStringLiteral("GRUPO 002 - LIMPEZA"));
            // 7.0 is the least detail height accepted, so each row leaves room to write a count by
            // hand.
            QVERIFY(doc.alturaDetalhe() >= 7.0);
            QCOMPARE(r.definicao().assinaturas,
                     (QStringList{"Contado por", "Conferido por", "Data"}));
        }
        // Filtered to group 1, the count sheet drops group 2 and the productless line.
        p.grupo = 1;
        QCOMPARE(linhas(reports::TipoEstoque::Contagem, p),
                 (QStringList{"|GRUPO 001 - EXPEDIENTE|||", "000001|PAPEL||5,00|______________________________",
                              "000003|CLIPE||1,00|______________________________",
                              "000004|CANETA||2,00|______________________________"}));
        // Grouped, the line without a registered product belongs to no group.
        QCOMPARE(linhas(reports::TipoEstoque::Mensal, p), QStringList{"001|EXPEDIENTE|0,50|92,00|75,00|0,00|17,50"});

        // The stock card names its product; an entry without an invoice number has no "NF".
        c.execute("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR) VALUES (6, 1, '2025-01-28', '000001')");
        c.execute("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (6, 1, 3, 1, 0.5)");
        p.produto = 3;
        p.de = QDate(2025, 1, 1);
        p.ate = QDate(2025, 1, 31);
        // SALDO ANTERIOR is the December clip; the product's unit is blank because it was inserted
        // without one, and the entry shows only its supplier.
        QCOMPARE(linhas(reports::TipoEstoque::Ficha, p),
                 (QStringList{"|Produto 000003|CLIPE - Unidade:  - Grupo: 001 - EXPEDIENTE|||||||",
                              "01/01/2025||SALDO ANTERIOR|||||1,00|0,5000|0,50",
                              "28/01/2025|Entrada 000006/1|Fornecedor: 000001|1,00||0,50||2,00|0,5000|1,00",
                              "31/01/2025||SALDO FINAL|||||2,00|0,5000|1,00"}));
    }

    void indicesNoBancoNovo()
    {
        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        fb::Connection c;
        c.open(db.params());
        // The IX_ indexes on a new database outside HISTORICO, one row per index column, sorted so
        // the list compares exactly.
        const fb::ResultSet r = c.select(
            "SELECT TRIM(I.RDB$INDEX_NAME) || ':' || TRIM(I.RDB$RELATION_NAME) || '.' || TRIM(S.RDB$FIELD_NAME) "
            "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
            "WHERE I.RDB$INDEX_NAME STARTING WITH 'IX_' AND I.RDB$RELATION_NAME <> 'HISTORICO' ORDER BY 1");
        QStringList l;
        for (int i = 0; i < r.size(); ++i)
            l << r.at(i, 0).toString();
        QCOMPARE(l, (QStringList{"IX_ENTRADAS_DATA:ENTRADAS.D_DATA", "IX_ENTRADAS_ITENS_PRODUTO:ENTRADAS_ITENS.I_PRODUTO",
                                 "IX_SAIDAS_DATA:SAIDAS.D_DATA", "IX_SAIDAS_ITENS_PRODUTO:SAIDAS_ITENS.I_PRODUTO"}));
    }

    // The generator of the benchmarks: the lines asked for, product 1's share,
    // and a position that adds up.
    void geradorEmMassa()
    {
        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        QByteArray err;
        // "bulk" generates 50 products and 2000 item lines over two years, 300 of them for product
        // 1; the queries below count each of these.
        QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                     {"bulk", db.path(), "--products", "50", "--lines", "2000", "--years", "2",
                                      "--product-one-lines", "300"},
                                     {}, nullptr, &err),
                 0);
        fb::Connection c;
        c.open(db.params());
        const auto n = [&c](const char *sql) { return c.select(QString::fromLatin1(sql)).at(0, 0).toInt(); };
        QCOMPARE(n("SELECT (SELECT COUNT(*) FROM ENTRADAS_ITENS) + (SELECT COUNT(*) FROM SAIDAS_ITENS) FROM RDB$DATABASE"),
                 2000);
        QCOMPARE(n("SELECT (SELECT COUNT(*) FROM ENTRADAS_ITENS WHERE I_PRODUTO = 1) + (SELECT COUNT(*) FROM "
                   "SAIDAS_ITENS WHERE I_PRODUTO = 1) FROM RDB$DATABASE"),
                 300);
        QCOMPARE(n("SELECT COUNT(*) FROM PRODUTOS"), 50);
        // Issues dated more than 600 days apart show the two years are spread over.
        QVERIFY(n("SELECT DATEDIFF(DAY FROM MIN(D_DATA) TO MAX(D_DATA)) FROM SAIDAS") > 600);
    }

    void linhaDeComando_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mensagem");
        // Each row must fail with its message; '@' stands for a temporary folder that must stay
        // empty.
        QTest::newRow("nome") << QStringList{"estoque", "--format", "csv", "--output", "@/r.csv"}
                              << "relatório \"estoque\" desconhecido";
        QTest::newRow("data") << QStringList{"posicao-estoque", "--date", "2024-02-30", "--format", "csv",
                                             "--output", "@/r.csv"}
                              << "data inválida: \"2024-02-30\"";
        QTest::newRow("mês") << QStringList{"movimentacao-mensal", "--month", "2024-13", "--format", "csv",
                                            "--output", "@/r.csv"}
                             << "mês inválido";
        // The output folder does not exist.
        QTest::newRow("pasta") << QStringList{"reposicao", "--format", "pdf", "--output", "@/nao/existe/r.pdf"}
                               << "não existe";
        QTest::newRow("formato") << QStringList{"reposicao", "--format", "doc", "--output", "@/r.doc"}
                                 << "formato inválido";
        QTest::newRow("ficha sem produto") << QStringList{"ficha-estoque", "--format", "csv", "--output", "@/r.csv"}
                                           << "Informe o produto da ficha de estoque.";
        QTest::newRow("produto desconhecido")
            << QStringList{"ficha-estoque", "--product", "999", "--format", "csv", "--output", "@/r.csv"}
            << "Produto 999 não cadastrado.";
        QTest::newRow("grupo desconhecido")
            << QStringList{"posicao-estoque", "--group", "99", "--format", "csv", "--output", "@/r.csv"}
            << "Grupo 99 não cadastrado.";
        QTest::newRow("grupo desconhecido no mês")
            << QStringList{"movimentacao-mensal-setores", "--month", "2024-01", "--group", "99", "--format", "csv",
                           "--output", "@/r.csv"}
            << "Grupo 99 não cadastrado.";
        QTest::newRow("mês na posição") << QStringList{"posicao-estoque", "--month", "2024-01", "--format", "csv",
                                                       "--output", "@/r.csv"}
                                        << "o relatório \"posicao-estoque\" não usa --month.";
        QTest::newRow("data na ficha") << QStringList{"ficha-estoque", "--product", "1", "--date", "2024-01-01",
                                                      "--format", "csv", "--output", "@/r.csv"}
                                       << "o relatório \"ficha-estoque\" não usa --date.";
        QTest::newRow("grupo num relatório de cadastro")
            << QStringList{"produtos", "--group", "1", "--format", "csv", "--output", "@/r.csv"}
            << "o relatório \"produtos\" não usa --group.";
    }

    void linhaDeComando()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, mensagem);
        QTemporaryDir pasta;
        for (QString &a : args)
            a.replace(QLatin1Char('@'), pasta.path());
        QString erro;
        QVERIFY(rodaRelatorio(m_db->path(), args, &erro) != 0);
        QVERIFY2(erro.contains(mensagem), qPrintable(erro));
        // A refused command writes nothing, not even a partial file.
        QVERIFY(QDir(pasta.path()).isEmpty());
    }

    void lista()
    {
        QByteArray out;
        QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL), {"report", "--list"}, {}, &out), 0);
        // --list prints one report name per line.
        const QStringList nomes = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const char *n : {"produtos", "entradas", "saidas", "usuarios", "posicao-estoque", "ficha-estoque",
                              "movimentacao-mensal", "movimentacao-mensal-setores", "reposicao", "folha-contagem",
                              "historico", "requisicoes-pendentes", "requisicoes", "consumo-setor"})
            QVERIFY2(nomes.contains(QLatin1String(n)), n);
        // 22 names in all; only the fourteen above are checked by name.
        QCOMPARE(nomes.size(), 22);
    }

    // The balances of every product read the lines and the documents apart:
    // the same lines, in the same order, as the join reads, registers far
    // apart included.
    void leituraDosSaldos_data()
    {
        QTest::addColumn<QDate>("ate");
        QTest::newRow("antes do histórico") << Inicio.addDays(-1);
        QTest::newRow("primeiro dia") << Inicio;
        QTest::newRow("meio") << QDate(2024, 9, 15);
        QTest::newRow("depois do histórico") << Inicio.addYears(3);
    }

    void leituraDosSaldos()
    {
        QFETCH(QDate, ate);
        // Built once, on the first row, and kept for the later rows until cleanupTestCase.
        if (!m_historico) {
            m_historico = std::make_unique<testing::TestDatabase>(testing::TestDatabase::Options::CurrentNoDm);
            fb::Connection c;
            c.open(m_historico->params());
            geraHistorico(c);
            Gerador g{c.begin()};
            // Entries continue after the highest number; issues jump to 9.000.001 and 20.000.001,
            // far from the rest.
            g.entradas = int(c.select(QStringLiteral("SELECT MAX(I_REGISTRO) FROM ENTRADAS")).at(0, 0).toInt());
            g.saidas = 9'000'000;
            // A dated issue with a productless line next to a registered one.
            g.saida(QDate(2024, 9, 15), {{2, 150}, {QVariant(), 100}});
            g.saidas = 20'000'000;
            // An undated issue: with the three of geraHistorico, four undated lines.
            g.saida(QVariant(), {{5, 100}});
            g.entrada(QDate(2025, 3, 3), {{2, 100, 900}});
            g.t.commit();
        }
        fb::Connection c;
        c.open(m_historico->params());
        estoque::Filtro f;
        f.ate = ate;
        // le and leSaldos read the same history in two ways; leSaldos' dia is a Julian day, so it
        // is compared with toJulianDay().
        const estoque::Historico h = estoque::le(c, f);
        const estoque::Linhas l = estoque::leSaldos(c, ate);
        QCOMPARE(qsizetype(l.datadas.size()), h.movimentos.size());
        for (size_t i = 0; i < l.datadas.size(); ++i) {
            const estoque::Linha &a = l.datadas[i];
            const estoque::Movimento &b = h.movimentos.at(qsizetype(i));
            QCOMPARE(std::make_tuple(a.produto, qint64(a.dia), a.entrada, a.registro, a.item, a.quant, a.total),
                     std::make_tuple(b.produto, b.data.toJulianDay(), b.entrada, b.registro, b.item, b.quant, b.total));
        }
        auto iguais = [](const QVector<estoque::Movimento> &x, const QVector<estoque::Movimento> &y) {
            QCOMPARE(x.size(), y.size());
            for (qsizetype i = 0; i < x.size(); ++i) {
                const estoque::Movimento &a = x.at(i), &b = y.at(i);
                QCOMPARE(std::make_tuple(a.produto, a.temProduto, a.data, a.entrada, a.registro, a.item, a.quant, a.total),
                         std::make_tuple(b.produto, b.temProduto, b.data, b.entrada, b.registro, b.item, b.quant, b.total));
            }
        };
        iguais(l.semData, h.semData);
        iguais(l.semProduto, h.semProduto);
        // From that day on, the far-numbered issue must be read like any other.
        if (ate >= QDate(2024, 9, 15))
            QVERIFY(std::any_of(l.datadas.begin(), l.datadas.end(), [](const estoque::Linha &x) { return x.registro == 9'000'001; }));
        QCOMPARE(l.semData.size(), 4);
        // saldosAte for all products at once must equal saldoAtual per product, including both
        // parts of the average.
        const QHash<int, estoque::Saldo> s = estoque::saldosAte(c, ate);
        for (int p = 1; p <= Produtos; ++p) {
            const estoque::Saldo esperado = estoque::saldoAtual(c, p, ate);
            QCOMPARE(std::make_tuple(s.value(p).quant, s.value(p).valor, s.value(p).mediaValor, s.value(p).mediaQuant),
                     std::make_tuple(esperado.quant, esperado.valor, esperado.mediaValor, esperado.mediaQuant));
        }
    }

    // The generated history recomputed by the model, against the position,
    // the stock cards and 24 monthly reports written by the command line.
    void historicoGerado()
    {
        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        Modelo modelo;
        {
            fb::Connection c;
            c.open(db.params());
            geraHistorico(c);
            modelo = calculaModelo(c);
        }
        // The history holds every case the rules speak of.
        int mesmoDia = 0, negativos = 0, zerados = 0, ajustes = 0;
        for (const auto &[p, linhas] : modelo.porProduto)
            for (int i = 0; i < linhas.size(); ++i) {
                const Linha &l = linhas.at(i);
                negativos += l.saldo < 0;
                zerados += l.saldo == 0 && l.tipo == 1;
                ajustes += l.ajuste != 0;
                mesmoDia += i > 0 && l.tipo == 1 && linhas.at(i - 1).tipo == 0 && linhas.at(i - 1).data == l.data;
                // The balance is its quantity at the average, within a cent; empty is worth nothing.
                const __int128 exato = __int128(l.saldo) * l.media.valor;
                QVERIFY(l.media.quant == 0 ? l.valor == 0
                                           : (exato - __int128(l.valor) * l.media.quant <= l.media.quant
                                              && __int128(l.valor) * l.media.quant - exato <= l.media.quant));
            }
        QVERIFY(mesmoDia > 0);
        QVERIFY(negativos > 0);
        QVERIFY(zerados > 0);
        QVERIFY(ajustes > 0);
        // The three undated lines of registered products written at the end of geraHistorico.
        QCOMPARE(modelo.semData, 3);
        QCOMPARE(modelo.semProduto.size(), 4);

        QTemporaryDir pasta;
        // A position inside the history and one at its end.
        for (const QDate &dia : {QDate(2024, 9, 15), QDate(2025, 12, 31)}) {
            const QString arquivo = pasta.filePath(QStringLiteral("posicao.csv"));
            QCOMPARE(rodaRelatorio(db.path(), {"posicao-estoque", "--date", dia.toString(Qt::ISODate), "--format",
                                              "csv", "--output", arquivo}),
                     0);
            const QList<QStringList> linhas = csv(arquivo);
            QCOMPARE(linhas.first().at(6), QStringLiteral("Valor do Saldo"));
            QMap<int, __int128> grupos;
            __int128 geral = 0;
            int produtos = 0, grupoTotais = 0, semData = 0, semProduto = 0;
            std::optional<int> grupoAtual;
            // Rows are told apart by column 9 (SEM DATA, SEM PRODUTO) or an empty code (a group
            // total); a product row sets grupoAtual, so the following total is checked against its
            // group, with -1 standing for no group.
            for (int i = 1; i < linhas.size() - 1; ++i) {
                const QStringList &l = linhas.at(i);
                if (l.at(9) == QLatin1String("SEM DATA")) {
                    ++semData;
                } else if (l.at(9) == QLatin1String("SEM PRODUTO")) {
                    ++semProduto;
                    QVERIFY(l.at(1).startsWith(QLatin1String("SEM PRODUTO: ")));
                    QVERIFY(l.at(6).isEmpty());
                } else if (l.at(0).isEmpty()) {
                    ++grupoTotais;
                    QVERIFY(l.at(1).startsWith(QLatin1String("TOTAL DO")));
                    // A group total must equal the sum of the model's values for its products.
                    QCOMPARE(cents(l.at(6)), qint64(grupos.value(grupoAtual.value_or(-1))));
                } else {
                    ++produtos;
                    const int p = l.at(0).toInt();
                    grupoAtual = modelo.grupo.value(p);
                    const Linha m = modelo.ate(p, dia);
                    QCOMPARE(l.at(4), fmt(m.saldo));
                    QCOMPARE(l.at(5), m.media.texto());
                    QCOMPARE(l.at(6), fmt(m.valor));
                    QCOMPARE(l.at(9) == QLatin1String("SALDO NEGATIVO"), m.saldo < 0);
                    // The value has the sign of the quantity.
                    const qint64 valor = cents(l.at(6)), saldo = cents(l.at(4));
                    // Zero quantity is worth 0,00; otherwise the value never has the opposite
                    // sign.
                    QVERIFY(saldo == 0 ? valor == 0 : saldo > 0 ? valor >= 0 : valor <= 0);
                    grupos[grupoAtual.value_or(-1)] += m.valor;
                    geral += m.valor;
                }
            }
            QCOMPARE(produtos, Produtos);
            // Three groups and the groupless product.
            QCOMPARE(grupoTotais, 4);
            QCOMPARE(semData, modelo.semData);
            // Productless lines up to the day, undated ones included.
            QCOMPARE(semProduto, int(std::count_if(modelo.semProduto.begin(), modelo.semProduto.end(),
                                                   [&](const QDate &d) { return !d.isValid() || d <= dia; })));
            QCOMPARE(linhas.last().first(), QStringLiteral("Total de Registros : %1").arg(Produtos, 3, 10, QLatin1Char('0')));
            QCOMPARE(cents(linhas.last().at(6)), qint64(geral));
        }

        // Stock cards over a period inside the history.
        const QDate de(2024, 7, 1), ate(2025, 6, 30);
        for (int p = 1; p <= Produtos; ++p) {
            const QString arquivo = pasta.filePath(QStringLiteral("ficha.csv"));
            QCOMPARE(rodaRelatorio(db.path(), {"ficha-estoque", "--product", QString::number(p), "--from",
                                              de.toString(Qt::ISODate), "--to", ate.toString(Qt::ISODate),
                                              "--format", "csv", "--output", arquivo}),
                     0);
            const QList<QStringList> linhas = csv(arquivo);
            // The model's lines dated inside the period, in the order the card must list them.
            QVector<Linha> esperadas;
            for (const Linha &l : modelo.porProduto[p])
                if (l.data >= de && l.data <= ate)
                    esperadas << l;
            QCOMPARE(linhas.at(1).at(1), QStringLiteral("Produto %1").arg(p, 6, 10, QLatin1Char('0')));
            QVERIFY(linhas.at(1).at(2).startsWith(QStringLiteral("PRODUTO %1 - Unidade: UNID. - Grupo: ").arg(p)));
            // The opening row is the state on the day before the period.
            const Linha antes = modelo.ate(p, de.addDays(-1));
            QCOMPARE(linhas.at(2).at(2), QStringLiteral("SALDO ANTERIOR"));
            QCOMPARE(linhas.at(2).at(7), fmt(antes.saldo));
            QCOMPARE(linhas.at(2).at(8), antes.media.texto());
            QCOMPARE(linhas.at(2).at(9), fmt(antes.valor));
            for (int i = 0; i < esperadas.size(); ++i) {
                const QStringList &l = linhas.at(3 + i);
                const Linha &m = esperadas.at(i);
                QCOMPARE(l.at(0), m.data.toString(QStringLiteral("dd/MM/yyyy")));
                // Entries put their quantity in column 3, issues in column 4.
                QCOMPARE(l.at(m.tipo == 0 ? 3 : 4), fmt(m.quant));
                QCOMPARE(l.at(5), fmt(m.valorLinha));
                // A zero adjustment is left blank.
                QCOMPARE(l.at(6), m.ajuste == 0 ? QString() : fmt(m.ajuste));
                QCOMPARE(l.at(7), fmt(m.saldo));
                QCOMPARE(l.at(8), m.media.texto());
                QCOMPARE(l.at(9), fmt(m.valor));
                QCOMPARE(l.at(2).contains(QLatin1String("SALDO NEGATIVO")), m.saldo < 0);
                // Only entries carry " - NF NF<n>", from the numbers Gerador writes.
                QCOMPARE(l.at(2).contains(QLatin1String(" - NF NF")), m.tipo == 0);
            }
            // SALDO FINAL follows immediately after the period's lines.
            const QStringList &final = linhas.at(3 + esperadas.size());
            QCOMPARE(final.at(2), QStringLiteral("SALDO FINAL"));
            const Linha depois = modelo.ate(p, ate);
            QCOMPARE(final.at(7), fmt(depois.saldo));
            QCOMPARE(final.at(9), fmt(depois.valor));
        }
        // No card for a product that does not exist.
        QString erro;
        QVERIFY(rodaRelatorio(db.path(), {"ficha-estoque", "--product", "99", "--format", "csv", "--output",
                                          pasta.filePath("f99.csv")}, &erro) != 0);
        QVERIFY2(erro.contains(QStringLiteral("Produto 99 não cadastrado.")), qPrintable(erro));

        // 24 months: each closing is the next opening, to the cent; opening +
        // entries - issues + adjustments = closing; and every figure of a
        // group is the model's.
        auto grupoDe = [&](int produto) {
            const std::optional<int> g = modelo.grupo.value(produto);
            return g ? QStringLiteral("GRUPO %1").arg(*g) : QStringLiteral("SEM GRUPO");
        };
        // Each group's closing, so that the next month's opening can be checked against it; the
        // first month expects 0.
        QMap<QString, qint64> fechamentoAnterior;
        int mesesComAjuste = 0;
        for (int mes = 0; mes < 24; ++mes) {
            const QDate inicio = Inicio.addMonths(mes), fim = inicio.addMonths(1).addDays(-1);
            const QString arquivo = pasta.filePath(QStringLiteral("mensal.csv"));
            QCOMPARE(rodaRelatorio(db.path(), {"movimentacao-mensal", "--month", inicio.toString("yyyy-MM"), "--format",
                                              "csv", "--output", arquivo}),
                     0);
            const QList<QStringList> linhas = csv(arquivo);
            QCOMPARE(linhas.first(), (QStringList{"Código", "Grupo", "Saldo Anterior", "Entradas", "Saídas",
                                                  "Ajustes de Custo", "Saldo Atual"}));
            // Each group's totals are summed from the model, product by product.
            QMap<QString, std::array<qint64, 5>> esperado;  // opening, entries, issues, adjustments, closing
            for (const auto &[produto, ls] : modelo.porProduto) {
                auto &e = esperado[grupoDe(produto)];
                e[0] += modelo.ate(produto, inicio.addDays(-1)).valor;
                e[4] += modelo.ate(produto, fim).valor;
                for (const Linha &l : ls)
                    if (l.data >= inicio && l.data <= fim) {
                        e[l.tipo == 0 ? 1 : 2] += l.valorLinha;
                        e[3] += l.ajuste;
                    }
            }
            // The summary, labelled as the total, then the two signature lines.
            QCOMPARE(linhas.size() >= 4, true);
            // The last three rows are the summary and two signature lines; group rows come before
            // them.
            const qsizetype sumario = linhas.size() - 3;
            // Four group rows, so "004".
            QCOMPARE(linhas.at(sumario).at(0), QStringLiteral("TOTAL GERAL - Total de Registros : 004"));
            QCOMPARE(linhas.at(sumario + 1).at(0), QStringLiteral("Responsável pelo almoxarifado: ______________________________"));
            QCOMPARE(linhas.at(sumario + 2).at(0), QStringLiteral("Contador(a): ______________________________"));
            int grupos = 0, semProduto = 0;
            std::array<qint64, 5> soma{};
            for (qsizetype i = 1; i < sumario; ++i) {
                const QStringList &l = linhas.at(i);
                // Productless rows are not summed; they only count against the model's lines dated
                // in the month.
                if (l.at(1).startsWith(QLatin1String("SEM PRODUTO: "))) {
                    ++semProduto;
                    continue;
                }
                ++grupos;
                const QString grupo = l.at(1);
                std::array<qint64, 5> v;
                for (int j = 0; j < 5; ++j) {
                    v[j] = cents(l.at(2 + j));
                    QCOMPARE(v[j], esperado.value(grupo)[j]);
                    soma[j] += v[j];
                }
                QCOMPARE(v[0], fechamentoAnterior.value(grupo, 0));
                // Within each group row the figures must close: opening + entries - issues +
                // adjustments = closing.
                QCOMPARE(v[0] + v[1] - v[2] + v[3], v[4]);
                mesesComAjuste += v[3] != 0;
                fechamentoAnterior[grupo] = v[4];
            }
            QCOMPARE(grupos, 4);  // three groups and the products without one
            QCOMPARE(semProduto, int(std::count_if(modelo.semProduto.begin(), modelo.semProduto.end(), [&](const QDate &d) {
                         return d.isValid() && d >= inicio && d <= fim;
                     })));
            for (int j = 0; j < 5; ++j)
                QCOMPARE(cents(linhas.at(sumario).at(2 + j)), soma[j]);
        }
        QVERIFY(mesesComAjuste > 0);

        // Consumption by sector over a year inside the history, whole and
        // filtered: every issue of a registered product, dated in the period,
        // at the cost the rules give it, per sector, group and product.
        struct Filtro
        {
            QStringList args;
            QString setor;
            std::optional<int> grupo;
        };
        // The whole report, sector "2" (stored as 000002) and group 2.
        for (const Filtro &f : {Filtro{{}, {}, std::nullopt}, Filtro{{"--sector", "2"}, "000002", std::nullopt},
                                Filtro{{"--group", "2"}, {}, 2}}) {
            // std::map orders the keys as the report is expected to: the empty sector (SEM SETOR)
            // first, group -1 (SEM GRUPO) first, then ascending codes.
            std::map<QString, std::map<int, std::map<int, std::pair<qint64, qint64>>>> esperado;
            for (const auto &[produto, ls] : modelo.porProduto) {
                const std::optional<int> g = modelo.grupo.value(produto);
                if (f.grupo && g != f.grupo)
                    continue;
                for (const Linha &l : ls)
                    if (l.tipo == 1 && l.data >= de && l.data <= ate && (f.setor.isEmpty() || l.setor == f.setor)) {
                        auto &e = esperado[l.setor][g.value_or(-1)][produto];
                        e.first += l.quant;
                        e.second += l.valorLinha;
                    }
            }
            QStringList linhasEsperadas{"Setor / Grupo|Produto|Descrição|Quantidade|Valor"};
            qint64 geral = 0;
            int registros = 0;
            for (const auto &[setor, grupos] : esperado) {
                // Sector heading: SEM SETOR, or the sector's name as cadastros registered it.
                linhasEsperadas << setor + "||" + (setor.isEmpty() ? QString("SEM SETOR")
                                                                   : setor == "000001" ? "SETOR: SETOR UM" : "SETOR: SETOR DOIS")
                                       + "||";
                qint64 doSetor = 0;
                for (const auto &[grupo, produtos] : grupos) {
                    // A group heading such as "002||GRUPO: GRUPO 2||"; the groupless one becomes
                    // "||SEM GRUPO||".
                    linhasEsperadas << (grupo < 0 ? QString("|||") : QString("%1||GRUPO: GRUPO %2||").arg(grupo, 3, 10, QChar('0')).arg(grupo));
                    if (grupo < 0)
                        linhasEsperadas.last() = "||SEM GRUPO||";
                    qint64 doGrupo = 0;
                    for (const auto &[produto, soma] : produtos) {
                        // Product code padded to six digits, its summed quantity, and its summed
                        // cost.
                        linhasEsperadas << QString("|%1|PRODUTO %2|%3|%4")
                                               .arg(produto, 6, 10, QChar('0')).arg(produto).arg(fmt(soma.first), fmt(soma.second));
                        doGrupo += soma.second;
                        ++registros;
                    }
                    linhasEsperadas << "||TOTAL DO GRUPO||" + fmt(doGrupo);
                    doSetor += doGrupo;
                }
                linhasEsperadas << "||TOTAL DO SETOR||" + fmt(doSetor);
                geral += doSetor;
            }
            // Enough product rows for the comparison to mean something: more than 12 unfiltered
            // and more than 3 filtered.
            QVERIFY(registros > (f.args.isEmpty() ? 12 : 3));
            const QString arquivo = pasta.filePath(QStringLiteral("consumo.csv"));
            QCOMPARE(rodaRelatorio(db.path(), QStringList{"consumo-setor", "--from", de.toString(Qt::ISODate), "--to",
                                                          ate.toString(Qt::ISODate), "--format", "csv", "--output", arquivo}
                                                  + f.args),
                     0);
            QList<QStringList> lidas = csv(arquivo);
            // The last row is the general total; all the others, the heading included, are
            // compared as '|'-joined text.
            const QStringList total = lidas.takeLast();
            QStringList juntas;
            for (const QStringList &l : lidas)
                juntas << l.join('|');
            QCOMPARE(juntas, linhasEsperadas);
            QCOMPARE(total.first(), QStringLiteral("TOTAL GERAL - Total de Registros : %1").arg(registros, 3, 10, QChar('0')));
            QCOMPARE(total.last(), fmt(geral));
        }
    }
};

QUORVANE_TEST_MAIN(TestEstoque)
#include "test_estoque.moc"

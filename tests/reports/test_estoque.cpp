// Stock balances at weighted average cost: hand-worked scenarios of each rule,
// and an independent recomputation over a generated history compared to the
// cent with what quorvane-db report writes (position, stock card) and with
// the monthly report over 24 months.

#include "support/platform/TesteMain.h"
#include "Apoio.h"

#include "movements/Estoque.h"
#include "platform/data/Formatos.h"
#include "reports/RelatoriosEstoque.h"

#include <QRandomGenerator>

#include <map>
#include <tuple>

namespace {

const QString Dec = relatorio::FormatoDecimal;

QString fmt(qint64 c)
{
    return formatos::centavos(Dec, c);
}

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
    __int128 q = n / d;
    const __int128 r = n % d;
    if (2 * (r < 0 ? -r : r) >= d)
        q += n < 0 ? -1 : 1;
    return qint64(q);
}

struct Linha
{
    QDate data;
    int tipo = 0;  // 0 entry, 1 issue: entries come first within a day
    int registro = 0, item = 0;
    qint64 quant = 0, total = 0;
    // After it:
    qint64 valorLinha = 0, saldo = 0, valor = 0, media = 0;
    bool residuo = false;
    auto chave() const { return std::make_tuple(data, tipo, registro, item); }
};

struct Modelo
{
    std::map<int, QVector<Linha>> porProduto;  // dated lines with a product, in order
    int semData = 0, semProduto = 0;
    QHash<int, std::optional<int>> grupo;

    // State of a product after every line dated up to a day.
    Linha ate(int produto, const QDate &dia) const
    {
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

Modelo calculaModelo(fb::Connection &c)
{
    Modelo m;
    const fb::ResultSet pr = c.select(QStringLiteral("SELECT I_PRODUTO, I_GRUPO FROM PRODUTOS"));
    for (int i = 0; i < pr.size(); ++i)
        m.grupo.insert(int(pr.at(i, 0).toInt()),
                       pr.at(i, 1).isNull() ? std::nullopt : std::optional<int>(int(pr.at(i, 1).toInt())));
    for (int tipo = 0; tipo < 2; ++tipo) {
        const QString t = tipo == 0 ? QStringLiteral("ENTRADAS") : QStringLiteral("SAIDAS");
        const fb::ResultSet rs = c.select(
            QStringLiteral("SELECT D.D_DATA, D.I_REGISTRO, I.I_ITEM, I.I_PRODUTO, I.N_QUANT, %1 FROM %2 D "
                           "JOIN %2_ITENS I ON I.I_REGISTRO = D.I_REGISTRO")
                .arg(tipo == 0 ? QStringLiteral("I.N_TOTAL") : QStringLiteral("0"), t));
        for (int i = 0; i < rs.size(); ++i) {
            if (rs.at(i, 3).isNull()) {
                ++m.semProduto;
                continue;
            }
            if (rs.at(i, 0).isNull()) {
                ++m.semData;
                continue;
            }
            Linha l;
            l.data = rs.at(i, 0).toDate();
            l.tipo = tipo;
            l.registro = int(rs.at(i, 1).toInt());
            l.item = int(rs.at(i, 2).toInt());
            l.quant = rs.at(i, 4).toCents();
            l.total = rs.at(i, 5).toCents();
            m.porProduto[int(rs.at(i, 3).toInt())] << l;
        }
    }
    for (auto &[produto, linhas] : m.porProduto) {
        std::sort(linhas.begin(), linhas.end(), [](const Linha &a, const Linha &b) { return a.chave() < b.chave(); });
        qint64 q = 0, v = 0, media = 0;
        for (Linha &l : linhas) {
            if (l.tipo == 0) {
                l.valorLinha = l.total;
                q += l.quant;
                v += l.total;
            } else {
                l.valorLinha = arredonda(__int128(media) * l.quant, 100);
                q -= l.quant;
                v -= l.valorLinha;
                if (q == 0 && v != 0) {
                    l.valorLinha += v;
                    v = 0;
                    l.residuo = true;
                }
            }
            if (q > 0)
                media = arredonda(__int128(v) * 100, q);
            l.saldo = q;
            l.valor = v;
            l.media = media;
        }
    }
    return m;
}

// ---- The generated history ----

struct Gerador
{
    fb::Transaction t;
    int entradas = 0, saidas = 0;

    void entrada(const QVariant &data, const QVector<std::tuple<QVariant, qint64, qint64>> &itens)
    {
        ++entradas;
        t.execute(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, NOTANUMERO) "
                                 "VALUES (?, ?, ?, '000001', ?)"),
                  {entradas, 1 + entradas % 2, data.isNull() ? fb::Value() : fb::Value(data.toDate()),
                   QStringLiteral("NF%1").arg(entradas)});
        int item = 0;
        for (const auto &[produto, quant, unitario] : itens)
            t.execute(QStringLiteral("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, "
                                     "N_UNITARIO) VALUES (?, ?, ?, ?, ?)"),
                      {entradas, ++item, produto.isNull() ? fb::Value() : fb::Value(produto.toInt()),
                       fb::Value::decimal(quant), fb::Value::decimal(unitario)});
    }
    void saida(const QVariant &data, const QVector<std::tuple<QVariant, qint64>> &itens)
    {
        ++saidas;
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

const QDate Inicio(2024, 1, 1);
constexpr int Produtos = 8;

void cadastros(fb::Connection &c)
{
    for (int g = 1; g <= 3; ++g)
        c.execute(QStringLiteral("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (?, ?)"),
                  {g, QStringLiteral("GRUPO %1").arg(g)});
    for (int p = 1; p <= Produtos; ++p)
        c.execute(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, UNIDADE, N_ESTOQUEMINIMO, "
                                 "N_ESTOQUEMAXIMO) VALUES (?, ?, ?, 'UNID.', ?, ?)"),
                  {p, QStringLiteral("PRODUTO %1").arg(p), p == Produtos ? fb::Value() : fb::Value(1 + p % 3),
                   fb::Value::decimal(1000), fb::Value::decimal(50000)});
    for (int t = 1; t <= 3; ++t)
        c.execute(QStringLiteral("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (?, ?)"),
                  {t, QStringLiteral("TIPO %1").arg(t)});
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
    QRandomGenerator r(20240101);
    Gerador g{c.begin()};
    QHash<int, qint64> saldo;
    for (QDate dia = Inicio; dia < Inicio.addMonths(24); dia = dia.addDays(1 + int(r.bounded(3)))) {
        const int documentos = 1 + int(r.bounded(3));
        for (int d = 0; d < documentos; ++d) {
            const int itens = 1 + int(r.bounded(3));
            if (r.bounded(100) < 45) {
                QVector<std::tuple<QVariant, qint64>> linhas;
                for (int i = 0; i < itens; ++i) {
                    const int p = 1 + int(r.bounded(Produtos));
                    const int sorte = int(r.bounded(100));
                    qint64 q = saldo.value(p);
                    if (sorte < 15 && q > 0) {
                        // the whole balance
                    } else if (sorte < 25) {
                        q = std::max<qint64>(q, 0) + 1 + r.bounded(500);  // beyond it
                    } else {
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
                    const qint64 q = r.bounded(3) == 0 ? 1 + r.bounded(999) : 100 * (1 + r.bounded(40));
                    linhas.append({p, q, 1 + r.bounded(9999)});
                    saldo[p] += q;
                }
                g.entrada(dia, linhas);
            }
        }
    }
    g.entrada(QVariant(), {{3, 500, 1234}, {4, 100, 1}});
    g.saida(QVariant(), {{3, 200}});
    g.entrada(QDate(2024, 6, 1), {{QVariant(), 700, 100}});
    g.saida(QDate(2024, 8, 1), {{QVariant(), 300}});  // both before the first position asked
    g.t.commit();
}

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
    // "S day quantity", "-" for a document without a date.
    void regras_data()
    {
        QTest::addColumn<QString>("historico");
        QTest::addColumn<QString>("ultimaSaida");
        QTest::addColumn<QString>("saldo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("media");
        QTest::addColumn<bool>("residuo");
        QTest::addColumn<bool>("negativo");
        // 9,99 + 10,00 over 5 units: average 4,00 (3,998); one unit out at 4,00.
        QTest::newRow("média ponderada") << "E 1 3,00 3,33|E 2 2,00 5,00|S 3 1,00" << "4,00"
                                         << "4,00" << "15,99" << "4,00" << false << false;
        // Half a unit at 0,01 is 0,005: rounded away from zero.
        QTest::newRow("meio centavo") << "E 1 4,00 0,01|S 2 0,50" << "0,01" << "3,50" << "0,03" << "0,01" << false
                                      << false;
        // 10,01 over 3 units: average 3,34; the three at 3,34 would be 10,02.
        QTest::newRow("estoque zerado baixa o resíduo") << "E 1 1,00 3,33|E 1 2,00 3,34|S 2 3,00" << "10,01"
                                                        << "0,00" << "0,00" << "3,34" << true << false;
        QTest::newRow("saída além do saldo, depois a descoberto")
            << "E 1 2,00 5,00|S 2 3,00|S 3 1,00" << "5,00" << "-2,00" << "-10,00" << "5,00" << false << true;
        // The issue was typed first, on the same day: the entry still comes first.
        QTest::newRow("entrada antes da saída no mesmo dia")
            << "S 1 1,00|E 1 2,00 7,00" << "7,00" << "1,00" << "7,00" << "7,00" << false << false;
        QTest::newRow("documento sem data fica fora") << "E 1 2,00 5,00|E - 1,00 100,00|S 3 1,00" << "5,00"
                                                      << "1,00" << "5,00" << "5,00" << false << false;
    }

    void regras()
    {
        QFETCH(QString, historico);
        const int produto = ++m_produto;
        fb::Connection c;
        c.open(m_db->params());
        int dataless = 0;
        {
            Gerador g{c.begin()};
            const fb::ResultSet n = c.select(QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM ENTRADAS), (SELECT COUNT(*) FROM SAIDAS) FROM RDB$DATABASE"));
            g.entradas = int(n.at(0, 0).toInt());
            g.saidas = int(n.at(0, 1).toInt());
            for (const QString &doc : historico.split(QLatin1Char('|'))) {
                const QStringList f = doc.split(QLatin1Char(' '));
                const QVariant dia = f.at(1) == QLatin1String("-") ? QVariant() : QVariant(QDate(2024, 1, f.at(1).toInt()));
                dataless += dia.isNull();
                if (f.at(0) == QLatin1String("E"))
                    g.entrada(dia, {{produto, cents(f.at(2)), cents(f.at(3))}});
                else
                    g.saida(dia, {{produto, cents(f.at(2))}});
            }
            g.t.commit();
        }
        estoque::Filtro filtro;
        filtro.produto = produto;
        const estoque::Historico h = estoque::le(c, filtro);
        QCOMPARE(h.semData.size(), dataless);
        estoque::Saldo s;
        estoque::Lancamento ultima;
        for (const estoque::Movimento &m : h.movimentos) {
            const estoque::Lancamento l = estoque::aplica(s, m);
            if (!m.entrada)
                ultima = l;
        }
        QTEST(fmt(ultima.valor), "ultimaSaida");
        QTEST(fmt(s.quant), "saldo");
        QTEST(fmt(s.valor), "valor");
        QTEST(fmt(s.custoMedio()), "media");
        QTEST(ultima.baixaResiduo, "residuo");
        QTEST(ultima.descoberto, "negativo");
        QCOMPARE(estoque::saldoAtual(c, produto).quant, s.quant);
    }

    // Beyond 15 digits the report is refused with a message, never wrapped.
    void somaAlemDeQuinzeDigitos()
    {
        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        {
            fb::Connection c;
            c.open(db.params());
            cadastros(c);
            Gerador g{c.begin()};
            g.entrada(QDate(2024, 1, 1), {{1, 999'999'999'999'999LL, 100}});
            g.entrada(QDate(2024, 1, 2), {{1, 100, 100}});
            g.t.commit();
        }
        QTemporaryDir pasta;
        QString erro;
        QVERIFY(rodaRelatorio(db.path(),
                              {"posicao-estoque", "--format", "csv", "--output", pasta.filePath("p.csv")},
                              &erro) != 0);
        QVERIFY2(erro.contains(QStringLiteral("O saldo do produto 1 passa de 15 dígitos")), qPrintable(erro));
        QVERIFY(!QFileInfo::exists(pasta.filePath("p.csv")));
    }

    // The month by operation type and sector, the replenishment list and the
    // count sheet over a small history worked by hand.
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
        c.execute("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, N_ESTOQUEMINIMO, N_ESTOQUEMAXIMO) "
                  "VALUES (1, 'PAPEL', 1, 10, 50)");
        c.execute("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, N_ESTOQUEMINIMO) VALUES (2, 'SABÃO', 2, 10)");
        c.execute("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO) VALUES (3, 'CLIPE', 1)");
        {
            Gerador g{c.begin()};
            g.entrada(QDate(2024, 12, 20), {{3, 100, 50}});  // December: the month's opening balance
            g.entrada(QDate(2025, 1, 10), {{1, 2000, 200}, {2, 500, 300}});  // type 1 (types alternate)
            g.entrada(QDate(2025, 1, 20), {{1, 1000, 500}});                 // type 2
            g.saida(QDate(2025, 1, 25), {{1, 2500}, {2, 100}});              // sector 000002: 75,00 + 3,00
            g.saida(QDate(2025, 1, 26), {{2, 100}});                         // sector 000001: 3,00
            g.saida(QDate(2025, 1, 27), {{2, 100}});                         // no sector: 3,00
            g.t.commit();
        }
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
        reports::ParametrosEstoque p;
        p.mes = QDate(2025, 1, 15);
        QCOMPARE(linhas(reports::TipoEstoque::MensalSetores, p),
                 (QStringList{"Entradas|001|COMPRA|55,00", "Entradas|002|DOAÇÃO|50,00",
                              "Entradas||TOTAL DAS ENTRADAS|105,00", "Saídas||SEM SETOR|3,00",
                              "Saídas|000001|SAÚDE|3,00", "Saídas|000002|EDUCAÇÃO|78,00",
                              "Saídas||TOTAL DAS SAÍDAS|84,00"}));
        QCOMPARE(linhas(reports::TipoEstoque::Mensal, p),
                 (QStringList{"001|EXPEDIENTE|0,50|90,00|75,00|15,50", "002|LIMPEZA|0,00|15,00|9,00|6,00"}));
        p.data = QDate(2025, 1, 31);
        // Paper: 5 left, 45 to the maximum at the last 5,00; soap: 2 left, no
        // maximum, 8 to the minimum at 3,00; clips have no minimum.
        QCOMPARE(linhas(reports::TipoEstoque::Reposicao, p),
                 (QStringList{"000001|PAPEL|001||5,00|10,00|50,00|45,00|5,00|225,00",
                              "000002|SABÃO|002||2,00|10,00||8,00|3,00|24,00"}));
        p.grupo = 1;
        QCOMPARE(linhas(reports::TipoEstoque::Contagem, p),
                 (QStringList{"|GRUPO 001 - EXPEDIENTE|||", "000001|PAPEL||5,00|______________________________",
                              "000003|CLIPE||1,00|______________________________"}));
    }

    void indicesNoBancoNovo()
    {
        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        fb::Connection c;
        c.open(db.params());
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
        QVERIFY(n("SELECT DATEDIFF(DAY FROM MIN(D_DATA) TO MAX(D_DATA)) FROM SAIDAS") > 600);
    }

    void linhaDeComando_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("nome") << QStringList{"estoque", "--format", "csv", "--output", "@/r.csv"}
                              << "relatório \"estoque\" desconhecido";
        QTest::newRow("data") << QStringList{"posicao-estoque", "--date", "2024-02-30", "--format", "csv",
                                             "--output", "@/r.csv"}
                              << "data inválida: \"2024-02-30\"";
        QTest::newRow("mês") << QStringList{"movimentacao-mensal", "--month", "2024-13", "--format", "csv",
                                            "--output", "@/r.csv"}
                             << "mês inválido";
        QTest::newRow("pasta") << QStringList{"reposicao", "--format", "pdf", "--output", "@/nao/existe/r.pdf"}
                               << "não existe";
        QTest::newRow("formato") << QStringList{"reposicao", "--format", "doc", "--output", "@/r.doc"}
                                 << "formato inválido";
        QTest::newRow("ficha sem produto") << QStringList{"ficha-estoque", "--format", "csv", "--output", "@/r.csv"}
                                           << "Informe o produto da ficha de estoque.";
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
        QVERIFY(QDir(pasta.path()).isEmpty());
    }

    void lista()
    {
        QByteArray out;
        QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL), {"report", "--list"}, {}, &out), 0);
        const QStringList nomes = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const char *n : {"produtos", "entradas", "saidas", "usuarios", "posicao-estoque", "ficha-estoque",
                              "movimentacao-mensal", "movimentacao-mensal-setores", "reposicao", "folha-contagem",
                              "historico"})
            QVERIFY2(nomes.contains(QLatin1String(n)), n);
        QCOMPARE(nomes.size(), 19);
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
        if (!m_historico) {
            m_historico = std::make_unique<testing::TestDatabase>(testing::TestDatabase::Options::CurrentNoDm);
            fb::Connection c;
            c.open(m_historico->params());
            geraHistorico(c);
            Gerador g{c.begin()};
            g.entradas = int(c.select(QStringLiteral("SELECT MAX(I_REGISTRO) FROM ENTRADAS")).at(0, 0).toInt());
            g.saidas = 9'000'000;
            g.saida(QDate(2024, 9, 15), {{2, 150}, {QVariant(), 100}});
            g.saidas = 20'000'000;
            g.saida(QVariant(), {{5, 100}});
            g.entrada(QDate(2025, 3, 3), {{2, 100, 900}});
            g.t.commit();
        }
        fb::Connection c;
        c.open(m_historico->params());
        estoque::Filtro f;
        f.ate = ate;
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
        if (ate >= QDate(2024, 9, 15))
            QVERIFY(std::any_of(l.datadas.begin(), l.datadas.end(), [](const estoque::Linha &x) { return x.registro == 9'000'001; }));
        QCOMPARE(l.semData.size(), 4);
        const QHash<int, estoque::Saldo> s = estoque::saldosAte(c, ate);
        for (int p = 1; p <= Produtos; ++p) {
            const estoque::Saldo esperado = estoque::saldoAtual(c, p, ate);
            QCOMPARE(std::make_tuple(s.value(p).quant, s.value(p).valor, s.value(p).media),
                     std::make_tuple(esperado.quant, esperado.valor, esperado.media));
        }
    }

    // The generated history recomputed by the model, against the position
    // and the stock cards written by the command line, and the month chain.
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
        int mesmoDia = 0, negativos = 0, residuos = 0;
        for (const auto &[p, linhas] : modelo.porProduto)
            for (int i = 0; i < linhas.size(); ++i) {
                negativos += linhas.at(i).saldo < 0;
                residuos += linhas.at(i).residuo;
                mesmoDia += i > 0 && linhas.at(i).tipo == 1 && linhas.at(i - 1).tipo == 0
                            && linhas.at(i - 1).data == linhas.at(i).data;
            }
        QVERIFY(mesmoDia > 0);
        QVERIFY(negativos > 0);
        QVERIFY(residuos > 0);
        QCOMPARE(modelo.semData, 3);
        QCOMPARE(modelo.semProduto, 2);

        QTemporaryDir pasta;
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
            for (int i = 1; i < linhas.size() - 1; ++i) {
                const QStringList &l = linhas.at(i);
                if (l.at(9) == QLatin1String("SEM DATA")) {
                    ++semData;
                } else if (l.at(9) == QLatin1String("SEM PRODUTO")) {
                    ++semProduto;
                } else if (l.at(0).isEmpty()) {
                    ++grupoTotais;
                    QVERIFY(l.at(1).startsWith(QLatin1String("TOTAL DO")));
                    QCOMPARE(cents(l.at(6)), qint64(grupos.value(grupoAtual.value_or(-1))));
                } else {
                    ++produtos;
                    const int p = l.at(0).toInt();
                    grupoAtual = modelo.grupo.value(p);
                    const Linha m = modelo.ate(p, dia);
                    QCOMPARE(l.at(4), fmt(m.saldo));
                    QCOMPARE(l.at(5), fmt(m.media));
                    QCOMPARE(l.at(6), fmt(m.valor));
                    QCOMPARE(l.at(9) == QLatin1String("SALDO NEGATIVO"), m.saldo < 0);
                    grupos[grupoAtual.value_or(-1)] += m.valor;
                    geral += m.valor;
                }
            }
            QCOMPARE(produtos, Produtos);
            QCOMPARE(grupoTotais, 4);
            QCOMPARE(semData, modelo.semData);
            QCOMPARE(semProduto, modelo.semProduto);
            QVERIFY(linhas.last().first().startsWith(QLatin1String("Total de Registros")));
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
            QVector<Linha> esperadas;
            for (const Linha &l : modelo.porProduto[p])
                if (l.data >= de && l.data <= ate)
                    esperadas << l;
            const Linha antes = modelo.ate(p, de.addDays(-1));
            QCOMPARE(linhas.at(1).at(2), QStringLiteral("SALDO ANTERIOR"));
            QCOMPARE(linhas.at(1).at(6), fmt(antes.saldo));
            QCOMPARE(linhas.at(1).at(8), fmt(antes.valor));
            for (int i = 0; i < esperadas.size(); ++i) {
                const QStringList &l = linhas.at(2 + i);
                const Linha &m = esperadas.at(i);
                QCOMPARE(l.at(0), m.data.toString(QStringLiteral("dd/MM/yyyy")));
                QCOMPARE(l.at(m.tipo == 0 ? 3 : 4), fmt(m.quant));
                QCOMPARE(l.at(5), fmt(m.valorLinha));
                QCOMPARE(l.at(6), fmt(m.saldo));
                QCOMPARE(l.at(7), fmt(m.media));
                QCOMPARE(l.at(8), fmt(m.valor));
                QCOMPARE(l.at(2).contains(QLatin1String("SALDO NEGATIVO")), m.saldo < 0);
            }
            const QStringList &final = linhas.at(2 + esperadas.size());
            QCOMPARE(final.at(2), QStringLiteral("SALDO FINAL"));
            const Linha depois = modelo.ate(p, ate);
            QCOMPARE(final.at(6), fmt(depois.saldo));
            QCOMPARE(final.at(8), fmt(depois.valor));
        }

        // 24 months: each closing is the next opening, to the cent, and each
        // group's closing is the model's value at the month's end.
        fb::Connection c;
        c.open(db.params());
        QMap<QString, qint64> fechamentoAnterior;
        for (int mes = 0; mes < 24; ++mes) {
            reports::ParametrosEstoque p;
            p.mes = Inicio.addMonths(mes);
            const QDate fim = p.mes.addMonths(1).addDays(-1);
            relatorio::Relatorio r(reports::definicaoEstoque(reports::TipoEstoque::Mensal, p, nullptr));
            r.abreConsulta(c);
            QCOMPARE(r.linhas(), 4);  // three groups and the products without one
            for (int i = 0; i < r.linhas(); ++i) {
                const QString grupo = r.texto(i, 1);
                const qint64 abertura = cents(r.texto(i, 2)), entradas = cents(r.texto(i, 3)),
                             saidas = cents(r.texto(i, 4)), fechamento = cents(r.texto(i, 5));
                QCOMPARE(abertura, fechamentoAnterior.value(grupo, 0));
                QCOMPARE(abertura + entradas - saidas, fechamento);
                qint64 esperado = 0;
                for (const auto &[produto, linhas] : modelo.porProduto) {
                    const std::optional<int> g = modelo.grupo.value(produto);
                    if ((g ? QStringLiteral("GRUPO %1").arg(*g) : QStringLiteral("SEM GRUPO")) == grupo)
                        esperado += modelo.ate(produto, fim).valor;
                }
                QCOMPARE(fechamento, esperado);
                fechamentoAnterior[grupo] = fechamento;
            }
        }
    }
};

QUORVANE_TEST_MAIN(TestEstoque)
#include "test_estoque.moc"

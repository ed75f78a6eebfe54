// Detail bands as the page shows them: headings and subtotals of the stock
// reports are bands of their own (not counted, not in the alternation of
// colours), and a value wider than its column shrinks, then wraps, and is
// never cut.

#include "support/platform/TesteMain.h"
#include "Apoio.h"

#include "platform/report/Documento.h"
#include "platform/report/Exportacao.h"
#include "platform/report/Superficie.h"
#include "reports/RelatoriosEstoque.h"

#include <QFontMetricsF>

using namespace relatorio;

namespace {

// Records what a page is drawn with.
struct Gravadora : Superficie
{
    struct Texto
    {
        QRectF r;
        double pontos;
        bool negrito;
        QString t;
    };
    QVector<std::pair<QRectF, QColor>> fundos;
    QVector<Texto> textos;
    void imagem(const QRectF &, const QImage &, const QByteArray &) override {}
    void preenche(const QRectF &r, const QColor &c) override { fundos.append({r, c}); }
    void linha(double, double, double, double) override {}
    void texto(const QRectF &r, double pontos, bool negrito, Qt::Alignment, const QString &t) override
    {
        textos.append({r, pontos, negrito, t});
    }
};

// Width in millimetres, measured here (Liberation Sans, the metrics of Arial).
double larguraMm(const QString &t, double pontos, bool negrito)
{
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setBold(negrito);
    f.setPixelSize(1000);
    return QFontMetricsF(f).horizontalAdvance(t) / 1000.0 * pontos * 25.4 / 72.0;
}

const double TopoDetalhe = medidas::Margem + medidas::CabecalhoPagina + medidas::CabecalhoColunas;

} // namespace

class TestBandasRelatorio : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> m_db;

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<testing::TestDatabase>();
        fb::Connection &c = conexao();
        c.execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'EXPEDIENTE')");
        c.execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (2, 'LIMPEZA')");
        c.execute("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')");
        c.execute("INSERT INTO SETORES (IDSETOR, SETOR) VALUES ('000001', 'ESCOLA')");
        // Five products in two groups, all below a minimum of 1.000.
        for (int i = 1; i <= 5; ++i)
            c.execute("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, N_ESTOQUEMINIMO, N_ESTOQUEMAXIMO) "
                      "VALUES (?, ?, ?, 100000, 200000)",
                      {i, QStringLiteral("PRODUTO %1").arg(i), i <= 3 ? 1 : 2});
        c.execute("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR) VALUES (1, 1, ?, NULL)",
                  {QDate(2025, 1, 10)});
        for (int i = 1; i <= 5; ++i)
            c.execute("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) "
                      "VALUES (1, ?, ?, 1000, 250)",
                      {i, i});
        c.execute("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA, IDSETOR) VALUES (1, 1, ?, '000001')",
                  {QDate(2025, 1, 20)});
        c.execute("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 1, 400)");
    }
    void cleanupTestCase() { m_db.reset(); }

    // Every stock report: the count is of records only; headings and
    // subtotals are white, bold and leave the alternation of the records'
    // colours as it was.
    void cabecalhosESubtotaisSaoBandas_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("registros");  // from the rows inserted: -1 when not modelled here
        QTest::addColumn<bool>("titulos");   // the report has headings or subtotals among its rows
        QTest::newRow("Posição do Estoque: 5 produtos") << int(reports::TipoEstoque::Posicao) << 5 << true;
        QTest::newRow("Ficha de Estoque: entrada e saída") << int(reports::TipoEstoque::Ficha) << 2 << true;
        QTest::newRow("Movimentação Mensal: 2 grupos") << int(reports::TipoEstoque::Mensal) << 2 << false;
        QTest::newRow("Mensal por Operação e Setor") << int(reports::TipoEstoque::MensalSetores) << -1 << true;
        QTest::newRow("Reposição: 5 abaixo do mínimo") << int(reports::TipoEstoque::Reposicao) << 5 << false;
        QTest::newRow("Folha de Contagem: 5 produtos") << int(reports::TipoEstoque::Contagem) << 5 << true;
    }

    void cabecalhosESubtotaisSaoBandas()
    {
        QFETCH(int, tipo);
        QFETCH(int, registros);
        QFETCH(bool, titulos);
        reports::ParametrosEstoque p;
        p.data = p.ate = QDate(2025, 1, 31);
        p.mes = QDate(2025, 1, 1);
        p.de = QDate(2025, 1, 1);
        p.produto = 1;
        QString titulo;
        Relatorio r(reports::definicaoEstoque(reports::TipoEstoque(tipo), p, &titulo));
        r.abreConsulta(conexao());
        Documento doc(r);
        const QColor impar = corPorNome(ambiente().corLinhaImpar);
        const QColor par = corPorNome(ambiente().corLinhaPar);
        int gravados = 0, outros = 0;
        bool proximaImpar = true;
        for (int pg = 0; pg < doc.paginas(); ++pg) {
            Gravadora g;
            doc.desenhaFolha(g, pg);
            const double altura = doc.alturaDetalhe();
            for (int i = 0; i < doc.linhasNaPagina(pg); ++i) {
                const double y = TopoDetalhe + i * altura;
                QColor fundo;
                for (const auto &[rect, cor] : g.fundos)
                    if (qAbs(rect.y() - y) < 1e-6 && qAbs(rect.height() - altura) < 1e-6)
                        fundo = cor;
                bool negrito = false, algum = false;
                for (const auto &t : g.textos)
                    if (t.r.y() >= y - 1e-6 && t.r.y() < y + altura - 1e-6 && !t.t.isEmpty()) {
                        algum = true;
                        negrito = negrito || t.negrito;
                    }
                QVERIFY(algum);
                if (negrito) {
                    ++outros;
                    QCOMPARE(fundo, QColor(Qt::white));
                } else {
                    ++gravados;
                    QCOMPARE(fundo, proximaImpar ? impar : par);
                    proximaImpar = !proximaImpar;
                }
            }
        }
        QCOMPARE(outros > 0, titulos);
        QCOMPARE(r.contadores.textoRegistros.right(3), QString::asprintf("%03d", gravados));
        if (registros >= 0)
            QCOMPARE(gravados, registros);
    }

    // A value wider than its column: shrunk to fit (a text down to 80 %),
    // then a text on two lines; a number whole however wide.
    void valorLargoEncolheEQuebra_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<qint64>("minimo");  // cents, summed over the rows
        QTest::addColumn<int>("linhas");     // rows with it
        QTest::addColumn<bool>("quebra");    // the name goes on two lines
        QTest::newRow("cabe") << "PAPEL A4" << qint64(150) << 2 << false;
        QTest::newRow("nome 10% largo demais: encolhe")
            << QString("CANETA ESFEROGRAFICA AZUL PONTA MEDIA CAIXA COM 50 UNIDADES") << qint64(150) << 2
            << false;
        QTest::newRow("nome muito longo: duas linhas")
            << QString("PAPEL SULFITE A4 BRANCO 75G/M2 CAIXA COM 10 RESMAS DE 500 FOLHAS CADA UMA PARA IMPRESSORA LASER")
            << qint64(150) << 2 << true;
        QTest::newRow("total de 17 dígitos") << "PAPEL" << qint64(999999999999999) << 3 << false;
    }

    void valorLargoEncolheEQuebra()
    {
        QFETCH(QString, nome);
        QFETCH(qint64, minimo);
        QFETCH(int, linhas);
        QFETCH(bool, quebra);
        m_db.reset();  // one database with dmPrincipal at a time
        testing::TestDatabase db;
        apoio::insereVarios(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, N_ESTOQUEMINIMO) VALUES (?, ?, ?)"),
                            linhas, [&](int i) { return fb::Params{i, nome, fb::Value::decimal(minimo)}; });
        Definicao d = apoio::definicaoProdutos();
        d.colunas[1].largura = 80.7;
        d.colunas[2].largura = d.totais[0].largura = 21.2;
        auto r = apoio::abre(d);
        Documento doc(*r);
        Gravadora g;
        doc.desenhaFolha(g, 0);

        // The name: its texts in the product column, in order.
        const double esquerdaNome = medidas::Margem + d.colunas[1].esquerda;
        QStringList partes;
        for (const auto &t : g.textos) {
            if (qAbs(t.r.x() - esquerdaNome) > 1e-6 || t.r.y() < TopoDetalhe || t.r.y() >= TopoDetalhe + 4.0 - 1e-6)
                continue;
            partes << t.t;
            QVERIFY2(larguraMm(t.t, t.pontos, t.negrito) <= t.r.width() * 1.01,
                     qPrintable(QStringLiteral("%1 a %2 pt não cabe").arg(t.t).arg(t.pontos)));
            QVERIFY(t.r.y() + t.r.height() <= TopoDetalhe + 4.0 + 1e-6);
            if (!quebra)
                QVERIFY(t.pontos >= 7 * 0.8 - 1e-9);
        }
        QCOMPARE(partes.size(), quebra ? 2 : 1);
        QCOMPARE(partes.join(QLatin1Char(' ')), nome);

        // Every number (values and total) whole and inside its column.
        bool achouTotal = false;
        for (const auto &t : g.textos) {
            if (t.t.isEmpty() || t.t.contains(QLatin1Char(' ')) || !t.t.contains(QLatin1Char(',')))
                continue;
            QVERIFY2(larguraMm(t.t, t.pontos, t.negrito) <= t.r.width() * 1.01,
                     qPrintable(QStringLiteral("%1 a %2 pt não cabe em %3 mm").arg(t.t).arg(t.pontos).arg(t.r.width())));
            achouTotal = achouTotal || t.t == r->contadores.textosTotais.at(0);
        }
        QVERIFY(achouTotal);

        // In the PDF too: the whole total and the whole name.
        const QString pdf = db.folder() + QStringLiteral("/r.pdf");
        exportaPdf(*r, pdf);
        const QString texto = apoio::textoPdf(pdf).simplified();
        QVERIFY2(texto.contains(r->contadores.textosTotais.at(0)), qPrintable(texto));
        QVERIFY2(texto.contains(nome), qPrintable(texto));
        if (minimo == 999999999999999)
            QCOMPARE(r->contadores.textosTotais.at(0), QStringLiteral("29.999.999.999.999,97"));
    }
};

QUORVANE_TEST_MAIN(TestBandasRelatorio)
#include "test_bandas_relatorio.moc"

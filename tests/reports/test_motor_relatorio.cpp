// The banded report engine on a real database: display texts, the row
// handler's colours, count and totals, paging, the page image, the preview
// window and the four export filters read back by real readers.

#include "Apoio.h"

#include "app/uTotal.h"
#include "platform/report/Documento.h"
#include "platform/report/Exportacao.h"
#include "platform/report/Preview.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QToolButton>

using namespace relatorio;

namespace {

const QColor Verde(192, 220, 192);
const QColor Branco(255, 255, 255);
const QColor Prata(192, 192, 192);

// Products with both sums: a definition of this test, not of the catalogue.
Definicao produtos()
{
    Definicao d;
    d.classe = QStringLiteral("TFrm_Teste");
    d.sql = {QStringLiteral("SELECT"), QStringLiteral(" A.I_PRODUTO,"), QStringLiteral(" A.PRODUTO,"),
             QStringLiteral(" A.N_ESTOQUEMINIMO,"), QStringLiteral(" A.N_ESTOQUEMAXIMO"), QStringLiteral("FROM"),
             QStringLiteral(" PRODUTOS A"), QStringLiteral("ORDER BY"), QStringLiteral(" A.I_PRODUTO")};
    d.colunas = {Coluna{QStringLiteral("Código"), QStringLiteral("I_PRODUTO"), Alinhamento::Centro, 0, 15.9,
                        QStringLiteral("000000")},
                 Coluna{QStringLiteral("Produto"), QStringLiteral("PRODUTO"), Alinhamento::Esquerda, 16.9, 120,
                        QString()},
                 Coluna{QStringLiteral("Mínimo"), QStringLiteral("N_ESTOQUEMINIMO"), Alinhamento::Direita, 150,
                        26.5, FormatoDecimal},
                 Coluna{QStringLiteral("Máximo"), QStringLiteral("N_ESTOQUEMAXIMO"), Alinhamento::Direita, 180,
                        26.5, FormatoDecimal}};
    d.totais = {Total{QStringLiteral("T1"), QStringLiteral("N_ESTOQUEMINIMO"), 150, 26.5},
                Total{QStringLiteral("T2"), QStringLiteral("N_ESTOQUEMAXIMO"), 180, 26.5}};
    return d;
}

// n products named PRODUTO 1..n; minimum i,01 and maximum NULL for even i.
void insereProdutos(int n)
{
    apoio::insereVarios(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, N_ESTOQUEMINIMO, N_ESTOQUEMAXIMO) "
                                       "VALUES (?, ?, ?, ?)"),
                        n, [](int i) {
                            return fb::Params{i, QStringLiteral("PRODUTO %1").arg(i), fb::Value::decimal(i * 100 + 1),
                                              i % 2 == 0 ? fb::Value() : fb::Value::decimal(1000)};
                        });
}

std::unique_ptr<Relatorio> abre(const Definicao &d)
{
    auto r = std::make_unique<Relatorio>(d);
    r->abreConsulta(conexao());
    r->Estado = QStringLiteral("ESTADO DE TESTE");
    r->EMPRESA = QStringLiteral("ÓRGÃO DE TESTE");
    r->Titulo = QStringLiteral("Relatório de Teste");
    r->Exercicio = QStringLiteral("Exercício : 2019");
    return r;
}

} // namespace

class TestMotorRelatorio : public QObject
{
    Q_OBJECT

private slots:
    void init() { testing::resetSharedState(); }

    void coresPorNome_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QColor>("cor");
        QTest::newRow("clMoneyGreen") << "clMoneyGreen" << QColor(192, 220, 192);
        QTest::newRow("clWhite") << "clWhite" << QColor(255, 255, 255);
        QTest::newRow("clSilver") << "clSilver" << QColor(192, 192, 192);
        QTest::newRow("clSkyBlue") << "clSkyBlue" << QColor(166, 202, 240);
        QTest::newRow("hex") << "#102030" << QColor(16, 32, 48);
        QTest::newRow("unknown") << "clNadaDisso" << QColor(255, 255, 255);
    }
    void coresPorNome()
    {
        QFETCH(QString, nome);
        QFETCH(QColor, cor);
        QCOMPARE(corPorNome(nome), cor);
    }

    void textosDeExibicao_data()
    {
        QTest::addColumn<fb::Value>("valor");
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("texto");
        QTest::newRow("null") << fb::Value() << QStringLiteral("000000") << QString();
        QTest::newRow("code3") << fb::Value(7) << QStringLiteral("000") << QStringLiteral("007");
        QTest::newRow("code6") << fb::Value(42) << QStringLiteral("000000") << QStringLiteral("000042");
        QTest::newRow("decimal") << fb::Value::decimal(123456) << FormatoDecimal << QStringLiteral("1.234,56");
        QTest::newRow("small negative") << fb::Value::decimal(-5) << FormatoDecimal << QStringLiteral("-0,05");
        QTest::newRow("zero") << fb::Value::decimal(0) << FormatoDecimal << QStringLiteral("0,00");
        QTest::newRow("date") << fb::Value(QDate(2019, 12, 3)) << FormatoData << QStringLiteral("03/12/2019");
        QTest::newRow("text kept") << fb::Value(QStringLiteral(" A;B ")) << QString() << QStringLiteral(" A;B ");
        QTest::newRow("text code") << fb::Value(QStringLiteral("000001")) << QString() << QStringLiteral("000001");
    }
    void textosDeExibicao()
    {
        QFETCH(fb::Value, valor);
        QFETCH(QString, formato);
        QFETCH(QString, texto);
        QCOMPARE(textoExibicao(valor, formato), texto);
    }

    // Colours, count and sums the row handler leaves after a whole generation.
    void contadoresPorLinha_data()
    {
        QTest::addColumn<int>("linhas");
        QTest::addColumn<QString>("registros");
        QTest::addColumn<QString>("t1");
        QTest::addColumn<QString>("t2");
        QTest::newRow("none") << 0 << "T O T A L" << "0,00" << "0,00";
        QTest::newRow("one") << 1 << "Total de Registros : 001" << "1,01" << "10,00";
        QTest::newRow("five") << 5 << "Total de Registros : 005" << "15,05" << "30,00";
        QTest::newRow("1234") << 1234 << "Total de Registros : 1.234" << "762.007,34" << "6.170,00";
    }
    void contadoresPorLinha()
    {
        QFETCH(int, linhas);
        QFETCH(QString, registros);
        QFETCH(QString, t1);
        QFETCH(QString, t2);
        testing::TestDatabase db;
        insereProdutos(linhas);
        auto r = abre(produtos());
        QCOMPARE(r->linhas(), linhas);

        Documento doc(*r);
        QVector<QColor> cores;
        doc.percorre([&](int) { cores << r->contadores.corDetalhe; });
        for (int i = 0; i < cores.size(); ++i)
            QCOMPARE(cores.at(i), i % 2 == 0 ? Verde : Branco);
        QCOMPARE(r->contadores.textoRegistros, registros);
        QCOMPARE(r->contadores.textosTotais, QStringList({t1, t2}));
        QCOMPARE(r->contadores.registros, linhas);
    }

    void paginacao_data()
    {
        QTest::addColumn<int>("linhas");
        QTest::addColumn<int>("paginas");
        QTest::addColumn<int>("naUltima");
        QTest::newRow("empty: header and summary") << 0 << 1 << 0;
        QTest::newRow("summary fits") << 32 << 1 << 32;
        QTest::newRow("summary alone") << 33 << 2 << 0;
        QTest::newRow("full page") << 37 << 2 << 0;
        QTest::newRow("one more") << 38 << 2 << 1;
        QTest::newRow("two full") << 74 << 3 << 0;
        QTest::newRow("hundred") << 100 << 3 << 26;
    }
    void paginacao()
    {
        QFETCH(int, linhas);
        QFETCH(int, paginas);
        QFETCH(int, naUltima);
        testing::TestDatabase db;
        insereProdutos(linhas);
        auto r = abre(produtos());
        Documento doc(*r);
        QCOMPARE(Documento::linhasPorPagina(), 37);
        QCOMPARE(doc.paginas(), paginas);
        QCOMPARE(doc.linhasNaPagina(paginas - 1), naUltima);
        int soma = 0;
        for (int p = 0; p < paginas; ++p)
            soma += doc.linhasNaPagina(p);
        QCOMPARE(soma, linhas);
        QCOMPARE(Documento::textoPagina(paginas), QStringLiteral("Pág.  %1").arg(paginas));
    }

    // Band colours on a rendered page, also when pages are drawn out of order
    // or again.
    void coresNaPagina()
    {
        testing::TestDatabase db;
        insereProdutos(80);
        auto r = abre(produtos());
        Documento doc(*r);
        const double dpi = 72;

        // Page 2 first: its first row (row 38) is even.
        QImage p2 = doc.imagem(1, dpi);
        QVERIFY2(apoio::corPerto(p2.pixel(apoio::pontoDetalhe(0, dpi)), Branco), qPrintable(apoio::rgb(p2.pixel(apoio::pontoDetalhe(0, dpi)))));
        QVERIFY(apoio::corPerto(p2.pixel(apoio::pontoDetalhe(1, dpi)), Verde));

        QImage p1 = doc.imagem(0, dpi);
        for (int i = 0; i < 5; ++i) {
            const QRgb c = p1.pixel(apoio::pontoDetalhe(i, dpi));
            QVERIFY2(apoio::corPerto(c, i % 2 == 0 ? Verde : Branco), qPrintable(QString::number(i) + apoio::rgb(c)));
        }
        // Column header band, between its two lines.
        using namespace medidas;
        QVERIFY(apoio::corPerto(p1.pixel(apoio::ponto(Margem + 276.5, Margem + CabecalhoPagina + 3, dpi)), Prata));
        // The page header has no background.
        QVERIFY(apoio::corPerto(p1.pixel(apoio::ponto(Margem + 200, Margem + 5, dpi)), Branco));

        // Drawing the first page again gives the same colours.
        QCOMPARE(doc.imagem(0, dpi), p1);
        // The last page ends with row 80: 6 rows, the first (row 75) odd.
        QImage p3 = doc.imagem(2, dpi);
        QVERIFY(apoio::corPerto(p3.pixel(apoio::pontoDetalhe(0, dpi)), Verde));
        QVERIFY(apoio::corPerto(p3.pixel(apoio::pontoDetalhe(5, dpi)), Branco));
        QVERIFY(apoio::corPerto(p3.pixel(apoio::pontoDetalhe(7, dpi)), Branco));  // after the summary line
        QCOMPARE(r->contadores.textoRegistros, QStringLiteral("Total de Registros : 080"));
    }

    void coresDoEstadoCompartilhado()
    {
        testing::TestDatabase db;
        insereProdutos(2);
        uTotal::CorLinhaImpar = QStringLiteral("clSkyBlue");
        uTotal::CorLinhaPar = QStringLiteral("clSilver");
        uTotal::CorCabecalhoColunas = QStringLiteral("clMoneyGreen");
        auto r = abre(produtos());
        Documento doc(*r);
        const QImage img = doc.imagem(0, 72);
        QVERIFY(apoio::corPerto(img.pixel(apoio::pontoDetalhe(0, 72)), QColor(166, 202, 240)));
        QVERIFY(apoio::corPerto(img.pixel(apoio::pontoDetalhe(1, 72)), Prata));
        using namespace medidas;
        QVERIFY(apoio::corPerto(img.pixel(apoio::ponto(Margem + 276.5, Margem + CabecalhoPagina + 3, 72)), Verde));
    }

    void fonteArial()
    {
        QFont f;
        f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
        const QString familia = QFontInfo(f).family();
        QVERIFY2(familia.contains(QStringLiteral("Liberation Sans")) || familia.contains(QStringLiteral("Arial")),
                 qPrintable(familia));
    }

    void exportaPdfLegivel()
    {
        testing::TestDatabase db;
        insereProdutos(40);
        auto r = abre(produtos());
        const QString arquivo = db.folder() + QStringLiteral("/relatorio.pdf");
        exportaPdf(*r, arquivo);

        const QString texto = apoio::textoPdf(arquivo);
        QVERIFY2(texto.contains(QStringLiteral("Relatório de Teste")), qPrintable(texto.left(400)));
        QVERIFY(texto.contains(QStringLiteral("ÓRGÃO DE TESTE")));
        QVERIFY(texto.contains(QStringLiteral("Exercício : 2019")));
        QVERIFY(texto.contains(QStringLiteral("000040")));
        QVERIFY(texto.contains(QStringLiteral("PRODUTO 39")));
        QVERIFY(texto.contains(QStringLiteral("Total de Registros : 040")));
        QVERIFY(texto.contains(QStringLiteral("820,40")));  // 40 * 41 / 2 + 0,40
        QVERIFY(texto.contains(QRegularExpression(QStringLiteral("Pág\\.\\s+2"))));

        const QString info = apoio::saidaDe(QStringLiteral("pdfinfo"), {arquivo});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))), qPrintable(info));
        const QRegularExpressionMatch criado =
            QRegularExpression(QStringLiteral("CreationDate:\\s+(.+)")).match(info);
        QVERIFY2(criado.hasMatch(), qPrintable(info));
        QVERIFY(criado.captured(1).contains(QString::number(QDate::currentDate().year())));
        QVERIFY(info.contains(QStringLiteral("Relatório de Teste")));  // the title
        const QString fontes = apoio::saidaDe(QStringLiteral("pdffonts"), {arquivo});
        QVERIFY2(fontes.contains(QStringLiteral("LiberationSans")) || fontes.contains(QStringLiteral("Arial")),
                 qPrintable(fontes));
        QVERIFY(fontes.contains(QStringLiteral("Bold")));
    }

    // The export filter's PDF: nothing compressed, Arial in single-byte
    // Windows-1252, and every text where the layout puts it.
    void exportaPdfSemCompressaoEm1252()
    {
        testing::TestDatabase db;
        apoio::insere(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, N_ESTOQUEMINIMO) VALUES (?, ?, ?)"),
                      {1, QStringLiteral("CAFÉ – 500G €"), fb::Value::decimal(101)});
        apoio::insere(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, N_ESTOQUEMINIMO) VALUES (?, ?, ?)"),
                      {2, QStringLiteral("(A\\B) AÇÃO"), fb::Value::decimal(123456)});
        auto r = abre(produtos());
        const QString arquivo = db.folder() + QStringLiteral("/relatorio.pdf");
        exportaPdf(*r, arquivo);

        const QByteArray bruto = apoio::leArquivo(arquivo);
        QVERIFY(!bruto.isEmpty());
        QVERIFY(!bruto.contains("/Filter"));
        QVERIFY(bruto.contains("(CAF\xC9 \x96 500G \x80) Tj"));
        QVERIFY(bruto.contains("(\\(A\\\\B\\) A\xC7\xC3O) Tj"));
        QVERIFY(bruto.contains("(Relat\xF3rio de Teste) Tj"));
        const QString fontes = apoio::saidaDe(QStringLiteral("pdffonts"), {arquivo});
        QCOMPARE(fontes.count(QRegularExpression(QStringLiteral("^Arial(,Bold)?\\s+TrueType\\s+WinAnsi\\s"),
                                                 QRegularExpression::MultilineOption)),
                 2);

        const QString texto = apoio::textoPdf(arquivo);
        QVERIFY2(texto.contains(QStringLiteral("CAFÉ – 500G €")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("(A\\B) AÇÃO")));
        QVERIFY(texto.contains(QStringLiteral("Total de Registros : 002")));

        // Word boxes (points) against the layout (millimetres).
        using namespace medidas;
        const QString caixas = apoio::saidaDe(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), arquivo, QStringLiteral("-")});
        QHash<QString, QRectF> palavras;
        QRegularExpression re(QStringLiteral(
            "xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
        for (const auto &m : re.globalMatch(caixas))
            if (!palavras.contains(m.captured(5)))
                palavras.insert(m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                      QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
        const double k = 72 / 25.4;
        const double linha1 = Margem + CabecalhoPagina + CabecalhoColunas + Detalhe / 2;
        struct Caso { const char *palavra; double x; double y; Qt::Alignment a; };
        const Caso casos[] = {
            {"000001", Margem + 15.9 / 2, linha1, Qt::AlignHCenter},      // centred
            {"CAFÉ", Margem + 16.9, linha1, Qt::AlignLeft},                // left
            {"1,01", Margem + 150 + 26.5, linha1, Qt::AlignRight},         // right
            {"1.234,56", Margem + 150 + 26.5, linha1 + Detalhe, Qt::AlignRight},
            {"1.235,57", Margem + 150 + 26.5, -1, Qt::AlignRight},         // total T1
            {"Pág.", -1, -1, Qt::AlignLeft},
            {"1", Margem + 236.3 + 39.7, -1, Qt::AlignRight},              // page number
            {"ESTADO", Margem + 28.3, -1, Qt::AlignLeft},
        };
        for (const Caso &c : casos) {
            QVERIFY2(palavras.contains(QString::fromUtf8(c.palavra)), c.palavra);
            const QRectF b = palavras.value(QString::fromUtf8(c.palavra));
            const double x = c.a == Qt::AlignLeft ? b.left() : c.a == Qt::AlignRight ? b.right() : b.center().x();
            if (c.x >= 0)
                QVERIFY2(std::abs(x - c.x * k) < 0.5, qPrintable(QStringLiteral("%1 x %2 pt, expected %3")
                                                                   .arg(c.palavra).arg(x).arg(c.x * k)));
            // The reader boxes a word with its own substitute's ascent, so
            // only ask for the box inside its 4 mm band.
            if (c.y >= 0)
                QVERIFY2(b.top() > (c.y - Detalhe / 2) * k && b.bottom() < (c.y + Detalhe / 2) * k,
                         qPrintable(QStringLiteral("%1 y %2..%3 pt, band centre %4")
                                        .arg(c.palavra).arg(b.top()).arg(b.bottom()).arg(c.y * k)));
        }
        // The page number stands right of its label, not under it.
        QVERIFY(palavras.value(QStringLiteral("1")).left() > palavras.value(QStringLiteral("Pág.")).right());

        // Band colours as a reader paints them.
        const QImage pagina = apoio::paginaPdf(arquivo, 1, 72, db.folder());
        QVERIFY(!pagina.isNull());
        QVERIFY(apoio::corPerto(pagina.pixel(apoio::ponto(Margem + 276.5, Margem + CabecalhoPagina + 3, 72)), Prata));
        QVERIFY(apoio::corPerto(pagina.pixel(apoio::pontoDetalhe(0, 72)), Verde));
        QVERIFY(apoio::corPerto(pagina.pixel(apoio::pontoDetalhe(1, 72)), Branco));
    }

    // A file that cannot be written is an error with the file's name, for
    // every format, and leaves nothing behind.
    void exportaParaPastaInexistente_data()
    {
        QTest::addColumn<FormatoExportacao>("formato");
        QTest::newRow("pdf") << FormatoExportacao::Pdf;
        QTest::newRow("csv") << FormatoExportacao::Csv;
        QTest::newRow("html") << FormatoExportacao::Html;
        QTest::newRow("texto") << FormatoExportacao::Texto;
    }

    void exportaParaPastaInexistente()
    {
        QFETCH(FormatoExportacao, formato);
        testing::TestDatabase db;
        insereProdutos(2);
        auto r = abre(produtos());
        const QString arquivo = db.folder() + QStringLiteral("/nao/existe.saida");
        QString erro;
        try {
            exporta(*r, formato, arquivo);
        } catch (const std::exception &e) {
            erro = QString::fromUtf8(e.what());
        }
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo), qPrintable(erro));
        QVERIFY(!QFile::exists(arquivo));
    }

    void exportaCsvLegivel()
    {
        testing::TestDatabase db;
        insereProdutos(3);
        apoio::insere(QStringLiteral("UPDATE PRODUTOS SET PRODUTO = ? WHERE I_PRODUTO = 2"),
                      {QStringLiteral("PAPEL; A4 \"EXTRA\"")});
        auto r = abre(produtos());
        const QString arquivo = db.folder() + QStringLiteral("/relatorio.csv");
        exportaCsv(*r, arquivo);
        const QList<QStringList> csv = apoio::leCsv(QString::fromLocal8Bit(apoio::leArquivo(arquivo)));
        QCOMPARE(csv.size(), 5);
        QCOMPARE(csv.at(0), QStringList({"Código", "Produto", "Mínimo", "Máximo"}));
        QCOMPARE(csv.at(1), QStringList({"000001", "PRODUTO 1", "1,01", "10,00"}));
        QCOMPARE(csv.at(2), QStringList({"000002", "PAPEL; A4 \"EXTRA\"", "2,01", ""}));
        QCOMPARE(csv.at(3), QStringList({"000003", "PRODUTO 3", "3,01", "10,00"}));
        QCOMPARE(csv.at(4), QStringList({"Total de Registros : 003", "", "6,03", "20,00"}));
    }

    void exportaHtmlUmArquivo()
    {
        testing::TestDatabase db;
        insereProdutos(3);
        auto r = abre(produtos());
        r->Imagem = QImage(10, 10, QImage::Format_RGB32);
        r->Imagem.fill(Qt::blue);
        const QString arquivo = db.folder() + QStringLiteral("/relatorio.html");
        exportaHtml(*r, arquivo);
        const QByteArray bytes = apoio::leArquivo(arquivo);
        QVERIFY(bytes.contains("charset=\"windows-1252\""));
        // Single-byte: "Exercício" with the 1252 byte of "í".
        QVERIFY(bytes.contains("Exerc\xed" "cio : 2019"));
        QVERIFY(bytes.contains("data:image/jpeg;base64,"));  // the emblem travels inside the file
        const QString html = QString::fromLatin1(bytes);
        QCOMPARE(html.count(QStringLiteral("<tr style=\"background: #c0dcc0\">")), 2);
        QCOMPARE(html.count(QStringLiteral("<tr style=\"background: #ffffff\">")), 1);
        QVERIFY(html.contains(QStringLiteral("<tr style=\"background: #c0c0c0\">")));
        QVERIFY(html.contains(QStringLiteral(">PRODUTO 3</td>")));
        QVERIFY(html.contains(QStringLiteral("<td colspan=\"2\" style=\"text-align: left\">Total de Registros : 003</td>"
                                             "<td style=\"text-align: right\">6,03</td>"
                                             "<td style=\"text-align: right\">20,00</td></tr>")));
        QCOMPARE(QDir(db.folder()).entryList({QStringLiteral("*.htm*")}).size(), 1);
    }

    void exportaTextoEmColunas()
    {
        testing::TestDatabase db;
        insereProdutos(12);
        auto r = abre(produtos());
        const QString arquivo = db.folder() + QStringLiteral("/relatorio.txt");
        exportaTexto(*r, arquivo);
        const QStringList linhas = QString::fromLocal8Bit(apoio::leArquivo(arquivo)).split(QLatin1Char('\n'));
        QCOMPARE(linhas.at(0), QStringLiteral("ESTADO DE TESTE"));
        QCOMPARE(linhas.at(2), QStringLiteral("Relatório de Teste"));
        const int titulo = int(linhas.indexOf(QRegularExpression(QStringLiteral("^Código\\s+Produto\\s+Mínimo\\s+Máximo$"))));
        QVERIFY(titulo > 0);
        const QString ultima = linhas.at(titulo + 13);
        QVERIFY2(ultima.startsWith(QStringLiteral("000012 PRODUTO 12")), qPrintable(ultima));
        QVERIFY(ultima.endsWith(QStringLiteral("12,01")));
        // The count, then the totals ending where their columns end.
        QCOMPARE(linhas.at(titulo + 15), QStringLiteral("Total de Registros : 012"));
        const QString totais = linhas.at(titulo + 16);
        QVERIFY2(totais.endsWith(QStringLiteral(" 78,12  60,00")), qPrintable(totais));
        QCOMPARE(totais.size(), linhas.at(titulo).size());
    }

    void preview()
    {
        testing::TestDatabase db;
        insereProdutos(100);
        auto r = abre(produtos());
        TPreview janela(*r);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(janela.windowState() & Qt::WindowMaximized);
        // 100 %: the sheet is as wide on screen as on paper.
        QCOMPARE(janela.folha()->width(), int(std::lround(297 * janela.folha()->logicalDpiX() / 25.4)));

        auto *rotulo = janela.findChild<QLabel *>(QStringLiteral("LabelPagina"));
        QVERIFY(rotulo);
        QCOMPARE(rotulo->text(), QStringLiteral("Página 1 de 3"));
        auto botao = [&](const char *nome) { return janela.findChild<QToolButton *>(QLatin1String(nome)); };
        QVERIFY(!botao("Botao_Anterior")->isEnabled());
        QTest::mouseClick(botao("Botao_Proxima"), Qt::LeftButton);
        QCOMPARE(janela.pagina(), 1);
        QTest::mouseClick(botao("Botao_Ultima"), Qt::LeftButton);
        QCOMPARE(rotulo->text(), QStringLiteral("Página 3 de 3"));
        QVERIFY(!botao("Botao_Proxima")->isEnabled());
        QVERIFY(botao("Botao_Imprimir"));
        QVERIFY(botao("Botao_Salvar"));

        // The sheet on screen: the second page starts with an even row.
        QTest::mouseClick(botao("Botao_Anterior"), Qt::LeftButton);
        const QImage tela = janela.folha()->grab().toImage();
        const double dpi = janela.folha()->logicalDpiX() * tela.devicePixelRatio();
        QVERIFY(apoio::corPerto(tela.pixel(apoio::pontoDetalhe(0, dpi)), Branco));
        QVERIFY(apoio::corPerto(tela.pixel(apoio::pontoDetalhe(1, dpi)), Verde));

        janela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        QTest::keyClick(janela.windowHandle(), Qt::Key_PageUp);
        QTRY_COMPARE(janela.pagina(), 0);  // a shortcut clicks its button a moment later
        QTest::keyClick(janela.windowHandle(), Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(janela.pagina(), 2);

        QCOMPARE(TPreview::filtrosSalvar().first(), QStringLiteral("Arquivo PDF (*.pdf)"));
        QCOMPARE(TPreview::formatoDoFiltro(TPreview::filtrosSalvar().at(1)), FormatoExportacao::Csv);
        QTest::mouseClick(botao("Botao_Fechar"), Qt::LeftButton);
        QVERIFY(!janela.isVisible());
    }

    // A save from the preview is a generation of its own.
    void salvarDoPreviewReiniciaContadores()
    {
        testing::TestDatabase db;
        insereProdutos(5);
        auto r = abre(produtos());
        TPreview janela(*r);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        const QString csv = db.folder() + QStringLiteral("/a.csv");
        janela.salvaComo(csv, FormatoExportacao::Csv);
        janela.salvaComo(csv, FormatoExportacao::Csv);
        const QList<QStringList> linhas = apoio::leCsv(QString::fromLocal8Bit(apoio::leArquivo(csv)));
        QCOMPARE(linhas.last().first(), QStringLiteral("Total de Registros : 005"));
        QCOMPARE(linhas.last().at(2), QStringLiteral("15,05"));
    }
};

QTEST_MAIN(TestMotorRelatorio)
#include "test_motor_relatorio.moc"

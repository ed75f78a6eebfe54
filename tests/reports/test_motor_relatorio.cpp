// The banded report engine on a real database: display texts, the row
// handler's colours, count and totals, paging, the page image, the preview
// window and the four export filters read back by real readers.

#include "support/platform/TesteMain.h"
#include "Apoio.h"

#include "app/uTotal.h"
#include "platform/report/Documento.h"
#include "platform/report/Exportacao.h"
#include "platform/report/Preview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QToolButton>

#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

using namespace relatorio;

namespace {

// The RGB values that coresPorNome expects for clMoneyGreen, clWhite and clSilver. Unless the
// uTotal colours are changed, the tests expect them for odd detail rows, even detail rows and the
// column header band.
const QColor Verde(192, 220, 192);
const QColor Branco(255, 255, 255);
const QColor Prata(192, 192, 192);

Definicao produtos()
{
    // Builds a fresh definition on each call.
    return apoio::definicaoProdutos();
}

using apoio::abre;
using apoio::insereProdutos;

// Why a failed export failed, as the test prepares it.
enum class Falha { DiscoCheio, SemPermissao, PastaInexistente, CaminhoPorArquivo, LinkNoDiscoCheio };

// A tiny tmpfs mounted while alive.
class DiscoPequeno
{
public:
    // Creates the mount point first, then mounts a 64 KiB tmpfs. Mounting needs privilege, and a
    // refusal leaves the reason in erro instead of throwing.
    explicit DiscoPequeno(const QString &pasta) : m_pasta(pasta)
    {
        QDir().mkpath(pasta);
        if (::mount("tmpfs", QFile::encodeName(pasta).constData(), "tmpfs", 0, "size=64k") != 0)
            erro = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~DiscoPequeno()
    {
        // Unmounts only what was mounted, and whatever was written on the small disk goes with it.
        if (erro.isEmpty())
            ::umount(QFile::encodeName(m_pasta).constData());
    }
    QString erro;  // empty when mounted

private:
    QString m_pasta;
};

// Root writes anywhere; while alive, this thread's file accesses are made as
// an ordinary user, so a folder without write permission refuses them.
class ComoUsuarioComum
{
public:
    // Only root changes its file-system uid. For any other user, the permission bits of the folder
    // refuse the write on their own.
    ComoUsuarioComum()
    {
        if (::geteuid() == 0)
            ::setfsuid(65534);
    }
    ~ComoUsuarioComum()
    {
        // Returns to root's file-system uid, so the chmod and the checks after the export run as
        // root again.
        if (::geteuid() == 0)
            ::setfsuid(0);
    }
};

QStringList conteudoDaPasta(const QString &pasta)
{
    // Hidden and system entries are listed too, sorted by name, so any leftover file, even one
    // named with a leading dot, changes the list.
    return QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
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
        // Named colours map to fixed RGB values.
        QTest::newRow("clMoneyGreen") << "clMoneyGreen" << QColor(192, 220, 192);
        QTest::newRow("clWhite") << "clWhite" << QColor(255, 255, 255);
        QTest::newRow("clSilver") << "clSilver" << QColor(192, 192, 192);
        QTest::newRow("clSkyBlue") << "clSkyBlue" << QColor(166, 202, 240);
        // A hex text is read as #rrggbb.
        QTest::newRow("hex") << "#102030" << QColor(16, 32, 48);
        // An unknown name falls back to white.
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
        // NULL prints as empty text whatever the format.
        QTest::newRow("null") << fb::Value() << QStringLiteral("000000") << QString();
        // A format of zeros pads an integer to its width, so 7 with "000" gives "007".
        QTest::newRow("code3") << fb::Value(7) << QStringLiteral("000") << QStringLiteral("007");
        QTest::newRow("code6") << fb::Value(42) << QStringLiteral("000000") << QStringLiteral("000042");
        // Decimals carry two implied places and print with dot thousands and a decimal comma. -5
        // gives "-0,05", keeping the sign of a value below one.
        QTest::newRow("decimal") << fb::Value::decimal(123456) << FormatoDecimal << QStringLiteral("1.234,56");
        QTest::newRow("small negative") << fb::Value::decimal(-5) << FormatoDecimal << QStringLiteral("-0,05");
        QTest::newRow("zero") << fb::Value::decimal(0) << FormatoDecimal << QStringLiteral("0,00");
        QTest::newRow("date") << fb::Value(QDate(2019, 12, 3)) << FormatoData << QStringLiteral("03/12/2019");
        // With no format, text comes back exactly as stored, including spaces, separators and
        // leading zeros.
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
        // Product i has minimum i + 0,01, and the totals show a maximum of 10,00 on odd rows only.
        // For 1234 rows, T1 is 1234 × 1235 / 2 + 12,34 = 762.007,34 and T2 is 617 × 10,00 =
        // 6.170,00.
        QTest::addColumn<int>("linhas");
        QTest::addColumn<QString>("registros");
        QTest::addColumn<QString>("t1");
        QTest::addColumn<QString>("t2");
        // With no rows, the count text is "T O T A L" instead of a count.
        QTest::newRow("none") << 0 << "T O T A L" << "0,00" << "0,00";
        // The count is padded to three digits and takes a thousands dot beyond them.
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
        // percorre calls back once per detail row, and the colour read each time is the one set
        // for that row. The sequence must start green and alternate.
        doc.percorre([&](int) { cores << r->contadores.corDetalhe; });
        for (int i = 0; i < cores.size(); ++i)
            QCOMPARE(cores.at(i), i % 2 == 0 ? Verde : Branco);
        // After the whole run, the counters hold the texts of the summary band.
        QCOMPARE(r->contadores.textoRegistros, registros);
        QCOMPARE(r->contadores.textosTotais, QStringList({t1, t2}));
        QCOMPARE(r->contadores.registros, linhas);
    }

    void paginacao_data()
    {
        // A page holds 37 detail rows, but with the summary it fits only 32. With 33 rows, and
        // likewise with 37, the summary moves alone to page 2, and 100 rows split as 37, 37 and
        // 26.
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
        // The last page's row count is 0 when only the summary is left on it.
        QCOMPARE(doc.linhasNaPagina(paginas - 1), naUltima);
        int soma = 0;
        for (int p = 0; p < paginas; ++p)
            soma += doc.linhasNaPagina(p);
        // The rows of all pages add up to the total.
        QCOMPARE(soma, linhas);
        // The label has two spaces before the number.
        QCOMPARE(Documento::textoPagina(paginas), QStringLiteral("Pág.  %1").arg(paginas));
    }

    // Band colours on a rendered page, also when pages are drawn out of order
    // or again.
    void coresNaPagina()
    {
        // A row's colour depends on its number, counting from 1 (odd rows green, even white), not
        // on which pages were drawn before.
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
        // The column header band is silver 3 mm below the page header.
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
        // Drawing pages in any order leaves the count at the total of 80, not at the rows of the
        // last page drawn.
        QCOMPARE(r->contadores.textoRegistros, QStringLiteral("Total de Registros : 080"));
    }

    void coresDoEstadoCompartilhado()
    {
        testing::TestDatabase db;
        insereProdutos(2);
        // The shared uTotal colour names are set before the report opens, and the drawing uses
        // them in place of the usual colours.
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
        // 40 rows make two pages: 37 rows, then 3 rows and the summary.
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
        // The creation date carries the current year, so it is stamped when the file is exported.
        QVERIFY(criado.captured(1).contains(QString::number(QDate::currentDate().year())));
        QVERIFY(info.contains(QStringLiteral("Relatório de Teste")));  // the title
        const QString fontes = apoio::saidaDe(QStringLiteral("pdffonts"), {arquivo});
        QVERIFY2(fontes.contains(QStringLiteral("LiberationSans")) || fontes.contains(QStringLiteral("Arial")),
                 qPrintable(fontes));
        // At least one bold face appears in the font list.
        QVERIFY(fontes.contains(QStringLiteral("Bold")));
    }

    // The export filter's PDF: nothing compressed, Arial in single-byte
    // Windows-1252, and every text where the layout puts it.
    void exportaPdfSemCompressaoEm1252()
    {
        // Two names with characters beyond ASCII, among them € and an en dash, plus parentheses
        // and a backslash, which a PDF string literal must escape.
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
        // No /Filter means no stream is compressed, so the text operators below can be found in
        // the raw bytes.
        QVERIFY(!bruto.contains("/Filter"));
        QVERIFY(bruto.contains("(CAF\xC9 \x96 500G \x80) Tj"));
        // Parentheses and the backslash appear escaped inside the string literal.
        QVERIFY(bruto.contains("(\\(A\\\\B\\) A\xC7\xC3O) Tj"));
        QVERIFY(bruto.contains("(Relat\xF3rio de Teste) Tj"));
        const QString fontes = apoio::saidaDe(QStringLiteral("pdffonts"), {arquivo});
        // Exactly two font lines, regular and bold Arial, both TrueType with WinAnsi encoding.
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
        // Only the first box seen for each word is kept, so for a repeated word only its first
        // occurrence is tested.
        QHash<QString, QRectF> palavras;
        QRegularExpression re(QStringLiteral(
            "xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
        for (const auto &m : re.globalMatch(caixas))
            if (!palavras.contains(m.captured(5)))
                palavras.insert(m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                      QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
        // Points per millimetre, about 2.835.
        const double k = 72 / 25.4;
        // The vertical centre of the first detail band, in millimetres from the top of the page.
        const double linha1 = Margem + CabecalhoPagina + CabecalhoColunas + Detalhe / 2;
        struct Caso { const char *palavra; double x; double y; Qt::Alignment a; };
        // Positions are in millimetres, and -1 skips that axis. The total 1.235,57 is 1,01 +
        // 1.234,56.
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
            // The edge compared follows the alignment: left edge, right edge or centre.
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
        // Page 1 as a PDF reader rasterises it at 72 dpi.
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
        // The parent folder does not exist, so no format can create the file.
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
        // erro stays empty when nothing is thrown, so this check also fails an export that did not
        // throw.
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo), qPrintable(erro));
        QVERIFY(!QFile::exists(arquivo));
        QCOMPARE(erro, QStringLiteral("Não foi possível gravar o arquivo %1: pasta inexistente").arg(arquivo));
    }

    // A failed export leaves the old file whole and no partial file beside
    // it, and says why in Portuguese.
    void falhaPreservaArquivoAnterior_data()
    {
        QTest::addColumn<Falha>("falha");
        QTest::addColumn<FormatoExportacao>("formato");
        QTest::addColumn<QString>("motivo");
        const struct
        {
            const char *nome;
            Falha falha;
            const char *motivo;
        } falhas[] = {
            {"disco cheio", Falha::DiscoCheio, "disco cheio"},
            {"link no disco cheio", Falha::LinkNoDiscoCheio, "disco cheio"},
            {"pasta sem permissão", Falha::SemPermissao, "sem permissão de gravação"},
            {"pasta inexistente", Falha::PastaInexistente, "pasta inexistente"},
            {"caminho por um arquivo", Falha::CaminhoPorArquivo, "uma parte do caminho não é uma pasta"},
        };
        const struct
        {
            const char *nome;
            FormatoExportacao formato;
        } formatos[] = {{"pdf", FormatoExportacao::Pdf},
                        {"csv", FormatoExportacao::Csv},
                        {"html", FormatoExportacao::Html},
                        {"texto", FormatoExportacao::Texto}};
        // Each of the 5 failures is crossed with each of the 4 formats, giving 20 rows named
        // "failure, format".
        for (const auto &f : falhas)
            for (const auto &formato : formatos)
                QTest::addRow("%s, %s", f.nome, formato.nome)
                    << f.falha << formato.formato << QString::fromUtf8(f.motivo);
    }
    void falhaPreservaArquivoAnterior()
    {
        QFETCH(Falha, falha);
        QFETCH(FormatoExportacao, formato);
        QFETCH(QString, motivo);
        const bool discoCheio = falha == Falha::DiscoCheio || falha == Falha::LinkNoDiscoCheio;
        testing::TestDatabase db;
        insereProdutos(discoCheio ? 3000 : 3);  // far more than the tiny disk holds, in every format
        auto r = abre(produtos());

        const QByteArray antigo = "CONTEÚDO ANTERIOR";
        QString pasta = db.folder() + QStringLiteral("/destino");
        std::unique_ptr<DiscoPequeno> disco;
        // The full-disk variants mount a tmpfs on destino and skip when that is refused. The
        // missing folder lies two levels below the test folder, and the other cases create
        // destino.
        if (discoCheio) {
            disco = std::make_unique<DiscoPequeno>(pasta);
            if (!disco->erro.isEmpty())
                QSKIP(qPrintable(QStringLiteral("no tmpfs can be mounted here (%1): the full disk is not tried")
                                     .arg(disco->erro)));
        } else if (falha == Falha::PastaInexistente) {
            pasta = db.folder() + QStringLiteral("/nao/existe");
        } else {
            QVERIFY(QDir().mkpath(pasta));
        }
        QString arquivo = pasta + QStringLiteral("/relatorio.saida");
        QString guardado = arquivo;  // the file holding the old contents
        // The old contents go into a regular file, and the target path runs through it as if it
        // were a folder.
        if (falha == Falha::CaminhoPorArquivo) {
            guardado = db.folder() + QStringLiteral("/arquivo");
            arquivo = guardado + QStringLiteral("/relatorio.saida");
        }
        // The old contents are written wherever a file can stand, which is every case except the
        // missing folder.
        if (falha != Falha::PastaInexistente) {
            QFile f(guardado);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(antigo);
        }
        // On the full disk the target is a link beside the old file, so the export writes through
        // it.
        if (falha == Falha::LinkNoDiscoCheio) {
            arquivo = pasta + QStringLiteral("/atalho.saida");
            QVERIFY(QFile::link(guardado, arquivo));
        }
        if (falha == Falha::SemPermissao) {
            // Others may pass through the test's folder, not write in "destino".
            QVERIFY(::chmod(QFile::encodeName(db.folder()).constData(), 0755) == 0);
            // destino gets read and execute but no write.
            QVERIFY(::chmod(QFile::encodeName(pasta).constData(), 0555) == 0);
        }
        // The folder is listed before the export, so any file the export leaves there shows up.
        const QStringList antes = conteudoDaPasta(QFileInfo(guardado).path());

        QString erro;
        try {
            // The optional lives only inside the try block, so the file-system uid is back to root
            // before the chmod and the checks.
            std::optional<ComoUsuarioComum> usuario;
            if (falha == Falha::SemPermissao)
                usuario.emplace();
            exporta(*r, formato, arquivo);
        } catch (const std::exception &e) {
            erro = QString::fromUtf8(e.what());
        }
        // Write permission is given back so the folder can be cleaned up.
        if (falha == Falha::SemPermissao)
            ::chmod(QFile::encodeName(pasta).constData(), 0755);
        // The whole message holds the path as given and the reason for this failure.
        QCOMPARE(erro, QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, motivo));
        if (falha != Falha::PastaInexistente)
            QCOMPARE(apoio::leArquivo(guardado), antigo);
        // No partial or temporary file may be left beside the old one.
        QCOMPARE(conteudoDaPasta(QFileInfo(guardado).path()), antes);
        // The link must still point at the old file.
        if (falha == Falha::LinkNoDiscoCheio)
            QCOMPARE(QFileInfo(arquivo).symLinkTarget(), guardado);
    }

    // An export over an existing file through a symbolic link keeps the
    // link and replaces the file it points to.
    void exportaPorLinkSimbolico()
    {
        // A CSV written through a link keeps the link pointing at the same target and writes the
        // new contents into that target.
        testing::TestDatabase db;
        insereProdutos(2);
        auto r = abre(produtos());
        const QString alvo = db.folder() + QStringLiteral("/alvo.csv");
        const QString link = db.folder() + QStringLiteral("/link.csv");
        {
            QFile f(alvo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("ANTIGO");
        }
        QVERIFY(QFile::link(alvo, link));
        exportaCsv(*r, link);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), alvo);
        // The file starts with the caption "Código" and the ; separator.
        QVERIFY(apoio::leArquivo(alvo).startsWith(QStringLiteral("Código;").toUtf8()));
    }

    void exportaCsvLegivel()
    {
        testing::TestDatabase db;
        insereProdutos(3);
        // A name holding the separator and quotes must come back as one field.
        apoio::insere(QStringLiteral("UPDATE PRODUTOS SET PRODUTO = ? WHERE I_PRODUTO = 2"),
                      {QStringLiteral("PAPEL; A4 \"EXTRA\"")});
        auto r = abre(produtos());
        const QString arquivo = db.folder() + QStringLiteral("/relatorio.csv");
        exportaCsv(*r, arquivo);
        const QList<QStringList> csv = apoio::leCsv(QString::fromLocal8Bit(apoio::leArquivo(arquivo)));
        // The file has the captions, three rows and the summary line.
        QCOMPARE(csv.size(), 5);
        QCOMPARE(csv.at(0), QStringList({"Código", "Produto", "Mínimo", "Máximo"}));
        QCOMPARE(csv.at(1), QStringList({"000001", "PRODUTO 1", "1,01", "10,00"}));
        // Product 2's maximum is NULL and prints empty.
        QCOMPARE(csv.at(2), QStringList({"000002", "PAPEL; A4 \"EXTRA\"", "2,01", ""}));
        QCOMPARE(csv.at(3), QStringList({"000003", "PRODUTO 3", "3,01", "10,00"}));
        // The summary puts the count in the first field, leaves the second empty and sums the two
        // numeric columns.
        QCOMPARE(csv.at(4), QStringList({"Total de Registros : 003", "", "6,03", "20,00"}));
    }

    void exportaHtmlUmArquivo()
    {
        testing::TestDatabase db;
        insereProdutos(3);
        auto r = abre(produtos());
        // A 10 × 10 blue emblem gives the export an image to embed.
        r->Imagem = QImage(10, 10, QImage::Format_RGB32);
        r->Imagem.fill(Qt::blue);
        const QString arquivo = db.folder() + QStringLiteral("/relatorio.html");
        exportaHtml(*r, arquivo);
        const QByteArray bytes = apoio::leArquivo(arquivo);
        QVERIFY(bytes.contains("charset=\"windows-1252\""));
        // Single-byte and plain ASCII: "í" as a character reference, so that
        // no importer takes the bytes for another encoding.
        QVERIFY(bytes.contains("Exerc&#237;cio : 2019"));
        // Every byte must be ASCII.
        QVERIFY(std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }));
        QVERIFY(bytes.contains("data:image/jpeg;base64,"));  // the emblem travels inside the file
        const QString html = QString::fromLatin1(bytes);
        // Rows 1 and 3 are green, row 2 is white, and the captions are silver.
        QCOMPARE(html.count(QStringLiteral("<tr style=\"background: #c0dcc0\">")), 2);
        QCOMPARE(html.count(QStringLiteral("<tr style=\"background: #ffffff\">")), 1);
        QVERIFY(html.contains(QStringLiteral("<tr style=\"background: #c0c0c0\">")));
        QVERIFY(html.contains(QStringLiteral(">PRODUTO 3</td>")));
        // In the summary row, the count spans two columns as text. Each total holds its
        // dot-decimal value in sdval and its format in sdnum, while the cell shows the comma form.
        QVERIFY(html.contains(QStringLiteral("<td colspan=\"2\" sdnum=\"1033;0;@\" style=\"text-align: left\">"
                                             "Total de Registros : 003</td>"
                                             "<td sdval=\"6.03\" sdnum=\"1033;0;#,##0.00\" style=\"text-align: right\">"
                                             "6,03</td>"
                                             "<td sdval=\"20.00\" sdnum=\"1033;0;#,##0.00\" style=\"text-align: right\">"
                                             "20,00</td></tr>")));
        // Only one HTML file lands in the folder, so the image is not written beside it.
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
        // The rows start two lines below the captions, so the 12th row is 13 lines down.
        const QString ultima = linhas.at(titulo + 13);
        QVERIFY2(ultima.startsWith(QStringLiteral("000012 PRODUTO 12")), qPrintable(ultima));
        QVERIFY(ultima.endsWith(QStringLiteral("12,01")));
        // The count, then the totals ending where their columns end.
        QCOMPARE(linhas.at(titulo + 15), QStringLiteral("Total de Registros : 012"));
        const QString totais = linhas.at(titulo + 16);
        // 78,12 is 1 + … + 12 plus 0,12, and 60,00 is six odd rows of 10,00.
        QVERIFY2(totais.endsWith(QStringLiteral(" 78,12  60,00")), qPrintable(totais));
        // The totals line is as wide as the caption line, so each total ends where its column
        // ends.
        QCOMPARE(totais.size(), linhas.at(titulo).size());
    }

    // Sums of cents are exact at any size and print every digit.
    void totaisExatos_data()
    {
        // 50.000 times the maximum is about 5 × 10^19 cents, above qint64's maximum of about 9,2 ×
        // 10^18, so this sum cannot be held as 64-bit cents. The expected text pins every digit.
        QTest::addColumn<QList<qint64>>("valores");  // cents, repeated
        QTest::addColumn<int>("vezes");
        QTest::addColumn<QString>("total");
        const qint64 maximo = 999999999999999;  // 9.999.999.999.999,99
        QTest::newRow("50.000 × the 15-digit maximum") << QList<qint64>{maximo} << 50000
                                                        << "499.999.999.999.999.500,00";
        QTest::newRow("3 × the maximum: 17 digits") << QList<qint64>{maximo} << 3 << "29.999.999.999.999,97";
        // The values fill rows in turn as -max, 1, -max, summing to -1.999.999.999.999.997 cents.
        QTest::newRow("negative and positive") << QList<qint64>{-maximo, 1, -maximo} << 1 << "-19.999.999.999.999,97";
        QTest::newRow("tenths") << QList<qint64>{10} << 10 << "1,00";
    }
    void totaisExatos()
    {
        QFETCH(QList<qint64>, valores);
        QFETCH(int, vezes);
        QFETCH(QString, total);
        testing::TestDatabase db;
        apoio::insereVarios(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, N_ESTOQUEMINIMO) VALUES (?, ?, ?)"),
                            int(valores.size()) * vezes, [&](int i) {
                                return fb::Params{i, QStringLiteral("P%1").arg(i),
                                                  fb::Value::decimal(valores.at((i - 1) % valores.size()))};
                            });
        auto r = abre(produtos());
        Documento doc(*r);
        // A full walk fills the totals before legenda reads them.
        doc.percorre([](int) {});
        QCOMPARE(r->legenda(QStringLiteral("T1")), total);
        // T2 is never set here, so every row's maximum is NULL.
        QCOMPARE(r->legenda(QStringLiteral("T2")), QStringLiteral("0,00"));  // NULLs count as zero
        // The exports print the same digits.
        const QString csv = db.folder() + QStringLiteral("/totais.csv");
        exportaCsv(*r, csv);
        // The last CSV line, as apoio::csvPython reads it, holds the same digits in its third
        // field.
        QCOMPARE(apoio::csvPython(csv).last().at(2), total);
    }

    // Fill colours in the PDF come back exact, whether a reader rounds or
    // truncates its products by 255.
    void coresExatasNoPdf_data()
    {
        // Colours whose components divided by 255 have no short decimal form, such as 192 / 255 =
        // 0.752941…, and one with very small components.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QColor>("cor");
        QTest::newRow("clMoneyGreen") << "clMoneyGreen" << QColor(192, 220, 192);
        QTest::newRow("clSilver") << "clSilver" << QColor(192, 192, 192);
        QTest::newRow("clSkyBlue") << "clSkyBlue" << QColor(166, 202, 240);
        QTest::newRow("clCream") << "clCream" << QColor(255, 251, 240);
        QTest::newRow("dark") << "#010203" << QColor(1, 2, 3);
    }
    void coresExatasNoPdf()
    {
        QFETCH(QString, nome);
        QFETCH(QColor, cor);
        testing::TestDatabase db;
        insereProdutos(2);
        uTotal::CorLinhaImpar = nome;
        auto r = abre(produtos());
        const QString arquivo = db.folder() + QStringLiteral("/cores.pdf");
        exportaPdf(*r, arquivo);

        const QString bruto = QString::fromLatin1(apoio::leArquivo(arquivo));
        const QRegularExpression rg(QStringLiteral("([0-9.]+) ([0-9.]+) ([0-9.]+) rg"));
        bool achou = false;
        for (const auto &m : rg.globalMatch(bruto)) {
            int componentes[3];
            for (int i = 0; i < 3; ++i) {
                // If 192 were written as 0.7529, then 0.7529 × 255 = 191.9895, which rounds to 192
                // but truncates to 191, failing this check.
                const double x = m.captured(i + 1).toDouble() * 255;
                QVERIFY2(int(x) == int(std::lround(x)), qPrintable(m.captured(0)));  // truncated = rounded
                componentes[i] = int(x);
            }
            // At least one fill operator in the file must give the row colour.
            achou = achou || QColor(componentes[0], componentes[1], componentes[2]) == cor;
        }
        QVERIFY2(achou, qPrintable(bruto.left(2000)));
        const QImage pagina = apoio::paginaPdf(arquivo, 1, 72, db.folder());
        // The rendered first detail row shows exactly that colour.
        QCOMPARE(apoio::rgb(pagina.pixel(apoio::pontoDetalhe(0, 72))), apoio::rgb(cor.rgb()));
    }

    // Cells of CSV and HTML files as a spreadsheet's and a browser's parser
    // read them: formulas neutralised in CSV, markup escaped in HTML.
    void celulasCsvEHtml_data()
    {
        // Texts starting with =, +, -, @, a tab or a carriage return get a leading apostrophe in
        // the CSV. A negative number keeps its minus unmarked, an = inside the text is left alone,
        // and quotes, separators and markup pass through unchanged.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<qint64>("minimo");
        QTest::addColumn<QString>("csvNome");
        QTest::addColumn<QString>("csvMinimo");
        QTest::newRow("formula =") << "=HYPERLINK(\"http://x.example/?a=1;b\",\"ver\")" << qint64(100)
                                   << "'=HYPERLINK(\"http://x.example/?a=1;b\",\"ver\")" << "1,00";
        QTest::newRow("plus") << "+55 11 1234" << qint64(100) << "'+55 11 1234" << "1,00";
        QTest::newRow("minus") << "-2+3" << qint64(100) << "'-2+3" << "1,00";
        QTest::newRow("at") << "@SUM(A1:A2)" << qint64(100) << "'@SUM(A1:A2)" << "1,00";
        QTest::newRow("tab") << "\t=1+1" << qint64(100) << "'\t=1+1" << "1,00";
        QTest::newRow("carriage return") << "\r=1+1" << qint64(100) << "'\r=1+1" << "1,00";
        QTest::newRow("negative number stays") << "PAPEL" << qint64(-123456) << "PAPEL" << "-1.234,56";
        QTest::newRow("markup") << "<b>X&Y</b>" << qint64(100) << "<b>X&Y</b>" << "1,00";
        QTest::newRow("quotes and separator") << "A \"B\" ; C" << qint64(100) << "A \"B\" ; C" << "1,00";
        QTest::newRow("inner = kept") << "A=B" << qint64(100) << "A=B" << "1,00";
    }
    void celulasCsvEHtml()
    {
        QFETCH(QString, nome);
        QFETCH(qint64, minimo);
        QFETCH(QString, csvNome);
        QFETCH(QString, csvMinimo);
        testing::TestDatabase db;
        apoio::insere(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, N_ESTOQUEMINIMO) VALUES (?, ?, ?)"),
                      {1, nome, fb::Value::decimal(minimo)});
        auto r = abre(produtos());
        // EMPRESA holds markup, quotes and accents, to test HTML escaping outside the table as
        // well.
        r->EMPRESA = QStringLiteral("<b>X&Y</b> \"ÓRGÃO\"");
        const QString csv = db.folder() + QStringLiteral("/celulas.csv");
        const QString html = db.folder() + QStringLiteral("/celulas.html");
        exportaCsv(*r, csv);
        exportaHtml(*r, html);

        const QList<QStringList> registros = apoio::csvPython(csv);
        // The CSV has the captions, the row and the summary.
        QCOMPARE(registros.size(), 3);
        QCOMPARE(registros.at(1), QStringList({"000001", csvNome, csvMinimo, ""}));
        QCOMPARE(registros.at(2).at(2), csvMinimo);  // the total, a number too

        const QJsonObject lido = apoio::htmlPython(html);
        const QStringList celulas = lido.value(QStringLiteral("celulas")).toVariant().toStringList();
        QVERIFY2(celulas.contains(nome), qPrintable(celulas.join(QLatin1Char('|'))));
        QVERIFY(lido.value(QStringLiteral("textos")).toVariant().toStringList().contains(r->EMPRESA));
        const QStringList tags = lido.value(QStringLiteral("tags")).toVariant().toStringList();
        // No b element appears in the parsed page, so the markup was escaped, not interpreted.
        QVERIFY2(!tags.contains(QStringLiteral("b")), qPrintable(tags.join(QLatin1Char(' '))));
    }

    // The text export keeps a row on one line whatever its texts hold.
    void textoUmaLinhaPorRegistro_data()
    {
        // Each control character prints as a space, so CR LF becomes two spaces.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("impresso");
        QTest::newRow("line feed") << "PAPEL\nA4" << "PAPEL A4";
        QTest::newRow("CR LF") << "PAPEL\r\nA4" << "PAPEL  A4";
        QTest::newRow("CR") << "PAPEL\rA4" << "PAPEL A4";
        QTest::newRow("tab") << "PAPEL\tA4" << "PAPEL A4";
        QTest::newRow("form feed") << "PAPEL\fA4" << "PAPEL A4";
    }
    void textoUmaLinhaPorRegistro()
    {
        QFETCH(QString, nome);
        QFETCH(QString, impresso);
        testing::TestDatabase db;
        insereProdutos(3);
        apoio::insere(QStringLiteral("UPDATE PRODUTOS SET PRODUTO = ? WHERE I_PRODUTO = 2"), {nome});
        auto r = abre(produtos());
        const QString arquivo = db.folder() + QStringLiteral("/linhas.txt");
        exportaTexto(*r, arquivo);
        const QStringList linhas = QString::fromUtf8(apoio::leArquivo(arquivo)).split(QLatin1Char('\n'));
        const qsizetype titulo = linhas.indexOf(QRegularExpression(QStringLiteral("Código\\s+Produto.*")));
        QVERIFY(titulo > 0);
        QVERIFY(linhas.at(titulo + 2).startsWith(QStringLiteral("000001 PRODUTO 1")));
        // The name is followed by at least one padding space.
        QVERIFY2(linhas.at(titulo + 3).startsWith(QStringLiteral("000002 ") + impresso + QLatin1Char(' ')),
                 qPrintable(linhas.at(titulo + 3)));
        QVERIFY(linhas.at(titulo + 4).startsWith(QStringLiteral("000003 PRODUTO 3")));
        // The line after the last row starts with '-'.
        QVERIFY(linhas.at(titulo + 5).startsWith(QLatin1Char('-')));
        // No carriage return or tab survives anywhere in the file.
        for (const QString &l : linhas)
            QVERIFY(!l.contains(QLatin1Char('\r')) && !l.contains(QLatin1Char('\t')));
    }

    void preview()
    {
        testing::TestDatabase db;
        // 100 rows give three pages.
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
        // On the first page the back button is disabled.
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
        // The grab is in device pixels, so the dpi is the logical one times the pixel ratio.
        const double dpi = janela.folha()->logicalDpiX() * tela.devicePixelRatio();
        QVERIFY(apoio::corPerto(tela.pixel(apoio::pontoDetalhe(0, dpi)), Branco));
        QVERIFY(apoio::corPerto(tela.pixel(apoio::pontoDetalhe(1, dpi)), Verde));

        janela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        // Keys need an active window, and PageUp goes back one page from the second.
        QTest::keyClick(janela.windowHandle(), Qt::Key_PageUp);
        QTRY_COMPARE(janela.pagina(), 0);  // a shortcut clicks its button a moment later
        QTest::keyClick(janela.windowHandle(), Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(janela.pagina(), 2);

        // The save dialog lists PDF first and CSV second.
        QCOMPARE(TPreview::filtrosSalvar().first(), QStringLiteral("Arquivo PDF (*.pdf)"));
        QCOMPARE(TPreview::formatoDoFiltro(TPreview::filtrosSalvar().at(1)), FormatoExportacao::Csv);
        QTest::mouseClick(botao("Botao_Fechar"), Qt::LeftButton);
        // Fechar hides the window.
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
        // Saving twice to the same file: the CSV must show the figures of one run, 5 rows and
        // 15,05, not sums grown by the first save or by the preview's own drawing.
        janela.salvaComo(csv, FormatoExportacao::Csv);
        janela.salvaComo(csv, FormatoExportacao::Csv);
        const QList<QStringList> linhas = apoio::leCsv(QString::fromLocal8Bit(apoio::leArquivo(csv)));
        QCOMPARE(linhas.last().first(), QStringLiteral("Total de Registros : 005"));
        QCOMPARE(linhas.last().at(2), QStringLiteral("15,05"));
    }
};

QUORVANE_TEST_MAIN(TestMotorRelatorio)
#include "test_motor_relatorio.moc"

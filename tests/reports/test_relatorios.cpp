// The twelve list reports launched from their menu captions on a database
// with known rows: queries, display formats, totals, header, the form's life
// and printing from the preview.

#include "support/platform/TesteMain.h"
#include "Apoio.h"
#include "support/platform/ScriptedMessages.h"

#include "app/Abertura.h"
#include "app/uTotal.h"
#include "platform/report/Documento.h"
#include "platform/report/Exportacao.h"
#include "platform/report/Preview.h"
#include "reports/Catalogo.h"
#include "reports/Lancador.h"

#include <QApplication>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

using namespace relatorio;

namespace {

// The expected fill of odd (green) and even (white) detail rows, compared with a tolerance by
// apoio::corPerto.
const QColor Verde(192, 220, 192);
const QColor Branco(255, 255, 255);

// Installs the preview hook while alive; runs the given check on the
// launched report instead of the modal preview.
class Gancho
{
public:
    // While a Gancho lives, each launched report goes to verifica instead of the modal preview.
    // chamadas counts the launches, and form is a QPointer that becomes null once the launcher
    // destroys the report.
    explicit Gancho(std::function<void(Relatorio &)> verifica)
    {
        defineGanchoPreview([this, verifica](Relatorio &r) {
            ++chamadas;
            form = &r;
            verifica(r);
        });
    }
    // The hook is removed so that later tests, such as previewModal, get the real modal preview.
    ~Gancho() { defineGanchoPreview({}); }
    int chamadas = 0;
    QPointer<Relatorio> form;
};

int coluna(const Relatorio &r, const QString &titulo, int ocorrencia = 0)
{
    // Returns the index of the ocorrencia-th column with this title, or -1. Example: coluna(r,
    // "Código", 1) passes the first "Código" (1 → 0) and returns the second.
    const auto &cols = r.definicao().colunas;
    for (int i = 0; i < cols.size(); ++i)
        if (cols.at(i).titulo == titulo && ocorrencia-- == 0)
            return i;
    return -1;
}

void insereTiposOperacao(int n)
{
    // Each inserted row gets the index i as its code and "TIPO i" as its name.
    apoio::insereVarios(QStringLiteral("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (?, ?)"), n,
                        [](int i) { return fb::Params{i, QStringLiteral("TIPO %1").arg(i)}; });
}

} // namespace

class TestRelatorios : public QObject
{
    Q_OBJECT

private slots:
    // Registers the catalogue once for all tests. itensDoMenu depends on it holding exactly these
    // reports.
    void initTestCase() { reports::registraRelatorios(); }
    void init() { testing::resetSharedState(); }

    void itensDoMenu()
    {
        const QStringList captions = {"Relatório do Órgão",           "Relatório dos Tipos de Unidade",
                                      "Relatório das Unidades",       "Relatório dos Setores",
                                      "Relatório dos Fornecedores",   "Relatório dos Requisitantes",
                                      "Relatório dos Grupos de Produtos", "Relatório dos Produtos",
                                      "Relatório dos Tipos de Operação", "Relatório das Entradas",
                                      "Relatório das Saídas",         "Relatório dos Usuários"};
        for (const QString &c : captions)
            QVERIFY2(abertura::relatorioExiste(c), qPrintable(c));
        // The catalogue holds these twelve and nothing more.
        QCOMPARE(reports::catalogo().size(), captions.size());
        // The requisitions' report is of the program's own (lines and situation).
        QVERIFY(abertura::relatorioExiste(QStringLiteral("Relatório das Requisições")));
    }

    void tituloSemAcelerador_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("plain") << "Relatório dos Usuários" << "Relatório dos Usuários";
        QTest::newRow("marked") << "Relatório dos &Usuários" << "Relatório dos Usuários";
        // Only the first accelerator '&' is removed. The escaped "&&" that follows is kept as
        // typed.
        QTest::newRow("first only") << "&A && B" << "A && B";
    }
    void tituloSemAcelerador()
    {
        QFETCH(QString, caption);
        QFETCH(QString, titulo);
        QCOMPARE(reports::tituloDoMenu(caption), titulo);
    }

    // Every report runs its query on an empty register: header bands and the
    // untouched summary.
    void registrosVazios_data()
    {
        QTest::addColumn<QString>("caption");
        // One row per catalogue entry, named after its form class so a failure points to the
        // report.
        for (const auto &item : reports::catalogo())
            QTest::newRow(qPrintable(item.definicao.classe)) << item.menu;
    }
    void registrosVazios()
    {
        QFETCH(QString, caption);
        testing::TestDatabase db;
        // Fixes the year shown in the "Exercício" legend of every header.
        uTotal::AnoExercicio = QStringLiteral("2023");
        testing::ScriptedMessages mensagens;
        QString pdf;
        Gancho g([&](Relatorio &r) {
            QCOMPARE(r.linhas(), 0);
            QCOMPARE(r.Titulo, caption);
            QCOMPARE(r.Estado, uTotal::EstadoOrgao);
            QCOMPARE(r.EMPRESA, uTotal::NomeOrgao);
            QCOMPARE(r.legenda(QStringLiteral("Exercicio")), QStringLiteral("Exercício : 2023"));
            QVERIFY(!r.Imagem.isNull());
            // TFrm_Relatorio28 is printed at 6 points, and every other report at 7.
            QCOMPARE(r.definicao().fonte, r.definicao().classe == QLatin1String("TFrm_Relatorio28") ? 6.0 : 7.0);
            pdf = db.folder() + QStringLiteral("/vazio.pdf");
            // The export runs inside the hook because the report exists only while the hook runs.
            // The counters checked next are filled by this export.
            exportaPdf(r, pdf);
            QCOMPARE(r.contadores.textoRegistros, QStringLiteral("T O T A L"));
            for (const QString &t : r.contadores.textosTotais)
                QCOMPARE(t, QStringLiteral("0,00"));
        });
        abertura::abreRelatorio(caption);
        QVERIFY2(mensagens.boxes.isEmpty(), qPrintable(mensagens.last()));
        QCOMPARE(g.chamadas, 1);
        QCOMPARE(uTotal::TituloRelatorio, caption);
        const QString texto = apoio::textoPdf(pdf);
        QVERIFY2(texto.contains(caption), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("Exercício : 2023")));
        QVERIFY(texto.contains(uTotal::NomeOrgao));
        QVERIFY2(texto.contains(QStringLiteral("T O T A L")), qPrintable(texto));
        // The products report has two totals and the entries report one. Both show 0,00 right
        // after the "T O T A L" label.
        if (caption == QLatin1String("Relatório dos Produtos"))
            QVERIFY(texto.contains(QRegularExpression(QStringLiteral("T O T A L\\s+0,00\\s+0,00"))));
        if (caption == QLatin1String("Relatório das Entradas"))
            QVERIFY(texto.contains(QRegularExpression(QStringLiteral("T O T A L\\s+0,00"))));
    }

    void produtosSomamEstoques()
    {
        testing::TestDatabase db;
        apoio::insere(QStringLiteral("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (?, ?)"),
                      {3, QStringLiteral("MATERIAL DE LIMPEZA")});
        const QString ins = QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, UNIDADE, "
                                           "N_ESTOQUEMINIMO, N_ESTOQUEMAXIMO) VALUES (?, ?, ?, ?, ?, ?)");
        // Decimals are stored in hundredths: 150 reads "1,50" and 123456 reads "1.234,56". Product
        // 12 points to the missing group 8 and has no maximum.
        apoio::insere(ins, {1, QStringLiteral("DETERGENTE"), 3, QStringLiteral("UNID."), fb::Value::decimal(150),
                            fb::Value::decimal(123456)});
        apoio::insere(ins, {12, QStringLiteral("SABÃO EM PÓ"), 8, QStringLiteral("CX"), fb::Value::decimal(225),
                            fb::Value()});
        QString pdf, csv;
        Gancho g([&](Relatorio &r) {
            QCOMPARE(r.linhas(), 2);
            QCOMPARE(r.texto(0, coluna(r, "Código")), QStringLiteral("000001"));
            QCOMPARE(r.texto(1, coluna(r, "Código")), QStringLiteral("000012"));
            // The second "Código" column is the group's code, zero-padded to three digits.
            QCOMPARE(r.texto(0, coluna(r, "Código", 1)), QStringLiteral("003"));
            QCOMPARE(r.texto(0, coluna(r, "Grupo")), QStringLiteral("MATERIAL DE LIMPEZA"));
            QCOMPARE(r.texto(1, coluna(r, "Grupo")), QString());  // group 8 does not exist
            QCOMPARE(r.texto(0, coluna(r, "Estoque Máximo")), QStringLiteral("1.234,56"));
            pdf = db.folder() + QStringLiteral("/produtos.pdf");
            csv = db.folder() + QStringLiteral("/produtos.csv");
            exportaPdf(r, pdf);
            exportaCsv(r, csv);
            // T1 sums the minimums, 1,50 + 2,25 = 3,75. T2 sums the maximums, where the null one
            // adds nothing, giving 1.234,56.
            QCOMPARE(r.legenda(QStringLiteral("T1")), QStringLiteral("3,75"));
            QCOMPARE(r.legenda(QStringLiteral("T2")), QStringLiteral("1.234,56"));
            QCOMPARE(r.legenda(QStringLiteral("Registros")), QStringLiteral("Total de Registros : 002"));
        });
        abertura::abreRelatorio(QStringLiteral("Relatório dos Produtos"));
        QCOMPARE(g.chamadas, 1);

        const QString texto = apoio::textoPdf(pdf);
        QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("Total de Registros : 002\\s+3,75\\s+1\\.234,56"))),
                 qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("SABÃO EM PÓ")));
        // The emblem of the page header: one picture on the page.
        const QStringList imagens = apoio::saidaDe(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(imagens.size(), 3);  // two heading lines and one picture
        QVERIFY2(imagens.at(2).contains(QRegularExpression(QStringLiteral("^\\s*1\\s+0\\s+image\\s"))),
                 qPrintable(imagens.at(2)));
        QVERIFY(texto.contains(QStringLiteral("Estoque Mínimo")));
        const QList<QStringList> linhas = apoio::leCsv(QString::fromLocal8Bit(apoio::leArquivo(csv)));
        // The CSV has the header, two data rows and the total row.
        QCOMPARE(linhas.size(), 4);
        QCOMPARE(linhas.at(0), QStringList({"Código", "Produto", "Código", "Grupo", "Unidade", "Estoque Mínimo",
                                            "Estoque Máximo"}));
        // A missing group still shows its code "008" and an empty name. The null maximum is an
        // empty field.
        QCOMPARE(linhas.at(2), QStringList({"000012", "SABÃO EM PÓ", "008", "", "CX", "2,25", ""}));
        QCOMPARE(linhas.at(3), QStringList({"Total de Registros : 002", "", "", "", "", "3,75", "1.234,56"}));
    }

    void entradasComReferenciasPerdidas()
    {
        testing::TestDatabase db;
        apoio::insere(QStringLiteral("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (?, ?)"),
                      {1, QStringLiteral("COMPRA")});
        apoio::insere(QStringLiteral("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR) VALUES (?, ?)"),
                      {QStringLiteral("000001"), QStringLiteral("PAPELARIA CENTRAL")});
        const QString ins = QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, "
                                           "NOTANUMERO, D_NOTA, N_TOTALNOTA) VALUES (?, ?, ?, ?, ?, ?, ?)");
        apoio::insere(ins, {1, 1, QDate(2019, 12, 2), QStringLiteral("000001"), QStringLiteral("NF 10"),
                            QDate(2019, 11, 30), fb::Value::decimal(1050)});
        // Operation type 7 and supplier 000009 do not exist (any more).
        apoio::insere(ins, {2, 7, QDate(2019, 12, 5), QStringLiteral("000009"), QStringLiteral("NF 11"),
                            fb::Value(), fb::Value::decimal(123456789)});
        QString pdf;
        Gancho g([&](Relatorio &r) {
            QCOMPARE(r.linhas(), 2);
            QCOMPARE(r.definicao().fonte, 6.0);
            QCOMPARE(r.texto(0, coluna(r, "Tipo de Operação")), QStringLiteral("COMPRA"));
            QCOMPARE(r.texto(0, coluna(r, "Fornecedor")), QStringLiteral("PAPELARIA CENTRAL"));
            QCOMPARE(r.texto(1, coluna(r, "Tipo de Operação")), QString());
            QCOMPARE(r.texto(1, coluna(r, "Fornecedor")), QString());
            QCOMPARE(r.texto(1, coluna(r, "Registro")), QStringLiteral("000002"));
            // With the references missing, the codes still show while their names are blank.
            QCOMPARE(r.texto(1, coluna(r, "Código")), QStringLiteral("007"));
            QCOMPARE(r.texto(1, coluna(r, "Código", 1)), QStringLiteral("000009"));
            QCOMPARE(r.texto(1, coluna(r, "Data")), QStringLiteral("05/12/2019"));
            QCOMPARE(r.texto(1, coluna(r, "Data", 1)), QString());
            QCOMPARE(r.texto(1, coluna(r, "Total")), QStringLiteral("1.234.567,89"));
            pdf = db.folder() + QStringLiteral("/entradas.pdf");
            exportaPdf(r, pdf);
        });
        abertura::abreRelatorio(QStringLiteral("Relatório das Entradas"));
        QCOMPARE(g.chamadas, 1);
        const QString texto = apoio::textoPdf(pdf);
        QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("000002\\s+05/12/2019\\s+007\\s+000009\\s+NF 11"))),
                 qPrintable(texto));
        // The total is 10,50 + 1.234.567,89 = 1.234.578,39.
        QVERIFY(texto.contains(QRegularExpression(QStringLiteral("Total de Registros : 002\\s+1\\.234\\.578,39"))));
    }

    void saidasComReferenciasPerdidas()
    {
        testing::TestDatabase db;
        apoio::insere(QStringLiteral("INSERT INTO REQUISITANTES (IDREQUISITANTE, REQUISITANTE) VALUES (?, ?)"),
                      {QStringLiteral("000004"), QStringLiteral("ESCOLA MUNICIPAL")});
        const QString ins = QStringLiteral("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA, IDREQUISITANTE, "
                                           "REQUISICAONUMERO, D_REQUISICAO) VALUES (?, ?, ?, ?, ?, ?)");
        apoio::insere(ins, {15, 2, QDate(2019, 12, 9), QStringLiteral("000004"), QStringLiteral("R-1"),
                            QDate(2019, 12, 8)});
        // Requisitant 000005 does not exist, and type 2 was never inserted in this database, so
        // both names come out blank.
        apoio::insere(ins, {16, 2, QDate(2019, 12, 10), QStringLiteral("000005"), QStringLiteral("R-2"),
                            QDate(2019, 12, 9)});
        Gancho g([&](Relatorio &r) {
            QCOMPARE(r.linhas(), 2);
            QCOMPARE(r.texto(0, coluna(r, "Registro")), QStringLiteral("000015"));
            QCOMPARE(r.texto(0, coluna(r, "Código")), QStringLiteral("002"));
            QCOMPARE(r.texto(0, coluna(r, "Requisitante")), QStringLiteral("ESCOLA MUNICIPAL"));
            QCOMPARE(r.texto(1, coluna(r, "Requisitante")), QString());
            QCOMPARE(r.texto(1, coluna(r, "Tipo de Operação")), QString());
            QCOMPARE(r.texto(1, coluna(r, "Data", 1)), QStringLiteral("09/12/2019"));
            // This report has no summed columns.
            QVERIFY(r.contadores.textosTotais.isEmpty());
        });
        abertura::abreRelatorio(QStringLiteral("Relatório das Saídas"));
        QCOMPARE(g.chamadas, 1);
    }

    // Five rows: colours odd/even/odd/even/odd on the page, count 005; then
    // printing from the preview starts the colours and the count again.
    void imprimirDepoisDoPreview()
    {
        testing::TestDatabase db;
        insereTiposOperacao(5);
        const QString impresso = db.folder() + QStringLiteral("/impresso.pdf");
        Gancho g([&](Relatorio &r) {
            TPreview janela(r);
            janela.show();
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            const QImage tela = janela.folha()->grab().toImage();
            // The grab is in device pixels, so the logical dpi is scaled by the pixel ratio before
            // locating each row's point.
            const double dpi = janela.folha()->logicalDpiX() * tela.devicePixelRatio();
            for (int i = 0; i < 5; ++i)
                QVERIFY2(apoio::corPerto(tela.pixel(apoio::pontoDetalhe(i, dpi)), i % 2 == 0 ? Verde : Branco),
                         qPrintable(QString::number(i)));
            QCOMPARE(r.contadores.textoRegistros, QStringLiteral("Total de Registros : 005"));
            QVERIFY(!r.contadores.impar);  // the sixth row would be even

            QPrinter impressora;
            impressora.setOutputFormat(QPrinter::PdfFormat);
            impressora.setOutputFileName(impresso);
            // Printing lays the report out again. The row count must be back to 5, not 10, after
            // the preview already counted it.
            janela.imprimeEm(impressora);
            QCOMPARE(r.contadores.registros, 5);

            // The preview still shows its own page unchanged.
            QCOMPARE(janela.folha()->grab().toImage(), tela);
        });
        abertura::abreRelatorio(QStringLiteral("Relatório dos Tipos de Operação"));
        QCOMPARE(g.chamadas, 1);

        const QString texto = apoio::textoPdf(impresso);
        QVERIFY2(texto.contains(QStringLiteral("Total de Registros : 005")), qPrintable(texto));
        QVERIFY(texto.contains(QRegularExpression(QStringLiteral("005\\s+TIPO 5"))));
        const int dpi = 50;
        // Page 1 is rendered at 50 dpi. A4 landscape width is lround(297 / 25.4 × 50) =
        // lround(584.6) = 585 px.
        const QImage pagina = apoio::paginaPdf(impresso, 1, dpi, db.folder());
        QVERIFY(!pagina.isNull());
        QCOMPARE(pagina.width(), int(std::lround(297 / 25.4 * dpi)));  // A4 landscape
        for (int i = 0; i < 5; ++i) {
            const QRgb c = pagina.pixel(apoio::pontoDetalhe(i, dpi));
            // The rasterised PDF colours get a tolerance of 8.
            QVERIFY2(apoio::corPerto(c, i % 2 == 0 ? Verde : Branco, 8), qPrintable(QString::number(i) + apoio::rgb(c)));
        }
    }

    void milharesNaContagem()
    {
        testing::TestDatabase db;
        apoio::insereVarios(QStringLiteral("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (?, ?)"), 1234,
                            [](int i) { return fb::Params{i, QStringLiteral("GRUPO %1").arg(i)}; });
        QString pdf;
        Gancho g([&](Relatorio &r) {
            QCOMPARE(r.linhas(), 1234);
            Documento doc(r);
            // At 37 rows a page, 33 × 37 = 1221 rows, and the last 13 rows share page 34 with the
            // summary.
            QCOMPARE(doc.paginas(), 34);  // 33 full pages and 13 rows with the summary
            // A code wider than the "000" mask is shown in full, not cut to three digits.
            QCOMPARE(r.texto(1233, 0), QStringLiteral("1234"));  // beyond the three digits of "000"
            pdf = db.folder() + QStringLiteral("/grupos.pdf");
            exportaPdf(r, pdf);
            // The record count uses a thousands separator.
            QCOMPARE(r.contadores.textoRegistros, QStringLiteral("Total de Registros : 1.234"));
        });
        abertura::abreRelatorio(QStringLiteral("Relatório dos Grupos de Produtos"));
        QCOMPARE(g.chamadas, 1);
        const QString texto = apoio::textoPdf(pdf);
        QVERIFY(texto.contains(QStringLiteral("Total de Registros : 1.234")));
        QVERIFY(texto.contains(QRegularExpression(QStringLiteral("Pág\\.\\s+34"))));
        QVERIFY(texto.contains(QRegularExpression(QStringLiteral("007\\s+GRUPO 7"))));
    }

    // The query is read afresh at each launch; the form is gone afterwards.
    void cadaLancamentoLeDeNovo()
    {
        testing::TestDatabase db;
        insereTiposOperacao(2);
        int linhas = -1;
        Gancho g([&](Relatorio &r) { linhas = r.linhas(); });
        abertura::abreRelatorio(QStringLiteral("Relatório dos Tipos de Operação"));
        // Two rows were read at the first launch, and the report was destroyed afterwards.
        QCOMPARE(linhas, 2);
        QVERIFY(g.form.isNull());
        apoio::insere(QStringLiteral("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (?, ?)"),
                      {3, QStringLiteral("DOAÇÃO")});
        abertura::abreRelatorio(QStringLiteral("Relatório dos Tipos de Operação"));
        // The third row inserted in between appears, so the query is not cached between launches.
        QCOMPARE(linhas, 3);
        QVERIFY(g.form.isNull());
    }

    void formDestruidoAposErro()
    {
        testing::TestDatabase db;
        testing::ScriptedMessages mensagens;
        // The exception thrown inside the preview step must still leave the report destroyed and
        // show its text in a message.
        Gancho g([](Relatorio &) { throw std::runtime_error("falha na impressora"); });
        abertura::abreRelatorio(QStringLiteral("Relatório dos Usuários"));
        QCOMPARE(g.chamadas, 1);
        QVERIFY(g.form.isNull());
        QCOMPARE(mensagens.texts(), QStringList({"falha na impressora"}));
    }

    void consultaQueFalha()
    {
        testing::TestDatabase db;
        testing::ScriptedMessages mensagens;
        Gancho g([](Relatorio &) {});
        // With the main connection closed, the report's query fails before any preview.
        dmPrincipal->Close();
        abertura::abreRelatorio(QStringLiteral("Relatório dos Setores"));
        QCOMPARE(g.chamadas, 0);  // no preview
        QCOMPARE(mensagens.boxes.size(), 1);
        // The failure is shown as one error box with some text.
        QCOMPARE(mensagens.boxes.first().tipo, mensagens::Tipo::Erro);
        QVERIFY(!mensagens.last().isEmpty());
    }

    // Without the hook: the real preview, modal and maximised, shown by the
    // launcher and gone when it closes.
    void previewModal()
    {
        testing::TestDatabase db;
        insereTiposOperacao(3);
        QPointer<TPreview> visto;
        bool modal = false;
        bool maximizada = false;
        QString titulo;
        int tentativas = 0;
        QTimer relogio;
        relogio.setInterval(20);
        // Same polling as QuandoModal, for 250 ticks of 20 ms. The preview is closed through its
        // own Fechar button. If no preview appears, every top-level dialog is rejected, so the
        // launcher returns and the test fails instead of hanging.
        connect(&relogio, &QTimer::timeout, [&] {
            auto *w = qobject_cast<TPreview *>(QApplication::activeModalWidget());
            if (!w && ++tentativas < 250)
                return;
            relogio.stop();
            if (w) {
                visto = w;
                modal = w->isModal();
                maximizada = w->windowState() & Qt::WindowMaximized;
                titulo = w->windowTitle();
                w->findChild<QToolButton *>(QStringLiteral("Botao_Fechar"))->click();
            } else {
                for (QWidget *t : QApplication::topLevelWidgets())
                    if (auto *d = qobject_cast<QDialog *>(t))
                        d->reject();
            }
        });
        relogio.start();
        abertura::abreRelatorio(QStringLiteral("Relatório dos Tipos de Operação"));
        QVERIFY2(tentativas < 250, "the preview was not shown modally");
        QVERIFY(modal);
        QVERIFY(maximizada);
        QCOMPARE(titulo, QStringLiteral("Relatório dos Tipos de Operação"));
        // The launcher destroys the preview once it is closed.
        QVERIFY(visto.isNull());  // destroyed after closing
    }

    // The organisation's identity is read as the whole line of the settings
    // file, commas and all, and heads every report.
    void identidadeComVirgula_data()
    {
        QTest::addColumn<QByteArray>("linhas");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("estado");
        QTest::newRow("comma") << QByteArray("Nome=PREFEITURA MUNICIPAL DE S\xc3\x83O JO\xc3\x83O DEL-REI, MG\n"
                                             "Estado=Minas Gerais, Brasil\n")
                               << "PREFEITURA MUNICIPAL DE SÃO JOÃO DEL-REI, MG" << "Minas Gerais, Brasil";
        // Blanks around the key and the value are trimmed, while commas inside the value are kept.
        QTest::newRow("commas and blanks") << QByteArray("Nome =  FUNDO, CONSELHO, SECRETARIA  \nEstado=MG\n")
                                           << "FUNDO, CONSELHO, SECRETARIA" << "MG";
        QTest::newRow("semicolon") << QByteArray("Nome=C\xc3\x82MARA; ANEXO\nEstado=Bahia\n") << "CÂMARA; ANEXO"
                                   << "Bahia";
        // Surrounding double quotes are removed from both values.
        QTest::newRow("quoted") << QByteArray("Nome=\"FUNDO MUNICIPAL, SA\xc3\x9a" "DE\"\nEstado=\"Goi\xc3\xa1s\"\n")
                                << "FUNDO MUNICIPAL, SAÚDE" << "Goiás";
    }
    void identidadeComVirgula()
    {
        QFETCH(QByteArray, linhas);
        QFETCH(QString, nome);
        QFETCH(QString, estado);
        testing::TestDatabase db;
        QTemporaryDir pasta;
        {
            QFile f(pasta.filePath(QStringLiteral("quorvane.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A "Nome" under [Programas] follows the identity section. It must not replace the
            // organisation's name, and Cep must still be read after the row's lines.
            f.write("[Conexao]\nModoRede=false\n\n; identity\n[Orgao]\n" + linhas
                    + "Cep=35500-000\n[Programas]\nNome=OUTRA SE\xc3\x87\xc3\x83O\n");
        }
        QVERIFY(uTotal::carregaConfiguracao(pasta.path()));
        QCOMPARE(uTotal::NomeOrgao, nome);
        QCOMPARE(uTotal::EstadoOrgao, estado);
        QCOMPARE(uTotal::CepOrgao, QStringLiteral("35500-000"));
        QString pdf;
        Gancho g([&](Relatorio &r) {
            QCOMPARE(r.EMPRESA, nome);
            QCOMPARE(r.Estado, estado);
            pdf = db.folder() + QStringLiteral("/orgao.pdf");
            exportaPdf(r, pdf);
        });
        abertura::abreRelatorio(QStringLiteral("Relatório dos Usuários"));
        QCOMPARE(g.chamadas, 1);
        const QString texto = apoio::textoPdf(pdf);
        QVERIFY2(texto.contains(nome), qPrintable(texto));
        QVERIFY(texto.contains(estado));
    }

    // The emblem travels inside PDF and HTML as the compiled-in JPEG file,
    // byte for byte; the writer's own streams stay uncompressed.
    void emblemaJpegSemRecompressao()
    {
        testing::TestDatabase db;
        insereTiposOperacao(2);
        const QByteArray jpeg = reports::emblemaJpeg();
        // FF D8 is the JPEG start-of-image marker.
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        QString pdf, html;
        Gancho g([&](Relatorio &r) {
            pdf = db.folder() + QStringLiteral("/emblema.pdf");
            html = db.folder() + QStringLiteral("/emblema.html");
            exportaPdf(r, pdf);
            exportaHtml(r, html);
        });
        abertura::abreRelatorio(QStringLiteral("Relatório dos Tipos de Operação"));
        QCOMPARE(g.chamadas, 1);
        const QByteArray bruto = apoio::leArquivo(pdf);
        // The emblem is stored as a single DCTDecode stream whose length equals the JPEG's size
        // and whose bytes are the file itself.
        QVERIFY(bruto.contains("/Filter /DCTDecode /Length " + QByteArray::number(jpeg.size()) + " >>\nstream\n" + jpeg
                               + "\nendstream"));
        // Only this one filtered stream exists, and the size bound allows the JPEG plus at most
        // 40000 bytes of everything else.
        QCOMPARE(bruto.count("/Filter"), 1);
        QVERIFY2(bruto.size() < jpeg.size() + 40000, qPrintable(QString::number(bruto.size())));
        const QStringList imagens = apoio::saidaDe(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(imagens.size(), 3);
        QVERIFY2(imagens.at(2).contains(QRegularExpression(QStringLiteral("\\simage\\s.*\\sjpeg\\s"))),
                 qPrintable(imagens.at(2)));
        // Rendering page 1 confirms that the PDF with the embedded stream is readable.
        const QImage pagina = apoio::paginaPdf(pdf, 1, 72, db.folder());
        QVERIFY(!pagina.isNull());
        // The HTML carries the same bytes as a base64 data URI, ending at the attribute's closing
        // quote.
        QVERIFY(apoio::leArquivo(html).contains("data:image/jpeg;base64," + jpeg.toBase64() + "\""));
    }

    void tituloDaLegenda()
    {
        testing::TestDatabase db;
        QString titulo;
        Gancho g([&](Relatorio &r) { titulo = r.Titulo; });
        // Launches the form class directly with a caption containing '&'. Both the report's title
        // and the remembered title must lose the accelerator.
        reports::lanca(*reports::definicao(QStringLiteral("TFrm_Relatorio9")), QStringLiteral("Relatório dos &Usuários"));
        QCOMPARE(titulo, QStringLiteral("Relatório dos Usuários"));
        QCOMPARE(uTotal::TituloRelatorio, QStringLiteral("Relatório dos Usuários"));
    }
};

QUORVANE_TEST_MAIN(TestRelatorios)
#include "test_relatorios.moc"

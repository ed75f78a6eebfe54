// The preview's own windows driven as a clerk would: the save dialog with
// its name completion and overwrite question, Qt's standard dialogs in
// Portuguese, and the zoom.

#include "support/platform/TesteMain.h"
#include "Apoio.h"
#include "support/platform/ScriptedMessages.h"

#include "app/Aplicacao.h"
#include "platform/report/Exportacao.h"
#include "platform/report/Preview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFileIconProvider>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

using namespace relatorio;

namespace {

// Runs acao on the first modal window of type T that shows up while the
// caller runs a modal loop; rejects any other window left open.
template<typename T>
class QuandoModal
{
public:
    // Construct before the call that opens the modal loop, because the timer only fires from
    // inside that nested loop. It polls every 20 ms, up to 250 times (about five seconds), and
    // acts on the first active modal widget of type T.
    explicit QuandoModal(std::function<void(T *)> acao) : m_acao(std::move(acao))
    {
        m_relogio.setInterval(20);
        // The [this] capture is bound to m_relogio's lifetime. Destroying the QuandoModal destroys
        // the timer and its connection with it, so the lambda never runs on a dead object.
        QObject::connect(&m_relogio, &QTimer::timeout, [this] {
            auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
            // While no T is active, keep polling. After 250 empty ticks the timer stops with visto
            // still false, and any dialog that is open is rejected, so the caller's modal loop
            // returns instead of hanging the test.
            if (!w && ++m_tentativas < 250)
                return;
            m_relogio.stop();
            if (w) {
                visto = true;
                m_acao(w);
            }
            // Whatever dialog is still active after the action is rejected, including the T itself
            // if the action left it open. This ends the caller's modal loop either way.
            if (auto *resto = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                resto->reject();
        });
        m_relogio.start();
    }
    // Set only when a T actually appeared. Tests check it after the modal call returns, to tell a
    // missing dialog apart from a passing action.
    bool visto = false;

private:
    std::function<void(T *)> m_acao;
    QTimer m_relogio;
    // Counts only the ticks with no T, so a slow dialog still gets the full 250 polls.
    int m_tentativas = 0;
};

// Every text a dialog shows on its labels, buttons and group boxes.
QStringList textosDe(QWidget *janela)
{
    // The window title comes first, then every label, button, group box title and combo box item.
    // Tests match whole strings against this list, so a text split across widgets would not be
    // found.
    QStringList t{janela->windowTitle()};
    for (auto *l : janela->findChildren<QLabel *>())
        t << l->text();
    for (auto *b : janela->findChildren<QAbstractButton *>())
        t << b->text();
    for (auto *g : janela->findChildren<QGroupBox *>())
        t << g->title();
    for (auto *c : janela->findChildren<QComboBox *>())
        for (int i = 0; i < c->count(); ++i)
            t << c->itemText(i);
    // Unnamed widgets add empty strings, which are dropped so the failure messages joined with '|'
    // stay readable.
    t.removeAll(QString());
    return t;
}

QToolButton *botao(QWidget *janela, const char *nome)
{
    // Looks the button up by objectName and returns null if no such child exists. Callers pass the
    // result straight to mouseClick, so a renamed button shows up as a failing click.
    return janela->findChild<QToolButton *>(QLatin1String(nome));
}

// What a file starts with tells its format.
QString formatoDoConteudo(const QByteArray &b)
{
    if (b.startsWith("%PDF-"))
        return QStringLiteral("pdf");
    if (b.startsWith("<!DOCTYPE html>"))
        return QStringLiteral("html");
    // The CSV header is compared as UTF-8 bytes because the file content is raw. The ';' after the
    // first column title tells CSV apart from a text export that begins with the same word.
    if (b.startsWith(QStringLiteral("Código;").toUtf8()))
        return QStringLiteral("csv");
    if (b.startsWith("ESTADO DE TESTE\n"))
        return QStringLiteral("txt");
    // Any unrecognised start gives "?", which never equals an expected format, so the QCOMPARE
    // fails and shows what was found.
    return QStringLiteral("?");
}

} // namespace

class TestPreviewSalvar : public QObject
{
    Q_OBJECT

private slots:
    // Qt's own Portuguese translation must load before any dialog is built.
    // dialogosPadraoEmPortugues depends on it for the standard button and label texts.
    void initTestCase() { QVERIFY(aplicacao::carregaTraducaoQt()); }
    // Shared state is reset before each test function, so leftovers from one row or test cannot
    // leak into the next.
    void init() { testing::resetSharedState(); }

    // A known extension typed (any case) chooses the format; any other name
    // takes the filter's format and extension.
    void formatoPelaExtensao_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<int>("filtro");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<FormatoExportacao>("formato");
        // The typed extension wins over the selected filter. Filter indexes follow filtrosSalvar:
        // 0 PDF, 1 CSV, 2 HTML, 3 text.
        QTest::newRow("csv with the PDF filter") << "planilha.csv" << 0 << "planilha.csv" << FormatoExportacao::Csv;
        // The extension check ignores case: "a.PDF" with the text filter stays as typed and is
        // written as PDF.
        QTest::newRow("pdf with the text filter") << "a.PDF" << 3 << "a.PDF" << FormatoExportacao::Pdf;
        QTest::newRow("htm with the CSV filter") << "pagina.htm" << 1 << "pagina.htm" << FormatoExportacao::Html;
        QTest::newRow("html") << "pagina.Html" << 0 << "pagina.Html" << FormatoExportacao::Html;
        QTest::newRow("txt with the HTML filter") << "lista.txt" << 2 << "lista.txt" << FormatoExportacao::Texto;
        QTest::newRow("none: PDF filter") << "relatorio" << 0 << "relatorio.pdf" << FormatoExportacao::Pdf;
        QTest::newRow("none: CSV filter") << "relatorio" << 1 << "relatorio.csv" << FormatoExportacao::Csv;
        QTest::newRow("none: HTML filter") << "relatorio" << 2 << "relatorio.html" << FormatoExportacao::Html;
        QTest::newRow("none: text filter") << "relatorio" << 3 << "relatorio.txt" << FormatoExportacao::Texto;
        // "2019" is not a known extension, so the CSV filter's ".csv" is appended to the whole
        // name, giving "dados.2019.csv".
        QTest::newRow("unknown: filter's") << "dados.2019" << 1 << "dados.2019.csv" << FormatoExportacao::Csv;
        // Only the last path component counts: the ".pdf" in the folder name is ignored, so ".pdf"
        // is appended to "relatorio".
        QTest::newRow("dotted folder") << "/tmp/a.pdf/relatorio" << 0 << "/tmp/a.pdf/relatorio.pdf"
                                       << FormatoExportacao::Pdf;
    }
    void formatoPelaExtensao()
    {
        QFETCH(QString, digitado);
        QFETCH(int, filtro);
        QFETCH(QString, nome);
        QFETCH(FormatoExportacao, formato);
        const QString f = TPreview::filtrosSalvar().at(filtro);
        QCOMPARE(TPreview::nomeCompleto(digitado, f), nome);
        // The format is read from the completed name, as in the dialog, where completion happens
        // first. The filter still decides it when the completed name ends in the filter's own
        // extension.
        QCOMPARE(TPreview::formatoDoArquivo(TPreview::nomeCompleto(digitado, f), f), formato);
    }

    // The real save dialog: the name is completed before the overwrite
    // question, the question names the file that is written, and the typed
    // extension chooses the format.
    void salvarPeloDialogo_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<int>("filtro");  // steps down from the PDF filter
        QTest::addColumn<QStringList>("existentes");
        QTest::addColumn<bool>("resposta");
        QTest::addColumn<QString>("pergunta");  // about this file; empty: none
        QTest::addColumn<QString>("gravado");   // empty: nothing written
        QTest::addColumn<QString>("formato");
        // Completion happens before the existence check, so "relatorio" is asked about as the
        // existing "relatorio.pdf" and that file is overwritten.
        QTest::newRow("name over its .pdf") << "relatorio" << 0 << QStringList{"relatorio.pdf"} << true
                                            << "relatorio.pdf" << "relatorio.pdf" << "pdf";
        // Both files exist. The question and the write concern only "both.pdf", and the bare
        // "both" must keep its old content.
        QTest::newRow("both and both.pdf") << "both" << 0 << QStringList{"both", "both.pdf"} << true << "both.pdf"
                                           << "both.pdf" << "pdf";
        // Answering no writes nothing and leaves the dialog open. An empty gravado makes every
        // file be checked for its old content.
        QTest::newRow("answer no") << "relatorio" << 0 << QStringList{"relatorio.pdf"} << false << "relatorio.pdf"
                                   << "" << "";
        // A file named exactly as typed exists, but the target "novo.pdf" does not, so there is no
        // question.
        QTest::newRow("new file: no question") << "novo" << 0 << QStringList{"novo"} << true << "" << "novo.pdf"
                                               << "pdf";
        QTest::newRow("csv typed, PDF filter") << "planilha.csv" << 0 << QStringList{} << true << ""
                                               << "planilha.csv" << "csv";
        QTest::newRow("CSV filter") << "dados" << 1 << QStringList{"dados.pdf"} << true << "" << "dados.csv"
                                    << "csv";
        // "dados.v2" exists, but the unknown ".v2" gets ".pdf" appended. The target differs, so
        // nothing is asked.
        QTest::newRow("unknown extension") << "dados.v2" << 0 << QStringList{"dados.v2"} << true << ""
                                           << "dados.v2.pdf" << "pdf";
        // The typed ".HTM" beats the text filter and is kept in its case. The file exists, so the
        // question names it unchanged.
        QTest::newRow("HTM, text filter") << "pagina.HTM" << 3 << QStringList{"pagina.HTM"} << true << "pagina.HTM"
                                          << "pagina.HTM" << "html";
        QTest::newRow("text filter") << "lista" << 3 << QStringList{} << true << "" << "lista.txt" << "txt";
    }
    void salvarPeloDialogo()
    {
        QFETCH(QString, digitado);
        QFETCH(int, filtro);
        QFETCH(QStringList, existentes);
        QFETCH(bool, resposta);
        QFETCH(QString, pergunta);
        QFETCH(QString, gravado);
        QFETCH(QString, formato);
        testing::TestDatabase db;
        apoio::insereProdutos(3);
        auto r = apoio::abre(apoio::definicaoProdutos());
        // A subfolder of its own, so the final entryList sees only the files this row created plus
        // the one written.
        const QString pasta = db.folder() + QStringLiteral("/saida");
        QVERIFY(QDir().mkpath(pasta));
        for (const QString &e : existentes) {
            QFile f(pasta + QLatin1Char('/') + e);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each pre-existing file holds "ANTIGO " followed by its name, so any overwrite of the
            // wrong file is detected byte for byte.
            f.write("ANTIGO " + e.toUtf8());
        }
        TPreview janela(*r);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        testing::ScriptedMessages mensagens;
        // ScriptedMessages records message boxes instead of showing them. defaultAnswer is what
        // the overwrite question receives.
        mensagens.defaultAnswer = resposta;
        // The dialog opens in the working folder.
        const QString antes = QDir::currentPath();
        QVERIFY(QDir::setCurrent(pasta));
        // The guard restores the working folder even when a QVERIFY returns early, so later tests
        // do not run inside this folder.
        auto volta = qScopeGuard([&] { QDir::setCurrent(antes); });

        bool aindaAberto = false;
        QuandoModal<QFileDialog> dirige([&](QFileDialog *d) {
            auto *tipos = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            auto *nome = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(tipos && nome);
            // The PDF filter must be preselected. The row's filtro is then reached by pressing
            // Down that many times, and the index is checked again to confirm the keys reached the
            // combo.
            QCOMPARE(tipos->currentIndex(), 0);  // PDF preselected
            for (int i = 0; i < filtro; ++i)
                QTest::keyClick(tipos, Qt::Key_Down);
            QCOMPARE(tipos->currentIndex(), filtro);
            // The dialog must open in the current working folder set above, not in any remembered
            // folder.
            QCOMPARE(d->directory().absolutePath(), pasta);  // the working folder
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            nome->setFocus();
            // Ctrl+A selects any proposed name, so the typed text replaces it instead of being
            // appended. The next check confirms the field holds exactly the typed name.
            QTest::keyClick(nome, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(nome, digitado);
            QCOMPARE(nome->text(), digitado);
            QTest::keyClick(nome, Qt::Key_Return);
            // Sampled right after Return: the dialog stays visible only when the overwrite
            // question was answered no.
            aindaAberto = d->isVisible();
            if (aindaAberto)
                QTest::keyClick(nome, Qt::Key_Escape);
        });
        // The click runs the save dialog's modal loop, and dirige acts inside it. It returns only
        // after the dialog has closed.
        QTest::mouseClick(botao(&janela, "Botao_Salvar"), Qt::LeftButton);
        QVERIFY(dirige.visto);

        if (pergunta.isEmpty()) {
            QVERIFY2(mensagens.boxes.isEmpty(), qPrintable(mensagens.last()));
        } else {
            QCOMPARE(mensagens.boxes.size(), 1);
            QCOMPARE(mensagens.boxes.first().tipo, mensagens::Tipo::Pergunta);
            // The overwrite question must not default to yes, so pressing Enter by mistake keeps
            // the existing file.
            QVERIFY(!mensagens.boxes.first().padraoSim);
            QCOMPARE(mensagens.last(),
                     QStringLiteral("O arquivo \"%1\" já existe.\nDeseja substituí-lo?").arg(pergunta));
        }
        // The dialog is still open exactly when the answer was no.
        QCOMPARE(aindaAberto, !resposta);
        // Exactly the expected file is new or changed; the others are as they were.
        QStringList esperados = existentes;
        if (!gravado.isEmpty() && !esperados.contains(gravado))
            esperados << gravado;
        esperados.sort();
        QCOMPARE(QDir(pasta).entryList(QDir::Files, QDir::Name), esperados);
        for (const QString &e : std::as_const(esperados)) {
            const QByteArray conteudo = apoio::leArquivo(pasta + QLatin1Char('/') + e);
            // The written file must have the expected format by its first bytes. Every other file
            // must still hold its "ANTIGO" content.
            if (e == gravado)
                QCOMPARE(formatoDoConteudo(conteudo), formato);
            else
                QCOMPARE(conteudo, "ANTIGO " + e.toUtf8());
        }
    }

    // Qt's standard dialogs read in Portuguese from Qt's own translation;
    // the program's own texts stay as they are.
    void dialogosPadraoEmPortugues()
    {
        testing::TestDatabase db;
        apoio::insereProdutos(3);
        auto r = apoio::abre(apoio::definicaoProdutos());
        TPreview janela(*r);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));

        QStringList salvar;
        QString botaoSalvar;
        // Collects every text of the save dialog and the text of the button with the accept role.
        // That button's label is the one the translation changes from "&Save".
        QuandoModal<QFileDialog> arquivo([&](QFileDialog *d) {
            salvar = textosDe(d);
            if (auto *caixa = d->findChild<QDialogButtonBox *>())
                for (QAbstractButton *b : caixa->buttons())
                    if (caixa->buttonRole(b) == QDialogButtonBox::AcceptRole)
                        botaoSalvar = b->text();
        });
        QTest::mouseClick(botao(&janela, "Botao_Salvar"), Qt::LeftButton);
        QVERIFY(arquivo.visto);
        QCOMPARE(botaoSalvar, QStringLiteral("&Salvar"));
        // "Salvar relatório" and the PDF filter come from the program. The other texts come from
        // Qt's translation.
        for (const char *t : {"Salvar relatório", "&Nome do arquivo:", "Arquivos do tipo:", "Procurar em:",
                              "Cancelar", "Arquivo PDF (*.pdf)"})
            QVERIFY2(salvar.contains(QString::fromUtf8(t)), qPrintable(t + QStringLiteral(" in ") + salvar.join('|')));
        // The English originals must be absent, so a partially translated dialog that shows both
        // languages also fails.
        for (const char *t : {"&Save", "File &name:", "Files of type:", "Look in:", "Cancel"})
            QVERIFY2(!salvar.contains(QString::fromUtf8(t)), t);

        QStringList imprimir;
        QuandoModal<QPrintDialog> impressao([&](QPrintDialog *d) { imprimir = textosDe(d); });
        QTest::mouseClick(botao(&janela, "Botao_Imprimir"), Qt::LeftButton);
        QVERIFY(impressao.visto);
        for (const char *t : {"Imprimir", "&Imprimir", "Cancelar", "Intervalo de impressão", "Cópias:",
                              "Imprimir para arquivo (PDF)"})
            QVERIFY2(imprimir.contains(QString::fromUtf8(t)), qPrintable(t + QStringLiteral(" in ") + imprimir.join('|')));
        for (const char *t : {"Print", "&Print", "Cancel", "Print range", "Copies:"})
            QVERIFY2(!imprimir.contains(QString::fromUtf8(t)), t);

        // Built directly, not through the program's message helpers, so the Yes and No labels can
        // only come from Qt's translation.
        QMessageBox caixa(QMessageBox::Question, QStringLiteral("Quorvane"), QStringLiteral("Continuar?"),
                          QMessageBox::Yes | QMessageBox::No, &janela);
        caixa.show();
        QVERIFY(QTest::qWaitForWindowExposed(&caixa));
        QCOMPARE(caixa.button(QMessageBox::Yes)->text(), QStringLiteral("&Sim"));
        QCOMPARE(caixa.button(QMessageBox::No)->text(), QStringLiteral("&Não"));
        caixa.close();
    }

    // Cancelling a print or an export leaves nothing half-written: no new
    // file, an older one as it was; the progress counts up to the whole.
    void cancelarNaoDeixaMeioArquivo_data()
    {
        QTest::addColumn<FormatoExportacao>("formato");
        QTest::addColumn<int>("cancelaEm");  // the call of the progress that answers Cancelar
        // Each row cancels at a different call of the progress callback, to cover the start, the
        // middle and the later passes of each format.
        QTest::newRow("pdf, na segunda página") << FormatoExportacao::Pdf << 2;
        QTest::newRow("csv, no início") << FormatoExportacao::Csv << 1;
        QTest::newRow("html, no meio") << FormatoExportacao::Html << 2;
        QTest::newRow("texto, na segunda passagem") << FormatoExportacao::Texto << 3;
    }
    void cancelarNaoDeixaMeioArquivo()
    {
        QFETCH(FormatoExportacao, formato);
        QFETCH(int, cancelaEm);
        testing::TestDatabase db;
        apoio::insereProdutos(600);  // 15 pages
        auto r = apoio::abre(apoio::definicaoProdutos());
        // The name has no extension on purpose. It is the only file whose name contains
        // "relatorio", which the count below relies on.
        const QString arquivo = db.folder() + QStringLiteral("/relatorio");
        {
            QFile antigo(arquivo);
            QVERIFY(antigo.open(QIODevice::WriteOnly));
            antigo.write("ANTIGO");
        }
        int chamadas = 0, ultimoTotal = 0;
        // The callback cancels by returning false. Example: cancelaEm 2 makes the first call
        // return 1 < 2 (go on) and the second return 2 < 2 (stop). exporta must then throw
        // Cancelado.
        QVERIFY_THROWS_EXCEPTION(Cancelado, exporta(*r, formato, arquivo, [&](int, int total) {
                                     ultimoTotal = total;
                                     return ++chamadas < cancelaEm;
                                 }));
        // No progress call happens after the one that cancelled.
        QCOMPARE(chamadas, cancelaEm);
        QVERIFY(ultimoTotal >= 15);
        QCOMPARE(apoio::leArquivo(arquivo), QByteArray("ANTIGO"));
        // Exactly one file with "relatorio" in its name remains, so no partial or temporary output
        // is left beside the old file.
        QCOMPARE(QDir(db.folder()).entryList(QDir::Files).filter(QStringLiteral("relatorio")).size(), 1);
        // Not cancelled: the whole file, progress up to the last step.
        int feitoMaximo = 0;
        exporta(*r, formato, arquivo, [&](int feito, int total) {
            feitoMaximo = std::max(feitoMaximo, feito);
            // Returns true for every consistent report, so this second export runs to the end and
            // replaces "ANTIGO".
            return feito <= total;
        });
        QVERIFY(apoio::leArquivo(arquivo).size() > 1000);
        QVERIFY(feitoMaximo > 0);
    }

    // Print to a file: the pages asked, from the engine's own PDF writer
    // (uncompressed), like "Salvar".
    void imprimirEmArquivoComoOPdf()
    {
        testing::TestDatabase db;
        apoio::insereProdutos(200);  // 5 pages
        auto r = apoio::abre(apoio::definicaoProdutos());
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        const QString arquivo = db.folder() + QStringLiteral("/impresso.pdf");
        impressora.setOutputFileName(arquivo);
        // Only pages 2 and 3 are printed, through imprimeEm without showing the preview.
        impressora.setPrintRange(QPrinter::PageRange);
        impressora.setFromTo(2, 3);
        TPreview janela(*r);
        janela.imprimeEm(impressora);
        const QByteArray pdf = apoio::leArquivo(arquivo);
        // No FlateDecode stream appears anywhere, so the printed PDF comes from the same
        // uncompressed writer as "Salvar".
        QVERIFY(!pdf.contains("/FlateDecode"));
        // The trailing space keeps "/Type /Pages" from being counted, so exactly two page objects
        // are required.
        QCOMPARE(pdf.count("/Type /Page "), 2);
        const QString texto = apoio::textoPdf(arquivo);
        // 37 rows a page: page 2 holds products 38 to 74, page 3 75 to 111.
        for (const char *c : {"000038", "000074", "000075", "000111"})
            QVERIFY2(texto.contains(QLatin1String(c)), c);
        // The last row of page 1 and the first row of page 4 must be absent, which proves the page
        // range was kept.
        for (const char *c : {"000037", "000112"})
            QVERIFY2(!texto.contains(QLatin1String(c)), c);
    }

    // The kinds in the save dialog's list of files are Portuguese words
    // too ("Folder" and "Drive" are missing from Qt's translation).
    void tiposDaListaDeArquivos()
    {
        testing::TestDatabase db;
        QVERIFY(QDir(db.folder()).mkdir(QStringLiteral("Relatorios")));
        // The save dialog is built directly, without the preview, to inspect its file list model.
        DialogoSalvar d(nullptr, db.folder() + QStringLiteral("/relatorio.pdf"));
        d.setDirectory(db.folder());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *modelo = d.findChild<QFileSystemModel *>();
        QVERIFY(modelo);
        QModelIndex pasta;
        // The file system model fills in the background, so this waits until the folder's row
        // exists and its kind column (column 2) has text.
        QTRY_VERIFY((pasta = modelo->index(db.folder() + QStringLiteral("/Relatorios"))).isValid()
                    && !modelo->data(pasta.siblingAtColumn(2)).toString().isEmpty());
        QCOMPARE(modelo->data(pasta.siblingAtColumn(2)).toString(), QStringLiteral("Pasta"));
        // The icon provider's type for the root "/" is the drive kind, which must read "Unidade".
        QCOMPARE(modelo->iconProvider()->type(QFileInfo(QStringLiteral("/"))), QStringLiteral("Unidade"));
        d.reject();
    }

    // Opens at 100 %; zooms with the buttons, Ctrl++ / Ctrl+- and Ctrl+wheel;
    // fits the page's width or the whole page.
    void zoom()
    {
        testing::TestDatabase db;
        apoio::insereProdutos(3);
        auto r = apoio::abre(apoio::definicaoProdutos());
        TPreview janela(*r);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        FolhaWidget *folha = janela.folha();
        // The sheet is 297 mm wide at 100 % (A4 landscape). At 96 dpi this gives lround(297 × 96 /
        // 25.4) = lround(1122.5) = 1123 px.
        const int largura100 = int(std::lround(297 * folha->logicalDpiX() / 25.4));
        QCOMPARE(janela.zoom(), 1.0);
        QCOMPARE(folha->width(), largura100);
        auto *rotulo = janela.findChild<QLabel *>(QStringLiteral("LabelZoom"));
        QCOMPARE(rotulo->text(), QStringLiteral("100 %"));
        const struct
        {
            const char *nome;
            const char *dica;
        } dicas[] = {{"Botao_ZoomMais", "Aumentar zoom"},
                     {"Botao_ZoomMenos", "Diminuir zoom"},
                     {"Botao_LarguraPagina", "Largura da página"},
                     {"Botao_PaginaInteira", "Página inteira"}};
        for (const auto &d : dicas)
            QCOMPARE(botao(&janela, d.nome)->toolTip(), QString::fromUtf8(d.dica));

        janela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        // Key shortcuts need the window to be active, which is why it is activated first. Each
        // step here changes the zoom by 0.25: 1.0 → 1.25, then back to 1.0 and down to 0.75.
        QTest::keyClick(janela.windowHandle(), Qt::Key_Plus, Qt::ControlModifier);
        QTRY_COMPARE(janela.zoom(), 1.25);
        QCOMPARE(folha->width(), int(std::lround(297 * 1.25 * folha->logicalDpiX() / 25.4)));
        QCOMPARE(rotulo->text(), QStringLiteral("125 %"));
        QTest::keyClick(janela.windowHandle(), Qt::Key_Minus, Qt::ControlModifier);
        QTRY_COMPARE(janela.zoom(), 1.0);
        QTest::keyClick(janela.windowHandle(), Qt::Key_Minus, Qt::ControlModifier);
        QTRY_COMPARE(janela.zoom(), 0.75);
        // Ctrl+= also zooms in, for keyboards where '+' needs Shift, moving 0.75 → 1.0.
        QTest::keyClick(janela.windowHandle(), Qt::Key_Equal, Qt::ControlModifier);
        QTRY_COMPARE(janela.zoom(), 1.0);

        auto *area = janela.findChild<QScrollArea *>(QStringLiteral("AreaFolha"));
        // Builds a Ctrl+wheel event at the viewport centre with 120 angle units per notch and
        // sends it straight to the viewport. Delivery is synchronous, so the zoom is checked
        // without QTRY.
        auto roda = [&](int passos) {
            const QPointF meio = QPointF(area->viewport()->rect().center());
            QWheelEvent e(meio, area->viewport()->mapToGlobal(meio), QPoint(), QPoint(0, 120 * passos),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(area->viewport(), &e);
        };
        // One notch up gives 1.25, and two notches down give 0.75.
        roda(1);
        QCOMPARE(janela.zoom(), 1.25);
        roda(-1);
        roda(-1);
        QCOMPARE(janela.zoom(), 0.75);

        QTest::mouseClick(botao(&janela, "Botao_LarguraPagina"), Qt::LeftButton);
        QApplication::processEvents();
        // Fitting the width makes the sheet no wider than the viewport and at most 4 px narrower
        // than it.
        QVERIFY2(folha->width() <= area->viewport()->width() && folha->width() >= area->viewport()->width() - 4,
                 qPrintable(QStringLiteral("%1 in %2").arg(folha->width()).arg(area->viewport()->width())));
        QTest::mouseClick(botao(&janela, "Botao_PaginaInteira"), Qt::LeftButton);
        QApplication::processEvents();
        const QSize vista = area->viewport()->size();
        // The whole page fits both dimensions and fills at least one of them within 4 px.
        QVERIFY(folha->width() <= vista.width() && folha->height() <= vista.height());
        QVERIFY(folha->width() >= vista.width() - 4 || folha->height() >= vista.height() - 4);
        const double inteira = janela.zoom();
        QTest::mouseClick(botao(&janela, "Botao_ZoomMais"), Qt::LeftButton);
        // Zooming in still works from the fitted zoom, whatever value the fit produced.
        QVERIFY(janela.zoom() > inteira);
    }
};

QUORVANE_TEST_MAIN(TestPreviewSalvar)
#include "test_preview_salvar.moc"

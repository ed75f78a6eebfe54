// The NF-e import through the entries window, driven by the keyboard and the
// buttons as the clerk uses them, checked against what the database holds.
#include "support/platform/TesteMain.h"
#include "support/NotasFiscais.h"
#include "Apoio.h"

#include "movements/NotaFiscalJanela.h"
#include "platform/widgets/JanelaProgresso.h"
#include "support/Cancelador.h"

#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace apoio;
using namespace Qt::StringLiterals;
using fb::Value;

using testing::fixture;

namespace {

// Runs the steps once the window of the class is shown (also a window opened
// after another modal one closed).
void quandoAbrir(const QString &classe, std::function<void(QDialog *)> passos)
{
    // Created on the heap with no parent so it outlives this function. The caller clicks a button
    // right after, and the modal window that click opens runs its own event loop, in which this
    // timer keeps firing every 10 ms.
    auto *t = new QTimer;
    t->setInterval(10);
    // Captures the class name and the steps by value, since this function has long returned by the
    // time the window appears.
    QObject::connect(t, &QTimer::timeout, [t, classe, passos] {
        QDialog *d = abertura::referencia(classe);
        // While no window of the class is registered, or it is still hidden, the next tick looks
        // again; a window that never opens leaves the timer polling.
        if (!d || !d->isVisible())
            return;
        // Stopped before the steps run, so a later show of the same class or a nested call for
        // another class never runs these steps twice. deleteLater is used because the timer is
        // still inside its own timeout signal.
        t->stop();
        t->deleteLater();
        ativa(d);
        // The steps may click buttons that open further modal windows; those run inside this call,
        // so timers from nested quandoAbrir calls keep firing while it waits.
        passos(d);
        // A failed check leaves the window open: it is closed, so the test ends.
        if (abertura::referencia(classe) == d && d->isVisible())
            d->done(QDialog::Rejected);
    });
    t->start();
}

// Sends one press and release to the widget, as on the grid to move the current row.
void tecla(QWidget *w, Qt::Key k)
{
    QTest::keyClick(w, k);
}

// Types into a box of the lines window and presses Enter, as a scanner does.
void digitaEnter(QWidget *janela, const QString &nome, const QString &t)
{
    // Clears the box with select-all and Backspace, through key events as the clerk's are, rather
    // than setting its text.
    auto *e = w_<QLineEdit>(janela, nome);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    // No delay between keys, so the digits arrive as one quick burst before Enter.
    QTest::keyClicks(e, t);
    QTest::keyClick(e, Qt::Key_Return);
}

// Typed at a person's pace: never taken for a scanner's burst.
void digitaDevagar(QWidget *janela, const QString &nome, const QString &t)
{
    auto *e = w_<QLineEdit>(janela, nome);
    e->setFocus();
    e->selectAll();
    // Every key waits 60 ms first, the Backspace and the Enter included; compare the scanner
    // lambda in leitorEmQualquerCaixa, at 1 ms per key.
    QTest::keyClick(e, Qt::Key_Backspace, Qt::NoModifier, 60);
    QTest::keyClicks(e, t, Qt::NoModifier, 60);
    QTest::keyClick(e, Qt::Key_Return, Qt::NoModifier, 60);
}

// The simple invoice (10 reams of paper at 25,90, supplier's code PAP-A4)
// with its line sent `n` times, its totals those of n lines.
bool notaComLinhas(int n, const QString &caminho)
{
    // Builds a copy of simples.xml with its det block repeated; any missing piece returns false,
    // so the caller's QVERIFY fails instead of a malformed note being imported.
    QFile f(fixture(u"simples.xml"_s));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray base = f.readAll();
    // The det block runs from its opening tag up to, but not including, the totals tag; both are
    // searched with the exact indentation the fixture has.
    const qsizetype ini = base.indexOf("    <det nItem=\"1\">");
    const qsizetype fim = base.indexOf("    <total>");
    // A marker missing, or the totals found before the line, means the fixture is not in the
    // expected shape.
    if (ini < 0 || fim < ini)
        return false;
    const QByteArray det = base.mid(ini, fim - ini);
    QByteArray dets;
    // replace works in place, so each copy is made from a fresh QByteArray of det. Reusing det
    // itself would turn nItem="1" into "2" at i = 2, and from i = 3 on the pattern would no longer
    // be found, every later copy keeping 2.
    for (int i = 1; i <= n; ++i)
        dets += QByteArray(det).replace("nItem=\"1\"", "nItem=\"" + QByteArray::number(i) + "\"");
    QByteArray xml = base.left(ini) + dets + base.mid(fim);
    // The new total is computed in 64 bits: n = 3 gives "777.00", and n = 1000 gives "259000.00".
    const QByteArray total = QByteArray::number(259LL * n) + ".00";
    // Each pattern includes the neighbouring tag, so only a 259.00 in exactly that tag sequence is
    // rewritten. A pattern not found fails the whole build.
    for (const char *campo : {"vProd>259.00</vProd><vFrete", "vNF>259.00</vNF", "vPag>259.00</vPag"}) {
        QByteArray de(campo);
        if (!xml.contains(de))
            return false;
        // replace on xml changes every occurrence of the pattern; the replacement is the pattern
        // with 259.00 swapped for the new total.
        xml.replace(de, QByteArray(de).replace("259.00", total));
    }
    QFile o(caminho);
    // Fails if the file cannot be opened or if fewer bytes than the whole XML are written.
    return o.open(QIODevice::WriteOnly) && o.write(xml) == xml.size();
}

// Text of a cell of the lines window's grid. A cell with no item, including a row or column out of
// range, reads as an empty string.
QString celula(QDialog *d, int linha, int coluna)
{
    auto *g = w_<QTableWidget>(d, u"DBGrid1"_s);
    return g->item(linha, coluna) ? g->item(linha, coluna)->text() : QString();
}

} // namespace

// Drives the entries window on a fresh database per test. The file chooser is replaced by a hook,
// so each test picks its NF-e by setting arquivo before clicking the import button BitBtn6.
class TestNfeJanela : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    // Collects the messages shown and holds the answers queued for questions. Tests read texts()
    // and last(), and set answers before a click that asks.
    std::unique_ptr<testing::ScriptedMessages> msgs;
    // Path handed to the import by the hook set in init. Each test sets it before the import
    // button is clicked.
    QString arquivo;

    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }
    // Returns the first column of the first row as a number; it is meant for COUNT queries, which
    // always return one row.
    qint64 conta(const QString &sql) { return db->connection().select(sql).at(0, 0).toInt(); }

    // The import button is enabled only while including, as botaoSoAoIncluir checks, so every
    // import test starts from this state.
    std::unique_ptr<TFrm_Entradas> novaEntrada()
    {
        auto w = abre<TFrm_Entradas>();
        botao(w.get(), "Botao_Novo")->click();
        return w;
    }

private slots:
    // Seeds what several tests rely on: operation type 1 (typed into C11J), group 1 for included
    // products, and products 20 and 21, the latter with the GTIN that tests scan. Products
    // included through the window then get the next numbers, 22 and 23.
    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')");
        exec("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'ESCRITÓRIO')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE) VALUES (20, 'LAPIS', 'UN')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE, CBARRAS) VALUES (21, 'BORRACHA', 'UN', '2000000000015')");
        abertura::registraTudo();
        // The hook reads arquivo when the import runs, not when it is installed, so a test can set
        // the member after opening the window.
        nfe::escolheArquivo = [this](QWidget *) { return arquivo; };
    }
    void cleanup()
    {
        msgs.reset();
        db.reset();
    }

    // BitBtn6 follows the window's mode: disabled when the window opens, enabled by Novo and
    // disabled again by Cancelar.
    void botaoSoAoIncluir()
    {
        auto w = abre<TFrm_Entradas>();
        QCOMPARE(botao(w.get(), "BitBtn6")->text(), u"Im&portar NF-e"_s);
        QVERIFY(!botao(w.get(), "BitBtn6")->isEnabled());
        botao(w.get(), "Botao_Novo")->click();
        QVERIFY(botao(w.get(), "BitBtn6")->isEnabled());
        botao(w.get(), "Botao_Cancelar")->click();
        QVERIFY(!botao(w.get(), "BitBtn6")->isEnabled());
    }

    // Supplier included from the emitter, one line typed by code, one scanned,
    // one included from the invoice; the entry written only on "&Salvar".
    void importaComFornecedorEProdutosNovos()
    {
        auto w = novaEntrada();
        arquivo = fixture(u"sem_produto.xml"_s);
        // Registered before the click that starts the import: that click blocks in the modal
        // windows, so these steps can only run from the timer. The suppliers window comes first,
        // filled from the emitter's data.
        quandoAbrir(u"TFrm_Fornecedores"_s, [](QDialog *d) {
            QCOMPARE(d->windowTitle(), u"Fornecedores - Incluindo"_s);
            QCOMPARE(texto(d, "C1J"), u"PAPELARIA BOA VISTA LTDA"_s);
            QCOMPARE(texto(d, "C11"), u"11.222.333/0001-81"_s);
            QCOMPARE(texto(d, "C12"), u"RUA DAS FLORES"_s);
            QCOMPARE(texto(d, "C17"), u"01010-000"_s);
            QCOMPARE(texto(d, "C18"), u"SAO PAULO"_s);
            QCOMPARE(w_<QComboBox>(d, u"C23"_s)->currentText(), u"SP"_s);
            QCOMPARE(texto(d, "C19"), u"11"_s);
            QCOMPARE(texto(d, "C30"), u"33334444"_s);
            // Saving turns the window from including to browsing, which the title shows, before it
            // is closed.
            botao(d, "Botao_Salvar")->click();
            QCOMPARE(d->windowTitle(), u"Fornecedores"_s);
            botao(d, "Botao_Fechar")->click();
        });
        // The lines window opens only after the suppliers window has closed, with the focus on the
        // product box C11J.
        quandoAbrir(u"TFrm_NFe_Itens"_s, [](QDialog *d) {
            QCOMPARE(w_<QTableWidget>(d, u"DBGrid1"_s)->rowCount(), 3);
            // Column 11 is the line's status, and column 7 the chosen product as its code and
            // name.
            QCOMPARE(celula(d, 0, 11), u"sem produto"_s);
            QCOMPARE(d->focusWidget(), w_(d, u"C11J"_s));
            digitaEnter(d, u"C11J"_s, u"20"_s);  // by code
            QCOMPARE(celula(d, 0, 7), u"000020 LAPIS"_s);
            QCOMPARE(celula(d, 0, 11), u"escolhido"_s);
            // Down on the grid moves to the next line, and the product box then acts on that line.
            tecla(w_(d, u"DBGrid1"_s), Qt::Key_Down);
            digitaEnter(d, u"C11J"_s, u"2000000000015"_s);  // scanned
            QCOMPARE(celula(d, 1, 7), u"000021 BORRACHA"_s);
            tecla(w_(d, u"DBGrid1"_s), Qt::Key_Down);
            // A product that does not exist is refused, the text kept.
            digitaEnter(d, u"C11J"_s, u"999"_s);
            // 999 matches no product: the typed text is kept and the focus stays, for the clerk to
            // correct. This is the only message of the import, checked once it has returned.
            QCOMPARE(apoio::texto(d, "C11J"), u"999"_s);
            QCOMPARE(d->focusWidget(), w_(d, u"C11J"_s));
            // Nested: the products window opens from Botao_Incluir, filled with the line's
            // description and unit, and the group is left for the clerk to type.
            quandoAbrir(u"TFrm_Produtos"_s, [](QDialog *p) {
                QCOMPARE(p->windowTitle(), u"Produtos - Incluindo"_s);
                QCOMPARE(texto(p, "C1J"), u"COLA BRANCA 90G"_s);
                QCOMPARE(texto(p, "C100"), u"UN"_s);
                digita(p, u"C11J"_s, u"1"_s);  // the group is the clerk's
                botao(p, "Botao_Salvar")->click();
                botao(p, "Botao_Fechar")->click();
            });
            // The new product takes the next number after the seeded 21.
            botao(d, "Botao_Incluir")->click();
            QCOMPARE(celula(d, 2, 7), u"000022 COLA BRANCA 90G"_s);
            // The first line alone is 50,00 × 0,80 = 40,00, as the stored values show later; with
            // the other two it reaches vNF, 96,00.
            QVERIFY(w_<QLabel>(d, u"LTotais"_s)->text().startsWith(u"Total das linhas: 96,00    Total da NF-e (vNF): 96,00"_s));
            botao(d, "Botao_Confirmar")->click();
        });
        // Blocks until both windows are closed; only then do the checks below run. The header is
        // filled from the note, but nothing is stored yet.
        botao(w.get(), "BitBtn6")->click();
        QCOMPARE(msgs->texts(), QStringList({u"Atenção, produto não cadastrado!"_s}));
        QCOMPARE(texto(w.get(), "C12J"), u"000001"_s);
        QCOMPARE(texto(w.get(), "C100"), u"77"_s);
        // D_NOTA is the note's issue date, while D_DATA is the day the entry is made.
        QCOMPARE(w->cdsDados()->valor("D_NOTA").toDate(), QDate(2026, 11, 30));
        QCOMPARE(w->cdsDados()->valor("D_DATA").toDate(), QDate::currentDate());
        QCOMPARE(w->windowTitle(), u"Entradas - Incluindo"_s);
        QCOMPARE(conta("SELECT COUNT(*) FROM ENTRADAS"), 0);  // nothing before the clerk confirms
        QCOMPARE(w->focusWidget(), w_(w.get(), "C11J"));

        // The operation type is asked as usual: "&Salvar" without it is refused.
        botao(w.get(), "Botao_Salvar")->click();
        // The import does not fill the operation type C11J, so Save stops with the required-field
        // message before asking anything.
        QCOMPARE(msgs->last(), Obrigatorio);
        QCOMPARE(conta("SELECT COUNT(*) FROM ENTRADAS"), 0);
        digita(w.get(), "C11J", "1");
        // The confirmation is answered no: nothing is written, and the window stays in include
        // mode.
        msgs->answers = {false};  // not yet
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->last(), u"Confirma a gravação da entrada com os 3 itens da NF-e nº 77?"_s);
        QCOMPARE(conta("SELECT COUNT(*) FROM ENTRADAS"), 0);
        QCOMPARE(w->windowTitle(), u"Entradas - Incluindo"_s);
        // Asked again, this time it goes through, and the title returns to browsing.
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(w->windowTitle(), u"Entradas"_s);
        QCOMPARE(texto(w.get(), "ddd"), u"000001"_s);
        QCOMPARE(texto(w.get(), "OII"), u"96,00"_s);
        const fb::ResultSet e = db->connection().select(
            "SELECT I_TIPO, IDFORNECEDOR, NOTANUMERO, D_NOTA, DIGITADO FROM ENTRADAS");
        QCOMPARE(e.at(0, 0).toInt(), 1);
        QCOMPARE(e.at(0, 1).toString(), u"000001"_s);
        QCOMPARE(e.at(0, 2).toString(), u"77"_s);
        QCOMPARE(e.at(0, 4).toString(), Stamp);
        const fb::ResultSet i = db->connection().select(
            "SELECT I_PRODUTO, N_QUANT, N_UNITARIO, N_TOTAL FROM ENTRADAS_ITENS ORDER BY I_ITEM");
        QCOMPARE(i.size(), 3);
        QCOMPARE(i.at(0, 0).toInt(), 20);
        QCOMPARE(i.at(1, 0).toInt(), 21);
        QCOMPARE(i.at(2, 0).toInt(), 22);
        // Quantity and unit price come back in hundredths: 5000 is 50,00 and 80 is 0,80.
        QCOMPARE(i.at(0, 1).toCents(), 5000);
        QCOMPARE(i.at(0, 2).toCents(), 80);
        // One remembered supplier code for each of the three lines, whether its product was typed,
        // scanned or included.
        QCOMPARE(conta("SELECT COUNT(*) FROM FORNECEDORES_PRODUTOS WHERE IDFORNECEDOR = '000001'"), 3);
        QVERIFY(!botao(w.get(), "BitBtn6")->isEnabled());

        // The same invoice again: refused naming the entry, nothing opened.
        botao(w.get(), "Botao_Novo")->click();
        // Cleared so that the check sees only what the second import shows.
        msgs->clear();
        botao(w.get(), "BitBtn6")->click();
        // The note's key is already in ENTRADAS, so the import stops naming the entry and its
        // date. C100 stays empty, meaning nothing of the note was taken.
        QCOMPARE(msgs->texts(), QStringList({u"Atenção, esta NF-e (nº 77, série 1) já foi lançada na entrada 000001 de %1! "
                                             "Importação cancelada."_s.arg(QDate::currentDate().toString(u"dd/MM/yyyy"_s))}));
        QCOMPARE(texto(w.get(), "C100"), QString());
        botao(w.get(), "Botao_Cancelar")->click();
    }

    // An emitter with an alphanumeric CNPJ: the suppliers window opens filled
    // with it as the register keeps it, and the entry is written under it.
    void importaEmitenteAlfanumerico()
    {
        // The emitter's CNPJ has letters; the suppliers window must show it formatted as the
        // register keeps it and save it as type J.
        auto w = novaEntrada();
        arquivo = fixture(u"emitente_alfanumerico.xml"_s);
        quandoAbrir(u"TFrm_Fornecedores"_s, [](QDialog *d) {
            QCOMPARE(d->windowTitle(), u"Fornecedores - Incluindo"_s);
            QCOMPARE(texto(d, "C11"), u"12.ABC.345/01DE-35"_s);
            QCOMPARE(texto(d, "C1J"), u"SUPRIMENTOS ALFA NOVA LTDA"_s);
            QCOMPARE(w_<QComboBox>(d, u"C2"_s)->currentText(), u"J"_s);
            botao(d, "Botao_Salvar")->click();
            QCOMPARE(d->windowTitle(), u"Fornecedores"_s);
            botao(d, "Botao_Fechar")->click();
        });
        quandoAbrir(u"TFrm_NFe_Itens"_s, [](QDialog *d) {
            QCOMPARE(w_<QTableWidget>(d, u"DBGrid1"_s)->rowCount(), 2);
            QCOMPARE(celula(d, 0, 7), u"000021 BORRACHA"_s);  // by its bar code
            QCOMPARE(celula(d, 1, 11), u"sem produto"_s);
            // The focus goes to the grid first, so that Down moves the current row.
            w_(d, u"DBGrid1"_s)->setFocus();
            tecla(w_(d, u"DBGrid1"_s), Qt::Key_Down);
            digitaEnter(d, u"C11J"_s, u"20"_s);
            QCOMPARE(celula(d, 1, 7), u"000020 LAPIS"_s);
            botao(d, "Botao_Confirmar")->click();
        });
        botao(w.get(), "BitBtn6")->click();
        QCOMPARE(texto(w.get(), "C12J"), u"000001"_s);
        QCOMPARE(texto(w.get(), "C100"), u"4321"_s);
        digita(w.get(), "C11J", "1");
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->last(), u"Confirma a gravação da entrada com os 2 itens da NF-e nº 4321?"_s);
        QCOMPARE(w->windowTitle(), u"Entradas"_s);
        const fb::ResultSet f = db->connection().select("SELECT IDFORNECEDOR, TIPO, CNPJ FROM FORNECEDORES");
        QCOMPARE(f.size(), 1);
        QCOMPARE(f.at(0, 1).toString(), u"J"_s);
        QCOMPARE(f.at(0, 2).toString(), u"12.ABC.345/01DE-35"_s);
        // The choice of product 20 for the second line is remembered under the note's supplier
        // code CLP-33.
        QCOMPARE(conta("SELECT COUNT(*) FROM ENTRADAS WHERE IDFORNECEDOR = '000001' AND NOTANUMERO = '4321'"), 1);
        QCOMPARE(conta("SELECT COUNT(*) FROM ENTRADAS_ITENS"), 2);
        QCOMPARE(conta("SELECT COUNT(*) FROM FORNECEDORES_PRODUTOS WHERE IDFORNECEDOR = '000001' AND CPROD = 'CLP-33' "
                       "AND I_PRODUTO = 20"),
                 1);
    }

    // Marked lines: shown, edited, confirmed; the lines sum to vNF.
    void linhasMarcadasETotalDiferente()
    {
        // This CNPJ matches the note's emitter, so the supplier is found with no window, and both
        // lines match by supplier code.
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ) "
             "VALUES ('000007', 'PAPELARIA BOA VISTA', 'J', '11.222.333/0001-81')");
        exec("INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000007', 'DET-5L', 20)");
        exec("INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000007', 'ALC-1L', 21)");
        // LITRO differs from the note's L, which marks the first line.
        exec("UPDATE PRODUTOS SET UNIDADE = 'LITRO' WHERE I_PRODUTO = 20");
        auto w = novaEntrada();
        digita(w.get(), "C11J", "1");
        arquivo = fixture(u"quatro_decimais.xml"_s);
        quandoAbrir(u"TFrm_NFe_Itens"_s, [this](QDialog *d) {
            QCOMPARE(celula(d, 0, 7), u"000020 LAPIS"_s);
            // Column 4 shows the note's quantity with four decimals; the status says it was
            // rounded to 12,35 for the entry.
            QCOMPARE(celula(d, 0, 4), u"12,3456"_s);
            QCOMPARE(celula(d, 0, 11), u"pelo código do fornecedor; unidade diferente (L × LITRO); quantidade 12,3456 "
                                       "arredondada para 12,35"_s);
            QCOMPARE(celula(d, 1, 11), u"pelo código do fornecedor"_s);
            auto *g = w_<QTableWidget>(d, u"DBGrid1"_s);
            // A marked line is painted light yellow; an unmarked line has no brush at all.
            QCOMPARE(g->item(0, 0)->background().color(), QColor(255, 255, 160));
            QCOMPARE(g->item(1, 0)->background().style(), Qt::NoBrush);
            QCOMPARE(w_<QLabel>(d, u"LTotais"_s)->text(), u"Total das linhas: 77,56    Total da NF-e (vNF): 77,56"_s);
            // The clerk edits the first line's quantity; a bad value is refused first.
            QCOMPARE(g->currentRow(), 0);
            // Zero is refused with QuantZero, and the focus stays in the quantity box.
            digitaEnter(d, u"C100"_s, u"0"_s);
            QCOMPARE(msgs->last(), QuantZero);
            QCOMPARE(d->focusWidget(), w_(d, u"C100"_s));
            // The line total stays what the note charged: 55,56 ÷ 12,34 ≈ 4,502, shown as the unit
            // price 4,50. The focus then moves on to the unit box C200.
            digitaEnter(d, u"C100"_s, u"12,34"_s);
            QCOMPARE(celula(d, 0, 8), u"12,34"_s);
            QCOMPARE(celula(d, 0, 9), u"4,50"_s);
            QCOMPARE(celula(d, 0, 10), u"55,56"_s);  // what the line cost
            QCOMPARE(d->focusWidget(), w_(d, u"C200"_s));
            // Still marked (the unit): the first answer keeps the window open.
            msgs->answers = {false};
            // The unit mismatch still marks the line, so Confirmar asks first. The queued no keeps
            // the window open, and the second click goes through.
            botao(d, "Botao_Confirmar")->click();
            QVERIFY(d->isVisible());
            QCOMPARE(msgs->last(), u"Atenção, 1 item(ns) marcado(s) com unidade diferente, valores arredondados ou total "
                                   "diferente da NF-e. Confirma os valores mostrados?"_s);
            botao(d, "Botao_Confirmar")->click();
        });
        botao(w.get(), "BitBtn6")->click();
        QCOMPARE(texto(w.get(), "C12J"), u"000007"_s);
        // The operation type was typed before the import, so Save goes straight to the question.
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->last(), u"Confirma a gravação da entrada com os 2 itens da NF-e nº 88?"_s);
        // 55,56 + 22,00 = 77,56, the same as vNF.
        QCOMPARE(texto(w.get(), "OII"), u"77,56"_s);
        const fb::ResultSet i = db->connection().select(
            "SELECT N_QUANT, N_UNITARIO, N_TOTAL FROM ENTRADAS_ITENS ORDER BY I_ITEM");
        // The first line is stored as typed, 12,34 at a total of 55,56, and the second at 7,33 and
        // 22,00.
        QCOMPARE(i.at(0, 0).toCents(), 1234);
        QCOMPARE(i.at(0, 2).toCents(), 5556);
        QCOMPARE(i.at(1, 1).toCents(), 733);
        QCOMPARE(i.at(1, 2).toCents(), 2200);
    }

    // A box of pens in a product kept by the unit: both units shown, the
    // factor typed once, the quantity converted, the factor remembered; the
    // box of reams found by the ream's GTIN taken in reams.
    void unidadeDiferenteComFator()
    {
        // Of the note's four lines, two reach their products through supplier codes, and the box
        // of reams reaches product 30 through its GTIN.
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ) "
             "VALUES ('000003', 'DISTRIBUIDORA CAMPINEIRA', 'J', '04.252.011/0001-10')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE, CBARRAS) VALUES (30, 'PAPEL A4', 'RESMA', '7891000100110')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE) VALUES (31, 'CANETA AZUL', 'UN')");
        exec("INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000003', 'CAN-50', 31)");
        exec("INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000003', 'GRA-26', 20)");
        exec("INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000003', 'COP-200', 21)");
        auto w = novaEntrada();
        digita(w.get(), "C11J", "1");
        arquivo = fixture(u"caixa_resma.xml"_s);
        quandoAbrir(u"TFrm_NFe_Itens"_s, [](QDialog *d) {
            // Reams: the taxable unit and quantity, gross and net.
            QCOMPARE(celula(d, 0, 3), u"RESMA"_s);
            // Column 6 is the line's gross value, columns 8 and 9 the quantity and unit price for
            // the entry, and column 12 the product's unit: 10 × 25,00 = 250,00.
            QCOMPARE(celula(d, 0, 4), u"10,0000"_s);
            QCOMPARE(celula(d, 0, 6), u"250,00"_s);
            QCOMPARE(celula(d, 0, 8), u"10,00"_s);
            QCOMPARE(celula(d, 0, 9), u"25,00"_s);
            QCOMPARE(celula(d, 0, 12), u"RESMA"_s);
            // The pens: the window opens on them, the line that needs the clerk.
            QCOMPARE(w_<QTableWidget>(d, u"DBGrid1"_s)->currentRow(), 1);
            QCOMPARE(celula(d, 1, 3), u"CX"_s);
            QCOMPARE(celula(d, 1, 12), u"UN"_s);
            QCOMPARE(celula(d, 1, 11), u"pelo código do fornecedor; unidade diferente (CX × UN)"_s);
            // With a factor of 50 units per box, the entry's quantity becomes 150,00, that is 3
            // boxes. The total is kept, so the unit price is 120,00 ÷ 150 = 0,80. Column 13 shows
            // the factor, and the mark is gone.
            digitaEnter(d, u"C300"_s, u"50"_s);
            QCOMPARE(celula(d, 1, 8), u"150,00"_s);
            QCOMPARE(celula(d, 1, 9), u"0,80"_s);
            QCOMPARE(celula(d, 1, 10), u"120,00"_s);
            QCOMPARE(celula(d, 1, 13), u"50"_s);
            QCOMPARE(celula(d, 1, 11), u"pelo código do fornecedor"_s);
            botao(d, "Botao_Confirmar")->click();
        });
        botao(w.get(), "BitBtn6")->click();
        // The operation type is already typed, so Save asks once and then writes.
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->last(), u"Confirma a gravação da entrada com os 4 itens da NF-e nº 6101?"_s);
        QCOMPARE(w->windowTitle(), u"Entradas"_s);
        const fb::ResultSet i = db->connection().select(
            "SELECT I_PRODUTO, N_QUANT, N_UNITARIO, N_TOTAL FROM ENTRADAS_ITENS ORDER BY I_ITEM");
        QCOMPARE(i.size(), 4);
        QCOMPARE(i.at(0, 0).toInt(), 30);
        QCOMPARE(i.at(0, 1).toCents(), 1000);
        QCOMPARE(i.at(0, 2).toCents(), 2500);
        QCOMPARE(i.at(1, 1).toCents(), 15000);
        QCOMPARE(i.at(1, 2).toCents(), 80);
        QCOMPARE(i.at(1, 3).toCents(), 12000);
        // N_TOTALNOTA is the sum of the four line totals, 446,00.
        QCOMPARE(db->connection().select("SELECT N_TOTALNOTA FROM ENTRADAS").at(0, 0).toCents(), 44600);
        // N_FATOR is read with four decimals, so 50 × 10000 = 500000; it is remembered for CAN-50,
        // so the factor is not typed again.
        QCOMPARE(conta("SELECT CAST(N_FATOR * 10000 AS BIGINT) FROM FORNECEDORES_PRODUTOS WHERE CPROD = 'CAN-50'"), 500000);
    }

    // A free line is marked, refused at "&Confirmar" in its own words, and
    // removed by the clerk; the entry holds the rest.
    void linhaSemValorRemovida()
    {
        // The free line is item 2, and the window opens on it as the line that needs the clerk.
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ) "
             "VALUES ('000003', 'DISTRIBUIDORA CAMPINEIRA', 'J', '04.252.011/0001-10')");
        exec("INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000003', 'PAP-A4', 20)");
        exec("INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000003', 'BRI-01', 21)");
        exec("UPDATE PRODUTOS SET UNIDADE = 'RESMA' WHERE I_PRODUTO = 20");
        auto w = novaEntrada();
        digita(w.get(), "C11J", "1");
        arquivo = fixture(u"bonificacao.xml"_s);
        quandoAbrir(u"TFrm_NFe_Itens"_s, [this](QDialog *d) {
            QCOMPARE(w_<QTableWidget>(d, u"DBGrid1"_s)->currentRow(), 1);
            QCOMPARE(celula(d, 1, 11), u"pelo código do fornecedor; sem valor (bonificação): remova o item ou informe o "
                                       "unitário"_s);
            // Confirmar is refused while the free line remains, and the message names the item and
            // its description.
            botao(d, "Botao_Confirmar")->click();
            QCOMPARE(msgs->last(), u"Atenção, o item 2 da NF-e (CANETA BRINDE BONIFICACAO) não tem valor (bonificação): "
                                   "remova o item ou informe o valor unitário."_s);
            QVERIFY(d->isVisible());
            // The removal asks first; true answers yes.
            msgs->answers = {true};
            botao(d, "Botao_Remover")->click();
            QCOMPARE(msgs->last(), u"Confirma a remoção do item 2 da NF-e (CANETA BRINDE BONIFICACAO)?"_s);
            QCOMPARE(w_<QTableWidget>(d, u"DBGrid1"_s)->rowCount(), 1);
            botao(d, "Botao_Confirmar")->click();
        });
        botao(w.get(), "BitBtn6")->click();
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->last(), u"Confirma a gravação da entrada com os 1 itens da NF-e nº 6104?"_s);
        QCOMPARE(w->windowTitle(), u"Entradas"_s);
        const fb::ResultSet i = db->connection().select("SELECT I_PRODUTO, N_QUANT, N_TOTAL FROM ENTRADAS_ITENS");
        QCOMPARE(i.size(), 1);
        QCOMPARE(i.at(0, 0).toInt(), 20);
        // The one line left, at 249,00.
        QCOMPARE(i.at(0, 2).toCents(), 24900);
    }

    // What the clerk corrects in the header after the import is stored; the
    // entry keeps the note's access key, so the same NF-e is refused again
    // though its supplier and number were changed.
    void correcoesNoCabecalhoEChave()
    {
        // Two suppliers: 000007 matches the emitter and is the one the import fills in; 000008 is
        // what the clerk switches to.
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ) "
             "VALUES ('000007', 'PAPELARIA BOA VISTA', 'J', '11.222.333/0001-81')");
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ) "
             "VALUES ('000008', 'PAPELARIA BOA VISTA FILIAL', 'J', '46.395.000/0001-39')");
        // Both of the note's supplier codes lead to product 21.
        exec("INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000007', 'DET-5L', 21)");
        exec("INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000007', 'ALC-1L', 21)");
        exec("UPDATE PRODUTOS SET UNIDADE = NULL");
        auto w = novaEntrada();
        digita(w.get(), "C11J", "1");
        arquivo = fixture(u"quatro_decimais.xml"_s);
        // The lines window is confirmed as soon as it opens; what this test checks is the header.
        quandoAbrir(u"TFrm_NFe_Itens"_s, [](QDialog *d) { botao(d, "Botao_Confirmar")->click(); });
        botao(w.get(), "BitBtn6")->click();
        QCOMPARE(texto(w.get(), "C100"), u"88"_s);
        // The clerk changes the number, the date (typed as digits, read as 10/12/2026) and the
        // supplier, to 8, before saving.
        digita(w.get(), "C100", "88-A");
        digita(w.get(), "C150", "10122026");
        digita(w.get(), "C12J", "8");
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(w->windowTitle(), u"Entradas"_s);
        const fb::ResultSet e = db->connection().select("SELECT IDFORNECEDOR, NOTANUMERO, D_NOTA, CHAVENFE FROM ENTRADAS");
        QCOMPARE(e.size(), 1);
        QCOMPARE(e.at(0, 0).toString(), u"000008"_s);
        QCOMPARE(e.at(0, 1).toString(), u"88-A"_s);
        QCOMPARE(e.at(0, 2).toDate(), QDate(2026, 12, 10));
        // CHAVENFE keeps the 44-character key read from the file, whatever the header now says.
        QCOMPARE(e.at(0, 3).toString(), nfe::leArquivo(arquivo).chave);
        QCOMPARE(e.at(0, 3).toString().size(), 44);

        botao(w.get(), "Botao_Novo")->click();
        msgs->clear();
        // Refused again, naming the file's number 88 and entry 000001, though the stored entry
        // reads 88-A and supplier 000008: the check goes by the key.
        botao(w.get(), "BitBtn6")->click();
        QCOMPARE(msgs->texts(), QStringList({u"Atenção, esta NF-e (nº 88, série 1) já foi lançada na entrada 000001 de %1! "
                                             "Importação cancelada."_s.arg(QDate::currentDate().toString(u"dd/MM/yyyy"_s))}));
        botao(w.get(), "Botao_Cancelar")->click();
    }

    // A scanner's burst goes to the product whatever box has the focus, the
    // box it fell into keeping what it held; a refused scan leaves the
    // product box empty for the next; the same digits typed by hand stay
    // where they were typed.
    void leitorEmQualquerCaixa()
    {
        // The supplier is found by its CNPJ; the note's single line is quantity 10,00 at 25,90.
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ) "
             "VALUES ('000007', 'PAPELARIA BOA VISTA', 'J', '11.222.333/0001-81')");
        exec("UPDATE PRODUTOS SET UNIDADE = 'RESMA'");
        auto w = novaEntrada();
        arquivo = fixture(u"simples.xml"_s);
        // A scanner: 1 ms between keys, with Enter at the end.
        const auto leitor = [](QWidget *caixa, const QString &codigo) {
            QTest::keyClicks(caixa, codigo, Qt::NoModifier, 1);
            QTest::keyClick(caixa, Qt::Key_Return, Qt::NoModifier, 1);
        };
        quandoAbrir(u"TFrm_NFe_Itens"_s, [this, leitor](QDialog *d) {
            auto *quantidade = w_<QLineEdit>(d, u"C100"_s);
            auto *unitario = w_<QLineEdit>(d, u"C200"_s);
            quantidade->setFocus();
            // The burst typed into the quantity box chooses product 21 by its GTIN. The quantity
            // box keeps 10,00 and keeps the focus.
            leitor(quantidade, u"2000000000015"_s);
            QCOMPARE(celula(d, 0, 7), u"000021 BORRACHA"_s);
            QCOMPARE(quantidade->text(), u"10,00"_s);
            QCOMPARE(celula(d, 0, 8), u"10,00"_s);
            QCOMPARE(d->focusWidget(), quantidade);
            unitario->setFocus();
            // An unknown GTIN sent from the unit box shows the message and empties and focuses the
            // product box for the next scan. The unit price and the product already chosen are
            // kept.
            leitor(unitario, u"7895550001118"_s);
            QCOMPARE(msgs->last(), u"Atenção, produto não cadastrado!"_s);
            QCOMPARE(texto(d, "C11J"), QString());
            QCOMPARE(d->focusWidget(), w_(d, u"C11J"_s));
            QCOMPARE(unitario->text(), u"25,90"_s);
            QCOMPARE(celula(d, 0, 7), u"000021 BORRACHA"_s);
            // Eight digits at a person's pace are a quantity.
            quantidade->setFocus();
            quantidade->selectAll();
            // At 120 ms between keys, slower than digitaDevagar, the eight digits are taken as the
            // quantity 10.000.000,00, and the product is unchanged.
            QTest::keyClick(quantidade, Qt::Key_Backspace, Qt::NoModifier, 120);
            QTest::keyClicks(quantidade, u"10000000"_s, Qt::NoModifier, 120);
            QTest::keyClick(quantidade, Qt::Key_Return, Qt::NoModifier, 120);
            QCOMPARE(celula(d, 0, 8), u"10.000.000,00"_s);
            QCOMPARE(celula(d, 0, 7), u"000021 BORRACHA"_s);
        });
        // Cancelar on the entry after the import leaves nothing in ENTRADAS.
        botao(w.get(), "BitBtn6")->click();
        botao(w.get(), "Botao_Cancelar")->click();
        QCOMPARE(conta("SELECT COUNT(*) FROM ENTRADAS"), 0);
    }

    void linhaSemProdutoNaoConfirma()
    {
        // The supplier is known, but nothing in the database leads the note's line to a product.
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ) "
             "VALUES ('000007', 'PAPELARIA BOA VISTA', 'J', '11.222.333/0001-81')");
        auto w = novaEntrada();
        arquivo = fixture(u"simples.xml"_s);
        quandoAbrir(u"TFrm_NFe_Itens"_s, [this](QDialog *d) {
            botao(d, "Botao_Confirmar")->click();
            QCOMPARE(msgs->last(), u"Atenção, o item 1 da NF-e (PAPEL SULFITE A4 75G RESMA 500 FLS) está sem produto!"_s);
            QVERIFY(d->isVisible());
            tecla(d->focusWidget(), Qt::Key_Escape);  // leaves, nothing taken
        });
        botao(w.get(), "BitBtn6")->click();
        // Leaving with Escape gives the header nothing: supplier and number stay empty, and the
        // window is still including.
        QCOMPARE(texto(w.get(), "C12J"), QString());
        QCOMPARE(texto(w.get(), "C100"), QString());
        QCOMPARE(w->windowTitle(), u"Entradas - Incluindo"_s);
        botao(w.get(), "Botao_Cancelar")->click();
        QCOMPARE(conta("SELECT COUNT(*) FROM ENTRADAS"), 0);
    }

    // A GTIN held by two products is a question: the line waits for the
    // clerk, the scanned GTIN names both, the product code decides. Lines
    // with one supplier's code take the product chosen for one of them.
    void gtinDeDoisProdutosEUmCodigoParaVariasLinhas()
    {
        // Product 41's barcode is product 40's with a leading zero, and the test expects the line
        // to name both as holders of one GTIN.
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ) "
             "VALUES ('000007', 'PAPELARIA BOA VISTA', 'J', '11.222.333/0001-81')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE, CBARRAS) VALUES (40, 'CANETA AZUL', 'UN', '7891234567895')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE, CBARRAS) VALUES (41, 'CANETA AZUL ESCRITA FINA', 'UN', "
             "'07891234567895')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE, CBARRAS) VALUES (13, 'GRAMPO CAIXA', 'CX', '7898765432104')");
        // Product 30 has no GTIN; it is reached only by typing its code.
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE) VALUES (30, 'PAPEL SULFITE A4 75G', 'RS')");
        auto w = novaEntrada();
        digita(w.get(), "C11J", "1");
        arquivo = fixture(u"casamento.xml"_s);
        quandoAbrir(u"TFrm_NFe_Itens"_s, [this](QDialog *d) {
            auto *g = w_<QTableWidget>(d, u"DBGrid1"_s);
            QCOMPARE(g->rowCount(), 4);
            // The window opens on the first line, the one with the open question.
            QCOMPARE(g->currentRow(), 0);
            QCOMPARE(celula(d, 0, 7), QString());
            QVERIFY2(celula(d, 0, 11).startsWith(u"sem produto: o código de barras "_s), qPrintable(celula(d, 0, 11)));
            QVERIFY2(celula(d, 0, 11).endsWith(u" está em mais de um produto (000040, 000041); escolha"_s),
                     qPrintable(celula(d, 0, 11)));
            QCOMPARE(celula(d, 1, 7), u"000013 GRAMPO CAIXA"_s);
            QCOMPARE(celula(d, 2, 11), u"sem produto"_s);
            QCOMPARE(celula(d, 3, 11), u"sem produto"_s);
            // Not confirmed while the question stands.
            botao(d, "Botao_Confirmar")->click();
            // Confirmar is refused while the first line has no product; the message repeats the
            // question.
            QVERIFY(d->isVisible());
            QVERIFY2(msgs->last().startsWith(u"Atenção, o item 1 da NF-e (CANETA ESFEROGRAFICA AZUL): o código de barras "_s),
                     qPrintable(msgs->last()));
            QVERIFY(msgs->last().endsWith(u" está em mais de um produto (000040, 000041); escolha o produto."_s));
            // The GTIN typed again is still the question, naming both products.
            digitaDevagar(d, u"C11J"_s, u"7891234567895"_s);
            // Typed at a person's pace into the product box, the GTIN is still ambiguous. The
            // message lists both products by code and name, and the line stays empty.
            QCOMPARE(msgs->last(), u"Atenção, o código de barras 7891234567895 está em mais de um produto (000040 CANETA "
                                   "AZUL, 000041 CANETA AZUL ESCRITA FINA)! Informe o código do produto."_s);
            QCOMPARE(d->focusWidget(), w_(d, u"C11J"_s));
            QCOMPARE(celula(d, 0, 7), QString());
            // Typing the product code settles it, and the line is marked as chosen.
            digitaDevagar(d, u"C11J"_s, u"41"_s);
            QCOMPARE(celula(d, 0, 7), u"000041 CANETA AZUL ESCRITA FINA"_s);
            QCOMPARE(celula(d, 0, 11), u"escolhido"_s);
            // One choice for the supplier's code PS-30: both its lines.
            g->setFocus();
            tecla(g, Qt::Key_Down);
            tecla(g, Qt::Key_Down);
            QCOMPARE(g->currentRow(), 2);
            digitaDevagar(d, u"C11J"_s, u"30"_s);
            for (int linha : {2, 3}) {
                QCOMPARE(celula(d, linha, 7), u"000030 PAPEL SULFITE A4 75G"_s);
                QCOMPARE(celula(d, linha, 11), u"escolhido"_s);
            }
            QCOMPARE(celula(d, 1, 7), u"000013 GRAMPO CAIXA"_s);
            botao(d, "Botao_Confirmar")->click();
        });
        botao(w.get(), "BitBtn6")->click();
        QCOMPARE(texto(w.get(), "C12J"), u"000007"_s);
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(w->windowTitle(), u"Entradas"_s);
        // The note's lines as written: vProd 10,00, 12,00, 75,00 and 25,00.
        const fb::ResultSet i = db->connection().select(
            "SELECT I_PRODUTO, N_TOTAL FROM ENTRADAS_ITENS ORDER BY I_ITEM");
        // Four lines, in the order of the note.
        QCOMPARE(i.size(), 4);
        // Products per line and their totals in cents; the totals sum to 12200, the N_TOTALNOTA
        // checked next.
        const qint64 produtos[] = {41, 13, 30, 30}, totais[] = {1000, 1200, 7500, 2500};
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(i.at(k, 0).toInt(), produtos[k]);
            QCOMPARE(i.at(k, 1).toCents(), totais[k]);
        }
        QCOMPARE(db->connection().select("SELECT N_TOTALNOTA FROM ENTRADAS").at(0, 0).toCents(), 12200);
        // The choices remembered, one per supplier's code; the line found by
        // its own GTIN needs none.
        const fb::ResultSet v = db->connection().select(
            "SELECT CPROD, I_PRODUTO FROM FORNECEDORES_PRODUTOS WHERE IDFORNECEDOR = '000007' ORDER BY CPROD");
        // Two rows: CF-10 for the chosen 41, and PS-30 once for its two lines; nothing is
        // remembered for the line found by GTIN.
        QCOMPARE(v.size(), 2);
        QCOMPARE(v.at(0, 0).toString(), u"CF-10"_s);
        QCOMPARE(v.at(0, 1).toInt(), 41);
        QCOMPARE(v.at(1, 0).toString(), u"PS-30"_s);
        QCOMPARE(v.at(1, 1).toInt(), 30);
    }

    // The group typed for the first product included from a note comes
    // filled in the next one; the clerk only saves.
    void grupoPreenchidoNoSegundoProdutoIncluido()
    {
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ) "
             "VALUES ('000007', 'PAPELARIA BOA VISTA', 'J', '11.222.333/0001-81')");
        // Group 2 is typed in the first products window; the second window should come with it
        // already filled.
        exec("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (2, 'LIMPEZA')");
        auto w = novaEntrada();
        digita(w.get(), "C11J", "1");
        arquivo = fixture(u"sem_produto.xml"_s);
        // Read inside the second products window and checked after the import returns. It is
        // captured by reference, which holds because the click blocks until the windows close.
        QString grupoNoSegundo;
        quandoAbrir(u"TFrm_NFe_Itens"_s, [&grupoNoSegundo](QDialog *d) {
            auto *g = w_<QTableWidget>(d, u"DBGrid1"_s);
            QCOMPARE(g->currentRow(), 0);
            quandoAbrir(u"TFrm_Produtos"_s, [](QDialog *p) {
                QCOMPARE(texto(p, "C1J"), u"LAPIS PRETO Nº 2"_s);
                // No group has been chosen yet in this import, so the box starts empty.
                QCOMPARE(texto(p, "C11J"), QString());  // nothing known yet
                digita(p, u"C11J"_s, u"2"_s);
                botao(p, "Botao_Salvar")->click();
                QCOMPARE(p->windowTitle(), u"Produtos"_s);
                botao(p, "Botao_Fechar")->click();
            });
            botao(d, "Botao_Incluir")->click();
            QCOMPARE(celula(d, 0, 7), u"000022 LAPIS PRETO Nº 2"_s);
            g->setFocus();
            tecla(g, Qt::Key_Down);
            QCOMPARE(g->currentRow(), 1);
            quandoAbrir(u"TFrm_Produtos"_s, [&grupoNoSegundo](QDialog *p) {
                QCOMPARE(texto(p, "C1J"), u"BORRACHA BRANCA"_s);
                // The group as the window filled it, saved without a change.
                grupoNoSegundo = texto(p, "C11J");
                botao(p, "Botao_Salvar")->click();
                QCOMPARE(p->windowTitle(), u"Produtos"_s);
                botao(p, "Botao_Fechar")->click();
            });
            botao(d, "Botao_Incluir")->click();
            QCOMPARE(celula(d, 1, 7), u"000023 BORRACHA BRANCA"_s);
            tecla(g, Qt::Key_Down);
            // The third line goes to an existing product, with no window.
            digitaDevagar(d, u"C11J"_s, u"20"_s);
            QCOMPARE(celula(d, 2, 7), u"000020 LAPIS"_s);
            botao(d, "Botao_Confirmar")->click();
        });
        botao(w.get(), "BitBtn6")->click();
        // QVERIFY2 prints the text that was read if it is not group 2.
        QVERIFY2(grupoNoSegundo.toInt() == 2, qPrintable(grupoNoSegundo));
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(w->windowTitle(), u"Entradas"_s);
        const fb::ResultSet p = db->connection().select(
            "SELECT I_PRODUTO, I_GRUPO, CBARRAS FROM PRODUTOS WHERE I_PRODUTO IN (22, 23) ORDER BY I_PRODUTO");
        QCOMPARE(p.size(), 2);
        QCOMPARE(p.at(0, 1).toInt(), 2);
        QCOMPARE(p.at(1, 1).toInt(), 2);
        // The first included product keeps the GTIN of its note line in CBARRAS.
        QCOMPARE(p.at(0, 2).toString(), u"7890000000017"_s);
        QCOMPARE(conta("SELECT COUNT(*) FROM ENTRADAS_ITENS"), 3);
    }

    // "Cancelar" in the progress window, while the lines are matched and
    // while the entry is written: nothing is written (no entry, no line, no
    // remembered code) and the window goes on; the same note is then saved
    // whole, one product typed once for all its lines of one supplier's code.
    void importacaoCanceladaPeloProgresso()
    {
        // Product 30 gets no supplier code, so every copy of the line waits for the clerk's
        // choice.
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ) "
             "VALUES ('000007', 'PAPELARIA BOA VISTA', 'J', '11.222.333/0001-81')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE) VALUES (30, 'PAPEL SULFITE A4', 'RESMA')");
        // Enough lines for the writing to outlast a refresh of the progress
        // window (50 ms) on a fast machine: Cancelar lands among them.
        const int n = 1000;
        // The generated note is written to a temporary directory, removed when the test ends.
        QTemporaryDir dir;
        arquivo = dir.filePath(u"linhas.xml"_s);
        QVERIFY(notaComLinhas(n, arquivo));
        // The progress window's wait is set to 0 for this test. The scope guard puts back 500 even
        // when a failed check returns early.
        progresso::defineEspera(0);
        const auto espera = qScopeGuard([] { progresso::defineEspera(500); });
        auto w = novaEntrada();
        digita(w.get(), "C11J", "1");

        // Cancelled while the lines are read: the lines window never opens.
        bool abriuItens = false;
        // Watches for the lines window during the cancelled read. If it ever shows, this is
        // recorded and the window closed, so the test cannot hang on it.
        QTimer guarda;
        connect(&guarda, &QTimer::timeout, this, [&abriuItens] {
            QDialog *d = abertura::referencia(u"TFrm_NFe_Itens"_s);
            if (d && d->isVisible()) {
                abriuItens = true;
                d->done(QDialog::Rejected);
            }
        });
        guarda.start(10);
        {
            // Clicks Cancelar in the progress window; clicou and texto record that it did, and
            // during which step. The block ends its life before the next import.
            testing::Cancelador c(true);
            botao(w.get(), "BitBtn6")->click();
            QVERIFY(c.clicou);
            QCOMPARE(c.texto, u"Lendo os itens da NF-e..."_s);
        }
        guarda.stop();
        // The lines window never opened, and the header is as it was before the click.
        QVERIFY(!abriuItens);
        QCOMPARE(w->windowTitle(), u"Entradas - Incluindo"_s);
        QCOMPARE(texto(w.get(), "C12J"), QString());
        QCOMPARE(texto(w.get(), "C100"), QString());

        // Again, to the end: one product for the n lines of PAP-A4.
        quandoAbrir(u"TFrm_NFe_Itens"_s, [n](QDialog *d) {
            auto *g = w_<QTableWidget>(d, u"DBGrid1"_s);
            // All n copies of the line are there, and the last is still without a product.
            QCOMPARE(g->rowCount(), n);
            QCOMPARE(celula(d, n - 1, 11), u"sem produto"_s);
            // One typed code chooses the product for all 1000 lines with the supplier code PAP-A4.
            digitaDevagar(d, u"C11J"_s, u"30"_s);
            for (int i = 0; i < n; ++i)
                QCOMPARE(celula(d, i, 7), u"000030 PAPEL SULFITE A4"_s);
            QCOMPARE(celula(d, n - 1, 11), u"escolhido"_s);
            botao(d, "Botao_Confirmar")->click();
        });
        botao(w.get(), "BitBtn6")->click();
        QCOMPARE(texto(w.get(), "C12J"), u"000007"_s);
        // The note's number, 1234, comes from the generated file.
        QCOMPARE(texto(w.get(), "C100"), u"1234"_s);
        ativa(w.get());

        // Cancelled while the entry is written, some lines already in its
        // transaction.
        msgs->clear();
        {
            // This time the cancel comes during the writing. valor is the progress reached; it is
            // checked to be past the start and short of n, so some lines were already in the
            // transaction.
            testing::Cancelador c(true, 1);
            botao(w.get(), "Botao_Salvar")->click();
            QVERIFY(c.clicou);
            QCOMPARE(c.texto, u"Gravando a entrada..."_s);
            QVERIFY2(c.valor >= 1 && c.valor < n, qPrintable(QString::number(c.valor)));
        }
        // The question was answered, and then the cancel message came: all the transaction wrote
        // is undone, the remembered code included.
        QCOMPARE(msgs->texts(), QStringList({u"Confirma a gravação da entrada com os %1 itens da NF-e nº 1234?"_s.arg(n),
                                             u"Atenção, procedimento cancelado! A entrada não foi gravada."_s}));
        QCOMPARE(conta("SELECT COUNT(*) FROM ENTRADAS"), 0);
        QCOMPARE(conta("SELECT COUNT(*) FROM ENTRADAS_ITENS"), 0);
        QCOMPARE(conta("SELECT COUNT(*) FROM FORNECEDORES_PRODUTOS"), 0);
        QCOMPARE(w->windowTitle(), u"Entradas - Incluindo"_s);
        QCOMPARE(texto(w.get(), "C12J"), u"000007"_s);
        // Waits until the entries window is active again after the progress window has closed.
        QTRY_COMPARE(QApplication::activeWindow(), w.get());

        // The window goes on: saved again, the whole note.
        msgs->clear();
        // The same window saves again with no new import; the whole note is written under entry
        // 000001.
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), QStringList({u"Confirma a gravação da entrada com os %1 itens da NF-e nº 1234?"_s.arg(n)}));
        QCOMPARE(w->windowTitle(), u"Entradas"_s);
        QCOMPARE(texto(w.get(), "ddd"), u"000001"_s);
        // Per line, 10,00 reams (1000 hundredths) × 2590 cents ÷ 100 = 25900 cents, that is
        // 259,00; the note's total is n times that.
        const qint64 linha = 1000 * 2590 / 100;  // 10,00 reams at 25,90
        QCOMPARE(conta("SELECT COUNT(*) FROM ENTRADAS_ITENS WHERE I_PRODUTO = 30 AND N_QUANT = 10 AND N_UNITARIO = 25.90 "
                       "AND N_TOTAL = 259"),
                 n);
        QCOMPARE(db->connection().select("SELECT SUM(N_TOTAL) FROM ENTRADAS_ITENS").at(0, 0).toCents(), linha * n);
        QCOMPARE(db->connection().select("SELECT N_TOTALNOTA FROM ENTRADAS").at(0, 0).toCents(), linha * n);
        QCOMPARE(conta("SELECT COUNT(*) FROM FORNECEDORES_PRODUTOS WHERE IDFORNECEDOR = '000007' AND CPROD = 'PAP-A4' "
                       "AND I_PRODUTO = 30"),
                 1);
        // Only the one code remembered by the full save; the cancelled attempt left none.
        QCOMPARE(conta("SELECT COUNT(*) FROM FORNECEDORES_PRODUTOS"), 1);
    }

    // Each row is a fixture file and the only message its import may show.
    void arquivosRecusados_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("não é NF-e") << u"nao_nfe.xml"_s
                                    << u"Atenção, o arquivo não é uma NF-e (XML de nota fiscal eletrônica)."_s;
        // A file with DTD or entity declarations is refused before any of its content is used.
        QTest::newRow("entidade externa") << u"entidade_externa.xml"_s
                                          << u"Atenção, o arquivo traz declaração de DTD ou de entidades, que uma NF-e "
                                             "não usa. Importação cancelada."_s;
        // A new supplier whose CNPJ fails the suppliers window's check is not
        // offered to it: the same refusal as the command line's.
        QTest::newRow("CNPJ com dígito errado")
            << u"emitente_dv_errado.xml"_s
            << u"Atenção, CNPJ incorreto! O fornecedor 12.ABC.345/01DE-36 (SUPRIMENTOS ALFA NOVA LTDA) não foi "
               "incluído; importação cancelada."_s;
        QTest::newRow("homologação") << u"homologacao.xml"_s
                                     << u"Atenção, esta NF-e foi emitida em ambiente de homologação (tpAmb = 2, \"SEM "
                                        "VALOR FISCAL\"): é uma nota de teste e não dá entrada no estoque. Importação "
                                        "cancelada."_s;
        // Asked first; the clerk answers "Não".
        QTest::newRow("NFC-e") << u"nfce.xml"_s
                               << u"Atenção, o arquivo é uma NFC-e (modelo 65, cupom fiscal eletrônico de venda ao "
                                  "consumidor), não uma NF-e de fornecedor. Importa assim mesmo?"_s;
        // gtin.xml serves here because it has no protNFe.
        QTest::newRow("sem protocolo") << u"gtin.xml"_s
                                       << u"Atenção, o arquivo não traz o protocolo de autorização da SEFAZ (protNFe): a "
                                          "nota pode não ter sido autorizada. Importa assim mesmo?"_s;
        // The cancellation event is recognised and reported with the note it cancels, and with the
        // statement that no entry holds it.
        QTest::newRow("cancelamento") << u"cancelamento.xml"_s
                                      << u"Atenção, o arquivo é o cancelamento (evento 110111) da NF-e nº 6101, série 1, "
                                         "emitida por 04.252.011/0001-10 (chave "
                                         "35261204252011000110550010000061011000061015); não é uma nota para dar "
                                         "entrada. Nenhuma entrada guarda essa NF-e."_s;
    }

    void arquivosRecusados()
    {
        QFETCH(QString, arquivo);
        QFETCH(QString, mensagem);
        auto w = novaEntrada();
        // this-> is needed because the fetched local arquivo hides the member.
        this->arquivo = fixture(arquivo);
        // The two rows that ask (NFC-e and missing protocol) get this no; the other rows stop with
        // their message before asking anything.
        msgs->answers = {false};
        botao(w.get(), "BitBtn6")->click();
        // Exactly one message for each row, and nothing taken: the header number stays empty, and
        // no supplier is written, not even for the emitter with the wrong check digit.
        QCOMPARE(msgs->texts(), QStringList({mensagem}));
        QCOMPARE(w->windowTitle(), u"Entradas - Incluindo"_s);
        QCOMPARE(texto(w.get(), "C100"), QString());
        QCOMPARE(conta("SELECT COUNT(*) FROM FORNECEDORES"), 0);
    }
};

QUORVANE_TEST_MAIN(TestNfeJanela)
#include "test_nfe_janela.moc"

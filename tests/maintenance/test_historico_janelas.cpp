// The change history through the real windows: what a register or document
// window's save or deletion leaves in it, the login that names the user, the
// window "Histórico de Alterações" with its filters and report, and F11 in
// the register windows.
#include "support/platform/TesteMain.h"
#include "app/Abertura.h"
#include "app/ApoioApp.h"
#include "app/Frm_Senha.h"
#include "app/uTotal.h"
#include "db/Usuarios.h"
#include "maintenance/Frm_Produtos.h"
#include "maintenance/HistoricoRegistro.h"
#include "maintenance/TabelasSimples.h"
#include "movements/Movimentos.h"
#include "reports/JanelaHistorico.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include "ApoioManutencao.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using fb::Value;
using namespace apoio;

namespace {

// The stamp expected in the DIGITADO and ALTERADO columns, built from the document number and the
// name that init gives to user "0001", who makes the changes.
const QString Carimbo = "529.982.247-25 - USUARIO DE TESTE";

// Aborts the whole run on a failed open or a short write, so the picture case never goes on with a
// file it did not write.
void grava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("não gravou %s", qPrintable(caminho));
}

// Answers the next file-open dialog with the file.
void respondeArquivo(const QString &caminho)
{
    // The zero timer fires only once the event loop runs again, which happens inside the modal
    // file dialog the next click opens, so this must be armed before that click.
    QTimer::singleShot(0, [caminho] {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<QFileDialog *>(t); f && f->isVisible()) {
                f->selectFile(caminho);
                QMetaObject::invokeMethod(f, "accept");
                return;
            }
        // Only warns, so the dialog stays open; the test then fails on its later comparisons
        // instead of here.
        qWarning("nenhum diálogo de arquivo aberto");
    });
}

// The rows of the history after `depoisDe`, "TABELA|CHAVE|OP|USUARIO|ANTES|DEPOIS".
QStringList linhas(fb::Connection &c, qint64 depoisDe = 0)
{
    // The bound is exclusive and rows come in write order; an empty before or after side shows as
    // two pipes together, as in "…|I|0001||I_GRUPO…".
    QStringList out;
    for (const auto &r : c.select("SELECT TABELA, CHAVE, OPERACAO, USUARIO, B_ANTES, B_DEPOIS FROM HISTORICO "
                                  "WHERE I_HISTORICO > ? ORDER BY I_HISTORICO",
                                  {Value::integer(depoisDe)})
                             .rows)
        out << QStringList{r.at(0).toString(), r.at(1).toString(), r.at(2).toString(), r.at(3).toString(),
                           r.at(4).toString(), r.at(5).toString()}
                   .join('|');
    return out;
}

qint64 ultimo(fb::Connection &c)
{
    // COALESCE gives 0 for an empty table, so the value is always a usable mark: linhas(c,
    // ultimo(c)) taken right away is empty, and later calls return only what was written after it.
    return c.select("SELECT COALESCE(MAX(I_HISTORICO), 0) FROM HISTORICO").at(0, 0).toInt();
}

// What the history window's grid shows, one "a|b|c..." per row.
QStringList grade(reports::TFrm_Historico *w)
{
    QStringList out;
    auto *m = w->Grade->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        // Column 0 is skipped, so each row compares the same whatever the time the test ran.
        QStringList l;
        for (int c = 1; c < m->columnCount(); ++c)  // the moment apart: it is the clock's
            l << m->index(r, c).data().toString();
        out << l.join('|');
    }
    return out;
}

// Runs the steps in the history window once it is open (modal), then closes it.
void noHistorico(std::function<void(reports::TFrm_Historico *)> passos, bool *visto)
{
    // A failing check inside passos returns only from the lambda, so the window is still closed
    // and the modal loop that opened it still ends.
    QTimer::singleShot(0, [passos, visto] {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *h = qobject_cast<reports::TFrm_Historico *>(t); h && h->isVisible()) {
                *visto = true;
                passos(h);
                // Closing ends the window's modal loop, which lets the key press or click that
                // opened it return to the test.
                clica(h, "Botao_Fechar");
                return;
            }
        qWarning("janela do histórico não aberta");
    });
}

} // namespace

// init builds a fresh database, users and messages before every slot, and cleanup drops them
// after, so no test sees another's history.
class TestHistoricoJanelas : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    // Collects the message boxes the windows raise, with their texts, and feeds them the answers a
    // test puts in `answers`.
    std::unique_ptr<testing::ScriptedMessages> msgs;
    fb::Connection &c() { return db->connection(); }
    void exec(const QString &sql, const fb::Params &p = {}) { c().execute(sql, p); }

private slots:
    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
        // Set before any window opens, so windows and login use the test database's folder.
        uTotal::PastaSistema = db->folder();
        usuarios::adiciona(c(), "0001", "USUARIO DE TESTE", "529.982.247-25", "segredo", "ADMINISTRADOR");
        usuarios::adiciona(c(), "0002", "JOAO", "111.444.777-35", "segredo", "INICIANTE");
        exec("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'ESCRITORIO')");
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')");
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR) VALUES ('000012', 'PAPELARIA')");
        // Every later change in a test is recorded under "0001" until a test names another user.
        historico::defineUsuario(c(), "0001");  // as the login does
        abertura::registraTudo();
    }
    void cleanup()
    {
        msgs.reset();
        db.reset();
    }

    // What each window action leaves in the history, written from the rule:
    // an inclusion the new row, a change only the columns that changed
    // (the change stamp among them), a picture by a fixed text, a deleted
    // document each of its lines too.
    void pelasJanelas_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QStringList>("esperado");
        // The group gets key 2 because init already inserted group 1; an inclusion has no before
        // side and lists every column, with the DIGITADO stamp.
        QTest::newRow("inclusão") << "inclusao"
                                  << QStringList{"GRUPOSPRODUTOS|2|I|0001||I_GRUPO: 2\nGRUPO: LIMPEZA\nDIGITADO: "
                                                 + Carimbo + "\n"};
        // The before side holds the old GRUPO with an empty ALTERADO, since the init row was never
        // stamped; the after side holds the new text and the stamp.
        QTest::newRow("um campo alterado")
            << "alteracao"
            << QStringList{"GRUPOSPRODUTOS|1|A|0001|GRUPO: ESCRITORIO\nALTERADO: \n|GRUPO: ESCRITORIO E PAPELARIA\n"
                           "ALTERADO: " + Carimbo + "\n"};
        QTest::newRow("salvo sem mudança") << "semMudanca" << QStringList{};
        // The picture bytes never enter the history, only the fixed text on both sides.
        QTest::newRow("figura trocada")
            << "figura"
            << QStringList{"PRODUTOS|1|A|0001|B_FOTO: (imagem alterada)\nALTERADO: \n|B_FOTO: (imagem alterada)\n"
                           "ALTERADO: " + Carimbo + "\n"};
        // Only the "TABELA|CHAVE|OP|" prefix is compared; a line's key is "document/item".
        QTest::newRow("documento excluído com as linhas")
            << "documento"
            << QStringList{"ENTRADAS_ITENS|1/1|E|", "ENTRADAS_ITENS|1/2|E|",
                           "ENTRADAS_ITENS|1/3|E|", "ENTRADAS|1|E|"};
    }
    void pelasJanelas()
    {
        QFETCH(QString, caso);
        QFETCH(QStringList, esperado);
        // Deleted when the function returns, after the window using its files is gone.
        QTemporaryDir fotos;
        if (caso == "figura") {
            // The product starts with the red picture and the file chosen is green, so the save
            // sees different bytes.
            grava(fotos.filePath("a.jpg"), jpeg(Qt::red));
            grava(fotos.filePath("b.jpg"), jpeg(Qt::green));
            exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, UNIDADE, B_FOTO) VALUES (1, 'PAPEL', 1, 'UNID.', ?)",
                 {Value::bytes(jpeg(Qt::red))});
        }
        if (caso == "documento") {
            exec("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, N_TOTALNOTA) "
                 "VALUES (1, 1, '2026-03-10', '000012', 0)");
            for (int i = 1; i <= 3; ++i)
                exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, N_QUANT, N_UNITARIO) VALUES (1, ?, 2, 5)", {i});
        }
        // Mark taken after the setup inserts, so they stay out of the rows compared.
        const qint64 antes = ultimo(c());
        if (caso == "inclusao" || caso == "alteracao" || caso == "semMudanca") {
            auto w = abre(std::make_unique<TFrm_GruposProdutos>());
            if (caso == "inclusao") {
                clica(w.get(), "Botao_Novo");
                digita(w.get(), "C1J", "LIMPEZA");
            } else {
                clica(w.get(), "Botao_Alterar");
                if (caso == "alteracao")
                    digita(w.get(), "C1J", "ESCRITORIO E PAPELARIA");
            }
            clica(w.get(), "Botao_Salvar");
            // The first save already stamped ALTERADO, so the row is no longer unchanged; only a
            // second save by the same user must leave nothing.
            if (caso == "semMudanca") {
                // Saved again by the same user: stamp and values as they were.
                const qint64 depois = ultimo(c());
                clica(w.get(), "Botao_Alterar");
                clica(w.get(), "Botao_Salvar");
                QCOMPARE(linhas(c(), depois), QStringList{});
                // The single row is the stamp going from empty to Carimbo.
                QCOMPARE(linhas(c(), antes).size(), 1);  // the first save wrote the change stamp
                QVERIFY(linhas(c(), antes).first().endsWith("|ALTERADO: " + Carimbo + "\n"));
                QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
                return;
            }
        } else if (caso == "figura") {
            auto w = abre(std::make_unique<TFrm_Produtos>());
            clica(w.get(), "Botao_Alterar");
            w->PageControl1()->setCurrentWidget(w->aba("Foto"));
            // Armed before the click, because the file dialog blocks inside it.
            respondeArquivo(fotos.filePath("b.jpg"));
            botao(w.get(), "Botao_Inserir_Foto")->click();
            w->PageControl1()->setCurrentWidget(w->aba("Cadastro"));
            clica(w.get(), "Botao_Salvar");
        } else if (caso == "documento") {
            auto w = abre(std::make_unique<TFrm_Entradas>());
            msgs->answers = {true};
            clica(w.get(), "Botao_Excluir");
            // The lines are gone without being deleted here, so the deletion of the document
            // removed them.
            QCOMPARE(c().select("SELECT COUNT(*) FROM ENTRADAS_ITENS").at(0, 0).toInt(), 0);
        }
        QVERIFY2(msgs->boxes.size() == (caso == "documento" ? 1 : 0), qPrintable(msgs->texts().join('|')));
        QStringList lidas = linhas(c(), antes);
        if (caso == "documento") {
            // Every line deleted by the cascade is there, with the document.
            QStringList exclusoes;
            // Only E rows count, compared by prefix and sorted, since the order in which the
            // cascade deletes lines is not fixed; rows of other operations are ignored here.
            for (const QString &l : lidas)
                if (l.section('|', 2, 2) == "E")
                    exclusoes << l.section('|', 0, 2) + '|';
            exclusoes.sort();
            esperado.sort();
            QCOMPARE(exclusoes, esperado);
            // Every row read, whatever its operation, must name the user "0001".
            for (const QString &l : lidas)
                QCOMPARE(l.section('|', 3, 3), QString("0001"));
            // One full line checked exactly: numbers shown with a comma and two decimals, and an
            // empty after side.
            QVERIFY(lidas.filter("ENTRADAS_ITENS|1/2|E|0001|I_REGISTRO: 1\nI_ITEM: 2\nN_QUANT: 2,00\nN_UNITARIO: 5,00\n"
                                 "N_TOTAL: 10,00\n|")
                        .size()
                    == 1);
            return;
        }
        QCOMPARE(lidas, esperado);
    }

    // The login names the user of every later change.
    void loginMarcaOUsuario()
    {
        // The environment's own database replaces the fixture's.
        db.reset();  // the environment brings its own database and data module
        apoio::Ambiente amb;
        usuarios::adiciona(amb.conexao(), "7", "SETE SOARES", "123.456.789-09", "sete", "EXPERIENTE");
        TFrm_Senha dlg(amb.principal);
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClicks(dlg.Campo1, "7");
        QTest::keyClick(dlg.Campo1, Qt::Key_Tab);
        QTest::keyClicks(dlg.Campo2, "sete");
        QTest::mouseClick(dlg.Botao_Entrar, Qt::LeftButton);
        // The user was added as "7" but the login yields "0007", the form the history stores.
        QCOMPARE(uTotal::CodigoUsuario, QString("0007"));
        const qint64 n = ultimo(amb.conexao());
        // A plain SQL insert with no window open still leaves a row naming the logged user.
        amb.conexao().execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'ESCOLA')");
        QCOMPARE(linhas(amb.conexao(), n), QStringList{"TIPOUNIDADE|01|I|0007||IDTIPO: 01\nTIPO: ESCOLA\n"});
    }

    // The window: filters typed by the user, the grid, the values of the row chosen.
    void janelaComFiltros()
    {
        // User 0001 creates product 12 and renames it; then 0002 creates 120 and renames 12 again,
        // so key 12 has two changes by different users.
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (12, 'PAPEL')");
        exec("UPDATE PRODUTOS SET PRODUTO = 'PAPEL A4' WHERE I_PRODUTO = 12");
        historico::defineUsuario(c(), "0002");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (120, 'CLIPE')");
        exec("UPDATE PRODUTOS SET PRODUTO = 'PAPEL A3' WHERE I_PRODUTO = 12");
        exec("UPDATE GRUPOSPRODUTOS SET GRUPO = 'PAPELARIA' WHERE I_GRUPO = 1");

        reports::TFrm_Historico w;
        w.Botao_PesquisarClick();
        w.show();
        ativa(&w);
        // This month's changes, the newest first: here all of them.
        QCOMPARE(w.linhas().size(), int(linhas(c()).size()));
        // The count is formatted by the locale, as the label expects.
        QCOMPARE(w.Registros->text(), "Total de Registros : " + QLocale().toString(w.linhas().size()));

        // The register by its name, a key, an operation.
        w.Cadastro->setFocus();
        // Typing into the combo picks the matching item; "Alt" picks "Alteração".
        QTest::keyClicks(w.Cadastro, "Produtos");
        QCOMPARE(w.Cadastro->currentText(), QString("Produtos"));
        w.Chave->setFocus();
        QTest::keyClicks(w.Chave, "12");
        w.Operacao->setFocus();
        QTest::keyClicks(w.Operacao, "Alt");
        QCOMPARE(w.Operacao->currentText(), QString("Alteração"));
        clica(&w, "Botao_Pesquisar");
        // Newest first: 0002's rename comes before 0001's.
        QCOMPARE(grade(&w), (QStringList{"0002|LOCAL|Produtos|12|Alteração|PRODUTO",
                                         "0001|LOCAL|Produtos|12|Alteração|PRODUTO"}));
        // After a search the first row is current, so the two panes show its change.
        QCOMPARE(w.Antes->toPlainText(), QString("PRODUTO: PAPEL A4\n"));
        QCOMPARE(w.Depois->toPlainText(), QString("PRODUTO: PAPEL A3\n"));
        // Down moves to the older change by 0001, and the panes follow.
        QTest::keyClick(w.Grade, Qt::Key_Down);
        QCOMPARE(w.Antes->toPlainText(), QString("PRODUTO: PAPEL\n"));
        QCOMPARE(w.Depois->toPlainText(), QString("PRODUTO: PAPEL A4\n"));

        // One user only, any operation: the key 120 is not the key 12.
        w.Operacao->setFocus();
        // Home picks the first item, "(todas)".
        QTest::keyClick(w.Operacao, Qt::Key_Home);
        QCOMPARE(w.Operacao->currentText(), QString("(todas)"));
        w.Usuario->setFocus();
        // Selected first, so the typed code replaces the field's text instead of joining it.
        w.Usuario->lineEdit()->selectAll();
        QTest::keyClicks(w.Usuario, "0002");
        clica(&w, "Botao_Pesquisar");
        // With any operation, product 120's inclusion by 0002 would show if the key were matched
        // as a prefix; it is absent, and so is 0001's change.
        QCOMPARE(grade(&w), QStringList{"0002|LOCAL|Produtos|12|Alteração|PRODUTO"});

        // A period with nothing in it.
        historico::Filtro f = w.filtro();
        // A single day three days back holds no change of this test.
        f.de = f.ate = QDate::currentDate().addDays(-3);
        w.defineFiltro(f);
        clica(&w, "Botao_Pesquisar");
        QCOMPARE(grade(&w), QStringList{});
        // With an empty grid the before pane is cleared too.
        QCOMPARE(w.Antes->toPlainText(), QString());

        // The report of the same filter.
        f.de = f.ate = QDate();
        f.usuario.clear();
        w.defineFiltro(f);
        QStringList impressas;
        // The hook receives each report instead of a preview; column 0, the moment, is skipped as
        // in grade.
        relatorio::defineGanchoPreview([&](relatorio::Relatorio &r) {
            for (int i = 0; i < r.linhas(); ++i) {
                QStringList l;
                for (int k = 1; k < r.definicao().colunas.size(); ++k)
                    l << r.texto(i, k);
                impressas << l.join('|');
            }
        });
        clica(&w, "Botao_Relatorio");
        // Removed at once, so a later report in the run is not captured into a list that no longer
        // exists.
        relatorio::defineGanchoPreview({});
        // The report joins a change as "COLUMN: old → new" and an inclusion's columns with "; ".
        QCOMPARE(impressas, (QStringList{"0002|LOCAL|Produtos|12|Alteração|PRODUTO: PAPEL A4 → PAPEL A3",
                                         "0001|LOCAL|Produtos|12|Alteração|PRODUTO: PAPEL → PAPEL A4",
                                         "0001|LOCAL|Produtos|12|Inclusão|I_PRODUTO: 12; PRODUTO: PAPEL"}));
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
    }

    // The same report from the command line, as CSV.
    void relatorioPelaLinhaDeComando()
    {
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (12, 'PAPEL')");
        exec("DELETE FROM PRODUTOS WHERE I_PRODUTO = 12");
        // Closed while the external tool works on the database file, and opened again before any
        // check, so a failing QVERIFY does not leave it closed.
        dmPrincipal->Close();
        const QString saida = db->folder() + "/historico.csv";
        QByteArray err;
        const int rc = testing::runProcess(QUORVANE_DB_TOOL,
                                           {"report", db->path(), "historico", "--table", "Produtos", "--key", "12",
                                            "--operation", "E", "--format", "csv", "--output", saida},
                                           {}, nullptr, &err);
        dmPrincipal->Open();
        QVERIFY2(rc == 0, err.constData());
        QFile f(saida);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString csv = QString::fromLocal8Bit(f.readAll());
        // Fields are split by ';', so the values text that holds a ';' is quoted.
        QVERIFY2(csv.contains("0001;LOCAL;Produtos;12;Exclusão;\"I_PRODUTO: 12; PRODUTO: PAPEL\""), qPrintable(csv));
        // "--operation E" leaves the inclusion out of the report.
        QVERIFY2(!csv.contains("Inclusão"), qPrintable(csv));
    }

    // F11 in a register, a document and a line window: the history of the
    // record on screen.
    void f11_data()
    {
        QTest::addColumn<QString>("janela");
        QTest::addColumn<QStringList>("tabelas");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("cadastro");
        QTest::addColumn<int>("linhas");
        QTest::newRow("cadastro") << "TFrm_GruposProdutos" << QStringList{"GRUPOSPRODUTOS"} << "1"
                                  << "Grupos de Produtos" << 2;
        // Entry 10 and its line "10/1" must not be counted, although their keys begin with "1".
        QTest::newRow("documento") << "TFrm_Entradas" << QStringList{"ENTRADAS", "ENTRADAS_ITENS"} << "1"
                                   << "Entradas (com os itens)" << 5;  // the entry, its total twice, two lines
        QTest::newRow("linha") << "TFrm_Entradas_Itens" << QStringList{"ENTRADAS_ITENS"} << "1/2"
                               << "Itens das Entradas" << 1;
    }
    void f11()
    {
        QFETCH(QString, janela);
        QFETCH(QStringList, tabelas);
        QFETCH(QString, chave);
        QFETCH(QString, cadastro);
        QFETCH(int, linhas);
        exec("UPDATE GRUPOSPRODUTOS SET GRUPO = 'PAPELARIA' WHERE I_GRUPO = 1");
        exec("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (3, 'LIMPEZA')");
        exec("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, N_TOTALNOTA) "
             "VALUES (1, 1, '2026-03-10', '000012', 0)");
        exec("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, N_TOTALNOTA) "
             "VALUES (10, 1, '2026-03-10', '000012', 0)");
        for (int i = 1; i <= 2; ++i)
            exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, N_QUANT, N_UNITARIO) VALUES (1, ?, 2, 5)", {i});
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, N_QUANT, N_UNITARIO) VALUES (10, 1, 2, 5)");

        // Set before the windows open; the three cases expect record "1" on screen.
        uTotal::RegistroMovimento = "1";
        QDialog *d = nullptr;
        std::unique_ptr<QDialog> dono;
        if (janela == "TFrm_GruposProdutos")
            dono = abre(std::make_unique<TFrm_GruposProdutos>());
        else if (janela == "TFrm_Entradas")
            dono = abre(std::make_unique<TFrm_Entradas>());
        else
            dono = abre(std::make_unique<TFrm_Entradas_Itens>());
        d = dono.get();
        // All three windows are taken as JanelaManutencao, which filtroDoRegistro needs.
        auto *j = static_cast<manutencao::JanelaManutencao *>(d);
        if (janela == "TFrm_Entradas_Itens") {
            auto *g = w_<QTableView>(j, "DBGrid1");  // the second line, clicked
            // Row index 1 is item 2, which gives the key "1/2".
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, 0)).center());
        }
        // The key the window derives from the record on screen, checked before F11 uses it.
        QCOMPARE(manutencao::filtroDoRegistro(*j).chave, chave);

        bool visto = false;
        // Armed before F11, since the history window opens modally inside the key press.
        noHistorico(
            [&](reports::TFrm_Historico *h) {
                QCOMPARE(h->Cadastro->currentText(), cadastro);
                QCOMPARE(h->Chave->text(), chave);
                QCOMPARE(h->filtro().tabelas, tabelas);
                QCOMPARE(h->linhas().size(), linhas);
                for (int r = 0; r < h->linhas().size(); ++r) {
                    const QString k = h->linhas().value(r, "CHAVE").toString();
                    // The '/' matters: a bare prefix "1" would also accept "10" and "10/1".
                    QVERIFY2(k == chave || k.startsWith(chave + '/'), qPrintable(k));
                }
            },
            &visto);
        QWidget *foco = QApplication::focusWidget();
        // F11 goes to whatever field holds the focus, which must be inside the window.
        QVERIFY(foco && d->isAncestorOf(foco));
        QTest::keyClick(foco, Qt::Key_F11);
        // Set only if the history window was found open, so a missing window fails here.
        QVERIFY(visto);
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
    }

    // Not an administrator: F11 and the window say so and show nothing.
    void soAdministradores()
    {
        // "0002" was added as INICIANTE in init, not ADMINISTRADOR.
        uTotal::CodigoUsuario = "0002";
        auto w = abre(std::make_unique<TFrm_GruposProdutos>());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
        // The exact warning is the only box raised.
        QCOMPARE(msgs->texts(), QStringList{"Atenção, somente administradores podem usar este procedimento."});
    }
};

QUORVANE_TEST_MAIN(TestHistoricoJanelas)
#include "test_historico_janelas.moc"

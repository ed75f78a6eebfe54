/*
 * Drives the requisitions window through its buttons and fields against a new test database for
 * every case, then checks both the widgets and the rows stored in REQUISICOES. init seeds one
 * requester (000003) and one sector (000007) and registers the windows, and each case then opens
 * the window with abre and acts as a clerk would. ScriptedMessages collects every message box
 * shown and answers questions from its answers list, so a case sets answers before the action that
 * asks and compares texts() afterwards. cleanup destroys the two helpers in the reverse order of
 * their creation.
 */
#include "support/platform/TesteMain.h"
#include "Apoio.h"

using namespace apoio;
using fb::Value;

class TestRequisicoes : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    // Recreated by init for every case, so texts() only holds the messages of the case that is
    // running.
    std::unique_ptr<testing::ScriptedMessages> msgs;

    // Writes straight through the test connection, not through the window; used to seed rows that
    // the window reads when it opens.
    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }
    fb::ResultSet select(const QString &sql, const fb::Params &p = {}) { return db->connection().select(sql, p); }

    // Replaces the whole content of the memo C100J the way typing would: focus, select all,
    // Backspace, insert, then give the focus away, as a clerk leaving the field does.
    void memo(QWidget *w, const QString &t)
    {
        auto *m = w_<QPlainTextEdit>(w, "C100J");
        m->setFocus();
        m->selectAll();
        QTest::keyClick(m, Qt::Key_Backspace);
        m->insertPlainText(t);
        m->clearFocus();
    }

private slots:
    // Codes are stored six digits wide: the cases type 3 and 7 and expect 000003 and 000007 back.
    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
        exec("INSERT INTO REQUISITANTES (IDREQUISITANTE, REQUISITANTE) VALUES ('000003', 'Maria da Silva')");
        exec("INSERT INTO SETORES (IDSETOR, SETOR) VALUES ('000007', 'Almoxarifado')");
        abertura::registraTudo();
    }
    void cleanup()
    {
        msgs.reset();
        db.reset();
    }

    void novaRequisicao_data()
    {
        QTest::addColumn<QString>("requisitante");
        QTest::addColumn<QString>("setor");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("gravada");
        // Letters as typed, several lines, far beyond one segment of the BLOB.
        QString longo;
        // Each line carries its own number, so a dropped or reordered stretch of the long text
        // fails the final comparison.
        for (int i = 0; i < 2000; ++i)
            longo += QStringLiteral("Linha %1: 3 caixas de papel, canetas e clipes; ação nº %1\n").arg(i);
        QTest::newRow("texto longo") << "3" << "7" << longo << true;
        QTest::newRow("texto vazio") << "3" << "7" << "" << true;
        // A missing requester or sector must stop the save with exactly one Obrigatorio message
        // and leave no row behind.
        QTest::newRow("sem requisitante") << "" << "7" << "x" << false;
        QTest::newRow("sem setor") << "3" << "" << "x" << false;
    }
    void novaRequisicao()
    {
        QFETCH(QString, requisitante);
        QFETCH(QString, setor);
        QFETCH(QString, texto);
        QFETCH(bool, gravada);
        // Seeding register 4 makes the next number 5: the new window shows 000005 and the stored
        // row is then looked up by I_REGISTRO = 5.
        exec("INSERT INTO REQUISICOES (I_REGISTRO) VALUES (4)");
        auto w = abre<TFrm_Requisicoes>();
        QCOMPARE(w->windowTitle(), QString("Requisições"));
        QCOMPARE(botao(w.get(), "BitBtn5")->text(), QString("&Itens"));
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(w->windowTitle(), QString("Requisições - Incluindo"));
        QCOMPARE(apoio::texto(w.get(), "ddd"), QString("000005"));
        // A new requisition starts with no date; the case saves it that way and checks that D_DATA
        // is still null afterwards.
        QVERIFY(w->cdsDados()->valor("D_DATA").isNull());
        QCOMPARE(w->focusWidget(), w_(w.get(), "C10J"));
        if (!requisitante.isEmpty())
            digita(w.get(), "C12J", requisitante);
        if (!setor.isEmpty())
            digita(w.get(), "C13J", setor);
        memo(w.get(), texto);
        botao(w.get(), "Botao_Salvar")->click();
        // A successful save shows no message at all; a refused one shows only Obrigatorio.
        QCOMPARE(msgs->texts(), gravada ? QStringList() : QStringList{Obrigatorio});
        auto r = select("SELECT IDREQUISITANTE, IDSETOR, D_DATA, B_REQUISICAO, DIGITADO FROM REQUISICOES "
                        "WHERE I_REGISTRO = 5");
        QCOMPARE(r.size(), gravada ? 1 : 0);
        if (!gravada)
            return;
        QCOMPARE(r.at(0, 0).toString(), QString("000003"));
        QCOMPARE(r.at(0, 1).toString(), QString("000007"));
        QVERIFY(r.at(0, 2).isNull());  // saved without a date
        // An empty memo may be stored as null, so null is read as an empty string before comparing
        // with the row's text.
        QCOMPARE(r.at(0, 3).isNull() ? QString() : r.at(0, 3).toString(), texto);
        // The insert is expected to record Stamp in DIGITADO.
        QCOMPARE(r.at(0, 4).toString(), Stamp);
        QCOMPARE(w_<QPlainTextEdit>(w.get(), "C100J")->toPlainText(), texto);
    }

    void datasECodigosEmMaiusculas()
    {
        // Dates are typed as ddmmyyyy digits: 05062026 is stored as 5 June 2026 in D_DATA and
        // 07062026 as 7 June 2026 in D_ATENDIMENTO.
        auto w = abre<TFrm_Requisicoes>();
        botao(w.get(), "Botao_Novo")->click();
        digita(w.get(), "C10J", "05062026");
        digita(w.get(), "C100", "07062026");
        digita(w.get(), "C12J", "3");
        digita(w.get(), "C13J", "7");
        memo(w.get(), "Favor enviar Toner");
        // Typing code 3 into C12J selects the requester's name in the combo box C92J.
        QCOMPARE(w_<QComboBox>(w.get(), "C92J")->currentText(), QString("Maria da Silva"));
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        auto r = select("SELECT D_DATA, D_ATENDIMENTO, B_REQUISICAO FROM REQUISICOES");
        QCOMPARE(r.at(0, 0).toDate(), QDate(2026, 6, 5));
        QCOMPARE(r.at(0, 1).toDate(), QDate(2026, 6, 7));
        QCOMPARE(r.at(0, 2).toString(), QString("Favor enviar Toner"));
        // Editing keeps the text and stamps the change.
        botao(w.get(), "Botao_Alterar")->click();
        // Alterar moves the focus back to C10J and unlocks the memo, which goes read-only again
        // once the change is saved.
        QCOMPARE(w->focusWidget(), w_(w.get(), "C10J"));
        QVERIFY(!w_<QPlainTextEdit>(w.get(), "C100J")->isReadOnly());
        memo(w.get(), "Favor enviar Toner\ne papel");
        botao(w.get(), "Botao_Salvar")->click();
        r = select("SELECT B_REQUISICAO, ALTERADO FROM REQUISICOES");
        QCOMPARE(r.at(0, 0).toString(), QString("Favor enviar Toner\ne papel"));
        // An edit is expected to record Stamp in ALTERADO.
        QCOMPARE(r.at(0, 1).toString(), Stamp);
        QVERIFY(w_<QPlainTextEdit>(w.get(), "C100J")->isReadOnly());
    }

    void pesquisaComNomesEmMaiusculas()
    {
        // Requester 000009 is inserted only to be deleted after a requisition refers to it,
        // leaving requisition 2 with a code that names no one.
        exec("INSERT INTO REQUISITANTES (IDREQUISITANTE, REQUISITANTE) VALUES ('000009', 'Jose')");
        exec("INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE, IDSETOR) VALUES (1, '000003', '000007')");
        exec("INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE, IDSETOR) VALUES (2, '000009', '000007')");
        // A requester named only by requisitions can go.
        exec("DELETE FROM REQUISITANTES WHERE IDREQUISITANTE = '000009'");
        auto w = abre<TFrm_Requisicoes>();
        w->PageControl1()->setCurrentIndex(1);
        auto *m = w->DBGrid1()->model();
        QStringList titulos;
        for (int c = 0; c < m->columnCount(); ++c)
            titulos << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titulos, (QStringList{"Registro", "Data", "Cód. Requisitante", "Requisitante", "Cód. Setor", "Setor",
                                       "Situação"}));
        // Both requisitions are listed although requisition 2 has no requester left; its name cell
        // is empty, while the names that do exist appear upper-cased.
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->index(0, 0).data().toString(), QString("000001"));
        QCOMPARE(m->index(0, 3).data().toString(), QString("MARIA DA SILVA"));
        QCOMPARE(m->index(0, 5).data().toString(), QString("ALMOXARIFADO"));
        QCOMPARE(m->index(1, 3).data().toString(), QString());
        // Chosen, it shows the code with an empty combo box.
        w->DBGrid1()->selectRow(1);
        // The grid's linhaAberta signal is emitted directly, as opening the selected row would,
        // and loads requisition 2 into the form.
        emit w->DBGrid1()->linhaAberta();
        QCOMPARE(apoio::texto(w.get(), "ddd"), QString("000002"));
        QCOMPARE(apoio::texto(w.get(), "C12J"), QString("000009"));
        QCOMPARE(w_<QComboBox>(w.get(), "C92J")->currentText(), QString());
    }

    void excluirSoARequisicao()
    {
        // Two requisitions with the same requester; the window opens on 000001, so that is the one
        // the accepted deletion removes.
        exec("INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE, IDSETOR) VALUES (1, '000003', '000007')");
        exec("INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE, IDSETOR) VALUES (2, '000003', '000007')");
        auto w = abre<TFrm_Requisicoes>();
        // The first attempt is refused at the confirmation and must leave both rows; the second is
        // accepted. The confirmation defaults to No.
        msgs->answers = {false};
        botao(w.get(), "Botao_Excluir")->click();
        QCOMPARE(select("SELECT COUNT(*) FROM REQUISICOES").at(0, 0).toInt(), 2);
        msgs->answers = {true};
        botao(w.get(), "Botao_Excluir")->click();
        QCOMPARE(msgs->texts(), (QStringList{Confirma, Confirma}));
        QCOMPARE(msgs->boxes[1].padraoSim, false);
        auto r = select("SELECT I_REGISTRO FROM REQUISICOES");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 0).toInt(), 2);
        QCOMPARE(select("SELECT COUNT(*) FROM REQUISITANTES").at(0, 0).toInt(), 1);
        msgs->clear();
        // After the deletion no record is shown, so the button is disabled and the handler is
        // called directly to reach its own check.
        QVERIFY(!botao(w.get(), "Botao_Excluir")->isEnabled());  // nothing shown now
        w->Botao_ExcluirClick();
        QCOMPARE(msgs->texts(), QStringList{"Atenção, selecione registro para exclusão!"});
    }
};

QUORVANE_TEST_MAIN(TestRequisicoes)
#include "test_requisicoes.moc"

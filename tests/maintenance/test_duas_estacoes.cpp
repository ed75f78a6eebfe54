/*
 * Tests two stations sharing one Firebird server: this station through `TdmPrincipal` and its
 * register windows, and the other through its own `fb::Connection`. The other station changes rows
 * between this station's steps, and the tests check the code chosen at save time, a save that
 * collides with the other's commit, last-write-wins updates, and changes or deletions of a record
 * the other already deleted. The server lives for the whole test case, and each test opens both
 * connections afresh after emptying the two tables it uses.
 */
#include "support/platform/TesteMain.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "maintenance/TabelasSimples.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <chrono>
#include <thread>

using fb::Value;

// Two stations on the Firebird server: this one through dmPrincipal and its
// windows, the other through a connection of its own.
class TestDuasEstacoes : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ServerDatabase> srv;
    std::unique_ptr<TdmPrincipal> dm;
    std::unique_ptr<fb::Connection> outra;
    std::unique_ptr<testing::ScriptedMessages> msgs;

    // Expected text when a save collides with the other station's committed row.
    const QString Confusas =
        "Atenção, esse registro tem informações confusas, confirme informações ou cancele procedimento!";
    // Expected DIGITADO value on every row this station saves.
    const QString Stamp = "529.982.247-25 - USUARIO DE TESTE";
    const QString ExcluidoPorOutro = "Atenção, esse registro foi excluído por outro usuário!";

    QPushButton *botao(QWidget *w, const char *nome) { return w->findChild<QPushButton *>(nome); }
    QLineEdit *edit(QWidget *w, const char *nome) { return w->findChild<QLineEdit *>(nome); }
    fb::ResultSet select(const QString &sql) { return dm->VexoConnection.select(sql); }

    // Windows are activated through Botao_AtivaDesativa before they are shown. The tests then
    // click the buttons directly.
    template<typename T>
    std::unique_ptr<T> abre()
    {
        auto w = std::make_unique<T>();
        botao(w.get(), "Botao_AtivaDesativa")->click();
        w->show();
        return w;
    }

    void digitaNome(QWidget *w, const QString &texto)
    {
        QLineEdit *c1j = edit(w, "C1J");
        c1j->setFocus();
        // A box focused by the program comes selected; the name is added to.
        QTest::keyClick(c1j, Qt::Key_End);
        QTest::keyClicks(c1j, texto);
    }

private slots:
    void initTestCase()
    {
        // Without a reachable server the whole case is skipped, and `srv` stays null.
        if (!testing::serverAvailable())
            QSKIP("no Firebird server for two stations");
        srv = std::make_unique<testing::ServerDatabase>();
    }
    void init()
    {
        testing::resetSharedState();
        const fb::ConnectParams p = srv->params();
        dm = std::make_unique<TdmPrincipal>();
        dm->Params["Database"] = p.database;
        dm->Params["User_Name"] = p.user;
        dm->Params["Password"] = p.password.value_or(QString());
        // `dm` connects with the server's parameters and an explicit WIN1252 character set.
        dm->Params["ServerCharSet"] = "WIN1252";
        dm->Open();
        outra = std::make_unique<fb::Connection>();
        outra->open(p);
        // Both tables are emptied through the other connection, so new codes start at 01 and 001
        // in every test.
        for (const char *t : {"GRUPOSPRODUTOS", "TIPOUNIDADE"})
            outra->execute(QString("DELETE FROM ") + t);
        msgs = std::make_unique<testing::ScriptedMessages>();
    }
    void cleanup()
    {
        msgs.reset();
        outra.reset();
        dm.reset();
    }
    void cleanupTestCase() { srv.reset(); }

    void codigoLivreNaHoraDeSalvar()
    {
        auto w = abre<TFrm_TipoUnidade>();
        botao(w.get(), "Botao_Novo")->click();
        // The code field "ddd" shows the next free code when Novo is clicked: 01 on the empty
        // table.
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("01"));
        digitaNome(w.get(), "MEU");
        outra->execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'DA OUTRA')");
        // 01 was taken after it was shown. The save finds the next free code, 02, with no message,
        // so the code is chosen again when saving.
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->last()));
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("02"));
        auto r = select("SELECT IDTIPO, TIPO, DIGITADO FROM TIPOUNIDADE ORDER BY IDTIPO");
        QCOMPARE(r.size(), 2);
        QCOMPARE(r.at(1, 0).toString(), QString("02"));
        QCOMPARE(r.at(1, 1).toString(), QString("MEU"));
        QCOMPARE(r.at(1, 2).toString(), Stamp);
    }

    void mesmoCodigoSalvoAntesPelaOutraEstacao()
    {
        auto w = abre<TFrm_GruposProdutos>();
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("001"));
        digitaNome(w.get(), "MEU");
        // The other station has written code 1 and commits while this one
        // saves: the code read again at save is still 1 (nothing committed
        // yet), and the write waits for the other station and is refused.
        fb::Transaction t = outra->begin();
        t.execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'DA OUTRA')");
        // The other station commits 700 ms later while the save below is blocked waiting on its
        // row. `join` keeps `t`, captured by reference, alive until the commit ends.
        std::thread confirma([&t] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            t.commit();
        });
        botao(w.get(), "Botao_Salvar")->click();
        confirma.join();
        QCOMPARE(msgs->texts(), QStringList{Confusas});
        // Still a new record, as typed, with the code of its first attempt shown.
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        QCOMPARE(w->windowTitle(), QString("Grupos de Produtos - Incluindo"));
        QCOMPARE(edit(w.get(), "C1J")->text(), QString("MEU"));
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("001"));
        // The other station's row is the only one stored.
        QCOMPARE(select("SELECT GRUPO FROM GRUPOSPRODUTOS").at(0, 0).toString(), QString("DA OUTRA"));

        // Saved again unchanged: its code is computed anew and it is stored.
        msgs->clear();
        // Nothing is retyped. The code is computed again from the committed 1, so 2 is stored.
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->last()));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("002"));
        auto r = select("SELECT I_GRUPO, GRUPO, DIGITADO FROM GRUPOSPRODUTOS ORDER BY I_GRUPO");
        QCOMPARE(r.size(), 2);
        QCOMPARE(r.at(0, 1).toString(), QString("DA OUTRA"));
        QCOMPARE(r.at(1, 0).toInt(), 2);
        QCOMPARE(r.at(1, 1).toString(), QString("MEU"));
        QCOMPARE(r.at(1, 2).toString(), Stamp);
    }

    void ultimaGravacaoVenceEAlteracaoDeRegistroExcluidoAvisada()
    {
        outra->execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'LIMPEZA')");
        auto w = abre<TFrm_GruposProdutos>();
        botao(w.get(), "Botao_Alterar")->click();
        // `digitaNome` appends at the end, so the saved name is "LIMPEZA GERAL". This overwrites
        // the other station's "DA OUTRA": last write wins.
        digitaNome(w.get(), " GERAL");
        outra->execute("UPDATE GRUPOSPRODUTOS SET GRUPO = 'DA OUTRA' WHERE I_GRUPO = 1");
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->last()));
        QCOMPARE(select("SELECT GRUPO FROM GRUPOSPRODUTOS").at(0, 0).toString(), QString("LIMPEZA GERAL"));

        botao(w.get(), "Botao_Alterar")->click();
        digitaNome(w.get(), "!");
        // The row is deleted before this station saves its change, so the save reports the
        // deletion rather than inserting the row again.
        outra->execute("DELETE FROM GRUPOSPRODUTOS");
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), QStringList{ExcluidoPorOutro});
        // Browsing what is left: nothing, so only "&Novo" and "&Fechar".
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(w->windowTitle(), QString("Grupos de Produtos"));
        QCOMPARE(edit(w.get(), "C1J")->text(), QString());
        QVERIFY(botao(w.get(), "Botao_Novo")->isEnabled());
        QVERIFY(botao(w.get(), "Botao_Fechar")->isEnabled());
        QVERIFY(!botao(w.get(), "Botao_Alterar")->isEnabled());
        QVERIFY(!botao(w.get(), "Botao_Salvar")->isEnabled());
        QCOMPARE(select("SELECT COUNT(*) FROM GRUPOSPRODUTOS").at(0, 0).toInt(), 0);
    }

    void exclusaoDeRegistroExcluidoPelaOutra()
    {
        outra->execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'ESCOLA')");
        outra->execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('02', 'CRECHE')");
        auto w = abre<TFrm_TipoUnidade>();
        // A second record in the window: the one saved here.
        botao(w.get(), "Botao_Novo")->click();
        digitaNome(w.get(), "POSTO");
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("03"));
        outra->execute("DELETE FROM TIPOUNIDADE WHERE IDTIPO = '03'");
        msgs->answers = {true};
        botao(w.get(), "Botao_Excluir")->click();
        // The deletion is confirmed, then reported as already done by the other station.
        QCOMPARE(msgs->texts(), (QStringList{"Confirma a exclusão ?", ExcluidoPorOutro}));
        // The record that is still there is shown; deleting it again deletes it.
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        // Browsing resumes on the first remaining row, 01, and deleting it leaves only 02.
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("01"));
        QVERIFY(botao(w.get(), "Botao_Excluir")->isEnabled());
        msgs->clear();
        msgs->answers = {true};
        botao(w.get(), "Botao_Excluir")->click();
        QCOMPARE(msgs->texts(), QStringList{"Confirma a exclusão ?"});
        auto r = select("SELECT IDTIPO FROM TIPOUNIDADE ORDER BY IDTIPO");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 0).toString(), QString("02"));
    }
};

QUORVANE_TEST_MAIN(TestDuasEstacoes)
#include "test_duas_estacoes.moc"

/*
 * Drives the upgrade window and the refactor window through their buttons on fixture databases.
 * The tests check the widgets each window declares. They run the upgrade twice on an older
 * database, expecting cascading keys, new columns, constraints and indexes, and no message box.
 * They check that a run with every statement failing, or with the server link cut partway, still
 * fills the bar and reports what did not finish, and that a second run repairs it. Message boxes
 * are captured by ScriptedMessages instead of being shown. The last test closes each window
 * through abertura and expects the restart notice and a terminated application.
 */
#include "support/platform/TesteMain.h"
#include "app/Abertura.h"
#include "app/Aplicacao.h"
#include "app/dmPrincipal.h"
#include "db/Frm_AtualizarBanco.h"
#include "support/Fixture.h"
#include "support/ProxyTcp.h"
#include "support/platform/ScriptedMessages.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Reads the first column of the first row as an int. Used for COUNT(*) queries.
int count(fb::Connection &c, const QString &sql)
{
    return int(c.select(sql).at(0, 0).toInt());
}

// Gives 2 once both item keys cascade on delete and on update. A cut run can leave 1.
int cascadingKeys(fb::Connection &c)
{
    return count(c, QStringLiteral("SELECT COUNT(*) FROM RDB$REF_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME IN "
                                   "('FK_ENTRADAS_ITENS_1', 'FK_SAIDAS_ITENS_1') AND RDB$DELETE_RULE='CASCADE' "
                                   "AND RDB$UPDATE_RULE='CASCADE'"));
}

// A fully refactored database has 3 of these triggers.
int entryTriggers(fb::Connection &c)
{
    // The totals triggers (not the change history's).
    return count(c, QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME='ENTRADAS_ITENS' "
                                   "AND RDB$TRIGGER_NAME NOT STARTING WITH 'HIS_' "
                                   "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
}

} // namespace

class TestUpgradeWindows : public QObject
{
    Q_OBJECT

private slots:
    void windowsAsDeclared()
    {
        testing::TestDatabase db;
        TFrm_AtualizarBanco w1;
        TFrm_AtualizarBanco2 w2;
        QCOMPARE(w1.windowTitle(), QStringLiteral("Atualizar Banco de Dados"));
        QCOMPARE(w1.FBAtualiza->text(), QStringLiteral("&Atualizar Banco de Dados"));
        QCOMPARE(w2.windowTitle(), QStringLiteral("Refatoração"));
        QCOMPARE(w2.FBAtualiza->text(), QStringLiteral("&Refatoração"));
        // Both windows, reached through the base type, share the close button, bold captions, a
        // bar starting at 0, and object names that findChild resolves.
        for (TFrm_AtualizarBancoBase *w : {static_cast<TFrm_AtualizarBancoBase *>(&w1),
                                           static_cast<TFrm_AtualizarBancoBase *>(&w2)}) {
            QCOMPARE(w->FBSair->text(), QStringLiteral("&Fechar"));
            QVERIFY(w->FBAtualiza->font().bold() && w->FBSair->font().bold());
            QCOMPARE(w->Gauge1->value(), 0);
            QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("FBAtualiza")), w->FBAtualiza);
            QCOMPARE(w->findChild<QProgressBar *>(QStringLiteral("Gauge1")), w->Gauge1);
        }
        // The upgrade window has 26 statements and the refactor window 6.
        QCOMPARE(w1.statements().size(), 26);
        QCOMPARE(w2.statements().size(), 6);
        for (const QString &s : w2.statements())
            QVERIFY(s.startsWith(QLatin1Char(' ')) || s.startsWith(QStringLiteral("CREATE TRIGGER")));
    }

    void upgradeOlderDatabaseTwice()
    {
        testing::TestDatabase db(testing::TestDatabase::Options::Older);
        fb::Connection &c = db.connection();
        // This note and item exist before the upgrade, so the later cascade delete shows that the
        // data survived.
        c.execute(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, N_TOTALNOTA) VALUES (1, 0)"));
        c.execute(QStringLiteral("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, N_QUANT, N_UNITARIO) VALUES (1, 1, 2, 3)"));
        testing::ScriptedMessages messages;
        TFrm_AtualizarBanco w;
        for (int run = 0; run < 2; ++run) {
            // Each click runs the whole upgrade. The checks after it must hold after the first run
            // and again after the second.
            QTest::mouseClick(w.FBAtualiza, Qt::LeftButton);
            // A full bar and enabled buttons mean the run reached its end.
            QCOMPARE(w.Gauge1->value(), w.Gauge1->maximum());
            QVERIFY(w.FBAtualiza->isEnabled() && w.FBSair->isEnabled());
            QCOMPARE(cascadingKeys(c), 2);
            QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE "
                                             "RDB$RELATION_NAME='PRODUTOS' AND RDB$FIELD_NAME='CBARRAS'")), 1);
            QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
                                             "RDB$CONSTRAINT_NAME='PK_REQUISICOES'")), 1);
            QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN "
                                             "('IX_ENTRADAS_ITENS_PRODUTO', 'IX_SAIDAS_ITENS_PRODUTO', "
                                             "'IX_ENTRADAS_DATA', 'IX_SAIDAS_DATA')")), 4);
            QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
                                             "RDB$CONSTRAINT_NAME='PK_FORNECEDORES_PRODUTOS'")), 1);
            QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='ORGAO' "
                                             "AND RDB$FIELD_NAME IN ('ALMOXARIFE', 'CONTADOR')")), 2);
            QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
                                             "RDB$CONSTRAINT_NAME='CK_ENTRADAS_TOTALNOTA'")), 1);
        }
        QVERIFY(messages.boxes.isEmpty());  // no message, neither of success nor of failure
        // The data survived and the keys now cascade.
        c.execute(QStringLiteral("DELETE FROM ENTRADAS WHERE I_REGISTRO=1"));
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM ENTRADAS_ITENS")), 0);

        // The refactor window is also run twice and must still leave exactly three totals
        // triggers.
        TFrm_AtualizarBanco2 r;
        QTest::mouseClick(r.FBAtualiza, Qt::LeftButton);
        QTest::mouseClick(r.FBAtualiza, Qt::LeftButton);
        QCOMPARE(entryTriggers(c), 3);
        c.execute(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, N_TOTALNOTA) VALUES (2, 0)"));
        c.execute(QStringLiteral("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, N_QUANT, N_UNITARIO) VALUES (2, 1, 2, 3)"));
        // Quantity 2 × unit value 3 = 6.00, so the triggers put 600 cents on the new note.
        QCOMPARE(c.select(QStringLiteral("SELECT N_TOTALNOTA FROM ENTRADAS WHERE I_REGISTRO=2")).at(0, 0).toCents(), 600);
        QVERIFY(messages.boxes.isEmpty());
    }

    void everyStatementFailingStillFillsTheBar()
    {
        testing::TestDatabase db;
        // With the main data module closed, every statement fails.
        dmPrincipal->Close();
        TFrm_AtualizarBanco w;
        testing::ScriptedMessages messages;
        QTest::mouseClick(w.FBAtualiza, Qt::LeftButton);
        // The bar still reaches its maximum.
        QCOMPARE(w.Gauge1->value(), w.Gauge1->maximum());
        // Nothing could be checked: the run is said not to have finished.
        QCOMPARE(messages.boxes.size(), 1);
        QVERIFY2(messages.texts().first().startsWith("Atenção, a atualização do banco de dados não terminou"),
                 qPrintable(messages.texts().first()));
    }

    // The link breaks right after the first key was dropped: the run says
    // which steps failed and what the database lacks, and a second run, the
    // link back, repairs everything without a word.
    void quedaNoMeioDaAtualizacao()
    {
        // This test needs a real server, because the fixture's database cannot be cut off through
        // a proxy.
        if (!testing::serverAvailable())
            QSKIP("no Firebird server");
        testing::resetSharedState();
        testing::ServerDatabase srv;
        // The proxy sits between the data module and the server, so the link can be closed and
        // reopened during a run.
        testing::ProxyTcp proxy(qEnvironmentVariable("QUORVANE_TEST_FB_HOST"), 3050);
        const fb::ConnectParams p = srv.params();
        TdmPrincipal dm;
        // The data module connects through the proxy's local port, not straight to the server.
        dm.Params["Database"] = QString("127.0.0.1/%1:%2").arg(proxy.porta()).arg(srv.filePath());
        dm.Params["User_Name"] = p.user;
        dm.Params["Password"] = p.password.value_or(QString());
        dm.Params["ServerCharSet"] = "WIN1252";
        dm.Open();
        testing::ScriptedMessages messages;
        TFrm_AtualizarBanco w;
        // The bar moves just before each statement runs: at 2 the drop of
        // the entries' key is committed and its re-creation is next.
        auto corte = QObject::connect(w.Gauge1, &QProgressBar::valueChanged, [&](int v) {
            // This callback closes the proxy when the bar reaches 2.
            if (v == 2)
                proxy.fecha();
        });
        QTest::mouseClick(w.FBAtualiza, Qt::LeftButton);
        // Disconnected so the second run is not cut.
        QObject::disconnect(corte);
        QCOMPARE(w.Gauge1->value(), w.Gauge1->maximum());
        QVERIFY(w.FBAtualiza->isEnabled() && w.FBSair->isEnabled());
        QCOMPARE(messages.boxes.size(), 1);
        const QString texto = messages.texts().first();
        // The message must list the failed steps starting with 2, 3, 4, give the lost connection
        // as the cause, and ask for the upgrade to be run again.
        QVERIFY2(texto.startsWith("Atenção, a atualização do banco de dados não terminou: ") && texto.contains("(2, 3, 4")
                     && texto.contains("porque a conexão com o banco de dados foi perdida")
                     && texto.endsWith(". Execute \"Atualizar Banco de Dados\" novamente."),
                 qPrintable(texto));
        // A direct connection bypasses the proxy to see what the cut left.
        fb::Connection direta;
        direta.open(p);
        QCOMPARE(cascadingKeys(direta), 1);  // what the cut left: one key missing
        direta.close();

        // With the link restored, the same window runs again.
        proxy.abre();
        messages.boxes.clear();
        QTest::mouseClick(w.FBAtualiza, Qt::LeftButton);
        QVERIFY2(messages.boxes.isEmpty(), qPrintable(messages.texts().join('|')));
        direta.open(p);
        QCOMPARE(cascadingKeys(direta), 2);
        direta.close();
        dm.Close();
    }

    void closingAnnouncesRestartAndEnds()
    {
        testing::TestDatabase db;
        abertura::registraTudo();
        testing::ScriptedMessages messages;
        for (const QString &cls : {QStringLiteral("TFrm_AtualizarBanco"), QStringLiteral("TFrm_AtualizarBanco2")}) {
            // Resets the application state, including the terminated flag checked below, before
            // each window.
            aplicacao::reset();
            messages.clear();
            // Queued on the event loop, so it finds the window that abreEReinicia registered and
            // closes it without running any statement.
            QTimer::singleShot(0, [cls] {
                auto *w = qobject_cast<TFrm_AtualizarBancoBase *>(abertura::referencia(cls).data());
                QVERIFY(w);
                QTest::mouseClick(w->FBSair, Qt::LeftButton);  // closed without running
            });
            abertura::abreEReinicia(cls, nullptr, false, QStringLiteral("aviso"));
            // Closing the window clears its reference.
            QVERIFY(abertura::referencia(cls).isNull());
            // The only message shown is the notice passed in.
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("aviso")});
            QVERIFY(aplicacao::Terminated());
        }
    }
};

QUORVANE_TEST_MAIN(TestUpgradeWindows)
#include "test_upgrade_windows.moc"

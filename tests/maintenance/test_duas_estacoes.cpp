#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "maintenance/TabelasSimples.h"
#include "support/Fixture.h"
#include "support/ScriptedMessages.h"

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

    const QString Confusas =
        "Atenção, esse registro tem informações confusas, confirme informações ou cancele procedimento!";
    const QString Stamp = "529.982.247-25 - USUARIO DE TESTE";

    QPushButton *botao(QWidget *w, const char *nome) { return w->findChild<QPushButton *>(nome); }
    QLineEdit *edit(QWidget *w, const char *nome) { return w->findChild<QLineEdit *>(nome); }
    fb::ResultSet select(const QString &sql) { return dm->VexoConnection.select(sql); }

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
        QTest::keyClicks(c1j, texto);
    }

private slots:
    void initTestCase()
    {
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
        dm->Params["ServerCharSet"] = "WIN1252";
        dm->Open();
        outra = std::make_unique<fb::Connection>();
        outra->open(p);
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
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("01"));
        digitaNome(w.get(), "MEU");
        outra->execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'DA OUTRA')");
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
        std::thread confirma([&t] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            t.commit();
        });
        botao(w.get(), "Botao_Salvar")->click();
        confirma.join();
        QCOMPARE(msgs->texts(), QStringList{Confusas});
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Editando);
        QCOMPARE(edit(w.get(), "C1J")->text(), QString("MEU"));
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("001"));
        QCOMPARE(w->cdsDados()->texto("DIGITADO"), Stamp);
        QCOMPARE(w->cdsDados()->texto("ALTERADO"), Stamp);
        QCOMPARE(select("SELECT GRUPO FROM GRUPOSPRODUTOS").at(0, 0).toString(), QString("DA OUTRA"));

        // Saved again unchanged: refused again, its code is not read anew.
        msgs->clear();
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), QStringList{Confusas});

        // Cancelled, then a new record: the refused one is never written.
        botao(w.get(), "Botao_Cancelar")->click();
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("002"));
        digitaNome(w.get(), "OUTRO");
        msgs->clear();
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->last()));
        auto r = select("SELECT I_GRUPO, GRUPO FROM GRUPOSPRODUTOS ORDER BY I_GRUPO");
        QCOMPARE(r.size(), 2);
        QCOMPARE(r.at(0, 1).toString(), QString("DA OUTRA"));
        QCOMPARE(r.at(1, 1).toString(), QString("OUTRO"));
    }

    void ultimaGravacaoVenceEAlteracaoDeRegistroExcluidoERecusada()
    {
        outra->execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'LIMPEZA')");
        auto w = abre<TFrm_GruposProdutos>();
        botao(w.get(), "Botao_Alterar")->click();
        digitaNome(w.get(), " GERAL");
        outra->execute("UPDATE GRUPOSPRODUTOS SET GRUPO = 'DA OUTRA' WHERE I_GRUPO = 1");
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->last()));
        QCOMPARE(select("SELECT GRUPO FROM GRUPOSPRODUTOS").at(0, 0).toString(), QString("LIMPEZA GERAL"));

        botao(w.get(), "Botao_Alterar")->click();
        digitaNome(w.get(), "!");
        outra->execute("DELETE FROM GRUPOSPRODUTOS");
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), QStringList{Confusas});
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Editando);
        QCOMPARE(edit(w.get(), "C1J")->text(), QString("LIMPEZA GERAL!"));
        botao(w.get(), "Botao_Cancelar")->click();
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(select("SELECT COUNT(*) FROM GRUPOSPRODUTOS").at(0, 0).toInt(), 0);
    }
};

QTEST_MAIN(TestDuasEstacoes)
#include "test_duas_estacoes.moc"

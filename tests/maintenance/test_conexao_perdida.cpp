#include "support/platform/TesteMain.h"
#include "app/Aplicacao.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "maintenance/Pessoas.h"
#include "maintenance/TabelasSimples.h"
#include "support/Fixture.h"
#include "support/ProxyTcp.h"
#include "support/platform/ScriptedMessages.h"

#include "ApoioManutencao.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <chrono>
#include <thread>

using namespace apoio;

// The server's link cut under running windows: a relay between this station
// and the Firebird server is closed (as a stopped server or a pulled cable)
// and opened again.
class TestConexaoPerdida : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ServerDatabase> srv;
    std::unique_ptr<testing::ProxyTcp> proxy;
    std::unique_ptr<TdmPrincipal> dm;
    std::unique_ptr<fb::Connection> direta;  // straight to the server, never cut
    std::unique_ptr<testing::ScriptedMessages> msgs;

    const QString Perdida = "Atenção, a conexão com o banco de dados foi perdida.";
    const QString GravadoAntes = "Atenção, o registro foi gravado antes de a conexão ser perdida.";
    const QString ExcluidoAntes = "Atenção, o registro foi excluído antes de a conexão ser perdida.";
    const QString Stamp = "529.982.247-25 - USUARIO DE TESTE";

    fb::ResultSet select(const QString &sql) { return direta->select(sql); }
    int contagem(const QString &tabela)
    {
        return int(select("SELECT COUNT(*) FROM " + tabela).at(0, 0).toInt());
    }

    void digitaNome(QWidget *w, const QString &texto)
    {
        QLineEdit *c1j = w_<QLineEdit>(w, "C1J");
        c1j->setFocus();
        QTest::keyClick(c1j, Qt::Key_End);
        QTest::keyClicks(c1j, texto);
    }

    // A button as the application presses it: an error no handler caught
    // reaches the general error box.
    void pressiona(QWidget *w, const char *nome)
    {
        try {
            botao(w, nome)->click();
        } catch (const std::exception &e) {
            aplicacao::mostraErro(e);
        }
    }

    // A button whose commit reaches the server but whose answer is lost:
    // the commit is armed to take two seconds there, and the stations' side
    // of the relay is cut meanwhile.
    void pressionaPerdendoAResposta(QWidget *w, const char *nome)
    {
        direta->execute("ALTER SEQUENCE G_DEMORA RESTART WITH 1");
        std::thread corta([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            proxy->cortaSoAsEstacoes();
        });
        pressiona(w, nome);
        corta.join();
    }
    void salvaPerdendoAResposta(QWidget *w) { pressionaPerdendoAResposta(w, "Botao_Salvar"); }

    // "&Excluir" answered "Sim" while the link breaks, the question still on
    // screen: the texts of the boxes shown.
    QStringList excluiCortandoNaPergunta(QWidget *w)
    {
        msgs.reset();  // one responder at a time
        QStringList vistas;
        mensagens::instalaResponder([&](const mensagens::Caixa &c) {
            vistas << c.texto;
            if (c.tipo == mensagens::Tipo::Pergunta)
                proxy->fecha();
            return true;
        });
        pressiona(w, "Botao_Excluir");
        mensagens::removeResponder();
        msgs = std::make_unique<testing::ScriptedMessages>();
        return vistas;
    }

    // "&Cancelar" after a save whose answer was lost: with the server still
    // out of reach nothing can be known and the record stays as typed; once
    // it is back, the record the server stored is shown and said so.
    void cancelaForaEDepoisDeVolta(manutencao::JanelaManutencao *w, dados::Estado estado, const QString &digitado)
    {
        proxy->fecha();
        msgs->clear();
        pressiona(w, "Botao_Cancelar");
        QCOMPARE(msgs->texts(), QStringList{Perdida});
        QCOMPARE(w->cdsDados()->estado(), estado);
        QCOMPARE(w_<QLineEdit>(w, "C1J")->text(), digitado);

        proxy->abre();
        msgs->clear();
        pressiona(w, "Botao_Cancelar");
        QCOMPARE(msgs->texts(), QStringList{GravadoAntes});
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
    }

private slots:
    void initTestCase()
    {
        if (!testing::serverAvailable())
            QSKIP("no Firebird server");
        srv = std::make_unique<testing::ServerDatabase>();
        // A commit that sees the record 'ARQUIVO' (or the supplier 'PAPELARIA
        // SOL'), or that deletes a unit type, takes two seconds on the server
        // while G_DEMORA is 1 (once). Attachments read database triggers when
        // they open, so it is declared before any of them.
        fb::Connection c;
        c.open(srv->params());
        c.execute("CREATE TRIGGER TIPOUNIDADE_DEMORA FOR TIPOUNIDADE AFTER DELETE AS "
                  "DECLARE X INTEGER; "
                  "BEGIN X = RDB$SET_CONTEXT('USER_TRANSACTION', 'DEMORA', '1'); END");
        testing::demoraNoCommit(c, "EXISTS(SELECT 1 FROM GRUPOSPRODUTOS WHERE GRUPO = 'ARQUIVO') OR "
                                   "EXISTS(SELECT 1 FROM FORNECEDORES WHERE FORNECEDOR = 'PAPELARIA SOL') OR "
                                   "RDB$GET_CONTEXT('USER_TRANSACTION', 'DEMORA') = '1'");
    }
    void init()
    {
        testing::resetSharedState();
        proxy = std::make_unique<testing::ProxyTcp>(qEnvironmentVariable("QUORVANE_TEST_FB_HOST"), 3050);
        dm = testing::dmPeloRelay(*srv, proxy->porta());
        direta = std::make_unique<fb::Connection>();
        direta->open(srv->params());
        for (const char *t : {"GRUPOSPRODUTOS", "TIPOUNIDADE", "FORNECEDORES"})
            direta->execute(QString("DELETE FROM ") + t);
        msgs = std::make_unique<testing::ScriptedMessages>();
    }
    void cleanup()
    {
        msgs.reset();
        direta.reset();
        dm.reset();
        proxy.reset();
    }
    void cleanupTestCase() { srv.reset(); }

    // The connection layer: a broken link is recognised by the engine's
    // codes, and the next statement opens the connection again.
    void conexaoReabertaPeloProximoComando()
    {
        fb::Connection &c = dm->VexoConnection;
        QCOMPARE(c.select("SELECT 1 FROM RDB$DATABASE").size(), 1);
        proxy->fecha();
        try {
            c.select("SELECT 1 FROM RDB$DATABASE");
            QFAIL("the statement ran without a server");
        } catch (const fb::Error &e) {
            QVERIFY2(e.isConnectionLost(), qPrintable(e.message()));
            QVERIFY(!e.isDuplicateKey());
        }
        QVERIFY(c.isLost());
        // Still out of reach: the attempt to reopen fails the same way.
        try {
            c.select("SELECT 1 FROM RDB$DATABASE");
            QFAIL("the statement ran without a server");
        } catch (const fb::Error &e) {
            QVERIFY2(e.isConnectionLost(), qPrintable(e.message()));
        }
        proxy->abre();
        QCOMPARE(c.select("SELECT 1 FROM RDB$DATABASE").size(), 1);
        QVERIFY(!c.isLost());
        QVERIFY(c.isOpen());
    }

    void gravacaoDepoisDaQueda_data()
    {
        QTest::addColumn<bool>("voltaAntesDeSalvar");
        // Back before the save: the link is opened again on the way, nothing to say.
        QTest::newRow("servidor de volta") << true;
        // Still down at the save: said so, the record kept as typed.
        QTest::newRow("servidor fora") << false;
    }
    void gravacaoDepoisDaQueda()
    {
        QFETCH(bool, voltaAntesDeSalvar);
        direta->execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'LIMPEZA')");
        auto w = abre(std::make_unique<TFrm_GruposProdutos>());
        clica(w.get(), "Botao_Novo");
        QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("002"));
        digitaNome(w.get(), "ESCRITORIO");

        proxy->fecha();
        if (voltaAntesDeSalvar)
            proxy->abre();
        pressiona(w.get(), "Botao_Salvar");
        if (!voltaAntesDeSalvar) {
            QCOMPARE(msgs->texts(), QStringList{Perdida});
            QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
            QCOMPARE(w->windowTitle(), QString("Grupos de Produtos - Incluindo"));
            QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("ESCRITORIO"));
            QCOMPARE(botoes(w.get()), QString("-S-C--"));
            QCOMPARE(contagem("GRUPOSPRODUTOS"), 1);
            // Pressed again while still down: the same message, nothing else.
            msgs->clear();
            pressiona(w.get(), "Botao_Salvar");
            QCOMPARE(msgs->texts(), QStringList{Perdida});
            QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);

            proxy->abre();
            msgs->clear();
            pressiona(w.get(), "Botao_Salvar");
        }
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(botoes(w.get()), QString("N-A-EF"));
        auto r = select("SELECT I_GRUPO, GRUPO, DIGITADO FROM GRUPOSPRODUTOS ORDER BY I_GRUPO");
        QCOMPARE(r.size(), 2);  // written once
        QCOMPARE(r.at(1, 0).toInt(), 2);
        QCOMPARE(r.at(1, 1).toString(), QString("ESCRITORIO"));
        QCOMPARE(r.at(1, 2).toString(), Stamp);
        QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("002"));
    }

    void respostaDoCommitPerdida_data()
    {
        QTest::addColumn<QString>("depois");   // typed after the failure
        QTest::addColumn<QString>("gravado");
        QTest::newRow("salvo de novo como estava") << "" << "ARQUIVO";
        QTest::newRow("corrigido antes de salvar") << " CENTRAL" << "ARQUIVO CENTRAL";
    }
    // The commit reached the server but its answer was lost: the record is
    // stored, the station cannot know it; saving again must not store it twice.
    void respostaDoCommitPerdida()
    {
        QFETCH(QString, depois);
        QFETCH(QString, gravado);
        auto w = abre(std::make_unique<TFrm_GruposProdutos>());
        clica(w.get(), "Botao_Novo");
        digitaNome(w.get(), "ARQUIVO");
        salvaPerdendoAResposta(w.get());
        QCOMPARE(msgs->texts(), QStringList{Perdida});
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("ARQUIVO"));
        // Stored all the same, once the server has finished the commit.
        QTRY_COMPARE_WITH_TIMEOUT(contagem("GRUPOSPRODUTOS"), 1, 10000);

        if (!depois.isEmpty())
            digitaNome(w.get(), depois);
        msgs->clear();
        pressiona(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(botoes(w.get()), QString("N-A-EF"));
        auto r = select("SELECT I_GRUPO, GRUPO, DIGITADO FROM GRUPOSPRODUTOS");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 0).toInt(), 1);
        QCOMPARE(r.at(0, 1).toString(), gravado);
        QCOMPARE(r.at(0, 2).toString(), Stamp);
        QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("001"));
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), gravado);
    }

    // The commit's answer was lost and the clerk gives up on the record: it
    // was stored all the same, so "&Cancelar" shows it as stored and says so
    // (not before the server can be asked), and the window saves on.
    void respostaPerdidaECancelada()
    {
        auto w = abre(std::make_unique<TFrm_GruposProdutos>());
        clica(w.get(), "Botao_Novo");
        digitaNome(w.get(), "ARQUIVO");
        salvaPerdendoAResposta(w.get());
        QCOMPARE(msgs->texts(), QStringList{Perdida});
        QTRY_COMPARE_WITH_TIMEOUT(contagem("GRUPOSPRODUTOS"), 1, 10000);
        digitaNome(w.get(), " MORTO");

        cancelaForaEDepoisDeVolta(w.get(), dados::Estado::Inserindo, "ARQUIVO MORTO");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w->windowTitle(), QString("Grupos de Produtos"));
        QCOMPARE(botoes(w.get()), QString("N-A-EF"));
        // What the server stored, not what was typed after.
        QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("001"));
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("ARQUIVO"));
        auto r = select("SELECT I_GRUPO, GRUPO, DIGITADO FROM GRUPOSPRODUTOS");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 0).toInt(), 1);
        QCOMPARE(r.at(0, 1).toString(), QString("ARQUIVO"));
        QCOMPARE(r.at(0, 2).toString(), Stamp);

        // The window goes on: the next record takes the next code.
        msgs->clear();
        clica(w.get(), "Botao_Novo");
        QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("002"));
        digitaNome(w.get(), "LIMPEZA");
        pressiona(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(select("SELECT GRUPO FROM GRUPOSPRODUTOS WHERE I_GRUPO = 2").at(0, 0).toString(),
                 QString("LIMPEZA"));
    }

    // The same for a change of a stored record: Cancelar goes back to what
    // the server stored, not to the record as it was before the change.
    void alteracaoPerdidaECancelada()
    {
        direta->execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'ARQUIVO MORTO')");
        auto w = abre(std::make_unique<TFrm_GruposProdutos>());
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("ARQUIVO MORTO"));
        clica(w.get(), "Botao_Alterar");
        QLineEdit *c1j = w_<QLineEdit>(w.get(), "C1J");
        c1j->setFocus();
        QTest::keyClick(c1j, Qt::Key_End);
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(c1j, Qt::Key_Backspace, Qt::NoModifier, 20);
        salvaPerdendoAResposta(w.get());
        QCOMPARE(msgs->texts(), QStringList{Perdida});
        QTRY_COMPARE_WITH_TIMEOUT(select("SELECT GRUPO FROM GRUPOSPRODUTOS").at(0, 0).toString(), QString("ARQUIVO"),
                                  10000);
        digitaNome(w.get(), " GERAL");

        cancelaForaEDepoisDeVolta(w.get(), dados::Estado::Editando, "ARQUIVO GERAL");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("ARQUIVO"));
        QCOMPARE(select("SELECT GRUPO FROM GRUPOSPRODUTOS WHERE I_GRUPO = 1").at(0, 0).toString(), QString("ARQUIVO"));

        // The next change is of the stored record.
        msgs->clear();
        clica(w.get(), "Botao_Alterar");
        digitaNome(w.get(), " GERAL");
        pressiona(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(select("SELECT GRUPO FROM GRUPOSPRODUTOS").at(0, 0).toString(), QString("ARQUIVO GERAL"));
    }

    // A deletion whose answer was lost: the record stays on screen (the
    // station cannot know); the next "&Excluir" finds it gone and says that
    // this deletion did it, leaving the window as a deletion does.
    void exclusaoComRespostaPerdida()
    {
        direta->execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'ESCOLA')");
        direta->execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('02', 'CRECHE')");
        auto w = abre(std::make_unique<TFrm_TipoUnidade>());
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("ESCOLA"));
        msgs->answers = {true};
        pressionaPerdendoAResposta(w.get(), "Botao_Excluir");
        QCOMPARE(msgs->texts(), (QStringList{"Confirma a exclusão ?", Perdida}));
        QTRY_COMPARE_WITH_TIMEOUT(contagem("TIPOUNIDADE"), 1, 10000);
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("ESCOLA"));

        msgs->clear();
        msgs->answers = {true};
        pressiona(w.get(), "Botao_Excluir");
        QCOMPARE(msgs->texts(), (QStringList{"Confirma a exclusão ?", ExcluidoAntes}));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(botoes(w.get()), QString("N----F"));
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString());
        QCOMPARE(select("SELECT TIPO FROM TIPOUNIDADE").at(0, 0).toString(), QString("CRECHE"));

        // Saves go on.
        msgs->clear();
        clica(w.get(), "Botao_Novo");
        digitaNome(w.get(), "ESCOLA RURAL");
        pressiona(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(contagem("TIPOUNIDADE"), 2);
        QCOMPARE(select("SELECT COUNT(*) FROM TIPOUNIDADE WHERE TIPO = 'ESCOLA RURAL'").at(0, 0).toInt(), 1);
    }

    // Another station's deletion is still told as such, also after a
    // deletion of another record failed with the link.
    void exclusaoDeOutraEstacaoDepoisDaQueda()
    {
        direta->execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'ESCOLA')");
        direta->execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('02', 'CRECHE')");
        auto w = abre(std::make_unique<TFrm_TipoUnidade>());
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("ESCOLA"));
        QCOMPARE(excluiCortandoNaPergunta(w.get()), (QStringList{"Confirma a exclusão ?", Perdida}));
        proxy->abre();
        QCOMPARE(contagem("TIPOUNIDADE"), 2);
        w->modulo()->abreRegistro(fb::Value("02"));
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("CRECHE"));
        direta->execute("DELETE FROM TIPOUNIDADE WHERE IDTIPO = '02'");
        msgs->answers = {true};
        pressiona(w.get(), "Botao_Excluir");
        QCOMPARE(msgs->texts(), (QStringList{"Confirma a exclusão ?",
                                             "Atenção, esse registro foi excluído por outro usuário!"}));
        QCOMPARE(contagem("TIPOUNIDADE"), 1);
    }

    // The supplier's code is worked out by the server at the save: another
    // station took the one shown at "Novo", the commit's answer was lost.
    // The record is found by the code the server gave it, shown, and not
    // stored a second time.
    void respostaPerdidaComCodigoDoServidor()
    {
        auto w = abre(std::make_unique<TFrm_Fornecedores>());
        clica(w.get(), "Botao_Novo");
        QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("000001"));
        digita(w.get(), "C10J", "52998224725");
        digitaNome(w.get(), "PAPELARIA SOL");
        direta->execute("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR) VALUES ('000001', 'OUTRA ESTACAO')");
        salvaPerdendoAResposta(w.get());
        QCOMPARE(msgs->texts(), QStringList{Perdida});
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        QTRY_COMPARE_WITH_TIMEOUT(contagem("FORNECEDORES"), 2, 10000);

        msgs->clear();
        pressiona(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        auto r = select("SELECT IDFORNECEDOR, FORNECEDOR FROM FORNECEDORES ORDER BY IDFORNECEDOR");
        QCOMPARE(r.size(), 2);
        QCOMPARE(r.at(1, 0).toString(), QString("000002"));
        QCOMPARE(r.at(1, 1).toString(), QString("PAPELARIA SOL"));
        QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("000002"));
    }

    void alteracaoEExclusaoDuranteAQueda()
    {
        direta->execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'ESCOLA')");
        auto w = abre(std::make_unique<TFrm_TipoUnidade>());
        clica(w.get(), "Botao_Alterar");
        digitaNome(w.get(), " MUNICIPAL");
        proxy->fecha();
        pressiona(w.get(), "Botao_Salvar");
        QCOMPARE(msgs->texts(), QStringList{Perdida});
        // The change as typed, still being made.
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Editando);
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("ESCOLA MUNICIPAL"));
        QCOMPARE(select("SELECT TIPO FROM TIPOUNIDADE").at(0, 0).toString(), QString("ESCOLA"));
        proxy->abre();
        msgs->clear();
        pressiona(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(select("SELECT TIPO FROM TIPOUNIDADE").at(0, 0).toString(), QString("ESCOLA MUNICIPAL"));

        // A deletion while the server is away: the counting statement fails
        // before the question is asked.
        proxy->fecha();
        pressiona(w.get(), "Botao_Excluir");
        QCOMPARE(msgs->texts(), QStringList{Perdida});
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("ESCOLA MUNICIPAL"));
        QCOMPARE(botoes(w.get()), QString("N-A-EF"));
        proxy->abre();

        // The link breaks while the question is on screen: the deletion
        // itself fails, is said so, and the record is shown again.
        QCOMPARE(excluiCortandoNaPergunta(w.get()), (QStringList{"Confirma a exclusão ?", Perdida}));
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("ESCOLA MUNICIPAL"));
        QCOMPARE(botoes(w.get()), QString("N-A-EF"));
        QCOMPARE(contagem("TIPOUNIDADE"), 1);
        proxy->abre();
        msgs->clear();
        msgs->answers = {true};
        pressiona(w.get(), "Botao_Excluir");
        QCOMPARE(msgs->texts(), QStringList{"Confirma a exclusão ?"});
        QCOMPARE(contagem("TIPOUNIDADE"), 0);
    }

    void novoEPesquisaDuranteAQueda()
    {
        direta->execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'ESCOLA')");
        direta->execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('02', 'CRECHE')");
        auto w = abre(std::make_unique<TFrm_TipoUnidade>());
        proxy->fecha();
        // "&Novo" reads the next code: the general error box says what happened
        // and the window stays as it was.
        pressiona(w.get(), "Botao_Novo");
        QCOMPARE(msgs->texts(), QStringList{Perdida});
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("ESCOLA"));
        QCOMPARE(botoes(w.get()), QString("N-A-EF"));

        // The search tab cannot read its list: the window keeps what it showed.
        msgs->clear();
        auto *paginas = w_<QTabWidget>(w.get(), "PageControl1");
        paginas->setCurrentIndex(paginas->count() - 1);
        QCOMPARE(msgs->texts(), QStringList{Perdida});
        paginas->setCurrentIndex(0);
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("ESCOLA"));

        // Back: the list is read on the next visit and a row opens.
        proxy->abre();
        msgs->clear();
        paginas->setCurrentIndex(paginas->count() - 1);
        QVERIFY(w->cdsPesquisa()->aberto());
        QCOMPARE(w->cdsPesquisa()->quantidade(), 2);
        w->cdsPesquisa()->vaiPara(1);
        w->DBGrid1DblClick();
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("CRECHE"));
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
    }
};

QUORVANE_TEST_MAIN(TestConexaoPerdida)
#include "test_conexao_perdida.moc"

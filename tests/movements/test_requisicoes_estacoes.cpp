/*
 * Runs two stations against one server database: the windows use TdmPrincipal, opened on the
 * server's parameters, while outra is a separate connection that plays the other station. The
 * server database is made once and the whole case is skipped when no server is reachable; init
 * builds fresh connections and messages for each case and cleanup drops them in reverse order. The
 * case checks that the issue window reads the pending quantity again at the save rather than
 * trusting what it loaded.
 */
#include "support/platform/TesteMain.h"
#include "Apoio.h"

#include "app/dmPrincipal.h"
#include "movements/Requisicoes.h"

#include <QTableWidget>

using namespace apoio;
using fb::Value;

// Two stations serve the same requisition through the server: this one
// through its windows, the other through a connection of its own.
class TestRequisicoesEstacoes : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ServerDatabase> srv;
    std::unique_ptr<TdmPrincipal> dm;
    std::unique_ptr<fb::Connection> outra;
    std::unique_ptr<testing::ScriptedMessages> msgs;

    // Reads through the same connection the windows use, so a check sees what this station sees.
    fb::ResultSet select(const QString &sql) { return dm->VexoConnection.select(sql); }

private slots:
    void initTestCase()
    {
        if (!testing::serverAvailable())
            QSKIP("no Firebird server for two stations");
        srv = std::make_unique<testing::ServerDatabase>();
        abertura::registraTudo();
    }
    void init()
    {
        // Clears state shared across the process before the windows of the next case open.
        testing::resetSharedState();
        const fb::ConnectParams p = srv->params();
        dm = std::make_unique<TdmPrincipal>();
        dm->Params["Database"] = p.database;
        dm->Params["User_Name"] = p.user;
        // A server with no password gets an empty one.
        dm->Params["Password"] = p.password.value_or(QString());
        dm->Params["ServerCharSet"] = "WIN1252";
        dm->Open();
        outra = std::make_unique<fb::Connection>();
        outra->open(p);
        msgs = std::make_unique<testing::ScriptedMessages>();
    }
    void cleanup()
    {
        msgs.reset();
        outra.reset();
        dm.reset();
    }
    void cleanupTestCase() { srv.reset(); }

    // The other station serves part of the line while this one has its
    // issue open: the pending is read again at the save, and asked about.
    void pendenteRelidoAoSalvar()
    {
        // Seeded through the other station: 50 of product 1 in stock and requisition 1 asking for
        // 5 of it.
        for (const char *sql :
             {"INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'CONSUMO')",
              "INSERT INTO REQUISITANTES (IDREQUISITANTE, REQUISITANTE) VALUES ('000003', 'Maria')",
              "INSERT INTO SETORES (IDSETOR, SETOR) VALUES ('000007', 'Almoxarifado')",
              "INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (1, 'Papel')",
              "INSERT INTO ENTRADAS (I_REGISTRO, D_DATA) VALUES (1, '2026-01-10')",
              "INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 1, 1, 50, 2)",
              "INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE, IDSETOR, D_DATA) VALUES (1, '000003', '000007', "
              "'2026-02-01')",
              "INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 1, 5)"})
            outra->execute(sql);
        auto w = abre<TFrm_Requisicoes>();
        QCOMPARE(texto(w.get(), "ddd"), QString("000001"));
        // noModal sets what to do when TFrm_Saidas opens as a modal dialog; the dialog only opens
        // with Alt+T further down, so this lambda runs inside that key press.
        noModal("TFrm_Saidas", [&](QDialog *d) {
            auto *g = w_<QTableWidget>(d, "Itens_Atendimento");
            QCOMPARE(g->item(0, 5)->text(), QString("5,00"));
            digita(d, "C11J", "1");
            // Meanwhile the other station serves 3 of the 5.
            outra->execute("INSERT INTO SAIDAS (I_REGISTRO, D_DATA, I_REQUISICAO) VALUES (77, '2026-02-02', 1)");
            outra->execute("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (77, 1, 1, 3)");
            msgs->answers = {false};
            QTest::keyClick(d, Qt::Key_S, Qt::AltModifier, 20);
            // The question quotes the pending read at the save, 2,00, not the 5,00 the dialog
            // opened with.
            QCOMPARE(msgs->texts(), QStringList{"Atenção, quantidade acima do pendente (pendente: 2,00). Confirma?"});
            // Counted before Cancelar closes the dialog; the only issue is the other station's
            // number 77.
            const int saidas = select("SELECT COUNT(*) FROM SAIDAS").at(0, 0).toInt();
            botao(d, "Botao_Cancelar")->click();  // the clerk gives up; the window can close
            QCOMPARE(saidas, 1);  // nothing served twice
        });
        QTest::keyClick(w.get(), Qt::Key_T, Qt::AltModifier);
        QCOMPARE(select("SELECT COUNT(*) FROM SAIDAS_ITENS").at(0, 0).toInt(), 1);
        // Pending is in hundredths: 200 is the 2,00 left after the other station served 3 of the
        // 5.
        QCOMPARE(requisicoes::linhas(dm->VexoConnection, 1).value(0).pendente, 200);
    }
};

QUORVANE_TEST_MAIN(TestRequisicoesEstacoes)
#include "test_requisicoes_estacoes.moc"

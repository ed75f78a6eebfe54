/*
 * Tests, on a live Firebird server, the database user that "quorvane-db grant" creates for the
 * stations. That user can run the program's table statements and their totals triggers through the
 * default role, and a register window works on it. It cannot change schema, create users, read or
 * write user rows, or alter the change history, which records the server's login. initTestCase
 * creates one user with a unique name through the db tool, and cleanupTestCase drops it. Every
 * slot logs in as that user with senha. concederDeNovoTrocaASenha puts senha back at its end.
 */
#include "support/platform/TesteMain.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/Concessao.h"
#include "db/Contas.h"
#include "maintenance/TabelasSimples.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include "maintenance/ApoioManutencao.h"

#include <QUuid>
#include <QtTest>

using namespace apoio;

// quorvane-db grant: a database user for the stations whose rights are the
// program's tables and nothing else.
class TestConcessao : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ServerDatabase> srv;
    QString usuario;
    // Contains a blank, an apostrophe and accented letters; the tool reads it from standard input.
    const QString senha = "S3nha d'Estação";

    // Copies the server parameters and swaps in the station user, its password and the requested
    // role. An empty papel logs in with no role.
    fb::ConnectParams comoUsuario(const QString &papel) const
    {
        fb::ConnectParams p = srv->params();
        p.user = usuario;
        p.password = senha;
        p.role = papel;
        return p;
    }

private slots:
    void initTestCase()
    {
        // Skipping here skips every slot. srv stays null, so cleanupTestCase returns early.
        if (!testing::serverAvailable())
            QSKIP("no Firebird server");
        srv = std::make_unique<testing::ServerDatabase>();
        // The server's users are shared by every database: a name of its own.
        usuario = "QV" + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
        // The child process inherits these variables, which give it the SYSDBA login. The password
        // comes from QUORVANE_TEST_FB_PASSWORD.
        qputenv("ISC_USER", "SYSDBA");
        qputenv("ISC_PASSWORD", qgetenv("QUORVANE_TEST_FB_PASSWORD"));
        QByteArray err;
        // The password goes to the tool's standard input with a newline, not on its command line.
        // Standard error is kept for the failure message.
        const int rc = testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                           {"grant", srv->params().database, "--user", usuario},
                                           senha.toLocal8Bit() + "\n", nullptr, &err);
        QVERIFY2(rc == 0, err.constData());
    }
    void cleanupTestCase()
    {
        if (!srv)
            return;
        // A failed drop only warns, so srv is still released.
        try {
            fb::Connection c;
            c.open(srv->params());
            c.execute("DROP USER " + usuario);
        } catch (const std::exception &e) {
            qWarning("%s", e.what());
        }
        srv.reset();
    }

    // The stations' work: every statement the program runs on its tables.
    void oUsuarioFazOQueOProgramaFaz()
    {
        fb::Connection c;
        // All of these statements run under the station user with the default role.
        c.open(comoUsuario(concessao::papelPadrao()));
        c.execute("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')");
        c.execute("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR) VALUES ('000001', 'LOJA')");
        c.execute("INSERT INTO ENTRADAS (I_REGISTRO, IDFORNECEDOR, I_TIPO) VALUES (1, '000001', 1)");
        c.execute("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, N_QUANT, N_UNITARIO) VALUES (1, 1, 2, 3.5)");
        // The totals triggers run under the station's user as well.
        QCOMPARE(c.select("SELECT N_TOTALNOTA FROM ENTRADAS").at(0, 0).toCents(), 700);
        // An update to the items must also be allowed through the triggers.
        c.execute("UPDATE ENTRADAS_ITENS SET N_QUANT = 3");
        c.execute("DELETE FROM ENTRADAS");
        // Zero items left shows that deleting the header also removed its items under this user.
        QCOMPARE(c.select("SELECT COUNT(*) FROM ENTRADAS_ITENS").at(0, 0).toInt(), 0);
        c.execute("DELETE FROM FORNECEDORES");
        c.execute("DELETE FROM TIPOOPERACAO");
        // The station's account is no clerk: no user's row, password or level,
        // also when an older version gave it rights there itself (taken back
        // when the role is installed again).
        QVERIFY_THROWS_EXCEPTION(fb::Error, c.select("SELECT IDUSUARIO, SENHA, NIVEL FROM USUARIOS"));
        fb::Connection adm;
        adm.open(srv->params());
        // SYSDBA grants direct rights on USUARIOS, and contas::instala must then take them back.
        adm.execute("GRANT SELECT, INSERT, UPDATE, DELETE ON USUARIOS TO USER " + usuario.toUpper());
        contas::instala(adm);
        // A fresh login is checked after instala has run.
        fb::Connection depois;
        depois.open(comoUsuario(concessao::papelPadrao()));
        QVERIFY_THROWS_EXCEPTION(fb::Error, depois.execute("UPDATE USUARIOS SET NIVEL = NIVEL"));
        QVERIFY_THROWS_EXCEPTION(fb::Error, depois.select("SELECT SENHA FROM USUARIOS"));
        QVERIFY_THROWS_EXCEPTION(fb::Error, depois.execute("DELETE FROM USUARIOS"));
    }

    // A register window on a station connected as that user.
    void janelaComOUsuario()
    {
        // Shared program state is cleared before a new data module is built.
        testing::resetSharedState();
        TdmPrincipal dm;
        const fb::ConnectParams p = comoUsuario(concessao::papelPadrao());
        dm.Params["Database"] = p.database;
        dm.Params["User_Name"] = p.user;
        // p.password is dereferenced into the Params map the data module reads.
        dm.Params["Password"] = *p.password;
        dm.Params["RoleName"] = p.role;
        dm.Params["ServerCharSet"] = "WIN1252";
        dm.Open();
        // Message boxes are recorded instead of shown. answers supplies the replies to questions.
        testing::ScriptedMessages msgs;
        auto w = abre(std::make_unique<TFrm_GruposProdutos>());
        clica(w.get(), "Botao_Novo");
        digita(w.get(), "C1J", "LIMPEZA");
        clica(w.get(), "Botao_Salvar");
        // Saving must raise no message at all; any texts shown are reported.
        QVERIFY2(msgs.boxes.isEmpty(), qPrintable(msgs.texts().join('|')));
        // This answers "yes" to the delete confirmation.
        msgs.answers = {true};
        clica(w.get(), "Botao_Excluir");
        QCOMPARE(msgs.texts(), QStringList{"Confirma a exclusão ?"});
        // The group row is gone, as read through the data module's own connection.
        QCOMPARE(dm.VexoConnection.select("SELECT COUNT(*) FROM GRUPOSPRODUTOS").at(0, 0).toInt(), 0);
    }

    void nadaAlemDasTabelas_data()
    {
        QTest::addColumn<QString>("papel");
        QTest::addColumn<QString>("comando");
        QTest::newRow("apagar tabela") << concessao::papelPadrao() << "DROP TABLE PRODUTOS";
        QTest::newRow("alterar tabela") << concessao::papelPadrao() << "ALTER TABLE PRODUTOS ADD X INTEGER";
        QTest::newRow("criar usuario") << concessao::papelPadrao() << "CREATE USER OUTRO PASSWORD 'x'";
        // Without the role the user reads nothing.
        QTest::newRow("sem o papel") << "" << "SELECT COUNT(*) FROM PRODUTOS";
    }
    void nadaAlemDasTabelas()
    {
        QFETCH(QString, papel);
        QFETCH(QString, comando);
        fb::Connection c;
        c.open(comoUsuario(papel));
        // Each command must be refused under the station user.
        QVERIFY_THROWS_EXCEPTION(fb::Error, c.execute(comando));
        fb::Connection adm;
        adm.open(srv->params());
        // The admin connection proves PRODUTOS still exists after the refused command.
        QCOMPARE(adm.select("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PRODUTOS'")
                     .at(0, 0).toInt(), 1);
    }

    // The change history: the station's changes are recorded (the triggers
    // have their own right to write it), the station itself only reads it.
    void historicoSoParaLer_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::newRow("apagar") << "DELETE FROM HISTORICO";
        QTest::newRow("alterar") << "UPDATE HISTORICO SET USUARIO = 'OUTRO'";
        QTest::newRow("incluir") << "INSERT INTO HISTORICO (I_HISTORICO, TABELA, OPERACAO) VALUES (-1, 'PRODUTOS', 'E')";
        QTest::newRow("desligar gatilho") << "ALTER TRIGGER HIS_PRODUTOS INACTIVE";
        QTest::newRow("apagar gatilho") << "DROP TRIGGER HIS_PRODUTOS";
    }
    void historicoSoParaLer()
    {
        QFETCH(QString, comando);
        fb::Connection c;
        c.open(comoUsuario(concessao::papelPadrao()));
        // Puts a clerk code into the session, which the history must ignore.
        c.select("SELECT RDB$SET_CONTEXT('USER_SESSION', 'QUORVANE_USUARIO', '0005') FROM RDB$DATABASE");
        c.execute("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (77, 'CLIPE')");
        c.execute("DELETE FROM PRODUTOS WHERE I_PRODUTO = 77");
        // Snapshot of the history after one insert and one delete, used to prove below that the
        // refused command changed nothing.
        const auto antes = c.select("SELECT I_HISTORICO, USUARIO, ESTACAO, CHAVE, OPERACAO, B_ANTES, B_DEPOIS "
                                    "FROM HISTORICO ORDER BY I_HISTORICO");
        QVERIFY(antes.size() >= 2);
        const auto &ultima = antes.rows.last();
        // Through the server the history names the account the server
        // authenticated; a code the client put in its session changes nothing.
        QCOMPARE(ultima.at(1).toString(), usuario);
        // The station column records the client's address. The test reaches the server over
        // loopback.
        QVERIFY2(ultima.at(2).toString().contains("127.0.0.1"), qPrintable(ultima.at(2).toString()));
        // The last row is the delete: key 77, operation "E".
        QCOMPARE(ultima.at(3).toString() + ultima.at(4).toString(), QString("77E"));
        QVERIFY_THROWS_EXCEPTION(fb::Error, c.execute(comando));
        fb::Connection adm;
        adm.open(srv->params());
        // The history as an administrator reads it must equal the snapshot.
        QCOMPARE(adm.select("SELECT I_HISTORICO, USUARIO, ESTACAO, CHAVE, OPERACAO, B_ANTES, B_DEPOIS "
                            "FROM HISTORICO ORDER BY I_HISTORICO").rows,
                 antes.rows);
        // The history trigger must still exist and be active.
        QCOMPARE(adm.select("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'HIS_PRODUTOS' "
                            "AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0").at(0, 0).toInt(), 1);
    }

    void nomesESenhasRecusados_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("senhaDada");
        // Names go into DDL text: only plain identifiers.
        QTest::newRow("injecao") << "X PASSWORD 'a'; DROP" << "abc";
        QTest::newRow("aspas") << "\"X\"" << "abc";
        QTest::newRow("comeca com digito") << "1ABC" << "abc";
        QTest::newRow("longo demais") << QString(32, 'A') << "abc";
        // The server's own administrator name is refused, even in lowercase.
        QTest::newRow("sysdba") << "sysdba" << "abc";
        // These two rows use a valid name, and the count below shows that no ESTACAO user was left
        // behind.
        QTest::newRow("senha vazia") << "ESTACAO" << "";
        QTest::newRow("senha com controle") << "ESTACAO" << "a\nb";
    }
    void nomesESenhasRecusados()
    {
        QFETCH(QString, nome);
        QFETCH(QString, senhaDada);
        fb::Connection c;
        c.open(srv->params());
        QVERIFY_THROWS_EXCEPTION(fb::Error, concessao::concede(c, nome, senhaDada));
        // No ESTACAO user may exist after any refused call.
        QCOMPARE(c.select("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = 'ESTACAO'").at(0, 0).toInt(), 0);
    }

    // Run again: the password changes, the rights stay.
    void concederDeNovoTrocaASenha()
    {
        fb::Connection adm;
        adm.open(srv->params());
        // Granting again to the existing user replaces the password.
        concessao::concede(adm, usuario, "outra senha");
        fb::ConnectParams p = comoUsuario(concessao::papelPadrao());
        p.password = QString("outra senha");
        fb::Connection c;
        c.open(p);
        // The role's table rights survive the second grant.
        QCOMPARE(c.select("SELECT COUNT(*) FROM PRODUTOS").at(0, 0).toInt(), 0);
        // The old password no longer logs in.
        QVERIFY_THROWS_EXCEPTION(fb::Error, fb::Connection().open(comoUsuario(concessao::papelPadrao())));
        // Puts senha back, so the user's password is the one comoUsuario uses.
        concessao::concede(adm, usuario, senha);
    }
};

QUORVANE_TEST_MAIN(TestConcessao)
#include "test_concessao.moc"

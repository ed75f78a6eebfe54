// Each clerk's own account on the server: what the operators' role and the
// administrators' role let an account do in the database, and whose name
// the change history records.
#include "support/platform/TesteMain.h"
#include "db/Contas.h"
#include "db/Copias.h"
#include "db/Usuarios.h"
#include "support/Fixture.h"

#include <QFileInfo>
#include <QtTest>

// Fixture: three user codes of this run without server accounts. SYSDBA creates the
// administrator's account, and the administrator's connection creates the other two. All three
// accounts are removed in cleanupTestCase.
class TestContas : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ServerDatabase> srv;
    // The server's accounts are shared by every database and every run:
    // codes of this run only, removed at the end.
    QString admin, operador, outro;
    // These passwords contain apostrophes and a double quote, which must survive DDL quoting;
    // literalDeSenha doubles apostrophes.
    const QString senhaAdmin = "Adm'in 1";
    const QString senhaOperador = "op\"er'a";
    const QString senhaOutro = "outro";

    // The login name comes from the clerk's code through nomeDaConta. Rows below expect it as
    // QUORVANE_ followed by the code. An empty papel logs in without a role.
    fb::ConnectParams como(const QString &codigo, const QString &senha, const QString &papel) const
    {
        fb::ConnectParams p = srv->params();
        p.user = contas::nomeDaConta(codigo);
        p.password = senha;
        p.role = papel;
        return p;
    }
    fb::ConnectParams comoOperador() const { return como(operador, senhaOperador, contas::PapelOperador); }
    fb::ConnectParams comoAdmin() const { return como(admin, senhaAdmin, contas::PapelAdministrador); }

private slots:
    void initTestCase()
    {
        if (!testing::serverAvailable())
            QSKIP("no Firebird server");
        srv = std::make_unique<testing::ServerDatabase>();
        fb::Connection c;
        c.open(srv->params());
        // Asks for three codes that have no server account yet, so this run's accounts do not
        // clash with others on the shared server.
        const QStringList codigos = testing::codigosSemConta(c, 3);
        admin = codigos[0];
        operador = codigos[1];
        outro = codigos[2];
        usuarios::adiciona(c, admin, "ADMIN", "529.982.247-25", "x", "ADMINISTRADOR");
        usuarios::adiciona(c, operador, "OPERADOR", "111.444.777-35", "x", "INICIANTE");
        usuarios::adiciona(c, outro, "OUTRO", "123.456.789-09", "x", "INICIANTE");
        // SYSDBA makes the first administrator; the administrator the others.
        contas::defineContaDoUsuario(c, admin, senhaAdmin, true);
        fb::Connection a;
        a.open(comoAdmin());
        // The administrator's connection, not SYSDBA's, creates the operator accounts.
        contas::defineContaDoUsuario(a, operador, senhaOperador, false);
        contas::defineContaDoUsuario(a, outro, senhaOutro, false);
    }
    void cleanupTestCase()
    {
        if (!srv)
            return;
        try {
            fb::Connection c;
            c.open(srv->params());
            // Only codes that were set are removed.
            for (const QString &cod : {admin, operador, outro})
                if (!cod.isEmpty())
                    contas::removeContaDoUsuario(c, cod);
        } catch (const std::exception &e) {
            qWarning("%s", e.what());
        }
        srv.reset();
    }

    void direitos_data()
    {
        QTest::addColumn<QString>("quem");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<bool>("permitido");
        QTest::newRow("operador inclui produto") << "operador" << "INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (1, 'A')" << true;
        QTest::newRow("operador altera produto") << "operador" << "UPDATE PRODUTOS SET PRODUTO = 'B'" << true;
        QTest::newRow("operador exclui produto") << "operador" << "DELETE FROM PRODUTOS" << true;
        // This row inserts into TIPOOPERACAO.
        QTest::newRow("operador inclui entrada") << "operador" << "INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (9, 'X')" << true;
        QTest::newRow("operador le o historico") << "operador" << "SELECT COUNT(*) FROM HISTORICO" << true;
        // USUARIO_ATUAL returns only the caller's own row.
        QTest::newRow("operador le a propria linha") << "operador" << "SELECT * FROM USUARIO_ATUAL" << true;
        QTest::newRow("operador le SENHA") << "operador" << "SELECT SENHA FROM USUARIOS" << false;
        QTest::newRow("operador le USUARIOS") << "operador" << "SELECT IDUSUARIO FROM USUARIOS" << false;
        QTest::newRow("operador muda NIVEL") << "operador" << "UPDATE USUARIOS SET NIVEL = 'ADMINISTRADOR'" << false;
        QTest::newRow("operador inclui usuario") << "operador" << "INSERT INTO USUARIOS (IDUSUARIO) VALUES ('0999')" << false;
        QTest::newRow("operador exclui usuarios") << "operador" << "DELETE FROM USUARIOS" << false;
        QTest::newRow("operador exclui historico") << "operador" << "DELETE FROM HISTORICO" << false;
        QTest::newRow("operador altera historico") << "operador" << "UPDATE HISTORICO SET USUARIO = 'X'" << false;
        QTest::newRow("operador desliga gatilho") << "operador" << "ALTER TRIGGER HIS_PRODUTOS INACTIVE" << false;
        QTest::newRow("operador cria conta") << "operador" << "CREATE USER QUORVANE_0998 PASSWORD 'x'" << false;
        QTest::newRow("operador cria papel") << "operador" << "CREATE ROLE OUTRO_PAPEL" << false;
        // %OUTRO% and %OPERADOR% are replaced in direitos by this run's codes.
        QTest::newRow("operador troca senha de outro") << "operador" << "ALTER USER QUORVANE_%OUTRO% PASSWORD 'x'" << false;
        QTest::newRow("operador se faz administrador") << "operador" << "GRANT RDB$ADMIN TO USER QUORVANE_%OPERADOR%" << false;
        // This logs in with the operator's account but asks for no role.
        QTest::newRow("sem papel nada le") << "semPapel" << "SELECT COUNT(*) FROM PRODUTOS" << false;
        QTest::newRow("admin le SENHA") << "admin" << "SELECT SENHA FROM USUARIOS" << true;
        // Writes NIVEL back unchanged, which tests the right without changing the data.
        QTest::newRow("admin muda NIVEL") << "admin" << "UPDATE USUARIOS SET NIVEL = NIVEL || ''" << true;
        // The new password equals senhaOutro, so later slots still log in as outro.
        QTest::newRow("admin troca senha de outro") << "admin" << "ALTER USER QUORVANE_%OUTRO% PASSWORD 'outro'" << true;
        // Not even an administrator rewrites the history.
        QTest::newRow("admin exclui historico") << "admin" << "DELETE FROM HISTORICO" << false;
    }
    void direitos()
    {
        QFETCH(QString, quem);
        QFETCH(QString, comando);
        QFETCH(bool, permitido);
        // Fills in this run's codes for the account names used in the rows.
        comando.replace("%OUTRO%", outro).replace("%OPERADOR%", operador);
        fb::Connection c;
        c.open(quem == "admin"      ? comoAdmin()
               : quem == "semPapel" ? como(operador, senhaOperador, QString())
                                    : comoOperador());
        bool feito = true;
        QString erro;
        try {
            // The statement runs inside an explicit transaction. A refusal raised when committing
            // also counts as refused.
            fb::Transaction t = c.begin();
            if (comando.startsWith("SELECT"))
                t.select(comando);
            else
                t.execute(comando);
            t.commit();
        } catch (const fb::Error &e) {
            feito = false;
            erro = QString::fromUtf8(e.what());
        }
        // A CREATE USER that succeeded would leave QUORVANE_0998 on the shared server. It is
        // removed before the verdict, so it goes even when the row fails.
        if (feito && comando.startsWith("CREATE USER")) {
            // Made against the rule: not left behind on the shared server.
            fb::Connection adm;
            adm.open(srv->params());
            contas::removeContaDoUsuario(adm, "0998");
        }
        // On an unexpected refusal, the engine's error text becomes the failure message.
        QVERIFY2(feito == permitido, qPrintable(erro));
    }

    // The role the login asks for is the one the server gives, or none.
    void papeisDaConta()
    {
        fb::Connection c;
        c.open(como(operador, senhaOperador, contas::PapelAdministrador));
        // An operator asking for the administrators' role is logged in with no role rather than
        // refused.
        QCOMPARE(c.select("SELECT TRIM(CURRENT_ROLE) FROM RDB$DATABASE").at(0, 0).toString(), QString("NONE"));
        fb::Connection a;
        a.open(comoAdmin());
        // PapelAdministrador gives RDB$ADMIN as the current role.
        QCOMPARE(a.select("SELECT TRIM(CURRENT_ROLE) FROM RDB$DATABASE").at(0, 0).toString(), QString("RDB$ADMIN"));
        // An operator sees their own row through the procedure, and only it.
        fb::Connection o;
        o.open(comoOperador());
        const fb::ResultSet r = o.select("SELECT IDUSUARIO, USUARIO FROM USUARIO_ATUAL");
        QCOMPARE(r.size(), 1);
        // Code and name are compared together, as one string.
        QCOMPARE(r.at(0, 0).toString() + r.at(0, 1).toString(), operador + "OPERADOR");
        // A wrong password is no login.
        QVERIFY_THROWS_EXCEPTION(fb::Error, fb::Connection().open(como(operador, "errada", contas::PapelOperador)));
    }

    // The history's user is the account the server authenticated: a code
    // put in the session by the client changes nothing.
    void historicoComAContaDoServidor()
    {
        fb::Connection o;
        o.open(comoOperador());
        // Puts the administrator's code into the session before the insert.
        o.select("SELECT RDB$SET_CONTEXT('USER_SESSION', 'QUORVANE_USUARIO', '" + admin + "') FROM RDB$DATABASE");
        o.execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (55, 'LIMPEZA')");
        fb::Connection a;
        a.open(srv->params());
        const fb::ResultSet h = a.select("SELECT USUARIO FROM HISTORICO WHERE TABELA = 'GRUPOSPRODUTOS' AND OPERACAO = 'I'");
        QCOMPARE(h.size(), 1);
        // The history records the operator's code, not the code in the session.
        QCOMPARE(h.at(0, 0).toString(), operador);
        // SYSDBA through the server is recorded as SYSDBA.
        a.select("SELECT RDB$SET_CONTEXT('USER_SESSION', 'QUORVANE_USUARIO', '" + operador + "') FROM RDB$DATABASE");
        a.execute("DELETE FROM GRUPOSPRODUTOS WHERE I_GRUPO = 55");
        QCOMPARE(a.select("SELECT USUARIO FROM HISTORICO WHERE TABELA = 'GRUPOSPRODUTOS' AND OPERACAO = 'E'")
                     .at(0, 0).toString(),
                 QString("SYSDBA"));
    }

    // A clerk changes their own password; a level taken away is taken from
    // the server too; a removed user can no longer log in.
    void contaAcompanhaOUsuario()
    {
        {
            fb::Connection o;
            o.open(como(outro, senhaOutro, contas::PapelOperador));
            // The connection closes at the end of the block, before logging in with the new
            // password.
            contas::trocaPropriaSenha(o, "nova senha");
        }
        fb::Connection o;
        o.open(como(outro, "nova senha", contas::PapelOperador));
        fb::Connection a;
        a.open(comoAdmin());
        // An empty password with true promotes the account and leaves its password as it was; the
        // login below with "nova senha" shows that.
        contas::defineContaDoUsuario(a, outro, QString(), true);
        fb::Connection o2;
        o2.open(como(outro, "nova senha", contas::PapelAdministrador));
        QCOMPARE(o2.select("SELECT TRIM(CURRENT_ROLE) FROM RDB$DATABASE").at(0, 0).toString(), QString("RDB$ADMIN"));
        // false takes the administrators' role away again. Asking for it then gives NONE.
        contas::defineContaDoUsuario(a, outro, QString(), false);
        fb::Connection o3;
        o3.open(como(outro, "nova senha", contas::PapelAdministrador));
        QCOMPARE(o3.select("SELECT TRIM(CURRENT_ROLE) FROM RDB$DATABASE").at(0, 0).toString(), QString("NONE"));
        // Open sessions are closed before the account is removed.
        o.close(); o2.close(); o3.close();
        contas::removeContaDoUsuario(a, outro);
        QVERIFY(!contas::existeConta(a, contas::nomeDaConta(outro)));
        QVERIFY_THROWS_EXCEPTION(fb::Error, fb::Connection().open(como(outro, "nova senha", contas::PapelOperador)));
    }

    // Backups are an administrator's: an operator's account is told so in
    // Portuguese, not in the engine's English.
    void copiaSoDoAdministrador()
    {
        // The backups are written in the folder of the test database file.
        const QString pasta = QFileInfo(srv->filePath()).absolutePath();
        const QString alvo = pasta + "/copia-admin.fbk";
        copias::faz(comoAdmin(), alvo);
        QVERIFY(QFileInfo(alvo).size() > 0);
        try {
            copias::faz(comoOperador(), pasta + "/copia-operador.fbk");
            QFAIL("um operador fez a cópia");
        } catch (const fb::Error &e) {
            const QString texto = QString::fromUtf8(e.what());
            // The message must be the Portuguese text, with no "Unable" and no "SYSDBA" from the
            // engine.
            QVERIFY2(texto.contains("só um administrador do banco de dados pode fazer ou restaurar cópias de "
                                    "segurança.")
                         && !texto.contains("Unable") && !texto.contains("SYSDBA"),
                     qPrintable(texto));
        }
        // A refused backup leaves no file behind.
        QVERIFY(!QFileInfo::exists(pasta + "/copia-operador.fbk"));
    }

    // DDL takes no parameters: names are checked, passwords quoted.
    void nomesESenhasNaDDL_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("senha");
        QTest::newRow("codigo com injecao") << "1 PASSWORD 'a'; DROP" << "abc";
        // A code must be digits only; "12A4" and "123" are refused, while "0997" has a valid form.
        QTest::newRow("codigo com letras") << "12A4" << "abc";
        QTest::newRow("codigo curto") << "123" << "abc";
        QTest::newRow("senha vazia") << "0997" << "";
        QTest::newRow("senha com controle") << "0997" << "a\nb";
    }
    void nomesESenhasNaDDL()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, senha);
        fb::Connection a;
        a.open(comoAdmin());
        // Each row must be refused with fb::Error.
        QVERIFY_THROWS_EXCEPTION(fb::Error, contas::defineContaDoUsuario(a, codigo, senha, false));
        // For the password rows, no QUORVANE_0997 account may have been created.
        QVERIFY(!contas::existeConta(a, "QUORVANE_0997"));
        // The password literal is wrapped in single quotes, with each inner apostrophe doubled.
        QCOMPARE(contas::literalDeSenha("a'b"), QString("'a''b'"));
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestContas)
#include "test_contas.moc"

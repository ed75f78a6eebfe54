// The login through a server: the code and password typed are the clerk's
// own account there, the level is the role the server gives it, nothing in
// quorvane.ini is used; users without an account get one with a temporary
// password at an administrator's login; the users window keeps the accounts.
#include "support/platform/TesteMain.h"
#include "app/ApoioApp.h"
#include "app/Frm_NovaSenha.h"
#include "app/Frm_Senha.h"
#include "db/Contas.h"
#include "db/Copias.h"
#include "maintenance/ApoioManutencao.h"
#include "maintenance/Frm_Usuarios.h"
#include "support/QuandoAbrir.h"
#include "support/platform/ScriptedMessages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString kSenhaInvalida = QStringLiteral("Atenção, senha inválida!");
const QString kAdmin = QStringLiteral("   * ADMINISTRADOR *   ");

} // namespace

class TestLoginServidor : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ServerDatabase> srv;
    QString pastaAnterior;
    // The server's accounts are shared by every database and every run:
    // codes of this run only, their accounts removed at the end.
    QString admin, operador, semConta, novo;
    const QString senhaAdmin = QStringLiteral("Adm'1 x");
    const QString senhaOperador = QStringLiteral("op\"2'y");

    fb::ConnectParams como(const QString &codigo, const QString &senha, const QString &papel) const
    {
        fb::ConnectParams p = srv->params();
        p.user = contas::nomeDaConta(codigo);
        p.password = senha;
        p.role = papel;
        return p;
    }

    // A station started in the server's folder, its settings file naming
    // SYSDBA with the right password, as an older file did; `remoto`: the
    // database named whole, as for a server far off.
    std::unique_ptr<TdmPrincipal> estacao(bool remoto = false)
    {
        QFile ini(QDir(srv->folder()).filePath("quorvane.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            qFatal("quorvane.ini");
        const QString host = qEnvironmentVariable("QUORVANE_TEST_FB_HOST");
        ini.write((remoto ? QStringLiteral("[Conexao]\nModoOnline=true\nBancoRemoto=%1:%3\nUsuarioRemoto=SYSDBA\n"
                                           "SenhaRemota=%2\n")
                          : QStringLiteral("[Conexao]\nModoRede=true\nServidorRede=%1\nUsuario=SYSDBA\nSenha=%2\n"))
                      .arg(host, *srv->params().password, srv->filePath())
                      .toUtf8());
        ini.close();
        ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QString erro;
        if (!uTotal::carregaConfiguracao(srv->folder(), &erro))
            qFatal("%s", qPrintable(erro));
        auto dm = std::make_unique<TdmPrincipal>();
        principal = new TFrm_Principal();
        return dm;
    }

    // Code, Tab, password, then "&Entrar", as a clerk types them.
    void entra(TFrm_Senha &dlg, const QString &codigo, const QString &senha)
    {
        dlg.show();
        apoio::ativa(&dlg);
        QTest::keyClicks(dlg.Campo1, codigo, Qt::NoModifier, 10);
        QTest::keyClick(dlg.Campo1, Qt::Key_Tab);
        QTest::keyClicks(dlg.Campo2, senha, Qt::NoModifier, 10);
        QTest::mouseClick(dlg.Botao_Entrar, Qt::LeftButton);
    }

    QString umValor(const QString &sql) { return conexao().select(sql).at(0, 0).toString().trimmed(); }

    QPointer<TFrm_Principal> principal;

private slots:
    void initTestCase()
    {
        if (!testing::serverAvailable())
            QSKIP("no Firebird server");
        // The levels are stored scrambled as the program does it: its
        // settings first.
        testing::resetSharedState();
        srv = std::make_unique<testing::ServerDatabase>();
        pastaAnterior = QDir::currentPath();
        fb::Connection c;
        c.open(srv->params());
        const QStringList codigos = testing::codigosSemConta(c, 4);
        admin = codigos[0];
        operador = codigos[1];
        semConta = codigos[2];
        novo = codigos[3];
        usuarios::adiciona(c, admin, "ADMIN", "529.982.247-25", "x", "ADMINISTRADOR");
        usuarios::adiciona(c, operador, "OPERADOR", "111.444.777-35", "x", "INICIANTE");
        usuarios::adiciona(c, semConta, "SEM CONTA", "123.456.789-09", "x", "MÉDIO");
        contas::defineContaDoUsuario(c, admin, senhaAdmin, true);
        contas::defineContaDoUsuario(c, operador, senhaOperador, false);
    }
    void cleanupTestCase()
    {
        QDir::setCurrent(pastaAnterior);
        if (!srv)
            return;
        try {
            fb::Connection c;
            c.open(srv->params());
            // Whatever another database of this server left without an
            // account got one at the administrator's login too.
            for (const QString &cod : {admin, operador, semConta, novo})
                if (!cod.isEmpty())
                    contas::removeContaDoUsuario(c, cod);
        } catch (const std::exception &e) {
            qWarning("%s", e.what());
        }
        srv.reset();
    }
    void init()
    {
        testing::resetSharedState();
        uTotal::CodigoUsuario.clear();
        QDir::setCurrent(srv->folder());
    }
    void cleanup()
    {
        delete principal.data();
        aplicacao::reset();
        uTotal::inicializa();
    }

    // The operator's account: the program's work, nothing of the users and
    // of the history; the SYSDBA password of the settings file is not used.
    void operadorEntraComASuaConta()
    {
        auto dm = estacao();
        QVERIFY(!dm->VexoConnection.isOpen());
        QVERIFY(!dm->Params.contains("Password"));
        testing::ScriptedMessages msgs;
        TFrm_Senha dlg(principal);
        entra(dlg, operador, senhaOperador);
        QVERIFY2(msgs.boxes.isEmpty(), qPrintable(msgs.texts().join('|')));
        QVERIFY(dlg.loginAceito());
        QCOMPARE(uTotal::CodigoUsuario, operador);
        QCOMPARE(uTotal::NomeUsuario, QString("OPERADOR"));
        QCOMPARE(uTotal::CpfUsuario, QString("111.444.777-35"));
        QVERIFY(!principal->windowTitle().contains(kAdmin));
        QCOMPARE(umValor("SELECT CURRENT_USER FROM RDB$DATABASE"), contas::nomeDaConta(operador));
        QCOMPARE(umValor("SELECT CURRENT_ROLE FROM RDB$DATABASE"), contas::PapelOperador);
        QVERIFY(!copias::usuarioAdministrador());
        conexao().execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (71, 'LIMPEZA')");
        for (const char *proibido : {"SELECT SENHA FROM USUARIOS", "UPDATE USUARIOS SET NIVEL = NIVEL",
                                     "DELETE FROM HISTORICO", "DELETE FROM USUARIOS"})
            QVERIFY_THROWS_EXCEPTION(fb::Error, conexao().execute(proibido));
        fb::Connection sysdba;
        sysdba.open(srv->params());
        QCOMPARE(sysdba.select("SELECT TRIM(USUARIO) FROM HISTORICO WHERE TABELA = 'GRUPOSPRODUTOS'")
                     .at(0, 0).toString(),
                 operador);
        // The users window is not theirs.
        principal->Usurios2Click();
        QCOMPARE(msgs.texts(), QStringList{"Atenção, somente administradores podem usar este procedimento."});
        QVERIFY(!aplicacao::Terminated());
    }

    void recusados_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("senha");
        QTest::newRow("senha errada") << operador << "errada";
        QTest::newRow("senha do banco no ini") << "1" << *srv->params().password;
        QTest::newRow("usuario sem conta") << semConta << "x";
        QTest::newRow("senha vazia") << operador << "";
    }
    void recusados()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, senha);
        auto dm = estacao();
        testing::ScriptedMessages msgs;
        TFrm_Senha dlg(principal);
        entra(dlg, codigo, senha);
        QCOMPARE(msgs.texts(), QStringList{kSenhaInvalida});
        QVERIFY(dlg.isVisible());
        QVERIFY(!dlg.loginAceito());
        QVERIFY(!dm->VexoConnection.isOpen());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dlg.Campo2));
        QVERIFY(dlg.CampoE4->text().isEmpty());
        dlg.Botao_Cancelar->click();
        QVERIFY(aplicacao::Terminated());
    }

    void senhaErradaETentaDeNovo_data()
    {
        QTest::addColumn<bool>("remoto");
        QTest::newRow("rede") << false;
        QTest::newRow("remoto") << true;
    }
    // A mistyped password is said, and the clerk types it again in the same
    // window: the code stays, the wrong password is selected to be typed
    // over, and the right one logs in.
    void senhaErradaETentaDeNovo()
    {
        QFETCH(bool, remoto);
        auto dm = estacao(remoto);
        testing::ScriptedMessages msgs;
        TFrm_Senha dlg(principal);
        entra(dlg, operador, senhaOperador + "x");
        QCOMPARE(msgs.texts(), QStringList{kSenhaInvalida});
        QVERIFY(dlg.isVisible());
        QVERIFY(!dlg.loginAceito());
        QVERIFY(!aplicacao::Terminated());
        QCOMPARE(dlg.Campo1->text(), operador);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dlg.Campo2));
        QCOMPARE(dlg.Campo2->selectedText(), senhaOperador + "x");

        msgs.clear();
        QTest::keyClicks(dlg.Campo2, senhaOperador, Qt::NoModifier, 10);
        QCOMPARE(dlg.Campo2->text(), senhaOperador);
        QTest::mouseClick(dlg.Botao_Entrar, Qt::LeftButton);
        QVERIFY2(msgs.boxes.isEmpty(), qPrintable(msgs.texts().join('|')));
        QVERIFY(dlg.loginAceito());
        QCOMPARE(uTotal::CodigoUsuario, operador);
        QCOMPARE(umValor("SELECT CURRENT_USER FROM RDB$DATABASE"), contas::nomeDaConta(operador));
    }

    // An administrator's login gives the users without an account theirs,
    // each with a temporary password shown once; the clerk changes it at the
    // first login.
    void contasQueFaltamESenhaProvisoria()
    {
        QString provisoria;
        {
            auto dm = estacao();
            testing::ScriptedMessages msgs;
            TFrm_Senha dlg(principal);
            entra(dlg, admin, senhaAdmin);
            QVERIFY(dlg.loginAceito());
            QVERIFY(principal->windowTitle().endsWith(kAdmin));
            QVERIFY(copias::usuarioAdministrador());
            QCOMPARE(msgs.boxes.size(), 1);
            const auto m = QRegularExpression(semConta + " - SEM CONTA: (\\S+)").match(msgs.last());
            QVERIFY2(m.hasMatch(), qPrintable(msgs.last()));
            provisoria = m.captured(1);
            QVERIFY(!msgs.last().contains(QRegularExpression("(^|\\n)(" + admin + "|" + operador + ") - ")));
            // Asked for by the administrators' role, it is what the level says.
            fb::Connection c;
            c.open(como(semConta, provisoria, contas::PapelAdministrador));
            QCOMPARE(c.select("SELECT TRIM(CURRENT_ROLE) FROM RDB$DATABASE").at(0, 0).toString(), QString("NONE"));
        }
        cleanup();
        init();
        // The next administrator's login finds nobody without an account.
        {
            auto dm = estacao();
            testing::ScriptedMessages msgs;
            TFrm_Senha dlg(principal);
            entra(dlg, admin, senhaAdmin);
            QVERIFY(dlg.loginAceito());
            QVERIFY2(msgs.boxes.isEmpty(), qPrintable(msgs.texts().join('|')));
        }
        cleanup();
        init();
        {
            auto dm = estacao();
            testing::ScriptedMessages msgs;
            TFrm_Senha dlg(principal);
            testing::QuandoAbrir<TFrm_NovaSenha> quando([&](TFrm_NovaSenha *w) {
                QTest::keyClicks(w->EditSenha, "Minha 9", Qt::NoModifier, 10);
                QTest::keyClick(w->EditSenha, Qt::Key_Return);
                QTest::keyClicks(w->EditConfirma, "Minha 9", Qt::NoModifier, 10);
                QTest::keyClick(w->EditConfirma, Qt::Key_Return);
            });
            entra(dlg, semConta, provisoria);
            QVERIFY(quando.visto);
            QVERIFY2(msgs.boxes.isEmpty(), qPrintable(msgs.texts().join('|')));
            QVERIFY(dlg.loginAceito());
            QCOMPARE(uTotal::NomeUsuario, QString("SEM CONTA"));
            QVERIFY(!contas::senhaProvisoria(conexao()));
        }
        QVERIFY_THROWS_EXCEPTION(fb::Error, fb::Connection().open(como(semConta, provisoria, contas::PapelOperador)));
        fb::Connection c;
        c.open(como(semConta, "Minha 9", contas::PapelOperador));
        QVERIFY(!contas::senhaProvisoria(c));
    }

    // Refusing to change a temporary password is no login.
    void desistirDaSenhaProvisoria()
    {
        {
            fb::Connection a;
            a.open(como(admin, senhaAdmin, contas::PapelAdministrador));
            contas::defineContaDoUsuario(a, operador, "Temp 1", false, true);
        }
        auto dm = estacao();
        testing::ScriptedMessages msgs;
        TFrm_Senha dlg(principal);
        testing::QuandoAbrir<TFrm_NovaSenha> quando([](TFrm_NovaSenha *) {});  // Esc
        entra(dlg, operador, "Temp 1");
        QVERIFY(quando.visto);
        QVERIFY(!dlg.loginAceito());
        QVERIFY(aplicacao::Terminated());
        QVERIFY(!dm->VexoConnection.isOpen());
        fb::Connection a;
        a.open(como(admin, senhaAdmin, contas::PapelAdministrador));
        contas::defineContaDoUsuario(a, operador, senhaOperador, false);
    }

    // The first administrator of a database whose users have no accounts:
    // SYSDBA gives one from the command line, with the role of the level.
    void contaPelaLinhaDeComando()
    {
        qputenv("ISC_USER", "SYSDBA");
        qputenv("ISC_PASSWORD", qgetenv("QUORVANE_TEST_FB_PASSWORD"));
        QByteArray err;
        {
            fb::Connection c;
            c.open(srv->params());
            contas::removeContaDoUsuario(c, admin);
        }
        int rc = testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                     {"account", srv->params().database, "--code", admin}, senhaAdmin.toUtf8() + "\n",
                                     nullptr, &err);
        QVERIFY2(rc == 0, err.constData());
        fb::Connection a;
        a.open(como(admin, senhaAdmin, contas::PapelAdministrador));
        QCOMPARE(a.select("SELECT TRIM(CURRENT_ROLE) FROM RDB$DATABASE").at(0, 0).toString(), QString("RDB$ADMIN"));
        rc = testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                 {"account", srv->params().database, "--code", "9999' OR 1=1"}, "x\n", nullptr, &err);
        QVERIFY(rc != 0);
    }

    // The users window of an administrator creates, changes and drops the
    // server account with the row.
    void janelaDeUsuariosMantemAsContas()
    {
        auto dm = estacao();
        testing::ScriptedMessages msgs;
        {
            TFrm_Senha dlg(principal);
            entra(dlg, admin, senhaAdmin);
            QVERIFY(dlg.loginAceito());
        }
        msgs.boxes.clear();
        auto w = apoio::abre(std::make_unique<TFrm_Usuarios>());
        apoio::clica(w.get(), "Botao_Novo");
        apoio::digita(w.get(), "K1J", novo);
        apoio::digita(w.get(), "C1J", "NOVA CLERK");
        apoio::digita(w.get(), "K2J", "39053344705");
        apoio::digita(w.get(), "C3J", "Nova'1");
        apoio::digita(w.get(), "C4J", "Nova'1");
        apoio::w_(w.get(), "C1J")->setFocus();
        apoio::clica(w.get(), "Botao_Salvar");
        QVERIFY2(msgs.boxes.isEmpty(), qPrintable(msgs.texts().join('|')));
        {
            fb::Connection c;
            c.open(como(novo, "Nova'1", contas::PapelAdministrador));
            QCOMPARE(c.select("SELECT TRIM(CURRENT_ROLE) FROM RDB$DATABASE").at(0, 0).toString(), QString("NONE"));
        }
        {
            fb::Connection c;
            c.open(como(novo, "Nova'1", contas::PapelOperador));
            QCOMPARE(c.select("SELECT USUARIO FROM USUARIO_ATUAL").at(0, 0).toString(), QString("NOVA CLERK"));
        }
        msgs.answers = {true};
        apoio::clica(w.get(), "Botao_Excluir");
        QCOMPARE(msgs.texts(), QStringList{"Confirma a exclusão ?"});
        QVERIFY(!contas::existeConta(conexao(), contas::nomeDaConta(novo)));
        QVERIFY_THROWS_EXCEPTION(fb::Error, fb::Connection().open(como(novo, "Nova'1", contas::PapelOperador)));
    }
};

QUORVANE_TEST_MAIN(TestLoginServidor)
#include "test_login_servidor.moc"

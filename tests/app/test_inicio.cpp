// Start-up: the main window's creation chooses local, network or remote mode
// and the database opens without the window waiting for it; each mode fails
// in its own way.
#include "support/platform/TesteMain.h"
#include "Inicio.h"
#include "app/Aplicacao.h"
#include "app/Falhas.h"
#include "app/Frm_Principal.h"
#include "app/Frm_Senha.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/Contas.h"
#include "db/Schema.h"
#include "support/Fixture.h"
#include "support/ProxyTcp.h"
#include "support/QuandoAbrir.h"
#include "support/platform/ScriptedMessages.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const int kWin1252 = 53;  // Firebird's character set id

using apoio::Inicio;

QString titulo()
{
    return uTotal::NomeSistema + QStringLiteral(" | ") + uTotal::NomeOrgao;
}

// What the connection says about itself: protocol (empty when embedded) and
// character set.
std::pair<QString, int> atributosDaConexao(fb::Connection &c)
{
    const fb::ResultSet rs = c.select(QStringLiteral(
        "SELECT MON$REMOTE_PROTOCOL, MON$CHARACTER_SET_ID FROM MON$ATTACHMENTS "
        "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    return {rs.at(0, 0).toString().trimmed(), int(rs.at(0, 1).toInt())};
}

// The error the Firebird client gives for the same parameters.
QString erroDoDriver(const fb::ConnectParams &p)
{
    try {
        fb::Connection c;
        c.open(p);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// A clerk's account on the server, so that the server gets past the password
// and what fails is the database itself; removed at the end (the accounts are
// the server's, shared by every run). Without a server there is nothing to
// log in to: the code "1" then stands for a clerk whose attach fails all the
// same.
struct ContaDeTeste
{
    QString codigo = QStringLiteral("1");
    const QString senha = QStringLiteral("Senha'1 x");
    std::unique_ptr<testing::ServerDatabase> srv;

    ContaDeTeste()
    {
        if (!testing::serverAvailable())
            return;
        srv = std::make_unique<testing::ServerDatabase>();
        fb::Connection c;
        c.open(srv->params());
        codigo = testing::codigosSemConta(c, 1).first();
        contas::defineContaDoUsuario(c, codigo, senha, false);
    }
    ~ContaDeTeste()
    {
        if (!srv)
            return;
        try {
            fb::Connection c;
            c.open(srv->params());
            contas::removeContaDoUsuario(c, codigo);
        } catch (const std::exception &e) {
            qWarning("%s", e.what());
        }
    }
};

// The login shown, the account typed at a person's speed, "Entrar" clicked.
bool entra(TFrm_Senha &dlg, const QString &codigo, const QString &senha)
{
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    if (!QTest::qWaitForWindowActive(&dlg))
        return false;
    QTest::keyClicks(dlg.Campo1, codigo, Qt::NoModifier, 10);
    QTest::keyClick(dlg.Campo1, Qt::Key_Tab);
    QTest::keyClicks(dlg.Campo2, senha, Qt::NoModifier, 10);
    QTest::mouseClick(dlg.Botao_Entrar, Qt::LeftButton);
    return true;
}

} // namespace

class TestInicio : public QObject
{
    Q_OBJECT

    // One for the whole run: each makes a database of its own.
    std::unique_ptr<ContaDeTeste> conta;

private slots:
    void initTestCase() { conta = std::make_unique<ContaDeTeste>(); }
    void cleanupTestCase() { conta.reset(); }
    void init() { testing::resetSharedState(); }
    void cleanup() { aplicacao::reset(); }

    void local();
    void localSemBanco();
    void rede();
    void redeSemBanco();
    void remoto();
    void remotoFalhaEncerra();
    void loginAntesDaResposta_data();
    void loginAntesDaResposta();
    void primeiroUsoAntesDaResposta();
};

void TestInicio::local()
{
    QTemporaryDir pasta;
    schema::createDatabaseFile(QDir(pasta.path()).filePath(QStringLiteral("QUORVANE.FDB")),
                               schema::Generation::Current);
    testing::ScriptedMessages msgs;
    Inicio i(pasta.path());
    QVERIFY(i.tratada);

    QCOMPARE(i.principal->windowTitle(), titulo());
    QCOMPARE(i.principal->LabelAno2->text(), QString());
    QVERIFY(i.dm->Connected());
    QCOMPARE(uTotal::PastaSistema, QDir::currentPath());
    QCOMPARE(i.dm->Params.value(QStringLiteral("Database")),
             QDir::toNativeSeparators(QDir::currentPath() + QStringLiteral("/QUORVANE.FDB")));
    QCOMPARE(i.dm->Params.value(QStringLiteral("User_Name")), uTotal::UsuarioBanco);
    QCOMPARE(i.dm->Params.value(QStringLiteral("SQLDialect")), QStringLiteral("3"));
    QCOMPARE(i.dm->Params.value(QStringLiteral("ServerCharSet")), QStringLiteral("WIN1252"));
    const auto [protocolo, charset] = atributosDaConexao(i.dm->VexoConnection);
    QCOMPARE(protocolo, QString());  // embedded, no server
    QCOMPARE(charset, kWin1252);
    QCOMPARE(i.dm->VexoConnection.select(QStringLiteral("SELECT COUNT(*) FROM USUARIOS")).at(0, 0).toInt(), 0);
    QVERIFY(msgs.boxes.isEmpty());
    QVERIFY(!aplicacao::Terminated());
}

void TestInicio::localSemBanco()
{
    QTemporaryDir pasta;
    testing::ScriptedMessages msgs;
    msgs.answers = {false};  // no new database: the offer to create one refused
    Inicio i(pasta.path());
    QVERIFY(i.tratada);

    QVERIFY(Frm_Principal == i.principal.get());  // the window exists all the same
    QCOMPARE(i.principal->windowTitle(), titulo());
    QVERIFY(!i.dm->Connected());
    QVERIFY(!aplicacao::Terminated());
    QCOMPARE(msgs.boxes.size(), 2);
    QCOMPARE(msgs.boxes.at(0).tipo, mensagens::Tipo::Pergunta);
    QCOMPARE(msgs.boxes.at(1).tipo, mensagens::Tipo::Erro);
    const QString esperado = erroDoDriver(i.dm->connectParams());
    QVERIFY(!esperado.isEmpty());
    QCOMPARE(msgs.boxes.at(1).texto, esperado);
}

void TestInicio::rede()
{
    if (!testing::serverAvailable())
        QSKIP("no Firebird server on 127.0.0.1");
    testing::ServerDatabase srv;
    uTotal::ModoRede = true;
    uTotal::ServidorRede = QStringLiteral("127.0.0.1");
    uTotal::UsuarioBanco = QStringLiteral("SYSDBA");
    uTotal::SenhaBanco = qEnvironmentVariable("QUORVANE_TEST_FB_PASSWORD");
    testing::ScriptedMessages msgs;
    Inicio i(srv.folder());

    QCOMPARE(i.principal->windowTitle(), titulo());
    QCOMPARE(i.principal->LabelAno2->text(), QStringLiteral("rede"));
    QVERIFY(msgs.boxes.isEmpty());
    // The settings' account is not used: the login connects with the clerk's.
    QVERIFY(!i.dm->AberturaPendente());
    QVERIFY(!i.dm->Connected());
    QVERIFY(!i.dm->Params.contains(QStringLiteral("Password")));
    QVERIFY(i.dm->Params.value(QStringLiteral("User_Name")).isEmpty());
    QCOMPARE(uTotal::PastaSistema, QDir::currentPath());
    // Server, separator, the working folder's full path, file name: nothing between.
    QCOMPARE(i.dm->Params.value(QStringLiteral("Database")),
             QStringLiteral("127.0.0.1:") + QDir::toNativeSeparators(QDir::currentPath() + QStringLiteral("/QUORVANE.FDB")));
    // Opened with an account of the server, it is the same database another station sees.
    fb::ConnectParams p = i.dm->connectParams();
    p.user = QStringLiteral("SYSDBA");
    p.password = uTotal::SenhaBanco;
    i.dm->VexoConnection.open(p);
    const auto [protocolo, charset] = atributosDaConexao(i.dm->VexoConnection);
    QVERIFY2(protocolo.startsWith(QStringLiteral("TCP")), qPrintable(protocolo));
    QCOMPARE(charset, kWin1252);
    fb::Connection outra;
    outra.open(srv.params());
    outra.execute(QStringLiteral("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'SECRETARIA')"));
    QCOMPARE(i.dm->VexoConnection.select(QStringLiteral("SELECT TIPO FROM TIPOUNIDADE")).at(0, 0).toString(),
             QStringLiteral("SECRETARIA"));
}

void TestInicio::redeSemBanco()
{
    QTemporaryDir pasta;
    uTotal::ModoRede = true;
    uTotal::ServidorRede = QStringLiteral("127.0.0.1");
    uTotal::UsuarioBanco = QStringLiteral("SYSDBA");
    uTotal::SenhaBanco = qEnvironmentVariable("QUORVANE_TEST_FB_PASSWORD");
    testing::ScriptedMessages msgs;
    Inicio i(pasta.path());

    QCOMPARE(i.principal->LabelAno2->text(), QStringLiteral("rede"));
    QVERIFY(Frm_Principal == i.principal.get());
    QVERIFY(!i.dm->Connected());
    QVERIFY(!aplicacao::Terminated());
    // Nothing is attached before the login; its "Entrar" says what failed.
    QVERIFY(msgs.boxes.isEmpty());
    TFrm_Senha dlg(i.principal.get());
    QVERIFY(entra(dlg, conta->codigo, conta->senha));
    QCOMPARE(msgs.boxes.size(), 1);
    QCOMPARE(msgs.boxes.at(0).tipo, mensagens::Tipo::Erro);
    fb::ConnectParams p = i.dm->connectParams();
    p.user = contas::nomeDaConta(conta->codigo.rightJustified(4, QLatin1Char('0')));
    p.password = conta->senha;
    p.role = QStringLiteral("RDB$ADMIN");
    const QString esperado = erroDoDriver(p);
    QVERIFY(!esperado.isEmpty());
    QCOMPARE(msgs.boxes.at(0).texto, esperado);
    QVERIFY(dlg.isVisible());
    QVERIFY(!aplicacao::Terminated());
}

void TestInicio::remoto()
{
    if (!testing::serverAvailable())
        QSKIP("no Firebird server on 127.0.0.1");
    testing::ServerDatabase srv;
    QTemporaryDir pasta;
    uTotal::ModoOnline = true;
    uTotal::BancoRemoto = QStringLiteral("127.0.0.1:") + srv.filePath();
    uTotal::SenhaRemota = qEnvironmentVariable("QUORVANE_TEST_FB_PASSWORD");
    testing::ScriptedMessages msgs;
    Inicio i(pasta.path());

    QCOMPARE(i.principal->LabelAno2->text(), QStringLiteral("on-line"));
    QVERIFY(msgs.boxes.isEmpty());
    // The remote account of the settings is not used either.
    QVERIFY(!i.dm->Connected());
    QVERIFY(!i.dm->Params.contains(QStringLiteral("Password")));
    QVERIFY(i.dm->Params.value(QStringLiteral("User_Name")).isEmpty());
    QCOMPARE(uTotal::PastaSistema, QDir::currentPath());
    QCOMPARE(i.dm->Params.value(QStringLiteral("Database")), uTotal::BancoRemoto);
    fb::ConnectParams p = i.dm->connectParams();
    p.user = QStringLiteral("SYSDBA");
    p.password = uTotal::SenhaRemota;
    i.dm->VexoConnection.open(p);
    const auto [protocolo, charset] = atributosDaConexao(i.dm->VexoConnection);
    QVERIFY2(protocolo.startsWith(QStringLiteral("TCP")), qPrintable(protocolo));
    QCOMPARE(charset, kWin1252);
}

void TestInicio::remotoFalhaEncerra()
{
    QTemporaryDir pasta;
    // Both flags: remote mode wins.
    uTotal::ModoOnline = true;
    uTotal::ModoRede = true;
    uTotal::BancoRemoto = QStringLiteral("127.0.0.1:") + pasta.path() + QStringLiteral("/NAO_EXISTE.FDB");
    testing::ScriptedMessages msgs;
    Inicio i(pasta.path());

    QCOMPARE(i.principal->LabelAno2->text(), QStringLiteral("on-line"));
    QCOMPARE(i.dm->Params.value(QStringLiteral("Database")), uTotal::BancoRemoto);
    QVERIFY(!i.dm->Params.contains(QStringLiteral("Password")));  // no password parameter at all
    QVERIFY(!i.dm->connectParams().password.has_value());
    QVERIFY(!i.dm->Connected());
    QVERIFY(msgs.boxes.isEmpty());
    // The login's attach fails: said, and the program ends.
    TFrm_Senha dlg(i.principal.get());
    QVERIFY(entra(dlg, conta->codigo, conta->senha));
    QCOMPARE(msgs.boxes.size(), 1);
    QCOMPARE(msgs.boxes.at(0).tipo, mensagens::Tipo::Informacao);
    QCOMPARE(msgs.boxes.at(0).texto,
             QStringLiteral("Atenção, procedimento abortado, internet desligada ou problema no seu servidor web"));
    QVERIFY(aplicacao::Terminated());
}

// The window does not wait for the engine: the login is on screen before the
// server has answered, and what the server says then is handled there.
void TestInicio::loginAntesDaResposta_data()
{
    QTest::addColumn<bool>("servidorCai");
    QTest::newRow("o servidor responde") << false;
    QTest::newRow("o servidor cai") << true;
}

void TestInicio::loginAntesDaResposta()
{
    if (!testing::serverAvailable())
        QSKIP("no Firebird server on 127.0.0.1");
    QFETCH(bool, servidorCai);
    testing::ServerDatabase srv;
    testing::ProxyTcp rede(QStringLiteral("127.0.0.1"), 3050);
    rede.retem();
    uTotal::ModoRede = true;
    uTotal::ServidorRede = QStringLiteral("127.0.0.1/%1").arg(rede.porta());
    uTotal::UsuarioBanco = QStringLiteral("SYSDBA");
    uTotal::SenhaBanco = qEnvironmentVariable("QUORVANE_TEST_FB_PASSWORD");
    testing::ScriptedMessages msgs;
    Inicio i(srv.folder(), false);
    QCOMPARE(i.principal->windowTitle(), titulo());
    // Network mode: nothing is attached before the clerk's own account is
    // known, so the login waits for no server.
    QVERIFY(!i.dm->AberturaPendente());

    bool viuLogin = false;
    testing::QuandoAbrir<TFrm_Senha> login([&](TFrm_Senha *w) {
        viuLogin = true;
        QVERIFY(w->isVisible());
        QVERIFY(!i.dm->AberturaPendente());
        if (servidorCai)
            rede.fecha();
        else
            rede.solta();
        QTest::qWait(200);
        QVERIFY(w->isVisible());
        QVERIFY(!aplicacao::Terminated());
        QVERIFY(msgs.boxes.isEmpty());
        QVERIFY(!i.dm->VexoConnection.isOpen());
    });
    i.principal->show();
    QApplication::setActiveWindow(i.principal.get());
    QTRY_VERIFY_WITH_TIMEOUT(login.visto, 10000);
    QVERIFY(viuLogin);
    QVERIFY(!i.dm->AberturaPendente());
}

// A statement before the engine's answer has been handled waits for it and
// reports it first, once: nothing is said twice when the posted event comes.
void TestInicio::primeiroUsoAntesDaResposta()
{
    QTemporaryDir pasta;
    uTotal::ModoOnline = true;
    uTotal::BancoRemoto = QStringLiteral("127.0.0.1:") + pasta.path() + QStringLiteral("/NAO_EXISTE.FDB");
    testing::ScriptedMessages msgs;
    Inicio i(pasta.path(), false);
    // Remote mode: nothing is attached before the login; a statement then
    // finds no connection and says so, and nothing is said later.
    QVERIFY(!i.dm->AberturaPendente());
    QVERIFY(msgs.boxes.isEmpty());
    QVERIFY_THROWS_EXCEPTION(std::exception, conexao().select(QStringLiteral("SELECT 1 FROM RDB$DATABASE")));
    QVERIFY(!aplicacao::Terminated());
    QTest::qWait(100);
    QVERIFY(msgs.boxes.isEmpty());
}

QUORVANE_TEST_MAIN(TestInicio)
#include "test_inicio.moc"

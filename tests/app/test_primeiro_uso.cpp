// First run in local mode: no database in the working folder, the program
// offers to create one and asks for its first administrator in a window.
// Also the engine environment: the per-user lock folder and a second copy
// of the program on the same local database.
#include "support/platform/TesteMain.h"
#include "Inicio.h"
#include "app/Aplicacao.h"
#include "app/Frm_Principal.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/NovoBanco.h"
#include "maintenance/ApoioManutencao.h"
#include "platform/fb/Ambiente.h"
#include "support/Fixture.h"
#include "support/QuandoAbrir.h"
#include "support/platform/ScriptedMessages.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include <unistd.h>

namespace {

const QString kCpf = QStringLiteral("52998224725");

using apoio::Inicio;


// Fills the window from the name box on, with Tab between boxes.
void preenche(TFrm_NovoBanco *w, const QString &nome, const QString &cpf, const QString &senha,
              const QString &confirma)
{
    apoio::substitui(w->EditNome, nome);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->EditCPF);
    QTest::keyClicks(QApplication::focusWidget(), cpf);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), senha);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), confirma);
}

// Whether another user can reach a file under this folder (every folder
// above it open to others).
bool acessivelAOutros(const QString &pasta)
{
    QDir d(pasta);
    for (;;) {
        if (!(QFileInfo(d.absolutePath()).permissions() & QFileDevice::ExeOther))
            return false;
        if (d.isRoot() || !d.cdUp())
            return true;
    }
}

QStringList arquivosDa(const QString &pasta)
{
    return QDir(pasta).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestPrimeiroUso : public QObject
{
    Q_OBJECT

private slots:
    void init() { testing::resetSharedState(); }
    void cleanup() { aplicacao::reset(); }

    void criaNaJanela_data();
    void criaNaJanela();
    void recusaCampos_data();
    void recusaCampos();
    void naoCriaSemConfirmar_data();
    void naoCriaSemConfirmar();
    void interrompidaNaoDeixaBancoIncompleto_data();
    void interrompidaNaoDeixaBancoIncompleto();
    void criacoesSimultaneas();
    void janelaDuranteOutraCriacao();
    void segundaCopiaLocal();
    void pastaDeTravasPorUsuario_data();
    void pastaDeTravasPorUsuario();
};

void TestPrimeiroUso::criaNaJanela_data()
{
    QTest::addColumn<bool>("exemplo");
    QTest::newRow("vazio") << false;
    QTest::newRow("com dados de exemplo") << true;
}

void TestPrimeiroUso::criaNaJanela()
{
    QFETCH(bool, exemplo);
    QTemporaryDir pasta;
    testing::ScriptedMessages msgs;
    testing::QuandoAbrir<TFrm_NovoBanco> quando(
        [&](TFrm_NovoBanco *w) {
            preenche(w, QStringLiteral("Ana Souza"), kCpf, QStringLiteral("segredo1"), QStringLiteral("segredo1"));
            if (exemplo)
                w->CheckExemplo->click();
            w->Botao_Criar->click();
        });
    Inicio i(pasta.path());

    QVERIFY(quando.visto);
    QCOMPARE(msgs.boxes.size(), 1);
    QCOMPARE(msgs.boxes.at(0).tipo, mensagens::Tipo::Pergunta);
    QCOMPARE(msgs.boxes.at(0).texto, QStringLiteral("Não há banco de dados em %1. Criar um novo?")
                                         .arg(QDir::toNativeSeparators(pasta.path())));
    QVERIFY(i.dm->Connected());
    QVERIFY(!aplicacao::Terminated());
    // The finished database under its own name, nothing half made beside it.
    QCOMPARE(arquivosDa(pasta.path()), (QStringList{QStringLiteral("Limpa.JPG"), QStringLiteral("QUORVANE.FDB")}));
    const fb::ResultSet rs = i.dm->VexoConnection.select(
        QStringLiteral("SELECT IDUSUARIO, USUARIO, CPF, NIVEL FROM USUARIOS"));
    QCOMPARE(rs.size(), 1);
    QCOMPARE(rs.at(0, 0).toString(), QStringLiteral("0001"));
    QCOMPARE(rs.at(0, 1).toString().trimmed(), QStringLiteral("ANA SOUZA"));
    QCOMPARE(rs.at(0, 2).toString(), QStringLiteral("529.982.247-25"));
    QCOMPARE(uTotal::Desembaralha(rs.at(0, 3).toString(), uTotal::DeslocamentoSenha), QStringLiteral("ADMINISTRADOR"));
    const qint64 produtos =
        i.dm->VexoConnection.select(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")).at(0, 0).toInt();
    QCOMPARE(produtos > 0, exemplo);
}

void TestPrimeiroUso::recusaCampos_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("cpf");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("confirma");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("sem nome") << QString() << kCpf << "abc" << "abc" << "EditNome"
                              << "Atenção, informe o nome do administrador.";
    QTest::newRow("CPF com dígito errado") << "ANA" << "52998224724" << "abc" << "abc" << "EditCPF"
                                           << "CPF incorreto!";
    QTest::newRow("CPF de dígitos iguais") << "ANA" << "11111111111" << "abc" << "abc" << "EditCPF"
                                           << "CPF incorreto!";
    QTest::newRow("sem senha") << "ANA" << kCpf << QString() << QString() << "EditSenha"
                               << "Atenção, informe a senha.";
    QTest::newRow("confirmação diferente") << "ANA" << kCpf << "abc" << "abd" << "EditConfirma"
                                           << "Atenção, a confirmação não confere com a senha.";
}

void TestPrimeiroUso::recusaCampos()
{
    QFETCH(QString, nome);
    QFETCH(QString, cpf);
    QFETCH(QString, senha);
    QFETCH(QString, confirma);
    QFETCH(QString, campo);
    QFETCH(QString, mensagem);
    QTemporaryDir pasta;
    testing::ScriptedMessages msgs;
    TFrm_NovoBanco w(QDir(pasta.path()).filePath(QStringLiteral("QUORVANE.FDB")));
    w.show();
    apoio::ativa(&w);
    preenche(&w, nome, cpf, senha, confirma);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the default button

    QCOMPARE(msgs.last(), mensagem);
    QCOMPARE(QApplication::focusWidget()->objectName(), campo);
    QVERIFY(w.isVisible());
    // What was typed stays.
    QCOMPARE(w.EditCPF->text(), cpf);
    QCOMPARE(w.EditConfirma->text(), confirma);
    QVERIFY(arquivosDa(pasta.path()).isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

void TestPrimeiroUso::naoCriaSemConfirmar_data()
{
    QTest::addColumn<bool>("respondeSim");  // Sim and then Cancelar in the window
    QTest::newRow("Não") << false;
    QTest::newRow("Sim, depois Cancelar") << true;
}

// Both keep the behaviour of a missing database: the driver's error and the
// main window, with nothing created.
void TestPrimeiroUso::naoCriaSemConfirmar()
{
    QFETCH(bool, respondeSim);
    QTemporaryDir pasta;
    testing::ScriptedMessages msgs;
    msgs.answers = {respondeSim};
    testing::QuandoAbrir<TFrm_NovoBanco> quando([](TFrm_NovoBanco *w) {
        preenche(w, QStringLiteral("ANA"), kCpf, QStringLiteral("abc"), QStringLiteral("abc"));
        w->Botao_Cancelar->click();
    });
    Inicio i(pasta.path());

    QCOMPARE(quando.visto, respondeSim);
    QVERIFY(Frm_Principal == i.principal.get());
    QVERIFY(!i.dm->Connected());
    QVERIFY(!aplicacao::Terminated());
    QCOMPARE(msgs.boxes.size(), 2);
    QCOMPARE(msgs.boxes.at(0).tipo, mensagens::Tipo::Pergunta);
    QCOMPARE(msgs.boxes.at(1).tipo, mensagens::Tipo::Erro);
    QVERIFY(!msgs.boxes.at(1).texto.isEmpty());
    QVERIFY(arquivosDa(pasta.path()).isEmpty());
}

void TestPrimeiroUso::interrompidaNaoDeixaBancoIncompleto_data()
{
    QTest::addColumn<int>("aposMs");
    for (int ms : {0, 150, 600, 1500, 3000})
        QTest::newRow(qPrintable(QStringLiteral("%1 ms").arg(ms))) << ms;
}

// The same creation run by quorvane-db and killed at some moment: either
// there is no database, or there is one with its administrator.
void TestPrimeiroUso::interrompidaNaoDeixaBancoIncompleto()
{
    QFETCH(int, aposMs);
    QTemporaryDir pasta;
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("QUORVANE.FDB"));
    // Killed in the middle, an engine may leave its entries in the lock
    // table: that table is the child's own, never the one other processes use.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD_LOCK"), QDir(pasta.path()).filePath(QStringLiteral("travas")));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUORVANE_DB_TOOL), {QStringLiteral("init"), arquivo, QStringLiteral("--code"),
                                                 QStringLiteral("1"), QStringLiteral("--name"), QStringLiteral("ANA"),
                                                 QStringLiteral("--cpf"), kCpf, QStringLiteral("--demo")});
    QVERIFY(p.waitForStarted());
    p.write("segredo\n");
    p.closeWriteChannel();
    if (p.waitForFinished(aposMs) && aposMs > 0)
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    p.kill();
    p.waitForFinished();

    if (QFile::exists(arquivo)) {
        fb::Connection c;
        fb::ConnectParams params;
        params.database = arquivo;
        c.open(params);
        QCOMPARE(c.select(QStringLiteral("SELECT COUNT(*) FROM USUARIOS")).at(0, 0).toInt(), 1);
        QVERIFY(c.select(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")).at(0, 0).toInt() > 0);
    }
    // And the next start can create it, whatever was left under the temporary name.
    if (!QFile::exists(arquivo)) {
        novobanco::cria(arquivo, {QStringLiteral("1"), QStringLiteral("ANA"), kCpf, QStringLiteral("s")}, false);
        QVERIFY(QFile::exists(arquivo));
        QVERIFY(!QFile::exists(novobanco::nomeTemporario(arquivo)));
    }
}

// Two quorvane-db init started together in one folder, many times: one
// creates the whole database, the other waits for it and stops; never a
// database without tables or without its administrator.
void TestPrimeiroUso::criacoesSimultaneas()
{
    for (int rodada = 0; rodada < 20; ++rodada) {
        QTemporaryDir pasta;
        const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("QUORVANE.FDB"));
        QProcess a, b;
        const QStringList nomes{QStringLiteral("ANA"), QStringLiteral("BIA")};
        QProcess *processos[] = {&a, &b};
        for (int i = 0; i < 2; ++i)
            processos[i]->start(QStringLiteral(QUORVANE_DB_TOOL),
                                {QStringLiteral("init"), arquivo, QStringLiteral("--code"), QStringLiteral("1"),
                                 QStringLiteral("--name"), nomes[i], QStringLiteral("--cpf"), kCpf});
        for (QProcess *p : processos) {
            QVERIFY(p->waitForStarted());
            p->write("segredo\n");
            p->closeWriteChannel();
        }
        for (QProcess *p : processos)
            QVERIFY(p->waitForFinished(120000));
        const QByteArray errA = a.readAllStandardError();
        const QByteArray errB = b.readAllStandardError();
        const QString contexto = QStringLiteral("rodada %1: %2 | %3")
                                     .arg(rodada)
                                     .arg(QString::fromUtf8(errA), QString::fromUtf8(errB));
        QVERIFY2(a.exitStatus() == QProcess::NormalExit && b.exitStatus() == QProcess::NormalExit, qPrintable(contexto));
        QVERIFY2((a.exitCode() == 0) != (b.exitCode() == 0), qPrintable(contexto));
        const QByteArray &recusada = a.exitCode() == 0 ? errB : errA;
        QVERIFY2(QString::fromUtf8(recusada).contains(QStringLiteral("já existe")), qPrintable(contexto));
        fb::Connection c;
        fb::ConnectParams params;
        params.database = arquivo;
        c.open(params);
        const fb::ResultSet rs = c.select(QStringLiteral("SELECT USUARIO FROM USUARIOS"));
        QCOMPARE(rs.size(), 1);
        QCOMPARE(rs.at(0, 0).toString().trimmed(), nomes[a.exitCode() == 0 ? 0 : 1]);
        QCOMPARE(c.select(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='SAIDAS_ITENS'"))
                     .at(0, 0)
                     .toInt(),
                 1);
        c.close();
        QCOMPARE(arquivosDa(pasta.path()), (QStringList{QStringLiteral("Limpa.JPG"), QStringLiteral("QUORVANE.FDB")}));
    }
}

// The window while another creation holds the folder: it says so and
// builds nothing; afterwards it creates; a third finds the database made.
void TestPrimeiroUso::janelaDuranteOutraCriacao()
{
    QTemporaryDir pasta;
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("QUORVANE.FDB"));
    testing::ScriptedMessages msgs;
    {
        auto outra = std::make_unique<novobanco::Trava>(arquivo, novobanco::Trava::Modo::NaoEspera);
        QVERIFY(outra->obtida());
        TFrm_NovoBanco w(arquivo);
        w.show();
        apoio::ativa(&w);
        preenche(&w, QStringLiteral("ANA"), kCpf, QStringLiteral("abc"), QStringLiteral("abc"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(msgs.texts(), QStringList{novobanco::outraCriacaoEmAndamento(arquivo)});
        QVERIFY(msgs.last().startsWith(QStringLiteral("Atenção, o banco de dados \"%1\" está sendo criado")
                                           .arg(QDir::toNativeSeparators(arquivo))));
        QVERIFY(w.isVisible());
        QVERIFY(!QFile::exists(arquivo));
        QVERIFY(!QFile::exists(novobanco::nomeTemporario(arquivo)));
        outra.reset();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(QFile::exists(arquivo));
    }
    msgs.clear();
    TFrm_NovoBanco tarde(arquivo);
    tarde.show();
    apoio::ativa(&tarde);
    preenche(&tarde, QStringLiteral("BIA"), kCpf, QStringLiteral("abc"), QStringLiteral("abc"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("O banco de dados \"%1\" já existe.")
                                           .arg(QDir::toNativeSeparators(arquivo))});
    // The one made meanwhile is opened, with its own administrator.
    QVERIFY(!tarde.isVisible());
    fb::Connection c;
    fb::ConnectParams params;
    params.database = arquivo;
    c.open(params);
    QCOMPARE(c.select(QStringLiteral("SELECT USUARIO FROM USUARIOS")).at(0, 0).toString().trimmed(), QStringLiteral("ANA"));
}

// Another process's embedded engine holds the file: this copy says so in
// Portuguese and ends instead of going on to a login that cannot work.
void TestPrimeiroUso::segundaCopiaLocal()
{
    QTemporaryDir pasta;
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("QUORVANE.FDB"));
    novobanco::cria(arquivo, {QStringLiteral("1"), QStringLiteral("ANA"), kCpf, QStringLiteral("s")}, false);

    // The first copy: the program itself, started in that folder.
    // Its own lock table: it is killed at the end.
    QTemporaryDir travas;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD_LOCK"), travas.path());
    QProcess primeira;
    primeira.setProcessEnvironment(env);
    primeira.setWorkingDirectory(pasta.path());
    primeira.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    primeira.start(QStringLiteral(QUORVANE_GUI), {});
    QVERIFY(primeira.waitForStarted());
    // It holds the file once its engine opened it. Looked at from outside
    // (the process's open files): opening it to find out would race the
    // program's own start.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(primeira.processId());
    if (!QFileInfo(fds).isDir())
        QSKIP("sem /proc para ver os arquivos abertos do programa");
    bool ocupado = false;
    for (int i = 0; i < 600 && !ocupado; ++i) {
        QTest::qWait(50);
        for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (QFile::symLinkTarget(fds + QLatin1Char('/') + fd) == arquivo)
                ocupado = true;
    }
    QVERIFY(ocupado);

    testing::ScriptedMessages msgs;
    {
        Inicio i(pasta.path());
        QCOMPARE(msgs.texts(),
                 QStringList{QStringLiteral("O banco de dados já está aberto por outra cópia do programa nesta estação.")});
        QCOMPARE(msgs.boxes.at(0).tipo, mensagens::Tipo::Informacao);
        QVERIFY(aplicacao::Terminated());
        QVERIFY(!i.dm->Connected());
    }
    primeira.kill();
    primeira.waitForFinished();
}

void TestPrimeiroUso::pastaDeTravasPorUsuario_data()
{
    QTest::addColumn<bool>("comRuntime");     // XDG_RUNTIME_DIR set
    QTest::addColumn<bool>("outroUsuario");   // run as "nobody" (only when the tests run as root)
    QTest::newRow("XDG_RUNTIME_DIR") << true << false;
    QTest::newRow("pasta temporária") << false << false;
    QTest::newRow("outro usuário, comum") << true << true;
}

// quorvane-db started with no FIREBIRD_LOCK of its own: the program picks a
// folder of this user, private, and the embedded engine works there even
// where a Firebird server's lock folder exists that this user cannot enter.
void TestPrimeiroUso::pastaDeTravasPorUsuario()
{
    QFETCH(bool, comRuntime);
    QFETCH(bool, outroUsuario);
    const bool root = ::getuid() == 0;
    if (outroUsuario && !root)
        outroUsuario = false;  // the tests already run as a normal user
    if (outroUsuario && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("setpriv não disponível para trocar de usuário");

    QTemporaryDir pasta;
    QFile::setPermissions(pasta.path(), QFileDevice::Permissions(0x7777));
    if (outroUsuario && !acessivelAOutros(pasta.path()))
        QSKIP("a pasta temporária não é acessível a outro usuário");
    QDir(pasta.path()).mkpath(QStringLiteral("runtime"));
    QDir(pasta.path()).mkpath(QStringLiteral("tmp"));
    const QString runtime = QDir(pasta.path()).filePath(QStringLiteral("runtime"));
    const QString tmp = QDir(pasta.path()).filePath(QStringLiteral("tmp"));
    QFile::setPermissions(runtime, QFileDevice::Permissions(0x7777));
    QFile::setPermissions(tmp, QFileDevice::Permissions(0x7777));
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("QUORVANE.FDB"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    if (outroUsuario) {
        // A sanitizer build's leak check would read its suppressions from a
        // folder the other user may not reach; that user's run checks no leaks.
        env.remove(QStringLiteral("LSAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    }
    if (comRuntime)
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    QProcess p;
    p.setProcessEnvironment(env);
    QString programa = QStringLiteral(QUORVANE_DB_TOOL);
    QStringList args{QStringLiteral("create"), arquivo};
    uint uid = ::getuid();
    if (outroUsuario) {
        uid = 65534;
        args.prepend(programa);
        args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), QStringLiteral("--")}
               + args;
        programa = QStringLiteral("setpriv");
    }
    p.start(programa, args);
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());
    QVERIFY(QFile::exists(arquivo));

    const QString travas = comRuntime ? QDir(runtime).filePath(QStringLiteral("quorvane-fb-lock"))
                                      : QDir(tmp).filePath(QStringLiteral("quorvane-fb-lock-%1").arg(uid));
    const QFileInfo info(travas);
    QVERIFY2(info.isDir(), qPrintable(travas));
    QCOMPARE(info.ownerId(), uid);
    QCOMPARE(int(info.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther
                                       | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup)),
             0);
    QVERIFY(!QDir(travas).isEmpty());  // the engine really keeps its locks there
}

QUORVANE_TEST_MAIN(TestPrimeiroUso)
#include "test_primeiro_uso.moc"

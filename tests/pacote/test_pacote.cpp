// The Debian package: built by CPack from this build, clean for lintian,
// installed with apt, used by a normal user (the database tool and the
// program started as the desktop menu starts it), and removed again.
// Installing needs root and apt: elsewhere the test says why it skips.
#include "support/platform/TesteMain.h"
#include "support/Fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// File name cpack is expected to write into the output folder, built from the build's
// QUORVANE_VERSION, so a package of another version is not picked up.
const QString kDeb = QStringLiteral("quorvane_" QUORVANE_VERSION "_amd64.deb");
// Used both as the user and group id that setpriv switches to, and as the owner the test expects
// on the folder and database the installed programs create.
const uint kNobody = 65534;

// Exit code and merged output of one run; codigo stays -1 when the process did not start, ran past
// its limit or crashed, so every check on codigo == 0 fails for each of these.
struct Saida
{
    int codigo = -1;
    QByteArray texto;
};

// Runs a program to its end and returns stdout and stderr as one text. An empty env leaves the
// child with the inherited environment. The default limit of 300000 ms is five minutes, shared by
// cpack, lintian and apt-get.
Saida roda(const QString &programa, const QStringList &args, const QProcessEnvironment &env = {},
           int limiteMs = 300000)
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    Saida s;
    // On a failed start or a timeout the child is killed and reaped before returning, and the note
    // appended to the text tells the failure message why there is no code.
    if (!p.waitForStarted() || !p.waitForFinished(limiteMs)) {
        p.kill();
        p.waitForFinished();
        s.texto = p.readAll() + "\n(não terminou)";
        return s;
    }
    s.texto = p.readAll();
    // A crash counts as failure even if exitCode happens to read 0.
    s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return s;
}

// Only a package dpkg reports as fully installed matches; a removed or half-configured one reads
// as not installed.
bool instalado()
{
    return roda(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"),
                                               QStringLiteral("quorvane")})
        .texto.contains("install ok installed");
}

// As "nobody", in a home of its own, with no lock folder handed over.
QProcessEnvironment ambienteDoUsuario(const QString &home)
{
    // Starts from the test's own environment. HOME and TMPDIR both point at the temporary home, so
    // whatever the program writes stays where the other user can reach it, and the offscreen
    // platform lets the window program start without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    env.remove(QStringLiteral("LSAN_OPTIONS"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("TMPDIR"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Switches the real and effective user and group to kNobody and drops supplementary groups; "--"
// ends setpriv's options so the command's own flags are not read as setpriv's.
QStringList comoUsuario(const QStringList &comando)
{
    return QStringList{QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                       QStringLiteral("--clear-groups"), QStringLiteral("--")}
           + comando;
}

// Whether another user can reach a file under this folder (every folder
// above it open to others).
bool acessivelAOutros(const QString &pasta)
{
    // Walks from the folder up to the root, needing the search bit for others on each folder; a
    // failing cdUp ends the walk as if the top was reached.
    QDir d(pasta);
    for (;;) {
        if (!(QFileInfo(d.absolutePath()).permissions() & QFileDevice::ExeOther))
            return false;
        if (d.isRoot() || !d.cdUp())
            return true;
    }
}

// Whether the process has the file open (Linux: its open files in /proc).
bool segura(qint64 pid, const QString &arquivo)
{
    // Each entry in /proc/<pid>/fd is a symlink to a file the process has open. Targets are
    // compared with the path as given, with no canonicalisation, so the path must be the absolute
    // one the program opened.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds + QLatin1Char('/') + fd) == arquivo)
            return true;
    return false;
}

} // namespace

class TestPacote : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void constroiInstalaEUsa();
    void cleanupTestCase();

private:
    // Set from what dpkg reports after apt-get, so cleanupTestCase removes only a package this
    // test put there.
    bool m_instalou = false;
};

void TestPacote::initTestCase()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("compilação com sanitizadores: o pacote é testado na compilação normal.");
#endif
    // Every tool used later is looked for up front, so a missing one skips the test instead of
    // failing it halfway. A package already installed is left untouched, and the test skips.
    for (const char *programa : {"cpack", "dpkg-deb", "dpkg-shlibdeps", "apt-get", "setpriv"})
        if (QStandardPaths::findExecutable(QLatin1String(programa)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 não está instalado: o pacote não pode ser testado aqui.")
                                 .arg(QLatin1String(programa))));
    if (::getuid() != 0)
        QSKIP("instalar o pacote com apt precisa de root: teste pulado (rode como root para fazê-lo).");
    if (instalado())
        QSKIP("o pacote quorvane já está instalado nesta máquina: o teste não o substitui.");
}

void TestPacote::constroiInstalaEUsa()
{
    // The package is written into a temporary folder, removed with it when the test ends.
    QTemporaryDir saida;
    // The package of this build, made apart from build/.
    const Saida cpack = roda(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB"),
                                                       QStringLiteral("--config"),
                                                       QStringLiteral(QUORVANE_BUILD_DIR "/CPackConfig.cmake"),
                                                       QStringLiteral("-B"), saida.path()});
    QVERIFY2(cpack.codigo == 0, cpack.texto.constData());
    const QString deb = QDir(saida.path()).filePath(kDeb);
    // On failure, lists what cpack did write there, e.g. a file whose version differs from kDeb.
    QVERIFY2(QFile::exists(deb), qPrintable(QDir(saida.path()).entryList().join(QLatin1Char(' '))));

    // Only the Depends field is read; a substring check also accepts an entry that carries a
    // version constraint.
    const Saida info = roda(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")});
    for (const char *dependencia : {"libfbclient2", "firebird3.0-server-core", "libqt6widgets6",
                                    "libqt6printsupport6", "libsodium23", "fonts-liberation2",
                                    "qt6-translations-l10n"})
        QVERIFY2(info.texto.contains(dependencia), info.texto.constData());

    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty()) {
        qInfo("lintian não está instalado: a verificação do pacote fica para scripts/package.sh.");
    } else {
        // Only errors fail the test; lintian's warnings pass.
        const Saida lintian = roda(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error"), deb});
        QVERIFY2(lintian.codigo == 0, lintian.texto.constData());
    }

    QProcessEnvironment apt = QProcessEnvironment::systemEnvironment();
    // Without a noninteractive frontend a question from apt could block until roda's limit.
    apt.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    const Saida instala = roda(QStringLiteral("apt-get"), {QStringLiteral("install"), QStringLiteral("-y"), deb},
                               apt);
    // Recorded before the check, so a failing check still lets cleanupTestCase remove whatever got
    // installed.
    m_instalou = instalado();
    QVERIFY2(instala.codigo == 0 && m_instalou, instala.texto.constData());
    for (const char *arquivo :
         {"/usr/bin/quorvane", "/usr/bin/quorvane-db", "/usr/share/applications/br.gov.exemplo.quorvane.desktop",
          "/usr/share/metainfo/br.gov.exemplo.quorvane.metainfo.xml",
          "/usr/share/icons/hicolor/scalable/apps/br.gov.exemplo.quorvane.svg",
          "/usr/share/icons/hicolor/48x48/apps/br.gov.exemplo.quorvane.png", "/usr/share/man/man1/quorvane-db.1.gz"})
        QVERIFY2(QFile::exists(QLatin1String(arquivo)), arquivo);

    // A normal user's home; the menu's command makes ~/Quorvane there.
    QTemporaryDir home;
    QFile::setPermissions(home.path(), QFileDevice::Permissions(0x7777));
    // The other user must be able to reach the home to create its folder there; if a folder above
    // blocks others, the test skips rather than fails.
    if (!acessivelAOutros(home.path()))
        QSKIP("a pasta temporária não é acessível a outro usuário: o uso como usuário comum não pode ser testado");
    const QProcessEnvironment env = ambienteDoUsuario(home.path());
    const QString pasta = QDir(home.path()).filePath(QStringLiteral("Quorvane"));
    const QString banco = QDir(pasta).filePath(QStringLiteral("QUORVANE.FDB"));
    // The installed menu entry is read, and the test then runs exactly the command its Exec line
    // names.
    QFile desktop(QStringLiteral("/usr/share/applications/br.gov.exemplo.quorvane.desktop"));
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    const QByteArray entrada = desktop.readAll();
    // The newlines on both sides make each key match only as a whole line of the entry.
    QVERIFY(entrada.contains("\nExec=quorvane --pasta-do-usuario\n"));
    QVERIFY(entrada.contains("\nCategories=Office;\n"));

    {
        // No database yet: the program makes the folder and asks (it waits on
        // its question, so it is ended here).
        QProcess programa;
        programa.setProcessEnvironment(env);
        programa.start(QStringLiteral("setpriv"),
                       comoUsuario({QStringLiteral("/usr/bin/quorvane"), QStringLiteral("--pasta-do-usuario")}));
        QVERIFY(programa.waitForStarted());
        // Waits up to 200 × 50 ms = 10 s for the folder, then 300 ms more, so a program that makes
        // the folder and then dies is caught as not running.
        for (int i = 0; i < 200 && !QFileInfo(pasta).isDir(); ++i)
            QTest::qWait(50);
        QTest::qWait(300);
        const bool vivo = programa.state() == QProcess::Running;
        programa.kill();
        programa.waitForFinished();
        QVERIFY2(vivo, programa.readAllStandardError().constData());
        QVERIFY(QFileInfo(pasta).isDir());
        // An owner of kNobody shows the folder was made by the switched user, not by root.
        QCOMPARE(QFileInfo(pasta).ownerId(), kNobody);
        QVERIFY(!QFile::exists(banco));
    }

    // The database tool runs as the same user and environment, so the file it creates must belong
    // to kNobody too.
    const Saida cria = roda(QStringLiteral("setpriv"),
                            comoUsuario({QStringLiteral("/usr/bin/quorvane-db"), QStringLiteral("create"), banco}), env);
    QVERIFY2(cria.codigo == 0, cria.texto.constData());
    QCOMPARE(QFileInfo(banco).ownerId(), kNobody);

    {
        // With the database: the program opens it and waits on the login.
        QProcess programa;
        programa.setProcessEnvironment(env);
        programa.start(QStringLiteral("setpriv"),
                       comoUsuario({QStringLiteral("/usr/bin/quorvane"), QStringLiteral("--pasta-do-usuario")}));
        QVERIFY(programa.waitForStarted());
        bool aberto = false;
        // Polls up to 400 × 50 ms = 20 s, stopping early if the program exits, until its open
        // files include the database.
        for (int i = 0; i < 400 && !aberto && programa.state() == QProcess::Running; ++i) {
            QTest::qWait(50);
            aberto = segura(programa.processId(), banco);
        }
        programa.kill();
        programa.waitForFinished();
        QVERIFY2(aberto, programa.readAllStandardError().constData());
    }
}

void TestPacote::cleanupTestCase()
{
    // A package this test did not install is never removed.
    if (!m_instalou)
        return;
    QProcessEnvironment apt = QProcessEnvironment::systemEnvironment();
    apt.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    const Saida remove = roda(QStringLiteral("apt-get"), {QStringLiteral("remove"), QStringLiteral("-y"),
                                                          QStringLiteral("quorvane")},
                              apt);
    QVERIFY2(remove.codigo == 0, remove.texto.constData());
    QVERIFY(!instalado());
    // Checks that the removal took the program file away, not only dpkg's status.
    QVERIFY(!QFile::exists(QStringLiteral("/usr/bin/quorvane")));
}

QUORVANE_TEST_MAIN(TestPacote)
#include "test_pacote.moc"

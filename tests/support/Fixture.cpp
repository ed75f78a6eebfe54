/*
 * Prepares databases and helpers for the tests. TestDatabase resets the shared globals, copies a
 * model file built once per process into its own folder, and, unless told not to, opens a
 * TdmPrincipal on the copy. ServerDatabase instead creates and later drops a database on an
 * external server named by environment variables, and dmPeloRelay reaches that database through a
 * relay port. The remaining functions arm a slow commit, pick unused account codes and run a child
 * process with input.
 */
#include "support/Fixture.h"

#include "app/Aplicacao.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/Contas.h"
#include "db/Schema.h"
#include "platform/widgets/Mensagens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QUuid>

namespace testing {

void resetSharedState()
{
    // The fixed user fields are assigned after uTotal::inicializa, so every test starts from its
    // fresh state with the same user.
    uTotal::inicializa();
    uTotal::CodigoUsuario = QStringLiteral("0001");
    uTotal::NomeUsuario = QStringLiteral("USUARIO DE TESTE");
    uTotal::CpfUsuario = QStringLiteral("529.982.247-25");
    aplicacao::reset();
}

namespace {

// The database of each structure made once per test process and copied for
// each test: making one runs hundreds of statements, each commit written
// through to the disk, while a copy of the closed file is a few megabytes.
QString modelo(schema::Generation generation)
{
    // Both statics live until the process ends, so each generation is built at most once and later
    // calls return the cached path.
    static QTemporaryDir pasta;
    static QHash<int, QString> feitos;
    const auto achado = feitos.constFind(int(generation));
    if (achado != feitos.constEnd())
        return *achado;
    if (!pasta.isValid())
        qFatal("pasta temporária do banco modelo não criada");
    const QString arquivo = pasta.filePath(generation == schema::Generation::Older ? QStringLiteral("ANTIGO.FDB")
                                                                                   : QStringLiteral("ATUAL.FDB"));
    schema::createDatabaseFile(arquivo, generation);
    feitos.insert(int(generation), arquivo);
    return arquivo;
}

} // namespace

TestDatabase::TestDatabase(Options options)
{
    resetSharedState();
    const QString origem =
        modelo(options == Options::Older ? schema::Generation::Older : schema::Generation::Current);
    // QFile::copy does not overwrite an existing file, so this needs the fresh per-test folder;
    // the model's permissions are carried over to the copy.
    if (!QFile::copy(origem, path()) || !QFile::setPermissions(path(), QFileInfo(origem).permissions()))
        qFatal("banco de teste não copiado do modelo");
    // With CurrentNoDm, m_dm stays null, and connection() dereferences it, so that option is only
    // for tests that connect by themselves.
    if (options != Options::CurrentNoDm) {
        m_dm = new TdmPrincipal();
        m_dm->Params[QStringLiteral("Database")] = path();
        m_dm->Params[QStringLiteral("ServerCharSet")] = QStringLiteral("WIN1252");
        m_dm->Open();
    }
}

TestDatabase::~TestDatabase()
{
    delete m_dm;
}

QString TestDatabase::path() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("QUORVANE.FDB"));
}

fb::ConnectParams TestDatabase::params() const
{
    fb::ConnectParams p;
    p.database = path();
    return p;
}

fb::Connection &TestDatabase::connection()
{
    return m_dm->VexoConnection;
}

// Opens an independent connection to the same file with only the database path set, apart from the
// data module's own connection.
std::unique_ptr<fb::Connection> TestDatabase::secondStation() const
{
    auto c = std::make_unique<fb::Connection>();
    c->open(params());
    return c;
}

bool serverAvailable()
{
    return !qEnvironmentVariableIsEmpty("QUORVANE_TEST_FB_HOST");
}

fb::ConnectParams serverParams(const QString &filePath)
{
    fb::ConnectParams p;
    // For a host value "srv" and the path "/tmp/a.fdb", the database string is "srv:/tmp/a.fdb".
    p.database = qEnvironmentVariable("QUORVANE_TEST_FB_HOST") + QStringLiteral(":") + filePath;
    p.user = QStringLiteral("SYSDBA");
    p.password = qEnvironmentVariable("QUORVANE_TEST_FB_PASSWORD");
    return p;
}

ServerDatabase::ServerDatabase()
{
    // The server runs as its own user: the folder must be open to it.
    m_folder = QDir::tempPath() + QStringLiteral("/quorvane-srv-") + QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(m_folder);
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const fb::ConnectParams p = params();
    fb::Connection::createDatabase(p);
    fb::Connection c;
    c.open(p);
    schema::build(c, schema::Generation::Current);
}

ServerDatabase::~ServerDatabase()
{
    // Failures while dropping are swallowed so that the folder is still removed and no exception
    // leaves the destructor.
    try {
        fb::Connection c;
        c.open(params());
        c.dropDatabase();
    } catch (...) {
    }
    QDir(m_folder).removeRecursively();
}

std::unique_ptr<TdmPrincipal> dmPeloRelay(const ServerDatabase &banco, int porta)
{
    const fb::ConnectParams p = banco.params();
    auto dm = std::make_unique<TdmPrincipal>();
    dm->Params[QStringLiteral("Database")] = QStringLiteral("127.0.0.1/%1:%2").arg(porta).arg(banco.filePath());
    dm->Params[QStringLiteral("User_Name")] = p.user;
    dm->Params[QStringLiteral("Password")] = p.password.value_or(QString());
    dm->Params[QStringLiteral("ServerCharSet")] = QStringLiteral("WIN1252");
    dm->Open();
    return dm;
}

void demoraNoCommit(fb::Connection &c, const QString &condicao)
{
    c.execute(QStringLiteral("CREATE SEQUENCE G_DEMORA"));
    // Whenever G_DEMORA reads 1 and the caller's condition holds, the commit steps the sequence
    // down by one and then spins for about 2000 ms, so each time the sequence is brought to 1 at
    // most one commit is slowed.
    c.execute(QStringLiteral("CREATE TRIGGER DEMORA_COMMIT ON TRANSACTION COMMIT AS "
                             "DECLARE T0 TIMESTAMP; DECLARE X BIGINT; "
                             "BEGIN "
                             "  IF (GEN_ID(G_DEMORA, 0) = 1 AND (%1)) THEN "
                             "  BEGIN "
                             "    X = GEN_ID(G_DEMORA, -1); "
                             "    T0 = CAST('NOW' AS TIMESTAMP); "
                             "    WHILE (DATEDIFF(MILLISECOND FROM T0 TO CAST('NOW' AS TIMESTAMP)) < 2000) DO X = X; "
                             "  END "
                             "END")
                  .arg(condicao));
}

QStringList codigosSemConta(fb::Connection &c, int quantos)
{
    QStringList codigos;
    while (codigos.size() < quantos) {
        // bounded excludes its upper limit, so codes run from 1000 to 9999; a code already picked,
        // or one that already has an account, is drawn again.
        const QString cod = QString::number(QRandomGenerator::global()->bounded(1000, 10000));
        if (!codigos.contains(cod) && !contas::existeConta(c, contas::nomeDaConta(cod)))
            codigos << cod;
    }
    return codigos;
}

int runProcess(const QString &program, const QStringList &args, const QByteArray &input, QByteArray *out,
               QByteArray *err, const QString &workDir)
{
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    if (!p.waitForStarted())
        return -1;
    // Closing the write channel after the input lets the child see end of input; the wait lasts at
    // most 120 s, and a crash is reported as -1.
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace testing

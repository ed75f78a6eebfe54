#pragma once

#include "platform/fb/Connection.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TdmPrincipal;

namespace testing {

// A fresh embedded database of the current (or older) structure in a
// temporary folder, with dmPrincipal connected to it and a test user logged
// in (CpfUsuario "529.982.247-25", NomeUsuario "USUARIO DE TESTE").
class TestDatabase
{
public:
    enum class Options { Current, Older, CurrentNoDm };
    explicit TestDatabase(Options options = Options::Current);
    ~TestDatabase();

    QString folder() const { return m_dir.path(); }
    QString path() const;               // the QUORVANE.FDB file
    fb::ConnectParams params() const;   // embedded parameters for a second connection
    fb::Connection &connection();       // dmPrincipal's connection
    // A second, independent connection to the same file ("another station").
    std::unique_ptr<fb::Connection> secondStation() const;

private:
    QTemporaryDir m_dir;
    TdmPrincipal *m_dm = nullptr;
};

// The Firebird server started by the test script on 127.0.0.1, if any.
bool serverAvailable();
fb::ConnectParams serverParams(const QString &filePath);
// A database created through the server in a folder the server can write.
class ServerDatabase
{
public:
    ServerDatabase();
    ~ServerDatabase();
    QString folder() const { return m_folder; }
    QString filePath() const { return m_folder + QStringLiteral("/QUORVANE.FDB"); }
    fb::ConnectParams params() const { return serverParams(filePath()); }

private:
    QString m_folder;
};

// dmPrincipal connected through a relay on this machine's `porta` to that
// server database, as a station whose link the relay can cut.
std::unique_ptr<TdmPrincipal> dmPeloRelay(const ServerDatabase &banco, int porta);

// The next commit whose `condicao` (a PSQL boolean) holds takes two seconds
// on the server, once per `ALTER SEQUENCE G_DEMORA RESTART WITH 1`: time
// to cut the link while the server commits. Attachments read database
// triggers when they open, so it is made before any of them.
void demoraNoCommit(fb::Connection &c, const QString &condicao);

// `quantos` different user codes (1000 to 9999) that have no account on the
// server `c` is attached to: server accounts outlive the test databases.
QStringList codigosSemConta(fb::Connection &c, int quantos);

// Resets the shared state to its defaults and logs the test user in.
void resetSharedState();

// Runs a command-line program with standard input; returns exit code.
int runProcess(const QString &program, const QStringList &args, const QByteArray &input = {},
               QByteArray *out = nullptr, QByteArray *err = nullptr, const QString &workDir = {});

} // namespace testing

#pragma once

#include "platform/fb/Connection.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testing {

// A fresh embedded database in a temporary folder for the platform layer's
// own tests: a handful of tables shaped like the stores' ones (or the DDL
// given), made the default connection of record sets while alive. It needs
// nothing of the program above the platform.
class BancoPlataforma
{
public:
    explicit BancoPlataforma(const QStringList &ddl = tabelasPadrao());
    ~BancoPlataforma();

    static QStringList tabelasPadrao();

    QString folder() const { return m_dir.path(); }
    QString caminho() const;
    fb::ConnectParams params() const;
    fb::Connection &connection() { return m_conexao; }
    // A second, independent connection to the same file ("another station").
    std::unique_ptr<fb::Connection> secondStation() const;

private:
    QTemporaryDir m_dir;
    fb::Connection m_conexao;
};

} // namespace testing

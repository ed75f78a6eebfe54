/*
 * Creates an embedded database file in its own temporary folder, opens one connection to it, runs
 * the given DDL statements in order and makes that connection the record sets' default until
 * destruction. Statements run one by one on that connection, so a statement that fails stops
 * construction. A second station opens a further connection to the same file.
 */
#include "support/platform/BancoPlataforma.h"

#include "platform/data/RecordSet.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace testing {

namespace {
// Typing stamps every register carries.
const QString Carimbos = QStringLiteral("DIGITADO VARCHAR(100), ALTERADO VARCHAR(100)");
}

// Nine tables, each with the two stamp columns; SAIDAS_ITENS references SAIDAS, so it must come
// after SAIDAS because statements run in list order.
QStringList BancoPlataforma::tabelasPadrao()
{
    return {
        u"CREATE TABLE TIPOUNIDADE (IDTIPO VARCHAR(2) NOT NULL PRIMARY KEY, TIPO VARCHAR(100), %1)"_s.arg(Carimbos),
        u"CREATE TABLE FORNECEDORES (IDFORNECEDOR VARCHAR(6) NOT NULL PRIMARY KEY, TIPO VARCHAR(1), "
        "FORNECEDOR VARCHAR(100), %1)"_s.arg(Carimbos),
        u"CREATE TABLE GRUPOSPRODUTOS (I_GRUPO INTEGER NOT NULL PRIMARY KEY, GRUPO VARCHAR(100), %1)"_s.arg(Carimbos),
        u"CREATE TABLE PRODUTOS (I_PRODUTO INTEGER NOT NULL PRIMARY KEY, PRODUTO VARCHAR(100), I_GRUPO INTEGER, "
        "N_ESTOQUEMINIMO NUMERIC(15,2), B_FOTO BLOB SUB_TYPE 0 SEGMENT SIZE 80, %1)"_s.arg(Carimbos),
        u"CREATE TABLE TIPOOPERACAO (I_TIPO INTEGER NOT NULL PRIMARY KEY, TIPO VARCHAR(100), %1)"_s.arg(Carimbos),
        u"CREATE TABLE ENTRADAS (I_REGISTRO INTEGER NOT NULL PRIMARY KEY, I_TIPO INTEGER, D_DATA DATE, "
        "N_TOTALNOTA NUMERIC(15,2), %1)"_s.arg(Carimbos),
        u"CREATE TABLE SAIDAS (I_REGISTRO INTEGER NOT NULL PRIMARY KEY, I_TIPO INTEGER, D_DATA DATE, %1)"_s.arg(Carimbos),
        u"CREATE TABLE SAIDAS_ITENS (I_REGISTRO INTEGER NOT NULL REFERENCES SAIDAS ON DELETE CASCADE, "
        "I_ITEM INTEGER NOT NULL, I_PRODUTO INTEGER, N_QUANT NUMERIC(15,2), %1, PRIMARY KEY (I_REGISTRO, I_ITEM))"_s
            .arg(Carimbos),
        u"CREATE TABLE REQUISICOES (I_REGISTRO INTEGER NOT NULL PRIMARY KEY, IDSETOR VARCHAR(6), D_DATA DATE, "
        "B_REQUISICAO BLOB SUB_TYPE 1 SEGMENT SIZE 80, %1)"_s.arg(Carimbos),
    };
}

BancoPlataforma::BancoPlataforma(const QStringList &ddl)
{
    // m_dir is constructed before this body runs, so the file is created inside a fresh folder.
    fb::Connection::createDatabase(params());
    m_conexao.open(params());
    for (const QString &sql : ddl)
        m_conexao.execute(sql);
    // The default captures this object; the destructor clears it so record sets never reach a
    // destroyed connection.
    dados::RecordSet::defineConexaoPadrao([this]() -> fb::Connection & { return m_conexao; });
}

BancoPlataforma::~BancoPlataforma()
{
    dados::RecordSet::defineConexaoPadrao({});
}

QString BancoPlataforma::caminho() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("PLATAFORMA.FDB"));
}

fb::ConnectParams BancoPlataforma::params() const
{
    // Only the database path is set; every other field keeps its default.
    fb::ConnectParams p;
    p.database = caminho();
    return p;
}

std::unique_ptr<fb::Connection> BancoPlataforma::secondStation() const
{
    // Each call opens a new connection that the caller owns.
    auto c = std::make_unique<fb::Connection>();
    c->open(params());
    return c;
}

} // namespace testing

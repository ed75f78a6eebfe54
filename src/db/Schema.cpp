#include "db/Schema.h"

#include "db/Contas.h"
#include "db/Historico.h"
#include "platform/fb/Connection.h"

#include <QFileInfo>
#include <QFile>

#include <tuple>

namespace schema {
namespace {

const QString CR = QStringLiteral("\r");

QString stamps()
{
    return QStringLiteral("    DIGITADO VARCHAR(100),\n    ALTERADO VARCHAR(100),\n");
}

QString table(const QString &name, const QString &columns, const QString &key)
{
    return QStringLiteral("CREATE TABLE %1 (\n%2%3    CONSTRAINT PK_%1 PRIMARY KEY (%4))")
        .arg(name, columns, stamps(), key);
}

QString personColumns(const QString &codeColumn, const QString &nameColumn)
{
    return QStringLiteral("    %1 VARCHAR(6) NOT NULL,\n"
                          "    %2 VARCHAR(100),\n"
                          "    TIPO VARCHAR(1),\n"
                          "    CPF VARCHAR(14),\n"
                          "    CNPJ VARCHAR(18),\n"
                          "    ENDERECO VARCHAR(100),\n"
                          "    NUMERO VARCHAR(10),\n"
                          "    COMPLEMENTO VARCHAR(50),\n"
                          "    BAIRRO VARCHAR(50),\n"
                          "    CEP VARCHAR(9),\n"
                          "    CIDADE VARCHAR(50),\n"
                          "    UF VARCHAR(2),\n"
                          "    DDDTELEFONE VARCHAR(3),\n"
                          "    TELEFONE VARCHAR(10),\n"
                          "    DDDCELULAR VARCHAR(3),\n"
                          "    CELULAR VARCHAR(10),\n"
                          "    EMAIL VARCHAR(100),\n"
                          "    SITE VARCHAR(100),\n")
        .arg(codeColumn, nameColumn);
}

QString fkEntradasCascade()
{
    return QStringLiteral("ALTER TABLE ENTRADAS_ITENS ADD CONSTRAINT FK_ENTRADAS_ITENS_1 FOREIGN KEY "
                          "(I_REGISTRO) REFERENCES ENTRADAS(I_REGISTRO) ON DELETE CASCADE ON UPDATE CASCADE;");
}

QString fkSaidasCascade()
{
    return QStringLiteral("ALTER TABLE SAIDAS_ITENS ADD CONSTRAINT FK_SAIDAS_ITENS_1 FOREIGN KEY "
                          "(I_REGISTRO) REFERENCES SAIDAS(I_REGISTRO) ON DELETE CASCADE ON UPDATE CASCADE;");
}

QString requisicoesTable()
{
    return QStringList{QStringLiteral("CREATE TABLE REQUISICOES ("),
                       QStringLiteral("    I_REGISTRO         INTEGER NOT NULL,"),
                       QStringLiteral("    IDREQUISITANTE     VARCHAR(6),"),
                       QStringLiteral("    IDSETOR            VARCHAR(6),"),
                       QStringLiteral("    D_DATA             DATE,"),
                       QStringLiteral("    B_REQUISICAO       BLOB SUB_TYPE 1 SEGMENT SIZE 80,"),
                       QStringLiteral("    D_ATENDIMENTO      DATE,"),
                       QStringLiteral("    DIGITADO           VARCHAR(100),"),
                       QStringLiteral("    ALTERADO           VARCHAR(100))")}
        .join(CR);
}

QString pkRequisicoes()
{
    return QStringLiteral("ALTER TABLE REQUISICOES ADD CONSTRAINT PK_REQUISICOES PRIMARY KEY (I_REGISTRO)");
}

// The product each supplier's own code was matched to on importing its NF-e.
QString fornecedoresProdutosTable()
{
    return QStringLiteral("CREATE TABLE FORNECEDORES_PRODUTOS (\n"
                          "    IDFORNECEDOR VARCHAR(6) NOT NULL,\n"
                          "    CPROD VARCHAR(60) NOT NULL,\n"
                          "    I_PRODUTO INTEGER,\n"
                          "    CONSTRAINT PK_FORNECEDORES_PRODUTOS PRIMARY KEY (IDFORNECEDOR, CPROD))");
}

QString triggerT3()
{
    return QStringList{QStringLiteral("CREATE TRIGGER ENTRADAS_ITENS_T3 FOR ENTRADAS_ITENS"),
                       QStringLiteral("ACTIVE BEFORE INSERT OR UPDATE POSITION 0"),
                       QStringLiteral("AS"),
                       QStringLiteral("BEGIN"),
                       // A total sent with the line stays when the unit value is that
                       // total over the quantity to the cent: a line of an NF-e keeps
                       // what it cost. Any other total is quantity times unit value.
                       QStringLiteral("  IF (NOT (NEW.N_TOTAL IS NOT NULL AND NEW.N_QUANT > 0 AND NEW.N_UNITARIO IS NOT NULL"),
                       QStringLiteral("      AND (INSERTING OR NEW.N_TOTAL IS DISTINCT FROM OLD.N_TOTAL"),
                       QStringLiteral("           OR (NEW.N_QUANT = OLD.N_QUANT AND NEW.N_UNITARIO = OLD.N_UNITARIO))"),
                       QStringLiteral("      AND ABS(NEW.N_TOTAL - NEW.N_QUANT * NEW.N_UNITARIO) * 200 <= NEW.N_QUANT)) THEN"),
                       QStringLiteral("    NEW.N_TOTAL = NEW.N_QUANT * NEW.N_UNITARIO;"),
                       QStringLiteral("END")}
        .join(CR);
}

QString totalTrigger(const QString &name, const QString &when, const QString &row)
{
    return QStringList{QStringLiteral("CREATE TRIGGER %1 FOR ENTRADAS_ITENS").arg(name),
                       QStringLiteral("ACTIVE %1 POSITION 0").arg(when),
                       QStringLiteral("AS"),
                       QStringLiteral("DECLARE VARIABLE RT1 NUMERIC(15,2);"),
                       QStringLiteral("BEGIN"),
                       QStringLiteral("  SELECT COALESCE(SUM(A.N_TOTAL),0) AS TOTAL1"),
                       QStringLiteral("  FROM ENTRADAS_ITENS A"),
                       QStringLiteral("  WHERE A.I_REGISTRO = %1.I_REGISTRO").arg(row),
                       QStringLiteral("  INTO :RT1;"),
                       QStringLiteral("  UPDATE ENTRADAS B"),
                       QStringLiteral("  SET B.N_TOTALNOTA  = :RT1"),
                       QStringLiteral("  WHERE B.I_REGISTRO = %1.I_REGISTRO;").arg(row),
                       QStringLiteral("END")}
        .join(CR);
}

// A statement that runs `ddl` only where `existe` finds nothing, so that the
// upgrade runs again without a failure.
QString seNao(const QString &existe, const QString &ddl)
{
    return QStringList{QStringLiteral("EXECUTE BLOCK AS"), QStringLiteral("BEGIN"),
                       QStringLiteral("  IF (NOT EXISTS (%1)) THEN").arg(existe),
                       QStringLiteral("    EXECUTE STATEMENT '%1';").arg(ddl), QStringLiteral("END")}
        .join(CR);
}

} // namespace

// Requisitions with their lines, served by issues: each step creates only
// what is missing, so the upgrade runs again without a failure.
QStringList requisicoesItensStatements()
{
    return {seNao(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'REQUISICOES_ITENS'"),
                  QStringLiteral("CREATE TABLE REQUISICOES_ITENS (\n"
                                 "    I_REGISTRO INTEGER NOT NULL,\n"
                                 "    I_ITEM INTEGER NOT NULL,\n"
                                 "    I_PRODUTO INTEGER NOT NULL,\n"
                                 "    N_QUANT NUMERIC(15,2) NOT NULL,\n"
                                 "    N_CANCELADA NUMERIC(15,2) DEFAULT 0 NOT NULL,\n"
                                 "    DIGITADO VARCHAR(100),\n"
                                 "    ALTERADO VARCHAR(100),\n"
                                 "    CONSTRAINT PK_REQUISICOES_ITENS PRIMARY KEY (I_REGISTRO, I_ITEM),\n"
                                 "    CONSTRAINT FK_REQUISICOES_ITENS_1 FOREIGN KEY (I_REGISTRO) REFERENCES "
                                 "REQUISICOES (I_REGISTRO) ON DELETE CASCADE ON UPDATE CASCADE,\n"
                                 "    CONSTRAINT FK_REQUISICOES_ITENS_2 FOREIGN KEY (I_PRODUTO) REFERENCES "
                                 "PRODUTOS (I_PRODUTO),\n"
                                 "    CONSTRAINT UQ_REQUISICOES_ITENS_PRODUTO UNIQUE (I_REGISTRO, I_PRODUTO),\n"
                                 "    CONSTRAINT CK_REQUISICOES_ITENS_QUANT CHECK (N_QUANT > 0),\n"
                                 "    CONSTRAINT CK_REQUISICOES_ITENS_CANCELADA CHECK (N_CANCELADA >= 0))")),
            seNao(QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'SAIDAS' "
                                 "AND RDB$FIELD_NAME = 'I_REQUISICAO'"),
                  QStringLiteral("ALTER TABLE SAIDAS ADD I_REQUISICAO INTEGER")),
            // No cascade: a requisition that issues answer stays.
            seNao(QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = "
                                 "'FK_SAIDAS_REQUISICAO'"),
                  QStringLiteral("ALTER TABLE SAIDAS ADD CONSTRAINT FK_SAIDAS_REQUISICAO FOREIGN KEY "
                                 "(I_REQUISICAO) REFERENCES REQUISICOES (I_REGISTRO)"))};
}

QString stockIndexes()
{
    // One statement that creates only the missing ones: the upgrade can run
    // again on a database that has them, without a failure.
    QStringList s{QStringLiteral("EXECUTE BLOCK AS"), QStringLiteral("BEGIN")};
    for (const auto &[name, table, column] :
         {std::tuple{"IX_ENTRADAS_ITENS_PRODUTO", "ENTRADAS_ITENS", "I_PRODUTO"},
          std::tuple{"IX_SAIDAS_ITENS_PRODUTO", "SAIDAS_ITENS", "I_PRODUTO"},
          std::tuple{"IX_ENTRADAS_DATA", "ENTRADAS", "D_DATA"}, std::tuple{"IX_SAIDAS_DATA", "SAIDAS", "D_DATA"}}) {
        s << QStringLiteral("  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = '%1')) THEN")
                 .arg(QLatin1String(name))
          << QStringLiteral("    EXECUTE STATEMENT 'CREATE INDEX %1 ON %2 (%3)';")
                 .arg(QLatin1String(name), QLatin1String(table), QLatin1String(column));
    }
    s << QStringLiteral("END");
    return s.join(CR);
}

QString orgaoAssinaturas()
{
    // Names printed under the signature lines of the stock reports; added
    // only where missing, so the upgrade can run again.
    QStringList s{QStringLiteral("EXECUTE BLOCK AS"), QStringLiteral("BEGIN")};
    for (const char *coluna : {"ALMOXARIFE", "CONTADOR"})
        s << QStringLiteral("  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'ORGAO' "
                            "AND RDB$FIELD_NAME = '%1')) THEN")
                 .arg(QLatin1String(coluna))
          << QStringLiteral("    EXECUTE STATEMENT 'ALTER TABLE ORGAO ADD %1 VARCHAR(100)';").arg(QLatin1String(coluna));
    s << QStringLiteral("END");
    return s.join(CR);
}

QString invoiceTotalLimit()
{
    // The invoice total has the 15 digits of its column: a line that would
    // push it beyond them is refused by the database itself, whichever
    // station saved the lines before it. Added once, so the upgrade can run
    // again.
    return QStringList{QStringLiteral("EXECUTE BLOCK AS"), QStringLiteral("BEGIN"),
                       QStringLiteral("  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE "
                                      "RDB$CONSTRAINT_NAME = '%1')) THEN")
                           .arg(QLatin1String(InvoiceTotalCheck)),
                       QStringLiteral("    EXECUTE STATEMENT 'ALTER TABLE ENTRADAS ADD CONSTRAINT %1 CHECK "
                                      "(N_TOTALNOTA IS NULL OR N_TOTALNOTA BETWEEN -9999999999999.99 AND "
                                      "9999999999999.99)';")
                           .arg(QLatin1String(InvoiceTotalCheck)),
                       QStringLiteral("END")}
        .join(CR);
}

// The NF-e import's own structure, for new databases and the upgrade alike:
// the factor between a supplier's unit and the product's, remembered with the
// supplier's code, the note's access key on its entry, and the line total
// that keeps what an invoice line cost.
QStringList nfeStatements()
{
    return QStringList{QStringLiteral("ALTER TABLE FORNECEDORES_PRODUTOS ADD N_FATOR NUMERIC(15,4)"),
                       // The access key (infNFe/@Id) of the NF-e an entry was imported from.
                       QStringLiteral("ALTER TABLE ENTRADAS ADD CHAVENFE VARCHAR(44)"),
                       triggerT3().replace(QStringLiteral("CREATE TRIGGER"), QStringLiteral("CREATE OR ALTER TRIGGER"))}
           + nfeVinculosStatements();
}

// A supplier's remembered codes go with the supplier (and with the product
// they name): a number taken again by another supplier or product starts
// with none. One access key per entry, whichever station imports the note.
// Each step checks first, so the upgrade can run again.
QStringList nfeVinculosStatements()
{
    const QString fk = QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = '%1'");
    return {// Codes left by suppliers and products deleted before the keys existed.
            QStringLiteral("DELETE FROM FORNECEDORES_PRODUTOS A WHERE NOT EXISTS (SELECT 1 FROM FORNECEDORES F "
                           "WHERE F.IDFORNECEDOR = A.IDFORNECEDOR) OR (A.I_PRODUTO IS NOT NULL AND NOT EXISTS "
                           "(SELECT 1 FROM PRODUTOS P WHERE P.I_PRODUTO = A.I_PRODUTO))"),
            seNao(fk.arg(QStringLiteral("FK_FORNECEDORES_PRODUTOS_1")),
                  QStringLiteral("ALTER TABLE FORNECEDORES_PRODUTOS ADD CONSTRAINT FK_FORNECEDORES_PRODUTOS_1 FOREIGN "
                                 "KEY (IDFORNECEDOR) REFERENCES FORNECEDORES (IDFORNECEDOR) ON DELETE CASCADE ON "
                                 "UPDATE CASCADE")),
            seNao(fk.arg(QStringLiteral("FK_FORNECEDORES_PRODUTOS_2")),
                  QStringLiteral("ALTER TABLE FORNECEDORES_PRODUTOS ADD CONSTRAINT FK_FORNECEDORES_PRODUTOS_2 FOREIGN "
                                 "KEY (I_PRODUTO) REFERENCES PRODUTOS (I_PRODUTO) ON DELETE CASCADE ON UPDATE CASCADE")),
            // Not over entries that already hold one key twice: those stay for
            // the clerk to sort out, and the upgrade does not fail on them.
            QStringList{QStringLiteral("EXECUTE BLOCK AS"), QStringLiteral("BEGIN"),
                        QStringLiteral("  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                                       "'UQ_ENTRADAS_CHAVENFE') AND NOT EXISTS (SELECT CHAVENFE FROM ENTRADAS WHERE "
                                       "CHAVENFE IS NOT NULL GROUP BY CHAVENFE HAVING COUNT(*) > 1)) THEN"),
                        QStringLiteral("    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UQ_ENTRADAS_CHAVENFE ON ENTRADAS "
                                       "(CHAVENFE)';"),
                        QStringLiteral("END")}
                .join(CR)};
}

// The products' versions: every transaction that adds, changes or deletes
// products leaves one narrow row here (its trigger writes it once per
// transaction, and again when a failed statement undid it). A station that
// keeps the product list knows it is current by counting these rows, a few
// pages, instead of reading every product; a row becomes visible only with
// the products its transaction changed. Each step checks first, so the
// upgrade can run again.
QStringList produtosVersoesStatements()
{
    const QString tabela = QLatin1String(ProductVersionsTable);
    const QString gerador = QStringLiteral("GEN_") + tabela;
    return {seNao(QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = '%1'").arg(gerador),
                  QStringLiteral("CREATE SEQUENCE %1").arg(gerador)),
            seNao(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'").arg(tabela),
                  QStringLiteral("CREATE TABLE %1 (I_VERSAO BIGINT NOT NULL, CONSTRAINT PK_%1 PRIMARY KEY "
                                 "(I_VERSAO))")
                      .arg(tabela)),
            QStringList{QStringLiteral("CREATE OR ALTER TRIGGER %1_T1 FOR PRODUTOS").arg(tabela),
                        QStringLiteral("ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0"),
                        QStringLiteral("AS"),
                        QStringLiteral("DECLARE VARIABLE V BIGINT;"),
                        QStringLiteral("BEGIN"),
                        QStringLiteral("  V = RDB$GET_CONTEXT('USER_TRANSACTION', '%1');").arg(tabela),
                        QStringLiteral("  IF (V IS NULL OR NOT EXISTS (SELECT 1 FROM %1 WHERE I_VERSAO = :V)) THEN")
                            .arg(tabela),
                        QStringLiteral("  BEGIN"),
                        QStringLiteral("    V = NEXT VALUE FOR %1;").arg(gerador),
                        QStringLiteral("    INSERT INTO %1 (I_VERSAO) VALUES (:V);").arg(tabela),
                        QStringLiteral("    RDB$SET_CONTEXT('USER_TRANSACTION', '%1', :V);").arg(tabela),
                        QStringLiteral("  END"),
                        QStringLiteral("END")}
                .join(CR)};
}

QString productVersionSql()
{
    return QStringLiteral("SELECT COUNT(*), MAX(A.I_VERSAO) FROM %1 A").arg(QLatin1String(ProductVersionsTable));
}

QStringList upgradeStatements()
{
    return QStringList{QStringLiteral("ALTER TABLE ENTRADAS_ITENS DROP CONSTRAINT FK_ENTRADAS_ITENS_1"),
            fkEntradasCascade(),
            QStringLiteral("ALTER TABLE SAIDAS_ITENS DROP CONSTRAINT FK_SAIDAS_ITENS_1"),
            fkSaidasCascade(),
            QStringLiteral("ALTER TABLE PRODUTOS ADD CBARRAS VARCHAR(50)"),
            requisicoesTable(),
            pkRequisicoes(),
            // Room for the password hashes that replace the scrambled passwords.
            QStringLiteral("ALTER TABLE USUARIOS ALTER SENHA TYPE VARCHAR(128)"),
            QStringLiteral("ALTER TABLE USUARIOS ALTER CONFIRMA TYPE VARCHAR(128)"),
            // Stock balances read the lines of a product and the documents of a period.
            stockIndexes(),
            fornecedoresProdutosTable(),
            orgaoAssinaturas(),
            invoiceTotalLimit()}
           + requisicoesItensStatements() + nfeStatements() + produtosVersoesStatements();
}

QStringList refactorStatements()
{
    return {QStringLiteral(" DROP TRIGGER ENTRADAS_ITENS_T3"),
            triggerT3(),
            QStringLiteral(" DROP TRIGGER ENTRADAS_ITENS_T1"),
            totalTrigger(QStringLiteral("ENTRADAS_ITENS_T1"), QStringLiteral("AFTER INSERT OR UPDATE"),
                         QStringLiteral("NEW")),
            QStringLiteral(" DROP TRIGGER ENTRADAS_ITENS_T2"),
            totalTrigger(QStringLiteral("ENTRADAS_ITENS_T2"), QStringLiteral("AFTER DELETE"),
                         QStringLiteral("OLD"))};
}

QStringList createStatements(Generation generation)
{
    const bool current = generation == Generation::Current;
    // Passwords are stored as Argon2id hash strings in the current structure.
    const QString passwordWidth = current ? QStringLiteral("128") : QStringLiteral("20");
    QStringList s;
    s << table(QStringLiteral("USUARIOS"),
               QStringLiteral("    IDUSUARIO VARCHAR(4) NOT NULL,\n"
                              "    USUARIO VARCHAR(100),\n"
                              "    CPF VARCHAR(14),\n"
                              "    SENHA VARCHAR(%1),\n"
                              "    CONFIRMA VARCHAR(%1),\n"
                              "    NIVEL VARCHAR(50),\n")
                   .arg(passwordWidth),
               QStringLiteral("IDUSUARIO"));
    s << table(QStringLiteral("ORGAO"),
               QStringLiteral("    CNPJ VARCHAR(18) NOT NULL,\n"
                              "    ORGAO VARCHAR(100),\n"
                              "    SECRETARIA VARCHAR(100),\n"
                              "    SETOR VARCHAR(100),\n"
                              "    ENDERECO VARCHAR(100),\n"
                              "    NUMERO VARCHAR(10),\n"
                              "    COMPLEMENTO VARCHAR(50),\n"
                              "    BAIRRO VARCHAR(50),\n"
                              "    MUNICIPIO VARCHAR(50),\n"
                              "    ESTADO VARCHAR(50),\n"
                              "    UF VARCHAR(2),\n"
                              "    CEP VARCHAR(9),\n"
                              "    TELEFONE VARCHAR(20),\n"
                              "    EMAIL VARCHAR(100),\n"
                              "    SITE VARCHAR(100),\n"
                              "    GESTOR VARCHAR(100),\n"
                              "    GESTOR_CPF VARCHAR(14),\n"
                              "    GESTOR_TRATAMENTO VARCHAR(20),\n"
                              "    B_SIMBOLO BLOB SUB_TYPE 0 SEGMENT SIZE 80,\n"),
               QStringLiteral("CNPJ"));
    s << table(QStringLiteral("TIPOUNIDADE"),
               QStringLiteral("    IDTIPO VARCHAR(2) NOT NULL,\n    TIPO VARCHAR(100),\n"), QStringLiteral("IDTIPO"));
    s << table(QStringLiteral("UNIDADES"),
               QStringLiteral("    IDUNIDADE VARCHAR(4) NOT NULL,\n"
                              "    UNIDADE VARCHAR(100),\n"
                              "    IDTIPO VARCHAR(2),\n"
                              "    CNPJ VARCHAR(18),\n"
                              "    CODIGOUA VARCHAR(4),\n"),
               QStringLiteral("IDUNIDADE"));
    s << table(QStringLiteral("SETORES"),
               QStringLiteral("    IDSETOR VARCHAR(6) NOT NULL,\n"
                              "    SETOR VARCHAR(100),\n"
                              "    IDUNIDADE VARCHAR(4),\n"),
               QStringLiteral("IDSETOR"));
    s << table(QStringLiteral("FORNECEDORES"),
               personColumns(QStringLiteral("IDFORNECEDOR"), QStringLiteral("FORNECEDOR")),
               QStringLiteral("IDFORNECEDOR"));
    s << table(QStringLiteral("REQUISITANTES"),
               personColumns(QStringLiteral("IDREQUISITANTE"), QStringLiteral("REQUISITANTE")),
               QStringLiteral("IDREQUISITANTE"));
    s << table(QStringLiteral("GRUPOSPRODUTOS"),
               QStringLiteral("    I_GRUPO INTEGER NOT NULL,\n    GRUPO VARCHAR(100),\n"), QStringLiteral("I_GRUPO"));
    s << table(QStringLiteral("PRODUTOS"),
               QStringLiteral("    I_PRODUTO INTEGER NOT NULL,\n"
                              "    PRODUTO VARCHAR(100),\n"
                              "    I_GRUPO INTEGER,\n"
                              "    UNIDADE VARCHAR(20),\n"
                              "    N_ESTOQUEMINIMO NUMERIC(15,2),\n"
                              "    N_ESTOQUEMAXIMO NUMERIC(15,2),\n"
                              "    B_FOTO BLOB SUB_TYPE 0 SEGMENT SIZE 80,\n")
                   + (current ? QStringLiteral("    CBARRAS VARCHAR(50),\n") : QString()),
               QStringLiteral("I_PRODUTO"));
    s << table(QStringLiteral("TIPOOPERACAO"),
               QStringLiteral("    I_TIPO INTEGER NOT NULL,\n    TIPO VARCHAR(100),\n"), QStringLiteral("I_TIPO"));
    s << table(QStringLiteral("ENTRADAS"),
               QStringLiteral("    I_REGISTRO INTEGER NOT NULL,\n"
                              "    I_TIPO INTEGER,\n"
                              "    D_DATA DATE,\n"
                              "    IDFORNECEDOR VARCHAR(6),\n"
                              "    NOTANUMERO VARCHAR(30),\n"
                              "    D_NOTA DATE,\n"
                              "    N_TOTALNOTA NUMERIC(15,2),\n"),
               QStringLiteral("I_REGISTRO"));
    s << table(QStringLiteral("ENTRADAS_ITENS"),
               QStringLiteral("    I_REGISTRO INTEGER NOT NULL,\n"
                              "    I_ITEM INTEGER NOT NULL,\n"
                              "    I_PRODUTO INTEGER,\n"
                              "    N_QUANT NUMERIC(15,2),\n"
                              "    N_UNITARIO NUMERIC(15,2),\n"
                              "    N_TOTAL NUMERIC(15,2),\n"),
               QStringLiteral("I_REGISTRO, I_ITEM"));
    s << table(QStringLiteral("SAIDAS"),
               QStringLiteral("    I_REGISTRO INTEGER NOT NULL,\n"
                              "    I_TIPO INTEGER,\n"
                              "    D_DATA DATE,\n"
                              "    IDREQUISITANTE VARCHAR(6),\n"
                              "    IDSETOR VARCHAR(6),\n"
                              "    REQUISICAONUMERO VARCHAR(12),\n"
                              "    D_REQUISICAO DATE,\n"),
               QStringLiteral("I_REGISTRO"));
    s << table(QStringLiteral("SAIDAS_ITENS"),
               QStringLiteral("    I_REGISTRO INTEGER NOT NULL,\n"
                              "    I_ITEM INTEGER NOT NULL,\n"
                              "    I_PRODUTO INTEGER,\n"
                              "    N_QUANT NUMERIC(15,2),\n"),
               QStringLiteral("I_REGISTRO, I_ITEM"));
    if (!current) {
        // The older program declared the item keys without cascading rules.
        s << QStringLiteral("ALTER TABLE ENTRADAS_ITENS ADD CONSTRAINT FK_ENTRADAS_ITENS_1 FOREIGN KEY "
                            "(I_REGISTRO) REFERENCES ENTRADAS(I_REGISTRO)");
        s << QStringLiteral("ALTER TABLE SAIDAS_ITENS ADD CONSTRAINT FK_SAIDAS_ITENS_1 FOREIGN KEY "
                            "(I_REGISTRO) REFERENCES SAIDAS(I_REGISTRO)");
    }
    return s;
}

void build(fb::Connection &connection, Generation generation)
{
    for (const QString &sql : createStatements(generation))
        connection.execute(sql);
    if (generation == Generation::Older)
        return;
    // The current structure is the older one after both procedures; the
    // drops would fail on a new database, so only the creations run here.
    connection.execute(fkEntradasCascade());
    connection.execute(fkSaidasCascade());
    connection.execute(requisicoesTable());
    connection.execute(pkRequisicoes());
    connection.execute(fornecedoresProdutosTable());
    const QStringList triggers = refactorStatements();
    for (int i = 1; i < triggers.size(); i += 2)
        connection.execute(triggers.at(i));
    connection.execute(stockIndexes());
    connection.execute(orgaoAssinaturas());
    connection.execute(invoiceTotalLimit());
    for (const QString &sql : requisicoesItensStatements())
        connection.execute(sql);
    for (const QString &sql : nfeStatements())
        connection.execute(sql);
    for (const QString &sql : produtosVersoesStatements())
        connection.execute(sql);
    buildHistory(connection);
}

void buildHistory(fb::Connection &connection)
{
    // Last: the history's triggers are made from the tables that exist now.
    historico::instala(connection);
    buildAccountRoles(connection);
}

void buildAccountRoles(fb::Connection &connection)
{
    // The clerks' role gets its rights on the tables there are now.
    contas::instala(connection);
}

void createDatabaseFile(const QString &path, Generation generation, const QString &user, const QString &password)
{
    if (QFileInfo::exists(path))
        throw fb::Error(QStringLiteral("O arquivo \"%1\" já existe; nenhum banco foi criado.").arg(path));
    fb::ConnectParams params;
    params.database = path;
    params.user = user;
    if (!password.isEmpty())
        params.password = password;
    fb::Connection::createDatabase(params);
    try {
        fb::Connection c;
        c.open(params);
        try {
            build(c, generation);
        } catch (...) {
            c.dropDatabase();
            throw;
        }
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

QStringList currentTables()
{
    return {QStringLiteral("USUARIOS"),     QStringLiteral("ORGAO"),          QStringLiteral("TIPOUNIDADE"),
            QStringLiteral("UNIDADES"),     QStringLiteral("SETORES"),        QStringLiteral("FORNECEDORES"),
            QStringLiteral("REQUISITANTES"), QStringLiteral("GRUPOSPRODUTOS"), QStringLiteral("PRODUTOS"),
            QStringLiteral("TIPOOPERACAO"), QStringLiteral("ENTRADAS"),       QStringLiteral("ENTRADAS_ITENS"),
            QStringLiteral("SAIDAS"),       QStringLiteral("SAIDAS_ITENS"),   QStringLiteral("REQUISICOES"),
            QStringLiteral("FORNECEDORES_PRODUTOS"), QStringLiteral("REQUISICOES_ITENS")};
}

} // namespace schema

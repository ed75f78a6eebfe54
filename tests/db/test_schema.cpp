/*
 * Checks the database layout the test fixture builds, current and older, by reading the Firebird
 * system tables back into plain strings and comparing them with a reference. The reference comes
 * from expectedCurrent. olderStructure builds the older layout by removing tables and columns from
 * that reference. The upgrade test runs the upgrade and refactor statements twice on an older
 * database, then the history statements, and compares the result with the reference again. The
 * other tests check behaviour: the totals triggers, cascading keys, accented text, and product
 * version rows written by transactions on two stations.
 */
#include "support/platform/TesteMain.h"
#include "app/Senhas.h"
#include "app/uTotal.h"
#include "db/Historico.h"
#include "db/Schema.h"
#include "support/Fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {

// "COLUMN TYPE[ NOT NULL]" of every column of a table, in position order,
// read back from the system tables.
QStringList columnsOf(fb::Connection &c, const QString &table)
{
    // Columns 0 to 8 of this query are read by index below. COALESCE lets a column's own NULL flag
    // win over its domain's, and treats an unset flag as nullable. The LEFT JOIN keeps columns
    // whose domain matches no character set row.
    const fb::ResultSet r = c.select(QStringLiteral(
        "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$CHARACTER_LENGTH, "
        "F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE, COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
        "F.RDB$SEGMENT_LENGTH, TRIM(CS.RDB$CHARACTER_SET_NAME) "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
        "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"),
        {table});
    QStringList out;
    for (const auto &row : r.rows) {
        QString type;
        // Turns the numeric field type into the DDL spelling used in expectedCurrent. An unknown
        // code becomes "TYPE<n>", so a comparison fails and shows the code instead of silently
        // matching.
        switch (row.at(1).toInt()) {
        case 8: type = QStringLiteral("INTEGER"); break;
        case 12: type = QStringLiteral("DATE"); break;
        case 35: type = QStringLiteral("TIMESTAMP"); break;
        case 14: type = QStringLiteral("CHAR(%1)").arg(row.at(3).toInt()); break;
        case 37:
            type = QStringLiteral("VARCHAR(%1)").arg(row.at(3).toInt());
            // WIN1252 is the database default (currentStructure asserts it), so only a different
            // set is appended; a UTF8 column of length 10 would read "VARCHAR(10) UTF8".
            if (row.at(8).toString() != QLatin1String("WIN1252"))
                type += QStringLiteral(" ") + row.at(8).toString();
            break;
        case 16:
            // A type-16 field with precision and scale both 0 is a plain BIGINT. Otherwise it is
            // NUMERIC, and the stored scale is negated: precision 15 with scale -2 gives
            // "NUMERIC(15,2)".
            if (row.at(4).toInt() == 0 && row.at(5).toInt() == 0) {
                type = QStringLiteral("BIGINT");
                break;
            }
            type = QStringLiteral("NUMERIC(%1,%2)").arg(row.at(4).toInt()).arg(-row.at(5).toInt());
            break;
        case 261:
            type = QStringLiteral("BLOB SUB_TYPE %1").arg(row.at(2).toInt());
            // Only sub type 1 carries its segment size, as in "BLOB SUB_TYPE 1 SEGMENT SIZE 80".
            // Sub type 0 stays bare, like B_FOTO.
            if (row.at(2).toInt() == 1)
                type += QStringLiteral(" SEGMENT SIZE %1").arg(row.at(7).toInt());
            break;
        default: type = QStringLiteral("TYPE%1").arg(row.at(1).toInt());
        }
        // Any nonzero flag adds " NOT NULL", giving strings like "IDUSUARIO VARCHAR(4) NOT NULL".
        out << row.at(0).toString() + QLatin1Char(' ') + type + (row.at(6).toInt() ? QStringLiteral(" NOT NULL") : QString());
    }
    return out;
}

// These are the two trailing columns shared by most tables in expectedCurrent. REQUISICOES spells
// them out itself, and FORNECEDORES_PRODUTOS, HISTORICO and PRODUTOS_VERSOES go without them.
QStringList stamps()
{
    return {QStringLiteral("DIGITADO VARCHAR(100)"), QStringLiteral("ALTERADO VARCHAR(100)")};
}

// FORNECEDORES and REQUISITANTES share this layout and differ only in the key and name column
// names. Only the key is NOT NULL.
QStringList person(const QString &code, const QString &name)
{
    return QStringList{code + QStringLiteral(" VARCHAR(6) NOT NULL"), name + QStringLiteral(" VARCHAR(100)"),
                       QStringLiteral("TIPO VARCHAR(1)"), QStringLiteral("CPF VARCHAR(14)"),
                       QStringLiteral("CNPJ VARCHAR(18)"), QStringLiteral("ENDERECO VARCHAR(100)"),
                       QStringLiteral("NUMERO VARCHAR(10)"), QStringLiteral("COMPLEMENTO VARCHAR(50)"),
                       QStringLiteral("BAIRRO VARCHAR(50)"), QStringLiteral("CEP VARCHAR(9)"),
                       QStringLiteral("CIDADE VARCHAR(50)"), QStringLiteral("UF VARCHAR(2)"),
                       QStringLiteral("DDDTELEFONE VARCHAR(3)"), QStringLiteral("TELEFONE VARCHAR(10)"),
                       QStringLiteral("DDDCELULAR VARCHAR(3)"), QStringLiteral("CELULAR VARCHAR(10)"),
                       QStringLiteral("EMAIL VARCHAR(100)"), QStringLiteral("SITE VARCHAR(100)")}
           + stamps();
}

// The expected structure, written out column by column.
QMap<QString, QStringList> expectedCurrent()
{
    // QMap keeps its keys sorted, so expected.keys() comes out alphabetical and can be compared
    // directly with userTables, which orders by name.
    QMap<QString, QStringList> t;
    t[QStringLiteral("USUARIOS")] = QStringList{"IDUSUARIO VARCHAR(4) NOT NULL", "USUARIO VARCHAR(100)",
                                                "CPF VARCHAR(14)", "SENHA VARCHAR(128)", "CONFIRMA VARCHAR(128)",
                                                "NIVEL VARCHAR(50)"} + stamps();
    // ALMOXARIFE and CONTADOR follow the stamps. The upgraded database has them in that place too,
    // since the upgrade test compares ORGAO without reordering it.
    t[QStringLiteral("ORGAO")] =
        QStringList{"CNPJ VARCHAR(18) NOT NULL", "ORGAO VARCHAR(100)", "SECRETARIA VARCHAR(100)", "SETOR VARCHAR(100)",
                    "ENDERECO VARCHAR(100)", "NUMERO VARCHAR(10)", "COMPLEMENTO VARCHAR(50)", "BAIRRO VARCHAR(50)",
                    "MUNICIPIO VARCHAR(50)", "ESTADO VARCHAR(50)", "UF VARCHAR(2)", "CEP VARCHAR(9)",
                    "TELEFONE VARCHAR(20)", "EMAIL VARCHAR(100)", "SITE VARCHAR(100)", "GESTOR VARCHAR(100)",
                    "GESTOR_CPF VARCHAR(14)", "GESTOR_TRATAMENTO VARCHAR(20)", "B_SIMBOLO BLOB SUB_TYPE 0"}
        + stamps() + QStringList{"ALMOXARIFE VARCHAR(100)", "CONTADOR VARCHAR(100)"};
    // Key widths differ per table (2, 4 or 6 characters). The same widths recur wherever another
    // table refers to that key, such as IDTIPO VARCHAR(2) in UNIDADES.
    t[QStringLiteral("TIPOUNIDADE")] = QStringList{"IDTIPO VARCHAR(2) NOT NULL", "TIPO VARCHAR(100)"} + stamps();
    t[QStringLiteral("UNIDADES")] = QStringList{"IDUNIDADE VARCHAR(4) NOT NULL", "UNIDADE VARCHAR(100)",
                                                "IDTIPO VARCHAR(2)", "CNPJ VARCHAR(18)", "CODIGOUA VARCHAR(4)"}
                                    + stamps();
    t[QStringLiteral("SETORES")] =
        QStringList{"IDSETOR VARCHAR(6) NOT NULL", "SETOR VARCHAR(100)", "IDUNIDADE VARCHAR(4)"} + stamps();
    t[QStringLiteral("FORNECEDORES")] = person(QStringLiteral("IDFORNECEDOR"), QStringLiteral("FORNECEDOR"));
    t[QStringLiteral("REQUISITANTES")] = person(QStringLiteral("IDREQUISITANTE"), QStringLiteral("REQUISITANTE"));
    t[QStringLiteral("GRUPOSPRODUTOS")] = QStringList{"I_GRUPO INTEGER NOT NULL", "GRUPO VARCHAR(100)"} + stamps();
    // Here CBARRAS sits before the stamps. An upgraded database has it last, so
    // upgradeBringsOlderToCurrent moves it to index 7 before comparing.
    t[QStringLiteral("PRODUTOS")] =
        QStringList{"I_PRODUTO INTEGER NOT NULL", "PRODUTO VARCHAR(100)", "I_GRUPO INTEGER", "UNIDADE VARCHAR(20)",
                    "N_ESTOQUEMINIMO NUMERIC(15,2)", "N_ESTOQUEMAXIMO NUMERIC(15,2)", "B_FOTO BLOB SUB_TYPE 0",
                    "CBARRAS VARCHAR(50)"}
        + stamps();
    t[QStringLiteral("TIPOOPERACAO")] = QStringList{"I_TIPO INTEGER NOT NULL", "TIPO VARCHAR(100)"} + stamps();
    // CHAVENFE comes after the stamps and is one of the columns olderStructure strips.
    t[QStringLiteral("ENTRADAS")] =
        QStringList{"I_REGISTRO INTEGER NOT NULL", "I_TIPO INTEGER", "D_DATA DATE", "IDFORNECEDOR VARCHAR(6)",
                    "NOTANUMERO VARCHAR(30)", "D_NOTA DATE", "N_TOTALNOTA NUMERIC(15,2)"}
        + stamps() + QStringList{"CHAVENFE VARCHAR(44)"};
    t[QStringLiteral("ENTRADAS_ITENS")] =
        QStringList{"I_REGISTRO INTEGER NOT NULL", "I_ITEM INTEGER NOT NULL", "I_PRODUTO INTEGER",
                    "N_QUANT NUMERIC(15,2)", "N_UNITARIO NUMERIC(15,2)", "N_TOTAL NUMERIC(15,2)"}
        + stamps();
    // I_REQUISICAO comes after the stamps; the older layout lacks it, along with REQUISICOES
    // itself.
    t[QStringLiteral("SAIDAS")] =
        QStringList{"I_REGISTRO INTEGER NOT NULL", "I_TIPO INTEGER", "D_DATA DATE", "IDREQUISITANTE VARCHAR(6)",
                    "IDSETOR VARCHAR(6)", "REQUISICAONUMERO VARCHAR(12)", "D_REQUISICAO DATE"}
        + stamps() + QStringList{"I_REQUISICAO INTEGER"};
    t[QStringLiteral("SAIDAS_ITENS")] = QStringList{"I_REGISTRO INTEGER NOT NULL", "I_ITEM INTEGER NOT NULL",
                                                    "I_PRODUTO INTEGER", "N_QUANT NUMERIC(15,2)"}
                                        + stamps();
    // This table writes the stamp columns literally after D_ATENDIMENTO instead of calling
    // stamps(); the result is the same strings.
    t[QStringLiteral("REQUISICOES")] =
        QStringList{"I_REGISTRO INTEGER NOT NULL", "IDREQUISITANTE VARCHAR(6)", "IDSETOR VARCHAR(6)", "D_DATA DATE",
                    "B_REQUISICAO BLOB SUB_TYPE 1 SEGMENT SIZE 80", "D_ATENDIMENTO DATE", "DIGITADO VARCHAR(100)",
                    "ALTERADO VARCHAR(100)"};
    // This table has no stamp columns. Its key is the pair IDFORNECEDOR,CPROD, which the upgrade
    // test checks through primaryKey.
    t[QStringLiteral("FORNECEDORES_PRODUTOS")] =
        QStringList{"IDFORNECEDOR VARCHAR(6) NOT NULL", "CPROD VARCHAR(60) NOT NULL", "I_PRODUTO INTEGER",
                    "N_FATOR NUMERIC(15,4)"};
    // Unlike the other item tables, the product, quantity and cancelled quantity are all NOT NULL
    // here.
    t[QStringLiteral("REQUISICOES_ITENS")] =
        QStringList{"I_REGISTRO INTEGER NOT NULL", "I_ITEM INTEGER NOT NULL", "I_PRODUTO INTEGER NOT NULL",
                    "N_QUANT NUMERIC(15,2) NOT NULL", "N_CANCELADA NUMERIC(15,2) NOT NULL"}
        + stamps();
    // The change history, written by triggers only.
    t[QStringLiteral("HISTORICO")] =
        QStringList{"I_HISTORICO BIGINT NOT NULL", "D_MOMENTO TIMESTAMP", "USUARIO VARCHAR(31)", "ESTACAO VARCHAR(100)",
                    "TABELA VARCHAR(31)", "CHAVE VARCHAR(100)", "OPERACAO CHAR(1)",
                    "B_ANTES BLOB SUB_TYPE 1 SEGMENT SIZE 80", "B_DEPOIS BLOB SUB_TYPE 1 SEGMENT SIZE 80"};
    // This table has a single column. productVersions checks that it has no triggers and is not
    // registered for change history.
    t[QStringLiteral("PRODUTOS_VERSOES")] = QStringList{"I_VERSAO BIGINT NOT NULL"};
    return t;
}

// Tables whose system flag is 0 or unset, sorted by name to line up with the sorted keys of
// expectedCurrent.
QStringList userTables(fb::Connection &c)
{
    QStringList out;
    for (const auto &row : c.select(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"))
                               .rows)
        out << row.at(0).toString();
    return out;
}

// Gives "CONSTRAINT:COL1,COL2" with columns in key position order, for example
// "PK_FORNECEDORES_PRODUTOS:IDFORNECEDOR,CPROD". It gives an empty string when the table has no
// primary key. The name comes from the first row; every row carries the same constraint.
QString primaryKey(fb::Connection &c, const QString &table)
{
    const fb::ResultSet r = c.select(QStringLiteral(
        "SELECT TRIM(RC.RDB$CONSTRAINT_NAME), TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS RC "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
        "WHERE RC.RDB$RELATION_NAME = ? AND RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY S.RDB$FIELD_POSITION"),
        {table});
    QStringList cols;
    for (const auto &row : r.rows)
        cols << row.at(1).toString();
    return r.isEmpty() ? QString() : r.at(0, 0).toString() + QLatin1Char(':') + cols.join(QLatin1Char(','));
}

// "FK_NAME TABLE(COL) -> TABLE delete/update rules"
QStringList foreignKeys(fb::Connection &c)
{
    QStringList out;
    // The referenced table is found through the unique or primary constraint that REF_CONSTRAINTS
    // points at. Sorting by constraint name keeps positions stable, which the upgrade test relies
    // on when it reads at(1), at(2) and at(5).
    for (const auto &row :
         c.select(QStringLiteral("SELECT TRIM(RC.RDB$CONSTRAINT_NAME), TRIM(RC.RDB$RELATION_NAME), "
                                 "TRIM(REF.RDB$DELETE_RULE), TRIM(REF.RDB$UPDATE_RULE), TRIM(PK.RDB$RELATION_NAME) "
                                 "FROM RDB$RELATION_CONSTRAINTS RC "
                                 "JOIN RDB$REF_CONSTRAINTS REF ON REF.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME "
                                 "JOIN RDB$RELATION_CONSTRAINTS PK ON PK.RDB$CONSTRAINT_NAME = REF.RDB$CONST_NAME_UQ "
                                 "WHERE RC.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' ORDER BY 1"))
             .rows)
        out << QStringLiteral("%1 %2 -> %3 %4/%5")
                   .arg(row.at(0).toString(), row.at(1).toString(), row.at(4).toString(), row.at(2).toString(),
                        row.at(3).toString());
    return out;
}

// Lists only ENTRADAS_ITENS triggers, leaving out the history ones (prefix HIS_) and system
// triggers, as "NAME posN active|inactive".
QStringList triggers(fb::Connection &c)
{
    QStringList out;
    for (const auto &row : c.select(QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME), RDB$TRIGGER_SEQUENCE, "
                                                   "COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS "
                                                   "WHERE RDB$RELATION_NAME = 'ENTRADAS_ITENS' "
                                                   "AND RDB$TRIGGER_NAME NOT STARTING WITH 'HIS_' "
                                                   "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"))
                               .rows)
        out << QStringLiteral("%1 pos%2 %3")
                   .arg(row.at(0).toString())
                   .arg(row.at(1).toInt())
                   .arg(row.at(2).toInt() ? QStringLiteral("inactive") : QStringLiteral("active"));
    return out;
}

qint64 totalNota(fb::Connection &c, int registro)
{
    const fb::Value v =
        c.select(QStringLiteral("SELECT N_TOTALNOTA FROM ENTRADAS WHERE I_REGISTRO=?"), {registro}).at(0, 0);
    return v.isNull() ? -1 : v.toCents();
}

} // namespace

// Each slot builds its own TestDatabase, so no test sees rows or structure left by another.
class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void currentStructure()
    {
        testing::TestDatabase db;
        fb::Connection &c = db.connection();
        const auto expected = expectedCurrent();
        // The table list is compared first, so a missing or extra table shows up before any
        // column-by-column difference.
        QCOMPARE(userTables(c), QStringList(expected.keys()));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(columnsOf(c, it.key()), it.value());
        QCOMPARE(primaryKey(c, QStringLiteral("REQUISICOES")), QStringLiteral("PK_REQUISICOES:I_REGISTRO"));
        // section(':', 1) keeps only the column part, so this check holds whatever the constraint
        // is named.
        QCOMPARE(primaryKey(c, QStringLiteral("ENTRADAS_ITENS")).section(QLatin1Char(':'), 1),
                 QStringLiteral("I_REGISTRO,I_ITEM"));
        // Every table in the reference must have a primary key, HISTORICO and PRODUTOS_VERSOES
        // included.
        for (const QString &table : expected.keys())
            QVERIFY2(!primaryKey(c, table).isEmpty(), qPrintable(table));
        // The list is in constraint-name order, as foreignKeys returns it. Only the REQUISICOES
        // links refuse deletes; the other five cascade.
        QCOMPARE(foreignKeys(c), (QStringList{QStringLiteral("FK_ENTRADAS_ITENS_1 ENTRADAS_ITENS -> ENTRADAS CASCADE/CASCADE"),
                                              QStringLiteral("FK_FORNECEDORES_PRODUTOS_1 FORNECEDORES_PRODUTOS -> FORNECEDORES CASCADE/CASCADE"),
                                              QStringLiteral("FK_FORNECEDORES_PRODUTOS_2 FORNECEDORES_PRODUTOS -> PRODUTOS CASCADE/CASCADE"),
                                              QStringLiteral("FK_REQUISICOES_ITENS_1 REQUISICOES_ITENS -> REQUISICOES CASCADE/CASCADE"),
                                              QStringLiteral("FK_REQUISICOES_ITENS_2 REQUISICOES_ITENS -> PRODUTOS RESTRICT/RESTRICT"),
                                              QStringLiteral("FK_SAIDAS_ITENS_1 SAIDAS_ITENS -> SAIDAS CASCADE/CASCADE"),
                                              QStringLiteral("FK_SAIDAS_REQUISICAO SAIDAS -> REQUISICOES RESTRICT/RESTRICT")}));
        // All three totals triggers are active and sit at sequence 0.
        QCOMPARE(triggers(c), (QStringList{QStringLiteral("ENTRADAS_ITENS_T1 pos0 active"),
                                           QStringLiteral("ENTRADAS_ITENS_T2 pos0 active"),
                                           QStringLiteral("ENTRADAS_ITENS_T3 pos0 active")}));
        // The database default character set, which columnsOf leaves out of VARCHAR types.
        const fb::ResultSet cs = c.select(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"));
        QCOMPARE(cs.at(0, 0).toString(), QStringLiteral("WIN1252"));
    }

    void olderStructure()
    {
        testing::TestDatabase db(testing::TestDatabase::Options::Older);
        fb::Connection &c = db.connection();
        // The older layout is the current one minus five tables (REQUISICOES,
        // FORNECEDORES_PRODUTOS, REQUISICOES_ITENS, PRODUTOS_VERSOES, HISTORICO), minus the
        // columns added later, and with shorter password columns.
        auto expected = expectedCurrent();
        expected.remove(QStringLiteral("REQUISICOES"));
        expected.remove(QStringLiteral("FORNECEDORES_PRODUTOS"));
        expected.remove(QStringLiteral("REQUISICOES_ITENS"));
        expected.remove(QStringLiteral("PRODUTOS_VERSOES"));
        expected[QStringLiteral("SAIDAS")].removeAll(QStringLiteral("I_REQUISICAO INTEGER"));
        expected.remove(QStringLiteral("HISTORICO"));
        expected[QStringLiteral("PRODUTOS")].removeAll(QStringLiteral("CBARRAS VARCHAR(50)"));
        expected[QStringLiteral("ORGAO")].removeAll(QStringLiteral("ALMOXARIFE VARCHAR(100)"));
        expected[QStringLiteral("ORGAO")].removeAll(QStringLiteral("CONTADOR VARCHAR(100)"));
        expected[QStringLiteral("ENTRADAS")].removeAll(QStringLiteral("CHAVENFE VARCHAR(44)"));
        // SENHA and CONFIRMA are the only VARCHAR(128) entries of USUARIOS, so both drop to
        // VARCHAR(20).
        expected[QStringLiteral("USUARIOS")].replaceInStrings(QStringLiteral("VARCHAR(128)"), QStringLiteral("VARCHAR(20)"));
        QCOMPARE(userTables(c), QStringList(expected.keys()));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(columnsOf(c, it.key()), it.value());
        // In the older layout only the two item tables have keys, and both refuse deletes and
        // updates instead of cascading.
        QCOMPARE(foreignKeys(c), (QStringList{QStringLiteral("FK_ENTRADAS_ITENS_1 ENTRADAS_ITENS -> ENTRADAS RESTRICT/RESTRICT"),
                                              QStringLiteral("FK_SAIDAS_ITENS_1 SAIDAS_ITENS -> SAIDAS RESTRICT/RESTRICT")}));
        QVERIFY(triggers(c).isEmpty());
    }

    // Accented Portuguese text must survive a write and read through a WIN1252 column unchanged.
    void portugueseTextPasses()
    {
        testing::TestDatabase db;
        db.connection().execute(QStringLiteral("INSERT INTO USUARIOS (IDUSUARIO, NIVEL) VALUES (?, ?)"),
                                {QStringLiteral("0001"), QStringLiteral("MÉDIO AVANÇADO")});
        QCOMPARE(db.connection().select(QStringLiteral("SELECT NIVEL FROM USUARIOS")).at(0, 0).toString(),
                 QStringLiteral("MÉDIO AVANÇADO"));
    }

    void totalsTriggers()
    {
        testing::TestDatabase db;
        fb::Connection &c = db.connection();
        c.execute(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, N_TOTALNOTA) VALUES (1, 0)"));
        c.execute(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, N_TOTALNOTA) VALUES (2, 0)"));
        const QString insert = QStringLiteral(
            "INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO, N_TOTAL) VALUES (?,?,?,?,?,?)");
        // The client's total is replaced by quantity times unit value.
        c.execute(insert, {1, 1, 1, fb::Value::decimal(250), fb::Value::decimal(400), fb::Value::decimal(99999)});
        // Decimals are given in hundredths: 2.50 × 4.00 = 10.00, that is 1000 cents, replacing the
        // client's 999.99.
        QCOMPARE(c.select(QStringLiteral("SELECT N_TOTAL FROM ENTRADAS_ITENS WHERE I_ITEM=1")).at(0, 0).toCents(), 1000);
        // The note header's total follows at once, from the same insert.
        QCOMPARE(totalNota(c, 1), 1000);
        // A NULL total from the client is also computed, from quantity and unit value.
        c.execute(insert, {1, 2, 2, fb::Value::decimal(333), fb::Value::decimal(333), fb::Value()});
        QCOMPARE(totalNota(c, 1), 1000 + 1109);  // 3.33 * 3.33 = 11.0889 -> 11.09
        QCOMPARE(totalNota(c, 2), 0);            // other documents untouched
        // Changing only the unit value recomputes both totals.
        c.execute(QStringLiteral("UPDATE ENTRADAS_ITENS SET N_UNITARIO=? WHERE I_REGISTRO=1 AND I_ITEM=1"),
                  {fb::Value::decimal(1000)});
        // 2.50 × 10.00 = 25.00, so the item holds 2500 cents and the note becomes 2500 + 1109.
        QCOMPARE(c.select(QStringLiteral("SELECT N_TOTAL FROM ENTRADAS_ITENS WHERE I_ITEM=1")).at(0, 0).toCents(), 2500);
        QCOMPARE(totalNota(c, 1), 2500 + 1109);
        // Deleting items down to none leaves 0.00, not NULL.
        c.execute(QStringLiteral("DELETE FROM ENTRADAS_ITENS WHERE I_ITEM=2"));
        // Removing item 2 takes its 1109 cents off the note.
        QCOMPARE(totalNota(c, 1), 2500);
        c.execute(QStringLiteral("DELETE FROM ENTRADAS_ITENS WHERE I_ITEM=1"));
        QCOMPARE(totalNota(c, 1), 0);
        // An item whose document does not exist is refused by the key.
        QVERIFY_THROWS_EXCEPTION(fb::Error, c.execute(insert, {9, 1, 1, fb::Value::decimal(100),
                                                              fb::Value::decimal(100), fb::Value()}));
    }

    // Checks that renumbering or deleting a note or an outgoing document carries its items with
    // it.
    void cascades()
    {
        testing::TestDatabase db;
        fb::Connection &c = db.connection();
        c.execute(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, N_TOTALNOTA) VALUES (1, 0)"));
        c.execute(QStringLiteral("INSERT INTO SAIDAS (I_REGISTRO) VALUES (1)"));
        c.execute(QStringLiteral("INSERT INTO SAIDAS (I_REGISTRO) VALUES (2)"));
        // Three entry items of quantity 1 at unit value 1 give a note total of 3.00, that is 300
        // cents, and each exit item belongs to document 1.
        for (int i = 1; i <= 3; ++i) {
            c.execute(QStringLiteral("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, N_QUANT, N_UNITARIO) "
                                     "VALUES (1, ?, 1, 1)"), {i});
            c.execute(QStringLiteral("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, N_QUANT) VALUES (1, ?, 5)"), {i});
        }
        // The single item of document 2 is the control: it must survive the delete of document 1.
        c.execute(QStringLiteral("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, N_QUANT) VALUES (2, 1, 5)"));
        // Changing a document's number moves its items with it.
        c.execute(QStringLiteral("UPDATE ENTRADAS SET I_REGISTRO=7 WHERE I_REGISTRO=1"));
        // The update cascade carried all three items to the new number 7.
        QCOMPARE(c.select(QStringLiteral("SELECT COUNT(*) FROM ENTRADAS_ITENS WHERE I_REGISTRO=7")).at(0, 0).toInt(), 3);
        // The total stays 300 after the renumbering.
        QCOMPARE(totalNota(c, 7), 300);
        // One delete of the document takes its items.
        QCOMPARE(c.execute(QStringLiteral("DELETE FROM ENTRADAS WHERE I_REGISTRO=7")), 1);
        QCOMPARE(c.select(QStringLiteral("SELECT COUNT(*) FROM ENTRADAS_ITENS")).at(0, 0).toInt(), 0);
        QCOMPARE(c.execute(QStringLiteral("DELETE FROM SAIDAS WHERE I_REGISTRO=1")), 1);
        // Only document 2's item is left.
        QCOMPARE(c.select(QStringLiteral("SELECT COUNT(*) FROM SAIDAS_ITENS")).at(0, 0).toInt(), 1);
    }

    // With the older RESTRICT key, deleting a document that still has items is refused.
    void olderKeysDoNotCascade()
    {
        testing::TestDatabase db(testing::TestDatabase::Options::Older);
        fb::Connection &c = db.connection();
        c.execute(QStringLiteral("INSERT INTO SAIDAS (I_REGISTRO) VALUES (1)"));
        c.execute(QStringLiteral("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM) VALUES (1, 1)"));
        QVERIFY_THROWS_EXCEPTION(fb::Error, c.execute(QStringLiteral("DELETE FROM SAIDAS WHERE I_REGISTRO=1")));
    }

    void upgradeBringsOlderToCurrent()
    {
        testing::TestDatabase db(testing::TestDatabase::Options::Older);
        fb::Connection &c = db.connection();
        // Two runs show the statements can be run again. A failing statement is counted instead of
        // stopping the run.
        for (int run = 0; run < 2; ++run) {
            int failed = 0;
            // Upgrade statements run first, then the refactor statements, in a single list.
            for (const QString &sql : schema::upgradeStatements() + schema::refactorStatements()) {
                try {
                    c.execute(sql);
                } catch (const fb::Error &) {
                    ++failed;
                }
            }
            // First run: only the drops of the two missing triggers fail (the
            // third, T3, is made by the NF-e block before its drop); second
            // run: only the three columns, the two tables and a key, which exist already.
            QCOMPARE(failed, run == 0 ? 2 : 6);
            // Then the history, made from the tables there are now.
            for (const QString &sql : historico::instrucoes(c))
                c.execute(sql);
        }
        auto expected = expectedCurrent();
        // After two runs the layout must match the current reference, except for where CBARRAS
        // sits.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QStringList cols = columnsOf(c, it.key());
            if (it.key() == QLatin1String("PRODUTOS"))  // added at the end by the upgrade
                cols.move(cols.indexOf(QStringLiteral("CBARRAS VARCHAR(50)")), 7);
            QCOMPARE(cols, it.value());
        }
        // Seven keys, as many as a freshly built current database has.
        QCOMPARE(foreignKeys(c).size(), 7);
        // In name order, index 0 is FK_ENTRADAS_ITENS_1 and index 5 is FK_SAIDAS_ITENS_1. Both now
        // cascade.
        QVERIFY(foreignKeys(c).at(0).endsWith(QStringLiteral("CASCADE/CASCADE")));
        QVERIFY(foreignKeys(c).at(1).startsWith(QStringLiteral("FK_FORNECEDORES_PRODUTOS_1")));
        QVERIFY(foreignKeys(c).at(2).startsWith(QStringLiteral("FK_FORNECEDORES_PRODUTOS_2")));
        QVERIFY(foreignKeys(c).at(5).endsWith(QStringLiteral("CASCADE/CASCADE")));
        QCOMPARE(triggers(c).size(), 3);
        QCOMPARE(primaryKey(c, QStringLiteral("REQUISICOES")), QStringLiteral("PK_REQUISICOES:I_REGISTRO"));
        QCOMPARE(primaryKey(c, QStringLiteral("FORNECEDORES_PRODUTOS")),
                 QStringLiteral("PK_FORNECEDORES_PRODUTOS:IDFORNECEDOR,CPROD"));
        // The products' versions count the upgraded database's changes too.
        const QVector<fb::Value> antes = c.select(schema::productVersionSql()).rows.at(0);
        c.execute(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (1, 'CADERNO')"));
        QCOMPARE(c.select(schema::productVersionSql()).at(0, 0).toInt(), antes.at(0).toInt() + 1);
    }

    // Whether a kept product list is current: every transaction that changed
    // products leaves one row, seen only once it commits (a list read before
    // that does not hold its changes either), and written again when a
    // failed statement undid it; the rows have no change history.
    void productVersions()
    {
        testing::TestDatabase db;
        fb::Connection &c = db.connection();
        // Returns the whole first row, so comparisons cover every column the version query gives.
        const auto versao = [&c] { return c.select(schema::productVersionSql()).rows.at(0); };
        const auto linhas = [&c] {
            return c.select(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS_VERSOES")).at(0, 0).toInt();
        };
        const QVector<fb::Value> inicio = versao();
        // A second connection whose open transaction is invisible to c until it commits.
        auto outra = db.secondStation();
        fb::Transaction t = outra->begin();
        t.execute(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (1, 'CADERNO')"));
        t.execute(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (2, 'LAPIS')"));
        // The uncommitted inserts do not yet change the version seen from c.
        QCOMPARE(versao(), inicio);
        t.commit();
        const QVector<fb::Value> primeira = versao();
        QVERIFY(primeira != inicio);
        // Two inserts in one transaction leave one row, not two.
        QCOMPARE(linhas(), 1);

        fb::Transaction u = outra->begin();
        // The first row goes in (its trigger runs), the second is refused,
        // and the statement is undone whole.
        QVERIFY_THROWS_EXCEPTION(fb::Error,
                                 u.execute(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) SELECT 10, 'X' "
                                                          "FROM RDB$DATABASE UNION ALL SELECT 1, 'Y' FROM RDB$DATABASE")));
        u.execute(QStringLiteral("UPDATE PRODUTOS SET PRODUTO = 'LÁPIS' WHERE I_PRODUTO = 2"));
        // The failed statement and the update, both uncommitted, change nothing seen from c.
        QCOMPARE(versao(), primeira);
        u.commit();
        QVERIFY(versao() != primeira);
        // One more row for transaction u, even though one of its statements failed.
        QCOMPARE(linhas(), 2);
        QCOMPARE(c.select(QStringLiteral("SELECT PRODUTO FROM PRODUTOS WHERE I_PRODUTO = 2")).at(0, 0).toString(),
                 QStringLiteral("LÁPIS"));

        const QVector<fb::Value> segunda = versao();
        // A delete through c, outside the second station, also changes the version.
        c.execute(QStringLiteral("DELETE FROM PRODUTOS WHERE I_PRODUTO = 1"));
        QVERIFY(versao() != segunda);
        // Other tables leave the versions alone.
        const QVector<fb::Value> terceira = versao();
        c.execute(QStringLiteral("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'PAPELARIA')"));
        QCOMPARE(versao(), terceira);
        // PRODUTOS_VERSOES has no triggers of its own, history ones included.
        QCOMPARE(c.select(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = "
                                         "'PRODUTOS_VERSOES'"))
                     .at(0, 0)
                     .toInt(),
                 0);
        QVERIFY(!historico::tabelasRegistradas(c).contains(QStringLiteral("PRODUTOS_VERSOES")));
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"

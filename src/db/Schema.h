#pragma once

#include <QString>
#include <QStringList>

namespace fb {
class Connection;
}

namespace schema {

enum class Generation { Older, Current };

// The statements that bring an older database to the current structure, as
// the two maintenance procedures run them (each may fail on its own).
QStringList nfeVinculosStatements();  // remembered codes deleted with their supplier or product; one entry per access key
QStringList nfeStatements();      // NF-e import: unit factor per supplier code, line totals that keep an invoice line's cost
QStringList upgradeStatements();   // keys with cascades, CBARRAS, REQUISICOES, wider passwords, stock indexes, FORNECEDORES_PRODUTOS, signatories
QStringList refactorStatements();  // the three totals triggers of entry items

// Requisition lines and the issues' link to their requisition, each step
// only when missing (part of both the upgrade and a new database).
QStringList requisicoesItensStatements();

// Table creation statements of a generation, in creation order.
QStringList createStatements(Generation generation);

// Builds the whole structure of a generation on an empty, open database.
void build(fb::Connection &connection, Generation generation);

// The change history (table, generator, one trigger per table), made from
// the tables the database holds: the last step of build().
void buildHistory(fb::Connection &connection);
// The clerks' role (accounts of a server) and its rights on the tables there are.
void buildAccountRoles(fb::Connection &connection);

// Creates a new database file with that structure. Refuses an existing file;
// a failed creation leaves no file behind.
void createDatabaseFile(const QString &path, Generation generation,
                        const QString &user = QStringLiteral("sysdba"),
                        const QString &password = QString());

// Creates the indexes of movement lines by product and documents by date
// that are missing (a single statement, harmless when they all exist).
QString stockIndexes();
// The CHECK that keeps an entry's invoice total within its 15 digits.
inline constexpr const char *InvoiceTotalCheck = "CK_ENTRADAS_TOTALNOTA";
QString invoiceTotalLimit();

// Adds the signatories' names to ORGAO where they are missing (harmless
// when they exist).
QString orgaoAssinaturas();

// The products' versions (one row per transaction that changed products,
// written by a trigger on PRODUTOS): part of both the upgrade and a new
// database; the table has no change history of its own.
inline constexpr const char *ProductVersionsTable = "PRODUTOS_VERSOES";
QStringList produtosVersoesStatements();
// One row that changes whenever a transaction that changed products commits.
QString productVersionSql();

// The tables of the current structure.
QStringList currentTables();

} // namespace schema

// Backups and restores: the round trip keeps every row and every BLOB byte,
// a damaged or foreign file is refused and leaves the database as it was,
// the daily copy keeps the newest ones, and the menu items are for
// administrators only.
#include "support/platform/TesteMain.h"
#include "app/ApoioApp.h"
#include "app/Inicio.h"
#include "db/NovoBanco.h"
#include "db/Copias.h"
#include "db/Demo.h"
#include "db/Schema.h"
#include "db/Usuarios.h"
#include "maintenance/ApoioManutencao.h"
#include "platform/fb/Ambiente.h"
#include "support/Fixture.h"
#include "support/QuandoAbrir.h"
#include "support/platform/ScriptedMessages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The CPFs given to the administrator and to the INICIANTE user wherever a test adds them, so
// every test adds the same two people.
const QString kCpfAdmin = QStringLiteral("52998224725");
const QString kCpfComum = QStringLiteral("11144477735");

// Deterministic bytes: a seeded QRandomGenerator yields the same sequence for the same seed, so
// the same seed and size give the same bytes. This lets idaEVolta rebuild the expected photo with
// bytesAleatorios(150000, 1) instead of keeping the one it wrote.
QByteArray bytesAleatorios(int tamanho, quint32 semente)
{
    QRandomGenerator g(semente);
    // Left uninitialized because the loop below overwrites every byte.
    QByteArray b(tamanho, Qt::Uninitialized);
    // bounded(256) gives 0 to 255, so every byte value can occur, including zero bytes inside the
    // BLOB.
    for (char &c : b)
        c = char(g.bounded(256));
    return b;
}

// Every table filled: the sample, two users, and BLOBs larger than a page.
void preencheTudo(fb::Connection &c)
{
    // The sample comes first because the INSERT ... SELECT FIRST 1 statements below pair an
    // existing supplier, product and requisition. On empty tables those SELECTs would return no
    // row, and nothing would be inserted.
    demo::preenche(c);
    // The administrator and the INICIANTE user, with the CPFs above; the restore tests rely on an
    // administrator being present in a copy.
    usuarios::adiciona(c, QStringLiteral("1"), QStringLiteral("ADMIN"), kCpfAdmin, QStringLiteral("a"),
                       QStringLiteral("ADMINISTRADOR"));
    usuarios::adiciona(c, QStringLiteral("2"), QStringLiteral("COMUM"), kCpfComum, QStringLiteral("c"),
                       QStringLiteral("INICIANTE"));
    // A supplier's own code remembered from an invoice.
    c.execute(QStringLiteral("INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) "
                             "SELECT FIRST 1 F.IDFORNECEDOR, 'CX-10', P.I_PRODUTO FROM FORNECEDORES F, PRODUTOS P"));
    // A requisition's line.
    c.execute(QStringLiteral("INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) "
                             "SELECT FIRST 1 R.I_REGISTRO, 1, P.I_PRODUTO, 3 FROM REQUISICOES R, PRODUTOS P"));
    // Every product gets the same 150000 bytes, seed 1. ORGAO uses seed 2, so the two BLOBs differ
    // and a swap between them would show.
    c.execute(QStringLiteral("UPDATE PRODUTOS SET B_FOTO=?"), {fb::Value::bytes(bytesAleatorios(150000, 1))});
    // 70000 bytes, also larger than a page; with the 150000 above it makes the copy larger than
    // the 200000 bytes idaEVolta requires.
    c.execute(QStringLiteral("UPDATE ORGAO SET B_SIMBOLO=?"), {fb::Value::bytes(bytesAleatorios(70000, 2))});
    // A text BLOB rather than bytes: the 60-character sentence, newline included, repeated 200
    // times, is 12000 characters per requisition.
    c.execute(QStringLiteral("UPDATE REQUISICOES SET B_REQUISICAO=?"),
              {fb::Value::longText(QStringLiteral("Pedido de material de expediente: papel, canetas e grampos.\n").repeated(200))});
}

// The whole content of a table, one text per row, in a fixed order.
QStringList conteudo(fb::Connection &c, const QString &tabela)
{
    // SELECT * with no ORDER BY returns rows in an order the engine chooses, which may differ
    // between two files with the same data; hence the sort at the end.
    const fb::ResultSet rs = c.select(QStringLiteral("SELECT * FROM ") + tabela);
    QStringList linhas;
    for (const auto &row : rs.rows) {
        QStringList campos;
        for (const fb::Value &v : row)
            campos << QString::number(int(v.type())) + QLatin1Char(':')
                          + (v.type() == fb::Type::Bytes ? QString::fromLatin1(v.toBytes().toHex()) : v.toString());
        // One text per row, fields joined by '|', so a whole table compares as a QStringList.
        linhas << campos.join(QLatin1Char('|'));
    }
    // Sorting gives a fixed order, so two databases holding the same rows compare equal whatever
    // their physical order.
    std::sort(linhas.begin(), linhas.end());
    return linhas;
}

// Connection parameters holding only the database file; every other ConnectParams field keeps its
// default.
fb::ConnectParams local(const QString &arquivo)
{
    fb::ConnectParams p;
    p.database = arquivo;
    return p;
}

// SHA-256 of the whole file, or an empty array when the file cannot be opened. A file missing both
// before and after compares equal, so comparing the two digests also checks that no file appeared.
QByteArray resumo(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// quorvane-db with its own environment; the exit code (-1 when killed).
int ferramenta(const QStringList &args, const QProcessEnvironment &env, QByteArray *err = nullptr,
               const QByteArray &entrada = {})
{
    // The caller's environment replaces the inherited one, so tests can add variables such as
    // FIREBIRD_LOCK or the interruption step.
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUORVANE_DB_TOOL), args);
    // -2 when the tool could not start, which no real exit code or the -1 below can be confused
    // with.
    if (!p.waitForStarted())
        return -2;
    p.write(entrada);
    // Closing stdin after writing the input lets the tool read to end of input instead of waiting
    // for more.
    p.closeWriteChannel();
    // Waits up to 180000 ms, three minutes; the status is read afterwards either way.
    p.waitForFinished(180000);
    if (err)
        *err = p.readAllStandardError();
    // -1 when the process crashed or was killed, as restauracaoInterrompida expects after its
    // SIGKILL; otherwise the tool's own exit code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A database with the sample, an administrator and a unit type whose name
// tells which state of it a file holds.
void preparaBanco(const QString &arquivo, const QString &marca)
{
    // Creates the file with the current schema, fills it like the other tests, then adds the
    // marker row with IDTIPO '99' that marcaDe reads back.
    schema::createDatabaseFile(arquivo, schema::Generation::Current);
    fb::Connection c;
    c.open(local(arquivo));
    preencheTudo(c);
    c.execute(QStringLiteral("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('99', ?)"), {marca});
}

QString marcaDe(const QString &arquivo)
{
    fb::Connection c;
    c.open(local(arquivo));
    // Reads the marker written by preparaBanco, trimmed so any padding the stored value carries
    // does not affect the comparison.
    return c.select(QStringLiteral("SELECT TIPO FROM TIPOUNIDADE WHERE IDTIPO='99'")).at(0, 0).toString().trimmed();
}

// Every row of every table, for comparing two files.
QStringList tudo(const QString &arquivo)
{
    // Opens the file directly and dumps every table that schema::currentTables() lists.
    fb::Connection c;
    c.open(local(arquivo));
    QStringList t;
    for (const QString &tabela : schema::currentTables())
        t << tabela << conteudo(c, tabela);
    return t;
}


} // namespace

class TestCopias : public QObject
{
    Q_OBJECT

private slots:
    // registraTudo runs once before all tests. QtTest calls init before and cleanup after every
    // test function and every data row, so no shared state or application state leaks between
    // rows.
    void initTestCase() { abertura::registraTudo(); }
    void init() { testing::resetSharedState(); }
    void cleanup() { aplicacao::reset(); }

    void idaEVolta();
    void recusaCopiaDanificada_data();
    void recusaCopiaDanificada();
    void linhaDeComando();
    void copiaDiaria();
    void somenteAdministradores_data();
    void somenteAdministradores();
    void restauraPelaJanela_data();
    void restauraPelaJanela();
    void destinoRecusado_data();
    void destinoRecusado();
    void destinoPelaJanela_data();
    void destinoPelaJanela();
    void restauracaoInterrompida_data();
    void restauracaoInterrompida();
    void sobrasNaAbertura_data();
    void sobrasNaAbertura();
    void recusaCopiaIncompativel_data();
    void recusaCopiaIncompativel();
    void copiaNoServidor_data();
    void copiaNoServidor();
    void copiaNoServidorPelaJanela();
    void falhaEmPortugues_data();
    void falhaEmPortugues();
    void modosDosArquivos_data();
    void modosDosArquivos();
};

// Copies a fully filled database and restores it into a new file; every table, the big BLOBs and
// the user triggers must come back unchanged.
void TestCopias::idaEVolta()
{
    // Opened with CurrentNoDm, so the test works through fb::Connection objects only.
    testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
    {
        fb::Connection c;
        c.open(db.params());
        // Inside a block, so this connection object is destroyed before the copy is made.
        preencheTudo(c);
    }
    QTemporaryDir destino;
    const QString copia = QDir(destino.path()).filePath(QStringLiteral("copia.fbk"));
    QStringList linhas;
    // The callback collects every progress line of the copy, so the regular expression below can
    // inspect them.
    copias::faz(db.params(), copia, [&](const QString &l) { linhas << l; });
    // The two BLOBs alone add more than 200000 bytes, so a smaller file means they were not
    // written.
    QVERIFY(QFileInfo(copia).size() > 200000);
    // The copy is written under a ".parcial" name first; once it finishes, no file by that name
    // may be left.
    QVERIFY(!QFile::exists(copia + QStringLiteral(".parcial")));
    // The products' table itself (PRODUTOS_VERSOES is written too).
    QVERIFY(linhas.filter(QRegularExpression(QStringLiteral("writing data for table PRODUTOS\\s*$"))).size() == 1);

    // The restore target gets its own name beside the copy; after the replacement the folder
    // listing proves nothing else was left there.
    const QString restaurado = QDir(destino.path()).filePath(QStringLiteral("QUORVANE.FDB"));
    // restaura's result goes to substitui, which puts the restored database at restaurado. The
    // listing then shows only the database and the copy, with no leftover such as a .restaurado
    // file.
    copias::substitui(copias::restaura(copia, restaurado), restaurado);
    QCOMPARE(QDir(destino.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("QUORVANE.FDB"), QStringLiteral("copia.fbk")}));

    fb::Connection antes, depois;
    antes.open(db.params());
    depois.open(local(restaurado));
    // Compares row by row against the source, table by table.
    for (const QString &tabela : schema::currentTables()) {
        const QStringList a = conteudo(antes, tabela);
        // An empty table would compare equal even if the restore lost it, so each one must have
        // rows for the check to mean anything.
        QVERIFY2(!a.isEmpty(), qPrintable(tabela + QStringLiteral(" vazia: o teste não a cobriria")));
        QCOMPARE(conteudo(depois, tabela), a);
    }
    // Checks the first photo byte for byte against freshly generated bytes, independent of the
    // conteudo text.
    QCOMPARE(depois.select(QStringLiteral("SELECT FIRST 1 B_FOTO FROM PRODUTOS")).at(0, 0).toBytes(),
             bytesAleatorios(150000, 1));
    // The totals triggers came back too: a new line still updates its entry.
    const fb::ResultSet gatilhos = depois.select(QStringLiteral(
        "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    // Counts user triggers, those whose RDB$SYSTEM_FLAG is 0 or null, in both files; a restore
    // that dropped them would still pass the row comparison above.
    QCOMPARE(gatilhos.at(0, 0).toInt(),
             antes.select(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
                 .at(0, 0)
                 .toInt());
}

// Five bad inputs: a truncated copy, a copy with damaged structure, an image, a valid copy of an
// unrelated database, and a path with no file.
void TestCopias::recusaCopiaDanificada_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::newRow("cortada ao meio") << "cortada";
    QTest::newRow("bytes trocados") << "trocados";
    QTest::newRow("não é cópia") << "figura";
    QTest::newRow("cópia de outro banco") << "estranha";
    QTest::newRow("arquivo inexistente") << "inexistente";
}

// Whatever the kind of bad copy, restaura must throw a message that names the copy, and leave the
// database and the folder exactly as they were.
void TestCopias::recusaCopiaDanificada()
{
    QFETCH(QString, tipo);
    QTemporaryDir pasta;
    const QString banco = QDir(pasta.path()).filePath(QStringLiteral("QUORVANE.FDB"));
    schema::createDatabaseFile(banco, schema::Generation::Current);
    {
        fb::Connection c;
        c.open(local(banco));
        preencheTudo(c);
    }
    const QString boa = QDir(pasta.path()).filePath(QStringLiteral("boa.fbk"));
    // A good copy of a filled database, from which the damaged variants are made.
    copias::faz(local(banco), boa);
    QFile f(boa);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();

    const QString ruim = QDir(pasta.path()).filePath(QStringLiteral("ruim.fbk"));
    if (tipo == QLatin1String("cortada")) {
        // Keeps only the first half of the bytes, as a copy cut short would be.
        bytes.truncate(bytes.size() / 2);
    } else if (tipo == QLatin1String("trocados")) {
        // Where the structure is described: the format has no checksum, so
        // changed bytes inside stored data would restore as they are.
        const QByteArray lixo = bytesAleatorios(2048, 3);
        // Overwrites 2048 bytes from offset 600 with seeded random bytes; the size stays the same.
        bytes.replace(600, lixo.size(), lixo);
    } else if (tipo == QLatin1String("figura")) {
        // A real image file, which is not a copy at all.
        bytes = apoio::jpeg(Qt::red, 64);
    } else if (tipo == QLatin1String("estranha")) {
        // Makes a valid copy of a database that has only a CLIENTES table, written straight to
        // ruim; the database file itself is then removed.
        const QString outro = QDir(pasta.path()).filePath(QStringLiteral("OUTRO.FDB"));
        fb::Connection::createDatabase(local(outro));
        fb::Connection c;
        c.open(local(outro));
        c.execute(QStringLiteral("CREATE TABLE CLIENTES (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40))"));
        c.execute(QStringLiteral("INSERT INTO CLIENTES VALUES (1, 'X')"));
        c.dropDatabase();
        fb::Connection::createDatabase(local(outro));
        c.open(local(outro));
        c.execute(QStringLiteral("CREATE TABLE CLIENTES (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40))"));
        c.close();
        copias::faz(local(outro), ruim);
        QFile::remove(outro);
    }
    // The "estranha" case has already written ruim through copias::faz, and "inexistente" must
    // leave it absent; every other case writes the altered bytes.
    if (tipo != QLatin1String("estranha") && tipo != QLatin1String("inexistente")) {
        QFile g(ruim);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(bytes);
    }
    // The database's bytes and the folder listing before the attempt, so any change afterwards
    // shows.
    QFile original(banco);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray antes = original.readAll();
    original.close();
    const QStringList arquivosAntes = QDir(pasta.path()).entryList(QDir::Files, QDir::Name);

    try {
        // The target is the live database itself, so a restore that went through would overwrite
        // it; the next line fails the row if no error is thrown.
        copias::restaura(ruim, banco);
        QFAIL("a cópia ruim foi aceita");
    } catch (const fb::Error &e) {
        // The message must be the program's own "Atenção, " text and name the copy with native
        // separators, as the user would see it.
        QVERIFY2(e.message().startsWith(QStringLiteral("Atenção, ")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(ruim)), qPrintable(e.message()));
    }
    QVERIFY(original.open(QIODevice::ReadOnly));
    // Not a byte of the database changed.
    QVERIFY(original.readAll() == antes);
    // No temporary or half-restored file was left behind in the folder.
    QCOMPARE(QDir(pasta.path()).entryList(QDir::Files, QDir::Name), arquivosAntes);
}

// The same round trip through the quorvane-db tool's init, backup and restore commands, plus its
// refusals, checked by exit code and standard error.
void TestCopias::linhaDeComando()
{
    QTemporaryDir pasta;
    const QDir d(pasta.path());
    QByteArray err;
    // Creates A.FDB with an administrator and the sample (--demo); the text after the argument
    // list is sent on standard input.
    QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                 {QStringLiteral("init"), d.filePath(QStringLiteral("A.FDB")), QStringLiteral("--code"),
                                  QStringLiteral("7"), QStringLiteral("--name"), QStringLiteral("ANA"),
                                  QStringLiteral("--cpf"), kCpfAdmin, QStringLiteral("--demo")},
                                 "segredo\n", nullptr, &err),
             0);
    QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                 {QStringLiteral("backup"), d.filePath(QStringLiteral("A.FDB")),
                                  d.filePath(QStringLiteral("a.fbk"))},
                                 {}, nullptr, &err),
             0);
    // Restores into B.FDB, a new name; exit code 0 is success.
    QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                 {QStringLiteral("restore"), d.filePath(QStringLiteral("a.fbk")),
                                  d.filePath(QStringLiteral("B.FDB"))},
                                 {}, nullptr, &err),
             0);
    {
        fb::Connection a, b;
        a.open(local(d.filePath(QStringLiteral("A.FDB"))));
        b.open(local(d.filePath(QStringLiteral("B.FDB"))));
        // B must match A table by table, as in idaEVolta.
        for (const QString &tabela : schema::currentTables())
            QCOMPARE(conteudo(b, tabela), conteudo(a, tabela));
    }
    // An existing database is never overwritten; a damaged copy is refused.
    QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                 {QStringLiteral("restore"), d.filePath(QStringLiteral("a.fbk")),
                                  d.filePath(QStringLiteral("A.FDB"))},
                                 {}, nullptr, &err),
             1);
    // Restoring onto A.FDB, which exists, fails with exit code 1 and says the file already exists.
    QVERIFY2(err.contains("já existe"), err.constData());
    QFile::copy(d.filePath(QStringLiteral("a.fbk")), d.filePath(QStringLiteral("c.fbk")));
    // c.fbk is a copy of a.fbk cut to half its size.
    QFile::resize(d.filePath(QStringLiteral("c.fbk")), QFileInfo(d.filePath(QStringLiteral("a.fbk"))).size() / 2);
    QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                 {QStringLiteral("restore"), d.filePath(QStringLiteral("c.fbk")),
                                  d.filePath(QStringLiteral("C.FDB"))},
                                 {}, nullptr, &err),
             1);
    QVERIFY2(QString::fromUtf8(err).contains(QStringLiteral("não foi possível restaurar")), err.constData());
    // The failed restore leaves no C.FDB behind.
    QVERIFY(!QFile::exists(d.filePath(QStringLiteral("C.FDB"))));
}

// The daily copy: one per day, a fixed number of dated copies kept, files it does not own left
// alone, and leftovers removed.
void TestCopias::copiaDiaria()
{
    testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
    {
        // A copy without an administrator would not be restored.
        fb::Connection c;
        c.open(db.params());
        usuarios::adiciona(c, QStringLiteral("1"), QStringLiteral("ADMIN"), kCpfAdmin, QStringLiteral("a"),
                           QStringLiteral("ADMINISTRADOR"));
    }
    // The copies folder is derived from the database path; here it is the Copias folder beside the
    // database.
    const QDir copiasDir(copias::pastaCopias(db.path()));
    const QDate hoje(2026, 3, 10);
    // The third argument is how many dated copies are kept; the first call of the day writes
    // QUORVANE-2026-03-10.fbk and returns true.
    QVERIFY(copias::diaria(db.params(), db.path(), 3, hoje));
    QVERIFY(!copias::diaria(db.params(), db.path(), 3, hoje));  // once a day
    // A copy someone put there by hand stays whatever happens.
    QFile manual(copiasDir.filePath(QStringLiteral("antes da mudança.fbk")));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.write("x");
    manual.close();
    // Days 11 to 14 each write a copy. Keeping 3, day 13 removes day 10 and day 14 removes day 11,
    // leaving 12, 13 and 14.
    for (int i = 1; i <= 4; ++i)
        QVERIFY(copias::diaria(db.params(), db.path(), 3, hoje.addDays(i)));
    // The hand-made file is not in the QUORVANE-<date> form and stays.
    QCOMPARE(copiasDir.entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("QUORVANE-2026-03-12.fbk"), QStringLiteral("QUORVANE-2026-03-13.fbk"),
                          QStringLiteral("QUORVANE-2026-03-14.fbk"), QStringLiteral("antes da mudança.fbk")}));
    // A clock once a year ahead left copies dated in the future, and a copy
    // cut short its temporary file. The copy of the day stays; the future
    // ones go before any real one; the temporary file goes.
    for (const char *nome : {"QUORVANE-2027-03-11.fbk", "QUORVANE-2027-03-12.fbk", "QUORVANE-2026-03-14.fbk.parcial"}) {
        QFile f(copiasDir.filePath(QLatin1String(nome)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Day 15, keeping 2. The files dated 2027 go first, then real copies from the oldest: 12 and
    // 13 go, 14 and 15 stay. The .parcial file is removed too.
    QVERIFY(copias::diaria(db.params(), db.path(), 2, hoje.addDays(5)));
    QCOMPARE(copiasDir.entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("QUORVANE-2026-03-14.fbk"), QStringLiteral("QUORVANE-2026-03-15.fbk"),
                          QStringLiteral("antes da mudança.fbk")}));
    // Each one restores.
    QTemporaryDir destino;
    const QString r = QDir(destino.path()).filePath(QStringLiteral("QUORVANE.FDB"));
    // The day 14 copy restores into a fresh folder.
    copias::substitui(copias::restaura(copiasDir.filePath(QStringLiteral("QUORVANE-2026-03-14.fbk")), r), r);
    QVERIFY(QFile::exists(r));
}

// Each menu item for a user the row names call administrator (0001) and for one they call
// iniciante (0002), with whether the item works.
void TestCopias::somenteAdministradores_data()
{
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<bool>("abre");
    QTest::newRow("administrador, cópia") << "0001" << "Procedimentos > Cópia de Segurança" << true;
    QTest::newRow("administrador, restauração") << "0001" << "Procedimentos > Restaurar Cópia" << true;
    QTest::newRow("iniciante, cópia") << "0002" << "Procedimentos > Cópia de Segurança" << false;
    QTest::newRow("iniciante, restauração") << "0002" << "Procedimentos > Restaurar Cópia" << false;
}

// Logs in as the row's user and triggers the item: an administrator gets the window and, for the
// copy, a file; anyone else gets a disabled item, no window and no message.
void TestCopias::somenteAdministradores()
{
    QFETCH(QString, usuario);
    QFETCH(QString, menu);
    QFETCH(bool, abre);
    apoio::Ambiente amb;
    usuarios::adiciona(amb.conexao(), QStringLiteral("1"), QStringLiteral("ADMIN"), kCpfAdmin, QStringLiteral("a"),
                       QStringLiteral("ADMINISTRADOR"));
    usuarios::adiciona(amb.conexao(), QStringLiteral("2"), QStringLiteral("COMUM"), kCpfComum, QStringLiteral("c"),
                       QStringLiteral("INICIANTE"));
    // Chooses which user the menu code treats as logged in.
    uTotal::CodigoUsuario = usuario;
    testing::ScriptedMessages msgs;
    QString arquivo;
    // Runs when a TFrm_Copia opens. Only the copy window is driven; the restore window is left as
    // it opened, and for it the test only checks that it opened.
    testing::QuandoAbrir<TFrm_Copia> quando(
        [&](TFrm_Copia *w) {
            if (w->objectName() != QLatin1String("Frm_CopiaSeguranca"))
                return;
            // The proposed file, in the copies folder beside the database.
            arquivo = w->EditArquivo->text();
            // A Tab out of the focused field before clicking, as a user would leave it, and then
            // the button is clicked.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            w->Botao_Executar->click();
        });
    QAction *item = apoio::acao(amb.principal->menuBar(), menu);
    auto *procedimentos = qobject_cast<QMenu *>(item->parent());
    QVERIFY(procedimentos);
    // As the menu opens, the item is shown available or not.
    emit procedimentos->aboutToShow();
    QCOMPARE(item->isEnabled(), abre);
    item->trigger();
    // For a refused item, events are processed for 100 ms, so a window that would open later
    // through the event loop is still seen before visto is checked.
    if (!abre)
        QTest::qWait(100);

    // On failure the message texts are printed, since they usually say why the window did or did
    // not open.
    QVERIFY2(quando.visto == abre, qPrintable(msgs.texts().join(QLatin1Char('\n'))));
    if (!abre) {
        // A refused item shows no message at all, not even an error.
        QVERIFY(msgs.boxes.isEmpty());
        return;
    }
    QVERIFY(!aplicacao::Terminated());
    if (menu.endsWith(QStringLiteral("Segurança"))) {
        // The proposed file lies in the Copias folder beside the database and begins with
        // QUORVANE-, as copiaDiaria's names do.
        QVERIFY2(QDir::fromNativeSeparators(arquivo).startsWith(amb.db.folder() + QStringLiteral("/Copias/QUORVANE-")),
                 qPrintable(arquivo));
        QVERIFY(QFileInfo(QDir::fromNativeSeparators(arquivo)).size() > 0);
        // The last message names the file in the same form the field showed it.
        QCOMPARE(msgs.last(), QStringLiteral("Cópia de segurança gravada em %1.").arg(arquivo));
    }
}

// A good copy confirmed, a good copy declined at the question, and a damaged copy.
void TestCopias::restauraPelaJanela_data()
{
    QTest::addColumn<bool>("danificada");
    QTest::addColumn<bool>("confirma");
    QTest::newRow("confirmada") << false << true;
    QTest::newRow("não confirmada") << false << false;
    QTest::newRow("danificada") << true << true;
}

// Restores through the window onto the running program's database. Only a confirmed, good copy
// replaces it and ends the program; every other case leaves the database, the connection and the
// folder as they were.
void TestCopias::restauraPelaJanela()
{
    QFETCH(bool, danificada);
    QFETCH(bool, confirma);
    apoio::Ambiente amb;
    usuarios::adiciona(amb.conexao(), QStringLiteral("1"), QStringLiteral("ADMIN"), kCpfAdmin, QStringLiteral("a"),
                       QStringLiteral("ADMINISTRADOR"));
    uTotal::CodigoUsuario = QStringLiteral("0001");
    // The copy is taken while the unit type reads DA COPIA, and the live row is changed to DEPOIS
    // DA COPIA after it, so each state can be told apart.
    amb.conexao().execute(QStringLiteral("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'DA COPIA')"));
    QTemporaryDir fora;
    const QString copia = QDir(fora.path()).filePath(QStringLiteral("copia.fbk"));
    copias::faz(amb.db.params(), copia);
    if (danificada)
        QFile::resize(copia, QFileInfo(copia).size() * 2 / 3);
    amb.conexao().execute(QStringLiteral("UPDATE TIPOUNIDADE SET TIPO='DEPOIS DA COPIA'"));

    testing::ScriptedMessages msgs;
    // The scripted answer to the confirmation question.
    msgs.answers = {confirma};
    bool abertaAposErro = false;
    testing::QuandoAbrir<TFrm_Copia> quando(
        [&](TFrm_Copia *w) {
            apoio::substitui(w->EditArquivo, copia);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            w->Botao_Executar->click();
            // Records whether the window is still open after the click; after an error it must
            // stay, so the user can choose another file.
            abertaAposErro = w->isVisible();
        });
    apoio::acao(amb.principal->menuBar(), QStringLiteral("Procedimentos > Restaurar Cópia"))->trigger();
    QVERIFY2(quando.visto, qPrintable(msgs.texts().join(QLatin1Char('\n'))));

    const QString banco = amb.db.path();
    const QString tipo = QStringLiteral("SELECT TIPO FROM TIPOUNIDADE");
    if (danificada) {
        QVERIFY(abertaAposErro);
        // One error box only; the user was never asked to confirm a copy that cannot be restored.
        QCOMPARE(msgs.boxes.size(), 1);
        QCOMPARE(msgs.boxes.at(0).tipo, mensagens::Tipo::Erro);
        QVERIFY2(msgs.last().startsWith(QStringLiteral("Atenção, não foi possível restaurar a cópia")), qPrintable(msgs.last()));
    }
    if (danificada || !confirma) {
        QVERIFY(!aplicacao::Terminated());
        QVERIFY(dmPrincipal->Connected());
        QCOMPARE(amb.conexao().select(tipo).at(0, 0).toString().trimmed(), QStringLiteral("DEPOIS DA COPIA"));
        // No QUORVANE* file other than the database was left, such as a .anterior or a
        // .restaurado.
        QCOMPARE(QDir(amb.db.folder()).entryList({QStringLiteral("QUORVANE*")}, QDir::Files),
                 QStringList{QStringLiteral("QUORVANE.FDB")});
        return;
    }
    // After a successful restore the user is told the program will restart, the program ends, and
    // the connection is closed.
    QCOMPARE(msgs.texts().last(), QStringLiteral("Atenção, para atualização dos dados, o Brivant Quorvane - 2019 será reiniciado."));
    QVERIFY(aplicacao::Terminated());
    QVERIFY(!dmPrincipal->Connected());
    fb::Connection restaurado, anterior;
    restaurado.open(local(banco));
    // The database file now holds the copy's data.
    QCOMPARE(restaurado.select(tipo).at(0, 0).toString().trimmed(), QStringLiteral("DA COPIA"));
    anterior.open(local(banco + QStringLiteral(".anterior")));
    // The database as it was before the restore is kept as QUORVANE.FDB.anterior, and no
    // .restaurado file remains.
    QCOMPARE(anterior.select(tipo).at(0, 0).toString().trimmed(), QStringLiteral("DEPOIS DA COPIA"));
    QVERIFY(!QFile::exists(banco + QStringLiteral(".restaurado")));
}

// Targets for a backup that must be refused, with the text the refusal must contain, and targets
// that must be accepted.
void TestCopias::destinoRecusado_data()
{
    QTest::addColumn<QString>("destino");
    QTest::addColumn<QString>("recusa");  // empty: the copy is written
    QTest::newRow("o próprio banco") << "proprio" << "é o próprio banco de dados";
    QTest::newRow("o próprio banco por um caminho com ..") << "relativo" << "é o próprio banco de dados";
    QTest::newRow("o próprio banco por outro nome (ligação)") << "ligacao" << "é o próprio banco de dados";
    QTest::newRow("o próprio banco por um atalho") << "atalho" << "é o próprio banco de dados";
    QTest::newRow("outro banco de dados") << "outro" << "é um banco de dados do Firebird";
    QTest::newRow("banco de dados no nome temporário") << "parcial" << "é um banco de dados do Firebird";
    QTest::newRow("uma pasta") << "pasta" << "é uma pasta";
    QTest::newRow("cópia anterior") << "copia" << QString();
    QTest::newRow("arquivo comum") << "comum" << QString();
    QTest::newRow("arquivo novo") << "novo" << QString();
}

// Through quorvane-db: a refused target leaves the database and the target
// as they were, byte for byte.
void TestCopias::destinoRecusado()
{
    QFETCH(QString, destino);
    QFETCH(QString, recusa);
    QTemporaryDir pasta;
    const QDir d(pasta.path());
    const QString banco = d.filePath(QStringLiteral("QUORVANE.FDB"));
    preparaBanco(banco, QStringLiteral("ATUAL"));
    QString alvo = d.filePath(QStringLiteral("copia.fbk"));
    if (destino == QLatin1String("proprio")) {
        // The database's own path, and below the same file reached through "..", a hard link and a
        // symbolic link.
        alvo = banco;
    } else if (destino == QLatin1String("relativo")) {
        QVERIFY(d.mkdir(QStringLiteral("sub")));
        alvo = d.filePath(QStringLiteral("sub/../QUORVANE.FDB"));
    } else if (destino == QLatin1String("ligacao")) {
        alvo = d.filePath(QStringLiteral("LIGACAO.FBK"));
        // A hard link is the same file under another name, so comparing path strings alone would
        // not find it; link returns 0 on success.
        QCOMPARE(::link(QFile::encodeName(banco).constData(), QFile::encodeName(alvo).constData()), 0);
    } else if (destino == QLatin1String("atalho")) {
        alvo = d.filePath(QStringLiteral("atalho.fbk"));
        QVERIFY(QFile::link(banco, alvo));
    } else if (destino == QLatin1String("outro")) {
        alvo = d.filePath(QStringLiteral("OUTRO.FDB"));
        // Another database, not the one being copied, at the target path.
        preparaBanco(alvo, QStringLiteral("OUTRO"));
    } else if (destino == QLatin1String("parcial")) {
        // A database sitting under the temporary name the copy would use; the refusal must leave
        // it untouched.
        preparaBanco(alvo + QStringLiteral(".parcial"), QStringLiteral("OUTRO"));
    } else if (destino == QLatin1String("pasta")) {
        // A folder named like the copy.
        QVERIFY(d.mkdir(QStringLiteral("copia.fbk")));
    } else if (destino == QLatin1String("copia")) {
        // An earlier copy at the target, which may be replaced.
        copias::faz(local(banco), alvo);
    } else if (destino == QLatin1String("comum")) {
        QFile f(alvo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("anotações");
    }
    // Digests before the run; missing files give empty digests, so every case compares the same
    // way.
    const QByteArray bancoAntes = resumo(banco);
    const QByteArray alvoAntes = resumo(alvo);
    const QByteArray parcialAntes = resumo(alvo + QStringLiteral(".parcial"));

    QByteArray err;
    const int rc = ferramenta({QStringLiteral("backup"), banco, alvo}, QProcessEnvironment::systemEnvironment(), &err);
    if (recusa.isEmpty()) {
        QVERIFY2(rc == 0, err.constData());
        // formatoDaCopia reads a positive format from a finished copy; a fresh copy reads 10, as
        // recusaCopiaIncompativel checks.
        QVERIFY(copias::formatoDaCopia(alvo) > 0);
        QVERIFY(!QFile::exists(alvo + QStringLiteral(".parcial")));
        QCOMPARE(marcaDe(banco), QStringLiteral("ATUAL"));
        return;
    }
    // Exit code 1 with the reason for the refusal on standard error, in the program's "Atenção, "
    // form.
    QCOMPARE(rc, 1);
    QVERIFY2(QString::fromUtf8(err).contains(recusa), err.constData());
    QVERIFY2(QString::fromUtf8(err).contains(QStringLiteral("Atenção, ")), err.constData());
    // Nothing was written: not even the engine opened the database.
    QCOMPARE(resumo(banco), bancoAntes);
    QCOMPARE(resumo(alvo), alvoAntes);
    QCOMPARE(resumo(alvo + QStringLiteral(".parcial")), parcialAntes);
    QCOMPARE(marcaDe(banco), QStringLiteral("ATUAL"));
}

// The same targets through the window. A database is refused with an error; an existing copy or
// other file brings a question that names what it is; a new file is written without a question.
void TestCopias::destinoPelaJanela_data()
{
    QTest::addColumn<QString>("destino");
    QTest::addColumn<bool>("substitui");     // the answer to the question, when there is one
    QTest::addColumn<QString>("pergunta");   // what the question says the file is; empty: no question
    QTest::addColumn<QString>("recusa");     // the error shown; empty: none
    QTest::newRow("o próprio banco") << "proprio" << true << QString() << "é o próprio banco de dados";
    QTest::newRow("outro banco de dados") << "outro" << true << QString() << "é um banco de dados do Firebird";
    QTest::newRow("cópia anterior, mantida") << "copia" << false << "é uma cópia de segurança, de " << QString();
    QTest::newRow("cópia anterior, substituída") << "copia" << true << "é uma cópia de segurança, de " << QString();
    QTest::newRow("arquivo comum, substituído")
        << "comum" << true << "é um arquivo que não é cópia de segurança, de " << QString();
    QTest::newRow("arquivo novo") << "novo" << true << QString() << QString();
}

void TestCopias::destinoPelaJanela()
{
    QFETCH(QString, destino);
    QFETCH(bool, substitui);
    QFETCH(QString, pergunta);
    QFETCH(QString, recusa);
    apoio::Ambiente amb;
    usuarios::adiciona(amb.conexao(), QStringLiteral("1"), QStringLiteral("ADMIN"), kCpfAdmin, QStringLiteral("a"),
                       QStringLiteral("ADMINISTRADOR"));
    uTotal::CodigoUsuario = QStringLiteral("0001");
    // The marker ATUAL lets the refused cases show the database was not touched, and the written
    // copy be checked after restoring it.
    amb.conexao().execute(QStringLiteral("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('99', 'ATUAL')"));
    QTemporaryDir fora;
    QString alvo = QDir(fora.path()).filePath(QStringLiteral("copia.fbk"));
    if (destino == QLatin1String("proprio")) {
        alvo = amb.db.path();
    } else if (destino == QLatin1String("outro")) {
        alvo = QDir(fora.path()).filePath(QStringLiteral("OUTRO.FDB"));
        preparaBanco(alvo, QStringLiteral("OUTRO"));
    } else if (destino == QLatin1String("copia")) {
        copias::faz(amb.db.params(), alvo);
        QFile f(alvo);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The copy's modification time is set to 09/03/2026 17:45, so the question's date text is
        // known. It also lets the rewrite be detected by date, since a new copy of the same data
        // may have identical bytes.
        QVERIFY(f.setFileTime(QDateTime(QDate(2026, 3, 9), QTime(17, 45)), QFileDevice::FileModificationTime));
    } else if (destino == QLatin1String("comum")) {
        QFile f(alvo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("anotações");
    }
    const QByteArray alvoAntes = resumo(alvo);

    testing::ScriptedMessages msgs;
    msgs.answers = {substitui};
    testing::QuandoAbrir<TFrm_Copia> quando([&](TFrm_Copia *w) {
        apoio::substitui(w->EditArquivo, alvo);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        w->Botao_Executar->click();
    });
    apoio::acao(amb.principal->menuBar(), QStringLiteral("Procedimentos > Cópia de Segurança"))->trigger();
    QVERIFY2(quando.visto, qPrintable(msgs.texts().join(QLatin1Char('\n'))));

    // Messages name the file with native separators.
    const QString nome = QDir::toNativeSeparators(alvo);
    if (!recusa.isEmpty()) {
        // Refused at once: no question that could be answered wrongly.
        QCOMPARE(msgs.boxes.size(), 1);
        QCOMPARE(msgs.boxes.at(0).tipo, mensagens::Tipo::Erro);
        QVERIFY2(msgs.last().contains(recusa) && msgs.last().contains(nome), qPrintable(msgs.last()));
        QCOMPARE(resumo(alvo), alvoAntes);
        QCOMPARE(amb.conexao().select(QStringLiteral("SELECT TIPO FROM TIPOUNIDADE WHERE IDTIPO='99'")).at(0, 0)
                     .toString().trimmed(),
                 QStringLiteral("ATUAL"));
        return;
    }
    int caixa = 0;
    // When the target already exists, the first box is the question. It begins with the quoted
    // file and what it is, and ends with ". Substituir?".
    if (!pergunta.isEmpty()) {
        QCOMPARE(msgs.boxes.at(0).tipo, mensagens::Tipo::Pergunta);
        const QString texto = msgs.boxes.at(0).texto;
        QVERIFY2(texto.startsWith(QStringLiteral("Atenção, o arquivo \"%1\" já existe: %2").arg(nome, pergunta)),
                 qPrintable(texto));
        QVERIFY2(texto.endsWith(QStringLiteral(". Substituir?")), qPrintable(texto));
        if (destino == QLatin1String("copia"))
            QVERIFY2(texto.contains(QStringLiteral("de 09/03/2026 17:45")), qPrintable(texto));
        // caixa counts the question box, so a written copy expects caixa + 1 boxes in total, the
        // last one the confirmation of the copy.
        caixa = 1;
    }
    if (!substitui) {
        // Declining leaves only the question and the old file unchanged.
        QCOMPARE(msgs.boxes.size(), 1);
        QCOMPARE(resumo(alvo), alvoAntes);
        return;
    }
    QCOMPARE(msgs.boxes.size(), caixa + 1);
    QCOMPARE(msgs.last(), QStringLiteral("Cópia de segurança gravada em %1.").arg(nome));
    // Written again (two copies of the same data in the same second may be
    // equal byte for byte).
    QVERIFY(QFileInfo(alvo).lastModified().date() != QDate(2026, 3, 9));
    QVERIFY(copias::formatoDaCopia(alvo) > 0);
    const QString r = QDir(fora.path()).filePath(QStringLiteral("R.FDB"));
    // The written copy restores, and it holds this database's marker.
    copias::substitui(copias::restaura(alvo, r), r);
    QCOMPARE(marcaDe(r), QStringLiteral("ATUAL"));
}

// The steps of a replacing restore after which the tool is killed, plus one row with no
// interruption.
void TestCopias::restauracaoInterrompida_data()
{
    QTest::addColumn<int>("passo");  // 0: not interrupted
    QTest::newRow("durante a restauração") << 1;
    QTest::newRow("restaurada, antes de substituir") << 2;
    QTest::newRow("anterior antigo removido") << 3;
    QTest::newRow("banco guardado como anterior") << 4;
    QTest::newRow("restaurada no lugar") << 5;
    QTest::newRow("sem interrupção") << 0;
}

// quorvane-db restore --substituir killed (SIGKILL, as a crash) after each
// step: the database always opens whole, the old one or the restored one,
// and the next start of the program tells what happened and opens it.
void TestCopias::restauracaoInterrompida()
{
    QFETCH(int, passo);
    QTemporaryDir pasta, referencia;
    const QDir d(pasta.path());
    const QString banco = d.filePath(QStringLiteral("QUORVANE.FDB"));
    const QString anterior = banco + QStringLiteral(".anterior");
    const QString copia = d.filePath(QStringLiteral("copia.fbk"));
    // The copy holds marker DA COPIA. The live database is then changed to ATUAL and loses its
    // requisitions, so the two states differ in more than one row.
    preparaBanco(banco, QStringLiteral("DA COPIA"));
    copias::faz(local(banco), copia);
    {
        fb::Connection c;
        c.open(local(banco));
        c.execute(QStringLiteral("UPDATE TIPOUNIDADE SET TIPO='ATUAL' WHERE IDTIPO='99'"));
        c.execute(QStringLiteral("DELETE FROM REQUISICOES"));
    }
    // What each state holds, row by row.
    const QString refAtual = QDir(referencia.path()).filePath(QStringLiteral("ATUAL.FDB"));
    // A byte copy of the current state as a reference.
    QVERIFY(QFile::copy(banco, refAtual));
    const QString refCopia = QDir(referencia.path()).filePath(QStringLiteral("COPIA.FDB"));
    // The copy's content restored elsewhere as the other reference.
    copias::substitui(copias::restaura(copia, refCopia), refCopia);
    const QStringList atual = tudo(refAtual);
    const QStringList daCopia = tudo(refCopia);
    // The two states must differ, or the checks below could not tell which one the database holds.
    QVERIFY(atual != daCopia);
    // The one kept by an earlier restore.
    preparaBanco(anterior, QStringLiteral("ANTIGA"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points Firebird's lock files to a folder inside this test's own directory.
    env.insert(QStringLiteral("FIREBIRD_LOCK"), d.filePath(QStringLiteral("travas")));
    // Tells the tool after which step to stop. It is then killed as in a crash, so ferramenta
    // returns -1; 0 lets it finish with exit code 0.
    env.insert(QStringLiteral("QUORVANE_INTERROMPE_RESTAURACAO"), QString::number(passo));
    QByteArray err;
    const int rc = ferramenta({QStringLiteral("restore"), copia, banco, QStringLiteral("--substituir")}, env, &err);
    QCOMPARE(rc, passo == 0 ? 0 : -1);

    // Only from step 5, "restaurada no lugar", or with no interruption, does QUORVANE.FDB hold the
    // copy's data.
    const bool substituido = passo == 0 || passo >= 5;
    QVERIFY(QFile::exists(banco));
    QCOMPARE(tudo(banco), substituido ? daCopia : atual);
    QCOMPARE(marcaDe(banco), substituido ? QStringLiteral("DA COPIA") : QStringLiteral("ATUAL"));
    // From step 4 on, .anterior holds the state from just before the restore. At steps 1 and 2 the
    // older ANTIGA is still there; at step 3 it is removed and nothing has replaced it yet.
    if (passo == 0 || passo >= 4)
        QCOMPARE(tudo(anterior), atual);
    else if (passo < 3)
        QCOMPARE(marcaDe(anterior), QStringLiteral("ANTIGA"));
    else
        QVERIFY(!QFile::exists(anterior));
    // Until the last rename the restored file keeps its own name.
    QCOMPARE(QFile::exists(banco + QStringLiteral(".restaurado")), passo >= 1 && passo <= 4);

    // The next start.
    testing::ScriptedMessages msgs;
    {
        // Simulates starting the program in that folder: it must connect to the database and not
        // end.
        apoio::Inicio i(pasta.path());
        QVERIFY(i.dm->Connected());
        QVERIFY(!aplicacao::Terminated());
    }
    // Steps 1 to 4 left a .restaurado behind, so the start explains that the restore was
    // interrupted; the other steps show no box.
    if (passo >= 1 && passo <= 4)
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral(
                                   "Atenção, uma restauração de cópia foi interrompida antes de terminar. O banco de dados "
                                   "continua o de antes dela; o arquivo que ela deixou (QUORVANE.FDB.restaurado) foi "
                                   "removido. Se for preciso, restaure a cópia de novo.")});
    else
        QVERIFY2(msgs.boxes.isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('\n'))));
    // The start removed the leftover file and opened the same database it found.
    QVERIFY(!QFile::exists(banco + QStringLiteral(".restaurado")));
    QCOMPARE(marcaDe(banco), substituido ? QStringLiteral("DA COPIA") : QStringLiteral("ATUAL"));
}

// A folder with only QUORVANE.FDB.anterior, optionally with a .restaurado beside it, and whether
// the user agrees to use the .anterior.
void TestCopias::sobrasNaAbertura_data()
{
    QTest::addColumn<bool>("restaurado");  // a .restaurado beside it too
    QTest::addColumn<bool>("usa");         // the answer to the question
    QTest::newRow("só o anterior, usado") << false << true;
    QTest::newRow("só o anterior, não usado") << false << false;
    QTest::newRow("anterior e restaurado, usado") << true << true;
}

// What the older two-step replacement left when it crashed between its
// steps: no database, the old one beside it. A new empty database is never
// offered in its place.
void TestCopias::sobrasNaAbertura()
{
    QFETCH(bool, restaurado);
    QFETCH(bool, usa);
    QTemporaryDir pasta;
    const QString banco = QDir(pasta.path()).filePath(QStringLiteral("QUORVANE.FDB"));
    // No QUORVANE.FDB, only the .anterior with marker GUARDADA.
    preparaBanco(banco + QStringLiteral(".anterior"), QStringLiteral("GUARDADA"));
    if (restaurado)
        preparaBanco(banco + QStringLiteral(".restaurado"), QStringLiteral("RESTAURADA"));

    testing::ScriptedMessages msgs;
    msgs.answers = {usa};
    // If the window for creating a new database opened, it would be cancelled; it must never open.
    testing::QuandoAbrir<TFrm_NovoBanco> criacao([](TFrm_NovoBanco *w) { w->Botao_Cancelar->click(); });
    {
        apoio::Inicio i(pasta.path());
        // Connected only when the user agrees; otherwise the program ends.
        QCOMPARE(i.dm->Connected(), usa);
        QCOMPARE(aplicacao::Terminated(), !usa);
    }
    QVERIFY(!criacao.visto);
    const QString nativa = QDir::toNativeSeparators(pasta.path());
    QStringList esperadas;
    // The interruption notice comes first, and only when a .restaurado was there.
    if (restaurado)
        esperadas << QStringLiteral("Atenção, uma restauração de cópia foi interrompida antes de terminar. O banco de "
                                    "dados continua o de antes dela; o arquivo que ela deixou (QUORVANE.FDB.restaurado) "
                                    "foi removido. Se for preciso, restaure a cópia de novo.");
    esperadas << QStringLiteral("Atenção, não há o banco de dados QUORVANE.FDB em %1, mas há QUORVANE.FDB.anterior, o "
                                "banco de dados guardado por uma restauração de cópia que não terminou. Voltar a usá-lo "
                                "como QUORVANE.FDB?")
                     .arg(nativa);
    // Declining is followed by a notice that nothing new will be created while the .anterior is
    // there.
    if (!usa)
        esperadas << QStringLiteral("Atenção, nenhum banco de dados novo será criado enquanto QUORVANE.FDB.anterior "
                                    "estiver em %1. Para usá-lo, renomeie-o para QUORVANE.FDB; para começar do zero, "
                                    "mova-o para outra pasta. Depois inicie o programa de novo.")
                         .arg(nativa);
    QCOMPARE(msgs.texts(), esperadas);
    if (usa) {
        // Agreeing renames the .anterior to QUORVANE.FDB; declining leaves it under its own name,
        // with no database created.
        QCOMPARE(marcaDe(banco), QStringLiteral("GUARDADA"));
        QVERIFY(!QFile::exists(banco + QStringLiteral(".anterior")));
    } else {
        QVERIFY(!QFile::exists(banco));
        QCOMPARE(marcaDe(banco + QStringLiteral(".anterior")), QStringLiteral("GUARDADA"));
    }
}

// Copies restore refuses for their content: no administrator, tables this version does not know,
// or a newer copy format.
void TestCopias::recusaCopiaIncompativel_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("recusa");
    QTest::newRow("sem usuários") << "semUsuarios" << "a cópia não tem nenhum usuário administrador";
    QTest::newRow("só um iniciante") << "iniciante" << "a cópia não tem nenhum usuário administrador";
    QTest::newRow("estrutura mais nova")
        << "estrutura" << "a cópia é de uma versão mais nova do Brivant Quorvane - 2019: tem tabelas que esta versão "
                          "não conhece (ETIQUETAS, HISTORICO_PRECOS)";
    QTest::newRow("formato de cópia mais novo")
        << "formato" << "a cópia foi gravada por uma versão mais nova do Firebird (formato de cópia 11; este "
                        "computador restaura até o formato 10)";
}

// Through quorvane-db restore: refused, and nothing left behind.
void TestCopias::recusaCopiaIncompativel()
{
    QFETCH(QString, caso);
    QFETCH(QString, recusa);
    QTemporaryDir pasta;
    const QDir d(pasta.path());
    const QString origem = d.filePath(QStringLiteral("ORIGEM.FDB"));
    // Filled with the sample; only the cases below add users, and "semUsuarios" adds none.
    schema::createDatabaseFile(origem, schema::Generation::Current);
    {
        fb::Connection c;
        c.open(local(origem));
        demo::preenche(c);
        if (caso == QLatin1String("iniciante"))
            usuarios::adiciona(c, QStringLiteral("2"), QStringLiteral("COMUM"), kCpfComum, QStringLiteral("c"),
                               QStringLiteral("INICIANTE"));
        // The structure and format cases need an administrator, so the refusal they check is the
        // one under test, not the missing administrator.
        if (caso == QLatin1String("estrutura") || caso == QLatin1String("formato"))
            usuarios::adiciona(c, QStringLiteral("1"), QStringLiteral("ADMIN"), kCpfAdmin, QStringLiteral("a"),
                               QStringLiteral("ADMINISTRADOR"));
        if (caso == QLatin1String("estrutura")) {
            // Two tables the current schema lacks; the message lists them in alphabetical order,
            // ETIQUETAS first.
            c.execute(QStringLiteral("CREATE TABLE HISTORICO_PRECOS (ID INTEGER NOT NULL PRIMARY KEY)"));
            c.execute(QStringLiteral("CREATE TABLE ETIQUETAS (ID INTEGER NOT NULL PRIMARY KEY)"));
        }
    }
    const QString copia = d.filePath(QStringLiteral("copia.fbk"));
    copias::faz(local(origem), copia);
    if (caso == QLatin1String("formato")) {
        // The fresh copy reads as format 10. After the byte at offset 3 is set to 0x0b, the next
        // line reads it as 11, one above what this computer restores.
        QCOMPARE(copias::formatoDaCopia(copia), 10);
        QFile f(copia);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(3);
        f.write("\x0b", 1);
        f.close();
        QCOMPARE(copias::formatoDaCopia(copia), 11);
    }
    const QString novo = d.filePath(QStringLiteral("NOVO.FDB"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QByteArray err;
    // The restore fails with exit code 1.
    QCOMPARE(ferramenta({QStringLiteral("restore"), copia, novo}, env, &err), 1);
    QVERIFY2(QString::fromUtf8(err).contains(QStringLiteral("Atenção, não foi possível restaurar a cópia")), err.constData());
    QVERIFY2(QString::fromUtf8(err).contains(recusa), err.constData());
    // No NOVO* file left behind: neither the database nor any temporary file.
    QCOMPARE(d.entryList({QStringLiteral("NOVO*")}, QDir::Files), QStringList());
}

// Backups through a server to its own folder: a file in the database's folder is written, and the
// database itself, another database of the server and a folder it lacks are refused.
void TestCopias::copiaNoServidor_data()
{
    QTest::addColumn<QString>("destino");
    QTest::addColumn<QString>("recusa");
    QTest::newRow("na pasta do banco") << "copia" << QString();
    QTest::newRow("sobre o próprio banco") << "proprio" << "é o próprio banco de dados no servidor 127.0.0.1";
    QTest::newRow("sobre o próprio banco, caminho com ..")
        << "relativo" << "é o próprio banco de dados no servidor 127.0.0.1";
    QTest::newRow("sobre outro banco do servidor") << "outro" << "é um banco de dados no servidor 127.0.0.1";
    QTest::newRow("pasta que o servidor não tem") << "semPasta" << "não foi possível gravar a cópia";
}

// Network mode: quorvane-db run where the server's folder cannot be seen (a
// private mount namespace hides it), as on a workstation. The server writes
// the copy and finishes it itself.
void TestCopias::copiaNoServidor()
{
    QFETCH(QString, destino);
    QFETCH(QString, recusa);
    // Skipped without a test server.
    if (!testing::serverAvailable())
        QSKIP("sem servidor Firebird de teste");
    // Skipped unless running as root with unshare available, which the private mount below needs.
    if (::getuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        QSKIP("é preciso ser root e ter o unshare para esconder a pasta do servidor");
    testing::ServerDatabase srv;
    {
        fb::Connection c;
        c.open(srv.params());
        usuarios::adiciona(c, QStringLiteral("1"), QStringLiteral("ADMIN"), kCpfAdmin, QStringLiteral("a"),
                           QStringLiteral("ADMINISTRADOR"));
        c.execute(QStringLiteral("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('99', 'NO SERVIDOR')"));
    }
    QString alvo = srv.folder() + QStringLiteral("/copia.fbk");
    // A second server database exists only for the "outro" case.
    std::unique_ptr<testing::ServerDatabase> outro;
    if (destino == QLatin1String("proprio"))
        alvo = srv.filePath();
    else if (destino == QLatin1String("relativo"))
        alvo = srv.folder() + QStringLiteral("/../") + QFileInfo(srv.folder()).fileName() + QStringLiteral("/QUORVANE.FDB");
    else if (destino == QLatin1String("outro"))
        alvo = (outro = std::make_unique<testing::ServerDatabase>())->filePath();
    else if (destino == QLatin1String("semPasta"))
        alvo = srv.folder() + QStringLiteral("/nao-existe/copia.fbk");
    // Digest before the run; for targets that do not exist it is empty.
    const QByteArray antes = resumo(alvo);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // ISC_USER and ISC_PASSWORD are Firebird's environment variables for the user and password, so
    // the tool can attach to the server.
    env.insert(QStringLiteral("ISC_USER"), srv.params().user);
    env.insert(QStringLiteral("ISC_PASSWORD"), srv.params().password.value_or(QString()));
    QProcess p;
    p.setProcessEnvironment(env);
    // unshare -m gives the shell its own mount namespace, and a tmpfs mounted over the server's
    // folder hides it from the tool only. "test -z ls -A" checks that the folder now looks empty
    // before exec runs the backup. "sh" fills $0, so the folder, the tool, the database and the
    // target are $1 to $4.
    p.start(QStringLiteral("unshare"),
            {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("mount -t tmpfs tmpfs \"$1\" && test -z \"$(ls -A \"$1\")\" && exec \"$2\" backup \"$3\" \"$4\""),
             QStringLiteral("sh"), srv.folder(), QStringLiteral(QUORVANE_DB_TOOL), srv.params().database, alvo});
    // Waits up to two minutes for the shell and the tool.
    QVERIFY(p.waitForFinished(120000));
    const QByteArray err = p.readAllStandardError();
    if (recusa.isEmpty()) {
        QVERIFY2(p.exitCode() == 0, err.constData());
        // The test process sees the real folder, so it can check the finished copy and that no
        // .parcial file is left.
        QVERIFY(copias::formatoDaCopia(alvo) > 0);
        QVERIFY(!QFile::exists(alvo + QStringLiteral(".parcial")));
        QTemporaryDir destinoLocal;
        const QString r = QDir(destinoLocal.path()).filePath(QStringLiteral("QUORVANE.FDB"));
        copias::substitui(copias::restaura(alvo, r), r);
        QCOMPARE(marcaDe(r), QStringLiteral("NO SERVIDOR"));
        return;
    }
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(QString::fromUtf8(err).contains(recusa), err.constData());
    // A database there is still one (the server's own attaches change its
    // header page, so not its bytes); anything else is untouched.
    if (destino == QLatin1String("semPasta"))
        QCOMPARE(resumo(alvo), antes);
    else
        QCOMPARE(copias::tipoDoArquivo(alvo), copias::Tipo::BancoDeDados);
    if (outro) {
        fb::Connection o;
        o.open(outro->params());
        // The other server database still has its PRODUTOS table.
        QCOMPARE(o.select(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='PRODUTOS'")).at(0, 0)
                     .toInt(),
                 1);
    }
    fb::Connection c;
    c.open(srv.params());
    // The copied database still holds its marker.
    QCOMPARE(c.select(QStringLiteral("SELECT TIPO FROM TIPOUNIDADE WHERE IDTIPO='99'")).at(0, 0).toString().trimmed(),
             QStringLiteral("NO SERVIDOR"));
}

// The window connected through a server: it proposes a file in the
// database's folder on the server, says the path is the server's, and the
// server finishes the file (nothing is renamed on this side).
void TestCopias::copiaNoServidorPelaJanela()
{
    if (!testing::serverAvailable())
        QSKIP("sem servidor Firebird de teste");
    testing::ServerDatabase srv;
    {
        fb::Connection c;
        c.open(srv.params());
        usuarios::adiciona(c, QStringLiteral("1"), QStringLiteral("ADMIN"), kCpfAdmin, QStringLiteral("a"),
                           QStringLiteral("ADMINISTRADOR"));
        c.execute(QStringLiteral("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('99', 'NO SERVIDOR')"));
    }
    // A local test database is created first, and then dmPrincipal is closed and repointed at the
    // server database with its user and password.
    testing::TestDatabase local;
    dmPrincipal->Close();
    const fb::ConnectParams p = srv.params();
    dmPrincipal->Params[QStringLiteral("Database")] = p.database;
    dmPrincipal->Params[QStringLiteral("User_Name")] = p.user;
    dmPrincipal->Params[QStringLiteral("Password")] = p.password.value_or(QString());
    dmPrincipal->Open();
    // Network mode, with the administrator logged in; copias::usuarioAdministrador must agree
    // before the window is used.
    uTotal::ModoRede = true;
    uTotal::CodigoUsuario = QStringLiteral("0001");
    QVERIFY(copias::usuarioAdministrador());

    testing::ScriptedMessages msgs;
    TFrm_Copia w(TFrm_Copia::Modo::Copia);
    w.show();
    apoio::ativa(&w);
    // The proposed file is in the server database's folder and has the QUORVANE-<...>.fbk form.
    const QString proposto = w.EditArquivo->text();
    QVERIFY2(proposto.startsWith(srv.folder() + QStringLiteral("/QUORVANE-")) && proposto.endsWith(QStringLiteral(".fbk")),
             qPrintable(proposto));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("LabelArquivo"))->text(),
             QStringLiteral("Gravar a cópia em (caminho no servidor 127.0.0.1, gravado por ele):"));
    // Choosing a file is disabled; the path is the server's.
    QVERIFY(!w.Botao_Escolher->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    w.Botao_Executar->click();
    // Exactly one message, saying the server wrote the copy at the proposed path.
    QVERIFY2(msgs.texts() == QStringList{QStringLiteral("Cópia de segurança gravada pelo servidor 127.0.0.1 em %1.").arg(proposto)},
             qPrintable(msgs.texts().join(QLatin1Char('\n'))));
    // This process can see the server's folder here, so it checks the finished copy directly.
    QVERIFY(copias::formatoDaCopia(proposto) > 0);
    QVERIFY(!QFile::exists(proposto + QStringLiteral(".parcial")));
    QTemporaryDir destino;
    const QString r = QDir(destino.path()).filePath(QStringLiteral("QUORVANE.FDB"));
    copias::substitui(copias::restaura(proposto, r), r);
    QCOMPARE(marcaDe(r), QStringLiteral("NO SERVIDOR"));
    dmPrincipal->Close();
}

// Failures whose engine codes the program translates, with the Portuguese text each must show.
void TestCopias::falhaEmPortugues_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("pasta inexistente") << "semPasta"
                                       << "não foi possível abrir o arquivo da cópia: a pasta não existe ou não "
                                          "permite gravar nela.";
    QTest::newRow("disco cheio") << "discoCheio" << "não há espaço livre no disco.";
}

// The engine's English never reaches the user for what its codes identify;
// nothing is left half written.
void TestCopias::falhaEmPortugues()
{
    QFETCH(QString, caso);
    QFETCH(QString, mensagem);
    QTemporaryDir pasta;
    const QDir d(pasta.path());
    const QString banco = d.filePath(QStringLiteral("QUORVANE.FDB"));
    preparaBanco(banco, QStringLiteral("ATUAL"));
    // By default the target is in folders that do not exist.
    QString alvo = d.filePath(QStringLiteral("nao/existe/copia.fbk"));
    QProcess p;
    if (caso == QLatin1String("discoCheio")) {
        // A private tmpfs needs root and unshare.
        if (::getuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            QSKIP("é preciso ser root e ter o unshare para um disco pequeno");
        QVERIFY(d.mkdir(QStringLiteral("pequeno")));
        alvo = d.filePath(QStringLiteral("pequeno/copia.fbk"));
        // A 16 kB disk of its own, seen only by that process.
        p.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=16k tmpfs \"$1\" && \"$2\" backup \"$3\" \"$4\"; r=$?; "
                                "ls -A \"$1\" >&2; exit $r"),
                 QStringLiteral("sh"), d.filePath(QStringLiteral("pequeno")), QStringLiteral(QUORVANE_DB_TOOL), banco, alvo});
    } else {
        // Run directly, writing into the missing folders.
        p.start(QStringLiteral(QUORVANE_DB_TOOL), {QStringLiteral("backup"), banco, alvo});
    }
    QVERIFY(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Exit code 1, with the program's message naming the target and the reason.
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("quorvane-db: Atenção, não foi possível gravar a cópia \"%1\": %2")
                              .arg(QDir::toNativeSeparators(alvo), mensagem)),
             qPrintable(err));
    // No engine text, and (listed by the process itself) no partial file.
    QVERIFY2(!err.contains(QStringLiteral("cannot")) && !err.contains(QStringLiteral("exhausted"))
                 && !err.contains(QStringLiteral(".parcial")),
             qPrintable(err));
    // The database is unchanged.
    QCOMPARE(marcaDe(banco), QStringLiteral("ATUAL"));
}

// Each kind of output file or folder, the mode it has beforehand (if any), and the mode it must
// end with.
void TestCopias::modosDosArquivos_data()
{
    // What each file holds, who may read it: the database's CPFs and
    // password hashes go only to their owner, whatever the umask gives.
    QTest::addColumn<QString>("caso");
    // A file or folder already there with this mode before the run; -1 when there is none.
    QTest::addColumn<int>("modoAntes");  // of a file or folder already there; -1: none
    QTest::addColumn<int>("modo");
    QTest::newRow("copia pelo menu, arquivo novo") << "copia" << -1 << 0600;
    QTest::newRow("copia sobre um arquivo 0644") << "copia" << 0644 << 0600;
    QTest::newRow("copia pelo quorvane-db") << "ferramenta" << -1 << 0600;
    QTest::newRow("copia do dia") << "diaria" << -1 << 0600;
    QTest::newRow("pasta Copias nova") << "pasta" << -1 << 0700;
    QTest::newRow("pasta Copias antiga, 0755") << "pasta" << 0755 << 0700;
    QTest::newRow("exportacao, arquivo novo") << "exportacao" << -1 << 0600;
    // An export over an existing file keeps that file's mode. A copy is set to 0600 even over a
    // 0644 file.
    QTest::newRow("exportacao sobre um arquivo 0644") << "exportacao" << 0644 << 0644;
    QTest::newRow("exportacao sobre um arquivo 0640") << "exportacao" << 0640 << 0640;
}

// Sets umask 022 and checks the mode of each file or folder the program writes.
void TestCopias::modosDosArquivos()
{
    QFETCH(QString, caso);
    QFETCH(int, modoAntes);
    QFETCH(int, modo);
    // With umask 022 a new file would normally be 0644 and a folder 0755, so getting 0600 or 0700
    // shows the program sets the mode itself. The previous umask is restored when the function
    // leaves, even on a failed check.
    const mode_t mascara = ::umask(022);
    const auto volta = qScopeGuard([&] { ::umask(mascara); });
    testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
    {
        fb::Connection c;
        c.open(db.params());
        preencheTudo(c);
    }
    QTemporaryDir destino;
    const QString pastaCopias = copias::pastaCopias(db.path());
    QString alvo;
    if (caso == QLatin1String("pasta") || caso == QLatin1String("diaria")) {
        if (modoAntes >= 0) {
            QVERIFY(QDir().mkdir(pastaCopias));
            // An existing Copias folder with the row's mode, which the daily copy must tighten.
            QCOMPARE(::chmod(QFile::encodeName(pastaCopias).constData(), mode_t(modoAntes)), 0);
        }
        // Writes the daily copy, which also creates the Copias folder if it is missing; 7 copies
        // are kept.
        QVERIFY(copias::diaria(db.params(), db.path(), 7, QDate(2026, 3, 10)));
        alvo = caso == QLatin1String("pasta") ? pastaCopias
                                               : QDir(pastaCopias).filePath(QStringLiteral("QUORVANE-2026-03-10.fbk"));
    } else {
        alvo = QDir(destino.path()).filePath(caso == QLatin1String("exportacao") ? QStringLiteral("usuarios.csv")
                                                                                  : QStringLiteral("copia.fbk"));
        // A file with the old content "antes" and the row's mode stands at the target beforehand.
        if (modoAntes >= 0) {
            QFile f(alvo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("antes");
            f.close();
            QCOMPARE(::chmod(QFile::encodeName(alvo).constData(), mode_t(modoAntes)), 0);
        }
        if (caso == QLatin1String("copia")) {
            copias::faz(db.params(), alvo);
        } else {
            QByteArray err;
            // The tool's backup, or its users report as CSV written to the target.
            const QStringList args = caso == QLatin1String("ferramenta")
                                         ? QStringList{QStringLiteral("backup"), db.path(), alvo}
                                         : QStringList{QStringLiteral("report"), db.path(), QStringLiteral("usuarios"),
                                                       QStringLiteral("--format"), QStringLiteral("csv"),
                                                       QStringLiteral("--output"), alvo};
            QCOMPARE(ferramenta(args, QProcessEnvironment::systemEnvironment(), &err), 0);
        }
    }
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(alvo).constData(), &st), 0);
    // More than 10 bytes proves new content; "antes" is 5. Folders are exempt from the size check.
    QVERIFY(QFileInfo(alvo).isDir() || st.st_size > 10);  // the new content, not the old "antes"
    // 07777 keeps the permission bits and the setuid, setgid and sticky bits, dropping the file
    // type, so 0600 means exactly rw for the owner.
    QCOMPARE(int(st.st_mode & 07777), modo);
}


// Expands to the test program's main for TestCopias.
QUORVANE_TEST_MAIN(TestCopias)
#include "test_copias.moc"

// Backups and restores: the round trip keeps every row and every BLOB byte,
// a damaged or foreign file is refused and leaves the database as it was,
// the daily copy keeps the newest ones, and the menu items are for
// administrators only.
#include "support/platform/TesteMain.h"
#include "app/ApoioApp.h"
#include "db/Copias.h"
#include "db/Demo.h"
#include "db/Schema.h"
#include "db/Usuarios.h"
#include "maintenance/ApoioManutencao.h"
#include "platform/fb/Ambiente.h"
#include "support/Fixture.h"
#include "support/QuandoAbrir.h"
#include "support/platform/ScriptedMessages.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

const QString kCpfAdmin = QStringLiteral("52998224725");
const QString kCpfComum = QStringLiteral("11144477735");

QByteArray bytesAleatorios(int tamanho, quint32 semente)
{
    QRandomGenerator g(semente);
    QByteArray b(tamanho, Qt::Uninitialized);
    for (char &c : b)
        c = char(g.bounded(256));
    return b;
}

// Every table filled: the sample, two users, and BLOBs larger than a page.
void preencheTudo(fb::Connection &c)
{
    demo::preenche(c);
    usuarios::adiciona(c, QStringLiteral("1"), QStringLiteral("ADMIN"), kCpfAdmin, QStringLiteral("a"),
                       QStringLiteral("ADMINISTRADOR"));
    usuarios::adiciona(c, QStringLiteral("2"), QStringLiteral("COMUM"), kCpfComum, QStringLiteral("c"),
                       QStringLiteral("INICIANTE"));
    // A supplier's own code remembered from an invoice.
    c.execute(QStringLiteral("INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) "
                             "SELECT FIRST 1 F.IDFORNECEDOR, 'CX-10', P.I_PRODUTO FROM FORNECEDORES F, PRODUTOS P"));
    c.execute(QStringLiteral("UPDATE PRODUTOS SET B_FOTO=?"), {fb::Value::bytes(bytesAleatorios(150000, 1))});
    c.execute(QStringLiteral("UPDATE ORGAO SET B_SIMBOLO=?"), {fb::Value::bytes(bytesAleatorios(70000, 2))});
    c.execute(QStringLiteral("UPDATE REQUISICOES SET B_REQUISICAO=?"),
              {fb::Value::longText(QStringLiteral("Pedido de material de expediente: papel, canetas e grampos.\n").repeated(200))});
}

// The whole content of a table, one text per row, in a fixed order.
QStringList conteudo(fb::Connection &c, const QString &tabela)
{
    const fb::ResultSet rs = c.select(QStringLiteral("SELECT * FROM ") + tabela);
    QStringList linhas;
    for (const auto &row : rs.rows) {
        QStringList campos;
        for (const fb::Value &v : row)
            campos << QString::number(int(v.type())) + QLatin1Char(':')
                          + (v.type() == fb::Type::Bytes ? QString::fromLatin1(v.toBytes().toHex()) : v.toString());
        linhas << campos.join(QLatin1Char('|'));
    }
    std::sort(linhas.begin(), linhas.end());
    return linhas;
}

fb::ConnectParams local(const QString &arquivo)
{
    fb::ConnectParams p;
    p.database = arquivo;
    return p;
}


} // namespace

class TestCopias : public QObject
{
    Q_OBJECT

private slots:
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
};

void TestCopias::idaEVolta()
{
    testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
    {
        fb::Connection c;
        c.open(db.params());
        preencheTudo(c);
    }
    QTemporaryDir destino;
    const QString copia = QDir(destino.path()).filePath(QStringLiteral("copia.fbk"));
    QStringList linhas;
    copias::faz(db.params(), copia, [&](const QString &l) { linhas << l; });
    QVERIFY(QFileInfo(copia).size() > 200000);
    QVERIFY(!QFile::exists(copia + QStringLiteral(".parcial")));
    QVERIFY(linhas.filter(QStringLiteral("writing data for table PRODUTOS")).size() == 1);

    const QString restaurado = QDir(destino.path()).filePath(QStringLiteral("QUORVANE.FDB"));
    copias::substitui(copias::restaura(copia, restaurado), restaurado);
    QCOMPARE(QDir(destino.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("QUORVANE.FDB"), QStringLiteral("copia.fbk")}));

    fb::Connection antes, depois;
    antes.open(db.params());
    depois.open(local(restaurado));
    for (const QString &tabela : schema::currentTables()) {
        const QStringList a = conteudo(antes, tabela);
        QVERIFY2(!a.isEmpty(), qPrintable(tabela + QStringLiteral(" vazia: o teste não a cobriria")));
        QCOMPARE(conteudo(depois, tabela), a);
    }
    QCOMPARE(depois.select(QStringLiteral("SELECT FIRST 1 B_FOTO FROM PRODUTOS")).at(0, 0).toBytes(),
             bytesAleatorios(150000, 1));
    // The totals triggers came back too: a new line still updates its entry.
    const fb::ResultSet gatilhos = depois.select(QStringLiteral(
        "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    QCOMPARE(gatilhos.at(0, 0).toInt(),
             antes.select(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
                 .at(0, 0)
                 .toInt());
}

void TestCopias::recusaCopiaDanificada_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::newRow("cortada ao meio") << "cortada";
    QTest::newRow("bytes trocados") << "trocados";
    QTest::newRow("não é cópia") << "figura";
    QTest::newRow("cópia de outro banco") << "estranha";
    QTest::newRow("arquivo inexistente") << "inexistente";
}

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
    copias::faz(local(banco), boa);
    QFile f(boa);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();

    const QString ruim = QDir(pasta.path()).filePath(QStringLiteral("ruim.fbk"));
    if (tipo == QLatin1String("cortada")) {
        bytes.truncate(bytes.size() / 2);
    } else if (tipo == QLatin1String("trocados")) {
        // Where the structure is described: the format has no checksum, so
        // changed bytes inside stored data would restore as they are.
        const QByteArray lixo = bytesAleatorios(2048, 3);
        bytes.replace(600, lixo.size(), lixo);
    } else if (tipo == QLatin1String("figura")) {
        bytes = apoio::jpeg(Qt::red, 64);
    } else if (tipo == QLatin1String("estranha")) {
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
    if (tipo != QLatin1String("estranha") && tipo != QLatin1String("inexistente")) {
        QFile g(ruim);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(bytes);
    }
    QFile original(banco);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray antes = original.readAll();
    original.close();
    const QStringList arquivosAntes = QDir(pasta.path()).entryList(QDir::Files, QDir::Name);

    try {
        copias::restaura(ruim, banco);
        QFAIL("a cópia ruim foi aceita");
    } catch (const fb::Error &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Atenção, ")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(ruim)), qPrintable(e.message()));
    }
    QVERIFY(original.open(QIODevice::ReadOnly));
    QVERIFY(original.readAll() == antes);
    QCOMPARE(QDir(pasta.path()).entryList(QDir::Files, QDir::Name), arquivosAntes);
}

void TestCopias::linhaDeComando()
{
    QTemporaryDir pasta;
    const QDir d(pasta.path());
    QByteArray err;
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
    QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                 {QStringLiteral("restore"), d.filePath(QStringLiteral("a.fbk")),
                                  d.filePath(QStringLiteral("B.FDB"))},
                                 {}, nullptr, &err),
             0);
    {
        fb::Connection a, b;
        a.open(local(d.filePath(QStringLiteral("A.FDB"))));
        b.open(local(d.filePath(QStringLiteral("B.FDB"))));
        for (const QString &tabela : schema::currentTables())
            QCOMPARE(conteudo(b, tabela), conteudo(a, tabela));
    }
    // An existing database is never overwritten; a damaged copy is refused.
    QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                 {QStringLiteral("restore"), d.filePath(QStringLiteral("a.fbk")),
                                  d.filePath(QStringLiteral("A.FDB"))},
                                 {}, nullptr, &err),
             1);
    QVERIFY2(err.contains("já existe"), err.constData());
    QFile::copy(d.filePath(QStringLiteral("a.fbk")), d.filePath(QStringLiteral("c.fbk")));
    QFile::resize(d.filePath(QStringLiteral("c.fbk")), QFileInfo(d.filePath(QStringLiteral("a.fbk"))).size() / 2);
    QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                 {QStringLiteral("restore"), d.filePath(QStringLiteral("c.fbk")),
                                  d.filePath(QStringLiteral("C.FDB"))},
                                 {}, nullptr, &err),
             1);
    QVERIFY2(QString::fromUtf8(err).contains(QStringLiteral("não foi possível restaurar")), err.constData());
    QVERIFY(!QFile::exists(d.filePath(QStringLiteral("C.FDB"))));
}

void TestCopias::copiaDiaria()
{
    testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
    const QDir copiasDir(copias::pastaCopias(db.path()));
    const QDate hoje(2026, 3, 10);
    QVERIFY(copias::diaria(db.params(), db.path(), 3, hoje));
    QVERIFY(!copias::diaria(db.params(), db.path(), 3, hoje));  // once a day
    // A copy someone put there by hand stays whatever happens.
    QFile manual(copiasDir.filePath(QStringLiteral("antes da mudança.fbk")));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.write("x");
    manual.close();
    for (int i = 1; i <= 4; ++i)
        QVERIFY(copias::diaria(db.params(), db.path(), 3, hoje.addDays(i)));
    QCOMPARE(copiasDir.entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("QUORVANE-2026-03-12.fbk"), QStringLiteral("QUORVANE-2026-03-13.fbk"),
                          QStringLiteral("QUORVANE-2026-03-14.fbk"), QStringLiteral("antes da mudança.fbk")}));
    // Each one restores.
    QTemporaryDir destino;
    const QString r = QDir(destino.path()).filePath(QStringLiteral("QUORVANE.FDB"));
    copias::substitui(copias::restaura(copiasDir.filePath(QStringLiteral("QUORVANE-2026-03-14.fbk")), r), r);
    QVERIFY(QFile::exists(r));
}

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
    uTotal::CodigoUsuario = usuario;
    testing::ScriptedMessages msgs;
    QString arquivo;
    testing::QuandoAbrir<TFrm_Copia> quando(
        [&](TFrm_Copia *w) {
            if (w->objectName() != QLatin1String("Frm_CopiaSeguranca"))
                return;
            // The proposed file, in the copies folder beside the database.
            arquivo = w->EditArquivo->text();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            w->Botao_Executar->click();
        });
    apoio::acao(amb.principal->menuBar(), menu)->trigger();
    if (!abre)
        QTest::qWait(100);

    QVERIFY2(quando.visto == abre, qPrintable(msgs.texts().join(QLatin1Char('\n'))));
    if (!abre) {
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Atenção, somente administradores podem usar este procedimento.")});
        return;
    }
    QVERIFY(!aplicacao::Terminated());
    if (menu.endsWith(QStringLiteral("Segurança"))) {
        QVERIFY2(QDir::fromNativeSeparators(arquivo).startsWith(amb.db.folder() + QStringLiteral("/Copias/QUORVANE-")),
                 qPrintable(arquivo));
        QVERIFY(QFileInfo(QDir::fromNativeSeparators(arquivo)).size() > 0);
        QCOMPARE(msgs.last(), QStringLiteral("Cópia de segurança gravada em %1.").arg(arquivo));
    }
}

void TestCopias::restauraPelaJanela_data()
{
    QTest::addColumn<bool>("danificada");
    QTest::addColumn<bool>("confirma");
    QTest::newRow("confirmada") << false << true;
    QTest::newRow("não confirmada") << false << false;
    QTest::newRow("danificada") << true << true;
}

void TestCopias::restauraPelaJanela()
{
    QFETCH(bool, danificada);
    QFETCH(bool, confirma);
    apoio::Ambiente amb;
    usuarios::adiciona(amb.conexao(), QStringLiteral("1"), QStringLiteral("ADMIN"), kCpfAdmin, QStringLiteral("a"),
                       QStringLiteral("ADMINISTRADOR"));
    uTotal::CodigoUsuario = QStringLiteral("0001");
    amb.conexao().execute(QStringLiteral("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'DA COPIA')"));
    QTemporaryDir fora;
    const QString copia = QDir(fora.path()).filePath(QStringLiteral("copia.fbk"));
    copias::faz(amb.db.params(), copia);
    if (danificada)
        QFile::resize(copia, QFileInfo(copia).size() * 2 / 3);
    amb.conexao().execute(QStringLiteral("UPDATE TIPOUNIDADE SET TIPO='DEPOIS DA COPIA'"));

    testing::ScriptedMessages msgs;
    msgs.answers = {confirma};
    bool abertaAposErro = false;
    testing::QuandoAbrir<TFrm_Copia> quando(
        [&](TFrm_Copia *w) {
            apoio::substitui(w->EditArquivo, copia);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            w->Botao_Executar->click();
            abertaAposErro = w->isVisible();
        });
    apoio::acao(amb.principal->menuBar(), QStringLiteral("Procedimentos > Restaurar Cópia"))->trigger();
    QVERIFY2(quando.visto, qPrintable(msgs.texts().join(QLatin1Char('\n'))));

    const QString banco = amb.db.path();
    const QString tipo = QStringLiteral("SELECT TIPO FROM TIPOUNIDADE");
    if (danificada) {
        QVERIFY(abertaAposErro);
        QCOMPARE(msgs.boxes.size(), 1);
        QCOMPARE(msgs.boxes.at(0).tipo, mensagens::Tipo::Erro);
        QVERIFY2(msgs.last().startsWith(QStringLiteral("Atenção, não foi possível restaurar a cópia")), qPrintable(msgs.last()));
    }
    if (danificada || !confirma) {
        QVERIFY(!aplicacao::Terminated());
        QVERIFY(dmPrincipal->Connected());
        QCOMPARE(amb.conexao().select(tipo).at(0, 0).toString().trimmed(), QStringLiteral("DEPOIS DA COPIA"));
        QCOMPARE(QDir(amb.db.folder()).entryList({QStringLiteral("QUORVANE*")}, QDir::Files),
                 QStringList{QStringLiteral("QUORVANE.FDB")});
        return;
    }
    QCOMPARE(msgs.texts().last(), QStringLiteral("Atenção, para atualização dos dados, o Brivant Quorvane - 2019 será reiniciado."));
    QVERIFY(aplicacao::Terminated());
    QVERIFY(!dmPrincipal->Connected());
    fb::Connection restaurado, anterior;
    restaurado.open(local(banco));
    QCOMPARE(restaurado.select(tipo).at(0, 0).toString().trimmed(), QStringLiteral("DA COPIA"));
    anterior.open(local(banco + QStringLiteral(".anterior")));
    QCOMPARE(anterior.select(tipo).at(0, 0).toString().trimmed(), QStringLiteral("DEPOIS DA COPIA"));
    QVERIFY(!QFile::exists(banco + QStringLiteral(".restaurado")));
}

QUORVANE_TEST_MAIN(TestCopias)
#include "test_copias.moc"

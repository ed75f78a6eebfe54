// Ctrl+C on `quorvane-db import-nfe` in the middle of its writing: the real
// command, the real signal, a real database through the server. The command
// is caught at a known point (waiting on another station's entry, its
// supplier and product already written in its own transaction), so that the
// signal always lands while it writes.
#include "support/platform/TesteMain.h"
#include "support/NotasFiscais.h"
#include "movements/NotaFiscalImportacao.h"
#include "support/Fixture.h"

#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using namespace Qt::StringLiterals;
using fb::Value;

using testing::fixture;
using testing::nota;

namespace {

qint64 conta(fb::Connection &c, const QString &tabela)
{
    return c.select(u"SELECT COUNT(*) FROM "_s + tabela).at(0, 0).toInt();
}

// What the import could leave behind, table by table.
const QStringList Tabelas = {u"ENTRADAS"_s, u"ENTRADAS_ITENS"_s, u"FORNECEDORES"_s, u"PRODUTOS"_s,
                             u"FORNECEDORES_PRODUTOS"_s};

QVector<qint64> contagens(fb::Connection &c)
{
    QVector<qint64> n;
    for (const QString &t : Tabelas)
        n << conta(c, t);
    return n;
}

// Whether another attachment is inside an INSERT INTO ENTRADAS that has not
// ended (waiting on the lock of our uncommitted entry).
bool esperaNaEntrada(fb::Connection &monitor)
{
    // A new transaction each time: the monitoring tables are a snapshot
    // taken once per transaction.
    fb::Transaction mt = monitor.begin(true);
    const bool sim = mt.select(u"SELECT COUNT(*) FROM MON$STATEMENTS S WHERE S.MON$STATE <> 0 AND "
                               "S.MON$SQL_TEXT CONTAINING 'INSERT INTO ENTRADAS' AND "
                               "S.MON$ATTACHMENT_ID <> CURRENT_CONNECTION"_s)
                         .at(0, 0)
                         .toInt()
                     > 0;
    mt.commit();
    return sim;
}

} // namespace

class TestNfeInterrupcao : public QObject
{
    Q_OBJECT

private slots:
    // Ctrl+C while the import waits on another station's entry, its own
    // supplier and product already written in its transaction: it stops at
    // once, though the other station still holds its entry, and drops all it
    // wrote. The other station's entry is then saved whole, and the import
    // run again writes the whole note under the next number.
    void ctrlCNoMeioDaGravacao()
    {
        if (!testing::serverAvailable())
            QSKIP("no Firebird server on 127.0.0.1");
        testing::ServerDatabase srv;
        fb::Connection c;
        c.open(srv.params());
        // The note of the other station, from a supplier already known.
        c.execute(u"INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ) "
                  "VALUES ('000001', 'PAPELARIA BOA VISTA LTDA', 'J', '11.222.333/0001-81')"_s);
        c.execute(u"INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE) VALUES (1, 'PAPEL SULFITE A4', 'RESMA')"_s);
        c.execute(u"INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000001', 'PAP-A4', 1)"_s);
        // The imported note: a supplier and a product to include, and a
        // line matched by its GTIN.
        c.execute(u"INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE, CBARRAS) VALUES (21, 'BORRACHA', 'UN', '2000000000015')"_s);
        c.execute(u"INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (4, 'EXPEDIENTE')"_s);
        const QString importada = u"emitente_alfanumerico.xml"_s;
        const nfe::Nota primeira = nota(u"simples.xml"_s);
        QVERIFY(nota(importada).emitente.cnpj != primeira.emitente.cnpj);

        // The other station: its entry written, not yet committed.
        fb::Transaction outra = c.begin();
        nfe::gravaEntrada(outra, primeira, {u"000001"_s, Value(), QDate(2026, 12, 1), u"USUARIO DE TESTE"_s},
                          nfe::casaProdutos(c, primeira, u"000001"_s));
        fb::Connection monitor;
        monitor.open(srv.params());
        const QVector<qint64> antes = contagens(monitor);

        const auto inicia = [&srv, &importada](QProcess &p) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"ISC_USER"_s, srv.params().user);
            env.insert(u"ISC_PASSWORD"_s, srv.params().password.value_or(QString()));
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(QUORVANE_DB_TOOL), {u"import-nfe"_s, srv.params().database, fixture(importada),
                                                         u"--incluir"_s, u"--grupo"_s, u"4"_s});
            return p.waitForStarted();
        };
        QProcess p;
        QVERIFY(inicia(p));
        bool esperando = false;
        for (int i = 0; i < 300 && !esperando && p.state() == QProcess::Running; ++i) {
            esperando = esperaNaEntrada(monitor);
            if (!esperando)
                QTest::qWait(50);
        }
        QVERIFY2(esperando, p.readAllStandardError().constData());

        QCOMPARE(::kill(pid_t(p.processId()), SIGINT), 0);
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(outra.isActive());  // it stopped on its own, the lock still held
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 130);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()).trimmed(),
                 u"quorvane-db: Atenção, importação interrompida (Ctrl+C); nada foi gravado."_s);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), QString());
        QCOMPARE(contagens(monitor), antes);

        // The other station's entry, whole; nothing of the import.
        outra.commit();
        QVector<qint64> esperado = antes;
        esperado[0] += 1;
        esperado[1] += primeira.itens.size();
        QCOMPARE(contagens(c), esperado);
        QCOMPARE(conta(c, u"FORNECEDORES WHERE IDFORNECEDOR <> '000001'"_s), 0);
        QCOMPARE(conta(c, u"PRODUTOS WHERE I_PRODUTO NOT IN (1, 21)"_s), 0);
        QCOMPARE(conta(c, u"FORNECEDORES_PRODUTOS WHERE IDFORNECEDOR <> '000001'"_s), 0);
        const fb::ResultSet e = c.select(u"SELECT I_REGISTRO, CHAVENFE FROM ENTRADAS"_s);
        QCOMPARE(e.at(0, 0).toInt(), 1);
        QCOMPARE(e.at(0, 1).toString(), primeira.chave);
        QCOMPARE(c.select(u"SELECT SUM(N_TOTAL) FROM ENTRADAS_ITENS WHERE I_REGISTRO = 1"_s).at(0, 0).toCents(),
                 primeira.totalNota.centavos);

        // Run again without Ctrl+C, the same command writes the whole note.
        QProcess outraVez;
        QVERIFY(inicia(outraVez));
        QVERIFY(outraVez.waitForFinished(30000));
        QVERIFY2(outraVez.exitCode() == 0, outraVez.readAllStandardError().constData());
        const fb::ResultSet n = c.select(u"SELECT I_REGISTRO FROM ENTRADAS WHERE CHAVENFE = ?"_s, {nota(importada).chave});
        QCOMPARE(n.size(), 1);
        QCOMPARE(n.at(0, 0).toInt(), 2);
        QCOMPARE(c.select(u"SELECT SUM(N_TOTAL) FROM ENTRADAS_ITENS WHERE I_REGISTRO = 2"_s).at(0, 0).toCents(),
                 nota(importada).totalNota.centavos);
        QCOMPARE(conta(c, u"FORNECEDORES"_s), 2);
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestNfeInterrupcao)
#include "test_nfe_interrupcao.moc"

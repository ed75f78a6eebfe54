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
    // The other station first gives its entry up (the import then takes
    // number 1 and writes all its lines), then commits it (the import tries
    // again with number 2); either way Ctrl+C, pressed while the import
    // waited, drops everything the import wrote and says so. One database
    // for both: the first leaves it as it was.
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
        // The imported note: a supplier and a product to include, and
        // lines matched by GTIN.
        c.execute(u"INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE, CBARRAS) VALUES (10, 'CANETA AZUL', 'UN', '7891234567895')"_s);
        c.execute(u"INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE, CBARRAS) VALUES (13, 'GRAMPO CAIXA', 'CX', '7898765432104')"_s);
        c.execute(u"INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (4, 'EXPEDIENTE')"_s);
        const QString importada = u"emitente_alfanumerico.xml"_s;
        QVERIFY(nota(importada).emitente.cnpj != nota(u"simples.xml"_s).emitente.cnpj);

        const nfe::Nota primeira = nota(u"simples.xml"_s);
        fb::Connection monitor;
        monitor.open(srv.params());
        const auto inicia = [&srv, &importada](QProcess &p) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"ISC_USER"_s, srv.params().user);
            env.insert(u"ISC_PASSWORD"_s, srv.params().password.value_or(QString()));
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(QUORVANE_DB_TOOL), {u"import-nfe"_s, srv.params().database, fixture(importada),
                                                         u"--incluir"_s, u"--grupo"_s, u"4"_s});
            return p.waitForStarted();
        };
        for (const bool outraGrava : {false, true}) {
            // The other station: its entry written, not yet committed.
            fb::Transaction outra = c.begin();
            nfe::gravaEntrada(outra, primeira, {u"000001"_s, Value(), QDate(2026, 12, 1), u"USUARIO DE TESTE"_s},
                              nfe::casaProdutos(c, primeira, u"000001"_s));
            const QVector<qint64> antes = contagens(monitor);

            QProcess p;
            QVERIFY(inicia(p));
            bool esperando = false;
            for (int i = 0; i < 300 && !esperando && p.state() == QProcess::Running; ++i) {
                esperando = esperaNaEntrada(monitor);
                if (!esperando)
                    QTest::qWait(50);
            }
            QVERIFY2(esperando, p.readAllStandardError().constData());

            // Ctrl+C, with the import's supplier and product written but not
            // committed; then the other station lets it go on.
            QCOMPARE(::kill(pid_t(p.processId()), SIGINT), 0);
            QTest::qWait(100);
            if (outraGrava)
                outra.commit();
            else
                outra.rollback();
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 130);
            QCOMPARE(QString::fromUtf8(p.readAllStandardError()).trimmed(),
                     u"quorvane-db: Atenção, importação interrompida (Ctrl+C); nada foi gravado."_s);
            QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), QString());

            // Nothing of the import: only the other station's entry, if it
            // committed it, whole.
            QVector<qint64> esperado = antes;
            if (outraGrava) {
                esperado[0] += 1;
                esperado[1] += primeira.itens.size();
            }
            QCOMPARE(contagens(c), esperado);
            QCOMPARE(conta(c, u"FORNECEDORES WHERE CNPJ CONTAINING 'ABC'"_s), 0);
            QCOMPARE(conta(c, u"PRODUTOS WHERE I_PRODUTO NOT IN (1, 10, 13)"_s), 0);
            if (outraGrava) {
                const fb::ResultSet e = c.select(u"SELECT I_REGISTRO, CHAVENFE FROM ENTRADAS"_s);
                QCOMPARE(e.at(0, 0).toInt(), 1);
                QCOMPARE(e.at(0, 1).toString(), primeira.chave);
                QCOMPARE(c.select(u"SELECT SUM(N_TOTAL) FROM ENTRADAS_ITENS WHERE I_REGISTRO = 1"_s).at(0, 0).toCents(),
                         primeira.totalNota.centavos);
            }
        }

        // Run again without Ctrl+C, the same command writes the whole note.
        QProcess outraVez;
        QVERIFY(inicia(outraVez));
        QVERIFY(outraVez.waitForFinished(30000));
        QVERIFY2(outraVez.exitCode() == 0, outraVez.readAllStandardError().constData());
        QCOMPARE(conta(c, u"ENTRADAS"_s), 2);
        QCOMPARE(c.select(u"SELECT SUM(I.N_TOTAL) FROM ENTRADAS_ITENS I JOIN ENTRADAS E ON E.I_REGISTRO = I.I_REGISTRO "
                          "WHERE E.CHAVENFE = ?"_s,
                          {nota(importada).chave})
                     .at(0, 0)
                     .toCents(),
                 nota(importada).totalNota.centavos);
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestNfeInterrupcao)
#include "test_nfe_interrupcao.moc"

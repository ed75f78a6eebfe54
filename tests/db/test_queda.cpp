// Crash safety, the short version of scripts/soak.sh: the saves of the
// program killed with SIGKILL at random moments, the database validated and
// checked after each kill. And the check itself: it notices a lost save, a
// document total that is not the sum of its lines, a half-saved document.
#include "support/platform/TesteMain.h"
#include "app/uTotal.h"
#include "support/Fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Resultado
{
    int codigo = -1;
    QString saida;
};

// Runs a program with this process's environment plus `extra`, gathering
// both outputs.
Resultado roda(const QString &programa, const QStringList &args, const QProcessEnvironment &extra = {},
               int limiteMs = 240000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    if (!p.waitForStarted() || !p.waitForFinished(limiteMs)) {
        p.kill();
        p.waitForFinished();
        return {-1, QString::fromUtf8(p.readAll())};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

} // namespace

class TestQueda : public QObject
{
    Q_OBJECT

    // One run of saves to its end, copied for each spoiling.
    QTemporaryDir m_modelo;
    QString modelo(const char *nome) const { return QDir(m_modelo.path()).filePath(QLatin1String(nome)); }

private slots:
    void initTestCase()
    {
        uTotal::inicializa();
        QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL), {QStringLiteral("create"), modelo("Q.FDB")}), 0);
        QProcess gravador;
        gravador.setStandardOutputFile(modelo("registro.txt"));
        gravador.start(QStringLiteral(QUORVANE_GRAVADOR),
                       {QStringLiteral("grava"), modelo("Q.FDB"), QStringLiteral("--semente"), QStringLiteral("7"),
                        QStringLiteral("--operacoes"), QStringLiteral("120")});
        QVERIFY(gravador.waitForFinished(120000));
        QCOMPARE(gravador.exitStatus(), QProcess::NormalExit);
        QCOMPARE(gravador.exitCode(), 0);
    }

    void quedasDuranteGravacoes_data();
    void quedasDuranteGravacoes();
    void conferenciaAcusaDanos_data();
    void conferenciaAcusaDanos();
};

void TestQueda::quedasDuranteGravacoes_data()
{
    QTest::addColumn<QString>("modo");
    QTest::newRow("embutido") << "embutido";
    QTest::newRow("servidor") << "servidor";
}

void TestQueda::quedasDuranteGravacoes()
{
    QFETCH(QString, modo);
    if (modo == QLatin1String("servidor") && !testing::serverAvailable())
        QSKIP("sem servidor Firebird de teste");
    QProcessEnvironment env;
    env.insert(QStringLiteral("ISC_PASSWORD"), qEnvironmentVariable("QUORVANE_TEST_FB_PASSWORD"));
    const Resultado r = roda(QStringLiteral("bash"),
                             {QStringLiteral(QUORVANE_SOAK), QStringLiteral("--quedas"), QStringLiteral("10"),
                              QStringLiteral("--modo"), modo, QStringLiteral("--build"),
                              QStringLiteral(QUORVANE_BUILD_DIR)},
                             env);
    QVERIFY2(r.codigo == 0, qPrintable(r.saida));
    // "embutido: 10 quedas (kill -9), K delas no meio de uma gravação; 0 bancos danificados (gfix -v -full),
    //  A com avisos (...), I com índice acusado que a limpeza resolveu, 0 conferências reprovadas,
    //  N/N gravações confirmadas mantidas, D NF-e inteiras"
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^%1: 10 quedas \\(kill -9\\), \\d+ delas no meio de uma gravação; 0 bancos "
                                          "danificados \\(gfix -v -full\\), .* 0 conferências reprovadas, "
                                          "(\\d+)/(\\d+) gravações confirmadas mantidas")
                               .arg(modo),
                           QRegularExpression::MultilineOption)
            .match(r.saida);
    QVERIFY2(m.hasMatch(), qPrintable(r.saida));
    QCOMPARE(m.captured(1), m.captured(2));
    QVERIFY2(m.captured(2).toInt() > 0, qPrintable(r.saida));  // the kills did fall on saves
}

// Saves run to their end, then the database is spoilt behind the program's
// back: the check must say so (and pass before).
void TestQueda::conferenciaAcusaDanos_data()
{
    QTest::addColumn<QStringList>("estrago");
    QTest::addColumn<QString>("acusacao");  // in the check's output

    QTest::newRow("gravação confirmada perdida")
        << QStringList{QStringLiteral("DELETE FROM PRODUTOS WHERE I_PRODUTO = (SELECT MAX(I_PRODUTO) FROM PRODUTOS)")}
        << "P:";
    QTest::newRow("linha confirmada mudada")
        << QStringList{QStringLiteral("UPDATE ENTRADAS_ITENS SET N_QUANT = N_QUANT + 1 WHERE I_REGISTRO IN "
                                      "(SELECT I_REGISTRO FROM ENTRADAS WHERE NOTANUMERO NOT STARTING WITH 'NF')")}
        << "esperado";
    QTest::newRow("total do documento")
        << QStringList{QStringLiteral("UPDATE ENTRADAS SET N_TOTALNOTA = N_TOTALNOTA + 0.01 WHERE I_REGISTRO = "
                                      "(SELECT MAX(I_REGISTRO) FROM ENTRADAS)")}
        << "soma das linhas";
    QTest::newRow("total de uma linha")
        << QStringList{QStringLiteral("ALTER TRIGGER ENTRADAS_ITENS_T3 INACTIVE"),
                       QStringLiteral("UPDATE ENTRADAS_ITENS SET N_TOTAL = N_TOTAL + 1 WHERE I_REGISTRO = "
                                      "(SELECT MAX(I_REGISTRO) FROM ENTRADAS_ITENS)")}
        << "quantidade vezes unitário";
    QTest::newRow("NF-e pela metade")
        << QStringList{QStringLiteral("DELETE FROM ENTRADAS_ITENS WHERE I_ITEM = 1 AND I_REGISTRO = (SELECT "
                                      "MAX(I_REGISTRO) FROM ENTRADAS WHERE NOTANUMERO STARTING WITH 'NF')")}
        << "linhas de";
}

void TestQueda::conferenciaAcusaDanos()
{
    QFETCH(QStringList, estrago);
    QFETCH(QString, acusacao);
    QTemporaryDir pasta;
    const QString banco = QDir(pasta.path()).filePath(QStringLiteral("QUORVANE.FDB"));
    const QString registro = QDir(pasta.path()).filePath(QStringLiteral("registro.txt"));
    QVERIFY(QFile::copy(modelo("Q.FDB"), banco));
    QVERIFY(QFile::copy(modelo("registro.txt"), registro));

    Resultado r = roda(QStringLiteral(QUORVANE_GRAVADOR), {QStringLiteral("confere"), banco, registro});
    QVERIFY2(r.codigo == 0, qPrintable(r.saida));
    QVERIFY2(r.saida.startsWith(QStringLiteral("confirmadas=120 mantidas=120 ")), qPrintable(r.saida));
    QVERIFY2(r.saida.contains(QStringLiteral(" em_curso=0 problemas=0")), qPrintable(r.saida));
    QVERIFY2(!r.saida.contains(QStringLiteral("documentos=0 ")), qPrintable(r.saida));

    {
        fb::Connection c;
        fb::ConnectParams p;
        p.database = banco;
        c.open(p);
        for (const QString &sql : estrago)
            c.execute(sql);
        c.close();
    }
    r = roda(QStringLiteral(QUORVANE_GRAVADOR), {QStringLiteral("confere"), banco, registro});
    QCOMPARE(r.codigo, 1);
    QVERIFY2(r.saida.contains(acusacao), qPrintable(r.saida));
    QVERIFY2(!r.saida.contains(QStringLiteral(" problemas=0")), qPrintable(r.saida));
}

QUORVANE_TEST_GUILESS_MAIN(TestQueda)
#include "test_queda.moc"

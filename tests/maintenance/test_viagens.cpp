#include "support/platform/TesteMain.h"
#include "support/Fixture.h"
#include "support/Viagens.h"

#include <QtTest>

// Round trips to the server per user action in network mode, counted on the
// wire by a relay: over the internet each costs 50-100 ms, so the counts are
// held, not the times.
class TestViagens : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::CenarioViagens> cenario;

private slots:
    void initTestCase()
    {
        if (!testing::serverAvailable())
            QSKIP("no Firebird server");
        cenario = std::make_unique<testing::CenarioViagens>();
    }
    void cleanupTestCase() { cenario.reset(); }

    // The first time each statement is prepared (a request of its own); the
    // limits hold from then on, and the first run stays within one prepare
    // per statement of them.
    void limites_data()
    {
        QTest::addColumn<QString>("acao");
        QTest::addColumn<int>("limite");
        QTest::addColumn<int>("preparos");
        // Opening: three requests and one per fetch batch; the record is one batch.
        QTest::newRow("abrir o cadastro") << "abreCadastro" << 3 + 1 << 1;
        // Saves: their statements were prepared when the window opened, so
        // the first save stays within the limit too.
        QTest::newRow("gravar no cadastro") << "gravaCadastro" << 4 << 0;
        QTest::newRow("gravar linha da entrada") << "gravaLinha" << 4 << 0;
    }
    void limites()
    {
        QFETCH(QString, acao);
        QFETCH(int, limite);
        QFETCH(int, preparos);
        auto roda = [&] {
            if (acao == "abreCadastro")
                return cenario->abreCadastro();
            if (acao == "gravaCadastro")
                return cenario->gravaCadastro();
            return cenario->gravaLinha();
        };
        int primeira = 0, depois = 0;
        try {
            primeira = roda();
            roda();
            depois = roda();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        qInfo("%s: %d round trips the first time, %d later", qPrintable(acao), primeira, depois);
        QVERIFY2(depois <= limite, qPrintable(QString("%1 > %2").arg(depois).arg(limite)));
        QVERIFY2(primeira <= limite + preparos, qPrintable(QString("%1 > %2").arg(primeira).arg(limite + preparos)));
        // Something went to the server: the relay did count.
        QVERIFY(depois > 0);
    }
};

QUORVANE_TEST_MAIN(TestViagens)
#include "test_viagens.moc"

// The copy of the day is made behind the login: the clerk logs in while the
// engine writes it, and the copy is whole once it ends.
#include "support/platform/TesteMain.h"
#include "Inicio.h"
#include "app/Aplicacao.h"
#include "app/CopiaDoDia.h"
#include "app/Frm_Principal.h"
#include "app/Frm_Senha.h"
#include "app/uTotal.h"
#include "db/Copias.h"
#include "db/Schema.h"
#include "db/Usuarios.h"
#include "platform/fb/Servicos.h"
#include "support/Fixture.h"
#include "support/QuandoAbrir.h"
#include "support/platform/ScriptedMessages.h"

#include <QDir>
#include <QPushButton>
#include <QSemaphore>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

// Holds the daily backup on its first step, so that the login happens while the backup is still
// running. It then lets the backup finish and restores the file, to show it holds the row inserted
// before start-up.
class TestCopiaDoDia : public QObject
{
    Q_OBJECT

private slots:
    void init() { testing::resetSharedState(); }
    void cleanup()
    {
        // Waits for any backup still running before the watcher is cleared and the application
        // reset, so no worker step runs into a torn-down state.
        copiadodia::aguarda();
        copiadodia::defineVigia({});
        aplicacao::reset();
    }

    void loginDuranteACopia()
    {
        QTemporaryDir pasta;
        const QString banco = QDir(pasta.path()).filePath(QStringLiteral("QUORVANE.FDB"));
        // The database file exists before the folder is opened, so the app finds a database
        // instead of offering to create one.
        schema::createDatabaseFile(banco, schema::Generation::Current);
        {
            // The seeding connection lives only in this block and is gone before Inicio opens the
            // same file.
            fb::Connection c;
            fb::ConnectParams p;
            p.database = banco;
            c.open(p);
            usuarios::adiciona(c, QStringLiteral("1"), QStringLiteral("MARIA DA SILVA"),
                               QStringLiteral("529.982.247-25"), QStringLiteral("Segredo1"),
                               QStringLiteral("ADMINISTRADOR"));
            // Marker row: it must later appear in the restored backup.
            c.execute(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (1, 'GUARDADO NA COPIA')"));
        }
        // With no login done, the main window's activation shows the login. A non-zero
        // CopiasGuardadas keeps the daily backup enabled, since 0 turns it off.
        uTotal::LoginRealizado = false;
        uTotal::CopiasGuardadas = 3;
        // Precondition: no backup of today exists, so a later true can only come from this run.
        QVERIFY(!copias::feitaDoDia(banco));

        // The engine's first line holds the copy until the clerk has logged in.
        QSemaphore segura;
        std::atomic<bool> chegou{false};
        // The first call blocks the backup's thread on the semaphore. exchange returns true on
        // every later call, so only one acquire ever happens.
        copiadodia::defineVigia([&](const QString &) {
            if (!chegou.exchange(true))
                segura.acquire();
        });
        // Releases on any exit from the test, including a failed QVERIFY returning early, so the
        // backup thread is never left blocked and cleanup's wait can end.
        struct Solta
        {
            QSemaphore &s;
            ~Solta() { s.release(); }
        } solta{segura};

        testing::ScriptedMessages msgs;
        // The request is made before Inicio, so the backup starts as the app opens the database.
        copiadodia::pedeAoAbrir();
        apoio::Inicio i(pasta.path(), false);
        bool digitou = false;
        testing::QuandoAbrir<TFrm_Senha> login([&](TFrm_Senha *w) {
            // Up to 30 s for the worker to reach the watcher; from then on the backup is held, so
            // the login below overlaps it.
            QTRY_VERIFY_WITH_TIMEOUT(chegou.load(), 30000);
            QVERIFY(copiadodia::emAndamento());
            QVERIFY(w->isVisible());
            QVERIFY2(i.principal->statusBar()->currentMessage().startsWith(
                         QStringLiteral("Fazendo a cópia de segurança do dia em ")),
                     qPrintable(i.principal->statusBar()->currentMessage()));
            // 40 ms between keys, typed at a person's speed while the backup thread is held.
            QTest::keyClicks(w->Campo1, QStringLiteral("1"), Qt::NoModifier, 40);
            QTest::keyClick(w->Campo1, Qt::Key_Tab, Qt::NoModifier, 40);
            QTest::keyClicks(w->Campo2, QStringLiteral("Segredo1"), Qt::NoModifier, 40);
            QTest::mouseClick(w->Botao_Entrar, Qt::LeftButton);
            digitou = true;
        });
        i.principal->show();
        QApplication::setActiveWindow(i.principal.get());
        QTRY_VERIFY_WITH_TIMEOUT(login.visto, 10000);
        QVERIFY(digitou);
        QTRY_VERIFY_WITH_TIMEOUT(uTotal::LoginRealizado, 10000);
        QCOMPARE(uTotal::NomeUsuario, QStringLiteral("MARIA DA SILVA"));
        // A message box would mean the backup or the login reported a failure while both ran.
        QVERIFY2(msgs.boxes.isEmpty(), qPrintable(msgs.texts().join('|')));
        // Logged in while the copy still runs.
        QVERIFY(copiadodia::emAndamento());
        QVERIFY(!copias::feitaDoDia(banco));

        // Lets the held backup go on; Solta adds one more release at scope end, which nothing
        // acquires.
        segura.release();
        // Up to 60 s for the backup to end before its result is checked.
        QTRY_VERIFY_WITH_TIMEOUT(!copiadodia::emAndamento(), 60000);
        QVERIFY2(msgs.boxes.isEmpty(), qPrintable(msgs.texts().join('|')));
        QVERIFY(copias::feitaDoDia(banco));
        QVERIFY(i.principal->statusBar()->currentMessage().startsWith(
            QStringLiteral("Cópia de segurança do dia feita em ")));

        // The copy holds the database as it was: restored, it has the row.
        const QString copia = QDir(copias::pastaCopias(banco))
                                  .filePath(QStringLiteral("QUORVANE-%1.fbk")
                                                .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        // tipoDoArquivo must see a backup here, not some other kind of file.
        QCOMPARE(copias::tipoDoArquivo(copia), copias::Tipo::Copia);
        fb::ConnectParams destino;
        destino.database = QDir(pasta.path()).filePath(QStringLiteral("RESTAURADO.FDB"));
        // Restored into a separate file, so the source database plays no part in the check.
        fb::restauraCopia(copia, destino);
        fb::Connection r;
        r.open(destino);
        QCOMPARE(r.select(QStringLiteral("SELECT PRODUTO FROM PRODUTOS WHERE I_PRODUTO = 1")).at(0, 0).toString(),
                 QStringLiteral("GUARDADO NA COPIA"));
        r.close();
    }
};

QUORVANE_TEST_MAIN(TestCopiaDoDia)
#include "test_copia_do_dia.moc"

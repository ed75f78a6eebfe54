/*
 * Each main-menu path tested must open its movement window as a modal dialog with the expected
 * class and title. No message box may appear along the way. The dialog is inspected from a noModal
 * hook while it is open. Once the action returns, abertura must keep no reference for that class.
 */
#include "support/platform/TesteMain.h"
#include "Apoio.h"
#include "app/ApoioApp.h"

using namespace apoio;

// The main menu's items open the movement windows themselves.
class TestMenuMovimentos : public QObject
{
    Q_OBJECT

private slots:
    void abreDoMenu_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("entradas") << "Entradas e Saídas > Entradas" << "TFrm_Entradas" << "Entradas";
        QTest::newRow("saidas") << "Entradas e Saídas > Saídas" << "TFrm_Saidas" << "Saídas";
        QTest::newRow("requisicoes") << "Requisições > Requisições" << "TFrm_Requisicoes" << "Requisições";
    }
    void abreDoMenu()
    {
        QFETCH(QString, caminho);
        QFETCH(QString, classe);
        QFETCH(QString, titulo);
        ::apoio::Ambiente amb;
        testing::ScriptedMessages msgs;
        abertura::registraTudo();
        QString visto, tipo;
        // The hook captures the dialog's title and its meta-object class name while it is open, so
        // both can be compared after trigger returns.
        noModal(classe, [&](QDialog *d) {
            visto = d->windowTitle();
            tipo = QString::fromLatin1(d->metaObject()->className());
        });
        QAction *a = ::apoio::acao(amb.principal->menuBar(), caminho);
        QVERIFY(a);
        a->trigger();
        QCOMPARE(visto, titulo);
        QCOMPARE(tipo, classe);
        QVERIFY(abertura::referencia(classe).isNull());
        QVERIFY2(msgs.boxes.isEmpty(), qPrintable(msgs.texts().join('|')));
    }
};

QUORVANE_TEST_MAIN(TestMenuMovimentos)
#include "test_menu_movimentos.moc"

// Closing the register windows: while browsing, Escape and the window's close
// button do what "&Fechar" does; while a record is being typed they do
// nothing (Salvar or Cancelar first). The title bar has a close button and no
// maximise or minimise button.

#include "support/platform/TesteMain.h"
#include "app/Abertura.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestFecharJanelas : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> m_db;
    std::unique_ptr<testing::ScriptedMessages> m_msgs;

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<testing::TestDatabase>();
        m_msgs = std::make_unique<testing::ScriptedMessages>();
        abertura::registraTudo();
    }
    void cleanupTestCase()
    {
        m_msgs.reset();
        m_db.reset();
    }

    void escEBotaoDeFecharComoFechar_data()
    {
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("como");  // esc or janela (the title bar's close button)
        for (const char *c : {"TFrm_TipoUnidade", "TFrm_Unidades", "TFrm_Setores", "TFrm_Fornecedores",
                              "TFrm_Requisitantes", "TFrm_GruposProdutos", "TFrm_Produtos", "TFrm_TipoOperacao",
                              "TFrm_Orgao", "TFrm_Entradas", "TFrm_Saidas", "TFrm_Requisicoes"})
            for (const char *como : {"esc", "janela"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(c), QLatin1String(como))))
                    << QString::fromLatin1(c) << QString::fromLatin1(como);
    }

    void escEBotaoDeFecharComoFechar()
    {
        QFETCH(QString, classe);
        QFETCH(QString, como);
        QVERIFY(abertura::janelaExiste(classe));
        bool botoesDaBarra = false, ficouIncluindo = false, fechouNavegando = false;
        QTimer::singleShot(0, [&] {
            QDialog *d = abertura::referencia(classe);
            if (!d)
                return;
            const Qt::WindowFlags f = d->windowFlags();
            botoesDaBarra = (f & Qt::WindowCloseButtonHint) && !(f & Qt::WindowMaximizeButtonHint)
                            && !(f & Qt::WindowMinimizeButtonHint);
            auto fecha = [&] {
                if (como == QLatin1String("esc"))
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
                else
                    d->close();
            };
            auto *novo = d->findChild<QPushButton *>(QStringLiteral("Botao_Novo"));
            auto *cancelar = d->findChild<QPushButton *>(QStringLiteral("Botao_Cancelar"));
            auto *fechar = d->findChild<QPushButton *>(QStringLiteral("Botao_Fechar"));
            // Typing a new record: no way out but Salvar or Cancelar.
            QTest::mouseClick(novo, Qt::LeftButton);
            fecha();
            ficouIncluindo = d->isVisible() && cancelar->isEnabled();
            QTest::mouseClick(cancelar, Qt::LeftButton);
            // Browsing: closed as by "&Fechar".
            fecha();
            fechouNavegando = !d->isVisible();
            if (d->isVisible())
                fechar->click();
        });
        abertura::abre(classe, nullptr);
        QVERIFY(botoesDaBarra);
        QVERIFY(ficouIncluindo);
        QVERIFY(fechouNavegando);
        QVERIFY(!abertura::referencia(classe));
    }
};

QUORVANE_TEST_MAIN(TestFecharJanelas)
#include "test_fechar_janelas.moc"

// F1 opens the user manual at the section of the window that has the focus:
// every window class of the program has its section.

#include "support/platform/TesteMain.h"
#include "app/Abertura.h"
#include "app/Aplicacao.h"
#include "app/Frm_NovaSenha.h"
#include "app/Frm_Principal.h"
#include "app/Frm_Senha.h"
#include "db/Copias.h"
#include "db/NovoBanco.h"
#include "movements/NotaFiscalJanela.h"
#include "platform/report/Preview.h"
#include "platform/widgets/Ajuda.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"
#include "reports/Apoio.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

namespace {

// The manual as compiled into the resources; an empty string comes back when the resource cannot
// be opened, and initTestCase rejects that.
QString textoDoManual()
{
    QFile f(QStringLiteral(":/ajuda/manual.html"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A section is any element whose id attribute equals the name, matched as plain text anywhere in
// the page.
bool temSecao(const QString &secao)
{
    return textoDoManual().contains(QStringLiteral("id=\"%1\"").arg(secao));
}

// The section name from a meta-object class name is the text after the last ::, so
// nfe::TFrm_NFe_Itens gives TFrm_NFe_Itens.
QString semNamespace(const char *classe)
{
    const QString c = QString::fromLatin1(classe);
    return c.mid(c.lastIndexOf(QLatin1String("::")) + (c.contains(QLatin1String("::")) ? 2 : 0));
}

// Presses F1 on the focused control of the window shown by `mostra` (which
// runs the window modally) and returns the section the manual opened at.
QString f1Em(const std::function<void(const std::function<void(QDialog *)> &)> &mostra, QString *secaoDaJanela)
{
    // Written only by the queued callback, and returned once mostra has finished.
    QString fragmento;
    mostra([&](QDialog *d) {
        // Queued before F1 is pressed, so it runs on a later pass of the event loop. If the
        // manual's window is open by then, it reads the fragment of the page the browser shows and
        // closes that window.
        QTimer::singleShot(0, [&] {
            if (QDialog *a = ajuda::janelaAberta()) {
                if (auto *t = a->findChild<QTextBrowser *>(QStringLiteral("Manual")))
                    fragmento = t->source().fragment();
                a->reject();
            }
        });
        // F1 goes to the focused control only when that control belongs to this window; otherwise
        // the window itself receives it, so focus left in another window cannot send the key
        // there.
        QWidget *foco = QApplication::focusWidget();
        *secaoDaJanela = ajuda::secao(d);
        QTest::keyClick(foco && foco->window() == d ? foco : d, Qt::Key_F1);
        // Closing the window ends the modal run that mostra started, which lets mostra return.
        d->done(QDialog::Rejected);
    });
    return fragmento;
}

} // namespace

// One test database for the whole case, with the help handler installed and every window and
// report registered once in initTestCase.
class TestAjuda : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> m_db;
    std::unique_ptr<testing::ScriptedMessages> m_msgs;

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<testing::TestDatabase>();
        m_msgs = std::make_unique<testing::ScriptedMessages>();
        aplicacao::instalaAjuda();
        abertura::registraTudo();
        QVERIFY(!textoDoManual().isEmpty());
    }
    void cleanupTestCase()
    {
        m_msgs.reset();
        m_db.reset();
    }

    // Every window the menu opens: F1 on its focused control opens the
    // manual at the window's own section, which exists.
    void f1EmCadaJanela_data()
    {
        QTest::addColumn<QString>("classe");
        for (const QString &c : abertura::janelas())
            QTest::newRow(qPrintable(c)) << c;
        // Requiring at least twenty rows means an empty or mostly empty registry cannot pass
        // without running any cases.
        QVERIFY(abertura::janelas().size() >= 20);
    }
    void f1EmCadaJanela()
    {
        QFETCH(QString, classe);
        QString secao;
        const QString aberta = f1Em(
            [&](const std::function<void(QDialog *)> &age) {
                // Queued before abre, which runs the window modally; the callback therefore runs
                // inside that modal loop and hands the active dialog to age.
                QTimer::singleShot(0, [&] {
                    if (QDialog *d = QApplication::activeModalWidget() ? qobject_cast<QDialog *>(
                                                                            QApplication::activeModalWidget())
                                                                      : nullptr)
                        age(d);
                });
                abertura::abre(classe, nullptr);
            },
            &secao);
        QVERIFY2(!secao.isEmpty(), qPrintable(classe));
        // The section F1 opened must match the one ajuda::secao gives for the window, and the
        // manual must contain it.
        QCOMPARE(aberta, secao);
        QVERIFY2(temSecao(secao), qPrintable(QStringLiteral("sem seção \"%1\" no manual").arg(secao)));
    }

    // The report preview, opened on a report.
    void f1NaVisualizacao()
    {
        // Three products give the preview a report that has rows to show.
        apoio::insereProdutos(3);
        auto r = apoio::abre(apoio::definicaoProdutos());
        QString secao;
        const QString aberta = f1Em(
            [&](const std::function<void(QDialog *)> &age) {
                relatorio::TPreview p(*r);
                QTimer::singleShot(0, [&] { age(&p); });
                p.exec();
            },
            &secao);
        QCOMPARE(secao, QStringLiteral("TPreview"));
        QCOMPARE(aberta, secao);
        QVERIFY(temSecao(secao));
    }

    // The windows not opened from the menu have their sections too.
    void secoesDasOutrasJanelas_data()
    {
        QTest::addColumn<QString>("secao");
        QTest::newRow("principal") << semNamespace(TFrm_Principal::staticMetaObject.className());
        QTest::newRow("login") << semNamespace(TFrm_Senha::staticMetaObject.className());
        QTest::newRow("nova senha") << semNamespace(TFrm_NovaSenha::staticMetaObject.className());
        QTest::newRow("primeiro uso") << semNamespace(TFrm_NovoBanco::staticMetaObject.className());
        QTest::newRow("linhas da NF-e") << semNamespace(nfe::TFrm_NFe_Itens::staticMetaObject.className());
        // Named directly as text, where the other rows take the name from a class's meta-object.
        QTest::newRow("parâmetros do estoque") << QStringLiteral("TFrm_ParametrosEstoque");
    }
    void secoesDasOutrasJanelas()
    {
        QFETCH(QString, secao);
        QVERIFY2(temSecao(secao), qPrintable(secao));
    }

    // Every picture and link of the manual is there, in the program (what F1
    // shows) and in the installed folder; the pictures are real and small.
    void figurasELinks()
    {
        const QString manual = textoDoManual();
        QVERIFY(!manual.isEmpty());
        // Captures the attribute name, src or href, and its quoted value for every such attribute
        // in the page.
        static const QRegularExpression referencia(QStringLiteral("(src|href)=\"([^\"]*)\""));
        int figuras = 0;
        for (auto m = referencia.globalMatch(manual); m.hasNext();) {
            const auto r = m.next();
            const QString alvo = r.captured(2);
            // A link within the page must land on an existing section.
            if (alvo.startsWith(QLatin1Char('#'))) {
                QVERIFY2(temSecao(alvo.mid(1)), qPrintable(alvo));
                continue;
            }
            // Any other target must be local and must stay inside the manual's folder, with no
            // scheme and no ..
            QVERIFY2(!alvo.contains(QLatin1String("://")) && !alvo.contains(QLatin1String("..")), qPrintable(alvo));
            QVERIFY2(QFile::exists(QStringLiteral(":/ajuda/") + alvo), qPrintable(alvo));
            // The same file must also exist in docs/manual, two levels above the test data folder,
            // which is the folder the installed manual comes from.
            const QFileInfo noDisco(QStringLiteral(QUORVANE_TESTDATA_DIR "/../../docs/manual/") + alvo);
            QVERIFY2(noDisco.exists(), qPrintable(noDisco.filePath()));
            if (r.captured(1) == QLatin1String("src")) {
                ++figuras;
                const QImage imagem(QStringLiteral(":/ajuda/") + alvo);
                // Each picture must decode to at least 200 by 100 pixels and take less than 80 KiB
                // on disk.
                QVERIFY2(imagem.width() >= 200 && imagem.height() >= 100, qPrintable(alvo));
                QVERIFY2(noDisco.size() < 80 * 1024, qPrintable(alvo));
            }
        }
        QVERIFY(figuras >= 5);
        // The browser F1 opens shows them: a picture is a resource it finds.
        QTextBrowser navegador;
        // Setting the source gives the browser the page's location, against which loadResource
        // then resolves the picture's URL.
        navegador.setSource(QUrl(QStringLiteral("qrc:/ajuda/manual.html")));
        const QVariant figura =
            navegador.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("qrc:/ajuda/produtos.png")));
        QVERIFY(figura.isValid());
    }
};

QUORVANE_TEST_MAIN(TestAjuda)
#include "test_ajuda.moc"

// Long work shows a progress window with "Cancelar": the reports' rows, the
// stock reports' balances, the inventory's balances and its adjustment.
// Cancelled, nothing is shown or written and the window goes on working.

#include "support/platform/TesteMain.h"
#include "Apoio.h"
#include "../movements/Apoio.h"

#include "db/Massa.h"
#include "movements/Inventario.h"
#include "platform/widgets/JanelaProgresso.h"
#include "reports/Catalogo.h"
#include "reports/Lancador.h"
#include "reports/RelatoriosEstoque.h"
#include "support/Cancelador.h"

#include <QApplication>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using reports::TipoEstoque;

using testing::Cancelador;

class TestProgresso : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    // Recreated in init for each test function, so each test sees only the message boxes it
    // caused.
    std::unique_ptr<testing::ScriptedMessages> msgs;
    // previews counts hook calls, and linhasPreview keeps the row count of the last report the
    // hook received.
    int previews = 0;
    int linhasPreview = 0;

    int conta(const char *tabela)
    {
        // The table name is inserted into the query text. The result is read from the single cell
        // of the single row.
        return int(conexao().select(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))).at(0, 0).toInt());
    }

private slots:
    void initTestCase()
    {
        progresso::defineEspera(0);
        db = std::make_unique<testing::TestDatabase>();
        // A history big enough for many steps, small enough for a second.
        massa::Tamanho t;
        t.produtos = 100;
        t.linhas = 1500;
        t.anos = 1;
        t.linhasProdutoUm = 150;
        massa::gera(conexao(), t);
        // The hook replaces the modal preview for the whole test case, so launching a report only
        // counts it and records its rows.
        relatorio::defineGanchoPreview([this](relatorio::Relatorio &r) {
            ++previews;
            linhasPreview = r.linhas();
        });
    }
    void init()
    {
        msgs = std::make_unique<testing::ScriptedMessages>();
        previews = 0;
        linhasPreview = 0;
    }
    void cleanup() { msgs.reset(); }
    void cleanupTestCase()
    {
        // The hook is removed before the database goes away, so no later launch calls into this
        // destroyed test object.
        relatorio::defineGanchoPreview({});
        db.reset();
    }

    // Cancelled, no preview; asked again, the whole report.
    void relatorioCancelado_data()
    {
        QTest::addColumn<int>("tipo");  // -1: the products list
        QTest::newRow("relatório dos produtos") << -1;
        QTest::newRow("posição do estoque") << int(TipoEstoque::Posicao);
        QTest::newRow("movimentação mensal") << int(TipoEstoque::Mensal);
        QTest::newRow("por operação e setor") << int(TipoEstoque::MensalSetores);
        QTest::newRow("ficha de estoque") << int(TipoEstoque::Ficha);
        QTest::newRow("reposição") << int(TipoEstoque::Reposicao);
        QTest::newRow("folha de contagem") << int(TipoEstoque::Contagem);
    }
    void relatorioCancelado()
    {
        QFETCH(int, tipo);
        // The parameters are the current month, product 1 and the last year up to today. The whole
        // generated history lies within it.
        reports::ParametrosEstoque p;
        p.mes = QDate::currentDate();
        p.produto = 1;
        p.ate = QDate::currentDate();
        p.de = p.ate.addYears(-1);
        QWidget janela;
        janela.setWindowTitle(QStringLiteral("Quorvane"));
        janela.show();
        // -1 finds the products list in the catalogue by its menu caption. Other values launch the
        // stock report of that type, parented to janela.
        auto lanca = [&] {
            if (tipo < 0) {
                for (const reports::ItemRelatorio &i : reports::catalogo())
                    if (i.menu == QStringLiteral("Relatório dos Produtos"))
                        reports::lanca(i.definicao, i.menu);
            } else {
                reports::lancaEstoque(TipoEstoque(tipo), p, &janela);
            }
        };
        {
            Cancelador c(false);
            lanca();
            // Both the progress window and its Cancelar must have been reached, and no preview may
            // have been opened.
            QVERIFY(c.viu);
            QVERIFY(c.clicou);
            QCOMPARE(previews, 0);
        }
        // The busy cursor must be restored after a cancel, not left overridden.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // Not cancelled: the window shows, the preview opens with every row.
        lanca();
        QCOMPARE(previews, 1);
        QVERIFY(linhasPreview > 0);
        QVERIFY(msgs->boxes.isEmpty());
    }

    // Inventory: cancelling the load keeps the grid as it was; cancelling the
    // adjustment while its lines are written writes nothing; then both work.
    void inventarioCancelado()
    {
        TFrm_Inventario w;
        w.show();
        apoio::ativa(&w);
        auto *grade = apoio::w_<QTableWidget>(&w, "Grade_Contagem");
        {
            Cancelador c(false);
            apoio::botao(&w, "Botao_Carregar")->click();
            QVERIFY(c.clicou);
        }
        QCOMPARE(grade->rowCount(), 0);
        apoio::botao(&w, "Botao_Carregar")->click();
        // After the cancelled load the grid stayed empty. The second load fills one row for each
        // of the 100 generated products.
        QCOMPARE(grade->rowCount(), 100);
        // The window the clerk works in has the keyboard again.
        QTRY_COMPARE(QApplication::activeWindow(), &w);
        // Column 4 of rows 0 and 1 receives "9" and then "99" with a 20 ms key delay, leaving
        // "999". Return commits each edit.
        for (int r : {0, 1}) {
            grade->setFocus();
            grade->setCurrentCell(r, 4);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("99"), Qt::NoModifier, 20);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        // Row counts are kept, to prove the cancelled adjustment wrote no entries, entry items or
        // exits.
        const int entradas = conta("ENTRADAS"), itens = conta("ENTRADAS_ITENS"), saidas = conta("SAIDAS");
        // Answers yes to the confirmation question that precedes the adjustment.
        msgs->answers = {true};
        {
            Cancelador c(true);
            apoio::botao(&w, "Botao_Confirmar")->click();
            QVERIFY(c.clicou);
        }
        QCOMPARE(msgs->last(),
                 QStringLiteral("Atenção, procedimento cancelado! O ajuste do inventário não foi gravado."));
        QCOMPARE(conta("ENTRADAS"), entradas);
        QCOMPARE(conta("ENTRADAS_ITENS"), itens);
        QCOMPARE(conta("SAIDAS"), saidas);
        // The cancelled adjustment leaves the typed counts in the grid, so the clerk can confirm
        // again without retyping.
        QCOMPARE(grade->item(0, 4)->text(), QStringLiteral("999"));
        msgs->answers = {true};
        apoio::botao(&w, "Botao_Confirmar")->click();
        QVERIFY(msgs->last().startsWith(QStringLiteral("Ajuste do inventário gravado")));
        // The books now hold the count.
        QCOMPARE(grade->item(0, 3)->text(), QStringLiteral("999,00"));
        QCOMPARE(grade->item(1, 3)->text(), QStringLiteral("999,00"));
        // Once confirmed, the balances in column 3 take the counted 999, and new movements exist.
        QVERIFY(conta("ENTRADAS") + conta("SAIDAS") > entradas + saidas);
    }
};

QUORVANE_TEST_MAIN(TestProgresso)
#include "test_progresso.moc"

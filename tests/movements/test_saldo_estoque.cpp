// The stock balance where the clerk types: the issue item window shows it
// beside the product and asks before an issue beyond it; the products window
// shows balance and average and opens the product's stock card.

#include "support/platform/TesteMain.h"
#include "Apoio.h"

#include "maintenance/Frm_Produtos.h"
#include "platform/report/Relatorio.h"
#include "reports/RelatoriosEstoque.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QRegularExpression>

using namespace apoio;
using fb::Value;

namespace {

// Filled with the balance in the displayed format, for example "10,00".
const QString Pergunta = QStringLiteral("Atenção, saldo insuficiente (saldo: %1). Confirma a saída?");

} // namespace

// Each test starts with 10 reams of paper and 3 pens in stock from entry 1, plus an issue 1 with
// no lines that the item window opens.
class TestSaldoEstoque : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    std::unique_ptr<testing::ScriptedMessages> msgs;

    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }
    fb::ResultSet select(const QString &sql, const fb::Params &p = {}) { return db->connection().select(sql, p); }

private slots:
    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (2, 'CONSUMO')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (1, 'CANETA')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (5, 'PAPEL A4')");
        // 10,00 of the paper at 2,50 and 3,00 pens for 9,99.
        // Dated today: inside the stock card's default period (this year up to today).
        const Value hoje(QDate::currentDate());
        exec("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA) VALUES (1, 2, ?)", {hoje});
        // 10 units at 2,50 give a value of 25,00, which the menu report expects for product 5.
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 1, 5, 10, 2.5)");
        // 3 units at 3,33 give 9,99 and an average of 3,33.
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 2, 1, 3, 3.33)");
        // Issue 1 has no lines, so the starting balances are 10,00 and 3,00.
        exec("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA) VALUES (1, 2, ?)", {hoje});
        abertura::registraTudo();
        // Makes TFrm_Saidas_Itens work on issue 1.
        uTotal::RegistroMovimento = "1";
    }
    void cleanup()
    {
        // Clears the preview hook, because the test lambdas capture locals by reference and those
        // locals are gone once the test ends.
        relatorio::defineGanchoPreview({});
        msgs.reset();
        db.reset();
    }

    void saidaAlemDoSaldo_data()
    {
        QTest::addColumn<QString>("quant");
        QTest::addColumn<bool>("pergunta");
        QTest::addColumn<bool>("resposta");
        // 4 and 10 are within the balance of 10,00, so no question is asked; 12,50 exceeds it and
        // is tried once with each answer.
        QTest::newRow("dentro do saldo") << "4" << false << false;
        QTest::newRow("todo o saldo") << "10" << false << false;
        QTest::newRow("além, confirmada") << "12,50" << true << true;
        QTest::newRow("além, recusada") << "12,50" << true << false;
    }
    void saidaAlemDoSaldo()
    {
        QFETCH(QString, quant);
        QFETCH(bool, pergunta);
        QFETCH(bool, resposta);
        auto w = abre<TFrm_Saidas_Itens>();
        botao(w.get(), "Botao_Novo")->click();
        // Nothing is shown before a product is chosen; typing product 5 shows its balance of
        // 10,00.
        QCOMPARE(texto(w.get(), "Saldo_Produto"), QString());
        digita(w.get(), "C11J", "5");
        QCOMPARE(texto(w.get(), "Saldo_Produto"), QString("10,00"));
        digita(w.get(), "C100", quant);
        // Used only when the question is asked.
        msgs->answers = {resposta};
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), pergunta ? QStringList{Pergunta.arg("10,00")} : QStringList());
        if (pergunta)
            QVERIFY(!msgs->boxes.first().padraoSim);  // "Não" is the default
        // Saved unless the question was asked and refused.
        const bool gravada = !pergunta || resposta;
        QCOMPARE(select("SELECT COUNT(*) FROM SAIDAS_ITENS").at(0, 0).toInt(), gravada ? 1 : 0);
        if (gravada) {
            // Browsing the saved line: the balance still shown without it.
            QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
            QCOMPARE(texto(w.get(), "Saldo_Produto"), QString("10,00"));
        } else {
            // A refusal keeps the line inserting, puts focus back in C100 and keeps the typed
            // quantity.
            QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
            QCOMPARE(w->focusWidget(), w_(w.get(), "C100"));
            QCOMPARE(texto(w.get(), "C100"), quant);
        }
    }

    // An issue dated before the goods arrived, or before an issue already
    // dated in the future, is asked about with the lowest balance from its
    // day onward, not today's.
    void saidaRetroativa_data()
    {
        QTest::addColumn<int>("dias");      // the date, from today
        QTest::addColumn<bool>("futura");   // 8 already issued tomorrow
        QTest::addColumn<QString>("saldo");
        QTest::addColumn<bool>("pergunta");
        // The entry is dated today. One day earlier the balance is 0,00, so 4 is asked about; on
        // the entry day it is 10,00, so 4 passes.
        QTest::newRow("antes da entrada") << -1 << false << "0,00" << true;
        QTest::newRow("no dia da entrada") << 0 << false << "10,00" << false;
        // An issue of 8 tomorrow leaves 10 - 8 = 2,00 from tomorrow onward, the lowest balance
        // from either date, so 4 is asked about in both rows.
        QTest::newRow("antes de uma saída futura") << 0 << true << "2,00" << true;
        QTest::newRow("depois da saída futura") << 2 << true << "2,00" << true;
    }
    void saidaRetroativa()
    {
        QFETCH(int, dias);
        QFETCH(bool, futura);
        QFETCH(QString, saldo);
        QFETCH(bool, pergunta);
        const QDate hoje = QDate::currentDate();
        // Issue 2 carries the tested date, and the item window is switched to it below.
        exec("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA) VALUES (2, 2, ?)", {Value(hoje.addDays(dias))});
        if (futura) {
            exec("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA) VALUES (3, 2, ?)", {Value(hoje.addDays(1))});
            exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (3, 1, 5, 8)");
        }
        uTotal::RegistroMovimento = "2";
        auto w = abre<TFrm_Saidas_Itens>();
        botao(w.get(), "Botao_Novo")->click();
        digita(w.get(), "C11J", "5");
        QCOMPARE(texto(w.get(), "Saldo_Produto"), saldo);
        digita(w.get(), "C100", "4");
        // Answering no means a line is saved only when no question was asked.
        msgs->answers = {false};
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), pergunta ? QStringList{Pergunta.arg(saldo)} : QStringList());
        QCOMPARE(select("SELECT COUNT(*) FROM SAIDAS_ITENS WHERE I_REGISTRO = 2").at(0, 0).toInt(), pergunta ? 0 : 1);
    }

    // A line being changed is not counted against itself.
    void alterarLinha()
    {
        // With this line of 8, the stock left would be 2; the window still shows 10,00 because the
        // line being changed is left out.
        exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 5, 8)");
        auto w = abre<TFrm_Saidas_Itens>();
        QCOMPARE(texto(w.get(), "Saldo_Produto"), QString("10,00"));
        botao(w.get(), "Botao_Alterar")->click();
        // 10 equals the balance without this line, so it is saved without a question.
        digita(w.get(), "C100", "10");
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), QStringList());
        QCOMPARE(select("SELECT N_QUANT FROM SAIDAS_ITENS").at(0, 0).toCents(), 1000);
        botao(w.get(), "Botao_Alterar")->click();
        // 11 exceeds 10,00; the refusal leaves the stored 1000 cents (10,00) in place.
        digita(w.get(), "C100", "11");
        msgs->answers = {false};
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), QStringList{Pergunta.arg("10,00")});
        QCOMPARE(select("SELECT N_QUANT FROM SAIDAS_ITENS").at(0, 0).toCents(), 1000);
    }

    void produtoMostraSaldoEAbreFicha()
    {
        // One pen goes out on issue 1, leaving 3 - 1 = 2,00.
        exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 1, 1)");
        auto w = abre<TFrm_Produtos>();
        // 9,99 over 3 pens is 3,33; one went out.
        QCOMPARE(texto(w.get(), "Saldo_Estoque"), QString("2,00"));
        // The average cost is shown with four decimals.
        QCOMPARE(texto(w.get(), "Custo_Medio"), QString("3,3300"));
        QVERIFY(w_<QLineEdit>(w.get(), "Saldo_Estoque")->isReadOnly());
        botao(w.get(), "Botao_Alterar")->click();
        // The stock card button is off while editing and back on after cancel.
        QVERIFY(!botao(w.get(), "Botao_Ficha")->isEnabled());
        botao(w.get(), "Botao_Cancelar")->click();
        QVERIFY(botao(w.get(), "Botao_Ficha")->isEnabled());

        QStringList linhas;
        // Captures report columns 2, 7 and 9 of every line when the preview would be shown.
        relatorio::defineGanchoPreview([&](relatorio::Relatorio &r) {
            for (int i = 0; i < r.linhas(); ++i)
                linhas << r.texto(i, 2) + " " + r.texto(i, 7) + " " + r.texto(i, 9);
        });
        // A zero timer runs once the parameters dialog's modal loop is running; it checks that the
        // product field holds the current product and confirms with Return.
        QTimer::singleShot(0, [] {
            QWidget *p = QApplication::activeModalWidget();
            QVERIFY(p && p->objectName() == QLatin1String("Frm_ParametrosEstoque"));
            QCOMPARE(p->findChild<QLineEdit *>("Produto")->text(), QString("1"));
            QTest::keyClick(p->findChild<QLineEdit *>("Produto"), Qt::Key_Return);
        });
        botao(w.get(), "Botao_Ficha")->click();
        QCOMPARE(linhas.size(), 5);
        QCOMPARE(linhas.first(), QString("CANETA - Unidade:  - Grupo: sem grupo  "));
        // The entry is dated today, inside the default period, so the opening balance and value
        // are 0,00.
        QCOMPARE(linhas.at(1), QString("SALDO ANTERIOR 0,00 0,00"));
        // Two pens left at 3,33 each give 6,66.
        QCOMPARE(linhas.last(), QString("SALDO FINAL 2,00 6,66"));
    }

    // A stock report from the window prints the year of its own period (not
    // the login's) and when it was issued, like the command line.
    void exercicioDoRelatorio()
    {
        // A login year different from the period's year shows which one the report prints.
        uTotal::AnoExercicio = QStringLiteral("2019");
        QString exercicio;
        relatorio::defineGanchoPreview([&](relatorio::Relatorio &r) { exercicio = r.Exercicio; });
        reports::ParametrosEstoque p;
        // A March 2025 month period, so the report must print "Exercício : 2025".
        p.mes = QDate(2025, 3, 10);
        const QDateTime antes = QDateTime::currentDateTime();
        reports::lancaEstoque(reports::TipoEstoque::Mensal, p, nullptr);
        const QDateTime depois = QDateTime::currentDateTime();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^Exercício : 2025 - Emitido em (\\d\\d/\\d\\d/\\d{4} às \\d\\d:\\d\\d)$"))
                .match(exercicio);
        QVERIFY2(m.hasMatch(), qPrintable(exercicio));
        const QDateTime emitido = QDateTime::fromString(m.captured(1), QStringLiteral("dd/MM/yyyy 'às' HH:mm"));
        QVERIFY(emitido.isValid());
        // The stamp keeps only hours and minutes, so it can be up to 59 seconds earlier than
        // antes; hence the 60-second margin.
        QVERIFY(emitido >= antes.addSecs(-60) && emitido <= depois);
    }

    // From the menu: the parameters window first (Esc gives up, a bad group
    // is refused and kept), then the report.
    void relatorioPeloMenu()
    {
        int chamadas = 0;
        QStringList linhas;
        QString titulo;
        relatorio::defineGanchoPreview([&](relatorio::Relatorio &r) {
            // Counts how many times the report reaches preview; it stays 0 when the parameters
            // window is given up.
            ++chamadas;
            titulo = r.Titulo;
            for (int i = 0; i < r.linhas(); ++i)
                linhas << r.texto(i, 0) + " " + r.texto(i, 4) + " " + r.texto(i, 6);
        });
        QTimer::singleShot(0, [] {
            // Escape on the parameters window gives up, so no report follows.
            ativa(QApplication::activeModalWidget());
            QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
        });
        abertura::abreRelatorio("Posição do Estoque");
        QCOMPARE(chamadas, 0);

        // Checked after the window is gone, so that a failure cannot leave it open.
        QStringList mensagens;
        bool ficou = false, foco = false;
        QString texto;
        QTimer::singleShot(0, [&] {
            QWidget *p = QApplication::activeModalWidget();
            ativa(p);
            auto *grupo = p->findChild<QLineEdit *>("Grupo");
            grupo->setFocus();
            // "1a" is refused with a message; the window, the focus and the typed text must all
            // stay.
            QTest::keyClicks(grupo, "1a");
            QTest::keyClick(grupo, Qt::Key_Return);
            mensagens = msgs->texts();
            ficou = QApplication::activeModalWidget() == p;
            foco = QApplication::focusWidget() == grupo;
            texto = grupo->text();
            // Two backspaces empty the group box, and Return then accepts it and produces the
            // report.
            QTest::keyClick(grupo, Qt::Key_Backspace);
            QTest::keyClick(grupo, Qt::Key_Backspace);
            QTest::keyClick(grupo, Qt::Key_Return);
            // Rejects the dialog only if it is still open, so that abreRelatorio returns even
            // after a failure.
            if (QApplication::activeModalWidget() == p)
                static_cast<QDialog *>(p)->reject();
        });
        abertura::abreRelatorio("Posição do Estoque");
        QCOMPARE(mensagens, QStringList{"Grupo inválido: informe o código, só com algarismos."});
        QVERIFY(ficou);
        QVERIFY(foco);
        QCOMPARE(texto, QString("1a"));
        QCOMPARE(chamadas, 1);
        QCOMPARE(titulo, "Posição do Estoque em " + QDate::currentDate().toString("dd/MM/yyyy"));
        // Columns 0, 4 and 6 hold code, quantity and value; the last line's 34,99 is 9,99 + 25,00.
        QCOMPARE(linhas, (QStringList{"000001 3,00 9,99", "000005 10,00 25,00", "  34,99"}));
    }
};

QUORVANE_TEST_MAIN(TestSaldoEstoque)
#include "test_saldo_estoque.moc"

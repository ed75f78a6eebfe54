// The physical count: counts typed in the window become one entry and one
// issue that bring the book balances to the count; nothing is written before
// the confirmation, nor when another station moved a counted product.

#include "support/platform/TesteMain.h"
#include "Apoio.h"

#include "movements/Estoque.h"
#include "movements/Inventario.h"

#include <QApplication>
#include <QDateEdit>
#include <QTableWidget>

using namespace apoio;
using fb::Value;

namespace {

// Types into the focused widget, as the user does (the grid opens its editor
// on the first key; the rest go to the editor).
void teclas(const QString &t)
{
    // Each character is sent to the focus widget as read at that moment. The first key goes to the
    // grid and opens its editor, and the following keys reach the editor that now has focus.
    for (const QChar c : t)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

} // namespace

// Each test starts from the database seeded in init: products 1 to 3 in group 1 and product 4 in
// group 2. Product 1 holds 10 at 2,00. Product 2 holds 5 in minus 1 out, so 4 at 3,00. Product 3
// has no movement. Product 4 holds 4, but outside the loaded group.
class TestInventario : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    // Records every message box shown, readable through boxes, texts() and last(), and answers
    // questions from the answers list.
    std::unique_ptr<testing::ScriptedMessages> msgs;

    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }
    fb::ResultSet select(const QString &sql, const fb::Params &p = {}) { return db->connection().select(sql, p); }
    // Counts all rows of a table. Comparing the count with the seeded rows proves that nothing, or
    // exactly one document, was written.
    int conta(const char *tabela) { return int(select(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela)).at(0, 0).toInt()); }

    // Loads group 1, so the grid holds products 1 to 3 only. Product 4 belongs to group 2 and is
    // never listed.
    std::unique_ptr<TFrm_Inventario> abreCarregado()
    {
        auto w = std::make_unique<TFrm_Inventario>();
        w->show();
        ativa(w.get());
        digita(w.get(), "Grupo", "1");
        botao(w.get(), "Botao_Carregar")->click();
        return w;
    }

    // Row r of the grid gets c[r]; an empty string leaves that product uncounted. For example,
    // {"", "7"} types 7 into row 1 only, and rows past the list's end are not touched.
    void contagens(TFrm_Inventario *w, const QStringList &c)
    {
        auto *g = w_<QTableWidget>(w, "Grade_Contagem");
        for (int r = 0; r < c.size(); ++r) {
            if (c.at(r).isEmpty())
                continue;
            g->setFocus();
            // Column 4 takes the count; column 3 shows the book balance that idaEVolta checks.
            g->setCurrentCell(r, 4);
            teclas(c.at(r));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The editor hands its text over in a queued call.
            QCoreApplication::processEvents();
            // Confirms the cell holds exactly what was typed, so a later mismatch comes from the
            // window's own validation rather than from lost keys.
            QCOMPARE(g->item(r, 4)->text(), c.at(r));
        }
    }

private slots:
    // The entry and the issue are dated today, so they fall in the balance the window loads. The
    // seeded documents use register 1, which makes any document the inventory writes register 2.
    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
        for (int p = 1; p <= 4; ++p)
            exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, UNIDADE) VALUES (?, ?, ?, 'UNID.')",
                 {p, QStringLiteral("PRODUTO %1").arg(p), p == 4 ? 2 : 1});
        const Value hoje(QDate::currentDate());
        exec("INSERT INTO ENTRADAS (I_REGISTRO, D_DATA) VALUES (1, ?)", {hoje});
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 1, 1, 10, 2)");
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 2, 2, 5, 3)");
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 3, 4, 4, 1)");
        exec("INSERT INTO SAIDAS (I_REGISTRO, D_DATA) VALUES (1, ?)", {hoje});
        exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 2, 1)");
    }
    // Message boxes are released before the database they may still refer to.
    void cleanup()
    {
        msgs.reset();
        db.reset();
    }

    // Counts of products 1, 2 and 3 (group 1; product 2 holds 4,00 at 3,00).
    void idaEVolta_data()
    {
        QTest::addColumn<QStringList>("contado");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QStringList>("saldos");       // afterwards, products 1 to 3
        QTest::addColumn<QString>("valorEntrada");     // surpluses at the average
        QTest::addColumn<int>("linhasSaida");
        // Product 1 counted 12 over 10 is a surplus of 2, priced at its average 2,00, giving 4,00
        // for the entry. Product 2 counted 3 under 4 is a shortage of 1, giving one issue line.
        QTest::newRow("sobra e falta") << QStringList{"12", "3", ""} << "Ajuste do inventário gravado: entrada 000002 e saída 000002."
                                       << QStringList{"12,00", "3,00", "0,00"} << "4,00" << 1;
        // Product 3 has no movement and so no cost. Its surplus of 1,5 enters valued at 0,00, and
        // no issue is written.
        QTest::newRow("sobra sem custo") << QStringList{"", "", "1,5"} << "Ajuste do inventário gravado: entrada 000002."
                                         << QStringList{"10,00", "4,00", "1,50"} << "0,00" << 0;
        // Products 1 and 2 go out in two issue lines. Product 3 already stands at 0, so there is
        // no surplus and no entry.
        QTest::newRow("tudo em falta") << QStringList{"0", "0", "0"} << "Ajuste do inventário gravado: saída 000002."
                                       << QStringList{"0,00", "0,00", "0,00"} << "" << 2;
        QTest::newRow("sem diferença") << QStringList{"10", "4", ""}
                                       << "Nenhuma diferença entre a contagem e o saldo: nada a ajustar."
                                       << QStringList{"10,00", "4,00", "0,00"} << "" << 0;
        // The malformed count is rejected with its product's code, and every balance stays as
        // seeded.
        QTest::newRow("contagem inválida") << QStringList{"1,2,3", "3", ""}
                                           << "Contagem inválida do produto 000001: informe a quantidade contada (por exemplo 12,50)."
                                           << QStringList{"10,00", "4,00", "0,00"} << "" << 0;
    }
    void idaEVolta()
    {
        QFETCH(QStringList, contado);
        QFETCH(QString, mensagem);
        QFETCH(QStringList, saldos);
        QFETCH(QString, valorEntrada);
        QFETCH(int, linhasSaida);
        auto w = abreCarregado();
        auto *g = w_<QTableWidget>(w.get(), "Grade_Contagem");
        QCOMPARE(g->rowCount(), 3);
        // Row 1 is product 2, shown with its book balance of 4 (5 in, 1 out).
        QCOMPARE(g->item(1, 3)->text(), QString("4,00"));
        contagens(w.get(), contado);
        QCOMPARE(conta("ENTRADAS"), 1);  // nothing written while typing
        botao(w.get(), "Botao_Confirmar")->click();
        QCOMPARE(msgs->last(), mensagem);
        for (int p = 1; p <= 3; ++p)
            QCOMPARE(estoque::texto(estoque::saldoAtual(db->connection(), p).quant), saldos.at(p - 1));
        // Quantities are in hundredths: 400 is 4,00, product 4's seeded balance.
        QCOMPARE(estoque::saldoAtual(db->connection(), 4).quant, 400);  // another group, untouched
        const auto entrada = select("SELECT N_TOTALNOTA, B.TIPO FROM ENTRADAS A JOIN TIPOOPERACAO B ON B.I_TIPO = A.I_TIPO WHERE I_REGISTRO = 2");
        // An inventory entry (register 2) exists exactly when a surplus value is expected. Its
        // operation type must be the surplus type.
        QCOMPARE(entrada.isEmpty(), valorEntrada.isEmpty());
        if (!entrada.isEmpty()) {
            QCOMPARE(estoque::texto(entrada.at(0, 0).toCents()), valorEntrada);
            QCOMPARE(entrada.at(0, 1).toString(), inventario::TipoSobra);
        }
        // Subtracting the seeded issue line leaves the lines written by the adjustment.
        QCOMPARE(conta("SAIDAS_ITENS") - 1, linhasSaida);
        if (linhasSaida)
            QCOMPARE(select("SELECT B.TIPO FROM SAIDAS A JOIN TIPOOPERACAO B ON B.I_TIPO = A.I_TIPO WHERE I_REGISTRO = 2")
                         .at(0, 0)
                         .toString(),
                     inventario::TipoFalta);
        // The window shows the books as they now are.
        for (int r = 0; r < 3; ++r)
            QCOMPARE(g->item(r, 3)->text(), saldos.at(r));
    }

    // A second count reuses the operation types created by the first.
    void tiposCriadosUmaVez()
    {
        // The first round brings product 1 from 10 to 11, a surplus. The second loads 11 and
        // counts 9, a shortage of 2. So both types are needed, and the end balance is 9,00.
        for (const char *c : {"11", "9"}) {
            auto w = abreCarregado();
            contagens(w.get(), {c});
            botao(w.get(), "Botao_Confirmar")->click();
        }
        // The seed creates no operation types, so these two come from the first round and were not
        // duplicated by the second.
        QCOMPARE(select("SELECT COUNT(*) FROM TIPOOPERACAO").at(0, 0).toInt(), 2);
        QCOMPARE(estoque::saldoAtual(db->connection(), 1).quant, 900);
    }

    void naoConfirmadoNadaGrava()
    {
        auto w = abreCarregado();
        contagens(w.get(), {"15"});
        // Refuses the confirmation question. The question must be the only box, and its default
        // must not be "Sim".
        msgs->answers = {false};
        botao(w.get(), "Botao_Confirmar")->click();
        QCOMPARE(msgs->boxes.size(), 1);
        QVERIFY(!msgs->boxes.first().padraoSim);
        QCOMPARE(conta("ENTRADAS"), 1);
        // No operation type exists either, so even the types are created only after confirmation.
        QCOMPARE(conta("TIPOOPERACAO"), 0);
    }

    // Typed counts are not thrown away without a question: Fechar and Esc
    // ask ("Não" is the default); with nothing typed the window just closes.
    void fecharComContagens_data()
    {
        QTest::addColumn<bool>("esc");
        QTest::addColumn<bool>("digitado");
        QTest::addColumn<bool>("resposta");
        QTest::newRow("Fechar, fica") << false << true << false;
        QTest::newRow("Fechar, fecha") << false << true << true;
        QTest::newRow("Esc, fica") << true << true << false;
        QTest::newRow("Esc, fecha") << true << true << true;
        QTest::newRow("nada digitado") << true << false << false;
    }
    void fecharComContagens()
    {
        QFETCH(bool, esc);
        QFETCH(bool, digitado);
        QFETCH(bool, resposta);
        auto w = abreCarregado();
        if (digitado)
            contagens(w.get(), {"", "7"});
        msgs->answers = {resposta};
        if (esc) {
            // Esc goes to the grid itself, not to an open editor, so the window receives it.
            w_<QTableWidget>(w.get(), "Grade_Contagem")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(botao(w.get(), "Botao_Fechar"), Qt::LeftButton);
        }
        QCOMPARE(msgs->texts(), digitado ? QStringList{"Atenção, as contagens digitadas não foram gravadas e serão "
                                                       "perdidas. Fecha assim mesmo?"}
                                         : QStringList());
        if (digitado)
            QVERIFY(!msgs->boxes.first().padraoSim);
        // The window stays open only when counts were typed and the answer kept it. In that case,
        // the typed count must survive the question.
        QCOMPARE(w->isVisible(), digitado && !resposta);
        if (w->isVisible())
            QCOMPARE(w_<QTableWidget>(w.get(), "Grade_Contagem")->item(1, 4)->text(), QString("7"));
        QCOMPARE(conta("ENTRADAS"), 1);
    }

    // A movement typed at another station after the load is reported.
    void outraEstacao()
    {
        auto w = abreCarregado();
        // Counts product 1 at 12 and product 2 at 3, against the loaded balances of 10 and 4.
        contagens(w.get(), {"12", "3"});
        {
            // A second connection, in its own scope so it is gone before the confirmation, issues
            // one unit of product 1 as register 9 after the window loaded.
            auto outra = db->secondStation();
            outra->execute("INSERT INTO SAIDAS (I_REGISTRO, D_DATA) VALUES (9, ?)", {Value(QDate::currentDate())});
            outra->execute("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (9, 1, 1, 1)");
        }
        botao(w.get(), "Botao_Confirmar")->click();
        QVERIFY2(msgs->last().startsWith("Atenção, nada foi gravado! Outra estação movimentou estes produtos"),
                 qPrintable(msgs->last()));
        // The report names product 1 with the balance loaded at 10,00 and the current 9,00.
        // Product 2 was not moved and is not listed.
        QVERIFY(msgs->last().contains("000001 PRODUTO 1 (saldo carregado 10,00, saldo atual 9,00)"));
        QVERIFY(!msgs->last().contains("PRODUTO 2"));
        QCOMPARE(conta("ENTRADAS"), 1);
        // SAIDAS holds the seeded register and the other station's register 9; the inventory added
        // nothing.
        QCOMPARE(conta("SAIDAS"), 2);
    }
};

QUORVANE_TEST_MAIN(TestInventario)
#include "test_inventario.moc"

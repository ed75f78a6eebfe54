// A bar-code scanner types the code and Enter into the item windows'
// product code box.
#include "support/platform/TesteMain.h"
#include "Apoio.h"

using namespace apoio;
using namespace Qt::StringLiterals;
using fb::Value;

namespace {

// Selecting all and deleting first makes each reading replace whatever the box held. Return then
// ends the reading, as the scanner does.
void leitura(QWidget *w, const QString &codigo)
{
    auto *e = w_<QLineEdit>(w, u"C11J"_s);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, codigo);
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

// init seeds products 5 and 7 with bar codes of 13 and 8 digits. Entry document 1 already holds
// product 5 (2 at 1,50), and issue document 1 holds product 7 (1 unit). RegistroMovimento set to
// "1" makes both item windows work on these documents.
class TestLeitorCodigoBarras : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    std::unique_ptr<testing::ScriptedMessages> msgs;

    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }
    fb::ResultSet select(const QString &sql) { return db->connection().select(sql); }

private slots:
    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, CBARRAS) VALUES (5, 'CANETA AZUL', '7891234567895')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, CBARRAS) VALUES (7, 'BORRACHA', '12345670')");
        exec("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, N_TOTALNOTA) VALUES (1, 1, '2026-03-10', 0)");
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 1, 5, 2, 1.50)");
        exec("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA) VALUES (1, 1, '2026-03-11')");
        exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 7, 1)");
        abertura::registraTudo();
        uTotal::RegistroMovimento = u"1"_s;
    }
    void cleanup()
    {
        msgs.reset();
        db.reset();
    }

    // What a scan or a typed code gives a new line, in both item windows.
    void novaLinha_data()
    {
        QTest::addColumn<bool>("entradas");
        QTest::addColumn<QString>("lido");
        QTest::addColumn<bool>("resposta");
        QTest::addColumn<qint64>("produto");
        QTest::addColumn<bool>("perguntou");
        // 12345670 is product 7's bar code; product 7 is not in entry 1, so no question comes.
        QTest::newRow("entrada: código de barras de outro produto") << true << u"12345670"_s << true << 7LL << false;
        // Product 5 is in the entry already, but a typed product code asks nothing.
        QTest::newRow("entrada: código digitado já no documento") << true << u"5"_s << true << 5LL << false;
        // The scanned code of product 5, already in the document, raises the question. Answering
        // no keeps the new line with product 5.
        QTest::newRow("entrada: leitura já no documento, não soma") << true << u"7891234567895"_s << false << 5LL << true;
        QTest::newRow("saída: código de barras") << false << u"7891234567895"_s << true << 5LL << false;
        QTest::newRow("saída: leitura já no documento, não soma") << false << u"12345670"_s << false << 7LL << true;
    }

    void novaLinha()
    {
        QFETCH(bool, entradas);
        QFETCH(QString, lido);
        QFETCH(bool, resposta);
        QFETCH(qint64, produto);
        QFETCH(bool, perguntou);
        // Both item windows are handled through this one pointer, so each row runs the same checks
        // on either.
        std::unique_ptr<movimentos::JanelaItens> w;
        if (entradas)
            w = abre<TFrm_Entradas_Itens>();
        else
            w = abre<TFrm_Saidas_Itens>();
        botao(w.get(), "Botao_Novo")->click();
        // One scripted answer, used only if the reading asks a question.
        msgs->answers = {resposta};
        leitura(w.get(), lido);
        QCOMPARE(w->cdsDados()->valor(u"I_PRODUTO"_s).toInt(), produto);
        // The box shows the product code zero-padded to six digits: 7 becomes "000007".
        QCOMPARE(texto(w.get(), "C11J"), u"%1"_s.arg(produto, 6, 10, QLatin1Char('0')));
        QCOMPARE(w_<QComboBox>(w.get(), u"C91J"_s)->currentText(), produto == 5 ? u"CANETA AZUL"_s : u"BORRACHA"_s);
        QVERIFY(w->focusWidget() != w_(w.get(), u"C11J"_s));  // Enter went on to the next box
        QCOMPARE(msgs->boxes.size(), perguntou ? 1 : 0);
        // The new line is still being inserted, and Cancel discards it, so nothing is written for
        // it.
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        botao(w.get(), "Botao_Cancelar")->click();
    }

    // A code that is neither a product's nor a bar code (also one beyond the
    // codes' integer range) is told at once; the line stays new, the code in
    // its box, selected for the next reading.
    void codigoDesconhecido_data()
    {
        QTest::addColumn<bool>("entradas");
        QTest::addColumn<QString>("lido");
        QTest::newRow("entrada: código de barras desconhecido") << true << u"7890000000001"_s;
        QTest::newRow("saída: código de barras desconhecido") << false << u"7890000000001"_s;
        QTest::newRow("saída: código pequeno desconhecido") << false << u"99"_s;
        // Twenty digits exceed the integer range of product codes, and the result must be the same
        // "not registered" message rather than a failure.
        QTest::newRow("entrada: além de qualquer código") << true << u"99999999999999999999"_s;
    }

    void codigoDesconhecido()
    {
        QFETCH(bool, entradas);
        QFETCH(QString, lido);
        std::unique_ptr<movimentos::JanelaItens> w;
        if (entradas)
            w = abre<TFrm_Entradas_Itens>();
        else
            w = abre<TFrm_Saidas_Itens>();
        botao(w.get(), "Botao_Novo")->click();
        leitura(w.get(), lido);
        QCOMPARE(msgs->texts(), QStringList{u"Atenção, produto não cadastrado!"_s});
        auto *caixa = w_<QLineEdit>(w.get(), u"C11J"_s);
        QCOMPARE(w->focusWidget(), caixa);
        QCOMPARE(caixa->text(), lido);
        // The whole text is selected, so the next keys replace it without a Backspace.
        QCOMPARE(caixa->selectedText(), lido);
        QVERIFY(w->cdsDados()->valor(u"I_PRODUTO"_s).isNull());
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        // The next reading replaces it and goes on.
        QTest::keyClicks(caixa, u"12345670"_s);
        QTest::keyClick(caixa, Qt::Key_Return);
        QCOMPARE(w->cdsDados()->valor(u"I_PRODUTO"_s).toInt(), 7);
        botao(w.get(), "Botao_Cancelar")->click();
    }

    void leituraSomaUmNaLinhaDoDocumento_data()
    {
        QTest::addColumn<bool>("entradas");
        QTest::newRow("entrada") << true;
        QTest::newRow("saída") << false;
    }

    void leituraSomaUmNaLinhaDoDocumento()
    {
        QFETCH(bool, entradas);
        if (!entradas) {
            // Stock enough for one more: no balance question.
            exec("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, N_TOTALNOTA) VALUES (2, 1, '2026-03-09', 0)");
            exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (2, 1, 7, 10, 1)");
            auto w = abre<TFrm_Saidas_Itens>();
            botao(w.get(), "Botao_Novo")->click();
            leitura(w.get(), u"12345670"_s);
            QCOMPARE(msgs->texts(), QStringList({u"Atenção, o produto 000007 já está no item 000001 deste documento. "
                                                 "Somar 1 à quantidade desse item?"_s}));
            const fb::ResultSet r = select("SELECT I_ITEM, I_PRODUTO, N_QUANT FROM SAIDAS_ITENS ORDER BY I_ITEM");
            // Accepting the question raises the existing item from 1 to 2 (200 hundredths), and no
            // new or empty line is left behind.
            QCOMPARE(r.size(), 1);  // no new line, no empty one
            QCOMPARE(r.at(0, 1).toInt(), 7);
            QCOMPARE(r.at(0, 2).toCents(), 200);
            QCOMPARE(w->windowTitle(), u"Itens"_s);
            // The quantity box shows the existing item's new quantity.
            QCOMPARE(texto(w.get(), "C100"), u"2,00"_s);
            return;
        }
        auto w = abre<TFrm_Entradas_Itens>();
        botao(w.get(), "Botao_Novo")->click();
        leitura(w.get(), u"7891234567895"_s);
        QCOMPARE(msgs->texts(), QStringList({u"Atenção, o produto 000005 já está no item 000001 deste documento. "
                                             "Somar 1 à quantidade desse item?"_s}));
        const fb::ResultSet r = select("SELECT I_ITEM, N_QUANT, N_TOTAL FROM ENTRADAS_ITENS ORDER BY I_ITEM");
        QCOMPARE(r.size(), 1);  // no new line
        // The existing item goes from 2 to 3. Its total is 3 × 1,50 = 4,50, and the document
        // total, seeded at 0, becomes the same 4,50.
        QCOMPARE(r.at(0, 1).toCents(), 300);
        QCOMPARE(r.at(0, 2).toCents(), 450);
        QCOMPARE(select("SELECT N_TOTALNOTA FROM ENTRADAS").at(0, 0).toCents(), 450);
        QCOMPARE(w->windowTitle(), u"Itens"_s);
        QCOMPARE(texto(w.get(), "C100"), u"3,00"_s);
        QCOMPARE(texto(w.get(), "OII"), u"4,50"_s);
    }
};

QUORVANE_TEST_MAIN(TestLeitorCodigoBarras)
#include "test_leitor_codigo_barras.moc"

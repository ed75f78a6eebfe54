/*
 * Drives the entries window TFrm_Entradas and its item window TFrm_Entradas_Itens through their
 * buttons and boxes against a test database, then checks what the windows show and what the
 * ENTRADAS and ENTRADAS_ITENS tables hold. For each test function, init builds a fresh database
 * and message script and seeds one operation type, one supplier and two products, and cleanup
 * drops both. Tests that need existing data write rows straight to the tables with entrada, and
 * open the item window on an entry through itens. msgs records each message box's text and
 * supplies the answers listed in msgs->answers, so most checks end by asserting that no box
 * appeared. Data-driven tests pair a _data slot with a QFETCH body, run once per row.
 */
#include "support/platform/TesteMain.h"
#include "Apoio.h"

#include <QRandomGenerator>

using namespace apoio;
using fb::Value;

// QtTest runs each private slot as one test, calls init before and cleanup after each one, and
// runs a slot once per row of its matching _data slot.
class TestEntradas : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    // Records each message box raised, with its text and its padraoSim flag, and answers questions
    // from its answers list; clear empties what was recorded.
    std::unique_ptr<testing::ScriptedMessages> msgs;

    // Both helpers run SQL on the test database's own connection and bind the values in order to
    // the ? marks; tests that call entrada before opening a window rely on the window seeing those
    // rows.
    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }
    fb::ResultSet select(const QString &sql, const fb::Params &p = {}) { return db->connection().select(sql, p); }

    // An entry (and its lines) written as a saved one would be.
    void entrada(int registro, const QList<QPair<int, qint64>> &linhas = {})
    {
        // The header is written with a total of 0, yet excluirUnicaLinhaZeraTotal reads 300 in
        // N_TOTALNOTA right after writing one line of 3,00, so the database keeps the header total
        // as the sum of the lines.
        exec("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, N_TOTALNOTA) "
             "VALUES (?, 1, '2026-03-10', '000012', 0)",
             {Value::integer(registro)});
        for (const auto &l : linhas)
            exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) "
                 "VALUES (?, ?, 5, ?, 1)",
                 {Value::integer(registro), Value::integer(l.first), Value::decimal(l.second)});
    }

    // The item window takes its entry from uTotal::RegistroMovimento, the same value the BitBtn5
    // click of TFrm_Entradas sets (itensSoDeDocumentoSalvo sees "1" there), so it must be set
    // before abre.
    std::unique_ptr<TFrm_Entradas_Itens> itens(int registro)
    {
        uTotal::RegistroMovimento = QString::number(registro);
        return abre<TFrm_Entradas_Itens>();
    }

    // Reads line numbers from the table, not the window, in ascending order, so deletes and saves
    // are checked as stored; an entry with no lines gives an empty list.
    QList<qint64> numerosDasLinhas(int registro)
    {
        QList<qint64> n;
        auto r = select("SELECT I_ITEM FROM ENTRADAS_ITENS WHERE I_REGISTRO = ? ORDER BY I_ITEM",
                        {Value::integer(registro)});
        for (int i = 0; i < r.size(); ++i)
            n << r.at(i, 0).toInt();
        return n;
    }

private slots:
    // The expected texts rely on these rows: type 1 shows as COMPRA, supplier 000012 shows by
    // name, and products 5 CANETA AZUL and 7 BORRACHA sort with BORRACHA first in the product
    // lists.
    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')");
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR) VALUES ('000012', 'PAPELARIA CENTRAL')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (5, 'CANETA AZUL')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (7, 'BORRACHA')");
        // Runs after the seed rows are in place; later tests look windows up by class name in
        // abertura, through referencia and removeJanela.
        abertura::registraTudo();
    }
    // Releases the message script and then the database, so the next test starts from nothing.
    void cleanup()
    {
        msgs.reset();
        db.reset();
    }

    // A new entry takes the next number, 000001 on an empty table, with the current date and a
    // zero total. Typed codes are padded (1 to 001, 12 to 000012) and the combos beside them
    // follow.
    void novaEntradaGravada()
    {
        auto w = abre<TFrm_Entradas>();
        QCOMPARE(w->windowTitle(), QString("Entradas"));
        // ddd is empty before Novo because there is no entry yet to show.
        QCOMPARE(texto(w.get(), "ddd"), QString());  // no entry 1 yet
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(w->windowTitle(), QString("Entradas - Incluindo"));
        QCOMPARE(texto(w.get(), "ddd"), QString("000001"));
        QCOMPARE(w->cdsDados()->valor("D_DATA").toDate(), QDate::currentDate());
        QCOMPARE(texto(w.get(), "OII"), QString("0,00"));
        QCOMPARE(w->focusWidget(), w_(w.get(), "C20J"));
        QVERIFY(w_<QLineEdit>(w.get(), "OII")->isReadOnly());  // the total is the database's
        QVERIFY(w_<QLineEdit>(w.get(), "ddd")->isReadOnly());
        // Typing into C11J makes the C91J combo show the matching type name, and C12J does the
        // same for C92J.
        digita(w.get(), "C11J", "1");
        QCOMPARE(texto(w.get(), "C11J"), QString("001"));
        QCOMPARE(w_<QComboBox>(w.get(), "C91J")->currentText(), QString("COMPRA"));
        digita(w.get(), "C12J", "12");
        QCOMPARE(texto(w.get(), "C12J"), QString("000012"));
        QCOMPARE(w_<QComboBox>(w.get(), "C92J")->currentText(), QString("PAPELARIA CENTRAL"));
        // The note number is typed in small letters, and the check on NOTANUMERO expects NF 123-A,
        // so the save stores it in capitals.
        digita(w.get(), "C100", "nf 123-a");
        botao(w.get(), "Botao_Salvar")->click();
        // If a box did appear, QVERIFY2 prints every recorded text joined by |, so a refused save
        // shows its reason in the failure.
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(w->windowTitle(), QString("Entradas"));
        auto r = select("SELECT I_REGISTRO, I_TIPO, IDFORNECEDOR, NOTANUMERO, N_TOTALNOTA, DIGITADO, D_DATA FROM ENTRADAS");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 0).toInt(), 1);
        QCOMPARE(r.at(0, 1).toInt(), 1);
        QCOMPARE(r.at(0, 2).toString(), QString("000012"));
        QCOMPARE(r.at(0, 3).toString(), QString("NF 123-A"));
        QCOMPARE(r.at(0, 4).toCents(), 0);
        // DIGITADO holds Stamp, the same value that the later tests expect in DIGITADO and
        // ALTERADO of saved lines.
        QCOMPARE(r.at(0, 5).toString(), Stamp);
        QCOMPARE(r.at(0, 6).toDate(), QDate::currentDate());
    }

    // Only type and supplier are required. A missing one gives the Obrigatorio text, writes no row
    // and leaves the window in Inserindo. With both given and no note number, the entry is saved
    // and the window returns to Navegando.
    void camposObrigatorios_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("fornecedor");
        QTest::addColumn<bool>("gravada");
        QTest::newRow("sem fornecedor") << "1" << "" << false;
        QTest::newRow("sem tipo") << "" << "12" << false;
        QTest::newRow("sem nota") << "1" << "12" << true;
    }
    // An empty value in a row means the box is not typed into at all, not that an empty string is
    // typed.
    void camposObrigatorios()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, fornecedor);
        QFETCH(bool, gravada);
        auto w = abre<TFrm_Entradas>();
        botao(w.get(), "Botao_Novo")->click();
        if (!tipo.isEmpty())
            digita(w.get(), "C11J", tipo);
        if (!fornecedor.isEmpty())
            digita(w.get(), "C12J", fornecedor);
        botao(w.get(), "Botao_Salvar")->click();
        // gravada picks both the expected texts and the row count; for example, the sem tipo row
        // expects {Obrigatorio} and 0 rows.
        QCOMPARE(msgs->texts(), gravada ? QStringList() : QStringList{Obrigatorio});
        QCOMPARE(select("SELECT COUNT(*) FROM ENTRADAS").at(0, 0).toInt(), gravada ? 1 : 0);
        QCOMPARE(w->cdsDados()->estado(), gravada ? dados::Estado::Navegando : dados::Estado::Inserindo);
    }

    // BitBtn5 opens the items only for an entry that is already saved. With no entry shown, or
    // while a new one is still being typed, it only shows a message and no item window exists.
    // After the save it opens on the new entry with no lines.
    void itensSoDeDocumentoSalvo()
    {
        auto w = abre<TFrm_Entradas>();
        QCOMPARE(botao(w.get(), "BitBtn5")->text(), QString("&Itens"));
        // No entry shown.
        botao(w.get(), "BitBtn5")->click();
        QCOMPARE(msgs->texts(), QStringList{"Atenção, primeiro selecione ou cadastre algum Registro!"});
        msgs->clear();
        // While inserting, the button stays enabled, so the refusal comes from the click itself
        // and not from a disabled button.
        botao(w.get(), "Botao_Novo")->click();
        QVERIFY(botao(w.get(), "BitBtn5")->isEnabled());
        botao(w.get(), "BitBtn5")->click();
        QCOMPARE(msgs->texts(), QStringList{"Atenção, primeiro conclua digitação!"});
        QVERIFY(!abertura::referencia("TFrm_Entradas_Itens"));
        msgs->clear();
        digita(w.get(), "C11J", "1");
        digita(w.get(), "C12J", "12");
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY(msgs->boxes.isEmpty());
        // Both are set inside the callback; a count of -1 and an empty title would mean the item
        // window never opened.
        int linhas = -1;
        QString titulo;
        // The callback runs on the item window during the BitBtn5 click below, and the checks
        // after that click read what the callback stored.
        noModal("TFrm_Entradas_Itens", [&](QDialog *d) {
            titulo = d->windowTitle();
            linhas = static_cast<TFrm_Entradas_Itens *>(d)->cdsDados()->quantidade();
        });
        botao(w.get(), "BitBtn5")->click();
        QCOMPARE(titulo, QString("Itens"));
        QCOMPARE(linhas, 0);
        // The click set RegistroMovimento to the entry just saved, the one shown as 000001.
        QCOMPARE(uTotal::RegistroMovimento, QString("1"));
        QVERIFY(!abertura::referencia("TFrm_Entradas_Itens"));  // freed after its run
    }

    // The whole path: a line typed in the item window, its total shown on
    // leaving the unit value, and the entry's total once the window closes.
    void linhaETotalDaNota()
    {
        // Entry 1 starts with no lines, so the item window must open empty and the header total
        // must show 0,00.
        entrada(1);
        auto w = abre<TFrm_Entradas>();
        QCOMPARE(texto(w.get(), "ddd"), QString("000001"));
        QCOMPARE(texto(w.get(), "OII"), QString("0,00"));
        QStringList vistos;
        // Everything in the dialog is checked in the callback and copied into vistos, because the
        // item window is freed once the click returns; vistos is compared as a whole afterwards.
        noModal("TFrm_Entradas_Itens", [&](QDialog *d) {
            QCOMPARE(texto(d, "DDDDD"), QString());  // no line: the document shows only once one is begun
            // With no line to act on, Alterar and Excluir are disabled.
            QVERIFY(!botao(d, "Botao_Alterar")->isEnabled());
            QVERIFY(!botao(d, "Botao_Excluir")->isEnabled());
            botao(d, "Botao_Novo")->click();
            // Read right after Novo: the entry number, the new line number 000001 in K3, and the
            // header's type code, type name, date and Stamp, shown through DBEdit3, DBEdit8,
            // DBEdit4 and DBEdit1.
            vistos << d->windowTitle() << texto(d, "DDDDD") << texto(d, "K3") << texto(d, "DBEdit3")
                   << texto(d, "DBEdit8") << texto(d, "DBEdit4") << texto(d, "DBEdit1");
            // While a line is being typed, the window cannot be closed and the grid cannot move to
            // another line.
            QVERIFY(!botao(d, "Botao_Fechar")->isEnabled());
            QVERIFY(!w_<QTableView>(d, "DBGrid1")->isEnabled());
            QCOMPARE(d->focusWidget(), w_(d, "K3"));
            digita(d, "C11J", "5");
            vistos << w_<QComboBox>(d, "C91J")->currentText();
            digita(d, "C100", "3");
            // OII is read before the save, because leaving C200 already shows 3 x 2,50 = 7,50.
            digita(d, "C200", "2,50");
            vistos << texto(d, "OII");
            botao(d, "Botao_Salvar")->click();
            vistos << d->windowTitle() << texto(d, "OII") << QString::number(w_<QTableView>(d, "DBGrid1")->model()->rowCount());
            QVERIFY(w_<QTableView>(d, "DBGrid1")->isEnabled());
            QVERIFY(botao(d, "Botao_Alterar")->isEnabled());
        });
        // Closing the item window must bring the header total, now written by the database, back
        // into OII.
        botao(w.get(), "BitBtn5")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(vistos, (QStringList{"Itens - Incluindo", "000001", "000001", "001", "COMPRA", "10/03/2026", Stamp,
                                      "CANETA AZUL", "7,50", "Itens", "7,50", "1"}));
        QCOMPARE(texto(w.get(), "OII"), QString("7,50"));
        QCOMPARE(w->windowTitle(), QString("Entradas"));
        // Quantity and unit value come back in hundredths: 3 is 300 and 2,50 is 250, and N_TOTAL
        // 750 agrees with the 7,50 the window showed.
        auto r = select("SELECT I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO, N_TOTAL, DIGITADO FROM ENTRADAS_ITENS");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 1).toInt(), 1);
        QCOMPARE(r.at(0, 2).toInt(), 5);
        QCOMPARE(r.at(0, 3).toCents(), 300);
        QCOMPARE(r.at(0, 4).toCents(), 250);
        QCOMPARE(r.at(0, 5).toCents(), 750);
        QCOMPARE(r.at(0, 6).toString(), Stamp);
    }

    // The client's total is the database's: exact cents, rounded as stored.
    void totalDaLinhaIgualAoDoBanco_data()
    {
        QTest::addColumn<QString>("quant");
        QTest::addColumn<QString>("unitario");
        QTest::addColumn<QString>("total");
        QTest::newRow("3 x 2,50") << "3" << "2,50" << "7,50";
        // 0,33 x 0,33 = 0,1089, which at two places is 0,11.
        QTest::newRow("0,33 x 0,33") << "0,33" << "0,33" << "0,11";
        // 1,15 x 0,10 = 0,115, exactly half a cent, which must come out as 0,12 in both the window
        // and the database.
        QTest::newRow("1,15 x 0,10") << "1,15" << "0,10" << "0,12";
        // 9.999.999,99 x 1.000.000,00 = 9.999.999.990.000,00, thirteen integer digits plus two
        // decimals, which is still within the 15 digits allowed.
        QTest::newRow("grande") << "9.999.999,99" << "1.000.000,00" << "9.999.999.990.000,00";
    }
    // The window's OII text and N_TOTAL value must match what the database stores for the line and
    // what it sums into N_TOTALNOTA; with a single line, both totals are equal.
    void totalDaLinhaIgualAoDoBanco()
    {
        QFETCH(QString, quant);
        QFETCH(QString, unitario);
        QFETCH(QString, total);
        entrada(1);
        auto w = itens(1);
        botao(w.get(), "Botao_Novo")->click();
        digita(w.get(), "C11J", "7");
        digita(w.get(), "C100", quant);
        digita(w.get(), "C200", unitario);
        QCOMPARE(texto(w.get(), "OII"), total);
        // Taken before the save, so the comparison is with the value the window computed, not one
        // read back.
        const qint64 cliente = w->cdsDados()->valor("N_TOTAL").toCents();
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(select("SELECT N_TOTAL FROM ENTRADAS_ITENS").at(0, 0).toCents(), cliente);
        QCOMPARE(select("SELECT N_TOTALNOTA FROM ENTRADAS").at(0, 0).toCents(), cliente);
        QCOMPARE(texto(w.get(), "OII"), total);
    }

    // Each row gives the refused values, the expected message, the box that must hold the focus
    // after the refused save, and aoSair, which is true only where a single value is already too
    // long.
    void linhaRecusada_data()
    {
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("quant");
        QTest::addColumn<QString>("unitario");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        // Each limit counts the decimals too: 100.000.000,00 has 11 digits and a box accepts it,
        // while 10.000.000.000.000,00 has 16 and the box refuses it.
        const QString unit = "Atenção, procedimento cancelado! Valor Unitário inferior ou igual a zero.";
        const QString grande = "Atenção, procedimento cancelado! Valor maior que o permitido (15 dígitos).";
        // aoSair: the box itself refuses the value when it is left, before the save.
        QTest::addColumn<bool>("aoSair");
        // The product is checked before the quantity: with all three values wrong, only
        // Obrigatorio is shown and the focus goes to C11J.
        QTest::newRow("sem produto") << "" << "0" << "0" << Obrigatorio << "C11J" << false;
        // Zero and negative quantities give the same QuantZero text; the unit value rows that
        // follow use a valid quantity of 5.
        QTest::newRow("quantidade 0") << "5" << "0" << "2" << QuantZero << "C100" << false;
        QTest::newRow("quantidade negativa") << "5" << "-1" << "2" << QuantZero << "C100" << false;
        QTest::newRow("unitario 0") << "5" << "5" << "0" << unit << "C200" << false;
        QTest::newRow("unitario negativo") << "5" << "5" << "-3" << unit << "C200" << false;
        // Each value fits its 15 digits, the product does not.
        QTest::newRow("total de 16 digitos") << "5" << "100.000.000,00" << "100.000.000,00" << grande << "C200" << false;
        // In the row above, 100.000.000,00 x 100.000.000,00 = 10.000.000.000.000.000,00, which is
        // past 15 digits though each factor fits. Here the unit value itself is too long, so C200
        // refuses it when left.
        QTest::newRow("unitario de 16 digitos") << "5" << "1" << "10.000.000.000.000,00" << grande << "C200" << true;
        QTest::newRow("quantidade de 16 digitos") << "5" << "10.000.000.000.000,00" << "1" << grande << "C100" << true;
    }
    // A refused line keeps its typed values and stays in Inserindo, with no row written and the
    // header total untouched; once corrected, it is saved.
    void linhaRecusada()
    {
        QFETCH(QString, produto);
        QFETCH(QString, quant);
        QFETCH(QString, unitario);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        QFETCH(bool, aoSair);
        entrada(1);
        auto w = itens(1);
        botao(w.get(), "Botao_Novo")->click();
        if (!produto.isEmpty())
            digita(w.get(), "C11J", produto);
        digita(w.get(), "C100", quant);
        digita(w.get(), "C200", unitario);
        // Moving the focus to K3 leaves C200, so every typed box has been left before msgs is
        // read; only aoSair rows expect a message at this point.
        w_(w.get(), "K3")->setFocus();
        QCOMPARE(msgs->texts(), aoSair ? QStringList{mensagem} : QStringList());
        msgs->clear();
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), QStringList{mensagem});
        // The refused save puts the focus on the box that holds the bad value.
        QCOMPARE(w->focusWidget(), w_(w.get(), foco));
        // The line stays, with the user's values, unsaved.
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        QCOMPARE(w->windowTitle(), QString("Itens - Incluindo"));
        QCOMPARE(select("SELECT COUNT(*) FROM ENTRADAS_ITENS").at(0, 0).toInt(), 0);
        QCOMPARE(select("SELECT N_TOTALNOTA FROM ENTRADAS").at(0, 0).toCents(), 0);
        // Corrected, the box the focus is in first, it is saved.
        msgs->clear();
        // The corrected values 5, 2 and 1,25 give a line of 2 x 1,25 = 2,50, the 250 checked at
        // the end.
        const QHash<QString, QString> corrigido{{"C11J", "5"}, {"C100", "2"}, {"C200", "1,25"}};
        // The focused box is corrected first. Typing into another box while this one still holds
        // the refused value would leave it and raise the message again, and the check after the
        // save would report it.
        digita(w.get(), foco, corrigido.value(foco));
        for (const char *c : {"C11J", "C100", "C200"})
            digita(w.get(), c, corrigido.value(c));
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(select("SELECT N_TOTALNOTA FROM ENTRADAS").at(0, 0).toCents(), 250);
    }

    void totalZeroRecusado()
    {
        // 0,01 x 0,01 rounds to a total of zero.
        entrada(1);
        auto w = itens(1);
        botao(w.get(), "Botao_Novo")->click();
        digita(w.get(), "C11J", "5");
        digita(w.get(), "C100", "0,01");
        digita(w.get(), "C200", "0,01");
        botao(w.get(), "Botao_Salvar")->click();
        // Both values pass the quantity and unit value checks; only the rounded total is refused,
        // and nothing is written.
        QCOMPARE(msgs->texts(), QStringList{"Atenção, procedimento cancelado! Valor Total inferior ou igual a zero."});
        QCOMPARE(select("SELECT COUNT(*) FROM ENTRADAS_ITENS").at(0, 0).toInt(), 0);
    }

    void numeracaoDasLinhas()
    {
        // Entry 2's six lines must come through everything below unchanged, as the last checks
        // show.
        entrada(1, {{1, 100}, {2, 200}, {3, 300}});
        entrada(2, {{1, 100}, {2, 100}, {3, 100}, {4, 100}, {5, 100}, {6, 100}});
        auto w = itens(1);
        QCOMPARE(w->cdsDados()->quantidade(), 3);
        QCOMPARE(texto(w.get(), "DDDDD"), QString("000001"));  // lines exist: the document shows
        QCOMPARE(texto(w.get(), "DBEdit8"), QString("COMPRA"));
        // Line 2 deleted.
        w->cdsDados()->localiza("I_ITEM", Value::integer(2));
        // One yes, for the delete confirmation.
        msgs->answers = {true};
        botao(w.get(), "Botao_Excluir")->click();
        QCOMPARE(msgs->texts(), QStringList{Confirma});
        // The confirmation is raised with padraoSim false; the delete still goes ahead because the
        // scripted answer is yes.
        QCOMPARE(msgs->boxes[0].padraoSim, false);
        QCOMPARE(numerosDasLinhas(1), (QList<qint64>{1, 3}));
        QCOMPARE(w->cdsDados()->quantidade(), 2);
        msgs->clear();
        // The next line is 4, whatever number is typed into "Item".
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(texto(w.get(), "K3"), QString("000004"));
        // Number 2 is free at this point, yet the typed value is ignored all the same.
        digita(w.get(), "K3", "2");
        digita(w.get(), "C11J", "5");
        digita(w.get(), "C100", "1");
        digita(w.get(), "C200", "1");
        // Another station takes number 4 meanwhile.
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 4, 7, 1, 1)");
        // The save must find 4 taken and store the line as 5 without showing any message.
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(numerosDasLinhas(1), (QList<qint64>{1, 3, 4, 5}));
        QCOMPARE(numerosDasLinhas(2), (QList<qint64>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(texto(w.get(), "K3"), QString("000005"));  // the saved line is the current one
        QCOMPARE(w->cdsDados()->quantidade(), 4);
    }

    void excluirLinhaRespondendoNao()
    {
        entrada(1, {{1, 100}});
        auto w = itens(1);
        msgs->answers = {false};
        botao(w.get(), "Botao_Excluir")->click();
        QCOMPARE(msgs->texts(), QStringList{Confirma});
        QCOMPARE(numerosDasLinhas(1), QList<qint64>{1});
        QCOMPARE(w->cdsDados()->quantidade(), 1);
    }

    // Deleting the only line takes N_TOTALNOTA from 3,00 to 0,00. With no line left, Excluir and
    // Alterar are disabled, and the header shows 0,00 once the item window closes.
    void excluirUnicaLinhaZeraTotal()
    {
        entrada(1, {{1, 300}});
        // The total reads 300 right after entrada wrote 0, so the database has summed the line
        // into the header.
        QCOMPARE(select("SELECT N_TOTALNOTA FROM ENTRADAS").at(0, 0).toCents(), 300);
        auto w = abre<TFrm_Entradas>();
        QCOMPARE(texto(w.get(), "OII"), QString("3,00"));
        noModal("TFrm_Entradas_Itens", [&](QDialog *d) {
            botao(d, "Botao_Excluir")->click();
            QVERIFY(!botao(d, "Botao_Excluir")->isEnabled());
            QVERIFY(!botao(d, "Botao_Alterar")->isEnabled());
        });
        botao(w.get(), "BitBtn5")->click();
        QCOMPARE(texto(w.get(), "OII"), QString("0,00"));
        QCOMPARE(select("SELECT COUNT(*) FROM ENTRADAS_ITENS").at(0, 0).toInt(), 0);
    }

    void alterarLinha()
    {
        entrada(1, {{1, 300}, {2, 100}});
        auto w = itens(1);
        w->cdsDados()->localiza("I_ITEM", Value::integer(2));
        botao(w.get(), "Botao_Alterar")->click();
        QCOMPARE(w->windowTitle(), QString("Itens - Alterando"));
        QCOMPARE(w->focusWidget(), w_(w.get(), "C11J"));
        QVERIFY(w_<QLineEdit>(w.get(), "K3")->isReadOnly());
        QVERIFY(!w_<QLineEdit>(w.get(), "C100")->isReadOnly());
        QVERIFY(!w_<QTableView>(w.get(), "DBGrid1")->isEnabled());
        digita(w.get(), "C100", "4");
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        auto r = select("SELECT N_QUANT, N_TOTAL, ALTERADO FROM ENTRADAS_ITENS WHERE I_ITEM = 2");
        QCOMPARE(r.at(0, 0).toCents(), 400);
        QCOMPARE(r.at(0, 1).toCents(), 400);
        QCOMPARE(r.at(0, 2).toString(), Stamp);
        QCOMPARE(select("SELECT N_TOTALNOTA FROM ENTRADAS").at(0, 0).toCents(), 700);
        QCOMPARE(texto(w.get(), "K3"), QString("000002"));
    }

    // After a line is saved only that line is read again; the grid must show
    // what reading the whole document would, whatever was typed before.
    void gradeAposGravarIgualALeituraCompleta()
    {
        entrada(1, {{2, 300}, {4, 100}});
        entrada(2, {{1, 500}});  // another document's lines stay out
        // The database has the last word on a line's total: here a cent more
        // than the window computes, so only a line read back shows it.
        exec("ALTER TRIGGER ENTRADAS_ITENS_T3 AS BEGIN NEW.N_TOTAL = NEW.N_QUANT * NEW.N_UNITARIO + 0.01; END");
        // Opened after the trigger change, so every save below goes through the changed trigger.
        auto w = itens(1);
        // A fixed seed makes every run take the same twelve steps, so a failure repeats.
        QRandomGenerator aleatorio(20261213);
        // Turns each row into the display texts of all its fields joined by |, so two record sets
        // are compared by what the grid would show, in order.
        const auto conteudo = [](const dados::RecordSet &rs) {
            QStringList linhas;
            for (int l = 0; l < rs.quantidade(); ++l) {
                QStringList campos;
                for (int f = 0; f < rs.campos().size(); ++f)
                    campos << rs.textoExibicaoNaLinha(l, f);
                linhas << campos.join('|');
            }
            return linhas;
        };
        // Twelve saves, each either a new line or a change to a random existing one; after each
        // save the window is checked against a full reading.
        for (int passo = 0; passo < 12; ++passo) {
            dados::RecordSet *rs = w->cdsDados();
            // From step 6 the grid is ordered by column 2, the total, so a line whose total
            // changes has to land in its sorted place.
            if (passo == 6)
                emit w_<controles::Grade>(w.get(), "DBGrid1")->tituloClicado(2);  // ordered by the total
            // With no lines only Novo is possible; otherwise a coin flip picks Novo or Alterar.
            const bool novo = rs->vazio() || aleatorio.bounded(2) == 0;
            if (novo) {
                botao(w.get(), "Botao_Novo")->click();
                digita(w.get(), "C11J", aleatorio.bounded(2) ? "5" : "7");
            } else {
                // bounded(n) gives a value from 0 to n-1, which is always a valid row index here
                // because the record set is not empty.
                rs->vaiPara(aleatorio.bounded(rs->quantidade()));
                botao(w.get(), "Botao_Alterar")->click();
            }
            // The quantity runs from 1,5 to 50,5 and the unit value from 1,10 to 1,99; neither can
            // be zero, so every save is expected to pass.
            digita(w.get(), "C100", QString::number(1 + aleatorio.bounded(50)) + ",5");
            digita(w.get(), "C200", "1," + QString::number(10 + aleatorio.bounded(90)));
            msgs->clear();
            botao(w.get(), "Botao_Salvar")->click();
            QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
            // The line the window is on right after the save; it must still be the current line
            // once the comparison is done.
            const QString atual = rs->texto("I_ITEM");
            // Built from the window's own SQL, fields and order, with UM set to 1, so it holds
            // what opening the document afresh would show.
            dados::RecordSet completo("completo");
            completo.setComandoSQL(rs->comandoSQL());
            completo.defineCampos(rs->campos());
            completo.setParametro("UM", Value::integer(1));
            completo.ordenaPor(rs->campoOrdem());
            completo.abre();
            // Row-by-row equality with the full reading: each total must include the trigger's
            // extra cent, entry 2's lines must be absent, and the sort order must hold.
            QCOMPARE(conteudo(*rs), conteudo(completo));
            QCOMPARE(atual, rs->texto("I_ITEM"));
            // The grid's model must have as many rows as the full reading, not just the record set
            // behind it.
            QCOMPARE(w_<QTableView>(w.get(), "DBGrid1")->model()->rowCount(), completo.quantidade());
        }
    }

    void cancelarNovaLinha()
    {
        entrada(1, {{1, 300}});
        auto w = itens(1);
        botao(w.get(), "Botao_Novo")->click();
        digita(w.get(), "C11J", "7");
        // No way out but saving or cancelling.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        static_cast<QDialog *>(w.get())->reject();
        QVERIFY(w->isVisible());
        QVERIFY(!botao(w.get(), "Botao_Fechar")->isEnabled());
        QCOMPARE(w->size(), QSize(710, 480));
        botao(w.get(), "Botao_Cancelar")->click();
        QCOMPARE(w->windowTitle(), QString("Itens"));
        QVERIFY(w_<QTableView>(w.get(), "DBGrid1")->isEnabled());
        QVERIFY(botao(w.get(), "Botao_Fechar")->isEnabled());
        QCOMPARE(w->cdsDados()->quantidade(), 1);
        QCOMPARE(numerosDasLinhas(1), QList<qint64>{1});
    }

    void gradeOrdenadaPeloTitulo()
    {
        exec("INSERT INTO ENTRADAS (I_REGISTRO, N_TOTALNOTA) VALUES (1, 0)");
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 1, 7, 1, 9)");
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 2, 5, 1, 2)");
        auto w = itens(1);
        auto *g = w_<controles::Grade>(w.get(), "DBGrid1");
        QCOMPARE(g->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Total"));
        // Before the click, the rows are in line number order.
        QCOMPARE(g->model()->index(0, 0).data().toString(), QString("000001"));
        emit g->tituloClicado(2);
        QCOMPARE(g->model()->index(0, 2).data().toString(), QString("2,00"));
        QCOMPARE(g->modelo()->corColuna(2), controles::Branco);
        QCOMPARE(g->modelo()->corColuna(0), controles::Prata);
    }

    // Deleting entry 1 removes its lines and leaves entry 2's. Afterwards BitBtn5 finds no current
    // entry, and a later entry that reuses number 1 opens with no lines.
    void excluirEntradaLevaAsLinhas()
    {
        entrada(1, {{1, 100}, {2, 100}});
        entrada(2, {{1, 100}});
        auto w = abre<TFrm_Entradas>();
        msgs->answers = {true};
        botao(w.get(), "Botao_Excluir")->click();
        QCOMPARE(msgs->texts(), QStringList{Confirma});
        QCOMPARE(msgs->boxes[0].padraoSim, false);
        // Two entries have become one; the numerosDasLinhas checks show which one was deleted.
        QCOMPARE(select("SELECT COUNT(*) FROM ENTRADAS").at(0, 0).toInt(), 1);
        QCOMPARE(numerosDasLinhas(1), QList<qint64>{});
        QCOMPARE(numerosDasLinhas(2), QList<qint64>{1});
        msgs->clear();
        botao(w.get(), "BitBtn5")->click();
        QCOMPARE(msgs->texts(), QStringList{"Atenção, primeiro selecione ou cadastre algum Registro!"});
        // A new entry 1 never shows the old lines.
        exec("INSERT INTO ENTRADAS (I_REGISTRO, N_TOTALNOTA) VALUES (1, 0)");
        // A new header with number 1 is written straight to the table; any lines still stored
        // under that number would show here.
        auto i = itens(1);
        QCOMPARE(i->cdsDados()->quantidade(), 0);
    }

    // "Alt+&1" of the header: an operation type included in its window is
    // taken over by the entry being typed.
    void tipoIncluidoPeloBotao()
    {
        // SpeedButton1 opens TFrm_TipoOperacao, where the callback adds a type typed in small
        // letters. A yes to the question then makes the entry take that type: code 002, name
        // DOACAO in capitals.
        auto w = abre<TFrm_Entradas>();
        botao(w.get(), "Botao_Novo")->click();
        noModal("TFrm_TipoOperacao", [](QDialog *d) {
            botao(d, "Botao_Novo")->click();
            digita(d, "C1J", "doacao");
            botao(d, "Botao_Salvar")->click();
        });
        // This yes answers the question asked after the types window closes.
        msgs->answers = {true};
        w_<QToolButton>(w.get(), "SpeedButton1")->click();
        QCOMPARE(msgs->texts(), QStringList{"Deseja usar registro incluido ou selecionado ?"});
        QCOMPARE(texto(w.get(), "C11J"), QString("002"));
        auto *c91j = w_<QComboBox>(w.get(), "C91J");
        QCOMPARE(c91j->currentText(), QString("DOACAO"));
        // The combo now holds both types, so it was filled again after the types window closed.
        QCOMPARE(c91j->itemText(0), QString("COMPRA"));  // the list read again, by name
        QCOMPARE(c91j->count(), 2);
        QCOMPARE(w_<QToolButton>(w.get(), "SpeedButton2")->text(), QString("Alt+&2"));
    }

    // Activating a combo item fills C11J with that product's code: 000007 for BORRACHA, the first
    // by name. With TFrm_Produtos removed from abertura, SpeedButton1 shows no message and changes
    // nothing, and the line stays in Inserindo.
    void produtoPeloCombo()
    {
        entrada(1);
        auto w = itens(1);
        botao(w.get(), "Botao_Novo")->click();
        auto *c91j = w_<QComboBox>(w.get(), "C91J");
        QCOMPARE(c91j->itemText(0), QString("BORRACHA"));
        c91j->setCurrentIndex(0);
        emit c91j->activated(0);  // chosen by the user
        QCOMPARE(texto(w.get(), "C11J"), QString("000007"));
        // The products window is not there: the button leaves the line alone.
        abertura::removeJanela("TFrm_Produtos");
        w_<QToolButton>(w.get(), "SpeedButton1")->click();
        QVERIFY(msgs->boxes.isEmpty());
        QCOMPARE(texto(w.get(), "C11J"), QString("000007"));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
    }

    // A list longer than the drop-down shows: it is laid out over a
    // screenful, then holds every product, on the line's product, and a
    // product chosen in it goes to the line.
    void listaLongaDeProdutos()
    {
        // Forty extra products with codes 101 to 140, named ITEM 01 to ITEM 40, make a list of 42,
        // which is longer than maxVisibleItems.
        entrada(1);
        for (int i = 1; i <= 40; ++i)
            exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (?, ?)",
                 {Value::integer(100 + i), Value(QString("ITEM %1").arg(i, 2, 10, QChar('0')))});
        auto w = itens(1);
        botao(w.get(), "Botao_Novo")->click();
        // Code 121 is ITEM 21, the item the popup must open on.
        digita(w.get(), "C11J", "121");
        auto *c91j = w_<QComboBox>(w.get(), "C91J");
        QCOMPARE(c91j->currentText(), QString("ITEM 21"));
        const int produtos = select("SELECT COUNT(*) FROM PRODUTOS").at(0, 0).toInt();
        QVERIFY(produtos > c91j->maxVisibleItems());
        c91j->setFocus();
        c91j->showPopup();
        QVERIFY(c91j->view()->isVisible());
        QCOMPARE(c91j->count(), produtos);
        QCOMPARE(c91j->view()->model()->rowCount(), produtos);
        QCOMPARE(c91j->view()->currentIndex().data().toString(), QString("ITEM 21"));
        QCOMPARE(c91j->currentText(), QString("ITEM 21"));
        // Down then Return in the open popup picks the next name, ITEM 22, and its code 122 goes
        // into C11J padded to 000122.
        QTest::keyClick(c91j->view(), Qt::Key_Down);
        QTest::keyClick(c91j->view(), Qt::Key_Return);
        QCOMPARE(c91j->currentText(), QString("ITEM 22"));
        QCOMPARE(texto(w.get(), "C11J"), QString("000122"));
    }

    // The product list is read only when the clerk reaches for it: opening
    // the window shows the line's product by its code alone. A name typed
    // into the box picks the product as before, and the line stores it.
    void produtoPelasTeclas_data()
    {
        // Typed keys are matched from the start of the name regardless of letter case: b finds
        // BORRACHA, ca finds CADERNO because it sorts before CANETA AZUL, and CAN finds CANETA
        // AZUL.
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("produto");
        QTest::newRow("b") << "b" << "BORRACHA" << 7;
        QTest::newRow("ca") << "ca" << "CADERNO" << 9;
        QTest::newRow("can") << "CAN" << "CANETA AZUL" << 5;
    }
    void produtoPelasTeclas()
    {
        QFETCH(QString, teclas);
        QFETCH(QString, nome);
        QFETCH(int, produto);
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (9, 'CADERNO')");
        entrada(1, {{1, 200}});
        auto w = itens(1);
        // aberto on this record set tells whether the product list has been read yet.
        dados::RecordSet *lista = w->modulo()->lista("cdsProdutos");
        auto *c91j = w_<QComboBox>(w.get(), "C91J");
        // The existing line's product name shows even though lista is not yet open.
        QCOMPARE(c91j->currentText(), QString("CANETA AZUL"));
        QVERIFY(!lista->aberto());

        botao(w.get(), "Botao_Novo")->click();
        // Novo clears the combo to no selection.
        QCOMPARE(c91j->currentIndex(), -1);
        QVERIFY(!lista->aberto());
        c91j->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(c91j));
        QTest::keyClicks(QApplication::focusWidget(), teclas);
        QVERIFY(lista->aberto());
        QCOMPARE(c91j->currentText(), nome);
        // The code in C11J is padded to six digits; for example, 9 becomes 000009.
        QCOMPARE(texto(w.get(), "C11J"), QString::number(produto).rightJustified(6, '0'));
        digita(w.get(), "C100", "3");
        digita(w.get(), "C200", "1,00");
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(select("SELECT I_PRODUTO FROM ENTRADAS_ITENS WHERE I_REGISTRO = 1 AND I_ITEM = 2").at(0, 0).toInt(),
                 produto);
        QCOMPARE(c91j->currentText(), nome);
    }

    // The product list read whole is kept with the connection for the next
    // item windows, and read again as soon as the products change, here or
    // at another station: each window's box holds what a fresh reading of
    // the products, sorted by name, gives, and a key typed finds a product
    // just added or renamed.
    void listaDeProdutosDeUmaJanelaParaOutra_data()
    {
        // Each row makes one change between two item windows, through this connection or through a
        // second station, and gives the keys to type and the name they must then find.
        QTest::addColumn<QString>("mudanca");
        QTest::addColumn<bool>("outraEstacao");
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("nome");
        QTest::newRow("nada mudou") << QString() << false << "b" << "BORRACHA";
        QTest::newRow("incluído aqui") << "INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (11, 'APONTADOR')" << false
                                       << "a" << "APONTADOR";
        QTest::newRow("incluído em outra estação")
            << "INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (11, 'APONTADOR')" << true << "a" << "APONTADOR";
        QTest::newRow("renomeado em outra estação")
            << "UPDATE PRODUTOS SET PRODUTO = 'GIZ DE CERA' WHERE I_PRODUTO = 7" << true << "g" << "GIZ DE CERA";
        // With CADERNO deleted, c now finds CANETA AZUL.
        QTest::newRow("excluído em outra estação") << "DELETE FROM PRODUTOS WHERE I_PRODUTO = 9" << true << "c"
                                                   << "CANETA AZUL";
        // Only UNIDADE changes here, a column the list does not read; the box must still match a
        // fresh reading, with c finding CADERNO.
        QTest::newRow("unidade mudada em outra estação")
            << "UPDATE PRODUTOS SET UNIDADE = 'CX' WHERE I_PRODUTO = 5" << true << "c" << "CADERNO";
    }
    void listaDeProdutosDeUmaJanelaParaOutra()
    {
        QFETCH(QString, mudanca);
        QFETCH(bool, outraEstacao);
        QFETCH(QString, teclas);
        QFETCH(QString, nome);
        // The lowercase and accented names make the expected order depend on the database's own
        // sorting, which the box must follow.
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (9, 'CADERNO')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (3, 'caneta vermelha')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (4, 'ÁLCOOL')");
        entrada(1);
        const auto nomes = [](QComboBox *c) {
            QStringList n;
            for (int i = 0; i < c->count(); ++i)
                n << c->itemText(i);
            return n;
        };
        // The products as the box showed them when it read them every time.
        const auto lidosAgora = [] {
            // A new record set with the list's SQL, ordered by PRODUTO, read again on every call.
            dados::RecordSet rs;
            rs.setComandoSQL("SELECT A.I_PRODUTO, A.PRODUTO FROM PRODUTOS A");
            rs.ordenaPor("PRODUTO");
            rs.abre();
            QStringList n;
            for (int i = 0; i < rs.quantidade(); ++i)
                n << rs.textoNaLinha(i, 1);
            return n;
        };
        // Opens its own item window, starts a line, types the keys into the combo with 20 ms
        // between them, and then cancels so no line is saved. It returns the combo's names, the
        // chosen name and the code in C11J.
        const auto escolhe = [&](const QString &t) {
            auto w = itens(1);
            botao(w.get(), "Botao_Novo")->click();
            auto *c91j = w_<QComboBox>(w.get(), "C91J");
            c91j->setFocus();
            QTest::keyClicks(QApplication::focusWidget(), t, Qt::NoModifier, 20);
            const QStringList n = nomes(c91j);
            const QString escolhido = c91j->currentText();
            const QString codigo = texto(w.get(), "C11J");
            botao(w.get(), "Botao_Cancelar")->click();
            return std::make_tuple(n, escolhido, codigo);
        };
        // In the first window, c finds CADERNO ahead of both CANETA names.
        const auto [antes, primeiro, codigoPrimeiro] = escolhe("c");
        QCOMPARE(antes, lidosAgora());
        QCOMPARE(primeiro, QString("CADERNO"));
        QCOMPARE(codigoPrimeiro, QString("000009"));
        if (!mudanca.isEmpty()) {
            if (outraEstacao) {
                // The change is written through the second station's connection, not the one the
                // windows use.
                auto outra = db->secondStation();
                outra->execute(mudanca);
            } else {
                exec(mudanca);
            }
        }
        const auto [depois, escolhido, codigo] = escolhe(teclas);
        QCOMPARE(depois, lidosAgora());
        QCOMPARE(escolhido, nome);
        // The code is compared with the one stored for the chosen name, padded to six digits, so a
        // renamed product must still map to its own code.
        QCOMPARE(codigo,
                 select("SELECT I_PRODUTO FROM PRODUTOS WHERE PRODUTO = ?", {Value(nome)}).at(0, 0).toString().rightJustified(6, '0'));
    }
};

// Builds main for this test class; the moc include supplies the Q_OBJECT code for a class defined
// in a .cpp file.
QUORVANE_TEST_MAIN(TestEntradas)
#include "test_entradas.moc"

/*
 * Drives the stock-issue windows, TFrm_Saidas for the header and TFrm_Saidas_Itens for its lines,
 * against a fresh TestDatabase for each test, while ScriptedMessages records every message box and
 * supplies scripted answers. init seeds one operation type, requester, sector and product, which
 * the helpers and typed codes refer to. The saida helper writes issues straight into SAIDAS and
 * SAIDAS_ITENS, and numerosDasLinhas reads the line numbers back. Each test slot types into
 * widgets by object name, clicks buttons, then compares both what the window shows and the rows
 * stored.
 */
#include "support/platform/TesteMain.h"
#include "Apoio.h"

using namespace apoio;
using fb::Value;

class TestSaidas : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    std::unique_ptr<testing::ScriptedMessages> msgs;

    // Thin wrappers over the current test's connection, so db must already have been created by
    // init.
    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }
    fb::ResultSet select(const QString &sql, const fb::Params &p = {}) { return db->connection().select(sql, p); }

    // Writes an issue header with type 2, requester '000003' and sector '000007', all seeded by
    // init, dated 2026-04-01; then adds lines numbered 1 to linhas, each one unit of product 5, so
    // linhas = 0 leaves a header with no lines.
    void saida(int registro, int linhas = 0)
    {
        exec("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA, IDREQUISITANTE, IDSETOR) "
             "VALUES (?, 2, '2026-04-01', '000003', '000007')",
             {Value::integer(registro)});
        for (int i = 1; i <= linhas; ++i)
            exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (?, ?, 5, 1)",
                 {Value::integer(registro), Value::integer(i)});
    }

    QList<qint64> numerosDasLinhas(int registro)
    {
        QList<qint64> n;
        // Ascending order lets tests compare against literal lists such as {1, 3, 4}; an issue
        // with no lines yields an empty list.
        auto r = select("SELECT I_ITEM FROM SAIDAS_ITENS WHERE I_REGISTRO = ? ORDER BY I_ITEM",
                        {Value::integer(registro)});
        for (int i = 0; i < r.size(); ++i)
            n << r.at(i, 0).toInt();
        return n;
    }

    // A new issue with everything required, except what the row leaves out.
    void preencheSaida(QWidget *w, const QString &setor = "7")
    {
        // Codes 2 and 3 are the seeded operation type and requester; the sector is typed unpadded
        // and the window is expected to show it as "000007".
        digita(w, "C11J", "2");
        digita(w, "C12J", "3");
        // An empty setor skips the sector box, which is how camposObrigatorios leaves the required
        // field blank.
        if (!setor.isEmpty())
            digita(w, "C13J", setor);
    }

private slots:
    void init()
    {
        // A new database per test means every test starts with empty SAIDAS and SAIDAS_ITENS, so
        // the first new issue is number 000001.
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (2, 'CONSUMO')");
        exec("INSERT INTO REQUISITANTES (IDREQUISITANTE, REQUISITANTE) VALUES ('000003', 'MARIA DA SILVA')");
        exec("INSERT INTO SETORES (IDSETOR, SETOR) VALUES ('000007', 'ALMOXARIFADO')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (5, 'PAPEL A4')");
        // Called only after the seed rows exist.
        abertura::registraTudo();
    }
    void cleanup()
    {
        // Released in the reverse order of their creation in init.
        msgs.reset();
        db.reset();
    }

    void novaSaidaGravada()
    {
        auto w = abre<TFrm_Saidas>();
        QCOMPARE(w->windowTitle(), QString("Saídas"));
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(w->windowTitle(), QString("Saídas - Incluindo"));
        // On an empty SAIDAS the new issue is numbered 000001, its date defaults to today, and the
        // cursor starts in C20J.
        QCOMPARE(texto(w.get(), "ddd"), QString("000001"));
        QCOMPARE(w->cdsDados()->valor("D_DATA").toDate(), QDate::currentDate());
        QCOMPARE(w->focusWidget(), w_(w.get(), "C20J"));
        preencheSaida(w.get());
        QCOMPARE(texto(w.get(), "C13J"), QString("000007"));
        // The combos show the seeded names for the codes typed, so the lookups resolve padded
        // codes against the seeded tables.
        QCOMPARE(w_<QComboBox>(w.get(), "C93J")->currentText(), QString("ALMOXARIFADO"));
        QCOMPARE(w_<QComboBox>(w.get(), "C92J")->currentText(), QString("MARIA DA SILVA"));
        QCOMPARE(w_<QComboBox>(w.get(), "C91J")->currentText(), QString("CONSUMO"));
        digita(w.get(), "C100", "req-12/b");
        botao(w.get(), "Botao_Salvar")->click();
        // On failure, prints every captured message joined by '|'.
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        auto r = select("SELECT I_REGISTRO, I_TIPO, IDREQUISITANTE, IDSETOR, REQUISICAONUMERO, DIGITADO FROM SAIDAS");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 0).toInt(), 1);
        QCOMPARE(r.at(0, 1).toInt(), 2);
        QCOMPARE(r.at(0, 2).toString(), QString("000003"));
        QCOMPARE(r.at(0, 3).toString(), QString("000007"));
        // The requisition number typed in lower case as "req-12/b" is stored upper-cased.
        QCOMPARE(r.at(0, 4).toString(), QString("REQ-12/B"));
        QCOMPARE(r.at(0, 5).toString(), Stamp);
    }

    void camposObrigatorios_data()
    {
        QTest::addColumn<QString>("setor");
        QTest::addColumn<bool>("gravada");
        // Without the sector, saving shows Obrigatorio, returns focus to C13J and writes nothing;
        // without the requisition number (C100 never typed) the issue is still saved.
        QTest::newRow("sem setor") << "" << false;
        QTest::newRow("sem numero de requisicao") << "7" << true;
    }
    void camposObrigatorios()
    {
        QFETCH(QString, setor);
        QFETCH(bool, gravada);
        auto w = abre<TFrm_Saidas>();
        botao(w.get(), "Botao_Novo")->click();
        preencheSaida(w.get(), setor);
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), gravada ? QStringList() : QStringList{Obrigatorio});
        if (!gravada)
            QCOMPARE(w->focusWidget(), w_(w.get(), "C13J"));
        QCOMPARE(select("SELECT COUNT(*) FROM SAIDAS").at(0, 0).toInt(), gravada ? 1 : 0);
    }

    // Any positive quantity of any product goes out: beyond the balance only
    // after the question (answered Yes here).
    void quantidadeDaLinha_data()
    {
        QTest::addColumn<QString>("quant");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<bool>("gravada");
        // With no entries the balance of product 5 is 0,00, so issuing 1000 raises the balance
        // question; no answer is scripted and the row is expected to be saved.
        QTest::newRow("1000 sem entrada")
            << "1000" << "Atenção, saldo insuficiente (saldo: 0,00). Confirma a saída?" << true;
        // Zero and negative quantities give the same QuantZero message and are not saved.
        QTest::newRow("zero") << "0" << QuantZero << false;
        QTest::newRow("negativa") << "-5" << QuantZero << false;
        // The text is 21 characters long, so it is the only row where leaving the box already
        // shows the message; saving then shows it again.
        QTest::newRow("16 digitos")
            << "10.000.000.000.000,00" << "Atenção, procedimento cancelado! Valor maior que o permitido (15 dígitos)."
            << false;
    }
    void quantidadeDaLinha()
    {
        QFETCH(QString, quant);
        QFETCH(QString, mensagem);
        QFETCH(bool, gravada);
        saida(1);
        // Points the item window at issue 1, which saida(1) created with no lines.
        uTotal::RegistroMovimento = "1";
        auto w = abre<TFrm_Saidas_Itens>();
        QCOMPARE(w_<controles::Grade>(w.get(), "DBGrid1")->model()->headerData(2, Qt::Horizontal).toString(),
                 QString("Quantidade"));
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(texto(w.get(), "DBEdit8"), QString("CONSUMO"));
        // Type name and date come from the header written by saida, shown as CONSUMO and
        // 01/04/2026.
        QCOMPARE(texto(w.get(), "DBEdit4"), QString("01/04/2026"));
        digita(w.get(), "C11J", "5");
        digita(w.get(), "C100", quant);
        // Moving focus to K3 makes C100 lose focus, which is when the box itself checks the digit
        // count.
        w_(w.get(), "K3")->setFocus();
        // More than 15 digits are refused by the box itself when it is left.
        const bool aoSair = quant.size() > 15;
        QCOMPARE(msgs->texts(), aoSair ? QStringList{mensagem} : QStringList());
        msgs->clear();
        botao(w.get(), "Botao_Salvar")->click();
        // Every row has a message, so each one expects it exactly once at save, after the earlier
        // ones were cleared.
        QCOMPARE(msgs->texts(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
        auto r = select("SELECT N_QUANT, I_PRODUTO FROM SAIDAS_ITENS");
        QCOMPARE(r.size(), gravada ? 1 : 0);
        if (gravada) {
            // 1000 is stored as 100000 cents and shown in grid column 2 as "1.000,00".
            QCOMPARE(r.at(0, 0).toCents(), 100000);
            QCOMPARE(w_<controles::Grade>(w.get(), "DBGrid1")->model()->index(0, 2).data().toString(),
                     QString("1.000,00"));
        } else {
            // A refused quantity keeps the record inserting with the cursor back in the quantity
            // box.
            QCOMPARE(w->focusWidget(), w_(w.get(), "C100"));
            QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        }
    }

    void linhasPeloBotaoItens()
    {
        saida(1, 3);
        auto w = abre<TFrm_Saidas>();
        QStringList vistos;
        noModal("TFrm_Saidas_Itens", [&](QDialog *d) {
            auto *i = static_cast<TFrm_Saidas_Itens *>(d);
            vistos << QString::number(i->cdsDados()->quantidade());
            i->cdsDados()->localiza("I_ITEM", Value::integer(2));
            botao(d, "Botao_Excluir")->click();
            botao(d, "Botao_Novo")->click();
            vistos << texto(d, "K3");
            digita(d, "C11J", "5");
            digita(d, "C100", "2");
            botao(d, "Botao_Salvar")->click();
        });
        // BitBtn5 opens the item window that the handler above drives.
        botao(w.get(), "BitBtn5")->click();
        // Two lines of 1,00 without any entry are left: the new one is asked about.
        QCOMPARE(msgs->texts(),
                 (QStringList{Confirma, "Atenção, saldo insuficiente (saldo: -2,00). Confirma a saída?"}));
        // "3" is the count before the delete.
        QCOMPARE(vistos, (QStringList{"3", "000004"}));
        QCOMPARE(numerosDasLinhas(1), (QList<qint64>{1, 3, 4}));
        QCOMPARE(w->windowTitle(), QString("Saídas"));
        QCOMPARE(texto(w.get(), "ddd"), QString("000001"));
    }

    void excluirSaidaLevaAsLinhas()
    {
        saida(1, 2);
        saida(2, 1);
        auto w = abre<TFrm_Saidas>();
        // The single answer goes to the Confirma question.
        msgs->answers = {true};
        botao(w.get(), "Botao_Excluir")->click();
        QCOMPARE(msgs->texts(), QStringList{Confirma});
        // Issue 1, the one the window has open, is removed together with both of its lines; issue
        // 2 and its line stay.
        QCOMPARE(numerosDasLinhas(1), QList<qint64>{});
        QCOMPARE(numerosDasLinhas(2), QList<qint64>{1});
        QCOMPARE(select("SELECT I_REGISTRO FROM SAIDAS").at(0, 0).toInt(), 2);
    }

    // The search pages of both document windows: columns, and a row chosen
    // opens that document.
    void paginasDePesquisa()
    {
        saida(1);
        // Issue 2 has no type, requester or sector, only a date and a requisition number, and is
        // still listed in the search page.
        exec("INSERT INTO SAIDAS (I_REGISTRO, D_DATA, REQUISICAONUMERO) VALUES (2, '2026-05-02', 'R-77')");
        exec("INSERT INTO ENTRADAS (I_REGISTRO, D_DATA, NOTANUMERO, N_TOTALNOTA) VALUES (3, '2026-05-03', 'NF-9', 0)");
        // Pairs each window with the column titles expected on its search page and the number and
        // document code expected in its last row.
        struct Caso
        {
            std::unique_ptr<manutencao::JanelaManutencao> w;
            QStringList titulos;
            QString registro, numero;
        };
        Caso casos[2];
        casos[0] = {abre<TFrm_Saidas>(), {"Registro", "Data", "Nº Requisição"}, "000002", "R-77"};
        casos[1] = {abre<TFrm_Entradas>(), {"Registro", "Data", "Número da Nota"}, "000003", "NF-9"};
        for (Caso &c : casos) {
            // Page 1 is the search page and page 0 is the document page, as the checks below show.
            c.w->PageControl1()->setCurrentIndex(1);
            auto *m = c.w->DBGrid1()->model();
            QStringList titulos;
            for (int i = 0; i < m->columnCount(); ++i)
                titulos << m->headerData(i, Qt::Horizontal).toString();
            QCOMPARE(titulos, c.titulos);
            // The last row holds the newest document: issue 2 for the issues window and entry 3
            // for the entries window.
            const int ultima = m->rowCount() - 1;
            QCOMPARE(m->index(ultima, 0).data().toString(), c.registro);
            QCOMPARE(m->index(ultima, 2).data().toString(), c.numero);
            c.w->DBGrid1()->selectRow(ultima);
            // Emitting linhaAberta on the selected row should switch back to page 0 with that
            // document loaded.
            emit c.w->DBGrid1()->linhaAberta();
            QCOMPARE(c.w->PageControl1()->currentIndex(), 0);
            QCOMPARE(texto(c.w.get(), "ddd"), c.registro);
            QCOMPARE(texto(c.w.get(), "C100"), c.numero);
        }
    }
};

QUORVANE_TEST_MAIN(TestSaidas)
#include "test_saidas.moc"

/*
 * Covers the lines of a requisition, how issues linked to it serve them, the situation and pending
 * amounts that follow, the pending report, and the upgrade of an older database. All cases share
 * one TestDatabase built in initTestCase with a requester, a sector and products 1 to 9; init
 * empties issues, requisitions and entries so each case starts with no documents. atendidaModelo
 * and pendentesModelo recompute served and pending amounts in hundredths straight from the tables,
 * and the cases hold requisicoes::situacao, requisicoes::linhas and the report, read by
 * pendentesRelatorio, against them.
 */
#include "support/platform/TesteMain.h"
#include "Apoio.h"

#include "db/Frm_AtualizarBanco.h"
#include "db/Schema.h"
#include "movements/Requisicoes.h"
#include "reports/RelatoriosEstoque.h"

#include <QLabel>
#include <QTableWidget>

#include <tuple>

using namespace apoio;
using manutencao::JanelaManutencao;
using fb::Value;

// Requisition lines, what issues serve of them and the situation that follows.
class TestRequisicoesItens : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    // Recreated for each case; the database is not.
    std::unique_ptr<testing::ScriptedMessages> msgs;

    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }
    fb::ResultSet select(const QString &sql, const fb::Params &p = {}) { return db->connection().select(sql, p); }

    // Served quantities as the rule reads: the issue lines of the line's
    // product in the issues linked to its requisition.
    qint64 atendidaModelo(int requisicao, int produto)
    {
        // Only issues whose I_REQUISICAO is the requisition count, and only their lines of the
        // given product; an unlinked issue or another product adds nothing.
        const auto r = select("SELECT SI.N_QUANT FROM SAIDAS_ITENS SI JOIN SAIDAS S ON S.I_REGISTRO = SI.I_REGISTRO "
                              "WHERE S.I_REQUISICAO = ? AND SI.I_PRODUTO = ?",
                              {Value::integer(requisicao), Value::integer(produto)});
        // Summed in hundredths: lines of 2,00 and 0,50 give 250.
        qint64 t = 0;
        for (int i = 0; i < r.size(); ++i)
            t += r.at(i, 0).toCents();
        return t;
    }

    // (requisition, product) -> pending, by the rule from the stored rows.
    QMap<QPair<int, int>, qint64> pendentesModelo()
    {
        QMap<QPair<int, int>, qint64> m;
        // Every line of every requisition, so the map covers the whole database.
        const auto r = select("SELECT I_REGISTRO, I_PRODUTO, N_QUANT, N_CANCELADA FROM REQUISICOES_ITENS");
        for (int i = 0; i < r.size(); ++i) {
            const int req = int(r.at(i, 0).toInt()), prod = int(r.at(i, 1).toInt());
            // Pending = asked - served - cancelled: asked 5, served 2, cancelled 1 gives 500 - 200
            // - 100 = 200.
            const qint64 p = r.at(i, 2).toCents() - atendidaModelo(req, prod) - r.at(i, 3).toCents();
            // Lines with nothing left, or served beyond the asked amount (5 asked, 7 served gives
            // -200), are left out, so the map holds only what still waits.
            if (p > 0)
                m[{req, prod}] = p;
        }
        return m;
    }
    // The same, as the pending report shows it.
    QMap<QPair<int, int>, qint64> pendentesRelatorio()
    {
        reports::ParametrosEstoque p;
        // The date limit is set far ahead so that no dated document falls outside it.
        p.ate = QDate(2100, 1, 1);
        const relatorio::Definicao d = reports::definicaoEstoque(reports::TipoEstoque::RequisicoesPendentes, p, nullptr);
        const fb::ResultSet rs = d.dados(db->connection());
        QMap<QPair<int, int>, qint64> m;
        for (int i = 0; i < rs.size(); ++i)
            if (!rs.value(i, "REGISTRO").isNull())
                m[{rs.value(i, "REQUISICAO").toString().toInt(), rs.value(i, "I_PRODUTO").toString().toInt()}] =
                    rs.value(i, "N_PENDENTE").toCents();
        return m;
    }
    static void tecla(QWidget *w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // The 20 ms delay after each key gives the window time to react before the next key.
        QTest::keyClick(w, k, m, 20);
    }
    // A quantity typed into the current row of the lines to serve.
    static void quantidade(QTableWidget *g, int linha, const QString &q)
    {
        // Moves the current row with arrow keys until it is linha, opens its editor with F2,
        // selects the old value with Ctrl+A and types the new one.
        g->setFocus();
        while (g->currentRow() < linha)
            tecla(g, Qt::Key_Down);
        while (g->currentRow() > linha)
            tecla(g, Qt::Key_Up);
        tecla(g, Qt::Key_F2);
        // The editor is whichever widget holds the focus after F2; it must be some widget other
        // than the grid itself.
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != g);
        tecla(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, q, Qt::NoModifier, 20);
        // Enter closes the editor while it is pressed: its release goes to no one.
        QTest::keyPress(editor, Qt::Key_Return, Qt::NoModifier, 20);
    }

private slots:
    // One database for the whole table of cases: each starts with no documents.
    void initTestCase()
    {
        // Built once for all cases; creating one per case is left to init's deletes instead.
        db = std::make_unique<testing::TestDatabase>();
        exec("INSERT INTO REQUISITANTES (IDREQUISITANTE, REQUISITANTE) VALUES ('000003', 'Maria da Silva')");
        exec("INSERT INTO SETORES (IDSETOR, SETOR) VALUES ('000007', 'Almoxarifado')");
        // Product 9 serves later as a product that a requisition never asks for.
        for (int p = 1; p <= 9; ++p)
            exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (?, ?)",
                 {Value::integer(p), Value(QString("Produto %1").arg(p))});
        abertura::registraTudo();
    }
    void init()
    {
        testing::resetSharedState();
        // Issues are deleted before requisitions because an issue may refer to a requisition; the
        // refused issue linked to a missing requisition 5 in estrutura shows that reference is
        // checked.
        for (const char *t : {"SAIDAS", "REQUISICOES", "ENTRADAS"})
            exec(QString("DELETE FROM ") + t);
        // A fresh message recorder each time, so answers left over from a case never answer the
        // next.
        msgs = std::make_unique<testing::ScriptedMessages>();
    }
    void cleanup() { msgs.reset(); }
    void cleanupTestCase() { db.reset(); }

    void estrutura()
    {
        // Quantities above zero, one line per product, lines go with their requisition.
        exec("INSERT INTO REQUISICOES (I_REGISTRO) VALUES (1)");
        // N_CANCELADA defaults to zero when the insert leaves it out.
        exec("INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 1, 2)");
        QCOMPARE(select("SELECT N_CANCELADA FROM REQUISICOES_ITENS").at(0, 0).toCents(), 0);
        // In order: a second line for product 1, a quantity of zero, an unknown product 99, a line
        // for requisition 2 that does not exist, and an issue linked to the missing requisition 5;
        // each must throw.
        for (const char *ruim : {"INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 2, 1, 3)",
                                 "INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 3, 2, 0)",
                                 "INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 4, 99, 1)",
                                 "INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (2, 1, 1, 1)",
                                 "INSERT INTO SAIDAS (I_REGISTRO, I_REQUISICAO) VALUES (1, 5)"}) {
            bool recusado = false;
            try {
                exec(ruim);
            } catch (const std::exception &) {
                recusado = true;
            }
            QVERIFY2(recusado, ruim);
        }
        // The change history covers the new table.
        QCOMPARE(select("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'HIS_REQUISICOES_ITENS'")
                     .at(0, 0).toInt(), 1);
        exec("DELETE FROM REQUISICOES WHERE I_REGISTRO = 1");
        // Deleting the requisition removed its line with it.
        QCOMPARE(select("SELECT COUNT(*) FROM REQUISICOES_ITENS").at(0, 0).toInt(), 0);
    }

    void situacao_data()
    {
        QTest::addColumn<QString>("linhas");  // "asked/served/cancelled" per line, ";"-separated
        QTest::addColumn<bool>("comDataAtendimento");
        // With no lines the typed date of service decides: without it Pendente, with it Atendida.
        QTest::newRow("sem itens") << "" << false;
        QTest::newRow("sem itens, atendimento digitado") << "" << true;
        QTest::newRow("nada atendido") << "5/0/0;3/0/0" << false;
        QTest::newRow("um item em parte") << "5/2/0;3/0/0" << false;
        QTest::newRow("um item inteiro, outro nada") << "5/5/0;3/0/0" << false;
        QTest::newRow("tudo atendido em duas saídas") << "5/5/0;3/3/0" << false;
        QTest::newRow("atendido acima do pedido") << "5/7/0;3/3/0" << false;
        QTest::newRow("encerrada depois de parte") << "5/2/3;3/3/0" << false;
        QTest::newRow("encerrada sem atendimento") << "5/0/5;3/0/3" << false;
        QTest::newRow("cancelado em parte, resto pendente") << "5/0/2" << false;
        // Fractions check hundredths: 0.5 asked and 0.25 served become 50 and 25, leaving 25
        // pending.
        QTest::newRow("frações") << "0.5/0.25/0;1/1/0" << false;
    }
    void situacao()
    {
        QFETCH(QString, linhas);
        QFETCH(bool, comDataAtendimento);
        // D_ATENDIMENTO is only set in the row that asks for it, and only matters when the
        // requisition has no lines.
        exec("INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE, IDSETOR, D_ATENDIMENTO) VALUES (1, '000003', "
             "'000007', ?)",
             {comDataAtendimento ? Value::date(QDate(2026, 3, 2)) : Value()});
        // Two issues linked to it share what was served; an issue not linked
        // and a linked issue of a product it did not ask for change nothing.
        for (int s = 1; s <= 3; ++s)
            exec("INSERT INTO SAIDAS (I_REGISTRO, D_DATA, I_REQUISICAO) VALUES (?, '2026-03-01', ?)",
                 {Value::integer(s), s < 3 ? Value::integer(1) : Value()});
        // Item 100 keeps these lines clear of the items 1, 2, ... the loop below adds to the same
        // issues.
        exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 100, 9, 50)");
        exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (3, 100, 1, 50)");
        // Rounded rather than truncated, so text such as 0.29 becomes 29 and not 28 from
        // floating-point error.
        auto centesimos = [](const QString &t) { return qint64(std::llround(t.toDouble() * 100)); };
        qint64 pedido = 0, atendido = 0, cancelado = 0, pendente = 0;
        QVector<qint64> pendentes;
        const QStringList partes = linhas.split(';', Qt::SkipEmptyParts);
        for (int i = 0; i < partes.size(); ++i) {
            const QStringList v = partes[i].split('/');
            const qint64 q = centesimos(v[0]), a = centesimos(v[1]), c = centesimos(v[2]);
            // Line i asks for product i + 1, so each line has a product of its own.
            exec("INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_CANCELADA) VALUES (1, ?, ?, ?, ?)",
                 {Value::integer(i + 1), Value::integer(i + 1), Value::decimal(q), Value::decimal(c)});
            // What was served is split over issues 1 and 2: 5 becomes 2 and 3, 25 hundredths
            // becomes 12 and 13, and a zero part inserts nothing.
            const qint64 metade = a / 2;
            for (const auto &[saida, quant] : {std::pair{1, metade}, std::pair{2, a - metade}})
                if (quant > 0)
                    exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (?, ?, ?, ?)",
                         {Value::integer(saida), Value::integer(i + 1), Value::integer(i + 1), Value::decimal(quant)});
            pedido += q;
            atendido += a;
            cancelado += c;
            // Clipped at zero: 5/7/0 counts as 0 pending, not -2.
            pendentes << std::max<qint64>(0, q - a - c);
            pendente += pendentes.last();
        }
        // The rule as written: nothing served, part, all, or closed with a cancelled part.
        QString esperada;
        // For 5/2/3;3/3/0 nothing is pending and 3 was cancelled, so Encerrada; for 5/0/2, 3 is
        // pending and nothing served, so Pendente; for 5/2/0;3/0/0, Parcial.
        if (partes.isEmpty())
            esperada = comDataAtendimento ? "Atendida" : "Pendente";
        else if (pendente == 0)
            esperada = cancelado > 0 ? "Encerrada" : "Atendida";
        else
            esperada = atendido == 0 ? "Pendente" : "Parcial";
        QCOMPARE(requisicoes::situacao(db->connection(), 1), esperada);
        const QVector<requisicoes::Linha> lidas = requisicoes::linhas(db->connection(), 1);
        // Lines come back in item order, so line i is product i + 1 in the comparisons below.
        QCOMPARE(lidas.size(), partes.size());
        for (int i = 0; i < lidas.size(); ++i) {
            QCOMPARE(lidas[i].pendente, pendentes[i]);
            QCOMPARE(lidas[i].atendida, atendidaModelo(1, i + 1));
        }
        // The search page shows the same.
        auto w = abre<TFrm_Requisicoes>();
        w->PageControl1()->setCurrentIndex(1);
        auto *m = w->DBGrid1()->model();
        QCOMPARE(m->headerData(6, Qt::Horizontal).toString(), QString("Situação"));
        // Column 6 of the search grid, the Situação column, shows the same situation the function
        // returns.
        QCOMPARE(m->index(0, 6).data().toString(), esperada);
    }

    void excluirComSaidas()
    {
        // Requisition 1 gets a linked issue and no lines; requisition 2 gets a line and no issue.
        exec("INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE, IDSETOR) VALUES (1, '000003', '000007')");
        exec("INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE, IDSETOR) VALUES (2, '000003', '000007')");
        exec("INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (2, 1, 1, 4)");
        exec("INSERT INTO SAIDAS (I_REGISTRO, I_REQUISICAO) VALUES (1, 1)");
        auto w = abre<TFrm_Requisicoes>();
        QCOMPARE(texto(w.get(), "ddd"), QString("000001"));
        // Alt+E deletes; with a linked issue it stops before any confirmation and names how many
        // records are linked.
        QTest::keyClick(w.get(), Qt::Key_E, Qt::AltModifier);
        QCOMPARE(msgs->texts(), QStringList{"Atenção, procedimento cancelado!\rExiste 1 registro vinculado a este cadastro."});
        QCOMPARE(select("SELECT COUNT(*) FROM REQUISICOES").at(0, 0).toInt(), 2);
        // Without issues it goes, with its lines.
        w->modulo()->abreRegistro(Value::integer(2));
        msgs->clear();
        msgs->answers = {true};
        QTest::keyClick(w.get(), Qt::Key_E, Qt::AltModifier);
        QCOMPARE(msgs->texts(), QStringList{Confirma});
        QCOMPARE(select("SELECT COUNT(*) FROM REQUISICOES").at(0, 0).toInt(), 1);
        // The deleted requisition's line went with it.
        QCOMPARE(select("SELECT COUNT(*) FROM REQUISICOES_ITENS").at(0, 0).toInt(), 0);
    }

    // Three lines asked; the first issue serves two (one only in part, the
    // balance being short), the second the third; then the rest is closed.
    void atendidaEmDuasSaidasEEncerrada()
    {
        // Operation type 1 is later expected on the issue created from the requisition.
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'CONSUMO')");
        exec("INSERT INTO ENTRADAS (I_REGISTRO, D_DATA) VALUES (1, '2026-01-10')");
        // Stock in hundredths: product 1 has 10,00, product 2 only 3,00, product 3 has 5,00.
        for (const auto &[prod, quant] : {std::pair{1, 1000}, std::pair{2, 300}, std::pair{3, 500}})
            exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, ?, ?, ?, 200)",
                 {Value::integer(prod), Value::integer(prod), Value::decimal(quant)});
        auto w = abre<TFrm_Requisicoes>();
        // Alt+N starts a new requisition and Alt+S saves it.
        tecla(w.get(), Qt::Key_N, Qt::AltModifier);
        digita(w.get(), "C10J", "02022026");
        digita(w.get(), "C12J", "3");
        digita(w.get(), "C13J", "7");
        tecla(w.get(), Qt::Key_S, Qt::AltModifier);
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(texto(w.get(), "ddd"), QString("000001"));
        // The lines, in the item window of the requisition.
        noModal("TFrm_Requisicoes_Itens", [&](QDialog *d) {
            for (const auto &[prod, quant] : {std::pair{"1", "4"}, std::pair{"2", "5"}, std::pair{"3", "2"}}) {
                tecla(d, Qt::Key_N, Qt::AltModifier);
                digita(d, "C11J", prod);
                digita(d, "C100", quant);
                tecla(d, Qt::Key_S, Qt::AltModifier);
            }
            auto *i = static_cast<JanelaManutencao *>(d);
            QCOMPARE(i->cdsDados()->quantidade(), 3);
            // Index 1 is the second line, product 2: 5,00 pending against a balance of 3,00.
            i->cdsDados()->vaiPara(1);
            QCOMPARE(texto(d, "DBEdit7"), QString("5,00"));  // pending
            QCOMPARE(texto(d, "DBEdit9"), QString("3,00"));  // balance
        });
        QTest::keyClick(w.get(), Qt::Key_I, Qt::AltModifier);  // the modal window opens at once
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(select("SELECT COUNT(*) FROM REQUISICOES_ITENS WHERE I_REGISTRO = 1").at(0, 0).toInt(), 3);
        QCOMPARE(requisicoes::situacao(db->connection(), 1), QString("Pendente"));
        // Before any issue the report and the model agree on 400, 500 and 200 pending.
        QCOMPARE(pendentesRelatorio(), pendentesModelo());
        QCOMPARE(pendentesModelo().size(), 3);

        // First issue: what the balance allows; the clerk takes the third line out.
        ativa(w.get());  // back from the modal window, before the steps wait for the next one
        // Column 5 suggests what may be served: product 2 shows 3,00, the pending 5 limited by the
        // balance of 3.
        noModal("TFrm_Saidas", [&](QDialog *d) {
            auto *g = w_<QTableWidget>(d, "Itens_Atendimento");
            QCOMPARE(g->rowCount(), 3);
            QCOMPARE(g->item(0, 5)->text(), QString("4,00"));
            QCOMPARE(g->item(1, 5)->text(), QString("3,00"));  // pending 5, balance 3
            QCOMPARE(g->item(2, 5)->text(), QString("2,00"));
            QCOMPARE(texto(d, "C12J"), QString("000003"));
            // The header is filled from the requisition: requester in C12J, requisition number in
            // C100.
            QCOMPARE(texto(d, "C100"), QString("000001"));
            // Nothing is written while the dialog is open; the issue only reaches the database at
            // the save.
            QCOMPARE(select("SELECT COUNT(*) FROM SAIDAS").at(0, 0).toInt(), 0);  // nothing written yet
            digita(d, "C11J", "1");
            g->setFocus();
            tecla(g, Qt::Key_Down);
            tecla(g, Qt::Key_Down);
            // With the third row current, Delete drops it, so this issue serves only 4 of product
            // 1 and 3 of product 2.
            tecla(g, Qt::Key_Delete);
            QCOMPARE(g->rowCount(), 2);
            tecla(d, Qt::Key_S, Qt::AltModifier);
            QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
            QCOMPARE(static_cast<JanelaManutencao *>(d)->cdsDados()->estado(), dados::Estado::Navegando);
        });
        QTest::keyClick(w.get(), Qt::Key_T, Qt::AltModifier);  // the modal window opens at once
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        // The saved issue carries the requisition, operation type 1 and the requisition's sector.
        QCOMPARE(select("SELECT COUNT(*) FROM SAIDAS WHERE I_REQUISICAO = 1 AND I_TIPO = 1 AND IDSETOR = '000007'")
                     .at(0, 0).toInt(), 1);
        // Product 1 is fully served; product 2 keeps 5 - 3 = 2 and product 3 its whole 2.
        QCOMPARE(pendentesModelo(), (QMap<QPair<int, int>, qint64>{{{1, 2}, 200}, {{1, 3}, 200}}));
        QCOMPARE(pendentesRelatorio(), pendentesModelo());
        QCOMPARE(requisicoes::situacao(db->connection(), 1), QString("Parcial"));

        // Second issue: the short product has no balance left (0); more than
        // pending is asked about, and "Não" writes nothing.
        ativa(w.get());  // back from the modal window, before the steps wait for the next one
        noModal("TFrm_Saidas", [&](QDialog *d) {
            auto *g = w_<QTableWidget>(d, "Itens_Atendimento");
            QCOMPARE(g->rowCount(), 2);
            // Product 2 has no balance left after the first issue (3 - 3), so it is suggested at
            // 0,00.
            QCOMPARE(g->item(0, 5)->text(), QString("0,00"));
            QCOMPARE(g->item(1, 5)->text(), QString("2,00"));
            digita(d, "C11J", "1");
            // Typing 3 for product 3, whose pending is 2, triggers the question; it defaults to
            // No, and No leaves the count of issues at 1.
            quantidade(g, 1, "3");
            msgs->answers = {false};
            tecla(d, Qt::Key_S, Qt::AltModifier);
            QCOMPARE(msgs->texts(), QStringList{"Atenção, quantidade acima do pendente (pendente: 2,00). Confirma?"});
            QCOMPARE(msgs->boxes.last().padraoSim, false);
            QCOMPARE(select("SELECT COUNT(*) FROM SAIDAS").at(0, 0).toInt(), 1);
            msgs->clear();
            // Corrected to the pending 2, the save goes through without a question.
            quantidade(g, 1, "2");
            tecla(d, Qt::Key_S, Qt::AltModifier);
        });
        QTest::keyClick(w.get(), Qt::Key_T, Qt::AltModifier);  // the modal window opens at once
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        // Two lines from the first issue and one, product 3, from the second.
        QCOMPARE(select("SELECT COUNT(*) FROM SAIDAS_ITENS").at(0, 0).toInt(), 3);  // the zero line was not written
        QCOMPARE(pendentesModelo(), (QMap<QPair<int, int>, qint64>{{{1, 2}, 200}}));
        QCOMPARE(pendentesRelatorio(), pendentesModelo());
        QCOMPARE(requisicoes::situacao(db->connection(), 1), QString("Parcial"));
        // The date of service stays null; with lines, the situation comes from them.
        QVERIFY(select("SELECT D_ATENDIMENTO FROM REQUISICOES").at(0, 0).isNull());

        // The rest will not be served: closed.
        msgs->answers = {true};
        ativa(w.get());
        // Alt+R closes what remains, after a confirmation that defaults to No; only product 2
        // still had pending 200, and that becomes its N_CANCELADA.
        tecla(w.get(), Qt::Key_R, Qt::AltModifier);
        QCOMPARE(msgs->boxes.size(), 1);
        QCOMPARE(msgs->boxes.first().padraoSim, false);
        QCOMPARE(select("SELECT N_CANCELADA FROM REQUISICOES_ITENS WHERE I_PRODUTO = 2").at(0, 0).toCents(), 200);
        QCOMPARE(select("SELECT SUM(N_CANCELADA) FROM REQUISICOES_ITENS").at(0, 0).toCents(), 200);
        QVERIFY(pendentesModelo().isEmpty());
        QVERIFY(pendentesRelatorio().isEmpty());
        QCOMPARE(requisicoes::situacao(db->connection(), 1), QString("Encerrada"));
        msgs->clear();
        // With nothing pending, opening an issue for the requisition is refused with a message.
        QTest::keyClick(w.get(), Qt::Key_T, Qt::AltModifier);  // the modal window opens at once
        QCOMPARE(msgs->texts(), QStringList{"Atenção, a requisição não tem itens pendentes!"});
    }

    // An existing issue linked to a requisition in its header, then unlinked:
    // what it serves follows the link.
    void caixaRequisicaoNaSaida()
    {
        // Asks 5 of product 1 and 3 of product 2.
        exec("INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE, IDSETOR, D_DATA) VALUES (1, '000003', '000007', "
             "'2026-02-02')");
        exec("INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 1, 5)");
        exec("INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 2, 2, 3)");
        // Matching on I_TIPO lets the row exist already, since init does not clear TIPOOPERACAO in
        // the shared database.
        exec("UPDATE OR INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (2, 'CONSUMO') MATCHING (I_TIPO)");
        exec("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA) VALUES (1, 2, '2026-02-05')");
        // The unlinked issue holds 2,00 of product 1, 3,00 of product 2 and 1,00 of product 4,
        // which was never asked.
        for (const auto &[item, prod, quant] : {std::tuple{1, 1, 200}, std::tuple{2, 2, 300}, std::tuple{3, 4, 100}})
            exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, ?, ?, ?)",
                 {Value::integer(item), Value::integer(prod), Value::decimal(quant)});
        auto w = abre<TFrm_Saidas>();
        auto *info = w_<QLabel>(w.get(), "Requisicao_Info");
        QCOMPARE(info->text(), QString());

        // Linked: requester, sector, number and date come from the requisition.
        tecla(w.get(), Qt::Key_A, Qt::AltModifier);
        digita(w.get(), "C14", "1");
        QCOMPARE(texto(w.get(), "C12J"), QString("000003"));
        QCOMPARE(texto(w.get(), "C13J"), QString("000007"));
        QCOMPARE(texto(w.get(), "C100"), QString("000001"));
        QCOMPARE(texto(w.get(), "C150"), QString("02/02/2026"));
        // The label shows the requisition's names upper-cased and its situation before this issue
        // is saved as linked.
        QCOMPARE(info->text(), QString("MARIA DA SILVA\nALMOXARIFADO\nSituação: Pendente"));
        tecla(w.get(), Qt::Key_S, Qt::AltModifier);
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(select("SELECT I_REQUISICAO, IDREQUISITANTE, IDSETOR FROM SAIDAS").at(0, 0).toInt(), 1);
        // Product 4 was not asked for: it serves nothing of the requisition.
        const QVector<requisicoes::Linha> ligada = requisicoes::linhas(db->connection(), 1);
        QCOMPARE(ligada.size(), 2);
        for (const requisicoes::Linha &l : ligada)
            QCOMPARE(l.atendida, atendidaModelo(1, l.produto));
        QCOMPARE(ligada[0].atendida, 200);
        QCOMPARE(ligada[1].atendida, 300);
        // Product 1: 5 - 2 = 3 pending; product 2 is fully served, so it drops out.
        QCOMPARE(pendentesModelo(), (QMap<QPair<int, int>, qint64>{{{1, 1}, 300}}));
        QCOMPARE(pendentesRelatorio(), pendentesModelo());
        QCOMPARE(info->text(), QString("MARIA DA SILVA\nALMOXARIFADO\nSituação: Parcial"));

        // A number that is no requisition is refused at the save.
        tecla(w.get(), Qt::Key_A, Qt::AltModifier);
        digita(w.get(), "C14", "9");
        // An unknown number is reported in the label at once, and refused again at the save.
        QCOMPARE(info->text(), QString("Requisição não cadastrada"));
        tecla(w.get(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(msgs->texts(), QStringList{"Atenção, requisição não cadastrada!"});
        // The refused save keeps the window editing and the stored link to requisition 1.
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Editando);
        QCOMPARE(select("SELECT I_REQUISICAO FROM SAIDAS").at(0, 0).toInt(), 1);
        msgs->clear();

        // Unlinking is asked; "Não" keeps the link and the window in editing.
        digita(w.get(), "C14", "");
        msgs->answers = {false};
        tecla(w.get(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(msgs->texts(), QStringList{"Atenção, a saída deixará de atender a requisição 000001. Confirma?"});
        QCOMPARE(msgs->boxes.last().padraoSim, false);
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Editando);
        QCOMPARE(select("SELECT I_REQUISICAO FROM SAIDAS").at(0, 0).toInt(), 1);
        msgs->clear();
        msgs->answers = {true};
        tecla(w.get(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(msgs->boxes.size(), 1);
        // Only with Yes is I_REQUISICAO cleared.
        QVERIFY(select("SELECT I_REQUISICAO FROM SAIDAS").at(0, 0).isNull());
        // The typed header stays as it was; the requisition waits for it all again.
        QCOMPARE(select("SELECT REQUISICAONUMERO FROM SAIDAS").at(0, 0).toString(), QString("000001"));
        // With the link gone, nothing of the issue serves the requisition: 500 and 300 pending
        // again.
        QCOMPARE(pendentesModelo(), (QMap<QPair<int, int>, qint64>{{{1, 1}, 500}, {{1, 2}, 300}}));
        QCOMPARE(pendentesRelatorio(), pendentesModelo());
        QCOMPARE(requisicoes::situacao(db->connection(), 1), QString("Pendente"));
        QCOMPARE(info->text(), QString());
    }

    // Lines typed into an issue that answers a requisition: beyond what is
    // still pending of the product is asked, "Não" by default, and "Não"
    // writes nothing.
    void linhaDigitadaAcimaDoPendente_data()
    {
        // Product 1 has pending 5 - 1 cancelled - 1 served = 3: 3 stays within it, 3,5 and 4
        // exceed it; product 2 is fully served and product 5 was never asked, so both have 0,00
        // pending.
        QTest::addColumn<int>("produto");
        QTest::addColumn<QString>("quant");
        QTest::addColumn<bool>("resposta");
        QTest::addColumn<QString>("pergunta");  // empty: none asked
        QTest::newRow("dentro do pendente") << 1 << "3" << false << "";
        QTest::newRow("acima, Não") << 1 << "3,5" << false << "3,00";
        QTest::newRow("acima, Sim") << 1 << "4" << true << "3,00";
        QTest::newRow("item já atendido, Sim") << 2 << "1" << true << "0,00";
        QTest::newRow("produto não pedido, Não") << 5 << "1" << false << "0,00";
    }
    void linhaDigitadaAcimaDoPendente()
    {
        QFETCH(int, produto);
        QFETCH(QString, quant);
        QFETCH(bool, resposta);
        QFETCH(QString, pergunta);
        exec("INSERT INTO ENTRADAS (I_REGISTRO, D_DATA) VALUES (1, '2026-01-10')");
        // 100,00 of each product in stock, so the balance never limits the typed quantities.
        for (int p = 1; p <= 5; ++p)
            exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, ?, ?, 10000, 100)",
                 {Value::integer(p), Value::integer(p)});
        // Asked 5 of product 1 (1 cancelled) and 2 of product 2; the issue
        // already serves 1 of product 1 and all of product 2.
        exec("INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE, IDSETOR, D_DATA) VALUES (1, '000003', '000007', "
             "'2026-02-01')");
        exec("INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_CANCELADA) VALUES (1, 1, 1, 5, 1)");
        exec("INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 2, 2, 2)");
        exec("INSERT INTO SAIDAS (I_REGISTRO, D_DATA, I_REQUISICAO) VALUES (1, '2026-02-05', 1)");
        exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 1, 1)");
        exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 2, 2, 2)");
        // An issue answering no requisition is never asked.
        exec("INSERT INTO SAIDAS (I_REGISTRO, D_DATA) VALUES (2, '2026-02-05')");
        // Issue 2, linked to no requisition, goes first and is never asked about; issue 1 is
        // linked to requisition 1.
        for (const int saida : {2, 1}) {
            msgs->clear();
            msgs->answers = {resposta};
            // Chooses which issue the item window opens on; the count of lines below is taken for
            // that same issue.
            uTotal::RegistroMovimento = QString::number(saida);
            auto w = abre<TFrm_Saidas_Itens>();
            tecla(w.get(), Qt::Key_N, Qt::AltModifier);
            digita(w.get(), "C11J", QString::number(produto));
            digita(w.get(), "C100", quant);
            tecla(w.get(), Qt::Key_S, Qt::AltModifier);
            const bool pergunta1 = saida == 1 && !pergunta.isEmpty();
            QCOMPARE(msgs->texts(), pergunta1 ? QStringList{QString("Atenção, quantidade acima do pendente (pendente: %1). "
                                                                    "Confirma?").arg(pergunta)}
                                              : QStringList());
            if (pergunta1)
                QCOMPARE(msgs->boxes.last().padraoSim, false);
            // A line is written when no question was asked or when it was answered Yes.
            const bool gravada = !pergunta1 || resposta;
            QCOMPARE(select("SELECT COUNT(*) FROM SAIDAS_ITENS WHERE I_REGISTRO = ?", {Value::integer(saida)})
                         .at(0, 0).toInt(), (saida == 1 ? 2 : 0) + (gravada ? 1 : 0));
            // A refused line keeps the window inserting, so the clerk can correct the quantity.
            QCOMPARE(w->cdsDados()->estado(), gravada ? dados::Estado::Navegando : dados::Estado::Inserindo);
        }
        // Editing a stored line counts the line once: 1 + 2 of product 1 is
        // still within the 4 asked and not cancelled.
        if (produto == 1 && pergunta.isEmpty()) {
            msgs->clear();
            uTotal::RegistroMovimento = "1";
            auto w = abre<TFrm_Saidas_Itens>();
            // Item 3 is the line this row just added, 3 of product 1.
            QVERIFY(w->cdsDados()->localiza("I_ITEM", Value::integer(3)));
            tecla(w.get(), Qt::Key_A, Qt::AltModifier);
            digita(w.get(), "C100", "2");
            tecla(w.get(), Qt::Key_S, Qt::AltModifier);
            QCOMPARE(msgs->texts(), QStringList());
            // Changing item 3 from 3 to 2 leaves 1 served on item 1 plus 2 here; counting the old
            // 3 as well would exceed the 4 asked. Pending becomes 4 - 3 = 1, that is 100.
            QCOMPARE(pendentesModelo(), (QMap<QPair<int, int>, qint64>{{{1, 1}, 100}}));
            QCOMPARE(pendentesRelatorio(), pendentesModelo());
        }
    }

    // The balance column of the pending report: the product's stock today,
    // entries less issues of documents dated up to today; documents dated
    // later, or with no date, do not count yet. Movements of product 1 as
    // "E|S day-offset|? quantity" (? = no date).
    void saldoNoRelatorioDePendentes_data()
    {
        QTest::addColumn<QString>("movimentos");
        QTest::newRow("só passadas") << "E -10 100; S -5 30; S -1 2,50";
        QTest::newRow("entrada futura") << "E -10 100; E 3 50";
        QTest::newRow("saída futura") << "E -10 100; S 1 40; S -2 15";
        QTest::newRow("de hoje") << "E 0 20; S 0 5";
        QTest::newRow("sem data") << "E ? 60; S ? 10; E -1 7";
        QTest::newRow("só futuras") << "E 5 30; S 6 4";
        // 10 in, 12,75 out gives -2,75; the entry dated tomorrow does not count yet.
        QTest::newRow("saldo negativo") << "E -3 10; S -2 12,75; E 1 100";
    }
    void saldoNoRelatorioDePendentes()
    {
        QFETCH(QString, movimentos);
        // Days are offsets from the run date, so the cases hold whatever day they run.
        const QDate hoje = QDate::currentDate();
        qint64 modelo = 0;
        int e = 0, s = 0;
        for (const QString &m : movimentos.split(';')) {
            const QStringList c = m.trimmed().split(' ');
            QCOMPARE(c.size(), 3);
            const bool entrada = c[0] == "E";
            const bool semData = c[1] == "?";
            const QDate data = semData ? QDate() : hoje.addDays(c[1].toInt());
            // Brazilian Portuguese number format, so 2,50 reads as 2.5 and becomes 250.
            const qint64 quant = qRound64(QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(c[2]) * 100);
            // Only documents dated up to today move the expected balance: in the case without
            // dates, the undated 60 and 10 are ignored and only the 7 counts.
            if (!semData && data <= hoje)
                modelo += entrada ? quant : -quant;
            const Value dia = semData ? Value() : Value::date(data);
            if (entrada) {
                // Entries and issues are numbered by separate counters, each starting at 1.
                exec("INSERT INTO ENTRADAS (I_REGISTRO, D_DATA) VALUES (?, ?)", {Value::integer(++e), dia});
                exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) "
                     "VALUES (?, 1, 1, ?, 2)",
                     {Value::integer(e), Value::decimal(quant)});
            } else {
                exec("INSERT INTO SAIDAS (I_REGISTRO, D_DATA) VALUES (?, ?)", {Value::integer(++s), dia});
                exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (?, 1, 1, ?)",
                     {Value::integer(s), Value::decimal(quant)});
            }
        }
        // A requisition waiting for products 1 and 2 (2 never moved).
        exec("INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE, IDSETOR, D_DATA) VALUES (1, '000003', '000007', ?)",
             {Value::date(hoje)});
        // Product 2 never moved, so its balance must be zero.
        exec("INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 1, 5)");
        exec("INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 2, 2, 5)");
        reports::ParametrosEstoque p;
        // The report limit is today, matching the rule the model follows.
        p.ate = hoje;
        const fb::ResultSet rs =
            reports::definicaoEstoque(reports::TipoEstoque::RequisicoesPendentes, p, nullptr).dados(db->connection());
        QMap<QString, qint64> saldos;
        for (int i = 0; i < rs.size(); ++i)
            if (!rs.value(i, "REGISTRO").isNull())
                saldos.insert(rs.value(i, "I_PRODUTO").toString(), rs.value(i, "N_SALDO").toCents());
        // Keys are the zero-padded product codes as the report returns them.
        QCOMPARE(saldos, (QMap<QString, qint64>{{"000001", modelo}, {"000002", 0}}));
        // The lines of the requisition, as its item window reads them, agree.
        const QVector<requisicoes::Linha> linhas = requisicoes::linhas(db->connection(), 1);
        QCOMPARE(linhas.size(), 2);
        // The first line, product 1, reports the same balance as the model.
        QCOMPARE(linhas[0].saldo, modelo);
    }

    void atualizacaoMantemTudo()
    {
        // A database of the version before the lines: the older structure
        // brought up to date without them, with requisitions and issues.
        db.reset();
        // Replaces the shared database for the rest of the run with an older structure;
        // cleanupTestCase releases it.
        db = std::make_unique<testing::TestDatabase>(testing::TestDatabase::Options::Older);
        const QStringList novas = schema::requisicoesItensStatements();
        // Every upgrade statement except those that add the lines, with failures swallowed so one
        // failing statement does not stop the rest.
        for (const QString &sql : schema::upgradeStatements())
            if (!novas.contains(sql)) {
                try {
                    exec(sql);
                } catch (const std::exception &) {
                }
            }
        // The older database has no I_REQUISICAO column in SAIDAS before the upgrade.
        QCOMPARE(select("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'SAIDAS' "
                        "AND RDB$FIELD_NAME = 'I_REQUISICAO'").at(0, 0).toInt(), 0);
        exec("INSERT INTO REQUISITANTES (IDREQUISITANTE, REQUISITANTE) VALUES ('000003', 'Maria da Silva')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (1, 'Papel')");
        // Requisition 2 alone gets a date of service, so without lines only it reads as Atendida.
        for (int r = 1; r <= 3; ++r)
            exec("INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE, IDSETOR, B_REQUISICAO, D_ATENDIMENTO) "
                 "VALUES (?, '000003', '000007', ?, ?)",
                 {Value::integer(r), Value::longText(QString("Pedido %1: 3 caixas").arg(r)),
                  r == 2 ? Value::date(QDate(2025, 5, 6)) : Value()});
        for (int s = 1; s <= 2; ++s) {
            exec("INSERT INTO SAIDAS (I_REGISTRO, D_DATA, IDREQUISITANTE, IDSETOR, REQUISICAONUMERO) "
                 "VALUES (?, '2025-05-06', '000003', '000007', ?)",
                 {Value::integer(s), Value(QString("REQ-%1").arg(s))});
            exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (?, 1, 1, 2)",
                 {Value::integer(s)});
        }
        // Each row as text joined by |, nulls as <null>, ordered by the first two columns;
        // I_REQUISICAO is left out so rows taken before the upgrade, when it does not exist,
        // compare with rows taken after.
        auto linhasDe = [&](const QString &tabela) {
            QStringList l;
            const auto r = select("SELECT * FROM " + tabela + " ORDER BY 1, 2");
            for (int i = 0; i < r.size(); ++i) {
                QStringList c;
                for (int j = 0; j < r.columns.size(); ++j)
                    if (r.columns[j].alias != "I_REQUISICAO")
                        c << (r.at(i, j).isNull() ? "<null>" : r.at(i, j).toString());
                l << c.join('|');
            }
            return l;
        };
        const QStringList requisicoesAntes = linhasDe("REQUISICOES"), saidasAntes = linhasDe("SAIDAS"),
                          itensAntes = linhasDe("SAIDAS_ITENS");
        // The procedure twice: the second run finds everything in place.
        for (int vez = 0; vez < 2; ++vez) {
            // Each run builds a new window and clicks its update button; running twice checks the
            // procedure does no harm when all is already in place.
            TFrm_AtualizarBanco w;
            QTest::mouseClick(w.FBAtualiza, Qt::LeftButton);
        }
        QCOMPARE(linhasDe("REQUISICOES"), requisicoesAntes);
        QCOMPARE(linhasDe("SAIDAS"), saidasAntes);
        QCOMPARE(linhasDe("SAIDAS_ITENS"), itensAntes);
        // No existing issue is linked by the upgrade.
        QCOMPARE(select("SELECT COUNT(*) FROM SAIDAS WHERE I_REQUISICAO IS NOT NULL").at(0, 0).toInt(), 0);
        QCOMPARE(select("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'HIS_REQUISICOES_ITENS'")
                     .at(0, 0).toInt(), 1);
        // Old requisitions keep their text; without lines, the typed date of service decides.
        QCOMPARE(requisicoes::situacao(db->connection(), 1), QString("Pendente"));
        QCOMPARE(requisicoes::situacao(db->connection(), 2), QString("Atendida"));
        // And take lines now; an old issue can be linked to them.
        exec("INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (3, 1, 1, 3)");
        // Linking old issue 1 makes its 2,00 of product 1 serve the new line.
        exec("UPDATE SAIDAS SET I_REQUISICAO = 3 WHERE I_REGISTRO = 1");
        QCOMPARE(requisicoes::situacao(db->connection(), 3), QString("Parcial"));
        // 3 asked - 2 served = 1 pending, that is 100.
        QCOMPARE(requisicoes::linhas(db->connection(), 3).value(0).pendente, 100);
    }
};

QUORVANE_TEST_MAIN(TestRequisicoesItens)
#include "test_requisicoes_itens.moc"

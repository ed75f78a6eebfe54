/*
 * Drives the TFrm_TipoUnidade, TFrm_GruposProdutos and TFrm_TipoOperacao maintenance windows with
 * real clicks and key presses against a test database. It checks captions, button states, colours,
 * focus, stored rows and the message boxes shown. init builds a fresh TestDatabase and
 * ScriptedMessages before each test function and data row, and cleanup drops them in reverse
 * order. Replies to confirmation boxes are queued in msgs->answers before the click that asks, and
 * each box shown is recorded in msgs->boxes for later checks. Several tests use
 * db->secondStation() or a cdsDados()->antesGravar hook to make another connection write between
 * this window's read and its save.
 */
#include "support/platform/TesteMain.h"
#include "app/Abertura.h"
#include "app/uTotal.h"
#include "maintenance/TabelasSimples.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include "ApoioManutencao.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <ibase.h>

using fb::Value;
using namespace apoio;
using manutencao::JanelaManutencao;

namespace {

// Expected messages are compared as whole strings, so any change of wording in the windows must be
// repeated here.
const QString Obrigatorio = "Campo com preenchimento obrigatório!";
const QString Confusas =
    "Atenção, esse registro tem informações confusas, confirme informações ou cancele procedimento!";
const QString JaExiste = "Atenção, esse registro já existe, confirme informações!";
const QString Incompativel = "Tipo de Informação incompatível com campo selecionado";
// The user stamp that saves write into DIGITADO and ALTERADO and that DBEdit1 and DBEdit2 display.
const QString Stamp = "529.982.247-25 - USUARIO DE TESTE";

// qFatal stops the whole run when a control name is wrong, so no null pointer reaches the caller.
QLineEdit *edit(QWidget *w, const char *nome)
{
    auto *e = w->findChild<QLineEdit *>(nome);
    if (!e)
        qFatal("controle %s não encontrado", nome);
    return e;
}

// The tests read this colour to tell the grey (192,192,192) of a read-only state from the
// (166,202,240) shown while editing.
QColor corBase(QWidget *w)
{
    return w->palette().color(QPalette::Base);
}

} // namespace

class TestTabelasSimples : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    // Stands in for message boxes. answers holds the yes/no replies queued for confirmations, and
    // boxes keeps each box's text, type, title and default.
    std::unique_ptr<testing::ScriptedMessages> msgs;

    // Every window in these tests is built, gets a click on the hidden Botao_AtivaDesativa, and is
    // then shown. The checks that follow abre expect the state after that click, for example
    // "N----F" and a read-only C1J on an empty register.
    template<typename T>
    std::unique_ptr<T> abre()
    {
        auto w = std::make_unique<T>();
        botao(w.get(), "Botao_AtivaDesativa")->click();
        w->show();
        return w;
    }

    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }
    fb::ResultSet select(const QString &sql) { return db->connection().select(sql); }

    // Types through key events, as a user would, so the edit's own handling applies.
    // tabelaDeEstadosNaJanelaReal shows that handling turning "secretaria" into "SECRETARIA".
    void digitaNome(QWidget *w, const QString &texto)
    {
        QLineEdit *c1j = edit(w, "C1J");
        c1j->setFocus();
        QTest::keyClicks(c1j, texto);
    }

    // Clicks 5 px inside the given header section, measured from its viewport position. That click
    // is what shows the search box for the column.
    void clicaTitulo(JanelaManutencao *w, int coluna)
    {
        QHeaderView *h = w->DBGrid1()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(coluna) + 5, 5));
    }

    // Selects the tab by its widget, not by index, so the call does not depend on tab order.
    void vaiParaPesquisa(JanelaManutencao *w)
    {
        w->PageControl1()->setCurrentWidget(w->aba("Pesquisa"));
    }

private slots:
    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
    }
    void cleanup()
    {
        // Dropped in reverse order of creation.
        msgs.reset();
        db.reset();
    }

    void tabelaDeEstadosNaJanelaReal()
    {
        auto w = abre<TFrm_TipoUnidade>();
        QWidget *c1j = edit(w.get(), "C1J");
        QTabWidget *pc = w->PageControl1();
        // Index of the search tab, kept to check that it is hidden while editing and visible again
        // while browsing.
        const int pesquisa = pc->indexOf(w->aba("Pesquisa"));

        // Empty register: only "&Novo" and "&Fechar".
        QCOMPARE(w->windowTitle(), QString("Tipos de Unidade"));
        // Each position of the botoes string follows the button order Novo, Salvar, Alterar,
        // Cancelar, Excluir, Fechar, as the comment above pairs "N----F" with Novo and Fechar.
        QCOMPARE(botoes(w.get()), QString("N----F"));
        QVERIFY(edit(w.get(), "C1J")->isReadOnly());
        QCOMPARE(corBase(c1j), QColor(192, 192, 192));
        QVERIFY(pc->isTabVisible(pesquisa));
        QCOMPARE(w->focusWidget(), botao(w.get(), "Botao_Novo"));

        // Insert.
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(w->windowTitle(), QString("Tipos de Unidade - Incluindo"));
        QCOMPARE(botoes(w.get()), QString("-S-C--"));
        QVERIFY(!edit(w.get(), "C1J")->isReadOnly());
        QCOMPARE(corBase(c1j), QColor(166, 202, 240));
        QVERIFY(!pc->isTabVisible(pesquisa));
        QCOMPARE(w->focusWidget(), c1j);
        // The code field takes the next free code, "01" for an empty two-digit table, and is
        // read-only, so the code is never typed.
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("01"));
        QVERIFY(edit(w.get(), "ddd")->isReadOnly());
        QCOMPARE(edit(w.get(), "DBEdit1")->text(), Stamp);
        QTest::keyClicks(c1j, "secretaria");
        QCOMPARE(edit(w.get(), "C1J")->text(), QString("SECRETARIA"));

        // Save: browse with the saved record; the database holds it, stamp included.
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY(msgs->boxes.isEmpty());
        QCOMPARE(w->windowTitle(), QString("Tipos de Unidade"));
        QCOMPARE(botoes(w.get()), QString("N-A-EF"));
        QVERIFY(edit(w.get(), "C1J")->isReadOnly());
        QVERIFY(pc->isTabVisible(pesquisa));
        // After an insert only DIGITADO holds the stamp. ALTERADO stays null until a change is
        // saved.
        auto r = select("SELECT IDTIPO, TIPO, DIGITADO, ALTERADO FROM TIPOUNIDADE");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 0).toString(), QString("01"));
        QCOMPARE(r.at(0, 1).toString(), QString("SECRETARIA"));
        QCOMPARE(r.at(0, 2).toString(), Stamp);
        QVERIFY(r.at(0, 3).isNull());

        // Change shows the new stamp at once; cancel restores and writes nothing.
        botao(w.get(), "Botao_Alterar")->click();
        QCOMPARE(w->windowTitle(), QString("Tipos de Unidade - Alterando"));
        QCOMPARE(botoes(w.get()), QString("-S-C--"));
        // During Alterar, DBEdit2 shows the stamp before anything is saved. Cancel clears it, and
        // the database keeps ALTERADO null.
        QCOMPARE(edit(w.get(), "DBEdit2")->text(), Stamp);
        QCOMPARE(w->focusWidget(), c1j);
        QTest::keyClicks(c1j, "X");
        botao(w.get(), "Botao_Cancelar")->click();
        QCOMPARE(w->windowTitle(), QString("Tipos de Unidade"));
        QCOMPARE(edit(w.get(), "C1J")->text(), QString("SECRETARIA"));
        QCOMPARE(edit(w.get(), "DBEdit2")->text(), QString());
        QVERIFY(select("SELECT ALTERADO FROM TIPOUNIDADE").at(0, 0).isNull());

        // Change and save: the caption never grows and the stamp is stored.
        for (int i = 0; i < 2; ++i) {
            botao(w.get(), "Botao_Alterar")->click();
            QCOMPARE(w->windowTitle(), QString("Tipos de Unidade - Alterando"));
            botao(w.get(), "Botao_Salvar")->click();
        }
        QCOMPARE(select("SELECT ALTERADO FROM TIPOUNIDADE").at(0, 0).toString(), Stamp);

        // Delete the only record: window empty, only "&Novo" and "&Fechar".
        msgs->answers = {true};
        botao(w.get(), "Botao_Excluir")->click();
        QCOMPARE(msgs->last(), QString("Confirma a exclusão ?"));
        QCOMPARE(msgs->boxes.last().padraoSim, false);
        QCOMPARE(msgs->boxes.last().titulo, uTotal::NomeSistema);
        QCOMPARE(botoes(w.get()), QString("N----F"));
        QCOMPARE(edit(w.get(), "C1J")->text(), QString());
        QCOMPARE(select("SELECT COUNT(*) FROM TIPOUNIDADE").at(0, 0).toInt(), 0);
    }

    void soComEnter()
    {
        auto w = abre<TFrm_TipoOperacao>();
        // The window must be active before key events are sent, so the Return presses reach the
        // focused button or edit.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QCOMPARE(w->focusWidget(), botao(w.get(), "Botao_Novo"));
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);  // presses "&Novo"
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        QCOMPARE(w->focusWidget(), edit(w.get(), "C1J"));
        QTest::keyClicks(w->focusWidget(), "compra");
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);  // moves on: nothing pressed
        // Return in C1J moves focus to Botao_Salvar instead of saving, so the state is still
        // Inserindo until the next Return.
        QCOMPARE(w->focusWidget(), botao(w.get(), "Botao_Salvar"));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);  // presses "&Salvar"
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->last()));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(select("SELECT I_TIPO, TIPO FROM TIPOOPERACAO").at(0, 1).toString(), QString("COMPRA"));
        QCOMPARE(w->focusWidget(), botao(w.get(), "Botao_Novo"));
    }

    void semOCodigoUmAbreVazia()
    {
        // Codes 02 and 03 exist, yet the window opens with nothing loaded. In contagensDeExclusao,
        // where code 1 exists, the window opens on it.
        exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('02', 'B')");
        exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('03', 'C')");
        auto w = abre<TFrm_TipoUnidade>();
        QVERIFY(w->cdsDados()->vazio());
        QCOMPARE(edit(w.get(), "C1J")->text(), QString());
        QCOMPARE(botoes(w.get()), QString("N----F"));
        // "&Excluir" is disabled; its handler alone still refuses.
        w->Botao_ExcluirClick();
        QCOMPARE(msgs->texts(), QStringList{"Atenção, selecione registro para exclusão!"});
        QCOMPARE(select("SELECT COUNT(*) FROM TIPOUNIDADE").at(0, 0).toInt(), 2);
    }

    void nomeVazioERecusado()
    {
        auto w = abre<TFrm_GruposProdutos>();
        botao(w.get(), "Botao_Novo")->click();
        // Codes of GruposProdutos are shown with three digits.
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("001"));
        // Focus is moved off C1J first, so the check below also proves that the refusal puts focus
        // back on C1J.
        botao(w.get(), "Botao_Novo")->setFocus();
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), QStringList{Obrigatorio});
        QCOMPARE(w->focusWidget(), edit(w.get(), "C1J"));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        QCOMPARE(w->windowTitle(), QString("Grupos de Produtos - Incluindo"));
        QCOMPARE(select("SELECT COUNT(*) FROM GRUPOSPRODUTOS").at(0, 0).toInt(), 0);
    }

    void proximoCodigo_data()
    {
        QTest::addColumn<QStringList>("existentes");
        QTest::addColumn<QString>("esperado");
        // The next code is one above the highest existing code, not the first gap. After 01 and 05
        // it is 06, and after 09 and 10 it is 11, padded to two digits.
        QTest::newRow("vazio") << QStringList{} << "01";
        QTest::newRow("depois de 01 e 05") << QStringList{"01", "05"} << "06";
        QTest::newRow("de largura cheia") << QStringList{"09", "10"} << "11";
    }
    void proximoCodigo()
    {
        QFETCH(QStringList, existentes);
        QFETCH(QString, esperado);
        for (const QString &c : existentes)
            exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES (?, 'X')", {Value(c)});
        auto w = abre<TFrm_TipoUnidade>();
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(edit(w.get(), "ddd")->text(), esperado);
    }

    void codigoExcluidoMaisAltoEDadoDeNovo()
    {
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'A')");
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (2, 'B')");
        auto w = abre<TFrm_TipoOperacao>();
        // Loads code 2, the highest, so that deleting it lowers the maximum to 1 and Novo offers
        // "002" again.
        w->modulo()->abreRegistro(Value(2));
        msgs->answers = {true};
        botao(w.get(), "Botao_Excluir")->click();
        QCOMPARE(select("SELECT COUNT(*) FROM TIPOOPERACAO").at(0, 0).toInt(), 1);
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("002"));
    }

    void centesimoTipoNaoTemCodigo()
    {
        // With 99 present the next code would be 100, which does not fit two digits. Novo shows a
        // single error box and the window stays browsing.
        exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('99', 'X')");
        auto w = abre<TFrm_TipoUnidade>();
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(msgs->boxes.size(), 1);
        QCOMPARE(msgs->boxes[0].tipo, mensagens::Tipo::Erro);
        QVERIFY(msgs->last().contains("não há mais códigos livres"));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(w->windowTitle(), QString("Tipos de Unidade"));
    }

    void codigoRelidoAoSalvarSeOutraEstacaoSalvou()
    {
        auto w = abre<TFrm_TipoUnidade>();
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("01"));
        digitaNome(w.get(), "MEU");
        // Another connection stores 01 after Novo showed 01 and before Salvar. The save reads the
        // next code again and stores 02 without any box.
        auto outra = db->secondStation();
        outra->execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'DA OUTRA')");
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY(msgs->boxes.isEmpty());
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("02"));
        auto r = select("SELECT IDTIPO, TIPO FROM TIPOUNIDADE ORDER BY IDTIPO");
        QCOMPARE(r.size(), 2);
        QCOMPARE(r.at(1, 0).toString(), QString("02"));
        QCOMPARE(r.at(1, 1).toString(), QString("MEU"));
    }

    void chaveDuplicadaDeOutraEstacaoFicaNova()
    {
        auto w = abre<TFrm_GruposProdutos>();
        auto outra = db->secondStation();
        // The other station saves the same code between our code read at save
        // and the write.
        bool outraJaGravou = false;
        // Runs just before each write. std::exchange lets the other station insert only on the
        // first insert, using the code this window computed, so the first save collides and the
        // second does not.
        w->cdsDados()->antesGravar([&](dados::RecordSet &rs) {
            if (rs.estado() == dados::Estado::Inserindo && !std::exchange(outraJaGravou, true))
                outra->execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (?, 'DA OUTRA')",
                               {rs.valor("I_GRUPO")});
        });
        botao(w.get(), "Botao_Novo")->click();
        digitaNome(w.get(), "MEU");
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), QStringList{Confusas});
        // Still a new record, as typed: never stored, so still being included.
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        QCOMPARE(w->windowTitle(), QString("Grupos de Produtos - Incluindo"));
        QCOMPARE(edit(w.get(), "C1J")->text(), QString("MEU"));
        // After the failure the window still shows 001, and ALTERADO stays null because nothing
        // was stored.
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("001"));
        QVERIFY(w->cdsDados()->valor("ALTERADO").isNull());
        QCOMPARE(select("SELECT GRUPO FROM GRUPOSPRODUTOS").at(0, 0).toString(), QString("DA OUTRA"));

        // Saved again without changes: the code is computed anew and it is stored.
        msgs->clear();
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        // 002, because the other station's row now holds 001.
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("002"));
        auto r = select("SELECT I_GRUPO, GRUPO, DIGITADO FROM GRUPOSPRODUTOS ORDER BY I_GRUPO");
        QCOMPARE(r.size(), 2);
        QCOMPARE(r.at(0, 1).toString(), QString("DA OUTRA"));
        QCOMPARE(r.at(1, 1).toString(), QString("MEU"));
        QCOMPARE(r.at(1, 2).toString(), Stamp);
    }

    void erroAoGravarDeixaOEstadoComoEstava_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("mensagem");
        // "Já existe" only for what the database calls a duplicate.
        QTest::newRow("conexao perdida") << 0 << "Atenção, a conexão com o banco de dados foi perdida.";
        QTest::newRow("chave duplicada") << 1 << JaExiste;
        // "\r" separates the general warning from the database's own text.
        QTest::newRow("outro motivo do banco")
            << 2 << "Atenção, registro não gravado!\rarithmetic exception, numeric overflow, or string truncation";
        QTest::newRow("regra do registro")
            << 3 << "Atenção, registro não gravado!\rO campo 'TIPO' precisa de um valor.";
    }
    void erroAoGravarDeixaOEstadoComoEstava()
    {
        QFETCH(int, tipo);
        QFETCH(QString, mensagem);
        auto w = abre<TFrm_TipoOperacao>();
        botao(w.get(), "Botao_Novo")->click();
        digitaNome(w.get(), "COMPRA");
        // The failure is raised at save, while the next code is read.
        w->cdsDados()->antesGravar([tipo](dados::RecordSet &) {
            switch (tipo) {
            case 0: throw fb::Error("Error writing data to the connection.", {isc_net_write_err});
            case 1: throw fb::Error("violation of PRIMARY or UNIQUE KEY constraint", {isc_unique_key_violation});
            case 2: throw fb::Error("arithmetic exception, numeric overflow, or string truncation", {isc_arith_except});
            default: throw dados::Erro("O campo 'TIPO' precisa de um valor.");
            }
        });
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), QStringList{mensagem});
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        QCOMPARE(w->windowTitle(), QString("Tipos de Operação - Incluindo"));
        QCOMPARE(botoes(w.get()), QString("-S-C--"));
        QCOMPARE(select("SELECT COUNT(*) FROM TIPOOPERACAO").at(0, 0).toInt(), 0);
    }

    void contagensDeExclusao_data()
    {
        QTest::addColumn<int>("entradas");
        QTest::addColumn<int>("saidas");
        QTest::addColumn<QString>("mensagem");
        // Links from ENTRADAS and SAIDAS are summed into one count. 1 takes the singular "Existe 1
        // registro", 2+3 gives 5, and 1000+234 gives "1.234" with a dot as the thousands
        // separator.
        QTest::newRow("um") << 1 << 0
                            << "Atenção, procedimento cancelado!\rExiste 1 registro vinculado a este cadastro.";
        QTest::newRow("dois e tres") << 2 << 3
                                     << "Atenção, procedimento cancelado!\rExistem 5 registros vinculados a este cadastro.";
        QTest::newRow("1234") << 1000 << 234
                              << "Atenção, procedimento cancelado!\rExistem 1.234 registros vinculados a este cadastro.";
    }
    void contagensDeExclusao()
    {
        QFETCH(int, entradas);
        QFETCH(int, saidas);
        QFETCH(QString, mensagem);
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')");
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (2, 'OUTRA')");
        {
            // Up to 1234 inserts in a single transaction, committed once.
            fb::Transaction t = db->connection().begin();
            int reg = 1;
            for (int i = 0; i < entradas; ++i)
                t.execute("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO) VALUES (?, 1)", {Value(reg++)});
            for (int i = 0; i < saidas; ++i)
                t.execute("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO) VALUES (?, 1)", {Value(reg++)});
            // An extra ENTRADAS row for type 2 checks that only links to the record being deleted
            // are counted.
            t.execute("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO) VALUES (?, 2)", {Value(reg++)});
            t.commit();
        }
        auto w = abre<TFrm_TipoOperacao>();
        QCOMPARE(edit(w.get(), "C1J")->text(), QString("COMPRA"));
        botao(w.get(), "Botao_Excluir")->click();
        QCOMPARE(msgs->texts(), QStringList{mensagem});
        // A refusal because of links is an information box, not a question, so no answer is
        // queued.
        QCOMPARE(msgs->boxes[0].tipo, mensagens::Tipo::Informacao);
        QCOMPARE(select("SELECT COUNT(*) FROM TIPOOPERACAO").at(0, 0).toInt(), 2);
        QCOMPARE(w->cdsDados()->texto("TIPO"), QString("COMPRA"));
    }

    void tipoDeUnidadeUsadoPorUmaUnidade()
    {
        exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'SECRETARIA')");
        exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('02', 'ESCOLA')");
        exec("INSERT INTO UNIDADES (IDUNIDADE, IDTIPO) VALUES ('0001', '01')");
        // The PRODUTOS row holds 1 in I_GRUPO, and the expected count of 1 shows that only the
        // UNIDADES row is counted.
        exec("INSERT INTO PRODUTOS (I_PRODUTO, I_GRUPO) VALUES (1, 1)");
        auto w = abre<TFrm_TipoUnidade>();
        botao(w.get(), "Botao_Excluir")->click();
        QCOMPARE(msgs->texts(),
                 QStringList{"Atenção, procedimento cancelado!\rExiste 1 registro vinculado a este cadastro."});
        // Type 02 is used by nothing: No keeps it, Yes deletes it.
        w->modulo()->abreRegistro(Value("02"));
        msgs->clear();
        // "No" keeps both rows and leaves the window browsing with the same buttons.
        msgs->answers = {false};
        botao(w.get(), "Botao_Excluir")->click();
        QCOMPARE(msgs->texts(), QStringList{"Confirma a exclusão ?"});
        QCOMPARE(select("SELECT COUNT(*) FROM TIPOUNIDADE").at(0, 0).toInt(), 2);
        QCOMPARE(botoes(w.get()), QString("N-A-EF"));
        msgs->answers = {true};
        botao(w.get(), "Botao_Excluir")->click();
        QCOMPARE(select("SELECT COUNT(*) FROM TIPOUNIDADE").at(0, 0).toInt(), 1);
    }

    void grupoUsadoPorProduto()
    {
        exec("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'LIMPEZA')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, I_GRUPO) VALUES (1, 1)");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, I_GRUPO) VALUES (2, 1)");
        auto w = abre<TFrm_GruposProdutos>();
        botao(w.get(), "Botao_Excluir")->click();
        QCOMPARE(msgs->texts(),
                 QStringList{"Atenção, procedimento cancelado!\rExistem 2 registros vinculados a este cadastro."});
    }

    void exclusaoDeRegistroJaExcluidoAvisa()
    {
        exec("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'LIMPEZA')");
        auto w = abre<TFrm_GruposProdutos>();
        // The row is deleted by another connection after the window loaded it. Confirming then
        // brings a second message instead of a delete.
        db->secondStation()->execute("DELETE FROM GRUPOSPRODUTOS");
        msgs->answers = {true};
        botao(w.get(), "Botao_Excluir")->click();
        QCOMPARE(msgs->texts(), (QStringList{"Confirma a exclusão ?",
                                             "Atenção, esse registro foi excluído por outro usuário!"}));
        // Nothing left to show, nothing left to delete again.
        QCOMPARE(edit(w.get(), "C1J")->text(), QString());
        QCOMPARE(botoes(w.get()), QString("N----F"));
    }

    void pesquisaPorCodigoENome_data()
    {
        QTest::addColumn<QString>("janela");
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("esperado");  // code found, as text
        // Codes 1, 5, 50 and 51 exist in all three tables, and typing moves to the first row at or
        // after the typed value. Text "5" lands on "50", integer 6 on 50 and integer 5 on 5. Names
        // are matched the same way, so "ES" lands on ESCOLA (05) and "po" on POSTO (50).
        QTest::newRow("texto 5 vai a 50") << "TFrm_TipoUnidade" << 0 << "5" << "50";
        QTest::newRow("texto 05") << "TFrm_TipoUnidade" << 0 << "05" << "05";
        QTest::newRow("inteiro 5") << "TFrm_GruposProdutos" << 0 << "5" << "5";
        QTest::newRow("inteiro 6 vai a 50") << "TFrm_TipoOperacao" << 0 << "6" << "50";
        QTest::newRow("nome") << "TFrm_TipoUnidade" << 1 << "ES" << "05";
        QTest::newRow("nome minusculo vira maiusculo") << "TFrm_GruposProdutos" << 1 << "po" << "50";
    }
    void pesquisaPorCodigoENome()
    {
        QFETCH(QString, janela);
        QFETCH(int, coluna);
        QFETCH(QString, digitado);
        QFETCH(QString, esperado);
        const QStringList nomes{"SECRETARIA", "ESCOLA", "POSTO", "ARQUIVO"};
        const int codigos[] = {1, 5, 50, 51};
        for (int i = 0; i < 4; ++i) {
            exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES (?, ?)",
                 {Value(QString::number(codigos[i]).rightJustified(2, '0')), Value(nomes[i].toLower())});
            exec("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (?, ?)", {Value(codigos[i]), Value(nomes[i])});
            exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (?, ?)", {Value(codigos[i]), Value(nomes[i])});
        }
        abertura::registraTudo();
        std::unique_ptr<JanelaManutencao> w;
        if (janela == "TFrm_TipoUnidade")
            w = abre<TFrm_TipoUnidade>();
        else if (janela == "TFrm_GruposProdutos")
            w = abre<TFrm_GruposProdutos>();
        else
            w = abre<TFrm_TipoOperacao>();
        vaiParaPesquisa(w.get());
        QLineEdit *procura = w->Procura();
        // The search box stays hidden until a column header is clicked.
        QVERIFY(!procura->isVisible());
        QCOMPARE(w->DBGrid1()->model()->rowCount(), 4);
        // The name column is read in capitals.
        QCOMPARE(w->DBGrid1()->model()->index(1, 1).data().toString(), QString("ESCOLA"));
        clicaTitulo(w.get(), coluna);
        QVERIFY(procura->isVisible());
        QCOMPARE(w->controle("LProcura")->property("text").toString(),
                 "Informe " + w->DBGrid1()->model()->headerData(coluna, Qt::Horizontal).toString());
        // The clicked column turns white and the other column grey. With two columns, 1 - coluna
        // is the other one.
        QCOMPARE(w->DBGrid1()->modelo()->corColuna(coluna), QColor(Qt::white));
        QCOMPARE(w->DBGrid1()->modelo()->corColuna(1 - coluna), QColor(192, 192, 192));
        QTest::keyClicks(procura, digitado);
        QCOMPARE(w->cdsPesquisa()->texto(w->cdsPesquisa()->campos()[0].nome), esperado);
        // The grid's current row follows the search data's row.
        QCOMPARE(w->DBGrid1()->currentIndex().row(), w->cdsPesquisa()->linha());
        QVERIFY(msgs->boxes.isEmpty());

        // Down goes to the grid; Enter there opens the row on "Cadastro".
        QTest::keyClick(procura, Qt::Key_Down);
        QCOMPARE(w->focusWidget(), w->DBGrid1());
        QCOMPARE(w->cdsPesquisa()->texto(w->cdsPesquisa()->campos()[0].nome), esperado);
        QTest::keyClick(w->DBGrid1(), Qt::Key_Return);
        QCOMPARE(uTotal::RegistroSelecionado[0], esperado);
        QCOMPARE(w->PageControl1()->currentWidget(), w->aba("Cadastro"));
        QCOMPARE(w->cdsDados()->texto(w->cdsDados()->campos()[0].nome), esperado);
        QCOMPARE(botoes(w.get()), QString("N-A-EF"));

        // Enter in the search box opens the row too.
        w->modulo()->abreRegistro(Value("0"));
        vaiParaPesquisa(w.get());
        w->Procura()->setFocus();
        QTest::keyClick(w->Procura(), Qt::Key_Return);
        QCOMPARE(w->PageControl1()->currentWidget(), w->aba("Cadastro"));
        QCOMPARE(w->cdsDados()->texto(w->cdsDados()->campos()[0].nome), esperado);
    }

    void letraEmCodigoInteiroEIncompativel_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<int>("mensagens");
        // Each letter typed into an integer-code search raises one Incompativel box and is
        // dropped. The box ends empty even in "1x", where a digit came first.
        QTest::newRow("maiuscula") << "A" << 1;
        QTest::newRow("minuscula") << "a" << 1;
        QTest::newRow("digito e letra") << "1x" << 1;
        QTest::newRow("duas letras") << "ab" << 2;
    }
    void letraEmCodigoInteiroEIncompativel()
    {
        QFETCH(QString, digitado);
        QFETCH(int, mensagens);
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (3, 'A')");
        auto w = abre<TFrm_TipoOperacao>();
        vaiParaPesquisa(w.get());
        clicaTitulo(w.get(), 0);
        QTest::keyClicks(w->Procura(), digitado);
        QCOMPARE(msgs->texts(), QList<QString>(mensagens, Incompativel));
        QCOMPARE(w->Procura()->text(), QString());
        // The grid shows the code with its format.
        QCOMPARE(w->DBGrid1()->model()->index(0, 0).data().toString(), QString("003"));
    }

    void outraColunaComecaDoInicio()
    {
        // Names C, A and B are given codes 1, 2 and 3, so a search for "B" by name lands on code
        // 3.
        for (auto [codigo, nome] : {std::pair{1, "C"}, std::pair{2, "A"}, std::pair{3, "B"}})
            exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (?, ?)", {Value(codigo), Value(nome)});
        auto w = abre<TFrm_TipoOperacao>();
        vaiParaPesquisa(w.get());
        clicaTitulo(w.get(), 1);
        QTest::keyClicks(w->Procura(), "B");
        QCOMPARE(w->cdsPesquisa()->texto("I_TIPO"), QString("3"));
        // The typed text is emptied, and so searched: the first code.
        clicaTitulo(w.get(), 0);
        QCOMPARE(w->Procura()->text(), QString());
        QCOMPARE(w->focusWidget(), w->Procura());
        QCOMPARE(w->cdsPesquisa()->linha(), 0);
        QCOMPARE(w->cdsPesquisa()->texto("I_TIPO"), QString("1"));
        QVERIFY(msgs->boxes.isEmpty());
    }

    void listaSoMudaAoAtualizar()
    {
        exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'A')");
        exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('02', 'B')");
        auto w = abre<TFrm_TipoUnidade>();
        vaiParaPesquisa(w.get());
        QCOMPARE(w->DBGrid1()->model()->rowCount(), 2);
        clicaTitulo(w.get(), 1);
        QVERIFY(w->Procura()->isVisible());

        // Delete 02 on "Cadastro" and add 03: the list still shows the old rows.
        w->PageControl1()->setCurrentWidget(w->aba("Cadastro"));
        w->modulo()->abreRegistro(Value("02"));
        msgs->answers = {true};
        botao(w.get(), "Botao_Excluir")->click();
        botao(w.get(), "Botao_Novo")->click();
        digitaNome(w.get(), "C");
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(edit(w.get(), "ddd")->text(), QString("02"));  // the deleted highest code again
        // Deleted behind the window's back, so the grid's first row, 01, no longer exists when it
        // is opened.
        exec("DELETE FROM TIPOUNIDADE WHERE IDTIPO = '01'");
        vaiParaPesquisa(w.get());
        QCOMPARE(w->DBGrid1()->model()->rowCount(), 2);
        QVERIFY(w->Procura()->isVisible());  // left as it was

        // Opening a row deleted meanwhile shows an empty record.
        const QPoint linha0 = w->DBGrid1()->visualRect(w->DBGrid1()->model()->index(0, 0)).center();
        QTest::mouseClick(w->DBGrid1()->viewport(), Qt::LeftButton, {}, linha0);
        QTest::mouseDClick(w->DBGrid1()->viewport(), Qt::LeftButton, {}, linha0);
        QCOMPARE(w->PageControl1()->currentWidget(), w->aba("Cadastro"));
        QVERIFY(w->cdsDados()->vazio());
        QCOMPARE(botoes(w.get()), QString("N----F"));

        // "Clique aqui!" reads the list again and resets the search box.
        vaiParaPesquisa(w.get());
        // Reading the list again leaves only 02, hides the search box and greys the name column
        // again.
        QTest::mouseClick(w->controle("Clique1"), Qt::LeftButton);
        QCOMPARE(w->DBGrid1()->model()->rowCount(), 1);
        QVERIFY(!w->Procura()->isVisible());
        QCOMPARE(w->DBGrid1()->modelo()->corColuna(1), QColor(192, 192, 192));
    }

    void leiaute_data()
    {
        QTest::addColumn<QString>("janela");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("rotuloNome");
        QTest::newRow("tipos de unidade") << "TFrm_TipoUnidade" << "Tipos de Unidade" << "Tipo";
        QTest::newRow("grupos") << "TFrm_GruposProdutos" << "Grupos de Produtos" << "Grupo";
        QTest::newRow("operacoes") << "TFrm_TipoOperacao" << "Tipos de Operação" << "Tipo";
    }
    void leiaute()
    {
        QFETCH(QString, janela);
        QFETCH(QString, titulo);
        QFETCH(QString, rotuloNome);
        std::unique_ptr<JanelaManutencao> w;
        if (janela == "TFrm_TipoUnidade")
            w = abre<TFrm_TipoUnidade>();
        else if (janela == "TFrm_GruposProdutos")
            w = abre<TFrm_GruposProdutos>();
        else
            w = abre<TFrm_TipoOperacao>();
        // A fixed 705×285 window, with the tab widget filling it exactly.
        QCOMPARE(w->size(), QSize(705, 285));
        QCOMPARE(w->windowTitle(), titulo);
        // A close button (it does what "&Fechar" does), no maximise or minimise.
        QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(w->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QTabWidget *pc = w->PageControl1();
        QCOMPARE(pc->geometry(), QRect(0, 0, 705, 285));
        QCOMPARE(pc->count(), 2);
        QCOMPARE(pc->tabText(0), QString("Cadastro"));
        QCOMPARE(pc->widget(0)->objectName(), QString("TabCadastro"));
        QCOMPARE(pc->tabText(1), QString("Pesquisa"));
        QCOMPARE(pc->widget(1)->objectName(), QString("TabPesquisaS"));

        // The label whose buddy is the control, as the user reads it.
        auto rotuloDe = [&](QWidget *c) {
            for (QLabel *l : w->findChildren<QLabel *>())
                if (l->buddy() == c)
                    return l->text();
            return QString("(sem rótulo)");
        };
        struct
        {
            const char *nome;
            QRect lugar;
            QString rotulo;
        } campos[] = {{"ddd", {148, 53, 100, 20}, "Código"}, {"C1J", {148, 95, 400, 20}, rotuloNome}};
        for (const auto &c : campos) {
            QLineEdit *e = edit(w.get(), c.nome);
            QCOMPARE(e->geometry(), c.lugar);
            QCOMPARE(rotuloDe(e), c.rotulo);
        }
        QLineEdit *ddd = edit(w.get(), "ddd");
        QVERIFY(ddd->isReadOnly());
        // The code field is read-only and out of the Tab order.
        QVERIFY(!(ddd->focusPolicy() & Qt::TabFocus));
        QVERIFY(edit(w.get(), "C1J")->focusPolicy() & Qt::TabFocus);

        const char *nomes[] = {"Botao_Novo", "Botao_Salvar", "Botao_Alterar", "Botao_Cancelar", "Botao_Excluir",
                               "Botao_Fechar"};
        const char *textos[] = {"&Novo", "&Salvar", "&Alterar", "&Cancelar", "&Excluir", "&Fechar"};
        const char *atalhos[] = {"Alt+N", "Alt+S", "Alt+A", "Alt+C", "Alt+E", "Alt+F"};
        // The buttons are 89 px wide at y 163. Their left edges step by 98 for the first gap and
        // by 96 after that.
        const int esquerda[] = {63, 161, 257, 353, 449, 545};
        for (int i = 0; i < 6; ++i) {
            QPushButton *b = botao(w.get(), nomes[i]);
            QCOMPARE(b->text(), QString(textos[i]));
            QCOMPARE(b->shortcut(), QKeySequence(atalhos[i]));
            QCOMPARE(b->geometry(), QRect(esquerda[i], 163, 89, 36));
            QVERIFY(b->font().bold());
            QCOMPARE(b->font().family(), QString("Arial"));
            QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(b->isVisibleTo(w.get()));
        }
        // Both buttons exist but are hidden, including Botao_AtivaDesativa, which abre clicks.
        for (auto [nome, texto] : {std::pair{"Botao_AtivaDesativa", "Ativa/Desativa Campos"},
                                   std::pair{"Botao_Obrigatorios", "Campos Obrigatórios"}}) {
            QPushButton *b = botao(w.get(), nome);
            QCOMPARE(b->text(), QString(texto));
            QVERIFY(!b->isVisibleTo(w.get()));
        }
        // The Titulo label repeats the caption but stays hidden.
        auto *rotuloTitulo = w->findChild<QLabel *>("Titulo");
        QVERIFY(rotuloTitulo);
        QCOMPARE(rotuloTitulo->text(), titulo);
        QVERIFY(!rotuloTitulo->isVisibleTo(w.get()));

        struct
        {
            const char *nome;
            QRect lugar;
            QString rotulo;
        } carimbos[] = {{"DBEdit1", {87, 210, 490, 20}, "Digitado por :"},
                        {"DBEdit2", {181, 233, 396, 20}, "Última alteração realizada por :"}};
        for (const auto &c : carimbos) {
            QLineEdit *e = edit(w.get(), c.nome);
            QCOMPARE(e->geometry(), c.lugar);
            QVERIFY(!e->hasFrame());
            QVERIFY(e->isReadOnly());
            QVERIFY(!(e->focusPolicy() & Qt::TabFocus));
            bool achou = false;
            // A stamp label counts when it is found anywhere on the Cadastro tab, since it is
            // matched by text and not by buddy.
            for (QLabel *l : w->aba("Cadastro")->findChildren<QLabel *>())
                achou = achou || l->text() == c.rotulo;
            QVERIFY2(achou, c.nome);
        }

        // Search tab.
        vaiParaPesquisa(w.get());
        auto *lProcura = w->findChild<QLabel *>("LProcura");
        QCOMPARE(lProcura->text(), QString("Valor"));
        QCOMPARE(w->Procura()->width(), 580);
        QCOMPARE(corBase(w->Procura()), QColor(192, 192, 192));
        QVERIFY(lProcura->y() < w->Procura()->y());
        auto *clique = w->findChild<QLabel *>("Clique1");
        QCOMPARE(clique->text(), QString("Clique aqui!"));
        QCOMPARE(clique->palette().color(QPalette::WindowText), QColor(Qt::blue));
        bool atualizar = false;
        // An "Atualizar" label must stand to the left of Clique1 on the search tab.
        for (QLabel *l : w->aba("Pesquisa")->findChildren<QLabel *>())
            atualizar = atualizar || (l->text() == "Atualizar" && l->x() < clique->x());
        QVERIFY(atualizar);
        QCOMPARE(w->DBGrid1()->model()->columnCount(), 2);
        QCOMPARE(w->DBGrid1()->model()->headerData(0, Qt::Horizontal).toString(), QString("Código"));
        QCOMPARE(w->DBGrid1()->model()->headerData(1, Qt::Horizontal).toString(), rotuloNome);
        QCOMPARE(w->DBGrid1()->columnWidth(0), 100);
        QCOMPARE(w->DBGrid1()->columnWidth(1), 350);
        QCOMPARE(w->DBGrid1()->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(w->DBGrid1()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(w->DBGrid1()->horizontalHeader()->sectionsClickable());
    }

    void abrirLinhaDeListaVazia_data()
    {
        QTest::addColumn<QString>("janela");
        QTest::newRow("codigo texto") << "TFrm_TipoUnidade";
        QTest::newRow("codigo inteiro") << "TFrm_GruposProdutos";
    }
    void abrirLinhaDeListaVazia()
    {
        QFETCH(QString, janela);
        std::unique_ptr<JanelaManutencao> w;
        if (janela == "TFrm_TipoUnidade")
            w = abre<TFrm_TipoUnidade>();
        else
            w = abre<TFrm_GruposProdutos>();
        vaiParaPesquisa(w.get());
        // An empty grid, for both a text key and an integer key.
        QCOMPARE(w->DBGrid1()->model()->rowCount(), 0);
        w->DBGrid1()->setFocus();
        // Return on an empty grid must raise no box and must switch to Cadastro with an empty
        // record and the "N----F" buttons.
        QTest::keyClick(w->DBGrid1(), Qt::Key_Return);
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->last()));
        QCOMPARE(w->PageControl1()->currentWidget(), w->aba("Cadastro"));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QVERIFY(w->cdsDados()->vazio());
        QCOMPARE(botoes(w.get()), QString("N----F"));
    }

    void chaveIlegivelDeixaORegistroAnterior()
    {
        exec("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'LIMPEZA')");
        auto w = abre<TFrm_GruposProdutos>();
        // A key that cannot be read as an integer makes abreRegistro throw. The record that was
        // loaded before, with its browsing buttons, stays as it was.
        QVERIFY_THROWS_EXCEPTION(std::exception, w->modulo()->abreRegistro(Value("X")));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(edit(w.get(), "C1J")->text(), QString("LIMPEZA"));
        QCOMPARE(botoes(w.get()), QString("N-A-EF"));
    }

    void abreDoMenuPeloRegistro_data()
    {
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("tipos de unidade") << "TFrm_TipoUnidade" << "Tipos de Unidade";
        QTest::newRow("grupos") << "TFrm_GruposProdutos" << "Grupos de Produtos";
        QTest::newRow("operacoes") << "TFrm_TipoOperacao" << "Tipos de Operação";
    }
    void abreDoMenuPeloRegistro()
    {
        QFETCH(QString, classe);
        QFETCH(QString, titulo);
        abertura::registraTudo();
        QVERIFY(abertura::janelaExiste(classe));
        QString visto;
        bool fechouComEsc = false;
        // abre runs the window's own event loop, so checks placed after it would come too late.
        // This zero-delay timer fires while the window is open.
        QTimer::singleShot(0, [&] {
            QDialog *d = abertura::referencia(classe);
            QVERIFY(d);
            visto = d->windowTitle();
            // While browsing, Escape does what "&Fechar" does.
            QTest::keyClick(d, Qt::Key_Escape);
            fechouComEsc = !d->isVisible();
            // Clicks Fechar if Escape did not close the window, so abre returns and the test fails
            // on fechouComEsc instead of hanging.
            if (d->isVisible())
                botao(d, "Botao_Fechar")->click();
        });
        abertura::abre(classe, nullptr);
        QVERIFY(fechouComEsc);
        QCOMPARE(visto, titulo);
        // Once the window is closed, referencia no longer finds it under its class name.
        QVERIFY(!abertura::referencia(classe));
    }
};

QUORVANE_TEST_MAIN(TestTabelasSimples)
#include "test_tabelas_simples.moc"

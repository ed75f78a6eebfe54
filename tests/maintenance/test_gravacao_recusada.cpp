#include "support/platform/TesteMain.h"
#include "app/Abertura.h"
#include "app/uTotal.h"
#include "maintenance/Pessoas.h"
#include "maintenance/TabelasSimples.h"
#include "maintenance/UnidadesSetores.h"
#include "movements/Movimentos.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include "ApoioManutencao.h"

#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <functional>

using fb::Value;
using namespace apoio;
using manutencao::JanelaManutencao;

// What the windows do when the database refuses a save or a deletion, when
// the user leaves a record half typed, and when a save would store what the
// screen does not show.
namespace {

const QString Confusas =
    "Atenção, esse registro tem informações confusas, confirme informações ou cancele procedimento!";
const QString Confirma = "Confirma a exclusão ?";
const QString Cancelada = "Atenção, exclusão cancelada!";
const QString Visualizar = "Deseja visualizar cadastro ?";
const QString ValorGrande = "Atenção, procedimento cancelado! Valor maior que o permitido (15 dígitos).";

// One kind of window: how it is opened, what a valid record needs typed,
// and which typed value the database of the test refuses.
struct Tipo
{
    QString titulo;
    std::function<std::unique_ptr<JanelaManutencao>()> cria;
    QStringList sementes;          // rows stored beforehand (one of them opens the window)
    QString tabela;
    QString condicao;              // the refusing trigger's condition on NEW
    QString condicaoExclusao;      // ... and on OLD, for deletions
    QList<QPair<QString, QString>> preenche;  // control, text of a valid record
    QString controle, recusado, aceito;       // the box whose value decides
    QString contagem;              // rows of the table in the window's scope
    QString gravadoAceito;         // rows holding the accepted value
};

Tipo tipo(const QString &nome)
{
    if (nome == "tabela simples")
        return {"Tipos de Unidade",
                [] { return std::unique_ptr<JanelaManutencao>(new TFrm_TipoUnidade); },
                {"INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'PRIMEIRO')"},
                "TIPOUNIDADE",
                "NEW.TIPO = 'RECUSADO'",
                "OLD.TIPO STARTING WITH 'FIXO'",
                {},
                "C1J",
                "recusado",
                "aceito",
                "SELECT COUNT(*) FROM TIPOUNIDADE",
                "SELECT COUNT(*) FROM TIPOUNIDADE WHERE TIPO = 'ACEITO'"};
    if (nome == "pessoa")
        return {"Requisitantes",
                [] { return std::unique_ptr<JanelaManutencao>(new TFrm_Requisitantes); },
                {"INSERT INTO REQUISITANTES (IDREQUISITANTE, REQUISITANTE, TIPO) VALUES ('000001', 'PRIMEIRO', 'J')"},
                "REQUISITANTES",
                "NEW.REQUISITANTE = 'RECUSADO'",
                "OLD.REQUISITANTE STARTING WITH 'FIXO'",
                {{"C10J", "11144477735"}},
                "C1J",
                "recusado",
                "aceito",
                "SELECT COUNT(*) FROM REQUISITANTES",
                "SELECT COUNT(*) FROM REQUISITANTES WHERE REQUISITANTE = 'ACEITO' AND CPF = '111.444.777-35'"};
    if (nome == "cabeçalho")
        return {"Requisições",
                [] { return std::unique_ptr<JanelaManutencao>(new TFrm_Requisicoes); },
                {"INSERT INTO REQUISITANTES (IDREQUISITANTE, REQUISITANTE) VALUES ('000003', 'MARIA')",
                 "INSERT INTO SETORES (IDSETOR, SETOR) VALUES ('000007', 'ALMOXARIFADO')",
                 "INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE, IDSETOR) VALUES (1, '000003', '000007')"},
                "REQUISICOES",
                "NEW.D_DATA = '2026-02-13'",
                "OLD.D_DATA = '2026-01-01'",
                {{"C12J", "3"}, {"C13J", "7"}},
                "C10J",
                "13022026",
                "14022026",
                "SELECT COUNT(*) FROM REQUISICOES",
                "SELECT COUNT(*) FROM REQUISICOES WHERE D_DATA = '2026-02-14' AND IDSETOR = '000007'"};
    // item window of an issue
    return {"Itens",
            [] {
                uTotal::RegistroMovimento = "1";
                return std::unique_ptr<JanelaManutencao>(new TFrm_Saidas_Itens);
            },
            {"INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'CONSUMO')",
             "INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (5, 'CANETA')",
             "INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA) VALUES (1, 1, '2026-03-10')",
             "INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 5, 2)",
             // Stock for the lines typed, so that no balance question comes in.
             "INSERT INTO ENTRADAS (I_REGISTRO, D_DATA) VALUES (1, '2026-01-01')",
             "INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 1, 5, 100, 1)"},
            "SAIDAS_ITENS",
            "NEW.N_QUANT = 13",
            "OLD.N_QUANT = 99",
            {{"C11J", "5"}},
            "C100",
            "13",
            "14",
            "SELECT COUNT(*) FROM SAIDAS_ITENS WHERE I_REGISTRO = 1",
            "SELECT COUNT(*) FROM SAIDAS_ITENS WHERE I_REGISTRO = 1 AND I_ITEM = 2 AND N_QUANT = 14"};
}

} // namespace

class TestGravacaoRecusada : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    std::unique_ptr<testing::ScriptedMessages> msgs;

    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }
    fb::ResultSet select(const QString &sql, const fb::Params &p = {}) { return db->connection().select(sql, p); }
    int conta(const QString &sql) { return select(sql).at(0, 0).toInt(); }

    // The database of the test refuses rows that meet the conditions, as a
    // constraint of a real one would.
    void recusa(const Tipo &t)
    {
        exec("CREATE EXCEPTION E_RECUSA 'recusado pelo banco'");
        exec(QString("CREATE TRIGGER RECUSA_GRAVACAO FOR %1 ACTIVE BEFORE INSERT OR UPDATE POSITION 20 AS "
                     "BEGIN IF (%2) THEN EXCEPTION E_RECUSA; END")
                 .arg(t.tabela, t.condicao));
        exec(QString("CREATE TRIGGER RECUSA_EXCLUSAO FOR %1 ACTIVE BEFORE DELETE POSITION 20 AS "
                     "BEGIN IF (%2) THEN EXCEPTION E_RECUSA; END")
                 .arg(t.tabela, t.condicaoExclusao));
    }

    std::unique_ptr<JanelaManutencao> prepara(const Tipo &t)
    {
        for (const QString &s : t.sementes)
            exec(s);
        recusa(t);
        return abre(t.cria());
    }

    void preenche(JanelaManutencao *w, const Tipo &t, const QString &valor)
    {
        for (const auto &[controle, texto] : t.preenche)
            digita(w, controle, texto);
        digita(w, t.controle, valor);
    }

    static void tiposDeJanela()
    {
        QTest::addColumn<QString>("nome");
        for (const char *n : {"tabela simples", "pessoa", "cabeçalho", "itens"})
            QTest::newRow(n) << QString::fromUtf8(n);
    }

private slots:
    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
        abertura::registraTudo();
    }
    void cleanup()
    {
        msgs.reset();
        db.reset();
    }

    // A new record the database refuses stays new: "&Cancelar" drops it and
    // browses the record shown before; corrected, it is saved.
    void novoRecusadoCanceladoOuCorrigido_data() { tiposDeJanela(); }
    void novoRecusadoCanceladoOuCorrigido()
    {
        QFETCH(QString, nome);
        const Tipo t = tipo(nome);
        auto w = prepara(t);
        const int antes = conta(t.contagem);
        const QString mostrado = w_<QLineEdit>(w.get(), t.controle)->text();
        const QString botoesAntes = botoes(w.get());

        clica(w.get(), "Botao_Novo");
        preenche(w.get(), t, t.recusado);
        clica(w.get(), "Botao_Salvar");
        QCOMPARE(msgs->texts(), QStringList{Confusas});
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        QCOMPARE(w->windowTitle(), t.titulo + " - Incluindo");
        QCOMPARE(botoes(w.get()), QString("-S-C--"));

        // Cancelled: no error, the earlier record in browse, nothing stored.
        msgs->clear();
        clica(w.get(), "Botao_Cancelar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(w->windowTitle(), t.titulo);
        QCOMPARE(botoes(w.get()), botoesAntes);
        QCOMPARE(w_<QLineEdit>(w.get(), t.controle)->text(), mostrado);
        QCOMPARE(conta(t.contagem), antes);

        // Again, then corrected: saved with what the screen shows.
        clica(w.get(), "Botao_Novo");
        preenche(w.get(), t, t.recusado);
        clica(w.get(), "Botao_Salvar");
        QCOMPARE(msgs->texts(), QStringList{Confusas});
        msgs->clear();
        digita(w.get(), t.controle, t.aceito);
        clica(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(w->windowTitle(), t.titulo);
        QCOMPARE(conta(t.contagem), antes + 1);
        QCOMPARE(conta(t.gravadoAceito), 1);
    }

    // A deletion the database refuses leaves the chosen record current, so a
    // second "&Excluir" asks about that record again, never about another.
    void exclusaoRecusadaFicaNoRegistro_data() { tiposDeJanela(); }
    void exclusaoRecusadaFicaNoRegistro()
    {
        QFETCH(QString, nome);
        const Tipo t = tipo(nome);
        auto w = prepara(t);
        // A second record in the window's record set, the one to delete.
        clica(w.get(), "Botao_Novo");
        preenche(w.get(), t, t.aceito);
        clica(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        const Value chave = w->cdsDados()->valor(w->cdsDados()->campos().at(0).nome);
        const Value chave2 = w->cdsDados()->valor(w->cdsDados()->campos().at(1).nome);
        exec(QString("DROP TRIGGER RECUSA_EXCLUSAO"));
        exec(QString("CREATE TRIGGER RECUSA_EXCLUSAO FOR %1 ACTIVE BEFORE DELETE POSITION 20 AS "
                     "BEGIN EXCEPTION E_RECUSA; END")
                 .arg(t.tabela));
        const int antes = conta(t.contagem);
        const QString mostrado = w_<QLineEdit>(w.get(), t.controle)->text();

        for (int vez = 0; vez < 2; ++vez) {
            msgs->clear();
            msgs->answers = {true};
            clica(w.get(), "Botao_Excluir");
            QCOMPARE(msgs->texts(), (QStringList{Confirma, Cancelada}));
            QCOMPARE(w->cdsDados()->valor(w->cdsDados()->campos().at(0).nome), chave);
            QCOMPARE(w->cdsDados()->valor(w->cdsDados()->campos().at(1).nome), chave2);
            QCOMPARE(w_<QLineEdit>(w.get(), t.controle)->text(), mostrado);
            QCOMPARE(conta(t.contagem), antes);
        }
        if (auto *grade = w->findChild<QTableView *>("DBGrid1"); grade && !w->declaracao().temPesquisa)
            QCOMPARE(grade->currentIndex().row(), w->cdsDados()->linha());
    }

    // The search page, hidden while a record is typed, cannot be reached by
    // the keyboard either; a row opened there would drop the typing.
    void pesquisaSoNavegando_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificadores");
        QTest::addColumn<bool>("alterando");
        for (bool alterando : {false, true}) {
            const char *estado = alterando ? "alterando" : "incluindo";
            QTest::addRow("%s ctrl+tab", estado) << int(Qt::Key_Tab) << int(Qt::ControlModifier) << alterando;
            QTest::addRow("%s ctrl+shift+tab", estado)
                << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << alterando;
            QTest::addRow("%s ctrl+pgdown", estado) << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << alterando;
            QTest::addRow("%s ctrl+pgup", estado) << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << alterando;
        }
    }
    void pesquisaSoNavegando()
    {
        QFETCH(int, tecla);
        QFETCH(int, modificadores);
        QFETCH(bool, alterando);
        exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'PRIMEIRO')");
        exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('02', 'SEGUNDO')");
        auto w = abre(std::unique_ptr<JanelaManutencao>(new TFrm_TipoUnidade));
        // The list was read once while browsing.
        w->PageControl1()->setCurrentWidget(w->aba("Pesquisa"));
        w->PageControl1()->setCurrentWidget(w->aba("Cadastro"));
        clica(w.get(), alterando ? "Botao_Alterar" : "Botao_Novo");
        auto *c1j = w_<QLineEdit>(w.get(), "C1J");
        QCOMPARE(QApplication::focusWidget(), c1j);
        QTest::keyClick(c1j, Qt::Key_End);
        QTest::keyClicks(c1j, "ABC");
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
        QCOMPARE(w->PageControl1()->currentWidget(), w->aba("Cadastro"));
        // Even if it were shown, opening a row would not drop the typing.
        w->DBGrid1DblClick();
        QCOMPARE(w->cdsDados()->estado(), alterando ? dados::Estado::Editando : dados::Estado::Inserindo);
        QCOMPARE(c1j->text(), alterando ? QString("PRIMEIROABC") : QString("ABC"));
        clica(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(conta(alterando ? "SELECT COUNT(*) FROM TIPOUNIDADE WHERE TIPO = 'PRIMEIROABC'"
                                 : "SELECT COUNT(*) FROM TIPOUNIDADE WHERE TIPO = 'ABC'"),
                 1);
        // Browsing again, the keys reach the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w->PageControl1()->currentWidget(), w->aba("Pesquisa"));
    }

    // Alt+S with the focus still in the number box saves without leaving it:
    // the save searches for the duplicate itself.
    void duplicadoProcuradoAoSalvar_data()
    {
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("controle");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<bool>("visualizar");
        for (bool v : {false, true}) {
            const char *s = v ? "sim" : "não";
            QTest::addRow("fornecedor cpf %s", s)
                << "TFrm_Fornecedores" << "C10J" << "11144477735" << "Atenção, CPF já cadastrado no código : 000002"
                << v;
            QTest::addRow("requisitante cpf %s", s) << "TFrm_Requisitantes" << "C10J" << "11144477735"
                                                    << "Atenção, CPF já cadastrado no código : 000002" << v;
            QTest::addRow("requisitante cnpj %s", s) << "TFrm_Requisitantes" << "C11" << "11444777000161"
                                                     << "Atenção, CNPJ já cadastrada no Código : 000002" << v;
            QTest::addRow("unidade cnpj %s", s) << "TFrm_Unidades" << "C150J" << "11444777000161"
                                                << "Atenção, CNPJ já cadastrada no Código : 0002" << v;
        }
    }
    void duplicadoProcuradoAoSalvar()
    {
        QFETCH(QString, classe);
        QFETCH(QString, controle);
        QFETCH(QString, numero);
        QFETCH(QString, mensagem);
        QFETCH(bool, visualizar);
        std::unique_ptr<JanelaManutencao> w;
        QString contagem;
        if (classe == "TFrm_Unidades") {
            exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'ESCOLA')");
            exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE, IDTIPO) VALUES ('0001', 'PRIMEIRA', '01')");
            exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE, IDTIPO, CNPJ) "
                 "VALUES ('0002', 'SEGUNDA', '01', '11.444.777/0001-61')");
            w = abre(std::unique_ptr<JanelaManutencao>(new TFrm_Unidades));
            contagem = "SELECT COUNT(*) FROM UNIDADES";
            clica(w.get(), "Botao_Novo");
            digita(w.get(), "C1J", "terceira");
            digita(w.get(), "C11J", "1");
        } else {
            const QString tabela = classe == "TFrm_Fornecedores" ? "FORNECEDORES" : "REQUISITANTES";
            const QString codigo = classe == "TFrm_Fornecedores" ? "IDFORNECEDOR" : "IDREQUISITANTE";
            const QString nome = classe == "TFrm_Fornecedores" ? "FORNECEDOR" : "REQUISITANTE";
            exec(QString("INSERT INTO %1 (%2, %3, TIPO) VALUES ('000001', 'PRIMEIRO', 'F')").arg(tabela, codigo, nome));
            exec(QString("INSERT INTO %1 (%2, %3, TIPO, CPF, CNPJ) VALUES ('000002', 'SEGUNDO', 'F', "
                         "'111.444.777-35', '11.444.777/0001-61')")
                     .arg(tabela, codigo, nome));
            w = abre(classe == "TFrm_Fornecedores" ? std::unique_ptr<JanelaManutencao>(new TFrm_Fornecedores)
                                                   : std::unique_ptr<JanelaManutencao>(new TFrm_Requisitantes));
            contagem = "SELECT COUNT(*) FROM " + tabela;
            clica(w.get(), "Botao_Novo");
            digita(w.get(), "C1J", "terceiro");
            if (controle == "C11")
                digita(w.get(), "C10J", "52998224725");
        }
        auto *caixa = w_<QLineEdit>(w.get(), controle);
        caixa->setFocus();
        caixa->home(false);
        QTest::keyClicks(caixa, numero);
        QCOMPARE(QApplication::focusWidget(), caixa);
        msgs->answers = {visualizar};
        QTest::keyClick(caixa, Qt::Key_S, Qt::AltModifier);
        // A mnemonic presses its button a moment later, the focus left where it was.
        QTRY_VERIFY(!msgs->boxes.isEmpty());
        QCOMPARE(msgs->texts(), (QStringList{mensagem, Visualizar}));
        QCOMPARE(conta(contagem), 2);
        if (visualizar) {
            QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
            QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(),
                     QString(classe == "TFrm_Unidades" ? "SEGUNDA" : "SEGUNDO"));
        } else {
            QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
            QVERIFY(w->cdsDados()->valor(controle == "C10J" ? "CPF" : "CNPJ").isNull());
        }
    }

    // The item window: its page is "Itens", its grid ends inside the page,
    // and it stays on the current line (or its neighbour) after "&Excluir".
    void janelaDeItens_data()
    {
        QTest::addColumn<bool>("exclui");
        QTest::addColumn<int>("linhaDepois");
        QTest::addColumn<int>("itemDepois");
        QTest::newRow("não") << false << 1 << 2;
        QTest::newRow("sim") << true << 1 << 3;
    }
    void janelaDeItens()
    {
        QFETCH(bool, exclui);
        QFETCH(int, linhaDepois);
        QFETCH(int, itemDepois);
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (5, 'CANETA')");
        exec("INSERT INTO SAIDAS (I_REGISTRO, D_DATA) VALUES (1, '2026-03-10')");
        for (int i = 1; i <= 3; ++i)
            exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, ?, 5, 1)",
                 {Value::integer(i)});
        uTotal::RegistroMovimento = "1";
        auto w = abre(std::unique_ptr<JanelaManutencao>(new TFrm_Saidas_Itens));
        QCOMPARE(w->PageControl1()->tabText(0), QString("Itens"));
        auto *grade = w_<QTableView>(w.get(), "DBGrid1");
        QVERIFY2(grade->geometry().bottom() < grade->parentWidget()->height(),
                 qPrintable(QString("%1 >= %2").arg(grade->geometry().bottom()).arg(grade->parentWidget()->height())));
        grade->setFocus();
        QTest::keyClick(grade, Qt::Key_Down);
        QCOMPARE(w->cdsDados()->valor("I_ITEM").toInt(), 2);
        msgs->answers = {exclui};
        clica(w.get(), "Botao_Excluir");
        QCOMPARE(msgs->texts(), QStringList{Confirma});
        QCOMPARE(conta("SELECT COUNT(*) FROM SAIDAS_ITENS"), exclui ? 2 : 3);
        QCOMPARE(w->cdsDados()->linha(), linhaDepois);
        QCOMPARE(w->cdsDados()->valor("I_ITEM").toInt(), itemDepois);
        QCOMPARE(grade->currentIndex().row(), linhaDepois);
    }

    // An entry's invoice total has the 15 digits of its lines: a line that
    // would push it beyond them is refused before anything is written.
    void totalDaNotaAte15Digitos_data()
    {
        QTest::addColumn<bool>("alterando");
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<QString>("unitario");
        QTest::addColumn<bool>("aceita");
        QTest::newRow("nova linha passa do limite") << false << "1" << "0,02" << false;
        QTest::newRow("nova linha chega ao limite") << false << "1" << "0,01" << true;
        QTest::newRow("linha alterada chega ao limite") << true << "1" << "9999999999999,98" << true;
        QTest::newRow("linha alterada passa do limite") << true << "1" << "9999999999999,99" << false;
    }
    void totalDaNotaAte15Digitos()
    {
        QFETCH(bool, alterando);
        QFETCH(QString, quantidade);
        QFETCH(QString, unitario);
        QFETCH(bool, aceita);
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (5, 'CANETA')");
        exec("INSERT INTO ENTRADAS (I_REGISTRO, D_DATA, N_TOTALNOTA) VALUES (1, '2026-03-10', 0)");
        // Two lines whose sum is one cent below the limit.
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) "
             "VALUES (1, 1, 5, 1, 9999999999999.97)");
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) "
             "VALUES (1, 2, 5, 1, 0.01)");
        const qint64 antes = select("SELECT N_TOTALNOTA FROM ENTRADAS").at(0, 0).toCents();
        QCOMPARE(antes, 999'999'999'999'998LL);
        uTotal::RegistroMovimento = "1";
        auto w = abre(std::unique_ptr<JanelaManutencao>(new TFrm_Entradas_Itens));
        if (alterando) {
            // Line 1 replaced: with the other line's 0,01 it may reach the limit, not pass it.
            w->cdsDados()->localiza("I_ITEM", Value::integer(1));
            clica(w.get(), "Botao_Alterar");
        } else {
            clica(w.get(), "Botao_Novo");
            digita(w.get(), "C11J", "5");
        }
        digita(w.get(), "C100", quantidade);
        digita(w.get(), "C200", unitario);
        clica(w.get(), "Botao_Salvar");
        if (aceita) {
            QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
            QVERIFY(select("SELECT N_TOTALNOTA FROM ENTRADAS").at(0, 0).toCents() <= 999'999'999'999'999LL);
            return;
        }
        // The line's own values fit; what it refuses is named: the invoice total.
        QCOMPARE(msgs->texts(), QStringList{"Atenção, procedimento cancelado! Com este item o total da nota fiscal "
                                            "passaria do maior valor permitido (15 dígitos)."});
        QCOMPARE(QApplication::focusWidget(), w_<QWidget>(w.get(), "C200"));
        QCOMPARE(w->cdsDados()->estado(), alterando ? dados::Estado::Editando : dados::Estado::Inserindo);
        QCOMPARE(select("SELECT N_TOTALNOTA FROM ENTRADAS").at(0, 0).toCents(), antes);
        QCOMPARE(conta("SELECT COUNT(*) FROM ENTRADAS_ITENS"), 2);
    }

    // The window checks against the lines it holds; a line another station
    // saved after it read them is counted by the database, which never
    // holds an invoice total beyond its 15 digits.
    void totalDaNotaComLinhaDeOutraEstacao()
    {
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (5, 'CANETA')");
        exec("INSERT INTO ENTRADAS (I_REGISTRO, D_DATA, N_TOTALNOTA) VALUES (1, '2026-03-10', 0)");
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) "
             "VALUES (1, 1, 5, 1, 9999999999999.97)");
        uTotal::RegistroMovimento = "1";
        auto w = abre(std::unique_ptr<JanelaManutencao>(new TFrm_Entradas_Itens));
        clica(w.get(), "Botao_Novo");
        digita(w.get(), "C11J", "5");
        digita(w.get(), "C100", "1");
        digita(w.get(), "C200", "0,02");
        // Meanwhile another station saves a line of 0,01: with it, 0,02 no longer fits.
        auto outra = db->secondStation();
        outra->execute("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) "
                       "VALUES (1, 2, 5, 1, 0.01)");
        clica(w.get(), "Botao_Salvar");
        QCOMPARE(msgs->texts(), QStringList{"Atenção, procedimento cancelado! Com este item o total da nota fiscal "
                                            "passaria do maior valor permitido (15 dígitos)."});
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        QCOMPARE(select("SELECT N_TOTALNOTA FROM ENTRADAS").at(0, 0).toCents(), 999'999'999'999'998LL);
        QCOMPARE(conta("SELECT COUNT(*) FROM ENTRADAS_ITENS"), 2);
        // Within the limit it is saved, numbered after the other station's line.
        msgs->clear();
        digita(w.get(), "C200", "0,01");
        clica(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(select("SELECT N_TOTALNOTA FROM ENTRADAS").at(0, 0).toCents(), 999'999'999'999'999LL);
        QCOMPARE(conta("SELECT MAX(I_ITEM) FROM ENTRADAS_ITENS"), 3);
        QCOMPARE(w->cdsDados()->quantidade(), 3);  // the other station's line shows too
    }
};

QUORVANE_TEST_MAIN(TestGravacaoRecusada)
#include "test_gravacao_recusada.moc"

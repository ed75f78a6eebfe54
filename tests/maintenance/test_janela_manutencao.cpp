/*
 * Tests the declaration-driven register window. A units register is declared here as a data module
 * (fields, statements, next-code query, lookup list) and a window (controls, search columns,
 * placement), then opened on a fresh test database seeded with two unit types. Each slot works the
 * real widgets by object name through w_, clicking buttons and typing keys, then checks read-only
 * states, colours, focus, the record set, the scripted message boxes and the stored rows. init
 * rebuilds the database, the message script and the window registry before every slot. A
 * data-driven slot checks that the statements generated for several declarations match fixed texts
 * line by line.
 */
#include "support/platform/TesteMain.h"
#include "app/Abertura.h"
#include "app/uTotal.h"
#include "maintenance/Frm_Orgao.h"
#include "maintenance/Pessoas.h"
#include "maintenance/TabelasSimples.h"
#include "movements/Movimentos.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include "ApoioManutencao.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using dados::Campo;
using fb::Value;
using namespace apoio;
using manutencao::Controle;
using manutencao::JanelaManutencao;
using manutencao::TipoControle;

// Lets QTest::addColumn and QFETCH carry a whole module declaration as a row value in
// comandosDosRegistros_data.
Q_DECLARE_METATYPE(manutencao::DeclaracaoModulo)

namespace {

// The tests compare box texts literally, so this must match the window's wording character for
// character.
const QString Obrigatorio = "Campo com preenchimento obrigatório!";

// A register window with a key control, a masked box, a lookup and its
// pick-or-include button, declared the way the units register will be.
manutencao::DeclaracaoModulo moduloUnidades()
{
    manutencao::DeclaracaoModulo d;
    d.nome = "dmUnidades";
    d.tabela = "UNIDADES";
    // The field widths drive zero filling: the tests expect a completed IDTIPO of "3" to become
    // "03" and the next IDUNIDADE after "0001" to be "0002".
    d.campos = {Campo::texto("IDUNIDADE", 4).comoChave(), Campo::texto("UNIDADE", 100), Campo::texto("IDTIPO", 2),
                Campo::texto("CNPJ", 18).comMascara("##.###.###/####-##"), Campo::texto("CODIGOUA", 4),
                Campo::texto("DIGITADO", 100), Campo::texto("ALTERADO", 100)};
    // The record is read one key at a time through :UM, the parameter the window binds to the
    // chosen key.
    d.sqlDados = {"SELECT", " A.IDUNIDADE,", " A.UNIDADE,", " A.IDTIPO,", " A.CNPJ,", " A.CODIGOUA,", " A.DIGITADO,",
                  " A.ALTERADO", "FROM", " UNIDADES A", "WHERE", " A.IDUNIDADE=:UM"};
    // The search list upper-cases the name so the grid shows it as stored in upper case.
    d.sqlPesquisa = {"SELECT", " A.IDUNIDADE,", " UPPER(A.UNIDADE) AS UNIDADE,", " A.CNPJ", "FROM", " UNIDADES A",
                     "ORDER BY", " A.IDUNIDADE"};
    d.campoCodigo = "IDUNIDADE";
    // MAX is taken over the text column, and COALESCE gives '0' on an empty table so there is
    // still something to add one to.
    d.sqlProximoCodigo = "SELECT COALESCE(MAX(IDUNIDADE),'0') FROM UNIDADES";
    // These two codes are left-padded with zeros to their field width when a box is left (see the
    // "3" to "03" check in obrigatoriosNaOrdemDeCriacao).
    d.camposCompletados = {"IDUNIDADE", "IDTIPO"};
    // Runs on every new record; switchPorNomeEEstado checks that K5 shows "0000" right after Novo.
    d.valoresIniciais = [](dados::RecordSet &rs) { rs.setValor("CODIGOUA", Value("0000")); };
    // The list is keyed by IDTIPO and shows TIPO; the combo box and the lookup button both name
    // it, and the tests expect its items sorted by TIPO.
    d.listas = {{"cdsTipoUnidade", {"SELECT", " A.IDTIPO,", " A.TIPO", "FROM", " TIPOUNIDADE A"}, "IDTIPO", "TIPO", {}}};
    return d;
}

// Fills only the members every control needs; extra flags are set afterwards on the returned copy,
// as ddd, botao, lookup and cnpj show.
Controle ctl(const QString &nome, TipoControle tipo, const QString &campo, const QString &rotulo, QRect lugar)
{
    Controle c;
    c.nome = nome;
    c.tipo = tipo;
    c.campo = campo;
    c.rotulo = rotulo;
    c.lugar = lugar;
    return c;
}

manutencao::DeclaracaoJanela janelaUnidades()
{
    manutencao::DeclaracaoJanela j;
    j.classe = "TFrm_Unidades";
    j.titulo = "Unidades";
    j.area = {705, 360};
    Controle ddd = ctl("ddd", TipoControle::Edit, "IDUNIDADE", "Código", {148, 30, 100, 20});
    // The state switch must leave this box read-only and grey in browsing, changing and inserting
    // alike, which confere checks every time.
    ddd.sempreSomenteLeitura = true;
    ddd.pulaTab = true;
    Controle botao = ctl("SpeedButton1", TipoControle::BotaoLookup, "IDTIPO", "Alt+&1", {590, 150, 60, 21});
    // Clicking the button opens the window registered under this name and then re-reads the list
    // named below, whether or not a record is taken over.
    botao.janela = "TFrm_TipoUnidade";
    botao.listaAtualizada = "cdsTipoUnidade";
    Controle lookup = ctl("C91J", TipoControle::Lookup, "IDTIPO", "Tipo de Unidade", {252, 150, 335, 21});
    lookup.lista = "cdsTipoUnidade";
    Controle cnpj = ctl("C150J", TipoControle::Edit, "CNPJ", "CNPJ", {148, 70, 150, 20});
    // Only digits are taken into the masked box: "1a2.3-45678000195" ends up as
    // "12.345.678/0001-95".
    cnpj.somenteDigitos = true;
    // The required-field check walks the controls in this order and stops at the first empty one:
    // with ddd, K5 and the masked CNPJ never empty, the first stop is C1J, then C11J, then the
    // combo C91J.
    j.controles = {ddd,
                   ctl("K5", TipoControle::Edit, "CODIGOUA", "Código UA", {300, 30, 100, 20}),
                   cnpj,
                   ctl("C1J", TipoControle::Edit, "UNIDADE", "Unidade", {148, 110, 400, 20}),
                   ctl("C11J", TipoControle::Edit, "IDTIPO", "Código", {148, 150, 100, 20}),
                   lookup,
                   botao};
    // The third column (section 2) is CNPJ, the one buscaPorCnpjPreencheAMascara clicks to search
    // by.
    j.colunasPesquisa = {{"IDUNIDADE", "Código", 100}, {"UNIDADE", "Unidade", 300}, {"CNPJ", "CNPJ", 150}};
    j.topoBotoes = 200;
    j.lugarDigitado = {87, 250, 490, 20};
    j.lugarAlterado = {181, 273, 396, 20};
    // Both Novo and Alterar put the focus here; switchPorNomeEEstado checks it after Alterar.
    j.primeiroNovo = "C150J";
    j.primeiroAlterar = "C150J";
    // The statement stops at "= ", and exclusaoContaSetores expects one sector row linked to unit
    // 0001 to block the delete with a count of 1.
    j.contagens = {"SELECT COALESCE(COUNT(X.IDUNIDADE),0) FROM SETORES X WHERE X.IDUNIDADE = "};
    // With an empty UNIDADES table the saved record gets 0001, as obrigatoriosNaOrdemDeCriacao
    // checks.
    j.primeiraChave = Value("0001");
    // The module is created with the window as its QObject owner.
    j.criaModulo = [](QObject *owner) { return new manutencao::ModuloDados(moduloUnidades(), owner); };
    return j;
}

} // namespace

// Every slot gets a fresh database and message script from init, so no state carries over between
// slots.
class TestJanelaManutencao : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    // Records each box shown (text, default button, title) and answers questions from its answers
    // list in turn.
    std::unique_ptr<testing::ScriptedMessages> msgs;

    std::unique_ptr<JanelaManutencao> abre()
    {
        return apoio::abre(std::make_unique<JanelaManutencao>(janelaUnidades()));
    }

    // Seeds rows straight into the database, bypassing the window.
    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }

private slots:
    // Statements a register does not spell out are made from its fields;
    // they must be the very texts every station has always run.
    void comandosDosRegistros_data()
    {
        QTest::addColumn<manutencao::DeclaracaoModulo>("modulo");
        QTest::addColumn<QStringList>("registro");
        QTest::addColumn<QString>("proximoCodigo");
        // Each row gives the expected data statement split into lines, and the expected next-code
        // query.
        QTest::addRow("tipos de unidade")
            << manutencao::declaracaoTipoUnidade()
            << QStringList{"SELECT", " A.IDTIPO,", " A.TIPO,", " A.DIGITADO,", " A.ALTERADO", "FROM", " TIPOUNIDADE A",
                           "WHERE", " A.IDTIPO=:UM"}
            << "SELECT COALESCE(MAX(IDTIPO),'0') FROM TIPOUNIDADE";
        QTest::addRow("fornecedores")
            << manutencao::declaracaoFornecedores()
            << QStringList{"SELECT", " A.IDFORNECEDOR,", " A.FORNECEDOR,", " A.TIPO,", " A.CPF,", " A.CNPJ,",
                           " A.ENDERECO,", " A.NUMERO,", " A.COMPLEMENTO,", " A.BAIRRO,", " A.CEP,", " A.CIDADE,",
                           " A.UF,", " A.DDDTELEFONE,", " A.TELEFONE,", " A.DDDCELULAR,", " A.CELULAR,", " A.EMAIL,",
                           " A.SITE,", " A.DIGITADO,", " A.ALTERADO", "FROM", " FORNECEDORES A", "WHERE",
                           " A.IDFORNECEDOR=:UM"}
            << "SELECT COALESCE(MAX(IDFORNECEDOR),'0') FROM FORNECEDORES";
        // This register has no code field, so no next-code query is generated and the expected
        // value is an empty string.
        QTest::addRow("orgao (sem codigo)")
            << manutencao::declaracaoOrgao()
            << QStringList{"SELECT", " A.CNPJ,", " A.ORGAO,", " A.SECRETARIA,", " A.SETOR,", " A.ENDERECO,",
                           " A.NUMERO,", " A.COMPLEMENTO,", " A.BAIRRO,", " A.MUNICIPIO,", " A.ESTADO,", " A.UF,",
                           " A.CEP,", " A.TELEFONE,", " A.EMAIL,", " A.SITE,", " A.GESTOR,", " A.GESTOR_CPF,",
                           " A.GESTOR_TRATAMENTO,", " A.ALMOXARIFE,", " A.CONTADOR,", " A.B_SIMBOLO,", " A.DIGITADO,", " A.ALTERADO", "FROM", " ORGAO A",
                           "WHERE", " A.CNPJ=:UM"}
            << QString();
        QTest::addRow("saidas")
            << movimentos::declaracaoSaidas()
            << QStringList{"SELECT", " A.I_REGISTRO,", " A.I_TIPO,", " A.D_DATA,", " A.IDREQUISITANTE,", " A.IDSETOR,",
                           " A.REQUISICAONUMERO,", " A.D_REQUISICAO,", " A.I_REQUISICAO,", " A.DIGITADO,",
                           " A.ALTERADO", "FROM", " SAIDAS A", "WHERE", " A.I_REGISTRO=:UM"}
            << "SELECT COALESCE(MAX(I_REGISTRO),'0') FROM SAIDAS";
        // This register spells its statements out in full: joins, ordering, and a next-code query
        // limited to one movement by :REGISTRO.
        QTest::addRow("itens de saida (escritos por extenso)")
            << movimentos::declaracaoSaidasItens()
            << QStringList{"SELECT", " A.I_REGISTRO,", " A.I_ITEM,", " A.I_PRODUTO,", " A.N_QUANT,", " A.DIGITADO,",
                           " A.ALTERADO,", " B.I_TIPO,", " B.D_DATA,", " C.TIPO", "FROM", " SAIDAS_ITENS A",
                           "LEFT JOIN SAIDAS B", "       ON A.I_REGISTRO = B.I_REGISTRO", "LEFT JOIN TIPOOPERACAO C",
                           "       ON B.I_TIPO = C.I_TIPO", "WHERE", " A.I_REGISTRO=:UM", "ORDER BY", " A.I_ITEM"}
            << "SELECT COALESCE(MAX(I_ITEM),'0') FROM SAIDAS_ITENS WHERE I_REGISTRO=:REGISTRO";
    }
    void comandosDosRegistros()
    {
        QFETCH(manutencao::DeclaracaoModulo, modulo);
        QFETCH(QStringList, registro);
        QFETCH(QString, proximoCodigo);
        manutencao::ModuloDados m(modulo);
        // The command is stored as lines joined by newlines, so splitting on '\n' rebuilds the
        // list to compare.
        QCOMPARE(m.cdsDados()->comandoSQL().split('\n'), registro);
        QCOMPARE(m.declaracao().sqlProximoCodigo, proximoCodigo);
    }

    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
        // Two unit types, 01 SECRETARIA and 02 ESCOLA; several slots rely on exactly these two
        // existing at start.
        exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'SECRETARIA')");
        exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('02', 'ESCOLA')");
        // Registers every window by name so the lookup button can open TFrm_TipoUnidade through
        // abertura.
        abertura::registraTudo();
    }
    void cleanup()
    {
        // The message script is dropped before the database.
        msgs.reset();
        db.reset();
    }

    // Checks which controls the state switch opens in each state, by control name, plus the first
    // focus and the start values.
    void switchPorNomeEEstado()
    {
        exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE, IDTIPO) VALUES ('0001', 'SEDE', '02')");
        auto w = abre();
        auto *k5 = w_<QLineEdit>(w.get(), "K5");
        auto *c1j = w_<QLineEdit>(w.get(), "C1J");
        auto *c91j = w_<QComboBox>(w.get(), "C91J");
        auto *ddd = w_<QLineEdit>(w.get(), "ddd");
        auto *speed = w_<QToolButton>(w.get(), "SpeedButton1");
        // The record's IDTIPO is 02, so the combo shows the matching name.
        QCOMPARE(c91j->currentText(), QString("ESCOLA"));  // the lookup list ordered by name

        struct Esperado
        {
            // k is whether K5 should be editable, c whether the ordinary boxes and the combo
            // should be.
            bool k, c;
        };
        auto confere = [&](Esperado e) {
            QCOMPARE(!k5->isReadOnly(), e.k);
            QCOMPARE(!c1j->isReadOnly(), e.c);
            QCOMPARE(c91j->isEnabled(), e.c);
            // Editable boxes get a light-blue base, read-only ones grey; the combo follows the
            // same rule through its enabled state.
            QCOMPARE(k5->palette().color(QPalette::Base), e.k ? QColor(166, 202, 240) : QColor(192, 192, 192));
            QCOMPARE(c91j->palette().color(QPalette::Base), e.c ? QColor(166, 202, 240) : QColor(192, 192, 192));
            QVERIFY(ddd->isReadOnly());  // never touched by the switch
            QCOMPARE(ddd->palette().color(QPalette::Base), QColor(192, 192, 192));
            // The lookup button stays enabled in every state.
            QVERIFY(speed->isEnabled());
        };
        // Browsing locks everything; Alterar opens the ordinary boxes but not K5; Cancelar locks
        // again; only Novo opens K5 as well.
        confere({false, false});
        w_<QPushButton>(w.get(), "Botao_Alterar")->click();
        confere({false, true});
        QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), "C150J"));
        w_<QPushButton>(w.get(), "Botao_Cancelar")->click();
        confere({false, false});
        w_<QPushButton>(w.get(), "Botao_Novo")->click();
        confere({true, true});
        // MAX over the seeded "0001" plus one, padded to four places.
        QCOMPARE(ddd->text(), QString("0002"));
        QCOMPARE(k5->text(), QString("0000"));  // start value
    }

    void obrigatoriosNaOrdemDeCriacao()
    {
        auto w = abre();
        w_<QPushButton>(w.get(), "Botao_Novo")->click();
        auto *c150j = w_<QLineEdit>(w.get(), "C150J");
        auto *c11j = w_<QLineEdit>(w.get(), "C11J");
        auto *salvar = w_<QPushButton>(w.get(), "Botao_Salvar");
        // The masked box shows its literals: never empty, never stops the check.
        QCOMPARE(c150j->displayText(), QString("  .   .   /    -  "));

        // Nothing typed yet, so the first stop is C1J: ddd and K5 already hold values and the mask
        // counts as filled.
        salvar->click();
        QCOMPARE(msgs->texts(), QStringList{Obrigatorio});
        QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), "C1J"));
        QTest::keyClicks(w_<QLineEdit>(w.get(), "C1J"), "sede");

        msgs->clear();
        salvar->click();
        // The name is in, so the check moves on to the code box C11J.
        QCOMPARE(msgs->texts(), QStringList{Obrigatorio});
        QCOMPARE(w->focusWidget(), c11j);

        // A code with no row in the list leaves the combo box empty.
        QTest::keyClicks(c11j, "3");
        // Leaving the box is what pads the code and looks it up in the list.
        w_<QWidget>(w.get(), "C1J")->setFocus();
        QCOMPARE(c11j->text(), QString("03"));
        msgs->clear();
        salvar->click();
        QCOMPARE(msgs->texts(), QStringList{Obrigatorio});
        // The code is filled but names no list row, so the empty combo is now the control that
        // stops the save.
        QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), "C91J"));

        substitui(c11j, "1");
        w_<QWidget>(w.get(), "C1J")->setFocus();
        QCOMPARE(w_<QComboBox>(w.get(), "C91J")->currentText(), QString("SECRETARIA"));
        msgs->clear();
        salvar->click();
        // Code 01 matches SECRETARIA, so every required control is filled and the save raises no
        // box.
        QVERIFY(msgs->boxes.isEmpty());
        auto r = db->connection().select("SELECT IDUNIDADE, UNIDADE, IDTIPO, CNPJ, CODIGOUA FROM UNIDADES");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 0).toString(), QString("0001"));
        QCOMPARE(r.at(0, 1).toString(), QString("SEDE"));
        QCOMPARE(r.at(0, 2).toString(), QString("01"));
        // The CNPJ box held only its mask literals, and that is stored as NULL rather than as the
        // literals.
        QVERIFY(r.at(0, 3).isNull());
        QCOMPARE(r.at(0, 4).toString(), QString("0000"));
    }

    void caixaMascaradaGuardaOsLiterais()
    {
        auto w = abre();
        w_<QPushButton>(w.get(), "Botao_Novo")->click();
        auto *c150j = w_<QLineEdit>(w.get(), "C150J");
        c150j->setFocus();
        c150j->home(false);
        // Letters and punctuation are typed in among the digits to show they are dropped.
        QTest::keyClicks(c150j, "1a2.3-45678000195");
        w_<QWidget>(w.get(), "C1J")->setFocus();
        // The 14 digits 12345678000195 are laid into the mask's places with its dots, slash and
        // dash.
        QCOMPARE(w->cdsDados()->texto("CNPJ"), QString("12.345.678/0001-95"));
        // Only some digits: blanks in the unfilled places, literals kept.
        substitui(c150j, "123");
        w_<QWidget>(w.get(), "C1J")->setFocus();
        QCOMPARE(w->cdsDados()->texto("CNPJ"), QString("12.3  .   /    -  "));
    }

    // Picking a name in the combo writes the matching code to both the record and the code box,
    // and the save stores it.
    void escolhaNoComboGravaOCodigo()
    {
        exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE, IDTIPO) VALUES ('0001', 'SEDE', '01')");
        auto w = abre();
        auto *c91j = w_<QComboBox>(w.get(), "C91J");
        w_<QPushButton>(w.get(), "Botao_Alterar")->click();
        const int escola = c91j->findText("ESCOLA");
        c91j->setCurrentIndex(escola);
        // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so the
        // signal is raised by hand to run the window's handler.
        emit c91j->activated(escola);
        QCOMPARE(w->cdsDados()->texto("IDTIPO"), QString("02"));
        QCOMPARE(w_<QLineEdit>(w.get(), "C11J")->text(), QString("02"));
        w_<QPushButton>(w.get(), "Botao_Salvar")->click();
        QCOMPARE(db->connection().select("SELECT IDTIPO FROM UNIDADES").at(0, 0).toString(), QString("02"));
    }

    // Checks the pick-or-include button: the unit-types window opens, and on close the user is
    // asked whether to take its record.
    void botaoDeEscolherOuIncluir()
    {
        auto w = abre();
        w_<QPushButton>(w.get(), "Botao_Novo")->click();
        // In the unit-types window: a new type, saved and left shown.
        QTimer::singleShot(0, [] {
            QDialog *d = abertura::referencia("TFrm_TipoUnidade");
            QVERIFY(d);
            w_<QPushButton>(d, "Botao_Novo")->click();
            QTest::keyClicks(w_<QLineEdit>(d, "C1J"), "posto");
            w_<QPushButton>(d, "Botao_Salvar")->click();
            w_<QPushButton>(d, "Botao_Fechar")->click();
        });
        // Answers Yes to "use the included or selected record".
        msgs->answers = {true};
        w_<QToolButton>(w.get(), "SpeedButton1")->click();
        QCOMPARE(msgs->texts(), QStringList{"Deseja usar registro incluido ou selecionado ?"});
        QCOMPARE(msgs->boxes[0].padraoSim, true);
        // The new type took the next code after 02, and its name was stored upper-cased.
        QCOMPARE(w->cdsDados()->texto("IDTIPO"), QString("03"));
        QCOMPARE(w_<QComboBox>(w.get(), "C91J")->currentText(), QString("POSTO"));
        // Once closed, the window is no longer found by name.
        QVERIFY(!abertura::referencia("TFrm_TipoUnidade"));

        // Browsing: no question, the list is read again all the same.
        w_<QPushButton>(w.get(), "Botao_Cancelar")->click();
        exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('04', 'ARQUIVO')");
        msgs->clear();
        QTimer::singleShot(0, [] { w_<QPushButton>(abertura::referencia("TFrm_TipoUnidade"), "Botao_Fechar")->click(); });
        w_<QToolButton>(w.get(), "SpeedButton1")->click();
        QVERIFY(msgs->boxes.isEmpty());
        // The four rows SECRETARIA, ESCOLA, POSTO and ARQUIVO are read again; sorted by name,
        // ARQUIVO comes first.
        QCOMPARE(w_<QComboBox>(w.get(), "C91J")->count(), 4);
        QCOMPARE(w_<QComboBox>(w.get(), "C91J")->itemText(0), QString("ARQUIVO"));
    }

    // Closing the unit-types window at once and answering Yes: the code taken is 01 when that row
    // exists, and the zero-filled empty code "00" when it has been deleted.
    void fechadaLogoDaORegistroEmQueAbriu_data()
    {
        QTest::addColumn<bool>("existe01");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("tipo 01 existe") << true << "01";
        QTest::newRow("tipo 01 nao existe") << false << "00";
    }
    void fechadaLogoDaORegistroEmQueAbriu()
    {
        QFETCH(bool, existe01);
        QFETCH(QString, codigo);
        if (!existe01)
            exec("DELETE FROM TIPOUNIDADE WHERE IDTIPO = '01'");
        auto w = abre();
        w_<QPushButton>(w.get(), "Botao_Novo")->click();
        QTimer::singleShot(0, [] { w_<QPushButton>(abertura::referencia("TFrm_TipoUnidade"), "Botao_Fechar")->click(); });
        msgs->answers = {true};
        w_<QToolButton>(w.get(), "SpeedButton1")->click();
        QCOMPARE(msgs->texts(), QStringList{"Deseja usar registro incluido ou selecionado ?"});
        QCOMPARE(w->cdsDados()->texto("IDTIPO"), codigo);
        QCOMPARE(w_<QLineEdit>(w.get(), "C11J")->text(), codigo);
    }

    // A second opening that throws must not hand back the record from the first, successful
    // opening.
    void janelaQueFalhaAoAbrirNaoDaCodigoAntigo()
    {
        auto w = abre();
        // Opened and closed once: its record 01 is what a Yes would take.
        QTimer::singleShot(0, [] { w_<QPushButton>(abertura::referencia("TFrm_TipoUnidade"), "Botao_Fechar")->click(); });
        w_<QToolButton>(w.get(), "SpeedButton1")->click();
        // Replaces the registered factory so the next opening raises dados::Erro.
        abertura::registraJanela("TFrm_TipoUnidade", [](QWidget *) -> QDialog * {
            throw dados::Erro("falha ao criar");
        });
        w_<QPushButton>(w.get(), "Botao_Novo")->click();
        msgs->clear();
        msgs->answers = {true};
        w_<QToolButton>(w.get(), "SpeedButton1")->click();
        // The error text is shown first, and the question is still asked after it.
        QCOMPARE(msgs->texts(), (QStringList{"falha ao criar", "Deseja usar registro incluido ou selecionado ?"}));
        // No record taken over: the emptied text code is all zeros.
        QCOMPARE(w->cdsDados()->texto("IDTIPO"), QString("00"));
        // An index of -1 means the combo shows no item.
        QCOMPARE(w_<QComboBox>(w.get(), "C91J")->currentIndex(), -1);
    }

    // Return moves the focus to the next control as Tab would, and saves nothing: the record stays
    // in inserting.
    void enterVaiAoProximoControle()
    {
        auto w = abre();
        w_<QPushButton>(w.get(), "Botao_Novo")->click();
        auto *c1j = w_<QLineEdit>(w.get(), "C1J");
        c1j->setFocus();
        QTest::keyClick(c1j, Qt::Key_Return);
        QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), "C11J"));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);  // no button pressed
    }

    void buscaPorCnpjPreencheAMascara()
    {
        // A partial CPF or CNPJ is zero-filled into its mask before searching; any other column is
        // searched as typed.
        QCOMPARE(JanelaManutencao::valorBusca("CPF", "123"), QString("123.000.000-00"));
        QCOMPARE(JanelaManutencao::valorBusca("CNPJ", "12345678"), QString("12.345.678/0000-00"));
        QCOMPARE(JanelaManutencao::valorBusca("UNIDADE", "12"), QString("12"));
        // These three sort around the padded search value 12.345.678/0000-00; the row expected is
        // the first one not below it.
        const char *cnpjs[] = {"12.345.677/9999-99", "12.345.678/0001-00", "99.000.000/0001-00"};
        for (int i = 0; i < 3; ++i)
            exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE, CNPJ) VALUES (?, 'U', ?)",
                 {Value(QString::number(i + 1).rightJustified(4, '0')), Value(cnpjs[i])});
        auto w = abre();
        w->PageControl1()->setCurrentWidget(w->aba("Pesquisa"));
        QHeaderView *h = w->DBGrid1()->horizontalHeader();
        // Clicking the CNPJ header makes the typed text search that column, so the value is padded
        // as in the checks above.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, 5));
        QTest::keyClicks(w->Procura(), "12345678");
        QCOMPARE(w->cdsPesquisa()->texto("CNPJ"), QString("12.345.678/0001-00"));
        QVERIFY(msgs->boxes.isEmpty());
    }

    // The linked sector row makes the count non-zero, so the delete is cancelled with a message
    // naming the count; "\r" breaks the line in the box.
    void exclusaoContaSetores()
    {
        exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE, IDTIPO) VALUES ('0001', 'SEDE', '01')");
        exec("INSERT INTO SETORES (IDSETOR, SETOR, IDUNIDADE) VALUES ('000001', 'A', '0001')");
        auto w = abre();
        w_<QPushButton>(w.get(), "Botao_Excluir")->click();
        QCOMPARE(msgs->texts(),
                 QStringList{"Atenção, procedimento cancelado!\rExiste 1 registro vinculado a este cadastro."});
    }
};

QUORVANE_TEST_MAIN(TestJanelaManutencao)
#include "test_janela_manutencao.moc"

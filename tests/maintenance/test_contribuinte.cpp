/*
 * Tests the CPF and CNPJ helpers in `manutencao::contribuinte` through a small organisation
 * window, `JanelaOrgao`, built over the ORGAO table. The module declaration supplies the fields,
 * masks and SQL, and its data set gets number checks on change. The window binds duplicate
 * searches to the key control K1 and to the manager's CPF control C25J, and refuses to save
 * without a CPF. Each test opens the window on a fresh database with scripted message boxes, then
 * drives the buttons and the focus, and checks the texts shown, the record's state and what was
 * stored.
 */
#include "support/platform/TesteMain.h"
#include "app/uTotal.h"
#include "maintenance/Contribuinte.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include "ApoioManutencao.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using dados::Campo;
using fb::Value;
using namespace apoio;
using manutencao::Controle;
using manutencao::JanelaManutencao;
using manutencao::TipoControle;
namespace contribuinte = manutencao::contribuinte;
using contribuinte::Tipo;

namespace {

// A register keyed by its CNPJ, with a second number inside: the shape of the
// organisation's record, where the key is searched only while inserting and
// the manager's CPF reports the other record's key.
manutencao::DeclaracaoModulo moduloOrgao()
{
    manutencao::DeclaracaoModulo d;
    d.nome = "dmOrgao";
    d.tabela = "ORGAO";
    d.campos = {Campo::texto("CNPJ", 18).comoChave().comMascara(contribuinte::mascara(Tipo::CNPJ)),
                Campo::texto("ORGAO", 100), Campo::texto("GESTOR_CPF", 14).comMascara(contribuinte::mascara(Tipo::CPF))};
    d.sqlDados = {"SELECT", " A.CNPJ,", " A.ORGAO,", " A.GESTOR_CPF", "FROM", " ORGAO A", "WHERE", " A.CNPJ=:UM"};
    d.sqlPesquisa = {"SELECT", " A.CNPJ,", " A.ORGAO", "FROM", " ORGAO A", "ORDER BY", " A.CNPJ"};
    d.valoresIniciais = [](dados::RecordSet &rs) { rs.setValor("CNPJ", Value(uTotal::CnpjOrgao)); };
    return d;
}

Controle ctl(const QString &nome, const QString &campo, QRect lugar)
{
    Controle c;
    c.nome = nome;
    c.campo = campo;
    c.rotulo = campo;
    c.lugar = lugar;
    // Every control but C1J, the organisation's name, is marked digits-only.
    c.somenteDigitos = nome != "C1J";
    return c;
}

class JanelaOrgao : public JanelaManutencao
{
public:
    JanelaOrgao() : JanelaManutencao(declaracao())
    {
        // The key's search query has no :CODIGO, so a hit is always the CNPJ just typed.
        // chaveProcuradaSoAoIncluir shows it running while inserting and finding nothing while
        // changing a record.
        contribuinte::ligaBuscaDuplicado(*this, {"K1", "CNPJ", Tipo::CNPJ, "SELECT CNPJ FROM ORGAO WHERE CNPJ=:NUMERO",
                                                 {}, 0, true});
        // The CPF search leaves out the current record with `CNPJ<>:CODIGO`, so a record's own
        // unchanged CPF is no duplicate. The message reports the second selected column, the other
        // record's CNPJ.
        contribuinte::ligaBuscaDuplicado(
            *this, {"C25J", "GESTOR_CPF", Tipo::CPF,
                    "SELECT GESTOR_CPF,CNPJ FROM ORGAO WHERE GESTOR_CPF=:NUMERO AND CNPJ<>:CODIGO", "CNPJ", 1, false});
    }

protected:
    bool regrasSalvar() override
    {
        // Saving is cancelled unless GESTOR_CPF holds a number of the full masked length, 14. The
        // message is shown and focus goes to C25J, as numeroExigidoAoGravar checks.
        return contribuinte::exigeNumero(*this, "GESTOR_CPF", 14,
                                         "Atenção, procedimento cancelado! Informe CPF do Gestor.", "C25J");
    }

private:
    static manutencao::DeclaracaoJanela declaracao()
    {
        manutencao::DeclaracaoJanela j;
        j.classe = "TFrm_OrgaoTeste";
        j.titulo = "Órgão";
        j.area = {705, 300};
        j.controles = {ctl("K1", "CNPJ", {100, 30, 150, 20}), ctl("C1J", "ORGAO", {100, 70, 400, 20}),
                       ctl("C25J", "GESTOR_CPF", {100, 110, 130, 20})};
        j.colunasPesquisa = {{"CNPJ", "CNPJ", 150}, {"ORGAO", "Órgão", 350}};
        j.primeiroNovo = "K1";
        j.primeiroAlterar = "C1J";
        j.primeiraChave = Value(uTotal::CnpjOrgao);
        // Both number fields are checked whenever their value changes in the data set, including
        // values set by code, such as the initial CNPJ.
        j.criaModulo = [](QObject *owner) {
            auto *m = new manutencao::ModuloDados(moduloOrgao(), owner);
            contribuinte::verificaAoAlterar(*m->cdsDados(), "CNPJ", Tipo::CNPJ);
            contribuinte::verificaAoAlterar(*m->cdsDados(), "GESTOR_CPF", Tipo::CPF);
            return m;
        };
        return j;
    }
};

} // namespace

class TestContribuinte : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    std::unique_ptr<testing::ScriptedMessages> msgs;

    // Every test drives its own window through the shared opening helper.
    std::unique_ptr<JanelaOrgao> abre() { return apoio::abre(std::make_unique<JanelaOrgao>()); }

    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }

private slots:
    // Each test gets a new test database and a new set of scripted answers, so inserted rows and
    // recorded boxes never carry over.
    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
    }
    void cleanup()
    {
        msgs.reset();
        db.reset();
    }

    void textosEMascaras()
    {
        QCOMPARE(contribuinte::mascara(Tipo::CPF), QString("###.###.###-##"));
        // The CNPJ's shape with letters or digits in its first 12 places.
        QCOMPARE(contribuinte::mascara(Tipo::CNPJ), QString("AA.AAA.AAA/AAAA-##"));
        QCOMPARE(contribuinte::tamanho(Tipo::CPF), 14);
        QCOMPARE(contribuinte::tamanho(Tipo::CNPJ), 18);
        QCOMPARE(contribuinte::mensagemDuplicado(Tipo::CPF), QString("Atenção, CPF já cadastrado no código : "));
        QCOMPARE(contribuinte::mensagemDuplicado(Tipo::CNPJ), QString("Atenção, CNPJ já cadastrada no Código : "));
    }

    void conferenciaNaAtribuicaoDoPrograma_data()
    {
        QTest::addColumn<QString>("cnpjOrgao");
        QTest::addColumn<QStringList>("mensagens");
        QTest::addColumn<QString>("guardado");
        QTest::newRow("válido") << "11.222.333/0001-81" << QStringList{} << "11.222.333/0001-81";
        QTest::newRow("inválido") << "11.222.333/0001-80" << QStringList{"CNPJ incorreto!"} << "";
        QTest::newRow("vazio") << "" << QStringList{} << "";
    }
    void conferenciaNaAtribuicaoDoPrograma()
    {
        QFETCH(QString, cnpjOrgao);
        QFETCH(QStringList, mensagens);
        QFETCH(QString, guardado);
        // The global must be set before the window opens, because `valoresIniciais` reads it when
        // Botao_Novo starts the record.
        uTotal::CnpjOrgao = cnpjOrgao;
        auto w = abre();
        w_<QPushButton>(w.get(), "Botao_Novo")->click();
        QCOMPARE(msgs->texts(), mensagens);
        QCOMPARE(w->cdsDados()->texto("CNPJ"), guardado);
    }

    void chaveProcuradaSoAoIncluir()
    {
        exec("INSERT INTO ORGAO (CNPJ, ORGAO, GESTOR_CPF) VALUES ('11.222.333/0001-81', 'PREFEITURA', "
             "'529.982.247-25')");
        auto w = abre();
        // Changing the record and leaving its key finds nothing: the key is read-only then.
        w_<QPushButton>(w.get(), "Botao_Alterar")->click();
        // Focus moving into K1 and then out of it is what would start the search on leaving the
        // control.
        w_<QWidget>(w.get(), "K1")->setFocus();
        w_<QWidget>(w.get(), "C1J")->setFocus();
        QVERIFY(msgs->boxes.isEmpty());
        w_<QPushButton>(w.get(), "Botao_Cancelar")->click();

        // A new record with the same CNPJ: the CNPJ itself is reported; Yes opens it.
        w_<QPushButton>(w.get(), "Botao_Novo")->click();
        QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), "K1"));
        // The one scripted answer is Yes to "Deseja visualizar cadastro ?". The window then drops
        // the new record and browses the existing one, so the state is Navegando with its ORGAO
        // shown.
        msgs->answers = {true};
        w_<QWidget>(w.get(), "C1J")->setFocus();
        QCOMPARE(msgs->texts(), (QStringList{"Atenção, CNPJ já cadastrada no Código : 11.222.333/0001-81",
                                             "Deseja visualizar cadastro ?"}));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(w->cdsDados()->texto("ORGAO"), QString("PREFEITURA"));
    }

    void cpfDoGestorReportaAChaveDoOutro()
    {
        exec("INSERT INTO ORGAO (CNPJ, ORGAO, GESTOR_CPF) VALUES ('11.222.333/0001-81', 'PREFEITURA', "
             "'529.982.247-25')");
        exec("INSERT INTO ORGAO (CNPJ, ORGAO, GESTOR_CPF) VALUES ('11.444.777/0001-61', 'CAMARA', "
             "'111.444.777-35')");
        auto w = abre();
        w_<QPushButton>(w.get(), "Botao_Alterar")->click();
        // Its own CPF, left unchanged, is no duplicate.
        w_<QWidget>(w.get(), "C25J")->setFocus();
        w_<QWidget>(w.get(), "C1J")->setFocus();
        QVERIFY(msgs->boxes.isEmpty());
        // The record being changed is PREFEITURA. The CAMARA manager's 11 digits, masked, become
        // 111.444.777-35, which the CPF query finds under CNPJ 11.444.777/0001-61.
        digita(w.get(), "C25J", "11144477735");
        msgs->answers = {true};
        w_<QWidget>(w.get(), "C1J")->setFocus();
        QCOMPARE(msgs->texts().value(0), QString("Atenção, CPF já cadastrado no código : 11.444.777/0001-61"));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(w->cdsDados()->texto("ORGAO"), QString("CAMARA"));
        // After Yes the window browses CAMARA normally, with Alterar enabled again.
        QCOMPARE(w_<QPushButton>(w.get(), "Botao_Alterar")->isEnabled(), true);
    }

    void numeroExigidoAoGravar()
    {
        auto w = abre();
        // Only the name is typed, so the mask-length rule in `regrasSalvar` refuses the save.
        w_<QPushButton>(w.get(), "Botao_Novo")->click();
        digita(w.get(), "C1J", "prefeitura");
        w_<QPushButton>(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), QStringList{"Atenção, procedimento cancelado! Informe CPF do Gestor."});
        QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), "C25J"));
        // The number still in the focused control counts: it is handed over first.
        msgs->clear();
        digita(w.get(), "C25J", "52998224725");
        w_<QPushButton>(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        // The CPF is stored in its masked form.
        QCOMPARE(db->connection().select("SELECT GESTOR_CPF FROM ORGAO").at(0, 0).toString(),
                 QString("529.982.247-25"));
    }

    void saidaDaJanelaNaoProcura()
    {
        exec("INSERT INTO ORGAO (CNPJ, ORGAO) VALUES ('11.222.333/0001-81', 'PREFEITURA')");
        auto w = abre();
        w_<QPushButton>(w.get(), "Botao_Novo")->click();
        // The window losing activation (to a message box, say) is no exit.
        QFocusEvent desativa(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(w_<QWidget>(w.get(), "K1"), &desativa);
        QVERIFY(msgs->boxes.isEmpty());
        msgs->answers = {false};
        QFocusEvent sai(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w_<QWidget>(w.get(), "K1"), &sai);
        // A tab away does search: the duplicate text and the question make two boxes. With No as
        // the answer, the CNPJ is left empty.
        QCOMPARE(msgs->texts().size(), 2);
        QVERIFY(w->cdsDados()->valor("CNPJ").isNull());
    }
};

QUORVANE_TEST_MAIN(TestContribuinte)
#include "test_contribuinte.moc"

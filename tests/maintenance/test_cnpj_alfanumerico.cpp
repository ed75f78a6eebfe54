// The alphanumeric CNPJ in the register windows, typed key by key as a clerk
// does: letters in capitals in the first twelve places, digits only in the
// check digits, a refused key told with the text kept, the number saved as
// shown and found again by the search page and by the duplicate search.
#include "support/platform/TesteMain.h"
#include "app/Abertura.h"
#include "app/uTotal.h"
#include "maintenance/Contribuinte.h"
#include "maintenance/Frm_Orgao.h"
#include "maintenance/Pessoas.h"
#include "maintenance/UnidadesSetores.h"
#include "platform/widgets/ControlesDados.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include "ApoioManutencao.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using fb::Value;
using namespace apoio;
using manutencao::JanelaManutencao;
namespace contribuinte = manutencao::contribuinte;

namespace {

const QString Exemplo = "12.ABC.345/01DE-35";  // the Receita's own example
const QString Visualizar = "Deseja visualizar cadastro ?";
const int Atraso = 5;  // milliseconds between keys

QString recusaLetra(const QString &c)
{
    return "Atenção, o CNPJ não aceita a letra \"" + c
           + "\" nas duas últimas posições: os dígitos verificadores são só números!";
}

QString recusaCaractere(const QString &c)
{
    return "Atenção, o CNPJ não aceita o caractere \"" + c + "\": digite só letras de A a Z e números!";
}

// One key as the keyboard sends it; keyClicks takes only ASCII, so a letter
// like "Ç" goes as a key event with its text.
void tecla(QWidget *w, QChar c)
{
    if (c.unicode() < 128)
        QTest::keyClick(w, c.toLatin1(), Qt::NoModifier, Atraso);
    else
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier, Atraso);
}

void teclas(QWidget *w, const QString &texto)
{
    for (QChar c : texto)
        tecla(w, c);
}

// Empties the box with the keyboard and types the text.
void digitaNaCaixa(QWidget *janela, const QString &nome, const QString &texto)
{
    auto *e = w_<QLineEdit>(janela, nome);
    e->setFocus(Qt::TabFocusReason);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier, Atraso);
    QTest::keyClick(e, Qt::Key_Backspace, Qt::NoModifier, Atraso);
    QTest::keyClick(e, Qt::Key_Home, Qt::NoModifier, Atraso);
    QTest::keyClicks(e, texto, Qt::NoModifier, Atraso);
}

void escolhe(QWidget *w, const char *nome, const QString &item)
{
    auto *c = w_<QComboBox>(w, nome);
    c->setFocus(Qt::TabFocusReason);
    const int i = c->findText(item);
    QVERIFY2(i >= 0, qPrintable(item));
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// Answers the boxes as a person would: a real window takes the activation
// (and the focus) while the box is up, and gives it back when it closes.
class CaixasDeVerdade
{
public:
    explicit CaixasDeVerdade(QWidget *janela) : m_janela(janela)
    {
        mensagens::instalaResponder([this](const mensagens::Caixa &c) {
            textos << c.texto;
            QWidget caixa;
            caixa.setWindowTitle(c.titulo);
            caixa.resize(200, 80);
            caixa.show();
            ativa(&caixa);
            caixa.hide();
            ativa(m_janela);
            return c.tipo == mensagens::Tipo::Pergunta ? (respostas.isEmpty() ? true : respostas.takeFirst()) : true;
        });
    }
    ~CaixasDeVerdade() { mensagens::removeResponder(); }

    QStringList textos;
    QList<bool> respostas;

private:
    QWidget *m_janela;
};

} // namespace

class TestCnpjAlfanumerico : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    std::unique_ptr<testing::ScriptedMessages> msgs;

    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }
    fb::ResultSet select(const QString &sql, const fb::Params &p = {}) { return db->connection().select(sql, p); }

    std::unique_ptr<JanelaManutencao> abreJanela(const QString &classe)
    {
        std::unique_ptr<JanelaManutencao> w;
        if (classe == "TFrm_Fornecedores")
            w = std::make_unique<TFrm_Fornecedores>();
        else if (classe == "TFrm_Requisitantes")
            w = std::make_unique<TFrm_Requisitantes>();
        else if (classe == "TFrm_Unidades")
            w = std::make_unique<TFrm_Unidades>();
        else
            w = std::make_unique<TFrm_Orgao>();
        return apoio::abre(std::move(w));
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

    void mascara()
    {
        QCOMPARE(contribuinte::mascara(contribuinte::Tipo::CNPJ), QString("AA.AAA.AAA/AAAA-##"));
        QCOMPARE(controles::mascaraQt("AA.AAA.AAA/AAAA-##"), QString(">NN.NNN.NNN/NNNN-99; "));
        // The numeric masks are as they were.
        QCOMPARE(controles::mascaraQt("###.###.###-##"), QString("999.999.999-99; "));
        QCOMPARE(JanelaManutencao::valorBusca("CNPJ", "12abc"), QString("12.ABC.000/0000-00"));
        QCOMPARE(JanelaManutencao::valorBusca("CNPJ", "12.ABC.345/01DE-35"), Exemplo);
        QCOMPARE(JanelaManutencao::valorBusca("CNPJ", "12345678"), QString("12.345.678/0000-00"));
    }

    // Typed in small letters, with its punctuation: saved in capitals as
    // shown, found by the search page, and a second supplier with it gets the
    // duplicate question, on leaving the box and again at the save.
    void fornecedorDigitadoEmMinusculas()
    {
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ) VALUES "
             "('000001', 'ALFA', 'J', '11.444.777/0001-61')");
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ) VALUES "
             "('000002', 'BETA', 'J', '12.345.678/0001-95')");
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ) VALUES "
             "('000004', 'DELTA', 'J', '99.999.999/0001-91')");
        auto w = abreJanela("TFrm_Fornecedores");
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("000005"));
        auto *c11 = w_<QLineEdit>(w.get(), "C11");
        c11->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(c11, "12.abc.345/01de-35", Qt::NoModifier, Atraso);
        QCOMPARE(c11->displayText(), Exemplo);
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        digitaNaCaixa(w.get(), "C1J", "suprimentos alfa nova");
        escolhe(w.get(), "C2", "J");
        QCOMPARE(w->cdsDados()->texto("CNPJ"), Exemplo);
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        auto r = select("SELECT IDFORNECEDOR, TIPO, CNPJ, CHAR_LENGTH(CNPJ) FROM FORNECEDORES WHERE FORNECEDOR = ?",
                        {Value("SUPRIMENTOS ALFA NOVA")});
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 0).toString(), QString("000005"));
        QCOMPARE(r.at(0, 1).toString(), QString("J"));
        QCOMPARE(r.at(0, 2).toString(), Exemplo);
        QCOMPARE(r.at(0, 3).toInt(), 18);
        // Shown with its letters while browsing.
        QCOMPARE(c11->displayText(), Exemplo);

        // The search page ordered by CNPJ follows the letters as typed.
        w->PageControl1()->setCurrentWidget(w->aba("Pesquisa"));
        QHeaderView *h = w->DBGrid1()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(3) + 5, 5));
        QCOMPARE(w->cdsPesquisa()->campoOrdem().toUpper(), QString("CNPJ"));
        QTest::keyClicks(w->Procura(), "12", Qt::NoModifier, Atraso);
        QCOMPARE(w->cdsPesquisa()->texto("IDFORNECEDOR"), QString("000002"));
        QTest::keyClicks(w->Procura(), "abc", Qt::NoModifier, Atraso);
        QCOMPARE(w->cdsPesquisa()->texto("IDFORNECEDOR"), QString("000005"));
        QTest::keyClicks(w->Procura(), "34501de35", Qt::NoModifier, Atraso);
        QCOMPARE(w->cdsPesquisa()->texto("CNPJ"), Exemplo);
        QVERIFY(msgs->boxes.isEmpty());
        QTest::keyClick(w->Procura(), Qt::Key_Return);
        QCOMPARE(w->PageControl1()->currentWidget(), w->aba("Cadastro"));
        QCOMPARE(w->cdsDados()->texto("IDFORNECEDOR"), QString("000005"));

        // A second supplier with the same number, typed bare: leaving the box finds it.
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("000006"));
        digitaNaCaixa(w.get(), "C11", "12abc34501de35");
        QCOMPARE(c11->displayText(), Exemplo);
        msgs->answers = {false};
        QTest::keyClick(c11, Qt::Key_Tab, Qt::NoModifier, Atraso);
        QCOMPARE(msgs->texts(), (QStringList{"Atenção, CNPJ já cadastrada no Código : 000005", Visualizar}));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        QVERIFY(w->cdsDados()->valor("CNPJ").isNull());

        // Typed again and saved with the focus still in the box: the save asks again.
        msgs->clear();
        digitaNaCaixa(w.get(), "C1J", "outra alfa");
        escolhe(w.get(), "C2", "J");
        digitaNaCaixa(w.get(), "C11", "12ABC34501DE35");
        msgs->answers = {true};
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), (QStringList{"Atenção, CNPJ já cadastrada no Código : 000005", Visualizar}));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("000005"));
        QCOMPARE(c11->displayText(), Exemplo);
        QCOMPARE(select("SELECT COUNT(*) FROM FORNECEDORES").at(0, 0).toInt(), 4);
    }

    // A refused key is told where it is typed, naming it; the text stays,
    // even while a real box holds the activation, and typing goes on.
    void teclaRecusada_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("recusada");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("mostrado");  // the box after the refusal
        QTest::addColumn<QString>("depois");
        QTest::newRow("letra no 1º dígito verificador")
            << "12abc34501de" << "x" << recusaLetra("x") << "12.ABC.345/01DE-  " << "35";
        QTest::newRow("letra no 2º dígito verificador")
            << "12abc34501de3" << "B" << recusaLetra("B") << "12.ABC.345/01DE-3 " << "5";
        QTest::newRow("símbolo") << "12ab" << "#" << recusaCaractere("#") << "12.AB .   /    -  " << "c34501de35";
        QTest::newRow("branco") << "12abc" << " " << recusaCaractere(" ") << "12.ABC.   /    -  " << "34501de35";
        QTest::newRow("Ç") << "12ab" << "Ç" << recusaCaractere("Ç") << "12.AB .   /    -  " << "c34501de35";
        QTest::newRow("é") << "12abc34501d" << "é" << recusaCaractere("é") << "12.ABC.345/01D -  " << "e35";
    }
    void teclaRecusada()
    {
        QFETCH(QString, antes);
        QFETCH(QString, recusada);
        QFETCH(QString, mensagem);
        QFETCH(QString, mostrado);
        QFETCH(QString, depois);
        auto w = abreJanela("TFrm_Fornecedores");
        msgs.reset();
        CaixasDeVerdade caixas(w.get());
        botao(w.get(), "Botao_Novo")->click();
        auto *c11 = w_<QLineEdit>(w.get(), "C11");
        c11->setFocus(Qt::TabFocusReason);
        teclas(c11, antes);
        QVERIFY(caixas.textos.isEmpty());
        teclas(c11, recusada);
        QCOMPARE(caixas.textos, QStringList{mensagem});
        QCOMPARE(c11->displayText(), mostrado);
        QCOMPARE(w->focusWidget(), c11);
        // Nothing reached the record while the box was up.
        QVERIFY(w->cdsDados()->valor("CNPJ").isNull());
        teclas(c11, depois);
        QCOMPARE(c11->displayText(), Exemplo);
        QTest::keyClick(c11, Qt::Key_Tab, Qt::NoModifier, Atraso);
        QCOMPARE(caixas.textos, QStringList{mensagem});
        QCOMPARE(w->cdsDados()->texto("CNPJ"), Exemplo);
    }

    // The same typing in every window that holds a CNPJ.
    void todasAsJanelas_data()
    {
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("controle");
        QTest::newRow("requisitantes") << "TFrm_Requisitantes" << "C11";
        QTest::newRow("unidades") << "TFrm_Unidades" << "C150J";
        QTest::newRow("órgão") << "TFrm_Orgao" << "K1";
    }
    void todasAsJanelas()
    {
        QFETCH(QString, classe);
        QFETCH(QString, controle);
        auto w = abreJanela(classe);
        botao(w.get(), "Botao_Novo")->click();
        auto *e = w_<QLineEdit>(w.get(), controle);
        digitaNaCaixa(w.get(), controle, "12abc34501de3");
        tecla(e, 'F');
        QCOMPARE(msgs->texts(), QStringList{recusaLetra("F")});
        QCOMPARE(e->displayText(), QString("12.ABC.345/01DE-3 "));
        tecla(e, '5');
        QTest::keyClick(e, Qt::Key_Tab, Qt::NoModifier, Atraso);
        QCOMPARE(msgs->texts(), QStringList{recusaLetra("F")});
        QCOMPARE(w->cdsDados()->texto("CNPJ"), Exemplo);
        // A wrong check digit gives the check's own message.
        msgs->clear();
        digitaNaCaixa(w.get(), controle, "12abc34501de36");
        QTest::keyClick(e, Qt::Key_Tab, Qt::NoModifier, Atraso);
        QCOMPARE(msgs->texts(), QStringList{"CNPJ incorreto!"});
        QVERIFY(w->cdsDados()->valor("CNPJ").isNull());
        botao(w.get(), "Botao_Cancelar")->click();
    }

    // Numbers stored before the change still show and search as they did.
    void numeroAntigoInalterado()
    {
        exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE, CNPJ) VALUES ('0001', 'SEDE', '11.222.333/0001-81')");
        auto w = abreJanela("TFrm_Unidades");
        QCOMPARE(w_<QLineEdit>(w.get(), "C150J")->displayText(), QString("11.222.333/0001-81"));
        botao(w.get(), "Botao_Alterar")->click();
        auto *e = w_<QLineEdit>(w.get(), "C150J");
        e->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e, Qt::Key_Tab, Qt::NoModifier, Atraso);
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(w->cdsDados()->texto("CNPJ"), QString("11.222.333/0001-81"));
        botao(w.get(), "Botao_Cancelar")->click();
    }
};

QUORVANE_TEST_MAIN(TestCnpjAlfanumerico)
#include "test_cnpj_alfanumerico.moc"

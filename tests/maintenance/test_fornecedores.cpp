#include "support/platform/TesteMain.h"
#include "app/Abertura.h"
#include "app/uTotal.h"
#include "maintenance/Contribuinte.h"
#include "maintenance/Pessoas.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include "ApoioManutencao.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using fb::Value;
using namespace apoio;
using manutencao::JanelaManutencao;

namespace {

const QString Stamp = "529.982.247-25 - USUARIO DE TESTE";
const QString Visualizar = "Deseja visualizar cadastro ?";
const QString InformeCpf = "Atenção, procedimento cancelado! Informe CPF.";
const QString InformeCnpj = "Atenção, procedimento cancelado! Informe CNPJ.";

void escolhe(QWidget *w, const char *nome, const QString &item)
{
    auto *c = w_<QComboBox>(w, nome);
    const int i = c->findText(item);
    QVERIFY2(i >= 0, qPrintable(item));
    c->setCurrentIndex(i);
    emit c->activated(i);
}

struct Tabela
{
    QString classe, tabela, codigo, nome, titulo;
};

Tabela fornecedores() { return {"TFrm_Fornecedores", "FORNECEDORES", "IDFORNECEDOR", "FORNECEDOR", "Fornecedores"}; }
Tabela requisitantes()
{
    return {"TFrm_Requisitantes", "REQUISITANTES", "IDREQUISITANTE", "REQUISITANTE", "Requisitantes"};
}
Tabela tabela(const QString &classe) { return classe == "TFrm_Fornecedores" ? fornecedores() : requisitantes(); }

} // namespace

class TestFornecedores : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    std::unique_ptr<testing::ScriptedMessages> msgs;

    std::unique_ptr<JanelaManutencao> abre(const QString &classe = "TFrm_Fornecedores")
    {
        std::unique_ptr<JanelaManutencao> w;
        if (classe == "TFrm_Fornecedores")
            w = std::make_unique<TFrm_Fornecedores>();
        else
            w = std::make_unique<TFrm_Requisitantes>();
        return apoio::abre(std::move(w));
    }

    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }
    fb::ResultSet select(const QString &sql, const fb::Params &p = {}) { return db->connection().select(sql, p); }
    int conta(const QString &tabela) { return select("SELECT COUNT(*) FROM " + tabela).at(0, 0).toInt(); }

    void insere(const Tabela &t, const QString &codigo, const QString &nome, const QString &cpf = {},
                const QString &cnpj = {}, const QString &tipo = "F")
    {
        exec(QString("INSERT INTO %1 (%2, %3, TIPO, CPF, CNPJ) VALUES (?, ?, ?, ?, ?)").arg(t.tabela, t.codigo, t.nome),
             {Value(codigo), Value(nome), tipo.isEmpty() ? Value() : Value(tipo), cpf.isEmpty() ? Value() : Value(cpf),
              cnpj.isEmpty() ? Value() : Value(cnpj)});
    }

    // Moves the focus on, which hands the text over and runs the exit handler.
    void sai(QWidget *w, const QString &para = "C1J") { w_<QWidget>(w, para)->setFocus(); }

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

    void janelaVaziaENovo_data()
    {
        QTest::addColumn<QString>("classe");
        QTest::newRow("fornecedores") << "TFrm_Fornecedores";
        QTest::newRow("requisitantes") << "TFrm_Requisitantes";
    }
    void janelaVaziaENovo()
    {
        QFETCH(QString, classe);
        const Tabela t = tabela(classe);
        auto w = abre(classe);
        QCOMPARE(w->windowTitle(), t.titulo);
        QCOMPARE(w->size(), QSize(707, 458));
        QCOMPARE(botoes(w.get()), QString("N----F"));
        QCOMPARE(w_<QLineEdit>(w.get(), "C10J")->isReadOnly(), true);

        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(w->windowTitle(), t.titulo + " - Incluindo");
        QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("000001"));
        QCOMPARE(w_<QComboBox>(w.get(), "C2")->currentText(), QString("F"));
        QCOMPARE(w_<QComboBox>(w.get(), "C23")->currentIndex(), -1);  // no state yet
        QCOMPARE(w_<QLineEdit>(w.get(), "DBEdit1")->text(), Stamp);
        QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), "C10J"));
        QVERIFY(msgs->boxes.isEmpty());
        // Both numbers are editable whatever the type.
        QVERIFY(!w_<QLineEdit>(w.get(), "C10J")->isReadOnly());
        QVERIFY(!w_<QLineEdit>(w.get(), "C11")->isReadOnly());

        // "&Alterar" also starts on the CPF.
        digita(w.get(), "C1J", "x");
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), QStringList{InformeCpf});
        w_<QComboBox>(w.get(), "C2")->setFocus();
        escolhe(w.get(), "C2", "J");
        digita(w.get(), "C11", "11444777000161");
        sai(w.get());
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        botao(w.get(), "Botao_Alterar")->click();
        QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), "C10J"));
    }

    void gravaTudoEmMaiusculas()
    {
        auto w = abre();
        botao(w.get(), "Botao_Novo")->click();
        digita(w.get(), "C10J", "52998224725");
        digita(w.get(), "C1J", "loja do zé");
        digita(w.get(), "C12", "rua das flores");
        digita(w.get(), "C14", "12a");
        digita(w.get(), "C15", "sala 2");
        digita(w.get(), "C16", "centro");
        digita(w.get(), "C17", "01310100");
        digita(w.get(), "C18", "são paulo");
        w_<QWidget>(w.get(), "C23")->setFocus();
        escolhe(w.get(), "C23", "SP");
        digita(w.get(), "C19", "011");
        digita(w.get(), "C30", "33334444");
        digita(w.get(), "C31", "011");
        digita(w.get(), "C20", "999998888");
        digita(w.get(), "C120", "contato@loja.com.br");
        digita(w.get(), "C21", "www.loja.com.br");
        sai(w.get());
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(w->windowTitle(), QString("Fornecedores"));
        auto r = select("SELECT IDFORNECEDOR, FORNECEDOR, TIPO, CPF, CNPJ, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CEP,"
                        " CIDADE, UF, DDDTELEFONE, TELEFONE, DDDCELULAR, CELULAR, EMAIL, SITE, DIGITADO, ALTERADO"
                        " FROM FORNECEDORES");
        QCOMPARE(r.size(), 1);
        const QStringList esperado{"000001",       "LOJA DO ZÉ", "F",         "529.982.247-25", "",
                                   "RUA DAS FLORES", "12A",      "SALA 2",    "CENTRO",         "01310-100",
                                   "SÃO PAULO",    "SP",         "011",       "33334444",       "011",
                                   "999998888",    "CONTATO@LOJA.COM.BR", "WWW.LOJA.COM.BR", Stamp, ""};
        for (int i = 0; i < esperado.size(); ++i)
            QCOMPARE(r.at(0, i).toString(), esperado[i]);
        QVERIFY(r.at(0, 4).isNull());
    }

    void ordemDeTabulacao()
    {
        auto w = abre();
        botao(w.get(), "Botao_Novo")->click();
        const QStringList esperado{"C10J", "C11", "C1J",  "C2",  "C12", "C14",  "C15", "C16", "C17", "C18",
                                   "C23",  "C19", "C30",  "C31", "C20", "C120", "C21", "Botao_Salvar", "Botao_Novo",
                                   "Botao_Alterar"};
        QStringList visto;
        QWidget *atual = w_<QWidget>(w.get(), "C10J");
        for (int passos = 0; visto.size() < esperado.size() && passos < 200; ++passos) {
            if ((atual->focusPolicy() & Qt::TabFocus) && atual->isVisibleTo(w.get()) && !atual->objectName().isEmpty())
                visto << atual->objectName();
            atual = atual->nextInFocusChain();
        }
        QCOMPARE(visto, esperado);
    }

    void filtroDeTeclas_data()
    {
        QTest::addColumn<QString>("controle");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("CPF") << "C10J" << "123.4  .   -  ";
        // The alphanumeric CNPJ: letters (in capitals) in its first 12 places.
        QTest::newRow("CNPJ") << "C11" << "1A.23B.4  /    -  ";
    }
    void filtroDeTeclas()
    {
        QFETCH(QString, controle);
        QFETCH(QString, mostrado);
        auto w = abre();
        botao(w.get(), "Botao_Novo")->click();
        // Dots, dashes and slashes are the mask's, dropped unremarked (and the
        // CPF's letters too); the rest fills from the left.
        digita(w.get(), controle, "1a.2-3/b4");
        QCOMPARE(w_<QLineEdit>(w.get(), controle)->displayText(), mostrado);
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
    }

    void numeroConferidoAoSair_data()
    {
        QTest::addColumn<QString>("controle");
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<QString>("mensagem");   // empty: accepted
        QTest::addColumn<QString>("guardado");   // the field afterwards
        QTest::newRow("CPF válido") << "C10J" << "52998224725" << "" << "529.982.247-25";
        QTest::newRow("CPF incompleto") << "C10J" << "529982" << "CPF incorreto!" << "";
        QTest::newRow("CPF de dígitos iguais") << "C10J" << "11111111111" << "CPF incorreto!" << "";
        QTest::newRow("CPF com dígito errado") << "C10J" << "52998224726" << "CPF incorreto!" << "";
        QTest::newRow("CNPJ válido") << "C11" << "11444777000161" << "" << "11.444.777/0001-61";
        QTest::newRow("CNPJ de zeros") << "C11" << "00000000000000" << "" << "00.000.000/0000-00";
        QTest::newRow("CNPJ com dígito errado") << "C11" << "11222333000182" << "CNPJ incorreto!" << "";
        QTest::newRow("CNPJ incompleto") << "C11" << "1122" << "CNPJ incorreto!" << "";
    }
    void numeroConferidoAoSair()
    {
        QFETCH(QString, controle);
        QFETCH(QString, digitos);
        QFETCH(QString, mensagem);
        QFETCH(QString, guardado);
        auto w = abre();
        botao(w.get(), "Botao_Novo")->click();
        digita(w.get(), controle, digitos);
        sai(w.get());
        // One message only: clearing the field does not report it again, and
        // the duplicate search that follows finds nothing.
        QCOMPARE(msgs->texts(), mensagem.isEmpty() ? QStringList{} : QStringList{mensagem});
        if (!mensagem.isEmpty())
            QCOMPARE(msgs->boxes[0].tipo, mensagens::Tipo::Informacao);
        const QString campo = controle == "C10J" ? "CPF" : "CNPJ";
        QCOMPARE(w->cdsDados()->texto(campo), guardado);
        QVERIFY(guardado.isEmpty() == w->cdsDados()->valor(campo).isNull());
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
    }

    void cpfDuplicado_data()
    {
        QTest::addColumn<bool>("visualizar");
        QTest::newRow("sim") << true;
        QTest::newRow("não") << false;
    }
    void cpfDuplicado()
    {
        QFETCH(bool, visualizar);
        insere(fornecedores(), "000001", "PRIMEIRO", "529.982.247-25");
        insere(fornecedores(), "000002", "SEGUNDO");
        insere(fornecedores(), "000003", "TERCEIRO", "111.444.777-35");
        auto w = abre();
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("000004"));
        digita(w.get(), "C10J", "11144477735");
        msgs->answers = {visualizar};
        sai(w.get());
        QCOMPARE(msgs->texts(), (QStringList{"Atenção, CPF já cadastrado no código : 000003", Visualizar}));
        QCOMPARE(msgs->boxes[0].tipo, mensagens::Tipo::Informacao);
        QCOMPARE(msgs->boxes[1].tipo, mensagens::Tipo::Pergunta);
        QCOMPARE(msgs->boxes[1].padraoSim, false);
        QCOMPARE(msgs->boxes[1].titulo, uTotal::NomeSistema);
        msgs->clear();
        if (visualizar) {
            // The other record in browse state; the new one is gone.
            QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
            QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("000003"));
            QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("TERCEIRO"));
            QCOMPARE(w_<QLineEdit>(w.get(), "C10J")->text(), QString("111.444.777-35"));
            QCOMPARE(w->windowTitle(), QString("Fornecedores"));
            QCOMPARE(botoes(w.get()), QString("N-A-EF"));
            QVERIFY(w_<QLineEdit>(w.get(), "C10J")->isReadOnly());
        } else {
            // Still inserting, the CPF emptied; a type "F" record cannot be saved so.
            QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
            QVERIFY(w->cdsDados()->valor("CPF").isNull());
            QCOMPARE(w_<QLineEdit>(w.get(), "C10J")->displayText(), QString("   .   .   -  "));
            QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), "C1J"));
            QTest::keyClicks(w_<QLineEdit>(w.get(), "C1J"), "quarto");
            botao(w.get(), "Botao_Salvar")->click();
            QCOMPARE(msgs->texts(), QStringList{InformeCpf});
            QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), "C10J"));
            QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        }
        QCOMPARE(conta("FORNECEDORES"), 3);
    }

    void cnpjDuplicadoAoAlterar()
    {
        const Tabela t = requisitantes();
        insere(t, "000001", "ESCOLA A", {}, "11.444.777/0001-61", "J");
        insere(t, "000002", "ESCOLA B", {}, "12.345.678/0001-95", "J");
        auto w = abre(t.classe);
        botao(w.get(), "Botao_Alterar")->click();
        // Leaving its own numbers unchanged reports nothing.
        w_<QWidget>(w.get(), "C11")->setFocus();
        sai(w.get());
        QVERIFY(msgs->boxes.isEmpty());

        digita(w.get(), "C11", "12345678000195");
        msgs->answers = {false};
        sai(w.get());
        QCOMPARE(msgs->texts(), (QStringList{"Atenção, CNPJ já cadastrada no Código : 000002", Visualizar}));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Editando);
        QVERIFY(w->cdsDados()->valor("CNPJ").isNull());
        msgs->clear();
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), QStringList{InformeCnpj});
        QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), "C11"));
        botao(w.get(), "Botao_Cancelar")->click();
        QCOMPARE(select("SELECT CNPJ FROM REQUISITANTES WHERE IDREQUISITANTE = '000001'").at(0, 0).toString(),
                 QString("11.444.777/0001-61"));
    }

    void tipoDePessoaDecideONumero_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("mensagem");  // empty: saved
        QTest::addColumn<QString>("foco");
        QTest::newRow("F com CPF") << "F" << "52998224725" << "" << "" << "";
        QTest::newRow("F só com CNPJ") << "F" << "" << "11444777000161" << InformeCpf << "C10J";
        QTest::newRow("J sem números") << "J" << "" << "" << InformeCnpj << "C11";
        QTest::newRow("J só com CPF") << "J" << "52998224725" << "" << InformeCnpj << "C11";
        QTest::newRow("J com CNPJ") << "J" << "" << "11444777000161" << "" << "";
        QTest::newRow("os dois números") << "J" << "52998224725" << "11444777000161" << "" << "";
    }
    void tipoDePessoaDecideONumero()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, cpf);
        QFETCH(QString, cnpj);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        auto w = abre();
        botao(w.get(), "Botao_Novo")->click();
        if (!cpf.isEmpty())
            digita(w.get(), "C10J", cpf);
        if (!cnpj.isEmpty())
            digita(w.get(), "C11", cnpj);
        digita(w.get(), "C1J", "nome");
        w_<QWidget>(w.get(), "C2")->setFocus();
        escolhe(w.get(), "C2", tipo);
        botao(w.get(), "Botao_Salvar")->click();
        if (mensagem.isEmpty()) {
            QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
            auto r = select("SELECT TIPO, CPF, CNPJ FROM FORNECEDORES");
            QCOMPARE(r.size(), 1);
            QCOMPARE(r.at(0, 0).toString(), tipo);
            QCOMPARE(r.at(0, 1).isNull(), cpf.isEmpty());
            QCOMPARE(r.at(0, 2).isNull(), cnpj.isEmpty());
        } else {
            QCOMPARE(msgs->texts(), QStringList{mensagem});
            QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), foco));
            QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
            // Changing the type cleared neither number.
            QCOMPARE(w->cdsDados()->valor("CPF").isNull(), cpf.isEmpty());
            QCOMPARE(conta("FORNECEDORES"), 0);
        }
    }

    void registroAntigoSemTipoGrava()
    {
        insere(fornecedores(), "000001", "ANTIGO", {}, {}, {});
        auto w = abre();
        botao(w.get(), "Botao_Alterar")->click();
        digita(w.get(), "C1J", "antigo renovado");
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(select("SELECT FORNECEDOR FROM FORNECEDORES").at(0, 0).toString(), QString("ANTIGO RENOVADO"));
    }

    void duplicadoSoNaPropriaTabela()
    {
        insere(requisitantes(), "000001", "JOSE", "111.444.777-35");
        insere(fornecedores(), "000001", "LOJA", {}, "11.444.777/0001-61", "J");
        auto w = abre("TFrm_Fornecedores");
        botao(w.get(), "Botao_Novo")->click();
        digita(w.get(), "C10J", "11144477735");
        digita(w.get(), "C1J", "jose fornecedor");
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(select("SELECT COUNT(*) FROM FORNECEDORES WHERE CPF = '111.444.777-35'").at(0, 0).toInt(), 1);
    }

    void outraEstacao()
    {
        // A number stored by another station before the control is left is found...
        auto outra = db->secondStation();
        auto w = abre();
        botao(w.get(), "Botao_Novo")->click();
        outra->execute("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, CPF) VALUES ('000009', 'OUTRA', "
                       "'111.444.777-35')");
        digita(w.get(), "C10J", "11144477735");
        msgs->answers = {false};
        sai(w.get());
        QCOMPARE(msgs->texts().value(0), QString("Atenção, CPF já cadastrado no código : 000009"));

        // ...and one stored after it is found again by the save.
        msgs->clear();
        digita(w.get(), "C10J", "12345678909");
        digita(w.get(), "C1J", "meu");
        QVERIFY(msgs->boxes.isEmpty());
        outra->execute("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, CPF) VALUES ('000010', 'OUTRA 2', "
                       "'123.456.789-09')");
        msgs->answers = {false};
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), (QStringList{"Atenção, CPF já cadastrado no código : 000010", Visualizar}));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        QCOMPARE(select("SELECT COUNT(*) FROM FORNECEDORES WHERE CPF = '123.456.789-09'").at(0, 0).toInt(), 1);
    }

    void exclusao_data()
    {
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QStringList>("documentos");  // INSERTs naming record 000001
        QTest::addColumn<QString>("recusa");           // empty: deleted after the question
        QTest::newRow("fornecedor em duas entradas")
            << "TFrm_Fornecedores"
            << QStringList{"INSERT INTO ENTRADAS (I_REGISTRO, IDFORNECEDOR) VALUES (1, '000001')",
                           "INSERT INTO ENTRADAS (I_REGISTRO, IDFORNECEDOR) VALUES (2, '000001')"}
            << "Atenção, procedimento cancelado!\rExistem 2 registros vinculados a este cadastro.";
        QTest::newRow("requisitante em uma saída")
            << "TFrm_Requisitantes"
            << QStringList{"INSERT INTO SAIDAS (I_REGISTRO, IDREQUISITANTE) VALUES (1, '000001')"}
            << "Atenção, procedimento cancelado!\rExiste 1 registro vinculado a este cadastro.";
        QTest::newRow("requisitante só em requisições")
            << "TFrm_Requisitantes"
            << QStringList{"INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE) VALUES (1, '000001')",
                           "INSERT INTO ENTRADAS (I_REGISTRO, IDFORNECEDOR) VALUES (1, '000001')"}
            << "";
        QTest::newRow("fornecedor só de requisitante homônimo")
            << "TFrm_Fornecedores"
            << QStringList{"INSERT INTO SAIDAS (I_REGISTRO, IDREQUISITANTE) VALUES (1, '000001')"} << "";
    }
    void exclusao()
    {
        QFETCH(QString, classe);
        QFETCH(QStringList, documentos);
        QFETCH(QString, recusa);
        const Tabela t = tabela(classe);
        insere(t, "000001", "UM");
        for (const QString &sql : documentos)
            exec(sql);
        auto w = abre(classe);
        msgs->answers = {true};
        botao(w.get(), "Botao_Excluir")->click();
        if (recusa.isEmpty()) {
            QCOMPARE(msgs->texts(), QStringList{"Confirma a exclusão ?"});
            QCOMPARE(conta(t.tabela), 0);
            QCOMPARE(botoes(w.get()), QString("N----F"));
        } else {
            QCOMPARE(msgs->texts(), QStringList{recusa});
            QCOMPARE(conta(t.tabela), 1);
            QCOMPARE(botoes(w.get()), QString("N-A-EF"));
        }
    }

    void pesquisa_data()
    {
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("nome") << 1 << "MA" << "000002";
        QTest::newRow("CPF 123") << 2 << "123" << "000003";
        QTest::newRow("CPF 5") << 2 << "5" << "000001";
        QTest::newRow("CNPJ 12345678") << 3 << "12345678" << "000002";
    }
    void pesquisa()
    {
        QFETCH(int, coluna);
        QFETCH(QString, digitado);
        QFETCH(QString, codigo);
        // Written in lower case by another program: listed in capitals.
        insere(fornecedores(), "000001", "zeca", "529.982.247-25", "11.444.777/0001-61");
        insere(fornecedores(), "000002", "maria", "111.444.777-35", "12.345.678/0001-95");
        insere(fornecedores(), "000003", "ana", "123.456.789-09", "99.999.999/0001-91");
        auto w = abre();
        w->PageControl1()->setCurrentWidget(w->aba("Pesquisa"));
        auto *m = w->DBGrid1()->model();
        QCOMPARE(m->columnCount(), 4);
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("Fornecedor"));
        QCOMPARE(m->index(0, 1).data().toString(), QString("ZECA"));
        QCOMPARE(m->index(1, 2).data().toString(), QString("111.444.777-35"));
        QHeaderView *h = w->DBGrid1()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(coluna) + 5, 5));
        QTest::keyClicks(w->Procura(), digitado);
        QVERIFY(msgs->boxes.isEmpty());
        QCOMPARE(w->cdsPesquisa()->texto("IDFORNECEDOR"), codigo);
        QTest::keyClick(w->Procura(), Qt::Key_Return);
        QCOMPARE(w->cdsDados()->texto("IDFORNECEDOR"), codigo);
        QCOMPARE(w->PageControl1()->currentWidget(), w->aba("Cadastro"));
    }

    void abreDoMenu_data()
    {
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("fornecedores") << "TFrm_Fornecedores" << "Fornecedores";
        QTest::newRow("requisitantes") << "TFrm_Requisitantes" << "Requisitantes";
        QTest::newRow("unidades") << "TFrm_Unidades" << "Unidades";
        QTest::newRow("setores") << "TFrm_Setores" << "Setores";
    }
    void abreDoMenu()
    {
        QFETCH(QString, classe);
        QFETCH(QString, titulo);
        QVERIFY(abertura::janelaExiste(classe));
        QString visto;
        QTimer::singleShot(0, [&] {
            QDialog *d = abertura::referencia(classe);
            QVERIFY(d);
            visto = d->windowTitle();
            botao(d, "Botao_Fechar")->click();
        });
        abertura::abre(classe, nullptr);
        QCOMPARE(visto, titulo);
        QVERIFY(!abertura::referencia(classe));
    }
};

QUORVANE_TEST_MAIN(TestFornecedores)
#include "test_fornecedores.moc"

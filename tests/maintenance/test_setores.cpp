/*
 * Tests the sectors window, whose records refer to a unit picked by code or by name, against a new
 * test database for each test that holds one unit type, '01'. The tests cover the new code and
 * saving, padding of the four-digit unit code, the deletion guard, and the lookup button. That
 * button opens the units window modally and, while editing, asks whether to use the record added
 * or selected there. Modal windows are driven by timers queued before the action that opens them
 * and found by class name through abertura::referencia. Nested lookups chain timers, each queued
 * from inside the previous window.
 */
#include "support/platform/TesteMain.h"
#include "app/Abertura.h"
#include "app/uTotal.h"
#include "maintenance/UnidadesSetores.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include "ApoioManutencao.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using fb::Value;
using namespace apoio;

namespace {

// DIGITADO stamp left by the fixture's user on every saved row.
const QString Stamp = "529.982.247-25 - USUARIO DE TESTE";
// Asked after a lookup window closes, but only while the sector is being added or changed.
const QString Usar = "Deseja usar registro incluido ou selecionado ?";

} // namespace

class TestSetores : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    std::unique_ptr<testing::ScriptedMessages> msgs;

    std::unique_ptr<TFrm_Setores> abre() { return apoio::abre(std::make_unique<TFrm_Setores>()); }

    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }
    fb::ResultSet select(const QString &sql) { return db->connection().select(sql); }

private slots:
    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
        exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'SECRETARIA')");
        // Lets the units and unit-type windows be found and opened by class name.
        abertura::registraTudo();
    }
    void cleanup()
    {
        msgs.reset();
        db.reset();
    }

    void primeiroSetor()
    {
        exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE, IDTIPO) VALUES ('0003', 'SEDE', '01')");
        auto w = abre();
        QCOMPARE(w->windowTitle(), QString("Setores"));
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(w->windowTitle(), QString("Setores - Incluindo"));
        // The first sector gets code 1, padded to six digits.
        QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("000001"));
        QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), "C1J"));
        digita(w.get(), "C1J", "almoxarifado");
        digita(w.get(), "C11J", "3");
        // Leaving the code field pads "3" to 0003, the existing unit, which is the value saved.
        w_<QWidget>(w.get(), "C1J")->setFocus();
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        auto r = select("SELECT IDSETOR, SETOR, IDUNIDADE, DIGITADO FROM SETORES");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 0).toString(), QString("000001"));
        QCOMPARE(r.at(0, 1).toString(), QString("ALMOXARIFADO"));
        QCOMPARE(r.at(0, 2).toString(), QString("0003"));
        QCOMPARE(r.at(0, 3).toString(), Stamp);
    }

    void codigoDaUnidadeCompletado_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("nome");
        QTest::newRow("7") << "7" << "0007" << "ALMOXARIFADO CENTRAL";
        QTest::newRow("0012") << "0012" << "0012" << "ESCOLA";
        QTest::newRow("inexistente") << "5" << "0005" << "";
        QTest::newRow("esvaziado") << "" << "0000" << "";
    }
    void codigoDaUnidadeCompletado()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, codigo);
        QFETCH(QString, nome);
        exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE) VALUES ('0007', 'ALMOXARIFADO CENTRAL')");
        exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE) VALUES ('0012', 'ESCOLA')");
        exec("INSERT INTO SETORES (IDSETOR, SETOR, IDUNIDADE) VALUES ('000001', 'S', '0012')");
        auto w = abre();
        QCOMPARE(w_<QComboBox>(w.get(), "C91J")->currentText(), QString("ESCOLA"));
        QVERIFY(!w_<QComboBox>(w.get(), "C91J")->isEnabled());  // no choosing while browsing
        botao(w.get(), "Botao_Alterar")->click();
        digita(w.get(), "C11J", digitado);
        // Moving focus away from the code field triggers the padding and the name lookup.
        w_<QWidget>(w.get(), "C1J")->setFocus();
        QCOMPARE(w_<QLineEdit>(w.get(), "C11J")->text(), codigo);
        QCOMPARE(w->cdsDados()->texto("IDUNIDADE"), codigo);
        QCOMPARE(w_<QComboBox>(w.get(), "C91J")->currentText(), nome);
    }

    void exclusaoContaSoSaidas_data()
    {
        QTest::addColumn<int>("saidas");
        QTest::addColumn<QString>("recusa");
        QTest::newRow("uma saída")
            << 1 << "Atenção, procedimento cancelado!\rExiste 1 registro vinculado a este cadastro.";
        QTest::newRow("duas saídas")
            << 2 << "Atenção, procedimento cancelado!\rExistem 2 registros vinculados a este cadastro.";
        QTest::newRow("só requisições") << 0 << "";
    }
    void exclusaoContaSoSaidas()
    {
        QFETCH(int, saidas);
        QFETCH(QString, recusa);
        exec("INSERT INTO SETORES (IDSETOR, SETOR, IDUNIDADE) VALUES ('000001', 'S', '0001')");
        for (int i = 1; i <= saidas; ++i)
            exec("INSERT INTO SAIDAS (I_REGISTRO, IDSETOR) VALUES (?, '000001')", {Value(i)});
        exec("INSERT INTO REQUISICOES (I_REGISTRO, IDSETOR) VALUES (1, '000001')");
        auto w = abre();
        // The scripted yes answers the confirmation when deletion is allowed.
        msgs->answers = {true};
        botao(w.get(), "Botao_Excluir")->click();
        const int restantes = select("SELECT COUNT(*) FROM SETORES").at(0, 0).toInt();
        if (recusa.isEmpty()) {
            QCOMPARE(msgs->texts(), QStringList{"Confirma a exclusão ?"});
            QCOMPARE(restantes, 0);
        } else {
            QCOMPARE(msgs->texts(), QStringList{recusa});
            QCOMPARE(restantes, 1);
        }
    }

    void unidadeIncluidaNaJanelaDeUnidades()
    {
        exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE, IDTIPO) VALUES ('0001', 'SEDE', '01')");
        auto w = abre();
        botao(w.get(), "Botao_Novo")->click();
        QTimer::singleShot(0, [] {
            QDialog *d = abertura::referencia("TFrm_Unidades");
            QVERIFY(d);
            ativa(d);
            QCOMPARE(d->windowTitle(), QString("Unidades"));
            // The units window opens on its first record, SEDE.
            QCOMPARE(w_<QLineEdit>(d, "C1J")->text(), QString("SEDE"));  // its first record
            botao(d, "Botao_Novo")->click();
            digita(d, "C1J", "anexo");
            // The new unit is given type code 1, and it gets the next unit code, 0002.
            digita(d, "C11J", "1");
            w_<QWidget>(d, "C1J")->setFocus();
            botao(d, "Botao_Salvar")->click();
            botao(d, "Botao_Fechar")->click();
        });
        msgs->answers = {true};
        w_<QToolButton>(w.get(), "SpeedButton1")->click();
        QCOMPARE(msgs->texts(), QStringList{Usar});
        // Closing the units window removes it from the registry, so no reference is left.
        QVERIFY(!abertura::referencia("TFrm_Unidades"));
        QCOMPARE(w->cdsDados()->texto("IDUNIDADE"), QString("0002"));
        QCOMPARE(w_<QComboBox>(w.get(), "C91J")->currentText(), QString("ANEXO"));
        // The unit added through the lookup has its CNPJ filled with uTotal::CnpjOrgao.
        QCOMPARE(select("SELECT CNPJ FROM UNIDADES WHERE IDUNIDADE = '0002'").at(0, 0).toString(), uTotal::CnpjOrgao);
    }

    void fechadaDeImediato_data()
    {
        QTest::addColumn<bool>("temUnidade1");
        QTest::addColumn<bool>("usar");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("sim, unidade 0001") << true << true << "0001";
        QTest::newRow("sim, sem unidade 0001") << false << true << "0000";
        QTest::newRow("não") << true << false << "0009";
    }
    void fechadaDeImediato()
    {
        QFETCH(bool, temUnidade1);
        QFETCH(bool, usar);
        QFETCH(QString, codigo);
        if (temUnidade1)
            exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE) VALUES ('0001', 'SEDE')");
        exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE) VALUES ('0009', 'DEPOSITO')");
        auto w = abre();
        botao(w.get(), "Botao_Novo")->click();
        digita(w.get(), "C11J", "9");
        w_<QWidget>(w.get(), "C1J")->setFocus();
        // Meanwhile another station adds a unit: the list is read again in every case.
        db->secondStation()->execute("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE) VALUES ('0010', 'ARQUIVO')");
        QTimer::singleShot(0, [] { botao(abertura::referencia("TFrm_Unidades"), "Botao_Fechar")->click(); });
        msgs->answers = {usar};
        w_<QToolButton>(w.get(), "SpeedButton1")->click();
        QCOMPARE(msgs->texts(), QStringList{Usar});
        // Yes is the default button of the question.
        QCOMPARE(msgs->boxes[0].padraoSim, true);
        QCOMPARE(w->cdsDados()->texto("IDUNIDADE"), codigo);
        auto *c91j = w_<QComboBox>(w.get(), "C91J");
        // The reread list includes the unit added by the second station: 0001, 0009 and 0010, or
        // just the last two.
        QCOMPARE(c91j->count(), temUnidade1 ? 3 : 2);
        QCOMPARE(c91j->itemText(0), QString("ARQUIVO"));  // ordered by name
    }

    // While browsing, closing the lookup asks nothing and leaves the record and its unit code
    // unchanged.
    void navegandoNaoPergunta()
    {
        exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE) VALUES ('0001', 'SEDE')");
        exec("INSERT INTO SETORES (IDSETOR, SETOR, IDUNIDADE) VALUES ('000001', 'S', '0001')");
        auto w = abre();
        QTimer::singleShot(0, [] { botao(abertura::referencia("TFrm_Unidades"), "Botao_Fechar")->click(); });
        w_<QToolButton>(w.get(), "SpeedButton1")->click();
        QVERIFY(msgs->boxes.isEmpty());
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(w->cdsDados()->texto("IDUNIDADE"), QString("0001"));
    }

    void lookupsAninhados()
    {
        auto w = abre();
        botao(w.get(), "Botao_Novo")->click();
        digita(w.get(), "C1J", "protocolo");
        // Sectors -> units -> unit types, each one modal over the other, each
        // opened by Alt+1 (the button's mnemonic clicks it a moment later).
        QTimer::singleShot(400, [] {
            QDialog *u = abertura::referencia("TFrm_Unidades");
            QVERIFY(u);
            ativa(u);
            botao(u, "Botao_Novo")->click();
            digita(u, "C1J", "posto de saude");
            // Queued from inside the units window, so it fires in the unit-types window's loop
            // once Alt+1 opens it there.
            QTimer::singleShot(400, [] {
                QDialog *t = abertura::referencia("TFrm_TipoUnidade");
                QVERIFY(t);
                ativa(t);
                botao(t, "Botao_Novo")->click();
                QTest::keyClicks(w_<QLineEdit>(t, "C1J"), "saude");
                botao(t, "Botao_Salvar")->click();
                botao(t, "Botao_Fechar")->click();
            });
            QTest::keyClick(u, Qt::Key_1, Qt::AltModifier);
            // Waits up to 10 seconds for the new type to appear in the units window's combo, which
            // happens only after the types window closes and the first question is answered.
            QTRY_COMPARE_WITH_TIMEOUT(w_<QComboBox>(u, "C91J")->currentText(), QString("SAUDE"), 10000);
            botao(u, "Botao_Salvar")->click();
            botao(u, "Botao_Fechar")->click();
        });
        // Two yes answers, one per lookup, used first by the inner unit-types lookup and then by
        // the units lookup.
        msgs->answers = {true, true};
        QTest::keyClick(w.get(), Qt::Key_1, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(msgs->texts(), (QStringList{Usar, Usar}), 10000);
        QVERIFY(!abertura::referencia("TFrm_Unidades"));
        QVERIFY(!abertura::referencia("TFrm_TipoUnidade"));
        // No unit existed, so the new unit gets the first code, 0001.
        QCOMPARE(w->cdsDados()->texto("IDUNIDADE"), QString("0001"));
        QCOMPARE(w_<QComboBox>(w.get(), "C91J")->currentText(), QString("POSTO DE SAUDE"));
        botao(w.get(), "Botao_Salvar")->click();
        // Saving the sector shows no message beyond the two questions.
        QCOMPARE(msgs->texts().size(), 2);
        auto r = select("SELECT U.IDTIPO, T.TIPO FROM SETORES S JOIN UNIDADES U ON U.IDUNIDADE = S.IDUNIDADE"
                        " JOIN TIPOUNIDADE T ON T.IDTIPO = U.IDTIPO");
        QCOMPARE(r.size(), 1);
        // The new type gets 02, one above the type '01' that init inserts.
        QCOMPARE(r.at(0, 0).toString(), QString("02"));
        QCOMPARE(r.at(0, 1).toString(), QString("SAUDE"));
    }
};

QUORVANE_TEST_MAIN(TestSetores)
#include "test_setores.moc"

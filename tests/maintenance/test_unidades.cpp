/*
 * Drives the units form (TFrm_Unidades) through its buttons and boxes against a fresh test
 * database for each test, checking what it shows, which message boxes it raises and what lands in
 * UNIDADES. init builds the database and the scripted message catcher, seeds unit types '01'
 * SECRETARIA and '02' ESCOLA, and calls abertura::registraTudo, which escolherOuIncluirTipo needs
 * to find the type dialog by name. Each test opens its own form with abre, acts through widget
 * names and reads back both widgets and rows. Answers for question boxes are queued in
 * msgs->answers before the click that asks, and msgs->texts() lists every message shown, in order.
 */
#include "support/platform/TesteMain.h"
#include "app/Abertura.h"
#include "app/uTotal.h"
#include "maintenance/UnidadesSetores.h"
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

using fb::Value;
using namespace apoio;

namespace {

// The text expected in the DIGITADO box and column of a new record; test_usuarios.cpp defines the
// same value.
const QString Stamp = "529.982.247-25 - USUARIO DE TESTE";
// Message texts are compared exactly, so any change in the form's wording must be copied here.
const QString Obrigatorio = "Campo com preenchimento obrigatório!";
const QString InformeCnpj = "Atenção, procedimento cancelado! Informe CNPJ.";

} // namespace

class TestUnidades : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    // Catches each message box the form shows and answers questions from msgs->answers; cleanup
    // destroys it before the database.
    std::unique_ptr<testing::ScriptedMessages> msgs;

    // A fresh form per call; the unique_ptr closes it when the test returns.
    std::unique_ptr<TFrm_Unidades> abre() { return apoio::abre(std::make_unique<TFrm_Unidades>()); }

    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }
    fb::ResultSet select(const QString &sql) { return db->connection().select(sql); }

    // Leaving a box means moving the focus away from it. The default target C1J works for every
    // other box, but calling this while C1J itself has the focus changes nothing, so leaving C1J
    // needs another target.
    void sai(QWidget *w, const QString &para = "C1J") { w_<QWidget>(w, para)->setFocus(); }

private slots:
    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
        exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'SECRETARIA')");
        exec("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('02', 'ESCOLA')");
        abertura::registraTudo();
    }
    // Messages go first and then the database, the reverse of the order init builds them in.
    void cleanup()
    {
        msgs.reset();
        db.reset();
    }

    // On an empty table a new unit gets code 0001, the organisation's CNPJ and UA code 0000, and
    // the focus starts on the CNPJ box.
    void primeiraUnidade()
    {
        auto w = abre();
        QCOMPARE(w->windowTitle(), QString("Unidades"));
        QCOMPARE(botoes(w.get()), QString("N----F"));
        botao(w.get(), "Botao_Novo")->click();
        // Code, the organisation's CNPJ, then "0000" as its UA code.
        QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("0001"));
        QCOMPARE(w_<QLineEdit>(w.get(), "C150J")->text(), uTotal::CnpjOrgao);
        QCOMPARE(w_<QLineEdit>(w.get(), "C101")->text(), QString("0000"));
        QCOMPARE(w_<QLineEdit>(w.get(), "DBEdit1")->text(), Stamp);
        QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), "C150J"));
        QVERIFY(msgs->boxes.isEmpty());

        // Leaving the CNPJ: no other unit holds it.
        digita(w.get(), "C1J", "sede");
        // The type code "2" is padded to "02" when the box is left, and the combo shows the seeded
        // ESCOLA.
        digita(w.get(), "C11J", "2");
        sai(w.get());
        QVERIFY(msgs->boxes.isEmpty());
        QCOMPARE(w_<QLineEdit>(w.get(), "C11J")->text(), QString("02"));
        QCOMPARE(w_<QComboBox>(w.get(), "C91J")->currentText(), QString("ESCOLA"));
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        // The columns follow the order of esperado. The name typed as "sede" is stored as "SEDE".
        auto r = select("SELECT IDUNIDADE, UNIDADE, IDTIPO, CNPJ, CODIGOUA, DIGITADO FROM UNIDADES");
        QCOMPARE(r.size(), 1);
        const QStringList esperado{"0001", "SEDE", "02", uTotal::CnpjOrgao, "0000", Stamp};
        for (int i = 0; i < esperado.size(); ++i)
            QCOMPARE(r.at(0, i).toString(), esperado[i]);

        // "&Alterar" puts the focus on the CNPJ too.
        botao(w.get(), "Botao_Alterar")->click();
        QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), "C150J"));
    }

    void cnpjDoOrgaoInvalidoNaoEntra()
    {
        // The focus is on an organisation CNPJ that fails its check digits.
        uTotal::CnpjOrgao = "11.222.333/0001-82";
        auto w = abre();
        botao(w.get(), "Botao_Novo")->click();
        // "&Novo" still opens the record but refuses the bad CNPJ, leaving the field null while
        // the UA code is filled as usual.
        QCOMPARE(msgs->texts(), QStringList{"CNPJ incorreto!"});
        QVERIFY(w->cdsDados()->valor("CNPJ").isNull());
        QCOMPARE(w->cdsDados()->texto("CODIGOUA"), QString("0000"));
    }

    void segundaUnidadeComCnpjDoOrgao_data()
    {
        // Each row answers the question box differently: no keeps the insert, yes jumps to the
        // unit that already has the CNPJ.
        QTest::addColumn<bool>("visualizar");
        QTest::newRow("não") << false;
        QTest::newRow("sim") << true;
    }
    void segundaUnidadeComCnpjDoOrgao()
    {
        QFETCH(bool, visualizar);
        // 0001 holds the organisation's CNPJ and 0002 holds none. Opening 0002 first means the
        // duplicate found on leaving is another record.
        exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE, IDTIPO, CNPJ) VALUES ('0001', 'SEDE', '01', ?)",
             {Value(uTotal::CnpjOrgao)});
        exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE, IDTIPO, CNPJ) VALUES ('0002', 'ANEXO', '01', NULL)");
        auto w = abre();
        w->modulo()->abreRegistro(Value("0002"));
        botao(w.get(), "Botao_Novo")->click();
        QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), "C150J"));
        // One answer is queued, for the question that follows the notice naming 0001.
        msgs->answers = {visualizar};
        sai(w.get());  // nothing typed: the start value is searched all the same
        QCOMPARE(msgs->texts(),
                 (QStringList{"Atenção, CNPJ já cadastrada no Código : 0001", "Deseja visualizar cadastro ?"}));
        // The question's default button is No.
        QCOMPARE(msgs->boxes[1].padraoSim, false);
        msgs->clear();
        if (visualizar) {
            // Yes leaves the insert for unit 0001, and no row is added.
            QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
            QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("0001"));
            QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("SEDE"));
            QCOMPARE(botoes(w.get()), QString("N-A-EF"));
            QCOMPARE(select("SELECT COUNT(*) FROM UNIDADES").at(0, 0).toInt(), 2);
            return;
        }
        // No clears the duplicated CNPJ and leaves the insert open.
        QVERIFY(w->cdsDados()->valor("CNPJ").isNull());
        digita(w.get(), "C1J", "escola nova");
        digita(w.get(), "C11J", "2");
        sai(w.get());
        botao(w.get(), "Botao_Salvar")->click();
        // Saving without a CNPJ is refused with the focus back on the CNPJ box, and the record
        // stays in insert mode.
        QCOMPARE(msgs->texts(), QStringList{InformeCnpj});
        QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), "C150J"));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);

        // A CNPJ of its own lets it be saved; editing it later finds no duplicate of itself.
        msgs->clear();
        // Typed as bare digits, the CNPJ is stored with its mask. The new unit gets 0003, the code
        // after 0002.
        digita(w.get(), "C150J", "11444777000161");
        sai(w.get());
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(select("SELECT CNPJ FROM UNIDADES WHERE IDUNIDADE = '0003'").at(0, 0).toString(),
                 QString("11.444.777/0001-61"));
        // Leaving the CNPJ while changing the record must not report the record itself as a
        // duplicate.
        botao(w.get(), "Botao_Alterar")->click();
        sai(w.get());
        QVERIFY(msgs->boxes.isEmpty());
    }

    void tipoObrigatorio_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("foco");
        // With no code the save points at the code box. With "9", padded to "09", no type matches,
        // so the combo stays empty and the save points at the combo.
        QTest::newRow("sem tipo") << "" << "C11J";
        QTest::newRow("tipo inexistente") << "9" << "C91J";
    }
    void tipoObrigatorio()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, foco);
        auto w = abre();
        botao(w.get(), "Botao_Novo")->click();
        digita(w.get(), "C1J", "sede");
        if (!codigo.isEmpty()) {
            digita(w.get(), "C11J", codigo);
            sai(w.get());
            QCOMPARE(w_<QLineEdit>(w.get(), "C11J")->text(), QString("09"));
            QCOMPARE(w_<QComboBox>(w.get(), "C91J")->currentText(), QString());
        }
        botao(w.get(), "Botao_Salvar")->click();
        QCOMPARE(msgs->texts(), QStringList{Obrigatorio});
        QCOMPARE(w->focusWidget(), w_<QWidget>(w.get(), foco));
        // A refused save writes nothing.
        QCOMPARE(select("SELECT COUNT(*) FROM UNIDADES").at(0, 0).toInt(), 0);
    }

    void exclusaoContaSoSetores_data()
    {
        QTest::addColumn<int>("setores");
        QTest::addColumn<QString>("recusa");
        // The refusal text counts the linked sectors, in the singular for 1 and the plural for 2,
        // with "\r" between its two sentences.
        QTest::newRow("um setor") << 1
                                  << "Atenção, procedimento cancelado!\rExiste 1 registro vinculado a este cadastro.";
        QTest::newRow("dois setores")
            << 2 << "Atenção, procedimento cancelado!\rExistem 2 registros vinculados a este cadastro.";
        // With no sector the delete goes ahead after its confirmation.
        QTest::newRow("nenhum") << 0 << "";
    }
    void exclusaoContaSoSetores()
    {
        QFETCH(int, setores);
        QFETCH(QString, recusa);
        exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE, IDTIPO) VALUES ('0001', 'SEDE', '01')");
        // Sector codes are six digits, so i = 1 gives "000001".
        for (int i = 1; i <= setores; ++i)
            exec("INSERT INTO SETORES (IDSETOR, SETOR, IDUNIDADE) VALUES (?, 'S', '0001')",
                 {Value(QString::number(i).rightJustified(6, '0'))});
        // Issues and requisitions do not name units.
        exec("INSERT INTO SAIDAS (I_REGISTRO, IDSETOR) VALUES (1, '000001')");
        auto w = abre();
        // The one answer says yes to "Confirma a exclusão ?" in the row where deletion is allowed.
        msgs->answers = {true};
        botao(w.get(), "Botao_Excluir")->click();
        const int restantes = select("SELECT COUNT(*) FROM UNIDADES").at(0, 0).toInt();
        if (recusa.isEmpty()) {
            QCOMPARE(msgs->texts(), QStringList{"Confirma a exclusão ?"});
            QCOMPARE(restantes, 0);
        } else {
            QCOMPARE(msgs->texts(), QStringList{recusa});
            QCOMPARE(restantes, 1);
        }
    }

    void pesquisaPorCnpj()
    {
        // Only the first unit's name, "sede", is in lower case, which shows that the grid lists
        // names as stored.
        const char *cnpjs[] = {"99.000.000/0001-00", "12.345.678/0001-95", "11.444.777/0001-61"};
        for (int i = 0; i < 3; ++i)
            exec("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE, CNPJ) VALUES (?, ?, ?)",
                 {Value(QString::number(i + 1).rightJustified(4, '0')), Value(i == 0 ? "sede" : "U"),
                  Value(cnpjs[i])});
        auto w = abre();
        w->PageControl1()->setCurrentWidget(w->aba("Pesquisa"));
        auto *m = w->DBGrid1()->model();
        QCOMPARE(m->columnCount(), 3);
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QString("CNPJ"));
        QCOMPARE(m->index(0, 1).data().toString(), QString("sede"));  // names listed as stored
        QHeaderView *h = w->DBGrid1()->horizontalHeader();
        // Clicking 5 px inside the header of column 2 makes CNPJ the search column.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, 5));
        // "12" reaches 0002's "12.345..." CNPJ.
        QTest::keyClicks(w->Procura(), "12");
        QCOMPARE(w->cdsPesquisa()->texto("IDUNIDADE"), QString("0002"));
        // Then "124": no CNPJ begins with 124, and the search lands on 0001's "99.000...", the
        // next one in order.
        QTest::keyClicks(w->Procura(), "4");
        QCOMPARE(w->cdsPesquisa()->texto("IDUNIDADE"), QString("0001"));
        QVERIFY(msgs->boxes.isEmpty());
    }

    void filtroDeTeclasNoCnpj()
    {
        auto w = abre();
        botao(w.get(), "Botao_Novo")->click();
        // The alphanumeric CNPJ: letters in capitals in its first 12 places; the
        // mask's dots, slash and dash are dropped unremarked.
        digita(w.get(), "C150J", "1x.2/3-a4");
        // From "1x.2/3-a4" only 1, X, 2, 3, A and 4 are kept. They fill the mask from the left and
        // the rest of it stays blank.
        QCOMPARE(w_<QLineEdit>(w.get(), "C150J")->displayText(), QString("1X.23A.4  /    -  "));
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
    }

    void escolherOuIncluirTipo()
    {
        auto w = abre();
        botao(w.get(), "Botao_Novo")->click();
        // Queued before the click so that it runs inside the type dialog's own event loop, which
        // the click enters. It adds type "posto" and closes the dialog.
        QTimer::singleShot(0, [] {
            QDialog *d = abertura::referencia("TFrm_TipoUnidade");
            QVERIFY(d);
            botao(d, "Botao_Novo")->click();
            QTest::keyClicks(w_<QLineEdit>(d, "C1J"), "posto");
            botao(d, "Botao_Salvar")->click();
            botao(d, "Botao_Fechar")->click();
        });
        // Yes to using the type just added.
        msgs->answers = {true};
        w_<QToolButton>(w.get(), "SpeedButton1")->click();
        QCOMPARE(msgs->texts(), QStringList{"Deseja usar registro incluido ou selecionado ?"});
        // The new type gets "03", after the seeded 01 and 02, and its name is shown in capitals.
        QCOMPARE(w_<QLineEdit>(w.get(), "C11J")->text(), QString("03"));
        QCOMPARE(w_<QComboBox>(w.get(), "C91J")->currentText(), QString("POSTO"));
    }
};

QUORVANE_TEST_MAIN(TestUnidades)
#include "test_unidades.moc"

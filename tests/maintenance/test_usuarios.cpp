/*
 * Drives the users form (TFrm_Usuarios) against a fresh test database for each test: adding,
 * changing, cancelling, searching, deleting and closing, with checks on message boxes, focus, box
 * states and the stored USUARIOS rows. Passwords are checked through senhas::verifica rather than
 * by value, because SENHA holds a hash, or scrambled text in older rows. NIVEL is compared with
 * uTotal::Embaralha of the level name, through embaralhado. preencheNovo fills a new record box by
 * box and then leaves the last box. usuario and quantos read the table back, and answers for
 * question boxes are queued in msgs->answers before the click that asks.
 */
#include "support/platform/TesteMain.h"
#include "app/Abertura.h"
#include "app/Aplicacao.h"
#include "app/Senhas.h"
#include "app/uTotal.h"
#include "db/Usuarios.h"
#include "maintenance/Frm_Usuarios.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include "ApoioManutencao.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using fb::Value;
using namespace apoio;

namespace {

// Texts are compared exactly as the form shows them, spelling included.
const QString Obrigatorio = "Campo com preenchimento obrigatório!";
const QString Confusas =
    "Atenção, esse registro tem informações confusas, confirme informações ou cancele procedimento!";
const QString NaoBate = "Atenção, procedimento cancelado! Confirmção não bate com Senha";
const QString InformeCpf = "Atenção, procedimento cancelado! Informe CPF";
// The expected DIGITADO and ALTERADO stamp. Its CPF and name match the user that
// qualquerUsuarioPodeSerExcluido adds.
const QString Stamp = "529.982.247-25 - USUARIO DE TESTE";

// The expected stored form of a level. Embaralhado("Iniciante") and embaralhado("INICIANTE")
// differ, so the case the form keeps matters.
QString embaralhado(const QString &t)
{
    return uTotal::Embaralha(t, uTotal::DeslocamentoSenha);
}

} // namespace

class TestUsuarios : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    std::unique_ptr<testing::ScriptedMessages> msgs;

    // A fresh form per call; the unique_ptr closes it when the test returns.
    std::unique_ptr<TFrm_Usuarios> abre() { return apoio::abre(std::make_unique<TFrm_Usuarios>()); }

    // Leaves the box that has the focus (its text goes to the record).
    void sai(QWidget *w) { w_<QWidget>(w, "C1J")->setFocus(); }

    // The tests read the columns by position: 1 name, 2 CPF, 3 SENHA, 4 CONFIRMA, 5 NIVEL, 6
    // DIGITADO, 7 ALTERADO.
    fb::ResultSet usuario(const QString &codigo)
    {
        return db->connection().select(
            "SELECT IDUSUARIO, USUARIO, CPF, SENHA, CONFIRMA, NIVEL, DIGITADO, ALTERADO FROM USUARIOS "
            "WHERE IDUSUARIO = ?",
            {Value(codigo)});
    }

    int quantos() { return int(db->connection().select("SELECT COUNT(*) FROM USUARIOS").at(0, 0).toInt()); }

    // A new user with every box filled.
    void preencheNovo(QWidget *w, const QString &nome, const QString &cpf, const QString &senha,
                      const QString &confirma)
    {
        // The last box filled is C4J, so the sai that follows moves the focus to C1J and C4J's
        // text reaches the record.
        clica(w, "Botao_Novo");
        digita(w, "C1J", nome);
        digita(w, "K2J", cpf);
        digita(w, "C3J", senha);
        digita(w, "C4J", confirma);
        sai(w);
    }

private slots:
    // Unlike test_unidades.cpp, no types are seeded and no forms are registered;
    // fecharAnunciaOReinicio registers them itself.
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

    // With only 0003 stored, the next code is 0004, one past the highest, not the free 0001.
    void novoUsuarioGuardaOResumoDaSenhaEONivelIniciante()
    {
        db->connection().execute("INSERT INTO USUARIOS (IDUSUARIO, USUARIO) VALUES ('0003', 'OUTRO')");
        auto w = abre();
        QCOMPARE(w->windowTitle(), QString("Usuários"));
        // The form opens on code 0001, which does not exist, so the record set is empty.
        QVERIFY(w->cdsUsuarios()->vazio());  // opens on 0001, which does not exist

        clica(w.get(), "Botao_Novo");
        QCOMPARE(w->windowTitle(), QString("Usuários - Incluindo"));
        QCOMPARE(w->focusWidget(), w_(w.get(), "K1J"));
        QCOMPARE(w_<QLineEdit>(w.get(), "K1J")->text(), QString("0004"));
        QCOMPARE(w_<QLineEdit>(w.get(), "DBEdit1")->text(), Stamp);
        // The record holds "Iniciante" in mixed case while the combo shows "INICIANTE".
        QCOMPARE(w->cdsUsuarios()->texto("NIVEL"), QString("Iniciante"));
        QCOMPARE(w_<QComboBox>(w.get(), "C5")->currentText(), QString("INICIANTE"));
        // The password boxes show "@" for every character typed and keep the case.
        auto *c3j = w_<QLineEdit>(w.get(), "C3J");
        QCOMPARE(c3j->echoMode(), QLineEdit::Password);
        // The password box masks with '@' and, while inserting, can be typed in.
        QCOMPARE(c3j->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, c3j), int('@'));
        QVERIFY(!c3j->isReadOnly());
        QCOMPARE(c3j->palette().color(QPalette::Base), QColor(166, 202, 240));

        digita(w.get(), "C1J", "maria da silva");
        digita(w.get(), "K2J", "52998224725");
        digita(w.get(), "C3J", "Segredo 1");
        digita(w.get(), "C4J", "Segredo 1");
        sai(w.get());
        QCOMPARE(c3j->text(), QString("Segredo 1"));
        // "Segredo 1" has 9 characters, so 9 '@' are shown.
        QCOMPARE(c3j->displayText(), QString(9, '@'));
        // Enter follows the tab order: code, name, CPF, password, confirmation, level.
        w_(w.get(), "K1J")->setFocus();
        // Each Return must move the focus to the next box in this list.
        for (const char *proximo : {"C1J", "K2J", "C3J", "C4J", "C5"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), w_(w.get(), proximo));
        }
        clica(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(w->cdsUsuarios()->estado(), dados::Estado::Navegando);
        // After the save the password box is empty again.
        QCOMPARE(c3j->text(), QString());  // nothing typed stays in the boxes

        auto r = usuario("0004");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 1).toString(), QString("MARIA DA SILVA"));
        QCOMPARE(r.at(0, 2).toString(), QString("529.982.247-25"));
        const QString senha = r.at(0, 3).toString();
        QVERIFY(senhas::ehHash(senha));
        // SENHA and CONFIRMA hold the same hash.
        QCOMPARE(r.at(0, 4).toString(), senha);  // the confirmation holds the same hash
        QCOMPARE(senhas::verifica(senha, "Segredo 1", uTotal::DeslocamentoSenha), senhas::Resultado::Valida);
        // A change of case, a trailing space, a prefix or an empty text must each fail to match.
        for (const char *errada : {"segredo 1", "Segredo 1 ", "Segredo", ""})
            QCOMPARE(senhas::verifica(senha, errada, uTotal::DeslocamentoSenha), senhas::Resultado::Invalida);
        // The level untouched: "Iniciante" scrambled once, not an administrator.
        QCOMPARE(r.at(0, 5).toString(), embaralhado("Iniciante"));
        QVERIFY(uTotal::Desembaralha(r.at(0, 5).toString(), uTotal::DeslocamentoSenha) != "ADMINISTRADOR");
        QCOMPARE(r.at(0, 6).toString(), Stamp);
        // While browsing the scrambled level is none of the list's texts.
        QCOMPARE(w_<QComboBox>(w.get(), "C5")->currentIndex(), -1);
    }

    void nivelEscolhidoEEmbaralhado()
    {
        auto w = abre();
        preencheNovo(w.get(), "ana", "52998224725", "x", "x");
        auto *c5 = w_<QComboBox>(w.get(), "C5");
        const int adm = c5->findText("ADMINISTRADOR");
        // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so the
        // test emits it by hand to stand for picking the level.
        c5->setCurrentIndex(adm);
        emit c5->activated(adm);
        clica(w.get(), "Botao_Salvar");
        QVERIFY(msgs->boxes.isEmpty());
        // The chosen level is stored scrambled in the list's capitals.
        QCOMPARE(usuario("0001").at(0, 5).toString(), embaralhado("ADMINISTRADOR"));
    }

    void verificacoesAoSalvar_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("confirma");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        QTest::newRow("sem nome") << "" << "52998224725" << "a" << "a" << Obrigatorio << "C1J";
        QTest::newRow("sem senha") << "ana" << "52998224725" << "" << "a" << Obrigatorio << "C3J";
        QTest::newRow("sem confirmacao") << "ana" << "52998224725" << "a" << "" << Obrigatorio << "C4J";
        // With every box empty the first check reached is the name, so the focus goes to C1J.
        QTest::newRow("sem nada: o primeiro criado") << "" << "" << "" << "" << Obrigatorio << "C1J";
        // The masked CPF box is never empty for the common check.
        QTest::newRow("sem cpf") << "ana" << "" << "a" << "a" << InformeCpf << "K2J";
        // The confirmation must match exactly: a difference of case only, or one extra character,
        // is refused.
        QTest::newRow("so a caixa difere") << "ana" << "52998224725" << "Segredo" << "segredo" << NaoBate << "C4J";
        QTest::newRow("um caractere a mais") << "ana" << "52998224725" << "abc" << "abcd" << NaoBate << "C4J";
    }
    void verificacoesAoSalvar()
    {
        QFETCH(QString, nome);
        QFETCH(QString, cpf);
        QFETCH(QString, senha);
        QFETCH(QString, confirma);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        auto w = abre();
        preencheNovo(w.get(), nome, cpf, senha, confirma);
        clica(w.get(), "Botao_Salvar");
        // A refused save stays in insert mode with the plain "Iniciante" level and writes no row.
        QCOMPARE(msgs->texts(), QStringList{mensagem});
        QCOMPARE(w->focusWidget(), w_(w.get(), qPrintable(foco)));
        QCOMPARE(w->cdsUsuarios()->estado(), dados::Estado::Inserindo);
        QCOMPARE(w->windowTitle(), QString("Usuários - Incluindo"));
        QCOMPARE(w->cdsUsuarios()->texto("NIVEL"), QString("Iniciante"));
        QCOMPARE(quantos(), 0);
    }

    // After a refused save a corrected confirmation is enough; the level is stored scrambled only
    // once.
    void confirmacaoCorrigidaSalva()
    {
        auto w = abre();
        preencheNovo(w.get(), "ana", "52998224725", "Segredo", "segredo");
        clica(w.get(), "Botao_Salvar");
        QCOMPARE(msgs->texts(), QStringList{NaoBate});
        digita(w.get(), "C4J", "Segredo");
        msgs->clear();
        clica(w.get(), "Botao_Salvar");
        QVERIFY(msgs->boxes.isEmpty());
        auto r = usuario("0001");
        QCOMPARE(senhas::verifica(r.at(0, 3).toString(), "Segredo", uTotal::DeslocamentoSenha),
                 senhas::Resultado::Valida);
        QCOMPARE(r.at(0, 5).toString(), embaralhado("Iniciante"));
    }

    void cpfInvalidoELimpo_data()
    {
        QTest::addColumn<QString>("digitado");
        // A wrong check digit, too few digits, or one digit repeated.
        QTest::newRow("digito verificador errado") << "52998224724";
        QTest::newRow("poucos digitos") << "529982";
        QTest::newRow("um digito repetido") << "11111111111";
    }
    void cpfInvalidoELimpo()
    {
        QFETCH(QString, digitado);
        auto w = abre();
        preencheNovo(w.get(), "ana", digitado, "a", "a");
        // Leaving the CPF box with a bad CPF reports it, empties the record's CPF and shows the
        // blank mask, so the save then asks for a CPF.
        QCOMPARE(msgs->texts(), QStringList{"CPF incorreto!"});
        QCOMPARE(w->cdsUsuarios()->texto("CPF"), QString());
        QCOMPARE(w_<QLineEdit>(w.get(), "K2J")->displayText(), QString("   .   .   -  "));
        msgs->clear();
        clica(w.get(), "Botao_Salvar");
        QCOMPARE(msgs->texts(), QStringList{InformeCpf});
        QCOMPARE(quantos(), 0);
    }

    void alterarECancelarNaoMudaNada()
    {
        // Added with code "1", the user is read back as 0001.
        usuarios::adiciona(db->connection(), "1", "JOSE", "52998224725", "Antiga", "ADMINISTRADOR");
        const auto antes = usuario("0001");
        auto w = abre();
        auto *c5 = w_<QComboBox>(w.get(), "C5");
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("JOSE"));
        // While browsing, the level combo has no match and the password box is empty.
        QCOMPARE(c5->currentIndex(), -1);
        QCOMPARE(w_<QLineEdit>(w.get(), "C3J")->text(), QString());

        clica(w.get(), "Botao_Alterar");
        QCOMPARE(w->windowTitle(), QString("Usuários - Alterando"));
        QCOMPARE(w->focusWidget(), w_(w.get(), "C1J"));
        // "&Alterar" shows the level unscrambled in the combo. Code and CPF become read-only while
        // the password boxes stay editable.
        QCOMPARE(c5->currentText(), QString("ADMINISTRADOR"));
        // Code and CPF only for a new user; the password boxes start empty.
        QVERIFY(w_<QLineEdit>(w.get(), "K1J")->isReadOnly());
        QVERIFY(w_<QLineEdit>(w.get(), "K2J")->isReadOnly());
        QVERIFY(!w_<QLineEdit>(w.get(), "C3J")->isReadOnly());
        QCOMPARE(w_<QLineEdit>(w.get(), "C3J")->text(), QString());
        QCOMPARE(w_<QLineEdit>(w.get(), "C4J")->text(), QString());
        digita(w.get(), "C3J", "Nova");
        clica(w.get(), "Botao_Cancelar");

        const auto depois = usuario("0001");
        // All eight columns must equal the values read before the change.
        for (int c = 0; c < 8; ++c)
            QCOMPARE(depois.at(0, c), antes.at(0, c));
        // After the cancel the record's level is scrambled again, and the password boxes are
        // read-only with the browsing colour.
        QCOMPARE(w->cdsUsuarios()->texto("NIVEL"), embaralhado("ADMINISTRADOR"));
        QCOMPARE(w_<QLineEdit>(w.get(), "C3J")->text(), QString());
        QVERIFY(w_<QLineEdit>(w.get(), "C3J")->isReadOnly());
        QCOMPARE(w_<QLineEdit>(w.get(), "C4J")->palette().color(QPalette::Base), QColor(192, 192, 192));
        QVERIFY(msgs->boxes.isEmpty());
    }

    void alterarSemDigitarSenhaMantemAGuardada()
    {
        // An accented level checks that scrambling round-trips it.
        usuarios::adiciona(db->connection(), "1", "JOSE", "52998224725", "Antiga", "MÉDIO");
        const QString hash = usuario("0001").at(0, 3).toString();
        auto w = abre();
        clica(w.get(), "Botao_Alterar");
        digita(w.get(), "C1J", "jose maria");
        sai(w.get());
        clica(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        auto r = usuario("0001");
        QCOMPARE(r.at(0, 1).toString(), QString("JOSE MARIA"));
        // With no password typed, both password columns keep the earlier hash, the level is
        // scrambled once and ALTERADO gets the stamp.
        QCOMPARE(r.at(0, 3).toString(), hash);
        QCOMPARE(r.at(0, 4).toString(), hash);
        QCOMPARE(r.at(0, 5).toString(), embaralhado("MÉDIO"));
        QCOMPARE(r.at(0, 7).toString(), Stamp);

        // A new password must be typed twice; then it replaces the old one.
        clica(w.get(), "Botao_Alterar");
        // A new password typed without its confirmation is refused, with the focus on the
        // confirmation box.
        digita(w.get(), "C3J", "Nova");
        clica(w.get(), "Botao_Salvar");
        QCOMPARE(msgs->texts(), QStringList{Obrigatorio});
        QCOMPARE(w->focusWidget(), w_(w.get(), "C4J"));
        digita(w.get(), "C4J", "Nova");
        msgs->clear();
        clica(w.get(), "Botao_Salvar");
        QVERIFY(msgs->boxes.isEmpty());
        r = usuario("0001");
        QCOMPARE(senhas::verifica(r.at(0, 3).toString(), "Nova", uTotal::DeslocamentoSenha), senhas::Resultado::Valida);
        QCOMPARE(senhas::verifica(r.at(0, 3).toString(), "Antiga", uTotal::DeslocamentoSenha),
                 senhas::Resultado::Invalida);
        // The confirmation column again holds the same hash as the password.
        QCOMPARE(r.at(0, 4).toString(), r.at(0, 3).toString());
        QCOMPARE(r.at(0, 5).toString(), embaralhado("MÉDIO"));
    }

    // Saving an old row without typing a password must leave the scrambled password as it was, so
    // verifica still reports ValidaLegada, and the level's capitals are kept.
    void senhaAntigaEmbaralhadaContinuaValendo()
    {
        // A row of an older database: password and confirmation scrambled.
        db->connection().execute("INSERT INTO USUARIOS (IDUSUARIO, USUARIO, CPF, SENHA, CONFIRMA, NIVEL) "
                                 "VALUES ('0001', 'VELHO', '529.982.247-25', ?, ?, ?)",
                                 {Value(embaralhado("abc")), Value(embaralhado("abc")), Value(embaralhado("INICIANTE"))});
        auto w = abre();
        clica(w.get(), "Botao_Alterar");
        clica(w.get(), "Botao_Salvar");
        QVERIFY(msgs->boxes.isEmpty());
        auto r = usuario("0001");
        QCOMPARE(senhas::verifica(r.at(0, 3).toString(), "abc", uTotal::DeslocamentoSenha),
                 senhas::Resultado::ValidaLegada);
        QCOMPARE(r.at(0, 5).toString(), embaralhado("INICIANTE"));
    }

    void salvarRecusadoNaoEmbaralhaDuasVezes()
    {
        auto w = abre();
        // A second connection to the same database stands for another station.
        auto outra = db->secondStation();
        // Another station takes code 0001 between our next code and the write.
        bool tomou = false;
        // Runs just before the write and inserts a row with the code about to be written.
        // Std::exchange makes this happen on the first attempt only.
        w->cdsUsuarios()->antesGravar([&](dados::RecordSet &rs) {
            if (!std::exchange(tomou, true))
                outra->execute("INSERT INTO USUARIOS (IDUSUARIO, USUARIO) VALUES (?, 'DA OUTRA')",
                               {rs.valor("IDUSUARIO")});
        });
        preencheNovo(w.get(), "ana", "52998224725", "Segredo", "Segredo");
        clica(w.get(), "Botao_Salvar");
        // The clash is reported, the insert stays open, and neither the record's level nor the
        // combo is left scrambled.
        QCOMPARE(msgs->texts(), QStringList{Confusas});
        QCOMPARE(w->cdsUsuarios()->estado(), dados::Estado::Inserindo);
        QCOMPARE(w->cdsUsuarios()->texto("NIVEL"), QString("Iniciante"));
        QCOMPARE(w_<QComboBox>(w.get(), "C5")->currentText(), QString("INICIANTE"));

        // The other station gives the code up; saving again writes everything once.
        outra->execute("DELETE FROM USUARIOS WHERE USUARIO = 'DA OUTRA'");
        msgs->clear();
        clica(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        auto r = usuario("0001");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 1).toString(), QString("ANA"));
        QCOMPARE(r.at(0, 5).toString(), embaralhado("Iniciante"));
        QCOMPARE(senhas::verifica(r.at(0, 3).toString(), "Segredo", uTotal::DeslocamentoSenha),
                 senhas::Resultado::Valida);
    }

    void codigoDeOutroUsuarioERecusado()
    {
        usuarios::adiciona(db->connection(), "1", "JOSE", "52998224725", "Antiga", "INICIANTE");
        auto w = abre();
        preencheNovo(w.get(), "ana", "52998224725", "a", "a");
        // The typed "1" is padded to 0001, which JOSE already holds.
        digita(w.get(), "K1J", "1");
        sai(w.get());
        QCOMPARE(w_<QLineEdit>(w.get(), "K1J")->text(), QString("0001"));
        clica(w.get(), "Botao_Salvar");
        QCOMPARE(msgs->texts(), QStringList{Confusas});
        QCOMPARE(w->cdsUsuarios()->estado(), dados::Estado::Inserindo);
        // The refused save does not touch JOSE's row.
        QCOMPARE(usuario("0001").at(0, 1).toString(), QString("JOSE"));
        // The code can be corrected (it stays a new user's) and then saved.
        QVERIFY(!w_<QLineEdit>(w.get(), "K1J")->isReadOnly());
        msgs->clear();
        // "2" becomes 0002, which is free.
        digita(w.get(), "K1J", "2");
        sai(w.get());
        clica(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(usuario("0002").at(0, 1).toString(), QString("ANA"));
        QCOMPARE(usuario("0001").at(0, 1).toString(), QString("JOSE"));
    }

    void pesquisaPorCodigoCompletaQuatroDigitos_data()
    {
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("esperado");
        // A code search pads the typed digits to four. "8" has no exact match and goes to the next
        // code, 0012. CPF "529" finds zeca, and "JO" in capitals finds the stored "jose".
        QTest::newRow("7 acha 0007") << 0 << "7" << "0007";
        QTest::newRow("12 acha 0012") << 0 << "12" << "0012";
        QTest::newRow("8 vai ao seguinte") << 0 << "8" << "0012";
        QTest::newRow("0005 como digitado") << 0 << "0005" << "0005";
        QTest::newRow("cpf 529") << 2 << "529" << "0012";
        QTest::newRow("nome") << 1 << "JO" << "0005";
    }
    void pesquisaPorCodigoCompletaQuatroDigitos()
    {
        QFETCH(int, coluna);
        QFETCH(QString, digitado);
        QFETCH(QString, esperado);
        const struct
        {
            const char *codigo, *nome, *cpf;
        } linhas[] = {{"0001", "ana", "111.444.777-35"},
                      {"0005", "jose", "222.333.444-05"},
                      {"0007", "maria", "390.533.447-05"},
                      {"0012", "zeca", "529.982.247-25"}};
        for (const auto &l : linhas)
            db->connection().execute("INSERT INTO USUARIOS (IDUSUARIO, USUARIO, CPF) VALUES (?, ?, ?)",
                                     {Value(l.codigo), Value(l.nome), Value(l.cpf)});
        auto w = abre();
        w->PageControl1()->setCurrentWidget(w->aba("Pesquisa"));
        QCOMPARE(w->DBGrid1()->model()->rowCount(), 4);
        // The grid's CPF column is headed "C P F".
        QCOMPARE(w->DBGrid1()->model()->headerData(2, Qt::Horizontal).toString(), QString("C P F"));
        QHeaderView *h = w->DBGrid1()->horizontalHeader();
        // Clicking 5 px inside a header chooses the search column.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(coluna) + 5, 5));
        QTest::keyClicks(w->Procura(), digitado);
        QVERIFY(msgs->boxes.isEmpty());
        QCOMPARE(w->cdsPesquisa()->texto("IDUSUARIO"), esperado);
        // Return in the search box loads the found user into the form's record.
        QTest::keyClick(w->Procura(), Qt::Key_Return);
        QCOMPARE(w->cdsUsuarios()->texto("IDUSUARIO"), esperado);
    }

    void qualquerUsuarioPodeSerExcluido()
    {
        // This user matches the stamp's CPF and name and is an administrator, yet deleting it is
        // only confirmed.
        usuarios::adiciona(db->connection(), "1", "USUARIO DE TESTE", "52998224725", "a", "ADMINISTRADOR");
        auto w = abre();
        msgs->answers = {true};
        clica(w.get(), "Botao_Excluir");
        QCOMPARE(msgs->texts(), QStringList{"Confirma a exclusão ?"});
        // The confirmation's default button is No.
        QCOMPARE(msgs->boxes[0].padraoSim, false);
        QCOMPARE(quantos(), 0);
    }

    void fecharAnunciaOReinicio()
    {
        // The form must be registered so that abreEReinicia can open it by name.
        abertura::registraTudo();
        QVERIFY(abertura::janelaExiste("TFrm_Usuarios"));
        aplicacao::reset();
        QString visto;
        // Queued to run inside the opened dialog's loop: it records the title and closes the
        // dialog so that abreEReinicia can return.
        QTimer::singleShot(0, [&] {
            QDialog *d = abertura::referencia("TFrm_Usuarios");
            QVERIFY(d);
            visto = d->windowTitle();
            w_<QPushButton>(d, "Botao_Fechar")->click();
        });
        // After the window closes, the notice text is shown and the application is marked as
        // terminated. aplicacao::reset is called on both sides of this check.
        abertura::abreEReinicia("TFrm_Usuarios", nullptr, true, "aviso de reinicio");
        QCOMPARE(visto, QString("Usuários"));
        QVERIFY(!abertura::referencia("TFrm_Usuarios"));
        QCOMPARE(msgs->texts(), QStringList{"aviso de reinicio"});
        QVERIFY(aplicacao::Terminated());
        aplicacao::reset();
    }
};

QUORVANE_TEST_MAIN(TestUsuarios)
#include "test_usuarios.moc"

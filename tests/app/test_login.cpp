// The login window: lookup, password check (hash and legacy form), the
// caption it leaves on the main window, and every way of closing it.
#include "support/platform/TesteMain.h"
#include "app/ApoioApp.h"
#include "app/Frm_Senha.h"
#include "app/Senhas.h"
#include "support/platform/ScriptedMessages.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using apoio::Ambiente;

namespace {

// Marker appended to the main caption only when the stored level is exactly "ADMINISTRADOR"; user
// 0004's "Administrador" gets none.
const QString kAdmin = QStringLiteral("   * ADMINISTRADOR *   ");

// Seeds four users with adiciona and two with adicionaUsuarioLegado, whose SENHA holds the
// password scrambled with DeslocamentoSenha rather than a hash (see senhaLegadaViraResumo). Each
// fixed code, name, CPF and level is quoted by the rows of casosDeLogin.
void adicionaUsuarios(fb::Connection &c)
{
    usuarios::adiciona(c, QStringLiteral("1"), QStringLiteral("MARIA DA SILVA"), QStringLiteral("529.982.247-25"),
                       QStringLiteral("Segredo1"), QStringLiteral("ADMINISTRADOR"));
    usuarios::adiciona(c, QStringLiteral("2"), QStringLiteral("JOAO PEREIRA"), QStringLiteral("111.444.777-35"),
                       QStringLiteral("abc"), QStringLiteral("INICIANTE"));
    usuarios::adiciona(c, QStringLiteral("0"), QStringLiteral("USUARIO ZERO"), QStringLiteral("390.533.447-05"),
                       QStringLiteral("zero0"), QStringLiteral("MÉDIO"));
    usuarios::adiciona(c, QStringLiteral("7"), QStringLiteral("SETE SOARES"), QStringLiteral("123.456.789-09"),
                       QStringLiteral("sete"), QStringLiteral("EXPERIENTE"));
    apoio::adicionaUsuarioLegado(c, QStringLiteral("0003"), QStringLiteral("ANTIGO ADMIN"),
                                 QStringLiteral("987.654.321-00"), QStringLiteral("Velha9"),
                                 QStringLiteral("ADMINISTRADOR"));
    apoio::adicionaUsuarioLegado(c, QStringLiteral("0004"), QStringLiteral("QUASE ADMIN"),
                                 QStringLiteral("714.602.380-01"), QStringLiteral("Quatro4"),
                                 QStringLiteral("Administrador"));
}

// Shows the window and makes it the active one, so that focus moves as typed.
void mostra(TFrm_Senha &dlg)
{
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // Every test starts typing in Campo1 without clicking it, so the window must open with focus
    // there.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dlg.Campo1));
}

QString linhaSql(fb::Connection &c, const QString &codigo, const QString &coluna)
{
    // The code is a bound parameter and the column name is spliced in with arg, so only the fixed
    // names used here pass. at(0, 0) expects the user to exist.
    return c.select(QStringLiteral("SELECT %1 FROM USUARIOS WHERE IDUSUARIO=?").arg(coluna), {codigo})
        .at(0, 0)
        .toString();
}

} // namespace

// Drives the login window with real key and mouse events, reading the outcome from message boxes,
// uTotal and the main window's caption.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void init() { testing::resetSharedState(); }
    // Resets the application after each test, since a refused or cancelled login leaves it
    // terminated.
    void cleanup() { aplicacao::reset(); }

    void controles();
    void casosDeLogin_data();
    void casosDeLogin();
    void enterSegueAOrdemDeTabulacao();
    void campo1SoAceitaQuatroDigitos_data();
    void campo1SoAceitaQuatroDigitos();
    void campo1RecusaColagemQueNaoSejaDigitos_data();
    void campo1RecusaColagemQueNaoSejaDigitos();
    void periodoEscolhido();
    void cancelarEncerraSemPergunta_data();
    void cancelarEncerraSemPergunta();
    void senhaLegadaViraResumo();
    void falhaAoGravarResumoNaoImpedeLogin();
    void falhaNaConsultaMantemCampos();
    void loginNaPrimeiraAtivacaoApenas();
};

void TestLogin::controles()
{
    Ambiente amb;
    uTotal::ListaPeriodos = {QStringLiteral("12/2019"), QStringLiteral("01/2020")};
    // A window that is shown but not activated is enough here; only layout and properties are
    // read.
    TFrm_Senha dlg(amb.principal);
    dlg.show();

    QCOMPARE(dlg.windowTitle(), uTotal::NomeSistema);
    // With no title-bar buttons, the window can be left only by its buttons, Esc or close().
    QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dlg.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(dlg.windowFlags() & Qt::WindowMaximizeButtonHint));

    // Labels are found by buddy, not by object name; if two labels share a buddy, the last one
    // found is kept.
    const QList<std::pair<QString, QWidget *>> rotulos = {{QStringLiteral("Código"), dlg.Campo1},
                                                          {QStringLiteral("Usuário"), dlg.CampoE4},
                                                          {QStringLiteral("CPF"), dlg.CampoE5},
                                                          {QStringLiteral("Senha"), dlg.Campo2},
                                                          {QStringLiteral("Mês/Ano"), dlg.Campo3}};
    for (const auto &[texto, campo] : rotulos) {
        QLabel *achado = nullptr;
        for (QLabel *l : dlg.findChildren<QLabel *>())
            if (l->buddy() == campo)
                achado = l;
        QVERIFY2(achado, qPrintable(texto));
        QCOMPARE(achado->text(), texto);
    }
    QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("Campo1")), dlg.Campo1);
    QCOMPARE(dlg.Campo1->maxLength(), 4);
    // The name and CPF boxes show the user found, cannot take focus, are read-only and have a grey
    // base, so Tab skips them.
    for (QLineEdit *e : {dlg.CampoE4, dlg.CampoE5}) {
        QVERIFY(e->isReadOnly());
        QCOMPARE(e->focusPolicy(), Qt::NoFocus);
        QCOMPARE(e->palette().color(QPalette::Base), QColor(192, 192, 192));
    }
    QCOMPARE(dlg.Campo2->echoMode(), QLineEdit::Password);
    // Each typed character is masked as "@", so "abc" displays "@@@" while text() keeps the real
    // value.
    QTest::keyClicks(dlg.Campo2, QStringLiteral("abc"));
    QCOMPARE(dlg.Campo2->displayText(), QStringLiteral("@@@"));
    QCOMPARE(dlg.Campo2->text(), QStringLiteral("abc"));

    // The list shows ListaPeriodos in order with the first entry selected; the selected period
    // becomes MesExercicio and AnoExercicio (see periodoEscolhido).
    QVERIFY(!dlg.Campo3->isEditable());
    QCOMPARE(dlg.Campo3->count(), 2);
    QCOMPARE(dlg.Campo3->itemText(0), QStringLiteral("12/2019"));
    QCOMPARE(dlg.Campo3->itemText(1), QStringLiteral("01/2020"));
    QCOMPARE(dlg.Campo3->currentIndex(), 0);

    // The texts carry trailing spaces and are compared exactly, spaces included.
    QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("Botao_Entrar"))->text(), QStringLiteral("&Entrar       "));
    QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("Botao_Cancelar"))->text(), QStringLiteral("&Cancelar   "));
    dlg.hide();
}

// Each row types a code and a password, then presses Entrar or closes the window. It then checks
// the message, the padded code and the caption suffix.
void TestLogin::casosDeLogin_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<bool>("fechando");       // close the window instead of pressing Entrar
    QTest::addColumn<QString>("mensagem");    // shown by Entrar
    QTest::addColumn<QString>("codigoFinal"); // Campo1 after leaving it
    QTest::addColumn<QString>("sufixo");      // main caption suffix; empty: no login

    // Suffix layout: " - MM/YYYY | Usuário: CPF - NAME", followed by kAdmin for an administrator.
    const QString maria = QStringLiteral(" - 12/2019 | Usuário: 529.982.247-25 - MARIA DA SILVA");
    const QString naoAchado = QStringLiteral("Primeiro informe usuário válido!");
    const QString invalida = QStringLiteral("Atenção, senha inválida!");

    // Leaving the field pads "9" to "0009". Entrar then reports that no user was found, and with
    // no suffix the program must end after the close.
    QTest::newRow("código desconhecido") << "9" << "Segredo1" << false << naoAchado << "0009" << "";
    // An empty code is padded to "0000" and finds USUARIO ZERO, stored under code "0".
    QTest::newRow("código vazio procura 0000") << "" << "zero0" << false << "" << "0000"
                                               << " - 12/2019 | Usuário: 390.533.447-05 - USUARIO ZERO";
    QTest::newRow("7 vira 0007") << "7" << "sete" << false << "" << "0007"
                                 << " - 12/2019 | Usuário: 123.456.789-09 - SETE SOARES";
    QTest::newRow("senha errada") << "1" << "Segredo2" << false << invalida << "0001" << "";
    // Passwords are compared case by case: "segredo1" is refused.
    QTest::newRow("senha só difere na caixa") << "1" << "segredo1" << false << invalida << "0001" << "";
    QTest::newRow("senha vazia") << "1" << "" << false << invalida << "0001" << "";
    QTest::newRow("senha certa por Entrar") << "1" << "Segredo1" << false << "" << "0001" << maria + kAdmin;
    // Closing the window with a correct password counts as a login, just as Entrar does.
    QTest::newRow("senha certa fechando a janela") << "0001" << "Segredo1" << true << "" << "0001" << maria + kAdmin;
    QTest::newRow("nível INICIANTE sem marcador") << "2" << "abc" << false << "" << "0002"
                                                  << " - 12/2019 | Usuário: 111.444.777-35 - JOAO PEREIRA";
    // User 0003 holds the legacy form, which is still accepted.
    QTest::newRow("senha legada aceita") << "3" << "Velha9" << false << "" << "0003"
                                         << " - 12/2019 | Usuário: 987.654.321-00 - ANTIGO ADMIN" + kAdmin;
    QTest::newRow("senha legada errada") << "3" << "velha9" << false << invalida << "0003" << "";
    QTest::newRow("nível Administrador em outra caixa") << "4" << "Quatro4" << false << "" << "0004"
                                                        << " - 12/2019 | Usuário: 714.602.380-01 - QUASE ADMIN";
    // Closing after a wrong password ends the program without a message.
    QTest::newRow("fechando com senha errada") << "1" << "x" << true << "" << "0001" << "";
    QTest::newRow("fechando com código desconhecido") << "9" << "" << true << "" << "0009" << "";
}

void TestLogin::casosDeLogin()
{
    QFETCH(QString, codigo);
    QFETCH(QString, senha);
    QFETCH(bool, fechando);
    QFETCH(QString, mensagem);
    QFETCH(QString, codigoFinal);
    QFETCH(QString, sufixo);

    Ambiente amb;
    adicionaUsuarios(amb.conexao());
    testing::ScriptedMessages msgs;
    const QString inicial = amb.tituloInicial();
    QCOMPARE(amb.principal->windowTitle(), inicial);

    TFrm_Senha dlg(amb.principal);
    mostra(dlg);
    QTest::keyClicks(dlg.Campo1, codigo);
    QTest::keyClick(dlg.Campo1, Qt::Key_Tab);  // leaving the field looks the code up
    // Shows the padding in effect once the field is left, e.g. "7" becomes "0007".
    QCOMPARE(dlg.Campo1->text(), codigoFinal);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dlg.Campo2));
    QTest::keyClicks(dlg.Campo2, senha);

    if (fechando) {
        dlg.close();
    } else {
        QTest::mouseClick(dlg.Botao_Entrar, Qt::LeftButton);
        // A refusal shows exactly one message; a success shows none.
        QCOMPARE(msgs.texts(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
        if (!mensagem.isEmpty()) {
            // Refused: the window stays, the user may retry; closing now ends the program.
            QVERIFY(dlg.isVisible());
            QVERIFY(!aplicacao::Terminated());
            // Only the password messages move focus back to Campo2; the unknown-user message does
            // not contain "senha".
            if (mensagem.contains(QStringLiteral("senha")))
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dlg.Campo2));
            dlg.close();
        }
    }
    QVERIFY(!dlg.isVisible());

    // With no login, the program ends, the caption stays as it was and no user code is kept.
    if (sufixo.isEmpty()) {
        QVERIFY(aplicacao::Terminated());
        QCOMPARE(amb.principal->windowTitle(), inicial);
        QVERIFY(uTotal::CodigoUsuario.isEmpty());
    } else {
        QVERIFY(!aplicacao::Terminated());
        QCOMPARE(amb.principal->windowTitle(), inicial + sufixo);
        // The user part appears only once, so the suffix is not added twice.
        QCOMPARE(amb.principal->windowTitle().count(QStringLiteral(" | Usuário: ")), 1);
        QCOMPARE(uTotal::CodigoUsuario, codigoFinal);
        // The caption's period "12/2019" is split into month "12" and year "2019".
        QCOMPARE(uTotal::MesExercicio, QStringLiteral("12"));
        QCOMPARE(uTotal::AnoExercicio, QStringLiteral("2019"));
        QVERIFY(sufixo.contains(uTotal::CpfUsuario + QStringLiteral(" - ") + uTotal::NomeUsuario));
        QVERIFY(dlg.loginAceito());
    }
    // Closing never added a message of its own.
    QCOMPARE(msgs.texts(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
}

// Enter moves focus along the tab order, from Campo2 through both buttons and back to Campo1,
// without clicking a button.
void TestLogin::enterSegueAOrdemDeTabulacao()
{
    Ambiente amb;
    adicionaUsuarios(amb.conexao());
    testing::ScriptedMessages msgs;
    TFrm_Senha dlg(amb.principal);
    mostra(dlg);
    // A single "7"; the first Enter leaves the field and looks it up as "0007".
    QTest::keyClick(dlg.Campo1, Qt::Key_7);
    const QList<QWidget *> ordem = {dlg.Campo2, dlg.Campo3, dlg.Botao_Entrar, dlg.Botao_Cancelar, dlg.Campo1};
    for (QWidget *proximo : ordem) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), proximo);
    }
    // Leaving the code field by Enter looked it up; Enter never pressed a button.
    QCOMPARE(dlg.Campo1->text(), QStringLiteral("0007"));
    QCOMPARE(dlg.CampoE4->text(), QStringLiteral("SETE SOARES"));
    QCOMPARE(dlg.CampoE5->text(), QStringLiteral("123.456.789-09"));
    QVERIFY(msgs.boxes.isEmpty());
    QVERIFY(dlg.isVisible());
    QVERIFY(!aplicacao::Terminated());
    // Stored password and level stay hidden in the window, as stored.
    QVERIFY(senhas::ehHash(dlg.senhaArmazenada()));
    QCOMPARE(uTotal::Desembaralha(dlg.nivelArmazenado(), uTotal::DeslocamentoSenha), QStringLiteral("EXPERIENTE"));
    dlg.hide();
}

// Campo1 keeps only ASCII digits, at most four of them.
void TestLogin::campo1SoAceitaQuatroDigitos_data()
{
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("dígitos") << "0123" << "0123";
    QTest::newRow("quinto dígito") << "12345" << "1234";
    // Every character other than a digit is dropped and the digits keep their order: "a1-b.2 c,3/"
    // leaves "123".
    QTest::newRow("letras e pontuação") << "a1-b.2 c,3/" << "123";
    QTest::newRow("sinais") << "+4*5=" << "45";
    QTest::newRow("só letras") << "abcd" << "";
}

void TestLogin::campo1SoAceitaQuatroDigitos()
{
    QFETCH(QString, digitado);
    QFETCH(QString, esperado);
    Ambiente amb;
    TFrm_Senha dlg(amb.principal);
    mostra(dlg);
    QTest::keyClicks(dlg.Campo1, digitado);
    QCOMPARE(dlg.Campo1->text(), esperado);
    // Letters outside ASCII are no digits either.
    QTest::sendKeyEvent(QTest::Click, dlg.Campo1, Qt::Key_Eacute, QStringLiteral("é"), Qt::NoModifier);
    // A character that Unicode counts as a digit but is not ASCII is refused as well.
    QTest::sendKeyEvent(QTest::Click, dlg.Campo1, Qt::Key_unknown, QStringLiteral("٣"), Qt::NoModifier);
    QCOMPARE(dlg.Campo1->text(), esperado);
    // Backspace passes the filter.
    if (!esperado.isEmpty()) {
        // chopped(1) gives the text minus its last digit, e.g. "0123" becomes "012".
        QTest::keyClick(dlg.Campo1, Qt::Key_Backspace);
        QCOMPARE(dlg.Campo1->text(), esperado.chopped(1));
    }
    dlg.hide();
}

// Pasting is all or nothing for characters, but cut for length: "2x3" adds nothing, while "123456"
// fills the field to "1234".
void TestLogin::campo1RecusaColagemQueNaoSejaDigitos_data()
{
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("colado");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("dígitos") << "" << "42" << "42";
    QTest::newRow("letras") << "" << "ab" << "";
    QTest::newRow("dígitos com letra") << "1" << "2x3" << "1";
    QTest::newRow("dígitos com espaço") << "" << " 12" << "";
    QTest::newRow("longo demais é cortado") << "" << "123456" << "1234";
    // A full field takes no more, even a digit.
    QTest::newRow("sem espaço sobrando") << "1234" << "5" << "1234";
}

void TestLogin::campo1RecusaColagemQueNaoSejaDigitos()
{
    QFETCH(QString, antes);
    QFETCH(QString, colado);
    QFETCH(QString, esperado);
    Ambiente amb;
    TFrm_Senha dlg(amb.principal);
    mostra(dlg);
    QTest::keyClicks(dlg.Campo1, antes);
    // The system clipboard is shared, so each row sets its own text before pasting.
    QApplication::clipboard()->setText(colado);
    // The paste key is a control character: the filter discards it.
    QTest::keyClick(dlg.Campo1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(dlg.Campo1->text(), antes);
    // Shift+Insert is filtered in the same way as Ctrl+V.
    QTest::keyClick(dlg.Campo1, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(dlg.Campo1->text(), antes);
    // Pasting by other means (the context menu) keeps to four digits.
    dlg.Campo1->paste();
    QCOMPARE(dlg.Campo1->text(), esperado);
    dlg.hide();
}

// Choosing the second period sets month "01" and year "2020", leading zero kept, and the caption
// shows that period.
void TestLogin::periodoEscolhido()
{
    Ambiente amb;
    adicionaUsuarios(amb.conexao());
    uTotal::ListaPeriodos = {QStringLiteral("12/2019"), QStringLiteral("01/2020")};
    testing::ScriptedMessages msgs;
    TFrm_Senha dlg(amb.principal);
    mostra(dlg);
    QTest::keyClick(dlg.Campo1, Qt::Key_2);
    QTest::keyClick(dlg.Campo1, Qt::Key_Tab);
    QTest::keyClicks(dlg.Campo2, QStringLiteral("abc"));
    dlg.Campo3->setCurrentIndex(1);
    // click() presses the button in code, without a mouse event.
    dlg.Botao_Entrar->click();
    QVERIFY(msgs.boxes.isEmpty());
    QCOMPARE(uTotal::MesExercicio, QStringLiteral("01"));
    QCOMPARE(uTotal::AnoExercicio, QStringLiteral("2020"));
    QCOMPARE(amb.principal->windowTitle(),
             amb.tituloInicial() + QStringLiteral(" - 01/2020 | Usuário: 111.444.777-35 - JOAO PEREIRA"));
}

void TestLogin::cancelarEncerraSemPergunta_data()
{
    QTest::addColumn<bool>("porEsc");
    QTest::newRow("Botao_Cancelar") << false;
    QTest::newRow("Esc") << true;
}

void TestLogin::cancelarEncerraSemPergunta()
{
    QFETCH(bool, porEsc);
    Ambiente amb;
    adicionaUsuarios(amb.conexao());
    testing::ScriptedMessages msgs;
    // Any question would be answered no and recorded; the check at the end expects none at all.
    msgs.defaultAnswer = false;
    TFrm_Senha dlg(amb.principal);
    mostra(dlg);
    // Even with a valid code and password, cancelling ends the program.
    QTest::keyClick(dlg.Campo1, Qt::Key_1);
    QTest::keyClick(dlg.Campo1, Qt::Key_Tab);
    QTest::keyClicks(dlg.Campo2, QStringLiteral("Segredo1"));
    if (porEsc)
        QTest::keyClick(dlg.Campo2, Qt::Key_Escape);
    else
        QTest::mouseClick(dlg.Botao_Cancelar, Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QVERIFY(aplicacao::Terminated());
    // A cancelled login is never accepted, even with a valid code and password.
    QVERIFY(!dlg.loginAceito());
    QCOMPARE(amb.principal->windowTitle(), amb.tituloInicial());
    // The main window then goes without the exit question.
    amb.principal->show();
    // Closing the main window would ask before exiting; after a cancelled login it must close with
    // no box.
    amb.principal->close();
    QVERIFY(msgs.boxes.isEmpty());
}

// A legacy password, once typed correctly, is replaced by a hash in SENHA and CONFIRMA; the next
// login checks against that hash.
void TestLogin::senhaLegadaViraResumo()
{
    Ambiente amb;
    adicionaUsuarios(amb.conexao());
    fb::Connection &c = amb.conexao();
    // The legacy form is the password scrambled with DeslocamentoSenha; this confirms the seed
    // before the login changes it.
    const QString legada = uTotal::Embaralha(QStringLiteral("Velha9"), uTotal::DeslocamentoSenha);
    QCOMPARE(linhaSql(c, QStringLiteral("0003"), QStringLiteral("SENHA")), legada);
    testing::ScriptedMessages msgs;
    {
        TFrm_Senha dlg(amb.principal);
        mostra(dlg);
        QTest::keyClick(dlg.Campo1, Qt::Key_3);
        QTest::keyClick(dlg.Campo1, Qt::Key_Tab);
        QTest::keyClicks(dlg.Campo2, QStringLiteral("Velha9"));
        dlg.Botao_Entrar->click();
        QVERIFY(dlg.loginAceito());
    }
    const QString senha = linhaSql(c, QStringLiteral("0003"), QStringLiteral("SENHA"));
    QVERIFY(senhas::ehHash(senha));
    // CONFIRMA receives the same hash as SENHA.
    QCOMPARE(linhaSql(c, QStringLiteral("0003"), QStringLiteral("CONFIRMA")), senha);
    QVERIFY(senhas::verifica(senha, QStringLiteral("Velha9"), uTotal::DeslocamentoSenha) == senhas::Resultado::Valida);
    // The hash keeps case: "velha9" is refused.
    QVERIFY(senhas::verifica(senha, QStringLiteral("velha9"), uTotal::DeslocamentoSenha)
            == senhas::Resultado::Invalida);
    // The other users are left as they were.
    QCOMPARE(linhaSql(c, QStringLiteral("0004"), QStringLiteral("SENHA")),
             uTotal::Embaralha(QStringLiteral("Quatro4"), uTotal::DeslocamentoSenha));

    // The next login checks against the hash.
    testing::resetSharedState();
    // Cleared, and the caption reset below, so the checks at the end can only pass through this
    // second login.
    uTotal::CodigoUsuario.clear();
    amb.principal->setWindowTitle(amb.tituloInicial());
    TFrm_Senha dlg(amb.principal);
    mostra(dlg);
    QTest::keyClick(dlg.Campo1, Qt::Key_3);
    QTest::keyClick(dlg.Campo1, Qt::Key_Tab);
    QTest::keyClicks(dlg.Campo2, QStringLiteral("Velha9"));
    // Closing with a correct password logs in, here checked against the hash.
    dlg.close();
    QVERIFY(dlg.loginAceito());
    QVERIFY(!aplicacao::Terminated());
    QCOMPARE(uTotal::CodigoUsuario, QStringLiteral("0003"));
    QVERIFY(msgs.boxes.isEmpty());
}

// In the older structure the hash cannot be stored; the login must still succeed with no message,
// and SENHA keeps the legacy form.
void TestLogin::falhaAoGravarResumoNaoImpedeLogin()
{
    // The older structure has no room for a hash in SENHA.
    Ambiente amb(testing::TestDatabase::Options::Older);
    fb::Connection &c = amb.conexao();
    apoio::adicionaUsuarioLegado(c, QStringLiteral("0003"), QStringLiteral("ANTIGO ADMIN"),
                                 QStringLiteral("987.654.321-00"), QStringLiteral("Velha9"),
                                 QStringLiteral("ADMINISTRADOR"));
    testing::ScriptedMessages msgs;
    TFrm_Senha dlg(amb.principal);
    mostra(dlg);
    QTest::keyClick(dlg.Campo1, Qt::Key_3);
    QTest::keyClick(dlg.Campo1, Qt::Key_Tab);
    QTest::keyClicks(dlg.Campo2, QStringLiteral("Velha9"));
    dlg.Botao_Entrar->click();
    QVERIFY(dlg.loginAceito());
    QVERIFY(!dlg.isVisible());
    QVERIFY(!aplicacao::Terminated());
    QVERIFY(msgs.boxes.isEmpty());
    QVERIFY(amb.principal->windowTitle().endsWith(QStringLiteral("ANTIGO ADMIN") + kAdmin));
    QCOMPARE(linhaSql(c, QStringLiteral("0003"), QStringLiteral("SENHA")),
             uTotal::Embaralha(QStringLiteral("Velha9"), uTotal::DeslocamentoSenha));
}

void TestLogin::falhaNaConsultaMantemCampos()
{
    Ambiente amb;
    adicionaUsuarios(amb.conexao());
    testing::ScriptedMessages msgs;
    TFrm_Senha dlg(amb.principal);
    mostra(dlg);
    QTest::keyClick(dlg.Campo1, Qt::Key_2);
    QTest::keyClick(dlg.Campo1, Qt::Key_Tab);
    QCOMPARE(dlg.CampoE4->text(), QStringLiteral("JOAO PEREIRA"));

    // With the data module closed, the next lookup fails. The error is shown once, the code is
    // still padded and the previous user's name and CPF stay on screen.
    dmPrincipal->Close();
    dlg.Campo1->setFocus();
    QTest::keyClick(dlg.Campo1, Qt::Key_Backspace);
    QTest::keyClick(dlg.Campo1, Qt::Key_7);
    QTest::keyClick(dlg.Campo1, Qt::Key_Tab);
    QCOMPARE(msgs.boxes.size(), 1);
    QCOMPARE(msgs.boxes.at(0).tipo, mensagens::Tipo::Erro);
    QVERIFY(!msgs.boxes.at(0).texto.isEmpty());
    QCOMPARE(dlg.Campo1->text(), QStringLiteral("0007"));
    QCOMPARE(dlg.CampoE4->text(), QStringLiteral("JOAO PEREIRA"));
    QCOMPARE(dlg.CampoE5->text(), QStringLiteral("111.444.777-35"));
    dlg.hide();
}

// The main window's first activation opens the login as the active modal window. Later activations
// only refresh the calendar.
void TestLogin::loginNaPrimeiraAtivacaoApenas()
{
    Ambiente amb;
    adicionaUsuarios(amb.conexao());
    testing::ScriptedMessages msgs;
    QVERIFY(!uTotal::LoginRealizado);

    int vezes = 0;
    QTimer vigia;
    vigia.setInterval(20);
    // Polls every 20 ms for a visible login. It fills the code and calls Campo1Exit itself, since
    // setText does not leave the field. vezes counts how many times the login appeared.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        // Frm_Senha is null when no login window exists, as checked after the login.
        if (!Frm_Senha || !Frm_Senha->isVisible())
            return;
        ++vezes;
        TFrm_Senha *dlg = Frm_Senha;
        QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(dlg));
        dlg->Campo1->setText(QStringLiteral("1"));
        dlg->Campo1Exit();
        dlg->Campo2->setText(QStringLiteral("Segredo1"));
        dlg->Botao_Entrar->click();
    });
    vigia.start();

    // The default locale is set to C first, so the Portuguese check after the login shows the
    // activation installed it.
    QLocale::setDefault(QLocale::c());
    amb.principal->show();
    amb.principal->activateWindow();
    // Up to 20 s for the activation to show the login and the poller to complete it.
    QTRY_VERIFY_WITH_TIMEOUT(uTotal::LoginRealizado, 20000);
    QCOMPARE(QLocale().language(), QLocale::Portuguese);  // date conventions installed
    QCOMPARE(vezes, 1);
    QVERIFY(Frm_Senha.isNull());  // closed, destroyed and forgotten
    QCOMPARE(amb.principal->windowTitle(),
             amb.tituloInicial() + QStringLiteral(" - 12/2019 | Usuário: 529.982.247-25 - MARIA DA SILVA") + kAdmin);
    QCOMPARE(amb.principal->calendario->selectedDate(), QDate::currentDate());

    // Later activations refresh the calendar but never ask again.
    amb.principal->calendario->setSelectedDate(QDate(2001, 1, 1));
    // Activation is called directly; the login must not reappear and the caption must not gain a
    // second user part.
    amb.principal->FormActivate();
    QTest::qWait(100);
    QCOMPARE(vezes, 1);
    QCOMPARE(amb.principal->calendario->selectedDate(), QDate::currentDate());
    QCOMPARE(amb.principal->windowTitle().count(QStringLiteral(" | Usuário: ")), 1);
    QVERIFY(msgs.boxes.isEmpty());
    amb.principal->hide();
}

QUORVANE_TEST_MAIN(TestLogin)
#include "test_login.moc"

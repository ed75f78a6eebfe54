// No user keeps an empty password: every place that sets one refuses it, and
// a user whose stored password is empty (a hash of nothing, the older
// scrambled form of nothing, or no value) must choose one at the login.
#include "support/platform/TesteMain.h"
#include "app/ApoioApp.h"
#include "app/Frm_NovaSenha.h"
#include "app/Frm_Senha.h"
#include "app/Senhas.h"
#include "db/NovoBanco.h"
#include "maintenance/ApoioManutencao.h"
#include "maintenance/Frm_Usuarios.h"
#include "support/QuandoAbrir.h"
#include "support/platform/ScriptedMessages.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using apoio::Ambiente;

namespace {

// This CPF is stored for user 0001, typed into the forms, and expected again in the window title
// and in the ALTERADO column.
const QString kCpf = QStringLiteral("529.982.247-25");
const QString kNome = QStringLiteral("MARIA DA SILVA");
// The expected message texts. They are compared exactly with what ScriptedMessages collects, so
// any change to the wording of a message must change these strings too.
const QString kInformeSenha = QStringLiteral("Atenção, procedimento cancelado! Informe Senha");
const QString kObrigatorio = QStringLiteral("Campo com preenchimento obrigatório!");
const QString kEmBranco = QStringLiteral("Atenção, a senha não pode ficar em branco. Informe a nova senha.");
const QString kNaoConfere = QStringLiteral("Atenção, a confirmação não confere com a senha.");

// User 0001 with an empty password stored in one of its forms.
void adicionaSemSenha(fb::Connection &c, const QString &forma)
{
    // A default fb::Value is the "nula" form. Any forma other than "resumo" or "embaralhada"
    // leaves it as is.
    fb::Value senha;  // "nula": no value at all
    if (forma == QLatin1String("resumo"))
        senha = fb::Value(senhas::gera(QString()));
    else if (forma == QLatin1String("embaralhada"))
        senha = fb::Value(uTotal::Embaralha(QString(), uTotal::DeslocamentoSenha));
    // The same empty value goes into both SENHA and CONFIRMA. NIVEL is stored scrambled with the
    // same DeslocamentoSenha shift.
    c.execute(QStringLiteral("INSERT INTO USUARIOS (IDUSUARIO, USUARIO, CPF, SENHA, CONFIRMA, NIVEL) "
                             "VALUES ('0001', ?, ?, ?, ?, ?)"),
              {kNome, kCpf, senha, senha, uTotal::Embaralha(QStringLiteral("ADMINISTRADOR"), uTotal::DeslocamentoSenha)});
}

fb::ResultSet linha(fb::Connection &c)
{
    // The tests read this result by index: column 0 is SENHA, 1 is CONFIRMA, 2 is ALTERADO.
    return c.select(QStringLiteral("SELECT SENHA, CONFIRMA, ALTERADO FROM USUARIOS WHERE IDUSUARIO='0001'"));
}

// The login window shown and active, code 1 looked up and an empty password.
void entraSemSenha(TFrm_Senha &dlg)
{
    // The window is shown and activated first, so the key clicks and the focus checks below act on
    // a live, focused window.
    dlg.show();
    apoio::ativa(&dlg);
    // Key 1 and then Tab in the code field look up user 0001. The name must appear in CampoE4, and
    // the focus must land in Campo2, which is left empty.
    QTest::keyClick(dlg.Campo1, Qt::Key_1);
    QTest::keyClick(dlg.Campo1, Qt::Key_Tab);
    QCOMPARE(dlg.CampoE4->text(), kNome);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dlg.Campo2));
}

// Leaves the login with the empty password: by "&Entrar", or by closing it.
void saiDoLogin(TFrm_Senha &dlg, bool fechando)
{
    if (fechando)
        dlg.close();
    else
        QTest::mouseClick(dlg.Botao_Entrar, Qt::LeftButton);
}

// Types into the new password window as a user does: password, Enter,
// confirmation, Enter (which saves).
void digitaNovaSenha(TFrm_NovaSenha *w, const QString &senha, const QString &confirma)
{
    // The new-password window must open with the focus in EditSenha. Enter there moves the focus
    // to EditConfirma, and Enter in EditConfirma saves.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->EditSenha));
    QTest::keyClicks(w->EditSenha, senha);
    QTest::keyClick(w->EditSenha, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->EditConfirma));
    QTest::keyClicks(w->EditConfirma, confirma);
    QTest::keyClick(w->EditConfirma, Qt::Key_Return);
}

QStringList arquivosDa(const QString &pasta)
{
    // Returns only file names, sorted. It is used to prove that a refused creation left nothing in
    // the temporary folder.
    return QDir(pasta).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestSenhaVazia : public QObject
{
    Q_OBJECT

private slots:
    // Shared state is reset before every row, so one row's user code or title cannot reach the
    // next row.
    void init() { testing::resetSharedState(); }
    // Resets the application state after each row, because several rows end with
    // aplicacao::Terminated() true.
    void cleanup() { aplicacao::reset(); }

    void recusaSenhaVazia_data();
    void recusaSenhaVazia();
    void loginComSenhaVaziaPedeUmaNova_data();
    void loginComSenhaVaziaPedeUmaNova();
    void desistirDaNovaSenhaFalhaOLogin_data();
    void desistirDaNovaSenhaFalhaOLogin();
};

// Every place that sets a password, given an empty one. The windows keep
// what was typed and put the focus in the password box; nothing is stored.
void TestSenhaVazia::recusaSenhaVazia_data()
{
    QTest::addColumn<QString>("onde");
    // Empty for rows that store no user first, such as creating a new user or a new database.
    QTest::addColumn<QString>("forma");     // the stored empty password, where one is stored
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("confirma");
    // The expected text: a message box in the windows, or the trimmed stderr line for the
    // command-line tool.
    QTest::addColumn<QString>("mensagem");  // a message box, or the tool's error line
    // objectName of the widget that must hold the focus after the refusal. It is empty for the
    // tool rows, which have no window.
    QTest::addColumn<QString>("foco");

    QTest::newRow("usuários, novo sem senha") << "usuarios-novo" << "" << "" << "" << kObrigatorio << "C3J";
    QTest::newRow("usuários, novo só com a confirmação") << "usuarios-novo" << "" << "" << "x" << kObrigatorio << "C3J";
    // With both boxes empty, the three stored empty forms all get kInformeSenha when the user is
    // changed. A confirmation alone gets kObrigatorio instead.
    for (const char *forma : {"resumo", "embaralhada", "nula"})
        QTest::addRow("usuários, alterar quem tem senha vazia (%s)", forma)
            << "usuarios-alterar" << forma << "" << "" << kInformeSenha << "C3J";
    QTest::newRow("usuários, alterar só com a confirmação") << "usuarios-alterar" << "resumo" << "" << "x"
                                                            << kObrigatorio << "C3J";
    QTest::newRow("primeiro uso, sem senha") << "primeiro-uso" << "" << "" << "" << "Atenção, informe a senha."
                                             << "EditSenha";
    QTest::newRow("primeiro uso, só a confirmação") << "primeiro-uso" << "" << "" << "abc"
                                                    << "Atenção, informe a senha." << "EditSenha";
    // In the login rows the focus goes back to EditSenha when the password is blank. Only a
    // mismatched confirmation ("Nova1" against "nova1", which differ only in case) leaves the
    // focus in EditConfirma.
    QTest::newRow("login, nova senha vazia") << "login" << "resumo" << "" << "" << kEmBranco << "EditSenha";
    QTest::newRow("login, só a confirmação") << "login" << "embaralhada" << "" << "abc" << kEmBranco << "EditSenha";
    QTest::newRow("login, confirmação diferente") << "login" << "nula" << "Nova1" << "nova1" << kNaoConfere
                                                  << "EditConfirma";
    QTest::newRow("add-user, linha vazia") << "add-user" << "" << "" << "" << "quorvane-db: A senha não pode ser vazia."
                                           << "";
    QTest::newRow("init, linha vazia") << "init" << "" << "" << "" << "quorvane-db: A senha não pode ser vazia." << "";
}

void TestSenhaVazia::recusaSenhaVazia()
{
    QFETCH(QString, onde);
    QFETCH(QString, forma);
    QFETCH(QString, senha);
    QFETCH(QString, confirma);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);

    // The command-line branch feeds the tool an empty line as the password. It expects a non-zero
    // exit code and the exact error line.
    if (onde == QLatin1String("add-user") || onde == QLatin1String("init")) {
        QTemporaryDir pasta;
        const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("QUORVANE.FDB"));
        QStringList args{onde, arquivo, QStringLiteral("--code"), QStringLiteral("1"), QStringLiteral("--name"),
                         QStringLiteral("ANA"), QStringLiteral("--cpf"), kCpf};
        // add-user needs an existing database, so "create" runs first; add-user also takes a
        // --level. init builds the database itself.
        if (onde == QLatin1String("add-user")) {
            QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL), {QStringLiteral("create"), arquivo}), 0);
            args << QStringLiteral("--level") << QStringLiteral("ADMINISTRADOR");
        }
        QByteArray erro;
        // "\n" is the tool's standard input, the empty password line. The error output is gathered
        // in erro.
        QVERIFY(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL), args, "\n", nullptr, &erro) != 0);
        QCOMPARE(QString::fromUtf8(erro).trimmed(), mensagem);
        // A refused init must not create the database file. A refused add-user must leave the
        // USUARIOS table with no rows.
        if (onde == QLatin1String("init")) {
            QVERIFY(arquivosDa(pasta.path()).isEmpty());  // nothing built
        } else {
            fb::Connection c;
            fb::ConnectParams p;
            p.database = arquivo;
            c.open(p);
            QCOMPARE(c.select(QStringLiteral("SELECT COUNT(*) FROM USUARIOS")).at(0, 0).toInt(), 0);
        }
        return;
    }

    // Collects the texts of the message boxes shown from here on. Each branch compares them, in
    // order, with the expected message.
    testing::ScriptedMessages msgs;
    if (onde == QLatin1String("primeiro-uso")) {
        QTemporaryDir pasta;
        // Given the path of a database file that does not exist yet. Saving would create it, so an
        // empty folder afterwards means nothing was created.
        TFrm_NovoBanco w(QDir(pasta.path()).filePath(QStringLiteral("QUORVANE.FDB")));
        w.show();
        apoio::ativa(&w);
        // The form is filled as a user does: name, then Tab to the CPF, then Tab to the password
        // box.
        apoio::substitui(w.EditNome, QStringLiteral("ANA"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), kCpf);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.EditSenha));
        QTest::keyClicks(w.EditSenha, senha);
        QTest::keyClick(w.EditSenha, Qt::Key_Tab);
        QTest::keyClicks(w.EditConfirma, confirma);
        QTest::keyClick(w.EditConfirma, Qt::Key_Return);  // the default button, "Criar"
        QCOMPARE(msgs.texts(), QStringList{mensagem});
        QCOMPARE(QApplication::focusWidget()->objectName(), foco);
        QVERIFY(w.isVisible());
        // The typed confirmation is kept after the refusal, and the window stays open.
        QCOMPARE(w.EditConfirma->text(), confirma);
        QVERIFY(arquivosDa(pasta.path()).isEmpty());
        // Esc, sent from the focused password box, closes the window without creating anything.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        return;
    }

    // Ambiente supplies the database connection and the main window (amb.principal) that the login
    // dialog uses.
    Ambiente amb;
    fb::Connection &c = amb.conexao();
    // The usuarios-novo rows insert no user, so only the new record is under test.
    if (!forma.isEmpty())
        adicionaSemSenha(c, forma);
    // A snapshot of every user row. It is compared column by column at the end to prove that
    // nothing was stored.
    const fb::ResultSet antes = c.select(QStringLiteral("SELECT IDUSUARIO, SENHA, CONFIRMA FROM USUARIOS"));

    if (onde == QLatin1String("login")) {
        TFrm_Senha dlg(amb.principal);
        entraSemSenha(dlg);
        // The callback receives the new-password window that the Entrar click opens. quando.visto
        // then confirms that the callback ran.
        testing::QuandoAbrir<TFrm_NovaSenha> quando([&](TFrm_NovaSenha *w) {
            digitaNovaSenha(w, senha, confirma);
            QCOMPARE(msgs.texts(), QStringList{mensagem});
            QCOMPARE(QApplication::focusWidget()->objectName(), foco);
            QVERIFY(w->isVisible());
            QCOMPARE(w->EditSenha->text(), senha);
            QCOMPARE(w->EditConfirma->text(), confirma);
            // The stored SENHA is compared with column 1 of the snapshot, because column 0 of
            // antes is IDUSUARIO.
            QCOMPARE(linha(c).at(0, 0), antes.at(0, 1));
            // A second try is refused the same way.
            QTest::mouseClick(w->Botao_Salvar, Qt::LeftButton);
            QCOMPARE(msgs.texts(), (QStringList{mensagem, mensagem}));
            QVERIFY(w->isVisible());
        });  // then Esc: the login fails
        QTest::mouseClick(dlg.Botao_Entrar, Qt::LeftButton);
        QVERIFY(quando.visto);
        QVERIFY(!dlg.isVisible());
        // Leaving the new-password window without saving ends the application, and the login is
        // not accepted.
        QVERIFY(aplicacao::Terminated());
        QVERIFY(!dlg.loginAceito());
    } else {
        auto w = apoio::abre(std::make_unique<TFrm_Usuarios>());
        const bool novo = onde == QLatin1String("usuarios-novo");
        if (novo) {
            // A new user needs the name in C1J and the CPF digits in K2J before the password boxes
            // C3J and C4J are filled.
            apoio::clica(w.get(), QStringLiteral("Botao_Novo"));
            apoio::digita(w.get(), QStringLiteral("C1J"), QStringLiteral("ana"));
            apoio::digita(w.get(), QStringLiteral("K2J"), QStringLiteral("52998224725"));
        } else {
            apoio::clica(w.get(), QStringLiteral("Botao_Alterar"));
        }
        apoio::digita(w.get(), QStringLiteral("C3J"), senha);
        apoio::digita(w.get(), QStringLiteral("C4J"), confirma);
        // The focus is moved away from the password box before saving, so the check below shows
        // that the refusal itself put the focus back there.
        apoio::w_(w.get(), QStringLiteral("C1J"))->setFocus();
        apoio::clica(w.get(), QStringLiteral("Botao_Salvar"));
        QCOMPARE(msgs.texts(), QStringList{mensagem});
        QCOMPARE(QApplication::focusWidget(), apoio::w_(w.get(), foco));
        // The record stays in insert or edit state, meaning it was not posted. The confirmation
        // box keeps what was typed.
        QCOMPARE(w->cdsUsuarios()->estado(), novo ? dados::Estado::Inserindo : dados::Estado::Editando);
        QCOMPARE(apoio::w_<QLineEdit>(w.get(), QStringLiteral("C4J"))->text(), confirma);
    }
    // Nothing stored.
    const fb::ResultSet depois = c.select(QStringLiteral("SELECT IDUSUARIO, SENHA, CONFIRMA FROM USUARIOS"));
    // The row count must match, and then each of the three columns of every row.
    QCOMPARE(depois.size(), antes.size());
    for (int i = 0; i < antes.size(); ++i)
        for (int col = 0; col < 3; ++col)
            QCOMPARE(depois.at(i, col), antes.at(i, col));
}

void TestSenhaVazia::loginComSenhaVaziaPedeUmaNova_data()
{
    QTest::addColumn<QString>("forma");
    QTest::addColumn<bool>("fechando");  // closes the login window instead of pressing Entrar
    // Each stored empty form is covered twice: once leaving the login by Entrar, once by closing
    // its window.
    for (const char *forma : {"resumo", "embaralhada", "nula"}) {
        QTest::addRow("%s, Entrar", forma) << forma << false;
        QTest::addRow("%s, fechando a janela", forma) << forma << true;
    }
}

// The empty password still opens the way, as it always did, but only to
// the window that asks for a new one; saved, the login goes on.
void TestSenhaVazia::loginComSenhaVaziaPedeUmaNova()
{
    QFETCH(QString, forma);
    QFETCH(bool, fechando);
    Ambiente amb;
    fb::Connection &c = amb.conexao();
    adicionaSemSenha(c, forma);
    testing::ScriptedMessages msgs;
    {
        TFrm_Senha dlg(amb.principal);
        entraSemSenha(dlg);
        testing::QuandoAbrir<TFrm_NovaSenha> quando([&](TFrm_NovaSenha *w) {
            // The new-password window carries the system name as its title and hides what is
            // typed.
            QCOMPARE(w->windowTitle(), uTotal::NomeSistema);
            QCOMPARE(w->EditSenha->echoMode(), QLineEdit::Password);
            // A mistyped confirmation first, then corrected.
            digitaNovaSenha(w, QStringLiteral("Nova1"), QStringLiteral("Nova2"));
            QCOMPARE(msgs.texts(), QStringList{kNaoConfere});
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->EditConfirma));
            QTest::keyClick(w->EditConfirma, Qt::Key_Backspace);
            QTest::keyClick(w->EditConfirma, Qt::Key_1);
            QTest::keyClick(w->EditConfirma, Qt::Key_Return);
            QVERIFY(!w->isVisible());
        });
        // Whether the login window is left by Entrar or by closing it, saving the new password
        // lets the login go on.
        saiDoLogin(dlg, fechando);
        QVERIFY(quando.visto);
        QVERIFY(!dlg.isVisible());
        QVERIFY(dlg.loginAceito());
    }
    QVERIFY(!aplicacao::Terminated());
    QCOMPARE(msgs.texts(), QStringList{kNaoConfere});
    QCOMPARE(uTotal::CodigoUsuario, QStringLiteral("0001"));
    // After the login, the main window's title gains the exact suffix with the CPF, the name and
    // the level, appended to the initial title.
    QCOMPARE(amb.principal->windowTitle(), amb.tituloInicial() + QStringLiteral(" - 12/2019 | Usuário: ") + kCpf
                                               + QStringLiteral(" - ") + kNome + QStringLiteral("   * ADMINISTRADOR *   "));
    // Stored as every password is: its hash in both columns, and who changed it.
    const fb::ResultSet r = linha(c);
    const QString hash = r.at(0, 0).toString();
    // SENHA holds a hash, CONFIRMA holds the same hash, and ALTERADO records "CPF - name" of the
    // user who changed it. The hash checks as valid for "Nova1" and is no longer an empty
    // password.
    QVERIFY(senhas::ehHash(hash));
    QCOMPARE(r.at(0, 1).toString(), hash);
    QCOMPARE(r.at(0, 2).toString(), kCpf + QStringLiteral(" - ") + kNome);
    QCOMPARE(senhas::verifica(hash, QStringLiteral("Nova1"), uTotal::DeslocamentoSenha), senhas::Resultado::Valida);
    QVERIFY(!senhas::vazia(hash, uTotal::DeslocamentoSenha));

    // The next login: the empty password is now simply wrong.
    testing::resetSharedState();
    uTotal::CodigoUsuario.clear();
    aplicacao::reset();
    TFrm_Senha dlg(amb.principal);
    entraSemSenha(dlg);
    QTest::mouseClick(dlg.Botao_Entrar, Qt::LeftButton);
    // With the password now set, the same empty password shows the invalid-password message, and
    // the login window stays open.
    QCOMPARE(msgs.last(), QStringLiteral("Atenção, senha inválida!"));
    QVERIFY(dlg.isVisible());
    QTest::keyClicks(dlg.Campo2, QStringLiteral("Nova1"));
    QTest::mouseClick(dlg.Botao_Entrar, Qt::LeftButton);
    QVERIFY(dlg.loginAceito());
    // A normal successful login leaves the stored hash as it was.
    QCOMPARE(linha(c).at(0, 0).toString(), hash);
}

void TestSenhaVazia::desistirDaNovaSenhaFalhaOLogin_data()
{
    QTest::addColumn<QString>("forma");
    QTest::addColumn<bool>("fechando");
    QTest::addColumn<bool>("porEsc");  // else the cancel button
    // Each row uses a different stored form, so between them the three rows cover every form of
    // empty password.
    QTest::newRow("Esc") << "resumo" << false << true;
    QTest::newRow("Cancelar") << "embaralhada" << false << false;
    QTest::newRow("Esc, fechando a janela do login") << "nula" << true << true;
}

void TestSenhaVazia::desistirDaNovaSenhaFalhaOLogin()
{
    QFETCH(QString, forma);
    QFETCH(bool, fechando);
    QFETCH(bool, porEsc);
    Ambiente amb;
    fb::Connection &c = amb.conexao();
    adicionaSemSenha(c, forma);
    const fb::ResultSet antes = linha(c);
    testing::ScriptedMessages msgs;
    TFrm_Senha dlg(amb.principal);
    entraSemSenha(dlg);
    testing::QuandoAbrir<TFrm_NovaSenha> quando([&](TFrm_NovaSenha *w) {
        // The text typed here is discarded when the window is left without saving.
        QTest::keyClicks(w->EditSenha, QStringLiteral("Meia"));  // typed, not saved
        if (porEsc)
            QTest::keyClick(w->EditSenha, Qt::Key_Escape);
        else
            QTest::mouseClick(w->Botao_Cancelar, Qt::LeftButton);
        QVERIFY(!w->isVisible());
    });
    saiDoLogin(dlg, fechando);
    QVERIFY(quando.visto);
    QVERIFY(!dlg.isVisible());
    // Giving up ends the application: no login, no user code, the title unchanged, and no message
    // box shown.
    QVERIFY(aplicacao::Terminated());
    QVERIFY(!dlg.loginAceito());
    QVERIFY(uTotal::CodigoUsuario.isEmpty());
    QCOMPARE(amb.principal->windowTitle(), amb.tituloInicial());
    QVERIFY(msgs.boxes.isEmpty());
    const fb::ResultSet depois = linha(c);
    // Both SENHA and CONFIRMA keep the empty value they held before the login.
    QCOMPARE(depois.at(0, 0), antes.at(0, 0));
    QCOMPARE(depois.at(0, 1), antes.at(0, 1));
}

QUORVANE_TEST_MAIN(TestSenhaVazia)
#include "test_senha_vazia.moc"

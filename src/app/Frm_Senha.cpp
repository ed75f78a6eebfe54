#include "app/Frm_Senha.h"

#include "app/Aplicacao.h"
#include "app/Frm_NovaSenha.h"
#include "app/Frm_Principal.h"
#include "app/Senhas.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/Contas.h"
#include "db/Historico.h"
#include "platform/widgets/Mensagens.h"
#include "platform/widgets/Vida.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>

QPointer<TFrm_Senha> Frm_Senha;

CampoCodigo::CampoCodigo(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(4);
    // Whatever reaches the text without a key press (context-menu paste,
    // drag and drop) must still leave at most four digits.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), this));
}

void CampoCodigo::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    // The copy, cut and paste keys are control characters: the filter drops them.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Copy)
        || event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo)
        || event->matches(QKeySequence::Redo) || event->matches(QKeySequence::SelectAll)
        || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        event->accept();
        return;
    }
    const QString text = event->text();
    if (text.isEmpty()) {  // cursor movement
        QLineEdit::keyPressEvent(event);
        return;
    }
    for (const QChar c : text) {
        if (uTotal::FiltraTeclaNumerica(c.unicode()) == 0) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

TFrm_Senha::TFrm_Senha(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Frm_Senha"));
    // No title-bar buttons, fixed border.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    m_servidor = uTotal::LoginNoServidor();
    criaControles();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *agora) {
        // Leaving the code field for another control of this window; a message
        // box or another window taking the focus is not leaving it.
        if (antes == Campo1 && agora && agora != Campo1 && agora->window() == this)
            Campo1Exit();
    });
}

TFrm_Senha::~TFrm_Senha()
{
    // The focus leaves the code box while the children go: not an exit.
    vida::desligaHandlers(this);
}

void TFrm_Senha::criaControles()
{
    auto *grade = new QGridLayout;
    auto rotulo = [this](const QString &texto, QWidget *campo) {
        auto *l = new QLabel(texto, this);
        l->setBuddy(campo);
        return l;
    };

    Campo1 = new CampoCodigo(this);
    Campo1->setObjectName(QStringLiteral("Campo1"));
    Campo1->setFixedWidth(70);

    QPalette cinza;
    cinza.setColor(QPalette::Base, QColor(192, 192, 192));
    CampoE4 = new QLineEdit(this);
    CampoE4->setObjectName(QStringLiteral("CampoE4"));
    CampoE5 = new QLineEdit(this);
    CampoE5->setObjectName(QStringLiteral("CampoE5"));
    for (QLineEdit *e : {CampoE4, CampoE5}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setPalette(cinza);
    }
    CampoE4->setMinimumWidth(320);
    CampoE5->setFixedWidth(140);

    Campo2 = new QLineEdit(this);
    Campo2->setObjectName(QStringLiteral("Campo2"));
    Campo2->setEchoMode(QLineEdit::Password);
    Campo2->setStyleSheet(QStringLiteral("lineedit-password-character: 64;"));  // "@"
    Campo2->setFixedWidth(140);

    Campo3 = new QComboBox(this);
    Campo3->setObjectName(QStringLiteral("Campo3"));
    Campo3->setEditable(false);
    Campo3->setFixedWidth(140);

    Botao_Entrar = new QPushButton(QStringLiteral("&Entrar       "), this);
    Botao_Entrar->setObjectName(QStringLiteral("Botao_Entrar"));
    Botao_Cancelar = new QPushButton(QStringLiteral("&Cancelar   "), this);
    Botao_Cancelar->setObjectName(QStringLiteral("Botao_Cancelar"));
    // Enter moves between the controls; it never presses a button.
    for (QPushButton *b : {Botao_Entrar, Botao_Cancelar}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    int linha = 0;
    for (auto [texto, campo] : {std::pair<QString, QWidget *>{QStringLiteral("Código"), Campo1},
                                {QStringLiteral("Usuário"), CampoE4},
                                {QStringLiteral("CPF"), CampoE5},
                                {QStringLiteral("Senha"), Campo2},
                                {QStringLiteral("Mês/Ano"), Campo3}}) {
        grade->addWidget(rotulo(texto, campo), linha, 0);
        grade->addWidget(campo, linha, 1, Qt::AlignLeft);
        ++linha;
    }
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Botao_Entrar);
    botoes->addWidget(Botao_Cancelar);

    auto *principal = new QVBoxLayout(this);
    principal->addLayout(grade);
    principal->addSpacing(8);
    principal->addLayout(botoes);
    principal->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(Campo1, Campo2);
    setTabOrder(Campo2, Campo3);
    setTabOrder(Campo3, Botao_Entrar);
    setTabOrder(Botao_Entrar, Botao_Cancelar);

    for (QWidget *w : {static_cast<QWidget *>(Campo1), static_cast<QWidget *>(Campo2),
                       static_cast<QWidget *>(Campo3), static_cast<QWidget *>(Botao_Entrar),
                       static_cast<QWidget *>(Botao_Cancelar)})
        w->installEventFilter(this);

    connect(Botao_Entrar, &QPushButton::clicked, this, &TFrm_Senha::Botao_EntrarClick);
    connect(Botao_Cancelar, &QPushButton::clicked, this, &TFrm_Senha::Botao_CancelarClick);
}

void TFrm_Senha::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
    if (QScreen *tela = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }
}

void TFrm_Senha::FormShow()
{
    m_fechado = false;
    setWindowTitle(uTotal::NomeSistema);
    Campo3->clear();
    Campo3->addItems(uTotal::ListaPeriodos);
    Campo3->setCurrentIndex(Campo3->count() > 0 ? 0 : -1);
    Campo1->setFocus();
}

// The window sees the keys before its controls: Enter moves on as Tab does,
// Esc presses the cancel button.
bool TFrm_Senha::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
            Botao_Cancelar->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_Senha::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        Botao_Cancelar->click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrm_Senha::Campo1Exit()
{
    QString codigo = Campo1->text();
    while (codigo.size() < 4)
        codigo.prepend(QLatin1Char('0'));
    Campo1->setText(codigo);
    if (m_servidor) {
        // Nothing of a user is shown before the server has checked the password.
        CampoE4->clear();
        CampoE5->clear();
        return;
    }
    try {
        const fb::ResultSet rs =
            conexao().select(QStringLiteral("SELECT USUARIO,SENHA,CPF,NIVEL FROM USUARIOS WHERE IDUSUARIO=?"), {codigo});
        if (rs.isEmpty()) {
            CampoE4->clear();
            m_senha.clear();
            CampoE5->clear();
            m_nivel.clear();
        } else {
            CampoE4->setText(rs.at(0, 0).toString());
            m_senha = rs.at(0, 1).toString();
            CampoE5->setText(rs.at(0, 2).toString());
            m_nivel = rs.at(0, 3).toString();
        }
    } catch (const std::exception &e) {
        aplicacao::mostraErro(e);
    }
}

bool TFrm_Senha::senhaConfere()
{
    const QString digitada = Campo2->text();
    if (m_conferidaResultado < 0 || m_conferidaArmazenada != m_senha || m_conferidaDigitada != digitada) {
        m_conferidaResultado = int(senhas::verifica(m_senha, digitada, uTotal::DeslocamentoSenha));
        m_conferidaArmazenada = m_senha;
        m_conferidaDigitada = digitada;
    }
    return m_conferidaResultado != int(senhas::Resultado::Invalida);
}

void TFrm_Senha::Botao_EntrarClick()
{
    if (m_servidor) {
        if (!entraNoServidor())
            return;
        marcaUsuarioNaSessao();
        aceitaLogin();
        if (m_administrador)
            criaContasQueFaltam();
        accept();
        return;
    }
    if (CampoE4->text().isEmpty()) {
        mensagens::informacao(QStringLiteral("Primeiro informe usuário válido!"));
        return;
    }
    if (!senhaConfere()) {
        mensagens::informacao(QStringLiteral("Atenção, senha inválida!"));
        Campo2->setFocus();
        return;
    }
    marcaUsuarioNaSessao();
    if (!trocaSenhaEmBranco()) {  // a refused new password is a failed login
        aplicacao::Terminate();
        reject();
        return;
    }
    aceitaLogin();
    accept();
}

// The code and the password are the clerk's account on the server: the
// connection is opened with them, and what the account may do comes from
// the role the server gives it.
bool TFrm_Senha::entraNoServidor()
{
    const QString codigo = Campo1->text().rightJustified(4, QLatin1Char('0'));
    if (Campo1->text().isEmpty()) {
        mensagens::informacao(QStringLiteral("Primeiro informe usuário válido!"));
        Campo1->setFocus();
        return false;
    }
    if (Campo2->text().isEmpty()) {
        mensagens::informacao(QStringLiteral("Atenção, senha inválida!"));
        Campo2->setFocus();
        return false;
    }
    TdmPrincipal *dm = dmPrincipal;
    if (!dm)
        return false;
    contas::Entrada e;
    try {
        dm->Close();
        e = contas::entra(dm->VexoConnection, dm->connectParams(), codigo, Campo2->text());
    } catch (const std::exception &erro) {
        dm->Close();
        if (contas::senhaRecusada(erro)) {
            mensagens::informacao(QStringLiteral("Atenção, senha inválida!"));
            // Typed again over the wrong one.
            Campo2->setFocus();
            Campo2->selectAll();
        } else if (uTotal::ModoOnline) {
            mensagens::informacao(
                QStringLiteral("Atenção, procedimento abortado, internet desligada ou problema no seu servidor web"));
            aplicacao::Terminate();
            reject();
        } else {
            aplicacao::mostraErro(erro);
        }
        return false;
    }
    if (e.codigo.isEmpty()) {
        dm->Close();
        mensagens::informacao(QStringLiteral("Primeiro informe usuário válido!"));
        Campo1->setFocus();
        return false;
    }
    // A lost link is opened again with the same account.
    dm->Params[QStringLiteral("User_Name")] = e.params.user;
    dm->Params[QStringLiteral("Password")] = *e.params.password;
    dm->Params[QStringLiteral("RoleName")] = e.params.role;
    CampoE4->setText(e.usuario);
    CampoE5->setText(e.cpf);
    m_nivel = e.nivel;
    m_administrador = e.administrador;
    if (e.senhaProvisoria) {
        TFrm_NovaSenha janela(codigo, CampoE5->text() + QStringLiteral(" - ") + CampoE4->text(), this,
                              TFrm_NovaSenha::Motivo::Provisoria);
        if (janela.exec() != QDialog::Accepted) {
            dm->Close();
            aplicacao::Terminate();
            reject();
            return false;
        }
    }
    return true;
}

// The users an administrator finds without an account get one now; their
// temporary passwords are shown this once.
void TFrm_Senha::criaContasQueFaltam()
{
    QList<contas::ContaNova> novas;
    try {
        novas = contas::criaContasQueFaltam(conexao());
    } catch (const std::exception &e) {
        mensagens::informacao(
            QStringLiteral("Atenção, não foi possível criar as contas dos usuários no servidor: %1")
                .arg(QString::fromUtf8(e.what()).trimmed()));
    }
    if (novas.isEmpty())
        return;
    QStringList linhas;
    for (const contas::ContaNova &n : novas)
        linhas << QStringLiteral("%1 - %2: %3").arg(n.codigo, n.usuario, n.senha);
    mensagens::informacao(
        QStringLiteral("Atenção, estes usuários receberam agora uma conta no servidor, com uma senha provisória "
                       "que cada um troca ao entrar pela primeira vez. Anote-as e entregue-as: não serão "
                       "mostradas de novo.\n\n%1")
            .arg(linhas.join(QLatin1Char('\n'))));
}

// From here on every change this connection makes is recorded in the change
// history under the user's code (the database's triggers read it).
void TFrm_Senha::marcaUsuarioNaSessao()
{
    try {
        historico::defineUsuario(conexao(), Campo1->text());
    } catch (const std::exception &) {
        // The login does not depend on it: changes are then recorded under
        // the database user's name.
    }
}

void TFrm_Senha::Botao_CancelarClick()
{
    aplicacao::Terminate();
    reject();
}

void TFrm_Senha::aceitaLogin()
{
    m_aceito = true;
    const QString periodo = Campo3->currentText();
    uTotal::MesExercicio = periodo.mid(0, 2);
    uTotal::AnoExercicio = periodo.mid(3, 4);
    uTotal::CodigoUsuario = Campo1->text();
    uTotal::NomeUsuario = CampoE4->text();
    uTotal::CpfUsuario = CampoE5->text();
    const QString nivel = !m_servidor     ? uTotal::Desembaralha(m_nivel, uTotal::DeslocamentoSenha)
                          : m_administrador ? QStringLiteral("ADMINISTRADOR")
                                            : QString();
    if (Frm_Principal) {
        QString titulo = Frm_Principal->windowTitle() + QStringLiteral(" - ") + uTotal::MesExercicio
                         + QStringLiteral("/") + uTotal::AnoExercicio + QStringLiteral(" | Usuário: ")
                         + uTotal::CpfUsuario + QStringLiteral(" - ") + uTotal::NomeUsuario;
        if (nivel == QStringLiteral("ADMINISTRADOR"))
            titulo += QStringLiteral("   * ADMINISTRADOR *   ");
        Frm_Principal->setWindowTitle(titulo);
    }
    if (m_conferidaResultado == int(senhas::Resultado::ValidaLegada))
        atualizaSenhaLegada();
}

// An empty password matched only because the stored one is empty too (as a
// hash, scrambled or missing): the user must choose one before going on.
bool TFrm_Senha::trocaSenhaEmBranco()
{
    if (!Campo2->text().isEmpty())
        return true;
    TFrm_NovaSenha janela(Campo1->text(), CampoE5->text() + QStringLiteral(" - ") + CampoE4->text(), this);
    if (janela.exec() != QDialog::Accepted)
        return false;
    // This login's check stands (the empty password typed matched the empty
    // one stored); what is stored now is the new hash, nothing to upgrade.
    m_senha = janela.senhaGravada();
    m_conferidaArmazenada = m_senha;
    m_conferidaResultado = int(senhas::Resultado::Valida);
    return true;
}

// A password still stored in the old recoverable form is replaced by its hash
// now that the user has typed it. The login does not depend on this.
void TFrm_Senha::atualizaSenhaLegada()
{
    try {
        const QString hash = senhas::gera(Campo2->text());
        conexao().execute(QStringLiteral("UPDATE USUARIOS SET SENHA=?, CONFIRMA=? WHERE IDUSUARIO=?"),
                          {hash, hash, Campo1->text()});
        m_senha = hash;
    } catch (...) {
    }
}

void TFrm_Senha::FormClose()
{
    if (aplicacao::Terminated())  // cancelled: the program is ending anyway
        return;
    if (m_servidor) {
        // Only "Entrar" opens the connection.
        if (!m_aceito)
            aplicacao::Terminate();
        return;
    }
    if (CampoE4->text().isEmpty()) {
        aplicacao::Terminate();
        return;
    }
    if (!senhaConfere()) {
        aplicacao::Terminate();
        return;
    }
    if (!m_aceito) {
        if (!trocaSenhaEmBranco()) {
            aplicacao::Terminate();
            return;
        }
        aceitaLogin();
    }
}

void TFrm_Senha::done(int result)
{
    // Every way of closing passes here (accept, reject, Esc, the close command).
    if (!m_fechado) {
        m_fechado = true;
        FormClose();
    }
    QDialog::done(result);
}

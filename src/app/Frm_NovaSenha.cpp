/*
 * Shows a modal dialog in which a user types a new password twice, and saves it only when both
 * boxes match and are not empty. With Motivo::Provisoria, the server account's own password is
 * changed, and the live connection and dmPrincipal's parameters are given the new value. Otherwise
 * the password is hashed and written to the USUARIOS row m_codigo, with m_carimbo stamped in
 * ALTERADO. Any refusal or failure leaves the dialog open with the typed text and puts focus back
 * on the box concerned.
 */
#include "app/Frm_NovaSenha.h"

#include "app/Falhas.h"
#include "app/Senhas.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/Contas.h"
#include "platform/widgets/Mensagens.h"
#include "platform/widgets/Vida.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_NovaSenha::TFrm_NovaSenha(const QString &codigo, const QString &carimbo, QWidget *owner, Motivo motivo)
    : QDialog(owner), m_codigo(codigo), m_carimbo(carimbo), m_motivo(motivo)
{
    setObjectName(QStringLiteral("Frm_NovaSenha"));
    setWindowTitle(uTotal::NomeSistema);
    // Only a title bar is requested, so Esc (QDialog::reject) and Cancelar are the ways to cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto senha = [this](const char *nome) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 64;"));  // "@", as at the login
        e->setMaxLength(128);
        e->setFixedWidth(180);
        // Routes the box's key presses through eventFilter, so Enter moves between boxes or saves
        // instead of reaching the dialog's default handling.
        e->installEventFilter(this);
        return e;
    };
    EditSenha = senha("EditSenha");
    EditConfirma = senha("EditConfirma");

    Botao_Salvar = new QPushButton(QStringLiteral("&Salvar"), this);
    Botao_Salvar->setObjectName(QStringLiteral("Botao_Salvar"));
    Botao_Cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    Botao_Cancelar->setObjectName(QStringLiteral("Botao_Cancelar"));

    auto *aviso = new QLabel(
        motivo == Motivo::Provisoria
            ? QStringLiteral("Atenção, a senha deste usuário é provisória.\nCadastre uma nova senha para entrar.")
            : QStringLiteral("Atenção, a senha deste usuário está em branco.\nCadastre uma nova senha para entrar."),
        this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Nova senha:"), EditSenha);
    form->addRow(QStringLiteral("Confirme a nova senha:"), EditConfirma);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Botao_Salvar);
    botoes->addWidget(Botao_Cancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(aviso);
    layout->addLayout(form);
    layout->addLayout(botoes);
    // The dialog takes exactly the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(EditSenha, EditConfirma);
    setTabOrder(EditConfirma, Botao_Salvar);
    setTabOrder(Botao_Salvar, Botao_Cancelar);
    connect(Botao_Salvar, &QPushButton::clicked, this, &TFrm_NovaSenha::Botao_SalvarClick);
    connect(Botao_Cancelar, &QPushButton::clicked, this, &QDialog::reject);
    EditSenha->setFocus();
}

TFrm_NovaSenha::~TFrm_NovaSenha()
{
    vida::desligaHandlers(this);
}

// Enter in the first box moves to the confirmation; in the confirmation it saves.
bool TFrm_NovaSenha::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (watched == EditSenha)
                EditConfirma->setFocus(Qt::TabFocusReason);
            else if (watched == EditConfirma)
                Botao_Salvar->click();
            // Enter is consumed whatever the box, so the dialog never acts on it a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_NovaSenha::recusa(QLineEdit *campo, const QString &texto)
{
    mensagens::informacao(texto);
    campo->setFocus(Qt::OtherFocusReason);
}

void TFrm_NovaSenha::Botao_SalvarClick()
{
    const QString senha = EditSenha->text();
    // Checked before the match, since two empty boxes would otherwise match.
    if (senha.isEmpty()) {
        recusa(EditSenha, QStringLiteral("Atenção, a senha não pode ficar em branco. Informe a nova senha."));
        return;
    }
    if (EditConfirma->text() != senha) {
        recusa(EditConfirma, QStringLiteral("Atenção, a confirmação não confere com a senha."));
        return;
    }
    if (m_motivo == Motivo::Provisoria) {
        // The account's own password, on the server; the connection keeps
        // it for opening again after a lost link.
        try {
            contas::trocaPropriaSenha(conexao(), senha);
            // Only after the server accepted the change: if it throws, the connection keeps the
            // old password.
            conexao().setPassword(senha);
            if (dmPrincipal)
                dmPrincipal->Params[QStringLiteral("Password")] = senha;
        } catch (const std::exception &e) {
            recusa(EditSenha, falhas::mensagemAoGravar(e));
            return;
        }
        accept();
        return;
    }
    // Stays 0 if execute returns no row count, which is treated like a deleted user below.
    qint64 gravados = 0;
    QString hash;
    try {
        hash = senhas::gera(senha);
        gravados = conexao().execute(
            QStringLiteral("UPDATE USUARIOS SET SENHA=?, CONFIRMA=?, ALTERADO=? WHERE IDUSUARIO=?"),
            {hash, hash, m_carimbo, m_codigo});
    } catch (const std::exception &e) {
        // Typed text kept: "Salvar" can be pressed again (after a lost
        // connection comes back) or the login cancelled.
        recusa(EditSenha, falhas::mensagemAoGravar(e));
        return;
    }
    // No row has IDUSUARIO = m_codigo any more, so the dialog is rejected and the login fails.
    if (gravados == 0) {
        mensagens::informacao(QStringLiteral("Atenção, esse registro foi excluído por outro usuário!"));
        reject();
        return;
    }
    // Set only on this path: after a Provisoria save, senhaGravada stays empty.
    m_gravada = hash;
    accept();
}

#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asked at login of a user whose stored password is empty: the new password
// typed twice. Saved, it is stored as every password is (its hash); cancelled
// (button, Esc, closing), the login fails.
class TFrm_NovaSenha : public QDialog
{
    Q_OBJECT
public:
    // Why a new password is asked: the stored one is empty (local login), or
    // the server account's password is a temporary one an administrator gave.
    enum class Motivo { EmBranco, Provisoria };
    // codigo: IDUSUARIO; carimbo: "CPF - NOME" of that user, written to ALTERADO.
    TFrm_NovaSenha(const QString &codigo, const QString &carimbo, QWidget *owner = nullptr,
                   Motivo motivo = Motivo::EmBranco);
    ~TFrm_NovaSenha() override;

    QLineEdit *EditSenha = nullptr;
    QLineEdit *EditConfirma = nullptr;
    QPushButton *Botao_Salvar = nullptr;
    QPushButton *Botao_Cancelar = nullptr;

    void Botao_SalvarClick();

    // The stored hash once saved; empty before.
    QString senhaGravada() const { return m_gravada; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void recusa(QLineEdit *campo, const QString &texto);

    QString m_codigo;
    QString m_carimbo;
    QString m_gravada;
    Motivo m_motivo;
};

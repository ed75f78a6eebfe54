#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

class QComboBox;
class QPushButton;

// The user-code field of the login: it only ever holds up to four digits.
// Typed keys go through FiltraTeclaNumerica (the keyboard copy, cut and paste
// keys are discarded with every other non-digit); text pasted by other means
// is refused unless the result is still up to four digits.
class CampoCodigo : public QLineEdit
{
    Q_OBJECT
public:
    explicit CampoCodigo(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The login window, shown once at the first activation of the main window.
class TFrm_Senha : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Senha(QWidget *owner = nullptr);
    ~TFrm_Senha() override;

    CampoCodigo *Campo1 = nullptr;
    QLineEdit *CampoE4 = nullptr;
    QLineEdit *CampoE5 = nullptr;
    QLineEdit *Campo2 = nullptr;
    QComboBox *Campo3 = nullptr;
    QPushButton *Botao_Entrar = nullptr;
    QPushButton *Botao_Cancelar = nullptr;

    void FormShow();
    void Campo1Exit();
    void Botao_EntrarClick();
    void Botao_CancelarClick();
    void FormClose();

    // What the lookup found and the window keeps without showing.
    QString senhaArmazenada() const { return m_senha; }
    QString nivelArmazenado() const { return m_nivel; }
    bool loginAceito() const { return m_aceito; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void criaControles();
    bool senhaConfere();
    void aceitaLogin();
    void atualizaSenhaLegada();
    bool trocaSenhaEmBranco();
    void marcaUsuarioNaSessao();
    bool entraNoServidor();
    void criaContasQueFaltam();

    QString m_senha;
    QString m_nivel;
    bool m_aceito = false;
    // Through a server: the server checked the password, its role says the level.
    bool m_servidor = false;
    bool m_administrador = false;
    bool m_fechado = false;
    // The last check, so that a closing right after "Entrar" does not hash again.
    QString m_conferidaArmazenada;
    QString m_conferidaDigitada;
    int m_conferidaResultado = -1;
};

extern QPointer<TFrm_Senha> Frm_Senha;

#pragma once

#include <QMainWindow>

class QCalendarWidget;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

// The main window: the program's only non-modal window.
class TFrm_Principal : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrm_Principal(QWidget *parent = nullptr);
    ~TFrm_Principal() override;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton8 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    // Made once the login window has painted (or at the first activation
    // when there is no login): see completaJanela().
    QCalendarWidget *calendario = nullptr;
    QLabel *LabelAno2 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *Image1 = nullptr;

    // Chooses the connection mode and prepares the opening of the database
    // (first thing of the window's creation); the attach starts once the
    // login has painted, or at the first statement.
    void iniciaConexao();
    // Sets the caption and the mode label. The window does not wait for the
    // database: a failure is reported, as the mode asks, once the engine has
    // answered or before the first statement.
    void FormCreate();
    // Creates what the login window hides, the calendar; does nothing the
    // second time.
    void completaJanela();
    // Every activation: date conventions and calendar; the first one: login.
    void FormActivate();

    // Menu and tool bar handlers.
    void abreJanela(const QString &classe);
    void Usurios2Click();
    void AtualizarBancodeDados1Click();
    void Refatorao1Click();
    void InformaesOnline1Click();
    void Sair1Click();
    void SpeedButton1Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton8Click();

    // The calculator started by SpeedButton5 (0 when none was started).
    qint64 pidCalculadora() const { return m_pidCalculadora; }
    bool calculadoraAberta() const;
    // The command SpeedButton5 runs: the settings' command or the first
    // desktop calculator on the PATH; empty when there is none.
    static QStringList comandoCalculadora();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void criaControles();
    void criaMenu();
    void criaBarraFerramentas();
    void abreEReinicia(const QString &classe, bool ativa, const QString &aviso);

    bool m_emLogin = false;
    QString m_textoModo;  // LabelAno2 once it exists
    qint64 m_pidCalculadora = 0;
};

extern TFrm_Principal *Frm_Principal;

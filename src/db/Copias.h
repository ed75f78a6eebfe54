#pragma once

#include "platform/fb/Servicos.h"

#include <QDate>
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// Backups of the database and their restoration.
namespace copias {

// A backup of the database of `banco` in `arquivo`, written under a
// temporary name and renamed when complete.
void faz(const fb::ConnectParams &banco, const QString &arquivo, const fb::LinhaServico &linha = {});

// Restores `copia` into a new file beside `arquivoBanco` and checks that it
// holds this system's tables. Returns the new file; on failure nothing is
// left behind and the message says why.
QString restaura(const QString &copia, const QString &arquivoBanco, const fb::LinhaServico &linha = {});

// Puts the restored file in place of the database; the old one is kept as
// "<arquivo>.anterior". The database must be closed.
void substitui(const QString &restaurado, const QString &arquivoBanco);

// The folder of the automatic copies, beside the database.
QString pastaCopias(const QString &arquivoBanco);

// The copy of the day: made when the folder has none for `dia` yet; then only
// the newest `manter` automatic copies are kept. True when a copy was made.
bool diaria(const fb::ConnectParams &banco, const QString &arquivoBanco, int manter,
            const QDate &dia = QDate::currentDate());
// Whether the copy of `dia` is already there (no database needed to know).
bool feitaDoDia(const QString &arquivoBanco, const QDate &dia = QDate::currentDate());

// Whether the logged-in user is an administrator.
bool usuarioAdministrador();

} // namespace copias

// "Cópia de Segurança" and "Restaurar Cópia": a file, a button, a progress bar.
class TFrm_Copia : public QDialog
{
    Q_OBJECT
public:
    enum class Modo { Copia, Restauracao };
    TFrm_Copia(Modo modo, QWidget *owner = nullptr);

    QLineEdit *EditArquivo = nullptr;
    QPushButton *Botao_Escolher = nullptr;
    QPushButton *Botao_Executar = nullptr;
    QPushButton *Botao_Fechar = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QLabel *LabelSituacao = nullptr;

    void Botao_EscolherClick();
    void Botao_ExecutarClick();

private:
    void copia(const QString &arquivo);
    void restauracao(const QString &arquivo);
    void progresso(const QString &linha);
    Modo m_modo;
};

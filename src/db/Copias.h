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

// What a local file is, from its first bytes.
enum class Tipo { Inexistente, Pasta, BancoDeDados, Copia, Outro };
Tipo tipoDoArquivo(const QString &arquivo);
// The format number a Firebird backup carries at its start; 0 for any
// other file.
int formatoDaCopia(const QString &arquivo);

// Whether the database of `banco` is reached through a server
// ("host:path"): a backup is then written by the server, on its own
// machine, at a path of that machine.
bool noServidor(const fb::ConnectParams &banco);

// Where a backup of `banco` would go. Throws, saying why, when it must never
// be written there: the database itself, any other Firebird database, a
// folder. Otherwise describes the file already there, for the question
// before replacing it (empty when there is none).
QString examinaDestino(const fb::ConnectParams &banco, const QString &arquivo);

// A backup of the database of `banco` in `arquivo`. Refuses what
// examinaDestino refuses. A local file is written under a temporary name and
// put in place when complete; through a server it is written by the server
// at its final name, and only the engine's last line says it is whole.
void faz(const fb::ConnectParams &banco, const QString &arquivo, const fb::LinhaServico &linha = {});

// Restores `copia` into a new file beside `arquivoBanco` and checks that it
// holds this system's tables and an administrator. Returns the new file; on
// failure nothing is left behind and the message says why. The caller holds
// the database's novobanco::Trava.
QString restaura(const QString &copia, const QString &arquivoBanco, const fb::LinhaServico &linha = {});

// Puts the restored file in place of the database in one step; the old one
// is kept as "<arquivo>.anterior". At every moment, also after a crash,
// "<arquivo>" is a whole database. The database must be closed and the
// caller hold its novobanco::Trava.
void substitui(const QString &restaurado, const QString &arquivoBanco);

// What an interrupted restore or creation left beside the database, looked
// at before the database is opened in local mode.
struct Sobras
{
    QString aviso;     // a notice for the user (something was cleaned)
    QString anterior;  // no database, but the one kept by a restore is there
};
Sobras examinaSobras(const QString &arquivoBanco);
// The same at start-up in local mode, told to the user: with the database
// missing and the one a restore kept beside it, asks whether to use that
// one, and never lets a new empty database be offered in its place. False
// when the program must end.
bool trataSobras(const QString &pasta);

// The folder of the automatic copies, beside the database.
QString pastaCopias(const QString &arquivoBanco);
// Makes that folder for its owner alone (0700), also narrowing one an older
// version left open to others. Throws when it cannot be made.
void criaPastaCopias(const QString &pasta);

// The copy of the day: made when the folder has none for `dia` yet; then only
// the newest `manter` automatic copies are kept, by the date in their names
// (the copy of `dia` always stays). True when a copy was made.
bool diaria(const fb::ConnectParams &banco, const QString &arquivoBanco, int manter,
            const QDate &dia = QDate::currentDate(), const fb::LinhaServico &linha = {});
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
    QLabel *m_rotulo = nullptr;
};

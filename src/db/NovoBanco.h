#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QDir;
class QLineEdit;
class QPushButton;

namespace novobanco {

struct Administrador
{
    QString codigo;
    QString nome;
    QString cpf;
    QString senha;
};

// The exclusive right to build, restore or put in place the database
// `arquivo`: a lock (flock) on "<arquivo>.trava" beside it, held by one
// process at a time and released when the process ends, however it ends.
// The lock file is removed on release.
class Trava
{
public:
    enum class Modo { Espera, NaoEspera };
    Trava(const QString &arquivo, Modo modo);
    ~Trava();
    Trava(const Trava &) = delete;
    Trava &operator=(const Trava &) = delete;
    // False when another process holds it (only with NaoEspera).
    bool obtida() const { return m_fd >= 0; }

private:
    QString m_caminho;
    int m_fd = -1;
};

// The message for a creation refused because another one is running.
QString outraCriacaoEmAndamento(const QString &arquivo);

// Creates a complete database at `arquivo`: structure, the first
// administrator and, when asked, the sample data. It is built under a
// temporary name beside it and renamed only when all of that succeeded, so
// an interrupted creation never leaves a database without users. Refuses an
// existing file. Only one creation runs at a time in a folder: the second
// waits for the first (Espera) or is refused with a message (NaoEspera).
void cria(const QString &arquivo, const Administrador &adm, bool exemplo, Trava::Modo modo = Trava::Modo::NaoEspera);

// Puts `de` at the name `para` only when no file has that name: never
// replaces anything. False (errno set) when it could not.
bool renomeiaSemSubstituir(const QString &de, const QString &para);

// The name the database has while it is being built.
QString nomeTemporario(const QString &arquivo);

// The placeholder picture "Limpa.JPG" of the folder, when it is missing.
void gravaFiguraEmBranco(const QDir &pasta);

// Local mode without a database in the folder: asks whether to create one
// and, on Yes, opens the first administrator's window. True when the
// database now exists.
bool ofereceCriacao(const QString &pasta, QWidget *owner = nullptr);

} // namespace novobanco

// The first administrator's window of a new database.
class TFrm_NovoBanco : public QDialog
{
    Q_OBJECT
public:
    TFrm_NovoBanco(const QString &arquivo, QWidget *owner = nullptr);

    QLineEdit *EditCodigo = nullptr;
    QLineEdit *EditNome = nullptr;
    QLineEdit *EditCPF = nullptr;
    QLineEdit *EditSenha = nullptr;
    QLineEdit *EditConfirma = nullptr;
    QCheckBox *CheckExemplo = nullptr;
    QPushButton *Botao_Criar = nullptr;
    QPushButton *Botao_Cancelar = nullptr;

    void Botao_CriarClick();

private:
    bool recusa(QLineEdit *campo, const QString &texto);
    QString m_arquivo;
};

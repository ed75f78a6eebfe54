#pragma once

// Shared by the tests of the application shell: a database with the main
// window opened on it, users of both password forms, and child windows that
// record how the main window opens them.

#include "app/Abertura.h"
#include "app/Aplicacao.h"
#include "app/Frm_Principal.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/Usuarios.h"
#include "support/Fixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>

namespace apoio {

// A fresh database in a temporary folder that is also the working folder, and
// the main window started there in local mode, nobody logged in yet.
class Ambiente
{
public:
    explicit Ambiente(testing::TestDatabase::Options opcoes = testing::TestDatabase::Options::Current)
        : m_pastaAnterior(QDir::currentPath()), db(opcoes)
    {
        QDir::setCurrent(db.folder());
        uTotal::CodigoUsuario.clear();
        uTotal::NomeUsuario.clear();
        uTotal::CpfUsuario.clear();
        principal = new TFrm_Principal();
    }
    ~Ambiente()
    {
        delete principal.data();
        QDir::setCurrent(m_pastaAnterior);
        aplicacao::reset();
    }
    Ambiente(const Ambiente &) = delete;
    Ambiente &operator=(const Ambiente &) = delete;

    // As the program reaches it: the attach the main window prepared is
    // started and its outcome handled first.
    fb::Connection &conexao() { return ::conexao(); }
    QString tituloInicial() const { return uTotal::NomeSistema + QStringLiteral(" | ") + uTotal::NomeOrgao; }

private:
    QString m_pastaAnterior;

public:
    testing::TestDatabase db;
    QPointer<TFrm_Principal> principal;
};

// A user as the older program stored it: password, confirmation and level
// scrambled, no hash.
inline void adicionaUsuarioLegado(fb::Connection &c, const QString &codigo, const QString &nome,
                                  const QString &cpf, const QString &senha, const QString &nivel)
{
    const QString s = uTotal::Embaralha(senha, uTotal::DeslocamentoSenha);
    c.execute(QStringLiteral("INSERT INTO USUARIOS (IDUSUARIO, USUARIO, CPF, SENHA, CONFIRMA, NIVEL) "
                             "VALUES (?, ?, ?, ?, ?, ?)"),
              {codigo, nome, cpf, s, s, uTotal::Embaralha(nivel, uTotal::DeslocamentoSenha)});
}

// What the test windows saw.
struct Registro
{
    QStringList abertas;        // class of every window shown
    QStringList ativadas;       // class of every window whose Botao_AtivaDesativa was pressed
    int criadas = 0;
    int destruidas = 0;
    QStringList relatorios;     // captions of the reports launched
};

inline Registro &registro()
{
    static Registro r;
    return r;
}

// A child window with the hidden field-state button; shown modally, it
// closes itself at once (or fails, when told to).
class JanelaTeste : public QDialog
{
public:
    JanelaTeste(const QString &classe, QWidget *owner, bool falha) : QDialog(owner), m_classe(classe), m_falha(falha)
    {
        setObjectName(classe.mid(1));
        auto *b = new QPushButton(QStringLiteral("Ativa/Desativa Campos"), this);
        b->setObjectName(QStringLiteral("Botao_AtivaDesativa"));
        b->hide();
        QObject::connect(b, &QPushButton::clicked, this, [this] { registro().ativadas << m_classe; });
        ++registro().criadas;
    }
    ~JanelaTeste() override { ++registro().destruidas; }

    int exec() override
    {
        registro().abertas << m_classe;
        if (m_falha)
            throw std::runtime_error("falha simulada na janela");
        QTimer::singleShot(0, this, [this] { reject(); });
        return QDialog::exec();
    }

private:
    QString m_classe;
    bool m_falha;
};

inline void registraJanelaTeste(const QString &classe, bool falha = false)
{
    abertura::registraJanela(classe, [classe, falha](QWidget *owner) -> QDialog * {
        return new JanelaTeste(classe, owner, falha);
    });
}

inline void registraRelatorioTeste(const QString &caption)
{
    abertura::registraRelatorio(caption, [](const QString &c) { registro().relatorios << c; });
}

// The menu bar as "Top > Item > Sub-item" paths, "-" for a separator line.
inline QStringList arvoreMenu(const QMenuBar *barra)
{
    QStringList linhas;
    std::function<void(const QString &, const QMenu *)> desce = [&](const QString &prefixo, const QMenu *m) {
        for (QAction *a : m->actions()) {
            const QString caption = a->isSeparator() ? QStringLiteral("-") : a->text();
            linhas << prefixo + caption;
            if (a->menu())
                desce(prefixo + caption + QStringLiteral(" > "), a->menu());
        }
    };
    for (QAction *a : barra->actions()) {
        linhas << a->text();
        if (a->menu())
            desce(a->text() + QStringLiteral(" > "), a->menu());
    }
    return linhas;
}

// The action at a path like "Unidades > Relatórios > Relatório das Unidades"
// (the n-th one when a path occurs more than once).
inline QAction *acao(const QMenuBar *barra, const QString &caminho, int ocorrencia = 0)
{
    const QStringList partes = caminho.split(QStringLiteral(" > "));
    int vistas = 0;
    std::function<QAction *(const QList<QAction *> &, int)> procura = [&](const QList<QAction *> &acoes,
                                                                         int nivel) -> QAction * {
        for (QAction *a : acoes) {
            if (a->text() != partes.at(nivel))
                continue;
            if (nivel == partes.size() - 1) {
                if (vistas++ == ocorrencia)
                    return a;
                continue;
            }
            if (a->menu())
                if (QAction *achada = procura(a->menu()->actions(), nivel + 1))
                    return achada;
        }
        return nullptr;
    };
    return procura(barra->actions(), 0);
}

} // namespace apoio

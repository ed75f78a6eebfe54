#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QProgressBar;
class QPushButton;

// A maintenance procedure: runs a fixed list of statements one at a time,
// skipping any that fails, with a progress bar.
class TFrm_AtualizarBancoBase : public QDialog
{
    Q_OBJECT
public:
    // gerados: statements made when the fixed list has run, from the
    // structure as it is then (the change history's triggers).
    TFrm_AtualizarBancoBase(const QString &caption, const QStringList &statements, QWidget *owner,
                            std::function<QStringList()> gerados = {});

    QPushButton *FBAtualiza = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QPushButton *FBSair = nullptr;

    void FBAtualizaClick();
    void FBSairClick();
    const QStringList &statements() const { return m_statements; }

protected:
    // What the database must hold after a run; what it lacks is told.
    std::function<QStringList()> m_confere;

private:
    QStringList m_statements;
    std::function<QStringList()> m_gerados;
};

// "Atualizar Banco de Dados": keys with cascades, bar codes, requisitions.
class TFrm_AtualizarBanco : public TFrm_AtualizarBancoBase
{
    Q_OBJECT
public:
    explicit TFrm_AtualizarBanco(QWidget *owner = nullptr);
};

// "Refatoração": the totals triggers of the entry items.
class TFrm_AtualizarBanco2 : public TFrm_AtualizarBancoBase
{
    Q_OBJECT
public:
    explicit TFrm_AtualizarBanco2(QWidget *owner = nullptr);
};

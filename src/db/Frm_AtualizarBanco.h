#pragma once

#include <QDialog>
#include <QStringList>

class QProgressBar;
class QPushButton;

// A maintenance procedure: runs a fixed list of statements one at a time,
// skipping any that fails, with a progress bar.
class TFrm_AtualizarBancoBase : public QDialog
{
    Q_OBJECT
public:
    TFrm_AtualizarBancoBase(const QString &caption, const QStringList &statements, QWidget *owner);

    QPushButton *FBAtualiza = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QPushButton *FBSair = nullptr;

    void FBAtualizaClick();
    void FBSairClick();
    const QStringList &statements() const { return m_statements; }

private:
    QStringList m_statements;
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

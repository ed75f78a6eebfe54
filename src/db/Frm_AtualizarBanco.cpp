#include "db/Frm_AtualizarBanco.h"

#include "app/dmPrincipal.h"
#include "db/Historico.h"
#include "db/Schema.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_AtualizarBancoBase::TFrm_AtualizarBancoBase(const QString &caption, const QStringList &statements,
                                                 QWidget *owner, std::function<QStringList()> gerados)
    : QDialog(owner), m_statements(statements), m_gerados(std::move(gerados))
{
    setWindowTitle(caption);
    QFont bold = font();
    bold.setBold(true);

    FBAtualiza = new QPushButton(caption, this);
    FBAtualiza->setObjectName(QStringLiteral("FBAtualiza"));
    FBAtualiza->setFont(bold);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setOrientation(Qt::Horizontal);
    Gauge1->setRange(0, int(statements.size()) + (m_gerados ? 1 : 0));
    Gauge1->setValue(0);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: red; }"));
    FBSair = new QPushButton(QStringLiteral("Fechar"), this);
    FBSair->setObjectName(QStringLiteral("FBSair"));
    FBSair->setFont(bold);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FBAtualiza);
    layout->addWidget(Gauge1);
    layout->addWidget(FBSair);
    resize(420, 140);

    connect(FBAtualiza, &QPushButton::clicked, this, &TFrm_AtualizarBancoBase::FBAtualizaClick);
    connect(FBSair, &QPushButton::clicked, this, &TFrm_AtualizarBancoBase::FBSairClick);
}

void TFrm_AtualizarBancoBase::FBAtualizaClick()
{
    FBAtualiza->setEnabled(false);
    FBSair->setEnabled(false);
    Gauge1->setMaximum(int(m_statements.size()) + (m_gerados ? 1 : 0));
    Gauge1->setValue(0);
    auto executa = [this](const QString &sql) {
        try {
            Gauge1->setValue(Gauge1->value() + 1);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // Each statement commits before the next one runs; a failure
            // (object missing, already there) is skipped silently.
            conexao().execute(sql);
        } catch (const std::exception &) {
        }
    };
    for (const QString &sql : m_statements)
        executa(sql);
    if (m_gerados) {
        QStringList gerados;
        try {
            gerados = m_gerados();
        } catch (const std::exception &) {
        }
        // The bar's last step stands for the statements made now.
        Gauge1->setMaximum(Gauge1->maximum() - 1 + int(gerados.size()));
        for (const QString &sql : gerados)
            executa(sql);
        if (gerados.isEmpty())
            Gauge1->setValue(Gauge1->maximum());
    }
    FBAtualiza->setEnabled(true);
    FBSair->setEnabled(true);
}

void TFrm_AtualizarBancoBase::FBSairClick()
{
    close();
}

TFrm_AtualizarBanco::TFrm_AtualizarBanco(QWidget *owner)
    : TFrm_AtualizarBancoBase(QStringLiteral("Atualizar Banco de Dados"), schema::upgradeStatements(), owner,
                              [] { return historico::instrucoes(conexao()); })
{
    setObjectName(QStringLiteral("Frm_AtualizarBanco"));
}

TFrm_AtualizarBanco2::TFrm_AtualizarBanco2(QWidget *owner)
    : TFrm_AtualizarBancoBase(QStringLiteral("Refatoração"), schema::refactorStatements(), owner)
{
    setObjectName(QStringLiteral("Frm_AtualizarBanco2"));
}

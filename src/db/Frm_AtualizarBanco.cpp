/*
 * Dialogs that run a list of schema statements on the main connection one at a time, moving a
 * progress bar one step per statement. The base class takes a fixed list and, optionally, a
 * generator. The generator is called only after the fixed list has run, so its statements reflect
 * the structure as it is then. A subclass may also set m_confere to check the database afterwards.
 * A click on the update button runs the fixed list, then the generated statements, then the check,
 * and reports lost connections, a failed generator or check, and anything still missing.
 */
#include "db/Frm_AtualizarBanco.h"
#include "platform/widgets/Botoes.h"

#include "app/dmPrincipal.h"
#include "db/Contas.h"
#include "db/Historico.h"
#include "db/Schema.h"
#include "platform/fb/Connection.h"
#include "platform/widgets/Mensagens.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_AtualizarBancoBase::TFrm_AtualizarBancoBase(const QString &caption, const QStringList &statements,
                                                 QWidget *owner, std::function<QStringList()> gerados)
    : QDialog(owner), m_statements(statements), m_gerados(std::move(gerados))
{
    setWindowTitle(caption);

    // The '&' makes a letter of the caption the button's keyboard accelerator; a caption that
    // already marks one is kept as it is.
    FBAtualiza = new QPushButton(caption.contains(QLatin1Char('&')) ? caption : QLatin1Char('&') + caption, this);
    FBAtualiza->setObjectName(QStringLiteral("FBAtualiza"));
    ::botoes::estilo(FBAtualiza);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setOrientation(Qt::Horizontal);
    // One step per fixed statement, plus one placeholder step when there is a generator; e.g. 20
    // statements and a generator give a range of 0 to 21.
    Gauge1->setRange(0, int(statements.size()) + (m_gerados ? 1 : 0));
    Gauge1->setValue(0);
    // The figure in the middle of the bar, not in its corner.
    Gauge1->setAlignment(Qt::AlignCenter);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: red; }"));
    FBSair = new QPushButton(QStringLiteral("&Fechar"), this);
    FBSair->setObjectName(QStringLiteral("FBSair"));
    ::botoes::estilo(FBSair);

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
    // Both buttons are disabled for the whole run and enabled again at its end, whatever failed in
    // between.
    FBAtualiza->setEnabled(false);
    FBSair->setEnabled(false);
    // Reset on every click, so a second run starts from zero with the same placeholder step.
    Gauge1->setMaximum(int(m_statements.size()) + (m_gerados ? 1 : 0));
    Gauge1->setValue(0);
    // A statement that fails because the object is already there (or, for
    // a drop, not there) is expected and skipped. One that fails because
    // the link to the database broke is not: a drop may have run without
    // its re-creation. Those are told, with what the database still lacks.
    int numero = 0;
    QList<int> falhas;
    bool geradosFalharam = false;
    auto executa = [&](const QString &sql) {
        // numero counts across both lists, so a generated statement is reported by its place after
        // the fixed ones; e.g. with 20 fixed statements, the third generated one is step 23.
        ++numero;
        try {
            Gauge1->setValue(Gauge1->value() + 1);
            // Lets the bar repaint between statements without handling clicks in the middle of the
            // run.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // Each statement commits before the next one runs.
            conexao().execute(sql);
        } catch (const fb::Error &e) {
            // Only a lost connection is recorded; every other fb::Error and any std::exception is
            // ignored and the run goes on.
            if (e.isConnectionLost())
                falhas << numero;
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
            // When the generator throws, no generated statement runs, and the report says the
            // connection was lost.
            geradosFalharam = true;
        }
        // The bar's last step stands for the statements made now.
        Gauge1->setMaximum(Gauge1->maximum() - 1 + int(gerados.size()));
        for (const QString &sql : gerados)
            executa(sql);
        // With nothing generated, the placeholder step is never reached, so the bar is filled to
        // its end here.
        if (gerados.isEmpty())
            Gauge1->setValue(Gauge1->maximum());
    }
    QStringList faltam;
    bool conferido = false;
    // The check runs even after failures, so the report can name what is missing; a check that
    // throws is reported as a lost connection.
    if (m_confere) {
        try {
            faltam = m_confere();
            conferido = true;
        } catch (const std::exception &) {
        }
    }
    // A clean run shows nothing.
    if (!falhas.isEmpty() || !faltam.isEmpty() || (m_confere && !conferido) || geradosFalharam) {
        QStringList passos;
        for (int n : falhas)
            passos << QString::number(n);
        QString texto = QStringLiteral("Atenção, a atualização do banco de dados não terminou");
        // Failed steps come first in the message; e.g. steps 3 and 7 of 25 give "2 de 25 passos
        // falharam (3, 7)".
        if (!passos.isEmpty())
            texto += QStringLiteral(": %1 de %2 passos falharam (%3) porque a conexão com o banco de dados foi perdida")
                         .arg(passos.size())
                         .arg(numero)
                         .arg(passos.join(QStringLiteral(", ")));
        else if (geradosFalharam || (m_confere && !conferido))
            texto += QStringLiteral(": a conexão com o banco de dados foi perdida");
        if (!faltam.isEmpty())
            texto += QStringLiteral("; faltam no banco de dados: %1").arg(faltam.join(QStringLiteral(", ")));
        // The window title names the procedure to run again.
        texto += QStringLiteral(". Execute \"%1\" novamente.").arg(windowTitle());
        mensagens::informacao(texto);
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
                              [] {
                                  // Called at click time, after the fixed upgrade statements have
                                  // run, so the history triggers cover any tables those statements
                                  // created.
                                  QStringList s = historico::instrucoes(conexao());
                                  // After the history: the role's rights cover every table then.
                                  s << contas::instrucoes(conexao()) << contas::instrucoesDasEstacoes(conexao());
                                  return s;
                              })
{
    // m_confere is set here, after the base is built; it is read only when the update button is
    // clicked.
    setObjectName(QStringLiteral("Frm_AtualizarBanco"));
    // The two keys are dropped before they are made again: a run cut
    // between the two leaves one missing.
    m_confere = [] {
        QStringList faltam;
        // A key counts as missing when no constraint of that name exists.
        for (const QString &chave : {QStringLiteral("FK_ENTRADAS_ITENS_1"), QStringLiteral("FK_SAIDAS_ITENS_1")})
            if (conexao()
                    .select(QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = ?"),
                            {fb::Value(chave)})
                    .isEmpty())
                faltam << chave;
        return faltam;
    };
}

// No generator and no check: the bar has exactly one step per refactor statement.
TFrm_AtualizarBanco2::TFrm_AtualizarBanco2(QWidget *owner)
    : TFrm_AtualizarBancoBase(QStringLiteral("Refatoração"), schema::refactorStatements(), owner)
{
    setObjectName(QStringLiteral("Frm_AtualizarBanco2"));
}

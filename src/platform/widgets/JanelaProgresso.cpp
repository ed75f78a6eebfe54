#include "platform/widgets/JanelaProgresso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPointer>
#include <QScopeGuard>

#include <memory>

namespace progresso {
namespace {

int g_espera = 500;
// Events are let through this often while the window shows: the bar moves
// and Cancelar answers at once without slowing the work down.
constexpr qint64 Intervalo = 50;

} // namespace

void defineEspera(int milissegundos)
{
    g_espera = milissegundos;
}

bool executa(QWidget *janela, const QString &texto, const std::function<void()> &trabalho)
{
    if (ouvindo()) {
        trabalho();
        return true;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<QProgressDialog> dialogo;
    // The window the clerk worked in gets the keyboard back when the
    // progress window goes.
    const QPointer<QWidget> ativa = QApplication::activeWindow();
    const auto restaura = qScopeGuard([&] {
        QApplication::restoreOverrideCursor();
        if (dialogo) {
            dialogo.reset();
            if (ativa) {
                ativa->raise();
                ativa->activateWindow();
                // Platforms without a window manager do not hand it back.
                if (QApplication::activeWindow() != ativa)
                    QApplication::setActiveWindow(ativa);
            }
        }
    });
    QProgressBar *barra = nullptr;
    QElapsedTimer relogio;
    relogio.start();
    qint64 ultimo = 0;
    bool dentro = false;
    Escuta escuta([&](qint64 feito, qint64 total) {
        // Rows read while the events are let through (a window painting
        // itself) are no steps of this work.
        if (dentro)
            return true;
        const qint64 agora = relogio.elapsed();
        if (!dialogo) {
            if (agora < g_espera)
                return true;
            // Created only now: short work never sees it, and its own timer
            // never runs.
            dialogo = std::make_unique<QProgressDialog>(texto, QStringLiteral("Cancelar"), 0, 0, janela);
            dialogo->setObjectName(QStringLiteral("Progresso"));
            dialogo->setWindowTitle(janela && !janela->windowTitle().isEmpty() ? janela->windowTitle()
                                                                                : QApplication::applicationName());
            // Nothing else of the program takes input while the work runs.
            dialogo->setWindowModality(Qt::ApplicationModal);
            dialogo->setAutoClose(false);
            dialogo->setAutoReset(false);
            barra = new QProgressBar(dialogo.get());
            barra->setObjectName(QStringLiteral("BarraProgresso"));
            barra->setRange(0, 0);
            dialogo->setBar(barra);
            dialogo->setMinimumWidth(360);
            // The cursor can aim at Cancelar while the work goes on.
            QApplication::changeOverrideCursor(Qt::BusyCursor);
            dialogo->show();
            ultimo = -Intervalo;
        }
        // The bar is brought up to date now and then, at once when the work
        // turns from unknown to counted, and at its end.
        const bool mudou = (total > 0) != (barra->maximum() > 0);
        if (agora - ultimo < Intervalo && !mudou && !(total > 0 && feito >= total))
            return !dialogo->wasCanceled();
        ultimo = agora;
        if (total > 0) {
            // The bar counts in ints: large wholes are scaled down.
            const qint64 escala = total > 1000000 ? total / 1000000 + 1 : 1;
            barra->setRange(0, int(total / escala));
            barra->setValue(int(std::min(feito, total) / escala));
        } else if (barra->maximum() != 0) {
            barra->setRange(0, 0);
        }
        dentro = true;
        QCoreApplication::processEvents();
        dentro = false;
        return !dialogo->wasCanceled();
    });
    try {
        trabalho();
    } catch (const Cancelado &) {
        return false;
    }
    return true;
}

} // namespace progresso

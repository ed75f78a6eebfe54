#include "platform/widgets/Teclado.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>
#include <QShortcutEvent>

namespace teclado {
namespace {

class AtalhosImediatos : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Shortcut)
            return false;
        auto *botao = qobject_cast<QAbstractButton *>(o);
        // A button receives shortcut events for its own mnemonic only; an
        // ambiguous one (two buttons with the same letter) keeps Qt's way of
        // moving the focus between them.
        if (!botao || static_cast<QShortcutEvent *>(e)->isAmbiguous())
            return false;
        if (botao->isEnabled() && botao->isVisible())
            botao->click();
        return true;
    }
};

QPointer<AtalhosImediatos> &instalado()
{
    static QPointer<AtalhosImediatos> f;
    return f;
}

} // namespace

void instala()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || instalado())
        return;
    instalado() = new AtalhosImediatos(app);
    app->installEventFilter(instalado());
}

} // namespace teclado

static void instalaNaAplicacao()
{
    teclado::instala();
}

Q_COREAPP_STARTUP_FUNCTION(instalaNaAplicacao)

#include "platform/widgets/Vida.h"

#include <QCoreApplication>
#include <QObject>

namespace vida {

void desligaHandlers(QObject *janela)
{
    if (!janela)
        return;
    // Connections to functors have their context as receiver: disconnecting
    // the receiver removes them too.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->disconnect(janela);
    janela->disconnect(janela);
    for (QObject *filho : janela->findChildren<QObject *>())
        filho->disconnect(janela);
}

} // namespace vida

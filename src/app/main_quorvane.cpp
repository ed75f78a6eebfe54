// Quorvane: the stores program.
#include "app/Abertura.h"
#include "app/Aplicacao.h"
#include "app/Frm_Principal.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "platform/widgets/Mensagens.h"

#include <QDir>
#include <QScreen>

#include <csignal>

int main(int argc, char **argv)
{
    uTotal::inicializa();
    Aplicacao app(argc, argv);
    QString erro;
    if (!uTotal::carregaConfiguracao(QDir::currentPath(), &erro)) {
        mensagens::informacao(erro);
        return 1;
    }
    const QString aviso = uTotal::avisoSenhaExposta(QDir::currentPath());
    if (!aviso.isEmpty())
        mensagens::informacao(aviso);

    abertura::registraTudo();
    auto *dm = new TdmPrincipal(&app);
    Q_UNUSED(dm);
    auto *principal = new TFrm_Principal();
    // The embedded engine takes over SIGINT/SIGTERM to shut itself down and
    // would leave the window running; a desktop program ends on them.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    int rc = 0;
    if (!aplicacao::Terminated()) {
        // Fill the screen even where no window manager maximises, and ask
        // for activation: the login opens on the first activation.
        principal->setGeometry(principal->screen()->availableGeometry());
        principal->showMaximized();
        principal->activateWindow();
        principal->raise();
        rc = app.exec();
    }
    delete Frm_Principal;
    return rc;
}

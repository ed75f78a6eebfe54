// Quorvane: the stores program.
#include "app/Abertura.h"
#include "app/Aplicacao.h"
#include "app/CopiaDoDia.h"
#include "app/Frm_Principal.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "platform/fb/Ambiente.h"
#include "platform/widgets/Mensagens.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

// bench_inicio times the start until the login window has painted: with
// QUORVANE_MEDE_INICIO set, the program says so on its standard output and
// ends there.
class MedeInicio : public QObject
{
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && o->objectName() == QLatin1String("Frm_Senha")) {
            std::fputs("login pintado\n", stdout);
            std::fflush(stdout);
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] { aplicacao::Terminate(); });
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Before anything loads the embedded engine.
    fb::preparaAmbienteLocal(QStringLiteral("quorvane"));
    uTotal::inicializa();
    Aplicacao app(argc, argv);
    // The icon of the desktop menu entry, also on every window and in the
    // task bar (which finds the entry by this name).
    QGuiApplication::setDesktopFileName(QStringLiteral("br.gov.exemplo.quorvane"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("br.gov.exemplo.quorvane")));
    MedeInicio medeInicio;
    if (!qEnvironmentVariableIsEmpty("QUORVANE_MEDE_INICIO"))
        app.installEventFilter(&medeInicio);
    // The desktop menu starts the program here: each user's own data folder.
    if (app.arguments().contains(QStringLiteral("--pasta-do-usuario"))) {
        const QString pasta = QDir::home().filePath(QStringLiteral("Quorvane"));
        // Going on elsewhere would offer a new database in a folder nobody
        // looks at.
        if (!QDir().mkpath(pasta) || !QDir::setCurrent(pasta)) {
            mensagens::erro(QStringLiteral("Atenção, não foi possível usar a pasta %1; o programa será encerrado.")
                                .arg(QDir::toNativeSeparators(pasta)));
            return 1;
        }
    }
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
    auto *principal = new TFrm_Principal();
    int rc = 0;
    // The first start of the day in local mode keeps a copy of the
    // database, made behind the login once the engine has opened it.
    copiadodia::pedeAoAbrir();
    if (!aplicacao::Terminated()) {
        // Fill the screen even where no window manager maximises, and ask
        // for activation: the login opens on the first activation.
        principal->setGeometry(principal->screen()->availableGeometry());
        principal->showMaximized();
        principal->activateWindow();
        principal->raise();
        rc = app.exec();
    }
    // A copy under way is finished, not cut: the engine stops after it.
    copiadodia::aguarda();
    delete Frm_Principal;
    // The connection goes with its data module (an attach still running is
    // waited for) before the engine stops.
    delete dm;
    fb::encerraMotor();
    return rc;
}

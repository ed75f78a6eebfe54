// Quorvane: the stores program.
#include "app/Abertura.h"
#include "app/Aplicacao.h"
#include "app/Frm_Principal.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/Copias.h"
#include "db/Schema.h"
#include "platform/fb/Ambiente.h"
#include "platform/widgets/Mensagens.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// The first start of the day in local mode keeps a copy of the database.
void copiaDoDia()
{
    if (uTotal::ModoOnline || uTotal::ModoRede || uTotal::CopiasGuardadas <= 0 || !dmPrincipal)
        return;
    const QString banco = QDir(uTotal::PastaSistema).filePath(QStringLiteral("QUORVANE.FDB"));
    // Asked before the connection: on later starts of the day nothing waits
    // for the engine here.
    if (copias::feitaDoDia(banco) || !dmPrincipal->Connected() || aplicacao::Terminated())
        return;
    // A few seconds on a large database: a small window says what is going on.
    QDialog janela;
    janela.setObjectName(QStringLiteral("Frm_CopiaDoDia"));
    janela.setWindowTitle(uTotal::NomeSistema);
    auto *texto = new QLabel(QStringLiteral("Fazendo a cópia de segurança do dia em %1...")
                                 .arg(QDir::toNativeSeparators(copias::pastaCopias(banco))),
                             &janela);
    auto *barra = new QProgressBar(&janela);
    barra->setRange(0, int(schema::currentTables().size()) + 1);
    auto *layout = new QVBoxLayout(&janela);
    layout->addWidget(texto);
    layout->addWidget(barra);
    janela.show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        copias::diaria(dmPrincipal->connectParams(), banco, uTotal::CopiasGuardadas, QDate::currentDate(),
                       [barra](const QString &linha) {
                           if (linha.contains(QLatin1String("writing data for table")))
                               barra->setValue(std::min(barra->value() + 1, barra->maximum()));
                           QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                       });
        janela.hide();
    } catch (const std::exception &e) {
        janela.hide();
        mensagens::informacao(QStringLiteral("Atenção, não foi possível fazer a cópia de segurança do dia: %1")
                                  .arg(QString::fromUtf8(e.what()).trimmed()));
    }
}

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
    if (!aplicacao::Terminated())
        copiaDoDia();  // may be where the attach's failure ends the program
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
    // The connection goes with its data module (an attach still running is
    // waited for) before the engine stops.
    delete dm;
    fb::encerraMotor();
    return rc;
}

#include "app/Aplicacao.h"

#include "platform/widgets/Ajuda.h"
#include "platform/widgets/Teclado.h"

#include "app/Falhas.h"
#include "platform/widgets/Mensagens.h"

#include <QHash>
#include <QLibraryInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTranslator>

static void iniciaRecursosAjuda()
{
    // The resources of a static library must be registered by hand.
    Q_INIT_RESOURCE(Ajuda);
}

namespace aplicacao {
namespace {
bool terminated = false;
}

void Terminate()
{
    terminated = true;
    QCoreApplication::exit(0);
}

bool Terminated()
{
    return terminated;
}

void reset()
{
    if (!terminated)
        return;
    terminated = false;
    // Terminate told every event loop to quit, and until the application's own
    // loop has run, any later modal window would return at once. Tests reset
    // between cases without ever entering that loop: run it once, empty.
    auto *app = QCoreApplication::instance();
    if (app && QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(0, app, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
}

namespace {

// Words Qt's pt_BR translation lacks: the kinds of the file dialog's list
// (their context is newer than the translation).
class TraducaoComplementar : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *contexto, const char *texto, const char *, int) const override
    {
        if (qstrcmp(contexto, "QAbstractFileIconProvider") != 0 && qstrcmp(contexto, "QFileIconProvider") != 0)
            return {};
        static const QHash<QByteArray, QString> palavras = {
            {"Drive", QStringLiteral("Unidade")},       {"Folder", QStringLiteral("Pasta")},
            {"File", QStringLiteral("Arquivo")},        {"%1 File", QStringLiteral("Arquivo %1")},
            {"Shortcut", QStringLiteral("Atalho")},     {"Unknown", QStringLiteral("Desconhecido")},
            {"File Folder", QStringLiteral("Pasta")},
        };
        return palavras.value(QByteArray(texto));
    }
};

} // namespace

bool carregaTraducaoQt()
{
    static QPointer<QTranslator> complementar;
    if (!complementar) {
        complementar = new TraducaoComplementar(QCoreApplication::instance());
        QCoreApplication::installTranslator(complementar);
    }
    static QPointer<QTranslator> instalada;
    if (instalada)
        return true;
    auto *traducao = new QTranslator(QCoreApplication::instance());
    if (!traducao->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducao;
        return false;
    }
    QCoreApplication::installTranslator(traducao);
    instalada = traducao;
    return true;
}

void instalaAjuda()
{
    iniciaRecursosAjuda();
    ajuda::instala(QUrl(QStringLiteral("qrc:/ajuda/manual.html")));
}

void mostraErro(const std::exception &e)
{
    mensagens::erro(e);
}

} // namespace aplicacao

Aplicacao::Aplicacao(int &argc, char **argv) : QApplication(argc, argv)
{
    aplicacao::carregaTraducaoQt();
    aplicacao::instalaAjuda();
    teclado::instala();
}

bool Aplicacao::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        aplicacao::mostraErro(e);
    } catch (...) {
        mensagens::erro(QStringLiteral("Erro desconhecido."));
    }
    return false;
}

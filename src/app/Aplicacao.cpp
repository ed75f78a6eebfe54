#include "app/Aplicacao.h"

#include "platform/widgets/Mensagens.h"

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
    terminated = false;
}

void mostraErro(const std::exception &e)
{
    mensagens::erro(QString::fromUtf8(e.what()));
}

} // namespace aplicacao

Aplicacao::Aplicacao(int &argc, char **argv) : QApplication(argc, argv) {}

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

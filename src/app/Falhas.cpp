/*
 * Turns database exceptions into the texts the user sees: the fb::Error flags pick the
 * lost-connection and duplicate messages, and motivo takes the reason from fb::Error, dados::Erro
 * or what(), in that order.
 */
#include "app/Falhas.h"

#include "platform/data/RecordSet.h"
#include "platform/fb/Error.h"
#include "platform/widgets/Mensagens.h"

namespace falhas {

QString conexaoPerdida()
{
    return mensagens::conexaoPerdida();
}

QString registroJaExiste()
{
    return QStringLiteral("Atenção, esse registro já existe, confirme informações!");
}

QString gravadoAntesDaQueda()
{
    return QStringLiteral("Atenção, o registro foi gravado antes de a conexão ser perdida.");
}

QString excluidoAntesDaQueda()
{
    return QStringLiteral("Atenção, o registro foi excluído antes de a conexão ser perdida.");
}

bool ehConexaoPerdida(const std::exception &e)
{
    // dynamic_cast yields null for any other exception type, so those are never taken for a lost
    // connection.
    const auto *f = dynamic_cast<const fb::Error *>(&e);
    return f && f->isConnectionLost();
}

bool ehDuplicado(const std::exception &e)
{
    const auto *f = dynamic_cast<const fb::Error *>(&e);
    return f && f->isDuplicateKey();
}

QString motivo(const std::exception &e)
{
    if (const auto *f = dynamic_cast<const fb::Error *>(&e))
        return f->message();
    if (const auto *d = dynamic_cast<const dados::Erro *>(&e))
        return d->texto();
    return QString::fromUtf8(e.what());
}

QString mensagemAoGravar(const std::exception &e)
{
    if (ehConexaoPerdida(e))
        return conexaoPerdida();
    if (ehDuplicado(e))
        return registroJaExiste();
    // The reason follows on a line of its own after '\r'.
    return QStringLiteral("Atenção, registro não gravado!") + QLatin1Char('\r') + motivo(e);
}

QString mensagemAoExcluir(const std::exception *e)
{
    // A null exception, or any other error, gives the plain cancellation text.
    if (e && ehConexaoPerdida(*e))
        return conexaoPerdida();
    return QStringLiteral("Atenção, exclusão cancelada!");
}

} // namespace falhas

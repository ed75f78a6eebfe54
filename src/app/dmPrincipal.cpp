/*
 * Keeps the single database connection and the named parameters it is opened with, and opens it in
 * steps. PreparaAbertura() stores a handler, and IniciaAbertura() starts one background attach.
 * When the worker ends, it queues TrataAbertura() onto this object's thread. Whichever runs first,
 * that queued call or any conexao() call, starts the attach if needed and runs the handler exactly
 * once.
 */
#include "app/dmPrincipal.h"

#include "app/uTotal.h"
#include "platform/data/RecordSet.h"

TdmPrincipal *dmPrincipal = nullptr;

namespace {
// Every record set works on dmPrincipal's connection unless given another.
const bool conexaoLigada = (dados::RecordSet::defineConexaoPadrao([]() -> fb::Connection & { return conexao(); }),
                            true);
} // namespace

TdmPrincipal::TdmPrincipal(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmPrincipal"));
    // Design-time parameters; start-up replaces the database and, in remote
    // mode, the user and password.
    Params.insert(QStringLiteral("DriverName"), QStringLiteral("Firebird"));
    Params.insert(QStringLiteral("Database"), QStringLiteral("QUORVANE.FDB"));
    Params.insert(QStringLiteral("RoleName"), uTotal::PapelBanco);
    Params.insert(QStringLiteral("User_Name"), uTotal::UsuarioBanco);
    if (!uTotal::SenhaBanco.isEmpty())
        Params.insert(QStringLiteral("Password"), uTotal::SenhaBanco);
    Params.insert(QStringLiteral("ServerCharSet"), QString());
    Params.insert(QStringLiteral("SQLDialect"), QStringLiteral("3"));
    Params.insert(QStringLiteral("ErrorResourceFile"), QString());
    Params.insert(QStringLiteral("LocaleCode"), QStringLiteral("0000"));
    Params.insert(QStringLiteral("BlobSize"), QStringLiteral("-1"));
    Params.insert(QStringLiteral("CommitRetain"), QStringLiteral("False"));
    Params.insert(QStringLiteral("WaitOnLocks"), QStringLiteral("True"));
    Params.insert(QStringLiteral("IsolationLevel"), QStringLiteral("ReadCommitted"));
    Params.insert(QStringLiteral("Trim Char"), QStringLiteral("False"));
    // Only the first data module created becomes the global one; later ones do not replace it.
    if (!dmPrincipal)
        dmPrincipal = this;
}

TdmPrincipal::~TdmPrincipal()
{
    // A background attach still running would post to this object.
    VexoConnection.close();
    if (dmPrincipal == this)
        dmPrincipal = nullptr;
}

fb::ConnectParams TdmPrincipal::connectParams() const
{
    fb::ConnectParams p;
    p.database = Params.value(QStringLiteral("Database"));
    p.user = Params.value(QStringLiteral("User_Name"));
    if (Params.contains(QStringLiteral("Password")))
        p.password = Params.value(QStringLiteral("Password"));
    p.role = Params.value(QStringLiteral("RoleName"));
    const QString charset = Params.value(QStringLiteral("ServerCharSet"));
    // An empty charset is passed on as NONE.
    p.charset = charset.isEmpty() ? QStringLiteral("NONE") : charset;
    // A missing dialect becomes 3, while text that is not a number becomes 0 through toInt().
    p.dialect = Params.value(QStringLiteral("SQLDialect"), QStringLiteral("3")).toInt();
    return p;
}

void TdmPrincipal::Open()
{
    VexoConnection.open(connectParams());
}

void TdmPrincipal::PreparaAbertura(std::function<void()> aoAbrir)
{
    m_aoAbrir = std::move(aoAbrir);
    m_iniciada = false;
}

void TdmPrincipal::IniciaAbertura()
{
    // Makes repeated calls harmless: with no handler pending, or with the attach already started,
    // nothing new is started.
    if (!m_aoAbrir || m_iniciada)
        return;
    m_iniciada = true;
    // The worker only posts: the answer is handled here, on this thread.
    VexoConnection.openInBackground(connectParams(), [this] {
        // The callback runs on the worker thread, so the queued connection moves the handling back
        // to this object's thread.
        QMetaObject::invokeMethod(this, &TdmPrincipal::TrataAbertura, Qt::QueuedConnection);
    });
}

void TdmPrincipal::TrataAbertura()
{
    if (!m_aoAbrir)
        return;
    // Reached before the attach has started (a first statement issued early), this starts it so
    // that the handler has an attach to wait for.
    IniciaAbertura();
    // Clearing the handler before running it means the later queued call, or a conexao() made
    // inside the handler, finds nothing pending and returns.
    const std::function<void()> aoAbrir = std::exchange(m_aoAbrir, {});
    aoAbrir();
}

void TdmPrincipal::TerminaAbertura()
{
    VexoConnection.finishOpen();
}

void TdmPrincipal::Close()
{
    // Dropping the handler makes a queued TrataAbertura() that arrives later return at once.
    m_aoAbrir = {};
    m_iniciada = false;
    VexoConnection.close();
}

fb::Connection &conexao()
{
    if (!dmPrincipal)
        throw fb::Error(QStringLiteral("O módulo de dados principal não existe."));
    // Every statement first runs any pending opening handler, so attach errors are reported before
    // the connection is used.
    dmPrincipal->TrataAbertura();
    return dmPrincipal->VexoConnection;
}

/*
 * Runs the copy of the day on a worker thread and reports back to the main thread through calls
 * queued on the application object. pedeAoAbrir sets a request; bancoAberto takes it, checks the
 * mode and today's copy, fills the shared Estado and starts the thread. The thread's progress
 * lines queue table-count updates, and at its end it stores its failure under the mutex and queues
 * terminou. terminou, or aguarda (which joins first), clears andando, writes the status bar and
 * shows the failure or keeps it until avisaFalhaPendente. andando makes sure the end is reported
 * once.
 */
#include "app/CopiaDoDia.h"

#include "app/Frm_Principal.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/Copias.h"
#include "db/Schema.h"
#include "platform/widgets/Mensagens.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QStatusBar>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace copiadodia {

namespace {

// State shared with the worker: only falha is written by it (under trava) and andando is atomic.
// The other fields are touched on the main thread only, including feitas, whose increments arrive
// as queued calls.
struct Estado
{
    // Cleared as soon as bancoAberto takes it, before the mode checks, so one request gives at
    // most one attempt.
    bool pedida = false;
    std::thread worker;
    std::atomic<bool> andando{false};
    std::mutex trava;
    QString falha;          // of the worker, read once it has ended
    QString falhaPendente;  // to be told after the login
    // Copied into the thread when a copy starts, so a later defineVigia does not reach a copy
    // under way.
    std::function<void(const QString &)> vigia;
    int tabelas = 0;
    int feitas = 0;
    QString pasta;
};

Estado &estado()
{
    static Estado e;
    return e;
}

QStatusBar *barra()
{
    return Frm_Principal ? Frm_Principal->statusBar() : nullptr;
}

void mostraProgresso()
{
    Estado &e = estado();
    if (QStatusBar *b = barra())
        b->showMessage(QStringLiteral("Fazendo a cópia de segurança do dia em %1... %2 de %3 tabelas")
                           .arg(QDir::toNativeSeparators(e.pasta))
                           .arg(std::min(e.feitas, e.tabelas))
                           .arg(e.tabelas));
}

void avisa(const QString &falha)
{
    mensagens::informacao(QStringLiteral("Atenção, não foi possível fazer a cópia de segurança do dia: %1").arg(falha));
}

// On the main thread, once the worker has ended.
void terminou()
{
    Estado &e = estado();
    if (e.worker.joinable())
        e.worker.join();
    // When aguarda has already joined and reported, the queued call arriving afterwards finds
    // andando false and stops here.
    if (!e.andando)
        return;  // told already (the end waited for)
    QString falha;
    {
        std::lock_guard<std::mutex> l(e.trava);
        falha = std::exchange(e.falha, QString());
    }
    e.andando = false;
    if (QStatusBar *b = barra()) {
        // Success stays 10000 ms on the bar; a failure only removes the progress text.
        if (falha.isEmpty())
            b->showMessage(QStringLiteral("Cópia de segurança do dia feita em %1.")
                               .arg(QDir::toNativeSeparators(e.pasta)),
                           10000);
        else
            b->clearMessage();
    }
    if (falha.isEmpty())
        return;
    // The login is a modal window of its own: the notice waits for its end.
    if (!uTotal::LoginRealizado)
        e.falhaPendente = falha;
    else
        avisa(falha);
}

} // namespace

void pedeAoAbrir()
{
    estado().pedida = true;
}

void bancoAberto()
{
    Estado &e = estado();
    // A request made while a copy runs stays pending.
    if (!e.pedida || e.andando)
        return;
    e.pedida = false;
    if (uTotal::ModoOnline || uTotal::ModoRede || uTotal::CopiasGuardadas <= 0 || !dmPrincipal)
        return;
    const QString banco = QDir(uTotal::PastaSistema).filePath(QStringLiteral("QUORVANE.FDB"));
    if (copias::feitaDoDia(banco) || !dmPrincipal->Connected())
        return;
    e.pasta = copias::pastaCopias(banco);
    e.tabelas = int(schema::currentTables().size());
    e.feitas = 0;
    // Set before the thread starts, so emAndamento is true at once.
    e.andando = true;
    mostraProgresso();
    // Everything the thread needs is captured by value; it never touches dmPrincipal.
    const fb::ConnectParams params = dmPrincipal->connectParams();
    const int manter = uTotal::CopiasGuardadas;
    const QDate hoje = QDate::currentDate();
    QObject *app = qApp;
    const std::function<void(const QString &)> vigia = e.vigia;
    e.worker = std::thread([params, banco, manter, hoje, app, vigia] {
        QString falha;
        try {
            copias::diaria(params, banco, manter, hoje, [app, vigia](const QString &linha) {
                if (vigia)
                    vigia(linha);
                // Each such line counts one table; the increment is queued to run on the main
                // thread.
                if (linha.contains(QLatin1String("writing data for table")))
                    QMetaObject::invokeMethod(app, [] {
                        ++estado().feitas;
                        // A late update arriving after terminou does not overwrite the final
                        // message.
                        if (estado().andando)
                            mostraProgresso();
                    }, Qt::QueuedConnection);
            });
        } catch (const std::exception &x) {
            falha = QString::fromUtf8(x.what()).trimmed();
            // An exception with an empty or blank text still gives a failure to report.
            if (falha.isEmpty())
                falha = QStringLiteral("erro desconhecido");
        }
        {
            Estado &e = estado();
            std::lock_guard<std::mutex> l(e.trava);
            // Stored before terminou is queued, so terminou always finds it.
            e.falha = falha;
        }
        QMetaObject::invokeMethod(app, [] { terminou(); }, Qt::QueuedConnection);
    });
}

bool emAndamento()
{
    return estado().andando;
}

void aguarda()
{
    Estado &e = estado();
    if (!e.worker.joinable())
        return;
    // Blocks until the worker ends, then reports at once.
    e.worker.join();
    terminou();
}

void avisaFalhaPendente()
{
    // Emptied as it is taken, so the notice is shown once.
    const QString falha = std::exchange(estado().falhaPendente, QString());
    if (!falha.isEmpty())
        avisa(falha);
}

void defineVigia(std::function<void(const QString &)> vigia)
{
    estado().vigia = std::move(vigia);
}

} // namespace copiadodia

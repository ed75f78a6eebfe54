/*
 * Prepares the embedded engine's lock folder and offers two small engine helpers.
 * preparaAmbienteLocal takes FIREBIRD_LOCK when it is already set. Otherwise it tries candidate
 * folders in order, each checked by pastaPrivada, and exports the first one accepted as
 * FIREBIRD_LOCK, so the engine reads it when it loads.
 */
#include "platform/fb/Ambiente.h"

#include <QDir>
#include <QFileInfo>

#include <firebird/Interface.h>

#include <cerrno>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fb {

namespace {

// A folder only this user can enter: made with mode 0700, or found owned by
// this user and closed to others. A folder somebody else prepared in a shared
// place is refused.
bool pastaPrivada(const QString &pasta)
{
#if defined(Q_OS_UNIX)
    const QByteArray caminho = QFile::encodeName(pasta);
    // EEXIST lets a folder that is already there go on to the ownership checks below instead of
    // failing here.
    if (::mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    // lstat does not follow a symbolic link, so a link placed at the path fails the directory test
    // and the folder is refused.
    if (::lstat(caminho.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // Any group or other permission bit is removed; a folder whose mode cannot be narrowed is
    // refused.
    if ((st.st_mode & 077) != 0 && ::chmod(caminho.constData(), 0700) != 0)
        return false;
    return true;
#else
    return QDir().mkpath(pasta);
#endif
}

} // namespace

QString preparaAmbienteLocal(const QString &nome)
{
    const QString definida = qEnvironmentVariable("FIREBIRD_LOCK");
    if (!definida.isEmpty()) {
        QDir().mkpath(definida);
        return definida;
    }
    QStringList candidatas;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        candidatas << QDir(runtime).filePath(nome + QStringLiteral("-fb-lock"));
#if defined(Q_OS_UNIX)
    // The user id in the name keeps the folders of different users of the shared temporary folder
    // apart.
    candidatas << QDir(QDir::tempPath()).filePath(QStringLiteral("%1-fb-lock-%2").arg(nome).arg(::getuid()));
#else
    candidatas << QDir(QDir::tempPath()).filePath(nome + QStringLiteral("-fb-lock"));
#endif
    for (const QString &pasta : candidatas) {
        if (pastaPrivada(pasta)) {
            qputenv("FIREBIRD_LOCK", QFile::encodeName(pasta));
            return pasta;
        }
    }
    return {};
}

void encerraMotor()
{
    fb_shutdown(0, fb_shutrsn_app_stopped);
}

bool abertoPorOutroProcesso(const Error &e)
{
    return e.hasCode(isc_already_opened);
}

} // namespace fb

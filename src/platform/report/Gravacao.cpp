#include "platform/report/Gravacao.h"

#include <QFileInfo>

#include <cerrno>
#include <stdexcept>

namespace relatorio {
namespace {

constexpr int CodigosConhecidos[] = {EACCES, EPERM,   ENOSPC, EDQUOT,       ENOENT, ENOTDIR, EROFS,  EISDIR,
                                     ENAMETOOLONG, EIO, EMFILE, ENFILE, ETXTBSY, EBUSY, ELOOP,  EFBIG};

} // namespace

QString motivoDoErro(int codigo)
{
    switch (codigo) {
    case EACCES:
    case EPERM:
        return QStringLiteral("sem permissão de gravação");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("disco cheio");
    case ENOENT:
        return QStringLiteral("pasta inexistente");
    case ENOTDIR:
        return QStringLiteral("uma parte do caminho não é uma pasta");
    case EROFS:
        return QStringLiteral("disco somente para leitura");
    case EISDIR:
        return QStringLiteral("o nome é de uma pasta");
    case ENAMETOOLONG:
        return QStringLiteral("nome de arquivo longo demais");
    case EIO:
        return QStringLiteral("erro de leitura ou gravação no disco");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("arquivos abertos demais");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("arquivo em uso");
    case ELOOP:
        return QStringLiteral("atalhos (links) em ciclo no caminho");
    case EFBIG:
        return QStringLiteral("arquivo grande demais");
    default:
        return QString();
    }
}

QString motivoFalha(const QFileDevice &arquivo, int numeroDoSistema)
{
    // The device keeps the system's text of the error, not its number:
    // find the number whose text it is. Some failures (a write that ran out
    // of disk part way) leave only "Unknown error" there; the system's
    // number, taken right after the failed call, still tells.
    const QString texto = arquivo.errorString();
    for (int codigo : CodigosConhecidos)
        if (texto == qt_error_string(codigo))
            return motivoDoErro(codigo);
    for (int codigo : CodigosConhecidos)
        if (numeroDoSistema == codigo)
            return motivoDoErro(codigo);
    switch (arquivo.error()) {
    case QFileDevice::ResourceError:
        return QStringLiteral("disco cheio ou sem recursos");
    case QFileDevice::PermissionsError:
        return QStringLiteral("sem permissão de gravação");
    case QFileDevice::OpenError:
        return QStringLiteral("o arquivo não pôde ser criado");
    case QFileDevice::RenameError:
        return QStringLiteral("o arquivo anterior não pôde ser substituído");
    case QFileDevice::WriteError:
        return QStringLiteral("erro de gravação");
    default:
        return QStringLiteral("erro desconhecido");
    }
}

[[noreturn]] void falhaGravacao(const QString &arquivo, const QString &motivo)
{
    throw std::runtime_error(
        QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, motivo).toStdString());
}

ArquivoDestino::ArquivoDestino(const QString &arquivo) : m_arquivo(arquivo), m_nome(arquivo)
{
    QFileInfo alvo(arquivo);
    if (alvo.isDir())
        falhaGravacao(arquivo, motivoDoErro(EISDIR));
    // Only a regular file is replaced: renaming over a device or a pipe
    // would take its place.
    if (alvo.exists() && !QFileInfo(alvo.canonicalFilePath()).isFile())
        falhaGravacao(arquivo, QStringLiteral("o destino não é um arquivo comum"));
    if (alvo.exists() && !alvo.isWritable())
        falhaGravacao(arquivo, motivoDoErro(EACCES));
    if (!m_arquivo.open(QIODevice::WriteOnly))
        falha();
    // A report may hold CPFs and names: a new file is its owner's alone. A
    // file replaced keeps the mode it had (its owner chose it).
    if (!alvo.exists() && !m_arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        falha();
}

ArquivoDestino::~ArquivoDestino()
{
    if (m_arquivo.isOpen())
        m_arquivo.cancelWriting();
}

void ArquivoDestino::escreve(const QByteArray &bytes)
{
    if (m_arquivo.write(bytes) != bytes.size())
        falha();
}

void ArquivoDestino::conclui()
{
    if (!m_arquivo.commit())
        falha();
}

void ArquivoDestino::falha()
{
    const int numero = errno;
    const QString motivo = motivoFalha(m_arquivo, numero);
    if (m_arquivo.isOpen())
        m_arquivo.cancelWriting();
    falhaGravacao(m_nome, motivo);
}

} // namespace relatorio

#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace relatorio {

// An export file: written to a temporary file beside its target and moved
// over the target only when complete, so a failure (a full disk, a folder
// without permission) leaves the old file whole and no partial file. A
// symbolic link stays a link: the file it points to is replaced.
class ArquivoDestino
{
public:
    // Throws std::runtime_error with the reason in Portuguese.
    explicit ArquivoDestino(const QString &arquivo);
    // Unless concluded, the temporary file is discarded.
    ~ArquivoDestino();
    ArquivoDestino(const ArquivoDestino &) = delete;
    ArquivoDestino &operator=(const ArquivoDestino &) = delete;

    void escreve(const QByteArray &bytes);
    // Moves the finished file over the target.
    void conclui();
    const QString &nome() const { return m_nome; }

private:
    [[noreturn]] void falha();

    QSaveFile m_arquivo;
    QString m_nome;
};

// The reason a file operation failed, in Portuguese, from the error the
// system gave ("sem permissão de gravação", "disco cheio", ...): the
// device's error, else the system's error number (errno) read right after
// the failed call.
QString motivoFalha(const QFileDevice &arquivo, int numeroDoSistema);
// The reason of a system error number; empty for one without a text here.
QString motivoDoErro(int codigo);

[[noreturn]] void falhaGravacao(const QString &arquivo, const QString &motivo);

} // namespace relatorio

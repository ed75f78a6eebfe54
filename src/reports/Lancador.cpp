/*
 * Launches the menu reports and fills every report's header. lanca sets the shared title from the
 * caption, builds the form, opens its query behind a progress window, fills the header, shows the
 * modal preview, and always closes the query. The compiled-in emblem is read once and cached; a
 * readable picture in the organisation record replaces it.
 */
#include "reports/Lancador.h"

#include "app/Frm_Principal.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "platform/widgets/JanelaProgresso.h"

#include <QFile>

#include <memory>

// Must run before the resource path is opened, which emblemaJpeg does on its first call.
static void iniciaRecursos()
{
    // The resources of a static library must be registered by hand.
    Q_INIT_RESOURCE(Emblema);
}

namespace reports {

// Only the first '&' is removed: "&Posição" becomes "Posição", and "A&&B" becomes "A&B".
QString tituloDoMenu(const QString &caption)
{
    QString t = caption;
    const qsizetype i = t.indexOf(QLatin1Char('&'));
    if (i >= 0)
        t.remove(i, 1);
    return t;
}

QByteArray emblemaJpeg()
{
    // Initialised once, on first use. If the resource cannot be opened, the array is empty and
    // emblema() then yields a null image.
    static const QByteArray jpeg = [] {
        iniciaRecursos();
        QFile f(QStringLiteral(":/relatorios/Emblema.jpg"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    return jpeg;
}

QImage emblema()
{
    static const QImage imagem = QImage::fromData(emblemaJpeg(), "JPG");
    return imagem;
}

void preparaCabecalho(relatorio::Relatorio &form, fb::Connection &conexao)
{
    form.Estado = uTotal::EstadoOrgao;
    form.EMPRESA = uTotal::NomeOrgao;
    form.Imagem = emblema();
    form.ImagemJpeg = emblemaJpeg();
    const fb::ResultSet orgaos = conexao.select(QStringLiteral("SELECT CNPJ, B_SIMBOLO FROM ORGAO"));
    // A single row is used even if its CNPJ differs. Among several rows, the last match wins; with
    // no match, the compiled-in emblem stays.
    int linha = orgaos.size() == 1 ? 0 : -1;
    for (int i = 0; i < orgaos.size(); ++i)
        if (orgaos.at(i, 0).toString() == uTotal::CnpjOrgao)
            linha = i;
    if (linha < 0 || orgaos.at(linha, 1).isNull())
        return;
    const QByteArray bytes = orgaos.at(linha, 1).toBytes();
    const QImage imagem = QImage::fromData(bytes);
    if (imagem.isNull())
        return;
    form.Imagem = imagem;
    // A JPEG travels as it is; any other picture is encoded by each format.
    form.ImagemJpeg = bytes.startsWith("\xFF\xD8\xFF") ? bytes : QByteArray();
}

// encerra closes the query and destroys the form on each path: cancel, the end of a normal run,
// and any exception, which is then rethrown.
void lanca(const relatorio::Definicao &definicao, const QString &caption)
{
    uTotal::TituloRelatorio = tituloDoMenu(caption);
    std::unique_ptr<relatorio::Relatorio> form;
    auto encerra = [&form] {
        if (form) {
            form->fechaConsulta();
            form.reset();
        }
    };
    try {
        form = std::make_unique<relatorio::Relatorio>(definicao, Frm_Principal);
        // Reading a large report's rows is the long part: it may be cancelled.
        if (!progresso::executa(Frm_Principal, QStringLiteral("Preparando o relatório..."),
                                [&] { form->abreConsulta(conexao()); })) {
            encerra();
            return;
        }
        preparaCabecalho(*form, conexao());
        form->Exercicio = QStringLiteral("Exercício : ") + uTotal::AnoExercicio;
        form->Titulo = uTotal::TituloRelatorio;
        form->visualiza(Frm_Principal);
    } catch (...) {
        encerra();
        throw;
    }
    encerra();
}

} // namespace reports

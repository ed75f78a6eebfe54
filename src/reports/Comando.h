#pragma once

#include "db/Historico.h"
#include "platform/report/Exportacao.h"
#include "reports/RelatoriosEstoque.h"

#include <QString>
#include <QStringList>

namespace fb {
class Connection;
}

// Reports written without a window (the administration tool): the same
// definitions, header and export filters as the preview's export.
namespace reports {

// The command-line name of the change history's report.
inline const QString NomeHistorico = QStringLiteral("historico");

// Every report by its command-line name, the twelve list reports first.
QStringList nomesRelatorios();

// The options (--date, --month, --from, --to, --product, --group) a report
// takes: none for the list reports.
QStringList opcoesRelatorio(const QString &nome);

struct PedidoRelatorio
{
    QString nome;
    ParametrosEstoque parametros;
    historico::Filtro historico;  // the change history's report
    relatorio::FormatoExportacao formato = relatorio::FormatoExportacao::Pdf;
    QString saida;
};

// Throws fb::Error for an unknown name or missing parameters and
// std::runtime_error when the file cannot be written.
void geraRelatorio(fb::Connection &conexao, const PedidoRelatorio &pedido);

} // namespace reports

#pragma once

#include "platform/report/Relatorio.h"

#include <QString>

class QPagedPaintDevice;
class QPrinter;

// Printing and the four export filters. Each call is a generation of its own:
// the report's counters start again.
namespace relatorio {

enum class FormatoExportacao { Pdf, Csv, Html, Texto };

// Draws every page onto a printer (or any paged device) already set up.
void imprime(Relatorio &relatorio, QPrinter &impressora);
// PDF, uncompressed, text in Windows-1252, with the creation date and time
// in its information dictionary.
void exportaPdf(Relatorio &relatorio, const QString &arquivo);
// Captions, one line per row and the summary; fields separated by ";".
void exportaCsv(Relatorio &relatorio, const QString &arquivo);
// One single HTML file: header, one table with every row, summary.
void exportaHtml(Relatorio &relatorio, const QString &arquivo);
// Plain text in columns.
void exportaTexto(Relatorio &relatorio, const QString &arquivo);

void exporta(Relatorio &relatorio, FormatoExportacao formato, const QString &arquivo);

// A4 landscape, the origin at the paper's corner.
void preparaImpressora(QPrinter &impressora);

// A CSV field: quoted when it holds the separator, a quote, a line break or
// blanks at its ends.
QString campoCsv(const QString &texto);

} // namespace relatorio

#pragma once

#include "platform/report/Relatorio.h"

#include <QString>

class QPagedPaintDevice;
class QPrinter;

// Printing and the four export filters. Each call is a generation of its own:
// the report's counters start again. An export replaces the file only once it
// is complete; errors are std::runtime_error with the reason in Portuguese.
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
// Plain text in columns, one line per row (line breaks in a text become
// blanks, as on the page).
void exportaTexto(Relatorio &relatorio, const QString &arquivo);

void exporta(Relatorio &relatorio, FormatoExportacao formato, const QString &arquivo);

// A4 landscape, the origin at the paper's corner.
void preparaImpressora(QPrinter &impressora);

// A CSV field: a leading apostrophe when it starts with = + - @, a tab or a
// carriage return (a spreadsheet would run it as a formula; a printed number
// such as "-1.234,56" stays as it is); quoted when it holds the separator, a
// quote, a line break or blanks at its ends.
QString campoCsv(const QString &texto);

} // namespace relatorio

#pragma once

#include "platform/data/Progresso.h"
#include "platform/report/Relatorio.h"

#include <QString>

#include <functional>
#include <stdexcept>

class QPagedPaintDevice;
class QPrinter;

// Printing and the four export filters. Each call is a generation of its own:
// the report's counters start again. An export replaces the file only once it
// is complete; errors are std::runtime_error with the reason in Portuguese.
namespace relatorio {

enum class FormatoExportacao { Pdf, Csv, Html, Texto };

// The progress of a print or an export: called now and then with the work
// done and the whole (pages or rows). Returning false cancels: the call then
// throws Cancelado, having written nothing (an export leaves no file and an
// older file as it was; a print job is aborted).
using Progresso = std::function<bool(int feito, int total)>;
using Cancelado = progresso::Cancelado;

// Draws every page onto a printer (or any paged device) already set up. A
// printer that prints to a PDF file gets the engine's own PDF (the same as
// exportaPdf, of the pages asked).
void imprime(Relatorio &relatorio, QPrinter &impressora, const Progresso &progresso = {});
// PDF, uncompressed, text in Windows-1252, with the creation date and time
// in its information dictionary; pages de..ate (1-based; 0 for all).
void exportaPdf(Relatorio &relatorio, const QString &arquivo, const Progresso &progresso = {}, int de = 0,
                int ate = 0);
// Captions, one line per row and the summary; fields separated by ";".
void exportaCsv(Relatorio &relatorio, const QString &arquivo, const Progresso &progresso = {});
// One single HTML file: header, one table with every row, summary.
void exportaHtml(Relatorio &relatorio, const QString &arquivo, const Progresso &progresso = {});
// Plain text in columns, one line per row (line breaks in a text become
// blanks, as on the page).
void exportaTexto(Relatorio &relatorio, const QString &arquivo, const Progresso &progresso = {});

void exporta(Relatorio &relatorio, FormatoExportacao formato, const QString &arquivo,
             const Progresso &progresso = {});

// A4 landscape, the origin at the paper's corner.
void preparaImpressora(QPrinter &impressora);

// A CSV field: a leading apostrophe when it starts with = + - @, a tab or a
// carriage return (a spreadsheet would run it as a formula; a printed number
// such as "-1.234,56" stays as it is); quoted when it holds the separator, a
// quote, a line break or blanks at its ends.
QString campoCsv(const QString &texto);

} // namespace relatorio

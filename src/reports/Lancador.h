#pragma once

#include "platform/report/Relatorio.h"

#include <QImage>
#include <QString>

namespace reports {

// The menu caption without its first "&" (the accelerator mark).
QString tituloDoMenu(const QString &caption);

// The emblem printed in the page header of every report, and its JPEG file.
QImage emblema();
QByteArray emblemaJpeg();

// Launches a report from its menu item: title from the caption, a new report
// form whose query reads every row afresh, the header from the shared state,
// the modal preview; afterwards, also after an error, the query is closed and
// the form destroyed. Errors go on to the caller.
void lanca(const relatorio::Definicao &definicao, const QString &caption);

} // namespace reports

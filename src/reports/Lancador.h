#pragma once

#include "platform/report/Relatorio.h"

#include <QImage>
#include <QString>

namespace reports {

// The menu caption without its first "&" (the accelerator mark).
QString tituloDoMenu(const QString &caption);

// The compiled-in emblem, and its JPEG file.
QImage emblema();
QByteArray emblemaJpeg();

// The header every report prints: the organisation's state and name of the
// shared state and its emblem, the picture of the organisation's record
// (B_SIMBOLO) when it holds one that can be read, else the compiled-in one.
// The record is the one of CnpjOrgao or, when there is none, the only record
// of the table.
void preparaCabecalho(relatorio::Relatorio &form, fb::Connection &conexao);

// Launches a report from its menu item: title from the caption, a new report
// form whose query reads every row afresh, the header from the shared state,
// the modal preview; afterwards, also after an error, the query is closed and
// the form destroyed. Errors go on to the caller.
void lanca(const relatorio::Definicao &definicao, const QString &caption);

} // namespace reports

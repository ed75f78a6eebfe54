#pragma once

#include "platform/report/Relatorio.h"

#include <QString>
#include <QVector>

// The list reports: one per register and for entries and issues.
namespace reports {

struct ItemRelatorio
{
    QString menu;                   // caption of the menu item (also the title)
    relatorio::Definicao definicao;
};

const QVector<ItemRelatorio> &catalogo();
// The report of a form class ("TFrm_Relatorio26"); nullptr if none.
const relatorio::Definicao *definicao(const QString &classe);

} // namespace reports

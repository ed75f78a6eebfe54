#pragma once

#include "platform/fb/Connection.h"

#include <QTextStream>

namespace nfe {

struct OpcoesLinhaComando
{
    QString tipo;          // I_TIPO of the entry; empty: none
    bool incluir = false;  // include a missing supplier and unmatched products from the invoice
    QString grupo;         // I_GRUPO of the products included; required when there are any
};

// quorvane-db import-nfe: the whole import without a clerk; lines are taken
// at two decimals and every mark is printed as a warning. Returns the exit code.
int importaPelaLinhaDeComando(fb::Connection &c, const QString &arquivo, const OpcoesLinhaComando &opcoes,
                              QTextStream &saida, QTextStream &erros);

} // namespace nfe

#pragma once

#include "maintenance/JanelaManutencao.h"

// Shorthands for declaring the controls the register windows share.
namespace manutencao {

Controle controle(const QString &nome, TipoControle tipo, const QString &campo, const QString &rotulo,
                  const QRect &lugar, const QString &aba = {});

// "ddd": the record's code, given by the system, shown silver and skipped by Tab.
Controle codigoAutomatico(const QString &campo, const QRect &lugar);

// "C91J": the lookup over the data module's list.
Controle comboLookup(const QString &campo, const QString &rotulo, const QString &lista, const QRect &lugar);

// "SpeedButton1" ("Alt+&1"): opens the register `janela` to pick or include,
// then refreshes `lista`.
Controle botaoLookup(const QString &campo, const QString &janela, const QString &lista, const QRect &lugar);

} // namespace manutencao

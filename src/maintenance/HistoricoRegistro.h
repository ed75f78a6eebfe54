#pragma once

#include "db/Historico.h"

namespace manutencao {

class JanelaManutencao;

// The history filter of the record a window shows: its table and key as the
// history's triggers write it ("000012", "15/3"); a document window takes
// its lines with it. No record: the whole table.
historico::Filtro filtroDoRegistro(const JanelaManutencao &janela);

// F11 of the register and document windows: the change history of the
// record on screen.
void abreHistoricoDoRegistro(JanelaManutencao &janela);

} // namespace manutencao

#pragma once

#include "reports/RelatoriosEstoque.h"

// The requisition reports: what is pending for whom, the requisitions with
// their lines and situation, and what each sector consumed in a period.
namespace reports {

relatorio::Definicao requisicoesPendentes(const ParametrosEstoque &p);
relatorio::Definicao listaRequisicoes(const ParametrosEstoque &p);
relatorio::Definicao consumoPorSetor(const ParametrosEstoque &p);

} // namespace reports

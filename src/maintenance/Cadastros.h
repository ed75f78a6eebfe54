#pragma once

#include "maintenance/JanelaManutencao.h"

// The registers of this folder. Each declaration reads the register's table
// file (telas/, beside its .cpp) and adds the statements and rules of its .cpp.
namespace manutencao {

DeclaracaoModulo declaracaoTipoUnidade();
DeclaracaoModulo declaracaoGruposProdutos();
DeclaracaoModulo declaracaoTipoOperacao();
DeclaracaoModulo declaracaoUnidades();
DeclaracaoModulo declaracaoSetores();
DeclaracaoModulo declaracaoFornecedores();
DeclaracaoModulo declaracaoRequisitantes();
DeclaracaoModulo declaracaoOrgao();
DeclaracaoModulo declaracaoProdutos();
DeclaracaoModulo declaracaoUsuarios();

DeclaracaoJanela janelaTipoUnidade();
DeclaracaoJanela janelaGruposProdutos();
DeclaracaoJanela janelaTipoOperacao();
DeclaracaoJanela janelaUnidades();
DeclaracaoJanela janelaSetores();
DeclaracaoJanela janelaFornecedores();
DeclaracaoJanela janelaRequisitantes();
DeclaracaoJanela janelaOrgao();
DeclaracaoJanela janelaProdutos();
DeclaracaoJanela janelaUsuarios();

} // namespace manutencao

#include "app/Abertura.h"
#include "maintenance/Frm_Orgao.h"
#include "maintenance/Frm_Produtos.h"
#include "maintenance/Frm_Usuarios.h"
#include "maintenance/Pessoas.h"
#include "maintenance/TabelasSimples.h"
#include "maintenance/UnidadesSetores.h"

// Windows and reports of this folder, registered with the main window.
namespace maintenance {

void registraJanelas()
{
    abertura::registraJanelas<TFrm_TipoUnidade, TFrm_GruposProdutos, TFrm_TipoOperacao, TFrm_Unidades, TFrm_Setores,
                              TFrm_Fornecedores, TFrm_Requisitantes, TFrm_Usuarios, TFrm_Produtos, TFrm_Orgao>();
}

} // namespace maintenance

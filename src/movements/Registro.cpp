#include "app/Abertura.h"
#include "movements/Inventario.h"
#include "movements/Movimentos.h"

// Windows and reports of this folder, registered with the main window.
namespace movements {

void registraJanelas()
{
    abertura::registraJanelas<TFrm_Entradas, TFrm_Entradas_Itens, TFrm_Saidas, TFrm_Saidas_Itens, TFrm_Requisicoes,
                              TFrm_Requisicoes_Itens, TFrm_Inventario>();
}

} // namespace movements

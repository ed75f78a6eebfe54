#include "app/Abertura.h"
#include "movements/Inventario.h"
#include "movements/Movimentos.h"

// Windows and reports of this folder, registered with the main window.
namespace movements {

namespace {
template<typename T>
void registra(const char *classe)
{
    abertura::registraJanela(QString::fromLatin1(classe), [](QWidget *owner) -> QDialog * { return new T(owner); });
}
} // namespace

void registraJanelas()
{
    registra<TFrm_Entradas>("TFrm_Entradas");
    registra<TFrm_Entradas_Itens>("TFrm_Entradas_Itens");
    registra<TFrm_Saidas>("TFrm_Saidas");
    registra<TFrm_Saidas_Itens>("TFrm_Saidas_Itens");
    registra<TFrm_Requisicoes>("TFrm_Requisicoes");
    registra<TFrm_Inventario>("TFrm_Inventario");
}

} // namespace movements

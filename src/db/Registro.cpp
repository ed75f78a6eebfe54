/*
 * Registers the four windows of this folder with the opening module's window list, each under a
 * name with a factory that builds it for a given owner. The copy and restore names both build
 * TFrm_Copia, told apart by its Modo.
 */
#include "app/Abertura.h"
#include "db/Copias.h"
#include "db/Frm_AtualizarBanco.h"

// Windows of this folder, registered with the main window.
namespace dbprocs {

void registraJanelas()
{
    abertura::registraJanela(QStringLiteral("TFrm_AtualizarBanco"),
                             [](QWidget *owner) { return new TFrm_AtualizarBanco(owner); });
    abertura::registraJanela(QStringLiteral("TFrm_AtualizarBanco2"),
                             [](QWidget *owner) { return new TFrm_AtualizarBanco2(owner); });
    abertura::registraJanela(QStringLiteral("TFrm_CopiaSeguranca"),
                             [](QWidget *owner) { return new TFrm_Copia(TFrm_Copia::Modo::Copia, owner); });
    abertura::registraJanela(QStringLiteral("TFrm_RestaurarCopia"),
                             [](QWidget *owner) { return new TFrm_Copia(TFrm_Copia::Modo::Restauracao, owner); });
}

} // namespace dbprocs

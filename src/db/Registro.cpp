#include "app/Abertura.h"
#include "db/Frm_AtualizarBanco.h"

// Windows of this folder, registered with the main window.
namespace dbprocs {

void registraJanelas()
{
    abertura::registraJanela(QStringLiteral("TFrm_AtualizarBanco"),
                             [](QWidget *owner) { return new TFrm_AtualizarBanco(owner); });
    abertura::registraJanela(QStringLiteral("TFrm_AtualizarBanco2"),
                             [](QWidget *owner) { return new TFrm_AtualizarBanco2(owner); });
}

} // namespace dbprocs

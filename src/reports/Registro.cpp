#include "app/Abertura.h"

// Windows and reports of this folder, registered with the main window.
namespace reports {

void registraRelatorios()
{
}

} // namespace reports

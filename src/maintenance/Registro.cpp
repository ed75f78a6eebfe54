#include "app/Abertura.h"

// Windows and reports of this folder, registered with the main window.
namespace maintenance {

void registraJanelas()
{
}

} // namespace maintenance

#pragma once

#include "platform/data/Progresso.h"

#include <QString>

#include <functional>

class QWidget;

namespace progresso {

// Runs work that may take long (a report's rows, a print, an inventory, an
// import) in steps on this thread: a busy cursor at once and, once it has
// taken half a second, a progress window over the whole program whose
// "Cancelar" throws Cancelado from the next step. Returns false when
// cancelled (nothing said; the work's own unwinding has undone what it
// began), true when done. Other errors go on to the caller. Inside another
// such run the work simply runs: the outer window hears its steps.
bool executa(QWidget *janela, const QString &texto, const std::function<void()> &trabalho);

// Milliseconds before the window shows (tests: 0).
void defineEspera(int milissegundos);

} // namespace progresso

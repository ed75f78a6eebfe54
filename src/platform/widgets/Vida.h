#pragma once

class QObject;

namespace vida {

// Cuts every connection whose handler runs in `janela`: the signals of its
// own controls, data and children, of itself and of the application (focus
// changes). A window calls it first thing in its destructor: while Qt then
// deletes the children and moves the focus away from them, no handler of a
// half-destroyed window runs (a focus-out of a box, a tab change).
void desligaHandlers(QObject *janela);

} // namespace vida

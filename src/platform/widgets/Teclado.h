#pragma once

// Keys are carried out in the order they were typed, against the state they
// were typed in.
namespace teclado {

// An accelerator (Alt+N) presses its button at once, as a click would, and
// only while the button is enabled. Qt's own press is animated: the click
// comes 100 ms later, after the keys typed meanwhile, and even when the
// button was disabled in between. Installed once for the whole application
// (idempotent; also done when the application object is created).
void instala();

} // namespace teclado

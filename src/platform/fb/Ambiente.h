#pragma once

#include "platform/fb/Error.h"

#include <QString>

namespace fb {

// Gives the embedded engine a lock folder of this user's own before the
// engine loads: FIREBIRD_LOCK when already set, else a folder under
// XDG_RUNTIME_DIR, else a private folder under the temporary folder. The
// engine's default (shared with a Firebird server, owned by its user) would
// refuse a normal user. Returns the folder, empty when none could be made.
QString preparaAmbienteLocal(const QString &nome);

// Stops the engine's own threads before the process ends (a restore that
// failed may still be winding one down).
void encerraMotor();

// The embedded engine of another process holds the database file.
bool abertoPorOutroProcesso(const Error &e);

} // namespace fb

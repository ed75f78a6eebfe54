#pragma once

#include "platform/fb/Connection.h"

#include <QString>

#include <functional>

namespace fb {

// Each line the engine reports while it works ("gbak:writing data for table …").
using LinhaServico = std::function<void(const QString &)>;

// Writes a Firebird backup of the database of `banco` to `arquivo`, through
// the services manager of the engine that serves it (the embedded one for a
// local path, the server's for "host:path", which then writes the file on
// its own machine). Throws Error with the engine's text on failure.
void copiaSeguranca(const ConnectParams &banco, const QString &arquivo, const LinhaServico &linha = {});

// Restores the backup `arquivo` into the new database of `destino`; refuses
// an existing destination. Throws Error on a damaged or foreign file.
void restauraCopia(const QString &arquivo, const ConnectParams &destino, const LinhaServico &linha = {});

} // namespace fb

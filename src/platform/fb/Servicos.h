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

// What the server sees at a path of its own machine, found by attaching to
// it as a database (the only way the client library has to reach the
// server's files): nothing there, a Firebird database, some other file, or
// the server would not say.
struct ArquivoNoServidor
{
    enum class Tipo { Inexistente, BancoDeDados, Arquivo, Desconhecido };
    Tipo tipo = Tipo::Desconhecido;
    QString nomeResolvido;  // the database's full name on the server
    QString motivo;         // the engine's text when Desconhecido
};
ArquivoNoServidor examinaNoServidor(const ConnectParams &credenciais, const QString &hostECaminho);

// A Portuguese text for an engine failure of a backup or restore that the
// error codes identify (disk full, missing folder, no permission, a backup
// of a newer engine); empty when the codes say nothing known.
QString traduzFalha(const Error &erro);

// Error codes for what the operating system reported under an engine
// failure: isc_arg_unix values are kept as negative codes (by the
// connections too).
constexpr long codigoDoSistema(int errnoValor) { return -long(errnoValor); }

} // namespace fb

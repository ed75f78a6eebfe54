#pragma once

#include <QString>

#include <exception>

// What the user is told when a database operation fails: a lost connection
// and a duplicate key have messages of their own, any other failure shows its
// reason instead of being taken for a duplicate.
namespace falhas {

// "Atenção, a conexão com o banco de dados foi perdida."
QString conexaoPerdida();
// "Atenção, esse registro já existe, confirme informações!"
QString registroJaExiste();

// A save or a deletion the link broke under, found stored when the link was
// back: "Atenção, o registro foi gravado antes de a conexão ser perdida." and
// "Atenção, o registro foi excluído antes de a conexão ser perdida."
QString gravadoAntesDaQueda();
QString excluidoAntesDaQueda();

// The error is a broken link to the database server.
bool ehConexaoPerdida(const std::exception &e);
// The database refused a value a primary or unique key already holds.
bool ehDuplicado(const std::exception &e);
// The reason of a failure as the database or the record set gave it.
QString motivo(const std::exception &e);

// The message of a save that raised an error: the lost connection, the
// duplicate, or "Atenção, registro não gravado!" and the reason.
QString mensagemAoGravar(const std::exception &e);
// The same for a deletion: the lost connection, or the usual
// "Atenção, exclusão cancelada!".
QString mensagemAoExcluir(const std::exception *e);

} // namespace falhas

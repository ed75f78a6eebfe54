#pragma once

#include <QString>

#include <exception>
#include <functional>

class QWidget;

// The one message service: every information box, question and error box of
// the program goes through here, so tests can answer them without a display.
namespace mensagens {

enum class Tipo { Informacao, Pergunta, Erro };

struct Caixa
{
    Tipo tipo;
    QString titulo;
    QString texto;
    bool padraoSim = true;  // questions: which button is the default
};

// Information box with an OK button, titled with the system's name.
void informacao(const QString &texto);
// Yes/No question; true for Yes.
bool pergunta(const QString &texto, const QString &titulo, bool padraoSim = true);
// The application's general error box: shows the error's text, the program goes on.
void erro(const QString &texto);
// What every handler shows for an error it caught: a broken link to the
// database server (whatever the engine's English words) is told in
// Portuguese as an information box; any other error goes to the error box.
void erro(const std::exception &e);
// "Atenção, a conexão com o banco de dados foi perdida."
QString conexaoPerdida();

// The title of the information and error boxes, asked for at each box (the
// program hands its system name over at start).
void defineTitulo(std::function<QString()> titulo);

// Tests install a responder: it sees every box and answers questions
// (its return value is ignored for the other kinds).
using Responder = std::function<bool(const Caixa &)>;
void instalaResponder(Responder responder);
void removeResponder();
// Tests that answer the real boxes with keys watch them here (the box still shows).
void instalaObservador(std::function<void(const Caixa &)> observador);
bool temResponder();

} // namespace mensagens

#pragma once

#include <QtGlobal>

#include <functional>
#include <stdexcept>

// Long work reports its steps here; the progress window (widgets/Progresso.h)
// listens while it runs the work and answers Cancelar by throwing Cancelado
// from the step. Without a listener (the command line, short work) a step
// costs a pointer test.
namespace progresso {

// The work was cancelled by the user. Whoever writes rolls its transaction
// back or leaves its file unreplaced on the way out.
class Cancelado : public std::runtime_error
{
public:
    Cancelado();
};

// Returns false to cancel: given the work done and the whole when known
// (total 0: unknown, a busy bar).
using Ouvinte = std::function<bool(qint64 feito, qint64 total)>;

// One step of long work. Throws Cancelado when the listener cancels.
void passo(qint64 feito = -1, qint64 total = 0);

// Whether someone listens on this thread.
bool ouvindo();

// Installs a listener on this thread for its lifetime (the innermost one hears).
class Escuta
{
public:
    explicit Escuta(Ouvinte ouvinte);
    ~Escuta();
    Escuta(const Escuta &) = delete;
    Escuta &operator=(const Escuta &) = delete;

private:
    Ouvinte m_ouvinte;
    Escuta *m_anterior;
    friend void passo(qint64, qint64);
};

} // namespace progresso

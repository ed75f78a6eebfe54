#include "platform/data/Progresso.h"

namespace progresso {
namespace {
thread_local Escuta *t_atual = nullptr;
thread_local unsigned t_contagem = 0;
} // namespace

Cancelado::Cancelado() : std::runtime_error("Procedimento cancelado.") {}

Escuta::Escuta(Ouvinte ouvinte) : m_ouvinte(std::move(ouvinte)), m_anterior(t_atual)
{
    t_atual = this;
}

Escuta::~Escuta()
{
    t_atual = m_anterior;
}

bool ouvindo()
{
    return t_atual != nullptr;
}

void passo(qint64 feito, qint64 total)
{
    if (!t_atual)
        return;
    // Steps without figures come one a row: the listener hears every 64th.
    if (feito < 0 && (++t_contagem & 63) != 0)
        return;
    if (!t_atual->m_ouvinte(feito < 0 ? 0 : feito, feito < 0 ? 0 : total))
        throw Cancelado();
}

} // namespace progresso

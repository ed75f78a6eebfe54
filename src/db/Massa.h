#pragma once

#include <QDate>

#include <functional>

namespace fb {
class Connection;
}

// A large made-up stock history for the benchmarks: groups, products,
// suppliers, requesters and sectors, and movement lines spread over some
// years up to a day, five lines to a document.
namespace massa {

struct Tamanho
{
    int produtos = 10000;
    qint64 linhas = 1000000;
    int anos = 5;
    // Lines of product 1, the one whose stock card is timed.
    int linhasProdutoUm = 10000;
    QDate ate = QDate::currentDate();
    quint32 semente = 1;
};

// Fills an empty database (the registers must be empty). Reports progress
// through the callback (lines written so far), when given.
void gera(fb::Connection &conexao, const Tamanho &t, const std::function<void(qint64)> &progresso = {});

} // namespace massa

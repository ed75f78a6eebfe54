#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own pictures, drawn when first needed: the ships of the main
// window's background, the tool bar pictures and the small menu icons.
namespace figuras {

QPixmap fundoMar(const QSize &tamanho);   // Image2: sea and sky with a ship on the horizon
QPixmap navio();                          // Image1: a sailing ship in a round frame
// The same two, kept in the user's cache folder once drawn (for a size):
// drawing them takes longer than reading them back.
QPixmap fundoMarGuardado(const QSize &tamanho);
QPixmap navioGuardado();

enum class Icone {
    Cadastro,     // a register window
    Movimento,    // a movement window
    Relatorios,   // the "Relatórios" sub-menu
    Relatorio,    // a report
    Usuarios,
    Banco,        // database procedures
    Refatoracao,
    Web,
    Calculadora,
    Sair,
};

QIcon icone(Icone qual, int tamanho = 16);

} // namespace figuras

#pragma once

#include "platform/report/Relatorio.h"
#include "platform/report/Superficie.h"

#include <QImage>
#include <QVector>

#include <utility>

class QPainter;

namespace relatorio {

// One generation of a report (the preview, a print, an export): it starts the
// report's counters again and lays pages out only when they are asked for.
// Every detail band of a report has the same height; which rows each page
// holds is laid out once, at the start (a full page, or a row that asks for a
// new page, closes one). The counters at the start of each page reached so
// far are kept, so a page can be drawn again (or out of order) without going
// through the pages before it once more.
class Documento
{
public:
    explicit Documento(Relatorio &relatorio);

    Relatorio &relatorio() { return m_rel; }
    int paginas() const;
    // Rows of the usual height a page holds.
    static int linhasPorPagina();
    // Height of this report's detail bands, in millimetres.
    double alturaDetalhe() const;
    // First row of a page and how many rows it holds.
    int primeiraLinha(int pagina) const;
    int linhasNaPagina(int pagina) const;
    bool temSumario(int pagina) const { return pagina == paginas() - 1; }

    // Draws the whole sheet of a page (0-based) onto the painter's device,
    // whose top-left corner is the paper's corner; the device's resolution
    // gives the scale.
    void desenhaFolha(QPainter &painter, int pagina);
    void desenhaFolha(Superficie &superficie, int pagina);
    // The sheet as an image at the given resolution.
    QImage imagem(int pagina, double dpi);

    // Text of the page number field.
    static QString textoPagina(int numero);

    // Runs the row handler over every row without drawing (text exports).
    // Calls porLinha(row) after each handler call.
    template<typename F>
    void percorre(F porLinha)
    {
        m_rel.contadores = m_inicioPagina.first();
        for (int i = 0; i < m_rel.linhas(); ++i) {
            m_rel.DetailBand1BeforePrint(i);
            porLinha(i);
        }
    }

private:
    void alcanca(int pagina);
    void executaLinhas(int pagina);

    Relatorio &m_rel;
    QVector<Contadores> m_inicioPagina;  // counters at the start of pages 0..n
    QVector<std::pair<int, int>> m_paginas;  // first row and row count of each page with rows
    bool m_sumarioSozinho = false;           // the summary takes a page of its own
};

} // namespace relatorio

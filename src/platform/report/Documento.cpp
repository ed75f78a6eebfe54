/*
 * Lays out and draws a report's landscape sheets in millimetres. Documento splits the rows into
 * pages once in its constructor and then draws any page on a Superficie, which SuperficiePainter
 * implements on a QPainter by scaling millimetres to device pixels. Before drawing a page it
 * restores the report counters saved at that page's start, replaying earlier pages not yet run, so
 * totals and row colours come out the same in any drawing order. escreveNaColuna fits a cell's
 * text to its column by shrinking it or splitting it over two lines.
 */
#include "platform/report/Documento.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace relatorio {
namespace {

using namespace medidas;

// A tolerance added before flooring, so a band height that divides the area exactly still counts
// as a whole row despite floating-point error.
constexpr double Folga = 1e-9;
// The height left for detail bands on each sheet after the page and column headers.
constexpr double AreaDetalhe = AlturaUtil - CabecalhoPagina - CabecalhoColunas;
constexpr double EspessuraLinha = 0.25;
constexpr double AlturaTexto = 4.5;

Qt::Alignment alinhamento(Alinhamento a)
{
    switch (a) {
    case Alinhamento::Centro:
        return Qt::AlignHCenter;
    case Alinhamento::Direita:
        return Qt::AlignRight;
    case Alinhamento::Esquerda:
        break;
    }
    return Qt::AlignLeft;
}

QRectF mm(double x, double y, double w, double h)
{
    return QRectF(x, y, w, h);
}

// The smallest a value's font shrinks to before a text goes on two lines.
constexpr double MenorFonte = 0.8;
// Height of a line of text per point of font, in millimetres (Arial's ascent
// and descent).
constexpr double AlturaLinhaPorPonto = 1.15 * 25.4 / 72.0;

// Digits, signs and punctuation only: a number, a code or a date, which
// shrinks but is never broken.
bool semLetras(const QString &t)
{
    // Spaces count like letters here, so a text with a space can still be split; an empty text
    // counts as having no letters.
    return std::none_of(t.cbegin(), t.cend(), [](QChar c) { return c.isLetter() || c.isSpace(); });
}

} // namespace

double Superficie::largura(const QString &texto, double pontos, bool negrito) const
{
    // Measured large, where hinting does not round the advances.
    QFont f = fonteArial(72, negrito);
    // The result is in millimetres: the advance at 720 pixels divided by 720 gives ems, which are
    // scaled to the point size and then from points to millimetres. An advance of 3600 at 10
    // points is 5 × 10 × 25.4 / 72 ≈ 17.6 mm.
    f.setPixelSize(720);
    const QFontMetricsF m(f);
    return m.horizontalAdvance(texto) / 720.0 * pontos * 25.4 / 72.0;
}

void escreveNaColuna(Superficie &s, const QRectF &r, double pontos, bool negrito, Qt::Alignment a, const QString &t)
{
    const double w = t.isEmpty() ? 0 : s.largura(t, pontos, negrito);
    if (w <= r.width()) {
        s.texto(r, pontos, negrito, a, t);
        return;
    }
    // A 22 mm text in a 20 mm column gives a scale of about 0.89 and is drawn smaller on one line.
    // A 30 mm text gives about 0.65, below MenorFonte, and goes to two lines unless it has no
    // letters.
    const double escala = r.width() / w * 0.98;  // a margin for the hinting of screen fonts
    if (escala >= MenorFonte || semLetras(t)) {
        s.texto(r, pontos * escala, negrito, a, t);
        return;
    }
    // Two lines: as many words as fit on the first at the size two lines
    // allow, the rest (shrunk further if it must) on the second.
    const double p2 = std::min(pontos * MenorFonte, r.height() / 2 / AlturaLinhaPorPonto);
    const QStringList palavras = t.split(QLatin1Char(' '));
    QString primeira;
    int usadas = 0;
    for (const QString &palavra : palavras) {
        const QString tentativa = usadas == 0 ? palavra : primeira + QLatin1Char(' ') + palavra;
        // The first word is always taken, even when it is too wide, so the first line is never
        // empty.
        if (usadas > 0 && s.largura(tentativa, p2, negrito) > r.width())
            break;
        primeira = tentativa;
        ++usadas;
    }
    QString segunda = palavras.mid(usadas).join(QLatin1Char(' '));
    // One word wider than the column: it is broken where the width ends.
    if (s.largura(primeira, p2, negrito) > r.width()) {
        int n = int(primeira.size());
        // Drops characters until the prefix fits, keeping at least one; the cut-off tail goes in
        // front of the second line.
        while (n > 1 && s.largura(primeira.left(n), p2, negrito) > r.width())
            --n;
        segunda = primeira.mid(n) + (segunda.isEmpty() ? QString() : QLatin1Char(' ') + segunda);
        primeira.truncate(n);
    }
    const double meia = r.height() / 2;
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    s.texto(QRectF(r.x(), r.y(), r.width(), meia), p2, negrito, h | Qt::AlignVCenter, primeira);
    const double w2 = s.largura(segunda, p2, negrito);
    // The second line may still be too wide; it then shrinks in proportion, with a 0.999 factor to
    // stay under the width.
    const double p3 = w2 > r.width() ? p2 * r.width() / w2 * 0.999 : p2;
    s.texto(QRectF(r.x(), r.y() + meia, r.width(), meia), p3, negrito, h | Qt::AlignVCenter, segunda);
}

QFont fonteArial(double pontos, bool negrito)
{
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

SuperficiePainter::SuperficiePainter(QPainter &painter)
    : m_p(painter), m_x(painter.device()->logicalDpiX() / 25.4), m_y(painter.device()->logicalDpiY() / 25.4)
{
    QPen caneta(Qt::black);
    caneta.setWidthF(EspessuraLinha * m_x);
    m_p.setPen(caneta);
}

QRectF SuperficiePainter::px(const QRectF &r) const
{
    return QRectF(r.x() * m_x, r.y() * m_y, r.width() * m_x, r.height() * m_y);
}

void SuperficiePainter::imagem(const QRectF &r, const QImage &imagem, const QByteArray &)
{
    m_p.drawImage(px(r), imagem);
}

void SuperficiePainter::preenche(const QRectF &r, const QColor &cor)
{
    m_p.fillRect(px(r), cor);
}

void SuperficiePainter::linha(double x1, double x2, double y, double espessura)
{
    // Replaces the pen only when the scaled width differs from the current one.
    if (!qFuzzyCompare(m_p.pen().widthF(), espessura * m_x)) {
        QPen caneta = m_p.pen();
        caneta.setWidthF(espessura * m_x);
        m_p.setPen(caneta);
    }
    m_p.drawLine(QPointF(x1 * m_x, y * m_y), QPointF(x2 * m_x, y * m_y));
}

void SuperficiePainter::texto(const QRectF &r, double pontos, bool negrito, Qt::Alignment a, const QString &t)
{
    // The font is rebuilt only when the size or weight differs from the last call, so consecutive
    // cells in the same style reuse it.
    if (pontos != m_pontos || negrito != m_negrito) {
        m_p.setFont(fonteArial(pontos, negrito));
        m_pontos = pontos;
        m_negrito = negrito;
    }
    // TextSingleLine keeps embedded line breaks from opening new lines inside the cell.
    m_p.drawText(px(r), int(a | Qt::TextSingleLine), t);
}

Documento::Documento(Relatorio &relatorio) : m_rel(relatorio)
{
    // Restarts the report's counters. The state right after this call is saved as the start of
    // page 0, and every other page start is derived from it by replaying rows.
    m_rel.QR_RelatorioBeforePrint();
    m_inicioPagina.append(m_rel.contadores);
    const double altura = alturaDetalhe();
    // There is at least one row per page even when a band is taller than the area. A 5 mm band in
    // a 150 mm area gives 30 rows, with Folga keeping a quotient such as 29.9999999 from flooring
    // to 29.
    const int porPagina = std::max(1, int(std::floor(AreaDetalhe / altura + Folga)));
    int primeira = 0, n = 0;
    for (int i = 0; i < m_rel.linhas(); ++i) {
        // A row closes the current page when that page is full or when novaPagina asks for a
        // break. A break requested on a page's first row is ignored, so no page of a report with
        // rows is empty.
        if (n == porPagina || (n > 0 && m_rel.novaPagina(i))) {
            m_paginas.append({primeira, n});
            primeira = i;
            n = 0;
        }
        ++n;
    }
    // The last page is appended even with no rows, so a report without rows still has one page.
    // The summary gets its own page when it does not fit under the last rows: 30 rows of 5 mm fill
    // a 150 mm area, so any summary height pushes it to an extra page.
    m_paginas.append({primeira, n});
    // The summary goes after the last row, or alone on a page of its own.
    m_sumarioSozinho = n * altura + Sumario > AreaDetalhe + Folga;
}

int Documento::linhasPorPagina()
{
    // Uses the standard band height Detalhe, not a report's own alturaDetalhe.
    return int(std::floor(AreaDetalhe / Detalhe + Folga));
}

double Documento::alturaDetalhe() const
{
    const double a = m_rel.definicao().alturaDetalhe;
    // A report without a positive band height of its own uses the standard Detalhe.
    return a > 0 ? a : Detalhe;
}

int Documento::paginas() const
{
    // The summary's own page, when there is one, comes after all the pages with rows.
    return int(m_paginas.size()) + (m_sumarioSozinho ? 1 : 0);
}

int Documento::primeiraLinha(int pagina) const
{
    // A page past the row pages, which is the summary's own page, starts after the last row and
    // holds no rows.
    return pagina < m_paginas.size() ? m_paginas.at(pagina).first : m_rel.linhas();
}

int Documento::linhasNaPagina(int pagina) const
{
    return pagina < m_paginas.size() ? m_paginas.at(pagina).second : 0;
}

QString Documento::textoPagina(int numero)
{
    return QStringLiteral("Pág.  ") + QString::number(numero);
}

void Documento::executaLinhas(int pagina)
{
    const int primeira = primeiraLinha(pagina);
    for (int i = 0; i < linhasNaPagina(pagina); ++i)
        m_rel.DetailBand1BeforePrint(primeira + i);
}

void Documento::alcanca(int pagina)
{
    // m_inicioPagina holds one entry more than the pages already run. Each pass replays the last
    // known page from its saved counters and stores the counters that follow as the next page's
    // start, so drawing page 5 first replays pages 0 to 4.
    while (m_inicioPagina.size() <= pagina) {
        const int j = int(m_inicioPagina.size()) - 1;
        m_rel.contadores = m_inicioPagina.at(j);
        executaLinhas(j);
        m_inicioPagina.append(m_rel.contadores);
    }
}

void Documento::desenhaFolha(QPainter &p, int pagina)
{
    // save and restore keep the pen and font that SuperficiePainter sets from leaking into the
    // caller's painter.
    p.save();
    SuperficiePainter s(p);
    desenhaFolha(s, pagina);
    p.restore();
}

void Documento::desenhaFolha(Superficie &s, int pagina)
{
    alcanca(pagina);
    // Starting from the saved counters makes a redrawn page show the same colours and totals as
    // its first drawing.
    m_rel.contadores = m_inicioPagina.at(pagina);

    const Definicao &def = m_rel.definicao();
    const auto linha = [&s](double y) { s.linha(Margem, Margem + LarguraBanda, y, EspessuraLinha); };
    const Qt::Alignment topoEsquerda = Qt::AlignLeft | Qt::AlignTop;

    // Page header.
    double y = Margem;
    if (!m_rel.Imagem.isNull())
        s.imagem(mm(Margem + 2.6, y + 2.4, 25.1, 25.4), m_rel.Imagem, m_rel.ImagemJpeg);
    s.texto(mm(Margem + 28.3, y + 10.1, 194.2, AlturaTexto), 10, true, topoEsquerda, m_rel.Estado);
    s.texto(mm(Margem + 28.3, y + 14.8, 194.2, AlturaTexto), 10, true, topoEsquerda, m_rel.EMPRESA);
    s.texto(mm(Margem + 28.3, y + 19.6, 194.2, AlturaTexto), 8, false, topoEsquerda, m_rel.Titulo);
    s.texto(mm(Margem + 28.3, y + 23.8, 194.2, AlturaTexto), 8, false, topoEsquerda, m_rel.Exercicio);
    s.texto(mm(Margem + 236.3, y + 2.1, 39.7, AlturaTexto), 8, false, Qt::AlignRight | Qt::AlignTop,
            textoPagina(pagina + 1));
    y += CabecalhoPagina;

    // Column header.
    s.preenche(mm(Margem, y, LarguraBanda, CabecalhoColunas), m_rel.corCabecalhoColunas);
    linha(y);
    linha(y + 10.1);
    for (const Coluna &c : def.colunas)
        s.texto(mm(Margem + c.esquerda, y + 5.0, c.largura, AlturaTexto), def.fonte, true,
                alinhamento(c.alinhamento) | Qt::AlignTop, c.titulo);
    y += CabecalhoColunas;

    // Detail bands.
    const int primeira = primeiraLinha(pagina);
    const double altura = alturaDetalhe();
    for (int i = 0; i < linhasNaPagina(pagina); ++i) {
        const int linhaDados = primeira + i;
        // The handler runs before each row is drawn and sets its background colour, whether it is
        // a record (non-records are drawn bold) and the running counters.
        m_rel.DetailBand1BeforePrint(linhaDados);
        s.preenche(mm(Margem, y, LarguraBanda, altura), m_rel.contadores.corDetalhe);
        for (qsizetype c = 0; c < def.colunas.size(); ++c) {
            const Coluna &col = def.colunas.at(c);
            escreveNaColuna(s, mm(Margem + col.esquerda, y, col.largura, altura), def.fonte,
                            !m_rel.contadores.registro, alinhamento(col.alinhamento) | Qt::AlignVCenter,
                            m_rel.texto(linhaDados, int(c)));
        }
        y += altura;
    }
    // Saves the next page's start only when this is the furthest page reached, so pages drawn in
    // order never replay rows.
    if (m_inicioPagina.size() == pagina + 1)
        m_inicioPagina.append(m_rel.contadores);

    // Summary, once after the last row.
    if (temSumario(pagina)) {
        linha(y);
        s.texto(mm(Margem, y + 1.1, LarguraBanda, AlturaTexto), 7, true, topoEsquerda,
                m_rel.contadores.textoRegistros);
        linha(y + 4.0);
        for (qsizetype t = 0; t < def.totais.size(); ++t) {
            const Total &tot = def.totais.at(t);
            escreveNaColuna(s, mm(Margem + tot.esquerda, y + 1.1, tot.largura, AlturaTexto), 6, true,
                            Qt::AlignRight | Qt::AlignTop, m_rel.contadores.textosTotais.value(int(t)));
        }
        // Signature lines, side by side, inside the summary band's height.
        const qsizetype n = def.assinaturas.size();
        // Each signature gets an equal share of the band width, with its line inset 15 mm on each
        // side. A name, when given, is written under the line and moves the role text down 3.2 mm.
        for (qsizetype i = 0; i < n; ++i) {
            const double largura = LarguraBanda / double(n);
            const double x = Margem + double(i) * largura + 15.0;
            s.linha(x, x + largura - 30.0, y + 11.5, EspessuraLinha);
            const QString nome = def.nomesAssinaturas.value(i);
            double yTexto = y + 11.8;
            if (!nome.isEmpty()) {
                s.texto(mm(x, yTexto, largura - 30.0, AlturaTexto), 7, false, Qt::AlignHCenter | Qt::AlignTop, nome);
                yTexto += 3.2;
            }
            s.texto(mm(x, yTexto, largura - 30.0, AlturaTexto), 7, false, Qt::AlignHCenter | Qt::AlignTop,
                    def.assinaturas.at(i));
        }
    }
}

QImage Documento::imagem(int pagina, double dpi)
{
    const double pxPorMm = dpi / 25.4;
    QImage img(int(std::lround(LarguraFolha * pxPorMm)), int(std::lround(AlturaFolha * pxPorMm)),
               QImage::Format_RGB32);
    // The dots per metre make the image's logical DPI equal dpi, which SuperficiePainter reads to
    // scale millimetres. The white fill gives the sheet its background, since a Format_RGB32 image
    // starts uninitialized.
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    desenhaFolha(p, pagina);
    return img;
}

} // namespace relatorio

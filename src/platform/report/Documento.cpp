#include "platform/report/Documento.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace relatorio {
namespace {

using namespace medidas;

constexpr double Folga = 1e-9;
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

} // namespace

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
    if (!qFuzzyCompare(m_p.pen().widthF(), espessura * m_x)) {
        QPen caneta = m_p.pen();
        caneta.setWidthF(espessura * m_x);
        m_p.setPen(caneta);
    }
    m_p.drawLine(QPointF(x1 * m_x, y * m_y), QPointF(x2 * m_x, y * m_y));
}

void SuperficiePainter::texto(const QRectF &r, double pontos, bool negrito, Qt::Alignment a, const QString &t)
{
    if (pontos != m_pontos || negrito != m_negrito) {
        m_p.setFont(fonteArial(pontos, negrito));
        m_pontos = pontos;
        m_negrito = negrito;
    }
    m_p.drawText(px(r), int(a | Qt::TextSingleLine), t);
}

Documento::Documento(Relatorio &relatorio) : m_rel(relatorio)
{
    m_rel.QR_RelatorioBeforePrint();
    m_inicioPagina.append(m_rel.contadores);
    const double altura = alturaDetalhe();
    const int porPagina = std::max(1, int(std::floor(AreaDetalhe / altura + Folga)));
    int primeira = 0, n = 0;
    for (int i = 0; i < m_rel.linhas(); ++i) {
        if (n == porPagina || (n > 0 && m_rel.novaPagina(i))) {
            m_paginas.append({primeira, n});
            primeira = i;
            n = 0;
        }
        ++n;
    }
    m_paginas.append({primeira, n});
    // The summary goes after the last row, or alone on a page of its own.
    m_sumarioSozinho = n * altura + Sumario > AreaDetalhe + Folga;
}

int Documento::linhasPorPagina()
{
    return int(std::floor(AreaDetalhe / Detalhe + Folga));
}

double Documento::alturaDetalhe() const
{
    const double a = m_rel.definicao().alturaDetalhe;
    return a > 0 ? a : Detalhe;
}

int Documento::paginas() const
{
    return int(m_paginas.size()) + (m_sumarioSozinho ? 1 : 0);
}

int Documento::primeiraLinha(int pagina) const
{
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
    while (m_inicioPagina.size() <= pagina) {
        const int j = int(m_inicioPagina.size()) - 1;
        m_rel.contadores = m_inicioPagina.at(j);
        executaLinhas(j);
        m_inicioPagina.append(m_rel.contadores);
    }
}

void Documento::desenhaFolha(QPainter &p, int pagina)
{
    p.save();
    SuperficiePainter s(p);
    desenhaFolha(s, pagina);
    p.restore();
}

void Documento::desenhaFolha(Superficie &s, int pagina)
{
    alcanca(pagina);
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
        m_rel.DetailBand1BeforePrint(linhaDados);
        s.preenche(mm(Margem, y, LarguraBanda, altura), m_rel.contadores.corDetalhe);
        for (qsizetype c = 0; c < def.colunas.size(); ++c) {
            const Coluna &col = def.colunas.at(c);
            s.texto(mm(Margem + col.esquerda, y, col.largura, altura), def.fonte, false,
                    alinhamento(col.alinhamento) | Qt::AlignVCenter, m_rel.texto(linhaDados, int(c)));
        }
        y += altura;
    }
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
            s.texto(mm(Margem + tot.esquerda, y + 1.1, tot.largura, AlturaTexto), 6, true,
                    Qt::AlignRight | Qt::AlignTop, m_rel.contadores.textosTotais.value(int(t)));
        }
        // Signature lines, side by side, inside the summary band's height.
        const qsizetype n = def.assinaturas.size();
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
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    desenhaFolha(p, pagina);
    return img;
}

} // namespace relatorio

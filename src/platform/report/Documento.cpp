#include "platform/report/Documento.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace relatorio {
namespace {

using namespace medidas;

constexpr double Folga = 1e-9;
constexpr double AreaDetalhe = AlturaUtil - CabecalhoPagina - CabecalhoColunas;
constexpr double EspessuraLinha = 0.25;
constexpr double AlturaTexto = 4.5;

QFont fonte(double pontos, bool negrito)
{
    // Arial where it exists; Liberation Sans has the same metrics.
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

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

// Millimetres to device pixels.
class Escala
{
public:
    explicit Escala(const QPaintDevice *d)
        : m_x(d->logicalDpiX() / 25.4), m_y(d->logicalDpiY() / 25.4)
    {
    }
    QRectF r(double x, double y, double w, double h) const
    {
        return QRectF(x * m_x, y * m_y, w * m_x, h * m_y);
    }
    QPointF p(double x, double y) const { return QPointF(x * m_x, y * m_y); }
    double px(double mm) const { return mm * m_x; }

private:
    double m_x;
    double m_y;
};

void texto(QPainter &p, const Escala &e, double x, double y, double w, double h, Qt::Alignment a,
           const QString &t)
{
    p.drawText(e.r(x, y, w, h), int(a | Qt::TextSingleLine), t);
}

void linha(QPainter &p, const Escala &e, double y)
{
    p.drawLine(e.p(Margem, y), e.p(Margem + LarguraBanda, y));
}

} // namespace

Documento::Documento(Relatorio &relatorio) : m_rel(relatorio)
{
    m_rel.QR_RelatorioBeforePrint();
    m_inicioPagina.append(m_rel.contadores);
}

int Documento::linhasPorPagina()
{
    return int(std::floor(AreaDetalhe / Detalhe + Folga));
}

int Documento::paginas() const
{
    const int n = m_rel.linhas();
    const int porPagina = linhasPorPagina();
    if (n == 0)
        return 1;
    const int cheias = (n + porPagina - 1) / porPagina;
    const int naUltima = n - (cheias - 1) * porPagina;
    // The summary goes after the last row, or alone on a page of its own.
    return naUltima * Detalhe + Sumario <= AreaDetalhe + Folga ? cheias : cheias + 1;
}

int Documento::primeiraLinha(int pagina) const
{
    return std::min(m_rel.linhas(), pagina * linhasPorPagina());
}

int Documento::linhasNaPagina(int pagina) const
{
    return std::clamp(m_rel.linhas() - pagina * linhasPorPagina(), 0, linhasPorPagina());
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
    alcanca(pagina);
    m_rel.contadores = m_inicioPagina.at(pagina);

    const Definicao &def = m_rel.definicao();
    const Escala e(p.device());
    p.save();
    QPen caneta(Qt::black);
    caneta.setWidthF(e.px(EspessuraLinha));
    p.setPen(caneta);

    // Page header.
    double y = Margem;
    if (!m_rel.Imagem.isNull())
        p.drawImage(e.r(Margem + 2.6, y + 2.4, 25.1, 25.4), m_rel.Imagem);
    p.setFont(fonte(10, true));
    texto(p, e, Margem + 28.3, y + 10.1, 194.2, AlturaTexto, Qt::AlignLeft | Qt::AlignTop, m_rel.Estado);
    texto(p, e, Margem + 28.3, y + 14.8, 194.2, AlturaTexto, Qt::AlignLeft | Qt::AlignTop, m_rel.EMPRESA);
    p.setFont(fonte(8, false));
    texto(p, e, Margem + 28.3, y + 19.6, 194.2, AlturaTexto, Qt::AlignLeft | Qt::AlignTop, m_rel.Titulo);
    texto(p, e, Margem + 28.3, y + 23.8, 194.2, AlturaTexto, Qt::AlignLeft | Qt::AlignTop, m_rel.Exercicio);
    texto(p, e, Margem + 236.3, y + 2.1, 39.7, AlturaTexto, Qt::AlignRight | Qt::AlignTop,
          textoPagina(pagina + 1));
    y += CabecalhoPagina;

    // Column header.
    p.fillRect(e.r(Margem, y, LarguraBanda, CabecalhoColunas), m_rel.corCabecalhoColunas);
    linha(p, e, y);
    linha(p, e, y + 10.1);
    p.setFont(fonte(def.fonte, true));
    for (const Coluna &c : def.colunas)
        texto(p, e, Margem + c.esquerda, y + 5.0, c.largura, AlturaTexto,
              alinhamento(c.alinhamento) | Qt::AlignTop, c.titulo);
    y += CabecalhoColunas;

    // Detail bands.
    p.setFont(fonte(def.fonte, false));
    const int primeira = primeiraLinha(pagina);
    for (int i = 0; i < linhasNaPagina(pagina); ++i) {
        const int linhaDados = primeira + i;
        m_rel.DetailBand1BeforePrint(linhaDados);
        p.fillRect(e.r(Margem, y, LarguraBanda, Detalhe), m_rel.contadores.corDetalhe);
        for (qsizetype c = 0; c < def.colunas.size(); ++c) {
            const Coluna &col = def.colunas.at(c);
            texto(p, e, Margem + col.esquerda, y, col.largura, Detalhe,
                  alinhamento(col.alinhamento) | Qt::AlignVCenter, m_rel.texto(linhaDados, int(c)));
        }
        y += Detalhe;
    }
    if (m_inicioPagina.size() == pagina + 1)
        m_inicioPagina.append(m_rel.contadores);

    // Summary, once after the last row.
    if (temSumario(pagina)) {
        linha(p, e, y);
        p.setFont(fonte(7, true));
        texto(p, e, Margem, y + 1.1, LarguraBanda, AlturaTexto, Qt::AlignLeft | Qt::AlignTop,
              m_rel.contadores.textoRegistros);
        linha(p, e, y + 4.0);
        p.setFont(fonte(6, true));
        for (qsizetype t = 0; t < def.totais.size(); ++t) {
            const Total &tot = def.totais.at(t);
            texto(p, e, Margem + tot.esquerda, y + 1.1, tot.largura, AlturaTexto,
                  Qt::AlignRight | Qt::AlignTop, m_rel.contadores.textosTotais.value(int(t)));
        }
    }
    p.restore();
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

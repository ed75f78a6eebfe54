/*
 * Writes a PDF 1.4 file directly, byte by byte, through an ArquivoDestino, so nothing replaces the
 * target until fecha commits it. The caller lays things out in millimetres from the page's
 * top-left corner, and each drawing call converts this to points with y measured up from the
 * bottom. A page's drawing is kept in m_conteudo until novaPagina, terminaPagina or fecha writes
 * it as a content stream and a page object. Pictures are written at once as image objects and
 * reused by cache key. fecha then adds the fixed objects (catalog, page tree, shared resources,
 * information, two fonts and their descriptors), the cross-reference table built from the recorded
 * offsets, and the trailer.
 */
#include "platform/report/Pdf.h"

#include "platform/fb/Win1252.h"

#include <QFont>
#include <QRawFont>

#include <array>
#include <cmath>
#include <optional>

namespace relatorio {
namespace {

// 72 points to the inch and 25.4 mm to the inch, so A4 landscape is about 841.89 by 595.28 points.
constexpr double PontosPorMm = 72.0 / 25.4;
constexpr double LarguraPagina = 297.0 * PontosPorMm;
constexpr double AlturaPagina = 210.0 * PontosPorMm;

// Fixed objects; the pages, their contents and the pictures follow.
constexpr int ObjCatalogo = 1;
constexpr int ObjPaginas = 2;
constexpr int ObjRecursos = 3;
constexpr int ObjInformacao = 4;
constexpr int ObjFonte = 5;          // F1 regular, F2 bold
constexpr int ObjDescritor = 7;
// Objects 1 to 8 are fixed (fonts 5 and 6, descriptors 7 and 8), so the first number novoObjeto
// hands out is 9.
constexpr int ObjetosFixos = 8;

// Advance widths (thousandths of the em) of the 256 code points, ascent and
// descent, taken from the font the preview draws with.
struct Metricas
{
    // Indexed by the Windows-1252 byte; only entries 32..255 reach the /Widths array.
    std::array<int, 256> larguras{};
    // These three values are kept when the raw font is not valid.
    int ascendente = 905;
    int descendente = 212;
    int maiusculas = 716;
};

// A pixel size of 1000 makes advances come out directly in thousandths of the em, and no hinting
// keeps them unrounded. Each byte from 32 up is decoded to its character; one that maps to no
// glyph, to glyph 0 or to several glyphs keeps the default width of 556.
Metricas calculaMetricas(bool negrito)
{
    Metricas m;
    m.larguras.fill(556);
    QFont f = fonteArial(10, negrito);
    f.setPixelSize(1000);
    f.setHintingPreference(QFont::PreferNoHinting);
    const QRawFont raw = QRawFont::fromFont(f);
    if (!raw.isValid())
        return m;
    m.ascendente = int(std::lround(raw.ascent()));
    m.descendente = int(std::lround(raw.descent()));
    m.maiusculas = int(std::lround(raw.capHeight()));
    for (int b = 32; b < 256; ++b) {
        const QString c = fb::decodeWin1252(QByteArray(1, char(b)));
        const QList<quint32> glifos = raw.glyphIndexesForString(c);
        if (glifos.size() != 1 || glifos.first() == 0)
            continue;
        const QList<QPointF> avancos = raw.advancesForGlyphIndexes(glifos);
        if (!avancos.isEmpty())
            m.larguras[b] = int(std::lround(avancos.first().x()));
    }
    return m;
}

const Metricas &metricas(bool negrito)
{
    // Function-local statics: each set of metrics is measured once, on first use.
    static const Metricas normal = calculaMetricas(false);
    static const Metricas forte = calculaMetricas(true);
    return negrito ? forte : normal;
}

QByteArray num(double v)
{
    QByteArray b = QByteArray::number(v, 'f', 2);
    while (b.endsWith('0'))
        b.chop(1);
    if (b.endsWith('.'))
        b.chop(1);
    return b == "-0" ? QByteArray("0") : b;
}

// A colour component of 0..255 as a fraction with six decimals, rounded up:
// whether a reader rounds or truncates its product by 255, it gets the
// component back (0.752942 for 192, where 0.75 would give 191).
QByteArray componente(int v)
{
    // A ceiling division. For 1 it gives (1000000 + 254) / 255 = 3922, padded to "003922", so the
    // result is "0.003922".
    const int milionesimos = (v * 1000000 + 254) / 255;
    if (milionesimos >= 1000000)
        return "1";
    if (milionesimos == 0)
        return "0";
    QByteArray b = "0." + QByteArray::number(milionesimos).rightJustified(6, '0');
    while (b.endsWith('0'))
        b.chop(1);
    return b;
}

QByteArray cor(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return componente(rgb.red()) + ' ' + componente(rgb.green()) + ' ' + componente(rgb.blue());
}

// What a PDF reader needs to know of a JPEG file to draw it unchanged.
struct Jpeg
{
    int largura = 0;
    int altura = 0;
    int componentes = 0;
    bool adobe = false;  // an Adobe marker: CMYK samples stored inverted
};

// Reads the frame header; nothing for a file a reader's DCT filter may not
// take (arithmetic coding, 12-bit samples, unusual components).
std::optional<Jpeg> leJpeg(const QByteArray &b)
{
    // Walks the marker segments after the start-of-image bytes. Each length counts its own two
    // bytes, so the next marker sits at i + 2 + tamanho. Extra 0xFF fill bytes are skipped one at
    // a time.
    auto byte = [&b](qsizetype i) { return int(uchar(b.at(i))); };
    if (b.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return std::nullopt;
    Jpeg j;
    qsizetype i = 2;
    while (i + 4 <= b.size()) {
        if (byte(i) != 0xFF)
            return std::nullopt;
        const int marca = byte(i + 1);
        if (marca == 0xFF) {
            ++i;
            continue;
        }
        const int tamanho = (byte(i + 2) << 8) | byte(i + 3);
        if (tamanho < 2 || i + 2 + tamanho > b.size())
            return std::nullopt;
        // An APP14 segment with at least five data bytes reading "Adobe".
        if (marca == 0xEE && tamanho >= 7 && b.mid(i + 4, 5) == "Adobe")
            j.adobe = true;
        // Baseline, extended and progressive frames. The precision byte is at i+4, height at
        // i+5..6, width at i+7..8 and component count at i+9. tamanho >= 8 keeps all of these
        // inside the segment.
        if (marca == 0xC0 || marca == 0xC1 || marca == 0xC2) {
            if (tamanho < 8 || byte(i + 4) != 8)
                return std::nullopt;
            j.altura = (byte(i + 5) << 8) | byte(i + 6);
            j.largura = (byte(i + 7) << 8) | byte(i + 8);
            j.componentes = byte(i + 9);
            if (j.largura == 0 || j.altura == 0
                || (j.componentes != 1 && j.componentes != 3 && j.componentes != 4))
                return std::nullopt;
            return j;
        }
        // 0xC4, 0xC8 and 0xCC are not frame markers, so they are let through.
        if (marca >= 0xC3 && marca <= 0xCF && marca != 0xC4 && marca != 0xC8 && marca != 0xCC)
            return std::nullopt;  // lossless or arithmetic coding
        if (marca == 0xDA || marca == 0xD9)
            return std::nullopt;  // image data before any frame header
        i += 2 + tamanho;
    }
    return std::nullopt;
}

// Only the parentheses and the backslash need escaping. Bytes from 0x80 are written raw as
// Windows-1252 codes, and bytes() has already turned control characters into blanks.
QByteArray literal(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 2);
    out += '(';
    for (char c : bytes) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    out += ')';
    return out;
}

// A text string of the information dictionary: UTF-16BE with its mark.
QByteArray textoInfo(const QString &t)
{
    // Each UTF-16 unit is written high byte first, so a surrogate pair passes as its two units.
    // Hex avoids any escaping: "Ré" becomes <FEFF005200E9>.
    QByteArray b("\xFE\xFF", 2);
    for (QChar c : t) {
        b += char(c.unicode() >> 8);
        b += char(c.unicode() & 0xFF);
    }
    return '<' + b.toHex().toUpper() + '>';
}

QByteArray dataPdf(const QDateTime &d)
{
    // Offset in minutes: at UTC-3 it is -180, written as "-03'00'".
    const int deslocamento = d.offsetFromUtc() / 60;
    const QChar sinal = deslocamento < 0 ? QLatin1Char('-') : QLatin1Char('+');
    return (QStringLiteral("D:") + d.toString(QStringLiteral("yyyyMMddHHmmss")) + sinal
            + QStringLiteral("%1'%2'").arg(std::abs(deslocamento) / 60, 2, 10, QLatin1Char('0'))
                  .arg(std::abs(deslocamento) % 60, 2, 10, QLatin1Char('0')))
        .toLatin1();
}

} // namespace

EscritorPdf::EscritorPdf(const QString &arquivo, const QString &titulo, const QString &criador,
                         const QDateTime &criacao)
    : m_arquivo(arquivo), m_titulo(titulo), m_criador(criador), m_criacao(criacao)
{
    // The offsets of the fixed objects stay -1 until fecha writes them. The second header line
    // holds high bytes so the file is treated as binary.
    m_deslocamentos.fill(-1, ObjetosFixos);
    grava("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

EscritorPdf::~EscritorPdf() = default;

// A surrogate pair yields a single '?', written for its high half only. A character Windows-1252
// cannot hold in one byte also becomes '?'.
QByteArray EscritorPdf::bytes(const QString &texto)
{
    QByteArray out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        if (c.unicode() < 0x20) {
            out += ' ';
        } else if (c.unicode() < 0x80) {
            out += char(c.unicode());
        } else if (c.isSurrogate()) {
            if (c.isHighSurrogate())
                out += '?';
        } else {
            QByteArray b;
            out += fb::encodeWin1252(QString(c), b) && b.size() == 1 ? b : QByteArray("?");
        }
    }
    return out;
}

double EscritorPdf::largura(const QByteArray &bytes, double pontos, bool negrito)
{
    const Metricas &m = metricas(negrito);
    qint64 soma = 0;
    // Example: two bytes of width 556 at 10 points give 1112 × 10 / 1000 = 11.12 points.
    for (char c : bytes)
        soma += m.larguras[uchar(c)];
    return double(soma) * pontos / 1000.0;
}

// Appends an unfilled offset; the new size is the object's 1-based number, since entry n-1 holds
// object n.
int EscritorPdf::novoObjeto()
{
    m_deslocamentos.append(-1);
    return int(m_deslocamentos.size());
}

void EscritorPdf::grava(const QByteArray &b)
{
    m_arquivo.escreve(b);
    m_posicao += b.size();
}

void EscritorPdf::novaPagina()
{
    // A page still open is written out first. Anything drawn while no page was open is dropped by
    // the clear below, so novaPagina comes before a page's drawing.
    terminaPagina();
    m_conteudo.clear();
    m_paginaAberta = true;
}

void EscritorPdf::terminaPagina()
{
    if (!m_paginaAberta)
        return;
    m_paginaAberta = false;
    // The content stream gets its number before the page that refers to it. The page tree it
    // points to is written only in fecha, and the cross-reference offsets make that forward
    // reference work.
    const int conteudo = novoObjeto();
    m_deslocamentos[conteudo - 1] = m_posicao;
    // /Length is the exact byte count of the buffer; the newline before endstream is not counted.
    grava(QByteArray::number(conteudo) + " 0 obj\n<< /Length " + QByteArray::number(m_conteudo.size())
          + " >>\nstream\n");
    grava(m_conteudo);
    grava("\nendstream\nendobj\n");
    const int pagina = novoObjeto();
    m_deslocamentos[pagina - 1] = m_posicao;
    grava(QByteArray::number(pagina) + " 0 obj\n<< /Type /Page /Parent " + QByteArray::number(ObjPaginas)
          + " 0 R /MediaBox [0 0 " + num(LarguraPagina) + ' ' + num(AlturaPagina) + "] /Resources "
          + QByteArray::number(ObjRecursos) + " 0 R /Contents " + QByteArray::number(conteudo)
          + " 0 R >>\nendobj\n");
    m_paginas.append(pagina);
    m_conteudo.clear();
}

void EscritorPdf::gravaImagem(int obj, const QImage &imagem, const QByteArray &jpeg)
{
    // The offset is recorded before any byte of the object is written.
    m_deslocamentos[obj - 1] = m_posicao;
    const QByteArray inicio = QByteArray::number(obj) + " 0 obj\n<< /Type /XObject /Subtype /Image /Width ";
    if (const std::optional<Jpeg> j = leJpeg(jpeg)) {
        // The JPEG file as it is: its own compression, not the writer's.
        static const char *const espacos[] = {"", "/DeviceGray", "", "/DeviceRGB", "/DeviceCMYK"};
        // leJpeg admits only 1, 3 or 4 components, so the empty entries of espacos are never used.
        // Adobe CMYK samples are flipped back by the Decode array.
        const bool invertido = j->componentes == 4 && j->adobe;
        grava(inicio + QByteArray::number(j->largura) + " /Height " + QByteArray::number(j->altura)
              + " /ColorSpace " + espacos[j->componentes] + " /BitsPerComponent 8"
              + (invertido ? " /Decode [1 0 1 0 1 0 1 0]" : "") + " /Filter /DCTDecode /Length "
              + QByteArray::number(jpeg.size()) + " >>\nstream\n");
        grava(jpeg);
    } else {
        // Any other picture: plain RGB samples, uncompressed like the rest.
        const QImage rgb = imagem.convertToFormat(QImage::Format_RGB888);
        QByteArray amostras;
        amostras.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
        // Only width × 3 bytes are copied from each scan line, leaving out the padding QImage adds
        // to align its lines.
        for (int y = 0; y < rgb.height(); ++y)
            amostras.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
        grava(inicio + QByteArray::number(rgb.width()) + " /Height " + QByteArray::number(rgb.height())
              + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " + QByteArray::number(amostras.size())
              + " >>\nstream\n");
        grava(amostras);
    }
    grava("\nendstream\nendobj\n");
}

void EscritorPdf::imagem(const QRectF &r, const QImage &imagem, const QByteArray &jpeg)
{
    // The same picture data drawn again reuses its image object. The image is written at once,
    // between page objects, while the page's drawing is still held in m_conteudo.
    int obj = m_imagens.value(imagem.cacheKey());
    if (obj == 0) {
        obj = novoObjeto();
        gravaImagem(obj, imagem, jpeg);
        m_imagens.insert(imagem.cacheKey(), obj);
    }
    // The matrix scales the unit square to the rectangle, with its lower-left corner at the
    // rectangle's bottom edge, flipped.
    m_conteudo += "q " + num(r.width() * PontosPorMm) + " 0 0 " + num(r.height() * PontosPorMm) + ' '
                  + num(r.x() * PontosPorMm) + ' ' + num(AlturaPagina - r.bottom() * PontosPorMm) + " cm /Im"
                  + QByteArray::number(obj) + " Do Q\n";
}

void EscritorPdf::preenche(const QRectF &r, const QColor &c)
{
    // PDF rectangles start at their lower-left corner, hence r.bottom() for y.
    m_conteudo += "q " + cor(c) + " rg " + num(r.x() * PontosPorMm) + ' '
                  + num(AlturaPagina - r.bottom() * PontosPorMm) + ' ' + num(r.width() * PontosPorMm) + ' '
                  + num(r.height() * PontosPorMm) + " re f Q\n";
}

void EscritorPdf::linha(double x1, double x2, double y, double espessura)
{
    // A horizontal line in black; its thickness is given in millimetres like the rest.
    const QByteArray py = num(AlturaPagina - y * PontosPorMm);
    m_conteudo += "q 0 G " + num(espessura * PontosPorMm) + " w " + num(x1 * PontosPorMm) + ' ' + py + " m "
                  + num(x2 * PontosPorMm) + ' ' + py + " l S Q\n";
}

double EscritorPdf::largura(const QString &texto, double pontos, bool negrito) const
{
    // In millimetres, for callers laying out in the same units as the drawing calls.
    return largura(bytes(texto), pontos, negrito) / PontosPorMm;
}

void EscritorPdf::texto(const QRectF &r, double pontos, bool negrito, Qt::Alignment a, const QString &t)
{
    if (t.isEmpty())
        return;
    const QByteArray b = bytes(t);
    const Metricas &m = metricas(negrito);
    const double larg = largura(b, pontos, negrito);
    const double rx = r.x() * PontosPorMm;
    const double rw = r.width() * PontosPorMm;
    const double topo = r.y() * PontosPorMm;
    const double rh = r.height() * PontosPorMm;
    const double asc = m.ascendente * pontos / 1000.0;
    const double desc = m.descendente * pontos / 1000.0;

    double x = rx;
    // Right alignment puts the text's end at the rectangle's right edge: x = rx + rw - larg.
    if (a & Qt::AlignRight)
        x = rx + rw - larg;
    else if (a & Qt::AlignHCenter)
        x = rx + (rw - larg) / 2;
    // Top alignment puts the baseline one ascent below the top. Vertical centring centres the
    // ascent-plus-descent box. Bottom alignment leaves one descent under the baseline.
    double base = topo + asc;
    if (a & Qt::AlignVCenter)
        base = topo + (rh - asc - desc) / 2 + asc;
    else if (a & Qt::AlignBottom)
        base = topo + rh - desc;

    const QByteArray desenho = "BT /F" + QByteArray(negrito ? "2" : "1") + ' ' + num(pontos) + " Tf " + num(x) + ' '
                               + num(AlturaPagina - base) + " Td " + literal(b) + " Tj ET";
    // Clipped to its rectangle like the preview; most texts fit and need no clip.
    if (larg <= rw + 0.01)
        m_conteudo += desenho + '\n';
    else
        m_conteudo += "q " + num(rx) + ' ' + num(AlturaPagina - topo - rh) + ' ' + num(rw) + ' ' + num(rh)
                      + " re W n " + desenho + " Q\n";
}

void EscritorPdf::fecha()
{
    // A second call does nothing, so the file is committed only once.
    if (m_fechado)
        return;
    terminaPagina();
    auto objeto = [this](int n, const QByteArray &corpo) {
        m_deslocamentos[n - 1] = m_posicao;
        grava(QByteArray::number(n) + " 0 obj\n" + corpo + "\nendobj\n");
    };
    objeto(ObjCatalogo, "<< /Type /Catalog /Pages " + QByteArray::number(ObjPaginas) + " 0 R >>");
    QByteArray filhos;
    for (int p : m_paginas)
        filhos += QByteArray::number(p) + " 0 R ";
    objeto(ObjPaginas, "<< /Type /Pages /Kids [ " + filhos + "] /Count " + QByteArray::number(m_paginas.size())
                           + " >>");
    QByteArray imagens;
    // One resource dictionary serves every page, so it lists every picture written.
    for (int obj : std::as_const(m_imagens))
        imagens += "/Im" + QByteArray::number(obj) + ' ' + QByteArray::number(obj) + " 0 R ";
    objeto(ObjRecursos, "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font << /F1 " + QByteArray::number(ObjFonte)
                            + " 0 R /F2 " + QByteArray::number(ObjFonte + 1) + " 0 R >>"
                            + (imagens.isEmpty() ? QByteArray() : " /XObject << " + imagens + ">>") + " >>");
    objeto(ObjInformacao, "<< /Title " + textoInfo(m_titulo) + " /Creator " + textoInfo(m_criador)
                              + " /Producer " + textoInfo(m_criador) + " /CreationDate (" + dataPdf(m_criacao)
                              + ") >>");
    // The loop index is passed as the bold flag: 0 gives F1 with descriptor 7, and 1 gives F2 with
    // descriptor 8.
    for (int negrito = 0; negrito < 2; ++negrito) {
        const Metricas &m = metricas(negrito);
        const QByteArray nome = negrito ? "/Arial,Bold" : "/Arial";
        QByteArray larguras;
        for (int b = 32; b < 256; ++b)
            larguras += QByteArray::number(m.larguras[b]) + (b % 16 == 15 ? "\n" : " ");
        objeto(ObjFonte + negrito, "<< /Type /Font /Subtype /TrueType /BaseFont " + nome
                                       + " /FirstChar 32 /LastChar 255 /Widths [" + larguras
                                       + "] /Encoding /WinAnsiEncoding /FontDescriptor "
                                       + QByteArray::number(ObjDescritor + negrito) + " 0 R >>");
        objeto(ObjDescritor + negrito,
               "<< /Type /FontDescriptor /FontName " + nome + " /Flags 32 /FontBBox "
                   + (negrito ? "[-628 -376 2000 1010]" : "[-665 -325 2000 1006]") + " /ItalicAngle 0 /Ascent "
                   + QByteArray::number(m.ascendente) + " /Descent " + QByteArray::number(-m.descendente)
                   + " /CapHeight " + QByteArray::number(m.maiusculas) + " /StemV " + (negrito ? "153" : "88")
                   + (negrito ? " /FontWeight 700" : " /FontWeight 400") + " >>");
    }
    const qint64 xref = m_posicao;
    // The count includes object 0, the free head entry. Each entry is a 10-digit offset, so every
    // line has the same fixed length of 20 bytes.
    QByteArray tabela = "xref\n0 " + QByteArray::number(m_deslocamentos.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 d : std::as_const(m_deslocamentos))
        tabela += QByteArray::number(d).rightJustified(10, '0') + " 00000 n \n";
    grava(tabela);
    grava("trailer\n<< /Size " + QByteArray::number(m_deslocamentos.size() + 1) + " /Root "
          + QByteArray::number(ObjCatalogo) + " 0 R /Info " + QByteArray::number(ObjInformacao)
          + " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    // Only after the trailer is complete does the temporary file replace the target.
    m_arquivo.conclui();
    m_fechado = true;
}

} // namespace relatorio

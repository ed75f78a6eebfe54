/*
 * Draws the program's pictures in code with QPainter. The ship and wave helpers make up the sea
 * background and the round emblem. guardada keeps their pixels in the cache folder under a name
 * holding name, size and format, maps or reads them back when they match, and otherwise draws and
 * stores them whole. Icons are drawn on a 16-unit grid scaled to the asked size and kept per kind
 * and size until the application ends.
 */
#include "app/Figuras.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <functional>

namespace figuras {
namespace {

// A three-masted ship seen from the side, drawn into the rectangle r.
void desenhaNavio(QPainter &p, const QRectF &r, const QColor &casco, const QColor &vela)
{
    // Every coordinate is a fraction of r, so the ship scales with the rectangle; the waterline
    // sits at 78% of its height.
    const qreal w = r.width(), h = r.height();
    const qreal base = r.top() + h * 0.78;

    // The deck rises slightly toward the right and the hull curves down to the keel at both ends.
    QPainterPath cascoPath;
    cascoPath.moveTo(r.left(), base - h * 0.10);
    cascoPath.lineTo(r.right(), base - h * 0.12);
    cascoPath.quadTo(r.right() - w * 0.08, base + h * 0.10, r.right() - w * 0.20, base + h * 0.12);
    cascoPath.lineTo(r.left() + w * 0.14, base + h * 0.12);
    cascoPath.quadTo(r.left() + w * 0.04, base + h * 0.06, r.left(), base - h * 0.10);
    p.setPen(Qt::NoPen);
    p.setBrush(casco);
    p.drawPath(cascoPath);
    p.setBrush(casco.lighter(160));
    p.drawRect(QRectF(r.left() + w * 0.10, base - h * 0.06, w * 0.72, h * 0.025));

    // Mast places are fractions of the width and their heights fractions of the height; the middle
    // mast is tallest.
    const qreal mastros[] = {0.28, 0.50, 0.72};
    const qreal alturas[] = {0.60, 0.72, 0.55};
    for (int i = 0; i < 3; ++i) {
        const qreal x = r.left() + w * mastros[i];
        const qreal topo = base - h * 0.10 - h * alturas[i];
        // Pen widths have a floor, so a small ship still shows its masts.
        p.setPen(QPen(casco.darker(130), qMax<qreal>(1.0, w * 0.008)));
        p.drawLine(QPointF(x, base - h * 0.10), QPointF(x, topo));
        p.setPen(QPen(vela.darker(115), qMax<qreal>(0.5, w * 0.003)));
        p.setBrush(vela);
        const qreal larg = w * 0.085;
        // Three sails per mast start at 8%, 38% and 68% of its height, each 26% tall, and each
        // lower one is wider: esc is 1.0, 1.12 and 1.24.
        for (int v = 0; v < 3; ++v) {
            const qreal y0 = topo + h * alturas[i] * (0.08 + v * 0.30);
            const qreal alt = h * alturas[i] * 0.26;
            const qreal esc = 1.0 + v * 0.12;
            QPainterPath velaPath;
            velaPath.moveTo(x - larg * esc, y0);
            velaPath.lineTo(x + larg * esc, y0);
            velaPath.quadTo(x + larg * esc * 1.15, y0 + alt * 0.5, x + larg * esc, y0 + alt);
            velaPath.lineTo(x - larg * esc, y0 + alt);
            velaPath.quadTo(x - larg * esc * 0.85, y0 + alt * 0.5, x - larg * esc, y0);
            p.drawPath(velaPath);
        }
        // Flag on top of each mast.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 30, 30));
        QPolygonF bandeira;
        bandeira << QPointF(x, topo) << QPointF(x + w * 0.05, topo + h * 0.02) << QPointF(x, topo + h * 0.04);
        p.drawPolygon(bandeira);
    }
    // Bowsprit.
    p.setPen(QPen(casco.darker(130), qMax<qreal>(1.0, w * 0.006)));
    // The bowsprit reaches 10% of the width past r's right edge.
    p.drawLine(QPointF(r.right() - w * 0.02, base - h * 0.12), QPointF(r.right() + w * 0.10, base - h * 0.30));
}

void desenhaOndas(QPainter &p, const QRectF &area, int linhas, const QColor &cor)
{
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < linhas; ++i) {
        // Each line is centred in its own band: 9 lines over a height of 90 sit at 5, 15, … 85
        // below the top.
        const qreal y = area.top() + area.height() * (i + 0.5) / linhas;
        p.setPen(QPen(cor, qMax<qreal>(1.0, area.height() / 120.0)));
        QPainterPath onda;
        onda.moveTo(area.left(), y);
        // 24 arcs per line; odd and even lines bulge opposite ways.
        const qreal passo = area.width() / 24.0;
        for (qreal x = area.left(); x < area.right(); x += passo)
            onda.quadTo(x + passo / 2, y - passo * 0.12 * ((i % 2) ? 1 : -1), x + passo, y);
        p.drawPath(onda);
    }
}

QPixmap novoPixmap(const QSize &tamanho)
{
    QPixmap pm(tamanho);
    pm.fill(Qt::transparent);
    return pm;
}

} // namespace

QPixmap fundoMar(const QSize &tamanho)
{
    QPixmap pm(tamanho);
    pm.fill(QColor(30, 90, 140));  // the horizon's blended row needs something under it
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(tamanho));
    // The sky fills the top 58% and the sea the rest.
    const qreal horizonte = r.height() * 0.58;

    QLinearGradient ceu(0, 0, 0, horizonte);
    ceu.setColorAt(0, QColor(18, 52, 110));
    ceu.setColorAt(1, QColor(120, 170, 215));
    p.fillRect(QRectF(0, 0, r.width(), horizonte), ceu);

    // A glow at 78% of the width, fading to transparent at 16% of the height from its centre.
    QRadialGradient sol(r.width() * 0.78, horizonte * 0.80, r.height() * 0.16);
    sol.setColorAt(0, QColor(255, 236, 170));
    sol.setColorAt(1, QColor(255, 236, 170, 0));
    p.fillRect(QRectF(0, 0, r.width(), horizonte), sol);

    QLinearGradient mar(0, horizonte, 0, r.height());
    mar.setColorAt(0, QColor(30, 90, 140));
    mar.setColorAt(1, QColor(6, 30, 60));
    p.fillRect(QRectF(0, horizonte, r.width(), r.height() - horizonte), mar);
    desenhaOndas(p, QRectF(0, horizonte + r.height() * 0.04, r.width(), r.height() - horizonte), 9,
                 QColor(150, 200, 230, 70));

    // The ship's square has a side of 14% of the width; its waterline falls 0.04·w above the
    // horizon. With a width of 1000, w is 140 and the square's top is 114.8 above it.
    const qreal w = r.width() * 0.14;
    desenhaNavio(p, QRectF(r.width() * 0.10, horizonte - w * 0.82, w, w), QColor(40, 30, 25, 200),
                 QColor(230, 225, 210, 200));
    return pm;
}

namespace {

// A picture kept in the user's cache folder between starts as its own
// pixels (no header: size and format are in the name), read in one go; the
// name's number changes whenever the drawing does.
QPixmap guardada(const QString &nome, const QSize &tamanho, QImage::Format formato,
                 const std::function<QPixmap()> &desenha)
{
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                          + QStringLiteral("/quorvane");
    // For example "mar-2-1024x768.rgb32".
    const QString arquivo = pasta + QStringLiteral("/%1-%2x%3.%4")
                                        .arg(nome)
                                        .arg(tamanho.width())
                                        .arg(tamanho.height())
                                        .arg(formato == QImage::Format_RGB32 ? QStringLiteral("rgb32")
                                                                             : QStringLiteral("argb32p"));
    // Both formats take 4 bytes a pixel: 1024×768 gives 3,145,728 bytes.
    const qint64 bytes = qint64(tamanho.width()) * tamanho.height() * 4;
    auto *f = new QFile(arquivo);
    // A file of any other size, truncated or not, falls through to drawing.
    if (!tamanho.isEmpty() && f->open(QIODevice::ReadOnly) && f->size() == bytes) {
        // Mapped, not read: the pages are the file's own, and the picture
        // keeps the mapping for as long as it needs it (read-only: a change
        // would be made on a copy).
        if (uchar *dados = f->map(0, bytes)) {
            // The image owns the QFile from here: its cleanup deletes it when the image data is
            // released, so f must not be deleted on this path.
            QImage mapeada(static_cast<const uchar *>(dados), tamanho.width(), tamanho.height(), tamanho.width() * 4, formato,
                           [](void *arquivoAberto) { delete static_cast<QFile *>(arquivoAberto); }, f);
            return QPixmap::fromImage(std::move(mapeada));
        }
        // Mapping refused: the bytes are read into an image of their own.
        QImage lida(tamanho, formato);
        if (lida.sizeInBytes() == bytes && f->read(reinterpret_cast<char *>(lida.bits()), bytes) == bytes) {
            delete f;
            return QPixmap::fromImage(std::move(lida));
        }
    }
    // Reached on every path where no image took the file.
    delete f;
    const QPixmap pm = desenha();
    // An empty size is never stored.
    if (!tamanho.isEmpty() && QDir().mkpath(pasta)) {
        // Written whole under another name first: a second copy of the
        // program never reads half a picture.
        const QImage imagem = pm.toImage().convertToFormat(formato);
        QSaveFile saida(arquivo);
        // Committed only after a whole write; otherwise QSaveFile drops its temporary file and any
        // earlier file stays.
        if (imagem.sizeInBytes() == bytes && saida.open(QIODevice::WriteOnly)
            && saida.write(reinterpret_cast<const char *>(imagem.constBits()), bytes) == bytes)
            saida.commit();
    }
    return pm;
}

} // namespace

QPixmap fundoMarGuardado(const QSize &tamanho)
{
    return guardada(QStringLiteral("mar-2"), tamanho, QImage::Format_RGB32, [&] { return fundoMar(tamanho); });
}

QPixmap navioGuardado()
{
    // Fixed size; premultiplied alpha keeps the corners outside the circle transparent.
    return guardada(QStringLiteral("navio-1"), QSize(360, 360), QImage::Format_ARGB32_Premultiplied, [] { return navio(); });
}

QPixmap navio()
{
    const QSize tamanho(360, 360);
    QPixmap pm = novoPixmap(tamanho);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The 6-pixel margin keeps the 8-pixel rim, half of it outside the path, inside the pixmap.
    const QRectF moldura(6, 6, 348, 348);

    QPainterPath circulo;
    circulo.addEllipse(moldura);
    QLinearGradient fundo(0, 0, 0, 360);
    fundo.setColorAt(0, QColor(250, 244, 225));
    // Stops 0.62 and 0.63 give a sharp horizon near y = 223 (0.62 × 360).
    fundo.setColorAt(0.62, QColor(214, 228, 238));
    fundo.setColorAt(0.63, QColor(60, 110, 160));
    fundo.setColorAt(1, QColor(20, 55, 95));
    p.fillPath(circulo, fundo);
    p.save();
    // Waves and ship are clipped to the circle; restore removes the clip before the rims are
    // drawn.
    p.setClipPath(circulo);
    desenhaOndas(p, QRectF(0, 236, 360, 110), 5, QColor(200, 230, 250, 110));
    desenhaNavio(p, QRectF(70, 60, 210, 210), QColor(92, 52, 28), QColor(248, 246, 236));
    p.restore();
    p.setPen(QPen(QColor(160, 120, 40), 8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(moldura);
    p.setPen(QPen(QColor(230, 200, 120), 2));
    p.drawEllipse(moldura.adjusted(7, 7, -7, -7));
    return pm;
}

namespace {

QIcon desenhaIcone(Icone qual, int t)
{
    QPixmap pm = novoPixmap(QSize(t, t));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are laid out on a 16-unit grid: t = 32 gives u = 2.
    const qreal u = t / 16.0;
    auto R = [u](qreal x, qreal y, qreal w, qreal h) { return QRectF(x * u, y * u, w * u, h * u); };
    auto caneta = [u](const QColor &c, qreal largura = 1.0) { return QPen(c, largura * u); };

    switch (qual) {
    case Icone::Cadastro:
    case Icone::Movimento: {
        // Both draw a form; the movement icon adds an arrow on its lower right.
        const QColor cor = qual == Icone::Cadastro ? QColor(40, 110, 190) : QColor(30, 150, 80);
        p.setPen(caneta(cor.darker(140)));
        p.setBrush(QColor(250, 250, 250));
        p.drawRoundedRect(R(1.5, 2.5, 13, 11), 1.5 * u, 1.5 * u);
        p.fillRect(R(2, 3, 12, 3), cor);
        p.setPen(caneta(QColor(120, 120, 120)));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(4 * u, (8 + i * 2) * u), QPointF(12 * u, (8 + i * 2) * u));
        if (qual == Icone::Movimento) {
            p.setPen(caneta(cor, 1.5));
            p.drawLine(QPointF(9 * u, 12 * u), QPointF(14.5 * u, 12 * u));
            p.drawLine(QPointF(12.5 * u, 10 * u), QPointF(14.5 * u, 12 * u));
            p.drawLine(QPointF(12.5 * u, 14 * u), QPointF(14.5 * u, 12 * u));
        }
        break;
    }
    case Icone::Relatorios:
        p.setPen(caneta(QColor(150, 110, 20)));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(R(1.5, 4.5, 13, 9));
        p.drawRect(R(1.5, 3, 5, 2));
        break;
    case Icone::Relatorio:
        p.setPen(caneta(QColor(90, 90, 90)));
        p.setBrush(Qt::white);
        p.drawRect(R(3.5, 1.5, 9, 13));
        p.setPen(caneta(QColor(40, 90, 170)));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(5 * u, (4 + i * 2.5) * u), QPointF(11 * u, (4 + i * 2.5) * u));
        break;
    case Icone::Usuarios:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 120, 200));
        p.drawEllipse(R(5, 1.5, 6, 6));
        // Angles are in sixteenths of a degree: the upper half of a circle reaching below the
        // pixmap, which cuts it as shoulders.
        p.drawChord(R(2, 8, 12, 12), 0, 180 * 16);
        break;
    case Icone::Banco:
    case Icone::Refatoracao: {
        const QColor cor = qual == Icone::Banco ? QColor(200, 120, 30) : QColor(130, 70, 170);
        p.setPen(caneta(cor.darker(150)));
        p.setBrush(cor);
        p.drawRect(R(2.5, 4, 11, 9));
        p.drawEllipse(R(2.5, 11, 11, 4));
        p.setBrush(cor.lighter(140));
        p.drawEllipse(R(2.5, 2, 11, 4));
        if (qual == Icone::Refatoracao) {
            p.setPen(caneta(Qt::white, 1.5));
            p.drawArc(R(5, 7, 6, 5), 30 * 16, 270 * 16);
        }
        break;
    }
    case Icone::Web:
        p.setPen(caneta(QColor(20, 90, 160)));
        p.setBrush(QColor(120, 190, 240));
        p.drawEllipse(R(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(R(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5 * u, 8 * u), QPointF(14.5 * u, 8 * u));
        break;
    case Icone::Calculadora:
        p.setPen(caneta(QColor(60, 60, 60)));
        p.setBrush(QColor(210, 210, 210));
        p.drawRoundedRect(R(3, 1, 10, 14), u, u);
        p.fillRect(R(4.5, 2.5, 7, 3), QColor(150, 200, 150));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 70, 70));
        // A 3×3 grid of keys under the display.
        for (int l = 0; l < 3; ++l)
            for (int c = 0; c < 3; ++c)
                p.drawRect(R(4.5 + c * 2.5, 7 + l * 2.5, 1.6, 1.6));
        break;
    case Icone::Sair:
        p.setPen(caneta(QColor(120, 70, 30)));
        p.setBrush(QColor(170, 110, 60));
        p.drawRect(R(2.5, 1.5, 7, 13));
        p.setPen(caneta(QColor(200, 30, 30), 1.8));
        p.drawLine(QPointF(8 * u, 8 * u), QPointF(15 * u, 8 * u));
        p.drawLine(QPointF(12.5 * u, 5.5 * u), QPointF(15 * u, 8 * u));
        p.drawLine(QPointF(12.5 * u, 10.5 * u), QPointF(15 * u, 8 * u));
        break;
    }
    // Painting ends before the pixmap is turned into an icon.
    p.end();
    return QIcon(pm);
}

} // namespace

QIcon icone(Icone qual, int t)
{
    // The menus ask for the same few icons a hundred times at start-up.
    static QHash<QPair<int, int>, QIcon> feitos;
    // The post routine empties the cache when the application object is destroyed; the static bool
    // registers it only once.
    static const bool limpaNoFim = (qAddPostRoutine([] { feitos.clear(); }), true);
    Q_UNUSED(limpaNoFim);
    // Kind and size form the key: the same kind at 16 and at 24 gives two entries.
    const QPair<int, int> chave(int(qual), t);
    auto it = feitos.constFind(chave);
    if (it == feitos.cend())
        it = feitos.insert(chave, desenhaIcone(qual, t));
    return *it;
}

} // namespace figuras

// Draws the program's icon (the same drawing as the SVG) as PNG files of the
// sizes given: icone PASTA 48 128 256 -> PASTA/48/…png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// Draws on a 128-unit grid scaled to the requested side, so every size shares one set of
// coordinates; side 48 gives a scale of 0.375.
QImage desenha(int lado)
{
    QImage img(lado, lado, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill leaves only the drawn shapes opaque, and premultiplied ARGB keeps the
    // antialiased edges blended.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(lado / 128.0, lado / 128.0);
    p.setPen(QPen(QColor(0xc9, 0xa2, 0x27), 6));
    p.setBrush(QColor(0x1d, 0x4f, 0x91));
    // Radius 60 around 64 plus half the 6-unit pen reaches 63, so the ring stays inside the 128
    // grid.
    p.drawEllipse(QPointF(64, 64), 60, 60);
    p.setPen(Qt::NoPen);
    QPainterPath casco(QPointF(22, 84));
    casco.quadTo(64, 70, 106, 84);
    casco.lineTo(96, 100);
    casco.quadTo(64, 108, 32, 100);
    casco.closeSubpath();
    p.fillPath(casco, QColor(0x7a, 0x4a, 0x21));
    p.fillRect(QRectF(62, 22, 4, 64), QColor(0x5a, 0x35, 0x18));
    QPainterPath vela1(QPointF(66, 26));
    vela1.lineTo(98, 78);
    vela1.lineTo(66, 78);
    vela1.closeSubpath();
    p.fillPath(vela1, QColor(0xf4, 0xf1, 0xe8));
    QPainterPath vela2(QPointF(62, 32));
    vela2.lineTo(34, 78);
    vela2.lineTo(62, 78);
    vela2.closeSubpath();
    p.fillPath(vela2, QColor(0xe6, 0xdf, 0xcc));
    QPainterPath onda(QPointF(16, 104));
    onda.quadTo(40, 96, 64, 104);
    onda.quadTo(88, 112, 112, 104);
    p.setPen(QPen(QColor(0x9f, 0xd3, 0xf5), 4));
    // Without NoBrush the open wave path would be filled with the disc's brush instead of drawn
    // only as a line.
    p.setBrush(Qt::NoBrush);
    p.drawPath(onda);
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen is forced here regardless of the environment, so the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Needs an output folder and at least one size, otherwise exits with 2.
    if (args.size() < 3)
        return 2;
    for (int i = 2; i < args.size(); ++i) {
        const int lado = args.at(i).toInt();
        const QDir pasta(QDir(args.at(1)).filePath(QString::number(lado)));
        // The first folder or file that cannot be written stops the run with exit 1; sizes already
        // written stay on disk.
        if (!QDir().mkpath(pasta.path())
            || !desenha(lado).save(pasta.filePath(QStringLiteral("br.gov.exemplo.quorvane.png")), "PNG"))
            return 1;
    }
    return 0;
}

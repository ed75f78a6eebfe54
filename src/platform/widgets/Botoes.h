#pragma once

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

// The looks every window shares with the register windows.
namespace botoes {

// The register windows' button: Arial bold, the pointing hand, never
// pressed by an Enter meant for a box.
inline void estilo(QPushButton *b)
{
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    b->setFont(f);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
}

// The width a window needs for its whole title on the title bar (the text,
// the icon and the window manager's buttons).
inline int larguraTitulo(const QWidget *janela)
{
    QFont f = QApplication::font();
    f.setBold(true);
    return QFontMetrics(f).horizontalAdvance(janela->windowTitle()) + 140;
}

// Centres a window with no owner on its screen (an owned one goes over its owner).
inline void centraliza(QWidget *janela)
{
    const QWidget *dono = janela->parentWidget() ? janela->parentWidget()->window() : nullptr;
    const QRect area = dono ? dono->geometry()
                            : (janela->screen() ? janela->screen()->availableGeometry() : QRect());
    if (area.isEmpty())
        return;
    const QSize t = janela->size().expandedTo(janela->sizeHint());
    janela->move(area.center() - QPoint(t.width() / 2, t.height() / 2));
}

} // namespace botoes

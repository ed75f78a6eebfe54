#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace relatorio {

// What a sheet is drawn with: the few marks a list report makes, in
// millimetres from the paper's top-left corner. The preview, the printer and
// the PDF file each have their own.
class Superficie
{
public:
    virtual ~Superficie() = default;
    // jpeg: the picture's original file, when it is one, for surfaces that
    // can carry it unchanged.
    virtual void imagem(const QRectF &mm, const QImage &imagem, const QByteArray &jpeg) = 0;
    virtual void preenche(const QRectF &mm, const QColor &cor) = 0;
    // A black horizontal line.
    virtual void linha(double x1, double x2, double y, double espessura) = 0;
    // Arial; the text is clipped to its rectangle.
    virtual void texto(const QRectF &mm, double pontos, bool negrito, Qt::Alignment alinhamento,
                       const QString &texto) = 0;
    // Width of a text on one line, in millimetres, as this surface draws it.
    virtual double largura(const QString &texto, double pontos, bool negrito) const;
};

// A value written into a column of fixed width: drawn as it is when it fits;
// else its font shrinks, down to 80 %; a text that still does not fit goes on
// two lines (the font as small as two lines in the height need); a number (no
// letters, no blanks) is never cut nor broken: it shrinks as far as it must.
void escreveNaColuna(Superficie &s, const QRectF &mm, double pontos, bool negrito, Qt::Alignment alinhamento,
                     const QString &texto);

// Arial where it exists; Liberation Sans has the same metrics.
QFont fonteArial(double pontos, bool negrito);

// Onto any paint device whose top-left corner is the paper's corner; the
// device's resolution gives the scale.
class SuperficiePainter : public Superficie
{
public:
    explicit SuperficiePainter(QPainter &painter);
    void imagem(const QRectF &mm, const QImage &imagem, const QByteArray &jpeg) override;
    void preenche(const QRectF &mm, const QColor &cor) override;
    void linha(double x1, double x2, double y, double espessura) override;
    void texto(const QRectF &mm, double pontos, bool negrito, Qt::Alignment alinhamento,
               const QString &texto) override;

private:
    QRectF px(const QRectF &mm) const;

    QPainter &m_p;
    double m_x;
    double m_y;
    double m_pontos = -1;
    bool m_negrito = false;
};

} // namespace relatorio

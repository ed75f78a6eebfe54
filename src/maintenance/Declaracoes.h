#pragma once

#include "maintenance/JanelaManutencao.h"

#include <QStringView>

// What the register declarations are written with. A window's controls are
// listed one a line in the order of the window (its tab order) as name,
// kind, field, label and place; a statement is written as its own lines.
namespace manutencao {

using namespace Qt::StringLiterals;

// The lines of a statement written as one raw text; the first line break
// after the opening quote is only layout.
QStringList sql(QStringView texto);

// The fields of a register followed by the typing stamps every one ends with.
QVector<dados::Campo> comCarimbos(QVector<dados::Campo> campos);

// "ddd": the record's code, given by the system, shown silver and skipped by Tab.
Controle codigoAutomatico(const QString &campo, const QRect &lugar, const QString &rotulo = u"Código"_s);

// A referred register picked three ways, in a row at `topo`: its code box,
// the combo box over the data module's list, and the pick-or-include button
// "Alt+&N" that opens the register and refreshes the list.
struct Referencia
{
    QString caixa = u"C11J"_s;
    QString combo = u"C91J"_s;
    QString botao = u"SpeedButton1"_s;
    QString tecla = u"1"_s;
    QString campo;
    QString rotulo;
    QString lista;
    QString janela;
    int esquerda = 99;
    int topo = 0;
    int topoBotao = -1;  // the button sits a pixel higher unless told
};
QVector<Controle> referencia(const Referencia &r);

// The picture of a record on its own tab: the frame, "Escolha Foto" and the
// hidden "Ver Foto".
QVector<Controle> controlesFoto(const QString &aba);

} // namespace manutencao

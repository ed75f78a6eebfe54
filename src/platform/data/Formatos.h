#pragma once

#include <QDate>
#include <QString>

// Display formats of the program, with Brazilian separators ("." thousands,
// "," decimals): masks made of "#", "0", "," and "." such as "000",
// "###,###,##0.00" and "###,##0". Every digit of the integer part is shown,
// however long.
namespace formatos {

// Exact: a value with two implied decimal places (NUMERIC(15,2) cents).
QString centavos(const QString &mascara, qint64 cents);
// Exact, for sums of cents beyond 64 bits.
QString centavosLongos(const QString &mascara, __int128 cents);
// Integers ("000" -> "007", "###,##0" -> "1.234").
QString inteiro(const QString &mascara, qint64 valor);
// Doubles, rounded half away from zero to the mask's places.
QString numero(const QString &mascara, double valor);
// "dd/mm/yyyy"; empty for an invalid date.
QString data(const QDate &d);

} // namespace formatos

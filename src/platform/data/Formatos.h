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

// The greatest magnitude a NUMERIC(15,2) column holds, in cents.
constexpr qint64 LimiteCentavos = 999'999'999'999'999LL;

enum class Leitura { Ok, Invalida, Grande };
// Reads an amount typed the way the program shows it: "." only between
// groups of three digits, "," before at most two decimals ("1.500" and
// "1.500,00" are 1500, "1,5" is 1,50; "1.50", "1,2,3", "30,555" are refused).
// A value beyond LimiteCentavos is Grande.
Leitura leCentavos(const QString &texto, qint64 &cents);
// Reads an integer typed the same way ("1.500" is 1500; "1.50" is refused).
Leitura leInteiro(const QString &texto, qint64 &valor);

} // namespace formatos

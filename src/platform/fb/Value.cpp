/*
 * Converts a Value's variant payload to each requested C++ type, with money handled as integer
 * cents throughout. parseCents and centsToString are the text side of that scale, used by
 * toString, toInt and toCents, while byte payloads go through the Windows-1252 codec in both
 * directions. A type with no sensible reading gives an empty or zero result instead of failing;
 * only toCents on a huge integer and toBytes on text with a character outside the code page throw
 * Error.
 */
#include "platform/fb/Value.h"

#include "platform/fb/Error.h"
#include "platform/fb/Win1252.h"

namespace fb {

QString centsToString(qint64 cents)
{
    const bool negative = cents < 0;
    // Negating in unsigned arithmetic keeps even the most negative qint64 representable; for
    // example -5 gives abs 5 and the result "-0.05".
    const quint64 abs = negative ? quint64(0) - quint64(cents) : quint64(cents);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(abs / 100)
        .arg(abs % 100, 2, 10, QLatin1Char('0'));
}

bool parseCents(const QString &input, qint64 &cents)
{
    QString t = input.trimmed();
    if (t.isEmpty())
        return false;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    // Brazilian form "1.234,56" when a comma is present; otherwise "1234.56".
    QChar decimalSep = QLatin1Char('.');
    // With a comma present, dots are thousands marks and are dropped: "1.234,56" becomes
    // "1234,56", whole "1234", fraction "56", 123456 cents. Without a comma, a second dot lands in
    // the fraction and fails the digit check below.
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        decimalSep = QLatin1Char(',');
    }
    const qsizetype sep = t.indexOf(decimalSep);
    const QString whole = sep < 0 ? t : t.left(sep);
    QString frac = sep < 0 ? QString() : t.mid(sep + 1);
    // A lone separator such as "," leaves both parts empty and is refused.
    if (whole.isEmpty() && frac.isEmpty())
        return false;
    // isDigit also accepts digits of other scripts; the comparison with '9' limits input to ASCII
    // digits, which toLongLong can read.
    for (QChar c : whole + frac)
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    // Places past the second are accepted only as zeros: "1,500" gives 150 cents, "1,505" is
    // refused.
    if (frac.size() > 2) {
        for (qsizetype i = 2; i < frac.size(); ++i)
            if (frac.at(i) != QLatin1Char('0'))
                return false;  // more than two places would lose money
        frac.truncate(2);
    }
    // A short fraction is padded on the right: "12.3" reads as 1230 cents and "5," as 500.
    frac = frac.leftJustified(2, QLatin1Char('0'));
    bool ok = true;
    const qint64 w = whole.isEmpty() ? 0 : whole.toLongLong(&ok);
    // Rejects a whole part whose value times 100 plus 99 would pass the qint64 maximum, so the sum
    // on the next line cannot overflow.
    if (!ok || w > (std::numeric_limits<qint64>::max() - 99) / 100)
        return false;
    const qint64 value = w * 100 + frac.toLongLong();
    cents = negative ? -value : value;
    return true;
}

QString Value::toString() const
{
    switch (m_type) {
    case Type::Null: return {};
    case Type::Text:
    case Type::LongText: return std::get<QString>(m_data);
    case Type::Integer: return QString::number(std::get<qint64>(m_data));
    case Type::Decimal: return centsToString(std::get<qint64>(m_data));
    case Type::Double: return QString::number(std::get<double>(m_data), 'g', 17);
    case Type::Date: return std::get<QDate>(m_data).toString(Qt::ISODate);
    case Type::Time: return std::get<QTime>(m_data).toString(Qt::ISODateWithMs);
    case Type::Timestamp: return std::get<QDateTime>(m_data).toString(Qt::ISODateWithMs);
    case Type::Bytes: return decodeWin1252(std::get<QByteArray>(m_data));
    }
    return {};
}

qint64 Value::toInt() const
{
    switch (m_type) {
    case Type::Integer: return std::get<qint64>(m_data);
    // Integer division truncates toward zero: -150 cents gives -1.
    case Type::Decimal: return std::get<qint64>(m_data) / 100;
    case Type::Double: return qint64(std::get<double>(m_data));
    case Type::Text:
    case Type::LongText: {
        qint64 c = 0;
        return parseCents(std::get<QString>(m_data), c) ? c / 100 : 0;
    }
    default: return 0;
    }
}

qint64 Value::toCents() const
{
    switch (m_type) {
    case Type::Integer: {
        qint64 c = 0;
        // An integer too large to scale by 100 raises an error rather than wrapping to a wrong
        // amount.
        if (__builtin_mul_overflow(std::get<qint64>(m_data), qint64(100), &c))
            throw Error(QStringLiteral("O número %1 é grande demais para um valor com centavos.")
                            .arg(std::get<qint64>(m_data)));
        return c;
    }
    case Type::Decimal: return std::get<qint64>(m_data);
    // Scales and rounds to the nearest cent with qRound64, so 0.125 gives 13 cents.
    case Type::Double: return qRound64(std::get<double>(m_data) * 100.0);
    case Type::Text:
    case Type::LongText: {
        qint64 c = 0;
        return parseCents(std::get<QString>(m_data), c) ? c : 0;
    }
    default: return 0;
    }
}

double Value::toDouble() const
{
    switch (m_type) {
    case Type::Integer: return double(std::get<qint64>(m_data));
    case Type::Decimal: return double(std::get<qint64>(m_data)) / 100.0;
    case Type::Double: return std::get<double>(m_data);
    case Type::Text:
    case Type::LongText: return std::get<QString>(m_data).toDouble();
    default: return 0.0;
    }
}

QDate Value::toDate() const
{
    switch (m_type) {
    case Type::Date: return std::get<QDate>(m_data);
    case Type::Timestamp: return std::get<QDateTime>(m_data).date();
    case Type::Text: {
        const QString &t = std::get<QString>(m_data);
        // Only Text is read as a date, first as day/month/year and then as ISO; an unreadable text
        // gives an invalid QDate.
        QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        return d.isValid() ? d : QDate::fromString(t, Qt::ISODate);
    }
    default: return {};
    }
}

QByteArray Value::toBytes() const
{
    switch (m_type) {
    case Type::Bytes: return std::get<QByteArray>(m_data);
    case Type::Null: return {};
    // Every other type goes through its toString form, so a decimal is written as "-12.34"; a
    // character outside Windows-1252 makes encodeWin1252OrThrow throw.
    default: return encodeWin1252OrThrow(toString());
    }
}

} // namespace fb

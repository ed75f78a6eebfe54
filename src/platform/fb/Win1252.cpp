/*
 * Converts between QString and Windows-1252 bytes, one UTF-16 unit per byte. Bytes below 0x80 and
 * from 0xA0 up are their own code points, while the 32 bytes in between go through the kHigh table
 * in both directions. Decoding cannot fail, whereas every encoder here stops at the first unit for
 * which byteFor finds no byte.
 */
#include "platform/fb/Win1252.h"

#include "platform/fb/Error.h"

#include <array>

namespace fb {
namespace {

// Code points of bytes 0x80..0x9F; the undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int byteFor(char16_t c)
{
    // The identity ranges are checked first; only the 0x80..0x9F range needs the linear search,
    // whose index gives the byte. A surrogate unit matches nothing, so any character outside the
    // basic plane is refused.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

QString decodeWin1252(const char *data, int size)
{
    QString out;
    out.resize(size);
    QChar *dst = out.data();
    for (int i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

QString decodeWin1252(const QByteArray &bytes)
{
    return decodeWin1252(bytes.constData(), int(bytes.size()));
}

bool encodeWin1252(const QString &text, QByteArray &out, QChar *badChar)
{
    // Sized to one byte per UTF-16 unit; on failure out keeps only the bytes written so far.
    out.resize(text.size());
    char *dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = byteFor(text.at(i).unicode());
        if (b < 0) {
            if (badChar)
                *badChar = text.at(i);
            return false;
        }
        dst[i] = static_cast<char>(b);
    }
    return true;
}

QByteArray encodeWin1252OrThrow(const QString &text)
{
    QByteArray out;
    QChar bad;
    if (!encodeWin1252(text, out, &bad)) {
        // Name the whole character, also one outside the basic plane.
        const qsizetype at = text.indexOf(bad);
        const QString shown = bad.isHighSurrogate() ? text.mid(at, 2) : QString(bad);
        const uint cp = shown.toUcs4().value(0, bad.unicode());
        const QString code = QString::number(cp, 16).toUpper().rightJustified(4, QLatin1Char('0'));
        throw Error(QStringLiteral("O caractere \"%1\" (U+%2) não pode ser gravado: o banco de dados "
                                   "usa o conjunto de caracteres Windows-1252.")
                        .arg(shown, code));
    }
    return out;
}

bool isWin1252Encodable(const QString &text)
{
    QByteArray out;
    return encodeWin1252(text, out);
}

bool isWin1252Encodable(QChar c)
{
    return byteFor(c.unicode()) >= 0;
}

QString toUpperWin1252(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isSurrogate())
            continue;
        const QChar upper = c.toUpper();
        // A capital outside the code page is not used, and QChar::toUpper maps one unit to one, so
        // the length never changes.
        if (upper != c && byteFor(upper.unicode()) >= 0)
            out[i] = upper;
    }
    return out;
}

} // namespace fb

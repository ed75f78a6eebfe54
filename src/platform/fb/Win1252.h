#pragma once

#include <QByteArray>
#include <QString>

namespace fb {

// The connection speaks Windows-1252. Every byte decodes to one character
// (the five bytes the code page leaves undefined map to the C1 controls of
// the same value, as Windows does), so decode never fails. Encoding refuses
// a character the code page cannot hold instead of replacing it.
QString decodeWin1252(const QByteArray &bytes);
QString decodeWin1252(const char *data, int size);

// Returns false and sets badChar to the first character that has no
// Windows-1252 byte.
bool encodeWin1252(const QString &text, QByteArray &out, QChar *badChar = nullptr);

// Throws fb::Error on a character the code page cannot hold.
QByteArray encodeWin1252OrThrow(const QString &text);

bool isWin1252Encodable(const QString &text);
bool isWin1252Encodable(QChar c);

// Capitals that stay inside the code page, one character for one: a letter
// whose capital the code page cannot hold ("µ", "ƒ") or that has no single
// capital ("ß") is kept as it is.
QString toUpperWin1252(const QString &text);

} // namespace fb

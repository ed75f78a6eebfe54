#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QVector>

#include <variant>

namespace fb {

enum class Type { Null, Text, Integer, Decimal, Double, Date, Time, Timestamp, Bytes, LongText };

// A value read from or written to the database. Decimals are exact: they
// travel as a 64-bit integer scaled by 100 (cents), never through double.
class Value
{
public:
    Value() = default;
    Value(const QString &text) : m_type(Type::Text), m_data(text) {}
    Value(const char *text) : Value(QString::fromUtf8(text)) {}
    Value(int v) : m_type(Type::Integer), m_data(qint64(v)) {}
    Value(qint64 v) : m_type(Type::Integer), m_data(v) {}
    Value(const QDate &d) : m_type(d.isValid() ? Type::Date : Type::Null)
    {
        if (d.isValid())
            m_data = d;
    }

    static Value null() { return {}; }
    static Value text(const QString &t) { return Value(t); }
    static Value integer(qint64 v) { return Value(v); }
    static Value decimal(qint64 cents) { Value v; v.m_type = Type::Decimal; v.m_data = cents; return v; }
    static Value fromDouble(double d) { Value v; v.m_type = Type::Double; v.m_data = d; return v; }
    static Value date(const QDate &d) { return Value(d); }
    static Value time(const QTime &t) { Value v; v.m_type = Type::Time; v.m_data = t; return v; }
    static Value timestamp(const QDateTime &t) { Value v; v.m_type = Type::Timestamp; v.m_data = t; return v; }
    static Value bytes(const QByteArray &b) { Value v; v.m_type = Type::Bytes; v.m_data = b; return v; }
    static Value longText(const QString &t) { Value v; v.m_type = Type::LongText; v.m_data = t; return v; }

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }

    // Text form without display formats: decimals as "-12.34", dates ISO.
    QString toString() const;
    qint64 toInt() const;      // integers; decimals truncated; text parsed; null 0
    qint64 toCents() const;    // decimals; integers times 100; text parsed; null 0
    double toDouble() const;
    QDate toDate() const;
    QByteArray toBytes() const;  // bytes; text as Windows-1252

    bool operator==(const Value &o) const { return m_type == o.m_type && m_data == o.m_data; }
    bool operator!=(const Value &o) const { return !(*this == o); }

private:
    Type m_type = Type::Null;
    std::variant<std::monostate, QString, qint64, double, QDate, QTime, QDateTime, QByteArray> m_data;
};

using Params = QVector<Value>;

// "1234.5", "-0.01", "1.234,56" -> cents; false when not a decimal number.
bool parseCents(const QString &text, qint64 &cents);
QString centsToString(qint64 cents);

} // namespace fb

Q_DECLARE_METATYPE(fb::Value)

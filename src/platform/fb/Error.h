#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <exception>

namespace fb {

// An error of the database layer, carrying the server's own message text.
class Error : public std::exception
{
public:
    explicit Error(QString message, QVector<long> codes = {}, int sqlCode = 0)
        : m_message(std::move(message)), m_codes(std::move(codes)), m_sqlCode(sqlCode),
          m_what(m_message.toUtf8())
    {
    }

    const QString &message() const { return m_message; }
    const QVector<long> &codes() const { return m_codes; }
    int sqlCode() const { return m_sqlCode; }
    bool hasCode(long code) const { return m_codes.contains(code); }
    // A primary or unique key already holds the value written.
    bool isDuplicateKey() const;
    // The link to the server broke (network cut, server stopped or restarted,
    // connection shut down): the attachment is unusable until reopened.
    bool isConnectionLost() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QVector<long> m_codes;
    int m_sqlCode;
    QByteArray m_what;
};

} // namespace fb

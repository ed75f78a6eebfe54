#pragma once

#include "platform/fb/Connection.h"
#include "platform/report/Relatorio.h"

#include <QStringList>

// What the reports computed by the program (stock, requisitions) are built
// from: their columns and totals, and the rows they make instead of reading.
namespace reports::montagem {

inline relatorio::Coluna col(const char16_t *titulo, const char *campo, relatorio::Alinhamento a, double esquerda,
                             double largura, const QString &formato = QString())
{
    return relatorio::Coluna{QString::fromUtf16(titulo), QString::fromLatin1(campo), a, esquerda, largura, formato};
}

inline relatorio::Total total(const char *nome, const char *campo, double esquerda, double largura)
{
    return relatorio::Total{QString::fromLatin1(nome), QString::fromLatin1(campo), esquerda, largura};
}

// Rows built here, with the fields the columns and totals name.
class Tabela
{
public:
    explicit Tabela(const QStringList &campos)
    {
        for (const QString &c : campos) {
            fb::Column coluna;
            coluna.name = coluna.alias = c;
            m_rs.columns << coluna;
        }
    }
    QVector<fb::Value> &linha()
    {
        m_rs.rows.append(QVector<fb::Value>(m_rs.columns.size()));
        return m_rs.rows.last();
    }
    void poe(const char *campo, const fb::Value &v)
    {
        const int i = m_rs.columnIndex(QString::fromLatin1(campo));
        Q_ASSERT(i >= 0);
        m_rs.rows.last()[i] = v;
    }
    bool vazia() const { return m_rs.rows.isEmpty(); }
    fb::ResultSet resultado() { return std::move(m_rs); }

private:
    fb::ResultSet m_rs;
};

} // namespace reports::montagem

#pragma once

// Helpers of the report tests: rows inserted with parameters, readers for
// the exported files (pdftotext, pdftoppm, a CSV parser).

#include "app/dmPrincipal.h"
#include "platform/report/Relatorio.h"
#include "support/Fixture.h"

#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace apoio {

inline void insere(const QString &sql, const fb::Params &params)
{
    conexao().execute(sql, params);
}

// Many rows in one transaction.
inline void insereVarios(const QString &sql, int n, const std::function<fb::Params(int)> &params)
{
    fb::Transaction t = conexao().begin();
    for (int i = 1; i <= n; ++i)
        t.execute(sql, params(i));
    t.commit();
}

// The text of a PDF in the order it was drawn (a line of the page, left to
// right).
inline QString textoPdf(const QString &arquivo)
{
    QByteArray out, err;
    const int rc = testing::runProcess(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                        arquivo, QStringLiteral("-")},
                                       {}, &out, &err);
    if (rc != 0)
        qWarning() << "pdftotext:" << rc << err;
    return QString::fromUtf8(out);
}

inline QString saidaDe(const QString &programa, const QStringList &args)
{
    QByteArray out, err;
    testing::runProcess(programa, args, {}, &out, &err);
    return QString::fromUtf8(out) + QString::fromUtf8(err);
}

// A page of a PDF rendered by poppler at the given resolution.
inline QImage paginaPdf(const QString &arquivo, int pagina, int dpi, const QString &pasta)
{
    const QString prefixo = pasta + QStringLiteral("/pagina");
    QByteArray out, err;
    testing::runProcess(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(pagina),
                         QStringLiteral("-l"), QString::number(pagina), QStringLiteral("-singlefile"),
                         QStringLiteral("-png"), arquivo, prefixo},
                        {}, &out, &err);
    return QImage(prefixo + QStringLiteral(".png"));
}

// RFC 4180 style records with ";" between fields; quotes may hold the
// separator, doubled quotes and line breaks.
inline QList<QStringList> leCsv(const QString &texto)
{
    QList<QStringList> registros;
    QStringList atual;
    QString campo;
    bool entreAspas = false;
    bool temAlgo = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (entreAspas) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('"')) {
                    campo += QLatin1Char('"');
                    ++i;
                } else {
                    entreAspas = false;
                }
            } else {
                campo += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            entreAspas = true;
            temAlgo = true;
        } else if (c == QLatin1Char(';')) {
            atual << campo;
            campo.clear();
            temAlgo = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('\n'))
                ++i;
            atual << campo;
            registros << atual;
            atual.clear();
            campo.clear();
            temAlgo = false;
        } else {
            campo += c;
            temAlgo = true;
        }
    }
    if (temAlgo) {
        atual << campo;
        registros << atual;
    }
    return registros;
}

inline QByteArray leArquivo(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Millimetres of the sheet to pixels of an image of the given resolution.
inline QPoint ponto(double xMm, double yMm, double dpi)
{
    return QPoint(int(xMm * dpi / 25.4), int(yMm * dpi / 25.4));
}

// Centre of the free right end of a detail band (no column reaches it).
inline QPoint pontoDetalhe(int linhaNaPagina, double dpi)
{
    using namespace relatorio::medidas;
    return ponto(Margem + 276.5,
                 Margem + CabecalhoPagina + CabecalhoColunas + linhaNaPagina * Detalhe + Detalhe / 2, dpi);
}

inline bool corPerto(QRgb a, const QColor &b, int tolerancia = 6)
{
    return std::abs(qRed(a) - b.red()) <= tolerancia && std::abs(qGreen(a) - b.green()) <= tolerancia
           && std::abs(qBlue(a) - b.blue()) <= tolerancia;
}

inline QString rgb(QRgb c)
{
    return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

} // namespace apoio

#include "platform/data/Formatos.h"

#include <cmath>

namespace formatos {
namespace {

struct Mascara
{
    int casas = 0;          // digits after the decimal point
    int minimoInteiro = 0;  // zeros before the decimal point
    bool milhar = false;
};

Mascara analisa(const QString &m)
{
    Mascara r;
    const qsizetype ponto = m.indexOf(QLatin1Char('.'));
    const QString inteira = ponto < 0 ? m : m.left(ponto);
    if (ponto >= 0)
        for (QChar c : m.mid(ponto + 1))
            if (c == QLatin1Char('0') || c == QLatin1Char('#'))
                ++r.casas;
    r.milhar = inteira.contains(QLatin1Char(','));
    for (QChar c : inteira)
        if (c == QLatin1Char('0'))
            ++r.minimoInteiro;
    return r;
}

// magnitude: the absolute value scaled by 10^casas, as an exact integer.
QString monta(const Mascara &m, bool negativo, quint64 magnitude)
{
    quint64 div = 1;
    for (int i = 0; i < m.casas; ++i)
        div *= 10;
    QString inteira = QString::number(magnitude / div);
    if (inteira == QLatin1String("0") && m.minimoInteiro == 0)
        inteira.clear();
    inteira = inteira.rightJustified(m.minimoInteiro, QLatin1Char('0'));
    if (m.milhar)
        for (qsizetype i = inteira.size() - 3; i > 0; i -= 3)
            inteira.insert(i, QLatin1Char('.'));
    QString out = inteira;
    if (m.casas > 0)
        out += QLatin1Char(',') + QString::number(magnitude % div).rightJustified(m.casas, QLatin1Char('0'));
    if (negativo && magnitude != 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace

QString centavos(const QString &mascara, qint64 cents)
{
    const Mascara m = analisa(mascara);
    const bool negativo = cents < 0;
    quint64 abs = negativo ? quint64(0) - quint64(cents) : quint64(cents);
    if (m.casas >= 2) {
        for (int i = 2; i < m.casas; ++i)
            abs *= 10;
    } else {
        quint64 div = m.casas == 1 ? 10 : 100;
        abs = (abs + div / 2) / div;
    }
    return monta(m, negativo, abs);
}

QString inteiro(const QString &mascara, qint64 valor)
{
    const Mascara m = analisa(mascara);
    const bool negativo = valor < 0;
    quint64 abs = negativo ? quint64(0) - quint64(valor) : quint64(valor);
    for (int i = 0; i < m.casas; ++i)
        abs *= 10;
    return monta(m, negativo, abs);
}

QString numero(const QString &mascara, double valor)
{
    // Like the usual desktop formatters, round to 15 significant digits
    // first, so 1234567.005 (stored as ...004999...) still shows ",01".
    const Mascara m = analisa(mascara);
    const double abs = std::fabs(valor);
    const int antes = abs >= 1.0 ? int(std::floor(std::log10(abs))) + 1 : 1;
    const QString exato = QString::number(abs, 'f', std::max(0, 15 - antes));
    const qsizetype ponto = exato.indexOf(QLatin1Char('.'));
    const QString inteira = ponto < 0 ? exato : exato.left(ponto);
    QString fracao = ponto < 0 ? QString() : exato.mid(ponto + 1);
    fracao = fracao.leftJustified(m.casas + 1, QLatin1Char('0'));
    quint64 magnitude = inteira.toULongLong();
    for (int i = 0; i < m.casas; ++i)
        magnitude = magnitude * 10 + quint64(fracao.at(i).unicode() - u'0');
    if (fracao.at(m.casas).unicode() >= u'5')
        ++magnitude;
    return monta(m, valor < 0, magnitude);
}

QString data(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace formatos

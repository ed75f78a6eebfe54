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

namespace {

// Splits "-1.234,5" into sign, the integer digits (separators checked and
// dropped) and the decimal digits; false when the text is not of that form.
bool separa(QString t, bool &negativo, QString &inteira, QString &decimais, bool &temVirgula)
{
    t = t.trimmed();
    negativo = t.startsWith(QLatin1Char('-'));
    if (negativo)
        t.remove(0, 1);
    const qsizetype virgula = t.indexOf(QLatin1Char(','));
    temVirgula = virgula >= 0;
    const QString parteInteira = temVirgula ? t.left(virgula) : t;
    decimais = temVirgula ? t.mid(virgula + 1) : QString();
    auto soDigitos = [](const QString &s) {
        for (QChar c : s)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        return true;
    };
    if (!soDigitos(decimais) || (temVirgula && decimais.isEmpty()))
        return false;
    const QStringList grupos = parteInteira.split(QLatin1Char('.'));
    if (grupos.size() > 1) {
        // Thousands grouping: a first group of one to three digits (not a
        // lone leading zero, "0.500" is no thousand), then groups of three.
        const QString &primeiro = grupos.first();
        if (primeiro.isEmpty() || primeiro.size() > 3 || primeiro.startsWith(QLatin1Char('0')))
            return false;
        for (qsizetype i = 1; i < grupos.size(); ++i)
            if (grupos.at(i).size() != 3)
                return false;
    }
    inteira = grupos.join(QString());
    if (!soDigitos(inteira) || (inteira.isEmpty() && decimais.isEmpty()))
        return false;
    return true;
}

// The digits without their leading zeros.
QString significativos(const QString &digitos)
{
    qsizetype i = 0;
    while (i < digitos.size() && digitos.at(i) == QLatin1Char('0'))
        ++i;
    return digitos.mid(i);
}

} // namespace

Leitura leCentavos(const QString &texto, qint64 &cents)
{
    bool negativo = false, temVirgula = false;
    QString inteira, decimais;
    if (!separa(texto, negativo, inteira, decimais, temVirgula) || decimais.size() > 2)
        return Leitura::Invalida;
    const QString digitos = significativos(inteira) + decimais.leftJustified(2, QLatin1Char('0'));
    if (significativos(digitos).size() > 15)
        return Leitura::Grande;
    const qint64 v = digitos.isEmpty() ? 0 : digitos.toLongLong();
    if (v > LimiteCentavos)
        return Leitura::Grande;
    cents = negativo ? -v : v;
    return Leitura::Ok;
}

Leitura leInteiro(const QString &texto, qint64 &valor)
{
    bool negativo = false, temVirgula = false;
    QString inteira, decimais;
    if (!separa(texto, negativo, inteira, decimais, temVirgula) || temVirgula)
        return Leitura::Invalida;
    const QString digitos = significativos(inteira);
    if (digitos.size() > 18)
        return Leitura::Grande;
    const qint64 v = digitos.isEmpty() ? 0 : digitos.toLongLong();
    valor = negativo ? -v : v;
    return Leitura::Ok;
}

QString data(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace formatos

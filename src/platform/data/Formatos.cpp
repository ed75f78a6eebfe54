/*
 * Turns integers, cents and doubles into text shaped by a mask, and reads typed amounts back into
 * integers and cents. Each formatter reads the mask into decimal places, minimum integer digits
 * and grouping with analisa. It then builds an unsigned string of digits for the magnitude scaled
 * by 10^casas and hands it, with the sign, to monta, which splits, pads, groups and signs it. Both
 * readers share separa, which checks the sign, the groups of thousands and the decimal comma; each
 * then rebuilds a string of digits and converts it within its own limits.
 */
#include "platform/data/Formatos.h"

#include <algorithm>
#include <cmath>

namespace formatos {
namespace {

// A default Mascara shows no decimals, forces no integer digits and uses no grouping.
struct Mascara
{
    int casas = 0;          // digits after the decimal point
    int minimoInteiro = 0;  // zeros before the decimal point
    bool milhar = false;
};

// Places are the '0' or '#' after the first '.'; minimum integer digits are the '0' before it; any
// ',' before it turns grouping on. "###,##0.00" gives casas 2, minimoInteiro 1, milhar true; "000"
// gives casas 0, minimoInteiro 3.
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

// Builds the digits by repeated division by ten, prepending each remainder; zero gives "0".
QString digitos(unsigned __int128 v)
{
    if (v == 0)
        return QStringLiteral("0");
    QString s;
    while (v != 0) {
        s.prepend(QLatin1Char(char('0' + int(v % 10))));
        v /= 10;
    }
    return s;
}

// Adds one to a string of decimal digits.
QString maisUm(QString s)
{
    // Carries from the right: "199" becomes "200", and a string of nines grows a digit, so "99"
    // becomes "100".
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (s.at(i) != QLatin1Char('9')) {
            s[i] = QChar(s.at(i).unicode() + 1);
            return s;
        }
        s[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + s;
}

// magnitude: the absolute value scaled by 10^casas, as decimal digits.
QString monta(const Mascara &m, bool negativo, QString magnitude)
{
    // Zero is tested before padding, so a value that rounds to nothing is shown without a minus
    // sign.
    const bool zero = std::all_of(magnitude.cbegin(), magnitude.cend(),
                                  [](QChar c) { return c == QLatin1Char('0'); });
    // Padding to casas + 1 digits guarantees an integer digit: "5" with two places becomes "005",
    // split into "0" and "05".
    magnitude = magnitude.rightJustified(m.casas + 1, QLatin1Char('0'));
    QString inteira = magnitude.left(magnitude.size() - m.casas);
    const QString fracao = magnitude.right(m.casas);
    while (inteira.size() > 1 && inteira.startsWith(QLatin1Char('0')))
        inteira.remove(0, 1);
    // A mask with no '0' before the point shows a zero integer part as nothing at all, so 5 cents
    // become ",05".
    if (inteira == QLatin1String("0") && m.minimoInteiro == 0)
        inteira.clear();
    // Pads back to the mask's minimum: 7 with "000" becomes "007".
    inteira = inteira.rightJustified(m.minimoInteiro, QLatin1Char('0'));
    // Inserts a '.' every three digits counted from the right, "1234567" giving "1.234.567";
    // stopping at i > 0 keeps a dot off the front.
    if (m.milhar)
        for (qsizetype i = inteira.size() - 3; i > 0; i -= 3)
            inteira.insert(i, QLatin1Char('.'));
    QString out = inteira;
    if (m.casas > 0)
        out += QLatin1Char(',') + fracao;
    if (negativo && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

// Cents (two places) to the mask's places, rounding half away from zero.
QString deCentavos(const Mascara &m, bool negativo, unsigned __int128 abs)
{
    // With two or more places the cents are only widened: 12345 cents with three places become
    // "123450", shown "123,450". With fewer places half the divisor is added before dividing: one
    // place turns 12345 into 1235 ("123,5"), none turns 150 into 2.
    if (m.casas >= 2)
        return monta(m, negativo, digitos(abs) + QString(m.casas - 2, QLatin1Char('0')));
    const unsigned __int128 div = m.casas == 1 ? 10 : 100;
    return monta(m, negativo, digitos((abs + div / 2) / div));
}

} // namespace

QString centavos(const QString &mascara, qint64 cents)
{
    return centavosLongos(mascara, cents);
}

QString centavosLongos(const QString &mascara, __int128 cents)
{
    // Negating in unsigned arithmetic gives the magnitude even for the most negative __int128,
    // which has no positive counterpart.
    const bool negativo = cents < 0;
    const unsigned __int128 abs = negativo ? 0 - static_cast<unsigned __int128>(cents)
                                           : static_cast<unsigned __int128>(cents);
    return deCentavos(analisa(mascara), negativo, abs);
}

QString inteiro(const QString &mascara, qint64 valor)
{
    const Mascara m = analisa(mascara);
    const bool negativo = valor < 0;
    // The same unsigned negation keeps the lowest qint64 in range.
    const quint64 abs = negativo ? quint64(0) - quint64(valor) : quint64(valor);
    return monta(m, negativo, digitos(abs) + QString(m.casas, QLatin1Char('0')));
}

QString numero(const QString &mascara, double valor)
{
    // Like the usual desktop formatters, round to 15 significant digits
    // first, so 1234567.005 (stored as ...004999...) still shows ",01".
    const Mascara m = analisa(mascara);
    // NaN and infinities give an empty text.
    if (!std::isfinite(valor))
        return QString();
    const double abs = std::fabs(valor);
    // antes counts the integer digits, so the places printed make 15 significant digits in all:
    // 1234567.005 has 7 and gets 8 places; any value below 1 counts as one digit.
    const int antes = abs >= 1.0 ? int(std::floor(std::log10(abs))) + 1 : 1;
    const QString exato = QString::number(abs, 'f', std::max(0, 15 - antes));
    const qsizetype ponto = exato.indexOf(QLatin1Char('.'));
    const QString inteira = ponto < 0 ? exato : exato.left(ponto);
    QString fracao = ponto < 0 ? QString() : exato.mid(ponto + 1);
    // The fraction is padded to casas + 1 digits so the digit after the last one shown always
    // exists; a '5' or above there rounds the joined digits up through maisUm, carrying into the
    // integer part: 0.999 with two places goes from "099" to "100", "1,00".
    fracao = fracao.leftJustified(m.casas + 1, QLatin1Char('0'));
    QString magnitude = inteira + fracao.left(m.casas);
    if (fracao.at(m.casas).unicode() >= u'5')
        magnitude = maisUm(magnitude);
    return monta(m, valor < 0, magnitude);
}

namespace {

// Splits "-1.234,5" into sign, the integer digits (separators checked and
// dropped) and the decimal digits; false when the text is not of that form.
bool separa(QString t, bool &negativo, QString &inteira, QString &decimais, bool &temVirgula)
{
    // Only one leading '-' is taken, after trimming.
    t = t.trimmed();
    negativo = t.startsWith(QLatin1Char('-'));
    if (negativo)
        t.remove(0, 1);
    // The first ',' splits the text; a second one lands in the decimals and fails the digit test,
    // so "1,2,3" is refused.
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
    // A trailing comma with nothing after it, as in "1,", is refused.
    if (!soDigitos(decimais) || (temVirgula && decimais.isEmpty()))
        return false;
    const QStringList grupos = parteInteira.split(QLatin1Char('.'));
    if (grupos.size() > 1) {
        // Thousands grouping: a first group of one to three digits (not a
        // lone leading zero, "0.500" is no thousand), then groups of three.
        const QString &primeiro = grupos.first();
        // "0.500", ".500" and "1234.567" are all refused here.
        if (primeiro.isEmpty() || primeiro.size() > 3 || primeiro.startsWith(QLatin1Char('0')))
            return false;
        for (qsizetype i = 1; i < grupos.size(); ++i)
            if (grupos.at(i).size() != 3)
                return false;
    }
    // A part with no '.' is one group and passes at any length, so "1500" is accepted like
    // "1.500".
    inteira = grupos.join(QString());
    // A lone "-" or an empty text is refused, while ",5" is accepted with no integer digits.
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
    // More than two decimals ("30,555") is Invalida, not rounded.
    if (!separa(texto, negativo, inteira, decimais, temVirgula) || decimais.size() > 2)
        return Leitura::Invalida;
    // The decimals are padded on the right to cents: "1,5" becomes "1" + "50", that is 150.
    const QString digitos = significativos(inteira) + decimais.leftJustified(2, QLatin1Char('0'));
    // Counting significant digits before toLongLong keeps an oversized text from ever being
    // converted.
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
    // Any comma, even ",00", makes the text no integer.
    if (!separa(texto, negativo, inteira, decimais, temVirgula) || temVirgula)
        return Leitura::Invalida;
    const QString digitos = significativos(inteira);
    // Up to 18 significant digits always fit in a qint64, so the conversion cannot overflow.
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

/*
 * Computes stock balances at weighted average cost from entry and issue lines. Amounts are integer
 * hundredths in 64 bits, with 128-bit intermediates. Two readers feed it: le joins lines to their
 * documents in one query and returns Movimento records for reports, while leSaldos reads lines and
 * documents apart and joins them in memory into compact Linha records. Both set aside lines with
 * no product or with an undated document, and sort the rest by product, day, entries before
 * issues, register and item. aplica needs that order, because each line changes the Saldo the next
 * one starts from.
 */
#include "movements/Estoque.h"

#include "platform/data/Formatos.h"
#include "platform/fb/Connection.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace estoque {

// The order of application within a product. Earlier date comes first; on the same date entries
// come before issues; then register and item decide. So on one day, an entry of 10 is applied
// before an issue of 10 from an empty stock, and the issue finds the stock.
bool antes(const Movimento &a, const Movimento &b)
{
    if (a.data != b.data)
        return a.data < b.data;
    if (a.entrada != b.entrada)
        return a.entrada;
    if (a.registro != b.registro)
        return a.registro < b.registro;
    return a.item < b.item;
}

// Rounds half away from zero. The sign is moved onto the numerator, the magnitude is divided as
// (2n + d) / 2d, and the sign is put back. So 5/2 gives 12/4 = 3, -5/2 gives -3, and 4/3 gives
// 11/6 = 1. Callers check for a zero denominator before calling.
__int128 divideArredondando(__int128 numerador, __int128 denominador)
{
    if (denominador < 0) {
        numerador = -numerador;
        denominador = -denominador;
    }
    const bool negativo = numerador < 0;
    const __int128 n = negativo ? -numerador : numerador;
    const __int128 q = (2 * n + denominador) / (2 * denominador);
    return negativo ? -q : q;
}

// Out of range either way, it throws fb::Error, which stops the whole computation; in range, it
// narrows the value to 64 bits.
qint64 confereLimite(__int128 valor, const QString &oQue)
{
    if (valor > formatos::LimiteCentavos || valor < -formatos::LimiteCentavos)
        throw fb::Error(QStringLiteral("%1 passa de 15 dígitos; o cálculo foi interrompido.").arg(oQue));
    return qint64(valor);
}

// Operands are at most 15 digits (every stored or computed quantity and value
// is checked against that), so their products (30 digits) fit in 128 bits.
__int128 Saldo::valorDe(qint64 quantidade) const
{
    // Before any positive balance there is no average: anything is valued at zero, and there is no
    // division by zero.
    if (mediaQuant == 0)
        return 0;
    // Quantity times average value over average quantity, with one rounding. With an average of
    // 3.00 units worth 30.00 (300 and 3000), 1.00 unit is worth 100*3000/300 = 1000, that is
    // 10.00.
    return divideArredondando(__int128(quantidade) * mediaValor, mediaQuant);
}

__int128 Saldo::custoMedio() const
{
    if (mediaQuant == 0)
        return 0;
    // Unit cost in ten-thousandths. For 10.00 over 3.00 units: 1000*10000/300 = 33333.33, rounded
    // to 33333, that is 3.3333.
    return divideArredondando(__int128(mediaValor) * 10000, mediaQuant);
}

qint64 Saldo::custoMedioCentavos() const
{
    if (mediaQuant == 0)
        return 0;
    // The same cost in hundredths (3.33 above), checked because it is returned in 64 bits.
    return confereLimite(divideArredondando(__int128(mediaValor) * 100, mediaQuant), QStringLiteral("O custo médio"));
}

namespace {

// The message is built only when it is needed: this runs once per line.
qint64 limite(__int128 valor, int produto)
{
    // In the usual in-range case the product number is never formatted. Out of range,
    // confereLimite throws, so the cast below only sees values within the limit.
    if (valor > formatos::LimiteCentavos || valor < -formatos::LimiteCentavos)
        confereLimite(valor, QStringLiteral("O saldo do produto %1").arg(produto));
    return qint64(valor);
}

// Applies one line to the balance and returns the line's value, any cost adjustment, and whether
// the balance ended below zero. The new quantity is checked against the limit before the balance
// is touched.
Lancamento aplicaLinha(Saldo &s, bool entrada, qint64 quant, qint64 total, int oQue)
{
    Lancamento l;
    const qint64 novaQuant = limite(entrada ? __int128(s.quant) + quant : __int128(s.quant) - quant, oQue);
    if (entrada) {
        l.valor = total;
        // An entry into positive stock that stays positive just adds its total to the value, with
        // no adjustment.
        if (s.quant > 0 && novaQuant > 0) {
            s.valor = limite(__int128(s.valor) + total, oQue);
        } else {
            // A shortfall (or an empty stock) is settled at the entry's own
            // unit cost; what that changes in the value is the line's cost
            // adjustment.
            if (quant > 0) {
                // A positive entry resets the average to its own total and quantity; an entry of
                // zero quantity keeps the previous average.
                s.mediaValor = total;
                s.mediaQuant = quant;
            }
            const qint64 novoValor = limite(s.valorDe(novaQuant), oQue);
            // Adjustment = new value - old value - line total. From -2.00 units valued -20.00, an
            // entry of 5.00 units for 60.00 sets the average to 12.00 and values the 3.00 left at
            // 36.00. The adjustment is 36.00 + 20.00 - 60.00 = -4.00.
            l.ajuste = limite(__int128(novoValor) - s.valor - total, oQue);
            s.valor = novoValor;
        }
    } else if (s.quant > 0 && novaQuant >= 0) {
        // quantity x balance value / balance quantity, in one rounding: the
        // whole balance goes out at exactly its value.
        l.valor = limite(divideArredondando(__int128(quant) * s.valor, s.quant), oQue);
        // From 3.00 units worth 10.00, an issue of 1.00 is 100*1000/300 = 333.33, rounded to 3.33.
        // Issuing the remaining 2.00 then gives 200*667/200 = 6.67, which leaves exactly zero.
        s.valor = limite(__int128(s.valor) - l.valor, oQue);
    } else {
        // Beyond the balance: the balance is the new quantity at the last
        // average, and the line what that takes from the value (the same
        // rounding as above when it crosses zero; never drifting while the
        // balance stays negative).
        const qint64 novoValor = limite(s.valorDe(novaQuant), oQue);
        // From 1.00 unit worth 10.00, an issue of 3.00 gives a new value of valorDe(-200) =
        // -20.00. The line is worth 10.00 - (-20.00) = 30.00, that is 3 units at 10.00.
        l.valor = limite(__int128(s.valor) - novoValor, oQue);
        s.valor = novoValor;
    }
    s.quant = novaQuant;
    // The average moves only while the balance is positive; at zero or below, the last positive
    // average stays to value later lines.
    if (s.quant > 0) {
        s.mediaValor = s.valor;
        s.mediaQuant = s.quant;
    }
    l.descoberto = s.quant < 0;
    return l;
}

} // namespace

// Movimento and Linha carry the fields aplicaLinha needs; the product number only serves the limit
// message.
Lancamento aplica(Saldo &s, const Movimento &m)
{
    return aplicaLinha(s, m.entrada, m.quant, m.total, m.produto);
}

Lancamento aplica(Saldo &s, const Linha &l)
{
    return aplicaLinha(s, l.entrada, l.quant, l.total, l.produto);
}

namespace {

// Builds one UNION ALL of entry lines and issue lines, each joined to its document, with the
// literal 1 or 2 first to tell them apart. Issues have no total or unit price, so those columns
// are typed NULLs. Beyond Saldos, both halves add unit price, type and sector; Detalhes also adds
// the person and paper number. The halves keep the same column count so the union lines up.
QString sqlMovimentos(const Filtro &f)
{
    QString filtro;
    if (f.produto)
        filtro += QStringLiteral(" AND I.I_PRODUTO = ?");
    // Undated documents pass even under a date limit, so le can report their lines apart.
    if (f.ate)
        filtro += QStringLiteral(" AND (D.D_DATA <= ? OR D.D_DATA IS NULL)");
    QString e, s;
    if (f.colunas != Filtro::Colunas::Saldos) {
        e = QStringLiteral(", I.N_UNITARIO, D.I_TIPO, CAST(NULL AS VARCHAR(6))");
        s = QStringLiteral(", CAST(NULL AS NUMERIC(15,2)), D.I_TIPO, D.IDSETOR");
    }
    if (f.colunas == Filtro::Colunas::Detalhes) {
        e += QStringLiteral(", D.IDFORNECEDOR, D.NOTANUMERO");
        s += QStringLiteral(", D.IDREQUISITANTE, D.REQUISICAONUMERO");
    }
    // %3 appears in both halves, so every filter parameter must be bound twice, in the same order.
    return QStringLiteral("SELECT 1, I.I_PRODUTO, D.D_DATA, D.I_REGISTRO, I.I_ITEM, I.N_QUANT, I.N_TOTAL%1 "
                          "FROM ENTRADAS_ITENS I JOIN ENTRADAS D ON D.I_REGISTRO = I.I_REGISTRO WHERE 1 = 1%3 "
                          "UNION ALL "
                          "SELECT 2, I.I_PRODUTO, D.D_DATA, D.I_REGISTRO, I.I_ITEM, I.N_QUANT, "
                          "CAST(NULL AS NUMERIC(15,2))%2 "
                          "FROM SAIDAS_ITENS I JOIN SAIDAS D ON D.I_REGISTRO = I.I_REGISTRO WHERE 1 = 1%3")
        .arg(e, s, filtro);
}

// Lines left out of balances get a fixed report order. Undated ones go by product, then as antes
// orders them: their dates are equally invalid, so kind, register and item decide. Productless
// ones go by kind, register and item.
void ordenaForaDoSaldo(QVector<Movimento> &semData, QVector<Movimento> &semProduto)
{
    std::sort(semData.begin(), semData.end(), [](const Movimento &a, const Movimento &b) {
        if (a.produto != b.produto)
            return a.produto < b.produto;
        return antes(a, b);
    });
    std::sort(semProduto.begin(), semProduto.end(), [](const Movimento &a, const Movimento &b) {
        if (a.entrada != b.entrada)
            return a.entrada;
        return a.registro != b.registro ? a.registro < b.registro : a.item < b.item;
    });
}

} // namespace

// Splits what it reads into lines without a product, lines whose document has no date, and the
// rest, which is sorted into application order.
Historico le(fb::Connection &conexao, const Filtro &f)
{
    fb::Params p;
    if (f.produto)
        p << *f.produto;
    if (f.ate)
        p << *f.ate;
    // The parameters are doubled for the two halves of the union: for product 7 up to a date, [7,
    // date, 7, date].
    const fb::Params params = p + p;
    Historico h;
    fb::Cursor c = conexao.open(sqlMovimentos(f), params);
    while (c.next()) {
        const QVector<fb::Value> &v = c.values();
        Movimento m;
        // Column 0 is the union's literal; 1 marks an entry.
        m.entrada = v.at(0).toInt() == 1;
        m.temProduto = !v.at(1).isNull();
        m.produto = int(v.at(1).toInt());
        m.data = v.at(2).isNull() ? QDate() : v.at(2).toDate();
        m.registro = int(v.at(3).toInt());
        m.item = int(v.at(4).toInt());
        m.quant = v.at(5).toCents();
        m.total = v.at(6).toCents();
        if (f.colunas != Filtro::Colunas::Saldos) {
            m.unitario = v.at(7).toCents();
            if (!v.at(8).isNull())
                m.tipo = int(v.at(8).toInt());
            if (!v.at(9).isNull())
                m.setor = v.at(9).toString();
        }
        if (f.colunas == Filtro::Colunas::Detalhes) {
            m.pessoa = v.at(10).toString();
            m.documento = v.at(11).toString();
        }
        if (!m.temProduto)
            h.semProduto << m;
        else if (!m.data.isValid())
            h.semData << m;
        else
            h.movimentos << m;
    }
    // A million lines sort faster as small keys than as the lines themselves.
    struct Chave
    {
        int produto;
        // The date as a Julian day number, compared as a plain integer.
        qint64 dia;
        // 0 for entries and 1 for issues, so entries come first on a day, as in antes.
        int tipo;
        int registro;
        int item;
        // Where the line sits in h.movimentos, so it can be moved to its sorted place.
        qsizetype indice;
        bool operator<(const Chave &o) const
        {
            return std::tie(produto, dia, tipo, registro, item) < std::tie(o.produto, o.dia, o.tipo, o.registro, o.item);
        }
    };
    std::vector<Chave> chaves;
    chaves.reserve(size_t(h.movimentos.size()));
    for (qsizetype i = 0; i < h.movimentos.size(); ++i) {
        const Movimento &m = h.movimentos.at(i);
        chaves.push_back({m.produto, m.data.toJulianDay(), m.entrada ? 0 : 1, m.registro, m.item, i});
    }
    // Within a product the keys compare as antes does, so saldos can apply the result straight
    // through.
    std::sort(chaves.begin(), chaves.end());
    QVector<Movimento> ordenados;
    ordenados.reserve(h.movimentos.size());
    for (const Chave &c : chaves)
        ordenados.append(std::move(h.movimentos[c.indice]));
    h.movimentos = std::move(ordenados);
    ordenaForaDoSaldo(h.semData, h.semProduto);
    return h;
}

// Expects lines in application order; a product's first line starts it from an empty Saldo.
QHash<int, Saldo> saldos(const QVector<Movimento> &movimentos)
{
    QHash<int, Saldo> r;
    for (const Movimento &m : movimentos)
        aplica(r[m.produto], m);
    return r;
}

namespace {

// The date of each document by its register number: a plain array when the
// numbers are close together (as the program gives them), else a hash.
class DatasDosDocumentos
{
public:
    static constexpr qint32 Nenhum = 0;    // no such document (or dated after the day asked)
    static constexpr qint32 SemData = -1;  // a document without a date

    // With `atributo`, also the operation type (entries) or the sector
    // (issues, as an index into *setores) of each document.
    void le(fb::Transaction &t, const QString &tabela, const QDate &ate, bool atributo = false,
            QStringList *setores = nullptr)
    {
        struct Doc
        {
            int registro;
            qint32 dia;
            qint32 atributo;
        };
        std::vector<Doc> docs;
        // The bounds start as an empty range (maior below menor), so with no documents the span
        // below is 0.
        int menor = 0, maior = -1;
        auto guarda = [&](int registro, qint32 dia, qint32 a) {
            docs.push_back({registro, dia, a});
            // The first document sets both bounds; each later one can only widen them.
            if (docs.size() == 1 || registro < menor)
                menor = registro;
            if (docs.size() == 1 || registro > maior)
                maior = registro;
        };
        // %2 adds IDSETOR when sector names are collected and I_TIPO otherwise. Documents dated
        // after `ate` are not read, so looking them up gives Nenhum.
        const QString sql = QStringLiteral("SELECT I_REGISTRO, D_DATA%2 FROM %1 WHERE D_DATA <= ? OR D_DATA IS NULL")
                                .arg(tabela, !atributo ? QString()
                                             : setores ? QStringLiteral(", IDSETOR")
                                                       : QStringLiteral(", I_TIPO"));
        fb::Cursor c = t.open(sql, {ate});
        if (atributo && setores) {
            // Sectors are text: read as values (there are a fifth as many documents as lines).
            QHash<QString, qint32> indices;
            while (c.next()) {
                const QVector<fb::Value> &v = c.values();
                // -1 stands for no sector.
                qint32 a = -1;
                if (!v.at(2).isNull()) {
                    const QString setor = v.at(2).toString();
                    auto it = indices.constFind(setor);
                    if (it == indices.constEnd()) {
                        // A sector seen for the first time gets the next index, its position in
                        // *setores, so equal names share one index.
                        it = indices.insert(setor, qint32(setores->size()));
                        setores->append(setor);
                    }
                    a = *it;
                }
                guarda(int(v.at(0).toInt()), v.at(1).isNull() ? SemData : qint32(v.at(1).toDate().toJulianDay()), a);
            }
        } else {
            // Types and dates are integers here, read directly through fetch and the typed
            // accessors.
            while (c.fetch())
                guarda(int(c.integer(0)), c.isNull(1) ? SemData : qint32(c.julianDay(1)),
                       atributo && !c.isNull(2) ? qint32(c.integer(2)) : -1);
        }
        m_menor = menor;
        m_atributo = atributo;
        const qint64 faixa = qint64(maior) - menor + 1;
        // Dense when the span of numbers is at most four slots per document plus 65536. 1000
        // documents numbered 1 to 60000 fit in an array of 60000 days; numbered up to 1000000,
        // they go to the hash.
        m_denso = faixa <= 4 * qint64(docs.size()) + 65536;
        if (m_denso) {
            // Slots with no document hold Nenhum, the same answer as a number outside the span.
            m_dias.assign(size_t(std::max<qint64>(faixa, 0)), Nenhum);
            if (atributo)
                m_atributos.assign(m_dias.size(), -1);
            for (const Doc &d : docs) {
                m_dias[size_t(qint64(d.registro) - menor)] = d.dia;
                if (atributo)
                    m_atributos[size_t(qint64(d.registro) - menor)] = d.atributo;
            }
        } else {
            m_hash.reserve(docs.size());
            for (const Doc &d : docs)
                m_hash.emplace(d.registro, std::make_pair(d.dia, d.atributo));
        }
    }

    // -1 when attributes were not read or the document is unknown.
    qint32 atributo(int registro) const
    {
        if (!m_atributo)
            return -1;
        if (m_denso) {
            const qint64 i = qint64(registro) - m_menor;
            return i >= 0 && i < qint64(m_atributos.size()) ? m_atributos[size_t(i)] : -1;
        }
        const auto it = m_hash.find(registro);
        return it == m_hash.end() ? -1 : it->second.second;
    }

    qint32 dia(int registro) const
    {
        if (m_denso) {
            const qint64 i = qint64(registro) - m_menor;
            return i >= 0 && i < qint64(m_dias.size()) ? m_dias[size_t(i)] : Nenhum;
        }
        const auto it = m_hash.find(registro);
        return it == m_hash.end() ? Nenhum : it->second.first;
    }

private:
    bool m_denso = true;
    bool m_atributo = false;
    int m_menor = 0;
    std::vector<qint32> m_dias;
    std::vector<qint32> m_atributos;
    std::unordered_map<int, std::pair<qint32, qint32>> m_hash;
};

} // namespace

Linhas leSaldos(fb::Connection &conexao, const QDate &ate, Extras extras)
{
    // The lines and their documents are read apart and joined here: joining
    // a million lines in the engine costs it more than reading both tables.
    // The lines first: a document committed with its lines is then seen too.
    fb::Transaction t = conexao.begin(true);
    Linhas r;
    std::vector<Linha> lidas;
    QVector<Movimento> semProduto;
    // Entries, then issues. Issues carry no total, so theirs is 0, and only entries can read the
    // unit price.
    for (const bool entrada : {true, false}) {
        const bool unitario = entrada && extras.unitario;
        fb::Cursor c = t.open(entrada ? QStringLiteral("SELECT I_PRODUTO, I_REGISTRO, I_ITEM, N_QUANT, N_TOTAL%1 "
                                                       "FROM ENTRADAS_ITENS")
                                            .arg(unitario ? QStringLiteral(", N_UNITARIO") : QString())
                                      : QStringLiteral("SELECT I_PRODUTO, I_REGISTRO, I_ITEM, N_QUANT FROM SAIDAS_ITENS"));
        while (c.fetch()) {
            Linha l;
            l.entrada = entrada;
            l.produto = int(c.integer(0));
            l.registro = int(c.integer(1));
            l.item = int(c.integer(2));
            l.quant = c.cents(3);
            l.total = entrada ? c.cents(4) : 0;
            if (unitario)
                l.unitario = c.cents(5);
            // A line with no product goes to semProduto as a Movimento, keeping its quantities for
            // the report.
            if (c.isNull(0)) {
                Movimento m;
                m.entrada = entrada;
                m.temProduto = false;
                m.registro = l.registro;
                m.item = l.item;
                m.quant = l.quant;
                m.total = l.total;
                m.unitario = l.unitario;
                semProduto << m;
            } else {
                lidas.push_back(l);
            }
        }
    }
    DatasDosDocumentos entradas, saidas;
    // Entry documents pass no sector list, so they read I_TYPO; issue documents collect sectors
    // into r.setores.
    entradas.le(t, QStringLiteral("ENTRADAS"), ate, extras.documento);
    saidas.le(t, QStringLiteral("SAIDAS"), ate, extras.documento, &r.setores);
    t.commit();

    auto dia = [&](bool entrada, int registro) { return (entrada ? entradas : saidas).dia(registro); };
    for (Movimento &m : semProduto) {
        const qint32 d = dia(m.entrada, m.registro);
        // A line whose document is unknown or dated after `ate` is dropped.
        if (d == DatasDosDocumentos::Nenhum)
            continue;
        if (d != DatasDosDocumentos::SemData)
            m.data = QDate::fromJulianDay(d);
        r.semProduto << m;
    }
    // Kept in place: a second vector of a million lines would double the
    // report's memory.
    std::size_t ficam = 0;
    for (const Linha &l : lidas) {
        const qint32 d = dia(l.entrada, l.registro);
        if (d == DatasDosDocumentos::Nenhum)
            continue;
        if (d == DatasDosDocumentos::SemData) {
            Movimento m;
            m.entrada = l.entrada;
            m.produto = l.produto;
            m.registro = l.registro;
            m.item = l.item;
            m.quant = l.quant;
            m.total = l.total;
            r.semData << m;
            continue;
        }
        // ficam never passes the position being read, so this write only covers lines already
        // read; while nothing has been dropped, the slot is the line itself.
        Linha &destino = lidas[ficam++];
        destino = l;
        destino.dia = d;
        if (extras.documento)
            destino.atributo = (destino.entrada ? entradas : saidas).atributo(destino.registro);
    }
    lidas.resize(ficam);
    r.datadas = std::move(lidas);
    // The same order as the keys in le: product, day, entries first (!entrada is false for them),
    // register, item.
    std::sort(r.datadas.begin(), r.datadas.end(), [](const Linha &a, const Linha &b) {
        return std::make_tuple(a.produto, a.dia, !a.entrada, a.registro, a.item)
               < std::make_tuple(b.produto, b.dia, !b.entrada, b.registro, b.item);
    });
    ordenaForaDoSaldo(r.semData, r.semProduto);
    return r;
}

// Looks the balance up only when the product changes, relying on lines grouped by product as
// leSaldos sorts them. A product met again later still adds to its entry in r.
QHash<int, Saldo> saldos(const std::vector<Linha> &linhas)
{
    QHash<int, Saldo> r;
    Saldo *s = nullptr;
    for (size_t i = 0; i < linhas.size(); ++i) {
        const Linha &l = linhas[i];
        if (i == 0 || l.produto != linhas[i - 1].produto)
            s = &r[l.produto];
        aplica(*s, l);
    }
    return r;
}

QHash<int, Saldo> saldosAte(fb::Connection &conexao, const QDate &ate)
{
    // Only dated lines up to `ate` make up the balances.
    return saldos(leSaldos(conexao, ate).datadas);
}

// One product's balance up to `ate` through le's filter; only the dated lines in movimentos are
// applied.
Saldo saldoAtual(fb::Connection &conexao, int produto, const QDate &ate)
{
    Filtro f;
    f.produto = produto;
    f.ate = ate;
    Saldo s;
    for (const Movimento &m : le(conexao, f).movimentos)
        aplica(s, m);
    return s;
}

// The lowest balance of a product from the end of `desde` on, over its whole history with no date
// limit. One issue line (register, item) can be skipped, so that line does not count against
// itself.
qint64 menorSaldoDesde(fb::Connection &conexao, int produto, const QDate &desde,
                       std::optional<std::pair<int, int>> semSaida)
{
    Filtro f;
    f.produto = produto;
    Saldo s;
    std::optional<qint64> menor;
    for (const Movimento &m : le(conexao, f).movimentos) {
        if (!m.entrada && semSaida && semSaida->first == m.registro && semSaida->second == m.item)
            continue;
        // On the first line dated after `desde`, menor takes the balance so far. With 5.00 by
        // then, an issue of 3.00 and then an entry of 4.00, menor starts at 5.00, drops to 2.00
        // and stays there.
        if (m.data > desde && !menor)
            menor = s.quant;  // the end of the day asked
        aplica(s, m);
        if (menor && s.quant < *menor)
            menor = s.quant;
    }
    // When no line is dated after `desde`, the final balance is the answer.
    return menor ? std::min(*menor, s.quant) : s.quant;
}

QString texto(qint64 centesimos)
{
    return formatos::centavos(QStringLiteral("###,###,##0.00"), centesimos);
}

// Ten-thousandths as text with four decimals after a comma. 33333 gives the whole part 3
// (formatted as 300 hundredths with no decimals) and then ,3333.
QString textoMedia(__int128 decimilesimos)
{
    const bool negativo = decimilesimos < 0;
    // The absolute value is taken in unsigned arithmetic, so even the most negative input has one.
    const unsigned __int128 abs = negativo ? 0 - static_cast<unsigned __int128>(decimilesimos)
                                           : static_cast<unsigned __int128>(decimilesimos);
    // The whole part as cents with no decimals, then the four places.
    const QString inteira = formatos::centavosLongos(QStringLiteral("###,###,##0"), __int128(abs / 10000) * 100);
    // A minus sign is written only for a nonzero value.
    return QStringLiteral("%1%2,%3")
        .arg(negativo && abs != 0 ? QStringLiteral("-") : QString(), inteira)
        .arg(int(abs % 10000), 4, 10, QLatin1Char('0'));
}

} // namespace estoque

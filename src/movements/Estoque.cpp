#include "movements/Estoque.h"

#include "platform/data/Formatos.h"
#include "platform/fb/Connection.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace estoque {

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

qint64 divideArredondando(__int128 numerador, __int128 denominador)
{
    if (denominador < 0) {
        numerador = -numerador;
        denominador = -denominador;
    }
    const bool negativo = numerador < 0;
    const __int128 n = negativo ? -numerador : numerador;
    const __int128 q = (2 * n + denominador) / (2 * denominador);
    return qint64(negativo ? -q : q);
}

qint64 confereLimite(__int128 valor, const QString &oQue)
{
    if (valor > formatos::LimiteCentavos || valor < -formatos::LimiteCentavos)
        throw fb::Error(QStringLiteral("%1 passa de 15 dígitos; o cálculo foi interrompido.").arg(oQue));
    return qint64(valor);
}

namespace {

// The message is built only when it is needed: this runs once per line.
qint64 limite(__int128 valor, int produto)
{
    if (valor > formatos::LimiteCentavos || valor < -formatos::LimiteCentavos)
        confereLimite(valor, QStringLiteral("O saldo do produto %1").arg(produto));
    return qint64(valor);
}

} // namespace

Lancamento aplica(Saldo &s, const Movimento &m)
{
    const int oQue = m.produto;
    Lancamento l;
    if (m.entrada) {
        l.valor = m.total;
        s.quant = limite(__int128(s.quant) + m.quant, oQue);
        s.valor = limite(__int128(s.valor) + m.total, oQue);
    } else {
        // The average shown on the card times the quantity, so the clerk can
        // check each line by hand; beyond the balance, the last average.
        l.valor = limite(divideArredondando(__int128(s.media) * m.quant, 100), oQue);
        s.quant = limite(__int128(s.quant) - m.quant, oQue);
        s.valor = limite(__int128(s.valor) - l.valor, oQue);
        if (s.quant == 0 && s.valor != 0) {
            // An empty stock is worth nothing: the rounding residue goes out with this line.
            l.valor = limite(__int128(l.valor) + s.valor, oQue);
            s.valor = 0;
            l.baixaResiduo = true;
        }
        l.descoberto = s.quant < 0;
    }
    if (s.quant > 0)
        s.media = divideArredondando(__int128(s.valor) * 100, s.quant);
    return l;
}

namespace {

QString sqlMovimentos(const Filtro &f)
{
    QString filtro;
    if (f.produto)
        filtro += QStringLiteral(" AND I.I_PRODUTO = ?");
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
    return QStringLiteral("SELECT 1, I.I_PRODUTO, D.D_DATA, D.I_REGISTRO, I.I_ITEM, I.N_QUANT, I.N_TOTAL%1 "
                          "FROM ENTRADAS_ITENS I JOIN ENTRADAS D ON D.I_REGISTRO = I.I_REGISTRO WHERE 1 = 1%3 "
                          "UNION ALL "
                          "SELECT 2, I.I_PRODUTO, D.D_DATA, D.I_REGISTRO, I.I_ITEM, I.N_QUANT, "
                          "CAST(NULL AS NUMERIC(15,2))%2 "
                          "FROM SAIDAS_ITENS I JOIN SAIDAS D ON D.I_REGISTRO = I.I_REGISTRO WHERE 1 = 1%3")
        .arg(e, s, filtro);
}

} // namespace

Historico le(fb::Connection &conexao, const Filtro &f)
{
    fb::Params p;
    if (f.produto)
        p << *f.produto;
    if (f.ate)
        p << *f.ate;
    const fb::Params params = p + p;
    Historico h;
    fb::Cursor c = conexao.open(sqlMovimentos(f), params);
    while (c.next()) {
        const QVector<fb::Value> &v = c.values();
        Movimento m;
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
    auto ordem = [](const Movimento &a, const Movimento &b) {
        if (a.produto != b.produto)
            return a.produto < b.produto;
        return antes(a, b);
    };
    // A million lines sort faster as small keys than as the lines themselves.
    struct Chave
    {
        int produto;
        qint64 dia;
        int tipo;
        int registro;
        int item;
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
    std::sort(chaves.begin(), chaves.end());
    QVector<Movimento> ordenados;
    ordenados.reserve(h.movimentos.size());
    for (const Chave &c : chaves)
        ordenados.append(std::move(h.movimentos[c.indice]));
    h.movimentos = std::move(ordenados);
    std::sort(h.semData.begin(), h.semData.end(), ordem);
    std::sort(h.semProduto.begin(), h.semProduto.end(), [](const Movimento &a, const Movimento &b) {
        if (a.entrada != b.entrada)
            return a.entrada;
        return a.registro != b.registro ? a.registro < b.registro : a.item < b.item;
    });
    return h;
}

QHash<int, Saldo> saldos(const QVector<Movimento> &movimentos)
{
    QHash<int, Saldo> r;
    for (const Movimento &m : movimentos)
        aplica(r[m.produto], m);
    return r;
}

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

QString texto(qint64 centesimos)
{
    return formatos::centavos(QStringLiteral("###,###,##0.00"), centesimos);
}

} // namespace estoque

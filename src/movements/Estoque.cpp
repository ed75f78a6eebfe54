#include "movements/Estoque.h"

#include "platform/data/Formatos.h"
#include "platform/fb/Connection.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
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

namespace {

Lancamento aplicaLinha(Saldo &s, bool entrada, qint64 quant, qint64 total, int oQue)
{
    Lancamento l;
    if (entrada) {
        l.valor = total;
        s.quant = limite(__int128(s.quant) + quant, oQue);
        s.valor = limite(__int128(s.valor) + total, oQue);
    } else {
        // The average shown on the card times the quantity, so the clerk can
        // check each line by hand; beyond the balance, the last average.
        l.valor = limite(divideArredondando(__int128(s.media) * quant, 100), oQue);
        s.quant = limite(__int128(s.quant) - quant, oQue);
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

} // namespace

Lancamento aplica(Saldo &s, const Movimento &m)
{
    return aplicaLinha(s, m.entrada, m.quant, m.total, m.produto);
}

Lancamento aplica(Saldo &s, const Linha &l)
{
    return aplicaLinha(s, l.entrada, l.quant, l.total, l.produto);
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
    ordenaForaDoSaldo(h.semData, h.semProduto);
    return h;
}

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

    void le(fb::Transaction &t, const QString &tabela, const QDate &ate)
    {
        std::vector<std::pair<int, qint32>> docs;
        fb::Cursor c = t.open(
            QStringLiteral("SELECT I_REGISTRO, D_DATA FROM %1 WHERE D_DATA <= ? OR D_DATA IS NULL").arg(tabela), {ate});
        int menor = 0, maior = -1;
        while (c.fetch()) {
            const int registro = int(c.integer(0));
            docs.emplace_back(registro, c.isNull(1) ? SemData : qint32(c.julianDay(1)));
            if (docs.size() == 1 || registro < menor)
                menor = registro;
            if (docs.size() == 1 || registro > maior)
                maior = registro;
        }
        m_menor = menor;
        const qint64 faixa = qint64(maior) - menor + 1;
        m_denso = faixa <= 4 * qint64(docs.size()) + 65536;
        if (m_denso) {
            m_dias.assign(size_t(std::max<qint64>(faixa, 0)), Nenhum);
            for (const auto &[registro, dia] : docs)
                m_dias[size_t(qint64(registro) - menor)] = dia;
        } else {
            m_hash.reserve(docs.size());
            for (const auto &[registro, dia] : docs)
                m_hash.emplace(registro, dia);
        }
    }

    qint32 dia(int registro) const
    {
        if (m_denso) {
            const qint64 i = qint64(registro) - m_menor;
            return i >= 0 && i < qint64(m_dias.size()) ? m_dias[size_t(i)] : Nenhum;
        }
        const auto it = m_hash.find(registro);
        return it == m_hash.end() ? Nenhum : it->second;
    }

private:
    bool m_denso = true;
    int m_menor = 0;
    std::vector<qint32> m_dias;
    std::unordered_map<int, qint32> m_hash;
};

} // namespace

Linhas leSaldos(fb::Connection &conexao, const QDate &ate)
{
    // The lines and their documents are read apart and joined here: joining
    // a million lines in the engine costs it more than reading both tables.
    // The lines first: a document committed with its lines is then seen too.
    fb::Transaction t = conexao.begin(true);
    Linhas r;
    std::vector<Linha> lidas;
    QVector<Movimento> semProduto;
    for (const bool entrada : {true, false}) {
        fb::Cursor c = t.open(entrada ? QStringLiteral("SELECT I_PRODUTO, I_REGISTRO, I_ITEM, N_QUANT, N_TOTAL "
                                                       "FROM ENTRADAS_ITENS")
                                      : QStringLiteral("SELECT I_PRODUTO, I_REGISTRO, I_ITEM, N_QUANT FROM SAIDAS_ITENS"));
        while (c.fetch()) {
            Linha l;
            l.entrada = entrada;
            l.produto = int(c.integer(0));
            l.registro = int(c.integer(1));
            l.item = int(c.integer(2));
            l.quant = c.cents(3);
            l.total = entrada ? c.cents(4) : 0;
            if (c.isNull(0)) {
                Movimento m;
                m.entrada = entrada;
                m.temProduto = false;
                m.registro = l.registro;
                m.item = l.item;
                m.quant = l.quant;
                m.total = l.total;
                semProduto << m;
            } else {
                lidas.push_back(l);
            }
        }
    }
    DatasDosDocumentos entradas, saidas;
    entradas.le(t, QStringLiteral("ENTRADAS"), ate);
    saidas.le(t, QStringLiteral("SAIDAS"), ate);
    t.commit();

    auto dia = [&](bool entrada, int registro) { return (entrada ? entradas : saidas).dia(registro); };
    for (Movimento &m : semProduto) {
        const qint32 d = dia(m.entrada, m.registro);
        if (d == DatasDosDocumentos::Nenhum)
            continue;
        if (d != DatasDosDocumentos::SemData)
            m.data = QDate::fromJulianDay(d);
        r.semProduto << m;
    }
    r.datadas.reserve(lidas.size());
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
        r.datadas.push_back(l);
        r.datadas.back().dia = d;
    }
    std::sort(r.datadas.begin(), r.datadas.end(), [](const Linha &a, const Linha &b) {
        return std::make_tuple(a.produto, a.dia, !a.entrada, a.registro, a.item)
               < std::make_tuple(b.produto, b.dia, !b.entrada, b.registro, b.item);
    });
    ordenaForaDoSaldo(r.semData, r.semProduto);
    return r;
}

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
    return saldos(leSaldos(conexao, ate).datadas);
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

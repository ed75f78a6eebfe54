#include "reports/RelatoriosEstoque.h"

#include "movements/Estoque.h"
#include "platform/data/Formatos.h"
#include "platform/fb/Connection.h"

#include <QHash>
#include <QSet>

#include <map>

namespace reports {

using estoque::Movimento;
using estoque::Saldo;
using relatorio::Alinhamento;
using relatorio::Coluna;
using relatorio::Definicao;
using relatorio::Total;

namespace {

constexpr Alinhamento C = Alinhamento::Centro;
constexpr Alinhamento E = Alinhamento::Esquerda;
constexpr Alinhamento D = Alinhamento::Direita;
const QString Dec = relatorio::FormatoDecimal;
const QString Data = relatorio::FormatoData;
const QString Cod3 = QStringLiteral("000");
const QString Cod6 = QStringLiteral("000000");

Coluna col(const char16_t *titulo, const char *campo, Alinhamento a, double esquerda, double largura,
           const QString &formato = QString())
{
    return Coluna{QString::fromUtf16(titulo), QString::fromLatin1(campo), a, esquerda, largura, formato};
}

Total total(const char *nome, const char *campo, double esquerda, double largura)
{
    return Total{QString::fromLatin1(nome), QString::fromLatin1(campo), esquerda, largura};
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
    fb::ResultSet resultado() { return std::move(m_rs); }

private:
    fb::ResultSet m_rs;
};

fb::Value dec(qint64 c)
{
    return fb::Value::decimal(c);
}

fb::Value decOuNulo(const std::optional<qint64> &c)
{
    return c ? fb::Value::decimal(*c) : fb::Value();
}

struct Produto
{
    int codigo = 0;
    QString nome;
    std::optional<int> grupo;
    QString nomeGrupo;
    QString unidade;
    std::optional<qint64> minimo, maximo;
};

// Products by group (those without a group last), then by code.
QVector<Produto> produtos(fb::Connection &c, const ParametrosEstoque &p)
{
    QString sql = QStringLiteral("SELECT P.I_PRODUTO, P.PRODUTO, P.I_GRUPO, G.GRUPO, P.UNIDADE, "
                                 "P.N_ESTOQUEMINIMO, P.N_ESTOQUEMAXIMO FROM PRODUTOS P "
                                 "LEFT JOIN GRUPOSPRODUTOS G ON G.I_GRUPO = P.I_GRUPO");
    fb::Params params;
    if (p.grupo) {
        sql += QStringLiteral(" WHERE P.I_GRUPO = ?");
        params << *p.grupo;
    }
    sql += QStringLiteral(" ORDER BY P.I_GRUPO NULLS LAST, P.I_PRODUTO");
    QVector<Produto> r;
    fb::Cursor cur = c.open(sql, params);
    while (cur.next()) {
        const auto &v = cur.values();
        Produto pr;
        pr.codigo = int(v.at(0).toInt());
        pr.nome = v.at(1).toString();
        if (!v.at(2).isNull())
            pr.grupo = int(v.at(2).toInt());
        pr.nomeGrupo = v.at(3).toString();
        pr.unidade = v.at(4).toString();
        if (!v.at(5).isNull())
            pr.minimo = v.at(5).toCents();
        if (!v.at(6).isNull())
            pr.maximo = v.at(6).toCents();
        r << pr;
    }
    return r;
}

QHash<QString, QString> nomes(fb::Connection &c, const QString &sql)
{
    QHash<QString, QString> r;
    const fb::ResultSet rs = c.select(sql);
    for (int i = 0; i < rs.size(); ++i)
        r.insert(rs.at(i, 0).toString(), rs.at(i, 1).toString());
    return r;
}

QString codigo6(int n)
{
    return formatos::inteiro(Cod6, n);
}

QString documento(const Movimento &m)
{
    return QStringLiteral("%1 %2/%3")
        .arg(m.entrada ? QStringLiteral("Entrada") : QStringLiteral("Saída"), codigo6(m.registro))
        .arg(m.item);
}

QString semDataOuProduto(const Movimento &m, const char16_t *motivo)
{
    return QStringLiteral("%1 (%2)").arg(documento(m), QString::fromUtf16(motivo));
}

std::optional<int> grupoDe(const QHash<int, Produto> &porCodigo, int produto)
{
    const auto it = porCodigo.constFind(produto);
    return it == porCodigo.constEnd() ? std::nullopt : it->grupo;
}

// ---- Posição do Estoque ----

Definicao posicao(const ParametrosEstoque &p)
{
    Definicao d;
    d.classe = QStringLiteral("TFrm_PosicaoEstoque");
    d.fonte = 6;
    d.colunas = {col(u"Código", "I_PRODUTO", C, 0, 15.9, Cod6),
                 col(u"Produto", "PRODUTO", E, 16.9, 78.0),
                 col(u"Grupo", "I_GRUPO", C, 95.9, 11.0, Cod3),
                 col(u"Unidade", "UNIDADE", E, 107.9, 18.0),
                 col(u"Saldo", "N_SALDO", D, 126.9, 22.0, Dec),
                 col(u"Custo Médio", "N_MEDIO", D, 149.9, 22.0, Dec),
                 col(u"Valor do Saldo", "N_VALOR", D, 172.9, 26.0, Dec),
                 col(u"Estoque Mínimo", "N_MINIMO", D, 199.9, 22.0, Dec),
                 col(u"Estoque Máximo", "N_MAXIMO", D, 222.9, 22.0, Dec),
                 col(u"Situação", "SITUACAO", E, 245.9, 31.0)};
    d.totais = {total("T1", "N_VALORTOTAL", 172.9, 26.0)};
    d.dados = [p](fb::Connection &c) {
        Tabela t({"I_PRODUTO", "PRODUTO", "I_GRUPO", "UNIDADE", "N_SALDO", "N_MEDIO", "N_VALOR", "N_MINIMO",
                  "N_MAXIMO", "SITUACAO", "N_VALORTOTAL"});
        const estoque::Linhas h = estoque::leSaldos(c, p.data);
        const QHash<int, Saldo> s = estoque::saldos(h.datadas);
        const QVector<Produto> lista = produtos(c, p);
        QHash<int, Produto> porCodigo;
        __int128 somaGrupo = 0;
        bool temGrupo = false;
        std::optional<int> grupoAtual;
        QString nomeGrupoAtual;
        auto fechaGrupo = [&] {
            if (!temGrupo)
                return;
            t.linha();
            t.poe("I_GRUPO", grupoAtual ? fb::Value(*grupoAtual) : fb::Value());
            t.poe("PRODUTO", grupoAtual ? QStringLiteral("TOTAL DO GRUPO %1").arg(nomeGrupoAtual)
                                        : QStringLiteral("TOTAL DOS PRODUTOS SEM GRUPO"));
            t.poe("N_VALOR", dec(estoque::confereLimite(somaGrupo, QStringLiteral("O valor do grupo"))));
            somaGrupo = 0;
        };
        __int128 somaGeral = 0;
        for (const Produto &pr : lista) {
            porCodigo.insert(pr.codigo, pr);
            const Saldo sd = s.value(pr.codigo);
            if (p.soComSaldo && sd.quant == 0)
                continue;
            const bool abaixo = pr.minimo && sd.quant < *pr.minimo;
            if (p.soAbaixoMinimo && !abaixo)
                continue;
            if (!temGrupo || grupoAtual != pr.grupo) {
                fechaGrupo();
                temGrupo = true;
                grupoAtual = pr.grupo;
                nomeGrupoAtual = pr.nomeGrupo;
            }
            t.linha();
            t.poe("I_PRODUTO", pr.codigo);
            t.poe("PRODUTO", pr.nome);
            t.poe("I_GRUPO", pr.grupo ? fb::Value(*pr.grupo) : fb::Value());
            t.poe("UNIDADE", pr.unidade);
            t.poe("N_SALDO", dec(sd.quant));
            t.poe("N_MEDIO", dec(sd.custoMedio()));
            t.poe("N_VALOR", dec(sd.valor));
            t.poe("N_VALORTOTAL", dec(sd.valor));
            t.poe("N_MINIMO", decOuNulo(pr.minimo));
            t.poe("N_MAXIMO", decOuNulo(pr.maximo));
            QString situacao;
            if (sd.quant < 0)
                situacao = QStringLiteral("SALDO NEGATIVO");
            else if (abaixo)
                situacao = QStringLiteral("ABAIXO DO MÍNIMO");
            else if (pr.maximo && sd.quant > *pr.maximo)
                situacao = QStringLiteral("ACIMA DO MÁXIMO");
            t.poe("SITUACAO", situacao);
            somaGrupo += sd.valor;
            somaGeral += sd.valor;
        }
        fechaGrupo();
        estoque::confereLimite(somaGeral, QStringLiteral("O valor total do estoque"));
        // Lines that cannot count: listed, never summed.
        for (const Movimento &m : h.semData) {
            if (p.grupo && grupoDe(porCodigo, m.produto) != p.grupo)
                continue;
            t.linha();
            t.poe("I_PRODUTO", m.produto);
            t.poe("PRODUTO", semDataOuProduto(m, u"documento sem data"));
            t.poe("N_SALDO", dec(m.entrada ? m.quant : -m.quant));
            t.poe("SITUACAO", QStringLiteral("SEM DATA"));
        }
        if (!p.grupo)
            for (const Movimento &m : h.semProduto) {
                t.linha();
                t.poe("PRODUTO", semDataOuProduto(m, u"item sem produto"));
                t.poe("N_SALDO", dec(m.entrada ? m.quant : -m.quant));
                t.poe("SITUACAO", QStringLiteral("SEM PRODUTO"));
            }
        return t.resultado();
    };
    return d;
}

// ---- Ficha de Estoque ----

Definicao ficha(const ParametrosEstoque &p)
{
    Definicao d;
    d.classe = QStringLiteral("TFrm_FichaEstoque");
    d.fonte = 6;
    d.colunas = {col(u"Data", "D_DATA", C, 0, 15.9, Data),
                 col(u"Documento", "DOCUMENTO", E, 16.9, 26.0),
                 col(u"Histórico", "HISTORICO", E, 43.9, 85.0),
                 col(u"Entrada", "N_ENTRADA", D, 129.9, 20.0, Dec),
                 col(u"Saída", "N_SAIDA", D, 150.9, 20.0, Dec),
                 col(u"Valor", "N_VALORMOV", D, 171.9, 24.0, Dec),
                 col(u"Saldo", "N_SALDO", D, 196.9, 22.0, Dec),
                 col(u"Custo Médio", "N_MEDIO", D, 219.9, 22.0, Dec),
                 col(u"Valor do Saldo", "N_VALOR", D, 242.9, 34.0, Dec)};
    d.totais = {total("T1", "N_ENTRADA", 129.9, 20.0), total("T2", "N_SAIDA", 150.9, 20.0)};
    d.dados = [p](fb::Connection &c) {
        Tabela t({"D_DATA", "DOCUMENTO", "HISTORICO", "N_ENTRADA", "N_SAIDA", "N_VALORMOV", "N_SALDO", "N_MEDIO",
                  "N_VALOR"});
        estoque::Filtro f;
        f.produto = *p.produto;
        f.ate = p.ate;
        f.colunas = estoque::Filtro::Colunas::Detalhes;
        const estoque::Historico h = estoque::le(c, f);
        const auto fornecedores =
            nomes(c, QStringLiteral("SELECT IDFORNECEDOR, FORNECEDOR FROM FORNECEDORES"));
        const auto requisitantes =
            nomes(c, QStringLiteral("SELECT IDREQUISITANTE, REQUISITANTE FROM REQUISITANTES"));
        const auto setores = nomes(c, QStringLiteral("SELECT IDSETOR, SETOR FROM SETORES"));
        auto saldo = [&t](const QDate &data, const QString &texto, const Saldo &s) {
            t.linha();
            t.poe("D_DATA", data);
            t.poe("HISTORICO", texto);
            t.poe("N_SALDO", dec(s.quant));
            t.poe("N_MEDIO", dec(s.custoMedio()));
            t.poe("N_VALOR", dec(s.valor));
        };
        Saldo s;
        int i = 0;
        for (; i < h.movimentos.size() && h.movimentos.at(i).data < p.de; ++i)
            estoque::aplica(s, h.movimentos.at(i));
        saldo(p.de, QStringLiteral("SALDO ANTERIOR"), s);
        for (; i < h.movimentos.size(); ++i) {
            const Movimento &m = h.movimentos.at(i);
            const estoque::Lancamento l = estoque::aplica(s, m);
            QString hist;
            if (m.entrada)
                hist = QStringLiteral("Fornecedor: %1 - NF %2")
                           .arg(fornecedores.value(m.pessoa, m.pessoa), m.documento);
            else
                hist = QStringLiteral("Requisitante: %1 - Setor: %2")
                           .arg(requisitantes.value(m.pessoa, m.pessoa), setores.value(m.setor, m.setor));
            if (s.quant < 0)
                hist += QStringLiteral(" [SALDO NEGATIVO]");
            if (l.baixaResiduo)
                hist += QStringLiteral(" [baixa do resíduo]");
            t.linha();
            t.poe("D_DATA", m.data);
            t.poe("DOCUMENTO", documento(m));
            t.poe("HISTORICO", hist);
            t.poe(m.entrada ? "N_ENTRADA" : "N_SAIDA", dec(m.quant));
            t.poe("N_VALORMOV", dec(l.valor));
            t.poe("N_SALDO", dec(s.quant));
            t.poe("N_MEDIO", dec(s.custoMedio()));
            t.poe("N_VALOR", dec(s.valor));
        }
        saldo(p.ate, QStringLiteral("SALDO FINAL"), s);
        for (const Movimento &m : h.semData) {
            t.linha();
            t.poe("DOCUMENTO", documento(m));
            t.poe("HISTORICO", QStringLiteral("SEM DATA: fora do saldo"));
            t.poe(m.entrada ? "N_ENTRADA" : "N_SAIDA", dec(m.quant));
        }
        return t.resultado();
    };
    return d;
}

// ---- Movimentação Mensal ----

struct Mes
{
    QDate primeiro, ultimo;
};

Mes mesDe(const QDate &dia)
{
    const QDate primeiro(dia.year(), dia.month(), 1);
    return {primeiro, primeiro.addMonths(1).addDays(-1)};
}

// Values of a group in a month, summed over its products.
struct ValoresMes
{
    __int128 anterior = 0, entradas = 0, saidas = 0, atual = 0;
};

Definicao mensal(const ParametrosEstoque &p)
{
    Definicao d;
    d.classe = QStringLiteral("TFrm_MovimentacaoMensal");
    d.colunas = {col(u"Código", "I_GRUPO", C, 0, 15.9, Cod3),
                 col(u"Grupo", "GRUPO", E, 16.9, 100.0),
                 col(u"Saldo Anterior", "N_ANTERIOR", D, 117.9, 38.0, Dec),
                 col(u"Entradas", "N_ENTRADAS", D, 156.9, 38.0, Dec),
                 col(u"Saídas", "N_SAIDAS", D, 195.9, 38.0, Dec),
                 col(u"Saldo Atual", "N_ATUAL", D, 234.9, 42.0, Dec)};
    d.totais = {total("T1", "N_ANTERIOR", 117.9, 38.0), total("T2", "N_ENTRADAS", 156.9, 38.0),
                total("T3", "N_SAIDAS", 195.9, 38.0), total("T4", "N_ATUAL", 234.9, 42.0)};
    d.dados = [p](fb::Connection &c) {
        const Mes mes = mesDe(p.mes);
        const estoque::Linhas h = estoque::leSaldos(c, mes.ultimo);
        const qint64 primeiroDia = mes.primeiro.toJulianDay();
        QHash<int, Produto> porCodigo;
        for (const Produto &pr : produtos(c, ParametrosEstoque{}))
            porCodigo.insert(pr.codigo, pr);
        // Groups by code; products without a group (or unknown) under -1.
        std::map<int, ValoresMes> grupos;
        const fb::ResultSet g = c.select(QStringLiteral("SELECT I_GRUPO, GRUPO FROM GRUPOSPRODUTOS ORDER BY I_GRUPO"));
        QHash<int, QString> nomeGrupo;
        for (int i = 0; i < g.size(); ++i) {
            const int codigo = int(g.at(i, 0).toInt());
            nomeGrupo.insert(codigo, g.at(i, 1).toString());
            grupos[codigo];
        }
        int produtoAtual = 0;
        bool temProduto = false;
        bool abertoNoMes = false;  // the opening balance of the product is taken
        Saldo s;
        ValoresMes *v = nullptr;
        auto fecha = [&] {
            if (!temProduto)
                return;
            if (!abertoNoMes)
                v->anterior += s.valor;
            v->atual += s.valor;
        };
        for (const estoque::Linha &m : h.datadas) {
            if (!temProduto || m.produto != produtoAtual) {
                fecha();
                temProduto = true;
                produtoAtual = m.produto;
                s = Saldo{};
                abertoNoMes = false;
                v = &grupos[grupoDe(porCodigo, m.produto).value_or(-1)];
            }
            if (m.dia >= primeiroDia && !abertoNoMes) {
                v->anterior += s.valor;
                abertoNoMes = true;
            }
            const estoque::Lancamento l = estoque::aplica(s, m);
            if (m.dia >= primeiroDia) {
                if (m.entrada)
                    v->entradas += l.valor;
                else
                    v->saidas += l.valor;
            }
        }
        fecha();
        Tabela t({"I_GRUPO", "GRUPO", "N_ANTERIOR", "N_ENTRADAS", "N_SAIDAS", "N_ATUAL"});
        const QString limite = QStringLiteral("O valor de um grupo");
        for (const auto &[codigo, val] : grupos) {
            if (p.grupo && codigo != *p.grupo)
                continue;
            if (codigo == -1 && val.anterior == 0 && val.entradas == 0 && val.saidas == 0 && val.atual == 0)
                continue;
            t.linha();
            if (codigo >= 0) {
                t.poe("I_GRUPO", codigo);
                t.poe("GRUPO", nomeGrupo.value(codigo));
            } else {
                t.poe("GRUPO", QStringLiteral("SEM GRUPO"));
            }
            t.poe("N_ANTERIOR", dec(estoque::confereLimite(val.anterior, limite)));
            t.poe("N_ENTRADAS", dec(estoque::confereLimite(val.entradas, limite)));
            t.poe("N_SAIDAS", dec(estoque::confereLimite(val.saidas, limite)));
            t.poe("N_ATUAL", dec(estoque::confereLimite(val.atual, limite)));
        }
        return t.resultado();
    };
    return d;
}

Definicao mensalSetores(const ParametrosEstoque &p)
{
    Definicao d;
    d.classe = QStringLiteral("TFrm_MovimentacaoMensalSetores");
    d.colunas = {col(u"Movimento", "MOVIMENTO", E, 0, 30.0),
                 col(u"Código", "CODIGO", C, 31.0, 16.0),
                 col(u"Tipo de Operação / Setor", "DESCRICAO", E, 48.0, 150.0),
                 col(u"Valor", "N_VALOR", D, 199.0, 40.0, Dec)};
    d.dados = [p](fb::Connection &c) {
        const Mes mes = mesDe(p.mes);
        estoque::Filtro f;
        f.ate = mes.ultimo;
        f.colunas = estoque::Filtro::Colunas::Operacoes;
        const estoque::Historico h = estoque::le(c, f);
        QSet<int> doGrupo;
        if (p.grupo)
            for (const Produto &pr : produtos(c, p))
                doGrupo.insert(pr.codigo);
        std::map<int, __int128> porTipo;          // -1: without type
        std::map<QString, __int128> porSetor;     // "": without sector
        QHash<int, Saldo> saldos;
        for (const Movimento &m : h.movimentos) {
            const estoque::Lancamento l = estoque::aplica(saldos[m.produto], m);
            if (m.data < mes.primeiro || (p.grupo && !doGrupo.contains(m.produto)))
                continue;
            if (m.entrada)
                porTipo[m.tipo.value_or(-1)] += l.valor;
            else
                porSetor[m.setor] += l.valor;
        }
        const auto tipos = nomes(c, QStringLiteral("SELECT I_TIPO, TIPO FROM TIPOOPERACAO"));
        const auto setores = nomes(c, QStringLiteral("SELECT IDSETOR, SETOR FROM SETORES"));
        Tabela t({"MOVIMENTO", "CODIGO", "DESCRICAO", "N_VALOR"});
        const QString limite = QStringLiteral("O valor do mês");
        __int128 soma = 0;
        for (const auto &[tipo, valor] : porTipo) {
            t.linha();
            t.poe("MOVIMENTO", QStringLiteral("Entradas"));
            if (tipo >= 0) {
                t.poe("CODIGO", formatos::inteiro(Cod3, tipo));
                t.poe("DESCRICAO", tipos.value(QString::number(tipo)));
            } else {
                t.poe("DESCRICAO", QStringLiteral("SEM TIPO DE OPERAÇÃO"));
            }
            t.poe("N_VALOR", dec(estoque::confereLimite(valor, limite)));
            soma += valor;
        }
        t.linha();
        t.poe("MOVIMENTO", QStringLiteral("Entradas"));
        t.poe("DESCRICAO", QStringLiteral("TOTAL DAS ENTRADAS"));
        t.poe("N_VALOR", dec(estoque::confereLimite(soma, limite)));
        soma = 0;
        for (const auto &[setor, valor] : porSetor) {
            t.linha();
            t.poe("MOVIMENTO", QStringLiteral("Saídas"));
            t.poe("CODIGO", setor);
            t.poe("DESCRICAO", setor.isEmpty() ? QStringLiteral("SEM SETOR") : setores.value(setor));
            t.poe("N_VALOR", dec(estoque::confereLimite(valor, limite)));
            soma += valor;
        }
        t.linha();
        t.poe("MOVIMENTO", QStringLiteral("Saídas"));
        t.poe("DESCRICAO", QStringLiteral("TOTAL DAS SAÍDAS"));
        t.poe("N_VALOR", dec(estoque::confereLimite(soma, limite)));
        return t.resultado();
    };
    return d;
}

// ---- Reposição ----

Definicao reposicao(const ParametrosEstoque &p)
{
    Definicao d;
    d.classe = QStringLiteral("TFrm_Reposicao");
    d.fonte = 6;
    d.colunas = {col(u"Código", "I_PRODUTO", C, 0, 15.9, Cod6),
                 col(u"Produto", "PRODUTO", E, 16.9, 76.0),
                 col(u"Grupo", "I_GRUPO", C, 93.9, 11.0, Cod3),
                 col(u"Unidade", "UNIDADE", E, 105.9, 18.0),
                 col(u"Saldo", "N_SALDO", D, 124.9, 22.0, Dec),
                 col(u"Estoque Mínimo", "N_MINIMO", D, 147.9, 22.0, Dec),
                 col(u"Estoque Máximo", "N_MAXIMO", D, 170.9, 22.0, Dec),
                 col(u"A Repor", "N_REPOR", D, 193.9, 22.0, Dec),
                 col(u"Último Unitário", "N_UNITARIO", D, 216.9, 26.0, Dec),
                 col(u"Valor Estimado", "N_ESTIMADO", D, 243.9, 33.0, Dec)};
    d.totais = {total("T1", "N_ESTIMADO", 243.9, 33.0)};
    d.dados = [p](fb::Connection &c) {
        estoque::Filtro f;
        f.ate = p.data;
        f.colunas = estoque::Filtro::Colunas::Operacoes;
        const estoque::Historico h = estoque::le(c, f);
        QHash<int, Saldo> saldos;
        QHash<int, qint64> ultimoUnitario;
        for (const Movimento &m : h.movimentos) {
            estoque::aplica(saldos[m.produto], m);
            if (m.entrada)
                ultimoUnitario.insert(m.produto, m.unitario);
        }
        Tabela t({"I_PRODUTO", "PRODUTO", "I_GRUPO", "UNIDADE", "N_SALDO", "N_MINIMO", "N_MAXIMO", "N_REPOR",
                  "N_UNITARIO", "N_ESTIMADO"});
        for (const Produto &pr : produtos(c, p)) {
            const Saldo s = saldos.value(pr.codigo);
            if (!pr.minimo || s.quant > *pr.minimo)
                continue;
            // Up to the maximum; to the minimum when there is no maximum.
            const qint64 alvo = pr.maximo ? *pr.maximo : *pr.minimo;
            const qint64 repor = std::max<qint64>(0, estoque::confereLimite(__int128(alvo) - s.quant,
                                                                            QStringLiteral("A quantidade a repor")));
            t.linha();
            t.poe("I_PRODUTO", pr.codigo);
            t.poe("PRODUTO", pr.nome);
            t.poe("I_GRUPO", pr.grupo ? fb::Value(*pr.grupo) : fb::Value());
            t.poe("UNIDADE", pr.unidade);
            t.poe("N_SALDO", dec(s.quant));
            t.poe("N_MINIMO", decOuNulo(pr.minimo));
            t.poe("N_MAXIMO", decOuNulo(pr.maximo));
            t.poe("N_REPOR", dec(repor));
            if (ultimoUnitario.contains(pr.codigo)) {
                const qint64 u = ultimoUnitario.value(pr.codigo);
                t.poe("N_UNITARIO", dec(u));
                t.poe("N_ESTIMADO", dec(estoque::confereLimite(
                                        estoque::divideArredondando(__int128(repor) * u, 100),
                                        QStringLiteral("O valor estimado"))));
            }
        }
        return t.resultado();
    };
    return d;
}

// ---- Folha de contagem do inventário ----

Definicao contagem(const ParametrosEstoque &p)
{
    Definicao d;
    d.classe = QStringLiteral("TFrm_FolhaContagem");
    d.colunas = {col(u"Código", "I_PRODUTO", C, 0, 15.9, Cod6),
                 col(u"Produto", "PRODUTO", E, 16.9, 120.0),
                 col(u"Unidade", "UNIDADE", E, 137.9, 25.0),
                 col(u"Saldo", "N_SALDO", D, 163.9, 30.0, Dec),
                 col(u"Contagem", "CONTAGEM", E, 199.9, 60.0)};
    d.dados = [p](fb::Connection &c) {
        const QHash<int, Saldo> s = estoque::saldosAte(c, p.data);
        Tabela t({"I_PRODUTO", "PRODUTO", "UNIDADE", "N_SALDO", "CONTAGEM"});
        bool primeiro = true;
        std::optional<int> grupo;
        for (const Produto &pr : produtos(c, p)) {
            if (primeiro || pr.grupo != grupo) {
                primeiro = false;
                grupo = pr.grupo;
                t.linha();
                t.poe("PRODUTO", pr.grupo ? QStringLiteral("GRUPO %1 - %2")
                                                .arg(formatos::inteiro(Cod3, *pr.grupo), pr.nomeGrupo)
                                          : QStringLiteral("PRODUTOS SEM GRUPO"));
            }
            t.linha();
            t.poe("I_PRODUTO", pr.codigo);
            t.poe("PRODUTO", pr.nome);
            t.poe("UNIDADE", pr.unidade);
            t.poe("N_SALDO", dec(s.value(pr.codigo).quant));
            t.poe("CONTAGEM", QStringLiteral("______________________________"));
        }
        return t.resultado();
    };
    return d;
}

QString dataTexto(const QDate &d)
{
    return formatos::data(d);
}

} // namespace

const QVector<RelatorioEstoque> &relatoriosEstoque()
{
    static const QVector<RelatorioEstoque> r = {
        {QStringLiteral("posicao-estoque"), QStringLiteral("Posição do Estoque"), TipoEstoque::Posicao},
        {QStringLiteral("ficha-estoque"), QStringLiteral("Ficha de Estoque"), TipoEstoque::Ficha},
        {QStringLiteral("movimentacao-mensal"), QStringLiteral("Movimentação Mensal do Almoxarifado"),
         TipoEstoque::Mensal},
        {QStringLiteral("movimentacao-mensal-setores"),
         QStringLiteral("Movimentação Mensal por Operação e Setor"), TipoEstoque::MensalSetores},
        {QStringLiteral("reposicao"), QStringLiteral("Reposição"), TipoEstoque::Reposicao},
        {QStringLiteral("folha-contagem"), QStringLiteral("Folha de Contagem do Inventário"),
         TipoEstoque::Contagem},
    };
    return r;
}

Definicao definicaoEstoque(TipoEstoque tipo, const ParametrosEstoque &p, QString *titulo)
{
    QString nome;
    for (const RelatorioEstoque &r : relatoriosEstoque())
        if (r.tipo == tipo)
            nome = r.menu;
    QString t;
    Definicao d;
    switch (tipo) {
    case TipoEstoque::Posicao:
        d = posicao(p);
        t = QStringLiteral("%1 em %2").arg(nome, dataTexto(p.data));
        break;
    case TipoEstoque::Ficha:
        if (!p.produto)
            throw fb::Error(QStringLiteral("Informe o produto da ficha de estoque."));
        if (!p.de.isValid() || !p.ate.isValid() || p.de > p.ate)
            throw fb::Error(QStringLiteral("Informe um período válido para a ficha de estoque."));
        d = ficha(p);
        t = QStringLiteral("%1 - Produto %2 - %3 a %4")
                .arg(nome, codigo6(*p.produto), dataTexto(p.de), dataTexto(p.ate));
        break;
    case TipoEstoque::Mensal:
    case TipoEstoque::MensalSetores:
        if (!p.mes.isValid())
            throw fb::Error(QStringLiteral("Informe o mês do relatório."));
        d = tipo == TipoEstoque::Mensal ? mensal(p) : mensalSetores(p);
        t = QStringLiteral("%1 - %2").arg(nome, p.mes.toString(QStringLiteral("MM/yyyy")));
        break;
    case TipoEstoque::Reposicao:
        d = reposicao(p);
        t = QStringLiteral("%1 em %2").arg(nome, dataTexto(p.data));
        break;
    case TipoEstoque::Contagem:
        d = contagem(p);
        t = QStringLiteral("%1 em %2").arg(nome, dataTexto(p.data));
        break;
    }
    if (titulo)
        *titulo = t;
    return d;
}

} // namespace reports

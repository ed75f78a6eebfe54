/*
 * Builds the stock report definitions, whose dados lambdas compute rows in memory instead of
 * running a report query. Each lambda reads the product register through cadastro() and movement
 * lines through estoque, applies them per product with estoque::aplica, and writes rows into a
 * montagem::Tabela. Amounts and quantities are integers in hundredths and are summed in __int128.
 * Sums pass through estoque::confereLimite before being narrowed into a column. Lines whose
 * product is missing or unregistered are listed by descricaoSemProduto, and only when no group
 * filter is set. definicaoEstoque picks the report for a TipoEstoque, checks its parameters and
 * builds its title; relatoriosEstoque, opcoesEstoque and exercicioEstoque describe each report's
 * name, command-line options and header line.
 */
#include "reports/RelatoriosEstoque.h"

#include "app/uTotal.h"
#include "reports/Montagem.h"
#include "reports/RelatoriosRequisicoes.h"

#include "movements/Estoque.h"
#include "platform/data/Formatos.h"
#include "platform/fb/Connection.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>

namespace reports {

using estoque::Movimento;
using estoque::Saldo;
using relatorio::Alinhamento;
using relatorio::Definicao;

namespace {

// One-letter alignments, to keep the column tables short.
constexpr Alinhamento C = Alinhamento::Centro;
constexpr Alinhamento E = Alinhamento::Esquerda;
constexpr Alinhamento D = Alinhamento::Direita;
const QString Dec = relatorio::FormatoDecimal;
const QString Data = relatorio::FormatoData;
// Zero-padding patterns for formatos::inteiro: Cod6 turns 7 into "000007", and Cod3 turns 5 into
// "005".
const QString Cod3 = QStringLiteral("000");
const QString Cod6 = QStringLiteral("000000");

using montagem::col;
using montagem::Tabela;
using montagem::total;

// Turns an integer count of hundredths, as toCents reads them, into a decimal report value.
fb::Value dec(qint64 c)
{
    return fb::Value::decimal(c);
}

// An absent limit becomes a null value, so the column stays blank rather than showing zero.
fb::Value decOuNulo(const std::optional<qint64> &c)
{
    return c ? fb::Value::decimal(*c) : fb::Value();
}

// minimo and maximo stay empty when the database column is null.
struct Produto
{
    int codigo = 0;
    QString nome;
    std::optional<int> grupo;
    QString nomeGrupo;
    QString unidade;
    std::optional<qint64> minimo, maximo;

    // A maximum of 0 is no maximum.
    std::optional<qint64> maximoEfetivo() const { return maximo && *maximo > 0 ? maximo : std::nullopt; }
};

struct Cadastro
{
    QVector<Produto> lista;         // those the report shows (of the group asked), by group then code
    QHash<int, Produto> todos;      // every registered product
};

// Without a group parameter, no query runs. With one, a count of 0 throws fb::Error.
void confereGrupo(fb::Connection &c, const ParametrosEstoque &p)
{
    if (p.grupo
        && c.select(QStringLiteral("SELECT COUNT(*) FROM GRUPOSPRODUTOS WHERE I_GRUPO = ?"), {*p.grupo}).at(0, 0).toInt()
               == 0)
        throw fb::Error(QStringLiteral("Grupo %1 não cadastrado.").arg(*p.grupo));
}

// Products by group (those without a group last), then by code. An unknown
// group is an error, not an empty report.
Cadastro cadastro(fb::Connection &c, const ParametrosEstoque &p)
{
    confereGrupo(c, p);
    Cadastro r;
    // The group order with NULLS LAST is what the group breaks in posicao and contagem rely on.
    fb::Cursor cur = c.open(QStringLiteral("SELECT P.I_PRODUTO, P.PRODUTO, P.I_GRUPO, G.GRUPO, P.UNIDADE, "
                                           "P.N_ESTOQUEMINIMO, P.N_ESTOQUEMAXIMO FROM PRODUTOS P "
                                           "LEFT JOIN GRUPOSPRODUTOS G ON G.I_GRUPO = P.I_GRUPO "
                                           "ORDER BY P.I_GRUPO NULLS LAST, P.I_PRODUTO"));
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
        r.todos.insert(pr.codigo, pr);
        // Compares optionals, so a product without a group never matches a group parameter.
        if (!p.grupo || pr.grupo == p.grupo)
            r.lista << pr;
    }
    return r;
}

// Maps the first column, as text, to the second; a repeated key keeps the last row. Text keys let
// string codes and numbers converted with QString::number share one map type.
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

// An exit of register 15, item 3 reads "Saída 000015/3".
QString documento(const Movimento &m)
{
    return QStringLiteral("%1 %2/%3")
        .arg(m.entrada ? QStringLiteral("Entrada") : QStringLiteral("Saída"), codigo6(m.registro))
        .arg(m.item);
}

QString semData(const Movimento &m)
{
    return QStringLiteral("%1 (documento sem data)").arg(documento(m));
}

// The average cost goes out as text from estoque::textoMedia, which is why the N_MEDIO columns
// carry no format.
fb::Value media(const Saldo &s)
{
    return fb::Value(estoque::textoMedia(s.custoMedio()));
}

const QString SemProduto = QStringLiteral("SEM PRODUTO");

// The lines whose product is missing or not registered: every report lists
// them apart, the same way, and sums none of them. With `de`, only those
// dated from that day on (the month's).
QVector<Movimento> linhasSemProduto(const estoque::Linhas &h, const QHash<int, Produto> &todos,
                                    const std::optional<QDate> &de = std::nullopt)
{
    // With de set, an undated line is never taken, since its invalid date fails the check. Undated
    // lines of registered products are skipped here; posicao lists those separately.
    QVector<Movimento> r;
    auto entra = [&](const Movimento &m) {
        if (!de || (m.data.isValid() && m.data >= *de))
            r << m;
    };
    for (const Movimento &m : h.semProduto)
        entra(m);
    for (const Movimento &m : h.semData)
        if (!todos.contains(m.produto))
            entra(m);
    // Dated lines of unregistered products are turned into Movimento so that all lines are sorted
    // and described the same way.
    for (const estoque::Linha &l : h.datadas) {
        if (todos.contains(l.produto))
            continue;
        Movimento m;
        m.entrada = l.entrada;
        m.produto = l.produto;
        m.data = QDate::fromJulianDay(l.dia);
        m.registro = l.registro;
        m.item = l.item;
        m.quant = l.quant;
        m.total = l.total;
        entra(m);
    }
    // Entries first, then by register, then by item.
    std::sort(r.begin(), r.end(), [](const Movimento &a, const Movimento &b) {
        if (a.entrada != b.entrada)
            return a.entrada;
        return a.registro != b.registro ? a.registro < b.registro : a.item < b.item;
    });
    return r;
}

// "SEM PRODUTO: Entrada 000007/2 de 10/01/2025 (produto 000099 não cadastrado), quantidade 5,00, valor 12,00"
QString descricaoSemProduto(const Movimento &m)
{
    QString t = QStringLiteral("%1: %2").arg(SemProduto, documento(m));
    t += m.data.isValid() ? QStringLiteral(" de %1").arg(formatos::data(m.data)) : QStringLiteral(" sem data");
    t += m.temProduto ? QStringLiteral(" (produto %1 não cadastrado)").arg(codigo6(m.produto))
                      : QStringLiteral(" (item sem produto)");
    t += QStringLiteral(", quantidade %1").arg(estoque::texto(m.quant));
    // Only entries show a value; exits show their quantity alone.
    if (m.entrada)
        t += QStringLiteral(", valor %1").arg(estoque::texto(m.total));
    return t;
}

// ---- Posição do Estoque ----

Definicao posicao(const ParametrosEstoque &p)
{
    // Position at p.data, in register order, with a total line after each group and the undated
    // and unregistered lines last.
    Definicao d;
    d.classe = QStringLiteral("TFrm_PosicaoEstoque");
    d.fonte = 6;
    d.colunas = {col(u"Código", "I_PRODUTO", C, 0, 15.9, Cod6),
                 col(u"Produto", "PRODUTO", E, 16.9, 78.0),
                 col(u"Grupo", "I_GRUPO", C, 95.9, 11.0, Cod3),
                 col(u"Unidade", "UNIDADE", E, 107.9, 18.0),
                 col(u"Saldo", "N_SALDO", D, 126.9, 22.0, Dec),
                 col(u"Custo Médio", "N_MEDIO", D, 149.9, 22.0),
                 col(u"Valor do Saldo", "N_VALOR", D, 172.9, 26.0, Dec),
                 col(u"Estoque Mínimo", "N_MINIMO", D, 199.9, 22.0, Dec),
                 col(u"Estoque Máximo", "N_MAXIMO", D, 222.9, 22.0, Dec),
                 col(u"Situação", "SITUACAO", E, 248.9, 28.0)};
    // N_VALORTOTAL is filled only on product lines, so the group total lines, which fill only
    // N_VALOR, are not summed twice.
    d.totais = {total("T1", "N_VALORTOTAL", 172.9, 26.0)};
    // Only product lines get REGISTRO = 1; group totals and the undated and unregistered lines
    // leave it null.
    d.campoRegistro = QStringLiteral("REGISTRO");
    d.dados = [p](fb::Connection &c) {
        Tabela t({"I_PRODUTO", "PRODUTO", "I_GRUPO", "UNIDADE", "N_SALDO", "N_MEDIO", "N_VALOR", "N_MINIMO",
                  "N_MAXIMO", "SITUACAO", "N_VALORTOTAL", "REGISTRO"});
        const Cadastro cad = cadastro(c, p);
        const estoque::Linhas h = estoque::leSaldos(c, p.data);
        const QHash<int, Saldo> s = estoque::saldos(h.datadas);
        // Sums are kept in 128 bits so that overflow is caught by confereLimite before narrowing.
        __int128 somaGrupo = 0;
        bool temGrupo = false;
        std::optional<int> grupoAtual;
        QString nomeGrupoAtual;
        // Emits the total line for the group just ended and resets its sum. Nothing is emitted
        // before the first product shown, so a filtered-out group gets no empty total.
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
        for (const Produto &pr : cad.lista) {
            // A product with no lines gets a default Saldo.
            const Saldo sd = s.value(pr.codigo);
            // Only a zero quantity is skipped; negative balances stay.
            if (p.soComSaldo && sd.quant == 0)
                continue;
            // A minimum of 0 flags only negative balances, and a missing minimum flags nothing.
            const bool abaixo = pr.minimo && sd.quant < *pr.minimo;
            if (p.soAbaixoMinimo && !abaixo)
                continue;
            // Works because the list is sorted by group. Products without a group (nullopt) form
            // one last block.
            if (!temGrupo || grupoAtual != pr.grupo) {
                fechaGrupo();
                temGrupo = true;
                grupoAtual = pr.grupo;
                nomeGrupoAtual = pr.nomeGrupo;
            }
            t.linha();
            t.poe("REGISTRO", 1);
            t.poe("I_PRODUTO", pr.codigo);
            t.poe("PRODUTO", pr.nome);
            t.poe("I_GRUPO", pr.grupo ? fb::Value(*pr.grupo) : fb::Value());
            t.poe("UNIDADE", pr.unidade);
            t.poe("N_SALDO", dec(sd.quant));
            t.poe("N_MEDIO", media(sd));
            t.poe("N_VALOR", dec(sd.valor));
            t.poe("N_VALORTOTAL", dec(sd.valor));
            t.poe("N_MINIMO", decOuNulo(pr.minimo));
            t.poe("N_MAXIMO", decOuNulo(pr.maximo));
            QString situacao;
            // Checks run in order: a balance of -2,00 with a minimum of 10,00 reads "SALDO
            // NEGATIVO", not "ABAIXO DO MÍNIMO".
            if (sd.quant < 0)
                situacao = QStringLiteral("SALDO NEGATIVO");
            else if (abaixo)
                situacao = QStringLiteral("ABAIXO DO MÍNIMO");
            else if (pr.maximoEfetivo() && sd.quant > *pr.maximoEfetivo())
                situacao = QStringLiteral("ACIMA DO MÁXIMO");
            t.poe("SITUACAO", situacao);
            somaGrupo += sd.valor;
            somaGeral += sd.valor;
        }
        fechaGrupo();
        // Only the grand total is checked here; no grand-total line is written.
        estoque::confereLimite(somaGeral, QStringLiteral("O valor total do estoque"));
        // Lines that cannot count: listed, never summed.
        for (const Movimento &m : h.semData) {
            // Undated lines of registered products in the report's group, listed even when
            // soComSaldo or soAbaixoMinimo would hide the product. Exits are shown negative.
            const auto pr = cad.todos.constFind(m.produto);
            if (pr == cad.todos.constEnd() || (p.grupo && pr->grupo != p.grupo))
                continue;
            t.linha();
            t.poe("I_PRODUTO", m.produto);
            t.poe("PRODUTO", semData(m));
            t.poe("N_SALDO", dec(m.entrada ? m.quant : -m.quant));
            t.poe("SITUACAO", QStringLiteral("SEM DATA"));
        }
        // Unregistered lines have no group, so a group filter leaves them out.
        if (!p.grupo)
            for (const Movimento &m : linhasSemProduto(h, cad.todos)) {
                t.linha();
                t.poe("PRODUTO", descricaoSemProduto(m));
                t.poe("N_SALDO", dec(m.entrada ? m.quant : -m.quant));
                t.poe("SITUACAO", SemProduto);
            }
        return t.resultado();
    };
    return d;
}

// ---- Ficha de Estoque ----

Definicao ficha(const ParametrosEstoque &p)
{
    // One product's card from p.de to p.ate: a header line, the opening balance, each movement
    // with the running balance, the closing balance, then the undated lines.
    Definicao d;
    d.classe = QStringLiteral("TFrm_FichaEstoque");
    d.fonte = 6;
    d.colunas = {col(u"Data", "D_DATA", C, 0, 15.9, Data),
                 col(u"Documento", "DOCUMENTO", E, 16.9, 26.0),
                 col(u"Histórico", "HISTORICO", E, 43.9, 63.0),
                 col(u"Entrada", "N_ENTRADA", D, 107.9, 20.0, Dec),
                 col(u"Saída", "N_SAIDA", D, 128.9, 20.0, Dec),
                 col(u"Valor", "N_VALORMOV", D, 149.9, 24.0, Dec),
                 col(u"Ajuste de Custo", "N_AJUSTE", D, 174.9, 22.0, Dec),
                 col(u"Saldo", "N_SALDO", D, 197.9, 22.0, Dec),
                 col(u"Custo Médio", "N_MEDIO", D, 220.9, 22.0),
                 col(u"Valor do Saldo", "N_VALOR", D, 243.9, 33.0, Dec)};
    d.totais = {total("T1", "N_ENTRADA", 107.9, 20.0), total("T2", "N_SAIDA", 128.9, 20.0),
                total("T3", "N_AJUSTE", 174.9, 22.0)};
    d.campoRegistro = QStringLiteral("REGISTRO");
    // p.produto must be set; definicaoEstoque checks this before calling.
    d.dados = [p](fb::Connection &c) {
        Tabela t({"D_DATA", "DOCUMENTO", "HISTORICO", "N_ENTRADA", "N_SAIDA", "N_VALORMOV", "N_AJUSTE", "N_SALDO",
                  "N_MEDIO", "N_VALOR", "REGISTRO"});
        const fb::ResultSet pr = c.select(
            QStringLiteral("SELECT P.PRODUTO, P.UNIDADE, P.I_GRUPO, G.GRUPO FROM PRODUTOS P "
                           "LEFT JOIN GRUPOSPRODUTOS G ON G.I_GRUPO = P.I_GRUPO WHERE P.I_PRODUTO = ?"),
            {*p.produto});
        if (pr.isEmpty())
            throw fb::Error(QStringLiteral("Produto %1 não cadastrado.").arg(*p.produto));
        estoque::Filtro f;
        f.produto = *p.produto;
        // Lines before p.de are read too, to build the opening balance.
        f.ate = p.ate;
        f.colunas = estoque::Filtro::Colunas::Detalhes;
        const estoque::Historico h = estoque::le(c, f);
        const auto fornecedores =
            nomes(c, QStringLiteral("SELECT IDFORNECEDOR, FORNECEDOR FROM FORNECEDORES"));
        const auto requisitantes =
            nomes(c, QStringLiteral("SELECT IDREQUISITANTE, REQUISITANTE FROM REQUISITANTES"));
        const auto setores = nomes(c, QStringLiteral("SELECT IDSETOR, SETOR FROM SETORES"));
        // Which product the card is of, before anything else.
        t.linha();
        t.poe("DOCUMENTO", QStringLiteral("Produto %1").arg(codigo6(*p.produto)));
        t.poe("HISTORICO", QStringLiteral("%1 - Unidade: %2 - Grupo: %3")
                               .arg(pr.at(0, 0).toString(), pr.at(0, 1).toString(),
                                    pr.at(0, 2).isNull() ? QStringLiteral("sem grupo")
                                                         : QStringLiteral("%1 - %2").arg(
                                                               formatos::inteiro(Cod3, pr.at(0, 2).toInt()),
                                                               pr.at(0, 3).toString())));
        // Balance lines carry no REGISTRO and no movement amounts, so they add nothing to the
        // totals.
        auto saldo = [&t](const QDate &data, const QString &texto, const Saldo &s) {
            t.linha();
            t.poe("D_DATA", data);
            t.poe("HISTORICO", texto);
            t.poe("N_SALDO", dec(s.quant));
            t.poe("N_MEDIO", media(s));
            t.poe("N_VALOR", dec(s.valor));
        };
        Saldo s;
        int i = 0;
        // Relies on date order: the loop stops at the first movement dated p.de or later, and
        // everything from there on is shown.
        for (; i < h.movimentos.size() && h.movimentos.at(i).data < p.de; ++i)
            estoque::aplica(s, h.movimentos.at(i));
        saldo(p.de, QStringLiteral("SALDO ANTERIOR"), s);
        for (; i < h.movimentos.size(); ++i) {
            const Movimento &m = h.movimentos.at(i);
            // aplica updates s and returns the movement's value and any cost adjustment.
            const estoque::Lancamento l = estoque::aplica(s, m);
            QString hist;
            if (m.entrada) {
                // An unknown supplier code is shown as the code itself.
                hist = QStringLiteral("Fornecedor: %1").arg(fornecedores.value(m.pessoa, m.pessoa));
                if (!m.documento.trimmed().isEmpty())
                    hist += QStringLiteral(" - NF %1").arg(m.documento);
            } else {
                hist = QStringLiteral("Requisitante: %1 - Setor: %2")
                           .arg(requisitantes.value(m.pessoa, m.pessoa), setores.value(m.setor, m.setor));
            }
            // Checked after applying this movement, so the flag marks the movement that left the
            // balance negative.
            if (s.quant < 0)
                hist += QStringLiteral(" [SALDO NEGATIVO]");
            t.linha();
            t.poe("REGISTRO", 1);
            t.poe("D_DATA", m.data);
            t.poe("DOCUMENTO", documento(m));
            t.poe("HISTORICO", hist);
            t.poe(m.entrada ? "N_ENTRADA" : "N_SAIDA", dec(m.quant));
            t.poe("N_VALORMOV", dec(l.valor));
            // The adjustment is written only when nonzero, leaving the column blank otherwise.
            if (l.ajuste != 0)
                t.poe("N_AJUSTE", dec(l.ajuste));
            t.poe("N_SALDO", dec(s.quant));
            t.poe("N_MEDIO", media(s));
            t.poe("N_VALOR", dec(s.valor));
        }
        saldo(p.ate, QStringLiteral("SALDO FINAL"), s);
        // Undated movements are not applied to s; they are shown with their quantity only.
        for (const Movimento &m : h.semData) {
            t.linha();
            t.poe("REGISTRO", 1);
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

// Any day of February in a leap year gives the 1st to the 29th: one month ahead, then one day
// back.
Mes mesDe(const QDate &dia)
{
    const QDate primeiro(dia.year(), dia.month(), 1);
    return {primeiro, primeiro.addMonths(1).addDays(-1)};
}

// Values of a group in a month, summed over its products.
struct ValoresMes
{
    // 128-bit fields so that many products can be added before the limit check.
    __int128 anterior = 0, entradas = 0, saidas = 0, ajustes = 0, atual = 0;
};

// One row per group for the month: balance before the month, entries, exits, cost adjustments and
// closing balance, summed over the group's products.
Definicao mensal(const ParametrosEstoque &p)
{
    Definicao d;
    d.classe = QStringLiteral("TFrm_MovimentacaoMensal");
    d.colunas = {col(u"Código", "I_GRUPO", C, 0, 15.9, Cod3),
                 col(u"Grupo", "GRUPO", E, 16.9, 80.0),
                 col(u"Saldo Anterior", "N_ANTERIOR", D, 97.9, 35.0, Dec),
                 col(u"Entradas", "N_ENTRADAS", D, 133.9, 35.0, Dec),
                 col(u"Saídas", "N_SAIDAS", D, 169.9, 35.0, Dec),
                 col(u"Ajustes de Custo", "N_AJUSTES", D, 205.9, 35.0, Dec),
                 col(u"Saldo Atual", "N_ATUAL", D, 241.9, 35.0, Dec)};
    // The totals sum the groups only: lines without a product show their
    // value in the columns but stay out of every total.
    d.totais = {total("T1", "T_ANTERIOR", 97.9, 35.0), total("T2", "T_ENTRADAS", 133.9, 35.0),
                total("T3", "T_SAIDAS", 169.9, 35.0), total("T4", "T_AJUSTES", 205.9, 35.0),
                total("T5", "T_ATUAL", 241.9, 35.0)};
    // Only group rows set REGISTRO; the unregistered lines leave it null.
    d.campoRegistro = QStringLiteral("REGISTRO");
    // What one signs; the names come from the organisation record when it
    // has them (nomeiaAssinaturas), else they are written by hand.
    d.rotuloTotal = QStringLiteral("TOTAL GERAL");
    d.assinaturas = {QStringLiteral("Responsável pelo almoxarifado"), QStringLiteral("Contador(a)")};
    // Balances run up to the month's last day. Lines are expected grouped by product and in date
    // order, since each product's balance restarts when the product code changes.
    d.dados = [p](fb::Connection &c) {
        const Mes mes = mesDe(p.mes);
        const Cadastro cad = cadastro(c, p);
        const estoque::Linhas h = estoque::leSaldos(c, mes.ultimo);
        const qint64 primeiroDia = mes.primeiro.toJulianDay();
        // Groups by code; products without a group under -1.
        std::map<int, ValoresMes> grupos;
        const fb::ResultSet g = c.select(QStringLiteral("SELECT I_GRUPO, GRUPO FROM GRUPOSPRODUTOS ORDER BY I_GRUPO"));
        QHash<int, QString> nomeGrupo;
        for (int i = 0; i < g.size(); ++i) {
            const int codigo = int(g.at(i, 0).toInt());
            nomeGrupo.insert(codigo, g.at(i, 1).toString());
            // Creates an empty entry, so every registered group gets a row even with no movement.
            grupos[codigo];
        }
        bool temProduto = false;
        bool abertoNoMes = false;  // the opening balance of the product is taken
        Saldo s;
        ValoresMes *v = nullptr;
        // Unregistered products accumulate here, so their lines still pass through aplica in
        // order, but fora is never written out.
        ValoresMes fora;  // products not registered: computed in order, summed nowhere
        // For a product with no line in the month, its final value counts as both the previous and
        // the current balance.
        auto fecha = [&] {
            if (!temProduto)
                return;
            if (!abertoNoMes)
                v->anterior += s.valor;
            v->atual += s.valor;
        };
        for (size_t i = 0; i < h.datadas.size(); ++i) {
            const estoque::Linha &m = h.datadas[i];
            // temProduto is false only at i == 0, so reading line i - 1 is safe.
            if (!temProduto || m.produto != h.datadas[i - 1].produto) {
                fecha();
                temProduto = true;
                s = Saldo{};
                abertoNoMes = false;
                const auto pr = cad.todos.constFind(m.produto);
                // Unregistered products go to fora, and products without a group go to key -1.
                v = pr == cad.todos.constEnd() ? &fora : &grupos[pr->grupo.value_or(-1)];
            }
            // The value before the month's first line is the opening balance. Example: worth
            // 100,00 before the month plus an entry of 50,00 on the 3rd gives anterior 100,00,
            // entradas 50,00 and atual 150,00.
            if (m.dia >= primeiroDia && !abertoNoMes) {
                v->anterior += s.valor;
                abertoNoMes = true;
            }
            const estoque::Lancamento l = estoque::aplica(s, m);
            // Earlier lines only build the balance and average cost.
            if (m.dia >= primeiroDia) {
                if (m.entrada)
                    v->entradas += l.valor;
                else
                    v->saidas += l.valor;
                v->ajustes += l.ajuste;
            }
        }
        fecha();
        Tabela t({"I_GRUPO", "GRUPO", "N_ANTERIOR", "N_ENTRADAS", "N_SAIDAS", "N_AJUSTES", "N_ATUAL", "T_ANTERIOR",
                  "T_ENTRADAS", "T_SAIDAS", "T_AJUSTES", "T_ATUAL", "REGISTRO"});
        const QString limite = QStringLiteral("O valor de um grupo");
        const QString limiteTotal = QStringLiteral("O valor total do mês");
        ValoresMes soma;
        for (const auto &[codigo, val] : grupos) {
            if (p.grupo && codigo != *p.grupo)
                continue;
            // The "SEM GRUPO" row is dropped when all its values are zero; registered groups show
            // even when all zero.
            if (codigo == -1 && val.anterior == 0 && val.entradas == 0 && val.saidas == 0 && val.atual == 0
                && val.ajustes == 0)
                continue;
            t.linha();
            t.poe("REGISTRO", 1);
            if (codigo >= 0) {
                t.poe("I_GRUPO", codigo);
                t.poe("GRUPO", nomeGrupo.value(codigo));
            } else {
                t.poe("GRUPO", QStringLiteral("SEM GRUPO"));
            }
            // Each value is written twice: N_ feeds the column and T_ feeds the totals. The
            // unregistered lines carry neither.
            const std::pair<const char *, __int128> valores[] = {{"ANTERIOR", val.anterior},
                                                                 {"ENTRADAS", val.entradas},
                                                                 {"SAIDAS", val.saidas},
                                                                 {"AJUSTES", val.ajustes},
                                                                 {"ATUAL", val.atual}};
            for (const auto &[campo, valor] : valores) {
                const fb::Value x = dec(estoque::confereLimite(valor, limite));
                // "N_" plus "ANTERIOR" gives "N_ANTERIOR". The qPrintable pointer lives until the
                // end of the call.
                t.poe(qPrintable(QStringLiteral("N_") + QLatin1String(campo)), x);
                t.poe(qPrintable(QStringLiteral("T_") + QLatin1String(campo)), x);
            }
            soma.anterior += val.anterior;
            soma.entradas += val.entradas;
            soma.saidas += val.saidas;
            soma.ajustes += val.ajustes;
            soma.atual += val.atual;
        }
        // The sums of the group rows shown are checked against limiteTotal.
        for (const __int128 x : {soma.anterior, soma.entradas, soma.saidas, soma.ajustes, soma.atual})
            estoque::confereLimite(x, limiteTotal);
        if (!p.grupo)
            for (const Movimento &m : linhasSemProduto(h, cad.todos, mes.primeiro)) {
                t.linha();
                t.poe("GRUPO", descricaoSemProduto(m));
            }
        return t.resultado();
    };
    return d;
}

// Month's entries by operation type and exits by sector, each list followed by its total, then
// cost adjustments when any.
Definicao mensalSetores(const ParametrosEstoque &p)
{
    Definicao d;
    d.classe = QStringLiteral("TFrm_MovimentacaoMensalSetores");
    d.colunas = {col(u"Movimento", "MOVIMENTO", E, 0, 30.0),
                 col(u"Código", "CODIGO", C, 31.0, 16.0),
                 col(u"Tipo de Operação / Setor", "DESCRICAO", E, 48.0, 150.0),
                 col(u"Valor", "N_VALOR", D, 199.0, 40.0, Dec)};
    d.campoRegistro = QStringLiteral("REGISTRO");
    d.dados = [p](fb::Connection &c) {
        const Mes mes = mesDe(p.mes);
        const Cadastro cad = cadastro(c, p);
        estoque::Extras extras;
        extras.documento = true;
        // With extras.documento, a line's atributo holds the type code for an entry and an index
        // into h.setores for an exit; -1 means none.
        const estoque::Linhas h = estoque::leSaldos(c, mes.ultimo, extras);
        const qint64 primeiroDia = mes.primeiro.toJulianDay();
        std::map<int, __int128> porTipo;      // -1: without type
        std::map<QString, __int128> porSetor; // "": without sector
        __int128 ajustes = 0;
        Saldo s;
        bool conta = false;
        for (size_t i = 0; i < h.datadas.size(); ++i) {
            const estoque::Linha &m = h.datadas[i];
            // The balance restarts for each product. Lines of unregistered products, or of
            // products outside the group, are still applied but not counted.
            if (i == 0 || m.produto != h.datadas[i - 1].produto) {
                s = Saldo{};
                const auto pr = cad.todos.constFind(m.produto);
                conta = pr != cad.todos.constEnd() && (!p.grupo || pr->grupo == p.grupo);
            }
            // Applied before the month check, so earlier lines set the average cost that values
            // this month's exits.
            const estoque::Lancamento l = estoque::aplica(s, m);
            if (m.dia < primeiroDia || !conta)
                continue;
            if (m.entrada)
                porTipo[m.atributo] += l.valor;
            else
                porSetor[m.atributo < 0 ? QString() : h.setores.at(m.atributo)] += l.valor;
            ajustes += l.ajuste;
        }
        const auto tipos = nomes(c, QStringLiteral("SELECT I_TIPO, TIPO FROM TIPOOPERACAO"));
        const auto setores = nomes(c, QStringLiteral("SELECT IDSETOR, SETOR FROM SETORES"));
        Tabela t({"MOVIMENTO", "CODIGO", "DESCRICAO", "N_VALOR", "REGISTRO"});
        const QString limite = QStringLiteral("O valor do mês");
        __int128 soma = 0;
        // Ascending type codes, with -1 (no type) first.
        for (const auto &[tipo, valor] : porTipo) {
            t.linha();
            t.poe("REGISTRO", 1);
            t.poe("MOVIMENTO", QStringLiteral("Entradas"));
            if (tipo >= 0) {
                t.poe("CODIGO", formatos::inteiro(Cod3, tipo));
                // nomes keys are text, hence QString::number.
                t.poe("DESCRICAO", tipos.value(QString::number(tipo)));
            } else {
                t.poe("DESCRICAO", QStringLiteral("SEM TIPO DE OPERAÇÃO"));
            }
            t.poe("N_VALOR", dec(estoque::confereLimite(valor, limite)));
            soma += valor;
        }
        // The total line is written even with no entries, showing 0.
        t.linha();
        t.poe("MOVIMENTO", QStringLiteral("Entradas"));
        t.poe("DESCRICAO", QStringLiteral("TOTAL DAS ENTRADAS"));
        t.poe("N_VALOR", dec(estoque::confereLimite(soma, limite)));
        soma = 0;
        for (const auto &[setor, valor] : porSetor) {
            t.linha();
            t.poe("REGISTRO", 1);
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
        if (ajustes != 0) {
            t.linha();
            t.poe("MOVIMENTO", QStringLiteral("Ajustes"));
            t.poe("DESCRICAO", QStringLiteral("AJUSTES DE CUSTO"));
            t.poe("N_VALOR", dec(estoque::confereLimite(ajustes, limite)));
        }
        if (!p.grupo)
            for (const Movimento &m : linhasSemProduto(h, cad.todos, mes.primeiro)) {
                t.linha();
                t.poe("MOVIMENTO", m.entrada ? QStringLiteral("Entradas") : QStringLiteral("Saídas"));
                t.poe("DESCRICAO", descricaoSemProduto(m));
            }
        return t.resultado();
    };
    return d;
}

// ---- Reposição ----

Definicao reposicao(const ParametrosEstoque &p)
{
    // Products at or below their minimum at p.data, with the quantity to reorder and, when a past
    // entry gives a unit price, its estimated cost.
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
    d.campoRegistro = QStringLiteral("REGISTRO");
    d.dados = [p](fb::Connection &c) {
        const Cadastro cad = cadastro(c, p);
        estoque::Extras extras;
        // Adds each entry's unit price to the lines read.
        extras.unitario = true;
        const estoque::Linhas h = estoque::leSaldos(c, p.data, extras);
        QHash<int, Saldo> saldos;
        QHash<int, qint64> ultimoUnitario;
        Saldo *s = nullptr;
        for (size_t i = 0; i < h.datadas.size(); ++i) {
            const estoque::Linha &m = h.datadas[i];
            if (i == 0 || m.produto != h.datadas[i - 1].produto)
                s = &saldos[m.produto];
            estoque::aplica(*s, m);
            // Lines are in date order within a product, so the last entry's price is the one kept.
            if (m.entrada)
                ultimoUnitario.insert(m.produto, m.unitario);
        }
        Tabela t({"I_PRODUTO", "PRODUTO", "I_GRUPO", "UNIDADE", "N_SALDO", "N_MINIMO", "N_MAXIMO", "N_REPOR",
                  "N_UNITARIO", "N_ESTIMADO", "REGISTRO"});
        __int128 soma = 0;
        for (const Produto &pr : cad.lista) {
            const Saldo sd = saldos.value(pr.codigo);
            // At the minimum or below it; a minimum of 0 asks only for a negative balance.
            if (!pr.minimo || sd.quant > *pr.minimo || (*pr.minimo <= 0 && sd.quant >= *pr.minimo))
                continue;
            // Up to the maximum; to the minimum when there is none (or it is 0).
            const qint64 alvo = pr.maximoEfetivo() ? *pr.maximoEfetivo() : *pr.minimo;
            // Never negative; the difference is taken in 128 bits and checked before narrowing.
            const qint64 repor = std::max<qint64>(0, estoque::confereLimite(__int128(alvo) - sd.quant,
                                                                            QStringLiteral("A quantidade a repor")));
            t.linha();
            t.poe("REGISTRO", 1);
            t.poe("I_PRODUTO", pr.codigo);
            t.poe("PRODUTO", pr.nome);
            t.poe("I_GRUPO", pr.grupo ? fb::Value(*pr.grupo) : fb::Value());
            t.poe("UNIDADE", pr.unidade);
            t.poe("N_SALDO", dec(sd.quant));
            t.poe("N_MINIMO", decOuNulo(pr.minimo));
            t.poe("N_MAXIMO", decOuNulo(pr.maximo));
            t.poe("N_REPOR", dec(repor));
            // A product never received has no price, so its estimate stays blank and out of the
            // total.
            if (ultimoUnitario.contains(pr.codigo)) {
                const qint64 u = ultimoUnitario.value(pr.codigo);
                // Quantity and price are both in hundredths, so dividing their product by 100
                // keeps hundredths: 2,50 × 3,00 is 250 × 300 / 100 = 750, that is 7,50.
                const qint64 estimado = estoque::confereLimite(estoque::divideArredondando(__int128(repor) * u, 100),
                                                               QStringLiteral("O valor estimado"));
                t.poe("N_UNITARIO", dec(u));
                t.poe("N_ESTIMADO", dec(estimado));
                soma += estimado;
            }
        }
        estoque::confereLimite(soma, QStringLiteral("O valor estimado total"));
        if (!p.grupo)
            for (const Movimento &m : linhasSemProduto(h, cad.todos)) {
                t.linha();
                t.poe("PRODUTO", descricaoSemProduto(m));
            }
        return t.resultado();
    };
    return d;
}

// ---- Folha de contagem do inventário ----

Definicao contagem(const ParametrosEstoque &p)
{
    // Every product in the list is shown, whatever its balance, with a blank line to write the
    // count.
    Definicao d;
    d.classe = QStringLiteral("TFrm_FolhaContagem");
    d.colunas = {col(u"Código", "I_PRODUTO", C, 0, 15.9, Cod6),
                 col(u"Produto", "PRODUTO", E, 16.9, 120.0),
                 col(u"Unidade", "UNIDADE", E, 137.9, 25.0),
                 col(u"Saldo", "N_SALDO", D, 163.9, 30.0, Dec),
                 col(u"Contagem", "CONTAGEM", E, 199.9, 60.0)};
    d.campoRegistro = QStringLiteral("REGISTRO");
    // A sheet to be written on by hand, one page per group, signed.
    d.alturaDetalhe = 8.0;
    // Set only on group header lines, one page per group.
    d.campoNovaPagina = QStringLiteral("NOVAPAGINA");
    d.assinaturas = {QStringLiteral("Contado por"), QStringLiteral("Conferido por"), QStringLiteral("Data")};
    d.dados = [p](fb::Connection &c) {
        const Cadastro cad = cadastro(c, p);
        const estoque::Linhas h = estoque::leSaldos(c, p.data);
        const QHash<int, Saldo> s = estoque::saldos(h.datadas);
        Tabela t({"I_PRODUTO", "PRODUTO", "UNIDADE", "N_SALDO", "CONTAGEM", "REGISTRO", "NOVAPAGINA"});
        bool primeiro = true;
        std::optional<int> grupo;
        for (const Produto &pr : cad.lista) {
            // A header line goes before each group's first product, relying on the list's group
            // order.
            if (primeiro || pr.grupo != grupo) {
                primeiro = false;
                grupo = pr.grupo;
                t.linha();
                t.poe("NOVAPAGINA", 1);
                t.poe("PRODUTO", pr.grupo ? QStringLiteral("GRUPO %1 - %2")
                                                .arg(formatos::inteiro(Cod3, *pr.grupo), pr.nomeGrupo)
                                          : QStringLiteral("PRODUTOS SEM GRUPO"));
            }
            t.linha();
            t.poe("REGISTRO", 1);
            t.poe("I_PRODUTO", pr.codigo);
            t.poe("PRODUTO", pr.nome);
            t.poe("UNIDADE", pr.unidade);
            t.poe("N_SALDO", dec(s.value(pr.codigo).quant));
            t.poe("CONTAGEM", QStringLiteral("______________________________"));
        }
        if (!p.grupo)
            for (const Movimento &m : linhasSemProduto(h, cad.todos)) {
                t.linha();
                t.poe("PRODUTO", descricaoSemProduto(m));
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

// Fills nomesAssinaturas, in the same order as assinaturas, with who signs each line. A caption
// not in the map, or a CNPJ matching zero or several ORGAO rows, gives an empty name.
void nomeiaAssinaturas(fb::Connection &c, relatorio::Definicao &d)
{
    if (d.assinaturas.isEmpty())
        return;
    // Signature captions and the ORGAO columns that name who signs them.
    static const QHash<QString, QString> colunas = {
        {QStringLiteral("Responsável pelo almoxarifado"), QStringLiteral("ALMOXARIFE")},
        {QStringLiteral("Contador(a)"), QStringLiteral("CONTADOR")},
    };
    // A database not yet brought to this version has no such columns: the
    // lines then go without names, as before.
    const fb::ResultSet existe =
        c.select(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'ORGAO' "
                                "AND RDB$FIELD_NAME IN ('ALMOXARIFE', 'CONTADOR')"));
    // Both columns must exist, so the count must be exactly 2.
    if (existe.size() != 1 || existe.at(0, 0).toInt() != 2)
        return;
    const fb::ResultSet rs = c.select(QStringLiteral("SELECT ALMOXARIFE, CONTADOR FROM ORGAO WHERE CNPJ = ?"),
                                      {fb::Value(uTotal::CnpjOrgao)});
    d.nomesAssinaturas.clear();
    for (const QString &a : d.assinaturas) {
        const QString coluna = colunas.value(a);
        QString nome;
        if (rs.size() == 1 && !coluna.isEmpty())
            nome = rs.at(0, coluna == QLatin1String("ALMOXARIFE") ? 0 : 1).toString().trimmed();
        d.nomesAssinaturas << nome;
    }
}

// Period reports take the year of p.ate when it is valid; the monthly reports take p.mes; the
// rest, and period reports without p.ate, take p.data.
QString exercicioEstoque(TipoEstoque tipo, const ParametrosEstoque &p)
{
    const bool periodo = tipo == TipoEstoque::Ficha || tipo == TipoEstoque::RequisicoesPendentes
                         || tipo == TipoEstoque::Requisicoes || tipo == TipoEstoque::ConsumoSetor;
    const int ano = periodo && p.ate.isValid()                                              ? p.ate.year()
                    : (tipo == TipoEstoque::Mensal || tipo == TipoEstoque::MensalSetores) ? p.mes.year()
                                                                                            : p.data.year();
    const QDateTime agora = QDateTime::currentDateTime();
    return QStringLiteral("Exercício : %1 - Emitido em %2 às %3")
        .arg(QString::number(ano), formatos::data(agora.date()), agora.time().toString(QStringLiteral("HH:mm")));
}

// Command-line options each report accepts. Posicao, Reposicao and Contagem use the default after
// the switch.
QStringList opcoesEstoque(TipoEstoque tipo)
{
    switch (tipo) {
    case TipoEstoque::Ficha:
        return {QStringLiteral("--product"), QStringLiteral("--from"), QStringLiteral("--to")};
    case TipoEstoque::Mensal:
    case TipoEstoque::MensalSetores:
        return {QStringLiteral("--month"), QStringLiteral("--group")};
    case TipoEstoque::RequisicoesPendentes:
        return {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--sector"), QStringLiteral("--product")};
    case TipoEstoque::Requisicoes:
        return {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--sector")};
    case TipoEstoque::ConsumoSetor:
        return {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--sector"), QStringLiteral("--group")};
    case TipoEstoque::Posicao:
    case TipoEstoque::Reposicao:
    case TipoEstoque::Contagem:
        break;
    }
    return {QStringLiteral("--date"), QStringLiteral("--group")};
}

// Command-line name, menu name and type of each report. definicaoEstoque takes its title from the
// menu name.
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
        {QStringLiteral("requisicoes-pendentes"), QStringLiteral("Requisições Pendentes"),
         TipoEstoque::RequisicoesPendentes},
        {QStringLiteral("requisicoes"), QStringLiteral("Relatório das Requisições"), TipoEstoque::Requisicoes},
        {QStringLiteral("consumo-setor"), QStringLiteral("Consumo por Setor"), TipoEstoque::ConsumoSetor},
    };
    return r;
}

// Checks the parameters each report needs and throws fb::Error when they are missing, builds the
// definition, and writes the title when titulo is not null. A type missing from relatoriosEstoque
// gets an empty name.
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
        // Reads as "Posição do Estoque em" followed by the date.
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
    case TipoEstoque::RequisicoesPendentes:
    case TipoEstoque::Requisicoes:
    case TipoEstoque::ConsumoSetor:
        // Only the sector consumption report requires both dates; the other two allow open ends,
        // but never a start after the end.
        if (tipo == TipoEstoque::ConsumoSetor && (!p.de.isValid() || !p.ate.isValid()))
            throw fb::Error(QStringLiteral("Informe o período do consumo por setor."));
        if (p.de.isValid() && p.ate.isValid() && p.de > p.ate)
            throw fb::Error(QStringLiteral("A data inicial não pode ser posterior à final."));
        d = tipo == TipoEstoque::RequisicoesPendentes ? requisicoesPendentes(p)
            : tipo == TipoEstoque::Requisicoes        ? listaRequisicoes(p)
                                                      : consumoPorSetor(p);
        t = nome;
        // A start date gives "from - to"; only an end date gives "até" followed by it.
        if (p.de.isValid())
            t += QStringLiteral(" - %1 a %2").arg(dataTexto(p.de), dataTexto(p.ate));
        else if (p.ate.isValid())
            t += QStringLiteral(" até %1").arg(dataTexto(p.ate));
        if (p.setor)
            t += QStringLiteral(" - Setor %1").arg(*p.setor);
        break;
    }
    if (titulo)
        *titulo = t;
    return d;
}

} // namespace reports

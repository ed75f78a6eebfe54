/*
 * Builds three requisition report definitions, each a list of placed columns plus a data callback
 * that takes a connection and returns rows built in a montagem::Tabela. The pending and listing
 * reports filter in SQL through filtroRequisicoes, whose condition texts and bound values stay in
 * step. The consumption report instead replays the stock lines through estoque::aplica and filters
 * in code. In every report some rows carry REGISTRO = 1 and heading or total rows leave it unset,
 * though which rows carry it differs from report to report.
 */
#include "reports/RelatoriosRequisicoes.h"

#include "movements/Estoque.h"
#include "movements/Requisicoes.h"
#include "platform/data/Formatos.h"
#include "platform/fb/Connection.h"
#include "reports/Montagem.h"

#include <map>

using namespace Qt::StringLiterals;

namespace reports {

using relatorio::Alinhamento;
using relatorio::Definicao;
using relatorio::Total;

namespace {

// Short aliases used by the column lists below: C, E and D align to the centre, left and right,
// and Dec and Data are the engine's decimal and date formats.
constexpr Alinhamento C = Alinhamento::Centro;
constexpr Alinhamento E = Alinhamento::Esquerda;
constexpr Alinhamento D = Alinhamento::Direita;
const QString Dec = relatorio::FormatoDecimal;
const QString Data = relatorio::FormatoData;

using montagem::col;
using montagem::Tabela;

// Requisition and product codes as these reports print them, through formatos::inteiro with the
// pattern 000000.
QString seis(qint64 n) { return formatos::inteiro(u"000000"_s, n); }

// The filters over R (the requisition) and RI (its line) and their values.
struct Filtro
{
    // Kept in step: each condition holds exactly one ? and adds its value at the same position, so
    // joining the conditions with AND and binding valores in order pairs each placeholder with its
    // value.
    QStringList condicoes;
    fb::Params valores;
};

// de and ate are inclusive bounds on the requisition date, and either may be absent; an empty
// filter selects every requisition. The product condition names the line alias RI and is added
// only when comProduto is set, which listaRequisicoes never does.
Filtro filtroRequisicoes(const ParametrosEstoque &p, bool comProduto)
{
    Filtro f;
    if (p.de.isValid()) {
        f.condicoes << u"R.D_DATA >= ?"_s;
        f.valores << fb::Value::date(p.de);
    }
    if (p.ate.isValid()) {
        f.condicoes << u"R.D_DATA <= ?"_s;
        f.valores << fb::Value::date(p.ate);
    }
    if (p.setor) {
        f.condicoes << u"R.IDSETOR = ?"_s;
        f.valores << fb::Value(*p.setor);
    }
    if (comProduto && p.produto) {
        f.condicoes << u"RI.I_PRODUTO = ?"_s;
        f.valores << fb::Value::integer(*p.produto);
    }
    return f;
}

} // namespace

// Pending quantities, one row per requisition line, with a heading row each time the sector and
// requisitant pair changes; only the line rows set REGISTRO.
Definicao requisicoesPendentes(const ParametrosEstoque &p)
{
    Definicao d;
    d.classe = u"TFrm_RequisicoesPendentes"_s;
    d.colunas = {col(u"Requisição", "REQUISICAO", C, 0, 20.0),
                 col(u"Data", "D_DATA", C, 21.0, 20.0, Data),
                 col(u"Código", "I_PRODUTO", C, 42.0, 16.0),
                 col(u"Produto / Setor e Requisitante", "DESCRICAO", E, 59.0, 98.0),
                 col(u"Pedida", "N_QUANT", D, 158.0, 24.0, Dec),
                 col(u"Atendida", "N_ATENDIDA", D, 183.0, 24.0, Dec),
                 col(u"Pendente", "N_PENDENTE", D, 208.0, 24.0, Dec),
                 col(u"Saldo em Estoque", "N_SALDO", D, 233.0, 24.0, Dec)};
    d.campoRegistro = u"REGISTRO"_s;
    // p is copied into the callback, so the definition does not depend on the caller's parameters
    // still existing when the engine runs it.
    d.dados = [p](fb::Connection &c) {
        const Filtro f = filtroRequisicoes(p, true);
        // Served and balances are grouped once each, and names read once,
        // not looked up per line: the report reads every pending line of the
        // database, and sorts them by codes only.
        const QString sql =
            u"SELECT RI.I_REGISTRO, R.D_DATA, R.IDSETOR, R.IDREQUISITANTE, RI.I_PRODUTO, RI.N_QUANT, RI.N_ATENDIDA, "
            "RI.N_QUANT - RI.N_ATENDIDA - RI.N_CANCELADA FROM %1 RI JOIN REQUISICOES R ON R.I_REGISTRO = RI.I_REGISTRO%2 "
            "ORDER BY R.IDSETOR NULLS LAST, R.IDREQUISITANTE NULLS LAST, R.D_DATA NULLS LAST, RI.I_REGISTRO, RI.I_ITEM"_s
                .arg(requisicoes::tabelaPendentes(),
                     f.condicoes.isEmpty() ? QString() : u" WHERE "_s + f.condicoes.join(u" AND "_s));
        // A null column becomes an empty string, so a requisition without a sector or requisitant
        // still forms a key and gets a heading.
        auto texto = [](const fb::Value &v) { return v.isNull() ? QString() : v.toString(); };
        // Names by code, read once for the whole report; a code missing from its table yields an
        // empty name through QHash::value.
        QHash<QString, QString> setores, requisitantes;
        for (const auto &[consulta, destino] :
             {std::pair{u"SELECT IDSETOR, SETOR FROM SETORES"_s, &setores},
              std::pair{u"SELECT IDREQUISITANTE, REQUISITANTE FROM REQUISITANTES"_s, &requisitantes}}) {
            const fb::ResultSet n = c.select(consulta);
            for (int i = 0; i < n.size(); ++i)
                destino->insert(n.at(i, 0).toString(), texto(n.at(i, 1)));
        }
        // Product names are kept as fb::Value, so the DESCRICAO cell takes the name exactly as it
        // was read.
        QHash<qint64, fb::Value> produtos;
        {
            const fb::ResultSet n = c.select(u"SELECT I_PRODUTO, PRODUTO FROM PRODUTOS"_s);
            for (int i = 0; i < n.size(); ++i)
                produtos.insert(n.at(i, 0).toInt(), n.at(i, 1));
        }
        // Stock balance in cents per product, from requisicoes::sqlSaldos; a null balance is
        // stored as 0, and a product with no balance row also reads 0 below.
        QHash<qint64, qint64> saldos;
        {
            fb::Cursor s = c.open(requisicoes::sqlSaldos());
            while (s.fetch())
                saldos.insert(s.integer(0), s.isNull(1) ? 0 : s.cents(1));
        }
        // campos and the enum below must list the same fields in the same order, because the enum
        // values index the row vector that Tabela::linha returns.
        const QStringList campos{u"REQUISICAO"_s, u"D_DATA"_s, u"I_PRODUTO"_s, u"DESCRICAO"_s, u"N_QUANT"_s,
                                 u"N_ATENDIDA"_s, u"N_PENDENTE"_s, u"N_SALDO"_s, u"REGISTRO"_s};
        enum { Requisicao, DataReq, Produto, Descricao, Quant, Atendida, Pendente, Saldo, Registro };
        Tabela t(campos);
        fb::Cursor cur = c.open(sql, f.valores);
        QString grupo;
        // The query sorts by sector and then by requisitant, so all lines of one pair arrive in a
        // single run and share one heading.
        while (cur.next()) {
            const QVector<fb::Value> &v = cur.values();
            const QString setor = texto(v[2]), requisitante = texto(v[3]);
            // The unit separator keeps the two parts apart: sector A with requisitant BC and
            // sector AB with requisitant C give different keys, where plain concatenation would
            // give ABC for both.
            const QString este = setor + u'\x1f' + requisitante;
            // A heading row sets only DESCRICAO, with each code followed by its name in capitals,
            // for example SETOR: 03 OBRAS - REQUISITANTE: 12 and then the requisitant's name.
            if (este != grupo || t.vazia()) {
                grupo = este;
                t.linha()[Descricao] = fb::Value(u"SETOR: %1 %2 - REQUISITANTE: %3 %4"_s.arg(
                    setor, setores.value(setor).toUpper(), requisitante, requisitantes.value(requisitante).toUpper()));
            }
            // Many rows: written by position, not looked up by name.
            const qint64 produto = v[4].toInt();
            QVector<fb::Value> &l = t.linha();
            // REGISTRO = 1 marks a line row; heading rows leave it unset.
            l[Registro] = fb::Value::integer(1);
            l[Requisicao] = fb::Value(seis(v[0].toInt()));
            l[DataReq] = v[1];
            l[Produto] = fb::Value(seis(produto));
            l[Descricao] = produtos.value(produto);
            // Quantities arrive in cents and are written as decimals. The pending amount is the
            // query's ordered minus served minus cancelled, so 10 ordered, 4 served and 1
            // cancelled leave 5.
            l[Quant] = fb::Value::decimal(v[5].toCents());
            l[Atendida] = fb::Value::decimal(v[6].toCents());
            l[Pendente] = fb::Value::decimal(v[7].toCents());
            l[Saldo] = fb::Value::decimal(saldos.value(produto));
        }
        return t.resultado();
    };
    return d;
}

// Each requisition becomes one row with its number, date, requisitant / sector and situation,
// followed by its lines indented beneath it; here the requisition rows set REGISTRO and the line
// rows do not.
Definicao listaRequisicoes(const ParametrosEstoque &p)
{
    Definicao d;
    d.classe = u"TFrm_RelatorioRequisicoes"_s;
    d.colunas = {col(u"Requisição", "REQUISICAO", C, 0, 20.0),
                 col(u"Data", "D_DATA", C, 21.0, 20.0, Data),
                 col(u"Requisitante / Setor / Produto", "DESCRICAO", E, 42.0, 110.0),
                 col(u"Situação", "SITUACAO", E, 153.0, 20.0),
                 col(u"Pedida", "N_QUANT", D, 174.0, 24.0, Dec),
                 col(u"Atendida", "N_ATENDIDA", D, 199.0, 24.0, Dec),
                 col(u"Cancelada", "N_CANCELADA", D, 224.0, 24.0, Dec),
                 col(u"Pendente", "N_PENDENTE", D, 249.0, 24.0, Dec)};
    d.campoRegistro = u"REGISTRO"_s;
    d.dados = [p](fb::Connection &c) {
        // Called without the product condition, so whole requisitions are listed.
        const Filtro f = filtroRequisicoes(p, false);
        // The condition text appears twice in the requisition query, once handed to juntaTotais
        // and once as this WHERE. Its values are therefore bound as f.valores + f.valores, while
        // the lines query binds them only once.
        const QString onde = f.condicoes.isEmpty() ? QString() : u" WHERE "_s + f.condicoes.join(u" AND "_s);
        // The requisitions (their lines counted only within them), then the lines.
        const fb::ResultSet req = c.select(
            u"SELECT R.I_REGISTRO, R.D_DATA, B.REQUISITANTE, S.SETOR, %1 FROM REQUISICOES R "
            "LEFT JOIN REQUISITANTES B ON B.IDREQUISITANTE = R.IDREQUISITANTE LEFT JOIN SETORES S ON S.IDSETOR = R.IDSETOR "
            "%2%3 ORDER BY R.I_REGISTRO"_s.arg(requisicoes::expressaoSituacao(),
                                               requisicoes::juntaTotais(f.condicoes.join(u" AND "_s)), onde),
            f.valores + f.valores);
        // The lines of the same filtered requisitions, ordered by requisition and then by item, so
        // they can be walked alongside req.
        const fb::ResultSet lin = c.select(u"SELECT Q.I_REGISTRO, Q.I_PRODUTO, P.PRODUTO, Q.N_QUANT, Q.N_ATENDIDA, "
                                           "Q.N_CANCELADA, Q.N_PENDENTE FROM (\n%1\n) Q LEFT JOIN PRODUTOS P ON "
                                           "P.I_PRODUTO = Q.I_PRODUTO ORDER BY Q.I_REGISTRO, Q.I_ITEM"_s.arg(
                                               requisicoes::sqlLinhas(f.condicoes.join(u" AND "_s))),
                                       f.valores);
        Tabela t({u"REQUISICAO"_s, u"D_DATA"_s, u"DESCRICAO"_s, u"SITUACAO"_s, u"N_QUANT"_s, u"N_ATENDIDA"_s,
                  u"N_CANCELADA"_s, u"N_PENDENTE"_s, u"REGISTRO"_s});
        int j = 0;
        auto texto = [](const fb::Value &v) { return v.isNull() ? QString() : v.toString(); };
        for (int i = 0; i < req.size(); ++i) {
            const qint64 r = req.at(i, 0).toInt();
            t.linha();
            t.poe("REGISTRO", fb::Value::integer(1));
            t.poe("REQUISICAO", seis(r));
            t.poe("D_DATA", req.at(i, 1));
            // The requisitant comes first, then the sector, both in capitals; a missing name
            // leaves its side empty, as in " / OBRAS".
            t.poe("DESCRICAO", u"%1 / %2"_s.arg(texto(req.at(i, 2)).toUpper(), texto(req.at(i, 3)).toUpper()));
            t.poe("SITUACAO", req.at(i, 4));
            for (; j < lin.size() && lin.at(j, 0).toInt() == r; ++j) {
                t.linha();
                // Four spaces indent the line under its requisition, followed by the product code
                // and then the product name.
                t.poe("DESCRICAO", u"    %1 %2"_s.arg(seis(lin.at(j, 1).toInt()), texto(lin.at(j, 2))));
                t.poe("N_QUANT", lin.at(j, 3));
                t.poe("N_ATENDIDA", lin.at(j, 4));
                t.poe("N_CANCELADA", lin.at(j, 5));
                t.poe("N_PENDENTE", lin.at(j, 6));
            }
        }
        return t.resultado();
    };
    return d;
}

// Issues valued at average cost, summed per product within group within sector, with a total row
// after each group and each sector. The engine's T1 total adds up T_VALOR, which only product rows
// set, so the subtotals are not counted a second time in TOTAL GERAL.
Definicao consumoPorSetor(const ParametrosEstoque &p)
{
    Definicao d;
    d.classe = u"TFrm_ConsumoSetor"_s;
    d.colunas = {col(u"Setor / Grupo", "CODIGO", C, 0, 20.0),
                 col(u"Produto", "I_PRODUTO", C, 21.0, 16.0),
                 col(u"Descrição", "DESCRICAO", E, 38.0, 150.0),
                 col(u"Quantidade", "N_QUANT", D, 189.0, 35.0, Dec),
                 col(u"Valor", "N_VALOR", D, 225.0, 40.0, Dec)};
    d.totais = {Total{u"T1"_s, u"T_VALOR"_s, 225.0, 40.0}};
    d.campoRegistro = u"REGISTRO"_s;
    d.rotuloTotal = u"TOTAL GERAL"_s;
    d.dados = [p](fb::Connection &c) {
        // A group code that is not registered makes the whole report fail instead of returning an
        // empty one.
        if (p.grupo
            && c.select(u"SELECT COUNT(*) FROM GRUPOSPRODUTOS WHERE I_GRUPO = ?"_s, {*p.grupo}).at(0, 0).toInt() == 0)
            throw fb::Error(u"Grupo %1 não cadastrado."_s.arg(*p.grupo));
        estoque::Extras extras;
        extras.documento = true;
        // Every issue is valued at the product's average when it happened:
        // the lines are applied from the first, as the stock reports do.
        const estoque::Linhas h = estoque::leSaldos(c, p.ate, extras);
        // The first day counted, as a Julian day number compared with Linha::dia; with no start
        // date, every issue up to ate counts.
        const qint64 primeiro = p.de.isValid() ? p.de.toJulianDay() : std::numeric_limits<qint64>::min();
        QHash<int, std::pair<int, QString>> produtos;  // code -> group (-1 none), name
        const fb::ResultSet pr = c.select(u"SELECT I_PRODUTO, I_GRUPO, PRODUTO FROM PRODUTOS"_s);
        for (int i = 0; i < pr.size(); ++i)
            produtos.insert(int(pr.at(i, 0).toInt()),
                            {pr.at(i, 1).isNull() ? -1 : int(pr.at(i, 1).toInt()), pr.at(i, 2).toString()});
        struct Soma
        {
            // Sums are 128-bit, so adding many cent values cannot overflow before confereLimite
            // checks the result.
            __int128 quant = 0, valor = 0;
        };
        // std::map gives the output its order. Sectors run ascending with the empty one (SEM
        // SETOR) first, groups run ascending with -1 (SEM GRUPO) first, and products run by code.
        std::map<QString, std::map<int, std::map<int, Soma>>> porSetor;  // sector -> group -> product
        estoque::Saldo s;
        // h.datadas keeps each product's lines together, and the balance restarts at each new
        // product: lines of products 10, 10 and 20 reset before the first line and again before
        // the third.
        for (size_t i = 0; i < h.datadas.size(); ++i) {
            const estoque::Linha &m = h.datadas[i];
            if (i == 0 || m.produto != h.datadas[i - 1].produto)
                s = estoque::Saldo{};
            // Applied before the filters below, so skipped entries and earlier lines still move
            // the running balance that values the later issues.
            const estoque::Lancamento l = estoque::aplica(s, m);
            // Only issues dated from the start day onward, for products still registered, are
            // summed.
            if (m.entrada || m.dia < primeiro || !produtos.contains(m.produto))
                continue;
            // atributo is an index into h.setores, negative when the line has no sector; such
            // lines are grouped under the empty key.
            const QString setor = m.atributo < 0 ? QString() : h.setores.at(m.atributo);
            if (p.setor && setor != *p.setor)
                continue;
            const int grupo = produtos.value(m.produto).first;
            if (p.grupo && grupo != *p.grupo)
                continue;
            // operator[] creates the sector, group and product entries the first time they are
            // used, with zero sums.
            Soma &x = porSetor[setor][grupo][m.produto];
            x.quant += m.quant;
            x.valor += l.valor;
        }
        QHash<QString, QString> setores, grupos;
        // Names keyed by the code as text. Group codes are looked up below through
        // QString::number, so group 7 is found under "7" and printed as 007.
        for (const auto &[sql, destino] : {std::pair{u"SELECT IDSETOR, SETOR FROM SETORES"_s, &setores},
                                           std::pair{u"SELECT I_GRUPO, GRUPO FROM GRUPOSPRODUTOS"_s, &grupos}}) {
            const fb::ResultSet n = c.select(sql);
            for (int i = 0; i < n.size(); ++i)
                destino->insert(n.at(i, 0).toString(), n.at(i, 1).toString());
        }
        const QString limite = u"O consumo"_s;
        Tabela t({u"CODIGO"_s, u"I_PRODUTO"_s, u"DESCRICAO"_s, u"N_QUANT"_s, u"N_VALOR"_s, u"T_VALOR"_s, u"REGISTRO"_s});
        // Every sum passes through estoque::confereLimite, labelled O consumo, before it becomes a
        // decimal value.
        auto dec = [&](__int128 v) { return fb::Value::decimal(estoque::confereLimite(v, limite)); };
        for (const auto &[setor, porGrupo] : porSetor) {
            t.linha();
            t.poe("CODIGO", setor);
            t.poe("DESCRICAO", setor.isEmpty() ? u"SEM SETOR"_s : u"SETOR: "_s + setores.value(setor).toUpper());
            __int128 valorSetor = 0;
            for (const auto &[grupo, porProduto] : porGrupo) {
                t.linha();
                t.poe("CODIGO", grupo < 0 ? QString() : formatos::inteiro(u"000"_s, grupo));
                t.poe("DESCRICAO", grupo < 0 ? u"SEM GRUPO"_s : u"GRUPO: "_s + grupos.value(QString::number(grupo)));
                __int128 valorGrupo = 0;
                for (const auto &[produto, soma] : porProduto) {
                    t.linha();
                    // Only product rows set REGISTRO and T_VALOR.
                    t.poe("REGISTRO", fb::Value::integer(1));
                    t.poe("I_PRODUTO", seis(produto));
                    t.poe("DESCRICAO", produtos.value(produto).second);
                    t.poe("N_QUANT", dec(soma.quant));
                    t.poe("N_VALOR", dec(soma.valor));
                    t.poe("T_VALOR", dec(soma.valor));
                    valorGrupo += soma.valor;
                }
                // The group total sets N_VALOR only, which keeps it out of TOTAL GERAL; the same
                // applies to the sector total.
                t.linha();
                t.poe("DESCRICAO", u"TOTAL DO GRUPO"_s);
                t.poe("N_VALOR", dec(valorGrupo));
                valorSetor += valorGrupo;
            }
            t.linha();
            t.poe("DESCRICAO", u"TOTAL DO SETOR"_s);
            t.poe("N_VALOR", dec(valorSetor));
        }
        return t.resultado();
    };
    return d;
}

} // namespace reports

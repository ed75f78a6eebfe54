/*
 * Builds the data-module and window declarations for the three code-and-name registers, one shared
 * description each. Each public function reads the register's table file through leTabela and adds
 * what the table does not hold: a search over the code and the upper-cased name, the code as
 * search and key field, the referring tables used for deletion checks, and the first key. The
 * window's module factory calls modulo again, so the table file is read once for the window and
 * once more for each module it creates.
 */
#include "maintenance/TabelasSimples.h"

#include "maintenance/Declaracoes.h"

using namespace Qt::StringLiterals;

namespace manutencao {

namespace {

// A register that is a code and a name. Its table file holds the fields and
// the window; here: its window class, data module and database table, the
// code and name fields, and the tables that refer to a record.
struct Tabela
{
    QString arquivo, classe, modulo, tabela, codigo, nome;
    QStringList referidoEm;
};

// These descriptions live for the whole program, so the lambda in janela can keep its reference to
// one of them after janela returns.
const Tabela TipoUnidade{u":/maintenance/telas/TFrm_TipoUnidade.tsv"_s, u"TFrm_TipoUnidade"_s,
                         u"dmTipoUnidade"_s, u"TIPOUNIDADE"_s, u"IDTIPO"_s, u"TIPO"_s, {u"UNIDADES"_s}};
const Tabela GruposProdutos{u":/maintenance/telas/TFrm_GruposProdutos.tsv"_s, u"TFrm_GruposProdutos"_s,
                            u"dmGruposProdutos"_s, u"GRUPOSPRODUTOS"_s, u"I_GRUPO"_s, u"GRUPO"_s, {u"PRODUTOS"_s}};
const Tabela TipoOperacao{u":/maintenance/telas/TFrm_TipoOperacao.tsv"_s, u"TFrm_TipoOperacao"_s,
                          u"dmTipoOperacao"_s, u"TIPOOPERACAO"_s, u"I_TIPO"_s, u"TIPO"_s,
                          {u"ENTRADAS"_s, u"SAIDAS"_s}};

DeclaracaoModulo modulo(const Tabela &t)
{
    const TabelaJanela tabela = leTabela(t.arquivo);
    // The search lists the code as stored and the name upper-cased under its own column name, as
    // in UPPER(A.TIPO) AS TIPO for unit types.
    return tabela.modulo({
        .nome = t.modulo,
        .tabela = t.tabela,
        .sqlPesquisa = pesquisa(t.tabela, {u"A."_s + t.codigo, u"UPPER(A.%1) AS %1"_s.arg(t.nome)}),
        .camposPesquisa = {tabela.campo(t.codigo)},
        .campoCodigo = t.codigo,
    });
}

DeclaracaoJanela janela(const Tabela &t)
{
    const TabelaJanela tabela = leTabela(t.arquivo);
    // The first key follows the code field's type: a text code starts at "01" and any other type
    // at the integer 1.
    const bool codigoTexto = tabela.campo(t.codigo).tipo == dados::TipoCampo::Texto;
    return tabela.janela({.classe = t.classe,
                          .contagens = referencias(t.codigo, t.referidoEm),
                          .primeiraChave = codigoTexto ? fb::Value(u"01"_s) : fb::Value(1),
                          .criaModulo = [&t](QObject *owner) { return new ModuloDados(modulo(t), owner); }});
}

} // namespace

DeclaracaoModulo declaracaoTipoUnidade() { return modulo(TipoUnidade); }
DeclaracaoModulo declaracaoGruposProdutos() { return modulo(GruposProdutos); }
DeclaracaoModulo declaracaoTipoOperacao() { return modulo(TipoOperacao); }
DeclaracaoJanela janelaTipoUnidade() { return janela(TipoUnidade); }
DeclaracaoJanela janelaGruposProdutos() { return janela(GruposProdutos); }
DeclaracaoJanela janelaTipoOperacao() { return janela(TipoOperacao); }

} // namespace manutencao

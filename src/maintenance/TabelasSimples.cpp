#include "maintenance/TabelasSimples.h"

#include "maintenance/Declaracoes.h"

using namespace Qt::StringLiterals;

namespace manutencao {

using dados::Campo;

namespace {

// A register that is a code and a name; the three differ only in these.
struct Tabela
{
    QString modulo;
    QString tabela;
    QString codigo;
    int larguraTexto = 0;  // a text code of this width; 0: an integer code
    QString nome;
    QString rotuloNome;
    QString classe;
    QString titulo;
    QStringList contagens;  // deletion check: where the record is referred to
};

const Tabela TipoUnidade{
    .modulo = u"dmTipoUnidade"_s,
    .tabela = u"TIPOUNIDADE"_s,
    .codigo = u"IDTIPO"_s,
    .larguraTexto = 2,
    .nome = u"TIPO"_s,
    .rotuloNome = u"Tipo"_s,
    .classe = u"TFrm_TipoUnidade"_s,
    .titulo = u"Tipos de Unidade"_s,
    .contagens = {u"SELECT COALESCE(COUNT(X.IDTIPO),0) FROM UNIDADES X WHERE X.IDTIPO = "_s},
};

const Tabela GruposProdutos{
    .modulo = u"dmGruposProdutos"_s,
    .tabela = u"GRUPOSPRODUTOS"_s,
    .codigo = u"I_GRUPO"_s,
    .nome = u"GRUPO"_s,
    .rotuloNome = u"Grupo"_s,
    .classe = u"TFrm_GruposProdutos"_s,
    .titulo = u"Grupos de Produtos"_s,
    .contagens = {u"SELECT COALESCE(COUNT(X.I_GRUPO),0) FROM PRODUTOS X WHERE X.I_GRUPO = "_s},
};

const Tabela TipoOperacao{
    .modulo = u"dmTipoOperacao"_s,
    .tabela = u"TIPOOPERACAO"_s,
    .codigo = u"I_TIPO"_s,
    .nome = u"TIPO"_s,
    .rotuloNome = u"Tipo"_s,
    .classe = u"TFrm_TipoOperacao"_s,
    .titulo = u"Tipos de Operação"_s,
    .contagens = {u"SELECT COALESCE(COUNT(X.I_TIPO),0) FROM ENTRADAS X WHERE X.I_TIPO = "_s,
                  u"SELECT COALESCE(COUNT(X.I_TIPO),0) FROM SAIDAS X WHERE X.I_TIPO = "_s},
};

Campo campoCodigo(const Tabela &t)
{
    return t.larguraTexto > 0 ? Campo::texto(t.codigo, t.larguraTexto, u"Código"_s)
                              : Campo::inteiro(t.codigo, u"000"_s, u"Código"_s);
}

DeclaracaoModulo modulo(const Tabela &t)
{
    return {
        .nome = t.modulo,
        .tabela = t.tabela,
        .campos = comCarimbos({campoCodigo(t).comoChave(), Campo::texto(t.nome, 100, t.rotuloNome)}),
        .sqlPesquisa = sql(uR"(
SELECT
 A.%1,
 UPPER(A.%2) AS %2
FROM
 %3 A
ORDER BY
 A.%1)"_s.arg(t.codigo, t.nome, t.tabela)),
        .camposPesquisa = {campoCodigo(t)},
        .campoCodigo = t.codigo,
        .camposCompletados = t.larguraTexto > 0 ? QStringList{t.codigo} : QStringList{},
    };
}

DeclaracaoJanela janela(const Tabela &t)
{
    return {
        .classe = t.classe,
        .titulo = t.titulo,
        .controles = {
            codigoAutomatico(t.codigo, {148, 53, 100, 20}),
            {.nome = u"C1J"_s, .campo = t.nome, .rotulo = t.rotuloNome, .lugar = {148, 95, 400, 20}},
        },
        .colunasPesquisa = {{t.codigo, u"Código"_s, 100}, {t.nome, t.rotuloNome, 350}},
        .contagens = t.contagens,
        .primeiraChave = t.larguraTexto > 0 ? fb::Value(u"01"_s) : fb::Value(1),
        .criaModulo = [&t](QObject *owner) { return new ModuloDados(modulo(t), owner); },
    };
}

} // namespace

DeclaracaoModulo declaracaoTipoUnidade() { return modulo(TipoUnidade); }
DeclaracaoModulo declaracaoGruposProdutos() { return modulo(GruposProdutos); }
DeclaracaoModulo declaracaoTipoOperacao() { return modulo(TipoOperacao); }
DeclaracaoJanela janelaTipoUnidade() { return janela(TipoUnidade); }
DeclaracaoJanela janelaGruposProdutos() { return janela(GruposProdutos); }
DeclaracaoJanela janelaTipoOperacao() { return janela(TipoOperacao); }

} // namespace manutencao

TFrm_TipoUnidade::TFrm_TipoUnidade(QWidget *owner) : JanelaManutencao(manutencao::janelaTipoUnidade(), owner) {}
TFrm_GruposProdutos::TFrm_GruposProdutos(QWidget *owner)
    : JanelaManutencao(manutencao::janelaGruposProdutos(), owner)
{
}
TFrm_TipoOperacao::TFrm_TipoOperacao(QWidget *owner) : JanelaManutencao(manutencao::janelaTipoOperacao(), owner) {}

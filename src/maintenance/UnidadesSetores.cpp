#include "maintenance/UnidadesSetores.h"

#include "app/uTotal.h"
#include "maintenance/Contribuinte.h"
#include "maintenance/Declaracoes.h"

using namespace Qt::StringLiterals;

namespace manutencao {

using contribuinte::Tipo;
using dados::Campo;
using fb::Value;

DeclaracaoModulo declaracaoUnidades()
{
    return {
        .nome = u"dmUnidades"_s,
        .tabela = u"UNIDADES"_s,
        .campos = comCarimbos({
            Campo::texto(u"IDUNIDADE"_s, 4, u"Código"_s).comoChave(),
            Campo::texto(u"UNIDADE"_s, 100, u"Unidade"_s),
            Campo::texto(u"IDTIPO"_s, 2, u"Código"_s),
            Campo::texto(u"CNPJ"_s, 18, u"CNPJ"_s).comMascara(contribuinte::mascara(Tipo::CNPJ)),
            Campo::texto(u"CODIGOUA"_s, 4, u"Código UA"_s),
        }),
        .sqlPesquisa = sql(uR"(
SELECT
 A.IDUNIDADE,
 A.UNIDADE,
 UPPER(A.CNPJ) AS CNPJ
FROM
 UNIDADES A
ORDER BY
 A.IDUNIDADE)"),
        .campoCodigo = u"IDUNIDADE"_s,
        .camposCompletados = {u"IDUNIDADE"_s, u"IDTIPO"_s},
        // The organisation's CNPJ goes through the same check as a typed one.
        .valoresIniciais =
            [](dados::RecordSet &rs) {
                rs.setValor(u"CNPJ"_s, Value(uTotal::CnpjOrgao));
                rs.setValor(u"CODIGOUA"_s, Value(u"0000"_s));
            },
        .listas = {lista(u"cdsTipoUnidade"_s, u"TIPOUNIDADE"_s, u"IDTIPO"_s, u"TIPO"_s)},
    };
}

DeclaracaoModulo declaracaoSetores()
{
    return {
        .nome = u"dmSetores"_s,
        .tabela = u"SETORES"_s,
        .campos = comCarimbos({
            Campo::texto(u"IDSETOR"_s, 6, u"Código"_s).comoChave(),
            Campo::texto(u"SETOR"_s, 100, u"Setor"_s),
            Campo::texto(u"IDUNIDADE"_s, 4, u"Código"_s),
        }),
        .sqlPesquisa = sql(uR"(
SELECT
 A.IDSETOR,
 A.SETOR
FROM
 SETORES A
ORDER BY
 A.IDSETOR)"),
        .campoCodigo = u"IDSETOR"_s,
        .camposCompletados = {u"IDSETOR"_s, u"IDUNIDADE"_s},
        .listas = {lista(u"cdsUnidades"_s, u"UNIDADES"_s, u"IDUNIDADE"_s, u"UNIDADE"_s)},
    };
}

DeclaracaoJanela janelaUnidades()
{
    return {
        .classe = u"TFrm_Unidades"_s,
        .titulo = u"Unidades"_s,
        .controles = QVector<Controle>{
            codigoAutomatico(u"IDUNIDADE"_s, {99, 33, 100, 20}),
            {.nome = u"C150J"_s, .campo = u"CNPJ"_s,     .rotulo = u"CNPJ"_s,      .lugar = {201, 33, 150, 20}, .somenteDigitos = true},
            {.nome = u"C101"_s,  .campo = u"CODIGOUA"_s, .rotulo = u"Código UA"_s, .lugar = {353, 33, 100, 20}},
            {.nome = u"C1J"_s,   .campo = u"UNIDADE"_s,  .rotulo = u"Unidade"_s,   .lugar = {99, 75, 500, 20}},
        } + referencia({.campo = u"IDTIPO"_s, .rotulo = u"Tipo de Unidade"_s, .lista = u"cdsTipoUnidade"_s,
                        .janela = u"TFrm_TipoUnidade"_s, .topo = 116}),
        .colunasPesquisa = {{u"IDUNIDADE"_s, u"Código"_s, 100}, {u"UNIDADE"_s, u"Unidade"_s, 350}, {u"CNPJ"_s, u"CNPJ"_s, 150}},
        .primeiroNovo = u"C150J"_s,
        .primeiroAlterar = u"C150J"_s,
        .contagens = {u"SELECT COALESCE(COUNT(X.IDUNIDADE),0) FROM SETORES X WHERE X.IDUNIDADE = "_s},
        .primeiraChave = Value(u"0001"_s),
        .criaModulo =
            [](QObject *owner) {
                auto *m = new ModuloDados(declaracaoUnidades(), owner);
                contribuinte::verificaAoAlterar(*m->cdsDados(), u"CNPJ"_s, Tipo::CNPJ);  // cdsDadosCNPJChange
                return m;
            },
    };
}

DeclaracaoJanela janelaSetores()
{
    return {
        .classe = u"TFrm_Setores"_s,
        .titulo = u"Setores"_s,
        .controles = QVector<Controle>{
            codigoAutomatico(u"IDSETOR"_s, {98, 35, 100, 20}),
            {.nome = u"C1J"_s, .campo = u"SETOR"_s, .rotulo = u"Setor"_s, .lugar = {98, 76, 500, 20}},
        } + referencia({.campo = u"IDUNIDADE"_s, .rotulo = u"Unidade"_s, .lista = u"cdsUnidades"_s,
                        .janela = u"TFrm_Unidades"_s, .esquerda = 98, .topo = 116}),
        .colunasPesquisa = {{u"IDSETOR"_s, u"Código"_s, 100}, {u"SETOR"_s, u"Setor"_s, 350}},
        .topoBotoes = 165,
        .lugarDigitado = {87, 212, 490, 20},
        .lugarAlterado = {181, 235, 396, 20},
        .contagens = {u"SELECT COALESCE(COUNT(X.IDSETOR),0) FROM SAIDAS X WHERE X.IDSETOR = "_s},
        .primeiraChave = Value(u"000001"_s),
        .criaModulo = [](QObject *owner) { return new ModuloDados(declaracaoSetores(), owner); },
    };
}

} // namespace manutencao

TFrm_Unidades::TFrm_Unidades(QWidget *owner) : JanelaManutencao(manutencao::janelaUnidades(), owner)
{
    // C150JExit: units may not share a CNPJ.
    manutencao::contribuinte::ligaBuscaDuplicado(
        *this, {u"C150J"_s, u"CNPJ"_s, manutencao::contribuinte::Tipo::CNPJ,
                u"SELECT CNPJ,IDUNIDADE FROM UNIDADES WHERE CNPJ=:NUMERO AND IDUNIDADE<>:CODIGO"_s, u"IDUNIDADE"_s, 1,
                false});
}

bool TFrm_Unidades::regrasSalvar()
{
    // The masked box always shows its punctuation, so the required-fields
    // check cannot see a missing CNPJ.
    return manutencao::contribuinte::exigeNumero(*this, u"CNPJ"_s, 18, u"Atenção, procedimento cancelado! Informe CNPJ."_s,
                                                 u"C150J"_s);
}

TFrm_Setores::TFrm_Setores(QWidget *owner) : JanelaManutencao(manutencao::janelaSetores(), owner) {}

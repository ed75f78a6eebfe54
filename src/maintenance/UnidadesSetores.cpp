/*
 * Declares the data modules and windows for units and sectors. Each is read from its table file
 * and then given its search statement, code field and picking list. A new unit starts with the
 * organisation's CNPJ and a fixed CODIGOUA. Its module checks a CNPJ when it changes, and on
 * creation its window adds a save rule that requires a full CNPJ, plus a lookup that rejects a
 * CNPJ another unit already holds. Sectors pick the unit they belong to. Issues that refer to a
 * sector are counted for the sector window's deletion check.
 */
#include "maintenance/UnidadesSetores.h"

#include "app/uTotal.h"
#include "maintenance/Contribuinte.h"
#include "maintenance/Declaracoes.h"

using namespace Qt::StringLiterals;

namespace manutencao {

using contribuinte::Tipo;
using fb::Value;

namespace {

const QString Unidades = u":/maintenance/telas/TFrm_Unidades.tsv"_s;
const QString Setores = u":/maintenance/telas/TFrm_Setores.tsv"_s;

} // namespace

// Fields assigned below replace those of the declaration built from the table and the rules passed
// to modulo.
DeclaracaoModulo declaracaoUnidades()
{
    DeclaracaoModulo d = leTabela(Unidades).modulo({.nome = u"dmUnidades"_s, .tabela = u"UNIDADES"_s});
    d.sqlPesquisa = pesquisa(u"UNIDADES"_s, {u"A.IDUNIDADE"_s, u"A.UNIDADE"_s, u"UPPER(A.CNPJ) AS CNPJ"_s});
    d.campoCodigo = u"IDUNIDADE"_s;
    // The organisation's CNPJ goes through the same check as a typed one.
    d.valoresIniciais = [](dados::RecordSet &rs) {
        rs.setValor(u"CNPJ"_s, Value(uTotal::CnpjOrgao));
        rs.setValor(u"CODIGOUA"_s, Value(u"0000"_s));
    };
    d.listas = {lista(u"cdsTipoUnidade"_s, u"TIPOUNIDADE"_s, u"IDTIPO"_s, u"TIPO"_s)};
    return d;
}

DeclaracaoModulo declaracaoSetores()
{
    DeclaracaoModulo d = leTabela(Setores).modulo({.nome = u"dmSetores"_s, .tabela = u"SETORES"_s});
    d.sqlPesquisa = pesquisa(u"SETORES"_s, {u"A.IDSETOR"_s, u"A.SETOR"_s});
    d.campoCodigo = u"IDSETOR"_s;
    d.listas = {lista(u"cdsUnidades"_s, u"UNIDADES"_s, u"IDUNIDADE"_s, u"UNIDADE"_s)};
    return d;
}

DeclaracaoJanela janelaUnidades()
{
    // Unit codes are text and start at "0001".
    DeclaracaoJanela regras{.classe = u"TFrm_Unidades"_s, .primeiraChave = Value(u"0001"_s)};
    regras.contagens = referencias(u"IDUNIDADE"_s, {u"SETORES"_s});
    regras.criaModulo = [](QObject *owner) {
        auto *m = new ModuloDados(declaracaoUnidades(), owner);
        // The check is attached inside the factory, so every module made for the window gets it,
        // not only the first.
        contribuinte::verificaAoAlterar(*m->cdsDados(), u"CNPJ"_s, Tipo::CNPJ);  // cdsDadosCNPJChange
        return m;
    };
    regras.aoCriar = [](JanelaManutencao &janela) {
        // The masked box always shows its punctuation, so the required-fields
        // check cannot see a missing CNPJ.
        janela.adicionaRegraAoSalvar([&janela] {
            // 18 is the length passed as required for the CNPJ text.
            return contribuinte::exigeNumero(janela, u"CNPJ"_s, 18, u"Atenção, procedimento cancelado! Informe CNPJ."_s,
                                             u"C150J"_s);
        });
        // C150JExit: units may not share a CNPJ.
        contribuinte::ligaBuscaDuplicado(
            janela, {u"C150J"_s, u"CNPJ"_s, Tipo::CNPJ,
                     u"SELECT CNPJ,IDUNIDADE FROM UNIDADES WHERE CNPJ=:NUMERO AND IDUNIDADE<>:CODIGO"_s,
                     u"IDUNIDADE"_s, 1, false});
    };
    // The table is read here for the window, and again by declaracaoUnidades each time the factory
    // makes a module.
    return leTabela(Unidades).janela(regras);
}

DeclaracaoJanela janelaSetores()
{
    // Sector codes start at "000001"; the module comes from declaracaoSetores through criaModulo.
    return leTabela(Setores).janela({.classe = u"TFrm_Setores"_s,
                                     .contagens = referencias(u"IDSETOR"_s, {u"SAIDAS"_s}),
                                     .primeiraChave = Value(u"000001"_s),
                                     .criaModulo = criaModulo<declaracaoSetores>});
}

} // namespace manutencao

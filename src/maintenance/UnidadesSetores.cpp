#include "maintenance/UnidadesSetores.h"

#include "app/uTotal.h"
#include "maintenance/Contribuinte.h"
#include "maintenance/Declaracoes.h"

namespace manutencao {

using contribuinte::Tipo;
using dados::Campo;
using fb::Value;

DeclaracaoModulo declaracaoUnidades()
{
    DeclaracaoModulo d;
    d.nome = QStringLiteral("dmUnidades");
    d.tabela = QStringLiteral("UNIDADES");
    d.campos = {Campo::texto(QStringLiteral("IDUNIDADE"), 4, QStringLiteral("Código")).comoChave(),
                Campo::texto(QStringLiteral("UNIDADE"), 100, QStringLiteral("Unidade")),
                Campo::texto(QStringLiteral("IDTIPO"), 2, QStringLiteral("Código")),
                Campo::texto(QStringLiteral("CNPJ"), 18, QStringLiteral("CNPJ")).comMascara(contribuinte::mascara(Tipo::CNPJ)),
                Campo::texto(QStringLiteral("CODIGOUA"), 4, QStringLiteral("Código UA")),
                Campo::texto(QStringLiteral("DIGITADO"), 100, QStringLiteral("Digitado por :")),
                Campo::texto(QStringLiteral("ALTERADO"), 100, QStringLiteral("Última alteração realizada por :"))};
    d.sqlDados = {QStringLiteral("SELECT"),        QStringLiteral(" A.IDUNIDADE,"), QStringLiteral(" A.UNIDADE,"),
                  QStringLiteral(" A.IDTIPO,"),    QStringLiteral(" A.CNPJ,"),      QStringLiteral(" A.CODIGOUA,"),
                  QStringLiteral(" A.DIGITADO,"),  QStringLiteral(" A.ALTERADO"),   QStringLiteral("FROM"),
                  QStringLiteral(" UNIDADES A"),   QStringLiteral("WHERE"),         QStringLiteral(" A.IDUNIDADE=:UM")};
    d.sqlPesquisa = {QStringLiteral("SELECT"),      QStringLiteral(" A.IDUNIDADE,"),
                     QStringLiteral(" A.UNIDADE,"), QStringLiteral(" UPPER(A.CNPJ) AS CNPJ"),
                     QStringLiteral("FROM"),        QStringLiteral(" UNIDADES A"),
                     QStringLiteral("ORDER BY"),    QStringLiteral(" A.IDUNIDADE")};
    d.campoCodigo = QStringLiteral("IDUNIDADE");
    d.sqlProximoCodigo = QStringLiteral("SELECT COALESCE(MAX(IDUNIDADE),'0') FROM UNIDADES");
    d.camposCompletados = {QStringLiteral("IDUNIDADE"), QStringLiteral("IDTIPO")};
    // The organisation's CNPJ goes through the same check as a typed one.
    d.valoresIniciais = [](dados::RecordSet &rs) {
        rs.setValor(QStringLiteral("CNPJ"), Value(uTotal::CnpjOrgao));
        rs.setValor(QStringLiteral("CODIGOUA"), Value(QStringLiteral("0000")));
    };
    d.listas = {manutencao::lista(QStringLiteral("cdsTipoUnidade"), QStringLiteral("TIPOUNIDADE"), QStringLiteral("IDTIPO"), QStringLiteral("TIPO"))};
    return d;
}

DeclaracaoModulo declaracaoSetores()
{
    DeclaracaoModulo d;
    d.nome = QStringLiteral("dmSetores");
    d.tabela = QStringLiteral("SETORES");
    d.campos = {Campo::texto(QStringLiteral("IDSETOR"), 6, QStringLiteral("Código")).comoChave(),
                Campo::texto(QStringLiteral("SETOR"), 100, QStringLiteral("Setor")),
                Campo::texto(QStringLiteral("IDUNIDADE"), 4, QStringLiteral("Código")),
                Campo::texto(QStringLiteral("DIGITADO"), 100, QStringLiteral("Digitado por :")),
                Campo::texto(QStringLiteral("ALTERADO"), 100, QStringLiteral("Última alteração realizada por :"))};
    d.sqlDados = {QStringLiteral("SELECT"),       QStringLiteral(" A.IDSETOR,"),  QStringLiteral(" A.SETOR,"),
                  QStringLiteral(" A.IDUNIDADE,"), QStringLiteral(" A.DIGITADO,"), QStringLiteral(" A.ALTERADO"),
                  QStringLiteral("FROM"),         QStringLiteral(" SETORES A"),   QStringLiteral("WHERE"),
                  QStringLiteral(" A.IDSETOR=:UM")};
    d.sqlPesquisa = {QStringLiteral("SELECT"), QStringLiteral(" A.IDSETOR,"), QStringLiteral(" A.SETOR"),
                     QStringLiteral("FROM"),   QStringLiteral(" SETORES A"),  QStringLiteral("ORDER BY"),
                     QStringLiteral(" A.IDSETOR")};
    d.campoCodigo = QStringLiteral("IDSETOR");
    d.sqlProximoCodigo = QStringLiteral("SELECT COALESCE(MAX(IDSETOR),'0') FROM SETORES");
    d.camposCompletados = {QStringLiteral("IDSETOR"), QStringLiteral("IDUNIDADE")};
    d.listas = {manutencao::lista(QStringLiteral("cdsUnidades"), QStringLiteral("UNIDADES"), QStringLiteral("IDUNIDADE"), QStringLiteral("UNIDADE"))};
    return d;
}

DeclaracaoJanela janelaUnidades()
{
    DeclaracaoJanela j;
    j.classe = QStringLiteral("TFrm_Unidades");
    j.titulo = QStringLiteral("Unidades");
    j.area = {705, 285};
    Controle cnpj = controle(QStringLiteral("C150J"), TipoControle::Edit, QStringLiteral("CNPJ"), QStringLiteral("CNPJ"),
                             {201, 33, 150, 20});
    cnpj.somenteDigitos = true;
    j.controles = {codigoAutomatico(QStringLiteral("IDUNIDADE"), {99, 33, 100, 20}),
                   cnpj,
                   controle(QStringLiteral("C101"), TipoControle::Edit, QStringLiteral("CODIGOUA"),
                            QStringLiteral("Código UA"), {353, 33, 100, 20}),
                   controle(QStringLiteral("C1J"), TipoControle::Edit, QStringLiteral("UNIDADE"),
                            QStringLiteral("Unidade"), {99, 75, 500, 20}),
                   controle(QStringLiteral("C11J"), TipoControle::Edit, QStringLiteral("IDTIPO"),
                            QStringLiteral("Código"), {99, 116, 100, 20}),
                   comboLookup(QStringLiteral("IDTIPO"), QStringLiteral("Tipo de Unidade"),
                               QStringLiteral("cdsTipoUnidade"), {201, 116, 335, 21}),
                   botaoLookup(QStringLiteral("IDTIPO"), QStringLiteral("TFrm_TipoUnidade"),
                               QStringLiteral("cdsTipoUnidade"), {539, 115, 60, 21})};
    j.colunasPesquisa = {{QStringLiteral("IDUNIDADE"), QStringLiteral("Código"), 100},
                         {QStringLiteral("UNIDADE"), QStringLiteral("Unidade"), 350},
                         {QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), 150}};
    j.topoBotoes = 163;
    j.esquerdaBotoes = {63, 161, 257, 353, 449, 545};
    j.lugarDigitado = {87, 210, 490, 20};
    j.lugarAlterado = {181, 233, 396, 20};
    j.primeiroNovo = QStringLiteral("C150J");
    j.primeiroAlterar = QStringLiteral("C150J");
    j.contagens = {QStringLiteral("SELECT COALESCE(COUNT(X.IDUNIDADE),0) FROM SETORES X WHERE X.IDUNIDADE = ")};
    j.primeiraChave = Value(QStringLiteral("0001"));
    j.criaModulo = [](QObject *owner) {
        auto *m = new ModuloDados(declaracaoUnidades(), owner);
        contribuinte::verificaAoAlterar(*m->cdsDados(), QStringLiteral("CNPJ"), Tipo::CNPJ);  // cdsDadosCNPJChange
        return m;
    };
    return j;
}

DeclaracaoJanela janelaSetores()
{
    DeclaracaoJanela j;
    j.classe = QStringLiteral("TFrm_Setores");
    j.titulo = QStringLiteral("Setores");
    j.area = {705, 285};
    j.controles = {codigoAutomatico(QStringLiteral("IDSETOR"), {98, 35, 100, 20}),
                   controle(QStringLiteral("C1J"), TipoControle::Edit, QStringLiteral("SETOR"), QStringLiteral("Setor"),
                            {98, 76, 500, 20}),
                   controle(QStringLiteral("C11J"), TipoControle::Edit, QStringLiteral("IDUNIDADE"),
                            QStringLiteral("Código"), {98, 116, 100, 20}),
                   comboLookup(QStringLiteral("IDUNIDADE"), QStringLiteral("Unidade"), QStringLiteral("cdsUnidades"),
                               {200, 116, 335, 21}),
                   botaoLookup(QStringLiteral("IDUNIDADE"), QStringLiteral("TFrm_Unidades"),
                               QStringLiteral("cdsUnidades"), {538, 115, 60, 21})};
    j.colunasPesquisa = {{QStringLiteral("IDSETOR"), QStringLiteral("Código"), 100},
                         {QStringLiteral("SETOR"), QStringLiteral("Setor"), 350}};
    j.topoBotoes = 165;
    j.esquerdaBotoes = {63, 161, 257, 353, 449, 545};
    j.lugarDigitado = {87, 212, 490, 20};
    j.lugarAlterado = {181, 235, 396, 20};
    j.primeiroNovo = QStringLiteral("C1J");
    j.primeiroAlterar = QStringLiteral("C1J");
    j.contagens = {QStringLiteral("SELECT COALESCE(COUNT(X.IDSETOR),0) FROM SAIDAS X WHERE X.IDSETOR = ")};
    j.primeiraChave = Value(QStringLiteral("000001"));
    j.criaModulo = [](QObject *owner) { return new ModuloDados(declaracaoSetores(), owner); };
    return j;
}

} // namespace manutencao

TFrm_Unidades::TFrm_Unidades(QWidget *owner) : JanelaManutencao(manutencao::janelaUnidades(), owner)
{
    // C150JExit: units may not share a CNPJ.
    manutencao::contribuinte::ligaBuscaDuplicado(
        *this, {QStringLiteral("C150J"), QStringLiteral("CNPJ"), manutencao::contribuinte::Tipo::CNPJ,
                QStringLiteral("SELECT CNPJ,IDUNIDADE FROM UNIDADES WHERE CNPJ=:NUMERO AND IDUNIDADE<>:CODIGO"),
                QStringLiteral("IDUNIDADE"), 1, false});
}

bool TFrm_Unidades::regrasSalvar()
{
    // The masked box always shows its punctuation, so the required-fields
    // check cannot see a missing CNPJ.
    return manutencao::contribuinte::exigeNumero(*this, QStringLiteral("CNPJ"), 18,
                                                 QStringLiteral("Atenção, procedimento cancelado! Informe CNPJ."),
                                                 QStringLiteral("C150J"));
}

TFrm_Setores::TFrm_Setores(QWidget *owner) : JanelaManutencao(manutencao::janelaSetores(), owner) {}

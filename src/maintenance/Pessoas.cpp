/*
 * Builds the data module and window declarations of the suppliers and requesters registers from
 * one shared table file, whose {codigo}, {nome}, {rotulo} and {titulo} cells each register fills
 * with its own values. modulo joins the table's fields with a search statement, a code worked out
 * by the server and the start person type "F". janela adds the deletion counts, CPF and CNPJ
 * checks on the record chain, the person-type rule on saving, a duplicate search for each number
 * and the tab order of the buttons. The four public functions each pick one of the two Pessoa
 * values.
 */
#include "maintenance/Pessoas.h"

#include "maintenance/Contribuinte.h"
#include "maintenance/Declaracoes.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace manutencao {

using contribuinte::Tipo;
using fb::Value;

namespace {

// Suppliers and requesters are one register in two tables, and one table file:
// these fill its cells {codigo}, {nome}, {rotulo} and {titulo}.
struct Pessoa
{
    QString classe, modulo, tabela;
    Valores valores;
    QString referidoEm;  // deletion check: the documents that name one
};

// A Qt resource path; leTabela registers the resource before it opens the file.
const QString Arquivo = u":/maintenance/telas/Pessoas.tsv"_s;

// For suppliers the shared table's {codigo} becomes IDFORNECEDOR and {nome} becomes FORNECEDOR.
const Pessoa Fornecedores{u"TFrm_Fornecedores"_s, u"dmFornecedores"_s, u"FORNECEDORES"_s,
                          {{u"codigo"_s, u"IDFORNECEDOR"_s}, {u"nome"_s, u"FORNECEDOR"_s},
                           {u"rotulo"_s, u"Fornecedor"_s}, {u"titulo"_s, u"Fornecedores"_s}},
                          u"ENTRADAS"_s};
// Only issues count: requisitions name a requester without holding it.
const Pessoa Requisitantes{u"TFrm_Requisitantes"_s, u"dmRequisitantes"_s, u"REQUISITANTES"_s,
                           {{u"codigo"_s, u"IDREQUISITANTE"_s}, {u"nome"_s, u"REQUISITANTE"_s},
                            {u"rotulo"_s, u"Requisitante"_s}, {u"titulo"_s, u"Requisitantes"_s}},
                           u"SAIDAS"_s};

// The code column is also the next-code field, worked out by the server (codigoNoServidor), so no
// next-code request is made before saving; a new record starts as a person, TIPO "F".
DeclaracaoModulo modulo(const Pessoa &p)
{
    const QString codigo = p.valores[u"codigo"_s];
    // For suppliers the search columns come out as A.IDFORNECEDOR, UPPER(A.FORNECEDOR) AS
    // FORNECEDOR, A.CPF and A.CNPJ.
    return leTabela(Arquivo, p.valores).modulo({
        .nome = p.modulo,
        .tabela = p.tabela,
        .sqlPesquisa = pesquisa(p.tabela, {u"A."_s + codigo, u"UPPER(A.%1) AS %1"_s.arg(p.valores[u"nome"_s]),
                                           u"A.CPF"_s, u"A.CNPJ"_s}),
        .campoCodigo = codigo,
        .codigoNoServidor = true,
        .valoresIniciais = [](dados::RecordSet &rs) { rs.setValor(u"TIPO"_s, Value(u"F"_s)); },
    });
}

DeclaracaoJanela janela(const Pessoa &p)
{
    // Deletion counts look for the record's code in the single table named by referidoEm; a new
    // window starts from the key "000001".
    DeclaracaoJanela regras{
        .classe = p.classe,
        .contagens = referencias(p.valores[u"codigo"_s], {p.referidoEm}),
        .primeiraChave = Value(u"000001"_s),
    };
    // p is captured by reference, which works because both callers pass the file-level constants.
    // CPF and CNPJ are checked whenever their fields change on the record chain.
    regras.criaModulo = [&p](QObject *owner) {
        auto *m = new ModuloDados(modulo(p), owner);
        contribuinte::verificaAoAlterar(*m->cdsDados(), u"CPF"_s, Tipo::CPF);    // cdsDadosCPFChange
        contribuinte::verificaAoAlterar(*m->cdsDados(), u"CNPJ"_s, Tipo::CNPJ);  // cdsDadosCNPJChange
        return m;
    };
    regras.aoCriar = [&p](JanelaManutencao &janela) {
        janela.adicionaRegraAoSalvar([&janela] { return contribuinte::regraTipoPessoa(janela); });
        // C10JExit and C11Exit: the record's own code is excluded from the search.
        const QString codigo = p.valores[u"codigo"_s];
        // For the suppliers' CPF the statement reads SELECT CPF,IDFORNECEDOR FROM FORNECEDORES
        // WHERE CPF=:NUMERO AND IDFORNECEDOR<>:CODIGO.
        for (const auto &[controle, campo, tipo] : {std::tuple{u"C10J"_s, u"CPF"_s, Tipo::CPF},
                                                    std::tuple{u"C11"_s, u"CNPJ"_s, Tipo::CNPJ}})
            contribuinte::ligaBuscaDuplicado(
                janela, {controle, campo, tipo,
                         u"SELECT %1,%2 FROM %3 WHERE %1=:NUMERO AND %2<>:CODIGO"_s.arg(campo, codigo, p.tabela),
                         codigo, 1, false});
        // After the last field the buttons take the focus "&Salvar" first.
        QWidget::setTabOrder(janela.controle(u"C21"_s), janela.controle(u"Botao_Salvar"_s));
        QWidget::setTabOrder(janela.controle(u"Botao_Salvar"_s), janela.controle(u"Botao_Novo"_s));
        QWidget::setTabOrder(janela.controle(u"Botao_Novo"_s), janela.controle(u"Botao_Alterar"_s));
    };
    // The table file is read and parsed again on each call; TabelaJanela::janela takes from regras
    // only some of its members, among them those set above.
    return leTabela(Arquivo, p.valores).janela(regras);
}

} // namespace

// Public entry points: each only picks one of the two descriptions.
DeclaracaoModulo declaracaoFornecedores() { return modulo(Fornecedores); }
DeclaracaoModulo declaracaoRequisitantes() { return modulo(Requisitantes); }
DeclaracaoJanela janelaFornecedores() { return janela(Fornecedores); }
DeclaracaoJanela janelaRequisitantes() { return janela(Requisitantes); }

} // namespace manutencao

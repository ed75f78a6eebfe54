#include "maintenance/Pessoas.h"

#include "maintenance/Contribuinte.h"
#include "maintenance/Declaracoes.h"

using namespace Qt::StringLiterals;

namespace manutencao {

using contribuinte::Tipo;
using dados::Campo;
using fb::Value;

namespace {

// Suppliers and requesters are one register in two tables.
struct Pessoa
{
    QString modulo;
    QString tabela;
    QString codigo;
    QString nome;
    QString rotulo;
    QString classe;
    QString titulo;
    QString contagem;  // deletion check, the code follows
};

const Pessoa Fornecedores{
    .modulo = u"dmFornecedores"_s,
    .tabela = u"FORNECEDORES"_s,
    .codigo = u"IDFORNECEDOR"_s,
    .nome = u"FORNECEDOR"_s,
    .rotulo = u"Fornecedor"_s,
    .classe = u"TFrm_Fornecedores"_s,
    .titulo = u"Fornecedores"_s,
    .contagem = u"SELECT COALESCE(COUNT(X.IDFORNECEDOR),0) FROM ENTRADAS X WHERE X.IDFORNECEDOR = "_s,
};

// Only issues count: requisitions name a requester without holding it.
const Pessoa Requisitantes{
    .modulo = u"dmRequisitantes"_s,
    .tabela = u"REQUISITANTES"_s,
    .codigo = u"IDREQUISITANTE"_s,
    .nome = u"REQUISITANTE"_s,
    .rotulo = u"Requisitante"_s,
    .classe = u"TFrm_Requisitantes"_s,
    .titulo = u"Requisitantes"_s,
    .contagem = u"SELECT COALESCE(COUNT(X.IDREQUISITANTE),0) FROM SAIDAS X WHERE X.IDREQUISITANTE = "_s,
};

DeclaracaoModulo modulo(const Pessoa &p)
{
    return {
        .nome = p.modulo,
        .tabela = p.tabela,
        .campos = comCarimbos({
            Campo::texto(p.codigo, 6, u"Código"_s).comoChave(),
            Campo::texto(p.nome, 100, p.rotulo),
            Campo::texto(u"TIPO"_s, 1, u"Tipo"_s),
            Campo::texto(u"CPF"_s, 14, u"CPF"_s).comMascara(contribuinte::mascara(Tipo::CPF)),
            Campo::texto(u"CNPJ"_s, 18, u"CNPJ"_s).comMascara(contribuinte::mascara(Tipo::CNPJ)),
            Campo::texto(u"ENDERECO"_s, 100, u"Endereço"_s),
            Campo::texto(u"NUMERO"_s, 10, u"Número"_s),
            Campo::texto(u"COMPLEMENTO"_s, 50, u"Complemento"_s),
            Campo::texto(u"BAIRRO"_s, 50, u"Bairro"_s),
            Campo::texto(u"CEP"_s, 9, u"CEP"_s).comMascara(u"#####-###"_s),
            Campo::texto(u"CIDADE"_s, 50, u"Cidade"_s),
            Campo::texto(u"UF"_s, 2, u"UF"_s),
            Campo::texto(u"DDDTELEFONE"_s, 3, u"DDD"_s),
            Campo::texto(u"TELEFONE"_s, 10, u"Telefone"_s),
            Campo::texto(u"DDDCELULAR"_s, 3, u"DDD"_s),
            Campo::texto(u"CELULAR"_s, 10, u"Celular"_s),
            Campo::texto(u"EMAIL"_s, 100, u"Email"_s),
            Campo::texto(u"SITE"_s, 100, u"Site"_s),
        }),
        .sqlPesquisa = sql(uR"(
SELECT
 A.%1,
 UPPER(A.%2) AS %2,
 A.CPF,
 A.CNPJ
FROM
 %3 A
ORDER BY
 A.%1)"_s.arg(p.codigo, p.nome, p.tabela)),
        .campoCodigo = p.codigo,
        .codigoNoServidor = true,
        .camposCompletados = {p.codigo},
        .valoresIniciais = [](dados::RecordSet &rs) { rs.setValor(u"TIPO"_s, Value(u"F"_s)); },
    };
}

DeclaracaoJanela janela(const Pessoa &p)
{
    using enum TipoControle;
    return {
        .classe = p.classe,
        .titulo = p.titulo,
        .area = {707, 458},
        .controles = {
            codigoAutomatico(p.codigo, {40, 30, 100, 20}),
            {.nome = u"C10J"_s, .tipo = Edit,  .campo = u"CPF"_s,         .rotulo = u"CPF"_s,         .lugar = {150, 30, 130, 20}, .somenteDigitos = true},
            {.nome = u"C11"_s,  .tipo = Edit,  .campo = u"CNPJ"_s,        .rotulo = u"CNPJ"_s,        .lugar = {290, 30, 150, 20}, .somenteDigitos = true},
            {.nome = u"C1J"_s,  .tipo = Edit,  .campo = p.nome,           .rotulo = p.rotulo,         .lugar = {40, 70, 500, 20}},
            {.nome = u"C2"_s,   .tipo = Lista, .campo = u"TIPO"_s,        .rotulo = u"Tipo"_s,        .lugar = {550, 70, 60, 21}, .itens = {u"F"_s, u"J"_s}},
            {.nome = u"C12"_s,  .tipo = Edit,  .campo = u"ENDERECO"_s,    .rotulo = u"Endereço"_s,    .lugar = {40, 110, 500, 20}},
            {.nome = u"C14"_s,  .tipo = Edit,  .campo = u"NUMERO"_s,      .rotulo = u"Número"_s,      .lugar = {550, 110, 100, 20}},
            {.nome = u"C15"_s,  .tipo = Edit,  .campo = u"COMPLEMENTO"_s, .rotulo = u"Complemento"_s, .lugar = {40, 150, 400, 20}},
            {.nome = u"C16"_s,  .tipo = Edit,  .campo = u"BAIRRO"_s,      .rotulo = u"Bairro"_s,      .lugar = {40, 190, 400, 20}},
            {.nome = u"C17"_s,  .tipo = Edit,  .campo = u"CEP"_s,         .rotulo = u"CEP"_s,         .lugar = {450, 190, 100, 20}},
            {.nome = u"C18"_s,  .tipo = Edit,  .campo = u"CIDADE"_s,      .rotulo = u"Cidade"_s,      .lugar = {40, 230, 400, 20}},
            {.nome = u"C23"_s,  .tipo = Lista, .campo = u"UF"_s,          .rotulo = u"UF"_s,          .lugar = {450, 230, 60, 21}, .itens = estadosBrasileiros()},
            {.nome = u"C19"_s,  .tipo = Edit,  .campo = u"DDDTELEFONE"_s, .rotulo = u"DDD"_s,         .lugar = {40, 270, 50, 20}},
            {.nome = u"C30"_s,  .tipo = Edit,  .campo = u"TELEFONE"_s,    .rotulo = u"Telefone"_s,    .lugar = {100, 270, 120, 20}},
            {.nome = u"C31"_s,  .tipo = Edit,  .campo = u"DDDCELULAR"_s,  .rotulo = u"DDD"_s,         .lugar = {240, 270, 50, 20}},
            {.nome = u"C20"_s,  .tipo = Edit,  .campo = u"CELULAR"_s,     .rotulo = u"Celular"_s,     .lugar = {300, 270, 120, 20}},
            {.nome = u"C120"_s, .tipo = Edit,  .campo = u"EMAIL"_s,       .rotulo = u"Email"_s,       .lugar = {40, 310, 320, 20}},
            {.nome = u"C21"_s,  .tipo = Edit,  .campo = u"SITE"_s,        .rotulo = u"Site"_s,        .lugar = {370, 310, 320, 20}},
        },
        .colunasPesquisa = {{p.codigo, u"Código"_s, 100}, {p.nome, p.rotulo, 300}, {u"CPF"_s, u"CPF"_s, 120},
                            {u"CNPJ"_s, u"CNPJ"_s, 150}},
        .topoBotoes = 342,
        .esquerdaBotoes = {67, 165, 261, 357, 453, 549},
        .lugarDigitado = {110, 388, 490, 20},
        .lugarAlterado = {204, 408, 396, 20},
        .primeiroNovo = u"C10J"_s,
        .primeiroAlterar = u"C10J"_s,
        .contagens = {p.contagem},
        .primeiraChave = Value(u"000001"_s),
        .criaModulo =
            [&p](QObject *owner) {
                auto *m = new ModuloDados(modulo(p), owner);
                contribuinte::verificaAoAlterar(*m->cdsDados(), u"CPF"_s, Tipo::CPF);    // cdsDadosCPFChange
                contribuinte::verificaAoAlterar(*m->cdsDados(), u"CNPJ"_s, Tipo::CNPJ);  // cdsDadosCNPJChange
                return m;
            },
    };
}

} // namespace

QStringList estadosBrasileiros()
{
    return {u"AC"_s, u"AL"_s, u"AP"_s, u"AM"_s, u"BA"_s, u"CE"_s, u"DF"_s, u"ES"_s, u"GO"_s,
            u"MA"_s, u"MT"_s, u"MS"_s, u"MG"_s, u"PA"_s, u"PB"_s, u"PR"_s, u"PE"_s, u"PI"_s,
            u"RJ"_s, u"RN"_s, u"RS"_s, u"RO"_s, u"RR"_s, u"SC"_s, u"SP"_s, u"SE"_s, u"TO"_s};
}

DeclaracaoModulo declaracaoFornecedores() { return modulo(Fornecedores); }
DeclaracaoModulo declaracaoRequisitantes() { return modulo(Requisitantes); }
DeclaracaoJanela janelaFornecedores() { return janela(Fornecedores); }
DeclaracaoJanela janelaRequisitantes() { return janela(Requisitantes); }

JanelaPessoas::JanelaPessoas(const DeclaracaoJanela &declaracao, const QString &campoCodigo, const QString &tabela,
                             QWidget *owner)
    : JanelaManutencao(declaracao, owner)
{
    // C10JExit and C11Exit: the record's own code is excluded from the search.
    contribuinte::ligaBuscaDuplicado(
        *this, {u"C10J"_s, u"CPF"_s, Tipo::CPF,
                u"SELECT CPF,%1 FROM %2 WHERE CPF=:NUMERO AND %1<>:CODIGO"_s.arg(campoCodigo, tabela),
                campoCodigo, 1, false});
    contribuinte::ligaBuscaDuplicado(
        *this, {u"C11"_s, u"CNPJ"_s, Tipo::CNPJ,
                u"SELECT CNPJ,%1 FROM %2 WHERE CNPJ=:NUMERO AND %1<>:CODIGO"_s.arg(campoCodigo, tabela),
                campoCodigo, 1, false});
    // After the last field the buttons take the focus "&Salvar" first.
    QWidget::setTabOrder(controle(u"C21"_s), controle(u"Botao_Salvar"_s));
    QWidget::setTabOrder(controle(u"Botao_Salvar"_s), controle(u"Botao_Novo"_s));
    QWidget::setTabOrder(controle(u"Botao_Novo"_s), controle(u"Botao_Alterar"_s));
}

bool JanelaPessoas::regrasSalvar()
{
    return contribuinte::regraTipoPessoa(*this);
}

} // namespace manutencao

TFrm_Fornecedores::TFrm_Fornecedores(QWidget *owner)
    : JanelaPessoas(manutencao::janelaFornecedores(), u"IDFORNECEDOR"_s, u"FORNECEDORES"_s,
                    owner)
{
}

TFrm_Requisitantes::TFrm_Requisitantes(QWidget *owner)
    : JanelaPessoas(manutencao::janelaRequisitantes(), u"IDREQUISITANTE"_s,
                    u"REQUISITANTES"_s, owner)
{
}

#include "maintenance/Pessoas.h"

#include "maintenance/Contribuinte.h"
#include "maintenance/Declaracoes.h"

namespace manutencao {

using contribuinte::Tipo;
using dados::Campo;
using fb::Value;

namespace {

struct Pessoa
{
    QString modulo;     // "dmFornecedores"
    QString tabela;     // "FORNECEDORES"
    QString codigo;     // "IDFORNECEDOR"
    QString nome;       // "FORNECEDOR"
    QString rotulo;     // "Fornecedor"
    QString classe;     // "TFrm_Fornecedores"
    QString titulo;     // "Fornecedores"
    QString contagem;   // deletion check, the code follows
};

const Pessoa &fornecedores()
{
    static const Pessoa p{QStringLiteral("dmFornecedores"), QStringLiteral("FORNECEDORES"),
                          QStringLiteral("IDFORNECEDOR"), QStringLiteral("FORNECEDOR"), QStringLiteral("Fornecedor"),
                          QStringLiteral("TFrm_Fornecedores"), QStringLiteral("Fornecedores"),
                          QStringLiteral("SELECT COALESCE(COUNT(X.IDFORNECEDOR),0) FROM ENTRADAS X WHERE X.IDFORNECEDOR = ")};
    return p;
}

const Pessoa &requisitantes()
{
    // Only issues count: requisitions name a requester without holding it.
    static const Pessoa p{QStringLiteral("dmRequisitantes"), QStringLiteral("REQUISITANTES"),
                          QStringLiteral("IDREQUISITANTE"), QStringLiteral("REQUISITANTE"),
                          QStringLiteral("Requisitante"), QStringLiteral("TFrm_Requisitantes"),
                          QStringLiteral("Requisitantes"),
                          QStringLiteral("SELECT COALESCE(COUNT(X.IDREQUISITANTE),0) FROM SAIDAS X WHERE X.IDREQUISITANTE = ")};
    return p;
}

DeclaracaoModulo modulo(const Pessoa &p)
{
    DeclaracaoModulo d;
    d.nome = p.modulo;
    d.tabela = p.tabela;
    d.campos = {Campo::texto(p.codigo, 6, QStringLiteral("Código")).comoChave(),
                Campo::texto(p.nome, 100, p.rotulo),
                Campo::texto(QStringLiteral("TIPO"), 1, QStringLiteral("Tipo")),
                Campo::texto(QStringLiteral("CPF"), 14, QStringLiteral("CPF")).comMascara(contribuinte::mascara(Tipo::CPF)),
                Campo::texto(QStringLiteral("CNPJ"), 18, QStringLiteral("CNPJ")).comMascara(contribuinte::mascara(Tipo::CNPJ)),
                Campo::texto(QStringLiteral("ENDERECO"), 100, QStringLiteral("Endereço")),
                Campo::texto(QStringLiteral("NUMERO"), 10, QStringLiteral("Número")),
                Campo::texto(QStringLiteral("COMPLEMENTO"), 50, QStringLiteral("Complemento")),
                Campo::texto(QStringLiteral("BAIRRO"), 50, QStringLiteral("Bairro")),
                Campo::texto(QStringLiteral("CEP"), 9, QStringLiteral("CEP")).comMascara(QStringLiteral("#####-###")),
                Campo::texto(QStringLiteral("CIDADE"), 50, QStringLiteral("Cidade")),
                Campo::texto(QStringLiteral("UF"), 2, QStringLiteral("UF")),
                Campo::texto(QStringLiteral("DDDTELEFONE"), 3, QStringLiteral("DDD")),
                Campo::texto(QStringLiteral("TELEFONE"), 10, QStringLiteral("Telefone")),
                Campo::texto(QStringLiteral("DDDCELULAR"), 3, QStringLiteral("DDD")),
                Campo::texto(QStringLiteral("CELULAR"), 10, QStringLiteral("Celular")),
                Campo::texto(QStringLiteral("EMAIL"), 100, QStringLiteral("Email")),
                Campo::texto(QStringLiteral("SITE"), 100, QStringLiteral("Site")),
                Campo::texto(QStringLiteral("DIGITADO"), 100, QStringLiteral("Digitado por :")),
                Campo::texto(QStringLiteral("ALTERADO"), 100, QStringLiteral("Última alteração realizada por :"))};
    d.sqlDados = {QStringLiteral("SELECT"),
                  QStringLiteral(" A.%1,").arg(p.codigo),
                  QStringLiteral(" A.%1,").arg(p.nome),
                  QStringLiteral(" A.TIPO,"),
                  QStringLiteral(" A.CPF,"),
                  QStringLiteral(" A.CNPJ,"),
                  QStringLiteral(" A.ENDERECO,"),
                  QStringLiteral(" A.NUMERO,"),
                  QStringLiteral(" A.COMPLEMENTO,"),
                  QStringLiteral(" A.BAIRRO,"),
                  QStringLiteral(" A.CEP,"),
                  QStringLiteral(" A.CIDADE,"),
                  QStringLiteral(" A.UF,"),
                  QStringLiteral(" A.DDDTELEFONE,"),
                  QStringLiteral(" A.TELEFONE,"),
                  QStringLiteral(" A.DDDCELULAR,"),
                  QStringLiteral(" A.CELULAR,"),
                  QStringLiteral(" A.EMAIL,"),
                  QStringLiteral(" A.SITE,"),
                  QStringLiteral(" A.DIGITADO,"),
                  QStringLiteral(" A.ALTERADO"),
                  QStringLiteral("FROM"),
                  QStringLiteral(" %1 A").arg(p.tabela),
                  QStringLiteral("WHERE"),
                  QStringLiteral(" A.%1=:UM").arg(p.codigo)};
    d.sqlPesquisa = {QStringLiteral("SELECT"),
                     QStringLiteral(" A.%1,").arg(p.codigo),
                     QStringLiteral(" UPPER(A.%1) AS %1,").arg(p.nome),
                     QStringLiteral(" A.CPF,"),
                     QStringLiteral(" A.CNPJ"),
                     QStringLiteral("FROM"),
                     QStringLiteral(" %1 A").arg(p.tabela),
                     QStringLiteral("ORDER BY"),
                     QStringLiteral(" A.%1").arg(p.codigo)};
    d.campoCodigo = p.codigo;
    d.sqlProximoCodigo = QStringLiteral("SELECT COALESCE(MAX(%1),'0') FROM %2").arg(p.codigo, p.tabela);
    d.camposCompletados = {p.codigo};
    d.valoresIniciais = [](dados::RecordSet &rs) { rs.setValor(QStringLiteral("TIPO"), Value(QStringLiteral("F"))); };
    return d;
}

DeclaracaoJanela janela(const Pessoa &p, const std::function<DeclaracaoModulo()> &declModulo)
{
    DeclaracaoJanela j;
    j.classe = p.classe;
    j.titulo = p.titulo;
    j.area = {707, 458};

    Controle cpf = controle(QStringLiteral("C10J"), TipoControle::Edit, QStringLiteral("CPF"), QStringLiteral("CPF"),
                            {150, 30, 130, 20});
    cpf.somenteDigitos = true;
    Controle cnpj = controle(QStringLiteral("C11"), TipoControle::Edit, QStringLiteral("CNPJ"), QStringLiteral("CNPJ"),
                             {290, 30, 150, 20});
    cnpj.somenteDigitos = true;
    Controle tipo = controle(QStringLiteral("C2"), TipoControle::Lista, QStringLiteral("TIPO"), QStringLiteral("Tipo"),
                             {550, 70, 60, 21});
    tipo.itens = {QStringLiteral("F"), QStringLiteral("J")};
    Controle uf = controle(QStringLiteral("C23"), TipoControle::Lista, QStringLiteral("UF"), QStringLiteral("UF"),
                           {450, 230, 60, 21});
    uf.itens = estadosBrasileiros();

    // Creation order is the tab order.
    j.controles = {
        codigoAutomatico(p.codigo, {40, 30, 100, 20}),
        cpf,
        cnpj,
        controle(QStringLiteral("C1J"), TipoControle::Edit, p.nome, p.rotulo, {40, 70, 500, 20}),
        tipo,
        controle(QStringLiteral("C12"), TipoControle::Edit, QStringLiteral("ENDERECO"), QStringLiteral("Endereço"),
                 {40, 110, 500, 20}),
        controle(QStringLiteral("C14"), TipoControle::Edit, QStringLiteral("NUMERO"), QStringLiteral("Número"),
                 {550, 110, 100, 20}),
        controle(QStringLiteral("C15"), TipoControle::Edit, QStringLiteral("COMPLEMENTO"),
                 QStringLiteral("Complemento"), {40, 150, 400, 20}),
        controle(QStringLiteral("C16"), TipoControle::Edit, QStringLiteral("BAIRRO"), QStringLiteral("Bairro"),
                 {40, 190, 400, 20}),
        controle(QStringLiteral("C17"), TipoControle::Edit, QStringLiteral("CEP"), QStringLiteral("CEP"),
                 {450, 190, 100, 20}),
        controle(QStringLiteral("C18"), TipoControle::Edit, QStringLiteral("CIDADE"), QStringLiteral("Cidade"),
                 {40, 230, 400, 20}),
        uf,
        controle(QStringLiteral("C19"), TipoControle::Edit, QStringLiteral("DDDTELEFONE"), QStringLiteral("DDD"),
                 {40, 270, 50, 20}),
        controle(QStringLiteral("C30"), TipoControle::Edit, QStringLiteral("TELEFONE"), QStringLiteral("Telefone"),
                 {100, 270, 120, 20}),
        controle(QStringLiteral("C31"), TipoControle::Edit, QStringLiteral("DDDCELULAR"), QStringLiteral("DDD"),
                 {240, 270, 50, 20}),
        controle(QStringLiteral("C20"), TipoControle::Edit, QStringLiteral("CELULAR"), QStringLiteral("Celular"),
                 {300, 270, 120, 20}),
        controle(QStringLiteral("C120"), TipoControle::Edit, QStringLiteral("EMAIL"), QStringLiteral("Email"),
                 {40, 310, 320, 20}),
        controle(QStringLiteral("C21"), TipoControle::Edit, QStringLiteral("SITE"), QStringLiteral("Site"),
                 {370, 310, 320, 20}),
    };
    j.colunasPesquisa = {{p.codigo, QStringLiteral("Código"), 100},
                         {p.nome, p.rotulo, 300},
                         {QStringLiteral("CPF"), QStringLiteral("CPF"), 120},
                         {QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), 150}};
    j.topoBotoes = 342;
    j.esquerdaBotoes = {67, 165, 261, 357, 453, 549};
    j.lugarDigitado = {110, 388, 490, 20};
    j.lugarAlterado = {204, 408, 396, 20};
    j.primeiroNovo = QStringLiteral("C10J");
    j.primeiroAlterar = QStringLiteral("C10J");
    j.contagens = {p.contagem};
    j.primeiraChave = Value(QStringLiteral("000001"));
    j.criaModulo = [declModulo](QObject *owner) {
        auto *m = new ModuloDados(declModulo(), owner);
        contribuinte::verificaAoAlterar(*m->cdsDados(), QStringLiteral("CPF"), Tipo::CPF);    // cdsDadosCPFChange
        contribuinte::verificaAoAlterar(*m->cdsDados(), QStringLiteral("CNPJ"), Tipo::CNPJ);  // cdsDadosCNPJChange
        return m;
    };
    return j;
}

} // namespace

QStringList estadosBrasileiros()
{
    return {QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"),
            QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
            QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MT"), QStringLiteral("MS"),
            QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PR"),
            QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
            QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"),
            QStringLiteral("SP"), QStringLiteral("SE"), QStringLiteral("TO")};
}

DeclaracaoModulo declaracaoFornecedores() { return modulo(fornecedores()); }
DeclaracaoModulo declaracaoRequisitantes() { return modulo(requisitantes()); }
DeclaracaoJanela janelaFornecedores() { return janela(fornecedores(), declaracaoFornecedores); }
DeclaracaoJanela janelaRequisitantes() { return janela(requisitantes(), declaracaoRequisitantes); }

JanelaPessoas::JanelaPessoas(const DeclaracaoJanela &declaracao, const QString &campoCodigo, const QString &tabela,
                             QWidget *owner)
    : JanelaManutencao(declaracao, owner)
{
    // C10JExit and C11Exit: the record's own code is excluded from the search.
    contribuinte::ligaBuscaDuplicado(
        *this, {QStringLiteral("C10J"), QStringLiteral("CPF"), Tipo::CPF,
                QStringLiteral("SELECT CPF,%1 FROM %2 WHERE CPF=:NUMERO AND %1<>:CODIGO").arg(campoCodigo, tabela),
                campoCodigo, 1, false});
    contribuinte::ligaBuscaDuplicado(
        *this, {QStringLiteral("C11"), QStringLiteral("CNPJ"), Tipo::CNPJ,
                QStringLiteral("SELECT CNPJ,%1 FROM %2 WHERE CNPJ=:NUMERO AND %1<>:CODIGO").arg(campoCodigo, tabela),
                campoCodigo, 1, false});
    // After the last field the buttons take the focus "&Salvar" first.
    QWidget::setTabOrder(controle(QStringLiteral("C21")), controle(QStringLiteral("Botao_Salvar")));
    QWidget::setTabOrder(controle(QStringLiteral("Botao_Salvar")), controle(QStringLiteral("Botao_Novo")));
    QWidget::setTabOrder(controle(QStringLiteral("Botao_Novo")), controle(QStringLiteral("Botao_Alterar")));
}

bool JanelaPessoas::regrasSalvar()
{
    return contribuinte::regraTipoPessoa(*this);
}

} // namespace manutencao

TFrm_Fornecedores::TFrm_Fornecedores(QWidget *owner)
    : JanelaPessoas(manutencao::janelaFornecedores(), QStringLiteral("IDFORNECEDOR"), QStringLiteral("FORNECEDORES"),
                    owner)
{
}

TFrm_Requisitantes::TFrm_Requisitantes(QWidget *owner)
    : JanelaPessoas(manutencao::janelaRequisitantes(), QStringLiteral("IDREQUISITANTE"),
                    QStringLiteral("REQUISITANTES"), owner)
{
}

#include "movements/Movimentos.h"

#include "app/Abertura.h"
#include "app/Falhas.h"
#include "app/uTotal.h"
#include "maintenance/Declaracoes.h"
#include "movements/NotaFiscalJanela.h"
#include "platform/widgets/Mensagens.h"

#include <QDate>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace movimentos {

using dados::Campo;
using dados::RecordSet;
using fb::Value;
using manutencao::codigoAutomatico;
using manutencao::comCarimbos;
using manutencao::Controle;
using manutencao::DeclaracaoJanela;
using manutencao::DeclaracaoLista;
using manutencao::DeclaracaoModulo;
using manutencao::referencia;
using manutencao::sql;
using enum manutencao::TipoControle;

namespace {

Campo registro()
{
    return Campo::inteiro(u"I_REGISTRO"_s, u"000000"_s, u"Registro"_s).comoChave();
}

const DeclaracaoLista TiposOperacao = manutencao::lista(u"cdsTipoOperacao"_s, u"TIPOOPERACAO"_s, u"I_TIPO"_s, u"TIPO"_s);
const DeclaracaoLista Fornecedores =
    manutencao::lista(u"cdsFornecedores"_s, u"FORNECEDORES"_s, u"IDFORNECEDOR"_s, u"FORNECEDOR"_s);
const DeclaracaoLista Requisitantes =
    manutencao::lista(u"cdsRequisitantes"_s, u"REQUISITANTES"_s, u"IDREQUISITANTE"_s, u"REQUISITANTE"_s);
const DeclaracaoLista Setores = manutencao::lista(u"cdsSetores"_s, u"SETORES"_s, u"IDSETOR"_s, u"SETOR"_s);

void comecaHoje(RecordSet &rs)
{
    rs.setValor(u"D_DATA"_s, Value::date(QDate::currentDate()));
}

// What every document shares: its system-given number, the next number, and
// a record that starts today.
DeclaracaoModulo documento(const QString &nome, const QString &tabela)
{
    return {
        .nome = nome,
        .tabela = tabela,
        .camposPesquisa = {registro()},
        .campoCodigo = u"I_REGISTRO"_s,
        .valoresIniciais = comecaHoje,
    };
}

// The head of an entry or issue: number, date and operation type.
QVector<Controle> cabecalho()
{
    return QVector<Controle>{
               codigoAutomatico(u"I_REGISTRO"_s, {99, 30, 100, 20}, u"Registro"_s),
               {.nome = u"C20J"_s, .campo = u"D_DATA"_s, .rotulo = u"Data"_s, .lugar = {201, 30, 100, 20}},
           }
           + referencia({.campo = u"I_TIPO"_s, .rotulo = u"Tipo de Operação"_s, .lista = u"cdsTipoOperacao"_s,
                         .janela = u"TFrm_TipoOperacao"_s, .topo = 72});
}

Controle botaoItens(int topo)
{
    return {.nome = u"BitBtn5"_s, .tipo = Botao, .rotulo = u"&Itens"_s, .lugar = {99, topo, 500, 25}};
}

} // namespace

// ------------------------------------------------------------ data modules

DeclaracaoModulo declaracaoEntradas()
{
    DeclaracaoModulo d = documento(u"dmEntradas"_s, u"ENTRADAS"_s);
    d.campos = comCarimbos({
        registro(),
        Campo::inteiro(u"I_TIPO"_s, u"000"_s, u"Código"_s),
        Campo::data(u"D_DATA"_s, u"Data"_s),
        Campo::texto(u"IDFORNECEDOR"_s, 6, u"Código"_s),
        Campo::texto(u"NOTANUMERO"_s, 30, u"Nº Nota"_s),
        Campo::data(u"D_NOTA"_s, u"Data"_s),
        Campo::decimal(u"N_TOTALNOTA"_s, u"###,###,##0.00"_s, u"Total"_s),
    });
    d.sqlPesquisa = sql(uR"(
SELECT
 A.I_REGISTRO,
 A.NOTANUMERO,
 A.D_DATA
FROM
 ENTRADAS A
ORDER BY
 A.I_REGISTRO)");
    d.camposCompletados = {u"IDFORNECEDOR"_s};
    d.valoresIniciais = [](RecordSet &rs) {
        comecaHoje(rs);
        rs.setValor(u"N_TOTALNOTA"_s, Value::decimal(0));
    };
    d.listas = {TiposOperacao, Fornecedores};
    return d;
}

DeclaracaoModulo declaracaoSaidas()
{
    DeclaracaoModulo d = documento(u"dmSaidas"_s, u"SAIDAS"_s);
    d.campos = comCarimbos({
        registro(),
        Campo::inteiro(u"I_TIPO"_s, u"000"_s, u"Código"_s),
        Campo::data(u"D_DATA"_s, u"Data"_s),
        Campo::texto(u"IDREQUISITANTE"_s, 6, u"Código"_s),
        Campo::texto(u"IDSETOR"_s, 6, u"Código"_s),
        Campo::texto(u"REQUISICAONUMERO"_s, 12, u"Nº Requisição"_s),
        Campo::data(u"D_REQUISICAO"_s, u"Data"_s),
    });
    d.sqlPesquisa = sql(uR"(
SELECT
 A.I_REGISTRO,
 A.REQUISICAONUMERO,
 A.D_DATA
FROM
 SAIDAS A
ORDER BY
 A.I_REGISTRO)");
    d.camposCompletados = {u"IDREQUISITANTE"_s, u"IDSETOR"_s};
    d.listas = {TiposOperacao, Requisitantes, Setores};
    return d;
}

DeclaracaoModulo declaracaoRequisicoes()
{
    DeclaracaoModulo d = documento(u"dmRequisicoes"_s, u"REQUISICOES"_s);
    d.campos = comCarimbos({
        registro(),
        Campo::texto(u"IDREQUISITANTE"_s, 6, u"Código"_s),
        Campo::texto(u"IDSETOR"_s, 6, u"Código"_s),
        Campo::data(u"D_DATA"_s, u"Data"_s),
        Campo::memo(u"B_REQUISICAO"_s, u"Requisição"_s),
        Campo::data(u"D_ATENDIMENTO"_s, u"Data de Atendimento"_s),
    });
    d.sqlPesquisa = sql(uR"(
SELECT
 A.I_REGISTRO,
 A.D_DATA,
 A.IDREQUISITANTE,
 A.IDSETOR,
 UPPER(B.REQUISITANTE) AS REQUISITANTE,
 UPPER(C.SETOR) AS SETOR
FROM
 REQUISICOES A
LEFT JOIN REQUISITANTES B
       ON A.IDREQUISITANTE = B.IDREQUISITANTE
LEFT JOIN SETORES C
       ON A.IDSETOR = C.IDSETOR
ORDER BY
 A.I_REGISTRO)");
    d.camposCompletados = {u"IDREQUISITANTE"_s, u"IDSETOR"_s};
    d.valoresIniciais = nullptr;  // a requisition's date is typed
    d.listas = {Requisitantes, Setores};
    return d;
}

// ------------------------------------------------------------ windows

DeclaracaoJanela janelaEntradas()
{
    return {
        .classe = u"TFrm_Entradas"_s,
        .titulo = u"Entradas"_s,
        .area = {705, 349},
        .controles = cabecalho()
                     + referencia({.caixa = u"C12J"_s, .combo = u"C92J"_s, .botao = u"SpeedButton2"_s, .tecla = u"2"_s,
                                   .campo = u"IDFORNECEDOR"_s, .rotulo = u"Fornecedor"_s, .lista = u"cdsFornecedores"_s,
                                   .janela = u"TFrm_Fornecedores"_s, .topo = 114})
                     + QVector<Controle>{
                         {.nome = u"C100"_s, .campo = u"NOTANUMERO"_s, .rotulo = u"Nº Nota"_s, .lugar = {99, 156, 200, 20}},
                         {.nome = u"C150"_s, .campo = u"D_NOTA"_s,     .rotulo = u"Data"_s,    .lugar = {301, 156, 100, 20}},
                         {.nome = u"OII"_s,  .campo = u"N_TOTALNOTA"_s, .rotulo = u"Total"_s,  .lugar = {403, 156, 170, 20},
                          .pulaTab = true, .sempreSomenteLeitura = true},
                         botaoItens(186),
                         {.nome = u"BitBtn6"_s, .tipo = Botao, .rotulo = u"Importar NF-e"_s, .lugar = {603, 186, 96, 25}},
                     },
        .colunasPesquisa = {{u"I_REGISTRO"_s, u"Registro"_s, 100}, {u"D_DATA"_s, u"Data"_s, 100},
                            {u"NOTANUMERO"_s, u"Número da Nota"_s, 200}},
        .topoBotoes = 222,
        .lugarDigitado = {87, 268, 490, 20},
        .lugarAlterado = {181, 291, 396, 20},
        .primeiroNovo = u"C20J"_s,
        .primeiroAlterar = u"C20J"_s,
        .primeiraChave = Value::integer(1),
        .criaModulo = [](QObject *owner) { return new manutencao::ModuloDados(declaracaoEntradas(), owner); },
    };
}

DeclaracaoJanela janelaSaidas()
{
    return {
        .classe = u"TFrm_Saidas"_s,
        .titulo = u"Saídas"_s,
        .area = {705, 388},
        .controles = cabecalho()
                     + referencia({.caixa = u"C12J"_s, .combo = u"C92J"_s, .botao = u"SpeedButton2"_s, .tecla = u"2"_s,
                                   .campo = u"IDREQUISITANTE"_s, .rotulo = u"Requisitante"_s,
                                   .lista = u"cdsRequisitantes"_s, .janela = u"TFrm_Requisitantes"_s, .topo = 114})
                     + referencia({.caixa = u"C13J"_s, .combo = u"C93J"_s, .botao = u"SpeedButton3"_s, .tecla = u"3"_s,
                                   .campo = u"IDSETOR"_s, .rotulo = u"Setor"_s, .lista = u"cdsSetores"_s,
                                   .janela = u"TFrm_Setores"_s, .topo = 156})
                     + QVector<Controle>{
                         {.nome = u"C100"_s, .campo = u"REQUISICAONUMERO"_s, .rotulo = u"Nº Requisição"_s, .lugar = {99, 198, 200, 20}},
                         {.nome = u"C150"_s, .campo = u"D_REQUISICAO"_s,     .rotulo = u"Data"_s,          .lugar = {301, 198, 100, 20}},
                         botaoItens(228),
                     },
        .colunasPesquisa = {{u"I_REGISTRO"_s, u"Registro"_s, 100}, {u"D_DATA"_s, u"Data"_s, 100},
                            {u"REQUISICAONUMERO"_s, u"Nº Requisição"_s, 200}},
        .topoBotoes = 264,
        .lugarDigitado = {87, 310, 490, 20},
        .lugarAlterado = {181, 333, 396, 20},
        .primeiroNovo = u"C20J"_s,
        .primeiroAlterar = u"C20J"_s,
        .primeiraChave = Value::integer(1),
        .criaModulo = [](QObject *owner) { return new manutencao::ModuloDados(declaracaoSaidas(), owner); },
    };
}

DeclaracaoJanela janelaRequisicoes()
{
    return {
        .classe = u"TFrm_Requisicoes"_s,
        .titulo = u"Requisições"_s,
        .area = {933, 405},
        .controles = QVector<Controle>{
                         codigoAutomatico(u"I_REGISTRO"_s, {99, 30, 100, 20}, u"Registro"_s),
                         {.nome = u"C10J"_s, .campo = u"D_DATA"_s,        .rotulo = u"Data"_s,                .lugar = {201, 30, 100, 20}},
                         {.nome = u"C100"_s, .campo = u"D_ATENDIMENTO"_s, .rotulo = u"Data de Atendimento"_s, .lugar = {303, 30, 130, 20}},
                     }
                     + referencia({.caixa = u"C12J"_s, .combo = u"C92J"_s, .botao = u"SpeedButton2"_s, .tecla = u"1"_s,
                                   .campo = u"IDREQUISITANTE"_s, .rotulo = u"Requisitante"_s,
                                   .lista = u"cdsRequisitantes"_s, .janela = u"TFrm_Requisitantes"_s, .topo = 72})
                     + referencia({.caixa = u"C13J"_s, .combo = u"C93J"_s, .botao = u"SpeedButton3"_s, .tecla = u"2"_s,
                                   .campo = u"IDSETOR"_s, .rotulo = u"Setor"_s, .lista = u"cdsSetores"_s,
                                   .janela = u"TFrm_Setores"_s, .topo = 114})
                     + QVector<Controle>{
                         {.nome = u"C100J"_s, .tipo = Memo, .campo = u"B_REQUISICAO"_s, .rotulo = u"Requisição"_s,
                          .lugar = {99, 156, 522, 73}},
                     },
        .colunasPesquisa = {{u"I_REGISTRO"_s, u"Registro"_s, 80}, {u"D_DATA"_s, u"Data"_s, 100},
                            {u"IDREQUISITANTE"_s, u"Cód. Requisitante"_s, 110}, {u"REQUISITANTE"_s, u"Requisitante"_s, 250},
                            {u"IDSETOR"_s, u"Cód. Setor"_s, 80}, {u"SETOR"_s, u"Setor"_s, 250}},
        .topoBotoes = 245,
        .lugarDigitado = {87, 300, 490, 20},
        .lugarAlterado = {181, 323, 396, 20},
        .primeiroNovo = u"C10J"_s,
        .primeiroAlterar = u"C10J"_s,
        .primeiraChave = Value::integer(1),
        .criaModulo = [](QObject *owner) { return new manutencao::ModuloDados(declaracaoRequisicoes(), owner); },
    };
}

// ------------------------------------------------------------ header window

JanelaDocumento::JanelaDocumento(const DeclaracaoJanela &declaracao, const QString &janelaItens, QWidget *owner)
    : JanelaManutencao(declaracao, owner), m_janelaItens(janelaItens)
{
    if (auto *b = qobject_cast<QPushButton *>(controle(QStringLiteral("BitBtn5")))) {
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this] { guardado([this] { BitBtn5Click(); }); });
    }
}

void JanelaDocumento::BitBtn5Click()
{
    RecordSet *rs = cdsDados();
    if (!rs->navegando()) {
        mensagens::informacao(QStringLiteral("Atenção, primeiro conclua digitação!"));
        return;
    }
    if (rs->vazio() || rs->valor(QStringLiteral("I_REGISTRO")).isNull()) {
        mensagens::informacao(QStringLiteral("Atenção, primeiro selecione ou cadastre algum Registro!"));
        return;
    }
    uTotal::RegistroMovimento = rs->texto(QStringLiteral("I_REGISTRO"));
    // Created, shown and destroyed here, whatever ends its modal run.
    abertura::abre(m_janelaItens, this);
    // What the database computed meanwhile (an entry's invoice total) shows.
    const QString chave = rs->texto(QStringLiteral("I_REGISTRO"));
    try {
        modulo()->abreRegistro(Value::integer(chave.toLongLong()));
    } catch (const std::exception &e) {
        mensagens::informacao(falhas::ehConexaoPerdida(e) ? falhas::conexaoPerdida()
                                                          : QStringLiteral("Não conseguiu"));
    }
    qobject_cast<QPushButton *>(controle(QStringLiteral("Botao_AtivaDesativa")))->click();
}

} // namespace movimentos

TFrm_Entradas::TFrm_Entradas(QWidget *owner)
    : JanelaDocumento(movimentos::janelaEntradas(), QStringLiteral("TFrm_Entradas_Itens"), owner),
      m_importacao(new nfe::ImportacaoNaEntrada(*this))
{
    m_importacao->acompanhaEstado();
}

TFrm_Saidas::TFrm_Saidas(QWidget *owner)
    : JanelaDocumento(movimentos::janelaSaidas(), QStringLiteral("TFrm_Saidas_Itens"), owner)
{
}

TFrm_Requisicoes::TFrm_Requisicoes(QWidget *owner) : JanelaManutencao(movimentos::janelaRequisicoes(), owner) {}

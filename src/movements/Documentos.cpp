#include "movements/Movimentos.h"

#include "app/Abertura.h"
#include "app/Falhas.h"
#include "app/uTotal.h"
#include "maintenance/Declaracoes.h"
#include "platform/widgets/Mensagens.h"

#include <QDate>
#include <QPushButton>

namespace movimentos {

using dados::Campo;
using dados::RecordSet;
using fb::Value;
using manutencao::controle;
using manutencao::Controle;
using manutencao::DeclaracaoLista;
using manutencao::DeclaracaoModulo;
using manutencao::DeclaracaoJanela;
using manutencao::TipoControle;

namespace {

QStringList linhas(std::initializer_list<const char *> l)
{
    QStringList out;
    for (const char *s : l)
        out << QString::fromUtf8(s);
    return out;
}

Controle edit(const QString &nome, const QString &campo, const QString &rotulo, QRect lugar)
{
    return controle(nome, TipoControle::Edit, campo, rotulo, lugar);
}

Controle fixo(const QString &nome, const QString &campo, const QString &rotulo, QRect lugar)
{
    Controle c = edit(nome, campo, rotulo, lugar);
    c.sempreSomenteLeitura = true;
    c.pulaTab = true;
    return c;
}

// Code box, lookup combo box and pick-or-include button of one register.
QVector<Controle> lookup(const QString &codigo, const QString &combo, const QString &botao, const QString &tecla,
                         const QString &campo, const QString &rotulo, const QString &lista, const QString &janela,
                         int topo)
{
    Controle c = controle(combo, TipoControle::Lookup, campo, rotulo, {201, topo, 335, 21});
    c.lista = lista;
    Controle b = controle(botao, TipoControle::BotaoLookup, campo, QStringLiteral("Alt+&") + tecla, {539, topo - 1, 60, 21});
    b.janela = janela;
    b.listaAtualizada = lista;
    return {edit(codigo, campo, QStringLiteral("Código"), {99, topo, 100, 20}), c, b};
}

Controle botaoItens(int topo)
{
    return controle(QStringLiteral("BitBtn5"), TipoControle::Botao, {}, QStringLiteral("&Itens"), {99, topo, 500, 25});
}

const Campo Digitado = Campo::texto(QStringLiteral("DIGITADO"), 100, QStringLiteral("Digitado por :"));
const Campo Alterado = Campo::texto(QStringLiteral("ALTERADO"), 100, QStringLiteral("Última alteração realizada por :"));

Campo registro()
{
    return Campo::inteiro(QStringLiteral("I_REGISTRO"), QStringLiteral("000000"), QStringLiteral("Registro")).comoChave();
}

DeclaracaoLista tipoOperacao()
{
    return manutencao::lista(QStringLiteral("cdsTipoOperacao"), QStringLiteral("TIPOOPERACAO"), QStringLiteral("I_TIPO"), QStringLiteral("TIPO"));
}

DeclaracaoLista requisitantes()
{
    return manutencao::lista(QStringLiteral("cdsRequisitantes"), QStringLiteral("REQUISITANTES"), QStringLiteral("IDREQUISITANTE"), QStringLiteral("REQUISITANTE"));
}

DeclaracaoLista setores()
{
    return manutencao::lista(QStringLiteral("cdsSetores"), QStringLiteral("SETORES"), QStringLiteral("IDSETOR"), QStringLiteral("SETOR"));
}

void comecaHoje(RecordSet &rs)
{
    rs.setValor(QStringLiteral("D_DATA"), Value::date(QDate::currentDate()));
}

} // namespace

// ------------------------------------------------------------ data modules

DeclaracaoModulo declaracaoEntradas()
{
    DeclaracaoModulo d;
    d.nome = QStringLiteral("dmEntradas");
    d.tabela = QStringLiteral("ENTRADAS");
    d.campos = {registro(),
                Campo::inteiro(QStringLiteral("I_TIPO"), QStringLiteral("000"), QStringLiteral("Código")),
                Campo::data(QStringLiteral("D_DATA"), QStringLiteral("Data")),
                Campo::texto(QStringLiteral("IDFORNECEDOR"), 6, QStringLiteral("Código")),
                Campo::texto(QStringLiteral("NOTANUMERO"), 30, QStringLiteral("Nº Nota")),
                Campo::data(QStringLiteral("D_NOTA"), QStringLiteral("Data")),
                Campo::decimal(QStringLiteral("N_TOTALNOTA"), QStringLiteral("###,###,##0.00"), QStringLiteral("Total")),
                Digitado,
                Alterado};
    d.sqlDados = linhas({"SELECT", " A.I_REGISTRO,", " A.I_TIPO,", " A.D_DATA,", " A.IDFORNECEDOR,", " A.NOTANUMERO,",
                         " A.D_NOTA,", " A.N_TOTALNOTA,", " A.DIGITADO,", " A.ALTERADO", "FROM", " ENTRADAS A", "WHERE",
                         " A.I_REGISTRO=:UM"});
    d.sqlPesquisa = linhas({"SELECT", " A.I_REGISTRO,", " A.NOTANUMERO,", " A.D_DATA", "FROM", " ENTRADAS A",
                            "ORDER BY", " A.I_REGISTRO"});
    d.camposPesquisa = {registro()};
    d.campoCodigo = QStringLiteral("I_REGISTRO");
    d.sqlProximoCodigo = QStringLiteral("SELECT COALESCE(MAX(I_REGISTRO),'0') FROM ENTRADAS");
    d.camposCompletados = {QStringLiteral("IDFORNECEDOR")};
    d.valoresIniciais = [](RecordSet &rs) {
        comecaHoje(rs);
        rs.setValor(QStringLiteral("N_TOTALNOTA"), Value::decimal(0));
    };
    d.listas = {tipoOperacao(),
                manutencao::lista(QStringLiteral("cdsFornecedores"), QStringLiteral("FORNECEDORES"),
                                  QStringLiteral("IDFORNECEDOR"), QStringLiteral("FORNECEDOR"))};
    return d;
}

DeclaracaoModulo declaracaoSaidas()
{
    DeclaracaoModulo d;
    d.nome = QStringLiteral("dmSaidas");
    d.tabela = QStringLiteral("SAIDAS");
    d.campos = {registro(),
                Campo::inteiro(QStringLiteral("I_TIPO"), QStringLiteral("000"), QStringLiteral("Código")),
                Campo::data(QStringLiteral("D_DATA"), QStringLiteral("Data")),
                Campo::texto(QStringLiteral("IDREQUISITANTE"), 6, QStringLiteral("Código")),
                Campo::texto(QStringLiteral("IDSETOR"), 6, QStringLiteral("Código")),
                Campo::texto(QStringLiteral("REQUISICAONUMERO"), 12, QStringLiteral("Nº Requisição")),
                Campo::data(QStringLiteral("D_REQUISICAO"), QStringLiteral("Data")),
                Digitado,
                Alterado};
    d.sqlDados = linhas({"SELECT", " A.I_REGISTRO,", " A.I_TIPO,", " A.D_DATA,", " A.IDREQUISITANTE,", " A.IDSETOR,",
                         " A.REQUISICAONUMERO,", " A.D_REQUISICAO,", " A.DIGITADO,", " A.ALTERADO", "FROM", " SAIDAS A",
                         "WHERE", " A.I_REGISTRO=:UM"});
    d.sqlPesquisa = linhas({"SELECT", " A.I_REGISTRO,", " A.REQUISICAONUMERO,", " A.D_DATA", "FROM", " SAIDAS A",
                            "ORDER BY", " A.I_REGISTRO"});
    d.camposPesquisa = {registro()};
    d.campoCodigo = QStringLiteral("I_REGISTRO");
    d.sqlProximoCodigo = QStringLiteral("SELECT COALESCE(MAX(I_REGISTRO),'0') FROM SAIDAS");
    d.camposCompletados = {QStringLiteral("IDREQUISITANTE"), QStringLiteral("IDSETOR")};
    d.valoresIniciais = comecaHoje;
    d.listas = {tipoOperacao(), requisitantes(), setores()};
    return d;
}

DeclaracaoModulo declaracaoRequisicoes()
{
    DeclaracaoModulo d;
    d.nome = QStringLiteral("dmRequisicoes");
    d.tabela = QStringLiteral("REQUISICOES");
    d.campos = {registro(),
                Campo::texto(QStringLiteral("IDREQUISITANTE"), 6, QStringLiteral("Código")),
                Campo::texto(QStringLiteral("IDSETOR"), 6, QStringLiteral("Código")),
                Campo::data(QStringLiteral("D_DATA"), QStringLiteral("Data")),
                Campo::memo(QStringLiteral("B_REQUISICAO"), QStringLiteral("Requisição")),
                Campo::data(QStringLiteral("D_ATENDIMENTO"), QStringLiteral("Data de Atendimento")),
                Digitado,
                Alterado};
    d.sqlDados = linhas({"SELECT", " A.I_REGISTRO,", " A.IDREQUISITANTE,", " A.IDSETOR,", " A.D_DATA,",
                         " A.B_REQUISICAO,", " A.D_ATENDIMENTO,", " A.DIGITADO,", " A.ALTERADO", "FROM",
                         " REQUISICOES A", "WHERE", " A.I_REGISTRO=:UM"});
    d.sqlPesquisa = linhas({"SELECT", " A.I_REGISTRO,", " A.D_DATA,", " A.IDREQUISITANTE,", " A.IDSETOR,",
                            " UPPER(B.REQUISITANTE) AS REQUISITANTE,", " UPPER(C.SETOR) AS SETOR", "FROM",
                            " REQUISICOES A", "LEFT JOIN REQUISITANTES B", "       ON A.IDREQUISITANTE = B.IDREQUISITANTE",
                            "LEFT JOIN SETORES C", "       ON A.IDSETOR = C.IDSETOR", "ORDER BY", " A.I_REGISTRO"});
    d.camposPesquisa = {registro()};
    d.campoCodigo = QStringLiteral("I_REGISTRO");
    d.sqlProximoCodigo = QStringLiteral("SELECT COALESCE(MAX(I_REGISTRO),'0') FROM REQUISICOES");
    d.camposCompletados = {QStringLiteral("IDREQUISITANTE"), QStringLiteral("IDSETOR")};
    d.listas = {requisitantes(), setores()};
    return d;
}

// ------------------------------------------------------------ windows

DeclaracaoJanela janelaEntradas()
{
    DeclaracaoJanela j;
    j.classe = QStringLiteral("TFrm_Entradas");
    j.titulo = QStringLiteral("Entradas");
    j.area = {705, 349};
    j.controles = {fixo(QStringLiteral("ddd"), QStringLiteral("I_REGISTRO"), QStringLiteral("Registro"), {99, 30, 100, 20}),
                   edit(QStringLiteral("C20J"), QStringLiteral("D_DATA"), QStringLiteral("Data"), {201, 30, 100, 20})};
    j.controles << lookup(QStringLiteral("C11J"), QStringLiteral("C91J"), QStringLiteral("SpeedButton1"),
                          QStringLiteral("1"), QStringLiteral("I_TIPO"), QStringLiteral("Tipo de Operação"),
                          QStringLiteral("cdsTipoOperacao"), QStringLiteral("TFrm_TipoOperacao"), 72)
                << lookup(QStringLiteral("C12J"), QStringLiteral("C92J"), QStringLiteral("SpeedButton2"),
                          QStringLiteral("2"), QStringLiteral("IDFORNECEDOR"), QStringLiteral("Fornecedor"),
                          QStringLiteral("cdsFornecedores"), QStringLiteral("TFrm_Fornecedores"), 114);
    j.controles << edit(QStringLiteral("C100"), QStringLiteral("NOTANUMERO"), QStringLiteral("Nº Nota"),
                        {99, 156, 200, 20})
                << edit(QStringLiteral("C150"), QStringLiteral("D_NOTA"), QStringLiteral("Data"), {301, 156, 100, 20})
                << fixo(QStringLiteral("OII"), QStringLiteral("N_TOTALNOTA"), QStringLiteral("Total"),
                        {403, 156, 170, 20})
                << botaoItens(186);
    j.colunasPesquisa = {{QStringLiteral("I_REGISTRO"), QStringLiteral("Registro"), 100},
                         {QStringLiteral("D_DATA"), QStringLiteral("Data"), 100},
                         {QStringLiteral("NOTANUMERO"), QStringLiteral("Número da Nota"), 200}};
    j.topoBotoes = 222;
    j.lugarDigitado = {87, 268, 490, 20};
    j.lugarAlterado = {181, 291, 396, 20};
    j.primeiroNovo = QStringLiteral("C20J");
    j.primeiroAlterar = QStringLiteral("C20J");
    j.primeiraChave = Value::integer(1);
    j.criaModulo = [](QObject *owner) { return new manutencao::ModuloDados(declaracaoEntradas(), owner); };
    return j;
}

DeclaracaoJanela janelaSaidas()
{
    DeclaracaoJanela j;
    j.classe = QStringLiteral("TFrm_Saidas");
    j.titulo = QStringLiteral("Saídas");
    j.area = {705, 388};
    j.controles = {fixo(QStringLiteral("ddd"), QStringLiteral("I_REGISTRO"), QStringLiteral("Registro"), {99, 30, 100, 20}),
                   edit(QStringLiteral("C20J"), QStringLiteral("D_DATA"), QStringLiteral("Data"), {201, 30, 100, 20})};
    j.controles << lookup(QStringLiteral("C11J"), QStringLiteral("C91J"), QStringLiteral("SpeedButton1"),
                          QStringLiteral("1"), QStringLiteral("I_TIPO"), QStringLiteral("Tipo de Operação"),
                          QStringLiteral("cdsTipoOperacao"), QStringLiteral("TFrm_TipoOperacao"), 72)
                << lookup(QStringLiteral("C12J"), QStringLiteral("C92J"), QStringLiteral("SpeedButton2"),
                          QStringLiteral("2"), QStringLiteral("IDREQUISITANTE"), QStringLiteral("Requisitante"),
                          QStringLiteral("cdsRequisitantes"), QStringLiteral("TFrm_Requisitantes"), 114)
                << lookup(QStringLiteral("C13J"), QStringLiteral("C93J"), QStringLiteral("SpeedButton3"),
                          QStringLiteral("3"), QStringLiteral("IDSETOR"), QStringLiteral("Setor"),
                          QStringLiteral("cdsSetores"), QStringLiteral("TFrm_Setores"), 156);
    j.controles << edit(QStringLiteral("C100"), QStringLiteral("REQUISICAONUMERO"), QStringLiteral("Nº Requisição"),
                        {99, 198, 200, 20})
                << edit(QStringLiteral("C150"), QStringLiteral("D_REQUISICAO"), QStringLiteral("Data"),
                        {301, 198, 100, 20})
                << botaoItens(228);
    j.colunasPesquisa = {{QStringLiteral("I_REGISTRO"), QStringLiteral("Registro"), 100},
                         {QStringLiteral("D_DATA"), QStringLiteral("Data"), 100},
                         {QStringLiteral("REQUISICAONUMERO"), QStringLiteral("Nº Requisição"), 200}};
    j.topoBotoes = 264;
    j.lugarDigitado = {87, 310, 490, 20};
    j.lugarAlterado = {181, 333, 396, 20};
    j.primeiroNovo = QStringLiteral("C20J");
    j.primeiroAlterar = QStringLiteral("C20J");
    j.primeiraChave = Value::integer(1);
    j.criaModulo = [](QObject *owner) { return new manutencao::ModuloDados(declaracaoSaidas(), owner); };
    return j;
}

DeclaracaoJanela janelaRequisicoes()
{
    DeclaracaoJanela j;
    j.classe = QStringLiteral("TFrm_Requisicoes");
    j.titulo = QStringLiteral("Requisições");
    j.area = {933, 405};
    j.controles = {fixo(QStringLiteral("ddd"), QStringLiteral("I_REGISTRO"), QStringLiteral("Registro"), {99, 30, 100, 20}),
                   edit(QStringLiteral("C10J"), QStringLiteral("D_DATA"), QStringLiteral("Data"), {201, 30, 100, 20}),
                   edit(QStringLiteral("C100"), QStringLiteral("D_ATENDIMENTO"), QStringLiteral("Data de Atendimento"),
                        {303, 30, 130, 20})};
    j.controles << lookup(QStringLiteral("C12J"), QStringLiteral("C92J"), QStringLiteral("SpeedButton2"),
                          QStringLiteral("1"), QStringLiteral("IDREQUISITANTE"), QStringLiteral("Requisitante"),
                          QStringLiteral("cdsRequisitantes"), QStringLiteral("TFrm_Requisitantes"), 72)
                << lookup(QStringLiteral("C13J"), QStringLiteral("C93J"), QStringLiteral("SpeedButton3"),
                          QStringLiteral("2"), QStringLiteral("IDSETOR"), QStringLiteral("Setor"),
                          QStringLiteral("cdsSetores"), QStringLiteral("TFrm_Setores"), 114);
    j.controles << controle(QStringLiteral("C100J"), TipoControle::Memo, QStringLiteral("B_REQUISICAO"),
                            QStringLiteral("Requisição"), {99, 156, 522, 73});
    j.colunasPesquisa = {{QStringLiteral("I_REGISTRO"), QStringLiteral("Registro"), 80},
                         {QStringLiteral("D_DATA"), QStringLiteral("Data"), 100},
                         {QStringLiteral("IDREQUISITANTE"), QStringLiteral("Cód. Requisitante"), 110},
                         {QStringLiteral("REQUISITANTE"), QStringLiteral("Requisitante"), 250},
                         {QStringLiteral("IDSETOR"), QStringLiteral("Cód. Setor"), 80},
                         {QStringLiteral("SETOR"), QStringLiteral("Setor"), 250}};
    j.topoBotoes = 245;
    j.lugarDigitado = {87, 300, 490, 20};
    j.lugarAlterado = {181, 323, 396, 20};
    j.primeiroNovo = QStringLiteral("C10J");
    j.primeiroAlterar = QStringLiteral("C10J");
    j.primeiraChave = Value::integer(1);
    j.criaModulo = [](QObject *owner) { return new manutencao::ModuloDados(declaracaoRequisicoes(), owner); };
    return j;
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
    : JanelaDocumento(movimentos::janelaEntradas(), QStringLiteral("TFrm_Entradas_Itens"), owner)
{
}

TFrm_Saidas::TFrm_Saidas(QWidget *owner)
    : JanelaDocumento(movimentos::janelaSaidas(), QStringLiteral("TFrm_Saidas_Itens"), owner)
{
}

TFrm_Requisicoes::TFrm_Requisicoes(QWidget *owner) : JanelaManutencao(movimentos::janelaRequisicoes(), owner) {}

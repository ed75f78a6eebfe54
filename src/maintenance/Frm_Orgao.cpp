#include "maintenance/Frm_Orgao.h"

#include "app/uTotal.h"
#include "maintenance/Contribuinte.h"
#include "maintenance/Declaracoes.h"
#include "maintenance/FotoRegistro.h"
#include "platform/widgets/Mensagens.h"

#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace manutencao {

using dados::Campo;
using fb::Value;

namespace {

const QString AbaSimbolo = u"Símbolo"_s;

} // namespace

DeclaracaoModulo declaracaoOrgao()
{
    return {
        .nome = u"dmOrgao"_s,
        .tabela = u"ORGAO"_s,
        .campos = comCarimbos({
            Campo::texto(u"CNPJ"_s, 18, u"CNPJ"_s).comoChave().comMascara(u"##.###.###/####-##"_s),
            Campo::texto(u"ORGAO"_s, 100, u"Órgão"_s),
            Campo::texto(u"SECRETARIA"_s, 100, u"Secretaria"_s),
            Campo::texto(u"SETOR"_s, 100, u"Setor"_s),
            Campo::texto(u"ENDERECO"_s, 100, u"Endereço"_s),
            Campo::texto(u"NUMERO"_s, 10, u"Número"_s),
            Campo::texto(u"COMPLEMENTO"_s, 50, u"Complemento"_s),
            Campo::texto(u"BAIRRO"_s, 50, u"Bairro"_s),
            Campo::texto(u"MUNICIPIO"_s, 50, u"Município"_s),
            Campo::texto(u"ESTADO"_s, 50, u"Estado"_s),
            Campo::texto(u"UF"_s, 2, u"UF"_s),
            Campo::texto(u"CEP"_s, 9, u"CEP"_s).comMascara(u"#####-###"_s),
            Campo::texto(u"TELEFONE"_s, 20, u"Telefone"_s),
            Campo::texto(u"EMAIL"_s, 100, u"Email"_s),
            Campo::texto(u"SITE"_s, 100, u"Site"_s),
            Campo::texto(u"GESTOR"_s, 100, u"Gestor"_s),
            Campo::texto(u"GESTOR_CPF"_s, 14, u"CPF"_s).comMascara(u"###.###.###-##"_s),
            Campo::texto(u"GESTOR_TRATAMENTO"_s, 20, u"Tratamento"_s),
            Campo::bytes(u"B_SIMBOLO"_s),
        }),
        .sqlPesquisa = sql(uR"(
SELECT
 A.CNPJ,
 UPPER(A.ORGAO) AS ORGAO,
 A.CEP
FROM
 ORGAO A
ORDER BY
 A.CNPJ)"),
        // No next code: the key is typed, or the organisation's own CNPJ.
        .valoresIniciais =
            [](dados::RecordSet &rs) {
                rs.setTexto(u"CNPJ"_s, uTotal::CnpjOrgao);
                rs.setTexto(u"ORGAO"_s, uTotal::NomeOrgao);
                rs.setTexto(u"GESTOR_TRATAMENTO"_s, u"O Prefeito"_s);
                rs.setTexto(u"MUNICIPIO"_s, uTotal::MunicipioOrgao);
                rs.setTexto(u"BAIRRO"_s, uTotal::BairroOrgao);
                rs.setTexto(u"UF"_s, uTotal::UfOrgao);
                rs.setTexto(u"TELEFONE"_s, uTotal::TelefoneOrgao);
                rs.setTexto(u"CEP"_s, uTotal::CepOrgao);
                rs.setTexto(u"ESTADO"_s, uTotal::EstadoOrgao);
            },
    };
}

DeclaracaoJanela janelaOrgao()
{
    using enum TipoControle;
    QStringList ufs{uTotal::UfOrgao, u"PE"_s, u"SE"_s, u"BA"_s, u"SP"_s, u"RJ"_s};
    ufs.removeDuplicates();

    DeclaracaoJanela j{
        .classe = u"TFrm_Orgao"_s,
        .titulo = u"Órgão"_s,
        .area = {713, 621},
        .controles = QVector<Controle>{
            {.nome = u"K1"_s,   .tipo = Edit,  .campo = u"CNPJ"_s,              .rotulo = u"CNPJ"_s,        .lugar = {152, 25, 150, 20}, .somenteDigitos = true},
            {.nome = u"C1J"_s,  .tipo = Edit,  .campo = u"ORGAO"_s,             .rotulo = u"Órgão"_s,       .lugar = {152, 65, 400, 20}},
            {.nome = u"C10J"_s, .tipo = Edit,  .campo = u"SECRETARIA"_s,        .rotulo = u"Secretaria"_s,  .lugar = {152, 104, 400, 20}},
            {.nome = u"C11J"_s, .tipo = Edit,  .campo = u"SETOR"_s,             .rotulo = u"Setor"_s,       .lugar = {152, 143, 400, 20}},
            {.nome = u"C13"_s,  .tipo = Edit,  .campo = u"ESTADO"_s,            .rotulo = u"Estado"_s,      .lugar = {152, 182, 350, 20}},
            {.nome = u"C23"_s,  .tipo = Lista, .campo = u"UF"_s,                .rotulo = u"UF"_s,          .lugar = {505, 182, 48, 21}, .itens = ufs},
            {.nome = u"C12"_s,  .tipo = Edit,  .campo = u"ENDERECO"_s,          .rotulo = u"Endereço"_s,    .lugar = {152, 220, 320, 20}},
            {.nome = u"C14"_s,  .tipo = Edit,  .campo = u"NUMERO"_s,            .rotulo = u"Número"_s,      .lugar = {474, 220, 78, 20}},
            {.nome = u"C15"_s,  .tipo = Edit,  .campo = u"COMPLEMENTO"_s,       .rotulo = u"Complemento"_s, .lugar = {152, 259, 400, 20}},
            {.nome = u"C16J"_s, .tipo = Edit,  .campo = u"BAIRRO"_s,            .rotulo = u"Bairro"_s,      .lugar = {152, 299, 290, 20}},
            {.nome = u"C17J"_s, .tipo = Edit,  .campo = u"CEP"_s,               .rotulo = u"CEP"_s,         .lugar = {444, 299, 108, 20}},
            {.nome = u"C18J"_s, .tipo = Edit,  .campo = u"MUNICIPIO"_s,         .rotulo = u"Município"_s,   .lugar = {152, 339, 290, 20}},
            {.nome = u"C19J"_s, .tipo = Edit,  .campo = u"TELEFONE"_s,          .rotulo = u"Telefone"_s,    .lugar = {444, 339, 108, 20}},
            {.nome = u"C120"_s, .tipo = Edit,  .campo = u"EMAIL"_s,             .rotulo = u"Email"_s,       .lugar = {152, 379, 199, 20}},
            {.nome = u"C21"_s,  .tipo = Edit,  .campo = u"SITE"_s,              .rotulo = u"Site"_s,        .lugar = {353, 379, 199, 20}},
            {.nome = u"C24J"_s, .tipo = Edit,  .campo = u"GESTOR"_s,            .rotulo = u"Gestor"_s,      .lugar = {152, 418, 400, 20}},
            {.nome = u"C25J"_s, .tipo = Edit,  .campo = u"GESTOR_CPF"_s,        .rotulo = u"CPF"_s,         .lugar = {152, 457, 130, 20}, .somenteDigitos = true},
            {.nome = u"C26J"_s, .tipo = Edit,  .campo = u"GESTOR_TRATAMENTO"_s, .rotulo = u"Tratamento"_s,  .lugar = {352, 457, 200, 20}},
        } + controlesFoto(AbaSimbolo) + QVector<Controle>{
            {.nome = u"Botao_WebCam"_s, .tipo = Botao, .rotulo = u"Fotografar com Webcam"_s, .lugar = {-500, -500, 150, 25},
             .aba = AbaSimbolo, .visivel = false},
        },
        .colunasPesquisa = {{u"CNPJ"_s, u"CNPJ"_s, 150}, {u"ORGAO"_s, u"Órgão"_s, 350}, {u"CEP"_s, u"CEP"_s, 110}},
        .abasExtras = {AbaSimbolo},
        .topoBotoes = 501,
        .esquerdaBotoes = {67, 165, 261, 357, 453, 549},
        .lugarDigitado = {152, 547, 400, 20},
        .lugarAlterado = {240, 570, 312, 20},
        .primeiroNovo = u"K1"_s,
        .primeiroAlterar = u"C1J"_s,
        .primeiraChave = Value(uTotal::CnpjOrgao),
    };
    j.criaModulo = [](QObject *owner) {
        auto *m = new ModuloDados(declaracaoOrgao(), owner);
        contribuinte::verificaAoAlterar(*m->cdsDados(), QStringLiteral("CNPJ"),
                                        contribuinte::Tipo::CNPJ);  // cdsDadosCNPJChange
        contribuinte::verificaAoAlterar(*m->cdsDados(), QStringLiteral("GESTOR_CPF"),
                                        contribuinte::Tipo::CPF);  // cdsDadosGESTOR_CPFChange
        return m;
    };
    return j;
}

} // namespace manutencao

using fb::Value;
namespace contribuinte = manutencao::contribuinte;

TFrm_Orgao::TFrm_Orgao(QWidget *owner) : JanelaManutencao(manutencao::janelaOrgao(), owner)
{
    connect(qobject_cast<controles::CampoEdit *>(controle(QStringLiteral("K1"))), &controles::CampoEdit::saiu, this,
            [this] { guardado([this] { K1Exit(); }); });
    connect(qobject_cast<controles::CampoEdit *>(controle(QStringLiteral("C25J"))), &controles::CampoEdit::saiu, this,
            [this] { guardado([this] { C25JExit(); }); });
    connect(findChild<QPushButton *>(QStringLiteral("Botao_Ver_FOTO")), &QPushButton::clicked, this,
            [this] { guardado([this] { Botao_Ver_FOTOClick(); }); });
    connect(findChild<QPushButton *>(QStringLiteral("Botao_Inserir_Foto")), &QPushButton::clicked, this,
            [this] { guardado([this] { Botao_Inserir_FotoClick(); }); });
    connect(findChild<QPushButton *>(QStringLiteral("Botao_WebCam")), &QPushButton::clicked, this,
            [this] { Botao_WebCamClick(); });
    connect(PageControl1(), &QTabWidget::currentChanged, this, [this](int i) {
        if (PageControl1()->widget(i) == aba(QStringLiteral("Símbolo")))
            guardado([this] { TabSheet1Show(); });
    });
}

// The searches run on every exit from the control, as the organisation's
// window always did, not only when the focus moves on inside the window.
bool TFrm_Orgao::K1Exit()
{
    contribuinte::BuscaDuplicado busca;
    busca.campo = QStringLiteral("CNPJ");
    busca.tipo = contribuinte::Tipo::CNPJ;
    busca.sql = QStringLiteral("SELECT CNPJ FROM ORGAO WHERE CNPJ=:NUMERO");
    busca.colunaCodigo = 0;
    busca.soInserindo = true;  // the CNPJ is the key: fixed once stored
    return contribuinte::procuraDuplicado(*this, busca);
}

bool TFrm_Orgao::C25JExit()
{
    contribuinte::BuscaDuplicado busca;
    busca.campo = QStringLiteral("GESTOR_CPF");
    busca.tipo = contribuinte::Tipo::CPF;
    busca.sql = QStringLiteral("SELECT GESTOR_CPF,CNPJ FROM ORGAO WHERE GESTOR_CPF=:NUMERO AND CNPJ<>:CODIGO");
    busca.campoChave = QStringLiteral("CNPJ");
    busca.colunaCodigo = 1;
    return contribuinte::procuraDuplicado(*this, busca);
}

bool TFrm_Orgao::regrasSalvar()
{
    // Saved with Alt+S from a number box, its exit search has not run yet.
    cdsDados()->atualizaRegistro();
    if (K1Exit() || C25JExit())
        return false;
    // A CPF is stored with its punctuation: 14 characters.
    if (cdsDados()->texto(QStringLiteral("GESTOR_CPF")).size() <= 13) {
        mensagens::informacao(QStringLiteral("Atenção, procedimento cancelado! Informe CPF do Gestor."));
        focaSePuder(controle(QStringLiteral("C25J")));
        return false;
    }
    return true;
}

void TFrm_Orgao::TabSheet1Show()
{
    const bool editando = cdsDados()->editandoOuInserindo();
    findChild<QPushButton *>(QStringLiteral("Botao_Inserir_Foto"))->setEnabled(editando);
    findChild<QPushButton *>(QStringLiteral("Botao_WebCam"))->setEnabled(editando);
    findChild<QPushButton *>(QStringLiteral("Botao_Ver_FOTO"))->click();
}

void TFrm_Orgao::Botao_Ver_FOTOClick()
{
    manutencao::foto::mostra(findChild<controles::QuadroFoto *>(QStringLiteral("Image1")), *cdsDados(),
                             QStringLiteral("B_SIMBOLO"));
}

void TFrm_Orgao::Botao_Inserir_FotoClick()
{
    manutencao::foto::escolhe(this, *cdsDados(), QStringLiteral("B_SIMBOLO"));
    Botao_Ver_FOTOClick();
}

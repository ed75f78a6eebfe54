#include "maintenance/Frm_Orgao.h"

#include "app/uTotal.h"
#include "maintenance/Contribuinte.h"
#include "maintenance/Declaracoes.h"
#include "maintenance/FotoRegistro.h"
#include "platform/widgets/Mensagens.h"

#include <QPushButton>
#include <QTabWidget>

namespace manutencao {

using dados::Campo;
using fb::Value;

namespace {

const QString AbaSimbolo = QStringLiteral("Símbolo");

Controle edit(const QString &nome, const QString &campo, const QString &rotulo, int esquerda, int topo, int largura)
{
    return controle(nome, TipoControle::Edit, campo, rotulo, {esquerda, topo, largura, 20});
}

} // namespace

DeclaracaoModulo declaracaoOrgao()
{
    DeclaracaoModulo d;
    d.nome = QStringLiteral("dmOrgao");
    d.tabela = QStringLiteral("ORGAO");
    auto t = [](const char *nome, int tamanho, const char *rotulo) {
        return Campo::texto(QString::fromLatin1(nome), tamanho, QString::fromUtf8(rotulo));
    };
    d.campos = {t("CNPJ", 18, "CNPJ").comoChave().comMascara(QStringLiteral("##.###.###/####-##")),
                t("ORGAO", 100, "Órgão"),
                t("SECRETARIA", 100, "Secretaria"),
                t("SETOR", 100, "Setor"),
                t("ENDERECO", 100, "Endereço"),
                t("NUMERO", 10, "Número"),
                t("COMPLEMENTO", 50, "Complemento"),
                t("BAIRRO", 50, "Bairro"),
                t("MUNICIPIO", 50, "Município"),
                t("ESTADO", 50, "Estado"),
                t("UF", 2, "UF"),
                t("CEP", 9, "CEP").comMascara(QStringLiteral("#####-###")),
                t("TELEFONE", 20, "Telefone"),
                t("EMAIL", 100, "Email"),
                t("SITE", 100, "Site"),
                t("GESTOR", 100, "Gestor"),
                t("GESTOR_CPF", 14, "CPF").comMascara(QStringLiteral("###.###.###-##")),
                t("GESTOR_TRATAMENTO", 20, "Tratamento"),
                Campo::bytes(QStringLiteral("B_SIMBOLO")),
                t("DIGITADO", 100, "Digitado por :"),
                t("ALTERADO", 100, "Última alteração realizada por :")};
    d.sqlDados = {QStringLiteral("SELECT"),
                  QStringLiteral(" A.CNPJ,"),
                  QStringLiteral(" A.ORGAO,"),
                  QStringLiteral(" A.SECRETARIA,"),
                  QStringLiteral(" A.SETOR,"),
                  QStringLiteral(" A.ENDERECO,"),
                  QStringLiteral(" A.NUMERO,"),
                  QStringLiteral(" A.COMPLEMENTO,"),
                  QStringLiteral(" A.BAIRRO,"),
                  QStringLiteral(" A.MUNICIPIO,"),
                  QStringLiteral(" A.ESTADO,"),
                  QStringLiteral(" A.UF,"),
                  QStringLiteral(" A.CEP,"),
                  QStringLiteral(" A.TELEFONE,"),
                  QStringLiteral(" A.EMAIL,"),
                  QStringLiteral(" A.SITE,"),
                  QStringLiteral(" A.GESTOR,"),
                  QStringLiteral(" A.GESTOR_CPF,"),
                  QStringLiteral(" A.GESTOR_TRATAMENTO,"),
                  QStringLiteral(" A.B_SIMBOLO,"),
                  QStringLiteral(" A.DIGITADO,"),
                  QStringLiteral(" A.ALTERADO"),
                  QStringLiteral("FROM"),
                  QStringLiteral(" ORGAO A"),
                  QStringLiteral("WHERE"),
                  QStringLiteral(" A.CNPJ=:UM")};
    d.sqlPesquisa = {QStringLiteral("SELECT"),        QStringLiteral(" A.CNPJ,"),
                     QStringLiteral(" UPPER(A.ORGAO) AS ORGAO,"), QStringLiteral(" A.CEP"),
                     QStringLiteral("FROM"),          QStringLiteral(" ORGAO A"),
                     QStringLiteral("ORDER BY"),      QStringLiteral(" A.CNPJ")};
    // No next code: the key is typed, or the organisation's own CNPJ.
    d.valoresIniciais = [](dados::RecordSet &rs) {
        const struct
        {
            const char *campo;
            QString valor;
        } valores[] = {{"CNPJ", uTotal::CnpjOrgao},
                       {"ORGAO", uTotal::NomeOrgao},
                       {"GESTOR_TRATAMENTO", QStringLiteral("O Prefeito")},
                       {"MUNICIPIO", uTotal::MunicipioOrgao},
                       {"BAIRRO", uTotal::BairroOrgao},
                       {"UF", uTotal::UfOrgao},
                       {"TELEFONE", uTotal::TelefoneOrgao},
                       {"CEP", uTotal::CepOrgao},
                       {"ESTADO", uTotal::EstadoOrgao}};
        for (const auto &v : valores)
            rs.setTexto(QString::fromLatin1(v.campo), v.valor);
    };
    return d;
}

DeclaracaoJanela janelaOrgao()
{
    DeclaracaoJanela j;
    j.classe = QStringLiteral("TFrm_Orgao");
    j.titulo = QStringLiteral("Órgão");
    j.area = {713, 621};
    j.abasExtras = {AbaSimbolo};

    Controle k1 = edit(QStringLiteral("K1"), QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), 152, 25, 150);
    k1.somenteDigitos = true;
    Controle uf = controle(QStringLiteral("C23"), TipoControle::Lista, QStringLiteral("UF"), QStringLiteral("UF"),
                           {505, 182, 48, 21});
    uf.itens = QStringList{uTotal::UfOrgao, QStringLiteral("PE"), QStringLiteral("SE"), QStringLiteral("BA"),
                           QStringLiteral("SP"), QStringLiteral("RJ")};
    uf.itens.removeDuplicates();
    Controle cpf = edit(QStringLiteral("C25J"), QStringLiteral("GESTOR_CPF"), QStringLiteral("CPF"), 152, 457, 130);
    cpf.somenteDigitos = true;
    Controle verFoto = controle(QStringLiteral("Botao_Ver_FOTO"), TipoControle::Botao, {}, QStringLiteral("Ver Foto"),
                                {-500, -500, 89, 25}, AbaSimbolo);
    verFoto.visivel = false;
    Controle webcam = controle(QStringLiteral("Botao_WebCam"), TipoControle::Botao, {},
                               QStringLiteral("Fotografar com Webcam"), {-500, -500, 150, 25}, AbaSimbolo);
    webcam.visivel = false;

    j.controles = {k1,
                   edit(QStringLiteral("C1J"), QStringLiteral("ORGAO"), QStringLiteral("Órgão"), 152, 65, 400),
                   edit(QStringLiteral("C10J"), QStringLiteral("SECRETARIA"), QStringLiteral("Secretaria"), 152, 104, 400),
                   edit(QStringLiteral("C11J"), QStringLiteral("SETOR"), QStringLiteral("Setor"), 152, 143, 400),
                   edit(QStringLiteral("C13"), QStringLiteral("ESTADO"), QStringLiteral("Estado"), 152, 182, 350),
                   uf,
                   edit(QStringLiteral("C12"), QStringLiteral("ENDERECO"), QStringLiteral("Endereço"), 152, 220, 320),
                   edit(QStringLiteral("C14"), QStringLiteral("NUMERO"), QStringLiteral("Número"), 474, 220, 78),
                   edit(QStringLiteral("C15"), QStringLiteral("COMPLEMENTO"), QStringLiteral("Complemento"), 152, 259, 400),
                   edit(QStringLiteral("C16J"), QStringLiteral("BAIRRO"), QStringLiteral("Bairro"), 152, 299, 290),
                   edit(QStringLiteral("C17J"), QStringLiteral("CEP"), QStringLiteral("CEP"), 444, 299, 108),
                   edit(QStringLiteral("C18J"), QStringLiteral("MUNICIPIO"), QStringLiteral("Município"), 152, 339, 290),
                   edit(QStringLiteral("C19J"), QStringLiteral("TELEFONE"), QStringLiteral("Telefone"), 444, 339, 108),
                   edit(QStringLiteral("C120"), QStringLiteral("EMAIL"), QStringLiteral("Email"), 152, 379, 199),
                   edit(QStringLiteral("C21"), QStringLiteral("SITE"), QStringLiteral("Site"), 353, 379, 199),
                   edit(QStringLiteral("C24J"), QStringLiteral("GESTOR"), QStringLiteral("Gestor"), 152, 418, 400),
                   cpf,
                   edit(QStringLiteral("C26J"), QStringLiteral("GESTOR_TRATAMENTO"), QStringLiteral("Tratamento"), 352,
                        457, 200),
                   controle(QStringLiteral("Image1"), TipoControle::Foto, {}, {}, {208, 20, 289, 301}, AbaSimbolo),
                   controle(QStringLiteral("Botao_Inserir_Foto"), TipoControle::Botao, {},
                            QStringLiteral(" Escolha Foto     "), {208, 331, 289, 22}, AbaSimbolo),
                   verFoto,
                   webcam};
    j.colunasPesquisa = {{QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), 150},
                         {QStringLiteral("ORGAO"), QStringLiteral("Órgão"), 350},
                         {QStringLiteral("CEP"), QStringLiteral("CEP"), 110}};
    j.topoBotoes = 501;
    j.esquerdaBotoes = {67, 165, 261, 357, 453, 549};
    j.lugarDigitado = {152, 547, 400, 20};
    j.lugarAlterado = {240, 570, 312, 20};
    j.primeiroNovo = QStringLiteral("K1");
    j.primeiroAlterar = QStringLiteral("C1J");
    j.primeiraChave = Value(uTotal::CnpjOrgao);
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

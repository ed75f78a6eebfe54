#include "maintenance/Frm_Produtos.h"

#include "maintenance/Declaracoes.h"
#include "maintenance/FotoRegistro.h"

#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace manutencao {

using dados::Campo;
using fb::Value;

namespace {

const QString AbaFoto = u"Foto"_s;
const QString AbaBarras = u"Código de Barras"_s;

} // namespace

DeclaracaoModulo declaracaoProdutos()
{
    return {
        .nome = u"dmProdutos"_s,
        .tabela = u"PRODUTOS"_s,
        .campos = comCarimbos({
            Campo::inteiro(u"I_PRODUTO"_s, u"000000"_s, u"Código"_s).comoChave(),
            Campo::texto(u"PRODUTO"_s, 100, u"Produto"_s),
            Campo::inteiro(u"I_GRUPO"_s, u"000"_s, u"Grupo "_s),
            Campo::texto(u"UNIDADE"_s, 20, u"Unidade"_s),
            Campo::decimal(u"N_ESTOQUEMINIMO"_s, u"###,###,##0.00"_s, u"Estoque Mínimo"_s),
            Campo::decimal(u"N_ESTOQUEMAXIMO"_s, u"###,###,##0.00"_s, u"Estoque Máximo"_s),
            Campo::bytes(u"B_FOTO"_s),
            Campo::texto(u"CBARRAS"_s, 50, u"Código de Barras"_s),
        }),
        .sqlPesquisa = sql(uR"(
SELECT
 A.I_PRODUTO,
 A.PRODUTO
FROM
 PRODUTOS A
ORDER BY
 A.I_PRODUTO)"),
        .camposPesquisa = {Campo::inteiro(u"I_PRODUTO"_s, u"000000"_s)},
        .campoCodigo = u"I_PRODUTO"_s,
        .valoresIniciais =
            [](dados::RecordSet &rs) {
                rs.setValor(u"UNIDADE"_s, Value(u"UNID."_s));
                rs.setValor(u"N_ESTOQUEMINIMO"_s, Value::decimal(0));
                rs.setValor(u"N_ESTOQUEMAXIMO"_s, Value::decimal(0));
            },
        .listas = {lista(u"cdsGruposProdutos"_s, u"GRUPOSPRODUTOS"_s, u"I_GRUPO"_s, u"GRUPO"_s)},
    };
}

DeclaracaoJanela janelaProdutos()
{
    return {
        .classe = u"TFrm_Produtos"_s,
        .titulo = u"Produtos"_s,
        .area = {705, 405},
        .controles = QVector<Controle>{
            codigoAutomatico(u"I_PRODUTO"_s, {148, 40, 100, 20}),
            {.nome = u"C1J"_s, .campo = u"PRODUTO"_s, .rotulo = u"Produto"_s, .lugar = {148, 82, 400, 20}},
        } + referencia({.campo = u"I_GRUPO"_s, .rotulo = u"Grupo "_s, .lista = u"cdsGruposProdutos"_s,
                        .janela = u"TFrm_GruposProdutos"_s, .esquerda = 148, .topo = 124, .topoBotao = 124})
          + QVector<Controle>{
            {.nome = u"C100"_s, .campo = u"UNIDADE"_s,         .rotulo = u"Unidade"_s,          .lugar = {148, 166, 130, 20}},
            {.nome = u"C150"_s, .campo = u"N_ESTOQUEMINIMO"_s, .rotulo = u"Estoque Mínimo"_s,   .lugar = {290, 166, 170, 20}},
            {.nome = u"C200"_s, .campo = u"N_ESTOQUEMAXIMO"_s, .rotulo = u"Estoque Máximo"_s,   .lugar = {472, 166, 170, 20}},
            {.nome = u"C250"_s, .campo = u"CBARRAS"_s,         .rotulo = u"Código de Barras"_s, .lugar = {148, 60, 400, 20}, .aba = AbaBarras},
        } + controlesFoto(AbaFoto),
        .colunasPesquisa = {{u"I_PRODUTO"_s, u"Código"_s, 100}, {u"PRODUTO"_s, u"Produto"_s, 350}},
        .abasExtras = {AbaBarras, AbaFoto},
        .topoBotoes = 230,
        .lugarDigitado = {87, 290, 490, 20},
        .lugarAlterado = {181, 313, 396, 20},
        .contagens = {u"SELECT COALESCE(COUNT(X.I_PRODUTO),0) FROM ENTRADAS_ITENS X WHERE X.I_PRODUTO = "_s,
                      u"SELECT COALESCE(COUNT(X.I_PRODUTO),0) FROM SAIDAS_ITENS X WHERE X.I_PRODUTO = "_s},
        .primeiraChave = Value(1),
        .criaModulo = [](QObject *owner) { return new ModuloDados(declaracaoProdutos(), owner); },
    };
}

} // namespace manutencao

TFrm_Produtos::TFrm_Produtos(QWidget *owner) : JanelaManutencao(manutencao::janelaProdutos(), owner)
{
    connect(findChild<QPushButton *>(QStringLiteral("Botao_Ver_FOTO")), &QPushButton::clicked, this,
            [this] { guardado([this] { Botao_Ver_FOTOClick(); }); });
    connect(findChild<QPushButton *>(QStringLiteral("Botao_Inserir_Foto")), &QPushButton::clicked, this,
            [this] { guardado([this] { Botao_Inserir_FotoClick(); }); });
    connect(PageControl1(), &QTabWidget::currentChanged, this, [this](int i) {
        if (PageControl1()->widget(i) == aba(QStringLiteral("Foto")))
            guardado([this] { TabFotoShow(); });
    });
}

void TFrm_Produtos::TabFotoShow()
{
    findChild<QPushButton *>(QStringLiteral("Botao_Inserir_Foto"))->setEnabled(cdsDados()->editandoOuInserindo());
    findChild<QPushButton *>(QStringLiteral("Botao_Ver_FOTO"))->click();
}

void TFrm_Produtos::Botao_Ver_FOTOClick()
{
    manutencao::foto::mostra(findChild<controles::QuadroFoto *>(QStringLiteral("Image1")), *cdsDados(),
                             QStringLiteral("B_FOTO"));
}

void TFrm_Produtos::Botao_Inserir_FotoClick()
{
    manutencao::foto::escolhe(this, *cdsDados(), QStringLiteral("B_FOTO"));
    Botao_Ver_FOTOClick();
}

#include "maintenance/Frm_Produtos.h"

#include "maintenance/Declaracoes.h"
#include "maintenance/FotoRegistro.h"

#include "app/dmPrincipal.h"
#include "movements/Estoque.h"
#include "reports/RelatoriosEstoque.h"

#include <QLabel>
#include <QLineEdit>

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

    // Stock figures are not fields of the product: plain read-only boxes.
    QWidget *pagina = aba(QStringLiteral("Cadastro"));
    auto caixa = [pagina](const QString &nome, const QString &rotulo, QRect lugar) {
        auto *l = new QLabel(rotulo, pagina);
        l->setObjectName(QStringLiteral("Rotulo_") + nome);
        l->move(lugar.left(), lugar.top() - 16);
        auto *e = new QLineEdit(pagina);
        e->setObjectName(nome);
        e->setGeometry(lugar);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setStyleSheet(QStringLiteral("QLineEdit { background: silver; }"));
        return e;
    };
    m_saldo = caixa(QStringLiteral("Saldo_Estoque"), QStringLiteral("Saldo em Estoque"), {148, 208, 130, 20});
    m_media = caixa(QStringLiteral("Custo_Medio"), QStringLiteral("Custo Médio"), {290, 208, 170, 20});
    m_ficha = new QPushButton(QStringLiteral("Ficha de Estoque"), pagina);
    m_ficha->setObjectName(QStringLiteral("Botao_Ficha"));
    m_ficha->setGeometry(472, 206, 170, 24);
    connect(m_ficha, &QPushButton::clicked, this, [this] { guardado([this] { Botao_FichaClick(); }); });
    dados::RecordSet *rs = cdsDados();
    connect(rs, &dados::RecordSet::linhaMudou, this, [this] { guardado([this] { mostraSaldo(); }); });
    connect(rs, &dados::RecordSet::estadoMudou, this, [this] { guardado([this] { mostraSaldo(); }); });
    mostraSaldo();
}

void TFrm_Produtos::mostraSaldo()
{
    dados::RecordSet *rs = cdsDados();
    const bool temRegistro = rs->navegando() && !rs->vazio() && !rs->valor(QStringLiteral("I_PRODUTO")).isNull();
    m_ficha->setEnabled(temRegistro);
    if (!temRegistro) {
        m_saldo->clear();
        m_media->clear();
        return;
    }
    const estoque::Saldo s = estoque::saldoAtual(conexao(), int(rs->valor(QStringLiteral("I_PRODUTO")).toInt()));
    m_saldo->setText(estoque::texto(s.quant));
    m_media->setText(estoque::texto(s.custoMedio()));
}

void TFrm_Produtos::Botao_FichaClick()
{
    reports::abreFichaDoProduto(int(cdsDados()->valor(QStringLiteral("I_PRODUTO")).toInt()), this);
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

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

namespace manutencao {

using dados::Campo;
using fb::Value;

namespace {

const QString AbaFoto = QStringLiteral("Foto");
const QString AbaBarras = QStringLiteral("Código de Barras");

} // namespace

DeclaracaoModulo declaracaoProdutos()
{
    DeclaracaoModulo d;
    d.nome = QStringLiteral("dmProdutos");
    d.tabela = QStringLiteral("PRODUTOS");
    d.campos = {Campo::inteiro(QStringLiteral("I_PRODUTO"), QStringLiteral("000000"), QStringLiteral("Código")).comoChave(),
                Campo::texto(QStringLiteral("PRODUTO"), 100, QStringLiteral("Produto")),
                Campo::inteiro(QStringLiteral("I_GRUPO"), QStringLiteral("000"), QStringLiteral("Grupo ")),
                Campo::texto(QStringLiteral("UNIDADE"), 20, QStringLiteral("Unidade")),
                Campo::decimal(QStringLiteral("N_ESTOQUEMINIMO"), QStringLiteral("###,###,##0.00"),
                               QStringLiteral("Estoque Mínimo")),
                Campo::decimal(QStringLiteral("N_ESTOQUEMAXIMO"), QStringLiteral("###,###,##0.00"),
                               QStringLiteral("Estoque Máximo")),
                Campo::bytes(QStringLiteral("B_FOTO")),
                Campo::texto(QStringLiteral("CBARRAS"), 50, QStringLiteral("Código de Barras")),
                Campo::texto(QStringLiteral("DIGITADO"), 100, QStringLiteral("Digitado por :")),
                Campo::texto(QStringLiteral("ALTERADO"), 100, QStringLiteral("Última alteração realizada por :"))};
    d.sqlDados = {QStringLiteral("SELECT"),
                  QStringLiteral(" A.I_PRODUTO,"),
                  QStringLiteral(" A.PRODUTO,"),
                  QStringLiteral(" A.I_GRUPO,"),
                  QStringLiteral(" A.UNIDADE,"),
                  QStringLiteral(" A.N_ESTOQUEMINIMO,"),
                  QStringLiteral(" A.N_ESTOQUEMAXIMO,"),
                  QStringLiteral(" A.B_FOTO,"),
                  QStringLiteral(" A.CBARRAS,"),
                  QStringLiteral(" A.DIGITADO,"),
                  QStringLiteral(" A.ALTERADO"),
                  QStringLiteral("FROM"),
                  QStringLiteral(" PRODUTOS A"),
                  QStringLiteral("WHERE"),
                  QStringLiteral(" A.I_PRODUTO=:UM")};
    d.sqlPesquisa = {QStringLiteral("SELECT"),     QStringLiteral(" A.I_PRODUTO,"), QStringLiteral(" A.PRODUTO"),
                     QStringLiteral("FROM"),       QStringLiteral(" PRODUTOS A"),   QStringLiteral("ORDER BY"),
                     QStringLiteral(" A.I_PRODUTO")};
    d.camposPesquisa = {Campo::inteiro(QStringLiteral("I_PRODUTO"), QStringLiteral("000000"))};
    d.campoCodigo = QStringLiteral("I_PRODUTO");
    d.sqlProximoCodigo = QStringLiteral("SELECT COALESCE(MAX(I_PRODUTO),'0') FROM PRODUTOS");
    d.valoresIniciais = [](dados::RecordSet &rs) {
        rs.setValor(QStringLiteral("UNIDADE"), Value(QStringLiteral("UNID.")));
        rs.setValor(QStringLiteral("N_ESTOQUEMINIMO"), Value::decimal(0));
        rs.setValor(QStringLiteral("N_ESTOQUEMAXIMO"), Value::decimal(0));
    };
    d.listas = {manutencao::lista(QStringLiteral("cdsGruposProdutos"), QStringLiteral("GRUPOSPRODUTOS"), QStringLiteral("I_GRUPO"), QStringLiteral("GRUPO"))};
    return d;
}

DeclaracaoJanela janelaProdutos()
{
    DeclaracaoJanela j;
    j.classe = QStringLiteral("TFrm_Produtos");
    j.titulo = QStringLiteral("Produtos");
    j.area = {705, 405};
    j.abasExtras = {AbaBarras, AbaFoto};

    Controle verFoto = controle(QStringLiteral("Botao_Ver_FOTO"), TipoControle::Botao, {}, QStringLiteral("Ver Foto"),
                                {-500, -500, 89, 25}, AbaFoto);
    verFoto.visivel = false;

    j.controles = {codigoAutomatico(QStringLiteral("I_PRODUTO"), {148, 40, 100, 20}),
                   controle(QStringLiteral("C1J"), TipoControle::Edit, QStringLiteral("PRODUTO"),
                            QStringLiteral("Produto"), {148, 82, 400, 20}),
                   controle(QStringLiteral("C11J"), TipoControle::Edit, QStringLiteral("I_GRUPO"),
                            QStringLiteral("Código"), {148, 124, 100, 20}),
                   comboLookup(QStringLiteral("I_GRUPO"), QStringLiteral("Grupo "),
                               QStringLiteral("cdsGruposProdutos"), {250, 124, 335, 21}),
                   botaoLookup(QStringLiteral("I_GRUPO"), QStringLiteral("TFrm_GruposProdutos"),
                               QStringLiteral("cdsGruposProdutos"), {588, 124, 60, 21}),
                   controle(QStringLiteral("C100"), TipoControle::Edit, QStringLiteral("UNIDADE"),
                            QStringLiteral("Unidade"), {148, 166, 130, 20}),
                   controle(QStringLiteral("C150"), TipoControle::Edit, QStringLiteral("N_ESTOQUEMINIMO"),
                            QStringLiteral("Estoque Mínimo"), {290, 166, 170, 20}),
                   controle(QStringLiteral("C200"), TipoControle::Edit, QStringLiteral("N_ESTOQUEMAXIMO"),
                            QStringLiteral("Estoque Máximo"), {472, 166, 170, 20}),
                   controle(QStringLiteral("C250"), TipoControle::Edit, QStringLiteral("CBARRAS"),
                            QStringLiteral("Código de Barras"), {148, 60, 400, 20}, AbaBarras),
                   controle(QStringLiteral("Image1"), TipoControle::Foto, {}, {}, {208, 20, 289, 301}, AbaFoto),
                   controle(QStringLiteral("Botao_Inserir_Foto"), TipoControle::Botao, {},
                            QStringLiteral(" Escolha Foto     "), {208, 331, 289, 22}, AbaFoto),
                   verFoto};
    j.colunasPesquisa = {{QStringLiteral("I_PRODUTO"), QStringLiteral("Código"), 100},
                         {QStringLiteral("PRODUTO"), QStringLiteral("Produto"), 350}};
    j.topoBotoes = 230;
    j.lugarDigitado = {87, 290, 490, 20};
    j.lugarAlterado = {181, 313, 396, 20};
    j.primeiroNovo = QStringLiteral("C1J");
    j.primeiroAlterar = QStringLiteral("C1J");
    j.contagens = {QStringLiteral("SELECT COALESCE(COUNT(X.I_PRODUTO),0) FROM ENTRADAS_ITENS X WHERE X.I_PRODUTO = "),
                   QStringLiteral("SELECT COALESCE(COUNT(X.I_PRODUTO),0) FROM SAIDAS_ITENS X WHERE X.I_PRODUTO = ")};
    j.primeiraChave = Value(1);
    j.criaModulo = [](QObject *owner) { return new ModuloDados(declaracaoProdutos(), owner); };
    return j;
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

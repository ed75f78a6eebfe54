/*
 * Declares the products register and its window. declaracaoProdutos builds the module from the
 * table file with a search list, the code field I_PRODUTO, start values and the group lookup.
 * janelaProdutos adds the deletion check against three item tables. TFrm_Produtos adds read-only
 * stock balance and average cost boxes and a stock card button to the Cadastro tab. These are
 * refreshed whenever the record set's row or state changes.
 */
#include "maintenance/Frm_Produtos.h"
#include "platform/widgets/Botoes.h"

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

const QString Tabela = u":/maintenance/telas/TFrm_Produtos.tsv"_s;

} // namespace

DeclaracaoModulo declaracaoProdutos()
{
    DeclaracaoModulo d = leTabela(Tabela).modulo({.nome = u"dmProdutos"_s, .tabela = u"PRODUTOS"_s});
    d.sqlPesquisa = pesquisa(u"PRODUTOS"_s, {u"A.I_PRODUTO"_s, u"A.PRODUTO"_s});
    d.camposPesquisa = {Campo::inteiro(u"I_PRODUTO"_s, u"000000"_s)};
    d.campoCodigo = u"I_PRODUTO"_s;
    d.valoresIniciais = [](dados::RecordSet &rs) {
        rs.setValor(u"UNIDADE"_s, Value(u"UNID."_s));
        // Both stock limits start at zero instead of null.
        rs.setValor(u"N_ESTOQUEMINIMO"_s, Value::decimal(0));
        rs.setValor(u"N_ESTOQUEMAXIMO"_s, Value::decimal(0));
    };
    d.listas = {lista(u"cdsGruposProdutos"_s, u"GRUPOSPRODUTOS"_s, u"I_GRUPO"_s, u"GRUPO"_s)};
    return d;
}

DeclaracaoJanela janelaProdutos()
{
    return leTabela(Tabela).janela({
        .classe = u"TFrm_Produtos"_s,
        .contagens = referencias(u"I_PRODUTO"_s, {u"ENTRADAS_ITENS"_s, u"SAIDAS_ITENS"_s, u"REQUISICOES_ITENS"_s}),
        .primeiraChave = Value(1),
        .criaModulo = criaModulo<declaracaoProdutos>,
    });
}

} // namespace manutencao

TFrm_Produtos::TFrm_Produtos(QWidget *owner)
    : JanelaComFoto(manutencao::janelaProdutos(), QStringLiteral("Foto"), QStringLiteral("B_FOTO"), owner)
{
    // Stock figures are not fields of the product: plain read-only boxes.
    QWidget *pagina = aba(QStringLiteral("Cadastro"));
    // Each label sits 16 pixels above its box's top-left corner. For example, the balance box at
    // (148, 208) gets its label at (148, 192).
    auto caixa = [pagina](const QString &nome, const QString &rotulo, QRect lugar) {
        auto *l = new QLabel(rotulo, pagina);
        l->setObjectName(QStringLiteral("Rotulo_") + nome);
        l->move(lugar.left(), lugar.top() - 16);
        auto *e = new QLineEdit(pagina);
        e->setObjectName(nome);
        e->setGeometry(lugar);
        e->setReadOnly(true);
        // With NoFocus, neither Tab nor a click can put the focus in these boxes, so moving
        // through the fields skips them.
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setStyleSheet(QStringLiteral("QLineEdit { background: silver; }"));
        return e;
    };
    m_saldo = caixa(QStringLiteral("Saldo_Estoque"), QStringLiteral("Saldo em Estoque"), {148, 208, 130, 20});
    m_media = caixa(QStringLiteral("Custo_Medio"), QStringLiteral("Custo Médio"), {290, 208, 170, 20});
    m_ficha = new QPushButton(QStringLiteral("Fic&ha de Estoque"), pagina);
    m_ficha->setObjectName(QStringLiteral("Botao_Ficha"));
    ::botoes::estilo(m_ficha);
    m_ficha->setGeometry(472, 206, 170, 24);
    connect(m_ficha, &QPushButton::clicked, this, [this] { guardado([this] { Botao_FichaClick(); }); });
    dados::RecordSet *rs = cdsDados();
    // Row and state changes both refresh the figures. They are cleared when editing starts and
    // come back once the record is browsed again.
    connect(rs, &dados::RecordSet::linhaMudou, this, [this] { guardado([this] { mostraSaldo(); }); });
    connect(rs, &dados::RecordSet::estadoMudou, this, [this] { guardado([this] { mostraSaldo(); }); });
    // Called once here so the boxes and button match the record set's state at construction,
    // before any signal arrives.
    mostraSaldo();
}

void TFrm_Produtos::mostraSaldo()
{
    dados::RecordSet *rs = cdsDados();
    // Figures are shown only while a stored product is browsed. In edit or insert state, on an
    // empty set, or with a null code, the boxes are cleared and the stock card button is disabled.
    const bool temRegistro = rs->navegando() && !rs->vazio() && !rs->valor(QStringLiteral("I_PRODUTO")).isNull();
    m_ficha->setEnabled(temRegistro);
    if (!temRegistro) {
        m_saldo->clear();
        m_media->clear();
        return;
    }
    // The balance is read from the database through the window's connection on each refresh, not
    // cached.
    const estoque::Saldo s = estoque::saldoAtual(conexao(), int(rs->valor(QStringLiteral("I_PRODUTO")).toInt()));
    m_saldo->setText(estoque::texto(s.quant));
    m_media->setText(estoque::textoMedia(s.custoMedio()));
}

void TFrm_Produtos::Botao_FichaClick()
{
    // The button is enabled only by mostraSaldo's test, so a click comes while a product with a
    // code is browsed.
    reports::abreFichaDoProduto(int(cdsDados()->valor(QStringLiteral("I_PRODUTO")).toInt()), this);
}

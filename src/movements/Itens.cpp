#include "movements/Movimentos.h"

#include "app/Abertura.h"
#include "app/uTotal.h"
#include "maintenance/Declaracoes.h"
#include "app/dmPrincipal.h"
#include "movements/Estoque.h"
#include "platform/widgets/Mensagens.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace movimentos {

using dados::Campo;
using dados::RecordSet;
using fb::Value;

bool multiplicaCentavos(qint64 quantidade, qint64 unitario, qint64 &total)
{
    // Exact product at four decimals, rounded half away from zero to two,
    // as the database stores it; never through a double.
    const __int128 p = __int128(quantidade) * unitario;
    const __int128 q = (p >= 0 ? p + 50 : p - 50) / 100;
    if (q > LimiteCentavos || q < -LimiteCentavos)
        return false;
    total = qint64(q);
    return true;
}

// ------------------------------------------------------------ item data module

ModuloItens::ModuloItens(const manutencao::DeclaracaoModulo &declaracao, const QString &tabelaDocumento,
                         QObject *owner)
    : ModuloDados(declaracao, owner), m_tabelaDocumento(tabelaDocumento)
{
    cdsDados()->aoAlterar(QStringLiteral("I_REGISTRO"), [this](RecordSet &rs) { cdsDadosI_REGISTROChange(rs); });
}

void ModuloItens::cdsDadosI_REGISTROChange(RecordSet &rs)
{
    // The document's type and date, shown above the line.
    uTotal::TextoBusca = QStringLiteral("SELECT X.I_TIPO,X.D_DATA,XX.TIPO FROM %1 X LEFT JOIN TIPOOPERACAO XX ON "
                                        "X.I_TIPO = XX.I_TIPO WHERE X.I_REGISTRO=:REGISTRO")
                             .arg(m_tabelaDocumento);
    RecordSet *busca = cdsBusca();
    busca->fecha();
    busca->setComandoSQL(uTotal::TextoBusca);
    busca->setParametro(QStringLiteral("REGISTRO"), rs.valor(QStringLiteral("I_REGISTRO")));
    busca->abre();
    if (busca->vazio())
        return;
    rs.setValor(QStringLiteral("I_TIPO"), busca->valorNaLinha(0, 0));
    rs.setValor(QStringLiteral("D_DATA"), busca->valorNaLinha(0, 1));
    rs.setValor(QStringLiteral("TIPO"), busca->valorNaLinha(0, 2));
}

namespace {

Value registroMovimento()
{
    bool ok = false;
    const qint64 n = uTotal::RegistroMovimento.toLongLong(&ok);
    return ok ? Value::integer(n) : Value();
}

// The lines of an entry (with unit value and total) or of an issue.
manutencao::DeclaracaoModulo moduloItens(const QString &nome, const QString &tabela, const QString &documento,
                                         bool comValores)
{
    QVector<Campo> valores;
    QString colunasValores;
    if (comValores) {
        valores = {Campo::decimal(u"N_UNITARIO"_s, u"###,###,##0.00"_s, u"Unitário"_s),
                   Campo::decimal(u"N_TOTAL"_s, u"###,###,##0.00"_s, u"Total"_s)};
        colunasValores = u"\n A.N_UNITARIO,\n A.N_TOTAL,"_s;
    }
    return {
        .nome = nome,
        .tabela = tabela,
        .campos = manutencao::comCarimbos(QVector<Campo>{
                                              Campo::inteiro(u"I_REGISTRO"_s, u"000000"_s, u"Registro"_s).comoChave(),
                                              Campo::inteiro(u"I_ITEM"_s, u"000000"_s, u"Item"_s).comoChave(),
                                              Campo::inteiro(u"I_PRODUTO"_s, u"000000"_s, u"Código"_s),
                                              Campo::decimal(u"N_QUANT"_s, u"###,###,##0.00"_s, u"Quantidade"_s),
                                          }
                                          + valores)
                  // The document's type and date, shown above the line.
                  + QVector<Campo>{
                      Campo::inteiro(u"I_TIPO"_s, u"000"_s, u"Cód. Tipo"_s).naoGravado(),
                      Campo::data(u"D_DATA"_s, u"Data"_s).naoGravado(),
                      Campo::texto(u"TIPO"_s, 100, u"Tipo de Operação"_s).naoGravado(),
                  },
        .sqlDados = manutencao::sql(uR"(
SELECT
 A.I_REGISTRO,
 A.I_ITEM,
 A.I_PRODUTO,
 A.N_QUANT,%3
 A.DIGITADO,
 A.ALTERADO,
 B.I_TIPO,
 B.D_DATA,
 C.TIPO
FROM
 %1 A
LEFT JOIN %2 B
       ON A.I_REGISTRO = B.I_REGISTRO
LEFT JOIN TIPOOPERACAO C
       ON B.I_TIPO = C.I_TIPO
WHERE
 A.I_REGISTRO=:UM
ORDER BY
 A.I_ITEM)"_s.arg(tabela, documento, colunasValores)),
        .campoCodigo = u"I_ITEM"_s,
        // The document travels as a parameter, not joined into the statement.
        .sqlProximoCodigo = u"SELECT COALESCE(MAX(I_ITEM),'0') FROM %1 WHERE I_REGISTRO=:REGISTRO"_s.arg(tabela),
        .parametrosProximoCodigo = [] { return fb::Params{registroMovimento()}; },
        .codigoNoServidor = true,
        .valoresIniciais =
            [comValores](RecordSet &rs) {
                rs.setValor(u"N_QUANT"_s, Value::decimal(0));
                if (comValores) {
                    rs.setValor(u"N_UNITARIO"_s, Value::decimal(0));
                    rs.setValor(u"N_TOTAL"_s, Value::decimal(0));
                }
            },
        // Thousands of products: the list is read when the user types a name.
        .listas = {manutencao::listaSobDemanda(u"cdsProdutos"_s, u"PRODUTOS"_s, u"I_PRODUTO"_s, u"PRODUTO"_s)},
    };
}

manutencao::DeclaracaoJanela janelaItens(const QString &classe, bool comValores,
                                         std::function<manutencao::DeclaracaoModulo()> modulo,
                                         const QString &documento)
{
    using manutencao::Controle;
    using enum manutencao::TipoControle;
    const Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;
    QVector<Controle> valores;
    QVector<controles::Coluna> colunas = {{u"I_ITEM"_s, u"Item"_s, 100}, {u"I_PRODUTO"_s, u"Cód. Produto"_s, 100}};
    if (comValores) {
        valores = {
            {.nome = u"C200"_s, .tipo = Edit, .campo = u"N_UNITARIO"_s, .rotulo = u"Unitário"_s, .lugar = {194, 120, 170, 20}},
            {.nome = u"OII"_s,  .tipo = Edit, .campo = u"N_TOTAL"_s,    .rotulo = u"Total"_s,    .lugar = {368, 120, 170, 20},
             .pulaTab = true, .sempreSomenteLeitura = true},
        };
        colunas.append({u"N_TOTAL"_s, u"Total"_s, 150, direita});
    } else {
        colunas.append({u"N_QUANT"_s, u"Quantidade"_s, 150, direita});
    }
    const auto fixo = [](const QString &nome, const QString &campo, const QString &rotulo, QRect lugar) {
        return Controle{.nome = nome, .campo = campo, .rotulo = rotulo, .lugar = lugar, .pulaTab = true,
                        .sempreSomenteLeitura = true};
    };
    return {
        .classe = classe,
        .titulo = u"Itens"_s,
        .area = {710, 480},
        .controles = QVector<Controle>{
                         fixo(u"DDDDD"_s,   u"I_REGISTRO"_s, u"Registro"_s,         {20, 24, 100, 20}),
                         fixo(u"DBEdit4"_s, u"D_DATA"_s,     u"Data"_s,             {124, 24, 100, 20}),
                         fixo(u"DBEdit3"_s, u"I_TIPO"_s,     u"Cód. Tipo"_s,        {228, 24, 80, 20}),
                         fixo(u"DBEdit8"_s, u"TIPO"_s,       u"Tipo de Operação"_s, {312, 24, 370, 20}),
                         {.nome = u"Shape1"_s, .tipo = Rotulo,                                              .lugar = {20, 52, 662, 2}},
                         {.nome = u"K3"_s,     .tipo = Edit,   .campo = u"I_ITEM"_s,    .rotulo = u"Item"_s,   .lugar = {20, 78, 100, 20}},
                     }
                     + manutencao::referencia({.campo = u"I_PRODUTO"_s, .rotulo = u"Produto"_s, .lista = u"cdsProdutos"_s,
                                               .janela = u"TFrm_Produtos"_s, .esquerda = 124, .topo = 78})
                     + QVector<Controle>{
                         {.nome = u"C100"_s, .tipo = Edit, .campo = u"N_QUANT"_s, .rotulo = u"Quantidade"_s, .lugar = {20, 120, 170, 20}},
                     }
                     + valores
                     + QVector<Controle>{
                         {.nome = u"DBGrid1"_s, .tipo = Grade, .lugar = {8, 332, 694, 140}, .colunas = colunas},
                     },
        .tituloCadastro = u"Itens"_s,
        .temPesquisa = false,
        .topoBotoes = 160,
        .tamanhoBotao = {89, 25},
        .lugarDigitado = {120, 205, 490, 20},
        .lugarAlterado = {214, 228, 396, 20},
        .primeiroNovo = u"K3"_s,
        .primeiroAlterar = u"C11J"_s,
        .primeiraChave = registroMovimento(),
        .criaModulo = [modulo, documento](QObject *owner) { return new ModuloItens(modulo(), documento, owner); },
    };
}

const QString QuantidadeZero =
    QStringLiteral("Atenção, procedimento cancelado! Quantidade inferior ou igual a zero.");
const QString ValorGrande =
    QStringLiteral("Atenção, procedimento cancelado! Valor maior que o permitido (15 dígitos).");

} // namespace

manutencao::DeclaracaoModulo declaracaoEntradasItens()
{
    return moduloItens(QStringLiteral("dmEntradas_Itens"), QStringLiteral("ENTRADAS_ITENS"), QStringLiteral("ENTRADAS"),
                       true);
}

manutencao::DeclaracaoModulo declaracaoSaidasItens()
{
    return moduloItens(QStringLiteral("dmSaidas_Itens"), QStringLiteral("SAIDAS_ITENS"), QStringLiteral("SAIDAS"),
                       false);
}

manutencao::DeclaracaoJanela janelaEntradasItens()
{
    return janelaItens(QStringLiteral("TFrm_Entradas_Itens"), true, declaracaoEntradasItens, QStringLiteral("ENTRADAS"));
}

manutencao::DeclaracaoJanela janelaSaidasItens()
{
    return janelaItens(QStringLiteral("TFrm_Saidas_Itens"), false, declaracaoSaidasItens, QStringLiteral("SAIDAS"));
}

// ------------------------------------------------------------ item window

JanelaItens::JanelaItens(const manutencao::DeclaracaoJanela &declaracao, QWidget *owner)
    : JanelaManutencao(declaracao, owner)
{
    for (const char *nome : {"DBEdit1", "DBEdit2"})
        if (QWidget *w = controle(QString::fromLatin1(nome))) {
            QFont f = w->font();
            f.setPixelSize(9);
            w->setFont(f);
        }
    if (auto *shape = qobject_cast<QLabel *>(controle(QStringLiteral("Shape1"))))
        shape->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    // Each line saved brings back the number of lines, so lines other
    // stations added or removed show without another request.
    cdsDados()->setSqlContagem(u"SELECT COUNT(*) FROM %1 WHERE I_REGISTRO=:UM"_s.arg(cdsDados()->tabela()));
    if (controles::Grade *g = grade()) {
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        connect(g, &controles::Grade::tituloClicado, this, [this](int c) { guardado([this, c] { DBGrid1TitleClick(c); }); });
    }
}

controles::Grade *JanelaItens::grade() const
{
    return qobject_cast<controles::Grade *>(controle(QStringLiteral("DBGrid1")));
}

void JanelaItens::releLinhas(const Value &item, int posicao)
{
    modulo()->abreRegistro(registroMovimento());
    dados::RecordSet *rs = cdsDados();
    if (!item.isNull() && rs->localiza(QStringLiteral("I_ITEM"), item))
        return;
    // The line is gone: its neighbour takes its place.
    if (posicao >= 0 && !rs->vazio())
        rs->vaiPara(std::min(posicao, rs->quantidade() - 1));
}

void JanelaItens::showEvent(QShowEvent *e)
{
    JanelaManutencao::showEvent(e);
    // The grid ends inside its page, so that its last line is never cut off.
    if (controles::Grade *g = grade()) {
        const int fundo = g->parentWidget()->height() - 6;
        if (g->geometry().bottom() > fundo)
            g->setFixedHeight(std::max(40, fundo - g->y()));
    }
}

void JanelaItens::Botao_NovoClick()
{
    cdsDados()->adiciona();
    cdsDados()->setTexto(QStringLiteral("I_REGISTRO"), uTotal::RegistroMovimento);
    qobject_cast<QPushButton *>(controle(QStringLiteral("Botao_AtivaDesativa")))->click();
    grade()->setEnabled(false);
    focaSePuder(controle(QStringLiteral("K3")));
}

void JanelaItens::Botao_AlterarClick()
{
    JanelaManutencao::Botao_AlterarClick();
    grade()->setEnabled(false);
}

void JanelaItens::Botao_CancelarClick()
{
    const Value item = cdsDados()->estado() == dados::Estado::Editando ? cdsDados()->valor(QStringLiteral("I_ITEM"))
                                                                        : Value();
    JanelaManutencao::Botao_CancelarClick();
    grade()->setEnabled(true);
    releLinhas(item);
    focaSePuder(controle(QStringLiteral("Botao_Novo")));
}

void JanelaItens::Botao_SalvarClick()
{
    JanelaManutencao::Botao_SalvarClick();
    if (!cdsDados()->navegando() || cdsDados()->temAlteracoes())
        return;  // refused: the line stays for the user to correct or cancel
    grade()->setEnabled(true);
    // Values the database computed (an entry line's total) show; the other
    // lines are as they were read.
    cdsDados()->releLinhaAtual(u"I_ITEM"_s, cdsDados()->sqlContagem());
    qobject_cast<QPushButton *>(controle(QStringLiteral("Botao_AtivaDesativa")))->click();
    focaSePuder(controle(QStringLiteral("Botao_Novo")));
}

void JanelaItens::Botao_ExcluirClick()
{
    dados::RecordSet *rs = cdsDados();
    const int posicao = rs->linha();
    const Value item = rs->vazio() ? Value() : rs->valor(QStringLiteral("I_ITEM"));
    JanelaManutencao::Botao_ExcluirClick();
    // The grid stays on the line (or on its neighbour when it was deleted).
    releLinhas(item, posicao);
    qobject_cast<QPushButton *>(controle(QStringLiteral("Botao_AtivaDesativa")))->click();
    focaSePuder(controle(QStringLiteral("Botao_Novo")));
}

void JanelaItens::DBGrid1TitleClick(int coluna)
{
    controles::Grade *g = grade();
    const QVector<controles::Coluna> &colunas = g->modelo()->colunas();
    if (coluna < 0 || coluna >= colunas.size())
        return;
    cdsDados()->ordenaPor(colunas[coluna].campo);
    for (int i = 0; i < colunas.size(); ++i)
        g->modelo()->setCorColuna(i, i == coluna ? controles::Branco : controles::Prata);
}

void JanelaItens::SpeedButtonClick(const manutencao::Controle &botao)
{
    // Without the products window there is nothing to pick: the line keeps
    // the product typed rather than taking an empty one.
    if (!abertura::janelaExiste(botao.janela))
        return;
    JanelaManutencao::SpeedButtonClick(botao);
}

bool JanelaItens::recusa(const QString &mensagem, const QString &foco)
{
    if (!foco.isEmpty())
        if (QWidget *w = controle(foco))
            w->setFocus(Qt::OtherFocusReason);
    mensagens::informacao(mensagem);
    return false;
}

bool JanelaItens::regrasSalvar()
{
    cdsDados()->atualizaRegistro();
    const qint64 quant = cdsDados()->valor(QStringLiteral("N_QUANT")).toCents();
    if (quant <= 0)
        return recusa(QuantidadeZero, QStringLiteral("C100"));
    if (quant > LimiteCentavos)
        return recusa(ValorGrande, QStringLiteral("C100"));
    return regrasValores();
}

} // namespace movimentos

TFrm_Entradas_Itens::TFrm_Entradas_Itens(QWidget *owner) : JanelaItens(movimentos::janelaEntradasItens(), owner)
{
    // cdsDadosN_QUANTChange: the line total follows both values as soon as
    // either is written.
    dados::RecordSet *rs = cdsDados();
    auto total = [](dados::RecordSet &r) {
        qint64 t = 0;
        const bool cabe = movimentos::multiplicaCentavos(r.valor(QStringLiteral("N_QUANT")).toCents(),
                                                         r.valor(QStringLiteral("N_UNITARIO")).toCents(), t);
        r.setValor(QStringLiteral("N_TOTAL"), cabe ? fb::Value::decimal(t) : fb::Value());
    };
    rs->aoAlterar(QStringLiteral("N_QUANT"), total);
    rs->aoAlterar(QStringLiteral("N_UNITARIO"), total);
    movimentos::ligaLeitorCodigoBarras(*this, QStringLiteral("ENTRADAS_ITENS"));
}

bool TFrm_Entradas_Itens::regrasValores()
{
    const qint64 unitario = cdsDados()->valor(QStringLiteral("N_UNITARIO")).toCents();
    if (unitario <= 0)
        return recusa(QStringLiteral("Atenção, procedimento cancelado! Valor Unitário inferior ou igual a zero."),
                      QStringLiteral("C200"));
    if (unitario > movimentos::LimiteCentavos)
        return recusa(movimentos::ValorGrande, QStringLiteral("C200"));
    // A product beyond the column's 15 digits would be stored wrapped or
    // refused by the database: it is refused here.
    qint64 total = 0;
    if (!movimentos::multiplicaCentavos(cdsDados()->valor(QStringLiteral("N_QUANT")).toCents(), unitario, total))
        return recusa(movimentos::ValorGrande, QStringLiteral("C200"));
    if (cdsDados()->valor(QStringLiteral("N_TOTAL")).toCents() <= 0)
        return recusa(QStringLiteral("Atenção, procedimento cancelado! Valor Total inferior ou igual a zero."));
    // The invoice total is the sum of the lines and has the same 15 digits:
    // a line that would push it beyond them is refused before it is written.
    dados::RecordSet soma(QStringLiteral("sqlBusca"));
    soma.setComandoSQL(QStringLiteral("SELECT COALESCE(SUM(N_TOTAL),0) FROM ENTRADAS_ITENS WHERE I_REGISTRO=:REGISTRO "
                                      "AND I_ITEM<>:ITEM"));
    soma.setParametro(QStringLiteral("REGISTRO"), cdsDados()->valor(QStringLiteral("I_REGISTRO")));
    // A line being changed replaces its stored total; a new one adds to all.
    const bool nova = cdsDados()->estado() == dados::Estado::Inserindo;
    soma.setParametro(QStringLiteral("ITEM"), nova ? fb::Value::integer(-1) : cdsDados()->valor(QStringLiteral("I_ITEM")));
    soma.abre();
    const qint64 outras = soma.vazio() ? 0 : soma.valorNaLinha(0, 0).toCents();
    if (outras > movimentos::LimiteCentavos - total)
        return recusa(movimentos::ValorGrande, QStringLiteral("C200"));
    return true;
}

TFrm_Saidas_Itens::TFrm_Saidas_Itens(QWidget *owner) : JanelaItens(movimentos::janelaSaidasItens(), owner)
{
    movimentos::ligaLeitorCodigoBarras(*this);
    // Not a field of the line: a plain read-only box beside the quantity.
    QWidget *pagina = aba(QStringLiteral("Itens"));
    auto *rotulo = new QLabel(QStringLiteral("Saldo em Estoque"), pagina);
    rotulo->setObjectName(QStringLiteral("Rotulo_Saldo"));
    rotulo->move(194, 104);
    m_saldo = new QLineEdit(pagina);
    m_saldo->setObjectName(QStringLiteral("Saldo_Produto"));
    m_saldo->setGeometry(194, 120, 170, 20);
    m_saldo->setReadOnly(true);
    m_saldo->setFocusPolicy(Qt::NoFocus);
    m_saldo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_saldo->setStyleSheet(QStringLiteral("QLineEdit { background: silver; }"));
    dados::RecordSet *rs = cdsDados();
    connect(rs, &dados::RecordSet::linhaMudou, this, [this] { guardado([this] { mostraSaldo(); }); });
    connect(rs, &dados::RecordSet::estadoMudou, this, [this] { guardado([this] { mostraSaldo(); }); });
    connect(rs, &dados::RecordSet::campoMudou, this, [this](const QString &campo) {
        if (campo == QLatin1String("I_PRODUTO"))
            guardado([this] { mostraSaldo(); });
    });
    mostraSaldo();
}

bool TFrm_Saidas_Itens::saldoDisponivel(qint64 &saldo)
{
    dados::RecordSet *rs = cdsDados();
    if (rs->estado() == dados::Estado::Fechado || (rs->vazio() && rs->navegando()))
        return false;
    const fb::Value produto = rs->valor(QStringLiteral("I_PRODUTO"));
    if (produto.isNull())
        return false;
    // Every dated document counts, also one dated after today.
    const QDate hoje = QDate::currentDate();
    const QDate data = rs->valor(QStringLiteral("D_DATA")).toDate();
    saldo = estoque::saldoAtual(conexao(), int(produto.toInt()), data.isValid() && data > hoje ? data : hoje).quant;
    if (rs->estado() != dados::Estado::Inserindo) {
        // The line as stored is already in the balance: it is taken out again.
        const fb::ResultSet gravada = conexao().select(
            QStringLiteral("SELECT I_PRODUTO, N_QUANT, B.D_DATA FROM SAIDAS_ITENS A JOIN SAIDAS B ON B.I_REGISTRO = "
                           "A.I_REGISTRO WHERE A.I_REGISTRO = ? AND A.I_ITEM = ?"),
            {rs->valor(QStringLiteral("I_REGISTRO")), rs->valor(QStringLiteral("I_ITEM"))});
        if (!gravada.isEmpty() && gravada.at(0, 0) == produto && !gravada.at(0, 2).isNull()
            && gravada.at(0, 2).toDate() <= std::max(hoje, data))
            saldo += gravada.at(0, 1).toCents();
    }
    return true;
}

void TFrm_Saidas_Itens::mostraSaldo()
{
    if (!m_saldo)
        return;
    qint64 saldo = 0;
    m_saldo->setText(saldoDisponivel(saldo) ? estoque::texto(saldo) : QString());
}

bool TFrm_Saidas_Itens::regrasValores()
{
    qint64 saldo = 0;
    if (!saldoDisponivel(saldo))
        return true;
    if (cdsDados()->valor(QStringLiteral("N_QUANT")).toCents() <= saldo)
        return true;
    // Such an issue stays possible: the stock card marks the negative balance.
    if (mensagens::pergunta(
            QStringLiteral("Atenção, saldo insuficiente (saldo: %1). Confirma a saída?").arg(estoque::texto(saldo)),
            uTotal::NomeSistema, false))
        return true;
    if (QWidget *w = controle(QStringLiteral("C100")))
        w->setFocus(Qt::OtherFocusReason);
    return false;
}

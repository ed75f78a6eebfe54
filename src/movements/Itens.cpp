#include "movements/Movimentos.h"

#include "app/Abertura.h"
#include "app/Falhas.h"
#include "app/uTotal.h"
#include "maintenance/Declaracoes.h"
#include "app/dmPrincipal.h"
#include "db/Schema.h"
#include "movements/Estoque.h"
#include "movements/Requisicoes.h"
#include "platform/widgets/Mensagens.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace movimentos {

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
    // The window holds every line of the document: the next number is
    // known here, and the server works it out only when another station
    // took it.
    cdsDados()->definePalpitePelasLinhas(QStringLiteral("I_ITEM"));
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

// Thousands of products, read when the clerk reaches for them and kept with
// the connection while the products' versions count the same (the count of
// every product's version where the database has no such table yet).
manutencao::DeclaracaoLista listaProdutos()
{
    manutencao::DeclaracaoLista l =
        manutencao::listaSobDemanda(u"cdsProdutos"_s, u"PRODUTOS"_s, u"I_PRODUTO"_s, u"PRODUTO"_s);
    l.sqlVersao.prepend(schema::productVersionSql());
    return l;
}

Value registroMovimento()
{
    bool ok = false;
    const qint64 n = uTotal::RegistroMovimento.toLongLong(&ok);
    return ok ? Value::integer(n) : Value();
}

// The lines of an entry (with unit value and total) or of an issue; the
// fields and the window are the table file of each.
struct Linhas
{
    QString classe, arquivo, modulo, tabela, documento;
    bool comValores;
    manutencao::DeclaracaoModulo (*declaracao)();
};

const Linhas LinhasEntrada{u"TFrm_Entradas_Itens"_s, u":/movements/telas/TFrm_Entradas_Itens.tsv"_s,
                           u"dmEntradas_Itens"_s, u"ENTRADAS_ITENS"_s, u"ENTRADAS"_s, true, declaracaoEntradasItens};
const Linhas LinhasSaida{u"TFrm_Saidas_Itens"_s, u":/movements/telas/TFrm_Saidas_Itens.tsv"_s,
                         u"dmSaidas_Itens"_s, u"SAIDAS_ITENS"_s, u"SAIDAS"_s, false, declaracaoSaidasItens};

manutencao::DeclaracaoModulo moduloItens(const Linhas &l)
{
    const QString colunasValores = l.comValores ? u"\n A.N_UNITARIO,\n A.N_TOTAL,"_s : QString();
    manutencao::DeclaracaoModulo d = tabela(l.arquivo).modulo({.nome = l.modulo, .tabela = l.tabela});
    d.sqlDados = manutencao::sql(uR"(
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
 A.I_ITEM)"_s.arg(l.tabela, l.documento, colunasValores));
    d.campoCodigo = u"I_ITEM"_s;
    // The document travels as a parameter, not joined into the statement.
    d.sqlProximoCodigo = u"SELECT COALESCE(MAX(I_ITEM),'0') FROM %1 WHERE I_REGISTRO=:REGISTRO"_s.arg(l.tabela);
    d.parametrosProximoCodigo = [] { return fb::Params{registroMovimento()}; };
    d.codigoNoServidor = true;
    d.valoresIniciais = [comValores = l.comValores](RecordSet &rs) {
        rs.setValor(u"N_QUANT"_s, Value::decimal(0));
        if (comValores) {
            rs.setValor(u"N_UNITARIO"_s, Value::decimal(0));
            rs.setValor(u"N_TOTAL"_s, Value::decimal(0));
        }
    };
    // Thousands of products: the list is read when the user types a name.
    d.listas = {listaProdutos()};
    return d;
}

manutencao::DeclaracaoJanela janelaItens(const Linhas &l)
{
    return tabela(l.arquivo).janela({
        .classe = l.classe,
        .primeiraChave = registroMovimento(),
        .criaModulo = [&l](QObject *owner) { return new ModuloItens(l.declaracao(), l.documento, owner); },
    });
}

// The lines of a requisition: what was asked, with served, cancelled,
// pending and the product's balance read beside it, never written.
manutencao::DeclaracaoModulo moduloItensRequisicao()
{
    manutencao::DeclaracaoModulo d = tabela(u":/movements/telas/TFrm_Requisicoes_Itens.tsv"_s)
                                         .modulo({.nome = u"dmRequisicoes_Itens"_s, .tabela = u"REQUISICOES_ITENS"_s});
    d.sqlDados = QStringList{
        u"SELECT Q.I_REGISTRO, Q.I_ITEM, Q.I_PRODUTO, Q.N_QUANT, Q.DIGITADO, Q.ALTERADO, Q.D_DATA, Q.N_ATENDIDA,"_s,
        u" Q.N_CANCELADA, Q.N_PENDENTE, Q.N_SALDO"_s,
        u"FROM ("_s + requisicoes::sqlLinhas(u"RI.I_REGISTRO=:UM"_s,
                                             requisicoes::expressaoSaldo(u"L.I_PRODUTO"_s) + u" AS N_SALDO"_s),
        u") Q"_s, u"ORDER BY"_s, u" Q.I_ITEM"_s};
    d.campoCodigo = u"I_ITEM"_s;
    d.sqlProximoCodigo = u"SELECT COALESCE(MAX(I_ITEM),'0') FROM REQUISICOES_ITENS WHERE I_REGISTRO=:REGISTRO"_s;
    d.parametrosProximoCodigo = [] { return fb::Params{registroMovimento()}; };
    d.codigoNoServidor = true;
    d.valoresIniciais = [](RecordSet &rs) { rs.setValor(u"N_QUANT"_s, Value::decimal(0)); };
    d.listas = {listaProdutos()};
    return d;
}

const QString QuantidadeZero =
    QStringLiteral("Atenção, procedimento cancelado! Quantidade inferior ou igual a zero.");
const QString ValorGrande =
    QStringLiteral("Atenção, procedimento cancelado! Valor maior que o permitido (15 dígitos).");

} // namespace

manutencao::DeclaracaoModulo declaracaoEntradasItens() { return moduloItens(LinhasEntrada); }
manutencao::DeclaracaoModulo declaracaoSaidasItens() { return moduloItens(LinhasSaida); }
manutencao::DeclaracaoJanela janelaEntradasItens() { return janelaItens(LinhasEntrada); }
manutencao::DeclaracaoJanela janelaSaidasItens() { return janelaItens(LinhasSaida); }
manutencao::DeclaracaoModulo declaracaoRequisicoesItens() { return moduloItensRequisicao(); }
manutencao::DeclaracaoJanela janelaRequisicoesItens()
{
    return tabela(u":/movements/telas/TFrm_Requisicoes_Itens.tsv"_s)
        .janela({
            .classe = u"TFrm_Requisicoes_Itens"_s,
            .primeiraChave = registroMovimento(),
            .criaModulo = [](QObject *owner) { return new manutencao::ModuloDados(moduloItensRequisicao(), owner); },
        });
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
    // A line the server stored although the answer was lost stays shown.
    const bool gravada = gravadaAntesDaQueda();
    const Value item = cdsDados()->estado() == dados::Estado::Editando ? cdsDados()->valor(QStringLiteral("I_ITEM"))
                                                                        : Value();
    JanelaManutencao::Botao_CancelarClick();
    grade()->setEnabled(true);
    releLinhas(item);
    focaSePuder(controle(QStringLiteral("Botao_Novo")));
    if (gravada)
        mensagens::informacao(falhas::gravadoAntesDaQueda());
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

QString JanelaItens::documentoExcluido()
{
    try {
        const Value documento = cdsDados()->valor(u"I_REGISTRO"_s);
        QString tabelaDocumento = cdsDados()->tabela();
        tabelaDocumento.chop(qsizetype(sizeof("_ITENS") - 1));
        if (!documento.isNull()
            && conexao().select(u"SELECT 1 FROM %1 WHERE I_REGISTRO = ?"_s.arg(tabelaDocumento), {documento}).isEmpty())
            return u"Atenção, registro não gravado!\rO documento %1 foi excluído por outro usuário."_s.arg(
                qlonglong(documento.toInt()), 6, 10, QLatin1Char('0'));
    } catch (const std::exception &) {
        // The first failure is the one to tell.
    }
    return {};
}

QString JanelaItens::mensagemAoGravar(const std::exception &e)
{
    const QString excluido = documentoExcluido();
    return excluido.isEmpty() ? JanelaManutencao::mensagemAoGravar(e) : excluido;
}

QString JanelaItens::mensagemAoRecusar()
{
    const QString excluido = documentoExcluido();
    return excluido.isEmpty() ? JanelaManutencao::mensagemAoRecusar() : excluido;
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

namespace {
const QString TotalNotaGrande = QStringLiteral(
    "Atenção, procedimento cancelado! Com este item o total da nota fiscal passaria do maior valor permitido "
    "(15 dígitos).");
} // namespace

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
    // The window holds every line of the document; the line being typed
    // replaces its stored total (a new one adds to all). What another
    // station saved meanwhile the database itself holds within the limit.
    dados::RecordSet *rs = cdsDados();
    const int campoTotal = rs->indiceCampo(QStringLiteral("N_TOTAL"));
    qint64 outras = 0;
    for (int l = 0; l < rs->quantidade(); ++l) {
        if (l == rs->linha())
            continue;
        outras += std::clamp(rs->valorNaLinha(l, campoTotal).toCents(), -movimentos::LimiteCentavos,
                             movimentos::LimiteCentavos);
        if (outras > movimentos::LimiteCentavos)
            break;  // beyond already; no sum of lines can overflow on the way
        outras = std::max(outras, -movimentos::LimiteCentavos);
    }
    if (outras > movimentos::LimiteCentavos - total)
        return recusa(TotalNotaGrande, QStringLiteral("C200"));
    return true;
}

QString TFrm_Entradas_Itens::mensagemAoRecusar()
{
    // Lines another station saved meanwhile left no room for this one: the
    // database refused the invoice total.
    if (cdsDados()->ultimoErroAplicacao().contains(QLatin1String(schema::InvoiceTotalCheck))) {
        if (QWidget *w = controle(QStringLiteral("C200")))
            w->setFocus(Qt::OtherFocusReason);
        return TotalNotaGrande;
    }
    return JanelaItens::mensagemAoRecusar();
}

TFrm_Saidas_Itens::TFrm_Saidas_Itens(QWidget *owner) : JanelaItens(movimentos::janelaSaidasItens(), owner)
{
    movimentos::ligaLeitorCodigoBarras(*this, QStringLiteral("SAIDAS_ITENS"));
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
    guardado([this] { mostraSaldo(); });
}

bool TFrm_Saidas_Itens::saldoDisponivel(qint64 &saldo)
{
    dados::RecordSet *rs = cdsDados();
    if (rs->estado() == dados::Estado::Fechado || (rs->vazio() && rs->navegando()))
        return false;
    const fb::Value produto = rs->valor(QStringLiteral("I_PRODUTO"));
    if (produto.isNull())
        return false;
    // A backdated issue takes from every balance after its day: it is
    // asked with the lowest of them (documents dated after today count too).
    // The line as stored is left out, so editing it does not count it twice.
    const QDate data = rs->valor(QStringLiteral("D_DATA")).toDate();
    std::optional<std::pair<int, int>> gravada;
    if (rs->estado() != dados::Estado::Inserindo)
        gravada = std::make_pair(int(rs->valor(QStringLiteral("I_REGISTRO")).toInt()),
                                 int(rs->valor(QStringLiteral("I_ITEM")).toInt()));
    saldo = estoque::menorSaldoDesde(conexao(), int(produto.toInt()), data.isValid() ? data : QDate::currentDate(),
                                     gravada);
    return true;
}

void TFrm_Saidas_Itens::mostraSaldo()
{
    if (!m_saldo)
        return;
    qint64 saldo = 0;
    try {
        m_saldo->setText(saldoDisponivel(saldo) ? estoque::texto(saldo) : QString());
    } catch (const std::exception &) {
        m_saldo->setText(u"(não calculado)"_s);
        // Told once for the product, not again at every move through its lines.
        const qint64 produto = cdsDados()->valor(u"I_PRODUTO"_s).toInt();
        if (m_produtosSemSaldo.contains(produto))
            return;
        m_produtosSemSaldo.insert(produto);
        throw;
    }
}

bool TFrm_Saidas_Itens::regrasValores()
{
    qint64 saldo = 0;
    if (!saldoDisponivel(saldo))
        return true;
    const qint64 quant = cdsDados()->valor(QStringLiteral("N_QUANT")).toCents();
    auto recusada = [this] {
        if (QWidget *w = controle(QStringLiteral("C100")))
            w->setFocus(Qt::OtherFocusReason);
        return false;
    };
    // Such an issue stays possible: the stock card marks the negative balance.
    if (quant > saldo
        && !mensagens::pergunta(
            QStringLiteral("Atenção, saldo insuficiente (saldo: %1). Confirma a saída?").arg(estoque::texto(saldo)),
            uTotal::NomeSistema, false))
        return recusada();
    // The issue answers a requisition: serving beyond what it still waits
    // for is the clerk's decision. Read now, after any other station's save.
    dados::RecordSet *rs = cdsDados();
    const qint64 item = rs->estado() == dados::Estado::Inserindo ? 0 : rs->valor(QStringLiteral("I_ITEM")).toInt();
    const std::optional<qint64> pendente = requisicoes::pendenteParaSaida(
        conexao(), rs->valor(QStringLiteral("I_REGISTRO")).toInt(), rs->valor(QStringLiteral("I_PRODUTO")).toInt(), item);
    if (pendente && quant > *pendente
        && !mensagens::pergunta(requisicoes::perguntaAcimaDoPendente(*pendente), uTotal::NomeSistema, false))
        return recusada();
    return true;
}

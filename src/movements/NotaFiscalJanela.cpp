/*
 * Imports a supplier's NF-e file into the entries window: ImportacaoNaEntrada hooks the BitBtn6
 * button, and TFrm_NFe_Itens is the modal dialog where the clerk reviews each invoice line before
 * it enters. BitBtn6Click reads the file and turns away cancellation events, questions the clerk
 * declines, notes already entered and emitters with a bad number. It then finds or registers the
 * supplier, matches the products under a progress window and shows the dialog. After Confirmar,
 * the header gets the supplier, number and date, and the lines wait in m_linhas and m_nota until
 * Salvar calls salva. In the dialog, the boxes change the current line through aplica on Enter,
 * focus-out or Confirmar. A fast burst of digits ending in Enter counts as a scanned bar code.
 */
#include "movements/NotaFiscalJanela.h"
#include "platform/widgets/Botoes.h"

#include "app/Abertura.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "maintenance/Frm_Produtos.h"
#include "maintenance/JanelaManutencao.h"
#include "maintenance/Pessoas.h"
#include "movements/Movimentos.h"
#include "platform/widgets/JanelaProgresso.h"
#include "platform/widgets/Mensagens.h"

#include <QFileDialog>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace nfe {

using fb::Value;

// Held in a std::function so another chooser can be assigned in its place; an empty path means the
// clerk gave up, and BitBtn6Click then stops without touching the entry.
std::function<QString(QWidget *)> escolheArquivo = [](QWidget *parent) {
    return QFileDialog::getOpenFileName(parent, u"Importar NF-e"_s, QString(),
                                        u"NF-e (*.xml *.XML);;Todos os arquivos (*)"_s);
};

namespace {

// The invoice's line as written (its unit, gross value) beside what the entry
// keeps (the product's unit, the net cost).
const QStringList Colunas = {u"Item"_s,       u"Código"_s,    u"Descrição"_s,  u"Un. NF-e"_s, u"Qtde NF-e"_s,
                             u"Unit. NF-e"_s,  u"Bruto NF-e"_s, u"Produto"_s,    u"Quantidade"_s, u"Unitário"_s,
                             u"Líquido"_s,     u"Situação"_s,  u"Un. produto"_s, u"Fator"_s};
// Indexes into Colunas: 7 is "Produto", 8 "Quantidade", 9 "Unitário", 10 "Líquido", 11 "Situação",
// 13 "Fator"; reordering Colunas means changing these too.
enum { ColProduto = 7, ColQuantidade = 8, ColUnitario = 9, ColTotal = 10, ColSituacao = 11, ColFator = 13 };

// The label goes 16 pixels above the box's top-left corner and belongs to pai; only the box is
// returned to the caller.
QLineEdit *caixa(const QString &nome, const QString &rotulo, QRect lugar, QWidget *pai)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setGeometry(lugar);
    auto *l = new QLabel(rotulo, pai);
    l->move(lugar.x(), lugar.y() - 16);
    return e;
}

// Neither auto-default nor default, so Enter in the dialog never clicks a button; keyPressEvent
// and eventFilter use Enter to apply a box and move the focus instead.
QPushButton *botao(const QString &nome, const QString &texto, QRect lugar, QWidget *pai)
{
    auto *b = new QPushButton(texto, pai);
    ::botoes::estilo(b);
    b->setObjectName(nome);
    b->setGeometry(lugar);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

bool ehEnter(const QKeyEvent *k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// Read by Botao_IncluirClick before the products window opens: only a code above this value counts
// as a product saved in that window. With no products it is 0.
qint64 maiorProduto()
{
    const fb::ResultSet r = conexao().select(u"SELECT COALESCE(MAX(I_PRODUTO),0) FROM PRODUTOS"_s);
    return r.isEmpty() ? 0 : r.at(0, 0).toInt();
}

} // namespace

// ------------------------------------------------------------ lines window

TFrm_NFe_Itens::TFrm_NFe_Itens(const Nota &nota, const QVector<Linha> &linhas, QWidget *owner,
                               const QString &idFornecedor)
    : QDialog(owner), m_nota(nota), m_linhas(linhas), m_idFornecedor(idFornecedor)
{
    setObjectName(u"TFrm_NFe_Itens"_s);
    setWindowTitle(u"Itens da NF-e nº %1 - %2"_s.arg(numeroDaEntrada(nota), nota.emitente.nome));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(940, 520);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);

    // One row per line and one column per heading. Cells are read-only, so every change goes
    // through the boxes below the grid and aplica.
    m_grade = new QTableWidget(int(m_linhas.size()), int(Colunas.size()), this);
    m_grade->setObjectName(u"DBGrid1"_s);
    m_grade->setGeometry(8, 8, 924, 300);
    m_grade->setHorizontalHeaderLabels(Colunas);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->verticalHeader()->hide();
    // Fourteen widths in the order of Colunas; a new column needs its width here as well, since
    // the loop indexes this array by column.
    const int larguras[] = {40, 70, 200, 60, 75, 95, 80, 200, 80, 80, 80, 300, 70, 60};
    for (int c = 0; c < Colunas.size(); ++c)
        m_grade->setColumnWidth(c, larguras[c]);

    // The clock that rajada reads to time the keystrokes of a scanner burst.
    m_relogio.start();
    m_produto = caixa(u"C11J"_s, u"Produto (código ou código de barras)"_s, {8, 334, 150, 20}, this);
    m_escolher = botao(u"SpeedButton1"_s, u"Alt+&1"_s, {162, 332, 60, 24}, this);
    m_incluir = botao(u"Botao_Incluir"_s, u"&Incluir produto"_s, {226, 332, 120, 24}, this);
    m_remover = botao(u"Botao_Remover"_s, u"&Remover item"_s, {8, 470, 110, 36}, this);
    m_nomeProduto = new QLabel(this);
    m_nomeProduto->setObjectName(u"LProduto"_s);
    m_nomeProduto->setGeometry(352, 334, 580, 20);
    m_quantidade = caixa(u"C100"_s, u"Quantidade"_s, {8, 380, 150, 20}, this);
    m_unitario = caixa(u"C200"_s, u"Unitário"_s, {162, 380, 150, 20}, this);
    m_fator = caixa(u"C300"_s, u"Fator (unidades do produto em uma da NF-e)"_s, {316, 380, 150, 20}, this);
    for (QLineEdit *e : {m_quantidade, m_unitario, m_fator})
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_totais = new QLabel(this);
    m_totais->setObjectName(u"LTotais"_s);
    m_totais->setGeometry(8, 414, 924, 40);
    m_totais->setWordWrap(true);
    m_confirmar = botao(u"Botao_Confirmar"_s, u"&Confirmar"_s, {744, 470, 89, 36}, this);
    m_cancelar = botao(u"Botao_Cancelar"_s, u"&Cancelar"_s, {843, 470, 89, 36}, this);

    // Lets eventFilter see Enter, focus-out and digit bursts in these four boxes before they do.
    for (QLineEdit *e : {m_produto, m_quantidade, m_unitario, m_fator})
        e->installEventFilter(this);
    QWidget::setTabOrder(m_grade, m_produto);
    QWidget::setTabOrder(m_produto, m_escolher);
    QWidget::setTabOrder(m_escolher, m_incluir);
    QWidget::setTabOrder(m_incluir, m_quantidade);
    QWidget::setTabOrder(m_quantidade, m_unitario);
    QWidget::setTabOrder(m_unitario, m_fator);
    QWidget::setTabOrder(m_fator, m_confirmar);
    QWidget::setTabOrder(m_confirmar, m_cancelar);
    QWidget::setTabOrder(m_cancelar, m_remover);

    // Moving to another row refills the boxes from that line and clears their modified flags.
    connect(m_grade, &QTableWidget::currentCellChanged, this, [this] { mostraLinhaAtual(); });
    connect(m_confirmar, &QPushButton::clicked, this, &TFrm_NFe_Itens::Botao_ConfirmarClick);
    // m_cancelando is set before closing, so the focus-out sent as the dialog goes does not apply
    // a half-typed box.
    connect(m_cancelar, &QPushButton::clicked, this, [this] {
        m_cancelando = true;
        QDialog::reject();
    });
    connect(m_escolher, &QPushButton::clicked, this, &TFrm_NFe_Itens::SpeedButton1Click);
    connect(m_incluir, &QPushButton::clicked, this, &TFrm_NFe_Itens::Botao_IncluirClick);
    connect(m_remover, &QPushButton::clicked, this, &TFrm_NFe_Itens::Botao_RemoverClick);

    // Loaded first because mostraLinha takes the product names shown in the Produto column from
    // m_produtos.
    carregaProdutos();
    for (int i = 0; i < m_linhas.size(); ++i)
        mostraLinha(i);
    mostraTotais();
    // The first line that needs the clerk, else the first.
    int primeira = 0;
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].produto == 0 || m_linhas[i].marcada()) {
            primeira = i;
            break;
        }
    m_grade->setCurrentCell(primeira, 0);
    mostraLinhaAtual();
    m_produto->setFocus();
}

int TFrm_NFe_Itens::atual() const
{
    return m_grade->currentRow();
}

// Every product's code and name, reread after the products window closes so that products included
// or renamed there show at once.
void TFrm_NFe_Itens::carregaProdutos()
{
    m_produtos.clear();
    for (const auto &r : conexao().select(u"SELECT I_PRODUTO, PRODUTO FROM PRODUTOS"_s).rows)
        m_produtos.insert(r.at(0).toInt(), r.at(1).toString());
}

// Rebuilds every cell of row i. The Situação text is chosen in order: an ambiguous GTIN first,
// then no product, then how the product was found, with any warnings appended. Product 42 named
// ARROZ shows as "000042 ARROZ".
void TFrm_NFe_Itens::mostraLinha(int i)
{
    const Linha &l = m_linhas[i];
    const QStringList avisos = l.avisos();
    QString situacao;
    if (const QString a = ambiguidade(l); !a.isEmpty())
        situacao = u"sem produto: "_s + a + u"; escolha"_s;
    else if (l.produto == 0)
        situacao = u"sem produto"_s;
    else if (l.origem == Origem::Gtin)
        situacao = u"pelo código de barras"_s;
    else if (l.origem == Origem::CodigoFornecedor)
        situacao = u"pelo código do fornecedor"_s;
    else
        situacao = u"escolhido"_s;
    if (!avisos.isEmpty())
        situacao += u"; "_s + avisos.join(u"; "_s);
    const qint64 total = l.total();
    const QStringList textos = {
        QString::number(l.item.numero), l.item.codigo, l.item.descricao, l.unidadeNota(), brasileiro(l.quantidadeNota().texto),
        brasileiro(l.unitarioNota().texto), formataCentavos(l.item.total.centavos),
        l.produto ? u"%1 %2"_s.arg(qlonglong(l.produto), 6, 10, QLatin1Char('0')).arg(m_produtos.value(l.produto)) : QString(),
        formataCentavos(l.quantidade), formataCentavos(l.unitario), total < 0 ? QString() : formataCentavos(total),
        situacao, l.unidadeProduto, l.fator > 0 ? formataFator(l.fator) : QString()};
    // Lines without product in red, marked lines in yellow.
    const QColor cor = l.produto == 0 ? QColor(255, 200, 200) : !avisos.isEmpty() ? QColor(255, 255, 160) : QColor();
    for (int c = 0; c < textos.size(); ++c) {
        auto *item = new QTableWidgetItem(textos[c]);
        // Right-aligns the numeric columns 4 to 10 except Produto (7), plus Fator (13).
        if ((c >= 4 && c <= ColTotal && c != ColProduto) || c == ColFator)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (cor.isValid())
            item->setBackground(cor);
        m_grade->setItem(i, c, item);
    }
}

// Fills the boxes from the current line; without a product, the label shows the invoice's
// description and unit. The modified flags are cleared so that aplica treats the shown values as
// unchanged until the clerk types.
void TFrm_NFe_Itens::mostraLinhaAtual()
{
    const int i = atual();
    if (i < 0 || i >= m_linhas.size())
        return;
    const Linha &l = m_linhas[i];
    m_produto->setText(l.produto ? QString::number(l.produto) : QString());
    m_nomeProduto->setText(l.produto ? m_produtos.value(l.produto) : u"%1 (%2)"_s.arg(l.item.descricao, l.item.unidade));
    m_quantidade->setText(formataCentavos(l.quantidade));
    m_unitario->setText(formataCentavos(l.unitario));
    m_fator->setText(l.fator > 0 ? formataFator(l.fator) : QString());
    for (QLineEdit *e : {m_produto, m_quantidade, m_unitario, m_fator})
        e->setModified(false);
}

// Shows the sum of the lines beside vNF; when they differ, the message from mensagemDiferencaTotal
// is added on a second line and the text turns red.
void TFrm_NFe_Itens::mostraTotais()
{
    const QString diferenca = mensagemDiferencaTotal(m_nota, m_linhas);
    m_totais->setText(u"Total das linhas: %1    Total da NF-e (vNF): %2%3"_s.arg(
        formataCentavos(somaDasLinhas(m_linhas)), formataCentavos(m_nota.totalNota.centavos),
        diferenca.isEmpty() ? QString() : u"\n"_s + diferenca));
    QPalette p = m_totais->palette();
    p.setColor(QPalette::WindowText, diferenca.isEmpty() ? Qt::black : Qt::red);
    m_totais->setPalette(p);
}

// Only a different product resets the origin to Escolhido and reruns ajustaAoProduto for the
// supplier; choosing the same product again keeps the line's factor and values, but still passes
// it to the other lines with the same code.
void TFrm_NFe_Itens::escolheProduto(qint64 produto)
{
    const int i = atual();
    if (i < 0 || produto <= 0)
        return;
    if (m_linhas[i].produto != produto) {
        m_linhas[i].produto = produto;
        m_linhas[i].origem = Origem::Escolhido;
        ajustaAoProduto(conexao(), m_linhas[i], m_idFornecedor);
    }
    aplicaAosDoMesmoCodigo(i);
    mostraLinha(i);
    mostraLinhaAtual();
    mostraTotais();
}

// One supplier's code is one product: the other lines with it that still
// have none take the product chosen for this one.
void TFrm_NFe_Itens::aplicaAosDoMesmoCodigo(int i)
{
    // Lines that already have a product, whether matched or chosen, keep it; only unmatched lines
    // with the same supplier code take this one.
    for (int j = 0; j < m_linhas.size(); ++j) {
        Linha &o = m_linhas[j];
        if (j == i || o.produto != 0 || o.item.codigo != m_linhas[i].item.codigo)
            continue;
        o.produto = m_linhas[i].produto;
        o.origem = Origem::Escolhido;
        ajustaAoProduto(conexao(), o, m_idFornecedor);
        mostraLinha(j);
    }
}

// Returns true when there is nothing to apply (no current row, or the box unchanged) and when the
// change was applied. It returns false after a message, with the focus kept in the box, so Enter
// does not move on and Confirmar stops.
bool TFrm_NFe_Itens::aplica(QLineEdit *e)
{
    const int i = atual();
    if (i < 0 || !e->isModified())
        return true;
    Linha &l = m_linhas[i];
    if (e == m_produto) {
        // An emptied product box removes the match, and ajustaAoProduto runs with no unit and no
        // remembered factor.
        if (e->text().trimmed().isEmpty()) {
            l.produto = 0;
            l.origem = Origem::Nenhuma;
            ajustaAoProduto(l, QString(), 0);
        } else {
            QVector<qint64> candidatos;
            // produtoDigitado returns 0 both for an unknown text and for a bar code held by
            // several products; more than one candidate tells the two cases apart.
            const qint64 p = produtoDigitado(conexao(), e->text(), &candidatos);
            if (p == 0) {
                const QString lido = e->text().trimmed();
                e->setFocus();
                if (candidatos.size() > 1) {
                    QStringList nomes;
                    for (qint64 c : candidatos)
                        nomes << u"%1 %2"_s.arg(qlonglong(c), 6, 10, QLatin1Char('0')).arg(m_produtos.value(c));
                    mensagens::informacao(u"Atenção, o código de barras %1 está em mais de um produto (%2)! Informe o "
                                          "código do produto."_s.arg(lido, nomes.join(u", "_s)));
                } else {
                    mensagens::informacao(u"Atenção, produto não cadastrado!"_s);
                }
                return false;
            }
            if (p != l.produto) {
                l.produto = p;
                l.origem = Origem::Escolhido;
                ajustaAoProduto(conexao(), l, m_idFornecedor);
            }
            aplicaAosDoMesmoCodigo(i);
        }
    } else if (e == m_fator) {
        // An empty box removes the factor, and fatorNovo is cleared so that nothing is remembered
        // for the supplier's code at the save.
        qint64 fator = 0;
        if (e->text().trimmed().isEmpty()) {
            l.defineFator(0);
            l.fatorNovo = false;
        } else if (!leFator(e->text(), fator)) {
            e->setFocus();
            mensagens::informacao(u"Atenção, fator inválido! Informe quantas unidades do produto (%1) há em uma unidade "
                                  "da NF-e (%2), com até 4 casas decimais."_s.arg(l.unidadeProduto, l.unidadeNota()));
            return false;
        } else {
            l.defineFator(fator);
        }
    } else {
        qint64 centavos = 0;
        // The text is read as cents; it must be above zero and at most 999.999.999.999.999 cents.
        // The same message wording serves both the quantity box and the unit value box.
        if (!fb::parseCents(e->text(), centavos) || centavos <= 0 || centavos > 999'999'999'999'999LL) {
            e->setFocus();
            mensagens::informacao(e == m_quantidade
                                      ? u"Atenção, procedimento cancelado! Quantidade inferior ou igual a zero."_s
                                      : u"Atenção, procedimento cancelado! Valor Unitário inferior ou igual a zero."_s);
            return false;
        }
        // By the Linha contract, a new quantity keeps what the line cost, while a new unit value
        // makes the total quantity times it.
        if (e == m_quantidade)
            l.defineQuantidade(centavos);
        else
            l.defineUnitario(centavos);
    }
    // Redrawing the boxes also clears their modified flags, so the focus-out that follows does not
    // apply the same text again.
    mostraLinha(i);
    mostraLinhaAtual();
    mostraTotais();
    return true;
}

// A scanner types its digits and Enter faster than any hand: such a burst is
// a bar code, whatever box had the focus. The box it fell into gets back
// what it held, and the code goes to the product.
bool TFrm_NFe_Itens::rajada(QLineEdit *caixa, const QKeyEvent *k)
{
    // A burst continues only with keys in the same box, each arriving within PausaMs of the one
    // before.
    const qint64 agora = m_relogio.elapsed();
    const bool seguida = !m_rajada.isEmpty() && caixa == m_caixaRajada && agora - m_ultimaTecla <= PausaMs;
    const QString t = k->text();
    // A plain digit starts a new burst or extends one. At the start, the box's text and modified
    // flag are saved so they can be put back if the digits turn out to be a scan.
    if (t.size() == 1 && t.at(0).isDigit() && k->modifiers() == Qt::NoModifier) {
        if (!seguida) {
            m_rajada.clear();
            m_caixaRajada = caixa;
            m_textoAntes = caixa->text();
            m_modificadoAntes = caixa->isModified();
            m_inicioRajada = agora;
        }
        m_rajada += t;
        m_ultimaTecla = agora;
        return false;  // typed as usual until the Enter tells what it was
    }
    // Any other key ends the burst; lido keeps its digits whether or not they turn out to be a
    // code.
    const QString lido = m_rajada;
    m_rajada.clear();
    // Judged by the mean pace of the whole burst: one late key (a busy
    // machine) does not turn a scan into typing.
    if (!ehEnter(k) || !seguida || lido.size() < MinDigitosCodigoBarras
        || (agora - m_inicioRajada) > MediaPorTeclaMs * lido.size())
        return false;
    // Digits that fell into the quantity, unit or factor box are undone, so that box does not take
    // the code as its value.
    if (caixa != m_produto) {
        caixa->setText(m_textoAntes);
        caixa->setModified(m_modificadoAntes);
    }
    m_produto->setFocus(Qt::OtherFocusReason);
    m_produto->setText(lido);
    m_produto->setModified(true);
    // A recognised product sends the clerk to the quantity; an unknown or ambiguous code leaves
    // the product box empty.
    if (aplica(m_produto)) {
        m_quantidade->setFocus(Qt::OtherFocusReason);
    } else {
        // Empty for the next scan.
        m_produto->clear();
        m_produto->setModified(false);
        m_produto->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

// The burst check comes first, because an Enter that ends a scan must not also apply the digits as
// typed in the box. A consumed Enter does not reach keyPressEvent, so the focus moves only once.
bool TFrm_NFe_Itens::eventFilter(QObject *o, QEvent *e)
{
    auto *caixa = qobject_cast<QLineEdit *>(o);
    if (caixa && e->type() == QEvent::KeyPress && rajada(caixa, static_cast<QKeyEvent *>(e)))
        return true;
    // A refused box keeps the focus: Enter moves on only after aplica accepts the text.
    if (caixa && e->type() == QEvent::KeyPress && ehEnter(static_cast<QKeyEvent *>(e))) {
        if (aplica(caixa))
            focusNextChild();
        return true;
    }
    // No focus-out is applied once the dialog is cancelling or hidden.
    if (caixa && e->type() == QEvent::FocusOut && !m_cancelando) {
        // A message box taking the focus is not the clerk leaving the box.
        const auto razao = static_cast<QFocusEvent *>(e)->reason();
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason && isVisible())
            aplica(caixa);
    }
    return QDialog::eventFilter(o, e);
}

// An Enter outside the filtered boxes moves the focus instead of accepting the dialog; Escape
// marks the cancel first, like the Cancelar button.
void TFrm_NFe_Itens::keyPressEvent(QKeyEvent *e)
{
    if (ehEnter(e)) {
        focusNextChild();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        m_cancelando = true;
        QDialog::reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Every route out through reject sets m_cancelando first, so the focus-out sent on closing applies
// nothing.
void TFrm_NFe_Itens::reject()
{
    m_cancelando = true;
    QDialog::reject();
}

// Opens the products window, when it exists, for a search. The code left selected at close is
// taken only if it is in the reloaded m_produtos; escolheProduto ignores it when there is no
// current row.
void TFrm_NFe_Itens::SpeedButton1Click()
{
    if (!abertura::janelaExiste(u"TFrm_Produtos"_s))
        return;
    abertura::abre(u"TFrm_Produtos"_s, this);
    carregaProdutos();
    const Value v = manutencao::JanelaManutencao::valorAoFechar(u"TFrm_Produtos"_s, u"I_PRODUTO"_s);
    if (!v.isNull() && m_produtos.contains(v.toInt()))
        escolheProduto(v.toInt());
    mostraTotais();
    m_produto->setFocus();
}

// Opens the products window already inserting, through Botao_AtivaDesativa and then Botao_Novo.
// The name (up to 100 characters), the unit (up to 20), the remembered group and the bar code,
// taken from cEAN or else cEANTrib, are filled from the current line.
void TFrm_NFe_Itens::Botao_IncluirClick()
{
    const int i = atual();
    if (i < 0)
        return;
    const Item &item = m_linhas[i].item;
    // The products window opens inserting, filled from the line.
    auto *w = new TFrm_Produtos(this);
    abertura::referencia(u"TFrm_Produtos"_s) = w;
    w->findChild<QPushButton *>(u"Botao_AtivaDesativa"_s)->click();
    w->findChild<QPushButton *>(u"Botao_Novo"_s)->click();
    dados::RecordSet *rs = w->cdsDados();
    rs->setValor(u"PRODUTO"_s, Value(comoCadastro(item.descricao).left(100)));
    if (!item.unidade.isEmpty())
        rs->setValor(u"UNIDADE"_s, Value(comoCadastro(item.unidade).left(20)));
    // The group is asked with the first product of the note; the next ones
    // come with it.
    if (!m_grupo.isNull())
        rs->setValor(u"I_GRUPO"_s, m_grupo);
    const QString g = gtin(item.ean).isEmpty() ? gtin(item.eanTributavel) : gtin(item.ean);
    if (!g.isEmpty())
        rs->setValor(u"CBARRAS"_s, Value(g.left(50)));
    // Taken before the window opens, so that an existing product selected there is not mistaken
    // for a new one.
    const qint64 antes = maiorProduto();
    abertura::abre(u"TFrm_Produtos"_s, this, false);
    carregaProdutos();
    // Only a product saved just now is taken; a cancelled inclusion changes nothing.
    const Value v = manutencao::JanelaManutencao::valorAoFechar(u"TFrm_Produtos"_s, u"I_PRODUTO"_s);
    // Only a code above antes that exists after the reload is taken; its group is kept in m_grupo
    // for the next inclusions in this dialog.
    if (!v.isNull() && v.toInt() > antes && m_produtos.contains(v.toInt())) {
        const Value grupo = manutencao::JanelaManutencao::valorAoFechar(u"TFrm_Produtos"_s, u"I_GRUPO"_s);
        if (!grupo.isNull())
            m_grupo = grupo;
        escolheProduto(v.toInt());
    }
    m_produto->setFocus();
}

// A line the public body does not take in (a free sample, a line sent by
// mistake) leaves the entry; the totals then show what differs from vNF.
void TFrm_NFe_Itens::Botao_RemoverClick()
{
    // The last remaining line cannot be removed, and nothing is removed without the clerk's
    // confirmation.
    const int i = atual();
    if (i < 0 || m_linhas.size() <= 1)
        return;
    if (!mensagens::pergunta(u"Confirma a remoção do item %1 da NF-e (%2)?"_s.arg(m_linhas[i].item.numero)
                                 .arg(m_linhas[i].item.descricao),
                             uTotal::NomeSistema, false))
        return;
    // The same index is removed from m_linhas and from the grid, keeping grid rows and lines
    // aligned.
    m_linhas.remove(i);
    m_grade->removeRow(i);
    mostraLinhaAtual();
    mostraTotais();
    m_produto->setFocus();
}

// Boxes are applied first; then each line in order must have a product and pass recusaDaLinha, and
// the first that fails becomes current with its message. Marked lines need one confirmation for
// all of them; declining it goes back to the first marked line.
void TFrm_NFe_Itens::Botao_ConfirmarClick()
{
    // What is still typed in a box counts.
    for (QLineEdit *e : {m_produto, m_quantidade, m_unitario, m_fator})
        if (!aplica(e))
            return;
    int marcadas = 0;
    for (int i = 0; i < m_linhas.size(); ++i) {
        if (m_linhas[i].produto == 0) {
            m_grade->setCurrentCell(i, 0);
            m_produto->setFocus();
            const QString a = ambiguidade(m_linhas[i]);
            // An ambiguous GTIN gets the recusaDaLinha text instead of the plain "sem produto"
            // message.
            mensagens::informacao(a.isEmpty() ? u"Atenção, o item %1 da NF-e (%2) está sem produto!"_s.arg(m_linhas[i].item.numero)
                                                    .arg(m_linhas[i].item.descricao)
                                              : recusaDaLinha(m_linhas[i]));
            return;
        }
        // A line the entry cannot take as it is: no value, a quantity that
        // is zero at two decimals…
        if (const QString r = recusaDaLinha(m_linhas[i]); !r.isEmpty()) {
            m_grade->setCurrentCell(i, 0);
            m_quantidade->setFocus();
            mensagens::informacao(r);
            return;
        }
        if (m_linhas[i].marcada())
            ++marcadas;
    }
    if (marcadas > 0
        && !mensagens::pergunta(u"Atenção, %1 item(ns) marcado(s) com unidade diferente, valores arredondados ou total diferente da NF-e. "
                                "Confirma os valores mostrados?"_s.arg(marcadas),
                                uTotal::NomeSistema, false)) {
        for (int i = 0; i < m_linhas.size(); ++i)
            if (m_linhas[i].marcada()) {
                m_grade->setCurrentCell(i, 0);
                break;
            }
        m_quantidade->setFocus();
        return;
    }
    accept();
}

// ------------------------------------------------------------ entries window

ImportacaoNaEntrada::ImportacaoNaEntrada(manutencao::JanelaManutencao &janela) : QObject(&janela), m_janela(janela)
{
    // Parented to the entries window, so it goes with it. Exceptions escaping the import are shown
    // as error messages instead of leaving the slot.
    if (auto *b = qobject_cast<QPushButton *>(janela.controle(u"BitBtn6"_s))) {
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this] {
            try {
                BitBtn6Click();
            } catch (const std::exception &e) {
                mensagens::erro(e);
            }
        });
    }
}

// Runs after each state change of the window. The import button works only while inserting, and
// returning to navigation drops the pending invoice and lines, so a cancelled insertion leaves
// nothing for the next Salvar.
void ImportacaoNaEntrada::acompanhaEstado()
{
    if (QWidget *b = m_janela.controle(u"BitBtn6"_s))
        b->setEnabled(m_janela.cdsDados()->estado() == dados::Estado::Inserindo);
    if (m_janela.cdsDados()->navegando())
        descarta();
}

void ImportacaoNaEntrada::descarta()
{
    m_nota.reset();
    m_linhas.clear();
}

// Returns the registered supplier at once. Otherwise, when the suppliers window exists, it opens
// inserting, filled from the emitter, and the lookup is repeated after it closes; it is still
// empty if the clerk did not save.
QString ImportacaoNaEntrada::fornecedorDaNota(const Nota &nota)
{
    QString id = fornecedor(conexao(), nota.emitente);
    if (!id.isEmpty() || !abertura::janelaExiste(u"TFrm_Fornecedores"_s))
        return id;

    // The suppliers window opens inserting, filled from the emitter, for the
    // clerk to confirm with the usual checks.
    const Emitente &e = nota.emitente;
    auto *w = new TFrm_Fornecedores(&m_janela);
    abertura::referencia(u"TFrm_Fornecedores"_s) = w;
    w->findChild<QPushButton *>(u"Botao_AtivaDesativa"_s)->click();
    w->findChild<QPushButton *>(u"Botao_Novo"_s)->click();
    dados::RecordSet *rs = w->cdsDados();
    const bool juridica = !e.cnpj.isEmpty();
    rs->setValor(u"FORNECEDOR"_s, Value(comoCadastro(e.nome).left(100)));
    rs->setValor(u"TIPO"_s, Value(juridica ? u"J"_s : u"F"_s));
    rs->setValor(juridica ? u"CNPJ"_s : u"CPF"_s, Value(documentoDoEmitente(e)));
    rs->setValor(u"ENDERECO"_s, Value(comoCadastro(e.logradouro).left(100)));
    rs->setValor(u"NUMERO"_s, Value(comoCadastro(e.numero).left(10)));
    rs->setValor(u"COMPLEMENTO"_s, Value(comoCadastro(e.complemento).left(50)));
    rs->setValor(u"BAIRRO"_s, Value(comoCadastro(e.bairro).left(50)));
    // Only an 8-character CEP is formatted: "01310100" becomes "01310-100".
    if (e.cep.size() == 8)
        rs->setValor(u"CEP"_s, Value(e.cep.left(5) + u'-' + e.cep.mid(5)));
    rs->setValor(u"CIDADE"_s, Value(comoCadastro(e.cidade).left(50)));
    if (!e.uf.isEmpty())
        rs->setValor(u"UF"_s, Value(comoCadastro(e.uf).left(2)));
    // Ten characters or more are split into area code and number: "1133334444" gives DDD "11" and
    // telephone "33334444". A shorter phone goes whole into TELEFONE.
    if (e.fone.size() >= 10) {
        rs->setValor(u"DDDTELEFONE"_s, Value(e.fone.left(2)));
        rs->setValor(u"TELEFONE"_s, Value(e.fone.mid(2, 10)));
    } else if (!e.fone.isEmpty()) {
        rs->setValor(u"TELEFONE"_s, Value(e.fone.left(10)));
    }
    abertura::abre(u"TFrm_Fornecedores"_s, &m_janela, false);
    // The window's supplier list is reopened and sorted again so that the new supplier can be
    // shown in the header.
    if (dados::RecordSet *lista = m_janela.modulo()->lista(u"cdsFornecedores"_s)) {
        lista->fecha();
        lista->abre();
        lista->ordenaPor(u"FORNECEDOR"_s);
    }
    return fornecedor(conexao(), nota.emitente);
}

// Each check ends the import before anything is written: not inserting, no file, an unreadable
// file, a cancellation event, a question declined, a note already entered, an invalid number for
// an unregistered emitter, or a supplier still missing.
void ImportacaoNaEntrada::BitBtn6Click()
{
    dados::RecordSet *rs = m_janela.cdsDados();
    if (rs->estado() != dados::Estado::Inserindo) {
        mensagens::informacao(u"Atenção, pressione Novo antes de importar a NF-e!"_s);
        return;
    }
    const QString arquivo = escolheArquivo(&m_janela);
    if (arquivo.isEmpty())
        return;
    Nota nota;
    try {
        nota = leArquivo(arquivo);
    } catch (const ErroNota &e) {
        mensagens::informacao(e.mensagem());
        return;
    }
    if (nota.cancelamento) {
        mensagens::informacao(mensagemCancelamento(conexao(), nota));
        return;
    }
    for (const QString &p : perguntasAntesDeImportar(nota))
        if (!mensagens::pergunta(p + u" Importa assim mesmo?"_s, uTotal::NomeSistema, false))
            return;
    if (const auto existente = entradaDaNota(conexao(), nota)) {
        mensagens::informacao(mensagemDuplicada(nota, *existente));
        return;
    }
    // The same check as the command line: a number the suppliers window would
    // refuse is not offered to it.
    if (fornecedor(conexao(), nota.emitente).isEmpty() && !documentoValido(nota.emitente)) {
        mensagens::informacao(u"Atenção, "_s + mensagemDocumentoIncorreto(nota.emitente));
        return;
    }
    const QString idFornecedor = fornecedorDaNota(nota);
    if (idFornecedor.isEmpty()) {
        mensagens::informacao(u"Atenção, o fornecedor da NF-e (%1 - %2) não está cadastrado; importação cancelada."_s
                                  .arg(documentoDoEmitente(nota.emitente), nota.emitente.nome));
        return;
    }
    // Matching a long invoice's lines reads the products of each: it may be
    // cancelled, and the entry stays as it was.
    QVector<Linha> casadas;
    // A cancelled progress window returns with the entry's header untouched.
    if (!progresso::executa(&m_janela, u"Lendo os itens da NF-e..."_s,
                            [&] { casadas = casaProdutos(conexao(), nota, idFornecedor); }))
        return;
    TFrm_NFe_Itens itens(nota, casadas, &m_janela, idFornecedor);
    // The dialog lives on the stack, so its reference is cleared as soon as exec returns.
    abertura::referencia(u"TFrm_NFe_Itens"_s) = &itens;
    const int resultado = itens.exec();
    abertura::referencia(u"TFrm_NFe_Itens"_s).clear();
    if (resultado != QDialog::Accepted)
        return;
    // The header shows the invoice; the lines wait for "&Salvar".
    rs->setValor(u"IDFORNECEDOR"_s, Value(idFornecedor));
    rs->setValor(u"NOTANUMERO"_s, Value(numeroDaEntrada(nota)));
    rs->setValor(u"D_NOTA"_s, Value::date(nota.emissao));
    // Kept until salva or descarta; the dialog's lines, including removals and changes, replace
    // the matched ones.
    m_linhas = itens.linhas();
    m_nota = nota;
    if (QWidget *tipo = m_janela.controle(u"C11J"_s))
        tipo->setFocus(Qt::OtherFocusReason);
}

// Returns false only when no invoice is pending; every other outcome returns true, even a declined
// or failed save, and those keep the lines for another Salvar.
bool ImportacaoNaEntrada::salva()
{
    if (!m_nota)
        return false;
    dados::RecordSet *rs = m_janela.cdsDados();
    QString pergunta = u"Confirma a gravação da entrada com os %1 itens da NF-e nº %2?"_s.arg(m_linhas.size())
                           .arg(numeroDaEntrada(*m_nota));
    const QString diferenca = mensagemDiferencaTotal(*m_nota, m_linhas);
    if (!diferenca.isEmpty())
        pergunta = diferenca + u"\n"_s + pergunta;
    if (!mensagens::pergunta(pergunta, uTotal::NomeSistema, false))
        return true;
    // What the clerk sees in the header is what is stored.
    const Cabecalho cab{rs->texto(u"IDFORNECEDOR"_s), rs->valor(u"I_TIPO"_s), rs->valor(u"D_DATA"_s).toDate(),
                        rs->texto(u"DIGITADO"_s), rs->texto(u"NOTANUMERO"_s).trimmed(),
                        rs->valor(u"D_NOTA"_s).toDate()};
    qint64 registro = 0;
    try {
        // Cancelled, the entry's transaction goes back whole and the lines
        // wait for another "&Salvar".
        if (!progresso::executa(&m_janela, u"Gravando a entrada..."_s,
                                [&] { registro = gravaEntrada(conexao(), *m_nota, cab, m_linhas); })) {
            mensagens::informacao(u"Atenção, procedimento cancelado! A entrada não foi gravada."_s);
            return true;
        }
    } catch (const ErroNota &e) {
        mensagens::informacao(e.mensagem());
        return true;
    } catch (const fb::Error &e) {
        mensagens::informacao(mensagemDoBanco(e));
        return true;
    } catch (const std::exception &e) {
        mensagens::informacao(u"Atenção, a entrada não foi gravada: %1"_s.arg(QString::fromUtf8(e.what())));
        return true;
    }
    // The lines were written by gravaEntrada, not by the record, so the insertion is cancelled and
    // the saved entry is opened by its I_REGISTRO.
    descarta();
    rs->cancela();
    rs->cancelaAlteracoes();
    m_janela.modulo()->abreRegistro(Value::integer(registro));
    return true;
}

} // namespace nfe

// Without a pending import the usual save runs. With one, the typed text must be delivered and
// Botao_Obrigatorios must leave uTotal::CamposOk true before salva writes the entry.
void TFrm_Entradas::Botao_SalvarClick()
{
    if (!m_importacao->pendente()) {
        JanelaDocumento::Botao_SalvarClick();
        return;
    }
    if (!entregaDigitado())
        return;
    uTotal::CamposOk = true;
    findChild<QPushButton *>(u"Botao_Obrigatorios"_s)->click();
    if (!uTotal::CamposOk)
        return;
    m_importacao->salva();
    // Once the window navigates again, the active/inactive button is clicked and the focus goes to
    // Botao_Novo when possible, ready for another entry.
    if (cdsDados()->navegando()) {
        findChild<QPushButton *>(u"Botao_AtivaDesativa"_s)->click();
        focaSePuder(findChild<QPushButton *>(u"Botao_Novo"_s));
    }
}

// The base switch runs first, so acompanhaEstado sees the new state; m_importacao may be null.
void TFrm_Entradas::depoisDoSwitch()
{
    JanelaDocumento::depoisDoSwitch();
    if (m_importacao)
        m_importacao->acompanhaEstado();
}

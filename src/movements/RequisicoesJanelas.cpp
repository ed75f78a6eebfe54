/*
 * Connects requisitions to issues in both windows. The requisitions window's "Atender" button
 * collects the pending lines into an Atendimento and parks it in atendimentoAAbrir. It then opens
 * the issues window, whose FormShow takes the Atendimento, clears it and hands it to
 * RequisicaoNaSaida::inicia. That helper lives inside the issues window. It shows the
 * requisition's requester, sector and situation, fills header fields from a typed requisition, and
 * in service mode lays a grid of lines under the header. When saving in that mode it writes the
 * issue and its lines itself in one transaction instead of through the window's record. After any
 * save that links an issue to a requisition, the requisition's date of service is tried, which
 * takes only when nothing is left pending.
 */
#include "movements/Movimentos.h"
#include "movements/RequisicoesSaida.h"

#include "app/Abertura.h"
#include "app/Falhas.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "movements/Estoque.h"
#include "platform/widgets/Mensagens.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using fb::Value;

namespace movimentos {

// Handoff between the two windows: set just before the issues window opens and cleared both by
// FormShow and by the caller afterwards, so a later opening never reuses it.
std::optional<Atendimento> atendimentoAAbrir;

namespace {

const QString SemPendentes = u"Atenção, a requisição não tem itens pendentes!"_s;
const QString QuantidadeZero = u"Atenção, procedimento cancelado! Quantidade inferior ou igual a zero."_s;
constexpr int AlturaItens = 190;

// Example: 42 becomes "000042".
QString seisDigitos(qint64 n) { return u"%1"_s.arg(n, 6, 10, QLatin1Char('0')); }

// qobject_cast yields null when the control is absent or not a push button.
QPushButton *botaoDe(manutencao::JanelaManutencao &j, const QString &nome)
{
    return qobject_cast<QPushButton *>(j.controle(nome));
}

} // namespace

QString textoSemPendentes() { return SemPendentes; }

// Accepts either plain digits or digits grouped in threes by dots, then an optional comma with one
// or two decimals. No sign is accepted. Example: "1.234,5" gives "1234" and decimals "50", so
// 123450. "12,345" and "1.23" fail. At most 13 integer digits keeps the product by 100 within
// qint64.
bool leQuantidade(const QString &texto, qint64 &centesimos)
{
    static const QRegularExpression forma(u"^(\\d{1,3}(\\.\\d{3})+|\\d+)(,(\\d{1,2}))?$"_s);
    const QRegularExpressionMatch m = forma.match(texto.trimmed());
    if (!m.hasMatch())
        return false;
    QString inteiro = m.captured(1);
    inteiro.remove(u'.');
    if (inteiro.size() > 13)
        return false;
    const QString decimais = (m.captured(4) + u"00"_s).left(2);
    centesimos = inteiro.toLongLong() * 100 + decimais.toLongLong();
    return true;
}

// ------------------------------------------------------------ the requisition

RequisicaoNaSaida::RequisicaoNaSaida(manutencao::JanelaManutencao &janela) : QObject(&janela), m_janela(janela)
{
    // The label sits on the "Cadastro" page at fixed coordinates, one point smaller than the
    // default but never below 6.
    QWidget *pagina = janela.aba(u"Cadastro"_s);
    m_info = new QLabel(pagina);
    m_info->setObjectName(u"Requisicao_Info"_s);
    m_info->setGeometry(487, 178, 215, 44);
    m_info->setWordWrap(true);
    m_info->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    QFont f = m_info->font();
    f.setPointSize(std::max(6, f.pointSize() - 1));
    m_info->setFont(f);
    dados::RecordSet *rs = janela.cdsDados();
    // The label is refreshed on a change of row, of state, or of the requisition field alone.
    connect(rs, &dados::RecordSet::linhaMudou, this, [this] { mostra(); });
    connect(rs, &dados::RecordSet::estadoMudou, this, [this] { mostra(); });
    connect(rs, &dados::RecordSet::campoMudou, this, [this](const QString &campo) {
        if (campo == QLatin1String("I_REQUISICAO"))
            mostra();
    });
    // A requisition typed in: its requester, sector, number and date fill
    // what is still empty.
    rs->aoAlterar(u"I_REQUISICAO"_s, [](dados::RecordSet &r) {
        const Value req = r.valor(u"I_REQUISICAO"_s);
        if (req.isNull())
            return;
        // A requisition number that is not on file fills nothing; regras() reports it when saving.
        const auto cab = requisicoes::cabecalho(conexao(), req.toInt());
        if (!cab)
            return;
        // A field counts as empty when NULL or only blanks, so values the clerk typed are never
        // overwritten.
        auto vazio = [&](const QString &campo) { return r.valor(campo).isNull() || r.texto(campo).trimmed().isEmpty(); };
        if (vazio(u"IDREQUISITANTE"_s) && !cab->requisitante.isEmpty())
            r.setValor(u"IDREQUISITANTE"_s, Value(cab->requisitante));
        if (vazio(u"IDSETOR"_s) && !cab->setor.isEmpty())
            r.setValor(u"IDSETOR"_s, Value(cab->setor));
        if (vazio(u"REQUISICAONUMERO"_s))
            r.setValor(u"REQUISICAONUMERO"_s, Value(seisDigitos(cab->registro)));
        if (r.valor(u"D_REQUISICAO"_s).isNull() && cab->data.isValid())
            r.setValor(u"D_REQUISICAO"_s, Value::date(cab->data));
    });
}

void RequisicaoNaSaida::mostra()
{
    dados::RecordSet *rs = m_janela.cdsDados();
    QString texto;
    try {
        // An empty dataset while browsing has no current record, so it shows nothing. An empty one
        // being inserted still reads the new record's field.
        const Value req = rs->aberto() && !(rs->vazio() && rs->navegando()) ? rs->valor(u"I_REQUISICAO"_s) : Value();
        if (!req.isNull()) {
            if (const auto cab = requisicoes::cabecalho(conexao(), req.toInt()))
                texto = u"%1\n%2\nSituação: %3"_s.arg(cab->nomeRequisitante.toUpper(), cab->nomeSetor.toUpper(),
                                                      requisicoes::situacao(conexao(), req.toInt()));
            else
                texto = u"Requisição não cadastrada"_s;
        }
    } catch (const std::exception &) {
        // An exception from the lookup leaves the label blank rather than interrupting the clerk.
        texto.clear();  // the save tells what is wrong
    }
    m_info->setText(texto);
}

void RequisicaoNaSaida::inicia(const Atendimento &a)
{
    // The window's own "new" command starts the record; if that does not leave it inserting,
    // nothing is filled and no grid is shown.
    botaoDe(m_janela, u"Botao_Novo"_s)->click();
    dados::RecordSet *rs = m_janela.cdsDados();
    if (rs->estado() != dados::Estado::Inserindo)
        return;
    rs->setValor(u"I_REQUISICAO"_s, Value::integer(a.requisicao.registro));
    rs->setValor(u"IDREQUISITANTE"_s, a.requisicao.requisitante.isEmpty() ? Value() : Value(a.requisicao.requisitante));
    rs->setValor(u"IDSETOR"_s, a.requisicao.setor.isEmpty() ? Value() : Value(a.requisicao.setor));
    rs->setValor(u"REQUISICAONUMERO"_s, Value(seisDigitos(a.requisicao.registro)));
    rs->setValor(u"D_REQUISICAO"_s, a.requisicao.data.isValid() ? Value::date(a.requisicao.data) : Value());
    // Keeping the Atendimento marks the helper as in service mode until descarta() or a successful
    // salva().
    m_atendimento = a;

    // The lines under the header, for the clerk to change or remove.
    if (!m_grade) {
        // Built only on the first call: the window grows by AlturaItens (190) to hold the grid,
        // and later calls reuse the same widgets.
        const QSize area = m_janela.declaracao().area;
        m_janela.setFixedSize(area.width(), area.height() + AlturaItens);
        m_janela.PageControl1()->setGeometry(0, 0, area.width(), area.height() + AlturaItens);
        QWidget *pagina = m_janela.aba(u"Cadastro"_s);
        m_rotuloGrade = new QLabel(u"Itens a atender (Delete retira o item; a quantidade pode ser alterada)"_s, pagina);
        m_rotuloGrade->setGeometry(8, area.height() - 30, area.width() - 20, 16);
        m_grade = new QTableWidget(pagina);
        m_grade->setObjectName(u"Itens_Atendimento"_s);
        m_grade->setGeometry(8, area.height() - 12, area.width() - 20, AlturaItens - 20);
        m_grade->setColumnCount(6);
        m_grade->setHorizontalHeaderLabels({u"Item"_s, u"Cód. Produto"_s, u"Produto"_s, u"Pendente"_s,
                                            u"Saldo em Estoque"_s, u"Quantidade"_s});
        m_grade->verticalHeader()->setVisible(false);
        m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grade->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                 | QAbstractItemView::EditKeyPressed);
        // Columns 0 and 1 get 60, the quantity-like columns 3 to 5 get 100, and the product name
        // gets 230.
        for (int c : {0, 1, 3, 4, 5})
            m_grade->setColumnWidth(c, c < 2 ? 60 : 100);
        m_grade->setColumnWidth(2, 230);
        m_grade->installEventFilter(this);
    }
    m_grade->setRowCount(0);
    // Columns 0 to 4 are read-only; only the quantity in column 5 can be edited. It starts from
    // Linha::quant as prepared by the caller.
    for (const requisicoes::Linha &l : a.linhas) {
        const int r = m_grade->rowCount();
        m_grade->insertRow(r);
        auto fixo = [&](int c, const QString &t, bool direita) {
            auto *it = new QTableWidgetItem(t);
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            if (direita)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grade->setItem(r, c, it);
        };
        fixo(0, seisDigitos(l.item), false);
        fixo(1, seisDigitos(l.produto), false);
        fixo(2, l.nomeProduto, false);
        fixo(3, estoque::texto(l.pendente), true);
        fixo(4, estoque::texto(l.saldo), true);
        auto *q = new QTableWidgetItem(estoque::texto(l.quant));
        q->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grade->setItem(r, 5, q);
    }
    m_grade->setVisible(true);
    m_rotuloGrade->setVisible(true);
    if (m_grade->rowCount() > 0)
        m_grade->setCurrentCell(0, 5);
    // The operation type is the clerk's to choose.
    if (QWidget *tipo = m_janela.controle(u"C11J"_s))
        tipo->setFocus(Qt::OtherFocusReason);
}

void RequisicaoNaSaida::descarta()
{
    // The grid is only emptied and hidden, not deleted, so the next inicia() reuses it.
    m_atendimento.reset();
    if (m_grade) {
        m_grade->setRowCount(0);
        m_grade->setVisible(false);
        m_rotuloGrade->setVisible(false);
    }
}

bool RequisicaoNaSaida::eventFilter(QObject *o, QEvent *e)
{
    // While a quantity is typed its keys go to the editor, not here.
    if (o == m_grade && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Delete removes the current row and is consumed; with no current row the key passes on.
        if (k->key() == Qt::Key_Delete && m_grade->currentRow() >= 0) {
            m_grade->removeRow(m_grade->currentRow());
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

bool RequisicaoNaSaida::salva()
{
    // Outside service mode there is nothing to save here.
    if (!m_atendimento)
        return false;
    dados::RecordSet *rs = m_janela.cdsDados();
    struct Item
    {
        int produto;
        qint64 quant;
    };
    QVector<Item> itens;
    // First pass: every row must parse before anything is asked or written; the first bad row gets
    // the focus and stops the save.
    for (int r = 0; r < m_grade->rowCount(); ++r) {
        qint64 q = 0;
        if (!leQuantidade(m_grade->item(r, 5)->text(), q)) {
            m_grade->setCurrentCell(r, 5);
            m_grade->setFocus(Qt::OtherFocusReason);
            mensagens::informacao(u"Atenção, quantidade inválida no item %1!"_s.arg(m_grade->item(r, 0)->text()));
            return false;
        }
        if (q > 0)  // a line left at zero is not served now
            itens << Item{m_grade->item(r, 1)->text().toInt(), q};
    }
    // All rows at zero or deleted means nothing to issue.
    if (itens.isEmpty()) {
        mensagens::informacao(QuantidadeZero);
        return false;
    }
    // Another station may have served meanwhile: what is pending is read now.
    const qint64 registro = m_atendimento->requisicao.registro;
    const QVector<requisicoes::Linha> agora = requisicoes::linhas(conexao(), registro);
    // Second pass: `i` walks `itens` in step with the rows because both passes skip exactly the
    // rows whose quantity is not above zero. For each row the pending quantity is read fresh; with
    // several lines of one product, the last one found is used. A product no longer among the
    // lines counts as 0 pending, so any quantity asks.
    for (int r = 0, i = 0; r < m_grade->rowCount(); ++r) {
        qint64 q = 0;
        leQuantidade(m_grade->item(r, 5)->text(), q);
        if (q <= 0)
            continue;
        qint64 pendente = 0;
        for (const requisicoes::Linha &l : agora)
            if (l.produto == itens[i].produto)
                pendente = l.pendente;
        ++i;
        if (q > pendente
            && !mensagens::pergunta(requisicoes::perguntaAcimaDoPendente(pendente), uTotal::NomeSistema, false)) {
            m_grade->setCurrentCell(r, 5);
            m_grade->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    qint64 saida = 0;
    const QDate data = rs->valor(u"D_DATA"_s).isNull() ? QDate() : rs->valor(u"D_DATA"_s).toDate();
    try {
        // The issue number is the highest so far plus one, taken inside the insert. Its lines are
        // numbered 1, 2, … in grid order, skipping zero rows. The commit comes only after every
        // line is in, so an exception never reaches it.
        fb::Transaction t = conexao().begin();
        const QVector<Value> novo = t.executeReturning(
            u"INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA, IDREQUISITANTE, IDSETOR, REQUISICAONUMERO, D_REQUISICAO, "
            "I_REQUISICAO, DIGITADO) VALUES ((SELECT COALESCE(MAX(I_REGISTRO), 0) + 1 FROM SAIDAS), ?, ?, ?, ?, ?, ?, ?, ?) "
            "RETURNING I_REGISTRO"_s,
            {rs->valor(u"I_TIPO"_s), rs->valor(u"D_DATA"_s), rs->valor(u"IDREQUISITANTE"_s), rs->valor(u"IDSETOR"_s),
             rs->valor(u"REQUISICAONUMERO"_s), rs->valor(u"D_REQUISICAO"_s), Value::integer(registro),
             rs->valor(u"DIGITADO"_s)});
        saida = novo.value(0).toInt();
        int item = 0;
        for (const Item &it : std::as_const(itens))
            t.execute(u"INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, DIGITADO) VALUES (?, ?, ?, ?, ?)"_s,
                      {Value::integer(saida), Value::integer(++item), Value::integer(it.produto),
                       Value::decimal(it.quant), rs->valor(u"DIGITADO"_s)});
        t.commit();
    } catch (const std::exception &e) {
        mensagens::informacao(falhas::ehConexaoPerdida(e)
                                  ? falhas::conexaoPerdida()
                                  : u"Atenção, registro não gravado!\r%1"_s.arg(QString::fromUtf8(e.what())));
        return false;
    }
    // The issue was written directly, so the window's own pending insert and changes are dropped
    // before the saved issue is opened. A NULL issue date gives an invalid QDate, which makes the
    // date of service a no-op.
    descarta();
    rs->cancela();
    rs->cancelaAlteracoes();
    m_janela.modulo()->abreRegistro(Value::integer(saida));
    requisicoes::registraAtendimento(conexao(), registro, data);
    mostra();
    return true;
}

bool RequisicaoNaSaida::regras()
{
    dados::RecordSet *rs = m_janela.cdsDados();
    const Value req = rs->valor(u"I_REQUISICAO"_s);
    // An unknown requisition number blocks the save with the focus on its field.
    if (!req.isNull() && !requisicoes::cabecalho(conexao(), req.toInt())) {
        if (QWidget *w = m_janela.controle(u"C14"_s))
            w->setFocus(Qt::OtherFocusReason);
        mensagens::informacao(u"Atenção, requisição não cadastrada!"_s);
        return false;
    }
    // Clearing the requisition of a stored issue that had one asks first, since the issue stops
    // counting as served for it.
    if (rs->estado() == dados::Estado::Editando && req.isNull()) {
        const fb::ResultSet antes = conexao().select(u"SELECT I_REQUISICAO FROM SAIDAS WHERE I_REGISTRO = ?"_s,
                                                     {rs->valor(u"I_REGISTRO"_s)});
        if (!antes.isEmpty() && !antes.at(0, 0).isNull()
            && !mensagens::pergunta(u"Atenção, a saída deixará de atender a requisição %1. Confirma?"_s.arg(
                                        seisDigitos(antes.at(0, 0).toInt())),
                                    uTotal::NomeSistema, false)) {
            if (QWidget *w = m_janela.controle(u"C14"_s))
                w->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

void RequisicaoNaSaida::registraAtendimento()
{
    dados::RecordSet *rs = m_janela.cdsDados();
    // Only a stored record shown while browsing qualifies, and it needs both a requisition and a
    // date.
    if (!rs->navegando() || rs->vazio())
        return;
    const Value req = rs->valor(u"I_REQUISICAO"_s);
    const Value data = rs->valor(u"D_DATA"_s);
    if (req.isNull() || data.isNull())
        return;
    requisicoes::registraAtendimento(conexao(), req.toInt(), data.toDate());
    mostra();
}

} // namespace movimentos

// ------------------------------------------------------------ issues window

TFrm_Saidas::TFrm_Saidas(QWidget *owner)
    : JanelaDocumento(movimentos::janelaSaidas(), QStringLiteral("TFrm_Saidas_Itens"), owner),
      m_requisicao(new movimentos::RequisicaoNaSaida(*this))
{
}

void TFrm_Saidas::FormShow()
{
    JanelaDocumento::FormShow();
    // Copied and cleared before inicia() runs, so an exception there still leaves the handoff
    // empty.
    if (movimentos::atendimentoAAbrir) {
        const movimentos::Atendimento a = *movimentos::atendimentoAAbrir;
        movimentos::atendimentoAAbrir.reset();
        guardado([&] { m_requisicao->inicia(a); });
    }
}

void TFrm_Saidas::Botao_SalvarClick()
{
    // Without the helper reporting anything pending, the normal save runs. When the window ends
    // browsing with no changes left, the save went through and the date of service is tried.
    if (!m_requisicao->pendente()) {
        JanelaDocumento::Botao_SalvarClick();
        if (cdsDados()->navegando() && !cdsDados()->temAlteracoes())
            m_requisicao->registraAtendimento();
        return;
    }
    // Same checks as the normal save in the same order: typed data handed over, required fields
    // (the button clears CamposOk on failure), then rules, and only then the helper's own save.
    if (!entregaDigitado())
        return;
    uTotal::CamposOk = true;
    findChild<QPushButton *>(u"Botao_Obrigatorios"_s)->click();
    if (!uTotal::CamposOk || !regrasSalvar())
        return;
    if (!m_requisicao->salva())
        return;
    // After a service save the window is switched back and focus moves to "new" for the next
    // issue.
    findChild<QPushButton *>(u"Botao_AtivaDesativa"_s)->click();
    focaSePuder(findChild<QPushButton *>(u"Botao_Novo"_s));
}

void TFrm_Saidas::Botao_CancelarClick()
{
    // With the server out of reach the cancel stops before anything is
    // dropped: the issue stays as typed, its requisition's lines with it.
    JanelaDocumento::Botao_CancelarClick();
    // Runs after the base cancel, so the grid is dropped whatever the base cancel did.
    m_requisicao->descarta();
}

bool TFrm_Saidas::regrasSalvar()
{
    // The requisition checks run only once the base rules pass.
    return JanelaDocumento::regrasSalvar() && m_requisicao->regras();
}

void TFrm_Saidas::depoisDosItens()
{
    // Changing an issue's lines may leave the requisition with nothing pending, so the date of
    // service is tried again.
    m_requisicao->registraAtendimento();
}

// ------------------------------------------------------------ requisitions window

TFrm_Requisicoes::TFrm_Requisicoes(QWidget *owner)
    : JanelaDocumento(movimentos::janelaRequisicoes(), QStringLiteral("TFrm_Requisicoes_Itens"), owner)
{
    // Each button present is wired through a member pointer; a missing button is simply skipped.
    for (const auto &[nome, acao] : {std::pair{u"Botao_Atender"_s, &TFrm_Requisicoes::Botao_AtenderClick},
                                     std::pair{u"Botao_Encerrar"_s, &TFrm_Requisicoes::Botao_EncerrarClick}})
        if (auto *b = qobject_cast<QPushButton *>(controle(nome))) {
            b->setCursor(Qt::PointingHandCursor);
            connect(b, &QPushButton::clicked, this, [this, acao] { guardado([this, acao] { (this->*acao)(); }); });
        }
}

bool TFrm_Requisicoes::requisicaoMostrada(qint64 &registro)
{
    dados::RecordSet *rs = cdsDados();
    // Both actions need a stored record shown while browsing, with a number.
    if (!rs->navegando()) {
        mensagens::informacao(u"Atenção, primeiro conclua digitação!"_s);
        return false;
    }
    if (rs->vazio() || rs->valor(u"I_REGISTRO"_s).isNull()) {
        mensagens::informacao(u"Atenção, primeiro selecione ou cadastre algum Registro!"_s);
        return false;
    }
    registro = rs->valor(u"I_REGISTRO"_s).toInt();
    return true;
}

void TFrm_Requisicoes::releRequisicao(qint64 registro)
{
    try {
        // The requisition is reopened so its situation and lines show what the issue or closing
        // changed. The switch back is clicked even when the reload fails.
        modulo()->abreRegistro(Value::integer(registro));
    } catch (const std::exception &e) {
        mensagens::informacao(falhas::ehConexaoPerdida(e) ? falhas::conexaoPerdida() : u"Não conseguiu"_s);
    }
    findChild<QPushButton *>(u"Botao_AtivaDesativa"_s)->click();
}

void TFrm_Requisicoes::Botao_AtenderClick()
{
    qint64 registro = 0;
    if (!requisicaoMostrada(registro))
        return;
    const auto cab = requisicoes::cabecalho(conexao(), registro);
    // The requisition may have been removed by another station since it was shown.
    if (!cab) {
        mensagens::informacao(u"Atenção, primeiro selecione ou cadastre algum Registro!"_s);
        return;
    }
    movimentos::Atendimento a{*cab, {}};
    for (requisicoes::Linha l : requisicoes::linhas(conexao(), registro)) {
        if (l.pendente <= 0)
            continue;
        // What the stock room has, up to what is pending.
        l.quant = std::min(l.pendente, std::max<qint64>(l.saldo, 0));
        a.linhas << l;
    }
    if (a.linhas.isEmpty()) {
        mensagens::informacao(movimentos::textoSemPendentes());
        return;
    }
    // The Atendimento is handed to the issues window through the global, then cleared whatever
    // happened, and the requisition is reread.
    movimentos::atendimentoAAbrir = a;
    abertura::abre(u"TFrm_Saidas"_s, this);
    movimentos::atendimentoAAbrir.reset();
    releRequisicao(registro);
}

void TFrm_Requisicoes::Botao_EncerrarClick()
{
    qint64 registro = 0;
    if (!requisicaoMostrada(registro))
        return;
    bool temPendente = false;
    // Pending is read fresh, not from the window, so lines served elsewhere since count.
    for (const requisicoes::Linha &l : requisicoes::linhas(conexao(), registro))
        temPendente = temPendente || l.pendente > 0;
    if (!temPendente) {
        mensagens::informacao(movimentos::textoSemPendentes());
        return;
    }
    // The number appears padded to six digits, as elsewhere in these windows.
    if (!mensagens::pergunta(u"Confirma o encerramento da requisição %1? O que está pendente não será atendido."_s.arg(
                                 registro, 6, 10, QLatin1Char('0')),
                             uTotal::NomeSistema, false))
        return;
    // Every pending quantity becomes cancelled; the situation then reads 'Encerrada' once reread.
    requisicoes::encerra(conexao(), registro);
    releRequisicao(registro);
}

TFrm_Requisicoes_Itens::TFrm_Requisicoes_Itens(QWidget *owner)
    : JanelaItens(movimentos::janelaRequisicoesItens(), owner)
{
    // Scanned barcodes go to this window's lines table.
    movimentos::ligaLeitorCodigoBarras(*this, QStringLiteral("REQUISICOES_ITENS"));
}

void TFrm_Requisicoes_Itens::Botao_SalvarClick()
{
    JanelaItens::Botao_SalvarClick();
    // Only after a save that went through, and with a record present, are the lines reread at the
    // saved item.
    if (cdsDados()->navegando() && !cdsDados()->temAlteracoes() && !cdsDados()->vazio())
        releLinhas(cdsDados()->valor(QStringLiteral("I_ITEM")));
}

#include "platform/widgets/ControlesDados.h"

#include "platform/fb/Win1252.h"
#include "platform/widgets/Mensagens.h"

#include <algorithm>

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>
#include <QTextCursor>

namespace controles {

// ------------------------------------------------------------ base

ControleDados::~ControleDados() = default;

void ControleDados::setCor(const QColor &cor)
{
    QWidget *w = widget();
    // Each save presses the field-state switch: a palette set again costs a
    // polish and a repaint of the box for nothing.
    if (w->autoFillBackground() && w->palette().color(QPalette::Base) == cor
        && w->palette().color(QPalette::Button) == cor)
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    p.setColor(QPalette::Button, cor);
    // A disabled box (a lookup while browsing) is still read: its text keeps
    // the contrast of the enabled one, not grey on silver.
    for (QPalette::ColorRole r : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        p.setColor(QPalette::Disabled, r, p.color(QPalette::Active, r));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QColor ControleDados::cor() const
{
    return const_cast<ControleDados *>(this)->widget()->palette().color(QPalette::Base);
}

void ControleDados::liga(QObject *self, dados::RecordSet *rs, const QString &campo)
{
    m_rs = rs;
    m_campo = campo.toUpper();
    if (!rs)
        return;
    QObject::connect(rs, &dados::RecordSet::linhaMudou, self, [this] { mostra(); });
    QObject::connect(rs, &dados::RecordSet::estadoMudou, self, [this] { mostra(); });
    QObject::connect(rs, &dados::RecordSet::dadosMudaram, self, [this] { mostra(); });
    QObject::connect(rs, &dados::RecordSet::campoMudou, self, [this](const QString &c) {
        if (c.compare(m_campo, Qt::CaseInsensitive) == 0)
            mostra();
    });
    m_entrega = rs->registraEntrega([this] { entrega(); });
}

void ControleDados::desliga()
{
    if (m_rs && m_entrega)
        m_rs->removeEntrega(m_entrega);
    m_entrega = 0;
}

namespace {

QString nomeCaractere(const QString &caractere)
{
    const uint cp = caractere.toUcs4().value(0);
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(caractere, QString::number(cp, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

} // namespace

QString mensagemCaractere(const QString &caractere)
{
    return mensagemCaractere(QStringList{caractere});
}

QString mensagemCaractere(const QStringList &caracteres)
{
    if (caracteres.size() == 1)
        return QStringLiteral("Atenção, o caractere %1 não pode ser gravado no banco de dados e foi retirado do texto!")
            .arg(nomeCaractere(caracteres.first()));
    QStringList nomes;
    for (const QString &c : caracteres)
        nomes << nomeCaractere(c);
    const QString ultimo = nomes.takeLast();
    return QStringLiteral("Atenção, os caracteres %1 e %2 não podem ser gravados no banco de dados e foram "
                          "retirados do texto!")
        .arg(nomes.join(QStringLiteral(", ")), ultimo);
}

QString limpaTextoDeUmaLinha(const QString &texto, int *cursor)
{
    // Each side of the cursor on its own, so that the cursor stays between them.
    const int pos = cursor ? std::clamp(*cursor, 0, int(texto.size())) : int(texto.size());
    auto limpa = [](QString t, bool inicio, bool fim) {
        QString out;
        out.reserve(t.size());
        bool quebra = false;
        for (QChar c : t) {
            const ushort u = c.unicode();
            if (u == '\t' || u == '\n' || u == '\r') {
                quebra = true;
                continue;
            }
            if (u < 0x20 || u == 0x7F)
                continue;
            if (quebra && !(inicio && out.isEmpty()) && !out.endsWith(QLatin1Char(' ')) && c != QLatin1Char(' '))
                out += QLatin1Char(' ');
            quebra = false;
            out += c;
        }
        // A line break that ends a pasted cell stands for nothing.
        if (quebra && !fim && !out.endsWith(QLatin1Char(' ')))
            out += QLatin1Char(' ');
        return out.normalized(QString::NormalizationForm_C);
    };
    const QString antes = limpa(texto.left(pos), true, pos == texto.size());
    const QString depois = limpa(texto.mid(pos), antes.isEmpty(), true);
    if (cursor)
        *cursor = int(antes.size());
    return antes + depois;
}

ControleDados *comoControle(QObject *o)
{
    return dynamic_cast<ControleDados *>(o);
}

QString mascaraQt(const QString &mascara)
{
    if (mascara.isEmpty())
        return {};
    // Capitals from the start, for the letter places.
    QString out = mascara.contains(QLatin1Char('A')) ? QStringLiteral(">") : QString();
    for (QChar c : mascara) {
        if (c == QLatin1Char('#'))
            out += QLatin1Char('9');
        else if (c == QLatin1Char('A'))
            out += QLatin1Char('N');
        else if (QStringLiteral("AaNnXx90DdHhBb><!;[]{}\\").contains(c))
            out += QLatin1Char('\\') + c;
        else
            out += c;
    }
    return out + QStringLiteral("; ");
}

bool lugarDaMascara(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('A');
}

namespace {

bool valorDoCampo(dados::RecordSet *rs, const QString &campo, bool &editando)
{
    editando = false;
    if (!rs || !rs->aberto() || rs->vazio() || !rs->temCampo(campo))
        return false;
    editando = rs->editandoOuInserindo();
    return true;
}

// Errors met while handing text over on leaving a control: the user sees
// them in the general error box and goes on.
template<typename F>
void guardado(F f)
{
    try {
        f();
    } catch (const std::exception &e) {
        mensagens::erro(e);
    }
}

// Removes every character the database cannot store (a surrogate pair as one
// character), moving `cursor` along; returns each one removed, once.
QStringList retiraForaDoWin1252(QString &texto, int *cursor = nullptr)
{
    QStringList removidos;
    for (qsizetype i = 0; i < texto.size();) {
        const qsizetype n = texto.at(i).isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        if (n == 1 && fb::isWin1252Encodable(texto.at(i))) {
            ++i;
            continue;
        }
        const QString c = texto.mid(i, n);
        if (!removidos.contains(c))
            removidos << c;
        texto.remove(i, n);
        if (cursor && *cursor > i)
            *cursor = std::max(int(i), *cursor - int(n));
    }
    return removidos;
}

} // namespace

// ------------------------------------------------------------ CampoEdit

CampoEdit::CampoEdit(const QString &nome, dados::RecordSet *rs, const QString &campo, QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(nome);
    liga(this, rs, campo);
    connect(this, &QLineEdit::textEdited, this, &CampoEdit::aoEditar);
    if (rs && rs->temCampo(campo)) {
        const dados::Campo &c = rs->campo(campo);
        if (!c.mascara.isEmpty())
            setInputMask(mascaraQt(c.mascara));
        else if (c.tamanho > 0)
            m_tamanho = c.tamanho;  // checked here: a paste beyond it is refused, not cut
    }
    mostra();
}

CampoEdit::~CampoEdit()
{
    desliga();
}

void CampoEdit::aoEditar(const QString &texto)
{
    m_modificado = true;
    if (!inputMask().isEmpty())
        return;  // masks take digits only
    int pos = cursorPosition();
    QString novo = limpaTextoDeUmaLinha(texto, &pos);
    // Capitals first (a letter may have its capital inside the code page
    // though it is outside), then what the database cannot store goes.
    if (m_maiusculas)
        novo = fb::toUpperWin1252(novo);
    const QStringList recusados = retiraForaDoWin1252(novo, &pos);
    if (m_tamanho > 0 && novo.size() > m_tamanho) {
        // Nothing is cut where the user cannot see it: one key too many is
        // not taken, as in any full box; a longer paste is refused whole.
        const int colado = int(novo.size() - m_anterior.size());
        setText(m_anterior);
        setCursorPosition(std::clamp(m_cursorAnterior, 0, int(m_anterior.size())));
        if (colado > 1)
            mensagens::informacao(
                QStringLiteral("Atenção, o texto ficaria com %1 caracteres e este campo aceita no máximo %2! "
                               "Nada foi colado.")
                    .arg(novo.size())
                    .arg(m_tamanho));
        return;
    }
    if (novo != texto) {
        setText(novo);
        setCursorPosition(pos);
    }
    m_anterior = novo;
    m_cursorAnterior = pos;
    if (!recusados.isEmpty())
        mensagens::informacao(mensagemCaractere(recusados));
}

QString CampoEdit::textoMostrado() const
{
    return inputMask().isEmpty() ? text() : displayText();
}

void CampoEdit::setSomenteLeitura(bool s)
{
    if (isReadOnly() != s)
        setReadOnly(s);
    if (s && !hasFocus())
        setCursorPosition(0);
}

void CampoEdit::mostra()
{
    if (m_mostrando || m_semReescrever)
        return;
    m_mostrando = true;
    bool editando = false;
    QString t;
    if (valorDoCampo(m_rs, m_campo, editando))
        t = editando ? m_rs->textoEdicao(m_campo) : m_rs->textoExibicao(m_campo);
    setText(t);
    m_anterior = t;
    m_cursorAnterior = int(t.size());
    m_modificado = false;
    // A box shows its text from the start; the focused one stays ready for typing.
    if (hasFocus() && !isReadOnly())
        preparaDigitacao();
    else
        setCursorPosition(0);
    m_mostrando = false;
}

void CampoEdit::preparaDigitacao()
{
    if (inputMask().isEmpty()) {
        selectAll();
        return;
    }
    const QString mascara = m_rs && m_rs->temCampo(m_campo) ? m_rs->campo(m_campo).mascara : QString();
    const QString t = displayText();
    for (int i = 0; i < mascara.size() && i < t.size(); ++i)
        if (lugarDaMascara(mascara.at(i)) && t.at(i) == QLatin1Char(' ')) {
            deselect();
            setCursorPosition(i);
            return;
        }
    selectAll();
}

QString CampoEdit::textoParaEntregar() const
{
    if (inputMask().isEmpty())
        return text();
    QString t = displayText();
    // Nothing typed into the mask: no value.
    QString soDigitados = t;
    const QString mascara = m_rs->campo(m_campo).mascara;
    for (int i = 0; i < mascara.size() && i < soDigitados.size(); ++i)
        if (!lugarDaMascara(mascara.at(i)))
            soDigitados[i] = QLatin1Char(' ');
    if (soDigitados.trimmed().isEmpty())
        t.clear();
    return t;
}

void CampoEdit::entrega()
{
    if (!m_modificado || !m_rs || !m_rs->editandoOuInserindo() || m_rs->vazio())
        return;
    const QString t = textoParaEntregar();
    fb::Value valor;
    try {
        valor = dados::RecordSet::valorDoTexto(m_rs->campo(m_campo), t);
    } catch (const dados::Erro &e) {
        // The field keeps its value and the box the text: the user corrects
        // it, and until then it is refused again at every hand-over.
        throw EntradaRecusada(this, e.texto());
    }
    m_modificado = false;
    m_rs->setValor(m_campo, valor);
    mostra();
}

void CampoEdit::entregaSemReescrever()
{
    if (!m_modificado || !m_rs || !m_rs->editandoOuInserindo() || m_rs->vazio())
        return;
    fb::Value valor;
    try {
        valor = dados::RecordSet::valorDoTexto(m_rs->campo(m_campo), textoParaEntregar());
    } catch (const dados::Erro &) {
        return;  // told when the user leaves the box or saves
    }
    // The text stays pending: leaving the box hands it over again and shows
    // the field's own form then.
    m_semReescrever = true;
    guardado([&] { m_rs->setValor(m_campo, valor); });
    m_semReescrever = false;
}

bool CampoEdit::completaData()
{
    if (!m_rs || !m_rs->temCampo(m_campo) || m_rs->campo(m_campo).tipo != dados::TipoCampo::Data
        || inputMask().isEmpty() || hasSelectedText())
        return false;
    const int pos = cursorPosition();
    QString t = displayText();
    // One digit typed in the day (place 0) or the month (place 3), the cursor
    // after it: whatever the second place held, the day or month is that digit.
    if ((pos != 1 && pos != 4) || t.size() < 10 || !t.at(pos - 1).isDigit())
        return false;
    t[pos] = t.at(pos - 1);
    t[pos - 1] = QLatin1Char('0');
    setText(t);
    setCursorPosition(pos + 2);
    m_modificado = true;
    return true;
}

void CampoEdit::keyPressEvent(QKeyEvent *e)
{
    if (m_filtroTeclas && !e->text().isEmpty()) {
        const QChar c = e->text().at(0);
        if (c.isPrint() && !m_filtroTeclas(c)) {
            e->accept();
            return;
        }
    }
    if (e->text() == QLatin1String("/") && !isReadOnly() && completaData()) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

int CampoEdit::lugarDaTecla() const
{
    const QString mascara = m_rs && m_rs->temCampo(m_campo) ? m_rs->campo(m_campo).mascara : QString();
    // Typing replaces the selection, from its start; a literal is passed over.
    int pos = hasSelectedText() ? selectionStart() : cursorPosition();
    while (pos < mascara.size() && !lugarDaMascara(mascara.at(pos)))
        ++pos;
    if (pos >= mascara.size())
        return -1;
    int lugar = 0;
    for (int i = 0; i < pos; ++i)
        if (lugarDaMascara(mascara.at(i)))
            ++lugar;
    return lugar;
}

void CampoEdit::avisa(const QString &texto)
{
    m_avisando = true;
    try {
        mensagens::informacao(texto);
    } catch (...) {
        m_avisando = false;
        throw;
    }
    m_avisando = false;
}

void CampoEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // Focus given by the program (after "&Novo", after a refusal): typing
    // must reach the box at once.
    if (e->reason() == Qt::OtherFocusReason && !isReadOnly())
        preparaDigitacao();
}

void CampoEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (m_avisando)
        return;  // the notice of a refused key: nothing left the box
    // Losing the focus to another window, a message box or a popup is no
    // leaving: the user comes back to type on where the cursor was. The
    // field follows the text, but nothing rewrites the box, and a refusal is
    // told when the user leaves the box or saves.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) {
        entregaSemReescrever();
        return;
    }
    try {
        entrega();
    } catch (const EntradaRecusada &r) {
        mensagens::informacao(r.texto());
    } catch (const std::exception &x) {
        mensagens::erro(x);
    }
    if (isReadOnly())
        setCursorPosition(0);
    emit saiu();
}

// ------------------------------------------------------------ CampoMemo

CampoMemo::CampoMemo(const QString &nome, dados::RecordSet *rs, const QString &campo, QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(nome);
    // Enter breaks the line here; Tab (or Ctrl+Enter) goes on to the next control.
    setTabChangesFocus(true);
    liga(this, rs, campo);
    connect(this, &QPlainTextEdit::textChanged, this, &CampoMemo::aoMudar);
    mostra();
}

void CampoMemo::aoMudar()
{
    if (m_mostrando)
        return;
    m_modificado = true;
    const QString texto = toPlainText();
    const QString composto = texto.normalized(QString::NormalizationForm_C);
    if (composto == texto && fb::isWin1252Encodable(texto))
        return;
    // Typed or pasted: accents typed apart join their letters, what the
    // database cannot store goes at once, the rest stays where it is.
    int pos = textCursor().position();
    QString antes = texto.left(pos).normalized(QString::NormalizationForm_C);
    QString depois = texto.mid(pos).normalized(QString::NormalizationForm_C);
    QStringList recusados = retiraForaDoWin1252(antes);
    for (const QString &c : retiraForaDoWin1252(depois))
        if (!recusados.contains(c))
            recusados << c;
    m_mostrando = true;
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(antes + depois);  // one step of the undo history
    cursor.setPosition(int(antes.size()));
    setTextCursor(cursor);
    m_mostrando = false;
    if (!recusados.isEmpty())
        mensagens::informacao(mensagemCaractere(recusados));
}

CampoMemo::~CampoMemo()
{
    desliga();
}

void CampoMemo::mostra()
{
    if (m_mostrando)
        return;
    m_mostrando = true;
    bool editando = false;
    const QString t = valorDoCampo(m_rs, m_campo, editando) ? m_rs->texto(m_campo) : QString();
    if (t != toPlainText())
        setPlainText(t);
    m_modificado = false;
    m_mostrando = false;
}

void CampoMemo::entrega()
{
    if (!m_modificado || !m_rs || !m_rs->editandoOuInserindo() || m_rs->vazio())
        return;
    m_modificado = false;
    m_rs->setTexto(m_campo, toPlainText());
}

void CampoMemo::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    guardado([this] { entrega(); });
}

// ------------------------------------------------------------ combos

void ComboSomenteLeitura::showPopup()
{
    if (!m_somenteLeitura)
        QComboBox::showPopup();
}

void ComboSomenteLeitura::paintEvent(QPaintEvent *e)
{
    QComboBox::paintEvent(e);
    if (!hasFocus())
        return;
    // The style marks a focused drop-down list faintly or not at all: the
    // clerk must see where the keys go.
    QPainter p(this);
    p.setPen(QPen(FocoCombo, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void ComboSomenteLeitura::keyPressEvent(QKeyEvent *e)
{
    if (m_somenteLeitura && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) {
        e->ignore();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void ComboSomenteLeitura::wheelEvent(QWheelEvent *e)
{
    if (m_somenteLeitura) {
        e->ignore();
        return;
    }
    QComboBox::wheelEvent(e);
}

void ComboSomenteLeitura::mousePressEvent(QMouseEvent *e)
{
    if (m_somenteLeitura) {
        setFocus(Qt::MouseFocusReason);
        e->accept();
        return;
    }
    QComboBox::mousePressEvent(e);
}

CampoLista::CampoLista(const QString &nome, dados::RecordSet *rs, const QString &campo, const QStringList &itens,
                       QWidget *parent)
    : ComboSomenteLeitura(parent)
{
    setObjectName(nome);
    setEditable(false);
    addItems(itens);
    liga(this, rs, campo);
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (m_mostrando || !m_rs)
            return;
        if (!m_rs->editandoOuInserindo() || m_rs->vazio()) {
            mostra();
            return;
        }
        guardado([&] { m_rs->setTexto(m_campo, itemText(i)); });
    });
    mostra();
}

CampoLista::~CampoLista()
{
    desliga();
}

void CampoLista::setItens(const QStringList &itens)
{
    m_mostrando = true;
    clear();
    addItems(itens);
    m_mostrando = false;
    mostra();
}

void CampoLista::mostra()
{
    if (m_mostrando)
        return;
    m_mostrando = true;
    bool editando = false;
    const QString t = valorDoCampo(m_rs, m_campo, editando) ? m_rs->texto(m_campo) : QString();
    setCurrentIndex(t.isEmpty() ? -1 : findText(t, Qt::MatchExactly));
    m_mostrando = false;
}

// The rows of a lookup: the list record set's rows in its order, or, while
// a list read on demand is closed, the one row of the field's code.
class ModeloLookup : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    dados::RecordSet *lista = nullptr;
    int chave = -1, nome = -1;
    bool completo = false;             // the rows are the list's
    QString codigoAvulso, nomeAvulso;  // the one row otherwise (none when the code is empty)
    std::function<void()> aoFaltar;    // reads the list
    int limite = -1;                   // rows shown at most while the drop-down is laid out

    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        int n = 0;
        if (completo)
            n = lista && chave >= 0 && nome >= 0 ? lista->quantidade() : 0;
        else
            n = codigoAvulso.isEmpty() ? 0 : 1;
        return limite >= 0 ? std::min(n, limite) : n;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        if (!completo)
            return nomeAvulso;
        return lista->textoNaLinha(index.row(), nome);
    }
    // A row beyond the one shown is a row of the whole list: it is read now.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        if (!completo && aoFaltar && row >= rowCount(parent) && row >= 0 && !parent.isValid())
            aoFaltar();
        return QAbstractListModel::index(row, column, parent);
    }
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits,
                          Qt::MatchFlags flags) const override
    {
        if (!completo && aoFaltar)
            aoFaltar();
        return QAbstractListModel::match(index(start.row(), start.column()), role, value, hits, flags);
    }
    void reinicia()
    {
        beginResetModel();
        endResetModel();
    }
};

CampoLookup::CampoLookup(const QString &nome, dados::RecordSet *rs, const QString &campo, dados::RecordSet *lista,
                         const QString &campoChaveLista, const QString &campoNomeLista, QWidget *parent)
    : ComboSomenteLeitura(parent), m_lista(lista), m_chaveLista(campoChaveLista), m_nomeLista(campoNomeLista)
{
    setObjectName(nome);
    setEditable(false);
    // The box keeps the size it is given: its width never comes from reading
    // every name.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_modelo = new ModeloLookup(this);
    m_modelo->lista = lista;
    setModel(m_modelo);
    liga(this, rs, campo);
    if (lista)
        connect(lista, &dados::RecordSet::dadosMudaram, this, [this] { recarregaLista(); });
    connect(this, &QComboBox::activated, this, [this](int) {
        if (!m_mostrando)
            guardado([this] { escolheAtual(); });
    });
    recarregaLista();
}

CampoLookup::~CampoLookup()
{
    desliga();
}

void CampoLookup::setListaSobDemanda(dados::RecordSet *porCodigo)
{
    m_porCodigo = porCodigo;
    m_modelo->aoFaltar = [this] { carregaLista(); };
    recarregaLista();
}

void CampoLookup::carregaLista()
{
    if (!m_lista || m_lista->aberto())
        return;
    // Ordered as it is read: the names are sorted once, the box made once.
    m_lista->ordenaPor(m_nomeLista);
    m_lista->abre();
}

void CampoLookup::recarregaLista()
{
    m_mostrando = true;
    m_linhas.clear();
    m_nomes.clear();  // a name may have changed
    const bool aberta = m_lista && m_lista->aberto();
    m_modelo->completo = aberta || !m_porCodigo;
    m_modelo->chave = aberta ? m_lista->indiceCampo(m_chaveLista) : -1;
    m_modelo->nome = aberta ? m_lista->indiceCampo(m_nomeLista) : -1;
    m_modelo->codigoAvulso.clear();
    m_modelo->nomeAvulso.clear();
    m_modelo->reinicia();
    m_mostrando = false;
    mostra();
}

int CampoLookup::linhaDoCodigo(const QString &codigo)
{
    if (m_modelo->chave < 0)
        return -1;
    const auto achada = m_linhas.constFind(codigo);
    if (achada != m_linhas.cend())
        return *achada;
    // The rows are compared as values, the first of equal codes wins; only
    // the codes asked for are remembered, not a table of every row.
    const dados::Campo &c = m_lista->campos().at(m_modelo->chave);
    int linha = -1;
    try {
        linha = m_lista->linhaDoValor(m_modelo->chave, dados::RecordSet::valorDoTexto(c, codigo));
    } catch (const dados::Erro &) {
        // A text that is no code of this list's kind names no row.
    }
    m_linhas.insert(codigo, linha);
    return linha;
}

QString CampoLookup::nomeDoCodigo(const QString &codigo)
{
    const auto achado = m_nomes.constFind(codigo);
    if (achado != m_nomes.cend())
        return *achado;
    QString nome;
    m_porCodigo->fecha();
    m_porCodigo->setParametro(QStringLiteral("CODIGO"), m_rs->valor(m_campo));
    m_porCodigo->abre();
    const int n = m_porCodigo->indiceCampo(m_nomeLista);
    if (!m_porCodigo->vazio() && n >= 0)
        nome = m_porCodigo->textoNaLinha(0, n);
    m_porCodigo->fecha();
    m_nomes.insert(codigo, nome);
    return nome;
}

void CampoLookup::mostra()
{
    if (m_mostrando)
        return;
    m_mostrando = true;
    const auto fim = qScopeGuard([this] { m_mostrando = false; });
    bool editando = false;
    const QString t = valorDoCampo(m_rs, m_campo, editando) ? m_rs->texto(m_campo) : QString();
    if (m_modelo->completo) {
        setCurrentIndex(t.isEmpty() ? -1 : linhaDoCodigo(t));
    } else {
        QString nome;
        try {
            nome = t.isEmpty() ? QString() : nomeDoCodigo(t);
        } catch (...) {
            // The name could not be read (the server out of reach): the box
            // shows none, rather than the previous code's, and the name is
            // read again the next time the box is shown.
            if (!m_modelo->codigoAvulso.isEmpty()) {
                m_modelo->codigoAvulso.clear();
                m_modelo->nomeAvulso.clear();
                m_modelo->reinicia();
            }
            setCurrentIndex(-1);
            throw;
        }
        const QString codigo = nome.isNull() ? QString() : t;
        if (codigo != m_modelo->codigoAvulso || nome != m_modelo->nomeAvulso) {
            m_modelo->codigoAvulso = codigo;
            m_modelo->nomeAvulso = nome;
            m_modelo->reinicia();
        }
        setCurrentIndex(codigo.isEmpty() ? -1 : 0);
    }
}

void CampoLookup::escolheAtual()
{
    if (!m_rs || !m_rs->editandoOuInserindo() || m_rs->vazio()) {
        mostra();
        return;
    }
    const int i = currentIndex();
    if (i < 0 || i >= m_modelo->rowCount())
        return;
    const QString codigo =
        m_modelo->completo ? m_lista->textoNaLinha(i, m_modelo->chave) : m_modelo->codigoAvulso;
    m_rs->setTexto(m_campo, codigo);
}

void CampoLookup::showPopup()
{
    if (m_somenteLeitura) {
        ComboSomenteLeitura::showPopup();
        return;
    }
    guardado([this] { carregaLista(); });
    // One row's height stands for all: no measuring of every name.
    auto *vista = qobject_cast<QListView *>(view());
    if (vista)
        vista->setUniformItemSizes(true);
    const int atual = currentIndex();
    if (m_modelo->rowCount() <= maxVisibleItems() || !vista) {
        ComboSomenteLeitura::showPopup();
        return;
    }
    // QComboBox lays its drop-down out by measuring the width and height of
    // every row (a second for 100,000 products): it is laid out over one
    // screenful, as wide as the box and those names, and then given all.
    m_mostrando = true;
    m_modelo->limite = maxVisibleItems();
    m_modelo->reinicia();
    setCurrentIndex(std::min(atual, maxVisibleItems() - 1));
    ComboSomenteLeitura::showPopup();
    m_modelo->limite = -1;
    m_modelo->reinicia();
    setCurrentIndex(atual);
    m_mostrando = false;
    if (atual >= 0) {
        const QModelIndex i = m_modelo->index(atual, modelColumn());
        vista->setCurrentIndex(i);
        vista->scrollTo(i, QAbstractItemView::PositionAtCenter);
    }
}

void CampoLookup::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !m_somenteLeitura) {
        guardado([this] { escolheAtual(); });
        e->ignore();
        return;
    }
    // Typing a name or stepping through the names needs the whole list.
    if (!m_somenteLeitura && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab && e->key() != Qt::Key_Escape)
        guardado([this] { carregaLista(); });
    ComboSomenteLeitura::keyPressEvent(e);
}

void CampoLookup::wheelEvent(QWheelEvent *e)
{
    if (!m_somenteLeitura)
        guardado([this] { carregaLista(); });
    ComboSomenteLeitura::wheelEvent(e);
}

// ------------------------------------------------------------ QuadroFoto

QuadroFoto::QuadroFoto(const QString &nome, QWidget *parent) : QLabel(parent)
{
    setObjectName(nome);
    setScaledContents(true);
}

void QuadroFoto::mostraBytes(const QByteArray &bytes)
{
    QImage img;
    if (!img.loadFromData(bytes, "JPEG") && !img.loadFromData(bytes))
        throw dados::Erro(QStringLiteral("Imagem JPEG inválida."));
    setPixmap(QPixmap::fromImage(img));
}

bool QuadroFoto::carregaArquivo(const QString &caminho)
{
    QImage img;
    if (!QFile::exists(caminho) || !img.load(caminho))
        return false;
    setPixmap(QPixmap::fromImage(img));
    return true;
}

// ------------------------------------------------------------ grid

ModeloGrade::ModeloGrade(dados::RecordSet *rs, const QVector<Coluna> &colunas, QObject *parent)
    : QAbstractTableModel(parent), m_rs(rs), m_colunas(colunas), m_cores(colunas.size())
{
    resolveIndices();
    connect(rs, &dados::RecordSet::dadosMudaram, this, [this] {
        beginResetModel();
        resolveIndices();
        endResetModel();
    });
    connect(rs, &dados::RecordSet::campoMudou, this, [this] {
        if (m_rs && m_rs->linha() >= 0)
            emit dataChanged(index(m_rs->linha(), 0), index(m_rs->linha(), columnCount() - 1));
    });
}

void ModeloGrade::resolveIndices()
{
    m_indices.clear();
    for (const Coluna &c : m_colunas)
        m_indices.append(m_rs ? m_rs->indiceCampo(c.campo) : -1);
}

int ModeloGrade::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_rs ? 0 : m_rs->quantidade();
}

int ModeloGrade::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_colunas.size());
}

QVariant ModeloGrade::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_rs)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_rs->textoExibicaoNaLinha(index.row(), m_indices.value(index.column(), -1));
    case Qt::BackgroundRole: {
        const QColor c = m_cores.value(index.column());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return QVariant(m_colunas.at(index.column()).alinhamento);
    default:
        return {};
    }
}

QVariant ModeloGrade::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_colunas.size())
        return m_colunas.at(section).titulo;
    return {};
}

void ModeloGrade::setCorColuna(int coluna, const QColor &cor)
{
    if (coluna < 0 || coluna >= m_cores.size())
        return;
    m_cores[coluna] = cor;
    if (rowCount() > 0)
        emit dataChanged(index(0, coluna), index(rowCount() - 1, coluna), {Qt::BackgroundRole});
}

Grade::Grade(const QString &nome, dados::RecordSet *rs, const QVector<Coluna> &colunas, QWidget *parent)
    : QTableView(parent), m_rs(rs), m_modelo(new ModeloGrade(rs, colunas, this))
{
    setObjectName(nome);
    setModel(m_modelo);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(true);
    for (int i = 0; i < colunas.size(); ++i)
        setColumnWidth(i, colunas[i].largura);
    // White cells; the selected row stays marked when the grid has no focus.
    QPalette p = palette();
    p.setColor(QPalette::Base, Branco);
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    QPalette ph = verticalHeader()->palette();
    ph.setColor(QPalette::Button, Prata);
    verticalHeader()->setPalette(ph);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &Grade::tituloClicado);
    connect(this, &QTableView::doubleClicked, this, [this] { emit linhaAberta(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &atual) {
        if (m_sincronizando || !m_rs || !atual.isValid())
            return;
        m_sincronizando = true;
        guardado([&] { m_rs->vaiPara(atual.row()); });
        m_sincronizando = false;
    });
    connect(rs, &dados::RecordSet::linhaMudou, this, &Grade::sincronizaAtual);
    connect(m_modelo, &QAbstractItemModel::modelReset, this, &Grade::sincronizaAtual);
    sincronizaAtual();
}

void Grade::sincronizaAtual()
{
    if (m_sincronizando || !m_rs)
        return;
    m_sincronizando = true;
    const int l = m_rs->linha();
    if (l >= 0 && l < m_modelo->rowCount()) {
        const QModelIndex i = m_modelo->index(l, std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(i);
    }
    m_sincronizando = false;
}

void Grade::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit linhaAberta();
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

} // namespace controles

/*
 * Builds and runs the maintenance window shared by the registers. The constructor creates the data
 * module from the declaration and lays out each declared control, the fixed buttons, the two
 * stamps and the search tab; it then opens the first record and reads the lists. Each button, grid
 * and link signal runs its handler through guardado, so a std::exception ends in the error box.
 * The field-state switch follows the record set's state. When a window is destroyed, its current
 * values are kept per class in a process-wide table that pick-or-include buttons read back.
 */
#include "maintenance/JanelaManutencao.h"
#include "platform/widgets/Botoes.h"

#include "app/Abertura.h"
#include "app/Aplicacao.h"
#include "app/Falhas.h"
#include "app/uTotal.h"
#include "maintenance/Contribuinte.h"
#include "platform/data/Formatos.h"
#include "platform/fb/Win1252.h"
#include "platform/widgets/Mensagens.h"
#include "platform/widgets/Teclado.h"
#include "platform/widgets/Vida.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace manutencao {

using controles::ControleDados;
using dados::Estado;
using fb::Value;

namespace {

const QString ObrigatorioVazio = QStringLiteral("Campo com preenchimento obrigatório!");
const QString UsarRegistro = QStringLiteral("Deseja usar registro incluido ou selecionado ?");

// The store is keyed by window class, then by upper-cased field name. It is a function-local
// static, so it is built on first use and shared by every window in the process.
QHash<QString, QHash<QString, Value>> &valoresAoFechar()
{
    static QHash<QString, QHash<QString, Value>> v;
    return v;
}

} // namespace

// Emits clicado on every mouse press, whatever the button, after the base label has handled the
// press.
void RotuloLink::mousePressEvent(QMouseEvent *e)
{
    QLabel::mousePressEvent(e);
    emit clicado();
}

JanelaManutencao::JanelaManutencao(const DeclaracaoJanela &declaracao, QWidget *owner)
    : QDialog(owner), m_decl(declaracao)
{
    teclado::instala();
    setObjectName(m_decl.classe.mid(1));  // "Frm_TipoUnidade"
    setWindowTitle(QStringLiteral("Titulo"));
    // A close button (it does what "&Fechar" does), no maximise or minimise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(m_decl.area);
    // The module is created with the window as its owner. A missing factory or a null result stops
    // construction, since every later step reaches cdsDados through it.
    m_modulo = m_decl.criaModulo ? m_decl.criaModulo(this) : nullptr;
    if (!m_modulo)
        throw dados::Erro(QStringLiteral("%1: sem módulo de dados.").arg(m_decl.classe));
    // The order matters: controls bind to the module's record sets, FormCreate then opens the
    // record, and aoCriar runs last, when every control it looks up by name exists.
    criaControles();
    FormCreate();
    if (m_decl.aoCriar)
        m_decl.aoCriar(*this);
}

JanelaManutencao::~JanelaManutencao()
{
    // Runs in the destructor body, before QObject deletes the children, so the module owned by
    // this window is still alive to be read.
    vida::desligaHandlers(this);
    guardaAoFechar();
}

void JanelaManutencao::guardaAoFechar()
{
    QHash<QString, Value> v;
    dados::RecordSet *rs = m_modulo ? m_modulo->cdsDados() : nullptr;
    // A closed set stores an empty map. An open but empty set stores every field with a null
    // Value, so a later pick takes nothing over. Either way, the class's previous entry is
    // replaced.
    if (rs && rs->aberto())
        for (const dados::Campo &c : rs->campos())
            v.insert(c.nome.toUpper(), rs->vazio() ? Value() : rs->valor(c.nome));
    valoresAoFechar().insert(m_decl.classe, v);
}

Value JanelaManutencao::valorAoFechar(const QString &classe, const QString &campo)
{
    // An unknown class or field yields a default Value. The field name is upper-cased to match how
    // guardaAoFechar stored it.
    return valoresAoFechar().value(classe).value(campo.toUpper());
}

void JanelaManutencao::esqueceValorAoFechar(const QString &classe)
{
    valoresAoFechar().remove(classe);
}

Controle &DeclaracaoJanela::controle(const QString &nome)
{
    // A linear search by exact name. The first match is returned by reference, so the caller can
    // change the declared control in place.
    for (Controle &c : controles)
        if (c.nome == nome)
            return c;
    throw dados::Erro(QStringLiteral("%1: controle '%2' não declarado.").arg(classe, nome));
}

QWidget *JanelaManutencao::controle(const QString &nome) const
{
    return m_porNome.value(nome);
}

QWidget *JanelaManutencao::aba(const QString &titulo) const
{
    return m_abas.value(titulo);
}

QPushButton *JanelaManutencao::criaBotao(const QString &nome, const QString &texto, int indice)
{
    // Buttons always go on the record tab, whichever tab the declared controls use.
    auto *b = new QPushButton(texto, m_tabCadastro);
    b->setObjectName(nome);
    ::botoes::estilo(b);
    b->setDefault(false);
    // A negative index leaves placement to the caller. With the default declaration, index 3 puts
    // the button at left 353, top 163, size 89x36.
    if (indice >= 0)
        b->setGeometry(m_decl.esquerdaBotoes.value(indice), m_decl.topoBotoes, m_decl.tamanhoBotao.width(),
                       m_decl.tamanhoBotao.height());
    m_porNome.insert(nome, b);
    m_ordemCriacao.append(b);
    return b;
}

void JanelaManutencao::criaControles()
{
    m_paginas = new QTabWidget(this);
    m_paginas->setObjectName(QStringLiteral("PageControl1"));
    m_paginas->setGeometry(0, 0, m_decl.area.width(), m_decl.area.height());
    m_tabCadastro = new QWidget;
    m_tabCadastro->setObjectName(QStringLiteral("TabCadastro"));
    // The record tab is registered under both "Cadastro" and its declared caption, so a control
    // whose aba names either one lands on it.
    m_paginas->addTab(m_tabCadastro, m_decl.tituloCadastro);
    m_abas.insert(QStringLiteral("Cadastro"), m_tabCadastro);
    m_abas.insert(m_decl.tituloCadastro, m_tabCadastro);
    for (const QString &t : m_decl.abasExtras) {
        auto *w = new QWidget;
        m_paginas->addTab(w, t);
        m_abas.insert(t, w);
    }

    m_titulo = new QLabel(m_decl.titulo, m_tabCadastro);
    m_titulo->setObjectName(QStringLiteral("Titulo"));
    // The title label only holds the title text; it is kept off-screen and hidden. FormCreate and
    // the switch read its text to build the window title.
    m_titulo->setGeometry(-500, -500, 100, 20);
    m_titulo->setVisible(false);
    m_ordemCriacao.append(m_titulo);

    dados::RecordSet *rs = m_modulo->cdsDados();
    for (const Controle &c : m_decl.controles) {
        // An aba naming no known tab falls back to the record tab instead of failing.
        QWidget *pai = c.aba.isEmpty() ? m_tabCadastro : m_abas.value(c.aba, m_tabCadastro);
        QWidget *w = nullptr;
        switch (c.tipo) {
        case TipoControle::Rotulo: {
            auto *l = new QLabel(c.rotulo, pai);
            l->setObjectName(c.nome);
            w = l;
            break;
        }
        case TipoControle::Edit: {
            auto *e = new controles::CampoEdit(c.nome, rs, c.campo, pai);
            e->setMaiusculas(c.maiusculas);
            // The key filter accepts a character only when uTotal::FiltraTeclaNumerica returns
            // nonzero for its code.
            if (c.somenteDigitos)
                e->setFiltroTeclas([](QChar t) { return uTotal::FiltraTeclaNumerica(t.unicode()) != 0; });
            if (c.teclasCnpj)
                contribuinte::ligaTeclasCnpj(*e);
            if (c.semBorda)
                e->setFrame(false);
            w = e;
            break;
        }
        case TipoControle::Memo:
            w = new controles::CampoMemo(c.nome, rs, c.campo, pai);
            break;
        case TipoControle::Lista:
            w = new controles::CampoLista(c.nome, rs, c.campo, c.itens, pai);
            break;
        case TipoControle::Lookup: {
            const DeclaracaoLista *dl = nullptr;
            // If several lists carry the name, the last one declared wins. When none does, an
            // error naming the control and the list stops construction.
            for (const DeclaracaoLista &l : m_modulo->declaracao().listas)
                if (l.nome == c.lista)
                    dl = &l;
            if (!dl)
                throw dados::Erro(QStringLiteral("%1: lista '%2' não declarada.").arg(c.nome, c.lista));
            auto *combo = new controles::CampoLookup(c.nome, rs, c.campo, m_modulo->lista(c.lista),
                                                     dl->campoCodigo, dl->campoNome, pai);
            // A list with a by-code statement also gets its on-demand set, so the box can read one
            // name by code instead of the whole list.
            if (!dl->sqlPorCodigo.isEmpty())
                combo->setListaSobDemanda(m_modulo->listaPorCodigo(c.lista));
            w = combo;
            break;
        }
        case TipoControle::BotaoLookup: {
            auto *b = new QToolButton(pai);
            b->setObjectName(c.nome);
            b->setText(c.rotulo);
            b->setFocusPolicy(Qt::NoFocus);
            b->setCursor(Qt::PointingHandCursor);
            // The control is captured by value, so the click handler does not depend on the loop
            // variable.
            const Controle copia = c;
            connect(b, &QToolButton::clicked, this, [this, copia] { guardado([&] { SpeedButtonClick(copia); }); });
            w = b;
            break;
        }
        case TipoControle::Foto:
            w = new controles::QuadroFoto(c.nome, pai);
            break;
        case TipoControle::Grade:
            w = new controles::Grade(c.nome, rs, c.colunas, pai);
            break;
        case TipoControle::Botao: {
            auto *b = new QPushButton(c.rotulo, pai);
            b->setObjectName(c.nome);
            ::botoes::estilo(b);
            w = b;
            break;
        }
        }
        // Every case of the switch sets w, so geometry, focus and visibility apply to every kind
        // of control.
        w->setGeometry(c.lugar);
        if (c.pulaTab)
            w->setFocusPolicy(Qt::ClickFocus);
        if (!c.visivel)
            w->setVisible(false);
        // Data controls start sky blue. sempreSomenteLeitura makes them silver and read-only here,
        // and the switch leaves them alone unless their name starts with K or C.
        if (auto *dc = controles::comoControle(w)) {
            dc->setCor(controles::AzulCeu);
            if (c.sempreSomenteLeitura) {
                dc->setSomenteLeitura(true);
                dc->setCor(controles::Prata);
            }
        }
        // Labels of the data controls.
        const bool rotulavel = c.tipo == TipoControle::Edit || c.tipo == TipoControle::Memo
                               || c.tipo == TipoControle::Lista || c.tipo == TipoControle::Lookup
                               || c.tipo == TipoControle::Foto;
        if (rotulavel && !c.rotulo.isEmpty()) {
            auto *l = new QLabel(c.rotulo, pai);
            l->setObjectName(QStringLiteral("Label_") + c.nome);
            l->adjustSize();
            // Without an explicit label position (x of -1), the label sits 16 pixels above the
            // control: a control at (10, 40) gets its label at (10, 24).
            const QPoint p = c.lugarRotulo.x() >= 0 ? c.lugarRotulo : QPoint(c.lugar.x(), c.lugar.y() - 16);
            l->move(p);
            l->setBuddy(w);
        }
        m_porNome.insert(c.nome, w);
        m_ordemCriacao.append(w);
    }

    // Indices 0 to 5 take the six left edges of esquerdaBotoes in this order, all on the same top.
    m_novo = criaBotao(QStringLiteral("Botao_Novo"), QStringLiteral("&Novo"), 0);
    m_salvar = criaBotao(QStringLiteral("Botao_Salvar"), QStringLiteral("&Salvar"), 1);
    m_alterar = criaBotao(QStringLiteral("Botao_Alterar"), QStringLiteral("&Alterar"), 2);
    m_cancelar = criaBotao(QStringLiteral("Botao_Cancelar"), QStringLiteral("&Cancelar"), 3);
    m_excluir = criaBotao(QStringLiteral("Botao_Excluir"), QStringLiteral("&Excluir"), 4);
    m_fechar = criaBotao(QStringLiteral("Botao_Fechar"), QStringLiteral("&Fechar"), 5);
    m_ativaDesativa = criaBotao(QStringLiteral("Botao_AtivaDesativa"), QStringLiteral("Ativa/Desativa Campos"), -1);
    m_obrigatorios = criaBotao(QStringLiteral("Botao_Obrigatorios"), QStringLiteral("Campos Obrigatórios"), -1);
    // These two are kept off-screen and hidden but remain connected like the others, so code can
    // still trigger their handlers.
    for (QPushButton *b : {m_ativaDesativa, m_obrigatorios}) {
        b->setGeometry(-500, -500, 89, 25);
        b->setVisible(false);
    }
    connect(m_novo, &QPushButton::clicked, this, [this] { guardado([this] { Botao_NovoClick(); }); });
    connect(m_salvar, &QPushButton::clicked, this, [this] { guardado([this] { Botao_SalvarClick(); }); });
    connect(m_alterar, &QPushButton::clicked, this, [this] { guardado([this] { Botao_AlterarClick(); }); });
    connect(m_cancelar, &QPushButton::clicked, this, [this] { guardado([this] { Botao_CancelarClick(); }); });
    connect(m_excluir, &QPushButton::clicked, this, [this] { guardado([this] { Botao_ExcluirClick(); }); });
    connect(m_fechar, &QPushButton::clicked, this, [this] { guardado([this] { Botao_FecharClick(); }); });
    connect(m_ativaDesativa, &QPushButton::clicked, this,
            [this] { guardado([this] { Botao_AtivaDesativaClick(); }); });
    connect(m_obrigatorios, &QPushButton::clicked, this, [this] { guardado([this] { Botao_ObrigatoriosClick(); }); });

    // The two stamps, borderless and read-only, skipped by Tab.
    const struct
    {
        const char *nome;
        const char *campo;
        const char *rotulo;
        QRect lugar;
    } carimbos[] = {{"DBEdit1", "DIGITADO", "Digitado por :", m_decl.lugarDigitado},
                    {"DBEdit2", "ALTERADO", "Última alteração realizada por :", m_decl.lugarAlterado}};
    for (const auto &c : carimbos) {
        // A stamp is made only when the record set has its field.
        if (!rs->temCampo(QString::fromLatin1(c.campo)))
            continue;
        auto *e = new controles::CampoEdit(QString::fromLatin1(c.nome), rs, QString::fromLatin1(c.campo), m_tabCadastro);
        e->setFrame(false);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setGeometry(c.lugar);
        QPalette p = e->palette();
        // The base colour takes the tab's window colour, so the read-only box reads as plain text.
        p.setColor(QPalette::Base, m_tabCadastro->palette().color(QPalette::Window));
        e->setPalette(p);
        auto *l = new QLabel(QString::fromUtf8(c.rotulo), m_tabCadastro);
        l->adjustSize();
        // The label is right-aligned to the box, 4 pixels before it, and clamped at 0. For a box
        // at x 87 and a label 80 wide, the label goes to x 3.
        l->move(std::max(0, c.lugar.x() - l->width() - 4), c.lugar.y() + 2);
        m_porNome.insert(e->objectName(), e);
        m_ordemCriacao.append(e);
    }

    if (m_decl.temPesquisa)
        criaPesquisa();

    connect(m_paginas, &QTabWidget::currentChanged, this, [this](int i) {
        QWidget *w = m_paginas->widget(i);
        // The search list is for browsing only: a record being typed is never left for it.
        if (w == m_tabPesquisa && cdsDados()->editandoOuInserindo()) {
            // setCurrentWidget emits currentChanged again for the record tab, and that nested call
            // is the one that runs TabCadastroShow.
            m_paginas->setCurrentWidget(m_tabCadastro);
            return;
        }
        if (w == m_tabCadastro)
            guardado([this] { TabCadastroShow(); });
        else if (w == m_tabPesquisa)
            guardado([this] { TabPesquisaSShow(); });
    });

    // Keyboard preview: the window sees every key before the focused control.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void JanelaManutencao::criaPesquisa()
{
    m_tabPesquisa = new QWidget;
    m_tabPesquisa->setObjectName(QStringLiteral("TabPesquisaS"));
    m_paginas->addTab(m_tabPesquisa, QStringLiteral("Pesquisa"));
    m_abas.insert(QStringLiteral("Pesquisa"), m_tabPesquisa);

    m_lProcura = new QLabel(QStringLiteral("Valor"), m_tabPesquisa);
    m_lProcura->setObjectName(QStringLiteral("LProcura"));
    m_lProcura->setGeometry(8, 4, 580, 16);
    m_procura = new QLineEdit(m_tabPesquisa);
    m_procura->setObjectName(QStringLiteral("Procura"));
    m_procura->setGeometry(8, 22, 580, 21);
    QPalette p = m_procura->palette();
    p.setColor(QPalette::Base, controles::Prata);
    m_procura->setPalette(p);
    connect(m_procura, &QLineEdit::textEdited, this, [this](const QString &t) {
        // Text is upper-cased with the Windows-1252 rule, and the cursor is put back, since
        // setText moves it to the end. textEdited is not emitted by setText, so this does not
        // loop.
        const QString upper = fb::toUpperWin1252(t);
        if (upper != t) {
            const int pos = m_procura->cursorPosition();
            m_procura->setText(upper);
            m_procura->setCursorPosition(pos);
        }
    });
    // textChanged fires for typed and programmatic changes alike, so the upper-casing above also
    // reaches ProcuraChange.
    connect(m_procura, &QLineEdit::textChanged, this, [this] { ProcuraChange(); });

    const int largura = m_decl.area.width();
    auto *atualizar = new QLabel(QStringLiteral("Atualizar"), m_tabPesquisa);
    atualizar->setObjectName(QStringLiteral("Label_Atualizar"));
    // These positions are measured from the right edge. With the default width of 705, "Atualizar"
    // starts at 555 and the link at 617.
    atualizar->setGeometry(largura - 150, 24, 60, 16);
    auto *clique = new RotuloLink(QStringLiteral("Clique aqui!"), m_tabPesquisa);
    clique->setObjectName(QStringLiteral("Clique1"));
    clique->setGeometry(largura - 88, 24, 80, 16);
    QPalette pc = clique->palette();
    pc.setColor(QPalette::WindowText, Qt::blue);
    clique->setPalette(pc);
    clique->setCursor(Qt::PointingHandCursor);
    connect(clique, &RotuloLink::clicado, this, [this] { guardado([this] { Clique1Click(); }); });

    m_grade = new controles::Grade(QStringLiteral("DBGrid1"), m_modulo->cdsPesquisa(), m_decl.colunasPesquisa,
                                   m_tabPesquisa);
    // The grid browses cdsPesquisa, not cdsDados. Its height is the window height minus 85, so 200
    // with the default 285.
    m_grade->setGeometry(8, 50, largura - 20, m_decl.area.height() - 85);
    connect(m_grade, &controles::Grade::tituloClicado, this,
            [this](int c) { guardado([this, c] { DBGrid1TitleClick(c); }); });
    connect(m_grade, &controles::Grade::linhaAberta, this, [this] { guardado([this] { DBGrid1DblClick(); }); });
    m_ordemCriacao.append({m_lProcura, m_procura, atualizar, clique, m_grade});
    m_porNome.insert(QStringLiteral("LProcura"), m_lProcura);
    m_porNome.insert(QStringLiteral("Procura"), m_procura);
    m_porNome.insert(QStringLiteral("Clique1"), clique);
    m_porNome.insert(QStringLiteral("DBGrid1"), m_grade);
}

void JanelaManutencao::guardado(const std::function<void()> &f)
{
    // Only std::exception is caught, so anything else thrown by a handler propagates out of the
    // signal.
    try {
        f();
    } catch (const std::exception &e) {
        aplicacao::mostraErro(e);
    }
}

void JanelaManutencao::focaSePuder(QWidget *w)
{
    // Focus is given only when the widget would accept it. Otherwise the call does nothing and
    // raises no error.
    if (w && w->isEnabled() && w->isVisibleTo(this) && w->focusPolicy() != Qt::NoFocus)
        w->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------ creation, showing

void JanelaManutencao::FormCreate()
{
    // The declared title, held by the hidden label, becomes the window title before the first
    // record opens.
    setWindowTitle(m_titulo->text());
    m_modulo->abreRegistro(m_decl.primeiraChave);
    for (const DeclaracaoLista &l : m_modulo->declaracao().listas) {
        // Lists with a by-code statement stay unread. Every other list is closed and reopened so
        // it is read fresh, then sorted by its name field.
        if (!l.sqlPorCodigo.isEmpty())
            continue;  // read when the user reaches for it
        dados::RecordSet *lista = m_modulo->lista(l.nome);
        lista->fecha();
        lista->abre();
        lista->ordenaPor(l.campoNome);
    }
}

void JanelaManutencao::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous shows, such as a restore from minimised, come from the window system and neither
    // recentre the window nor rerun FormShow.
    if (e->spontaneous())
        return;
    if (QScreen *s = screen())  // centred on the screen, whoever opened it
        move(s->availableGeometry().center() - rect().center());
    FormShow();
    // The flag limits preparing to the first show. A zero-delay single shot runs once control is
    // back in the event loop, after this show event returns.
    if (!m_comandosPreparados) {
        m_comandosPreparados = true;
        // Once the window is up, while the clerk reads it: the first save
        // then finds its INSERT prepared. A failure here is met again, and
        // told, by the save itself.
        QTimer::singleShot(0, this, [this] {
            try {
                cdsDados()->preparaComandos();
            } catch (const std::exception &) {
            }
        });
    }
}

void JanelaManutencao::FormShow()
{
    // Switching to tab 0 runs TabCadastroShow through the currentChanged connection. When tab 0 is
    // already current no signal comes, so the handler is called directly.
    if (m_paginas->currentIndex() != 0)
        m_paginas->setCurrentIndex(0);
    else
        guardado([this] { TabCadastroShow(); });
    focaSePuder(m_novo);
}

// ------------------------------------------------------------ the two procedures

void JanelaManutencao::Botao_AtivaDesativaClick()
{
    dados::RecordSet *rs = cdsDados();
    const Estado estado = rs->estado();
    // A closed record set leaves the buttons, tabs and controls exactly as they are.
    if (estado == Estado::Fechado)
        return;
    const bool navegando = estado == Estado::Navegando;
    const bool inserindo = estado == Estado::Inserindo;
    if (m_tabPesquisa) {
        // Hidden is not enough: Ctrl+Tab still reaches a hidden tab that is enabled.
        const int i = m_paginas->indexOf(m_tabPesquisa);
        m_paginas->setTabEnabled(i, navegando);
        m_paginas->setTabVisible(i, navegando);
    }
    const QString titulo = m_titulo->text();
    // Outside browsing the title gains the mode: "Setores" becomes "Setores - Incluindo" while
    // inserting, and "Setores - Alterando" in any other open state.
    setWindowTitle(navegando ? titulo
                             : titulo + QStringLiteral(" - ")
                                   + (inserindo ? QStringLiteral("Incluindo") : QStringLiteral("Alterando")));
    m_novo->setEnabled(navegando);
    m_fechar->setEnabled(navegando);
    m_salvar->setEnabled(!navegando);
    m_cancelar->setEnabled(!navegando);
    // Alterar and Excluir need a current record, so an empty set keeps them disabled even while
    // browsing.
    m_alterar->setEnabled(navegando && !rs->vazio());
    m_excluir->setEnabled(navegando && !rs->vazio());

    for (QWidget *w : m_ordemCriacao) {
        ControleDados *c = controles::comoControle(w);
        if (!c)
            continue;
        if (c->classe() == controles::Classe::Memo && !m_decl.switchMemo)
            continue;
        if (c->classe() == controles::Classe::Lookup && !m_decl.switchLookup)
            continue;
        // The naming rule decides editability. "K1" (key) is editable only while inserting, "C1J"
        // while inserting or editing; any other name keeps the state it was built with.
        const QChar primeira = w->objectName().isEmpty() ? QChar() : w->objectName().at(0).toUpper();
        bool editavel;
        if (primeira == QLatin1Char('K'))
            editavel = inserindo;
        else if (primeira == QLatin1Char('C'))
            editavel = inserindo || estado == Estado::Editando;
        else
            continue;
        c->setSomenteLeitura(!editavel);
        c->setCor(editavel ? controles::AzulCeu : controles::Prata);
        // Lookup boxes are also enabled or disabled, on top of the read-only flag and the colour.
        if (c->classe() == controles::Classe::Lookup)
            w->setEnabled(editavel);
    }
    // The hook runs last, so a register sees the final state of the standard buttons and controls.
    depoisDoSwitch();
}

void JanelaManutencao::Botao_ObrigatoriosClick()
{
    // Required fields are data controls, memos excepted, whose name ends in J. The first empty one
    // in creation order gets focus and a message. This method only ever clears uTotal::CamposOk,
    // so the flag must be true beforehand for its value to mean anything afterwards.
    for (QWidget *w : m_ordemCriacao) {
        ControleDados *c = controles::comoControle(w);
        if (!c || c->classe() == controles::Classe::Memo)
            continue;
        if (!w->objectName().toUpper().endsWith(QLatin1Char('J')))
            continue;
        // A name that could not be read while the server was out of reach
        // is read now, rather than the field taken for empty; still out of
        // reach, the save stops with that said.
        if (c->classe() == controles::Classe::Lookup && c->textoMostrado().isEmpty()) {
            try {
                c->mostra();
            } catch (...) {
                // The flag is cleared before rethrowing, so the caller sees both the failure and
                // the error itself.
                uTotal::CamposOk = false;
                throw;
            }
        }
        if (c->textoMostrado().isEmpty()) {
            w->setFocus(Qt::OtherFocusReason);
            mensagens::informacao(ObrigatorioVazio);
            uTotal::CamposOk = false;
            return;
        }
    }
}

// ------------------------------------------------------------ lookups

void JanelaManutencao::SpeedButtonClick(const Controle &botao)
{
    // A window that fails to open leaves no record to take over, not the one
    // of its previous opening.
    valoresAoFechar().remove(botao.janela);
    // The entry under that class was dropped just above, so the lookup below finds only what this
    // opening left, or nothing.
    abertura::abre(botao.janela, this);
    dados::RecordSet *rs = cdsDados();
    // A value is taken only while a record is being typed, and only if the user confirms. A
    // missing entry gives a null Value, which the field's own conversion turns into text.
    if (rs->editandoOuInserindo()
        && mensagens::pergunta(UsarRegistro, uTotal::NomeSistema, true)) {
        const Value v = valorAoFechar(botao.janela, botao.campo);
        rs->setTexto(botao.campo, dados::RecordSet::textoDoValor(rs->campo(botao.campo), v));
    }
    // A null list skips the refresh. Otherwise the list is always closed, then reopened and sorted
    // only when it is declared without a by-code statement.
    if (dados::RecordSet *lista = m_modulo->lista(botao.listaAtualizada)) {
        lista->fecha();
        for (const DeclaracaoLista &l : m_modulo->declaracao().listas)
            if (l.nome == botao.listaAtualizada && l.sqlPorCodigo.isEmpty()) {
                lista->abre();
                lista->ordenaPor(l.campoNome);
            }
        // A list read on demand stays closed: its box reads the name of the
        // code, and the whole list again when the user reaches for it.
    }
}

} // namespace manutencao

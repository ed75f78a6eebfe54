#include "app/Frm_Principal.h"

#include "app/Abertura.h"
#include "app/Aplicacao.h"
#include "app/Figuras.h"
#include "app/Frm_Senha.h"
#include "app/CopiaDoDia.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/Copias.h"
#include "db/NovoBanco.h"
#include "platform/fb/Ambiente.h"
#include "platform/widgets/Mensagens.h"
#include "platform/widgets/Vida.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <csignal>
#include <exception>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <signal.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

TFrm_Principal *Frm_Principal = nullptr;

namespace {

// The client area: Image2 stretched over all of it, Image1 centred at its own
// size, the mode label in the top-left corner.
class AreaFundo : public QWidget
{
public:
    using QWidget::QWidget;
    QLabel *fundo = nullptr;
    QLabel *centro = nullptr;
    QLabel *modo = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (fundo)
            fundo->setGeometry(rect());
        if (centro) {
            QRect r(QPoint(0, 0), centro->sizeHint());
            r.moveCenter(rect().center());
            centro->setGeometry(r);
        }
        if (modo)
            modo->setGeometry(8, 8, 260, 48);
    }
};

// Image2: the sea drawn at the size it is shown, once per size, rather than
// a large picture scaled down on every paint.
class FundoMar : public QLabel
{
public:
    explicit FundoMar(QWidget *parent) : QLabel(parent)
    {
        // It covers all it is given: what lies behind it is never painted first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal escala = devicePixelRatioF();
        const QSize tamanho = (QSizeF(size()) * escala).toSize();
        if (m_figura.size() != tamanho) {
            m_figura = figuras::fundoMarGuardado(tamanho);
            m_figura.setDevicePixelRatio(escala);
        }
        QPainter p(this);
        p.drawPixmap(0, 0, m_figura);
    }

private:
    QPixmap m_figura;
};

// Item names as the form designer derives them from the captions: only ASCII
// letters and digits, numbered per name.
class Nomes
{
public:
    QString para(const QString &caption)
    {
        QString base;
        for (const QChar c : caption)
            if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')
                base += c;
        if (base.isEmpty())
            base = QStringLiteral("N");
        return base + QString::number(++m_contagem[base]);
    }

private:
    QHash<QString, int> m_contagem;
};

const QString kAvisoUsuarios = QStringLiteral("Atenção, para atualização dos dados dos Usuários, o %1 será reiniciado.");
const QString kAvisoDados = QStringLiteral("Atenção, para atualização dos dados, o %1 será reiniciado.");
const QString kSemCalculadora = QStringLiteral("Calculadora não disponível");

// Backups and restores reach the whole database: administrators only.
// Waits, with the busy cursor, for the copy of the day under way.
void esperaCopiaDoDia()
{
    if (!copiadodia::emAndamento())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    copiadodia::aguarda();
    QApplication::restoreOverrideCursor();
}

void abreProcedimentoAdministrador(const QString &classe, QWidget *owner)
{
    // The copy of the day reads the file these procedures copy or replace.
    esperaCopiaDoDia();
    try {
        if (!copias::usuarioAdministrador()) {
            mensagens::informacao(QStringLiteral("Atenção, somente administradores podem usar este procedimento."));
            return;
        }
    } catch (const std::exception &e) {
        aplicacao::mostraErro(e);
        return;
    }
    abertura::abre(classe, owner, false);
}

// The outcome of the attach started by the main window's creation, reported
// once, on the window's thread: when the engine has answered (the login may
// be on screen by then) or before the first statement, whichever is first.
void trataAbertura()
{
    TdmPrincipal *dm = dmPrincipal;
    if (!dm)
        return;
    std::exception_ptr falha;
    try {
        dm->TerminaAbertura();
    } catch (...) {
        falha = std::current_exception();
    }
    // The embedded engine, loaded by now, has taken over SIGINT/SIGTERM to
    // shut itself down and would leave the window running; a desktop program
    // ends on them.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (!falha) {
        copiadodia::bancoAberto();
        return;
    }
    if (uTotal::ModoOnline) {
        mensagens::informacao(
            QStringLiteral("Atenção, procedimento abortado, internet desligada ou problema no seu servidor web"));
        aplicacao::Terminate();
        return;
    }
    try {
        std::rethrow_exception(falha);
    } catch (const fb::Error &e) {
        // The embedded engine of another copy holds the file: this copy could
        // not log in, so it ends with a message that says why.
        if (!uTotal::ModoRede && fb::abertoPorOutroProcesso(e)) {
            mensagens::informacao(
                QStringLiteral("O banco de dados já está aberto por outra cópia do programa nesta estação."));
            aplicacao::Terminate();
            return;
        }
        aplicacao::mostraErro(e);
    } catch (const std::exception &e) {
        // Not fatal here: the window still opens and every later database
        // operation reports its own error.
        aplicacao::mostraErro(e);
    }
}

} // namespace

TFrm_Principal::TFrm_Principal(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Frm_Principal"));
    if (!Frm_Principal)
        Frm_Principal = this;
    // A minimise button, no maximise button; the window opens maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The engine attaches on a worker thread once the login is on screen.
    iniciaConexao();
    criaControles();
    criaMenu();
    criaBarraFerramentas();
    FormCreate();
}

TFrm_Principal::~TFrm_Principal()
{
    vida::desligaHandlers(this);
    if (Frm_Principal == this)
        Frm_Principal = nullptr;
}

void TFrm_Principal::criaControles()
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("AreaCliente"));
    auto *linha = new QHBoxLayout(area);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(0);

    auto *fundo = new AreaFundo(area);
    fundo->setObjectName(QStringLiteral("AreaFundo"));
    fundo->setMinimumSize(200, 200);

    Image2 = new FundoMar(fundo);
    Image2->setObjectName(QStringLiteral("Image2"));

    Image1 = new QLabel(fundo);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(figuras::navioGuardado());
    Image1->setAttribute(Qt::WA_TranslucentBackground);

    LabelAno2 = new QLabel(fundo);
    LabelAno2->setObjectName(QStringLiteral("LabelAno2"));
    LabelAno2->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(33);
    f.setBold(true);
    f.setUnderline(true);
    LabelAno2->setFont(f);
    LabelAno2->setStyleSheet(QStringLiteral("color: yellow; background: transparent;"));

    fundo->fundo = Image2;
    fundo->centro = Image1;
    fundo->modo = LabelAno2;
    Image2->lower();
    LabelAno2->raise();

    linha->addWidget(fundo, 1);
    // The calendar's place, kept from the start so that the background
    // does not change size (and is not drawn again) when it arrives.
    auto *lugar = new QWidget(area);
    lugar->setObjectName(QStringLiteral("LugarCalendario"));
    lugar->setFixedWidth(278);
    linha->addWidget(lugar, 0);
    setCentralWidget(area);
}

void TFrm_Principal::completaJanela()
{
    if (calendario)
        return;
    QWidget *lugar = centralWidget()->findChild<QWidget *>(QStringLiteral("LugarCalendario"));
    calendario = new QCalendarWidget(centralWidget());
    calendario->setObjectName(QStringLiteral("calendario"));
    calendario->setFixedWidth(278);
    calendario->setGridVisible(true);
    calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendario->setStyleSheet(
        QStringLiteral("#qt_calendar_navigationbar { background-color: blue; }"));
    calendario->setLocale(QLocale());
    calendario->setSelectedDate(QDate::currentDate());
    delete centralWidget()->layout()->replaceWidget(lugar, calendario);
    delete lugar;
    calendario->show();
}

void TFrm_Principal::criaMenu()
{
    using figuras::Icone;
    Nomes nomes;
    QMenuBar *barra = menuBar();
    barra->setObjectName(QStringLiteral("MainMenu1"));

    auto topo = [&](const QString &caption) {
        QMenu *m = barra->addMenu(caption);
        const QString nome = nomes.para(caption);
        m->setObjectName(nome);
        m->menuAction()->setObjectName(nome);
        return m;
    };
    auto item = [&](QMenu *m, const QString &caption, Icone icone, auto handler) {
        QAction *a = m->addAction(figuras::icone(icone), caption);
        a->setObjectName(nomes.para(caption));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto janela = [&](QMenu *m, const QString &caption, const QString &classe, Icone icone = Icone::Cadastro) {
        return item(m, caption, icone, [this, classe] { abreJanela(classe); });
    };
    // Each "Relatórios" is a sub-menu holding one report item.
    auto relatorio = [&](QMenu *m, const QString &caption, bool ativo = true) {
        QMenu *sub = m->addMenu(figuras::icone(Icone::Relatorios), QStringLiteral("Relatórios"));
        const QString nome = nomes.para(sub->title());
        sub->setObjectName(nome);
        sub->menuAction()->setObjectName(nome);
        QAction *a = sub->addAction(figuras::icone(Icone::Relatorio), caption);
        a->setObjectName(nomes.para(caption));
        if (ativo)
            connect(a, &QAction::triggered, this, [caption] { abertura::abreRelatorio(caption); });
        return a;
    };
    auto separador = [&](QMenu *m) { m->addSeparator()->setObjectName(nomes.para(QString())); };

    QMenu *m = topo(QStringLiteral("Órgão"));
    janela(m, QStringLiteral("Órgão"), QStringLiteral("TFrm_Orgao"));
    relatorio(m, QStringLiteral("Relatório do Órgão"));

    m = topo(QStringLiteral("Unidades"));
    janela(m, QStringLiteral("Tipos de Unidade"), QStringLiteral("TFrm_TipoUnidade"));
    relatorio(m, QStringLiteral("Relatório dos Tipos de Unidade"));
    separador(m);
    janela(m, QStringLiteral("Unidades"), QStringLiteral("TFrm_Unidades"));
    relatorio(m, QStringLiteral("Relatório das Unidades"));
    separador(m);
    janela(m, QStringLiteral("Setores"), QStringLiteral("TFrm_Setores"));
    relatorio(m, QStringLiteral("Relatório dos Setores"));

    m = topo(QStringLiteral("Fornecedores"));
    janela(m, QStringLiteral("Fornecedores"), QStringLiteral("TFrm_Fornecedores"));
    relatorio(m, QStringLiteral("Relatório dos Fornecedores"));

    m = topo(QStringLiteral("Requisitantes"));
    janela(m, QStringLiteral("Requisitantes"), QStringLiteral("TFrm_Requisitantes"));
    relatorio(m, QStringLiteral("Relatório dos Requisitantes"));

    m = topo(QStringLiteral("Requisições"));
    janela(m, QStringLiteral("Requisições"), QStringLiteral("TFrm_Requisicoes"), Icone::Movimento);
    QAction *relatorioRequisicoes = relatorio(m, QStringLiteral("Relatório das Requisições"));
    // What is pending for whom, and what each sector consumed.
    if (auto *sub = qobject_cast<QMenu *>(relatorioRequisicoes->parent()))
        for (const QString &caption : {QStringLiteral("Requisições Pendentes"), QStringLiteral("Consumo por Setor")}) {
            QAction *a = sub->addAction(figuras::icone(Icone::Relatorio), caption);
            a->setObjectName(nomes.para(caption));
            connect(a, &QAction::triggered, this, [caption] { abertura::abreRelatorio(caption); });
        }

    m = topo(QStringLiteral("Produtos"));
    janela(m, QStringLiteral("Grupos de Produtos"), QStringLiteral("TFrm_GruposProdutos"));
    relatorio(m, QStringLiteral("Relatório dos Grupos de Produtos"));
    separador(m);
    janela(m, QStringLiteral("Produtos"), QStringLiteral("TFrm_Produtos"));
    QAction *relatorioProdutos = relatorio(m, QStringLiteral("Relatório dos Produtos"));
    // The stock reports join the products' report in its sub-menu.
    if (auto *sub = qobject_cast<QMenu *>(relatorioProdutos->parent())) {
        for (const QString &caption :
             {QStringLiteral("Posição do Estoque"), QStringLiteral("Ficha de Estoque"),
              QStringLiteral("Movimentação Mensal do Almoxarifado"),
              QStringLiteral("Movimentação Mensal por Operação e Setor"), QStringLiteral("Reposição"),
              QStringLiteral("Folha de Contagem do Inventário")}) {
            QAction *a = sub->addAction(figuras::icone(Icone::Relatorio), caption);
            a->setObjectName(nomes.para(caption));
            connect(a, &QAction::triggered, this, [caption] { abertura::abreRelatorio(caption); });
        }
    }
    separador(m);
    janela(m, QStringLiteral("Inventário"), QStringLiteral("TFrm_Inventario"), Icone::Movimento);

    m = topo(QStringLiteral("Entradas e Saídas"));
    janela(m, QStringLiteral("Tipos de Operação"), QStringLiteral("TFrm_TipoOperacao"));
    relatorio(m, QStringLiteral("Relatório dos Tipos de Operação"));
    separador(m);
    janela(m, QStringLiteral("Entradas"), QStringLiteral("TFrm_Entradas"), Icone::Movimento);
    relatorio(m, QStringLiteral("Relatório das Entradas"));
    separador(m);
    janela(m, QStringLiteral("Saídas"), QStringLiteral("TFrm_Saidas"), Icone::Movimento);
    relatorio(m, QStringLiteral("Relatório das Saídas"));

    m = topo(QStringLiteral("Usuários"));
    item(m, QStringLiteral("Usuários"), Icone::Usuarios, &TFrm_Principal::Usurios2Click);
    relatorio(m, QStringLiteral("Relatório dos Usuários"));

    m = topo(QStringLiteral("Procedimentos"));
    item(m, QStringLiteral("Atualizar Banco de Dados"), Icone::Banco, &TFrm_Principal::AtualizarBancodeDados1Click);
    item(m, QStringLiteral("Refatoração"), Icone::Refatoracao, &TFrm_Principal::Refatorao1Click);
    separador(m);
    QAction *copia = item(m, QStringLiteral("Cópia de Segurança"), Icone::Banco,
                          [this] { abreProcedimentoAdministrador(QStringLiteral("TFrm_CopiaSeguranca"), this); });
    QAction *restauracao = item(m, QStringLiteral("Restaurar Cópia"), Icone::Banco,
                                [this] { abreProcedimentoAdministrador(QStringLiteral("TFrm_RestaurarCopia"), this); });
    separador(m);
    QAction *historico = item(m, QStringLiteral("Histórico de Alterações"), Icone::Relatorio,
                              [this] { abreProcedimentoAdministrador(QStringLiteral("TFrm_Historico"), this); });
    // Shown as unavailable to whoever may not use them, asked each time the
    // menu opens (the user's level may have changed).
    connect(m, &QMenu::aboutToShow, this, [copia, restauracao, historico] {
        bool administrador = false;
        try {
            administrador = copias::usuarioAdministrador();
        } catch (const std::exception &) {
        }
        copia->setEnabled(administrador);
        restauracao->setEnabled(administrador);
        historico->setEnabled(administrador);
    });

    m = topo(QStringLiteral("Ajuda"));
    item(m, QStringLiteral("Informações on-line"), Icone::Web, &TFrm_Principal::InformaesOnline1Click);

    QAction *sair = barra->addAction(QStringLiteral("Sair"));
    sair->setObjectName(nomes.para(sair->text()));
    connect(sair, &QAction::triggered, this, &TFrm_Principal::Sair1Click);
}

void TFrm_Principal::criaBarraFerramentas()
{
    using figuras::Icone;
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setFixedHeight(49);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->toggleViewAction()->setEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    auto botao = [this](const char *nome, const QString &dica, Icone icone, void (TFrm_Principal::*handler)()) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(nome));
        b->setToolTip(dica);
        b->setIcon(figuras::icone(icone, 32));
        b->setIconSize(QSize(32, 32));
        b->setFixedSize(50, 44);
        b->setAutoRaise(true);
        ToolBar1->addWidget(b);
        connect(b, &QToolButton::clicked, this, handler);
        return b;
    };
    SpeedButton6 = botao("SpeedButton6", QStringLiteral("Usuários"), Icone::Usuarios, &TFrm_Principal::SpeedButton6Click);
    SpeedButton5 = botao("SpeedButton5", QStringLiteral("Calculadora"), Icone::Calculadora,
                         &TFrm_Principal::SpeedButton5Click);
    SpeedButton8 = botao("SpeedButton8", QStringLiteral("Atualiza Banco de Dados"), Icone::Banco,
                         &TFrm_Principal::SpeedButton8Click);
    SpeedButton1 = botao("SpeedButton1", QStringLiteral("Sair do Sistema"), Icone::Sair,
                         &TFrm_Principal::SpeedButton1Click);
}

void TFrm_Principal::iniciaConexao()
{
    TdmPrincipal *dm = dmPrincipal;
    uTotal::PastaSistema = QDir::currentPath();
    dm->Close();

    if (uTotal::ModoOnline) {
        m_textoModo = QStringLiteral("on-line");
        dm->Params[QStringLiteral("User_Name")] = uTotal::UsuarioRemoto;
        // The remote server checks a password: it comes from the settings.
        if (uTotal::SenhaRemota.isEmpty())
            dm->Params.remove(QStringLiteral("Password"));
        else
            dm->Params[QStringLiteral("Password")] = uTotal::SenhaRemota;
        dm->Params[QStringLiteral("Database")] = uTotal::BancoRemoto;
    } else if (uTotal::ModoRede) {
        m_textoModo = QStringLiteral("rede");
        dm->Params[QStringLiteral("Database")] = uTotal::ServidorRede + uTotal::SeparadorServidor
                                                 + QDir::toNativeSeparators(uTotal::PastaSistema + QStringLiteral("/QUORVANE.FDB"));
    } else {
        m_textoModo.clear();
        dm->Params[QStringLiteral("Database")] =
            QDir::toNativeSeparators(uTotal::PastaSistema + QStringLiteral("/QUORVANE.FDB"));
        if (!copias::trataSobras(uTotal::PastaSistema)) {
            aplicacao::Terminate();
            return;
        }
        if (!QFileInfo::exists(uTotal::PastaSistema + QStringLiteral("/QUORVANE.FDB")))
            novobanco::ofereceCriacao(uTotal::PastaSistema, this);
    }
    dm->Params[QStringLiteral("SQLDialect")] = QStringLiteral("3");
    dm->Params[QStringLiteral("ServerCharSet")] = QStringLiteral("WIN1252");
    if (uTotal::LoginNoServidor()) {
        // The login opens the connection with the clerk's own account: no
        // account of the settings file is used (an older file may still
        // name one with its password).
        dm->Params.remove(QStringLiteral("Password"));
        dm->Params[QStringLiteral("User_Name")].clear();
        return;
    }
    dm->PreparaAbertura(trataAbertura);
}

void TFrm_Principal::FormCreate()
{
    setWindowTitle(uTotal::NomeSistema + QStringLiteral(" | ") + uTotal::NomeOrgao);
    LabelAno2->setText(m_textoModo);
}

bool TFrm_Principal::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate) {
        // Run after the activation is complete, not inside it: the login is a
        // modal window with its own event loop.
        QTimer::singleShot(0, this, &TFrm_Principal::FormActivate);
    }
    return QMainWindow::event(e);
}

bool TFrm_Principal::eventFilter(QObject *watched, QEvent *e)
{
    // The login has painted: the engine loads and what the login hides is
    // made now, behind it, while the user types.
    if (e->type() == QEvent::Paint && watched == Frm_Senha.data()) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            if (dmPrincipal)
                dmPrincipal->IniciaAbertura();
            completaJanela();
        });
    }
    return QMainWindow::eventFilter(watched, e);
}

void TFrm_Principal::FormActivate()
{
    uTotal::ConfiguraDatas();
    const bool semLogin = uTotal::LoginRealizado || m_emLogin || aplicacao::Terminated();
    if (semLogin) {
        if (dmPrincipal)
            dmPrincipal->IniciaAbertura();
        completaJanela();
    }
    if (calendario) {
        calendario->setLocale(QLocale());
        calendario->setSelectedDate(QDate::currentDate());
        calendario->showToday();
    }
    if (semLogin)
        return;
    m_emLogin = true;
    try {
        if (!Frm_Senha)
            Frm_Senha = new TFrm_Senha(this);
        Frm_Senha->installEventFilter(this);
        Frm_Senha->exec();
    } catch (const std::exception &e) {
        aplicacao::mostraErro(e);
    }
    if (Frm_Senha) {
        Frm_Senha->close();
        delete Frm_Senha.data();
    }
    m_emLogin = false;
    uTotal::LoginRealizado = true;
    completaJanela();
    copiadodia::avisaFalhaPendente();
}

void TFrm_Principal::abreJanela(const QString &classe)
{
    abertura::abre(classe, this, true);
}

// Users and the database procedures end the program after their window
// closes, so that the next start sees the new data. A window class that this
// build does not have yet does nothing at all.
void TFrm_Principal::abreEReinicia(const QString &classe, bool ativa, const QString &aviso)
{
    if (!abertura::janelaExiste(classe))
        return;
    esperaCopiaDoDia();
    abertura::abreEReinicia(classe, this, ativa, aviso);
}

void TFrm_Principal::Usurios2Click()
{
    // Through a server only an administrator's account may read the users
    // and manage their accounts.
    if (uTotal::LoginNoServidor()) {
        bool administrador = false;
        try {
            administrador = copias::usuarioAdministrador();
        } catch (const std::exception &e) {
            aplicacao::mostraErro(e);
            return;
        }
        if (!administrador) {
            mensagens::informacao(QStringLiteral("Atenção, somente administradores podem usar este procedimento."));
            return;
        }
    }
    abreEReinicia(QStringLiteral("TFrm_Usuarios"), true, kAvisoUsuarios.arg(uTotal::NomeSistema));
}

void TFrm_Principal::AtualizarBancodeDados1Click()
{
    abreEReinicia(QStringLiteral("TFrm_AtualizarBanco"), false, kAvisoDados.arg(uTotal::NomeSistema));
}

void TFrm_Principal::Refatorao1Click()
{
    abreEReinicia(QStringLiteral("TFrm_AtualizarBanco2"), false, kAvisoDados.arg(uTotal::NomeSistema));
}

void TFrm_Principal::InformaesOnline1Click()
{
    QDesktopServices::openUrl(QUrl(uTotal::EnderecoInformacoes));
}

void TFrm_Principal::Sair1Click()
{
    close();
}

void TFrm_Principal::SpeedButton1Click()
{
    Sair1Click();
}

void TFrm_Principal::SpeedButton6Click()
{
    Usurios2Click();
}

void TFrm_Principal::SpeedButton8Click()
{
    AtualizarBancodeDados1Click();
}

QStringList TFrm_Principal::comandoCalculadora()
{
    if (!uTotal::ComandoCalculadora.trimmed().isEmpty())
        return QProcess::splitCommand(uTotal::ComandoCalculadora);
    for (const char *nome : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
        const QString caminho = QStandardPaths::findExecutable(QLatin1String(nome));
        if (!caminho.isEmpty())
            return {caminho};
    }
    return {};
}

bool TFrm_Principal::calculadoraAberta() const
{
    if (m_pidCalculadora <= 0)
        return false;
#if defined(Q_OS_UNIX)
    if (::kill(pid_t(m_pidCalculadora), 0) != 0 && errno != EPERM)
        return false;
    // Where nobody reaps it, an ended calculator lingers as a zombie.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pidCalculadora));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray linha = stat.readAll();
        const qsizetype fim = linha.lastIndexOf(')');
        if (fim >= 0 && fim + 2 < linha.size() && linha.at(fim + 2) == 'Z')
            return false;
    }
    return true;
#elif defined(Q_OS_WIN)
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, DWORD(m_pidCalculadora));
    if (!h)
        return false;
    const bool viva = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return viva;
#else
    return false;
#endif
}

// Only one calculator started here at a time; none installed gets the same notice.
void TFrm_Principal::SpeedButton5Click()
{
    if (calculadoraAberta()) {
        mensagens::informacao(kSemCalculadora);
        return;
    }
    const QStringList comando = comandoCalculadora();
    qint64 pid = 0;
    if (comando.isEmpty() || !QProcess::startDetached(comando.first(), comando.mid(1), QString(), &pid)) {
        m_pidCalculadora = 0;
        mensagens::informacao(kSemCalculadora);
        return;
    }
    m_pidCalculadora = pid;
}

void TFrm_Principal::closeEvent(QCloseEvent *event)
{
    // Ending through a restart notice or the login asks nothing.
    if (aplicacao::Terminated()) {
        event->accept();
        return;
    }
    if (!mensagens::pergunta(QStringLiteral("Deseja sair do sistema?"), uTotal::NomeSistema, true)) {
        event->ignore();
        return;
    }
    event->accept();
    if (Frm_Principal == this)
        Frm_Principal = nullptr;
    deleteLater();
}

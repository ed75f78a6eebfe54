// The main window: its menu tree, tool bar, opening of the child windows and
// reports, the restart notices, the exit question, calculator and web page.
#include "support/platform/TesteMain.h"
#include "app/ApoioApp.h"
#include "app/Figuras.h"
#include "app/Frm_Senha.h"
#include "support/QuandoAbrir.h"
#include "support/platform/ScriptedMessages.h"

#include <QCalendarWidget>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <signal.h>

using apoio::Ambiente;
using apoio::registro;

namespace {

// The menu as the window must show it, top to bottom.
const QStringList kArvore = {
    QStringLiteral("Órgão"),
    QStringLiteral("Órgão > Órgão"),
    QStringLiteral("Órgão > Relatórios"),
    QStringLiteral("Órgão > Relatórios > Relatório do Órgão"),
    QStringLiteral("Unidades"),
    QStringLiteral("Unidades > Tipos de Unidade"),
    QStringLiteral("Unidades > Relatórios"),
    QStringLiteral("Unidades > Relatórios > Relatório dos Tipos de Unidade"),
    QStringLiteral("Unidades > -"),
    QStringLiteral("Unidades > Unidades"),
    QStringLiteral("Unidades > Relatórios"),
    QStringLiteral("Unidades > Relatórios > Relatório das Unidades"),
    QStringLiteral("Unidades > -"),
    QStringLiteral("Unidades > Setores"),
    QStringLiteral("Unidades > Relatórios"),
    QStringLiteral("Unidades > Relatórios > Relatório dos Setores"),
    QStringLiteral("Fornecedores"),
    QStringLiteral("Fornecedores > Fornecedores"),
    QStringLiteral("Fornecedores > Relatórios"),
    QStringLiteral("Fornecedores > Relatórios > Relatório dos Fornecedores"),
    QStringLiteral("Requisitantes"),
    QStringLiteral("Requisitantes > Requisitantes"),
    QStringLiteral("Requisitantes > Relatórios"),
    QStringLiteral("Requisitantes > Relatórios > Relatório dos Requisitantes"),
    QStringLiteral("Requisições"),
    QStringLiteral("Requisições > Requisições"),
    QStringLiteral("Requisições > Relatórios"),
    QStringLiteral("Requisições > Relatórios > Relatório das Requisições"),
    QStringLiteral("Requisições > Relatórios > Requisições Pendentes"),
    QStringLiteral("Requisições > Relatórios > Consumo por Setor"),
    QStringLiteral("Produtos"),
    QStringLiteral("Produtos > Grupos de Produtos"),
    QStringLiteral("Produtos > Relatórios"),
    QStringLiteral("Produtos > Relatórios > Relatório dos Grupos de Produtos"),
    QStringLiteral("Produtos > -"),
    QStringLiteral("Produtos > Produtos"),
    QStringLiteral("Produtos > Relatórios"),
    QStringLiteral("Produtos > Relatórios > Relatório dos Produtos"),
    QStringLiteral("Produtos > Relatórios > Posição do Estoque"),
    QStringLiteral("Produtos > Relatórios > Ficha de Estoque"),
    QStringLiteral("Produtos > Relatórios > Movimentação Mensal do Almoxarifado"),
    QStringLiteral("Produtos > Relatórios > Movimentação Mensal por Operação e Setor"),
    QStringLiteral("Produtos > Relatórios > Reposição"),
    QStringLiteral("Produtos > Relatórios > Folha de Contagem do Inventário"),
    QStringLiteral("Produtos > -"),
    QStringLiteral("Produtos > Inventário"),
    QStringLiteral("Entradas e Saídas"),
    QStringLiteral("Entradas e Saídas > Tipos de Operação"),
    QStringLiteral("Entradas e Saídas > Relatórios"),
    QStringLiteral("Entradas e Saídas > Relatórios > Relatório dos Tipos de Operação"),
    QStringLiteral("Entradas e Saídas > -"),
    QStringLiteral("Entradas e Saídas > Entradas"),
    QStringLiteral("Entradas e Saídas > Relatórios"),
    QStringLiteral("Entradas e Saídas > Relatórios > Relatório das Entradas"),
    QStringLiteral("Entradas e Saídas > -"),
    QStringLiteral("Entradas e Saídas > Saídas"),
    QStringLiteral("Entradas e Saídas > Relatórios"),
    QStringLiteral("Entradas e Saídas > Relatórios > Relatório das Saídas"),
    QStringLiteral("Usuários"),
    QStringLiteral("Usuários > Usuários"),
    QStringLiteral("Usuários > Relatórios"),
    QStringLiteral("Usuários > Relatórios > Relatório dos Usuários"),
    QStringLiteral("Procedimentos"),
    QStringLiteral("Procedimentos > Atualizar Banco de Dados"),
    QStringLiteral("Procedimentos > Refatoração"),
    QStringLiteral("Procedimentos > -"),
    QStringLiteral("Procedimentos > Cópia de Segurança"),
    QStringLiteral("Procedimentos > Restaurar Cópia"),
    QStringLiteral("Procedimentos > -"),
    QStringLiteral("Procedimentos > Histórico de Alterações"),
    QStringLiteral("Ajuda"),
    QStringLiteral("Ajuda > Informações on-line"),
    QStringLiteral("Sair"),
};

// The child window classes that init registers as test windows and cleanup removes again, thirteen
// in all. Each is opened by one menu item listed in itensDoMenu_data. TFrm_Usuarios is left out on
// purpose, since it belongs with the windows that restart the program.
const QStringList kJanelas = {
    QStringLiteral("TFrm_Orgao"),         QStringLiteral("TFrm_TipoUnidade"),   QStringLiteral("TFrm_Unidades"),
    QStringLiteral("TFrm_Setores"),       QStringLiteral("TFrm_Fornecedores"),  QStringLiteral("TFrm_Requisitantes"),
    QStringLiteral("TFrm_Requisicoes"),   QStringLiteral("TFrm_GruposProdutos"), QStringLiteral("TFrm_Produtos"),
    QStringLiteral("TFrm_TipoOperacao"),  QStringLiteral("TFrm_Entradas"),      QStringLiteral("TFrm_Saidas"),
    QStringLiteral("TFrm_Inventario"),
};
// The windows whose opening ends in a restart notice. init does not register them, so reinicio
// registers the one it needs and reinicioSemJanelaNaoFazNada relies on none of them existing.
// cleanup removes them together with kJanelas.
const QStringList kReiniciam = {QStringLiteral("TFrm_Usuarios"), QStringLiteral("TFrm_AtualizarBanco"),
                                QStringLiteral("TFrm_AtualizarBanco2")};

// The text reinicio expects in the last message box when the row opens TFrm_Usuarios, whether from
// the menu or from SpeedButton6.
QString avisoUsuarios()
{
    return QStringLiteral("Atenção, para atualização dos dados dos Usuários, o Brivant Quorvane - 2019 será reiniciado.");
}
// The text reinicio expects in the last message box for both TFrm_AtualizarBanco and
// TFrm_AtualizarBanco2.
QString avisoDados()
{
    return QStringLiteral("Atenção, para atualização dos dados, o Brivant Quorvane - 2019 será reiniciado.");
}

// Delivers pending deleteLater requests at once. sair can then check its QPointer right after the
// exit question: a main window closed with Sim is already destroyed, instead of waiting for an
// event loop that the test never runs.
void processaExclusoes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Receives the addresses the program asks the desktop to open.
class Navegador : public QObject
{
    Q_OBJECT
public:
    // Every address received, in order. informacoesOnline expects exactly one.
    QList<QUrl> abertos;
public slots:
    // QDesktopServices::setUrlHandler names this slot by the string "abre". The name and the const
    // QUrl& parameter must stay as they are, or the handler is never called.
    void abre(const QUrl &url) { abertos << url; }
};

// init and cleanup run around every test function. Each test therefore starts with a fresh
// registry and no windows registered by an earlier test, and it builds its own Ambiente.
class TestPrincipal : public QObject
{
    Q_OBJECT

private slots:
    // Clears the shared state and the registry. It then registers a test window for each class in
    // kJanelas and a test report for each menu line under a Relatórios submenu. For example,
    // "Produtos > Relatórios > Ficha de Estoque" registers the report "Ficha de Estoque", because
    // section(" > ", -1) keeps only the last part.
    void init()
    {
        testing::resetSharedState();
        registro() = {};
        for (const QString &c : kJanelas)
            apoio::registraJanelaTeste(c);
        for (const QString &linha : kArvore)
            if (linha.contains(QStringLiteral("Relatórios > ")))
                apoio::registraRelatorioTeste(linha.section(QStringLiteral(" > "), -1));
    }
    // Removes every window a test may have registered, including the kReiniciam ones from reinicio
    // and TFrm_Falha from erroNaJanelaAindaADestroi. The application state is then reset, so a
    // terminated program does not carry over into the next test.
    void cleanup()
    {
        for (const QString &c : kJanelas + kReiniciam)
            abertura::removeJanela(c);
        abertura::removeJanela(QStringLiteral("TFrm_Falha"));
        aplicacao::reset();
    }

    void janela();
    void marGuardado();
    void calendarioAtrasDoLogin();
    void arvoreDoMenu();
    void itensDoMenu_data();
    void itensDoMenu();
    void mesmaJanelaDuasVezesAbreNovaJanela();
    void erroNaJanelaAindaADestroi();
    void reinicio_data();
    void reinicio();
    void reinicioSemJanelaNaoFazNada();
    void sair_data();
    void sair();
    void calculadora();
    void calculadoraPadraoNoPath();
    void informacoesOnline();
};

// Checks the main window's static layout before it is shown. It then checks what exists only after
// the first activation: the calendar, the sea background drawn at the client area's size, and the
// centred ship picture.
void TestPrincipal::janela()
{
    Ambiente amb;
    TFrm_Principal *p = amb.principal;
    // The window may be minimised but has no maximise button.
    QVERIFY(p->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(p->windowFlags() & Qt::WindowMaximizeButtonHint));

    QCOMPARE(p->ToolBar1->objectName(), QStringLiteral("ToolBar1"));
    QCOMPARE(p->ToolBar1->height(), 49);
    // The order here must match the order of the tool bar's actions, and each button's tool tip is
    // checked against its label.
    const QList<std::pair<QToolButton *, QString>> botoes = {{p->SpeedButton6, QStringLiteral("Usuários")},
                                                             {p->SpeedButton5, QStringLiteral("Calculadora")},
                                                             {p->SpeedButton8, QStringLiteral("Atualiza Banco de Dados")},
                                                             {p->SpeedButton1, QStringLiteral("Sair do Sistema")}};
    const QList<QAction *> acoes = p->ToolBar1->actions();
    QCOMPARE(acoes.size(), botoes.size());
    for (int i = 0; i < botoes.size(); ++i) {
        QToolButton *b = botoes.at(i).first;
        // widgetForAction must return the button itself, so the bar holds exactly these four
        // buttons in this order and nothing else.
        QCOMPARE(p->ToolBar1->widgetForAction(acoes.at(i)), static_cast<QWidget *>(b));
        QCOMPARE(b->toolTip(), botoes.at(i).second);
        QCOMPARE(b->size(), QSize(50, 44));
        QVERIFY(!b->icon().isNull());
    }
    // The button must carry its object name. reinicio finds SpeedButton6 and SpeedButton8 by name
    // with findChild.
    QCOMPARE(p->findChild<QToolButton *>(QStringLiteral("SpeedButton5")), p->SpeedButton5);

    QCOMPARE(p->LabelAno2->font().pixelSize(), 33);
    QVERIFY(p->LabelAno2->font().bold());
    QVERIFY(p->LabelAno2->font().underline());
    QVERIFY(p->LabelAno2->alignment() & Qt::AlignHCenter);
    QVERIFY(!p->Image1->pixmap().isNull());
    // The calendar is made at the first activation (behind the login).
    QVERIFY(!p->calendario);

    // Set before show, so the activation below finds no pending login window.
    uTotal::LoginRealizado = true;  // no login over the window
    p->resize(1200, 800);
    p->show();
    QVERIFY(QTest::qWaitForWindowExposed(p));
    QApplication::setActiveWindow(p);
    // Polled because the calendar is created only after the activation is processed by the event
    // loop, not inside setActiveWindow.
    QTRY_VERIFY(p->calendario);
    QCOMPARE(p->calendario->objectName(), QStringLiteral("calendario"));
    QCOMPARE(p->calendario->width(), 278);
    QCOMPARE(p->calendario->selectedDate(), QDate::currentDate());
    // Image2 must fill its parent exactly. That parent's size is also the size the sea is drawn at
    // in the comparison below.
    QWidget *area = p->Image2->parentWidget();
    QCOMPARE(p->Image2->geometry(), area->rect());
    // The sea is drawn at the size it is shown, not scaled from another.
    const QImage visto = p->Image2->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(visto.size(), area->size());
    QVERIFY(visto == figuras::fundoMar(area->size()).toImage().convertToFormat(QImage::Format_RGB32));
    QCOMPARE(p->Image1->size(), p->Image1->pixmap().size());
    // The ship must be centred in the area. A tolerance of 2 pixels in Manhattan distance allows
    // for rounding when the area or picture has an odd size.
    QVERIFY((p->Image1->geometry().center() - area->rect().center()).manhattanLength() <= 2);
    // The calendar sits at the right edge of the client area.
    QCOMPARE(p->calendario->geometry().right(), p->centralWidget()->rect().right());
    // Hidden so that the next test does not start with a visible main window.
    p->hide();
}

// The pictures kept between starts read back as drawn; a damaged copy is
// drawn again and replaced.
void TestPrincipal::marGuardado()
{
    // XDG_CACHE_HOME is pointed at a temporary folder so that the kept pictures land at a known
    // path. The previous value is put back at the end, or the variable is unset if it had none.
    QTemporaryDir cache;
    const QByteArray anterior = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QSize tamanho(333, 222);
    const QImage desenhada = figuras::fundoMar(tamanho).toImage().convertToFormat(QImage::Format_RGB32);
    // The file name holds the picture size and the format. At four bytes per RGB32 pixel, the
    // expected file size is 333 × 222 × 4 = 295704 bytes.
    const QString arquivo = cache.path() + QStringLiteral("/quorvane/mar-2-333x222.rgb32");
    auto lida = [&] { return figuras::fundoMarGuardado(tamanho).toImage().convertToFormat(QImage::Format_RGB32); };

    // The first call finds no file, so it draws the picture and writes it.
    QVERIFY(lida() == desenhada);  // drawn, and kept
    QCOMPARE(QFileInfo(arquivo).size(), qint64(333) * 222 * 4);
    QVERIFY(lida() == desenhada);  // read back
    QFile f(arquivo);
    // Cut to 1000 bytes, far short of 295704. The next read must reject this size, draw the
    // picture again and rewrite the full file, which the size check below confirms.
    QVERIFY(f.resize(1000));  // half a file: not used
    QVERIFY(lida() == desenhada);
    QCOMPARE(QFileInfo(arquivo).size(), qint64(333) * 222 * 4);
    // The ship, with its transparent corners.
    const QImage navio = figuras::navio().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Loaded twice: the first call draws and stores the picture, and the second reads the stored
    // copy. Both must equal the freshly drawn ship.
    for (int vez = 0; vez < 2; ++vez)
        QVERIFY(figuras::navioGuardado().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) == navio);
    QVERIFY(QFileInfo::exists(cache.path() + QStringLiteral("/quorvane/navio-1-360x360.argb32p")));
    // The top-left corner is fully transparent. The equality above shows the stored premultiplied
    // copy keeps that transparency.
    QCOMPARE(qAlpha(navio.pixel(0, 0)), 0);
    if (anterior.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", anterior);
}

// Whether the main window had its calendar when the login first painted.
class PrimeiraPinturaDoLogin : public QObject
{
public:
    // Set on the first matching paint only, so later repaints do not overwrite what was recorded.
    bool pintou = false;
    bool haviaCalendario = false;
    // Installed on the application, so it sees every object's events and picks the login by its
    // object name. Frm_Principal may still be null at that moment. Returning false lets the paint
    // reach the login as usual.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!pintou && e->type() == QEvent::Paint && o->objectName() == QLatin1String("Frm_Senha")) {
            pintou = true;
            haviaCalendario = Frm_Principal && Frm_Principal->calendario;
        }
        return false;
    }
};

// The login shows first; the calendar it hides is made once it has painted,
// while it is still open.
void TestPrincipal::calendarioAtrasDoLogin()
{
    // Shows that the calendar does not yet exist when the login first paints, but does exist while
    // the login is still open.
    Ambiente amb;
    testing::ScriptedMessages msgs;
    PrimeiraPinturaDoLogin pintura;
    // Installed before show, so the login's very first paint is caught.
    qApp->installEventFilter(&pintura);
    bool calendarioComLoginAberto = false;
    // Runs while the login is open. qWaitFor keeps the event loop turning until the calendar
    // appears or the wait times out, recording which of the two happened.
    testing::QuandoAbrir<TFrm_Senha> quando([&](TFrm_Senha *) {
        calendarioComLoginAberto = QTest::qWaitFor([&] { return amb.principal->calendario != nullptr; });
    });
    amb.principal->show();
    QApplication::setActiveWindow(amb.principal);
    QTRY_VERIFY(quando.visto);
    // Removed before pintura leaves scope, because the application keeps only a pointer to the
    // filter.
    qApp->removeEventFilter(&pintura);
    QVERIFY(pintura.pintou);
    QVERIFY(!pintura.haviaCalendario);
    QVERIFY(calendarioComLoginAberto);
    QCOMPARE(amb.principal->calendario->selectedDate(), QDate::currentDate());
    amb.principal->hide();
}

// Compares the menus line by line first, so a failure names the first line that differs. The size
// is compared afterwards.
void TestPrincipal::arvoreDoMenu()
{
    Ambiente amb;
    const QStringList atual = apoio::arvoreMenu(amb.principal->menuBar());
    for (int i = 0; i < qMin(atual.size(), kArvore.size()); ++i)
        QCOMPARE(atual.at(i), kArvore.at(i));
    QCOMPARE(atual.size(), kArvore.size());

    // "Sair" is a top-level item without sub-items; every other one has a
    // small icon, separators aside.
    QAction *sair = apoio::acao(amb.principal->menuBar(), QStringLiteral("Sair"));
    QVERIFY(sair && !sair->menu());
    for (int i = 0; i < kArvore.size(); ++i) {
        const QString &linha = kArvore.at(i);
        // Top-level entries (no " > ") and separators (ending in "> -") are not checked for icons.
        if (!linha.contains(QStringLiteral(" > ")) || linha.endsWith(QStringLiteral("> -")))
            continue;
        // Some lines repeat, such as "Unidades > Relatórios". The number of identical earlier
        // lines picks which occurrence to find. For example, that line at index 10 has one earlier
        // copy at index 6, so occurrence 1 is looked up.
        QAction *a = apoio::acao(amb.principal->menuBar(), linha, int(kArvore.mid(0, i).count(linha)));
        QVERIFY2(a, qPrintable(linha));
        QVERIFY2(!a->icon().isNull(), qPrintable(linha));
    }
}

// Window rows leave relatorio empty and report rows leave janela empty, so itensDoMenu expects
// exactly one of the two effects.
void TestPrincipal::itensDoMenu_data()
{
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<QString>("janela");
    QTest::addColumn<QString>("relatorio");

    const QList<std::pair<QString, QString>> janelas = {
        {QStringLiteral("Órgão > Órgão"), QStringLiteral("TFrm_Orgao")},
        {QStringLiteral("Unidades > Tipos de Unidade"), QStringLiteral("TFrm_TipoUnidade")},
        {QStringLiteral("Unidades > Unidades"), QStringLiteral("TFrm_Unidades")},
        {QStringLiteral("Unidades > Setores"), QStringLiteral("TFrm_Setores")},
        {QStringLiteral("Fornecedores > Fornecedores"), QStringLiteral("TFrm_Fornecedores")},
        {QStringLiteral("Requisitantes > Requisitantes"), QStringLiteral("TFrm_Requisitantes")},
        {QStringLiteral("Requisições > Requisições"), QStringLiteral("TFrm_Requisicoes")},
        {QStringLiteral("Produtos > Grupos de Produtos"), QStringLiteral("TFrm_GruposProdutos")},
        {QStringLiteral("Produtos > Produtos"), QStringLiteral("TFrm_Produtos")},
        {QStringLiteral("Produtos > Inventário"), QStringLiteral("TFrm_Inventario")},
        {QStringLiteral("Entradas e Saídas > Tipos de Operação"), QStringLiteral("TFrm_TipoOperacao")},
        {QStringLiteral("Entradas e Saídas > Entradas"), QStringLiteral("TFrm_Entradas")},
        {QStringLiteral("Entradas e Saídas > Saídas"), QStringLiteral("TFrm_Saidas")},
    };
    for (const auto &[caminho, classe] : janelas)
        QTest::newRow(qPrintable(caminho)) << caminho << classe << QString();
    // The report rows follow the same rule init uses to register reports, so every registered
    // report has a row named after its caption.
    for (const QString &linha : kArvore) {
        if (!linha.contains(QStringLiteral("Relatórios > ")))
            continue;
        const QString caption = linha.section(QStringLiteral(" > "), -1);
        // Every report item opens its report, the requisitions' too.
        QTest::newRow(qPrintable(caption)) << linha << QString() << caption;
    }
}

void TestPrincipal::itensDoMenu()
{
    QFETCH(QString, caminho);
    QFETCH(QString, janela);
    QFETCH(QString, relatorio);
    Ambiente amb;
    testing::ScriptedMessages msgs;
    QAction *a = apoio::acao(amb.principal->menuBar(), caminho);
    QVERIFY(a);
    a->trigger();

    // A window row expects that one class opened, activated, created once and destroyed once. A
    // report row expects no window at all.
    const QStringList umaJanela = janela.isEmpty() ? QStringList() : QStringList{janela};
    QCOMPARE(registro().abertas, umaJanela);
    QCOMPARE(registro().ativadas, umaJanela);  // field-state switch pressed before showing
    // Equal created and destroyed counts show the window is destroyed once it closes, and the null
    // reference below shows it is also forgotten.
    QCOMPARE(registro().criadas, umaJanela.size());
    QCOMPARE(registro().destruidas, umaJanela.size());
    if (!janela.isEmpty())
        QVERIFY(abertura::referencia(janela).isNull());
    QCOMPARE(registro().relatorios, relatorio.isEmpty() ? QStringList() : QStringList{relatorio});
    QVERIFY(msgs.boxes.isEmpty());
    QVERIFY(!aplicacao::Terminated());
    QVERIFY(amb.principal);
}

// Triggering the same item twice creates a new window each time rather than reusing one. Both
// windows are destroyed.
void TestPrincipal::mesmaJanelaDuasVezesAbreNovaJanela()
{
    Ambiente amb;
    QAction *a = apoio::acao(amb.principal->menuBar(), QStringLiteral("Produtos > Produtos"));
    a->trigger();
    a->trigger();
    QCOMPARE(registro().abertas, QStringList({QStringLiteral("TFrm_Produtos"), QStringLiteral("TFrm_Produtos")}));
    QCOMPARE(registro().criadas, 2);
    QCOMPARE(registro().destruidas, 2);
}

void TestPrincipal::erroNaJanelaAindaADestroi()
{
    Ambiente amb;
    testing::ScriptedMessages msgs;
    // Registers TFrm_Orgao again with the failure flag set, replacing the healthy registration
    // made in init.
    apoio::registraJanelaTeste(QStringLiteral("TFrm_Orgao"), true);
    apoio::acao(amb.principal->menuBar(), QStringLiteral("Órgão > Órgão"))->trigger();
    QCOMPARE(registro().abertas, QStringList{QStringLiteral("TFrm_Orgao")});
    QCOMPARE(registro().criadas, 1);
    QCOMPARE(registro().destruidas, 1);
    QVERIFY(abertura::referencia(QStringLiteral("TFrm_Orgao")).isNull());
    // The failure surfaces as one error box carrying the test window's text. The program does not
    // terminate.
    QCOMPARE(msgs.boxes.size(), 1);
    QCOMPARE(msgs.boxes.at(0).tipo, mensagens::Tipo::Erro);
    QCOMPARE(msgs.boxes.at(0).texto, QStringLiteral("falha simulada na janela"));
    QVERIFY(!aplicacao::Terminated());

    // The same routine serves any caller; the next opening starts afresh.
    apoio::registraJanelaTeste(QStringLiteral("TFrm_Falha"), true);
    // abertura::abre is called directly here, not through a menu, and it returns 0 for this
    // failing window. The window is still destroyed, which raises the count to 2.
    QCOMPARE(abertura::abre(QStringLiteral("TFrm_Falha"), amb.principal), 0);
    QCOMPARE(registro().destruidas, 2);
    // Registered without the failure flag. The counts are cumulative, so the third opening makes 3
    // created and 3 destroyed. The box count stays at 2, showing that a healthy opening adds no
    // message.
    apoio::registraJanelaTeste(QStringLiteral("TFrm_Orgao"));
    apoio::acao(amb.principal->menuBar(), QStringLiteral("Órgão > Órgão"))->trigger();
    QCOMPARE(registro().criadas, 3);
    QCOMPARE(registro().destruidas, 3);
    QCOMPARE(msgs.boxes.size(), 2);
}

// An origem starting with "SpeedButton" is clicked by object name, and anything else is a menu
// path. ativa is true only for TFrm_Usuarios. falha rows expect an error box before the notice.
void TestPrincipal::reinicio_data()
{
    QTest::addColumn<QString>("origem");  // menu path or tool bar button
    QTest::addColumn<QString>("janela");
    QTest::addColumn<bool>("ativa");
    QTest::addColumn<bool>("falha");
    QTest::addColumn<QString>("aviso");

    QTest::newRow("menu Usuários") << "Usuários > Usuários" << "TFrm_Usuarios" << true << false << avisoUsuarios();
    QTest::newRow("SpeedButton6") << "SpeedButton6" << "TFrm_Usuarios" << true << false << avisoUsuarios();
    QTest::newRow("menu Atualizar Banco de Dados") << "Procedimentos > Atualizar Banco de Dados"
                                                   << "TFrm_AtualizarBanco" << false << false << avisoDados();
    QTest::newRow("SpeedButton8") << "SpeedButton8" << "TFrm_AtualizarBanco" << false << false << avisoDados();
    QTest::newRow("menu Refatoração") << "Procedimentos > Refatoração" << "TFrm_AtualizarBanco2" << false << false
                                      << avisoDados();
    QTest::newRow("Usuários com erro") << "Usuários > Usuários" << "TFrm_Usuarios" << true << true << avisoUsuarios();
    QTest::newRow("SpeedButton8 com erro") << "SpeedButton8" << "TFrm_AtualizarBanco" << false << true << avisoDados();
    QTest::newRow("Refatoração com erro") << "Procedimentos > Refatoração" << "TFrm_AtualizarBanco2" << false << true
                                          << avisoDados();
}

void TestPrincipal::reinicio()
{
    QFETCH(QString, origem);
    QFETCH(QString, janela);
    QFETCH(bool, ativa);
    QFETCH(bool, falha);
    QFETCH(QString, aviso);
    Ambiente amb;
    testing::ScriptedMessages msgs;
    // Any unscripted question would be answered Não. The count at the end shows that no question
    // is asked at all.
    msgs.defaultAnswer = false;
    apoio::registraJanelaTeste(janela, falha);

    if (origem.startsWith(QStringLiteral("SpeedButton")))
        QTest::mouseClick(amb.principal->findChild<QToolButton *>(origem), Qt::LeftButton);
    else
        apoio::acao(amb.principal->menuBar(), origem)->trigger();

    QCOMPARE(registro().abertas, QStringList{janela});
    QCOMPARE(registro().ativadas, ativa ? QStringList{janela} : QStringList());
    QCOMPARE(registro().destruidas, 1);
    QVERIFY(abertura::referencia(janela).isNull());
    // When the window fails, the error comes first and the restart notice still follows, so the
    // restart happens in both cases.
    QCOMPARE(msgs.boxes.size(), falha ? 2 : 1);
    if (falha)
        QCOMPARE(msgs.boxes.first().tipo, mensagens::Tipo::Erro);
    QCOMPARE(msgs.boxes.last().tipo, mensagens::Tipo::Informacao);
    QCOMPARE(msgs.boxes.last().texto, aviso);
    QCOMPARE(msgs.boxes.last().titulo, uTotal::NomeSistema);
    QVERIFY(aplicacao::Terminated());

    // The program ends without the exit question.
    amb.principal->show();
    amb.principal->close();
    // The count is unchanged after close, so closing a terminated program asks nothing.
    QCOMPARE(msgs.boxes.size(), falha ? 2 : 1);
}

// None of the kReiniciam windows is registered here. Every route to them, from the menu and from
// both buttons, must do nothing: no message, no termination and no opened window.
void TestPrincipal::reinicioSemJanelaNaoFazNada()
{
    Ambiente amb;
    testing::ScriptedMessages msgs;
    for (const QString &c : kReiniciam)
        QVERIFY(!abertura::janelaExiste(c));
    apoio::acao(amb.principal->menuBar(), QStringLiteral("Usuários > Usuários"))->trigger();
    apoio::acao(amb.principal->menuBar(), QStringLiteral("Procedimentos > Atualizar Banco de Dados"))->trigger();
    apoio::acao(amb.principal->menuBar(), QStringLiteral("Procedimentos > Refatoração"))->trigger();
    amb.principal->SpeedButton6->click();
    amb.principal->SpeedButton8->click();
    QVERIFY(msgs.boxes.isEmpty());
    QVERIFY(!aplicacao::Terminated());
    QVERIFY(registro().abertas.isEmpty());
}

// Six rows: three ways of leaving, each answered Não and Sim. Row names look like "SpeedButton1,
// Não".
void TestPrincipal::sair_data()
{
    QTest::addColumn<QString>("como");
    QTest::addColumn<bool>("resposta");
    for (const char *como : {"Sair", "SpeedButton1", "fechar a janela"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, Não").arg(QString::fromUtf8(como)))) << QString::fromUtf8(como) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, Sim").arg(QString::fromUtf8(como)))) << QString::fromUtf8(como) << true;
    }
}

void TestPrincipal::sair()
{
    QFETCH(QString, como);
    QFETCH(bool, resposta);
    Ambiente amb;
    testing::ScriptedMessages msgs;
    // One scripted answer. The empty queue checked below proves the exit question consumed exactly
    // that answer.
    msgs.answers = {resposta};
    // A QPointer becomes null when the window is deleted. This is what lets the Sim case prove the
    // window was destroyed.
    QPointer<TFrm_Principal> p = amb.principal.data();
    p->show();
    QVERIFY(QTest::qWaitForWindowExposed(p));

    if (como == QStringLiteral("Sair"))
        apoio::acao(p->menuBar(), QStringLiteral("Sair"))->trigger();
    else if (como == QStringLiteral("SpeedButton1"))
        QTest::mouseClick(p->SpeedButton1, Qt::LeftButton);
    else
        p->close();
    processaExclusoes();

    QCOMPARE(msgs.boxes.size(), 1);
    QCOMPARE(msgs.boxes.at(0).tipo, mensagens::Tipo::Pergunta);
    QCOMPARE(msgs.boxes.at(0).texto, QStringLiteral("Deseja sair do sistema?"));
    QCOMPARE(msgs.boxes.at(0).titulo, uTotal::NomeSistema);
    // Sim is the default button of the exit question.
    QVERIFY(msgs.boxes.at(0).padraoSim);
    QVERIFY(msgs.answers.isEmpty());
    // Even with Sim the program is not terminated. The window is destroyed and Frm_Principal is
    // cleared instead.
    QVERIFY(!aplicacao::Terminated());
    if (resposta) {
        QVERIFY(p.isNull());  // destroyed and forgotten
        QVERIFY(Frm_Principal == nullptr);
    } else {
        QVERIFY(!p.isNull());
        QVERIFY(p->isVisible());
        QCOMPARE(Frm_Principal, p.data());
        // On Não the window stays open and remains the main window. It is hidden here so the next
        // test does not inherit it.
        p->hide();
    }
}

void TestPrincipal::calculadora()
{
    Ambiente amb;
    testing::ScriptedMessages msgs;
    const QString semCalculadora = QStringLiteral("Calculadora não disponível");

    // A command that keeps running for 60 seconds, long enough for the program to still see it
    // running at the second press.
    uTotal::ComandoCalculadora = QStringLiteral("sleep 60");
    amb.principal->SpeedButton5->click();
    QVERIFY(msgs.boxes.isEmpty());
    const qint64 pid = amb.principal->pidCalculadora();
    QVERIFY(pid > 0);
    QVERIFY(amb.principal->calculadoraAberta());

    // A second press while it runs.
    QTest::mouseClick(amb.principal->SpeedButton5, Qt::LeftButton);
    // A second press while the first calculator runs shows the unavailability message and starts
    // nothing new, so the pid is unchanged.
    QCOMPARE(msgs.texts(), QStringList{semCalculadora});
    QCOMPARE(amb.principal->pidCalculadora(), pid);

    // Once it has ended, another can start.
    ::kill(pid_t(pid), SIGTERM);
    QTRY_VERIFY(!amb.principal->calculadoraAberta());
    amb.principal->SpeedButton5->click();
    // Still one box: the new start, with a different pid, adds no message.
    QCOMPARE(msgs.boxes.size(), 1);
    const qint64 segundo = amb.principal->pidCalculadora();
    QVERIFY(segundo > 0 && segundo != pid);
    ::kill(pid_t(segundo), SIGTERM);
    QTRY_VERIFY(!amb.principal->calculadoraAberta());

    // A command that cannot start.
    uTotal::ComandoCalculadora = QStringLiteral("/nao/existe/calculadora");
    amb.principal->SpeedButton5->click();
    QCOMPARE(msgs.texts(), QStringList({semCalculadora, semCalculadora}));
    QVERIFY(!amb.principal->calculadoraAberta());
}

void TestPrincipal::calculadoraPadraoNoPath()
{
    Ambiente amb;
    testing::ScriptedMessages msgs;
    QTemporaryDir bin;
    const QByteArray pathAnterior = qgetenv("PATH");
    // PATH holds only the empty temporary folder. The scope guard puts the old value back even if
    // a check fails.
    qputenv("PATH", bin.path().toLocal8Bit());
    auto restaura = qScopeGuard([&] { qputenv("PATH", pathAnterior); });

    // With no configured command, the program searches PATH for a calculator. The folder is empty
    // here, so the list is empty and the press shows the message.
    uTotal::ComandoCalculadora.clear();
    QVERIFY(TFrm_Principal::comandoCalculadora().isEmpty());
    amb.principal->SpeedButton5->click();
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Calculadora não disponível")});

    // The first of the usual calculators found on the PATH is the one started.
    const QString marca = bin.filePath(QStringLiteral("iniciada"));
    // Each script writes its own name into the marker file. The marker then shows which script was
    // actually started.
    for (const char *nome : {"xcalc", "galculator"}) {
        const QString script = bin.filePath(QLatin1String(nome));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho %1 > '%2'\n").arg(QLatin1String(nome), marca).toUtf8());
        f.close();
        // The execute bit is needed for the PATH search to find the scripts.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Both scripts exist, but only galculator is chosen, so it comes before xcalc in the order the
    // program searches.
    QCOMPARE(TFrm_Principal::comandoCalculadora(), QStringList{bin.filePath(QStringLiteral("galculator"))});
    amb.principal->SpeedButton5->click();
    QCOMPARE(msgs.boxes.size(), 1);
    auto conteudo = [&marca] {
        QFile f(marca);
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    };
    // Polled because the script runs in its own process after the click returns.
    QTRY_COMPARE(conteudo(), QByteArray("galculator"));
}

void TestPrincipal::informacoesOnline()
{
    Ambiente amb;
    testing::ScriptedMessages msgs;
    Navegador navegador;
    // https addresses go to navegador's abre slot instead of the desktop. The guard removes the
    // handler even if a check fails.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &navegador, "abre");
    auto desfaz = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
    // The address includes a query part. The comparison below shows it is opened exactly as
    // configured.
    uTotal::EnderecoInformacoes = QStringLiteral("https://informacoes.exemplo.test/quorvane?x=1");
    const QString antes = amb.principal->windowTitle();
    apoio::acao(amb.principal->menuBar(), QStringLiteral("Ajuda > Informações on-line"))->trigger();
    QCOMPARE(navegador.abertos, QList<QUrl>{QUrl(uTotal::EnderecoInformacoes)});
    QVERIFY(msgs.boxes.isEmpty());
    // Opening the address leaves the window title unchanged and shows no message.
    QCOMPARE(amb.principal->windowTitle(), antes);
    QVERIFY(!aplicacao::Terminated());
}

QUORVANE_TEST_MAIN(TestPrincipal)
#include "test_principal.moc"

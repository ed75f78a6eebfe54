// Start-up and the item window.
//
//   bench_inicio [rounds=7] [products=100000]
//
// Start-up: in the same run and alternating, (a) a fresh process that shows
// a bare QDialog, and (b) the program started on a database folder until
// its login window has painted (QUORVANE_MEDE_INICIO makes it say so on its
// standard output and end there); each timed from the start of the process
// to that line. Goal: (b) within 1.5 times (a).
//
// Item window: opening "&Itens" of an entry (window made, shown and painted)
// with few products and with many. Goal: at most 0.15 s with 100,000
// products, and no growth with their number.
//
// Every figure is the minimum and the median of the rounds. The machine may
// be busy with other work: the ratios, measured side by side, are what
// counts.

#include "app/Abertura.h"
#include "app/uTotal.h"
#include "db/Massa.h"
#include "db/Schema.h"
#include "movements/Movimentos.h"
#include "platform/fb/Connection.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QtTest>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

struct Figura
{
    double minimo = 0;
    double mediana = 0;
};

Figura figura(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return {v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2};
}

// Ends the process once the watched window has painted, saying so first.
class AoPintar : public QObject
{
public:
    explicit AoPintar(QString nome) : m_nome(std::move(nome)) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && o->objectName() == m_nome) {
            std::fputs("pintado\n", stdout);
            std::fflush(stdout);
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QString m_nome;
};

// (a): the smallest Qt Widgets program that shows a dialog.
int dialogoVazio(int argc, char **argv)
{
    QApplication app(argc, argv);
    AoPintar aoPintar(QStringLiteral("dialogo"));
    app.installEventFilter(&aoPintar);
    QDialog d;
    d.setObjectName(QStringLiteral("dialogo"));
    d.setWindowTitle(QStringLiteral("Diálogo"));
    auto *l = new QVBoxLayout(&d);
    l->addWidget(new QLabel(QStringLiteral("Um diálogo vazio"), &d));
    l->addWidget(new QPushButton(QStringLiteral("OK"), &d));
    d.show();
    return app.exec();
}

// Processor time of the children waited for so far (all their threads), in
// milliseconds: on a machine busy with other work it varies much less than
// the elapsed time.
double processadorDosFilhos()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(r.ru_utime) + ms(r.ru_stime);
}

struct Partida
{
    double decorrido = -1;   // ms from starting the process to its line
    double processador = 0;  // ms of processor of the whole process, to its end
};

// Starts the program and waits for its line on standard output; the elapsed
// time is negative when it never came.
Partida cronometra(const QString &programa, const QStringList &argumentos, const QString &pasta,
                   const QProcessEnvironment &ambiente, const QByteArray &linha)
{
    const double cpu0 = processadorDosFilhos();
    QProcess p;
    p.setProgram(programa);
    p.setArguments(argumentos);
    p.setWorkingDirectory(pasta);
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start();
    QByteArray saida;
    double ms = -1;
    while (t.elapsed() < 60000 && p.waitForReadyRead(60000)) {
        saida += p.readAllStandardOutput();
        if (saida.contains(linha)) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
    }
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
    }
    if (ms < 0)
        std::fprintf(stderr, "%s: sem \"%s\"; saída: %s %s\n", qPrintable(programa), linha.constData(),
                     saida.constData(), p.readAllStandardError().constData());
    return {ms, processadorDosFilhos() - cpu0};
}

void inicio(int rodadas, const QString &euMesmo)
{
    QTemporaryDir pasta;
    schema::createDatabaseFile(QDir(pasta.path()).filePath(QStringLiteral("QUORVANE.FDB")),
                               schema::Generation::Current);
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QUORVANE_MEDE_INICIO"), QStringLiteral("1"));
    const QString programa = QStringLiteral(QUORVANE_GUI);

    // One start of each, not counted: file caches warm, and the program's
    // copy of the day made.
    cronometra(euMesmo, {QStringLiteral("--dialogo")}, pasta.path(), ambiente, "pintado");
    cronometra(programa, {}, pasta.path(), ambiente, "login pintado");

    std::vector<double> dialogo, login, cpuDialogo, cpuLogin;
    for (int i = 0; i < rodadas; ++i) {
        const Partida a = cronometra(euMesmo, {QStringLiteral("--dialogo")}, pasta.path(), ambiente, "pintado");
        const Partida b = cronometra(programa, {}, pasta.path(), ambiente, "login pintado");
        if (a.decorrido < 0 || b.decorrido < 0)
            return;
        dialogo.push_back(a.decorrido);
        login.push_back(b.decorrido);
        cpuDialogo.push_back(a.processador);
        cpuLogin.push_back(b.processador);
    }
    const Figura a = figura(dialogo), b = figura(login), ca = figura(cpuDialogo), cb = figura(cpuLogin);
    std::printf("RESULT|Start to login window painted (min / median)|%.1f / %.1f ms|"
                "a bare Qt Widgets dialog, fresh process: %.1f / %.1f ms|%.2f / %.2f|<= 1.5x\n",
                b.minimo, b.mediana, a.minimo, a.mediana, b.minimo / a.minimo, b.mediana / a.mediana);
    // Whole processes (the program's ends right after its login has painted).
    std::printf("RESULT|Start to login painted, processor time (min / median)|%.1f / %.1f ms|"
                "the bare dialog's process: %.1f / %.1f ms|%.2f / %.2f|<= 1.5x\n",
                cb.minimo, cb.mediana, ca.minimo, ca.mediana, cb.minimo / ca.minimo, cb.mediana / ca.mediana);
    std::fflush(stdout);
}

// Milliseconds to make the item window, show it and have it painted.
double abreItens()
{
    QElapsedTimer t;
    t.start();
    auto *w = new TFrm_Entradas_Itens();
    if (auto *b = w->findChild<QAbstractButton *>(QStringLiteral("Botao_AtivaDesativa")))
        b->click();
    bool pintada = false;
    struct Vigia : QObject
    {
        bool *pintada;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                *pintada = true;
            return false;
        }
    } vigia;
    vigia.pintada = &pintada;
    w->installEventFilter(&vigia);
    w->show();
    while (!pintada && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = t.nsecsElapsed() / 1e6;
    w->removeEventFilter(&vigia);
    delete w;
    QCoreApplication::processEvents();
    return ms;
}

struct CaixaProduto
{
    std::vector<double> tecla, lista;
};

// In a new item window, after "&Novo": the first letter typed into the
// product box until the box shows its product, and its drop-down opened
// until shown and painted (elapsed ms of each).
void mede(CaixaProduto &m)
{
    auto w = std::make_unique<TFrm_Entradas_Itens>();
    if (auto *b = w->findChild<QAbstractButton *>(QStringLiteral("Botao_AtivaDesativa")))
        b->click();
    w->show();
    QApplication::setActiveWindow(w.get());
    QTest::qWaitForWindowExposed(w.get());
    QCoreApplication::processEvents();
    w->findChild<QAbstractButton *>(QStringLiteral("Botao_Novo"))->click();
    QCoreApplication::processEvents();
    auto *caixa = w->findChild<QComboBox *>(QStringLiteral("C91J"));
    caixa->setFocus();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    QTest::keyClick(caixa, Qt::Key_P);
    QCoreApplication::processEvents();
    m.tecla.push_back(t.nsecsElapsed() / 1e6);
    t.restart();
    caixa->showPopup();
    QCoreApplication::processEvents();
    m.lista.push_back(t.nsecsElapsed() / 1e6);
    caixa->hidePopup();
    w->findChild<QAbstractButton *>(QStringLiteral("Botao_Cancelar"))->click();
    QCoreApplication::processEvents();
}

void itens(int rodadas, int produtos)
{
    for (const int n : {10, produtos}) {
        testing::TestDatabase db;
        massa::Tamanho tamanho;
        tamanho.produtos = n;
        tamanho.linhas = 50;
        tamanho.linhasProdutoUm = 5;
        tamanho.anos = 1;
        massa::gera(db.connection(), tamanho);
        uTotal::RegistroMovimento = db.connection()
                                        .select(QStringLiteral("SELECT MIN(I_REGISTRO) FROM ENTRADAS"))
                                        .at(0, 0)
                                        .toString();
        abreItens();  // not counted: the statements' first preparation
        std::vector<double> v;
        for (int i = 0; i < rodadas; ++i)
            v.push_back(abreItens());
        const Figura f = figura(v);
        std::printf("RESULT|Open \"&Itens\", %d products (min / median)|%.1f / %.1f ms|—|—|<= 150 ms\n", n,
                    f.minimo, f.mediana);
        std::fflush(stdout);
        if (n != produtos)
            continue;
        // The first item window of the session reads the list and sorts it;
        // the later ones take it from the connection while the products
        // are unchanged.
        CaixaProduto m;
        mede(m);
        const double primeiraTecla = m.tecla.front(), primeiraLista = m.lista.front();
        m = {};
        for (int i = 0; i < rodadas; ++i)
            mede(m);
        const Figura k = figura(m.tecla), l = figura(m.lista);
        std::printf("RESULT|Product box, first key in a new item window, %d products (min / median)|%.1f / %.1f "
                    "ms|—|—|<= 50 ms\n",
                    n, k.minimo, k.mediana);
        std::printf("RESULT|Product box, drop-down opened, %d products (min / median)|%.1f / %.1f ms|—|—|<= 50 ms\n",
                    n, l.minimo, l.mediana);
        std::printf("RESULT|Product box, first key in the session's first item window, %d products (one run)|%.1f "
                    "ms|—|—|—\n",
                    n, primeiraTecla);
        std::printf("RESULT|Product box, drop-down in the session's first item window, %d products (one run)|%.1f "
                    "ms|—|—|—\n",
                    n, primeiraLista);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--dialogo") == 0)
        return dialogoVazio(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rodadas = std::max(5, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7);
    const int produtos = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    inicio(rodadas, QCoreApplication::applicationFilePath());
    abertura::registraTudo();
    itens(rodadas, produtos);
    return 0;
}

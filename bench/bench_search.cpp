// The search page of a register with 100,000 suppliers, on the embedded
// engine: opening it (the list read and shown) against isql-fb fetching the
// same SELECT, and one keystroke in its search box, from the key event to the
// list's current row moved.
//
//   bench_search [rows=100000] [rounds=7]
//
// Prints min / median of the rounds; lines "RESULT|measure|now|anchor|ratio|goal"
// are what scripts/bench.sh gathers.

#include "app/Abertura.h"
#include "app/dmPrincipal.h"
#include "maintenance/Pessoas.h"
#include "platform/widgets/ControlesDados.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Estatistica
{
    double minimo = 0, mediana = 0, maximo = 0;
};

Estatistica resume(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2, v.back()};
}

const char *const SqlLista = "SELECT A.IDFORNECEDOR, UPPER(A.FORNECEDOR) AS FORNECEDOR, A.CPF, A.CNPJ "
                             "FROM FORNECEDORES A ORDER BY A.IDFORNECEDOR";

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int linhas = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    const int rodadas = std::max(5, argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 7);
    testing::TestDatabase db;
    testing::ScriptedMessages msgs;
    abertura::registraTudo();
    QElapsedTimer t;
    t.start();
    db.connection().execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
        "WHILE (I <= %1) DO BEGIN "
        "INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO) VALUES (LPAD(:I, 6, '0'), "
        "'FORNECEDOR ' || LPAD(MOD(:I * 7919, %1), 6, '0'), 'J'); "
        "I = I + 1; END END").arg(linhas));
    std::printf("fill %d rows: %lld ms\n", linhas, t.elapsed());

    // The anchor first, while this process holds no attachment to the file.
    std::vector<double> isql;
    {
        const QString script = db.folder() + QStringLiteral("/lista.sql");
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("SET HEADING OFF;\n") + SqlLista + ";\n");
        f.close();
        db.connection().close();
        for (int i = 0; i < rodadas; ++i) {
            t.restart();
            const int rc = testing::runProcess(QStringLiteral("isql-fb"),
                                               {QStringLiteral("-q"), QStringLiteral("-i"), script,
                                                QStringLiteral("-o"), QStringLiteral("/dev/null"), db.path()});
            isql.push_back(t.nsecsElapsed() / 1e6);
            if (rc != 0) {
                std::printf("isql-fb failed (%d)\n", rc);
                isql.clear();
                break;
            }
        }
        dmPrincipal->Open();
    }

    TFrm_Fornecedores w;
    w.findChild<QPushButton *>(QStringLiteral("Botao_AtivaDesativa"))->click();
    w.show();
    QApplication::setActiveWindow(&w);
    QTest::qWaitForWindowActive(&w);
    auto *paginas = w.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    QWidget *pesquisa = w.findChild<QWidget *>(QStringLiteral("TabPesquisaS"));
    std::vector<double> abrir;
    for (int i = 0; i < rodadas; ++i) {
        paginas->setCurrentIndex(0);
        w.cdsPesquisa()->fecha();
        QApplication::processEvents();
        t.restart();
        paginas->setCurrentWidget(pesquisa);
        QApplication::processEvents();  // painted
        abrir.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("search list: %d rows\n", w.cdsPesquisa()->quantidade());

    // Keystrokes: names typed letter by letter into the box of the name column.
    emit w.findChild<controles::Grade *>(QStringLiteral("DBGrid1"))->tituloClicado(1);
    auto *procura = w.findChild<QLineEdit *>(QStringLiteral("Procura"));
    qint64 mudou = 0;
    QElapsedTimer relogio;
    relogio.start();
    QObject::connect(w.cdsPesquisa(), &dados::RecordSet::linhaMudou, [&] { mudou = relogio.nsecsElapsed(); });
    std::vector<double> teclas;
    auto *rng = QRandomGenerator::global();
    for (int i = 0; i < 40; ++i) {
        procura->clear();
        const QString alvo = QStringLiteral("FORNECEDOR ") + QString::number(rng->bounded(linhas)).rightJustified(6, '0');
        for (QChar ch : alvo) {
            mudou = 0;
            const qint64 antes = relogio.nsecsElapsed();
            QTest::keyClick(procura, ch.toLatin1());
            const qint64 fim = mudou ? mudou : relogio.nsecsElapsed();
            teclas.push_back((fim - antes) / 1e6);
        }
    }
    w.findChild<QPushButton *>(QStringLiteral("Botao_Fechar"))->click();

    const Estatistica a = resume(abrir);
    const Estatistica k = resume(teclas);
    std::printf("open the search tab: min %.0f ms, median %.0f ms\n", a.minimo, a.mediana);
    if (!isql.empty()) {
        const Estatistica i = resume(isql);
        std::printf("isql-fb, same SELECT: min %.0f ms, median %.0f ms\n", i.minimo, i.mediana);
        std::printf("RESULT|Open the search tab, %d suppliers (min / median)|%.0f / %.0f ms|isql-fb fetching the "
                    "same SELECT: %.0f / %.0f ms|%.2f / %.2f|≤ 1.3×\n",
                    linhas, a.minimo, a.mediana, i.minimo, i.mediana, a.minimo / i.minimo, a.mediana / i.mediana);
    } else {
        std::printf("RESULT|Open the search tab, %d suppliers (min / median)|%.0f / %.0f ms|isql-fb: skipped (did "
                    "not run)|—|≤ 1.3×\n",
                    linhas, a.minimo, a.mediana);
    }
    std::printf("RESULT|One search keystroke, key event to current row, %d rows (min / median / max of %zu)|%.3f / "
                "%.3f / %.3f ms|—|—|≤ 1 ms\n",
                linhas, teclas.size(), k.minimo, k.mediana, k.maximo);
    return 0;
}

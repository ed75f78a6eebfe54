// The search page of a register with 100,000 suppliers, on the embedded
// engine: opening it (the list read and shown) against a bare fetch of the
// same SELECT through fbclient in this process (prepared once, every row
// fetched into the client's buffer), program and anchor alternated round by
// round, elapsed and processor time; and one keystroke in its search box,
// from the key event to the list's current row moved.
//
//   bench_search [rows=100000] [rounds=7]
//
// Prints min / median of the rounds; lines "RESULT|measure|now|anchor|ratio|goal"
// are what scripts/bench.sh gathers.

#include "Medicao.h"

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

using medicao::Estatistica;
using medicao::resume;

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

    medicao::Cru cru(db.path());
    cru.prepara(SqlLista);

    TFrm_Fornecedores w;
    w.findChild<QPushButton *>(QStringLiteral("Botao_AtivaDesativa"))->click();
    w.show();
    QApplication::setActiveWindow(&w);
    QTest::qWaitForWindowActive(&w);
    auto *paginas = w.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    QWidget *pesquisa = w.findChild<QWidget *>(QStringLiteral("TabPesquisaS"));
    std::vector<double> abrir, abrirCpu, cruT, cruCpu;
    long lidas = 0;
    for (int i = 0; i < rodadas + 1; ++i) {
        paginas->setCurrentIndex(0);
        w.cdsPesquisa()->fecha();
        QApplication::processEvents();
        {
            medicao::Rodada r;
            paginas->setCurrentWidget(pesquisa);
            QApplication::processEvents();  // painted
            r.fim(abrir, abrirCpu);
        }
        {
            medicao::Rodada r;
            lidas = cru.busca();
            r.fim(cruT, cruCpu);
        }
        if (i == 0) {  // round 0 warms both
            abrir.clear();
            abrirCpu.clear();
            cruT.clear();
            cruCpu.clear();
        }
    }
    std::printf("bare fetch: %ld rows\n", lidas);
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

    const Estatistica k = resume(teclas);
    const char *ancora = "bare fetch of the same SELECT through fbclient, prepared once, same process";
    char medida[160];
    std::snprintf(medida, sizeof medida, "Open the search tab, %d suppliers, elapsed", linhas);
    medicao::imprimeResultado(medida, "ms", resume(abrir), ancora, resume(cruT), "≤ 1.1×");
    std::snprintf(medida, sizeof medida, "Open the search tab, %d suppliers, processor", linhas);
    medicao::imprimeResultado(medida, "ms", resume(abrirCpu), ancora, resume(cruCpu), "≤ 1.1×");
    std::printf("RESULT|One search keystroke, key event to current row, %d rows (min / median / max of %zu)|%.3f / "
                "%.3f / %.3f ms|—|—|≤ 1 ms\n",
                linhas, teclas.size(), k.minimo, k.mediana, k.maximo);
    return 0;
}

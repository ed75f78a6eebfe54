// Round trips to the server per user action, in network mode: the requests a
// station sends and waits on, counted by a relay between it and the Firebird
// server on 127.0.0.1 (QUORVANE_TEST_FB_HOST, password in
// QUORVANE_TEST_FB_PASSWORD, as for the tests). Over the internet each costs
// 50-100 ms whatever the machine, so these counts are the figure that
// matters in remote mode. Prints each action's first run (statements
// prepared) and its third (statements kept).
//
//   bench_viagens
//
// Lines "RESULT|measure|now|anchor|ratio|goal" are what scripts/bench.sh
// gathers into its table.

#include "support/Fixture.h"
#include "support/Viagens.h"

#include <QApplication>

#include <cstdio>
#include <functional>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!testing::serverAvailable()) {
        std::printf("RESULT|Round trips|skipped|—|—|no Firebird server on 127.0.0.1\n");
        return 0;
    }
    try {
        testing::CenarioViagens c;
        auto mede = [](const std::function<int()> &acao, int &primeira, int &depois) {
            primeira = acao();
            acao();
            depois = acao();
        };
        int a1, a2, g1, g2, l1, l2, r1, r2;
        mede([&] { return c.abreCadastro(); }, a1, a2);
        mede([&] { return c.gravaCadastro(); }, g1, g2);
        mede([&] { return c.gravaLinha(); }, l1, l2);
        mede([&] { return c.abreRelatorio(); }, r1, r2);
        auto linha = [](const char *medida, int primeira, int depois, const char *meta) {
            std::printf("RESULT|Round trips: %s (first / again)|%d / %d|—|—|%s\n", medida, primeira, depois, meta);
        };
        linha("open a register (suppliers)", a1, a2, "≤ 3 + 1 per fetch batch");
        linha("save a record in a register", g1, g2, "≤ 4");
        linha("save a line in an entry's item window", l1, l2, "≤ 4");
        char rel[96];
        std::snprintf(rel, sizeof rel, "open a report (%d rows)", c.linhasDoRelatorio());
        linha(rel, r1, r2, "—");
    } catch (const std::exception &e) {
        std::printf("RESULT|Round trips|failed|—|—|%s\n", e.what());
        return 1;
    }
    return 0;
}

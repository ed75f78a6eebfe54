// Stock reports benchmark: the stock position and the monthly report over a
// large history against the plain SQL aggregate that sums the same
// quantities and values (what the engine alone needs: through this
// program's client and through isql-fb), and the stock card of one product
// with many movements.
//
//   bench_estoque [products=10000] [lines=1000000] [database to reuse]
//
// The database (made with the same generator as `quorvane-db bulk`) is
// kept when a path is given, so a second run skips the generation. Every
// time is the best (and the median) of five runs. Goals: position and
// monthly report at most 1.5 times the aggregate; the stock card under
// 0.2 s. Lines "RESULT|measure|now|anchor|ratio|goal" are what
// scripts/bench.sh gathers.

#include "db/Massa.h"
#include "db/Schema.h"
#include "movements/Estoque.h"
#include "platform/data/Formatos.h"
#include "platform/fb/Connection.h"
#include "platform/report/Exportacao.h"
#include "reports/RelatoriosEstoque.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// The environment of this process, handed to posix_spawn at 315 so that the spawned command sees
// the same variables, ISC_PASSWORD among them.
extern char **environ;

namespace {

// Processor time of this process and of the children it waited for (the
// embedded engine runs inside this process): on a machine shared with other
// work it varies much less than the elapsed time.
double cpu()
{
    // RUSAGE_CHILDREN counts only children that have ended and been waited for, so an isql-fb run
    // adds its time only once its wait returns.
    rusage eu{}, filhos{};
    getrusage(RUSAGE_SELF, &eu);
    getrusage(RUSAGE_CHILDREN, &filhos);
    auto s = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return s(eu.ru_utime) + s(eu.ru_stime) + s(filhos.ru_utime) + s(filhos.ru_stime);
}

// Both minimums start at 1e99 so that the first round's figure always replaces them through
// std::min; mediana is filled only after all rounds.
struct Tempo
{
    double decorrido = 1e99;
    double processador = 1e99;
    double mediana = 0;  // of the elapsed times
};

// Runs f five times. The minimum elapsed and the minimum processor time are taken separately, so
// they may come from different rounds. The median is the third of the five sorted elapsed times.
Tempo melhorDeTres(const std::function<void()> &f)
{
    Tempo melhor;
    std::vector<double> decorridos;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        const double c0 = cpu();
        t.start();
        f();
        decorridos.push_back(t.nsecsElapsed() / 1e9);
        melhor.decorrido = std::min(melhor.decorrido, decorridos.back());
        melhor.processador = std::min(melhor.processador, cpu() - c0);
    }
    std::sort(decorridos.begin(), decorridos.end());
    // With five values, size() / 2 is 2, the middle one; no averaging is needed for an odd count.
    melhor.mediana = decorridos[decorridos.size() / 2];
    return melhor;
}

// Program and anchor in turn, round by round, so that both meet the same
// moods of a shared machine.
void pareado(const std::function<void()> &programa, const std::function<void()> &ancora, Tempo &tp, Tempo &ta)
{
    // tp and ta are reset below, so a Tempo passed to several calls keeps only the last call's
    // figures (sqlCliente ends with those of the position pairing).
    std::vector<double> dp, da;
    auto roda = [](const std::function<void()> &f, Tempo &t, std::vector<double> &d) {
        QElapsedTimer relogio;
        const double c0 = cpu();
        relogio.start();
        f();
        d.push_back(relogio.nsecsElapsed() / 1e9);
        t.decorrido = std::min(t.decorrido, d.back());
        t.processador = std::min(t.processador, cpu() - c0);
    };
    tp = {};
    ta = {};
    for (int i = 0; i < 5; ++i) {
        roda(programa, tp, dp);
        roda(ancora, ta, da);
    }
    std::sort(dp.begin(), dp.end());
    std::sort(da.begin(), da.end());
    tp.mediana = dp[dp.size() / 2];
    ta.mediana = da[da.size() / 2];
}

void resultado(const char *medida, const Tempo &t, const char *ancora, const Tempo *base, const char *meta)
{
    // Ratios divide now by anchor, first the minimums, then the medians; 1.2 s against 0.8 s
    // prints 1.50.
    if (base)
        std::printf("RESULT|%s (min / median)|%.3f / %.3f s|%s: %.3f / %.3f s|%.2f / %.2f|%s\n", medida, t.decorrido,
                    t.mediana, ancora, base->decorrido, base->mediana, t.decorrido / base->decorrido,
                    t.mediana / base->mediana, meta);
    else
        std::printf("RESULT|%s (min / median)|%.3f / %.3f s|—|—|%s\n", medida, t.decorrido, t.mediana, meta);
}

// Prints elapsed and processor seconds; given a base, the ratios of each to the base's, as elapsed
// / processor.
void linha(const char *nome, const Tempo &t, const Tempo *base = nullptr, const char *obs = "")
{
    std::printf("%-38s %7.3f s decorridos, %7.3f s de processador", nome, t.decorrido, t.processador);
    if (base)
        std::printf("  (%.2fx / %.2fx)", t.decorrido / base->decorrido, t.processador / base->processador);
    std::printf("%s\n", obs);
}

QString agregado(const QDate &ate)
{
    // Entries add their quantity and value, exits subtract their quantity with a NUMERIC(15,2)
    // zero as value; both branches share the cutoff date in ISO form, and the outer query sums per
    // product.
    return QStringLiteral("SELECT P, SUM(Q), SUM(V) FROM ("
                          "SELECT I.I_PRODUTO P, I.N_QUANT Q, I.N_TOTAL V FROM ENTRADAS_ITENS I "
                          "JOIN ENTRADAS D ON D.I_REGISTRO = I.I_REGISTRO WHERE D.D_DATA <= '%1' "
                          "UNION ALL "
                          "SELECT I.I_PRODUTO, -I.N_QUANT, CAST(0 AS NUMERIC(15,2)) FROM SAIDAS_ITENS I "
                          "JOIN SAIDAS D ON D.I_REGISTRO = I.I_REGISTRO WHERE D.D_DATA <= '%1') "
                          "GROUP BY P")
        .arg(ate.toString(Qt::ISODate));
}

// Peak resident memory of a whole command, in MiB (0 when it could not run),
// as GNU time reads it. Not through our own wait4(): a child spawned from this
// process would inherit this process's own high-water mark at its exec.
double picoDeMemoria(const QString &programa, const QStringList &argumentos)
{
    // The directory, and the output file of time in it, are removed when this function returns.
    QTemporaryDir pasta;
    const QString saida = pasta.filePath(QStringLiteral("pico"));
    // These byte arrays own the text argv points into; they must live until posix_spawn has copied
    // the arguments.
    QList<QByteArray> guardados{QByteArrayLiteral("/usr/bin/time"), QByteArrayLiteral("-f"), QByteArrayLiteral("%M"),
                                QByteArrayLiteral("-o"), saida.toLocal8Bit(), programa.toLocal8Bit()};
    for (const QString &a : argumentos)
        guardados << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &b : guardados)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    // The measured command's own output goes to /dev/null; time writes its figure to the -o file,
    // so that output stays apart.
    posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] is the full path of time; a failure to start
    // gives 0.
    const int erro = posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    if (erro != 0)
        return 0;
    int estado = 0;
    // A signal, a wait error or a non-zero exit status all give 0, the value the caller reads as
    // "could not run".
    if (waitpid(pid, &estado, 0) != pid || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
        return 0;
    QFile f(saida);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // %M is in kilobytes: 204800 read from the file gives 200 MiB.
    return f.readAll().trimmed().toDouble() / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, which reads it, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    massa::Tamanho tamanho;
    // Text that is not a number becomes 0 through toInt / toLongLong.
    tamanho.produtos = args.size() > 1 ? args.at(1).toInt() : 10000;
    tamanho.linhas = args.size() > 2 ? args.at(2).toLongLong() : 1000000;
    QTemporaryDir pasta;
    // When a path is given the database lives outside the temporary directory and survives the
    // run; the directory still holds the CSV and scripts.
    const QString banco = args.size() > 3 ? args.at(3) : pasta.filePath(QStringLiteral("ESTOQUE.FDB"));
    fb::ConnectParams params;
    params.database = banco;

    // An existing file is reused as it stands, so the sizes given on the command line do not
    // change it, though they still appear in the result lines.
    if (!QFileInfo::exists(banco)) {
        std::printf("gerando %d produtos e %lld linhas em %s...\n", tamanho.produtos,
                    static_cast<long long>(tamanho.linhas), qPrintable(banco));
        std::fflush(stdout);
        schema::createDatabaseFile(banco, schema::Generation::Current);
        fb::Connection c;
        c.open(params);
        QElapsedTimer t;
        t.start();
        massa::gera(c, tamanho);
        std::printf("geração: %.1f s\n", t.elapsed() / 1000.0);
    }

    // Taken once, so every query and report of the run shares the same cutoff.
    const QDate hoje = QDate::currentDate();
    // The first day of the current month minus one day is the last day of the month before, across
    // a year boundary in January too.
    const QDate fimMesPassado = QDate(hoje.year(), hoje.month(), 1).addDays(-1);
    Tempo sqlCliente, sqlMes, posicao, posicaoCsv, mensal, setores, reposicao, ficha, leitura, servidor, sqlReposicao, sqlSetores;
    int linhasFicha = 0;
    // A wide accumulator for the sum of every product's value, handed as is to the formatter at
    // 487.
    __int128 totalPosicao = 0;
    int sinalTrocado = 0;
    {
        fb::Connection c;
        c.open(params);
        // Each call rebuilds the SQL text, so the anchor, like each report, includes building its
        // query.
        const auto aggHoje = [&] { c.select(agregado(hoje)); };
        const auto aggMes = [&] { c.select(agregado(fimMesPassado)); };

        reports::ParametrosEstoque p;
        p.data = hoje;
        p.mes = fimMesPassado;
        p.produto = 1;
        // The stock card covers from tamanho.anos years back up to today.
        p.de = hoje.addYears(-tamanho.anos);
        p.ate = hoje;
        pareado([&] { estoque::leSaldos(c, hoje); }, aggHoje, leitura, sqlCliente);
        servidor = melhorDeTres([&] {
            // The same rows are produced and counted in the engine, but only one row comes back,
            // which isolates the cost of transferring and reading the rows.
            c.select(agregado(hoje)
                         .replace(QStringLiteral("SELECT P, SUM(Q), SUM(V) FROM ("), QStringLiteral("SELECT COUNT(*) FROM ("))
                         .replace(QStringLiteral("GROUP BY P"), QString()));
        });
        pareado(
            [&] {
                relatorio::Relatorio r(reports::definicaoEstoque(reports::TipoEstoque::Posicao, p, nullptr));
                r.abreConsulta(c);
            },
            aggHoje, posicao, sqlCliente);
        // The CSV is written inside the timed function, so this figure holds the query and the
        // export together.
        posicaoCsv = melhorDeTres([&] {
            relatorio::Relatorio r(reports::definicaoEstoque(reports::TipoEstoque::Posicao, p, nullptr));
            r.abreConsulta(c);
            relatorio::exportaCsv(r, pasta.filePath(QStringLiteral("posicao.csv")));
        });
        pareado(
            [&] {
                relatorio::Relatorio r(reports::definicaoEstoque(reports::TipoEstoque::Mensal, p, nullptr));
                r.abreConsulta(c);
            },
            aggMes, mensal, sqlMes);
        pareado(
            [&] {
                relatorio::Relatorio r(reports::definicaoEstoque(reports::TipoEstoque::MensalSetores, p, nullptr));
                r.abreConsulta(c);
            },
            aggMes, setores, sqlSetores);
        pareado(
            [&] {
                relatorio::Relatorio r(reports::definicaoEstoque(reports::TipoEstoque::Reposicao, p, nullptr));
                r.abreConsulta(c);
            },
            aggHoje, reposicao, sqlReposicao);
        // What an accountant looks at first: the total, and no product whose
        // value has the other sign of its quantity.
        for (const estoque::Saldo &s : estoque::saldosAte(c, hoje)) {
            totalPosicao += s.valor;
            // A bool added as 0 or 1: a product counts when its quantity is zero and its value is
            // not, when its quantity is positive and its value negative, or when its quantity is
            // negative and its value positive.
            sinalTrocado += s.quant == 0 ? s.valor != 0 : s.quant > 0 ? s.valor < 0 : s.valor > 0;
        }
        ficha = melhorDeTres([&] {
            relatorio::Relatorio r(reports::definicaoEstoque(reports::TipoEstoque::Ficha, p, nullptr));
            r.abreConsulta(c);
            // Assigned on each round; the last round's count is the one printed.
            linhasFicha = r.linhas();
        });
    }

    // The same aggregate in isql-fb, the engine's own tool (process start included).
    Tempo isql;
    {
        // If the script cannot be written, isql keeps its 1e99 defaults and its line shows them.
        const QString script = pasta.filePath(QStringLiteral("agregado.sql"));
        QFile f(script);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(("SET HEADING OFF;\n" + agregado(hoje) + ";\n").toUtf8());
            f.close();
            isql = melhorDeTres([&] {
                QByteArray out, err;
                // Each run starts a new isql-fb process, so its start and attachment are part of
                // the time; output goes to /dev/null.
                testing::runProcess(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), script,
                                                                QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                                                banco});
            });
        }
    }

    // Peak memory of a whole report through the command line, against isql-fb
    // running the aggregate the report stands on (each the smaller of two runs).
    struct Memoria
    {
        const char *nome;
        QStringList argumentos;
        QDate ate;
        double programa = 0, isql = 0;
    };
    const QString quorvaneDb = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane-db");
    // Each report is paired with the aggregate up to the same date the report is asked for.
    QVector<Memoria> memorias = {
        {"movimentacao-mensal-setores", {QStringLiteral("--month"), fimMesPassado.toString(QStringLiteral("yyyy-MM"))},
         fimMesPassado},
        {"reposicao", {QStringLiteral("--date"), hoje.toString(Qt::ISODate)}, hoje},
    };
    for (Memoria &m : memorias) {
        const QString script = pasta.filePath(QStringLiteral("memoria.sql"));
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        f.write(("SET HEADING OFF;\n" + agregado(m.ate) + ";\n").toUtf8());
        f.close();
        const QStringList report = QStringList{QStringLiteral("report"), banco, QString::fromLatin1(m.nome)}
                                   + m.argumentos
                                   + QStringList{QStringLiteral("--format"), QStringLiteral("csv"),
                                                 QStringLiteral("--output"), pasta.filePath(QStringLiteral("m.csv"))};
        for (int i = 0; i < 2; ++i) {
            const double a = picoDeMemoria(quorvaneDb, report);
            const double b = picoDeMemoria(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), script,
                                                                       QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                                                       banco});
            // The first run seeds the value; otherwise the 0 default would always be the minimum.
            m.programa = i == 0 ? a : std::min(m.programa, a);
            m.isql = i == 0 ? b : std::min(m.isql, b);
        }
    }

    std::printf("tempos (melhor de três); entre parênteses, razão decorrido / processador\n");
    linha("agregado SQL (cliente do programa)", sqlCliente);
    linha("agregado SQL até o fim do mês passado", sqlMes);
    linha("agregado SQL (isql-fb)", isql);
    linha("leitura das linhas pelo programa", leitura, &sqlCliente);
    linha("linhas produzidas só no servidor", servidor, &sqlCliente);
    linha("posição do estoque", posicao, &sqlCliente);
    linha("posição do estoque / isql-fb", posicao, &isql);
    linha("posição do estoque com CSV", posicaoCsv, &sqlCliente);
    linha("movimentação mensal", mensal, &sqlMes);
    linha("movimentação por operação e setor", setores, &sqlMes);
    linha("reposição", reposicao, &sqlCliente);
    std::printf("valor total da posição: %s; produtos com valor de sinal trocado: %d\n",
                qPrintable(formatos::centavosLongos(QStringLiteral("###,###,##0.00"), totalPosicao)), sinalTrocado);
    // snprintf cuts the note at 63 characters.
    char obs[64];
    std::snprintf(obs, sizeof obs, "  (%d linhas; meta 0,2 s)", linhasFicha);
    linha("ficha de estoque do produto 1", ficha, nullptr, obs);
    // Reused by every result line below, each time rewritten by snprintf before use.
    char medida[160];
    std::snprintf(medida, sizeof medida, "Stock position, %lld lines", static_cast<long long>(tamanho.linhas));
    resultado(medida, posicao, "the plain SQL aggregate, same client", &sqlCliente, "≤ 1.5×");
    std::snprintf(medida, sizeof medida, "Monthly stock report, %lld lines", static_cast<long long>(tamanho.linhas));
    resultado(medida, mensal, "the plain SQL aggregate to last month's end", &sqlMes, "≤ 1.5×");
    std::snprintf(medida, sizeof medida, "Monthly report by operation and sector, %lld lines",
                  static_cast<long long>(tamanho.linhas));
    resultado(medida, setores, "the plain SQL aggregate to last month's end", &sqlSetores, "≤ 1.5×");
    std::snprintf(medida, sizeof medida, "Replenishment report, %lld lines", static_cast<long long>(tamanho.linhas));
    resultado(medida, reposicao, "the plain SQL aggregate, same client", &sqlReposicao, "≤ 1.5×");
    for (const Memoria &m : memorias) {
        std::snprintf(medida, sizeof medida, "Peak memory of quorvane-db report %s, %lld lines", m.nome,
                      static_cast<long long>(tamanho.linhas));
        // A zero on either side means a run failed, so a ratio is printed only when both are
        // positive.
        if (m.programa > 0 && m.isql > 0)
            std::printf("RESULT|%s|%.0f MiB|isql-fb running the plain aggregate: %.0f MiB|%.2f|≤ 1.5×\n", medida,
                        m.programa, m.isql, m.programa / m.isql);
        else
            std::printf("RESULT|%s|could not run (%.0f / %.0f MiB)|—|—|≤ 1.5×\n", medida, m.programa, m.isql);
    }
    std::snprintf(medida, sizeof medida, "Stock card of one product (%d lines)", linhasFicha);
    // Without an anchor the result line shows dashes in its anchor and ratio fields.
    resultado(medida, ficha, nullptr, nullptr, "≤ 0.2 s");
    return 0;
}

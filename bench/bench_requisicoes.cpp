// The requisition reports and windows on many requisitions: the pending
// report (the report's own data, as the preview and `quorvane-db report`
// read it) against the plain SQL aggregate of the same pending quantities
// in isql-fb (process start included), the two alternated round by round;
// and opening one requisition's lines ("&Itens"): the statement alone, and
// the whole item window made, shown and painted.
//
//   bench_requisicoes [requisitions=100000] [rounds=5] [database]
//
// Each requisition has 5 lines of distinct products; most are served whole,
// some in part, some not yet, some closed with the rest cancelled (see
// requisicoes() below). Without a database the one made for this count is
// kept in the build folder (bench/requisicoes-N-gG.fdb, beside this
// program) and reused by later runs; delete it to make it again. Lines
// "RESULT|measure|now|anchor|ratio|goal" are what scripts/bench.sh gathers.

#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/Schema.h"
#include "movements/Movimentos.h"
#include "movements/Requisicoes.h"
#include "platform/fb/Connection.h"
#include "platform/report/Relatorio.h"
#include "reports/RelatoriosEstoque.h"
#include "support/Fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <sys/resource.h>
#include <cstdio>
#include <vector>

namespace {

// The pending quantity of every line in one grouped pass (asked, cancelled
// and served meet per requisition and product), no names, no order: the
// plainest statement that yields them.
QString agregado()
{
    return QStringLiteral(
        "SELECT X.R, X.P, SUM(X.Q) - SUM(X.C) - SUM(X.S) FROM (SELECT RI.I_REGISTRO R, RI.I_PRODUTO P, RI.N_QUANT Q, "
        "RI.N_CANCELADA C, 0 S, 1 L FROM REQUISICOES_ITENS RI UNION ALL SELECT S.I_REQUISICAO, SI.I_PRODUTO, 0, 0, "
        "SI.N_QUANT, 0 FROM SAIDAS S JOIN SAIDAS_ITENS SI ON SI.I_REGISTRO = S.I_REGISTRO WHERE S.I_REQUISICAO IS NOT "
        "NULL) X GROUP BY X.R, X.P HAVING MAX(X.L) = 1 AND SUM(X.Q) - SUM(X.C) - SUM(X.S) > 0");
}

// The registers a stock room has: sectors, their requesters, groups,
// operations, suppliers and products.
constexpr int Setores = 30, Requisitantes = 200, Grupos = 20, Produtos = 2000, Fornecedores = 50;
// Requisitions spread over three years up to today, in date order.
constexpr int Dias = 1095;

void cadastros(fb::Transaction &t)
{
    t.execute(QStringLiteral(
                  "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                  "WHILE (I <= %1) DO BEGIN INSERT INTO SETORES (IDSETOR, SETOR) VALUES (LPAD(:I, 6, '0'), "
                  "'SETOR ' || :I); I = I + 1; END I = 1; "
                  "WHILE (I <= %2) DO BEGIN INSERT INTO REQUISITANTES (IDREQUISITANTE, REQUISITANTE) VALUES "
                  "(LPAD(:I, 6, '0'), 'REQUISITANTE ' || :I); I = I + 1; END I = 1; "
                  "WHILE (I <= %3) DO BEGIN INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (:I, 'GRUPO ' || :I); "
                  "I = I + 1; END I = 1; "
                  "WHILE (I <= %5) DO BEGIN INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR) VALUES "
                  "(LPAD(:I, 6, '0'), 'FORNECEDOR ' || :I); I = I + 1; END "
                  "INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'CONSUMO'); I = 1; "
                  "WHILE (I <= %4) DO BEGIN INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, UNIDADE, "
                  "N_ESTOQUEMINIMO, N_ESTOQUEMAXIMO) VALUES (:I, 'PRODUTO ' || :I, MOD(:I, %3) + 1, 'UNID.', 10, 500); "
                  "I = I + 1; END END")
                  .arg(Setores)
                  .arg(Requisitantes)
                  .arg(Grupos)
                  .arg(Produtos)
                  .arg(Fornecedores));
}

// Requisitions de..ate of `total`, each of 5 lines of distinct products, and
// the issues that answer them, made inside the engine. What happens to each
// is drawn from a fixed sequence (the same database every time): of the
// older ones 60% served whole in one issue, 15% in two, 12% in part (one
// line short, two not served), 3% not at all, 10% served in part and the
// rest cancelled; of the last month's, 60% not served yet, 30% in part, 10%
// whole. Every tenth requisition's number also has an issue of its own with
// no requisition (what the stock room hands out without one). Issue numbers:
// 2i-1 and 2i for requisition i's, 2·total + i/10 for the others.
QString requisicoes(int de, int ate, int total)
{
    return QStringLiteral(
               "EXECUTE BLOCK AS\n"
               "DECLARE I INTEGER; DECLARE J INTEGER; DECLARE N INTEGER; DECLARE S BIGINT; DECLARE H INTEGER;\n"
               "DECLARE TIPO INTEGER; DECLARE P0 INTEGER; DECLARE PES INTEGER; DECLARE Q NUMERIC(15,2);\n"
               "DECLARE A NUMERIC(15,2); DECLARE D DATE; DECLARE D1 DATE; DECLARE D2 DATE;\n"
               "DECLARE REQ VARCHAR(6); DECLARE SETOR VARCHAR(6);\n"
               "BEGIN\n"
               "  I = %1; S = %1;\n"
               "  WHILE (I <= %2) DO BEGIN\n"
               "    S = MOD(S * 1103515245 + 12345, 2147483648); H = S / 65536;\n"
               "    S = MOD(S * 1103515245 + 12345, 2147483648); TIPO = MOD(S / 65536, 100);\n"
               "    S = MOD(S * 1103515245 + 12345, 2147483648); PES = MOD(S / 65536, %4) + 1;\n"
               // A requester asks for his own sector.
               "    REQ = LPAD(PES, 6, '0'); SETOR = LPAD(MOD(PES, %5) + 1, 6, '0');\n"
               "    P0 = MOD(H, %6);\n"
               "    D = CURRENT_DATE - %7 + CAST((I - 1) AS BIGINT) * %7 / %3;\n"
               "    D1 = MINVALUE(D + 1 + MOD(H, 7), CURRENT_DATE);\n"
               "    D2 = MINVALUE(D1 + 3 + MOD(H, 20), CURRENT_DATE);\n"
               // 0 nothing served, 1 whole in one issue, 2 whole in two, 3 in part, 4 in part and closed.
               "    IF (I > %3 - %3 / 36) THEN TIPO = IIF(TIPO < 60, 0, IIF(TIPO < 90, 3, 1));\n"
               "    ELSE TIPO = IIF(TIPO < 3, 0, IIF(TIPO < 63, 1, IIF(TIPO < 78, 2, IIF(TIPO < 90, 3, 4))));\n"
               "    INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE, IDSETOR, D_DATA, D_ATENDIMENTO, DIGITADO)\n"
               "      VALUES (:I, :REQ, :SETOR, :D, IIF(:TIPO = 1, :D1, IIF(:TIPO = 2, :D2, NULL)), 'ALMOXARIFADO');\n"
               "    J = 1;\n"
               "    WHILE (J <= 5) DO BEGIN\n"
               "      Q = 2 + MOD(H + J * 7919, 39);\n"
               "      INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_CANCELADA)\n"
               "        VALUES (:I, :J, MOD(:P0 + (:J - 1) * 397, %6) + 1, :Q,\n"
               "          IIF(:TIPO = 4 AND :J >= 2, IIF(:J = 2, :Q - TRUNC(:Q / 2), :Q), 0));\n"
               "      J = J + 1;\n"
               "    END\n"
               "    IF (TIPO > 0) THEN BEGIN\n"
               "      INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA, IDREQUISITANTE, IDSETOR, REQUISICAONUMERO,\n"
               "        D_REQUISICAO, I_REQUISICAO) VALUES (2 * :I - 1, 1, :D1, :REQ, :SETOR, LPAD(:I, 6, '0'), :D, :I);\n"
               "      J = 1; N = 0;\n"
               "      WHILE (J <= 5) DO BEGIN\n"
               "        Q = 2 + MOD(H + J * 7919, 39);\n"
               "        A = CASE TIPO WHEN 1 THEN Q\n"
               "          WHEN 2 THEN IIF(J <= 3, Q, IIF(J = 4, TRUNC(Q / 2), 0))\n"
               "          WHEN 3 THEN IIF(J <= 2, Q, IIF(J = 3, TRUNC(Q / 2), 0))\n"
               "          ELSE IIF(J = 1, Q, IIF(J = 2, TRUNC(Q / 2), 0)) END;\n"
               "        IF (A > 0) THEN BEGIN\n"
               "          N = N + 1;\n"
               "          INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT)\n"
               "            VALUES (2 * :I - 1, :N, MOD(:P0 + (:J - 1) * 397, %6) + 1, :A);\n"
               "        END\n"
               "        J = J + 1;\n"
               "      END\n"
               "      IF (TIPO = 2) THEN BEGIN\n"
               "        INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA, IDREQUISITANTE, IDSETOR, REQUISICAONUMERO,\n"
               "          D_REQUISICAO, I_REQUISICAO) VALUES (2 * :I, 1, :D2, :REQ, :SETOR, LPAD(:I, 6, '0'), :D, :I);\n"
               "        Q = 2 + MOD(H + 4 * 7919, 39);\n"
               "        INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT)\n"
               "          VALUES (2 * :I, 1, MOD(:P0 + 3 * 397, %6) + 1, :Q - TRUNC(:Q / 2));\n"
               "        INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT)\n"
               "          VALUES (2 * :I, 2, MOD(:P0 + 4 * 397, %6) + 1, 2 + MOD(:H + 5 * 7919, 39));\n"
               "      END\n"
               "    END\n"
               "    IF (MOD(I, 10) = 0) THEN BEGIN\n"
               "      INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA, IDREQUISITANTE, IDSETOR)\n"
               "        VALUES (2 * %3 + :I / 10, 1, :D, :REQ, :SETOR);\n"
               "      INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT)\n"
               "        VALUES (2 * %3 + :I / 10, 1, MOD(:H * 3, %6) + 1, 1 + MOD(:H, 5));\n"
               "    END\n"
               "    I = I + 1;\n"
               "  END\n"
               "END")
        .arg(de)
        .arg(ate)
        .arg(total)
        .arg(Requisitantes)
        .arg(Setores)
        .arg(Produtos)
        .arg(Dias);
}

// Entries that bring every product what was issued of it and some more: a
// tenth of the products end with a short balance (under 12), the others
// with 5 to 54 times 12 over. Twelve rounds a quarter apart, 20 products to
// an invoice (each line recomputes its invoice's total).
QString entradas()
{
    return QStringLiteral(
               "EXECUTE BLOCK AS\n"
               "DECLARE P INTEGER; DECLARE T NUMERIC(15,2); DECLARE M INTEGER; DECLARE E INTEGER;\n"
               "BEGIN\n"
               "  FOR SELECT PR.I_PRODUTO, COALESCE((SELECT SUM(SI.N_QUANT) FROM SAIDAS_ITENS SI\n"
               "      WHERE SI.I_PRODUTO = PR.I_PRODUTO), 0) FROM PRODUTOS PR ORDER BY PR.I_PRODUTO INTO :P, :T DO BEGIN\n"
               "    M = 0;\n"
               "    WHILE (M < 12) DO BEGIN\n"
               "      E = M * %1 + (P - 1) / 20 + 1;\n"
               "      IF (MOD(P - 1, 20) = 0) THEN\n"
               "        INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, NOTANUMERO, D_NOTA)\n"
               "          VALUES (:E, 1, CURRENT_DATE - %2 - 1 + :M * 91, LPAD(MOD(:E, %3) + 1, 6, '0'), :E,\n"
               "            CURRENT_DATE - %2 - 1 + :M * 91);\n"
               "      INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO)\n"
               "        VALUES (:E, MOD(:P - 1, 20) + 1, :P,\n"
               "          CEILING(:T / 12) + IIF(MOD(:P, 10) = 0, 0, 5 + MOD(:P * 31, 50)), 1 + MOD(:P * 37, 200) + 0.5);\n"
               "      M = M + 1;\n"
               "    END\n"
               "  END\n"
               "END")
        .arg((Produtos + 19) / 20)
        .arg(Dias)
        .arg(Fornecedores);
}

// The change history's triggers switched off or on again around the
// generation: they would write a history row for each of the million rows
// made here, which the reports measured never read.
void historico(fb::Connection &c, bool ativo)
{
    fb::Transaction t = c.begin();
    for (const QString &gatilho : {QStringLiteral("HIS_SETORES"), QStringLiteral("HIS_REQUISITANTES"),
                                   QStringLiteral("HIS_GRUPOSPRODUTOS"), QStringLiteral("HIS_FORNECEDORES"),
                                   QStringLiteral("HIS_TIPOOPERACAO"), QStringLiteral("HIS_PRODUTOS"),
                                   QStringLiteral("HIS_REQUISICOES"), QStringLiteral("HIS_REQUISICOES_ITENS"),
                                   QStringLiteral("HIS_SAIDAS"), QStringLiteral("HIS_SAIDAS_ITENS"),
                                   QStringLiteral("HIS_ENTRADAS"), QStringLiteral("HIS_ENTRADAS_ITENS")})
        t.execute(QStringLiteral("ALTER TRIGGER %1 %2").arg(gatilho, ativo ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
    t.commit();
}

void gera(fb::Connection &c, int total)
{
    historico(c, false);
    fb::Transaction t = c.begin();
    cadastros(t);
    // Statements of a bounded size: the engine keeps what a statement
    // changed until it ends.
    QElapsedTimer r;
    r.start();
    for (int de = 1; de <= total; de += 10000) {
        t.execute(requisicoes(de, std::min(total, de + 9999), total));
        std::printf("  %d requisições: %.1f s\n", std::min(total, de + 9999), r.elapsed() / 1000.0);
        std::fflush(stdout);
    }
    t.execute(entradas());
    std::printf("  entradas: %.1f s\n", r.elapsed() / 1000.0);
    t.commit();
    historico(c, true);
}

// Made again when the generator changes.
constexpr int VersaoGerador = 2;

// Processor time of this process and of the children it waited for
// (isql-fb; the embedded engine runs inside this process), in seconds.
double processador()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    rusage filhos{};
    getrusage(RUSAGE_CHILDREN, &filhos);
    return t.tv_sec + t.tv_nsec / 1e9 + filhos.ru_utime.tv_sec + filhos.ru_utime.tv_usec / 1e6
           + filhos.ru_stime.tv_sec + filhos.ru_stime.tv_usec / 1e6;
}

struct Medida
{
    std::vector<double> v, cpu;
    static double min(const std::vector<double> &x) { return *std::min_element(x.begin(), x.end()); }
    static double mediana(std::vector<double> x)
    {
        std::sort(x.begin(), x.end());
        return x.size() % 2 ? x[x.size() / 2] : (x[x.size() / 2 - 1] + x[x.size() / 2]) / 2;
    }
    template<typename F>
    void mede(F f)
    {
        QElapsedTimer t;
        const double c0 = processador();
        t.start();
        f();
        v.push_back(t.nsecsElapsed() / 1e9);
        cpu.push_back(processador() - c0);
    }
};

// Seconds to make a requisition's item window, show it and have it painted
// (the lines read, the product box filled).
double abreItens(int requisicao)
{
    QElapsedTimer t;
    t.start();
    uTotal::RegistroMovimento = QString::number(requisicao);
    auto *w = new TFrm_Requisicoes_Itens();
    if (auto *b = w->findChild<QAbstractButton *>(QStringLiteral("Botao_AtivaDesativa")))
        b->click();
    struct Vigia : QObject
    {
        bool pintada = false;
        bool eventFilter(QObject *, QEvent *e) override
        {
            pintada = pintada || e->type() == QEvent::Paint;
            return false;
        }
    } vigia;
    w->installEventFilter(&vigia);
    w->show();
    while (!vigia.pintada && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double s = t.nsecsElapsed() / 1e9;
    w->removeEventFilter(&vigia);
    delete w;
    QCoreApplication::processEvents();
    return s;
}

void geraArquivo(const QString &banco, int quantas)
{
    // Made under another name and renamed at the end: an interrupted run
    // leaves no half-made database to be reused.
    const QString provisorio = banco + QStringLiteral(".gerando");
    QFile::remove(provisorio);
    std::printf("gerando %d requisições de 5 itens em %s...\n", quantas, qPrintable(banco));
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    schema::createDatabaseFile(provisorio, schema::Generation::Current);
    // Writes not forced while generating (several times faster); forced
    // again afterwards, as in a stock room's database.
    testing::runProcess(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"), provisorio});
    {
        fb::ConnectParams params;
        params.database = provisorio;
        fb::Connection c;
        c.open(params);
        gera(c, quantas);
    }
    testing::runProcess(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("sync"), provisorio});
    QFile::remove(banco);
    if (!QFile::rename(provisorio, banco))
        throw fb::Error(QStringLiteral("não foi possível renomear %1").arg(provisorio));
    std::printf("geração: %.1f s\n", t.elapsed() / 1000.0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int quantas = args.size() > 1 ? args.at(1).toInt() : 100000;
    const int rodadas = std::max(5, args.size() > 2 ? args.at(2).toInt() : 5);
    QTemporaryDir pasta;
    QString banco = args.size() > 3 ? args.at(3) : QString();
    if (banco.isEmpty()) {
        const QString guarda = QCoreApplication::applicationDirPath() + QStringLiteral("/bench");
        QDir().mkpath(guarda);
        banco = QStringLiteral("%1/requisicoes-%2-g%3.fdb").arg(guarda).arg(quantas).arg(VersaoGerador);
    }
    fb::ConnectParams params;
    params.database = banco;
    if (!QFileInfo::exists(banco))
        geraArquivo(banco, quantas);
    else
        std::printf("banco reaproveitado: %s\n", qPrintable(banco));
    const QString script = pasta.filePath(QStringLiteral("pendentes.sql"));
    QFile f(script);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(("SET HEADING OFF;\n" + agregado() + ";\n").toUtf8());
        f.close();
    }
    Medida isql, relatorio, linhas;
    int linhasRelatorio = 0, linhasIsql = 0;
    reports::ParametrosEstoque p;
    p.ate = QDate::currentDate();
    const QString sqlLinhas = movimentos::declaracaoRequisicoesItens().sqlDados.join(QLatin1Char('\n'))
                                  .replace(QStringLiteral(":UM"), QStringLiteral("?"));
    const QString saidaIsql = pasta.filePath(QStringLiteral("pendentes.txt"));
    for (int r = 0; r < rodadas; ++r) {
        // Alternated, so that the machine's mood weighs on both alike. The
        // embedded engine lets one process at a time have the file: no
        // connection is held while isql-fb runs, and both attach in the time.
        int rc = -1;
        QFile::remove(saidaIsql);  // isql-fb adds to the file it is given
        isql.mede([&] {
            rc = testing::runProcess(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), script,
                                                                 QStringLiteral("-o"), saidaIsql, banco});
        });
        QFile out(saidaIsql);
        linhasIsql = 0;
        if (out.open(QIODevice::ReadOnly))
            for (const QByteArray &l : out.readAll().split('\n'))
                linhasIsql += !l.trimmed().isEmpty();
        if (rc != 0 || linhasIsql == 0) {
            std::fprintf(stderr, "isql-fb falhou (%d)\n", rc);
            return 1;
        }
        fb::Connection c;
        relatorio.mede([&] {
            c.open(params);
            relatorio::Definicao d = reports::definicaoEstoque(reports::TipoEstoque::RequisicoesPendentes, p, nullptr);
            // The report's own rows, counted on the way (headings are not lines).
            d.dados = [dados = d.dados, &linhasRelatorio](fb::Connection &con) {
                fb::ResultSet rs = dados(con);
                linhasRelatorio = 0;
                for (int i = 0; i < rs.size(); ++i)
                    linhasRelatorio += !rs.value(i, "REGISTRO").isNull();
                return rs;
            };
            relatorio::Relatorio rel(d);
            rel.abreConsulta(c);
        });
        for (int k = 0; k < 10; ++k)
            linhas.mede([&] { c.select(sqlLinhas, {fb::Value::integer(1 + (r * 7919 + k * 104729) % quantas)}); });
    }
    // The whole window, through the program's own connection; the first one
    // (statements prepared, products read) is not counted.
    std::vector<double> janela;
    {
        TdmPrincipal dm;
        dm.Params[QStringLiteral("Database")] = banco;
        dm.Params[QStringLiteral("ServerCharSet")] = QStringLiteral("WIN1252");
        dm.Open();
        abreItens(1);
        for (int k = 0; k < 2 * rodadas; ++k)
            janela.push_back(abreItens(1 + (k * 7919 + 104729) % quantas));
    }
    std::printf("isql-fb: %d linhas\n", linhasIsql);
    if (linhasIsql != linhasRelatorio) {
        std::fprintf(stderr, "o relatório e o agregado não contam as mesmas linhas pendentes (%d)\n", linhasRelatorio);
        return 1;
    }
    std::printf("relatório: %d linhas pendentes\n", linhasRelatorio);
    std::printf("processador (mín / mediana): relatório %.3f / %.3f s, isql-fb %.3f / %.3f s, razão %.2f / %.2f\n",
                Medida::min(relatorio.cpu), Medida::mediana(relatorio.cpu), Medida::min(isql.cpu),
                Medida::mediana(isql.cpu), Medida::min(relatorio.cpu) / Medida::min(isql.cpu),
                Medida::mediana(relatorio.cpu) / Medida::mediana(isql.cpu));
    std::printf("RESULT|Requisições Pendentes, %d requisitions (elapsed min / median)|%.3f / %.3f s|the plain SQL "
                "aggregate in isql-fb: %.3f / %.3f s|%.2f / %.2f|≤ 1.5×\n",
                quantas, Medida::min(relatorio.v), Medida::mediana(relatorio.v), Medida::min(isql.v),
                Medida::mediana(isql.v), Medida::min(relatorio.v) / Medida::min(isql.v),
                Medida::mediana(relatorio.v) / Medida::mediana(isql.v));
    std::printf("RESULT|Requisições Pendentes, %d requisitions (processor min / median)|%.3f / %.3f s|the same "
                "aggregate in isql-fb: %.3f / %.3f s|%.2f / %.2f|≤ 1.5×\n",
                quantas, Medida::min(relatorio.cpu), Medida::mediana(relatorio.cpu), Medida::min(isql.cpu),
                Medida::mediana(isql.cpu), Medida::min(relatorio.cpu) / Medida::min(isql.cpu),
                Medida::mediana(relatorio.cpu) / Medida::mediana(isql.cpu));
    std::printf("linhas de uma requisição, processador (mín / mediana): %.1f / %.1f ms\n", Medida::min(linhas.cpu) * 1000,
                Medida::mediana(linhas.cpu) * 1000);
    std::printf("RESULT|Open a requisition's lines, %d requisitions (min / median)|%.1f / %.1f ms|—|—|≤ 50 ms\n",
                quantas, Medida::min(linhas.v) * 1000, Medida::mediana(linhas.v) * 1000);
    std::printf("RESULT|Open a requisition's item window (made, shown, painted), %d requisitions (min / median)|%.1f / "
                "%.1f ms|—|—|≤ 50 ms\n",
                quantas, Medida::min(janela) * 1000, Medida::mediana(janela) * 1000);
    return 0;
}

// The requisition reports and windows on many requisitions: the pending
// report against the plain SQL aggregate of the same pending quantities in
// isql-fb (process start included), the two alternated round by round; and
// the statement that opens one requisition's lines.
//
//   bench_requisicoes [requisitions=100000] [rounds=5] [database]
//
// Each requisition has 5 lines; every second one has an issue that serves
// one line whole and another in part. Lines "RESULT|measure|now|anchor|ratio|goal"
// are what scripts/bench.sh gathers.

#include "db/Schema.h"
#include "movements/Movimentos.h"
#include "movements/Requisicoes.h"
#include "platform/fb/Connection.h"
#include "reports/RelatoriosEstoque.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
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

void gera(fb::Connection &c, int requisicoes)
{
    const int produtos = 1000;
    c.execute(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                             "INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (:I, 'PRODUTO ' || :I); I = I + 1; END "
                             "INSERT INTO ENTRADAS (I_REGISTRO, D_DATA) VALUES (1, CURRENT_DATE - 800); "
                             "I = 1; WHILE (I <= %1) DO BEGIN INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, "
                             "N_QUANT, N_UNITARIO) VALUES (1, :I, :I, 100000, 1); I = I + 1; END END")
                  .arg(produtos));
    c.execute(QStringLiteral(
                  "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE J INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                  "INSERT INTO REQUISICOES (I_REGISTRO, IDSETOR, IDREQUISITANTE, D_DATA) VALUES (:I, "
                  "LPAD(MOD(:I, 20) + 1, 6, '0'), LPAD(MOD(:I, 50) + 1, 6, '0'), CURRENT_DATE - MOD(:I, 700)); "
                  "J = 1; WHILE (J <= 5) DO BEGIN INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) "
                  "VALUES (:I, :J, MOD(:I * 7 + :J * 13, %2) + 1, 10); J = J + 1; END "
                  "IF (MOD(:I, 2) = 0) THEN BEGIN "
                  "INSERT INTO SAIDAS (I_REGISTRO, D_DATA, I_REQUISICAO) VALUES (:I, CURRENT_DATE - MOD(:I, 700), :I); "
                  "INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (:I, 1, MOD(:I * 7 + 13, %2) + 1, 10); "
                  "INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (:I, 2, MOD(:I * 7 + 26, %2) + 1, 4); "
                  "END I = I + 1; END END")
                  .arg(requisicoes)
                  .arg(produtos));
}

struct Medida
{
    std::vector<double> v;
    double min() const { return *std::min_element(v.begin(), v.end()); }
    double mediana() const
    {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

template<typename F>
double tempo(F f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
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
    const QString banco = args.size() > 3 ? args.at(3) : pasta.filePath(QStringLiteral("REQUISICOES.FDB"));
    fb::ConnectParams params;
    params.database = banco;
    if (!QFileInfo::exists(banco)) {
        std::printf("gerando %d requisições de 5 itens em %s...\n", quantas, qPrintable(banco));
        std::fflush(stdout);
        schema::createDatabaseFile(banco, schema::Generation::Current);
        fb::Connection c;
        c.open(params);
        std::printf("geração: %.1f s\n", tempo([&] { gera(c, quantas); }));
    }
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
    const relatorio::Definicao d = reports::definicaoEstoque(reports::TipoEstoque::RequisicoesPendentes, p, nullptr);
    const QString sqlLinhas = movimentos::declaracaoRequisicoesItens().sqlDados.join(QLatin1Char('\n'))
                                  .replace(QStringLiteral(":UM"), QStringLiteral("?"));
    const QString saidaIsql = pasta.filePath(QStringLiteral("pendentes.txt"));
    for (int r = 0; r < rodadas; ++r) {
        // Alternated, so that the machine's mood weighs on both alike. The
        // embedded engine lets one process at a time have the file: no
        // connection is held while isql-fb runs, and both attach in the time.
        int rc = -1;
        QFile::remove(saidaIsql);  // isql-fb adds to the file it is given
        isql.v.push_back(tempo([&] {
            rc = testing::runProcess(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), script,
                                                                 QStringLiteral("-o"), saidaIsql, banco});
        }));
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
        relatorio.v.push_back(tempo([&] {
            c.open(params);
            const fb::ResultSet rs = d.dados(c);
            linhasRelatorio = 0;
            for (int i = 0; i < rs.size(); ++i)
                linhasRelatorio += !rs.value(i, "REGISTRO").isNull();
        }));
        for (int k = 0; k < 10; ++k)
            linhas.v.push_back(tempo([&] {
                c.select(sqlLinhas, {fb::Value::integer(1 + (r * 7919 + k * 104729) % quantas)});
            }));
    }
    std::printf("isql-fb: %d linhas\n", linhasIsql);
    if (linhasIsql != linhasRelatorio) {
        std::fprintf(stderr, "o relatório e o agregado não contam as mesmas linhas pendentes\n");
        return 1;
    }
    std::printf("relatório: %d linhas pendentes\n", linhasRelatorio);
    std::printf("RESULT|Requisições Pendentes, %d requisitions (min / median)|%.3f / %.3f s|the plain SQL aggregate "
                "in isql-fb: %.3f / %.3f s|%.2f / %.2f|≤ 1.5×\n",
                quantas, relatorio.min(), relatorio.mediana(), isql.min(), isql.mediana(), relatorio.min() / isql.min(),
                relatorio.mediana() / isql.mediana());
    std::printf("RESULT|Open a requisition's lines, %d requisitions (min / median)|%.1f / %.1f ms|—|—|≤ 50 ms\n",
                quantas, linhas.min() * 1000, linhas.mediana() * 1000);
    return 0;
}

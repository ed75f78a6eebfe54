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
// time is the best of three runs. Goals: position and monthly report at
// most 1.5 times the aggregate; the stock card under 0.2 s.

#include "db/Massa.h"
#include "db/Schema.h"
#include "movements/Estoque.h"
#include "platform/fb/Connection.h"
#include "platform/report/Exportacao.h"
#include "reports/RelatoriosEstoque.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

double melhorDeTres(const std::function<void()> &f)
{
    double melhor = 1e99;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        melhor = std::min(melhor, t.nsecsElapsed() / 1e9);
    }
    return melhor;
}

QString agregado(const QDate &ate)
{
    return QStringLiteral("SELECT P, SUM(Q), SUM(V) FROM ("
                          "SELECT I.I_PRODUTO P, I.N_QUANT Q, I.N_TOTAL V FROM ENTRADAS_ITENS I "
                          "JOIN ENTRADAS D ON D.I_REGISTRO = I.I_REGISTRO WHERE D.D_DATA <= '%1' "
                          "UNION ALL "
                          "SELECT I.I_PRODUTO, -I.N_QUANT, CAST(0 AS NUMERIC(15,2)) FROM SAIDAS_ITENS I "
                          "JOIN SAIDAS D ON D.I_REGISTRO = I.I_REGISTRO WHERE D.D_DATA <= '%1') "
                          "GROUP BY P")
        .arg(ate.toString(Qt::ISODate));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    massa::Tamanho tamanho;
    tamanho.produtos = args.size() > 1 ? args.at(1).toInt() : 10000;
    tamanho.linhas = args.size() > 2 ? args.at(2).toLongLong() : 1000000;
    QTemporaryDir pasta;
    const QString banco = args.size() > 3 ? args.at(3) : pasta.filePath(QStringLiteral("ESTOQUE.FDB"));
    fb::ConnectParams params;
    params.database = banco;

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

    const QDate hoje = QDate::currentDate();
    const QDate fimMesPassado = QDate(hoje.year(), hoje.month(), 1).addDays(-1);
    double sqlCliente = 0, sqlMes = 0, posicao = 0, posicaoCsv = 0, mensal = 0, ficha = 0;
    int linhasFicha = 0;
    {
        fb::Connection c;
        c.open(params);
        sqlCliente = melhorDeTres([&] { c.select(agregado(hoje)); });
        sqlMes = melhorDeTres([&] { c.select(agregado(fimMesPassado)); });

        reports::ParametrosEstoque p;
        p.data = hoje;
        p.mes = fimMesPassado;
        p.produto = 1;
        p.de = hoje.addYears(-tamanho.anos);
        p.ate = hoje;
        const double leitura = melhorDeTres([&] {
            estoque::Filtro f;
            f.ate = hoje;
            estoque::le(c, f);
        });
        const double cursor = melhorDeTres([&] {
            c.select(agregado(hoje)
                         .replace(QStringLiteral("SELECT P, SUM(Q), SUM(V) FROM ("), QStringLiteral("SELECT COUNT(*) FROM ("))
                         .replace(QStringLiteral("GROUP BY P"), QString()));
        });
        // Where the time goes: reading the lines into the program, and the
        // server alone producing them.
        std::printf("leitura das linhas:                 %.3f s; só o servidor: %.3f s\n", leitura, cursor);
        posicao = melhorDeTres([&] {
            relatorio::Relatorio r(reports::definicaoEstoque(reports::TipoEstoque::Posicao, p, nullptr));
            r.abreConsulta(c);
        });
        posicaoCsv = melhorDeTres([&] {
            relatorio::Relatorio r(reports::definicaoEstoque(reports::TipoEstoque::Posicao, p, nullptr));
            r.abreConsulta(c);
            relatorio::exportaCsv(r, pasta.filePath(QStringLiteral("posicao.csv")));
        });
        mensal = melhorDeTres([&] {
            relatorio::Relatorio r(reports::definicaoEstoque(reports::TipoEstoque::Mensal, p, nullptr));
            r.abreConsulta(c);
        });
        ficha = melhorDeTres([&] {
            relatorio::Relatorio r(reports::definicaoEstoque(reports::TipoEstoque::Ficha, p, nullptr));
            r.abreConsulta(c);
            linhasFicha = r.linhas();
        });
    }

    // The same aggregate in isql-fb, the engine's own tool (process start included).
    double isql = -1;
    {
        const QString script = pasta.filePath(QStringLiteral("agregado.sql"));
        QFile f(script);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(("SET HEADING OFF;\n" + agregado(hoje) + ";\n").toUtf8());
            f.close();
            isql = melhorDeTres([&] {
                QByteArray out, err;
                testing::runProcess(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), script,
                                                                QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                                                banco});
            });
        }
    }

    std::printf("agregado SQL (cliente do programa): %.3f s; até o fim do mês passado: %.3f s\n", sqlCliente, sqlMes);
    std::printf("agregado SQL (isql-fb):             %.3f s\n", isql);
    std::printf("posição do estoque:                 %.3f s  (%.2fx o agregado; %.2fx o isql-fb)\n", posicao,
                posicao / sqlCliente, isql > 0 ? posicao / isql : 0.0);
    std::printf("posição do estoque com CSV:         %.3f s  (%.2fx o agregado)\n", posicaoCsv, posicaoCsv / sqlCliente);
    std::printf("movimentação mensal:                %.3f s  (%.2fx o agregado do mês)\n", mensal, mensal / sqlMes);
    std::printf("ficha de estoque do produto 1:      %.3f s  (%d linhas; meta 0,2 s)\n", ficha, linhasFicha);
    return 0;
}

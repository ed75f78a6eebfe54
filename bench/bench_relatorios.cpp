// Report engine benchmark: the entries report over many rows against the same
// report over a tenth of them, in one run. Prints the time to the first
// preview page, the PDF export time and the memory the export adds at its
// peak and how much it still grows after its first quarter, and the ratios
// large / small.
//
//   bench_relatorios [rows=50000] [folder for the PDF and the first page PNG]
//
// Expected shape: the first page costs about the same at both sizes (pages
// are laid out when asked for), the export grows with the rows, and the
// export's extra memory does not grow with the pages already written.
//
// Then the whole report to PDF (query included), rounds of it, against
// LibreOffice converting the same rows (as CSV) to PDF when it is
// installed. Lines "RESULT|measure|now|anchor|ratio|goal" are what
// scripts/bench.sh gathers.

#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "platform/report/Documento.h"
#include "platform/report/Exportacao.h"
#include "reports/Catalogo.h"
#include "reports/Lancador.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

qint64 rssBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> campos = f.readAll().split(' ');
    return campos.size() > 1 ? campos.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Resident size sampled every 2 ms while a task runs.
template<typename F>
QVector<qint64> amostrasDurante(F tarefa)
{
    std::atomic<bool> fim{false};
    QVector<qint64> amostras{rssBytes()};
    std::thread amostrador([&] {
        while (!fim) {
            amostras.append(rssBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    tarefa();
    fim = true;
    amostrador.join();
    amostras.append(rssBytes());
    return amostras;
}

struct Medida
{
    int linhas = 0;
    int paginas = 0;
    double consultaMs = 0;
    double primeiraPaginaMs = 0;
    double pdfMs = 0;
    double pdfMemoriaMb = 0;      // peak over the resident size before the export
    double pdfCrescimentoMb = 0;  // from a quarter of the export to its end
    qint64 pdfBytes = 0;
};

Medida mede(const relatorio::Definicao &def, const QString &pasta, const QString &nome, bool guardaPng)
{
    Medida m;
    QElapsedTimer t;
    relatorio::Relatorio r(def);
    t.start();
    r.abreConsulta(conexao());
    m.consultaMs = t.nsecsElapsed() / 1e6;
    r.Imagem = reports::emblema();
    r.Estado = uTotal::EstadoOrgao;
    r.EMPRESA = uTotal::NomeOrgao;
    r.Titulo = QStringLiteral("Relatório das Entradas");
    r.Exercicio = QStringLiteral("Exercício : ") + uTotal::AnoExercicio;
    m.linhas = r.linhas();

    t.restart();
    {
        relatorio::Documento doc(r);
        const QImage img = doc.imagem(0, 96);
        m.primeiraPaginaMs = t.nsecsElapsed() / 1e6;
        m.paginas = doc.paginas();
        if (guardaPng)
            img.save(pasta + QStringLiteral("/") + nome + QStringLiteral("-pagina1.png"));
    }

    const QString pdf = pasta + QStringLiteral("/") + nome + QStringLiteral(".pdf");
    t.restart();
    const QVector<qint64> amostras = amostrasDurante([&] { relatorio::exportaPdf(r, pdf); });
    m.pdfMs = t.nsecsElapsed() / 1e6;
    const qint64 pico = *std::max_element(amostras.cbegin(), amostras.cend());
    const qint64 quarto = *std::max_element(amostras.cbegin(), amostras.cbegin() + amostras.size() / 4 + 1);
    m.pdfMemoriaMb = double(pico - amostras.first()) / (1024.0 * 1024.0);
    m.pdfCrescimentoMb = double(pico - quarto) / (1024.0 * 1024.0);
    m.pdfBytes = QFile(pdf).size();
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int linhas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    QTemporaryDir tmp;
    const QString pasta = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    QDir().mkpath(pasta);

    testing::TestDatabase db;
    {
        QElapsedTimer t;
        t.start();
        fb::Transaction tr = conexao().begin();
        for (int i = 1; i <= 20; ++i) {
            tr.execute(QStringLiteral("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (?, ?)"),
                       {i, QStringLiteral("TIPO DE OPERAÇÃO %1").arg(i)});
            tr.execute(QStringLiteral("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR) VALUES (?, ?)"),
                       {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                        QStringLiteral("FORNECEDOR DE MATERIAIS NÚMERO %1 LTDA").arg(i)});
        }
        for (int i = 1; i <= linhas; ++i)
            tr.execute(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, NOTANUMERO, "
                                      "D_NOTA, N_TOTALNOTA) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {i, i % 20 + 1, QDate(2019, 1, 1).addDays(i % 365),
                        QStringLiteral("%1").arg(i % 20 + 1, 6, 10, QLatin1Char('0')),
                        QStringLiteral("NF %1").arg(i), QDate(2019, 1, 1).addDays(i % 360),
                        fb::Value::decimal(qint64(i) * 137 % 1000000)});
        tr.commit();
        std::printf("rows inserted: %d in %.0f ms\n", linhas, t.nsecsElapsed() / 1e6);
    }

    const relatorio::Definicao completo = *reports::definicao(QStringLiteral("TFrm_Relatorio28"));
    relatorio::Definicao pequeno = completo;
    pequeno.sql.insert(pequeno.sql.indexOf(QStringLiteral("ORDER BY")),
                       QStringLiteral("WHERE A.I_REGISTRO <= %1").arg(std::max(1, linhas / 10)));

    const Medida b = mede(pequeno, pasta, QStringLiteral("base"), false);
    const Medida g = mede(completo, pasta, QStringLiteral("entradas"), true);

    auto linha = [](const char *nome, const Medida &m) {
        std::printf("%-8s rows %6d pages %5d | query %8.1f ms | first page %7.1f ms | pdf %9.1f ms, %9lld bytes, "
                    "peak +%6.1f MB, after first quarter +%6.1f MB\n",
                    nome, m.linhas, m.paginas, m.consultaMs, m.primeiraPaginaMs, m.pdfMs,
                    static_cast<long long>(m.pdfBytes), m.pdfMemoriaMb, m.pdfCrescimentoMb);
    };
    linha("base", b);
    linha("large", g);
    auto razao = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("ratios large/base: rows %.1f | first page %.2f | pdf time %.2f\n", razao(g.linhas, b.linhas),
                razao(g.primeiraPaginaMs, b.primeiraPaginaMs), razao(g.pdfMs, b.pdfMs));

    // Rounds of the whole report to PDF, and the anchor.
    const int rodadas = 5;
    auto resume = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return std::pair{v.front(), v[v.size() / 2]};
    };
    std::vector<double> pdfs, libre;
    const QString csv = pasta + QStringLiteral("/entradas.csv");
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // Program and LibreOffice in turn, round by round.
    for (int i = 0; i < rodadas; ++i) {
        QElapsedTimer t;
        t.start();
        relatorio::Relatorio r(completo);
        r.abreConsulta(conexao());
        r.Titulo = QStringLiteral("Relatório das Entradas");
        relatorio::exportaPdf(r, pasta + QStringLiteral("/rodada.pdf"));
        pdfs.push_back(t.nsecsElapsed() / 1e9);
        if (i == 0)
            relatorio::exportaCsv(r, csv);
        if (!soffice.isEmpty()) {
            t.restart();
            testing::runProcess(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                          QStringLiteral("pdf"), QStringLiteral("--outdir"), pasta, csv});
            libre.push_back(t.nsecsElapsed() / 1e9);
        }
    }
    const auto [pdfMin, pdfMed] = resume(pdfs);
    if (!soffice.isEmpty()) {
        const auto [loMin, loMed] = resume(libre);
        std::printf("RESULT|%d-row report to PDF, query included (min / median)|%.2f / %.2f s|LibreOffice "
                    "converting the same rows: %.2f / %.2f s|%.2f / %.2f|≤ 0.5×\n",
                    g.linhas, pdfMin, pdfMed, loMin, loMed, pdfMin / loMin, pdfMed / loMed);
    } else {
        std::printf("RESULT|%d-row report to PDF, query included (min / median)|%.2f / %.2f s|LibreOffice: not "
                    "installed, skipped|—|≤ 0.5×\n",
                    g.linhas, pdfMin, pdfMed);
    }
    return 0;
}

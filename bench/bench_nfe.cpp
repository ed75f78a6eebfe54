// Reading an NF-e whose elements nest deep against reading a plain note of
// the same size (more lines), both through nfe::le, alternated round by
// round. The goal: the nested file in at most twice the plain note's time,
// at the sizes of real trouble (383 KB and 3.8 MB).
//
//   bench_nfe [rounds=5]
//
// Lines "RESULT|measure|now|anchor|ratio|goal" are what scripts/bench.sh
// gathers.

#include "Medicao.h"

#include "movements/NotaFiscal.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <vector>

namespace {

QByteArray simples()
{
    QFile f(QStringLiteral(QUORVANE_TESTDATA_DIR "/nfe/simples.xml"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("simples.xml");
    return f.readAll();
}

// The plain note with its one line repeated until the file has that size.
QByteArray plana(const QByteArray &base, qsizetype tamanho)
{
    const qsizetype ini = base.indexOf("    <det nItem=\"1\">");
    const qsizetype fim = base.indexOf("    <total>");
    const QByteArray det = base.mid(ini, fim - ini);
    QByteArray meio;
    int n = 1;
    while (base.size() + meio.size() < tamanho)
        meio += QByteArray(det).replace("nItem=\"1\"", "nItem=\"" + QByteArray::number(++n) + "\"");
    return base.left(fim) + meio + base.mid(fim);
}

// The same note with one chain of nested elements in its additional
// information, until the file has that size.
QByteArray aninhada(const QByteArray &base, qsizetype tamanho)
{
    const qsizetype fim = base.indexOf("    </infNFe>");
    const qsizetype niveis = (tamanho - base.size()) / 7;
    QByteArray cadeia;
    cadeia.reserve(niveis * 7 + 32);
    cadeia += "<infAdic>";
    for (qsizetype i = 0; i < niveis; ++i)
        cadeia += "<a>";
    for (qsizetype i = 0; i < niveis; ++i)
        cadeia += "</a>";
    cadeia += "</infAdic>\n";
    return base.left(fim) + cadeia + base.mid(fim);
}

double mede(const QByteArray &xml, std::vector<double> &tempos)
{
    std::vector<double> cpu;
    medicao::Rodada r;
    const nfe::Nota n = nfe::le(xml);
    r.fim(tempos, cpu);
    return double(n.itens.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rodadas = std::max(3, argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 5);
    try {
        const QByteArray base = simples();
        for (const qsizetype tamanho : {qsizetype(383 * 1024), qsizetype(3800 * 1024)}) {
            const QByteArray p = plana(base, tamanho), a = aninhada(base, tamanho);
            std::vector<double> tp, ta;
            for (int i = 0; i < rodadas; ++i) {
                mede(p, tp);
                mede(a, ta);
            }
            std::printf("plain %lld bytes, nested %lld bytes\n", qlonglong(p.size()), qlonglong(a.size()));
            const QByteArray medida = "NF-e nested " + QByteArray::number(tamanho / 1024) + " KB read";
            medicao::imprimeResultado(medida.constData(), "ms", medicao::resume(ta), "plain note of the same size",
                                      medicao::resume(tp), "ratio <= 2");
        }
    } catch (const std::exception &e) {
        std::printf("RESULT|NF-e nested read|failed|—|—|%s\n", e.what());
    }
    return 0;
}

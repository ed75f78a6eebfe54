// Reading an NF-e whose elements nest deep against reading a plain note of
// the same size (more lines), both through nfe::le, alternated round by
// round. The goal: any such file dealt with in at most twice the plain
// note's time, at the sizes of real trouble (383 KB and 3.8 MB):
//   - one chain nested far deeper than any NF-e: refused as soon as the
//     reader gets past the deepest level allowed;
//   - chains nested to just under that level, one after the other: read;
//   - the same number of elements side by side, none nested: read;
//   - empty elements (<a/>) side by side, the most elements a byte holds: read.
//
//   bench_nfe [rounds=5]
//
// Lines "RESULT|measure|now|anchor|ratio|goal" are what scripts/bench.sh
// gathers.

#include "Medicao.h"

#include "movements/NotaFiscal.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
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

// The same note with nested elements in its additional information, until
// the file has that size: chains of `profundidade` levels one after the
// other (one chain when it is 0, as deep as the size allows); empty
// elements side by side when it is negative.
QByteArray aninhada(const QByteArray &base, qsizetype tamanho, qsizetype profundidade)
{
    const qsizetype fim = base.indexOf("    </infNFe>");
    if (profundidade < 0) {
        QByteArray vazios = "<infAdic>";
        while (base.size() + vazios.size() < tamanho)
            vazios += "<a/>";
        return base.left(fim) + vazios + "</infAdic>\n" + base.mid(fim);
    }
    const qsizetype niveis = (tamanho - base.size()) / 7;
    if (profundidade <= 0)
        profundidade = niveis;
    QByteArray cadeia;
    cadeia.reserve(niveis * 7 + 32);
    cadeia += "<infAdic>";
    for (qsizetype feitos = 0; feitos < niveis; feitos += profundidade) {
        const qsizetype n = std::min(profundidade, niveis - feitos);
        for (qsizetype i = 0; i < n; ++i)
            cadeia += "<a>";
        for (qsizetype i = 0; i < n; ++i)
            cadeia += "</a>";
    }
    cadeia += "</infAdic>\n";
    return base.left(fim) + cadeia + base.mid(fim);
}

// One read, refused or not; whether it was refused.
bool mede(const QByteArray &xml, std::vector<double> &tempos)
{
    std::vector<double> cpu;
    medicao::Rodada r;
    bool recusado = false;
    try {
        nfe::le(xml);
    } catch (const nfe::ErroNota &) {
        recusado = true;
    }
    r.fim(tempos, cpu);
    return recusado;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rodadas = std::max(3, argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 5);
    try {
        const QByteArray base = simples();
        // Inside infAdic the chain starts 4 levels down (nfeProc/NFe/infNFe/infAdic).
        const qsizetype noLimite = nfe::ProfundidadeMaxima - 4;
        struct Caso
        {
            const char *nome;
            qsizetype profundidade;
            bool recusado;
        };
        const Caso casos[] = {{"nested deep (refused)", 0, true},
                              {"nested to the limit (read)", noLimite, false},
                              {"side by side (read)", 1, false},
                              {"empty elements side by side (read)", -1, false}};
        for (const qsizetype tamanho : {qsizetype(383 * 1024), qsizetype(3800 * 1024)}) {
            const QByteArray p = plana(base, tamanho);
            if (std::vector<double> aquecimento; mede(p, aquecimento))
                throw std::runtime_error("the plain note was refused");
            for (const Caso &c : casos) {
                const QByteArray a = aninhada(base, tamanho, c.profundidade);
                std::vector<double> tp, ta;
                for (int i = 0; i < rodadas; ++i) {
                    mede(p, tp);
                    if (mede(a, ta) != c.recusado)
                        throw std::runtime_error(QByteArray(c.nome).append(": refused or read against expectation")
                                                     .toStdString());
                }
                std::printf("plain %lld bytes, %s %lld bytes\n", qlonglong(p.size()), c.nome, qlonglong(a.size()));
                const QByteArray medida = "NF-e " + QByteArray(c.nome) + " " + QByteArray::number(tamanho / 1024) + " KB";
                medicao::imprimeResultado(medida.constData(), "ms", medicao::resume(ta), "plain note of the same size read",
                                          medicao::resume(tp), "ratio <= 2");
            }
        }
    } catch (const std::exception &e) {
        std::printf("RESULT|NF-e nested read|failed|—|—|%s\n", e.what());
    }
    return 0;
}

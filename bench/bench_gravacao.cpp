// Saving one entry line through the item window, in-process on the embedded
// engine, against what the engine alone needs for it: the INSERT and COMMIT
// of the same row on the same connection, measured in the same run. With 0
// and 999 lines already in the document: the save must not grow with them.
//
//   bench_gravacao [rounds=15]
//
// Each round opens the window, types a line and times "&Salvar" until the
// window has repainted. Prints min / median; lines
// "RESULT|measure|now|anchor|ratio|goal" are what scripts/bench.sh gathers.

#include "app/Abertura.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "movements/Movimentos.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Estatistica
{
    double minimo = 0, mediana = 0;
};

Estatistica resume(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2};
}

void digita(QWidget *w, const char *nome, const QString &texto)
{
    auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(nome));
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, texto);
    e->clearFocus();
}

void clica(QWidget *w, const char *nome)
{
    w->findChild<QPushButton *>(QString::fromLatin1(nome))->click();
}

// Saves one line into each document, in its window; returns the times in ms.
std::vector<double> salvaLinhas(const std::vector<int> &registros, testing::ScriptedMessages &msgs)
{
    std::vector<double> tempos;
    for (int registro : registros) {
        uTotal::RegistroMovimento = QString::number(registro);
        TFrm_Entradas_Itens w;
        clica(&w, "Botao_AtivaDesativa");
        w.show();
        QApplication::setActiveWindow(&w);
        QTest::qWaitForWindowActive(&w);
        QApplication::processEvents();
        clica(&w, "Botao_Novo");
        digita(&w, "C11J", QStringLiteral("5"));
        digita(&w, "C100", QStringLiteral("2"));
        digita(&w, "C200", QStringLiteral("3,50"));
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        clica(&w, "Botao_Salvar");
        QApplication::processEvents();
        tempos.push_back(t.nsecsElapsed() / 1e6);
        if (!msgs.boxes.isEmpty() || !w.cdsDados()->navegando()) {
            std::fprintf(stderr, "linha recusada: %s\n", qPrintable(msgs.texts().join(QLatin1Char('|'))));
            std::exit(1);
        }
        clica(&w, "Botao_Fechar");
    }
    return tempos;
}

// The same row, INSERT and COMMIT on the same connection.
std::vector<double> insercoes(int registro, int primeiroItem, int rodadas)
{
    fb::Connection &c = conexao();
    std::vector<double> tempos;
    for (int i = 0; i < rodadas; ++i) {
        QElapsedTimer t;
        t.start();
        c.execute(QStringLiteral("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO, "
                                 "N_TOTAL, DIGITADO) VALUES (?, ?, 5, 2, 3.5, 7, ?)"),
                  {registro, primeiroItem + i, uTotal::CpfUsuario + QStringLiteral(" - ") + uTotal::NomeUsuario});
        tempos.push_back(t.nsecsElapsed() / 1e6);
    }
    return tempos;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rodadas = std::max(5, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 15);
    testing::TestDatabase db;
    testing::ScriptedMessages msgs;
    abertura::registraTudo();
    fb::Connection &c = conexao();
    c.execute(QStringLiteral("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')"));
    c.execute(QStringLiteral("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR) VALUES ('000001', 'PAPELARIA')"));
    c.execute(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (5, 'CANETA AZUL')"));
    std::vector<int> vazios, cheio;
    for (int i = 0; i < rodadas; ++i) {
        vazios.push_back(100 + i);
        cheio.push_back(2);
    }
    for (int r : {2, 3, 4, 99})
        c.execute(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, N_TOTALNOTA) "
                                 "VALUES (?, 1, '2026-03-10', '000001', 0)"),
                  {r});
    for (int r : vazios)
        c.execute(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, N_TOTALNOTA) "
                                 "VALUES (?, 1, '2026-03-10', '000001', 0)"),
                  {r});
    // Document 2 holds 999 lines before the saves.
    c.execute(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 999) DO BEGIN "
                             "INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) "
                             "VALUES (2, :I, 5, 1, 1); I = I + 1; END END"));

    // Statements prepared once before any round: later saves find them kept.
    salvaLinhas({99, 99}, msgs);
    insercoes(4, 1, 2);
    // A new empty document each round; the full one grows by a line a round.
    const Estatistica vazio = resume(salvaLinhas(vazios, msgs));
    const Estatistica cheio999 = resume(salvaLinhas(cheio, msgs));
    // The lines of the document count in the INSERT too (its triggers add them up).
    const Estatistica insercao = resume(insercoes(3, 1, rodadas));
    const Estatistica insercaoCheio = resume(insercoes(2, 5000, rodadas));
    std::printf("line save, empty document:    min %.2f ms, median %.2f ms\n", vazio.minimo, vazio.mediana);
    std::printf("line save, 999 lines:         min %.2f ms, median %.2f ms\n", cheio999.minimo, cheio999.mediana);
    std::printf("INSERT + COMMIT, 0 lines:      min %.2f ms, median %.2f ms\n", insercao.minimo, insercao.mediana);
    std::printf("INSERT + COMMIT, 999 lines:    min %.2f ms, median %.2f ms\n", insercaoCheio.minimo,
                insercaoCheio.mediana);
    std::printf("RESULT|Save one entry line (in-process, window included), 0 lines (min / median)|%.1f / %.1f ms|"
                "INSERT + COMMIT of the same row on the same connection: %.1f / %.1f ms|%.1f / %.1f|≤ 2×\n",
                vazio.minimo, vazio.mediana, insercao.minimo, insercao.mediana, vazio.minimo / insercao.minimo,
                vazio.mediana / insercao.mediana);
    std::printf("RESULT|Save one entry line (in-process, window included), 999 lines (min / median)|%.1f / %.1f ms|"
                "INSERT + COMMIT of the same row on the same connection: %.1f / %.1f ms|%.1f / %.1f|≤ 2×, flat in "
                "the lines (999 / 0: %.2f)\n",
                cheio999.minimo, cheio999.mediana, insercaoCheio.minimo, insercaoCheio.mediana,
                cheio999.minimo / insercaoCheio.minimo, cheio999.mediana / insercaoCheio.mediana,
                cheio999.mediana / vazio.mediana);
    return 0;
}

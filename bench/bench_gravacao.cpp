// Saving one entry line through the item window, in-process on the embedded
// engine, against what the engine alone needs for it: the same row inserted
// and committed through a bare fbclient attachment of this process, its
// INSERT prepared once. Program and anchor alternate round by round; with 0
// and 999 lines already in the document: the save must not grow with them.
// Elapsed and processor time (the whole process: the engine runs in it).
//
//   bench_gravacao [rounds=15]
//
// Each round times "&Salvar" in an open window until it has repainted.
// Lines "RESULT|measure|now|anchor|ratio|goal" are what scripts/bench.sh gathers.

#include "Medicao.h"

#include "app/Abertura.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "movements/Movimentos.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using medicao::Estatistica;
using medicao::resume;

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

struct Tempos
{
    std::vector<double> decorrido, cpu;
};

// Saves one line into the document, in its window; the save alone is timed.
void salvaLinha(int registro, testing::ScriptedMessages &msgs, Tempos &t)
{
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
    medicao::Rodada r;
    clica(&w, "Botao_Salvar");
    QApplication::processEvents();
    r.fim(t.decorrido, t.cpu);
    if (!msgs.boxes.isEmpty() || !w.cdsDados()->navegando()) {
        std::fprintf(stderr, "linha recusada: %s\n", qPrintable(msgs.texts().join(QLatin1Char('|'))));
        std::exit(1);
    }
    clica(&w, "Botao_Fechar");
}

void insereCru(medicao::Cru &cru, int registro, int item, Tempos &t)
{
    medicao::Rodada r;
    cru.executa({registro, item});
    r.fim(t.decorrido, t.cpu);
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
    // Documents: 2 (program) and 3 (anchor) with 999 lines; 99 for the
    // first saves; 100+ (program) and 1000+ (anchor) empty, one a round.
    std::vector<int> documentos{2, 3, 99};
    for (int i = 0; i < rodadas + 2; ++i) {
        documentos.push_back(100 + i);
        documentos.push_back(1000 + i);
    }
    for (int r : documentos)
        c.execute(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, N_TOTALNOTA) "
                                 "VALUES (?, 1, '2026-03-10', '000001', 0)"),
                  {r});
    for (int r : {2, 3})
        c.execute(QStringLiteral("EXECUTE BLOCK (R INTEGER = ?) AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 999) DO "
                                 "BEGIN INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, "
                                 "N_UNITARIO) VALUES (:R, :I, 5, 1, 1); I = I + 1; END END"),
                  {r});

    medicao::Cru cru(db.path());
    const QByteArray insert = (QStringLiteral("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, "
                                              "N_UNITARIO, DIGITADO) VALUES (?, ?, 5, 2, 3.5, '")
                               + uTotal::CpfUsuario + QStringLiteral(" - ") + uTotal::NomeUsuario
                               + QStringLiteral("')"))
                                  .toLatin1();
    cru.prepara(insert.constData());

    // The first save of the session prepares what it was not given prepared.
    Tempos aquece;
    salvaLinha(99, msgs, aquece);
    insereCru(cru, 1000 + rodadas + 1, 1, aquece);
    Tempos vazio, cheio, cruVazio, cruCheio;
    for (int i = 0; i < rodadas; ++i) {
        salvaLinha(100 + i, msgs, vazio);
        insereCru(cru, 1000 + i, 1, cruVazio);
        salvaLinha(2, msgs, cheio);
        insereCru(cru, 3, 1000 + i, cruCheio);
    }
    const char *ancora = "bare INSERT + COMMIT through fbclient, prepared once, same process";
    const char *medidas[] = {"Save one entry line (window included), 0 lines, elapsed",
                             "Save one entry line (window included), 0 lines, processor",
                             "Save one entry line (window included), 999 lines, elapsed",
                             "Save one entry line (window included), 999 lines, processor"};
    const Tempos *programa[] = {&vazio, &vazio, &cheio, &cheio};
    const Tempos *base[] = {&cruVazio, &cruVazio, &cruCheio, &cruCheio};
    for (int k = 0; k < 4; ++k) {
        const bool cpu = k % 2;
        const Estatistica a = resume(cpu ? programa[k]->cpu : programa[k]->decorrido);
        const Estatistica b = resume(cpu ? base[k]->cpu : base[k]->decorrido);
        std::printf("%s: min %.2f ms, median %.2f ms; anchor min %.2f, median %.2f\n", medidas[k], a.minimo,
                    a.mediana, b.minimo, b.mediana);
        medicao::imprimeResultado(medidas[k], "ms", a, ancora, b, k == 3 ? "≤ 2×, flat in the lines" : "≤ 2×");
    }
    std::printf("999 / 0 lines, median processor: %.2f\n",
                resume(cheio.cpu).mediana / std::max(1e-9, resume(vazio.cpu).mediana));
    return 0;
}

// What the change history costs a save: an entry line saved through its item
// window and a product group saved through its register window, with the
// history's triggers active against the same saves with them inactive, in
// the same run, round by round (on, off, on, off...); then the same pairs
// again once the history holds many rows. The engine is embedded, so the
// process's processor time holds the triggers' work too: it is the figure a
// busy machine disturbs least, and is printed beside the elapsed time.
//
//   bench_historico [rounds=15] [history rows=200000]
//
// Prints min / median; lines "RESULT|measure|now|anchor|ratio|goal" are what
// scripts/bench.sh gathers.

#include "app/Abertura.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/Historico.h"
#include "maintenance/TabelasSimples.h"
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
#include <ctime>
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

void confere(testing::ScriptedMessages &msgs, bool navegando)
{
    if (!msgs.boxes.isEmpty() || !navegando) {
        std::fprintf(stderr, "gravação recusada: %s\n", qPrintable(msgs.texts().join(QLatin1Char('|'))));
        std::exit(1);
    }
}

void mostra(QWidget *w)
{
    clica(w, "Botao_AtivaDesativa");
    w->show();
    QApplication::setActiveWindow(w);
    QTest::qWaitForWindowActive(w);
    QApplication::processEvents();
}

struct Tempo
{
    double decorrido = 0, processador = 0;  // ms
    double paginas = 0;  // pages the engine wrote for the save (each a synchronous write)
};

double paginasGravadas()
{
    // A transaction of its own: the monitoring tables are a snapshot per transaction.
    fb::Transaction t = conexao().begin(true);
    return double(t
                      .select(QStringLiteral("SELECT I.MON$PAGE_WRITES FROM MON$ATTACHMENTS A JOIN MON$IO_STATS I "
                                             "ON I.MON$STAT_ID = A.MON$STAT_ID "
                                             "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
                      .at(0, 0)
                      .toInt());
}

double processadorMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The time of "&Salvar", the window then closed.
Tempo tempoDoSalvar(manutencao::JanelaManutencao &w, testing::ScriptedMessages &msgs)
{
    QApplication::processEvents();
    const double g0 = paginasGravadas();
    QElapsedTimer t;
    const double p0 = processadorMs();
    t.start();
    clica(&w, "Botao_Salvar");
    QApplication::processEvents();
    Tempo r{t.nsecsElapsed() / 1e6, processadorMs() - p0};
    r.paginas = paginasGravadas() - g0;
    confere(msgs, w.cdsDados()->navegando());
    clica(&w, "Botao_Fechar");
    return r;
}

// One line into a new document, in its window; the time of "&Salvar".
Tempo salvaLinha(int registro, testing::ScriptedMessages &msgs)
{
    conexao().execute(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, N_TOTALNOTA) "
                                     "VALUES (?, 1, '2026-03-10', '000001', 0)"),
                      {registro});
    uTotal::RegistroMovimento = QString::number(registro);
    TFrm_Entradas_Itens w;
    mostra(&w);
    clica(&w, "Botao_Novo");
    digita(&w, "C11J", QStringLiteral("5"));
    digita(&w, "C100", QStringLiteral("2"));
    digita(&w, "C200", QStringLiteral("3,50"));
    return tempoDoSalvar(w, msgs);
}

// One new product group in the register window; the time of "&Salvar".
Tempo salvaCadastro(int n, testing::ScriptedMessages &msgs)
{
    TFrm_GruposProdutos w;
    mostra(&w);
    clica(&w, "Botao_Novo");
    digita(&w, "C1J", QStringLiteral("GRUPO %1").arg(n));
    return tempoDoSalvar(w, msgs);
}

void liga(bool ativo)
{
    fb::Connection &c = conexao();
    for (const QString &tabela : historico::tabelasRegistradas(c))
        c.execute(QStringLiteral("ALTER TRIGGER %1 %2")
                      .arg(historico::nomeGatilho(tabela), ativo ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rodadas = std::max(5, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 15);
    const int historicoGrande = std::max(1000, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200000);
    testing::TestDatabase db;
    testing::ScriptedMessages msgs;
    abertura::registraTudo();
    fb::Connection &c = conexao();
    historico::defineUsuario(c, QStringLiteral("0001"));
    c.execute(QStringLiteral("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')"));
    c.execute(QStringLiteral("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR) VALUES ('000001', 'PAPELARIA')"));
    c.execute(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (5, 'CANETA AZUL')"));

    int registro = 100, grupo = 1;
    // Statements prepared once before any round, with and without the history.
    for (bool ativo : {false, true}) {
        liga(ativo);
        salvaLinha(registro++, msgs);
        salvaCadastro(grupo++, msgs);
    }
    // Each round saves with the history on and off, in turns, so that what the
    // machine does meanwhile falls on both alike.
    struct Medidas
    {
        std::vector<double> decorrido, processador, paginas;
        void junta(const Tempo &t)
        {
            decorrido.push_back(t.decorrido);
            processador.push_back(t.processador);
            paginas.push_back(t.paginas);
        }
    };
    auto pares = [&](Medidas &linhaCom, Medidas &linhaSem, Medidas &cadastroCom, Medidas &cadastroSem) {
        for (int i = 0; i < rodadas; ++i)
            for (bool ativo : {i % 2 == 0, i % 2 != 0}) {
                liga(ativo);
                // The first save after switching loads the triggers again: not timed.
                salvaLinha(registro++, msgs);
                salvaCadastro(grupo++, msgs);
                (ativo ? linhaCom : linhaSem).junta(salvaLinha(registro++, msgs));
                (ativo ? cadastroCom : cadastroSem).junta(salvaCadastro(grupo++, msgs));
            }
        liga(true);
    };
    Medidas linhaCom, linhaSem, cadastroCom, cadastroSem;
    pares(linhaCom, linhaSem, cadastroCom, cadastroSem);

    // A long history: its indexes are what a save adds to.
    QElapsedTimer t;
    t.start();
    c.execute(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                             "INSERT INTO HISTORICO (I_HISTORICO, D_MOMENTO, USUARIO, ESTACAO, TABELA, CHAVE, OPERACAO, "
                             "B_ANTES, B_DEPOIS) VALUES (NEXT VALUE FOR GEN_HISTORICO, "
                             "DATEADD(-:I SECOND TO CURRENT_TIMESTAMP), '0001', 'LOCAL', 'ENTRADAS_ITENS', "
                             ":I || '/1', 'A', 'N_QUANT: 1,00', 'N_QUANT: 2,00'); I = I + 1; END END")
                  .arg(historicoGrande));
    std::printf("fill %d history rows: %lld ms\n", historicoGrande, t.elapsed());
    Medidas grandeCom, grandeSem, grandeCadCom, grandeCadSem;
    pares(grandeCom, grandeSem, grandeCadCom, grandeCadSem);

    auto linha = [](const char *medida, const Medidas &com, const Medidas &sem, const char *ancora) {
        const Estatistica dc = resume(com.decorrido), ds = resume(sem.decorrido), pc = resume(com.processador),
                          ps = resume(sem.processador), gc = resume(com.paginas), gs = resume(sem.paginas);
        std::printf("%s: elapsed min %.2f / median %.2f ms against %.2f / %.2f; processor median %.2f against %.2f ms; "
                    "pages written (median) %.0f against %.0f\n",
                    medida, dc.minimo, dc.mediana, ds.minimo, ds.mediana, pc.mediana, ps.mediana, gc.mediana,
                    gs.mediana);
        std::printf("RESULT|%s (processor, median; elapsed min / median)|%.1f ms; %.1f / %.1f ms|"
                    "%s: %.1f ms; %.1f / %.1f ms|%.2f; %.2f / %.2f|≤ 1.1×\n",
                    medida, pc.mediana, dc.minimo, dc.mediana, ancora, ps.mediana, ds.minimo, ds.mediana,
                    pc.mediana / ps.mediana, dc.minimo / ds.minimo, dc.mediana / ds.mediana);
        // Each page is a synchronous write at the commit: what the elapsed
        // time pays on a database with forced writes, whatever the processor.
        std::printf("RESULT|%s (pages written)|%.0f|%s: %.0f|%.2f|≤ 1.1×\n", medida, gc.mediana, ancora, gs.mediana,
                    gc.mediana / std::max(1.0, gs.mediana));
    };
    const char *inativo = "the same save, history triggers inactive";
    linha("Save one entry line with the change history", linhaCom, linhaSem, inativo);
    linha("Save a register record (product group) with the change history", cadastroCom, cadastroSem, inativo);
    const QByteArray grande = QStringLiteral("Save one entry line, history of %1 rows").arg(historicoGrande).toUtf8();
    linha(grande.constData(), grandeCom, grandeSem, inativo);
    const QByteArray grandeCad =
        QStringLiteral("Save a register record, history of %1 rows").arg(historicoGrande).toUtf8();
    linha(grandeCad.constData(), grandeCadCom, grandeCadSem, inativo);
    return 0;
}

// What the change history costs a save: an entry line saved through its item
// window and a product group saved through its register window, with the
// history's triggers active against the same saves with them inactive, in
// the same run (blocks of rounds alternating on, off, on, off); then the
// line save again once the history holds many rows.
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

// The time of "&Salvar" in ms, the window then closed.
double tempoDoSalvar(manutencao::JanelaManutencao &w, testing::ScriptedMessages &msgs)
{
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    clica(&w, "Botao_Salvar");
    QApplication::processEvents();
    const double ms = t.nsecsElapsed() / 1e6;
    confere(msgs, w.cdsDados()->navegando());
    clica(&w, "Botao_Fechar");
    return ms;
}

// One line into a new document, in its window; the time of "&Salvar" in ms.
double salvaLinha(int registro, testing::ScriptedMessages &msgs)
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

// One new product group in the register window; the time of "&Salvar" in ms.
double salvaCadastro(int n, testing::ScriptedMessages &msgs)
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
    std::vector<double> linhaCom, linhaSem, cadastroCom, cadastroSem;
    const int bloco = (rodadas + 1) / 2;
    for (int b = 0; b < 4; ++b) {
        const bool ativo = b % 2 == 0;
        liga(ativo);
        for (int i = 0; i < bloco; ++i) {
            (ativo ? linhaCom : linhaSem).push_back(salvaLinha(registro++, msgs));
            (ativo ? cadastroCom : cadastroSem).push_back(salvaCadastro(grupo++, msgs));
        }
    }
    liga(true);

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
    std::vector<double> linhaGrande;
    for (int i = 0; i < rodadas; ++i)
        linhaGrande.push_back(salvaLinha(registro++, msgs));

    const Estatistica lc = resume(linhaCom), ls = resume(linhaSem), cc = resume(cadastroCom), cs = resume(cadastroSem),
                      lg = resume(linhaGrande);
    std::printf("line save, history on:   min %.2f ms, median %.2f ms\n", lc.minimo, lc.mediana);
    std::printf("line save, history off:  min %.2f ms, median %.2f ms\n", ls.minimo, ls.mediana);
    std::printf("group save, history on:  min %.2f ms, median %.2f ms\n", cc.minimo, cc.mediana);
    std::printf("group save, history off: min %.2f ms, median %.2f ms\n", cs.minimo, cs.mediana);
    std::printf("line save, %d more history rows: min %.2f ms, median %.2f ms\n", historicoGrande, lg.minimo,
                lg.mediana);
    std::printf("RESULT|Save one entry line with the change history (min / median)|%.1f / %.1f ms|"
                "the same save, history triggers inactive: %.1f / %.1f ms|%.2f / %.2f|≤ 1.1×\n",
                lc.minimo, lc.mediana, ls.minimo, ls.mediana, lc.minimo / ls.minimo, lc.mediana / ls.mediana);
    std::printf("RESULT|Save a register record (product group) with the change history (min / median)|%.1f / %.1f ms|"
                "the same save, history triggers inactive: %.1f / %.1f ms|%.2f / %.2f|≤ 1.1×\n",
                cc.minimo, cc.mediana, cs.minimo, cs.mediana, cc.minimo / cs.minimo, cc.mediana / cs.mediana);
    std::printf("RESULT|Save one entry line, history of %d rows (min / median)|%.1f / %.1f ms|"
                "the same save, history nearly empty: %.1f / %.1f ms|%.2f / %.2f|≤ 1.1×\n",
                historicoGrande, lg.minimo, lg.mediana, lc.minimo, lc.mediana, lg.minimo / lc.minimo,
                lg.mediana / lc.mediana);
    return 0;
}

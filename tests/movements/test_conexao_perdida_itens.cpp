// The server's link cut under the item windows and the physical count: a
// relay between this station and the Firebird server is closed and opened
// again. What the clerk is told is Portuguese, and the window works on when
// the link is back.
#include "support/platform/TesteMain.h"
#include "Apoio.h"

#include "app/dmPrincipal.h"
#include "movements/Inventario.h"
#include "support/ProxyTcp.h"

#include <QTableWidget>

#include <chrono>
#include <thread>

using namespace apoio;
using namespace Qt::StringLiterals;

namespace {

const QString Perdida = u"Atenção, a conexão com o banco de dados foi perdida."_s;

// A code typed into the product box and Enter, as the bar-code reader does.
void leitura(QWidget *w, const QString &codigo)
{
    auto *e = w_<QLineEdit>(w, u"C11J"_s);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, codigo, Qt::NoModifier, 20);
    QTest::keyClick(e, Qt::Key_Return);
}

// Words of the engine's own messages, which must never reach the clerk.
bool temTextoDoMotor(const QStringList &textos)
{
    for (const QString &t : textos)
        for (const char *p : {"connection", "remote", "error", "network", "interface"})
            if (t.contains(QLatin1String(p), Qt::CaseInsensitive))
                return true;
    return false;
}

} // namespace

class TestConexaoPerdidaItens : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ServerDatabase> srv;
    std::unique_ptr<testing::ProxyTcp> proxy;
    std::unique_ptr<TdmPrincipal> dm;
    std::unique_ptr<fb::Connection> direta;  // straight to the server, never cut
    std::unique_ptr<testing::ScriptedMessages> msgs;

    fb::ResultSet select(const QString &sql) { return direta->select(sql); }

    QString produtoMostrado(QWidget *w) { return w_<QComboBox>(w, u"C91J"_s)->currentText(); }

    // A new line with product 5 typed while the server is away, and the
    // quantity and unit value after it.
    std::unique_ptr<TFrm_Entradas_Itens> linhaComProdutoDuranteAQueda()
    {
        auto w = abre<TFrm_Entradas_Itens>();
        botao(w.get(), "Botao_Novo")->click();
        proxy->fecha();
        digita(w.get(), u"C11J"_s, u"5"_s);
        [&] { QCOMPARE(msgs->texts(), QStringList{Perdida}); }();
        digita(w.get(), u"C100"_s, u"2"_s);
        digita(w.get(), u"C200"_s, u"1,50"_s);
        msgs->clear();
        return w;
    }

private slots:
    void initTestCase()
    {
        if (!testing::serverAvailable())
            QSKIP("no Firebird server");
        srv = std::make_unique<testing::ServerDatabase>();
        // A commit that wrote an entry line takes two seconds on the server
        // while G_DEMORA is 1 (once). Attachments read database triggers
        // when they open, so it is declared before any of them.
        fb::Connection c;
        c.open(srv->params());
        c.execute(u"CREATE TRIGGER ENTRADAS_ITENS_DEMORA FOR ENTRADAS_ITENS AFTER INSERT AS "
                  "DECLARE X INTEGER; "
                  "BEGIN X = RDB$SET_CONTEXT('USER_TRANSACTION', 'DEMORA', '1'); END"_s);
        testing::demoraNoCommit(c, u"RDB$GET_CONTEXT('USER_TRANSACTION', 'DEMORA') = '1'"_s);
    }
    void init()
    {
        testing::resetSharedState();
        abertura::registraTudo();
        proxy = std::make_unique<testing::ProxyTcp>(qEnvironmentVariable("QUORVANE_TEST_FB_HOST"), 3050);
        dm = testing::dmPeloRelay(*srv, proxy->porta());
        direta = std::make_unique<fb::Connection>();
        direta->open(srv->params());
        for (const char *t : {"ENTRADAS_ITENS", "ENTRADAS", "PRODUTOS", "TIPOOPERACAO"})
            direta->execute(u"DELETE FROM %1"_s.arg(QLatin1String(t)));
        direta->execute(u"INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')"_s);
        direta->execute(
            u"INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, CBARRAS, UNIDADE) VALUES (5, 'CANETA AZUL', '7891234567895', 'UNID.')"_s);
        direta->execute(u"INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE) VALUES (7, 'BORRACHA', 'UNID.')"_s);
        direta->execute(u"INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, N_TOTALNOTA) VALUES (1, 1, '2026-03-10', 0)"_s);
        uTotal::RegistroMovimento = u"1"_s;
        msgs = std::make_unique<testing::ScriptedMessages>();
    }
    void cleanup()
    {
        msgs.reset();
        direta.reset();
        dm.reset();
        proxy.reset();
    }
    void cleanupTestCase() { srv.reset(); }

    void produtoLidoDuranteAQueda_data()
    {
        QTest::addColumn<bool>("voltaAntesDeSalvar");
        // Back before the save: the product's name is read at the save.
        QTest::newRow("servidor de volta") << true;
        // Still down at the save: the lost link is said, not a missing field.
        QTest::newRow("servidor fora") << false;
    }
    // The product typed while the link was down is looked up again: the save
    // works without the code typed a second time.
    void produtoLidoDuranteAQueda()
    {
        QFETCH(bool, voltaAntesDeSalvar);
        auto w = linhaComProdutoDuranteAQueda();
        QCOMPARE(produtoMostrado(w.get()), QString());
        QCOMPARE(texto(w.get(), "C11J"), u"000005"_s);
        if (!voltaAntesDeSalvar) {
            botao(w.get(), "Botao_Salvar")->click();
            QCOMPARE(msgs->texts(), QStringList{Perdida});
            QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
            QCOMPARE(select(u"SELECT COUNT(*) FROM ENTRADAS_ITENS"_s).at(0, 0).toInt(), 0);
            msgs->clear();
        }
        proxy->abre();
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(produtoMostrado(w.get()), u"CANETA AZUL"_s);
        const fb::ResultSet r = select(u"SELECT I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO, N_TOTAL FROM ENTRADAS_ITENS"_s);
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 0).toInt(), 1);
        QCOMPARE(r.at(0, 1).toInt(), 5);
        QCOMPARE(r.at(0, 2).toCents(), 200);
        QCOMPARE(r.at(0, 3).toCents(), 150);
        QCOMPARE(r.at(0, 4).toCents(), 300);  // 2 x 1,50
    }

    // A line whose commit answer was lost, then given up with "&Cancelar":
    // the server stored it, so it is shown among the lines and said so; the
    // next line takes the next number.
    void linhaGravadaEDepoisCancelada()
    {
        auto w = abre<TFrm_Entradas_Itens>();
        botao(w.get(), "Botao_Novo")->click();
        digita(w.get(), u"C11J"_s, u"5"_s);
        digita(w.get(), u"C100"_s, u"2"_s);
        digita(w.get(), u"C200"_s, u"1,50"_s);
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        direta->execute(u"ALTER SEQUENCE G_DEMORA RESTART WITH 1"_s);
        std::thread corta([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            proxy->cortaSoAsEstacoes();
        });
        botao(w.get(), "Botao_Salvar")->click();
        corta.join();
        QCOMPARE(msgs->texts(), QStringList{Perdida});
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
        QTRY_COMPARE_WITH_TIMEOUT(select(u"SELECT COUNT(*) FROM ENTRADAS_ITENS"_s).at(0, 0).toInt(), 1, 10000);

        msgs->clear();
        botao(w.get(), "Botao_Cancelar")->click();
        QCOMPARE(msgs->texts(), QStringList{u"Atenção, o registro foi gravado antes de a conexão ser perdida."_s});
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(w->cdsDados()->quantidade(), 1);
        QCOMPARE(texto(w.get(), "K3"), u"000001"_s);
        QCOMPARE(texto(w.get(), "C11J"), u"000005"_s);
        QCOMPARE(produtoMostrado(w.get()), u"CANETA AZUL"_s);

        msgs->clear();
        botao(w.get(), "Botao_Novo")->click();
        digita(w.get(), u"C11J"_s, u"7"_s);
        digita(w.get(), u"C100"_s, u"1"_s);
        digita(w.get(), u"C200"_s, u"3"_s);
        botao(w.get(), "Botao_Salvar")->click();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        const fb::ResultSet r = select(u"SELECT I_ITEM, I_PRODUTO, N_TOTAL FROM ENTRADAS_ITENS ORDER BY I_ITEM"_s);
        QCOMPARE(r.size(), 2);
        QCOMPARE(r.at(0, 1).toInt(), 5);
        QCOMPARE(r.at(0, 2).toCents(), 300);
        QCOMPARE(r.at(1, 0).toInt(), 2);
        QCOMPARE(r.at(1, 1).toInt(), 7);
        QCOMPARE(select(u"SELECT N_TOTALNOTA FROM ENTRADAS"_s).at(0, 0).toCents(), 600);
    }

    // Each place that reads the database on a key or a click, during an
    // outage: the Portuguese notice only, and the same action works once the
    // link is back.
    void textosDuranteAQueda_data()
    {
        QTest::addColumn<QString>("lugar");
        QTest::newRow("saindo da caixa do código do produto") << u"caixa"_s;
        QTest::newRow("leitor de código de barras") << u"leitor"_s;
        QTest::newRow("Carregar do inventário") << u"inventario"_s;
    }
    void textosDuranteAQueda()
    {
        QFETCH(QString, lugar);
        std::unique_ptr<QDialog> w;
        std::function<void()> acao;
        std::function<void()> confere;
        if (lugar == u"inventario"_s) {
            auto inv = std::make_unique<TFrm_Inventario>();
            inv->show();
            ativa(inv.get());
            TFrm_Inventario *j = inv.get();
            acao = [j] { botao(j, "Botao_Carregar")->click(); };
            confere = [j] {
                auto *g = w_<QTableWidget>(j, u"Grade_Contagem"_s);
                QCOMPARE(g->rowCount(), 2);
                QStringList nomes{g->item(0, 1)->text(), g->item(1, 1)->text()};
                nomes.sort();
                QCOMPARE(nomes, (QStringList{u"BORRACHA"_s, u"CANETA AZUL"_s}));
            };
            w = std::move(inv);
        } else {
            auto itens = abre<TFrm_Entradas_Itens>();
            botao(itens.get(), "Botao_Novo")->click();
            TFrm_Entradas_Itens *j = itens.get();
            if (lugar == u"caixa"_s)
                acao = [j] { digita(j, u"C11J"_s, u"5"_s); };
            else
                acao = [j] { leitura(j, u"7891234567895"_s); };
            confere = [this, j] {
                QCOMPARE(j->cdsDados()->valor(u"I_PRODUTO"_s).toInt(), 5);
                QCOMPARE(produtoMostrado(j), u"CANETA AZUL"_s);
                QCOMPARE(j->cdsDados()->estado(), dados::Estado::Inserindo);
            };
            w = std::move(itens);
        }
        proxy->fecha();
        acao();
        QCOMPARE(msgs->texts(), QStringList{Perdida});
        QCOMPARE(msgs->boxes.at(0).tipo, mensagens::Tipo::Informacao);
        QVERIFY(!temTextoDoMotor(msgs->texts()));
        QVERIFY(w->isVisible());

        proxy->abre();
        msgs->clear();
        acao();
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        confere();
    }
};

QUORVANE_TEST_MAIN(TestConexaoPerdidaItens)
#include "test_conexao_perdida_itens.moc"

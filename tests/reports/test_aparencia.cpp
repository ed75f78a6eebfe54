// How the windows a clerk meets first look: every button in the registers'
// style with an accelerator of its own, rows that do not touch the buttons,
// titles that fit, the parameter window naming its report and the names of
// the codes typed, the first-run window in the middle with names in capitals.

#include "support/platform/TesteMain.h"
#include "Apoio.h"

#include "db/Copias.h"
#include "db/Frm_AtualizarBanco.h"
#include "db/NovoBanco.h"
#include "maintenance/Frm_Produtos.h"
#include "movements/Inventario.h"
#include "movements/Movimentos.h"
#include "reports/RelatoriosEstoque.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <functional>

using reports::TipoEstoque;

namespace {

// The letter after a single "&" ("&&" is a plain ampersand); null when none.
QChar atalho(const QString &texto)
{
    for (int i = 0; i + 1 < texto.size(); ++i) {
        if (texto.at(i) != QLatin1Char('&'))
            continue;
        if (texto.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return texto.at(i + 1).toUpper();
    }
    return {};
}

// Every button of a window (the "..." of a file or a lookup apart): Arial
// bold, the pointing hand, an accelerator no other button of the window has.
void confereBotoes(QWidget *janela)
{
    QHash<QChar, QString> usados;
    int vistos = 0;
    for (QPushButton *b : janela->findChildren<QPushButton *>()) {
        if (b->isHidden() || b->text() == QStringLiteral("...") || b->text().isEmpty())
            continue;
        ++vistos;
        const QString nome = b->objectName() + QStringLiteral(" \"") + b->text() + QLatin1Char('"');
        QVERIFY2(b->font().bold(), qPrintable(nome));
        QCOMPARE(b->font().family(), QStringLiteral("Arial"));
        QVERIFY2(b->cursor().shape() == Qt::PointingHandCursor, qPrintable(nome));
        const QChar a = atalho(b->text());
        QVERIFY2(!a.isNull(), qPrintable(nome + QStringLiteral(" sem atalho")));
        QVERIFY2(!usados.contains(a), qPrintable(nome + QStringLiteral(" repete o atalho de ") + usados.value(a)));
        usados.insert(a, nome);
    }
    QVERIFY(vistos >= 2);
}

// Runs the steps inside the next modal window once it shows.
void noModal(std::function<void(QWidget *)> passos)
{
    QTimer::singleShot(0, [passos] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {
            noModal(passos);
            return;
        }
        passos(w);
    });
}

} // namespace

class TestAparencia : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;

private slots:
    void initTestCase()
    {
        db = std::make_unique<testing::TestDatabase>();
        apoio::insere(QStringLiteral("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (?, ?)"),
                      {7, QStringLiteral("MATERIAL DE LIMPEZA")});
        apoio::insere(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO) VALUES (?, ?, ?)"),
                      {42, QStringLiteral("DETERGENTE NEUTRO 500 ML"), 7});
    }
    void cleanupTestCase() { db.reset(); }

    void botoesComAtalho_data()
    {
        QTest::addColumn<int>("janela");
        QTest::newRow("produtos") << 0;
        QTest::newRow("entradas") << 1;
        QTest::newRow("inventário") << 2;
        QTest::newRow("cópia de segurança") << 3;
        QTest::newRow("restaurar cópia") << 4;
        QTest::newRow("atualizar banco") << 5;
    }
    void botoesComAtalho()
    {
        QFETCH(int, janela);
        std::unique_ptr<QWidget> w;
        switch (janela) {
        case 0: w = std::make_unique<TFrm_Produtos>(); break;
        case 1: w = std::make_unique<TFrm_Entradas>(); break;
        case 2: w = std::make_unique<TFrm_Inventario>(); break;
        case 3: w = std::make_unique<TFrm_Copia>(TFrm_Copia::Modo::Copia); break;
        case 4: w = std::make_unique<TFrm_Copia>(TFrm_Copia::Modo::Restauracao); break;
        default: w = std::make_unique<TFrm_AtualizarBanco>(); break;
        }
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        confereBotoes(w.get());
    }

    // The balance, the average and the stock card's button keep clear of the
    // register's buttons under them.
    void produtosLinhaLongeDosBotoes()
    {
        TFrm_Produtos w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *novo = w.findChild<QPushButton *>(QStringLiteral("Botao_Novo"));
        QVERIFY(novo);
        for (const char *nome : {"Saldo_Estoque", "Custo_Medio", "Botao_Ficha"}) {
            auto *c = w.findChild<QWidget *>(QLatin1String(nome));
            QVERIFY2(c, nome);
            QCOMPARE(c->parentWidget(), novo->parentWidget());
            QVERIFY2(c->geometry().bottom() + 8 <= novo->geometry().top(), nome);
        }
        // The row's labels are not covered by the boxes above them.
        for (const char *nome : {"Rotulo_Saldo_Estoque", "Rotulo_Custo_Medio"}) {
            auto *l = w.findChild<QLabel *>(QLatin1String(nome));
            QVERIFY2(l, nome);
            for (QWidget *outro : novo->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (outro != l && outro->isVisible() && outro->geometry().top() < l->geometry().top())
                    QVERIFY2(!outro->geometry().intersects(l->geometry()), qPrintable(outro->objectName()));
        }
    }

    // The window names its report, its title fits, and a code typed shows
    // the name it stands for; "..." picks from the register.
    void parametros_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("nome");
        QTest::newRow("posição, grupo") << int(TipoEstoque::Posicao) << "Grupo" << "7" << "MATERIAL DE LIMPEZA";
        QTest::newRow("ficha, produto") << int(TipoEstoque::Ficha) << "Produto" << "42" << "DETERGENTE NEUTRO 500 ML";
        QTest::newRow("mensal por setor, grupo desconhecido")
            << int(TipoEstoque::MensalSetores) << "Grupo" << "8" << "(não cadastrado)";
    }
    void parametros()
    {
        QFETCH(int, tipo);
        QFETCH(QString, caixa);
        QFETCH(QString, codigo);
        QFETCH(QString, nome);
        QString relatorio;
        for (const reports::RelatorioEstoque &r : reports::relatoriosEstoque())
            if (int(r.tipo) == tipo)
                relatorio = r.menu;
        bool visto = false;
        noModal([&](QWidget *w) {
            visto = true;
            auto *cabecalho = w->findChild<QLabel *>(QStringLiteral("Rotulo_Relatorio"));
            QVERIFY(cabecalho);
            QCOMPARE(cabecalho->text(), relatorio);
            QVERIFY(QFontMetrics(cabecalho->font()).horizontalAdvance(relatorio) <= cabecalho->width());
            QFont negrito = QApplication::font();
            negrito.setBold(true);
            QVERIFY(QFontMetrics(negrito).horizontalAdvance(w->windowTitle()) + 100 < w->width());
            confereBotoes(w);
            QVERIFY(w->findChild<QToolButton *>(QStringLiteral("Busca_") + caixa));
            auto *e = w->findChild<QLineEdit *>(caixa);
            QVERIFY(e);
            e->setFocus();
            QTest::keyClicks(e, codigo, Qt::NoModifier, 20);
            auto *n = w->findChild<QLabel *>(QStringLiteral("Nome_") + caixa);
            QVERIFY(n);
            QCOMPARE(n->text(), nome);
            QVERIFY(QFontMetrics(n->font()).horizontalAdvance(nome) <= n->width());
            QTest::keyClick(w, Qt::Key_Escape);
        });
        reports::ParametrosEstoque p;
        QWidget dono;
        dono.show();
        QVERIFY(!reports::pedeParametros(TipoEstoque(tipo), p, &dono));
        QVERIFY(visto);
    }

    // The first-run window: in the middle of the screen, the whole title,
    // the administrator's name in capitals as typed.
    void primeiroUso()
    {
        TFrm_NovoBanco w(db->folder() + QStringLiteral("/NOVO.FDB"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect tela = w.screen()->availableGeometry();
        QVERIFY((w.frameGeometry().center() - tela.center()).manhattanLength() < 40);
        QFont negrito = QApplication::font();
        negrito.setBold(true);
        QVERIFY(QFontMetrics(negrito).horizontalAdvance(w.windowTitle()) + 100 < w.width());
        auto *nome = w.findChild<QLineEdit *>(QStringLiteral("EditNome"));
        nome->setFocus();
        QTest::keyClicks(nome, QStringLiteral("maria jose da silva"), Qt::NoModifier, 10);
        QCOMPARE(nome->text(), QStringLiteral("MARIA JOSE DA SILVA"));
        confereBotoes(&w);
    }

    // The bars' figure in their middle, not in a corner.
    void barrasCentradas()
    {
        TFrm_AtualizarBanco a;
        TFrm_Copia c(TFrm_Copia::Modo::Copia);
        for (QWidget *w : {static_cast<QWidget *>(&a), static_cast<QWidget *>(&c)}) {
            auto *g = w->findChild<QProgressBar *>(QStringLiteral("Gauge1"));
            QVERIFY(g);
            QVERIFY(g->alignment() & Qt::AlignHCenter);
        }
    }
};

QUORVANE_TEST_MAIN(TestAparencia)
#include "test_aparencia.moc"

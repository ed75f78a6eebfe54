// Search list of 100,000 rows: read once, then column sorts and keystroke
// searches in memory. Prints times and the ratio against a linear scan per
// keystroke measured in the same run.
#include "platform/data/RecordSet.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int linhas = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    testing::TestDatabase db;
    QElapsedTimer t;
    t.start();
    db.connection().execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
        "WHILE (I <= %1) DO BEGIN "
        "INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (:I, 'PRODUTO ' || LPAD(MOD(:I * 7919, %1), 6, '0')); "
        "I = I + 1; END END").arg(linhas));
    std::printf("fill %d rows: %lld ms\n", linhas, t.elapsed());

    dados::RecordSet rs(QStringLiteral("cdsPesquisa"));
    rs.setComandoSQL(QStringLiteral("SELECT A.I_PRODUTO, A.PRODUTO FROM PRODUTOS A ORDER BY A.I_PRODUTO"));
    t.restart();
    rs.abre();
    std::printf("read once: %lld ms (%d rows)\n", t.elapsed(), rs.quantidade());

    t.restart();
    rs.ordenaPor(QStringLiteral("PRODUTO"));
    const qint64 ordenaTexto = t.elapsed();
    t.restart();
    rs.ordenaPor(QStringLiteral("I_PRODUTO"));
    const qint64 ordenaInteiro = t.elapsed();
    std::printf("sort by name: %lld ms, by code: %lld ms\n", ordenaTexto, ordenaInteiro);

    // Keystrokes: "PRODUTO 0", "PRODUTO 01", ... typed letter by letter.
    rs.ordenaPor(QStringLiteral("PRODUTO"));
    QStringList teclas;
    auto *rng = QRandomGenerator::global();
    for (int i = 0; i < 200; ++i) {
        const QString alvo = QStringLiteral("PRODUTO ") + QString::number(rng->bounded(linhas)).rightJustified(6, '0');
        for (int k = 1; k <= alvo.size(); ++k)
            teclas << alvo.left(k);
    }
    t.restart();
    for (const QString &s : teclas)
        rs.localizaProximo(s);
    const double porTecla = double(t.nsecsElapsed()) / teclas.size();

    // Baseline: scanning the whole list for each keystroke.
    const int campo = rs.indiceCampo(QStringLiteral("PRODUTO"));
    const int amostra = std::min<int>(int(teclas.size()), 300);
    t.restart();
    volatile int achados = 0;
    for (int i = 0; i < amostra; ++i)
        for (int l = 0; l < rs.quantidade(); ++l)
            if (rs.textoNaLinha(l, campo) >= teclas[i]) {
                achados = achados + 1;
                break;
            }
    const double linear = double(t.nsecsElapsed()) / amostra;
    std::printf("keystroke search: %.1f us each (%lld keystrokes); linear scan: %.1f us each; ratio %.0fx\n",
                porTecla / 1000.0, qint64(teclas.size()), linear / 1000.0, linear / porTecla);
    return 0;
}

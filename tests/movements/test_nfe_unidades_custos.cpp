// What an NF-e line becomes in the entry: the unit the product is kept in
// (the taxable unit, a factor typed once per supplier's code) and what the
// line really cost (discounts, freight, insurance, other costs, IPI and
// ICMS-ST shared so that the lines sum to vNF), checked in the database.
#include "support/platform/TesteMain.h"
#include "support/NotasFiscais.h"
#include "movements/Movimentos.h"
#include "movements/NotaFiscalImportacao.h"
#include "support/Fixture.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using fb::Value;

using testing::fixture;

namespace {

const QString Fornecedor = u"000001"_s;

void preparaUnidades(fb::Connection &c)
{
    c.execute(u"INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ) VALUES (?, ?, 'J', ?)"_s,
              {Fornecedor, u"DISTRIBUIDORA CAMPINEIRA DE PAPEIS LTDA"_s, u"04.252.011/0001-10"_s});
    const auto produto = [&c](qint64 codigo, const QString &nome, const QString &unidade, const QString &barras) {
        c.execute(u"INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE, CBARRAS) VALUES (?, ?, ?, ?)"_s,
                  {Value::integer(codigo), nome, unidade, barras.isEmpty() ? Value() : Value(barras)});
    };
    produto(30, u"PAPEL A4 RESMA"_s, u"RESMA"_s, u"7891000100110"_s);  // the ream's GTIN, the box's is unknown
    produto(31, u"CANETA AZUL"_s, u"UN"_s, {});
    produto(32, u"GRAMPO 26/6"_s, u"UN"_s, {});
    produto(33, u"COPO 200ML"_s, u"un"_s, {});
    for (const auto &[cprod, p] : {std::pair{"CAN-50", 31}, std::pair{"GRA-26", 32}, std::pair{"COP-200", 33}})
        c.execute(u"INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES (?, ?, ?)"_s,
                  {Fornecedor, QString::fromLatin1(cprod), Value::integer(p)});
}

nfe::Cabecalho cabecalho()
{
    return {Fornecedor, Value(), QDate(2026, 12, 5), u"529.982.247-25 - USUARIO DE TESTE"_s};
}

// The stored lines of an entry: quantity, unit value and total in cents.
QList<QList<qint64>> linhasGravadas(fb::Connection &c, qint64 registro)
{
    QList<QList<qint64>> l;
    for (const auto &r : c.select(u"SELECT N_QUANT, N_UNITARIO, N_TOTAL FROM ENTRADAS_ITENS WHERE I_REGISTRO = ? "
                                  "ORDER BY I_ITEM"_s,
                                  {Value::integer(registro)})
                             .rows)
        l.append({r.at(0).toCents(), r.at(1).toCents(), r.at(2).toCents()});
    return l;
}

// The unit value the rule gives: the line's total over its quantity, to the
// nearest cent (half a cent up).
qint64 unitarioDoModelo(qint64 total, qint64 quantidade)
{
    return (2 * total * 100 + quantidade) / (2 * quantidade);
}

// The command line includes products only into a group given with --grupo.
void grupoDosIncluidos(testing::TestDatabase &db)
{
    fb::Connection c;
    c.open(db.params());
    c.execute(u"INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'EXPEDIENTE')"_s);
}

} // namespace

class TestNfeUnidadesCustos : public QObject
{
    Q_OBJECT

private slots:
    // caixa_resma.xml, line by line: which quantity and unit the entry keeps.
    void unidades_data()
    {
        QTest::addColumn<int>("linha");
        QTest::addColumn<QString>("unidadeNota");
        QTest::addColumn<qint64>("quantidade");
        QTest::addColumn<qint64>("unitario");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("aviso");
        // Found by cEANTrib (the ream): qTrib 10 at vUnTrib 25,00, not 2 boxes at 125,00.
        QTest::newRow("caixa pelo GTIN da resma") << 0 << u"RESMA"_s << 1000LL << 2500LL << 25000LL << QString();
        // The supplier's box against the product's unit, no factor known: marked.
        QTest::newRow("caixa sem fator") << 1 << u"CX"_s << 300LL << 4000LL << 12000LL << u"unidade diferente (CX × UN)"_s;
        // UNID is the product's UN: qCom as it is.
        QTest::newRow("UNID é UN") << 2 << u"UNID"_s << 400LL << 650LL << 2600LL << QString();
        // uTrib UND is the product's "un": 400 cups at 0,125 (0,13), total 50,00 as paid.
        QTest::newRow("uTrib é a unidade do produto") << 3 << u"UND"_s << 40000LL << 13LL << 5000LL << QString();
    }

    void unidades()
    {
        QFETCH(int, linha);
        QFETCH(QString, unidadeNota);
        QFETCH(qint64, quantidade);
        QFETCH(qint64, unitario);
        QFETCH(qint64, total);
        QFETCH(QString, aviso);
        testing::TestDatabase db;
        fb::Connection &c = db.connection();
        preparaUnidades(c);
        const nfe::Nota n = nfe::leArquivo(fixture(u"caixa_resma.xml"_s));
        const QVector<nfe::Linha> l = nfe::casaProdutos(c, n, Fornecedor);
        QCOMPARE(l.size(), 4);
        const nfe::Linha &x = l.at(linha);
        QCOMPARE(x.unidadeNota(), unidadeNota);
        QCOMPARE(x.quantidade, quantidade);
        QCOMPARE(x.unitario, unitario);
        QCOMPARE(x.total(), total);
        QCOMPARE(x.avisos(), aviso.isEmpty() ? QStringList() : QStringList{aviso});
        // What the database then holds is what was shown.
        const qint64 registro = nfe::gravaEntrada(c, n, cabecalho(), l);
        QCOMPARE(linhasGravadas(c, registro).at(linha), (QList<qint64>{quantidade, unitario, total}));
        QCOMPARE(c.select(u"SELECT N_TOTALNOTA FROM ENTRADAS"_s).at(0, 0).toCents(), 44600);
    }

    // The factor typed for a supplier's code is remembered with it and used
    // on its next invoice, only for the product it was typed for.
    void fatorLembrado()
    {
        testing::TestDatabase db;
        fb::Connection &c = db.connection();
        preparaUnidades(c);
        const nfe::Nota n = nfe::leArquivo(fixture(u"caixa_resma.xml"_s));
        QVector<nfe::Linha> l = nfe::casaProdutos(c, n, Fornecedor);
        l[1].defineFator(50 * 10000);  // 50 pens in a box
        QCOMPARE(l[1].quantidade, 15000);
        QCOMPARE(l[1].unitario, 80);
        QCOMPARE(l[1].total(), 12000);
        QVERIFY(!l[1].marcada());
        const qint64 registro = nfe::gravaEntrada(c, n, cabecalho(), l);
        QCOMPARE(linhasGravadas(c, registro).at(1), (QList<qint64>{15000, 80, 12000}));
        const fb::ResultSet f = c.select(u"SELECT I_PRODUTO, CAST(N_FATOR * 10000 AS BIGINT) FROM FORNECEDORES_PRODUTOS WHERE CPROD = 'CAN-50'"_s);
        QCOMPARE(f.at(0, 0).toInt(), 31);
        QCOMPARE(f.at(0, 1).toInt(), 500000);  // 50,0000
        // The next invoice of the supplier: converted without a word.
        QVector<nfe::Linha> outra = nfe::casaProdutos(c, n, Fornecedor);
        QCOMPARE(outra[1].fator, 500000);
        QCOMPARE(outra[1].quantidade, 15000);
        QVERIFY(!outra[1].marcada());
        // Another product for that code: the factor was not typed for it.
        outra[1].produto = 32;
        outra[1].origem = nfe::Origem::Escolhido;
        nfe::ajustaAoProduto(c, outra[1], Fornecedor);
        QCOMPARE(outra[1].quantidade, 300);
        QCOMPARE(outra[1].avisos(), QStringList{u"unidade diferente (CX × UN)"_s});
    }

    // The command line has no clerk to type a factor: a line in another unit
    // stops it before anything is written; with the factor known it imports.
    void linhaDeComandoUnidades()
    {
        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        grupoDosIncluidos(db);
        {
            fb::Connection c;
            c.open(db.params());
            preparaUnidades(c);
        }
        const auto roda = [&db](QByteArray *out, QByteArray *err) {
            return testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                       {u"import-nfe"_s, db.path(), fixture(u"caixa_resma.xml"_s), u"--incluir"_s, u"--grupo"_s, u"1"_s}, {},
                                       out, err);
        };
        QByteArray out, err;
        QCOMPARE(roda(&out, &err), 1);
        QCOMPARE(QString::fromUtf8(err).trimmed(),
                 u"quorvane-db: item 2 (código CAN-50) CANETA ESFEROGRAFICA AZUL CAIXA 50: unidade diferente (CX × UN); "
                 "informe o fator pela janela de entradas."_s);
        {
            fb::Connection c;
            c.open(db.params());
            QCOMPARE(c.select(u"SELECT COUNT(*) FROM ENTRADAS"_s).at(0, 0).toInt(), 0);
            c.execute(u"UPDATE FORNECEDORES_PRODUTOS SET N_FATOR = 50 WHERE CPROD = 'CAN-50'"_s);
        }
        QCOMPARE(roda(&out, &err), 0);
        QVERIFY2(QString::fromUtf8(out).contains(u"Entrada 000001 gravada com 4 itens; total 446,00 (NF-e 446,00)."_s),
                 out.constData());
        fb::Connection c;
        c.open(db.params());
        QCOMPARE(linhasGravadas(c, 1), (QList<QList<qint64>>{{1000, 2500, 25000}, {15000, 80, 12000}, {400, 650, 2600},
                                                             {40000, 13, 5000}}));
    }

    // Each file through the command line; the lines in the database against
    // the rule: each line's cost is vProd - vDesc + vFrete + vSeg + vOutro +
    // vIPI + vICMSST + vFCPST; what vNF holds beyond them is shared in
    // proportion to those costs (cut to the cent), the cent left over going
    // to the largest line; the unit value is the cost over the quantity.
    void custos_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QList<qint64>>("custos");    // each line's own, from the file
        QTest::addColumn<QList<qint64>>("quantidades");
        QTest::addColumn<qint64>("vNF");
        // 360,00 - 18,00 + 12,50 + 21,60 + 3,24 + 18,00; 137,70 + 1,35 - 6,89 + 2,00 + 6,89; 29,90 + 1,04
        QTest::newRow("desconto, frete, seguro, outros, IPI, ST") << u"custos.xml"_s
                                                                  << QList<qint64>{39734, 14105, 3094}
                                                                  << QList<qint64>{200, 300, 100} << 56933LL;
        // 10,00 of freight given only in the total.
        QTest::newRow("frete só no total") << u"frete_no_total.xml"_s << QList<qint64>{3333, 3333, 3334}
                                           << QList<qint64>{100, 100, 200} << 11000LL;
        QTest::newRow("sem acréscimos") << u"caixa_resma.xml"_s << QList<qint64>{25000, 12000, 2600, 5000}
                                        << QList<qint64>{200, 300, 400, 400} << 44600LL;
    }

    void custos()
    {
        QFETCH(QString, arquivo);
        QFETCH(QList<qint64>, custos);
        QFETCH(QList<qint64>, quantidades);
        QFETCH(qint64, vNF);
        // The model: the share of the rest, the residue on the largest line.
        qint64 soma = 0;
        qsizetype maior = 0;
        for (qsizetype i = 0; i < custos.size(); ++i) {
            soma += custos[i];
            if (custos[i] > custos[maior])
                maior = i;
        }
        QList<qint64> esperado = custos;
        qint64 repartido = 0;
        for (qsizetype i = 0; i < custos.size(); ++i) {
            const qint64 parte = (vNF - soma) * custos[i] / soma;
            esperado[i] += parte;
            repartido += parte;
        }
        esperado[maior] += vNF - soma - repartido;

        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        grupoDosIncluidos(db);
        QByteArray out, err;
        QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                     {u"import-nfe"_s, db.path(), fixture(arquivo), u"--incluir"_s, u"--grupo"_s, u"1"_s}, {}, &out, &err),
                 0);
        QVERIFY2(!QString::fromUtf8(out).contains(u"difere"_s), out.constData());
        fb::Connection c;
        c.open(db.params());
        const QList<QList<qint64>> l = linhasGravadas(c, 1);
        QCOMPARE(l.size(), custos.size());
        qint64 somaGravada = 0;
        for (qsizetype i = 0; i < l.size(); ++i) {
            QCOMPARE(l[i][0], quantidades[i]);
            QCOMPARE(l[i][2], esperado[i]);
            QCOMPARE(l[i][1], unitarioDoModelo(esperado[i], quantidades[i]));
            somaGravada += l[i][2];
        }
        QCOMPARE(somaGravada, vNF);
        QCOMPARE(c.select(u"SELECT N_TOTALNOTA FROM ENTRADAS WHERE I_REGISTRO = 1"_s).at(0, 0).toCents(), vNF);
    }

    // With --incluir, a refused import writes nothing: no supplier, no
    // product, no entry, no remembered code; each refusal in its own words.
    void recusaNaoDeixaNada_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("linha sem valor") << u"bonificacao.xml"_s
                                         << u"Atenção, o item 2 da NF-e (CANETA BRINDE BONIFICACAO) não tem valor "
                                            "(bonificação): remova o item ou informe o valor unitário."_s;
        QTest::newRow("quantidade 0,0040") << u"quantidade_minima.xml"_s
                                           << u"Atenção, o item 2 da NF-e (PIGMENTO AZUL PARA TINTA) tem quantidade 0,0040, "
                                              "com mais de duas casas decimais: a entrada guarda duas, e ela ficaria zero. "
                                              "Informe a quantidade na unidade do produto."_s;
        QTest::newRow("número de 40 algarismos")
            << u"numero_longo.xml"_s
            << u"Atenção, número da NF-e inválido: \"1234567890123456789012345678901234567890\" (o leiaute admite até 9 "
               "algarismos). Importação cancelada."_s;
    }

    void recusaNaoDeixaNada()
    {
        QFETCH(QString, arquivo);
        QFETCH(QString, mensagem);
        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        grupoDosIncluidos(db);
        QByteArray out, err;
        QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                     {u"import-nfe"_s, db.path(), fixture(arquivo), u"--incluir"_s, u"--grupo"_s, u"1"_s}, {}, &out, &err),
                 1);
        QCOMPARE(QString::fromUtf8(err).trimmed(), u"quorvane-db: "_s + mensagem);
        QVERIFY2(!out.contains("incluído"), out.constData());
        fb::Connection c;
        c.open(db.params());
        for (const QString &tabela : {u"FORNECEDORES"_s, u"PRODUTOS"_s, u"ENTRADAS"_s, u"ENTRADAS_ITENS"_s,
                                      u"FORNECEDORES_PRODUTOS"_s})
            QCOMPARE(c.select(u"SELECT COUNT(*) FROM "_s + tabela).at(0, 0).toInt(), 0);
    }

    // Environment and kind through the command line: a test note refused,
    // what the window would ask stops it, a cancellation told with the entry
    // that holds the cancelled note.
    void ambienteEEspecie_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("homologação") << QString() << u"homologacao.xml"_s
                                     << u"Atenção, esta NF-e foi emitida em ambiente de homologação (tpAmb = 2, \"SEM "
                                        "VALOR FISCAL\"): é uma nota de teste e não dá entrada no estoque. Importação "
                                        "cancelada."_s;
        QTest::newRow("NFC-e") << QString() << u"nfce.xml"_s
                               << u"Atenção, o arquivo é uma NFC-e (modelo 65, cupom fiscal eletrônico de venda ao "
                                  "consumidor), não uma NF-e de fornecedor. Importação cancelada; importe-a pela janela "
                                  "de entradas, que pergunta antes."_s;
        QTest::newRow("sem protocolo") << QString() << u"gtin.xml"_s
                                       << u"Atenção, o arquivo não traz o protocolo de autorização da SEFAZ (protNFe): a "
                                          "nota pode não ter sido autorizada. Importação cancelada; importe-a pela janela "
                                          "de entradas, que pergunta antes."_s;
        const QString cancela = u"Atenção, o arquivo é o cancelamento (evento 110111) da NF-e nº 6101, série 1, emitida "
                                "por 04.252.011/0001-10 (chave 35261204252011000110550010000061011000061015); não é uma "
                                "nota para dar entrada."_s;
        QTest::newRow("cancelamento sem entrada") << QString() << u"cancelamento.xml"_s
                                                  << cancela + u" Nenhuma entrada guarda essa NF-e."_s;
        QTest::newRow("cancelamento de nota lançada")
            << u"caixa_resma.xml"_s << u"cancelamento.xml"_s
            << cancela + u" A entrada 000001 de %1 guarda essa NF-e: ela foi cancelada pelo emitente; exclua a entrada "
                         "ou registre a devolução."_s.arg(QDate::currentDate().toString(u"dd/MM/yyyy"_s));
    }

    void ambienteEEspecie()
    {
        QFETCH(QString, antes);
        QFETCH(QString, arquivo);
        QFETCH(QString, mensagem);
        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        grupoDosIncluidos(db);
        const auto roda = [&db](const QString &xml, QByteArray *out, QByteArray *err) {
            return testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                       {u"import-nfe"_s, db.path(), fixture(xml), u"--incluir"_s, u"--grupo"_s, u"1"_s}, {}, out, err);
        };
        QByteArray out, err;
        if (!antes.isEmpty())
            QCOMPARE(roda(antes, &out, &err), 0);
        QCOMPARE(roda(arquivo, &out, &err), 1);
        QCOMPARE(QString::fromUtf8(err).trimmed(), u"quorvane-db: "_s + mensagem);
        fb::Connection c;
        c.open(db.params());
        QCOMPARE(c.select(u"SELECT COUNT(*) FROM ENTRADAS"_s).at(0, 0).toInt(), antes.isEmpty() ? 0 : 1);
    }

    // The line total kept by the database: a total sent with the line stays
    // when the unit value is it over the quantity to the cent, otherwise it
    // is quantity times unit value, as typed lines always were.
    void totalDaLinhaNoBanco_data()
    {
        QTest::addColumn<qint64>("quantidade");
        QTest::addColumn<qint64>("unitario");
        QTest::addColumn<qint64>("enviado");
        QTest::addColumn<qint64>("gravado");
        QTest::newRow("produto exato") << 300LL << 250LL << 750LL << 750LL;
        QTest::newRow("custo de 3 por 10,00") << 300LL << 333LL << 1000LL << 1000LL;
        QTest::newRow("meio centavo por unidade") << 40000LL << 13LL << 5000LL << 5000LL;
        QTest::newRow("além do meio centavo") << 40000LL << 13LL << 4999LL << 5200LL;
        QTest::newRow("total zero") << 300LL << 250LL << 0LL << 750LL;
    }

    void totalDaLinhaNoBanco()
    {
        QFETCH(qint64, quantidade);
        QFETCH(qint64, unitario);
        QFETCH(qint64, enviado);
        QFETCH(qint64, gravado);
        testing::TestDatabase db;
        fb::Connection &c = db.connection();
        c.execute(u"INSERT INTO ENTRADAS (I_REGISTRO, N_TOTALNOTA) VALUES (1, 0)"_s);
        c.execute(u"INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, N_QUANT, N_UNITARIO, N_TOTAL) VALUES (1, 1, ?, ?, ?)"_s,
                  {Value::decimal(quantidade), Value::decimal(unitario), Value::decimal(enviado)});
        QCOMPARE(c.select(u"SELECT N_TOTAL FROM ENTRADAS_ITENS"_s).at(0, 0).toCents(), gravado);
        QCOMPARE(c.select(u"SELECT N_TOTALNOTA FROM ENTRADAS"_s).at(0, 0).toCents(), gravado);
        // A later change of the quantity alone: quantity times unit value again.
        c.execute(u"UPDATE ENTRADAS_ITENS SET N_QUANT = N_QUANT + 1"_s);
        qint64 esperado = 0;
        QVERIFY(movimentos::multiplicaCentavos(quantidade + 100, unitario, esperado));
        QCOMPARE(c.select(u"SELECT N_TOTAL FROM ENTRADAS_ITENS"_s).at(0, 0).toCents(), esperado);
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestNfeUnidadesCustos)
#include "test_nfe_unidades_custos.moc"

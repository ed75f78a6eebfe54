// Which product each line of a supplier's NF-e is: GTINs compared as numbers,
// a GTIN of two products asked instead of guessed, a supplier's code one
// product, remembered codes leaving with their supplier; and the command
// line's own guards (texts of the engine, two stations at once, encoding,
// limits of the entry's columns).
#include "support/platform/TesteMain.h"
#include "support/NotasFiscais.h"
#include "db/Schema.h"
#include "movements/NotaFiscalImportacao.h"
#include "support/Fixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using fb::Value;

using testing::fixture;
using testing::nota;

namespace {

// Adds a legal-person ('J') supplier whose name is "FORNECEDOR " followed by its code, so "000001"
// is named "FORNECEDOR 000001"; only the code and the CNPJ vary between calls.
void fornecedor(fb::Connection &c, const QString &codigo, const QString &cnpj)
{
    c.execute(u"INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ) VALUES (?, ?, 'J', ?)"_s,
              {codigo, u"FORNECEDOR "_s + codigo, cnpj});
}

// An empty bar code is written as NULL, not as empty text; the unit defaults to "UN", and the rows
// that need a box or ream pass "CX" or "RS".
void produto(fb::Connection &c, qint64 codigo, const QString &nome, const QString &barras = {}, const QString &unidade = u"UN"_s)
{
    c.execute(u"INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE, CBARRAS) VALUES (?, ?, ?, ?)"_s,
              {Value::integer(codigo), nome, unidade, barras.isEmpty() ? Value() : Value(barras)});
}

// The table name is joined into the SQL text because a table cannot be a bound parameter; the
// single count comes back in cell (0, 0).
qint64 conta(fb::Connection &c, const QString &tabela)
{
    return c.select(u"SELECT COUNT(*) FROM "_s + tabela).at(0, 0).toInt();
}

// The second field is left null; the date 1 December 2026 is the one the duplicate message below
// prints as "01/12/2026".
nfe::Cabecalho cabecalho(const QString &idFornecedor)
{
    return {idFornecedor, Value(), QDate(2026, 12, 1), u"529.982.247-25 - USUARIO DE TESTE"_s};
}

// The same note with one text of it changed, written beside the test.
QString variante(QTemporaryDir &dir, const QString &base, const QByteArray &de, const QByteArray &para)
{
    // A fixture that cannot be read stops the whole run, since no row could mean anything without
    // it.
    QFile origem(fixture(base));
    if (!origem.open(QIODevice::ReadOnly))
        qFatal("fixture");
    QByteArray xml = origem.readAll();
    // Stops if the text to replace is absent, so an edited fixture cannot leave a row testing the
    // unchanged note under a new name.
    if (!xml.contains(de))
        qFatal("variante sem o texto");
    // QByteArray::replace changes every occurrence, not only the first.
    xml.replace(de, para);
    // Each replacement text gets its own file name in the temporary directory; in the encoding row
    // `de` equals `para`, so that file is the fixture copied as it is.
    const QString caminho = dir.filePath(u"%1.xml"_s.arg(qHash(para)));
    QFile f(caminho);
    // A short write is treated like a failed open, so the tool never reads a truncated note.
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
        qFatal("variante");
    return caminho;
}

// The test's own reading of a GTIN: a number, whatever zeros lead it.
bool mesmoNumero(const QString &a, const QString &b)
{
    // When both texts parse as integers they are compared by value, so "07891234567895" and
    // "7891234567895" both become 7891234567895 and match; if either has letters, as in "ABC-123",
    // the texts must be equal character for character.
    bool okA = false, okB = false;
    const qint64 x = a.toLongLong(&okA), y = b.toLongLong(&okB);
    return okA && okB ? x == y : a == b;
}

} // namespace

// Each private slot is a test case; a slot ending in `_data` supplies the rows its namesake runs
// once each.
class TestNfeCasamento : public QObject
{
    Q_OBJECT

private slots:
    // A bar code held in any spelling of its number finds the line's GTIN.
    void gtinComoNumero_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("daNota");
        QTest::newRow("GTIN-14 na nota, GTIN-13 no cadastro") << u"7891234567895"_s << u"07891234567895"_s;
        QTest::newRow("GTIN-13 na nota, GTIN-14 no cadastro") << u"07891234567895"_s << u"7891234567895"_s;
        QTest::newRow("GTIN-8 em 14 posições") << u"12345670"_s << u"00000012345670"_s;
        QTest::newRow("GTIN-12 em 13 posições") << u"789876543210"_s << u"0789876543210"_s;
        // Only the last digits differ, so the expected result is no product.
        QTest::newRow("outro número") << u"7891234567895"_s << u"7891234567888"_s;
        // The last thirteen digits are the stored code, but the leading 1 makes a different
        // number, so nothing is found.
        QTest::newRow("mesmo fim, outro número") << u"17891234567895"_s << u"7891234567895"_s;
        // Neither text parses as a number, so the exact text must match, and product 10 is found.
        QTest::newRow("código com letras") << u"ABC-123"_s << u"ABC-123"_s;
        // A leading zero is ignored only in numbers: "0ABC-123" and "ABC-123" differ as text, so
        // nothing is found.
        QTest::newRow("letras não são zeros") << u"ABC-123"_s << u"0ABC-123"_s;
    }

    void gtinComoNumero()
    {
        QFETCH(QString, guardado);
        QFETCH(QString, daNota);
        // A fresh database per row, so product 10 is the only product a row can find.
        testing::TestDatabase db;
        produto(db.connection(), 10, u"CANETA"_s, guardado);
        const QVector<qint64> achados = nfe::produtosDoGtin(db.connection(), daNota);
        // The expected list comes from mesmoNumero rather than a column, so each row only states
        // the two spellings.
        QCOMPARE(achados, mesmoNumero(guardado, daNota) ? QVector<qint64>{10} : QVector<qint64>{});
    }

    // A typed or scanned text: a product's code, else a bar code; a text
    // shaped like a GTIN is a bar code even when a product has that code.
    void produtoDigitado_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<qint64>("esperado");
        QTest::addColumn<QVector<qint64>>("candidatos");
        // Six digits, not shaped like a GTIN, so the leading zeros are dropped and code 10 is
        // taken.
        QTest::newRow("código") << u"000010"_s << qint64(10) << QVector<qint64>{};
        // The first seven digits give a check digit of 0 (weights 3,1,3,... sum to 60), so the
        // text is a valid GTIN-8 and goes to product 11's bar code, not to product 12345670.
        QTest::newRow("GTIN-8 igual a um código") << u"12345670"_s << qint64(11) << QVector<qint64>{};
        // The last digit is not the check digit, so the text is read as a product code.
        QTest::newRow("8 algarismos sem dígito de GTIN") << u"12345671"_s << qint64(12345671) << QVector<qint64>{};
        QTest::newRow("GTIN-14 do GTIN-13") << u"07891234567895"_s << qint64(10) << QVector<qint64>{};
        // Products 13 and 14 hold this number with 13 and with 14 digits; no product is returned,
        // and the candidates come back in ascending order.
        QTest::newRow("GTIN de dois produtos") << u"7898765432104"_s << qint64(0) << QVector<qint64>{13, 14};
        QTest::newRow("desconhecido") << u"7895550001118"_s << qint64(0) << QVector<qint64>{};
    }

    // The result is a product code or 0; the candidates are written through the pointer, and are
    // empty except when a GTIN is shared.
    void produtoDigitado()
    {
        QFETCH(QString, texto);
        QFETCH(qint64, esperado);
        QFETCH(QVector<qint64>, candidatos);
        testing::TestDatabase db;
        fb::Connection &c = db.connection();
        produto(c, 10, u"CANETA"_s, u"7891234567895"_s);
        produto(c, 11, u"CLIPE"_s, u"12345670"_s);
        // Products 12345670 and 12345671 have codes spelled like eight-digit texts, so the rows
        // can show which reading wins.
        produto(c, 12345670, u"PRODUTO DE CÓDIGO LONGO"_s);
        produto(c, 12345671, u"OUTRO DE CÓDIGO LONGO"_s);
        produto(c, 13, u"GRAMPO CAIXA"_s, u"7898765432104"_s);
        produto(c, 14, u"GRAMPO UNIDADE"_s, u"07898765432104"_s);
        QVector<qint64> achados;
        QCOMPARE(nfe::produtoDigitado(c, texto, &achados), esperado);
        QCOMPARE(achados, candidatos);
    }

    // A GTIN of two products is a question the clerk answers once: the
    // answer is remembered under the supplier's code; a remembered product
    // that is not one of them does not answer it.
    void gtinDeDoisProdutos()
    {
        testing::TestDatabase db;
        fb::Connection &c = db.connection();
        fornecedor(c, u"000001"_s, u"11.222.333/0001-81"_s);
        produto(c, 10, u"CANETA AZUL"_s, u"7891234567895"_s);
        produto(c, 13, u"GRAMPO CAIXA"_s, u"7898765432104"_s, u"CX"_s);
        produto(c, 14, u"GRAMPO CAIXA (ANTIGO)"_s, u"07898765432104"_s, u"CX"_s);
        produto(c, 20, u"PAPEL SULFITE A4"_s, {}, u"RS"_s);
        // Remembers the supplier's code "PS-30" as product 20 for supplier 000001 only.
        c.execute(u"INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000001', 'PS-30', 20)"_s);
        const nfe::Nota n = nota(u"casamento.xml"_s);
        // The lines come back in the note's item order, four of them for this fixture.
        QVector<nfe::Linha> l = nfe::casaProdutos(c, n, u"000001"_s);
        QCOMPARE(l.size(), 4);
        QCOMPARE(l[0].produto, 10);  // GTIN-14 of the pen's GTIN-13
        QCOMPARE(l[0].origem, nfe::Origem::Gtin);
        QCOMPARE(l[1].produto, 0);  // not the lowest code
        QCOMPARE(l[1].candidatos, (QVector<qint64>{13, 14}));
        // Product codes are printed padded to six digits, so 13 appears as "000013".
        QCOMPARE(nfe::ambiguidade(l[1]), u"o código de barras 7898765432104 está em mais de um produto (000013, 000014)"_s);
        // The item number counts from 1, so the second element is "item 2"; the note's own
        // description follows it.
        QCOMPARE(nfe::recusaDaLinha(l[1]), u"Atenção, o item 2 da NF-e (GRAMPO 26/6 CAIXA 1000): o código de barras "
                                           "7898765432104 está em mais de um produto (000013, 000014); escolha o produto."_s);
        QCOMPARE(l[2].produto, 20);
        QCOMPARE(l[3].produto, 20);  // the same supplier's code
        // The save throws while any line still has product 0, and the count below shows that no
        // header was left behind.
        QVERIFY_THROWS_EXCEPTION(nfe::ErroNota, nfe::gravaEntrada(c, n, cabecalho(u"000001"_s), l));
        QCOMPARE(conta(c, u"ENTRADAS"_s), 0);

        // A remembered product that is neither of the two leaves the question.
        c.execute(u"INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000001', 'GR-20', 20)"_s);
        // Product 20 is not among the candidates {13, 14}, so the remembered code does not answer
        // the question and the line stays unmatched.
        QCOMPARE(nfe::casaProdutos(c, n, u"000001"_s)[1].produto, 0);
        // The row is removed so that the code the save stores next is the only "GR-20" the rematch
        // below can find.
        c.execute(u"DELETE FROM FORNECEDORES_PRODUTOS WHERE CPROD = 'GR-20'"_s);

        // The clerk answers 14; the save remembers it for the next note.
        l[1].produto = 14;
        l[1].origem = nfe::Origem::Escolhido;
        // Called once the choice is made and before the save; the test checks only what the save
        // and the next match make of it.
        nfe::ajustaAoProduto(c, l[1], u"000001"_s);
        nfe::gravaEntrada(c, n, cabecalho(u"000001"_s), l);
        // Matching again: "GR-20" now points at 14, one of the two candidates, so it answers the
        // question as a supplier's code.
        l = nfe::casaProdutos(c, n, u"000001"_s);
        QCOMPARE(l[1].produto, 14);
        QCOMPARE(l[1].origem, nfe::Origem::CodigoFornecedor);
    }

    // A deleted supplier's (or product's) remembered codes go with it: the
    // next supplier to take its number starts with none.
    void codigosLembradosSaemComOFornecedor()
    {
        testing::TestDatabase db;
        fb::Connection &c = db.connection();
        fornecedor(c, u"000001"_s, u"11.222.333/0001-81"_s);
        produto(c, 20, u"CAFE TORRADO 500G"_s);
        produto(c, 21, u"CIMENTO 50KG"_s);
        c.execute(u"INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000001', 'PS-30', 20)"_s);
        c.execute(u"INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000001', 'CF-10', 21)"_s);
        // Deleting product 21 takes its remembered code "CF-10" with it, which the count of 1
        // shows.
        c.execute(u"DELETE FROM PRODUTOS WHERE I_PRODUTO = 21"_s);
        QCOMPARE(conta(c, u"FORNECEDORES_PRODUTOS"_s), 1);
        // Deleting the supplier removes its last remembered code, "PS-30".
        c.execute(u"DELETE FROM FORNECEDORES WHERE IDFORNECEDOR = '000001'"_s);
        QCOMPARE(conta(c, u"FORNECEDORES_PRODUTOS"_s), 0);
        // A new supplier reuses the number 000001 with another CNPJ.
        fornecedor(c, u"000001"_s, u"46.395.000/0001-39"_s);
        // Had "PS-30" survived, the last two lines of casamento.xml would have matched product 20,
        // as they do in gtinDeDoisProdutos.
        for (const nfe::Linha &l : nfe::casaProdutos(c, nota(u"casamento.xml"_s), u"000001"_s))
            QVERIFY(l.produto != 20);
    }

    // The same on a database of the older structure brought up to date:
    // codes of suppliers deleted before the upgrade are dropped by it.
    void atualizacaoLimpaCodigosOrfaos()
    {
        // A database of the older structure, which the loop below brings up to date one statement
        // at a time.
        testing::TestDatabase db(testing::TestDatabase::Options::Older);
        fb::Connection &c = db.connection();
        for (const QString &sql : schema::upgradeStatements()) {
            // A statement that fails is caught and the loop goes on; the checks after the loop
            // judge the final state.
            try {
                c.execute(sql);
            } catch (const fb::Error &) {
            }
            // Right after the table is created, and before the statements that follow it, three
            // rows are seeded: "A" is valid, "B" names supplier 000002, which does not exist, and
            // "C" names product 99, which does not exist.
            if (sql.startsWith(u"CREATE TABLE FORNECEDORES_PRODUTOS"_s)) {
                fornecedor(c, u"000001"_s, u"11.222.333/0001-81"_s);
                produto(c, 20, u"CAFE TORRADO 500G"_s);
                c.execute(u"INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000001', 'A', 20)"_s);
                c.execute(u"INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000002', 'B', 20)"_s);
                c.execute(u"INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000001', 'C', 99)"_s);
            }
        }
        // Only "A" is left, so the upgrade dropped both orphan rows.
        QCOMPARE(c.select(u"SELECT CPROD FROM FORNECEDORES_PRODUTOS"_s).at(0, 0).toString(), u"A"_s);
        QCOMPARE(conta(c, u"FORNECEDORES_PRODUTOS"_s), 1);
        // Deleting the supplier now removes "A" as well, so the upgraded table follows its
        // supplier like a new one.
        c.execute(u"DELETE FROM FORNECEDORES WHERE IDFORNECEDOR = '000001'"_s);
        QCOMPARE(conta(c, u"FORNECEDORES_PRODUTOS"_s), 0);
        // Run again: nothing fails.
        for (const QString &sql : schema::nfeVinculosStatements())
            c.execute(sql);
    }

    // --incluir: two lines of one supplier's code are one product; the
    // registers get the note's names in capitals and single blanks; the
    // products get the group given, and without one nothing is written.
    void linhaDeComandoIncluiUmProdutoPorCodigo()
    {
        // The setup connection lives only inside the block, so it is closed before the tool's
        // process opens the same database file.
        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        {
            fb::Connection c;
            c.open(db.params());
            produto(c, 10, u"CANETA AZUL"_s, u"7891234567895"_s);
            produto(c, 13, u"GRAMPO CAIXA"_s, u"7898765432104"_s, u"CX"_s);
            c.execute(u"INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (4, 'EXPEDIENTE')"_s);
        }
        // Runs the tool on casamento.xml with --incluir plus any extra arguments, and returns its
        // exit code; standard output and error land in `out` and `err`.
        const auto roda = [&db](const QStringList &extra, QByteArray *out, QByteArray *err) {
            return testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                       QStringList{u"import-nfe"_s, db.path(), fixture(u"casamento.xml"_s), u"--incluir"_s}
                                           + extra,
                                       {}, out, err);
        };
        QByteArray out, err;
        // Without --grupo the tool exits with 1 before writing anything.
        QCOMPARE(roda({}, &out, &err), 1);
        QVERIFY2(QString::fromUtf8(err).contains(u"informe com --grupo o grupo dos produtos a incluir"_s), err.constData());
        // Group 7 is not registered; only group 4 is.
        QCOMPARE(roda({u"--grupo"_s, u"7"_s}, &out, &err), 1);
        QVERIFY2(QString::fromUtf8(err).contains(u"o grupo de produtos \"7\" não está cadastrado."_s), err.constData());
        QCOMPARE(roda({u"--grupo"_s, u"4"_s}, &out, &err), 0);
        const QString saida = QString::fromUtf8(out);
        QVERIFY2(saida.contains(u"Fornecedor 000001 incluído: PAPELARIA BOA VISTA LTDA"_s), qPrintable(saida));
        // The new product gets 14, after the existing codes 10 and 13.
        QVERIFY(saida.contains(u"Produto 000014 incluído: PAPEL SULFITE A4 75G"_s));
        // Four items whose sum, 122,00, equals the note's own total.
        QVERIFY(saida.contains(u"Entrada 000001 gravada com 4 itens; total 122,00 (NF-e 122,00)."_s));

        fb::Connection c;
        c.open(db.params());
        const fb::ResultSet f = c.select(u"SELECT FORNECEDOR, ENDERECO, CIDADE FROM FORNECEDORES"_s);
        QCOMPARE(f.at(0, 0).toString(), u"PAPELARIA BOA VISTA LTDA"_s);
        QCOMPARE(f.at(0, 1).toString(), u"RUA DAS FLORES"_s);
        // Capitals keep the accent: "SÃO PAULO", not "SAO PAULO".
        QCOMPARE(f.at(0, 2).toString(), u"SÃO PAULO"_s);
        // Only one product above 13: the two lines with code "PS-30" created a single product.
        const fb::ResultSet p = c.select(u"SELECT I_PRODUTO, PRODUTO, UNIDADE, I_GRUPO FROM PRODUTOS WHERE I_PRODUTO > 13"_s);
        QCOMPARE(p.size(), 1);
        QCOMPARE(p.at(0, 1).toString(), u"PAPEL SULFITE A4 75G"_s);
        QCOMPARE(p.at(0, 2).toString(), u"RS"_s);
        QCOMPARE(p.at(0, 3).toInt(), 4);
        const fb::ResultSet i = c.select(u"SELECT I_PRODUTO, N_QUANT, N_TOTAL FROM ENTRADAS_ITENS ORDER BY I_ITEM"_s);
        QCOMPARE(i.size(), 4);
        QCOMPARE(i.at(0, 0).toInt(), 10);
        QCOMPARE(i.at(1, 0).toInt(), 13);
        QCOMPARE(i.at(2, 0).toInt(), 14);
        QCOMPARE(i.at(3, 0).toInt(), 14);
        // Quantities are read in hundredths, so 400 means 4,00 units across the two lines of
        // product 14.
        QCOMPARE(i.at(2, 1).toCents() + i.at(3, 1).toCents(), 400);
        // The code that created product 14 is remembered for the supplier included in this run.
        QCOMPARE(c.select(u"SELECT I_PRODUTO FROM FORNECEDORES_PRODUTOS WHERE CPROD = 'PS-30'"_s).at(0, 0).toInt(), 14);
    }

    // Without a clerk, a GTIN of two products stops the import, even with
    // --incluir; nothing is written.
    void linhaDeComandoGtinDeDoisProdutos()
    {
        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        {
            fb::Connection c;
            c.open(db.params());
            produto(c, 13, u"GRAMPO CAIXA"_s, u"7898765432104"_s, u"CX"_s);
            produto(c, 14, u"GRAMPO CAIXA (ANTIGO)"_s, u"07898765432104"_s, u"CX"_s);
            c.execute(u"INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (4, 'EXPEDIENTE')"_s);
        }
        QByteArray out, err;
        // --incluir and a valid group are given, yet the shared GTIN still ends the run with exit
        // code 1.
        QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                     {u"import-nfe"_s, db.path(), fixture(u"casamento.xml"_s), u"--incluir"_s, u"--grupo"_s,
                                      u"4"_s},
                                     {}, &out, &err),
                 1);
        // The message names the item, its supplier code "GR-20", the two product codes and the
        // window where the clerk can choose.
        QCOMPARE(QString::fromUtf8(err).trimmed(),
                 u"quorvane-db: item 2 (código GR-20) GRAMPO 26/6 CAIXA 1000: o código de barras 7898765432104 está em "
                 "mais de um produto (000013, 000014); escolha o produto pela janela de entradas."_s);
        fb::Connection c;
        c.open(db.params());
        // The supplier that --incluir would have added is not there either, so nothing of the run
        // was kept.
        QCOMPARE(conta(c, u"FORNECEDORES"_s) + conta(c, u"ENTRADAS"_s), 0);
        // Only the two products the setup wrote.
        QCOMPARE(conta(c, u"PRODUTOS"_s), 2);
    }

    // What the command line says when the file or the database refuses:
    // Portuguese, and nothing written.
    void linhaDeComandoMensagens_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QByteArray>("de");
        QTest::addColumn<QByteArray>("para");
        QTest::addColumn<QString>("mensagem");
        // 61 characters is more than the code column holds, and the database refusal becomes the
        // generic message below.
        QTest::newRow("código do fornecedor maior que o campo")
            << u"simples.xml"_s << QByteArray("<cProd>PAP-A4</cProd>") << QByteArray("<cProd>" + QByteArray(61, 'X') + "</cProd>")
            << u"quorvane-db: Atenção, um texto da NF-e é maior do que o campo do cadastro que o guarda. A importação "
               "foi cancelada e nada foi gravado."_s;
        QTest::newRow("Windows-1252 declarado UTF-8")
            << u"codificacao_1252.xml"_s << QByteArray("<nNF>1235</nNF>") << QByteArray("<nNF>1235</nNF>")
            << u"quorvane-db: Atenção, o arquivo da NF-e declara a codificação UTF-8, mas a linha 17 traz caracteres em "
               "outra codificação (provavelmente Windows-1252): o arquivo foi alterado depois de emitido. Peça ao "
               "fornecedor o XML original. Importação cancelada."_s;
        // In cents the unit value is 1234567890123450, sixteen digits, one more than the fifteen
        // allowed.
        QTest::newRow("valor além de 15 dígitos")
            << u"simples.xml"_s << QByteArray("<vUnCom>25.9000000000</vUnCom>")
            << QByteArray("<vUnCom>12345678901234.5000000000</vUnCom>")
            << u"quorvane-db: Atenção, o valor 12.345.678.901.234,5000000000 do campo vUnCom do item 1 da NF-e passa do "
               "maior valor permitido (15 dígitos); importação cancelada e nada foi gravado."_s;
        // In cents the total is 1999999999998000, sixteen digits.
        QTest::newRow("total da nota além de 15 dígitos")
            << u"simples.xml"_s << QByteArray("<vNF>259.00</vNF>") << QByteArray("<vNF>19999999999980.00</vNF>")
            << u"quorvane-db: Atenção, o valor 19.999.999.999.980,00 do campo vNF da NF-e passa do maior valor "
               "permitido (15 dígitos); importação cancelada e nada foi gravado."_s;
    }

    void linhaDeComandoMensagens()
    {
        QFETCH(QString, base);
        QFETCH(QByteArray, de);
        QFETCH(QByteArray, para);
        QFETCH(QString, mensagem);
        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        {
            fb::Connection c;
            c.open(db.params());
            c.execute(u"INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'EXPEDIENTE')"_s);
        }
        // One temporary directory per row, removed with it when the row ends.
        QTemporaryDir dir;
        QByteArray out, err;
        QCOMPARE(testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                     {u"import-nfe"_s, db.path(), variante(dir, base, de, para), u"--incluir"_s,
                                      u"--grupo"_s, u"1"_s},
                                     {}, &out, &err),
                 1);
        QCOMPARE(QString::fromUtf8(err).trimmed(), mensagem);
        fb::Connection c;
        c.open(db.params());
        // Each of these tables was empty before the run, so a sum of 0 means none of them received
        // a row.
        QCOMPARE(conta(c, u"FORNECEDORES"_s) + conta(c, u"PRODUTOS"_s) + conta(c, u"ENTRADAS"_s), 0);
    }

    // Lines the clerk valued beyond what the invoice total keeps: refused
    // before anything is written, as typing them would be.
    void totalAlemDoLimite()
    {
        testing::TestDatabase db;
        fb::Connection &c = db.connection();
        fornecedor(c, u"000001"_s, u"11.222.333/0001-81"_s);
        produto(c, 10, u"CANETA AZUL"_s, u"7891234567895"_s);
        produto(c, 13, u"GRAMPO CAIXA"_s, u"7898765432104"_s, u"CX"_s);
        produto(c, 20, u"PAPEL SULFITE A4"_s, {}, u"RS"_s);
        c.execute(u"INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000001', 'PS-30', 20)"_s);
        const nfe::Nota n = nota(u"casamento.xml"_s);
        // Here only product 13 holds the staples' bar code, so every line is matched and the save
        // reaches the total check.
        QVector<nfe::Linha> l = nfe::casaProdutos(c, n, u"000001"_s);
        // 4 × 2.400.000.000.000,00 and 2 × 1.000.000.000.000,00: within 15
        // digits each, beyond them together.
        l[0].defineUnitario(240'000'000'000'000LL);
        // Two units make 200'000'000'000'000; added to the first line, the sum passes
        // 999'999'999'999'999.
        l[1].defineUnitario(100'000'000'000'000LL);
        // The test adds the totals in __int128, so its own sum is exact whatever the line totals
        // are.
        const __int128 soma = __int128(l[0].total()) + l[1].total() + l[2].total() + l[3].total();
        QVERIFY(l[0].total() <= 999'999'999'999'999LL && l[1].total() <= 999'999'999'999'999LL);
        QVERIFY(soma > 999'999'999'999'999LL);
        try {
            nfe::gravaEntrada(c, n, cabecalho(u"000001"_s), l);
            // Reached only if the save returned normally.
            QFAIL("gravada");
        } catch (const nfe::ErroNota &e) {
            QVERIFY2(e.mensagem().startsWith(u"Atenção, procedimento cancelado! Com estes itens o total da nota fiscal"_s),
                     qPrintable(e.mensagem()));
        }
        QCOMPARE(conta(c, u"ENTRADAS"_s) + conta(c, u"ENTRADAS_ITENS"_s), 0);
    }

    // Two stations through the server: while one holds its import of a note
    // unfinished, the command line imports at the same moment. The same
    // note is refused once the first is saved; another note takes the next
    // number. Nothing is doubled, nothing lost.
    void duasEstacoesAoMesmoTempo_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<int>("entradas");
        // The same note: the tool's import must fail with code 1, leaving one entry.
        QTest::newRow("a mesma NF-e") << u"simples.xml"_s << 1 << 1;
        // Another note: the tool succeeds and takes the next number, leaving two entries.
        QTest::newRow("outra NF-e") << u"casamento.xml"_s << 0 << 2;
    }

    void duasEstacoesAoMesmoTempo()
    {
        QFETCH(QString, arquivo);
        QFETCH(int, codigo);
        QFETCH(int, entradas);
        if (!testing::serverAvailable())
            QSKIP("no Firebird server on 127.0.0.1");
        testing::ServerDatabase srv;
        fb::Connection c;
        c.open(srv.params());
        fornecedor(c, u"000001"_s, u"11.222.333/0001-81"_s);
        // The products and remembered codes let every line of both notes match without --incluir:
        // "PAP-A4" goes to 1, "PS-30" to 14, and the GTINs to 10 and 13.
        produto(c, 1, u"PAPEL SULFITE A4"_s, {}, u"RESMA"_s);
        produto(c, 10, u"CANETA AZUL"_s, u"7891234567895"_s);
        produto(c, 13, u"GRAMPO CAIXA"_s, u"7898765432104"_s, u"CX"_s);
        produto(c, 14, u"PAPEL SULFITE A4 75G"_s, {}, u"RS"_s);
        c.execute(u"INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000001', 'PAP-A4', 1)"_s);
        c.execute(u"INSERT INTO FORNECEDORES_PRODUTOS (IDFORNECEDOR, CPROD, I_PRODUTO) VALUES ('000001', 'PS-30', 14)"_s);

        // The first station: its entry written, not yet committed.
        const nfe::Nota primeira = nota(u"simples.xml"_s);
        const QVector<nfe::Linha> linhas = nfe::casaProdutos(c, primeira, u"000001"_s);
        fb::Transaction t = c.begin();
        nfe::gravaEntrada(t, primeira, cabecalho(u"000001"_s), linhas);

        QProcess outra;
        // The tool receives the server's user and password through the Firebird client variables
        // ISC_USER and ISC_PASSWORD.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ISC_USER"_s, srv.params().user);
        env.insert(u"ISC_PASSWORD"_s, srv.params().password.value_or(QString()));
        outra.setProcessEnvironment(env);
        outra.start(QStringLiteral(QUORVANE_DB_TOOL),
                    {u"import-nfe"_s, srv.params().database, fixture(arquivo)});
        QVERIFY(outra.waitForStarted());
        // The other station waits on the first one's numbers.
        fb::Connection monitor;
        monitor.open(srv.params());
        bool esperando = false;
        // At most 200 polls, 50 ms apart, about ten seconds; the loop also stops if the tool ends
        // first.
        for (int i = 0; i < 200 && !esperando && outra.state() == QProcess::Running; ++i) {
            // A new transaction each time: the monitoring tables are a
            // snapshot taken once per transaction.
            fb::Transaction mt = monitor.begin(true);
            // Counts active statements on other attachments whose text holds "INSERT INTO
            // ENTRADAS", meaning the tool is blocked on the first station's uncommitted row.
            esperando = mt.select(u"SELECT COUNT(*) FROM MON$STATEMENTS S WHERE S.MON$STATE <> 0 AND "
                                  "S.MON$SQL_TEXT CONTAINING 'INSERT INTO ENTRADAS' AND "
                                  "S.MON$ATTACHMENT_ID <> CURRENT_CONNECTION"_s)
                            .at(0, 0)
                            .toInt()
                        > 0;
            mt.commit();
            if (!esperando)
                QTest::qWait(50);
        }
        // If the tool never blocked, the test fails instead of passing on two imports that merely
        // ran one after the other.
        QVERIFY(esperando);
        // The commit releases the wait; the tool then finds either the same note already saved or
        // the number 1 taken.
        t.commit();
        QVERIFY(outra.waitForFinished(30000));
        const QString erros = QString::fromUtf8(outra.readAllStandardError());
        // Exit code 1 for the same note, 0 for the other one.
        QCOMPARE(outra.exitCode(), codigo);
        if (codigo == 1)
            QCOMPARE(erros.trimmed(), u"quorvane-db: Atenção, esta NF-e (nº 1234, série 1) já foi lançada na entrada "
                                      "000001 de 01/12/2026! Importação cancelada."_s);
        // Exactly one or two entries: nothing doubled, nothing lost.
        QCOMPARE(conta(c, u"ENTRADAS"_s), entradas);
        const fb::ResultSet r = c.select(u"SELECT I_REGISTRO, CHAVENFE FROM ENTRADAS ORDER BY I_REGISTRO"_s);
        // The first row, by number, is the first station's entry.
        QCOMPARE(r.at(0, 1).toString(), primeira.chave);
        if (entradas == 2) {
            // The tool's entry took number 2, after the first station's.
            QCOMPARE(r.at(1, 0).toInt(), 2);
            QCOMPARE(r.at(1, 1).toString(), nota(arquivo).chave);
            // The second entry's items add up to the note's own total in cents.
            QCOMPARE(c.select(u"SELECT SUM(N_TOTAL) FROM ENTRADAS_ITENS WHERE I_REGISTRO = 2"_s).at(0, 0).toCents(),
                     nota(arquivo).totalNota.centavos);
        }
    }
};

// Defines a main that runs this test class without a graphical application.
QUORVANE_TEST_GUILESS_MAIN(TestNfeCasamento)
#include "test_nfe_casamento.moc"

// Turning an NF-e into an entry against a real database: supplier and product
// matching, the values at two decimals, the one-transaction save, the refusal
// of an invoice entered twice, and the command line.
#include "support/platform/TesteMain.h"
#include "support/NotasFiscais.h"
#include "movements/NotaFiscalImportacao.h"
#include "support/Fixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using fb::Value;

using testing::fixture;
using testing::nota;

namespace {

void fornecedor(fb::Connection &c, const QString &codigo, const QString &cnpj, const QString &cpf = {})
{
    c.execute(u"INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CNPJ, CPF) VALUES (?, ?, ?, ?, ?)"_s,
              {codigo, u"FORNECEDOR "_s + codigo, cpf.isEmpty() ? u"J"_s : u"F"_s, cnpj.isEmpty() ? Value() : Value(cnpj),
               cpf.isEmpty() ? Value() : Value(cpf)});
}

void produto(fb::Connection &c, qint64 codigo, const QString &nome, const QString &barras = {})
{
    c.execute(u"INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, CBARRAS) VALUES (?, ?, ?)"_s,
              {Value::integer(codigo), nome, barras.isEmpty() ? Value() : Value(barras)});
}

qint64 conta(fb::Connection &c, const QString &tabela)
{
    return c.select(u"SELECT COUNT(*) FROM "_s + tabela).at(0, 0).toInt();
}

nfe::Cabecalho cabecalho(const QString &idFornecedor)
{
    return {idFornecedor, Value::integer(1), QDate(2026, 12, 1), u"529.982.247-25 - USUARIO DE TESTE"_s};
}

} // namespace

class TestNfeImportacao : public QObject
{
    Q_OBJECT

private slots:
    void gtins_data()
    {
        QTest::addColumn<QString>("cEAN");
        QTest::addColumn<QString>("gtin");
        QTest::newRow("GTIN-13") << u"7891234567895"_s << u"7891234567895"_s;
        QTest::newRow("GTIN-8 com brancos") << u" 12345670 "_s << u"12345670"_s;
        QTest::newRow("SEM GTIN") << u"SEM GTIN"_s << QString();
        QTest::newRow("sem gtin minúsculo") << u"sem gtin"_s << QString();
        QTest::newRow("zeros") << u"0000000000000"_s << QString();
        QTest::newRow("vazio") << QString() << QString();
    }

    void gtins()
    {
        QFETCH(QString, cEAN);
        QFETCH(QString, gtin);
        QCOMPARE(nfe::gtin(cEAN), gtin);
    }

    void numeroDaEntrada_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("serie");
        QTest::addColumn<QString>("notaNumero");
        QTest::newRow("série 1") << u"1234"_s << u"1"_s << u"1234"_s;
        QTest::newRow("série 001") << u"1234"_s << u"001"_s << u"1234"_s;
        QTest::newRow("série 2") << u"5678"_s << u"2"_s << u"5678/2"_s;
        QTest::newRow("série 0") << u"9"_s << u"0"_s << u"9/0"_s;
    }

    void numeroDaEntrada()
    {
        QFETCH(QString, numero);
        QFETCH(QString, serie);
        QFETCH(QString, notaNumero);
        nfe::Nota n;
        n.numero = numero;
        n.serie = serie;
        QCOMPARE(nfe::numeroDaEntrada(n), notaNumero);
    }

    // The emitter found by its number however the register holds it.
    void fornecedorPeloDocumento_data()
    {
        QTest::addColumn<QString>("cnpjGuardado");
        QTest::addColumn<QString>("cpfGuardado");
        QTest::addColumn<QString>("cnpjNota");
        QTest::addColumn<QString>("cpfNota");
        QTest::addColumn<QString>("encontrado");
        QTest::newRow("CNPJ com máscara") << u"11.222.333/0001-81"_s << QString() << u"11222333000181"_s << QString() << u"000001"_s;
        QTest::newRow("CNPJ só dígitos") << u"11222333000181"_s << QString() << u"11222333000181"_s << QString() << u"000001"_s;
        QTest::newRow("outro CNPJ") << u"11.222.333/0001-81"_s << QString() << u"46395000000139"_s << QString() << QString();
        QTest::newRow("CPF") << QString() << u"529.982.247-25"_s << QString() << u"52998224725"_s << u"000001"_s;
        QTest::newRow("CNPJ alfanumérico com máscara")
            << u"12.ABC.345/01DE-35"_s << QString() << u"12ABC34501DE35"_s << QString() << u"000001"_s;
        QTest::newRow("CNPJ alfanumérico sem máscara")
            << u"12ABC34501DE35"_s << QString() << u"12ABC34501DE35"_s << QString() << u"000001"_s;
        QTest::newRow("outra letra") << u"12.ABC.345/01DE-35"_s << QString() << u"12ABC34501DF35"_s << QString() << QString();
        // Never by a shorter form: the letters or a sign taken out.
        QTest::newRow("só os dígitos guardados") << u"123450135"_s << QString() << u"12ABC34501DE35"_s << QString() << QString();
        QTest::newRow("sinal na nota") << u"12.ABC.345/01DE-35"_s << QString() << u"12#ABC34501DE35"_s << QString() << QString();
        QTest::newRow("CPF não confunde CNPJ") << u"529.982.247-25"_s << QString() << QString() << u"52998224725"_s << QString();
    }

    void fornecedorPeloDocumento()
    {
        QFETCH(QString, cnpjGuardado);
        QFETCH(QString, cpfGuardado);
        QFETCH(QString, cnpjNota);
        QFETCH(QString, cpfNota);
        QFETCH(QString, encontrado);
        testing::TestDatabase db;
        fornecedor(db.connection(), u"000001"_s, cnpjGuardado, cpfGuardado);
        nfe::Emitente e;
        e.cnpj = cnpjNota;
        e.cpf = cpfNota;
        QCOMPARE(nfe::fornecedor(db.connection(), e), encontrado);
    }

    // The check of a new supplier's number, the same for the command line and
    // the window: the suppliers window's check digits, and the number whole.
    void documentoValido_data()
    {
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<bool>("valido");
        QTest::newRow("CNPJ numérico") << u"11222333000181"_s << QString() << true;
        QTest::newRow("CNPJ alfanumérico") << u"12ABC34501DE35"_s << QString() << true;
        QTest::newRow("dígito errado") << u"12ABC34501DE36"_s << QString() << false;
        QTest::newRow("minúsculas") << u"12abc34501de35"_s << QString() << false;
        QTest::newRow("sinal no meio") << u"12#ABC34501DE35"_s << QString() << false;
        QTest::newRow("letra fora de A-Z") << u"12ÇBC34501DE35"_s << QString() << false;
        QTest::newRow("letra no dígito") << u"12ABC34501DE3A"_s << QString() << false;
        QTest::newRow("curto") << u"1222333000181"_s << QString() << false;
        QTest::newRow("CPF") << QString() << u"52998224725"_s << true;
        QTest::newRow("CPF errado") << QString() << u"52998224726"_s << false;
        QTest::newRow("CPF com letra") << QString() << u"5299822472X5"_s << false;
    }

    void documentoValido()
    {
        QFETCH(QString, cnpj);
        QFETCH(QString, cpf);
        QFETCH(bool, valido);
        nfe::Emitente e;
        e.cnpj = cnpj;
        e.cpf = cpf;
        QCOMPARE(nfe::documentoValido(e), valido);
    }

    void produtosPorGtinEPorCodigoLembrado()
    {
        testing::TestDatabase db;
        fb::Connection &c = db.connection();
        fornecedor(c, u"000001"_s, u"11.222.333/0001-81"_s);
        produto(c, 10, u"CANETA AZUL"_s, u"7891234567895"_s);
        produto(c, 11, u"GRAMPEADOR"_s, u"7896543210982"_s);  // found by cEANTrib
        produto(c, 12, u"ZEROS"_s, u"0000000000000"_s);       // never found by an all-zero GTIN
        QVector<nfe::Linha> l = nfe::casaProdutos(c, nota(u"gtin.xml"_s), u"000001"_s);
        QCOMPARE(l.size(), 2);
        QCOMPARE(l[0].produto, 10);
        QCOMPARE(l[0].origem, nfe::Origem::Gtin);
        QCOMPARE(l[1].produto, 11);
        QCOMPARE(l[1].origem, nfe::Origem::Gtin);

        // Unmatched: a GTIN nobody has, zeros, an empty cEAN.
        const nfe::Nota semProduto = nota(u"sem_produto.xml"_s);
        l = nfe::casaProdutos(c, semProduto, u"000001"_s);
        for (const nfe::Linha &x : l) {
            QCOMPARE(x.produto, 0);
            QCOMPARE(x.origem, nfe::Origem::Nenhuma);
        }
        // The clerk's choices are remembered by the save ...
        produto(c, 20, u"LAPIS"_s);
        produto(c, 21, u"BORRACHA"_s);
        produto(c, 22, u"COLA"_s);
        for (int i = 0; i < 3; ++i) {
            l[i].produto = 20 + i;
            l[i].origem = nfe::Origem::Escolhido;
        }
        nfe::gravaEntrada(c, semProduto, cabecalho(u"000001"_s), l);
        const fb::ResultSet r = c.select(u"SELECT IDFORNECEDOR, CPROD, I_PRODUTO FROM FORNECEDORES_PRODUTOS ORDER BY CPROD"_s);
        QCOMPARE(r.size(), 3);
        QCOMPARE(r.at(0, 1).toString(), u"BR-02"_s);
        QCOMPARE(r.at(0, 2).toInt(), 21);
        QCOMPARE(r.at(2, 0).toString(), u"000001"_s);
        // ... and match the next invoice of the same supplier, not of another.
        l = nfe::casaProdutos(c, semProduto, u"000001"_s);
        QCOMPARE(l[0].produto, 20);
        QCOMPARE(l[0].origem, nfe::Origem::CodigoFornecedor);
        QCOMPARE(l[2].produto, 22);
        QCOMPARE(nfe::casaProdutos(c, semProduto, u"000002"_s)[0].produto, 0);
        // A remembered product deleted since matches nothing.
        c.execute(u"DELETE FROM PRODUTOS WHERE I_PRODUTO = 20"_s);
        QCOMPARE(nfe::casaProdutos(c, semProduto, u"000001"_s)[0].produto, 0);
    }

    void valoresMarcados()
    {
        testing::TestDatabase db;
        const nfe::Nota n = nota(u"quatro_decimais.xml"_s);
        QVector<nfe::Linha> l = nfe::casaProdutos(db.connection(), n, {});
        // 12.3456 at 4.50: the quantity is rounded; the line keeps what it
        // cost (vProd 55,56), its unit value that over 12,35.
        QCOMPARE(l[0].quantidade, 1235);
        QCOMPARE(l[0].unitario, 450);
        QCOMPARE(l[0].total(), 5556);
        QCOMPARE(l[0].avisos(), QStringList({u"quantidade 12,3456 arredondada para 12,35"_s}));
        // 3 at 7.3333333333: 22,00 as paid, 7,33 each.
        QCOMPARE(l[1].total(), 2200);
        QCOMPARE(l[1].unitario, 733);
        QVERIFY(!l[1].marcada());
        QCOMPARE(nfe::mensagemDiferencaTotal(n, l), QString());
        // The clerk edits the quantity: the cost stays, the unit value follows
        // and the mark goes; a typed unit value makes the total.
        l[0].defineQuantidade(1234);
        QCOMPARE(l[0].unitario, 450);
        QCOMPARE(l[0].total(), 5556);
        QCOMPARE(l[0].avisos(), QStringList());
        l[0].defineUnitario(463);
        QCOMPARE(l[0].total(), 5713);
        QCOMPARE(nfe::mensagemDiferencaTotal(n, l), u"Atenção, o total da entrada (79,13) difere do total da NF-e (77,56) em 1,57."_s);
        // An invoice whose vProd is not its quantity times its unit value.
        l[1].item.total.centavos = 2100;
        QCOMPARE(l[1].avisos(), QStringList({u"total 21,00 difere de quantidade × unitário da NF-e (22,00)"_s}));
        // Simple invoices carry no mark and no difference.
        const nfe::Nota s = nota(u"simples.xml"_s);
        const QVector<nfe::Linha> ls = nfe::casaProdutos(db.connection(), s, {});
        QVERIFY(!ls[0].marcada());
        QCOMPARE(nfe::mensagemDiferencaTotal(s, ls), QString());
        // Freight given only in the total is part of the line's cost.
        const nfe::Nota t = nota(u"total_diferente.xml"_s);
        const QVector<nfe::Linha> lt = nfe::casaProdutos(db.connection(), t, {});
        QCOMPARE(lt[0].total(), 11500);
        QCOMPARE(nfe::mensagemDiferencaTotal(t, lt), QString());
    }

    void gravaUmaTransacaoERecusaDuplicada()
    {
        testing::TestDatabase db;
        fb::Connection &c = db.connection();
        fornecedor(c, u"000001"_s, u"11.222.333/0001-81"_s);
        produto(c, 10, u"CANETA AZUL"_s, u"7891234567895"_s);
        produto(c, 11, u"GRAMPEADOR"_s, u"7896543210982"_s);
        c.execute(u"INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')"_s);
        c.execute(u"INSERT INTO ENTRADAS (I_REGISTRO, N_TOTALNOTA) VALUES (4, 0)"_s);
        const nfe::Nota n = nota(u"gtin.xml"_s);
        const QVector<nfe::Linha> l = nfe::casaProdutos(c, n, u"000001"_s);
        QCOMPARE(nfe::gravaEntrada(c, n, cabecalho(u"000001"_s), l), 5);
        const fb::ResultSet e = c.select(u"SELECT I_TIPO, D_DATA, IDFORNECEDOR, NOTANUMERO, D_NOTA, N_TOTALNOTA, DIGITADO "
                                         "FROM ENTRADAS WHERE I_REGISTRO = 5"_s);
        QCOMPARE(e.at(0, 0).toInt(), 1);
        QCOMPARE(e.at(0, 1).toDate(), QDate(2026, 12, 1));
        QCOMPARE(e.at(0, 2).toString(), u"000001"_s);
        QCOMPARE(e.at(0, 3).toString(), u"5678/2"_s);
        QCOMPARE(e.at(0, 4).toDate(), QDate(2026, 11, 30));
        QCOMPARE(e.at(0, 5).toCents(), 19750);  // kept by the database from the lines
        QCOMPARE(e.at(0, 6).toString(), u"529.982.247-25 - USUARIO DE TESTE"_s);
        const fb::ResultSet i = c.select(u"SELECT I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO, N_TOTAL FROM ENTRADAS_ITENS "
                                         "WHERE I_REGISTRO = 5 ORDER BY I_ITEM"_s);
        QCOMPARE(i.size(), 2);
        QCOMPARE(i.at(0, 1).toInt(), 10);
        QCOMPARE(i.at(0, 2).toCents(), 300);
        QCOMPARE(i.at(0, 3).toCents(), 4250);
        QCOMPARE(i.at(1, 0).toInt(), 2);
        QCOMPARE(i.at(1, 4).toCents(), 7000);
        QCOMPARE(conta(c, u"FORNECEDORES_PRODUTOS"_s), 0);  // matched by GTIN: nothing to remember

        // The same invoice again, also when the number was typed with zeros.
        const QString duplicada = u"Atenção, esta NF-e (nº 5678, série 2) já foi lançada na entrada 000005 de "
                                  "01/12/2026! Importação cancelada."_s;
        QCOMPARE(nfe::entradaDaNota(c, n)->registro, 5);
        QVERIFY_THROWS_EXCEPTION(nfe::ErroNota, nfe::gravaEntrada(c, n, cabecalho(u"000001"_s), l));
        try {
            nfe::gravaEntrada(c, n, cabecalho(u"000001"_s), l);
        } catch (const nfe::ErroNota &x) {
            QCOMPARE(x.mensagem(), duplicada);
        }
        // Without the key (an entry typed by hand): by emitter, number and series.
        c.execute(u"UPDATE ENTRADAS SET NOTANUMERO = '005678/02' WHERE I_REGISTRO = 5"_s);
        nfe::Nota semChave = n;
        semChave.chave.clear();
        QCOMPARE(nfe::entradaDaNota(c, semChave)->registro, 5);
        // Same number, another series or another emitter: a different invoice
        // (with a key of its own).
        nfe::Nota outra = semChave;
        outra.serie = u"3"_s;
        QVERIFY(!nfe::entradaDaNota(c, outra).has_value());
        outra = semChave;
        outra.emitente.cnpj = u"46395000000139"_s;
        QVERIFY(!nfe::entradaDaNota(c, outra).has_value());
        // By its key, the note is found whatever was corrected in the header.
        c.execute(u"UPDATE ENTRADAS SET NOTANUMERO = '9', IDFORNECEDOR = NULL WHERE I_REGISTRO = 5"_s);
        QVERIFY(!nfe::entradaDaNota(c, semChave).has_value());
        QCOMPARE(nfe::entradaDaNota(c, n)->registro, 5);
        QCOMPARE(conta(c, u"ENTRADAS"_s), 2);
    }

    void nadaGravadoQuandoUmaLinhaFalha()
    {
        testing::TestDatabase db;
        fb::Connection &c = db.connection();
        fornecedor(c, u"000001"_s, u"11.222.333/0001-81"_s);
        const nfe::Nota n = nota(u"sem_produto.xml"_s);
        QVector<nfe::Linha> l = nfe::casaProdutos(c, n, u"000001"_s);
        // A line without product is refused before anything is written.
        QVERIFY_THROWS_EXCEPTION(nfe::ErroNota, nfe::gravaEntrada(c, n, cabecalho(u"000001"_s), l));
        for (nfe::Linha &x : l) {
            x.produto = 1;
            x.origem = nfe::Origem::Escolhido;
        }
        // The last line's code does not fit its column: the database refuses
        // it after the header and two lines were sent, and takes back all.
        l[2].item.codigo = QString(61, u'X');
        QVERIFY_THROWS_EXCEPTION(fb::Error, nfe::gravaEntrada(c, n, cabecalho(u"000001"_s), l));
        QCOMPARE(conta(c, u"ENTRADAS"_s), 0);
        QCOMPARE(conta(c, u"ENTRADAS_ITENS"_s), 0);
        QCOMPARE(conta(c, u"FORNECEDORES_PRODUTOS"_s), 0);
    }

    void linhaDeComando()
    {
        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        {
            fb::Connection c;
            c.open(db.params());
            c.execute(u"INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (3, 'DOAÇÃO')"_s);
            c.execute(u"INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'EXPEDIENTE')"_s);
            produto(c, 10, u"CANETA AZUL"_s, u"7891234567895"_s);
        }
        const auto roda = [&db](const QStringList &extra, QByteArray *out, QByteArray *err) {
            return testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                       QStringList{u"import-nfe"_s, db.path()} + extra, {}, out, err);
        };
        QByteArray out, err;
        // Supplier missing: refused unless included.
        QCOMPARE(roda({fixture(u"sem_produto.xml"_s)}, &out, &err), 1);
        QVERIFY(QString::fromUtf8(err).contains(u"o fornecedor 11.222.333/0001-81 (PAPELARIA BOA VISTA LTDA) não está cadastrado"_s));
        QCOMPARE(roda({fixture(u"nao_nfe.xml"_s)}, &out, &err), 1);
        QCOMPARE(QString::fromUtf8(err).trimmed(),
                 u"quorvane-db: Atenção, o arquivo não é uma NF-e (XML de nota fiscal eletrônica)."_s);
        QCOMPARE(roda({fixture(u"simples.xml"_s), u"--tipo"_s, u"9"_s}, &out, &err), 1);
        QVERIFY(QString::fromUtf8(err).contains(u"o tipo de operação \"9\" não está cadastrado."_s));

        QCOMPARE(roda({fixture(u"sem_produto.xml"_s), u"--tipo"_s, u"3"_s, u"--incluir"_s, u"--grupo"_s, u"1"_s}, &out, &err), 0);
        const QString saida = QString::fromUtf8(out);
        QVERIFY2(saida.contains(u"Fornecedor 000001 incluído: PAPELARIA BOA VISTA LTDA"_s), qPrintable(saida));
        QVERIFY(saida.contains(u"Produto 000011 incluído: LAPIS PRETO Nº 2"_s));
        QVERIFY(saida.contains(u"Entrada 000001 gravada com 3 itens; total 96,00 (NF-e 96,00)."_s));
        // The same invoice again is refused, naming the entry.
        QCOMPARE(roda({fixture(u"sem_produto.xml"_s), u"--incluir"_s}, &out, &err), 1);
        QVERIFY(QString::fromUtf8(err).contains(u"já foi lançada na entrada 000001"_s));
        // Marks become warnings; the products included before are matched by the remembered codes.
        QCOMPARE(roda({fixture(u"quatro_decimais.xml"_s), u"--incluir"_s, u"--grupo"_s, u"1"_s}, &out, &err), 0);
        QVERIFY(QString::fromUtf8(out).contains(u"Aviso: item 1: quantidade 12,3456 arredondada para 12,35"_s));
        QVERIFY(!QString::fromUtf8(out).contains(u"difere"_s));

        fb::Connection c;
        c.open(db.params());
        const fb::ResultSet f = c.select(u"SELECT FORNECEDOR, TIPO, CNPJ, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CEP, CIDADE, "
                                         "UF, DDDTELEFONE, TELEFONE FROM FORNECEDORES"_s);
        QCOMPARE(f.size(), 1);
        QStringList fv;
        for (const Value &v : f.rows.at(0))
            fv << v.toString();
        QCOMPARE(fv, QStringList({u"PAPELARIA BOA VISTA LTDA"_s, u"J"_s, u"11.222.333/0001-81"_s, u"RUA DAS FLORES"_s,
                                  u"120"_s, u"SALA 2"_s, u"CENTRO"_s, u"01010-000"_s, u"SAO PAULO"_s, u"SP"_s, u"11"_s,
                                  u"33334444"_s}));
        const fb::ResultSet p = c.select(u"SELECT I_PRODUTO, PRODUTO, UNIDADE, CBARRAS FROM PRODUTOS ORDER BY I_PRODUTO"_s);
        QCOMPARE(p.size(), 6);  // the pen, three from the first invoice, two from the second
        QCOMPARE(p.at(1, 1).toString(), u"LAPIS PRETO Nº 2"_s);
        QCOMPARE(p.at(1, 3).toString(), u"7890000000017"_s);
        QVERIFY(p.at(2, 3).isNull());  // all zeros is no bar code
        const fb::ResultSet e = c.select(u"SELECT I_TIPO, NOTANUMERO, N_TOTALNOTA, DIGITADO FROM ENTRADAS ORDER BY I_REGISTRO"_s);
        QCOMPARE(e.size(), 2);
        QCOMPARE(e.at(0, 0).toInt(), 3);
        QCOMPARE(e.at(0, 1).toString(), u"77"_s);
        QCOMPARE(e.at(0, 2).toCents(), 9600);
        QVERIFY(e.at(1, 0).isNull());
        QCOMPARE(e.at(1, 2).toCents(), 7756);  // the lines sum to vNF
        QCOMPARE(conta(c, u"FORNECEDORES_PRODUTOS"_s), 5);
    }

    // An emitter with an alphanumeric CNPJ: the supplier found or included by
    // it as the registers keep it, the entry written, its products remembered
    // under it; a number the suppliers window would refuse is refused here too.
    void linhaDeComandoEmitenteAlfanumerico()
    {
        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        {
            fb::Connection c;
            c.open(db.params());
            c.execute(u"INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'EXPEDIENTE')"_s);
        }
        const auto roda = [&db](const QString &xml, QByteArray *out, QByteArray *err) {
            return testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                       QStringList{u"import-nfe"_s, db.path(), xml, u"--incluir"_s, u"--grupo"_s, u"1"_s},
                                       {}, out, err);
        };
        QTemporaryDir dir;
        const auto variante = [&dir](const QByteArray &cnpj, const QByteArray &numero) {
            QFile origem(fixture(u"emitente_alfanumerico.xml"_s));
            if (!origem.open(QIODevice::ReadOnly))
                qFatal("fixture");
            QByteArray xml = origem.readAll();
            xml.replace("<CNPJ>12ABC34501DE35</CNPJ>", "<CNPJ>" + cnpj + "</CNPJ>");
            xml.replace("<nNF>4321</nNF>", "<nNF>" + numero + "</nNF>");
            const QString caminho = dir.filePath(QString::fromLatin1(cnpj) + u".xml"_s);
            QFile f(caminho);
            if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
                qFatal("variante");
            return caminho;
        };
        QByteArray out, err;
        // A wrong check digit, and small letters (the layout has only capitals):
        // nothing included.
        QCOMPARE(roda(variante("12ABC34501DE36", "1"), &out, &err), 1);
        QCOMPARE(QString::fromUtf8(err).trimmed(),
                 u"quorvane-db: CNPJ incorreto! O fornecedor 12.ABC.345/01DE-36 (SUPRIMENTOS ALFA NOVA LTDA) não foi "
                 "incluído; importação cancelada."_s);
        QCOMPARE(roda(variante("12abc34501de35", "2"), &out, &err), 1);
        QVERIFY2(QString::fromUtf8(err).contains(u"CNPJ incorreto! O fornecedor 12.abc.345/01de-35"_s), err.constData());
        QCOMPARE(roda(variante("12#ABC34501DE35", "3"), &out, &err), 1);
        QVERIFY2(QString::fromUtf8(err).contains(u"CNPJ incorreto! O fornecedor 12#ABC34501DE35 ("_s), err.constData());

        QCOMPARE(roda(fixture(u"emitente_alfanumerico.xml"_s), &out, &err), 0);
        const QString saida = QString::fromUtf8(out);
        QVERIFY2(saida.contains(u"Fornecedor 000001 incluído: SUPRIMENTOS ALFA NOVA LTDA"_s), qPrintable(saida));
        QVERIFY(saida.contains(u"Entrada 000001 gravada com 2 itens; total 36,00 (NF-e 36,00)."_s));
        // The same invoice again is refused, naming the entry.
        QCOMPARE(roda(fixture(u"emitente_alfanumerico.xml"_s), &out, &err), 1);
        QVERIFY2(QString::fromUtf8(err).contains(u"já foi lançada na entrada 000001"_s), err.constData());

        fb::Connection c;
        c.open(db.params());
        const fb::ResultSet f = c.select(u"SELECT IDFORNECEDOR, TIPO, CNPJ, CPF FROM FORNECEDORES"_s);
        QCOMPARE(f.size(), 1);
        QCOMPARE(f.at(0, 1).toString(), u"J"_s);
        QCOMPARE(f.at(0, 2).toString(), u"12.ABC.345/01DE-35"_s);
        QVERIFY(f.at(0, 3).isNull());
        const fb::ResultSet e = c.select(u"SELECT IDFORNECEDOR, NOTANUMERO, D_NOTA, N_TOTALNOTA FROM ENTRADAS"_s);
        QCOMPARE(e.size(), 1);
        QCOMPARE(e.at(0, 0).toString(), u"000001"_s);
        QCOMPARE(e.at(0, 1).toString(), u"4321"_s);
        QCOMPARE(e.at(0, 2).toDate(), QDate(2026, 12, 2));
        QCOMPARE(e.at(0, 3).toCents(), 3600);
        QCOMPARE(conta(c, u"ENTRADAS_ITENS"_s), 2);
        QCOMPARE(c.select(u"SELECT COUNT(*) FROM FORNECEDORES_PRODUTOS WHERE IDFORNECEDOR = '000001'"_s).at(0, 0).toInt(), 2);

        // The next invoice of this emitter: found by its CNPJ, its lines by
        // the bar code and by the code remembered under it.
        const nfe::Nota n = nota(u"emitente_alfanumerico.xml"_s);
        QCOMPARE(nfe::fornecedor(c, n.emitente), u"000001"_s);
        QVERIFY(nfe::entradaDaNota(c, n).has_value());
        const QVector<nfe::Linha> l = nfe::casaProdutos(c, n, u"000001"_s);
        QCOMPARE(l.size(), 2);
        QCOMPARE(l[0].origem, nfe::Origem::Gtin);
        QCOMPARE(l[1].origem, nfe::Origem::CodigoFornecedor);
        QCOMPARE(l[1].produto, c.select(u"SELECT I_PRODUTO FROM PRODUTOS WHERE PRODUTO = ?"_s,
                                        {u"CLIPE NIQUELADO 2/0 CAIXA 100"_s}).at(0, 0).toInt());
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestNfeImportacao)
#include "test_nfe_importacao.moc"

// Reading the supplier's NF-e: what is taken from it and what is refused.
#include "support/platform/TesteMain.h"
#include "support/NotasFiscais.h"
#include "movements/NotaFiscal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

using testing::fixture;

namespace {

// Reads a fixture file whole and stops the whole run with qFatal when it cannot be opened, so no
// data row is ever built from an empty array that would pass for the "vazio" case.
QByteArray conteudo(const QString &nome)
{
    QFile f(fixture(nome));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s", qPrintable(nome));
    return f.readAll();
}

// The simple invoice with `niveis` elements nested one in another in its
// additional information (and in its signature, when naAssinatura).
QByteArray aninhada(int niveis, bool naAssinatura = false)
{
    // The chain is `niveis` opening tags, the text, then as many closing tags, so it adds exactly
    // `niveis` levels below the point where it is inserted.
    QByteArray cadeia;
    for (int i = 0; i < niveis; ++i)
        cadeia += "<obs>";
    cadeia += "texto";
    for (int i = 0; i < niveis; ++i)
        cadeia += "</obs>";
    QByteArray xml = conteudo(u"simples.xml"_s);
    // QByteArray::replace leaves the bytes unchanged when the searched text is absent, so these
    // literals must match simples.xml exactly, the four spaces before `</infNFe>` included, or no
    // nesting is added.
    if (naAssinatura)
        xml.replace("<SignatureValue>AAAA</SignatureValue>", "<SignatureValue>AAAA</SignatureValue>" + cadeia);
    else
        xml.replace("    </infNFe>", "<infAdic>" + cadeia + "</infAdic>\n    </infNFe>");
    return xml;
}

// Returns the message of the first nfe::ErroNota, or an empty string when the XML is accepted; any
// other exception type passes through to QtTest.
QString erro(const QByteArray &xml)
{
    try {
        nfe::le(xml);
    } catch (const nfe::ErroNota &e) {
        return e.mensagem();
    }
    return {};
}

} // namespace

class TestNfeLeitura : public QObject
{
    Q_OBJECT

private slots:
    // Reads simples.xml through leArquivo and checks each field taken from it, both the header and
    // its one item.
    void notaComProcessamento()
    {
        const nfe::Nota n = nfe::leArquivo(fixture(u"simples.xml"_s));
        QCOMPARE(n.versao, u"4.00"_s);
        QCOMPARE(n.chave.size(), 44);
        QCOMPARE(n.numero, u"1234"_s);
        QCOMPARE(n.serie, u"1"_s);
        QCOMPARE(n.emissao, QDate(2026, 11, 30));
        QCOMPARE(n.emitente.cnpj, u"11222333000181"_s);
        QVERIFY(n.emitente.cpf.isEmpty());
        QCOMPARE(n.emitente.nome, u"PAPELARIA BOA VISTA LTDA"_s);
        QCOMPARE(n.emitente.logradouro, u"RUA DAS FLORES"_s);
        QCOMPARE(n.emitente.numero, u"120"_s);
        QCOMPARE(n.emitente.complemento, u"SALA 2"_s);
        QCOMPARE(n.emitente.bairro, u"CENTRO"_s);
        QCOMPARE(n.emitente.cep, u"01010000"_s);
        QCOMPARE(n.emitente.cidade, u"SAO PAULO"_s);
        QCOMPARE(n.emitente.uf, u"SP"_s);
        QCOMPARE(n.emitente.fone, u"1133334444"_s);
        QCOMPARE(n.itens.size(), 1);
        const nfe::Item &i = n.itens.at(0);
        QCOMPARE(i.numero, 1);
        QCOMPARE(i.codigo, u"PAP-A4"_s);
        QCOMPARE(i.ean, u"SEM GTIN"_s);
        QCOMPARE(i.descricao, u"PAPEL SULFITE A4 75G RESMA 500 FLS"_s);
        QCOMPARE(i.unidade, u"RESMA"_s);
        // "10.0000" gives 1000 cents with alemDosCentavos false, because only zeros lie past the
        // second decimal.
        QCOMPARE(i.quantidade.centavos, 1000);
        QVERIFY(!i.quantidade.alemDosCentavos);
        QCOMPARE(i.unitario.centavos, 2590);
        QCOMPARE(i.total.centavos, 25900);
        // The destination's name and the protocol never leak into the emitter.
        QCOMPARE(n.totalNota.centavos, 25900);
    }

    // The alphanumeric CNPJ of emitter and recipient: kept as written, and in
    // the access key that holds it.
    void emitenteAlfanumerico()
    {
        // The key is compared whole, so the letters of the CNPJ must reach it unchanged as well.
        const nfe::Nota n = nfe::leArquivo(fixture(u"emitente_alfanumerico.xml"_s));
        QCOMPARE(n.emitente.cnpj, u"12ABC34501DE35"_s);
        QVERIFY(n.emitente.cpf.isEmpty());
        QCOMPARE(n.chave, u"35261212ABC34501DE35550010000043211000043211"_s);
        QCOMPARE(n.numero, u"4321"_s);
        QCOMPARE(n.itens.size(), 2);
        QCOMPARE(n.totalNota.centavos, 3600);
        // Punctuation around it goes; letters, whatever their case, stay.
        QByteArray xml = conteudo(u"emitente_alfanumerico.xml"_s);
        // Spaces, dots, the slash and the dash go, and "abc" stays lower case.
        xml.replace("<CNPJ>12ABC34501DE35</CNPJ>", "<CNPJ> 12.abc.345/01de-35 </CNPJ>");
        QCOMPARE(nfe::le(xml).emitente.cnpj, u"12abc34501de35"_s);
        // Any other sign stays: "12#ABC…" is not read as the number without it.
        xml.replace("<CNPJ> 12.abc.345/01de-35 </CNPJ>", "<CNPJ>12#ABC34501DE35</CNPJ>");
        QCOMPARE(nfe::le(xml).emitente.cnpj, u"12#ABC34501DE35"_s);
    }

    void notaSemProcessamentoComGtin()
    {
        // The second item has no GTIN of its own, but its cEANTrib is still read into
        // eanTributavel, and items keep their own numbering.
        const nfe::Nota n = nfe::leArquivo(fixture(u"gtin.xml"_s));
        QCOMPARE(n.numero, u"5678"_s);
        QCOMPARE(n.serie, u"2"_s);
        QCOMPARE(n.itens.size(), 2);
        QCOMPARE(n.itens.at(0).ean, u"7891234567895"_s);
        QCOMPARE(n.itens.at(1).ean, u"SEM GTIN"_s);
        QCOMPARE(n.itens.at(1).eanTributavel, u"7896543210982"_s);
        QCOMPARE(n.itens.at(1).numero, 2);
        QCOMPARE(n.totalNota.centavos, 19750);
    }

    void quantidadesComQuatroDecimais()
    {
        const nfe::Nota n = nfe::leArquivo(fixture(u"quatro_decimais.xml"_s));
        // 12.3456 becomes 1234.56 cents, rounded to 1235, and alemDosCentavos records that digits
        // were dropped.
        QCOMPARE(n.itens.at(0).quantidade.texto, u"12.3456"_s);
        QCOMPARE(n.itens.at(0).quantidade.centavos, 1235);
        QVERIFY(n.itens.at(0).quantidade.alemDosCentavos);
        QCOMPARE(n.itens.at(1).unitario.centavos, 733);
        QVERIFY(n.itens.at(1).unitario.alemDosCentavos);
    }

    // Worked cases: "1.2350" is 123.50 cents, which rounds up to 124; "1.2349999999" rounds down
    // to 123. Up to ten decimals are accepted, but a value of 15 digits in cents is the largest. A
    // comma, a sign, an exponent, a bare point and the empty string are all refused.
    void decimais_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<bool>("alem");
        QTest::newRow("inteiro") << u"7"_s << true << 700LL << false;
        QTest::newRow("duas casas") << u"25.90"_s << true << 2590LL << false;
        QTest::newRow("uma casa") << u"0.5"_s << true << 50LL << false;
        QTest::newRow("zeros além") << u"10.0000"_s << true << 1000LL << false;
        QTest::newRow("arredonda para cima") << u"1.2350"_s << true << 124LL << true;
        QTest::newRow("arredonda para baixo") << u"1.2349999999"_s << true << 123LL << true;
        QTest::newRow("dez casas") << u"0.0000000001"_s << true << 0LL << true;
        QTest::newRow("quinze dígitos") << u"9999999999999.99"_s << true << 999999999999999LL << false;
        QTest::newRow("além de quinze") << u"99999999999999.99"_s << false << 0LL << false;
        QTest::newRow("vírgula") << u"1,50"_s << false << 0LL << false;
        QTest::newRow("negativo") << u"-1.00"_s << false << 0LL << false;
        QTest::newRow("onze casas") << u"1.00000000001"_s << false << 0LL << false;
        QTest::newRow("ponto sem casas") << u"1."_s << false << 0LL << false;
        QTest::newRow("vazio") << QString() << false << 0LL << false;
        QTest::newRow("expoente") << u"1e3"_s << false << 0LL << false;
    }

    void decimais()
    {
        QFETCH(QString, texto);
        QFETCH(bool, ok);
        QFETCH(qint64, centavos);
        QFETCH(bool, alem);
        nfe::Decimal d;
        QCOMPARE(nfe::decimal(texto, d), ok);
        // On failure the rows carry 0 and false only as fillers, so the fields of d are compared
        // only when the text is accepted.
        if (ok) {
            QCOMPARE(d.centavos, centavos);
            QCOMPARE(d.alemDosCentavos, alem);
        }
    }

    // Each refusal with its message; the text of each case is the file or a
    // change made to the simple invoice.
    void recusas_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("mensagem");
        const QByteArray simples = conteudo(u"simples.xml"_s);
        const QString naoNota = u"Atenção, o arquivo não é uma NF-e (XML de nota fiscal eletrônica)."_s;
        const QString truncado = u"Atenção, o arquivo da NF-e está incompleto (cortado antes do fim)."_s;
        const QString dtd = u"Atenção, o arquivo traz declaração de DTD ou de entidades, que uma NF-e não usa. "
                            "Importação cancelada."_s;
        QTest::newRow("outro documento fiscal") << conteudo(u"nao_nfe.xml"_s) << naoNota;
        QTest::newRow("texto qualquer") << QByteArray("isto não é xml") << naoNota;
        QTest::newRow("vazio") << QByteArray() << naoNota;
        // With the namespace removed, the same elements are no longer an NF-e and are refused as
        // "not a note".
        QTest::newRow("sem namespace") << QByteArray(simples).replace("xmlns=\"http://www.portalfiscal.inf.br/nfe\"", "")
                                       << naoNota;
        QTest::newRow("entidade externa") << conteudo(u"entidade_externa.xml"_s) << dtd;
        // A DOCTYPE with no entity is refused with the same message as an external entity.
        QTest::newRow("DTD sem entidade")
            << QByteArray(simples).replace("<nfeProc", "<!DOCTYPE nfeProc SYSTEM \"http://exemplo.invalid/nfe.dtd\">\n<nfeProc")
            << dtd;
        // Cutting at half, and cutting the last 12 bytes, which removes the closing tags, both
        // give the truncation message rather than the malformed one.
        QTest::newRow("truncado no meio") << simples.left(simples.size() / 2) << truncado;
        QTest::newRow("truncado no fim") << simples.left(simples.size() - 12) << truncado;
        QTest::newRow("leiaute 3.10") << QByteArray(simples).replace("infNFe versao=\"4.00\"", "infNFe versao=\"3.10\"")
                                      << u"Atenção, a NF-e usa o leiaute \"3.10\"; só o leiaute 4.00 é aceito."_s;
        QTest::newRow("sem vNF") << QByteArray(simples).replace("<vNF>259.00</vNF>", "")
                                 << u"Atenção, a NF-e não traz o campo vNF; importação cancelada."_s;
        // Removes the text from the first `<det ` through its `</det>` (6 bytes). simples.xml has
        // one item, so no det is left.
        QTest::newRow("sem itens")
            << QByteArray(simples).replace(simples.mid(simples.indexOf("<det "), simples.indexOf("</det>") + 6 - simples.indexOf("<det ")), "")
            << u"Atenção, a NF-e não traz o campo det; importação cancelada."_s;
        QTest::newRow("quantidade inválida") << QByteArray(simples).replace("<qCom>10.0000</qCom>", "<qCom>10,5</qCom>")
                                             << u"Atenção, valor inválido no campo qCom do item 1 da NF-e: \"10,5\"."_s;
        // nfeProc/NFe/infNFe/infAdic hold the chain: 4 + 253 levels.
        const QString aninhado = u"Atenção, o XML da NF-e tem elementos aninhados em mais de 256 níveis, o que nenhuma "
                                 "NF-e tem (arquivo danificado ou forjado). Importação cancelada."_s;
        // Each of these is one level deeper than the case accepted in aninhadaAteOLimite (252 and
        // 253).
        QTest::newRow("aninhada além do limite") << aninhada(253) << aninhado;
        QTest::newRow("aninhada na assinatura") << aninhada(254, true) << aninhado;
        // 200000 `<obs>` tags take 1,000,000 bytes, so this cut ends inside the chain and the file
        // never closes. The expected message is the depth one, not the truncation one, so the
        // depth must be refused while reading, before the end is reached.
        QTest::newRow("aninhada muito além, sem fim") << aninhada(200000).left(1'000'000) << aninhado;
        // The line and column come from the layout of simples.xml; reformatting that fixture
        // changes this expected text.
        QTest::newRow("mal formado") << QByteArray(simples).replace("</xNome>", "</xNom>")
                                     << u"Atenção, o XML da NF-e está mal formado (linha 14, coluna 44)."_s;
    }

    void recusas()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, mensagem);
        // An accepted file yields an empty message, so it fails here as a comparison.
        QCOMPARE(erro(xml), mensagem);
    }

    // Up to the deepest level allowed, nesting in parts that hold nothing
    // read changes nothing of what is read.
    void aninhadaAteOLimite_data()
    {
        // 252 levels in infAdic plus the four above it make 256, the deepest level allowed.
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("informações adicionais") << aninhada(252);
        QTest::newRow("assinatura") << aninhada(253, true);
    }

    void aninhadaAteOLimite()
    {
        QFETCH(QByteArray, xml);
        // The empty message is checked first, so a refusal appears as a readable comparison rather
        // than an uncaught exception.
        QCOMPARE(erro(xml), QString());
        const nfe::Nota n = nfe::le(xml);
        const nfe::Nota simples = nfe::leArquivo(fixture(u"simples.xml"_s));
        QCOMPARE(n.chave, simples.chave);
        QCOMPARE(n.emitente.cnpj, simples.emitente.cnpj);
        QCOMPARE(n.itens.size(), 1);
        QCOMPARE(n.itens.at(0).codigo, u"PAP-A4"_s);
        QCOMPARE(n.itens.at(0).total.centavos, 25900);
        QCOMPARE(n.totalNota.centavos, 25900);
        // The protocol comes after the nested parts, so it being read shows that the parser got
        // past them.
        QVERIFY(n.protocolo);
    }

    void entidadeSemDeclaracaoRecusada()
    {
        // An entity the file does not declare is never resolved from elsewhere: the file is refused.
        const QByteArray simples = conteudo(u"simples.xml"_s);
        // The entity is undeclared and the file has no DTD, so reading must throw rather than
        // produce empty or substituted text.
        QVERIFY_THROWS_EXCEPTION(nfe::ErroNota,
                                 nfe::le(QByteArray(simples).replace("PAPEL SULFITE A4 75G RESMA 500 FLS", "&segredo;")));
        // The five of XML itself are text as ever.
        const nfe::Nota n = nfe::le(QByteArray(simples).replace("PAPEL SULFITE A4 75G RESMA 500 FLS", "PAPEL &amp; CANETA &lt;A4&gt;"));
        QCOMPARE(n.itens.at(0).descricao, u"PAPEL & CANETA <A4>"_s);
    }

    void arquivoGrandeRecusadoSemLer()
    {
        // The temporary directory is removed with the file when the test ends.
        QTemporaryDir dir;
        QFile f(dir.filePath(u"grande.xml"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(50LL * 1024 * 1024));  // sparse: 50 MB that cost nothing
        f.close();
        // 50 MB is over the 10 MB limit the message names, so the refusal must come from the size
        // alone.
        try {
            nfe::leArquivo(f.fileName());
            QFAIL("aceitou um arquivo de 50 MB");
        } catch (const nfe::ErroNota &e) {
            QCOMPARE(e.mensagem(), u"Atenção, o arquivo tem mais de 10 MB; uma NF-e não chega a esse tamanho. "
                                   "Importação cancelada."_s);
        }
    }

    void arquivoInexistente()
    {
        try {
            // The message quotes the path exactly as it was given.
            nfe::leArquivo(u"/nao/existe/nota.xml"_s);
            QFAIL("leu um arquivo que não existe");
        } catch (const nfe::ErroNota &e) {
            QCOMPARE(e.mensagem(), u"Atenção, o arquivo \"/nao/existe/nota.xml\" não foi encontrado."_s);
        }
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestNfeLeitura)
#include "test_nfe_leitura.moc"

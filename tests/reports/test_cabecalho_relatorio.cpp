// The header of the reports: the organisation of the settings file and the
// emblem of its record, the same from the preview's export and from
// quorvane-db report (which reads quorvane.ini of its working folder or the
// file of --config).

#include "support/platform/TesteMain.h"
#include "Apoio.h"

#include "app/uTotal.h"
#include "platform/report/Exportacao.h"
#include "reports/Catalogo.h"
#include "reports/Lancador.h"
#include "reports/RelatoriosEstoque.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QRegularExpression>

using namespace relatorio;

namespace {

// The settings text both the command line and the preview read, as quorvane.ini in the working
// folder or as the --config file; its Nome is the name the header must show whenever a settings
// file is present.
const QString Ini = QStringLiteral("[Orgao]\n"
                                   "Nome=PREFEITURA MUNICIPAL DE SÃO JOÃO DEL-REI, MG\n"
                                   "Cnpj=11.222.333/0001-81\n"
                                   "Estado=Minas Gerais\n");

// The QFile closes when f leaves scope, so the bytes are on disk before the command line is
// started.
void escreve(const QString &arquivo, const QByteArray &bytes)
{
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A picture of one colour, as a JPEG or a PNG file.
QByteArray figura(const QColor &cor, const char *formato)
{
    // 40 x 40 in RGB32, with no alpha, so JPEG and PNG encode the same flat colour; the pixel read
    // later at (20, 20) is its middle.
    QImage i(40, 40, QImage::Format_RGB32);
    i.fill(cor);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    // These encoded bytes are what the ORGAO record stores; for a JPEG the test later expects
    // these exact bytes to reach the output files untouched.
    i.save(&buf, formato);
    return b;
}

} // namespace

class TestCabecalhoRelatorio : public QObject
{
    Q_OBJECT

private slots:
    // Each row starts from the shared state testing::resetSharedState() gives, so settings loaded
    // by an earlier row do not carry over.
    void init() { testing::resetSharedState(); }
    // The hooks capture locals of the finished test function by reference; clearing the hook keeps
    // a later report launch from calling into them.
    void cleanup() { defineGanchoPreview({}); }

    // Each row crosses where the settings come from, the record's CNPJ, the kind of emblem in it
    // and the output format. The "de outro CNPJ" row still expects the record's JPEG, so a record
    // whose CNPJ differs from the settings' Cnpj is used. The "nenhum" row has neither settings
    // nor record and expects the compiled-in name and emblem.
    void mesmoCabecalhoNaLinhaDeComando_data()
    {
        QTest::addColumn<QString>("onde");        // pasta: quorvane.ini of the working folder; config: --config
        QTest::addColumn<QString>("orgaoCnpj");   // CNPJ of the organisation's record; empty: none
        QTest::addColumn<QString>("simbolo");     // its picture: jpeg, png, lixo (not a picture) or empty
        // The --format value and the extension of both written files; only "csv" or "html" appear.
        QTest::addColumn<QString>("formato");
        QTest::newRow("pasta, emblema JPEG do órgão, html") << "pasta" << "11.222.333/0001-81" << "jpeg" << "html";
        QTest::newRow("--config, emblema JPEG, csv") << "config" << "11.222.333/0001-81" << "jpeg" << "csv";
        QTest::newRow("pasta, emblema PNG") << "pasta" << "11.222.333/0001-81" << "png" << "html";
        QTest::newRow("pasta, órgão sem emblema") << "pasta" << "11.222.333/0001-81" << "" << "html";
        QTest::newRow("pasta, emblema ilegível") << "pasta" << "11.222.333/0001-81" << "lixo" << "html";
        QTest::newRow("--config, o único órgão, de outro CNPJ") << "config" << "44.555.666/0001-77" << "jpeg"
                                                               << "html";
        QTest::newRow("sem configuração, sem órgão") << "nenhum" << "" << "" << "html";
    }

    void mesmoCabecalhoNaLinhaDeComando()
    {
        QFETCH(QString, onde);
        QFETCH(QString, orgaoCnpj);
        QFETCH(QString, simbolo);
        QFETCH(QString, formato);

        // A fresh database per row; its folder() holds the working folder, the --config file and
        // both outputs.
        testing::TestDatabase db;
        QByteArray bytesSimbolo;
        // Red for JPEG and blue for PNG, so the middle pixel tells which picture was printed;
        // "lixo" stores bytes that decode as no picture; an empty simbolo leaves bytesSimbolo
        // empty.
        if (simbolo == QLatin1String("jpeg"))
            bytesSimbolo = figura(Qt::red, "JPG");
        else if (simbolo == QLatin1String("png"))
            bytesSimbolo = figura(Qt::blue, "PNG");
        else if (simbolo == QLatin1String("lixo"))
            bytesSimbolo = "isto não é uma figura";
        // With no CNPJ, no ORGAO record exists at all; empty bytes are stored as NULL, not as an
        // empty blob.
        if (!orgaoCnpj.isEmpty())
            apoio::insere(QStringLiteral("INSERT INTO ORGAO (CNPJ, ORGAO, B_SIMBOLO) VALUES (?, 'X', ?)"),
                          {orgaoCnpj, bytesSimbolo.isEmpty() ? fb::Value() : fb::Value::bytes(bytesSimbolo)});
        // One product group, so the grupos-produtos report has a row to print.
        apoio::insere(QStringLiteral("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, ?)"),
                      {QStringLiteral("MATERIAL DE EXPEDIÇÃO")});

        // The command line, in a working folder of its own.
        const QString trabalho = db.folder() + QStringLiteral("/trabalho");
        // The working folder is handed to runProcess as the child's directory, which is where a
        // quorvane.ini is looked for.
        QVERIFY(QDir().mkpath(trabalho));
        // The --config file lives outside the working folder, so the command line can only find it
        // through the option.
        const QString configuracao = db.folder() + QStringLiteral("/outra/minha.ini");
        QVERIFY(QDir().mkpath(db.folder() + QStringLiteral("/outra")));
        // The same report and format are written by the command line and, below, by the preview's
        // export, to sibling files cli.<fmt> and preview.<fmt>.
        QStringList args{QStringLiteral("report"), db.path(), QStringLiteral("grupos-produtos"),
                         QStringLiteral("--format"), formato, QStringLiteral("--output"),
                         db.folder() + QStringLiteral("/cli.") + formato};
        // For "nenhum" neither file is written, so the command line runs with no settings.
        if (onde == QLatin1String("pasta"))
            escreve(trabalho + QStringLiteral("/quorvane.ini"), Ini.toUtf8());
        if (onde == QLatin1String("config")) {
            escreve(configuracao, Ini.toUtf8());
            args << QStringLiteral("--config") << configuracao;
        }
        // The connection is reopened right after the child exits and before QVERIFY2, which
        // returns early on failure and would otherwise leave later rows without a connection.
        conexao().close();  // the embedded engine: one process at a time
        QByteArray out, err;
        const int rc = testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL), args, {}, &out, &err, trabalho);
        conexao().open(db.params());
        // On failure the child's standard error is the message.
        QVERIFY2(rc == 0, err.constData());

        // The preview's export, with the settings the program reads at start-up.
        if (onde == QLatin1String("pasta"))
            QVERIFY(uTotal::carregaConfiguracao(trabalho));
        if (onde == QLatin1String("config"))
            QVERIFY(uTotal::carregaArquivoConfiguracao(configuracao));
        // Set to the current year so the preview's header can match the command line's file byte
        // for byte.
        uTotal::AnoExercicio = QString::number(QDate::currentDate().year());
        const QString preview = db.folder() + QStringLiteral("/preview.") + formato;
        QImage emblemaImpresso;
        QByteArray jpegImpresso;
        // Runs in place of the preview window: it keeps the picture and the JPEG bytes the report
        // carries, then exports in the row's format to preview.<fmt>.
        defineGanchoPreview([&](Relatorio &r) {
            emblemaImpresso = r.Imagem;
            jpegImpresso = r.ImagemJpeg;
            exporta(r, formato == QLatin1String("csv") ? FormatoExportacao::Csv : FormatoExportacao::Html, preview);
        });
        // The hook runs inside this call, so preview.<fmt> exists when lanca returns.
        reports::lanca(*reports::definicao(QStringLiteral("TFrm_Relatorio25")),
                       QStringLiteral("Relatório dos Grupos de &Produtos"));

        // An empty read is refused first, so the equality below cannot pass on two empty reads.
        const QByteArray cli = apoio::leArquivo(db.folder() + QStringLiteral("/cli.") + formato);
        QVERIFY(!cli.isEmpty());
        // Byte equality also covers the emblem, since the HTML embeds it.
        QCOMPARE(cli, apoio::leArquivo(preview));

        // The organisation of the settings, or the compiled-in one.
        const QString nome = onde == QLatin1String("nenhum") ? QStringLiteral("PREFEITURA MUNICIPAL DE VALE DO CEDRO")
                                                            : QStringLiteral("PREFEITURA MUNICIPAL DE SÃO JOÃO DEL-REI, MG");
        // HTML is parsed into its texts and must contain the name; CSV has no header, so the check
        // falls back to the name the in-process settings produced, and the CSV itself was already
        // shown equal to the preview's.
        if (formato == QLatin1String("html")) {
            const QJsonObject html = apoio::htmlPython(db.folder() + QStringLiteral("/cli.html"));
            QVERIFY2(html.value("textos").toVariant().toStringList().contains(nome), cli.left(4000).constData());
        } else {
            QVERIFY(uTotal::NomeOrgao == nome);
        }

        // The emblem: the record's picture when it is one, else the compiled-in.
        const bool doOrgao = simbolo == QLatin1String("jpeg") || simbolo == QLatin1String("png");
        // The expected picture is decoded from the same bytes, so for the record's emblem only its
        // size and middle colour are checked.
        const QImage esperado = doOrgao ? QImage::fromData(bytesSimbolo) : reports::emblema();
        QCOMPARE(emblemaImpresso.size(), esperado.size());
        // The middle of the 40 x 40 picture.
        const QColor meio = emblemaImpresso.pixelColor(20, 20);
        // JPEG is lossy, so the colour is compared within 12 rather than exactly; on failure the
        // message shows the colour actually read.
        if (doOrgao)
            QVERIFY2(apoio::corPerto(meio.rgb(), simbolo == QLatin1String("jpeg") ? QColor(Qt::red) : QColor(Qt::blue),
                                     12),
                     qPrintable(apoio::rgb(meio.rgb())));
        else
            QCOMPARE(emblemaImpresso, reports::emblema());
        // A JPEG goes into the files as it is; another picture is encoded.
        QCOMPARE(jpegImpresso, simbolo == QLatin1String("jpeg") ? bytesSimbolo
                                                                : (doOrgao ? QByteArray() : reports::emblemaJpeg()));
        // The closing quote is part of the search, so the whole base64 text must be present rather
        // than a prefix of it; for a PNG the embedded form is not checked here.
        if (formato == QLatin1String("html")) {
            if (simbolo == QLatin1String("jpeg"))
                QVERIFY(cli.contains("data:image/jpeg;base64," + bytesSimbolo.toBase64() + '"'));
            if (!doOrgao)
                QVERIFY(cli.contains("data:image/jpeg;base64," + reports::emblemaJpeg().toBase64() + '"'));
        }
    }

    // A stock report from the window's preview and from the command line: the
    // same bytes (but for the minute each was issued in), the report's own
    // year in the header, not the login's.
    void estoqueIgualNaLinhaDeComando_data()
    {
        // Each row is a command-line report name, its options as option/value pairs, and the
        // format; the pairs are mapped to ParametrosEstoque further down.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("parametros");
        QTest::addColumn<QString>("formato");
        QTest::newRow("posição, csv") << "posicao-estoque" << QStringList{"--date", "2025-06-30"} << "csv";
        QTest::newRow("mensal, html") << "movimentacao-mensal" << QStringList{"--month", "2025-03"} << "html";
        QTest::newRow("ficha, csv") << "ficha-estoque" << QStringList{"--product", "7", "--from", "2025-01-01", "--to", "2025-12-31"}
                                    << "csv";
        QTest::newRow("requisições pendentes, csv")
            << "requisicoes-pendentes" << QStringList{"--from", "2025-01-01", "--to", "2025-12-31", "--product", "7"} << "csv";
        // The sector is given as "7" and must reach SETORES' '000007'.
        QTest::newRow("requisições, html") << "requisicoes" << QStringList{"--from", "2025-01-01", "--to", "2025-12-31", "--sector", "7"}
                                           << "html";
        QTest::newRow("consumo por setor, csv")
            << "consumo-setor" << QStringList{"--from", "2025-03-01", "--to", "2025-03-31", "--group", "1"} << "csv";
    }
    void estoqueIgualNaLinhaDeComando()
    {
        QFETCH(QString, nome);
        QFETCH(QStringList, parametros);
        QFETCH(QString, formato);
        testing::TestDatabase db;
        // One organisation record, so both sides print the same header data.
        apoio::insere(QStringLiteral("INSERT INTO ORGAO (CNPJ, ORGAO, ALMOXARIFE) VALUES (?, 'X', 'ANA LIMA')"),
                      {QStringLiteral("11.222.333/0001-81")});
        // One group, one product (7) in it, an entry of 3 at 0,35, a requisition of 2,5 and an
        // issue of 1 that points to it, for sector 000007. All are dated inside every row's
        // period, so each report has lines.
        apoio::insere(QStringLiteral("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'EXPEDIENTE')"), {});
        apoio::insere(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, UNIDADE, I_GRUPO) VALUES (7, 'CLIPE', 'CX', 1)"), {});
        apoio::insere(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, D_DATA, NOTANUMERO, N_TOTALNOTA) VALUES (1, '2025-02-10', '123', 0)"), {});
        apoio::insere(QStringLiteral("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 1, 7, 3, 0.35)"), {});
        apoio::insere(QStringLiteral("INSERT INTO SETORES (IDSETOR, SETOR) VALUES ('000007', 'ALMOXARIFADO')"), {});
        apoio::insere(QStringLiteral("INSERT INTO REQUISITANTES (IDREQUISITANTE, REQUISITANTE) VALUES ('000003', 'MARIA')"), {});
        apoio::insere(QStringLiteral("INSERT INTO REQUISICOES (I_REGISTRO, D_DATA, IDSETOR, IDREQUISITANTE) VALUES (1, '2025-03-01', '000007', '000003')"), {});
        apoio::insere(QStringLiteral("INSERT INTO REQUISICOES_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 7, 2.5)"), {});
        apoio::insere(QStringLiteral("INSERT INTO SAIDAS (I_REGISTRO, D_DATA, IDSETOR, IDREQUISITANTE, I_REQUISICAO) VALUES (1, '2025-03-05', '000007', '000003', 1)"), {});
        apoio::insere(QStringLiteral("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 7, 1)"), {});

        const QString trabalho = db.folder() + QStringLiteral("/trabalho");
        QVERIFY(QDir().mkpath(trabalho));
        // The settings always come from the working folder here; the preview side loads the same
        // folder below.
        escreve(trabalho + QStringLiteral("/quorvane.ini"), Ini.toUtf8());
        const QString cli = db.folder() + QStringLiteral("/cli.") + formato;
        // The connection is closed for the child and reopened before the exit code is checked.
        conexao().close();  // the embedded engine: one process at a time
        QByteArray out, err;
        // The row's options sit between the report name and --format/--output, as a user would
        // type them.
        const int rc = testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL),
                                           QStringList{QStringLiteral("report"), db.path(), nome} + parametros
                                               + QStringList{QStringLiteral("--format"), formato,
                                                             QStringLiteral("--output"), cli},
                                           {}, &out, &err, trabalho);
        conexao().open(db.params());
        QVERIFY2(rc == 0, err.constData());

        QVERIFY(uTotal::carregaConfiguracao(trabalho));
        // "2019" appears nowhere in the data, so its absence from the HTML shows the header does
        // not take the login's year.
        uTotal::AnoExercicio = QStringLiteral("2019");  // the login's year is not the report's
        reports::ParametrosEstoque p;
        // The preview needs the report's type, found by its command-line name in
        // relatoriosEstoque(); a name missing from that list leaves Posicao.
        reports::TipoEstoque tipo = reports::TipoEstoque::Posicao;
        for (const reports::RelatorioEstoque &e : reports::relatoriosEstoque())
            if (e.nome == nome)
                tipo = e.tipo;
        // Steps through option/value pairs; i + 1 < size skips a trailing option without a value.
        // "--month 2025-03" becomes the first of that month and "--sector 7" becomes "000007".
        for (qsizetype i = 0; i + 1 < parametros.size(); i += 2) {
            const QString &o = parametros.at(i), &v = parametros.at(i + 1);
            if (o == QLatin1String("--date"))
                p.data = QDate::fromString(v, Qt::ISODate);
            else if (o == QLatin1String("--month"))
                p.mes = QDate::fromString(v + QStringLiteral("-01"), Qt::ISODate);
            else if (o == QLatin1String("--product"))
                p.produto = v.toInt();
            else if (o == QLatin1String("--from"))
                p.de = QDate::fromString(v, Qt::ISODate);
            else if (o == QLatin1String("--to"))
                p.ate = QDate::fromString(v, Qt::ISODate);
            else if (o == QLatin1String("--sector"))
                p.setor = v.rightJustified(6, QLatin1Char('0'));
            else if (o == QLatin1String("--group"))
                p.grupo = v.toInt();
        }
        const QString preview = db.folder() + QStringLiteral("/preview.") + formato;
        // Here the hook only exports, into preview.<fmt>.
        defineGanchoPreview([&](Relatorio &r) {
            exporta(r, formato == QLatin1String("csv") ? FormatoExportacao::Csv : FormatoExportacao::Html, preview);
        });
        reports::lancaEstoque(tipo, p, nullptr);

        // The minute of issue is the one thing allowed to differ.
        auto semMinuto = [](QByteArray b) {
            return QString::fromLatin1(b).replace(QRegularExpression(QStringLiteral("Emitido em \\d\\d/\\d\\d/\\d{4} (às|&#224;s) \\d\\d:\\d\\d")),
                                                  QStringLiteral("Emitido em -"));
        };
        const QByteArray deLinha = apoio::leArquivo(cli), doPreview = apoio::leArquivo(preview);
        QVERIFY(!deLinha.isEmpty());
        // After the time of issue is masked, the two files must be identical.
        QCOMPARE(semMinuto(deLinha), semMinuto(doPreview));
        // The header (year and time of issue) goes into HTML; CSV holds the rows only.
        if (formato == QLatin1String("html")) {
            // The issue line must be present in HTML; on failure the first 600 bytes are shown.
            QVERIFY2(semMinuto(deLinha).contains(QStringLiteral("Emitido em -")), deLinha.left(600).constData());
            // The report's year from its own dates is printed, never the login's 2019 set above.
            QVERIFY(deLinha.contains("2025") && !deLinha.contains("2019"));
        }
    }

    // The page drawn by the preview carries the record's emblem too.
    void emblemaNaPagina()
    {
        testing::TestDatabase db;
        // A red PNG in the record for the CNPJ in effect; a PNG is not carried as JPEG bytes, so
        // this checks the decoded picture reaches the page.
        apoio::insere(QStringLiteral("INSERT INTO ORGAO (CNPJ, ORGAO, B_SIMBOLO) VALUES (?, 'X', ?)"),
                      {uTotal::CnpjOrgao, fb::Value::bytes(figura(Qt::red, "PNG"))});
        QImage pagina;
        // The hook renders page 1 of the exported PDF into an image at the resolution given by 50,
        // the same value apoio::ponto is given below.
        defineGanchoPreview([&](Relatorio &r) {
            const QString pdf = db.folder() + QStringLiteral("/p.pdf");
            exportaPdf(r, pdf);
            pagina = apoio::paginaPdf(pdf, 1, 50, db.folder());
        });
        reports::lanca(*reports::definicao(QStringLiteral("TFrm_Relatorio25")), QStringLiteral("Grupos"));
        QVERIFY(!pagina.isNull());
        // The emblem's box: 10 + 2.6 mm from the left, 10 + 2.4 mm from the top, 25 mm wide.
        const QRgb c = pagina.pixel(apoio::ponto(10 + 2.6 + 12.5, 10 + 2.4 + 12.7, 50));
        QVERIFY2(apoio::corPerto(c, QColor(Qt::red), 12), qPrintable(apoio::rgb(c)));
    }
};

QUORVANE_TEST_MAIN(TestCabecalhoRelatorio)
#include "test_cabecalho_relatorio.moc"

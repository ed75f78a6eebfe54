// Every report exported as HTML, as the command line writes it, imported by
// LibreOffice Calc (pt-BR) in one headless run: accents, decimal commas,
// dates and codes arrive as the page prints them, numbers as numbers and
// dates as dates. A browser's reading is Python's HTML parser.

#include "support/platform/TesteMain.h"
#include "Apoio.h"

#include "app/uTotal.h"
#include "reports/Comando.h"
#include "reports/RelatoriosEstoque.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// A cell of the imported sheet.
struct Celula
{
    // Empty when the cell has no office:value-type, as for a blank or covered cell; the loop below
    // requires "string", "float" or "date" for every non-empty printed value outside the caption
    // row.
    QString tipo;     // office:value-type: "", string, float, date
    // A date cell's office:date-value takes precedence. A date therefore gives an ISO text such as
    // "2025-01-10", possibly followed by a time, which is why the date check keeps only its first
    // ten characters.
    QString valor;    // office:value or office:date-value
    // Built from every text node inside the cell, with text:s runs turned into spaces and a space
    // between paragraphs.
    QString texto;    // the text shown
};
using Planilha = QList<QList<Celula>>;

// The first sheet of a flat OpenDocument spreadsheet, row by row.
Planilha lePlanilha(const QString &arquivo)
{
    // An empty sheet comes back when the file cannot be opened, and the caller fails that report
    // on it.
    Planilha p;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return p;
    QXmlStreamReader x(&f);
    int tabelas = 0;
    while (!x.atEnd()) {
        x.readNext();
        // The counter reaches 2 at the start of the second table, so reading stops there and only
        // the first sheet's rows are collected.
        if (x.isStartElement() && x.qualifiedName() == QLatin1String("table:table") && ++tabelas > 1)
            break;
        if (!x.isStartElement() || x.qualifiedName() != QLatin1String("table:table-row"))
            continue;
        QList<Celula> linha;
        // Reads forward to the end of this row. Each table-cell or covered-table-cell start
        // becomes one Celula, and anything else is passed over.
        while (!(x.isEndElement() && x.qualifiedName() == QLatin1String("table:table-row")) && !x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()
                || (x.qualifiedName() != QLatin1String("table:table-cell")
                    && x.qualifiedName() != QLatin1String("table:covered-table-cell")))
                continue;
            const QXmlStreamAttributes a = x.attributes();
            Celula c;
            c.tipo = a.value(QLatin1String("office:value-type")).toString();
            c.valor = a.hasAttribute(QLatin1String("office:date-value"))
                          ? a.value(QLatin1String("office:date-value")).toString()
                          : a.value(QLatin1String("office:value")).toString();
            // A missing repeat attribute reads as 0 and is raised to 1. A large repeat is capped
            // at 64 so a row keeps a bounded width.
            const int repetidas = std::clamp(a.value(QLatin1String("table:number-columns-repeated")).toInt(), 1, 64);
            const QString nome = x.qualifiedName().toString();
            // Reads to the matching end of this cell, so nested paragraphs and spans add their
            // characters.
            while (!(x.isEndElement() && x.qualifiedName() == nome) && !x.atEnd()) {
                x.readNext();
                // A text:s with text:c="3" adds three spaces, and one without text:c adds one. A
                // later text:p adds a space only after text already read, so paragraphs "A" and
                // "B" give "A B".
                if (x.isCharacters())
                    c.texto += x.text();
                else if (x.isStartElement() && x.qualifiedName() == QLatin1String("text:s"))
                    c.texto += QString(std::max(1, x.attributes().value(QLatin1String("text:c")).toInt()), u' ');
                else if (x.isStartElement() && x.qualifiedName() == QLatin1String("text:p") && !c.texto.isEmpty())
                    c.texto += QLatin1Char(' ');
            }
            // Each repetition is a separate entry, so an index in the row matches the sheet's
            // column.
            for (int i = 0; i < repetidas; ++i)
                linha << c;
        }
        // Empty rows are kept too, so row indices follow the file's order, which the caption
        // search and the row-by-row comparison rely on.
        p << linha;
    }
    return p;
}

// The value a printed Brazilian number stands for ("-1.234,56" is -1234.56).
double numeroBrasileiro(QString t)
{
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

// An optional minus, one to three digits, dot-separated groups of three, and optional decimals
// after a comma. "1.234,56" and "615,00" match, while "1234,56", the code "000123" and the CPF
// "529.982.247-25" do not.
const QRegularExpression NumeroImpresso(QStringLiteral("^-?[0-9]{1,3}(\\.[0-9]{3})*(,[0-9]+)?$"));
// Checks the shape only: "10/01/2025" matches, while the requisition number "007/2025" does not.
const QRegularExpression DataImpressa(QStringLiteral("^[0-9]{2}/[0-9]{2}/[0-9]{4}$"));

// One row in each catalogue, with accented names, linked by the codes '0001', '000001' and '01',
// then one entry and one issue of product 1. fb::Value::decimal carries two implied decimals, so
// 123456 prints as 1.234,56 and 150000 as 1.500,00.
void cadastros(fb::Connection &c)
{
    c.execute("INSERT INTO ORGAO (CNPJ, ORGAO, CEP) VALUES ('11.222.333/0001-81', ?, '35500-000')",
              {QStringLiteral("PREFEITURA DE SÃO JOÃO")});
    c.execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', ?)", {QStringLiteral("SECRETARIA DE EDUCAÇÃO")});
    c.execute("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE, IDTIPO, CNPJ) VALUES ('0001', ?, '01', "
              "'11.222.333/0001-81')",
              {QStringLiteral("ESCOLA MUNICIPAL CORAÇÃO")});
    c.execute("INSERT INTO SETORES (IDSETOR, SETOR, IDUNIDADE) VALUES ('000001', ?, '0001')",
              {QStringLiteral("COZINHA DA ESCOLA Nº 1")});
    c.execute("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CPF) VALUES ('000001', ?, 'F', "
              "'529.982.247-25')",
              {QStringLiteral("JOÃO ÁVILA & FILHOS")});
    c.execute("INSERT INTO REQUISITANTES (IDREQUISITANTE, REQUISITANTE, TIPO) VALUES ('000001', ?, 'F')",
              {QStringLiteral("MARIA CONCEIÇÃO")});
    c.execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, ?)", {QStringLiteral("HIGIENE E LIMPEZA")});
    c.execute("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')");
    c.execute("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (2, ?)", {QStringLiteral("DOAÇÃO")});
    c.execute("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, UNIDADE, N_ESTOQUEMINIMO, N_ESTOQUEMAXIMO) "
              "VALUES (1, ?, 1, 'CX', ?, ?)",
              {QStringLiteral("SABÃO EM PÓ"), fb::Value::decimal(123456), fb::Value::decimal(200000)});
    // The entry is dated 10/01/2025, inside the January parameters set below, and its date is
    // looked up again in the final checks.
    c.execute("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, NOTANUMERO, D_NOTA) "
              "VALUES (1, 1, ?, '000001', '000123', ?)",
              {QDate(2025, 1, 10), QDate(2025, 1, 9)});
    // 1.500 × 1,23 = 1.845,00
    c.execute("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 1, 1, ?, ?)",
              {fb::Value::decimal(150000), fb::Value::decimal(123)});
    // The issue, of the accented operation type 2, is dated 20/01/2025 and carries the requisition
    // number "007/2025", which must arrive as text.
    c.execute("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA, IDREQUISITANTE, IDSETOR, REQUISICAONUMERO, "
              "D_REQUISICAO) VALUES (1, 2, ?, '000001', '000001', '007/2025', ?)",
              {QDate(2025, 1, 20), QDate(2025, 1, 19)});
    c.execute("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 1, ?)",
              {fb::Value::decimal(100000)});
}

} // namespace

class TestExportacaoCalc : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts from reset shared state, so settings changed by an earlier test do not
    // carry over.
    void init() { testing::resetSharedState(); }

    // Generates every report twice and imports all the HTML files to flat sheets in one
    // LibreOffice run. It then compares each sheet, row by row, with the CSV of the same report,
    // checking cell types as well as texts.
    void todasAsExportacoesNoCalc()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        // A missing soffice fails the test rather than skipping it.
        QVERIFY2(!soffice.isEmpty(), "soffice não instalado (libreoffice-calc-nogui, scripts/setup.sh)");

        testing::TestDatabase db(testing::TestDatabase::Options::CurrentNoDm);
        fb::Connection c;
        c.open(db.params());
        cadastros(c);

        // Every report, as the command line writes it: HTML to import and
        // CSV (the same rows, as printed) to compare with.
        const QString pasta = db.folder();
        QStringList nomes = reports::nomesRelatorios();
        QStringList htmls;
        for (const QString &nome : nomes) {
            reports::PedidoRelatorio pedido;
            pedido.nome = nome;
            // All dates cover January 2025 and the product is 1, so the rows from cadastros, dated
            // 10 and 20 January, fall inside every report's range.
            pedido.parametros.data = QDate(2025, 1, 31);
            pedido.parametros.mes = QDate(2025, 1, 1);
            pedido.parametros.de = QDate(2025, 1, 1);
            pedido.parametros.ate = QDate(2025, 1, 31);
            pedido.parametros.produto = 1;
            // Both files share the report's base name, so each imported sheet is paired with its
            // CSV by name.
            for (auto [formato, ext] : {std::pair{relatorio::FormatoExportacao::Html, "html"},
                                        std::pair{relatorio::FormatoExportacao::Csv, "csv"}}) {
                pedido.formato = formato;
                pedido.saida = pasta + QLatin1Char('/') + nome + QLatin1Char('.') + QLatin1String(ext);
                reports::geraRelatorio(c, pedido);
            }
            htmls << pasta + QLatin1Char('/') + nome + QStringLiteral(".html");
        }
        // The count pins the number of reports, so adding or removing one changes it.
        QCOMPARE(htmls.size(), 22);

        // One run of LibreOffice for all of them, as Calc in Brazilian Portuguese.
        QProcess lo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A Brazilian Portuguese locale makes Calc read decimal commas and dd/MM/yyyy dates as
        // numbers and dates. HOME and the UserInstallation below keep LibreOffice's profile inside
        // the test folder.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
        env.insert(QStringLiteral("HOME"), pasta);
        lo.setProcessEnvironment(env);
        // Output is merged, so the failure message on a bad exit carries everything the process
        // printed.
        lo.setProcessChannelMode(QProcess::MergedChannels);
        const QString saida = pasta + QStringLiteral("/calc");
        // The "HTML (StarCalc)" filter forces a spreadsheet import, and fods gives the flat XML
        // that lePlanilha reads. All files go through the one process.
        lo.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=file://") + pasta + QStringLiteral("/perfil"),
                                      QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                      QStringLiteral("--infilter=HTML (StarCalc)"), QStringLiteral("--convert-to"),
                                      QStringLiteral("fods"), QStringLiteral("--outdir"), saida}
                              + htmls);
        // Up to 240 seconds for the whole batch.
        QVERIFY(lo.waitForFinished(240000));
        QVERIFY2(lo.exitCode() == 0, lo.readAll().constData());

        // Tallies of the numbers and dates checked, so the end of the test can show that the loop
        // really tested some.
        int numeros = 0, datas = 0;
        for (const QString &nome : nomes) {
            const Planilha p = lePlanilha(saida + QLatin1Char('/') + nome + QStringLiteral(".fods"));
            const QList<QStringList> csv =
                apoio::leCsv(QString::fromLocal8Bit(apoio::leArquivo(pasta + QLatin1Char('/') + nome + ".csv")));
            // The CSV needs at least the caption line and one more.
            QVERIFY2(!p.isEmpty() && csv.size() >= 2, qPrintable(nome));
            // The header lines above the table, accents and all.
            QStringList topo;
            // The first cells of all non-empty rows, joined, must hold the organ's name, its state
            // and the year line.
            for (const auto &l : p)
                if (!l.isEmpty())
                    topo << l.first().texto.simplified();
            const QString cabecalho = topo.join(QLatin1Char(' '));
            QVERIFY2(cabecalho.contains(uTotal::NomeOrgao) && cabecalho.contains(uTotal::EstadoOrgao)
                         && cabecalho.contains(QStringLiteral("Exercício : ")),
                     qPrintable(nome + ": " + cabecalho));

            // The table starts at the row of the captions.
            const QStringList &titulos = csv.first();
            // Finds the first sheet row whose first and last caption cells equal the CSV's. A row
            // shorter than the captions is passed over.
            qsizetype inicio = -1;
            for (qsizetype i = 0; i < p.size() && inicio < 0; ++i)
                if (p.at(i).size() >= titulos.size() && p.at(i).first().texto.simplified() == titulos.first()
                    && p.at(i).at(titulos.size() - 1).texto.simplified() == titulos.last())
                    inicio = i;
            QVERIFY2(inicio >= 0, qPrintable(nome));
            // Rows: the captions, the records, the summary; the CSV also has
            // the signature lines after the summary.
            const int linhasCsv = int(std::count_if(csv.cbegin(), csv.cend(), [](const QStringList &l) {
                return !l.value(0).contains(QLatin1String(": ____"));
            }));
            for (int r = 0; r < linhasCsv; ++r) {
                // Before failing because the sheet is shorter than the CSV, the texts of every row
                // go to the log.
                if (inicio + r >= p.size()) {
                    for (const auto &l : p) {
                        QStringList t;
                        for (const Celula &c : l)
                            t << c.texto;
                        qWarning() << t;
                    }
                }
                QVERIFY2(inicio + r < p.size(), qPrintable(nome));
                const QList<Celula> &linha = p.at(inicio + r);
                // The last compared line is the summary.
                const bool sumario = r == linhasCsv - 1;
                for (qsizetype k = 0; k < csv.at(r).size(); ++k) {
                    QString esperado = csv.at(r).at(k).simplified();
                    // The CSV marks formula-like text with a leading apostrophe, which the HTML
                    // does not carry.
                    if (esperado.startsWith(QLatin1Char('\'')))
                        esperado.remove(0, 1);
                    // value(k) gives an empty Celula when the sheet row is shorter, so a missing
                    // cell fails as empty text.
                    const Celula celula = linha.value(k);
                    const QString onde = QStringLiteral("%1, linha %2, coluna %3: \"%4\" (%5 %6) em vez de \"%7\"")
                                             .arg(nome)
                                             .arg(r)
                                             .arg(k)
                                             .arg(celula.texto, celula.tipo, celula.valor, esperado);
                    // The summary's first cell, such as "Total de Registros : 003", must arrive
                    // unchanged and as text.
                    if (sumario && k == 0) {
                        QVERIFY2(celula.texto.simplified() == esperado && celula.tipo == QLatin1String("string"),
                                 qPrintable(onde));
                        continue;
                    }
                    // A number must lie below the captions, have the printed shape and contain a
                    // decimal comma. "1.845,00" qualifies, while "1.234" without a comma is held
                    // to the text rule.
                    const bool numero = r > 0 && NumeroImpresso.match(esperado).hasMatch()
                                        && esperado.contains(QLatin1Char(','));
                    // A number shows in Calc's own format (trailing zeros of
                    // four decimals may go), but with the decimal comma.
                    QVERIFY2(celula.texto.simplified() == esperado
                                 || (numero && NumeroImpresso.match(celula.texto.simplified()).hasMatch()
                                     && numeroBrasileiro(celula.texto.simplified()) == numeroBrasileiro(esperado)),
                             qPrintable(onde));
                    // Blank cells and captions get no type check.
                    if (esperado.isEmpty() || r == 0)
                        continue;
                    if (DataImpressa.match(esperado).hasMatch()) {
                        ++datas;
                        // The ISO value must name the same day as the printed date.
                        QVERIFY2(celula.tipo == QLatin1String("date")
                                     && QDate::fromString(celula.valor.left(10), Qt::ISODate)
                                            == QDate::fromString(esperado, QStringLiteral("dd/MM/yyyy")),
                                 qPrintable(onde));
                    } else if (numero) {
                        ++numeros;
                        // The cell must be a float within 1e-9 of the printed value.
                        QVERIFY2(celula.tipo == QLatin1String("float")
                                     && qAbs(celula.valor.toDouble() - numeroBrasileiro(esperado)) < 1e-9,
                                 qPrintable(onde));
                    } else {
                        // Codes, CPFs, names: text, zeros and punctuation kept.
                        QVERIFY2(celula.tipo == QLatin1String("string"), qPrintable(onde));
                    }
                }
            }
        }
        // Across all 22 reports, at least 21 numbers and 6 dates must have been checked.
        QVERIFY(numeros > 20);
        QVERIFY(datas > 5);

        // Values known from the rows inserted, not from the reports.
        auto acha = [&](const QString &nome, const QString &texto) -> Celula {
            for (const auto &l : lePlanilha(saida + QLatin1Char('/') + nome + QStringLiteral(".fods")))
                for (const Celula &c : l)
                    if (c.texto.simplified() == texto)
                        return c;
            return {};
        };
        QCOMPARE(acha("produtos", QStringLiteral("SABÃO EM PÓ")).tipo, QStringLiteral("string"));
        // The minimum stock of decimal(123456) arrives with the value 1234.56.
        QCOMPARE(acha("produtos", QStringLiteral("1.234,56")).valor, QStringLiteral("1234.56"));
        // A six-digit code keeps its leading zeros as text.
        QCOMPARE(acha("produtos", QStringLiteral("000001")).tipo, QStringLiteral("string"));
        QCOMPARE(acha("entradas", QStringLiteral("10/01/2025")).valor, QStringLiteral("2025-01-10"));
        // Calc writes the value of 1.845,00 without trailing zeros.
        QCOMPARE(acha("entradas", QStringLiteral("1.845,00")).valor, QStringLiteral("1845"));
        QCOMPARE(acha("entradas", QStringLiteral("000123")).tipo, QStringLiteral("string"));
        QCOMPARE(acha("fornecedores", QStringLiteral("JOÃO ÁVILA & FILHOS")).tipo, QStringLiteral("string"));
        QCOMPARE(acha("fornecedores", QStringLiteral("529.982.247-25")).tipo, QStringLiteral("string"));
        QCOMPARE(acha("saidas", QStringLiteral("007/2025")).tipo, QStringLiteral("string"));
        // Saldo after the issue: 500,00 worth 615,00.
        QCOMPARE(acha("posicao-estoque", QStringLiteral("615,00")).valor, QStringLiteral("615"));

        // A browser's reading: the same letters.
        const QJsonObject html = apoio::htmlPython(pasta + QStringLiteral("/setores.html"));
        QVERIFY(html.value("celulas").toVariant().toStringList().contains(QStringLiteral("COZINHA DA ESCOLA Nº 1")));
    }
};

QUORVANE_TEST_MAIN(TestExportacaoCalc)
#include "test_exportacao_calc.moc"

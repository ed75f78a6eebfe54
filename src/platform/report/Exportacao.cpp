/*
 * Sends a report to a printer or writes it as PDF, CSV, HTML or plain text. PDF and printing draw
 * sheets through Documento::desenhaFolha, either on EscritorPdf or on a QPainter over the printer.
 * CSV, HTML and text run the row handler through Documento::percorre, read each cell with
 * Relatorio::texto, and then write the summary from the counters left after the last row. Every
 * export reports progress through a Progresso callback, and a false answer from it throws
 * Cancelado out of the export.
 */
#include "platform/report/Exportacao.h"

#include "platform/report/Documento.h"
#include "platform/report/Gravacao.h"
#include "platform/report/Pdf.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringEncoder>

#include <stdexcept>

namespace relatorio {
namespace {

[[noreturn]] void falhaArquivo(const QString &arquivo, const QString &motivo)
{
    // Declared noreturn so that callers can treat a failure as leaving the function.
    falhaGravacao(arquivo, motivo);
}

// Reports the progress; throws Cancelado when the user cancelled.
void avanca(const Progresso &progresso, int feito, int total)
{
    // An empty callback means no progress display and never cancels.
    if (progresso && !progresso(feito, total))
        throw Cancelado();
}

// Pages de..ate (1-based; 0 for the whole report).
void desenhaPaginas(Relatorio &r, QPagedPaintDevice &dispositivo, const QString &arquivo, const Progresso &progresso,
                    int de = 0, int ate = 0)
{
    Documento doc(r);
    QPainter p;
    if (!p.begin(&dispositivo))
        falhaArquivo(arquivo, QStringLiteral("o dispositivo não pôde ser aberto"));
    p.setRenderHint(QPainter::Antialiasing);
    const int n = doc.paginas();
    // Pages are 1-based and clamped to the report: de 3 and ate 10 on a 5-page report draw indexes
    // 2 to 4, and a start past the end draws only the last page.
    const int primeira = de > 0 ? std::min(de, n) - 1 : 0;
    const int ultima = ate > 0 ? std::min(ate, n) - 1 : n - 1;
    for (int i = primeira; i <= ultima; ++i) {
        try {
            avanca(progresso, i - primeira, ultima - primeira + 1);
        } catch (const Cancelado &) {
            // A cancelled print job is aborted and the painter is ended before the exception goes
            // on to the caller.
            if (auto *impressora = dynamic_cast<QPrinter *>(&dispositivo))
                impressora->abort();
            p.end();
            throw;
        }
        // The device already starts on a page, so a new one is opened only between pages.
        if (i > primeira)
            dispositivo.newPage();
        doc.desenhaFolha(p, i);
    }
    // QPainter::end returns false when the device could not finish its output, and this is
    // reported as a failed write.
    if (!p.end())
        falhaArquivo(arquivo, QStringLiteral("a gravação não terminou"));
}

// Text in the platform's default encoding.
class ArquivoTexto
{
public:
    explicit ArquivoTexto(const QString &nome) : m_arquivo(nome) {}
    // Each piece is encoded in the system's default encoding before it reaches the file.
    void escreve(const QString &t) { m_arquivo.escreve(m_codificador.encode(t)); }
    void fecha() { m_arquivo.conclui(); }

private:
    ArquivoDestino m_arquivo;
    QStringEncoder m_codificador{QStringConverter::System};
};

// A text on one line, as the preview and the PDF print it: line breaks,
// tabs and other controls become blanks.
QString umaLinha(QString t)
{
    // Replaces characters in place, so the length is unchanged and widths measured on the result
    // match what is written.
    for (QChar &c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return t;
}

// A number as the report prints it ("-1.234,56", "-7"): a cell a
// spreadsheet reads as a number, not as a formula.
bool numeroImpresso(const QString &t)
{
    // Matches thousands grouped with dots ("-1.234,56") or plain digits ("1234,5"), each with an
    // optional comma fraction. "12.34" does not match, because its group after the dot has two
    // digits.
    static const QRegularExpression numero(QStringLiteral("^-?[0-9]{1,3}(\\.[0-9]{3})*(,[0-9]+)?$|^-?[0-9]+(,[0-9]+)?$"));
    return numero.match(t).hasMatch();
}

// The column a total stands under.
int colunaDoTotal(const Definicao &def, const Total &t)
{
    // A total goes first to the column showing the same field, then to a column starting at the
    // same left position; -1 when neither exists.
    for (qsizetype c = 0; c < def.colunas.size(); ++c)
        if (def.colunas.at(c).campo == t.campo)
            return int(c);
    // A sum of a field no column shows goes under the column it is printed at.
    for (qsizetype c = 0; c < def.colunas.size(); ++c)
        if (qFuzzyCompare(def.colunas.at(c).esquerda, t.esquerda))
            return int(c);
    return -1;
}

// HTML text as plain ASCII: every other character as a numeric character
// reference. The file is still a single-byte Windows-1252 file, but no
// importer can guess another encoding from its bytes (LibreOffice took a
// Windows-1252 file with a picture for UTF-16 and showed CJK garbage).
QByteArray html1252(const QString &texto)
{
    // Escaping first keeps <, >, & and quotes as entities. Each character past ASCII is then
    // written as its code point, so "ç" becomes "&#231;" and a character outside the basic plane
    // becomes one reference rather than two halves.
    const QString escapado = texto.toHtmlEscaped();
    QByteArray out;
    out.reserve(escapado.size());
    for (char32_t u : escapado.toUcs4()) {
        if (u < 0x80)
            out.append(char(u));
        else
            out.append("&#" + QByteArray::number(quint32(u)) + ';');
    }
    return out;
}

// Attributes that tell a spreadsheet what a cell holds, whatever its own
// locale (browsers ignore them): a printed number of a right-aligned column
// ("1.234,56") its value and a format with as many decimals, a date its day
// number, anything else text, so that codes ("000123"), CPFs and phones keep
// their zeros and punctuation. The value is written in the notation of the
// format's language (1033), as LibreOffice reads it.
QByteArray atributosCelula(const QString &texto, Alinhamento alinhamento)
{
    static const QRegularExpression dataImpressa(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    // For "1.234,56" in a right-aligned column the dots go, valor becomes "1234.56" with two
    // decimals, and the cell gets sdval="1234.56" with the format #,##0.00.
    if (alinhamento == Alinhamento::Direita && numeroImpresso(texto)) {
        QString valor = texto;
        valor.remove(QLatin1Char('.'));
        const qsizetype virgula = valor.indexOf(QLatin1Char(','));
        const int casas = virgula < 0 ? 0 : int(valor.size() - virgula - 1);
        valor.replace(QLatin1Char(','), QLatin1Char('.'));
        QByteArray formato = "#,##0";
        if (casas > 0)
            formato += '.' + QByteArray(casas, '0');
        return " sdval=\"" + valor.toLatin1() + "\" sdnum=\"1033;0;" + formato + "\"";
    }
    const QRegularExpressionMatch m = dataImpressa.match(texto);
    if (m.hasMatch()) {
        // A text that matches the pattern but names no real day, such as day 31 of month 02, falls
        // through and is marked as text. A valid date's sdval counts days from the origin date in
        // the code, so the day after that origin is 1.
        const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        if (d.isValid())
            return " sdval=\"" + QByteArray::number(QDate(1899, 12, 30).daysTo(d))
                   + "\" sdnum=\"1033;0;DD/MM/YYYY\"";
    }
    // @ is the text format, which keeps leading zeros and punctuation.
    return " sdnum=\"1033;0;@\"";
}

QByteArray corHtml(const QColor &c)
{
    return c.name(QColor::HexRgb).toLatin1();
}

const char *alinhamentoHtml(Alinhamento a)
{
    switch (a) {
    case Alinhamento::Centro:
        return "center";
    case Alinhamento::Direita:
        return "right";
    case Alinhamento::Esquerda:
        break;
    }
    return "left";
}

QString ajusta(const QString &t, int largura, Alinhamento a)
{
    // A text as wide as the column or wider is returned whole and never cut.
    if (t.size() >= largura)
        return t;
    switch (a) {
    case Alinhamento::Direita:
        return t.rightJustified(largura);
    case Alinhamento::Centro: {
        // Centring puts the odd space on the right: "ab" in a width of 7 gets two spaces before it
        // and three after.
        const int esquerda = int(largura - t.size()) / 2;
        return QString(esquerda, QLatin1Char(' ')) + t.leftJustified(largura - esquerda);
    }
    case Alinhamento::Esquerda:
        break;
    }
    return t.leftJustified(largura);
}

} // namespace

QString campoCsv(const QString &original)
{
    // A cell starting like a formula would run as one in a spreadsheet
    // (=HYPERLINK(...)): a leading apostrophe keeps it a text.
    QString texto = original;
    static const QString inicioDeFormula = QStringLiteral("=+-@\t\r");
    // Printed numbers such as "-1.234,56" keep their minus sign; any other text starting with =,
    // +, -, @, a tab or a carriage return gets an apostrophe.
    if (!texto.isEmpty() && inicioDeFormula.contains(texto.at(0)) && !numeroImpresso(texto))
        texto.prepend(QLatin1Char('\''));
    // Quoting is needed for the separator, quotes, line breaks and edge spaces that a reader would
    // trim; inner quotes are doubled, so a"b becomes "a""b".
    const bool aspas = texto.contains(QLatin1Char(';')) || texto.contains(QLatin1Char('"'))
                       || texto.contains(QLatin1Char('\n')) || texto.contains(QLatin1Char('\r'))
                       || texto.startsWith(QLatin1Char(' ')) || texto.endsWith(QLatin1Char(' '));
    if (!aspas)
        return texto;
    QString t = texto;
    t.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

void preparaImpressora(QPrinter &impressora)
{
    // Full-page mode puts the painter's origin at the paper corner, which desenhaFolha's
    // coordinates assume; the sheets are A4 landscape.
    impressora.setFullPage(true);
    impressora.setPageSize(QPageSize(QPageSize::A4));
    impressora.setPageOrientation(QPageLayout::Landscape);
}

void imprime(Relatorio &relatorio, QPrinter &impressora, const Progresso &progresso)
{
    preparaImpressora(impressora);
    if (impressora.docName().isEmpty())
        impressora.setDocName(relatorio.Titulo);
    // A page range chosen in the dialog gives 1-based from and to pages; otherwise 0 and 0 print
    // the whole report.
    const bool intervalo = impressora.printRange() == QPrinter::PageRange;
    const int de = intervalo ? impressora.fromPage() : 0;
    const int ate = intervalo ? impressora.toPage() : 0;
    // "Print to file": the engine's own writer, several times faster than
    // QPrinter's PDF engine on the same pages, and the same file as "Salvar".
    if (impressora.outputFormat() == QPrinter::PdfFormat && !impressora.outputFileName().isEmpty()) {
        exportaPdf(relatorio, impressora.outputFileName(), progresso, de, ate);
        return;
    }
    // Any other printer is painted page by page; the output file name, possibly empty, only names
    // the target in failure messages.
    desenhaPaginas(relatorio, impressora, impressora.outputFileName(), progresso, de, ate);
}

void exportaPdf(Relatorio &relatorio, const QString &arquivo, const Progresso &progresso, int de, int ate)
{
    Documento doc(relatorio);
    // EscritorPdf is handed to desenhaFolha as a Superficie, so the PDF gets the same drawing as a
    // painted sheet.
    EscritorPdf pdf(arquivo, relatorio.Titulo, ambiente().sistema);
    const int n = doc.paginas();
    const int primeira = de > 0 ? std::min(de, n) - 1 : 0;
    const int ultima = ate > 0 ? std::min(ate, n) - 1 : n - 1;
    for (int i = primeira; i <= ultima; ++i) {
        avanca(progresso, i - primeira, ultima - primeira + 1);
        // Each sheet opens its page before drawing, the first one included.
        pdf.novaPagina();
        doc.desenhaFolha(pdf, i);
    }
    pdf.fecha();
}

namespace {

// Where a signature goes in the formats without drawing.
const QString LinhaAssinatura = QStringLiteral("______________________________");

// "Contador(a): ____" or, with the name known, "Contador(a) (MARIA SOUZA): ____".
QString assinatura(const Definicao &def, qsizetype i)
{
    const QString nome = def.nomesAssinaturas.value(i);
    // With a name "X" this gives "Contador(a) (X): ______"; without a name the parentheses are
    // left out.
    return def.assinaturas.at(i) + (nome.isEmpty() ? QString() : QStringLiteral(" (") + nome + QLatin1Char(')'))
           + QStringLiteral(": ") + LinhaAssinatura;
}

} // namespace

void exportaCsv(Relatorio &relatorio, const QString &arquivo, const Progresso &progresso)
{
    const Definicao &def = relatorio.definicao();
    ArquivoTexto out(arquivo);
    const QString sep = QStringLiteral(";");
    QStringList campos;
    for (const Coluna &c : def.colunas)
        campos << campoCsv(c.titulo);
    // The header row uses the column titles, escaped like any other cell.
    out.escreve(campos.join(sep) + QLatin1Char('\n'));

    Documento doc(relatorio);
    doc.percorre([&](int linha) {
        // Progress is reported every 256 rows, so a cancel takes effect only at those rows.
        if (linha % 256 == 0)
            avanca(progresso, linha, relatorio.linhas());
        QStringList l;
        for (qsizetype c = 0; c < def.colunas.size(); ++c)
            l << campoCsv(relatorio.texto(linha, int(c)));
        out.escreve(l.join(sep) + QLatin1Char('\n'));
    });

    // A list of n empty strings joins to n - 1 separators, so the summary and signature lines keep
    // the column count. The count text goes in the first column.
    QStringList sumario(def.colunas.size());
    if (!sumario.isEmpty())
        sumario[0] = relatorio.contadores.textoRegistros;
    for (qsizetype t = 0; t < def.totais.size(); ++t) {
        const int c = colunaDoTotal(def, def.totais.at(t));
        // Only columns after the first take a total, since the first holds the count.
        if (c > 0)
            sumario[c] = relatorio.contadores.textosTotais.value(int(t));
    }
    for (QString &s : sumario)
        s = campoCsv(s);
    out.escreve(sumario.join(sep) + QLatin1Char('\n'));
    for (qsizetype i = 0; i < def.assinaturas.size(); ++i) {
        QStringList l(def.colunas.size());
        if (!l.isEmpty())
            l[0] = campoCsv(assinatura(def, i));
        out.escreve(l.join(sep) + QLatin1Char('\n'));
    }
    out.fecha();
}

void exportaHtml(Relatorio &relatorio, const QString &arquivo, const Progresso &progresso)
{
    const Definicao &def = relatorio.definicao();
    const QByteArray tamanho = QByteArray::number(def.fonte) + "pt";
    ArquivoDestino out(arquivo);
    QByteArray h;
    // Output gathers in h and is written in pieces of at least 64 KiB (<< binds before <), plus
    // whatever is left when called with final.
    auto grava = [&](bool final = false) {
        if (h.size() < 1 << 16 && !final)
            return;
        out.escreve(h);
        h.clear();
    };

    h += "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n"
         "<meta charset=\"windows-1252\">\n<title>" + html1252(relatorio.Titulo) + "</title>\n"
         "<style>\n"
         "body { font-family: Arial, 'Liberation Sans', sans-serif; background: #ffffff; }\n"
         ".cabecalho { display: flex; align-items: flex-start; gap: 1em; margin-bottom: 1em; }\n"
         ".cabecalho img { width: 25.1mm; height: 25.4mm; }\n"
         ".forte { font-size: 10pt; font-weight: bold; }\n"
         ".fraco { font-size: 8pt; }\n"
         "table { border-collapse: collapse; }\n"
         "th { font-size: " + tamanho + "; font-weight: bold; border-top: 1px solid #000000;"
         " border-bottom: 1px solid #000000; padding: 2px 4px; }\n"
         "td { font-size: " + tamanho + "; padding: 0 4px; white-space: nowrap; }\n"
         ".sumario td { font-weight: bold; border-top: 1px solid #000000; }\n"
         "</style>\n</head>\n<body>\n<div class=\"cabecalho\">\n";
    if (!relatorio.Imagem.isNull()) {
        QByteArray jpeg = relatorio.ImagemJpeg;
        // The report's own JPEG bytes are used when present; otherwise the image is encoded as
        // JPEG at quality 90.
        if (jpeg.isEmpty()) {
            QBuffer buf(&jpeg);
            buf.open(QIODevice::WriteOnly);
            relatorio.Imagem.save(&buf, "JPG", 90);
        }
        h += "<img alt=\"\" src=\"data:image/jpeg;base64," + jpeg.toBase64() + "\">\n";
    }
    h += "<div>\n<div class=\"forte\">" + html1252(relatorio.Estado) + "</div>\n"
         "<div class=\"forte\">" + html1252(relatorio.EMPRESA) + "</div>\n"
         "<div class=\"fraco\">" + html1252(relatorio.Titulo) + "</div>\n"
         "<div class=\"fraco\">" + html1252(relatorio.Exercicio) + "</div>\n</div>\n</div>\n";

    Documento doc(relatorio);
    h += "<table>\n<thead>\n<tr style=\"background: " + corHtml(relatorio.corCabecalhoColunas) + "\">";
    for (const Coluna &c : def.colunas)
        h += QByteArray("<th style=\"text-align: ") + alinhamentoHtml(c.alinhamento) + "\">"
             + html1252(c.titulo) + "</th>";
    h += "</tr>\n</thead>\n<tbody>\n";
    doc.percorre([&](int linha) {
        if (linha % 256 == 0)
            avanca(progresso, linha, relatorio.linhas());
        h += "<tr style=\"background: " + corHtml(relatorio.contadores.corDetalhe)
             + (relatorio.contadores.registro ? "\">" : "; font-weight: bold\">");
        for (qsizetype c = 0; c < def.colunas.size(); ++c) {
            const QString t = relatorio.texto(linha, int(c));
            const Alinhamento a = def.colunas.at(c).alinhamento;
            h += QByteArray("<td") + atributosCelula(t, a) + " style=\"text-align: " + alinhamentoHtml(a) + "\">"
                 + html1252(t) + "</td>";
        }
        h += "</tr>\n";
        grava();
    });
    // The summary in a body of its own: spreadsheets drop a table's foot.
    h += "</tbody>\n<tbody class=\"sumario\">\n<tr>";
    QVector<QString> sumario(def.colunas.size());
    for (qsizetype t = 0; t < def.totais.size(); ++t) {
        const int c = colunaDoTotal(def, def.totais.at(t));
        if (c > 0)
            sumario[c] = relatorio.contadores.textosTotais.value(int(t));
    }
    // The count spans the columns up to the first total.
    qsizetype vao = 1;
    // The count cell spans from column 0 up to the first column holding a total. With five columns
    // and totals in columns 3 and 4, colspan is 3, followed by cells for columns 3 and 4; without
    // totals it spans every column.
    while (vao < def.colunas.size() && sumario.at(vao).isEmpty())
        ++vao;
    h += "<td colspan=\"" + QByteArray::number(vao) + "\" sdnum=\"1033;0;@\" style=\"text-align: left\">"
         + html1252(relatorio.contadores.textoRegistros) + "</td>";
    for (qsizetype c = vao; c < def.colunas.size(); ++c)
        h += "<td" + atributosCelula(sumario.at(c), Alinhamento::Direita) + " style=\"text-align: right\">"
             + html1252(sumario.at(c)) + "</td>";
    h += "</tr>\n</tbody>\n</table>\n";
    if (!def.assinaturas.isEmpty()) {
        h += "<div style=\"display: flex; gap: 4em; margin-top: 3em\">";
        for (qsizetype i = 0; i < def.assinaturas.size(); ++i) {
            const QString nome = def.nomesAssinaturas.value(i);
            // Each signature is a box whose top border is the line, with the name, when given,
            // above the role.
            h += "<div style=\"border-top: 1px solid #000000; min-width: 20em; text-align: center; font-size: 8pt\">"
                 + (nome.isEmpty() ? QByteArray() : html1252(nome) + "<br>") + html1252(def.assinaturas.at(i))
                 + "</div>";
        }
        h += "</div>\n";
    }
    h += "</body>\n</html>\n";
    // Writes whatever is still buffered before the file is completed.
    grava(true);
    out.conclui();
}

void exportaTexto(Relatorio &relatorio, const QString &arquivo, const Progresso &progresso)
{
    const Definicao &def = relatorio.definicao();
    QVector<int> larguras;
    for (const Coluna &c : def.colunas)
        larguras << int(c.titulo.size());

    // Cells are flattened to one line both when measuring and when writing, so the widths match
    // the written text.
    const auto celula = [&relatorio](int linha, int coluna) { return umaLinha(relatorio.texto(linha, coluna)); };
    Documento doc(relatorio);
    doc.percorre([&](int linha) {
        // Two passes share one progress scale: measuring reports the first half (row i as i / 2)
        // and writing the second ((rows + i) / 2), so with 1000 rows progress goes from 0 to 500
        // and then from 500 to 1000.
        if (linha % 256 == 0)
            avanca(progresso, linha / 2, relatorio.linhas());
        for (qsizetype c = 0; c < def.colunas.size(); ++c)
            larguras[c] = std::max(larguras.at(c), int(celula(linha, int(c)).size()));
    });
    QVector<QString> totais(def.colunas.size());
    for (qsizetype t = 0; t < def.totais.size(); ++t) {
        const int c = colunaDoTotal(def, def.totais.at(t));
        // Unlike CSV and HTML, a total mapped to column 0 is kept here, in the totals line.
        if (c >= 0) {
            totais[c] = relatorio.contadores.textosTotais.value(int(t));
            larguras[c] = std::max(larguras.at(c), int(totais.at(c).size()));
        }
    }
    int larguraTotal = 0;
    for (int l : larguras)
        larguraTotal += l + 1;

    ArquivoTexto out(arquivo);
    out.escreve(umaLinha(relatorio.Estado) + QLatin1Char('\n') + umaLinha(relatorio.EMPRESA) + QLatin1Char('\n')
                + umaLinha(relatorio.Titulo) + QLatin1Char('\n') + umaLinha(relatorio.Exercicio)
                + QStringLiteral("\n\n"));
    const QString traco = QString(std::max(larguraTotal - 1, 1), QLatin1Char('-')) + QLatin1Char('\n');
    auto linhaDeCampos = [&](auto texto) {
        QString l;
        for (qsizetype c = 0; c < def.colunas.size(); ++c) {
            if (c > 0)
                l += QLatin1Char(' ');
            l += ajusta(texto(int(c)), larguras.at(c), def.colunas.at(c).alinhamento);
        }
        // Trailing padding is removed from each line.
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
        return l + QLatin1Char('\n');
    };
    out.escreve(traco);
    out.escreve(linhaDeCampos([&](int c) { return umaLinha(def.colunas.at(c).titulo); }));
    out.escreve(traco);
    // The writing pass reads cells with relatorio.texto without running the row handler again, so
    // the counters keep their final values from the measuring pass.
    for (int i = 0; i < relatorio.linhas(); ++i) {
        if (i % 256 == 0)
            avanca(progresso, (relatorio.linhas() + i) / 2, relatorio.linhas());
        out.escreve(linhaDeCampos([&](int c) { return celula(i, c); }));
    }
    out.escreve(traco);

    // The count at the left, the totals under their columns (on a line of
    // their own when the count reaches into them).
    QString linhaTotais;
    int posicao = 0;
    int primeiroTotal = -1;
    for (qsizetype c = 0; c < def.colunas.size(); ++c) {
        if (!totais.at(c).isEmpty()) {
            if (primeiroTotal < 0)
                primeiroTotal = posicao;
            // Pads up to the column's start and then right-aligns the total in the column's width,
            // so each total ends where its column ends.
            linhaTotais = linhaTotais.leftJustified(posicao);
            linhaTotais += ajusta(totais.at(c), larguras.at(c), Alinhamento::Direita);
        }
        posicao += larguras.at(c) + 1;
    }
    const QString registros = relatorio.contadores.textoRegistros;
    // Without totals, the count stands alone. A count shorter than the first total's position
    // replaces the start of the totals line: a 12-character count with the first total at 30 is
    // followed by that line from its 12th character on. A longer count gets a line of its own
    // above the totals.
    if (primeiroTotal < 0)
        out.escreve(registros + QLatin1Char('\n'));
    else if (registros.size() < primeiroTotal)
        out.escreve(registros + linhaTotais.mid(registros.size()) + QLatin1Char('\n'));
    else
        out.escreve(registros + QLatin1Char('\n') + linhaTotais + QLatin1Char('\n'));
    for (qsizetype i = 0; i < def.assinaturas.size(); ++i)
        out.escreve(QLatin1Char('\n') + umaLinha(assinatura(def, i)) + QLatin1Char('\n'));
    out.fecha();
}

void exporta(Relatorio &relatorio, FormatoExportacao formato, const QString &arquivo, const Progresso &progresso)
{
    // Dispatches on the format; PDF here always covers the whole report, with no page range.
    switch (formato) {
    case FormatoExportacao::Pdf:
        exportaPdf(relatorio, arquivo, progresso);
        return;
    case FormatoExportacao::Csv:
        exportaCsv(relatorio, arquivo, progresso);
        return;
    case FormatoExportacao::Html:
        exportaHtml(relatorio, arquivo, progresso);
        return;
    case FormatoExportacao::Texto:
        exportaTexto(relatorio, arquivo, progresso);
        return;
    }
}

} // namespace relatorio

#pragma once

#include "platform/fb/Connection.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class QWidget;

// A small banded report engine: a report is a declaration (query, columns,
// totals) laid out on A4 landscape pages with a page header, a column header,
// one detail band per row and a summary band. All measures are millimetres.
namespace relatorio {

enum class Alinhamento { Esquerda, Centro, Direita };

// Format of a data-bound text: empty for text as stored, an integer mask such
// as "000", a decimal mask such as "###,###,##0.00", or FormatoData.
inline const QString FormatoData = QStringLiteral("date");
inline const QString FormatoDecimal = QStringLiteral("###,###,##0.00");
inline const QString FormatoRegistros = QStringLiteral("###,###,000");

struct Coluna
{
    QString titulo;       // caption in the column header
    QString campo;        // field of the query
    Alinhamento alinhamento = Alinhamento::Esquerda;
    double esquerda = 0;  // from the left margin
    double largura = 0;
    QString formato;
};

// A label of the summary band holding the sum of a field over every row.
struct Total
{
    QString nome;         // T1, T2
    QString campo;
    double esquerda = 0;
    double largura = 0;
};

struct Definicao
{
    QString classe;       // TFrm_Relatorio26
    QStringList sql;      // the query, one line per entry
    QVector<Coluna> colunas;
    QVector<Total> totais;
    double fonte = 7;     // points, captions and values
    // Rows the program computes instead of reading them with the query (the
    // stock reports): when set, the report takes its rows from it.
    std::function<fb::ResultSet(fb::Connection &)> dados;
    // When set, "Total de Registros" counts only the rows where this field is
    // not null (the records, not the subtotal or heading rows among them).
    QString campoRegistro;
    // When set, the summary's count starts with it ("TOTAL GERAL - Total de
    // Registros : 004"), so the totals beside it read as the report's total.
    QString rotuloTotal;
    // Captions of signature lines printed under the summary, side by side
    // ("Responsável pelo almoxarifado", "Contador(a)").
    QStringList assinaturas;
    // The signatories' names, by position in assinaturas (empty: none known,
    // the name is written by hand).
    QStringList nomesAssinaturas;
    // Height of a detail band in millimetres; 0 for medidas::Detalhe (rows
    // to be written in by hand want more).
    double alturaDetalhe = 0;
    // When set, a row where this field is not null starts a new page (unless
    // it is the first of its page): one page per group.
    QString campoNovaPagina;
};

// Band geometry, in millimetres.
namespace medidas {
inline constexpr double LarguraFolha = 297.0;
inline constexpr double AlturaFolha = 210.0;
inline constexpr double Margem = 10.0;
inline constexpr double LarguraBanda = LarguraFolha - 2 * Margem;
inline constexpr double AlturaUtil = AlturaFolha - 2 * Margem;
inline constexpr double CabecalhoPagina = 28.3;
inline constexpr double CabecalhoColunas = 10.6;
inline constexpr double Detalhe = 4.0;
inline constexpr double Sumario = 19.8;
} // namespace medidas

// Colour names of the shared state ("clMoneyGreen", "clWhite", "clSilver", ...)
// or "#rrggbb"; an unknown name gives white.
// What the reports take from the program, read again each time it is used:
// the colour names of the column header and of odd and even rows, and the
// system's name (the PDF's producer).
struct Ambiente
{
    QString corCabecalhoColunas = QStringLiteral("clSilver");
    QString corLinhaImpar = QStringLiteral("clMoneyGreen");
    QString corLinhaPar = QStringLiteral("clWhite");
    QString sistema;
};
void defineAmbiente(std::function<Ambiente()> fonte);
Ambiente ambiente();

QColor corPorNome(const QString &nome);

// The display text of a value in a format (empty for NULL).
QString textoExibicao(const fb::Value &valor, const QString &formato);

// The per-run counters of a report form and the texts they put in the summary.
struct Contadores
{
    bool impar = true;           // parity of the next row
    qint32 registros = 0;
    // Exact sums of cents: 128 bits hold any count of NUMERIC(15,2) values
    // a 32-bit row counter can reach.
    QVector<__int128> somas;
    QString textoRegistros;      // caption of Registros
    QStringList textosTotais;    // captions of T1, T2
    QColor corDetalhe;           // colour of the detail band being printed
    // Whether the row being printed is a record; a heading or subtotal row
    // (Definicao::campoRegistro null) is a band of its own: white, bold, out
    // of the alternation of colours.
    bool registro = true;
};

// The report form: its query (cdsDados), its header labels, its counters and
// the two handlers the engine calls.
class Relatorio : public QObject
{
    Q_OBJECT
public:
    explicit Relatorio(const Definicao &definicao, QObject *owner = nullptr);
    ~Relatorio() override;

    const Definicao &definicao() const { return m_def; }

    // Closes and reopens the query: reads every row afresh.
    void abreConsulta(fb::Connection &conexao);
    void fechaConsulta();
    bool consultaAberta() const { return m_aberta; }
    int linhas() const { return m_dados.size(); }
    // Display text of a row's column (index into definicao().colunas).
    QString texto(int linha, int coluna) const;
    // Whether a row starts a new page (Definicao::campoNovaPagina).
    bool novaPagina(int linha) const;

    // Header labels.
    QString Estado;
    QString EMPRESA;
    QString Titulo;
    QString Exercicio;
    QImage Imagem;
    // The picture's file as compiled in (JPEG), for the formats that can
    // carry it unchanged; empty when there is none.
    QByteArray ImagemJpeg;

    // The text a label shows now, by its name: Estado, EMPRESA, Titulo,
    // Exercicio, Registros or a total's name (T1, T2).
    QString legenda(const QString &nome) const;

    // Colour of the column header band.
    QColor corCabecalhoColunas;
    Contadores contadores;

    // Report start: run by the engine at the start of every generation.
    void QR_RelatorioBeforePrint();
    // Before the detail band of a row is printed.
    void DetailBand1BeforePrint(int linha);

    // Shows the modal preview (or hands the report to the test hook).
    void visualiza(QWidget *parent);

private:
    Definicao m_def;
    fb::ResultSet m_dados;
    QVector<int> m_indiceColunas;
    QVector<int> m_indiceTotais;
    int m_indiceRegistro = -1;
    int m_indiceNovaPagina = -1;
    bool m_aberta = false;
};

// Tests: when set, visualiza() hands the report to this function instead of
// showing the modal preview.
using GanchoPreview = std::function<void(Relatorio &)>;
void defineGanchoPreview(GanchoPreview gancho);

} // namespace relatorio

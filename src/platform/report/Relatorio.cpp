/*
 * The data side of a report. The query is opened and the definition's field names are mapped to
 * result-set column indices; cells are formatted for display, and running record counts and totals
 * are kept as display text. Two function-level settings are shared: the environment source, which
 * supplies colours through ambiente(), and a hook that visualiza calls instead of opening the
 * preview dialog. abreConsulta must run before texto, novaPagina or DetailBand1BeforePrint read
 * rows. QR_RelatorioBeforePrint resets the counters that DetailBand1BeforePrint then advances once
 * per detail line.
 */
#include "platform/report/Relatorio.h"

#include "platform/data/Formatos.h"
#include "platform/report/Preview.h"

#include <QHash>

namespace relatorio {
namespace {

// This starts empty and is set by defineGanchoPreview.
GanchoPreview &gancho()
{
    static GanchoPreview g;
    return g;
}

// These texts are shown until the first detail line replaces them.
const QString TextoInicialRegistros = QStringLiteral("T O T A L");
const QString TextoInicialTotal = QStringLiteral("0,00");

// A format containing a dot is a decimal mask; for example, "#,##0.00" is decimal and "0000" is an
// integer mask.
bool mascaraDecimal(const QString &formato)
{
    return formato.contains(QLatin1Char('.'));
}

} // namespace

namespace {
std::function<Ambiente()> &fonteAmbiente()
{
    static std::function<Ambiente()> f;
    return f;
}
} // namespace

void defineAmbiente(std::function<Ambiente()> fonte)
{
    fonteAmbiente() = std::move(fonte);
}

Ambiente ambiente()
{
    // When no source has been set, a default-constructed Ambiente is returned.
    return fonteAmbiente() ? fonteAmbiente()() : Ambiente{};
}

QColor corPorNome(const QString &nome)
{
    // The colour constants of the old toolkit hold blue-green-red; here RGB.
    static const QHash<QString, QColor> cores = {
        {QStringLiteral("clBlack"), QColor(0, 0, 0)},
        {QStringLiteral("clMaroon"), QColor(128, 0, 0)},
        {QStringLiteral("clGreen"), QColor(0, 128, 0)},
        {QStringLiteral("clOlive"), QColor(128, 128, 0)},
        {QStringLiteral("clNavy"), QColor(0, 0, 128)},
        {QStringLiteral("clPurple"), QColor(128, 0, 128)},
        {QStringLiteral("clTeal"), QColor(0, 128, 128)},
        {QStringLiteral("clGray"), QColor(128, 128, 128)},
        {QStringLiteral("clSilver"), QColor(192, 192, 192)},
        {QStringLiteral("clRed"), QColor(255, 0, 0)},
        {QStringLiteral("clLime"), QColor(0, 255, 0)},
        {QStringLiteral("clYellow"), QColor(255, 255, 0)},
        {QStringLiteral("clBlue"), QColor(0, 0, 255)},
        {QStringLiteral("clFuchsia"), QColor(255, 0, 255)},
        {QStringLiteral("clAqua"), QColor(0, 255, 255)},
        {QStringLiteral("clWhite"), QColor(255, 255, 255)},
        {QStringLiteral("clLtGray"), QColor(192, 192, 192)},
        {QStringLiteral("clDkGray"), QColor(128, 128, 128)},
        {QStringLiteral("clMoneyGreen"), QColor(192, 220, 192)},
        {QStringLiteral("clSkyBlue"), QColor(166, 202, 240)},
        {QStringLiteral("clCream"), QColor(255, 251, 240)},
        {QStringLiteral("clMedGray"), QColor(160, 160, 164)},
    };
    // The lookup is a linear scan because names are matched without regard to case after trimming,
    // so " clred " gives red.
    for (auto it = cores.cbegin(); it != cores.cend(); ++it)
        if (it.key().compare(nome.trimmed(), Qt::CaseInsensitive) == 0)
            return it.value();
    // Any other name goes to QColor::fromString, which accepts forms such as "#rrggbb"; an invalid
    // name gives white.
    const QColor c = QColor::fromString(nome.trimmed());
    return c.isValid() ? c : QColor(Qt::white);
}

QString textoExibicao(const fb::Value &valor, const QString &formato)
{
    // NULL shows as an empty text. With no format, dates go through formatos::data and other types
    // through toString.
    if (valor.isNull())
        return {};
    if (formato.isEmpty()) {
        if (valor.type() == fb::Type::Date)
            return formatos::data(valor.toDate());
        return valor.toString();
    }
    if (formato == FormatoData)
        return formatos::data(valor.toDate());
    if (mascaraDecimal(formato)) {
        if (valor.type() == fb::Type::Double)
            return formatos::numero(formato, valor.toDouble());
        // Non-Double values under a decimal mask are read as cents.
        return formatos::centavos(formato, valor.toCents());
    }
    return formatos::inteiro(formato, valor.toInt());
}

Relatorio::Relatorio(const Definicao &definicao, QObject *owner)
    : QObject(owner), m_def(definicao)
{
    setObjectName(m_def.classe);
    contadores.textoRegistros = TextoInicialRegistros;
    // There is one initial "0,00" text per total, and somas gets one zero per total.
    for (qsizetype i = 0; i < m_def.totais.size(); ++i)
        contadores.textosTotais << TextoInicialTotal;
    contadores.somas.fill(0, m_def.totais.size());
    corCabecalhoColunas = corPorNome(ambiente().corCabecalhoColunas);
    contadores.corDetalhe = corPorNome(ambiente().corLinhaImpar);
}

Relatorio::~Relatorio() = default;

void Relatorio::abreConsulta(fb::Connection &conexao)
{
    // Closing first means that a failed lookup below leaves the report closed, with m_aberta
    // false.
    fechaConsulta();
    // The definition's own data function wins; otherwise the SQL lines are joined with newlines
    // and run.
    fb::ResultSet dados = m_def.dados ? m_def.dados(conexao) : conexao.select(m_def.sql.join(QLatin1Char('\n')));
    QVector<int> colunas;
    for (const Coluna &c : m_def.colunas) {
        const int i = dados.columnIndex(c.campo);
        if (i < 0)
            throw fb::Error(QStringLiteral("Campo %1 não encontrado.").arg(c.campo));
        colunas << i;
    }
    QVector<int> totais;
    for (const Total &t : m_def.totais) {
        const int i = dados.columnIndex(t.campo);
        if (i < 0)
            throw fb::Error(QStringLiteral("Campo %1 não encontrado.").arg(t.campo));
        totais << i;
    }
    int registro = -1;
    if (!m_def.campoRegistro.isEmpty()) {
        registro = dados.columnIndex(m_def.campoRegistro);
        if (registro < 0)
            throw fb::Error(QStringLiteral("Campo %1 não encontrado.").arg(m_def.campoRegistro));
    }
    int novaPagina = -1;
    if (!m_def.campoNovaPagina.isEmpty()) {
        novaPagina = dados.columnIndex(m_def.campoNovaPagina);
        if (novaPagina < 0)
            throw fb::Error(QStringLiteral("Campo %1 não encontrado.").arg(m_def.campoNovaPagina));
    }
    // The members are set only after every field has been found.
    m_dados = std::move(dados);
    m_indiceRegistro = registro;
    m_indiceNovaPagina = novaPagina;
    m_indiceColunas = colunas;
    m_indiceTotais = totais;
    m_aberta = true;
}

void Relatorio::fechaConsulta()
{
    m_dados = fb::ResultSet();
    m_indiceColunas.clear();
    m_indiceTotais.clear();
    m_indiceRegistro = -1;
    m_indiceNovaPagina = -1;
    m_aberta = false;
}

QString Relatorio::texto(int linha, int coluna) const
{
    // coluna indexes the definition's columns, and m_indiceColunas maps each one to its result-set
    // column.
    return textoExibicao(m_dados.at(linha, m_indiceColunas.at(coluna)), m_def.colunas.at(coluna).formato);
}

bool Relatorio::novaPagina(int linha) const
{
    // A line starts a page when the page-break field is not NULL; without that field, this is
    // always false.
    return m_indiceNovaPagina >= 0 && !m_dados.at(linha, m_indiceNovaPagina).isNull();
}

QString Relatorio::legenda(const QString &nome) const
{
    if (nome == QLatin1String("Estado"))
        return Estado;
    if (nome == QLatin1String("EMPRESA"))
        return EMPRESA;
    if (nome == QLatin1String("Titulo"))
        return Titulo;
    if (nome == QLatin1String("Exercicio"))
        return Exercicio;
    if (nome == QLatin1String("Registros"))
        return contadores.textoRegistros;
    // Unknown names give an empty text.
    for (qsizetype i = 0; i < m_def.totais.size(); ++i)
        if (m_def.totais.at(i).nome == nome)
            return contadores.textosTotais.value(int(i));
    return {};
}

void Relatorio::QR_RelatorioBeforePrint()
{
    corCabecalhoColunas = corPorNome(ambiente().corCabecalhoColunas);
    // Alternation restarts at odd, so the first record line gets corLinhaImpar.
    contadores.impar = true;
    contadores.registros = 0;
    contadores.registro = true;
    contadores.somas.fill(0, m_def.totais.size());
}

void Relatorio::DetailBand1BeforePrint(int linha)
{
    Contadores &c = contadores;
    // A line counts as a record when there are no lines, when there is no record field, or when
    // that field is not NULL. Other lines are white and do not flip the alternation; for example,
    // record values A, NULL and B are coloured odd, white and even.
    c.registro = linhas() == 0 || m_indiceRegistro < 0 || !m_dados.at(linha, m_indiceRegistro).isNull();
    if (!c.registro) {
        c.corDetalhe = QColor(Qt::white);
    } else if (c.impar) {
        c.corDetalhe = corPorNome(ambiente().corLinhaImpar);
        c.impar = false;
    } else {
        c.corDetalhe = corPorNome(ambiente().corLinhaPar);
        c.impar = true;
    }
    // With no lines, nothing is counted, but the texts are still built from zero.
    if (linhas() > 0) {
        if (c.registro)
            ++c.registros;
        // NULL counts as zero (toCents gives 0 for it).
        for (qsizetype i = 0; i < m_indiceTotais.size(); ++i)
            c.somas[i] += m_dados.at(linha, m_indiceTotais.at(i)).toCents();
    }
    // For example, a rotuloTotal of "Vendas" gives "Vendas - Total de Registros : " followed by
    // the formatted count.
    c.textoRegistros = (m_def.rotuloTotal.isEmpty() ? QString() : m_def.rotuloTotal + QStringLiteral(" - "))
                       + QStringLiteral("Total de Registros : ") + formatos::inteiro(FormatoRegistros, c.registros);
    for (qsizetype i = 0; i < c.somas.size(); ++i)
        c.textosTotais[i] = formatos::centavosLongos(FormatoDecimal, c.somas.at(i));
}

void Relatorio::visualiza(QWidget *parent)
{
    // When set, the hook replaces the dialog entirely.
    if (gancho()) {
        gancho()(*this);
        return;
    }
    // The dialog is modal and refers to this report while it is open.
    TPreview preview(*this, parent);
    preview.exec();
}

void defineGanchoPreview(GanchoPreview g)
{
    gancho() = std::move(g);
}

} // namespace relatorio

/*
 * The print preview dialog and the save dialog it opens. FolhaWidget paints one page of a
 * Documento with the painter scaled by its zoom, and takes a fixed size so the scroll area around
 * it follows the zoom. TPreview owns the Documento and keeps the current page in m_pagina; the
 * navigation buttons go through vaiPara, which clamps the page and calls atualiza to refresh the
 * label, the buttons and the page the sheet shows. Every zoom change goes through
 * TPreview::defineZoom, which lets the sheet clamp the value and then shows it as a percentage.
 * Printing and saving run imprime or exporta inside a progress window; DialogoSalvar settles the
 * file name and format before it closes, and TPreview reads them after exec.
 */
#include "platform/report/Preview.h"

#include "platform/report/Documento.h"
#include "platform/widgets/JanelaProgresso.h"
#include "platform/widgets/Mensagens.h"
#include "platform/widgets/Vida.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <optional>

namespace relatorio {
namespace {

// The pages or rows of a print or an export, told to the progress window.
Progresso passos()
{
    // Each step is passed to the progress window, and the callback returns true on every step.
    return [](int feito, int total) {
        progresso::passo(feito, total);
        return true;
    };
}

// The zoom steps of the buttons and the wheel.
constexpr double NiveisZoom[] = {0.1, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
// These limits are the first and last entries of NiveisZoom, so a fitted zoom outside the steps is
// clamped to their range; for example, 0.05 becomes 0.1.
constexpr double ZoomMinimo = 0.1;
constexpr double ZoomMaximo = 4.0;

// nomeCompleto indexes this table by the integer value of a FormatoExportacao, so the order of its
// entries has to follow the enum's values.
const char *const Extensoes[] = {"pdf", "csv", "html", "txt"};

// The suffix is the text after the last dot, compared in lower case: "a.b.PDF" gives Pdf, both
// "htm" and "html" give Html, and "dados.tar" gives nullopt, which sends callers to the filter's
// format.
std::optional<FormatoExportacao> formatoDaExtensao(const QString &arquivo)
{
    const QString e = QFileInfo(arquivo).suffix().toLower();
    if (e == QLatin1String("pdf"))
        return FormatoExportacao::Pdf;
    if (e == QLatin1String("csv"))
        return FormatoExportacao::Csv;
    if (e == QLatin1String("html") || e == QLatin1String("htm"))
        return FormatoExportacao::Html;
    if (e == QLatin1String("txt"))
        return FormatoExportacao::Texto;
    return std::nullopt;
}

} // namespace

FolhaWidget::FolhaWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Folha"));
    // paintEvent fills the whole rectangle white itself, so Qt does not need to clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    defineZoom(1.0);
}

QSizeF FolhaWidget::tamanhoNatural() const
{
    // Millimetres become pixels through the logical DPI at 25.4 mm per inch; for example, 100 mm
    // at 96 dpi is 100 * 96 / 25.4 ≈ 378 px.
    return QSizeF(medidas::LarguraFolha * logicalDpiX() / 25.4, medidas::AlturaFolha * logicalDpiY() / 25.4);
}

void FolhaWidget::defineZoom(double zoom)
{
    // The clamped value is stored, so zoom() returns it rather than the requested value. The fixed
    // size is the natural size times the zoom, rounded to whole pixels.
    m_zoom = std::clamp(zoom, ZoomMinimo, ZoomMaximo);
    const QSizeF t = tamanhoNatural() * m_zoom;
    setFixedSize(int(std::lround(t.width())), int(std::lround(t.height())));
    update();
}

void FolhaWidget::mostra(Documento *documento, int pagina)
{
    // Only the pointer is kept; TPreview owns the Documento through m_doc.
    m_doc = documento;
    m_pagina = pagina;
    update();
}

void FolhaWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_doc)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling before drawing is how the zoom reaches the page, so desenhaFolha draws the same way
    // at every zoom.
    p.scale(m_zoom, m_zoom);
    m_doc->desenhaFolha(p, m_pagina);
}

DialogoSalvar::DialogoSalvar(QWidget *parent, const QString &nomeInicial)
    : QFileDialog(parent, QStringLiteral("Salvar relatório"))
{
    setObjectName(QStringLiteral("DialogoSalvar"));
    // Qt's own widgets are needed because accept() looks up their line edit by object name.
    setOption(QFileDialog::DontUseNativeDialog);
    // The question is asked here, about the completed name.
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters(TPreview::filtrosSalvar());
    selectNameFilter(TPreview::filtrosSalvar().first());
    selectFile(nomeInicial);
}

void DialogoSalvar::accept()
{
    // "fileNameEdit" is the object name of the name field in Qt's own dialog. If it is not found,
    // the text is empty and the dialog's default handling runs, so the later edicao->clear() calls
    // are reached only with a field.
    auto *edicao = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const QString digitado = edicao ? edicao->text().trimmed() : QString();
    // Empty or several quoted names: the dialog's own handling.
    if (digitado.isEmpty() || digitado.contains(QLatin1Char('"'))) {
        QFileDialog::accept();
        return;
    }
    QString caminho = QDir::fromNativeSeparators(digitado);
    // Only "~" and "~/..." are expanded: "~/rel" becomes the home folder plus "/rel", while
    // "~user" is left as it is.
    if (caminho == QLatin1String("~") || caminho.startsWith(QLatin1String("~/")))
        caminho = QDir::homePath() + caminho.mid(1);
    // A relative name is resolved against the folder the dialog is showing, and cleanPath removes
    // "." and ".." segments.
    caminho = QDir::cleanPath(directory().absoluteFilePath(caminho));
    // A folder's name: go into it (what the typed text says, whatever the
    // list happens to have selected).
    if (QFileInfo(caminho).isDir()) {
        setDirectory(caminho);
        edicao->clear();
        return;
    }
    const QString filtro = selectedNameFilter();
    // Typing "vendas" with the CSV filter gives "vendas.csv"; "vendas.PDF" stays as it is, and its
    // format is Pdf whatever the filter.
    const QString alvo = TPreview::nomeCompleto(caminho, filtro);
    const QFileInfo info(alvo);
    // The completed name can itself be a folder, for example when "dados" is typed and a folder
    // "dados.pdf" exists.
    if (info.isDir()) {
        setDirectory(alvo);
        edicao->clear();
        return;
    }
    // isSymLink also catches a link whose target is missing, where exists() is false.
    if (info.exists() || info.isSymLink()) {
        const QString pergunta =
            QStringLiteral("O arquivo \"%1\" já existe.\nDeseja substituí-lo?").arg(info.fileName());
        // Declining returns without accepting, so the dialog stays open for another name.
        if (!mensagens::pergunta(pergunta, windowTitle(), false))
            return;
    }
    m_arquivo = alvo;
    m_formato = TPreview::formatoDoArquivo(alvo, filtro);
    // QDialog::accept closes the dialog without QFileDialog's own processing of the typed text, so
    // m_arquivo and m_formato are the result.
    QDialog::accept();
}

TPreview::TPreview(Relatorio &relatorio, QWidget *parent)
    : QDialog(parent), m_rel(relatorio), m_doc(std::make_unique<Documento>(relatorio))
{
    setObjectName(QStringLiteral("Preview"));
    setWindowTitle(relatorio.Titulo);
    // Maximised; the geometry also covers desktops without a window manager.
    if (const QScreen *tela = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(tela->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);

    auto botao = [this](const QString &nome, const QString &texto, const QString &dica) {
        auto *b = new QToolButton(this);
        b->setObjectName(nome);
        b->setText(texto);
        b->setToolTip(dica);
        b->setAutoRaise(true);
        return b;
    };
    m_primeira = botao(QStringLiteral("Botao_Primeira"), QStringLiteral("|<"), QStringLiteral("Primeira página"));
    m_anterior = botao(QStringLiteral("Botao_Anterior"), QStringLiteral("<"), QStringLiteral("Página anterior"));
    m_proxima = botao(QStringLiteral("Botao_Proxima"), QStringLiteral(">"), QStringLiteral("Próxima página"));
    m_ultima = botao(QStringLiteral("Botao_Ultima"), QStringLiteral(">|"), QStringLiteral("Última página"));
    auto *imprimir = botao(QStringLiteral("Botao_Imprimir"), QStringLiteral("Imprimir"), QStringLiteral("Imprimir o relatório"));
    auto *salvar = botao(QStringLiteral("Botao_Salvar"), QStringLiteral("Salvar"), QStringLiteral("Salvar o relatório em arquivo"));
    auto *fechar = botao(QStringLiteral("Botao_Fechar"), QStringLiteral("Fechar"), QStringLiteral("Fechar a visualização"));
    auto *zoomMais = botao(QStringLiteral("Botao_ZoomMais"), QStringLiteral("+"), QStringLiteral("Aumentar zoom"));
    auto *zoomMenos = botao(QStringLiteral("Botao_ZoomMenos"), QStringLiteral("-"), QStringLiteral("Diminuir zoom"));
    auto *largura = botao(QStringLiteral("Botao_LarguraPagina"), QStringLiteral("Largura"),
                          QStringLiteral("Largura da página"));
    auto *inteira = botao(QStringLiteral("Botao_PaginaInteira"), QStringLiteral("Inteira"),
                          QStringLiteral("Página inteira"));
    zoomMais->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    zoomMenos->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    // Ctrl+= too: on most keyboards "+" needs Shift.
    auto *zoomIgual = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), this);
    connect(zoomIgual, &QShortcut::activated, this, &TPreview::aumentaZoom);
    m_primeira->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    m_anterior->setShortcut(QKeySequence(Qt::Key_PageUp));
    m_proxima->setShortcut(QKeySequence(Qt::Key_PageDown));
    m_ultima->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    imprimir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    salvar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_rotuloPagina = new QLabel(this);
    m_rotuloPagina->setObjectName(QStringLiteral("LabelPagina"));
    m_rotuloZoom = new QLabel(this);
    m_rotuloZoom->setObjectName(QStringLiteral("LabelZoom"));

    auto *barra = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(m_primeira), static_cast<QWidget *>(m_anterior),
                       static_cast<QWidget *>(m_rotuloPagina), static_cast<QWidget *>(m_proxima),
                       static_cast<QWidget *>(m_ultima), static_cast<QWidget *>(zoomMenos),
                       static_cast<QWidget *>(m_rotuloZoom), static_cast<QWidget *>(zoomMais),
                       static_cast<QWidget *>(largura), static_cast<QWidget *>(inteira),
                       static_cast<QWidget *>(imprimir), static_cast<QWidget *>(salvar)})
        barra->addWidget(w);
    barra->addStretch();
    barra->addWidget(fechar);

    // The sheet is created without a parent; setWidget gives it to the scroll area, which then
    // owns it.
    m_folha = new FolhaWidget;
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("AreaFolha"));
    m_area->setBackgroundRole(QPalette::Dark);
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_area->setWidget(m_folha);
    // The filter on the viewport lets Ctrl+wheel reach eventFilter before the scroll area uses the
    // wheel to scroll.
    m_area->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(barra);
    layout->addWidget(m_area, 1);

    connect(m_primeira, &QToolButton::clicked, this, [this] { vaiPara(0); });
    // vaiPara clamps the index, so these plain offsets cannot leave the page range.
    connect(m_anterior, &QToolButton::clicked, this, [this] { vaiPara(m_pagina - 1); });
    connect(m_proxima, &QToolButton::clicked, this, [this] { vaiPara(m_pagina + 1); });
    connect(m_ultima, &QToolButton::clicked, this, [this] { vaiPara(paginas() - 1); });
    connect(imprimir, &QToolButton::clicked, this, &TPreview::Botao_ImprimirClick);
    connect(salvar, &QToolButton::clicked, this, &TPreview::Botao_SalvarClick);
    connect(fechar, &QToolButton::clicked, this, &QDialog::accept);
    connect(zoomMais, &QToolButton::clicked, this, &TPreview::aumentaZoom);
    connect(zoomMenos, &QToolButton::clicked, this, &TPreview::diminuiZoom);
    connect(largura, &QToolButton::clicked, this, &TPreview::larguraDaPagina);
    connect(inteira, &QToolButton::clicked, this, &TPreview::paginaInteira);
    // The zoom is set before atualiza, so the zoom label already has text when the page is first
    // shown.
    defineZoom(1.0);
    atualiza();
}

double TPreview::zoom() const
{
    return m_folha->zoom();
}

void TPreview::defineZoom(double zoom)
{
    m_folha->defineZoom(zoom);
    // The label shows the clamped zoom rounded to a whole percentage; for example, 0.707 shows "71
    // %".
    m_rotuloZoom->setText(QStringLiteral("%1 %").arg(std::lround(m_folha->zoom() * 100)));
}

void TPreview::aumentaZoom()
{
    // The first step above the current zoom by more than 1e-6 is taken; for example, 0.707 goes to
    // 0.75, and at 4.0 nothing changes. The tolerance keeps a zoom sitting on a step from choosing
    // that same step again.
    for (double n : NiveisZoom)
        if (n > zoom() + 1e-6) {
            defineZoom(n);
            return;
        }
}

void TPreview::diminuiZoom()
{
    // This mirrors aumentaZoom from the top step down; for example, 0.707 goes to 0.5.
    for (auto it = std::rbegin(NiveisZoom); it != std::rend(NiveisZoom); ++it)
        if (*it < zoom() - 1e-6) {
            defineZoom(*it);
            return;
        }
}

void TPreview::larguraDaPagina()
{
    // maximumViewportSize is the room the view has without scroll bars.
    const QSize vista = m_area->maximumViewportSize();
    const QSizeF natural = m_folha->tamanhoNatural();
    double z = vista.width() / natural.width();
    // Taller than the view: the vertical scroll bar takes its width.
    if (natural.height() * z > vista.height())
        z = (vista.width() - m_area->verticalScrollBar()->sizeHint().width()) / natural.width();
    // Rounding down to thousandths keeps the sheet from coming out a pixel wider than the view,
    // which would add a horizontal scroll bar; for example, 1.3368 becomes 1.336.
    defineZoom(std::floor(z * 1000) / 1000);
}

void TPreview::paginaInteira()
{
    const QSize vista = m_area->maximumViewportSize();
    const QSizeF natural = m_folha->tamanhoNatural();
    // The smaller of the width and height ratios makes the whole page fit both ways, with no
    // scroll bar.
    defineZoom(std::floor(std::min(vista.width() / natural.width(), vista.height() / natural.height()) * 1000)
               / 1000);
}

bool TPreview::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only the viewport's wheel events are handled here. Without Ctrl, the event goes on to normal
    // scrolling.
    if (objeto == m_area->viewport() && evento->type() == QEvent::Wheel) {
        auto *roda = static_cast<QWheelEvent *>(evento);
        if (roda->modifiers() & Qt::ControlModifier) {
            if (roda->angleDelta().y() > 0)
                aumentaZoom();
            else if (roda->angleDelta().y() < 0)
                diminuiZoom();
            // A Ctrl+wheel event is consumed even when it has no vertical movement, so it never
            // scrolls.
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

TPreview::~TPreview()
{
    vida::desligaHandlers(this);
}

int TPreview::paginas() const
{
    return m_doc->paginas();
}

void TPreview::vaiPara(int pagina)
{
    // The index is clamped to 0 .. paginas() - 1.
    m_pagina = std::clamp(pagina, 0, paginas() - 1);
    atualiza();
}

void TPreview::atualiza()
{
    const int n = paginas();
    // The label counts pages from 1, while m_pagina counts from 0.
    m_rotuloPagina->setText(QStringLiteral("Página %1 de %2").arg(m_pagina + 1).arg(n));
    m_primeira->setEnabled(m_pagina > 0);
    m_anterior->setEnabled(m_pagina > 0);
    // On the last page, n - 1, the buttons for the next page and the last page are disabled.
    m_proxima->setEnabled(m_pagina < n - 1);
    m_ultima->setEnabled(m_pagina < n - 1);
    m_folha->mostra(m_doc.get(), m_pagina);
}

void TPreview::imprimeEm(QPrinter &impressora)
{
    progresso::executa(this, QStringLiteral("Imprimindo..."), [&] { imprime(m_rel, impressora, passos()); });
    m_folha->update();
}

void TPreview::salvaComo(const QString &arquivo, FormatoExportacao formato)
{
    progresso::executa(this, QStringLiteral("Gravando o arquivo..."),
                       [&] { exporta(m_rel, formato, arquivo, passos()); });
    m_folha->update();
}

QStringList TPreview::filtrosSalvar()
{
    return {QStringLiteral("Arquivo PDF (*.pdf)"), QStringLiteral("Arquivo CSV (*.csv)"),
            QStringLiteral("Arquivo HTML (*.htm *.html)"), QStringLiteral("Arquivo texto (*.txt)")};
}

FormatoExportacao TPreview::formatoDoArquivo(const QString &arquivo, const QString &filtro)
{
    // A known extension overrides the filter; for example, "a.csv" with the PDF filter gives Csv.
    return formatoDaExtensao(arquivo).value_or(formatoDoFiltro(filtro));
}

QString TPreview::nomeCompleto(const QString &arquivo, const QString &filtro)
{
    if (formatoDaExtensao(arquivo))
        return arquivo;
    // The extension is added after a dot: "rel" with the HTML filter gives "rel.html".
    return arquivo + QLatin1Char('.') + QLatin1String(Extensoes[int(formatoDoFiltro(filtro))]);
}

FormatoExportacao TPreview::formatoDoFiltro(const QString &filtro)
{
    const QStringList f = filtrosSalvar();
    // Filters are matched by their exact text. The PDF filter at index 0 and any unknown text fall
    // through to Pdf.
    if (filtro == f.at(1))
        return FormatoExportacao::Csv;
    if (filtro == f.at(2))
        return FormatoExportacao::Html;
    if (filtro == f.at(3))
        return FormatoExportacao::Texto;
    return FormatoExportacao::Pdf;
}

void TPreview::Botao_ImprimirClick()
{
    try {
        QPrinter impressora(QPrinter::HighResolution);
        preparaImpressora(impressora);
        impressora.setDocName(m_rel.Titulo);
        QPrintDialog dialogo(&impressora, this);
        // The print dialog offers only the range from 1 to the number of pages.
        dialogo.setMinMax(1, paginas());
        if (dialogo.exec() != QDialog::Accepted)
            return;
        imprimeEm(impressora);
    } catch (const std::exception &e) {
        mensagens::erro(e);
    }
}

void TPreview::Botao_SalvarClick()
{
    try {
        DialogoSalvar dialogo(this, m_rel.Titulo);
        if (dialogo.exec() != QDialog::Accepted || dialogo.arquivo().isEmpty())
            return;
        salvaComo(dialogo.arquivo(), dialogo.formato());
    } catch (const std::exception &e) {
        mensagens::erro(e);
    }
}

} // namespace relatorio

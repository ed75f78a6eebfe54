#include "platform/report/Preview.h"

#include "app/Aplicacao.h"
#include "platform/report/Documento.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QFileInfo>
#include <QKeySequence>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace relatorio {

FolhaWidget::FolhaWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Folha"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // 100 %: a millimetre of paper is a millimetre of screen.
    setFixedSize(int(std::lround(medidas::LarguraFolha * logicalDpiX() / 25.4)),
                 int(std::lround(medidas::AlturaFolha * logicalDpiY() / 25.4)));
}

void FolhaWidget::mostra(Documento *documento, int pagina)
{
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
    m_doc->desenhaFolha(p, m_pagina);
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
    m_primeira->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    m_anterior->setShortcut(QKeySequence(Qt::Key_PageUp));
    m_proxima->setShortcut(QKeySequence(Qt::Key_PageDown));
    m_ultima->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    imprimir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    salvar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_rotuloPagina = new QLabel(this);
    m_rotuloPagina->setObjectName(QStringLiteral("LabelPagina"));

    auto *barra = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(m_primeira), static_cast<QWidget *>(m_anterior),
                       static_cast<QWidget *>(m_rotuloPagina), static_cast<QWidget *>(m_proxima),
                       static_cast<QWidget *>(m_ultima), static_cast<QWidget *>(imprimir),
                       static_cast<QWidget *>(salvar)})
        barra->addWidget(w);
    barra->addStretch();
    barra->addWidget(fechar);

    m_folha = new FolhaWidget;
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("AreaFolha"));
    m_area->setBackgroundRole(QPalette::Dark);
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_area->setWidget(m_folha);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(barra);
    layout->addWidget(m_area, 1);

    connect(m_primeira, &QToolButton::clicked, this, [this] { vaiPara(0); });
    connect(m_anterior, &QToolButton::clicked, this, [this] { vaiPara(m_pagina - 1); });
    connect(m_proxima, &QToolButton::clicked, this, [this] { vaiPara(m_pagina + 1); });
    connect(m_ultima, &QToolButton::clicked, this, [this] { vaiPara(paginas() - 1); });
    connect(imprimir, &QToolButton::clicked, this, &TPreview::Botao_ImprimirClick);
    connect(salvar, &QToolButton::clicked, this, &TPreview::Botao_SalvarClick);
    connect(fechar, &QToolButton::clicked, this, &QDialog::accept);
    atualiza();
}

TPreview::~TPreview() = default;

int TPreview::paginas() const
{
    return m_doc->paginas();
}

void TPreview::vaiPara(int pagina)
{
    m_pagina = std::clamp(pagina, 0, paginas() - 1);
    atualiza();
}

void TPreview::atualiza()
{
    const int n = paginas();
    m_rotuloPagina->setText(QStringLiteral("Página %1 de %2").arg(m_pagina + 1).arg(n));
    m_primeira->setEnabled(m_pagina > 0);
    m_anterior->setEnabled(m_pagina > 0);
    m_proxima->setEnabled(m_pagina < n - 1);
    m_ultima->setEnabled(m_pagina < n - 1);
    m_folha->mostra(m_doc.get(), m_pagina);
}

void TPreview::imprimeEm(QPrinter &impressora)
{
    imprime(m_rel, impressora);
    m_folha->update();
}

void TPreview::salvaComo(const QString &arquivo, FormatoExportacao formato)
{
    exporta(m_rel, formato, arquivo);
    m_folha->update();
}

QStringList TPreview::filtrosSalvar()
{
    return {QStringLiteral("Arquivo PDF (*.pdf)"), QStringLiteral("Arquivo CSV (*.csv)"),
            QStringLiteral("Arquivo HTML (*.htm *.html)"), QStringLiteral("Arquivo texto (*.txt)")};
}

FormatoExportacao TPreview::formatoDoFiltro(const QString &filtro)
{
    const QStringList f = filtrosSalvar();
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
        dialogo.setMinMax(1, paginas());
        if (dialogo.exec() != QDialog::Accepted)
            return;
        imprimeEm(impressora);
    } catch (const std::exception &e) {
        aplicacao::mostraErro(e);
    }
}

void TPreview::Botao_SalvarClick()
{
    try {
        const QStringList filtros = filtrosSalvar();
        QString filtro = filtros.first();
        QString arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar relatório"), m_rel.Titulo,
                                                       filtros.join(QStringLiteral(";;")), &filtro);
        if (arquivo.isEmpty())
            return;
        const FormatoExportacao formato = formatoDoFiltro(filtro);
        static const char *const extensoes[] = {".pdf", ".csv", ".html", ".txt"};
        if (QFileInfo(arquivo).suffix().isEmpty())
            arquivo += QLatin1String(extensoes[int(formato)]);
        salvaComo(arquivo, formato);
    } catch (const std::exception &e) {
        aplicacao::mostraErro(e);
    }
}

} // namespace relatorio

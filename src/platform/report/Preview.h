#pragma once

#include "platform/report/Exportacao.h"

#include <QDialog>
#include <QFileDialog>

#include <memory>

class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace relatorio {

class Documento;
class Relatorio;

// The sheet of the current page, drawn when it is painted; at zoom 1 a
// millimetre of paper is a millimetre of screen.
class FolhaWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FolhaWidget(QWidget *parent = nullptr);
    void mostra(Documento *documento, int pagina);
    double zoom() const { return m_zoom; }
    void defineZoom(double zoom);
    // The sheet's size at zoom 1, in pixels.
    QSizeF tamanhoNatural() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Documento *m_doc = nullptr;
    int m_pagina = 0;
    double m_zoom = 1.0;
};

// The save dialog: Qt's own widgets, the same on every desktop. The typed
// name is completed with the chosen filter's extension before the overwrite
// question, so the question is about the file that will be written; a typed
// known extension chooses the format.
class DialogoSalvar : public QFileDialog
{
    Q_OBJECT
public:
    DialogoSalvar(QWidget *parent, const QString &nomeInicial);
    QString arquivo() const { return m_arquivo; }
    FormatoExportacao formato() const { return m_formato; }

    void accept() override;

private:
    QString m_arquivo;
    FormatoExportacao m_formato = FormatoExportacao::Pdf;
};

// The print preview: maximised, opening at 100 % zoom, page navigation,
// zoom, print and save.
// Opening it is a generation of its own; printing and every save start
// another one.
class TPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TPreview(Relatorio &relatorio, QWidget *parent = nullptr);
    ~TPreview() override;

    int pagina() const { return m_pagina; }   // 0-based
    int paginas() const;
    void vaiPara(int pagina);
    Documento &documento() { return *m_doc; }
    FolhaWidget *folha() const { return m_folha; }
    double zoom() const;
    void defineZoom(double zoom);
    void aumentaZoom();
    void diminuiZoom();
    void larguraDaPagina();
    void paginaInteira();

    // Print and save without their dialogs (the buttons open the dialogs).
    void imprimeEm(QPrinter &impressora);
    void salvaComo(const QString &arquivo, FormatoExportacao formato);

    // The save dialog's filters, PDF first (preselected).
    static QStringList filtrosSalvar();
    static FormatoExportacao formatoDoFiltro(const QString &filtro);
    // The format of a file name: its extension when it is a known one
    // (.pdf, .csv, .htm, .html, .txt, any case), otherwise the filter's.
    static FormatoExportacao formatoDoArquivo(const QString &arquivo, const QString &filtro);
    // The name with the filter's extension added unless it has a known one.
    static QString nomeCompleto(const QString &arquivo, const QString &filtro);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void Botao_ImprimirClick();
    void Botao_SalvarClick();
    void atualiza();

    Relatorio &m_rel;
    std::unique_ptr<Documento> m_doc;
    int m_pagina = 0;
    QScrollArea *m_area = nullptr;
    FolhaWidget *m_folha = nullptr;
    QLabel *m_rotuloPagina = nullptr;
    QLabel *m_rotuloZoom = nullptr;
    QToolButton *m_primeira = nullptr;
    QToolButton *m_anterior = nullptr;
    QToolButton *m_proxima = nullptr;
    QToolButton *m_ultima = nullptr;
};

} // namespace relatorio

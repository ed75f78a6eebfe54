#pragma once

#include "platform/report/Exportacao.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace relatorio {

class Documento;
class Relatorio;

// The sheet of the current page at 100 %, drawn when it is painted.
class FolhaWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FolhaWidget(QWidget *parent = nullptr);
    void mostra(Documento *documento, int pagina);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Documento *m_doc = nullptr;
    int m_pagina = 0;
};

// The print preview: maximised, 100 % zoom, page navigation, print and save.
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

    // Print and save without their dialogs (the buttons open the dialogs).
    void imprimeEm(QPrinter &impressora);
    void salvaComo(const QString &arquivo, FormatoExportacao formato);

    // The save dialog's filters, PDF first (preselected).
    static QStringList filtrosSalvar();
    static FormatoExportacao formatoDoFiltro(const QString &filtro);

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
    QToolButton *m_primeira = nullptr;
    QToolButton *m_anterior = nullptr;
    QToolButton *m_proxima = nullptr;
    QToolButton *m_ultima = nullptr;
};

} // namespace relatorio

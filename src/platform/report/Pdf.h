#pragma once

#include "platform/report/Gravacao.h"
#include "platform/report/Superficie.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QVector>

namespace relatorio {

// A PDF file written page by page, as the export filter sets it: nothing
// compressed (a JPEG picture travels as it is, with its own compression), the text in single-byte Windows-1252 (Arial and Arial Bold as
// TrueType fonts with the WinAnsi encoding), the date and time of creation in
// the information dictionary. Only the current page is held in memory.
class EscritorPdf : public Superficie
{
public:
    // Throws std::runtime_error when the file cannot be created. The file
    // replaces an older one only when fecha() completes it.
    EscritorPdf(const QString &arquivo, const QString &titulo, const QString &criador,
                const QDateTime &criacao = QDateTime::currentDateTime());
    // A file left unfinished (an error on the way) is discarded.
    ~EscritorPdf() override;

    // Starts an A4 landscape page.
    void novaPagina();
    // Ends the last page and writes the document's tables.
    void fecha();

    void imagem(const QRectF &mm, const QImage &imagem, const QByteArray &jpeg) override;
    void preenche(const QRectF &mm, const QColor &cor) override;
    void linha(double x1, double x2, double y, double espessura) override;
    void texto(const QRectF &mm, double pontos, bool negrito, Qt::Alignment alinhamento,
               const QString &texto) override;
    double largura(const QString &texto, double pontos, bool negrito) const override;

    // The Windows-1252 bytes a text is written with (unencodable characters
    // and controls become "?" and blanks) and its width in points.
    static QByteArray bytes(const QString &texto);
    static double largura(const QByteArray &bytes, double pontos, bool negrito);

private:
    int novoObjeto();
    void grava(const QByteArray &b);
    void terminaPagina();

    void gravaImagem(int obj, const QImage &imagem, const QByteArray &jpeg);

    ArquivoDestino m_arquivo;
    qint64 m_posicao = 0;
    QVector<qint64> m_deslocamentos;  // by object number - 1
    QVector<int> m_paginas;           // page objects
    QByteArray m_conteudo;            // drawing of the current page
    bool m_paginaAberta = false;
    bool m_fechado = false;
    QHash<qint64, int> m_imagens;     // QImage::cacheKey() -> object
    QString m_titulo;
    QString m_criador;
    QDateTime m_criacao;
};

} // namespace relatorio

/*
 * Shows and replaces a record's picture, stored as raw bytes in a field, and ties a register
 * window's picture tab to it. mostra reads the field into the frame, falling back to the
 * placeholder. escolhe copies a chosen file's bytes into the field, and only while the record is
 * being edited or inserted. JanelaComFoto connects its two buttons and the tab change, each
 * through guardado, and keeps the field's name in m_campo for both.
 */
#include "maintenance/FotoRegistro.h"

#include "app/uTotal.h"
#include "platform/widgets/Mensagens.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTabWidget>

namespace manutencao::foto {

QString arquivoLimpa()
{
    return QDir(uTotal::PastaSistema).filePath(QStringLiteral("Limpa.JPG"));
}

void mostra(controles::QuadroFoto *quadro, const dados::RecordSet &rs, const QString &campo)
{
    // A closed or empty record set is treated like a null value, so the placeholder is shown and
    // no field of a missing row is read.
    const fb::Value v = rs.aberto() && !rs.vazio() ? rs.valor(campo) : fb::Value();
    // An empty BLOB (stored by older versions from an empty file) is no picture.
    if (v.isNull() || v.toBytes().isEmpty()) {
        quadro->carregaArquivo(arquivoLimpa());  // a missing placeholder keeps the old picture
        return;
    }
    quadro->mostraBytes(v.toBytes());
}

void escolhe(QWidget *pai, dados::RecordSet &rs, const QString &campo)
{
    if (!rs.editandoOuInserindo()) {
        mensagens::informacao(QStringLiteral("Primeiro clique em Alterar !"));
        return;
    }
    QFileDialog dialogo(pai);
    dialogo.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setNameFilters({QStringLiteral("JPEG Image File (*.jpg)"), QStringLiteral("JPEG Image File (*.jpeg)")});
    // Cancelling the dialog, or getting no file back, leaves the field untouched.
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    const QString caminho = dialogo.selectedFiles().constFirst();
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw dados::Erro(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                              .arg(QDir::toNativeSeparators(caminho), arquivo.errorString()));
    const QByteArray bytes = arquivo.readAll();
    // readAll reports no failure by itself, so the device error is checked afterwards and a failed
    // read raises an error instead of being stored.
    if (arquivo.error() != QFileDevice::NoError)
        throw dados::Erro(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                              .arg(QDir::toNativeSeparators(caminho), arquivo.errorString()));
    // An empty file is refused rather than stored, because mostra would treat empty bytes as no
    // picture.
    if (bytes.isEmpty()) {
        mensagens::informacao(QStringLiteral("Atenção, o arquivo %1 está vazio, escolha outra imagem!")
                                  .arg(QDir::toNativeSeparators(caminho)));
        return;
    }
    rs.setValor(campo, fb::Value::bytes(bytes));
}

} // namespace manutencao::foto

namespace manutencao {

JanelaComFoto::JanelaComFoto(const DeclaracaoJanela &declaracao, const QString &aba, const QString &campo,
                             QWidget *owner)
    : JanelaManutencao(declaracao, owner), m_campo(campo)
{
    connect(findChild<QPushButton *>(QStringLiteral("Botao_Ver_FOTO")), &QPushButton::clicked, this,
            [this] { guardado([this] { Botao_Ver_FOTOClick(); }); });
    connect(findChild<QPushButton *>(QStringLiteral("Botao_Inserir_Foto")), &QPushButton::clicked, this,
            [this] { guardado([this] { Botao_Inserir_FotoClick(); }); });
    // The captured QString aba hides the member function aba, hence this->aba. Only a switch to
    // the picture's tab, compared as a widget, runs TabFotoShow.
    connect(PageControl1(), &QTabWidget::currentChanged, this, [this, aba](int i) {
        if (PageControl1()->widget(i) == this->aba(aba))
            guardado([this] { TabFotoShow(); });
    });
}

void JanelaComFoto::TabFotoShow()
{
    findChild<QPushButton *>(QStringLiteral("Botao_Inserir_Foto"))->setEnabled(cdsDados()->editandoOuInserindo());
    // The click goes through the hidden button's own guarded handler, so the picture is reloaded
    // from the field every time the tab is shown.
    findChild<QPushButton *>(QStringLiteral("Botao_Ver_FOTO"))->click();
}

void JanelaComFoto::Botao_Ver_FOTOClick()
{
    foto::mostra(findChild<controles::QuadroFoto *>(QStringLiteral("Image1")), *cdsDados(), m_campo);
}

void JanelaComFoto::Botao_Inserir_FotoClick()
{
    foto::escolhe(this, *cdsDados(), m_campo);
    // Runs even when escolhe returned early, so the frame always reflects the field's current
    // value.
    Botao_Ver_FOTOClick();
}

} // namespace manutencao

#pragma once

#include "maintenance/JanelaManutencao.h"
#include "platform/data/RecordSet.h"
#include "platform/widgets/ControlesDados.h"

// The picture of a record (a product's photo, the organisation's emblem):
// JPEG bytes kept whole in a byte BLOB field.
namespace manutencao::foto {

// The placeholder shown where no picture is stored: Limpa.JPG in the system folder.
QString arquivoLimpa();

// Shows the stored picture; with none, the placeholder, or (when that cannot
// be loaded) the picture shown before. Bytes that are not a picture raise an error.
void mostra(controles::QuadroFoto *quadro, const dados::RecordSet &rs, const QString &campo);

// While the record is being inserted or changed, asks for a JPEG file and
// copies its bytes unchanged into the field; otherwise tells the user to
// change the record first. An unreadable file raises an error and leaves
// the field as it was.
void escolhe(QWidget *pai, dados::RecordSet &rs, const QString &campo);

} // namespace manutencao::foto

namespace manutencao {

// A register window with the record's picture on a tab of its own: the
// frame Image1, "Escolha Foto" (Botao_Inserir_Foto) and the hidden "Ver Foto"
// (Botao_Ver_FOTO) of its table, over the byte field `campo`.
class JanelaComFoto : public JanelaManutencao
{
    Q_OBJECT
public:
    JanelaComFoto(const DeclaracaoJanela &declaracao, const QString &aba, const QString &campo,
                  QWidget *owner = nullptr);

    // Shows the stored picture.
    void Botao_Ver_FOTOClick();
    // Asks for a JPEG file while the record is being edited, and shows it.
    void Botao_Inserir_FotoClick();

protected:
    // The picture's tab is shown: "Escolha Foto" only while editing, then the picture.
    virtual void TabFotoShow();

private:
    QString m_campo;
};

} // namespace manutencao

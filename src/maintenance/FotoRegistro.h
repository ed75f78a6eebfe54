#pragma once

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

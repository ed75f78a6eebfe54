#pragma once

#include "platform/data/RecordSet.h"

#include <QString>

// Taxpayer numbers of the users and organisation registers: the check-digit
// test run whenever the stored number changes, and the duplicate search run
// when its control is left.
namespace manutencao::confere {

enum class Numero { Cpf, Cnpj };

// "CPF incorreto!" / "CNPJ incorreto!"
QString mensagemIncorreto(Numero tipo);
// Stored lengths with the punctuation: 14 for a CPF, 18 for a CNPJ.
int tamanhoArmazenado(Numero tipo);

// Registers on the field the test of its check digits: a value that fails
// is reported and cleared (an empty value passes).
void ligaChecagem(dados::RecordSet &rs, const QString &campo, Numero tipo);

// Runs a duplicate search: the statement (values as parameters) returns the
// stored number in its first column and the code of the record holding it
// in the column `colunaCodigo`. Returns that code when the current value has
// the full stored length and equals the number found; empty otherwise.
QString codigoDuplicado(const QString &valor, Numero tipo, const QString &sql, const fb::Params &params,
                        int colunaCodigo);

// "Atenção, CPF já cadastrado no código : " / "Atenção, CNPJ já cadastrada no Código : "
QString mensagemDuplicado(Numero tipo);

} // namespace manutencao::confere

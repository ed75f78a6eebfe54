#pragma once

#include "movements/NotaFiscal.h"

#include <QString>

// The NF-e files of the tests (tests/data/nfe), written from the published
// layout.
namespace testing {

inline QString fixture(const QString &nome)
{
    return QStringLiteral(QUORVANE_TESTDATA_DIR "/nfe/") + nome;
}

inline nfe::Nota nota(const QString &nome)
{
    return nfe::leArquivo(fixture(nome));
}

} // namespace testing

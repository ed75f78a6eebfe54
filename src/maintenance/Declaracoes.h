#pragma once

#include "maintenance/JanelaManutencao.h"
#include "maintenance/TabelaJanela.h"

#include <QStringView>

// What the register declarations are written with. A window's controls and a
// record's fields are a table file (TabelaJanela.h); what stays in C++ is
// what is logic: statements, rules, start values and the data module.
namespace manutencao {

using namespace Qt::StringLiterals;

// The lines of a statement written as one raw text; the first line break
// after the opening quote is only layout.
QStringList sql(QStringView texto);

// The search list statement of a register: the columns (expressions over
// the table's alias A), one a line, ordered by the first.
QStringList pesquisa(const QString &tabela, const QStringList &colunas);

// The fields of a register followed by the typing stamps every one ends with.
QVector<dados::Campo> comCarimbos(QVector<dados::Campo> campos);

// The deletion check of a record whose `campo` the `tabelas` refer to: one
// count a table, the key following as a parameter.
QStringList referencias(const QString &campo, const QStringList &tabelas);

// The data module of a window, made from a module declaration.
template<DeclaracaoModulo (*declaracao)()>
ModuloDados *criaModulo(QObject *owner)
{
    return new ModuloDados(declaracao(), owner);
}

} // namespace manutencao

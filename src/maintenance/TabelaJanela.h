#pragma once

#include "maintenance/JanelaManutencao.h"

#include <QHash>

// A register window's table file: its layout and the fields of its record,
// compiled into the program as a resource beside the .cpp that names it.
// The .cpp keeps what is logic: statements, rules, start values, the module.
// The format is described at the top of TabelaJanela.cpp.
namespace manutencao {

// Values of the cells written {nome}: one table serving two registers.
using Valores = QHash<QString, QString>;

class TabelaJanela
{
public:
    // The fields of the record, in their order (the record statement is made
    // from it), and the text codes completed with zeros.
    DeclaracaoModulo modulo(DeclaracaoModulo regras) const;
    // The window: its layout from the table; class, deletion checks, first
    // record, switches, data module and rules from `regras`.
    DeclaracaoJanela janela(const DeclaracaoJanela &regras) const;

    const QString &arquivo() const { return m_arquivo; }
    const QVector<dados::Campo> &campos() const { return m_campos; }
    // The field of that name; raises an error when the table has none.
    dados::Campo campo(const QString &nome) const;

private:
    friend TabelaJanela leTabela(const QString &, const QString &, const Valores &);
    QString m_arquivo;
    QVector<dados::Campo> m_campos;
    QStringList m_completados;
    DeclaracaoJanela m_janela;
};

// Reads a table file (a resource path such as
// ":/maintenance/telas/TFrm_Orgao.tsv"). A malformed table raises dados::Erro
// naming the file and the line.
TabelaJanela leTabela(const QString &arquivo, const Valores &valores = {});
// The same over a text already at hand; `arquivo` names it in the messages.
TabelaJanela leTabela(const QString &arquivo, const QString &texto, const Valores &valores);

} // namespace manutencao

/*
 * Turns the record a maintenance window shows into a history filter, then opens the history window
 * on it. The filter holds the window's table, or the group of tables a register declares with it,
 * plus the record's key fields joined by slashes.
 */
#include "maintenance/HistoricoRegistro.h"

#include "maintenance/JanelaManutencao.h"
#include "reports/JanelaHistorico.h"

namespace manutencao {

historico::Filtro filtroDoRegistro(const JanelaManutencao &janela)
{
    historico::Filtro f;
    const QString tabela = janela.modulo()->declaracao().tabela;
    f.tabelas = QStringList{tabela};
    // A declared group whose first table is this one replaces the single table. When several
    // groups match, the last one wins.
    for (const historico::Cadastro &c : historico::cadastros())
        if (c.tabelas.size() > 1 && c.tabelas.first() == tabela)
            f.tabelas = c.tabelas;
    const dados::RecordSet *rs = janela.cdsDados();
    if (!rs->aberto() || rs->vazio())
        return f;
    QStringList partes;
    for (const dados::Campo &c : rs->campos()) {
        if (!c.chave || !c.gravado)
            continue;
        const fb::Value v = rs->valor(c.nome);
        // Integer keys as plain numbers, text keys as stored: the triggers' form.
        partes << (v.type() == fb::Type::Integer ? QString::number(v.toInt()) : v.toString());
    }
    f.chave = partes.join(QLatin1Char('/'));
    return f;
}

void abreHistoricoDoRegistro(JanelaManutencao &janela)
{
    reports::abreHistorico(filtroDoRegistro(janela), &janela);
}

} // namespace manutencao

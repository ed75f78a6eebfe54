/*
 * Checks CPF and CNPJ numbers held in record-set fields. A change handler tests the check digits
 * and clears a value that fails. A separate search asks the database whether another record
 * already stores the same number. The small helpers give the messages and the stored length,
 * punctuation included.
 */
#include "maintenance/ConfereNumeros.h"

#include "app/uTotal.h"
#include "platform/widgets/Mensagens.h"

namespace manutencao::confere {

QString mensagemIncorreto(Numero tipo)
{
    return tipo == Numero::Cpf ? QStringLiteral("CPF incorreto!") : QStringLiteral("CNPJ incorreto!");
}

int tamanhoArmazenado(Numero tipo)
{
    return tipo == Numero::Cpf ? 14 : 18;
}

QString mensagemDuplicado(Numero tipo)
{
    return tipo == Numero::Cpf ? QStringLiteral("Atenção, CPF já cadastrado no código : ")
                               : QStringLiteral("Atenção, CNPJ já cadastrada no Código : ");
}

void ligaChecagem(dados::RecordSet &rs, const QString &campo, Numero tipo)
{
    // The handler captures the field name and number kind by value, so it stays valid after this
    // call returns.
    rs.aoAlterar(campo, [campo, tipo](dados::RecordSet &r) {
        const QString t = r.texto(campo);
        if (t.isEmpty())
            return;
        const bool ok = tipo == Numero::Cpf ? uTotal::ValidaCPF(t) : uTotal::ValidaCNPJ(t);
        if (ok)
            return;
        mensagens::informacao(mensagemIncorreto(tipo));
        // Clearing fires this handler again, which lets the empty value through.
        r.setValor(campo, fb::Value());
    });
}

QString codigoDuplicado(const QString &valor, Numero tipo, const QString &sql, const fb::Params &params,
                        int colunaCodigo)
{
    uTotal::TextoBusca = sql;
    dados::RecordSet sqlBusca(QStringLiteral("sqlBusca"));
    sqlBusca.setComandoSQL(uTotal::TextoBusca);
    const QStringList nomes = sqlBusca.parametros();
    // Parameters are bound by position: the i-th name read from the statement gets the i-th value,
    // and any surplus on either side is left unset.
    for (int i = 0; i < nomes.size() && i < params.size(); ++i)
        sqlBusca.setParametro(nomes[i], params[i]);
    sqlBusca.abre();
    const QString achado = sqlBusca.vazio() ? QString() : sqlBusca.textoNaLinha(0, 0);
    // For example, a 14-character CPF equal to the first column returns the code column, while a
    // partly typed 11-character CPF returns empty even if a row came back.
    if (valor.size() != tamanhoArmazenado(tipo) || valor != achado)
        return {};
    return sqlBusca.textoNaLinha(0, colunaCodigo);
}

} // namespace manutencao::confere

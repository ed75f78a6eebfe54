#include "movements/NotaFiscalLinhaComando.h"

#include "app/uTotal.h"
#include "movements/NotaFiscalImportacao.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace nfe {

int importaPelaLinhaDeComando(fb::Connection &c, const QString &arquivo, const OpcoesLinhaComando &opcoes,
                              QTextStream &saida, QTextStream &erros)
{
    const auto falha = [&erros](const QString &m) {
        erros << "quorvane-db: " << m << Qt::endl;
        return 1;
    };
    const QString carimbo = u"quorvane-db - IMPORTAÇÃO DE NF-E"_s;
    try {
        const Nota nota = leArquivo(arquivo);
        if (nota.cancelamento)
            return falha(mensagemCancelamento(c, nota));
        // Without a clerk to answer, what the window asks stops the import.
        if (const QStringList p = perguntasAntesDeImportar(nota); !p.isEmpty())
            return falha(p.join(u' ') + u" Importação cancelada; importe-a pela janela de entradas, que pergunta antes."_s);
        fb::Value tipo;
        if (!opcoes.tipo.isEmpty()) {
            bool ok = false;
            const qint64 t = opcoes.tipo.toLongLong(&ok);
            if (!ok || c.select(u"SELECT I_TIPO FROM TIPOOPERACAO WHERE I_TIPO = ?"_s, {fb::Value::integer(t)}).isEmpty())
                return falha(u"o tipo de operação \"%1\" não está cadastrado."_s.arg(opcoes.tipo));
            tipo = fb::Value::integer(t);
        }
        if (const auto existente = entradaDaNota(c, nota))
            return falha(mensagemDuplicada(nota, *existente));
        QString idFornecedor = fornecedor(c, nota.emitente);
        if (idFornecedor.isEmpty() && !opcoes.incluir)
            return falha(u"o fornecedor %1 (%2) não está cadastrado; cadastre-o ou use --incluir."_s.arg(
                documentoDoEmitente(nota.emitente), nota.emitente.nome));
        // A supplier is included only with a number the suppliers window would
        // take: the same check digits (the alphanumeric CNPJ included).
        if (idFornecedor.isEmpty() && !documentoValido(nota.emitente))
            return falha(mensagemDocumentoIncorreto(nota.emitente));
        QVector<Linha> linhas = casaProdutos(c, nota, idFornecedor);
        QStringList semProduto;
        for (const Linha &l : linhas)
            if (l.produto == 0)
                semProduto << u"item %1 (código %2) %3"_s.arg(l.item.numero).arg(l.item.codigo, l.item.descricao);
        // Without a clerk to type the factor, a line in another unit than its
        // product's would enter a wrong quantity.
        for (const Linha &l : linhas)
            if (l.unidadeDiferente())
                return falha(u"item %1 (código %2) %3: unidade diferente (%4 × %5); informe o fator pela janela de entradas."_s
                                 .arg(l.item.numero)
                                 .arg(l.item.codigo, l.item.descricao, l.unidadeNota().trimmed().toUpper(),
                                      l.unidadeProduto.trimmed().toUpper()));
        if (!semProduto.isEmpty() && !opcoes.incluir)
            return falha(u"itens sem produto cadastrado: %1; vincule-os pela janela de entradas ou use --incluir."_s.arg(
                semProduto.join(u"; "_s)));
        // Supplier, products, entry and remembered codes in one transaction:
        // a refusal anywhere leaves nothing behind.
        fb::Transaction t = c.begin();
        QStringList incluidos;
        if (idFornecedor.isEmpty()) {
            idFornecedor = incluiFornecedor(t, nota.emitente, carimbo);
            incluidos << u"Fornecedor %1 incluído: %2"_s.arg(idFornecedor, nota.emitente.nome);
        }
        for (Linha &l : linhas) {
            if (l.produto != 0)
                continue;
            l.produto = incluiProduto(t, l.item, carimbo);
            l.origem = Origem::Escolhido;  // remembered for the next invoice of this supplier
            ajustaAoProduto(l, l.item.unidade.left(20), 0);
            incluidos << u"Produto %1 incluído: %2"_s.arg(qlonglong(l.produto), 6, 10, QLatin1Char('0')).arg(l.item.descricao);
        }
        const qint64 registro = gravaEntrada(t, nota, {idFornecedor, tipo, QDate::currentDate(), carimbo}, linhas);
        t.commit();
        for (const QString &i : incluidos)
            saida << i << Qt::endl;
        for (const Linha &l : linhas)
            for (const QString &a : l.avisos())
                saida << u"Aviso: item %1: %2"_s.arg(l.item.numero).arg(a) << Qt::endl;
        const QString diferenca = mensagemDiferencaTotal(nota, linhas);
        if (!diferenca.isEmpty())
            saida << u"Aviso: "_s << diferenca << Qt::endl;
        saida << u"Entrada %1 gravada com %2 itens; total %3 (NF-e %4)."_s.arg(qlonglong(registro), 6, 10, QLatin1Char('0'))
                     .arg(linhas.size())
                     .arg(formataCentavos(somaDasLinhas(linhas)), formataCentavos(nota.totalNota.centavos))
              << Qt::endl;
        return 0;
    } catch (const ErroNota &e) {
        return falha(e.mensagem());
    }
}

} // namespace nfe

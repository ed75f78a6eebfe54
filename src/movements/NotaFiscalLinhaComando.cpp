#include "movements/NotaFiscalLinhaComando.h"

#include "app/uTotal.h"
#include "movements/NotaFiscalImportacao.h"

#include <QDate>
#include <QHash>
#include <QThread>

using namespace Qt::StringLiterals;

namespace nfe {

namespace {

struct Contexto
{
    const Nota &nota;
    const OpcoesLinhaComando &opcoes;
    fb::Value tipo;
    fb::Value grupo;
    QString carimbo;
};

// One attempt of the import, from the duplicate check to the commit. A
// failure of the database (fb::Error) leaves nothing written and goes to
// the caller, which may try again; anything the clerk must hear is returned.
int tentativa(fb::Connection &c, const Contexto &x, QTextStream &saida, const std::function<int(const QString &)> &falha)
{
    const Nota &nota = x.nota;
    if (const auto existente = entradaDaNota(c, nota))
        return falha(mensagemDuplicada(nota, *existente));
    QString idFornecedor = fornecedor(c, nota.emitente);
    if (idFornecedor.isEmpty() && !x.opcoes.incluir)
        return falha(u"o fornecedor %1 (%2) não está cadastrado; cadastre-o ou use --incluir."_s.arg(
            documentoDoEmitente(nota.emitente), nota.emitente.nome));
    // A supplier is included only with a number the suppliers window would
    // take: the same check digits (the alphanumeric CNPJ included).
    if (idFornecedor.isEmpty() && !documentoValido(nota.emitente))
        return falha(mensagemDocumentoIncorreto(nota.emitente));
    QVector<Linha> linhas = casaProdutos(c, nota, idFornecedor);
    // Without a clerk to choose, a GTIN of two products stops the import:
    // including a third would only add to the question.
    for (const Linha &l : linhas)
        if (const QString a = ambiguidade(l); !a.isEmpty())
            return falha(u"item %1 (código %2) %3: %4; escolha o produto pela janela de entradas."_s.arg(l.item.numero)
                             .arg(l.item.codigo, l.item.descricao, a));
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
    if (!semProduto.isEmpty() && !x.opcoes.incluir)
        return falha(u"itens sem produto cadastrado: %1; vincule-os pela janela de entradas ou use --incluir."_s.arg(
            semProduto.join(u"; "_s)));
    if (!semProduto.isEmpty() && x.grupo.isNull())
        return falha(u"itens sem produto cadastrado: %1; informe com --grupo o grupo dos produtos a incluir."_s.arg(
            semProduto.join(u"; "_s)));
    // Supplier, products, entry and remembered codes in one transaction:
    // a refusal anywhere leaves nothing behind.
    fb::Transaction t = c.begin();
    QStringList incluidos;
    if (idFornecedor.isEmpty()) {
        idFornecedor = incluiFornecedor(t, nota.emitente, x.carimbo);
        incluidos << u"Fornecedor %1 incluído: %2"_s.arg(idFornecedor, comoCadastro(nota.emitente.nome));
    }
    // Lines with one supplier's code are one product.
    QHash<QString, qint64> porCodigo;
    for (Linha &l : linhas) {
        if (l.produto != 0)
            continue;
        l.produto = porCodigo.value(l.item.codigo);
        if (l.produto == 0) {
            l.produto = incluiProduto(t, l.item, x.carimbo, x.grupo);
            porCodigo.insert(l.item.codigo, l.produto);
            incluidos << u"Produto %1 incluído: %2"_s.arg(qlonglong(l.produto), 6, 10, QLatin1Char('0'))
                             .arg(comoCadastro(l.item.descricao));
        }
        l.origem = Origem::Escolhido;  // remembered for the next invoice of this supplier
        ajustaAoProduto(l, comoCadastro(l.item.unidade).left(20), 0);
    }
    const qint64 registro = gravaEntrada(t, nota, {idFornecedor, x.tipo, QDate::currentDate(), x.carimbo}, linhas);
    verificaInterrupcao();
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
}

} // namespace

int importaPelaLinhaDeComando(fb::Connection &c, const QString &arquivo, const OpcoesLinhaComando &opcoes,
                              QTextStream &saida, QTextStream &erros)
{
    const std::function<int(const QString &)> falha = [&erros](const QString &m) {
        erros << "quorvane-db: " << m << Qt::endl;
        return 1;
    };
    try {
        const Nota nota = leArquivo(arquivo);
        if (nota.cancelamento)
            return falha(mensagemCancelamento(c, nota));
        // Without a clerk to answer, what the window asks stops the import.
        if (const QStringList p = perguntasAntesDeImportar(nota); !p.isEmpty())
            return falha(p.join(u' ') + u" Importação cancelada; importe-a pela janela de entradas, que pergunta antes."_s);
        Contexto x{nota, opcoes, {}, {}, u"quorvane-db - IMPORTAÇÃO DE NF-E"_s};
        if (!opcoes.tipo.isEmpty()) {
            bool ok = false;
            const qint64 t = opcoes.tipo.toLongLong(&ok);
            if (!ok || c.select(u"SELECT I_TIPO FROM TIPOOPERACAO WHERE I_TIPO = ?"_s, {fb::Value::integer(t)}).isEmpty())
                return falha(u"o tipo de operação \"%1\" não está cadastrado."_s.arg(opcoes.tipo));
            x.tipo = fb::Value::integer(t);
        }
        if (!opcoes.grupo.isEmpty()) {
            bool ok = false;
            const qint64 g = opcoes.grupo.toLongLong(&ok);
            if (!ok || c.select(u"SELECT I_GRUPO FROM GRUPOSPRODUTOS WHERE I_GRUPO = ?"_s, {fb::Value::integer(g)}).isEmpty())
                return falha(u"o grupo de produtos \"%1\" não está cadastrado."_s.arg(opcoes.grupo));
            x.grupo = fb::Value::integer(g);
        }
        // Two stations importing at once take the same next numbers: the
        // one that writes second finds them taken, and tries again from the
        // duplicate check (the same note is then refused, another one gets
        // the next number).
        for (int vez = 1;; ++vez) {
            try {
                return tentativa(c, x, saida, falha);
            } catch (const fb::Error &e) {
                if (vez >= 5 || !conflito(e))
                    throw;
                QThread::msleep(50 * vez);
            }
        }
    } catch (const ErroNota &e) {
        return falha(e.mensagem());
    } catch (const fb::Error &e) {
        // Ctrl+C cancels the statement under way: its failure is the stop.
        return falha(interrompido ? mensagemInterrupcao() : mensagemDoBanco(e));
    }
}

} // namespace nfe

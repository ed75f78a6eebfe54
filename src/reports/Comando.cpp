/*
 * Writes reports without a window. nomesRelatorios lists the command-line names, and
 * opcoesRelatorio tells which options a stock report takes. geraRelatorio resolves a name against
 * the list reports, then the stock reports, then the history; it opens the query on the connection
 * it is given, prepares the header, sets the year and title and hands the form to the exporter.
 */
#include "reports/Comando.h"

#include "app/uTotal.h"
#include "platform/fb/Connection.h"
#include "reports/Catalogo.h"
#include "reports/JanelaHistorico.h"
#include "reports/Lancador.h"

namespace reports {
namespace {

// Command-line names of the list reports, by their form class.
const QVector<QPair<QString, QString>> &nomesDaLista()
{
    // Each pair maps a command-line name to the form class used for the catalog lookup; this order
    // is the order in which nomesRelatorios lists them.
    static const QVector<QPair<QString, QString>> n = {
        {QStringLiteral("usuarios"), QStringLiteral("TFrm_Relatorio9")},
        {QStringLiteral("orgao"), QStringLiteral("TFrm_Relatorio19")},
        {QStringLiteral("tipos-unidade"), QStringLiteral("TFrm_Relatorio20")},
        {QStringLiteral("unidades"), QStringLiteral("TFrm_Relatorio21")},
        {QStringLiteral("setores"), QStringLiteral("TFrm_Relatorio22")},
        {QStringLiteral("fornecedores"), QStringLiteral("TFrm_Relatorio23")},
        {QStringLiteral("requisitantes"), QStringLiteral("TFrm_Relatorio24")},
        {QStringLiteral("grupos-produtos"), QStringLiteral("TFrm_Relatorio25")},
        {QStringLiteral("produtos"), QStringLiteral("TFrm_Relatorio26")},
        {QStringLiteral("tipos-operacao"), QStringLiteral("TFrm_Relatorio27")},
        {QStringLiteral("entradas"), QStringLiteral("TFrm_Relatorio28")},
        {QStringLiteral("saidas"), QStringLiteral("TFrm_Relatorio29")},
    };
    return n;
}

} // namespace

QStringList opcoesRelatorio(const QString &nome)
{
    // Only stock reports match here; list reports, the history and unknown names all get an empty
    // list.
    for (const RelatorioEstoque &e : relatoriosEstoque())
        if (e.nome == nome)
            return opcoesEstoque(e.tipo);
    return {};
}

QStringList nomesRelatorios()
{
    // Twelve list names first, then the stock reports, then the history last.
    QStringList r;
    for (const auto &n : nomesDaLista())
        r << n.first;
    for (const RelatorioEstoque &e : relatoriosEstoque())
        r << e.nome;
    r << NomeHistorico;
    return r;
}

void geraRelatorio(fb::Connection &conexao, const PedidoRelatorio &pedido)
{
    relatorio::Definicao d;
    QString titulo;
    bool achou = false;
    // The financial year shown is the one of the dates asked for.
    QString exercicio = QStringLiteral("Exercício : ") + QString::number(QDate::currentDate().year());
    for (const auto &n : nomesDaLista())
        if (n.first == pedido.nome) {
            // Every class in nomesDaLista has an entry in the catalog, so definicao always finds
            // one here; the title is the menu caption of that same entry.
            d = *definicao(n.second);
            for (const ItemRelatorio &i : catalogo())
                if (i.definicao.classe == n.second)
                    titulo = i.menu;
            achou = true;
        }
    for (const RelatorioEstoque &e : relatoriosEstoque())
        if (e.nome == pedido.nome) {
            // definicaoEstoque also writes the title through the pointer, and the signatures are
            // named from the same connection the query will use.
            d = definicaoEstoque(e.tipo, pedido.parametros, &titulo);
            nomeiaAssinaturas(conexao, d);
            achou = true;
            exercicio = exercicioEstoque(e.tipo, pedido.parametros);
        }
    if (pedido.nome == NomeHistorico) {
        d = definicaoHistorico(pedido.historico);
        titulo = TituloHistorico;
        achou = true;
        // The history takes the year of its end date when one is set and the current year
        // otherwise.
        exercicio = QStringLiteral("Exercício : ")
                    + QString::number(pedido.historico.ate.isValid() ? pedido.historico.ate.year()
                                                                     : QDate::currentDate().year());
    }
    // None of the three sources knew the name, so nothing is opened or written.
    if (!achou)
        throw fb::Error(QStringLiteral("relatório \"%1\" desconhecido (veja quorvane-db report --list).")
                            .arg(pedido.nome));
    relatorio::Relatorio form(d);
    // The query is opened before the header is prepared, and Exercicio and Titulo are set after
    // it, so these values stand over anything preparaCabecalho left there.
    form.abreConsulta(conexao);
    preparaCabecalho(form, conexao);
    form.Exercicio = exercicio;
    form.Titulo = titulo;
    relatorio::exporta(form, pedido.formato, pedido.saida);
}

} // namespace reports

#pragma once

#include "platform/report/Relatorio.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The stock reports (position, stock card, monthly movement, replenishment,
// count sheet): rows computed from the movements at weighted average cost and
// laid out by the report engine like the list reports.
namespace reports {

struct ParametrosEstoque
{
    QDate data = QDate::currentDate();     // position, replenishment, count sheet
    QDate mes;                             // monthly reports: any day of the month
    QDate de, ate;                         // stock card
    std::optional<int> produto;
    std::optional<int> grupo;
    std::optional<QString> setor;          // requisition reports and consumption: IDSETOR
    bool soComSaldo = false;
    bool soAbaixoMinimo = false;
};

enum class TipoEstoque { Posicao, Ficha, Mensal, MensalSetores, Reposicao, Contagem,
                         RequisicoesPendentes, Requisicoes, ConsumoSetor };

struct RelatorioEstoque
{
    QString nome;      // the command line's name
    QString menu;      // caption of the menu item (and title)
    TipoEstoque tipo;
};

const QVector<RelatorioEstoque> &relatoriosEstoque();

// The definition of a stock report for these parameters; the title goes to
// *titulo. Throws fb::Error for missing parameters (a stock card without product).
relatorio::Definicao definicaoEstoque(TipoEstoque tipo, const ParametrosEstoque &p, QString *titulo);

// The period a report is of: its year goes in the header ("Exercício : 2025"),
// with the date and time it is issued, from the window and the command line alike.
QString exercicioEstoque(TipoEstoque tipo, const ParametrosEstoque &p);

// The names of who signs (the organisation record's ALMOXARIFE and CONTADOR)
// under the report's signature lines, where the record has them.
void nomeiaAssinaturas(fb::Connection &c, relatorio::Definicao &d);

// The parameters of the command line (--date, --month, --from, --to,
// --product, --group) a stock report takes.
QStringList opcoesEstoque(TipoEstoque tipo);

// Opens the report with its header (title, organisation) and the preview.
void lancaEstoque(TipoEstoque tipo, const ParametrosEstoque &p, QWidget *parent);

// Asks the parameters of a report in a small window; false when cancelled.
bool pedeParametros(TipoEstoque tipo, ParametrosEstoque &p, QWidget *parent);

// The stock card of one product, from the products window.
void abreFichaDoProduto(int produto, QWidget *parent);

// Registers the stock reports by their menu captions.
void registraRelatoriosEstoque();

} // namespace reports

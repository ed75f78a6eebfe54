/*
 * Handles the window side of the stock reports. pedeParametros builds a dialog holding only the
 * fields the report type uses, checks them on OK and copies them into the caller's parameters only
 * when every check passes. lancaEstoque builds the definition, runs the query under the progress
 * window, then fills the header, year and title and shows the preview. registraRelatoriosEstoque
 * hooks each stock report's menu item to ask and then launch, and abreFichaDoProduto opens one
 * product's card from the first day of the current year to today.
 */
#include "reports/RelatoriosEstoque.h"

#include "app/Abertura.h"
#include "app/Frm_Principal.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "platform/data/Formatos.h"
#include "maintenance/JanelaManutencao.h"
#include "platform/widgets/Botoes.h"
#include "platform/widgets/JanelaProgresso.h"
#include "platform/widgets/Mensagens.h"
#include "reports/Lancador.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace reports {

void lancaEstoque(TipoEstoque tipo, const ParametrosEstoque &p, QWidget *parent)
{
    QString titulo;
    relatorio::Definicao d = definicaoEstoque(tipo, p, &titulo);
    nomeiaAssinaturas(conexao(), d);
    // The global report title is set before the form is built from the definition.
    uTotal::TituloRelatorio = titulo;
    auto form = std::make_unique<relatorio::Relatorio>(d, parent);
    // The balances of every product read every movement: it may be cancelled,
    // and nothing is shown then.
    if (!progresso::executa(parent, QStringLiteral("Calculando o relatório..."),
                            [&] { form->abreConsulta(conexao()); }))
        return;
    reports::preparaCabecalho(*form, conexao());
    form->Exercicio = exercicioEstoque(tipo, p);
    form->Titulo = titulo;
    form->visualiza(parent);
    // The query is closed only once visualiza has returned.
    form->fechaConsulta();
}

namespace {

// An optional code: empty is none; anything else must be a whole number.
bool leCodigo(QLineEdit *caixa, std::optional<int> &codigo, const QString &oQue)
{
    // Examples: an empty box clears the code and passes, " 7 " gives 7, while "-3" or "abc" shows
    // the message, puts the focus back and leaves codigo as it was.
    const QString t = caixa->text().trimmed();
    if (t.isEmpty()) {
        codigo.reset();
        return true;
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n < 0) {
        mensagens::informacao(QStringLiteral("%1 inválido: informe o código, só com algarismos.").arg(oQue));
        caixa->setFocus();
        return false;
    }
    codigo = n;
    return true;
}

// A code box as the registers have it: the "..." beside it opens the
// register to pick one (the record on screen when it closes is taken), and
// the name of the typed code shows after it.
QLineEdit *caixaCodigo(QFormLayout *form, const QString &rotulo, const QString &nome, const std::optional<int> &valor,
                       const QString &janelaCadastro, const QString &campo, const QString &sqlNome, bool todos,
                       QDialog *janela)
{
    auto *caixa = new QLineEdit(valor ? QString::number(*valor) : QString(), janela);
    caixa->setObjectName(nome);
    caixa->setMaximumWidth(90);
    if (todos)
        caixa->setPlaceholderText(QStringLiteral("todos"));
    auto *busca = new QToolButton(janela);
    busca->setObjectName(QStringLiteral("Busca_") + nome);
    busca->setText(QStringLiteral("..."));
    busca->setToolTip(QStringLiteral("Escolher no cadastro"));
    busca->setFocusPolicy(Qt::NoFocus);
    busca->setCursor(Qt::PointingHandCursor);
    auto *descricao = new QLabel(janela);
    descricao->setObjectName(QStringLiteral("Nome_") + nome);
    descricao->setMinimumWidth(260);
    auto mostraNome = [caixa, descricao, sqlNome, todos] {
        const QString t = caixa->text().trimmed();
        bool ok = false;
        const int codigo = t.toInt(&ok);
        if (t.isEmpty()) {
            descricao->setText(todos ? QStringLiteral("(todos)") : QString());
            return;
        }
        if (!ok) {
            descricao->clear();
            return;
        }
        const fb::ResultSet rs = conexao().select(sqlNome, {codigo});
        descricao->setText(rs.isEmpty() ? QStringLiteral("(não cadastrado)") : rs.at(0, 0).toString());
    };
    // With descricao as context, the connection goes away with the label.
    QObject::connect(caixa, &QLineEdit::textChanged, descricao, mostraNome);
    // An unknown register does nothing. The value left by an earlier opening is forgotten first,
    // so only a record picked this time is taken; it is read once abre returns, and writing it
    // into the box fires textChanged, which shows its name.
    QObject::connect(busca, &QToolButton::clicked, janela, [=] {
        if (!abertura::janelaExiste(janelaCadastro))
            return;
        manutencao::JanelaManutencao::esqueceValorAoFechar(janelaCadastro);
        abertura::abre(janelaCadastro, janela);
        const fb::Value v = manutencao::JanelaManutencao::valorAoFechar(janelaCadastro, campo);
        if (!v.isNull())
            caixa->setText(QString::number(v.toInt()));
        caixa->setFocus();
    });
    // Run once at once, so a code passed in shows its name as soon as the dialog opens.
    mostraNome();
    auto *linha = new QHBoxLayout;
    linha->addWidget(caixa);
    linha->addWidget(busca);
    linha->addWidget(descricao, 1);
    form->addRow(rotulo, linha);
    return caixa;
}

QDateEdit *caixaData(const QString &nome, const QDate &valor, const QString &formato, QWidget *pai)
{
    // An invalid date starts the box at today.
    auto *e = new QDateEdit(valor.isValid() ? valor : QDate::currentDate(), pai);
    e->setObjectName(nome);
    e->setDisplayFormat(formato);
    e->setCalendarPopup(true);
    return e;
}

} // namespace

bool pedeParametros(TipoEstoque tipo, ParametrosEstoque &p, QWidget *parent)
{
    QDialog janela(parent);
    janela.setObjectName(QStringLiteral("Frm_ParametrosEstoque"));
    janela.setWindowTitle(QStringLiteral("Parâmetros do Relatório"));
    auto *form = new QFormLayout(&janela);
    // Which report the parameters are for.
    QString nomeRelatorio;
    // The header shows the menu caption of this type; when several entries share the type, the
    // last one wins.
    for (const RelatorioEstoque &r : relatoriosEstoque())
        if (r.tipo == tipo)
            nomeRelatorio = r.menu;
    auto *cabecalho = new QLabel(nomeRelatorio, &janela);
    cabecalho->setObjectName(QStringLiteral("Rotulo_Relatorio"));
    QFont negrito = cabecalho->font();
    negrito.setBold(true);
    negrito.setPointSizeF(negrito.pointSizeF() * 1.2);
    cabecalho->setFont(negrito);
    form->addRow(cabecalho);
    const QString sqlProduto = QStringLiteral("SELECT PRODUTO FROM PRODUTOS WHERE I_PRODUTO = ?");
    const QString sqlGrupo = QStringLiteral("SELECT GRUPO FROM GRUPOSPRODUTOS WHERE I_GRUPO = ?");
    QDateEdit *data = nullptr, *mes = nullptr, *de = nullptr, *ate = nullptr;
    QLineEdit *produto = nullptr, *grupo = nullptr, *setor = nullptr;
    QCheckBox *comSaldo = nullptr, *abaixo = nullptr;
    switch (tipo) {
    case TipoEstoque::Ficha:
        produto = caixaCodigo(form, QStringLiteral("Produto"), QStringLiteral("Produto"), p.produto,
                              QStringLiteral("TFrm_Produtos"), QStringLiteral("I_PRODUTO"), sqlProduto, false, &janela);
        // With no start date given, the period starts on 1 January of the current year; an invalid
        // end date becomes today through caixaData.
        de = caixaData(QStringLiteral("De"), p.de.isValid() ? p.de : QDate(QDate::currentDate().year(), 1, 1),
                       QStringLiteral("dd/MM/yyyy"), &janela);
        ate = caixaData(QStringLiteral("Ate"), p.ate, QStringLiteral("dd/MM/yyyy"), &janela);
        form->addRow(QStringLiteral("De"), de);
        form->addRow(QStringLiteral("Até"), ate);
        break;
    case TipoEstoque::RequisicoesPendentes:
    case TipoEstoque::Requisicoes:
    case TipoEstoque::ConsumoSetor:
        de = caixaData(QStringLiteral("De"), p.de.isValid() ? p.de : QDate(QDate::currentDate().year(), 1, 1),
                       QStringLiteral("dd/MM/yyyy"), &janela);
        ate = caixaData(QStringLiteral("Ate"), p.ate, QStringLiteral("dd/MM/yyyy"), &janela);
        form->addRow(QStringLiteral("De"), de);
        form->addRow(QStringLiteral("Até"), ate);
        setor = new QLineEdit(p.setor.value_or(QString()), &janela);
        setor->setObjectName(QStringLiteral("Setor"));
        setor->setPlaceholderText(QStringLiteral("todos"));
        form->addRow(QStringLiteral("Setor"), setor);
        // Only pending requisitions add a product filter, and it is optional.
        if (tipo == TipoEstoque::RequisicoesPendentes) {
            produto = caixaCodigo(form, QStringLiteral("Produto"), QStringLiteral("Produto"), p.produto,
                                  QStringLiteral("TFrm_Produtos"), QStringLiteral("I_PRODUTO"), sqlProduto, true,
                                  &janela);
        }
        break;
    case TipoEstoque::Mensal:
    case TipoEstoque::MensalSetores:
        mes = caixaData(QStringLiteral("Mes"), p.mes, QStringLiteral("MM/yyyy"), &janela);
        form->addRow(QStringLiteral("Mês"), mes);
        break;
    // Every other type asks for a single date.
    default:
        data = caixaData(QStringLiteral("Data"), p.data, QStringLiteral("dd/MM/yyyy"), &janela);
        form->addRow(QStringLiteral("Data"), data);
        break;
    }
    // The group filter goes to every type except the card and the two requisition reports.
    if (tipo != TipoEstoque::Ficha && tipo != TipoEstoque::RequisicoesPendentes && tipo != TipoEstoque::Requisicoes) {
        grupo = caixaCodigo(form, QStringLiteral("Grupo"), QStringLiteral("Grupo"), p.grupo,
                            QStringLiteral("TFrm_GruposProdutos"), QStringLiteral("I_GRUPO"), sqlGrupo, true, &janela);
    }
    // Only the position report has the two check boxes.
    if (tipo == TipoEstoque::Posicao) {
        comSaldo = new QCheckBox(QStringLiteral("Só produtos com saldo"), &janela);
        comSaldo->setObjectName(QStringLiteral("SoComSaldo"));
        abaixo = new QCheckBox(QStringLiteral("Só produtos abaixo do mínimo"), &janela);
        abaixo->setObjectName(QStringLiteral("SoAbaixoMinimo"));
        form->addRow(comSaldo);
        form->addRow(abaixo);
    }
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &janela);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancelar"));
    for (QAbstractButton *b : botoes->buttons())
        ::botoes::estilo(static_cast<QPushButton *>(b));
    // Enter in a box confirms, as in any dialog.
    botoes->button(QDialogButtonBox::Ok)->setAutoDefault(true);
    botoes->button(QDialogButtonBox::Ok)->setDefault(true);
    form->addRow(botoes);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &janela, &QDialog::reject);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &janela, [&] {
        // Checks work on a copy: p changes only when every field passes, and on a refusal the
        // dialog stays open with the focus on the field that failed.
        ParametrosEstoque n = p;
        if (produto) {
            if (!leCodigo(produto, n.produto, QStringLiteral("Produto")))
                return;
            // The card needs a product; the other reports treat an empty product as all of them.
            if (!n.produto && tipo == TipoEstoque::Ficha) {
                mensagens::informacao(QStringLiteral("Informe o produto da ficha de estoque."));
                produto->setFocus();
                return;
            }
        }
        if (grupo && !leCodigo(grupo, n.grupo, QStringLiteral("Grupo")))
            return;
        if (setor) {
            // Typed as the sector boxes complete it: zeros on the left.
            const QString t = setor->text().trimmed();
            if (t.isEmpty())
                n.setor.reset();
            else
                n.setor = t.rightJustified(6, QLatin1Char('0'));
        }
        if (de) {
            n.de = de->date();
            n.ate = ate->date();
            // The same day at both ends is accepted; only a start after the end is refused.
            if (n.de > n.ate) {
                mensagens::informacao(QStringLiteral("A data inicial não pode ser posterior à final."));
                de->setFocus();
                return;
            }
        }
        if (mes)
            n.mes = mes->date();
        if (data)
            n.data = data->date();
        if (comSaldo) {
            n.soComSaldo = comSaldo->isChecked();
            n.soAbaixoMinimo = abaixo->isChecked();
        }
        p = n;
        janela.accept();
    });
    // The whole title on the bar.
    janela.setMinimumWidth(std::max(::botoes::larguraTitulo(&janela), 460));
    return janela.exec() == QDialog::Accepted;
}

void abreFichaDoProduto(int produto, QWidget *parent)
{
    ParametrosEstoque p;
    // The card starts with this product and the period from the start of this year to today, and
    // the dialog still lets the user change them.
    p.produto = produto;
    p.ate = QDate::currentDate();
    p.de = QDate(p.ate.year(), 1, 1);
    if (pedeParametros(TipoEstoque::Ficha, p, parent))
        lancaEstoque(TipoEstoque::Ficha, p, parent);
}

void registraRelatoriosEstoque()
{
    // Each menu lambda captures its own copy of tipo; the menu argument is ignored. Parameters
    // start from their defaults, with the month set to today, and the report runs only if the
    // dialog is confirmed.
    for (const RelatorioEstoque &r : relatoriosEstoque()) {
        const TipoEstoque tipo = r.tipo;
        abertura::registraRelatorio(r.menu, [tipo](const QString &) {
            ParametrosEstoque p;
            p.mes = QDate::currentDate();
            if (pedeParametros(tipo, p, Frm_Principal))
                lancaEstoque(tipo, p, Frm_Principal);
        });
    }
}

} // namespace reports

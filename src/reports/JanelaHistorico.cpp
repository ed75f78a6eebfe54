#include "reports/JanelaHistorico.h"
#include "platform/widgets/Botoes.h"

#include "app/Aplicacao.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/Copias.h"
#include "platform/widgets/JanelaProgresso.h"
#include "platform/widgets/Mensagens.h"
#include "reports/Lancador.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace reports {
namespace {

// The date boxes' lowest date stands for "no limit" and shows blank.
const QDate SemLimite(2000, 1, 1);

// First item of the register combo; index 0 leaves the filter's table list empty.
const QString Todos = QStringLiteral("(todos)");
// First item of the operation combo; index 0 maps to an empty operation code in filtro().
const QString Todas = QStringLiteral("(todas)");

// One grid column: the result-set field it shows, its header text and its starting width in
// pixels.
struct ColunaGrade
{
    const char *campo;
    const char16_t *titulo;
    int largura;
};

// The array order is the grid's column order. Botao_PesquisarClick looks each campo up by name,
// and the last column stretches to fill the view.
const ColunaGrade ColunasGrade[] = {
    {"MOMENTO", u"Momento", 135},     {"USUARIO", u"Usuário", 70},      {"ESTACAO", u"Estação", 150},
    {"CADASTRO", u"Cadastro", 150},   {"CHAVE", u"Chave", 80},          {"NOME_OPERACAO", u"Operação", 80},
    {"COLUNAS", u"Colunas alteradas", 300},
};

// The minimum date is SemLimite and the special value text is a blank, so a box set to the minimum
// shows empty; filtro() reads that as no limit.
QDateEdit *caixaData(QWidget *pai, const char *nome)
{
    auto *e = new QDateEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    e->setMinimumDate(SemLimite);
    e->setSpecialValueText(QStringLiteral(" "));
    return e;
}

} // namespace

// The report's columns are placed by left edge and width in report units. The last report column
// is ALTERACOES, while the grid shows COLUNAS instead.
relatorio::Definicao definicaoHistorico(const historico::Filtro &filtro)
{
    using relatorio::Alinhamento;
    using relatorio::Coluna;
    relatorio::Definicao d;
    d.classe = QStringLiteral("TFrm_RelatorioHistorico");
    d.fonte = 6;
    d.colunas = {Coluna{QStringLiteral("Momento"), QStringLiteral("MOMENTO"), Alinhamento::Centro, 0, 27},
                 Coluna{QStringLiteral("Usuário"), QStringLiteral("USUARIO"), Alinhamento::Centro, 28, 14},
                 Coluna{QStringLiteral("Estação"), QStringLiteral("ESTACAO"), Alinhamento::Esquerda, 43, 35},
                 Coluna{QStringLiteral("Cadastro"), QStringLiteral("CADASTRO"), Alinhamento::Esquerda, 79, 30},
                 Coluna{QStringLiteral("Chave"), QStringLiteral("CHAVE"), Alinhamento::Centro, 110, 16},
                 Coluna{QStringLiteral("Operação"), QStringLiteral("NOME_OPERACAO"), Alinhamento::Esquerda, 127, 14},
                 Coluna{QStringLiteral("Alterações"), QStringLiteral("ALTERACOES"), Alinhamento::Esquerda, 142, 135}};
    // The filter is copied into the lambda, so the query can run after the caller's filter is
    // gone, each time the report reads its rows.
    d.dados = [filtro](fb::Connection &c) { return historico::consulta(c, filtro); };
    return d;
}

// The header is prepared only after the query is open, and a false result from the progress step
// returns before anything is shown. The unique_ptr destroys the form when the function returns.
void lancaHistorico(const historico::Filtro &filtro, QWidget *parent)
{
    uTotal::TituloRelatorio = TituloHistorico;
    auto form = std::make_unique<relatorio::Relatorio>(definicaoHistorico(filtro), parent);
    if (!progresso::executa(parent, QStringLiteral("Preparando o relatório..."),
                            [&] { form->abreConsulta(conexao()); }))
        return;
    reports::preparaCabecalho(*form, conexao());
    form->Exercicio = QStringLiteral("Exercício : ") + uTotal::AnoExercicio;
    form->Titulo = TituloHistorico;
    form->visualiza(parent);
    form->fechaConsulta();
}

// m_cadastros is loaded before the Cadastro combo is built from it. The period defaults to the
// first of the current month through today.
TFrm_Historico::TFrm_Historico(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Frm_Historico"));
    setWindowTitle(TituloHistorico);
    m_cadastros = historico::cadastros();

    auto *filtros = new QGridLayout;
    auto rotulo = [this](const QString &t) { return new QLabel(t, this); };
    DataInicial = caixaData(this, "DataInicial");
    DataFinal = caixaData(this, "DataFinal");
    const QDate hoje = QDate::currentDate();
    // Day 1 of today's month: a date on the 17th gives the 1st of the same month and year.
    DataInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
    DataFinal->setDate(hoje);

    Usuario = new QComboBox(this);
    Usuario->setObjectName(QStringLiteral("Usuario"));
    Usuario->setEditable(true);
    // The blank first item means no user filter. Listed items read "code - name", and filtro()
    // keeps only the code.
    Usuario->addItem(QString());
    // Any std::exception from the user query is swallowed, leaving only the blank item in the
    // editable box.
    try {
        for (const auto &r : conexao().select(QStringLiteral("SELECT IDUSUARIO, USUARIO FROM USUARIOS ORDER BY IDUSUARIO")).rows)
            Usuario->addItem(r.at(0).toString() + QStringLiteral(" - ") + r.at(1).toString());
    } catch (const std::exception &) {
        // The box still takes a typed code or database user.
    }

    Cadastro = new QComboBox(this);
    Cadastro->setObjectName(QStringLiteral("Cadastro"));
    // Combo index i + 1 is m_cadastros[i]; filtro() and defineFiltro() both rely on this offset of
    // one.
    Cadastro->addItem(Todos);
    for (const historico::Cadastro &c : m_cadastros)
        Cadastro->addItem(c.nome);

    Chave = new QLineEdit(this);
    Chave->setObjectName(QStringLiteral("Chave"));
    Chave->setMaxLength(100);

    Operacao = new QComboBox(this);
    Operacao->setObjectName(QStringLiteral("Operacao"));
    // The item order must match the list {"", "I", "A", "E"} that defineFiltro() and filtro() use
    // to convert between index and code.
    Operacao->addItems({Todas, historico::nomeOperacao(QStringLiteral("I")), historico::nomeOperacao(QStringLiteral("A")),
                        historico::nomeOperacao(QStringLiteral("E"))});

    filtros->addWidget(rotulo(QStringLiteral("Período de")), 0, 0);
    filtros->addWidget(DataInicial, 0, 1);
    filtros->addWidget(rotulo(QStringLiteral("até")), 0, 2);
    filtros->addWidget(DataFinal, 0, 3);
    filtros->addWidget(rotulo(QStringLiteral("Usuário")), 0, 4);
    filtros->addWidget(Usuario, 0, 5);
    filtros->addWidget(rotulo(QStringLiteral("Cadastro")), 1, 0);
    filtros->addWidget(Cadastro, 1, 1, 1, 3);
    filtros->addWidget(rotulo(QStringLiteral("Chave")), 1, 4);
    filtros->addWidget(Chave, 1, 5);
    filtros->addWidget(rotulo(QStringLiteral("Operação")), 2, 0);
    filtros->addWidget(Operacao, 2, 1);

    QFont negrito = font();
    negrito.setBold(true);
    auto botao = [&](const char *nome, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        ::botoes::estilo(b);
        return b;
    };
    QPushButton *pesquisar = botao("Botao_Pesquisar", QStringLiteral("&Pesquisar"));
    QPushButton *relatorio = botao("Botao_Relatorio", QStringLiteral("&Relatório"));
    QPushButton *fechar = botao("Botao_Fechar", QStringLiteral("&Fechar"));
    // As the default button, it runs the search when Enter is pressed in the dialog.
    pesquisar->setDefault(true);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(pesquisar);
    botoes->addWidget(relatorio);
    botoes->addStretch(1);
    botoes->addWidget(fechar);

    // Rows are added by Botao_PesquisarClick; the column count comes from ColunasGrade.
    m_modelo = new QStandardItemModel(0, int(std::size(ColunasGrade)), this);
    Grade = new QTableView(this);
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->setModel(m_modelo);
    // Cells cannot be edited, and a single selected row drives the before and after panes.
    Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grade->setSelectionMode(QAbstractItemView::SingleSelection);
    Grade->verticalHeader()->hide();
    for (int i = 0; i < int(std::size(ColunasGrade)); ++i) {
        m_modelo->setHeaderData(i, Qt::Horizontal, QString::fromUtf16(ColunasGrade[i].titulo));
        Grade->setColumnWidth(i, ColunasGrade[i].largura);
    }
    Grade->horizontalHeader()->setStretchLastSection(true);

    Antes = new QPlainTextEdit(this);
    Antes->setObjectName(QStringLiteral("Antes"));
    Antes->setReadOnly(true);
    Depois = new QPlainTextEdit(this);
    Depois->setObjectName(QStringLiteral("Depois"));
    Depois->setReadOnly(true);
    auto *valores = new QGridLayout;
    valores->addWidget(rotulo(QStringLiteral("Antes")), 0, 0);
    valores->addWidget(rotulo(QStringLiteral("Depois")), 0, 1);
    valores->addWidget(Antes, 1, 0);
    valores->addWidget(Depois, 1, 1);

    Registros = new QLabel(this);
    Registros->setObjectName(QStringLiteral("Registros"));
    Registros->setFont(negrito);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filtros);
    layout->addLayout(botoes);
    // The grid takes three shares of extra height and the before/after panes take one.
    layout->addWidget(Grade, 3);
    layout->addLayout(valores, 1);
    layout->addWidget(Registros);
    resize(1000, 640);

    connect(pesquisar, &QPushButton::clicked, this, &TFrm_Historico::Botao_PesquisarClick);
    connect(relatorio, &QPushButton::clicked, this, &TFrm_Historico::Botao_RelatorioClick);
    connect(fechar, &QPushButton::clicked, this, &TFrm_Historico::Botao_FecharClick);
    // The connection is made after setModel, because setModel replaces the view's selection model.
    connect(Grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { mostraLinha(); });
}

// An invalid start date becomes SemLimite (no lower limit, shown blank), and an invalid end date
// becomes today. A table list equal to a known register's selects it, and the last match wins. An
// unknown list is added as a new register named by its tables, so {"A","B"} shows as "A, B". An
// unknown operation code selects "(todas)".
void TFrm_Historico::defineFiltro(const historico::Filtro &f)
{
    DataInicial->setDate(f.de.isValid() ? f.de : SemLimite);
    DataFinal->setDate(f.ate.isValid() ? f.ate : QDate::currentDate());
    // The editable box takes any text, even one that is not in its list.
    Usuario->setEditText(f.usuario);
    Cadastro->setCurrentIndex(0);
    if (!f.tabelas.isEmpty()) {
        for (int i = 0; i < m_cadastros.size(); ++i)
            if (m_cadastros.at(i).tabelas == f.tabelas)
                Cadastro->setCurrentIndex(i + 1);
        // A table no register names: shown by its own name.
        if (Cadastro->currentIndex() == 0) {
            m_cadastros.append(historico::Cadastro{f.tabelas.join(QStringLiteral(", ")), f.tabelas});
            Cadastro->addItem(m_cadastros.last().nome);
            Cadastro->setCurrentIndex(Cadastro->count() - 1);
        }
    }
    Chave->setText(f.chave);
    // Mapping examples: "" gives 0, "I" gives 1, "E" gives 3, and an unknown code gives -1, which
    // is then treated as 0.
    const int op = QStringList{QString(), QStringLiteral("I"), QStringLiteral("A"), QStringLiteral("E")}.indexOf(f.operacao);
    Operacao->setCurrentIndex(op < 0 ? 0 : op);
}

// A date equal to SemLimite is left invalid, meaning no limit at that end. An out-of-range
// operation index yields an empty code through value().
historico::Filtro TFrm_Historico::filtro() const
{
    historico::Filtro f;
    if (DataInicial->date() > SemLimite)
        f.de = DataInicial->date();
    if (DataFinal->date() > SemLimite)
        f.ate = DataFinal->date();
    // Keeps the text before the first " - ", so "12 - name" gives "12". Typed text without " - "
    // is kept whole, after trimming.
    f.usuario = Usuario->currentText().section(QStringLiteral(" - "), 0, 0).trimmed();
    if (Cadastro->currentIndex() > 0)
        f.tabelas = m_cadastros.at(Cadastro->currentIndex() - 1).tabelas;
    f.chave = Chave->text().trimmed();
    f.operacao = QStringList{QString(), QStringLiteral("I"), QStringLiteral("A"), QStringLiteral("E")}.value(
        Operacao->currentIndex());
    return f;
}

void TFrm_Historico::Botao_PesquisarClick()
{
    const historico::Filtro f = filtro();
    // Both ends must be set for the order check; an open end is never rejected.
    if (f.de.isValid() && f.ate.isValid() && f.de > f.ate) {
        mensagens::informacao(QStringLiteral("Atenção, a data inicial não pode ser posterior à final."));
        DataInicial->setFocus();
        return;
    }
    // If the query throws, m_linhas is not assigned and the grid keeps its previous rows.
    try {
        m_linhas = historico::consulta(conexao(), f);
    } catch (const std::exception &e) {
        aplicacao::mostraErro(e);
        return;
    }
    m_modelo->removeRows(0, m_modelo->rowCount());
    m_modelo->setRowCount(m_linhas.size());
    // Each grid field's position in m_linhas is found once, not once per cell.
    QVector<int> indices;
    for (const ColunaGrade &c : ColunasGrade)
        indices << m_linhas.columnIndex(QLatin1String(c.campo));
    for (int r = 0; r < m_linhas.size(); ++r)
        for (int k = 0; k < indices.size(); ++k)
            m_modelo->setItem(r, k, new QStandardItem(m_linhas.at(r, indices.at(k)).toString()));
    // The count uses the default locale, so thousands get the locale's separator.
    Registros->setText(QStringLiteral("Total de Registros : ") + QLocale().toString(m_linhas.size()));
    // Setting the first row emits currentRowChanged. The explicit call to mostraLinha covers an
    // empty result, where no row change is emitted, so the panes are cleared.
    if (m_linhas.size() > 0)
        Grade->setCurrentIndex(m_modelo->index(0, 0));
    mostraLinha();
}

void TFrm_Historico::mostraLinha()
{
    // The grid is not sorted, so its row matches the same row of m_linhas; no current row gives
    // -1.
    const int r = Grade->currentIndex().row();
    if (r < 0 || r >= m_linhas.size()) {
        Antes->clear();
        Depois->clear();
        return;
    }
    // B_ANTES and B_DEPOIS are read by name and are not among the grid columns.
    Antes->setPlainText(m_linhas.value(r, QStringLiteral("B_ANTES")).toString());
    Depois->setPlainText(m_linhas.value(r, QStringLiteral("B_DEPOIS")).toString());
}

// The report uses the filter now in the boxes, which may differ from the one of the last search.
void TFrm_Historico::Botao_RelatorioClick()
{
    try {
        lancaHistorico(filtro(), this);
    } catch (const std::exception &e) {
        aplicacao::mostraErro(e);
    }
}

void TFrm_Historico::Botao_FecharClick()
{
    accept();
}

// A non-administrator gets a message and no window. The dialog lives on the stack and runs modally
// after its first search. Exceptions from the administrator check or construction are shown here.
void abreHistorico(const historico::Filtro &filtro, QWidget *owner)
{
    try {
        if (!copias::usuarioAdministrador()) {
            mensagens::informacao(QStringLiteral("Atenção, somente administradores podem usar este procedimento."));
            return;
        }
        TFrm_Historico janela(owner);
        janela.defineFiltro(filtro);
        janela.Botao_PesquisarClick();
        janela.exec();
    } catch (const std::exception &e) {
        aplicacao::mostraErro(e);
    }
}

} // namespace reports

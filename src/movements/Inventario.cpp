/*
 * Loads the book balance of every product, or of one group, at a date and lets the clerk type
 * counted quantities beside them. On confirmation it writes one entry for the surpluses and one
 * issue for the shortfalls, so the books equal the count. carrega builds the Items from saldosAte.
 * grava first checks those balances against the database again and writes only when none changed,
 * all in one transaction. The dialog keeps the last load in m_itens and m_dataCarregada and fills
 * each item's count from the grid just before grava. Quantities are hundredths and values cents
 * throughout.
 */
#include "movements/Inventario.h"
#include "platform/widgets/Botoes.h"

#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "platform/data/Formatos.h"
#include "platform/data/Progresso.h"
#include "platform/fb/Connection.h"
#include "platform/widgets/JanelaProgresso.h"
#include "platform/widgets/Mensagens.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace inventario {

// The balances of all products up to the date are computed once and then matched to each product
// row by code; the group only narrows the product list, passed as a parameter rather than joined
// into the text.
QVector<Item> carrega(fb::Connection &conexao, const QDate &data, std::optional<int> grupo)
{
    QString sql = QStringLiteral("SELECT I_PRODUTO, PRODUTO, UNIDADE FROM PRODUTOS");
    fb::Params p;
    if (grupo) {
        sql += QStringLiteral(" WHERE I_GRUPO = ?");
        p << *grupo;
    }
    sql += QStringLiteral(" ORDER BY I_PRODUTO");
    const QHash<int, estoque::Saldo> saldos = estoque::saldosAte(conexao, data);
    QVector<Item> itens;
    const fb::ResultSet rs = conexao.select(sql, p);
    for (int i = 0; i < rs.size(); ++i) {
        Item it;
        it.produto = int(rs.at(i, 0).toInt());
        it.nome = rs.at(i, 1).toString();
        it.unidade = rs.at(i, 2).toString();
        // A product with no dated movement is not in the hash and gets a default Saldo: quantity
        // 0, value 0 and a 0/0 average.
        it.livro = saldos.value(it.produto);
        itens << it;
    }
    return itens;
}

namespace {

// Finds the operation type by its name, or creates it with the highest code plus one (1 on an
// empty table) inside the same transaction, so a rolled-back adjustment also leaves no new type
// behind.
int tipoOperacao(fb::Transaction &t, const QString &nome)
{
    const fb::ResultSet r = t.select(QStringLiteral("SELECT I_TIPO FROM TIPOOPERACAO WHERE TIPO = ?"), {nome});
    if (!r.isEmpty())
        return int(r.at(0, 0).toInt());
    const int codigo = int(t.select(QStringLiteral("SELECT COALESCE(MAX(I_TIPO), 0) + 1 FROM TIPOOPERACAO"))
                               .at(0, 0)
                               .toInt());
    t.execute(QStringLiteral("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (?, ?)"), {codigo, nome});
    return codigo;
}

// The next register number is the table's highest plus one, read inside the adjustment's
// transaction; an empty table gives 1.
int proximoRegistro(fb::Transaction &t, const QString &tabela)
{
    return int(t.select(QStringLiteral("SELECT COALESCE(MAX(I_REGISTRO), 0) + 1 FROM %1").arg(tabela)).at(0, 0).toInt());
}

} // namespace

Ajuste grava(fb::Connection &conexao, const QDate &data, const QVector<Item> &itens, const QString &carimbo)
{
    Ajuste a;
    // The books as they are now: a movement typed at another station since
    // the count was loaded is reported, never overwritten.
    const QHash<int, estoque::Saldo> agora = estoque::saldosAte(conexao, data);
    for (const Item &i : itens) {
        if (!i.contagem)
            continue;
        const estoque::Saldo s = agora.value(i.produto);
        // Quantity and value are both compared, so an entry that only changed the value also stops
        // the write; the listing shows the product code, the name and both quantities.
        if (s.quant != i.livro.quant || s.valor != i.livro.valor)
            a.mudaram << QStringLiteral("%1 %2 (saldo carregado %3, saldo atual %4)")
                             .arg(formatos::inteiro(QStringLiteral("000000"), i.produto), i.nome,
                                  estoque::texto(i.livro.quant), estoque::texto(s.quant));
    }
    // Returning before begin() leaves entrada and saida empty, which the dialog relies on to know
    // that nothing was written.
    if (!a.mudaram.isEmpty())
        return a;

    fb::Transaction t = conexao.begin();
    // Entry and issue lines are numbered separately; the pre-increment at each insert makes the
    // first line of each document item 1.
    int itemEntrada = 0, itemSaida = 0;
    qint64 feitos = 0;
    for (const Item &i : itens) {
        // Cancelled here, the transaction goes back whole.
        progresso::passo(feitos++, itens.size());
        if (!i.contagem || *i.contagem == i.livro.quant)
            continue;
        // For example, counted 12,50 (1250) against a book 10,00 (1000) gives 250, an entry line
        // of 2,50; counted 7,00 (700) gives -300, an issue line of 3,00.
        const qint64 diferenca = *i.contagem - i.livro.quant;
        if (diferenca > 0) {
            // The document header is written only at the first surplus, so a count with shortfalls
            // only creates no entry (and the reverse for the issue).
            if (!a.entrada) {
                a.entrada = proximoRegistro(t, QStringLiteral("ENTRADAS"));
                t.execute(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, NOTANUMERO, D_NOTA, "
                                         "DIGITADO) VALUES (?, ?, ?, ?, ?, ?)"),
                          {*a.entrada, tipoOperacao(t, TipoSobra), data, QStringLiteral("INVENTÁRIO"), data, carimbo});
            }
            // The surplus is valued at the product's book average at the count date, rounded to
            // the cent; no N_TOTAL is written here.
            t.execute(QStringLiteral("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO, "
                                     "DIGITADO) VALUES (?, ?, ?, ?, ?, ?)"),
                      {*a.entrada, ++itemEntrada, i.produto, fb::Value::decimal(diferenca),
                       fb::Value::decimal(i.livro.custoMedioCentavos()), carimbo});
        } else {
            if (!a.saida) {
                a.saida = proximoRegistro(t, QStringLiteral("SAIDAS"));
                t.execute(QStringLiteral("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA, REQUISICAONUMERO, "
                                         "D_REQUISICAO, DIGITADO) VALUES (?, ?, ?, ?, ?, ?)"),
                          {*a.saida, tipoOperacao(t, TipoFalta), data, QStringLiteral("INVENTÁRIO"), data, carimbo});
            }
            // Issue lines carry only the quantity, made positive by negating the difference.
            t.execute(QStringLiteral("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, DIGITADO) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {*a.saida, ++itemSaida, i.produto, fb::Value::decimal(-diferenca), carimbo});
        }
    }
    // The register numbers placed in a are reported only once the whole adjustment is committed.
    t.commit();
    return a;
}

} // namespace inventario

namespace {

// Indexes of the grid's six columns, in the order of the header labels.
enum Coluna { ColCodigo, ColProduto, ColUnidade, ColSaldo, ColContagem, ColDiferenca };

// Cells built here lack Qt::ItemIsEditable, so only the Contagem cells (made without this helper)
// accept typing.
QTableWidgetItem *celula(const QString &texto, bool direita = false)
{
    auto *i = new QTableWidgetItem(texto);
    i->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (direita)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

} // namespace

TFrm_Inventario::TFrm_Inventario(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TFrm_Inventario"));
    setWindowTitle(QStringLiteral("Inventário"));
    resize(760, 520);
    auto *v = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Data da Contagem"), this));
    m_data = new QDateEdit(QDate::currentDate(), this);
    m_data->setObjectName(QStringLiteral("Data_Contagem"));
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_data->setCalendarPopup(true);
    topo->addWidget(m_data);
    topo->addWidget(new QLabel(QStringLiteral("Grupo"), this));
    m_grupo = new QLineEdit(this);
    m_grupo->setObjectName(QStringLiteral("Grupo"));
    m_grupo->setPlaceholderText(QStringLiteral("todos"));
    topo->addWidget(m_grupo);
    auto *carregar = new QPushButton(QStringLiteral("&Carregar"), this);
    carregar->setObjectName(QStringLiteral("Botao_Carregar"));
    topo->addWidget(carregar);
    v->addLayout(topo);

    m_grade = new QTableWidget(0, 6, this);
    m_grade->setObjectName(QStringLiteral("Grade_Contagem"));
    m_grade->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Produto"),
                                        QStringLiteral("Unidade"), QStringLiteral("Saldo"),
                                        QStringLiteral("Contagem"), QStringLiteral("Diferença")});
    m_grade->horizontalHeader()->setSectionResizeMode(ColProduto, QHeaderView::Stretch);
    m_grade->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::DoubleClicked);
    v->addWidget(m_grade);

    auto *baixo = new QHBoxLayout;
    baixo->addStretch();
    m_confirmar = new QPushButton(QStringLiteral("C&onfirmar Ajuste"), this);
    m_confirmar->setObjectName(QStringLiteral("Botao_Confirmar"));
    // Stays disabled until a load yields at least one product.
    m_confirmar->setEnabled(false);
    baixo->addWidget(m_confirmar);
    auto *fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    for (QPushButton *b : {carregar, m_confirmar, fechar})
        ::botoes::estilo(b);
    fechar->setObjectName(QStringLiteral("Botao_Fechar"));
    baixo->addWidget(fechar);
    v->addLayout(baixo);
    // Without auto-default, Enter while typing a count or a group does not click a button.
    for (QPushButton *b : {carregar, m_confirmar, fechar})
        b->setAutoDefault(false);

    // An exception from a button's handler is shown as an error message instead of leaving the
    // slot.
    auto guardado = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const std::exception &e) {
            mensagens::erro(e);
        }
    };
    connect(carregar, &QPushButton::clicked, this, [this, guardado] { guardado([this] { Botao_CarregarClick(); }); });
    connect(m_confirmar, &QPushButton::clicked, this,
            [this, guardado] { guardado([this] { Botao_ConfirmarClick(); }); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    // Typing a count refreshes that row's Diferença at once.
    connect(m_grade, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *i) {
        if (i->column() == ColContagem)
            mostraDiferenca(i->row());
    });
}

void TFrm_Inventario::Botao_CarregarClick()
{
    std::optional<int> grupo;
    const QString g = m_grupo->text().trimmed();
    if (!g.isEmpty()) {
        bool ok = false;
        grupo = g.toInt(&ok);
        // A group such as "12a" or "-3" is refused and nothing is loaded; a blank group means
        // every product.
        if (!ok || *grupo < 0) {
            mensagens::informacao(QStringLiteral("Grupo inválido: informe o código, só com algarismos."));
            m_grupo->setFocus();
            return;
        }
    }
    // The books of every product at the date: it may be cancelled, and the
    // window then keeps what it showed.
    const QDate data = m_data->date();
    QVector<inventario::Item> itens;
    if (!progresso::executa(this, QStringLiteral("Calculando os saldos..."),
                            [&] { itens = inventario::carrega(conexao(), data, grupo); }))
        return;
    // The loaded date is kept apart from the date edit: the confirmation and grava use it, so
    // changing the edit after loading does not change the date written.
    m_dataCarregada = data;
    m_itens = itens;
    // Keeps itemChanged from reaching mostraDiferenca while rows are filled, when a row's
    // Diferença cell may not exist yet; a reload also discards the typed counts, since every
    // Contagem cell is new and empty.
    const QSignalBlocker bloqueio(m_grade);
    m_grade->setRowCount(int(m_itens.size()));
    for (int r = 0; r < m_itens.size(); ++r) {
        const inventario::Item &it = m_itens.at(r);
        m_grade->setItem(r, ColCodigo, celula(formatos::inteiro(QStringLiteral("000000"), it.produto)));
        m_grade->setItem(r, ColProduto, celula(it.nome));
        m_grade->setItem(r, ColUnidade, celula(it.unidade));
        m_grade->setItem(r, ColSaldo, celula(estoque::texto(it.livro.quant), true));
        auto *contagem = new QTableWidgetItem;
        contagem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grade->setItem(r, ColContagem, contagem);
        m_grade->setItem(r, ColDiferenca, celula(QString(), true));
    }
    m_confirmar->setEnabled(!m_itens.isEmpty());
    if (!m_itens.isEmpty()) {
        m_grade->setFocus();
        m_grade->setCurrentCell(0, ColContagem);
    }
}

// Any non-blank Contagem cell counts, even one that would not parse.
bool TFrm_Inventario::temContagemDigitada() const
{
    for (int r = 0; r < m_grade->rowCount(); ++r)
        if (const QTableWidgetItem *i = m_grade->item(r, ColContagem); i && !i->text().trimmed().isEmpty())
            return true;
    return false;
}

void TFrm_Inventario::reject()
{
    // Typed counts are an afternoon's work: they go only when the clerk says so.
    if (temContagemDigitada()
        && !mensagens::pergunta(QStringLiteral("Atenção, as contagens digitadas não foram gravadas e serão perdidas. "
                                               "Fecha assim mesmo?"),
                                uTotal::NomeSistema, false))
        return;
    QDialog::reject();
}

// A blank or unreadable count clears Diferença; for example, 12,50 typed against a book 10,00
// shows 2,50.
void TFrm_Inventario::mostraDiferenca(int linha)
{
    if (linha < 0 || linha >= m_itens.size())
        return;
    qint64 c = 0;
    const QString t = m_grade->item(linha, ColContagem)->text().trimmed();
    QString d;
    if (!t.isEmpty() && formatos::leCentavos(t, c) == formatos::Leitura::Ok)
        d = estoque::texto(c - m_itens.at(linha).livro.quant);
    m_grade->item(linha, ColDiferenca)->setText(d);
}

// Every item's count is reset before reading, so a cell cleared since the last attempt means "not
// counted"; reading stops at the first bad row, leaving the following items reset.
bool TFrm_Inventario::leContagens()
{
    for (int r = 0; r < m_itens.size(); ++r) {
        const QString t = m_grade->item(r, ColContagem)->text().trimmed();
        m_itens[r].contagem.reset();
        if (t.isEmpty())
            continue;
        qint64 c = 0;
        const formatos::Leitura l = formatos::leCentavos(t, c);
        // A negative count is refused here, though mostraDiferenca still shows its difference.
        if (l != formatos::Leitura::Ok || c < 0) {
            m_grade->setFocus();
            m_grade->setCurrentCell(r, ColContagem);
            mensagens::informacao(l == formatos::Leitura::Grande
                                      ? QStringLiteral("Atenção, procedimento cancelado! Valor maior que o permitido "
                                                       "(15 dígitos).")
                                      : QStringLiteral("Contagem inválida do produto %1: informe a quantidade contada "
                                                       "(por exemplo 12,50).")
                                            .arg(m_grade->item(r, ColCodigo)->text()));
            return false;
        }
        m_itens[r].contagem = c;
    }
    return true;
}

void TFrm_Inventario::Botao_ConfirmarClick()
{
    if (!leContagens())
        return;
    int sobras = 0, faltas = 0;
    // Only counted products that differ from the book take part; equal counts are neither
    // surpluses nor shortfalls.
    for (const inventario::Item &i : m_itens)
        if (i.contagem && *i.contagem != i.livro.quant)
            (*i.contagem > i.livro.quant ? sobras : faltas)++;
    if (sobras + faltas == 0) {
        mensagens::informacao(QStringLiteral("Nenhuma diferença entre a contagem e o saldo: nada a ajustar."));
        return;
    }
    if (!mensagens::pergunta(QStringLiteral("Confirma o ajuste do inventário em %1 (%2 sobra(s) e %3 falta(s))?")
                                 .arg(formatos::data(m_dataCarregada))
                                 .arg(sobras)
                                 .arg(faltas),
                             uTotal::NomeSistema, false))
        return;
    inventario::Ajuste a;
    // When the progress is cancelled, grava's transaction was never committed, so nothing of the
    // adjustment remains.
    if (!progresso::executa(this, QStringLiteral("Gravando o ajuste do inventário..."), [&] {
            a = inventario::grava(conexao(), m_dataCarregada, m_itens,
                                  uTotal::CpfUsuario + QStringLiteral(" - ") + uTotal::NomeUsuario);
        })) {
        mensagens::informacao(QStringLiteral("Atenção, procedimento cancelado! O ajuste do inventário não foi gravado."));
        return;
    }
    // Nothing was written: the counts stay in the grid, but a new load is needed to compare
    // against the current books.
    if (!a.mudaram.isEmpty()) {
        mensagens::informacao(QStringLiteral("Atenção, nada foi gravado! Outra estação movimentou estes produtos "
                                             "depois da carga da contagem:\n%1\nCarregue a contagem de novo.")
                                  .arg(a.mudaram.join(QLatin1Char('\n'))));
        return;
    }
    // With differences present and no product changed, grava wrote at least one document, so the
    // list is never empty here.
    QStringList docs;
    if (a.entrada)
        docs << QStringLiteral("entrada %1").arg(formatos::inteiro(QStringLiteral("000000"), *a.entrada));
    if (a.saida)
        docs << QStringLiteral("saída %1").arg(formatos::inteiro(QStringLiteral("000000"), *a.saida));
    mensagens::informacao(QStringLiteral("Ajuste do inventário gravado: %1.").arg(docs.join(QStringLiteral(" e "))));
    // What the window shows is what the books now hold.
    const QString grupo = m_grupo->text();
    // The reload is at the adjusted date, not at whatever the date edit shows now, and shows the
    // new book balances with empty counts.
    m_data->setDate(m_dataCarregada);
    Botao_CarregarClick();
    m_grupo->setText(grupo);
}

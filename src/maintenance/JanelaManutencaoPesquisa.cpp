// Keys and the search page of the maintenance window: Enter and Escape, the
// search box and the list, ordering by a column, opening a row.
#include "maintenance/JanelaManutencao.h"

#include "app/uTotal.h"
#include "maintenance/HistoricoRegistro.h"
#include "platform/data/Formatos.h"
#include "platform/widgets/Mensagens.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace manutencao {

using dados::Estado;
using fb::Value;

namespace {

const QString Incompativel = QStringLiteral("Tipo de Informação incompatível com campo selecionado");

// Fills a mask from the left with the characters typed and "0" elsewhere
// ("0" sorts before every digit and letter).
QString preencheMascara(const QString &mascara, const QString &digitos)
{
    QString out;
    int d = 0;
    for (QChar c : mascara) {
        if (c == QLatin1Char('#'))
            out += d < digitos.size() ? digitos.at(d++) : QLatin1Char('0');
        else
            out += c;
    }
    return out;
}

} // namespace

void JanelaManutencao::reject()
{
    // Escape and the window's close button do what "&Fechar" does (its
    // questions included), and only while it is enabled: while browsing.
    if (m_fechando)
        QDialog::reject();
    else if (m_fechar && m_fechar->isEnabled())
        m_fechar->click();
}

void JanelaManutencao::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        reject();
        return;
    }
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool JanelaManutencao::eventFilter(QObject *o, QEvent *e)
{
    // Keys reach the window first, and only for the control they were sent
    // to: not again while they travel up to its parents.
    if (e->type() == QEvent::KeyPress && o == focusWidget()) {
        auto *k = static_cast<QKeyEvent *>(e);
        // In a text of several lines Enter breaks the line; Ctrl+Enter (or
        // Tab) goes on to the next control.
        if (auto *memo = qobject_cast<controles::CampoMemo *>(o); memo && !memo->isReadOnly()) {
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            if (enter && (k->modifiers() & Qt::ControlModifier)) {
                focusNextChild();
                return true;
            }
            if (enter)
                return false;
        }
        FormKeyDown(k);
        if (o == m_procura)
            return ProcuraKeyDown(k);
        if (o == m_grade)
            return DBGrid1KeyDown(k);
        // A focused button handles Enter by pressing itself.
        auto *b = qobject_cast<QPushButton *>(o);
        if (b && b->isEnabled() && ehEnter(k)) {
            b->click();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

bool JanelaManutencao::ehEnter(const QKeyEvent *k)
{
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
           && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void JanelaManutencao::FormKeyDown(QKeyEvent *k)
{
    if (ehEnter(k))
        focusNextChild();
    else if (k->key() == Qt::Key_F11)
        abreHistoricoDoRegistro(*this);
}

bool JanelaManutencao::ProcuraKeyDown(QKeyEvent *k)
{
    if (ehEnter(k)) {
        guardado([this] { DBGrid1DblClick(); });
        return true;
    }
    if (k->key() == Qt::Key_Down) {
        m_grade->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

bool JanelaManutencao::DBGrid1KeyDown(QKeyEvent *k)
{
    if (!ehEnter(k))
        return false;
    guardado([this] { DBGrid1DblClick(); });
    return true;
}

void JanelaManutencao::TabCadastroShow()
{
    Botao_AtivaDesativaClick();
}

// ------------------------------------------------------------ search tab

void JanelaManutencao::TabPesquisaSShow()
{
    dados::RecordSet *lista = cdsPesquisa();
    if (lista->aberto())
        return;
    m_lProcura->setText(QStringLiteral("Valor"));
    m_procurando = true;
    m_procura->clear();
    m_procurando = false;
    m_lProcura->setVisible(false);
    m_procura->setVisible(false);
    for (int i = 0; i < m_grade->modelo()->columnCount(); ++i)
        m_grade->modelo()->setCorColuna(i, controles::Prata);
    lista->fecha();
    lista->ordenaPor(QString());
    lista->abre();
}

void JanelaManutencao::DBGrid1TitleClick(int coluna)
{
    const QVector<controles::Coluna> &colunas = m_grade->modelo()->colunas();
    if (coluna < 0 || coluna >= colunas.size())
        return;
    m_lProcura->setVisible(true);
    m_procura->setVisible(true);
    cdsPesquisa()->ordenaPor(colunas[coluna].campo);
    m_lProcura->setText(QStringLiteral("Informe ") + colunas[coluna].titulo);
    for (int i = 0; i < colunas.size(); ++i)
        m_grade->modelo()->setCorColuna(i, i == coluna ? controles::Branco : controles::Prata);
    // Emptying a search text is a change of it: the list goes to the first
    // row of its new order.
    m_procura->clear();
    m_procura->setFocus(Qt::OtherFocusReason);
}

QString JanelaManutencao::valorBusca(const QString &campoOrdem, const QString &texto)
{
    const QString campo = campoOrdem.toUpper();
    if (campo == QLatin1String("CPF"))
        return preencheMascara(QStringLiteral("###.###.###-##"), uTotal::SomenteDigitos(texto));
    // The alphanumeric CNPJ: its letters are searched as well as its digits.
    if (campo == QLatin1String("CNPJ"))
        return preencheMascara(QStringLiteral("##.###.###/####-##"), uTotal::LetrasEDigitos(texto.toUpper()));
    return texto;
}

void JanelaManutencao::ProcuraChange()
{
    if (m_procurando)
        return;
    dados::RecordSet *lista = cdsPesquisa();
    if (!lista->aberto() || lista->campoOrdem().isEmpty())
        return;
    try {
        lista->localizaProximo(valorBusca(lista->campoOrdem(), m_procura->text()));
    } catch (const std::exception &) {
        mensagens::informacao(Incompativel);
        m_procurando = true;
        m_procura->clear();
        m_procurando = false;
    }
}

void JanelaManutencao::DBGrid1DblClick()
{
    if (cdsDados()->editandoOuInserindo())
        return;
    dados::RecordSet *lista = cdsPesquisa();
    for (auto &s : uTotal::RegistroSelecionado)
        s.clear();
    if (lista->aberto() && !lista->vazio())
        for (int i = 0; i < 7 && i < lista->campos().size(); ++i)
            uTotal::RegistroSelecionado[size_t(i)] = lista->textoNaLinha(lista->linha(), i);
    // No row (an empty list): no key, so an empty record rather than a key
    // the statement cannot convert.
    const QString &chave = uTotal::RegistroSelecionado[0];
    m_modulo->abreRegistro(chave.isEmpty() ? Value() : Value(chave));
    if (m_paginas->currentWidget() != m_tabCadastro)
        m_paginas->setCurrentWidget(m_tabCadastro);
    else
        Botao_AtivaDesativaClick();
}

void JanelaManutencao::Clique1Click()
{
    cdsPesquisa()->fecha();
    TabPesquisaSShow();
}

} // namespace manutencao

#include "movements/Movimentos.h"

#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "movements/NotaFiscalImportacao.h"
#include "platform/widgets/Mensagens.h"

#include <QKeyEvent>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace movimentos {

namespace {

// A scanner types the bar code and Enter into the product code box: the
// code box takes the product with that bar code (typed codes pass as ever,
// an unknown one is refused where it was typed).
class LeitorCodigoBarras : public QObject
{
public:
    LeitorCodigoBarras(JanelaItens &janela, const QString &tabelaItens)
        : QObject(&janela), m_janela(janela), m_tabelaItens(tabelaItens)
    {
        if (QWidget *caixa = janela.controle(u"C11J"_s))
            caixa->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            return false;
        auto *caixa = qobject_cast<QLineEdit *>(o);
        if (!caixa || caixa->isReadOnly() || !m_janela.cdsDados()->editandoOuInserindo())
            return false;
        try {
            return leitura(caixa, caixa->text().trimmed());
        } catch (const std::exception &x) {
            mensagens::erro(x);
            return true;
        }
    }

private:
    // The product of a code typed or read: a product code, else a bar code
    // (`lido` then true).
    fb::Value produtoDoCodigo(const QString &texto, bool &lido)
    {
        fb::Connection &c = conexao();
        lido = false;
        bool numero = false;
        const qint64 codigo = texto.toLongLong(&numero);
        if (numero && codigo > 0 && codigo <= 2147483647LL) {
            const fb::ResultSet r =
                c.select(u"SELECT I_PRODUTO FROM PRODUTOS WHERE I_PRODUTO = ?"_s, {fb::Value::integer(codigo)});
            if (!r.isEmpty())
                return r.at(0, 0);
        }
        if (texto.size() > 50)  // longer than any bar code kept
            return {};
        const fb::ResultSet r =
            c.select(u"SELECT I_PRODUTO FROM PRODUTOS WHERE CBARRAS = ? ORDER BY I_PRODUTO"_s, {texto});
        lido = !r.isEmpty();
        return r.isEmpty() ? fb::Value() : r.at(0, 0);
    }

    // True when the key is used up here.
    bool leitura(QLineEdit *caixa, const QString &texto)
    {
        if (texto.isEmpty())
            return false;  // the required-fields check speaks at the save
        bool lido = false;
        const fb::Value produto = produtoDoCodigo(texto, lido);
        if (produto.isNull()) {
            // Said at once, the code kept (selected, so the next reading
            // replaces it) and the focus in its box.
            mensagens::informacao(u"Atenção, produto não cadastrado!"_s);
            caixa->setFocus(Qt::OtherFocusReason);
            caixa->selectAll();
            return true;
        }
        if (!lido)
            return false;  // a product code, as typed
        dados::RecordSet *rs = m_janela.cdsDados();
        if (rs->estado() == dados::Estado::Inserindo) {
            const fb::ResultSet linha = conexao().select(
                u"SELECT I_ITEM FROM %1 WHERE I_REGISTRO = ? AND I_PRODUTO = ? ORDER BY I_ITEM"_s.arg(m_tabelaItens),
                {rs->valor(u"I_REGISTRO"_s), produto});
            if (!linha.isEmpty()
                && mensagens::pergunta(u"Atenção, o produto %1 já está no item %2 deste documento. "
                                       "Somar 1 à quantidade desse item?"_s
                                           .arg(qlonglong(produto.toInt()), 6, 10, QLatin1Char('0'))
                                           .arg(qlonglong(linha.at(0, 0).toInt()), 6, 10, QLatin1Char('0')),
                                       uTotal::NomeSistema, true)) {
                somaUm(linha.at(0, 0));
                return true;
            }
        }
        // The box shows the product's code; Enter goes on as typed.
        rs->setValor(u"I_PRODUTO"_s, produto);
        return false;
    }

    // The new line is dropped and the line that holds the product gets one more.
    void somaUm(const fb::Value &item)
    {
        dados::RecordSet *rs = m_janela.cdsDados();
        m_janela.Botao_CancelarClick();
        if (!rs->navegando() || !rs->localiza(u"I_ITEM"_s, item))
            return;
        m_janela.Botao_AlterarClick();
        if (!rs->editandoOuInserindo())
            return;
        rs->setValor(u"N_QUANT"_s, fb::Value::decimal(rs->valor(u"N_QUANT"_s).toCents() + 100));
        m_janela.Botao_SalvarClick();
    }

    JanelaItens &m_janela;
    QString m_tabelaItens;
};

} // namespace

void ligaLeitorCodigoBarras(JanelaItens &janela, const QString &tabelaItens)
{
    new LeitorCodigoBarras(janela, tabelaItens);
}

} // namespace movimentos

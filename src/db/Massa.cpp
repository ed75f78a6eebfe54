/*
 * Fills an empty database with made-up stock data in two phases. First, one transaction holds the
 * fixed registers (groups, operation types, sectors, suppliers, requesters) and the products. Then
 * documents of up to five lines each are written, committed every 20000 documents. Every insert
 * goes through Lote, which joins up to 250 of them into one EXECUTE BLOCK. A QRandomGenerator
 * seeded from Tamanho::semente draws every random choice, so the same Tamanho gives the same rows.
 */
#include "db/Massa.h"

#include "platform/fb/Connection.h"

#include <QRandomGenerator>
#include <QStringList>

#include <functional>

namespace massa {
namespace {

// Many inserts in one statement: preparing each line alone would cost more
// than writing it. Only numbers and dates made here go into the text.
class Lote
{
public:
    // Keeps a reference to the transaction variable, not a copy, so a new transaction later
    // assigned to that variable receives the next flush.
    explicit Lote(fb::Transaction &t) : m_t(t) {}
    // The destructor does not flush: inserts still gathered are lost unless descarrega runs before
    // the commit.
    ~Lote() = default;
    void adiciona(const QString &insert)
    {
        m_texto += insert;
        m_texto += QLatin1String(";\n");
        // The 250th insert sends the block at once, so one statement never holds more than 250
        // inserts.
        if (++m_n >= 250)
            descarrega();
    }
    void descarrega()
    {
        // An empty batch sends nothing, so calling it twice in a row is harmless.
        if (m_n == 0)
            return;
        m_t.execute(QStringLiteral("EXECUTE BLOCK AS BEGIN\n") + m_texto + QStringLiteral("END"));
        m_texto.clear();
        m_n = 0;
    }

private:
    fb::Transaction &m_t;
    QString m_texto;
    int m_n = 0;
};

// The date as a quoted SQL literal in yyyy-MM-dd form, ready to drop into the insert text.
QString data(const QDate &d)
{
    return QLatin1Char('\'') + d.toString(Qt::ISODate) + QLatin1Char('\'');
}

QString decimal(qint64 c)
{
    return fb::centsToString(c);
}

} // namespace

void gera(fb::Connection &conexao, const Tamanho &t, const std::function<void(qint64)> &progresso)
{
    QRandomGenerator r(t.semente);
    // Codes of these registers run from 1 to the count. Text codes are zero-padded to six digits,
    // so 7 becomes "000007".
    constexpr int Grupos = 20, Setores = 30, Pessoas = 50, Tipos = 4;
    {
        fb::Transaction tr = conexao.begin();
        Lote l(tr);
        for (int g = 1; g <= Grupos; ++g)
            l.adiciona(QStringLiteral("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (%1, 'GRUPO %1')").arg(g));
        for (int i = 1; i <= Tipos; ++i)
            l.adiciona(QStringLiteral("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (%1, 'OPERAÇÃO %1')").arg(i));
        for (int s = 1; s <= Setores; ++s)
            l.adiciona(QStringLiteral("INSERT INTO SETORES (IDSETOR, SETOR) VALUES ('%1', 'SETOR %2')")
                           .arg(s, 6, 10, QLatin1Char('0'))
                           .arg(s));
        for (int p = 1; p <= Pessoas; ++p) {
            const QString codigo = QStringLiteral("%1").arg(p, 6, 10, QLatin1Char('0'));
            l.adiciona(QStringLiteral("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR) VALUES ('%1', "
                                      "'FORNECEDOR %2')")
                           .arg(codigo)
                           .arg(p));
            l.adiciona(QStringLiteral("INSERT INTO REQUISITANTES (IDREQUISITANTE, REQUISITANTE) VALUES ('%1', "
                                      "'REQUISITANTE %2')")
                           .arg(codigo)
                           .arg(p));
        }
        // The group is 1 + p % 20, always within 1..20: product 20 falls in group 1 and product 1
        // in group 2.
        for (int p = 1; p <= t.produtos; ++p)
            l.adiciona(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, UNIDADE, N_ESTOQUEMINIMO, "
                                      "N_ESTOQUEMAXIMO) VALUES (%1, 'PRODUTO %1', %2, 'UNID.', 10, 500)")
                           .arg(p)
                           .arg(1 + p % Grupos));
        l.descarrega();
        tr.commit();
    }

    // Goes back anos years from ate and then one day forward, so the span counts ate and ends
    // there.
    const QDate inicio = t.ate.addYears(-t.anos).addDays(1);
    const qint64 dias = inicio.daysTo(t.ate) + 1;
    // Five lines to a document, rounded up: 1000000 lines give 200000 documents, and 7 lines give
    // 2 (five and two).
    const qint64 documentos = (t.linhas + 4) / 5;
    const qint64 linhasUm = std::min<qint64>(t.linhasProdutoUm, t.linhas);
    qint64 escritas = 0, entradas = 0, saidas = 0;
    fb::Transaction tr = conexao.begin();
    Lote l(tr);
    // d * dias / documentos rises from 0 and stays below dias, so documents fill the span in date
    // order from inicio to no later than ate.
    for (qint64 d = 0; d < documentos; ++d) {
        // Documents in date order, a few a day.
        const QDate dia = inicio.addDays(d * dias / documentos);
        // Four entries for every six issues; issues take less than entries bring.
        const bool entrada = r.bounded(10) < 4;
        // Entries and issues are numbered separately, each from 1.
        const qint64 registro = entrada ? ++entradas : ++saidas;
        if (entrada)
            l.adiciona(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, NOTANUMERO, "
                                      "D_NOTA) VALUES (%1, %2, %3, '%4', '%1', %3)")
                           .arg(registro)
                           .arg(1 + r.bounded(Tipos))
                           .arg(data(dia))
                           .arg(1 + r.bounded(Pessoas), 6, 10, QLatin1Char('0')));
        else
            l.adiciona(QStringLiteral("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA, IDREQUISITANTE, IDSETOR) "
                                      "VALUES (%1, %2, %3, '%4', '%5')")
                           .arg(registro)
                           .arg(1 + r.bounded(Tipos))
                           .arg(data(dia))
                           .arg(1 + r.bounded(Pessoas), 6, 10, QLatin1Char('0'))
                           .arg(1 + r.bounded(Setores), 6, 10, QLatin1Char('0')));
        // escritas counts across all documents, so the last document may get fewer than five
        // lines.
        for (int item = 1; item <= 5 && escritas < t.linhas; ++item, ++escritas) {
            // Product 1 gets its share spread evenly over the lines.
            const bool um = linhasUm > 0 && (escritas * linhasUm) / t.linhas != ((escritas + 1) * linhasUm) / t.linhas;
            const int produto = um || t.produtos == 1 ? 1 : 2 + int(r.bounded(t.produtos - 1));
            if (entrada)
                l.adiciona(QStringLiteral("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, "
                                          "N_UNITARIO) VALUES (%1, %2, %3, %4, %5)")
                               .arg(registro)
                               .arg(item)
                               .arg(produto)
                               .arg(decimal(100 * (1 + r.bounded(50))))
                               .arg(decimal(1 + r.bounded(20000))));
            else
                l.adiciona(QStringLiteral("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) "
                                          "VALUES (%1, %2, %3, %4)")
                               .arg(registro)
                               .arg(item)
                               .arg(produto)
                               .arg(decimal(1 + r.bounded(2500))));
        }
        // The batch is flushed before the commit so its inserts belong to that transaction;
        // progress is then reported in lines written.
        if (d % 20000 == 19999) {
            l.descarrega();
            tr.commit();
            tr = conexao.begin();
            if (progresso)
                progresso(escritas);
        }
    }
    // Sends the last partial batch and commits what the periodic commits left.
    l.descarrega();
    tr.commit();
    if (progresso)
        progresso(escritas);
}

} // namespace massa

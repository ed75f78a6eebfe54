// quorvane-gravador: the saves of the program in a loop, for the crash test
// (scripts/soak.sh, tests/db/test_queda.cpp), and the check of a database
// after the loop was killed.
//
//   quorvane-gravador grava BANCO [--semente N] [--operacoes N]
//   quorvane-gravador confere BANCO REGISTRO
//
// "grava" saves through the program's own data modules (suppliers, products
// with a picture, entry headers, entry lines new, changed and deleted) and
// the NF-e import (a header with its lines in one transaction), for ever or
// N times. It writes to standard output, one line each, unbuffered:
//   INICIO <pid>              when it starts saving
//   + <chave> <estado>        a save about to be committed
//   = <chave> <estado>        that save committed (the program told the user)
// "confere" reads those lines (of every run, appended) and the database: each
// confirmed save must be there as confirmed, unless a later save of the same
// record was under way when the process died (then either state is right);
// each entry's total must be the sum of its lines, each line's total its
// quantity times its unit value, each imported document whole.
// A server database is "host:/path"; ISC_USER and ISC_PASSWORD as for quorvane-db.
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "maintenance/Frm_Produtos.h"
#include "maintenance/ModuloDados.h"
#include "maintenance/Pessoas.h"
#include "movements/Movimentos.h"
#include "movements/NotaFiscalImportacao.h"
#include "platform/fb/Ambiente.h"
#include "platform/fb/Connection.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <random>

#include <unistd.h>

using fb::Value;

namespace {

const QString kCnpjEmitente = QStringLiteral("11.222.333/0001-81");

fb::ConnectParams parametros(const QString &banco)
{
    fb::ConnectParams p;
    p.database = banco;
    p.charset = QStringLiteral("WIN1252");
    const QByteArray usuario = qgetenv("ISC_USER");
    const QByteArray senha = qgetenv("ISC_PASSWORD");
    if (!usuario.isEmpty())
        p.user = QString::fromLocal8Bit(usuario);
    if (!senha.isEmpty())
        p.password = QString::fromLocal8Bit(senha);
    return p;
}

// One line at once, never buffered: whatever was printed before a kill is
// in the file.
void diz(const QString &linha)
{
    const QByteArray b = (linha + QLatin1Char('\n')).toUtf8();
    qsizetype feito = 0;
    while (feito < b.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, b.constData() + feito, size_t(b.size() - feito));
        if (n <= 0)
            std::_Exit(3);
        feito += n;
    }
}

// The states as both modes write them.
QString estadoFoto(const QString &nome, const QByteArray &foto)
{
    return QStringLiteral("nome=%1;foto=%2:%3")
        .arg(nome)
        .arg(foto.size())
        .arg(QString::fromLatin1(QCryptographicHash::hash(foto, QCryptographicHash::Md5).toHex().left(12)));
}
QString estadoLinha(qint64 quantidade, qint64 unitario)
{
    return QStringLiteral("q=%1;u=%2").arg(quantidade).arg(unitario);
}
QString estadoDocumento(qint64 linhas, qint64 total)
{
    return QStringLiteral("linhas=%1;total=%2").arg(linhas).arg(total);
}
const QString kAusente = QStringLiteral("-");

// ------------------------------------------------------------------ grava

class Gravador
{
public:
    Gravador(quint64 semente)
        : m_sorte(semente), m_fornecedores(manutencao::declaracaoFornecedores()),
          m_produtos(manutencao::declaracaoProdutos()), m_entradas(movimentos::declaracaoEntradas()),
          m_itens(movimentos::declaracaoEntradasItens(), QStringLiteral("ENTRADAS"))
    {
        fb::Connection &c = conexao();
        // The lines of imported documents are left as imported: their number
        // tells how many they are.
        for (const auto &l : c.select(QStringLiteral("SELECT I_REGISTRO FROM ENTRADAS WHERE NOTANUMERO NOT STARTING WITH 'NF'")).rows)
            m_documentos << l.at(0).toInt();
        for (const auto &l : c.select(QStringLiteral("SELECT I.I_REGISTRO, I.I_ITEM FROM ENTRADAS_ITENS I JOIN ENTRADAS E "
                                                     "ON E.I_REGISTRO = I.I_REGISTRO WHERE E.NOTANUMERO NOT STARTING WITH 'NF'"))
                                 .rows)
            m_linhas << qMakePair(l.at(0).toInt(), l.at(1).toInt());
        for (const auto &l : c.select(QStringLiteral("SELECT I_PRODUTO FROM PRODUTOS")).rows)
            m_codigosProdutos << l.at(0).toInt();
        const fb::ResultSet e = c.select(QStringLiteral("SELECT IDFORNECEDOR FROM FORNECEDORES WHERE CNPJ=?"),
                                         {kCnpjEmitente});
        if (!e.isEmpty())
            m_emitente = e.at(0, 0).toString();
    }

    void uma()
    {
        // The NF-e needs its supplier and products to exist first.
        if (m_emitente.isEmpty())
            return fornecedor(true);
        if (m_codigosProdutos.isEmpty())
            return produto();
        const int d = sorteia(0, 99);
        if (d < 8)
            fornecedor(false);
        else if (d < 16)
            produto();
        else if (d < 30 || m_documentos.isEmpty())
            cabecalho();
        else if (d < 62)
            novaLinha();
        else if (d < 74)
            alteraLinha();
        else if (d < 82)
            excluiLinha();
        else
            notaFiscal();
    }

private:
    int sorteia(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(m_sorte); }
    template<typename T>
    const T &algum(const QList<T> &lista) { return lista.at(sorteia(0, int(lista.size()) - 1)); }

    // Post, announce, apply: the commit happens inside aplica.
    void aplica(dados::RecordSet &rs, const QString &chave, const QString &estado)
    {
        diz(QStringLiteral("+ %1 %2").arg(chave, estado));
        if (rs.aplica(0) > 0)
            throw std::runtime_error(("gravação recusada: " + rs.ultimoErroAplicacao()).toStdString());
        diz(QStringLiteral("= %1 %2").arg(chave, estado));
    }

    void fornecedor(bool emitente)
    {
        dados::RecordSet &rs = *m_fornecedores.cdsDados();
        m_fornecedores.abreRegistro(Value(QStringLiteral("000000")));
        rs.adiciona();
        const QString nome = emitente ? QStringLiteral("EMITENTE") : QStringLiteral("FORNECEDOR%1").arg(sorteia(0, 999999));
        rs.setValor(QStringLiteral("FORNECEDOR"), Value(nome));
        rs.setValor(QStringLiteral("TIPO"), Value(QStringLiteral("J")));
        if (emitente)
            rs.setValor(QStringLiteral("CNPJ"), Value(kCnpjEmitente));
        rs.grava();
        const QString codigo = rs.texto(QStringLiteral("IDFORNECEDOR"));
        aplica(rs, QStringLiteral("F:") + codigo, QStringLiteral("nome=") + nome);
        if (emitente)
            m_emitente = codigo;
    }

    void produto()
    {
        dados::RecordSet &rs = *m_produtos.cdsDados();
        m_produtos.abreRegistro(Value::integer(0));
        rs.adiciona();
        const QString nome = QStringLiteral("PRODUTO%1").arg(sorteia(0, 999999));
        // A picture of a few pages, so that the save writes BLOB pages too.
        QByteArray foto(sorteia(1, 64) * 1024, Qt::Uninitialized);
        for (char &b : foto)
            b = char(sorteia(0, 255));
        rs.setValor(QStringLiteral("PRODUTO"), Value(nome));
        rs.setValor(QStringLiteral("B_FOTO"), Value::bytes(foto));
        rs.grava();
        const qint64 codigo = rs.valor(QStringLiteral("I_PRODUTO")).toInt();
        aplica(rs, QStringLiteral("P:%1").arg(codigo), estadoFoto(nome, foto));
        m_codigosProdutos << codigo;
    }

    void cabecalho()
    {
        dados::RecordSet &rs = *m_entradas.cdsDados();
        m_entradas.abreRegistro(Value::integer(0));
        rs.adiciona();
        const QString nota = QStringLiteral("N%1").arg(sorteia(0, 999999));
        rs.setValor(QStringLiteral("NOTANUMERO"), Value(nota));
        rs.setValor(QStringLiteral("IDFORNECEDOR"), Value(m_emitente));
        rs.grava();
        const qint64 registro = rs.valor(QStringLiteral("I_REGISTRO")).toInt();
        aplica(rs, QStringLiteral("E:%1").arg(registro), QStringLiteral("nota=") + nota);
        m_documentos << registro;
    }

    // The lines of one document, as the item window opens them.
    dados::RecordSet &abreLinhas(qint64 registro)
    {
        uTotal::RegistroMovimento = QString::number(registro);
        m_itens.abreRegistro(Value::integer(registro));
        return *m_itens.cdsDados();
    }

    void valores(dados::RecordSet &rs, qint64 &quantidade, qint64 &unitario)
    {
        quantidade = sorteia(1, 100000);
        unitario = sorteia(1, 1000000);
        qint64 total = 0;
        movimentos::multiplicaCentavos(quantidade, unitario, total);
        rs.setValor(QStringLiteral("N_QUANT"), Value::decimal(quantidade));
        rs.setValor(QStringLiteral("N_UNITARIO"), Value::decimal(unitario));
        rs.setValor(QStringLiteral("N_TOTAL"), Value::decimal(total));
    }

    void novaLinha()
    {
        const qint64 registro = algum(m_documentos);
        dados::RecordSet &rs = abreLinhas(registro);
        rs.adiciona();
        rs.setTexto(QStringLiteral("I_REGISTRO"), uTotal::RegistroMovimento);
        rs.setValor(QStringLiteral("I_PRODUTO"), Value::integer(algum(m_codigosProdutos)));
        qint64 q = 0, u = 0;
        valores(rs, q, u);
        rs.grava();
        const qint64 item = rs.valor(QStringLiteral("I_ITEM")).toInt();
        aplica(rs, QStringLiteral("I:%1:%2").arg(registro).arg(item), estadoLinha(q, u));
        m_linhas << qMakePair(registro, item);
    }

    void alteraLinha()
    {
        if (m_linhas.isEmpty())
            return novaLinha();
        const auto [registro, item] = algum(m_linhas);
        dados::RecordSet &rs = abreLinhas(registro);
        if (!rs.localiza(QStringLiteral("I_ITEM"), Value::integer(item)))
            throw std::runtime_error("linha confirmada não encontrada");
        rs.edita();
        qint64 q = 0, u = 0;
        valores(rs, q, u);
        rs.grava();
        aplica(rs, QStringLiteral("I:%1:%2").arg(registro).arg(item), estadoLinha(q, u));
    }

    void excluiLinha()
    {
        if (m_linhas.isEmpty())
            return novaLinha();
        const int i = sorteia(0, int(m_linhas.size()) - 1);
        const auto [registro, item] = m_linhas.at(i);
        dados::RecordSet &rs = abreLinhas(registro);
        if (!rs.localiza(QStringLiteral("I_ITEM"), Value::integer(item)))
            throw std::runtime_error("linha confirmada não encontrada");
        rs.exclui();
        aplica(rs, QStringLiteral("I:%1:%2").arg(registro).arg(item), kAusente);
        m_linhas.removeAt(i);
    }

    // A whole document from an NF-e: header and lines in one transaction. Its
    // number tells how many lines it has, so that a half-saved one shows.
    void notaFiscal()
    {
        nfe::Nota nota;
        const int quantas = sorteia(1, 8);
        nota.numero = QStringLiteral("NF%1%2L%3").arg(QDateTime::currentMSecsSinceEpoch()).arg(++m_notas).arg(quantas);
        nota.serie = QStringLiteral("1");
        nota.emissao = QDate::currentDate();
        nota.emitente.cnpj = uTotal::SomenteDigitos(kCnpjEmitente);
        QVector<nfe::Linha> linhas;
        qint64 total = 0;
        for (int i = 0; i < quantas; ++i) {
            nfe::Linha l;
            l.item.numero = i + 1;
            l.produto = algum(m_codigosProdutos);
            l.origem = nfe::Origem::Gtin;
            l.quantidade = sorteia(1, 100000);
            l.unitario = sorteia(1, 1000000);
            l.custo = 0;
            if (!movimentos::multiplicaCentavos(l.quantidade, l.unitario, l.custo))
                std::_Exit(4);
            l.valor = l.custo;
            total += l.total();
            linhas << l;
        }
        nfe::Cabecalho cab;
        cab.idFornecedor = m_emitente;
        cab.data = QDate::currentDate();
        cab.carimbo = manutencao::ModuloDados::carimbo();
        const QString chave = QStringLiteral("NF:") + nfe::numeroDaEntrada(nota);
        const QString estado = estadoDocumento(quantas, total);
        diz(QStringLiteral("+ %1 %2").arg(chave, estado));
        nfe::gravaEntrada(conexao(), nota, cab, linhas);
        diz(QStringLiteral("= %1 %2").arg(chave, estado));
    }

    std::mt19937_64 m_sorte;
    manutencao::ModuloDados m_fornecedores;
    manutencao::ModuloDados m_produtos;
    manutencao::ModuloDados m_entradas;
    movimentos::ModuloItens m_itens;
    QList<qint64> m_documentos;
    QList<QPair<qint64, qint64>> m_linhas;
    QList<qint64> m_codigosProdutos;
    QString m_emitente;
    int m_notas = 0;
};

int grava(const QString &banco, quint64 semente, qint64 operacoes)
{
    TdmPrincipal dm;
    dm.VexoConnection.open(parametros(banco));
    uTotal::CpfUsuario = QStringLiteral("000.000.000-00");
    uTotal::NomeUsuario = QStringLiteral("GRAVADOR");
    Gravador g(semente);
    diz(QStringLiteral("INICIO %1").arg(::getpid()));
    for (qint64 i = 0; operacoes <= 0 || i < operacoes; ++i)
        g.uma();
    return 0;
}

// ---------------------------------------------------------------- confere

// What the database holds for a key, in the form of the states above.
QString estadoAtual(fb::Connection &c, const QString &chave)
{
    const QStringList p = chave.split(QLatin1Char(':'));
    const QString tipo = p.at(0);
    if (tipo == QLatin1String("F")) {
        const fb::ResultSet r = c.select(QStringLiteral("SELECT FORNECEDOR FROM FORNECEDORES WHERE IDFORNECEDOR=?"),
                                         {p.value(1)});
        return r.isEmpty() ? kAusente : QStringLiteral("nome=") + r.at(0, 0).toString();
    }
    if (tipo == QLatin1String("P")) {
        const fb::ResultSet r = c.select(QStringLiteral("SELECT PRODUTO, B_FOTO FROM PRODUTOS WHERE I_PRODUTO=?"),
                                         {Value::integer(p.value(1).toLongLong())});
        return r.isEmpty() ? kAusente : estadoFoto(r.at(0, 0).toString(), r.at(0, 1).toBytes());
    }
    if (tipo == QLatin1String("E")) {
        const fb::ResultSet r = c.select(QStringLiteral("SELECT NOTANUMERO FROM ENTRADAS WHERE I_REGISTRO=?"),
                                         {Value::integer(p.value(1).toLongLong())});
        return r.isEmpty() ? kAusente : QStringLiteral("nota=") + r.at(0, 0).toString();
    }
    if (tipo == QLatin1String("I")) {
        const fb::ResultSet r = c.select(
            QStringLiteral("SELECT N_QUANT, N_UNITARIO FROM ENTRADAS_ITENS WHERE I_REGISTRO=? AND I_ITEM=?"),
            {Value::integer(p.value(1).toLongLong()), Value::integer(p.value(2).toLongLong())});
        return r.isEmpty() ? kAusente : estadoLinha(r.at(0, 0).toCents(), r.at(0, 1).toCents());
    }
    if (tipo == QLatin1String("NF")) {
        const fb::ResultSet r = c.select(
            QStringLiteral("SELECT COUNT(I.I_ITEM), COALESCE(SUM(I.N_TOTAL), 0) FROM ENTRADAS E "
                           "LEFT JOIN ENTRADAS_ITENS I ON I.I_REGISTRO = E.I_REGISTRO WHERE E.NOTANUMERO=? "
                           "GROUP BY E.I_REGISTRO"),
            {chave.mid(3)});
        return r.isEmpty() ? kAusente : estadoDocumento(r.at(0, 0).toInt(), r.at(0, 1).toCents());
    }
    return QStringLiteral("?");
}

int confere(const QString &banco, const QString &registro)
{
    QFile f(registro);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("não foi possível ler " + registro).toStdString());
    const QList<QByteArray> linhas = f.readAll().split('\n');  // an unfinished last line is cut off below

    // For each key the states it may have now, and the confirmed saves.
    QHash<QString, QSet<QString>> aceitos;
    struct Pendente
    {
        QString chave, estado;
    };
    std::optional<Pendente> pendente;
    qint64 emCurso = 0;  // runs that ended inside a save
    auto resolvePendente = [&] {
        // Killed between announcing and confirming: the old or the new state,
        // both are right. A new record never confirmed is not asserted at all:
        // when it was not stored, a later save may have taken its code.
        if (pendente && aceitos.contains(pendente->chave))
            aceitos[pendente->chave] << pendente->estado;
        if (pendente)
            ++emCurso;
        pendente.reset();
    };
    qint64 confirmadas = 0;
    QList<QPair<QString, QString>> gravacoes;  // each confirmed save
    for (qsizetype i = 0; i + 1 < linhas.size(); ++i) {  // the last piece has no newline
        const QString l = QString::fromUtf8(linhas.at(i));
        if (l.startsWith(QLatin1String("INICIO"))) {
            resolvePendente();
            continue;
        }
        const QStringList p = l.split(QLatin1Char(' '));
        if (p.size() != 3)
            continue;
        if (p.at(0) == QLatin1String("+")) {
            pendente = Pendente{p.at(1), p.at(2)};
        } else if (p.at(0) == QLatin1String("=")) {
            pendente.reset();
            aceitos[p.at(1)] = {p.at(2)};
            gravacoes << qMakePair(p.at(1), p.at(2));
            ++confirmadas;
        }
    }
    resolvePendente();

    fb::Connection c;
    c.open(parametros(banco));
    QStringList problemas;
    QHash<QString, QString> atual;
    for (auto it = aceitos.cbegin(); it != aceitos.cend(); ++it) {
        const QString agora = estadoAtual(c, it.key());
        atual.insert(it.key(), agora);
        if (!it.value().contains(agora))
            problemas << QStringLiteral("%1: esperado %2, no banco %3")
                             .arg(it.key(), QStringList(it.value().cbegin(), it.value().cend()).join(QLatin1String(" ou ")),
                                  agora);
    }
    // A confirmed save is kept when the record still shows it, or shows a
    // later save of the same record.
    qint64 mantidas = 0;
    for (const auto &[chave, estado] : gravacoes)
        if (aceitos.value(chave).contains(atual.value(chave)))
            ++mantidas;

    // Every document, confirmed or not: its total is the sum of its lines.
    for (const auto &r : c.select(QStringLiteral(
                              "SELECT E.I_REGISTRO, COALESCE(E.N_TOTALNOTA, 0), "
                              "(SELECT COALESCE(SUM(I.N_TOTAL), 0) FROM ENTRADAS_ITENS I WHERE I.I_REGISTRO = E.I_REGISTRO) "
                              "FROM ENTRADAS E"))
                             .rows)
        if (r.at(1).toCents() != r.at(2).toCents())
            problemas << QStringLiteral("entrada %1: total %2, soma das linhas %3")
                             .arg(r.at(0).toInt())
                             .arg(r.at(1).toCents())
                             .arg(r.at(2).toCents());
    for (const auto &r : c.select(QStringLiteral("SELECT I_REGISTRO, I_ITEM, N_QUANT, N_UNITARIO, N_TOTAL FROM ENTRADAS_ITENS"))
                             .rows) {
        qint64 total = 0;
        movimentos::multiplicaCentavos(r.at(2).toCents(), r.at(3).toCents(), total);
        if (total != r.at(4).toCents())
            problemas << QStringLiteral("linha %1/%2: total %3, quantidade vezes unitário %4")
                             .arg(r.at(0).toInt())
                             .arg(r.at(1).toInt())
                             .arg(r.at(4).toCents())
                             .arg(total);
    }
    // An imported document is whole: as many lines as its number says.
    qint64 documentos = 0;
    for (const auto &r : c.select(QStringLiteral(
                              "SELECT E.I_REGISTRO, E.NOTANUMERO, (SELECT COUNT(*) FROM ENTRADAS_ITENS I "
                              "WHERE I.I_REGISTRO = E.I_REGISTRO) FROM ENTRADAS E WHERE E.NOTANUMERO STARTING WITH 'NF'"))
                             .rows) {
        ++documentos;
        const QString numero = r.at(1).toString();
        const qint64 esperadas = numero.mid(numero.lastIndexOf(QLatin1Char('L')) + 1).toLongLong();
        if (r.at(2).toInt() != esperadas)
            problemas << QStringLiteral("entrada %1 (NF-e %2): %3 linhas de %4")
                             .arg(r.at(0).toInt())
                             .arg(numero)
                             .arg(r.at(2).toInt())
                             .arg(esperadas);
    }
    c.close();

    QTextStream saida(stdout);
    saida << QStringLiteral("confirmadas=%1 mantidas=%2 documentos=%3 em_curso=%4 problemas=%5")
                 .arg(confirmadas)
                 .arg(mantidas)
                 .arg(documentos)
                 .arg(emCurso)
                 .arg(problemas.size())
          << Qt::endl;
    for (const QString &p : problemas)
        saida << p << Qt::endl;
    return problemas.isEmpty() && mantidas == confirmadas ? 0 : 1;
}

int uso()
{
    QTextStream(stderr) << "uso: quorvane-gravador grava BANCO [--semente N] [--operacoes N] | "
                           "confere BANCO REGISTRO"
                        << Qt::endl;
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    fb::preparaAmbienteLocal(QStringLiteral("quorvane"));
    QCoreApplication app(argc, argv);
    uTotal::inicializa();
    const QStringList args = app.arguments();
    int rc = 0;
    try {
        if (args.size() >= 3 && args.at(1) == QLatin1String("grava")) {
            quint64 semente = quint64(::getpid()) ^ quint64(QDateTime::currentMSecsSinceEpoch());
            qint64 operacoes = 0;
            for (int i = 3; i + 1 < args.size(); i += 2) {
                if (args.at(i) == QLatin1String("--semente"))
                    semente = args.at(i + 1).toULongLong();
                else if (args.at(i) == QLatin1String("--operacoes"))
                    operacoes = args.at(i + 1).toLongLong();
                else
                    return uso();
            }
            rc = grava(args.at(2), semente, operacoes);
        } else if (args.size() == 4 && args.at(1) == QLatin1String("confere")) {
            rc = confere(args.at(2), args.at(3));
        } else {
            return uso();
        }
    } catch (const std::exception &e) {
        QTextStream(stderr) << "quorvane-gravador: " << QString::fromUtf8(e.what()) << Qt::endl;
        rc = 2;
    }
    std::fflush(nullptr);
    std::_Exit(rc);
}

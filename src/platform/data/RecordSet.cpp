/*
 * Keeps the rows of an SQL query in memory with a current row, a sort order and a cache of pending
 * inserts, edits and deletes, which aplica writes to one table in one transaction. abre reads the
 * rows either as normalized Linhas or as raw rows that are converted when read and materialized
 * before the first change; it matches fields to columns by name and may reuse a list kept on the
 * connection while a version query reports the same version. The state goes from Fechado to
 * Navegando on abre, to Inserindo or Editando through adiciona and edita, and back through grava
 * or cancela. m_ordem maps each display position to a storage index and is rebuilt by
 * reconstroiOrdem after storage changes. When the connection drops during a commit, the rows
 * written are kept in m_incertas for confirmaAplicacaoIncerta.
 */
#include "platform/data/RecordSet.h"

#include "platform/data/Formatos.h"

#include <QLocale>

#include <algorithm>
#include <optional>
#include <limits>

namespace dados {

using fb::Value;

// ------------------------------------------------------------------ Campo

Campo Campo::texto(const QString &nome, int tamanho, const QString &rotulo)
{
    Campo c;
    c.nome = nome;
    c.tipo = TipoCampo::Texto;
    c.tamanho = tamanho;
    c.rotulo = rotulo;
    return c;
}

// Display and edit formats both start as the given mask; a caller can set them apart afterwards.
Campo Campo::inteiro(const QString &nome, const QString &formato, const QString &rotulo)
{
    Campo c;
    c.nome = nome;
    c.tipo = TipoCampo::Inteiro;
    c.formatoExibicao = formato;
    c.formatoEdicao = formato;
    c.rotulo = rotulo;
    return c;
}

Campo Campo::decimal(const QString &nome, const QString &formato, const QString &rotulo)
{
    Campo c;
    c.nome = nome;
    c.tipo = TipoCampo::Decimal;
    c.formatoExibicao = formato;
    c.formatoEdicao = formato;
    c.rotulo = rotulo;
    return c;
}

Campo Campo::data(const QString &nome, const QString &rotulo)
{
    Campo c;
    c.nome = nome;
    c.tipo = TipoCampo::Data;
    c.mascara = QStringLiteral("##/##/####");
    c.rotulo = rotulo;
    return c;
}

Campo Campo::bytes(const QString &nome, const QString &rotulo)
{
    Campo c;
    c.nome = nome;
    c.tipo = TipoCampo::Bytes;
    c.rotulo = rotulo;
    return c;
}

Campo Campo::memo(const QString &nome, const QString &rotulo)
{
    Campo c;
    c.nome = nome;
    c.tipo = TipoCampo::Memo;
    c.rotulo = rotulo;
    return c;
}

// Gives the state's name for exigeEstado's messages; a value outside the enum gives "".
const char *nomeEstado(Estado e)
{
    switch (e) {
    case Estado::Fechado: return "fechado";
    case Estado::Navegando: return "navegando";
    case Estado::Inserindo: return "inserindo";
    case Estado::Editando: return "editando";
    }
    return "";
}

// -------------------------------------------------------------- helpers

namespace {

// Integer columns with a nonzero scale hold scaled numbers and become Decimal; a blob of subtype 1
// holds text and becomes Memo; any other column type is Outro.
TipoCampo tipoDaColuna(const fb::Column &c)
{
    // Constants of the Firebird API, repeated to keep its header out of here.
    constexpr unsigned sqlText = 452, sqlVarying = 448, sqlShort = 500, sqlLong = 496, sqlInt64 = 580,
                       sqlDate = 570, sqlBlob = 520;
    switch (c.sqlType) {
    case sqlText:
    case sqlVarying:
        return TipoCampo::Texto;
    case sqlShort:
    case sqlLong:
    case sqlInt64:
        return c.scale == 0 ? TipoCampo::Inteiro : TipoCampo::Decimal;
    case sqlDate:
        return TipoCampo::Data;
    case sqlBlob:
        return c.subType == 1 ? TipoCampo::Memo : TipoCampo::Bytes;
    default:
        return TipoCampo::Outro;
    }
}

// Values of a field kept in the field's own type, whatever the database sent.
Value normaliza(const Campo &c, const Value &v)
{
    if (v.isNull())
        return v;
    switch (c.tipo) {
    case TipoCampo::Texto: {
        QString t = v.type() == fb::Type::Date ? formatos::data(v.toDate()) : v.toString();
        if (c.tamanho > 0 && t.size() > c.tamanho)
            t.truncate(c.tamanho);
        return Value(t);
    }
    case TipoCampo::Inteiro:
        return Value::integer(v.toInt());
    case TipoCampo::Decimal:
        return Value::decimal(v.toCents());
    case TipoCampo::Data:
        return Value::date(v.toDate());
    case TipoCampo::Bytes:
        return Value::bytes(v.toBytes());
    case TipoCampo::Memo:
        return Value::longText(v.toString());
    case TipoCampo::Outro:
        return v;
    }
    return v;
}

// Blanks are dropped and the formats are tried in order, so "5/12/2026" matches d/M/yyyy after the
// full form fails. A two-digit year read before 1950 is moved a century on, so "30" gives 2030
// while "50" stays 1950.
bool parseData(const QString &texto, QDate &out)
{
    // A day or month typed with one digit leaves a blank in the mask ("5 /12/2026").
    QString t = texto;
    t.remove(QLatin1Char(' '));
    for (const char *f : {"dd/MM/yyyy", "d/M/yyyy", "dd/MM/yy"}) {
        QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) {
            if (QString::fromLatin1(f).endsWith(QLatin1String("/yy")) && d.year() < 1950)
                d = d.addYears(100);
            out = d;
            return true;
        }
    }
    return false;
}

// Numeric sort value of a non-text field.
qint64 numerico(const Campo &c, const Value &v)
{
    if (v.isNull())
        return std::numeric_limits<qint64>::min();
    switch (c.tipo) {
    case TipoCampo::Decimal:
        return v.toCents();
    case TipoCampo::Data:
        return v.toDate().toJulianDay();
    default:
        return v.toInt();
    }
}

// These types sort and search through collator keys of their text; all others through numerico.
bool indicePorTexto(const Campo &c)
{
    return c.tipo == TipoCampo::Texto || c.tipo == TipoCampo::Memo || c.tipo == TipoCampo::Outro;
}

} // namespace

// ------------------------------------------------------------ RecordSet

RecordSet::RecordSet(const QString &nome, QObject *owner)
    : QObject(owner), m_collator(QLocale(QLocale::Portuguese, QLocale::Brazil))
{
    setObjectName(nome);
    // Case-sensitive with numeric mode off: "10" sorts before "9", the characters being compared
    // one by one.
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
    m_collator.setNumericMode(false);
}

RecordSet::~RecordSet() = default;

namespace {
// A function-local static shared by every record set that has no source of its own.
FonteConexao &conexaoPadrao()
{
    static FonteConexao f;
    return f;
}
} // namespace

void RecordSet::defineConexaoPadrao(FonteConexao fonte)
{
    conexaoPadrao() = std::move(fonte);
}

// The record set's own source wins, then the default one; with neither the error names the record
// set.
fb::Connection &RecordSet::conexao() const
{
    if (m_conexao)
        return m_conexao();
    if (!conexaoPadrao())
        throw Erro(QStringLiteral("%1: não há conexão com o banco de dados.").arg(objectName()));
    return conexaoPadrao()();
}

// Replaces each :NAME outside single quotes with '?' and appends NAME in upper case to nomes in
// order of appearance, repeats included, so every '?' has its own entry. "A = :cod AND B = ':x'"
// becomes "A = ? AND B = ':x'" with nomes ["COD"]; a ':' followed by a digit stays as it is.
QString RecordSet::converteParametros(const QString &sql, QStringList &nomes)
{
    QString out;
    out.reserve(sql.size());
    bool aspas = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql.at(i);
        if (ch == QLatin1Char('\'')) {
            aspas = !aspas;
            out += ch;
            continue;
        }
        if (!aspas && ch == QLatin1Char(':') && i + 1 < sql.size()
            && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            nomes << sql.mid(i + 1, j - i - 1).toUpper();
            out += QLatin1Char('?');
            i = j - 1;
            continue;
        }
        out += ch;
    }
    return out;
}

void RecordSet::setComandoSQL(const QString &sql)
{
    m_sql = sql;
    m_nomesParametros.clear();
    // The names are rebuilt with the text, and paramsEmOrdem depends on them matching the '?' of
    // m_sqlPosicional one for one.
    m_sqlPosicional = converteParametros(sql, m_nomesParametros);
}

void RecordSet::defineValorNoServidor(const QString &campo, const QString &sql, std::function<fb::Params()> valores)
{
    // The field's INSERT value becomes the subquery sql; valores gives that subquery's parameters
    // by position, in the order of its :names.
    m_valoresNoServidor.push_back({campo.toUpper(), sql, std::move(valores)});
}

void RecordSet::definePalpitePelasLinhas(const QString &campo)
{
    // Only fields already given a server value can be marked; the mark makes aplica try a number
    // guessed from the rows first and turn to the subquery on a duplicate key.
    for (ValorNoServidor &v : m_valoresNoServidor)
        if (v.campo == campo.toUpper())
            v.palpite = true;
}

QStringList RecordSet::comandosFixos() const
{
    // Without a table or declared fields nothing is prepared.
    if (m_tabela.isEmpty() || !m_camposPersistentes)
        return {};
    // As aplica() writes one new row alone: its INSERT and what it gives back.
    QStringList devolvidos;
    bool chave = false;
    for (const Campo &c : m_campos)
        if (c.gravado && c.tipo != TipoCampo::Bytes && c.tipo != TipoCampo::Memo) {
            devolvidos << c.nome;
            chave = chave || c.chave;
        }
    // Neither a row nor a parameter list is given: only the statement text is wanted, and with p
    // null the row is never read.
    QString sql = insercao(nullptr, temPalpite(), nullptr);
    // RETURNING and the count go on only when a key is among the returned fields, matching the
    // statements aplica sends in that case.
    if (chave) {
        sql += QStringLiteral(" RETURNING ") + devolvidos.join(QStringLiteral(", "));
        if (!m_sqlContagem.isEmpty()) {
            QStringList nomes;
            sql += QStringLiteral(", (%1) AS QV_CONTAGEM").arg(converteParametros(m_sqlContagem, nomes));
        }
    }
    return {sql};
}

void RecordSet::preparaComandos()
{
    const QStringList sqls = comandosFixos();
    // Passes the statement texts to the connection's prepara; nothing is sent when comandosFixos
    // is empty.
    if (!sqls.isEmpty())
        conexao().prepara(sqls);
}

bool RecordSet::temPalpite() const
{
    return std::any_of(m_valoresNoServidor.cbegin(), m_valoresNoServidor.cend(),
                       [](const ValorNoServidor &v) { return v.palpite; });
}

// Every gravado field is listed in field order. With p given, parameters are appended in the order
// of the marks, so the text and values always agree.
QString RecordSet::insercao(const Linha *l, bool palpite, fb::Params *p, const fb::Params &palpites) const
{
    // Every written field, null ones too: the text is the same whatever was
    // typed, so the statement prepared once serves every new row.
    QStringList nomes, marcas;
    int k = 0;
    for (int f = 0; f < m_campos.size(); ++f) {
        if (!m_campos[f].gravado)
            continue;
        const QString nome = m_campos[f].nome.toUpper();
        const auto servidor = std::find_if(m_valoresNoServidor.cbegin(), m_valoresNoServidor.cend(),
                                           [&](const ValorNoServidor &v) { return v.campo == nome; });
        nomes << m_campos[f].nome;
        // A server-valued field gets its subquery inline, with its parameters taken by position
        // from valores(); it gets a '?' only when guessing is on for this statement and for the
        // field.
        if (servidor != m_valoresNoServidor.cend() && !(palpite && servidor->palpite)) {
            QStringList nomesParametros;
            marcas << QStringLiteral("(%1)").arg(converteParametros(servidor->sql, nomesParametros));
            if (p) {
                const fb::Params valores = servidor->valores ? servidor->valores() : fb::Params();
                for (int n = 0; n < nomesParametros.size(); ++n)
                    p->append(valores.value(n));
            }
            continue;
        }
        marcas << QStringLiteral("?");
        if (p)
            p->append(servidor != m_valoresNoServidor.cend() ? palpites.value(k++) : l->valores[f]);
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(m_tabela, nomes.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
}

void RecordSet::defineCampo(const Campo &campo)
{
    // Declaring any field makes the list fixed: abre then requires each declared field among the
    // columns instead of building fields from them.
    m_camposPersistentes = true;
    m_campos.append(campo);
}

void RecordSet::defineCampos(const QVector<Campo> &campos)
{
    for (const Campo &c : campos)
        defineCampo(c);
}

void RecordSet::ajustaCampo(const QString &nome, const std::function<void(Campo &)> &ajuste)
{
    // The adjustment is kept to be applied again whenever abre builds fields from the columns, and
    // applied now when the field already exists.
    m_ajustesNomes.append(nome.toUpper());
    m_ajustes.append(ajuste);
    const int i = indiceCampo(nome);
    if (i >= 0)
        ajuste(m_campos[i]);
}

void RecordSet::setParametro(const QString &nome, const Value &valor)
{
    // Stored in upper case to match the names converteParametros collects; a name never set gives
    // a default Value in paramsEmOrdem.
    m_parametros.insert(nome.toUpper(), valor);
}

fb::Params RecordSet::paramsEmOrdem() const
{
    fb::Params p;
    for (const QString &n : m_nomesParametros)
        p.append(m_parametros.value(n));
    return p;
}

// A list as read and sorted, kept with the connection's attachment.
struct RecordSet::Guardada
{
    // The version read just before the rows; the copy is used only while a fresh version equals
    // it.
    QString versao;
    QVector<Campo> campos;
    std::vector<Linha> linhas;
    fb::RawRows brutas;
    QVector<int> mapaBrutas;
    bool preguicosa = false;
    QVector<int> ordem;
    std::vector<QCollatorSortKey> chavesTexto;
};

// m_sqlVersao holds alternative statements. The one that answered last time, kept on the
// connection, is tried first; on an error the next one is tried, unless it was the last or the
// connection is lost. Two columns 42 and 'X' from the second statement give "1|42|X"; a null shows
// as "-", and no row gives only the index.
QString RecordSet::leVersao()
{
    fb::Connection &c = conexao();
    const QString escolha = QStringLiteral("versao\n") + m_sqlVersao.join(QLatin1Char('\n'));
    const auto escolhida = std::static_pointer_cast<int>(c.guardado(escolha));
    for (int i = escolhida ? *escolhida : 0;; ++i) {
        fb::ResultSet v;
        try {
            v = c.select(m_sqlVersao.at(i));
        } catch (const fb::Error &) {
            if (i + 1 >= m_sqlVersao.size() || c.isLost())
                throw;
            continue;
        }
        if (!escolhida || *escolhida != i)
            c.guarda(escolha, std::make_shared<int>(i));
        // Which statement gave it is part of the version.
        QStringList partes{QString::number(i)};
        for (int k = 0; !v.isEmpty() && k < v.columns.size(); ++k)
            partes << (v.at(0, k).isNull() ? QStringLiteral("-") : v.at(0, k).toString());
        return partes.join(QLatin1Char('|'));
    }
}

void RecordSet::abre()
{
    // The version is read before the rows: a change committed in between
    // makes the kept rows newer than their version, never older.
    const bool guardavel = !m_sqlVersao.isEmpty() && m_nomesParametros.isEmpty();
    QString versao, chave;
    if (guardavel) {
        versao = leVersao();
        chave = QStringLiteral("lista\n%1\n%2\n%3").arg(objectName(), m_sql, m_campoOrdem);
        const auto g = std::static_pointer_cast<Guardada>(conexao().guardado(chave));
        // Same version: the kept state replaces the current one and no row is read.
        if (g && g->versao == versao) {
            if (aberto())
                fecha();
            m_incertas.clear();
            m_devolvida = -1;
            m_outrasMudaram = false;
            m_campos = g->campos;
            m_linhas = g->linhas;
            m_brutas = g->brutas;
            m_mapaBrutas = g->mapaBrutas;
            m_preguicosa = g->preguicosa;
            m_ordem = g->ordem;
            m_chavesTexto = g->chavesTexto;
            m_excluidas.clear();
            m_estado = Estado::Navegando;
            m_indiceOrdem = m_campoOrdem.isEmpty() ? -1 : indiceCampo(m_campoOrdem);
            m_atual = m_ordem.isEmpty() ? -1 : 0;
            emit dadosMudaram();
            emit estadoMudou();
            emit linhaMudou();
            return;
        }
    }
    // Rows are read before the ones shown are dropped: a read that fails (a
    // lost connection) leaves the record set as it was.
    fb::Cursor cursor = conexao().open(m_sqlPosicional, paramsEmOrdem());
    const QVector<fb::Column> &colunas = cursor.columns();
    QVector<int> mapa;  // field -> column
    QVector<Campo> campos = m_campos;
    // Each declared field must match a column's alias regardless of case; a missing one throws
    // before anything held is touched.
    if (m_camposPersistentes) {
        for (const Campo &c : campos) {
            int achou = -1;
            for (int i = 0; i < colunas.size(); ++i)
                if (colunas[i].alias.compare(c.nome, Qt::CaseInsensitive) == 0) {
                    achou = i;
                    break;
                }
            if (achou < 0)
                throw Erro(QStringLiteral("%1: campo '%2' não encontrado.").arg(objectName(), c.nome));
            mapa.append(achou);
        }
    } else {
        campos.clear();
        for (int i = 0; i < colunas.size(); ++i) {
            Campo c;
            c.nome = colunas[i].alias.toUpper();
            c.tipo = tipoDaColuna(colunas[i]);
            c.tamanho = c.tipo == TipoCampo::Texto ? int(colunas[i].length) : 0;
            campos.append(c);
            mapa.append(i);
        }
        for (int k = 0; k < m_ajustes.size(); ++k)
            for (Campo &c : campos)
                if (c.nome.compare(m_ajustesNomes[k], Qt::CaseInsensitive) == 0) {
                    m_ajustes[k](c);
                    break;
                }
    }
    std::vector<Linha> linhas;
    fb::RawRows brutas;
    // Rows nobody writes back are kept as fetched (a BLOB is read through
    // its transaction, so not those).
    const bool preguicosa = m_tabela.isEmpty() && cursor.rawKeepable();
    // Raw rows are normalized later, on every celula call, until materializa turns them into
    // Linhas.
    if (preguicosa) {
        cursor.fetchAll(brutas);
    } else {
        while (cursor.next()) {
            const QVector<Value> &v = cursor.values();
            Linha l;
            l.valores.reserve(campos.size());
            for (int f = 0; f < campos.size(); ++f)
                l.valores.append(normaliza(campos[f], v.at(mapa[f])));
            l.originais = l.valores;
            linhas.push_back(std::move(l));
        }
    }
    cursor.close();
    // Closing here emits the signals of an empty set before the new rows are put in place.
    if (aberto())
        fecha();
    m_incertas.clear();
    m_devolvida = -1;
    m_outrasMudaram = false;
    m_campos = std::move(campos);
    m_linhas = std::move(linhas);
    m_brutas = std::move(brutas);
    m_mapaBrutas = std::move(mapa);
    m_preguicosa = preguicosa;
    m_excluidas.clear();
    m_estado = Estado::Navegando;
    m_indiceOrdem = m_campoOrdem.isEmpty() ? -1 : indiceCampo(m_campoOrdem);
    // m_indiceOrdem and m_preguicosa must be set first: the sort reads its keys through celula.
    reconstroiOrdem();
    m_atual = m_ordem.isEmpty() ? -1 : 0;
    if (guardavel) {
        auto g = std::make_shared<Guardada>();
        g->versao = versao;
        g->campos = m_campos;
        g->linhas = m_linhas;
        g->brutas = m_brutas;
        g->mapaBrutas = m_mapaBrutas;
        g->preguicosa = m_preguicosa;
        g->ordem = m_ordem;
        g->chavesTexto = m_chavesTexto;
        conexao().guarda(chave, std::move(g));
    }
    emit dadosMudaram();
    emit estadoMudou();
    emit linhaMudou();
}

void RecordSet::releLinhaAtual(const QString &campoOrdemConsulta, const QString &sqlContagem)
{
    // Anything but a plain view of an unchanged list with declared fields is read again in full.
    if (!navegando() || vazio() || temAlteracoes() || !m_camposPersistentes) {
        abre();
        return;
    }
    // Raw rows are materialized because the current row is replaced in storage below.
    materializa();
    const int armazenada = m_ordem[m_atual];
    std::optional<QVector<Value>> lida;
    qint64 contagem = -1;
    // The row by its key, with the count when asked; false when it cannot be
    // told apart (no key): then everything was read again.
    const auto leLinha = [&]() -> bool {
        QStringList condicoes;
        QVector<Value> chaves;
        for (int f = 0; f < m_campos.size(); ++f)
            if (m_campos[f].chave && m_campos[f].gravado) {
                condicoes << QStringLiteral("X.%1 = :CHAVE_%2").arg(m_campos[f].nome).arg(chaves.size());
                chaves << m_linhas[size_t(armazenada)].valores[f];
            }
        if (condicoes.isEmpty()) {
            abre();
            return false;
        }
        QStringList nomes;
        const QString sql = converteParametros(
            QStringLiteral("SELECT X.*%3 FROM (\n%1\n) X WHERE %2")
                .arg(m_sql, condicoes.join(QStringLiteral(" AND ")),
                     sqlContagem.isEmpty() ? QString() : QStringLiteral(", (%1) AS QV_CONTAGEM").arg(sqlContagem)),
            nomes);
        fb::Params params;
        for (const QString &nome : nomes)
            params << (nome.startsWith(QStringLiteral("CHAVE_")) ? chaves.at(nome.mid(6).toInt())
                                                                 : m_parametros.value(nome));
        fb::Cursor cursor = conexao().open(sql, params);
        const QVector<fb::Column> &colunas = cursor.columns();
        QVector<int> mapa;
        for (const Campo &c : m_campos) {
            int achou = -1;
            for (int i = 0; i < colunas.size() && achou < 0; ++i)
                if (colunas[i].alias.compare(c.nome, Qt::CaseInsensitive) == 0)
                    achou = i;
            if (achou < 0)
                throw Erro(QStringLiteral("%1: campo '%2' não encontrado.").arg(objectName(), c.nome));
            mapa.append(achou);
        }
        // No row found leaves lida empty: the row is taken as gone from the result.
        if (cursor.next()) {
            QVector<Value> v;
            for (int f = 0; f < m_campos.size(); ++f)
                v.append(normaliza(m_campos[f], cursor.values().at(mapa[f])));
            lida = std::move(v);
            if (!sqlContagem.isEmpty())
                contagem = cursor.values().constLast().toInt();
        }
        cursor.close();
        return true;
    };
    // Only when this stored row is the one the last aplica brought back, and no count is asked or
    // the same count statement gave one.
    if (armazenada == m_devolvida
        && (sqlContagem.isEmpty() || (sqlContagem == m_sqlContagem && m_contagemDevolvida >= 0))) {
        // The apply's own request brought the row back (and the count).
        lida = m_linhas[size_t(armazenada)].valores;
        contagem = m_contagemDevolvida;
        m_devolvida = -1;
    } else {
        m_devolvida = -1;
        if (!leLinha())
            return;
    }
    const bool outras = m_outrasMudaram;
    m_outrasMudaram = false;
    // Either an insert fell back after a duplicate guess, or the rows held no longer match the
    // server's count: the full read follows, and then a row with the same key values becomes
    // current; without one the first row stays current.
    if (outras || (!sqlContagem.isEmpty() && (!lida || contagem != quantidade()))) {
        // Rows came or went elsewhere: the whole read, back on this row.
        abre();
        if (lida)
            for (int l = 0; l < quantidade(); ++l) {
                bool mesma = true;
                for (int f = 0; f < m_campos.size() && mesma; ++f)
                    if (m_campos[f].chave && valorNaLinha(l, f) != (*lida)[f])
                        mesma = false;
                if (mesma) {
                    vaiPara(l);
                    break;
                }
            }
        return;
    }

    // Otherwise only the current row changes: it is dropped when it is gone, or replaced with what
    // was read.
    int posicao = armazenada;
    if (!lida) {
        m_linhas.erase(m_linhas.begin() + armazenada);
        reconstroiOrdem();
        // The position steps back when the row was the last one; with no rows left it becomes -1.
        m_atual = std::min(m_atual, int(m_ordem.size()) - 1);
    } else {
        Linha l;
        l.valores = *lida;
        l.originais = *lida;
        m_linhas.erase(m_linhas.begin() + armazenada);
        const int f = campoOrdemConsulta.isEmpty() ? -1 : indiceCampo(campoOrdemConsulta);
        // partition_point takes storage as sorted by campoOrdemConsulta, as the query returned it:
        // numeric keys 1, 3 and 7 with a new value 5 put the row at position 2.
        if (f >= 0) {
            // Where a full read would have put it.
            const Campo &c = m_campos[f];
            const auto antes = [&](const Linha &outra) {
                if (indicePorTexto(c))
                    return textoDoValor(c, outra.valores[f]) < textoDoValor(c, l.valores[f]);
                return numerico(c, outra.valores[f]) < numerico(c, l.valores[f]);
            };
            posicao = int(std::partition_point(m_linhas.begin(), m_linhas.end(), antes) - m_linhas.begin());
        }
        m_linhas.insert(m_linhas.begin() + posicao, std::move(l));
        // Rebuilding with the new storage index keeps the reread row current.
        reconstroiOrdem(posicao);
    }
    emit dadosMudaram();
    emit linhaMudou();
}

void RecordSet::fecha()
{
    // Fields, SQL, parameters and sort field stay, so abre can run again straight away.
    m_incertas.clear();
    m_devolvida = -1;
    m_linhas.clear();
    m_brutas = {};
    m_mapaBrutas.clear();
    m_preguicosa = false;
    m_excluidas.clear();
    m_ordem.clear();
    m_chavesTexto.clear();
    m_atual = -1;
    m_novaLinha = false;
    m_estado = Estado::Fechado;
    emit dadosMudaram();
    emit estadoMudou();
    emit linhaMudou();
}

int RecordSet::indiceCampo(const QString &nome) const
{
    // The first field of that name regardless of case, or -1.
    for (int i = 0; i < m_campos.size(); ++i)
        if (m_campos[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const Campo &RecordSet::campo(const QString &nome) const
{
    const int i = indiceCampo(nome);
    if (i < 0)
        throw Erro(QStringLiteral("%1: campo '%2' não encontrado.").arg(objectName(), nome));
    return m_campos[i];
}

void RecordSet::exigeEstado(bool condicao, const char *operacao) const
{
    if (!condicao)
        throw Erro(QStringLiteral("%1: operação '%2' impossível no estado %3.")
                       .arg(objectName(), QString::fromLatin1(operacao), QString::fromLatin1(nomeEstado(m_estado))));
}

RecordSet::Linha &RecordSet::linhaAtual()
{
    // Throws when there is no current row; raw rows are materialized first because the reference
    // may be written through.
    if (m_atual < 0 || m_atual >= m_ordem.size())
        throw Erro(QStringLiteral("%1: não há registro atual.").arg(objectName()));
    materializa();
    return m_linhas[size_t(m_ordem[m_atual])];
}

const RecordSet::Linha &RecordSet::linhaAtual() const
{
    // Shares the non-const version, so even a read through it materializes raw rows.
    return const_cast<RecordSet *>(this)->linhaAtual();
}

void RecordSet::vaiPara(int linha)
{
    if (m_ordem.isEmpty())
        return;
    // An edit or insert is saved before moving; if grava throws, the position stays where it was.
    if (editandoOuInserindo())
        grava();
    // An index out of range goes to the nearest end: 100 in a list of five rows becomes 4.
    linha = std::clamp(linha, 0, int(m_ordem.size()) - 1);
    if (linha == m_atual)
        return;
    m_devolvida = -1;  // what the last apply brought back is not this row's any more
    m_atual = linha;
    emit linhaMudou();
}

Value RecordSet::valor(const QString &campo) const
{
    const int f = indiceCampo(campo);
    // An unknown field throws; with no current row the result is a default Value.
    if (f < 0)
        throw Erro(QStringLiteral("%1: campo '%2' não encontrado.").arg(objectName(), campo));
    if (m_atual < 0 || m_atual >= m_ordem.size())
        return {};
    return celula(m_ordem[m_atual], f);
}

Value RecordSet::valorNaLinha(int linha, int campo) const
{
    if (linha < 0 || linha >= m_ordem.size() || campo < 0 || campo >= m_campos.size())
        return {};
    return celula(m_ordem[linha], campo);
}

// armazenada is a storage index, not a display position; a raw row is normalized at each read.
Value RecordSet::celula(int armazenada, int campo) const
{
    if (m_preguicosa)
        return normaliza(m_campos[campo], m_brutas.value(armazenada, m_mapaBrutas.at(campo)));
    return m_linhas[size_t(armazenada)].valores.at(campo);
}

void RecordSet::materializa()
{
    // Every raw row becomes a Linha whose originais equal its values; storage indices do not move,
    // so m_ordem stays valid.
    if (!m_preguicosa)
        return;
    std::vector<Linha> linhas(size_t(m_brutas.size()));
    for (int i = 0; i < m_brutas.size(); ++i) {
        Linha &l = linhas[size_t(i)];
        l.valores.reserve(m_campos.size());
        for (int f = 0; f < m_campos.size(); ++f)
            l.valores.append(celula(i, f));
        l.originais = l.valores;
    }
    m_linhas = std::move(linhas);
    m_brutas = {};
    m_mapaBrutas.clear();
    m_preguicosa = false;
}

// The plain text of a value, also used as the sort key of text-indexed fields: dates as
// dd/MM/yyyy, decimals from fb::centsToString with its '.' turned into ',', bytes read as Latin-1.
QString RecordSet::textoDoValor(const Campo &c, const Value &v)
{
    if (v.isNull())
        return {};
    switch (c.tipo) {
    case TipoCampo::Data:
        return formatos::data(v.toDate());
    case TipoCampo::Decimal:
        return fb::centsToString(v.toCents()).replace(QLatin1Char('.'), QLatin1Char(','));
    case TipoCampo::Bytes:
        return QString::fromLatin1(v.toBytes());
    default:
        return v.toString();
    }
}

// An empty format falls back to plain text; a decimal with "###,##0.00" and 123450 cents shows
// "1.234,50". Bytes always show "(BLOB)".
QString RecordSet::exibicaoDoValor(const Campo &c, const Value &v, bool edicao)
{
    if (v.isNull())
        return {};
    const QString &formato = edicao ? c.formatoEdicao : c.formatoExibicao;
    switch (c.tipo) {
    case TipoCampo::Inteiro:
        return formato.isEmpty() ? QString::number(v.toInt()) : formatos::inteiro(formato, v.toInt());
    case TipoCampo::Decimal:
        return formato.isEmpty() ? textoDoValor(c, v) : formatos::centavos(formato, v.toCents());
    case TipoCampo::Bytes:
        return QStringLiteral("(BLOB)");
    default:
        return textoDoValor(c, v);
    }
}

QString RecordSet::textoExibicao(const QString &campo) const
{
    return exibicaoDoValor(this->campo(campo), valor(campo));
}

QString RecordSet::textoExibicaoNaLinha(int linha, int campo) const
{
    if (campo < 0 || campo >= m_campos.size())
        return {};
    return exibicaoDoValor(m_campos[campo], valorNaLinha(linha, campo));
}

QString RecordSet::textoEdicao(const QString &campo) const
{
    return exibicaoDoValor(this->campo(campo), valor(campo), true);
}

QString RecordSet::texto(const QString &campo) const
{
    return textoDoValor(this->campo(campo), valor(campo));
}

QString RecordSet::textoNaLinha(int linha, int campo) const
{
    if (campo < 0 || campo >= m_campos.size())
        return {};
    return textoDoValor(m_campos[campo], valorNaLinha(linha, campo));
}

Value RecordSet::valorDoTexto(const Campo &c, const QString &texto)
{
    // Empty text in any field gives a default Value rather than an empty string, and each kind of
    // field refuses text that does not suit it.
    switch (c.tipo) {
    case TipoCampo::Texto:
        return texto.isEmpty() ? Value() : Value(texto);
    case TipoCampo::Memo:
        return texto.isEmpty() ? Value() : Value::longText(texto);
    case TipoCampo::Inteiro: {
        if (texto.trimmed().isEmpty())
            return {};
        qint64 v = 0;
        if (formatos::leInteiro(texto, v) != formatos::Leitura::Ok)
            throw Erro(QStringLiteral("Atenção, valor inválido: \"%1\"! Informe somente números inteiros.")
                           .arg(texto.trimmed()));
        // The codes are INTEGER columns: a longer number (a bar code in a
        // code box) is refused here, not by the database in English.
        if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min())
            throw Erro(QStringLiteral("Atenção, valor inválido: \"%1\"! O número passa do maior permitido "
                                      "(2.147.483.647).")
                           .arg(texto.trimmed()));
        return Value::integer(v);
    }
    case TipoCampo::Decimal: {
        if (texto.trimmed().isEmpty())
            return {};
        qint64 cents = 0;
        switch (formatos::leCentavos(texto, cents)) {
        case formatos::Leitura::Ok:
            return Value::decimal(cents);
        case formatos::Leitura::Grande:
            throw Erro(QStringLiteral("Atenção, procedimento cancelado! Valor maior que o permitido (15 dígitos)."));
        case formatos::Leitura::Invalida:
            break;
        }
        throw Erro(QStringLiteral("Atenção, valor inválido: \"%1\"! Informe como 1.500,25 (ponto no milhar, "
                                  "vírgula nos centavos).")
                       .arg(texto.trimmed()));
    }
    case TipoCampo::Data: {
        QString t = texto;
        // An untouched date mask holds only its slashes and blanks, which count as empty.
        t.remove(QLatin1Char('/'));
        if (t.trimmed().isEmpty())
            return {};
        QDate d;
        if (!parseData(texto, d))
            throw Erro(QStringLiteral("Atenção, data inválida: \"%1\"!").arg(texto.trimmed()));
        return Value::date(d);
    }
    case TipoCampo::Bytes:
        return texto.isEmpty() ? Value() : Value::bytes(texto.toLatin1());
    case TipoCampo::Outro:
        return texto.isEmpty() ? Value() : Value(texto);
    }
    return {};
}

void RecordSet::setTexto(const QString &campo, const QString &texto)
{
    setValor(campo, valorDoTexto(this->campo(campo), texto));
}

bool RecordSet::diferentes(const Linha &l, int campo) const
{
    return l.valores.at(campo) != l.originais.at(campo);
}

void RecordSet::setValor(const QString &campo, const Value &valor)
{
    // Allowed only while editing or inserting, on a known field of the current row.
    exigeEstado(editandoOuInserindo(), "alterar campo");
    const int f = indiceCampo(campo);
    if (f < 0)
        throw Erro(QStringLiteral("%1: campo '%2' não encontrado.").arg(objectName(), campo));
    Linha &l = linhaAtual();
    // Normalized to the field's type before it is stored, so a text longer than tamanho is cut.
    const Value novo = normaliza(m_campos[f], valor);
    // Every assignment fires the field's change handlers, also one that
    // writes the value the field already holds (an empty code written over an
    // empty field still becomes all zeros).
    l.valores[f] = novo;
    const QString nome = m_campos[f].nome.toUpper();
    // A change handler may write the field again; nesting is bounded so that
    // two handlers writing each other's field cannot loop forever.
    if (m_profundidadeAlteracao > 16)
        throw Erro(QStringLiteral("%1: alterações encadeadas demais no campo '%2'.").arg(objectName(), nome));
    // The depth counter is restored on the way out even when a handler throws.
    ++m_profundidadeAlteracao;
    try {
        auto it = m_aoAlterar.find(nome);
        if (it != m_aoAlterar.end()) {
            // The handlers run over a copy, so one that adds or removes handlers cannot disturb
            // the loop.
            std::vector<Evento> copia = it.value();
            for (auto &e : copia)
                e(*this);
        }
    } catch (...) {
        --m_profundidadeAlteracao;
        throw;
    }
    --m_profundidadeAlteracao;
    // campoMudou follows the handlers, once they have all returned.
    emit campoMudou(nome);
}

int RecordSet::registraEntrega(std::function<void()> entrega)
{
    // Ids rise from m_proximaEntrega and are not reused, so removing one cannot affect another.
    const int id = m_proximaEntrega++;
    m_entregas.insert(id, std::move(entrega));
    return id;
}

void RecordSet::removeEntrega(int id)
{
    m_entregas.remove(id);
}

void RecordSet::atualizaRegistro()
{
    if (!editandoOuInserindo())
        return;
    // Runs only while editing or inserting, over a copy, so an entrega may remove itself.
    const auto entregas = m_entregas;
    for (const auto &e : entregas)
        e();
}

void RecordSet::dispara(std::vector<Evento> &eventos)
{
    // A copy for the same reason: a handler may register or remove others.
    std::vector<Evento> copia = eventos;
    for (auto &e : copia)
        e(*this);
}

void RecordSet::adiciona()
{
    // Raw rows are materialized before a row is added, and a row already being edited is saved
    // first.
    materializa();
    m_devolvida = -1;
    exigeEstado(aberto(), "incluir");
    if (editandoOuInserindo())
        grava();
    Linha l;
    l.valores.resize(m_campos.size());
    l.originais.resize(m_campos.size());
    l.situacao = Situacao::Inserida;
    // The new row goes to the end of storage and of the order, unsorted until grava places it.
    m_linhas.push_back(std::move(l));
    m_ordem.append(int(m_linhas.size()) - 1);
    // An empty key is appended so m_chavesTexto stays indexed by storage position.
    if (m_indiceOrdem >= 0 && indicePorTexto(m_campos[m_indiceOrdem]))
        m_chavesTexto.push_back(m_collator.sortKey(QString()));
    m_atual = int(m_ordem.size()) - 1;
    m_novaLinha = true;
    m_estado = Estado::Inserindo;
    emit dadosMudaram();
    emit estadoMudou();
    emit linhaMudou();
    try {
        // The depois-inserir handlers run after the row is shown; if one throws, the row is
        // removed and the error passes on.
        dispara(m_depoisInserir);
    } catch (...) {
        // A new record whose start failed is not kept.
        cancela();
        throw;
    }
    emit linhaMudou();
}

void RecordSet::edita()
{
    materializa();
    m_devolvida = -1;
    exigeEstado(aberto(), "alterar");
    // Already editing or inserting: returns without firing the handlers again.
    if (editandoOuInserindo())
        return;
    exigeEstado(!vazio(), "alterar sem registro");
    // A copy of the values for cancela to restore.
    m_antesDaEdicao = linhaAtual().valores;
    m_estado = Estado::Editando;
    emit estadoMudou();
    dispara(m_depoisEditar);
    emit linhaMudou();
}

void RecordSet::grava()
{
    exigeEstado(editandoOuInserindo(), "gravar");
    // The order matters: entregas bring in what was typed, the antes-gravar handlers run, then
    // required fields are checked; a throw leaves the row still in edit.
    atualizaRegistro();
    dispara(m_antesGravar);
    Linha &l = linhaAtual();
    for (int f = 0; f < m_campos.size(); ++f)
        if (m_campos[f].obrigatorio && l.valores[f].isNull())
            throw Erro(QStringLiteral("O campo '%1' precisa de um valor.").arg(m_campos[f].nome));
    // An edited row becomes Modificada only when some value differs from its originals; an
    // inserted row stays Inserida until aplica.
    if (m_estado == Estado::Editando && l.situacao == Situacao::Inalterada) {
        bool mudou = false;
        for (int f = 0; f < m_campos.size() && !mudou; ++f)
            mudou = diferentes(l, f);
        if (mudou)
            l.situacao = Situacao::Modificada;
    }
    m_novaLinha = false;
    m_antesDaEdicao.clear();
    m_estado = Estado::Navegando;
    // The saved row is sorted into place and stays current.
    if (m_indiceOrdem >= 0)
        reconstroiOrdem(m_ordem[m_atual]);
    emit dadosMudaram();
    emit estadoMudou();
    emit linhaMudou();
}

void RecordSet::cancela()
{
    if (!editandoOuInserindo())
        return;
    // A new row is removed from storage entirely; an edit gets its values back while its situation
    // stays as it was.
    if (m_estado == Estado::Inserindo && m_novaLinha) {
        const int armazenada = m_ordem[m_atual];
        m_incertas.clear();  // storage positions move
        m_linhas.erase(m_linhas.begin() + armazenada);
        m_novaLinha = false;
        m_estado = Estado::Navegando;
        reconstroiOrdem();
        m_atual = m_ordem.isEmpty() ? -1 : std::min(m_atual, int(m_ordem.size()) - 1);
    } else {
        linhaAtual().valores = m_antesDaEdicao;
        m_antesDaEdicao.clear();
        m_estado = Estado::Navegando;
    }
    emit dadosMudaram();
    emit estadoMudou();
    emit linhaMudou();
}

void RecordSet::exclui()
{
    materializa();
    m_devolvida = -1;
    exigeEstado(aberto(), "excluir");
    // While inserting, deleting only cancels the new row; an edit is cancelled before its row is
    // deleted.
    if (m_estado == Estado::Inserindo) {
        cancela();
        return;
    }
    if (m_estado == Estado::Editando)
        cancela();
    exigeEstado(!vazio(), "excluir sem registro");
    const int armazenada = m_ordem[m_atual];
    Linha l = std::move(m_linhas[size_t(armazenada)]);
    m_linhas.erase(m_linhas.begin() + armazenada);
    // A row inserted and never applied simply disappears.
    if (l.situacao != Situacao::Inserida)
        m_excluidas.push_back({std::move(l), armazenada});
    reconstroiOrdem();
    // The row after the deleted one becomes current, or the new last row when the last one went.
    m_atual = m_ordem.isEmpty() ? -1 : std::min(m_atual, int(m_ordem.size()) - 1);
    emit dadosMudaram();
    emit estadoMudou();
    emit linhaMudou();
}

void RecordSet::retomaInsercao()
{
    // Resumes a row added and saved but never applied, which cancela then removes again.
    exigeEstado(navegando() && linhaAtualNova(), "retomar inclusão");
    m_novaLinha = true;
    m_antesDaEdicao.clear();
    m_estado = Estado::Inserindo;
    emit estadoMudou();
    emit linhaMudou();
}

bool RecordSet::linhaAtualNova() const
{
    // Raw rows never include inserted ones, and testing m_preguicosa first keeps linhaAtual from
    // materializing them.
    return !m_preguicosa && m_atual >= 0 && m_atual < m_ordem.size() && linhaAtual().situacao == Situacao::Inserida;
}

void RecordSet::limitaAtual()
{
    if (m_ordem.isEmpty())
        m_atual = -1;
    else
        m_atual = std::clamp(m_atual, 0, int(m_ordem.size()) - 1);
}

void RecordSet::descartaNaoEncontrados()
{
    materializa();
    m_devolvida = -1;
    m_incertas.clear();
    if (editandoOuInserindo())
        cancela();
    // Deletions and rows that aplica found missing are dropped for good.
    std::erase_if(m_excluidas, [](const Excluida &e) { return e.linha.naoEncontrada; });
    const int armazenadaAtual = (m_atual >= 0 && m_atual < m_ordem.size()) ? m_ordem[m_atual] : -1;
    int novaAtual = -1;
    std::vector<Linha> ficam;
    ficam.reserve(m_linhas.size());
    for (int i = 0; i < int(m_linhas.size()); ++i) {
        // The current row moves to the next kept one: in storage rows 0, 1 and 2 with row 1
        // missing, the old row 2, now at 1, becomes current.
        if (m_linhas[size_t(i)].naoEncontrada) {
            if (i == armazenadaAtual)  // its neighbour becomes current
                novaAtual = int(ficam.size());
            continue;
        }
        if (i == armazenadaAtual)
            novaAtual = int(ficam.size());
        ficam.push_back(std::move(m_linhas[size_t(i)]));
    }
    m_linhas = std::move(ficam);
    m_naoEncontrados = 0;
    reconstroiOrdem();
    m_atual = novaAtual;
    // A storage index is turned into its display position; past the end, limitaAtual moves it to
    // the last row.
    if (novaAtual >= 0 && novaAtual < int(m_linhas.size()))
        m_atual = int(m_ordem.indexOf(novaAtual));
    limitaAtual();
    emit dadosMudaram();
    emit estadoMudou();
    emit linhaMudou();
}

int RecordSet::alteracoesPendentes() const
{
    // Each deletion counts once, as does each row inserted or modified.
    int n = int(m_excluidas.size());
    for (const Linha &l : m_linhas)
        if (l.situacao != Situacao::Inalterada)
            ++n;
    return n;
}

bool RecordSet::temAlteracoes() const
{
    return alteracoesPendentes() > 0;
}

int RecordSet::aplica(int maxErros)
{
    // A pending edit is saved first, so it is written with the rest.
    if (editandoOuInserindo())
        grava();
    if (!temAlteracoes())
        return 0;
    if (m_tabela.isEmpty())
        throw Erro(QStringLiteral("%1: não há tabela para gravar as alterações.").arg(objectName()));
    QVector<int> chaves;
    for (int f = 0; f < m_campos.size(); ++f)
        if (m_campos[f].chave)
            chaves.append(f);
    // Deletes and updates find their rows by the key fields, so at least one is required.
    if (chaves.isEmpty())
        throw Erro(QStringLiteral("%1: não há campo chave para localizar o registro.").arg(objectName()));

    // Appends the key values in the same order as the '?'; callers pass originais, so a changed
    // key still finds the stored row.
    auto ondeChave = [&](const QVector<Value> &valores, fb::Params &p) {
        QStringList partes;
        for (int f : chaves) {
            partes << m_campos[f].nome + QStringLiteral(" = ?");
            p.append(valores[f]);
        }
        return partes.join(QStringLiteral(" AND "));
    };

    m_ultimoErro.clear();
    m_naoEncontrados = 0;
    m_devolvida = -1;
    for (Excluida &e : m_excluidas)
        e.linha.naoEncontrada = false;
    for (Linha &l : m_linhas)
        l.naoEncontrada = false;
    // A negative limit tolerates any number of refusals.
    const int limite = maxErros < 0 ? std::numeric_limits<int>::max() : maxErros;
    int recusadas = 0;

    // Each write gives back the stored fields (what the database made of
    // them) in its own request: RETURNING, where counting the rows affected
    // would ask the server once more. Blobs stay as sent: reading one back
    // costs requests of its own. A key field back null: no row was found.
    QVector<int> devolvidos;
    for (int f = 0; f < m_campos.size(); ++f)
        if (m_campos[f].gravado && m_campos[f].tipo != TipoCampo::Bytes && m_campos[f].tipo != TipoCampo::Memo)
            devolvidos.append(f);
    // With no key among the returned fields, a statement counts as found when it affects a row.
    int chaveDevolvida = -1;  // where the first key field comes back
    for (int k = 0; k < devolvidos.size() && chaveDevolvida < 0; ++k)
        if (m_campos[devolvidos[k]].chave)
            chaveDevolvida = k;
    QStringList nomesDevolvidos;
    for (int f : devolvidos)
        nomesDevolvidos << m_campos[f].nome;
    // One row written alone brings the count of setSqlContagem along.
    int sozinha = -1;
    // Only when exactly one row changed and nothing was deleted.
    if (m_excluidas.empty() && alteracoesPendentes() == 1)
        for (size_t i = 0; i < m_linhas.size(); ++i)
            if (m_linhas[i].situacao != Situacao::Inalterada)
                sozinha = int(i);
    // The count's parameters go after the statement's own, since RETURNING ends the text.
    auto retorno = [&](size_t linha, fb::Params &p) {
        QString r = QStringLiteral(" RETURNING ") + nomesDevolvidos.join(QStringLiteral(", "));
        if (int(linha) == sozinha && !m_sqlContagem.isEmpty()) {
            QStringList nomes;
            r += QStringLiteral(", (%1) AS QV_CONTAGEM").arg(converteParametros(m_sqlContagem, nomes));
            for (const QString &n : nomes)
                p.append(m_parametros.value(n));
        }
        return r;
    };
    std::vector<QVector<Value>> devolvidas(m_linhas.size());
    // Guessed numbers: the highest the stored rows here hold (deleted ones
    // too, still in the table until this apply) plus one, one more per new row.
    QHash<int, qint64> proximoPalpite;
    // Rows stored 3 and 8 with 10 deleted give a guess of 11 for the first new row and 12 for the
    // next; inserted rows have no stored value and are skipped.
    for (const ValorNoServidor &v : m_valoresNoServidor) {
        const int f = indiceCampo(v.campo);
        if (!v.palpite || f < 0)
            continue;
        qint64 maior = 0;
        for (const Linha &l : m_linhas)
            if (l.situacao != Situacao::Inserida && !l.originais[f].isNull())
                maior = std::max(maior, l.originais[f].toInt());
        for (const Excluida &e : m_excluidas)
            if (!e.linha.originais[f].isNull())
                maior = std::max(maior, e.linha.originais[f].toInt());
        proximoPalpite[f] = maior + 1;
    }
    m_outrasMudaram = false;

    fb::Transaction t = conexao().begin();
    // Each statement is undone alone when it fails; the others stay in the transaction.
    auto executa = [&](const QString &sql, const fb::Params &p, bool *naoEncontrada = nullptr,
                       QVector<Value> *devolvida = nullptr, bool *duplicada = nullptr) {
        // An insert gives no naoEncontrada and is always found once it runs; an update or delete
        // with RETURNING is found only when the key comes back not null.
        try {
            bool achou = true;
            if (chaveDevolvida < 0) {
                achou = t.execute(sql, p) > 0;
            } else {
                QVector<Value> linha = t.executeReturning(sql, p);
                achou = naoEncontrada == nullptr || (linha.size() > chaveDevolvida && !linha[chaveDevolvida].isNull());
                if (devolvida)
                    *devolvida = std::move(linha);
            }
            if (!achou) {
                ++recusadas;
                ++m_naoEncontrados;
                if (naoEncontrada)
                    *naoEncontrada = true;
                m_ultimoErro = QStringLiteral("Registro não encontrado ou alterado por outro usuário.");
                return false;
            }
            return true;
        } catch (const fb::Error &e) {
            // Not a refusal: nothing can be written until the link is back.
            if (e.isConnectionLost())
                throw;
            // A guessed number another station took is tried again, not refused.
            if (duplicada && e.isDuplicateKey()) {
                *duplicada = true;
                return false;
            }
            ++recusadas;
            m_ultimoErro = e.message();
            return false;
        }
    };

    std::vector<bool> exclusaoGravada(m_excluidas.size(), false);
    std::vector<bool> linhaGravada(m_linhas.size(), false);
    // Deletions are written first, then rows in storage order; both loops stop once refusals pass
    // the limit.
    for (size_t i = 0; i < m_excluidas.size() && recusadas <= limite; ++i) {
        fb::Params p;
        const QString onde = ondeChave(m_excluidas[i].linha.originais, p);
        QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_tabela, onde);
        if (chaveDevolvida >= 0)
            sql += QStringLiteral(" RETURNING ") + nomesDevolvidos.join(QStringLiteral(", "));
        exclusaoGravada[i] = executa(sql, p, &m_excluidas[i].linha.naoEncontrada);
    }
    for (size_t i = 0; i < m_linhas.size() && recusadas <= limite; ++i) {
        Linha &l = m_linhas[i];
        if (l.situacao == Situacao::Inserida) {
            bool duplicada = false;
            // A guessed insert is tried first; a duplicate key is not counted as a refusal and
            // sends the same row again with the server's subquery.
            if (temPalpite()) {
                fb::Params palpites;
                for (const ValorNoServidor &v : m_valoresNoServidor)
                    if (v.palpite) {
                        const int f = indiceCampo(v.campo);
                        palpites.append(f >= 0 && m_campos[f].gravado ? Value::integer(proximoPalpite[f]++) : Value());
                    }
                fb::Params p;
                QString sql = insercao(&l, true, &p, palpites);
                if (chaveDevolvida >= 0)
                    sql += retorno(i, p);
                linhaGravada[i] = executa(sql, p, nullptr, &devolvidas[i], &duplicada);
                if (!duplicada)
                    continue;
                // Another station stored that number meanwhile: the server
                // works out the one free, and the rows here are stale.
                m_outrasMudaram = true;
            }
            fb::Params p;
            QString sql = insercao(&l, false, &p);
            if (chaveDevolvida >= 0)
                sql += retorno(i, p);
            linhaGravada[i] = executa(sql, p, nullptr, &devolvidas[i]);
        } else if (l.situacao == Situacao::Modificada) {
            QStringList sets;
            fb::Params p;
            for (int f = 0; f < m_campos.size(); ++f) {
                if (!m_campos[f].gravado || !diferentes(l, f))
                    continue;
                sets << m_campos[f].nome + QStringLiteral(" = ?");
                p.append(l.valores[f]);
            }
            // Only fields that are not written changed: nothing is sent, and the row counts as
            // written.
            if (sets.isEmpty()) {
                linhaGravada[i] = true;
                continue;
            }
            const QString onde = ondeChave(l.originais, p);
            QString sql =
                QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(m_tabela, sets.join(QStringLiteral(", ")), onde);
            if (chaveDevolvida >= 0)
                sql += retorno(i, p);
            linhaGravada[i] = executa(sql, p, &l.naoEncontrada, &devolvidas[i]);
        }
    }
    // Rolled back with every change still cached, so aplica can be called again.
    if (recusadas > limite) {
        t.rollback();
        return recusadas;
    }
    // Cleared before the commit, so it holds only rows of this transaction.
    m_incertas.clear();
    try {
        t.commit();
    } catch (const fb::Error &e) {
        // Only a lost connection makes rows uncertain; any other commit error passes on with the
        // caches unchanged.
        if (e.isConnectionLost())
            for (size_t i = 0; i < m_linhas.size(); ++i)
                if (linhaGravada[i] && (m_linhas[i].situacao == Situacao::Inserida
                                        || m_linhas[i].situacao == Situacao::Modificada)) {
                    // What the INSERT gave back is what the commit would
                    // store, a code the server worked out included: the
                    // row is looked for by it, not by the code shown.
                    QVector<Value> enviados = m_linhas[i].valores;
                    const QVector<Value> &d = devolvidas[i];
                    if (d.size() >= devolvidos.size())
                        for (int k = 0; k < devolvidos.size(); ++k)
                            enviados[devolvidos[k]] = normaliza(m_campos[devolvidos[k]], d[k]);
                    m_incertas.push_back({int(i), enviados});
                }
        throw;
    }
    // What was written becomes the new original state; a refused change stays cached.
    std::vector<Excluida> recusadasExclusao;
    for (size_t i = 0; i < m_excluidas.size(); ++i)
        if (!exclusaoGravada[i])
            recusadasExclusao.push_back(std::move(m_excluidas[i]));
    // Deletions that were written are dropped; refused ones stay for the next aplica.
    m_excluidas = std::move(recusadasExclusao);
    bool mudou = false;
    for (size_t i = 0; i < m_linhas.size(); ++i) {
        Linha &l = m_linhas[i];
        // A refused row keeps its values and situation for another attempt.
        if (l.situacao != Situacao::Inalterada && !linhaGravada[i])
            continue;
        const QVector<Value> &d = devolvidas[i];
        // Only rows that came back with every field take the stored values; an unchanged row has
        // none to take.
        if (d.size() >= devolvidos.size()) {
            // What the database stored, as a read would give it.
            for (int k = 0; k < devolvidos.size(); ++k) {
                const Value v = normaliza(m_campos[devolvidos[k]], d[k]);
                if (l.valores[devolvidos[k]] != v) {
                    l.valores[devolvidos[k]] = v;
                    mudou = true;
                }
            }
            // The count is the extra value after the returned fields; during an INSERT it does not
            // include the new row, so 41 counted becomes 42.
            if (int(i) == sozinha) {
                m_devolvida = sozinha;
                // The count comes from inside the write: an INSERT's does not
                // see the row it stores yet.
                m_contagemDevolvida = d.size() > devolvidos.size()
                                          ? d.constLast().toInt() + (l.situacao == Situacao::Inserida ? 1 : 0)
                                          : -1;
            }
        }
        l.originais = l.valores;
        l.situacao = Situacao::Inalterada;
    }
    // The order is rebuilt only when a returned value differs from what was held, keeping the
    // current row.
    if (mudou) {
        reconstroiOrdem(m_atual >= 0 && m_atual < m_ordem.size() ? m_ordem[m_atual] : -1);
        emit dadosMudaram();
        emit linhaMudou();
    }
    return recusadas;
}

int RecordSet::confirmaAplicacaoIncerta()
{
    // Called after the link returns: each uncertain row is looked for by the key values sent.
    if (m_incertas.empty())
        return 0;
    int confirmadas = 0;
    QVector<int> chaves, gravados;
    for (int f = 0; f < m_campos.size(); ++f) {
        if (m_campos[f].chave)
            chaves.append(f);
        if (m_campos[f].gravado)
            gravados.append(f);
    }
    QStringList nomes;
    for (int f : gravados)
        nomes << m_campos[f].nome;
    const std::vector<Incerta> incertas = m_incertas;
    bool codigoMudou = false;
    for (const Incerta &inc : incertas) {
        // Rows no longer at that storage index, or no longer pending, are skipped.
        if (inc.armazenada < 0 || inc.armazenada >= int(m_linhas.size()))
            continue;
        Linha &l = m_linhas[size_t(inc.armazenada)];
        if (l.situacao != Situacao::Inserida && l.situacao != Situacao::Modificada)
            continue;
        const bool nova = l.situacao == Situacao::Inserida;
        QStringList onde;
        fb::Params p;
        for (int f : chaves) {
            onde << m_campos[f].nome + QStringLiteral(" = ?");
            p.append(inc.enviados[f]);
        }
        const fb::ResultSet r = conexao().select(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                                     .arg(nomes.join(QStringLiteral(", ")), m_tabela,
                                                          onde.join(QStringLiteral(" AND "))),
                                                 p);
        // Nothing under that key: the row was not stored and stays pending.
        if (r.isEmpty())
            continue;
        // Another station's row under the same key is not this one: every
        // value sent must be there.
        bool igual = true;
        for (int k = 0; k < gravados.size() && igual; ++k) {
            const int f = gravados[k];
            if (!inc.enviados[f].isNull())
                igual = normaliza(m_campos[f], r.at(0, k)) == inc.enviados[f];
        }
        if (!igual)
            continue;
        // A code the server gave replaces the one shown at "Novo".
        for (const ValorNoServidor &v : m_valoresNoServidor) {
            const int f = indiceCampo(v.campo);
            if (f >= 0 && l.valores[f] != inc.enviados[f]) {
                l.valores[f] = inc.enviados[f];
                codigoMudou = true;
            }
        }
        ++confirmadas;
        l.originais = inc.enviados;
        l.situacao = Situacao::Inalterada;
        const bool atual = m_atual >= 0 && m_atual < m_ordem.size() && m_ordem[m_atual] == inc.armazenada;
        // Editing a row whose change was stored: cancelling now goes back to what was stored.
        if (atual && !nova && m_estado == Estado::Editando) {
            // A change stored before the link broke: cancelling what is
            // typed now goes back to it, not to the row before it.
            m_antesDaEdicao = inc.enviados;
        } else if (atual && m_estado == Estado::Inserindo) {
            // What is typed now is a change of the stored row.
            m_novaLinha = false;
            m_antesDaEdicao = inc.enviados;
            m_estado = Estado::Editando;
        } else if (!(atual && m_estado == Estado::Editando) && l.valores != l.originais) {
            l.situacao = Situacao::Modificada;
        }
    }
    m_incertas.clear();
    if (codigoMudou) {
        reconstroiOrdem(m_atual >= 0 && m_atual < m_ordem.size() ? m_ordem[m_atual] : -1);
        emit dadosMudaram();
        emit linhaMudou();
    }
    // Emitted even when nothing was confirmed, since m_incertas was emptied.
    emit estadoMudou();
    return confirmadas;
}

void RecordSet::cancelaAlteracoes()
{
    // Raw rows are materialized and any edit cancelled before the cache is rolled back.
    materializa();
    m_devolvida = -1;
    m_incertas.clear();
    if (editandoOuInserindo())
        cancela();
    int armazenadaAtual = (m_atual >= 0 && m_atual < m_ordem.size()) ? m_ordem[m_atual] : -1;
    std::vector<Linha> novas;
    novas.reserve(m_linhas.size() + m_excluidas.size());
    // Deleted rows go back where they were; inserted rows vanish.
    std::vector<Excluida> exc = std::move(m_excluidas);
    m_excluidas.clear();
    // The row deleted last is the one the user chose: it is current again.
    int ultimaExcluida = -1;
    // Deletions go back in reverse order, so each recorded position matches storage as it was when
    // its row was deleted: deleting B at 1 and then A at 0 restores A at 0 and B at 1.
    for (auto it = exc.rbegin(); it != exc.rend(); ++it) {
        const int pos = std::clamp(it->posicao, 0, int(m_linhas.size()));
        m_linhas.insert(m_linhas.begin() + pos, std::move(it->linha));
        // The position of the last row deleted and the current storage index both shift when a row
        // is put back at or before them.
        if (ultimaExcluida < 0)
            ultimaExcluida = pos;
        else if (pos <= ultimaExcluida)
            ++ultimaExcluida;
        if (armazenadaAtual >= pos)
            ++armazenadaAtual;
    }
    if (ultimaExcluida >= 0)
        armazenadaAtual = ultimaExcluida;
    int novaAtual = -1;
    for (int i = 0; i < int(m_linhas.size()); ++i) {
        Linha &l = m_linhas[size_t(i)];
        // Inserted rows are dropped; all others get their original values back.
        if (l.situacao == Situacao::Inserida)
            continue;
        l.valores = l.originais;
        l.situacao = Situacao::Inalterada;
        if (i == armazenadaAtual)
            novaAtual = int(novas.size());
        novas.push_back(std::move(l));
    }
    m_linhas = std::move(novas);
    // With -1 the current position is left as it was and limitaAtual brings it into range.
    reconstroiOrdem(novaAtual);
    // The current row may have been a new one that is gone now.
    limitaAtual();
    emit dadosMudaram();
    emit estadoMudou();
    emit linhaMudou();
}

void RecordSet::reconstroiOrdem(int manterArmazenada)
{
    // Starts from storage order; a stable sort keeps equal keys in the order the query gave.
    const int n = armazenadas();
    m_ordem.resize(n);
    for (int i = 0; i < n; ++i)
        m_ordem[i] = i;
    // Text keys are rebuilt by storage index for localizaProximo.
    m_chavesTexto.clear();
    if (m_indiceOrdem >= 0) {
        const Campo &c = m_campos[m_indiceOrdem];
        const int f = m_indiceOrdem;
        if (indicePorTexto(c)) {
            m_chavesTexto.reserve(size_t(n));
            for (int i = 0; i < n; ++i)
                m_chavesTexto.push_back(m_collator.sortKey(textoDoValor(c, celula(i, f))));
            std::stable_sort(m_ordem.begin(), m_ordem.end(), [this](int a, int b) {
                return m_chavesTexto[size_t(a)].compare(m_chavesTexto[size_t(b)]) < 0;
            });
        } else {
            std::vector<qint64> k(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                k[size_t(i)] = numerico(c, celula(i, f));
            std::stable_sort(m_ordem.begin(), m_ordem.end(),
                             [&k](int a, int b) { return k[size_t(a)] < k[size_t(b)]; });
        }
    }
    // -1 leaves m_atual alone; a storage index missing from the order gives -1.
    if (manterArmazenada >= 0)
        m_atual = int(m_ordem.indexOf(manterArmazenada));
}

void RecordSet::ordenaPor(const QString &campo)
{
    int anterior = (m_atual >= 0 && m_atual < m_ordem.size()) ? m_ordem[m_atual] : -1;
    if (campo.isEmpty()) {
        m_campoOrdem.clear();
        m_indiceOrdem = -1;
    } else {
        const int f = indiceCampo(campo);
        // Before abre an unknown name is accepted, since abre looks the field up again from
        // m_campoOrdem.
        if (f < 0 && aberto())
            throw Erro(QStringLiteral("%1: campo '%2' não encontrado.").arg(objectName(), campo));
        m_campoOrdem = campo.toUpper();
        m_indiceOrdem = f;
    }
    if (!aberto())
        return;
    // A pending edit is saved before the rows are sorted.
    if (editandoOuInserindo())
        grava();
    reconstroiOrdem(anterior);
    emit dadosMudaram();
    emit linhaMudou();
}

// Binary search in the current order for the first row not before the text, which requires a sort
// field.
bool RecordSet::localizaProximo(const QString &texto)
{
    if (m_indiceOrdem < 0)
        throw Erro(QStringLiteral("%1: não há índice para a busca.").arg(objectName()));
    if (m_ordem.isEmpty())
        return false;
    const Campo &c = m_campos[m_indiceOrdem];
    int pos = 0;
    // Text compares by collator keys, so "Ma" lands on the first row from "Ma" on; other fields
    // parse the text as the field's type, and an empty text goes to the first row.
    if (indicePorTexto(c)) {
        const QCollatorSortKey alvo = m_collator.sortKey(texto);
        auto it = std::lower_bound(m_ordem.begin(), m_ordem.end(), 0, [&](int armazenada, int) {
            return m_chavesTexto[size_t(armazenada)].compare(alvo) < 0;
        });
        pos = int(it - m_ordem.begin());
    } else {
        if (texto.trimmed().isEmpty()) {
            pos = 0;
        } else {
            const Value alvoValor = valorDoTexto(c, texto);  // throws when it does not suit
            const qint64 alvo = numerico(c, alvoValor);
            const int f = m_indiceOrdem;
            auto it = std::lower_bound(m_ordem.begin(), m_ordem.end(), alvo, [&](int armazenada, qint64 v) {
                return numerico(c, celula(armazenada, f)) < v;
            });
            pos = int(it - m_ordem.begin());
        }
    }
    const bool achou = pos < m_ordem.size();
    // Past the last row, the last row becomes current and the result is false.
    if (!achou)
        pos = int(m_ordem.size()) - 1;
    if (pos != m_atual) {
        m_atual = pos;
        emit linhaMudou();
    }
    return achou;
}

int RecordSet::linhaDoValor(int campo, const Value &valor) const
{
    // A linear scan: the display position of the first row whose value equals the normalized one,
    // or -1.
    if (campo < 0 || campo >= m_campos.size())
        return -1;
    const Value alvo = normaliza(m_campos[campo], valor);
    for (int i = 0; i < m_ordem.size(); ++i)
        if (celula(m_ordem[i], campo) == alvo)
            return i;
    return -1;
}

bool RecordSet::localiza(const QString &campo, const Value &valor)
{
    const int f = indiceCampo(campo);
    // An unknown field gives false rather than an error; a match is reached through vaiPara.
    if (f < 0)
        return false;
    const Value alvo = normaliza(m_campos[f], valor);
    for (int i = 0; i < m_ordem.size(); ++i)
        if (celula(m_ordem[i], f) == alvo) {
            vaiPara(i);
            return true;
        }
    return false;
}

} // namespace dados

/*
 * Builds, from a module declaration, the record sets a maintenance window works with: the record
 * being edited, the search list, a scratch set for lookups, and one set per declared list, plus a
 * by-code set for lists that declare one. Missing statements are filled in first: the record's
 * SELECT from its stored fields keyed on :UM, and a next-code query taking the code column's
 * maximum. Hooks on the edited record stamp who inserted or changed it and give a new record its
 * code, read before saving or worked out by the server inside the INSERT. abreRegistro reads one
 * record by key and puts the previous key back when the read fails.
 */
#include "maintenance/ModuloDados.h"

#include "app/uTotal.h"

namespace manutencao {

// The statement has no WHERE, so the list reads every row of the table, code column first and name
// second.
DeclaracaoLista lista(const QString &nome, const QString &tabela, const QString &campoCodigo,
                      const QString &campoNome)
{
    return {nome,
            {QStringLiteral("SELECT"), QStringLiteral(" A.%1,").arg(campoCodigo), QStringLiteral(" A.%1").arg(campoNome),
             QStringLiteral("FROM"), QStringLiteral(" %1 A").arg(tabela)},
            campoCodigo,
            campoNome,
            {}};
}

DeclaracaoLista listaSobDemanda(const QString &nome, const QString &tabela, const QString &campoCodigo,
                                const QString &campoNome)
{
    DeclaracaoLista l = lista(nome, tabela, campoCodigo, campoNome);
    // The same statement narrowed to one code, kept apart so that a single row can be read by its
    // code.
    l.sqlPorCodigo = l.sql + QStringList{QStringLiteral("WHERE"), QStringLiteral(" A.%1 = :CODIGO").arg(campoCodigo)};
    // The table's rows summed up: a row added, removed or changed (here or
    // at another station) changes the count or the sum of the versions
    // (each row's version is the number of the transaction that last wrote
    // it), and the engine works them out without sending a row.
    l.sqlVersao = QStringList{QStringLiteral("SELECT COUNT(*), SUM(A.RDB$RECORD_VERSION) FROM %1 A").arg(tabela)};
    return l;
}


using dados::RecordSet;
using fb::Value;

// Pads a text value on the left with zeros to the field's size, e.g. "42" in a field of size 5
// becomes "00042"; a field with no size, or a value already at its size or longer, is left as it
// is.
void completaCodigo(RecordSet &rs, const QString &campo)
{
    const dados::Campo &c = rs.campo(campo);
    const QString t = rs.texto(campo);
    if (c.tamanho > 0 && t.size() < c.tamanho)
        rs.setValor(campo, Value(t.rightJustified(c.tamanho, QLatin1Char('0'))));
}

namespace {

// SELECT / A.<field>, ... / FROM / <table> A / WHERE / A.<key>=:UM, a line each.
QStringList sqlDoRegistro(const DeclaracaoModulo &d)
{
    // Only stored fields become columns; the first key field among them names the column the :UM
    // parameter is matched against.
    QStringList colunas;
    QString chave;
    for (const dados::Campo &c : d.campos) {
        if (!c.gravado)
            continue;
        colunas << QStringLiteral(" A.") + c.nome;
        if (c.chave && chave.isEmpty())
            chave = c.nome;
    }
    QStringList linhas{QStringLiteral("SELECT")};
    // Every column but the last ends in a comma, e.g. " A.CODIGO," then " A.NOME".
    for (int i = 0; i < colunas.size(); ++i)
        linhas << colunas.at(i) + (i + 1 < colunas.size() ? QStringLiteral(",") : QString());
    linhas << QStringLiteral("FROM") << QStringLiteral(" %1 A").arg(d.tabela) << QStringLiteral("WHERE")
           << QStringLiteral(" A.%1=:UM").arg(chave);
    return linhas;
}

// The next code as the INSERT works it out: the highest stored plus one, a
// text code completed with zeros to its size; one that no longer fits gives
// no value, so the database refuses the record rather than cut the code.
QString sqlCodigoNoServidor(const DeclaracaoModulo &d)
{
    // On an empty table MAX gives null, so COALESCE makes the first code 1.
    const QString n = QStringLiteral("(COALESCE(MAX(CAST(X.C AS BIGINT)), 0) + 1)");
    QString valor = n;
    // Only a text code field of size 1 to 18 gets the CASE, since 18 nines still fit a BIGINT;
    // e.g. size 5 with "00041" highest gives 42, padded to "00042", while size 3 with 999 highest
    // gives 1000 > 999 and so NULL.
    for (const dados::Campo &c : d.campos)
        if (c.nome.compare(d.campoCodigo, Qt::CaseInsensitive) == 0 && c.tipo == dados::TipoCampo::Texto
            && c.tamanho > 0 && c.tamanho <= 18)
            valor = QStringLiteral("CASE WHEN %1 > %2 THEN NULL ELSE LPAD(CAST(%1 AS VARCHAR(18)), %3, '0') END")
                        .arg(n, QStringLiteral("9").repeated(c.tamanho))
                        .arg(c.tamanho);
    // The declared next-code query becomes derived table X with the single column C, and its value
    // is what gets cast.
    return QStringLiteral("SELECT %1 FROM (%2) X (C)").arg(valor, d.sqlProximoCodigo);
}

DeclaracaoModulo completa(DeclaracaoModulo d)
{
    if (d.sqlDados.isEmpty())
        d.sqlDados = sqlDoRegistro(d);
    // The default yields '0' on an empty table; the stored maximum plus one is then the next code.
    if (d.sqlProximoCodigo.isEmpty() && !d.campoCodigo.isEmpty())
        d.sqlProximoCodigo = QStringLiteral("SELECT COALESCE(MAX(%1),'0') FROM %2").arg(d.campoCodigo, d.tabela);
    return d;
}

} // namespace

ModuloDados::ModuloDados(const DeclaracaoModulo &declaracao, QObject *owner)
    : QObject(owner), m_decl(completa(declaracao))
{
    setObjectName(m_decl.nome);
    m_dados = new RecordSet(m_decl.nomeRecordSet, this);
    m_dados->setComandoSQL(m_decl.sqlDados);
    m_dados->setTabela(m_decl.tabela);
    m_dados->defineCampos(m_decl.campos);
    // These hooks call back into this object, which owns the record set, so the callbacks cannot
    // outlive it.
    m_dados->depoisInserir([this](RecordSet &rs) { cdsDadosAfterInsert(rs); });
    m_dados->depoisEditar([this](RecordSet &rs) { cdsDadosAfterEdit(rs); });
    m_dados->antesGravar([this](RecordSet &rs) { cdsDadosBeforePost(rs); });
    // Each field declared as completed is zero-filled every time its value changes.
    for (const QString &campo : m_decl.camposCompletados)
        m_dados->aoAlterar(campo, [campo](RecordSet &rs) { completaCodigo(rs, campo); });
    // The parameter function goes along, so the server's query is bound with the same values
    // proximoCodigo uses.
    if (m_decl.codigoNoServidor && !m_decl.campoCodigo.isEmpty() && !m_decl.sqlProximoCodigo.isEmpty())
        m_dados->defineValorNoServidor(m_decl.campoCodigo, sqlCodigoNoServidor(m_decl), m_decl.parametrosProximoCodigo);

    m_pesquisa = new RecordSet(QStringLiteral("cdsPesquisa"), this);
    m_pesquisa->setComandoSQL(m_decl.sqlPesquisa);
    // Display and edit formats are always copied from the declaration; mask and label replace the
    // set's own only when declared non-empty.
    for (const dados::Campo &c : m_decl.camposPesquisa)
        m_pesquisa->ajustaCampo(c.nome, [c](dados::Campo &f) {
            f.formatoExibicao = c.formatoExibicao;
            f.formatoEdicao = c.formatoEdicao;
            if (!c.mascara.isEmpty())
                f.mascara = c.mascara;
            if (!c.rotulo.isEmpty())
                f.rotulo = c.rotulo;
        });

    m_busca = new RecordSet(QStringLiteral("cdsBusca"), this);

    for (const DeclaracaoLista &l : m_decl.listas) {
        auto *rs = new RecordSet(l.nome, this);
        rs->setComandoSQL(l.sql);
        rs->setSqlVersao(l.sqlVersao);
        for (const dados::Campo &c : l.campos)
            rs->ajustaCampo(c.nome, [c](dados::Campo &f) {
                f.formatoExibicao = c.formatoExibicao;
                f.formatoEdicao = c.formatoEdicao;
            });
        m_listas.append(rs);
        if (!l.sqlPorCodigo.isEmpty()) {
            auto *porCodigo = new RecordSet(l.nome + QStringLiteral("PorCodigo"), this);
            porCodigo->setComandoSQL(l.sqlPorCodigo);
            // Stored under the upper-cased list name.
            m_porCodigo.insert(l.nome.toUpper(), porCodigo);
        }
    }
}

ModuloDados::~ModuloDados() = default;

// Names match case-insensitively; null when no list matches.
RecordSet *ModuloDados::lista(const QString &nome) const
{
    for (RecordSet *rs : m_listas)
        if (rs->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return rs;
    return nullptr;
}

QString ModuloDados::carimbo()
{
    return uTotal::CpfUsuario + QStringLiteral(" - ") + uTotal::NomeUsuario;
}

qint64 ModuloDados::proximoCodigo()
{
    // Parameters are bound by position: the i-th value goes to the i-th parameter named in the
    // statement, and values or names beyond the shorter of the two are ignored.
    uTotal::TextoBusca = m_decl.sqlProximoCodigo;
    m_busca->fecha();
    m_busca->setComandoSQL(uTotal::TextoBusca);
    if (m_decl.parametrosProximoCodigo) {
        const fb::Params p = m_decl.parametrosProximoCodigo();
        const QStringList nomes = m_busca->parametros();
        for (int i = 0; i < nomes.size() && i < p.size(); ++i)
            m_busca->setParametro(nomes[i], p[i]);
    }
    m_busca->abre();
    // No row or no column gives 1; otherwise the first column of the first row as an integer, plus
    // one.
    if (m_busca->vazio() || m_busca->campos().isEmpty())
        return 1;
    return m_busca->valorNaLinha(0, 0).toInt() + 1;
}

void ModuloDados::atribuiProximoCodigo()
{
    if (m_decl.campoCodigo.isEmpty() || m_decl.sqlProximoCodigo.isEmpty())
        return;
    const qint64 codigo = proximoCodigo();
    const dados::Campo &c = m_dados->campo(m_decl.campoCodigo);
    if (c.tipo == dados::TipoCampo::Texto) {
        const QString t = QString::number(codigo);
        // A text code longer than the field is refused, e.g. size 3 and next code 1000 throws; the
        // code is written as plain digits, without padding.
        if (c.tamanho > 0 && t.size() > c.tamanho)
            throw dados::Erro(QStringLiteral("Atenção, não há mais códigos livres neste cadastro (o código tem %1 dígitos).")
                                  .arg(c.tamanho));
        m_dados->setValor(m_decl.campoCodigo, Value(t));
    } else {
        m_dados->setValor(m_decl.campoCodigo, Value::integer(codigo));
    }
}

void ModuloDados::abreRegistro(const Value &chave)
{
    // The old key is kept so that a failed read leaves the parameter matching the record still
    // shown.
    const Value anterior = m_dados->parametro(QStringLiteral("UM"));
    m_dados->setParametro(QStringLiteral("UM"), chave);
    try {
        // A record set that cannot read (a key the statement cannot take, a
        // lost connection) keeps the record it showed.
        m_dados->abre();
    } catch (...) {
        m_dados->setParametro(QStringLiteral("UM"), anterior);
        throw;
    }
}

void ModuloDados::cdsDadosAfterInsert(RecordSet &rs)
{
    // carimboAntesDoCodigo decides whether DIGITADO is stamped before or after the code is
    // assigned; valoresIniciais runs last and can override both.
    if (m_decl.carimboAntesDoCodigo && rs.temCampo(QStringLiteral("DIGITADO")))
        rs.setValor(QStringLiteral("DIGITADO"), Value(carimbo()));
    atribuiProximoCodigo();
    if (!m_decl.carimboAntesDoCodigo && rs.temCampo(QStringLiteral("DIGITADO")))
        rs.setValor(QStringLiteral("DIGITADO"), Value(carimbo()));
    if (m_decl.valoresIniciais)
        m_decl.valoresIniciais(rs);
}

void ModuloDados::cdsDadosAfterEdit(RecordSet &rs)
{
    if (rs.temCampo(QStringLiteral("ALTERADO")))
        rs.setValor(QStringLiteral("ALTERADO"), Value(carimbo()));
}

// Runs only for an insertion, only when the declaration asks for it, and never when the server
// computes the code.
void ModuloDados::cdsDadosBeforePost(RecordSet &rs)
{
    // The code free at the moment of saving, not the one shown when begun
    // (the server's own when it works it out in the INSERT).
    if (rs.estado() == dados::Estado::Inserindo && m_decl.codigoDeNovoAoGravar && !m_decl.codigoNoServidor)
        atribuiProximoCodigo();
}

} // namespace manutencao

/*
 * Builds and installs a change history. It creates a HISTORICO table, its sequence and indexes, a
 * trigger that forbids changing recorded rows, and one generated trigger per table that records
 * each insert, update or delete as lines of "COLUMN: value" text. leEstrutura reads the tables,
 * columns and primary keys from the system tables, and gatilho turns one table into trigger
 * source. etapas groups all the statements into steps: instala commits them one step at a time,
 * and instrucoes flattens them for a caller that runs them singly. The reading side parses those
 * texts back: consulta filters HISTORICO and adds display columns built by camposDoTexto, resumo
 * and the name lookups.
 */
#include "db/Historico.h"

#include "db/Schema.h"

#include <QHash>
#include <QSet>

namespace historico {
namespace {

// Both are made with CREATE OR ALTER on every run, so installing again keeps them in place rather
// than failing.
const QString ExcecaoSomenteLeitura = QStringLiteral("HISTORICO_SOMENTE_LEITURA");
const QString GatilhoProtecao = QStringLiteral("HISTORICO_PROTEGE");

// A column as the system tables describe it.
struct Coluna
{
    QString nome;
    int tipo = 0;       // RDB$FIELD_TYPE
    int subtipo = 0;
    // Non-zero for a decimal kept in an integer type; expressao then writes it with a comma.
    int escala = 0;
    int tamanho = 0;    // characters of a text column
};

// Everything gatilho needs, read in one pass so that all triggers of a run see the same structure.
struct Estrutura
{
    // Ordered by name. The list leaves out system tables, views, the history table itself and the
    // product versions.
    QStringList tabelas;
    QHash<QString, QVector<Coluna>> colunas;
    QHash<QString, QStringList> chaves;  // primary key columns, in order
};

// Compared with Coluna::tipo; a type not named here falls through to the generic cast in expressao
// and to the default width in largura.
enum Tipo { Smallint = 7, Integer = 8, Bigint = 16, Date = 12, Char = 14, Varchar = 37, Blob = 261 };

bool ehTexto(const Coluna &c)
{
    return c.tipo == Char || c.tipo == Varchar;
}

// A BLOB of subtype 1 is recorded as text; any other BLOB is recorded only by the fixed picture
// text.
bool ehTextoLongo(const Coluna &c)
{
    return c.tipo == Blob && c.subtipo == 1;
}

// USUARIOS passwords are never recorded by value, only as TextoSenha when not null.
bool ehSenha(const QString &tabela, const Coluna &c)
{
    return tabela == QLatin1String("USUARIOS")
           && (c.nome == QLatin1String("SENHA") || c.nome == QLatin1String("CONFIRMA"));
}

// Doubles each single quote so the text can sit inside generated SQL; e.g. d'agua becomes
// 'd''agua'.
QString literal(const QString &texto)
{
    QString t = texto;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// The value of a column of OLD or NEW as text: integers as they are,
// decimals with a comma, dates dd/mm/yyyy, pictures and passwords by a
// fixed text.
QString expressao(const QString &tabela, const Coluna &c, const QString &linha)
{
    const QString campo = linha + QLatin1Char('.') + c.nome;
    if (ehSenha(tabela, c))
        return QStringLiteral("CAST(IIF(%1 IS NULL, NULL, %2) AS VARCHAR(20))").arg(campo, literal(TextoSenha));
    if (c.tipo == Blob && !ehTextoLongo(c))
        return QStringLiteral("CAST(IIF(%1 IS NULL, NULL, %2) AS VARCHAR(20))").arg(campo, literal(TextoImagem));
    if (c.tipo == Blob)
        return campo;
    if (ehTexto(c))
        return campo;
    if (c.tipo == Smallint || c.tipo == Integer || c.tipo == Bigint) {
        if (c.escala == 0)
            return QStringLiteral("CAST(%1 AS VARCHAR(20))").arg(campo);
        // A scaled integer is cast to its decimal text and the point is swapped, so 12.50 is
        // recorded as 12,50.
        return QStringLiteral("REPLACE(CAST(%1 AS VARCHAR(40)), '.', ',')").arg(campo);
    }
    if (c.tipo == Date)
        return QStringLiteral("LPAD(CAST(EXTRACT(DAY FROM %1) AS VARCHAR(2)), 2, '0') || '/' || "
                              "LPAD(CAST(EXTRACT(MONTH FROM %1) AS VARCHAR(2)), 2, '0') || '/' || "
                              "CAST(EXTRACT(YEAR FROM %1) AS VARCHAR(4))")
            .arg(campo);
    // Any other type falls here, timestamps included; 60 characters is also the default width in
    // largura.
    return QStringLiteral("CAST(%1 AS VARCHAR(60))").arg(campo);
}

// Characters the text of one column can take in a "COLUNA: valor" line.
int largura(const QString &tabela, const Coluna &c)
{
    // 60 bounds every cast in expressao except the fixed texts. Worked through: a VARCHAR(40)
    // column NOME takes 4 + 3 + 40 = 47, the 3 being ": " and the line feed.
    int valor = 60;
    if (ehSenha(tabela, c) || (c.tipo == Blob && !ehTextoLongo(c)))
        valor = int(TextoImagem.size());
    else if (ehTexto(c))
        valor = c.tamanho;
    return int(c.nome.size()) + 3 + valor;
}

Estrutura leEstrutura(fb::Connection &c)
{
    Estrutura e;
    for (const auto &row :
         c.select(QStringLiteral("SELECT TRIM(R.RDB$RELATION_NAME) FROM RDB$RELATIONS R "
                                 "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL "
                                 "AND COALESCE(R.RDB$RELATION_TYPE, 0) = 0 AND R.RDB$RELATION_NAME <> ? "
                                 "AND R.RDB$RELATION_NAME <> ? ORDER BY 1"),
                  // The products' versions are a counter, not a register.
                  {Tabela, QString::fromLatin1(schema::ProductVersionsTable)})
             .rows)
        e.tabelas << row.at(0).toString();
    // Computed columns are left out, so the triggers never compare or record them; ordering by
    // position keeps each table's columns in their declared order.
    for (const auto &row :
         c.select(QStringLiteral("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
                                 "COALESCE(F.RDB$FIELD_SUB_TYPE, 0), COALESCE(F.RDB$FIELD_SCALE, 0), "
                                 "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH, 0) "
                                 "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                 "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0 AND F.RDB$COMPUTED_BLR IS NULL "
                                 "ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"))
             .rows) {
        Coluna col;
        col.nome = row.at(1).toString();
        col.tipo = int(row.at(2).toInt());
        col.subtipo = int(row.at(3).toInt());
        col.escala = int(row.at(4).toInt());
        col.tamanho = int(row.at(5).toInt());
        e.colunas[row.at(0).toString()].append(col);
    }
    // Segments come in key order; a table with no primary key gets no entry, and gatilho then keys
    // it by its first column.
    for (const auto &row :
         c.select(QStringLiteral("SELECT TRIM(RC.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME) "
                                 "FROM RDB$RELATION_CONSTRAINTS RC "
                                 "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
                                 "WHERE RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                 "ORDER BY RC.RDB$RELATION_NAME, S.RDB$FIELD_POSITION"))
             .rows)
        e.chaves[row.at(0).toString()] << row.at(1).toString();
    return e;
}

// True when the query, given nome as its only parameter, returns any row.
bool existe(fb::Connection &c, const QString &sql, const QString &nome)
{
    return !c.select(sql, {nome}).isEmpty();
}

// ANTES and DEPOIS are text BLOBs, so a recorded row of any width fits.
QString criaTabela()
{
    return QStringLiteral("CREATE TABLE HISTORICO (\n"
                          "    I_HISTORICO BIGINT NOT NULL,\n"
                          "    D_MOMENTO TIMESTAMP,\n"
                          "    USUARIO VARCHAR(31),\n"
                          "    ESTACAO VARCHAR(100),\n"
                          "    TABELA VARCHAR(31),\n"
                          "    CHAVE VARCHAR(100),\n"
                          "    OPERACAO CHAR(1),\n"
                          "    B_ANTES BLOB SUB_TYPE TEXT,\n"
                          "    B_DEPOIS BLOB SUB_TYPE TEXT,\n"
                          "    CONSTRAINT PK_HISTORICO PRIMARY KEY (I_HISTORICO))");
}

// The trigger of one table. An update that changes no column returns before
// writing anything.
QString gatilho(const QString &tabela, const QVector<Coluna> &colunas, QStringList chave)
{
    // With no primary key, the first column stands in as the key; a table with no columns keeps an
    // empty key.
    if (chave.isEmpty() && !colunas.isEmpty())
        chave << colunas.first().nome;
    QHash<QString, Coluna> porNome;
    bool longo = false;
    int total = 0;
    for (const Coluna &c : colunas) {
        porNome.insert(c.nome, c);
        longo = longo || (ehTextoLongo(c) && !ehSenha(tabela, c));
        // Each column adds its largura plus one; e.g. columns of widths 47 and 20 give 69, so
        // VARCHAR(69), and a total above 8000 switches to a BLOB.
        total += largura(tabela, c) + 1;
    }
    // Texts up to a few thousand characters stay in VARCHAR variables, which
    // the engine joins in memory; a long text column or a very wide table
    // needs a BLOB.
    const QString tipoTexto =
        longo || total > 8000 ? QStringLiteral("BLOB SUB_TYPE TEXT") : QStringLiteral("VARCHAR(%1)").arg(total);

    // Joins the key columns' texts with '/', NULL as empty, and cuts the result to the 100
    // characters of CHAVE; e.g. key values 3 and 7 give '3/7'. consulta's key filter relies on
    // that separator.
    auto expressaoChave = [&](const QString &linha) {
        QStringList partes;
        for (const QString &nome : chave)
            partes << QStringLiteral("COALESCE(%1, '')").arg(expressao(tabela, porNome.value(nome), linha));
        return QStringLiteral("LEFT(%1, 100)").arg(partes.join(QStringLiteral(" || '/' || ")));
    };
    // Used for insert and delete: every non-null column gets a line, and a null column leaves
    // none.
    auto linhaInteira = [&](const QString &linha, const QString &destino) {
        QStringList s;
        s << QStringLiteral("    %1 = '';").arg(destino);
        for (const Coluna &c : colunas)
            s << QStringLiteral("    IF (%1.%2 IS NOT NULL) THEN %3 = %3 || '%2: ' || %4 || LF;")
                     .arg(linha, c.nome, destino, expressao(tabela, c, linha));
        return s;
    };

    QStringList s;
    s << QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR %2").arg(nomeGatilho(tabela), tabela)
      << QStringLiteral("ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 32000") << QStringLiteral("AS")
      << QStringLiteral("DECLARE VARIABLE ANTES %1;").arg(tipoTexto)
      << QStringLiteral("DECLARE VARIABLE DEPOIS %1;").arg(tipoTexto)
      << QStringLiteral("DECLARE VARIABLE OP CHAR(1);") << QStringLiteral("DECLARE VARIABLE CHAVE VARCHAR(100);")
      << QStringLiteral("DECLARE VARIABLE N INTEGER = 0;")
      << QStringLiteral("DECLARE VARIABLE ID BIGINT;") << QStringLiteral("DECLARE VARIABLE FIM BIGINT;")
      << QStringLiteral("DECLARE VARIABLE X INTEGER;")
      << QStringLiteral("DECLARE VARIABLE LF CHAR(1);") << QStringLiteral("BEGIN")
      << QStringLiteral("  LF = ASCII_CHAR(10);") << QStringLiteral("  IF (INSERTING) THEN BEGIN")
      << QStringLiteral("    OP = 'I';") << QStringLiteral("    CHAVE = %1;").arg(expressaoChave(QStringLiteral("NEW")))
      << linhaInteira(QStringLiteral("NEW"), QStringLiteral("DEPOIS")) << QStringLiteral("  END")
      << QStringLiteral("  ELSE IF (DELETING) THEN BEGIN") << QStringLiteral("    OP = 'E';")
      << QStringLiteral("    CHAVE = %1;").arg(expressaoChave(QStringLiteral("OLD")))
      << linhaInteira(QStringLiteral("OLD"), QStringLiteral("ANTES")) << QStringLiteral("  END")
      << QStringLiteral("  ELSE BEGIN") << QStringLiteral("    OP = 'A';")
      << QStringLiteral("    CHAVE = %1;").arg(expressaoChave(QStringLiteral("NEW")))
      << QStringLiteral("    ANTES = '';") << QStringLiteral("    DEPOIS = '';");
    // For an update, only columns whose value changed get a line, before and after, with NULL
    // written as empty; N counts them.
    for (const Coluna &c : colunas) {
        s << QStringLiteral("    IF (OLD.%1 IS DISTINCT FROM NEW.%1) THEN BEGIN").arg(c.nome)
          << QStringLiteral("      N = N + 1;")
          << QStringLiteral("      ANTES = ANTES || '%1: ' || COALESCE(%2, '') || LF;")
                 .arg(c.nome, expressao(tabela, c, QStringLiteral("OLD")))
          << QStringLiteral("      DEPOIS = DEPOIS || '%1: ' || COALESCE(%2, '') || LF;")
                 .arg(c.nome, expressao(tabela, c, QStringLiteral("NEW")))
          << QStringLiteral("    END");
    }
    s << QStringLiteral("    IF (N = 0) THEN EXIT;") << QStringLiteral("  END");
    // The numbers come from the generator in blocks kept in the session:
    // a generator step is a page the engine writes at every commit, which a
    // save would otherwise pay for each time. A block number taken already
    // (a session's variables are the client's to change) costs a new block.
    QStringList insere;
    insere
      << QStringLiteral("INSERT INTO HISTORICO (I_HISTORICO, D_MOMENTO, USUARIO, ESTACAO, TABELA, CHAVE, "
                        "OPERACAO, B_ANTES, B_DEPOIS)")
      << QStringLiteral("VALUES (:ID, CURRENT_TIMESTAMP,")
      // Through a server the user is the account the server authenticated,
      // which no client can choose (a clerk's account "QUORVANE_0007" is
      // recorded as 0007); the session's user code counts only in the
      // embedded engine, where the file itself is the boundary.
      << QStringLiteral("  LEFT(IIF(RDB$GET_CONTEXT('SYSTEM', 'NETWORK_PROTOCOL') IS NULL,")
      << QStringLiteral("    COALESCE(RDB$GET_CONTEXT('USER_SESSION', '%1'), CURRENT_USER),").arg(VariavelUsuario)
      << QStringLiteral("    IIF(CURRENT_USER SIMILAR TO 'QUORVANE\\_[0-9]{4}' ESCAPE '\\', "
                        "SUBSTRING(CURRENT_USER FROM 10), CURRENT_USER)), 31),")
      << QStringLiteral("  LEFT(COALESCE(RDB$GET_CONTEXT('SYSTEM', 'CLIENT_HOST') || ' (' || "
                        "RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS') || ')', "
                        "RDB$GET_CONTEXT('SYSTEM', 'CLIENT_HOST'), RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS'), "
                        "'LOCAL'), 100),")
      << QStringLiteral("  %1, :CHAVE, :OP, NULLIF(:ANTES, ''), NULLIF(:DEPOIS, ''));").arg(literal(tabela));
    // Indents the insert for its two places in the generated block.
    auto recuado = [](const QStringList &linhas, int n) {
        QStringList out;
        for (const QString &l : linhas)
            out << QString(n, QLatin1Char(' ')) + l;
        return out;
    };
    // Reserves BlocoNumeros numbers at once: ID is the block's first number and FIM is one past
    // its last, kept in the session. E.g. with a block of 100 and the generator at 500, GEN_ID
    // returns 600, so FIM is 601 and ID is 501.
    const QString novoBloco =
        QStringLiteral("BEGIN FIM = GEN_ID(%1, %2) + 1; ID = FIM - %2; "
                       "X = RDB$SET_CONTEXT('USER_SESSION', '%3', FIM); END")
            .arg(Gerador, QString::number(BlocoNumeros), VariavelFimBloco);
    // A stored value that fails to cast sets ID to NULL instead of failing the save, which forces
    // a new block below.
    s << QStringLiteral("  BEGIN")
      << QStringLiteral("    ID = CAST(RDB$GET_CONTEXT('USER_SESSION', '%1') AS BIGINT);").arg(VariavelProximo)
      << QStringLiteral("    FIM = CAST(RDB$GET_CONTEXT('USER_SESSION', '%1') AS BIGINT);").arg(VariavelFimBloco)
      << QStringLiteral("    WHEN ANY DO ID = NULL;") << QStringLiteral("  END")
      << QStringLiteral("  IF (ID IS NULL OR FIM IS NULL OR ID >= FIM OR FIM - ID > %1) THEN").arg(BlocoNumeros)
      << QStringLiteral("    %1").arg(novoBloco)
      << QStringLiteral("  BEGIN") << recuado(insere, 4)
      << QStringLiteral("    WHEN GDSCODE UNIQUE_KEY_VIOLATION DO BEGIN")
      << QStringLiteral("      %1").arg(novoBloco) << recuado(insere, 6) << QStringLiteral("    END")
      << QStringLiteral("  END")
      << QStringLiteral("  X = RDB$SET_CONTEXT('USER_SESSION', '%1', ID + 1);").arg(VariavelProximo)
      << QStringLiteral("END");
    return s.join(QLatin1Char('\n'));
}

} // namespace

QString nomeGatilho(const QString &tabela)
{
    // E.g. ENTRADAS gives HIS_ENTRADAS; a cut name is 26 characters, '_' and at most four hex
    // digits, so 31 at most.
    const QString nome = QStringLiteral("HIS_") + tabela;
    if (nome.size() <= 31)
        return nome;
    // Names are at most 31 characters: a long table name is cut and told
    // apart from others cut alike by a short checksum of the whole name.
    return nome.left(26) + QLatin1Char('_') + QString::number(qHash(tabela) % 0xFFFF, 16).toUpper();
}

QStringList tabelasRegistradas(fb::Connection &c)
{
    // These are the same tables etapas makes triggers for.
    return leEstrutura(c).tabelas;
}

// The statements in steps: a step's statements can share one transaction
// (each step needs what the ones before it committed), which saves the
// engine a commit for each of the many triggers and grants.
QVector<QStringList> etapas(fb::Connection &c)
{
    QStringList estrutura, indices, resto;
    if (!existe(c, QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"), Gerador))
        estrutura << QStringLiteral("CREATE SEQUENCE %1").arg(Gerador);
    // An existing table is never re-created; only a USUARIO column narrower than 31 characters is
    // widened.
    if (!existe(c, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), Tabela))
        estrutura << criaTabela();
    else if (existe(c,
                    QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
                                   "R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = ? AND R.RDB$FIELD_NAME = "
                                   "'USUARIO' AND F.RDB$CHARACTER_LENGTH < 31"),
                    Tabela))
        // Room for a whole account name of the server (31 characters).
        estrutura << QStringLiteral("ALTER TABLE HISTORICO ALTER USUARIO TYPE VARCHAR(31)");
    const QString indice = QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?");
    if (!existe(c, indice, QStringLiteral("IX_HISTORICO_TABELA_CHAVE")))
        indices << QStringLiteral("CREATE INDEX IX_HISTORICO_TABELA_CHAVE ON HISTORICO (TABELA, CHAVE)");
    if (!existe(c, indice, QStringLiteral("IX_HISTORICO_MOMENTO")))
        indices << QStringLiteral("CREATE INDEX IX_HISTORICO_MOMENTO ON HISTORICO (D_MOMENTO)");
    // Not even the owner changes a recorded row by mistake: only a change of
    // the structure could.
    resto << QStringLiteral("CREATE OR ALTER EXCEPTION %1 %2")
                 .arg(ExcecaoSomenteLeitura,
                      literal(QStringLiteral("Atenção, o histórico de alterações não pode ser alterado nem excluído.")));
    resto << QStringList{QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR HISTORICO").arg(GatilhoProtecao),
                         QStringLiteral("ACTIVE BEFORE UPDATE OR DELETE POSITION 0"), QStringLiteral("AS"),
                         QStringLiteral("BEGIN"), QStringLiteral("  EXCEPTION %1;").arg(ExcecaoSomenteLeitura),
                         QStringLiteral("END")}
                 .join(QLatin1Char('\n'));
    // The tables are read here; instala calls etapas again after each commit, so its triggers come
    // from the structure as it stands then.
    const Estrutura e = leEstrutura(c);
    for (const QString &tabela : e.tabelas) {
        resto << gatilho(tabela, e.colunas.value(tabela), e.chaves.value(tabela));
        // The triggers write the history with rights of their own: the users
        // of the stations need none on it but reading.
        resto << QStringLiteral("GRANT INSERT ON HISTORICO TO TRIGGER %1").arg(nomeGatilho(tabela));
        resto << QStringLiteral("GRANT USAGE ON SEQUENCE %1 TO TRIGGER %2").arg(Gerador, nomeGatilho(tabela));
    }
    // Empty steps are dropped, so the count tells how much structure is still missing; the last
    // step is never empty, since the exception and the protection trigger are always in it.
    QVector<QStringList> out;
    for (const QStringList &etapa : {estrutura, indices, resto})
        if (!etapa.isEmpty())
            out << etapa;
    return out;
}

QStringList instrucoes(fb::Connection &c)
{
    QStringList s;
    // Flattened in step order, so each statement follows those it needs.
    for (const QStringList &etapa : etapas(c))
        s << etapa;
    return s;
}

// Each pass commits only the first remaining step and reads everything again. On a new database,
// the passes commit the structure, then the indexes, then the triggers, and stop when that last
// step was the only one.
void instala(fb::Connection &c)
{
    // The structure first: the rest is made from the tables there are then.
    while (true) {
        const QVector<QStringList> passos = etapas(c);
        const bool soOResto = passos.size() == 1;
        fb::Transaction t = c.begin();
        for (const QString &sql : passos.first())
            t.execute(sql);
        t.commit();
        if (soOResto)
            return;
    }
}

void defineUsuario(fb::Connection &c, const QString &codigo)
{
    // An empty code stores NULL, so in the embedded engine the triggers fall back to CURRENT_USER;
    // the value is cast to ten characters.
    const fb::Value valor = codigo.isEmpty() ? fb::Value() : fb::Value(codigo);
    c.defineSessao(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', '%1', CAST(? AS VARCHAR(10))) "
                                  "FROM RDB$DATABASE")
                       .arg(VariavelUsuario),
                   {valor});
}

QVector<Cadastro> cadastros()
{
    // Entries with two tables show a document together with its items; nomeCadastro skips them.
    auto um = [](const QString &nome, const QString &tabela) { return Cadastro{nome, {tabela}}; };
    return {um(QStringLiteral("Órgão"), QStringLiteral("ORGAO")),
            um(QStringLiteral("Tipos de Unidade"), QStringLiteral("TIPOUNIDADE")),
            um(QStringLiteral("Unidades"), QStringLiteral("UNIDADES")),
            um(QStringLiteral("Setores"), QStringLiteral("SETORES")),
            um(QStringLiteral("Fornecedores"), QStringLiteral("FORNECEDORES")),
            um(QStringLiteral("Requisitantes"), QStringLiteral("REQUISITANTES")),
            um(QStringLiteral("Grupos de Produtos"), QStringLiteral("GRUPOSPRODUTOS")),
            um(QStringLiteral("Produtos"), QStringLiteral("PRODUTOS")),
            um(QStringLiteral("Produtos dos Fornecedores (NF-e)"), QStringLiteral("FORNECEDORES_PRODUTOS")),
            um(QStringLiteral("Tipos de Operação"), QStringLiteral("TIPOOPERACAO")),
            um(QStringLiteral("Entradas"), QStringLiteral("ENTRADAS")),
            um(QStringLiteral("Itens das Entradas"), QStringLiteral("ENTRADAS_ITENS")),
            Cadastro{QStringLiteral("Entradas (com os itens)"),
                     {QStringLiteral("ENTRADAS"), QStringLiteral("ENTRADAS_ITENS")}},
            um(QStringLiteral("Saídas"), QStringLiteral("SAIDAS")),
            um(QStringLiteral("Itens das Saídas"), QStringLiteral("SAIDAS_ITENS")),
            Cadastro{QStringLiteral("Saídas (com os itens)"),
                     {QStringLiteral("SAIDAS"), QStringLiteral("SAIDAS_ITENS")}},
            um(QStringLiteral("Requisições"), QStringLiteral("REQUISICOES")),
            um(QStringLiteral("Itens das Requisições"), QStringLiteral("REQUISICOES_ITENS")),
            Cadastro{QStringLiteral("Requisições (com os itens)"),
                     {QStringLiteral("REQUISICOES"), QStringLiteral("REQUISICOES_ITENS")}},
            um(QStringLiteral("Usuários"), QStringLiteral("USUARIOS"))};
}

// Returns the name of the entry listing only this table, or the table name itself when none does.
QString nomeCadastro(const QString &tabela)
{
    for (const Cadastro &c : cadastros())
        if (c.tabelas.size() == 1 && c.tabelas.first() == tabela)
            return c.nome;
    return tabela;
}

// The codes are those the triggers write; any other code is shown as it is.
QString nomeOperacao(const QString &operacao)
{
    if (operacao == QLatin1String("I"))
        return QStringLiteral("Inclusão");
    if (operacao == QLatin1String("A"))
        return QStringLiteral("Alteração");
    if (operacao == QLatin1String("E"))
        return QStringLiteral("Exclusão");
    return operacao;
}

QVector<QPair<QString, QString>> camposDoTexto(const QString &texto)
{
    // A long text's own lines may hold ": " too: a column name is a plain
    // identifier in capitals; any other line goes on the value above it.
    QVector<QPair<QString, QString>> out;
    QStringList partes = texto.split(QLatin1Char('\n'));
    // A trailing line feed leaves an empty last part, which is dropped here.
    if (!partes.isEmpty() && partes.last().isEmpty())
        partes.removeLast();
    for (const QString &linha : partes) {
        const qsizetype i = linha.indexOf(QStringLiteral(": "));
        // E.g. 'OBS: a: b' splits at its first ': ' into OBS and 'a: b'. A line 'Nota: x' fails
        // the capitals test and is added to the value above it, and such a line before any field
        // is dropped.
        bool identificador = i > 0 && linha.at(0).isLetter();
        for (qsizetype k = 0; identificador && k < i; ++k) {
            const QChar ch = linha.at(k);
            identificador = (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || ch.isDigit()
                            || ch == QLatin1Char('_') || ch == QLatin1Char('$');
        }
        if (identificador)
            out.append({linha.left(i), linha.mid(i + 2)});
        else if (!out.isEmpty())
            out.last().second += QLatin1Char('\n') + linha;
    }
    return out;
}

// Column names in first-seen order, without repeats.
QStringList colunasDoTexto(const QString &texto)
{
    QStringList out;
    for (const auto &campo : camposDoTexto(texto))
        if (!out.contains(campo.first))
            out << campo.first;
    return out;
}

// Line feeds inside values become spaces, keeping each field on one line.
QString resumo(const QString &operacao, const QString &antes, const QString &depois)
{
    auto umaLinha = [](QString v) { return v.replace(QLatin1Char('\n'), QLatin1Char(' ')); };
    QStringList partes;
    if (operacao == QLatin1String("A")) {
        const auto a = camposDoTexto(antes);
        const auto d = camposDoTexto(depois);
        // Before and after are paired by position, as the trigger writes both in the same column
        // order; a missing after value shows as empty, e.g. "PRECO: 10,00 → 12,00".
        for (qsizetype i = 0; i < a.size(); ++i) {
            const QString novo = i < d.size() ? d.at(i).second : QString();
            partes << QStringLiteral("%1: %2 → %3").arg(a.at(i).first, umaLinha(a.at(i).second), umaLinha(novo));
        }
    } else {
        // An insert is summed up from DEPOIS and a delete from ANTES, the only text each fills.
        for (const auto &c : camposDoTexto(operacao == QLatin1String("E") ? antes : depois))
            partes << QStringLiteral("%1: %2").arg(c.first, umaLinha(c.second));
    }
    return partes.join(QStringLiteral("; "));
}

fb::ResultSet consulta(fb::Connection &c, const Filtro &filtro)
{
    // Only filled filters add a condition, each value passed as a parameter.
    QString sql = QStringLiteral("SELECT H.I_HISTORICO, H.D_MOMENTO, H.USUARIO, H.ESTACAO, H.TABELA, H.CHAVE, "
                                 "H.OPERACAO, H.B_ANTES, H.B_DEPOIS FROM HISTORICO H WHERE 1 = 1");
    fb::Params p;
    if (filtro.de.isValid()) {
        sql += QStringLiteral(" AND H.D_MOMENTO >= ?");
        p << fb::Value::timestamp(filtro.de.startOfDay());
    }
    if (filtro.ate.isValid()) {
        sql += QStringLiteral(" AND H.D_MOMENTO < ?");
        // The end day is made exclusive by comparing below the start of the next day, so the whole
        // of that day is included.
        p << fb::Value::timestamp(filtro.ate.addDays(1).startOfDay());
    }
    if (!filtro.usuario.isEmpty()) {
        sql += QStringLiteral(" AND H.USUARIO = ?");
        p << fb::Value(filtro.usuario);
    }
    if (!filtro.tabelas.isEmpty()) {
        QStringList marcas;
        for (const QString &t : filtro.tabelas) {
            marcas << QStringLiteral("?");
            p << fb::Value(t);
        }
        sql += QStringLiteral(" AND H.TABELA IN (%1)").arg(marcas.join(QStringLiteral(", ")));
    }
    if (!filtro.chave.isEmpty()) {
        // Matches the whole key or any key that starts with it and '/', so 3 finds '3' and '3/7'
        // but not '31'.
        sql += QStringLiteral(" AND (H.CHAVE = ? OR H.CHAVE STARTING WITH ?)");
        p << fb::Value(filtro.chave) << fb::Value(filtro.chave + QLatin1Char('/'));
    }
    if (!filtro.operacao.isEmpty()) {
        sql += QStringLiteral(" AND H.OPERACAO = ?");
        p << fb::Value(filtro.operacao);
    }
    sql += QStringLiteral(" ORDER BY H.D_MOMENTO DESC, H.I_HISTORICO DESC");
    const fb::ResultSet lido = c.select(sql, p);

    // A result set built here: the stored columns plus display ones, in the order named below,
    // which every appended row must follow.
    fb::ResultSet r;
    for (const char *nome : {"I_HISTORICO", "MOMENTO", "D_MOMENTO", "USUARIO", "ESTACAO", "TABELA", "CADASTRO",
                             "CHAVE", "OPERACAO", "NOME_OPERACAO", "COLUNAS", "B_ANTES", "B_DEPOIS", "ALTERACOES"}) {
        fb::Column col;
        col.name = col.alias = QString::fromLatin1(nome);
        r.columns << col;
    }
    r.rows.reserve(lido.size());
    for (const auto &row : lido.rows) {
        const QString operacao = row.at(6).toString().trimmed();
        const QString antes = row.at(7).toString();
        const QString depois = row.at(8).toString();
        QDateTime momento;
        // The stored timestamp is parsed from its ISO text; if that fails, the raw text is shown
        // instead.
        if (!row.at(1).isNull())
            momento = QDateTime::fromString(row.at(1).toString(), Qt::ISODateWithMs);
        const QString tabela = row.at(4).toString();
        // The columns come from DEPOIS for an insert, since only it is filled, and from ANTES
        // otherwise.
        QStringList colunas = colunasDoTexto(operacao == QLatin1String("I") ? depois : antes);
        r.rows.append({row.at(0), fb::Value(momento.isValid() ? momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                                                                    : row.at(1).toString()),
                       row.at(1), row.at(2), row.at(3), row.at(4), fb::Value(nomeCadastro(tabela)), row.at(5),
                       fb::Value(operacao), fb::Value(nomeOperacao(operacao)),
                       fb::Value(colunas.join(QStringLiteral(", "))), fb::Value(antes), fb::Value(depois),
                       fb::Value(resumo(operacao, antes, depois))});
    }
    return r;
}

} // namespace historico

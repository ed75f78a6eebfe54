/*
 * Manages one database account per clerk, named Prefixo plus the clerk's four-digit code, and the
 * rights the program's roles carry. instrucoes and instrucoesDasEstacoes build DDL statements from
 * the server's system tables, and instala runs them in that order. defineConta creates or changes
 * an account and its role grants. entra logs a clerk in, trying PapelAdministrador first and
 * falling back to PapelOperador, then reads the clerk's own USUARIOS row through the
 * ProcedimentoUsuario procedure. Passwords an administrator sets carry the Provisoria tag until
 * trocaPropriaSenha replaces them. criaContasQueFaltam gives every USUARIOS row that lacks an
 * account one with such a password.
 */
#include "db/Contas.h"

#include "app/uTotal.h"
#include "db/Historico.h"
#include "platform/fb/Connection.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace contas {

// Declared ahead because tiraPapel and exigeIdentificador, in the unnamed namespace below, call it
// before its definition.
bool identificadorValido(const QString &nome);

namespace {

const QString Prefixo = QStringLiteral("QUORVANE_");
// The account's tag while its password is one an administrator handed out.
const QString Provisoria = QStringLiteral("PROVISORIA");
// Firebird's "Your user name and password are not defined".
constexpr long ErroDeLogin = 335544472;

// True if the query returns at least one row.
bool existe(fb::Connection &c, const QString &sql, const fb::Params &p)
{
    return !c.select(sql, p).isEmpty();
}

bool temPapel(fb::Connection &c, const QString &conta, const QString &papel)
{
    return existe(c,
                  QStringLiteral("SELECT 1 FROM RDB$USER_PRIVILEGES WHERE RDB$USER = ? AND RDB$RELATION_NAME = ? "
                                 "AND RDB$PRIVILEGE = 'M' AND RDB$USER_TYPE = 8"),
                  {fb::Value(conta), fb::Value(papel)});
}

// Takes a role back from an account, whoever granted it (another
// administrator may have): one REVOKE per grantor.
void tiraPapel(fb::Connection &c, const QString &conta, const QString &papel)
{
    // When no grantor is found the loop runs zero times and nothing is revoked.
    const fb::ResultSet quem = c.select(
        QStringLiteral("SELECT DISTINCT TRIM(RDB$GRANTOR) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = ? AND "
                       "RDB$RELATION_NAME = ? AND RDB$PRIVILEGE = 'M' AND RDB$USER_TYPE = 8"),
        {fb::Value(conta), fb::Value(papel)});
    for (int i = 0; i < quem.size(); ++i) {
        const QString concedente = quem.at(i, 0).toString().trimmed();
        // A grantor name that is not a plain identifier cannot be written into the statement, so
        // the REVOKE is issued without GRANTED BY.
        if (identificadorValido(concedente))
            c.execute(QStringLiteral("REVOKE %1 FROM USER %2 GRANTED BY %3").arg(papel, conta, concedente));
        else
            c.execute(QStringLiteral("REVOKE %1 FROM USER %2").arg(papel, conta));
    }
}

void exigeIdentificador(const QString &nome)
{
    if (!identificadorValido(nome))
        throw fb::Error(QStringLiteral("Atenção, nome de usuário do banco de dados inválido: \"%1\" (letras, dígitos "
                                       "e _, começando por letra, até 31).")
                            .arg(nome));
}

// What an older version gave a station account itself on USUARIOS, while
// every clerk logged in through it: taken back, the login no longer needs it.
QStringList retiraDireitosDaEstacao(fb::Connection &c, const QString &conta)
{
    // Only builds the statements. retiraUsuariosDaEstacao and instala execute them.
    QStringList s;
    const fb::ResultSet r = c.select(
        QStringLiteral("SELECT DISTINCT TRIM(RDB$PRIVILEGE) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = ? "
                       "AND RDB$RELATION_NAME = 'USUARIOS' AND RDB$USER_TYPE = 8 AND RDB$PRIVILEGE IN ('S','I','U','D')"),
        {fb::Value(conta.toUpper())});
    for (int i = 0; i < r.size(); ++i) {
        const QString p = r.at(i, 0).toString().trimmed();
        // The query admits only S, I, U and D, so the final branch is always DELETE.
        s << QStringLiteral("REVOKE %1 ON USUARIOS FROM USER %2")
                 .arg(p == QLatin1String("S")   ? QStringLiteral("SELECT")
                      : p == QLatin1String("I") ? QStringLiteral("INSERT")
                      : p == QLatin1String("U") ? QStringLiteral("UPDATE")
                                                : QStringLiteral("DELETE"),
                      conta.toUpper());
    }
    return s;
}

} // namespace

// "0042" gives Prefixo + "0042"; "42" or "A042" throws before any statement is built.
QString nomeDaConta(const QString &codigo)
{
    static const QRegularExpression quatro(QStringLiteral("^[0-9]{4}$"));
    if (!quatro.match(codigo).hasMatch())
        throw fb::Error(QStringLiteral("Atenção, código de usuário inválido: \"%1\".").arg(codigo));
    return Prefixo + codigo;
}

// The inverse of nomeDaConta, tolerant of blanks and case: " quorvane_0042 " gives "0042". Any
// other name gives an empty string, which instrucoesDasEstacoes uses to tell station accounts from
// clerks.
QString codigoDaConta(const QString &conta)
{
    static const QRegularExpression re(QStringLiteral("^QUORVANE_([0-9]{4})$"));
    const auto m = re.match(conta.trimmed().toUpper());
    return m.hasMatch() ? m.captured(1) : QString();
}

// A letter followed by at most 30 letters, digits, "_" or "$", so 31 characters in all.
bool identificadorValido(const QString &nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return re.match(nome).hasMatch();
}

// Rejects empty passwords and control or format characters, then doubles the quotes: a'b becomes
// 'a''b'.
QString literalDeSenha(const QString &senha)
{
    if (senha.isEmpty())
        throw fb::Error(QStringLiteral("A senha não pode ser vazia."));
    for (QChar ch : senha)
        if (ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format)
            throw fb::Error(QStringLiteral("Atenção, a senha tem caracteres de controle."));
    QString out = senha;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// Returns the statements without running them. The role gets no direct rights on USUARIOS. The
// procedure, which has SELECT on it, returns only the row where Prefixo || IDUSUARIO equals
// CURRENT_USER; account QUORVANE_0042 sees row 0042.
QStringList instrucoes(fb::Connection &c, const QString &papel)
{
    exigeIdentificador(papel);
    QStringList s;
    if (!existe(c, QStringLiteral("SELECT 1 FROM RDB$ROLES WHERE RDB$ROLE_NAME = ?"), {fb::Value(papel)}))
        s << QStringLiteral("CREATE ROLE %1").arg(papel);
    // An operator reads their own row only, and not its password.
    s << QStringList{QStringLiteral("CREATE OR ALTER PROCEDURE %1").arg(ProcedimentoUsuario),
                     QStringLiteral("RETURNS (IDUSUARIO VARCHAR(4), USUARIO VARCHAR(100), CPF VARCHAR(14), "
                                    "NIVEL VARCHAR(50))"),
                     QStringLiteral("AS"), QStringLiteral("BEGIN"),
                     QStringLiteral("  FOR SELECT IDUSUARIO, USUARIO, CPF, NIVEL FROM USUARIOS"),
                     QStringLiteral("    WHERE '%1' || IDUSUARIO = CURRENT_USER").arg(Prefixo),
                     QStringLiteral("    INTO :IDUSUARIO, :USUARIO, :CPF, :NIVEL DO SUSPEND;"), QStringLiteral("END")}
             .join(QLatin1Char('\n'));
    s << QStringLiteral("GRANT SELECT ON USUARIOS TO PROCEDURE %1").arg(ProcedimentoUsuario);
    s << QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO ROLE %2").arg(ProcedimentoUsuario, papel);
    // Only tables with no system flag are listed, and views are left out by the null view body.
    const fb::ResultSet tabelas = c.select(QStringLiteral(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    for (int i = 0; i < tabelas.size(); ++i) {
        const QString t = tabelas.at(i, 0).toString().trimmed();
        // On USUARIOS every earlier privilege of the role is revoked. On the history table all but
        // SELECT are revoked, and SELECT is then granted.
        if (t == QLatin1String("USUARIOS") || t == historico::Tabela) {
            // What an older station role was given on them is taken back:
            // others' password hashes, the levels, the history.
            for (const char *privilegio : {"S", "I", "U", "D"})
                if (existe(c,
                           QStringLiteral("SELECT 1 FROM RDB$USER_PRIVILEGES WHERE RDB$USER = ? AND "
                                          "RDB$RELATION_NAME = ? AND RDB$PRIVILEGE = ?"),
                           {fb::Value(papel), fb::Value(t), fb::Value(QString::fromLatin1(privilegio))})
                    && !(t == historico::Tabela && privilegio[0] == 'S'))
                    s << QStringLiteral("REVOKE %1 ON %2 FROM ROLE %3")
                             .arg(QLatin1String(privilegio[0] == 'S'   ? "SELECT"
                                                : privilegio[0] == 'I' ? "INSERT"
                                                : privilegio[0] == 'U' ? "UPDATE"
                                                                       : "DELETE"),
                                  t, papel);
            if (t == historico::Tabela)
                s << QStringLiteral("GRANT SELECT ON %1 TO ROLE %2").arg(t, papel);
            continue;
        }
        // Every other table of the program gets full rights, so a table added to the structure is
        // covered the next time instala runs.
        s << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO ROLE %2").arg(t, papel);
    }
    // The program's sequences and procedures, but not the history's own
    // sequence (its triggers have it).
    const fb::ResultSet geradores = c.select(QStringLiteral(
        "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    for (int i = 0; i < geradores.size(); ++i) {
        const QString g = geradores.at(i, 0).toString().trimmed();
        if (g != historico::Gerador)
            s << QStringLiteral("GRANT USAGE ON SEQUENCE %1 TO ROLE %2").arg(g, papel);
    }
    return s;
}

// Station accounts are the role's members that are neither clerk accounts, by codigoDaConta, nor
// SYSDBA. Names that are not plain identifiers are skipped because they cannot go into the REVOKE
// text.
QStringList instrucoesDasEstacoes(fb::Connection &c, const QString &papel)
{
    QStringList s;
    const fb::ResultSet membros = c.select(
        QStringLiteral("SELECT DISTINCT TRIM(RDB$USER) FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = ? "
                       "AND RDB$PRIVILEGE = 'M' AND RDB$USER_TYPE = 8"),
        {fb::Value(papel)});
    for (int i = 0; i < membros.size(); ++i) {
        const QString conta = membros.at(i, 0).toString().trimmed();
        if (codigoDaConta(conta).isEmpty() && identificadorValido(conta)
            && conta.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) != 0)
            s << retiraDireitosDaEstacao(c, conta);
    }
    return s;
}

void instala(fb::Connection &c, const QString &papel)
{
    // The role's own rights are set first, then the station accounts' direct rights on USUARIOS
    // are taken back. Each statement runs in list order.
    for (const QString &sql : instrucoes(c, papel) + instrucoesDasEstacoes(c, papel))
        c.execute(sql);
}

void retiraUsuariosDaEstacao(fb::Connection &c, const QString &conta)
{
    exigeIdentificador(conta);
    for (const QString &sql : retiraDireitosDaEstacao(c, conta))
        c.execute(sql);
}

bool existeConta(fb::Connection &c, const QString &conta)
{
    // Names are compared upper-cased, matching how defineConta creates them.
    return existe(c, QStringLiteral("SELECT 1 FROM SEC$USERS WHERE SEC$USER_NAME = ?"), {fb::Value(conta.toUpper())});
}

void defineConta(fb::Connection &c, const QString &conta, const QString &senha, bool administrador, bool provisoria)
{
    // DDL takes no parameters: the name is checked against a strict pattern
    // and the password goes as a literal with its quotes doubled.
    exigeIdentificador(conta);
    const QString u = conta.toUpper();
    if (u == QLatin1String("SYSDBA"))
        throw fb::Error(QStringLiteral("Atenção, o SYSDBA não pode ser usuário do programa."));
    // Three cases follow. A new account is created with its password. An existing one given a
    // password gets the new password and the tag. An existing one with an empty password only has
    // its ADMIN ROLE clause set, and its tag is left unchanged.
    const bool existente = existeConta(c, u);
    const QString admin = administrador ? QStringLiteral(" GRANT ADMIN ROLE") : QStringLiteral(" REVOKE ADMIN ROLE");
    // A password set by an administrator is theirs to know: the clerk
    // changes it at the next login.
    const QString marca = provisoria ? QStringLiteral(" TAGS (%1 = 'S')").arg(Provisoria) : QString();
    if (!existente) {
        c.execute(QStringLiteral("CREATE USER %1 PASSWORD %2%3%4")
                      .arg(u, literalDeSenha(senha), administrador ? admin : QString(), marca));
    } else if (!senha.isEmpty()) {
        c.execute(QStringLiteral("ALTER USER %1 PASSWORD %2%3%4").arg(u, literalDeSenha(senha), admin, marca));
    } else {
        c.execute(QStringLiteral("ALTER USER %1%2").arg(u, admin));
    }
    // Every program account is kept in PapelOperador. The account's ADMIN ROLE clause and the
    // database's PapelAdministrador role are set separately.
    if (!temPapel(c, u, PapelOperador))
        c.execute(QStringLiteral("GRANT %1 TO USER %2").arg(PapelOperador, u));
    const bool eraAdministrador = temPapel(c, u, PapelAdministrador);
    if (administrador && !eraAdministrador)
        c.execute(QStringLiteral("GRANT %1 TO USER %2").arg(PapelAdministrador, u));
    else if (!administrador && eraAdministrador)
        tiraPapel(c, u, PapelAdministrador);
}

void defineContaDoUsuario(fb::Connection &c, const QString &codigo, const QString &senha, bool administrador,
                          bool provisoria)
{
    // An invalid code throws in nomeDaConta before any statement runs.
    defineConta(c, nomeDaConta(codigo), senha, administrador, provisoria);
}

void removeContaDoUsuario(fb::Connection &c, const QString &codigo)
{
    const QString u = nomeDaConta(codigo);
    // Roles are taken back even when the account itself no longer exists.
    for (const QString &papel : {PapelAdministrador, PapelOperador})
        tiraPapel(c, u, papel);
    if (existeConta(c, u))
        c.execute(QStringLiteral("DROP USER %1").arg(u));
}

void trocaPropriaSenha(fb::Connection &c, const QString &senha)
{
    const QString literal = literalDeSenha(senha);
    // Checked before the change, so the tag is dropped in the same statement that replaces the
    // provisional password.
    if (senhaProvisoria(c))
        c.execute(QStringLiteral("ALTER CURRENT USER SET PASSWORD %1 TAGS (DROP %2)").arg(literal, Provisoria));
    else
        c.execute(QStringLiteral("ALTER CURRENT USER SET PASSWORD %1").arg(literal));
}

bool senhaRecusada(const std::exception &e)
{
    // False for any exception that is not an fb::Error, and for an fb::Error without the login
    // code.
    const auto *f = dynamic_cast<const fb::Error *>(&e);
    return f && f->hasCode(ErroDeLogin);
}

bool administrador(fb::Connection &c)
{
    // SYSDBA owns every database of the server.
    const fb::ResultSet r = c.select(QStringLiteral("SELECT TRIM(CURRENT_ROLE), TRIM(CURRENT_USER) FROM RDB$DATABASE"));
    // RDB$DATABASE has exactly one row, so row 0 is always present.
    return r.at(0, 0).toString() == PapelAdministrador || r.at(0, 1).toString() == QLatin1String("SYSDBA");
}

// True while the current account still carries the Provisoria tag.
bool senhaProvisoria(fb::Connection &c)
{
    // Each account sees its own tags, an administrator every account's.
    return existe(c,
                  QStringLiteral("SELECT 1 FROM SEC$USER_ATTRIBUTES WHERE SEC$USER_NAME = CURRENT_USER "
                                 "AND SEC$KEY = ?"),
                  {fb::Value(Provisoria)});
}

Entrada entra(fb::Connection &c, fb::ConnectParams base, const QString &codigo, const QString &senha)
{
    Entrada e;
    base.user = nomeDaConta(codigo);
    base.password = senha;
    // A role not granted is silently none on the server: asked for first,
    // the administrators' role says by itself whether the account has it.
    base.role = PapelAdministrador;
    // If the server gives no role, administrador() returns false, since a clerk account is never
    // SYSDBA. The connection is then reopened with PapelOperador.
    c.open(base);
    e.administrador = administrador(c);
    if (!e.administrador) {
        c.close();
        base.role = PapelOperador;
        c.open(base);
    }
    // Keeps the role that was actually used, so reconnecting with e.params keeps the same rights.
    e.params = base;
    const fb::ResultSet r =
        c.select(QStringLiteral("SELECT IDUSUARIO, USUARIO, CPF, NIVEL FROM %1").arg(ProcedimentoUsuario));
    // With no matching row the codigo, usuario, cpf and nivel fields keep their defaults.
    if (!r.isEmpty()) {
        e.codigo = r.at(0, 0).toString();
        e.usuario = r.at(0, 1).toString();
        e.cpf = r.at(0, 2).toString();
        // The level is stored scrambled, so the shift must match the one used when it was written.
        e.nivel = uTotal::Desembaralha(r.at(0, 3).toString(), uTotal::DeslocamentoSenha);
    }
    e.senhaProvisoria = senhaProvisoria(c);
    return e;
}

QString geraSenhaProvisoria()
{
    static const QString letras = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghjkmnpqrstuvwxyz23456789");
    QString s;
    for (int i = 0; i < 10; ++i)
        s += letras.at(int(QRandomGenerator::system()->bounded(quint32(letras.size()))));
    return s;
}

QList<ContaNova> criaContasQueFaltam(fb::Connection &c)
{
    QList<ContaNova> novas;
    static const QRegularExpression quatro(QStringLiteral("^[0-9]{4}$"));
    const fb::ResultSet r = c.select(QStringLiteral("SELECT IDUSUARIO, USUARIO, NIVEL FROM USUARIOS ORDER BY IDUSUARIO"));
    for (int i = 0; i < r.size(); ++i) {
        const QString codigo = r.at(i, 0).toString().trimmed();
        // Rows whose code is not exactly four digits are skipped, since nomeDaConta would throw on
        // them.
        if (!quatro.match(codigo).hasMatch() || existeConta(c, nomeDaConta(codigo)))
            continue;
        ContaNova n;
        n.codigo = codigo;
        n.usuario = r.at(i, 1).toString();
        n.senha = geraSenhaProvisoria();
        // A row is made an administrator only if its unscrambled NIVEL is exactly "ADMINISTRADOR".
        n.administrador = uTotal::Desembaralha(r.at(i, 2).toString(), uTotal::DeslocamentoSenha)
                          == QStringLiteral("ADMINISTRADOR");
        defineContaDoUsuario(c, codigo, n.senha, n.administrador, true);
        novas << n;
    }
    // The returned list carries the provisional passwords in plain text, and it is the only place
    // they appear, so the caller must hand them out.
    return novas;
}

} // namespace contas

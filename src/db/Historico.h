#pragma once

#include "platform/fb/Connection.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// The change history: who changed which row of which table, when, from which
// station, with the values before and after. Written only by triggers the
// database runs on every change, whoever makes it (the program, isql-fb,
// another program); the program only reads it.
namespace historico {

// The history's own objects.
inline const QString Tabela = QStringLiteral("HISTORICO");
inline const QString Gerador = QStringLiteral("GEN_HISTORICO");
// Each session takes the history's numbers from the generator this many at a
// time, and keeps the next one and the block's end in these variables.
inline constexpr int BlocoNumeros = 20;
inline const QString VariavelProximo = QStringLiteral("QUORVANE_HISTORICO_PROXIMO");
inline const QString VariavelFimBloco = QStringLiteral("QUORVANE_HISTORICO_FIM");

// The session variable the program sets after the login with the user's code;
// a change made without it is recorded with the database user's name.
inline const QString VariavelUsuario = QStringLiteral("QUORVANE_USUARIO");

// The text of a picture (byte BLOB) in the history: pictures are not copied.
inline const QString TextoImagem = QStringLiteral("(imagem alterada)");
// Password hashes are not kept either: an old hash would stay there forever.
inline const QString TextoSenha = QStringLiteral("(senha alterada)");

// The statements that create what is missing of the history (generator,
// table, indexes, the refusal of changes to it) and (re)create one trigger
// per table of the program, generated from the structure the database holds
// now: a table added later is covered by running them again. Each statement
// can run again on a database that has it all.
QStringList instrucoes(fb::Connection &c);
// Runs them, each committed before the next.
void instala(fb::Connection &c);

// The name of the trigger that records a table's changes.
QString nomeGatilho(const QString &tabela);
// The tables of the program whose changes are recorded (every user table
// but the history itself), read from the system tables.
QStringList tabelasRegistradas(fb::Connection &c);

// Sets (or, with an empty code, clears) the user code of this connection's
// session, now and again after every reconnection.
void defineUsuario(fb::Connection &c, const QString &codigo);

// A register as the user knows it: "Produtos" for PRODUTOS. Documents have
// one more entry that takes their lines with them ("Entradas (com os itens)").
struct Cadastro
{
    QString nome;
    QStringList tabelas;
};
QVector<Cadastro> cadastros();
// The register's name of a table; an unknown table is shown by its own name.
QString nomeCadastro(const QString &tabela);

struct Filtro
{
    QDate de, ate;         // invalid: no limit
    QString usuario;       // empty: any
    QStringList tabelas;   // empty: any
    // Empty: any. Matches the whole key or its first parts: "15" finds the
    // entry 15 and its lines "15/1", "15/2".
    QString chave;
    QString operacao;      // "I", "A", "E" or empty
};

// "Inclusão", "Alteração", "Exclusão".
QString nomeOperacao(const QString &operacao);
// The "COLUNA: valor" lines of a history text as (column, value) pairs, in
// order (a long text's value keeps its line breaks).
QVector<QPair<QString, QString>> camposDoTexto(const QString &texto);
// The column names of such a text, in order.
QStringList colunasDoTexto(const QString &texto);
// One line for the report: "COLUNA: antes → depois; ..." for a change,
// "COLUNA: valor; ..." for an inclusion or exclusion.
QString resumo(const QString &operacao, const QString &antes, const QString &depois);

// The rows of the filter, newest first, as the window and the report show
// them: I_HISTORICO, MOMENTO (text "dd/MM/yyyy hh:mm:ss"), D_MOMENTO,
// USUARIO, ESTACAO, TABELA, CADASTRO, CHAVE, OPERACAO (the letter),
// NOME_OPERACAO, COLUNAS (the changed columns, ", " between them), B_ANTES,
// B_DEPOIS, ALTERACOES (resumo()).
fb::ResultSet consulta(fb::Connection &c, const Filtro &filtro);

} // namespace historico

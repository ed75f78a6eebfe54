#pragma once

#include "platform/fb/Connection.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <stdexcept>
#include <vector>

// Client record sets: rows read through a statement, held in memory with
// their fields, edited through the states browse/insert/edit, with changes
// cached until they are applied to one table, located by its key columns.
namespace dados {

// Errors raised by a record set itself (a required field left empty, a value
// that does not suit its field, an operation in the wrong state).
class Erro : public std::runtime_error
{
public:
    explicit Erro(const QString &texto) : std::runtime_error(texto.toStdString()), m_texto(texto) {}
    const QString &texto() const { return m_texto; }

private:
    QString m_texto;
};

enum class TipoCampo { Texto, Inteiro, Decimal, Data, Bytes, Memo, Outro };

struct Campo
{
    QString nome;
    TipoCampo tipo = TipoCampo::Texto;
    int tamanho = 0;              // characters of a text field (0: no limit)
    QString rotulo;               // display label
    QString formatoExibicao;      // "000", "###,###,##0.00"
    QString formatoEdicao;        // same kind of mask, used while editing
    QString mascara;              // edit mask: "###.###.###-##", "#####-###", "##/##/####"
    bool chave = false;           // locates the row when applying
    bool gravado = true;          // written back (false: read through a join)
    bool obrigatorio = false;     // posting refuses a null value

    static Campo texto(const QString &nome, int tamanho, const QString &rotulo = {});
    static Campo inteiro(const QString &nome, const QString &formato = {}, const QString &rotulo = {});
    static Campo decimal(const QString &nome, const QString &formato = QStringLiteral("###,###,##0.00"),
                         const QString &rotulo = {});
    static Campo data(const QString &nome, const QString &rotulo = {});
    static Campo bytes(const QString &nome, const QString &rotulo = {});
    static Campo memo(const QString &nome, const QString &rotulo = {});
    Campo &comoChave() { chave = true; obrigatorio = true; return *this; }
    Campo &naoGravado() { gravado = false; return *this; }
    Campo &comMascara(const QString &m) { mascara = m; return *this; }
    Campo &requerido() { obrigatorio = true; return *this; }
};

enum class Estado { Fechado, Navegando, Inserindo, Editando };

// The database a record set talks to; by default the one of dmPrincipal.
using FonteConexao = std::function<fb::Connection &()>;

class RecordSet : public QObject
{
    Q_OBJECT
public:
    explicit RecordSet(const QString &nome = {}, QObject *owner = nullptr);
    ~RecordSet() override;

    // ---- definition
    // The database of every record set not given one of its own.
    static void defineConexaoPadrao(FonteConexao fonte);
    void setConexao(FonteConexao fonte) { m_conexao = std::move(fonte); }
    fb::Connection &conexao() const;
    // Statement with named parameters (":UM"); each becomes a bound parameter.
    void setComandoSQL(const QString &sql);
    void setComandoSQL(const QStringList &linhas) { setComandoSQL(linhas.join(QLatin1Char('\n'))); }
    QString comandoSQL() const { return m_sql; }
    // Table the cached changes are applied to (empty: read only).
    void setTabela(const QString &tabela) { m_tabela = tabela; }
    QString tabela() const { return m_tabela; }
    // A field the server fills on insert: the single value `sql` gives (its
    // named parameters from `valores`, in their order), worked out inside the
    // INSERT, so it is the one free when the row is stored; the row takes it
    // back when applied.
    void defineValorNoServidor(const QString &campo, const QString &sql, std::function<fb::Params()> valores);
    // That field is first tried as the highest value the rows held here have
    // plus one, sent as a plain value (no statement walking the table); only
    // when another station took it (a duplicate key) does the INSERT work it
    // out on the server, and releLinhaAtual then reads every row again. For
    // record sets that hold all the rows the field counts (the lines of one
    // document).
    void definePalpitePelasLinhas(const QString &campo);
    // The statements a save of a new row runs, whatever is typed: prepared
    // when the window opens (preparaComandos), so that the first save costs
    // no request of its own to prepare them.
    QStringList comandosFixos() const;
    void preparaComandos();
    // A count of the rows the statement reads, over its parameters: given back
    // with each save of a single row, it tells releLinhaAtual without another
    // request whether other stations added or removed rows.
    void setSqlContagem(const QString &sql) { m_sqlContagem = sql; }
    // A long list that many windows read whole (the products): a statement
    // of one row that changes whenever the table does. While it gives what
    // it gave when the list was last read on this connection (by a record
    // set of the same name and statement, in the same order), abre() takes
    // the rows and their order kept then instead of reading and sorting them
    // again. Statements without parameters only. Given several, the first
    // the database can run is used (a table an older structure lacks), the
    // choice kept with the connection.
    void setSqlVersao(const QString &sql) { m_sqlVersao = sql.isEmpty() ? QStringList() : QStringList{sql}; }
    void setSqlVersao(const QStringList &alternativas) { m_sqlVersao = alternativas; }
    QString sqlContagem() const { return m_sqlContagem; }
    // Persistent fields; without them the fields follow the statement's columns.
    void defineCampo(const Campo &campo);
    void defineCampos(const QVector<Campo> &campos);
    // Adjusts a field (formats, label) of a record set whose fields follow the statement.
    void ajustaCampo(const QString &nome, const std::function<void(Campo &)> &ajuste);

    // ---- parameters
    QStringList parametros() const { return m_nomesParametros; }
    void setParametro(const QString &nome, const fb::Value &valor);
    fb::Value parametro(const QString &nome) const { return m_parametros.value(nome.toUpper()); }

    // ---- opening
    void abre();
    // Reads the current row again by its key (what the database made of it
    // on saving) and keeps the other rows as they are; a row the table no
    // longer holds leaves. Rows read in the order of `campoOrdemConsulta`
    // (the statement's ORDER BY, a unique field) keep that order.
    // `sqlContagem` (a count over the statement's parameters) tells in the
    // same round trip whether another station added or removed rows: then,
    // as without a key or with changes pending, everything is read again.
    // A row the last apply wrote alone was read back by that request already
    // (its stored fields; with the count when it is setSqlContagem's): it is
    // only put in its place.
    void releLinhaAtual(const QString &campoOrdemConsulta = {}, const QString &sqlContagem = {});
    void fecha();
    bool aberto() const { return m_estado != Estado::Fechado; }
    Estado estado() const { return m_estado; }
    bool navegando() const { return m_estado == Estado::Navegando; }
    bool editandoOuInserindo() const { return m_estado == Estado::Inserindo || m_estado == Estado::Editando; }

    // ---- fields
    const QVector<Campo> &campos() const { return m_campos; }
    int indiceCampo(const QString &nome) const;   // -1 if none
    const Campo &campo(const QString &nome) const;  // throws if none
    bool temCampo(const QString &nome) const { return indiceCampo(nome) >= 0; }

    // ---- rows (in the order of the current index)
    int quantidade() const { return int(m_ordem.size()); }
    bool vazio() const { return m_ordem.isEmpty(); }
    int linha() const { return m_atual; }          // -1 when empty
    void vaiPara(int linha);
    void primeiro() { vaiPara(0); }

    fb::Value valor(const QString &campo) const;
    fb::Value valorNaLinha(int linha, int campo) const;
    // Text as shown (display format), as edited (edit format) and plain ("as string").
    QString textoExibicao(const QString &campo) const;
    QString textoExibicaoNaLinha(int linha, int campo) const;
    QString textoEdicao(const QString &campo) const;
    QString texto(const QString &campo) const;
    QString textoNaLinha(int linha, int campo) const;
    static QString textoDoValor(const Campo &c, const fb::Value &v);
    static QString exibicaoDoValor(const Campo &c, const fb::Value &v, bool edicao = false);
    // Writes a field of the current row (insert or edit state only); fires its change handlers.
    void setValor(const QString &campo, const fb::Value &valor);
    // Converts a typed text to the field's value (throws Erro when it does not suit).
    static fb::Value valorDoTexto(const Campo &c, const QString &texto);
    void setTexto(const QString &campo, const QString &texto);

    // ---- states
    void adiciona();     // append a new row: insert state
    void edita();        // edit state
    void grava();        // post
    void cancela();      // cancel insert/edit
    void exclui();       // delete the current row (browse state)
    // Back to the insert state on a new row that was posted but never stored
    // (its save was refused): cancelling then drops it, and posting runs the
    // insert rules again.
    void retomaInsercao();
    bool linhaAtualNova() const;  // the current row was never stored

    // ---- cached changes
    bool temAlteracoes() const;
    int alteracoesPendentes() const;
    // Writes the cached changes in one transaction, committed at once. Returns
    // how many the database refused; when more than maxErros were refused,
    // nothing is written and every change stays cached. Otherwise what was
    // written is committed and only the refused changes stay cached; a
    // negative maxErros tolerates any number of refusals.
    int aplica(int maxErros = 0);
    QString ultimoErroAplicacao() const { return m_ultimoErro; }
    // Refusals of the last apply because the row was no longer in the table
    // (another station deleted it).
    int naoEncontradosNaAplicacao() const { return m_naoEncontrados; }
    // Forgets the changes of rows the last apply did not find: their cached
    // deletions, and the rows themselves when they were changed.
    void descartaNaoEncontrados();
    void cancelaAlteracoes();
    // The link to the server broke while the last apply was being committed:
    // the server may or may not have stored its new rows.
    bool aplicacaoIncerta() const { return !m_incertas.empty(); }
    // Looks up the new and changed rows of that apply. One the table holds as
    // it was sent becomes a stored row (the current one, still being typed,
    // goes on as a change of it), so a new save does not write it a second
    // time and a cancel goes back to what was stored. Returns how many were
    // found stored; throws while the server cannot be reached.
    int confirmaAplicacaoIncerta();

    // ---- index and nearest search
    void ordenaPor(const QString &campo);   // empty: the order rows were read in
    QString campoOrdem() const { return m_campoOrdem; }
    // Moves to the first row at or after the value in the current index order
    // (to the last row when all are before it). Throws Erro when the text does
    // not suit the indexed field's type.
    bool localizaProximo(const QString &texto);
    bool localiza(const QString &campo, const fb::Value &valor);  // exact, linear
    // The first row (in the current order) whose field holds the value; -1 when none.
    int linhaDoValor(int campo, const fb::Value &valor) const;

    // ---- events (rules of the data modules; handlers may throw to abort)
    using Evento = std::function<void(RecordSet &)>;
    void depoisInserir(Evento e) { m_depoisInserir.push_back(std::move(e)); }
    void depoisEditar(Evento e) { m_depoisEditar.push_back(std::move(e)); }
    void antesGravar(Evento e) { m_antesGravar.push_back(std::move(e)); }
    void aoAlterar(const QString &campo, Evento e) { m_aoAlterar[campo.toUpper()].push_back(std::move(e)); }

    // Bound controls hand their pending text over before a post (and when asked).
    int registraEntrega(std::function<void()> entrega);
    void removeEntrega(int id);
    void atualizaRegistro();

signals:
    void estadoMudou();                 // state changed (also open/close)
    void linhaMudou();                  // current row changed
    void dadosMudaram();                // rows or their order changed
    void campoMudou(const QString &campo);

private:
    enum class Situacao { Inalterada, Inserida, Modificada };
    struct Guardada;
    struct Linha
    {
        QVector<fb::Value> valores;
        QVector<fb::Value> originais;   // as read (or as last applied)
        Situacao situacao = Situacao::Inalterada;
        bool naoEncontrada = false;     // the last apply found no such row
    };
    struct Excluida
    {
        Linha linha;
        int posicao;  // storage position it had
    };
    void limitaAtual();

    static QString converteParametros(const QString &sql, QStringList &nomes);
    void exigeEstado(bool condicao, const char *operacao) const;
    Linha &linhaAtual();
    const Linha &linhaAtual() const;
    void reconstroiOrdem(int manterArmazenada = -1);
    void dispara(std::vector<Evento> &eventos);
    fb::Params paramsEmOrdem() const;
    bool diferentes(const Linha &l, int campo) const;

    QString m_sql;
    QString m_sqlPosicional;
    QStringList m_nomesParametros;
    QHash<QString, fb::Value> m_parametros;
    QString m_tabela;
    FonteConexao m_conexao;
    struct ValorNoServidor
    {
        QString campo;
        QString sql;
        std::function<fb::Params()> valores;
        bool palpite = false;  // first tried as the highest held value plus one
    };
    // The INSERT of a new row (values into p when given); `palpite`: the
    // guessed fields as plain values, else worked out by the server.
    QString insercao(const Linha *l, bool palpite, fb::Params *p, const fb::Params &palpites = {}) const;
    bool temPalpite() const;
    // Another station took the number guessed on the last apply: the rows here are stale.
    bool m_outrasMudaram = false;
    std::vector<ValorNoServidor> m_valoresNoServidor;
    QString m_sqlContagem;
    QStringList m_sqlVersao;
    QString leVersao();
    // The row the last apply wrote alone and read back in the same request
    // (storage position, -1 when none) and the count that came with it (-1: none).
    int m_devolvida = -1;
    qint64 m_contagemDevolvida = -1;
    bool m_camposPersistentes = false;
    QVector<Campo> m_campos;
    QVector<std::function<void(Campo &)>> m_ajustes;
    QVector<QString> m_ajustesNomes;

    std::vector<Linha> m_linhas;     // storage
    // The rows of a read-only record set as the server sent them (m_linhas
    // empty meanwhile): a cell is decoded when it is asked for, so reading
    // costs little more than fetching. Whatever changes rows first decodes
    // them all into m_linhas (materializa).
    fb::RawRows m_brutas;
    QVector<int> m_mapaBrutas;       // field -> column of m_brutas
    bool m_preguicosa = false;
    void materializa();
    int armazenadas() const { return m_preguicosa ? m_brutas.size() : int(m_linhas.size()); }
    fb::Value celula(int armazenada, int campo) const;
    QVector<int> m_ordem;            // visible position -> storage
    std::vector<Excluida> m_excluidas;
    int m_atual = -1;
    Estado m_estado = Estado::Fechado;
    QVector<fb::Value> m_antesDaEdicao;
    bool m_novaLinha = false;
    QString m_ultimoErro;
    int m_naoEncontrados = 0;
    struct Incerta
    {
        int armazenada;              // storage position of the new row
        QVector<fb::Value> enviados; // the values its INSERT sent
    };
    std::vector<Incerta> m_incertas;

    QString m_campoOrdem;
    int m_indiceOrdem = -1;
    QCollator m_collator;
    std::vector<QCollatorSortKey> m_chavesTexto;   // per storage row, for a text index

    std::vector<Evento> m_depoisInserir, m_depoisEditar, m_antesGravar;
    QHash<QString, std::vector<Evento>> m_aoAlterar;
    int m_profundidadeAlteracao = 0;
    QMap<int, std::function<void()>> m_entregas;
    int m_proximaEntrega = 1;
};

const char *nomeEstado(Estado e);

} // namespace dados

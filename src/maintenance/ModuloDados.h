#pragma once

#include "platform/data/RecordSet.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>

// The data module of a register: the record chain (cdsDados), the search
// list (cdsPesquisa), the ad-hoc chain (cdsBusca) and one list per lookup,
// with the rules that hold whichever window edits the record: next code,
// audit stamps, completion of text codes and start values.
namespace manutencao {

// A lookup list: code and name of a referred register.
struct DeclaracaoLista
{
    QString nome;          // "cdsTipoUnidade"
    QStringList sql;       // "SELECT", " A.IDTIPO,", " A.TIPO", "FROM", " TIPOUNIDADE A"
    QString campoCodigo;   // "IDTIPO"
    QString campoNome;     // "TIPO": the window orders the list by it
    QVector<dados::Campo> campos;  // optional field definitions (formats)
    // A long list is read only when the user reaches for it; until then its
    // box reads the name of one code with this statement (parameter :CODIGO).
    // Empty: the list is read when the window is made.
    QStringList sqlPorCodigo;
    // Such a list read whole is kept with the connection and read again only
    // when this one-row statement says the table changed (see
    // RecordSet::setSqlVersao: the first the database can run); empty: read
    // every time.
    QStringList sqlVersao;
};

// The lookup list of a referred register: its code and name, in no order.
DeclaracaoLista lista(const QString &nome, const QString &tabela, const QString &campoCodigo,
                      const QString &campoNome);
// The same list, read on demand.
DeclaracaoLista listaSobDemanda(const QString &nome, const QString &tabela, const QString &campoCodigo,
                                const QString &campoNome);

struct DeclaracaoModulo
{
    QString nome;                     // "dmTipoUnidade"
    QString tabela;                   // table the record is written to
    QString nomeRecordSet = QStringLiteral("cdsDados");
    QVector<dados::Campo> campos;     // fields of the record chain, key flagged
    // Record statement with the parameter :UM; empty: every stored field of
    // `campos`, in their order, from `tabela`, by its key.
    QStringList sqlDados;
    QStringList sqlPesquisa;          // search list statement
    // Display formats of the search list fields (matched by name).
    QVector<dados::Campo> camposPesquisa;
    // Next code: statement (values as named parameters) and the values.
    QString campoCodigo;              // field that receives the next code (empty: none)
    // Empty: "SELECT COALESCE(MAX(<campoCodigo>),'0') FROM <tabela>".
    QString sqlProximoCodigo;
    std::function<fb::Params()> parametrosProximoCodigo;
    bool carimboAntesDoCodigo = false;  // the users' variant writes the stamp first
    bool codigoDeNovoAoGravar = true;   // read the next code again before posting a new record
    // The code free on saving worked out by the server inside the INSERT
    // (integer codes): no request of its own before the save.
    bool codigoNoServidor = false;
    // Text code fields completed with leading zeros to their size on every change.
    QStringList camposCompletados;
    // Start values of a new record (after code and stamp).
    std::function<void(dados::RecordSet &)> valoresIniciais;
    QVector<DeclaracaoLista> listas;
};

class ModuloDados : public QObject
{
    Q_OBJECT
public:
    explicit ModuloDados(const DeclaracaoModulo &declaracao, QObject *owner = nullptr);
    ~ModuloDados() override;

    const DeclaracaoModulo &declaracao() const { return m_decl; }
    dados::RecordSet *cdsDados() const { return m_dados; }
    dados::RecordSet *cdsPesquisa() const { return m_pesquisa; }
    dados::RecordSet *cdsBusca() const { return m_busca; }
    dados::RecordSet *lista(const QString &nome) const;
    // The one-code statement of a list read on demand (null for the others).
    dados::RecordSet *listaPorCodigo(const QString &nome) const { return m_porCodigo.value(nome.toUpper()); }
    const QVector<dados::RecordSet *> &listas() const { return m_listas; }

    // "CPF - NOME" of the logged-in user.
    static QString carimbo();
    // Highest stored code plus one (1 when the statement returns no row).
    qint64 proximoCodigo();
    // Writes the next code into the code field; text codes are completed to
    // their width, and a code that no longer fits raises an error.
    void atribuiProximoCodigo();
    // Opens the record with the given key ("UM").
    void abreRegistro(const fb::Value &chave);

protected:
    // The three events of the record chain; registers may extend them.
    virtual void cdsDadosAfterInsert(dados::RecordSet &rs);
    virtual void cdsDadosAfterEdit(dados::RecordSet &rs);
    virtual void cdsDadosBeforePost(dados::RecordSet &rs);

private:
    DeclaracaoModulo m_decl;
    dados::RecordSet *m_dados;
    dados::RecordSet *m_pesquisa;
    dados::RecordSet *m_busca;
    QVector<dados::RecordSet *> m_listas;
    QHash<QString, dados::RecordSet *> m_porCodigo;
};

// Completes a text code with leading zeros to the field's size ("7" -> "07").
void completaCodigo(dados::RecordSet &rs, const QString &campo);

} // namespace manutencao

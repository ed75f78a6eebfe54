#pragma once

#include "maintenance/ModuloDados.h"
#include "platform/widgets/ControlesDados.h"

#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QRect>

#include <functional>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

// The maintenance window that every register uses: built from a declaration
// of its controls, driven through the states of its record chain.
//
// A register is a table file beside its .cpp (telas/TFrm_X.tsv: the window's
// controls, one a line in tab order, its search columns and the record's
// fields; see TabelaJanela.cpp), two declarations that add what is logic
// (see Declaracoes.h) and, only when it has rules of its own, a subclass:
//   DeclaracaoModulo{.nome, .tabela, .sqlPesquisa, .campoCodigo,
//                    .valoresIniciais, .listas} + the table's fields
//     (the record statement and the next-code statement follow from these)
//   DeclaracaoJanela{.classe, .contagens, .primeiraChave, .criaModulo}
//     + the table's layout
//   class TFrm_X : public JanelaManutencao { bool regrasSalvar() override; };
// and is registered with abertura::registraJanela("TFrm_X", factory).
namespace manutencao {

class JanelaManutencao;

enum class TipoControle {
    Rotulo,        // a plain label (the text in `rotulo`)
    Edit,          // TDBEdit
    Memo,          // TDBMemo (text BLOB)
    Lista,         // TDBComboBox as a drop-down list of `itens`
    Lookup,        // lookup combo box over the list `lista`
    BotaoLookup,   // pick-or-include button: opens `janela`, may take its `campo` back
    Foto,          // picture frame (shown by the register's own code)
    Botao,         // a plain button of the register (its click is the register's)
    Grade          // a grid over cdsDados (the item windows' lines), columns in `colunas`
};

// One control of a register window. Labels of data controls stand above the
// control unless placed otherwise.
struct Controle
{
    QString nome;            // objectName: "C1J", "K1", "ddd", "SpeedButton1"...
    TipoControle tipo = TipoControle::Edit;
    QString campo;           // field of cdsDados
    QString rotulo;          // caption of its label ("Tipo"), or of a button
    QRect lugar;             // left, top, width, height
    QString aba;             // tab caption; empty: "Cadastro"
    bool maiusculas = true;  // edit boxes turn typed letters into capitals
    bool pulaTab = false;    // skipped by Tab
    bool sempreSomenteLeitura = false;  // silver and read-only whatever the state ("ddd")
    bool semBorda = false;
    bool somenteDigitos = false;  // key filter: digits, Backspace and Enter only
    bool teclasCnpj = false;      // key filter of a CNPJ: letters and digits, check digits only digits
    QPoint lugarRotulo{-1, -1};  // explicit label position
    QStringList itens;       // Lista
    QString lista;           // Lookup: the data module's list ("cdsTipoUnidade")
    QString janela;          // BotaoLookup: window class ("TFrm_TipoUnidade")
    QString listaAtualizada; // BotaoLookup: list refreshed afterwards
    bool visivel = true;
    QVector<controles::Coluna> colunas;  // Grade
};

struct DeclaracaoJanela
{
    QString classe;                  // "TFrm_TipoUnidade"
    QString tabela;                  // the table file its layout was read from
    QString titulo;                  // "Tipos de Unidade"
    QSize area{705, 285};
    QVector<Controle> controles;     // in creation order
    QVector<controles::Coluna> colunasPesquisa;
    QString tituloCadastro = QStringLiteral("Cadastro");  // caption of the record's tab
    QStringList abasExtras;          // tabs between "Cadastro" and "Pesquisa"
    bool temPesquisa = true;
    int topoBotoes = 163;
    QVector<int> esquerdaBotoes{63, 161, 257, 353, 449, 545};
    QSize tamanhoBotao{89, 36};
    QRect lugarDigitado{87, 210, 490, 20};
    QRect lugarAlterado{181, 233, 396, 20};
    QString primeiroNovo = QStringLiteral("C1J");     // focus after "&Novo"
    QString primeiroAlterar = QStringLiteral("C1J");  // focus after "&Alterar"
    // Deletion check: statements ending in "= ", summed; the key follows as a parameter.
    QStringList contagens;
    fb::Value primeiraChave;         // the record opened at creation
    bool switchMemo = true;          // the switch also handles memo boxes
    bool switchLookup = true;        // ... and lookup combo boxes
    std::function<ModuloDados *(QObject *owner)> criaModulo;
    // The register's own rules, wired once the window stands: exit searches,
    // save checks (adicionaRegraAoSalvar), tab order.
    std::function<void(JanelaManutencao &)> aoCriar;

    // The declared control of that name (what a register's rules complete);
    // raises an error when there is none.
    Controle &controle(const QString &nome);
};

// A label that acts as a link ("Clique aqui!").
class RotuloLink : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicado();

protected:
    void mousePressEvent(QMouseEvent *e) override;
};

class JanelaManutencao : public QDialog
{
    Q_OBJECT
public:
    JanelaManutencao(const DeclaracaoJanela &declaracao, QWidget *owner = nullptr);
    ~JanelaManutencao() override;

    const DeclaracaoJanela &declaracao() const { return m_decl; }
    ModuloDados *modulo() const { return m_modulo; }
    dados::RecordSet *cdsDados() const { return m_modulo->cdsDados(); }
    dados::RecordSet *cdsPesquisa() const { return m_modulo->cdsPesquisa(); }
    QWidget *controle(const QString &nome) const;
    controles::Grade *DBGrid1() const { return m_grade; }
    QLineEdit *Procura() const { return m_procura; }
    QTabWidget *PageControl1() const { return m_paginas; }
    QWidget *aba(const QString &titulo) const;

    // The values of the record current in a window of this class when it was
    // last closed (what a pick-or-include button takes over).
    static fb::Value valorAoFechar(const QString &classe, const QString &campo);
    // Before opening a window to pick: a window that fails to open leaves no
    // record to take over, not the one of its previous opening.
    static void esqueceValorAoFechar(const QString &classe);

    // Handlers; a register (or the item windows) may extend them.
    void FormCreate();
    virtual void FormShow();
    virtual void Botao_AtivaDesativaClick();
    virtual void Botao_ObrigatoriosClick();
    virtual void Botao_NovoClick();
    virtual void Botao_AlterarClick();
    virtual void Botao_CancelarClick();
    virtual void Botao_SalvarClick();
    virtual void Botao_ExcluirClick();
    virtual void Botao_FecharClick();
    virtual void FormKeyDown(QKeyEvent *k);
    virtual void TabCadastroShow();
    virtual void TabPesquisaSShow();
    virtual void DBGrid1TitleClick(int coluna);
    virtual void ProcuraChange();
    // Key handlers of the search box and the grid; true when the key is used up.
    virtual bool ProcuraKeyDown(QKeyEvent *k);
    virtual bool DBGrid1KeyDown(QKeyEvent *k);
    virtual void DBGrid1DblClick();
    virtual void Clique1Click();
    virtual void SpeedButtonClick(const Controle &botao);

    // A check run by every save after the register's own rules (the
    // taxpayer-number searches); false stops the save.
    void adicionaRegraAoSalvar(std::function<bool()> regra);

    // The value searched for when the list is ordered by the field.
    static QString valorBusca(const QString &campoOrdem, const QString &texto);

protected:
    // The register's own save rules, run after the required-fields check;
    // false stops the save (the rule shows its message and focuses its control).
    virtual bool regrasSalvar() { return true; }
    // What the user is told when the database refuses a save.
    virtual QString mensagemAoGravar(const std::exception &e);
    // ... and when the database took the statement but refused the change.
    virtual QString mensagemAoRecusar();
    // Called at the end of the field-state switch (photo buttons, extra tabs).
    virtual void depoisDoSwitch() {}
    void focaSePuder(QWidget *w);
    // Hands the controls' pending text to the record before a save; a text
    // its field refuses is reported, focused, and false returned.
    bool entregaDigitado();
    void recusaEntrada(const controles::EntradaRecusada &r);
    static bool ehEnter(const QKeyEvent *k);
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void reject() override;  // Escape, the close button: "&Fechar" while browsing
    // Runs a handler; an error reaches the general error box.
    void guardado(const std::function<void()> &f);

    // The record on screen was stored (new) or changed by a save whose answer
    // the broken link lost: it becomes the stored record, still being
    // edited. Throws while the server is out of reach.
    bool gravadaAntesDaQueda();

    QList<QWidget *> m_ordemCriacao;  // every control of the window, in creation order

private:
    void criaControles();
    void criaPesquisa();
    QPushButton *criaBotao(const QString &nome, const QString &texto, int indice);
    QString chaveComoTexto() const;
    void retomaEdicao(bool novo);
    // Another station deleted the record being saved or deleted: say so and
    // browse what is left.
    // `exclusaoPropria`: it is the record whose deletion lost its answer,
    // deleted by this window after all.
    void registroSumiu(bool exclusaoPropria = false);
    // The values of the current record's key fields.
    QVector<fb::Value> chaveAtual() const;
    void guardaAoFechar();

    DeclaracaoJanela m_decl;
    ModuloDados *m_modulo = nullptr;
    QTabWidget *m_paginas = nullptr;
    QWidget *m_tabCadastro = nullptr;
    QWidget *m_tabPesquisa = nullptr;
    QLabel *m_titulo = nullptr;
    QLabel *m_lProcura = nullptr;
    QLineEdit *m_procura = nullptr;
    controles::Grade *m_grade = nullptr;
    QPushButton *m_novo = nullptr, *m_salvar = nullptr, *m_alterar = nullptr, *m_cancelar = nullptr,
                *m_excluir = nullptr, *m_fechar = nullptr, *m_ativaDesativa = nullptr, *m_obrigatorios = nullptr;
    QHash<QString, QWidget *> m_porNome;
    QHash<QString, QWidget *> m_abas;
    bool m_procurando = false;
    bool m_fechando = false;
    bool m_comandosPreparados = false;  // the fixed statements were handed to the connection
    std::vector<std::function<bool()>> m_regrasAoSalvar;
    QVector<fb::Value> m_exclusaoIncerta;  // key of the record whose deletion lost its answer
};

// The window of a register whose rules all sit in its declaration: a class
// of its own only for its name ("TFrm_Setores").
template<DeclaracaoJanela (*declaracao)(), typename Base = JanelaManutencao>
class Cadastro : public Base
{
public:
    explicit Cadastro(QWidget *owner = nullptr) : Base(declaracao(), owner) {}
};

} // namespace manutencao

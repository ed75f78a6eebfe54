#pragma once

#include "platform/data/RecordSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>

#include <functional>

// Data-aware controls: each shows one field of the current row of a record
// set and hands what the user typed back to that field.
namespace controles {

inline const QColor AzulCeu{166, 202, 240};
inline const QColor Prata{192, 192, 192};
inline const QColor Branco{255, 255, 255};
// The frame of a focused drop-down list: dark enough on sky blue and on silver.
inline const QColor FocoCombo{0, 0, 128};

// The kinds the field-state switch and the required-fields check look at.
enum class Classe { Edit, Memo, Lista, Lookup };

class ControleDados
{
public:
    virtual ~ControleDados();
    virtual Classe classe() const = 0;
    virtual QWidget *widget() = 0;
    // The text the control shows (for a masked box its literals included).
    virtual QString textoMostrado() const = 0;
    virtual void setSomenteLeitura(bool s) = 0;
    virtual bool somenteLeitura() const = 0;
    // Hands pending typed text over to the field.
    virtual void entrega() = 0;
    // Shows the field's current value again.
    virtual void mostra() = 0;

    void setCor(const QColor &cor);
    QColor cor() const;
    dados::RecordSet *recordSet() const { return m_rs; }
    QString nomeCampo() const { return m_campo; }

protected:
    void liga(QObject *self, dados::RecordSet *rs, const QString &campo);
    void desliga();
    QPointer<dados::RecordSet> m_rs;
    QString m_campo;
    int m_entrega = 0;
};

ControleDados *comoControle(QObject *o);

// What a control holds that its field refused ("12O" in a quantity, "31/02/2026"
// in a date). The control keeps the text for the user to correct; handing it
// over (before a post) raises this, naming the control and the reason.
class EntradaRecusada : public dados::Erro
{
public:
    EntradaRecusada(QWidget *controle, const QString &texto) : dados::Erro(texto), m_controle(controle) {}
    QWidget *controle() const { return m_controle; }

private:
    QPointer<QWidget> m_controle;
};

// The message for the characters the database cannot store (each named once).
QString mensagemCaractere(const QStringList &caracteres);
QString mensagemCaractere(const QString &caractere);

// What a paste from elsewhere brings that a one-line box cannot show: line
// breaks and tabs (a spreadsheet's cells) become one blank, other control
// characters go, letters with combining accents are composed ("a" + tilde
// becomes "ã"). `cursor` moves along.
QString limpaTextoDeUmaLinha(const QString &texto, int *cursor = nullptr);

// Converts "###.###.###-##" (a mask of the field definitions) to a line-edit
// mask. In a field mask "#" is a place for a digit and "A" a place for a
// letter A-Z or a digit (a small letter typed there becomes its capital, as in
// the alphanumeric CNPJ "AA.AAA.AAA/AAAA-##"); anything else is shown as written.
QString mascaraQt(const QString &mascara);
// Whether that character of a field mask is a place to type into.
bool lugarDaMascara(QChar c);

// TDBEdit: a line edit on a field; capitals only when asked; edit mask of
// its field (the text then always holds the mask's literals).
class CampoEdit : public QLineEdit, public ControleDados
{
    Q_OBJECT
public:
    CampoEdit(const QString &nome, dados::RecordSet *rs, const QString &campo, QWidget *parent = nullptr);
    ~CampoEdit() override;
    Classe classe() const override { return Classe::Edit; }
    QWidget *widget() override { return this; }
    QString textoMostrado() const override;
    void setSomenteLeitura(bool s) override;
    bool somenteLeitura() const override { return isReadOnly(); }
    // Throws EntradaRecusada when the field refuses the text; the text stays.
    void entrega() override;
    void mostra() override;
    // Ready for typing: the cursor on the first free place of a mask, or
    // the whole text selected.
    void preparaDigitacao();
    void setMaiusculas(bool m) { m_maiusculas = m; }
    bool maiusculas() const { return m_maiusculas; }
    // Key filter (the taxpayer numbers' digits only): a printable key it
    // turns down is dropped.
    void setFiltroTeclas(std::function<bool(QChar)> aceita) { m_filtroTeclas = std::move(aceita); }
    bool temFiltroTeclas() const { return bool(m_filtroTeclas); }
    // Masked box: the place (0 for the mask's first) that the next typed
    // character fills, -1 when none is left after the cursor.
    int lugarDaTecla() const;
    // A notice about a key just typed: the box keeps its text, and losing the
    // focus to the notice hands nothing over (a half-typed number would
    // otherwise reach its field and be judged).
    void avisa(const QString &texto);

signals:
    // The control lost the focus, after its text was handed to the field
    // (the "Exit" handlers of the registers attach here).
    void saiu();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void aoEditar(const QString &texto);
    QString textoParaEntregar() const;
    // The field takes the text, the box keeps it as typed (a glance away).
    void entregaSemReescrever();
    // "5/" in a date's day or month: the place is filled as typed ("05/").
    bool completaData();
    bool m_maiusculas = false;
    std::function<bool(QChar)> m_filtroTeclas;
    bool m_modificado = false;
    bool m_mostrando = false;
    bool m_semReescrever = false;
    int m_tamanho = 0;       // the field's size (0: none); the box itself takes any length
    QString m_anterior;      // the text before the last edit, for a refused paste
    int m_cursorAnterior = 0;
    bool m_avisando = false;
};

// TDBMemo: several lines of a text BLOB (or text) field.
class CampoMemo : public QPlainTextEdit, public ControleDados
{
    Q_OBJECT
public:
    CampoMemo(const QString &nome, dados::RecordSet *rs, const QString &campo, QWidget *parent = nullptr);
    ~CampoMemo() override;
    Classe classe() const override { return Classe::Memo; }
    QWidget *widget() override { return this; }
    QString textoMostrado() const override { return toPlainText(); }
    void setSomenteLeitura(bool s) override { setReadOnly(s); }
    bool somenteLeitura() const override { return isReadOnly(); }
    void entrega() override;
    void mostra() override;

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    void aoMudar();
    bool m_modificado = false;
    bool m_mostrando = false;
};

// A combo box that takes no input while read-only (QComboBox has no such mode).
class ComboSomenteLeitura : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void setReadOnlyCombo(bool s) { m_somenteLeitura = s; }
    bool readOnlyCombo() const { return m_somenteLeitura; }
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool m_somenteLeitura = false;
};

// TDBComboBox as a drop-down list: accepts only its items.
class CampoLista : public ComboSomenteLeitura, public ControleDados
{
    Q_OBJECT
public:
    CampoLista(const QString &nome, dados::RecordSet *rs, const QString &campo, const QStringList &itens,
               QWidget *parent = nullptr);
    ~CampoLista() override;
    Classe classe() const override { return Classe::Lista; }
    QWidget *widget() override { return this; }
    QString textoMostrado() const override { return currentIndex() < 0 ? QString() : currentText(); }
    void setSomenteLeitura(bool s) override { setReadOnlyCombo(s); }
    bool somenteLeitura() const override { return readOnlyCombo(); }
    void entrega() override {}
    void mostra() override;
    void setItens(const QStringList &itens);

private:
    bool m_mostrando = false;
};

class ModeloLookup;

// Lookup combo box: shows the name of the list row whose code equals the
// bound field; choosing a name writes that row's code into the field. The
// names come from a model over the list record set, in its order.
class CampoLookup : public ComboSomenteLeitura, public ControleDados
{
    Q_OBJECT
public:
    CampoLookup(const QString &nome, dados::RecordSet *rs, const QString &campo, dados::RecordSet *lista,
                const QString &campoChaveLista, const QString &campoNomeLista, QWidget *parent = nullptr);
    ~CampoLookup() override;
    Classe classe() const override { return Classe::Lookup; }
    QWidget *widget() override { return this; }
    QString textoMostrado() const override { return currentIndex() < 0 ? QString() : currentText(); }
    void setSomenteLeitura(bool s) override { setReadOnlyCombo(s); }
    bool somenteLeitura() const override { return readOnlyCombo(); }
    void entrega() override {}
    void mostra() override;
    dados::RecordSet *lista() const { return m_lista; }
    // Writes the code of the row shown into the field (not while browsing).
    void escolheAtual();

    // A long list (the products) is read only when the user first reaches
    // for it: a key typed into the box, its drop-down, or any row asked for
    // by position. Until then, and while the list is closed, the box shows
    // the name of the field's code read through `porCodigo`: the list's
    // columns, one row, parameter :CODIGO.
    void setListaSobDemanda(dados::RecordSet *porCodigo);
    // Reads the list (ordered by name) unless it is open.
    void carregaLista();

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void recarregaLista();
    int linhaDoCodigo(const QString &codigo);
    // Name of a code while the list is closed (null when there is none).
    QString nomeDoCodigo(const QString &codigo);

    QPointer<dados::RecordSet> m_lista;
    QPointer<dados::RecordSet> m_porCodigo;
    QString m_chaveLista, m_nomeLista;
    ModeloLookup *m_modelo = nullptr;
    QHash<QString, int> m_linhas;       // code -> row of the list, made when first needed
    QHash<QString, QString> m_nomes;    // names read by code while the list is closed
    bool m_mostrando = false;
};

// Picture frame: shows JPEG bytes (or a picture file) stretched to its size.
class QuadroFoto : public QLabel
{
    Q_OBJECT
public:
    explicit QuadroFoto(const QString &nome, QWidget *parent = nullptr);
    // Decodes the bytes; throws dados::Erro when they are not a picture.
    void mostraBytes(const QByteArray &bytes);
    // Loads a picture file; false (and the old picture kept) on failure.
    bool carregaArquivo(const QString &caminho);
    bool temFoto() const { return !pixmap().isNull(); }
};

// A grid column: field, title, width in pixels, alignment.
struct Coluna
{
    QString campo;
    QString titulo;
    int largura = 100;
    Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
};

// Table model over a record set: rows in the record set's index order, the
// display texts of its fields, one background colour per column.
class ModeloGrade : public QAbstractTableModel
{
    Q_OBJECT
public:
    ModeloGrade(dados::RecordSet *rs, const QVector<Coluna> &colunas, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    const QVector<Coluna> &colunas() const { return m_colunas; }
    void setCorColuna(int coluna, const QColor &cor);
    QColor corColuna(int coluna) const { return m_cores.value(coluna); }

private:
    QPointer<dados::RecordSet> m_rs;
    QVector<Coluna> m_colunas;
    QVector<int> m_indices;
    QVector<QColor> m_cores;
    void resolveIndices();
};

// Read-only grid with whole-row selection bound to a record set: the
// record set's current row follows the grid and the other way round.
class Grade : public QTableView
{
    Q_OBJECT
public:
    Grade(const QString &nome, dados::RecordSet *rs, const QVector<Coluna> &colunas, QWidget *parent = nullptr);
    ModeloGrade *modelo() const { return m_modelo; }
    dados::RecordSet *recordSet() const { return m_rs; }

signals:
    void tituloClicado(int coluna);
    void linhaAberta();  // double click or Enter

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void sincronizaAtual();
    QPointer<dados::RecordSet> m_rs;
    ModeloGrade *m_modelo;
    bool m_sincronizando = false;
};

} // namespace controles

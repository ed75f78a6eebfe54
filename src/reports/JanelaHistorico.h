#pragma once

#include "db/Historico.h"
#include "platform/report/Relatorio.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace reports {

inline const QString TituloHistorico = QStringLiteral("Histórico de Alterações");

// The report of the change history for a filter (preview, exports and the
// command line share it).
relatorio::Definicao definicaoHistorico(const historico::Filtro &filtro);
void lancaHistorico(const historico::Filtro &filtro, QWidget *parent);

// "Histórico de Alterações": the filters, the rows found and, for the row
// chosen, the values before and after. Read only.
class TFrm_Historico : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Historico(QWidget *owner = nullptr);

    // Puts a filter in the boxes (the F11 of a register window).
    void defineFiltro(const historico::Filtro &filtro);
    // The filter the boxes hold.
    historico::Filtro filtro() const;

    void Botao_PesquisarClick();
    void Botao_RelatorioClick();
    void Botao_FecharClick();

    const fb::ResultSet &linhas() const { return m_linhas; }

    QDateEdit *DataInicial = nullptr;
    QDateEdit *DataFinal = nullptr;
    QComboBox *Usuario = nullptr;
    QComboBox *Cadastro = nullptr;
    QLineEdit *Chave = nullptr;
    QComboBox *Operacao = nullptr;
    QTableView *Grade = nullptr;
    QPlainTextEdit *Antes = nullptr;
    QPlainTextEdit *Depois = nullptr;
    QLabel *Registros = nullptr;

private:
    void mostraLinha();
    QStandardItemModel *m_modelo = nullptr;
    fb::ResultSet m_linhas;
    QVector<historico::Cadastro> m_cadastros;
};

// Opens the window on a filter and searches at once; administrators only.
void abreHistorico(const historico::Filtro &filtro, QWidget *owner);

} // namespace reports

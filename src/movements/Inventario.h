#pragma once

#include "movements/Estoque.h"

#include <QDate>
#include <QDialog>
#include <QVector>

#include <optional>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace fb {
class Connection;
}

// The physical count: the book balances of a group at a date, the counted
// quantities typed beside them and, once confirmed, one entry (surpluses, at
// the current average) and one issue (shortfalls) that make the books equal
// the count.
namespace inventario {

inline const QString TipoSobra = QStringLiteral("AJUSTE DE INVENTÁRIO (SOBRA)");
inline const QString TipoFalta = QStringLiteral("AJUSTE DE INVENTÁRIO (FALTA)");

struct Item
{
    int produto = 0;
    QString nome;
    QString unidade;
    estoque::Saldo livro;            // book balance at the count date, when loaded
    std::optional<qint64> contagem;  // hundredths; none: not counted
};

QVector<Item> carrega(fb::Connection &conexao, const QDate &data, std::optional<int> grupo);

struct Ajuste
{
    std::optional<int> entrada;   // register numbers written
    std::optional<int> saida;
    QStringList mudaram;          // products whose balance another station changed
};

// Writes the adjustment in one transaction. When the balance of a counted
// product is no longer the one loaded (another station moved it), nothing is
// written and the products are listed in mudaram.
Ajuste grava(fb::Connection &conexao, const QDate &data, const QVector<Item> &itens, const QString &carimbo);

} // namespace inventario

class TFrm_Inventario : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Inventario(QWidget *owner = nullptr);

    void Botao_CarregarClick();
    void Botao_ConfirmarClick();
    // Fechar, Esc and the window's close: asks first when typed counts would be lost.
    void reject() override;

private:
    // Reads the typed counts; false (message shown, cell focused) when one is bad.
    bool leContagens();
    bool temContagemDigitada() const;
    void mostraDiferenca(int linha);

    QDateEdit *m_data = nullptr;
    QLineEdit *m_grupo = nullptr;
    QTableWidget *m_grade = nullptr;
    QPushButton *m_confirmar = nullptr;
    QVector<inventario::Item> m_itens;
    QDate m_dataCarregada;
};

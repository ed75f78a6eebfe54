#pragma once

#include "movements/NotaFiscalImportacao.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace manutencao {
class JanelaManutencao;
}

namespace nfe {

// Where the clerk picks the XML file; tests put their own chooser here.
extern std::function<QString(QWidget *parent)> escolheArquivo;

// The lines of the invoice before they become the entry's: the product of
// each (matched, picked or included), the values at two decimals, the marked
// lines and the totals. Writes nothing; "&Confirmar" hands the lines back.
class TFrm_NFe_Itens : public QDialog
{
    Q_OBJECT
public:
    TFrm_NFe_Itens(const Nota &nota, const QVector<Linha> &linhas, QWidget *owner = nullptr,
                   const QString &idFornecedor = {});
    const QVector<Linha> &linhas() const { return m_linhas; }

    void Botao_ConfirmarClick();
    void SpeedButton1Click();
    void Botao_IncluirClick();
    void Botao_RemoverClick();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void reject() override;

private:
    void mostraLinha(int i);
    void mostraLinhaAtual();
    void mostraTotais();
    void carregaProdutos();
    bool aplica(QLineEdit *e);
    void escolheProduto(qint64 produto);
    void aplicaAosDoMesmoCodigo(int i);
    bool rajada(QLineEdit *caixa, const QKeyEvent *k);
    int atual() const;

    Nota m_nota;
    QVector<Linha> m_linhas;
    QHash<qint64, QString> m_produtos;
    QTableWidget *m_grade = nullptr;
    QString m_idFornecedor;
    QLineEdit *m_produto = nullptr, *m_quantidade = nullptr, *m_unitario = nullptr, *m_fator = nullptr;
    QLabel *m_nomeProduto = nullptr, *m_totais = nullptr;
    QPushButton *m_confirmar = nullptr, *m_cancelar = nullptr, *m_escolher = nullptr, *m_incluir = nullptr,
                *m_remover = nullptr;
    bool m_cancelando = false;
    // A scanner's burst: at least as many digits as the shortest GTIN, then
    // Enter, at a mean pace no hand keeps; a pause ends a burst.
    static constexpr qint64 MediaPorTeclaMs = 30;
    static constexpr qint64 PausaMs = 250;
    static constexpr int MinDigitosCodigoBarras = 8;
    QElapsedTimer m_relogio;
    QString m_rajada, m_textoAntes;
    QLineEdit *m_caixaRajada = nullptr;
    bool m_modificadoAntes = false;
    qint64 m_ultimaTecla = 0, m_inicioRajada = 0;
    fb::Value m_grupo;  // the group of the first product included for this note, offered to the next
};

// The import in the entries window: the "Importar NF-e" button fills the new
// entry's header and holds the lines until "&Salvar" writes it all at once.
class ImportacaoNaEntrada : public QObject
{
    Q_OBJECT
public:
    explicit ImportacaoNaEntrada(manutencao::JanelaManutencao &janela);

    void BitBtn6Click();
    bool pendente() const { return m_nota.has_value(); }
    // The save of an entry with imported lines; false when there are none
    // (the usual save runs).
    bool salva();
    void descarta();
    // The button follows the window's state: enabled only while inserting.
    void acompanhaEstado();

private:
    QString fornecedorDaNota(const Nota &nota);

    manutencao::JanelaManutencao &m_janela;
    std::optional<Nota> m_nota;
    QVector<Linha> m_linhas;
};

} // namespace nfe

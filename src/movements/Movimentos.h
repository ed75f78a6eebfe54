#pragma once

#include <QSet>

#include "maintenance/JanelaManutencao.h"
#include "maintenance/ModuloDados.h"
#include "maintenance/TabelaJanela.h"

class QLineEdit;
namespace movimentos {
class RequisicaoNaSaida;
}
namespace nfe {
class ImportacaoNaEntrada;
}

// Stock movements: the document windows (entries, issues, requisitions), the
// item windows of entries and issues, and their data modules.
namespace movimentos {

// Data module of the item lines of one document (RegistroMovimento).
class ModuloItens : public manutencao::ModuloDados
{
    Q_OBJECT
public:
    // tabelaDocumento: "ENTRADAS" or "SAIDAS", whose type and date the new line shows.
    ModuloItens(const manutencao::DeclaracaoModulo &declaracao, const QString &tabelaDocumento,
                QObject *owner = nullptr);

private:
    void cdsDadosI_REGISTROChange(dados::RecordSet &rs);
    QString m_tabelaDocumento;
};

// The greatest magnitude a NUMERIC(15,2) holds, in cents.
constexpr qint64 LimiteCentavos = 999'999'999'999'999LL;
// Quantity times unit value rounded to cents; false when it does not fit.
bool multiplicaCentavos(qint64 quantidade, qint64 unitario, qint64 &total);

// The window of the lines of one document: the maintenance window without a
// search page, with the lines' grid under the fields.
class JanelaItens : public manutencao::JanelaManutencao
{
    Q_OBJECT
public:
    JanelaItens(const manutencao::DeclaracaoJanela &declaracao, QWidget *owner = nullptr);

    void Botao_NovoClick() override;
    void Botao_AlterarClick() override;
    void Botao_CancelarClick() override;
    void Botao_SalvarClick() override;
    void Botao_ExcluirClick() override;
    void DBGrid1TitleClick(int coluna) override;
    void SpeedButtonClick(const manutencao::Controle &botao) override;

protected:
    bool regrasSalvar() override;
    // Value checks of the kind, after the quantity's.
    virtual bool regrasValores() { return true; }
    // Re-reads the lines, staying on the line with this number when there is
    // one, else on the line at that position.
    void releLinhas(const fb::Value &item = {}, int posicao = -1);
    void showEvent(QShowEvent *e) override;
    bool recusa(const QString &mensagem, const QString &foco = {});
    controles::Grade *grade() const;
    // A line refused because another station deleted its document says so.
    QString mensagemAoGravar(const std::exception &e) override;
    QString mensagemAoRecusar() override;
    // The message for a document another station deleted; empty while it exists.
    QString documentoExcluido();
};

// Bar-code scanning (or a code typed and Enter) into the item window's
// product code box: an unknown code is said at once; a product already on the
// document (its items table) adds 1 to its line after asking.
void ligaLeitorCodigoBarras(JanelaItens &janela, const QString &tabelaItens);

// Header window of entries and issues: the "&Itens" button.
class JanelaDocumento : public manutencao::JanelaManutencao
{
    Q_OBJECT
public:
    JanelaDocumento(const manutencao::DeclaracaoJanela &declaracao, const QString &janelaItens,
                    QWidget *owner = nullptr);
    void BitBtn5Click();

protected:
    // After the item window closed and the header was read again.
    virtual void depoisDosItens() {}

private:
    QString m_janelaItens;
};

// The table file of a window of this folder (a resource path).
manutencao::TabelaJanela tabela(const QString &arquivo);

manutencao::DeclaracaoModulo declaracaoEntradas();
manutencao::DeclaracaoModulo declaracaoEntradasItens();
manutencao::DeclaracaoModulo declaracaoSaidas();
manutencao::DeclaracaoModulo declaracaoSaidasItens();
manutencao::DeclaracaoModulo declaracaoRequisicoes();
manutencao::DeclaracaoModulo declaracaoRequisicoesItens();
manutencao::DeclaracaoJanela janelaEntradas();
manutencao::DeclaracaoJanela janelaEntradasItens();
manutencao::DeclaracaoJanela janelaSaidas();
manutencao::DeclaracaoJanela janelaSaidasItens();
manutencao::DeclaracaoJanela janelaRequisicoes();
manutencao::DeclaracaoJanela janelaRequisicoesItens();

} // namespace movimentos

class TFrm_Entradas : public movimentos::JanelaDocumento
{
    Q_OBJECT
public:
    explicit TFrm_Entradas(QWidget *owner = nullptr);
    // An entry imported from an NF-e is saved with its lines at once.
    void Botao_SalvarClick() override;

protected:
    void depoisDoSwitch() override;

private:
    nfe::ImportacaoNaEntrada *m_importacao = nullptr;
};

class TFrm_Entradas_Itens : public movimentos::JanelaItens
{
    Q_OBJECT
public:
    explicit TFrm_Entradas_Itens(QWidget *owner = nullptr);

protected:
    bool regrasValores() override;
    QString mensagemAoRecusar() override;
};

class TFrm_Saidas : public movimentos::JanelaDocumento
{
    Q_OBJECT
public:
    explicit TFrm_Saidas(QWidget *owner = nullptr);
    // The requisition of the issue (also the lines of an "Atender").
    movimentos::RequisicaoNaSaida *requisicao() const { return m_requisicao; }
    void FormShow() override;
    void Botao_SalvarClick() override;
    void Botao_CancelarClick() override;

protected:
    bool regrasSalvar() override;
    void depoisDosItens() override;

private:
    movimentos::RequisicaoNaSaida *m_requisicao = nullptr;
};

class TFrm_Saidas_Itens : public movimentos::JanelaItens
{
    Q_OBJECT
public:
    explicit TFrm_Saidas_Itens(QWidget *owner = nullptr);

    // The product's stock balance shown beside the quantity (without this line).
    void mostraSaldo();

protected:
    // A quantity beyond the balance is confirmed by the user (default: No).
    bool regrasValores() override;

private:
    // The balance of the line's product without the line itself; false without a product.
    bool saldoDisponivel(qint64 &saldo);
    QLineEdit *m_saldo = nullptr;
    QSet<qint64> m_produtosSemSaldo;  // products whose balance could not be computed, each told once
};

class TFrm_Requisicoes : public movimentos::JanelaDocumento
{
    Q_OBJECT
public:
    explicit TFrm_Requisicoes(QWidget *owner = nullptr);
    // A new issue for what is pending, in the issues window (nothing written here).
    void Botao_AtenderClick();
    // Cancels what is still pending, after asking.
    void Botao_EncerrarClick();

private:
    // The requisition shown, or false after telling why there is none.
    bool requisicaoMostrada(qint64 &registro);
    void releRequisicao(qint64 registro);
};

class TFrm_Requisicoes_Itens : public movimentos::JanelaItens
{
    Q_OBJECT
public:
    explicit TFrm_Requisicoes_Itens(QWidget *owner = nullptr);
    // Served, pending and the balance of every line follow the line saved.
    void Botao_SalvarClick() override;
};

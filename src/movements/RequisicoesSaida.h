#pragma once

#include "movements/Requisicoes.h"

#include <QObject>
#include <QVector>

#include <optional>

class QLabel;
class QTableWidget;

namespace manutencao {
class JanelaManutencao;
}

namespace movimentos {

// What "Atender" hands to the issues window it opens: the requisition and
// the quantity proposed for each pending line.
struct Atendimento
{
    requisicoes::Cabecalho requisicao;
    QVector<requisicoes::Linha> linhas;  // pending lines; `quant` is reused as the proposed quantity
};

// Set by "Atender" just before it opens the issues window, which takes it.
extern std::optional<Atendimento> atendimentoAAbrir;

// The requisition: its requester, sector and situation beside the
// number, linking and unlinking, and the lines of an "Atender" held until
// "&Salvar" writes the issue with them at once.
class RequisicaoNaSaida : public QObject
{
    Q_OBJECT
public:
    explicit RequisicaoNaSaida(manutencao::JanelaManutencao &janela);

    void inicia(const Atendimento &a);
    bool pendente() const { return m_atendimento.has_value(); }
    // Writes the issue with its lines; false when it did not (the question
    // was answered "Não", a quantity was refused, the database refused).
    bool salva();
    void descarta();
    // The header's save rules: an existing requisition, unlinking asked.
    bool regras();
    // The linked requisition's date of service, once nothing is pending.
    void registraAtendimento();
    void mostra();
    QTableWidget *grade() const { return m_grade; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    manutencao::JanelaManutencao &m_janela;
    std::optional<Atendimento> m_atendimento;
    QLabel *m_info = nullptr;
    QTableWidget *m_grade = nullptr;
    QLabel *m_rotuloGrade = nullptr;
};

// A quantity typed as the windows show it ("1.234,50", "3", "2,5") in
// hundredths; false when it is not one.
bool leQuantidade(const QString &texto, qint64 &centesimos);

// "Atenção, a requisição não tem itens pendentes!"
QString textoSemPendentes();

} // namespace movimentos

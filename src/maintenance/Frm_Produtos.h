#pragma once

#include "maintenance/JanelaManutencao.h"

class QLineEdit;
class QPushButton;

// The products register, with the group lookup and the photo.
namespace manutencao {

DeclaracaoModulo declaracaoProdutos();
DeclaracaoJanela janelaProdutos();

} // namespace manutencao

class TFrm_Produtos : public manutencao::JanelaManutencao
{
    Q_OBJECT
public:
    explicit TFrm_Produtos(QWidget *owner = nullptr);

    void TabFotoShow();
    void Botao_Ver_FOTOClick();
    void Botao_Inserir_FotoClick();
    // The stock balance and average cost of the record shown (read-only).
    void mostraSaldo();
    void Botao_FichaClick();

private:
    QLineEdit *m_saldo = nullptr;
    QLineEdit *m_media = nullptr;
    QPushButton *m_ficha = nullptr;
};

#pragma once

#include "maintenance/JanelaManutencao.h"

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
};

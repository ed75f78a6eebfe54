#pragma once

#include "maintenance/JanelaManutencao.h"

// The organisation's own record, keyed by its CNPJ, with its emblem.
namespace manutencao {

DeclaracaoModulo declaracaoOrgao();
DeclaracaoJanela janelaOrgao();

} // namespace manutencao

class TFrm_Orgao : public manutencao::JanelaManutencao
{
    Q_OBJECT
public:
    explicit TFrm_Orgao(QWidget *owner = nullptr);

    // true when another record holds the number
    bool K1Exit();
    bool C25JExit();
    void TabSheet1Show();
    void Botao_Ver_FOTOClick();
    void Botao_Inserir_FotoClick();
    void Botao_WebCamClick() {}

protected:
    bool regrasSalvar() override;
};

#pragma once

#include "maintenance/JanelaManutencao.h"

// The body's structure: units (with a CNPJ of their own, classified by a unit
// type) and the sectors that belong to them.
namespace manutencao {

DeclaracaoModulo declaracaoUnidades();
DeclaracaoModulo declaracaoSetores();
DeclaracaoJanela janelaUnidades();
DeclaracaoJanela janelaSetores();

} // namespace manutencao

class TFrm_Unidades : public manutencao::JanelaManutencao
{
    Q_OBJECT
public:
    explicit TFrm_Unidades(QWidget *owner = nullptr);

protected:
    bool regrasSalvar() override;
};

class TFrm_Setores : public manutencao::JanelaManutencao
{
    Q_OBJECT
public:
    explicit TFrm_Setores(QWidget *owner = nullptr);
};

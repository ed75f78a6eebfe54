#pragma once

#include "maintenance/JanelaManutencao.h"

// The three registers that are a code and a name: unit types, product groups
// and operation types.
namespace manutencao {

DeclaracaoModulo declaracaoTipoUnidade();
DeclaracaoModulo declaracaoGruposProdutos();
DeclaracaoModulo declaracaoTipoOperacao();
DeclaracaoJanela janelaTipoUnidade();
DeclaracaoJanela janelaGruposProdutos();
DeclaracaoJanela janelaTipoOperacao();

} // namespace manutencao

class TFrm_TipoUnidade : public manutencao::JanelaManutencao
{
    Q_OBJECT
public:
    explicit TFrm_TipoUnidade(QWidget *owner = nullptr);
};

class TFrm_GruposProdutos : public manutencao::JanelaManutencao
{
    Q_OBJECT
public:
    explicit TFrm_GruposProdutos(QWidget *owner = nullptr);
};

class TFrm_TipoOperacao : public manutencao::JanelaManutencao
{
    Q_OBJECT
public:
    explicit TFrm_TipoOperacao(QWidget *owner = nullptr);
};

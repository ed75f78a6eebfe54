#pragma once

#include "maintenance/Cadastros.h"

// The three registers that are a code and a name: unit types, product groups
// and operation types.
class TFrm_TipoUnidade : public manutencao::Cadastro<manutencao::janelaTipoUnidade> { Q_OBJECT using Cadastro::Cadastro; };
class TFrm_GruposProdutos : public manutencao::Cadastro<manutencao::janelaGruposProdutos> { Q_OBJECT using Cadastro::Cadastro; };
class TFrm_TipoOperacao : public manutencao::Cadastro<manutencao::janelaTipoOperacao> { Q_OBJECT using Cadastro::Cadastro; };

#pragma once

#include "maintenance/Cadastros.h"

// The body's structure: units (with a CNPJ of their own, classified by a unit
// type) and the sectors that belong to them.
class TFrm_Unidades : public manutencao::Cadastro<manutencao::janelaUnidades> {
    Q_OBJECT using Cadastro::Cadastro; };
class TFrm_Setores : public manutencao::Cadastro<manutencao::janelaSetores> {
    Q_OBJECT using Cadastro::Cadastro; };

#pragma once

#include "maintenance/Cadastros.h"

// Suppliers and requesters: two registers built alike, a person ("F", by CPF)
// or an organisation ("J", by CNPJ) with a postal address and contacts. Their
// rules (the person type on saving, the duplicate search of both numbers) are
// in their declaration.
class TFrm_Fornecedores : public manutencao::Cadastro<manutencao::janelaFornecedores> {
    Q_OBJECT using Cadastro::Cadastro; };
class TFrm_Requisitantes : public manutencao::Cadastro<manutencao::janelaRequisitantes> {
    Q_OBJECT using Cadastro::Cadastro; };

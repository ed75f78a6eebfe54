#pragma once

#include "maintenance/Cadastros.h"

// The three registers that are a code and a name: unit types, product groups
// and operation types. A window whose declaration holds all its rules is a
// class only for its name, two lines (Q_OBJECT starts a line for moc).
class TFrm_TipoUnidade : public manutencao::Cadastro<manutencao::janelaTipoUnidade> {
    Q_OBJECT using Cadastro::Cadastro; };
class TFrm_GruposProdutos : public manutencao::Cadastro<manutencao::janelaGruposProdutos> {
    Q_OBJECT using Cadastro::Cadastro; };
class TFrm_TipoOperacao : public manutencao::Cadastro<manutencao::janelaTipoOperacao> {
    Q_OBJECT using Cadastro::Cadastro; };

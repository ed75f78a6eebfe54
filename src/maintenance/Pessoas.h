#pragma once

#include "maintenance/JanelaManutencao.h"

// Suppliers and requesters: two registers built alike, a person ("F", by CPF)
// or an organisation ("J", by CNPJ) with a postal address and contacts.
namespace manutencao {

DeclaracaoModulo declaracaoFornecedores();
DeclaracaoModulo declaracaoRequisitantes();
DeclaracaoJanela janelaFornecedores();
DeclaracaoJanela janelaRequisitantes();

// The window of either register: the person-type rule on saving and the
// duplicate search of both numbers.
class JanelaPessoas : public JanelaManutencao
{
    Q_OBJECT
public:
    JanelaPessoas(const DeclaracaoJanela &declaracao, const QString &campoCodigo, const QString &tabela,
                  QWidget *owner = nullptr);

protected:
    bool regrasSalvar() override;
};

} // namespace manutencao

class TFrm_Fornecedores : public manutencao::JanelaPessoas
{
    Q_OBJECT
public:
    explicit TFrm_Fornecedores(QWidget *owner = nullptr);
};

class TFrm_Requisitantes : public manutencao::JanelaPessoas
{
    Q_OBJECT
public:
    explicit TFrm_Requisitantes(QWidget *owner = nullptr);
};

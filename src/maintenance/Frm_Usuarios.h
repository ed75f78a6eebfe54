#pragma once

#include "maintenance/Cadastros.h"
#include "maintenance/CampoSenha.h"

#include <optional>

// The users register: code, name, CPF, password typed twice and level.
class TFrm_Usuarios : public manutencao::JanelaManutencao
{
    Q_OBJECT
public:
    explicit TFrm_Usuarios(QWidget *owner = nullptr);

    dados::RecordSet *cdsUsuarios() const { return cdsDados(); }

    void Botao_ObrigatoriosClick() override;
    void Botao_NovoClick() override;
    void Botao_AlterarClick() override;
    void Botao_CancelarClick() override;
    void Botao_SalvarClick() override;
    void Botao_ExcluirClick() override;
    void ProcuraChange() override;

protected:
    bool regrasSalvar() override;

private:
    // While changing a user, empty password boxes keep the stored password.
    bool mantemSenha() const;
    void limpaSenhas();
    void mostraNivel();
    void pressiona(const char *botao);

    manutencao::CampoSenha *C3J = nullptr;
    manutencao::CampoSenha *C4J = nullptr;
    // The level as chosen, while its scrambled form is being written.
    fb::Value m_nivelEscolhido;
    bool m_nivelEmbaralhado = false;
    // Through a server, what the saved user's account on the server becomes.
    struct Conta
    {
        QString codigo, senha;
        bool administrador = false;
    };
    std::optional<Conta> m_conta;
    void gravaConta();
};

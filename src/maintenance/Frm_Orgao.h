#pragma once

#include "maintenance/Cadastros.h"
#include "maintenance/FotoRegistro.h"

// The organisation's own record, keyed by its CNPJ, with its emblem.
class TFrm_Orgao : public manutencao::JanelaComFoto
{
    Q_OBJECT
public:
    explicit TFrm_Orgao(QWidget *owner = nullptr);

    void Botao_WebCamClick() {}
    // true when another record holds the number
    bool K1Exit();
    bool C25JExit();
    void TabSheet1Show();

protected:
    void TabFotoShow() override { TabSheet1Show(); }
    bool regrasSalvar() override;
};

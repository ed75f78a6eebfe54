#pragma once

#include "maintenance/Cadastros.h"
#include "maintenance/FotoRegistro.h"

class QLineEdit;
class QPushButton;

// The products register, with the group lookup and the photo.
class TFrm_Produtos : public manutencao::JanelaComFoto
{
    Q_OBJECT
public:
    explicit TFrm_Produtos(QWidget *owner = nullptr);

    // The stock balance and average cost of the record shown (read-only).
    void mostraSaldo();
    void Botao_FichaClick();

private:
    QLineEdit *m_saldo = nullptr;
    QLineEdit *m_media = nullptr;
    QPushButton *m_ficha = nullptr;
};

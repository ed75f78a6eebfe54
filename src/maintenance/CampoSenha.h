#pragma once

#include "platform/widgets/ControlesDados.h"

#include <QLineEdit>

namespace manutencao {

// A password box: shows "@" for every character and keeps what is typed to
// itself (a stored password is a hash and is never shown). It takes part in
// the field-state switch and the required-fields check like an edit box.
class CampoSenha : public QLineEdit, public controles::ControleDados
{
public:
    CampoSenha(const QString &nome, QWidget *parent = nullptr);
    ~CampoSenha() override;
    controles::Classe classe() const override { return controles::Classe::Edit; }
    QWidget *widget() override { return this; }
    QString textoMostrado() const override { return text(); }
    void setSomenteLeitura(bool s) override { setReadOnly(s); }
    bool somenteLeitura() const override { return isReadOnly(); }
    void entrega() override {}
    void mostra() override {}
};

} // namespace manutencao

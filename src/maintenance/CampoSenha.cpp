/*
 * Builds the password box: a line edit named after its field, limited to 128 characters, drawn
 * with one proxy style that all boxes share. The style is parented to the application, and the
 * QPointer lets a new one be made if the old one is destroyed.
 */
#include "maintenance/CampoSenha.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProxyStyle>

namespace manutencao {

namespace {

class EstiloSenha : public QProxyStyle
{
public:
    // The mask character is '@', and a delay of 0 hides each character at once instead of briefly
    // showing it; every other hint goes to the base style.
    int styleHint(StyleHint hint, const QStyleOption *opcao, const QWidget *w, QStyleHintReturn *r) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '@';
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, opcao, w, r);
    }
};

} // namespace

CampoSenha::CampoSenha(const QString &nome, QWidget *parent) : QLineEdit(parent)
{
    setObjectName(nome);
    // One style for every password box, living as long as the application.
    static QPointer<EstiloSenha> estilo;
    if (!estilo) {
        estilo = new EstiloSenha;
        estilo->setParent(QCoreApplication::instance());
    }
    setStyle(estilo);
    setEchoMode(QLineEdit::Password);
    setMaxLength(128);
}

CampoSenha::~CampoSenha() = default;

} // namespace manutencao

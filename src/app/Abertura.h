#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

// How the main window (and the lookup buttons) open the modal child windows,
// and where the windows and reports of every subsystem are registered.
namespace abertura {

using Fabrica = std::function<QDialog *(QWidget *owner)>;

// Registers the window class "TFrm_..." with the function that creates it.
void registraJanela(const QString &classe, Fabrica fabrica);
// Registers each window class under its own class name.
template<typename... Janelas>
void registraJanelas()
{
    (registraJanela(QString::fromLatin1(Janelas::staticMetaObject.className()),
                    [](QWidget *owner) -> QDialog * { return new Janelas(owner); }),
     ...);
}
bool janelaExiste(const QString &classe);
// Every registered window class, in alphabetical order.
QStringList janelas();
// Forgets a registered window class (tests).
void removeJanela(const QString &classe);
// The module-level reference of a window class: empty while it does not exist.
QPointer<QDialog> &referencia(const QString &classe);

// The opening protocol: create the window if its reference is empty, click its
// hidden Botao_AtivaDesativa (when ativa), show it modally; then, whatever
// happened, also after an error, close, destroy and forget it. An error is
// shown in the general error box. Returns the dialog's result (0 after an
// error). Does nothing and returns -1 for a class not registered.
int abre(const QString &classe, QWidget *owner, bool ativa = true);

// As abre, then shows the notice and ends the program (users and procedures).
void abreEReinicia(const QString &classe, QWidget *owner, bool ativa, const QString &aviso);

// Reports: launched by the caption of their menu item.
using Relatorio = std::function<void(const QString &menuCaption)>;
void registraRelatorio(const QString &menuCaption, Relatorio relatorio);
bool relatorioExiste(const QString &menuCaption);
// Forgets a registered report (tests).
void removeRelatorio(const QString &menuCaption);
void abreRelatorio(const QString &menuCaption);

// Registers everything the subsystems provide (called once at start-up and by
// tests); each subsystem has its own registration function.
void registraTudo();

} // namespace abertura

namespace maintenance {
void registraJanelas();
}
namespace movements {
void registraJanelas();
}
namespace reports {
void registraRelatorios();
}
namespace dbprocs {
void registraJanelas();
}

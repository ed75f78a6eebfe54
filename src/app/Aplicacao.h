#pragma once

#include <QApplication>

// The application object: shows any error that no handler caught in the
// general error box and lets the program go on.
class Aplicacao : public QApplication
{
public:
    Aplicacao(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

namespace aplicacao {

// Ends the program: the event loop stops (or never starts).
void Terminate();
bool Terminated();
void reset();  // tests: forget an earlier Terminate

// Loads Qt's own Brazilian Portuguese translation (qtbase_pt_BR, from the
// Qt translations folder), whatever the system's language, so the standard
// dialogs (files, printing, message box buttons) read in Portuguese. Safe to
// call again; false when the translation is not installed.
bool carregaTraducaoQt();

// The user manual (compiled in) opened by F1 at the focused window's section.
void instalaAjuda();

// Shows an exception's text in the general error box.
void mostraErro(const std::exception &e);

} // namespace aplicacao

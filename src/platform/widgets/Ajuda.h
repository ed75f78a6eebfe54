#pragma once

#include <QString>
#include <QUrl>

class QDialog;
class QWidget;

// The user manual: F1 anywhere opens it at the section of the window that
// has the focus, in a window of its own (QTextBrowser, offline).
namespace ajuda {

// Installs the F1 key for the whole application; the manual is an HTML file
// (or resource) whose sections carry the window classes as ids
// (<h2 id="TFrm_Produtos">).
void instala(const QUrl &manual);
QUrl manual();

// The section of a window: the class of its top-level window without its
// namespace ("TFrm_Produtos", "TPreview"); for a plain Qt dialog, its object
// name ("Frm_ParametrosEstoque" is the section TFrm_ParametrosEstoque).
QString secao(const QWidget *widget);

// Shows the manual at a section, modal over the given window.
void abre(const QString &secao, QWidget *janela);

// Tests: the help window while it is open, else nullptr.
QDialog *janelaAberta();

} // namespace ajuda

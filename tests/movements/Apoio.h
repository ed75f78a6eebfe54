/*
 * Helpers shared by the movement tests, with Portuguese message texts for comparing what the user
 * is shown. w_ finds a named child control and ends the whole test run through qFatal when it is
 * missing, so a renamed control fails loudly. digita types like a user would, abre opens a window
 * ready for use, and noModal runs steps inside a modal dialog.
 */
#pragma once

#include "app/Abertura.h"
#include "app/uTotal.h"
#include "movements/Movimentos.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace apoio {

inline const QString Stamp = QStringLiteral("529.982.247-25 - USUARIO DE TESTE");
inline const QString Obrigatorio = QStringLiteral("Campo com preenchimento obrigatório!");
inline const QString Confirma = QStringLiteral("Confirma a exclusão ?");
inline const QString QuantZero =
    QStringLiteral("Atenção, procedimento cancelado! Quantidade inferior ou igual a zero.");

template<typename T = QWidget>
T *w_(QWidget *w, const QString &nome)
{
    T *c = w->findChild<T *>(nome);
    if (!c)
        qFatal("controle %s não encontrado", qPrintable(nome));
    return c;
}

inline QPushButton *botao(QWidget *w, const char *nome)
{
    return w_<QPushButton>(w, QString::fromLatin1(nome));
}

inline QString texto(QWidget *w, const char *nome)
{
    return w_<QLineEdit>(w, QString::fromLatin1(nome))->text();
}

inline void ativa(QWidget *w)
{
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w))
        qWarning("janela não ativada");
}

// Types into a box as the user does, and leaves it.
inline void digita(QWidget *w, const QString &nome, const QString &t)
{
    auto *e = w_<QLineEdit>(w, nome);
    e->setFocus();
    // Selecting all and then pressing Backspace empties the box through key events before the new
    // text is typed.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, t);
    // Leaving the box lets any focus-out handling of the window run, as when the user tabs away.
    e->clearFocus();
}

template<typename T>
std::unique_ptr<T> abre()
{
    auto w = std::make_unique<T>();
    botao(w.get(), "Botao_AtivaDesativa")->click();
    w->show();
    ativa(w.get());
    return w;
}

// Runs the steps inside the modal window of the class once it is open; the
// steps close it (or it is closed by "&Fechar" afterwards, when still open).
inline void noModal(const QString &classe, std::function<void(QDialog *)> passos)
{
    // A zero-delay timer fires only when an event loop runs, so the steps wait until the modal
    // window's own loop has started.
    QTimer::singleShot(0, [classe, passos] {
        QDialog *d = abertura::referencia(classe);
        if (!d) {
            qWarning("janela %s não aberta", qPrintable(classe));
            return;
        }
        ativa(d);
        passos(d);
        // The steps may already have closed the window, so "&Fechar" is clicked only when it is
        // still registered and visible.
        if (abertura::referencia(classe) && d->isVisible())
            botao(d, "Botao_Fechar")->click();
    });
}

} // namespace apoio

#pragma once

// What the register window tests do to a window: find its controls, open it
// the way the menu does, type into its boxes and read its buttons.

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace apoio {

// The window's control of that name; a missing one ends the run at once.
template<typename T = QWidget>
T *w_(QWidget *w, const QString &nome)
{
    T *c = w->findChild<T *>(nome);
    if (!c)
        qFatal("controle %s não encontrado", qPrintable(nome));
    return c;
}

inline QPushButton *botao(QWidget *w, const QString &nome)
{
    return w_<QPushButton>(w, nome);
}

inline void clica(QWidget *w, const QString &nome)
{
    botao(w, nome)->click();
}

// Which of the six buttons are enabled, as "NSACEF" letters or "-".
inline QString botoes(QWidget *w)
{
    QString s;
    const char *nomes[] = {"Botao_Novo", "Botao_Salvar", "Botao_Alterar", "Botao_Cancelar", "Botao_Excluir",
                           "Botao_Fechar"};
    const char letras[] = "NSACEF";
    for (int i = 0; i < 6; ++i)
        s += botao(w, nomes[i])->isEnabled() ? QChar(letras[i]) : QChar('-');
    return s;
}

// Leaving a control hands its text over: focus changes need an active window.
inline void ativa(QWidget *w)
{
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w))
        qWarning("janela não ativada");
}

// Readies the window as the opening protocol does (its hidden button), shows
// it and makes it the active one.
template<typename J>
std::unique_ptr<J> abre(std::unique_ptr<J> w)
{
    botao(w.get(), "Botao_AtivaDesativa")->click();
    w->show();
    ativa(w.get());
    return w;
}

// Types into the box from its start, replacing what it holds (masked boxes
// fill from the left). keyClicks takes only ASCII: accented letters go as key
// events with their text.
inline void substitui(QLineEdit *e, const QString &texto)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    e->home(false);
    for (QChar c : texto) {
        if (c.unicode() < 128)
            QTest::keyClick(e, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

inline void digita(QWidget *w, const QString &nome, const QString &texto)
{
    substitui(w_<QLineEdit>(w, nome), texto);
}

// JPEG bytes of a small square picture of one colour.
inline QByteArray jpeg(const QColor &cor, int lado = 16)
{
    QImage img(lado, lado, QImage::Format_RGB32);
    img.fill(cor);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 95);
    return b;
}

} // namespace apoio

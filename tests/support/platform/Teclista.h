#pragma once

// Types a script into the application the way a person (or a bar-code
// scanner) does: each key at its own moment, sent to whatever widget has the
// focus at that moment, while the program runs its event loop, also inside
// the message boxes it opens. A script is a line of steps separated by blanks:
//
//   'texto'          typed letter by letter, 35 ms apart
//   scan:789...      a scanner: the digits and Enter within about 100 ms
//   cola:'a\tb\n'    a paste (Ctrl+V) of that text (\t, \n and \uXXXX escapes)
//   olha             a glance at another window: it takes the focus for 200 ms
//   clica:C10J       the mouse puts the focus in that control
//   espera:300       nothing for 300 ms
//   Alt+N Enter Tab Esc Ctrl+Enter Backspace
//                    a key, 40 ms after the previous one
//
// Keys go to QApplication::focusWidget(), else to the active window, as a
// keyboard's do.

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace testing {

class Teclista : public QObject
{
public:
    explicit Teclista(QWidget *janela) : m_janela(janela)
    {
        m_outra.setWindowTitle(QStringLiteral("Outro programa"));
        m_outra.resize(200, 100);
    }

    // Plays the script and waits until every step has run and no box is left
    // open; a box still open two seconds after the last key is closed and
    // counted (`caixasEsquecidas`).
    bool toca(const QString &roteiro, int limiteMs = 20000)
    {
        m_passos = analisa(roteiro);
        m_proximo = 0;
        m_fim = false;
        caixasEsquecidas = 0;
        // The watch runs on a timer: a box waits in a loop of its own, which
        // only a timer reaches.
        QElapsedTimer desdeOFim;
        QTimer vigia;
        vigia.setInterval(50);
        connect(&vigia, &QTimer::timeout, this, [&] {
            if (!m_fim)
                return;
            if (!desdeOFim.isValid())
                desdeOFim.start();
            if (desdeOFim.elapsed() < 2000)
                return;
            if (QWidget *m = QApplication::activeModalWidget(); m && m != m_janela) {
                ++caixasEsquecidas;
                m->close();
            }
        });
        vigia.start();
        agenda();
        QElapsedTimer t;
        t.start();
        while (!m_fim && t.elapsed() < limiteMs)
            QTest::qWait(20);
        // The last key's work finishes; a box nobody answered is closed.
        QTest::qWait(2200);
        return m_fim;
    }

    int caixasEsquecidas = 0;

private:
    struct Passo
    {
        enum Tipo { Tecla, Texto, Olha, Volta, Clica, Cola, Espera } tipo = Tecla;
        int antes = 40;  // ms after the previous step
        Qt::Key tecla = Qt::Key_unknown;
        Qt::KeyboardModifiers mod = Qt::NoModifier;
        QString texto;
    };

    static QString desfazEscapes(QString t)
    {
        t.replace(QStringLiteral("\\t"), QStringLiteral("\t"))
            .replace(QStringLiteral("\\n"), QStringLiteral("\n"))
            .replace(QStringLiteral("\\r"), QStringLiteral("\r"));
        static const QRegularExpression u(QStringLiteral("\\\\u([0-9A-Fa-f]{4})"));
        for (auto m = u.match(t); m.hasMatch(); m = u.match(t))
            t.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toUShort(nullptr, 16)));
        return t;
    }

    static QList<Passo> analisa(const QString &roteiro)
    {
        QList<Passo> passos;
        static const QRegularExpression token(
            QStringLiteral("(cola:)?'([^']*)'|scan:(\\S+)|clica:(\\S+)|espera:(\\d+)|olha|(\\S+)"));
        for (auto it = token.globalMatch(roteiro); it.hasNext();) {
            const auto m = it.next();
            if (m.capturedStart(2) >= 0) {
                const QString t = desfazEscapes(m.captured(2));
                if (!m.captured(1).isEmpty()) {
                    passos.append({Passo::Cola, 40, Qt::Key_unknown, Qt::NoModifier, t});
                    continue;
                }
                for (QChar c : t)
                    passos.append({Passo::Texto, 35, Qt::Key_unknown, Qt::NoModifier, QString(c)});
            } else if (!m.captured(3).isEmpty()) {
                const QString d = m.captured(3);
                const int passo = std::max(1, 90 / int(d.size() + 1));
                for (QChar c : d)
                    passos.append({Passo::Texto, passo, Qt::Key_unknown, Qt::NoModifier, QString(c)});
                passos.append({Passo::Tecla, passo, Qt::Key_Return, Qt::NoModifier, {}});
            } else if (!m.captured(4).isEmpty()) {
                passos.append({Passo::Clica, 60, Qt::Key_unknown, Qt::NoModifier, m.captured(4)});
            } else if (!m.captured(5).isEmpty()) {
                passos.append({Passo::Espera, m.captured(5).toInt(), Qt::Key_unknown, Qt::NoModifier, {}});
            } else if (m.captured(0) == QLatin1String("olha")) {
                passos.append({Passo::Olha, 60, Qt::Key_unknown, Qt::NoModifier, {}});
                passos.append({Passo::Volta, 200, Qt::Key_unknown, Qt::NoModifier, {}});
            } else {
                passos.append(tecla(m.captured(6)));
            }
        }
        return passos;
    }

    static Passo tecla(const QString &nome)
    {
        Passo p;
        QString resto = nome;
        for (;;) {
            if (resto.startsWith(QLatin1String("Alt+"))) {
                p.mod |= Qt::AltModifier;
                resto = resto.mid(4);
            } else if (resto.startsWith(QLatin1String("Ctrl+"))) {
                p.mod |= Qt::ControlModifier;
                resto = resto.mid(5);
            } else if (resto.startsWith(QLatin1String("Shift+"))) {
                p.mod |= Qt::ShiftModifier;
                resto = resto.mid(6);
            } else {
                break;
            }
        }
        static const QHash<QString, Qt::Key> nomes{{QStringLiteral("Enter"), Qt::Key_Return},
                                                   {QStringLiteral("Tab"), Qt::Key_Tab},
                                                   {QStringLiteral("Esc"), Qt::Key_Escape},
                                                   {QStringLiteral("Backspace"), Qt::Key_Backspace},
                                                   {QStringLiteral("Espaco"), Qt::Key_Space},
                                                   {QStringLiteral("Home"), Qt::Key_Home}};
        if (nomes.contains(resto))
            p.tecla = nomes.value(resto);
        else if (resto.size() == 1)
            p.tecla = Qt::Key(resto.at(0).toUpper().unicode());
        else
            qFatal("tecla desconhecida no roteiro: %s", qPrintable(nome));
        return p;
    }

    // As a window manager does: a box that opens takes the keyboard, the
    // window under it gets it back when it closes.
    QWidget *alvo() const
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != m_janela && QApplication::activeWindow() != modal)
            QApplication::setActiveWindow(modal);
        else if (!modal && m_janela && (!QApplication::activeWindow() || !QApplication::activeWindow()->isVisible()))
            QApplication::setActiveWindow(m_janela);
        if (QWidget *f = QApplication::focusWidget())
            return f;
        if (modal)
            return modal;
        return QApplication::activeWindow() ? QApplication::activeWindow() : m_janela.data();
    }

    // The next step is set going before this one runs: a step that opens a
    // box waits inside it, and the keys typed meanwhile reach the box.
    void agenda()
    {
        if (m_proximo >= m_passos.size()) {
            m_fim = true;
            return;
        }
        const Passo p = m_passos.at(m_proximo++);
        QTimer::singleShot(p.antes, this, [this, p] {
            const bool ultimo = m_proximo >= m_passos.size();
            if (!ultimo)
                agenda();
            executa(p);
            if (ultimo)
                m_fim = true;
        });
    }

    void executa(const Passo &p)
    {
        switch (p.tipo) {
        case Passo::Tecla:
            QTest::keyClick(alvo(), p.tecla, p.mod);
            break;
        case Passo::Texto: {
            const QChar c = p.texto.at(0);
            if (c.unicode() < 128 && c.unicode() >= 32)
                QTest::keyClick(alvo(), c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, alvo(), Qt::Key_unknown, p.texto, Qt::NoModifier);
            break;
        }
        case Passo::Cola:
            QGuiApplication::clipboard()->setText(p.texto);
            QTest::keyClick(alvo(), Qt::Key_V, Qt::ControlModifier);
            break;
        case Passo::Olha:
            m_voltaPara = QApplication::activeWindow();
            m_outra.show();
            QApplication::setActiveWindow(&m_outra);
            break;
        case Passo::Volta:
            m_outra.hide();
            if (m_voltaPara)
                QApplication::setActiveWindow(m_voltaPara);
            break;
        case Passo::Clica:
            if (m_janela)
                if (QWidget *w = m_janela->findChild<QWidget *>(p.texto))
                    w->setFocus(Qt::MouseFocusReason);
            break;
        case Passo::Espera:
            break;
        }
    }

    QPointer<QWidget> m_janela;
    QWidget m_outra;
    QPointer<QWidget> m_voltaPara;
    QList<Passo> m_passos;
    int m_proximo = 0;
    bool m_fim = false;
};

} // namespace testing

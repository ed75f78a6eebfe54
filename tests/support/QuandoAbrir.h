#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

namespace testing {

// Runs `acao` on the first window of type T shown modally while this lives
// (a modal window blocks the test until it closes); closes it with Esc
// afterwards if it is still open.
template<typename T>
class QuandoAbrir
{
public:
    explicit QuandoAbrir(std::function<void(T *)> acao) : m_acao(std::move(acao))
    {
        m_relogio.setInterval(20);
        QObject::connect(&m_relogio, &QTimer::timeout, [this] {
            auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!w && ++m_tentativas < 250)
                return;
            m_relogio.stop();
            if (!w)
                return;
            visto = true;
            QApplication::setActiveWindow(w);
            if (!QTest::qWaitForWindowActive(w))
                qWarning("janela não ativada");
            m_acao(w);
            if (QApplication::activeModalWidget() == w)
                QTest::keyClick(w, Qt::Key_Escape);
        });
        m_relogio.start();
    }
    bool visto = false;

private:
    std::function<void(T *)> m_acao;
    QTimer m_relogio;
    int m_tentativas = 0;
};

} // namespace testing

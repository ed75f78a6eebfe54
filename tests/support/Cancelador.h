#pragma once

#include <QApplication>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace testing {

// Watches for the progress window as the user does: once it is on screen
// (with figures, when asked; past `minimo` of them, when given), clicks its
// "Cancelar".
class Cancelador : public QObject
{
public:
    explicit Cancelador(bool soComNumeros, int minimo = 0) : m_soComNumeros(soComNumeros), m_minimo(minimo)
    {
        connect(&m_timer, &QTimer::timeout, this, &Cancelador::olha);
        m_timer.start(0);
    }
    bool viu = false;
    bool clicou = false;
    QString texto;
    int valor = -1;  // the bar's figure when Cancelar was clicked

private:
    void olha()
    {
        if (clicou)
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<QProgressDialog *>(w);
            if (!d || !d->isVisible())
                continue;
            viu = true;
            texto = d->labelText();
            auto *barra = d->findChild<QProgressBar *>();
            if (m_soComNumeros && (!barra || barra->maximum() == 0 || barra->value() < m_minimo))
                return;
            QPushButton *cancelar = nullptr;
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("Cancelar"))
                    cancelar = b;
            if (!cancelar)
                return;
            valor = barra ? barra->value() : -1;
            QTest::mouseClick(cancelar, Qt::LeftButton);
            clicou = true;
        }
    }
    bool m_soComNumeros;
    int m_minimo;
    QTimer m_timer;
};

} // namespace testing

/*
 * Binds F1 with no modifier, across the whole application, to a modal help window that shows the
 * manual at the section of the focused window. instala stores the manual's URL and installs the
 * key filter once; the filter picks a widget, secao derives its section, and abre shows the
 * dialog. The URL and a guarded pointer to the open dialog are shared function-local statics.
 */
#include "platform/widgets/Ajuda.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace ajuda {
namespace {

QUrl &endereco()
{
    static QUrl u;
    return u;
}

// QPointer turns null when the dialog on abre's stack is destroyed, so janelaAberta and the F1
// filter see no open window after it closes.
QPointer<QDialog> &aberta()
{
    static QPointer<QDialog> d;
    return d;
}

class TeclaF1 : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(evento);
        // While the help window is open, F1 passes through instead of opening a second one.
        if (k->key() != Qt::Key_F1 || k->modifiers() != Qt::NoModifier || aberta())
            return false;
        QWidget *w = qobject_cast<QWidget *>(objeto);
        if (!w)
            w = QApplication::focusWidget();
        // The receiver may be no widget; then the focus widget, the modal widget or the active
        // window stands in.
        if (!w)
            w = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
        if (!w)
            return false;
        abre(secao(w), w->window());
        // Returning true consumes the key, so the receiving control never sees F1.
        return true;
    }
};

} // namespace

void instala(const QUrl &manual)
{
    endereco() = manual;
    // Later calls only change the URL; without a QApplication no filter is installed.
    static QPointer<TeclaF1> filtro;
    if (!filtro && qApp) {
        filtro = new TeclaF1(qApp);
        qApp->installEventFilter(filtro);
    }
}

QUrl manual()
{
    return endereco();
}

QString secao(const QWidget *widget)
{
    if (!widget)
        return {};
    const QWidget *janela = widget->window();
    QString nome = QString::fromLatin1(janela->metaObject()->className());
    // "relatorio::TPreview" gives "TPreview".
    const qsizetype dois = nome.lastIndexOf(QLatin1String("::"));
    if (dois >= 0)
        nome = nome.mid(dois + 2);
    // A plain Qt dialog built by a function goes by its name ("Frm_X" is
    // the window TFrm_X).
    if (nome.startsWith(QLatin1Char('Q')) && !janela->objectName().isEmpty())
        nome = janela->objectName().startsWith(QLatin1String("Frm_")) ? QLatin1Char('T') + janela->objectName()
                                                                      : janela->objectName();
    return nome;
}

void abre(const QString &secao, QWidget *janela)
{
    QDialog d(janela);
    d.setObjectName(QStringLiteral("Ajuda"));
    d.setWindowTitle(QStringLiteral("Ajuda"));
    d.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                     | Qt::WindowMaximizeButtonHint);
    auto *texto = new QTextBrowser(&d);
    texto->setObjectName(QStringLiteral("Manual"));
    texto->setOpenExternalLinks(false);
    QUrl u = endereco();
    u.setFragment(secao);
    texto->setSource(u);
    auto *botoes = new QDialogButtonBox(&d);
    botoes->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto *layout = new QVBoxLayout(&d);
    layout->addWidget(texto);
    layout->addWidget(botoes);
    d.resize(760, 560);
    // Set before exec, which blocks until the dialog closes.
    aberta() = &d;
    d.exec();
}

QDialog *janelaAberta()
{
    return aberta();
}

} // namespace ajuda

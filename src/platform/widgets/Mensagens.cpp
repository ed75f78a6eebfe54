/*
 * Sends every information box, question and error box through one path: each function builds a
 * Caixa and, if a responder is installed, hands it over and returns at once. Otherwise the
 * observer sees it, the immediate-accelerator filter is installed, and a modal QMessageBox runs
 * over the active modal widget or, failing that, the active window. The responder, the observer
 * and the title provider are function-local statics, so each exists on its first use, whatever the
 * order in which other static objects start.
 */
#include "platform/widgets/Mensagens.h"

#include "platform/fb/Error.h"
#include "platform/widgets/Teclado.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace mensagens {
namespace {

Responder &responder()
{
    static Responder r;
    return r;
}

std::function<void(const Caixa &)> &observador()
{
    static std::function<void(const Caixa &)> o;
    return o;
}

void observa(const Caixa &c)
{
    // Reached only when no responder answered, so a watching test sees exactly the boxes that
    // really show; teclado::instala returns at once after its first call.
    if (observador())
        observador()(c);
    // The box's own accelerators (&Sim, &Não) press at once, too.
    teclado::instala();
}

std::function<QString()> &titulo()
{
    static std::function<QString()> t;
    return t;
}

QString tituloAtual()
{
    // The title is asked for at each box, so a system name handed over after start is used from
    // the next box on; with no provider the application's display name is used.
    return titulo() ? titulo()() : QApplication::applicationDisplayName();
}

QWidget *parentWindow()
{
    // A box raised while a modal dialog holds input gets that dialog as parent, not a window the
    // dialog blocks.
    QWidget *w = QApplication::activeModalWidget();
    return w ? w : QApplication::activeWindow();
}

} // namespace

void defineTitulo(std::function<QString()> t)
{
    titulo() = std::move(t);
}

void instalaResponder(Responder r)
{
    responder() = std::move(r);
}

void instalaObservador(std::function<void(const Caixa &)> o)
{
    observador() = std::move(o);
}

void removeResponder()
{
    responder() = nullptr;
}

bool temResponder()
{
    return bool(responder());
}

void informacao(const QString &texto)
{
    const Caixa c{Tipo::Informacao, tituloAtual(), texto, true};
    if (responder()) {
        responder()(c);
        return;
    }
    observa(c);
    QMessageBox box(QMessageBox::Information, c.titulo, texto, QMessageBox::Ok, parentWindow());
    box.exec();
}

bool pergunta(const QString &texto, const QString &titulo, bool padraoSim)
{
    // Unlike the other boxes, a question takes its title from the caller and not from tituloAtual;
    // a responder's return value is the answer.
    const Caixa c{Tipo::Pergunta, titulo, texto, padraoSim};
    if (responder())
        return responder()(c);
    observa(c);
    QMessageBox box(QMessageBox::Question, titulo, texto, QMessageBox::NoButton, parentWindow());
    QPushButton *sim = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton *nao = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    box.setDefaultButton(padraoSim ? sim : nao);
    // Escape and closing the box click nao, so both answer false whatever the default button is.
    box.setEscapeButton(nao);
    box.exec();
    return box.clickedButton() == sim;
}

void erro(const QString &texto)
{
    const Caixa c{Tipo::Erro, tituloAtual(), texto, true};
    if (responder()) {
        responder()(c);
        return;
    }
    observa(c);
    QMessageBox box(QMessageBox::Critical, c.titulo, texto, QMessageBox::Ok, parentWindow());
    box.exec();
}

QString conexaoPerdida()
{
    return QStringLiteral("Atenção, a conexão com o banco de dados foi perdida.");
}

void erro(const std::exception &e)
{
    // The engine's own text ("connection rejected by remote interface")
    // tells a clerk nothing; the connection is opened again by the next action.
    const auto *f = dynamic_cast<const fb::Error *>(&e);
    // dynamic_cast gives null for any exception that is not an fb::Error, and those go straight to
    // the error box.
    if (f && f->isConnectionLost()) {
        informacao(conexaoPerdida());
        return;
    }
    erro(QString::fromUtf8(e.what()));
}

} // namespace mensagens

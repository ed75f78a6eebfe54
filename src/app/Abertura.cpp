/*
 * Keeps three process-wide registries keyed by string: window factories by class name, the live
 * dialog of each class, and report callables by menu caption. abre builds a dialog from its
 * factory when none is alive, may click its Botao_AtivaDesativa button, runs it modally, then
 * closes and deletes it whether exec returns or throws. Exceptions from windows and reports are
 * shown through aplicacao::mostraErro instead of propagating. registraTudo fills the registries
 * once per process.
 */
#include "app/Abertura.h"

#include "app/Aplicacao.h"
#include "platform/widgets/Mensagens.h"

#include <QAbstractButton>
#include <QHash>

namespace abertura {
namespace {

QHash<QString, Fabrica> &fabricas()
{
    // A function-local static is built on first use, so registration from any translation unit
    // finds it ready.
    static QHash<QString, Fabrica> f;
    return f;
}

QHash<QString, QPointer<QDialog>> &referencias()
{
    static QHash<QString, QPointer<QDialog>> r;
    return r;
}

QHash<QString, Relatorio> &relatorios()
{
    static QHash<QString, Relatorio> r;
    return r;
}

void fechaEDestroi(QPointer<QDialog> &ref)
{
    if (ref) {
        QDialog *d = ref.data();
        // The reference is cleared before close() so that code reached during closing no longer
        // finds this dialog.
        ref.clear();
        d->close();
        delete d;
    }
}

} // namespace

void registraJanela(const QString &classe, Fabrica fabrica)
{
    fabricas().insert(classe, std::move(fabrica));
}

bool janelaExiste(const QString &classe)
{
    return fabricas().contains(classe);
}

QStringList janelas()
{
    QStringList n = fabricas().keys();
    n.sort();
    return n;
}

void removeJanela(const QString &classe)
{
    fabricas().remove(classe);
}

QPointer<QDialog> &referencia(const QString &classe)
{
    // operator[] inserts a null QPointer on first lookup, so the returned reference is always
    // valid storage.
    return referencias()[classe];
}

int abre(const QString &classe, QWidget *owner, bool ativa)
{
    // -1 marks an unknown class, apart from the 0 returned after an exception.
    if (!janelaExiste(classe))
        return -1;
    QPointer<QDialog> &ref = referencia(classe);
    int result = 0;
    try {
        if (!ref)
            ref = fabricas().value(classe)(owner);
        if (ativa)
            if (auto *b = ref->findChild<QAbstractButton *>(QStringLiteral("Botao_AtivaDesativa")))
                b->click();
        result = ref->exec();
    } catch (const std::exception &e) {
        fechaEDestroi(referencia(classe));
        aplicacao::mostraErro(e);
        return 0;
    }
    fechaEDestroi(referencia(classe));
    return result;
}

void abreEReinicia(const QString &classe, QWidget *owner, bool ativa, const QString &aviso)
{
    // The notice and termination follow even when abre found no such window.
    abre(classe, owner, ativa);
    mensagens::informacao(aviso);
    aplicacao::Terminate();
}

void registraRelatorio(const QString &menuCaption, Relatorio relatorio)
{
    relatorios().insert(menuCaption, std::move(relatorio));
}

bool relatorioExiste(const QString &menuCaption)
{
    return relatorios().contains(menuCaption);
}

void removeRelatorio(const QString &menuCaption)
{
    relatorios().remove(menuCaption);
}

void abreRelatorio(const QString &menuCaption)
{
    const Relatorio r = relatorios().value(menuCaption);
    // An unknown caption yields an empty callable, so nothing runs.
    if (!r)
        return;
    try {
        r(menuCaption);
    } catch (const std::exception &e) {
        aplicacao::mostraErro(e);
    }
}

void registraTudo()
{
    // Later calls return at once, so callers need not coordinate.
    static bool feito = false;
    if (feito)
        return;
    feito = true;
    maintenance::registraJanelas();
    movements::registraJanelas();
    reports::registraRelatorios();
    dbprocs::registraJanelas();
}

} // namespace abertura

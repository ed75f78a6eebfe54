#pragma once

#include "app/Frm_Principal.h"
#include "app/dmPrincipal.h"

#include <QDir>
#include <QTest>

#include <memory>

namespace apoio {

// The data module and main window as the program creates them, in a working
// folder, with the shared state prepared by the test beforehand; then, unless
// told not to, the attach starts (as when the login has painted) and the
// events run until its outcome has been handled, as in the program's loop.
struct Inicio
{
    explicit Inicio(const QString &pasta, bool aguarda = true) : anterior(QDir::currentPath())
    {
        QDir::setCurrent(pasta);
        dm = std::make_unique<TdmPrincipal>();
        principal = std::make_unique<TFrm_Principal>();
        if (!aguarda)
            return;
        dm->IniciaAbertura();
        tratada = QTest::qWaitFor([this] { return !dm->AberturaPendente(); }, 30000);
    }
    ~Inicio()
    {
        principal.reset();
        dm.reset();
        QDir::setCurrent(anterior);
    }
    QString anterior;
    std::unique_ptr<TdmPrincipal> dm;
    std::unique_ptr<TFrm_Principal> principal;
    bool tratada = false;  // the attach's outcome handled by the posted event
};

} // namespace apoio

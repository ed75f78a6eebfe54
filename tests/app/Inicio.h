#pragma once

#include "app/Frm_Principal.h"
#include "app/dmPrincipal.h"

#include <QDir>

#include <memory>

namespace apoio {

// The data module and main window as the program creates them, in a working
// folder, with the shared state prepared by the test beforehand.
struct Inicio
{
    explicit Inicio(const QString &pasta) : anterior(QDir::currentPath())
    {
        QDir::setCurrent(pasta);
        dm = std::make_unique<TdmPrincipal>();
        principal = std::make_unique<TFrm_Principal>();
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
};

} // namespace apoio

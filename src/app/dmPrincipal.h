#pragma once

#include "platform/fb/Connection.h"

#include <QMap>
#include <QObject>
#include <QString>

// The main data module: owns the one connection every query runs on.
class TdmPrincipal : public QObject
{
    Q_OBJECT
public:
    explicit TdmPrincipal(QObject *owner = nullptr);
    ~TdmPrincipal() override;

    // The connection component and its parameters, by name.
    fb::Connection VexoConnection;
    QMap<QString, QString> Params;
    QString ConnectionName = QStringLiteral("FBConnection");
    bool LoginPrompt = false;

    // Closes the connection (if open) and opens it with Params.
    void Open();
    // The same on a worker thread: the program goes on building its windows
    // while the engine attaches; TerminaAbertura() waits for it and throws
    // what Open() would have thrown.
    void AbreEmSegundoPlano();
    void TerminaAbertura();
    void Close();
    bool Connected() const { return VexoConnection.isOpen(); }
    fb::ConnectParams connectParams() const;
};

extern TdmPrincipal *dmPrincipal;

// The connection of dmPrincipal; throws when there is none.
fb::Connection &conexao();

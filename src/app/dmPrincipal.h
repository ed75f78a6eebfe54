#pragma once

#include "platform/fb/Connection.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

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
    // Opening in steps, so that the login is on screen before the engine
    // loads (loaded on a worker thread while the first windows are drawn, it
    // slows them: both work in one address space). PreparaAbertura() keeps
    // the parameters' handler aoAbrir, which calls TerminaAbertura() and
    // reports; IniciaAbertura() starts the attach on a worker thread;
    // TerminaAbertura() waits for it and throws what Open() would have
    // thrown. aoAbrir runs once on this thread: when the attach has ended,
    // or before the connection is first used (starting the attach then if
    // need be), whichever comes first.
    void PreparaAbertura(std::function<void()> aoAbrir);
    void IniciaAbertura();
    void TerminaAbertura();
    // Runs a pending aoAbrir now, waiting for the attach.
    void TrataAbertura();
    bool AberturaPendente() const { return bool(m_aoAbrir); }
    void Close();
    bool Connected()
    {
        TrataAbertura();
        return VexoConnection.isOpen();
    }
    fb::ConnectParams connectParams() const;

private:
    std::function<void()> m_aoAbrir;
    bool m_iniciada = false;
};

extern TdmPrincipal *dmPrincipal;

// The connection of dmPrincipal; throws when there is none.
fb::Connection &conexao();

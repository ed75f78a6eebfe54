#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testing {

// A TCP relay on 127.0.0.1 between the program and a server, standing in for
// the network: closing it cuts every connection through it and refuses new
// ones, as a stopped server or a pulled cable would; opening it again lets
// new connections through on the same port.
class ProxyTcp
{
public:
    ProxyTcp(const QString &hostDestino, int portaDestino);
    ~ProxyTcp();
    ProxyTcp(const ProxyTcp &) = delete;
    ProxyTcp &operator=(const ProxyTcp &) = delete;

    int porta() const { return m_porta; }
    void fecha();
    void abre();
    // Cuts the stations' side only: what the server is doing goes on to its
    // end and its answers are dropped (a link broken while a commit runs:
    // the station cannot know that its data was stored).
    void cortaSoAsEstacoes();
    // While held, new connections wait unanswered (a server slow to answer,
    // a long way off); released, they go through.
    void retem() { m_retido = true; }
    void solta() { m_retido = false; }
    // Connections accepted since the proxy was created.
    int conexoesAceitas() const { return m_aceitas; }
    // Round trips since the last zeraViagens(), over every connection: the
    // times a station sent a request after the server had answered (or
    // first). The Firebird client holds back some packets (freeing a
    // statement, running a SELECT) and sends them with the next one that
    // needs an answer, so counting packets would count work that costs no
    // wait; what costs a wait over a slow link is one request/answer turn.
    int viagens() const { return m_viagens; }
    void zeraViagens() { m_viagens = 0; }

private:
    struct Par;
    void aceita();
    static void bombeia(Par *p, const std::atomic<bool> *parar, std::atomic<int> *viagens);

    QString m_host;
    int m_portaDestino;
    int m_porta = 0;
    int m_escuta = -1;
    std::atomic<bool> m_parar{false};
    std::atomic<bool> m_retido{false};
    std::atomic<int> m_aceitas{0};
    std::atomic<int> m_viagens{0};
    std::thread m_aceitador;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Par>> m_pares;
};

} // namespace testing

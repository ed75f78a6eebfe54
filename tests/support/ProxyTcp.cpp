/*
 * Relays TCP between stations on the loopback and a destination server. abre binds a listener and
 * starts an accepting thread; for each station it accepts, that thread dials the destination and
 * starts one pump thread for the pair. fecha stops the acceptor, closes the listener, then shuts
 * both ends of every pair and joins its pump. m_parar is read by the acceptor and every pump,
 * m_pares is guarded by m_mutex, and each pump adds request/answer turns to m_viagens. The port
 * chosen on the first abre is bound again by later ones, so a reopened relay keeps the address
 * stations were given.
 */
#include "support/ProxyTcp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace testing {

// One relayed connection: the station's socket, the server's socket, the flag set by
// cortaSoAsEstacoes and the thread that pumps between them; m_pares owns it until fecha takes it.
struct ProxyTcp::Par
{
    int cliente = -1;
    int servidor = -1;
    std::atomic<bool> clienteCortado{false};
    std::thread bomba;
};

namespace {

// Tries each address getaddrinfo returns, keeping the first socket that connects; returns -1 when
// resolution fails or no address connects, otherwise the caller owns the descriptor.
int conectaDestino(const QString &host, int porta)
{
    addrinfo dica{};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), QByteArray::number(porta).constData(), &dica, &res) != 0)
        return -1;
    int fd = -1;
    for (addrinfo *a = res; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            break;
        ::close(fd);
        fd = -1;
    }
    freeaddrinfo(res);
    return fd;
}

// send may write fewer bytes than asked, so it loops until all n are gone; MSG_NOSIGNAL turns a
// write to a closed peer into an error instead of SIGPIPE, EINTR is retried, and zero or an error
// gives false.
bool enviaTudo(int fd, const char *p, ssize_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, p, size_t(n), MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= w;
    }
    return true;
}

} // namespace

ProxyTcp::ProxyTcp(const QString &hostDestino, int portaDestino) : m_host(hostDestino), m_portaDestino(portaDestino)
{
    abre();
}

ProxyTcp::~ProxyTcp()
{
    fecha();
}

void ProxyTcp::abre()
{
    // Already open: a second abre does nothing, so the acceptor thread is never started twice.
    if (m_escuta >= 0)
        return;
    m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_escuta < 0)
        throw std::runtime_error("proxy: socket");
    // SO_REUSEADDR lets a reopen bind the same port while the connections fecha cut still linger
    // in TIME_WAIT.
    const int sim = 1;
    ::setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(m_porta));  // 0 the first time: any free port
    if (::bind(m_escuta, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_escuta, 16) != 0) {
        ::close(m_escuta);
        m_escuta = -1;
        throw std::runtime_error("proxy: bind/listen");
    }
    socklen_t n = sizeof a;
    ::getsockname(m_escuta, reinterpret_cast<sockaddr *>(&a), &n);
    // The port the kernel picked is kept, so the next abre binds it again and porta() reports it.
    m_porta = ntohs(a.sin_port);
    // Cleared because fecha left it set; otherwise the new acceptor would stop at once.
    m_parar = false;
    m_aceitador = std::thread([this] { aceita(); });
}

void ProxyTcp::fecha()
{
    if (m_escuta < 0)
        return;
    // The acceptor is stopped and joined first, so no pair can be added after the swap below takes
    // them all.
    m_parar = true;
    m_aceitador.join();
    ::close(m_escuta);
    m_escuta = -1;
    std::vector<std::unique_ptr<Par>> pares;
    {
        std::lock_guard<std::mutex> trava(m_mutex);
        pares.swap(m_pares);
    }
    for (auto &p : pares) {
        // Both ends see the link go, as when a server stops.
        ::shutdown(p->cliente, SHUT_RDWR);
        ::shutdown(p->servidor, SHUT_RDWR);
        // Joined before closing, so the pump never polls or reads a descriptor number that has
        // been closed.
        p->bomba.join();
        ::close(p->cliente);
        ::close(p->servidor);
    }
}

void ProxyTcp::aceita()
{
    // poll waits at most 50 ms, so a set m_parar is seen within about that time.
    while (!m_parar) {
        // While held the listener is not polled: new stations wait in the backlog of 16,
        // unanswered.
        if (m_retido) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        pollfd pf{m_escuta, POLLIN, 0};
        if (::poll(&pf, 1, 50) <= 0)
            continue;
        const int cliente = ::accept(m_escuta, nullptr, nullptr);
        if (cliente < 0)
            continue;
        // Destination unreachable: the station is closed at once, as a refused connection.
        const int servidor = conectaDestino(m_host, m_portaDestino);
        if (servidor < 0) {
            ::close(cliente);
            continue;
        }
        // Counted only once both ends are connected.
        ++m_aceitas;
        auto par = std::make_unique<Par>();
        par->cliente = cliente;
        par->servidor = servidor;
        Par *p = par.get();
        // The thread is started and the pair stored under the lock, so cortaSoAsEstacoes never
        // walks m_pares while it grows.
        std::lock_guard<std::mutex> trava(m_mutex);
        par->bomba = std::thread(&ProxyTcp::bombeia, p, &m_parar, &m_viagens);
        m_pares.push_back(std::move(par));
    }
}

// Only pairs already accepted are cut; later ones go through whole. The server socket stays open
// and its pump keeps reading.
void ProxyTcp::cortaSoAsEstacoes()
{
    std::lock_guard<std::mutex> trava(m_mutex);
    for (auto &p : m_pares) {
        p->clienteCortado = true;
        ::shutdown(p->cliente, SHUT_RDWR);
    }
}

void ProxyTcp::bombeia(Par *p, const std::atomic<bool> *parar, std::atomic<int> *viagens)
{
    char buf[65536];
    // The server spoke last (or nobody yet): the station's next bytes open a turn.
    bool servidorFalou = true;
    // Index 0 is the station, 1 the server; the loop ends on m_parar, a poll error, either side's
    // end of stream or a failed send.
    pollfd pf[2] = {{p->cliente, POLLIN, 0}, {p->servidor, POLLIN, 0}};
    while (!*parar) {
        const bool cortado = p->clienteCortado;
        // With the station cut, the server's side is only drained.
        const int r = cortado ? ::poll(&pf[1], 1, 50) : ::poll(pf, 2, 50);
        if (r < 0 && errno != EINTR)
            break;
        if (r <= 0)
            continue;
        bool fim = false;
        for (int i = cortado ? 1 : 0; i < 2 && !fim; ++i) {
            if (!(pf[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(pf[i].fd, buf, sizeof buf, 0);
            if (i == 0 && p->clienteCortado)
                break;  // the station's end, cut on purpose: drain the server's
            if (n > 0) {
                // Counted before the bytes go on, so a station that has its
                // answer always finds its request counted.
                if (i == 0 && servidorFalou)
                    ++*viagens;
                servidorFalou = i == 1;
            }
            // n == 0 is an orderly close by that side. Once the station is cut, the server's bytes
            // are read and dropped, not sent on.
            if (n <= 0)
                fim = true;
            else if (!p->clienteCortado && !enviaTudo(pf[1 - i].fd, buf, n))
                fim = true;
        }
        // Leaving shuts both sockets so whichever side is still connected sees the link go; fecha
        // closes the descriptors.
        if (fim)
            break;
    }
    ::shutdown(p->cliente, SHUT_RDWR);
    ::shutdown(p->servidor, SHUT_RDWR);
}

} // namespace testing

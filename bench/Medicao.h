// What the benchmarks share: elapsed and processor time of one round,
// min / median of the rounds, and the bare anchors, straight through
// fbclient's OO API in this process (no layer of the program between).
#pragma once

#include <firebird/Interface.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace medicao {

struct Estatistica
{
    double minimo = 0, mediana = 0, maximo = 0;
};

inline Estatistica resume(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return {v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.back()};
}

// Processor time of the whole process (the embedded engine's threads too), in ms.
inline double processador()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// One round: elapsed and processor time from construction to fim().
class Rodada
{
public:
    Rodada() : m_cpu(processador()) { m_t.start(); }
    void fim(std::vector<double> &decorrido, std::vector<double> &cpu)
    {
        decorrido.push_back(m_t.nsecsElapsed() / 1e6);
        cpu.push_back(processador() - m_cpu);
    }

private:
    QElapsedTimer m_t;
    double m_cpu;
};

// Ratio of medians and of minimums, as "min / median".
inline void imprimeResultado(const char *medida, const char *unidade, const Estatistica &agora,
                             const char *ancora, const Estatistica &base, const char *meta)
{
    std::printf("RESULT|%s (min / median)|%.1f / %.1f %s|%s: %.1f / %.1f %s|%.2f / %.2f|%s\n", medida, agora.minimo,
                agora.mediana, unidade, ancora, base.minimo, base.mediana, unidade,
                base.minimo > 0 ? agora.minimo / base.minimo : 0, base.mediana > 0 ? agora.mediana / base.mediana : 0,
                meta);
}

// A bare attachment through fbclient: one prepared statement, run as the
// engine alone runs it.
class Cru
{
public:
    explicit Cru(const QString &banco)
        : m_master(Firebird::fb_get_master_interface()), m_status(m_master->getStatus()), m_s(m_status)
    {
        Firebird::IUtil *util = m_master->getUtilInterface();
        Firebird::IXpbBuilder *dpb = util->getXpbBuilder(&m_s, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&m_s, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&m_s, isc_dpb_lc_ctype, "WIN1252");
        const QByteArray senha = qgetenv("ISC_PASSWORD");
        if (!senha.isEmpty())
            dpb->insertString(&m_s, isc_dpb_password, senha.constData());
        const QByteArray nome = banco.toLocal8Bit();
        Firebird::IProvider *prov = m_master->getDispatcher();
        m_att = prov->attachDatabase(&m_s, nome.constData(), dpb->getBufferLength(&m_s), dpb->getBuffer(&m_s));
        prov->release();
        dpb->dispose();
    }
    ~Cru()
    {
        try {
            if (m_stmt)
                m_stmt->free(&m_s);
            if (m_att)
                m_att->detach(&m_s);
        } catch (...) {
        }
        if (m_in)
            m_in->release();
        if (m_out)
            m_out->release();
        m_status->dispose();
    }
    Cru(const Cru &) = delete;
    Cru &operator=(const Cru &) = delete;

    // Prepared once; its parameters are integers.
    void prepara(const char *sql)
    {
        Firebird::ITransaction *t = m_att->startTransaction(&m_s, 0, nullptr);
        m_stmt = m_att->prepare(&m_s, t, 0, sql, 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        t->commit(&m_s);
        m_in = m_stmt->getInputMetadata(&m_s);
        m_out = m_stmt->getOutputMetadata(&m_s);
        m_bufIn.assign(m_in->getMessageLength(&m_s), 0);
        m_bufOut.assign(m_out->getMessageLength(&m_s), 0);
    }

    // The statement with these integers, in a transaction committed at once.
    void executa(const std::vector<int> &inteiros)
    {
        for (unsigned i = 0; i < m_in->getCount(&m_s) && i < inteiros.size(); ++i) {
            const ISC_LONG v = inteiros[i];
            std::memcpy(m_bufIn.data() + m_in->getOffset(&m_s, i), &v, sizeof v);
            std::memset(m_bufIn.data() + m_in->getNullOffset(&m_s, i), 0, sizeof(short));
        }
        Firebird::ITransaction *t = m_att->startTransaction(&m_s, 0, nullptr);
        m_stmt->execute(&m_s, t, m_in, m_bufIn.data(), nullptr, nullptr);
        t->commit(&m_s);
    }

    // Every row of the statement fetched into the client's buffer; the count.
    long busca()
    {
        Firebird::ITransaction *t = m_att->startTransaction(&m_s, 0, nullptr);
        Firebird::IResultSet *rs = m_stmt->openCursor(&m_s, t, m_in, m_bufIn.empty() ? nullptr : m_bufIn.data(),
                                                      m_out, 0);
        long n = 0;
        while (rs->fetchNext(&m_s, m_bufOut.data()) == Firebird::IStatus::RESULT_OK)
            ++n;
        rs->close(&m_s);
        t->commit(&m_s);
        return n;
    }

private:
    Firebird::IMaster *m_master;
    Firebird::IStatus *m_status;
    Firebird::ThrowStatusWrapper m_s;
    Firebird::IAttachment *m_att = nullptr;
    Firebird::IStatement *m_stmt = nullptr;
    Firebird::IMessageMetadata *m_in = nullptr, *m_out = nullptr;
    std::vector<unsigned char> m_bufIn, m_bufOut;
};

} // namespace medicao

#pragma once

#include <QString>

#include <memory>

namespace testing {

// Four things a user does, run in network mode through a counting relay
// (ProxyTcp) to the Firebird server, each returning the round trips it cost:
// opening a register (the suppliers window), saving a record in it, saving a
// line in an entry's item window and opening a report. The first run of
// each action also prepares its statements; later runs find them kept.
class CenarioViagens
{
public:
    CenarioViagens();
    ~CenarioViagens();
    CenarioViagens(const CenarioViagens &) = delete;
    CenarioViagens &operator=(const CenarioViagens &) = delete;

    int abreCadastro();
    int gravaCadastro();
    int gravaLinha();
    int abreRelatorio();
    // What the last abreRelatorio read: its rows, so its fetch batches can be told.
    int linhasDoRelatorio() const { return m_linhasRelatorio; }
    // The rows the register's search list holds (the suppliers).
    int linhasDoCadastro() const { return m_fornecedores; }

private:
    struct Estado;
    std::unique_ptr<Estado> d;
    int m_linhasRelatorio = 0;
    int m_fornecedores = 0;
    int m_proximoCpf = 0;
};

} // namespace testing

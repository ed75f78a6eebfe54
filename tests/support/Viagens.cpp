/*
 * Builds a network-mode scenario: a server database reached through a counting relay, dmPrincipal
 * attached through that relay, and seed data written straight to the server. Each action opens a
 * real window, drives it through controls found by object name, and returns the relay's round
 * trips measured around just the step being timed. An action throws if any message box has been
 * recorded, or if the record or line it saves is not there afterwards.
 */
#include "support/Viagens.h"

#include "app/Abertura.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "maintenance/Pessoas.h"
#include "movements/Movimentos.h"
#include "platform/report/Relatorio.h"
#include "support/Fixture.h"
#include "support/ProxyTcp.h"
#include "support/platform/ScriptedMessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <stdexcept>

namespace testing {

namespace {

// Throws instead of returning null, so a renamed control fails the test with its name.
template<typename T = QWidget>
T *filho(QWidget *w, const char *nome)
{
    T *c = w->findChild<T *>(QString::fromLatin1(nome));
    if (!c)
        throw std::runtime_error(std::string("controle não encontrado: ") + nome);
    return c;
}

void clica(QWidget *w, const char *nome)
{
    filho<QPushButton>(w, nome)->click();
}

// Typed as the user does, then left.
void digita(QWidget *w, const char *nome, const QString &texto)
{
    // Select-all plus Backspace clears the old text through the keyboard; clearFocus at the end
    // sends the focus-out the field gets when a user leaves it.
    auto *e = filho<QLineEdit>(w, nome);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, texto);
    e->clearFocus();
}

// Nine digits and their two check digits.
QString cpf(int n)
{
    // 100000000 + n, right(9) pads n to nine digits; n = 1 gives "000000001". The first pass
    // weighs digits 10 to 2: sum 2, remainder 2, digit 9. The second weighs "0000000019" 11 to 2:
    // sum 21, remainder 10, digit 1, so "00000000191".
    QString d = QString::number(100000000 + n).right(9);
    for (int k = 0; k < 2; ++k) {
        int soma = 0;
        for (int i = 0; i < d.size(); ++i)
            soma += d.at(i).digitValue() * (d.size() + 1 - i);
        const int r = soma % 11;
        // A remainder of 0 or 1 gives the digit 0.
        d += QString::number(r < 2 ? 0 : 11 - r);
    }
    return d;
}

} // namespace

// Members are built in order: server database, then the relay to its host on port 3050, then
// dmPrincipal, then the responder; they are destroyed in reverse.
struct CenarioViagens::Estado
{
    ServerDatabase srv;
    ProxyTcp proxy{qEnvironmentVariable("QUORVANE_TEST_FB_HOST", QStringLiteral("127.0.0.1")), 3050};
    TdmPrincipal dm;
    ScriptedMessages msgs;

    // boxes is never cleared here, so a box recorded in one action makes every later check throw
    // as well.
    void verificaSemMensagens(const char *acao)
    {
        if (!msgs.boxes.isEmpty())
            throw std::runtime_error(std::string(acao) + ": " + msgs.texts().join(QLatin1Char('|')).toStdString());
    }
};

CenarioViagens::CenarioViagens()
{
    // Shared state is reset and the windows registered before Estado exists, so dmPrincipal and
    // the responder start from defaults.
    resetSharedState();
    abertura::registraTudo();
    d = std::make_unique<Estado>();
    const fb::ConnectParams p = d->srv.params();
    // "host/port:file" names the relay's port, so every attachment dmPrincipal makes passes
    // through the relay and is counted.
    d->dm.Params[QStringLiteral("Database")] =
        QStringLiteral("%1/%2:%3").arg(qEnvironmentVariable("QUORVANE_TEST_FB_HOST", QStringLiteral("127.0.0.1")))
            .arg(d->proxy.porta())
            .arg(d->srv.filePath());
    d->dm.Params[QStringLiteral("User_Name")] = p.user;
    d->dm.Params[QStringLiteral("Password")] = p.password.value_or(QString());
    d->dm.Params[QStringLiteral("ServerCharSet")] = QStringLiteral("WIN1252");
    d->dm.Open();

    // The data, written straight to the server.
    fb::Connection c;
    // A separate connection straight to the server: the seed data costs no counted trips and is
    // committed before any action runs.
    c.open(p);
    fb::Transaction t = c.begin();
    t.execute(QStringLiteral("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')"));
    t.execute(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO) VALUES (5, 'CANETA AZUL')"));
    // Thirty suppliers with ids padded to six digits ("000001") and an empty CPF; linhasDoCadastro
    // reports this count.
    m_fornecedores = 30;
    for (int i = 1; i <= m_fornecedores; ++i)
        t.execute(QStringLiteral("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO, CPF) VALUES (?, ?, 'F', ?)"),
                  {QString::number(i).rightJustified(6, QLatin1Char('0')),
                   QStringLiteral("FORNECEDOR %1").arg(i), QString()});
    // Entry 1 with three items; gravaLinha points its window at it through RegistroMovimento "1".
    t.execute(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, N_TOTALNOTA) "
                             "VALUES (1, 1, '2026-03-10', '000001', 0)"));
    for (int i = 1; i <= 3; ++i)
        t.execute(QStringLiteral("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) "
                                 "VALUES (1, ?, 5, 1, 1)"),
                  {i});
    t.commit();
}

CenarioViagens::~CenarioViagens() = default;

int CenarioViagens::abreCadastro()
{
    // Zeroed before the window is made, so creating, showing and its first event pass all count.
    d->proxy.zeraViagens();
    auto w = std::make_unique<TFrm_Fornecedores>();
    clica(w.get(), "Botao_AtivaDesativa");
    w->show();
    QApplication::processEvents();
    // Read before the checks and before closing, so closing's trips are left out.
    const int n = d->proxy.viagens();
    d->verificaSemMensagens("abrir o cadastro");
    clica(w.get(), "Botao_Fechar");
    return n;
}

int CenarioViagens::gravaCadastro()
{
    auto w = std::make_unique<TFrm_Fornecedores>();
    clica(w.get(), "Botao_AtivaDesativa");
    w->show();
    QApplication::setActiveWindow(w.get());
    QTest::qWaitForWindowActive(w.get());
    clica(w.get(), "Botao_Novo");
    // The counter rises on each call, so every saved supplier gets a new valid CPF and its own
    // name.
    digita(w.get(), "C10J", cpf(++m_proximoCpf));
    digita(w.get(), "C1J", QStringLiteral("FORNECEDOR NOVO %1").arg(m_proximoCpf));
    // Zeroed after typing: only what Save costs is counted.
    d->proxy.zeraViagens();
    clica(w.get(), "Botao_Salvar");
    const int n = d->proxy.viagens();
    d->verificaSemMensagens("gravar no cadastro");
    if (!w->cdsDados()->navegando())
        throw std::runtime_error("gravar no cadastro: o registro não foi gravado");
    // Keeps linhasDoCadastro equal to the suppliers now stored.
    ++m_fornecedores;
    clica(w.get(), "Botao_Fechar");
    return n;
}

int CenarioViagens::gravaLinha()
{
    uTotal::RegistroMovimento = QStringLiteral("1");
    auto w = std::make_unique<TFrm_Entradas_Itens>();
    clica(w.get(), "Botao_AtivaDesativa");
    w->show();
    QApplication::setActiveWindow(w.get());
    QTest::qWaitForWindowActive(w.get());
    // Taken before the new line, so exactly one more row proves the save.
    const int antes = w->cdsDados()->quantidade();
    clica(w.get(), "Botao_Novo");
    digita(w.get(), "C11J", QStringLiteral("5"));
    digita(w.get(), "C100", QStringLiteral("2"));
    // The unit price is typed with a decimal comma, as the field receives it.
    digita(w.get(), "C200", QStringLiteral("3,50"));
    d->proxy.zeraViagens();
    clica(w.get(), "Botao_Salvar");
    const int n = d->proxy.viagens();
    d->verificaSemMensagens("gravar a linha");
    if (!w->cdsDados()->navegando() || w->cdsDados()->quantidade() != antes + 1)
        throw std::runtime_error("gravar a linha: a linha não foi gravada");
    clica(w.get(), "Botao_Fechar");
    return n;
}

int CenarioViagens::abreRelatorio()
{
    // The preview hook records the rows instead of showing; it is cleared after counting, so later
    // reports do not write into this object.
    relatorio::defineGanchoPreview([this](relatorio::Relatorio &r) { m_linhasRelatorio = r.linhas(); });
    d->proxy.zeraViagens();
    abertura::abreRelatorio(QStringLiteral("Relatório dos Fornecedores"));
    const int n = d->proxy.viagens();
    relatorio::defineGanchoPreview({});
    d->verificaSemMensagens("abrir o relatório");
    return n;
}

} // namespace testing

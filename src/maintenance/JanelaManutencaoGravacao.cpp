// Saving and deleting in the maintenance window: the typed text handed over,
// the register's rules, the refusals of the database and of other stations.
#include "maintenance/JanelaManutencao.h"

#include "app/Falhas.h"
#include "app/uTotal.h"
#include "platform/data/Formatos.h"
#include "platform/widgets/Mensagens.h"

#include <QPushButton>

namespace manutencao {

using dados::Estado;
using fb::Value;

namespace {

const QString Confusas = QStringLiteral(
    "Atenção, esse registro tem informações confusas, confirme informações ou cancele procedimento!");
const QString SelecioneExclusao = QStringLiteral("Atenção, selecione registro para exclusão!");
const QString ExclusaoCancelada = QStringLiteral("Atenção, exclusão cancelada!");
const QString ConfirmaExclusao = QStringLiteral("Confirma a exclusão ?");
const QString ExcluidoPorOutro = QStringLiteral("Atenção, esse registro foi excluído por outro usuário!");

} // namespace

// ------------------------------------------------------------ record operations

void JanelaManutencao::Botao_NovoClick()
{
    cdsDados()->adiciona();
    m_ativaDesativa->click();
    focaSePuder(controle(m_decl.primeiroNovo));
}

void JanelaManutencao::Botao_AlterarClick()
{
    cdsDados()->edita();
    m_ativaDesativa->click();
    focaSePuder(controle(m_decl.primeiroAlterar));
}

bool JanelaManutencao::gravadaAntesDaQueda()
{
    dados::RecordSet *rs = cdsDados();
    if (!rs->aplicacaoIncerta())
        return false;
    if (rs->estado() == Estado::Inserindo) {
        rs->confirmaAplicacaoIncerta();
        return rs->estado() == Estado::Editando;
    }
    // A change of a stored record: found as sent, it is what Cancelar shows.
    return rs->estado() == Estado::Editando && rs->confirmaAplicacaoIncerta() > 0;
}

void JanelaManutencao::Botao_CancelarClick()
{
    // Cancelling a record the server did store would hide it from the
    // clerk: it is shown as stored, and said so.
    const bool gravada = gravadaAntesDaQueda();
    cdsDados()->cancela();
    // A change the database refused is dropped here, so it is never written
    // by a later save of another record.
    cdsDados()->cancelaAlteracoes();
    m_ativaDesativa->click();
    focaSePuder(m_novo);
    if (gravada)
        mensagens::informacao(falhas::gravadoAntesDaQueda());
}

bool JanelaManutencao::entregaDigitado()
{
    try {
        cdsDados()->atualizaRegistro();
    } catch (const controles::EntradaRecusada &r) {
        recusaEntrada(r);
        return false;
    }
    return true;
}

void JanelaManutencao::recusaEntrada(const controles::EntradaRecusada &r)
{
    // The text stays in its box, the focus there, ready to be corrected.
    if (QWidget *w = r.controle()) {
        w->setFocus(Qt::OtherFocusReason);
        if (auto *e = qobject_cast<controles::CampoEdit *>(w))
            e->preparaDigitacao();
    }
    mensagens::informacao(r.texto());
}

void JanelaManutencao::Botao_SalvarClick()
{
    if (!entregaDigitado())
        return;
    dados::RecordSet *rs = cdsDados();
    try {
        // A save whose commit lost its answer may have been stored already,
        // under a code the server gave: the rules below see that record.
        rs->confirmaAplicacaoIncerta();
    } catch (const std::exception &e) {
        mensagens::informacao(mensagemAoGravar(e));
        return;
    }
    uTotal::CamposOk = true;
    m_obrigatorios->click();
    if (!uTotal::CamposOk)
        return;
    if (!regrasSalvar())
        return;
    for (const auto &regra : m_regrasAoSalvar)
        if (!regra())
            return;
    const bool novo = rs->estado() == Estado::Inserindo;
    const QVector<Value> chave = chaveAtual();
    try {
        rs->grava();
        if (rs->aplica(0) > 0) {
            if (rs->naoEncontradosNaAplicacao() > 0) {
                registroSumiu(!novo && !m_exclusaoIncerta.isEmpty() && chave == m_exclusaoIncerta);
                return;
            }
            mensagens::informacao(mensagemAoRecusar());
            retomaEdicao(novo);
            return;
        }
    } catch (const controles::EntradaRecusada &r) {
        recusaEntrada(r);
        return;
    } catch (const std::exception &e) {
        // "Já existe" only when the database says so; a lost connection or
        // another reason is named as such.
        mensagens::informacao(mensagemAoGravar(e));
        // Posted but not stored: the record goes back to be corrected or cancelled.
        if (rs->navegando() && rs->temAlteracoes())
            retomaEdicao(novo);
        return;
    }
    m_ativaDesativa->click();
    focaSePuder(m_novo);
}

QString JanelaManutencao::mensagemAoGravar(const std::exception &e)
{
    return falhas::mensagemAoGravar(e);
}

QString JanelaManutencao::mensagemAoRecusar()
{
    return Confusas;
}

void JanelaManutencao::retomaEdicao(bool novo)
{
    dados::RecordSet *rs = cdsDados();
    // A record never stored stays new: cancelling drops it and the next save
    // computes its code again.
    if (novo && rs->linhaAtualNova())
        rs->retomaInsercao();
    else
        rs->edita();
}

void JanelaManutencao::registroSumiu(bool exclusaoPropria)
{
    dados::RecordSet *rs = cdsDados();
    rs->descartaNaoEncontrados();
    rs->cancelaAlteracoes();
    if (exclusaoPropria)
        m_exclusaoIncerta.clear();
    mensagens::informacao(exclusaoPropria ? falhas::excluidoAntesDaQueda() : ExcluidoPorOutro);
    m_ativaDesativa->click();
    focaSePuder(m_novo);
}

void JanelaManutencao::adicionaRegraAoSalvar(std::function<bool()> regra)
{
    m_regrasAoSalvar.push_back(std::move(regra));
}

QVector<Value> JanelaManutencao::chaveAtual() const
{
    QVector<Value> chave;
    const dados::RecordSet *rs = cdsDados();
    if (!rs->aberto() || rs->vazio())
        return chave;
    for (const dados::Campo &c : rs->campos())
        if (c.chave)
            chave.append(rs->valor(c.nome));
    return chave;
}

QString JanelaManutencao::chaveComoTexto() const
{
    for (const dados::Campo &c : cdsDados()->campos())
        if (c.chave)
            return cdsDados()->texto(c.nome);
    return {};
}

void JanelaManutencao::Botao_ExcluirClick()
{
    dados::RecordSet *rs = cdsDados();
    if (!rs->aberto() || rs->vazio()) {
        mensagens::informacao(SelecioneExclusao);
        return;
    }
    if (!m_decl.contagens.isEmpty()) {
        Value chave;
        for (const dados::Campo &c : rs->campos())
            if (c.chave) {
                chave = rs->valor(c.nome);
                break;
            }
        qint64 total = 0;
        dados::RecordSet sqlBusca(QStringLiteral("sqlBusca"));
        for (const QString &contagem : m_decl.contagens) {
            uTotal::TextoBusca = contagem + QStringLiteral(":CODIGO");
            sqlBusca.fecha();
            sqlBusca.setComandoSQL(uTotal::TextoBusca);
            sqlBusca.setParametro(QStringLiteral("CODIGO"), chave);
            sqlBusca.abre();
            if (!sqlBusca.vazio())
                total += sqlBusca.valorNaLinha(0, 0).toInt();
        }
        if (total > 0) {
            const QString n = formatos::inteiro(QStringLiteral("###,##0"), total);
            mensagens::informacao(QStringLiteral("Atenção, procedimento cancelado!") + QLatin1Char('\r')
                                  + (total == 1 ? QStringLiteral("Existe ") + n
                                                      + QStringLiteral(" registro vinculado a este cadastro.")
                                                : QStringLiteral("Existem ") + n
                                                      + QStringLiteral(" registros vinculados a este cadastro.")));
            return;
        }
    }
    if (mensagens::pergunta(ConfirmaExclusao, uTotal::NomeSistema, false)) {
        bool falhou = false;
        bool semConexao = false;
        const QVector<Value> chave = chaveAtual();
        try {
            rs->exclui();
            falhou = rs->aplica(0) > 0;
        } catch (const std::exception &e) {
            falhou = true;
            semConexao = falhas::ehConexaoPerdida(e);
        }
        if (falhou && rs->naoEncontradosNaAplicacao() > 0) {
            registroSumiu(!m_exclusaoIncerta.isEmpty() && chave == m_exclusaoIncerta);
            return;
        }
        // The link may have broken after the server had the deletion: the
        // record stays on screen, and when it is later found gone, it was
        // this deletion that removed it.
        if (semConexao)
            m_exclusaoIncerta = chave;
        if (falhou) {
            rs->cancelaAlteracoes();
            mensagens::informacao(semConexao ? falhas::conexaoPerdida() : ExclusaoCancelada);
        }
    }
    m_ativaDesativa->click();
    focaSePuder(m_novo);
}

void JanelaManutencao::Botao_FecharClick()
{
    m_fechando = true;
    QDialog::reject();
    m_fechando = false;
}

} // namespace manutencao

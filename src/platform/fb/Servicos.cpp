#include "platform/fb/Servicos.h"

#include "platform/fb/Win1252.h"

#include <firebird/Interface.h>

#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Firebird;

namespace fb {

namespace {

IMaster *master()
{
    static IMaster *m = fb_get_master_interface();
    return m;
}

Error erroDe(IStatus *status)
{
    char texto[4096];
    master()->getUtilInterface()->formatStatus(texto, sizeof texto, status);
    QVector<long> codigos;
    const intptr_t *v = status->getErrors();
    while (v && *v != isc_arg_end) {
        if (v[0] == isc_arg_gds)
            codigos.append(long(v[1]));
        else if (v[0] == isc_arg_unix)
            codigos.append(codigoDoSistema(int(v[1])));
        v += v[0] == isc_arg_cstring ? 3 : 2;
    }
    return Error(decodeWin1252(texto, int(strnlen(texto, sizeof texto))), codigos);
}

// "host:path" -> {"host", "path"}; a local path (also "C:\…") has no host.
std::pair<QString, QString> separa(const QString &banco)
{
    const qsizetype doisPontos = banco.indexOf(QLatin1Char(':'));
    if (doisPontos < 0 || doisPontos == 1)
        return {QString(), banco};
    return {banco.left(doisPontos), banco.mid(doisPontos + 1)};
}

// A failed action may still be winding down inside the engine; detaching
// (or ending the process) under it is not safe.
void esperaFim(IService *svc)
{
    if (!svc)
        return;
    ThrowStatusWrapper s(master()->getStatus());
    try {
        const unsigned char pedido[] = {isc_info_svc_running};
        unsigned char resposta[16];
        for (int i = 0; i < 500; ++i) {
            svc->query(&s, 0, nullptr, sizeof pedido, pedido, sizeof resposta, resposta);
            if (resposta[0] != isc_info_svc_running)
                break;
            const unsigned rodando = unsigned(resposta[1]) | (unsigned(resposta[2]) << 8);
            if (rodando == 0)
                break;
            QThread::msleep(10);
        }
    } catch (...) {
    }
    s.dispose();
}

// Attaches to the services manager, starts one action and reads its output
// line by line until it ends; the action's own failure arrives with the last
// query.
void executa(const ConnectParams &credenciais, const QString &host,
             const std::function<void(ThrowStatusWrapper &, IXpbBuilder *)> &parametros, const LinhaServico &linha)
{
    ThrowStatusWrapper s(master()->getStatus());
    IXpbBuilder *anexo = nullptr;
    IXpbBuilder *inicio = nullptr;
    IProvider *prov = nullptr;
    IService *svc = nullptr;
    auto libera = [&] {
        if (anexo)
            anexo->dispose();
        if (inicio)
            inicio->dispose();
        if (svc) {
            try {
                svc->detach(&s);
            } catch (...) {
                svc->release();
            }
        }
        if (prov)
            prov->release();
        s.dispose();
    };
    try {
        IUtil *util = master()->getUtilInterface();
        anexo = util->getXpbBuilder(&s, IXpbBuilder::SPB_ATTACH, nullptr, 0);
        anexo->insertString(&s, isc_spb_user_name, credenciais.user.toUtf8().constData());
        if (credenciais.password)
            anexo->insertString(&s, isc_spb_password, credenciais.password->toUtf8().constData());
        // An administrator's account backs up through its role (RDB$ADMIN).
        if (!credenciais.role.isEmpty())
            anexo->insertString(&s, isc_spb_sql_role_name, credenciais.role.toUtf8().constData());
        const QByteArray servico =
            host.isEmpty() ? QByteArray("service_mgr") : (host + QStringLiteral(":service_mgr")).toUtf8();
        prov = master()->getDispatcher();
        svc = prov->attachServiceManager(&s, servico.constData(), anexo->getBufferLength(&s), anexo->getBuffer(&s));

        inicio = util->getXpbBuilder(&s, IXpbBuilder::SPB_START, nullptr, 0);
        parametros(s, inicio);
        inicio->insertTag(&s, isc_spb_verbose);
        svc->start(&s, inicio->getBufferLength(&s), inicio->getBuffer(&s));

        const unsigned char pedido[] = {isc_info_svc_line};
        unsigned char resposta[16384];
        for (;;) {
            svc->query(&s, 0, nullptr, sizeof pedido, pedido, sizeof resposta, resposta);
            const unsigned char *p = resposta;
            if (*p != isc_info_svc_line)
                break;
            ++p;
            const unsigned tamanho = unsigned(p[0]) | (unsigned(p[1]) << 8);  // little-endian, as the engine sends it
            p += 2;
            if (tamanho == 0)
                break;
            if (linha)
                linha(QString::fromUtf8(reinterpret_cast<const char *>(p), int(tamanho)));
        }
    } catch (const FbException &e) {
        Error erro = erroDe(e.getStatus());
        esperaFim(svc);
        libera();
        throw erro;
    } catch (...) {
        libera();
        throw;
    }
    libera();
}

// Standard input reads nothing and standard output goes nowhere while
// alive: the engine's questions for a terminal never reach the user.
class SemTerminal
{
public:
    SemTerminal()
    {
#if defined(Q_OS_UNIX)
        std::fflush(stdout);
        const int nulo = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (nulo >= 0) {
            m_entrada = ::dup(0);
            m_saida = ::dup(1);
            ::dup2(nulo, 0);
            ::dup2(nulo, 1);
            ::close(nulo);
        }
#endif
    }
    ~SemTerminal()
    {
#if defined(Q_OS_UNIX)
        std::fflush(stdout);
        if (m_entrada >= 0) {
            ::dup2(m_entrada, 0);
            ::close(m_entrada);
        }
        if (m_saida >= 0) {
            ::dup2(m_saida, 1);
            ::close(m_saida);
        }
#endif
    }
    SemTerminal(const SemTerminal &) = delete;
    SemTerminal &operator=(const SemTerminal &) = delete;

private:
    int m_entrada = -1;
    int m_saida = -1;
};

} // namespace

ArquivoNoServidor examinaNoServidor(const ConnectParams &credenciais, const QString &hostECaminho)
{
    ArquivoNoServidor r;
    ThrowStatusWrapper s(master()->getStatus());
    IXpbBuilder *dpb = nullptr;
    IProvider *prov = nullptr;
    IAttachment *att = nullptr;
    try {
        dpb = master()->getUtilInterface()->getXpbBuilder(&s, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&s, isc_dpb_user_name, credenciais.user.toUtf8().constData());
        if (credenciais.password)
            dpb->insertString(&s, isc_dpb_password, credenciais.password->toUtf8().constData());
        // Nothing of the database runs: this only looks.
        dpb->insertInt(&s, isc_dpb_no_db_triggers, 1);
        prov = master()->getDispatcher();
        const QByteArray nome = hostECaminho.toUtf8();
        att = prov->attachDatabase(&s, nome.constData(), dpb->getBufferLength(&s), dpb->getBuffer(&s));
        r.tipo = ArquivoNoServidor::Tipo::BancoDeDados;
        const unsigned char pedido[] = {isc_info_db_id, isc_info_end};
        unsigned char resposta[1024];
        att->getInfo(&s, sizeof pedido, pedido, sizeof resposta, resposta);
        // isc_info_db_id, length(2), count, then length(1) + text: the file first.
        if (resposta[0] == isc_info_db_id && resposta[3] > 0)
            r.nomeResolvido = QString::fromUtf8(reinterpret_cast<const char *>(resposta + 5), resposta[4]);
        att->detach(&s);
        att = nullptr;
    } catch (const FbException &e) {
        const Error erro = erroDe(e.getStatus());
        if (r.tipo == ArquivoNoServidor::Tipo::BancoDeDados) {
            // Attached, only the name could not be read.
        } else if (erro.hasCode(isc_io_error) && (erro.hasCode(isc_io_open_err) || erro.hasCode(codigoDoSistema(ENOENT)))) {
            // The server could not open it: nothing there (its system error
            // arrives only as text), or nothing the server could write over.
            r.tipo = ArquivoNoServidor::Tipo::Inexistente;
        } else if (erro.hasCode(isc_wrong_ods) || erro.hasCode(isc_no_priv) || erro.hasCode(isc_shutdown)
                   || erro.hasCode(isc_lock_timeout) || erro.hasCode(isc_deadlock)) {
            // A database after all: of another engine version, or one this
            // user may not open, or in use.
            r.tipo = ArquivoNoServidor::Tipo::BancoDeDados;
        } else if (erro.hasCode(isc_bad_db_format) || erro.hasCode(isc_io_error)) {
            r.tipo = ArquivoNoServidor::Tipo::Arquivo;
        } else {
            r.motivo = erro.message();
        }
    }
    if (att)
        att->release();
    if (prov)
        prov->release();
    if (dpb)
        dpb->dispose();
    s.dispose();
    return r;
}

QString traduzFalha(const Error &erro)
{
    if (erro.hasCode(codigoDoSistema(ENOSPC)) || erro.hasCode(codigoDoSistema(EDQUOT)))
        return QStringLiteral("não há espaço livre no disco.");
    if (erro.hasCode(codigoDoSistema(EACCES)) || erro.hasCode(codigoDoSistema(EPERM)))
        return QStringLiteral("o arquivo ou a pasta não pode ser gravado por quem faz a cópia (sem permissão).");
    if (erro.hasCode(codigoDoSistema(EROFS)))
        return QStringLiteral("o disco só permite leitura.");
    if (erro.hasCode(codigoDoSistema(ENOENT)))
        return QStringLiteral("a pasta ou o arquivo não existe.");
    if (erro.hasCode(codigoDoSistema(EISDIR)))
        return QStringLiteral("o nome é de uma pasta, não de um arquivo.");
    // gbak's own report of a full disk comes without a system error.
    if (erro.hasCode(isc_gbak_disk_space_ex))
        return QStringLiteral("não há espaço livre no disco.");
    if (erro.hasCode(isc_gbak_open_bkup_error))
        return QStringLiteral("não foi possível abrir o arquivo da cópia: a pasta não existe ou não permite gravar nela.");
    if (erro.hasCode(isc_adm_task_denied))
        return QStringLiteral("só um administrador do banco de dados pode fazer ou restaurar cópias de segurança.");
    if (erro.isConnectionLost())
        return QStringLiteral("a conexão com o servidor do banco de dados foi perdida.");
    if (erro.hasCode(isc_login))
        return QStringLiteral("o usuário ou a senha do banco de dados não foi aceito.");
    if (erro.hasCode(isc_network_error) || erro.hasCode(isc_net_connect_err))
        return QStringLiteral("não foi possível falar com o servidor do banco de dados.");
    return {};
}

void copiaSeguranca(const ConnectParams &banco, const QString &arquivo, const LinhaServico &linha)
{
    const auto [host, caminho] = separa(banco.database);
    executa(banco, host,
            [&, caminho = caminho](ThrowStatusWrapper &s, IXpbBuilder *spb) {
                spb->insertTag(&s, isc_action_svc_backup);
                spb->insertString(&s, isc_spb_dbname, caminho.toUtf8().constData());
                spb->insertString(&s, isc_spb_bkp_file, arquivo.toUtf8().constData());
            },
            linha);
}

void restauraCopia(const QString &arquivo, const ConnectParams &destino, const LinhaServico &linha)
{
    const auto [host, caminho] = separa(destino.database);
    // A backup that ends too soon makes the engine ask on the process's own
    // terminal for the next volume; with nothing to read there it gives up.
    // Its last words then never come, and that is how the failure shows.
    SemTerminal semTerminal;
    bool completa = false;
    executa(destino, host,
            [&, caminho = caminho](ThrowStatusWrapper &s, IXpbBuilder *spb) {
                spb->insertTag(&s, isc_action_svc_restore);
                spb->insertString(&s, isc_spb_bkp_file, arquivo.toUtf8().constData());
                spb->insertString(&s, isc_spb_dbname, caminho.toUtf8().constData());
                // A new file only: never overwrite a database that exists.
                spb->insertInt(&s, isc_spb_options, isc_spb_res_create);
            },
            [&](const QString &l) {
                if (l.contains(QLatin1String("finishing, closing, and going home")))
                    completa = true;
                if (linha)
                    linha(l);
            });
    if (!completa)
        throw Error(QStringLiteral("a cópia está incompleta ou danificada."));
}

} // namespace fb

/*
 * Makes and restores backups of the system's Firebird database, and offers both in a dialog. A
 * backup goes through faz: on a local database it is written to a private ".parcial" file that is
 * then renamed over the target in one step, while through a server the server writes the final
 * name itself. A restore needs two calls in order: restaura builds "<database>.restaurado" and
 * checks that it belongs to this system, then substitui keeps the current database as ".anterior"
 * and renames the restored file into its place; examinaSobras and trataSobras clean up at startup
 * after either was interrupted. diaria keeps dated automatic copies in a Copias folder beside the
 * database and prunes the oldest, and TFrm_Copia runs faz, or restaura then substitui, turning
 * engine lines into progress.
 */
#include "db/Copias.h"
#include "platform/widgets/Botoes.h"

#include "db/Contas.h"

#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/Historico.h"
#include "db/NovoBanco.h"
#include "db/Schema.h"
#include "platform/widgets/Mensagens.h"
#include "app/Aplicacao.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace copias {

namespace {

// Prefix and extension of the daily copies' names; diaria builds names with them, finds its own
// files by them and prunes only files that match them.
const QString kPrefixo = QStringLiteral("QUORVANE-");
const QString kExtensao = QStringLiteral(".fbk");

// Parameters for opening a database file directly by its path, with the program's own database
// user; a password is assigned only when one is configured.
fb::ConnectParams localDe(const QString &arquivo)
{
    fb::ConnectParams p;
    p.database = arquivo;
    p.user = uTotal::UsuarioBanco;
    if (!uTotal::SenhaBanco.isEmpty())
        p.password = uTotal::SenhaBanco;
    return p;
}

QString nativo(const QString &caminho)
{
    return QDir::toNativeSeparators(caminho);
}

// The system's text for an errno value, decoded from the local 8-bit encoding.
QString textoDoSistema(int erro)
{
    return QString::fromLocal8Bit(std::strerror(erro));
}

// "host:path" -> {"host", "path"}; a local path (also "C:\…") has no host.
std::pair<QString, QString> separa(const QString &banco)
{
    // "srv:/dados/Q.FDB" has its colon at 3, giving {"srv", "/dados/Q.FDB"}; in "C:\dados\Q.FDB"
    // the colon at 1 is read as a drive letter, and a path with no colon has no host either.
    const qsizetype doisPontos = banco.indexOf(QLatin1Char(':'));
    if (doisPontos < 0 || doisPontos == 1)
        return {QString(), banco};
    return {banco.left(doisPontos), banco.mid(doisPontos + 1)};
}

// A test stops a restore at one of its steps the way a crash would.
void passo(int n)
{
    // Read once and kept in a static. An unset variable reads as 0 and the steps are numbered from
    // 1, so a normal run never stops; restaura uses steps 1 and 2, substitui steps 3 to 5.
    static const int parada = qEnvironmentVariableIntValue("QUORVANE_INTERROMPE_RESTAURACAO");
    if (parada == n)
        ::raise(SIGKILL);
}

void sincroniza(const QString &caminho)
{
    // Flushes a file, or a folder so that renames inside it last. A path that cannot be opened is
    // skipped without any error.
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString descreve(const QFileInfo &info, const QString &oQue)
{
    // Tells the user what a backup would overwrite: the given kind, the modification time as
    // dd/MM/yyyy HH:mm and the size in SI units with one decimal, in Brazilian formatting.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("%1, de %2, %3").arg(oQue, info.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                                br.formattedDataSize(info.size(), 1, QLocale::DataSizeSIFormat));
}

// The engine's failure in Portuguese where its codes allow.
QString motivo(const std::exception &e)
{
    // Only fb::Error carries the engine's codes; any other exception, or a code that
    // fb::traduzFalha leaves untranslated, falls back to the trimmed what() text.
    if (const auto *erro = dynamic_cast<const fb::Error *>(&e)) {
        const QString traduzido = fb::traduzFalha(*erro);
        if (!traduzido.isEmpty())
            return traduzido;
    }
    return QString::fromUtf8(e.what()).trimmed();
}

} // namespace

// Classifies a path without changing it. The checks run in this order: missing, folder, not a
// regular file, and only then the contents.
Tipo tipoDoArquivo(const QString &arquivo)
{
    const QFileInfo info(arquivo);
    if (!info.exists())
        return Tipo::Inexistente;
    if (info.isDir())
        return Tipo::Pasta;
    // A pipe or a device is not read: it could block or consume.
    if (!info.isFile())
        return Tipo::Outro;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return Tipo::Outro;
    // At most 32 bytes are read. A shorter file fails the size check below and is then only tested
    // as a backup.
    const QByteArray b = f.read(32);
    // Two bytes at i, little-endian: bytes 0x00 and 0x10 at offsets 16 and 17 give 4096.
    const auto u16 = [&](int i) { return unsigned(uchar(b[i])) | (unsigned(uchar(b[i + 1])) << 8); };
    // The header page of a database: page type 1, then at byte 16 the page
    // size and the on-disk structure version (Firebird's flag 0x8000 set
    // from version 11 on).
    if (b.size() >= 20 && b[0] == 1) {
        const unsigned tamanho = u16(16);
        const unsigned versao = u16(18) & 0x7FFF;
        // The page size must be a power of two from 1024 to 65536 (4096 & 4095 is 0 and passes,
        // 3000 fails), and the version with its flag cleared must lie from 8 to 31.
        if (tamanho >= 1024 && tamanho <= 65536 && (tamanho & (tamanho - 1)) == 0 && versao >= 8 && versao <= 31)
            return Tipo::BancoDeDados;
    }
    // Whatever is not a database counts as a backup only when formatoDaCopia finds a format number
    // in it.
    return formatoDaCopia(arquivo) > 0 ? Tipo::Copia : Tipo::Outro;
}

// Returns the backup's format number, or 0 when the file cannot be opened or does not open like a
// backup.
int formatoDaCopia(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray b = f.read(7);
    // The first record of a backup (0) opens with its format: attribute 2,
    // four bytes, little-endian.
    if (b.size() < 7 || b[0] != 0 || b[1] != 2 || b[2] != 4)
        return 0;
    // Bytes 0x0A 0x00 0x00 0x00 give format 10.
    const int versao = int(uchar(b[3]) | (uchar(b[4]) << 8) | (uchar(b[5]) << 16) | (uchar(b[6]) << 24));
    // A value outside 1 to 99 is taken as not a backup, so 0 keeps its single meaning.
    return versao > 0 && versao < 100 ? versao : 0;
}

// A host part in the database's name means the engine is reached through a server, and every file
// path then belongs to the server's machine.
bool noServidor(const fb::ConnectParams &banco)
{
    return !separa(banco.database).first.isEmpty();
}

// Returns an empty string when the target may be written without asking, a description of what is
// already there when overwriting it needs the user's consent, and throws fb::Error when the target
// must never be overwritten.
QString examinaDestino(const fb::ConnectParams &banco, const QString &arquivo)
{
    const auto [host, caminhoBanco] = separa(banco.database);
    if (!host.isEmpty()) {
        // The server is asked about the path on its own disk; this station cannot look there
        // itself.
        const fb::ArquivoNoServidor a = fb::examinaNoServidor(banco, host + QLatin1Char(':') + arquivo);
        using T = fb::ArquivoNoServidor::Tipo;
        // Any database on the server is refused. The two messages differ only in whether cleaned
        // paths or the server's resolved names show that it is the open database itself.
        if (a.tipo == T::BancoDeDados) {
            const fb::ArquivoNoServidor proprio = fb::examinaNoServidor(banco, banco.database);
            const bool mesmo = QDir::cleanPath(arquivo) == QDir::cleanPath(caminhoBanco)
                               || (!a.nomeResolvido.isEmpty() && a.nomeResolvido == proprio.nomeResolvido);
            throw fb::Error(
                mesmo ? QStringLiteral("Atenção, \"%1\" é o próprio banco de dados no servidor %2: a cópia não pode ser "
                                       "gravada sobre ele. Escolha outro arquivo.")
                            .arg(arquivo, host)
                      : QStringLiteral("Atenção, \"%1\" é um banco de dados no servidor %2: a cópia não pode ser gravada "
                                       "sobre ele. Escolha outro arquivo.")
                            .arg(arquivo, host));
        }
        // When the server cannot say what is there, the copy is refused rather than risk
        // overwriting something.
        if (a.tipo == T::Desconhecido)
            throw fb::Error(QStringLiteral("Atenção, não foi possível saber o que há em \"%1\" no servidor %2 (%3); "
                                           "a cópia não foi feita.")
                                .arg(arquivo, host, a.motivo.trimmed()));
        if (a.tipo == T::Arquivo)
            return QStringLiteral("um arquivo do servidor %1 que não é banco de dados").arg(host);
        // Any other answer from the server lets the copy go ahead without asking.
        return {};
    }

    const QFileInfo destino(arquivo);
    if (!destino.exists())
        return {};
    // Device and inode are compared so that another path to the open database, such as a link or a
    // relative path, is still recognised; when either stat fails the content checks below still
    // apply.
    struct stat a, b;
    if (::stat(QFile::encodeName(arquivo).constData(), &a) == 0
        && ::stat(QFile::encodeName(caminhoBanco).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        throw fb::Error(QStringLiteral("Atenção, \"%1\" é o próprio banco de dados: a cópia não pode ser gravada sobre "
                                       "ele. Escolha outro arquivo.")
                            .arg(nativo(arquivo)));
    // Inexistente cannot reach here because it returned earlier; Outro and anything else fall to
    // the default case.
    switch (tipoDoArquivo(arquivo)) {
    case Tipo::BancoDeDados:
        throw fb::Error(QStringLiteral("Atenção, \"%1\" é um banco de dados do Firebird: a cópia não pode ser gravada "
                                       "sobre ele. Escolha outro arquivo.")
                            .arg(nativo(arquivo)));
    case Tipo::Pasta:
        throw fb::Error(QStringLiteral("Atenção, \"%1\" é uma pasta: informe o nome do arquivo da cópia.").arg(nativo(arquivo)));
    case Tipo::Copia:
        return descreve(destino, QStringLiteral("uma cópia de segurança"));
    default:
        return descreve(destino, QStringLiteral("um arquivo que não é cópia de segurança"));
    }
}

void faz(const fb::ConnectParams &banco, const QString &arquivo, const fb::LinhaServico &linha)
{
    // Checked again here, because faz is also called without the dialog; the description is
    // dropped because it only matters to a caller that asks the user.
    examinaDestino(banco, arquivo);
    if (noServidor(banco)) {
        // The file is on the server's disk, out of this station's reach: the
        // server writes it at its final name, and the engine's closing line
        // is what says it is whole.
        bool completa = false;
        try {
            // completa becomes true only when the engine's final line arrives, and the caller's
            // callback still receives every line.
            fb::copiaSeguranca(banco, arquivo, [&](const QString &l) {
                if (l.contains(QLatin1String("closing file, committing, and finishing")))
                    completa = true;
                if (linha)
                    linha(l);
            });
        } catch (const std::exception &e) {
            throw fb::Error(QStringLiteral("Atenção, não foi possível gravar a cópia \"%1\" no servidor: %2")
                                .arg(arquivo, motivo(e)));
        }
        // A service that ends without an error but never sent the final line is still treated as a
        // failure.
        if (!completa)
            throw fb::Error(QStringLiteral("Atenção, a cópia \"%1\" no servidor ficou incompleta e não deve ser usada.")
                                .arg(arquivo));
        return;
    }
    const QString parcial = arquivo + QStringLiteral(".parcial");
    // Whatever has that name is removed: it must not be a database either.
    examinaDestino(banco, parcial);
    QFile::remove(parcial);
    // A copy holds every CPF and password hash: it is its owner's alone from
    // its first byte. The engine writes into the file made here, which keeps
    // its mode; the mode is set again in case the engine made it anew.
    const QByteArray nomeParcial = QFile::encodeName(parcial);
    // O_EXCL right after the removal means that if something takes the name in between, open fails
    // instead of writing into it. The mode 0600 can only be narrowed by the umask, never widened.
    const int fd = ::open(nomeParcial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int erro = errno;
        // ENOSPC or EDQUOT reports a full disk; a missing or read-only folder or a refused
        // permission gets one message; any other errno uses the system's own text.
        const QString porque =
            erro == ENOSPC || erro == EDQUOT
                ? QStringLiteral("não há espaço livre no disco.")
                : erro == ENOENT || erro == ENOTDIR || erro == EACCES || erro == EPERM || erro == EROFS
                      ? QStringLiteral("não foi possível abrir o arquivo da cópia: a pasta não existe ou não permite "
                                       "gravar nela.")
                      : textoDoSistema(erro) + QLatin1Char('.');
        throw fb::Error(QStringLiteral("Atenção, não foi possível gravar a cópia \"%1\": %2").arg(nativo(arquivo), porque));
    }
    ::close(fd);
    try {
        // Any exception from the engine or from chmod ends in the catch below, which removes the
        // partial file so that no half copy stays behind.
        fb::copiaSeguranca(banco, parcial, linha);
        if (::chmod(nomeParcial.constData(), 0600) != 0)
            throw fb::Error(textoDoSistema(errno));
    } catch (const std::exception &e) {
        QFile::remove(parcial);
        throw fb::Error(QStringLiteral("Atenção, não foi possível gravar a cópia \"%1\": %2").arg(nativo(arquivo), motivo(e)));
    }
    // The data is flushed before the rename, so that after a crash the final name never points to
    // unwritten bytes.
    sincroniza(parcial);
    // One step: the older file at that name stays whole until the new one
    // takes its place.
    if (::rename(QFile::encodeName(parcial).constData(), QFile::encodeName(arquivo).constData()) != 0) {
        const int erro = errno;
        QFile::remove(parcial);
        throw fb::Error(QStringLiteral("Atenção, não foi possível gravar \"%1\": %2.").arg(nativo(arquivo), textoDoSistema(erro)));
    }
    // Flushes the folder so that the rename itself survives a crash.
    sincroniza(QFileInfo(arquivo).absolutePath());
}

namespace {

// Every user table this system knows, and those of the database being
// replaced (which this program already works with).
QStringList tabelasConhecidas(const QString &arquivoBanco)
{
    // Starts with this version's schema tables, the history table and the product versions table.
    QStringList conhecidas = schema::currentTables() << historico::Tabela
                                                     << QString::fromLatin1(schema::ProductVersionsTable);
    // When the current file is missing or not a database, only this system's tables count.
    if (tipoDoArquivo(arquivoBanco) != Tipo::BancoDeDados)
        return conhecidas;
    try {
        fb::Connection c;
        // The database being replaced is opened directly by its path; any failure is swallowed by
        // the catch below.
        c.open(localDe(arquivoBanco));
        const fb::ResultSet rs = c.select(QStringLiteral(
            "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        for (int i = 0; i < rs.size(); ++i)
            conhecidas << rs.at(i, 0).toString().trimmed();
        c.close();
    } catch (const std::exception &) {
        // Open elsewhere or damaged: this system's own tables are enough.
    }
    return conhecidas;
}

// The backups this engine restores go up to this format (Firebird 3's).
constexpr int kFormatoMaximo = 10;

} // namespace

// Restores the copy into "<arquivoBanco>.restaurado", leaving the database itself untouched, and
// returns that path. The caller must then either pass it to substitui or delete it.
QString restaura(const QString &copia, const QString &arquivoBanco, const fb::LinhaServico &linha)
{
    if (!QFileInfo(copia).isFile())
        throw fb::Error(QStringLiteral("Atenção, a cópia \"%1\" não existe.").arg(nativo(copia)));
    const QString restaurado = arquivoBanco + QStringLiteral(".restaurado");
    // The format is read before the restore and used only to explain a failure.
    const int formato = formatoDaCopia(copia);
    // A leftover from an earlier interrupted run is removed so that the engine writes a new file.
    QFile::remove(restaurado);
    try {
        try {
            fb::restauraCopia(copia, localDe(restaurado), [&](const QString &l) {
                // Step 1 runs at each table's data, so a test can stop the restore in the middle
                // of writing data.
                if (l.contains(QLatin1String("restoring data for table")))
                    passo(1);
                if (linha)
                    linha(l);
            });
        } catch (const std::exception &e) {
            // The version is blamed only when the restore failed and the format is above
            // kFormatoMaximo: format 11 gives "formato de cópia 11; … até o formato 10".
            if (formato > kFormatoMaximo)
                throw fb::Error(QStringLiteral("a cópia foi gravada por uma versão mais nova do Firebird (formato de "
                                               "cópia %1; este computador restaura até o formato %2).")
                                    .arg(formato)
                                    .arg(kFormatoMaximo));
            throw fb::Error(motivo(e));
        }
        // A backup of some other database restores just as well: it must
        // hold this system's tables to take the place of the database.
        fb::Connection c;
        c.open(localDe(restaurado));
        const fb::ResultSet rs = c.select(QStringLiteral(
            "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        QStringList tabelas;
        for (int i = 0; i < rs.size(); ++i)
            tabelas << rs.at(i, 0).toString().trimmed();
        // All five tables must exist; a single missing one refuses the copy.
        for (const QString &t : {QStringLiteral("USUARIOS"), QStringLiteral("ORGAO"), QStringLiteral("PRODUTOS"),
                                 QStringLiteral("ENTRADAS"), QStringLiteral("SAIDAS")})
            if (!tabelas.contains(t))
                throw fb::Error(QStringLiteral("a cópia não é de um banco de dados do %1.").arg(uTotal::NomeSistema));
        // Tables that this version neither defines nor uses for history or product versions.
        QStringList novas;
        for (const QString &t : tabelas)
            if (!schema::currentTables().contains(t) && t != historico::Tabela
                && t != QLatin1String(schema::ProductVersionsTable))
                novas << t;
        // Only then is the database looked at: a refused copy leaves it
        // untouched, byte for byte.
        if (!novas.isEmpty()) {
            // Tables that the database being replaced already has are accepted, and only what
            // remains after that blocks the restore.
            const QStringList conhecidas = tabelasConhecidas(arquivoBanco);
            novas.erase(std::remove_if(novas.begin(), novas.end(), [&](const QString &t) { return conhecidas.contains(t); }),
                        novas.end());
        }
        if (!novas.isEmpty()) {
            novas.sort();
            throw fb::Error(QStringLiteral("a cópia é de uma versão mais nova do %1: tem tabelas que esta versão não "
                                           "conhece (%2). Restaure-a com a versão do programa que a gravou.")
                                .arg(uTotal::NomeSistema, novas.join(QStringLiteral(", "))));
        }
        // Without an administrator nobody could register users or restore
        // another copy afterwards.
        const fb::ResultSet niveis = c.select(QStringLiteral("SELECT NIVEL FROM USUARIOS"));
        bool administrador = false;
        for (int i = 0; i < niveis.size() && !administrador; ++i)
            administrador = uTotal::Desembaralha(niveis.at(i, 0).toString(), uTotal::DeslocamentoSenha)
                            == QStringLiteral("ADMINISTRADOR");
        c.close();
        if (!administrador)
            throw fb::Error(QStringLiteral("a cópia não tem nenhum usuário administrador: depois de restaurada, "
                                           "ninguém poderia cadastrar usuários nem fazer cópias."));
    } catch (const std::exception &e) {
        QFile::remove(restaurado);
        throw fb::Error(QStringLiteral("Atenção, não foi possível restaurar a cópia \"%1\": %2")
                            .arg(nativo(copia), QString::fromUtf8(e.what()).trimmed()));
    }
    // Step 2 comes after the restored file has passed every check, before the caller decides
    // whether to use it.
    passo(2);
    return restaurado;
}

// Replaces the database in this order: flush the restored file, remove an old ".anterior", give
// the current database the second name ".anterior", rename the restored file over the database
// name, then flush the folder. Because rename replaces its target in one step, the database's name
// always exists and names a whole database.
void substitui(const QString &restaurado, const QString &arquivoBanco)
{
    const QString anterior = arquivoBanco + QStringLiteral(".anterior");
    const QByteArray banco = QFile::encodeName(arquivoBanco);
    const QByteArray velho = QFile::encodeName(anterior);
    const QString pasta = QFileInfo(arquivoBanco).absolutePath();
    auto falha = [](const QString &texto, int erro) {
        return fb::Error(QStringLiteral("Atenção, %1: %2. O banco de dados não foi substituído.").arg(texto, textoDoSistema(erro)));
    };
    sincroniza(restaurado);
    // An old ".anterior" must go first, because link fails when its target name already exists.
    if (QFileInfo::exists(anterior) && ::unlink(velho.constData()) != 0)
        throw falha(QStringLiteral("não foi possível remover \"%1\"").arg(nativo(anterior)), errno);
    // Step 3: the old ".anterior" is gone and the database is still the current one.
    passo(3);
    if (QFileInfo::exists(arquivoBanco)) {
        // The old database gets its second name while keeping its first:
        // the name of the database is never missing.
        if (::link(banco.constData(), velho.constData()) != 0) {
            const int erro = errno;
            // Only errors that mean the filesystem cannot make this link fall back to copying; any
            // other error aborts with the database untouched.
            if (erro != EPERM && erro != EOPNOTSUPP && erro != EXDEV && erro != EMLINK && erro != ENOSYS)
                throw falha(QStringLiteral("não foi possível guardar \"%1\"").arg(nativo(anterior)), erro);
            // A filesystem without links: a copy instead, put in place whole.
            const QString temporario = anterior + QStringLiteral(".copiando");
            QFile::remove(temporario);
            // QFile::copy reports no errno, so EIO stands in for the message text.
            if (!QFile::copy(arquivoBanco, temporario)) {
                QFile::remove(temporario);
                throw falha(QStringLiteral("não foi possível copiar \"%1\"").arg(nativo(arquivoBanco)), EIO);
            }
            sincroniza(temporario);
            // The copy is made under a temporary name and renamed, so ".anterior" is never a half
            // copy.
            if (::rename(QFile::encodeName(temporario).constData(), velho.constData()) != 0) {
                const int e2 = errno;
                QFile::remove(temporario);
                throw falha(QStringLiteral("não foi possível guardar \"%1\"").arg(nativo(anterior)), e2);
            }
        }
        // Flushes the folder so that ".anterior" is on disk before the database's name is taken
        // over.
        sincroniza(pasta);
    }
    // Step 4: ".anterior" exists and the database name still holds the old database.
    passo(4);
    // If this rename fails, the old database keeps its name and the restored file stays for the
    // caller to remove.
    if (::rename(QFile::encodeName(restaurado).constData(), banco.constData()) != 0)
        throw falha(QStringLiteral("não foi possível pôr \"%1\" no lugar do banco de dados").arg(nativo(restaurado)), errno);
    sincroniza(pasta);
    passo(5);
}

// Looks for what an interrupted restore or creation left behind. It works only when it gets the
// lock without waiting; otherwise it reports nothing.
Sobras examinaSobras(const QString &arquivoBanco)
{
    Sobras s;
    novobanco::Trava trava(arquivoBanco, novobanco::Trava::Modo::NaoEspera);
    // A creation or restore is running right now: what is there is its own.
    if (!trava.obtida())
        return s;
    const QString restaurado = arquivoBanco + QStringLiteral(".restaurado");
    const QString anterior = arquivoBanco + QStringLiteral(".anterior");
    const QString nome = QFileInfo(arquivoBanco).fileName();
    // A ".restaurado" that is still there was never renamed by substitui, so the database name
    // still holds the database from before the restore.
    if (QFileInfo::exists(restaurado)) {
        // Whole or not, it is made again from the copy, which is still there.
        QFile::remove(restaurado);
        s.aviso = QStringLiteral("Atenção, uma restauração de cópia foi interrompida antes de terminar. O banco de dados "
                                 "continua o de antes dela; o arquivo que ela deixou (%1.restaurado) foi removido. "
                                 "Se for preciso, restaure a cópia de novo.")
                      .arg(nome);
    }
    // When the database exists, only the temporary file named by novobanco::nomeTemporario is
    // removed. When it is missing, a ".anterior" that is a real database is offered back.
    if (QFileInfo::exists(arquivoBanco))
        QFile::remove(novobanco::nomeTemporario(arquivoBanco));
    else if (tipoDoArquivo(anterior) == Tipo::BancoDeDados)
        s.anterior = anterior;
    return s;
}

// Runs the check on QUORVANE.FDB in that folder and returns true only when the program may go on
// opening or creating the database.
bool trataSobras(const QString &pasta)
{
    const QString banco = QDir(pasta).filePath(QStringLiteral("QUORVANE.FDB"));
    const Sobras s = examinaSobras(banco);
    if (!s.aviso.isEmpty())
        mensagens::informacao(s.aviso);
    if (s.anterior.isEmpty())
        return true;
    if (mensagens::pergunta(QStringLiteral("Atenção, não há o banco de dados QUORVANE.FDB em %1, mas há "
                                           "QUORVANE.FDB.anterior, o banco de dados guardado por uma restauração de "
                                           "cópia que não terminou. Voltar a usá-lo como QUORVANE.FDB?")
                                .arg(nativo(pasta)),
                            uTotal::NomeSistema, true)) {
        // The lock is taken again because examinaSobras gave up its own on return.
        // renomeiaSemSubstituir keeps a database that appeared meanwhile from being overwritten.
        novobanco::Trava trava(banco, novobanco::Trava::Modo::NaoEspera);
        if (trava.obtida() && novobanco::renomeiaSemSubstituir(s.anterior, banco))
            return true;
        mensagens::erro(QStringLiteral("Atenção, não foi possível renomear QUORVANE.FDB.anterior para QUORVANE.FDB "
                                       "em %1: %2.")
                            .arg(nativo(pasta), trava.obtida() ? textoDoSistema(errno)
                                                               : QStringLiteral("outra cópia do programa está usando a pasta")));
        return false;
    }
    // Refusing also returns false, so the program stops instead of creating a new database beside
    // the kept one.
    mensagens::informacao(QStringLiteral("Atenção, nenhum banco de dados novo será criado enquanto QUORVANE.FDB.anterior "
                                         "estiver em %1. Para usá-lo, renomeie-o para QUORVANE.FDB; para começar do "
                                         "zero, mova-o para outra pasta. Depois inicie o programa de novo.")
                              .arg(nativo(pasta)));
    return false;
}

QString pastaCopias(const QString &arquivoBanco)
{
    // "/dados/QUORVANE.FDB" gives "/dados/Copias".
    return QFileInfo(arquivoBanco).dir().filePath(QStringLiteral("Copias"));
}

void criaPastaCopias(const QString &pasta)
{
    const QByteArray nome = QFile::encodeName(pasta);
    // mkdir with 0700 makes a new folder private from the start; EEXIST is accepted. When mkdir
    // fails otherwise, mkpath is tried, which also creates missing parents.
    if (::mkdir(nome.constData(), 0700) != 0 && errno != EEXIST && !QDir().mkpath(pasta))
        throw fb::Error(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(nativo(pasta)));
    // A folder made by an older version was open to every user; only the
    // owner's is narrowed (another user's folder is left as it is).
    struct stat st;
    // Whatever now has the name must be a folder.
    if (::stat(nome.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw fb::Error(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(nativo(pasta)));
    // Only a folder owned by the effective user and open to its group or to others is narrowed to
    // 0700; the chmod result is not checked.
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::chmod(nome.constData(), 0700);
}

namespace {
QString arquivoDoDia(const QString &arquivoBanco, const QDate &dia)
{
    // The day's copy is named "QUORVANE-yyyy-MM-dd.fbk" inside pastaCopias.
    return QDir(pastaCopias(arquivoBanco)).filePath(kPrefixo + dia.toString(QStringLiteral("yyyy-MM-dd")) + kExtensao);
}
} // namespace

// Only checks that the file exists; its contents are not examined.
bool feitaDoDia(const QString &arquivoBanco, const QDate &dia)
{
    return QFileInfo::exists(arquivoDoDia(arquivoBanco, dia));
}

// Makes the day's automatic copy unless one exists, in which case it returns false, then prunes
// the automatic copies down to manter. A manter of 0 or less keeps them all.
bool diaria(const fb::ConnectParams &banco, const QString &arquivoBanco, int manter, const QDate &dia,
            const fb::LinhaServico &linha)
{
    const QDir pasta(pastaCopias(arquivoBanco));
    criaPastaCopias(pasta.path());
    const QString arquivo = arquivoDoDia(arquivoBanco, dia);
    if (QFileInfo::exists(arquivo))
        return false;
    // Left by a copy that was interrupted: never a whole copy.
    for (const QString &p : pasta.entryList({kPrefixo + QStringLiteral("*") + kExtensao + QStringLiteral(".parcial")},
                                            QDir::Files))
        if (tipoDoArquivo(pasta.filePath(p)) != Tipo::BancoDeDados)
            QFile::remove(pasta.filePath(p));
    // If the copy throws, nothing is pruned, so the older copies stay.
    faz(banco, arquivo, linha);
    // By the date in the name; a date after today comes from a clock that
    // was ahead, and counts as older than any real one. Copies put there by
    // hand are not touched.
    struct Automatica
    {
        QDate data;
        QString nome;
    };
    QVector<Automatica> automaticas;
    for (const QString &n : pasta.entryList({kPrefixo + QStringLiteral("\?\?\?\?-\?\?-\?\?") + kExtensao}, QDir::Files)) {
        // Names whose date does not parse, such as month 13, are skipped and therefore never
        // removed.
        const QDate d = QDate::fromString(n.mid(kPrefixo.size(), 10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            automaticas.append({d, n});
    }
    // With dia on the 10th and files for the 9th, 10th, 8th and 15th, the order becomes 10, 9, 8,
    // 15: real dates first, newest first, then future dates.
    std::sort(automaticas.begin(), automaticas.end(), [&](const Automatica &a, const Automatica &b) {
        const bool fa = a.data > dia, fb_ = b.data > dia;
        if (fa != fb_)
            return !fa;  // real dates first
        return a.data > b.data;
    });
    // With manter 2 the 8th and the 15th are removed from that example; the day's own copy is
    // never removed, even beyond manter.
    for (int i = 0; i < automaticas.size(); ++i)
        if (manter > 0 && i >= manter && automaticas[i].data != dia)
            QFile::remove(pasta.filePath(automaticas[i].nome));
    return true;
}

// Tells whether the logged-in user may make or restore copies. It is false with no open main
// connection or no logged-in user.
bool usuarioAdministrador()
{
    if (!dmPrincipal || !dmPrincipal->Connected() || uTotal::CodigoUsuario.isEmpty())
        return false;
    // Through a server the level is the role the server gave the account.
    if (uTotal::LoginNoServidor())
        return contas::administrador(conexao());
    // Locally the level is the user's scrambled NIVEL in USUARIOS; when that row is missing the
    // answer is false.
    const fb::ResultSet rs =
        conexao().select(QStringLiteral("SELECT NIVEL FROM USUARIOS WHERE IDUSUARIO=?"), {uTotal::CodigoUsuario});
    return !rs.isEmpty()
           && uTotal::Desembaralha(rs.at(0, 0).toString(), uTotal::DeslocamentoSenha) == QStringLiteral("ADMINISTRADOR");
}

} // namespace copias

// Builds the dialog for making a copy or for restoring one; m_modo chooses which work
// Botao_ExecutarClick does.
TFrm_Copia::TFrm_Copia(Modo modo, QWidget *owner) : QDialog(owner), m_modo(modo)
{
    const bool copia = modo == Modo::Copia;
    setObjectName(copia ? QStringLiteral("Frm_CopiaSeguranca") : QStringLiteral("Frm_RestaurarCopia"));
    setWindowTitle(copia ? QStringLiteral("Cópia de Segurança") : QStringLiteral("Restaurar Cópia"));

    EditArquivo = new QLineEdit(this);
    EditArquivo->setObjectName(QStringLiteral("EditArquivo"));
    EditArquivo->setMinimumWidth(360);
    // The database is always looked for in the system folder, whatever the connection names.
    const QString banco = QDir(uTotal::PastaSistema).filePath(QStringLiteral("QUORVANE.FDB"));
    const fb::ConnectParams conexao = dmPrincipal ? dmPrincipal->connectParams() : fb::ConnectParams{};
    // The default name carries hours and minutes, so it never matches diaria's pattern and is
    // never pruned.
    const QString nomeDoDia = QStringLiteral("QUORVANE-%1.fbk")
                                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmm")));
    // Through a server the copy is written by the server: a path of its own
    // machine, in the folder of the database, which it can write.
    const bool servidor = copia && copias::noServidor(conexao);
    QString host;
    if (servidor) {
        // "srv:/dados/QUORVANE.FDB" suggests "/dados/QUORVANE-…fbk" on the server. With no slash,
        // barra is -1 and only the file name is suggested.
        const qsizetype doisPontos = conexao.database.indexOf(QLatin1Char(':'));
        host = conexao.database.left(doisPontos);
        const QString caminho = conexao.database.mid(doisPontos + 1);
        const qsizetype barra = std::max(caminho.lastIndexOf(QLatin1Char('/')), caminho.lastIndexOf(QLatin1Char('\\')));
        EditArquivo->setText(caminho.left(barra + 1) + nomeDoDia);
    } else if (copia) {
        // Locally the suggestion lies in the Copias folder; in restore mode the field starts
        // empty.
        EditArquivo->setText(QDir::toNativeSeparators(QDir(copias::pastaCopias(banco)).filePath(nomeDoDia)));
    }
    Botao_Escolher = new QPushButton(QStringLiteral("..."), this);
    Botao_Escolher->setObjectName(QStringLiteral("Botao_Escolher"));
    Botao_Escolher->setToolTip(QStringLiteral("Escolher o arquivo"));
    if (servidor) {
        // This station's folders are not the server's.
        Botao_Escolher->setEnabled(false);
        Botao_Escolher->setToolTip(QStringLiteral("O arquivo é gravado pelo servidor: informe um caminho do servidor"));
    }
    Botao_Executar = new QPushButton(copia ? QStringLiteral("Fazer a &Cópia") : QStringLiteral("&Restaurar"), this);
    Botao_Executar->setObjectName(QStringLiteral("Botao_Executar"));
    Botao_Fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    Botao_Fechar->setObjectName(QStringLiteral("Botao_Fechar"));
    for (QPushButton *b : {Botao_Escolher, Botao_Executar, Botao_Fechar})
        ::botoes::estilo(b);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    // A placeholder range until a run sets the real one in Botao_ExecutarClick.
    Gauge1->setRange(0, 1);
    Gauge1->setValue(0);
    Gauge1->setAlignment(Qt::AlignCenter);
    LabelSituacao = new QLabel(this);
    LabelSituacao->setObjectName(QStringLiteral("LabelSituacao"));

    auto *linhaArquivo = new QHBoxLayout;
    linhaArquivo->addWidget(EditArquivo, 1);
    linhaArquivo->addWidget(Botao_Escolher);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(Botao_Executar);
    botoes->addWidget(Botao_Fechar);
    auto *layout = new QVBoxLayout(this);
    m_rotulo = new QLabel(servidor ? QStringLiteral("Gravar a cópia em (caminho no servidor %1, gravado por ele):").arg(host)
                                   : copia ? QStringLiteral("Gravar a cópia em:")
                                           : QStringLiteral("Restaurar a cópia:"),
                          this);
    m_rotulo->setObjectName(QStringLiteral("LabelArquivo"));
    layout->addWidget(m_rotulo);
    layout->addLayout(linhaArquivo);
    layout->addWidget(Gauge1);
    layout->addWidget(LabelSituacao);
    layout->addLayout(botoes);

    connect(Botao_Escolher, &QPushButton::clicked, this, &TFrm_Copia::Botao_EscolherClick);
    connect(Botao_Executar, &QPushButton::clicked, this, &TFrm_Copia::Botao_ExecutarClick);
    connect(Botao_Fechar, &QPushButton::clicked, this, &QDialog::reject);
    EditArquivo->setFocus();
}

void TFrm_Copia::Botao_EscolherClick()
{
    const QString filtro = QStringLiteral("Cópias de segurança (*.fbk);;Todos os arquivos (*)");
    // A save dialog for a copy, an open dialog for a restore; cancelling leaves the field as it
    // was.
    const QString escolhido = m_modo == Modo::Copia
                                  ? QFileDialog::getSaveFileName(this, windowTitle(), EditArquivo->text(), filtro)
                                  : QFileDialog::getOpenFileName(this, windowTitle(), EditArquivo->text(), filtro);
    if (!escolhido.isEmpty())
        EditArquivo->setText(QDir::toNativeSeparators(escolhido));
    EditArquivo->setFocus();
}

// The engine reports each table it writes or restores: one step each.
void TFrm_Copia::progresso(const QString &linha)
{
    // The maximum is raised before the value would reach it, so a run with more tables than
    // expected never shows a full bar before it ends: maximum 5 and value 4 become maximum 6 and
    // value 5.
    if (linha.contains(QLatin1String("for table"))) {
        if (Gauge1->value() + 1 >= Gauge1->maximum())
            Gauge1->setMaximum(Gauge1->value() + 2);
        Gauge1->setValue(Gauge1->value() + 1);
    }
    // Repaints during the engine's service while keeping user input out, so nothing else can be
    // started meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrm_Copia::Botao_ExecutarClick()
{
    const QString arquivo = QDir::fromNativeSeparators(EditArquivo->text().trimmed());
    if (arquivo.isEmpty()) {
        mensagens::informacao(QStringLiteral("Atenção, informe o arquivo da cópia."));
        EditArquivo->setFocus();
        return;
    }
    // One step per table this version knows, plus one that is filled when the run ends.
    Gauge1->setRange(0, int(schema::currentTables().size()) + 1);
    Gauge1->setValue(0);
    LabelSituacao->clear();
    // Both buttons stay disabled during the run and are enabled again whether it succeeds or
    // throws; errors are shown here rather than passed on.
    Botao_Executar->setEnabled(false);
    Botao_Fechar->setEnabled(false);
    try {
        if (m_modo == Modo::Copia)
            copia(arquivo);
        else
            restauracao(arquivo);
    } catch (const std::exception &e) {
        LabelSituacao->setText(QStringLiteral("Não concluída."));
        mensagens::erro(e);
    }
    Botao_Executar->setEnabled(true);
    Botao_Fechar->setEnabled(true);
    EditArquivo->setFocus();
}

void TFrm_Copia::copia(const QString &arquivo)
{
    if (!dmPrincipal || !dmPrincipal->Connected())
        throw fb::Error(QStringLiteral("Atenção, o banco de dados não está aberto."));
    const fb::ConnectParams banco = dmPrincipal->connectParams();
    const bool servidor = copias::noServidor(banco);
    // A database there is refused before anything is asked.
    const QString existente = copias::examinaDestino(banco, arquivo);
    if (!existente.isEmpty()
        && !mensagens::pergunta(QStringLiteral("Atenção, o arquivo \"%1\" já existe: é %2. Substituir?")
                                    .arg(servidor ? arquivo : QDir::toNativeSeparators(arquivo), existente),
                                uTotal::NomeSistema, false))
        return;
    if (!servidor) {
        const QString pasta = QFileInfo(arquivo).absolutePath();
        // Only the standard Copias folder is created private; any other folder is made with
        // mkpath. Through a server nothing is created on this station.
        if (QFileInfo(pasta) == QFileInfo(copias::pastaCopias(QDir(uTotal::PastaSistema).filePath(QStringLiteral("QUORVANE.FDB")))))
            copias::criaPastaCopias(pasta);
        else
            QDir().mkpath(pasta);
    }
    copias::faz(banco, arquivo, [this](const QString &l) { progresso(l); });
    Gauge1->setValue(Gauge1->maximum());
    LabelSituacao->setText(QStringLiteral("Cópia concluída."));
    if (servidor)
        mensagens::informacao(QStringLiteral("Cópia de segurança gravada pelo servidor %1 em %2.")
                                  .arg(banco.database.left(banco.database.indexOf(QLatin1Char(':'))), arquivo));
    else
        mensagens::informacao(QStringLiteral("Cópia de segurança gravada em %1.").arg(QDir::toNativeSeparators(arquivo)));
}

void TFrm_Copia::restauracao(const QString &arquivo)
{
    // A restore replaces the database file on this station's disk, so it runs only in local mode.
    if (uTotal::ModoOnline || uTotal::ModoRede)
        throw fb::Error(QStringLiteral("Atenção, a restauração só pode ser feita no modo local, na estação que guarda o banco de dados."));
    const QString banco = QDir(uTotal::PastaSistema).filePath(QStringLiteral("QUORVANE.FDB"));
    // The lock is held through the restore and the replacement, so another instance's
    // examinaSobras leaves these files alone.
    novobanco::Trava trava(banco, novobanco::Trava::Modo::NaoEspera);
    if (!trava.obtida())
        throw fb::Error(novobanco::outraCriacaoEmAndamento(banco));
    const QString restaurado = copias::restaura(arquivo, banco, [this](const QString &l) { progresso(l); });
    Gauge1->setValue(Gauge1->maximum());
    LabelSituacao->setText(QStringLiteral("Restauração concluída."));
    if (!mensagens::pergunta(QStringLiteral("Atenção, a cópia foi restaurada. Substituir o banco de dados atual por ela? "
                                            "O atual será guardado como QUORVANE.FDB.anterior."),
                             uTotal::NomeSistema, false)) {
        // Declining removes the restored file and keeps the current database as it is.
        QFile::remove(restaurado);
        LabelSituacao->setText(QStringLiteral("O banco de dados atual foi mantido."));
        return;
    }
    // The main connection is closed before the database file's name is taken over.
    if (dmPrincipal)
        dmPrincipal->Close();
    try {
        copias::substitui(restaurado, banco);
    } catch (...) {
        QFile::remove(restaurado);
        if (dmPrincipal)
            dmPrincipal->Open();
        throw;
    }
    mensagens::informacao(QStringLiteral("Atenção, para atualização dos dados, o %1 será reiniciado.").arg(uTotal::NomeSistema));
    accept();
    // The program ends after the dialog is accepted, so that the next start opens the restored
    // database.
    aplicacao::Terminate();
}

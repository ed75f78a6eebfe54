// quorvane-db: creates databases, adds users and fills a sample.
#include "app/uTotal.h"
#include "db/Concessao.h"
#include "db/Contas.h"
#include "db/Demo.h"
#include "db/Historico.h"
#include "db/Massa.h"
#include "db/Schema.h"
#include "db/Usuarios.h"
#include "db/Copias.h"
#include "movements/NotaFiscal.h"
#include "movements/NotaFiscalLinhaComando.h"
#include "db/NovoBanco.h"
#include "platform/fb/Ambiente.h"
#include "platform/fb/Connection.h"
#include "reports/Comando.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QImage>
#include <QFileInfo>
#include <QTextStream>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

// Prints with the program prefix and returns 1, so each command can hand the result straight back
// as its exit code.
int fail(const QString &message)
{
    QTextStream(stderr) << "quorvane-db: " << message << Qt::endl;
    return 1;
}

// The password a command reads as the first line of standard input, never
// from its arguments.
std::optional<QString> leSenha()
{
    std::string line;
    // Only end of input gives nullopt; an empty first line yields an empty string, which only
    // adiciona's exigeSenha refuses.
    if (!std::getline(std::cin, line))
        return std::nullopt;
    // Drops the carriage return of a CRLF line, so piped input from a Windows text file does not
    // end the password with it.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line.c_str());
}

int usage()
{
    // Prints the whole syntax and returns 1 through fail, for any malformed command line.
    return fail(QStringLiteral(
        "uso: quorvane-db create [--older] ARQUIVO | "
        "add-user ARQUIVO --code CÓDIGO --name NOME --cpf CPF --level NÍVEL (senha pela entrada padrão) | "
        "demo ARQUIVO | "
        "init ARQUIVO --code CÓDIGO --name NOME --cpf CPF [--demo] (senha pela entrada padrão) | "
        "backup ARQUIVO COPIA | restore COPIA ARQUIVO [--substituir] | "
        "grant ARQUIVO --user NOME [--role PAPEL] (senha pela entrada padrão) | "
        "account ARQUIVO --code CÓDIGO (senha pela entrada padrão) | "
        "report ARQUIVO NOME [--date AAAA-MM-DD | --month AAAA-MM | --from AAAA-MM-DD --to AAAA-MM-DD] "
        "[--product N] [--group N] [--sector CÓDIGO] [--user CÓDIGO] [--table CADASTRO] [--key CHAVE] [--operation I|A|E] "
        "--format pdf|csv|html|txt --output CAMINHO [--config quorvane.ini] | report --list | "
        "bulk ARQUIVO [--products N] [--lines N] [--years N] [--product-one-lines N] | "
        "import-nfe ARQUIVO XML [--tipo CÓDIGO] [--incluir [--grupo CÓDIGO]]"));
}

fb::ConnectParams paramsFor(const QString &file)
{
    fb::ConnectParams p;
    p.database = file;
    // ISC_USER and ISC_PASSWORD override the connection defaults only when set and non-empty;
    // otherwise p.password stays unset.
    const QByteArray user = qgetenv("ISC_USER");
    const QByteArray password = qgetenv("ISC_PASSWORD");
    if (!user.isEmpty())
        p.user = QString::fromLocal8Bit(user);
    if (!password.isEmpty())
        p.password = QString::fromLocal8Bit(password);
    return p;
}

bool isLocalPath(const QString &file)
{
    // "host:path" names a server database; "C:\..." is still a local file.
    const qsizetype colon = file.indexOf(QLatin1Char(':'));
    // No colon means a plain path. A colon at index 1 is a drive letter ("C:\base.fdb" is local),
    // while "servidor:/dados/base.fdb" has its colon at 8 and is remote.
    return colon < 0 || colon == 1;
}

bool leData(const QString &texto, const QString &formato, QDate &data)
{
    // data is overwritten even when the text does not parse, so callers must use the returned
    // flag.
    data = QDate::fromString(texto, formato);
    return data.isValid();
}

int report(const QStringList &args)
{
    // "report --list" only prints the names and needs neither a database nor a settings file.
    if (args.size() == 3 && args.at(2) == QLatin1String("--list")) {
        QTextStream out(stdout);
        for (const QString &n : reports::nomesRelatorios())
            out << n << Qt::endl;
        return 0;
    }
    if (args.size() < 4)
        return usage();
    const QString file = args.at(2);
    reports::PedidoRelatorio pedido;
    // args[2] is the database and args[3] the report name; options come in key/value pairs from
    // index 4.
    pedido.nome = args.at(3);
    if (!reports::nomesRelatorios().contains(pedido.nome))
        return fail(QStringLiteral("relatório \"%1\" desconhecido (veja quorvane-db report --list).").arg(pedido.nome));
    reports::ParametrosEstoque &p = pedido.parametros;
    // mes and ate start equal to data, so a report given no date option uses that one date
    // throughout.
    p.mes = p.data;
    p.ate = p.data;
    bool temFormato = false;
    QString configuracao;
    for (int i = 4; i < args.size(); i += 2) {
        // A key without its value is a usage error.
        if (i + 1 >= args.size())
            return usage();
        const QString &key = args.at(i);
        const QString &value = args.at(i + 1);
        QDate d;
        static const QStringList opcoes = {"--date", "--month", "--from", "--to", "--product", "--group", "--sector"};
        // Only these seven date and stock filters are checked against what the named report
        // accepts; --user, --table, --key and --operation are taken by any report.
        if (opcoes.contains(key) && !reports::opcoesRelatorio(pedido.nome).contains(key))
            return fail(QStringLiteral("o relatório \"%1\" não usa %2.").arg(pedido.nome, key));
        if (key == QLatin1String("--date")) {
            if (!leData(value, QStringLiteral("yyyy-MM-dd"), d))
                return fail(QStringLiteral("data inválida: \"%1\" (use AAAA-MM-DD).").arg(value));
            // --date also sets ate; a later --to overrides it, since the last option given wins.
            p.data = p.ate = d;
        } else if (key == QLatin1String("--month")) {
            // A month AAAA-MM is read as its first day, AAAA-MM-01, so "2024-13" fails here.
            if (!leData(value + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"), d))
                return fail(QStringLiteral("mês inválido: \"%1\" (use AAAA-MM).").arg(value));
            p.mes = d;
        } else if (key == QLatin1String("--from")) {
            if (!leData(value, QStringLiteral("yyyy-MM-dd"), d))
                return fail(QStringLiteral("data inválida: \"%1\" (use AAAA-MM-DD).").arg(value));
            // --from is shared by the stock range and the change-history range.
            p.de = pedido.historico.de = d;
        } else if (key == QLatin1String("--to")) {
            if (!leData(value, QStringLiteral("yyyy-MM-dd"), d))
                return fail(QStringLiteral("data inválida: \"%1\" (use AAAA-MM-DD).").arg(value));
            // --to moves the end of both ranges and the single date too.
            p.ate = p.data = pedido.historico.ate = d;
        } else if (key == QLatin1String("--product") || key == QLatin1String("--group")) {
            bool ok = false;
            const int n = value.toInt(&ok);
            // Non-numeric or negative codes are refused; zero is accepted.
            if (!ok || n < 0)
                return fail(QStringLiteral("código inválido: \"%1\".").arg(value));
            (key == QLatin1String("--product") ? p.produto : p.grupo) = n;
        } else if (key == QLatin1String("--sector")) {
            // Sectors are zero-padded to six: "12" becomes "000012"; longer values are kept whole.
            p.setor = value.rightJustified(6, QLatin1Char('0'));
        } else if (key == QLatin1String("--user")) {
            pedido.historico.usuario = value;
        } else if (key == QLatin1String("--table")) {
            // A register's name ("Produtos") or a table's (PRODUTOS).
            pedido.historico.tabelas = QStringList{value.toUpper()};
            // Without a match, the upper-cased value itself is the one table searched.
            for (const historico::Cadastro &c : historico::cadastros())
                if (c.nome.compare(value, Qt::CaseInsensitive) == 0)
                    pedido.historico.tabelas = c.tabelas;
        } else if (key == QLatin1String("--key")) {
            pedido.historico.chave = value;
        } else if (key == QLatin1String("--operation")) {
            const QString op = value.toUpper();
            if (op != QLatin1String("I") && op != QLatin1String("A") && op != QLatin1String("E"))
                return fail(QStringLiteral("operação inválida: \"%1\" (I, A ou E).").arg(value));
            pedido.historico.operacao = op;
        } else if (key == QLatin1String("--format")) {
            using F = relatorio::FormatoExportacao;
            if (value == QLatin1String("pdf"))
                pedido.formato = F::Pdf;
            else if (value == QLatin1String("csv"))
                pedido.formato = F::Csv;
            else if (value == QLatin1String("html"))
                pedido.formato = F::Html;
            else if (value == QLatin1String("txt"))
                pedido.formato = F::Texto;
            else
                return fail(QStringLiteral("formato inválido: \"%1\" (pdf, csv, html ou txt).").arg(value));
            temFormato = true;
        } else if (key == QLatin1String("--output")) {
            pedido.saida = value;
        } else if (key == QLatin1String("--config")) {
            configuracao = value;
        } else {
            return usage();
        }
    }
    // Both --format and --output are required, whatever the report.
    if (!temFormato || pedido.saida.isEmpty())
        return usage();
    // The organisation's identity of the header, as the program reads it:
    // the settings file named, or the one of the working folder.
    QString erroConfiguracao;
    // A named settings file that is missing is reported plainly before loading is tried.
    if (!configuracao.isEmpty() && !QFileInfo(configuracao).isFile())
        return fail(QStringLiteral("o arquivo de configuração \"%1\" não existe.").arg(configuracao));
    if (!(configuracao.isEmpty() ? uTotal::carregaConfiguracao(QDir::currentPath(), &erroConfiguracao)
                                 : uTotal::carregaArquivoConfiguracao(configuracao, &erroConfiguracao)))
        return fail(erroConfiguracao.replace(QLatin1Char('\r'), QLatin1Char(' ')));
    // The stock card starts, unless told, at the start of its last day's year.
    if (!p.de.isValid())
        p.de = QDate(p.ate.year(), 1, 1);
    // Checked after the default start, so a --to earlier than January of its own year cannot fail
    // here, but a --from after --to does.
    if (p.de > p.ate)
        return fail(QStringLiteral("a data inicial não pode ser posterior à final."));
    const QFileInfo destino(pedido.saida);
    // Only the output's folder must exist; an existing output file is not refused here.
    if (!destino.absoluteDir().exists())
        return fail(QStringLiteral("a pasta de \"%1\" não existe.").arg(pedido.saida));
    // A server path cannot be checked from here, so only local files are tested before connecting.
    if (isLocalPath(file) && !QFileInfo::exists(file))
        return fail(QStringLiteral("o banco \"%1\" não existe.").arg(file));
    fb::Connection c;
    c.open(paramsFor(file));
    reports::geraRelatorio(c, pedido);
    return 0;
}

int run(const QStringList &args)
{
    if (args.size() < 2)
        return usage();
    const QString command = args.at(1);

    if (command == QLatin1String("create")) {
        bool older = false;
        QString file;
        for (int i = 2; i < args.size(); ++i) {
            // --older may appear anywhere; a second file name is a usage error.
            if (args.at(i) == QLatin1String("--older"))
                older = true;
            else if (file.isEmpty())
                file = args.at(i);
            else
                return usage();
        }
        if (file.isEmpty())
            return usage();
        const fb::ConnectParams p = paramsFor(file);
        // Local files are made absolute before creation, and a server path is passed as given.
        const QString path = isLocalPath(file) ? QFileInfo(file).absoluteFilePath() : file;
        schema::createDatabaseFile(path, older ? schema::Generation::Older : schema::Generation::Current, p.user,
                                   p.password.value_or(QString()));
        if (isLocalPath(file))
            novobanco::gravaFiguraEmBranco(QFileInfo(path).dir());
        return 0;
    }

    if (command == QLatin1String("add-user")) {
        if (args.size() < 3)
            return usage();
        const QString file = args.at(2);
        QString code, name, cpf, level;
        for (int i = 3; i < args.size(); i += 2) {
            if (i + 1 >= args.size())
                return usage();
            const QString &key = args.at(i);
            const QString &value = args.at(i + 1);
            if (key == QLatin1String("--code"))
                code = value;
            else if (key == QLatin1String("--name"))
                name = value;
            else if (key == QLatin1String("--cpf"))
                cpf = value;
            else if (key == QLatin1String("--level"))
                level = value;
            else
                return usage();
        }
        if (code.isEmpty() || name.isEmpty() || cpf.isEmpty() || level.isEmpty())
            return usage();
        // Checked before reading standard input, so a wrong path consumes no password.
        if (isLocalPath(file) && !QFileInfo::exists(file))
            return fail(QStringLiteral("o banco \"%1\" não existe.").arg(file));
        const std::optional<QString> senha = leSenha();
        if (!senha)
            return fail(QStringLiteral("informe a senha na entrada padrão."));
        const QString password = *senha;
        fb::Connection c;
        c.open(paramsFor(file));
        // adiciona pads the code itself; the call below repeats that padding so the server account
        // matches the stored IDUSUARIO.
        usuarios::adiciona(c, code, name, cpf, password, level);
        // Through a server the user logs in with an account of the server.
        if (!isLocalPath(file))
            contas::defineContaDoUsuario(c, code.trimmed().rightJustified(4, QLatin1Char('0')), password,
                                         level == QLatin1String("ADMINISTRADOR"));
        return 0;
    }

    // The server account of a user already registered (the first
    // administrator of a database that had none), with the role of its level.
    if (command == QLatin1String("account")) {
        // Exactly "account ARQUIVO --code CÓDIGO"; any other shape is a usage error.
        if (args.size() != 5 || args.at(3) != QLatin1String("--code"))
            return usage();
        const QString file = args.at(2);
        // Padded as adiciona stores it: "1" looks up "0001".
        const QString code = args.at(4).trimmed().rightJustified(4, QLatin1Char('0'));
        const std::optional<QString> senha = leSenha();
        if (!senha)
            return fail(QStringLiteral("informe a senha na entrada padrão."));
        fb::Connection c;
        c.open(paramsFor(file));
        const fb::ResultSet r = c.select(QStringLiteral("SELECT NIVEL FROM USUARIOS WHERE IDUSUARIO=?"), {code});
        if (r.isEmpty())
            return fail(QStringLiteral("o usuário %1 não existe.").arg(code));
        contas::defineContaDoUsuario(c, code, *senha,
                                     uTotal::Desembaralha(r.at(0, 0).toString(), uTotal::DeslocamentoSenha)
                                         == QLatin1String("ADMINISTRADOR"));
        return 0;
    }

    if (command == QLatin1String("grant")) {
        if (args.size() < 3)
            return usage();
        const QString file = args.at(2);
        // The role falls back to concessao::papelPadrao() when --role is not given.
        QString user, role = concessao::papelPadrao();
        for (int i = 3; i < args.size(); i += 2) {
            if (i + 1 >= args.size())
                return usage();
            if (args.at(i) == QLatin1String("--user"))
                user = args.at(i + 1);
            else if (args.at(i) == QLatin1String("--role"))
                role = args.at(i + 1);
            else
                return usage();
        }
        if (user.isEmpty())
            return usage();
        // The password is read, never taken from the command line (other
        // users of the machine can read command lines).
        const std::optional<QString> senha = leSenha();
        if (!senha)
            return fail(QStringLiteral("informe a senha na entrada padrão."));
        fb::Connection c;
        c.open(paramsFor(file));
        concessao::concede(c, user, *senha, role);
        return 0;
    }

    if (command == QLatin1String("demo")) {
        if (args.size() != 3)
            return usage();
        const QString file = args.at(2);
        if (isLocalPath(file) && !QFileInfo::exists(file))
            return fail(QStringLiteral("o banco \"%1\" não existe.").arg(file));
        fb::Connection c;
        c.open(paramsFor(file));
        demo::preenche(c);
        return 0;
    }

    if (command == QLatin1String("import-nfe")) {
        if (args.size() < 4)
            return usage();
        const QString file = args.at(2);
        nfe::OpcoesLinhaComando opcoes;
        // args[3] is the XML file; --tipo and --grupo take the next argument, and one of them
        // given last without a value is a usage error.
        for (int i = 4; i < args.size(); ++i) {
            if (args.at(i) == QLatin1String("--incluir"))
                opcoes.incluir = true;
            else if (args.at(i) == QLatin1String("--tipo") && i + 1 < args.size())
                opcoes.tipo = args.at(++i);
            else if (args.at(i) == QLatin1String("--grupo") && i + 1 < args.size())
                opcoes.grupo = args.at(++i);
            else
                return usage();
        }
        if (isLocalPath(file) && !QFileInfo::exists(file))
            return fail(QStringLiteral("o banco \"%1\" não existe.").arg(file));
        // Ctrl+C stops the import between steps; its one transaction is
        // then dropped, and nothing is written. Set before the attachment,
        // so that a Ctrl+C while it opens is heard, and again after it, in
        // case the client library put a handler of its own in place.
        const auto aoCtrlC = [](int) { nfe::interrompido = 1; };
        std::signal(SIGINT, aoCtrlC);
        fb::Connection c;
        c.open(paramsFor(file));
        std::signal(SIGINT, aoCtrlC);
        // A statement waiting on another station's lock would not hear the
        // flag until the other station ends: it is cancelled from here.
        std::atomic<bool> fim{false};
        // Polls the flag every 50 ms until the import ends; after cancelling once it returns, so
        // the connection is cancelled at most once.
        std::thread vigia([&c, &fim] {
            while (!fim.load()) {
                if (nfe::interrompido) {
                    c.cancelaOperacao();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        // Stopped and joined however the import ends, an exception included.
        struct Junta
        {
            std::atomic<bool> &fim;
            std::thread &vigia;
            // Also required because destroying a std::thread that is still joinable calls
            // std::terminate.
            ~Junta()
            {
                fim = true;
                vigia.join();
            }
        };
        int codigo = 0;
        {
            Junta junta{fim, vigia};
            QTextStream out(stdout), err(stderr);
            codigo = nfe::importaPelaLinhaDeComando(c, args.at(3), opcoes, out, err);
        }
        // Pressed after the commit, the note was imported whole: that is told.
        return nfe::interrompido && codigo != 0 ? 130 : codigo;
    }

    if (command == QLatin1String("report"))
        return report(args);

    if (command == QLatin1String("bulk")) {
        if (args.size() < 3)
            return usage();
        const QString file = args.at(2);
        massa::Tamanho t;
        for (int i = 3; i < args.size(); i += 2) {
            if (i + 1 >= args.size())
                return usage();
            bool ok = false;
            const qint64 n = args.at(i + 1).toLongLong(&ok);
            // Every value must be a whole number of at least 1.
            if (!ok || n < 1)
                return fail(QStringLiteral("número inválido: \"%1\".").arg(args.at(i + 1)));
            // An out-of-range value falls through to the usage message rather than a specific
            // error.
            if (args.at(i) == QLatin1String("--products") && n <= 1'000'000)
                t.produtos = int(n);
            else if (args.at(i) == QLatin1String("--lines"))
                t.linhas = n;
            else if (args.at(i) == QLatin1String("--years") && n <= 100)
                t.anos = int(n);
            else if (args.at(i) == QLatin1String("--product-one-lines") && n <= t.linhas)
                t.linhasProdutoUm = int(n);
            else
                return usage();
        }
        if (isLocalPath(file) && !QFileInfo::exists(file))
            return fail(QStringLiteral("o banco \"%1\" não existe.").arg(file));
        fb::Connection c;
        c.open(paramsFor(file));
        // Progress goes to standard error as a running line count, leaving standard output unused.
        massa::gera(c, t, [](qint64 n) { QTextStream(stderr) << n << " linhas" << Qt::endl; });
        return 0;
    }

    if (command == QLatin1String("init")) {
        // A new database with its first administrator, complete or not at all.
        if (args.size() < 3)
            return usage();
        const QString file = args.at(2);
        // Refused before the password is read, as init only makes local files.
        if (!isLocalPath(file))
            return fail(QStringLiteral("init cria apenas bancos locais."));
        novobanco::Administrador adm;
        bool sample = false;
        for (int i = 3; i < args.size(); ++i) {
            const QString &key = args.at(i);
            // --demo takes no value; every other key consumes the next argument.
            if (key == QLatin1String("--demo")) {
                sample = true;
                continue;
            }
            if (i + 1 >= args.size())
                return usage();
            const QString &value = args.at(++i);
            if (key == QLatin1String("--code"))
                adm.codigo = value;
            else if (key == QLatin1String("--name"))
                adm.nome = value;
            else if (key == QLatin1String("--cpf"))
                adm.cpf = value;
            else
                return usage();
        }
        // The administrator's level is not asked for here; only code, name and CPF are required.
        if (adm.codigo.isEmpty() || adm.nome.isEmpty() || adm.cpf.isEmpty())
            return usage();
        const std::optional<QString> senha = leSenha();
        if (!senha)
            return fail(QStringLiteral("informe a senha na entrada padrão."));
        adm.senha = *senha;
        // A second init in the same folder waits for the first, then finds
        // its database and stops.
        novobanco::cria(QFileInfo(file).absoluteFilePath(), adm, sample, novobanco::Trava::Modo::Espera);
        return 0;
    }

    if (command == QLatin1String("backup")) {
        if (args.size() != 4)
            return usage();
        const QString file = args.at(2);
        if (isLocalPath(file) && !QFileInfo::exists(file))
            return fail(QStringLiteral("o banco \"%1\" não existe.").arg(file));
        // Local files are made absolute for the backup service; the copy's path always is.
        fb::ConnectParams p = paramsFor(isLocalPath(file) ? QFileInfo(file).absoluteFilePath() : file);
        copias::faz(p, QFileInfo(args.at(3)).absoluteFilePath());
        return 0;
    }

    if (command == QLatin1String("restore")) {
        // Either "restore COPIA ARQUIVO" or the same with --substituir as the fifth argument.
        if (args.size() != 4 && !(args.size() == 5 && args.at(4) == QLatin1String("--substituir")))
            return usage();
        const bool substituir = args.size() == 5;
        const QString file = args.at(3);
        if (!isLocalPath(file))
            return fail(QStringLiteral("restore cria apenas bancos locais."));
        const QString path = QFileInfo(file).absoluteFilePath();
        // The lock object lives until this branch returns, covering the existence check, the trial
        // open and the replacement.
        novobanco::Trava trava(path, novobanco::Trava::Modo::Espera);
        if (QFileInfo::exists(path)) {
            if (!substituir)
                return fail(QStringLiteral("o banco \"%1\" já existe (use --substituir para pôr a cópia no lugar dele).")
                                .arg(file));
            // Replaced under a program that has it open, the program would
            // go on writing into the old file.
            try {
                fb::Connection c;
                c.open(paramsFor(path));
                // A successful open and close shows no other process holds the file.
                c.close();
            } catch (const fb::Error &e) {
                if (fb::abertoPorOutroProcesso(e))
                    return fail(QStringLiteral("o banco \"%1\" está aberto por outro programa; feche-o antes de "
                                               "restaurar.")
                                    .arg(file));
                // Any other failure to open goes on to main as an ordinary error.
                throw;
            }
        }
        // The copy is restored to a separate file first, and only then put in place of the
        // database.
        const QString restored = copias::restaura(QFileInfo(args.at(2)).absoluteFilePath(), path);
        copias::substitui(restored, path);
        return 0;
    }
    return usage();
}

} // namespace

int main(int argc, char **argv)
{
    // Prepared before any connection or Qt object exists.
    fb::preparaAmbienteLocal(QStringLiteral("quorvane"));
    // Reports lay text out with fonts: they need the GUI library, not a display.
    const bool relatorio = argc > 1 && std::string(argv[1]) == "report";
    if (relatorio && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app(relatorio ? new QGuiApplication(argc, argv)
                                                    : new QCoreApplication(argc, argv));
    uTotal::inicializa();
    int rc = 0;
    try {
        // Any exception from a command ends as a single-line message with exit code 1.
        rc = run(app->arguments());
    } catch (const std::exception &e) {
        rc = fail(QString::fromUtf8(e.what()).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    // The engine may still be winding a service thread down (after a backup
    // or a failed restore); unloading it under that thread, as exit handlers
    // and fb_shutdown do, crashes. Every connection is closed by now and the
    // output flushed: the process ends without them.
    app.reset();
    std::fflush(nullptr);
    // _Exit runs no atexit handlers or static destructors and flushes no C streams, hence the
    // fflush of all of them just before.
    std::_Exit(rc);
}

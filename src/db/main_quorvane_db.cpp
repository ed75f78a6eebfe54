// quorvane-db: creates databases, adds users and fills a sample.
#include "app/uTotal.h"
#include "db/Concessao.h"
#include "db/Demo.h"
#include "db/Schema.h"
#include "db/Usuarios.h"
#include "db/Copias.h"
#include "db/NovoBanco.h"
#include "platform/fb/Ambiente.h"
#include "platform/fb/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int fail(const QString &message)
{
    QTextStream(stderr) << "quorvane-db: " << message << Qt::endl;
    return 1;
}

int usage()
{
    return fail(QStringLiteral(
        "uso: quorvane-db create [--older] ARQUIVO | "
        "add-user ARQUIVO --code CÓDIGO --name NOME --cpf CPF --level NÍVEL (senha pela entrada padrão) | "
        "demo ARQUIVO | "
        "init ARQUIVO --code CÓDIGO --name NOME --cpf CPF [--demo] (senha pela entrada padrão) | "
        "backup ARQUIVO COPIA | restore COPIA ARQUIVO | "
        "grant ARQUIVO --user NOME [--role PAPEL] (senha pela entrada padrão)"));
}

fb::ConnectParams paramsFor(const QString &file)
{
    fb::ConnectParams p;
    p.database = file;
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
    return colon < 0 || colon == 1;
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
        if (isLocalPath(file) && !QFileInfo::exists(file))
            return fail(QStringLiteral("o banco \"%1\" não existe.").arg(file));
        std::string line;
        if (!std::getline(std::cin, line))
            return fail(QStringLiteral("informe a senha na entrada padrão."));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const QString password = QString::fromLocal8Bit(line.c_str());
        fb::Connection c;
        c.open(paramsFor(file));
        usuarios::adiciona(c, code, name, cpf, password, level);
        return 0;
    }

    if (command == QLatin1String("grant")) {
        if (args.size() < 3)
            return usage();
        const QString file = args.at(2);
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
        std::string line;
        if (!std::getline(std::cin, line))
            return fail(QStringLiteral("informe a senha na entrada padrão."));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        fb::Connection c;
        c.open(paramsFor(file));
        concessao::concede(c, user, QString::fromLocal8Bit(line.c_str()), role);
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
    if (command == QLatin1String("init")) {
        // A new database with its first administrator, complete or not at all.
        if (args.size() < 3)
            return usage();
        const QString file = args.at(2);
        if (!isLocalPath(file))
            return fail(QStringLiteral("init cria apenas bancos locais."));
        novobanco::Administrador adm;
        bool sample = false;
        for (int i = 3; i < args.size(); ++i) {
            const QString &key = args.at(i);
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
        if (adm.codigo.isEmpty() || adm.nome.isEmpty() || adm.cpf.isEmpty())
            return usage();
        std::string line;
        if (!std::getline(std::cin, line))
            return fail(QStringLiteral("informe a senha na entrada padrão."));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        adm.senha = QString::fromLocal8Bit(line.c_str());
        novobanco::cria(QFileInfo(file).absoluteFilePath(), adm, sample);
        return 0;
    }

    if (command == QLatin1String("backup")) {
        if (args.size() != 4)
            return usage();
        const QString file = args.at(2);
        if (isLocalPath(file) && !QFileInfo::exists(file))
            return fail(QStringLiteral("o banco \"%1\" não existe.").arg(file));
        fb::ConnectParams p = paramsFor(isLocalPath(file) ? QFileInfo(file).absoluteFilePath() : file);
        copias::faz(p, QFileInfo(args.at(3)).absoluteFilePath());
        return 0;
    }

    if (command == QLatin1String("restore")) {
        if (args.size() != 4)
            return usage();
        const QString file = args.at(3);
        if (!isLocalPath(file))
            return fail(QStringLiteral("restore cria apenas bancos locais."));
        const QString path = QFileInfo(file).absoluteFilePath();
        if (QFileInfo::exists(path))
            return fail(QStringLiteral("o banco \"%1\" já existe.").arg(file));
        const QString restored = copias::restaura(QFileInfo(args.at(2)).absoluteFilePath(), path);
        copias::substitui(restored, path);
        return 0;
    }
    return usage();
}

} // namespace

int main(int argc, char **argv)
{
    fb::preparaAmbienteLocal(QStringLiteral("quorvane"));
    QCoreApplication app(argc, argv);
    uTotal::inicializa();
    int rc = 0;
    try {
        rc = run(app.arguments());
    } catch (const std::exception &e) {
        rc = fail(QString::fromUtf8(e.what()).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    fb::encerraMotor();
    return rc;
}

// quorvane-db: creates databases, adds users and fills a sample.
#include "app/uTotal.h"
#include "db/Demo.h"
#include "db/Schema.h"
#include "db/Usuarios.h"
#include "movements/NotaFiscalLinhaComando.h"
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
        "import-nfe ARQUIVO XML [--tipo CÓDIGO] [--incluir]"));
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

// The placeholder shown where a record has no picture of its own.
void writeBlankPicture(const QDir &folder)
{
    const QString picture = folder.filePath(QStringLiteral("Limpa.JPG"));
    if (QFileInfo::exists(picture))
        return;
    QImage blank(240, 180, QImage::Format_RGB32);
    blank.fill(Qt::white);
    if (!blank.save(picture, "JPG"))
        QTextStream(stderr) << "quorvane-db: aviso: não foi possível gravar " << picture << Qt::endl;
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
            writeBlankPicture(QFileInfo(path).dir());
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
        for (int i = 4; i < args.size(); ++i) {
            if (args.at(i) == QLatin1String("--incluir"))
                opcoes.incluir = true;
            else if (args.at(i) == QLatin1String("--tipo") && i + 1 < args.size())
                opcoes.tipo = args.at(++i);
            else
                return usage();
        }
        if (isLocalPath(file) && !QFileInfo::exists(file))
            return fail(QStringLiteral("o banco \"%1\" não existe.").arg(file));
        fb::Connection c;
        c.open(paramsFor(file));
        QTextStream out(stdout), err(stderr);
        return nfe::importaPelaLinhaDeComando(c, args.at(3), opcoes, out, err);
    }
    return usage();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    uTotal::inicializa();
    try {
        return run(app.arguments());
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
}

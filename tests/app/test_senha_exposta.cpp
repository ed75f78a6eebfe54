// Start-up warning: a quorvane.ini that holds a database password and that
// other users of the machine can read.
#include "support/platform/TesteMain.h"
#include "app/uTotal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Data-driven test. Each row of aviso_data writes a quorvane.ini with the given text and octal
// mode into a fresh temporary folder, then checks whether uTotal::avisoSenhaExposta returns a
// warning.
class TestSenhaExposta : public QObject
{
    Q_OBJECT

private slots:
    // In these rows, only a file that holds a non-empty Senha or SenhaRemota and whose group or
    // other read bit is set gives a warning. Mode 0600 and an empty "Senha=" give none.
    void aviso_data()
    {
        QTest::addColumn<QString>("conteudo");
        QTest::addColumn<int>("modo");
        QTest::addColumn<bool>("avisa");
        const QString comSenha = "[Conexao]\nModoRede=true\nUsuario=ESTACAO\nSenha=segredo123\n";
        const QString comSenhaRemota = "[Conexao]\nModoOnline=true\nSenhaRemota=segredo123\n";
        const QString semSenha = "[Conexao]\nModoRede=true\nUsuario=ESTACAO\nSenha=\n";
        QTest::newRow("senha, so o dono") << comSenha << 0600 << false;
        QTest::newRow("senha, grupo le") << comSenha << 0640 << true;
        QTest::newRow("senha, todos leem") << comSenha << 0604 << true;
        QTest::newRow("senha, todos leem e escrevem") << comSenha << 0666 << true;
        QTest::newRow("senha remota, grupo le") << comSenhaRemota << 0640 << true;
        QTest::newRow("sem senha, todos leem") << semSenha << 0644 << false;
        // A null QString, not an empty one: aviso() tests isNull and then writes no file at all,
        // so the folder stays empty.
        QTest::newRow("sem arquivo") << QString() << 0644 << false;
    }
    void aviso()
    {
        QFETCH(QString, conteudo);
        QFETCH(int, modo);
        QFETCH(bool, avisa);
        QTemporaryDir pasta;
        const QString path = QDir(pasta.path()).filePath("quorvane.ini");
        if (!conteudo.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(conteudo.toUtf8());
            f.close();
            // Starts with no bits set, so any bit that the mode lacks stays cleared on the file.
            QFileDevice::Permissions p;
            // The two arrays are parallel: octal[i] is the mode bit for bits[i]. For example, 0640
            // matches 0400, 0200 and 040, giving ReadOwner | WriteOwner | ReadGroup.
            const QFileDevice::Permission bits[] = {QFileDevice::ReadOther, QFileDevice::WriteOther,
                                                    QFileDevice::ExeOther,  QFileDevice::ReadGroup,
                                                    QFileDevice::WriteGroup, QFileDevice::ExeGroup,
                                                    QFileDevice::ReadOwner, QFileDevice::WriteOwner,
                                                    QFileDevice::ExeOwner};
            const int octal[] = {04, 02, 01, 040, 020, 010, 0400, 0200, 0100};
            for (int i = 0; i < 9; ++i)
                if (modo & octal[i])
                    p |= bits[i];
            // Runs after the file is written and closed, so the mode under test is the file's
            // final one.
            QVERIFY(QFile::setPermissions(path, p));
        }
        // Receives the folder, not the file path; the file name quorvane.ini is looked up inside
        // it.
        const QString aviso = uTotal::avisoSenhaExposta(pasta.path());
        QCOMPARE(!aviso.isEmpty(), avisa);
        if (avisa) {
            QVERIFY(aviso.startsWith("Atenção, o arquivo \""));
            // The warning must name the file by its absolute path in the platform's native
            // separators.
            QVERIFY(aviso.contains(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
            QVERIFY(aviso.contains("chmod 600"));
            QVERIFY(!aviso.contains("segredo123"));  // the password itself is never shown
        }
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestSenhaExposta)
#include "test_senha_exposta.moc"

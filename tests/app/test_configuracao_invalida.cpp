// A damaged quorvane.ini is named with its line, and nothing of it applies.
#include "support/platform/TesteMain.h"
#include "app/uTotal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Table-driven check of the settings loader: each row writes one quorvane.ini into a fresh folder
// and loads it. The row then either checks the values applied, or checks the exact message naming
// the first bad line and that none of the file's settings took effect.
class TestConfiguracaoInvalida : public QObject
{
    Q_OBJECT

private slots:
    void linhas_data()
    {
        // The bytes are written to the file exactly as given, so CRLF endings, a BOM and bytes
        // that are not UTF-8 reach the loader untouched.
        QTest::addColumn<QByteArray>("conteudo");
        // When not empty, this is only the part that linhas splices into the fixed message,
        // between the file path and the closing sentence.
        QTest::addColumn<QString>("erro");  // empty: accepted
        // "; rede" after a boolean value is dropped, yet linhas expects Nome to keep "CÂMARA; A,
        // B" whole, so a semicolon inside that value is not taken as a comment.
        QTest::newRow("valida, com comentarios")
            << QByteArray("; estação\n[Conexao]\nModoRede=true   ; rede\nServidorRede=10.0.0.5\n"
                          "[Orgao]\nNome=CÂMARA; A, B\n")
            << QString();
        QTest::newRow("modo talvez") << QByteArray("[Conexao]\nModoRede=talvez\n")
                                     << "linha 2: ModoRede=talvez (use true ou false).";
        QTest::newRow("online sim") << QByteArray("[Conexao]\n\nModoOnline=sim\n")
                                    << "linha 3: ModoOnline=sim (use true ou false).";
        QTest::newRow("chave com erro") << QByteArray("[Conexao]\nModoRde=true\n")
                                        << "linha 2: chave desconhecida \"ModoRde\" em [Conexao].";
        QTest::newRow("lixo") << QByteArray("[Conexao]\nModoRede=true\n\x01\x02garbage\n")
                              << "linha 3: \"\x01\x02garbage\" não é chave=valor.";
        // An unclosed header is reported on its own line, before the key under it is read.
        QTest::newRow("secao aberta") << QByteArray("[Conexao\nModoRede=true\n")
                                      << "linha 1: seção mal escrita \"[Conexao\".";
        QTest::newRow("fora de secao") << QByteArray("ModoRede=true\n") << "linha 1: chave fora de uma seção.";
        QTest::newRow("copias por extenso") << QByteArray("[Conexao]\nModoRede=true\n[Copias]\nManter=sete\n")
                                            << "linha 4: Manter=sete (use um número de cópias a manter; 0 desliga a "
                                               "cópia do dia).";
        // The message quotes "Manter=-3" without "; nenhuma", so the comment is stripped before
        // the value is judged and quoted.
        QTest::newRow("copias negativas") << QByteArray("[Copias]\nManter=-3 ; nenhuma\n")
                                          << "linha 2: Manter=-3 (use um número de cópias a manter; 0 desliga a "
                                             "cópia do dia).";
        // A UTF-8 BOM plus CRLF endings must still load; "Manter=3" makes linhas also check
        // CopiasGuardadas.
        QTest::newRow("com BOM, como o Bloco de Notas grava")
            << QByteArray("\xEF\xBB\xBF[Conexao]\r\nModoRede=true\r\nServidorRede=10.0.0.5\r\n[Copias]\r\nManter=3\r\n")
            << QString();
        QTest::newRow("copias abc") << QByteArray("[Conexao]\nModoRede=true\n\n[Copias]\nManter=abc\n")
                                    << "linha 5: Manter=abc (use um número de cópias a manter; 0 desliga a "
                                       "cópia do dia).";
        QTest::newRow("copias vazia") << QByteArray("[Copias]\nManter=\n")
                                      << "linha 2: Manter= (use um número de cópias a manter; 0 desliga a cópia do dia).";
        QTest::newRow("chave desconhecida em Copias") << QByteArray("[Copias]\nGuardar=7\n")
                                                      << "linha 2: chave desconhecida \"Guardar\" em [Copias].";
        QTest::newRow("chave repetida em Orgao") << QByteArray("[Orgao]\nNome=X\nNOME=Y\n")
                                                 << "linha 3: chave \"NOME\" repetida em [Orgao] (já dada na linha 2).";
        // The accented "[Conexão]" is not folded to "[Conexao]"; the message lists the four
        // accepted sections.
        QTest::newRow("secao desconhecida") << QByteArray("[Conexao]\nModoRede=true\n[Conexão]\nServidorRede=x\n")
                                            << "linha 3: seção desconhecida \"[Conexão]\" (use [Conexao], [Orgao], "
                                               "[Programas] ou [Copias]).";
        QTest::newRow("chave repetida") << QByteArray("[Conexao]\nModoRede=true\nServidorRede=a\nservidorrede=b\n")
                                        << "linha 4: chave \"servidorrede\" repetida em [Conexao] (já dada na linha 3).";
        QTest::newRow("chave repetida em outra secao igual")
            << QByteArray("[Copias]\nManter=7\n[Conexao]\nModoRede=true\n[Copias]\nManter=0\n")
            << "linha 6: chave \"Manter\" repetida em [Copias] (já dada na linha 2).";
        // Bytes that are not UTF-8 reject the whole file, and this message carries no line number.
        QTest::newRow("binario") << QByteArray("[Conexao]\nSenha=\xff\xfe\n") << "não está em UTF-8.";
    }
    void linhas()
    {
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, erro);
        QTemporaryDir pasta;
        const QString path = QDir(pasta.path()).filePath("quorvane.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        f.close();
        // Run before every load; after a rejected file the checks below expect the defaults, so
        // nothing from earlier rows may show through.
        uTotal::inicializa();
        QString mensagem;
        const bool ok = uTotal::carregaConfiguracao(pasta.path(), &mensagem);
        // The return value alone must tell success: true exactly when the row expects no error.
        QCOMPARE(ok, erro.isEmpty());
        if (ok) {
            QVERIFY(uTotal::ModoRede);
            QCOMPARE(uTotal::ServidorRede, QString("10.0.0.5"));
            if (conteudo.contains("Manter=3"))
                QCOMPARE(uTotal::CopiasGuardadas, 3);
            if (conteudo.contains("[Orgao]"))
                QCOMPARE(uTotal::NomeOrgao, QString("CÂMARA; A, B"));
            return;
        }
        // Besides the row's own part, the message has a fixed prefix, the path in native
        // separators and a "\r" before the last sentence; changing any of them fails every
        // rejected row.
        QCOMPARE(mensagem, "Atenção, o arquivo de configuração \"" + QDir::toNativeSeparators(path) + "\" tem um erro, "
                               + erro + "\rO programa será encerrado sem abrir nenhum banco de dados; corrija o arquivo.");
        // Nothing of a damaged file applies.
        QVERIFY(!uTotal::ModoRede);
        QVERIFY(!uTotal::ModoOnline);
        // The only row with Senha is rejected for its encoding, so SenhaBanco must still be empty.
        QVERIFY(uTotal::SenhaBanco.isEmpty());
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestConfiguracaoInvalida)
#include "test_configuracao_invalida.moc"

#include "support/platform/TesteMain.h"
#include "app/Senhas.h"
#include "app/uTotal.h"
#include "support/Fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// The administration tool, run as a separate process as scripts run it.
class TestQuorvaneDb : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("QUORVANE.FDB")); }

    int tool(const QStringList &args, const QByteArray &input = {}, QByteArray *err = nullptr)
    {
        return testing::runProcess(QStringLiteral(QUORVANE_DB_TOOL), args, input, nullptr, err);
    }

    fb::ResultSet query(const QString &sql, const fb::Params &params = {})
    {
        fb::Connection c;
        fb::ConnectParams p;
        p.database = file();
        c.open(p);
        return c.select(sql, params);
    }

private slots:
    void initTestCase() { uTotal::inicializa(); }

    void createRefusesExistingAndReportsErrors()
    {
        QByteArray err;
        QCOMPARE(tool({QStringLiteral("create"), file()}, {}, &err), 0);
        QVERIFY(QFileInfo::exists(file()));
        QVERIFY(!QImage(dir.filePath(QStringLiteral("Limpa.JPG"))).isNull());  // placeholder picture
        const qint64 size = QFileInfo(file()).size();
        QVERIFY(tool({QStringLiteral("create"), file()}, {}, &err) != 0);
        QVERIFY(err.contains("quorvane-db:"));
        QCOMPARE(err.count('\n'), 1);  // one clear line
        QCOMPARE(QFileInfo(file()).size(), size);

        const QString nowhere = dir.filePath(QStringLiteral("missing-folder/X.FDB"));
        QVERIFY(tool({QStringLiteral("create"), nowhere}, {}, &err) != 0);
        QVERIFY(!QFileInfo::exists(nowhere));
        QVERIFY(tool({QStringLiteral("bogus")}, {}, &err) != 0);
        QVERIFY(tool({QStringLiteral("create")}, {}, &err) != 0);
    }

    void createOlder()
    {
        QTemporaryDir other;
        const QString older = other.filePath(QStringLiteral("OLD.FDB"));
        QCOMPARE(tool({QStringLiteral("create"), QStringLiteral("--older"), older}), 0);
        fb::Connection c;
        fb::ConnectParams p;
        p.database = older;
        c.open(p);
        QCOMPARE(c.select(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='REQUISICOES'"))
                     .at(0, 0).toInt(), 0);
    }

    void addUser()
    {
        const QStringList base = {QStringLiteral("add-user"), file(), QStringLiteral("--code"), QStringLiteral("7"),
                                  QStringLiteral("--name"), QStringLiteral("Ana Lúcia"), QStringLiteral("--cpf"),
                                  QStringLiteral("52998224725"), QStringLiteral("--level"),
                                  QStringLiteral("ADMINISTRADOR")};
        QCOMPARE(tool(base, "Segr3do!\n"), 0);
        const fb::ResultSet r = query(QStringLiteral("SELECT IDUSUARIO, USUARIO, CPF, SENHA, CONFIRMA, NIVEL FROM USUARIOS"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 0).toString(), QStringLiteral("0007"));
        QCOMPARE(r.at(0, 1).toString(), QStringLiteral("ANA LÚCIA"));
        QCOMPARE(r.at(0, 2).toString(), QStringLiteral("529.982.247-25"));
        const QString hash = r.at(0, 3).toString();
        QVERIFY(senhas::ehHash(hash));
        QVERIFY(!hash.contains(QStringLiteral("Segr3do")));
        QCOMPARE(r.at(0, 4).toString(), hash);
        QCOMPARE(senhas::verifica(hash, QStringLiteral("Segr3do!"), uTotal::DeslocamentoSenha), senhas::Resultado::Valida);
        QCOMPARE(senhas::verifica(hash, QStringLiteral("segr3do!"), uTotal::DeslocamentoSenha), senhas::Resultado::Invalida);
        QCOMPARE(uTotal::Desembaralha(r.at(0, 5).toString(), uTotal::DeslocamentoSenha), QStringLiteral("ADMINISTRADOR"));

        // Refusals: existing code, invalid CPF, unknown level, no password.
        struct Case { const char *what; QStringList args; QByteArray input; };
        QStringList badCpf = base;
        badCpf[3] = QStringLiteral("8");
        badCpf[7] = QStringLiteral("52998224726");
        QStringList badLevel = base;
        badLevel[3] = QStringLiteral("9");
        badLevel[9] = QStringLiteral("Administrador");
        QStringList badCode = base;
        badCode[3] = QStringLiteral("12345");
        const Case cases[] = {{"existing code", base, "x\n"},
                              {"invalid CPF", badCpf, "x\n"},
                              {"unknown level", badLevel, "x\n"},
                              {"five-digit code", badCode, "x\n"},
                              {"no password", QStringList(base).replaceInStrings(QStringLiteral("7"), QStringLiteral("6")), ""}};
        for (const Case &c : cases) {
            QByteArray err;
            QVERIFY2(tool(c.args, c.input, &err) != 0, c.what);
            QVERIFY2(err.startsWith("quorvane-db: ") && err.count('\n') == 1, c.what);
        }
        QCOMPARE(query(QStringLiteral("SELECT COUNT(*) FROM USUARIOS")).at(0, 0).toInt(), 1);
    }

    void demo()
    {
        QCOMPARE(tool({QStringLiteral("demo"), file()}), 0);
        const fb::ResultSet counts = query(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM ORGAO), (SELECT COUNT(*) FROM TIPOUNIDADE), (SELECT COUNT(*) FROM UNIDADES), "
            "(SELECT COUNT(*) FROM SETORES), (SELECT COUNT(*) FROM FORNECEDORES), (SELECT COUNT(*) FROM REQUISITANTES), "
            "(SELECT COUNT(*) FROM GRUPOSPRODUTOS), (SELECT COUNT(*) FROM PRODUTOS), (SELECT COUNT(*) FROM TIPOOPERACAO), "
            "(SELECT COUNT(*) FROM ENTRADAS), (SELECT COUNT(*) FROM ENTRADAS_ITENS), (SELECT COUNT(*) FROM SAIDAS), "
            "(SELECT COUNT(*) FROM SAIDAS_ITENS), (SELECT COUNT(*) FROM REQUISICOES) FROM RDB$DATABASE"));
        for (int i = 0; i < counts.columns.size(); ++i)
            QVERIFY2(counts.at(0, i).toInt() > 0, qPrintable(QString::number(i)));
        // Every taxpayer number of the sample is valid and punctuated.
        for (const QString &sql : {QStringLiteral("SELECT CPF, CNPJ FROM FORNECEDORES"),
                                   QStringLiteral("SELECT CPF, CNPJ FROM REQUISITANTES"),
                                   QStringLiteral("SELECT GESTOR_CPF, CNPJ FROM ORGAO")}) {
            for (const auto &row : query(sql).rows) {
                if (!row.at(0).isNull())
                    QVERIFY(uTotal::ValidaCPF(row.at(0).toString()) && row.at(0).toString().size() == 14);
                if (!row.at(1).isNull())
                    QVERIFY(uTotal::ValidaCNPJ(row.at(1).toString()) && row.at(1).toString().size() == 18);
            }
        }
        // The invoice totals are the database's sums of the lines.
        const fb::ResultSet mismatch = query(QStringLiteral(
            "SELECT COUNT(*) FROM ENTRADAS E WHERE E.N_TOTALNOTA <> "
            "(SELECT COALESCE(SUM(I.N_TOTAL), 0) FROM ENTRADAS_ITENS I WHERE I.I_REGISTRO = E.I_REGISTRO)"));
        QCOMPARE(mismatch.at(0, 0).toInt(), 0);
        QByteArray err;
        QVERIFY(tool({QStringLiteral("demo"), file()}, {}, &err) != 0);  // only into an empty database
        QVERIFY(err.contains("vazio"));
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestQuorvaneDb)
#include "test_quorvane_db.moc"

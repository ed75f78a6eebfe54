// The change history as the database keeps it: what each change writes,
// whoever makes it (the program's connection, isql-fb, a station's user), an
// old database brought up to date, a backup restored.
#include "support/platform/TesteMain.h"
#include "app/dmPrincipal.h"
#include "db/Concessao.h"
#include "db/Copias.h"
#include "db/Frm_AtualizarBanco.h"
#include "db/Historico.h"
#include "db/Schema.h"
#include "db/Usuarios.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QUuid>
#include <QtTest>

using fb::Value;

namespace {

// One history row as "TABELA|CHAVE|OP|ANTES|DEPOIS" (texts with their line
// breaks), in the order written.
QStringList linhas(fb::Connection &c, qint64 depoisDe = 0)
{
    QStringList out;
    for (const auto &r : c.select("SELECT TABELA, CHAVE, OPERACAO, B_ANTES, B_DEPOIS FROM HISTORICO "
                                  "WHERE I_HISTORICO > ? ORDER BY I_HISTORICO",
                                  {Value::integer(depoisDe)})
                             .rows)
        out << QStringList{r.at(0).toString(), r.at(1).toString(), r.at(2).toString(), r.at(3).toString(),
                           r.at(4).toString()}
                   .join('|');
    return out;
}

qint64 ultimo(fb::Connection &c)
{
    return c.select("SELECT COALESCE(MAX(I_HISTORICO), 0) FROM HISTORICO").at(0, 0).toInt();
}

int conta(fb::Connection &c, const QString &sql, const fb::Params &p = {})
{
    return int(c.select(sql, p).at(0, 0).toInt());
}

// The triggers of the history, by table, active ones only.
QStringList gatilhosAtivos(fb::Connection &c)
{
    QStringList out;
    for (const auto &r : c.select("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS "
                                  "WHERE RDB$TRIGGER_NAME STARTING WITH 'HIS_' AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0 "
                                  "ORDER BY 1")
                             .rows)
        out << r.at(0).toString() + ':' + r.at(1).toString();
    return out;
}

QStringList esperadosPara(QStringList tabelas)
{
    tabelas.sort();
    QStringList out;
    for (const QString &t : tabelas)
        out << t + ":HIS_" + t;
    return out;
}

// isql-fb on the embedded file (the program's connection closed meanwhile:
// the embedded engine holds the file for one process).
QString isql(testing::TestDatabase &db, const QByteArray &script)
{
    const QString arquivo = db.folder() + "/script.sql";
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(script) != script.size())
        qFatal("script não gravado");
    f.close();
    dmPrincipal->Close();
    QByteArray out, err;
    const int rc = testing::runProcess("isql-fb", {"-q", "-user", "SYSDBA", "-i", arquivo, db.path()}, {}, &out, &err);
    dmPrincipal->Open();
    return rc == 0 && err.isEmpty() ? QString() : QString::fromLocal8Bit(out + err) + " rc=" + QString::number(rc);
}

} // namespace

class TestHistorico : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    fb::Connection &c() { return db->connection(); }
    void exec(const QString &sql, const fb::Params &p = {}) { c().execute(sql, p); }

private slots:
    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        historico::defineUsuario(c(), "0007");
    }
    void cleanup() { db.reset(); }

    void estrutura()
    {
        auto r = c().select("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SUB_TYPE, 0), "
                            "COALESCE(F.RDB$CHARACTER_LENGTH, 0) FROM RDB$RELATION_FIELDS RF "
                            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                            "WHERE RF.RDB$RELATION_NAME = 'HISTORICO' ORDER BY RF.RDB$FIELD_POSITION");
        QStringList colunas;
        for (const auto &l : r.rows)
            colunas << QString("%1 %2/%3/%4").arg(l.at(0).toString()).arg(l.at(1).toInt()).arg(l.at(2).toInt())
                           .arg(l.at(3).toInt());
        // BIGINT 16, TIMESTAMP 35, VARCHAR 37, CHAR 14, BLOB 261 (sub-type 1 is text).
        QCOMPARE(colunas, (QStringList{"I_HISTORICO 16/0/0", "D_MOMENTO 35/0/0", "USUARIO 37/0/31",
                                       "ESTACAO 37/0/100", "TABELA 37/0/31", "CHAVE 37/0/100", "OPERACAO 14/0/1",
                                       "B_ANTES 261/1/0", "B_DEPOIS 261/1/0"}));
        QCOMPARE(conta(c(), "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_HISTORICO'"), 1);
        QStringList indices;
        for (const auto &l : c().select("SELECT TRIM(I.RDB$INDEX_NAME), LIST(TRIM(S.RDB$FIELD_NAME), ',') "
                                        "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                                        "WHERE I.RDB$RELATION_NAME = 'HISTORICO' GROUP BY 1 ORDER BY 2")
                                 .rows)
            indices << l.at(1).toString();
        indices.sort();
        QCOMPARE(indices, (QStringList{"D_MOMENTO", "I_HISTORICO", "TABELA,CHAVE"}));
        // One trigger on every table of the program, none on the history.
        QCOMPARE(gatilhosAtivos(c()), esperadosPara(schema::currentTables()));
        QCOMPARE(historico::tabelasRegistradas(c()).size(), schema::currentTables().size());
    }

    void porSql_data()
    {
        QTest::addColumn<QStringList>("preparo");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QStringList>("esperado");
        const QString forn = "INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO) VALUES ('000012', 'LOJA', 'F')";
        const QString ent = "INSERT INTO ENTRADAS (I_REGISTRO, D_DATA, N_TOTALNOTA) VALUES (15, '2026-03-05', 0)";
        QTest::newRow("inclusão") << QStringList{} << forn
                                  << QStringList{"FORNECEDORES|000012|I||IDFORNECEDOR: 000012\nFORNECEDOR: LOJA\nTIPO: F\n"};
        QTest::newRow("um campo alterado")
            << QStringList{forn} << "UPDATE FORNECEDORES SET FORNECEDOR = 'LOJA NOVA'"
            << QStringList{"FORNECEDORES|000012|A|FORNECEDOR: LOJA\n|FORNECEDOR: LOJA NOVA\n"};
        QTest::newRow("valores iguais") << QStringList{forn}
                                        << "UPDATE FORNECEDORES SET FORNECEDOR = 'LOJA', TIPO = 'F', CPF = NULL"
                                        << QStringList{};
        QTest::newRow("de vazio a preenchido")
            << QStringList{forn} << "UPDATE FORNECEDORES SET CPF = '529.982.247-25', TIPO = 'F'"
            << QStringList{"FORNECEDORES|000012|A|CPF: \n|CPF: 529.982.247-25\n"};
        QTest::newRow("de preenchido a vazio") << QStringList{forn} << "UPDATE FORNECEDORES SET FORNECEDOR = NULL"
                                               << QStringList{"FORNECEDORES|000012|A|FORNECEDOR: LOJA\n|FORNECEDOR: \n"};
        QTest::newRow("exclusão") << QStringList{forn} << "DELETE FROM FORNECEDORES"
                                  << QStringList{"FORNECEDORES|000012|E|IDFORNECEDOR: 000012\nFORNECEDOR: LOJA\nTIPO: F\n|"};
        QTest::newRow("data e decimal")
            << QStringList{} << ent
            << QStringList{"ENTRADAS|15|I||I_REGISTRO: 15\nD_DATA: 05/03/2026\nN_TOTALNOTA: 0,00\n"};
        // The line and, written by the totals trigger, its document's total.
        QTest::newRow("chave composta")
            << QStringList{ent}
            << "INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, N_QUANT, N_UNITARIO) VALUES (15, 3, 2, 1234.25)"
            << QStringList{"ENTRADAS|15|A|N_TOTALNOTA: 0,00\n|N_TOTALNOTA: 2468,50\n",
                           "ENTRADAS_ITENS|15/3|I||I_REGISTRO: 15\nI_ITEM: 3\nN_QUANT: 2,00\nN_UNITARIO: 1234,25\n"
                           "N_TOTAL: 2468,50\n"};
        QTest::newRow("senha") << QStringList{"INSERT INTO USUARIOS (IDUSUARIO, SENHA) VALUES ('0001', 'x')"}
                               << "UPDATE USUARIOS SET SENHA = 'y', USUARIO = 'ANA'"
                               << QStringList{"USUARIOS|0001|A|USUARIO: \nSENHA: (senha alterada)\n|"
                                              "USUARIO: ANA\nSENHA: (senha alterada)\n"};
        QTest::newRow("texto longo")
            << QStringList{"INSERT INTO REQUISICOES (I_REGISTRO, B_REQUISICAO) VALUES (4, 'UMA')"}
            << "UPDATE REQUISICOES SET B_REQUISICAO = 'DUAS' || ASCII_CHAR(10) || 'LINHAS'"
            << QStringList{"REQUISICOES|4|A|B_REQUISICAO: UMA\n|B_REQUISICAO: DUAS\nLINHAS\n"};
        QTest::newRow("texto longo igual")
            << QStringList{"INSERT INTO REQUISICOES (I_REGISTRO, B_REQUISICAO) VALUES (4, 'UMA')"}
            << "UPDATE REQUISICOES SET B_REQUISICAO = 'UMA'" << QStringList{};
    }
    void porSql()
    {
        QFETCH(QStringList, preparo);
        QFETCH(QString, comando);
        QFETCH(QStringList, esperado);
        for (const QString &s : preparo)
            exec(s);
        const qint64 antes = ultimo(c());
        exec(comando);
        QCOMPARE(linhas(c(), antes), esperado);
        for (const auto &r : c().select("SELECT USUARIO, ESTACAO, D_MOMENTO FROM HISTORICO WHERE I_HISTORICO > ?",
                                        {Value::integer(antes)})
                                 .rows) {
            QCOMPARE(r.at(0).toString(), QString("0007"));
            QCOMPARE(r.at(1).toString(), QString("LOCAL"));  // the embedded engine knows no client address
            QVERIFY(qAbs(QDateTime::fromString(r.at(2).toString(), Qt::ISODateWithMs)
                             .secsTo(QDateTime::currentDateTime())) < 300);
        }
    }

    void imagens()
    {
        const QByteArray vermelha("\xff\xd8 vermelha", 11), verde("\xff\xd8 verde", 8);
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, B_FOTO) VALUES (12, 'PAPEL', ?)", {Value::bytes(vermelha)});
        QCOMPARE(linhas(c()), QStringList{"PRODUTOS|12|I||I_PRODUTO: 12\nPRODUTO: PAPEL\nB_FOTO: (imagem alterada)\n"});
        qint64 n = ultimo(c());
        // The same bytes written again (every save of the window sends them) change nothing.
        exec("UPDATE PRODUTOS SET B_FOTO = ?, PRODUTO = 'PAPEL'", {Value::bytes(vermelha)});
        QCOMPARE(linhas(c(), n), QStringList{});
        exec("UPDATE PRODUTOS SET B_FOTO = ?", {Value::bytes(verde)});
        QCOMPARE(linhas(c(), n), QStringList{"PRODUTOS|12|A|B_FOTO: (imagem alterada)\n|B_FOTO: (imagem alterada)\n"});
        n = ultimo(c());
        exec("UPDATE PRODUTOS SET B_FOTO = NULL");
        QCOMPARE(linhas(c(), n), QStringList{"PRODUTOS|12|A|B_FOTO: (imagem alterada)\n|B_FOTO: \n"});
        // No picture bytes anywhere in the history.
        QCOMPARE(conta(c(), "SELECT COUNT(*) FROM HISTORICO WHERE B_ANTES CONTAINING 'vermelha' "
                            "OR B_DEPOIS CONTAINING 'verde'"),
                 0);
    }

    // Deleting a document: one row for it and one for each of its lines,
    // which the cascade deletes.
    void exclusaoEmCascata()
    {
        exec("INSERT INTO ENTRADAS (I_REGISTRO, N_TOTALNOTA) VALUES (15, 0)");
        for (int i = 1; i <= 3; ++i)
            exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, N_QUANT, N_UNITARIO) VALUES (15, ?, 1, 2)", {i});
        const qint64 n = ultimo(c());
        exec("DELETE FROM ENTRADAS WHERE I_REGISTRO = 15");
        QStringList exclusoes;
        for (const QString &l : linhas(c(), n))
            if (l.section('|', 2, 2) == "E")
                exclusoes << l.section('|', 0, 1);
        exclusoes.sort();
        QCOMPARE(exclusoes, (QStringList{"ENTRADAS_ITENS|15/1", "ENTRADAS_ITENS|15/2", "ENTRADAS_ITENS|15/3",
                                         "ENTRADAS|15"}));
        // Each with the whole row as it was.
        QCOMPARE(linhas(c(), n).filter("ENTRADAS_ITENS|15/2|E|").join(""),
                 QString("ENTRADAS_ITENS|15/2|E|I_REGISTRO: 15\nI_ITEM: 2\nN_QUANT: 1,00\nN_UNITARIO: 2,00\nN_TOTAL: 2,00\n|"));
    }

    // Changes from outside the program are recorded too: under the program's
    // user code when the session names it, else under the database user.
    void isqlFb_data()
    {
        QTest::addColumn<QByteArray>("antes");
        QTest::addColumn<QString>("usuario");
        QTest::newRow("sem a variável") << QByteArray() << "SYSDBA";
        QTest::newRow("com a variável")
            << QByteArray("SELECT RDB$SET_CONTEXT('USER_SESSION', 'QUORVANE_USUARIO', '0042') FROM RDB$DATABASE;\n")
            << "0042";
    }
    void isqlFb()
    {
        QFETCH(QByteArray, antes);
        QFETCH(QString, usuario);
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (3, 'COMPRA')");
        const qint64 n = ultimo(c());
        const QString falha = isql(*db, antes + "UPDATE TIPOOPERACAO SET TIPO = 'DOACAO' WHERE I_TIPO = 3;\n"
                                                "DELETE FROM TIPOOPERACAO WHERE I_TIPO = 3;\nCOMMIT;\n");
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        QCOMPARE(linhas(c(), n), (QStringList{"TIPOOPERACAO|3|A|TIPO: COMPRA\n|TIPO: DOACAO\n",
                                              "TIPOOPERACAO|3|E|I_TIPO: 3\nTIPO: DOACAO\n|"}));
        QCOMPARE(c().select("SELECT DISTINCT USUARIO FROM HISTORICO WHERE I_HISTORICO > ?", {Value::integer(n)})
                     .at(0, 0)
                     .toString(),
                 usuario);
    }

    // Not even the database's owner changes a recorded row.
    void historicoSoSeLe()
    {
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (3, 'COMPRA')");
        QVERIFY_THROWS_EXCEPTION(fb::Error, exec("DELETE FROM HISTORICO"));
        QVERIFY_THROWS_EXCEPTION(fb::Error, exec("UPDATE HISTORICO SET USUARIO = 'X'"));
        QCOMPARE(conta(c(), "SELECT COUNT(*) FROM HISTORICO WHERE USUARIO = '0007'"), 1);
    }

    // An old database brought up to date gets the history; run again it
    // covers a table added since.
    void atualizacaoDeBancoAntigo()
    {
        db.reset();  // one data module at a time: the old one would take the new one's place with it
        db = std::make_unique<testing::TestDatabase>(testing::TestDatabase::Options::Older);
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')");
        QCOMPARE(gatilhosAtivos(c()), QStringList{});
        testing::ScriptedMessages msgs;
        {
            TFrm_AtualizarBanco w;
            QTest::mouseClick(w.FBAtualiza, Qt::LeftButton);
            QCOMPARE(w.Gauge1->value(), w.Gauge1->maximum());
            QCOMPARE(gatilhosAtivos(c()), esperadosPara(schema::currentTables()));
            QTest::mouseClick(w.FBAtualiza, Qt::LeftButton);  // again: the same objects, once each
            QCOMPARE(gatilhosAtivos(c()), esperadosPara(schema::currentTables()));
        }
        QVERIFY(msgs.boxes.isEmpty());
        historico::defineUsuario(c(), "0003");
        exec("UPDATE TIPOOPERACAO SET TIPO = 'DOACAO'");
        exec("INSERT INTO REQUISICOES (I_REGISTRO, D_DATA) VALUES (1, '2026-12-01')");
        QCOMPARE(linhas(c()), (QStringList{"TIPOOPERACAO|1|A|TIPO: COMPRA\n|TIPO: DOACAO\n",
                                           "REQUISICOES|1|I||I_REGISTRO: 1\nD_DATA: 01/12/2026\n"}));

        exec("CREATE TABLE NOVA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))");
        {
            TFrm_AtualizarBanco w;
            QTest::mouseClick(w.FBAtualiza, Qt::LeftButton);
        }
        QCOMPARE(gatilhosAtivos(c()), esperadosPara(schema::currentTables() << "NOVA"));
        const qint64 n = ultimo(c());
        exec("INSERT INTO NOVA (ID, NOME) VALUES (9, 'X')");
        QCOMPARE(linhas(c(), n), QStringList{"NOVA|9|I||ID: 9\nNOME: X\n"});
    }

    void copiaERestauracaoGuardam()
    {
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')");
        exec("UPDATE TIPOOPERACAO SET TIPO = 'DOACAO'");
        exec("DELETE FROM TIPOOPERACAO");
        // A copy is restored only when someone can administer it afterwards.
        usuarios::adiciona(c(), "1", "ADMIN", "52998224725", "a", "ADMINISTRADOR");
        const QString todas = "SELECT I_HISTORICO, D_MOMENTO, USUARIO, ESTACAO, TABELA, CHAVE, OPERACAO, B_ANTES, "
                              "B_DEPOIS FROM HISTORICO ORDER BY I_HISTORICO";
        const fb::ResultSet original = c().select(todas);
        QCOMPARE(original.size(), 4);
        const QString copia = db->folder() + "/copia.fbk";
        copias::faz(db->params(), copia);
        const QString restaurado = copias::restaura(copia, db->path());
        fb::Connection r;
        fb::ConnectParams p = db->params();
        p.database = restaurado;
        r.open(p);
        const fb::ResultSet lido = r.select(todas);
        QCOMPARE(lido.rows, original.rows);
        // Its triggers and their rights came along: the restored file records too.
        historico::defineUsuario(r, "0009");
        r.execute("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (2, 'X')");
        QCOMPARE(linhas(r, original.rows.last().at(0).toInt()), QStringList{"TIPOOPERACAO|2|I||I_TIPO: 2\nTIPO: X\n"});
        QCOMPARE(gatilhosAtivos(r), esperadosPara(schema::currentTables()));
    }

    // The numbers come in blocks per session: two stations writing in turns,
    // and a session whose block variables were changed by hand (text, a
    // number already taken, a block too large), still get every change
    // recorded once, each under a number of its own.
    void numerosEmBlocos()
    {
        auto outra = db->secondStation();
        historico::defineUsuario(*outra, "0008");
        int i = 0;
        auto muda = [&](int vezes) {
            for (int k = 0; k < vezes; ++k, ++i) {
                fb::Connection &quem = i % 2 ? *outra : c();
                quem.execute("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (?, 'T')", {Value::integer(i)});
            }
        };
        auto forja = [&](const QString &proximo, const QString &fim) {
            c().defineSessao("SELECT RDB$SET_CONTEXT('USER_SESSION', ?, ?) FROM RDB$DATABASE",
                             {Value(historico::VariavelProximo), Value(proximo)});
            c().defineSessao("SELECT RDB$SET_CONTEXT('USER_SESSION', ?, ?) FROM RDB$DATABASE",
                             {Value(historico::VariavelFimBloco), Value(fim)});
        };
        muda(5);
        forja("abc", "xyz");
        muda(6);
        const qint64 usado = ultimo(c()) - 1;
        forja(QString::number(usado), QString::number(usado + 5));
        muda(6);
        forja("1", "1000000");
        muda(6 + 2 * historico::BlocoNumeros);  // past the end of a block on each station
        QCOMPARE(conta(c(), "SELECT COUNT(*) FROM HISTORICO WHERE TABELA = 'TIPOOPERACAO'"), i);
        QCOMPARE(conta(c(), "SELECT COUNT(DISTINCT CHAVE) FROM HISTORICO WHERE TABELA = 'TIPOOPERACAO'"), i);
        QCOMPARE(conta(c(), "SELECT COUNT(DISTINCT I_HISTORICO) FROM HISTORICO"),
                 conta(c(), "SELECT COUNT(*) FROM HISTORICO"));
        // Each station's own numbers follow the order of its changes.
        for (int estacao : {0, 1}) {
            QStringList esperado, lido;
            for (int k = 0; k < i; ++k)
                if (k % 2 == estacao)
                    esperado << QString::number(k);
            for (const auto &r : c().select("SELECT CHAVE FROM HISTORICO WHERE TABELA = 'TIPOOPERACAO' AND USUARIO = ? "
                                            "ORDER BY I_HISTORICO",
                                            {Value(estacao ? QString("0008") : QString("0007"))})
                                     .rows)
                lido << r.at(0).toString();
            QCOMPARE(lido, esperado);
        }
    }

    void semVariavelOUsuarioDoBanco()
    {
        historico::defineUsuario(c(), QString());
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')");
        QCOMPARE(c().select("SELECT USUARIO FROM HISTORICO").at(0, 0).toString(), QString("SYSDBA"));
    }
};

QUORVANE_TEST_MAIN(TestHistorico)
#include "test_historico.moc"

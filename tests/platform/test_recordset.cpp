/*
 * Tests RecordSet against a fresh platform database for each test. Each test builds a RecordSet
 * from a SQL command, and for writable sets also a target table and field definitions. It then
 * sets parameters, opens the set, edits rows in memory and sends the cached changes with aplica,
 * checking the table through the connection's select. secondStation plays a concurrent user who
 * changes rows between our read and our write. Data-driven tests pair each _data function with the
 * test of the same name through QFETCH.
 */
#include "support/platform/TesteMain.h"
#include "platform/data/RecordSet.h"
#include "support/platform/BancoPlataforma.h"

#include <QtTest>

using dados::Campo;
using dados::Estado;
using dados::RecordSet;
using fb::Value;

// Each private slot is a Qt Test function; init and cleanup wrap every one of them, so no test
// sees rows left by another.
class TestRecordSet : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::BancoPlataforma> db;

    // Sets up the writable TIPOUNIDADE set shared by several tests: it reads one row chosen by the
    // :UM parameter and writes back to TIPOUNIDADE with IDTIPO as the only key.
    void tiposUnidade(RecordSet &rs)
    {
        // The command is passed as a list of lines; the :UM placeholder is what parametros() later
        // reports as the parameter "UM".
        rs.setComandoSQL(QStringList{"SELECT", " A.IDTIPO,", " A.TIPO,", " A.DIGITADO,", " A.ALTERADO", "FROM",
                                     " TIPOUNIDADE A", "WHERE", " A.IDTIPO=:UM"});
        // setTabela names the table that aplica writes to; a set with no table is only read in
        // these tests.
        rs.setTabela("TIPOUNIDADE");
        // comoChave marks IDTIPO as the key, so updates and deletes find the stored row by IDTIPO
        // alone.
        rs.defineCampos({Campo::texto("IDTIPO", 2).comoChave(), Campo::texto("TIPO", 100),
                         Campo::texto("DIGITADO", 100), Campo::texto("ALTERADO", 100)});
    }

    // Builds two SAIDAS documents of operation type 1, each with items 1 and 2 of product 1,
    // quantity 1, giving four SAIDAS_ITENS rows.
    void exec3()
    {
        auto &c = db->connection();
        c.execute("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'SAIDA')");
        c.execute("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO) VALUES (1, 1)");
        c.execute("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO) VALUES (2, 1)");
        // The ? placeholders are bound in order, reg then item.
        for (int reg = 1; reg <= 2; ++reg)
            for (int item = 1; item <= 2; ++item)
                c.execute("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (?, ?, 1, 1)",
                          {Value(reg), Value(item)});
    }

    // Returns the first column of the first row as an int, so it is meant for single-value queries
    // such as COUNT(*); p defaults to no parameters.
    int contaLinhas(const QString &sql, const fb::Params &p = {})
    {
        return int(db->connection().select(sql, p).at(0, 0).toInt());
    }

private slots:
    void init() { db = std::make_unique<testing::BancoPlataforma>(); }
    void cleanup() { db.reset(); }

    // A parameter set by name selects the row, and reopening with a new value reads again.
    void parametroLeUmRegistroPelaChave()
    {
        db->connection().execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'SECRETARIA')");
        db->connection().execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('02', 'ESCOLA')");
        RecordSet rs("cdsDados");
        tiposUnidade(rs);
        // The parameter name comes from :UM in the command, without the colon.
        QCOMPARE(rs.parametros(), QStringList{"UM"});
        rs.setParametro("UM", Value("02"));
        rs.abre();
        QCOMPARE(rs.estado(), Estado::Navegando);
        QCOMPARE(rs.quantidade(), 1);
        QCOMPARE(rs.texto("TIPO"), QString("ESCOLA"));
        // No row has key '07', so reopening leaves the set empty.
        rs.setParametro("UM", Value("07"));
        rs.abre();
        QVERIFY(rs.vazio());
        // A value that looks like SQL is just a value.
        rs.setParametro("UM", Value("'1"));
        rs.abre();
        QVERIFY(rs.vazio());
    }

    // Each row names a field and its expected display text: the "000" and "000000" formats
    // zero-pad integers to that width, decimals group thousands with "." and use "," for cents,
    // and dates show as day/month/year.
    void formatosDeExibicao_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("inteiro 000") << "I_TIPO" << "007";
        QTest::newRow("inteiro 000000") << "I_REGISTRO" << "000042";
        QTest::newRow("decimal") << "N_TOTALNOTA" << "1.234.567,89";
        QTest::newRow("data") << "D_DATA" << "05/03/2024";
    }
    // Value::decimal takes cents: 123456789 cents displays as 1.234.567,89.
    void formatosDeExibicao()
    {
        QFETCH(QString, campo);
        QFETCH(QString, esperado);
        db->connection().execute("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, N_TOTALNOTA) VALUES (?, ?, ?, ?)",
                                 {Value(42), Value(7), Value(QDate(2024, 3, 5)), Value::decimal(123456789)});
        RecordSet rs("cdsDados");
        rs.setComandoSQL("SELECT A.I_REGISTRO, A.I_TIPO, A.D_DATA, A.N_TOTALNOTA FROM ENTRADAS A WHERE A.I_REGISTRO=:UM");
        rs.defineCampos({Campo::inteiro("I_REGISTRO", "000000").comoChave(), Campo::inteiro("I_TIPO", "000"),
                         Campo::data("D_DATA"), Campo::decimal("N_TOTALNOTA")});
        rs.setParametro("UM", Value("42"));  // assigned as text, as the windows do
        rs.abre();
        QCOMPARE(rs.textoExibicao(campo), esperado);
    }

    // Insert, update and delete are each cached in memory by grava or exclui and only reach the
    // table when aplica runs.
    void incluiAlteraExcluiPelaChave()
    {
        RecordSet rs("cdsDados");
        tiposUnidade(rs);
        rs.setParametro("UM", Value("01"));
        rs.abre();
        // adiciona appends a new row and enters Inserindo; grava returns to Navegando but keeps
        // the insert pending.
        rs.adiciona();
        QCOMPARE(rs.estado(), Estado::Inserindo);
        rs.setValor("IDTIPO", Value("01"));
        rs.setValor("TIPO", Value("SECRETARIA"));
        rs.grava();
        QCOMPARE(rs.estado(), Estado::Navegando);
        QCOMPARE(contaLinhas("SELECT COUNT(*) FROM TIPOUNIDADE"), 0);  // cached until applied
        // aplica returns how many changes were refused; 0 means every cached change was written.
        QCOMPARE(rs.aplica(0), 0);
        QCOMPARE(contaLinhas("SELECT COUNT(*) FROM TIPOUNIDADE WHERE TIPO = 'SECRETARIA'"), 1);

        // Another station changes the name; ours changes the stamp only: the
        // update names the key alone and writes what this station changed.
        auto outra = db->secondStation();
        outra->execute("UPDATE TIPOUNIDADE SET TIPO = 'OUTRO' WHERE IDTIPO = '01'");
        rs.edita();
        rs.setValor("TIPO", Value("ESCOLA"));
        rs.grava();
        QCOMPARE(rs.aplica(0), 0);
        // The other station's 'OUTRO' is overwritten, so this update carried no check against the
        // value that was read.
        QCOMPARE(db->connection().select("SELECT TIPO FROM TIPOUNIDADE").at(0, 0).toString(), QString("ESCOLA"));

        // exclui removes the row from the set at once and caches the delete until aplica.
        rs.exclui();
        QVERIFY(rs.vazio());
        QCOMPARE(rs.aplica(0), 0);
        QCOMPARE(contaLinhas("SELECT COUNT(*) FROM TIPOUNIDADE"), 0);
    }

    // cancela drops the current edit or insertion without touching earlier cached changes.
    void cancelaRestauraValores()
    {
        db->connection().execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'A')");
        RecordSet rs("cdsDados");
        tiposUnidade(rs);
        rs.setParametro("UM", Value("01"));
        rs.abre();
        rs.edita();
        rs.setValor("TIPO", Value("B"));
        // Cancelling an edit restores the values read, and no change is left pending.
        rs.cancela();
        QCOMPARE(rs.texto("TIPO"), QString("A"));
        QVERIFY(!rs.temAlteracoes());
        rs.adiciona();
        QCOMPARE(rs.quantidade(), 2);
        // Cancelling an insertion removes the appended row and returns to the row that was read.
        rs.cancela();
        QCOMPARE(rs.quantidade(), 1);
        QCOMPARE(rs.texto("IDTIPO"), QString("01"));
    }

    // The other station stores key '01' after our grava but before our aplica, so our insert of
    // the same key is refused.
    void chaveDuplicadaDeOutraEstacaoERecusada()
    {
        RecordSet rs("cdsDados");
        tiposUnidade(rs);
        rs.setParametro("UM", Value("01"));
        rs.abre();
        rs.adiciona();
        rs.setValor("IDTIPO", Value("01"));
        rs.setValor("TIPO", Value("MEU"));
        rs.grava();
        auto outra = db->secondStation();
        outra->execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'DELA')");
        // One refusal against a limit of 0: aplica returns 1 and the table keeps the other
        // station's row.
        QCOMPARE(rs.aplica(0), 1);
        QVERIFY(rs.temAlteracoes());  // the refused change stays cached
        QCOMPARE(db->connection().select("SELECT TIPO FROM TIPOUNIDADE").at(0, 0).toString(), QString("DELA"));
        // cancelaAlteracoes drops every cached change; the set was opened with no '01' row, so it
        // ends empty.
        rs.cancelaAlteracoes();
        QVERIFY(rs.vazio());
        QVERIFY(!rs.temAlteracoes());
    }

    // Trace: three inserts "01", "05" and "07", where "05" is already stored. With maxErros 0, the
    // one refusal is over the limit, so the table keeps only its original row and all three
    // changes stay pending. With 1 or -1 (no limit), "01" and "07" are written and only "05"
    // stays.
    void limiteDeRecusas_data()
    {
        QTest::addColumn<int>("maxErros");
        QTest::addColumn<int>("recusadas");
        QTest::addColumn<int>("gravadas");   // rows of the table afterwards
        QTest::addColumn<int>("pendentes");  // changes still cached
        // Three new rows, one of them ("05") already stored.
        QTest::newRow("nenhuma tolerada") << 0 << 1 << 1 << 3;
        QTest::newRow("uma tolerada") << 1 << 1 << 3 << 1;
        QTest::newRow("sem limite") << -1 << 1 << 3 << 1;
    }
    void limiteDeRecusas()
    {
        QFETCH(int, maxErros);
        QFETCH(int, recusadas);
        QFETCH(int, gravadas);
        QFETCH(int, pendentes);
        db->connection().execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('05', 'X')");
        RecordSet rs("cdsDados");
        tiposUnidade(rs);
        // Replaces the command with one that finds no row, so the set opens empty with no
        // parameter to set.
        rs.setComandoSQL("SELECT IDTIPO, TIPO, DIGITADO, ALTERADO FROM TIPOUNIDADE WHERE IDTIPO = '00'");
        rs.abre();
        // Only IDTIPO is given a value; grava accepts each of these rows.
        for (const char *codigo : {"01", "05", "07"}) {
            rs.adiciona();
            rs.setValor("IDTIPO", Value(codigo));
            rs.grava();
        }
        // The second aplica below retries just the pending changes, so the table reaches 3 rows in
        // every data row.
        QCOMPARE(rs.aplica(maxErros), recusadas);
        QCOMPARE(contaLinhas("SELECT COUNT(*) FROM TIPOUNIDADE"), gravadas);
        QCOMPARE(rs.alteracoesPendentes(), pendentes);
        // Applying again writes nothing twice: only the refused row is tried.
        QCOMPARE(rs.aplica(-1), 1);
        QCOMPARE(contaLinhas("SELECT COUNT(*) FROM TIPOUNIDADE"), 3);
    }

    // Reading back the current row only: what the database made of it shows,
    // the other rows stay as read, a row the table lost leaves.
    void releLinhaAtualSoAQueMudou()
    {
        // The trigger upper-cases TIPO and appends '!' on every insert and update, so each 'x' is
        // stored as 'X!'.
        auto &c = db->connection();
        c.execute("CREATE TRIGGER TU_MAIUSCULO FOR TIPOUNIDADE BEFORE INSERT OR UPDATE AS "
                  "BEGIN NEW.TIPO = UPPER(NEW.TIPO) || '!'; END");
        for (const char *id : {"01", "02", "03"})
            c.execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES (?, 'x')", {Value(id)});
        RecordSet rs("cdsDados");
        tiposUnidade(rs);
        // Ordered by IDTIPO, row indexes 0, 1 and 2 hold '01', '02' and '03'.
        rs.setComandoSQL("SELECT A.IDTIPO, A.TIPO, A.DIGITADO, A.ALTERADO FROM TIPOUNIDADE A ORDER BY A.IDTIPO");
        rs.abre();
        auto outra = db->secondStation();
        // Changes row '02' behind our back; the later re-read of row 0 must leave row 1 as first
        // read.
        outra->execute("UPDATE TIPOUNIDADE SET TIPO = 'da outra' WHERE IDTIPO = '02'");
        rs.vaiPara(0);
        // aplica is called while still editing, without grava, and the edit still reaches the
        // table, as the re-read shows.
        rs.edita();
        rs.setValor("TIPO", Value("escola"));
        QCOMPARE(rs.aplica(0), 0);
        // Re-reads only the current row, looked up by the named field IDTIPO.
        rs.releLinhaAtual("IDTIPO");
        QCOMPARE(rs.quantidade(), 3);
        QCOMPARE(rs.linha(), 0);
        // "escola" went through the trigger: UPPER gives ESCOLA, then '!' is appended.
        QCOMPARE(rs.texto("TIPO"), QString("ESCOLA!"));
        // Row 1 still shows 'X!', not the other station's 'da outra'.
        QCOMPARE(rs.textoNaLinha(1, 1), QString("X!"));
        outra->execute("DELETE FROM TIPOUNIDADE WHERE IDTIPO = '03'");
        rs.vaiPara(2);
        // Row '03' no longer exists, so the re-read drops it: 2 rows remain and the current row
        // moves to index 1, which holds '02'.
        rs.releLinhaAtual("IDTIPO");
        QCOMPARE(rs.quantidade(), 2);
        QCOMPARE(rs.linha(), 1);
        QCOMPARE(rs.texto("IDTIPO"), QString("02"));
    }

    // The other station deletes the row first, so our cached delete finds nothing and aplica
    // counts it as one refusal.
    void exclusaoDeRegistroJaExcluidoContaComoRecusa()
    {
        db->connection().execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES ('01', 'A')");
        RecordSet rs("cdsDados");
        tiposUnidade(rs);
        rs.setParametro("UM", Value("01"));
        rs.abre();
        db->secondStation()->execute("DELETE FROM TIPOUNIDADE");
        rs.exclui();
        QCOMPARE(rs.aplica(0), 1);
        // Cancelling the refused delete puts the row back into the set with the values it was read
        // with.
        rs.cancelaAlteracoes();
        QCOMPARE(rs.quantidade(), 1);  // the record comes back
        QCOMPARE(rs.texto("TIPO"), QString("A"));
    }

    // Checks that a field handler may rewrite its own field, and the order of the insert, edit and
    // before-save handlers.
    void eventosNaOrdemEManipuladorQueReescreveOCampo()
    {
        RecordSet rs("cdsDados");
        tiposUnidade(rs);
        rs.setParametro("UM", Value("01"));
        rs.abre();
        QStringList ordem;
        int chamadas = 0;
        // Pads IDTIPO to two digits with leading zeros; the write it makes fires the handler
        // again.
        rs.aoAlterar("IDTIPO", [&](RecordSet &r) {
            ++chamadas;
            QString t = r.texto("IDTIPO");
            if (t.size() < 2)
                r.setValor("IDTIPO", Value(t.rightJustified(2, '0')));
        });
        // Trace: setting "7" calls the handler, which writes "07"; that write calls it once more,
        // and since "07" needs no padding it stops, so chamadas is 2.
        rs.depoisInserir([&](RecordSet &r) {
            ordem << "depoisInserir";
            r.setValor("IDTIPO", Value("7"));
        });
        rs.depoisEditar([&](RecordSet &) { ordem << "depoisEditar"; });
        // nomeEstado gives the state names as lowercase text, as the expected list shows.
        rs.antesGravar([&](RecordSet &r) { ordem << QString("antesGravar:") + dados::nomeEstado(r.estado()); });
        rs.adiciona();
        QCOMPARE(rs.texto("IDTIPO"), QString("07"));
        QCOMPARE(chamadas, 2);
        // An empty Value reads as "" here, which the handler pads to "00".
        rs.setValor("IDTIPO", Value());  // emptied: all zeros
        QCOMPARE(rs.texto("IDTIPO"), QString("00"));
        rs.setValor("IDTIPO", Value("7"));
        rs.grava();
        // edita fires depoisEditar and the next grava fires antesGravar in Editando; grava from
        // Inserindo fired it in Inserindo.
        rs.edita();
        rs.grava();
        QCOMPARE(ordem, (QStringList{"depoisInserir", "antesGravar:inserindo", "depoisEditar", "antesGravar:editando"}));
    }

    // Each row writes a value equal to the field's current one; the handler must still run.
    void atribuirOMesmoValorDisparaOManipulador_data()
    {
        QTest::addColumn<Value>("antes");
        QTest::addColumn<Value>("escrito");
        QTest::addColumn<QString>("esperado");
        // Trace "vazio sobre vazio": writing empty over empty calls the handler, which writes "00"
        // and runs once more; "igual" gives "3", then "03".
        QTest::newRow("vazio sobre vazio") << Value() << Value() << "00";
        QTest::newRow("texto vazio sobre vazio") << Value() << Value("") << "00";
        QTest::newRow("igual") << Value("3") << Value("3") << "03";
    }
    void atribuirOMesmoValorDisparaOManipulador()
    {
        QFETCH(Value, antes);
        QFETCH(Value, escrito);
        QFETCH(QString, esperado);
        RecordSet rs("cdsDados");
        tiposUnidade(rs);
        rs.abre();
        rs.adiciona();
        rs.setValor("IDTIPO", antes);
        int chamadas = 0;
        // The handler is registered after the first write, so only the write of escrito and its
        // completion are counted.
        rs.aoAlterar("IDTIPO", [&](RecordSet &r) {
            ++chamadas;
            const QString t = r.texto("IDTIPO");
            if (t.size() < 2)
                r.setValor("IDTIPO", Value(t.rightJustified(2, '0')));
        });
        rs.setValor("IDTIPO", escrito);
        QCOMPARE(rs.texto("IDTIPO"), esperado);
        QCOMPARE(chamadas, 2);  // once for the write, once for the completion
    }

    // A new row with no values set cannot be saved: grava throws dados::Erro and the set stays in
    // Inserindo.
    void campoObrigatorioVazioImpedeGravar()
    {
        RecordSet rs("cdsDados");
        tiposUnidade(rs);
        rs.abre();
        rs.adiciona();
        QVERIFY_THROWS_EXCEPTION(dados::Erro, rs.grava());
        QCOMPARE(rs.estado(), Estado::Inserindo);
    }

    // In every row the search lands on the first row, in sort order, not below the value searched
    // for, or on the last row when none is. Text "5" sorts after "05", so it reaches "50"; integer
    // 6 reaches 50; an empty integer search stays on the first row.
    void buscaPeloMaisProximo_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("procura");
        QTest::addColumn<QString>("esperado");  // IDTIPO of the row found
        QTest::newRow("texto 5 vai a 50") << "IDTIPO" << "5" << "50";
        QTest::newRow("texto 05") << "IDTIPO" << "05" << "05";
        QTest::newRow("texto alem do fim fica no ultimo") << "IDTIPO" << "99" << "70";
        QTest::newRow("nome") << "TIPO" << "ES" << "05";
        QTest::newRow("nome acentuado") << "TIPO" << "ÉD" << "70";
        QTest::newRow("inteiro 5") << "N" << "5" << "05";
        QTest::newRow("inteiro 6") << "N" << "6" << "50";
        QTest::newRow("inteiro vazio") << "N" << "" << "01";
    }
    void buscaPeloMaisProximo()
    {
        QFETCH(QString, campo);
        QFETCH(QString, procura);
        QFETCH(QString, esperado);
        for (auto [id, nome] : {std::pair{"01", "SECRETARIA"}, {"05", "ESCOLA"}, {"50", "POSTO"}, {"70", "ÉDEN"}})
            db->connection().execute("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO) VALUES (?, ?)", {Value(id), Value(nome)});
        RecordSet rs("cdsPesquisa");
        // No defineCampos: the fields come from the query's columns, so TIPO is text and N is an
        // integer for the same rows.
        rs.setComandoSQL("SELECT A.IDTIPO, UPPER(A.TIPO) AS TIPO, CAST(A.IDTIPO AS INTEGER) AS N FROM TIPOUNIDADE A ORDER BY A.IDTIPO");
        rs.abre();
        rs.ordenaPor(campo);
        rs.localizaProximo(procura);
        QCOMPARE(rs.texto("IDTIPO"), esperado);
    }

    // Searching with text that is not a number on an integer-sorted column throws dados::Erro
    // rather than moving.
    void buscaIncompativelComOCampo()
    {
        db->connection().execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'A')");
        RecordSet rs("cdsPesquisa");
        rs.setComandoSQL("SELECT A.I_GRUPO, A.GRUPO FROM GRUPOSPRODUTOS A");
        rs.abre();
        rs.ordenaPor("I_GRUPO");
        QVERIFY_THROWS_EXCEPTION(dados::Erro, rs.localizaProximo("A"));
    }

    // Typed amounts: "." groups thousands, "," marks the cents, as shown.
    void textoDigitadoEmCampoNumerico_data()
    {
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<qint64>("esperado");  // cents (decimal) or the integer; -1: refused
        QTest::addColumn<QString>("mensagem");  // part of the refusal
        // These are the beginnings of the two refusal texts; the test checks only that the error
        // text starts with one of them.
        const QString invalido = "Atenção, valor inválido: ";
        const QString grande = "Atenção, procedimento cancelado! Valor maior que o permitido (15 dígitos).";
        // Trace: "1.500" is one thousand five hundred, 150000 cents; "1,5" has one decimal place
        // and gives 150 cents.
        QTest::newRow("milhar") << true << "1.500" << 150000LL << "";
        QTest::newRow("milhões") << true << "1.000.000" << 100000000LL << "";
        QTest::newRow("milhar e centavos") << true << "1.500,00" << 150000LL << "";
        QTest::newRow("um centavo") << true << "0,01" << 1LL << "";
        QTest::newRow("uma casa") << true << "1,5" << 150LL << "";
        QTest::newRow("sem parte inteira") << true << ",5" << 50LL << "";
        QTest::newRow("sem separadores") << true << " 1500 " << 150000LL << "";
        QTest::newRow("negativo") << true << "-2.000,10" << -200010LL << "";
        // After the first ".", every group must have exactly three digits, and a group may not
        // follow a lone leading zero.
        QTest::newRow("grupo curto") << true << "1.50" << -1LL << invalido;
        QTest::newRow("grupo torto") << true << "1.50.0" << -1LL << invalido;
        QTest::newRow("grupo longo") << true << "1.5000" << -1LL << invalido;
        QTest::newRow("zero agrupado") << true << "0.500" << -1LL << invalido;
        QTest::newRow("ponto no fim") << true << "1." << -1LL << invalido;
        QTest::newRow("ponto no início") << true << ".500" << -1LL << invalido;
        QTest::newRow("duas vírgulas") << true << "1,2,3" << -1LL << invalido;
        // At most two decimal places are accepted, even when the extra digit is a zero.
        QTest::newRow("três casas") << true << "30,555" << -1LL << invalido;
        QTest::newRow("três casas de zeros") << true << "1,500" << -1LL << invalido;
        QTest::newRow("vírgula sem casas") << true << "1," << -1LL << invalido;
        QTest::newRow("letra") << true << "12O" << -1LL << invalido;
        QTest::newRow("espaço no meio") << true << "1 500" << -1LL << invalido;
        // The limit is 15 digits counted in cents: 9.999.999.999.999,99 is 999999999999999 cents,
        // and leading zeros do not count toward it.
        QTest::newRow("15 dígitos") << true << "9.999.999.999.999,99" << 999999999999999LL << "";
        QTest::newRow("zeros à esquerda") << true << "0009999999999999,99" << 999999999999999LL << "";
        // 10.000.000.000.000,00 needs 16 digits in cents and gets the size message instead of the
        // invalid-value one.
        QTest::newRow("16 dígitos") << true << "10.000.000.000.000,00" << -1LL << grande;
        QTest::newRow("16 dígitos sem casas") << true << "1234567890123456" << -1LL << grande;
        QTest::newRow("dígitos demais") << true << "99999999999999999999999" << -1LL << grande;
        // Integer fields accept "." thousand groups but refuse any ",".
        QTest::newRow("inteiro") << false << "42" << 42LL << "";
        QTest::newRow("inteiro com milhar") << false << "1.500" << 1500LL << "";
        QTest::newRow("inteiro agrupado torto") << false << "1.50.0" << -1LL << invalido;
        QTest::newRow("inteiro com vírgula") << false << "1,5" << -1LL << invalido;
        QTest::newRow("código com letras") << false << "AB" << -1LL << invalido;
    }
    // valorDoTexto is static: it converts typed text by the field's type and signals a refusal by
    // throwing dados::Erro.
    void textoDigitadoEmCampoNumerico()
    {
        QFETCH(bool, decimal);
        QFETCH(QString, texto);
        QFETCH(qint64, esperado);
        QFETCH(QString, mensagem);
        const Campo c = decimal ? Campo::decimal("N_QUANT") : Campo::inteiro("I_GRUPO", "000");
        if (mensagem.isEmpty()) {
            const Value v = RecordSet::valorDoTexto(c, texto);
            QCOMPARE(decimal ? v.toCents() : v.toInt(), esperado);
            return;
        }
        try {
            RecordSet::valorDoTexto(c, texto);
            QFAIL("aceito");
        } catch (const dados::Erro &e) {
            QVERIFY2(e.texto().startsWith(mensagem), qPrintable(e.texto()));
        }
    }

    // Writes the items of one document whose rows are keyed by I_REGISTRO and I_ITEM together,
    // while the joined columns D_DATA and TIPO are read but marked naoGravado.
    void linhasDeUmDocumentoComChaveDupla()
    {
        exec3();
        RecordSet rs("cdsDados");
        rs.setComandoSQL(QStringList{"SELECT", " A.I_REGISTRO,", " A.I_ITEM,", " A.I_PRODUTO,", " A.N_QUANT,",
                                     " B.D_DATA,", " C.TIPO", "FROM", " SAIDAS_ITENS A",
                                     "LEFT JOIN SAIDAS B ON A.I_REGISTRO = B.I_REGISTRO",
                                     "LEFT JOIN TIPOOPERACAO C ON B.I_TIPO = C.I_TIPO", "WHERE", " A.I_REGISTRO=:UM",
                                     "ORDER BY", " A.I_ITEM"});
        rs.setTabela("SAIDAS_ITENS");
        rs.defineCampos({Campo::inteiro("I_REGISTRO", "000000").comoChave(),
                         Campo::inteiro("I_ITEM", "000000").comoChave(), Campo::inteiro("I_PRODUTO", "000000"),
                         Campo::decimal("N_QUANT"), Campo::data("D_DATA").naoGravado(),
                         Campo::texto("TIPO", 100).naoGravado()});
        // The integer key parameter is given as text.
        rs.setParametro("UM", Value("1"));
        rs.abre();
        QCOMPARE(rs.quantidade(), 2);
        // TIPO comes from the join through SAIDAS to TIPOOPERACAO.
        QCOMPARE(rs.texto("TIPO"), QString("SAIDA"));
        // Change line 2 of document 1 only; line 2 of document 2 stays.
        rs.vaiPara(1);
        rs.edita();
        // 750 cents is a quantity of 7,50.
        rs.setValor("N_QUANT", Value::decimal(750));
        rs.setValor("TIPO", Value("NAO GRAVA"));
        rs.grava();
        rs.adiciona();
        rs.setValor("I_REGISTRO", Value(1));
        rs.setValor("I_ITEM", Value(3));
        // D_DATA is naoGravado, so this value stays in memory only.
        rs.setValor("D_DATA", Value(QDate(2000, 1, 1)));
        rs.grava();
        rs.vaiPara(0);
        // Deletes item 1 of document 1; with both keys, the items of document 2 are not touched.
        rs.exclui();
        QCOMPARE(rs.aplica(0), 0);
        auto r = db->connection().select("SELECT I_REGISTRO, I_ITEM, N_QUANT FROM SAIDAS_ITENS ORDER BY 1, 2");
        // Document 1 keeps items 2 and 3, document 2 keeps items 1 and 2: 4 rows.
        QCOMPARE(r.size(), 4);
        QCOMPARE(r.at(0, 1).toInt(), qint64(2));
        QCOMPARE(r.at(0, 2).toCents(), qint64(750));
        QCOMPARE(r.at(1, 1).toInt(), qint64(3));
        QCOMPARE(r.at(2, 0).toInt(), qint64(2));  // document 2 untouched
        QCOMPARE(r.at(3, 2).toCents(), qint64(100));
        // TIPO is naoGravado, so "NAO GRAVA" never reached TIPOOPERACAO.
        QCOMPARE(db->connection().select("SELECT TIPO FROM TIPOOPERACAO").at(0, 0).toString(), QString("SAIDA"));
        // The grid of the item window sorts the lines.
        rs.ordenaPor("N_QUANT");
        QCOMPARE(rs.textoNaLinha(0, 1), QString("3"));
    }

    // Round-trips a byte column through aplica and a reopen; the 70000-byte value is compared byte
    // for byte.
    void blobDeBytesETexto()
    {
        db->connection().execute("INSERT INTO PRODUTOS (I_PRODUTO) VALUES (1)");
        RecordSet rs("cdsDados");
        rs.setComandoSQL("SELECT A.I_PRODUTO, A.B_FOTO FROM PRODUTOS A WHERE A.I_PRODUTO=:UM");
        rs.setTabela("PRODUTOS");
        rs.defineCampos({Campo::inteiro("I_PRODUTO").comoChave(), Campo::bytes("B_FOTO")});
        rs.setParametro("UM", Value(1));
        rs.abre();
        QVERIFY(rs.valor("B_FOTO").isNull());
        QByteArray bytes(70000, '\0');
        // The pattern gives varying byte values, including zero bytes.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 31);
        rs.edita();
        rs.setValor("B_FOTO", Value::bytes(bytes));
        rs.grava();
        QCOMPARE(rs.aplica(), 0);
        rs.abre();
        QCOMPARE(rs.valor("B_FOTO").toBytes(), bytes);
    }

    // Sorting folds accents to the base letter: ÁGUA sorts among the A words and ÉDEN among the E
    // words.
    void acentosOrdenamComALetraBase()
    {
        int i = 1;
        for (const char *nome : {"FARDAS", "ÉDEN", "ESCOLA", "ABC", "ÁGUA"})
            db->connection().execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (?, ?)",
                                     {Value(i++), Value(QString::fromUtf8(nome))});
        RecordSet rs("cdsPesquisa");
        rs.setComandoSQL("SELECT A.I_GRUPO, A.GRUPO FROM GRUPOSPRODUTOS A");
        rs.abre();
        rs.ordenaPor("GRUPO");
        QStringList ordem;
        for (int l = 0; l < rs.quantidade(); ++l)
            ordem << rs.textoNaLinha(l, 1);
        QCOMPARE(ordem, (QStringList{"ABC", "ÁGUA", "ÉDEN", "ESCOLA", "FARDAS"}));
        // "EF" falls between ÉDEN, compared as EDEN, and ESCOLA, so the search lands on ESCOLA.
        rs.localizaProximo("EF");
        QCOMPARE(rs.texto("GRUPO"), QString("ESCOLA"));
    }

    // ordenaPor sorts the rows already fetched: the rows deleted from the table stay, and each
    // sort reorders them in memory.
    void ordenarNaoReleOBanco()
    {
        db->connection().execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'B')");
        db->connection().execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (2, 'A')");
        RecordSet rs("cdsPesquisa");
        rs.setComandoSQL("SELECT A.I_GRUPO, A.GRUPO FROM GRUPOSPRODUTOS A ORDER BY A.I_GRUPO");
        rs.abre();
        db->connection().execute("DELETE FROM GRUPOSPRODUTOS");
        rs.ordenaPor("GRUPO");
        QCOMPARE(rs.quantidade(), 2);
        QCOMPARE(rs.textoNaLinha(0, 1), QString("A"));
        rs.ordenaPor("I_GRUPO");
        QCOMPARE(rs.textoNaLinha(0, 1), QString("B"));
    }

    // A list nobody writes back keeps its rows as they were fetched and
    // reads a cell when asked for: every kind of column gives what it holds,
    // ordering and the nearest search work on it, and a change made to it
    // (a row added, a field edited) keeps every row as read.
    void listaSomenteLeituraDaComoFoiLido()
    {
        auto &c = db->connection();
        // Row 2 is NULL in every nullable column, so every cell built from those columns is empty.
        c.execute("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, N_TOTALNOTA) VALUES (1, 7, '2026-03-01', -12.34)");
        c.execute("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, N_TOTALNOTA) VALUES (2, NULL, NULL, NULL)");
        c.execute("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, N_TOTALNOTA) VALUES (3, 2, '1999-12-31', 1500)");
        c.execute("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (7, ?)", {Value(QString::fromUtf8("AÇÃO € ŒUVRE "))});
        c.execute("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (2, 'abc')");
        RecordSet rs("cdsPesquisa");
        // CURTO is cast to CHAR(4), so three characters are padded with a space. TERCO keeps four
        // decimal places. GRANDE reaches 3000000000, above the 32-bit integer range.
        rs.setComandoSQL("SELECT E.I_REGISTRO, T.TIPO, CAST(SUBSTRING(T.TIPO FROM 1 FOR 3) AS CHAR(4)) AS CURTO, E.D_DATA, E.N_TOTALNOTA, "
                         "CAST(E.N_TOTALNOTA / 3 AS NUMERIC(15,4)) AS TERCO, CAST(E.I_REGISTRO AS BIGINT) * 1000000000 "
                         "AS GRANDE FROM ENTRADAS E LEFT JOIN TIPOOPERACAO T ON T.I_TIPO = E.I_TIPO ORDER BY E.I_REGISTRO");
        rs.abre();
        QCOMPARE(rs.quantidade(), 3);
        // As the rows were written: -12.34 / 3 = -4.1133 (four places), -4.11 in cents.
        const QList<QStringList> esperado{
            {"1", QString::fromUtf8("AÇÃO € ŒUVRE "), QString::fromUtf8("AÇÃ "), "01/03/2026", "-12,34", "-4,11", "1000000000"},
            {"2", "", "", "", "", "", "2000000000"},
            {"3", "abc", "abc ", "31/12/1999", "1500,00", "500,00", "3000000000"}};
        // Reads every cell of every row as display text, in the set's current order.
        const auto linhas = [&rs] {
            QList<QStringList> l;
            for (int i = 0; i < rs.quantidade(); ++i) {
                QStringList t;
                for (int f = 0; f < rs.campos().size(); ++f)
                    t << rs.textoNaLinha(i, f);
                l << t;
            }
            return l;
        };
        QCOMPARE(linhas(), esperado);
        // A NULL reads as a null Value and shows as "".
        QVERIFY(rs.valorNaLinha(1, 1).isNull());
        // -12,34 is held as -1234 cents.
        QCOMPARE(rs.valorNaLinha(0, 4), Value::decimal(-1234));
        QCOMPARE(rs.valorNaLinha(2, 3), Value::date(QDate(1999, 12, 31)));
        QCOMPARE(rs.valorNaLinha(2, 6), Value::integer(3000000000LL));
        // With no defineCampos, field types come from the query's column types.
        QCOMPARE(rs.campo("D_DATA").tipo, dados::TipoCampo::Data);
        QCOMPARE(rs.campo("N_TOTALNOTA").tipo, dados::TipoCampo::Decimal);

        // The row with a NULL total sorts first, then -12,34; searching "0" lands on row 3, with
        // 1500.
        rs.ordenaPor("N_TOTALNOTA");
        QCOMPARE(rs.textoNaLinha(0, 0), QString("2"));
        QCOMPARE(rs.textoNaLinha(1, 0), QString("1"));
        rs.localizaProximo("0");
        QCOMPARE(rs.texto("I_REGISTRO"), QString("3"));
        rs.ordenaPor("TIPO");
        // Sorted by TIPO, the NULL comes first, then "abc", then "AÇÃO…"; "AC" falls after "abc"
        // once accents fold, so the search lands on row 1.
        rs.localizaProximo("AC");
        QCOMPARE(rs.texto("I_REGISTRO"), QString("1"));
        // localiza moves to the row whose field equals the value and returns true when one is
        // found.
        QVERIFY(rs.localiza("D_DATA", Value::date(QDate(2026, 3, 1))));
        QCOMPARE(rs.valor("I_REGISTRO"), Value::integer(1));
        // linhaDoValor takes a field index: field 4 is N_TOTALNOTA, and 150000 cents (1500,00) is
        // at index 1 in the current TIPO order.
        QCOMPARE(rs.linhaDoValor(4, Value::decimal(150000)), 1);
        // An empty field name returns the rows to query order.
        rs.ordenaPor(QString());
        QCOMPARE(linhas(), esperado);

        // Edited in memory: the other rows stay as read.
        rs.vaiPara(1);
        rs.edita();
        rs.setValor("TIPO", Value("NOVO"));
        rs.grava();
        QList<QStringList> editado = esperado;
        editado[1][1] = "NOVO";
        QCOMPARE(linhas(), editado);
        rs.cancelaAlteracoes();
        QCOMPARE(linhas(), esperado);
        // An added row goes at the end; the three rows read stay as they were.
        rs.adiciona();
        rs.setValor("I_REGISTRO", Value::integer(9));
        rs.grava();
        QCOMPARE(rs.quantidade(), 4);
        QCOMPARE(linhas().mid(0, 3), esperado);
        QCOMPARE(rs.textoNaLinha(3, 0), QString("9"));
    }

    // A kept list's version statement: the first the database can run.
    void versaoDaListaPelaPrimeiraQueOBancoTem()
    {
        auto &c = db->connection();
        c.execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'B')");
        // Each call builds a new RecordSet of the same name, sets the version statements, sorts by
        // GRUPO before abre and returns the GRUPO column.
        const auto le = [] {
            RecordSet rs("cdsGrupos");
            rs.setComandoSQL("SELECT A.I_GRUPO, A.GRUPO FROM GRUPOSPRODUTOS A");
            // The first statement names a table that does not exist, so the second one is the one
            // used.
            rs.setSqlVersao(QStringList{"SELECT COUNT(*) FROM TABELA_QUE_NAO_HA",
                                        "SELECT COUNT(*), SUM(A.RDB$RECORD_VERSION) FROM GRUPOSPRODUTOS A"});
            rs.ordenaPor("GRUPO");
            rs.abre();
            QStringList n;
            for (int i = 0; i < rs.quantidade(); ++i)
                n << rs.textoNaLinha(i, 1);
            return n;
        };
        QCOMPARE(le(), QStringList{"B"});
        QCOMPARE(le(), QStringList{"B"});
        c.execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (2, 'A')");
        QCOMPARE(le(), (QStringList{"A", "B"}));
        // The update leaves the row count unchanged, so only the record-version sum can show this
        // change; the next read shows 'C'.
        c.execute("UPDATE GRUPOSPRODUTOS SET GRUPO = 'C' WHERE I_GRUPO = 2");
        QCOMPARE(le(), (QStringList{"B", "C"}));
    }
};

// The .moc include that follows supplies the meta-object code for the Q_OBJECT class declared in
// this source file.
QUORVANE_TEST_GUILESS_MAIN(TestRecordSet)
#include "test_recordset.moc"

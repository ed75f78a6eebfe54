/*
 * Tests the data-bound controls in controles: each one is tied to a field of a RecordSet read from
 * the test database, and typing into it, choosing in it or leaving it must move the value into the
 * record set and back. init gives every test a fresh database, a message collector whose boxes are
 * inspected instead of shown, and a parent window; the controls are children of janela and go with
 * it in cleanup. Most tests open a record set, bind controls, type with QTest, move the focus away
 * and compare the record set or what a direct select reads after grava and aplica.
 */
#include "support/platform/TesteMain.h"
#include "platform/widgets/ControlesDados.h"
#include "support/platform/BancoPlataforma.h"
#include "support/platform/ScriptedMessages.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using dados::Campo;
using dados::RecordSet;
using fb::Value;

class TestControles : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::BancoPlataforma> db;
    // Collects every message box a control raises, with its type and text, so a refused entry can
    // be checked.
    std::unique_ptr<testing::ScriptedMessages> msgs;
    // Parent of the controls; destroying it destroys them.
    std::unique_ptr<QWidget> janela;

    // Key clicks and focus moves reach the controls only in an active window; moving the focus
    // away is what hands a control's text to the record set in these tests.
    void ativa()
    {
        janela->show();
        QApplication::setActiveWindow(janela.get());
        QVERIFY(QTest::qWaitForWindowActive(janela.get()));
    }

    // Requisition 1 (memo, dates) in a record set bound to controls of `janela`.
    std::unique_ptr<RecordSet> requisicao()
    {
        // Four fields: an integer key shown with six digits, a date, a memo and a six-character
        // text; the record set reads the row whose key is the UM parameter.
        auto rs = std::make_unique<RecordSet>("cdsDados");
        rs->setComandoSQL("SELECT A.I_REGISTRO, A.D_DATA, A.B_REQUISICAO, A.IDSETOR FROM REQUISICOES A WHERE A.I_REGISTRO=:UM");
        rs->setTabela("REQUISICOES");
        rs->defineCampos({Campo::inteiro("I_REGISTRO", "000000").comoChave(), Campo::data("D_DATA"),
                          Campo::memo("B_REQUISICAO"), Campo::texto("IDSETOR", 6)});
        rs->setParametro("UM", Value(1));
        rs->abre();
        return rs;
    }

private slots:
    void init()
    {
        db = std::make_unique<testing::BancoPlataforma>();
        msgs = std::make_unique<testing::ScriptedMessages>();
        janela = std::make_unique<QWidget>();
    }
    // Torn down in the reverse order of init.
    void cleanup()
    {
        janela.reset();
        msgs.reset();
        db.reset();
    }

    void memoEDataMascarada()
    {
        auto rs = requisicao();
        auto *data = new controles::CampoEdit("C10J", rs.get(), "D_DATA", janela.get());
        auto *memo = new controles::CampoMemo("C100J", rs.get(), "B_REQUISICAO", janela.get());
        auto *outro = new controles::CampoEdit("C13J", rs.get(), "IDSETOR", janela.get());
        outro->move(0, 100);
        ativa();
        // With no value the date control shows its mask in blank form, slashes at fixed places.
        QCOMPARE(data->textoMostrado(), QString("  /  /    "));
        rs->adiciona();
        rs->setValor("I_REGISTRO", Value(1));
        data->setFocus();
        // The cursor goes to the start so the eight digits fill day, month and year through the
        // mask: "05032024" shows as 05/03/2024 and is read as 5 March 2024.
        data->home(false);
        QTest::keyClicks(data, "05032024");
        memo->setFocus();
        QTest::keyClicks(memo, "Duas resmas de papel");
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "Canetas azuis, ");
        // ç is inserted directly rather than typed, and must reach the database unchanged.
        memo->insertPlainText(QStringLiteral("ç"));
        outro->setFocus();
        QCOMPARE(rs->valor("D_DATA").toDate(), QDate(2024, 3, 5));
        rs->grava();
        // grava keeps the new row in the record set; after aplica a direct select on the
        // connection finds it.
        QCOMPARE(rs->aplica(), 0);
        auto r = db->connection().select("SELECT D_DATA, B_REQUISICAO FROM REQUISICOES");
        QCOMPARE(r.at(0, 0).toDate(), QDate(2024, 3, 5));
        QCOMPARE(r.at(0, 1).toString(), QString("Duas resmas de papel\nCanetas azuis, ç"));

        // Read back into the controls; an impossible date is refused and the field kept.
        rs->abre();
        QCOMPARE(data->text(), QString("05/03/2024"));
        QCOMPARE(memo->toPlainText(), QString("Duas resmas de papel\nCanetas azuis, ç"));
        rs->edita();
        data->setFocus();
        data->selectAll();
        // "99992024" fills the mask as 99/99/2024; leaving records exactly one information box
        // quoting the text, and D_DATA keeps 2024-03-05.
        QTest::keyClicks(data, "99992024");
        outro->setFocus();
        QCOMPARE(msgs->boxes.size(), 1);
        QCOMPARE(msgs->boxes[0].tipo, mensagens::Tipo::Informacao);
        QCOMPARE(msgs->boxes[0].texto, QString("Atenção, data inválida: \"99/99/2024\"!"));
        QCOMPARE(rs->valor("D_DATA").toDate(), QDate(2024, 3, 5));
        // The refused text stays to be corrected; handing it over is refused again.
        QCOMPARE(data->displayText(), QString("99/99/2024"));
        // While a control holds refused text, handing the record over throws EntradaRecusada.
        QVERIFY_THROWS_EXCEPTION(controles::EntradaRecusada, rs->atualizaRegistro());
        // Emptied: no date.
        data->setFocus();
        data->selectAll();
        // Delete on the fully selected date empties it, and an empty date is taken as null rather
        // than refused.
        QTest::keyClick(data, Qt::Key_Delete);
        outro->setFocus();
        QVERIFY(rs->valor("D_DATA").isNull());
    }

    void listaSoAceitaSeusItens()
    {
        // 'X' is not one of the list's items.
        db->connection().execute("INSERT INTO FORNECEDORES (IDFORNECEDOR, TIPO) VALUES ('000001', 'X')");
        RecordSet rs("cdsDados");
        rs.setComandoSQL("SELECT A.IDFORNECEDOR, A.TIPO FROM FORNECEDORES A WHERE A.IDFORNECEDOR=:UM");
        rs.setTabela("FORNECEDORES");
        rs.defineCampos({Campo::texto("IDFORNECEDOR", 6).comoChave(), Campo::texto("TIPO", 1)});
        rs.setParametro("UM", Value("000001"));
        rs.abre();
        // The list offers only F and J and is not editable, so the stored 'X' shows as no text at
        // all.
        auto *c2 = new controles::CampoLista("C2", &rs, "TIPO", {"F", "J"}, janela.get());
        ativa();
        QCOMPARE(c2->textoMostrado(), QString());  // a value outside the items shows nothing
        QVERIFY(!c2->isEditable());
        // Read-only, a Down key leaves the index at -1, no item chosen.
        c2->setSomenteLeitura(true);
        c2->setFocus();
        QTest::keyClick(c2, Qt::Key_Down);
        QCOMPARE(c2->currentIndex(), -1);
        c2->setSomenteLeitura(false);
        rs.edita();
        // The choice reaches the record set through activated, emitted here as a user's pick
        // would; index 1 is "J".
        c2->setCurrentIndex(1);
        emit c2->activated(1);
        QCOMPARE(rs.texto("TIPO"), QString("J"));
        // Cancelling restores 'X', again shown as no text.
        rs.cancela();
        QCOMPARE(c2->textoMostrado(), QString());
    }

    void decimalComFormatoBrasileiro()
    {
        db->connection().execute("INSERT INTO PRODUTOS (I_PRODUTO, N_ESTOQUEMINIMO) VALUES (1, 1234.5)");
        RecordSet rs("cdsDados");
        rs.setComandoSQL("SELECT A.I_PRODUTO, A.N_ESTOQUEMINIMO, A.I_GRUPO FROM PRODUTOS A WHERE A.I_PRODUTO=:UM");
        rs.setTabela("PRODUTOS");
        rs.defineCampos({Campo::inteiro("I_PRODUTO", "000000").comoChave(), Campo::decimal("N_ESTOQUEMINIMO"),
                         Campo::inteiro("I_GRUPO", "000")});
        rs.setParametro("UM", Value(1));
        rs.abre();
        auto *c150 = new controles::CampoEdit("C150", &rs, "N_ESTOQUEMINIMO", janela.get());
        auto *c11j = new controles::CampoEdit("C11J", &rs, "I_GRUPO", janela.get());
        c11j->move(0, 40);
        ativa();
        // Shown with a dot between thousands and a comma before two decimals: 1234.5 becomes
        // "1.234,50".
        QCOMPARE(c150->text(), QString("1.234,50"));
        rs.edita();
        c150->setFocus();
        c150->selectAll();
        // "2.000.001,25" is read back as 2000001.25, held as 200000125 cents.
        QTest::keyClicks(c150, "2.000.001,25");
        c11j->setFocus();
        QTest::keyClicks(c11j, "7");
        c150->setFocus();
        QCOMPARE(rs.valor("N_ESTOQUEMINIMO").toCents(), qint64(200000125));
        // Mask "000" pads the typed 7 to "007" once the focus leaves, while the stored value stays
        // 7.
        QCOMPARE(c11j->text(), QString("007"));
        rs.grava();
        rs.aplica();
        auto r = db->connection().select("SELECT N_ESTOQUEMINIMO, I_GRUPO FROM PRODUTOS");
        QCOMPARE(r.at(0, 0).toCents(), qint64(200000125));
        QCOMPARE(r.at(0, 1).toInt(), qint64(7));
    }

    void lookupMostraONomeDoCodigo()
    {
        db->connection().execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'LIMPEZA')");
        db->connection().execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (2, 'ESCRITORIO')");
        db->connection().execute("INSERT INTO PRODUTOS (I_PRODUTO, I_GRUPO) VALUES (1, 1)");
        // Sorted by name, the list puts ESCRITORIO (code 2) at index 0 and LIMPEZA (code 1) at
        // index 1.
        RecordSet lista("cdsGruposProdutos");
        lista.setComandoSQL("SELECT A.I_GRUPO, A.GRUPO FROM GRUPOSPRODUTOS A");
        lista.abre();
        lista.ordenaPor("GRUPO");
        RecordSet rs("cdsDados");
        rs.setComandoSQL("SELECT A.I_PRODUTO, A.I_GRUPO FROM PRODUTOS A WHERE A.I_PRODUTO=:UM");
        rs.defineCampos({Campo::inteiro("I_PRODUTO").comoChave(), Campo::inteiro("I_GRUPO", "000")});
        rs.setParametro("UM", Value(1));
        rs.abre();
        // Binds rs.I_GRUPO to the list's I_GRUPO and shows the matching GRUPO; built on the stack
        // with no parent window.
        controles::CampoLookup c91j("C91J", &rs, "I_GRUPO", &lista, "I_GRUPO", "GRUPO");
        QCOMPARE(c91j.itemText(0), QString("ESCRITORIO"));
        QCOMPARE(c91j.textoMostrado(), QString("LIMPEZA"));
        rs.edita();
        // Code 9 is not in the list, so no name is shown.
        rs.setValor("I_GRUPO", Value(9));
        QCOMPARE(c91j.textoMostrado(), QString());
        // In edit mode choosing item 0 writes its code, 2.
        c91j.setCurrentIndex(0);
        c91j.escolheAtual();
        QCOMPARE(rs.valor("I_GRUPO").toInt(), qint64(2));
        rs.cancela();
        // While browsing, choosing writes nothing.
        c91j.setCurrentIndex(0);
        // After cancela the record set is browsing, and the same choice leaves the code at 1.
        c91j.escolheAtual();
        QCOMPARE(rs.valor("I_GRUPO").toInt(), qint64(1));
        QCOMPARE(c91j.textoMostrado(), QString("LIMPEZA"));
    }

    // A list read on demand: until something reaches for its rows the box
    // shows the name of the field's code alone; then the whole list, by name.
    void lookupSobDemanda()
    {
        db->connection().execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'LIMPEZA')");
        db->connection().execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (2, 'ESCRITORIO')");
        db->connection().execute("INSERT INTO PRODUTOS (I_PRODUTO, I_GRUPO) VALUES (1, 1)");
        RecordSet lista("cdsGruposProdutos");
        lista.setComandoSQL("SELECT A.I_GRUPO, A.GRUPO FROM GRUPOSPRODUTOS A");
        RecordSet porCodigo("cdsGruposProdutosPorCodigo");
        porCodigo.setComandoSQL("SELECT A.I_GRUPO, A.GRUPO FROM GRUPOSPRODUTOS A WHERE A.I_GRUPO = :CODIGO");
        RecordSet rs("cdsDados");
        rs.setComandoSQL("SELECT A.I_PRODUTO, A.I_GRUPO FROM PRODUTOS A WHERE A.I_PRODUTO=:UM");
        rs.defineCampos({Campo::inteiro("I_PRODUTO").comoChave(), Campo::inteiro("I_GRUPO", "000")});
        rs.setParametro("UM", Value(1));
        rs.abre();
        controles::CampoLookup c91j("C91J", &rs, "I_GRUPO", &lista, "I_GRUPO", "GRUPO");
        // While lista is closed, the name is read by code through porCodigo, whose CODIGO
        // parameter takes the field's value.
        c91j.setListaSobDemanda(&porCodigo);
        QCOMPARE(c91j.textoMostrado(), QString("LIMPEZA"));
        rs.edita();
        rs.setValor("I_GRUPO", Value(2));
        QCOMPARE(c91j.textoMostrado(), QString("ESCRITORIO"));
        rs.setValor("I_GRUPO", Value(9));
        QCOMPARE(c91j.textoMostrado(), QString());
        // None of these lookups by code opened the full list.
        QVERIFY(!lista.aberto());

        // A row asked for by its place reads the list, ordered by name.
        QCOMPARE(c91j.itemText(0), QString("ESCRITORIO"));
        // Asking for a row by place opens lista; the two items come ordered by name, so index 1 is
        // LIMPEZA, code 1.
        QVERIFY(lista.aberto());
        QCOMPARE(c91j.count(), 2);
        c91j.setCurrentIndex(1);
        c91j.escolheAtual();
        QCOMPARE(rs.valor("I_GRUPO").toInt(), qint64(1));
        QCOMPARE(c91j.textoMostrado(), QString("LIMPEZA"));

        // Closed again (a group was added elsewhere): names by code once more.
        db->connection().execute("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (3, 'COPA')");
        // After closing, lookups go back through porCodigo, which reads COPA although lista was
        // read before it was added.
        lista.fecha();
        rs.setValor("I_GRUPO", Value(3));
        QCOMPARE(c91j.textoMostrado(), QString("COPA"));
        QVERIFY(!lista.aberto());
        rs.cancela();
        QCOMPARE(c91j.textoMostrado(), QString("LIMPEZA"));
    }

    void quadroDeFoto()
    {
        controles::QuadroFoto foto("Image1");
        // An 8 × 6 red image encoded as JPEG in memory gives bytes the frame must decode.
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray jpeg;
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        QVERIFY(img.save(&buf, "JPEG"));
        foto.mostraBytes(jpeg);
        QVERIFY(foto.temFoto());
        QCOMPARE(foto.pixmap().size(), QSize(8, 6));
        // Bytes that are not a picture throw dados::Erro.
        QVERIFY_THROWS_EXCEPTION(dados::Erro, foto.mostraBytes("not a picture"));
        // carregaArquivo reports failure by returning false rather than throwing.
        QVERIFY(!foto.carregaArquivo(db->folder() + "/Limpa.JPG"));
        QCOMPARE(foto.pixmap().size(), QSize(8, 6));  // the previous picture stays
    }
};

QUORVANE_TEST_MAIN(TestControles)
#include "test_controles.moc"

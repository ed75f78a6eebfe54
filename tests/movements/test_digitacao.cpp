// Typing at a person's speed through the real windows: accelerators and Enter
// 40 ms apart, a scanner's burst, a glance at another program mid-typing,
// pastes from a spreadsheet. Each case compares what the database then holds
// with what was typed and with what the window shows. The boxes the program
// opens are real ones, answered by the keys of the script.
#include "support/platform/TesteMain.h"
#include "Apoio.h"
#include "maintenance/Frm_Produtos.h"
#include "maintenance/Pessoas.h"
#include "support/platform/Teclista.h"

#include <QImage>

using namespace apoio;
using namespace Qt::StringLiterals;
using fb::Value;

namespace {

// Relative luminance and contrast ratio of two colours (WCAG 2).
double luminancia(const QColor &c)
{
    // Each sRGB channel is linearised: values at or below 0.03928 are divided by 12.92, and the
    // rest go through the power curve, so a channel of 1.0 gives ((1.0 + 0.055) / 1.055)^2.4 = 1.
    auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // The three weights add up to 1, so white has luminance 1.0 and black has 0.0; every other
    // colour falls between them.
    return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
}

double contraste(const QColor &a, const QColor &b)
{
    const double la = luminancia(a), lb = luminancia(b);
    // The lighter luminance always goes on top, so the argument order does not matter. White
    // against black gives (1 + 0.05) / (0 + 0.05) = 21, and a colour against itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The expected box texts are compared character for character with the captured boxes, so a change
// in the program's wording must be made here as well.
const QString Exclusao = u"Confirma a exclusão ?"_s;
const QString NaoCadastrado = u"Atenção, produto não cadastrado!"_s;

} // namespace

// Each case opens a real window, plays a key script through Teclista, and then checks three things
// in order: the boxes captured in caixas, the rows read back by a one-column query, and the texts
// the listed controls show.
class TestDigitacao : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    // The observer installed in initTestCase appends here, and init empties the list, so each case
    // compares only the boxes raised during its own run, in the order they appeared.
    QStringList caixas;  // the texts of every box shown

    // These wrappers are usable only between init and cleanup, because cleanup destroys the
    // database.
    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }
    fb::ResultSet select(const QString &sql, const fb::Params &p = {}) { return db->connection().select(sql, p); }

    // The rows of a one-column query, joined by ";".
    QString linhas(const QString &sql)
    {
        // Each row's first column is converted to text and the parts are joined with ";". Rows "A"
        // and "B" give "A;B", and no rows give an empty string.
        const fb::ResultSet r = select(sql);
        QStringList l;
        for (int i = 0; i < r.size(); ++i)
            l << r.at(i, 0).toString();
        return l.join(u';');
    }

    // An unknown class name stops the whole run through qFatal instead of failing a single row, so
    // every class used in roteiro_data must have a branch here.
    std::unique_ptr<QDialog> abreJanela(const QString &classe)
    {
        std::unique_ptr<QDialog> w;
        if (classe == u"TFrm_Fornecedores"_s)
            w = std::make_unique<TFrm_Fornecedores>();
        else if (classe == u"TFrm_Produtos"_s)
            w = std::make_unique<TFrm_Produtos>();
        else if (classe == u"TFrm_Entradas"_s)
            w = std::make_unique<TFrm_Entradas>();
        else if (classe == u"TFrm_Requisicoes"_s)
            w = std::make_unique<TFrm_Requisicoes>();
        else if (classe == u"TFrm_Entradas_Itens"_s)
            w = std::make_unique<TFrm_Entradas_Itens>();
        else if (classe == u"TFrm_Saidas_Itens"_s)
            w = std::make_unique<TFrm_Saidas_Itens>();
        else
            qFatal("janela %s sem caso", qPrintable(classe));
        // The window's "Botao_AtivaDesativa" is pressed before the window is shown and activated.
        // After this the other tests expect the window to be browsing, with the focus on
        // "Botao_Novo".
        botao(w.get(), "Botao_AtivaDesativa")->click();
        w->show();
        ativa(w.get());
        return w;
    }

private slots:
    // The observer is installed once for the whole run and captures this object, which outlives
    // every case. From then on, every box the program shows adds its text to caixas.
    void initTestCase()
    {
        abertura::registraTudo();
        mensagens::instalaObservador([this](const mensagens::Caixa &c) { caixas << c.texto; });
    }

    void init()
    {
        // Each row gets a fresh database, seeded the same way, so no case depends on what an
        // earlier one stored.
        db = std::make_unique<testing::TestDatabase>();
        caixas.clear();
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')");
        exec("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'PAPELARIA')");
        // Products 5 and 7 carry the barcodes that the scan: steps read. Product 5 already sits in
        // item 1 of entry 1, and product 7 in item 1 of issue 1, which sets up the "repeated
        // reading" rows.
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, CBARRAS) VALUES (5, 'CANETA AZUL', 1, '7891234567895')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, CBARRAS) VALUES (7, 'BORRACHA', 1, '12345670')");
        // Suppliers 000001 and 000002 are seeded, so the supplier query reads only rows with a
        // higher id, that is, rows a script saved.
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO) VALUES ('000001', 'PAPELARIA CENTRAL', 'F')");
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR, TIPO) VALUES ('000002', 'DISTRIBUIDORA', 'F')");
        exec("INSERT INTO REQUISITANTES (IDREQUISITANTE, REQUISITANTE) VALUES ('000003', 'MARIA')");
        exec("INSERT INTO SETORES (IDSETOR, SETOR) VALUES ('000007', 'ALMOXARIFADO')");
        exec("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR) VALUES (1, 1, '2026-03-10', '000002')");
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 1, 5, 5000, 1.50)");
        exec("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR) VALUES (2, 1, '2026-03-10', '000002')");
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (2, 1, 7, 10, 1)");
        exec("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA) VALUES (1, 1, '2026-03-11')");
        exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 7, 1)");
        // Register "1" matches the seeded documents and the I_REGISTRO = 1 filters of the item
        // queries below.
        uTotal::RegistroMovimento = u"1"_s;
    }

    void cleanup()
    {
        // The clipboard is emptied so that a cola: step in one row cannot leave text for the next
        // row to paste.
        QApplication::clipboard()->clear();
        db.reset();
    }

    // window × script → the stored rows, the screen and the boxes shown.
    void roteiro_data()
    {
        // For each row: the window class, the key script, a one-column query, its rows joined by
        // ";", the controls whose shown texts are joined by "|" and compared with tela, and the
        // boxes expected in order. An empty control list skips the screen check.
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("roteiro");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QStringList>("controles");
        QTest::addColumn<QString>("tela");
        QTest::addColumn<QStringList>("mensagens");

        // COALESCE keeps a row with a null CPF readable as "NAME|" instead of dropping it from the
        // concatenation.
        const QString fornecedores =
            u"SELECT FORNECEDOR || '|' || COALESCE(CPF, '') FROM FORNECEDORES WHERE IDFORNECEDOR > '000002' "
            "ORDER BY IDFORNECEDOR"_s;
        const QStringList telaFornecedor{u"C1J"_s, u"C10J"_s};
        // The eleven digits are typed without punctuation, and the expected results show them
        // stored and displayed as 529.982.247-25.
        const QString cpf = u"clica:C10J '52998224725' Alt+S"_s;
        QTest::newRow("fornecedor: Alt+N e Enter")
            << u"TFrm_Fornecedores"_s << u"Alt+N Enter clica:C1J 'PAPELARIA NOVA' "_s + cpf << fornecedores
            << u"PAPELARIA NOVA|529.982.247-25"_s << telaFornecedor << u"PAPELARIA NOVA|529.982.247-25"_s
            << QStringList();
        // Enter after the save reaches "&Novo", which has the focus then: a
        // new record begins, nothing more is stored and no error is told.
        QTest::newRow("fornecedor: Alt+S e Enter")
            << u"TFrm_Fornecedores"_s << u"Alt+N clica:C1J 'PAPELARIA NOVA' "_s + cpf + u" Enter"_s << fornecedores
            << u"PAPELARIA NOVA|529.982.247-25"_s << QStringList() << QString() << QStringList();
        // Enter answers the Exclusao question. Both seeded suppliers are still expected
        // afterwards, so that answer leaves the record in place, and the screen still shows the
        // first one.
        QTest::newRow("fornecedor: Alt+E e Enter responde à pergunta")
            << u"TFrm_Fornecedores"_s << u"Alt+E Enter"_s
            << u"SELECT FORNECEDOR FROM FORNECEDORES ORDER BY IDFORNECEDOR"_s << u"PAPELARIA CENTRAL;DISTRIBUIDORA"_s
            << QStringList{u"C1J"_s} << u"PAPELARIA CENTRAL"_s << QStringList{Exclusao};
        // The doubled backslashes pass the escapes to the script as text. The expected name shows
        // the pasted tab stored as a space and the trailing CR LF left out.
        QTest::newRow("fornecedor: células coladas de uma planilha")
            << u"TFrm_Fornecedores"_s << u"Alt+N clica:C1J cola:'PAPELARIA\\tNOVA\\r\\n' "_s + cpf << fornecedores
            << u"PAPELARIA NOVA|529.982.247-25"_s << telaFornecedor << u"PAPELARIA NOVA|529.982.247-25"_s
            << QStringList();
        // The pasted text uses A followed by a combining tilde (U+0303), and the stored and shown
        // name must carry the single composed letter.
        QTest::newRow("fornecedor: acento decomposto colado")
            << u"TFrm_Fornecedores"_s << u"Alt+N clica:C1J cola:'SA\\u0303O JOA\\u0303O' "_s + cpf << fornecedores
            << u"SÃO JOÃO|529.982.247-25"_s << telaFornecedor << u"SÃO JOÃO|529.982.247-25"_s << QStringList();
        // Three unstorable characters are pasted, one of them twice. The single box names each
        // distinct character once, in the order first met, and the remaining "ABC" is stored.
        QTest::newRow("fornecedor: dois caracteres que o banco não guarda")
            << u"TFrm_Fornecedores"_s << u"Alt+N clica:C1J cola:'A\\u2603B\\u2665C\\u2603' Enter "_s + cpf
            << fornecedores << u"ABC|529.982.247-25"_s << telaFornecedor << u"ABC|529.982.247-25"_s
            << QStringList{u"Atenção, os caracteres \"☃\" (U+2603) e \"♥\" (U+2665) não podem ser gravados no banco "
                           "de dados e foram retirados do texto!"_s};
        // 'LOJA ' is 5 characters; with 120 pasted ones that makes 125, beyond the field's 100.
        // The whole paste is refused, nothing of it is kept, and the 'X' typed afterwards gives
        // "LOJA X".
        QTest::newRow("fornecedor: colagem maior que o campo")
            << u"TFrm_Fornecedores"_s << u"Alt+N clica:C1J 'LOJA ' cola:'%1' Enter 'X' "_s.arg(QString(120, u'Y')) + cpf
            << fornecedores << u"LOJA X|529.982.247-25"_s << telaFornecedor << u"LOJA X|529.982.247-25"_s
            << QStringList{u"Atenção, o texto ficaria com 125 caracteres e este campo aceita no máximo 100! "
                           "Nada foi colado."_s};

        // Only products with an id above the seeded 7 are read, so the query returns just what the
        // script saved.
        const QString produtos =
            u"SELECT PRODUTO || '|' || I_GRUPO FROM PRODUTOS WHERE I_PRODUTO > 7 ORDER BY I_PRODUTO"_s;
        // The group is stored as 1 but shown as "001", so the screen check compares the padded
        // text.
        QTest::newRow("produto: Alt+N e Enter")
            << u"TFrm_Produtos"_s << u"Alt+N Enter clica:C1J 'LAPIS' clica:C11J '1' Enter Alt+S"_s << produtos
            << u"LAPIS|1"_s << QStringList{u"C1J"_s, u"C11J"_s} << u"LAPIS|001"_s << QStringList();
        // The 'olha' step takes the focus to another program between ' VERDE' and the text before
        // it. The name must continue exactly where it stopped.
        QTest::newRow("produto: olhadela no meio do nome")
            << u"TFrm_Produtos"_s << u"Alt+N 'CANETA' olha ' VERDE' Enter '1' Enter Alt+S"_s << produtos
            << u"CANETA VERDE|1"_s << QStringList{u"C1J"_s, u"C11J"_s} << u"CANETA VERDE|001"_s << QStringList();

        // Entries 1 and 2 are seeded, so the filter I_REGISTRO > 2 reads only the header the
        // script saved.
        const QString entradas = u"SELECT D_DATA || '|' || I_TIPO || '|' || IDFORNECEDOR || '|' || NOTANUMERO "
                                 "FROM ENTRADAS WHERE I_REGISTRO > 2"_s;
        const QStringList telaEntrada{u"C20J"_s, u"C11J"_s, u"C12J"_s, u"C100"_s};
        // 5/12/2026 is read day first: it is stored as 2026-12-05 and shown as 05/12/2026.
        QTest::newRow("entrada: data digitada 5/12/2026")
            << u"TFrm_Entradas"_s << u"Alt+N '5/12/2026' Enter '1' Enter Enter '1' Enter Enter '123' Alt+S"_s
            << entradas << u"2026-12-05|1|000001|123"_s << telaEntrada << u"05/12/2026|001|000001|123"_s
            << QStringList();
        // Shift+Tab moves back into the date box. The one-digit day and month of 5/1/2027 are
        // padded: the date is stored as 2027-01-05 and shown as 05/01/2027.
        QTest::newRow("entrada: Alt+N e Enter, dia e mês de um dígito")
            << u"TFrm_Entradas"_s << u"Alt+N Enter Shift+Tab '5/1/2027' Enter '1' Enter Enter '1' Enter Enter '9' Alt+S"_s
            << entradas << u"2027-01-05|1|000001|9"_s << telaEntrada << u"05/01/2027|001|000001|9"_s
            << QStringList();

        // Document 1 already holds item 1 (product 5, quantity 5000, unit price 1.50), so every
        // expected list here starts with that row.
        const QString itensEntrada = u"SELECT I_PRODUTO || '|' || N_QUANT || '|' || N_UNITARIO FROM ENTRADAS_ITENS "
                                     "WHERE I_REGISTRO = 1 ORDER BY I_ITEM"_s;
        // '2,5' uses a decimal comma and is stored as 2.50. The product code is shown padded as
        // 000007.
        QTest::newRow("itens de entrada: Alt+N e Enter")
            << u"TFrm_Entradas_Itens"_s << u"Alt+N Enter '7' Enter Enter '3' Enter '2,5' Alt+S"_s << itensEntrada
            << u"5|5000.00|1.50;7|3.00|2.50"_s << QStringList{u"C11J"_s, u"C100"_s, u"C200"_s}
            << u"000007|3,00|2,50"_s << QStringList();
        // The scanned barcode belongs to product 5, which is already item 1. Enter accepts the
        // question, 5000 + 1 = 5001 is stored in place, no new line is added, and the quantity is
        // shown as 5.001,00.
        QTest::newRow("itens de entrada: leitura repetida soma 1")
            << u"TFrm_Entradas_Itens"_s << u"Alt+N Enter scan:7891234567895 Enter"_s << itensEntrada
            << u"5|5001.00|1.50"_s << QStringList{u"C11J"_s, u"C100"_s} << u"000005|5.001,00"_s
            << QStringList{u"Atenção, o produto 000005 já está no item 000001 deste documento. Somar 1 à "
                           "quantidade desse item?"_s};

        // Issue 1 already holds item 1 (product 7, quantity 1), which starts every expected list
        // here.
        const QString itensSaida = u"SELECT I_PRODUTO || '|' || N_QUANT FROM SAIDAS_ITENS WHERE I_REGISTRO = 1 "
                                   "ORDER BY I_ITEM"_s;
        const QStringList telaSaida{u"C11J"_s, u"C100"_s};
        // '15', then a glance at another program, then '00' must arrive as 1500, stored as 1500.00
        // and shown as 1.500,00.
        QTest::newRow("itens de saída: Alt+N e Enter, olhadela na quantidade")
            << u"TFrm_Saidas_Itens"_s << u"Alt+N Enter '5' Enter Enter '15' olha '00' Alt+S"_s << itensSaida
            << u"7|1.00;5|1500.00"_s << telaSaida << u"000005|1.500,00"_s << QStringList();
        QTest::newRow("itens de saída: leitura do scanner")
            << u"TFrm_Saidas_Itens"_s << u"Alt+N Enter scan:7891234567895 Enter '2' Alt+S"_s << itensSaida
            << u"7|1.00;5|2.00"_s << telaSaida << u"000005|2,00"_s << QStringList();
        // Product 7 is already item 1 with quantity 1. After the question is accepted the quantity
        // becomes 2, and there is still only one line.
        QTest::newRow("itens de saída: leitura repetida soma 1")
            << u"TFrm_Saidas_Itens"_s << u"Alt+N Enter scan:12345670 Enter"_s << itensSaida << u"7|2.00"_s
            << telaSaida << u"000007|2,00"_s
            << QStringList{u"Atenção, o produto 000007 já está no item 000001 deste documento. Somar 1 à "
                           "quantidade desse item?"_s};
        // The unknown code raises NaoCadastrado once. The next reading must still work and add
        // product 5 with quantity 3.
        QTest::newRow("itens de saída: código desconhecido, depois outra leitura")
            << u"TFrm_Saidas_Itens"_s
            << u"Alt+N Enter scan:7890000000001 Enter scan:7891234567895 Enter '3' Alt+S"_s << itensSaida
            << u"7|1.00;5|3.00"_s << telaSaida << u"000005|3,00"_s << QStringList{NaoCadastrado};
        // Twenty nines are more than the largest signed 64-bit integer, which has 19 digits. The
        // code must still end in the same NaoCadastrado box, and the typing can then carry on.
        QTest::newRow("itens de saída: código além dos inteiros")
            << u"TFrm_Saidas_Itens"_s << u"Alt+N Enter scan:99999999999999999999 Enter Backspace '5' Enter Enter '4' Alt+S"_s
            << itensSaida << u"7|1.00;5|4.00"_s << telaSaida << u"000005|4,00"_s << QStringList{NaoCadastrado};

        // The text field is cast to VARCHAR(200) so the query returns it as plain text.
        const QString requisicoes = u"SELECT IDREQUISITANTE || '|' || IDSETOR || '|' || "
                                    "CAST(B_REQUISICAO AS VARCHAR(200)) FROM REQUISICOES"_s;
        // Inside the request text box, Enter starts a new line instead of moving on, so the stored
        // text holds "\n" between the two lines.
        QTest::newRow("requisição: Enter quebra a linha do texto")
            << u"TFrm_Requisicoes"_s
            << u"Alt+N '5/12/2026' Enter Enter '3' Enter Enter '7' Enter Enter 'linha um' Enter 'linha dois' Alt+S"_s
            << requisicoes << u"000003|000007|linha um\nlinha dois"_s << QStringList{u"C12J"_s, u"C100J"_s}
            << u"000003|linha um\nlinha dois"_s << QStringList();
        // Tab and Ctrl+Enter leave the text box without adding a line break, so only "pedido" is
        // stored.
        QTest::newRow("requisição: Tab e Ctrl+Enter saem do texto")
            << u"TFrm_Requisicoes"_s
            << u"Alt+N '5/12/2026' Enter Enter '3' Enter Enter '7' Enter Enter 'pedido' Tab clica:C100J Ctrl+Enter Alt+S"_s
            << requisicoes << u"000003|000007|pedido"_s << QStringList{u"C12J"_s, u"C100J"_s} << u"000003|pedido"_s
            << QStringList();
    }

    void roteiro()
    {
        QFETCH(QString, classe);
        QFETCH(QString, roteiro);
        QFETCH(QString, sql);
        QFETCH(QString, banco);
        QFETCH(QStringList, controles);
        QFETCH(QString, tela);
        QFETCH(QStringList, mensagens);
        auto w = abreJanela(classe);
        testing::Teclista teclista(w.get());
        // The row fails if toca reports false for the script.
        QVERIFY(teclista.toca(roteiro));
        QCOMPARE(teclista.caixasEsquecidas, 0);
        QCOMPARE(caixas, mensagens);
        QCOMPARE(linhas(sql), banco);
        // What the window shows is what was stored.
        if (!controles.isEmpty()) {
            // The cast is unchecked, so every class abreJanela can build must derive from
            // manutencao::JanelaManutencao.
            auto *j = static_cast<manutencao::JanelaManutencao *>(w.get());
            // Browsing means the record was saved and is no longer being edited or inserted.
            QCOMPARE(j->cdsDados()->estado(), dados::Estado::Navegando);
            QStringList mostrado;
            for (const QString &c : controles)
                mostrado << controles::comoControle(w_(w.get(), c))->textoMostrado();
            QCOMPARE(mostrado.join(u'|'), tela);
        }
        // Whatever state the keys left, the window's own buttons leave it.
        if (botao(w.get(), "Botao_Cancelar")->isEnabled())
            botao(w.get(), "Botao_Cancelar")->click();
        // After the optional cancel, Fechar must be enabled, whatever state the script left.
        QVERIFY(botao(w.get(), "Botao_Fechar")->isEnabled());
    }

    // A button disabled between its accelerator and the moment Qt would have
    // pressed it (100 ms later) never runs.
    void aceleradorDeBotaoDesabilitado()
    {
        auto w = abreJanela(u"TFrm_Fornecedores"_s);
        int novos = 0;
        // Every click on "Botao_Novo" is counted, whether it comes from the accelerator or from
        // Enter.
        connect(botao(w.get(), "Botao_Novo"), &QPushButton::clicked, this, [&] { ++novos; });
        testing::Teclista teclista(w.get());
        // Enter reaches "&Novo" only because "&Novo" already has the focus, which is what this
        // test depends on.
        QCOMPARE(w->focusWidget(), botao(w.get(), "Botao_Novo"));
        // Enter would press "&Novo" a second time if the accelerator's press came late.
        QVERIFY(teclista.toca(u"Alt+N Enter espera:300"_s));
        // Exactly one new record: the accelerator's press and not a second one from Enter.
        QCOMPARE(novos, 1);
        QCOMPARE(static_cast<manutencao::JanelaManutencao *>(w.get())->cdsDados()->estado(), dados::Estado::Inserindo);
        botao(w.get(), "Botao_Cancelar")->click();
    }

    // A lookup combo box read while browsing (disabled) keeps its text
    // readable, and the focused one shows a frame.
    void caixaDeListaLegivel()
    {
        // Product 1 belongs to group 1, so the combo box has a record whose group name, PAPELARIA,
        // it shows.
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO) VALUES (1, 'CLIPE', 1)");
        auto w = abreJanela(u"TFrm_Produtos"_s);
        auto *combo = w_<QComboBox>(w.get(), u"C91J"_s);
        QVERIFY(!combo->isEnabled());  // browsing
        QCOMPARE(combo->currentText(), u"PAPELARIA"_s);
        const QPalette p = combo->palette();
        // 4.5:1 is the WCAG 2 minimum for normal text. Both disabled colour pairs of the palette
        // must reach it.
        QVERIFY(contraste(p.color(QPalette::Disabled, QPalette::ButtonText), p.color(QPalette::Disabled, QPalette::Button))
                >= 4.5);
        QVERIFY(contraste(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Disabled, QPalette::Base)) >= 4.5);
        // Drawn: the darkest pixel of the text against the box's silver.
        const QImage img = combo->grab().toImage();
        // The search starts from white, and any pixel with a lower luminance replaces it. Only the
        // left half of the image, inside a 3-pixel margin, is searched.
        QColor maisEscuro = Qt::white;
        for (int y = 3; y < img.height() - 3; ++y)
            for (int x = 3; x < img.width() / 2; ++x)
                if (luminancia(img.pixelColor(x, y)) < luminancia(maisEscuro))
                    maisEscuro = img.pixelColor(x, y);
        // On failure, the darkest colour found is printed by name.
        QVERIFY2(contraste(maisEscuro, controles::Prata) >= 4.5, qPrintable(maisEscuro.name()));

        // Alterar enables the combo box, which is needed before it can take the focus.
        botao(w.get(), "Botao_Alterar")->click();
        QVERIFY(combo->isEnabled());
        const QImage semFoco = combo->grab().toImage();
        combo->setFocus(Qt::TabFocusReason);
        QVERIFY(combo->hasFocus());
        const QImage comFoco = combo->grab().toImage();
        // The pixel in the middle of row 1 serves as the frame colour. It must change when the box
        // gets the focus and must reach 3:1 against controles::AzulCeu, the WCAG 2 minimum for
        // non-text contrast.
        const QColor borda = comFoco.pixelColor(comFoco.width() / 2, 1);
        QVERIFY(semFoco.pixelColor(semFoco.width() / 2, 1) != borda);
        QVERIFY2(contraste(borda, controles::AzulCeu) >= 3.0, qPrintable(borda.name()));
        botao(w.get(), "Botao_Cancelar")->click();
    }

    // The refusals name what they refuse.
    void totalDaNotaAlemDe15Digitos()
    {
        // 9,999,999,999,999 × 1 has 13 whole digits plus 2 decimals, which is exactly 15. Adding
        // an item of 1 × 1 makes 10,000,000,000,000.00, which is 16 digits.
        exec("UPDATE ENTRADAS_ITENS SET N_QUANT = 9999999999999, N_UNITARIO = 1 WHERE I_REGISTRO = 1");
        auto w = abreJanela(u"TFrm_Entradas_Itens"_s);
        testing::Teclista teclista(w.get());
        // The final Enter closes the refusal box.
        QVERIFY(teclista.toca(u"Alt+N Enter '7' Enter Enter '1' Enter '1' Alt+S Enter"_s));
        QCOMPARE(caixas, QStringList{u"Atenção, procedimento cancelado! Com este item o total da nota fiscal passaria "
                                     "do maior valor permitido (15 dígitos)."_s});
        // The refused item is not stored; document 1 still has its single line.
        QCOMPARE(linhas(u"SELECT COUNT(*) FROM ENTRADAS_ITENS WHERE I_REGISTRO = 1"_s), u"1"_s);
        // After the refusal the focus goes back to the unit price box, C200.
        QCOMPARE(w->focusWidget(), w_(w.get(), u"C200"_s));
        botao(w.get(), "Botao_Cancelar")->click();
    }

    // An item is being typed while another connection deletes its document. Saving must refuse
    // with a message that names the document, and afterwards the window must be able to cancel and
    // close.
    void documentoExcluidoPorOutraEstacao()
    {
        auto w = abreJanela(u"TFrm_Saidas_Itens"_s);
        testing::Teclista teclista(w.get());
        QVERIFY(teclista.toca(u"Alt+N Enter '5' Enter Enter '2'"_s));
        db->secondStation()->execute(u"DELETE FROM SAIDAS WHERE I_REGISTRO = 1"_s);
        QVERIFY(teclista.toca(u"Alt+S Enter"_s));
        QCOMPARE(caixas, QStringList{u"Atenção, registro não gravado!\rO documento 000001 foi excluído por outro "
                                     "usuário."_s});
        // Zero issue lines in total: the seeded line of document 1 disappeared with its document,
        // and the typed line was not stored.
        QCOMPARE(linhas(u"SELECT COUNT(*) FROM SAIDAS_ITENS"_s), u"0"_s);
        botao(w.get(), "Botao_Cancelar")->click();
        QVERIFY(botao(w.get(), "Botao_Fechar")->isEnabled());
    }

    // A balance the program cannot compute is told once for its product, not
    // at every move through the lines.
    void saldoIncalculavelDitoUmaVez()
    {
        // Two entries: one invoice's total never passes its 15 digits.
        for (int registro : {3, 4}) {
            // Each of these entries has a total of 9,999,999,999,999, which fits on its own. For
            // product 7, however, the two add up to 19,999,999,999,998 plus the 10 of entry 2.
            exec(u"INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR) VALUES (%1, 1, '2026-03-10', "
                 "'000002')"_s.arg(registro));
            exec(u"INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) "
                 "VALUES (%1, 1, 7, 9999999999999, 1)"_s.arg(registro));
        }
        // Issue 1 now holds lines for products 7, 5 and 7, so each move in the grid changes the
        // product.
        exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 2, 5, 1)");
        exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 3, 7, 1)");
        testing::ScriptedMessages respostas;
        auto w = abreJanela(u"TFrm_Saidas_Itens"_s);
        auto *grade = w_<QTableView>(w.get(), u"DBGrid1"_s);
        grade->setFocus();
        // Four Down/Up pairs make eight moves, several of them onto a product 7 line. The "15
        // dígitos" box must still be counted only once.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(grade, Qt::Key_Down);
            QTest::keyClick(grade, Qt::Key_Up);
        }
        int vezes = 0;
        for (const QString &t : respostas.texts())
            vezes += t.contains(u"15 dígitos"_s);
        QCOMPARE(vezes, 1);
        // The balance box shows "(não calculado)" instead of a number.
        QCOMPARE(w_<QLineEdit>(w.get(), u"Saldo_Produto"_s)->text(), u"(não calculado)"_s);
    }
};

QUORVANE_TEST_MAIN(TestDigitacao)
#include "test_digitacao.moc"

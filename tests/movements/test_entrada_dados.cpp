// What the user types into the data boxes of every kind of window (simple
// table, person register, products, item window, document header) is stored
// as shown, or refused with its message while the box keeps it.

#include "support/platform/TesteMain.h"
#include "Apoio.h"

#include "maintenance/Frm_Orgao.h"
#include "maintenance/Frm_Produtos.h"
#include "maintenance/Frm_Usuarios.h"
#include "maintenance/Pessoas.h"
#include "maintenance/TabelasSimples.h"
#include "platform/widgets/ControlesDados.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStyleOptionFrame>
#include <QTabWidget>

using namespace apoio;
using fb::Value;

namespace {

// %1 is the text exactly as the box holds it, so the expected message quotes the typed value.
const QString Invalido = "Atenção, valor inválido: \"%1\"! Informe como 1.500,25 (ponto no milhar, vírgula nos centavos).";
const QString InteiroInvalido = "Atenção, valor inválido: \"%1\"! Informe somente números inteiros.";
const QString DataInvalida = "Atenção, data inválida: \"%1\"!";
const QString Grande = "Atenção, procedimento cancelado! Valor maior que o permitido (15 dígitos).";
// %1 is the refused character and %2 its code point in uppercase hexadecimal, padded to at least
// four digits.
const QString Caractere = "Atenção, o caractere \"%1\" (U+%2) não pode ser gravado no banco de dados e foi retirado "
                          "do texto!";

// An unknown class stops the whole run through qFatal. Each window has its "Botao_AtivaDesativa"
// pressed before it is shown and activated.
std::unique_ptr<manutencao::JanelaManutencao> cria(const QString &classe)
{
    std::unique_ptr<manutencao::JanelaManutencao> w;
    if (classe == "TFrm_TipoOperacao")
        w = std::make_unique<TFrm_TipoOperacao>();
    else if (classe == "TFrm_Fornecedores")
        w = std::make_unique<TFrm_Fornecedores>();
    else if (classe == "TFrm_Requisitantes")
        w = std::make_unique<TFrm_Requisitantes>();
    else if (classe == "TFrm_Produtos")
        w = std::make_unique<TFrm_Produtos>();
    else if (classe == "TFrm_Orgao")
        w = std::make_unique<TFrm_Orgao>();
    else if (classe == "TFrm_Usuarios")
        w = std::make_unique<TFrm_Usuarios>();
    else if (classe == "TFrm_Entradas")
        w = std::make_unique<TFrm_Entradas>();
    else if (classe == "TFrm_Saidas")
        w = std::make_unique<TFrm_Saidas>();
    else if (classe == "TFrm_Requisicoes")
        w = std::make_unique<TFrm_Requisicoes>();
    else if (classe == "TFrm_Entradas_Itens")
        w = std::make_unique<TFrm_Entradas_Itens>();
    else if (classe == "TFrm_Saidas_Itens")
        w = std::make_unique<TFrm_Saidas_Itens>();
    else
        qFatal("janela %s desconhecida", qPrintable(classe));
    botao(w.get(), "Botao_AtivaDesativa")->click();
    w->show();
    ativa(w.get());
    return w;
}

void clica(QWidget *w, const char *nome)
{
    botao(w, nome)->click();
}

// Keys always go to the application's current focus, as a real keyboard's would, and not to a
// chosen widget.
QWidget *foco()
{
    return QApplication::focusWidget();
}

// Types at the focus as the keyboard does; characters beyond ASCII go as key
// events with their text.
void tecla(const QString &texto)
{
    // ASCII characters go as ordinary key clicks. Any other character goes as a Key_unknown event
    // carrying its text, and a surrogate pair is sent as one event, so "😀" arrives as one
    // character: n = 2, and i skips its second half.
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.unicode() < 128) {
            QTest::keyClick(foco(), c.toLatin1());
            continue;
        }
        const qsizetype n = c.isHighSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, foco(), Qt::Key_unknown, texto.mid(i, n), Qt::NoModifier);
        i += n - 1;
    }
}

// The user clicks into the box, selects all it holds and types over it.
void digitaNa(QWidget *w, const QString &nome, const QString &texto)
{
    QWidget *caixa = w_(w, nome);
    QTest::mouseClick(caixa, Qt::LeftButton);
    // A failure here returns only from digitaNa, so the calling test goes on; QCOMPARE returns
    // from the current function only.
    QCOMPARE(foco(), caixa);
    // Ctrl+A selects the box's whole content, so the typed text replaces it.
    QTest::keyClick(caixa, Qt::Key_A, Qt::ControlModifier);
    tecla(texto);
}

// Tab: leaves the focused box for the next one.
void sai()
{
    // Tab leaves the box, which is when the window checks the text on leaving, as
    // numeroOuDataDigitado expects.
    QTest::keyClick(foco(), Qt::Key_Tab);
}

QString mostrado(QWidget *w, const QString &nome)
{
    QWidget *c = w_(w, nome);
    // A line edit returns displayText, the text as shown with any mask applied. Any other box is
    // read as plain text.
    if (auto *e = qobject_cast<QLineEdit *>(c))
        return e->displayText();
    return w_<QPlainTextEdit>(w, nome)->toPlainText();
}

// Whether the box shows the whole text at once (room left by the frame and
// the line edit's own margins).
bool cabe(QLineEdit *e, const QString &texto)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    // The frame width is counted only when the line edit has a frame.
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    // The text's width must fit in the style's contents rectangle minus the edit's text margins
    // and a further 4 pixels.
    return e->fontMetrics().horizontalAdvance(texto) <= r.width() - m.left() - m.right() - 4;
}

} // namespace

// init creates a fresh database and message collector for every test and row, and cleanup destroys
// them. msgs holds every box the program shows.
class TestEntradaDados : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    std::unique_ptr<testing::ScriptedMessages> msgs;

    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }
    // The first column of the first row, or "(nada)" when the query returns no rows, so an absent
    // row can still be compared as text.
    QString consulta(const QString &sql)
    {
        auto r = db->connection().select(sql);
        return r.size() == 0 ? QString("(nada)") : r.at(0, 0).toString();
    }

private slots:
    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
        // The system folder is set to the test database's own folder.
        uTotal::PastaSistema = db->folder();
        abertura::registraTudo();
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (1, 'COMPRA')");
        exec("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO) VALUES (2, 'DOACAO')");
        exec("INSERT INTO FORNECEDORES (IDFORNECEDOR, FORNECEDOR) VALUES ('000001', 'PAPELARIA CENTRAL')");
        exec("INSERT INTO REQUISITANTES (IDREQUISITANTE, REQUISITANTE) VALUES ('000001', 'ANA')");
        exec("INSERT INTO SETORES (IDSETOR, SETOR) VALUES ('000001', 'COPA')");
        exec("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'LIMPEZA')");
        exec("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (2, 'ESCRITORIO')");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, N_ESTOQUEMINIMO, N_ESTOQUEMAXIMO) "
             "VALUES (1, 'CANETA AZUL', 1, 10, 20)");
        exec("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, N_TOTALNOTA) "
             "VALUES (1, 1, '2026-03-10', '000001', 0)");
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 1, 1, 2, 3)");
        exec("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA, IDREQUISITANTE, IDSETOR) "
             "VALUES (1, 1, '2026-03-10', '000001', '000001')");
        exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 1, 2)");
        // Stock enough for every quantity typed in the issue line, so that no
        // balance question comes in; register 0 leaves the next number as it was.
        exec("INSERT INTO ENTRADAS (I_REGISTRO, D_DATA) VALUES (0, '2026-01-01')");
        // 2,000,000 units of product 1 cover the largest issue quantity typed below, 1.000.000.
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (0, 1, 1, 2000000, 1)");
        exec("INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE, IDSETOR, D_DATA) "
             "VALUES (1, '000001', '000001', '2026-03-10')");
        // Register "1" matches the seeded documents that the item queries read through I_REGISTRO
        // = 1.
        uTotal::RegistroMovimento = "1";
    }
    void cleanup()
    {
        msgs.reset();
        db.reset();
    }

    // A number or date typed into a box while changing a record: read with
    // "." between thousands and "," before the cents, or refused on leaving
    // and again on saving, the text kept in its focused box and the record
    // unchanged; the text corrected in place is then stored.
    void numeroOuDataDigitado_data()
    {
        // An empty refusal means the typed text must be saved at once. Otherwise the refusal is
        // expected twice, on leaving the box and on saving, before the correction is typed and
        // saved.
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("recusa");     // empty: accepted
        QTest::addColumn<QString>("correcao");   // typed over the refused text
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("gravado");

        // Every query casts its value to VARCHAR, so stored numbers compare as text such as
        // "1500.00" and dates as "2026-03-12".
        const QString minimo = "SELECT CAST(N_ESTOQUEMINIMO AS VARCHAR(30)) FROM PRODUTOS WHERE I_PRODUTO = 1";
        const QString maximo = "SELECT CAST(N_ESTOQUEMAXIMO AS VARCHAR(30)) FROM PRODUTOS WHERE I_PRODUTO = 1";
        const QString grupo = "SELECT CAST(I_GRUPO AS VARCHAR(30)) FROM PRODUTOS WHERE I_PRODUTO = 1";
        const QString quantE = "SELECT CAST(N_QUANT AS VARCHAR(30)) FROM ENTRADAS_ITENS WHERE I_REGISTRO = 1";
        const QString unitE = "SELECT CAST(N_UNITARIO AS VARCHAR(30)) FROM ENTRADAS_ITENS WHERE I_REGISTRO = 1";
        const QString quantS = "SELECT CAST(N_QUANT AS VARCHAR(30)) FROM SAIDAS_ITENS WHERE I_REGISTRO = 1";
        const QString dataE = "SELECT CAST(D_DATA AS VARCHAR(10)) FROM ENTRADAS WHERE I_REGISTRO = 1";
        const QString tipoE = "SELECT CAST(I_TIPO AS VARCHAR(30)) FROM ENTRADAS WHERE I_REGISTRO = 1";
        const QString dataS = "SELECT CAST(D_REQUISICAO AS VARCHAR(10)) FROM SAIDAS WHERE I_REGISTRO = 1";
        const QString atendimento = "SELECT CAST(D_ATENDIMENTO AS VARCHAR(10)) FROM REQUISICOES WHERE I_REGISTRO = 1";

        // Products (a register with decimal and lookup-code boxes).
        QTest::newRow("produto: milhar") << "TFrm_Produtos" << "C150" << "1.500" << "" << "" << minimo << "1500.00";
        // Dots as thousand separators with a comma before the cents: "1.000.000,25" is read as
        // 1000000.25.
        QTest::newRow("produto: milhões e centavos")
            << "TFrm_Produtos" << "C200" << "1.000.000,25" << "" << "" << maximo << "1000000.25";
        // 10.000.000.000.000,00 has 14 whole digits plus 2 decimals, that is 16, so the value is
        // refused. The correction is the greatest 15-digit value.
        QTest::newRow("produto: 16 dígitos")
            << "TFrm_Produtos" << "C150" << "10.000.000.000.000,00" << Grande << "9.999.999.999.999,99" << minimo
            << "9999999999999.99";
        // Groups of two and one digits after the dots are refused; a dot is accepted only between
        // groups of three.
        QTest::newRow("produto: grupos tortos")
            << "TFrm_Produtos" << "C200" << "1.50.0" << Invalido.arg("1.50.0") << "1.500,5" << maximo << "1500.50";
        // C11J takes an integer group code, so letters bring the integer message instead of the
        // decimal one.
        QTest::newRow("produto: código do grupo com letras")
            << "TFrm_Produtos" << "C11J" << "AB" << InteiroInvalido.arg("AB") << "2" << grupo << "2";

        // Item windows.
        QTest::newRow("item de entrada: quantidade em milhar")
            << "TFrm_Entradas_Itens" << "C100" << "1.500" << "" << "" << quantE << "1500.00";
        QTest::newRow("item de entrada: unitário em milhar com centavos")
            << "TFrm_Entradas_Itens" << "C200" << "1.500,00" << "" << "" << unitE << "1500.00";
        // The letter O in place of a zero makes the whole value invalid.
        QTest::newRow("item de entrada: quantidade com letra")
            << "TFrm_Entradas_Itens" << "C100" << "12O" << Invalido.arg("12O") << "12" << quantE << "12.00";
        // A third decimal place is refused rather than rounded.
        QTest::newRow("item de entrada: unitário com três casas")
            << "TFrm_Entradas_Itens" << "C200" << "30,555" << Invalido.arg("30,555") << "30,55" << unitE << "30.55";
        QTest::newRow("item de saída: milhões")
            << "TFrm_Saidas_Itens" << "C100" << "1.000.000" << "" << "" << quantS << "1000000.00";
        QTest::newRow("item de saída: uma casa")
            << "TFrm_Saidas_Itens" << "C100" << "1,5" << "" << "" << quantS << "1.50";
        // Two commas are refused, and the correction "123" with no comma is stored as 123.00.
        QTest::newRow("item de saída: duas vírgulas")
            << "TFrm_Saidas_Itens" << "C100" << "1,2,3" << Invalido.arg("1,2,3") << "123" << quantS << "123.00";

        // Document headers.
        QTest::newRow("entrada: data impossível")
            << "TFrm_Entradas" << "C20J" << "31022026" << DataInvalida.arg("31/02/2026") << "28022026" << dataE
            << "2026-02-28";
        QTest::newRow("entrada: código do tipo com letras")
            << "TFrm_Entradas" << "C11J" << "AB" << InteiroInvalido.arg("AB") << "2" << tipoE << "2";
        // Only day and month are typed, and the message quotes "12/03/" as the box shows it. The
        // correction "2026" fills the remaining places, as caixaFocadaPeloProgramaRecebeDigitos
        // states for mask boxes, giving 2026-03-12.
        QTest::newRow("saída: data pela metade")
            << "TFrm_Saidas" << "C150" << "1203" << DataInvalida.arg("12/03/") << "2026" << dataS << "2026-03-12";
        // 30 February does not exist. The full box is replaced by the correction, 01/03/2026.
        QTest::newRow("requisição: data impossível")
            << "TFrm_Requisicoes" << "C100" << "30022026" << DataInvalida.arg("30/02/2026") << "01032026"
            << atendimento << "2026-03-01";
    }
    void numeroOuDataDigitado()
    {
        QFETCH(QString, classe);
        QFETCH(QString, caixa);
        QFETCH(QString, digitado);
        QFETCH(QString, recusa);
        QFETCH(QString, correcao);
        QFETCH(QString, sql);
        QFETCH(QString, gravado);
        auto w = cria(classe);
        // The stored value is read before editing, so the refused attempts can be checked as
        // having left the record unchanged.
        const QString antes = consulta(sql);
        clica(w.get(), "Botao_Alterar");
        digitaNa(w.get(), caixa, digitado);
        // The shown text is taken right after typing, so any later change made by the refusal
        // would show up.
        const QString mostra = mostrado(w.get(), caixa);
        if (!recusa.isEmpty()) {
            sai();
            QCOMPARE(msgs->texts(), QStringList{recusa});
            QCOMPARE(mostrado(w.get(), caixa), mostra);
            msgs->clear();
            clica(w.get(), "Botao_Salvar");
            // Saving repeats the same refusal, keeps the record in editing, and moves the focus
            // back to the box.
            QCOMPARE(msgs->texts(), QStringList{recusa});
            QCOMPARE(w->cdsDados()->estado(), dados::Estado::Editando);
            QCOMPARE(foco(), w_(w.get(), caixa));
            QCOMPARE(mostrado(w.get(), caixa), mostra);
            QCOMPARE(consulta(sql), antes);
            // Typed straight into the focused box, over the refused text.
            msgs->clear();
            // No click and no Ctrl+A here: the correction goes wherever the refusal left the
            // focus.
            tecla(correcao);
        }
        clica(w.get(), "Botao_Salvar");
        // No box may appear on the final save; if one does, its texts are printed.
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        QCOMPARE(consulta(sql), gravado);
    }

    // Letters are capitalised only where the capital exists in Windows-1252;
    // a character the database cannot store is taken out where it is typed
    // or pasted, with a message naming it, and the rest is stored.
    void textoDigitadoOuColado_data()
    {
        // The refused column lists every refused character in the order met, or is empty when none
        // is refused. "colado" chooses pasting over typing.
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<bool>("colado");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("recusado");  // the character named, or empty
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("gravado");

        const QString tipo = "SELECT TIPO FROM TIPOOPERACAO WHERE I_TIPO = 1";
        const QString fornecedor = "SELECT FORNECEDOR FROM FORNECEDORES WHERE IDFORNECEDOR = '000001'";
        const QString produto = "SELECT PRODUTO FROM PRODUTOS WHERE I_PRODUTO = 1";
        const QString nota = "SELECT NOTANUMERO FROM ENTRADAS WHERE I_REGISTRO = 1";
        const QString requisicao = "SELECT B_REQUISICAO FROM REQUISICOES WHERE I_REGISTRO = 1";

        // µ and ƒ stay as they are, because their capitals are not in Windows-1252, while the
        // other letters are capitalised.
        QTest::newRow("tabela simples: micro e florim")
            << "TFrm_TipoOperacao" << "C1J" << false << "seringa 100 µl ƒ" << "" << tipo << "SERINGA 100 µL ƒ";
        // ÿ and œ become Ÿ and Œ, which Windows-1252 has. ß stays, because its capital is not
        // there.
        QTest::newRow("pessoas: acentos, ÿ e ß")
            << "TFrm_Fornecedores" << "C1J" << false << "ação ÿ straße œ" << "" << fornecedor << "AÇÃO Ÿ STRAßE Œ";
        QTest::newRow("produtos: micro")
            << "TFrm_Produtos" << "C1J" << false << "seringa 100 µl" << "" << produto << "SERINGA 100 µL";
        // Ω is removed where it was typed, and the spaces on both sides remain, leaving two.
        QTest::newRow("tabela simples: ômega digitado")
            << "TFrm_TipoOperacao" << "C1J" << false << "filtro Ω 5" << "Ω" << tipo << "FILTRO  5";
        // Both the arrow and the emoji are removed, and the three spaces around them remain. They
        // are two code points, so the box names two characters.
        QTest::newRow("pessoas: colado com seta e emoji")
            << "TFrm_Fornecedores" << "C1J" << true << "loja → \U0001F600 central" << "→\U0001F600" << fornecedor
            << "LOJA   CENTRAL";
        QTest::newRow("cabeçalho: ômega minúsculo digitado")
            << "TFrm_Entradas" << "C100" << false << "nf ω12" << "ω" << nota << "NF 12";
        // The request text is stored without capitalisation. € is kept, because Windows-1252 has
        // it, while ✓ is removed.
        QTest::newRow("requisição: texto colado")
            << "TFrm_Requisicoes" << "C100J" << true << "papel ✓ caneta € 2" << "✓" << requisicao
            << "papel  caneta € 2";
    }
    void textoDigitadoOuColado()
    {
        QFETCH(QString, classe);
        QFETCH(QString, caixa);
        QFETCH(bool, colado);
        QFETCH(QString, digitado);
        QFETCH(QString, recusado);
        QFETCH(QString, sql);
        QFETCH(QString, gravado);
        auto w = cria(classe);
        clica(w.get(), "Botao_Alterar");
        // The text is pasted through the clipboard: click, select all, paste, so the paste
        // replaces the box's content.
        if (colado) {
            QGuiApplication::clipboard()->setText(digitado);
            QWidget *c = w_(w.get(), caixa);
            QTest::mouseClick(c, Qt::LeftButton);
            QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(c, Qt::Key_V, Qt::ControlModifier);
        } else {
            digitaNa(w.get(), caixa, digitado);
        }
        // Every character refused is named, in the order met.
        QStringList nomes;
        // Each name takes the code point in uppercase hexadecimal, padded to four digits: "→"
        // gives U+2192, and the emoji keeps its five digits, U+1F600.
        for (char32_t c : recusado.toUcs4())
            nomes << QString("\"%1\" (U+%2)")
                         .arg(QString::fromUcs4(&c, 1), QString::number(uint(c), 16).toUpper().rightJustified(4, '0'));
        QString mensagem;
        // One character takes the singular message. With several, all but the last are joined with
        // ", " and the last follows " e ".
        if (nomes.size() == 1)
            mensagem = Caractere.arg(recusado, QString::number(recusado.toUcs4().value(0), 16).toUpper().rightJustified(4, '0'));
        else if (nomes.size() > 1)
            mensagem = QString("Atenção, os caracteres %1 e %2 não podem ser gravados no banco de dados e foram "
                               "retirados do texto!")
                           .arg(nomes.mid(0, nomes.size() - 1).join(", "), nomes.last());
        QCOMPARE(msgs->texts(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
        // Before saving, the box already shows the stored form: capitalised, with the refused
        // characters gone.
        QCOMPARE(mostrado(w.get(), caixa), gravado);
        msgs->clear();
        clica(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(consulta(sql), gravado);
    }

    void procuraEmMaiusculasDoWin1252()
    {
        auto w = cria("TFrm_TipoOperacao");
        // A click on column 1's title in the search tab must put the focus in the Procura box, and
        // typing there follows the same capitalisation rule.
        w->PageControl1()->setCurrentWidget(w->aba("Pesquisa"));
        w->DBGrid1TitleClick(1);
        QCOMPARE(foco(), w->Procura());
        tecla("µl ação ƒ");
        QCOMPARE(w->Procura()->text(), QString("µL AÇÃO ƒ"));
    }

    // A box the program focuses (after "&Novo", after a save rule's refusal)
    // takes the digits typed at once: a mask from its first free place, a
    // full box replaced.
    void caixaFocadaPeloProgramaRecebeDigitos_data()
    {
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QStringList>("antes");   // "box=text" typed before saving
        QTest::addColumn<QString>("recusa");      // the save rule that focuses the box, or empty
        QTest::addColumn<QString>("digitado");    // typed at the focus
        QTest::addColumn<QStringList>("depois");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("gravado");

        // No box is clicked after &Novo. The digits go to whatever has the focus, and the CPF
        // stored afterwards shows it was the CPF box.
        QTest::newRow("fornecedores: CPF depois de Novo")
            << "TFrm_Fornecedores" << QStringList{} << "" << "52998224725" << QStringList{"C1J=LOJA"}
            << "SELECT CPF FROM FORNECEDORES WHERE FORNECEDOR = 'LOJA'" << "529.982.247-25";
        QTest::newRow("requisitantes: CPF depois de Novo")
            << "TFrm_Requisitantes" << QStringList{} << "" << "11144477735" << QStringList{"C1J=JOAO"}
            << "SELECT CPF FROM REQUISITANTES WHERE REQUISITANTE = 'JOAO'" << "111.444.777-35";
        // The save is refused because the manager's CPF is missing. The refusal must focus that
        // box so the digits typed next fill it.
        QTest::newRow("órgão: CPF do gestor depois da recusa")
            << "TFrm_Orgao" << QStringList{"C10J=EDUCACAO", "C11J=ALMOXARIFADO", "C24J=JOAO"}
            << "Atenção, procedimento cancelado! Informe CPF do Gestor." << "52998224725" << QStringList{}
            << "SELECT GESTOR_CPF FROM ORGAO" << "529.982.247-25";
        // The code box is full when it gets the focus, so "0007" must replace its content rather
        // than be added to it.
        QTest::newRow("usuários: código cheio depois de Novo")
            << "TFrm_Usuarios" << QStringList{} << "" << "0007"
            << QStringList{"C1J=ANA", "K2J=52998224725", "C3J=x", "C4J=x"}
            << "SELECT USUARIO FROM USUARIOS WHERE IDUSUARIO = '0007'" << "ANA";
        // The date box already holds a full date, the one the row name calls today's. It must be
        // replaced by 01/02/2026, stored on the new register 2.
        QTest::newRow("entradas: data de hoje substituída")
            << "TFrm_Entradas" << QStringList{} << "" << "01022026" << QStringList{"C11J=1", "C12J=1"}
            << "SELECT CAST(D_DATA AS VARCHAR(10)) FROM ENTRADAS WHERE I_REGISTRO = 2" << "2026-02-01";
    }
    void caixaFocadaPeloProgramaRecebeDigitos()
    {
        QFETCH(QString, classe);
        QFETCH(QStringList, antes);
        QFETCH(QString, recusa);
        QFETCH(QString, digitado);
        QFETCH(QStringList, depois);
        QFETCH(QString, sql);
        QFETCH(QString, gravado);
        auto w = cria(classe);
        clica(w.get(), "Botao_Novo");
        for (const QString &p : antes)
            digitaNa(w.get(), p.section('=', 0, 0), p.section('=', 1));
        if (!recusa.isEmpty()) {
            clica(w.get(), "Botao_Salvar");
            QCOMPARE(msgs->texts(), QStringList{recusa});
            msgs->clear();
        }
        // Typed with no click and no Ctrl+A: the whole point is that the box the program focused
        // takes the digits as they are.
        tecla(digitado);
        sai();
        for (const QString &p : depois)
            digitaNa(w.get(), p.section('=', 0, 0), p.section('=', 1));
        clica(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QCOMPARE(consulta(sql), gravado);
    }

    // Every money box shows the greatest NUMERIC(15,2) whole; a read-only box
    // shows a long text from its start.
    void caixasMostramOValorDoInicio()
    {
        // 9.999.999.999.999,99 is the widest whole value NUMERIC(15,2) gives in this format: 20
        // characters.
        const QString maior = "9.999.999.999.999,99";
        exec("UPDATE ENTRADAS SET N_TOTALNOTA = 2345678901230 WHERE I_REGISTRO = 1");
        // "COMPRA DIRETA " plus 80 X's plus " FIM" makes 98 characters, passed as a bound
        // parameter.
        exec("UPDATE TIPOOPERACAO SET TIPO = ? WHERE I_TIPO = 1",
             {Value(QString("COMPRA DIRETA ") + QString(80, 'X') + " FIM")});
        for (const char *classe : {"TFrm_Entradas", "TFrm_Entradas_Itens", "TFrm_Saidas_Itens", "TFrm_Produtos"}) {
            auto w = cria(classe);
            int decimais = 0;
            for (auto *e : w->findChildren<controles::CampoEdit *>()) {
                dados::RecordSet *rs = e->recordSet();
                // Only CampoEdit boxes bound to an existing Decimal field are checked. Requiring
                // decimais > 0 keeps a window with no such box from passing without any check.
                if (!rs->temCampo(e->nomeCampo()) || rs->campo(e->nomeCampo()).tipo != dados::TipoCampo::Decimal)
                    continue;
                ++decimais;
                QVERIFY2(cabe(e, maior), qPrintable(QString("%1.%2").arg(classe, e->objectName())));
            }
            QVERIFY(decimais > 0);
        }
        auto entrada = cria("TFrm_Entradas");
        auto *total = w_<QLineEdit>(entrada.get(), "OII");
        // 2,345,678,901,230 is shown with dots and cents, and the cursor at 0 keeps the start of
        // the number in view.
        QCOMPARE(total->text(), QString("2.345.678.901.230,00"));
        QCOMPARE(total->cursorPosition(), 0);
        auto itens = cria("TFrm_Entradas_Itens");
        auto *tipo = w_<QLineEdit>(itens.get(), "DBEdit8");
        QVERIFY(tipo->text().startsWith("COMPRA DIRETA"));
        // The type text is too long to fit, so a cursor at 0 is what keeps its start visible.
        QVERIFY(!cabe(tipo, tipo->text()));
        QCOMPARE(tipo->cursorPosition(), 0);
        // Also after a line was changed and saved.
        clica(itens.get(), "Botao_Alterar");
        digitaNa(itens.get(), "C100", "3");
        clica(itens.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        // Changing and saving a line must not move the cursor away from the start.
        QCOMPARE(tipo->cursorPosition(), 0);
    }
};

QUORVANE_TEST_MAIN(TestEntradaDados)
#include "test_entrada_dados.moc"

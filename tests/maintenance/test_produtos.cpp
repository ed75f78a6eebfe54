/*
 * Tests the product maintenance window against a new test database for each test. init creates the
 * database, the scripted message boxes and two product groups, then registers every window;
 * cleanup drops them in reverse order. Each test drives the window through its buttons, fields and
 * tabs, then checks the recorded message texts, the focused widget, the record in memory and the
 * rows written. Modal dialogs such as the file chooser and the groups window are answered by
 * zero-delay timers queued before the click that opens them. Photo checks sample the colour shown
 * for JPEG bytes written to temporary files and to the placeholder in the system folder.
 */
#include "support/platform/TesteMain.h"
#include "app/Abertura.h"
#include "app/uTotal.h"
#include "maintenance/Frm_Produtos.h"
#include "support/Fixture.h"
#include "support/platform/ScriptedMessages.h"

#include "ApoioManutencao.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using fb::Value;
using namespace apoio;

namespace {

// Every required-field refusal shows this text, and tests compare it whole against the recorded
// messages.
const QString Obrigatorio = "Campo com preenchimento obrigatório!";

// Writes a fixture file and aborts the whole run with qFatal if it can't be opened or the write is
// short, so no test runs on a missing or truncated file.
void grava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("não gravou %s", qPrintable(caminho));
}

// The colour in the middle of the picture a frame shows.
QColor corMostrada(QWidget *w)
{
    // Samples the centre pixel, so a picture filled with one colour compares as that colour; an
    // empty pixmap gives a default QColor instead of reading a pixel.
    auto *quadro = w_<controles::QuadroFoto>(w, "Image1");
    const QImage img = quadro->pixmap().toImage();
    return img.isNull() ? QColor() : img.pixelColor(img.width() / 2, img.height() / 2);
}

bool parecida(const QColor &a, const QColor &b)
{
    // Each channel may differ by at most 19, which absorbs JPEG rounding; for example pure red
    // (255,0,0) decoded as (250,6,3) still matches.
    return std::abs(a.red() - b.red()) < 20 && std::abs(a.green() - b.green()) < 20 && std::abs(a.blue() - b.blue()) < 20;
}

// Answers the next file-open dialog with the file (or cancels it).
void respondeArquivo(const QString &caminho)
{
    // A zero delay runs the lambda on the next event-loop pass, which happens inside the file
    // dialog's own loop once the click has opened it; the call must come before that click.
    QTimer::singleShot(0, [caminho] {
        QFileDialog *d = nullptr;
        // Takes the last visible QFileDialog among the top-level windows; if none is open, QVERIFY
        // fails the test.
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<QFileDialog *>(t); f && f->isVisible())
                d = f;
        QVERIFY(d);
        // The dialog must offer exactly these two JPEG filters, in this order.
        QCOMPARE(d->nameFilters(), (QStringList{"JPEG Image File (*.jpg)", "JPEG Image File (*.jpeg)"}));
        // An empty path stands for the user pressing Cancel: the dialog is rejected and no file is
        // chosen.
        if (caminho.isEmpty()) {
            d->reject();
            return;
        }
        d->selectFile(caminho);
        QMetaObject::invokeMethod(d, "accept");
    });
}

} // namespace

// Each private slot is one test. Qt runs init before each test and cleanup after it, so every test
// starts with an empty product table and groups 1 LIMPEZA and 2 ESCRITORIO.
class TestProdutos : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    // Records every message box shown and answers questions in turn from its answers list; tests
    // clear it between steps so each check sees only the new boxes.
    std::unique_ptr<testing::ScriptedMessages> msgs;

    std::unique_ptr<TFrm_Produtos> abre() { return apoio::abre(std::make_unique<TFrm_Produtos>()); }

    void exec(const QString &sql, const fb::Params &p = {}) { db->connection().execute(sql, p); }

    // Selects a tab by its caption. The bar-code and photo fields live on other tabs, so tests
    // switch there before typing or checking.
    void vaiPara(TFrm_Produtos *w, const char *aba) { w->PageControl1()->setCurrentWidget(w->aba(aba)); }

private slots:
    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
        exec("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (1, 'LIMPEZA')");
        exec("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO) VALUES (2, 'ESCRITORIO')");
        // The photo placeholder Limpa.JPG is looked up in this folder, which is why the photo
        // tests write it there.
        uTotal::PastaSistema = db->folder();
        // Registration lets abertura::referencia and abertura::abre find windows by class name,
        // including lookup windows opened from this one.
        abertura::registraTudo();
    }
    void cleanup()
    {
        // The scripted messages are released before the database, the reverse of the order init
        // created them in.
        msgs.reset();
        db.reset();
    }

    void novoProdutoComValoresIniciaisEGrupo()
    {
        // Product 4 is the highest code, so a new product gets 5.
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO) VALUES (4, 'papel', 2)");
        auto w = abre();
        QCOMPARE(w->windowTitle(), QString("Produtos"));
        QVERIFY(w->cdsDados()->vazio());  // opens on product 1, which does not exist
        auto *c91j = w_<QComboBox>(w.get(), "C91J");
        // ESCRITORIO comes first although its code is 2, because the list is sorted by name.
        QCOMPARE(c91j->itemText(0), QString("ESCRITORIO"));  // the groups ordered by name

        clica(w.get(), "Botao_Novo");
        QCOMPARE(w->windowTitle(), QString("Produtos - Incluindo"));
        QCOMPARE(w->focusWidget(), w_(w.get(), "C1J"));
        // The new code is one above the highest stored code (4 + 1 = 5), zero-padded to six
        // digits.
        QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("000005"));
        QCOMPARE(w_<QLineEdit>(w.get(), "C100")->text(), QString("UNID."));
        // The stock limits start at zero, shown with two decimals and a comma as the decimal
        // separator.
        QCOMPARE(w_<QLineEdit>(w.get(), "C150")->text(), QString("0,00"));
        QCOMPARE(w_<QLineEdit>(w.get(), "C200")->text(), QString("0,00"));
        QCOMPARE(c91j->currentIndex(), -1);
        QVERIFY(w->cdsDados()->valor("B_FOTO").isNull());

        // No group: the required-fields check stops at the group's code.
        digita(w.get(), "C1J", "detergente");
        clica(w.get(), "Botao_Salvar");
        QCOMPARE(msgs->texts(), QStringList{Obrigatorio});
        QCOMPARE(w->focusWidget(), w_(w.get(), "C11J"));

        // A code with no group shows no name and is refused at the combo box.
        digita(w.get(), "C11J", "7");
        // Moving focus out of the code field triggers the group lookup; group 7 doesn't exist, so
        // the combo stays empty.
        w_(w.get(), "C1J")->setFocus();
        QCOMPARE(c91j->currentIndex(), -1);
        msgs->clear();
        clica(w.get(), "Botao_Salvar");
        QCOMPARE(msgs->texts(), QStringList{Obrigatorio});
        QCOMPARE(w->focusWidget(), w_(w.get(), "C91J"));

        // Choosing the name writes the code; minimum above maximum is accepted.
        const int limpeza = c91j->findText("LIMPEZA");
        c91j->setCurrentIndex(limpeza);
        // setCurrentIndex doesn't emit activated, which fires only on user choice, so the test
        // emits it by hand; the code field is then filled as three digits, 001.
        emit c91j->activated(limpeza);
        QCOMPARE(w_<QLineEdit>(w.get(), "C11J")->text(), QString("001"));
        digita(w.get(), "C150", "10,5");
        digita(w.get(), "C200", "2");
        vaiPara(w.get(), "Código de Barras");
        digita(w.get(), "C250", "789abc");
        vaiPara(w.get(), "Cadastro");
        msgs->clear();
        clica(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        auto r = db->connection().select(
            "SELECT PRODUTO, I_GRUPO, UNIDADE, N_ESTOQUEMINIMO, N_ESTOQUEMAXIMO, B_FOTO, CBARRAS, DIGITADO "
            "FROM PRODUTOS WHERE I_PRODUTO = 5");
        QCOMPARE(r.size(), 1);
        // The name is saved in upper case, as is the bar code checked below.
        QCOMPARE(r.at(0, 0).toString(), QString("DETERGENTE"));
        QCOMPARE(r.at(0, 1).toInt(), 1);
        QCOMPARE(r.at(0, 2).toString(), QString("UNID."));
        // toCents scales by 100: "10,5" is stored as 1050 and "2" as 200.
        QCOMPARE(r.at(0, 3).toCents(), 1050);
        QCOMPARE(r.at(0, 4).toCents(), 200);
        QVERIFY(r.at(0, 5).isNull());
        QCOMPARE(r.at(0, 6).toString(), QString("789ABC"));
        // DIGITADO holds the stamp of the test user who saved the row.
        QCOMPARE(r.at(0, 7).toString(), QString("529.982.247-25 - USUARIO DE TESTE"));
        // After saving, the field is shown again with two decimals.
        QCOMPARE(w_<QLineEdit>(w.get(), "C150")->text(), QString("10,50"));

        // Two products may share a bar code.
        clica(w.get(), "Botao_Novo");
        digita(w.get(), "C1J", "sabao");
        digita(w.get(), "C11J", "2");
        vaiPara(w.get(), "Código de Barras");
        digita(w.get(), "C250", "789ABC");
        vaiPara(w.get(), "Cadastro");
        clica(w.get(), "Botao_Salvar");
        QVERIFY(msgs->boxes.isEmpty());
        // Both saves succeed, so nothing enforces a unique bar code.
        QCOMPARE(db->connection().select("SELECT COUNT(*) FROM PRODUTOS WHERE CBARRAS = '789ABC'").at(0, 0).toInt(), 2);
    }

    void grupoIncluidoNaJanelaDeGrupos()
    {
        auto w = abre();
        clica(w.get(), "Botao_Novo");
        // Runs inside the groups window's modal loop opened by SpeedButton1, where it adds a third
        // group, "ferramentas", and closes the window.
        QTimer::singleShot(0, [] {
            QDialog *d = abertura::referencia("TFrm_GruposProdutos");
            QVERIFY(d);
            w_<QPushButton>(d, "Botao_Novo")->click();
            QTest::keyClicks(w_<QLineEdit>(d, "C1J"), "ferramentas");
            w_<QPushButton>(d, "Botao_Salvar")->click();
            w_<QPushButton>(d, "Botao_Fechar")->click();
        });
        // The yes answers the "use this record" question, so the new group's code 3 is copied into
        // the product.
        msgs->answers = {true};
        w_<QToolButton>(w.get(), "SpeedButton1")->click();
        QCOMPARE(msgs->texts(), QStringList{"Deseja usar registro incluido ou selecionado ?"});
        QCOMPARE(w->cdsDados()->valor("I_GRUPO").toInt(), 3);
        // The combo shows the new group's name in upper case.
        QCOMPARE(w_<QComboBox>(w.get(), "C91J")->currentText(), QString("FERRAMENTAS"));
    }

    // Deletion is refused while entry or exit items refer to the product. Product 1 has one entry
    // item and one exit item, which gives the plural message for 2. Once the exits are gone, the
    // singular message for 1 appears. Product 2's entry item is never counted.
    void exclusaoContaItensDeEntradaESaida()
    {
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO) VALUES (1, 'PAPEL', 2)");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO) VALUES (2, 'LAPIS', 2)");
        exec("INSERT INTO ENTRADAS (I_REGISTRO) VALUES (1)");
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 1, 1, 1, 1)");
        exec("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO) VALUES (1, 2, 2, 1, 1)");
        exec("INSERT INTO SAIDAS (I_REGISTRO) VALUES (1)");
        exec("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT) VALUES (1, 1, 1, 1)");
        auto w = abre();
        // The window opens on product 1, so that is the product deleted.
        QCOMPARE(w_<QLineEdit>(w.get(), "ddd")->text(), QString("000001"));
        clica(w.get(), "Botao_Excluir");
        QCOMPARE(msgs->texts(),
                 QStringList{"Atenção, procedimento cancelado!\rExistem 2 registros vinculados a este cadastro."});
        exec("DELETE FROM SAIDAS_ITENS");
        msgs->clear();
        clica(w.get(), "Botao_Excluir");
        QCOMPARE(msgs->texts(),
                 QStringList{"Atenção, procedimento cancelado!\rExiste 1 registro vinculado a este cadastro."});
        // Both refusals leave both products stored.
        QCOMPARE(db->connection().select("SELECT COUNT(*) FROM PRODUTOS").at(0, 0).toInt(), 2);
    }

    void fotoGuardadaInteiraEMarcadorLimpa()
    {
        QTemporaryDir fotos;
        const QByteArray vermelha = jpeg(Qt::red) + QByteArray("fim", 3);  // stored as is, trailing bytes too
        const QByteArray verde = jpeg(Qt::green);
        grava(fotos.filePath("vermelha.jpeg"), vermelha);
        grava(fotos.filePath("verde.jpg"), verde);
        // The blue placeholder is shown in the frame for products without a photo.
        grava(db->folder() + "/Limpa.JPG", jpeg(Qt::blue));
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO) VALUES (1, 'PAPEL', 2)");
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO) VALUES (2, 'LAPIS', 2)");
        auto w = abre();
        auto *escolha = w_<QPushButton>(w.get(), "Botao_Inserir_Foto");
        QCOMPARE(escolha->text(), QString(" Escolha F&oto     "));

        // Browsing, without a photo: the placeholder, and no choosing.
        vaiPara(w.get(), "Foto");
        QVERIFY(!escolha->isEnabled());
        QVERIFY(parecida(corMostrada(w.get()), Qt::blue));
        // Called directly because the button is disabled while browsing, so a click would never
        // reach the slot.
        w->Botao_Inserir_FotoClick();
        QCOMPARE(msgs->texts(), QStringList{"Primeiro clique em Alterar !"});
        msgs->clear();

        // Changing: a ".jpeg" file is shown at once and saved byte for byte.
        vaiPara(w.get(), "Cadastro");
        clica(w.get(), "Botao_Alterar");
        vaiPara(w.get(), "Foto");
        QVERIFY(escolha->isEnabled());
        respondeArquivo(fotos.filePath("vermelha.jpeg"));
        escolha->click();
        // The chosen picture shows before saving.
        QVERIFY(parecida(corMostrada(w.get()), Qt::red));
        vaiPara(w.get(), "Cadastro");
        clica(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        auto foto = [&] {
            return db->connection().select("SELECT B_FOTO FROM PRODUTOS WHERE I_PRODUTO = 1").at(0, 0);
        };
        // The stored blob equals the file, including the trailing "fim" bytes that follow the JPEG
        // data.
        QCOMPARE(foto().toBytes(), vermelha);

        // Another file chosen, then "&Cancelar": the stored photo stays.
        clica(w.get(), "Botao_Alterar");
        vaiPara(w.get(), "Foto");
        respondeArquivo(fotos.filePath("verde.jpg"));
        escolha->click();
        QVERIFY(parecida(corMostrada(w.get()), Qt::green));
        // A cancelled dialog changes nothing.
        respondeArquivo(QString());
        escolha->click();
        // The cancelled dialog left the green bytes chosen before it in the record.
        QCOMPARE(w->cdsDados()->valor("B_FOTO").toBytes(), verde);
        vaiPara(w.get(), "Cadastro");
        // Cancel discards the green bytes and reloads the stored red photo, both in memory and in
        // the frame.
        clica(w.get(), "Botao_Cancelar");
        QCOMPARE(foto().toBytes(), vermelha);
        QCOMPARE(w->cdsDados()->valor("B_FOTO").toBytes(), vermelha);
        vaiPara(w.get(), "Foto");
        QVERIFY(parecida(corMostrada(w.get()), Qt::red));

        // Without the placeholder a product with no photo keeps the previous picture.
        QVERIFY(QFile::remove(db->folder() + "/Limpa.JPG"));
        vaiPara(w.get(), "Cadastro");
        // Opens product 2, which has no photo, through the module by its code.
        w->modulo()->abreRegistro(Value(2));
        vaiPara(w.get(), "Foto");
        QVERIFY(parecida(corMostrada(w.get()), Qt::red));
        QVERIFY(msgs->boxes.isEmpty());
    }

    void fotoVazia_data()
    {
        // true stores an empty blob in the row; false stores NULL and then chooses an empty file.
        QTest::addColumn<bool>("guardada");  // already stored, or chosen now
        QTest::newRow("guardada vazia") << true;
        QTest::newRow("arquivo vazio escolhido") << false;
    }
    // An empty picture is no picture: the placeholder, never "Imagem JPEG inválida.".
    void fotoVazia()
    {
        QFETCH(bool, guardada);
        QTemporaryDir fotos;
        grava(fotos.filePath("vazia.jpg"), QByteArray());
        grava(db->folder() + "/Limpa.JPG", jpeg(Qt::blue));
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, B_FOTO) VALUES (1, 'PAPEL', 2, ?)",
             {guardada ? Value::bytes(QByteArray()) : Value()});
        auto w = abre();
        vaiPara(w.get(), "Foto");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        QVERIFY(parecida(corMostrada(w.get()), Qt::blue));
        // The stored case ends once the placeholder is shown without an error.
        if (guardada)
            return;
        vaiPara(w.get(), "Cadastro");
        clica(w.get(), "Botao_Alterar");
        vaiPara(w.get(), "Foto");
        respondeArquivo(fotos.filePath("vazia.jpg"));
        w_<QPushButton>(w.get(), "Botao_Inserir_Foto")->click();
        // The message quotes the path with native separators, so on Windows it shows backslashes.
        QCOMPARE(msgs->texts(), QStringList{"Atenção, o arquivo " + QDir::toNativeSeparators(fotos.filePath("vazia.jpg"))
                                            + " está vazio, escolha outra imagem!"});
        // The empty file is refused, so the photo stays null and is saved as null.
        QVERIFY(w->cdsDados()->valor("B_FOTO").isNull());
        vaiPara(w.get(), "Cadastro");
        clica(w.get(), "Botao_Salvar");
        QVERIFY(db->connection().select("SELECT B_FOTO FROM PRODUTOS").at(0, 0).isNull());
    }

    void fotoQueNaoEJpegVaiAoErroGeral()
    {
        // Bytes that don't decode as an image; the row has no group.
        exec("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, B_FOTO) VALUES (1, 'PAPEL', ?)",
             {Value::bytes("isto nao e uma figura")});
        auto w = abre();
        vaiPara(w.get(), "Foto");
        // Showing the Foto tab produces exactly one message box, of type Erro.
        QCOMPARE(msgs->boxes.size(), 1);
        QCOMPARE(msgs->boxes[0].tipo, mensagens::Tipo::Erro);
    }

    void abreDoMenuPeloRegistro()
    {
        // The window is opened by its registered name, as a menu would open it.
        QVERIFY(abertura::janelaExiste("TFrm_Produtos"));
        QString visto;
        // abertura::abre blocks while the window is open, so the timer reads the title from inside
        // the window's loop and closes it to let abre return.
        QTimer::singleShot(0, [&] {
            QDialog *d = abertura::referencia("TFrm_Produtos");
            QVERIFY(d);
            visto = d->windowTitle();
            w_<QPushButton>(d, "Botao_Fechar")->click();
        });
        abertura::abre("TFrm_Produtos", nullptr);
        QCOMPARE(visto, QString("Produtos"));
    }
};

QUORVANE_TEST_MAIN(TestProdutos)
#include "test_produtos.moc"

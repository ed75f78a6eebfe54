/*
 * Tests the organisation register window on a fresh database per slot, whose folder is also set as
 * the system folder. The slots drive the window through the apoio helpers (clica, digita, botoes,
 * w_) and leave a box by focusing C26J so its exit handler runs. They cover the identity values
 * filled in on a first record, the CNPJ and head-CPF checks and duplicate searches with the offer
 * to view the other record, the emblem picture, and the signature names carried into the monthly
 * movement report in CSV, text and HTML. Box texts are compared exactly through ScriptedMessages.
 */
#include "support/platform/TesteMain.h"
#include "app/Abertura.h"
#include "app/uTotal.h"
#include "maintenance/Frm_Orgao.h"
#include "reports/Comando.h"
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
#include <QStringDecoder>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

using fb::Value;
using namespace apoio;

namespace {

const QString Obrigatorio = "Campo com preenchimento obrigatório!";
// "\r" is the line break inside the box text.
const QString SemCnpj = "Atenção, registro não gravado!\rO campo 'CNPJ' precisa de um valor.";
const QString InformeCpfGestor = "Atenção, procedimento cancelado! Informe CPF do Gestor.";
const QString Visualizar = "Deseja visualizar cadastro ?";
// Novo fills this value in, so it is both the default CNPJ and the taken one in the duplicate
// tests.
const QString Proprio = "11.222.333/0001-81";  // CnpjOrgao
// A second valid CNPJ, used for a record that is not the organisation's own.
const QString Outro = "12.345.678/0001-95";

} // namespace

class TestOrgao : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestDatabase> db;
    std::unique_ptr<testing::ScriptedMessages> msgs;

    std::unique_ptr<TFrm_Orgao> abre() { return apoio::abre(std::make_unique<TFrm_Orgao>()); }

    // Leaves the focused box (hands its text over and runs its exit handler).
    void sai(QWidget *w) { w_<QWidget>(w, "C26J")->setFocus(); }

    // Fills every column the window requires, so an inserted row can be saved again without
    // prompts; the CPF goes in already formatted.
    void insere(const QString &cnpj, const QString &orgao, const QString &cpf)
    {
        db->connection().execute("INSERT INTO ORGAO (CNPJ, ORGAO, SECRETARIA, SETOR, BAIRRO, CEP, MUNICIPIO, "
                                 "TELEFONE, GESTOR, GESTOR_CPF, GESTOR_TRATAMENTO) "
                                 "VALUES (?, ?, 'S', 'S', 'B', '35500-000', 'M', 'T', 'G', ?, 'O PREFEITO')",
                                 {Value(cnpj), Value(orgao), Value(cpf)});
    }

private slots:
    void init()
    {
        db = std::make_unique<testing::TestDatabase>();
        msgs = std::make_unique<testing::ScriptedMessages>();
        // The window looks up files in this folder; emblema puts the placeholder picture Limpa.JPG
        // here.
        uTotal::PastaSistema = db->folder();
    }
    void cleanup()
    {
        msgs.reset();
        db.reset();
    }

    // Starts on an empty table, so only the first and last buttons are enabled until a record
    // exists.
    void primeiroUsoPreencheAIdentidadeEmOrdem()
    {
        auto w = abre();
        QCOMPARE(w->windowTitle(), QString("Órgão"));
        QVERIFY(w->cdsDados()->vazio());
        QCOMPARE(botoes(w.get()), QString("N----F"));
        QStringList ordem;
        // Hooks each field's change to log its name, which shows the order in which Novo fills
        // them in.
        for (const char *c : {"DIGITADO", "CNPJ", "ORGAO", "GESTOR_TRATAMENTO", "MUNICIPIO", "BAIRRO", "UF",
                              "TELEFONE", "CEP", "ESTADO"})
            w->cdsDados()->aoAlterar(c, [&ordem, c](dados::RecordSet &) { ordem << c; });

        clica(w.get(), "Botao_Novo");
        QCOMPARE(w->windowTitle(), QString("Órgão - Incluindo"));
        // Novo must set the fields in exactly this order.
        QCOMPARE(ordem, (QStringList{"DIGITADO", "CNPJ", "ORGAO", "GESTOR_TRATAMENTO", "MUNICIPIO", "BAIRRO", "UF",
                                     "TELEFONE", "CEP", "ESTADO"}));
        QCOMPARE(w->focusWidget(), w_(w.get(), "K1"));
        QVERIFY(!w_<QLineEdit>(w.get(), "K1")->isReadOnly());
        QCOMPARE(w_<QLineEdit>(w.get(), "K1")->text(), Proprio);
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), uTotal::NomeOrgao);
        // The title is written in mixed case, unlike the 'O PREFEITO' that insere stores.
        QCOMPARE(w_<QLineEdit>(w.get(), "C26J")->text(), QString("O Prefeito"));
        QCOMPARE(w_<QLineEdit>(w.get(), "C18J")->text(), uTotal::MunicipioOrgao);
        QCOMPARE(w_<QLineEdit>(w.get(), "C16J")->text(), uTotal::BairroOrgao);
        QCOMPARE(w_<QComboBox>(w.get(), "C23")->currentText(), uTotal::UfOrgao);
        // The organisation's UF is put first in the combo box list as well as being selected.
        QCOMPARE(w_<QComboBox>(w.get(), "C23")->itemText(0), uTotal::UfOrgao);
        QCOMPARE(w_<QLineEdit>(w.get(), "C19J")->text(), uTotal::TelefoneOrgao);
        QCOMPARE(w_<QLineEdit>(w.get(), "C17J")->text(), uTotal::CepOrgao);
        QCOMPARE(w_<QLineEdit>(w.get(), "C13")->text(), uTotal::EstadoOrgao);

        // Every obligatory box filled but the head's CPF: refused by its own rule.
        digita(w.get(), "C10J", "educacao");
        digita(w.get(), "C11J", "almoxarifado");
        digita(w.get(), "C24J", "joao");
        sai(w.get());
        clica(w.get(), "Botao_Salvar");
        QCOMPARE(msgs->texts(), QStringList{InformeCpfGestor});
        // The refusal moves the focus to the head's CPF box and keeps the record in inserting.
        QCOMPARE(w->focusWidget(), w_(w.get(), "C25J"));
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);

        // Eleven digits with a valid check, stored as 529.982.247-25.
        digita(w.get(), "C25J", "52998224725");
        sai(w.get());
        msgs->clear();
        clica(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        auto r = db->connection().select(
            "SELECT CNPJ, ORGAO, SECRETARIA, GESTOR_CPF, GESTOR_TRATAMENTO, UF, CEP, DIGITADO FROM ORGAO");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 0).toString(), Proprio);
        QCOMPARE(r.at(0, 1).toString(), uTotal::NomeOrgao);
        // Typed in lower case, stored upper-cased.
        QCOMPARE(r.at(0, 2).toString(), QString("EDUCACAO"));
        QCOMPARE(r.at(0, 3).toString(), QString("529.982.247-25"));
        QCOMPARE(r.at(0, 4).toString(), QString("O Prefeito"));
        QCOMPARE(r.at(0, 5).toString(), uTotal::UfOrgao);
        QCOMPARE(r.at(0, 6).toString(), uTotal::CepOrgao);
        // DIGITADO is stamped on save as a CPF followed by a user name, here the test fixture's
        // user.
        QCOMPARE(r.at(0, 7).toString(), QString("529.982.247-25 - USUARIO DE TESTE"));

        // The CNPJ cannot be changed once saved.
        clica(w.get(), "Botao_Alterar");
        // Once saved, K1 stays read-only on Alterar and the focus starts at C1J instead.
        QVERIFY(w_<QLineEdit>(w.get(), "K1")->isReadOnly());
        QCOMPARE(w->focusWidget(), w_(w.get(), "C1J"));
    }

    // With two rows present, the window opens on the one whose CNPJ is the organisation's own, not
    // on the other.
    void abreORegistroDoProprioCnpj()
    {
        insere("01.000.000/0001-00", "OUTRO ORGAO", "111.444.777-35");
        insere(Proprio, "PROPRIO", "529.982.247-25");
        auto w = abre();
        QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("PROPRIO"));
        QCOMPARE(botoes(w.get()), QString("N-A-EF"));
        // Nothing counted before deleting.
        msgs->answers = {true};
        clica(w.get(), "Botao_Excluir");
        // The confirmation is the only box, and the count drops from two rows to one.
        QCOMPARE(msgs->texts(), QStringList{"Confirma a exclusão ?"});
        QCOMPARE(db->connection().select("SELECT COUNT(*) FROM ORGAO").at(0, 0).toInt(), 1);
    }

    void cnpjLimpoNaoPodeSerGravado_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QStringList>("mensagens");
        // Not a duplicate: the reason is named.
        QTest::newRow("apagado") << "" << QStringList{SemCnpj};
        // A wrong check digit is reported when the box is left, and the CNPJ is then not kept, so
        // the save still fails for a missing CNPJ.
        QTest::newRow("digito errado") << "12345678000190" << QStringList{"CNPJ incorreto!", SemCnpj};
    }
    void cnpjLimpoNaoPodeSerGravado()
    {
        QFETCH(QString, digitado);
        QFETCH(QStringList, mensagens);
        auto w = abre();
        clica(w.get(), "Botao_Novo");
        digita(w.get(), "K1", digitado);
        digita(w.get(), "C10J", "S");
        digita(w.get(), "C11J", "S");
        digita(w.get(), "C24J", "G");
        digita(w.get(), "C25J", "52998224725");
        sai(w.get());
        // In both cases the record ends up with no CNPJ.
        QVERIFY(w->cdsDados()->valor("CNPJ").isNull());
        clica(w.get(), "Botao_Salvar");
        QCOMPARE(msgs->texts(), mensagens);
        // Nothing is written.
        QCOMPARE(db->connection().select("SELECT COUNT(*) FROM ORGAO").at(0, 0).toInt(), 0);
    }

    void cnpjDuplicadoSoAoIncluir_data()
    {
        QTest::addColumn<bool>("visualizar");
        QTest::newRow("sim") << true;
        QTest::newRow("nao") << false;
    }
    // Leaving the CNPJ box searches for duplicates only while inserting; the answer to the view
    // question decides where the window ends up.
    void cnpjDuplicadoSoAoIncluir()
    {
        QFETCH(bool, visualizar);
        insere(Proprio, "PROPRIO", "529.982.247-25");
        auto w = abre();
        // Changing: leaving the (read-only) CNPJ searches nothing.
        clica(w.get(), "Botao_Alterar");
        w_(w.get(), "K1")->setFocus();
        sai(w.get());
        QVERIFY(msgs->boxes.isEmpty());
        clica(w.get(), "Botao_Cancelar");

        // "&Novo" fills in the organisation's own CNPJ, which is taken.
        clica(w.get(), "Botao_Novo");
        QCOMPARE(w->focusWidget(), w_(w.get(), "K1"));
        msgs->answers = {visualizar};
        sai(w.get());
        // The first box names the record that already has the CNPJ, the second asks whether to
        // view it.
        QCOMPARE(msgs->texts(), (QStringList{"Atenção, CNPJ já cadastrada no Código : " + Proprio, Visualizar}));
        // The question defaults to No and carries the system name as its title.
        QCOMPARE(msgs->boxes[1].padraoSim, false);
        QCOMPARE(msgs->boxes[1].titulo, uTotal::NomeSistema);
        if (visualizar) {
            // Yes: the insert is dropped and the existing record is shown in browsing, with its
            // buttons.
            QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
            QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), QString("PROPRIO"));
            QCOMPARE(w->windowTitle(), QString("Órgão"));
            QCOMPARE(botoes(w.get()), QString("N-A-EF"));
        } else {
            // No: inserting goes on with the CNPJ cleared, so the mask shows only its literals,
            // and the other defaults are kept.
            QCOMPARE(w->cdsDados()->estado(), dados::Estado::Inserindo);
            QVERIFY(w->cdsDados()->valor("CNPJ").isNull());
            QCOMPARE(w_<QLineEdit>(w.get(), "C1J")->text(), uTotal::NomeOrgao);
            QCOMPARE(w_<QLineEdit>(w.get(), "K1")->displayText(), QString("  .   .   /    -  "));
        }
    }

    void cpfDoGestorDeOutroRegistro()
    {
        insere(Proprio, "PROPRIO", "529.982.247-25");
        insere(Outro, "OUTRO", "111.444.777-35");
        auto w = abre();
        clica(w.get(), "Botao_Alterar");
        // Its own CPF left unchanged is no duplicate.
        w_(w.get(), "C25J")->setFocus();
        sai(w.get());
        QVERIFY(msgs->boxes.isEmpty());

        msgs->answers = {true};
        digita(w.get(), "C25J", "11144477735");
        sai(w.get());
        // The duplicate box names the other record by its CNPJ, and Yes moves to that record.
        QCOMPARE(msgs->texts(), (QStringList{"Atenção, CPF já cadastrado no código : " + Outro, Visualizar}));
        QCOMPARE(w->cdsDados()->texto("CNPJ"), Outro);
        QCOMPARE(w->cdsDados()->estado(), dados::Estado::Navegando);
        // The change to the first record is dropped: its stored CPF stays as it was.
        QCOMPARE(db->connection().select("SELECT GESTOR_CPF FROM ORGAO WHERE CNPJ = ?", {Value(Proprio)}).at(0, 0)
                     .toString(),
                 QString("529.982.247-25"));
    }

    void cpfDoGestorInvalido()
    {
        insere(Proprio, "PROPRIO", "529.982.247-25");
        auto w = abre();
        clica(w.get(), "Botao_Alterar");
        digita(w.get(), "C25J", "1234");
        sai(w.get());
        // A CPF with too few digits is reported when the box is left.
        QCOMPARE(msgs->texts(), QStringList{"CPF incorreto!"});
        msgs->clear();
        clica(w.get(), "Botao_Salvar");
        // The bad CPF is not kept, so the save is refused as if the CPF were missing.
        QCOMPARE(msgs->texts(), QStringList{InformeCpfGestor});
    }

    // Shows the placeholder picture from the system folder while no emblem is stored, enables the
    // choose button only while changing, and stores the chosen file's bytes.
    void emblema()
    {
        QTemporaryDir pasta;
        const QByteArray vermelho = jpeg(Qt::red);
        {
            QFile f(pasta.filePath("brasao.jpg"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(vermelho);
        }
        {
            QFile f(db->folder() + "/Limpa.JPG");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(jpeg(Qt::blue));
        }
        insere(Proprio, "PROPRIO", "529.982.247-25");
        auto w = abre();
        auto *escolha = w_<QPushButton>(w.get(), "Botao_Inserir_Foto");
        auto *quadro = w_<controles::QuadroFoto>(w.get(), "Image1");
        // Samples the centre pixel, so the check only depends on the picture's colour.
        auto cor = [&] {
            const QImage i = quadro->pixmap().toImage();
            return i.pixelColor(i.width() / 2, i.height() / 2);
        };
        w->PageControl1()->setCurrentWidget(w->aba("Símbolo"));
        QVERIFY(!escolha->isEnabled());
        // No emblem is stored, so the blue placeholder is shown and the button is off in browsing.
        QVERIFY(cor().blue() > 200 && cor().red() < 50);  // the placeholder

        w->PageControl1()->setCurrentWidget(w->aba("Cadastro"));
        clica(w.get(), "Botao_Alterar");
        w->PageControl1()->setCurrentWidget(w->aba("Símbolo"));
        QVERIFY(escolha->isEnabled());
        // The file dialog blocks the click, so this timer finds the visible QFileDialog among the
        // top-level widgets, selects the red picture and accepts it.
        QTimer::singleShot(0, [&] {
            for (QWidget *t : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(t); d && d->isVisible()) {
                    d->selectFile(pasta.filePath("brasao.jpg"));
                    QMetaObject::invokeMethod(d, "accept");
                }
        });
        escolha->click();
        QVERIFY(cor().red() > 200 && cor().blue() < 50);
        w->PageControl1()->setCurrentWidget(w->aba("Cadastro"));
        clica(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        // The stored bytes equal the file's bytes exactly.
        QCOMPARE(db->connection().select("SELECT B_SIMBOLO FROM ORGAO").at(0, 0).toBytes(), vermelho);
    }

    // The names typed on the "Assinaturas" tab go under the signature lines
    // of the monthly stock report, in every format; a blank name leaves the
    // line for a name written by hand.
    void assinaturasNosRelatorios()
    {
        insere(Proprio, "PROPRIO", "529.982.247-25");
        auto w = abre();
        clica(w.get(), "Botao_Alterar");
        w->PageControl1()->setCurrentWidget(w->aba("Assinaturas"));
        digita(w.get(), "C27", "maria da conceição");
        digita(w.get(), "C28", "joão souza");
        w->PageControl1()->setCurrentWidget(w->aba("Cadastro"));
        clica(w.get(), "Botao_Salvar");
        QVERIFY2(msgs->boxes.isEmpty(), qPrintable(msgs->texts().join('|')));
        const fb::ResultSet rs = db->connection().select("SELECT ALMOXARIFE, CONTADOR FROM ORGAO");
        // What the window shows is what was stored.
        QCOMPARE(rs.at(0, 0).toString(), w_<QLineEdit>(w.get(), "C27")->text());
        QCOMPARE(rs.at(0, 1).toString(), w_<QLineEdit>(w.get(), "C28")->text());
        // Only the upper-cased names are checked against the typed text, so the stored case is
        // left open.
        const QString almoxarife = rs.at(0, 0).toString(), contador = rs.at(0, 1).toString();
        QCOMPARE(almoxarife.toUpper(), QString("MARIA DA CONCEIÇÃO"));
        QCOMPARE(contador.toUpper(), QString("JOÃO SOUZA"));

        QTemporaryDir pasta;
        // Builds one report for a fixed month in the given format, writes it to the temporary
        // folder and reads it back as text.
        auto gera = [&](relatorio::FormatoExportacao f, const QString &nome) {
            reports::PedidoRelatorio p;
            p.nome = "movimentacao-mensal";
            p.parametros.mes = QDate(2026, 11, 1);
            p.formato = f;
            p.saida = pasta.filePath(nome);
            reports::geraRelatorio(db->connection(), p);
            QFile arq(p.saida);
            // An unwritten file gives an empty string, so the contains checks below fail.
            if (!arq.open(QIODevice::ReadOnly))
                return QString();
            // CSV and text are UTF-8, HTML Windows-1252 (the names' letters are all in Latin-1).
            const QByteArray b = arq.readAll();
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString t = utf8(b);
            // hasError turns true once the decoder meets bytes that are not valid UTF-8, and the
            // text is then read again as Latin-1.
            return utf8.hasError() ? QString::fromLatin1(b) : t;
        };
        // The report's signature line of 30 underscores.
        const QString linha = "______________________________";
        const QString csv = gera(relatorio::FormatoExportacao::Csv, "m.csv");
        QVERIFY2(csv.contains("Responsável pelo almoxarifado (" + almoxarife + "): " + linha), qPrintable(csv));
        QVERIFY(csv.contains("Contador(a) (" + contador + "): " + linha));
        const QString txt = gera(relatorio::FormatoExportacao::Texto, "m.txt");
        QVERIFY2(txt.contains("Contador(a) (" + contador + "): " + linha), qPrintable(txt));
        // HTML as a browser reads it, character references and all.
        QTextDocument pagina;
        pagina.setHtml(gera(relatorio::FormatoExportacao::Html, "m.html"));
        const QString html = pagina.toPlainText();
        QVERIFY2(html.contains(almoxarife) && html.contains(contador), qPrintable(html.right(300)));

        // The accountant's name erased: that line goes back to a blank name.
        clica(w.get(), "Botao_Alterar");
        w->PageControl1()->setCurrentWidget(w->aba("Assinaturas"));
        digita(w.get(), "C28", "");
        w->PageControl1()->setCurrentWidget(w->aba("Cadastro"));
        clica(w.get(), "Botao_Salvar");
        const QString depois = gera(relatorio::FormatoExportacao::Csv, "m2.csv");
        QVERIFY(depois.contains("Responsável pelo almoxarifado (" + almoxarife + "): " + linha));
        // With the name blank the parentheses go too, leaving only the role and the line.
        QVERIFY2(depois.contains("Contador(a): " + linha), qPrintable(depois));
    }

    // Opens the window by its registered name, as the menu does; it blocks, so the timer reads its
    // title and closes it from inside.
    void abreDoMenuPeloRegistro()
    {
        abertura::registraTudo();
        QString visto;
        QTimer::singleShot(0, [&] {
            QDialog *d = abertura::referencia("TFrm_Orgao");
            QVERIFY(d);
            visto = d->windowTitle();
            w_<QPushButton>(d, "Botao_Fechar")->click();
        });
        abertura::abre("TFrm_Orgao", nullptr);
        QCOMPARE(visto, QString("Órgão"));
    }
};

QUORVANE_TEST_MAIN(TestOrgao)
#include "test_orgao.moc"

// Takes the pictures of the real windows on a sample database in a temporary
// folder: the README's (the first administrator's window, the main window
// after a login, the backup window) and, when a second folder is given, the
// user manual's (registers, entries, inventory, a report's parameters and its
// preview), small palette PNGs. telas PASTA_DO_README [PASTA_DO_MANUAL]
#include "app/Abertura.h"
#include "app/Aplicacao.h"
#include "app/Frm_Principal.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/Copias.h"
#include "db/NovoBanco.h"
#include "maintenance/Frm_Produtos.h"
#include "movements/Inventario.h"
#include "movements/Movimentos.h"
#include "platform/report/Preview.h"
#include "reports/Catalogo.h"
#include "reports/Lancador.h"
#include "reports/RelatoriosEstoque.h"
#include "platform/fb/Ambiente.h"
#include "platform/widgets/Mensagens.h"

#include <QCheckBox>
#include <QDir>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

// Pending events are handled first, so the window just shown has laid out and painted before it is
// grabbed. It prints whether the save worked and returns that, and callers fold the result into ok
// with &=.
bool grava(QWidget *w, const QDir &saida, const QString &nome)
{
    QCoreApplication::processEvents();
    const bool ok = w->grab().save(saida.filePath(nome), "PNG");
    QTextStream(stdout) << (ok ? "gravada " : "falhou ") << saida.filePath(nome) << Qt::endl;
    return ok;
}

// The manual's pictures: 256 colours are plenty for a window and keep the
// files small.
bool gravaManual(QWidget *w, const QDir &saida, const QString &nome)
{
    QCoreApplication::processEvents();
    const QImage imagem = w->grab().toImage().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const bool ok = imagem.save(saida.filePath(nome), "PNG", 9);
    QTextStream(stdout) << (ok ? "gravada " : "falhou ") << saida.filePath(nome) << Qt::endl;
    return ok;
}

// Each window lives in its own block, so it is destroyed before the next one opens. The result is
// false when any picture failed.
bool figurasDoManual(QWidget *principal, const QDir &saida)
{
    bool ok = gravaManual(principal, saida, QStringLiteral("principal.png"));
    {
        TFrm_Produtos w(principal);
        w.show();
        ok &= gravaManual(&w, saida, QStringLiteral("produtos.png"));
    }
    {
        TFrm_Entradas w(principal);
        w.show();
        ok &= gravaManual(&w, saida, QStringLiteral("entradas.png"));
    }
    {
        TFrm_Inventario w(principal);
        w.show();
        // Calls the load button's handler, so the picture shows the window after that step.
        w.Botao_CarregarClick();
        ok &= gravaManual(&w, saida, QStringLiteral("inventario.png"));
    }
    {
        // The window is modal: taken once it shows, then closed.
        bool tirada = false;
        // This timer is queued before the blocking call below, so it fires once that call's modal
        // loop is running. If no modal widget is active then, tirada stays false and ok turns
        // false. The reject is queued so the dialog closes from the event loop after the grab,
        // which lets pedeParametros return.
        QTimer::singleShot(0, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                tirada = gravaManual(w, saida, QStringLiteral("parametros.png"));
                QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
            }
        });
        reports::ParametrosEstoque p;
        reports::pedeParametros(reports::TipoEstoque::Posicao, p, principal);
        ok &= tirada;
    }
    // Only catalogue entries with this menu text get a preview. If none match, no visualizacao.png
    // is written and ok is unchanged.
    for (const reports::ItemRelatorio &i : reports::catalogo()) {
        if (i.menu != QStringLiteral("Relatório dos Produtos"))
            continue;
        relatorio::Relatorio form(i.definicao);
        form.abreConsulta(conexao());
        reports::preparaCabecalho(form, conexao());
        form.Titulo = i.menu;
        form.Exercicio = QStringLiteral("Exercício : 2019");
        relatorio::TPreview w(form, principal);
        // The preview is not maximised and has a fixed 1000 by 620 size, so its picture has that
        // size.
        w.setWindowState(Qt::WindowNoState);
        w.setGeometry(0, 0, 1000, 620);
        w.show();
        w.paginaInteira();
        ok &= gravaManual(&w, saida, QStringLiteral("visualizacao.png"));
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    fb::preparaAmbienteLocal(QStringLiteral("quorvane"));
    uTotal::inicializa();
    Aplicacao app(argc, argv);
    if (app.arguments().size() != 2 && app.arguments().size() != 3) {
        QTextStream(stderr) << "uso: telas PASTA_DO_README [PASTA_DO_MANUAL]" << Qt::endl;
        return 2;
    }
    // The path is made absolute before the working folder moves to the temporary one below. A
    // relative argument would otherwise resolve against that folder.
    const QDir saida(QDir(app.arguments().at(1)).absolutePath());
    QDir().mkpath(saida.path());
    // The pictures show windows, not the boxes that would wait for a click.
    mensagens::instalaResponder([](const mensagens::Caixa &) { return true; });
    // The sample database lives here and is removed with the folder when main returns.
    QTemporaryDir pasta;
    QDir::setCurrent(pasta.path());
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("QUORVANE.FDB"));
    bool ok = true;

    {
        // This window is filled in and shown only for the picture, then destroyed at the end of
        // the block without being used. The database itself is made by the call below, with the
        // same user.
        TFrm_NovoBanco janela(arquivo);
        janela.EditNome->setText(QStringLiteral("MARIA DAS GRAÇAS PEREIRA"));
        janela.EditCPF->setText(QStringLiteral("529.982.247-25"));
        janela.EditSenha->setText(QStringLiteral("segredo"));
        janela.EditConfirma->setText(QStringLiteral("segredo"));
        janela.CheckExemplo->setChecked(true);
        janela.show();
        ok &= grava(&janela, saida, QStringLiteral("primeiro-uso.png"));
    }

    novobanco::cria(arquivo, {QStringLiteral("1"), QStringLiteral("MARIA DAS GRAÇAS PEREIRA"),
                              QStringLiteral("52998224725"), QStringLiteral("segredo")},
                    true);
    abertura::registraTudo();
    // Parented to the application, so it is deleted with it; only its construction is needed here.
    auto *dm = new TdmPrincipal(&app);
    Q_UNUSED(dm);
    // As after a login: no login window over the main one.
    uTotal::LoginRealizado = true;
    uTotal::CodigoUsuario = QStringLiteral("0001");
    uTotal::NomeUsuario = QStringLiteral("MARIA DAS GRAÇAS PEREIRA");
    uTotal::CpfUsuario = QStringLiteral("529.982.247-25");
    uTotal::ConfiguraDatas();
    auto *principal = new TFrm_Principal();
    principal->completaJanela();
    principal->setWindowTitle(principal->windowTitle() + QStringLiteral(" - 12/2019 | Usuário: 529.982.247-25 - ")
                              + uTotal::NomeUsuario + QStringLiteral("   * ADMINISTRADOR *   "));
    principal->resize(1100, 700);
    principal->show();
    ok &= grava(principal, saida, QStringLiteral("principal.png"));

    {
        // The copy runs before the grab, so the picture shows the window after it.
        TFrm_Copia janela(TFrm_Copia::Modo::Copia, principal);
        janela.show();
        janela.Botao_Executar->click();
        ok &= grava(&janela, saida, QStringLiteral("copia.png"));
        // With a manual folder, the copy window is also saved there in palette form. The manual's
        // other pictures follow while the main window is still open.
        if (app.arguments().size() == 3) {
            const QDir manual(QDir(app.arguments().at(2)).absolutePath());
            QDir().mkpath(manual.path());
            ok &= gravaManual(&janela, manual, QStringLiteral("copia.png"));
            ok &= figurasDoManual(principal, manual);
        }
    }
    // The main window has no parent, so it is deleted here, before the engine is shut down.
    delete principal;
    fb::encerraMotor();
    return ok ? 0 : 1;
}

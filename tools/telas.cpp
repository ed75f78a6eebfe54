// Takes the README's pictures of the real windows: the first administrator's
// window, the main window after a login and the backup window, on a sample
// database in a temporary folder. telas PASTA_DE_SAIDA
#include "app/Abertura.h"
#include "app/Aplicacao.h"
#include "app/Frm_Principal.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/Copias.h"
#include "db/NovoBanco.h"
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

namespace {

bool grava(QWidget *w, const QDir &saida, const QString &nome)
{
    QCoreApplication::processEvents();
    const bool ok = w->grab().save(saida.filePath(nome), "PNG");
    QTextStream(stdout) << (ok ? "gravada " : "falhou ") << saida.filePath(nome) << Qt::endl;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    fb::preparaAmbienteLocal(QStringLiteral("quorvane"));
    uTotal::inicializa();
    Aplicacao app(argc, argv);
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "uso: telas PASTA_DE_SAIDA" << Qt::endl;
        return 2;
    }
    const QDir saida(QDir(app.arguments().at(1)).absolutePath());
    QDir().mkpath(saida.path());
    // The pictures show windows, not the boxes that would wait for a click.
    mensagens::instalaResponder([](const mensagens::Caixa &) { return true; });
    QTemporaryDir pasta;
    QDir::setCurrent(pasta.path());
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("QUORVANE.FDB"));
    bool ok = true;

    {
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
        TFrm_Copia janela(TFrm_Copia::Modo::Copia, principal);
        janela.show();
        janela.Botao_Executar->click();
        ok &= grava(&janela, saida, QStringLiteral("copia.png"));
    }
    delete principal;
    fb::encerraMotor();
    return ok ? 0 : 1;
}

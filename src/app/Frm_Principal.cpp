#include "app/Frm_Principal.h"

#include "app/Aplicacao.h"
#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "platform/widgets/Mensagens.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

TFrm_Principal *Frm_Principal = nullptr;

TFrm_Principal::TFrm_Principal(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Frm_Principal"));
    if (!Frm_Principal)
        Frm_Principal = this;
    criaControles();
    FormCreate();
}

TFrm_Principal::~TFrm_Principal()
{
    if (Frm_Principal == this)
        Frm_Principal = nullptr;
}

void TFrm_Principal::criaControles()
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("AreaCliente"));
    area->setAutoFillBackground(true);
    QPalette pal = area->palette();
    pal.setColor(QPalette::Window, QColor(0, 64, 128));
    area->setPalette(pal);

    LabelAno2 = new QLabel(area);
    LabelAno2->setObjectName(QStringLiteral("LabelAno2"));
    LabelAno2->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(33);
    f.setBold(true);
    f.setUnderline(true);
    LabelAno2->setFont(f);
    LabelAno2->setStyleSheet(QStringLiteral("color: yellow;"));
    auto *layout = new QVBoxLayout(area);
    layout->addWidget(LabelAno2, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();
    setCentralWidget(area);
}

void TFrm_Principal::FormCreate()
{
    setWindowTitle(uTotal::NomeSistema + QStringLiteral(" | ") + uTotal::NomeOrgao);
    TdmPrincipal *dm = dmPrincipal;
    const QString sistema = QDir::currentPath();

    if (uTotal::ModoOnline) {
        LabelAno2->setText(QStringLiteral("on-line"));
        uTotal::PastaSistema = sistema;
        dm->Close();
        dm->Params[QStringLiteral("User_Name")] = uTotal::UsuarioRemoto;
        // The remote server checks a password: it comes from the settings.
        if (uTotal::SenhaRemota.isEmpty())
            dm->Params.remove(QStringLiteral("Password"));
        else
            dm->Params[QStringLiteral("Password")] = uTotal::SenhaRemota;
        dm->Params[QStringLiteral("Database")] = uTotal::BancoRemoto;
        dm->Params[QStringLiteral("SQLDialect")] = QStringLiteral("3");
        dm->Params[QStringLiteral("ServerCharSet")] = QStringLiteral("WIN1252");
        try {
            dm->Open();
        } catch (const std::exception &) {
            mensagens::informacao(QStringLiteral(
                "Atenção, procedimento abortado, internet desligada ou problema no seu servidor web"));
            aplicacao::Terminate();
        }
        return;
    }

    if (uTotal::ModoRede) {
        LabelAno2->setText(QStringLiteral("rede"));
        uTotal::PastaSistema = sistema;
        dm->Close();
        dm->Params[QStringLiteral("Database")] = uTotal::ServidorRede + uTotal::SeparadorServidor
                                                 + QDir::toNativeSeparators(uTotal::PastaSistema + QStringLiteral("/QUORVANE.FDB"));
    } else {
        LabelAno2->setText(QString());
        uTotal::PastaSistema = sistema;
        dm->Close();
        dm->Params[QStringLiteral("Database")] =
            QDir::toNativeSeparators(uTotal::PastaSistema + QStringLiteral("/QUORVANE.FDB"));
    }
    dm->Params[QStringLiteral("SQLDialect")] = QStringLiteral("3");
    dm->Params[QStringLiteral("ServerCharSet")] = QStringLiteral("WIN1252");
    try {
        dm->Open();
    } catch (const std::exception &e) {
        // Not fatal here: the window still opens and every later database
        // operation reports its own error.
        aplicacao::mostraErro(e);
    }
}

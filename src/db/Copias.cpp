#include "db/Copias.h"

#include "app/dmPrincipal.h"
#include "app/uTotal.h"
#include "db/Schema.h"
#include "platform/widgets/Mensagens.h"
#include "app/Aplicacao.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace copias {

namespace {

const QString kPrefixo = QStringLiteral("QUORVANE-");
const QString kExtensao = QStringLiteral(".fbk");

fb::ConnectParams localDe(const QString &arquivo)
{
    fb::ConnectParams p;
    p.database = arquivo;
    p.user = uTotal::UsuarioBanco;
    if (!uTotal::SenhaBanco.isEmpty())
        p.password = uTotal::SenhaBanco;
    return p;
}

QString nativo(const QString &caminho)
{
    return QDir::toNativeSeparators(caminho);
}

} // namespace

void faz(const fb::ConnectParams &banco, const QString &arquivo, const fb::LinhaServico &linha)
{
    const QString parcial = arquivo + QStringLiteral(".parcial");
    QFile::remove(parcial);
    try {
        fb::copiaSeguranca(banco, parcial, linha);
    } catch (...) {
        QFile::remove(parcial);
        throw;
    }
    // A copy that was not complete never takes the place of an older one.
    if (QFileInfo::exists(arquivo) && !QFile::remove(arquivo)) {
        QFile::remove(parcial);
        throw fb::Error(QStringLiteral("Não foi possível substituir \"%1\".").arg(nativo(arquivo)));
    }
    if (!QFile::rename(parcial, arquivo)) {
        QFile::remove(parcial);
        throw fb::Error(QStringLiteral("Não foi possível gravar \"%1\".").arg(nativo(arquivo)));
    }
}

QString restaura(const QString &copia, const QString &arquivoBanco, const fb::LinhaServico &linha)
{
    if (!QFileInfo(copia).isFile())
        throw fb::Error(QStringLiteral("Atenção, a cópia \"%1\" não existe.").arg(nativo(copia)));
    const QString restaurado = arquivoBanco + QStringLiteral(".restaurado");
    QFile::remove(restaurado);
    try {
        fb::restauraCopia(copia, localDe(restaurado), linha);
        // A backup of some other database restores just as well: it must
        // hold this system's tables to take the place of the database.
        fb::Connection c;
        c.open(localDe(restaurado));
        const fb::ResultSet rs = c.select(QStringLiteral(
            "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        QStringList tabelas;
        for (int i = 0; i < rs.size(); ++i)
            tabelas << rs.at(i, 0).toString().trimmed();
        c.close();
        for (const QString &t : {QStringLiteral("USUARIOS"), QStringLiteral("ORGAO"), QStringLiteral("PRODUTOS"),
                                 QStringLiteral("ENTRADAS"), QStringLiteral("SAIDAS")})
            if (!tabelas.contains(t))
                throw fb::Error(QStringLiteral("a cópia não é de um banco de dados do %1.").arg(uTotal::NomeSistema));
    } catch (const std::exception &e) {
        QFile::remove(restaurado);
        throw fb::Error(QStringLiteral("Atenção, não foi possível restaurar a cópia \"%1\": %2")
                            .arg(nativo(copia), QString::fromUtf8(e.what()).trimmed()));
    }
    return restaurado;
}

void substitui(const QString &restaurado, const QString &arquivoBanco)
{
    const QString anterior = arquivoBanco + QStringLiteral(".anterior");
    if (QFileInfo::exists(anterior) && !QFile::remove(anterior))
        throw fb::Error(QStringLiteral("Não foi possível remover \"%1\".").arg(nativo(anterior)));
    if (QFileInfo::exists(arquivoBanco) && !QFile::rename(arquivoBanco, anterior))
        throw fb::Error(QStringLiteral("Não foi possível renomear \"%1\".").arg(nativo(arquivoBanco)));
    if (!QFile::rename(restaurado, arquivoBanco)) {
        QFile::rename(anterior, arquivoBanco);
        throw fb::Error(QStringLiteral("Não foi possível renomear \"%1\".").arg(nativo(restaurado)));
    }
}

QString pastaCopias(const QString &arquivoBanco)
{
    return QFileInfo(arquivoBanco).dir().filePath(QStringLiteral("Copias"));
}

namespace {
QString arquivoDoDia(const QString &arquivoBanco, const QDate &dia)
{
    return QDir(pastaCopias(arquivoBanco)).filePath(kPrefixo + dia.toString(QStringLiteral("yyyy-MM-dd")) + kExtensao);
}
} // namespace

bool feitaDoDia(const QString &arquivoBanco, const QDate &dia)
{
    return QFileInfo::exists(arquivoDoDia(arquivoBanco, dia));
}

bool diaria(const fb::ConnectParams &banco, const QString &arquivoBanco, int manter, const QDate &dia)
{
    const QDir pasta(pastaCopias(arquivoBanco));
    if (!QDir().mkpath(pasta.path()))
        throw fb::Error(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(nativo(pasta.path())));
    const QString arquivo = arquivoDoDia(arquivoBanco, dia);
    if (QFileInfo::exists(arquivo))
        return false;
    faz(banco, arquivo);
    // The names sort by date; copies put there by hand are not touched.
    QStringList automaticas = pasta.entryList({kPrefixo + QStringLiteral("\?\?\?\?-\?\?-\?\?") + kExtensao}, QDir::Files,
                                              QDir::Name);
    while (manter > 0 && automaticas.size() > manter)
        QFile::remove(pasta.filePath(automaticas.takeFirst()));
    return true;
}

bool usuarioAdministrador()
{
    if (!dmPrincipal || !dmPrincipal->Connected() || uTotal::CodigoUsuario.isEmpty())
        return false;
    const fb::ResultSet rs =
        conexao().select(QStringLiteral("SELECT NIVEL FROM USUARIOS WHERE IDUSUARIO=?"), {uTotal::CodigoUsuario});
    return !rs.isEmpty()
           && uTotal::Desembaralha(rs.at(0, 0).toString(), uTotal::DeslocamentoSenha) == QStringLiteral("ADMINISTRADOR");
}

} // namespace copias

TFrm_Copia::TFrm_Copia(Modo modo, QWidget *owner) : QDialog(owner), m_modo(modo)
{
    const bool copia = modo == Modo::Copia;
    setObjectName(copia ? QStringLiteral("Frm_CopiaSeguranca") : QStringLiteral("Frm_RestaurarCopia"));
    setWindowTitle(copia ? QStringLiteral("Cópia de Segurança") : QStringLiteral("Restaurar Cópia"));

    EditArquivo = new QLineEdit(this);
    EditArquivo->setObjectName(QStringLiteral("EditArquivo"));
    EditArquivo->setMinimumWidth(360);
    const QString banco = QDir(uTotal::PastaSistema).filePath(QStringLiteral("QUORVANE.FDB"));
    if (copia)
        EditArquivo->setText(QDir::toNativeSeparators(
            QDir(copias::pastaCopias(banco))
                .filePath(QStringLiteral("QUORVANE-%1.fbk")
                              .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmm"))))));
    Botao_Escolher = new QPushButton(QStringLiteral("..."), this);
    Botao_Escolher->setObjectName(QStringLiteral("Botao_Escolher"));
    Botao_Escolher->setToolTip(QStringLiteral("Escolher o arquivo"));
    Botao_Executar = new QPushButton(copia ? QStringLiteral("&Fazer a Cópia") : QStringLiteral("&Restaurar"), this);
    Botao_Executar->setObjectName(QStringLiteral("Botao_Executar"));
    Botao_Fechar = new QPushButton(QStringLiteral("Fechar"), this);
    Botao_Fechar->setObjectName(QStringLiteral("Botao_Fechar"));
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 1);
    Gauge1->setValue(0);
    LabelSituacao = new QLabel(this);
    LabelSituacao->setObjectName(QStringLiteral("LabelSituacao"));

    auto *linhaArquivo = new QHBoxLayout;
    linhaArquivo->addWidget(EditArquivo, 1);
    linhaArquivo->addWidget(Botao_Escolher);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(Botao_Executar);
    botoes->addWidget(Botao_Fechar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(copia ? QStringLiteral("Gravar a cópia em:") : QStringLiteral("Restaurar a cópia:"), this));
    layout->addLayout(linhaArquivo);
    layout->addWidget(Gauge1);
    layout->addWidget(LabelSituacao);
    layout->addLayout(botoes);

    connect(Botao_Escolher, &QPushButton::clicked, this, &TFrm_Copia::Botao_EscolherClick);
    connect(Botao_Executar, &QPushButton::clicked, this, &TFrm_Copia::Botao_ExecutarClick);
    connect(Botao_Fechar, &QPushButton::clicked, this, &QDialog::reject);
    EditArquivo->setFocus();
}

void TFrm_Copia::Botao_EscolherClick()
{
    const QString filtro = QStringLiteral("Cópias de segurança (*.fbk);;Todos os arquivos (*)");
    const QString escolhido = m_modo == Modo::Copia
                                  ? QFileDialog::getSaveFileName(this, windowTitle(), EditArquivo->text(), filtro)
                                  : QFileDialog::getOpenFileName(this, windowTitle(), EditArquivo->text(), filtro);
    if (!escolhido.isEmpty())
        EditArquivo->setText(QDir::toNativeSeparators(escolhido));
    EditArquivo->setFocus();
}

// The engine reports each table it writes or restores: one step each.
void TFrm_Copia::progresso(const QString &linha)
{
    if (linha.contains(QLatin1String("for table"))) {
        if (Gauge1->value() + 1 >= Gauge1->maximum())
            Gauge1->setMaximum(Gauge1->value() + 2);
        Gauge1->setValue(Gauge1->value() + 1);
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrm_Copia::Botao_ExecutarClick()
{
    const QString arquivo = QDir::fromNativeSeparators(EditArquivo->text().trimmed());
    if (arquivo.isEmpty()) {
        mensagens::informacao(QStringLiteral("Atenção, informe o arquivo da cópia."));
        EditArquivo->setFocus();
        return;
    }
    Gauge1->setRange(0, int(schema::currentTables().size()) + 1);
    Gauge1->setValue(0);
    LabelSituacao->clear();
    Botao_Executar->setEnabled(false);
    Botao_Fechar->setEnabled(false);
    try {
        if (m_modo == Modo::Copia)
            copia(arquivo);
        else
            restauracao(arquivo);
    } catch (const std::exception &e) {
        LabelSituacao->setText(QStringLiteral("Não concluída."));
        mensagens::erro(QString::fromUtf8(e.what()));
    }
    Botao_Executar->setEnabled(true);
    Botao_Fechar->setEnabled(true);
    EditArquivo->setFocus();
}

void TFrm_Copia::copia(const QString &arquivo)
{
    if (!dmPrincipal || !dmPrincipal->Connected())
        throw fb::Error(QStringLiteral("Atenção, o banco de dados não está aberto."));
    if (QFileInfo::exists(arquivo)
        && !mensagens::pergunta(QStringLiteral("Atenção, o arquivo já existe. Substituir?"), uTotal::NomeSistema, false))
        return;
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    copias::faz(dmPrincipal->connectParams(), arquivo, [this](const QString &l) { progresso(l); });
    Gauge1->setValue(Gauge1->maximum());
    LabelSituacao->setText(QStringLiteral("Cópia concluída."));
    mensagens::informacao(QStringLiteral("Cópia de segurança gravada em %1.").arg(QDir::toNativeSeparators(arquivo)));
}

void TFrm_Copia::restauracao(const QString &arquivo)
{
    if (uTotal::ModoOnline || uTotal::ModoRede)
        throw fb::Error(QStringLiteral("Atenção, a restauração só pode ser feita no modo local, na estação que guarda o banco de dados."));
    const QString banco = QDir(uTotal::PastaSistema).filePath(QStringLiteral("QUORVANE.FDB"));
    const QString restaurado = copias::restaura(arquivo, banco, [this](const QString &l) { progresso(l); });
    Gauge1->setValue(Gauge1->maximum());
    LabelSituacao->setText(QStringLiteral("Restauração concluída."));
    if (!mensagens::pergunta(QStringLiteral("Atenção, a cópia foi restaurada. Substituir o banco de dados atual por ela? "
                                            "O atual será guardado como QUORVANE.FDB.anterior."),
                             uTotal::NomeSistema, false)) {
        QFile::remove(restaurado);
        LabelSituacao->setText(QStringLiteral("O banco de dados atual foi mantido."));
        return;
    }
    if (dmPrincipal)
        dmPrincipal->Close();
    try {
        copias::substitui(restaurado, banco);
    } catch (...) {
        QFile::remove(restaurado);
        if (dmPrincipal)
            dmPrincipal->Open();
        throw;
    }
    mensagens::informacao(QStringLiteral("Atenção, para atualização dos dados, o %1 será reiniciado.").arg(uTotal::NomeSistema));
    accept();
    aplicacao::Terminate();
}

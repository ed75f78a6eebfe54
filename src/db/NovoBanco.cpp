/*
 * Creates a new database file without ever replacing one or leaving a half-built one under the
 * final name. cria checks the name, takes the Trava lock on "<arquivo>.trava" and checks the name
 * again. It then builds structure, first administrator and sample data under "<arquivo>.criando"
 * and moves that into place with renomeiaSemSubstituir. Any failure removes the temporary file.
 * ofereceCriacao asks the user and opens TFrm_NovoBanco, whose Criar button checks the fields
 * before calling cria.
 */
#include "db/NovoBanco.h"
#include "platform/widgets/Botoes.h"

#include "app/uTotal.h"
#include "db/Demo.h"
#include "db/Schema.h"
#include "db/Usuarios.h"
#include "platform/fb/Connection.h"
#include "platform/fb/Servicos.h"
#include "platform/widgets/Mensagens.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace novobanco {

// Each pass opens the lock file, locks it and keeps it only if it is still the file at the path;
// otherwise it starts over on the file now there.
Trava::Trava(const QString &arquivo, Modo modo) : m_caminho(arquivo + QStringLiteral(".trava"))
{
    const QByteArray caminho = QFile::encodeName(m_caminho);
    // The lock file is removed on release: a process that waited on a file
    // already removed holds nothing, and tries again on the new one.
    for (;;) {
        // O_CREAT lets the first process create the file. O_CLOEXEC keeps a started program from
        // inheriting the descriptor, which would keep the flock held after this process ends.
        const int fd = ::open(caminho.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            throw fb::Error(QStringLiteral("Não foi possível criar \"%1\": %2.")
                                .arg(QDir::toNativeSeparators(m_caminho), QString::fromLocal8Bit(strerror(errno))));
        int r;
        // A signal can interrupt a blocking wait with EINTR; the lock is simply asked for again.
        do
            r = ::flock(fd, LOCK_EX | (modo == Modo::NaoEspera ? LOCK_NB : 0));
        while (r != 0 && errno == EINTR);
        if (r != 0) {
            const int erro = errno;
            ::close(fd);
            // Only LOCK_NB gives EWOULDBLOCK: the constructor returns with m_fd still -1, so
            // obtida() is false.
            if (erro == EWOULDBLOCK)
                return;
            throw fb::Error(QStringLiteral("Não foi possível travar \"%1\": %2.")
                                .arg(QDir::toNativeSeparators(m_caminho), QString::fromLocal8Bit(strerror(erro))));
        }
        struct stat aberto, noNome;
        // A holder that released the lock unlinked the file it locked, and this process may have
        // opened that old file. Matching device and inode prove the lock is on the file the path
        // names now.
        if (::fstat(fd, &aberto) == 0 && ::stat(caminho.constData(), &noNome) == 0 && aberto.st_dev == noNome.st_dev
            && aberto.st_ino == noNome.st_ino) {
            m_fd = fd;
            return;
        }
        ::close(fd);
    }
}

Trava::~Trava()
{
    // A Trava that got no lock removes nothing, so it never deletes the file another process
    // holds.
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_caminho).constData());
    ::close(m_fd);
}

QString outraCriacaoEmAndamento(const QString &arquivo)
{
    return QStringLiteral("Atenção, o banco de dados \"%1\" está sendo criado ou restaurado agora por outra janela "
                          "ou pelo quorvane-db. Aguarde o fim e tente de novo.")
        .arg(QDir::toNativeSeparators(arquivo));
}

// RENAME_NOREPLACE makes the rename fail with EEXIST instead of replacing. Only the errors of a
// kernel or file system lacking renameat2 fall back to link. Any other failure returns false with
// errno kept for the caller.
bool renomeiaSemSubstituir(const QString &de, const QString &para)
{
    const QByteArray a = QFile::encodeName(de);
    const QByteArray b = QFile::encodeName(para);
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
#endif
    // Without renameat2: a new link fails on an existing name as well.
    if (::link(a.constData(), b.constData()) != 0)
        return false;
    ::unlink(a.constData());
    // A failed unlink after a good link still returns true; the database is in place under the new
    // name.
    return true;
}

QString nomeTemporario(const QString &arquivo)
{
    return arquivo + QStringLiteral(".criando");
}

void gravaFiguraEmBranco(const QDir &pasta)
{
    const QString figura = pasta.filePath(QStringLiteral("Limpa.JPG"));
    // An existing picture is left as it is.
    if (QFileInfo::exists(figura))
        return;
    QImage branca(240, 180, QImage::Format_RGB32);
    branca.fill(Qt::white);
    branca.save(figura, "JPG");
}

void cria(const QString &arquivo, const Administrador &adm, bool exemplo, Trava::Modo modo)
{
    // Checked first so an existing file is refused before the password check and the lock.
    if (QFileInfo::exists(arquivo))
        throw fb::Error(QStringLiteral("O banco de dados \"%1\" já existe.").arg(QDir::toNativeSeparators(arquivo)));
    // Refused before anything is built.
    usuarios::exigeSenha(adm.senha);
    // Two creations at once would share the temporary name: each would
    // remove what the other is building.
    Trava trava(arquivo, modo);
    if (!trava.obtida())
        throw fb::Error(outraCriacaoEmAndamento(arquivo));
    // Checked again under the lock: another creation may have finished between the first check and
    // getting the lock.
    if (QFileInfo::exists(arquivo))
        throw fb::Error(QStringLiteral("O banco de dados \"%1\" já existe.").arg(QDir::toNativeSeparators(arquivo)));
    const QString temporario = nomeTemporario(arquivo);
    // With the lock held, what is under the temporary name was left by an
    // interrupted creation and never became a database.
    QFile::remove(temporario);
    try {
        schema::createDatabaseFile(temporario, schema::Generation::Current);
        {
            fb::Connection c;
            fb::ConnectParams p;
            p.database = temporario;
            // Connects as the program's database user; an empty password leaves the parameter
            // unset.
            p.user = uTotal::UsuarioBanco;
            if (!uTotal::SenhaBanco.isEmpty())
                p.password = uTotal::SenhaBanco;
            c.open(p);
            usuarios::adiciona(c, adm.codigo, adm.nome, adm.cpf, adm.senha, QStringLiteral("ADMINISTRADOR"));
            if (exemplo)
                demo::preenche(c);
            // Closed before the rename so no connection holds the temporary file when it is moved.
            c.close();
        }
        if (!renomeiaSemSubstituir(temporario, arquivo)) {
            // EEXIST means a file took the final name meanwhile; it is reported as an existing
            // database and left untouched.
            if (errno == EEXIST)
                throw fb::Error(QStringLiteral("O banco de dados \"%1\" já existe.").arg(QDir::toNativeSeparators(arquivo)));
            throw fb::Error(QStringLiteral("Não foi possível gravar \"%1\": %2.")
                                .arg(QDir::toNativeSeparators(arquivo), QString::fromLocal8Bit(strerror(errno))));
        }
    } catch (const fb::Error &e) {
        // The temporary file is removed on every failure. An error fb::traduzFalha cannot
        // translate is rethrown as it came; a translated one keeps the original codes.
        QFile::remove(temporario);
        // The engine's English for a full disk or a folder it cannot write.
        const QString traduzido = fb::traduzFalha(e);
        if (traduzido.isEmpty())
            throw;
        throw fb::Error(QStringLiteral("Atenção, não foi possível criar o banco de dados \"%1\": %2")
                            .arg(QDir::toNativeSeparators(arquivo), traduzido),
                        e.codes());
    } catch (...) {
        QFile::remove(temporario);
        throw;
    }
    // Runs only after a successful rename, in the folder that holds the new database.
    gravaFiguraEmBranco(QFileInfo(arquivo).dir());
}

bool ofereceCriacao(const QString &pasta, QWidget *owner)
{
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("QUORVANE.FDB"));
    if (!mensagens::pergunta(QStringLiteral("Não há banco de dados em %1. Criar um novo?").arg(QDir::toNativeSeparators(pasta)),
                             uTotal::NomeSistema, true))
        return false;
    TFrm_NovoBanco janela(arquivo, owner);
    janela.exec();
    // Goes by the file, not by the window's result. This also counts a database another process
    // created while the window was open, which Botao_CriarClick accepts after its error.
    return QFileInfo::exists(arquivo);
}

} // namespace novobanco

TFrm_NovoBanco::TFrm_NovoBanco(const QString &arquivo, QWidget *owner) : QDialog(owner), m_arquivo(arquivo)
{
    setObjectName(QStringLiteral("Frm_NovoBanco"));
    setWindowTitle(uTotal::NomeSistema + QStringLiteral(" - Novo banco de dados"));

    // Builds a line edit named for lookup by objectName, with its length limit.
    auto campo = [this](const char *nome, int tamanho) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setMaxLength(tamanho);
        return e;
    };
    EditCodigo = campo("EditCodigo", 4);
    // The validator takes up to four digits; the text is not padded, so "12" stays "12".
    EditCodigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), EditCodigo));
    EditCodigo->setText(QStringLiteral("0001"));
    EditNome = campo("EditNome", 40);
    EditCPF = campo("EditCPF", 14);
    EditCPF->setPlaceholderText(QStringLiteral("000.000.000-00"));
    EditSenha = campo("EditSenha", 60);
    EditSenha->setEchoMode(QLineEdit::Password);
    EditConfirma = campo("EditConfirma", 60);
    EditConfirma->setEchoMode(QLineEdit::Password);
    CheckExemplo = new QCheckBox(QStringLiteral("Incluir dados de exemplo"), this);
    CheckExemplo->setObjectName(QStringLiteral("CheckExemplo"));

    Botao_Criar = new QPushButton(QStringLiteral("C&riar"), this);
    Botao_Criar->setObjectName(QStringLiteral("Botao_Criar"));
    Botao_Criar->setDefault(true);
    Botao_Cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    Botao_Cancelar->setObjectName(QStringLiteral("Botao_Cancelar"));
    ::botoes::estilo(Botao_Criar);
    ::botoes::estilo(Botao_Cancelar);
    // Enter in the last box creates, as before.
    Botao_Criar->setAutoDefault(true);
    Botao_Criar->setDefault(true);
    // Names are written in capitals, as every register writes them.
    connect(EditNome, &QLineEdit::textEdited, this, [this](const QString &t) {
        // setText moves the cursor to the end; putting it back lets typing continue mid-name.
        // textEdited fires only on user edits, so this setText does not call the slot again.
        const int cursor = EditNome->cursorPosition();
        EditNome->setText(t.toUpper());
        EditNome->setCursorPosition(cursor);
    });

    auto *explicacao = new QLabel(
        QStringLiteral("Cadastre o primeiro administrador do novo banco de dados\n%1").arg(QDir::toNativeSeparators(arquivo)),
        this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Código:"), EditCodigo);
    form->addRow(QStringLiteral("Nome:"), EditNome);
    form->addRow(QStringLiteral("CPF:"), EditCPF);
    form->addRow(QStringLiteral("Senha:"), EditSenha);
    form->addRow(QStringLiteral("Confirme a senha:"), EditConfirma);
    form->addRow(QString(), CheckExemplo);
    auto *botoes = new QDialogButtonBox(this);
    botoes->addButton(Botao_Criar, QDialogButtonBox::AcceptRole);
    botoes->addButton(Botao_Cancelar, QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(explicacao);
    layout->addLayout(form);
    layout->addWidget(botoes);

    // The box's own accepted() would close the window before the checks.
    disconnect(botoes, nullptr, this, nullptr);
    connect(Botao_Criar, &QPushButton::clicked, this, &TFrm_NovoBanco::Botao_CriarClick);
    connect(Botao_Cancelar, &QPushButton::clicked, this, &QDialog::reject);
    EditNome->setFocus();
    // The whole title on the bar, the window in the middle of the screen.
    setMinimumWidth(::botoes::larguraTitulo(this));
    adjustSize();
    ::botoes::centraliza(this);
}

// Always returns false; the callers return right after it.
bool TFrm_NovoBanco::recusa(QLineEdit *campo, const QString &texto)
{
    mensagens::informacao(texto);
    campo->setFocus();
    return false;
}

void TFrm_NovoBanco::Botao_CriarClick()
{
    const QString codigo = EditCodigo->text().trimmed();
    // Rejects an empty code, any non-digit left after trimming and an all-zero code such as
    // "0000".
    if (codigo.isEmpty() || uTotal::SomenteDigitos(codigo) != codigo || codigo.toInt() == 0) {
        recusa(EditCodigo, QStringLiteral("Atenção, informe o código do administrador, de 1 a 4 dígitos."));
        return;
    }
    if (EditNome->text().trimmed().isEmpty()) {
        recusa(EditNome, QStringLiteral("Atenção, informe o nome do administrador."));
        return;
    }
    if (!uTotal::ValidaCPF(EditCPF->text())) {
        recusa(EditCPF, QStringLiteral("CPF incorreto!"));
        return;
    }
    if (EditSenha->text().isEmpty()) {
        recusa(EditSenha, QStringLiteral("Atenção, informe a senha."));
        return;
    }
    if (EditConfirma->text() != EditSenha->text()) {
        recusa(EditConfirma, QStringLiteral("Atenção, a confirmação não confere com a senha."));
        return;
    }
    // The window is disabled and the wait cursor shown while cria runs; both are restored on
    // failure and on success.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // cria's default NaoEspera mode refuses at once, with a message, when another creation
        // holds the lock, instead of freezing the window.
        novobanco::cria(m_arquivo, {codigo, EditNome->text(), EditCPF->text(), EditSenha->text()},
                        CheckExemplo->isChecked());
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        setEnabled(true);
        mensagens::erro(e);
        // Another window or quorvane-db created it meanwhile: that one is used.
        if (QFileInfo::exists(m_arquivo)) {
            accept();
            return;
        }
        // The window stays open for another try; focus returns to the first field.
        EditCodigo->setFocus();
        return;
    }
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    accept();
}

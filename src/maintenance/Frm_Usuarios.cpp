/*
 * Declares the users register and its window, which keeps passwords out of the record's fields.
 * Two password boxes, C3J and C4J, are built after K2J. On save, regrasSalvar checks them, writes
 * a hash to SENHA and CONFIRMA, and scrambles NIVEL. Botao_SalvarClick then creates or updates the
 * user's server account, and undoes the scrambling if the save did not go through. Editing
 * unscrambles NIVEL so it can be chosen as text, and mostraNivel matches the level list regardless
 * of case. Leaving both boxes empty while editing keeps the stored password.
 */
#include "maintenance/Frm_Usuarios.h"
#include "app/dmPrincipal.h"
#include "app/Falhas.h"
#include "db/Contas.h"

#include "app/Senhas.h"
#include "app/uTotal.h"
#include "db/Usuarios.h"
#include "maintenance/Contribuinte.h"
#include "maintenance/Declaracoes.h"
#include "platform/widgets/Mensagens.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace manutencao {

DeclaracaoModulo declaracaoUsuarios()
{
    DeclaracaoModulo d = leTabela(u":/maintenance/telas/TFrm_Usuarios.tsv"_s).modulo({
        .nome = u"dmUsuarios"_s,
        .tabela = u"USUARIOS"_s,
        .nomeRecordSet = u"cdsUsuarios"_s,
    });
    d.sqlPesquisa = pesquisa(u"USUARIOS"_s, {u"A.IDUSUARIO"_s, u"UPPER(A.USUARIO) AS USUARIO"_s, u"UPPER(A.CPF) AS CPF"_s});
    d.campoCodigo = u"IDUSUARIO"_s;
    d.carimboAntesDoCodigo = true;
    d.codigoDeNovoAoGravar = false;
    return d;
}

DeclaracaoJanela janelaUsuarios()
{
    DeclaracaoJanela j = leTabela(u":/maintenance/telas/TFrm_Usuarios.tsv"_s).janela({
        .classe = u"TFrm_Usuarios"_s,
        .primeiraChave = fb::Value(u"0001"_s),
        .switchMemo = false,
        .switchLookup = false,
        .criaModulo =
            [](QObject *owner) {
                auto *m = new ModuloDados(declaracaoUsuarios(), owner);
                contribuinte::verificaAoAlterar(*m->cdsDados(), u"CPF"_s, contribuinte::Tipo::CPF);  // cdsUsuariosCPFChange
                return m;
            },
    });
    j.controle(u"C5"_s).itens = usuarios::niveis();
    return j;
}

} // namespace manutencao

using fb::Value;

namespace {

// This is the prefix of every refusal in regrasSalvar; its trailing space separates it from the
// reason.
const QString Cancelado = QStringLiteral("Atenção, procedimento cancelado! ");

} // namespace

TFrm_Usuarios::TFrm_Usuarios(QWidget *owner) : JanelaManutencao(manutencao::janelaUsuarios(), owner)
{
    QWidget *cadastro = aba(QStringLiteral("Cadastro"));
    QWidget *k2j = controle(QStringLiteral("K2J"));
    const struct
    {
        const char *nome;
        const char *rotulo;
        QRect lugar;
    } caixas[] = {{"C3J", "Senha", {250, 120, 120, 20}}, {"C4J", "Confirma Senha", {390, 120, 120, 20}}};
    // The boxes are inserted into m_ordemCriacao right after K2J. If K2J is not in the list,
    // indexOf gives -1 and they go at position 0.
    int posicao = int(m_ordemCriacao.indexOf(k2j)) + 1;
    QWidget *anterior = k2j;
    // Each pass assigns the new box to C3J while C3J is still unset, otherwise to C4J. The tab
    // order is chained K2J, C3J, C4J.
    for (const auto &c : caixas) {
        auto *caixa = new manutencao::CampoSenha(QString::fromLatin1(c.nome), cadastro);
        caixa->setGeometry(c.lugar);
        caixa->setCor(controles::AzulCeu);
        auto *rotulo = new QLabel(QString::fromUtf8(c.rotulo), cadastro);
        rotulo->setObjectName(QStringLiteral("Label_") + caixa->objectName());
        rotulo->adjustSize();
        rotulo->move(c.lugar.x(), c.lugar.y() - 16);
        rotulo->setBuddy(caixa);
        caixa->installEventFilter(this);  // Enter moves on, as everywhere in the window
        m_ordemCriacao.insert(posicao++, caixa);
        setTabOrder(anterior, caixa);
        anterior = caixa;
        (C3J ? C4J : C3J) = caixa;
    }
    // C5 follows C4J, so tabbing leaves the password boxes for the level list.
    setTabOrder(C4J, controle(QStringLiteral("C5")));

    // A drop-down list finds its text regardless of case: a new user's
    // "Iniciante" shows as INICIANTE. Connected after the list's own display.
    dados::RecordSet *rs = cdsUsuarios();
    auto acerta = [this] { mostraNivel(); };
    // Only changes to NIVEL, compared regardless of case, reselect the level; other field changes
    // are ignored.
    connect(rs, &dados::RecordSet::campoMudou, this, [this](const QString &c) {
        if (c.compare(QLatin1String("NIVEL"), Qt::CaseInsensitive) == 0)
            mostraNivel();
    });
    connect(rs, &dados::RecordSet::linhaMudou, this, acerta);
    connect(rs, &dados::RecordSet::estadoMudou, this, acerta);
    connect(rs, &dados::RecordSet::dadosMudaram, this, acerta);
}

void TFrm_Usuarios::mostraNivel()
{
    auto *c5 = qobject_cast<QComboBox *>(controle(QStringLiteral("C5")));
    dados::RecordSet *rs = cdsUsuarios();
    // The method acts only when the list shows no item (index -1), for example when its own
    // display did not find the stored text. A selection already made, a missing list, a closed set
    // or an empty set leaves everything as it is.
    if (!c5 || c5->currentIndex() >= 0 || !rs->aberto() || rs->vazio())
        return;
    const QString nivel = rs->texto(QStringLiteral("NIVEL"));
    if (!nivel.isEmpty())
        c5->setCurrentIndex(c5->findText(nivel, Qt::MatchFixedString));
}

void TFrm_Usuarios::pressiona(const char *botao)
{
    // When no button has that name, nothing happens.
    if (auto *b = findChild<QPushButton *>(QLatin1String(botao)))
        b->click();
}

bool TFrm_Usuarios::mantemSenha() const
{
    // This holds only in edit state. While inserting, empty boxes mean no password was typed, not
    // that one is kept.
    return cdsUsuarios()->estado() == dados::Estado::Editando && C3J->text().isEmpty() && C4J->text().isEmpty();
}

void TFrm_Usuarios::limpaSenhas()
{
    C3J->clear();
    C4J->clear();
}

void TFrm_Usuarios::Botao_ObrigatoriosClick()
{
    // When the password is kept, the two boxes are taken out of m_ordemCriacao only for the base
    // call. The full list is put back whether the call returns or throws.
    if (!mantemSenha()) {
        JanelaManutencao::Botao_ObrigatoriosClick();
        return;
    }
    // Left empty while changing, the password boxes are not required.
    const QList<QWidget *> todos = m_ordemCriacao;
    m_ordemCriacao.removeAll(C3J);
    m_ordemCriacao.removeAll(C4J);
    try {
        JanelaManutencao::Botao_ObrigatoriosClick();
    } catch (...) {
        m_ordemCriacao = todos;
        throw;
    }
    m_ordemCriacao = todos;
}

void TFrm_Usuarios::Botao_NovoClick()
{
    dados::RecordSet *rs = cdsUsuarios();
    rs->adiciona();
    // NIVEL is set as plain text; regrasSalvar scrambles it when the record is saved.
    rs->setValor(QStringLiteral("NIVEL"), Value(QStringLiteral("Iniciante")));
    limpaSenhas();
    pressiona("Botao_AtivaDesativa");
    // A new user starts at K1J, the box whose empty code regrasSalvar refuses first.
    focaSePuder(controle(QStringLiteral("K1J")));
}

void TFrm_Usuarios::Botao_AlterarClick()
{
    dados::RecordSet *rs = cdsUsuarios();
    rs->edita();
    // The level is shown and chosen as text; it is scrambled again when written.
    const Value nivel = rs->valor(QStringLiteral("NIVEL"));
    // A null level stays null. Otherwise Desembaralha, with the same shift, undoes what
    // regrasSalvar's Embaralha wrote.
    if (!nivel.isNull())
        rs->setValor(QStringLiteral("NIVEL"),
                     Value(uTotal::Desembaralha(nivel.toString(), uTotal::DeslocamentoSenha)));
    // A stored password is a hash: nothing to show. Empty boxes keep it.
    limpaSenhas();
    pressiona("Botao_AtivaDesativa");
    // Editing starts at C1J, the name box, passing over the code.
    focaSePuder(controle(QStringLiteral("C1J")));
}

void TFrm_Usuarios::Botao_CancelarClick()
{
    JanelaManutencao::Botao_CancelarClick();
    // The boxes are cleared after the base cancel, so a typed password does not carry into the
    // next edit.
    limpaSenhas();
}

bool TFrm_Usuarios::regrasSalvar()
{
    dados::RecordSet *rs = cdsUsuarios();
    // The focus moves before the message is shown. The lambda returns false so each check can
    // return its result directly.
    auto recusa = [this](const QString &texto, QWidget *foco) {
        focaSePuder(foco);
        mensagens::informacao(Cancelado + texto);
        return false;
    };
    // Checks run in this order: code, name, CPF, password, confirmation. The first failure stops
    // the save.
    if (rs->texto(QStringLiteral("IDUSUARIO")).isEmpty())
        return recusa(QStringLiteral("Informe Código do Usuário"), controle(QStringLiteral("K1J")));
    if (rs->texto(QStringLiteral("USUARIO")).isEmpty())
        return recusa(QStringLiteral("Informe Nome do Usuário"), controle(QStringLiteral("C1J")));
    if (rs->texto(QStringLiteral("CPF")).isEmpty())
        return recusa(QStringLiteral("Informe CPF"), controle(QStringLiteral("K2J")));
    const bool mantem = mantemSenha();
    const QString senha = C3J->text();
    const QString confirma = C4J->text();
    // Kept, the stored password must not be an empty one either.
    if (mantem ? senhas::vazia(rs->texto(QStringLiteral("SENHA")), uTotal::DeslocamentoSenha) : senha.isEmpty())
        return recusa(QStringLiteral("Informe Senha"), C3J);
    if (mantem ? rs->texto(QStringLiteral("CONFIRMA")).isEmpty() : confirma.isEmpty())
        return recusa(QStringLiteral("Informe Confirma Senha"), C4J);
    // The texts are compared only when a password was typed; stored values are not compared with
    // each other.
    if (!mantem && senha != confirma)
        return recusa(QStringLiteral("Confirmção não bate com Senha"), C4J);

    // What is written: the password's hash in both columns, the level scrambled.
    if (!mantem) {
        // Both columns get the same hash, so a password kept later still passes the CONFIRMA
        // check.
        const Value hash(senhas::gera(senha));
        rs->setValor(QStringLiteral("SENHA"), hash);
        rs->setValor(QStringLiteral("CONFIRMA"), hash);
    }
    // The chosen level is kept before it is scrambled. It sets the account's role, and
    // Botao_SalvarClick uses it to restore the field if the save fails.
    m_nivelEscolhido = rs->valor(QStringLiteral("NIVEL"));
    // The account's password is empty when the stored one is kept. administrador is true only for
    // the level ADMINISTRADOR in any case, such as "Administrador".
    if (uTotal::LoginNoServidor())
        m_conta = Conta{rs->texto(QStringLiteral("IDUSUARIO")), mantem ? QString() : senha,
                        m_nivelEscolhido.toString().compare(QLatin1String("ADMINISTRADOR"), Qt::CaseInsensitive) == 0};
    if (!m_nivelEscolhido.isNull()) {
        rs->setValor(QStringLiteral("NIVEL"),
                     Value(uTotal::Embaralha(m_nivelEscolhido.toString(), uTotal::DeslocamentoSenha)));
        // The flag records that NIVEL now holds scrambled text.
        m_nivelEmbaralhado = true;
    }
    return true;
}

void TFrm_Usuarios::Botao_SalvarClick()
{
    // Both are reset first, so values left by an earlier attempt do not carry into this one.
    m_nivelEmbaralhado = false;
    m_conta.reset();
    JanelaManutencao::Botao_SalvarClick();
    dados::RecordSet *rs = cdsUsuarios();
    // The account is written only when regrasSalvar produced one and the record set is back to
    // browsing with nothing pending, that is, the row was saved.
    if (m_conta && rs->navegando() && !rs->temAlteracoes())
        gravaConta();
    m_conta.reset();
    // A save that did not go through leaves the level as chosen, so that the
    // next attempt scrambles it once, not twice.
    if (m_nivelEmbaralhado && rs->editandoOuInserindo())
        rs->setValor(QStringLiteral("NIVEL"), m_nivelEscolhido);
    m_nivelEmbaralhado = false;
    // The boxes are cleared only once the record is browsed. A save that failed keeps what was
    // typed for the next try.
    if (rs->navegando())
        limpaSenhas();
}

// The user's account on the server follows the row just saved: created with
// the password typed, or given the new one, and the role of the level.
void TFrm_Usuarios::gravaConta()
{
    // Errors here are shown but not rethrown, because the row is already stored and the message
    // tells the user how to retry.
    try {
        contas::defineContaDoUsuario(conexao(), m_conta->codigo, m_conta->senha, m_conta->administrador);
        if (m_conta->codigo == uTotal::CodigoUsuario && !m_conta->senha.isEmpty()) {
            // One's own new password: a lost link is opened again with it.
            conexao().setPassword(m_conta->senha);
            if (dmPrincipal)
                dmPrincipal->Params[QStringLiteral("Password")] = m_conta->senha;
        }
    } catch (const std::exception &e) {
        mensagens::informacao(
            QStringLiteral("Atenção, o usuário foi gravado, mas a sua conta no servidor não: %1 Altere o usuário, "
                           "informe a senha e salve de novo.")
                .arg(falhas::ehConexaoPerdida(e) ? falhas::conexaoPerdida() : QString::fromUtf8(e.what()).trimmed()));
    }
}

void TFrm_Usuarios::Botao_ExcluirClick()
{
    dados::RecordSet *rs = cdsUsuarios();
    // The code is read before the base deletes the row, because afterwards the record set shows
    // another row or none.
    const QString codigo = rs->aberto() && !rs->vazio() ? rs->texto(QStringLiteral("IDUSUARIO")) : QString();
    JanelaManutencao::Botao_ExcluirClick();
    // There is no account work when logins are not kept on the server or when there was no row to
    // delete.
    if (!uTotal::LoginNoServidor() || codigo.isEmpty())
        return;
    try {
        // Only once the row is gone does its account go.
        if (conexao().select(QStringLiteral("SELECT 1 FROM USUARIOS WHERE IDUSUARIO=?"), {codigo}).isEmpty())
            contas::removeContaDoUsuario(conexao(), codigo);
    } catch (const std::exception &e) {
        mensagens::informacao(QStringLiteral("Atenção, o usuário foi excluído, mas a sua conta no servidor não: %1")
                                  .arg(falhas::ehConexaoPerdida(e) ? falhas::conexaoPerdida()
                                                                  : QString::fromUtf8(e.what()).trimmed()));
    }
}

void TFrm_Usuarios::ProcuraChange()
{
    dados::RecordSet *lista = cdsPesquisa();
    const QString texto = Procura()->text();
    // Codes are searched completed to their four digits (7 finds 0007).
    if (!texto.isEmpty() && lista->aberto()
        && lista->campoOrdem().compare(QLatin1String("IDUSUARIO"), Qt::CaseInsensitive) == 0) {
        // rightJustified pads on the left and never truncates, so 12345 stays 12345.
        lista->localizaProximo(texto.rightJustified(4, QLatin1Char('0')));
        return;
    }
    // Any other text or sort order falls back to the base search, and so does an empty text.
    JanelaManutencao::ProcuraChange();
}

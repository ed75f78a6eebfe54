/*
 * Handles the CPF/CNPJ taxpayer fields of the maintenance windows: their masks and lengths, a key
 * filter for CNPJ boxes, a check-digit test on each change, a duplicate search when the box is
 * left or the record saved, and save rules that demand a complete number for the person type.
 * procuraDuplicado is shared by the exit handler and the save rule, and ligaBuscaDuplicado wires
 * both onto one edit box.
 */
#include "maintenance/Contribuinte.h"

#include "app/Aplicacao.h"
#include "app/uTotal.h"
#include "platform/widgets/Mensagens.h"

#include <QEvent>
#include <QFocusEvent>

namespace manutencao::contribuinte {

using fb::Value;

QString mascara(Tipo tipo)
{
    // With its punctuation a CPF is 14 characters and a CNPJ 18, the lengths that tamanho returns.
    return tipo == Tipo::CPF ? QStringLiteral("###.###.###-##") : QStringLiteral("AA.AAA.AAA/AAAA-##");
}

int tamanho(Tipo tipo)
{
    return tipo == Tipo::CPF ? 14 : 18;
}

QString mensagemIncorreto(Tipo tipo)
{
    return tipo == Tipo::CPF ? QStringLiteral("CPF incorreto!") : QStringLiteral("CNPJ incorreto!");
}

QString mensagemDuplicado(Tipo tipo)
{
    return tipo == Tipo::CPF ? QStringLiteral("Atenção, CPF já cadastrado no código : ")
                             : QStringLiteral("Atenção, CNPJ já cadastrada no Código : ");
}

bool valido(Tipo tipo, const QString &texto)
{
    return tipo == Tipo::CPF ? uTotal::ValidaCPF(texto) : uTotal::ValidaCNPJ(texto);
}

// Empty means the key is accepted at that position. A refused letter gets the check-digit message;
// any other refused key gets the letters-and-digits message.
QString recusaTeclaCnpj(QChar tecla, int lugar)
{
    if (uTotal::FiltraTeclaCnpj(tecla.unicode(), lugar) != 0)
        return {};
    const bool letra = (tecla >= u'A' && tecla <= u'Z') || (tecla >= u'a' && tecla <= u'z');
    if (letra)
        return QStringLiteral("Atenção, o CNPJ não aceita a letra \"%1\" nas duas últimas posições: "
                              "os dígitos verificadores são só números!")
            .arg(tecla);
    return QStringLiteral("Atenção, o CNPJ não aceita o caractere \"%1\": digite só letras de A a Z e números!")
        .arg(tecla);
}

void ligaTeclasCnpj(controles::CampoEdit &caixa)
{
    controles::CampoEdit *e = &caixa;
    // Returning false swallows the key; a refused key is reported through the box's own avisa.
    e->setFiltroTeclas([e](QChar tecla) {
        // The punctuation is the mask's: typing it changes nothing.
        if (tecla == u'.' || tecla == u'/' || tecla == u'-')
            return false;
        const QString recusa = recusaTeclaCnpj(tecla, e->lugarDaTecla());
        if (recusa.isEmpty())
            return true;
        e->avisa(recusa);
        return false;
    });
}

void confereNumero(dados::RecordSet &rs, const QString &campo, Tipo tipo)
{
    const QString texto = rs.texto(campo);
    if (texto.isEmpty() || valido(tipo, texto))
        return;
    mensagens::informacao(mensagemIncorreto(tipo));
    // Clearing fires this handler again, and an empty value passes.
    rs.setValor(campo, Value());
}

void verificaAoAlterar(dados::RecordSet &rs, const QString &campo, Tipo tipo)
{
    rs.aoAlterar(campo, [campo, tipo](dados::RecordSet &r) { confereNumero(r, campo, tipo); });
}

// Returns true only when a duplicate was found and reported, which makes the save rule refuse the
// save. It returns false when there is nothing to check: no edit or insert in progress, an empty
// set, an edit when only inserts are searched, or an incomplete number.
bool procuraDuplicado(JanelaManutencao &janela, const BuscaDuplicado &busca)
{
    dados::RecordSet *rs = janela.cdsDados();
    if (!rs->editandoOuInserindo() || rs->vazio())
        return false;
    if (busca.soInserindo && rs->estado() != dados::Estado::Inserindo)
        return false;

    // The values travel as parameters, never inside the statement's text.
    const QString numero = rs->texto(busca.campo);
    // Only a whole number can be another record's (nothing to ask the server).
    if (numero.size() != tamanho(busca.tipo))
        return false;
    uTotal::TextoBusca = busca.sql;
    dados::RecordSet sqlBusca(QStringLiteral("sqlBusca"));
    sqlBusca.setComandoSQL(uTotal::TextoBusca);
    // The statement must name NUMERO, and also CODIGO when campoChave is set; CODIGO carries the
    // current record's key.
    sqlBusca.setParametro(QStringLiteral("NUMERO"), Value(numero));
    if (!busca.campoChave.isEmpty())
        sqlBusca.setParametro(QStringLiteral("CODIGO"), Value(rs->texto(busca.campoChave)));
    sqlBusca.abre();
    const QString achado = sqlBusca.vazio() ? QString() : sqlBusca.textoNaLinha(0, 0);
    // Only an exact match of the first column counts as a duplicate; its record's code is then
    // read from colunaCodigo.
    if (numero.size() != tamanho(busca.tipo) || numero != achado)
        return false;

    const QString codigo = sqlBusca.textoNaLinha(0, busca.colunaCodigo);
    mensagens::informacao(mensagemDuplicado(busca.tipo) + codigo);
    // The number is cleared before the question, so answering no leaves the record in edit with
    // the field empty.
    rs->setValor(busca.campo, Value());
    if (!mensagens::pergunta(QStringLiteral("Deseja visualizar cadastro ?"), uTotal::NomeSistema, false))
        return true;

    // View the other record: what was typed into this one is given up.
    rs->cancela();
    janela.Botao_AtivaDesativaClick();
    janela.modulo()->abreRegistro(Value(codigo));
    // Again, so that "&Alterar" and "&Excluir" follow the record now shown.
    janela.Botao_AtivaDesativaClick();
    return true;
}

namespace {

// Remembers why the control last lost the focus: the exit handler runs only
// when the focus moved on inside the window.
class MotivoSaida : public QObject
{
public:
    explicit MotivoSaida(QObject *pai) : QObject(pai) {}
    Qt::FocusReason motivo = Qt::OtherFocusReason;

protected:
    // This only records the reason; the base result lets the event go on to the box.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::FocusOut)
            motivo = static_cast<QFocusEvent *>(e)->reason();
        return QObject::eventFilter(o, e);
    }
};

} // namespace

void ligaBuscaDuplicado(JanelaManutencao &janela, const BuscaDuplicado &busca)
{
    // The search needs an edit box for its exit signal, so any other control is a declaration
    // error thrown to the caller.
    auto *edit = qobject_cast<controles::CampoEdit *>(janela.controle(busca.controle));
    if (!edit)
        throw dados::Erro(QStringLiteral("%1: controle '%2' não é uma caixa de texto.")
                              .arg(janela.declaracao().classe, busca.controle));
    // The filter is parented to the box, so it lives as long as the box, and the lambdas keep only
    // its pointer.
    auto *motivo = new MotivoSaida(edit);
    edit->installEventFilter(motivo);
    JanelaManutencao *j = &janela;
    // Alt+S saves with the focus still in the box, so its exit never ran:
    // the save searches again.
    janela.adicionaRegraAoSalvar([j, busca] {
        j->cdsDados()->atualizaRegistro();
        return !procuraDuplicado(*j, busca);
    });
    QObject::connect(edit, &controles::CampoEdit::saiu, j, [j, busca, motivo] {
        // Leaving because another window became active or a popup opened is not a real exit, so no
        // search runs.
        if (motivo->motivo == Qt::ActiveWindowFocusReason || motivo->motivo == Qt::PopupFocusReason)
            return;
        // Errors are shown here rather than thrown out of the signal.
        try {
            procuraDuplicado(*j, busca);
        } catch (const std::exception &e) {
            aplicacao::mostraErro(e);
        }
    });
}

// Returns true when the field holds at least tamanhoMinimo characters. Otherwise it tells the user
// and moves the focus to the named control, if that control exists.
bool exigeNumero(JanelaManutencao &janela, const QString &campo, int tamanhoMinimo, const QString &mensagem,
                 const QString &controle)
{
    dados::RecordSet *rs = janela.cdsDados();
    // What is still in the focused control counts too.
    rs->atualizaRegistro();
    if (rs->texto(campo).size() >= tamanhoMinimo)
        return true;
    mensagens::informacao(mensagem);
    if (QWidget *w = janela.controle(controle))
        w->setFocus(Qt::OtherFocusReason);
    return false;
}

// TIPO "F" demands a full 14-character CPF and "J" a full 18-character CNPJ; any other value,
// empty included, passes.
bool regraTipoPessoa(JanelaManutencao &janela, const QString &controleCpf, const QString &controleCnpj)
{
    dados::RecordSet *rs = janela.cdsDados();
    rs->atualizaRegistro();
    const QString tipo = rs->texto(QStringLiteral("TIPO"));
    if (tipo == QLatin1String("F"))
        return exigeNumero(janela, QStringLiteral("CPF"), tamanho(Tipo::CPF),
                           QStringLiteral("Atenção, procedimento cancelado! Informe CPF."), controleCpf);
    if (tipo == QLatin1String("J"))
        return exigeNumero(janela, QStringLiteral("CNPJ"), tamanho(Tipo::CNPJ),
                           QStringLiteral("Atenção, procedimento cancelado! Informe CNPJ."), controleCnpj);
    return true;
}

} // namespace manutencao::contribuinte

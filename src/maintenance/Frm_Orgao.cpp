/*
 * Declares the organisation's register and its window class. declaracaoOrgao builds the data
 * module from the table file, with a search list and start values taken from uTotal. janelaOrgao
 * attaches the CNPJ and manager CPF checks to each module it creates and orders the state list.
 * TFrm_Orgao runs duplicate searches when the number boxes K1 and C25J are left and again before
 * saving; the CNPJ search runs only while inserting. A manager CPF is required to save.
 */
#include "maintenance/Frm_Orgao.h"

#include "app/uTotal.h"
#include "maintenance/Contribuinte.h"
#include "maintenance/Declaracoes.h"
#include "maintenance/FotoRegistro.h"
#include "platform/widgets/Mensagens.h"

#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace manutencao {

using fb::Value;

DeclaracaoModulo declaracaoOrgao()
{
    // No next code: the key is typed, or the organisation's own CNPJ.
    return leTabela(u":/maintenance/telas/TFrm_Orgao.tsv"_s).modulo({
        .nome = u"dmOrgao"_s,
        .tabela = u"ORGAO"_s,
        .sqlPesquisa = pesquisa(u"ORGAO"_s, {u"A.CNPJ"_s, u"UPPER(A.ORGAO) AS ORGAO"_s, u"A.CEP"_s}),
        .valoresIniciais =
            [](dados::RecordSet &rs) {
                // Every new record starts with the organisation's own data from uTotal. If that
                // CNPJ is kept and already stored, K1Exit's search finds it when the save is
                // attempted.
                rs.setTexto(u"CNPJ"_s, uTotal::CnpjOrgao);
                rs.setTexto(u"ORGAO"_s, uTotal::NomeOrgao);
                rs.setTexto(u"GESTOR_TRATAMENTO"_s, u"O Prefeito"_s);
                rs.setTexto(u"MUNICIPIO"_s, uTotal::MunicipioOrgao);
                rs.setTexto(u"BAIRRO"_s, uTotal::BairroOrgao);
                rs.setTexto(u"UF"_s, uTotal::UfOrgao);
                rs.setTexto(u"TELEFONE"_s, uTotal::TelefoneOrgao);
                rs.setTexto(u"CEP"_s, uTotal::CepOrgao);
                rs.setTexto(u"ESTADO"_s, uTotal::EstadoOrgao);
            },
    });
}

DeclaracaoJanela janelaOrgao()
{
    DeclaracaoJanela j = leTabela(u":/maintenance/telas/TFrm_Orgao.tsv"_s).janela({
        .classe = u"TFrm_Orgao"_s,
        .primeiraChave = Value(uTotal::CnpjOrgao),
        .criaModulo =
            [](QObject *owner) {
                // The checks are attached to each module created, so both numbers are validated
                // whenever their field values change, whichever way they are set.
                auto *m = new ModuloDados(declaracaoOrgao(), owner);
                contribuinte::verificaAoAlterar(*m->cdsDados(), u"CNPJ"_s, contribuinte::Tipo::CNPJ);  // cdsDadosCNPJChange
                contribuinte::verificaAoAlterar(*m->cdsDados(), u"GESTOR_CPF"_s,
                                                contribuinte::Tipo::CPF);  // cdsDadosGESTOR_CPFChange
                return m;
            },
    });
    // The organisation's own state first, then the usual neighbours.
    QStringList &ufs = j.controle(u"C23"_s).itens;
    // removeDuplicates keeps the first occurrence. When UfOrgao is "BA", the list becomes BA, PE,
    // SE, SP, RJ.
    ufs = {uTotal::UfOrgao, u"PE"_s, u"SE"_s, u"BA"_s, u"SP"_s, u"RJ"_s};
    ufs.removeDuplicates();
    return j;
}

} // namespace manutencao

using fb::Value;
namespace contribuinte = manutencao::contribuinte;

TFrm_Orgao::TFrm_Orgao(QWidget *owner)
    : JanelaComFoto(manutencao::janelaOrgao(), QStringLiteral("Símbolo"), QStringLiteral("B_SIMBOLO"), owner)
{
    // Both exit handlers run through guardado. Their boolean results are not used here;
    // regrasSalvar uses them.
    connect(qobject_cast<controles::CampoEdit *>(controle(QStringLiteral("K1"))), &controles::CampoEdit::saiu, this,
            [this] { guardado([this] { K1Exit(); }); });
    connect(qobject_cast<controles::CampoEdit *>(controle(QStringLiteral("C25J"))), &controles::CampoEdit::saiu, this,
            [this] { guardado([this] { C25JExit(); }); });
    connect(findChild<QPushButton *>(QStringLiteral("Botao_WebCam")), &QPushButton::clicked, this,
            [this] { Botao_WebCamClick(); });
}

// The searches run on every exit from the control, as the organisation's
// window always did, not only when the focus moves on inside the window.
bool TFrm_Orgao::K1Exit()
{
    // There is no campoChave and so no :CODIGO. With soInserindo set, the search runs only for a
    // new record, which has no stored row yet that could match itself.
    contribuinte::BuscaDuplicado busca;
    busca.campo = QStringLiteral("CNPJ");
    busca.tipo = contribuinte::Tipo::CNPJ;
    busca.sql = QStringLiteral("SELECT CNPJ FROM ORGAO WHERE CNPJ=:NUMERO");
    // The statement selects only CNPJ, so column 0 is the code reported: the number itself.
    busca.colunaCodigo = 0;
    busca.soInserindo = true;  // the CNPJ is the key: fixed once stored
    return contribuinte::procuraDuplicado(*this, busca);
}

bool TFrm_Orgao::C25JExit()
{
    contribuinte::BuscaDuplicado busca;
    busca.campo = QStringLiteral("GESTOR_CPF");
    busca.tipo = contribuinte::Tipo::CPF;
    // CNPJ<>:CODIGO keeps an organisation from matching its own manager CPF. Column 1, the other
    // organisation's CNPJ, is the code reported.
    busca.sql = QStringLiteral("SELECT GESTOR_CPF,CNPJ FROM ORGAO WHERE GESTOR_CPF=:NUMERO AND CNPJ<>:CODIGO");
    busca.campoChave = QStringLiteral("CNPJ");
    busca.colunaCodigo = 1;
    return contribuinte::procuraDuplicado(*this, busca);
}

bool TFrm_Orgao::regrasSalvar()
{
    // Saved with Alt+S from a number box, its exit search has not run yet.
    cdsDados()->atualizaRegistro();
    // A search that finds a duplicate has already reported it and emptied the field, so the save
    // just stops. Because of ||, the CPF search is skipped when the CNPJ search finds one.
    if (K1Exit() || C25JExit())
        return false;
    // A CPF is stored with its punctuation: 14 characters.
    if (cdsDados()->texto(QStringLiteral("GESTOR_CPF")).size() <= 13) {
        // Reached for an empty or partly typed CPF. For example, 13 characters are refused and the
        // full 14 pass.
        mensagens::informacao(QStringLiteral("Atenção, procedimento cancelado! Informe CPF do Gestor."));
        focaSePuder(controle(QStringLiteral("C25J")));
        return false;
    }
    return true;
}

void TFrm_Orgao::TabSheet1Show()
{
    // The webcam button follows the same edit-state rule as "Escolha Foto". TabFotoShow is
    // overridden to call this method, and the base call still sets that button and shows the
    // picture.
    findChild<QPushButton *>(QStringLiteral("Botao_WebCam"))->setEnabled(cdsDados()->editandoOuInserindo());
    JanelaComFoto::TabFotoShow();
}

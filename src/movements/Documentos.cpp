#include "movements/Movimentos.h"

#include "app/Abertura.h"
#include "app/Falhas.h"
#include "app/uTotal.h"
#include "maintenance/Declaracoes.h"
#include "movements/NotaFiscalJanela.h"
#include "movements/Requisicoes.h"
#include "platform/widgets/Mensagens.h"

#include <QDate>
#include <QPushButton>

using namespace Qt::StringLiterals;

// The tables of this folder; a resource in a static library is linked only
// when something asks for it.
static void iniciaTabelas()
{
    Q_INIT_RESOURCE(TelasMovimentos);
}

namespace movimentos {

using dados::RecordSet;
using fb::Value;
using manutencao::DeclaracaoJanela;
using manutencao::DeclaracaoLista;
using manutencao::DeclaracaoModulo;
using manutencao::lista;

manutencao::TabelaJanela tabela(const QString &arquivo)
{
    static const bool iniciadas = (iniciaTabelas(), true);
    Q_UNUSED(iniciadas);
    return manutencao::leTabela(arquivo);
}

namespace {

const DeclaracaoLista TiposOperacao = lista(u"cdsTipoOperacao"_s, u"TIPOOPERACAO"_s, u"I_TIPO"_s, u"TIPO"_s);
const DeclaracaoLista Fornecedores = lista(u"cdsFornecedores"_s, u"FORNECEDORES"_s, u"IDFORNECEDOR"_s, u"FORNECEDOR"_s);
const DeclaracaoLista Requisitantes =
    lista(u"cdsRequisitantes"_s, u"REQUISITANTES"_s, u"IDREQUISITANTE"_s, u"REQUISITANTE"_s);
const DeclaracaoLista Setores = lista(u"cdsSetores"_s, u"SETORES"_s, u"IDSETOR"_s, u"SETOR"_s);

// A document has a system-given number, I_REGISTRO, and starts today. These
// are what the three differ in (their fields and windows are their tables):
// the window class and table file, the data module and database table, the
// number of the paper it records (shown in the search), the lists it picks
// from, the totals a new one starts at zero, and its module declaration.
struct Documento
{
    QString classe, arquivo, modulo, tabela, numero;
    QVector<DeclaracaoLista> listas;
    QStringList zerados;
    DeclaracaoModulo (*declaracao)();
};

const Documento Entradas{u"TFrm_Entradas"_s, u":/movements/telas/TFrm_Entradas.tsv"_s, u"dmEntradas"_s,
                         u"ENTRADAS"_s, u"NOTANUMERO"_s, {TiposOperacao, Fornecedores}, {u"N_TOTALNOTA"_s},
                         declaracaoEntradas};
const Documento Saidas{u"TFrm_Saidas"_s, u":/movements/telas/TFrm_Saidas.tsv"_s, u"dmSaidas"_s, u"SAIDAS"_s,
                       u"REQUISICAONUMERO"_s, {TiposOperacao, Requisitantes, Setores}, {}, declaracaoSaidas};
const Documento Requisicoes{u"TFrm_Requisicoes"_s, u":/movements/telas/TFrm_Requisicoes.tsv"_s,
                            u"dmRequisicoes"_s, u"REQUISICOES"_s, {}, {Requisitantes, Setores}, {},
                            declaracaoRequisicoes};

DeclaracaoModulo modulo(const Documento &d)
{
    const manutencao::TabelaJanela t = tabela(d.arquivo);
    DeclaracaoModulo m = t.modulo({.nome = d.modulo, .tabela = d.tabela});
    m.sqlPesquisa = manutencao::pesquisa(d.tabela, {u"A.I_REGISTRO"_s, u"A."_s + d.numero, u"A.D_DATA"_s});
    m.camposPesquisa = {t.campo(u"I_REGISTRO"_s)};
    m.campoCodigo = u"I_REGISTRO"_s;
    m.valoresIniciais = [zerados = d.zerados](RecordSet &rs) {
        rs.setValor(u"D_DATA"_s, Value::date(QDate::currentDate()));
        for (const QString &campo : zerados)
            rs.setValor(campo, Value::decimal(0));
    };
    m.listas = d.listas;
    return m;
}

DeclaracaoJanela janela(const Documento &d)
{
    return tabela(d.arquivo).janela({
        .classe = d.classe,
        .primeiraChave = Value::integer(1),
        .criaModulo = [&d](QObject *owner) { return new manutencao::ModuloDados(d.declaracao(), owner); },
    });
}

} // namespace

DeclaracaoModulo declaracaoEntradas() { return modulo(Entradas); }
DeclaracaoModulo declaracaoSaidas() { return modulo(Saidas); }

DeclaracaoModulo declaracaoRequisicoes()
{
    DeclaracaoModulo d = modulo(Requisicoes);
    // The situation is worked out from the lines and the issues.
    d.sqlPesquisa = manutencao::sql(uR"(
SELECT
 A.I_REGISTRO,
 A.D_DATA,
 A.IDREQUISITANTE,
 A.IDSETOR,
 UPPER(B.REQUISITANTE) AS REQUISITANTE,
 UPPER(C.SETOR) AS SETOR,
 %1 AS SITUACAO
FROM
 REQUISICOES A
LEFT JOIN REQUISITANTES B
       ON A.IDREQUISITANTE = B.IDREQUISITANTE
LEFT JOIN SETORES C
       ON A.IDSETOR = C.IDSETOR
%2
ORDER BY
 A.I_REGISTRO)"_s.arg(requisicoes::expressaoSituacao(u"A"_s), requisicoes::juntaTotais({}, u"A"_s)));
    d.valoresIniciais = nullptr;  // a requisition's date is typed
    return d;
}

DeclaracaoJanela janelaEntradas() { return janela(Entradas); }
DeclaracaoJanela janelaSaidas() { return janela(Saidas); }
DeclaracaoJanela janelaRequisicoes()
{
    DeclaracaoJanela j = janela(Requisicoes);
    // Issues that answer a requisition keep it.
    j.contagens = manutencao::referencias(u"I_REQUISICAO"_s, {u"SAIDAS"_s});
    return j;
}

// ------------------------------------------------------------ header window

JanelaDocumento::JanelaDocumento(const DeclaracaoJanela &declaracao, const QString &janelaItens, QWidget *owner)
    : JanelaManutencao(declaracao, owner), m_janelaItens(janelaItens)
{
    if (auto *b = qobject_cast<QPushButton *>(controle(QStringLiteral("BitBtn5")))) {
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this] { guardado([this] { BitBtn5Click(); }); });
    }
}

void JanelaDocumento::BitBtn5Click()
{
    RecordSet *rs = cdsDados();
    if (!rs->navegando()) {
        mensagens::informacao(QStringLiteral("Atenção, primeiro conclua digitação!"));
        return;
    }
    if (rs->vazio() || rs->valor(QStringLiteral("I_REGISTRO")).isNull()) {
        mensagens::informacao(QStringLiteral("Atenção, primeiro selecione ou cadastre algum Registro!"));
        return;
    }
    uTotal::RegistroMovimento = rs->texto(QStringLiteral("I_REGISTRO"));
    // Created, shown and destroyed here, whatever ends its modal run.
    abertura::abre(m_janelaItens, this);
    // What the database computed meanwhile (an entry's invoice total) shows.
    const QString chave = rs->texto(QStringLiteral("I_REGISTRO"));
    try {
        modulo()->abreRegistro(Value::integer(chave.toLongLong()));
    } catch (const std::exception &e) {
        mensagens::informacao(falhas::ehConexaoPerdida(e) ? falhas::conexaoPerdida()
                                                          : QStringLiteral("Não conseguiu"));
    }
    qobject_cast<QPushButton *>(controle(QStringLiteral("Botao_AtivaDesativa")))->click();
    depoisDosItens();
}

} // namespace movimentos

TFrm_Entradas::TFrm_Entradas(QWidget *owner)
    : JanelaDocumento(movimentos::janelaEntradas(), QStringLiteral("TFrm_Entradas_Itens"), owner),
      m_importacao(new nfe::ImportacaoNaEntrada(*this))
{
    m_importacao->acompanhaEstado();
}



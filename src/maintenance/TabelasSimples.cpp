#include "maintenance/TabelasSimples.h"

#include "maintenance/Declaracoes.h"

namespace manutencao {

using dados::Campo;

namespace {

struct Tabela
{
    QString modulo;       // "dmTipoUnidade"
    QString tabela;       // "TIPOUNIDADE"
    QString codigo;       // "IDTIPO"
    int larguraTexto;     // 2 for the text code, 0 for integer codes
    QString nome;         // "TIPO"
    QString rotuloNome;   // "Tipo"
    QString classe;       // "TFrm_TipoUnidade"
    QString titulo;       // "Tipos de Unidade"
    QStringList contagens;
};

Campo campoCodigo(const Tabela &t)
{
    Campo c = t.larguraTexto > 0 ? Campo::texto(t.codigo, t.larguraTexto, QStringLiteral("Código"))
                                 : Campo::inteiro(t.codigo, QStringLiteral("000"), QStringLiteral("Código"));
    return c;
}

DeclaracaoModulo modulo(const Tabela &t)
{
    DeclaracaoModulo d;
    d.nome = t.modulo;
    d.tabela = t.tabela;
    d.campos = {campoCodigo(t).comoChave(), Campo::texto(t.nome, 100, t.rotuloNome),
                Campo::texto(QStringLiteral("DIGITADO"), 100, QStringLiteral("Digitado por :")),
                Campo::texto(QStringLiteral("ALTERADO"), 100, QStringLiteral("Última alteração realizada por :"))};
    d.sqlDados = {QStringLiteral("SELECT"), QStringLiteral(" A.%1,").arg(t.codigo), QStringLiteral(" A.%1,").arg(t.nome),
                  QStringLiteral(" A.DIGITADO,"), QStringLiteral(" A.ALTERADO"), QStringLiteral("FROM"),
                  QStringLiteral(" %1 A").arg(t.tabela), QStringLiteral("WHERE"),
                  QStringLiteral(" A.%1=:UM").arg(t.codigo)};
    d.sqlPesquisa = {QStringLiteral("SELECT"), QStringLiteral(" A.%1,").arg(t.codigo),
                     QStringLiteral(" UPPER(A.%1) AS %1").arg(t.nome), QStringLiteral("FROM"),
                     QStringLiteral(" %1 A").arg(t.tabela), QStringLiteral("ORDER BY"),
                     QStringLiteral(" A.%1").arg(t.codigo)};
    d.camposPesquisa = {campoCodigo(t)};
    d.campoCodigo = t.codigo;
    d.sqlProximoCodigo = QStringLiteral("SELECT COALESCE(MAX(%1),'0') FROM %2").arg(t.codigo, t.tabela);
    if (t.larguraTexto > 0)
        d.camposCompletados = {t.codigo};
    return d;
}

DeclaracaoJanela janela(const Tabela &t, const std::function<DeclaracaoModulo()> &declModulo)
{
    DeclaracaoJanela j;
    j.classe = t.classe;
    j.titulo = t.titulo;
    j.area = {705, 285};
    Controle nome;
    nome.nome = QStringLiteral("C1J");
    nome.campo = t.nome;
    nome.rotulo = t.rotuloNome;
    nome.lugar = {148, 95, 400, 20};
    j.controles = {codigoAutomatico(t.codigo, {148, 53, 100, 20}), nome};
    j.colunasPesquisa = {{t.codigo, QStringLiteral("Código"), 100}, {t.nome, t.rotuloNome, 350}};
    j.topoBotoes = 163;
    j.esquerdaBotoes = {63, 161, 257, 353, 449, 545};
    j.lugarDigitado = {87, 210, 490, 20};
    j.lugarAlterado = {181, 233, 396, 20};
    j.primeiroNovo = QStringLiteral("C1J");
    j.primeiroAlterar = QStringLiteral("C1J");
    j.contagens = t.contagens;
    j.primeiraChave = t.larguraTexto > 0 ? fb::Value(QStringLiteral("01")) : fb::Value(1);
    j.criaModulo = [declModulo](QObject *owner) { return new ModuloDados(declModulo(), owner); };
    return j;
}

const Tabela &tipoUnidade()
{
    static const Tabela t{QStringLiteral("dmTipoUnidade"), QStringLiteral("TIPOUNIDADE"), QStringLiteral("IDTIPO"), 2,
                          QStringLiteral("TIPO"), QStringLiteral("Tipo"), QStringLiteral("TFrm_TipoUnidade"),
                          QStringLiteral("Tipos de Unidade"),
                          {QStringLiteral("SELECT COALESCE(COUNT(X.IDTIPO),0) FROM UNIDADES X WHERE X.IDTIPO = ")}};
    return t;
}

const Tabela &gruposProdutos()
{
    static const Tabela t{QStringLiteral("dmGruposProdutos"), QStringLiteral("GRUPOSPRODUTOS"),
                          QStringLiteral("I_GRUPO"), 0, QStringLiteral("GRUPO"), QStringLiteral("Grupo"),
                          QStringLiteral("TFrm_GruposProdutos"), QStringLiteral("Grupos de Produtos"),
                          {QStringLiteral("SELECT COALESCE(COUNT(X.I_GRUPO),0) FROM PRODUTOS X WHERE X.I_GRUPO = ")}};
    return t;
}

const Tabela &tipoOperacao()
{
    static const Tabela t{QStringLiteral("dmTipoOperacao"), QStringLiteral("TIPOOPERACAO"), QStringLiteral("I_TIPO"), 0,
                          QStringLiteral("TIPO"), QStringLiteral("Tipo"), QStringLiteral("TFrm_TipoOperacao"),
                          QStringLiteral("Tipos de Operação"),
                          {QStringLiteral("SELECT COALESCE(COUNT(X.I_TIPO),0) FROM ENTRADAS X WHERE X.I_TIPO = "),
                           QStringLiteral("SELECT COALESCE(COUNT(X.I_TIPO),0) FROM SAIDAS X WHERE X.I_TIPO = ")}};
    return t;
}

} // namespace

DeclaracaoModulo declaracaoTipoUnidade() { return modulo(tipoUnidade()); }
DeclaracaoModulo declaracaoGruposProdutos() { return modulo(gruposProdutos()); }
DeclaracaoModulo declaracaoTipoOperacao() { return modulo(tipoOperacao()); }
DeclaracaoJanela janelaTipoUnidade() { return janela(tipoUnidade(), declaracaoTipoUnidade); }
DeclaracaoJanela janelaGruposProdutos() { return janela(gruposProdutos(), declaracaoGruposProdutos); }
DeclaracaoJanela janelaTipoOperacao() { return janela(tipoOperacao(), declaracaoTipoOperacao); }

} // namespace manutencao

TFrm_TipoUnidade::TFrm_TipoUnidade(QWidget *owner) : JanelaManutencao(manutencao::janelaTipoUnidade(), owner) {}
TFrm_GruposProdutos::TFrm_GruposProdutos(QWidget *owner)
    : JanelaManutencao(manutencao::janelaGruposProdutos(), owner)
{
}
TFrm_TipoOperacao::TFrm_TipoOperacao(QWidget *owner) : JanelaManutencao(manutencao::janelaTipoOperacao(), owner) {}

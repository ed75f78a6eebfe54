/*
 * Checks the tab-separated tables that declare each maintenance register's module and window.
 * Every registered pair of declaration factories is built and cross-checked against the data
 * module's lists and the registered windows. The set of .tsv resources is compared with the tables
 * those windows read. A small base table is parsed to check its values, and one-line variants of
 * it are parsed to check the exact refusal message each produces. The refusal cases are built by
 * troca, which copies Base and swaps numbered lines, and run through recusa, which catches
 * dados::Erro from leTabela and returns its text.
 */
#include "support/platform/TesteMain.h"
#include "app/Abertura.h"
#include "maintenance/Frm_Orgao.h"
#include "maintenance/Frm_Produtos.h"
#include "maintenance/Frm_Usuarios.h"
#include "maintenance/Pessoas.h"
#include "maintenance/TabelaJanela.h"
#include "maintenance/TabelasSimples.h"
#include "maintenance/UnidadesSetores.h"
#include "movements/Movimentos.h"

#include <QDirIterator>
#include <QSet>
#include <QtTest>

#include <functional>

using manutencao::DeclaracaoJanela;
using manutencao::DeclaracaoModulo;
using manutencao::TipoControle;

using Declaracoes = std::pair<std::function<DeclaracaoModulo()>, std::function<DeclaracaoJanela()>>;
// Registers the pair of factory functions as a metatype so it can be stored in a QTest data column
// and read back with QFETCH in declaracoes.
Q_DECLARE_METATYPE(Declaracoes)

namespace {

// Every register of the program: its module and window declarations.
const QVector<std::pair<const char *, Declaracoes>> &registros()
{
    // Built on the first call and kept for the whole run. Each name becomes a data-row tag in
    // declaracoes_data, and each window factory's tabela feeds todaTabelaEDeUmaJanela. A register
    // left out here skips its checks, and its .tsv then makes the set comparison fail.
    static const QVector<std::pair<const char *, Declaracoes>> r{
        {"tipos de unidade", {manutencao::declaracaoTipoUnidade, manutencao::janelaTipoUnidade}},
        {"grupos de produtos", {manutencao::declaracaoGruposProdutos, manutencao::janelaGruposProdutos}},
        {"tipos de operacao", {manutencao::declaracaoTipoOperacao, manutencao::janelaTipoOperacao}},
        {"fornecedores", {manutencao::declaracaoFornecedores, manutencao::janelaFornecedores}},
        {"requisitantes", {manutencao::declaracaoRequisitantes, manutencao::janelaRequisitantes}},
        {"unidades", {manutencao::declaracaoUnidades, manutencao::janelaUnidades}},
        {"setores", {manutencao::declaracaoSetores, manutencao::janelaSetores}},
        {"orgao", {manutencao::declaracaoOrgao, manutencao::janelaOrgao}},
        {"produtos", {manutencao::declaracaoProdutos, manutencao::janelaProdutos}},
        {"usuarios", {manutencao::declaracaoUsuarios, manutencao::janelaUsuarios}},
        {"entradas", {movimentos::declaracaoEntradas, movimentos::janelaEntradas}},
        {"itens de entrada", {movimentos::declaracaoEntradasItens, movimentos::janelaEntradasItens}},
        {"saidas", {movimentos::declaracaoSaidas, movimentos::janelaSaidas}},
        {"itens de saida", {movimentos::declaracaoSaidasItens, movimentos::janelaSaidasItens}},
        {"requisicoes", {movimentos::declaracaoRequisicoes, movimentos::janelaRequisicoes}},
        {"itens de requisicao", {movimentos::declaracaoRequisicoesItens, movimentos::janelaRequisicoesItens}},
    };
    return r;
}

// A small table that reads; each refusal below breaks one of its lines.
const QStringList Base{
    "[janela]",                                     // 1
    "propriedade\tvalor",                           // 2
    "titulo\tTeste",                                // 3
    "[campos]",                                     // 4
    "nome\ttipo\ttamanho\trotulo\topcoes",          // 5
    "CODIGO\ttexto\t4\tCódigo\tchave completado",   // 6
    "[controles]",                                  // 7
    "nome\ttipo\tcampo\trotulo\tlugar\taba\topcoes", // 8
    "C1J\tEdit\tCODIGO\tCódigo\t10 20 100 20",      // 9
    "[pesquisa]",                                   // 10
    "campo\ttitulo\tlargura",                       // 11
    "CODIGO\tCódigo\t100",                          // 12
};

// The base with some of its lines (numbered from 1) replaced.
QString troca(const QList<std::pair<int, QString>> &trocas)
{
    // Replacements use 1-based indices that match the trailing numbers on Base, so {{8, ...}}
    // overwrites the [controles] header. When the same index is given twice, the later replacement
    // wins because it is applied last.
    QStringList linhas = Base;
    for (const auto &[linha, texto] : trocas)
        linhas[linha - 1] = texto;
    // A replacement may itself hold '\n' and so add a line, which moves every later line down by
    // one in the parsed text. An empty replacement leaves a blank line in place, so the numbering
    // is unchanged.
    return linhas.join('\n');
}

// Returns the refusal text, or a fixed sentence if the table is read without error, so a table
// that is wrongly accepted shows up as a readable QCOMPARE mismatch. Exceptions other than
// dados::Erro are not caught and escape to the test.
QString recusa(const QString &texto, const manutencao::Valores &valores = {})
{
    try {
        // The name "teste.tsv" is what each expected message repeats after "Tabela".
        manutencao::leTabela("teste.tsv", texto, valores);
    } catch (const dados::Erro &e) {
        return e.texto();
    }
    return "lida sem recusa";
}

} // namespace

class TestTabelasJanelas : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. declaracoes later asks abertura::janelaExiste about the
    // windows named by BotaoLookup controls.
    void initTestCase() { abertura::registraTudo(); }

    // Every register's declarations read their table, and what the window
    // names exists: the lists in its data module, the windows it opens.
    void declaracoes_data()
    {
        QTest::addColumn<Declaracoes>("declaracoes");
        // One row per register, tagged with its name, so a failing row says which register broke.
        for (const auto &[nome, d] : registros())
            QTest::addRow("%s", nome) << d;
    }
    void declaracoes()
    {
        QFETCH(Declaracoes, declaracoes);
        // Both factories are called anew for each row. The module supplies fields and lists, and
        // the window supplies controls and the path of its table.
        const DeclaracaoModulo modulo = declaracoes.first();
        const DeclaracaoJanela janela = declaracoes.second();
        QVERIFY(!modulo.campos.isEmpty());
        // QFile::exists also accepts resource paths beginning with ":/", which is the form
        // todaTabelaEDeUmaJanela collects.
        QVERIFY(QFile::exists(janela.tabela));
        // Names of the module's lists. A Lookup control must name one of them in lista, and a
        // BotaoLookup control must name one in listaAtualizada as well as a window that exists.
        QSet<QString> listas;
        for (const manutencao::DeclaracaoLista &l : modulo.listas)
            listas.insert(l.nome);
        for (const manutencao::Controle &c : janela.controles) {
            if (c.tipo == TipoControle::Lookup)
                QVERIFY2(listas.contains(c.lista), qPrintable(c.nome + ": " + c.lista));
            if (c.tipo == TipoControle::BotaoLookup) {
                QVERIFY2(abertura::janelaExiste(c.janela), qPrintable(c.nome + ": " + c.janela));
                QVERIFY2(listas.contains(c.listaAtualizada), qPrintable(c.nome + ": " + c.listaAtualizada));
            }
        }
    }

    // No table file is left without a window that reads it.
    void todaTabelaEDeUmaJanela()
    {
        // Table paths read by all registered windows. A table shared by two registers adds a
        // single entry.
        QSet<QString> lidas;
        for (const auto &[nome, d] : registros())
            lidas.insert(d.second().tabela);
        QSet<QString> arquivos;
        // Walks every .tsv file under the resource root, subdirectories included, and yields paths
        // in the same ":/..." form that tabela must use for the sets to match.
        QDirIterator it(":/", {"*.tsv"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            arquivos.insert(it.next());
        // Without this check, an empty resource tree and an empty register list would compare
        // equal and pass.
        QVERIFY(!arquivos.isEmpty());
        // Set equality fails in both directions: a .tsv file that no window reads, or a window
        // pointing at a path missing from the resources.
        QCOMPARE(arquivos, lidas);
    }

    // What the base table gives, and a table that serves two registers.
    void leEValores()
    {
        // troca({}) is Base unchanged: one field CODIGO marked "chave completado", one Edit
        // control at "10 20 100 20", and one search column 100 wide.
        const manutencao::TabelaJanela t = manutencao::leTabela("teste.tsv", troca({}), {});
        QCOMPARE(t.campos().size(), 1);
        // modulo and janela take a declaration to complete. The fields given here come back as
        // passed, and the rest is filled from the table.
        const DeclaracaoModulo m = t.modulo({.nome = "dmTeste"});
        QCOMPARE(m.nome, QString("dmTeste"));
        QVERIFY(m.campos.first().chave);
        QCOMPARE(m.camposCompletados, QStringList{"CODIGO"});
        const DeclaracaoJanela j = t.janela({.classe = "TFrm_Teste"});
        QCOMPARE(j.classe, QString("TFrm_Teste"));
        QCOMPARE(j.titulo, QString("Teste"));
        QCOMPARE(j.controles.size(), 1);
        // The four numbers of lugar map onto QRect(x, y, width, height).
        QCOMPARE(j.controles.first().lugar, QRect(10, 20, 100, 20));
        QCOMPARE(j.colunasPesquisa.first().largura, 100);

        const QString comValores = troca({{3, "titulo\t{titulo} de {coisa}"},
                                          {9, "C1J\tLista\tCODIGO\t Tipo \t10 20 100 20\t\titens=F,J"}});
        const DeclaracaoJanela v =
            manutencao::leTabela("teste.tsv", comValores, {{"titulo", "Cadastro"}, {"coisa", "Pessoas"}}).janela({});
        QCOMPARE(v.titulo, QString("Cadastro de Pessoas"));
        QCOMPARE(v.controles.first().rotulo, QString(" Tipo "));  // cells are taken as written
        QCOMPARE(v.controles.first().itens, (QStringList{"F", "J"}));
    }

    // A malformed table is refused, naming the file and the line.
    void recusas_data()
    {
        // Each row holds a whole table and the exact message expected. Line-level refusals carry
        // the prefix "Tabela teste.tsv, linha N: ", where N is the replaced line.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensagem");
        const QString l = "Tabela teste.tsv, linha %1: %2";
        QTest::addRow("coluna desconhecida")
            << troca({{8, "nome\ttipo\tcampo\trotulo\tlugar\tcor"}})
            << l.arg(8).arg("coluna desconhecida 'cor' em [controles].");
        QTest::addRow("coluna que falta")
            << troca({{8, "nome\ttipo\tcampo\trotulo"}}) << l.arg(8).arg("falta a coluna 'lugar' em [controles].");
        QTest::addRow("celula a mais")
            << troca({{12, "CODIGO\tCódigo\t100\tdireita"}}) << l.arg(12).arg("4 células, mas [pesquisa] tem 3 colunas.");
        QTest::addRow("tipo de controle")
            << troca({{9, "C1J\tEdt\tCODIGO\tCódigo\t10 20 100 20"}})
            << l.arg(9).arg("tipo de controle desconhecido 'Edt'.");
        QTest::addRow("tipo de campo")
            << troca({{6, "CODIGO\ttextp\t4\tCódigo"}}) << l.arg(6).arg("tipo de campo desconhecido 'textp'.");
        QTest::addRow("opcao desconhecida")
            << troca({{9, "C1J\tEdit\tCODIGO\tCódigo\t10 20 100 20\t\tpulaTabs"}})
            << l.arg(9).arg("opção de controle desconhecida 'pulaTabs'.");
        QTest::addRow("opcao de outro tipo")
            << troca({{9, "C1J\tEdit\tCODIGO\tCódigo\t10 20 100 20\t\titens=A,B"}})
            << l.arg(9).arg("a opção itens não vale para Edit.");
        QTest::addRow("sim ou nao")
            << troca({{9, "C1J\tEdit\tCODIGO\tCódigo\t10 20 100 20\t\tvisivel=talvez"}})
            << l.arg(9).arg("visivel é sim ou nao, não 'talvez'.");
        // The position cell holds "2O" with a letter O, which is not a number.
        QTest::addRow("numero invalido")
            << troca({{9, "C1J\tEdit\tCODIGO\tCódigo\t10 2O 100 20"}}) << l.arg(9).arg("número inválido '2O' em lugar.");
        QTest::addRow("numeros de menos")
            << troca({{9, "C1J\tEdit\tCODIGO\tCódigo\t10 20 100"}})
            << l.arg(9).arg("lugar pede 4 números, não '10 20 100'.");
        QTest::addRow("largura invalida")
            << troca({{12, "CODIGO\tCódigo\tcem"}}) << l.arg(12).arg("número inválido 'cem' em largura.");
        QTest::addRow("texto sem tamanho")
            << troca({{6, "CODIGO\ttexto\t\tCódigo"}}) << l.arg(6).arg("o texto CODIGO não tem tamanho.");
        QTest::addRow("controle sem campo")
            << troca({{9, "C1J\tEdit\t\tCódigo\t10 20 100 20"}}) << l.arg(9).arg("o controle C1J não tem campo.");
        QTest::addRow("campo que nao existe")
            << troca({{9, "C1J\tEdit\tCODIG\tCódigo\t10 20 100 20"}})
            << l.arg(9).arg("o controle C1J usa o campo CODIG, que não está em [campos].");
        // An empty first cell is refused because the control's name is required.
        QTest::addRow("celula obrigatoria vazia")
            << troca({{9, "\tEdit\tCODIGO\tCódigo\t10 20 100 20"}}) << l.arg(9).arg("falta nome.");
        QTest::addRow("propriedade desconhecida")
            << troca({{3, "cor\tazul"}}) << l.arg(3).arg("propriedade desconhecida 'cor'.");
        QTest::addRow("secao desconhecida") << troca({{10, "[busca]"}}) << l.arg(10).arg("seção desconhecida [busca].");
        QTest::addRow("aba que a janela nao tem")
            << troca({{9, "C1J\tEdit\tCODIGO\tCódigo\t10 20 100 20\tFoto"}})
            << l.arg(9).arg("a janela não tem a aba 'Foto'.");
        // recusa passes no valores by default, so the placeholder {rotulo} has nothing to be
        // replaced with.
        QTest::addRow("valor nao informado")
            << troca({{9, "C1J\tEdit\tCODIGO\t{rotulo}\t10 20 100 20"}}) << l.arg(9).arg("valor {rotulo} não informado.");
        QTest::addRow("sem a secao de campos")
            << troca({{4, "# sem campos"}, {5, ""}, {6, ""}}) << "Tabela teste.tsv: falta a seção [campos].";
        // The replacement adds a primeiroNovo line naming K9, which is not a control, and this
        // check too is reported for the file without a line number.
        QTest::addRow("foco inicial")
            << troca({{3, "titulo\tTeste\nprimeiroNovo\tK9"}})
            << "Tabela teste.tsv: o foco inicial K9 não é um controle da tabela.";
    }
    void recusas()
    {
        QFETCH(QString, texto);
        QFETCH(QString, mensagem);
        QCOMPARE(recusa(texto), mensagem);
    }

    void arquivoQueNaoExiste()
    {
        // The one-argument leTabela reads from the path itself. A resource that is not there must
        // raise dados::Erro.
        QVERIFY_THROWS_EXCEPTION(dados::Erro, manutencao::leTabela(":/maintenance/telas/TFrm_Nenhuma.tsv"));
    }
};

QUORVANE_TEST_MAIN(TestTabelasJanelas)
#include "test_tabelas_janelas.moc"

// The table file of a register window.
//
// Plain text, UTF-8, one row a line, cells separated by one tab and taken
// exactly as written (a caption may start or end with blanks). Lines that
// are empty or start with '#' are skipped. The file is made of sections; a
// section starts with its name in brackets, then a header row naming its
// columns (in any order; those marked * are required), then its rows:
//
//   [janela]    propriedade*, valor*: titulo, tituloCadastro, area (w h),
//               aba (an extra tab, one a row, in order), temPesquisa (sim/nao),
//               topoBotoes, esquerdaBotoes (six lefts), tamanhoBotao (w h),
//               lugarDigitado, lugarAlterado (x y w h), primeiroNovo,
//               primeiroAlterar (a control of the table)
//   [campos]    nome*, tipo*, tamanho, formato, mascara, rotulo, opcoes: the
//               fields of the record in their order; tipo is texto (tamanho
//               required), inteiro, decimal (formato), data, memo, bytes, or
//               carimbos (the two typing stamps, no name); opcoes: chave,
//               naoGravado, requerido, completado (a text code filled with
//               leading zeros)
//   [controles] nome*, tipo*, campo, rotulo, lugar* (x y w h), aba, opcoes:
//               the controls in tab order; tipo is a TipoControle (Edit, Lista,
//               Lookup, ...); opcoes are Controle's own members: a flag by its
//               name (pulaTab, somenteDigitos, teclasCnpj, sempreSomenteLeitura, semBorda)
//               or name=sim/nao (visivel, maiusculas), and itens=A,B (Lista),
//               lista= (Lookup), janela= and listaAtualizada= (BotaoLookup),
//               lugarRotulo=x,y
//   [pesquisa]  campo*, titulo*, largura*, opcoes (direita): the search grid
//   [grade]     the same, for the window's Grade control
//
// A cell may hold {nome}, replaced by the value the .cpp hands in. Anything
// else is refused: an unknown section, column, property, kind or option, a
// bad number, a missing cell, a control or grid column bound to a field that
// [campos] does not have, a control on a tab the window does not have.
#include "maintenance/TabelaJanela.h"

#include "maintenance/Declaracoes.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <optional>

// The tables of this folder; a resource in a static library is linked only
// when something asks for it.
static void iniciaTabelas()
{
    // Q_INIT_RESOURCE has to be called from outside any namespace, which is why this wrapper sits
    // before namespace manutencao; leTabela calls it once, before the first file is opened.
    Q_INIT_RESOURCE(TelasManutencao);
}

namespace manutencao {

using dados::Campo;

namespace {

// One data row of a section: its 1-based file line, for error messages, and its cells keyed by
// header column name after {nome} substitution. A column that the row leaves out, or that the
// header never named, reads as an empty string.
struct Linha
{
    int numero = 0;
    QHash<QString, QString> celulas;
    QString operator[](const QString &coluna) const { return celulas.value(coluna); }
};

// The columns of each section; a leading '*' marks the required ones.
const QHash<QString, QStringList> &colunasDasSecoes()
{
    // This table also decides which sections exist, since a [name] not found here is refused. The
    // order of the columns here does not bind the header row, which may list them in any order and
    // may leave out the unstarred ones.
    static const QHash<QString, QStringList> c{
        {u"janela"_s, {u"*propriedade"_s, u"*valor"_s}},
        {u"campos"_s, {u"*nome"_s, u"*tipo"_s, u"tamanho"_s, u"formato"_s, u"mascara"_s, u"rotulo"_s, u"opcoes"_s}},
        {u"controles"_s, {u"*nome"_s, u"*tipo"_s, u"campo"_s, u"rotulo"_s, u"*lugar"_s, u"aba"_s, u"opcoes"_s}},
        {u"pesquisa"_s, {u"*campo"_s, u"*titulo"_s, u"*largura"_s, u"opcoes"_s}},
        {u"grade"_s, {u"*campo"_s, u"*titulo"_s, u"*largura"_s, u"opcoes"_s}},
    };
    return c;
}

// Maps the tipo cell of [controles] to its kind; the match is exact, so "edit" or "Edit " with a
// trailing blank is refused as unknown.
const QHash<QString, TipoControle> &tiposControle()
{
    using enum TipoControle;
    static const QHash<QString, TipoControle> t{
        {u"Rotulo"_s, Rotulo}, {u"Edit"_s, Edit},     {u"Memo"_s, Memo},   {u"Lista"_s, Lista},
        {u"Lookup"_s, Lookup}, {u"BotaoLookup"_s, BotaoLookup}, {u"Foto"_s, Foto}, {u"Botao"_s, Botao},
        {u"Grade"_s, Grade},
    };
    return t;
}

// Reads one table text into the field list, the list of completed codes and the window
// declaration. A Leitor is made for each read, so m_propriedades, the [janela] properties already
// seen, starts empty every time. Every refusal throws dados::Erro naming the file and, where it is
// known, the line.
class Leitor
{
public:
    Leitor(const QString &arquivo, const Valores &valores) : m_arquivo(arquivo), m_valores(valores) {}

    // Both overloads always throw, so code after a call is never reached; the lambdas below rely
    // on this and need no return value on the refused path.
    [[noreturn]] void recusa(int linha, const QString &motivo) const
    {
        throw dados::Erro(u"Tabela %1, linha %2: %3"_s.arg(m_arquivo).arg(linha).arg(motivo));
    }
    [[noreturn]] void recusa(const QString &motivo) const
    {
        throw dados::Erro(u"Tabela %1: %2"_s.arg(m_arquivo, motivo));
    }

    void le(const QString &texto, QVector<Campo> &campos, QStringList &completados, DeclaracaoJanela &j);

private:
    QString substitui(int linha, const QString &celula) const;
    QVector<int> numeros(int linha, const QString &texto, qsizetype quantos, const QString &oque,
                         QChar separador = u' ') const;
    void propriedade(const Linha &l, DeclaracaoJanela &j);
    void campo(const Linha &l, QVector<Campo> &campos, QStringList &completados);
    Controle controle(const Linha &l);
    controles::Coluna coluna(const Linha &l);

    QString m_arquivo;
    Valores m_valores;
    QSet<QString> m_propriedades;
};

// Rebuilds the cell piece by piece: text between matches is copied as it is, and each {name} is
// replaced by its value. With codigo=IDFORNECEDOR, the cell "A.{codigo}" gives "A.IDFORNECEDOR".
// Only word characters may sit between the braces, so other braces stay literal. A name missing
// from the values is refused rather than left in place.
QString Leitor::substitui(int linha, const QString &celula) const
{
    static const QRegularExpression marca(u"\\{(\\w+)\\}"_s);
    QString r;
    qsizetype depois = 0;
    for (const QRegularExpressionMatch &m : marca.globalMatch(celula)) {
        const auto v = m_valores.constFind(m.captured(1));
        if (v == m_valores.cend())
            recusa(linha, u"valor {%1} não informado."_s.arg(m.captured(1)));
        // capturedStart minus depois is the length of the plain text since the end of the previous
        // match.
        r += QStringView(celula).mid(depois, m.capturedStart() - depois);
        r += *v;
        depois = m.capturedEnd();
    }
    // Appends the tail after the last match; with no match at all this is the whole cell.
    return r += QStringView(celula).mid(depois);
}

// Splits on the separator and drops empty parts, so several blanks count as one: "10  20  300 40"
// with quantos 4 gives {10, 20, 300, 40}. The count must match exactly, and each part must parse
// as an int; negative values pass.
QVector<int> Leitor::numeros(int linha, const QString &texto, qsizetype quantos, const QString &oque,
                             QChar separador) const
{
    const QStringList partes = texto.split(separador, Qt::SkipEmptyParts);
    if (partes.size() != quantos)
        recusa(linha, u"%1 pede %2 números, não '%3'."_s.arg(oque).arg(quantos).arg(texto));
    QVector<int> r;
    for (const QString &p : partes) {
        bool ok = false;
        r << p.toInt(&ok);
        if (!ok)
            recusa(linha, u"número inválido '%1' em %2."_s.arg(p, oque));
    }
    return r;
}

// Each property may appear only once, except aba, which may repeat and adds one extra tab per row
// in file order. area and tamanhoBotao take two numbers (w h), lugarDigitado and lugarAlterado
// take four (x y w h), and topoBotoes takes one.
void Leitor::propriedade(const Linha &l, DeclaracaoJanela &j)
{
    const QString nome = l[u"propriedade"_s];
    const QString valor = l[u"valor"_s];
    if (nome != u"aba"_s && m_propriedades.contains(nome))
        recusa(l.numero, u"propriedade '%1' repetida."_s.arg(nome));
    m_propriedades.insert(nome);
    // These are lambdas so that the value is parsed as numbers only for the properties that need
    // it.
    auto retangulo = [&] {
        const QVector<int> n = numeros(l.numero, valor, 4, nome);
        return QRect(n[0], n[1], n[2], n[3]);
    };
    auto tamanho = [&] {
        const QVector<int> n = numeros(l.numero, valor, 2, nome);
        return QSize(n[0], n[1]);
    };
    if (nome == u"titulo"_s)
        j.titulo = valor;
    else if (nome == u"tituloCadastro"_s)
        j.tituloCadastro = valor;
    else if (nome == u"aba"_s)
        j.abasExtras << valor;
    else if (nome == u"area"_s)
        j.area = tamanho();
    else if (nome == u"temPesquisa"_s) {
        // Only the exact words sim and nao are accepted; case and blanks matter, because cells are
        // never trimmed.
        if (valor != u"sim"_s && valor != u"nao"_s)
            recusa(l.numero, u"temPesquisa é sim ou nao, não '%1'."_s.arg(valor));
        j.temPesquisa = valor == u"sim"_s;
    } else if (nome == u"topoBotoes"_s)
        j.topoBotoes = numeros(l.numero, valor, 1, nome).first();
    else if (nome == u"esquerdaBotoes"_s)
        j.esquerdaBotoes = numeros(l.numero, valor, 6, nome);
    else if (nome == u"tamanhoBotao"_s)
        j.tamanhoBotao = tamanho();
    else if (nome == u"lugarDigitado"_s)
        j.lugarDigitado = retangulo();
    else if (nome == u"lugarAlterado"_s)
        j.lugarAlterado = retangulo();
    else if (nome == u"primeiroNovo"_s)
        j.primeiroNovo = valor;
    else if (nome == u"primeiroAlterar"_s)
        j.primeiroAlterar = valor;
    else
        recusa(l.numero, u"propriedade desconhecida '%1'."_s.arg(nome));
}

// A carimbos row stands for the two stamp fields and must leave every other cell empty. Any other
// row needs a known kind and a name; tamanho is required for texto and refused on the other kinds,
// and formato is allowed only for inteiro and decimal.
void Leitor::campo(const Linha &l, QVector<Campo> &campos, QStringList &completados)
{
    const QString nome = l[u"nome"_s];
    const QString tipo = l[u"tipo"_s];
    if (tipo == u"carimbos"_s) {
        for (const QString &coluna : {u"nome"_s, u"tamanho"_s, u"formato"_s, u"mascara"_s, u"rotulo"_s, u"opcoes"_s})
            if (!l[coluna].isEmpty())
                recusa(l.numero, u"a linha dos carimbos não leva %1."_s.arg(coluna));
        // The whole list read so far is replaced by the result of comCarimbos, so later [campos]
        // rows are appended after it and the row's position among the fields matters.
        campos = comCarimbos(campos);
        return;
    }
    static const QStringList tipos{u"texto"_s, u"inteiro"_s, u"decimal"_s, u"data"_s, u"memo"_s, u"bytes"_s};
    if (!tipos.contains(tipo))
        recusa(l.numero, u"tipo de campo desconhecido '%1'."_s.arg(tipo));
    if (nome.isEmpty())
        recusa(l.numero, u"campo sem nome."_s);
    const QString rotulo = l[u"rotulo"_s];
    const QString formato = l[u"formato"_s];
    const QString tamanho = l[u"tamanho"_s];
    if (tipo != u"texto"_s && !tamanho.isEmpty())
        recusa(l.numero, u"tamanho só vale para texto."_s);
    if (tipo != u"inteiro"_s && tipo != u"decimal"_s && !formato.isEmpty())
        recusa(l.numero, u"formato só vale para inteiro e decimal."_s);
    Campo c;
    if (tipo == u"texto"_s) {
        if (tamanho.isEmpty())
            recusa(l.numero, u"o texto %1 não tem tamanho."_s.arg(nome));
        // A texto size is exactly one integer, and after parsing it must be positive: "0" or "-3"
        // is refused.
        const int n = numeros(l.numero, tamanho, 1, u"tamanho"_s).first();
        if (n <= 0)
            recusa(l.numero, u"tamanho inválido '%1'."_s.arg(tamanho));
        c = Campo::texto(nome, n, rotulo);
    } else if (tipo == u"inteiro"_s)
        c = Campo::inteiro(nome, formato, rotulo);
    else if (tipo == u"decimal"_s)
        c = formato.isEmpty() ? Campo::decimal(nome, {}, rotulo) : Campo::decimal(nome, formato, rotulo);
    else if (tipo == u"data"_s)
        c = Campo::data(nome, rotulo);
    else if (tipo == u"memo"_s)
        c = Campo::memo(nome, rotulo);
    else
        c = Campo::bytes(nome, rotulo);
    // A decimal with no formato gets the display format that Campo::decimal gives by default, and
    // the same format is used for editing.
    if (tipo == u"decimal"_s && formato.isEmpty())
        c.formatoExibicao = c.formatoEdicao = Campo::decimal(nome).formatoExibicao;
    if (!l[u"mascara"_s].isEmpty())
        c.comMascara(l[u"mascara"_s]);
    // Options are space-separated words; each one is checked against the field as built so far.
    for (const QString &opcao : l[u"opcoes"_s].split(u' ', Qt::SkipEmptyParts)) {
        if (opcao == u"chave"_s)
            c.comoChave();
        else if (opcao == u"naoGravado"_s)
            c.naoGravado();
        else if (opcao == u"requerido"_s)
            c.requerido();
        else if (opcao == u"completado"_s) {
            // completado is checked against the type of the built field, so it is refused on every
            // kind but texto.
            if (c.tipo != dados::TipoCampo::Texto)
                recusa(l.numero, u"só um texto é completado com zeros."_s);
            completados << nome;
        } else
            recusa(l.numero, u"opção de campo desconhecida '%1'."_s.arg(opcao));
    }
    // Names are compared exactly, so two fields that differ only in case are both kept.
    for (const Campo &outro : std::as_const(campos))
        if (outro.nome == nome)
            recusa(l.numero, u"campo %1 repetido."_s.arg(nome));
    campos << c;
}

// Edit, Memo, Lista and Lookup must be bound to a field; BotaoLookup may be bound to one; Rotulo,
// Foto, Botao and Grade may not be. lugar is always four numbers.
Controle Leitor::controle(const Linha &l)
{
    using enum TipoControle;
    Controle c;
    c.nome = l[u"nome"_s];
    const auto tipo = tiposControle().constFind(l[u"tipo"_s]);
    if (tipo == tiposControle().cend())
        recusa(l.numero, u"tipo de controle desconhecido '%1'."_s.arg(l[u"tipo"_s]));
    c.tipo = *tipo;
    c.campo = l[u"campo"_s];
    c.rotulo = l[u"rotulo"_s];
    const QVector<int> n = numeros(l.numero, l[u"lugar"_s], 4, u"lugar"_s);
    c.lugar = QRect(n[0], n[1], n[2], n[3]);
    c.aba = l[u"aba"_s];
    const bool temCampo = c.tipo == Edit || c.tipo == Memo || c.tipo == Lista || c.tipo == Lookup;
    if (temCampo && c.campo.isEmpty())
        recusa(l.numero, u"o controle %1 não tem campo."_s.arg(c.nome));
    if (!temCampo && c.tipo != BotaoLookup && !c.campo.isEmpty())
        recusa(l.numero, u"o controle %1 não leva campo."_s.arg(c.nome));

    // A bare flag, with no '=', gives a null value and means sim, so "pulaTab" and "pulaTab=sim"
    // are the same; any value other than sim or nao is refused.
    auto simNao = [&](const QString &opcao, const QString &valor) {
        if (valor.isNull() || valor == u"sim"_s)
            return true;
        if (valor == u"nao"_s)
            return false;
        recusa(l.numero, u"%1 é sim ou nao, não '%2'."_s.arg(opcao, valor));
    };
    auto soEm = [&](const QString &opcao, TipoControle t) {
        if (c.tipo != t)
            recusa(l.numero, u"a opção %1 não vale para %2."_s.arg(opcao, l[u"tipo"_s]));
    };
    // Options are split on blanks, so no value can hold a space. The text before the first '=' is
    // the option name and the rest is its value: "itens=A,B" gives the option itens and the value
    // "A,B".
    for (const QString &texto : l[u"opcoes"_s].split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype igual = texto.indexOf(u'=');
        const QString opcao = igual < 0 ? texto : texto.left(igual);
        const QString valor = igual < 0 ? QString() : texto.mid(igual + 1);
        auto exigeValor = [&] {
            if (valor.isEmpty())
                recusa(l.numero, u"a opção %1 pede um valor."_s.arg(opcao));
        };
        if (opcao == u"pulaTab"_s)
            c.pulaTab = simNao(opcao, valor);
        else if (opcao == u"sempreSomenteLeitura"_s)
            c.sempreSomenteLeitura = simNao(opcao, valor);
        else if (opcao == u"semBorda"_s)
            c.semBorda = simNao(opcao, valor);
        else if (opcao == u"somenteDigitos"_s)
            c.somenteDigitos = simNao(opcao, valor);
        else if (opcao == u"teclasCnpj"_s)
            c.teclasCnpj = simNao(opcao, valor);
        else if (opcao == u"maiusculas"_s)
            c.maiusculas = simNao(opcao, valor);
        else if (opcao == u"visivel"_s)
            c.visivel = simNao(opcao, valor);
        else if (opcao == u"itens"_s) {
            // itens, lista, janela and listaAtualizada are each tied to one control kind and need
            // a non-empty value.
            soEm(opcao, Lista);
            exigeValor();
            // The value is split on commas with empty parts kept, so "A,,B" gives three items, the
            // middle one empty.
            c.itens = valor.split(u',');
        } else if (opcao == u"lista"_s) {
            soEm(opcao, Lookup);
            exigeValor();
            c.lista = valor;
        } else if (opcao == u"janela"_s) {
            soEm(opcao, BotaoLookup);
            exigeValor();
            c.janela = valor;
        } else if (opcao == u"listaAtualizada"_s) {
            soEm(opcao, BotaoLookup);
            exigeValor();
            c.listaAtualizada = valor;
        } else if (opcao == u"lugarRotulo"_s) {
            // lugarRotulo is valid on any kind of control; it takes x,y separated by a comma,
            // because blanks already separate the options.
            const QVector<int> p = numeros(l.numero, valor, 2, opcao, u',');
            c.lugarRotulo = QPoint(p[0], p[1]);
        } else
            recusa(l.numero, u"opção de controle desconhecida '%1'."_s.arg(opcao));
    }
    // These checks run after all options have been read, so lista and janela may appear anywhere
    // among them.
    if (c.tipo == Lookup && c.lista.isEmpty())
        recusa(l.numero, u"o Lookup %1 não tem lista."_s.arg(c.nome));
    if (c.tipo == BotaoLookup && c.janela.isEmpty())
        recusa(l.numero, u"o BotaoLookup %1 não tem janela."_s.arg(c.nome));
    return c;
}

// largura is a single integer; direita is the only option, and it aligns the column to the right
// and centres it vertically.
controles::Coluna Leitor::coluna(const Linha &l)
{
    controles::Coluna c{l[u"campo"_s], l[u"titulo"_s]};
    c.largura = numeros(l.numero, l[u"largura"_s], 1, u"largura"_s).first();
    for (const QString &opcao : l[u"opcoes"_s].split(u' ', Qt::SkipEmptyParts)) {
        if (opcao == u"direita"_s)
            c.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        else
            recusa(l.numero, u"opção de coluna desconhecida '%1'."_s.arg(opcao));
    }
    return c;
}

// Reads the text line by line, keeping the current section and its header: the first non-skipped
// line after a [section] line is that section's header, and the lines after it are rows. Checks
// that span sections (required sections, search and grid consistency, fields named by controls and
// grid columns, tabs, initial focus) run only after the last line, so the sections may come in any
// order.
void Leitor::le(const QString &texto, QVector<Campo> &campos, QStringList &completados, DeclaracaoJanela &j)
{
    QSet<QString> secoesLidas;
    QString secao;
    QStringList cabecalho;
    std::optional<int> linhaDaGrade;
    QVector<controles::Coluna> grade;
    QVector<int> linhasDaGrade;
    QHash<QString, int> linhaDoControle;
    const QStringList linhas = texto.split(u'\n');
    // numero counts every physical line, skipped ones included, so error messages point at the
    // line as an editor shows it.
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const int numero = int(i + 1);
        QString linha = linhas[i];
        // The trailing carriage return of a CRLF file is dropped so that it does not end up in the
        // last cell.
        if (linha.endsWith(u'\r'))
            linha.chop(1);
        // Only a '#' in the first column starts a comment; a line made only of blanks or tabs is
        // skipped too.
        if (linha.trimmed().isEmpty() || linha.startsWith(u'#'))
            continue;
        // The brackets must be the first and last characters of the line, and each section may be
        // read only once.
        if (linha.startsWith(u'[') && linha.endsWith(u']')) {
            secao = linha.mid(1, linha.size() - 2);
            if (!colunasDasSecoes().contains(secao))
                recusa(numero, u"seção desconhecida [%1]."_s.arg(secao));
            if (secoesLidas.contains(secao))
                recusa(numero, u"seção [%1] repetida."_s.arg(secao));
            secoesLidas.insert(secao);
            // Clearing the header makes the next data line of this section its header row.
            cabecalho.clear();
            continue;
        }
        // Any row that comes before the first section line is refused.
        if (secao.isEmpty())
            recusa(numero, u"linha fora de uma seção."_s);
        const QStringList celulas = linha.split(u'\t');
        // Each header cell must be a known column of the section, written without its '*', and may
        // appear only once; every starred column must be present.
        if (cabecalho.isEmpty()) {
            const QStringList conhecidas = colunasDasSecoes().value(secao);
            for (const QString &c : celulas) {
                if (!conhecidas.contains(c) && !conhecidas.contains(u'*' + c))
                    recusa(numero, u"coluna desconhecida '%1' em [%2]."_s.arg(c, secao));
                if (cabecalho.contains(c))
                    recusa(numero, u"coluna '%1' repetida."_s.arg(c));
                cabecalho << c;
            }
            for (const QString &c : conhecidas)
                if (c.startsWith(u'*') && !cabecalho.contains(c.mid(1)))
                    recusa(numero, u"falta a coluna '%1' em [%2]."_s.arg(c.mid(1), secao));
            continue;
        }
        // A row may have fewer cells than the header, and the missing ones read as empty, but it
        // may not have more. Substitution runs on every cell, so a {name} with no value is refused
        // even in a cell the section ignores.
        if (celulas.size() > cabecalho.size())
            recusa(numero, u"%1 células, mas [%2] tem %3 colunas."_s.arg(celulas.size()).arg(secao).arg(cabecalho.size()));
        Linha l{numero, {}};
        for (qsizetype c = 0; c < celulas.size(); ++c)
            l.celulas.insert(cabecalho[c], substitui(numero, celulas[c]));
        // A required cell left empty is refused, except nome in [campos], which the carimbos row
        // leaves blank; campo() refuses an empty name on every other kind.
        for (const QString &c : colunasDasSecoes().value(secao))
            if (c.startsWith(u'*') && l[c.mid(1)].isEmpty() && !(secao == u"campos"_s && c == u"*nome"_s))
                recusa(numero, u"falta %1."_s.arg(c.mid(1)));

        if (secao == u"janela"_s)
            propriedade(l, j);
        else if (secao == u"campos"_s)
            campo(l, campos, completados);
        else if (secao == u"controles"_s) {
            // Control names must be unique, and their lines are kept so later errors point at the
            // right row. With more than one Grade control, the line of the last one is kept, and
            // each of them gets the same [grade] columns.
            Controle c = controle(l);
            if (linhaDoControle.contains(c.nome))
                recusa(numero, u"controle %1 repetido."_s.arg(c.nome));
            linhaDoControle.insert(c.nome, numero);
            if (c.tipo == TipoControle::Grade)
                linhaDaGrade = numero;
            j.controles << c;
        } else if (secao == u"pesquisa"_s)
            j.colunasPesquisa << coluna(l);
        else {
            grade << coluna(l);
            linhasDaGrade << numero;
        }
    }

    // [janela], [campos] and [controles] are always required; whether [pesquisa] and [grade] are
    // needed depends on the window.
    for (const QString &s : {u"janela"_s, u"campos"_s, u"controles"_s})
        if (!secoesLidas.contains(s))
            recusa(u"falta a seção [%1]."_s.arg(s));
    if (j.titulo.isEmpty())
        recusa(u"falta a propriedade titulo."_s);
    // [pesquisa] must be present exactly when temPesquisa is true, as [janela] left it.
    if (j.temPesquisa != secoesLidas.contains(u"pesquisa"_s))
        recusa(j.temPesquisa ? u"falta a seção [pesquisa]."_s : u"a seção [pesquisa] sobra: temPesquisa é nao."_s);
    // [grade] must be present exactly when some control is a Grade.
    if (linhaDaGrade.has_value() != secoesLidas.contains(u"grade"_s))
        recusa(linhaDaGrade ? u"falta a seção [grade] do controle Grade."_s
                            : u"a seção [grade] sobra: não há controle Grade."_s);
    // Controls and grid columns may name only fields that end up in the field list.
    QSet<QString> nomesDosCampos;
    for (const Campo &c : std::as_const(campos))
        nomesDosCampos.insert(c.nome);
    for (const Controle &c : std::as_const(j.controles))
        if (!c.campo.isEmpty() && !nomesDosCampos.contains(c.campo))
            recusa(linhaDoControle.value(c.nome),
                   u"o controle %1 usa o campo %2, que não está em [campos]."_s.arg(c.nome, c.campo));
    for (qsizetype i = 0; i < grade.size(); ++i)
        if (!nomesDosCampos.contains(grade[i].campo))
            recusa(linhasDaGrade[i], u"a coluna %1 da grade não está em [campos]."_s.arg(grade[i].campo));
    // The valid tabs are "Cadastro", the tituloCadastro value and the extra tabs in order; an
    // empty aba is allowed. Grade controls receive the grid columns here, once all of them have
    // been read.
    const QStringList abas = QStringList{u"Cadastro"_s, j.tituloCadastro} + j.abasExtras;
    for (Controle &c : j.controles) {
        if (!c.aba.isEmpty() && !abas.contains(c.aba))
            recusa(linhaDoControle.value(c.nome), u"a janela não tem a aba '%1'."_s.arg(c.aba));
        if (c.tipo == TipoControle::Grade)
            c.colunas = grade;
    }
    // primeiroNovo and primeiroAlterar must each name a control of this table; since control names
    // are never empty, an empty value is refused too.
    for (const QString &foco : {j.primeiroNovo, j.primeiroAlterar})
        if (!linhaDoControle.contains(foco))
            recusa(u"o foco inicial %1 não é um controle da tabela."_s.arg(foco));
}

} // namespace

// Only campos and camposCompletados come from the table; every other member of the declaration
// stays as the caller passed it.
DeclaracaoModulo TabelaJanela::modulo(DeclaracaoModulo regras) const
{
    regras.campos = m_campos;
    regras.camposCompletados = m_completados;
    return regras;
}

// A linear search by exact name; a field that is not in the table throws instead of returning an
// empty field.
dados::Campo TabelaJanela::campo(const QString &nome) const
{
    for (const Campo &c : m_campos)
        if (c.nome == nome)
            return c;
    throw dados::Erro(u"Tabela %1: não tem o campo %2."_s.arg(m_arquivo, nome));
}

// Starts from the table's window declaration and takes from regras only the class, the counts, the
// first key, the two switches, the module factory and the creation hook; any other member set in
// regras is dropped. tabela records the file name.
DeclaracaoJanela TabelaJanela::janela(const DeclaracaoJanela &regras) const
{
    DeclaracaoJanela j = m_janela;
    j.classe = regras.classe;
    j.tabela = m_arquivo;
    j.contagens = regras.contagens;
    j.primeiraChave = regras.primeiraChave;
    j.switchMemo = regras.switchMemo;
    j.switchLookup = regras.switchLookup;
    j.criaModulo = regras.criaModulo;
    j.aoCriar = regras.aoCriar;
    return j;
}

// Reads straight into the new table's members; a refusal throws out of le, so a partly filled
// table is never returned.
TabelaJanela leTabela(const QString &arquivo, const QString &texto, const Valores &valores)
{
    TabelaJanela t;
    t.m_arquivo = arquivo;
    Leitor(arquivo, valores).le(texto, t.m_campos, t.m_completados, t.m_janela);
    return t;
}

// The resource registration runs once, on the first call, through a function-local static
// initializer, which is thread-safe since C++11. Each call then reads and parses the file anew,
// decoding it as UTF-8.
TabelaJanela leTabela(const QString &arquivo, const Valores &valores)
{
    static const bool iniciadas = (iniciaTabelas(), true);
    Q_UNUSED(iniciadas);
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw dados::Erro(u"Tabela %1 não encontrada."_s.arg(arquivo));
    return leTabela(arquivo, QString::fromUtf8(f.readAll()), valores);
}

} // namespace manutencao

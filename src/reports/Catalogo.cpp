/*
 * Builds, on the first call to catalogo, the twelve list reports, each a menu caption paired with
 * a Definicao: the form class name, the SQL kept as a list of lines, the columns and, for two
 * reports, totals. The helpers col, total and sql turn literals into QStrings; tabelaSimples and
 * pessoas stamp the two layouts that several registers share. definicao finds a report by its form
 * class with a linear scan and returns a pointer into the static vector. That vector is never
 * changed after it is built, so the pointers stay valid for the rest of the program.
 */
#include "reports/Catalogo.h"

namespace reports {
namespace {

using relatorio::Alinhamento;
using relatorio::Coluna;
using relatorio::Definicao;
using relatorio::Total;

// One-letter aliases of the alignments keep each column row short enough to read as a table.
constexpr Alinhamento C = Alinhamento::Centro;
constexpr Alinhamento E = Alinhamento::Esquerda;
constexpr Alinhamento D = Alinhamento::Direita;

// Texto is the default format argument of col. Cod3 is passed as the format of group and
// operation-type codes, and Cod6 as the format of product and register codes.
const QString Texto;
const QString Cod3 = QStringLiteral("000");
const QString Cod6 = QStringLiteral("000000");
const QString Dec = relatorio::FormatoDecimal;
const QString Data = relatorio::FormatoData;

// Titles take char16_t literals so accented captions such as Código and Órgão keep their
// characters; field names are plain ASCII, so Latin-1 is enough. Columns sit side by side: a code
// column at 0 with width 15.9 ends at 15.9, and the next one starts at 16.9, one unit further on.
Coluna col(const char16_t *titulo, const char *campo, Alinhamento a, double esquerda, double largura,
           const QString &formato = Texto)
{
    return Coluna{QString::fromUtf16(titulo), QString::fromLatin1(campo), a, esquerda, largura, formato};
}

Total total(const char *nome, const char *campo, double esquerda, double largura)
{
    // A total is placed at the same left edge and width as the column of its field, so it lines up
    // under it: in the products report N_ESTOQUEMINIMO is at 222.0 with width 26.5 in both.
    return Total{QString::fromLatin1(nome), QString::fromLatin1(campo), esquerda, largura};
}

QStringList sql(std::initializer_list<const char *> linhas)
{
    QStringList l;
    // Each line stays a separate string; the lines after a keyword begin with a space, in the same
    // way as the ones that tabelaSimples and pessoas build.
    for (const char *s : linhas)
        l << QString::fromLatin1(s);
    return l;
}

// Unit types, product groups and operation types share one layout.
Definicao tabelaSimples(const char *classe, const char *tabela, const char *codigo, const QString &formato,
                        const char16_t *tituloNome, const char *nome)
{
    Definicao d;
    d.classe = QString::fromLatin1(classe);
    // For TIPOUNIDADE this gives SELECT, A.IDTIPO with its comma, A.TIPO, FROM, TIPOUNIDADE A,
    // ORDER BY and A.IDTIPO: only the code line carries a comma, because the name is the last
    // field selected.
    d.sql = QStringList{QStringLiteral("SELECT"), QStringLiteral(" A.%1,").arg(QLatin1String(codigo)),
                        QStringLiteral(" A.%1").arg(QLatin1String(nome)), QStringLiteral("FROM"),
                        QStringLiteral(" %1 A").arg(QLatin1String(tabela)), QStringLiteral("ORDER BY"),
                        QStringLiteral(" A.%1").arg(QLatin1String(codigo))};
    // Only the code column takes the format: unit types pass Texto, while product groups and
    // operation types pass Cod3.
    d.colunas = {col(u"Código", codigo, C, 0, 15.9, formato), col(tituloNome, nome, E, 16.9, 84.9)};
    return d;
}

// Suppliers and requesters share one layout.
Definicao pessoas(const char *classe, const char *tabela, const char *codigo, const char16_t *tituloNome,
                  const char *nome)
{
    Definicao d;
    d.classe = QString::fromLatin1(classe);
    // Both tables are read through the fixed field names CPF and CNPJ, which come after the code
    // and the name.
    d.sql = QStringList{QStringLiteral("SELECT"), QStringLiteral(" A.%1,").arg(QLatin1String(codigo)),
                        QStringLiteral(" A.%1,").arg(QLatin1String(nome)), QStringLiteral(" A.CPF,"),
                        QStringLiteral(" A.CNPJ"), QStringLiteral("FROM"),
                        QStringLiteral(" %1 A").arg(QLatin1String(tabela)), QStringLiteral("ORDER BY"),
                        QStringLiteral(" A.%1").arg(QLatin1String(codigo))};
    // The CPF column starts at 102.9, just after the name column ends at 16.9 + 84.9 = 101.8, and
    // CNPJ starts at 138.4, after CPF ends at 137.3.
    d.colunas = {col(u"Código", codigo, C, 0, 15.9), col(tituloNome, nome, E, 16.9, 84.9),
                 col(u"CPF", "CPF", C, 102.9, 34.4), col(u"CNPJ", "CNPJ", C, 138.4, 39.7)};
    return d;
}

QVector<ItemRelatorio> monta()
{
    // Reports are appended in this order, and catalogo keeps it; the command-line names in Comando
    // keep a separate list of their own.
    QVector<ItemRelatorio> r;

    Definicao d9;
    d9.classe = QStringLiteral("TFrm_Relatorio9");
    d9.sql = sql({"SELECT", " A.IDUSUARIO,", " A.USUARIO,", " A.CPF", "FROM", " USUARIOS A", "ORDER BY",
                  " A.IDUSUARIO"});
    d9.colunas = {col(u"Código", "IDUSUARIO", C, 0, 15.9), col(u"Usuário", "USUARIO", E, 16.9, 207.7),
                  col(u"C P F", "CPF", C, 226.5, 26.5)};
    r.append({QStringLiteral("Relatório dos Usuários"), d9});

    Definicao d19;
    d19.classe = QStringLiteral("TFrm_Relatorio19");
    d19.sql = sql({"SELECT", " A.CNPJ,", " A.ORGAO,", " A.CEP", "FROM", " ORGAO A", "ORDER BY", " A.CNPJ"});
    d19.colunas = {col(u"CNPJ", "CNPJ", C, 0, 38.4), col(u"Órgão", "ORGAO", E, 39.4, 89.2),
                   col(u"CEP", "CEP", C, 129.6, 32.0)};
    r.append({QStringLiteral("Relatório do Órgão"), d19});

    r.append({QStringLiteral("Relatório dos Tipos de Unidade"),
              tabelaSimples("TFrm_Relatorio20", "TIPOUNIDADE", "IDTIPO", Texto, u"Tipo", "TIPO")});

    Definicao d21;
    d21.classe = QStringLiteral("TFrm_Relatorio21");
    // LEFT JOIN keeps a unit whose type is missing or unknown in the list, with TIPO null, instead
    // of dropping it.
    d21.sql = sql({"SELECT", " A.IDUNIDADE,", " A.UNIDADE,", " A.IDTIPO,", " A.CNPJ,", " A.CODIGOUA,",
                   " B.TIPO", "FROM", " UNIDADES A", "LEFT JOIN TIPOUNIDADE B", "       ON A.IDTIPO = B.IDTIPO",
                   "ORDER BY", " A.IDUNIDADE"});
    d21.colunas = {col(u"Código", "IDUNIDADE", C, 0, 15.9),        col(u"Unidade", "UNIDADE", E, 16.9, 89.2),
                   col(u"Código", "IDTIPO", C, 107.2, 11.6),       col(u"Tipo de Unidade", "TIPO", E, 119.1, 88.6),
                   col(u"CNPJ", "CNPJ", C, 208.8, 40.0),           col(u"Código UA", "CODIGOUA", C, 249.8, 25.7)};
    r.append({QStringLiteral("Relatório das Unidades"), d21});

    Definicao d22;
    d22.classe = QStringLiteral("TFrm_Relatorio22");
    // Sectors join their units with LEFT JOIN in the same way, so a sector with no unit still
    // appears.
    d22.sql = sql({"SELECT", " A.IDSETOR,", " A.SETOR,", " A.IDUNIDADE,", " B.UNIDADE", "FROM", " SETORES A",
                   "LEFT JOIN UNIDADES B", "       ON A.IDUNIDADE = B.IDUNIDADE", "ORDER BY", " A.IDSETOR"});
    d22.colunas = {col(u"Código", "IDSETOR", C, 0, 15.9), col(u"Setor", "SETOR", E, 16.9, 89.2),
                   col(u"Código", "IDUNIDADE", C, 107.2, 15.9), col(u"Unidade", "UNIDADE", E, 123.3, 89.2)};
    r.append({QStringLiteral("Relatório dos Setores"), d22});

    r.append({QStringLiteral("Relatório dos Fornecedores"),
              pessoas("TFrm_Relatorio23", "FORNECEDORES", "IDFORNECEDOR", u"Fornecedor", "FORNECEDOR")});
    r.append({QStringLiteral("Relatório dos Requisitantes"),
              pessoas("TFrm_Relatorio24", "REQUISITANTES", "IDREQUISITANTE", u"Requisitante", "REQUISITANTE")});
    r.append({QStringLiteral("Relatório dos Grupos de Produtos"),
              tabelaSimples("TFrm_Relatorio25", "GRUPOSPRODUTOS", "I_GRUPO", Cod3, u"Grupo", "GRUPO")});

    Definicao d26;
    d26.classe = QStringLiteral("TFrm_Relatorio26");
    // Products join their group with LEFT JOIN, so a product outside any group still lists with
    // GRUPO null.
    d26.sql = sql({"SELECT", " A.I_PRODUTO,", " A.PRODUTO,", " A.I_GRUPO,", " A.UNIDADE,", " A.N_ESTOQUEMINIMO,",
                   " A.N_ESTOQUEMAXIMO,", " B.GRUPO", "FROM", " PRODUTOS A", "LEFT JOIN GRUPOSPRODUTOS B",
                   "       ON A.I_GRUPO = B.I_GRUPO", "ORDER BY", " A.I_PRODUTO"});
    d26.colunas = {col(u"Código", "I_PRODUTO", C, 0, 15.9, Cod6),
                   col(u"Produto", "PRODUTO", E, 16.9, 80.7),
                   col(u"Código", "I_GRUPO", C, 98.7, 13.0, Cod3),
                   col(u"Grupo", "GRUPO", E, 111.9, 80.2),
                   col(u"Unidade", "UNIDADE", E, 193.1, 27.8),
                   col(u"Estoque Mínimo", "N_ESTOQUEMINIMO", D, 222.0, 26.5, Dec),
                   col(u"Estoque Máximo", "N_ESTOQUEMAXIMO", D, 249.5, 26.5, Dec)};
    // Only this report and the entries report have totals; each total names the field of an
    // existing column and repeats that column's position.
    d26.totais = {total("T1", "N_ESTOQUEMINIMO", 222.0, 26.5), total("T2", "N_ESTOQUEMAXIMO", 249.5, 26.5)};
    r.append({QStringLiteral("Relatório dos Produtos"), d26});

    r.append({QStringLiteral("Relatório dos Tipos de Operação"),
              tabelaSimples("TFrm_Relatorio27", "TIPOOPERACAO", "I_TIPO", Cod3, u"Tipo", "TIPO")});

    Definicao d28;
    d28.classe = QStringLiteral("TFrm_Relatorio28");
    // Only the entries report sets fonte, and it has nine columns, more than any other; the rest
    // leave it as Definicao has it.
    d28.fonte = 6;
    // Two LEFT JOINs, to the operation type and to the supplier, keep an entry that has neither
    // one in the list.
    d28.sql = sql({"SELECT", " A.I_REGISTRO,", " A.I_TIPO,", " A.D_DATA,", " A.IDFORNECEDOR,", " A.NOTANUMERO,",
                   " A.D_NOTA,", " A.N_TOTALNOTA,", " B.TIPO,", " C.FORNECEDOR", "FROM", " ENTRADAS A",
                   "LEFT JOIN TIPOOPERACAO B", "       ON A.I_TIPO = B.I_TIPO", "LEFT JOIN FORNECEDORES C",
                   "       ON A.IDFORNECEDOR = C.IDFORNECEDOR", "ORDER BY", " A.I_REGISTRO"});
    d28.colunas = {col(u"Registro", "I_REGISTRO", C, 0, 15.9, Cod6),
                   col(u"Data", "D_DATA", C, 16.9, 15.9, Data),
                   col(u"Código", "I_TIPO", C, 33.9, 11.6, Cod3),
                   col(u"Tipo de Operação", "TIPO", E, 45.8, 73.0),
                   col(u"Código", "IDFORNECEDOR", C, 119.9, 10.8),
                   col(u"Fornecedor", "FORNECEDOR", E, 131.0, 73.3),
                   col(u"Nº Nota", "NOTANUMERO", E, 205.3, 28.6),
                   col(u"Data", "D_NOTA", C, 234.9, 16.7, Data),
                   col(u"Total", "N_TOTALNOTA", D, 252.7, 21.2, Dec)};
    d28.totais = {total("T1", "N_TOTALNOTA", 252.7, 21.2)};
    r.append({QStringLiteral("Relatório das Entradas"), d28});

    Definicao d29;
    d29.classe = QStringLiteral("TFrm_Relatorio29");
    // Issues follow the entries' pattern with the requester in place of the supplier, but they
    // have no total column.
    d29.sql = sql({"SELECT", " A.I_REGISTRO,", " A.I_TIPO,", " A.D_DATA,", " A.IDREQUISITANTE,",
                   " A.REQUISICAONUMERO,", " A.D_REQUISICAO,", " B.TIPO,", " C.REQUISITANTE", "FROM", " SAIDAS A",
                   "LEFT JOIN TIPOOPERACAO B", "       ON A.I_TIPO = B.I_TIPO", "LEFT JOIN REQUISITANTES C",
                   "       ON A.IDREQUISITANTE = C.IDREQUISITANTE", "ORDER BY", " A.I_REGISTRO"});
    d29.colunas = {col(u"Registro", "I_REGISTRO", C, 0, 15.9, Cod6),
                   col(u"Data", "D_DATA", C, 16.9, 16.4, Data),
                   col(u"Código", "I_TIPO", C, 34.4, 11.6, Cod3),
                   col(u"Tipo de Operação", "TIPO", E, 46.3, 77.3),
                   col(u"Código", "IDREQUISITANTE", C, 124.6, 13.8),
                   col(u"Requisitante", "REQUISITANTE", E, 138.9, 78.8),
                   col(u"Nº Requisição", "REQUISICAONUMERO", E, 218.8, 34.1),
                   col(u"Data", "D_REQUISICAO", C, 254.0, 21.4, Data)};
    r.append({QStringLiteral("Relatório das Saídas"), d29});
    return r;
}

} // namespace

const QVector<ItemRelatorio> &catalogo()
{
    // Built once, on the first call; C++ runs the initialisation of a function-local static
    // exactly once, even when several threads call it.
    static const QVector<ItemRelatorio> c = monta();
    return c;
}

const relatorio::Definicao *definicao(const QString &classe)
{
    // The first report with the given class wins; an unknown class gives nullptr.
    for (const ItemRelatorio &i : catalogo())
        if (i.definicao.classe == classe)
            return &i.definicao;
    return nullptr;
}

} // namespace reports

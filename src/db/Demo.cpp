/*
 * Fills an empty database with a small sample of related records, from the organization and its
 * units down to stock entries, an exit and a request. preenche first counts rows in four tables
 * and refuses to run if any exist. It then writes every row through one transaction and commits
 * only at the end. Codes are zero-padded strings built from loop indices, so later rows can name
 * earlier ones by the same text. CPF and CNPJ values get check digits from digitFor, so they pass
 * as well-formed numbers.
 */
#include "db/Demo.h"

#include "app/uTotal.h"
#include "db/Usuarios.h"
#include "platform/fb/Connection.h"

#include <QDate>

namespace demo {
namespace {

// Computes one modulus-11 check digit of `digits`, which must hold only ASCII digits. Weights run
// from the rightmost digit, starting at 2. For "123456789" with weights 2..10 the sum is 210. 210
// % 11 is 1, so 11 - 1 = 10, which becomes 0.
int digitFor(const QString &digits, int maxWeight)
{
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += (digits.at(i).unicode() - u'0') * weight;
        // Weights climb by one and drop back to 2 after reaching maxWeight. With maxWeight 9 they
        // cycle 2..9. With 100 they never wrap for the short inputs used here.
        weight = weight == maxWeight ? 2 : weight + 1;
    }
    const int d = 11 - sum % 11;
    // Remainders 0 and 1 would give 11 and 10, neither a single digit, so both map to 0.
    return d > 9 ? 0 : d;
}

// Appends two check digits to nine digits. The second digit is computed over the ten digits,
// including the first. Continuing "123456789": the first digit is 0, and "1234567890" weighted
// 2..11 sums to 255. 255 % 11 is 2, giving 9, so the digits are "12345678909" before formatting.
QString cpf(const QString &nine)
{
    QString d = nine;
    d += QString::number(digitFor(d, 100));
    d += QString::number(digitFor(d, 100));
    return usuarios::formataCpf(d);
}

// Same as cpf for twelve digits, but with the weights wrapping after 9, as the CNPJ rule requires.
QString cnpj(const QString &twelve)
{
    QString d = twelve;
    d += QString::number(digitFor(d, 9));
    d += QString::number(digitFor(d, 9));
    return usuarios::formataCnpj(d);
}

} // namespace

void preenche(fb::Connection &c)
{
    // Sums the counts of four tables in one row read from RDB$DATABASE. Any non-zero total means
    // the database already has data.
    const auto count = c.select(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM TIPOUNIDADE) + (SELECT COUNT(*) FROM PRODUTOS) + "
        "(SELECT COUNT(*) FROM FORNECEDORES) + (SELECT COUNT(*) FROM ENTRADAS) FROM RDB$DATABASE"));
    // This check runs before the transaction begins. Tables outside these four, such as ORGAO or
    // UNIDADES, are not counted.
    if (count.at(0, 0).toInt() > 0)
        throw fb::Error(QStringLiteral("O banco já tem cadastros; a amostra só é gravada num banco vazio."));

    // Every insert below goes through `t`. Nothing is committed unless all of them succeed and
    // commit is reached.
    fb::Transaction t = c.begin();
    // Written into the DIGITADO column of every row this function inserts.
    const QString stamp = QStringLiteral("529.982.247-25 - ADMINISTRADOR DA AMOSTRA");
    // All dates below are relative to this day, so the sample always looks recent.
    const QDate today = QDate::currentDate();

    t.execute(QStringLiteral("INSERT INTO ORGAO (CNPJ, ORGAO, SECRETARIA, SETOR, ENDERECO, NUMERO, BAIRRO, "
                             "MUNICIPIO, ESTADO, UF, CEP, TELEFONE, EMAIL, SITE, GESTOR, GESTOR_CPF, "
                             "GESTOR_TRATAMENTO, DIGITADO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
              {uTotal::CnpjOrgao, uTotal::NomeOrgao, QStringLiteral("SECRETARIA MUNICIPAL DE ADMINISTRAÇÃO"),
               QStringLiteral("ALMOXARIFADO CENTRAL"), QStringLiteral("PRAÇA DA MATRIZ"), QStringLiteral("100"),
               uTotal::BairroOrgao, uTotal::MunicipioOrgao, uTotal::EstadoOrgao, uTotal::UfOrgao, uTotal::CepOrgao,
               uTotal::TelefoneOrgao, QStringLiteral("almoxarifado@valedocedro.exemplo.gov.br"),
               QStringLiteral("www.valedocedro.exemplo.gov.br"), QStringLiteral("JOSÉ CARLOS DE ANDRADE"),
               cpf(QStringLiteral("123456789")), QStringLiteral("O Prefeito"), stamp});

    const QStringList tipos = {QStringLiteral("SECRETARIA"), QStringLiteral("ESCOLA MUNICIPAL"),
                               QStringLiteral("POSTO DE SAÚDE")};
    // IDTIPO becomes "01", "02" and "03", the codes the units below refer to.
    for (int i = 0; i < tipos.size(); ++i)
        t.execute(QStringLiteral("INSERT INTO TIPOUNIDADE (IDTIPO, TIPO, DIGITADO) VALUES (?,?,?)"),
                  {QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')), tipos.at(i), stamp});

    struct Unidade { const char *nome; const char *tipo; };
    // The second field must match an IDTIPO written above.
    const Unidade unidades[] = {{"SECRETARIA DE EDUCAÇÃO", "01"},
                                {"ESCOLA MUNICIPAL SÃO JOÃO", "02"},
                                {"POSTO DE SAÚDE DO BAIRRO ALTO", "03"}};
    // IDUNIDADE becomes "0001" to "0003". Each unit takes the organization's CNPJ.
    for (int i = 0; i < 3; ++i)
        t.execute(QStringLiteral("INSERT INTO UNIDADES (IDUNIDADE, UNIDADE, IDTIPO, CNPJ, CODIGOUA, DIGITADO) "
                                 "VALUES (?,?,?,?,?,?)"),
                  {QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')), QString::fromUtf8(unidades[i].nome),
                   QString::fromUtf8(unidades[i].tipo), uTotal::CnpjOrgao, QStringLiteral("0000"), stamp});

    struct Setor { const char *nome; const char *unidade; };
    // The second field must match an IDUNIDADE written above.
    const Setor setores[] = {{"GABINETE", "0001"}, {"COZINHA", "0002"}, {"SECRETARIA ESCOLAR", "0002"},
                             {"FARMÁCIA", "0003"}};
    // IDSETOR becomes "000001" to "000004". The exit uses "000002" and the request uses "000004".
    for (int i = 0; i < 4; ++i)
        t.execute(QStringLiteral("INSERT INTO SETORES (IDSETOR, SETOR, IDUNIDADE, DIGITADO) VALUES (?,?,?,?)"),
                  {QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')), QString::fromUtf8(setores[i].nome),
                   QString::fromUtf8(setores[i].unidade), stamp});

    // One insert text shared by suppliers and requesters. %1, %2 and %3 take the table, its id
    // column and its name column.
    const QString insertPessoa = QStringLiteral(
        "INSERT INTO %1 (%2, %3, TIPO, CPF, CNPJ, ENDERECO, NUMERO, BAIRRO, CEP, CIDADE, UF, DDDTELEFONE, "
        "TELEFONE, EMAIL, DIGITADO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const QString forn = insertPessoa.arg(QStringLiteral("FORNECEDORES"), QStringLiteral("IDFORNECEDOR"),
                                          QStringLiteral("FORNECEDOR"));
    // TIPO "J" rows carry a CNPJ and a null CPF. TIPO "F" rows do the reverse.
    t.execute(forn, {QStringLiteral("000001"), QStringLiteral("PAPELARIA CEDRO LTDA"), QStringLiteral("J"),
                     fb::Value(), cnpj(QStringLiteral("045678900001")), QStringLiteral("RUA DAS FLORES"),
                     QStringLiteral("25"), QStringLiteral("CENTRO"), QStringLiteral("35500-010"),
                     uTotal::MunicipioOrgao, uTotal::UfOrgao, QStringLiteral("37"), QStringLiteral("32210001"),
                     QStringLiteral("vendas@papelariacedro.exemplo.com.br"), stamp});
    t.execute(forn, {QStringLiteral("000002"), QStringLiteral("DISTRIBUIDORA DE ALIMENTOS MINAS S/A"),
                     QStringLiteral("J"), fb::Value(), cnpj(QStringLiteral("076543210001")),
                     QStringLiteral("AVENIDA BRASIL"), QStringLiteral("1500"), QStringLiteral("INDUSTRIAL"),
                     QStringLiteral("35500-200"), uTotal::MunicipioOrgao, uTotal::UfOrgao, QStringLiteral("37"),
                     QStringLiteral("32215000"), QStringLiteral("contato@alimentosminas.exemplo.com.br"), stamp});
    t.execute(forn, {QStringLiteral("000003"), QStringLiteral("ANTÔNIO PEREIRA DA SILVA"), QStringLiteral("F"),
                     cpf(QStringLiteral("987654321")), fb::Value(), QStringLiteral("RUA SETE"),
                     QStringLiteral("7"), QStringLiteral("BAIRRO ALTO"), QStringLiteral("35500-300"),
                     uTotal::MunicipioOrgao, uTotal::UfOrgao, QStringLiteral("37"), QStringLiteral("32217777"),
                     fb::Value(), stamp});

    const QString req = insertPessoa.arg(QStringLiteral("REQUISITANTES"), QStringLiteral("IDREQUISITANTE"),
                                         QStringLiteral("REQUISITANTE"));
    t.execute(req, {QStringLiteral("000001"), QStringLiteral("MARIA DAS GRAÇAS SOUZA"), QStringLiteral("F"),
                    cpf(QStringLiteral("111444777")), fb::Value(), QStringLiteral("RUA DA ESCOLA"),
                    QStringLiteral("12"), QStringLiteral("CENTRO"), QStringLiteral("35500-020"),
                    uTotal::MunicipioOrgao, uTotal::UfOrgao, QStringLiteral("37"), QStringLiteral("32213333"),
                    fb::Value(), stamp});
    t.execute(req, {QStringLiteral("000002"), QStringLiteral("JOÃO BATISTA FERREIRA"), QStringLiteral("F"),
                    cpf(QStringLiteral("222333444")), fb::Value(), QStringLiteral("RUA DO POSTO"),
                    QStringLiteral("3"), QStringLiteral("BAIRRO ALTO"), QStringLiteral("35500-310"),
                    uTotal::MunicipioOrgao, uTotal::UfOrgao, QStringLiteral("37"), QStringLiteral("32214444"),
                    fb::Value(), stamp});

    const QStringList grupos = {QStringLiteral("MATERIAL DE EXPEDIENTE"), QStringLiteral("GÊNEROS ALIMENTÍCIOS"),
                                QStringLiteral("MATERIAL DE LIMPEZA")};
    // Group ids are the integers 1 to 3, matching the grupo field of each product below.
    for (int i = 0; i < grupos.size(); ++i)
        t.execute(QStringLiteral("INSERT INTO GRUPOSPRODUTOS (I_GRUPO, GRUPO, DIGITADO) VALUES (?,?,?)"),
                  {i + 1, grupos.at(i), stamp});

    struct Produto { const char *nome; int grupo; const char *unidade; qint64 minimo; qint64 maximo; const char *barras; };
    const Produto produtos[] = {
        {"PAPEL A4 BRANCO 75G", 1, "RESMA", 1000, 10000, "7891234567895"},
        {"CANETA ESFEROGRÁFICA AZUL", 1, "CAIXA", 500, 5000, ""},
        {"ARROZ TIPO 1", 2, "PACOTE 5KG", 2000, 20000, "7894900011517"},
        {"FEIJÃO CARIOCA", 2, "PACOTE 1KG", 2000, 15000, ""},
        {"DETERGENTE NEUTRO 500ML", 3, "UNID.", 1200, 6000, ""},
        {"ÁLCOOL 70% 1L", 3, "FRASCO", 150, 2500, ""}};
    // The loop bound must match the six entries of `produtos`, and product ids become 1 to 6.
    for (int i = 0; i < 6; ++i) {
        const Produto &p = produtos[i];
        t.execute(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, I_GRUPO, UNIDADE, N_ESTOQUEMINIMO, "
                                 "N_ESTOQUEMAXIMO, CBARRAS, DIGITADO) VALUES (?,?,?,?,?,?,?,?)"),
                  {i + 1, QString::fromUtf8(p.nome), p.grupo, QString::fromUtf8(p.unidade),
                   fb::Value::decimal(p.minimo), fb::Value::decimal(p.maximo),
                   *p.barras ? fb::Value(QString::fromUtf8(p.barras)) : fb::Value(), stamp});
    }

    const QStringList operacoes = {QStringLiteral("COMPRA"), QStringLiteral("DOAÇÃO"),
                                   QStringLiteral("CONSUMO INTERNO"), QStringLiteral("TRANSFERÊNCIA")};
    // Operation 1 is used by both entries below, and operation 3 by the exit.
    for (int i = 0; i < operacoes.size(); ++i)
        t.execute(QStringLiteral("INSERT INTO TIPOOPERACAO (I_TIPO, TIPO, DIGITADO) VALUES (?,?,?)"),
                  {i + 1, operacoes.at(i), stamp});

    // Entries: the database computes each line's total and the invoice total.
    t.execute(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, NOTANUMERO, D_NOTA, "
                             "N_TOTALNOTA, DIGITADO) VALUES (?,?,?,?,?,?,?,?)"),
              {1, 1, today.addDays(-20), QStringLiteral("000001"), QStringLiteral("004521"), today.addDays(-21),
               fb::Value::decimal(0), stamp});
    // The second entry refers to supplier "000002". Its N_TOTALNOTA is also 0, left to the
    // database.
    t.execute(QStringLiteral("INSERT INTO ENTRADAS (I_REGISTRO, I_TIPO, D_DATA, IDFORNECEDOR, NOTANUMERO, D_NOTA, "
                             "N_TOTALNOTA, DIGITADO) VALUES (?,?,?,?,?,?,?,?)"),
              {2, 1, today.addDays(-10), QStringLiteral("000002"), QStringLiteral("118/2024"), today.addDays(-10),
               fb::Value::decimal(0), stamp});
    // Both entry and exit lines use this type. `registro` must match an I_REGISTRO already
    // inserted in the parent table.
    struct Linha { int registro; int item; int produto; qint64 quant; qint64 unitario; };
    // Entry 1 holds products 1 and 2, and entry 2 holds products 3 and 4. N_TOTAL is sent as 0 for
    // each line.
    const Linha linhas[] = {{1, 1, 1, 5000, 2490}, {1, 2, 2, 1000, 3550}, {2, 1, 3, 12000, 2789},
                            {2, 2, 4, 8000, 899}};
    for (const Linha &l : linhas)
        t.execute(QStringLiteral("INSERT INTO ENTRADAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, N_UNITARIO, "
                                 "N_TOTAL, DIGITADO) VALUES (?,?,?,?,?,?,?)"),
                  {l.registro, l.item, l.produto, fb::Value::decimal(l.quant), fb::Value::decimal(l.unitario),
                   fb::Value::decimal(0), stamp});

    // The exit refers to requester "000001", sector "000002" and operation 3. Its number and date
    // are set apart from those of the entries.
    t.execute(QStringLiteral("INSERT INTO SAIDAS (I_REGISTRO, I_TIPO, D_DATA, IDREQUISITANTE, IDSETOR, "
                             "REQUISICAONUMERO, D_REQUISICAO, DIGITADO) VALUES (?,?,?,?,?,?,?,?)"),
              {1, 3, today.addDays(-5), QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("0001/2024"),
               today.addDays(-6), stamp});
    // The unitario field is 0 and never used. Exit lines are inserted without a unit price.
    const Linha saidas[] = {{1, 1, 3, 4000, 0}, {1, 2, 4, 2000, 0}};
    for (const Linha &l : saidas)
        t.execute(QStringLiteral("INSERT INTO SAIDAS_ITENS (I_REGISTRO, I_ITEM, I_PRODUTO, N_QUANT, DIGITADO) "
                                 "VALUES (?,?,?,?,?)"),
                  {l.registro, l.item, l.produto, fb::Value::decimal(l.quant), stamp});

    // The request refers to requester "000002" and sector "000004". Its text uses CRLF line breaks
    // and is sent as a long-text value.
    t.execute(QStringLiteral("INSERT INTO REQUISICOES (I_REGISTRO, IDREQUISITANTE, IDSETOR, D_DATA, B_REQUISICAO, "
                             "DIGITADO) VALUES (?,?,?,?,?,?)"),
              {1, QStringLiteral("000002"), QStringLiteral("000004"), today.addDays(-1),
               fb::Value::longText(QStringLiteral("Solicito para a farmácia do posto:\r\n"
                                                  "- 20 frascos de álcool 70%\r\n"
                                                  "- 10 unidades de detergente neutro")),
               stamp});
    // Makes the whole sample visible at once. An exception from any earlier insert skips this
    // line.
    t.commit();
}

} // namespace demo

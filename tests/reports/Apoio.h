#pragma once

// Helpers of the report tests: rows inserted with parameters, a products
// report of the tests, readers for the exported files (pdftotext, pdftoppm,
// a CSV parser, Python's csv module and HTML parser).

#include "app/dmPrincipal.h"
#include "platform/report/Relatorio.h"
#include "support/Fixture.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace apoio {

inline void insere(const QString &sql, const fb::Params &params)
{
    conexao().execute(sql, params);
}

// Many rows in one transaction.
inline void insereVarios(const QString &sql, int n, const std::function<fb::Params(int)> &params)
{
    fb::Transaction t = conexao().begin();
    for (int i = 1; i <= n; ++i)
        t.execute(sql, params(i));
    t.commit();
}

// Products with both sums: a definition of the tests, not of the catalogue.
inline relatorio::Definicao definicaoProdutos()
{
    using namespace relatorio;
    Definicao d;
    d.classe = QStringLiteral("TFrm_Teste");
    d.sql = {QStringLiteral("SELECT"), QStringLiteral(" A.I_PRODUTO,"), QStringLiteral(" A.PRODUTO,"),
             QStringLiteral(" A.N_ESTOQUEMINIMO,"), QStringLiteral(" A.N_ESTOQUEMAXIMO"), QStringLiteral("FROM"),
             QStringLiteral(" PRODUTOS A"), QStringLiteral("ORDER BY"), QStringLiteral(" A.I_PRODUTO")};
    d.colunas = {Coluna{QStringLiteral("Código"), QStringLiteral("I_PRODUTO"), Alinhamento::Centro, 0, 15.9,
                        QStringLiteral("000000")},
                 Coluna{QStringLiteral("Produto"), QStringLiteral("PRODUTO"), Alinhamento::Esquerda, 16.9, 120,
                        QString()},
                 Coluna{QStringLiteral("Mínimo"), QStringLiteral("N_ESTOQUEMINIMO"), Alinhamento::Direita, 150,
                        26.5, FormatoDecimal},
                 Coluna{QStringLiteral("Máximo"), QStringLiteral("N_ESTOQUEMAXIMO"), Alinhamento::Direita, 180,
                        26.5, FormatoDecimal}};
    d.totais = {Total{QStringLiteral("T1"), QStringLiteral("N_ESTOQUEMINIMO"), 150, 26.5},
                Total{QStringLiteral("T2"), QStringLiteral("N_ESTOQUEMAXIMO"), 180, 26.5}};
    return d;
}

// n products named PRODUTO 1..n; minimum i,01 and maximum NULL for even i.
inline void insereProdutos(int n)
{
    insereVarios(QStringLiteral("INSERT INTO PRODUTOS (I_PRODUTO, PRODUTO, N_ESTOQUEMINIMO, N_ESTOQUEMAXIMO) "
                                "VALUES (?, ?, ?, ?)"),
                 n, [](int i) {
                     return fb::Params{i, QStringLiteral("PRODUTO %1").arg(i), fb::Value::decimal(i * 100 + 1),
                                       i % 2 == 0 ? fb::Value() : fb::Value::decimal(1000)};
                 });
}

// The report opened on the test database with a known header.
inline std::unique_ptr<relatorio::Relatorio> abre(const relatorio::Definicao &d)
{
    auto r = std::make_unique<relatorio::Relatorio>(d);
    r->abreConsulta(conexao());
    r->Estado = QStringLiteral("ESTADO DE TESTE");
    r->EMPRESA = QStringLiteral("ÓRGÃO DE TESTE");
    r->Titulo = QStringLiteral("Relatório de Teste");
    r->Exercicio = QStringLiteral("Exercício : 2019");
    return r;
}

// Runs a Python script on a file and reads the JSON it prints.
inline QJsonDocument python(const char *script, const QString &arquivo)
{
    QByteArray out, err;
    const int rc = testing::runProcess(QStringLiteral("python3"),
                                       {QStringLiteral("-c"), QString::fromUtf8(script), arquivo}, {}, &out, &err);
    if (rc != 0)
        qWarning() << "python3:" << rc << err;
    return QJsonDocument::fromJson(out);
}

// The records of a CSV file as Python's csv module reads them (";").
inline QList<QStringList> csvPython(const QString &arquivo)
{
    const QJsonDocument doc = python("import csv, json, sys\n"
                                     "with open(sys.argv[1], encoding='utf-8', newline='') as f:\n"
                                     "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n",
                                     arquivo);
    QList<QStringList> registros;
    for (const QJsonValue &r : doc.array())
        registros << r.toVariant().toStringList();
    return registros;
}

// An HTML file (Windows-1252) as Python's HTML parser reads it: the tags
// met ("tags"), the text of every table cell ("celulas") and every text
// outside the tags ("textos").
inline QJsonObject htmlPython(const QString &arquivo)
{
    return python("import json, sys\n"
                  "from html.parser import HTMLParser\n"
                  "class Leitor(HTMLParser):\n"
                  "    def __init__(self):\n"
                  "        super().__init__(convert_charrefs=True)\n"
                  "        self.tags, self.celulas, self.textos, self.celula = [], [], [], None\n"
                  "    def handle_starttag(self, tag, attrs):\n"
                  "        self.tags.append(tag)\n"
                  "        if tag in ('td', 'th'):\n"
                  "            self.celula = ''\n"
                  "    def handle_endtag(self, tag):\n"
                  "        if tag in ('td', 'th') and self.celula is not None:\n"
                  "            self.celulas.append(self.celula)\n"
                  "            self.celula = None\n"
                  "    def handle_data(self, data):\n"
                  "        self.textos.append(data)\n"
                  "        if self.celula is not None:\n"
                  "            self.celula += data\n"
                  "l = Leitor()\n"
                  "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                  "    l.feed(f.read())\n"
                  "l.close()\n"
                  "print(json.dumps({'tags': sorted(set(l.tags)), 'celulas': l.celulas, 'textos': l.textos}))\n",
                  arquivo)
        .object();
}

// The text of a PDF in the order it was drawn (a line of the page, left to
// right).
inline QString textoPdf(const QString &arquivo)
{
    QByteArray out, err;
    const int rc = testing::runProcess(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                        arquivo, QStringLiteral("-")},
                                       {}, &out, &err);
    if (rc != 0)
        qWarning() << "pdftotext:" << rc << err;
    return QString::fromUtf8(out);
}

inline QString saidaDe(const QString &programa, const QStringList &args)
{
    QByteArray out, err;
    testing::runProcess(programa, args, {}, &out, &err);
    return QString::fromUtf8(out) + QString::fromUtf8(err);
}

// A page of a PDF rendered by poppler at the given resolution.
inline QImage paginaPdf(const QString &arquivo, int pagina, int dpi, const QString &pasta)
{
    const QString prefixo = pasta + QStringLiteral("/pagina");
    QByteArray out, err;
    testing::runProcess(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(pagina),
                         QStringLiteral("-l"), QString::number(pagina), QStringLiteral("-singlefile"),
                         QStringLiteral("-png"), arquivo, prefixo},
                        {}, &out, &err);
    return QImage(prefixo + QStringLiteral(".png"));
}

// RFC 4180 style records with ";" between fields; quotes may hold the
// separator, doubled quotes and line breaks.
inline QList<QStringList> leCsv(const QString &texto)
{
    QList<QStringList> registros;
    QStringList atual;
    QString campo;
    bool entreAspas = false;
    bool temAlgo = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (entreAspas) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('"')) {
                    campo += QLatin1Char('"');
                    ++i;
                } else {
                    entreAspas = false;
                }
            } else {
                campo += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            entreAspas = true;
            temAlgo = true;
        } else if (c == QLatin1Char(';')) {
            atual << campo;
            campo.clear();
            temAlgo = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('\n'))
                ++i;
            atual << campo;
            registros << atual;
            atual.clear();
            campo.clear();
            temAlgo = false;
        } else {
            campo += c;
            temAlgo = true;
        }
    }
    if (temAlgo) {
        atual << campo;
        registros << atual;
    }
    return registros;
}

inline QByteArray leArquivo(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Millimetres of the sheet to pixels of an image of the given resolution.
inline QPoint ponto(double xMm, double yMm, double dpi)
{
    return QPoint(int(xMm * dpi / 25.4), int(yMm * dpi / 25.4));
}

// Centre of the free right end of a detail band (no column reaches it).
inline QPoint pontoDetalhe(int linhaNaPagina, double dpi)
{
    using namespace relatorio::medidas;
    return ponto(Margem + 276.5,
                 Margem + CabecalhoPagina + CabecalhoColunas + linhaNaPagina * Detalhe + Detalhe / 2, dpi);
}

inline bool corPerto(QRgb a, const QColor &b, int tolerancia = 6)
{
    return std::abs(qRed(a) - b.red()) <= tolerancia && std::abs(qGreen(a) - b.green()) <= tolerancia
           && std::abs(qBlue(a) - b.blue()) <= tolerancia;
}

inline QString rgb(QRgb c)
{
    return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

} // namespace apoio

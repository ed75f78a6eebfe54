#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>

#include <csignal>
#include <stdexcept>

// The supplier's electronic invoice (NF-e, layout 4.00) as the stores need
// it: who sent it, its number and date, its lines and its total. Read with a
// stream reader that never loads a DTD or an entity from outside.
namespace nfe {

inline const QString Namespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// Far beyond any real invoice; a bigger file is refused before it is read.
constexpr qint64 TamanhoMaximo = 10LL * 1024 * 1024;
// An NF-e nests a dozen levels (nfeProc/NFe/infNFe/det/imposto/ICMS/ICMS10/…);
// a file nested deeper is refused as soon as the reader gets there.
constexpr int ProfundidadeMaxima = 256;

// A decimal as written in the XML ("12.3456"), with its value in cents
// rounded half away from zero.
struct Decimal
{
    QString texto;
    qint64 centavos = 0;
    bool alemDosCentavos = false;  // nonzero digits past the second decimal place
};

struct Emitente
{
    QString cnpj;  // as written less blanks and ". / -" (letters kept: the alphanumeric CNPJ); empty for a person
    QString cpf;   // the same; empty for an organisation
    QString nome;
    QString logradouro, numero, complemento, bairro, cep, cidade, uf, fone;
};

struct Item
{
    int numero = 0;  // nItem
    QString codigo;  // cProd: the supplier's own code
    QString ean;     // cEAN
    QString eanTributavel;  // cEANTrib
    QString descricao;      // xProd
    QString unidade;        // uCom
    Decimal quantidade;     // qCom, up to 4 decimals
    Decimal unitario;       // vUnCom, up to 10 decimals
    Decimal total;          // vProd
    QString unidadeTributavel;   // uTrib
    Decimal quantidadeTributavel;  // qTrib
    Decimal unitarioTributavel;    // vUnTrib
    // What the line adds to or takes from vProd: all part of what was paid.
    Decimal desconto;  // vDesc
    Decimal frete;     // vFrete
    Decimal seguro;    // vSeg
    Decimal outros;    // vOutro
    Decimal ipi;       // imposto/IPI/IPITrib/vIPI
    Decimal icmsSt;    // imposto/ICMS/ICMSxx/vICMSST
    Decimal fcpSt;     // imposto/ICMS/ICMSxx/vFCPST
};

struct Nota
{
    QString chave;   // the 44 characters of infNFe/@Id after "NFe" (letters where the CNPJ has them)
    QString versao;  // infNFe/@versao
    QString numero;  // ide/nNF
    QString serie;   // ide/serie
    QDate emissao;   // the date of ide/dhEmi
    Emitente emitente;
    QVector<Item> itens;
    Decimal totalNota;  // total/ICMSTot/vNF
    QString ambiente;   // ide/tpAmb: "1" production, "2" homologation
    QString modelo;     // ide/mod: "55" NF-e, "65" NFC-e
    bool protocolo = false;  // nfeProc with protNFe: the authorisation came with it
    QString situacao;        // protNFe/infProt/cStat
    // A cancellation event (procEventoNFe, tpEvento 110111) in place of a note:
    // chave is the cancelled note's, and nothing else is filled.
    bool cancelamento = false;
};

// Why a file cannot be imported, in words for the clerk.
class ErroNota : public std::runtime_error
{
public:
    explicit ErroNota(const QString &mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString &mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// Ctrl+C on the command line: the handler sets it, the reading and the
// import look at it between steps and stop with nothing written.
extern volatile std::sig_atomic_t interrompido;
// Throws ErroNota when interrompido is set.
void verificaInterrupcao();
// What the clerk hears when Ctrl+C stopped the import.
QString mensagemInterrupcao();

// Throw ErroNota when the content is not a complete NF-e of layout 4.00.
Nota le(const QByteArray &xml);
Nota leArquivo(const QString &caminho);

// What the clerk is asked before importing (no authorisation protocol, an
// NFC-e); empty when nothing.
QStringList perguntasAntesDeImportar(const Nota &nota);
// The cancelled note's number, series and emitter, read from its access key.
Nota notaDaChave(const QString &chave);

// "12.3456" -> value; false when it is not a plain decimal number.
bool decimal(const QString &texto, Decimal &d);
// The value of an XML decimal at that many places, rounded half away from
// zero; exato tells whether nothing was lost.
qint64 emCasas(const QString &texto, int casas, bool *exato = nullptr);
// "1234.5600" -> "1.234,5600": a decimal of the XML as a Brazilian reads it.
QString brasileiro(const QString &texto);

} // namespace nfe

/*
 * Reads an NF-e XML file into a Nota. `le` streams through it with QXmlStreamReader and keeps a
 * stack of the element names that lead to something read. Paths under infNFe are matched against
 * `alvos()` and `icmsSt()`, and other parts are only counted in `alem`. Values go through
 * `decimal` into cents, and `valor` turns a failed value into an ErroNota. After the loop come the
 * required-field and size checks. A cancellation event yields a Nota built from its access key.
 * `leArquivo` checks the size before it hands the bytes to `le`, and `interrompido` is polled
 * every 4096 tokens.
 */
#include "movements/NotaFiscal.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace nfe {

namespace {

// Shared refusal texts: NaoENota covers a wrong root, a second infNFe, no infNFe at all and a file
// whose root could not be read.
const QString NaoENota = u"Atenção, o arquivo não é uma NF-e (XML de nota fiscal eletrônica)."_s;
const QString Truncado = u"Atenção, o arquivo da NF-e está incompleto (cortado antes do fim)."_s;
const QString ComDtd =
    u"Atenção, o arquivo traz declaração de DTD ou de entidades, que uma NF-e não usa. Importação cancelada."_s;

// Keeps only digits; used for the CEP and the phone, so "01310-100" becomes "01310100".
QString soDigitos(const QString &s)
{
    QString d;
    for (QChar c : s)
        if (c.isDigit())
            d += c;
    return d;
}

// The alphanumeric CNPJ (and the access key that holds it) has letters: they
// are kept as written, only punctuation and blanks go.
QString letrasEDigitos(const QString &s)
{
    QString d;
    for (QChar c : s)
        if (c.isLetterOrNumber())
            d += c;
    return d;
}

// A taxpayer number as written, less the blanks and the mask's own signs.
// Anything else stays, so that a stray sign makes the number fail its check
// instead of leaving a shorter number that may be another company's.
QString semMascara(const QString &s)
{
    QString d;
    for (QChar c : s)
        if (!c.isSpace() && c != u'.' && c != u'/' && c != u'-')
            d += c;
    return d;
}

// The parts of infNFe that are read, by their path under it.
enum class Alvo {
    NumeroNota, Serie, Emissao, EmissaoAntiga, Cnpj, Cpf, Nome, Logradouro, Numero, Complemento, Bairro, Cep,
    Cidade, Uf, Fone, Codigo, Ean, EanTrib, Descricao, Unidade, Quantidade, Unitario, TotalItem, TotalNota,
    Ambiente, Modelo, UnidadeTrib, QuantidadeTrib, UnitarioTrib, Desconto, Frete, Seguro, Outros, Ipi, IcmsSt, FcpSt
};

// Paths are relative to infNFe and joined with '/' the way `le` joins its stack. A path not listed
// here is either on the way to one (caminhosAteAlvos) or skipped whole. The table is built once,
// on the first call.
const QHash<QString, Alvo> &alvos()
{
    static const QHash<QString, Alvo> a = {
        {u"ide/nNF"_s, Alvo::NumeroNota},
        {u"ide/serie"_s, Alvo::Serie},
        {u"ide/dhEmi"_s, Alvo::Emissao},
        {u"ide/dEmi"_s, Alvo::EmissaoAntiga},
        {u"ide/tpAmb"_s, Alvo::Ambiente},
        {u"ide/mod"_s, Alvo::Modelo},
        {u"emit/CNPJ"_s, Alvo::Cnpj},
        {u"emit/CPF"_s, Alvo::Cpf},
        {u"emit/xNome"_s, Alvo::Nome},
        {u"emit/enderEmit/xLgr"_s, Alvo::Logradouro},
        {u"emit/enderEmit/nro"_s, Alvo::Numero},
        {u"emit/enderEmit/xCpl"_s, Alvo::Complemento},
        {u"emit/enderEmit/xBairro"_s, Alvo::Bairro},
        {u"emit/enderEmit/CEP"_s, Alvo::Cep},
        {u"emit/enderEmit/xMun"_s, Alvo::Cidade},
        {u"emit/enderEmit/UF"_s, Alvo::Uf},
        {u"emit/enderEmit/fone"_s, Alvo::Fone},
        {u"det/prod/cProd"_s, Alvo::Codigo},
        {u"det/prod/cEAN"_s, Alvo::Ean},
        {u"det/prod/cEANTrib"_s, Alvo::EanTrib},
        {u"det/prod/xProd"_s, Alvo::Descricao},
        {u"det/prod/uCom"_s, Alvo::Unidade},
        {u"det/prod/qCom"_s, Alvo::Quantidade},
        {u"det/prod/vUnCom"_s, Alvo::Unitario},
        {u"det/prod/vProd"_s, Alvo::TotalItem},
        {u"total/ICMSTot/vNF"_s, Alvo::TotalNota},
        {u"det/prod/uTrib"_s, Alvo::UnidadeTrib},
        {u"det/prod/qTrib"_s, Alvo::QuantidadeTrib},
        {u"det/prod/vUnTrib"_s, Alvo::UnitarioTrib},
        {u"det/prod/vDesc"_s, Alvo::Desconto},
        {u"det/prod/vFrete"_s, Alvo::Frete},
        {u"det/prod/vSeg"_s, Alvo::Seguro},
        {u"det/prod/vOutro"_s, Alvo::Outros},
        {u"det/imposto/IPI/IPITrib/vIPI"_s, Alvo::Ipi},
    };
    return a;
}

// Keyed by the element's own name, not its path, because the name of the group above it changes
// with the tax situation. `le` looks these up only at level 5 under det/imposto/ICMS/.
const QHash<QString, Alvo> &icmsSt()
{
    static const QHash<QString, Alvo> a = {{u"vICMSST"_s, Alvo::IcmsSt}, {u"vFCPST"_s, Alvo::FcpSt}};
    return a;
}

// The paths under infNFe that lead to something read ("det", "det/prod"…).
const QSet<QString> &caminhosAteAlvos()
{
    // Every prefix of each target path, cut at each slash: "det/prod/cProd" gives "det" and
    // "det/prod". det/imposto/ICMS is added by hand because its targets live only in icmsSt().
    static const QSet<QString> c = [] {
        QSet<QString> s{u"det/imposto/ICMS"_s};
        for (auto i = alvos().cbegin(); i != alvos().cend(); ++i)
            for (qsizetype barra = i.key().indexOf(u'/'); barra > 0; barra = i.key().indexOf(u'/', barra + 1))
                s.insert(i.key().left(barra));
        return s;
    }();
    return c;
}

// Parses into `d` or throws an ErroNota naming the field, and the item number when `item` > 0; 0
// stands for the note's own total.
void valor(const QString &texto, Decimal &d, const QString &campo, int item)
{
    if (decimal(texto, d))
        return;
    // A plain number that only fails by its size: beyond what the entry keeps.
    static const QRegularExpression numero(u"^\\s*[0-9]+(\\.[0-9]+)?\\s*$"_s);
    // The overflow message is given only to a plain unsigned number with at most 10 decimals.
    // Example: "12345678901234567" gets the too-large message, while "1.5x" or a value with 11
    // decimals gets the invalid-value one.
    if (numero.match(texto).hasMatch() && texto.trimmed().section(u'.', 1).size() <= 10)
        throw ErroNota(u"Atenção, o valor %1 do campo %2%3 da NF-e passa do maior valor permitido (15 dígitos); "
                       "importação cancelada e nada foi gravado."_s.arg(brasileiro(texto), campo,
                                                                        item > 0 ? u" do item %1"_s.arg(item) : QString()));
    throw ErroNota(item > 0 ? u"Atenção, valor inválido no campo %1 do item %2 da NF-e: \"%3\"."_s.arg(campo).arg(item).arg(texto)
                            : u"Atenção, valor inválido no campo %1 da NF-e: \"%2\"."_s.arg(campo, texto));
}

// The first line (from 1) that is not UTF-8 in a file declared UTF-8 (or
// declaring nothing, which is UTF-8 too); 0 when there is none.
int linhaForaDoUtf8(const QByteArray &xml)
{
    // Only the first 200 bytes are searched for the declaration. A declared encoding other than
    // UTF-8/UTF8 skips the check (returns 0).
    static const QRegularExpression declaracao(u"^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"_s);
    const QRegularExpressionMatch m = declaracao.match(QString::fromLatin1(xml.left(200)));
    if (m.hasMatch() && m.captured(1).compare(u"UTF-8"_s, Qt::CaseInsensitive) != 0
        && m.captured(1).compare(u"UTF8"_s, Qt::CaseInsensitive) != 0)
        return 0;
    int linha = 1;
    qsizetype inicio = 0;
    // Each line gets a fresh stateless decoder, so the returned number is that of the first bad
    // line. A multi-byte sequence never spans '\n', since '\n' is a single ASCII byte.
    while (inicio <= xml.size()) {
        qsizetype fim = xml.indexOf('\n', inicio);
        if (fim < 0)
            fim = xml.size();
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString texto = utf8.decode(QByteArrayView(xml).sliced(inicio, fim - inicio));
        if (utf8.hasError())
            return linha;
        ++linha;
        inicio = fim + 1;
    }
    return 0;
}

} // namespace

// Accepts only ASCII digits with at most one point that has digits after it: 1–15 integer digits
// and up to 10 decimals, with no sign, comma or exponent. `d` is written only on success.
bool decimal(const QString &texto, Decimal &d)
{
    const QString t = texto.trimmed();
    const qsizetype ponto = t.indexOf(u'.');
    const QString inteira = ponto < 0 ? t : t.left(ponto);
    const QString fracao = ponto < 0 ? QString() : t.mid(ponto + 1);
    if (inteira.isEmpty() || inteira.size() > 15 || fracao.size() > 10 || (ponto >= 0 && fracao.isEmpty()))
        return false;
    for (QChar c : inteira + fracao)
        if (c < u'0' || c > u'9')
            return false;
    // At most 25 digits: exact in 128 bits.
    __int128 m = 0;
    for (QChar c : inteira + fracao)
        m = m * 10 + (c.unicode() - u'0');
    __int128 escala = 1;
    for (qsizetype i = 0; i < fracao.size(); ++i)
        escala *= 10;
    __int128 centavos;
    if (fracao.size() <= 2) {
        centavos = m * (fracao.size() == 2 ? 1 : fracao.size() == 1 ? 10 : 100);
        d.alemDosCentavos = false;
    } else {
        const __int128 divisor = escala / 100;
        centavos = (m + divisor / 2) / divisor;
        d.alemDosCentavos = m % divisor != 0;
    }
    // The rounded value must fit NUMERIC(15,2), the same bound as LimiteCentavos. Fifteen integer
    // digits pass the first check, but more than 13 are refused here: "10000000000000" is 10^16
    // cents.
    if (centavos > 999'999'999'999'999LL)
        return false;
    d.texto = t;
    d.centavos = qint64(centavos);
    return true;
}

// Returns the warnings to put to the user, empty when there are none. The model check and the
// protocol check are independent. Situations 100 and 150 pass, and a protocol without cStat (empty
// situacao) raises nothing.
QStringList perguntasAntesDeImportar(const Nota &nota)
{
    QStringList p;
    if (nota.modelo == u"65"_s)
        p << u"Atenção, o arquivo é uma NFC-e (modelo 65, cupom fiscal eletrônico de venda ao consumidor), não uma "
             "NF-e de fornecedor."_s;
    if (!nota.protocolo)
        p << u"Atenção, o arquivo não traz o protocolo de autorização da SEFAZ (protNFe): a nota pode não ter sido "
             "autorizada."_s;
    else if (!nota.situacao.isEmpty() && nota.situacao != u"100"_s && nota.situacao != u"150"_s)
        p << u"Atenção, o protocolo da NF-e não é de autorização (situação %1)."_s.arg(nota.situacao);
    return p;
}

// Takes each field from its fixed position in the 44-character access key, which is the only
// length `le` passes in. Leading zeros of series and number go, but one digit always stays: "000"
// becomes "0" and "000001234" becomes "1234".
Nota notaDaChave(const QString &chave)
{
    // cUF(2) AAMM(4) CNPJ(14) mod(2) série(3) nNF(9) tpEmis(1) cNF(8) cDV(1)
    Nota n;
    n.chave = chave;
    n.emitente.cnpj = chave.mid(6, 14);
    n.modelo = chave.mid(20, 2);
    const auto semZeros = [](QString t) {
        while (t.size() > 1 && t.startsWith(u'0'))
            t.remove(0, 1);
        return t;
    };
    n.serie = semZeros(chave.mid(22, 3));
    n.numero = semZeros(chave.mid(25, 9));
    return n;
}

// Scales decimal text to an integer with `casas` decimals, rounding half up. Non-digits are
// skipped rather than refused. Example: "2.5" with 3 casas is 2500, and "1.2345" with 2 is 123
// with *exato false.
qint64 emCasas(const QString &texto, int casas, bool *exato)
{
    const QString t = texto.trimmed();
    const qsizetype ponto = t.indexOf(u'.');
    const QString inteira = ponto < 0 ? t : t.left(ponto);
    const QString fracao = ponto < 0 ? QString() : t.mid(ponto + 1);
    __int128 m = 0;
    for (QChar c : inteira + fracao)
        if (c >= u'0' && c <= u'9')
            m = m * 10 + (c.unicode() - u'0');
    qsizetype escala = fracao.size();
    bool semPerda = true;
    for (; escala < casas; ++escala)
        m *= 10;
    if (escala > casas) {
        __int128 divisor = 1;
        for (qsizetype i = casas; i < escala; ++i)
            divisor *= 10;
        semPerda = m % divisor == 0;
        m = (m + divisor / 2) / divisor;
    }
    if (exato)
        *exato = semPerda;
    return qint64(m);
}

// Groups the integer part by three from the right with dots and turns the point into a comma; the
// decimals stay as written. Example: "1234567.89" becomes "1.234.567,89".
QString brasileiro(const QString &texto)
{
    const QString t = texto.trimmed();
    const qsizetype ponto = t.indexOf(u'.');
    QString inteira = ponto < 0 ? t : t.left(ponto);
    for (qsizetype i = inteira.size() - 3; i > 0; i -= 3)
        inteira.insert(i, u'.');
    return ponto < 0 ? inteira : inteira + u',' + t.mid(ponto + 1);
}

// Volatile sig_atomic_t, so a signal handler can set it; `le` polls it through verificaInterrupcao
// and drops the whole import.
volatile std::sig_atomic_t interrompido = 0;

QString mensagemInterrupcao()
{
    return u"Atenção, importação interrompida (Ctrl+C); nada foi gravado."_s;
}

void verificaInterrupcao()
{
    if (interrompido)
        throw ErroNota(mensagemInterrupcao());
}

// The size and encoding checks come before any parsing, so such files are refused before the
// reader sees a byte.
Nota le(const QByteArray &xml)
{
    if (xml.size() > TamanhoMaximo)
        throw ErroNota(u"Atenção, o arquivo tem mais de %1 MB; uma NF-e não chega a esse tamanho. Importação cancelada."_s
                           .arg(TamanhoMaximo / (1024 * 1024)));
    // A file saved again by another program in the Windows code page, its
    // declaration still saying UTF-8: the clerk hears what is wrong with it,
    // not that it is no NF-e.
    if (const int linha = linhaForaDoUtf8(xml); linha > 0)
        throw ErroNota(u"Atenção, o arquivo da NF-e declara a codificação UTF-8, mas a linha %1 traz caracteres em outra "
                       "codificação (provavelmente Windows-1252): o arquivo foi alterado depois de emitido. Peça ao "
                       "fornecedor o XML original. Importação cancelada."_s.arg(linha));
    QXmlStreamReader r(xml);
    Nota nota;
    QStringList pilha;     // open elements that lead to something read
    qsizetype infNFe = -1;  // where infNFe sits in the stack
    bool raiz = false;
    bool dentroDeInfNFe = false;
    bool evento = false;
    QString tipoEvento, chaveEvento;
    int infNFeVistos = 0;
    int passos = 0;
    int profundidade = 0;  // open elements, all of them
    // Open elements of a part that holds nothing read (the signature, the
    // additional information…): only counted, never looked at, so that they
    // cost what the XML reader alone spends on them.
    qsizetype alem = 0;
    while (!r.atEnd()) {
        // Polled every 4096 tokens rather than on each one, so an interrupt can stop a large file
        // without a check per token.
        if (++passos % 4096 == 0)
            verificaInterrupcao();
        switch (r.readNext()) {
        // A DTD or entity reference refuses the file as soon as the reader reports it.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            throw ErroNota(ComDtd);
        case QXmlStreamReader::StartElement: {
            // The XML reader's own bookkeeping grows with the depth: beyond
            // what any NF-e nests, the file is refused at once.
            if (++profundidade > ProfundidadeMaxima)
                throw ErroNota(u"Atenção, o XML da NF-e tem elementos aninhados em mais de %1 níveis, o que nenhuma "
                               "NF-e tem (arquivo danificado ou forjado). Importação cancelada."_s.arg(ProfundidadeMaxima));
            // Inside a skipped part only depth is kept: `alem` counts its open elements, the
            // matching EndElements count it down, and reading resumes at 0.
            if (alem > 0) {
                ++alem;
                break;
            }
            // The first element decides the kind. procEventoNFe in the NF-e namespace is an event,
            // and nfeProc or NFe is a note. Anything else, in any namespace, is refused as no
            // NF-e.
            if (!raiz) {
                if (r.namespaceUri() == Namespace && r.name() == u"procEventoNFe"_s)
                    evento = true;
                else if (r.namespaceUri() != Namespace || (r.name() != u"nfeProc"_s && r.name() != u"NFe"_s))
                    throw ErroNota(NaoENota);
                raiz = true;
            }
            // An element outside the NF-e namespace is skipped whole, children included, even
            // those in the NF-e namespace.
            if (r.namespaceUri() != Namespace) {
                alem = 1;  // the signature
                break;
            }
            // An event names its note by the access key; the authorisation
            // protocol sits beside the note, out of infNFe.
            if (!dentroDeInfNFe
                && ((evento && (r.name() == u"tpEvento"_s || r.name() == u"chNFe"_s))
                    || (r.name() == u"cStat"_s && pilha.contains(u"protNFe"_s)))) {
                // readElementText consumes the element through its end tag, so no EndElement
                // follows. That is why depth is lowered here by hand and the stack never holds it.
                // Only the first chNFe is kept.
                const QString nome = r.name().toString();
                const QString texto = r.readElementText().trimmed();
                if (r.hasError())
                    break;
                --profundidade;
                if (nome == u"tpEvento"_s)
                    tipoEvento = texto;
                else if (nome == u"chNFe"_s && chaveEvento.isEmpty())
                    chaveEvento = letrasEDigitos(texto);
                else if (nome == u"cStat"_s)
                    nota.situacao = texto;
                break;
            }
            // A stack size of 1 means protNFe sits directly under the root (nfeProc).
            if (r.name() == u"protNFe"_s && pilha.size() == 1)
                nota.protocolo = true;
            // Out of infNFe, only the wrappers of the note and of the protocol
            // matter; nothing there lies deeper than protNFe/infProt/cStat.
            if (!dentroDeInfNFe && pilha.size() >= 8) {
                alem = 1;
                break;
            }
            pilha.append(r.name().toString());
            // A second infNFe anywhere refuses the file. The Id, less its "NFe" prefix and any
            // punctuation, becomes the access key, and the layout must be 4.00.
            if (r.name() == u"infNFe"_s && !dentroDeInfNFe) {
                if (++infNFeVistos > 1)
                    throw ErroNota(NaoENota);
                dentroDeInfNFe = true;
                infNFe = pilha.size() - 1;
                nota.versao = r.attributes().value(u"versao"_s).toString();
                if (nota.versao != u"4.00"_s)
                    throw ErroNota(u"Atenção, a NF-e usa o leiaute \"%1\"; só o leiaute 4.00 é aceito."_s.arg(nota.versao));
                QString id = r.attributes().value(u"Id"_s).toString().trimmed();
                if (id.startsWith(u"NFe"_s))
                    id.remove(0, 3);
                nota.chave = letrasEDigitos(id);
                break;
            }
            // Elements outside infNFe stay on the stack only so protNFe/cStat can be found;
            // nothing else is read there.
            if (!dentroDeInfNFe)
                break;
            // The path below infNFe: infNFe/det/prod/qCom gives "det/prod/qCom".
            const QString caminho = pilha.mid(infNFe + 1).join(u'/');
            // Each det opens a new item, and later item fields go to nota.itens.last(). A missing
            // or non-positive nItem takes the item's position, so a third det without nItem
            // becomes item 3.
            if (caminho == u"det"_s) {
                Item item;
                item.numero = r.attributes().value(u"nItem"_s).toInt();
                if (item.numero <= 0)
                    item.numero = int(nota.itens.size()) + 1;
                nota.itens.append(item);
                break;
            }
            // Depth counted from infNFe: det is 1, det/imposto/ICMS is 3, a group such as ICMS10
            // is 4, and vICMSST inside it is 5.
            const qsizetype nivel = pilha.size() - 1 - infNFe;
            // ICMS-ST sits in the group of the line's tax situation (ICMS10, ICMS70, ICMSSN202…).
            const bool noIcms = nivel >= 4 && caminho.startsWith(u"det/imposto/ICMS/"_s);
            // An element neither read nor on the way to a target is popped and skipped with its
            // whole part. The ICMS situation group at level 4 is kept because its name varies.
            if (!alvos().contains(caminho) && !(noIcms && nivel == 5 && icmsSt().contains(pilha.last()))) {
                // Neither read nor on the way to something read: its whole
                // part is only counted.
                if (!caminhosAteAlvos().contains(caminho) && !(noIcms && nivel == 4)) {
                    pilha.removeLast();
                    alem = 1;
                }
                break;
            }
            const Alvo alvo = nivel == 5 && noIcms ? icmsSt().value(pilha.last()) : alvos().value(caminho);
            // The text and end tag are consumed, so the stack entry is popped and depth lowered
            // here. A read error leaves the switch and is reported after the loop.
            const QString texto = r.readElementText().trimmed();
            pilha.removeLast();
            if (r.hasError())
                break;
            --profundidade;
            // Item targets all lie under det, whose start already appended an item, so `item` is
            // set whenever an item field is written.
            Item *item = nota.itens.isEmpty() ? nullptr : &nota.itens.last();
            const int n = item ? item->numero : 0;
            Emitente &e = nota.emitente;
            switch (alvo) {
            case Alvo::NumeroNota: nota.numero = texto; break;
            case Alvo::Serie: nota.serie = texto; break;
            case Alvo::Emissao:
            case Alvo::EmissaoAntiga:
                // The date as the emitter wrote it, whatever its time zone.
                nota.emissao = QDate::fromString(texto.left(10), Qt::ISODate);
                if (!nota.emissao.isValid())
                    throw ErroNota(u"Atenção, data de emissão inválida na NF-e: \"%1\"."_s.arg(texto));
                break;
            case Alvo::Cnpj: e.cnpj = semMascara(texto); break;
            case Alvo::Cpf: e.cpf = semMascara(texto); break;
            case Alvo::Nome: e.nome = texto; break;
            case Alvo::Logradouro: e.logradouro = texto; break;
            case Alvo::Numero: e.numero = texto; break;
            case Alvo::Complemento: e.complemento = texto; break;
            case Alvo::Bairro: e.bairro = texto; break;
            case Alvo::Cep: e.cep = soDigitos(texto); break;
            case Alvo::Cidade: e.cidade = texto; break;
            case Alvo::Uf: e.uf = texto; break;
            case Alvo::Fone: e.fone = soDigitos(texto); break;
            case Alvo::Codigo: item->codigo = texto; break;
            case Alvo::Ean: item->ean = texto; break;
            case Alvo::EanTrib: item->eanTributavel = texto; break;
            case Alvo::Descricao: item->descricao = texto; break;
            case Alvo::Unidade: item->unidade = texto; break;
            case Alvo::Quantidade: valor(texto, item->quantidade, u"qCom"_s, n); break;
            case Alvo::Unitario: valor(texto, item->unitario, u"vUnCom"_s, n); break;
            case Alvo::TotalItem: valor(texto, item->total, u"vProd"_s, n); break;
            case Alvo::TotalNota: valor(texto, nota.totalNota, u"vNF"_s, 0); break;
            case Alvo::Ambiente: nota.ambiente = texto; break;
            case Alvo::Modelo: nota.modelo = texto; break;
            case Alvo::UnidadeTrib: item->unidadeTributavel = texto; break;
            case Alvo::QuantidadeTrib: valor(texto, item->quantidadeTributavel, u"qTrib"_s, n); break;
            case Alvo::UnitarioTrib: valor(texto, item->unitarioTributavel, u"vUnTrib"_s, n); break;
            case Alvo::Desconto: valor(texto, item->desconto, u"vDesc"_s, n); break;
            case Alvo::Frete: valor(texto, item->frete, u"vFrete"_s, n); break;
            case Alvo::Seguro: valor(texto, item->seguro, u"vSeg"_s, n); break;
            case Alvo::Outros: valor(texto, item->outros, u"vOutro"_s, n); break;
            case Alvo::Ipi: valor(texto, item->ipi, u"vIPI"_s, n); break;
            case Alvo::IcmsSt: valor(texto, item->icmsSt, u"vICMSST"_s, n); break;
            case Alvo::FcpSt: valor(texto, item->fcpSt, u"vFCPST"_s, n); break;
            }
            break;
        }
        // Depth drops on every end tag. A skipped part unwinds `alem` first; otherwise the stack
        // pops, and closing infNFe itself ends dentroDeInfNFe.
        case QXmlStreamReader::EndElement:
            --profundidade;
            if (alem > 0) {
                --alem;
            } else if (!pilha.isEmpty()) {
                if (pilha.size() - 1 == infNFe)
                    dentroDeInfNFe = false;
                pilha.removeLast();
            }
            break;
        default:
            break;
        }
    }
    // A premature end after a valid root means a cut file, and a failure before any root means no
    // NF-e. Every other error is reported with its line and column.
    if (r.hasError()) {
        if (r.error() == QXmlStreamReader::PrematureEndOfDocumentError && raiz)
            throw ErroNota(Truncado);
        if (!raiz)
            throw ErroNota(NaoENota);
        throw ErroNota(u"Atenção, o XML da NF-e está mal formado (linha %1, coluna %2)."_s.arg(r.lineNumber())
                           .arg(r.columnNumber()));
    }
    if (!raiz)
        throw ErroNota(NaoENota);
    // Only event type 110111 with a 44-character key is accepted. It becomes a Nota decoded from
    // the key and marked cancelamento; other events are refused.
    if (evento) {
        if (tipoEvento != u"110111"_s || chaveEvento.size() != 44)
            throw ErroNota(u"Atenção, o arquivo é um evento da NF-e (tipo %1), não uma nota; nada a importar."_s
                               .arg(tipoEvento.isEmpty() ? u"desconhecido"_s : tipoEvento));
        Nota c = notaDaChave(chaveEvento);
        c.cancelamento = true;
        return c;
    }
    if (infNFeVistos == 0)
        throw ErroNota(NaoENota);
    // A note issued for tests has no fiscal value: its goods never arrived.
    if (nota.ambiente == u"2"_s)
        throw ErroNota(u"Atenção, esta NF-e foi emitida em ambiente de homologação (tpAmb = 2, \"SEM VALOR FISCAL\"): "
                       "é uma nota de teste e não dá entrada no estoque. Importação cancelada."_s);
    // The required fields are checked in a fixed order, and only the first missing one is
    // reported.
    const auto falta = [](const QString &campo) {
        return ErroNota(u"Atenção, a NF-e não traz o campo %1; importação cancelada."_s.arg(campo));
    };
    if (nota.numero.isEmpty())
        throw falta(u"nNF"_s);
    if (!nota.emissao.isValid())
        throw falta(u"dhEmi"_s);
    if (nota.emitente.cnpj.isEmpty() && nota.emitente.cpf.isEmpty())
        throw falta(u"CNPJ/CPF do emitente"_s);
    if (nota.itens.isEmpty())
        throw falta(u"det"_s);
    if (nota.totalNota.texto.isEmpty())
        throw falta(u"vNF"_s);
    for (const Item &i : nota.itens) {
        if (i.codigo.isEmpty())
            throw falta(u"cProd (item %1)"_s.arg(i.numero));
        if (i.quantidade.texto.isEmpty())
            throw falta(u"qCom (item %1)"_s.arg(i.numero));
        if (i.unitario.texto.isEmpty())
            throw falta(u"vUnCom (item %1)"_s.arg(i.numero));
        if (i.total.texto.isEmpty())
            throw falta(u"vProd (item %1)"_s.arg(i.numero));
    }
    // The layout's sizes: what the entry keeps of them fits its columns.
    const auto algarismos = [](const QString &t, int maximo) {
        if (t.isEmpty() || t.size() > maximo)
            return false;
        for (QChar c : t)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    };
    if (!algarismos(nota.numero, 9))
        throw ErroNota(u"Atenção, número da NF-e inválido: \"%1\" (o leiaute admite até 9 algarismos). Importação cancelada."_s
                           .arg(nota.numero.left(60)));
    if (!nota.serie.isEmpty() && !algarismos(nota.serie, 3))
        throw ErroNota(u"Atenção, série da NF-e inválida: \"%1\" (o leiaute admite até 3 algarismos). Importação cancelada."_s
                           .arg(nota.serie.left(60)));
    // An absent series is stored as "1" after the check, so the entry never keeps an empty series.
    if (nota.serie.isEmpty())
        nota.serie = u"1"_s;
    return nota;
}

// Checks existence and size from file metadata, then reads at most TamanhoMaximo+1 bytes. A file
// that grew after the size check still exceeds the limit inside `le` and is refused there.
Nota leArquivo(const QString &caminho)
{
    const QFileInfo info(caminho);
    if (!info.exists() || !info.isFile())
        throw ErroNota(u"Atenção, o arquivo \"%1\" não foi encontrado."_s.arg(caminho));
    // Refused by its size before a byte of it is read.
    if (info.size() > TamanhoMaximo)
        throw ErroNota(u"Atenção, o arquivo tem mais de %1 MB; uma NF-e não chega a esse tamanho. Importação cancelada."_s
                           .arg(TamanhoMaximo / (1024 * 1024)));
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroNota(u"Atenção, não foi possível ler o arquivo \"%1\"."_s.arg(caminho));
    return le(f.read(TamanhoMaximo + 1));
}

} // namespace nfe

/*
 * Holds the program-wide state as globals of the namespace and the routines that read and check
 * it. inicializa fills every global with its built-in value, and carregaConfiguracao then
 * overrides some of them from the optional settings file. That file is checked whole by
 * erroNaConfiguracao before valoresDoArquivo reads any value, so a faulty file changes nothing.
 * Calling inicializa after the file is loaded would put the built-in values back over it. The file
 * also holds the key filters, the CPF and CNPJ validators, the Portuguese date names and a
 * reversible character shift. At static initialisation it registers callbacks with the message-box
 * and report modules.
 */
#include "app/uTotal.h"

#include "platform/report/Relatorio.h"
#include "platform/widgets/Mensagens.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>

namespace {
// The boxes of the program are titled with its system name.
const bool tituloLigado = (mensagens::defineTitulo([] { return uTotal::NomeSistema; }), true);
// The reports' colours and producer are the shared state's, read when used.
const bool relatoriosLigados = (relatorio::defineAmbiente([] {
                                    // The Ambiente is built afresh on each call from the globals
                                    // as they stand at that moment, so colours or a name changed
                                    // by inicializa or by the settings file show in the next
                                    // report. Both lambdas read the globals only when called, so
                                    // those globals need not hold values yet when these
                                    // registrations run.
                                    return relatorio::Ambiente{uTotal::CorCabecalhoColunas, uTotal::CorLinhaImpar,
                                                               uTotal::CorLinhaPar, uTotal::NomeSistema};
                                }),
                                true);
} // namespace

namespace uTotal {

// Read by the message-box title callback and the report callback above each time they are called,
// never copied at registration.
QString NomeSistema;
QString NomeOrgao;
QString CnpjOrgao;
QString EstadoOrgao;
QString MunicipioOrgao;
QString BairroOrgao;
QString UfOrgao;
QString CepOrgao;
QString TelefoneOrgao;
QString CodigoUsuario;
QString NomeUsuario;
QString CpfUsuario;
QString MesExercicio;
QString AnoExercicio;
// Reset by inicializa to a single entry in the same "MM/yyyy" form as MesExercicio and
// AnoExercicio.
QStringList ListaPeriodos;
QString PastaSistema;
bool ModoOnline = false;
bool ModoRede = false;
QString BancoRemoto;
QString ServidorRede;
QString SeparadorServidor;
QString TituloRelatorio;
QString CorLinhaImpar;
QString CorLinhaPar;
QString CorCabecalhoColunas;
QString TextoBusca;
bool CamposOk = false;
// The shift that Embaralha and Desembaralha take for scrambled fields. Changing it makes values
// scrambled with the old shift come back as other text.
qint32 DeslocamentoSenha = 0;
bool LoginRealizado = false;
// Seven slots, all emptied by inicializa.
std::array<QString, 7> RegistroSelecionado;
QString RegistroMovimento;
QString UsuarioBanco;
QString SenhaBanco;
// Given here and again in inicializa, so it holds the same default whether or not inicializa has
// run.
QString PapelBanco = QStringLiteral("RoleName");
QString UsuarioRemoto;
QString SenhaRemota;
QString ComandoCalculadora;
QString EnderecoInformacoes;
// The settings file's [Copias] Manter replaces this, after erroNaConfiguracao has rejected
// anything that is not a whole number of at least 0.
int CopiasGuardadas = 7;

namespace {

// Indexed by day number minus 1, with Sunday as 1, by the nomeDia functions below.
const char16_t *const kDiasCurtos[] = {u"Dom", u"Seg", u"Ter", u"Qua", u"Qui", u"Sex", u"Sab"};
const char16_t *const kDiasLongos[] = {u"Domingo", u"Segunda", u"Terça", u"Quarta",
                                      u"Quinta",  u"Sexta",   u"Sábado"};
// Indexed by month minus 1 (January as 1) by nomeMesCurto and nomeMesLongo.
const char16_t *const kMesesCurtos[] = {u"Jan", u"Fev", u"Mar", u"Abr", u"Mai", u"Jun",
                                       u"Jul", u"Ago", u"Set", u"Out", u"Nov", u"Dez"};
const char16_t *const kMesesLongos[] = {u"Janeiro", u"Fevereiro", u"Março",    u"Abril",
                                       u"Maio",    u"Junho",     u"Julho",    u"Agosto",
                                       u"Setembro", u"Outubro",  u"Novembro", u"Dezembro"};

// A QDate format pattern used by formataData. ConfiguraDatas sets it back to this same value.
QString formatoData = QStringLiteral("dd/MM/yyyy");

// Adds (sign > 0) or subtracts the shift from every UTF-16 code unit, wrapping modulo 65536. For
// example, "A" (65) shifted by 7 gives 72. Unshifting gives 72 + 65529 = 65601, which wraps to 65.
// A negative shift also works: -1 becomes step 65535.
QString shift(const QString &text, qint32 by, int sign)
{
    // Code units wrap around 16 bits; a shift of n steps is n mod 65536.
    const quint32 step = quint32(qint64(by) % 65536 + 65536) % 65536;
    QString out = text;
    for (QChar &c : out)
        c = QChar(char16_t((quint32(c.unicode()) + (sign > 0 ? step : 65536 - step)) % 65536));
    return out;
}

} // namespace

// Sets every global of the namespace, including those left empty, so calling it again puts the
// whole program state back to its starting values.
void inicializa()
{
    MesExercicio = QStringLiteral("12");
    AnoExercicio = QStringLiteral("2019");
    NomeSistema = QStringLiteral("Brivant Quorvane - 2019");
    NomeOrgao = QStringLiteral("PREFEITURA MUNICIPAL DE VALE DO CEDRO");
    CnpjOrgao = QStringLiteral("11.222.333/0001-81");
    EstadoOrgao = QStringLiteral("Minas Gerais");
    MunicipioOrgao = QStringLiteral("VALE DO CEDRO");
    BairroOrgao = QStringLiteral("CENTRO");
    UfOrgao = QStringLiteral("MG");
    CepOrgao = QStringLiteral("35500-000");
    TelefoneOrgao = QStringLiteral("(37) 3221-0000");
    // Must match the shift used when the scrambled values in the database were written.
    DeslocamentoSenha = 7;
    for (QString &r : RegistroSelecionado)
        r.clear();
    CorLinhaImpar = QStringLiteral("clMoneyGreen");
    CorLinhaPar = QStringLiteral("clWhite");
    CorCabecalhoColunas = QStringLiteral("clSilver");
    ModoOnline = false;
    ModoRede = false;
    BancoRemoto = QStringLiteral("quorvane.exemplo.gov.br:/var/lib/firebird/3.0/data/QUORVANE.FDB");
    ServidorRede = QStringLiteral("servidor");
    SeparadorServidor = QStringLiteral(":");
    // The single period offered matches the MesExercicio and AnoExercicio set above.
    ListaPeriodos = QStringList{QStringLiteral("12/2019")};

    CodigoUsuario.clear();
    NomeUsuario.clear();
    CpfUsuario.clear();
    PastaSistema.clear();
    TituloRelatorio.clear();
    TextoBusca.clear();
    CamposOk = false;
    LoginRealizado = false;
    RegistroMovimento.clear();

    // The connection credentials are reset too, so the settings file is their only source besides
    // these defaults.
    UsuarioBanco = QStringLiteral("sysdba");
    SenhaBanco.clear();
    PapelBanco = QStringLiteral("RoleName");
    UsuarioRemoto = QStringLiteral("SYSDBA");
    SenhaRemota.clear();
    ComandoCalculadora.clear();
    EnderecoInformacoes = QStringLiteral("https://quorvane.exemplo.gov.br/informacoes");
    CopiasGuardadas = 7;
}

namespace {

// Every value of the settings file, keyed "secao/chave" in lower case. A
// value of [Orgao] is the whole rest of its line (an organisation's name may
// hold commas and semicolons); elsewhere a ";" ends the value and starts a
// comment, unless the value is between double quotes. A byte-order mark (as
// Windows editors save UTF-8) is no part of the first line. Read here rather
// than by QSettings, which would take "A, B" for a list and the mark for a
// part of the first section's name.
QHash<QString, QString> valoresDoArquivo(const QString &path)
{
    QHash<QString, QString> valores;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return valores;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString texto = QString::fromUtf8(bytes);
    QString secao;
    for (QString linha : texto.split(QLatin1Char('\n'))) {
        linha = linha.trimmed();
        if (linha.startsWith(QLatin1Char('['))) {
            const qsizetype fim = linha.indexOf(QLatin1Char(']'));
            // A header with no "]", or "[]", leaves the section empty, so the keys after it are
            // dropped until the next good header. erroNaConfiguracao rejects both forms first.
            secao = fim > 0 ? linha.mid(1, fim - 1).trimmed().toLower() : QString();
            continue;
        }
        // Lines before the first section are dropped here. The validator reports them as an error.
        if (secao.isEmpty() || linha.startsWith(QLatin1Char(';')) || linha.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        // Skips lines without "=", and lines whose key is empty, such as "=x".
        if (igual <= 0)
            continue;
        QString valor = linha.mid(igual + 1).trimmed();
        // A value such as "a;b" in double quotes keeps its semicolon and loses the quotes. A quote
        // with no closing quote is kept and the value is cut at ";" as usual.
        if (valor.startsWith(QLatin1Char('"')) && valor.indexOf(QLatin1Char('"'), 1) > 0) {
            valor = valor.mid(1, valor.indexOf(QLatin1Char('"'), 1) - 1);
        } else if (secao != QLatin1String("orgao")) {
            const qsizetype comentario = valor.indexOf(QLatin1Char(';'));
            if (comentario >= 0)
                valor = valor.left(comentario).trimmed();
        }
        // Keys are folded to lower case, so "ModoRede" and "modorede" land on the same entry. A
        // later line overwrites an earlier one, though the validator refuses a repeated known key.
        valores.insert(secao + QLatin1Char('/') + linha.left(igual).trimmed().toLower(), valor);
    }
    return valores;
}

} // namespace

namespace {

// The first line of the settings file the program cannot use, with the
// reason; empty when every line is fine. A damaged file must not quietly
// leave a network station on a local database.
QString erroNaConfiguracao(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("não pode ser lido (%1).").arg(f.errorString());
    QByteArray bytes = f.readAll();
    // The byte-order mark Windows editors put in front of UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString texto = QString::fromUtf8(bytes);
    // Bytes that are not valid UTF-8 are replaced during decoding, so encoding the text back then
    // gives other bytes. That difference is the test.
    if (texto.toUtf8() != bytes)
        return QStringLiteral("não está em UTF-8.");
    // The keys each section takes.
    static const QHash<QString, QStringList> chaves = {
        {QStringLiteral("conexao"),
         {QStringLiteral("ModoRede"), QStringLiteral("ServidorRede"), QStringLiteral("ModoOnline"),
          QStringLiteral("BancoRemoto"), QStringLiteral("Usuario"), QStringLiteral("Senha"),
          QStringLiteral("UsuarioRemoto"), QStringLiteral("SenhaRemota"), QStringLiteral("Papel")}},
        {QStringLiteral("orgao"),
         {QStringLiteral("Nome"), QStringLiteral("Cnpj"), QStringLiteral("Estado"), QStringLiteral("Municipio"),
          QStringLiteral("Bairro"), QStringLiteral("Uf"), QStringLiteral("Cep"), QStringLiteral("Telefone")}},
        {QStringLiteral("programas"), {QStringLiteral("Calculadora"), QStringLiteral("InformacoesOnline")}},
        {QStringLiteral("copias"), {QStringLiteral("Manter")}},
    };
    // Compared against the value in lower case, so "TRUE" and "False" are accepted.
    static const QStringList booleanos = {QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("1"),
                                          QStringLiteral("0")};
    QString secao;       // lower case, for the look-ups
    QString nomeSecao;   // as written, for the messages
    QHash<QString, int> vistas;  // "secao/chave" -> the line it was first given on
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    for (int n = 0; n < linhas.size(); ++n) {
        const QString linha = linhas[n].trimmed();
        // Line numbers in the messages count from 1. The trimmed() call above also removes a "\r"
        // left by Windows line ends.
        const QString onde = QStringLiteral("linha %1: ").arg(n + 1);
        if (linha.isEmpty() || linha.startsWith(QLatin1Char(';')) || linha.startsWith(QLatin1Char('#')))
            continue;
        if (linha.startsWith(QLatin1Char('['))) {
            // Rejects "[]" (only 2 characters) and a header with no closing "]", so a single
            // faulty header stops the load.
            if (!linha.endsWith(QLatin1Char(']')) || linha.size() < 3)
                return onde + QStringLiteral("seção mal escrita \"%1\".").arg(linha);
            nomeSecao = linha.mid(1, linha.size() - 2).trimmed();
            secao = nomeSecao.toLower();
            if (!chaves.contains(secao))
                return onde + QStringLiteral("seção desconhecida \"%1\" (use [Conexao], [Orgao], [Programas] ou "
                                             "[Copias]).")
                                  .arg(linha);
            continue;
        }
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        // Checked before the section, so a line without "=" is reported as such even above the
        // first section.
        if (igual <= 0)
            return onde + QStringLiteral("\"%1\" não é chave=valor.").arg(linha);
        if (secao.isEmpty())
            return onde + QStringLiteral("chave fora de uma seção.");
        const QString chave = linha.left(igual).trimmed();
        const QStringList &conhecidas = chaves[secao];
        const auto conhecida = std::find_if(conhecidas.cbegin(), conhecidas.cend(), [&](const QString &c) {
            return c.compare(chave, Qt::CaseInsensitive) == 0;
        });
        // A mistyped key of the connection or of the copies would quietly
        // leave a station on another database or without its daily copy; one
        // of [Orgao] or [Programas] only leaves a default in place.
        if (conhecida == conhecidas.cend()) {
            if (secao == QLatin1String("conexao") || secao == QLatin1String("copias"))
                return onde + QStringLiteral("chave desconhecida \"%1\" em [%2].").arg(chave, nomeSecao);
            continue;
        }
        // Given twice, one of the two values would be dropped without a word.
        const QString marca = secao + QLatin1Char('/') + conhecida->toLower();
        if (vistas.contains(marca))
            return onde + QStringLiteral("chave \"%1\" repetida em [%2] (já dada na linha %3).")
                              .arg(chave, nomeSecao)
                              .arg(vistas.value(marca));
        vistas.insert(marca, n + 1);
        if (secao == QLatin1String("orgao"))
            continue;  // the whole rest of the line is the value
        // Only the part before any ";" is validated, and quotes are not treated specially here.
        QString valor = linha.mid(igual + 1);
        const qsizetype comentario = valor.indexOf(QLatin1Char(';'));
        if (comentario >= 0)
            valor.truncate(comentario);
        valor = valor.trimmed();
        if (secao == QLatin1String("copias")) {
            bool numero = false;
            // Rejects "", "sete" and "-1"; "0" passes and switches the daily copy off.
            const int manter = valor.toInt(&numero);
            // Read as "off", a mistyped number would silently stop the copies.
            if (!numero || manter < 0)
                return onde + QStringLiteral("%1=%2 (use um número de cópias a manter; 0 desliga a cópia do dia).")
                                  .arg(chave, valor);
            continue;
        }
        if ((chave.compare(QLatin1String("ModoRede"), Qt::CaseInsensitive) == 0
             || chave.compare(QLatin1String("ModoOnline"), Qt::CaseInsensitive) == 0)
            && !booleanos.contains(valor.toLower()))
            return onde + QStringLiteral("%1=%2 (use true ou false).").arg(chave, valor);
    }
    // An empty result means that every line passed.
    return {};
}

} // namespace

bool carregaConfiguracao(const QString &pasta, QString *erro)
{
    // The settings file name is joined to the given folder.
    const QString path = QDir(pasta).filePath(QString::fromLatin1(ArquivoConfiguracao));
    if (!QFileInfo::exists(path))
        return true;
    return carregaArquivoConfiguracao(path, erro);
}

bool carregaArquivoConfiguracao(const QString &path, QString *erro)
{
    // The whole file is validated before any value is applied, so a rejected file leaves every
    // global as it was.
    const QString problema = erroNaConfiguracao(path);
    if (!problema.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("Atenção, o arquivo de configuração \"%1\" tem um erro, %2\r"
                                   "O programa será encerrado sem abrir nenhum banco de dados; "
                                   "corrija o arquivo.")
                        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), problema);
        return false;
    }
    const QHash<QString, QString> valores = valoresDoArquivo(path);
    // A key missing from the file leaves the field's current value, normally the default set by
    // inicializa.
    auto text = [&](const char *key, QString &field) {
        const auto it = valores.constFind(QString::fromLatin1(key).toLower());
        if (it != valores.cend())
            field = *it;
    };
    auto flag = [&](const char *key, bool &field) {
        const auto it = valores.constFind(QString::fromLatin1(key).toLower());
        if (it != valores.cend())
            field = it->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || *it == QLatin1String("1");
    };
    text("Orgao/Nome", NomeOrgao);
    text("Orgao/Cnpj", CnpjOrgao);
    text("Orgao/Estado", EstadoOrgao);
    text("Orgao/Municipio", MunicipioOrgao);
    text("Orgao/Bairro", BairroOrgao);
    text("Orgao/Uf", UfOrgao);
    text("Orgao/Cep", CepOrgao);
    text("Orgao/Telefone", TelefoneOrgao);
    flag("Conexao/ModoOnline", ModoOnline);
    flag("Conexao/ModoRede", ModoRede);
    text("Conexao/BancoRemoto", BancoRemoto);
    text("Conexao/ServidorRede", ServidorRede);
    text("Conexao/Usuario", UsuarioBanco);
    text("Conexao/Senha", SenhaBanco);
    text("Conexao/Papel", PapelBanco);
    text("Conexao/UsuarioRemoto", UsuarioRemoto);
    text("Conexao/SenhaRemota", SenhaRemota);
    text("Programas/Calculadora", ComandoCalculadora);
    text("Programas/InformacoesOnline", EnderecoInformacoes);
    if (valores.contains(QStringLiteral("copias/manter")))
        CopiasGuardadas = valores.value(QStringLiteral("copias/manter")).toInt();
    return true;
}

QString avisoSenhaExposta(const QString &pasta)
{
    const QString path = QDir(pasta).filePath(QString::fromLatin1(ArquivoConfiguracao));
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // Only the group and others read bits are checked: a file that only its owner can read gives
    // no warning.
    if (!(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)))
        return {};
    const QHash<QString, QString> valores = valoresDoArquivo(path);
    // The warning is given if either password is present. A key with an empty value counts as
    // absent.
    if (valores.value(QStringLiteral("conexao/senha")).isEmpty()
        && valores.value(QStringLiteral("conexao/senharemota")).isEmpty())
        return {};
    return QStringLiteral("Atenção, o arquivo \"%1\" guarda a senha do banco de dados e pode ser lido por "
                          "outros usuários deste computador. Restrinja o acesso a ele (chmod 600).")
        .arg(QDir::toNativeSeparators(info.absoluteFilePath()));
}

// Codes 8 and 13 pass alongside the ASCII digits. Any other key maps to 0, which the caller takes
// as "drop the key".
char16_t FiltraTeclaNumerica(char16_t key)
{
    if (key == 8 || key == 13 || (key >= u'0' && key <= u'9'))
        return key;
    return 0;
}

// Keeps only ASCII 0-9, so other scripts' digits and all punctuation are dropped, e.g.
// "123.456.789-09" becomes "12345678909".
QString SomenteDigitos(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            out.append(c);
    return out;
}

namespace {

// Weights run from 2 at the rightmost of the first count digits upward, and go back to 2 after
// maxWeight. A remainder giving 10 or 11 becomes 0. For 123456789 the sum is 210, 210 % 11 = 1,
// and 11 - 1 = 10, so the digit is 0.
int checkDigit(const QString &digits, int count, int maxWeight)
{
    int sum = 0;
    int weight = 2;
    for (int i = count - 1; i >= 0; --i) {
        sum += (digits.at(i).unicode() - u'0') * weight;
        weight = weight == maxWeight ? 2 : weight + 1;
    }
    const int d = 11 - sum % 11;
    return d > 9 ? 0 : d;
}

int digitAt(const QString &digits, int i)
{
    return digits.at(i).unicode() - u'0';
}

} // namespace

bool ValidaCPF(const QString &text)
{
    const QString d = SomenteDigitos(text);
    if (d.size() != 11)
        return false;
    // Numbers made of one repeated digit pass the arithmetic (00000000000 sums to 0, giving check
    // digit 0), so they are refused by name.
    for (char16_t v = u'0'; v <= u'9'; ++v)
        if (d == QString(11, QChar(v)))
            return false;
    // With maxWeight 100 the weights never wrap: 2 to 10 for the first check digit, 2 to 11 for
    // the second. For 1234567890 the sum is 255 and the remainder 2, giving 9, so 123.456.789-09
    // is accepted.
    if (checkDigit(d, 9, 100) != digitAt(d, 9))
        return false;
    return checkDigit(d, 10, 100) == digitAt(d, 10);
}

namespace {

bool letraOuDigitoCnpj(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
}

// Modulo 11 over the characters' values (code minus 48: "0" is 0, "A" is 17),
// weights 2 to 9 from the right, cycling.
int digitoCnpj(const QString &base)
{
    // For example, a base ending in "1" with zeros before it sums to 2. The remainder 2 gives 11 -
    // 2 = 9. An "A" in that place gives 17 × 2 = 34, remainder 1, so 0.
    int soma = 0;
    int peso = 2;
    for (qsizetype i = base.size() - 1; i >= 0; --i) {
        soma += (base.at(i).unicode() - 48) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

} // namespace

QString LetrasEDigitos(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.isLetter() || (c.unicode() >= u'0' && c.unicode() <= u'9'))
            out.append(c);
    return out;
}

bool ValidaCNPJ(const QString &text)
{
    // Since the alphanumeric CNPJ letters are part of the number: every letter
    // counts (a small or foreign one makes it wrong); punctuation, blanks and
    // other signs are passed over as before.
    const QString d = LetrasEDigitos(text);
    // Any letter counted by LetrasEDigitos, including small or accented ones, counts toward the
    // 14, and the loop below then rejects it.
    if (d.size() != 14)
        return false;
    for (qsizetype i = 0; i < 12; ++i)
        if (!letraOuDigitoCnpj(d.at(i)))
            return false;
    // The two check places take digits only, since digitoCnpj never gives more than 9.
    for (qsizetype i = 12; i < 14; ++i)
        if (d.at(i) < u'0' || d.at(i) > u'9')
            return false;
    // The first check digit covers the 12 base places. The second covers those places plus the
    // first check digit.
    if (digitoCnpj(d.left(12)) != d.at(12).unicode() - u'0')
        return false;
    return digitoCnpj(d.left(13)) == d.at(13).unicode() - u'0';
}

char16_t FiltraTeclaCnpj(char16_t key, int lugar)
{
    if (key == 8 || key == 13 || (key >= u'0' && key <= u'9'))
        return key;
    // Places 12 and 13 are the check digits, so a letter there is dropped even as a capital.
    if (lugar >= 12)
        return 0;  // the check digits
    if (key >= u'a' && key <= u'z')
        return char16_t(key - u'a' + u'A');
    if (key >= u'A' && key <= u'Z')
        return key;
    return 0;
}

// Also sets the process-wide default QLocale to Brazilian Portuguese, which affects later number
// and date texts built through QLocale.
void ConfiguraDatas()
{
    formatoData = QStringLiteral("dd/MM/yyyy");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

QString formataData(const QDate &date)
{
    // An invalid or null date gives an empty text rather than a formatted one.
    return date.isValid() ? date.toString(formatoData) : QString();
}

// QDate::dayOfWeek counts Monday as 1 and Sunday as 7, so callers must convert it to this
// Sunday-first number (dayOfWeek() % 7 + 1). A number outside 1 to 7 gives an empty string.
QString nomeDiaCurto(int d) { return (d >= 1 && d <= 7) ? QString::fromUtf16(kDiasCurtos[d - 1]) : QString(); }
QString nomeDiaLongo(int d) { return (d >= 1 && d <= 7) ? QString::fromUtf16(kDiasLongos[d - 1]) : QString(); }
QString nomeMesCurto(int m) { return (m >= 1 && m <= 12) ? QString::fromUtf16(kMesesCurtos[m - 1]) : QString(); }
QString nomeMesLongo(int m) { return (m >= 1 && m <= 12) ? QString::fromUtf16(kMesesLongos[m - 1]) : QString(); }

// For any text t and shift n, Desembaralha(Embaralha(t, n), n) returns t, because both wrap modulo
// 65536.
QString Embaralha(const QString &text, qint32 by)
{
    return shift(text, by, +1);
}

QString Desembaralha(const QString &text, qint32 by)
{
    return shift(text, by, -1);
}

} // namespace uTotal

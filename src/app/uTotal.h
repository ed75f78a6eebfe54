#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

// The process-wide shared state and the common routines every window uses.
namespace uTotal {

extern QString NomeSistema;
extern QString NomeOrgao;
extern QString CnpjOrgao;
extern QString EstadoOrgao;
extern QString MunicipioOrgao;
extern QString BairroOrgao;
extern QString UfOrgao;
extern QString CepOrgao;
extern QString TelefoneOrgao;
extern QString CodigoUsuario;
extern QString NomeUsuario;
extern QString CpfUsuario;
extern QString MesExercicio;
extern QString AnoExercicio;
extern QStringList ListaPeriodos;
extern QString PastaSistema;
extern bool ModoOnline;
extern bool ModoRede;
extern QString BancoRemoto;
extern QString ServidorRede;
extern QString SeparadorServidor;
extern QString TituloRelatorio;
extern QString CorLinhaImpar;
extern QString CorLinhaPar;
extern QString CorCabecalhoColunas;
extern QString TextoBusca;
extern bool CamposOk;
extern qint32 DeslocamentoSenha;
extern bool LoginRealizado;
extern std::array<QString, 7> RegistroSelecionado;
extern QString RegistroMovimento;

// Settings of this build that the settings file may override.
extern QString UsuarioBanco;      // database user in local and network mode
extern QString SenhaBanco;        // its password (empty: none sent)
extern QString PapelBanco;        // the role named when connecting ("RoleName" by design)
extern QString UsuarioRemoto;     // database user in remote mode
extern QString SenhaRemota;       // its password (empty: none sent)
extern QString ComandoCalculadora;   // empty: the first desktop calculator found
extern QString EnderecoInformacoes;  // page of "Informações on-line"
extern int CopiasGuardadas;          // automatic daily copies kept (0: no daily copy)

// Through a server (network or remote mode) each clerk logs in with their
// own account of the server; locally the login checks USUARIOS.
inline bool LoginNoServidor()
{
    return ModoRede || ModoOnline;
}

// Name of the optional settings file in the working directory.
inline constexpr const char *ArquivoConfiguracao = "quorvane.ini";

// Fills every field with its compiled-in default.
void inicializa();
// Applies the settings file of the folder, if there is one. Returns false,
// applying nothing, with a message naming the file and the line, when the
// file exists but cannot be read or holds a line or a [Conexao] value the
// program cannot use (the program then ends rather than open another database).
bool carregaConfiguracao(const QString &pasta, QString *erro = nullptr);
// The same for a settings file named by its path (which must exist).
bool carregaArquivoConfiguracao(const QString &arquivo, QString *erro = nullptr);
// The warning shown once at start-up when the settings file of the folder
// holds a database password and other users of the machine may read it
// (group or others have read permission); empty when there is nothing to say.
QString avisoSenhaExposta(const QString &pasta);

char16_t FiltraTeclaNumerica(char16_t key);
QString SomenteDigitos(const QString &text);
bool ValidaCPF(const QString &text);
// The CNPJ, numeric or alphanumeric: 12 places of digits or capitals A-Z and
// 2 check digits (modulo 11 over each character's code minus 48). Letters
// count wherever they stand; other signs and blanks are passed over.
bool ValidaCNPJ(const QString &text);
// The letters (of any alphabet) and the digits 0-9 of the text, in order.
QString LetrasEDigitos(const QString &text);
// The key filter of a CNPJ box: `lugar` is the place (0 to 13) the key fills.
// Digits, Backspace and Enter pass; letters only in the first 12 places, a
// small one as its capital. Returns the character to let through, or 0.
char16_t FiltraTeclaCnpj(char16_t key, int lugar);
void ConfiguraDatas();
QString Embaralha(const QString &text, qint32 shift);
QString Desembaralha(const QString &text, qint32 shift);

// Date texts after ConfiguraDatas: "dd/mm/yyyy" and the Portuguese names.
QString formataData(const QDate &date);
QString nomeDiaCurto(int dayOfWeekSundayFirst);   // 1 = Sunday
QString nomeDiaLongo(int dayOfWeekSundayFirst);
QString nomeMesCurto(int month);
QString nomeMesLongo(int month);

} // namespace uTotal

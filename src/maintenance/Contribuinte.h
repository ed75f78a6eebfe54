#pragma once

#include "maintenance/JanelaManutencao.h"

// Taxpayer numbers (CPF of a person, CNPJ of an organisation) in the register
// windows: the check-digit test whenever the stored value changes, the search
// for another record holding the same number when the user leaves its
// control, and the save rules that demand a number.
//
// A register uses it in three places:
//   module:  contribuinte::verificaAoAlterar(*modulo->cdsDados(), "CPF", Tipo::CPF);
//   window:  contribuinte::ligaBuscaDuplicado(*this, {"C10J", "CPF", Tipo::CPF,
//                "SELECT CPF,IDX FROM X WHERE CPF=:NUMERO AND IDX<>:CODIGO", "IDX"});
//   save:    bool regrasSalvar() override { return contribuinte::exigeNumero(...); }
namespace manutencao::contribuinte {

enum class Tipo { CPF, CNPJ };

// "###.###.###-##" / "AA.AAA.AAA/AAAA-##": the CNPJ's shape "##.###.###/####-##"
// with letters A-Z or digits in its first 12 places (the alphanumeric CNPJ).
QString mascara(Tipo tipo);
int tamanho(Tipo tipo);            // 14 / 18 characters as stored
QString mensagemIncorreto(Tipo tipo);   // "CPF incorreto!" / "CNPJ incorreto!"
QString mensagemDuplicado(Tipo tipo);   // followed by the other record's code
bool valido(Tipo tipo, const QString &texto);

// Why a key typed into a CNPJ box is refused, `lugar` being the place it
// would fill (0 to 13); empty when it is let through.
QString recusaTeclaCnpj(QChar tecla, int lugar);
// The typing of a CNPJ box: letters (in capitals) and digits in the first 12
// places, digits in the check digits; the mask's own punctuation is passed
// over; any other key is refused with recusaTeclaCnpj, the text kept.
void ligaTeclasCnpj(controles::CampoEdit &caixa);

// The handler that runs whenever the field's value changes (cdsDadosCPFChange
// and its like): an empty value passes; a number that fails its check digits
// is reported and removed from the record.
void confereNumero(dados::RecordSet &rs, const QString &campo, Tipo tipo);
// Attaches confereNumero to the field.
void verificaAoAlterar(dados::RecordSet &rs, const QString &campo, Tipo tipo);

// The search for another record with the same number.
struct BuscaDuplicado
{
    QString controle;       // "C10J": the search runs when it loses the focus
    QString campo;          // "CPF": the field searched for
    Tipo tipo = Tipo::CPF;
    // Statement with the parameters :NUMERO (the field's value) and, when
    // campoChave is given, :CODIGO (the record's own key, so that a record
    // never finds itself).
    QString sql;
    QString campoChave;     // "IDFORNECEDOR"; empty: no :CODIGO
    int colunaCodigo = 1;   // column holding the code reported and opened
    bool soInserindo = false;  // only while a new record is inserted (the organisation's key)
};

// Runs the search (the control's exit handler). Does nothing while the record
// is browsed. On a duplicate: reports the other record's code, empties the
// field and asks whether to view that record; Yes abandons what was typed
// and opens the other record in browse state. Returns true when a duplicate
// was found. Database errors are not caught.
bool procuraDuplicado(JanelaManutencao &janela, const BuscaDuplicado &busca);
// Runs procuraDuplicado whenever the control loses the focus within the
// window (not when the whole window loses activation, e.g. to a message box);
// errors reach the general error box.
void ligaBuscaDuplicado(JanelaManutencao &janela, const BuscaDuplicado &busca);

// Save rule: the field must hold at least tamanhoMinimo characters (a number
// is stored with its punctuation; 1 for "not empty"). Otherwise shows the
// message, puts the focus on the control and returns false.
bool exigeNumero(JanelaManutencao &janela, const QString &campo, int tamanhoMinimo, const QString &mensagem,
                 const QString &controle);

// The person type of suppliers and requesters: "F" demands the CPF (control
// C10J), "J" the CNPJ (control C11); any other type demands nothing.
bool regraTipoPessoa(JanelaManutencao &janela, const QString &controleCpf = QStringLiteral("C10J"),
                     const QString &controleCnpj = QStringLiteral("C11"));

} // namespace manutencao::contribuinte

/*
 * Tests the uTotal settings and helper routines: the compiled-in defaults, an ini file read over
 * them, keystroke filters for numeric and CNPJ fields, CPF and CNPJ check-digit validation, the
 * character-shifting scrambler, and date and number formatting. init puts the shared uTotal state
 * back to its defaults before every slot, so values one slot loads or changes do not reach the
 * next. CNPJ verdicts are checked against data files of vectors and also against cnpjModelo, a
 * separate implementation of the alphanumeric rule, and the two must agree row by row. Number
 * formatting is checked through formatos with Brazilian separators.
 */
#include "support/platform/TesteMain.h"
#include "app/uTotal.h"
#include "platform/data/Formatos.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

// The alphanumeric CNPJ written again from the Receita's rule, apart from the
// program's code: 12 places of "0"-"9" or "A"-"Z", 2 check digits; a place is
// worth its ASCII code minus 48; modulo 11 with the weights written out; a
// remainder of 0 or 1 gives 0, any other 11 minus it. Letters of any kind are
// part of the number; the other signs (punctuation, blanks) are not looked at.
bool cnpjModelo(const QString &texto)
{
    // n keeps letters and ASCII digits only. An accented letter therefore stays in n:
    // "12ABÇ34501DE35" keeps 14 characters and fails the range check below, while
    // "12ABC34501DE35É" keeps 15 and fails on length.
    QString n;
    for (QChar c : texto)
        if (c.isLetter() || (c >= u'0' && c <= u'9'))
            n += c;
    // Length is judged after stripping: "12.ABC.345/01DE-35" keeps 14 characters, and
    // "12ABC3450#DE35" keeps only 13.
    if (n.size() != 14)
        return false;
    for (int i = 0; i < 14; ++i) {
        const char16_t c = n.at(i).unicode();
        const bool digito = c >= u'0' && c <= u'9';
        const bool maiuscula = c >= u'A' && c <= u'Z';
        // Places 12 and 13 must be digits, and the 12 body places may be digits or uppercase A–Z.
        // Lowercase letters fail here, so "12.abc.345/01de-35" is rejected rather than
        // upper-cased.
        if (!(digito || (i < 12 && maiuscula)))
            return false;
    }
    const int pesos1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const int pesos2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    // dv sums (code − 48) × weight over the first quantos places, so 'A' counts 17. For twelve A's
    // the first sum is 17 × 58 = 986, 986 % 11 = 7, giving 4. The second sum is 17 × 62 + 4 × 2 =
    // 1062, 1062 % 11 = 6, giving 5. That yields "AAAAAAAAAAAA45".
    auto dv = [&](const int *pesos, int quantos) {
        int soma = 0;
        for (int i = 0; i < quantos; ++i)
            soma += (int(n.at(i).unicode()) - 48) * pesos[i];
        const int resto = soma % 11;
        // Remainder 0 or 1 gives 0, and 2..10 give 9..1, so a check digit is always a single
        // decimal digit.
        return resto == 0 || resto == 1 ? 0 : 11 - resto;
    };
    // Worked numeric case "11222333000181": the first sum is 102, 102 % 11 = 3, giving 8. The
    // second sum is 120, 120 % 11 = 10, giving 1. Both match the last two places.
    return dv(pesos1, 12) == n.at(12).unicode() - u'0' && dv(pesos2, 13) == n.at(13).unicode() - u'0';
}

} // namespace

class TestUTotal : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each slot, so ModoRede, SenhaBanco and the other globals set by
    // settingsOverrideDefaults start from the defaults again.
    void init() { uTotal::inicializa(); }

    void defaults()
    {
        QCOMPARE(uTotal::NomeSistema, QStringLiteral("Brivant Quorvane - 2019"));
        QCOMPARE(uTotal::MesExercicio, QStringLiteral("12"));
        QCOMPARE(uTotal::AnoExercicio, QStringLiteral("2019"));
        QCOMPARE(uTotal::ListaPeriodos, QStringList{QStringLiteral("12/2019")});
        QCOMPARE(uTotal::SeparadorServidor, QStringLiteral(":"));
        QCOMPARE(uTotal::CorLinhaImpar, QStringLiteral("clMoneyGreen"));
        QCOMPARE(uTotal::CorLinhaPar, QStringLiteral("clWhite"));
        QCOMPARE(uTotal::CorCabecalhoColunas, QStringLiteral("clSilver"));
        QVERIFY(!uTotal::ModoOnline);
        QVERIFY(!uTotal::ModoRede);
        // Only a positive shift is required; its exact value is not pinned here.
        QVERIFY(uTotal::DeslocamentoSenha > 0);
        for (const QString &r : uTotal::RegistroSelecionado)
            QVERIFY(r.isEmpty());
        QVERIFY(uTotal::PastaSistema.isEmpty());
        QVERIFY(uTotal::SenhaBanco.isEmpty());  // no password is compiled in
        // The compiled-in identity is self-consistent.
        QVERIFY(uTotal::ValidaCNPJ(uTotal::CnpjOrgao));
        QCOMPARE(uTotal::CnpjOrgao.size(), 18);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{5}-\\d{3}$")).match(uTotal::CepOrgao).hasMatch());
        QCOMPARE(uTotal::UfOrgao.size(), 2);
    }

    void settingsOverrideDefaults()
    {
        QTemporaryDir dir;
        {
            // carregaConfiguracao reads quorvane.ini from the directory it is given. The inner
            // block closes f, so the bytes are on disk before the file is read.
            QFile f(dir.filePath(QStringLiteral("quorvane.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Raw bytes: "\xc3\x82" is UTF-8 for Â. The NomeOrgao comparison below therefore shows
            // that the file is read as UTF-8.
            f.write("[Conexao]\nModoRede=true\nServidorRede=10.0.0.5\nSenha=abc\n"
                    "[Orgao]\nNome=C\xc3\x82MARA MUNICIPAL\n[Programas]\nCalculadora=xcalc\n");
        }
        QVERIFY(uTotal::carregaConfiguracao(dir.path()));
        QVERIFY(uTotal::ModoRede);
        // The file sets only ModoRede, so ModoOnline keeps its default false.
        QVERIFY(!uTotal::ModoOnline);
        QCOMPARE(uTotal::ServidorRede, QStringLiteral("10.0.0.5"));
        QCOMPARE(uTotal::SenhaBanco, QStringLiteral("abc"));
        QCOMPARE(uTotal::NomeOrgao, QStringLiteral("CÂMARA MUNICIPAL"));
        QCOMPARE(uTotal::ComandoCalculadora, QStringLiteral("xcalc"));
        // Untouched keys keep their defaults.
        QCOMPARE(uTotal::UsuarioBanco, QStringLiteral("sysdba"));

        QTemporaryDir empty;
        // The load above left ModoRede true, so the defaults are restored first. A directory
        // without the ini file still loads successfully and changes nothing.
        uTotal::inicializa();
        QVERIFY(uTotal::carregaConfiguracao(empty.path()));
        QVERIFY(!uTotal::ModoRede);
    }

    void filtraTeclaNumerica_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        // Each ASCII digit passes through unchanged.
        for (char16_t c = u'0'; c <= u'9'; ++c)
            QTest::addRow("digit %c", char(c)) << int(c) << int(c);
        // Backspace (8) and Enter (13) pass through so a field can still be edited and confirmed.
        // Every other key in these rows maps to 0.
        QTest::newRow("backspace") << 8 << 8;
        QTest::newRow("enter") << 13 << 13;
        QTest::newRow("letter") << int(u'a') << 0;
        QTest::newRow("hyphen") << int(u'-') << 0;
        QTest::newRow("full stop") << int(u'.') << 0;
        QTest::newRow("blank") << int(u' ') << 0;
        // Codes 3, 22 and 24 are the control keys the rows name; they are refused like any other
        // non-digit.
        QTest::newRow("ctrl-c") << 3 << 0;
        QTest::newRow("ctrl-v") << 22 << 0;
        QTest::newRow("ctrl-x") << 24 << 0;
        // 0xFF17 is a fullwidth digit. It is a Unicode digit but not ASCII, so it is refused.
        QTest::newRow("fullwidth digit") << 0xFF17 << 0;
    }
    void filtraTeclaNumerica()
    {
        QFETCH(int, key);
        QFETCH(int, expected);
        QCOMPARE(int(uTotal::FiltraTeclaNumerica(char16_t(key))), expected);
    }

    void somenteDigitos()
    {
        QCOMPARE(uTotal::SomenteDigitos(QStringLiteral("529.982.247-25")), QStringLiteral("52998224725"));
        // Text with no digits yields an empty string, which compares equal to a null QString.
        QCOMPARE(uTotal::SomenteDigitos(QStringLiteral("abc -./")), QString());
        QCOMPARE(uTotal::SomenteDigitos(QString()), QString());
        // The fullwidth "３" is dropped; only ASCII 0–9 are kept.
        QCOMPARE(uTotal::SomenteDigitos(QStringLiteral("1a2b３")), QStringLiteral("12"));
    }

    // Vectors cross-checked against independent validator libraries.
    void taxpayerVectors()
    {
        // QUORVANE_TESTDATA_DIR is a string literal that the preprocessor joins to the file name.
        QFile f(QStringLiteral(QUORVANE_TESTDATA_DIR "/taxpayer_numbers.tsv"));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        int checked = 0;
        QStringList failures;
        while (!f.atEnd()) {
            // readLine keeps the newline, which is removed here. Unlike the alphanumeric file
            // below, a '\r' is not stripped.
            const QString line = QString::fromUtf8(f.readLine()).remove(QLatin1Char('\n'));
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // The columns are: kind, number, expected verdict ("1" for valid), and a note that is
            // shown in failure reports.
            const QStringList cols = line.split(QLatin1Char('\t'));
            QCOMPARE(cols.size(), 4);
            const bool expected = cols.at(2) == QLatin1String("1");
            // Any kind other than "CPF" goes to ValidaCNPJ.
            const bool got = cols.at(0) == QLatin1String("CPF") ? uTotal::ValidaCPF(cols.at(1))
                                                                 : uTotal::ValidaCNPJ(cols.at(1));
            if (got != expected)
                failures << QStringLiteral("%1 [%2] (%3)").arg(cols.at(0), cols.at(1), cols.at(3));
            ++checked;
        }
        // An empty or truncated file would otherwise pass with nothing checked.
        QVERIFY(checked > 4000);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 10).join(QLatin1Char('\n'))));
    }

    void taxpayerEdgeCases()
    {
        // Repeated digits satisfy the check-digit rule but are not CPFs.
        for (char16_t d = u'0'; d <= u'9'; ++d)
            QVERIFY(!uTotal::ValidaCPF(QString(11, QChar(d))));
        QVERIFY(uTotal::ValidaCPF(QStringLiteral("529.982.247-25")));
        QVERIFY(uTotal::ValidaCPF(QStringLiteral("52998224725")));
        QVERIFY(!uTotal::ValidaCPF(QStringLiteral("52998224735")));  // first check digit changed
        QVERIFY(!uTotal::ValidaCPF(QStringLiteral("52998224726")));  // second
        // Ten and twelve digits are refused on length alone.
        QVERIFY(!uTotal::ValidaCPF(QStringLiteral("5299822472")));
        QVERIFY(!uTotal::ValidaCPF(QStringLiteral("529982247250")));
        // A CNPJ of zeros has no repeated-digit test.
        QVERIFY(uTotal::ValidaCNPJ(QStringLiteral("00000000000000")));
        QVERIFY(uTotal::ValidaCNPJ(QStringLiteral("00.000.000/0000-00")));
        QVERIFY(uTotal::ValidaCNPJ(QStringLiteral("11.222.333/0001-81")));
        QVERIFY(!uTotal::ValidaCNPJ(QStringLiteral("11.222.333/0001-91")));
        QVERIFY(!uTotal::ValidaCNPJ(QStringLiteral("11.222.333/0001-80")));
        // Thirteen and fifteen digits are refused on length.
        QVERIFY(!uTotal::ValidaCNPJ(QStringLiteral("1122233300018")));
        QVERIFY(!uTotal::ValidaCNPJ(QStringLiteral("112223330001811")));
    }

    // The Receita's alphanumeric CNPJ: every row of the public vectors, whose
    // verdicts two independent libraries agree on.
    void cnpjAlfanumericoArquivo()
    {
        QFile f(QStringLiteral(QUORVANE_TESTDATA_DIR "/cnpj_alfanumerico.tsv"));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        int checked = 0, validos = 0, alfanumericos = 0;
        QStringList failures;
        while (!f.atEnd()) {
            // Both '\n' and '\r' are removed, so the file may have CRLF line ends.
            const QString line = QString::fromUtf8(f.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList cols = line.split(QLatin1Char('\t'));
            QCOMPARE(cols.size(), 4);
            QCOMPARE(cols.at(0), QStringLiteral("CNPJ"));
            const bool expected = cols.at(2) == QLatin1String("1");
            // A row fails if either the program's validator or cnpjModelo disagrees with the
            // expected verdict.
            if (uTotal::ValidaCNPJ(cols.at(1)) != expected || cnpjModelo(cols.at(1)) != expected)
                failures << QStringLiteral("[%1] (%2) esperado %3").arg(cols.at(1), cols.at(3), cols.at(2));
            validos += expected;
            // A valid CNPJ with letters keeps fewer than 14 ASCII digits after SomenteDigitos, so
            // this counts the valid alphanumeric rows.
            alfanumericos += expected && uTotal::SomenteDigitos(cols.at(1)).size() < 14;
            ++checked;
        }
        // Pins the exact row count: adding or removing rows in the file means changing 391.
        QCOMPARE(checked, 391);
        // Requires both valid numbers and valid alphanumeric ones in quantity, not just refusals.
        QVERIFY(validos > 100 && alfanumericos > 50);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 10).join(QLatin1Char('\n'))));
    }

    void cnpjVetores_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::newRow("exemplo da Receita") << QStringLiteral("12.ABC.345/01DE-35") << true;
        QTest::newRow("exemplo sem pontuação") << QStringLiteral("12ABC34501DE35") << true;
        QTest::newRow("exemplo, 1º dígito trocado") << QStringLiteral("12.ABC.345/01DE-45") << false;
        QTest::newRow("exemplo, 2º dígito trocado") << QStringLiteral("12.ABC.345/01DE-36") << false;
        QTest::newRow("exemplo, letra trocada") << QStringLiteral("12.ABD.345/01DE-35") << false;
        // The validator refuses lowercase, even though FiltraTeclaCnpj upper-cases letters while
        // typing.
        QTest::newRow("exemplo em minúsculas") << QStringLiteral("12.abc.345/01de-35") << false;
        QTest::newRow("letra no dígito verificador") << QStringLiteral("12.ABC.345/01DE-3A") << false;
        QTest::newRow("letras nos dois dígitos") << QStringLiteral("12ABC34501DEAB") << false;
        QTest::newRow("13 caracteres") << QStringLiteral("12ABC34501D35") << false;
        QTest::newRow("15 caracteres") << QStringLiteral("12ABC34501DEF35") << false;
        // The '#' is stripped, leaving 13 characters.
        QTest::newRow("símbolo no lugar de uma letra") << QStringLiteral("12ABC3450#DE35") << false;
        QTest::newRow("Ç no lugar de uma letra") << QStringLiteral("12ABÇ34501DE35") << false;
        QTest::newRow("letra acentuada a mais") << QStringLiteral("12ABC34501DE35É") << false;
        // The letters of "CNPJ" are kept, giving 18 characters.
        QTest::newRow("texto antes do número") << QStringLiteral("CNPJ 11.222.333/0001-81") << false;
        QTest::newRow("numérico") << QStringLiteral("11.222.333/0001-81") << true;
        QTest::newRow("numérico sem pontuação") << QStringLiteral("11222333000181") << true;
        QTest::newRow("numérico, dígito trocado") << QStringLiteral("11.222.333/0001-80") << false;
        // Blanks are stripped like punctuation.
        QTest::newRow("numérico com brancos") << QStringLiteral(" 11 222 333 0001 81 ") << true;
        QTest::newRow("resto 0 ou 1 dá zero") << QStringLiteral("00.000.000/0001-91") << true;
        QTest::newRow("catorze zeros") << QStringLiteral("00000000000000") << true;
        QTest::newRow("catorze uns") << QStringLiteral("11111111111111") << false;
        // Repeated characters are judged by the check digits alone, as the numbers are.
        QTest::newRow("doze A") << QStringLiteral("AA.AAA.AAA/AAAA-45") << true;
        QTest::newRow("doze A, dígito errado") << QStringLiteral("AA.AAA.AAA/AAAA-46") << false;
        // An empty text fails the length test.
        QTest::newRow("vazio") << QString() << false;
    }
    void cnpjVetores()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QCOMPARE(cnpjModelo(texto), valido);
        QCOMPARE(uTotal::ValidaCNPJ(texto), valido);
    }

    // Repeated letters whose check digits fit are CNPJs, as "00000000000000" is.
    void cnpjLetrasRepetidas()
    {
        // There are 26 letters × 100 digit pairs, and each of the 2600 strings must get the same
        // verdict from both implementations.
        for (char16_t l = u'A'; l <= u'Z'; ++l) {
            const QString base(12, QChar(l));
            for (int d = 0; d < 100; ++d) {
                const QString n = base + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
                QCOMPARE(uTotal::ValidaCNPJ(n), cnpjModelo(n));
            }
        }
        int validos = 0;
        for (char16_t l = u'A'; l <= u'Z'; ++l)
            for (int d = 0; d < 100; ++d)
                validos += uTotal::ValidaCNPJ(QString(12, QChar(l)) + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')));
        // For 'A' the one pair is 45, as worked in cnpjModelo.
        QCOMPARE(validos, 26);  // exactly one pair of check digits for each letter
    }

    void filtraTeclaCnpj_data()
    {
        QTest::addColumn<int>("key");
        // lugar is the 0-based place in the CNPJ where the typed key would land.
        QTest::addColumn<int>("lugar");
        QTest::addColumn<int>("expected");
        QTest::newRow("dígito no 1º lugar") << int(u'7') << 0 << int(u'7');
        QTest::newRow("maiúscula no 1º lugar") << int(u'K') << 0 << int(u'K');
        // A lowercase letter in a body place (0–11) comes back upper-cased.
        QTest::newRow("minúscula vira maiúscula") << int(u'k') << 11 << int(u'K');
        // Places 12 and 13 accept digits only; a letter there, upper- or lowercase, returns 0.
        QTest::newRow("dígito no verificador") << int(u'3') << 12 << int(u'3');
        QTest::newRow("letra no verificador") << int(u'A') << 12 << 0;
        QTest::newRow("minúscula no último") << int(u'z') << 13 << 0;
        QTest::newRow("hífen") << int(u'-') << 2 << 0;
        QTest::newRow("cerquilha") << int(u'#') << 2 << 0;
        QTest::newRow("branco") << int(u' ') << 2 << 0;
        // Ç (0xC7) and é (0xE9) are letters outside A–Z and are refused.
        QTest::newRow("Ç") << 0xC7 << 3 << 0;
        QTest::newRow("é") << 0xE9 << 3 << 0;
        QTest::newRow("dígito largo") << 0xFF17 << 3 << 0;
        // Backspace and Enter pass at any place.
        QTest::newRow("backspace") << 8 << 5 << 8;
        QTest::newRow("enter") << 13 << 13 << 13;
    }
    void filtraTeclaCnpj()
    {
        QFETCH(int, key);
        QFETCH(int, lugar);
        QFETCH(int, expected);
        QCOMPARE(int(uTotal::FiltraTeclaCnpj(char16_t(key), lugar)), expected);
    }

    void scrambler()
    {
        const QStringList samples = {QString(), QStringLiteral("Senha 123"), QStringLiteral("AVANÇADO"),
                                     QString(QChar(0xFFFF)) + QChar(0) + QStringLiteral("z")};
        // Shifts of 65536 and 70000 exceed a code unit; the round trip must hold for them as well.
        for (qint32 shift : {1, 7, 65535, 65536, 70000}) {
            for (const QString &s : samples) {
                const QString scrambled = uTotal::Embaralha(s, shift);
                // One code unit in gives one code unit out.
                QCOMPARE(scrambled.size(), s.size());
                QCOMPARE(uTotal::Desembaralha(scrambled, shift), s);
            }
        }
        // Every character moves, letters, digits and blanks alike; code units wrap.
        QCOMPARE(uTotal::Embaralha(QStringLiteral("a1 "), 2), QStringLiteral("c3\""));
        // 0xFFFF + 1 wraps to 0, and unscrambling wraps back.
        QCOMPARE(uTotal::Embaralha(QString(QChar(0xFFFF)), 1), QString(QChar(0)));
        QCOMPARE(uTotal::Desembaralha(QString(QChar(0)), 1), QString(QChar(0xFFFF)));
        // Any text can be unscrambled, even text that was never scrambled.
        QCOMPARE(uTotal::Desembaralha(QStringLiteral("plain"), 7).size(), 5);
    }

    void configuraDatas()
    {
        // ConfiguraDatas runs first. Both uTotal::formataData and formatos::data then give
        // dd/MM/yyyy.
        uTotal::ConfiguraDatas();
        QCOMPARE(uTotal::formataData(QDate(2019, 3, 7)), QStringLiteral("07/03/2019"));
        QCOMPARE(formatos::data(QDate(2024, 12, 31)), QStringLiteral("31/12/2024"));
        // Days are numbered from 1 for Sunday to 7 for Saturday; months from 1 for January.
        QCOMPARE(uTotal::nomeDiaCurto(7), QStringLiteral("Sab"));
        QCOMPARE(uTotal::nomeDiaLongo(7), QStringLiteral("Sábado"));
        QCOMPARE(uTotal::nomeDiaCurto(1), QStringLiteral("Dom"));
        QCOMPARE(uTotal::nomeMesLongo(3), QStringLiteral("Março"));
        QCOMPARE(uTotal::nomeMesCurto(12), QStringLiteral("Dez"));
    }

    void displayFormats()
    {
        // centavos takes a whole number of cents: 123456 becomes "1.234,56", with '.' for
        // thousands and ',' for decimals.
        QCOMPARE(formatos::centavos(QStringLiteral("###,###,##0.00"), 123456), QStringLiteral("1.234,56"));
        QCOMPARE(formatos::centavos(QStringLiteral("###,###,##0.00"), 0), QStringLiteral("0,00"));
        // Minus one cent keeps its sign in front of the zero: "-0,01".
        QCOMPARE(formatos::centavos(QStringLiteral("###,###,##0.00"), -1), QStringLiteral("-0,01"));
        // Fifteen digits of cents must come out digit for digit.
        QCOMPARE(formatos::centavos(QStringLiteral("###,###,##0.00"), 999999999999999LL),
                 QStringLiteral("9.999.999.999.999,99"));
        // '0' places pad with zeros to the pattern's width.
        QCOMPARE(formatos::inteiro(QStringLiteral("000"), 7), QStringLiteral("007"));
        QCOMPARE(formatos::inteiro(QStringLiteral("000000"), 1234), QStringLiteral("001234"));
        // '#' places do not pad, so 5 comes out as "5" with no separator.
        QCOMPARE(formatos::inteiro(QStringLiteral("###,##0"), 1234), QStringLiteral("1.234"));
        QCOMPARE(formatos::inteiro(QStringLiteral("###,##0"), 5), QStringLiteral("5"));
        QCOMPARE(formatos::numero(QStringLiteral("###,###,##0.00"), 3.75), QStringLiteral("3,75"));
        // 1234567.005 is expected to round up to ",01".
        QCOMPARE(formatos::numero(QStringLiteral("###,###,##0.00"), 1234567.005), QStringLiteral("1.234.567,01"));
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestUTotal)
#include "test_utotal.moc"

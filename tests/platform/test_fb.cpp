/*
 * Tests the fb client layer on an embedded database made anew for each test, with table T holding
 * one column of each kind the layer maps. Values go in through parameter lists and come back
 * through ResultSet, Cursor or the cursor's in-place readers, and each test checks they return
 * unchanged: Windows-1252 text, decimals held as whole cents, large blobs, nulls, dates. Other
 * tests check how server errors reach the caller, how transactions commit or roll back, how kept
 * prepared statements follow changes to the table, and that a connection opened on a worker thread
 * ends as a direct open does.
 */
#include "support/platform/TesteMain.h"
#include "platform/fb/Connection.h"
#include "platform/fb/Win1252.h"
#include "support/platform/BancoPlataforma.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>

// The Firebird client layer against a real embedded database.
class TestFb : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::BancoPlataforma> db;
    // Valid only between init and cleanup, while db exists.
    fb::Connection &c() { return db->connection(); }

private slots:
    void init()
    {
        db = std::make_unique<testing::BancoPlataforma>();
        // TXT at 300 characters fits all 255 Windows-1252 characters; FIXO is fixed-width, N holds
        // cents, BIN and MEMO are a binary and a text blob.
        c().execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, TXT VARCHAR(300), "
                                   "FIXO CHAR(5), N NUMERIC(15,2), D DATE, BIN BLOB SUB_TYPE 0, "
                                   "MEMO BLOB SUB_TYPE 1 SEGMENT SIZE 80)"));
    }
    void cleanup() { db.reset(); }

    void everyWin1252CharacterRoundTrips()
    {
        QString all;
        // Each byte 1..255 is decoded alone, byte 0 left out, and each must give one character:
        // 255 in all.
        for (int b = 1; b < 256; ++b)
            all += fb::decodeWin1252(QByteArray(1, char(b)));
        QCOMPARE(all.size(), 255);
        QVERIFY(all.contains(QChar(0x20AC)));  // euro sign at 0x80
        for (QChar ch : QStringLiteral("ÇÃÉÕçãéõ“™Ÿ"))
            QVERIFY(all.contains(ch));
        // The same string goes both as plain text and as a memo blob through longText.
        c().execute(QStringLiteral("INSERT INTO T (ID, TXT, MEMO) VALUES (?, ?, ?)"),
                    {1, all, fb::Value::longText(all)});
        const fb::ResultSet r = c().select(QStringLiteral("SELECT TXT, MEMO, CHAR_LENGTH(TXT) FROM T WHERE ID=?"), {1});
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0, 0).toString(), all);
        QCOMPARE(r.at(0, 1).type(), fb::Type::LongText);
        QCOMPARE(r.at(0, 1).toString(), all);
        QCOMPARE(r.at(0, 2).toInt(), 255);  // one character per byte on the server too
    }

    void unencodableCharacterIsRefused()
    {
        try {
            // U+4E2D has no Windows-1252 byte; the error must name the encoding and the code
            // point.
            c().execute(QStringLiteral("INSERT INTO T (ID, TXT) VALUES (?, ?)"), {2, QStringLiteral("Ab\u4E2D")});
            QFAIL("a character outside Windows-1252 was accepted");
        } catch (const fb::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("Windows-1252")), qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("U+4E2D")));
        }
        // The refusal happens before the insert, so the table stays empty.
        QVERIFY(c().select(QStringLiteral("SELECT ID FROM T")).isEmpty());
    }

    void exactDecimals()
    {
        // Values in cents; ±999999999999999 is the widest fifteen digits allow, filling
        // NUMERIC(15,2) at both ends.
        const qint64 values[] = {999999999999999LL, -1, -999999999999999LL, 0, 1, 12345};
        int id = 10;
        for (qint64 cents : values)
            c().execute(QStringLiteral("INSERT INTO T (ID, N) VALUES (?, ?)"), {id++, fb::Value::decimal(cents)});
        const fb::ResultSet r = c().select(QStringLiteral("SELECT N FROM T ORDER BY ID"));
        QCOMPARE(r.size(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(r.at(i, 0).type(), fb::Type::Decimal);
            QCOMPARE(r.at(i, 0).toCents(), values[i]);
        }
        // Text uses a point and two decimals: -1 cent reads "-0.01".
        QCOMPARE(r.at(0, 0).toString(), QStringLiteral("9999999999999.99"));
        QCOMPARE(r.at(1, 0).toString(), QStringLiteral("-0.01"));
        // Sums come back at the same scale, exactly.
        const fb::ResultSet s = c().select(QStringLiteral("SELECT SUM(N) FROM T WHERE ID IN (10, 11)"));
        // 999999999999999 + (-1) = 999999999999998 cents.
        QCOMPARE(s.at(0, 0).toCents(), 999999999999998LL);
        // Products at a finer scale are rounded half away from zero to cents.
        const fb::ResultSet p = c().select(QStringLiteral("SELECT CAST(2.345 AS NUMERIC(9,3)), "
                                                          "CAST(-2.345 AS NUMERIC(9,3)) FROM RDB$DATABASE"));
        // 2.345 becomes 235 cents and -2.345 becomes -235: half away from zero on both sides.
        QCOMPARE(p.at(0, 0).toCents(), 235);
        QCOMPARE(p.at(0, 1).toCents(), -235);
    }

    void bigPictureBlobWhole()
    {
        // 5 MiB plus 17 bytes, so the size is not a round multiple; the fixed seed 42 makes the
        // content the same on every run.
        QByteArray picture(5 * 1024 * 1024 + 17, Qt::Uninitialized);
        QRandomGenerator gen(42);
        for (char &b : picture)
            b = char(gen.bounded(256));
        c().execute(QStringLiteral("INSERT INTO T (ID, BIN) VALUES (?, ?)"), {3, fb::Value::bytes(picture)});
        const fb::ResultSet r = c().select(QStringLiteral("SELECT BIN FROM T WHERE ID=?"), {3});
        QCOMPARE(r.at(0, 0).type(), fb::Type::Bytes);
        QCOMPARE(r.at(0, 0).toBytes().size(), picture.size());
        // Compared byte for byte, not only by size.
        QVERIFY(r.at(0, 0).toBytes() == picture);
    }

    void nullsQuotesDatesAndFixedText()
    {
        // Quotes of both kinds and an SQL fragment, to show parameters are bound as values.
        const QString tricky = QStringLiteral("O'Brien \"aspas\" '); DROP TABLE T; --");
        c().execute(QStringLiteral("INSERT INTO T (ID, TXT, FIXO, N, D, BIN, MEMO) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {4, tricky, QStringLiteral("ab"), fb::Value(), QDate(2019, 12, 31), fb::Value(), fb::Value()});
        // Row 5 gets only its key, so all six read columns must be null.
        c().execute(QStringLiteral("INSERT INTO T (ID) VALUES (?)"), {5});
        const fb::ResultSet r =
            c().select(QStringLiteral("SELECT TXT, FIXO, N, D, BIN, MEMO FROM T WHERE ID=? OR ID=? ORDER BY ID"),
                       {4, 5});
        QCOMPARE(r.size(), 2);
        QCOMPARE(r.value(0, QStringLiteral("TXT")).toString(), tricky);
        // A fixed-width column comes back padded with spaces to five characters.
        QCOMPARE(r.value(0, QStringLiteral("FIXO")).toString(), QStringLiteral("ab   "));  // untrimmed
        QVERIFY(r.value(0, QStringLiteral("N")).isNull());
        QCOMPARE(r.value(0, QStringLiteral("D")).toDate(), QDate(2019, 12, 31));
        QVERIFY(r.value(0, QStringLiteral("BIN")).isNull());
        for (int col = 0; col < 6; ++col)
            QVERIFY(r.at(1, col).isNull());
        // The text matched as a value, never as SQL.
        QCOMPARE(c().select(QStringLiteral("SELECT COUNT(*) FROM T WHERE TXT=?"), {tricky}).at(0, 0).toInt(), 1);
    }

    void serverMessageReachesCaller()
    {
        c().execute(QStringLiteral("INSERT INTO T (ID) VALUES (?)"), {6});
        try {
            c().execute(QStringLiteral("INSERT INTO T (ID) VALUES (?)"), {6});
            QFAIL("duplicate key accepted");
        } catch (const fb::Error &e) {
            // isDuplicateKey tells the primary-key violation apart from other errors, and the
            // server's own wording reaches the message.
            QVERIFY(e.isDuplicateKey());
            QVERIFY2(e.message().contains(QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint")),
                     qPrintable(e.message()));
        }
        try {
            c().select(QStringLiteral("SELECT NADA FROM T"));
            QFAIL("bad column accepted");
        } catch (const fb::Error &e) {
            QVERIFY(!e.isDuplicateKey());
            // The message names the unknown column.
            QVERIFY2(e.message().contains(QStringLiteral("NADA")), qPrintable(e.message()));
        }
    }

    void transactionsAndAffectedRows()
    {
        fb::Transaction t = c().begin();
        // execute returns the number of rows it changed, one per insert here.
        QCOMPARE(t.execute(QStringLiteral("INSERT INTO T (ID, TXT) VALUES (?, ?)"), {7, QStringLiteral("x")}), 1);
        QCOMPARE(t.execute(QStringLiteral("INSERT INTO T (ID, TXT) VALUES (?, ?)"), {8, QStringLiteral("x")}), 1);
        // Read committed: another station does not see it before the commit.
        auto other = db->secondStation();
        QCOMPARE(other->select(QStringLiteral("SELECT COUNT(*) FROM T")).at(0, 0).toInt(), 0);
        t.commit();
        QCOMPARE(other->select(QStringLiteral("SELECT COUNT(*) FROM T")).at(0, 0).toInt(), 2);
        // Both rows carry "x", so the update reports 2.
        QCOMPARE(c().execute(QStringLiteral("UPDATE T SET TXT=? WHERE TXT=?"), {QStringLiteral("y"), QStringLiteral("x")}), 2);
        {
            fb::Transaction dropped = c().begin();
            dropped.execute(QStringLiteral("DELETE FROM T"));
        }  // rolled back when not committed
        QCOMPARE(c().select(QStringLiteral("SELECT COUNT(*) FROM T")).at(0, 0).toInt(), 2);
        // Parameter count is checked before anything runs.
        QVERIFY_THROWS_EXCEPTION(fb::Error, c().execute(QStringLiteral("DELETE FROM T WHERE ID=?"), {}));
    }

    void cursorStreamsRows()
    {
        fb::Transaction t = c().begin();
        // 500 rows in one transaction; row i stores i cents.
        for (int i = 0; i < 500; ++i)
            t.execute(QStringLiteral("INSERT INTO T (ID, N) VALUES (?, ?)"), {100 + i, fb::Value::decimal(i)});
        t.commit();
        // open returns a cursor that fetches one row per next(); columns gives each column's
        // alias.
        fb::Cursor cur = c().open(QStringLiteral("SELECT ID, N FROM T ORDER BY ID"));
        QCOMPARE(cur.columns().size(), 2);
        QCOMPARE(cur.columns().at(1).alias, QStringLiteral("N"));
        qint64 sum = 0;
        int rows = 0;
        while (cur.next()) {
            sum += cur.values().at(1).toCents();
            ++rows;
        }
        QCOMPARE(rows, 500);
        // 0 + 1 + … + 499 = 124750 cents.
        QCOMPARE(sum, qint64(499 * 500 / 2));
        // Past the end, next keeps returning false.
        QVERIFY(!cur.next());
    }

    // A row read without building values gives what the values give.
    void rowReadInPlace_data()
    {
        QTest::addColumn<QString>("expressao");
        QTest::addColumn<bool>("data");
        QTest::newRow("smallint") << "CAST(-32768 AS SMALLINT)" << false;
        QTest::newRow("integer") << "CAST(2147483647 AS INTEGER)" << false;
        // -92233720368547758 × 100 still fits in qint64, so its cents are compared.
        QTest::newRow("bigint") << "CAST(-92233720368547758 AS BIGINT)" << false;
        // × 100 this overflows qint64, so cents must be refused.
        QTest::newRow("bigint sem centavos que caibam") << "CAST(-9223372036854775807 AS BIGINT)" << false;
        QTest::newRow("numeric(15,2)") << "CAST(-9999999999999.99 AS NUMERIC(15,2))" << false;
        // Half-cent values at scale three; the in-place read must round as a Value does, e.g.
        // 1.005 and -2.675.
        QTest::newRow("meio centavo positivo") << "CAST(1.005 AS NUMERIC(9,3))" << false;
        QTest::newRow("meio centavo negativo") << "CAST(-2.675 AS NUMERIC(9,3))" << false;
        QTest::newRow("uma casa") << "CAST(-7.5 AS NUMERIC(9,1))" << false;
        QTest::newRow("nulo") << "CAST(NULL AS NUMERIC(15,2))" << false;
        QTest::newRow("dia zero do motor") << "DATE '1858-11-17'" << true;
        QTest::newRow("primeiro dia") << "DATE '0001-01-01'" << true;
        QTest::newRow("último dia") << "DATE '9999-12-31'" << true;
        QTest::newRow("bissexto") << "DATE '2024-02-29'" << true;
        QTest::newRow("data nula") << "CAST(NULL AS DATE)" << true;
    }

    void rowReadInPlace()
    {
        QFETCH(QString, expressao);
        QFETCH(bool, data);
        // RDB$DATABASE has one row, so every query yields one row of one column.
        const QString sql = QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(expressao);
        const fb::Value v = c().select(sql).at(0, 0);
        fb::Cursor cur = c().open(sql);
        // fetch reads a row in place; isNull, integer, cents and julianDay read columns without
        // building a Value.
        QVERIFY(cur.fetch());
        QCOMPARE(cur.isNull(0), v.isNull());
        if (data) {
            // A null date reads as julian day 0; asking cents of a date throws.
            QCOMPARE(cur.julianDay(0), v.isNull() ? 0 : v.toDate().toJulianDay());
            QVERIFY_THROWS_EXCEPTION(fb::Error, cur.cents(0));
        } else {
            QCOMPARE(cur.integer(0), v.toInt());
            // The limit is max / 100 = 92233720368547758: only values whose × 100 fits are
            // compared in cents; a null is always compared.
            if (v.isNull() || qAbs(v.toInt()) <= std::numeric_limits<qint64>::max() / 100) {
                QCOMPARE(cur.cents(0), v.toCents());
            } else {
                // No value in cents can hold it: refused, not wrapped around.
                QVERIFY_THROWS_EXCEPTION(fb::Error, v.toCents());
                QVERIFY_THROWS_EXCEPTION(fb::Error, cur.cents(0));
            }
            // julianDay of a number throws, as cents of a date does.
            QVERIFY_THROWS_EXCEPTION(fb::Error, cur.julianDay(0));
        }
        // Column 1 does not exist, so even isNull throws.
        QVERIFY_THROWS_EXCEPTION(fb::Error, cur.isNull(1));
        // Only one row.
        QVERIFY(!cur.fetch());
    }

    void rowsReadInPlaceToTheEnd()
    {
        fb::Transaction t = c().begin();
        // 300 rows; N is null on every seventh and D on every fifth. N = i × 101 − 5000 cents
        // spans both signs: i = 1 gives -4899, i = 299 gives 25199.
        for (int i = 0; i < 300; ++i)
            t.execute(QStringLiteral("INSERT INTO T (ID, N, D) VALUES (?, ?, ?)"),
                      {i, i % 7 == 0 ? fb::Value() : fb::Value::decimal(i * 101 - 5000),
                       i % 5 == 0 ? fb::Value() : fb::Value(QDate(2020, 1, 1).addDays(i * 3))});
        t.commit();
        const QString sql = QStringLiteral("SELECT ID, N, D FROM T ORDER BY ID");
        const fb::ResultSet r = c().select(sql);
        fb::Cursor cur = c().open(sql);
        int linha = 0;
        while (cur.fetch()) {
            QVERIFY(linha < r.size());
            QCOMPARE(cur.integer(0), r.at(linha, 0).toInt());
            QCOMPARE(cur.isNull(1), r.at(linha, 1).isNull());
            // Compared even on null rows, so both reads must agree on what cents gives for a null.
            QCOMPARE(cur.cents(1), r.at(linha, 1).toCents());
            QCOMPARE(cur.isNull(2), r.at(linha, 2).isNull());
            if (!cur.isNull(2))
                QCOMPARE(QDate::fromJulianDay(cur.julianDay(2)), r.at(linha, 2).toDate());
            ++linha;
        }
        QCOMPARE(linha, 300);
        QVERIFY(!cur.fetch());
        // The statement's transaction ended with the last row.
        QCOMPARE(c().execute(QStringLiteral("DELETE FROM T")), 300);
    }

    // Statements are kept prepared between runs; they must still see the
    // structure as it is now and never share one open cursor.
    void keptStatementsFollowTheStructure()
    {
        const QString todas = QStringLiteral("SELECT * FROM T");
        c().execute(QStringLiteral("INSERT INTO T (ID, TXT) VALUES (1, 'um')"));
        // Columns before the ALTER.
        const int antes = c().select(todas).columns.size();
        // The upgrade adds a column on the same connection.
        c().execute(QStringLiteral("ALTER TABLE T ADD EXTRA INTEGER"));
        // The same SELECT * text must now report one column more.
        QCOMPARE(c().select(todas).columns.size(), antes + 1);
        c().execute(QStringLiteral("UPDATE T SET EXTRA = 7"));
        QCOMPARE(c().select(QStringLiteral("SELECT EXTRA FROM T")).at(0, 0).toInt(), 7);

        // Another station adds a column: what is kept still runs, and a
        // statement naming the new column finds it.
        c().select(QStringLiteral("SELECT ID, EXTRA FROM T"));
        auto other = db->secondStation();
        other->execute(QStringLiteral("ALTER TABLE T ADD MAIS INTEGER"));
        other->execute(QStringLiteral("UPDATE T SET MAIS = 3"));
        // The other connection is closed before this connection runs its statements again.
        other->close();
        QCOMPARE(c().select(QStringLiteral("SELECT ID, EXTRA FROM T")).at(0, 1).toInt(), 7);
        QCOMPARE(c().select(QStringLiteral("SELECT MAIS FROM T")).at(0, 0).toInt(), 3);
        // A failed statement is not kept: after the fault is mended it runs.
        QVERIFY_THROWS_EXCEPTION(fb::Error, c().select(QStringLiteral("SELECT OUTRA FROM T")));
        c().execute(QStringLiteral("ALTER TABLE T ADD OUTRA INTEGER"));
        QVERIFY(c().select(QStringLiteral("SELECT OUTRA FROM T")).at(0, 0).isNull());
    }

    void sameStatementOpenTwiceAtOnce()
    {
        fb::Transaction t = c().begin();
        for (int i = 1; i <= 3; ++i)
            t.execute(QStringLiteral("INSERT INTO T (ID) VALUES (?)"), {i});
        const QString sql = QStringLiteral("SELECT ID FROM T ORDER BY ID");
        // Two cursors on the same text in one transaction move apart: a reads 1, b reads 1 and 2,
        // then a reads 2.
        fb::Cursor a = t.open(sql);
        QVERIFY(a.next());
        fb::Cursor b = t.open(sql);
        QVERIFY(b.next());
        QVERIFY(b.next());
        QVERIFY(a.next());
        QCOMPARE(a.values().at(0).toInt(), qint64(2));
        QCOMPARE(b.values().at(0).toInt(), qint64(2));
        a.close();
        b.close();
        // Both went back; running the text again reads from the start.
        QCOMPARE(t.select(sql).rows.size(), 3);
        t.commit();
    }

    void closedConnectionReportsError()
    {
        // A default connection is closed, and select on it throws rather than running.
        fb::Connection none;
        QVERIFY(!none.isOpen());
        QVERIFY_THROWS_EXCEPTION(fb::Error, none.select(QStringLiteral("SELECT 1 FROM RDB$DATABASE")));
        fb::ConnectParams p;
        p.database = db->folder() + QStringLiteral("/MISSING.FDB");
        try {
            // A missing file throws with text from the client library.
            none.open(p);
            QFAIL("opened a missing file");
        } catch (const fb::Error &e) {
            QVERIFY2(!e.message().isEmpty(), "no driver text");
        }
    }

    // Opening on a worker thread ends as open() does: the same error for a
    // file that is not there, a working connection otherwise, whether the
    // caller waits for it or simply uses it.
    void backgroundOpen_data()
    {
        QTest::addColumn<bool>("existe");
        QTest::addColumn<bool>("espera");  // finishOpen() before using it
        QTest::newRow("arquivo ausente") << false << true;
        QTest::newRow("aberto, esperado") << true << true;
        QTest::newRow("aberto, usado direto") << true << false;
    }
    void backgroundOpen()
    {
        QFETCH(bool, existe);
        QFETCH(bool, espera);
        // The test database's parameters; the missing case points at a file that is not in its
        // folder.
        fb::ConnectParams p = db->params();
        if (!existe)
            p.database = db->folder() + QStringLiteral("/MISSING.FDB");

        QString esperado;
        QVector<long> codigos;
        try {
            // A direct open gives the error text and codes the background open must repeat; when
            // the file exists esperado stays empty.
            fb::Connection direta;
            direta.open(p);
        } catch (const fb::Error &e) {
            esperado = QString::fromUtf8(e.what());
            codigos = e.codes();
        }
        QCOMPARE(esperado.isEmpty(), existe);

        fb::Connection fundo;
        // openInBackground opens on a worker thread; finishOpen waits for it and throws any error
        // it met.
        fundo.openInBackground(p);
        if (!existe) {
            try {
                fundo.finishOpen();
                QFAIL("opened a missing file");
            } catch (const fb::Error &e) {
                QCOMPARE(QString::fromUtf8(e.what()), esperado);
                QCOMPARE(e.codes(), codigos);
            }
            QVERIFY(!fundo.isOpen());
            fundo.finishOpen();  // reported once
            return;
        }
        // Without finishOpen the select must wait for the open itself.
        if (espera)
            fundo.finishOpen();
        // Inserted through c() and read through fundo, showing both are on the same database.
        c().execute(QStringLiteral("INSERT INTO T (ID, TXT) VALUES (1, 'UM')"));
        QCOMPARE(fundo.select(QStringLiteral("SELECT TXT FROM T")).at(0, 0).toString(), QStringLiteral("UM"));
        QVERIFY(fundo.isOpen());
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestFb)
#include "test_fb.moc"

/*
 * Wraps the Firebird OO API behind Connection, Transaction, Cursor, ResultSet and RawRows, turning
 * every API exception into fb::Error and marking the attachment lost when a call fails for a
 * broken link. One AttachmentState, held through shared_ptr by the Connection, its Transactions
 * and their Cursors, keeps prepared statements by their text with a structure generation, plus a
 * standing read-only read-committed transaction that leitura() hands out. A statement is taken
 * from that cache or prepared (comPreparado), its parameters are bound by bindParams, it is run,
 * and devolve keeps it again only after it ran to its end. Cursors decode rows into Values (next),
 * leave them in the buffer for typed reads (fetch), or copy them raw into blocks (fetchAll).
 * begin() and open() reconnect once when the link broke while nothing was under way.
 */
#include "platform/fb/Connection.h"

#include "platform/data/Progresso.h"
#include "platform/fb/Win1252.h"

#include <firebird/Interface.h>

#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <unordered_map>

using namespace Firebird;

namespace fb {

namespace {

// The master interface is fetched once and kept for the life of the process; every helper here
// reaches the API through it.
IMaster *master()
{
    static IMaster *m = fb_get_master_interface();
    return m;
}

constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetWin1252 = 53;

// Formats the status as text, decoded as Windows-1252, and collects its codes: gds codes as they
// are and system errors negated. The SQLCODE is computed from the same vector read as a legacy
// status array.
Error errorFrom(IStatus *status)
{
    char buffer[4096];
    master()->getUtilInterface()->formatStatus(buffer, sizeof buffer, status);
    QVector<long> codes;
    const intptr_t *v = status->getErrors();
    // Walks the vector as kind/value pairs up to isc_arg_end; a cstring argument carries a length
    // and a pointer, so it takes three slots instead of two.
    while (v && *v != isc_arg_end) {
        const intptr_t kind = v[0];
        if (kind == isc_arg_gds)
            codes.append(long(v[1]));
        else if (kind == isc_arg_unix)
            codes.append(-long(v[1]));  // the system's error, as fb::codigoDoSistema
        if (kind == isc_arg_cstring)
            v += 3;
        else
            v += 2;
    }
    const ISC_STATUS *legacy = reinterpret_cast<const ISC_STATUS *>(status->getErrors());
    const int sqlCode = legacy ? int(isc_sqlcode(legacy)) : 0;
    return Error(decodeWin1252(buffer, int(strnlen(buffer, sizeof buffer))), codes, sqlCode);
}

// Runs a call of the OO API and turns its exception into fb::Error.
template <typename F>
auto guarded(F &&f) -> decltype(f(std::declval<ThrowStatusWrapper &>()))
{
    // The status comes from the master and is disposed by Dispose on every exit, normal or thrown.
    ThrowStatusWrapper status(master()->getStatus());
    struct Dispose
    {
        ThrowStatusWrapper &s;
        ~Dispose() { s.dispose(); }
    } dispose{status};
    try {
        return f(status);
    } catch (const FbException &e) {
        // Callers see only fb::Error, never the API's own exception type.
        throw errorFrom(e.getStatus());
    }
}

// As guarded, and remembers on the attachment that its link broke.
template <typename F>
auto guardedOn(bool *lost, F &&f) -> decltype(f(std::declval<ThrowStatusWrapper &>()))
{
    try {
        return guarded(std::forward<F>(f));
    } catch (const Error &e) {
        // Only a broken link marks the attachment; any other error passes through and leaves it
        // usable.
        if (lost && e.isConnectionLost())
            *lost = true;
        throw;
    }
}

// Owns one reference to an API object and releases it when destroyed; copying is deleted so that
// the release runs exactly once.
template <typename T>
struct Ref
{
    T *p = nullptr;
    Ref() = default;
    explicit Ref(T *x) : p(x) {}
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    ~Ref()
    {
        if (p)
            p->release();
    }
    T *operator->() const { return p; }
    T *get() const { return p; }
};

QByteArray sqlBytes(const QString &sql)
{
    // Statement text is encoded as Windows-1252, the same encoding bindParams uses for text
    // parameters.
    return encodeWin1252OrThrow(sql);
}

} // namespace

bool Error::isDuplicateKey() const
{
    // isc_no_dup counts as a duplicate key as well as the unique-key violation, so callers test
    // one method whichever of the two the server raises.
    return hasCode(isc_unique_key_violation) || hasCode(isc_no_dup);
}

bool Error::isConnectionLost() const
{
    // The codes the remote client and the server give when the link breaks
    // or the attachment is shut down under the program.
    static const long lost[] = {isc_network_error, isc_net_read_err,       isc_net_write_err,
                                isc_net_connect_err, isc_net_lookup_err,    isc_lost_db_connection,
                                isc_conn_lost,       isc_att_shutdown,      isc_shutdown,
                                isc_net_server_shutdown, isc_bad_db_handle, isc_connect_reject};
    // The error counts as a lost link when any one of its codes is in the list.
    for (long c : lost)
        if (hasCode(c))
            return true;
    return false;
}

// ---------------------------------------------------------------- states

struct Prepared
{
    IStatement *stmt = nullptr;
    IMessageMetadata *outMeta = nullptr;
    QVector<Column> columns;
    QString sql;             // its text: the key it is kept under
    quint64 geracao = 0;     // the attachment's structure generation it was prepared in

    // Frees the statement on the server; when that call throws (the link may be gone), release()
    // still drops the local reference.
    ~Prepared()
    {
        if (outMeta)
            outMeta->release();
        if (stmt) {
            try {
                guarded([&](ThrowStatusWrapper &s) { stmt->free(&s); });
            } catch (...) {
                stmt->release();
            }
        }
    }
};

// Statements kept prepared per attachment, by their text, so that running
// the same statement again costs no prepare. One in use (an open cursor) is
// out of the cache; another user of the same text prepares its own.
constexpr std::size_t MaxPreparados = 256;

// Shared through shared_ptr by the Connection, its Transactions and their Cursors, so the
// attachment is detached only when the last of them is destroyed.
struct AttachmentState
{
    IAttachment *att = nullptr;
    bool lost = false;  // a call failed because the link to the server broke
    std::unordered_map<QString, std::unique_ptr<Prepared>> preparados;
    // Raised by every change of structure: statements prepared before it are
    // not run again.
    quint64 geracao = 0;
    // The read-only read-committed transaction every plain read runs in,
    // started once and kept: each read sees what is committed when it runs,
    // as in a transaction of its own, without the two round trips of
    // starting and ending one. The engine counts such a transaction as
    // committed from its start, so keeping it holds back no garbage
    // collection.
    ITransaction *leitura = nullptr;
    // What the program keeps for as long as this attachment lasts.
    std::unordered_map<QString, std::shared_ptr<void>> guardados;

    // The field is cleared before the commit, so later reads start a new transaction even when
    // this commit fails; on failure the handle is only released.
    void encerraLeitura()
    {
        if (!leitura)
            return;
        ITransaction *t = leitura;
        leitura = nullptr;
        try {
            guarded([&](ThrowStatusWrapper &s) { t->commit(&s); });
        } catch (...) {
            t->release();
        }
    }

    // Order matters: the kept statements are freed and the read transaction is ended before the
    // detach, since both belong to the attachment.
    ~AttachmentState()
    {
        preparados.clear();
        encerraLeitura();
        if (att) {
            try {
                guarded([&](ThrowStatusWrapper &s) { att->detach(&s); });
            } catch (...) {
                att->release();
            }
            att = nullptr;
        }
    }
};

struct TransactionState
{
    // Keeps the attachment alive for as long as the transaction, or a cursor on it, exists.
    std::shared_ptr<AttachmentState> att;
    ITransaction *tra = nullptr;
    bool compartilhada = false;  // the attachment's read transaction: never ended here
    // A transaction that was neither committed nor rolled back is rolled back here; the shared
    // read transaction is left to the attachment.
    ~TransactionState()
    {
        if (tra && !compartilhada) {
            try {
                guarded([&](ThrowStatusWrapper &s) { tra->rollback(&s); });
            } catch (...) {
                tra->release();
            }
            tra = nullptr;
        }
    }
};

namespace {
void devolve(AttachmentState &a, std::unique_ptr<Prepared> p);
}

// Holds one open cursor. It owns its Prepared while rows are read and gives it back to the cache
// from finish().
struct CursorState
{
    std::shared_ptr<TransactionState> tx;
    bool ownsTransaction = false;   // commit when the cursor is done
    std::unique_ptr<Prepared> prepared;
    IResultSet *rs = nullptr;
    // One output message long and filled by fetchNext; fetch() and the typed readers read straight
    // from it.
    QByteArray buffer;
    QVector<Value> current;
    // Where each column and its null flag sit in the buffer, asked once.
    QVector<unsigned> offsets, nullOffsets;
    bool finished = false;
    // A row (1) or the end (-1) already fetched by adianta(), not yet handed out.
    int adiantado = 0;
    // The statement's columns: still known once the statement went back to
    // the cache at the end of the rows.
    QVector<Column> columns;

    bool busca(ThrowStatusWrapper &s);

    // fetch() runs once per row: one status for all of them, not one each.
    IStatus *status = nullptr;

    // Called inside a catch of a fetch: the failure goes on as an Error, and a
    // broken link marks the attachment lost.
    [[noreturn]] void relancaFalhaDaLeitura()
    {
        try {
            throw;
        } catch (const FbException &e) {
            const Error erro = errorFrom(e.getStatus());
            // The shared fetch status is reset, so the next fetch on this cursor starts from a
            // clean status.
            status->init();
            if (erro.isConnectionLost())
                tx->att->lost = true;
            throw erro;
        } catch (const Error &e) {
            if (e.isConnectionLost())
                tx->att->lost = true;
            throw;
        }
    }

    // Offsets are asked only once per cursor: when the sizes already match, the earlier answers
    // stand. The call needs prepared, so it must run before finish() resets it.
    void posicoes(ThrowStatusWrapper &s)
    {
        IMessageMetadata *meta = prepared->outMeta;
        const auto &cols = prepared->columns;
        if (offsets.size() == cols.size())
            return;
        offsets.resize(cols.size());
        nullOffsets.resize(cols.size());
        for (int i = 0; i < cols.size(); ++i) {
            offsets[i] = meta->getOffset(&s, unsigned(i));
            nullOffsets[i] = meta->getNullOffset(&s, unsigned(i));
        }
    }

    // Closes the result set and gives the statement back to the cache only when the close
    // succeeded; a statement whose cursor could not be closed is dropped. It then ends the
    // transaction the cursor owns. Because rs and tx->tra are cleared before each call, a second
    // finish() does nothing more.
    void finish(bool commit)
    {
        bool fechado = true;
        if (rs) {
            IResultSet *r = rs;
            rs = nullptr;
            try {
                guarded([&](ThrowStatusWrapper &s) { r->close(&s); });
            } catch (...) {
                r->release();
                fechado = false;
            }
        }
        if (fechado && prepared && tx && tx->att)
            devolve(*tx->att, std::move(prepared));
        prepared.reset();
        if (ownsTransaction && tx && tx->tra) {
            ITransaction *t = tx->tra;
            tx->tra = nullptr;
            bool *lost = tx->att ? &tx->att->lost : nullptr;
            // A failed commit or rollback propagates, after guardedOn has marked the attachment
            // lost when the link broke.
            if (commit)
                guardedOn(lost, [&](ThrowStatusWrapper &s) { t->commit(&s); });
            else
                guardedOn(lost, [&](ThrowStatusWrapper &s) { t->rollback(&s); });
        }
        finished = true;
    }

    // Errors are swallowed because a destructor must not throw; the fetch status is disposed last,
    // after finish() no longer needs it.
    ~CursorState()
    {
        try {
            finish(true);
        } catch (...) {
        }
        if (status)
            status->dispose();
    }
};

namespace {

// ---------------------------------------------------------------- blobs

QByteArray readBlob(ThrowStatusWrapper &s, IAttachment *att, ITransaction *tra, const ISC_QUAD &id)
{
    // Reads the blob in chunks of up to 32768 bytes. RESULT_SEGMENT means the chunk held only part
    // of a segment, so the loop goes on; any other result ends it.
    IBlob *blob = att->openBlob(&s, tra, const_cast<ISC_QUAD *>(&id), 0, nullptr);
    QByteArray out;
    char chunk[32768];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(&s, sizeof chunk, chunk, &got);
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
            out.append(chunk, int(got));
        else
            break;
    }
    blob->close(&s);
    return out;
}

// Writes the data in 32768-byte segments: 70000 bytes go as 32768, 32768 and 4464. Empty data
// still creates a blob, and its id is returned.
ISC_QUAD writeBlob(ThrowStatusWrapper &s, IAttachment *att, ITransaction *tra, const QByteArray &data)
{
    ISC_QUAD id{};
    IBlob *blob = att->createBlob(&s, tra, &id, 0, nullptr);
    constexpr qsizetype kSegment = 32768;
    for (qsizetype pos = 0; pos < data.size(); pos += kSegment) {
        const qsizetype n = std::min(kSegment, data.size() - pos);
        blob->putSegment(&s, unsigned(n), data.constData() + pos);
    }
    blob->close(&s);
    return id;
}

// ---------------------------------------------------------------- values out

qint64 scaleToCents(qint64 v, int scale)
{
    // scale is the power of ten of the stored integer: -2 is already cents.
    int shift = scale + 2;
    // Worked: scale -4 gives shift -2, so 123456 (12.3456) is divided by 100 to 1234 with
    // remainder 56; 2·56 ≥ 100, so it rounds to 1235 cents. Scale 0 gives shift 2, so 7 becomes
    // 700.
    if (shift >= 0) {
        const qint64 lido = v;
        // Each multiplication by ten is checked, so a stored integer too large for cents raises
        // Error instead of wrapping around.
        for (int i = 0; i < shift; ++i)
            if (__builtin_mul_overflow(v, qint64(10), &v))
                throw Error(QStringLiteral("O número %1 é grande demais para um valor com centavos.").arg(lido));
        return v;
    }
    qint64 div = 1;
    for (int i = 0; i < -shift; ++i)
        div *= 10;
    // Division truncates toward zero, so q and r share the sign of v; -123456 at scale -4 gives q
    // -1234 and r -56, and the rounding below makes it -1235.
    const qint64 q = v / div;
    const qint64 r = v % div;
    // half away from zero
    if (2 * (r < 0 ? -r : r) >= div)
        return q + (v < 0 ? -1 : 1);
    return q;
}

Value decodeValue(const Column &c, const unsigned char *data);

Value readValue(ThrowStatusWrapper &s, IAttachment *att, ITransaction *tra, const Column &c,
                const unsigned char *data)
{
    // A BLOB cell holds only the blob id, and the blob is read through the transaction. Subtype 1
    // (text) is decoded as Windows-1252 into long text; any other subtype stays bytes. All other
    // types decode from the buffer alone.
    if (c.sqlType == SQL_BLOB) {
        ISC_QUAD id;
        std::memcpy(&id, data, sizeof id);
        const QByteArray bytes = readBlob(s, att, tra, id);
        if (c.subType == 1)
            return Value::longText(decodeWin1252(bytes));
        return Value::bytes(bytes);
    }
    return decodeValue(c, data);
}

// A cell of any type but BLOB.
Value decodeValue(const Column &c, const unsigned char *data)
{
    switch (c.sqlType) {
    // Text in the OCTETS character set comes back as bytes, and the rest is decoded as
    // Windows-1252; CHAR keeps its full declared length, trailing padding included.
    case SQL_TEXT: {
        const char *p = reinterpret_cast<const char *>(data);
        if (c.charSet == kCharsetOctets)
            return Value::bytes(QByteArray(p, int(c.length)));
        return Value(decodeWin1252(p, int(c.length)));
    }
    case SQL_VARYING: {
        ISC_USHORT len;
        // A VARCHAR cell starts with its two-byte length, followed by that many bytes.
        std::memcpy(&len, data, sizeof len);
        const char *p = reinterpret_cast<const char *>(data + sizeof len);
        if (c.charSet == kCharsetOctets)
            return Value::bytes(QByteArray(p, len));
        return Value(decodeWin1252(p, len));
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        qint64 v = 0;
        if (c.sqlType == SQL_SHORT) {
            ISC_SHORT x;
            std::memcpy(&x, data, sizeof x);
            v = x;
        } else if (c.sqlType == SQL_LONG) {
            ISC_LONG x;
            std::memcpy(&x, data, sizeof x);
            v = x;
        } else {
            ISC_INT64 x;
            std::memcpy(&x, data, sizeof x);
            v = x;
        }
        // Exact numbers with a scale become decimals in cents: scale -2 holding 1999 is 19.99, and
        // scale -3 holding 19995 rounds to 2000 cents.
        if (c.scale == 0)
            return Value::integer(v);
        return Value::decimal(scaleToCents(v, c.scale));
    }
    case SQL_FLOAT: {
        float f;
        std::memcpy(&f, data, sizeof f);
        return Value::fromDouble(f);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double d;
        std::memcpy(&d, data, sizeof d);
        return Value::fromDouble(d);
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, data, sizeof d);
        unsigned y, m, dd;
        master()->getUtilInterface()->decodeDate(d, &y, &m, &dd);
        return Value::date(QDate(int(y), int(m), int(dd)));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, data, sizeof t);
        unsigned h, mi, se, fr;
        master()->getUtilInterface()->decodeTime(t, &h, &mi, &se, &fr);
        // The engine's time fraction is in ten-thousandths of a second, so dividing it by ten
        // gives milliseconds.
        return Value::time(QTime(int(h), int(mi), int(se), int(fr / 10)));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, data, sizeof ts);
        unsigned y, m, dd, h, mi, se, fr;
        master()->getUtilInterface()->decodeDate(ts.timestamp_date, &y, &m, &dd);
        master()->getUtilInterface()->decodeTime(ts.timestamp_time, &h, &mi, &se, &fr);
        return Value::timestamp(QDateTime(QDate(int(y), int(m), int(dd)),
                                          QTime(int(h), int(mi), int(se), int(fr / 10))));
    }
    case SQL_BOOLEAN:
        return Value::integer(*data ? 1 : 0);
    // Any type without a case here, arrays and BLOB among them, decodes as null.
    default:
        return Value::null();
    }
}

// Describes each output column. An empty alias falls back to the field name, and the type's low
// bit (the nullable flag) is masked off so that sqlType compares equal to the plain SQL_
// constants.
QVector<Column> describe(ThrowStatusWrapper &s, IMessageMetadata *meta)
{
    QVector<Column> cols;
    const unsigned n = meta->getCount(&s);
    cols.reserve(int(n));
    for (unsigned i = 0; i < n; ++i) {
        Column c;
        c.name = decodeWin1252(QByteArray(meta->getField(&s, i)));
        c.alias = decodeWin1252(QByteArray(meta->getAlias(&s, i)));
        if (c.alias.isEmpty())
            c.alias = c.name;
        c.relation = decodeWin1252(QByteArray(meta->getRelation(&s, i)));
        c.sqlType = meta->getType(&s, i) & ~1u;
        c.subType = meta->getSubType(&s, i);
        c.scale = meta->getScale(&s, i);
        c.length = meta->getLength(&s, i);
        c.charSet = meta->getCharSet(&s, i);
        c.nullable = meta->isNullable(&s, i);
        cols.append(c);
    }
    return cols;
}

// ---------------------------------------------------------------- values in

struct InputMessage
{
    // The metadata built for the values given and the buffer it describes; Ref releases the
    // metadata when the message is destroyed.
    Ref<IMessageMetadata> meta;
    QByteArray buffer;
};

// Describes every parameter with the type of the value given, so that the
// server converts it to the column's type; text goes as Windows-1252.
void bindParams(ThrowStatusWrapper &s, IAttachment *att, ITransaction *tra, IStatement *stmt,
                const Params &params, InputMessage &msg)
{
    Ref<IMessageMetadata> declared(stmt->getInputMetadata(&s));
    const unsigned n = declared->getCount(&s);
    // The count must match exactly. The statement's declared types are otherwise used only to tell
    // BLOB targets and their subtype from the rest.
    if (unsigned(params.size()) != n)
        throw Error(QStringLiteral("O comando espera %1 parâmetro(s), mas recebeu %2.")
                        .arg(n)
                        .arg(params.size()));
    if (n == 0)
        return;

    // First pass: choose each parameter's type from its value and keep text and bytes encoded in
    // payload, because VARCHAR lengths must be set before the metadata is built. The second pass
    // writes the buffer.
    QVector<QByteArray> payload(static_cast<qsizetype>(n));
    Ref<IMetadataBuilder> builder(declared->getBuilder(&s));
    for (unsigned i = 0; i < n; ++i) {
        const Value &v = params.at(int(i));
        const unsigned declaredType = declared->getType(&s, i) & ~1u;
        switch (v.type()) {
        case Type::Null:
            // A null keeps the declared type with the nullable bit set; only its null flag is
            // written later.
            builder->setType(&s, i, declaredType | 1u);
            break;
        case Type::Text:
            if (declaredType == SQL_BLOB) {
                payload[int(i)] = encodeWin1252OrThrow(v.toString());
                builder->setType(&s, i, SQL_BLOB | 1u);
                builder->setSubType(&s, i, declared->getSubType(&s, i));
            } else {
                payload[int(i)] = encodeWin1252OrThrow(v.toString());
                builder->setType(&s, i, SQL_VARYING | 1u);
                // The declared length is at least 1, so an empty string is still a valid VARCHAR;
                // the two-byte length written later is 0.
                builder->setLength(&s, i, unsigned(std::max<qsizetype>(1, payload[int(i)].size())));
                builder->setCharSet(&s, i, kCharsetWin1252);
            }
            break;
        case Type::Integer:
            builder->setType(&s, i, SQL_INT64 | 1u);
            builder->setScale(&s, i, 0);
            builder->setLength(&s, i, sizeof(ISC_INT64));
            break;
        case Type::Decimal:
            builder->setType(&s, i, SQL_INT64 | 1u);
            // Decimals go as INT64 with scale -2, that is as their cents: 12.34 is sent as 1234.
            builder->setScale(&s, i, -2);
            builder->setLength(&s, i, sizeof(ISC_INT64));
            break;
        case Type::Double:
            builder->setType(&s, i, SQL_DOUBLE | 1u);
            builder->setLength(&s, i, sizeof(double));
            break;
        case Type::Date:
            builder->setType(&s, i, SQL_TYPE_DATE | 1u);
            builder->setLength(&s, i, sizeof(ISC_DATE));
            break;
        case Type::Time:
            builder->setType(&s, i, SQL_TYPE_TIME | 1u);
            builder->setLength(&s, i, sizeof(ISC_TIME));
            break;
        case Type::Timestamp:
            builder->setType(&s, i, SQL_TIMESTAMP | 1u);
            builder->setLength(&s, i, sizeof(ISC_TIMESTAMP));
            break;
        case Type::Bytes:
        case Type::LongText:
            // Long text and bytes go into a BLOB when the parameter is one, otherwise as a VARCHAR
            // of their own length, with bytes in OCTETS so the server applies no character
            // conversion.
            payload[int(i)] = v.type() == Type::Bytes ? v.toBytes() : encodeWin1252OrThrow(v.toString());
            if (declaredType == SQL_BLOB) {
                builder->setType(&s, i, SQL_BLOB | 1u);
                builder->setSubType(&s, i, declared->getSubType(&s, i));
            } else {
                builder->setType(&s, i, SQL_VARYING | 1u);
                builder->setLength(&s, i, unsigned(std::max<qsizetype>(1, payload[int(i)].size())));
                builder->setCharSet(&s, i, v.type() == Type::Bytes ? kCharsetOctets : kCharsetWin1252);
            }
            break;
        }
    }
    msg.meta.p = builder->getMetadata(&s);
    // From here on, offsets and the message length come from the built metadata, not from the
    // statement's declared one.
    IMessageMetadata *meta = msg.meta.get();
    msg.buffer = QByteArray(int(meta->getMessageLength(&s)), '\0');
    unsigned char *buf = reinterpret_cast<unsigned char *>(msg.buffer.data());
    IUtil *util = master()->getUtilInterface();

    for (unsigned i = 0; i < n; ++i) {
        const Value &v = params.at(int(i));
        ISC_SHORT *nullFlag = reinterpret_cast<ISC_SHORT *>(buf + meta->getNullOffset(&s, i));
        unsigned char *p = buf + meta->getOffset(&s, i);
        const unsigned type = meta->getType(&s, i) & ~1u;
        // A null value only sets its flag to -1, and its data bytes stay zeroed.
        if (v.isNull()) {
            *nullFlag = -1;
            continue;
        }
        *nullFlag = 0;
        switch (type) {
        case SQL_VARYING: {
            const QByteArray &bytes = payload.at(int(i));
            const ISC_USHORT len = ISC_USHORT(bytes.size());
            std::memcpy(p, &len, sizeof len);
            std::memcpy(p + sizeof len, bytes.constData(), size_t(bytes.size()));
            break;
        }
        case SQL_INT64: {
            // Integers and decimals share INT64: a decimal writes its cents, matching the scale -2
            // declared for it above.
            const ISC_INT64 x = v.type() == Type::Decimal ? v.toCents() : v.toInt();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_DOUBLE: {
            const double d = v.toDouble();
            std::memcpy(p, &d, sizeof d);
            break;
        }
        case SQL_TYPE_DATE: {
            const QDate d = v.toDate();
            const ISC_DATE x = util->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TYPE_TIME: {
            // Times and timestamps are rebuilt from the value's ISO text with milliseconds;
            // milliseconds times ten give the engine's fraction.
            const QTime t = QTime::fromString(v.toString(), Qt::ISODateWithMs);
            const ISC_TIME x = util->encodeTime(unsigned(t.hour()), unsigned(t.minute()),
                                                unsigned(t.second()), unsigned(t.msec() * 10));
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
            ISC_TIMESTAMP x;
            x.timestamp_date = util->encodeDate(unsigned(dt.date().year()), unsigned(dt.date().month()),
                                                unsigned(dt.date().day()));
            x.timestamp_time = util->encodeTime(unsigned(dt.time().hour()), unsigned(dt.time().minute()),
                                                unsigned(dt.time().second()),
                                                unsigned(dt.time().msec() * 10));
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_BLOB: {
            // The blob is created in the statement's own transaction before the statement runs,
            // and only its id goes into the message.
            const ISC_QUAD id = writeBlob(s, att, tra, payload.at(int(i)));
            std::memcpy(p, &id, sizeof id);
            break;
        }
        default:
            break;
        }
    }
}

// Prepares with the dialect given and asks for the output metadata along with the prepare;
// describe then builds the column list from it.
std::unique_ptr<Prepared> prepare(ThrowStatusWrapper &s, IAttachment *att, ITransaction *tra,
                                  const QString &sql, int dialect)
{
    const QByteArray text = sqlBytes(sql);
    auto p = std::make_unique<Prepared>();
    p->stmt = att->prepare(&s, tra, unsigned(text.size()), text.constData(), unsigned(dialect),
                           IStatement::PREPARE_PREFETCH_METADATA);
    p->outMeta = p->stmt->getOutputMetadata(&s);
    p->columns = describe(s, p->outMeta);
    return p;
}

// A prepared statement for `sql`: the kept one when there is one (`reusado`).
std::unique_ptr<Prepared> obtem(ThrowStatusWrapper &s, AttachmentState &a, ITransaction *tra, const QString &sql,
                                bool &reusado)
{
    const auto it = a.preparados.find(sql);
    if (it != a.preparados.end()) {
        std::unique_ptr<Prepared> p = std::move(it->second);
        a.preparados.erase(it);
        reusado = true;
        return p;
    }
    reusado = false;
    std::unique_ptr<Prepared> p = prepare(s, a.att, tra, sql, 3);
    // The text and the current generation are stamped on the statement, and devolve checks both
    // when it comes back.
    p->sql = sql;
    p->geracao = a.geracao;
    return p;
}

// Keeps a statement that ran to its end for the next run of the same text.
void devolve(AttachmentState &a, std::unique_ptr<Prepared> p)
{
    // Nothing is kept once the link is lost or the structure has changed since the prepare; the
    // statement is then freed as its unique_ptr goes.
    if (!p || a.lost || p->geracao != a.geracao)
        return;
    // At 256 entries the cache is emptied all at once rather than evicting one entry; try_emplace
    // keeps an existing entry for the same text, and the one given is then freed.
    if (a.preparados.size() >= MaxPreparados)
        a.preparados.clear();
    a.preparados.try_emplace(p->sql, std::move(p));
}

// A change of structure: what was prepared before may describe what is gone.
void esqueceEstrutura(AttachmentState &a)
{
    a.preparados.clear();
    // Statements still out in cursors carry the old generation, so devolve drops them when they
    // come back.
    ++a.geracao;
}

void requireActive(const std::shared_ptr<TransactionState> &d)
{
    // A default-made, committed or rolled-back transaction throws here before any call reaches the
    // API.
    if (!d || !d->tra)
        throw Error(QStringLiteral("A transação não está ativa."));
}

} // namespace

// ---------------------------------------------------------------- ResultSet

int ResultSet::columnIndex(const QString &name) const
{
    // Aliases are tried before field names, both without regard to case, so an alias wins over
    // another column's field of the same name; -1 when neither matches.
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).alias.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Value ResultSet::value(int row, const QString &column) const
{
    const int c = columnIndex(column);
    // An unknown column throws, while the row number is only checked by QVector::at.
    if (c < 0)
        throw Error(QStringLiteral("Campo \"%1\" não encontrado.").arg(column));
    return rows.at(row).at(c);
}

// ---------------------------------------------------------------- Cursor

Cursor::Cursor() = default;
Cursor::Cursor(Cursor &&) noexcept = default;
Cursor &Cursor::operator=(Cursor &&) noexcept = default;
Cursor::~Cursor() = default;

const QVector<Column> &Cursor::columns() const
{
    // A default-made or moved-from cursor answers with an empty column list.
    static const QVector<Column> none;
    return d ? d->columns : none;
}

namespace {

// The row (true) or the end (false) adianta() fetched, handed out once.
std::optional<bool> adiantada(const std::unique_ptr<CursorState> &d)
{
    if (!d || d->adiantado == 0)
        return std::nullopt;
    const bool linha = d->adiantado > 0;
    d->adiantado = 0;
    return linha;
}

} // namespace

bool CursorState::busca(ThrowStatusWrapper &s)
{
    // Fetches one row and decodes every column into current. At the end of the rows it finishes
    // the cursor, committing an owned transaction and giving the statement back to the cache.
    unsigned char *buf = reinterpret_cast<unsigned char *>(buffer.data());
    if (rs->fetchNext(&s, buf) != IStatus::RESULT_OK) {
        finish(true);
        return false;
    }
    posicoes(s);
    const auto &cols = prepared->columns;
    current.resize(cols.size());
    for (int i = 0; i < cols.size(); ++i) {
        const ISC_SHORT isNull = *reinterpret_cast<ISC_SHORT *>(buf + nullOffsets.at(i));
        // readValue opens each blob cell while the row is decoded, through the cursor's
        // transaction.
        current[i] = isNull ? Value::null() : readValue(s, tx->att->att, tx->tra, cols.at(i), buf + offsets.at(i));
    }
    return true;
}

bool Cursor::next()
{
    // A row read is a step of whatever long work reads it (it may be cancelled here).
    progresso::passo();
    // A row or end already fetched by adianta() is handed out first; next() fetches again only
    // after it.
    if (const auto a = adiantada(d))
        return *a;
    if (!d || d->finished)
        return false;
    // guardedOn marks the attachment lost when the fetch fails because the link broke.
    return guardedOn(&d->tx->att->lost, [&](ThrowStatusWrapper &s) { return d->busca(s); });
}

void Cursor::adianta()
{
    // Fetches one row ahead and remembers whether one came, so the statement reaches the server
    // now; calls repeated before next() or fetch() do nothing.
    if (!d || d->finished || d->adiantado != 0)
        return;
    d->adiantado = guardedOn(&d->tx->att->lost, [&](ThrowStatusWrapper &s) { return d->busca(s); }) ? 1 : -1;
}

const QVector<Value> &Cursor::values() const
{
    static const QVector<Value> none;
    return d ? d->current : none;
}

void Cursor::close()
{
    if (d)
        d->finish(true);
}

bool Cursor::fetch()
{
    // Leaves the row in the buffer undecoded for isNull, integer, cents and julianDay. Unlike
    // next(), it reuses one status for every row and does not fill values().
    progresso::passo();
    // The row open() fetched to learn of a broken link is still in the buffer.
    if (const auto a = adiantada(d))
        return *a;
    if (!d || d->finished)
        return false;
    if (!d->status)
        d->status = master()->getStatus();
    ThrowStatusWrapper s(d->status);
    try {
        if (d->rs->fetchNext(&s, d->buffer.data()) != IStatus::RESULT_OK) {
            d->finish(true);
            return false;
        }
        d->posicoes(s);
        return true;
    } catch (...) {
        d->relancaFalhaDaLeitura();
    }
}

namespace {

const unsigned char *campo(const std::unique_ptr<CursorState> &d, int column)
{
    // Each typed read checks that the cursor still stands on a row and that the column has a known
    // offset; after the last row finished is set, so any read throws.
    if (!d || d->finished || column < 0 || column >= d->offsets.size())
        throw Error(QStringLiteral("Não há a coluna %1 na linha lida.").arg(column + 1));
    return reinterpret_cast<const unsigned char *>(d->buffer.constData()) + d->offsets.at(column);
}

// The integer as stored (its scale not applied).
qint64 inteiroBruto(const Column &c, const unsigned char *p)
{
    // Only SHORT, LONG and INT64 are exact; any other type, such as a double or a date, throws
    // instead of being read as an integer.
    switch (c.sqlType) {
    case SQL_SHORT: {
        ISC_SHORT x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    default:
        throw Error(QStringLiteral("A coluna %1 não é um número exato.").arg(c.alias));
    }
}

} // namespace

// ---------------------------------------------------------------- RawRows

struct RawRows::Data
{
    // Keeps the server's message bytes for each row together with the cursor's offsets, and
    // decodes a cell only when value() asks for it.
    QVector<Column> columns;
    QVector<unsigned> offsets, nullOffsets;
    size_t length = 0;  // of one row's message
    int rows = 0;
    // Blocks of a fixed number of rows: the rows never move as more come.
    static constexpr int kPorBloco = 2048;
    std::vector<std::unique_ptr<unsigned char[]>> blocos;

    const unsigned char *linha(int r) const
    {
        // Row r lives in block r / 2048 at slot r % 2048: row 5000 is in block 2 at slot 904.
        return blocos[size_t(r / kPorBloco)].get() + size_t(r % kPorBloco) * length;
    }
    unsigned char *nova()
    {
        // The slot is handed out without being counted; rows grows only after a fetch filled it,
        // so the slot of the final, failed fetch stays unused.
        if (rows % kPorBloco == 0)
            blocos.push_back(std::make_unique<unsigned char[]>(length * kPorBloco));
        return blocos.back().get() + size_t(rows % kPorBloco) * length;
    }
};

RawRows::RawRows() = default;

int RawRows::size() const
{
    return d ? d->rows : 0;
}

const QVector<Column> &RawRows::columns() const
{
    static const QVector<Column> none;
    return d ? d->columns : none;
}

bool RawRows::isNull(int row, int column) const
{
    // Cells out of range, or asked with no data, read as null instead of throwing.
    if (!d || row < 0 || row >= d->rows || column < 0 || column >= d->columns.size())
        return true;
    ISC_SHORT n;
    std::memcpy(&n, d->linha(row) + d->nullOffsets.at(column), sizeof n);
    return n != 0;
}

Value RawRows::value(int row, int column) const
{
    if (isNull(row, column))
        return Value::null();
    // decodeValue has no BLOB case, which is why rawKeepable refuses cursors with blob or array
    // columns.
    return decodeValue(d->columns.at(column), d->linha(row) + d->offsets.at(column));
}

bool Cursor::rawKeepable() const
{
    if (!d)
        return false;
    for (const Column &c : d->columns)
        if (c.sqlType == SQL_BLOB || c.sqlType == SQL_ARRAY)
            return false;
    return true;
}

void Cursor::fetchAll(RawRows &rows)
{
    // Copies the message bytes of every remaining row into blocks, fetching straight into the next
    // free slot, then takes the offsets and finishes the cursor. guarda hands the data to rows on
    // every path, so rows is replaced even for an empty or finished cursor.
    auto data = std::make_shared<RawRows::Data>();
    if (d) {
        data->columns = d->columns;
        data->length = size_t(d->buffer.size());
    }
    const auto guarda = [&] {
        rows.d = std::move(data);
    };
    // A cursor with no output message, or none at all, gives an empty RawRows and is closed.
    if (!d || data->length == 0) {
        guarda();
        close();
        return;
    }
    // The row open() fetched to learn of a broken link is in the buffer.
    if (const auto a = adiantada(d)) {
        // adianta() already reached the end, and finish() ran then: there is nothing to copy, and
        // no offsets were asked.
        if (!*a) {
            guarda();
            return;
        }
        // The row fetched ahead is still in the buffer, so its bytes are copied as the first raw
        // row.
        std::memcpy(data->nova(), d->buffer.constData(), data->length);
        ++data->rows;
    }
    if (!d->finished) {
        if (!d->status)
            d->status = master()->getStatus();
        ThrowStatusWrapper s(d->status);
        try {
            for (;;) {
                progresso::passo();
                unsigned char *destino = data->nova();
                if (d->rs->fetchNext(&s, destino) != IStatus::RESULT_OK)
                    break;
                ++data->rows;
            }
            // Offsets are asked after the loop while prepared still exists, and only then does
            // finish() give the statement back to the cache.
            d->posicoes(s);
            d->finish(true);
        } catch (...) {
            d->relancaFalhaDaLeitura();
        }
    }
    data->offsets = d->offsets;
    data->nullOffsets = d->nullOffsets;
    guarda();
}

bool Cursor::isNull(int column) const
{
    // campo() does the range and state checks; the flag is read from the buffer fetch() filled.
    campo(d, column);
    ISC_SHORT n;
    std::memcpy(&n, d->buffer.constData() + d->nullOffsets.at(column), sizeof n);
    return n != 0;
}

qint64 Cursor::integer(int column) const
{
    const unsigned char *p = campo(d, column);
    const Column &c = d->prepared->columns.at(column);
    // The raw value is read before the null test, so a column that is not exact throws even when
    // the cell is null. With a scale, the value goes through cents and is then truncated: scale -2
    // holding 1999 gives 1999 cents, then 19.
    const qint64 v = inteiroBruto(c, p);
    if (isNull(column))
        return 0;
    // As Value::toInt: through cents.
    return c.scale == 0 ? v : scaleToCents(v, c.scale) / 100;
}

qint64 Cursor::cents(int column) const
{
    const unsigned char *p = campo(d, column);
    const Column &c = d->prepared->columns.at(column);
    const qint64 v = inteiroBruto(c, p);
    // A scale-0 column holding 7 gives 700 cents; a null gives 0.
    return isNull(column) ? 0 : scaleToCents(v, c.scale);
}

qint64 Cursor::julianDay(int column) const
{
    const unsigned char *p = campo(d, column);
    const Column &c = d->prepared->columns.at(column);
    // The type is checked before the null test, so a column that is not a date throws even when
    // the cell is null; a null date gives 0.
    if (c.sqlType != SQL_TYPE_DATE)
        throw Error(QStringLiteral("A coluna %1 não é uma data.").arg(c.alias));
    if (isNull(column))
        return 0;
    ISC_DATE x;
    std::memcpy(&x, p, sizeof x);
    // The engine counts days from 17/11/1858, Julian day 2400001.
    return qint64(x) + 2400001;
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction() = default;
Transaction::Transaction(Transaction &&) noexcept = default;
Transaction &Transaction::operator=(Transaction &&) noexcept = default;
Transaction::~Transaction() = default;

bool Transaction::isActive() const
{
    return d && d->tra;
}

namespace {

// Runs `f` on the statement kept for `sql` (prepared when not kept). A kept
// statement may predate another station's change of structure: a failed
// statement is undone, so one fresh try is safe and fails the same way when
// the fault is real.
template <typename F>
auto comPreparado(ThrowStatusWrapper &s, TransactionState &t, const QString &sql, F f)
{
    for (int tentativa = 0;; ++tentativa) {
        bool reusado = false;
        std::unique_ptr<Prepared> prepared = obtem(s, *t.att, t.tra, sql, reusado);
        try {
            return f(prepared);
        } catch (const FbException &) {
            // Only a kept statement is retried, and only once, never after the link broke; the
            // stale statement is freed as its unique_ptr leaves the try, and obtem then prepares a
            // fresh one.
            if (!reusado || tentativa > 0 || t.att->lost)
                throw;
        }
    }
}

} // namespace

qint64 Transaction::execute(const QString &sql, const Params &params)
{
    requireActive(d);
    // Runs any statement in the transaction and returns a count: the rows fetched for a SELECT,
    // the affected records for the rest. A DDL statement never goes back to the cache, and the
    // generation is raised so that every statement kept before it is dropped.
    return guardedOn(&d->att->lost, [&](ThrowStatusWrapper &s) {
        IAttachment *att = d->att->att;
        return comPreparado(s, *d, sql, [&](std::unique_ptr<Prepared> &prepared) {
            InputMessage in;
            bindParams(s, att, d->tra, prepared->stmt, params, in);
            const unsigned type = prepared->stmt->getType(&s);
            // What the read transaction has read stays in use by it: a
            // change of structure ends it first (the next read starts another).
            if (type == isc_info_sql_stmt_ddl)
                d->att->encerraLeitura();
            qint64 count = 0;
            if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
                IResultSet *rs = prepared->stmt->openCursor(&s, d->tra, in.meta.get(),
                                                            in.buffer.isEmpty() ? nullptr : in.buffer.data(),
                                                            prepared->outMeta, 0);
                QByteArray out(int(prepared->outMeta->getMessageLength(&s)), '\0');
                // The rows of a SELECT are fetched only to be counted; their values are not
                // decoded.
                while (rs->fetchNext(&s, out.data()) == IStatus::RESULT_OK)
                    ++count;
                rs->close(&s);
            } else {
                QByteArray out;
                IMessageMetadata *outMeta = nullptr;
                if (prepared->columns.size() > 0) {  // EXECUTE PROCEDURE, RETURNING
                    outMeta = prepared->outMeta;
                    out = QByteArray(int(outMeta->getMessageLength(&s)), '\0');
                }
                prepared->stmt->execute(&s, d->tra, in.meta.get(),
                                        in.buffer.isEmpty() ? nullptr : in.buffer.data(), outMeta,
                                        outMeta ? out.data() : nullptr);
                // For statements other than SELECT, the count is whatever getAffectedRecords
                // reports for them.
                count = qint64(prepared->stmt->getAffectedRecords(&s));
            }
            if (type == isc_info_sql_stmt_ddl)
                esqueceEstrutura(*d->att);
            else
                devolve(*d->att, std::move(prepared));
            return count;
        });
    });
}

QVector<Value> Transaction::executeReturning(const QString &sql, const Params &params)
{
    requireActive(d);
    // Executes once and decodes the single output message, blobs included; a statement without
    // output columns gives an empty vector.
    return guardedOn(&d->att->lost, [&](ThrowStatusWrapper &s) {
        IAttachment *att = d->att->att;
        return comPreparado(s, *d, sql, [&](std::unique_ptr<Prepared> &prepared) {
            InputMessage in;
            bindParams(s, att, d->tra, prepared->stmt, params, in);
            QVector<Value> linha;
            IMessageMetadata *outMeta = prepared->columns.isEmpty() ? nullptr : prepared->outMeta;
            QByteArray out(outMeta ? int(outMeta->getMessageLength(&s)) : 0, '\0');
            prepared->stmt->execute(&s, d->tra, in.meta.get(), in.buffer.isEmpty() ? nullptr : in.buffer.data(),
                                    outMeta, outMeta ? out.data() : nullptr);
            const auto *buf = reinterpret_cast<const unsigned char *>(out.constData());
            for (int i = 0; i < prepared->columns.size(); ++i) {
                const ISC_SHORT isNull =
                    *reinterpret_cast<const ISC_SHORT *>(buf + outMeta->getNullOffset(&s, unsigned(i)));
                linha.append(isNull ? Value::null()
                                    : readValue(s, att, d->tra, prepared->columns.at(i),
                                                buf + outMeta->getOffset(&s, unsigned(i))));
            }
            devolve(*d->att, std::move(prepared));
            return linha;
        });
    });
}

Cursor Transaction::open(const QString &sql, const Params &params)
{
    requireActive(d);
    Cursor c;
    c.d = std::make_unique<CursorState>();
    c.d->tx = d;
    // The cursor takes the prepared statement and holds it until finish(). When binding or opening
    // fails, the statement is dropped rather than returned, and comPreparado may retry with a
    // fresh prepare.
    guardedOn(&d->att->lost, [&](ThrowStatusWrapper &s) {
        IAttachment *att = d->att->att;
        comPreparado(s, *d, sql, [&](std::unique_ptr<Prepared> &prepared) {
            c.d->prepared = std::move(prepared);
            try {
                InputMessage in;
                bindParams(s, att, d->tra, c.d->prepared->stmt, params, in);
                c.d->rs = c.d->prepared->stmt->openCursor(&s, d->tra, in.meta.get(),
                                                          in.buffer.isEmpty() ? nullptr : in.buffer.data(),
                                                          c.d->prepared->outMeta, 0);
                c.d->buffer = QByteArray(int(c.d->prepared->outMeta->getMessageLength(&s)), '\0');
                c.d->columns = c.d->prepared->columns;
            } catch (const FbException &) {
                c.d->prepared.reset();
                throw;
            }
        });
    });
    return c;
}

ResultSet Transaction::select(const QString &sql, const Params &params)
{
    // Reads every row into memory through next(), blobs included; the cursor finishes itself at
    // the end of the rows.
    Cursor c = open(sql, params);
    ResultSet r;
    r.columns = c.columns();
    while (c.next())
        r.rows.append(c.values());
    return r;
}

void Transaction::commit()
{
    requireActive(d);
    // On the shared read transaction, commit only lets go of this handle; the transaction stays
    // open for the next read.
    if (d->compartilhada) {
        d->tra = nullptr;
        return;
    }
    ITransaction *t = d->tra;
    try {
        guardedOn(&d->att->lost, [&](ThrowStatusWrapper &s) { t->commit(&s); });
    } catch (const Error &e) {
        // A transaction whose link broke is gone on the server as well.
        if (e.isConnectionLost()) {
            d->tra = nullptr;
            t->release();
        }
        throw;
    }
    // tra is cleared only after a success, so a commit that failed for another reason leaves the
    // transaction active for a rollback.
    d->tra = nullptr;
}

void Transaction::rollback()
{
    // Does nothing on an inactive transaction. tra is cleared before the call, so after a failed
    // rollback the transaction is inactive and its handle released.
    if (!isActive())
        return;
    if (d->compartilhada) {
        d->tra = nullptr;
        return;
    }
    ITransaction *t = d->tra;
    d->tra = nullptr;
    try {
        guardedOn(&d->att->lost, [&](ThrowStatusWrapper &s) { t->rollback(&s); });
    } catch (const Error &e) {
        t->release();
        throw;
    }
}

// ---------------------------------------------------------------- Connection

struct Connection::PendingOpen
{
    // The worker writes only state and error; the Connection reads them after join() in waitOpen,
    // which orders the two.
    std::thread worker;
    std::shared_ptr<AttachmentState> state;
    std::exception_ptr error;
};

Connection::Connection() = default;

Connection::~Connection()
{
    // A background open is joined before closing, so the worker never outlives the PendingOpen it
    // writes into.
    waitOpen();
    close();
}

namespace {

IXpbBuilder *buildDpb(ThrowStatusWrapper &s, const ConnectParams &p, bool forCreate, int pageSize)
{
    // The role is left out when creating. Creating also sets the page size, the database character
    // set and dialect, and forced writes.
    IXpbBuilder *dpb = master()->getUtilInterface()->getXpbBuilder(&s, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&s, isc_dpb_user_name, p.user.toUtf8().constData());
    if (p.password)
        dpb->insertString(&s, isc_dpb_password, p.password->toUtf8().constData());
    if (!p.role.isEmpty() && !forCreate)
        dpb->insertString(&s, isc_dpb_sql_role_name, p.role.toUtf8().constData());
    dpb->insertString(&s, isc_dpb_lc_ctype, p.charset.toUtf8().constData());
    dpb->insertInt(&s, isc_dpb_sql_dialect, p.dialect);
    if (forCreate) {
        dpb->insertInt(&s, isc_dpb_page_size, pageSize);
        dpb->insertString(&s, isc_dpb_set_db_charset, p.charset.toUtf8().constData());
        dpb->insertInt(&s, isc_dpb_set_db_sql_dialect, p.dialect);
        dpb->insertInt(&s, isc_dpb_force_write, 1);
    }
    return dpb;
}

} // namespace

namespace {

std::shared_ptr<AttachmentState> attach(const ConnectParams &params)
{
    // The DPB and the provider are disposed on both paths; when the attach throws, the new
    // AttachmentState goes away with the exception, holding no attachment.
    auto state = std::make_shared<AttachmentState>();
    guarded([&](ThrowStatusWrapper &s) {
        IXpbBuilder *dpb = buildDpb(s, params, false, 0);
        IProvider *prov = master()->getDispatcher();
        try {
            const QByteArray path = params.database.toUtf8();
            state->att = prov->attachDatabase(&s, path.constData(), dpb->getBufferLength(&s), dpb->getBuffer(&s));
        } catch (...) {
            dpb->dispose();
            prov->release();
            throw;
        }
        dpb->dispose();
        prov->release();
    });
    return state;
}

} // namespace

void Connection::open(const ConnectParams &params)
{
    // This open replaces one still under way in the background.
    waitOpen();
    m_openError = nullptr;
    const bool wasLost = isLost();
    close();
    // The lost flag carries over a reopen of the same database only; when the attach fails for a
    // broken link it is set, so the next begin() tries again.
    m_lost = wasLost && params.database == m_params.database;
    m_params = params;
    try {
        m_att = attach(params);
    } catch (const Error &e) {
        // A server out of reach now may answer later: the next begin() tries again.
        if (e.isConnectionLost())
            m_lost = true;
        throw;
    }
    m_lost = false;
}

void Connection::openInBackground(const ConnectParams &params, std::function<void()> done)
{
    // Attaches on a worker thread; done runs on that thread once the attach has ended either way.
    // waitOpen collects the result, and isOpen, isLost, close and finishOpen call it first.
    waitOpen();
    m_openError = nullptr;
    close();
    m_params = params;
    m_pending = std::make_unique<PendingOpen>();
    PendingOpen *p = m_pending.get();
    p->worker = std::thread([p, params, done = std::move(done)] {
        try {
            p->state = attach(params);
        } catch (...) {
            p->error = std::current_exception();
        }
        if (done)
            done();
    });
}

void Connection::waitOpen()
{
    // Joins the worker and installs its result without throwing. A failed open keeps its error for
    // finishOpen and sets m_lost when the failure was a broken link.
    if (!m_pending)
        return;
    const std::unique_ptr<PendingOpen> p = std::move(m_pending);
    p->worker.join();
    m_att = std::move(p->state);
    m_openError = p->error;
    if (m_openError) {
        try {
            std::rethrow_exception(m_openError);
        } catch (const Error &e) {
            m_lost = e.isConnectionLost();
        } catch (...) {
        }
    }
}

void Connection::finishOpen()
{
    waitOpen();
    if (const std::exception_ptr e = std::exchange(m_openError, nullptr))
        std::rethrow_exception(e);
}

void Connection::close()
{
    waitOpen();
    m_att.reset();
    m_lost = false;
}

bool Connection::isOpen() const
{
    // Asking is using: a background open is finished first.
    const_cast<Connection *>(this)->waitOpen();
    return m_att && m_att->att;
}

void Connection::cancelaOperacao()
{
    // Works on a copy of m_att so the attachment stays alive during the call; fb_cancel_raise
    // makes the request under way fail with a cancel error. CheckStatusWrapper does not throw, so
    // a failed cancel passes silently.
    const std::shared_ptr<AttachmentState> a = m_att;
    if (!a || !a->att)
        return;
    IStatus *st = master()->getStatus();
    CheckStatusWrapper s(st);
    a->att->cancelOperation(&s, fb_cancel_raise);
    st->dispose();
}

bool Connection::isLost() const
{
    const_cast<Connection *>(this)->waitOpen();
    return m_lost || (m_att && m_att->lost);
}

void Connection::reconnect()
{
    // Forces a new attachment. Setting m_lost first makes open() keep the connection marked lost
    // when the attach fails again. A session statement, when one is defined, runs on the new
    // attachment, and adianta() makes it reach the server.
    const ConnectParams params = m_params;
    m_att.reset();
    m_lost = true;
    open(params);
    if (!m_sessao.isEmpty()) {
        Transaction t = leitura();
        Cursor c = t.open(m_sessao, m_sessaoParams);
        c.adianta();
    }
}

std::shared_ptr<void> Connection::guardado(const QString &chave) const
{
    // Kept values live in the AttachmentState, so a reconnect or close loses them; nothing is
    // found or kept while the connection is closed, and guarda erases the key when given a null
    // value.
    if (!isOpen())
        return {};
    const auto i = m_att->guardados.find(chave);
    return i == m_att->guardados.end() ? std::shared_ptr<void>() : i->second;
}

void Connection::guarda(const QString &chave, std::shared_ptr<void> valor)
{
    if (!isOpen())
        return;
    if (valor)
        m_att->guardados[chave] = std::move(valor);
    else
        m_att->guardados.erase(chave);
}

void Connection::defineSessao(const QString &sql, const Params &params)
{
    // Runs the statement now and remembers it, so reconnect() runs it again on each new
    // attachment; an empty text clears it.
    m_sessao = sql;
    m_sessaoParams = params;
    if (!sql.isEmpty())
        select(sql, params);
}

Transaction Connection::begin(bool readOnly)
{
    // Reconnects before starting when the link is already known to be broken. A start that fails
    // with a lost link reconnects once more and tries again, and a second failure propagates.
    if (isLost())
        reconnect();
    if (!isOpen())
        throw Error(QStringLiteral("A conexão com o banco de dados não está aberta."));
    try {
        return startTransaction(readOnly);
    } catch (const Error &e) {
        if (!e.isConnectionLost())
            throw;
    }
    // The link broke while nothing was under way (the server was restarted,
    // the network cut for a moment): nothing is lost by opening it again.
    reconnect();
    return startTransaction(readOnly);
}

Transaction Connection::startTransaction(bool readOnly)
{
    Transaction t;
    t.d = std::make_shared<TransactionState>();
    t.d->att = m_att;
    // Every transaction is read committed with record versions and waits on locks; only read or
    // write differs. The builder is disposed whether the start succeeds or not.
    guardedOn(&m_att->lost, [&](ThrowStatusWrapper &s) {
        IXpbBuilder *tpb = master()->getUtilInterface()->getXpbBuilder(&s, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&s, readOnly ? isc_tpb_read : isc_tpb_write);
        tpb->insertTag(&s, isc_tpb_read_committed);
        tpb->insertTag(&s, isc_tpb_rec_version);
        tpb->insertTag(&s, isc_tpb_wait);
        try {
            t.d->tra = m_att->att->startTransaction(&s, tpb->getBufferLength(&s), tpb->getBuffer(&s));
        } catch (...) {
            tpb->dispose();
            throw;
        }
        tpb->dispose();
    });
    return t;
}

qint64 Connection::execute(const QString &sql, const Params &params)
{
    Transaction t = begin();
    const qint64 n = t.execute(sql, params);
    t.commit();
    return n;
}

Transaction Connection::leitura()
{
    if (isLost())
        reconnect();
    if (!isOpen())
        throw Error(QStringLiteral("A conexão com o banco de dados não está aberta."));
    // Starts the shared read-only transaction on first use and moves its handle into the
    // attachment, clearing it in the temporary Transaction so that its destructor does not roll it
    // back. Each caller gets a Transaction marked compartilhada over the same handle.
    if (!m_att->leitura) {
        Transaction nova = startTransaction(true);
        m_att->leitura = nova.d->tra;
        nova.d->tra = nullptr;
    }
    Transaction t;
    t.d = std::make_shared<TransactionState>();
    t.d->att = m_att;
    t.d->tra = m_att->leitura;
    t.d->compartilhada = true;
    return t;
}

ResultSet Connection::select(const QString &sql, const Params &params)
{
    Cursor c = open(sql, params);
    ResultSet r;
    r.columns = c.columns();
    while (c.next())
        r.rows.append(c.values());
    return r;
}

Cursor Connection::open(const QString &sql, const Params &params)
{
    for (int tentativa = 0;; ++tentativa) {
        try {
            Transaction t = leitura();
            Cursor c = t.open(sql, params);
            // The statement goes to the server with its first fetch: fetched
            // here, a link that broke while nothing was under way shows now,
            // and a read changes nothing, so it is read again on a new
            // attachment as begin() does for the other statements.
            c.adianta();
            return c;
        } catch (const Error &e) {
            // Retries once, and only when the first try failed for a lost link and the connection
            // now knows it is lost.
            if (tentativa > 0 || !e.isConnectionLost() || !isLost())
                throw;
        }
        reconnect();
    }
}

void Connection::prepara(const QStringList &sqls)
{
    // Texts already kept are skipped; the rest are prepared in the read transaction and handed to
    // devolve, which clears a full cache and keeps nothing after a lost link.
    Transaction t = leitura();
    guardedOn(&m_att->lost, [&](ThrowStatusWrapper &s) {
        for (const QString &sql : sqls) {
            if (m_att->preparados.count(sql))
                continue;
            std::unique_ptr<Prepared> p = prepare(s, m_att->att, t.d->tra, sql, 3);
            p->sql = sql;
            p->geracao = m_att->geracao;
            devolve(*m_att, std::move(p));
        }
    });
}

void Connection::createDatabase(const ConnectParams &params, int pageSize)
{
    // Creates the database file with the creation DPB and detaches at once; the connection's own
    // attachment is not touched.
    guarded([&](ThrowStatusWrapper &s) {
        IXpbBuilder *dpb = buildDpb(s, params, true, pageSize);
        IProvider *prov = master()->getDispatcher();
        IAttachment *att = nullptr;
        try {
            const QByteArray path = params.database.toUtf8();
            att = prov->createDatabase(&s, path.constData(), dpb->getBufferLength(&s), dpb->getBuffer(&s));
        } catch (...) {
            dpb->dispose();
            prov->release();
            throw;
        }
        dpb->dispose();
        prov->release();
        att->detach(&s);
    });
}

void Connection::dropDatabase()
{
    if (!isOpen())
        return;
    // The read transaction is committed before the drop. Only after the drop succeeds is att
    // cleared, so the AttachmentState destructor does not detach a dropped database, while a
    // failed drop leaves the attachment as it was.
    m_att->encerraLeitura();
    guarded([&](ThrowStatusWrapper &s) { m_att->att->dropDatabase(&s); });
    m_att->att = nullptr;
    m_att.reset();
}

} // namespace fb

// Statements prepared once, messages filled in place over the statements' own metadata, the
// attachment in WIN1252 as the module's: nothing but the client's own calls.
#include "engine_references.h"

#include "firebird/client_p.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>
#include <cstring>
#include <map>
#include <optional>

namespace bench {
namespace {

using fb::client::Ref;
using fb::client::Status;

// Measures two ways of importing lines: a count and an insert per line, or one EXECUTE BLOCK per
// batch. Both go through timed(), which attaches, calls back with a transaction and a range of
// lines, commits, and detaches. The callbacks prepare on their first use, since that needs the
// attachment and a transaction, and keep statements and messages for later batches. Values are
// written by position into Message buffers, so the marker order in the SQL and the order of the
// binding calls have to change together.
Firebird::IAttachment* attach(const ReferenceConnection& connection) {
    Status status;
    Firebird::IXpbBuilder* dpb = fb::client::util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, connection.user.toUtf8().constData());
    if (!connection.password.isEmpty())
        dpb->insertString(&status, isc_dpb_password, connection.password.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_lc_ctype, "WIN1252");
    Ref<Firebird::IProvider> provider(fb::client::master()->getDispatcher());
    Firebird::IAttachment* attachment = provider->attachDatabase(
        &status, connection.database.toUtf8().constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    dpb->dispose();
    return attachment;
}

// A message over a statement's input or output metadata, its values written or read in place.
class Message {
public:
    // The lowest bit of a type marks it as nullable; clearing it turns 449 into 448, SQL_VARYING,
    // so later comparisons need one constant.
    explicit Message(Firebird::IMessageMetadata* metadata) : metadata_(metadata) {
        Status status;
        buffer_.assign(metadata->getMessageLength(&status), 0);
        for (unsigned i = 0, count = metadata->getCount(&status); i < count; ++i)
            slots_.push_back({metadata->getOffset(&status, i), metadata->getNullOffset(&status, i),
                              metadata->getType(&status, i) & ~1u, metadata->getLength(&status, i)});
    }

    // A VARYING value is a two-byte length followed by the bytes; a CHAR has no length and is
    // filled with spaces, "AB" in four bytes becoming "AB" and two spaces.
    void text(unsigned i, const QString& value) {
        const Slot& slot = slots_[i];
        // One byte per character, as in WIN1252 for the accented letters. The cut to the slot's
        // length keeps the copy from running into the next value.
        const QByteArray bytes = value.toLatin1().left(int(slot.length));
        notNull(slot);
        unsigned char* at = buffer_.data() + slot.offset;
        if (slot.type == SQL_VARYING) {
            const ISC_USHORT length = ISC_USHORT(bytes.size());
            std::memcpy(at, &length, sizeof length);
            std::memcpy(at + sizeof length, bytes.constData(), size_t(bytes.size()));
        } else {
            std::memset(at, ' ', slot.length);
            std::memcpy(at, bytes.constData(), size_t(bytes.size()));
        }
    }
    void date(unsigned i, const QDate& value) {
        const ISC_DATE encoded =
            fb::client::util()->encodeDate(unsigned(value.year()), unsigned(value.month()), unsigned(value.day()));
        put(i, encoded);
    }
    // The eight bytes of the double go in as they are, so the parameter has to be DOUBLE PRECISION
    // in the metadata.
    void number(unsigned i, double value) { put(i, value); }
    // COUNT(*) is a 64-bit integer in dialect 3; any other type is read as a 32-bit one.
    qint64 integer(unsigned i) const {
        qint64 value = 0;
        if (slots_[i].type == SQL_INT64) std::memcpy(&value, buffer_.data() + slots_[i].offset, sizeof value);
        else value = *reinterpret_cast<const ISC_LONG*>(buffer_.data() + slots_[i].offset);
        return value;
    }
    // For VARYING slots only, as the first two bytes are taken for the length. The null flag is
    // not looked at.
    QByteArray varying(unsigned i) const {
        ISC_USHORT length = 0;
        std::memcpy(&length, buffer_.data() + slots_[i].offset, sizeof length);
        return QByteArray(reinterpret_cast<const char*>(buffer_.data() + slots_[i].offset + sizeof length), length);
    }

    Firebird::IMessageMetadata* metadata() const { return metadata_.get(); }
    unsigned char* data() { return buffer_.data(); }

private:
    // Both offsets are in bytes from the start of the buffer.
    struct Slot {
        unsigned offset, nullOffset, type, length;
    };
    // T has to be exactly the slot's type: its size is copied without a check against the slot's
    // length.
    template <class T>
    void put(unsigned i, T value) {
        notNull(slots_[i]);
        std::memcpy(buffer_.data() + slots_[i].offset, &value, sizeof value);
    }
    // The null indicator is a short in which 0 means a value is present and -1 means NULL.
    void notNull(const Slot& slot) {
        const short present = 0;
        std::memcpy(buffer_.data() + slot.nullOffset, &present, sizeof present);
    }

    Ref<Firebird::IMessageMetadata> metadata_;
    std::vector<unsigned char> buffer_;
    std::vector<Slot> slots_;
};

// The eight values in the order the count takes them, from `first`.
void bindCount(Message& message, unsigned first, const ReferenceLine& line) {
    // Follows the markers of kCondition, where VALOR comes last. `first` is 0 for a single line
    // and a multiple of 8 inside a block.
    message.date(first, line.date);
    message.text(first + 1, line.ago);
    message.text(first + 2, line.documento);
    message.text(first + 3, line.historico);
    message.text(first + 4, line.situacao);
    message.text(first + 5, line.ag);
    message.text(first + 6, line.conta);
    message.number(first + 7, line.valor);
}

// Each %1 followed by a letter is a placeholder with two uses: perLineReference() replaces the
// whole of it with "?", while blockReference() fills %1 with ":", so that %1D becomes the variable
// :D.
const char* const kCondition =
    "(DATA = %1D) AND (AGO = %1O) AND (DOCUMENTO = %1C) AND (HISTORICO = %1H) AND (SITUACAO = %1S) AND (AG = %1A) "
    "AND (CONTA = %1N) AND (VALOR = %1V)";

// The caller owns the statement. Latin-1 sends the \xC3 of the literals as one byte, which is Ã in
// the attachment's WIN1252.
Firebird::IStatement* prepare(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                              const QString& sql) {
    Status status;
    const QByteArray text = sql.toLatin1();
    return attachment->prepare(&status, transaction, unsigned(text.size()), text.constData(), SQL_DIALECT_V6,
                               Firebird::IStatement::PREPARE_PREFETCH_METADATA);
}

// Lines per transaction, and so per block: 250 lines make batches of 100, 100 and 50.
constexpr int kBatch = 100;

// A transaction per batch of lines, committed at its end; the seconds of the whole.
template <class Batch>
double timed(const ReferenceConnection& connection, const std::vector<ReferenceLine>& lines, const Batch& batch) {
    QElapsedTimer timer;
    // Started before attaching, so connecting and preparing count in the result.
    timer.start();
    Status status;
    Ref<Firebird::IAttachment> attachment(attach(connection));
    for (size_t from = 0; from < lines.size(); from += kBatch) {
        Firebird::ITransaction* transaction = attachment->startTransaction(&status, 0, nullptr);
        // The range is half open, [from, to), and the last batch may be shorter.
        batch(attachment.get(), transaction, from, std::min(lines.size(), from + kBatch));
        transaction->commit(&status);  // releases it
    }
    attachment->detach(&status);
    // A successful detach has already released the object; the Ref gives it up so that it is not
    // released twice.
    attachment.release();
    return double(timer.nsecsElapsed()) / 1e9;
}

}  // namespace

// The count runs in the transaction that inserts, so a line repeated in the input finds its first
// copy and is skipped, even within one batch.
double perLineReference(const ReferenceConnection& connection, const std::vector<ReferenceLine>& lines) {
    std::optional<Ref<Firebird::IStatement>> count, insert;
    std::optional<Message> countIn, countOut, insertIn;
    const double seconds = timed(
        connection, lines,
        [&](Firebird::IAttachment* attachment, Firebird::ITransaction* transaction, size_t from, size_t to) {
            Status status;
            // True in the first batch only; later transactions run the same prepared statements.
            if (!count) {
                count.emplace(
                    prepare(attachment, transaction,
                            QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE ") +
                                QString::fromLatin1(kCondition)
                                    .replace(QRegularExpression(QStringLiteral("%1[A-Z]")), QStringLiteral("?"))));
                insert.emplace(prepare(attachment, transaction,
                                       QStringLiteral("INSERT INTO EXTRATOS(DATA, AGO, DOCUMENTO, HISTORICO, VALOR, "
                                                      "SITUACAO, LOCALIZADO, AG, CONTA) VALUES(?, ?, ?, ?, ?, ?, ") +
                                           QString::fromLatin1("'N\xC3O'") + QStringLiteral(", ?, ?)")));
                countIn.emplace((*count)->getInputMetadata(&status));
                countOut.emplace((*count)->getOutputMetadata(&status));
                insertIn.emplace((*insert)->getInputMetadata(&status));
            }
            for (size_t i = from; i < to; ++i) {
                const ReferenceLine& line = lines[i];
                bindCount(*countIn, 0, line);
                (*count)->execute(&status, transaction, countIn->metadata(), countIn->data(), countOut->metadata(),
                                  countOut->data());
                if (countOut->integer(0) > 0) continue;
                // The INSERT has VALOR in fifth place, so bindCount() cannot fill this message.
                // LOCALIZADO is a literal in the SQL and takes no marker.
                insertIn->date(0, line.date);
                insertIn->text(1, line.ago);
                insertIn->text(2, line.documento);
                insertIn->text(3, line.historico);
                insertIn->number(4, line.valor);
                insertIn->text(5, line.situacao);
                insertIn->text(6, line.ag);
                insertIn->text(7, line.conta);
                (*insert)->execute(&status, transaction, insertIn->metadata(), insertIn->data(), nullptr, nullptr);
            }
        });
    return seconds;
}

// The client sends a batch's values in one message and gets one row back; the loop over the lines
// is unrolled into the block's text.
double blockReference(const ReferenceConnection& connection, const std::vector<ReferenceLine>& lines) {
    struct Block {
        Ref<Firebird::IStatement> statement;
        std::optional<Message> in, out;
    };
    // Keyed by the number of lines, because the SQL has a parameter for each value of each line. A
    // run needs two entries at most: the full batch and a shorter last one.
    std::map<size_t, Block> blocks;
    // Numbers the variables by line: for two lines the header declares D0 to V0 and D1 to V1, and
    // the body calls PUT once with each set.
    const auto blockSql = [](size_t size) {
        // The order is shared by the header's markers, the arguments of PUT and bindCount();
        // moving a pair here alone would bind values to the wrong columns.
        static const char* const kValues[][2] = {{"D", "DATA"},      {"O", "AGO"},      {"C", "DOCUMENTO"},
                                                 {"H", "HISTORICO"}, {"S", "SITUACAO"}, {"A", "AG"},
                                                 {"N", "CONTA"},     {"V", "VALOR"}};
        QStringList header, calls, parameters;
        for (const auto& [variable, column] : kValues)
            parameters
                << QStringLiteral("%1 TYPE OF COLUMN EXTRATOS.%2").arg(QLatin1String(variable), QLatin1String(column));
        for (size_t i = 0; i < size; ++i) {
            QStringList declared, arguments;
            for (const auto& [variable, column] : kValues) {
                declared << QStringLiteral("%1%2 TYPE OF COLUMN EXTRATOS.%3 = ?")
                                .arg(QLatin1String(variable))
                                .arg(i)
                                .arg(QLatin1String(column));
                arguments << QLatin1String(variable) + QString::number(i);
            }
            header << declared.join(u',');
            calls << QStringLiteral("STORED = STORED || PUT(%1);").arg(arguments.join(u','));
        }
        // STORED gets one character per line, hence VARCHAR of the size: three lines of which the
        // second was already there answer "101". SUSPEND is what returns it as a row.
        return QStringLiteral("EXECUTE BLOCK (%1) RETURNS (STORED VARCHAR(%2)) AS\n").arg(header.join(u',')).arg(size) +
               QStringLiteral("DECLARE FUNCTION PUT(%1) RETURNS CHAR(1) AS\nBEGIN\n").arg(parameters.join(u',')) +
               QStringLiteral("  IF ((SELECT COUNT(*) FROM EXTRATOS WHERE %1) > 0) THEN RETURN '0';\n")
                   .arg(QString::fromLatin1(kCondition).arg(QStringLiteral(":"))) +
               QStringLiteral(
                   "  INSERT INTO EXTRATOS(DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, "
                   "CONTA) VALUES(:D, :O, :C, :H, :V, :S, 'N\xC3O', :A, :N);\n") +
               QStringLiteral("  RETURN '1';\nEND\nBEGIN\nSTORED = '';\n%1\nSUSPEND;\nEND").arg(calls.join(u'\n'));
    };
    size_t stored = 0;
    const double seconds =
        timed(connection, lines,
              [&](Firebird::IAttachment* attachment, Firebird::ITransaction* transaction, size_t from, size_t to) {
                  Status status;
                  Block& block = blocks[to - from];
                  if (!block.statement) {
                      block.statement.reset(prepare(attachment, transaction, blockSql(to - from)));
                      block.in.emplace(block.statement->getInputMetadata(&status));
                      block.out.emplace(block.statement->getOutputMetadata(&status));
                  }
                  // Eight slots per line: the fourth line of a batch starts at slot 24.
                  for (size_t i = from; i < to; ++i) bindCount(*block.in, unsigned((i - from) * 8), lines[i]);
                  Ref<Firebird::IResultSet> cursor(block.statement->openCursor(
                      &status, transaction, block.in->metadata(), block.in->data(), block.out->metadata(), 0));
                  if (cursor->fetchNext(&status, block.out->data()) == Firebird::IStatus::RESULT_OK)
                      stored += size_t(block.out->varying(0).count('1'));
                  // Closed before returning, since timed() commits the transaction next.
                  cursor->close(&status);
                  cursor.release();
              });
    // The answer is used, as the module's is.
    return stored <= lines.size() ? seconds : -1;
}

}  // namespace bench

// The import's recorded entries are read grouped by their values; each group is compared with
// the rows of the table that hold those values.
#include "import/import_undo.h"

#include "firebird/query.h"
#include "firebird/transaction.h"
#include "import/account_locks.h"
#include "import/import_history.h"
#include "platform/formatting.h"
#include "store/statement_domain.h"
#include "store/statement_sql.h"

#include <map>

namespace importer {
namespace {

// Works out what became of the entries an import recorded, and removes those still as it wrote
// them. The recorded lines are folded into groups of equal values, and groupState weighs each
// group's occurrences against the matching rows of EXTRATOS. importEntriesState stops at that
// reading; undoImport repeats it under locks, deletes by its counts and marks the import undone in
// the same transaction. The functions at the end only word the results. The column list here
// serves both the count and the delete, so both address the same rows.
const QStringList kValueColumns{QStringLiteral("DATA"),      QStringLiteral("AGO"),      QStringLiteral("DOCUMENTO"),
                                QStringLiteral("HISTORICO"), QStringLiteral("SITUACAO"), QStringLiteral("AG"),
                                QStringLiteral("CONTA"),     QStringLiteral("VALOR")};

// An entry's values as the history recorded them, with the occurrences of the import.
struct Group {
    StatementEntry entry;
    std::vector<int> occurrences;
};

// Each name is X plus a column of kValueColumns. A column added to or dropped from one list must
// change in the other too, or the condition and its values no longer match.
store::SqlBindings valueBindings(const StatementEntry& entry) {
    return {{QStringLiteral("XDATA"), entry.data},           {QStringLiteral("XAGO"), entry.ago},
            {QStringLiteral("XDOCUMENTO"), entry.documento}, {QStringLiteral("XHISTORICO"), entry.historico},
            {QStringLiteral("XSITUACAO"), entry.situacao},   {QStringLiteral("XAG"), entry.ag},
            {QStringLiteral("XCONTA"), entry.conta},         {QStringLiteral("XVALOR"), entry.valor}};
}

// As the import wrote it: unlocated, without a note.
QString unchangedCondition() {
    // A null note counts as an empty one. The count and the delete share this text, so a row
    // counted as unchanged is one the delete may take.
    return QStringLiteral("(LOCALIZADO = '%1') AND (COALESCE(OBS, '') = '')").arg(store::located::kNo);
}

// Equal values in one group, whatever order the entries were stored in.
std::vector<Group> recordedGroups(fb::Query& general, qint64 importId) {
    // Groups stand in the order their values first appear, which is also the order of the kept
    // entries shown to the clerk. Lines A, B, A give two groups: A with two occurrences, then B
    // with one.
    return store::readStatement(
        general,
        {QStringLiteral(
            "SELECT LANCAMENTOS FROM EXTRATO_IMPORTACAO_LANCAMENTOS WHERE (IMPORTACAO = :XID) ORDER BY PARTE")},
        {{QStringLiteral("XID"), importId}}, [](fb::Query& rows) {
            std::vector<Group> groups;
            std::map<QString, size_t> index;
            for (; !rows.eof(); rows.next()) {
                for (const QString& line : rows.field(QStringLiteral("LANCAMENTOS")).asString().split(u'\n')) {
                    const auto recorded = parseRecordedEntry(line);
                    // A line that cannot be parsed joins no group, so it is missing from every
                    // count, the recorded total included.
                    if (!recorded) continue;
                    // The line without its occurrence: the entry's values.
                    const QString values = line.section(u'\t', 1);
                    // groups.size() is the position the new group is about to get, so the
                    // push_back must follow directly for the index to stay right. For values
                    // already known, try_emplace leaves the stored position alone.
                    auto [at, added] = index.try_emplace(values, groups.size());
                    if (added) groups.push_back({recorded->first, {}});
                    groups[at->second].occurrences.push_back(recorded->second);
                }
            }
            return groups;
        });
}

QString entryLine(const StatementEntry& entry) {
    return QStringLiteral("%1  %2  %3  %4")
        .arg(platform::formatShortDate(entry.data), entry.documento.trimmed(), entry.historico.trimmed(),
             platform::formatAmount(entry.valor));
}

// The four counts add up to the group's number of occurrences: each recorded entry falls under
// exactly one of them.
struct GroupState {
    int unchanged = 0;  // to remove
    int located = 0;
    int noted = 0;
    int missing = 0;
};

GroupState groupState(fb::Query& general, const Group& group) {
    // An aggregate without GROUP BY yields one row even when nothing matches; TOTAL is then 0 and
    // every occurrence ends up missing.
    const QStringList sql =
        QStringList{QStringLiteral("SELECT COUNT(*) AS TOTAL,"),
                    QStringLiteral("  SUM(IIF(%1, 1, 0)) AS UNCHANGED,").arg(unchangedCondition()),
                    QStringLiteral("  SUM(IIF(LOCALIZADO = '%1', 1, 0)) AS LOCATED").arg(store::located::kYes),
                    QStringLiteral("FROM EXTRATOS WHERE")} +
        store::equalityCondition(kValueColumns);
    return store::readStatement(general, sql, valueBindings(group.entry), [&group](fb::Query& row) {
        const int total = int(row.field(QStringLiteral("TOTAL")).asInteger());
        const int unchanged = int(row.field(QStringLiteral("UNCHANGED")).asInteger());
        const int located = int(row.field(QStringLiteral("LOCATED")).asInteger());
        int there = 0;
        // Occurrence n needs at least n rows in the table. With occurrences 2 and 3 recorded and 2
        // rows left, occurrence 2 is still there and 3 is missing.
        for (int occurrence : group.occurrences)
            if (occurrence <= total) ++there;
        GroupState state;
        state.missing = int(group.occurrences.size()) - there;
        // Equal rows do not say which import wrote them, so the rows are shared out by number:
        // unchanged ones first, then located, and the rest as noted. With 3 there, 1 unchanged and
        // 1 located, the result is 1, 1 and 1. The cap at `there` keeps an undo from removing more
        // than this import stored, even when twins from other imports are unchanged too.
        state.unchanged = std::min(there, unchanged);
        const int kept = there - state.unchanged;
        state.located = std::min(kept, located);
        state.noted = kept - state.located;
        return state;
    });
}

// `groups` may be null when only the totals matter; the undo passes a vector because its deletes
// need the count of each group.
ImportEntriesState readState(fb::Query& general, const std::vector<Group>& recorded,
                             std::vector<std::pair<Group, GroupState>>* groups) {
    ImportEntriesState state;
    for (const Group& group : recorded) {
        const GroupState found = groupState(general, group);
        state.recorded += int(group.occurrences.size());
        state.unchanged += found.unchanged;
        state.located += found.located;
        state.noted += found.noted;
        state.missing += found.missing;
        // Twins share one text, so the line is repeated once for each entry kept.
        for (int i = 0; i < found.located + found.noted; ++i) state.kept << entryLine(group.entry);
        if (groups) groups->push_back({group, found});
    }
    return state;
}

// Zero takes the plural form, as any count but 1 does.
QString plural(int count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(count == 1 ? one : many));
}

}  // namespace

// Does not restart the transaction, so the answer is as fresh as the snapshot `general` already
// has. It takes no locks and writes nothing.
ImportEntriesState importEntriesState(fb::Query& general, qint64 importId) {
    return readState(general, recordedGroups(general, importId), nullptr);
}

UndoResult undoImport(fb::Query& general, qint64 importId) {
    fb::Transaction& transaction = general.transaction();
    // Imports of its accounts wait until the undo has ended, and it sees what they committed
    // before: its own snapshot starts once it holds their turns, which go when it returns.
    fb::Transaction turnsHeld(general.database());
    // The turns live in a transaction of their own because `general`'s is restarted below while
    // they must stay held. Being declared after turnsHeld, this object is destroyed before it.
    AccountLocks turns(general.database(), turnsHeld);
    // The first restart is for reading which entries were recorded, since their accounts decide
    // which turns to take.
    transaction.restart();
    const std::vector<Group> recorded = recordedGroups(general, importId);
    // Where present() is false no turns are taken, and the lock on the import's row is the one the
    // undo still holds.
    if (turns.present())
        for (const Group& group : recorded) turns.take(group.entry);
    // The second restart must come after the turns are taken. An import that committed while this
    // one waited would otherwise be outside the snapshot, and its twins would be left out of the
    // counts.
    transaction.restart();
    try {
        // The row lock makes a second undo at the same time wait, then fail as a concurrent change.
        const QString how = store::readStatement(
            general, {QStringLiteral("SELECT SITUACAO FROM EXTRATO_IMPORTACOES WHERE ID = :XID WITH LOCK")},
            {{QStringLiteral("XID"), importId}}, [](fb::Query& row) {
                return row.first() ? row.field(QStringLiteral("SITUACAO")).asString().trimmed() : QString();
            });
        UndoResult result;
        // Returns with `done` false and all counts zero; the rollback lets go of the row lock
        // taken by the query above.
        if (how == outcome::kUndone) {
            transaction.rollback();
            return result;
        }
        std::vector<std::pair<Group, GroupState>> groups;
        // Counted after the row lock and in the transaction that deletes, so the figures reported
        // are those the deletes below work from.
        result.state = readState(general, recorded, &groups);
        // Each delete is limited to the group's own count. If 3 unchanged twins are in the table
        // and this import accounts for 1 of them, ROWS 1 leaves the other two.
        for (const auto& [group, found] : groups) {
            if (found.unchanged == 0) continue;
            // The newest rows of those values go: the later import's twins are the later rows.
            store::setStatement(
                general,
                QStringList{QStringLiteral("DELETE FROM EXTRATOS WHERE")} + store::equalityCondition(kValueColumns) +
                    QStringList{QStringLiteral("AND ") + unchangedCondition(),
                                QStringLiteral("ORDER BY RDB$DB_KEY DESC ROWS :XLINHAS")},
                valueBindings(group.entry) + store::SqlBindings{{QStringLiteral("XLINHAS"), found.unchanged}});
            general.execSql();
        }
        // The mark and the deletes commit together, so an import is never shown as undone with its
        // entries still there, nor the reverse. REMOVIDOS takes the number removed, not the number
        // recorded.
        store::setStatement(
            general,
            {QStringLiteral("UPDATE EXTRATO_IMPORTACOES SET SITUACAO = :XSITUACAO, REMOVIDOS = :XREMOVIDOS,"),
             QStringLiteral("  DESFEITA_POR = CURRENT_USER, DESFEITA_EM = CURRENT_TIMESTAMP WHERE ID = :XID")},
            {{QStringLiteral("XSITUACAO"), outcome::kUndone.toString()},
             {QStringLiteral("XREMOVIDOS"), result.state.unchanged},
             {QStringLiteral("XID"), importId}});
        general.execSql();
        transaction.commit();
        // Set only once the commit has returned; if it throws, no result claims success.
        result.done = true;
        return result;
    } catch (...) {
        // The same exception goes on to the caller, which can then tell a busy account from a
        // database error.
        transaction.forget();
        throw;
    }
}

// Both values are filled in by one arg call, so a file name containing "%2" is shown as it is and
// not taken for a placeholder.
QString undoQuestion(const QString& fileName, int stored) {
    return QStringLiteral("Desfazer a importação de %1 (%2)?")
        .arg(fileName, plural(stored, "lançamento", "lançamentos"));
}

QString undoSummary(const QString& fileName, const UndoResult& result) {
    if (!result.done) return QStringLiteral("A importação de %1 já foi desfeita. Nada foi removido.").arg(fileName);
    const ImportEntriesState& state = result.state;
    // The removed count is always given, even as zero; the lines after it appear only for counts
    // above zero.
    QStringList lines{
        QStringLiteral("Importação de %1 desfeita.").arg(fileName),
        QStringLiteral("%1.").arg(plural(state.unchanged, "lançamento removido", "lançamentos removidos"))};
    if (state.located > 0)
        lines << (state.located == 1
                      ? QStringLiteral("1 lançamento já localizado foi mantido.")
                      : QStringLiteral("%1 lançamentos já localizados foram mantidos.").arg(state.located));
    if (state.noted > 0)
        lines
            << (state.noted == 1
                    ? QStringLiteral("1 lançamento alterado depois da importação foi mantido.")
                    : QStringLiteral("%1 lançamentos alterados depois da importação foram mantidos.").arg(state.noted));
    // The list covers located and noted entries alike, so it follows both sentences, indented
    // beneath them.
    for (const QString& kept : state.kept) lines << QStringLiteral("  ") + kept;
    if (state.missing > 0)
        lines << (state.missing == 1 ? QStringLiteral("1 lançamento já não estava na tabela.")
                                     : QStringLiteral("%1 lançamentos já não estavam na tabela.").arg(state.missing));
    return lines.join(u'\n');
}

QString entriesStateText(const ImportEntriesState& state, int removedByUndo) {
    // Splits the missing entries between the undo and other causes. With 7 missing and 5 removed
    // by the undo, the text says 5 removed and 2 out of the table; the cap stops the first figure
    // from exceeding what is actually missing.
    const int undone = std::min(removedByUndo, state.missing);
    QStringList parts;
    if (undone > 0) parts << plural(undone, "removido ao desfazer", "removidos ao desfazer");
    if (state.unchanged > 0) parts << QStringLiteral("%1 como gravados").arg(state.unchanged);
    if (state.located > 0) parts << plural(state.located, "já localizado", "já localizados");
    if (state.noted > 0) parts << plural(state.noted, "alterado depois", "alterados depois");
    if (state.missing > undone) parts << QStringLiteral("%1 fora da tabela").arg(state.missing - undone);
    // Every recorded entry falls under one of the counts above, so an empty list means that
    // nothing was recorded.
    if (parts.isEmpty()) return QStringLiteral("Nenhum lançamento gravado.");
    return QStringLiteral("%1: %2.").arg(plural(state.recorded, "lançamento gravado", "lançamentos gravados"),
                                         parts.join(QStringLiteral(", ")));
}

}  // namespace importer

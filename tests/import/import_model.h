// A reference model of the import's rules, written plainly over lists in memory, for the
// differential test: which lines a file stores, given what the table (and the FITID table) holds.
#pragma once

#include "import/statement_entry.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace importmodel {

struct Line {
    enum class Kind { Entry, Balance, Bad };  // Bad: the reader or the database refuses it
    Kind kind = Kind::Entry;
    importer::StatementEntry entry;
    QString fitid;  // the bank's id; empty for ".bbt" lines
};

struct Outcome {
    int stored = 0;
    int duplicates = 0;
    int balances = 0;
    int ignoredFitids = 0;
    std::optional<int> failedAtLine;  // 1-based
    bool operator==(const Outcome&) const = default;
};

class Model {
public:
    explicit Model(bool fitidTable) : fitidTable_(fitidTable) {}

    // A row stored by someone else.
    void preStore(const importer::StatementEntry& entry);
    // The file's lines in order; stops at the first bad line, the lines before it stored.
    Outcome import(const std::vector<Line>& lines);
    // Every row as "AG|CONTA|DATA|AGO|DOCUMENTO|HISTORICO|VALOR|SITUACAO", as stored, sorted.
    QStringList rows() const;

private:
    struct FitidRow {
        QString ag, conta, fitid;
        importer::StatementEntry entry;
    };
    bool fitidTable_;
    std::vector<importer::StatementEntry> rows_;
    std::vector<FitidRow> fitids_;
};

// A text as a column of `width` stores it: the blanks past the width dropped.
QString asStored(const QString& text, int width);

}  // namespace importmodel

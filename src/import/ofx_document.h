// The element structure of an OFX file, read from its text a piece at a time: the 1.x SGML form
// (leaf elements without end tags) and the 2.x XML form give the same events. Only the elements
// the handler reads whole are kept, so memory holds one transaction, not the file.
#pragma once

#include "import/ofx_text.h"

#include <QString>
#include <memory>
#include <vector>

namespace ofx {

// An aggregate holds children; a leaf holds a text (entities decoded, surrounding blanks removed).
struct Element {
    QString name;  // upper case
    QString text;
    int line = 0;  // where its start tag is, for messages
    std::vector<Element> children;

    const Element* child(QStringView childName) const;
    // The text of the named child, empty when there is none.
    QString childText(QStringView childName) const;
};

// The names of the elements open around a point of the document, outermost first.
using Path = std::vector<QString>;

class DocumentHandler {
public:
    virtual ~DocumentHandler() = default;
    // Elements read whole: kept with everything inside them and handed over when they close.
    virtual bool isRecord(QStringView name) const = 0;
    // An element outside any record opened or closed; `path` holds the elements around it.
    virtual void opened(const QString& name, int line, const Path& path) = 0;
    virtual void closed(const QString& name, const Path& path) = 0;
    virtual void record(Element&& record, const Path& path) = 0;
    // A record that is closed by the end of an element around it, or that opens again inside
    // itself: its own end tag is missing. The reader then takes it for an empty leaf, unless this
    // throws.
    virtual void recordWithoutEnd(const Element& record) = 0;
};

enum class Form { Sgml, Xml };

// XML when the text starts with an XML declaration (after blanks).
Form formOf(QStringView start);

// True when the first text of a file is OFX: an OFX header, or <OFX> near the start.
bool looksLikeOfx(QStringView start);

// Reads one document given in pieces. Throws DocumentError, without the file's name, for
// what is not a complete, well-formed document whose main element is <OFX>.
class DocumentReader {
public:
    DocumentReader(Form form, DocumentHandler& handler);
    ~DocumentReader();
    DocumentReader(const DocumentReader&) = delete;
    DocumentReader& operator=(const DocumentReader&) = delete;

    void add(const QString& text);
    // After the last piece.
    void finish();

    // The reading of one form.
    class Parser;

private:
    std::unique_ptr<Parser> parser_;
};

}  // namespace ofx

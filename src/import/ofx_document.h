// The element tree of an OFX file: the 1.x SGML form (leaf elements without closing tags) and the
// 2.x XML form read into the same tree, so that the statement is taken from one shape.
#pragma once

#include <QByteArray>
#include <QString>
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
    // Every descendant of that name, in file order (not below a match).
    std::vector<const Element*> descendants(QStringView descendantName) const;
};

// True when the bytes start like an OFX file (an OFX header or <OFX> near the start), whatever
// the file's name.
bool looksLikeOfx(const QByteArray& bytes);

// The <OFX> element of the file. UTF-8 when the bytes are valid UTF-8 with a multi-byte sequence
// or a byte-order mark, otherwise Windows-1252 (banks often declare one and send the other).
// Throws platform::AppError, without the file's name, for a file that is not complete OFX.
Element readOfxDocument(const QByteArray& bytes);

}  // namespace ofx

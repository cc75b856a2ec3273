// Reading an OFX file into its element tree. The SGML form is read by one rule: an element
// followed by text is a leaf, closed by its own end tag or by the next tag; an element followed
// by another tag is an aggregate, closed by its end tag (an element its parent's end tag closes
// was an empty leaf). The XML form goes through QXmlStreamReader.
#include "import/ofx_document.h"

#include "platform/app_error.h"
#include "platform/text_encoding.h"
#include "platform/text_values.h"

#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <iterator>
#include <optional>

namespace ofx {
namespace {

// Real statements nest a handful of levels (a run of empty elements without end tags nests one
// level each until its parent closes); a hostile file must not exhaust the host's stack.
constexpr std::size_t kMaxDepth = 256;

void checkDepth(std::size_t depth, int line) {
    if (depth > kMaxDepth) throw platform::AppError(QStringLiteral("elementos aninhados demais na linha %1.").arg(line));
}

// The leaves the statement is read from.
const QSet<QString> kLeaves{QStringLiteral("BRANCHID"), QStringLiteral("ACCTID"),   QStringLiteral("TRNAMT"),
                            QStringLiteral("DTPOSTED"), QStringLiteral("FITID"),    QStringLiteral("CHECKNUM"),
                            QStringLiteral("REFNUM"),   QStringLiteral("MEMO"),     QStringLiteral("NAME"),
                            QStringLiteral("BALAMT"),   QStringLiteral("DTASOF"),   QStringLiteral("TRNTYPE")};

QString upper(QStringView name) { return name.toString().toUpper(); }

bool isTagName(QStringView name) {
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_';
    });
}

// The character an entity's name stands for ("amp", "#233", "#xE9"); nothing for an unknown one.
std::optional<QString> entityText(QStringView name) {
    static const std::pair<QStringView, QChar> named[] = {
        {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", QChar(0xA0)}};
    for (const auto& [entity, character] : named)
        if (name == entity) return QString(character);
    if (!name.startsWith(u'#')) return std::nullopt;
    bool ok = false;
    const char32_t code = name.startsWith(u"#x") ? name.sliced(2).toUInt(&ok, 16) : name.sliced(1).toUInt(&ok);
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    return QString::fromUcs4(&code, 1);
}

// Entities the bank wrote ("P&amp;G"); an ampersand that starts none stays as it is.
QString decodeEntities(const QString& text) {
    if (!text.contains(u'&')) return text;
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype end = text[i] == u'&' ? text.indexOf(u';', i) : -1;
        const std::optional<QString> entity =
            end > i && end - i <= 8 ? entityText(QStringView(text).sliced(i + 1, end - i - 1)) : std::nullopt;
        if (entity) {
            out += *entity;
            i = end;
        } else {
            out += text[i];
        }
    }
    return out;
}

class SgmlReader {
public:
    explicit SgmlReader(QString text) : text_(std::move(text)) { stack_.push_back(&root_); }

    Element read() {
        qsizetype pos = 0;
        while (pos < text_.size()) {
            const qsizetype open = text_.indexOf(u'<', pos);
            pending_ += QStringView(text_).sliced(pos, (open < 0 ? text_.size() : open) - pos);
            if (open < 0) break;
            const qsizetype close = text_.indexOf(u'>', open);
            if (close < 0) throw platform::AppError(QStringLiteral("marca sem \">\" na linha %1.").arg(lineAt(open)));
            handleTag(QStringView(text_).sliced(open + 1, close - open - 1).trimmed(), lineAt(open));
            pos = close + 1;
        }
        settleLeaf();
        if (stack_.size() > 1)
            throw platform::AppError(
                QStringLiteral("o arquivo termina antes do fim de <%1> (linha %2): está incompleto.").arg(stack_.back()->name).arg(stack_.back()->line));
        if (root_.children.empty()) throw platform::AppError(QStringLiteral("não há conteúdo OFX."));
        return std::move(root_.children.front());
    }

private:
    int lineAt(qsizetype pos) {
        for (; scanned_ < pos; ++scanned_)
            if (text_[scanned_] == u'\n') ++line_;
        return line_;
    }

    void handleTag(QStringView tag, int line) {
        if (tag.startsWith(u'?') || tag.startsWith(u'!')) return;  // processing instructions, comments
        const bool end = tag.startsWith(u'/');
        const QStringView name = end ? tag.sliced(1).trimmed() : tag;
        if (!isTagName(name))
            throw platform::AppError(QStringLiteral("marca inválida %1 na linha %2.").arg(platform::quotedValue(u'<' + tag.toString() + u'>')).arg(line));
        if (end) return closeElement(upper(name), line);
        settleLeaf();
        if (stack_.size() == 1 && !root_.children.empty())
            throw platform::AppError(QStringLiteral("conteúdo depois de </%1> na linha %2.").arg(root_.children.front().name).arg(line));
        checkDepth(stack_.size(), line);
        Element& parent = *stack_.back();
        parent.children.push_back(Element{upper(name), {}, line, {}});
        stack_.push_back(&parent.children.back());
    }

    // Text after an element without children makes it a leaf, which the next tag closes; so does
    // the next tag after an empty element that is always a leaf (an empty <MEMO> must not swallow
    // the elements after it). Returns the element it closed.
    const Element* settleLeaf() {
        const QString text = pending_.trimmed();
        pending_.clear();
        if (stack_.size() == 1) return nullptr;
        Element& top = *stack_.back();
        if (!top.children.empty() || (text.isEmpty() && !kLeaves.contains(top.name))) return nullptr;
        top.text = decodeEntities(text);
        stack_.pop_back();
        return &top;
    }

    void closeElement(const QString& name, int line) {
        if (const Element* closed = settleLeaf(); closed && closed->name == name) return;
        for (auto at = stack_.size(); at-- > 1;)
            if (stack_[at]->name == name) {
                // What is still open inside had no end tag, so it was an empty leaf, and what
                // seemed to be inside it follows it.
                for (auto inner = stack_.size() - 1; inner > at; --inner) {
                    std::vector<Element> following = std::move(stack_[inner]->children);
                    stack_[inner]->children.clear();
                    std::vector<Element>& siblings = stack_[inner - 1]->children;
                    siblings.insert(siblings.end(), std::make_move_iterator(following.begin()), std::make_move_iterator(following.end()));
                }
                stack_.resize(at);
                return;
            }
        throw platform::AppError(QStringLiteral("</%1> na linha %2 fecha um elemento que não está aberto.").arg(name).arg(line));
    }

    const QString text_;
    Element root_;
    std::vector<Element*> stack_;
    QString pending_;
    qsizetype scanned_ = 0;
    int line_ = 1;
};

Element readXml(const QString& text) {
    QXmlStreamReader xml(text);
    Element root;
    std::vector<Element*> stack{&root};
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            checkDepth(stack.size(), int(xml.lineNumber()));
            Element& parent = *stack.back();
            parent.children.push_back(Element{upper(xml.name()), {}, int(xml.lineNumber()), {}});
            stack.push_back(&parent.children.back());
            break;
        }
        case QXmlStreamReader::Characters:
            if (stack.size() > 1) stack.back()->text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            stack.back()->text = stack.back()->text.trimmed();
            stack.pop_back();
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        throw platform::AppError(xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
                                     ? QStringLiteral("o arquivo termina antes do fim do documento XML: está incompleto.")
                                     : QStringLiteral("XML malformado na linha %1, coluna %2.").arg(xml.lineNumber()).arg(xml.columnNumber()));
    if (root.children.empty()) throw platform::AppError(QStringLiteral("não há conteúdo OFX."));
    return std::move(root.children.front());
}

// Some banks put an XML declaration over values without end tags: what is not XML but reads
// as SGML is taken so; a file that is neither gets the XML form's refusal.
Element readXmlOrSgml(const QString& text) {
    try {
        return readXml(text);
    } catch (const platform::AppError& xmlError) {
        try {
            return SgmlReader(text).read();
        } catch (const platform::AppError&) {
            throw xmlError;
        }
    }
}

QStringView withoutLeadingBlanks(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && (text[start].isSpace() || text[start] == QChar(0xFEFF))) ++start;
    return QStringView(text).sliced(start);
}

}  // namespace

const Element* Element::child(QStringView childName) const {
    for (const Element& element : children)
        if (element.name == childName) return &element;
    return nullptr;
}

QString Element::childText(QStringView childName) const {
    const Element* element = child(childName);
    return element ? element->text : QString();
}

std::vector<const Element*> Element::descendants(QStringView descendantName) const {
    std::vector<const Element*> found;
    for (const Element& element : children) {
        if (element.name == descendantName) {
            found.push_back(&element);
            continue;
        }
        const auto below = element.descendants(descendantName);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

bool looksLikeOfx(const QByteArray& bytes) {
    const QByteArray start = bytes.left(4096).toUpper();
    qsizetype at = platform::byteOrderMarkOf(start) == platform::ByteOrderMark::Utf8 ? 3 : 0;
    while (at < start.size() && QChar::isSpace(uchar(start[at]))) ++at;
    return start.sliced(at).startsWith("OFXHEADER") || start.contains("<OFX>") || start.contains("<?OFX ");
}

Element readOfxDocument(const QByteArray& bytes) {
    const QString text = platform::decodeText(bytes);
    const QStringView body = withoutLeadingBlanks(text);
    Element ofx = body.startsWith(u"<?xml", Qt::CaseInsensitive) ? readXmlOrSgml(text) : SgmlReader(text).read();
    if (ofx.name != u"OFX") throw platform::AppError(QStringLiteral("o elemento principal é <%1>, não <OFX>.").arg(ofx.name));
    return ofx;
}

}  // namespace ofx

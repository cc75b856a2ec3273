// Reading the elements of an OFX file as its text arrives. The SGML form is read by one rule: an
// element followed by text is a leaf, closed by its own end tag or by the next tag; an element
// followed by another tag is an aggregate, closed by its end tag (an element its parent's end tag
// closes was an empty leaf). The XML form goes through QXmlStreamReader. Both build the same
// elements, of which only those inside a record are kept.
#include "import/ofx_document.h"

#include "platform/app_error.h"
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
// A transaction holds a dozen elements and a value a few dozen characters: far more is not a
// statement, and must not fill the memory.
constexpr std::size_t kMaxRecordElements = 10'000;
constexpr qsizetype kMaxText = 1024 * 1024;

// The leaves the statement is read from.
const QSet<QString> kLeaves{QStringLiteral("BRANCHID"), QStringLiteral("ACCTID"), QStringLiteral("TRNAMT"),
                            QStringLiteral("DTPOSTED"), QStringLiteral("FITID"),  QStringLiteral("CHECKNUM"),
                            QStringLiteral("REFNUM"),   QStringLiteral("MEMO"),   QStringLiteral("NAME"),
                            QStringLiteral("BALAMT"),   QStringLiteral("DTASOF"), QStringLiteral("TRNTYPE")};

QString upper(QStringView name) { return name.toString().toUpper(); }

bool isTagName(QStringView name) {
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' ||
               c == u'_';
    });
}

// The character an entity's name stands for ("amp", "#233", "#xE9"); nothing for an unknown one.
std::optional<QString> entityText(QStringView name) {
    static const std::pair<QStringView, QChar> named[] = {{u"amp", u'&'},  {u"lt", u'<'},    {u"gt", u'>'},
                                                          {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", QChar(0xA0)}};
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

QStringView withoutLeadingBlanks(QStringView text) {
    while (!text.isEmpty() && (text.front().isSpace() || text.front() == QChar(0xFEFF))) text = text.sliced(1);
    return text;
}

DocumentError tooLong(int line) {
    return DocumentError(QStringLiteral("um texto de mais de %1 caracteres na linha %2.").arg(kMaxText).arg(line));
}

// The elements open at the point read: what lies inside a record is kept, what lies outside is
// handed to the handler as it opens and closes, and dropped.
class Tree {
public:
    struct Open {
        Element element;
        bool keep = false;      // inside a record, or one
        bool hadChild = false;  // an aggregate, even when its children were not kept
    };

    explicit Tree(DocumentHandler& handler) : handler_(handler) { stack_.emplace_back(); }

    std::size_t depth() const { return stack_.size(); }
    Open& top() { return stack_.back(); }
    Open& at(std::size_t index) { return stack_[index]; }

    void open(const QString& name, int line) {
        if (stack_.size() == 1) {
            if (stack_.front().hadChild)
                throw DocumentError(QStringLiteral("conteúdo depois de </OFX> na linha %1.").arg(line));
            if (name != u"OFX")
                throw DocumentError(QStringLiteral("o elemento principal é <%1>, não <OFX>.").arg(name));
        }
        if (stack_.size() > kMaxDepth)
            throw DocumentError(QStringLiteral("elementos aninhados demais na linha %1.").arg(line));
        stack_.back().hadChild = true;
        // Read before the stack grows, which moves its elements.
        const bool inRecord = stack_.back().keep;
        const bool record = !inRecord && handler_.isRecord(name);
        if (inRecord) {
            if (++recordElements_ > kMaxRecordElements)
                throw DocumentError(QStringLiteral("elementos demais dentro de <%1> (linha %2).")
                                        .arg(openRecord().name)
                                        .arg(openRecord().line));
            if (name == openRecord().name) handler_.recordWithoutEnd(openRecord());
        }
        if (record) recordElements_ = 0;
        stack_.push_back(Open{Element{name, {}, line, {}}, inRecord || record});
        if (!record && !inRecord) {
            path_.push_back(name);
            handler_.opened(name, line, path_);
        }
    }

    void closeTop() {
        Open done = std::move(stack_.back());
        stack_.pop_back();
        Open& parent = stack_.back();
        if (parent.keep) {
            parent.element.children.push_back(std::move(done.element));
        } else if (done.keep) {
            handler_.record(std::move(done.element), path_);
        } else {
            path_.pop_back();
            handler_.closed(done.element.name, path_);
        }
    }

    // The top element had no end tag: it was an empty leaf, and what seemed to be inside it
    // follows it.
    void closeWithoutEnd() {
        Open& inner = stack_.back();
        if (inner.keep && !stack_[stack_.size() - 2].keep) handler_.recordWithoutEnd(inner.element);
        std::vector<Element> following = std::exchange(inner.element.children, {});
        closeTop();
        Open& parent = stack_.back();
        if (parent.keep)
            parent.element.children.insert(parent.element.children.end(), std::make_move_iterator(following.begin()),
                                           std::make_move_iterator(following.end()));
    }

    bool hasMainElement() const { return stack_.front().hadChild; }

private:
    const Element& openRecord() const {
        const auto record = std::find_if(stack_.begin(), stack_.end(), [](const Open& open) { return open.keep; });
        return record->element;
    }

    DocumentHandler& handler_;
    std::vector<Open> stack_;
    Path path_;
    std::size_t recordElements_ = 0;
};

}  // namespace

class DocumentReader::Parser {
public:
    virtual ~Parser() = default;
    virtual void add(const QString& text) = 0;
    virtual void finish() = 0;
};

namespace {

class SgmlForm : public DocumentReader::Parser {
public:
    explicit SgmlForm(DocumentHandler& handler) : tree_(handler) {}

    void add(const QString& text) override {
        lineAt(pos_);
        buffer_.remove(0, pos_);
        scanned_ -= pos_;
        pos_ = 0;
        buffer_ += text;
        read(false);
    }

    void finish() override {
        read(true);
        settleLeaf();
        if (tree_.depth() > 1)
            throw DocumentError(QStringLiteral("o arquivo termina antes do fim de <%1> (linha %2): está incompleto.")
                                    .arg(tree_.top().element.name)
                                    .arg(tree_.top().element.line));
        if (!tree_.hasMainElement()) throw DocumentError(QStringLiteral("não há conteúdo OFX."));
    }

private:
    void read(bool atEnd) {
        static const QString cdata = QStringLiteral("<![CDATA[");
        while (pos_ < buffer_.size()) {
            const qsizetype open = buffer_.indexOf(u'<', pos_);
            appendText(QStringView(buffer_).sliced(pos_, (open < 0 ? buffer_.size() : open) - pos_));
            if (open < 0) {
                pos_ = buffer_.size();
                return;
            }
            pos_ = open;
            const QStringView rest = QStringView(buffer_).sliced(open);
            if (!atEnd && rest.size() < cdata.size() && QStringView(cdata).startsWith(rest)) return;
            if (rest.startsWith(cdata)) {
                // The text as it stands: no entities, no tags.
                const qsizetype end = buffer_.indexOf(u"]]>", open + cdata.size());
                if (end < 0 && !atEnd) return waitFor(open);
                if (end < 0) throw DocumentError(QStringLiteral("CDATA sem \"]]>\" na linha %1.").arg(lineAt(open)));
                appendText(buffer_.sliced(open + cdata.size(), end - open - cdata.size())
                               .replace(u'&', QStringLiteral("&amp;")));
                pos_ = end + 3;
                continue;
            }
            const qsizetype close = buffer_.indexOf(u'>', open);
            if (close < 0 && !atEnd) return waitFor(open);
            if (close < 0) throw DocumentError(QStringLiteral("marca sem \">\" na linha %1.").arg(lineAt(open)));
            handleTag(QStringView(buffer_).sliced(open + 1, close - open - 1).trimmed(), lineAt(open));
            pos_ = close + 1;
        }
    }

    // A tag or CDATA section not complete yet: the next piece goes on with it.
    void waitFor(qsizetype open) {
        if (buffer_.size() - open > kMaxText) throw tooLong(lineAt(open));
    }

    void appendText(QStringView text) {
        if (text.isEmpty()) return;
        pending_ += text;
        if (pending_.size() > kMaxText) throw tooLong(lineAt(pos_));
    }

    int lineAt(qsizetype pos) {
        line_ += int(std::count(buffer_.cbegin() + scanned_, buffer_.cbegin() + std::max(pos, scanned_), u'\n'));
        scanned_ = std::max(pos, scanned_);
        return line_;
    }

    void handleTag(QStringView tag, int line) {
        if (tag.startsWith(u'?') || tag.startsWith(u'!')) return;  // processing instructions, comments
        const bool end = tag.startsWith(u'/');
        const bool empty = !end && tag.endsWith(u'/');
        const QStringView name = end ? tag.sliced(1).trimmed() : empty ? tag.chopped(1).trimmed() : tag;
        if (!isTagName(name))
            throw DocumentError(QStringLiteral("marca inválida %1 na linha %2.")
                                    .arg(platform::quotedValue(u'<' + tag.toString() + u'>'))
                                    .arg(line));
        if (end) return closeElement(upper(name), line);
        settleLeaf();
        tree_.open(upper(name), line);
        if (empty) tree_.closeTop();
    }

    // Text after an element without children makes it a leaf, which the next tag closes; so does
    // the next tag after an empty element that is always a leaf (an empty <MEMO> must not swallow
    // the elements after it). Returns the name of the element it closed.
    std::optional<QString> settleLeaf() {
        const QString text = pending_.trimmed();
        pending_.clear();
        if (tree_.depth() == 1) return std::nullopt;
        Tree::Open& top = tree_.top();
        if (top.hadChild || (text.isEmpty() && !kLeaves.contains(top.element.name))) return std::nullopt;
        if (top.keep) top.element.text = decodeEntities(text);
        QString name = top.element.name;
        tree_.closeTop();
        return name;
    }

    void closeElement(const QString& name, int line) {
        if (const std::optional<QString> closed = settleLeaf(); closed && *closed == name) return;
        for (std::size_t at = tree_.depth(); at-- > 1;)
            if (tree_.at(at).element.name == name) {
                while (tree_.depth() - 1 > at) tree_.closeWithoutEnd();
                tree_.closeTop();
                return;
            }
        throw DocumentError(
            QStringLiteral("</%1> na linha %2 fecha um elemento que não está aberto.").arg(name).arg(line));
    }

    Tree tree_;
    QString buffer_;
    qsizetype pos_ = 0;
    QString pending_;
    qsizetype scanned_ = 0;
    int line_ = 1;
};

class XmlForm : public DocumentReader::Parser {
public:
    explicit XmlForm(DocumentHandler& handler) : tree_(handler) {}

    void add(const QString& text) override {
        xml_.addData(text);
        read();
    }

    void finish() override {
        read();
        if (xml_.hasError() && xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError) throw malformed();
        if (tree_.depth() > 1)
            throw DocumentError(QStringLiteral("o arquivo termina antes do fim do documento XML: está incompleto."));
        if (!tree_.hasMainElement()) throw DocumentError(QStringLiteral("não há conteúdo OFX."));
    }

private:
    void read() {
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartElement:
                tree_.open(upper(xml_.name()), int(xml_.lineNumber()));
                break;
            case QXmlStreamReader::Characters:
                if (tree_.depth() > 1 && tree_.top().keep) {
                    QString& text = tree_.top().element.text;
                    text += xml_.text();
                    if (text.size() > kMaxText) throw tooLong(int(xml_.lineNumber()));
                }
                break;
            case QXmlStreamReader::EndElement:
                if (tree_.top().keep) tree_.top().element.text = tree_.top().element.text.trimmed();
                tree_.closeTop();
                break;
            case QXmlStreamReader::Invalid:
                // The rest of the document comes with the next piece.
                if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError) return;
                throw malformed();
            default:
                break;
            }
        }
    }

    DocumentError malformed() const {
        return DocumentError(
            QStringLiteral("XML malformado na linha %1, coluna %2.").arg(xml_.lineNumber()).arg(xml_.columnNumber()));
    }

    Tree tree_;
    QXmlStreamReader xml_;
};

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

Form formOf(QStringView start) {
    return withoutLeadingBlanks(start).startsWith(u"<?xml", Qt::CaseInsensitive) ? Form::Xml : Form::Sgml;
}

bool looksLikeOfx(QStringView start) {
    const QString text = start.first(std::min<qsizetype>(start.size(), 4096)).toString().toUpper();
    return withoutLeadingBlanks(text).startsWith(u"OFXHEADER") || text.contains(u"<OFX>") || text.contains(u"<?OFX ");
}

DocumentReader::DocumentReader(Form form, DocumentHandler& handler)
    : parser_(form == Form::Xml ? std::unique_ptr<Parser>(std::make_unique<XmlForm>(handler))
                                : std::make_unique<SgmlForm>(handler)) {}

DocumentReader::~DocumentReader() = default;

void DocumentReader::add(const QString& text) { parser_->add(text); }

void DocumentReader::finish() { parser_->finish(); }

}  // namespace ofx

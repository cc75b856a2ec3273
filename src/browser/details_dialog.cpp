// Places, fonts and keys of the details dialog; the note's limit holds for every way text gets in
// (typing, pasting, dropping, undoing), since it watches the text rather than the keys.
#include "browser/details_dialog.h"

#include "platform/design_placement.h"
#include "store/statement_domain.h"

#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace browser {
namespace {

using platform::place;

QFont baseFont() {
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont boldFont() {
    QFont font = baseFont();
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

// The controls below the entry's line lie this much lower than in the dialog's original layout,
// which had no such line, and this much more when the last change of the mark shows under it.
constexpr int kEntryLineHeight = 30;
constexpr int kLastChangeHeight = 18;

QPushButton* button(QWidget* parent, const char* name, const QString& text, int left) {
    auto* pushButton = place(new QPushButton(text, parent), name, left, 183 + kEntryLineHeight, 75, 25);
    pushButton->setAutoDefault(false);
    pushButton->setDefault(false);
    return pushButton;
}

}  // namespace

TFormDetalhes::TFormDetalhes(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FormDetalhes"));
    setWindowTitle(QStringLiteral("Detalhes do Registro"));
    setFont(baseFont());

    ERegistro = place(new QLineEdit(this), "ERegistro", 8, 8, 440, 22);
    ERegistro->setReadOnly(true);
    ERegistro->setFocusPolicy(Qt::ClickFocus);
    Label1 =
        place(new QLabel(QStringLiteral("Documento Localizado:"), this), "Label1", 8, 10 + kEntryLineHeight, 189, 20);
    Label1->setFont(boldFont());
    CLocalizar = place(new QComboBox(this), "CLocalizar", 200, 7 + kEntryLineHeight, 73, 28);
    CLocalizar->setEditable(true);
    CLocalizar->setFont(boldFont());
    CLocalizar->addItems({store::located::kYes.toString(), store::located::kNo.toString()});
    // The list offers values; what is typed stays as typed, in its letter case, up to the
    // column's three characters.
    CLocalizar->setInsertPolicy(QComboBox::NoInsert);
    CLocalizar->completer()->setCaseSensitivity(Qt::CaseSensitive);
    CLocalizar->lineEdit()->setMaxLength(3);
    // The combo box would take Enter as a choice from its list (turning "NÃO" into "SIM").
    CLocalizar->installEventFilter(this);
    CLocalizar->lineEdit()->installEventFilter(this);
    Label2 = place(new QLabel(QStringLiteral("Observações:"), this), "Label2", 8, 39 + kEntryLineHeight, 110, 20);
    Label2->setFont(boldFont());
    MObs = place(new QPlainTextEdit(this), "MObs", 8, 64 + kEntryLineHeight, 440, 112);
    MObs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MObs->setTabChangesFocus(true);
    connect(MObs, &QPlainTextEdit::textChanged, this, &TFormDetalhes::keepNoteWithinLimit);
    BtOk = button(this, "BtOk", QStringLiteral("OK"), 151);
    BtCancelar = button(this, "BtCancelar", QStringLiteral("Cancelar"), 231);
    connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancelar, &QPushButton::clicked, this, &QDialog::reject);
    LUltimaMarcacao = place(new QLabel(this), "LUltimaMarcacao", 8, 8 + 22 + 2, 440, kLastChangeHeight - 2);
    LUltimaMarcacao->hide();
    BtHistorico = button(this, "BtHistorico", QStringLiteral("Histórico"), 8);
    BtHistorico->hide();

    fitLabelsToText();
    setTabOrder(CLocalizar, MObs);
    setTabOrder(MObs, BtOk);
    setTabOrder(BtOk, BtCancelar);
    setTabOrder(BtCancelar, BtHistorico);
    CLocalizar->setFocus();
}

void TFormDetalhes::fitLabelsToText() {
    // The layout's widths fit 8-point MS Sans Serif; the system font that stands in for it may be wider.
    for (QLabel* label : {Label1, Label2})
        label->resize(std::max(label->width(), label->sizeHint().width()),
                      std::max(label->height(), label->sizeHint().height()));
    CLocalizar->setGeometry(std::max(CLocalizar->x(), Label1->geometry().right() + 4), CLocalizar->y(),
                            std::max(CLocalizar->width(), CLocalizar->sizeHint().width()), CLocalizar->height());
    const int width = std::max(457, CLocalizar->geometry().right() + 1 + 8);
    for (QWidget* wide :
         {static_cast<QWidget*>(ERegistro), static_cast<QWidget*>(LUltimaMarcacao), static_cast<QWidget*>(MObs)})
        wide->resize(width - 16, wide->height());
    setFixedSize(width, 215 + kEntryLineHeight);
}

void TFormDetalhes::setEntry(const QString& description) {
    ERegistro->setText(description);
    ERegistro->setToolTip(description);
    ERegistro->setCursorPosition(0);
}

void TFormDetalhes::showLastChange(const QString& text) {
    LUltimaMarcacao->setText(text);
    LUltimaMarcacao->setToolTip(text);
    if (LUltimaMarcacao->isVisibleTo(this)) return;
    LUltimaMarcacao->show();
    for (QWidget* below : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(CLocalizar),
                           static_cast<QWidget*>(Label2), static_cast<QWidget*>(MObs), static_cast<QWidget*>(BtOk),
                           static_cast<QWidget*>(BtCancelar), static_cast<QWidget*>(BtHistorico)})
        below->move(below->x(), below->y() + kLastChangeHeight);
    setFixedSize(width(), height() + kLastChangeHeight);
}

QString TFormDetalhes::entry() const { return ERegistro->text(); }

void TFormDetalhes::offerHistory(std::function<void()> open) {
    BtHistorico->show();
    connect(BtHistorico, &QPushButton::clicked, this, std::move(open));
}

void TFormDetalhes::setLocated(const QString& located) { CLocalizar->setEditText(located); }

QString TFormDetalhes::located() const { return CLocalizar->currentText(); }

QString TFormDetalhes::note() const { return MObs->toPlainText(); }

void TFormDetalhes::setNote(const QString& lines) {
    unlimited_ = true;
    MObs->setPlainText(lines);
    unlimited_ = false;
}

int TFormDetalhes::noteLength() const {
    const QTextDocument* document = MObs->document();
    // characterCount() counts one separator per block break and one after the last block.
    return document->characterCount() - 1 + document->blockCount() - 1;
}

void TFormDetalhes::keepNoteWithinLimit() {
    const QString note = MObs->toPlainText();
    int excess = noteLength() - kNoteMaxLength;
    if (unlimited_ || excess <= 0) {
        acceptedNote_ = note;
        return;
    }
    // The added text lies between what the change left alone at both ends; the document's own
    // change ranges are not reliable for this (a replacement may be reported as the whole rest).
    const qsizetype shorter = std::min(note.size(), acceptedNote_.size());
    qsizetype prefix = 0;
    while (prefix < shorter && note[prefix] == acceptedNote_[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           note[note.size() - 1 - suffix] == acceptedNote_[acceptedNote_.size() - 1 - suffix])
        ++suffix;
    const qsizetype end = note.size() - suffix;
    qsizetype cut = end;
    while (cut > prefix && excess > 0) {
        --cut;
        excess -= note[cut] == u'\n' ? 2 : 1;
    }
    QTextCursor cursor(MObs->document());
    cursor.setPosition(int(cut));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    unlimited_ = true;
    cursor.removeSelectedText();
    unlimited_ = false;
    acceptedNote_ = MObs->toPlainText();
}

bool TFormDetalhes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            MObs->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormDetalhes::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormDetalhes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* display = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(display->availableGeometry().center());
        move(frame.topLeft());
    }
}

}  // namespace browser

// The entry details dialog: the located mark and the note of one statement entry.
#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace browser {

class TFormDetalhes : public QDialog {
    Q_OBJECT
public:
    // The note's column width; each line break counts twice, as it is stored as CR LF.
    static constexpr int kNoteMaxLength = 300;

    explicit TFormDetalhes(QWidget* parent = nullptr);

    // The entry's line above the mark.
    void setEntry(const QString& description);
    QString entry() const;
    // The last change of the mark or note under the entry's line; the controls below move down.
    void showLastChange(const QString& text);
    // Shows "Histórico", which runs `open`; hidden until then (no history kept).
    void offerHistory(std::function<void()> open);
    // The mark as shown in CLocalizar's text field, chosen or typed.
    void setLocated(const QString& located);
    QString located() const;
    // Shows a stored note as it is, even one over the limit: only what the user adds is cut.
    void setNote(const QString& lines);
    // The note's lines as shown, separated by "\n".
    QString note() const;
    // The note's length as stored.
    int noteLength() const;

protected:
    // Enter in the mark goes on to the note and never changes the mark.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape does not close the dialog; Enter reaches no default button.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* ERegistro;  // which entry: date, document, history, amount; read only
    QLabel* Label1;
    QComboBox* CLocalizar;
    QLabel* Label2;
    QPlainTextEdit* MObs;
    QPushButton* BtOk;
    QPushButton* BtCancelar;
    // Where the database keeps the marks' history: the last change under the entry's line, and
    // the list of all of them. Hidden otherwise.
    QLabel* LUltimaMarcacao;
    QPushButton* BtHistorico;

    // Widens the labels (and the dialog) where the font that stands in for 8-point MS Sans Serif
    // needs more room than the layout gives them.
    void fitLabelsToText();
    // Cuts what the last change added, from its end, until the note fits.
    void keepNoteWithinLimit();
    QString acceptedNote_;  // the note before the change being checked
    bool unlimited_ = false;
};

}  // namespace browser

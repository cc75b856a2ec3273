// The "Marcar lançamentos" dialog: how many entries are selected, and an optional note.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace browser {

class TFormMarcar : public QDialog {
    Q_OBJECT
public:
    explicit TFormMarcar(QWidget* parent = nullptr);

    void setCount(int selected);
    // As typed; stored only on entries without a note.
    QString note() const;

private:
    QLabel* LQuantidade;
    QLabel* LObs;
    QLineEdit* EObs;
    QPushButton* BtOk;
    QPushButton* BtCancelar;
};

}  // namespace browser

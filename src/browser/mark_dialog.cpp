// A small fixed dialog; Enter is OK, Escape Cancelar.
#include "browser/mark_dialog.h"

#include "browser/details_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace browser {

// Builds the prompt shown before entries are marked: a count line, an optional one-line note and
// two buttons. The caller sets the count before showing it, since that label starts empty, runs it
// modally and reads the note only after OK. Nothing is stored here; the text stays in the field
// until the caller takes it.
TFormMarcar::TFormMarcar(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FormMarcar"));
    setWindowTitle(QStringLiteral("Marcar lançamentos"));

    LQuantidade = new QLabel(this);
    LQuantidade->setObjectName(QStringLiteral("LQuantidade"));
    LObs = new QLabel(QStringLiteral("Obs:"), this);
    LObs->setObjectName(QStringLiteral("LObs"));
    EObs = new QLineEdit(this);
    EObs->setObjectName(QStringLiteral("EObs"));
    // The limit is the details dialog's own constant, so the two cannot drift apart.
    EObs->setMaxLength(TFormDetalhes::kNoteMaxLength);
    EObs->setAccessibleName(QStringLiteral("Observação"));
    EObs->setToolTip(QStringLiteral("Gravada só nos lançamentos que ainda não têm observação."));
    LObs->setBuddy(EObs);

    auto* buttons = new QDialogButtonBox(this);
    BtOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setDefault(true);
    BtCancelar = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    BtCancelar->setObjectName(QStringLiteral("BtCancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(LObs, EObs);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LQuantidade);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);
    // The window follows the layout's size hint and cannot be resized by hand; it adjusts when
    // setCount changes the label.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    EObs->setFocus();
}

// 1 takes the singular and any other number the plural: 3 reads "3 lançamentos selecionados".
void TFormMarcar::setCount(int selected) {
    LQuantidade->setText(selected == 1 ? QStringLiteral("1 lançamento selecionado")
                                       : QStringLiteral("%1 lançamentos selecionados").arg(selected));
}

QString TFormMarcar::note() const { return EObs->text(); }

}  // namespace browser

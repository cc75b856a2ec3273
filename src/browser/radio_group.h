// A captioned group of radio buttons in columns, answering one selected index.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace browser {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);

signals:
    // The user clicked an item.
    void clicked(int index);

private:
    QButtonGroup* buttons_;
};

}  // namespace browser

#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickItem>

// The keyboard of a suggestion panel, worked from the text field it hangs under (which keeps the
// focus and the caret): while the panel is shown, Down and Up move the highlight through the
// suggestions, Enter or Return picks the highlighted one and Escape closes the panel. Other keys,
// and these while the panel is hidden or nothing is highlighted, are the field's as usual: Enter
// then submits the form, Escape closes the dialog.
class QUILLMAR_EXPORT SuggestionKeys : public QObject {
    Q_OBJECT
    // The text field typed into.
    Q_PROPERTY(QQuickItem *field READ field WRITE setField NOTIFY fieldChanged)
    // Whether the panel is shown.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // How many suggestions the panel lists.
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    // The highlighted suggestion's row; -1 while none is.
    Q_PROPERTY(int current READ current WRITE setCurrent NOTIFY currentChanged)
    QML_ELEMENT

public:
    explicit SuggestionKeys(QObject *parent = nullptr);

    QQuickItem *field() const { return m_field; }
    void setField(QQuickItem *field);
    bool active() const { return m_active; }
    void setActive(bool active);
    int count() const { return m_count; }
    void setCount(int count);
    int current() const { return m_current; }
    void setCurrent(int row);

signals:
    void fieldChanged();
    void activeChanged();
    void countChanged();
    void currentChanged();
    // Enter on a highlighted suggestion.
    void chosen(int row);
    // Escape while the panel is shown.
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handles(int key, Qt::KeyboardModifiers modifiers) const;

    QPointer<QQuickItem> m_field;
    bool m_active = false;
    int m_count = 0;
    int m_current = -1;
};

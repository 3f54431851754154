#pragma once

#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "screens/library_screen/library_rules.h"
#include "services/json.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// The library page: the works and loans of the last overview, and the four actions of librarians
// and administrators (a work, a copy, a loan, a return), each through its own dialog. The page
// keeps showing the last overview while a reload runs or after one failed.
class QUILLMAR_EXPORT LibraryScreenState : public LoadableScreenState {
    Q_OBJECT
    // library::BookCard in the server's order.
    Q_PROPERTY(RowListModel *books READ bookModel CONSTANT)
    // library::LoanCard in the server's order, open and returned alike.
    Q_PROPERTY(RowListModel *loans READ loanModel CONSTANT)
    Q_PROPERTY(bool canManage READ canManage NOTIFY sessionChanged)
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY contentChanged)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY contentChanged)
    QML_ELEMENT

public:
    explicit LibraryScreenState(QObject *parent = nullptr);
    ~LibraryScreenState() override;

    RowListModel *bookModel() { return &m_books; }
    RowListModel *loanModel() { return &m_loans; }
    const QList<library::BookCard> &books() const { return m_books.rows(); }
    const QList<library::LoanCard> &loans() const { return m_loans.rows(); }
    bool canManage() const;
    bool showsSpinner() const { return loading() && m_library.empty(); }
    bool showsEmpty() const;
    const Json &overview() const { return m_library; }

    // The add button: the sheet of the four actions, then the chosen one's dialog.
    Q_INVOKABLE void openActions();
    QCoro::Task<> actionsFlow();
    // One action's dialog ("book", "copy", "loan" or "return"); reloads once it was saved.
    Q_INVOKABLE void startAction(const QString &key);
    QCoro::Task<> action(QString key);

signals:
    void contentChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;

private:
    Json m_library = Json::object();
    TypedRowModel<library::BookCard> m_books{this};
    TypedRowModel<library::LoanCard> m_loans{this};
};

#pragma once

#include "models/row_list_model.h"
#include "models/school_class.h"
#include "models/student_page.h"
#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <optional>

// The staff's list of pupils: search, class filter, pages, registration of a pupil in a class,
// creation of a pupil and the offline registration journal. Loads once when its properties are
// set, and only for users who may read pupil data. It does not follow the session: the role
// rules are read whenever the view asks.
class QUILLMAR_EXPORT StudentsScreenState : public LoadableScreenState {
    Q_OBJECT
    // The search field's text as it stands; every load reads it, submitted or not.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // The view reports whether the window is wide; it only decides between table and cards.
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY contentChanged)
    Q_PROPERTY(bool canRead READ canRead NOTIFY sessionChanged)
    Q_PROPERTY(bool canWrite READ canWrite NOTIFY sessionChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY contentChanged)
    // "spinner", "table", "cards" or "empty".
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    // StudentRow of the page shown.
    Q_PROPERTY(RowListModel *students READ students CONSTANT)
    // ClassOptionRow: "Toutes les classes", then the classes in the server's order.
    Q_PROPERTY(RowListModel *classOptions READ classOptions CONSTANT)
    Q_PROPERTY(int classFilterIndex READ classFilterIndex NOTIFY classFilterChanged)
    Q_PROPERTY(bool showsPager READ showsPager NOTIFY contentChanged)
    Q_PROPERTY(QString pagerText READ pagerText NOTIFY contentChanged)
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY contentChanged)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY contentChanged)
    QML_ELEMENT

public:
    struct StudentRow {
        qint64 id = 0;
        QString fullName;
        QString initials;
        QString matricule;
        QString classText;
        QString details;
        qint64 key() const { return id; }
        static QList<RowRole<StudentRow>> roles()
        {
            return {{"fullName", &StudentRow::fullName},
                    {"initials", &StudentRow::initials},
                    {"matricule", &StudentRow::matricule},
                    {"classText", &StudentRow::classText},
                    {"details", &StudentRow::details}};
        }
    };
    // An entry of the class filter, chosen by its place.
    struct ClassOptionRow {
        QString label;
        static QList<RowRole<ClassOptionRow>> roles() { return {{"label", &ClassOptionRow::label}}; }
    };

    explicit StudentsScreenState(QObject *parent = nullptr);
    ~StudentsScreenState() override;

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool wide() const { return m_wide; }
    void setWide(bool wide);

    bool canRead() const;
    bool canWrite() const;
    QString countText() const;
    QString content() const;
    RowListModel *students() const { return m_students; }
    RowListModel *classOptions() const { return m_classOptions; }
    int classFilterIndex() const;
    bool showsPager() const;
    QString pagerText() const;
    bool canGoPrevious() const;
    bool canGoNext() const;

    const QList<SchoolClass> &classes() const { return m_classes; }
    const std::optional<StudentPage> &page() const { return m_page; }
    std::optional<qint64> classId() const { return m_classId; }

    Q_INVOKABLE int entranceDelay(int index) const;

    // Loads `page` for the current search and filter; the task ends when the load does (the
    // pull-to-refresh waits for it). A load started while another runs overtakes it.
    Q_INVOKABLE QCoro::QmlTask load(int page = 1);
    // Picks the class filter's entry (0: every class) and loads its page 1.
    Q_INVOKABLE void chooseClass(int index);
    Q_INVOKABLE void previousPage();
    Q_INVOKABLE void nextPage();
    Q_INVOKABLE void registerStudent(int row);
    Q_INVOKABLE void createStudent();
    Q_INVOKABLE void openRegistrationJournal();

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> reload(int page = 1);
    QCoro::Task<> registerFlow(StudentSummary student);
    QCoro::Task<> createStudentFlow();
    QCoro::Task<> journalFlow();

signals:
    void searchTextChanged();
    void contentChanged();
    void studentsChanged();
    void classesChanged();
    void classFilterChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;
    bool canLoad() const override { return canRead(); }
    void loadFailed(const ApiException &failure) override;

private:
    QStringList roles() const;
    QVariant sessionValue() const;
    QVariantList classChoices() const;
    void showSnackBar(const QString &text) const;
    void updateStudentRows();
    void updateClassOptions();

    QString m_searchText;
    bool m_wide = false;
    TypedRowModel<StudentRow> *m_students;
    TypedRowModel<ClassOptionRow> *m_classOptions;
    QList<SchoolClass> m_classes;
    std::optional<StudentPage> m_page;
    std::optional<qint64> m_classId;
    // The class and search that m_page was loaded for, so that a failed load for another filter
    // never leaves that page under the new filter's title.
    struct PageFilter {
        std::optional<qint64> classId;
        QString search;
        bool operator==(const PageFilter &other) const = default;
    };
    PageFilter m_pageFilter;
    // What the newest load asks for: its page, read when it starts, and its filter, which its
    // failure compares with the page shown.
    int m_askedPage = 1;
    PageFilter m_newestFilter;
};

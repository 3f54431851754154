#pragma once

#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class ModuleRecordModel;
class NotesReport;
// The generic record list of one module: its records and cash summary, the load, and the actions
// around the records (create, tap, mobile money, compose). Created by the view, it loads once when
// its properties are set; every later load is one of the actions or the view's refresh.
class QUILLMAR_EXPORT ModuleListScreenState : public LoadableScreenState {
    Q_OBJECT
    Q_MOC_INCLUDE("screens/module_list/module_record_model.h")
    Q_MOC_INCLUDE("widgets/notes_by_subject/notes_report.h")
    Q_PROPERTY(QString moduleKey READ moduleKey WRITE setModuleKey NOTIFY moduleChanged)
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY moduleChanged)
    Q_PROPERTY(QVariantMap filters READ filters WRITE setFilters NOTIFY moduleChanged)
    // The view reports whether the window is wide; it only decides between table and cards.
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY contentChanged)
    Q_PROPERTY(QString moduleTitle READ moduleTitle NOTIFY moduleChanged)
    Q_PROPERTY(QString moduleSubtitle READ moduleSubtitle NOTIFY moduleChanged)
    Q_PROPERTY(QString moduleIcon READ moduleIcon NOTIFY moduleChanged)
    Q_PROPERTY(QString moduleIconStyle READ moduleIconStyle NOTIFY moduleChanged)
    Q_PROPERTY(ModuleRecordModel *records READ records CONSTANT)
    // The parents' grades layout's report of the records; empty in the other layouts.
    Q_PROPERTY(NotesReport *report READ report CONSTANT)
    Q_PROPERTY(QVariant cashSummary READ cashSummary NOTIFY contentChanged)
    // "error", "spinner", "empty", "notes", "table" or "cards": what stands where the records go.
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY moduleChanged)
    Q_PROPERTY(QString createLabel READ createLabel NOTIFY moduleChanged)
    Q_PROPERTY(bool canUseMobileMoney READ canUseMobileMoney NOTIFY moduleChanged)
    // The payments module's mobile-money buttons.
    Q_PROPERTY(bool showsMobileMoney READ showsMobileMoney NOTIFY moduleChanged)
    Q_PROPERTY(bool usesParentNotesLayout READ usesParentNotesLayout NOTIFY moduleChanged)
    Q_PROPERTY(QString floatingAction READ floatingAction NOTIFY moduleChanged)
    Q_PROPERTY(QString offlineText READ offlineText CONSTANT)
    QML_ELEMENT

public:
    explicit ModuleListScreenState(QObject *parent = nullptr);
    ~ModuleListScreenState() override;

    QString moduleKey() const { return m_moduleKey; }
    void setModuleKey(const QString &key);
    bool embedded() const { return m_embedded; }
    void setEmbedded(bool embedded);
    QVariantMap filters() const { return m_filters; }
    void setFilters(const QVariantMap &filters);
    bool wide() const { return m_wide; }
    void setWide(bool wide);

    QString moduleTitle() const;
    QString moduleSubtitle() const;
    QString moduleIcon() const;
    QString moduleIconStyle() const;
    ModuleRecordModel *records() const { return m_records; }
    const QList<Json> &items() const { return m_items; }
    NotesReport *report() const { return m_report; }
    QVariant cashSummary() const;
    QString content() const;
    bool offline() const;
    bool canCreate() const;
    QString createLabel() const;
    bool canUseMobileMoney() const;
    bool showsMobileMoney() const;
    bool usesParentNotesLayout() const;
    QString floatingAction() const;
    QString offlineText() const;

    Q_INVOKABLE int entranceDelay(int index) const;

    Q_INVOKABLE void createRecord();
    Q_INVOKABLE void handleTap(int row);
    Q_INVOKABLE void openMobileMoney();
    Q_INVOKABLE void composeMessage();
    Q_INVOKABLE void composeNotification();

    // The operations themselves, for the view's actions above and for tests that await them.
    QCoro::Task<> createRecordFlow();
    QCoro::Task<> tapFlow(Json record);
    QCoro::Task<> mobileMoneyFlow();
    QCoro::Task<> composeMessageFlow();
    QCoro::Task<> composeNotificationFlow();

signals:
    void moduleChanged();
    void contentChanged();
    void offlineChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;
    // Only a module of the catalogue has records to load.
    bool canLoad() const override;
    void sessionReplaced() override;

private:
    QStringList roles() const;
    std::optional<qint64> userId() const;
    QVariant sessionValue() const;
    void watchOffline();
    void showSnackBar(const QString &text) const;

    QString m_moduleKey;
    bool m_embedded = false;
    QVariantMap m_filters;
    bool m_wide = false;
    ModuleRecordModel *m_records = nullptr;
    NotesReport *m_report = nullptr;
    QList<Json> m_items;
    std::optional<Json> m_cashSummary;
    QMetaObject::Connection m_offlineWatch;
};

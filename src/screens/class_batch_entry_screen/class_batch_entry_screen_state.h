#pragma once

#include "quillmar_export.h"
#include "screens/class_batch_entry_screen/batch_entry_rules.h"
#include "screens/common/loadable_screen_state.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class BatchEntryRowModel;

// The batch entry page's state: the teachings and reference lists it offers, the pupils of the
// chosen class with their entries, the day, and the one bulk post. It loads the reference data
// once, when the view that declares it is complete; every choice of a teaching loads its class,
// and the newest choice wins. Failed loads are told in a snack bar. After a save the server took
// or the client queued, `saved` tells the view to close the page with that flag.
class QUILLMAR_EXPORT ClassBatchEntryScreenState : public LoadableScreenState {
    Q_OBJECT
    Q_MOC_INCLUDE("screens/class_batch_entry_screen/batch_entry_row_model.h")
    Q_PROPERTY(QString moduleKey READ moduleKey WRITE setModuleKey NOTIFY moduleKeyChanged)
    Q_PROPERTY(bool isNotes READ isNotes NOTIFY moduleKeyChanged)
    Q_PROPERTY(QString title READ title NOTIFY moduleKeyChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY moduleKeyChanged)
    Q_PROPERTY(QStringList teachingLabels READ teachingLabels NOTIFY changed)
    Q_PROPERTY(int teachingIndex READ teachingIndex NOTIFY changed)
    Q_PROPERTY(bool hasTeaching READ hasTeaching NOTIFY changed)
    Q_PROPERTY(QStringList evaluationTypeLabels READ evaluationTypeLabels NOTIFY changed)
    Q_PROPERTY(int evaluationTypeIndex READ evaluationTypeIndex NOTIFY changed)
    Q_PROPERTY(QStringList academicPeriodLabels READ academicPeriodLabels NOTIFY changed)
    Q_PROPERTY(int academicPeriodIndex READ academicPeriodIndex NOTIFY changed)
    Q_PROPERTY(QStringList attendanceLabels READ attendanceLabels CONSTANT)
    Q_PROPERTY(BatchEntryRowModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    QML_ELEMENT

public:
    static inline const QDate kFirstDate{2020, 1, 1};
    static inline const QDate kLastDate{2100, 1, 1};

    explicit ClassBatchEntryScreenState(QObject *parent = nullptr);
    ~ClassBatchEntryScreenState() override;

    const QString &moduleKey() const { return m_moduleKey; }
    void setModuleKey(const QString &key);

    batchentry::Mode mode() const { return batchentry::modeFor(m_moduleKey); }
    bool isNotes() const { return mode() == batchentry::Mode::Grades; }
    QString title() const { return batchentry::title(mode()); }
    QString saveLabel() const { return batchentry::saveLabel(mode()); }

    QStringList teachingLabels() const;
    // The position of the chosen teaching among the teachings; -1 while none is chosen.
    int teachingIndex() const { return m_teachingIndex; }
    bool hasTeaching() const { return m_teaching.has_value(); }
    QStringList evaluationTypeLabels() const { return labelsOf(m_reference.evaluationTypes); }
    int evaluationTypeIndex() const { return m_evaluationTypeIndex; }
    QStringList academicPeriodLabels() const { return labelsOf(m_reference.academicPeriods); }
    int academicPeriodIndex() const { return m_academicPeriodIndex; }
    QStringList attendanceLabels() const;
    BatchEntryRowModel *rows() const { return m_rows; }
    std::optional<qint64> evaluationTypeId() const;
    std::optional<qint64> academicPeriodId() const;

    QDate selectedDate() const { return m_selectedDate; }
    void setSelectedDate(const QDate &date);
    QString dateText() const { return batchentry::dateText(m_selectedDate); }

    bool saving() const { return m_saving; }
    bool canSave() const { return hasTeaching() && !m_saving; }

    Q_INVOKABLE void chooseTeaching(int index);
    Q_INVOKABLE void selectEvaluationType(int index);
    Q_INVOKABLE void selectAcademicPeriod(int index);
    Q_INVOKABLE void markAllPresent();
    Q_INVOKABLE void markAllAbsent();
    Q_INVOKABLE void pickDate();
    Q_INVOKABLE void save();

    // The operations behind the actions, for tests that await them.
    QCoro::Task<> chooseTeachingFlow(int index);
    QCoro::Task<> pickDateFlow();
    QCoro::Task<> saveFlow();

signals:
    void moduleKeyChanged();
    void changed();
    // The server took the batch (false) or the client kept it in its outbox (true).
    void saved(bool queued);

protected:
    // The reference data while it has not come, then the pupils of the chosen teaching's class.
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;
    void loadFailed(const ApiException &failure) override;

private:
    static QStringList labelsOf(const QList<batchentry::ReferenceOption> &options);
    // Shows the teaching at `index` as chosen, without pupils until its class is read; false
    // when it names no class.
    bool selectTeaching(int index);
    void setSaving(bool saving);
    void showSnackBar(const QString &text) const;

    QString m_moduleKey;
    bool m_hasReference = false;
    batchentry::ReferenceLists m_reference;
    std::optional<Json> m_teaching;
    int m_teachingIndex = -1;
    int m_evaluationTypeIndex = -1;
    int m_academicPeriodIndex = -1;
    BatchEntryRowModel *m_rows = nullptr;
    QDate m_selectedDate = QDate::currentDate();
    bool m_saving = false;
};

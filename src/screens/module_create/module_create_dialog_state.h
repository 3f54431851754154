#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "screens/module_create/module_create_form.h"
#include "screens/module_create/record_body.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class SessionController;

// The record creation dialog's state: the pupils and fees it offers, the choices made, and the
// save. It loads once, when the view that declares it is complete (cash movements need no lists).
// The view validates its form, passes its texts to save(), and closes with `saved`'s result.
class QUILLMAR_EXPORT ModuleCreateDialogState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString moduleKey READ moduleKey WRITE setModuleKey NOTIFY moduleKeyChanged)
    Q_PROPERTY(QString title READ title NOTIFY moduleKeyChanged)
    // FieldRow, top to bottom.
    Q_PROPERTY(RowListModel *fields READ fields CONSTANT)
    Q_PROPERTY(QVariantList students READ students NOTIFY changed)
    Q_PROPERTY(QVariant selectedStudent READ selectedStudent NOTIFY changed)
    Q_PROPERTY(QVariant studentId READ studentIdValue NOTIFY changed)
    Q_PROPERTY(QVariantList fees READ fees NOTIFY changed)
    Q_PROPERTY(QVariant feeId READ feeIdValue NOTIFY changed)
    Q_PROPERTY(int feeIndex READ feeIndex NOTIFY changed)
    Q_PROPERTY(QString choice READ choice NOTIFY changed)
    Q_PROPERTY(QString cashMode READ cashMode NOTIFY changed)
    Q_PROPERTY(int choiceIndex READ choiceIndex NOTIFY changed)
    Q_PROPERTY(int cashModeIndex READ cashModeIndex NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool showsForm READ showsForm NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    QML_ELEMENT

public:
    static constexpr int kStudentsPerPage = 100;

    // One field of the form; the view picks its control by `kind` and names its text by `slot`.
    struct FieldRow {
        modulecreateform::Field field;
        static QList<RowRole<FieldRow>> roles();
    };

    explicit ModuleCreateDialogState(QObject *parent = nullptr);

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);
    const QString &moduleKey() const { return m_moduleKey; }
    void setModuleKey(const QString &key);

    QString title() const;
    RowListModel *fields() const { return m_fields; }
    // [{id, label}] in the server's order, the label as a lookup field shows a pupil.
    QVariantList students() const { return m_students; }
    // The option of the chosen pupil, or null; the lookup field starts on it.
    QVariant selectedStudent() const;
    // [{id (or null), label}]
    QVariantList fees() const;
    std::optional<qint64> studentId() const { return m_studentId; }
    std::optional<qint64> feeId() const { return m_feeId; }
    QVariant studentIdValue() const;
    QVariant feeIdValue() const;
    int feeIndex() const;
    const QString &choice() const { return m_choice; }
    const QString &cashMode() const { return m_cashMode; }
    int choiceIndex() const;
    int cashModeIndex() const;
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    // The message of the last failed load or save; empty when none.
    const QString &error() const { return m_error; }
    bool showsForm() const { return !m_loading && m_error.isEmpty(); }
    bool canSave() const { return showsForm() && !m_saving; }

    // Loads the lists once; later calls do nothing. The view's completion calls it.
    void start();

    Q_INVOKABLE QString requiredError(const QString &text) const { return recordbody::requiredError(text); }
    // A lookup option ({id, label}) or null when the field was emptied.
    Q_INVOKABLE void selectStudent(const QVariant &option);
    Q_INVOKABLE void selectFee(int index);
    // `slot` "choice" or "cashMode"; `index` into that field's options.
    Q_INVOKABLE void selectOption(const QString &slot, int index);
    // Posts the record built from the form's texts ({first, second, third, fourth}, missing ones
    // empty), already validated by the view. Ignored, returning false, while the form is not
    // shown or a save runs.
    Q_INVOKABLE bool save(const QVariantMap &texts);

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void sessionChanged();
    void moduleKeyChanged();
    void changed();
    // The server took the record (false) or the client kept it in its outbox (true).
    void saved(bool queued);

private:
    QCoro::Task<> doLoad(QPointer<SessionController> session);
    QCoro::Task<> doSave(QPointer<SessionController> session, QString path, Json body);
    void setSaving(bool saving);

    QPointer<SessionController> m_session;
    QString m_moduleKey;
    TypedRowModel<FieldRow> *m_fields;
    bool m_started = false;
    QVariantList m_students;
    QList<recordbody::FeeOption> m_fees;
    std::optional<qint64> m_studentId;
    std::optional<qint64> m_feeId;
    QString m_choice;
    QString m_cashMode = QStringLiteral("especes");
    bool m_loading = true;
    bool m_saving = false;
    QString m_error;
};

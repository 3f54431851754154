// The role portal as a real view over a loopback server: the child selector, the error card and
// the teacher's requests and links.
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "widgets/navigation/navigation.h"

#include <QtTest/QtTest>

namespace {

// The five list endpoints the portal loads; each answers the same single entry, so every list that
// is asked for has content to show and any missing section comes from the role, not from an empty
// reply.
const QStringList kLists{"/api/notes", "/api/attendance", "/api/timetable", "/api/course-content", "/api/payments"};

// Builds one pupil with a matricule made from its id (11 gives "M11") and a class of its own; the
// class id is what the timetable query filters on once that child is chosen, so pupil 12 in class
// 4 yields class_id=4.
Json pupil(qint64 id, const char *last, const char *first, qint64 classId)
{
    return Json{{"id", id},
                {"matricule", "M" + std::to_string(id)},
                {"last_name", last},
                {"first_name", first},
                {"class", {{"id", classId}, {"name", "6e"}}}};
}

struct Portal {
    // Builds a signed-in session with the one given role and a harness window of the given size,
    // then answers the students and list endpoints before the screen is opened, so the first loads
    // find replies.
    explicit Portal(const QString &role, QSize size = QSize(1280, 900))
        : s(SessionFixture::State::SignedIn, {role}), harness(size)
    {
        // Order matters: the first child (Diallo Awa) is the one selected on open, the second (Sow
        // Modou) is the one the parent test picks.
        s.fixture.server.answer("/api/students", FakeReply::ok(Json::array(
                                                     {pupil(11, "Diallo", "Awa", 3), pupil(12, "Sow", "Modou", 4)})));
        const Json entries = Json::array({Json{{"id", 1}, {"state", "absent"}, {"title", "Chapitre 1"}}});
        for (const QString &path : kLists)
            s.fixture.server.answer(path, FakeReply::ok(entries));
    }

    QQuickItem *open()
    {
        return harness.createScreen(QStringLiteral("RolePortalScreen"),
                                    {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
    }

    QObject *state() const { return harness.find<QObject>(QStringLiteral("rolePortalState")); }

    bool settled() const
    {
        // True once the state object exists and no longer reports loading; false when
        // test::kWaitMs runs out, so callers wrap it in QVERIFY.
        return QTest::qWaitFor([this] { return state() && !state()->property("loading").toBool(); }, test::kWaitMs);
    }

    QString lastQuery(const QString &path) const
    {
        const QList<RecordedRequest> requests = s.fixture.server.requestsTo(path);
        // Everything after the first '?' of the latest request to that path; "(none)" when nothing
        // was sent, so a failed comparison prints readable text, and a target with no '?' gives an
        // empty string.
        return requests.isEmpty() ? QStringLiteral("(none)") : requests.last().target.section(QLatin1Char('?'), 1);
    }

    QList<QQuickItem *> items(const QString &name) const
    {
        QList<QQuickItem *> found;
        for (QObject *o : harness.findAll(name)) {
            // Only visible items count, so hidden delegates do not inflate the sizes the tests
            // compare.
            if (auto *item = qobject_cast<QQuickItem *>(o); item && item->isVisible())
                found.append(item);
        }
        return found;
    }

    // Declared before the harness, so it is destroyed after it: the session whose address the
    // screen receives outlives the harness.
    SessionFixture s;
    QmlHarness harness;
};

} // namespace

class RolePortalTest : public QObject {
    Q_OBJECT

private slots:
    void parentChoosesTheSecondChildAndKeepsIt();
    void oneFailedListShowsTheErrorCard();
    void teacherRequestsNoPaymentsAndNoFilters();
};

void RolePortalTest::parentChoosesTheSecondChildAndKeepsIt()
{
    Portal p(QStringLiteral("ROLE_PARENT"));
    // On failure the message lists the QML warnings gathered so far.
    QVERIFY2(p.open(), qPrintable(QmlHarness::warnings().join(QLatin1Char('\n'))));
    QVERIFY(p.settled());
    QTRY_COMPARE(p.items(QStringLiteral("portalStudentChip")).size(), 2);
    QList<QQuickItem *> chips = p.items(QStringLiteral("portalStudentChip"));
    QVERIFY(chips.at(0)->property("selected").toBool());
    QVERIFY(!chips.at(1)->property("selected").toBool());
    QCOMPARE(chips.at(1)->property("label").toString(), QStringLiteral("Sow Modou"));
    QCOMPARE(chips.at(1)->property("initials").toString(), QStringLiteral("SM"));

    QVERIFY(p.harness.click(chips.at(1)));
    // The notes page asks six items for the chosen child (id 12); QTRY because the reload starts
    // only after the click is handled.
    QTRY_COMPARE(p.lastQuery("/api/notes"), QStringLiteral("page=1&itemsPerPage=6&student_id=12"));
    QVERIFY(p.settled());
    // The timetable asks twelve items and filters by the child's class (4), not by the child.
    QCOMPARE(p.lastQuery("/api/timetable"), QStringLiteral("page=1&itemsPerPage=12&class_id=4"));
    QTRY_VERIFY(p.items(QStringLiteral("portalStudentChip")).at(1)->property("selected").toBool());

    // Pull to refresh reloads for the chosen child.
    p.s.fixture.server.clearRequests();
    auto *list = p.harness.find(QStringLiteral("rolePortalList"));
    QVERIFY(list);
    QVERIFY(QMetaObject::invokeMethod(list, "refresh"));
    // Payments with student_id=12 shows the refresh reloads for the chosen child, not for the
    // first one.
    QTRY_COMPARE(p.lastQuery("/api/payments"), QStringLiteral("page=1&itemsPerPage=6&student_id=12"));
    QTRY_VERIFY(!list->property("refreshing").toBool());
    chips = p.items(QStringLiteral("portalStudentChip"));
    QVERIFY(!chips.at(0)->property("selected").toBool());
    QVERIFY(chips.at(1)->property("selected").toBool());
    QmlHarness::verifyNoWarnings();
}

void RolePortalTest::oneFailedListShowsTheErrorCard()
{
    Portal p(QStringLiteral("ROLE_ELEVE"));
    // Only the next attendance request fails, with 503 and a message in the body; the retry below
    // is answered normally.
    p.s.fixture.server.failNext("/api/attendance", 503,
                                Json{{"error",
                                      {{"code", "unavailable"}, {"message", "Service momentanément indisponible"}}}});
    QVERIFY(p.open());
    QVERIFY(p.settled());
    auto *card = p.harness.find(QStringLiteral("portalErrorCard"));
    QVERIFY(card);
    QTRY_VERIFY(card->isVisible());
    QCOMPARE(p.harness.find(QStringLiteral("portalErrorMessage"))->property("text").toString(),
             QStringLiteral("Service momentanément indisponible"));
    // One failed list hides every counter and section and stops the spinner: the card replaces the
    // whole portal, not only that list.
    QVERIFY(p.items(QStringLiteral("portalCounter")).isEmpty());
    QVERIFY(p.items(QStringLiteral("portalSection")).isEmpty());
    QVERIFY(!p.harness.find(QStringLiteral("portalSpinner"))->isVisible());

    auto *retry = p.harness.find(QStringLiteral("portalRetryButton"));
    QCOMPARE(retry->property("text").toString(), QStringLiteral("Réessayer"));
    QVERIFY(p.harness.click(retry));
    QTRY_VERIFY(!card->isVisible());
    // After the retry succeeds a pupil sees three counters and four sections.
    QTRY_COMPARE(p.items(QStringLiteral("portalCounter")).size(), 3);
    QCOMPARE(p.items(QStringLiteral("portalSection")).size(), 4);
    QmlHarness::verifyNoWarnings();
}

void RolePortalTest::teacherRequestsNoPaymentsAndNoFilters()
{
    Portal p(QStringLiteral("ROLE_ENSEIGNANT"));
    QVERIFY(p.open());
    QVERIFY(p.settled());
    // A teacher gets three sections, no child chips, and no payments request at all.
    QTRY_COMPARE(p.items(QStringLiteral("portalSection")).size(), 3);
    QVERIFY(p.items(QStringLiteral("portalStudentChip")).isEmpty());
    QCOMPARE(p.s.fixture.server.countTo("/api/payments"), 0);
    // No student_id or class_id is added, since a teacher has no child to choose.
    QCOMPARE(p.lastQuery("/api/notes"), QStringLiteral("page=1&itemsPerPage=6"));
    QCOMPARE(p.lastQuery("/api/timetable"), QStringLiteral("page=1&itemsPerPage=12"));

    QQuickItem *timetable = nullptr;
    for (QQuickItem *link : p.items(QStringLiteral("portalQuickLink"))) {
        // If several links carry this label, the last visible one is kept.
        if (link->property("label").toString() == QLatin1String("Emploi du temps"))
            timetable = link;
    }
    QVERIFY(timetable);
    // Taken before the click so the check proves exactly one page is pushed.
    const int depth = p.harness.navigation().depth();
    QVERIFY(p.harness.click(timetable));
    QTRY_COMPARE(p.harness.navigation().depth(), depth + 1);
    auto *list = p.harness.find(QStringLiteral("moduleListScreen"));
    QVERIFY(list);
    QCOMPARE(list->property("moduleKey").toString(), QStringLiteral("timetable"));
    // The link opens the full module list, unfiltered and not embedded.
    QVERIFY(list->property("filters").toMap().isEmpty());
    QCOMPARE(list->property("embedded").toBool(), false);
    QmlHarness::verifyNoWarnings();
}

QTEST_MAIN(RolePortalTest)
#include "test_role_portal.moc"

// The check-in board's reading of the presence overview: which items count, the open sessions,
// the card texts with their fallbacks, the QR image's data URL and the payroll line.
#include "screens/teacher_presence_screen/teacher_presence_rules.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtTest/QtTest>

namespace tp = teacher_presence;

namespace {

// Turns a JSON literal into a Json for the checks that pass an item straight in, rather than going
// through a QString table column.
Json parsed(const char *text)
{
    return Json::parse(text);
}

// Makes a real 3×2 PNG in memory. The data-URL row and its expected bytes both come from this one
// buffer, so the QR decode is compared against an actual image and not a hand-written payload.
QByteArray pngBytes()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TeacherPresenceRulesTest : public QObject {
    Q_OBJECT

private slots:
    void objectItemsKeepOnlyObjectsInOrder_data();
    void objectItemsKeepOnlyObjectsInOrder();
    void openSessions_data();
    void openSessions();
    void autoCloseOnlyForTrue_data();
    void autoCloseOnlyForTrue();
    void itemId_data();
    void itemId();
    void sessionTexts_data();
    void sessionTexts();
    void attendanceTexts_data();
    void attendanceTexts();
    void qrImage_data();
    void qrImage();
    void payrollText_data();
    void payrollText();
    void adminAndQrName();
};

// Each row is a whole overview, and the expected list is the subject names that objectItems yields
// for "sessions". A missing key, null or an object in place of an array all yield nothing. Inside
// an array, only object entries survive, in the order the server sent them; numbers, null, text
// and nested arrays are dropped.
void TeacherPresenceRulesTest::objectItemsKeepOnlyObjectsInOrder_data()
{
    QTest::addColumn<QString>("overview");
    QTest::addColumn<QStringList>("subjects");
    QTest::newRow("missing") << R"({})" << QStringList();
    QTest::newRow("null") << R"({"sessions": null})" << QStringList();
    QTest::newRow("not a list") << R"({"sessions": {"subject_name": "Maths"}})" << QStringList();
    QTest::newRow("server order, other items dropped")
        << R"({"sessions": [{"subject_name": "SVT"}, 4, null, "x", [], {"subject_name": "Maths"}]})"
        << QStringList{"SVT", "Maths"};
}

void TeacherPresenceRulesTest::objectItemsKeepOnlyObjectsInOrder()
{
    QFETCH(QString, overview);
    QFETCH(QStringList, subjects);
    QStringList found;
    // Every object the rows keep has a text subject_name, so get<std::string> has a value to read
    // for each yielded item.
    for (const Json &item : tp::objectItems(Json::parse(overview.toStdString()), "sessions"))
        found.append(QString::fromStdString(item["subject_name"].get<std::string>()));
    QCOMPARE(found, subjects);
}

// An item counts as open unless checked_out_at holds a value; a missing key or null keeps it open.
// In the second row, ids 1 and 3 stay open and id 2 is closed, which gives 2. The last row shows
// that even an empty string closes an item.
void TeacherPresenceRulesTest::openSessions_data()
{
    QTest::addColumn<QString>("attendance");
    QTest::addColumn<int>("open");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << R"([])" << 0 << "Toutes les séances sont clôturées.";
    QTest::newRow("three, one closed")
        << R"([{"id": 1}, {"id": 2, "checked_out_at": "10:00"}, {"id": 3, "checked_out_at": null}])" << 2
        << "2 séance(s) en cours à clôturer.";
    QTest::newRow("all closed") << R"([{"checked_out_at": "10:00"}, {"checked_out_at": "11:00"}])" << 0
                                << "Toutes les séances sont clôturées.";
    QTest::newRow("an empty text is a check-out")
        << R"([{"checked_out_at": ""}, {}])" << 1 << "1 séance(s) en cours à clôturer.";
}

void TeacherPresenceRulesTest::openSessions()
{
    QFETCH(QString, attendance);
    QFETCH(int, open);
    QFETCH(QString, text);
    // objectItems takes a parent object and a key, so the bare attendance array is wrapped under
    // "attendance" before it is read.
    const Json overview{{"attendance", Json::parse(attendance.toStdString())}};
    const int count = tp::openCount(tp::objectItems(overview, "attendance"));
    QCOMPARE(count, open);
    // openCountText sees only the number. Zero switches to the all-closed sentence, and any other
    // count is written in front of the fixed "séance(s) en cours" phrase.
    QCOMPARE(tp::openCountText(count), text);
}

// Only a JSON boolean true turns automatic closing on. The string "true" and the number 1 are both
// refused, so the flag is not read by truthiness.
void TeacherPresenceRulesTest::autoCloseOnlyForTrue_data()
{
    QTest::addColumn<QString>("overview");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("true") << R"({"auto_close_from_timetable": true})" << true;
    QTest::newRow("false") << R"({"auto_close_from_timetable": false})" << false;
    QTest::newRow("missing") << R"({})" << false;
    QTest::newRow("text") << R"({"auto_close_from_timetable": "true"})" << false;
    QTest::newRow("one") << R"({"auto_close_from_timetable": 1})" << false;
}

void TeacherPresenceRulesTest::autoCloseOnlyForTrue()
{
    QFETCH(QString, overview);
    QFETCH(bool, enabled);
    const bool on = tp::autoClose(Json::parse(overview.toStdString()));
    QCOMPARE(on, enabled);
    // The sentence depends only on the boolean that autoClose returned, so the two texts are
    // checked for every row, including the refused forms.
    QCOMPARE(tp::autoCloseText(on), enabled ? QStringLiteral("Clôture automatique selon l’emploi du temps activée.")
                                            : QStringLiteral("Clôture automatique désactivée."));
}

// A float with an integral value such as 12.0 is taken as the id 12, while the string "12" gives
// no id at all, just like a missing key or null.
void TeacherPresenceRulesTest::itemId_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<qint64>("id"); // -1: none
    QTest::newRow("integer") << R"({"id": 12})" << qint64(12);
    QTest::newRow("float") << R"({"id": 12.0})" << qint64(12);
    QTest::newRow("missing") << R"({})" << qint64(-1);
    QTest::newRow("null") << R"({"id": null})" << qint64(-1);
    QTest::newRow("text") << R"({"id": "12"})" << qint64(-1);
}

void TeacherPresenceRulesTest::itemId()
{
    QFETCH(QString, item);
    QFETCH(qint64, id);
    const std::optional<qint64> found = tp::itemId(Json::parse(item.toStdString()));
    QCOMPARE(found.value_or(-1), id);
}

// The title joins subject and class with " · ", and "Cours" replaces only a missing or null
// subject; a missing class leaves an empty part after the separator. The details join the start,
// the end and the teacher, each empty when absent, and keep every separator, so an empty object
// gives " –  · ".
void TeacherPresenceRulesTest::sessionTexts_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("details");
    QTest::newRow("complete")
        << R"({"subject_name": "Maths", "class_name": "6e A", "starts_at": "07:00", "ends_at": "10:00", "teacher_name": "K. Diallo"})"
        << "Maths · 6e A"
        << "07:00 – 10:00 · K. Diallo";
    QTest::newRow("nothing") << R"({})"
                             << "Cours · "
                             << " –  · ";
    QTest::newRow("nulls as missing") << R"({"subject_name": null, "class_name": null, "teacher_name": null})"
                                      << "Cours · "
                                      << " –  · ";
    // Numeric times are written in their JSON form, so 7 and 9.5 appear unchanged rather than
    // being formatted as clock times.
    QTest::newRow("numbers as they come") << R"({"subject_name": "SVT", "starts_at": 7, "ends_at": 9.5})"
                                          << "SVT · "
                                          << "7 – 9.5 · ";
}

void TeacherPresenceRulesTest::sessionTexts()
{
    QFETCH(QString, session);
    QFETCH(QString, title);
    QFETCH(QString, details);
    const Json item = Json::parse(session.toStdString());
    QCOMPARE(tp::sessionTitle(item), title);
    QCOMPARE(tp::sessionDetails(item), details);
}

// The title falls back to "Enseignant" for the teacher and "Cours" for the subject. A closed
// item's status is "Sortie : " plus the check-out time, and " · automatique" is added only when
// closure_method is "automatic"; "manual" adds nothing. isOpen follows the same open rule as
// openCount.
void TeacherPresenceRulesTest::attendanceTexts_data()
{
    QTest::addColumn<QString>("checkIn");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("open");
    QTest::newRow("open") << R"({"teacher_name": "A. Kone", "subject_name": "Maths", "checked_in_at": "07:58"})"
                          << "A. Kone · Maths"
                          << "Entrée : 07:58"
                          << "Séance en cours" << true;
    QTest::newRow("closed by hand")
        << R"({"teacher_name": "A. Kone", "subject_name": "Maths", "checked_in_at": "07:58", "checked_out_at": "10:01", "closure_method": "manual"})"
        << "A. Kone · Maths"
        << "Entrée : 07:58"
        << "Sortie : 10:01" << false;
    QTest::newRow("closed automatically")
        << R"({"checked_in_at": "07:58", "checked_out_at": "10:00", "closure_method": "automatic"})"
        << "Enseignant · Cours"
        << "Entrée : 07:58"
        << "Sortie : 10:00 · automatique" << false;
    // An explicit null check-out keeps the item open, so the status is the running text whatever
    // closure_method says. With no checked_in_at, the entry text keeps its label with nothing
    // after it.
    QTest::newRow("open ignores the closure method") << R"({"checked_out_at": null, "closure_method": "automatic"})"
                                                     << "Enseignant · Cours"
                                                     << "Entrée : "
                                                     << "Séance en cours" << true;
}

void TeacherPresenceRulesTest::attendanceTexts()
{
    QFETCH(QString, checkIn);
    QFETCH(QString, title);
    QFETCH(QString, entry);
    QFETCH(QString, status);
    QFETCH(bool, open);
    const Json item = Json::parse(checkIn.toStdString());
    QCOMPARE(tp::attendanceTitle(item), title);
    QCOMPARE(tp::entryText(item), entry);
    QCOMPARE(tp::statusText(item), status);
    QCOMPARE(tp::isOpen(item), open);
}

// qrImage decodes the text after the first comma as strict base64. In "a,b,c…" that leaves "b,c…",
// which fails on the extra comma. Text with no comma, unpadded input, a line break, a missing
// image key or a non-text image all give no image.
void TeacherPresenceRulesTest::qrImage_data()
{
    const QByteArray png = pngBytes();
    const std::string pngUrl = "data:image/png;base64," + png.toBase64().toStdString();
    QTest::addColumn<QString>("qr");
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("shown");
    // Json builds the row and dump() yields its JSON text, so the long base64 URL goes into the
    // QString column without hand-escaping.
    QTest::newRow("png data URL") << QString::fromStdString(Json{{"image", pngUrl}}.dump()) << png << true;
    QTest::newRow("text after the first comma")
        << QString::fromStdString(Json{{"image", "a,b,c" + png.toBase64().toStdString()}}.dump()) << QByteArray()
        << false;
    QTest::newRow("no comma") << R"({"image": "iVBORw0KGgo="})" << QByteArray() << false;
    QTest::newRow("not base64") << R"({"image": "data:image/png;base64,@@not-base64@@"})" << QByteArray() << false;
    QTest::newRow("not padded") << R"({"image": "data:image/png;base64,iVBORw0KGgo"})" << QByteArray() << false;
    QTest::newRow("line break inside") << R"({"image": "data:image/png;base64,iVBO\nRw0KGgo="})" << QByteArray()
                                       << false;
    QTest::newRow("missing") << R"({"teacher_name": "A. Kone"})" << QByteArray() << false;
    QTest::newRow("not a text") << R"({"image": 42})" << QByteArray() << false;
}

void TeacherPresenceRulesTest::qrImage()
{
    QFETCH(QString, qr);
    QFETCH(QByteArray, image);
    QFETCH(bool, shown);
    // The round trip is checked only when decoding succeeds. imageSource re-encodes the bytes as a
    // PNG data URL, and the part after its comma must decode back to the same bytes.
    const std::optional<QByteArray> decoded = tp::qrImage(Json::parse(qr.toStdString()));
    QCOMPARE(decoded.has_value(), shown);
    if (!shown)
        return;
    QCOMPARE(*decoded, image);
    const QString source = tp::imageSource(*decoded);
    QVERIFY(source.startsWith(QStringLiteral("data:image/png;base64,")));
    QCOMPARE(QByteArray::fromBase64(source.section(QLatin1Char(','), 1).toLatin1()), image);
}

// Missing or null hours and amount read as 0, and a missing or null currency reads as "FCFA". A
// text amount is shown as it is given, and numbers keep their JSON form, so 42000.0 stays
// "42000.0" and 6 stays "6".
void TeacherPresenceRulesTest::payrollText_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << R"({})"
                           << "0 h validées · 0 FCFA";
    QTest::newRow("nulls") << R"({"completed_hours": null, "amount": null, "currency": null})"
                           << "0 h validées · 0 FCFA";
    QTest::newRow("server's own forms") << R"({"completed_hours": 12.5, "amount": "84000", "currency": "XOF"})"
                                        << "12.5 h validées · 84000 XOF";
    QTest::newRow("float kept as float") << R"({"completed_hours": 6, "amount": 42000.0})"
                                         << "6 h validées · 42000.0 FCFA";
}

void TeacherPresenceRulesTest::payrollText()
{
    QFETCH(QString, summary);
    QFETCH(QString, text);
    QCOMPARE(tp::payrollText(Json::parse(summary.toStdString())), text);
}

// isAdmin is true when ROLE_ADMIN appears anywhere in the list (here it is second) and false for
// other roles or an empty list. qrTeacherName gives an empty QString when teacher_name is absent.
void TeacherPresenceRulesTest::adminAndQrName()
{
    QVERIFY(tp::isAdmin({QStringLiteral("ROLE_ENSEIGNANT"), QStringLiteral("ROLE_ADMIN")}));
    QVERIFY(!tp::isAdmin({QStringLiteral("ROLE_ENSEIGNANT"), QStringLiteral("ROLE_SURVEILLANT")}));
    QVERIFY(!tp::isAdmin({}));
    QCOMPARE(tp::qrTeacherName(parsed(R"({"teacher_name": "A. Kone"})")), QStringLiteral("A. Kone"));
    QCOMPARE(tp::qrTeacherName(parsed(R"({})")), QString());
}

// QTEST_GUILESS_MAIN starts only a QCoreApplication, which is enough for the QImage and PNG
// writing used by pngBytes.
QTEST_GUILESS_MAIN(TeacherPresenceRulesTest)
#include "test_teacher_presence_rules.moc"

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The teachers' check-in board, a page body without an app bar: the first load's spinner, the
// full-page error of a first load that failed, or the board under pull-to-refresh.
Item {
    id: screen
    objectName: "teacherPresenceScreen"

    required property SessionController session

    TeacherPresenceScreenState {
        id: presence
        objectName: "teacherPresenceState"
        session: screen.session
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    Item {
        objectName: "teacherPresenceSpinner"
        anchors.fill: parent
        visible: presence.body === "spinner"

        CircularProgress {
            anchors.centerIn: parent
            strokeWidth: 3
            color: Theme.palette.primary
            running: parent.visible
        }
    }

    TeacherPresenceErrorState {
        anchors.fill: parent
        visible: presence.body === "error"
        message: presence.error
        onRetry: presence.retry()
    }

    AdaptivePageBody {
        anchors.fill: parent
        visible: presence.body === "content"
        maxWidth: 1320

        RefreshableListView {
            id: list
            objectName: "teacherPresenceList"

            model: 1
            Component.onCompleted: list.onRefresh = function () { return presence.load() }

            delegate: Column {
                id: board

                x: 16
                width: list.width - 2 * x
                topPadding: Theme.spacing2XL
                bottomPadding: 32
                spacing: Theme.spacingXL

                Item {
                    width: board.width
                    height: settingsButton.implicitHeight
                    visible: presence.isAdmin

                    TeacherPresenceButton {
                        id: settingsButton
                        objectName: "teacherPresenceSettingsButton"
                        anchors.right: parent.right
                        text: "Réglages"
                        iconName: "settings"
                        onClicked: presence.openSettings()
                    }
                }

                TeacherPresenceInfoCard {
                    width: board.width
                    openText: presence.openCountText
                    autoClose: presence.autoClose
                    autoCloseText: presence.autoCloseText
                }

                TeacherPresenceQrCard {
                    width: board.width
                    visible: presence.qr.source !== undefined
                    source: presence.qr.source || ""
                    teacherName: presence.qr.teacherName || ""
                }

                TeacherPresencePayrollCard {
                    width: board.width
                    visible: presence.showsPayroll
                    text: presence.payrollText
                }

                TeacherPresenceHeading {
                    width: board.width
                    text: "Séances prévues"
                }

                Repeater {
                    model: presence.sessions

                    TeacherPresenceSessionCard {
                        required property int index

                        width: board.width
                        busy: presence.busy
                        onManual: presence.checkIn(index, "manual")
                        onScan: presence.checkIn(index, "scan")
                    }
                }

                TeacherPresenceEmptyCard {
                    objectName: "teacherPresenceNoSession"
                    width: board.width
                    visible: presence.sessions.count === 0
                    text: "Aucune séance prévue aujourd’hui."
                }

                TeacherPresenceHeading {
                    width: board.width
                    text: "Tableau des présences"
                }

                Repeater {
                    model: presence.attendance

                    TeacherPresenceAttendanceCard {
                        required property int index

                        width: board.width
                        busy: presence.busy
                        onCheckOut: presence.checkOut(index)
                    }
                }

                TeacherPresenceEmptyCard {
                    objectName: "teacherPresenceNoCheckIn"
                    width: board.width
                    visible: presence.attendance.count === 0
                    text: "Aucun pointage enregistré."
                }
            }
        }
    }
}

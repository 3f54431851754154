import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One authorization request: what, who, when and where, the school's reason and the deadline,
// then the two decisions while the school waits, or the decision already taken.
Rectangle {
    id: card
    objectName: "activityAuthorizationCard"

    // One row of the state's `requests`.
    property var request: ({})
    // A decision on this request is on its way, and which one: both buttons wait for its answer.
    property bool busy: false
    property bool busyAuthorize: false
    signal decide(bool authorize)

    readonly property color grantedColor: "#2E7D32"
    readonly property color refusedColor: "#C62828"
    readonly property bool pending: request.status === "pending"

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: "white"

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 6

        Label {
            objectName: "authorizationTitle"
            Layout.fillWidth: true
            text: card.request.title || ""
            wrapMode: Text.Wrap
            color: Theme.titleText
            font.family: Theme.fontFamily
            font.pixelSize: 17
            font.weight: Font.Bold
        }

        Label {
            objectName: "authorizationStudent"
            Layout.fillWidth: true
            text: "Élève : " + (card.request.student || "")
            wrapMode: Text.Wrap
            color: Theme.titleText
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }

        Label {
            objectName: "authorizationDate"
            Layout.fillWidth: true
            text: "Date : " + (card.request.date || "")
            wrapMode: Text.Wrap
            color: Theme.titleText
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }

        Label {
            objectName: "authorizationLocation"
            Layout.fillWidth: true
            visible: !!card.request.location
            text: "Lieu : " + (card.request.location || "")
            wrapMode: Text.Wrap
            color: Theme.titleText
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }

        Label {
            objectName: "authorizationReason"
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: card.request.reason || ""
            wrapMode: Text.Wrap
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }

        Label {
            objectName: "authorizationDeadline"
            Layout.fillWidth: true
            visible: !!card.request.deadline
            text: "Réponse avant le " + (card.request.deadline || "")
            wrapMode: Text.Wrap
            color: Theme.titleText
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
        }

        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: card.pending
            spacing: 12

            ActivityDecisionButton {
                objectName: "authorizationAuthorizeButton"
                text: "J’autorise"
                iconName: "check"
                filled: true
                enabled: !card.busy
                busy: card.busy && card.busyAuthorize
                onClicked: card.decide(true)
            }

            ActivityDecisionButton {
                objectName: "authorizationRefuseButton"
                text: "Je refuse"
                iconName: "close"
                filled: false
                enabled: !card.busy
                busy: card.busy && !card.busyAuthorize
                onClicked: card.decide(false)
            }
        }

        Label {
            objectName: "authorizationStatus"
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: !card.pending
            text: card.request.status === "granted" ? "Autorisation donnée" : "Autorisation refusée"
            color: card.request.status === "granted" ? card.grantedColor : card.refusedColor
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
        }
    }
}

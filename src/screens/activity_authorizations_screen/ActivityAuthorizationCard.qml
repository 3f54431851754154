import QtQuick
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

    readonly property color grantedColor: Theme.grantedMark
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
        anchors.margins: Theme.spacing2XL
        spacing: Theme.spacingXS

        AppText {
            objectName: "authorizationTitle"
            Layout.fillWidth: true
            text: card.request.title || ""
            wrapMode: Text.Wrap
            color: Theme.titleText
            textStyle: Theme.subtitle
        }

        AppText {
            objectName: "authorizationStudent"
            Layout.fillWidth: true
            text: "Élève : " + (card.request.student || "")
            wrapMode: Text.Wrap
            color: Theme.titleText
        }

        AppText {
            objectName: "authorizationDate"
            Layout.fillWidth: true
            text: "Date : " + (card.request.date || "")
            wrapMode: Text.Wrap
            color: Theme.titleText
        }

        AppText {
            objectName: "authorizationLocation"
            Layout.fillWidth: true
            visible: !!card.request.location
            text: "Lieu : " + (card.request.location || "")
            wrapMode: Text.Wrap
            color: Theme.titleText
        }

        AppText {
            objectName: "authorizationReason"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacing2XS
            text: card.request.reason || ""
            wrapMode: Text.Wrap
            color: Theme.mutedText
        }

        AppText {
            objectName: "authorizationDeadline"
            Layout.fillWidth: true
            visible: !!card.request.deadline
            text: "Réponse avant le " + (card.request.deadline || "")
            wrapMode: Text.Wrap
            color: Theme.titleText
            font.weight: Font.Bold
        }

        Flow {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingS
            visible: card.pending
            spacing: Theme.spacingL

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

        AppText {
            objectName: "authorizationStatus"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacing2XS
            visible: !card.pending
            text: card.request.status === "granted" ? "Autorisation donnée" : "Autorisation refusée"
            color: card.request.status === "granted" ? card.grantedColor : card.refusedColor
            font.weight: Font.Bold
        }
    }
}

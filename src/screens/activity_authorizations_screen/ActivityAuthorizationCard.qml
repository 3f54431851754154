import QtQuick
import QtQuick.Layouts
import Quillmar

// One authorization request: what, who, when and where, the school's reason and the deadline,
// then the two decisions while the school waits, or the decision already taken.
Rectangle {
    id: card
    objectName: "activityAuthorizationCard"

    // An ActivityAuthorizationRow of the state's `requests`.
    required property string title
    required property string student
    required property string date
    required property string location
    required property string reason
    required property string deadline
    required property string status
    // A decision on this request is on its way, and which one: both buttons wait for its answer.
    property bool busy: false
    property bool busyAuthorize: false
    signal decide(bool authorize)

    readonly property color grantedColor: Theme.grantedMark
    readonly property color refusedColor: "#C62828"
    readonly property bool pending: status === "pending"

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
            text: card.title
            wrapMode: Text.Wrap
            color: Theme.titleText
            textStyle: Theme.subtitle
        }

        AppText {
            objectName: "authorizationStudent"
            Layout.fillWidth: true
            text: "Élève : " + card.student
            wrapMode: Text.Wrap
            color: Theme.titleText
        }

        AppText {
            objectName: "authorizationDate"
            Layout.fillWidth: true
            text: "Date : " + card.date
            wrapMode: Text.Wrap
            color: Theme.titleText
        }

        AppText {
            objectName: "authorizationLocation"
            Layout.fillWidth: true
            visible: card.location !== ""
            text: "Lieu : " + card.location
            wrapMode: Text.Wrap
            color: Theme.titleText
        }

        AppText {
            objectName: "authorizationReason"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacing2XS
            text: card.reason
            wrapMode: Text.Wrap
            color: Theme.mutedText
        }

        AppText {
            objectName: "authorizationDeadline"
            Layout.fillWidth: true
            visible: card.deadline !== ""
            text: "Réponse avant le " + card.deadline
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
            text: card.status === "granted" ? "Autorisation donnée" : "Autorisation refusée"
            color: card.status === "granted" ? card.grantedColor : card.refusedColor
            font.weight: Font.Bold
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Quillmar

// The signed-in teacher's own presence code, shown at its own size on a white square.
Rectangle {
    id: card

    property string source
    property string teacherName

    objectName: "teacherPresenceQrCard"
    implicitHeight: column.implicitHeight + 40
    radius: 20
    color: "white"
    border.color: Theme.fieldBorder

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: Theme.spacingM

        AppText {
            Layout.fillWidth: true
            text: "Mon QR de présence"
            horizontalAlignment: Text.AlignHCenter
            color: Theme.titleText
            textStyle: Theme.subtitle
            wrapMode: Text.WordWrap
        }

        AppText {
            Layout.fillWidth: true
            text: "Présentez ce code au responsable pour le pointage de votre séance."
            horizontalAlignment: Text.AlignHCenter
            color: Theme.mutedText
            textStyle: Theme.caption
            wrapMode: Text.WordWrap
        }

        Rectangle {
            readonly property real side: Math.max(image.implicitWidth, image.implicitHeight) + 24

            Layout.alignment: Qt.AlignHCenter
            implicitWidth: side
            implicitHeight: side
            radius: 12
            color: "white"
            border.color: Theme.fieldBorder

            Image {
                id: image
                objectName: "teacherPresenceQrImage"
                anchors.centerIn: parent
                source: card.source
                cache: false
                smooth: false
            }
        }

        AppText {
            objectName: "teacherPresenceQrName"
            Layout.fillWidth: true
            text: card.teacherName
            horizontalAlignment: Text.AlignHCenter
            color: Theme.titleText
            textStyle: Theme.lead
            font.weight: Font.Bold
            wrapMode: Text.WordWrap
        }
    }
}
